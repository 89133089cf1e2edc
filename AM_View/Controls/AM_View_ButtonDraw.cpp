// The drawing of the button and of the radio group: graphics, the filled
// and outlined bounds and the on and off texts.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_Button.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{

enum ButtonColour : int32_t
{
    kBackground,
    kBorder,
    kText,
    kBackgroundHilite,
    kTextHilite,
};

void paintGraphic(AM_Context* context, AM_Graphic* graphic, const AM_Rect& r, float at)
{
    if (graphic)
        graphic->paintSimple(context, r, at);
}

void fill(AM_Context* context, AM_Colour* colour, const AM_Rect& r)
{
    if (!colour)
        return;
    context->setPaint(colour);
    context->fillRect(r);
}

// The bounds inset by half a pixel and shrunk by one, 1 pixel wide.
void outline(AM_Context* context, AM_Colour* colour, const AM_Rect& r)
{
    if (!colour)
        return;
    context->setPaint(colour);
    context->frameRect({r.x + 0.5f, r.y + 0.5f, r.w - 1.0f, r.h - 1.0f}, 1.0f);
}

void paintText(AM_Context* context, AM_Colour* colour, const char* text, AM_Rect r, float size,
               float offsetY, int32_t align, int32_t vAlign)
{
    context->setPaint(colour);
    context->setFontSize(size);
    r.y += offsetY;
    context->drawText(text, r, align, vAlign);
}

} // namespace

void AM_View_Button::draw(AM_Context* context)
{
    if (clientPane)
    {
        const bool shown = clientPane->isVisible(false);
        if (shown)
            followPane = 1;
        value = shown && followPane ? 1.0f : 0.0f;
    }
    if (master)
        value = master->value;
    const bool on = isOn();
    paintGraphic(context, getGraphic(0), bounds, 1.0f);
    paintGraphic(context, getGraphic(1), bounds, on ? 1.0f : 0.0f);
    paintGraphic(context, getGraphic(on ? 2 : 3), bounds, 1.0f);
    if (on && getColour(kBackgroundHilite))
        fill(context, getColour(kBackgroundHilite), bounds);
    else
        fill(context, getColour(kBackground), bounds);
    outline(context, getColour(kBorder), bounds);
    drawText(context, on);
}

void AM_View_Button::drawText(AM_Context* context, bool on)
{
    AM_Colour* text = getColour(kText);
    if (!text)
        return;
    AM_Colour* hilite = getColour(kTextHilite);
    paintText(context, on && hilite ? hilite : text, on ? onText.c_str() : offText.c_str(), bounds,
              fontSize, textOffsetY, textAlign, textVAlign);
}

void AM_View_Radio::draw(AM_Context* context)
{
    paintGraphic(context, getGraphic(0), bounds, 1.0f);
    // Row i shows bit i of the rows' state, its port's value shifted past
    // the rows of the ports before it. Eight ports hold more rows than any
    // integer word: each row reads the bit of its own port, and the state
    // is weighed in floating point for the foreground graphic.
    rowCount = 0;
    double word = 0.0;
    std::vector<std::pair<uint32_t, int32_t>> rowBits; // a port's value, the row's bit in it
    for (int32_t p = 0; p < kPorts; ++p)
    {
        if (!getParamInfo(p))
            continue;
        const auto bits = static_cast<uint32_t>(static_cast<int32_t>(getValue(p)));
        const int32_t rows = __builtin_popcount(static_cast<uint32_t>(maximumOf(p)));
        word += std::ldexp(static_cast<double>(bits), rowCount);
        for (int32_t bit = 0; bit < rows; ++bit)
            rowBits.emplace_back(bits, bit);
        rowCount += rows;
    }
    const double full = rowCount > 0 ? std::ldexp(1.0, rowCount) - 1.0 : 0.0;
    paintGraphic(context, getGraphic(1), bounds,
                 full > 0.0 ? static_cast<float>(word / full) : 0.0f);
    const float rowHeight = rowCount > 0 ? bounds.h / static_cast<float>(rowCount) : bounds.h;
    const auto rowRect = [&](int32_t i) {
        return AM_Rect{bounds.x, bounds.y + rowHeight * static_cast<float>(i), bounds.w, rowHeight};
    };
    const auto isRowOn = [&](int32_t i)
    {
        const auto& [bits, bit] = rowBits[static_cast<size_t>(i)];
        return ((bits >> bit) & 1u) != 0;
    };
    if (getColour(kBackgroundHilite) && rowCount > 0)
        for (int32_t i = 0; i < rowCount; ++i)
            fill(context, getColour(isRowOn(i) ? kBackgroundHilite : kBackground), rowRect(i));
    else
        fill(context, getColour(kBackground), bounds);
    if (AM_Colour* border = getColour(kBorder))
    {
        outline(context, border, bounds);
        for (int32_t i = 1; i < rowCount; ++i)
        {
            const float y = bounds.y + rowHeight * static_cast<float>(i);
            context->drawLine({bounds.x + 1.0f, y}, {bounds.x + bounds.w - 1.0f, y}, 1.0f);
        }
    }
    AM_Colour* text = getColour(kText);
    if (!text)
        return;
    AM_Colour* hilite = getColour(kTextHilite);
    for (int32_t i = 0; i < rowCount; ++i)
        paintText(context, isRowOn(i) && hilite ? hilite : text, isRowOn(i) ? "On" : "Off",
                  rowRect(i), fontSize, textOffsetY, textAlign, textVAlign);
}
