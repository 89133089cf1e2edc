// Where the editor's picture is shown: a surface that takes rectangles of a
// top-down 32-bit buffer (bytes blue, green, red, alpha; the alpha byte is
// not shown), and the window that hands out its surface to the drawing
// context that paints it. The X11 child window is one; the headless window
// that keeps a "screen" image serves tests.
//
// Thread: user interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AM_Platform
{

class PixelSurface
{
public:
    virtual ~PixelSurface() = default;
    // Copies the w × h pixels at (srcX, srcY) of the buffer (bufferWidth ×
    // bufferHeight pixels, rows without gaps) to (dstX, dstY) of the
    // surface. What lies outside the buffer or the surface is left out.
    virtual void putPixels(const uint8_t* buffer, int bufferWidth, int bufferHeight, int srcX,
                           int srcY, int dstX, int dstY, int w, int h) = 0;
};

class PixelWindow
{
public:
    virtual ~PixelWindow() = default;
    // The surface to draw on; it stays valid while the window lives.
    virtual PixelSurface* acquireSurface() = 0;
};

// A window without a display: the copied rectangles land in an image of
// the window's size.
class HeadlessWindow : public PixelWindow, public PixelSurface
{
public:
    HeadlessWindow(int width, int height);

    PixelSurface* acquireSurface() override { return this; }
    void putPixels(const uint8_t* buffer, int bufferWidth, int bufferHeight, int srcX, int srcY,
                   int dstX, int dstY, int w, int h) override;

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // Blue, green, red of the screen pixel; the fourth byte is always 0.
    const uint8_t* pixel(int x, int y) const { return &screen[(size_t(y) * width + x) * 4]; }
    int putCount() const { return puts; }

private:
    int width;
    int height;
    std::vector<uint8_t> screen;
    int puts = 0;
};

// Clips a copy of w × h pixels from (srcX, srcY) of a source to (dstX,
// dstY) of a destination, shifting both corners together; false when
// nothing is left.
bool clipCopy(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight,
              int& srcX, int& srcY, int& dstX, int& dstY, int& w, int& h);

} // namespace AM_Platform
