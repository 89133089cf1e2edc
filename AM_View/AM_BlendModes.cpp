// Blend modes of premultiplied pixels and the un-premultiply table.
#include "AM_View/AM_BlendModes.h"

#include <algorithm>

// The order must follow the AM_BlendMode constants, since a name is found by its mode number. A
// new mode needs its name at the same position and a larger kCount.
const std::array<AM_String32, AM_BlendMode::kCount> blendModeNames =
    makeString32Array({"selected", "normal", "multiply", "screen", "overlay", "darken", "lighten",
                       "colourdodge", "colourburn", "difference", "colour", "alpha", "erase"});

namespace
{

constexpr AM_UnpremultiplyTable buildUnpremultiplyTable()
{
    AM_UnpremultiplyTable table{};
    for (int a = 1; a < 256; ++a)
    {
        // Alpha a owns a + 1 entries, one for each colour byte 0..a. The runs start at 1, 3, 6 and
        // so on; alpha 255 starts at 32640 and ends at 32895, the last entry. Entry 0 stays zero
        // and serves alpha 0.
        const int start = 1 + (a - 1) * (a + 2) / 2;
        table.runStart[a] = static_cast<uint16_t>(start);
        // The added c / 2 is too small to pass 255: c equal to a gives exactly 255. With a = 128
        // and c = 64 the result is 16352 / 128, cut to 127.
        for (int c = 0; c <= a; ++c)
            table.entries[start + c] = static_cast<uint8_t>((255 * c + c / 2) / a);
    }
    return table;
}

uint8_t toByte(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// The alpha of the separable modes 4 to 9: source over.
int unionAlpha(int sa, int da)
{
    // Two alphas of 128 give 128 - 64 + 128 = 192. Two of 255 give 256, which is why the caller
    // passes the result through toByte.
    return da - ((da * sa + 127) >> 8) + sa;
}

// One colour channel of modes 2 to 9.
int blendChannel(int mode, int s, int d, int sa, int da)
{
    switch (mode)
    {
        case AM_BlendMode::kMultiply:
            // A transparent part of the source counts as white. An opaque 128 over 200 gives 25727
            // >> 8 = 100.
            return ((s + 255 - sa) * d + 127) >> 8;
        case AM_BlendMode::kScreen:
            return ((255 - sa) * d - (sa - s) * (da - d) + sa * da + 127) >> 8;
        case AM_BlendMode::kOverlay:
            // A destination at or above half its own alpha is screened, a darker one multiplied.
            // With both pixels opaque and s = 128, d = 192 gives 191 and d = 64 gives 64.
            if (2 * d >= da)
                return (2 * (da - d) * (s - sa) + 127 + d * (255 - sa) + s * (255 - da) +
                        sa * da) >>
                       8;
            return (d * (255 - sa) + 2 * s * d + s * (255 - da)) >> 8;
        case AM_BlendMode::kDarken:
        case AM_BlendMode::kLighten:
        {
            // Cross-multiplying compares the straight colours s / sa and d / da without dividing,
            // so a zero alpha is harmless here.
            const int pick =
                mode == AM_BlendMode::kDarken ? std::min(da * s, sa * d) : std::max(da * s, sa * d);
            return ((255 - sa) * d + 127 + pick + (255 - da) * s) >> 8;
        }
        case AM_BlendMode::kColourDodge:
        {
            // The divisor is positive for valid premultiplied input (s < sa
            // here); invalid input takes the saturated branch.
            const int divisor = 255 - (s * 256) / sa;
            if (da * s + sa * d < da * sa && divisor > 0)
                return sa * d / divisor + (((255 - da) * s + d * (255 - sa) + 127) >> 8);
            return (da * sa + 127 + (255 - da) * s + d * (255 - sa)) >> 8;
        }
        case AM_BlendMode::kColourBurn:
            // The test on s guards the division below.
            if (da * s + sa * d > da * sa && s != 0)
                return ((sa * d + da * s - da * sa) * sa / s + 127 + (255 - da) * s +
                        (255 - sa) * d) >>
                       8;
            return ((255 - da) * s + (255 - sa) * d) >> 8;
        case AM_BlendMode::kDifference:
            // For opaque pixels with s = 200 and d = 80 this is 80 - 159 + 200 = 121.
            return d - ((2 * std::min(s * da, d * sa) + 127) >> 8) + s;
        default:
            return d;
    }
}

} // namespace

// Constant initialisation fills the table before any dynamic initialiser runs, so static objects
// elsewhere may use it in their constructors.
constinit const AM_UnpremultiplyTable unpremultiplyTable = buildUnpremultiplyTable();

void blendPixel(uint8_t* destination, uint32_t source, int mode)
{
    // Unpacked from the low byte up, giving blue, green, red, alpha: the order of the destination
    // bytes, so s[i] pairs with d[i].
    const int s[4] = {static_cast<int>(source & 0xFF), static_cast<int>((source >> 8) & 0xFF),
                      static_cast<int>((source >> 16) & 0xFF), static_cast<int>(source >> 24)};
    const int sa = s[3];
    uint8_t* d = destination;
    const int da = d[3];
    switch (mode)
    {
        case AM_BlendMode::kSelected:
        case AM_BlendMode::kNormal:
            // Alpha takes the same formula as the colours. An opaque source leaves 127 >> 8 = 0 of
            // the destination and replaces it exactly.
            for (int i = 0; i < 4; ++i)
                d[i] = toByte(((d[i] * (255 - sa) + 127) >> 8) + s[i]);
            return;
        case AM_BlendMode::kMultiply:
        case AM_BlendMode::kScreen:
            for (int i = 0; i < 3; ++i)
                d[i] = toByte(blendChannel(mode, s[i], d[i], sa, da));
            // Both forms reduce to (255 * da + 127) >> 8, so the source's alpha has no influence
            // on the result.
            d[3] = toByte(mode == AM_BlendMode::kMultiply ? ((sa + 255 - sa) * da + 127) >> 8
                                                          : (sa * da + da * (255 - sa) + 127) >> 8);
            return;
        case AM_BlendMode::kOverlay:
        case AM_BlendMode::kDarken:
        case AM_BlendMode::kLighten:
        case AM_BlendMode::kColourDodge:
        case AM_BlendMode::kColourBurn:
        case AM_BlendMode::kDifference:
            if (sa == 0)
                return;
            for (int i = 0; i < 3; ++i)
                d[i] = toByte(blendChannel(mode, s[i], d[i], sa, da));
            d[3] = toByte(unionAlpha(sa, da));
            return;
        case AM_BlendMode::kColour:
        {
            if (sa == 0)
                return;
            // Green counts twice: blue 40, green 80 and red 120 give 320 >> 2 = 80. It is taken
            // before the loop overwrites those bytes. The destination's alpha is left alone.
            const int grey = (2 * d[1] + d[0] + d[2]) >> 2;
            for (int i = 0; i < 3; ++i)
                d[i] = toByte((s[i] * grey + d[i] * (255 - sa)) >> 8);
            return;
        }
        case AM_BlendMode::kAlpha:
            for (int i = 0; i < 4; ++i)
                d[i] = toByte((d[i] * sa + 127) >> 8);
            return;
        case AM_BlendMode::kErase:
            // Scaling all four bytes keeps the pixel premultiplied; a source alpha of 255 clears
            // it to zero.
            for (int i = 0; i < 4; ++i)
                d[i] = toByte((d[i] * (255 - sa) + 127) >> 8);
            return;
        default:
            return;
    }
}
