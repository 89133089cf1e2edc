// The shadow filter: a directional highlight and shade on the edges of what
// was painted before it, and a soft drop shadow away from the light, all
// derived from the painted alpha through a one-byte-per-pixel mask.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/AM_ViewGraphicFilters.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// Changes the target in up to three passes, run by paintShadow in a fixed order. Each pass refills
// the shared mask from the alpha the buffer has at that moment, so no mask content carries over.
// Highlight and shade smear the mask along the light's direction, which leaves it low at the edges
// where the walk enters a shape, and paint where it is low. The drop shadow shifts and blurs the
// mask and raises alpha where it is high.
const AM_SlotName kHighlightSlot[] = {"Highlight"};
constexpr double kTwoPi = 6.283185307179586;

AM_View_Property yesNoDescriptor(const char* name, uint8_t* field, bool yes)
{
    // The field is a byte, so the float pointer stays null and the address is stored afterwards.
    AM_View_Property d = floatDescriptor(name, nullptr, 0.0f, 1.0f, yes ? 1.0f : 0.0f, 1.0f);
    d.type = AM_PropertyType::kYesNo;
    d.value = field;
    return d;
}

// One walk of the smear along a line of the mask.
void smearLine(uint8_t* first, int count, ptrdiff_t step, float rise, float fall)
{
    // Starting from 0 leaves the first pixels of a shape low: at rise 0.5 a run of 255, 255, 255
    // is stored as 127, 191, 223.
    float r = 0.0f;
    uint8_t* m = first;
    for (int i = 0; i < count; ++i, m += step)
    {
        const float value = *m;
        r += (value - r) * (value >= r ? rise : fall);
        // Tests the original byte, which is overwritten next. The reset keeps the smear inside the
        // shape and lets the next shape on the line start afresh.
        if (*m == 0)
            r = 0.0f;
        *m = static_cast<uint8_t>(static_cast<int>(r));
    }
}

// A one-pole low-pass that takes the space before the line as empty. The scaled value is what gets
// stored, so a following walk scales it again.
void blurLine(uint8_t* first, int count, ptrdiff_t step, float k, float gain)
{
    float r = 0.0f;
    uint8_t* m = first;
    for (int i = 0; i < count; ++i, m += step)
    {
        r += (static_cast<float>(*m) - r) * k;
        *m = static_cast<uint8_t>(std::clamp(static_cast<int>(r * gain), 0, 255));
    }
}

// There is no range check: x and y must lie inside the buffer. The stride counts pixels, hence the
// 4 applied to the whole sum; byte 3 is alpha.
uint8_t* pixelOf(AM_Context* context, int x, int y)
{
    return context->getPixels() + (static_cast<size_t>(y) * context->getStride() + x) * 4;
}

// How strongly an edge effect covers a pixel of alpha A under mask m.
int edgeAmount(int alpha, int m, int factor)
{
    // Full alpha under mask 0 gives 253 at factor 255; at factor 1020 the product is 1012 and the
    // cap applies.
    return std::min(255, (((alpha * (255 - m)) >> 8) * factor) >> 8);
}

} // namespace

AM_View_Shadow::AM_View_Shadow(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_GraphicFilter(viewMan, rect)
{
    setUpFilter(&create, 1, kHighlightSlot);
}

AM_ViewControl* AM_View_Shadow::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Shadow(viewMan, rect);
}

int32_t AM_View_Shadow::getPropertyDescriptors(AM_View_Property* d)
{
    int32_t n = 0;
    d[n++] = floatDescriptor("angle", &angle, 0.0f, 360.0f, 45.0f, 5.0f);
    d[n++] = floatDescriptor("distance", &distance, 0.0f, 20.0f, 3.0f, 1.0f);
    d[n++] = floatDescriptor("blur", &blur, 0.0f, 1.0f, 0.5f, 0.01f);
    d[n++] = floatDescriptor("alpha", &alpha, 0.0f, 1.0f, 0.8f, 0.01f);
    d[n++] = yesNoDescriptor("inside", &inside, true);
    d[n++] = yesNoDescriptor("ParentBounds", &parentBounds, true);
    d[n++] = floatDescriptor("highLight", &highLight, 0.0f, 4.0f, 0.0f, 0.01f);
    d[n++] = floatDescriptor("shade", &shade, 0.0f, 4.0f, 0.0f, 0.01f);
    d[n++] = floatDescriptor("depth", &depth, 0.0f, 1.0f, 0.5f, 0.01f);
    d[n++] = floatDescriptor("softness", &softness, 0.0f, 1.0f, 0.5f, 0.01f);
    return n;
}

// These three fields start at 0 while their descriptors name 1, 0.5 and 0.5. The rows, the count
// and the descriptors must change together.
const AM_View_GraphicFilter::InitialValue* AM_View_Shadow::initialValues(int32_t& count) const
{
    static const InitialValue kInitial[] = {{"inside", 0.0f}, {"depth", 0.0f}, {"softness", 0.0f}};
    count = 3;
    return kInitial;
}

