// The drawing context's state: buffer, paint, clip stack, lights and
// primitives.
#include "AM_View/AM_Context.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// The source name under which the pixel buffers are tracked.
constexpr const char* kBufferSource = "AM_ViewGraphic";
// Larger buffers are refused: no editor comes near 2^28 pixels.
constexpr int64_t kMaxPixels = int64_t(1) << 28;
} // namespace

AM_Context::AM_Context() : pointScratch(kPointScratch)
{
    ownColour.setName("ownColour");
    tintedColour.setName("tintedColour");
}

AM_Context::~AM_Context()
{
    if (pixels)
        AM_STD::trackedFree(pixels, kBufferSource, __LINE__);
}

void AM_Context::setSize(int w, int h)
{
    w = w > 0 ? w : 0;
    h = h > 0 ? h : 0;
    // The product is taken in 64 bits, since 65536 x 65536 would not fit an int. A refusal returns
    // before any member changes, so the previous size, clip and buffer stay in use.
    if (int64_t(w) * h > kMaxPixels)
    {
        AM_STD::log("ERROR: AM_Context::setSize %d x %d refused", w, h);
        return;
    }
    clip = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    // Taken before height and stride are overwritten, and counted in pixels of the size last set:
    // going from 100 x 50 to 50 x 100 needs 5000 of 5000, so the buffer stays and its old contents
    // are now read with a stride of 50.
    const int64_t held = int64_t(height) * stride;
    width = w;
    height = h;
    stride = w;
    const int64_t wanted = int64_t(w) * h;
    if (wanted <= held)
        return;
    if (pixels)
        AM_STD::trackedFree(pixels, kBufferSource, __LINE__);
    pixels = nullptr;
    if (wanted == 0)
        return;
    const size_t bytes = static_cast<size_t>(wanted) * 4;
    pixels = static_cast<uint8_t*>(AM_STD::trackedMalloc(bytes, kBufferSource, __LINE__));
    std::memset(pixels, 0, bytes);
}

void AM_Context::setOrigin(float x, float y)
{
    originX = x;
    originY = y;
}

void AM_Context::flushRect(const AM_Rect&) {}

void AM_Context::setBlendMode(int mode)
{
    if (mode != 0)
        blendMode = mode;
}

void AM_Context::setColour(float r, float g, float b, float a)
{
    ownColour.setRGBAf(r, g, b, a);
    paint = &ownColour;
}

void AM_Context::setColour(uint32_t rgba)
{
    // 0xFF800040 gives red 1, green 128/255 (about 0.5), blue 0 and alpha 64/255 (about 0.25).
    // Going through the virtual float overload keeps a single place where a flat colour is set.
    setColour(
        static_cast<float>(rgba >> 24) / 255.0f, static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
        static_cast<float>((rgba >> 8) & 0xFF) / 255.0f, static_cast<float>(rgba & 0xFF) / 255.0f);
}

