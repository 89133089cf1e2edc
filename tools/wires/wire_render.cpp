// Paints one patch cable into a PNG picture:
//   wire_render --from X,Y --to X,Y [--weight NAME] [--transparency NAME]
//               [--colour RRGGBBAA] [--shaded] --out FILE.png
// The picture is the cable's box grown by 8 on every side, in view
// coordinates moved so that the box starts at (0, 0). --shaded paints the
// lit "natural" cable the cache worker renders; without it the cable is
// painted as an editor redraw paints it in the chosen style. Exit status 0,
// 1 when the picture cannot be written, 2 for bad arguments (each failure
// with a line on standard error).
#include "AM_Files/AM_SafeWrite.h"
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/Controls/AM_View_WiresPaint.h"

#include <png.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{

int usage(const char* why)
{
    std::fprintf(stderr, "wire_render: %s\n", why);
    std::fputs("usage: wire_render --from X,Y --to X,Y [--weight NAME] [--transparency NAME]"
               " [--colour RRGGBBAA] [--shaded] --out FILE.png\n",
               stderr);
    return 2;
}

bool readFloat(const char*& p, const char* end, float& out)
{
    const auto [next, error] = std::from_chars(p, end, out);
    if (error != std::errc())
        return false;
    p = next;
    return true;
}

// "X,Y" with finite numbers: an infinite or NaN end has no picture.
bool readPoint(const char* text, AM_Point& out)
{
    const char* p = text;
    const char* end = text + std::strlen(text);
    if (!readFloat(p, end, out.x) || p == end || *p++ != ',' || !readFloat(p, end, out.y))
        return false;
    return p == end && std::isfinite(out.x) && std::isfinite(out.y);
}

bool writePng(const std::string& path, const AM_Context& context)
{
    const int w = context.getWidth();
    const int h = context.getHeight();
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    const uint8_t* pixels = context.getPixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint8_t* in = pixels + (static_cast<size_t>(y) * context.getStride() + x) * 4;
            uint8_t* out = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
            const int a = in[3];
            // Straight colour from the premultiplied buffer.
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>(a ? std::min(255, in[2 - c] * 255 / a) : 0);
            out[3] = static_cast<uint8_t>(a);
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    // Made in memory and written whole through a temporary file and a
    // rename: a write that fails (a full disk) leaves a picture that was at
    // the path as it was, where libpng's own file write would have emptied
    // and removed it.
    png_alloc_size_t bytes = 0;
    std::vector<char> encoded;
    bool ok = png_image_write_get_memory_size(image, bytes, 0, rgba.data(), 0, nullptr) != 0;
    if (ok)
    {
        encoded.resize(bytes);
        ok = png_image_write_to_memory(&image, encoded.data(), &bytes, 0, rgba.data(), 0,
                                       nullptr) != 0;
    }
    png_image_free(&image);
    return ok && AM_SafeWrite::writeWholeFile(path, std::string_view(encoded.data(), bytes));
}

struct Options
{
    AM_Point from;
    AM_Point to;
    bool haveFrom = false;
    bool haveTo = false;
    bool shaded = false;
    uint32_t colour = 0xD04020FFu;
    std::string out;
};

int parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--shaded")
        {
            o.shaded = true;
            continue;
        }
        if (!value)
            return usage("an option without its value");
        ++i;
        if (arg == "--from" || arg == "--to")
        {
            if (!readPoint(value, arg == "--from" ? o.from : o.to))
                return usage("--from and --to want X,Y with finite numbers");
            (arg == "--from" ? o.haveFrom : o.haveTo) = true;
        }
        else if (arg == "--out")
            o.out = value;
        else if (arg == "--weight" || arg == "--transparency")
        {
            const bool weight = arg == "--weight";
            const int32_t index = AM_Wires::findStyleName(
                weight ? AM_Wires::weightNames() : AM_Wires::transparencyNames(), value);
            if (index < 0)
                return usage("an unknown style name");
            (weight ? AM_Wires::wireStyle().weight : AM_Wires::wireStyle().transparency) = index;
        }
        else if (arg == "--colour")
        {
            // Eight digits exactly: a colour written as RRGGBB would be
            // read as 00RRGGBB, a cable without opacity.
            const size_t digits = std::strlen(value);
            const auto [end, error] = std::from_chars(value, value + digits, o.colour, 16);
            if (digits != 8 || error != std::errc() || *end != 0)
                return usage("a colour that is not RRGGBBAA");
        }
        else
            return usage("an unknown option");
    }
    if (!o.haveFrom || !o.haveTo || o.out.empty())
        return usage("--from, --to and --out are needed");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (const int failed = parse(argc, argv, o))
        return failed;
    AM_Point points[AM_Wires::kMaxPathPoints];
    int count = 0;
    computeWirePath(points, o.from, o.to, count);
    AM_Rect box;
    pathBounds(box, points, count);
    box = {box.x - 8.0f, box.y - 8.0f, box.w + 16.0f, box.h + 16.0f};
    // The painter's context refuses more pixels than this.
    constexpr double kMaxPixels = double(int64_t(1) << 28);
    if (!(static_cast<double>(box.w) * box.h <= kMaxPixels))
        return usage("--from and --to lie too far apart for one picture");
    AM_AGG_Context context(static_cast<int>(box.w), static_cast<int>(box.h));
    context.clear();
    context.setOrigin(-box.x, -box.y);
    AM_Colour colour;
    colour.setRGBA(o.colour);
    if (o.shaded)
        paintWireUsingFillPath(&context, points, count, &colour, true,
                               AM_Wires::weightWidth(AM_Wires::wireStyle().weight));
    else
        paintWire(box, &context, points, count, &colour);
    if (!writePng(o.out, context))
    {
        std::fprintf(stderr, "wire_render: can't write %s\n", o.out.c_str());
        return 1;
    }
    std::printf("%s %d %d %g %g\n", o.out.c_str(), context.getWidth(), context.getHeight(), box.x,
                box.y);
    return 0;
}