// The parent's rectangle decides even when parentBounds is 0; the passes work on the whole buffer,
// not just on the filter's own bounds.
AM_Rect AM_View_Shadow::paintArea() const
{
    const AM_ViewControl* parent = getParentControl();
    return parent ? *parent->getRect() : bounds;
}

void AM_View_Shadow::matchMask(int w, int h)
{
    // An unchanged size keeps the old bytes, so a pass must fill the whole mask before reading it.
    if (w == maskWidth && h == maskHeight)
        return;
    maskWidth = w;
    maskHeight = h;
    mask.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
}

void AM_View_Shadow::smearMask(AM_Context* context, float turns)
{
    if (!context || !context->getPixels())
        return;
    matchMask(context->getWidth(), context->getHeight());
    // A buffer without area has no mask to walk (a parent of width or
    // height 0).
    if (mask.empty())
        return;
    for (int y = 0; y < maskHeight; ++y)
        for (int x = 0; x < maskWidth; ++x)
            mask[static_cast<size_t>(y) * maskWidth + x] = pixelOf(context, x, y)[3];
    const double a = kTwoPi * turns;
    // The factor 2 brings a component to full strength 30 degrees away from its zero: at 45
    // degrees both are 1.41 and are cut to 1 below.
    const float h = static_cast<float>(2.0 * std::sin(a));
    const float v = static_cast<float>(2.0 * std::cos(a));
    AM_STD::log("h/v %f %f", static_cast<double>(h), static_cast<double>(v));
    const float scale = AM_ViewGraphicFilters::pixelsPerUnit(*context);
    const auto coefficients = [this, scale](float part, float& rise, float& fall)
    {
        const float s = std::min(1.0f, std::fabs(part));
        rise = 1.0f - s * depth;
        // fall derives from the unscaled rise, so it comes before rise is converted. With s 1,
        // depth 0.5 and softness 0.5 they are 0.25 and 0.5 at scale 1.
        fall = AM_ViewGraphicFilters::perDevicePixel(rise * softness, scale);
        rise = AM_ViewGraphicFilters::perDevicePixel(rise, scale);
    };
    float rise = 0.0f;
    float fall = 0.0f;
    // Rows go first, and the columns then smear their result. A positive component walks towards
    // higher indexes, a negative one starts at the far end.
    if (h != 0.0f)
    {
        coefficients(h, rise, fall);
        for (int y = 0; y < maskHeight; ++y)
        {
            uint8_t* row = mask.data() + static_cast<size_t>(y) * maskWidth;
            if (h > 0.0f)
                smearLine(row, maskWidth, 1, rise, fall);
            else
                smearLine(row + maskWidth - 1, maskWidth, -1, rise, fall);
        }
    }
    if (v != 0.0f)
    {
        coefficients(v, rise, fall);
        const ptrdiff_t pitch = maskWidth;
        for (int x = 0; x < maskWidth; ++x)
        {
            uint8_t* column = mask.data() + x;
            if (v > 0.0f)
                smearLine(column, maskHeight, pitch, rise, fall);
            else
                smearLine(column + (maskHeight - 1) * pitch, maskHeight, -pitch, rise, fall);
        }
    }
}

void AM_View_Shadow::blurMask(float coefficient, float gain)
{
    if (mask.empty())
        return;
    const ptrdiff_t pitch = maskWidth;
    // The gain acts in all four walks: at coefficient 1 and gain 0.8 a flat 255 becomes 204, 163,
    // 130 and finally 104.
    for (int y = 0; y < maskHeight; ++y)
    {
        uint8_t* row = mask.data() + static_cast<size_t>(y) * maskWidth;
        blurLine(row, maskWidth, 1, coefficient, gain);
        // The walk back spreads the mask to the other side, balancing the one-sided trail of the
        // first.
        blurLine(row + maskWidth - 1, maskWidth, -1, coefficient, gain);
    }
    for (int x = 0; x < maskWidth; ++x)
    {
        uint8_t* column = mask.data() + x;
        blurLine(column, maskHeight, pitch, coefficient, gain);
        blurLine(column + (maskHeight - 1) * pitch, maskHeight, -pitch, coefficient, gain);
    }
}

void AM_View_Shadow::paintShadow(AM_Context* context, const AM_Rect& region)
{
    (void)region;
    if (!context || !context->getPixels())
    {
        AM_STD::log("AM_View_Shadow::paintShadow without OffScreenContext");
        return;
    }
    // paintDropShadow relies on this size, as it indexes the mask without matching it itself.
    matchMask(context->getWidth(), context->getHeight());
    if (highLight > 0.0f)
        paintHighlight(context);
    if (shade > 0.0f)
        paintShade(context);
    // Has to come last: it raises alpha outside the shape, and the edge passes would take that
    // shadow for part of the shape.
    if (alpha > 0.0f)
        paintDropShadow(context);
}

