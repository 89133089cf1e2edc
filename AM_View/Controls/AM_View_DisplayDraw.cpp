// How the display draws: its value as text or as a value graphic, the beam
// with the cross-hair and the target's frame, and its script lines.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_Beam.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"

#include <cmath>
#include <cstring>

namespace
{

// Paints the control and its beam, and reads and writes its script properties. draw lays down the
// plate and then either a value graphic or text, not both. paintOverlay works only while this
// display has a beam under way: it frames the target held in the shared beam state, then has
// drawBeam and drawBeamTarget paint over it. outputProperties writes script lines that setProperty
// can read back, and both let the base class go first.
constexpr uint32_t kOpaqueBlack = 0x000000FF;
constexpr int32_t kTextColour = 2;
constexpr float kCrossGap = 5.0f;
constexpr float kCrossLength = 10.0f;
// The order follows the DragMode enum, so an entry's index is the value stored in dragMode.
const AM_PropertyName kDragModes[] = {"auto", "force drag", "force menu", ""};

} // namespace

// ------------------------------------------------------------------- beam

// The skin's "ModMatrixBeamOut", else the fixed outer colour.
static void setOuterPaint(AM_ViewMan* viewMan, AM_Context* context)
{
    if (AM_Colour* out = viewMan ? viewMan->findColour("ModMatrixBeamOut") : nullptr)
        context->setPaint(out);
    else
        context->setColour(AM_View_Display::kBeamOuter);
}

void AM_View_Display::drawBeam(AM_Context* context, const AM_Point& from, const AM_Point& to)
{
    setOuterPaint(getViewMan(), context);
    context->drawLine(from, to, 3.0f);
    // The thin inner line goes on top of the wide outer one, which leaves a border of one unit on
    // each side. Drawn the other way round, the inner colour would be covered.
    context->setColour(kBeamInner);
    context->drawLine(from, to, 1.0f);
}

void AM_View_Display::drawBeamTarget(AM_Context* context, const AM_Point& at)
{
    setOuterPaint(getViewMan(), context);
    AM_View_Beam::strokeCrosshair(context, at, kCrossGap, kCrossLength, 3.0f);
    context->setColour(kBeamInner);
    AM_View_Beam::strokeCrosshair(context, at, kCrossGap, kCrossLength, 1.0f);
}

void AM_View_Display::paintOverlay(AM_Context* context, const AM_Rect&)
{
    // The beam state is shared by every display, so this display's own flag decides whether it
    // paints.
    if (!beamActive || !context)
        return;
    AM_ViewMan* viewMan = getViewMan();
    AM_Colour* paint = viewMan ? viewMan->findColour("ModMatrixBeamOut") : nullptr;
    // The paint falls back step by step: the skin's "ModMatrixBeamOver" when there is a target,
    // else "ModMatrixBeamOut", else the text colour. With none of them the context keeps the paint
    // it had.
    if (!paint)
        paint = getColour(kTextColour);
    if (AM_ViewControl* target = beamState().target)
    {
        if (AM_Colour* over = viewMan ? viewMan->findColour("ModMatrixBeamOver") : nullptr)
            paint = over;
        if (paint)
            context->setPaint(paint);
        target->drawEditFrame(context, false, nullptr, nullptr);
    }
    else if (paint)
        context->setPaint(paint);
    // Both calls set their own colours, so the paint chosen for the frame does not carry over into
    // the beam.
    drawBeam(context, pointer, beamOrigin);
    drawBeamTarget(context, pointer);
}

void AM_View_Display::draw(AM_Context* context)
{
    // Hides the plate as well as the value. The value is rounded first: with a default of 0, a
    // value of 0.3 is hidden and 0.6 is drawn.
    if (invisibleDefault && std::round(value) == defaultValue)
        return;
    context->setFont(getFont());
    context->setFontSize(getFontSize());
    paintPlate(context, getGraphic(0), getColour(0), getColour(1), 1.0f);
    if (AM_Graphic* shown = getGraphic(1))
    {
        // Position within the graphic, 0 to 1 for a value inside its range. On-off feedback comes
        // first, then a bound meter port, then the value itself: 4 in a range of 0 to 16 gives
        // 0.25. An empty range gives 0 instead of dividing by zero.
        float at = 0.0f;
        if (onOffFeedback)
            at = std::round(value) == defaultValue ? 0.0f : 1.0f;
        else if (getParamInfo(kMeterPort))
            at = meterMax != meterMin ? (meterValue - meterMin) / (meterMax - meterMin) : 0.0f;
        else
            at = maxValue != minValue ? (value - minValue) / (maxValue - minValue) : 0.0f;
        shown->paintSimple(context, bounds, at);
        return;
    }
    // Without a graphic, on-off feedback leaves just the plate and no text.
    if (onOffFeedback)
        return;
    AM_Colour* inactive = getColour(3);
    // inactiveValue matters only when colour 3 is set. The comparison is exact, without the
    // rounding used for the default above.
    if (inactive && value == static_cast<float>(inactiveValue))
        context->setPaint(inactive);
    else if (AM_Colour* text = getColour(kTextColour))
        context->setPaint(text);
    else
        context->setColour(kOpaqueBlack);
    // A copy, so that the font offset moves the text and leaves the control's bounds alone.
    AM_Rect r = bounds;
    r.y += getFontVOffset();
    const std::string text = valueText();
    context->drawText(text.c_str(), r, static_cast<int>(getFontAlignment()),
                      static_cast<int>(getFontVAlignment()));
}

