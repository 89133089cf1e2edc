// The window context's image blits: exact copies and blends, bilinear
// scaling and rotation through AGG's image filters, and the 2× and 2.5×
// pixel enlargements. Images are straight-alpha blue, green, red, alpha.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_Graphic.h"
#include "AM_View/AM_AGG_Pipeline.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <agg_span_allocator.h>
#include <agg_span_converter.h>
#include <agg_span_image_filter_rgba.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr double kPi = 3.14159265358979323846;
// Positions and sizes of the blits are held within kFarPixels: a rectangle
// far outside still draws nothing, and the sums and multiples the blits
// form stay within int.
int whole(double v)
{
    return std::clamp(AM_math::saturatedInt(v), -kFarPixels, kFarPixels);
}

// The image of a graphic, or null (logged) when it has no pixels.
const AM_PixelMap* imageOf(AM_AGG_Graphic* graphic)
{
    const AM_PixelMap* map = graphic ? graphic->pixelMap() : nullptr;
    if (!map || map->bytes.empty())
    {
        AM_STD::log("Graphic is NULL");
        return nullptr;
    }
    return map;
}

// Multiplies each span alpha by the opacity: alpha' = trunc(o × alpha / 256).
struct OpacitySpans
{
    unsigned opacity;
    void prepare() {}
    void generate(agg::rgba8* span, int, int, unsigned length) const
    {
        for (unsigned i = 0; i < length; ++i)
            span[i].a = static_cast<agg::int8u>((opacity * span[i].a) >> 8);
    }
};

// Writes one 5 × 5 block from the 2 × 2 source block a0 a1 / b0 b1.
void fiveHalvesBlock(uint8_t* out, size_t pitchBytes, const uint8_t* a0, const uint8_t* a1,
                     const uint8_t* b0, const uint8_t* b1)
{
    const uint8_t* const pattern[5][5] = {{a0, a0, a0, a1, a1},
                                          {a0, a0, a1, a1, a1},
                                          {a0, b0, a0, b1, a1},
                                          {b0, b0, b1, b1, b1},
                                          {b0, b0, b0, b1, b1}};
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            std::memcpy(out + row * pitchBytes + static_cast<ptrdiff_t>(column) * 4,
                        pattern[row][column], 4);
}

} // namespace

AM_AGG_Context::Cuts AM_AGG_Context::clipCuts(const AM_Rect& r) const
{
    const AM_Rect& c = clip;
    return {std::max(0.0f, c.x - r.x), std::max(0.0f, c.y - r.y),
            std::max(0.0f, r.x + r.w - (c.x + c.w)), std::max(0.0f, r.y + r.h - (c.y + c.h))};
}

AM_Rect AM_AGG_Context::placed(const AM_Rect& r) const
{
    if (!(scale > 0.0f))
        return r;
    return {r.x + originX / scale, r.y + originY / scale, r.w, r.h};
}

void AM_AGG_Context::copyGraphic(AM_AGG_Graphic* graphic, const AM_Rect& r)
{
    if (const AM_PixelMap* image = imageOf(graphic))
        copyOrBlend(*image, placed(r), false);
}

void AM_AGG_Context::blendGraphic(AM_AGG_Graphic* graphic, const AM_Rect& r)
{
    if (const AM_PixelMap* image = imageOf(graphic))
        copyOrBlend(*image, placed(r), true);
}

void AM_AGG_Context::copyOrBlend(const AM_PixelMap& image, const AM_Rect& r, bool blend)
{
    if (!pixels)
        return;
    const double s = scale;
    const Cuts cut = clipCuts(r);
    // Image pixel k of a row lands on buffer column trunc(r.x × s) + k,
    // however the clip cuts the rectangle: at a scale like 1.5 a redraw of
    // part of the image then puts the same pixels where the whole drawing
    // put them, and its edges are the truncated edges of the cut rectangle
    // (no column or row between two redrawn parts is left out).
    const int left = whole(r.x * s);
    const int top = whole(r.y * s);
    int x0 = whole((r.x + cut.left) * s);
    int y0 = whole((r.y + cut.top) * s);
    int x1 = whole((r.x + r.w - cut.right) * s);
    int y1 = whole((r.y + r.h - cut.bottom) * s);
    if (cut.right != 0.0f && cut.bottom != 0.0f)
    {
        ++x1;
        ++y1;
    }
    // A clip reaching left of or above the buffer moves the start inside.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    const int sx = x0 - left;
    const int sy = y0 - top;
    int w = x1 - x0;
    int h = y1 - y0;
    w = std::min({w, width - x0, image.width - sx});
    h = std::min({h, height - y0, image.height - sy});
    if (h < 1 || w < 1 || sx < 0 || sy < 0)
        return;
    for (int row = 0; row < h; ++row)
    {
        uint8_t* d = pixels + (static_cast<size_t>(y0 + row) * stride + x0) * 4;
        const uint8_t* c = image.row(sy + row) + static_cast<size_t>(sx) * 4;
        if (!blend)
        {
            std::memcpy(d, c, static_cast<size_t>(w) * 4);
            continue;
        }
        for (int x = 0; x < w; ++x, d += 4, c += 4)
        {
            const int a = c[3];
            for (int b = 0; b < 3; ++b)
                d[b] =
                    static_cast<uint8_t>(((d[b] * (255 - a) + 127) >> 8) + ((c[b] * a + 127) >> 8));
            d[3] = static_cast<uint8_t>(((d[3] * (255 - a) + 127) >> 8) + a);
        }
    }
}

