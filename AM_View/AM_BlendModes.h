// The blend modes in which fills and contexts combine with the pixels of a
// context, the per-pixel blend of premultiplied pixels, and the table that
// turns premultiplied colour bytes back into straight ones.
//
// Thread: any; the tables are built at load and only read afterwards.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <array>
#include <cstdint>

namespace AM_BlendMode
{
constexpr int kSelected = 0; // as normal; for drawContext: the target's own mode
constexpr int kNormal = 1;
constexpr int kMultiply = 2;
constexpr int kScreen = 3;
constexpr int kOverlay = 4;
constexpr int kDarken = 5;
constexpr int kLighten = 6;
constexpr int kColourDodge = 7;
constexpr int kColourBurn = 8;
constexpr int kDifference = 9;
constexpr int kColour = 10; // the destination's grey tinted with the source colour
constexpr int kAlpha = 11;  // the destination masked by the source alpha
constexpr int kErase = 12;  // the destination erased by the source alpha
constexpr int kCount = 13;  // 13 and above leave the destination unchanged
} // namespace AM_BlendMode

// The names of the modes, index = mode.
extern const std::array<AM_String32, AM_BlendMode::kCount> blendModeNames;

// The pixel word of four bytes blue, green, red, alpha (blue in the low
// byte, alpha in the high byte).
constexpr uint32_t pixelWord(uint32_t b, uint32_t g, uint32_t r, uint32_t a)
{
    return b | g << 8 | r << 16 | a << 24;
}

// Combines the source pixel with the four bytes at destination in the mode.
void blendPixel(uint8_t* destination, uint32_t source, int mode);

// For an alpha byte a and a premultiplied colour byte c, the straight colour
// byte: entry runStart[a] + c, with no clamp (a colour byte above its alpha
// reads on into the runs of later alphas; every pair of bytes stays inside
// the entries).
struct AM_UnpremultiplyTable
{
    static constexpr int kEntries = 32896;
    uint16_t runStart[256];
    uint8_t entries[kEntries];

    uint8_t straight(uint8_t a, uint8_t c) const { return entries[runStart[a] + c]; }
};

extern const AM_UnpremultiplyTable unpremultiplyTable;