// ----------------------------------------------------------- script lines
int32_t AM_View_Display::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The base fills the first entries and returns their count; the six here follow on, so the
    // caller's array needs room for both.
    int32_t n = AM_FontControl::getPropertyDescriptors(d);
    d[n++] = {kYesNo, "Value Menu upside down", nullptr, &reverseMenu, 0, 1, 0, 1};
    d[n++] = {kYesNo, "Sort Menu alphabetically", nullptr, &sortMenu, 0, 1, 0, 1};
    d[n++] = {kInteger, "normedMouseTravel", nullptr, &normedMouseTravel, 0, 100, 0, 1};
    d[n++] = {kInteger, "inactiveValue", nullptr, &inactiveValue, -100, 100, 0, 1};
    d[n++] = {kYesNo, "only On-Off Feedback", nullptr, &onOffFeedback, 0, 1, 0, 1};
    d[n++] = {kInteger, "Drag Mode", kDragModes, &dragMode, 0, 2, 0, 1};
    return n;
}

void AM_View_Display::outputProperties(std::string* out)
{
    AM_FontControl::outputProperties(out);
    if (!out)
        return;
    const std::string name = AM_STD::quotableText(getName());
    AM_View_ControlMenus::appendControlReference(*out, *this, "clientpane", clientPane);
    if (iterate)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='iterate' id='1' value='yes'",
                              name.c_str());
    // kAuto gets no line, as it is the initial mode.
    if (dragMode == kForceDrag || dragMode == kForceMenu)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='%s' id='0' value='yes'",
                              name.c_str(), dragMode == kForceDrag ? "forceDrag" : "forceMenu");
    if (invisibleDefault)
        AM_ScriptText::append(*out,
                              "\nPROPERTY control='%s' name='invisibleDefault' id='1' value='yes'",
                              name.c_str());
    if (normedMouseTravel != 0)
        AM_ScriptText::append(*out,
                              "\nPROPERTY control='%s' name='normedMouseTravel' id='0' value='%i'",
                              name.c_str(), normedMouseTravel);
}

void AM_View_Display::setProperty(const char* name, int32_t id, const char* text)
{
    AM_FontControl::setProperty(name, id, text);
    if (!name || !text)
        return;
    if (std::strcmp(name, "clientpane") == 0)
    {
        clientPane = AM_View_ControlMenus::findReferencedControl(*this, "clientpane", text);
        // The page is the value's distance from the minimum, so it counts from 0: with a minimum
        // of 1, the value 3 shows page 2. Without a parameter there is no value to choose a page
        // by.
        if (clientPane && getParamInfo(kValuePort))
            showPage(static_cast<int32_t>(std::round(value - minValue)), true);
    }
    else if (std::strcmp(name, "iterate") == 0)
        iterate = 1;
    else if (std::strcmp(name, "forceDrag") == 0)
        dragMode = kForceDrag;
    else if (std::strcmp(name, "forceMenu") == 0)
        dragMode = kForceMenu;
    else if (std::strcmp(name, "invisibleDefault") == 0)
        invisibleDefault = 1;
    else if (std::strcmp(name, "displayTextAlignment") == 0 ||
             std::strcmp(name, "displayTextVAlignment") == 0)
    {
        int32_t alignment = 0;
        SScanf(text, "%d", &alignment);
        // "displayText" has 11 characters, so index 11 is the first letter after it: 'V' for the
        // vertical property, 'A' for the other. The size and offset names below are told apart the
        // same way.
        if (name[11] == 'V')
            setFontVAlignment(static_cast<uint32_t>(alignment));
        else
            setFontAlignment(static_cast<uint32_t>(alignment));
    }
    else if (std::strcmp(name, "displayTextSize") == 0 ||
             std::strcmp(name, "displayTextVOffset") == 0)
    {
        float number = 0.0f;
        SScanf(text, "%f", &number);
        if (name[11] == 'V')
            setFontVOffset(number);
        else
            setFontSize(number);
    }
    else if (std::strcmp(name, "normedMouseTravel") == 0)
        SScanf(text, "%d", &normedMouseTravel);
}
