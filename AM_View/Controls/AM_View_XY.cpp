// The XY pad: ports, the pointer mapping, the drawing and the context menu.
// The wizard is in AM_View_XYWizard.cpp.
#include "AM_View/Controls/AM_View_XY.h"

#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>

namespace
{

// A port accepts only the types listed here, and connectParameterPort asks that same list before
// it takes over a range.
const uint32_t kValueTypes[] = {AM_ParamType::kFloat, AM_ParamType::kMeta};
const AM_ViewPortDefinition kPadPorts[] = {{0, "X Value", 2, kValueTypes},
                                           {1, "Y Value", 2, kValueTypes}};
const AM_SlotName kPadColours[] = {"Background", "Border", "Value"};
const AM_SlotName kPadGraphics[] = {"XYBackground", "XYPuck"};
// The values index kPadColours, so the two must keep the same order. The graphics enum below
// relies on kPadGraphics in the same way.
enum Colour : int32_t
{
    kBackgroundColour = 0,
    kBorderColour = 1,
    kValueColour = 2,
};
enum Graphic : int32_t
{
    kBackgroundGraphic = 0,
    kPuckGraphic = 1,
};
constexpr uint32_t kContextMenuFlag = 2;

// Gives the share of the range at which v stands: 0 in -100 to 100 gives 0.5. An empty range gives
// 0 instead of a division by zero. The result is not clamped, so a value outside its range gives a
// share outside 0 to 1.
float normalised(float v, float minimum, float maximum)
{
    return maximum != minimum ? (v - minimum) / (maximum - minimum) : 0.0f;
}

} // namespace

AM_View_XY::AM_View_XY(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "XY", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The literal counts must match the tables above: 2 ports, 3 colours, 2 graphics. A slot added
    // to a table needs its count raised here as well.
    setupColoursAndGraphics(0, 2, kPadPorts, 0, nullptr, 3, kPadColours, 2, kPadGraphics, true);
}

AM_ViewControl* AM_View_XY::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_XY(viewMan, rect);
}

void AM_View_XY::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    // The range is taken only from a parameter the port accepts: a refused
    // one is not connected, so its range must not steer the pad.
    const PortDefinition* definition = getPortDefinition(i);
    if (parameter && definition && definition->accepts(parameter->type))
    {
        if (i == kXPort)
        {
            minX = parameter->minValue;
            maxX = parameter->maxValue;
            defaultX = parameter->defaultValue;
            int32_t number = 0;
            // The pad number comes from the X parameter alone: "X_3" makes this pad 3. A name that
            // does not match, or a 0, keeps the number held so far, which starts at -1. The wizard
            // derives its meta numbers from it.
            if (SScanf(parameter->shortName, "X_%d", &number) == 1 && number != 0)
                padNumber = number;
        }
        else if (i == kYPort)
        {
            minY = parameter->minValue;
            maxY = parameter->maxValue;
            defaultY = parameter->defaultValue;
        }
    }
    // The base class gets the call in every case, also for a null or refused parameter. The range
    // and defaults of the last accepted parameter then stay in place.
    AM_ViewControl::connectParameterPort(i, parameter);
}

// The one place that assigns xValue and yValue. placeHandle compares with them and draw positions
// the handle by them. A null value keeps the cached number but still goes on to the base class.
void AM_View_XY::setParameterValue(int32_t i, const void* value)
{
    if (i != kXPort && i != kYPort)
        return;
    if (value)
        (i == kXPort ? xValue : yValue) = *static_cast<const float*>(value);
    AM_ViewControl::setParameterValue(i, value);
}

void AM_View_XY::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    // In the skin editor presses edit the skin: no reset to the defaults.
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
        return;
    // Both values are recorded, so that the view manager's close of the
    // double click makes the reset one undo step.
    recordParameterUndo(getParamInfo(kXPort));
    // Both records are made before either value changes, so neither parameter is written ahead of
    // its record.
    recordParameterUndo(getParamInfo(kYPort));
    const float x = defaultX;
    const float y = defaultY;
    changeParameterValue(kXPort, &x);
    changeParameterValue(kYPort, &y);
}

// A plain press moves the handle at once; a press with the menu flag builds and shows the context
// menu instead. The choice is kept in menuPress because the drag and the release must follow what
// the press did, whatever modifiers they carry themselves.
bool AM_View_XY::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    pressPoint = point;
    menuPress = (modifiers & kContextMenuFlag) != 0 ? 1 : 0;
    if (!menuPress)
    {
        placeHandle(point);
        return true;
    }
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    // The order matters: the menu is begun, filled with the port entries and then the wizard
    // entries, and shown last. The result of showMenu becomes the result of the press.
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    collectPortParams(0);
    addWizardMenuItems();
    return viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

void AM_View_XY::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (!menuPress)
        placeHandle(point);
}

void AM_View_XY::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (!menuPress)
        placeHandle(point);
    // Cleared only after the test above. Cleared earlier, the release of a menu press would move
    // the handle to the pointer.
    menuPress = 0;
}

