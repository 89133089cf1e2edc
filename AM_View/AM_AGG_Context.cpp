// The window drawing context: its buffer, presenting regions, and the lines,
// ring segments and frames drawn through AGG.
#include "AM_View/AM_AGG_Context.h"

#include "AM_View/AM_AGG_Pipeline.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <agg_conv_clip_polygon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr float kPi = 3.1415927f;
// Larger targets are refused: no editor comes near 2^28 pixels.
constexpr int64_t kMaxPixels = int64_t(1) << 28;
// The largest radius whose square fits an int.
constexpr int kLargestSquaredRadius = 46340;

int whole(double v)
{
    return AM_math::saturatedInt(v);
}

// Hands a shape to the rasteriser cut to the renderer's clip box with a
// margin. AGG turns coordinates into 24.8 fixed-point integers before it
// clips, so a shape reaching millions of pixels away (a line to an extreme
// data value) overflowed them; cut in doubles first, the shape keeps every
// pixel it covers inside the box.
template <typename Rasteriser, typename Source>
void addClipped(Rasteriser& rasteriser, Source& source, const agg::rect_i& box)
{
    // The cut adds new edges along its own border. Kept four pixels outside the box, they leave no
    // coverage in the visible pixels.
    constexpr double kMargin = 4.0;
    agg::conv_clip_polygon<Source> clipped(source);
    // AGG's box includes its last pixel, so 1.0 is added to reach that pixel's far edge before the
    // margin: a box from 0 to 799 is cut at -4 and 804.
    clipped.clip_box(box.x1 - kMargin, box.y1 - kMargin, box.x2 + 1.0 + kMargin,
                     box.y2 + 1.0 + kMargin);
    rasteriser.add_path(clipped);
}

bool finite(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

} // namespace

AM_AGG_Context::AM_AGG_Context(unsigned long parent)
    : agg(std::make_unique<Pipeline>()), parentWindow(parent)
{
    setColour(0.0f, 0.0f, 0.0f, 1.0f);
}

// The buffer is made by setTargetRect at the end. If that refuses the size, no buffer is made,
// though targetRect and the clip already hold the requested size.
AM_AGG_Context::AM_AGG_Context(int w, int h) : AM_AGG_Context(0UL)
{
    targetRect = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    clipStack[0] = targetRect;
    clip = targetRect;
    setTargetRect(targetRect);
}

AM_AGG_Context::~AM_AGG_Context()
{
    // The map owns the pixels: the base must not free them.
    pixels = nullptr;
}

// The assignment may move the pixel memory, so all three AGG layers are attached again, each on
// top of the one before; attaching the base also sets its clip box back to the whole buffer. The
// caller must then renew its own pointer into map, as setTargetRect does.
void AM_AGG_Context::attachBuffer(int w, int h)
{
    // A side of 0 still gets one pixel, as AGG's pixel map does.
    mapWidth = std::max(w, 1);
    mapHeight = std::max(h, 1);
    map.assign(size_t(mapWidth) * size_t(mapHeight) * 4, 0);
    agg->buffer.attach(map.data(), static_cast<unsigned>(w), static_cast<unsigned>(h), w * 4);
    agg->pixels.attach(agg->buffer);
    agg->base.attach(agg->pixels);
}

bool AM_AGG_Context::canHold(int w, int h)
{
    // The product is formed in 64 bits because sides such as 65536 x 65536 would overflow an int.
    // 16384 x 16384 is exactly the limit and is still accepted.
    return int64_t(std::max(w, 1)) * std::max(h, 1) <= kMaxPixels;
}

void AM_AGG_Context::setTargetRect(const AM_Rect& r)
{
    const int w = std::max(whole(r.w), 0);
    const int h = std::max(whole(r.h), 0);
    if (!canHold(w, h))
    {
        AM_STD::log("ERROR: AM_AGG_Context::setTargetRect %d x %d refused", w, h);
        return;
    }
    // Widths 0 and 1 both give a mapWidth of 1, so the width AGG was attached with is compared
    // too; otherwise a change between them would leave the old width attached.
    if (map.empty() || mapWidth != std::max(w, 1) || mapHeight != std::max(h, 1) ||
        int(agg->buffer.width()) != w)
        attachBuffer(w, h);
    width = w;
    stride = w;
    height = h;
    pixels = map.data();
    targetRect = r;
    // The target's size is in device pixels and the clip's in logical units, hence the division: a
    // target 800 wide at scale 2 gives a clip 400 wide.
    clipStack[0] = {r.x, r.y, r.w / scale, r.h / scale};
    clip = clipStack[0];
    std::fill(map.begin(), map.end(), uint8_t(0));
    // Forgetting the surface makes the next beginPaint ask the window for it again; until then
    // flushRect presents nothing.
    device = nullptr;
}

