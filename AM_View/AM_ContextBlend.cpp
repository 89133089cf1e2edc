// Drawing one context into a rectangle of another: a direct copy, nearest
// sampling or a bilinear resize, combined in a blend mode.
#include "AM_View/AM_BlendModes.h"
#include "AM_View/AM_Context.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <algorithm>
#include <cmath>

namespace
{

// The source pixel word at (x, y); transparent black outside the source.
uint32_t sourcePixel(const uint8_t* pixels, int width, int height, int x, int y)
{
    // Callers may pass positions outside the source, as the bilinear branch does at each border.
    // The test has to come before the address is formed, because a negative y cast to size_t would
    // become a huge offset.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
    return pixelWord(p[0], p[1], p[2], p[3]);
}

int floorInt(double v)
{
    // Floor, unlike a plain cast, takes -0.25 to -1 and not to 0, so positions just left of or
    // above the source don't fall on its first column or row.
    return AM_math::saturatedInt(std::floor(v));
}

// The bilinear mix of four pixels with weights quantised to 0..255.
uint32_t bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, int wx, int wy)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int a = static_cast<int>((p00 >> shift) & 0xFF);
        const int b = static_cast<int>((p10 >> shift) & 0xFF);
        const int c = static_cast<int>((p01 >> shift) & 0xFF);
        const int d = static_cast<int>((p11 >> shift) & 0xFF);
        // The two weights sum to 256, so a mix of bytes never exceeds 255 (255 * 256 >> 8 is 255)
        // and can't spill into the next channel when shifted back.
        const int top = (a * (256 - wx) + b * wx) >> 8;
        const int bottom = (c * (256 - wx) + d * wx) >> 8;
        const int v = (top * (256 - wy) + bottom * wy) >> 8;
        result |= static_cast<uint32_t>(v) << shift;
    }
    return result;
}

} // namespace

void AM_Context::drawContext(AM_Context* target, const AM_Rect& r, int mode)
{
    if (!target || !pixels || !target->getPixels())
        return;
    drawContextPixels(target, r, mode);
}

int AM_Context::picturePixels(float length, float scale)
{
    return std::max(AM_math::saturatedInt(static_cast<double>(length * scale)), 0);
}

AM_Rect AM_Context::pictureRect(const AM_Rect& bounds, float scale)
{
    // Written as a negated test so that a NaN scale is turned away along with zero and negative
    // ones, before the divisions below.
    if (!(scale > 0.0f))
        return bounds;
    return {bounds.x, bounds.y, static_cast<float>(picturePixels(bounds.w, scale)) / scale,
            static_cast<float>(picturePixels(bounds.h, scale)) / scale};
}

void AM_Context::drawContextPixels(AM_Context* target, const AM_Rect& r, int mode)
{
    // Mode 0 stands for the target's own blend mode; any other value overrides it for this one
    // drawing.
    if (mode == 0)
        mode = target->getBlendMode();
    const AM_Point origin = target->getOrigin();
    // r is offset by the origin but not scaled, so it's in device pixels already, while the clip
    // rectangle is multiplied by the scale below.
    const double x = origin.x + r.x;
    const double y = origin.y + r.y;
    const AM_Rect c = target->getClipRect();
    const double s = target->getScale();
    int left = floorInt(std::max(x, c.x * s));
    int top = floorInt(std::max(y, c.y * s));
    int right = AM_math::saturatedInt(std::ceil(std::min(x + r.w, (c.x + c.w) * s)));
    int bottom = AM_math::saturatedInt(std::ceil(std::min(y + r.h, (c.y + c.h) * s)));
    // Pixels outside the target's buffer are neither read nor written.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, target->getWidth());
    bottom = std::min(bottom, target->getHeight());
    // The negated tests also catch NaN sizes, and they must precede the divisions by r.w and r.h.
    if (right <= left || bottom <= top || !(r.w > 0.0f) || !(r.h > 0.0f))
        return;
    // Source pixels per target pixel: a source 200 wide drawn into 100 pixels gives 2.
    const double sx = width / static_cast<double>(r.w);
    const double sy = height / static_cast<double>(r.h);
    uint8_t* out = target->getPixels();
    const size_t pitch = static_cast<size_t>(target->getStride());
    const bool direct = std::fabs(r.w - width) <= 0.2f && std::fabs(r.h - height) <= 0.2f;
    // The ratio test matters for small pictures. A source 10 wide in a rectangle of 10.15 is
    // direct, but sx is about 0.985, so it goes through blendPixel instead of the inline copy.
    const bool copy = direct && std::fabs(sx - 1.0) < 0.01 && std::fabs(sy - 1.0) < 0.01 &&
                      mode == AM_BlendMode::kNormal;
    for (int py = top; py < bottom; ++py)
    {
        uint8_t* d = out + (static_cast<size_t>(py) * pitch + left) * 4;
        for (int px = left; px < right; ++px, d += 4)
        {
            if (direct)
            {
                // Adding 0.5 before the floor picks the nearest source pixel: with x at 10.25, px
                // 11 gives 1.25 and so column 1.
                const int srcX = floorInt((px - x) * sx + 0.5);
                const int srcY = floorInt((py - y) * sy + 0.5);
                const uint32_t p = sourcePixel(pixels, width, height, srcX, srcY);
                if (!copy)
                {
                    blendPixel(d, p, mode);
                    continue;
                }
                // The source bytes are added unscaled, so they are taken as premultiplied. With sa
                // 128, a target byte of 200 keeps (200 * 127 + 127) >> 8 = 99 before the source
                // byte is added.
                const int sa = static_cast<int>(p >> 24);
                for (int i = 0; i < 4; ++i)
                    d[i] = static_cast<uint8_t>(std::min(
                        ((d[i] * (255 - sa) + 127) >> 8) + static_cast<int>((p >> (8 * i)) & 0xFF),
                        255));
                continue;
            }
            // A position beyond the source reads only transparent pixels: it
            // is held a pixel or two outside, so that the sample and its
            // weights stay within int for any rectangle, however small.
            const double fx = std::clamp((px - x) * sx, -2.0, width + 1.0);
            const double fy = std::clamp((py - y) * sy, -2.0, height + 1.0);
            const int x0 = floorInt(fx);
            const int y0 = floorInt(fy);
            // The fraction becomes the share of the right neighbour: fx 3.5 gives x0 3 and wx 127.
            // In the last column that neighbour is transparent, so an enlarged picture fades out
            // at its right and bottom edges.
            const int wx = static_cast<int>((fx - x0) * 255.0);
            const int wy = static_cast<int>((fy - y0) * 255.0);
            blendPixel(d,
                       bilinear(sourcePixel(pixels, width, height, x0, y0),
                                sourcePixel(pixels, width, height, x0 + 1, y0),
                                sourcePixel(pixels, width, height, x0, y0 + 1),
                                sourcePixel(pixels, width, height, x0 + 1, y0 + 1), wx, wy),
                       mode);
        }
    }
}
