// The headless window and the clipping of pixel copies.
#include "platform/AM_PixelWindow.h"

#include <algorithm>
#include <cstring>

namespace AM_Platform
{

bool clipCopy(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight,
              int& srcX, int& srcY, int& dstX, int& dstY, int& w, int& h)
{
    const auto clipStart = [&](int& source, int& destination, int& size)
    {
        // Both corners move by the larger overhang. With source -3, destination -5 and size 10 the
        // shift is 5, giving source 2, destination 0 and size 5.
        const int shift = source < 0 || destination < 0 ? -std::min(source, destination) : 0;
        source += shift;
        destination += shift;
        size -= shift;
    };
    clipStart(srcX, dstX, w);
    clipStart(srcY, dstY, h);
    // Measured from the shifted corners, so this must follow clipStart. A corner past the far edge
    // gives a negative size, which the return value reports as nothing left.
    w = std::min({w, sourceWidth - srcX, destinationWidth - dstX});
    h = std::min({h, sourceHeight - srcY, destinationHeight - dstY});
    return w > 0 && h > 0;
}

HeadlessWindow::HeadlessWindow(int w, int h)
    : width(w > 0 ? w : 0), height(h > 0 ? h : 0), screen(size_t(width) * height * 4, 0)
{
}

void HeadlessWindow::putPixels(const uint8_t* buffer, int bufferWidth, int bufferHeight, int srcX,
                               int srcY, int dstX, int dstY, int w, int h)
{
    // Counted before the checks, so calls that copy nothing count too.
    ++puts;
    if (!buffer ||
        !clipCopy(bufferWidth, bufferHeight, width, height, srcX, srcY, dstX, dstY, w, h))
        return;
    for (int row = 0; row < h; ++row)
    {
        // Widening to size_t first keeps the offset from overflowing int.
        const uint8_t* from = buffer + (size_t(srcY + row) * bufferWidth + srcX) * 4;
        uint8_t* to = &screen[(size_t(dstY + row) * width + dstX) * 4];
        for (int x = 0; x < w; ++x, from += 4, to += 4)
        {
            std::memcpy(to, from, 3);
            to[3] = 0;
        }
    }
}

} // namespace AM_Platform
