// Bitmap graphics: the file-name search, the loader's rounds and the colour
// adjustments of decoded pixels.
#include "AM_View/AM_PngGraphic.h"

#include "AM_View/AM_BlendModes.h"

#include <cmath>
#include <cstring>

namespace
{

// Finds bitmap graphics by file name, loads their images a limited number per round and adjusts
// decoded pixels. Adjusting works in place on four-byte pixels, blue first and alpha last:
// premultiplied colours are made straight, passed through a tone table, shifted in hue, saturation
// and value, and premultiplied again. That order matters, because the tone and colour steps expect
// straight values.
uint8_t roundedByte(float x)
{
    const float scaled = x * 255.0f + 0.5f;
    return static_cast<uint8_t>(scaled <= 0.0f ? 0.0f : (scaled >= 255.0f ? 255.0f : scaled));
}

float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The tone curve of the exposure, offset and gamma adjustments.
void buildToneTable(uint8_t table[256], float exposure, float offset, float gamma)
{
    // Three steps of exposure double the value, and offset counts in byte units. With exposure 0,
    // offset 0 and gamma 2, entry 64 becomes 128.
    const double scale = std::pow(2.0, static_cast<double>(exposure) / 3.0);
    const double exponent = 1.0 / std::fmax(0.001, static_cast<double>(gamma));
    for (int i = 0; i < 256; ++i)
    {
        const double base = (i * scale + offset) / 255.0;
        const double v = base > 0.0 ? std::trunc(std::pow(base, exponent) * 255.0 + 0.5) : 0.0;
        table[i] = static_cast<uint8_t>(v >= 255.0 ? 255.0 : (v > 0.0 ? v : 0.0));
    }
}

// Shifts one pixel's straight colour bytes in HSV.
void shiftPixel(uint8_t* p, float dHue, float dSaturation, float dValue)
{
    AM_Colour c;
    c.setRGBAf(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, 1.0f);
    c.rgbToHsv();
    float hue = c.getHue() + dHue;
    if (hue < 0.0f)
        hue += 360.0f;
    else if (hue > 360.0f)
        hue -= 360.0f;
    const float s = clamp01(c.getSaturation() + dSaturation);
    const float v = clamp01(c.getValue() + dValue);
    float rgb[3] = {v, v, v};
    if (s != 0.0f)
    {
        const float h = (hue >= 360.0f ? 0.0f : hue) / 60.0f;
        const int i = static_cast<int>(h);
        const float f = h - static_cast<float>(i);
        const float pp = clamp01((1.0f - s) * v);
        const float q = clamp01((1.0f - s * f) * v);
        const float t = clamp01((1.0f - (1.0f - f) * s) * v);
        const float sextants[6][3] = {{v, t, pp}, {q, v, pp}, {pp, v, t},
                                      {pp, q, v}, {t, pp, v}, {v, pp, q}};
        // Bounds the table index: anything outside 0 to 4 takes the last row. Hue 90 gives h =
        // 1.5, row 1 and f = 0.5; at full saturation and value that is (0.5, 1, 0).
        const int row = i >= 0 && i < 5 ? i : 5;
        std::memcpy(rgb, sextants[row], sizeof rgb);
    }
    p[2] = roundedByte(rgb[0]);
    p[1] = roundedByte(rgb[1]);
    p[0] = roundedByte(rgb[2]);
}

} // namespace

AM_PngGraphic::AM_PngGraphic(AM_ViewMan* viewMan, int32_t script, const std::string& imageFileName)
    : AM_Graphic(viewMan, script), fileName(imageFileName)
{
}

void AM_PngGraphic::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                   void* pointer)
{
    // An unused graphic returns before the base class sees the message, so neither handles the
    // script request.
    if (message == AM_GraphicMsg::kWriteScript && getUseCount() == 0)
        return;
    if (message == AM_GraphicMsg::kLoadImages && pointer)
    {
        auto* counter = static_cast<int32_t*>(pointer);
        if (getUseCount() > 0 && !isLoaded() && *counter < AM_GraphicMsg::kLoadsPerRound)
        {
            // The sender's counter is shared by the receivers of the round and is raised before
            // the load, so a load that fails uses up a place too.
            ++*counter;
            load();
        }
    }
    AM_Graphic::receiveMessage(sender, message, argument, pointer);
}

AM_PngGraphic* AM_PngGraphic::findByFileName(const char* wanted)
{
    if (!wanted)
        return nullptr;
    // The search starts at this node and follows getNext, so nodes before it are not found; call
    // it on the first node to cover the whole list.
    for (AM_Tree* node = this; node; node = node->getNext())
        if (auto* png = dynamic_cast<AM_PngGraphic*>(node))
            if (png->fileName == wanted)
                return png;
    return nullptr;
}

void AM_PngGraphic::applyAdjustments(uint8_t* pixels, int64_t n, float gamma)
{
    if (!pixels || n <= 0)
        return;
    bool transparentPixels = false;
    for (int64_t i = 0; i < n && !transparentPixels; ++i)
        transparentPixels = pixels[i * 4 + 3] < 255;
    // Set before the early return, so the flag is right even when no pixel changes.
    setTransparent(transparentPixels);
    if (std::fabs(gamma - 1.0f) <= 0.001f && !hasAdjustments())
        return;
    // Opaque pixels have the same straight and premultiplied bytes, so an image without
    // transparency skips both conversions.
    if (transparentPixels)
        for (int64_t i = 0; i < n; ++i)
        {
            uint8_t* p = pixels + i * 4;
            for (int c = 0; c < 3; ++c)
                p[c] = unpremultiplyTable.straight(p[3], p[c]);
        }
    uint8_t tone[256];
    // The third adjustment is added to gamma, so 0 leaves the caller's gamma as it is.
    buildToneTable(tone, getAdjustment(0), getAdjustment(1), getAdjustment(2) + gamma);
    for (int64_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            pixels[i * 4 + c] = tone[pixels[i * 4 + c]];
    const float dHue = getAdjustment(3);
    // Saturation and value arrive as percentages: 20 shifts by 0.2.
    const float dSaturation = getAdjustment(4) * 0.01f;
    const float dValue = getAdjustment(5) * 0.01f;
    if (dHue != 0.0f || dSaturation != 0.0f || dValue != 0.0f)
        for (int64_t i = 0; i < n; ++i)
            shiftPixel(pixels + i * 4, dHue, dSaturation, dValue);
    if (transparentPixels)
        for (int64_t i = 0; i < n; ++i)
        {
            uint8_t* p = pixels + i * 4;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>((p[c] * p[3] + 127) >> 8);
        }
}
