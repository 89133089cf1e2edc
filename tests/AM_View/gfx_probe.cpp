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
//   png FILE                     makes FILE the current bitmap graphic
//   shape "TYPE" [key=value...] [rect=x,y,w,h]
//                                makes a vector shape the current graphic,
//                                its script fields set from the pairs
//   shapecolour I RRGGBBAA       gives the shape colour slot I
//   info                         prints "name=N w=W h=H transparent=T" of a
//                                bitmap, "B=.. R=.." of a panel shape at its
//                                rectangle, else "type=T"
//   ticks                        prints "angle=A main=M" for each tick of a
//                                tick ring at its rectangle
//   draw x,y,w,h [value=V] [angle=A] [alpha=O]
//                                paints the current graphic
//   roundpts x,y,w,h RADIUS      prints "points=N" and the rounded outline
//   skinwrite                    prints the skin lines of a new graphic
//   filter NAME [ARGS...]        runs a pixel filter (fade, blur, smooth,
//                                gamma, gaussian, hsv, noise, colorize,
//                                brightness, edge) on the buffer
//   pixel x,y                    prints the four bytes of a pixel in hex
#include "AM_View/AM_AGG_ViewGraphic.h"
#include "AM_View/AM_GraphicFactory.h"
#include "AM_View/AM_ViewMan.h"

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

// A graphic with nothing to paint, for its script lines.
class PlainGraphic : public AM_Graphic
{
public:
    using AM_Graphic::AM_Graphic;
    void paint(AM_Context*, const AM_Rect&, float, float, float, AM_Colour*, AM_Colour*) override {}
};

struct ProbeState
{
    AM_ViewMan viewMan;
    std::unique_ptr<AM_Graphic> graphic;
    AM_Rect rect{0.0f, 0.0f, 100.0f, 100.0f};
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

// The floats after the verb.
std::vector<float> floatsOf(std::istringstream& in)
{
    std::vector<float> values;
    for (std::string word; in >> word;)
        values.push_back(std::strtof(word.c_str(), nullptr));
    values.resize(8, 0.0f);
    return values;
}

bool runFilter(ProbeContext& context, std::istringstream& in)
{
    std::string name;
    in >> name;
    const std::vector<float> v = floatsOf(in);
    if (name == "fade")
        context.fade(v[0]);
    else if (name == "blur")
        context.blur(v[0], v[1], v[2], v[3]);
    else if (name == "smooth")
        context.smooth(v[0], v[1]);
    else if (name == "gamma")
        context.applyGamma(v[0]);
    else if (name == "gaussian")
        context.gaussianBlur(v[0]);
    else if (name == "hsv")
        context.adjustHSV(v[0], v[1], v[2]);
    else if (name == "noise")
        context.addNoise(v[0], v[1]);
    else if (name == "colorize")
        context.colorize(v[0], v[1]);
    else if (name == "brightness")
        context.brightnessContrast(v[0], v[1]);
    else if (name == "edge")
        context.edgeFilter(v[0]);
    else
        return false;
    return true;
}

// "shape TYPE key=value ... [rect=x,y,w,h]": the keys are script fields.
bool makeShape(ProbeState& state, std::istringstream& in)
{
    std::string type;
    in >> std::quoted(type);
    state.graphic.reset(AM_createGraphic(type.c_str(), &state.viewMan, 0));
    if (!dynamic_cast<AM_Shape*>(state.graphic.get()))
        return false;
    for (std::string word; in >> word;)
    {
        const size_t equals = word.find('=');
        if (equals == std::string::npos)
            return false;
        const std::string key = word.substr(0, equals), value = word.substr(equals + 1);
        if (key == "rect")
        {
            if (!rectOf(value, state.rect))
                return false;
            continue;
        }
        state.graphic->readProperty(key.c_str(), 0, value.c_str());
    }
    return true;
}

bool printInfo(const ProbeState& state)
{
    if (auto* bitmap = dynamic_cast<AM_AGG_Graphic*>(state.graphic.get()))
    {
        const float w = bitmap->getWidth();
        const float h = bitmap->getHeight();
        std::printf("name=%s w=%g h=%g transparent=%d\n", bitmap->getName(), static_cast<double>(w),
                    static_cast<double>(h), bitmap->hasTransparency() ? 1 : 0);
        return true;
    }
    const auto metricsOf = [&](float border, float radius)
    {
        const AM_PanelMetrics m = AM_panelMetrics(border, radius, state.rect.w, state.rect.h);
        std::printf("B=%g R=%g\n", static_cast<double>(m.cornerRadius),
                    static_cast<double>(m.borderWidth));
        return true;
    };
    if (auto* round = dynamic_cast<AM_RoundRect*>(state.graphic.get()))
        return metricsOf(round->border, round->radius);
    if (auto* lolli = dynamic_cast<AM_LolliRect*>(state.graphic.get()))
        return metricsOf(lolli->border, lolli->radius);
    if (auto* caption = dynamic_cast<AM_CaptionRect*>(state.graphic.get()))
        return metricsOf(caption->border, caption->radius);
    std::printf("type=%s\n", state.graphic->getTypeName());
    return true;
}

// The value of "name=value" among the words, as a float, or the fallback.
float floatOption(const std::vector<std::string>& words, const char* name, float fallback)
{
    const std::string prefix = std::string(name) + "=";
    for (const std::string& word : words)
        if (word.rfind(prefix, 0) == 0)
            return std::strtof(word.c_str() + prefix.size(), nullptr);
    return fallback;
}

bool runGraphic(ProbeContext& context, ProbeState& state, const std::string& verb,
                std::istringstream& in)
{
    if (verb == "png")
    {
        std::string path;
        in >> path;
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
        const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
        state.graphic.reset(state.viewMan.createPngGraphic(folder, file, 0));
        return true;
    }
    if (verb == "shape")
        return makeShape(state, in);
    if (!state.graphic)
        return false;
    if (verb == "info")
        return printInfo(state);
    if (verb == "ticks")
    {
        auto* ring = dynamic_cast<AM_ShapeTickRing*>(state.graphic.get());
        if (!ring)
            return false;
        ring->forEachTick(
            state.rect, [](const AM_ShapeTickRing::Tick& t)
            { std::printf("angle=%g main=%d\n", static_cast<double>(t.angle), t.main ? 1 : 0); });
        return true;
    }
    if (verb == "shapecolour")
    {
        int index = 0;
        std::string word;
        in >> index >> word;
        auto* shape = dynamic_cast<AM_Shape*>(state.graphic.get());
        if (!shape)
            return false;
        auto* colour =
            new AM_Colour(&state.viewMan, nullptr,
                          static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 16)));
        state.viewMan.addColour(colour);
        shape->setColour(index, colour);
        return true;
    }
    std::string rect;
    in >> rect;
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    AM_Rect r;
    if (!rectOf(rect, r))
        return false;
    state.graphic->paint(&context, r, floatOption(words, "value", 0.0f),
                         floatOption(words, "angle", 0.0f), floatOption(words, "alpha", 1.0f),
                         nullptr, nullptr);
    return true;
}