// This clears the buffer even when the size stays the same, because setTargetRect does so.
void AM_AGG_Context::setSize(int w, int h)
{
    setTargetRect({targetRect.x, targetRect.y, static_cast<float>(w), static_cast<float>(h)});
}

void AM_AGG_Context::setScale(float s, float w, float h)
{
    // The scale must be stored before the resize, since setTargetRect divides by it to form the
    // clip. When either size is 0 only the scale changes, and the clip keeps its old extent until
    // the next beginPaint.
    scale = s;
    if (w != 0.0f && h != 0.0f)
        setSize(whole(std::ceil(w)), whole(std::ceil(h)));
}

void AM_AGG_Context::beginPaint()
{
    if (!device && window)
        device = window->acquireSurface();
    clipDepth = 0;
    clipStack[0] = {-targetRect.x, -targetRect.y, static_cast<float>(width) / scale,
                    static_cast<float>(height) / scale};
    clip = clipStack[0];
}

void AM_AGG_Context::flushRect(const AM_Rect& region, bool trusted)
{
    if (!device)
        return;
    // A mismatch is only logged: the copy below reads from map, wherever pixels points.
    if (map.data() != pixels)
        AM_STD::log("ALERT! bitmapData != pixel_map->buf()");
    const double s = scale;
    const double tw = targetRect.w;
    const double th = targetRect.h;
    const double x = std::max(0.0, snappedToPixel(s * region.x));
    const double y = std::max(0.0, snappedToPixel(s * region.y));
    double w = snappedToPixel(s * region.w);
    double h = snappedToPixel(s * region.h);
    if (x + w > tw)
        w = tw - x;
    if (y + h > th)
        h = th - y;
    // A size within one pixel of the target's counts as the whole target, so rounding does not
    // leave out the last row or column: with a target 600 high, 599.4 becomes 600.
    if (h > th - 1)
        h = th;
    if (w > tw - 1)
        w = tw;

    // The region is in window coordinates and the buffer starts at the target's origin, so the
    // origin is subtracted for the source and kept for the device. With a target at y 20, a region
    // at y 50 is buffer row 30 and window row 50.
    const int tx = whole(targetRect.x);
    const int ty = whole(targetRect.y);
    const int x0 = whole(x);
    const int wi = whole(w);
    const int hi = whole(h);
    const int y0 = std::max(whole(y) - ty, 0);
    int deviceLeft = x0, deviceTop = y0 + ty, deviceRight = x0 + wi, deviceBottom = y0 + ty + hi;
    // The source rows are counted from the buffer's lower edge: the clipping
    // against the map below works in those rows, and the copy turns them
    // back into rows from the top (mapHeight - sourceBottom).
    int sourceLeft = x0 - tx, sourceRight = x0 - tx + wi;
    // With a target and map 100 high, y0 30 and hi 20, the source rows are 50 to 70 from the lower
    // edge, and mapHeight - 70 gives back row 30 from the top.
    int sourceTop = whole(th) - (y0 + hi), sourceBottom = whole(th) - y0;
    if (sourceTop < 0)
    {
        sourceTop = 0;
        sourceBottom = hi;
    }
    if (!trusted && y + h > mapHeight)
        AM_STD::log("Warning: The target rect is too big for the pixmap, this shouldn't happen. "
                    "Clipping for now but that's not cool, right? targetRect.h %f + targetRect.y "
                    "%f < pixel_map->height() %d",
                    h, y, mapHeight);
    // Both left edges move by the same amount, so each remaining pixel keeps its place in the
    // window: sourceLeft -5 with deviceLeft 10 becomes 0 and 15.
    if (sourceLeft < 0)
    {
        deviceLeft -= sourceLeft;
        sourceLeft = 0;
        AM_STD::log("ALERT! Adjusted in.left");
    }
    if (sourceBottom > mapHeight)
    {
        const int excess = sourceBottom - mapHeight;
        deviceBottom -= excess;
        sourceBottom -= excess;
        AM_STD::log("ALERT! Adjusted in.bottom");
    }
    if (sourceRight > mapWidth)
    {
        const int excess = sourceRight - mapWidth;
        deviceRight -= excess;
        sourceRight -= excess;
        AM_STD::log("ALERT! Adjusted in.right");
    }
    const int copyWidth = std::min(deviceRight - deviceLeft, sourceRight - sourceLeft);
    if (deviceRight - deviceLeft != sourceRight - sourceLeft)
        AM_STD::log("STRETCHED");
    device->putPixels(map.data(), mapWidth, mapHeight, sourceLeft, mapHeight - sourceBottom,
                      deviceLeft, deviceTop, copyWidth,
                      std::min(deviceBottom - deviceTop, sourceBottom - sourceTop));
}

