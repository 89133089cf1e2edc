// Compares an off-screen picture with the window it was composited into:
// how many of its pixels in a band of rows did not land unchanged on the
// window pixel they cover.
#pragma once

#include "AM_View/AM_Context.h"

#include <cstdint>
#include <cstdlib>

namespace qxr_test
{

// Picture rows top..bottom (bottom excluded), every column, against the
// window pixels offset by (dx, dy): the pixels that differ in a byte by more
// than the tolerance, or lie outside the window.
inline int pixelsUnlikePicture(const AM_Context& window, const AM_Context& picture, int dx, int dy,
                               int top, int bottom, int tolerance = 2)
{
    int differing = 0;
    for (int y = top; y < bottom && y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const int wx = x + dx, wy = y + dy;
            if (wx < 0 || wy < 0 || wx >= window.getWidth() || wy >= window.getHeight())
            {
                ++differing;
                continue;
            }
            const uint8_t* p =
                picture.getPixels() + (static_cast<ptrdiff_t>(y) * picture.getStride() + x) * 4;
            const uint8_t* w =
                window.getPixels() + (static_cast<ptrdiff_t>(wy) * window.getStride() + wx) * 4;
            for (int k = 0; k < 4; ++k)
                if (std::abs(p[k] - w[k]) > tolerance)
                {
                    ++differing;
                    break;
                }
        }
    return differing;
}

} // namespace qxr_test
