// Runs a small drawing script on an off-screen context and writes what it
// asks for; the drawing tests run it as a child process.
//
//   gfx_probe [--size WxH] [--font FILE] --script 'command; command; ...'
//
// The context is an off-screen window context; --font makes FILE its font.
// Commands:
//   colour RRGGBBAA              the paint
//   fill x,y x,y ...             fills the polygon
//   line x,y x,y WIDTH           an anti-aliased line
//   fontsize SIZE                the font size
//   textpen TEXT x,y,w,h [align=A] [vc=V]
//                                prints "pen x=X y=Y", where drawText starts
//   flushrect x,y,w,h [trusted]  presents the region in a headless window of
//                                the context's size (log lines on stderr)
//   dump <file>                  writes the raw buffer (bytes B, G, R, A)
//   colourline NAME RRGGBBAA L   prints the skin line of that colour at
//                                location L
#include "AM_View/AM_AGG_ViewGraphic.h"

#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using ProbeContext = AM_AGG_Context;

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

AM_Point pointOf(const std::string& pair)
{
    const std::vector<std::string> xy = split(pair, ',');
    if (xy.size() != 2)
        return kPathSeparator;
    return {std::strtof(xy[0].c_str(), nullptr), std::strtof(xy[1].c_str(), nullptr)};
}

bool rectOf(const std::string& text, AM_Rect& r)
{
    const std::vector<std::string> v = split(text, ',');
    if (v.size() != 4)
        return false;
    r = {std::strtof(v[0].c_str(), nullptr), std::strtof(v[1].c_str(), nullptr),
         std::strtof(v[2].c_str(), nullptr), std::strtof(v[3].c_str(), nullptr)};
    return true;
}

// The value of "name=value" among the words, or the fallback.
int option(const std::vector<std::string>& words, const char* name, int fallback)
{
    const std::string prefix = std::string(name) + "=";
    for (const std::string& word : words)
        if (word.rfind(prefix, 0) == 0)
            return std::atoi(word.c_str() + prefix.size());
    return fallback;
}

bool runText(ProbeContext& context, const std::string& verb, std::istringstream& in)
{
    if (verb == "fontsize")
    {
        float size = 0;
        in >> size;
        context.setFontSize(size);
        return true;
    }
    std::string text, rect;
    in >> std::quoted(text) >> rect;
    AM_Rect r;
    if (!rectOf(rect, r))
        return false;
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    const AM_Point pen =
        context.textPen(text.c_str(), r, option(words, "align", 0), option(words, "vc", 0));
    std::printf("pen x=%g y=%g\n", static_cast<double>(pen.x), static_cast<double>(pen.y));
    return true;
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
    if (verb == "line")
    {
        std::string a, b;
        float width = 1;
        in >> a >> b >> width;
        context.drawLine(pointOf(a), pointOf(b), width);
        return true;
    }
    if (verb == "fontsize" || verb == "textpen")
        return runText(context, verb, in);
    if (verb == "flushrect")
    {
        std::string rect, trusted;
        in >> rect >> trusted;
        AM_Rect r;
        if (!rectOf(rect, r))
            return false;
        AM_Platform::HeadlessWindow window(context.getWidth(), context.getHeight());
        context.setWindow(&window);
        context.beginPaint();
        context.flushRect(r, trusted == "trusted");
        context.setWindow(nullptr);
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
    std::unique_ptr<AM_Font> font;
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
        else if (option == "--font")
            font = std::make_unique<AM_Font>(argv[i + 1]);
        else
            return 2;
    }
    ProbeContext context(width, height);
    context.setFont(font.get());
    for (const std::string& command : split(script, ';'))
        if (!run(context, command))
        {
            std::fprintf(stderr, "cannot run: %s\n", command.c_str());
            return 1;
        }
    return 0;
}