// The colour is kept twice: the base has its own, while the lines, rings and frames here read
// aggColour. Setting only one would make the two kinds of drawing differ.
void AM_AGG_Context::setColour(float r, float g, float b, float a)
{
    AM_Context::setColour(r, g, b, a);
    aggColour[0] = r;
    aggColour[1] = g;
    aggColour[2] = b;
    aggColour[3] = a;
}

// A fraction left after snapping is rounded up at the right and bottom, so a partly covered pixel
// there stays inside. AGG also cuts the box to the buffer, so the box read back by the drawing
// methods never exceeds it.
void AM_AGG_Context::setRendererClip(const AM_Rect& r)
{
    const double s = scale;
    const int x1 = whole(snappedToPixel(s * r.x));
    const int y1 = whole(snappedToPixel(s * r.y));
    const int x2 = whole(std::ceil(snappedToPixel(s * r.x + s * r.w)));
    const int y2 = whole(std::ceil(snappedToPixel(s * r.y + s * r.h)));
    // AGG's box includes its right and bottom edges; the clip's are the
    // first pixels outside it.
    agg->base.clip_box(x1, y1, x2 - 1, y2 - 1);
}

void AM_AGG_Context::drawLine(const AM_Point& a, const AM_Point& b, float lineWidth)
{
    if (!pixels)
        return;
    const double s = scale;
    // The origin is in device pixels and is therefore added after scaling: at scale 2, with the
    // target at x 10 and originX 3, a point at x 25 lands on 33.
    const double ax = s * (a.x - targetRect.x) + originX;
    const double ay = s * (a.y - targetRect.y) + originY;
    const double bx = s * (b.x - targetRect.x) + originX;
    const double by = s * (b.y - targetRect.y) + originY;
    // NaN compares false with every clip edge, so clipping cannot be relied on to remove it before
    // the conversion to integers.
    if (!finite(ax, ay, bx, by) || !std::isfinite(lineWidth * s))
        return;
    // The clip must be set before the shape is added, because addClipped cuts to the box read back
    // from the renderer.
    setRendererClip(clip);
    agg->path.remove_all();
    agg->rasteriser.reset();
    agg->path.move_to(ax, ay);
    agg->path.line_to(bx, by);
    agg->stroke.width(lineWidth * s);
    addClipped(agg->rasteriser, agg->stroke, agg->base.clip_box());
    agg->solid.color(aggBytes(aggColour));
    agg::render_scanlines(agg->rasteriser, agg->lines, agg->solid);
}

void AM_AGG_Context::drawArc(const AM_Point& centre, float r1, float r2, float a1, float a2)
{
    if (!pixels)
        return;
    const double s = scale;
    const double cx = s * centre.x - s * targetRect.x + originX;
    const double cy = s * centre.y - s * targetRect.y + originY;
    // Angle 0 points up and angles grow clockwise, since y runs downwards: 90 degrees gives (cx +
    // radius * s, cy).
    const auto at = [&](double theta, double radius)
    {
        return std::pair<double, double>(cx + std::sin(theta) * radius * s,
                                         cy - std::cos(theta) * radius * s);
    };
    if (!finite(cx, cy, r1 * s, r2 * s) || !std::isfinite(a1) || !std::isfinite(a2))
        return;
    setRendererClip(clip);
    // Both returns in this branch leave the path untouched, so lastPathVertices still reports the
    // shape drawn before.
    if (r1 == 0.0f && std::fabs(a1 - a2) >= 359.6f)
    {
        // The whole disc, not anti-aliased. AGG's ellipse squares the
        // radius in int: a disc over the whole clip box fills the box (the
        // same pixels), and one too large to square goes on as a ring of
        // inner radius 0 below.
        const agg::rect_i& box = agg->base.clip_box();
        const int radius = whole(r2 * s);
        // This is the distance from the centre to the farthest corner of the box. For a box of 800
        // x 600 pixels with the centre at (400, 300) it is hypot(400, 300) = 500, so a disc of
        // radius 500 covers every pixel.
        const double reach =
            std::hypot(std::max(std::fabs(box.x1 - cx), std::fabs(box.x2 + 1 - cx)),
                       std::max(std::fabs(box.y1 - cy), std::fabs(box.y2 + 1 - cy)));
        if (radius >= reach)
        {
            agg->base.blend_bar(box.x1, box.y1, box.x2, box.y2, aggBytes(aggColour),
                                agg::cover_full);
            return;
        }
        // 46340 squared is 2147395600, which fits an int; 46341 squared is 2147488281, which does
        // not.
        if (radius <= kLargestSquaredRadius)
        {
            agg->primitives.fill_color(aggBytes(aggColour));
            agg->primitives.solid_ellipse(whole(cx), whole(cy), radius, radius);
            return;
        }
    }
    agg->path.remove_all();
    const double t1 = a1 * kPi / 180.0f;
    const double t2 = a2 * kPi / 180.0f;
    const auto lineTo = [&](std::pair<double, double> p) { agg->path.line_to(p.first, p.second); };
    const std::pair<double, double> start = at(t1, r1);
    agg->path.move_to(start.first, start.second);
    lineTo(at(t1, r2));
    // The arc is split into steps of about two degrees. A sweep from 0 to 90 gives n = 45, hence
    // 44 steps of about 2.05 degrees each.
    const int n = whole(std::fabs(a2 - a1) * 0.5f);
    if (n > 1)
    {
        // The step is start minus end, so subtracting it walks the outer edge from t1 to t2, and
        // adding it walks the inner edge back. At i = n - 1 each loop reaches its end angle.
        const double d = (t1 - t2) / (n - 1);
        for (int i = 1; i <= n - 1; ++i)
            lineTo(at(t1 - i * d, r2));
        lineTo(at(t2, r1));
        for (int i = 1; i <= n - 1; ++i)
            lineTo(at(t2 + i * d, r1));
    }
    else
        lineTo(at(t2, r1));
    double lastX = 0.0, lastY = 0.0;
    if (agg::is_vertex(agg->path.last_vertex(&lastX, &lastY)))
        agg->path.close_polygon();
    agg->rasteriser.reset();
    addClipped(agg->rasteriser, agg->path, agg->base.clip_box());
    agg->solid.color(aggBytes(aggColour));
    agg::render_scanlines(agg->rasteriser, agg->lines, agg->solid);
}

