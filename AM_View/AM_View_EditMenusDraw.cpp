// How the edit field draws: its background and border, the value as text,
// and for a colour component the bar that sweeps the component's range.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_View_EditMenus.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstdio>

namespace
{

// Packed colours keep alpha in the lowest byte, so 0x000000FF is black at full opacity, not blue.
constexpr uint32_t kOpaqueBlack = 0x000000FF;
constexpr uint32_t kIndicatorBlack = 0x000000FF;
constexpr uint32_t kIndicatorWhite = 0xFFFFFFFF;
constexpr float kFineResolution = 0.01f;
constexpr float kHueRange = 360.0f;
constexpr int kLeft = 0;

} // namespace

// The table carries no count and ends at an empty name, so the walk tests each entry up to the
// index. With three names and index 5 it stops at entry 3 and returns null instead of reading past
// the end.
const char* AM_View_EditMenus::valueName(int32_t index) const
{
    if (!valueNames || index < 0)
        return nullptr;
    for (int32_t k = 0; k <= index; ++k)
        if (valueNames[k][0] == 0)
            return nullptr;
    return valueNames[index];
}

// The text is terminated before any case is chosen, so a value with nothing to show comes out as
// an empty string, not as stale buffer content.
void AM_View_EditMenus::formatValue(char* out, size_t outBytes) const
{
    if (!out || outBytes == 0)
        return;
    out[0] = 0;
    if (valueNames)
    {
        // Names count from the minimum: with minimum 10, the value 12 shows entry 2. A value below
        // the minimum gives a negative index, hence no name.
        if (const char* name = valueName(value - minimum))
            std::snprintf(out, outBytes, "%s", name);
        return;
    }
    switch (menuMode)
    {
        case k_EditmenuMode_Integer:
            std::snprintf(out, outBytes, "%d", value);
            break;
        case k_EditmenuMode_Colour:
        case k_EditmenuMode_Graphic:
        case k_EditmenuMode_Parameter:
        case k_EditmenuMode_Text:
            std::snprintf(out, outBytes, "%s", shownText);
            break;
        case k_EditmenuMode_Layer:
        {
            const char* name = targetControl
                                   ? targetControl->getLayerName(static_cast<int32_t>(slotIndex))
                                   : nullptr;
            // This exit also covers a null targetControl, which the next statement dereferences.
            if (!name)
                break;
            const bool current =
                targetControl->getCurrentLayer() == static_cast<int32_t>(slotIndex);
            std::snprintf(out, outBytes, current ? "* %s" : "%s", name);
            break;
        }
        case k_EditmenuMode_Property:
            if (!property.value)
                break;
            // Property types other than yes/no and float leave the text empty. A float with
            // resolution 0.001 shows four decimals, one with 0.01 or coarser shows two.
            if (property.type == AM_PropertyType::kYesNo)
                std::snprintf(out, outBytes, "%s",
                              *static_cast<const uint8_t*>(property.value) ? "YES" : "NO");
            else if (property.type == AM_PropertyType::kFloat)
                std::snprintf(out, outBytes,
                              property.resolution < kFineResolution ? "%.4f" : "%.2f",
                              static_cast<double>(*static_cast<const float*>(property.value)));
            break;
        default:
            break;
    }
}

void AM_View_EditMenus::draw(AM_Context* context)
{
    if (!context)
        return;
    AM_Rect r = bounds;
    context->setFontSize(fontSize);
    if (AM_Colour* background = getColour(0))
    {
        context->setPaint(background);
        context->fillRect(r);
    }
    if (AM_Colour* border = getColour(1))
    {
        context->setPaint(border);
        // The half-unit inset puts the middle of a one-unit line inside the field's edge, so the
        // border covers the outermost units without spilling over.
        context->frameRect({r.x + 0.5f, r.y + 0.5f, r.w - 1.0f, r.h - 1.0f}, 1.0f);
    }
    // Set before the branches below because the alpha and location bars are filled with this same
    // paint.
    if (AM_Colour* text = getColour(2))
        context->setPaint(text);
    else
        context->setColour(kOpaqueBlack);
    r.y += textOffsetY;
    if (menuMode == k_EditmenuMode_ColourComponent && !valueNames)
    {
        // The bar takes the unshifted bounds; textOffsetY moves text only.
        drawComponentBar(context, bounds);
        return;
    }
    if (menuMode == k_EditmenuMode_Layer && !valueNames && targetControl &&
        !targetControl->getLayerName(static_cast<int32_t>(slotIndex)))
    {
        AM_STD::log("eeek, layername is NULL");
        return;
    }
    char text[kShownTextBytes + 8];
    formatValue(text, sizeof text);
    const bool left =
        !valueNames &&
        (menuMode == k_EditmenuMode_Layer ||
         (menuMode == k_EditmenuMode_Property && property.type == AM_PropertyType::kFloat));
    context->drawText(text, r, left ? kLeft : static_cast<int>(textAlignH),
                      static_cast<int>(textAlignV));
}

void AM_View_EditMenus::drawComponentBar(AM_Context* context, const AM_Rect& r)
{
    auto* colour = static_cast<AM_Colour*>(referencePointer);
    if (!colour)
        return;
    AM_Rect bar{r.x + 1.0f, r.y + 1.0f, r.w - 2.0f, r.h - 2.0f};
    const float range = component == kHue ? kHueRange : 1.0f;
    // Position in the range as a part of one: a bound hue of 90 gives 90 / 360 = 0.25. Without a
    // bound float the integer value is divided by maximum, and a maximum of zero or less is
    // replaced by 1 to avoid dividing by zero.
    const float fraction =
        boundComponent ? *boundComponent / range
                       : static_cast<float>(value) / static_cast<float>(maximum > 0 ? maximum : 1);
    if (component == kAlpha || component == kLocation)
    {
        bar.w *= fraction;
        context->fillRect(bar);
        return;
    }
    // The sweep works on an opaque copy, so drawing never alters the colour being edited.
    AM_Colour sweep;
    sweep.setRGBAf(colour->red, colour->green, colour->blue, 1.0f);
    if (hsvComponent)
        sweep.rgbToHsv();
    float* field = sweep.componentField(component);
    const int32_t columns = static_cast<int32_t>(bar.w);
    // Dividing by columns - 1 makes the last column reach the full range: with 101 hue columns,
    // column 50 is 180 and column 100 is 360. Without a field the sweep is skipped, but the
    // indicator is still drawn.
    for (int32_t i = 0; i < columns && field; ++i)
    {
        *field =
            columns > 1 ? static_cast<float>(i) * range / static_cast<float>(columns - 1) : 0.0f;
        if (hsvComponent)
            sweep.hsvToRgb();
        context->setPaint(&sweep);
        context->fillRect({bar.x + static_cast<float>(i), bar.y, 1.0f, bar.h});
    }
    // A white line between two black ones stays visible on any colour. With r.x 0, width 102 and
    // fraction 0.5, black covers 49 to 52 and white 50 to 51.
    const float at = r.x + 1.0f + fraction * (r.w - 2.0f) - 2.0f;
    context->setColour(kIndicatorBlack);
    context->fillRect({at, bar.y, 3.0f, bar.h});
    context->setColour(kIndicatorWhite);
    context->fillRect({at + 1.0f, bar.y, 1.0f, bar.h});
}
