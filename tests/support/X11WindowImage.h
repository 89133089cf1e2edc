// What an X11 server shows of a window, read over a test's own connection:
// its pixels as opaque BGRA rows, or a PNG of them.
#pragma once

#include "support/PngFile.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qxr_test
{

// The window's top left width x height pixels; empty when the server
// gives no image.
inline std::vector<uint8_t> shownPixels(Display* display, unsigned long window, int width,
                                        int height)
{
    std::vector<uint8_t> bgra;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return bgra;
    bgra.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* out = &bgra[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                                  static_cast<size_t>(x)) *
                                 4];
            out[0] = static_cast<uint8_t>(pixel & 0xFF);
            out[1] = static_cast<uint8_t>((pixel >> 8) & 0xFF);
            out[2] = static_cast<uint8_t>((pixel >> 16) & 0xFF);
            out[3] = 0xFF;
        }
    XDestroyImage(image);
    return bgra;
}

// The shown pixels as a PNG at path; false when there were none or the file
// could not be written.
inline bool writeShownWindow(Display* display, unsigned long window, int width, int height,
                             const std::string& path)
{
    const std::vector<uint8_t> bgra = shownPixels(display, window, width, height);
    return !bgra.empty() && writePng(path, bgra.data(), width, height);
}

} // namespace qxr_test