// The count includes the closing command: a line gives 2, and a quarter ring 91 (the two points at
// the start angle, 44 outer, the inner corner, 44 inner and the close).
unsigned AM_AGG_Context::lastPathVertices() const
{
    return agg->path.total_vertices();
}

void AM_AGG_Context::frameRectPixels(const AM_Rect& r)
{
    if (!pixels)
        return;
    const double s = scale;
    setRendererClip(clip);
    const agg::rgba8 colour = aggBytes(aggColour);
    agg->primitives.line_color(colour);
    // Held within ±2^28 pixels, beyond every buffer, so that the ends'
    // neighbours stay within int.
    const auto edge = [](double v) { return std::clamp(whole(v), -kFarPixels, kFarPixels); };
    const int x1 = edge((r.x - targetRect.x) * s + originX);
    const int y1 = edge((r.y - targetRect.y) * s + originY);
    const int x2 = edge(s * r.w + (r.x - targetRect.x) * s + originX);
    const int y2 = edge(s * r.h + (r.y - targetRect.y) * s + originY);
    // Each side stops one pixel short of the corner where the next begins, so every corner is
    // blended once and a translucent colour does not darken there. The right and bottom sides lie
    // on x2 and y2 themselves: x 10 and width 5 at scale 1 cover columns 10 to 15.
    agg->base.blend_hline(x1, y1, x2 - 1, colour, agg::cover_full);
    agg->base.blend_vline(x2, y1, y2 - 1, colour, agg::cover_full);
    agg->base.blend_hline(x1 + 1, y2, x2, colour, agg::cover_full);
    agg->base.blend_vline(x1, y1 + 1, y2, colour, agg::cover_full);
}

void AM_AGG_Context::toDeviceRect(const AM_Rect& in, AM_Rect& out)
{
    // At scale 1 fractions are passed through unrounded. At other scales adding 0.5 before
    // truncation rounds positive values to the nearest pixel: 5 at scale 1.5 with no offset is 7.5
    // and becomes 8.
    if (getScale() == 1.0f)
    {
        out = {in.x + deviceOffsetX, in.y + deviceOffsetY, in.w, in.h};
        return;
    }
    const double s = scale;
    out.x = static_cast<float>(whole(s * in.x + deviceOffsetX + 0.5));
    out.y = static_cast<float>(whole(s * in.y + deviceOffsetY + 0.5));
    out.w = static_cast<float>(whole(s * in.w + 0.5));
    out.h = static_cast<float>(whole(s * in.h + 0.5));
}

void AM_AGG_Context::drawContext(AM_Context* target, const AM_Rect& where, int mode)
{
    if (!pixels || !target)
        return;
    // The scale is the target's, not this context's: at a target scale of 2, with this origin at x
    // 10, a rectangle at x 30 and 15 wide reaches the base as x 40 and width 30.
    const float s = target->getScale();
    AM_Context::drawContext(
        target,
        {(where.x - targetRect.x) * s, (where.y - targetRect.y) * s, where.w * s, where.h * s},
        mode);
}