void AM_AGG_Context::renderImage(const AM_PixelMap& image, const double matrix[6],
                                 const double area[4], unsigned opacity)
{
    using ImageFormat = agg::pixfmt_bgra32;
    using Interpolator = agg::span_interpolator_linear<agg::trans_affine>;
    using Filter = agg::span_image_filter_rgba_bilinear_clip<ImageFormat, Interpolator>;
    // A mapping that is not finite (a turn by NaN degrees, an infinite
    // rectangle) has no picture, and the filter would round its positions
    // to integers that overflow.
    if (!std::all_of(matrix, matrix + 6, [](double v) { return std::isfinite(v); }))
        return;
    // AGG makes the spans of the whole rectangle before the renderer clips
    // them: a rectangle far larger than the buffer is cut to the clip box
    // first (a rectangle cut by a rectangle keeps the coverage of every
    // pixel inside), so that its cost is that of the pixels drawn.
    const agg::rect_i& box = agg->base.clip_box();
    const double left = std::max(area[0], static_cast<double>(box.x1));
    const double top = std::max(area[1], static_cast<double>(box.y1));
    const double right = std::min(area[2], static_cast<double>(box.x2) + 1.0);
    const double bottom = std::min(area[3], static_cast<double>(box.y2) + 1.0);
    if (!(right > left) || !(bottom > top))
        return;
    agg::rendering_buffer source(const_cast<uint8_t*>(image.bytes.data()),
                                 static_cast<unsigned>(image.width),
                                 static_cast<unsigned>(image.height), image.width * 4);
    ImageFormat sourceFormat(source);
    agg::trans_affine toImage(matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]);
    Interpolator interpolator(toImage);
    Filter filter(sourceFormat, agg::rgba8(255, 255, 255, 0), interpolator);
    agg::span_allocator<agg::rgba8> spans;
    agg->rasteriser.reset();
    agg->rasteriser.move_to_d(left, top);
    agg->rasteriser.line_to_d(right, top);
    agg->rasteriser.line_to_d(right, bottom);
    agg->rasteriser.line_to_d(left, bottom);
    agg->rasteriser.close_polygon();
    if (opacity >= 256)
    {
        agg::render_scanlines_aa(agg->rasteriser, agg->lines, agg->base, spans, filter);
        return;
    }
    OpacitySpans fade{opacity};
    agg::span_converter<Filter, OpacitySpans> faded(filter, fade);
    agg::render_scanlines_aa(agg->rasteriser, agg->lines, agg->base, spans, faded);
}

void AM_AGG_Context::drawGraphicScaled(AM_AGG_Graphic* graphic, const AM_Rect& where)
{
    const AM_PixelMap* image = imageOf(graphic);
    if (!image || !pixels)
        return;
    const AM_Rect r = placed(where);
    const double s = scale;
    const double X = std::floor((r.x - targetRect.x) * s + 0.5);
    const double Y = std::floor((r.y - targetRect.y) * s + 0.5);
    const double W = std::floor(s * r.w + 0.5);
    const double H = std::floor(s * r.h + 0.5);
    const double gw = image->width;
    const double gh = image->height;
    if (std::fabs(gw - W) <= 1.0 && std::fabs(gh - H) <= 1.0)
    {
        copyOrBlend(*image, r, graphic->hasTransparency());
        return;
    }
    if (!(W > 0.0) || !(H > 0.0))
        return;
    setRendererClip(clip);
    const double kx = gw / W;
    const double ky = gh / H;
    const double matrix[6] = {kx, 0.0, 0.0, ky, -X * kx, -Y * ky};
    const double area[4] = {X, Y, X + W, Y + H};
    renderImage(*image, matrix, area, 256);
}

void AM_AGG_Context::transformedArea(double x, double y, double w, double h, double area[4]) const
{
    const double s = scale;
    area[0] = std::max(x, clip.x * s - 1.0);
    area[1] = std::max(y, clip.y * s - 1.0);
    area[2] = std::min(x + w, (clip.x + clip.w) * s + 1.0) + 1.0;
    area[3] = std::min(y + h, (clip.y + clip.h) * s + 1.0) + 1.0;
}

bool AM_AGG_Context::unroundedArea(const AM_Rect& r, double& X, double& Y, double& W,
                                   double& H) const
{
    const double s = scale;
    X = (r.x - targetRect.x) * s + originX;
    Y = (r.y - targetRect.y) * s + originY;
    W = s * r.w;
    H = s * r.h;
    return pixels && W > 0.0 && H > 0.0;
}

