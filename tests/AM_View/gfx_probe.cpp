// Runs a small drawing script on an off-screen context and writes what it
// asks for; the drawing tests run it as a child process.
//
//   gfx_probe [--size WxH] --script 'command; command; ...'
//
// Commands:
//   colour RRGGBBAA              the paint
//   fill x,y x,y ...             fills the polygon
//   dump <file>                  writes the raw buffer (bytes B, G, R, A)
//   colourline NAME RRGGBBAA L   prints the skin line of that colour at
//                                location L
#include "AM_View/AM_Context.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{

class ProbeContext : public AM_Context
{
public:
    bool isReady() override { return true; }
};

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

bool run(ProbeContext& context, const std::string& command)
{
    std::istringstream in(command);
    std::string verb;
    in >> verb;
    if (verb.empty())
        return true;
    if (verb == "colour")
    {
        std::string word;
        in >> word;
        context.setColour(static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 16)));
        return true;
    }
    if (verb == "fill")
    {
        std::vector<AM_Point> points;
        std::string pair;
        while (in >> pair)
        {
            const std::vector<std::string> xy = split(pair, ',');
            if (xy.size() != 2)
                return false;
            points.push_back(
                {std::strtof(xy[0].c_str(), nullptr), std::strtof(xy[1].c_str(), nullptr)});
        }
        context.fillPolygon(points.data(), static_cast<int>(points.size()),
                            static_cast<PathShader*>(nullptr));
        return true;
    }
    if (verb == "dump")
    {
        std::string path;
        in >> path;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out)
            return false;
        const size_t bytes = static_cast<size_t>(context.getWidth()) * context.getHeight() * 4;
        const bool written =
            !context.getPixels() || std::fwrite(context.getPixels(), 1, bytes, out) == bytes;
        std::fclose(out);
        return written;
    }
    if (verb == "colourline")
    {
        std::string name, word, location;
        in >> name >> word >> location;
        AM_Colour colour(nullptr, name.c_str(),
                         static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 16)));
        colour.setLocation(std::strtof(location.c_str(), nullptr));
        std::string line;
        colour.writeScript(&line);
        std::fputs(line.c_str(), stdout);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    int width = 0, height = 0;
    std::string script;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "--size")
        {
            const std::vector<std::string> wh = split(argv[i + 1], 'x');
            if (wh.size() != 2)
                return 2;
            width = std::atoi(wh[0].c_str());
            height = std::atoi(wh[1].c_str());
        }
        else if (option == "--script")
            script = argv[i + 1];
        else
            return 2;
    }
    ProbeContext context;
    context.setSize(width, height);
    for (const std::string& command : split(script, ';'))
        if (!run(context, command))
        {
            std::fprintf(stderr, "cannot run: %s\n", command.c_str());
            return 1;
        }
    return 0;
}