void AM_View_XY::placeHandle(const AM_Point& point)
{
    // The handle travels inside an inset of 3 pixels before and 4 after. A
    // pad of 7 pixels or fewer across an axis leaves it no travel: that
    // axis keeps its value (the division would give not-a-number, or an
    // axis the wrong way round).
    const float travelX = bounds.w - 7.0f;
    const float travelY = bounds.h - 7.0f;
    if (travelX > 0.0f)
    {
        // With bounds.x 10, width 107 and the pointer at 63, u is (63 - 13) / 100 = 0.5, which is
        // the value 0 in a range of -100 to 100. The clamp holds the handle at the edge when the
        // pointer leaves the pad.
        const float u = std::clamp((point.x - (bounds.x + 3.0f)) / travelX, 0.0f, 1.0f);
        const float x = minX + u * (maxX - minX);
        // A drag that does not change this axis sends nothing for it, so a purely vertical move
        // writes only Y.
        if (x != xValue)
            changeParameterValue(kXPort, &x);
    }
    if (travelY > 0.0f)
    {
        // Screen y grows downwards while the value grows upwards, hence the 1 minus. With a height
        // of 107, a pointer 3 pixels below the top edge gives maxY and one 103 pixels below it
        // gives minY.
        const float v = std::clamp(1.0f - (point.y - (bounds.y + 3.0f)) / travelY, 0.0f, 1.0f);
        const float y = minY + v * (maxY - minY);
        if (y != yValue)
            changeParameterValue(kYPort, &y);
    }
}

bool AM_View_XY::handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                                   const AM_MenuEntry* entry)
{
    if (!entry)
        return true;
    // A command packs its kind in the low 16 bits and a number in the high 16, as
    // addWizardMenuItems builds it: (1001 << 16) | 5 splits into kind 5 and number 1001. The
    // unsigned cast keeps the shifted number from turning negative.
    const int32_t kind = entry->command & 0xFFFF;
    const int32_t number = static_cast<int32_t>(static_cast<uint32_t>(entry->command) >> 16);
    // There is no upper limit here: runWizard looks the number up and turns down one that has no
    // table. Other commands go to the base class.
    if (menuContext == AM_MenuType_ControlMenu && kind == kOwnCommand && number >= kFirstWizard)
    {
        runWizard(number);
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

void AM_View_XY::addChild(AM_ViewControl* child, uint32_t layerMask, bool offsetToParent)
{
    (void)offsetToParent;
    // The caller's choice is overridden: children of the pad are added with the offset flag set.
    AM_ViewControl::addChild(child, layerMask, true);
}

void AM_View_XY::addWizardMenuItems()
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !isWizardProduct())
        return;
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    // The order must follow kWizards, because the position alone makes the command number:
    // "EnvSpeed" at index 2 becomes 1002, which is row 2 of that table. The literals are static,
    // so the pointers handed to the menu stay valid after this method returns.
    static const char* const kTexts[] = {"Filters", "FilterMod", "EnvSpeed", "EnvDyn"};
    for (int32_t i = 0; i < 4; ++i)
        viewMan->addMenuItem(0, ((kFirstWizard + i) << 16) | kOwnCommand, kTexts[i], this, 0, 0);
}

// Paints from back to front: fill, border, background graphic, handle. A missing colour or graphic
// just leaves its layer out. The square in the value colour is drawn only when the skin supplies
// no puck graphic.
void AM_View_XY::draw(AM_Context* context)
{
    if (!context)
        return;
    const float xN = normalised(xValue, minX, maxX);
    const float yN = normalised(yValue, minY, maxY);
    if (AM_Colour* background = getColour(kBackgroundColour))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    if (AM_Colour* border = getColour(kBorderColour))
    {
        context->setPaint(border);
        // Moved in by half a pixel on each side, so that the frame line lies within the bounds.
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           0.8f);
    }
    if (AM_Graphic* background = getGraphic(kBackgroundGraphic))
        background->paintSimple(context, bounds, 1.0f);
    if (AM_Graphic* puck = getGraphic(kPuckGraphic))
    {
        const float pw = puck->getWidth();
        const float ph = puck->getHeight();
        // The puck travels over the pad less its own size and so stays inside at both ends. With a
        // width of 107, a puck of 7 and xN at 0.5 it starts 50 pixels from the left. The top is
        // the maximum, hence 1 - yN.
        puck->paintSimple(
            context,
            {bounds.x + (bounds.w - pw) * xN, bounds.y + (bounds.h - ph) * (1.0f - yN), pw, ph},
            1.0f);
    }
    else if (AM_Colour* value = getColour(kValueColour))
    {
        context->setPaint(value);
        // Uses the same travel of 7 pixels less than the pad as placeHandle, so the square keeps
        // up with the pointer over the whole range.
        context->frameRect({bounds.x + (bounds.w - 7.0f) * xN + 0.5f,
                            bounds.y + (bounds.h - 7.0f) * (1.0f - yN) + 0.5f, 6.0f, 6.0f},
                           0.8f);
    }
}