void AM_AGG_Context::drawGraphicTransformed(AM_AGG_Graphic* graphic, const AM_Rect& r, float angle,
                                            float alpha)
{
    const AM_PixelMap* image = imageOf(graphic);
    double X, Y, W, H;
    if (!image || !unroundedArea(r, X, Y, W, H))
        return;
    const double gw = image->width;
    const double gh = image->height;
    setRendererClip(clip);
    agg::trans_affine toImage = agg::trans_affine_translation(-(X + W / 2.0), -(Y + H / 2.0));
    toImage *= agg::trans_affine_scaling(gw / W, gh / H);
    toImage *= agg::trans_affine_rotation(angle * kPi / 180.0);
    toImage *= agg::trans_affine_translation(gw / 2.0, gh / 2.0);
    double matrix[6];
    toImage.store_to(matrix);
    double area[4];
    transformedArea(X, Y, W, H, area);
    const int opacity = std::clamp(whole(alpha * 255.0f + 0.5f), 0, 255);
    renderImage(*image, matrix, area, static_cast<unsigned>(opacity));
}

void AM_AGG_Context::drawPixelMapScaled(const AM_PixelMap* map, const AM_Rect& r)
{
    double X, Y, W, H;
    if (!map || map->bytes.empty() || !unroundedArea(r, X, Y, W, H))
        return;
    setRendererClip(clip);
    const double kx = map->width / W;
    const double ky = map->height / H;
    const double matrix[6] = {kx, 0.0, 0.0, ky, -X * kx, -Y * ky};
    double area[4];
    transformedArea(X, Y, W, H, area);
    renderImage(*map, matrix, area, 256);
}

void AM_AGG_Context::copyGraphicDoubled(AM_AGG_Graphic* graphic, const AM_Rect& where)
{
    const AM_PixelMap* image = imageOf(graphic);
    if (!image || !pixels)
        return;
    const AM_Rect r = placed(where);
    const Cuts cut = clipCuts(r);
    const int X0 = 2 * whole(r.x + cut.left);
    const int Y0 = 2 * whole(r.y + cut.top);
    int W2 = 2 * whole(r.w - cut.left - cut.right + 1.0f);
    int H2 = 2 * whole(r.h - cut.top - cut.bottom + 1.0f);
    if (X0 + W2 >= width)
        W2 -= 2;
    if (Y0 + H2 >= height)
        H2 -= 2;
    const int sx = whole(cut.left);
    const int sy = whole(cut.top);
    if (X0 < 0 || Y0 < 0)
        return;
    // Kept inside the buffer and the image whatever the rectangle.
    const int columns = std::min({W2 / 2, (width - X0) / 2, image->width - sx});
    const int rows = std::min({H2 / 2, (height - Y0) / 2, image->height - sy});
    const size_t pitch = static_cast<size_t>(stride) * 4;
    for (int k = 0; k < rows; ++k)
    {
        const uint8_t* c = image->row(sy + k) + static_cast<size_t>(sx) * 4;
        uint8_t* d = pixels + static_cast<size_t>(Y0 + 2 * k) * pitch + static_cast<size_t>(X0) * 4;
        for (int j = 0; j < columns; ++j, c += 4, d += 8)
        {
            std::memcpy(d, c, 4);
            std::memcpy(d + 4, c, 4);
            std::memcpy(d + pitch, c, 4);
            std::memcpy(d + pitch + 4, c, 4);
        }
    }
}

void AM_AGG_Context::copyGraphicFiveHalves(AM_AGG_Graphic* graphic, const AM_Rect& where)
{
    const AM_PixelMap* image = imageOf(graphic);
    if (!image || !pixels)
        return;
    const AM_Rect r = placed(where);
    const Cuts cut = clipCuts(r);
    const int x0 = whole(r.x + cut.left) & ~1;
    const int y0 = whole(r.y + cut.top) & ~1;
    int w = whole(r.w - cut.left - cut.right + 2.0f) | 1;
    int h = whole(r.h - cut.top - cut.bottom + 2.0f) | 1;
    if ((w + x0) * scale >= width)
        w -= 2;
    if ((h + y0) * scale >= height)
        h -= 2;
    const int destX = x0 * 5 / 2;
    const int destY = y0 * 5 / 2;
    const int sx = whole(cut.left);
    const int sy = whole(cut.top);
    if (destX < 0 || destY < 0)
        return;
    const int across = std::min({w / 2, (width - destX) / 5, (image->width - sx) / 2});
    const int down = std::min({h / 2, (height - destY) / 5, (image->height - sy) / 2});
    const size_t pitch = static_cast<size_t>(stride) * 4;
    for (int k = 0; k < down; ++k)
    {
        const uint8_t* a = image->row(sy + 2 * k) + static_cast<size_t>(sx) * 4;
        const uint8_t* b = image->row(sy + 2 * k + 1) + static_cast<size_t>(sx) * 4;
        uint8_t* d =
            pixels + static_cast<size_t>(destY + 5 * k) * pitch + static_cast<size_t>(destX) * 4;
        for (int j = 0; j < across; ++j, a += 8, b += 8, d += 20)
            fiveHalvesBlock(d, pitch, a, a + 4, b, b + 4);
    }
}