void AM_Context::setColourFlat(AM_Colour* source, float location)
{
    if (!source)
    {
        setColour(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    ownColour.colourAt(*source, location);
    setColour(ownColour.red, ownColour.green, ownColour.blue, ownColour.alpha);
}

void AM_Context::setPaint(AM_Colour* newPaint)
{
    if (!newPaint)
    {
        setColour(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    ownColour.copyColour(*newPaint);
    setColour(ownColour.red, ownColour.green, ownColour.blue, ownColour.alpha);
    // Must come last: setColour has just pointed paint at ownColour, and would undo this
    // assignment if it ran afterwards.
    paint = newPaint;
}

AM_Colour* AM_Context::tinted(AM_Colour* colour)
{
    if (colour)
        tintedColour.copyColour(*colour);
    if (tint)
        tintedColour.colourise(*tint);
    // The result is the context's own member, so the next call overwrites it; callers that need
    // two tinted colours at once must copy the first.
    return &tintedColour;
}

void AM_Context::fillPolygon(const AM_Point* points, int count, AM_Colour* withPaint)
{
    AM_Colour* const previous = paint;
    paint = withPaint;
    // The cast picks the shader overload; a bare nullptr would be ambiguous between AM_Colour* and
    // PathShader*. Swapping paint directly, not through setPaint, leaves ownColour untouched.
    fillPolygon(points, count, static_cast<PathShader*>(nullptr));
    paint = previous;
}

void AM_Context::drawPolyline(const AM_Point* points, int count, float lineWidth, bool closed,
                              AM_Colour* withPaint)
{
    AM_Colour* const previous = paint;
    paint = withPaint;
    drawPolyline(points, count, lineWidth, closed);
    paint = previous;
}

float AM_Context::fontPixelHeight()
{
    // Rounded down to whole pixels: size 9 at scale 1.5 is 13.5, giving 13.
    return std::floor(getScale() * fontSize);
}

float AM_Context::textWidth(const char*)
{
    return 0.0f;
}

float AM_Context::textWidth(const std::string& text)
{
    return textWidth(text.c_str()) / getScale();
}

void AM_Context::setSpareValues(float x, float y)
{
    spareX = x;
    spareY = y;
}

void AM_Context::drawTextNoBuffer(const char* text, const AM_Rect& r, int align, int verticalCentre)
{
    if (!pixels)
        drawText(text, r, align, verticalCentre);
}

void AM_Context::drawText(const char*, const AM_Rect&, int, int) {}

void AM_Context::pushClip()
{
    // The depth is raised before storing, so pushes fill entries 1 to 7 and an eighth outstanding
    // push is refused.
    if (clipDepth + 1 >= kClipEntries)
    {
        ++ignoredPushes;
        AM_STD::log("ERROR: AM_Context::pushClip beyond %d saved clips ignored", kClipEntries - 1);
        return;
    }
    ++clipDepth;
    clipStack[static_cast<size_t>(clipDepth)] = clip;
}

void AM_Context::popClip()
{
    // Refused pushes are the innermost, so their pops come first. After nine pushes, two pops only
    // count down and the third restores entry 7.
    if (ignoredPushes > 0)
    {
        --ignoredPushes;
        return;
    }
    clip = clipStack[static_cast<size_t>(clipDepth)];
    if (clipDepth != 0)
        --clipDepth;
}

void AM_Context::setDeviceOffset(float x, float y)
{
    deviceOffsetX = x;
    deviceOffsetY = y;
}

void AM_Context::clear()
{
    if (pixels)
        std::memset(pixels, 0, static_cast<size_t>(height) * static_cast<size_t>(stride) * 4);
}

void AM_Context::addLight(iContextLight* light)
{
    if (!light || numLights >= kMaxLights)
        return;
    // Only the pointer is kept and the destructor does not delete it, so the light must outlive
    // its place in the list. It is already listed when prepareLighting runs.
    lights[static_cast<size_t>(numLights++)] = light;
    light->prepareLighting();
}

iContextLight* AM_Context::light(int index) const
{
    return index >= 0 && index < numLights ? lights[static_cast<size_t>(index)] : nullptr;
}

void AM_Context::addPrimitive(iContextPrimitive* primitive)
{
    if (!primitive || numPrimitives >= kMaxPrimitives)
        return;
    // Stored before prepareLighting and not owned, as with lights; a null or surplus primitive is
    // dropped without a log line.
    primitives[static_cast<size_t>(numPrimitives++)] = primitive;
    primitive->prepareLighting();
}

iContextPrimitive* AM_Context::primitive(int index) const
{
    return index >= 0 && index < numPrimitives ? primitives[static_cast<size_t>(index)] : nullptr;
}

AM_Context::DeviceClip AM_Context::deviceClip() const
{
    const auto whole = [](float v)
    {
        // Written as a negated comparison so that NaN also lands here. Converting a float outside
        // the int range is undefined, hence both limits.
        if (!(v > -1.0e9f))
            return -1000000000;
        if (v > 1.0e9f)
            return 1000000000;
        return static_cast<int>(v);
    };
    const double s = scale;
    DeviceClip c;
    // Partly covered pixels count as inside: x 10.5 and width 20 at scale 1.5 span 15.75 to 45.75,
    // giving left 15 and right 46.
    c.left = whole(static_cast<float>(snappedToPixel(clip.x * s)));
    c.top = whole(static_cast<float>(snappedToPixel(clip.y * s)));
    c.right = whole(static_cast<float>(std::ceil(snappedToPixel((clip.x + clip.w) * s))));
    c.bottom = whole(static_cast<float>(std::ceil(snappedToPixel((clip.y + clip.h) * s))));
    return c;
}

double AM_Context::snappedToPixel(double deviceCoordinate)
{
    // Far below anything a drawing can show, far above the error of a float
    // coordinate of a few thousand pixels times a scale.
    constexpr double kSlack = 1.0 / 256.0;
    const double edge = std::round(deviceCoordinate);
    // 100.002 becomes 100, so the ceiling in deviceClip does not add a pixel; 100.01 is beyond the
    // slack of about 0.0039 and stays. NaN fails the comparison and is returned as it is.
    return std::fabs(deviceCoordinate - edge) < kSlack ? edge : deviceCoordinate;
}

void AM_Context::setName(const char* newName)
{
    std::snprintf(name, sizeof name, "%s", newName ? newName : "");
}