void AM_View_Shadow::paintHighlight(AM_Context* context)
{
    smearMask(context, angle / 360.0f);
    const int factor = static_cast<int>(highLight) * 255;
    AM_Colour* paint = getColour(0);
    // Without a colour in the slot the skin's "white" is looked up, and the local opaque white
    // serves when that finds nothing.
    if (!paint && getViewMan())
        paint = getViewMan()->findColour("white");
    AM_Colour white;
    white.setRGBA(0xFFFFFFFFu);
    if (!paint)
        paint = &white;
    for (int y = 0; y < maskHeight; ++y)
        for (int x = 0; x < maskWidth; ++x)
        {
            const int m = mask[static_cast<size_t>(y) * maskWidth + x];
            // The amount would be 0 here; skipping also spares the pixel the rounding below.
            if (m >= 255)
                continue;
            uint8_t* p = pixelOf(context, x, y);
            const int alphaByte = p[3];
            const int a = edgeAmount(alphaByte, m, factor);
            uint8_t colour[4];
            paint->pixelAt(colour, static_cast<float>(a) / 255.0f);
            for (int b = 0; b < 3; ++b)
            {
                const int s = (colour[b] * a + 127) >> 8;
                p[b] = static_cast<uint8_t>((p[b] * (255 - s) + s * alphaByte + 127) >> 8);
            }
            // Alpha takes the same rounding as the colours, so a premultiplied colour byte stays
            // at or below it: 255 becomes 254 in both.
            p[3] = static_cast<uint8_t>((255 * alphaByte + 127) >> 8);
        }
    AM_STD::log("done painting Highlight %d %d", maskWidth, maskHeight);
}

void AM_View_Shadow::paintShade(AM_Context* context)
{
    // Half a turn more reverses both walks: at 45 degrees the highlight falls on upper left edges,
    // the shade on lower right ones.
    smearMask(context, angle / 360.0f + 0.5f);
    const int factor = static_cast<int>(shade) * 255;
    for (int y = 0; y < maskHeight; ++y)
        for (int x = 0; x < maskWidth; ++x)
        {
            const int m = mask[static_cast<size_t>(y) * maskWidth + x];
            if (m >= 255)
                continue;
            uint8_t* p = pixelOf(context, x, y);
            const int alphaByte = p[3];
            const int a = edgeAmount(alphaByte, m, factor);
            for (int b = 0; b < 3; ++b)
                p[b] = static_cast<uint8_t>((p[b] * (255 - a) + 127) >> 8);
            p[3] = static_cast<uint8_t>((255 * alphaByte + 127) >> 8);
        }
}

void AM_View_Shadow::paintDropShadow(AM_Context* context)
{
    // The distance is a length of the skin: in device pixels at the scale.
    const float scale = AM_ViewGraphicFilters::pixelsPerUnit(*context);
    const double a = kTwoPi * angle / 360.0;
    const double reach = static_cast<double>(-distance) * scale;
    // The offset leads back to the source pixel and is cut towards 0: at 45 degrees, distance 3
    // and scale 1 both parts are -2, so the shadow lies 2 pixels right and down.
    const int dx = static_cast<int>(std::sin(a) * reach);
    const int dy = static_cast<int>(std::cos(a) * reach);
    AM_STD::log("painting Shadow %d %d", dx, dy);
    for (int y = 0; y < maskHeight; ++y)
        for (int x = 0; x < maskWidth; ++x)
        {
            const int sx = x + dx;
            const int sy = y + dy;
            // Sources beyond the buffer count as transparent. This local hides the member of the
            // same name.
            const bool inside = sx >= 0 && sy >= 0 && sx < maskWidth && sy < maskHeight;
            mask[static_cast<size_t>(y) * maskWidth + x] = inside ? pixelOf(context, sx, sy)[3] : 0;
        }
    // More blur means a smaller coefficient and so a longer fade.
    blurMask(AM_ViewGraphicFilters::perDevicePixel(1.0f - blur, scale), alpha);
    for (int y = 0; y < maskHeight; ++y)
        for (int x = 0; x < maskWidth; ++x)
        {
            uint8_t* p = pixelOf(context, x, y);
            const int m = mask[static_cast<size_t>(y) * maskWidth + x];
            // The colour bytes stay, so in premultiplied pixels the added coverage is black. Under
            // mask 104 an opaque pixel gains nothing, alpha 0 becomes 104 and alpha 128 becomes
            // 180.
            p[3] = static_cast<uint8_t>(std::min(255, ((m * (255 - p[3]) + 127) >> 8) + p[3]));
        }
    AM_STD::log("done painting Shadow %d %d", maskWidth, maskHeight);
}