// "roundpts x,y,w,h RADIUS": the count, then the points.
bool printRoundRectPoints(std::istringstream& in)
{
    std::string rect;
    float radius = 0.0f;
    in >> rect >> radius;
    AM_Rect r;
    if (!rectOf(rect, r))
        return false;
    AM_Point points[256];
    const int n = roundRectPoints(points, r, radius);
    std::printf("points=%d\n", n);
    for (int i = 0; i < n; ++i)
        std::printf("%g,%g\n", static_cast<double>(points[i].x), static_cast<double>(points[i].y));
    return true;
}

bool run(ProbeContext& context, ProbeState& state, const std::string& command)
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
    if (verb == "png" || verb == "info" || verb == "draw" || verb == "shape" || verb == "ticks" ||
        verb == "shapecolour")
        return runGraphic(context, state, verb, in);
    if (verb == "roundpts")
        return printRoundRectPoints(in);
    if (verb == "filter")
        return runFilter(context, in);
    if (verb == "skinwrite")
    {
        PlainGraphic graphic(&state.viewMan, 0);
        std::string lines;
        graphic.writeScript(&lines);
        std::fputs(lines.c_str(), stdout);
        return true;
    }
    if (verb == "pixel")
    {
        std::string at;
        in >> at;
        const AM_Point p = pointOf(at);
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        if (!context.getPixels() || x < 0 || y < 0 || x >= context.getWidth() ||
            y >= context.getHeight())
            return false;
        const uint8_t* b =
            context.getPixels() + (static_cast<size_t>(y) * context.getWidth() + x) * 4;
        std::printf("%02x %02x %02x %02x\n", b[0], b[1], b[2], b[3]);
        return true;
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
    ProbeState state;
    for (const std::string& command : split(script, ';'))
        if (!run(context, state, command))
        {
            std::fprintf(stderr, "cannot run: %s\n", command.c_str());
            return 1;
        }
    return 0;
}
