// The info display's drawing: its frame, then the progress, the drop hint,
// the status with the faint mode name, or the value info a control posted.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_InfoDisplay.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"

#include <fmt/format.h>

#include <cstring>

namespace
{

enum Colour : int32_t
{
    kBackground = 0,
    kBorder = 1,
    kText = 2,
};
enum Align : int
{
    kLeft = 0,
    kCentre = 1,
    kRight = 2,
};
constexpr uint32_t kOpaqueBlack = 0x000000FF;
// Status texts shorter than this try the large size first, those of at most
// kMediumStatusChars two thirds of it.
constexpr size_t kShortStatusChars = 16;
constexpr size_t kMediumStatusChars = 26;
constexpr float kLongStatusScale = 1.15f;

// The four floats of the context's own colour.
struct Paint
{
    float r, g, b, a;
    explicit Paint(const AM_Context& context)
        : r(context.getOwnColour().getRed()), g(context.getOwnColour().getGreen()),
          b(context.getOwnColour().getBlue()), a(context.getOwnColour().getAlpha())
    {
    }
};

bool isInitName(const std::string& text)
{
    return text == "initialize" || text == "-- INIT --";
}

} // namespace

AM_Rect AM_View_InfoDisplay::lineRect(float offset) const
{
    return {bounds.x + 2.0f, bounds.y + offset * bounds.h, bounds.w - 4.0f, bounds.h};
}

void AM_View_InfoDisplay::draw(AM_Context* context)
{
    if (!context)
        return;
    context->pushClip();
    context->intersectClipRect(bounds);
    paintPlate(context, getGraphic(0), getColour(kBackground), getColour(kBorder), 1.0f);
    context->setFont(font);
    context->setFontSize(fontSize);
    const AM_Rect text{bounds.x + 2.0f, bounds.y + 1.0f, bounds.w - 4.0f, bounds.h};
    if (AM_Colour* paint = getColour(kText))
        context->setPaint(paint);
    else
        context->setColour(kOpaqueBlack);
    if (progress)
        drawProgress(context, text);
    else if (!dropHint.empty())
        context->drawText(dropHint.c_str(), text, kCentre, 1);
    else if (infoCountdown <= 0)
        drawStatus(context, text);
    else
        drawValueInfo(context, text);
    context->popClip();
}

void AM_View_InfoDisplay::drawProgress(AM_Context* context, const AM_Rect& text)
{
    if (!progressText.empty())
    {
        const std::string line =
            progressTotal < 2 ? progressText
                              : fmt::format("{}/{}:{}", progressDone, progressTotal, progressText);
        context->drawText(line.c_str(), lineRect(topOffset), kLeft, 0);
    }
    const Paint paint(*context);
    const AM_Rect bar{text.x, bounds.y + bottomOffset * bounds.h, text.w, fontSize + 3.0f};
    context->setColour(paint.r * 0.5f, paint.g * 0.5f, paint.b * 0.5f, paint.a);
    context->frameRect(bar, 1.0f);
    context->fillRect({bar.x, bar.y, bar.w * progressPercent / 100.0f, bar.h});
    context->setColour(paint.r, paint.g, paint.b, paint.a);
    context->drawText(fmt::format("{:3.0f}%", progressPercent).c_str(), bar, kCentre, 1);
}

