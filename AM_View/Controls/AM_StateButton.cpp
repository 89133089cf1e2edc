// The state button: its entries, the hand-over of mouse events to its
// owner's handlers and its layered drawing (graphic, fill or progress,
// border, icon, caption).
#include "AM_View/Controls/AM_StateButton.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cmath>

namespace AM_StateButton
{

namespace
{
// Draws a button from the entry that stateIndex selects and passes mouse events on to handlers its
// owner installs. Drawing goes from back to front: graphic, fill or progress, border, icon,
// caption. The entry list and stateIndex are changed separately, so after shrinking the list the
// index has to be brought back into range before the button can draw again.
constexpr uint32_t kContextBit = 2;
constexpr float kIconInset = 2.0f;
constexpr float kTextClipFactor = 1.5f;

// Owners may write the lists directly: a slot past their end counts as none.
AM_Colour* colourOf(const Entry& entry, size_t slot)
{
    return slot < entry.colours.size() ? entry.colours[slot] : nullptr;
}
} // namespace

Entry::Entry() : graphics(1, nullptr), colours(4, nullptr) {}

Control::Control(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_FontControl(viewMan, rect)
{
    char name[32] = {};
    AM_STD::sprintv(name, "%s %d", "StateButton", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // No ports, colour slots or graphic slots are registered; the look comes from the entries
    // alone.
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
    resizeItems(1);
}

AM_ViewControl* Control::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new Control(viewMan, rect);
}

void Control::resizeItems(size_t count)
{
    entries.resize(count);
}

// With an empty list the index becomes 0, which is still out of range; draw checks for that
// itself.
void Control::clampStateIndex()
{
    if (stateIndex < 0 || static_cast<size_t>(stateIndex) >= entries.size())
        stateIndex = 0;
}

void Control::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    if (mouseHandler)
        mouseHandler->doubleClick(this, point, modifiers);
}

bool Control::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    if ((modifiers & kContextBit) && pressHandler)
    {
        bool result = false;
        // The return value says whether the handler decided, and result carries its answer. A
        // decided false is therefore final and the mouse handler is not asked.
        if (pressHandler->handlePress(this, point, modifiers, result))
            return result;
    }
    return mouseHandler ? mouseHandler->mouseDown(this, point, modifiers) : false;
}

void Control::mouseDrag(const AM_Point& point, uint32_t)
{
    if (mouseHandler)
        mouseHandler->mouseDrag(this, point);
}

void Control::mouseUp(const AM_Point& point, uint32_t)
{
    if (mouseHandler)
        mouseHandler->mouseUp(this, point);
}

int32_t Control::getPropertyDescriptors(AM_View_Property* descriptors)
{
    const int32_t n = AM_FontControl::getPropertyDescriptors(descriptors);
    // The second group is written directly after the first, so the caller's array needs room for
    // both.
    return n + addProperties(descriptors + n);
}

void Control::drawFill(AM_Context* context, const Entry& entry, const AM_Rect& r)
{
    AM_Colour* background = colourOf(entry, Entry::kBackground);
    AM_Colour* progressColour = colourOf(entry, Entry::kProgress);
    if (!progressSource || !progressColour)
    {
        if (background)
        {
            context->setPaint(background);
            context->fillRect(r);
        }
        return;
    }
    // Anything not above 0, NaN included, counts as no progress further down.
    const float p = progressSource->getProgress(this);
    if (p >= 1.0f)
    {
        context->setPaint(progressColour);
        context->fillRect(r);
        return;
    }
    // Rounded down to whole pixels: 0.35 of a width of 50 is 17.5 and gives 17, leaving 33 for the
    // background. The two parts meet without overlapping, so a translucent progress colour is not
    // mixed with the background.
    const float w = std::floor((p > 0.0f ? p : 0.0f) * r.w);
    if (background)
    {
        context->setPaint(background);
        context->fillRect({r.x + w, r.y, r.w - w, r.h});
    }
    context->setPaint(progressColour);
    context->fillRect({r.x, r.y, w, r.h});
}

void Control::drawCaption(AM_Context* context, const Entry& entry, const AM_Rect& area)
{
    if (text.empty())
        return;
    if (AM_Colour* colour = colourOf(entry, Entry::kText))
        context->setPaint(colour);
    else
        context->setColour(0x000000FFu);
    // The horizontal position follows the area left beside an icon, while the vertical one always
    // follows the full bounds.
    const AM_Rect textRect = {area.x + textInsetX, bounds.y + textInsetY + fontVOffset,
                              area.w - 2.0f * textInsetX, bounds.h - 2.0f * textInsetY};
    AM_Rect textClip = textRect;
    // The clip is taller than the layout rectangle so that text reaching below it is not cut off:
    // a height of 16 is clipped at 24. The top edge stays where it is.
    textClip.h *= kTextClipFactor;
    textClip.intersect(context->getClipRect());
    context->setFontSize(fontSize);
    context->pushClip();
    context->intersectClipRect(textClip);
    context->drawText(text.c_str(), textRect, fontAlignment, fontVAlignment);
    context->popClip();
}

void Control::draw(AM_Context* context)
{
    if (!context)
        return;
    if (stateIndex < 0 || static_cast<size_t>(stateIndex) >= entries.size())
    {
        AM_STD::log("ERROR: %s has no state %d of %d\n", getName(), stateIndex,
                    static_cast<int32_t>(entries.size()));
        return;
    }
    const Entry& entry = entries[static_cast<size_t>(stateIndex)];
    if (!bounds.meets(context->getClipRect()))
        return;
    // Every layer is laid out on the bounds and the context's clip keeps it
    // to the region being redrawn: a partial redraw then gives the pixels of
    // a whole one, instead of a frame drawn along the clip's edges and a
    // progress share of the clipped width.
    const AM_Rect r = bounds;
    AM_Graphic* graphic = entry.graphics.empty() ? nullptr : entry.graphics[0];
    // Painted before the fill, so a background colour covers the graphic wherever both are set.
    if (graphicMode == 0 && graphic)
        graphic->paintSimple(context, r, 1.0f);
    drawFill(context, entry, r);
    if (AM_Colour* border = colourOf(entry, Entry::kBorder))
    {
        context->setPaint(border);
        context->frameRect({r.x + 1.0f, r.y + 1.0f, r.w - 2.0f, r.h - 2.0f}, 1.0f);
    }
    AM_Rect area = bounds;
    if (graphicMode == 1 && graphic)
    {
        // For bounds of 100 by 20 the icon is 16 by 16 and the caption keeps the 80 pixels to its
        // right. Without a graphic the caption uses the full width.
        const float side = bounds.h - 2.0f * kIconInset;
        graphic->paintSimple(context, {bounds.x + kIconInset, bounds.y + kIconInset, side, side},
                             1.0f);
        area.x += bounds.h;
        area.w -= bounds.h;
    }
    drawCaption(context, entry, area);
}

} // namespace AM_StateButton
