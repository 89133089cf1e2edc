// The part of the editor's window beyond its skin: a host may give the
// window more room than the skin takes (a fixed-size editor in a larger
// frame); that room is painted in the skin's background, not left to
// whatever was on the screen.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_ViewControl.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Rows of the margin put on the window at a time.
constexpr int kStripRows = 64;

uint8_t byteOf(float channel)
{
    return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

} // namespace

void AM_AGG_ViewMan::setWindowArea(int widthPx, int heightPx)
{
    windowAreaWidth = std::max(widthPx, 0);
    windowAreaHeight = std::max(heightPx, 0);
    marginsPainted = false;
}

void AM_AGG_ViewMan::refreshWindowMargins()
{
    // The skin's size changes with a theme or a scale: the room beside it
    // changes with it.
    if (!marginsPainted || marginSkinWidth != context->getWidth() ||
        marginSkinHeight != context->getHeight())
        paintWindowMargins();
}

// Blue, green, red and alpha of the skin's background: the main pane's
// colour, else the pixel at the skin's bottom-right corner.
void AM_AGG_ViewMan::marginColour(uint8_t bgra[4]) const
{
    const AM_ViewControl* root = getRootView();
    const AM_ViewControl* main = root ? root->getFirstChildControl() : nullptr;
    if (const AM_Colour* colour = main && main->getColourCount() > 0 ? main->getColour(0) : nullptr)
    {
        bgra[0] = byteOf(colour->getBlue());
        bgra[1] = byteOf(colour->getGreen());
        bgra[2] = byteOf(colour->getRed());
        bgra[3] = 0xFF;
        return;
    }
    const int w = context->getWidth();
    const int h = context->getHeight();
    const uint8_t* pixels = context->getPixels();
    for (int i = 0; i < 4; ++i)
        bgra[i] =
            pixels && w > 0 && h > 0
                ? pixels[(static_cast<size_t>(h - 1) * static_cast<size_t>(w) + w - 1) * 4 + i]
                : 0;
    bgra[3] = 0xFF;
}

void AM_AGG_ViewMan::paintWindowMargins()
{
    AM_Platform::PixelSurface* surface = window ? window->acquireSurface() : nullptr;
    const int skinWidth = context->getWidth();
    const int skinHeight = context->getHeight();
    const int w = windowAreaWidth;
    const int h = windowAreaHeight;
    marginSkinWidth = skinWidth;
    marginSkinHeight = skinHeight;
    marginsPainted = surface != nullptr;
    if (!surface || (w <= skinWidth && h <= skinHeight))
        return;
    uint8_t bgra[4];
    marginColour(bgra);
    std::vector<uint8_t> strip(static_cast<size_t>(w) * kStripRows * 4);
    for (size_t i = 0; i < strip.size(); i += 4)
        std::copy(bgra, bgra + 4, strip.begin() + static_cast<std::ptrdiff_t>(i));
    // Right of the skin, beside it; then below it, the whole width.
    for (int y = 0; y < std::min(skinHeight, h) && skinWidth < w; y += kStripRows)
        surface->putPixels(strip.data(), w, kStripRows, 0, 0, skinWidth, y, w - skinWidth,
                           std::min(kStripRows, std::min(skinHeight, h) - y));
    for (int y = skinHeight; y < h; y += kStripRows)
        surface->putPixels(strip.data(), w, kStripRows, 0, 0, 0, y, w, std::min(kStripRows, h - y));
}