void AM_View_InfoDisplay::fitStatusText(AM_Context* context, const AM_Rect& text)
{
    statusFitPending = 0;
    const float large = bigFontScale * fontSize;
    statusFitFor = textFitFor(*context, text.w, large);
    const size_t length = AM_Context::characterCount(statusText);
    struct Try
    {
        bool applies;
        float size;
        uint32_t align;
    };
    const Try tries[] = {{length < kShortStatusChars, large, 0},
                         {length <= kMediumStatusChars, large * 2.0f / 3.0f, 1}};
    for (const Try& attempt : tries)
    {
        if (!attempt.applies)
            continue;
        statusVAlign = attempt.align;
        context->setFontSize(attempt.size);
        // Measured in logical units, as the rectangle is: the size does not
        // depend on the editor's scale.
        if (context->textWidth(statusText) < text.w)
        {
            statusFontSize = attempt.size;
            context->setFontSize(fontSize);
            return;
        }
    }
    // The long text is smaller than the sizes the place above the rectangle
    // (bigOffset) is meant for: drawn from the top of that place, the tops
    // of its letters would lie above the display. Centred, like the medium
    // size, the whole line lies inside.
    statusFontSize = kLongStatusScale * fontSize;
    statusVAlign = 1;
    context->setFontSize(fontSize);
}

void AM_View_InfoDisplay::drawStatus(AM_Context* context, const AM_Rect& text)
{
    if (modeMax > 0 && currentMode < modeMax && currentMode >= 0 &&
        static_cast<size_t>(currentMode) < modeNames.size())
    {
        const std::string& name = modeNames[static_cast<size_t>(currentMode)];
        const Paint paint(*context);
        context->setColour(paint.r, paint.g, paint.b, paint.a * 0.1f);
        context->setFontSize(bigFontScale * fontSize);
        context->drawText(name.substr(0, name.find(' ')).c_str(), text, kRight, 1);
        context->setColour(paint.r, paint.g, paint.b, paint.a);
        context->setFontSize(fontSize);
    }
    if (!statusText.empty() && !isInitName(statusText))
    {
        // The size is chosen again for a new text, and for a display that
        // was resized, given another font, size or large scale, or is drawn
        // in the other text mode or at another editor size.
        if (statusFitPending ||
            statusFitFor != textFitFor(*context, text.w, bigFontScale * fontSize))
            fitStatusText(context, text);
        context->setFontSize(statusFontSize);
        AM_Rect at = text;
        at.y = bounds.y + bigOffset * bounds.h;
        context->drawText(statusText.c_str(), at, kCentre, static_cast<int>(statusVAlign));
        context->setFontSize(fontSize);
        return;
    }
    context->drawText(shownInstanceName().c_str(), lineRect(topOffset), kLeft, 0);
}

const char* AM_View_InfoDisplay::valueInfoTitle(const AM_ValueHint& hint) const
{
    if (infoRecord == 0)
        return hint.module ? hint.module->shortName : "";
    // Record 1 names the control being edited; the record keeps only its
    // address, so the control is looked up in the tree before its name is
    // read.
    const char* title = "";
    AM_ViewMan* viewMan = getViewMan();
    if (AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr)
        forEachViewControl(root,
                           [&](AM_ViewControl* control)
                           {
                               if (static_cast<const void*>(control) == hint.owner)
                                   title = control->getName();
                           });
    return title;
}

void AM_View_InfoDisplay::drawValueInfo(AM_Context* context, const AM_Rect& text)
{
    AM_ViewMan* viewMan = getViewMan();
    const AM_ValueHint* hint =
        viewMan ? viewMan->getValueHint(static_cast<int32_t>(infoRecord)) : nullptr;
    if (!hint)
        return;
    context->drawText(valueInfoTitle(*hint), lineRect(topOffset), kLeft, 0);
    const std::string name(hint->longName, strnlen(hint->longName, sizeof hint->longName));
    context->drawText(name.c_str(), lineRect(bottomOffset), kLeft, 0);
    const std::string value(hint->valueText, strnlen(hint->valueText, sizeof hint->valueText));
    if (AM_Context::characterCount(value) < kLargeValueChars)
    {
        context->setFontSize(bigFontScale * fontSize);
        AM_Rect at = text;
        at.y = bounds.y + bigOffset * bounds.h;
        context->drawText(value.c_str(), at, kRight, 0);
        context->setFontSize(fontSize);
    }
    else
    {
        context->drawText(value.c_str(), lineRect(bottomOffset), kRight, 0);
    }
}
