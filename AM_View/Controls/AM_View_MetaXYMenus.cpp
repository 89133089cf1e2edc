// The meta XY pad: its two displays, the skin-editor menu with the display
// mode, the assignment from the selection and the value formatters, and
// its skin properties.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewMessages.h"
#include "AM_View/AM_ViewPort.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_MetaXY.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Draws the pad and links it to the skin editor's menu and script. Each draw works out the pan bar
// or the quadrant lights afresh from the present values of the connected ports, ports 0 to 3 being
// X and 4 to 7 being Y. Menu choices arrive as packed commands, change one field inside an undo
// step and ask for a repaint. An assignment from the selection runs in two halves: one method
// clears an axis and broadcasts a question, and the answers come back through receiveMessage,
// which fills the freed ports. The script lines written here use the property names that
// setProperty reads.
enum Graphic : int32_t
{
    kBackground = 0,
    kActiveState = 1,
    kGrabFeedback = 2,
    kIndicator1 = 3,
};
// The two axis codes serve twice, as menu commands and as the values of assignMode while an
// assignment runs, so zero has to stay free to mean that none is running.
constexpr int32_t kAssignX = 1;
constexpr int32_t kAssignY = 2;
// Three consecutive commands start here, one for each display mode: 3, 4 and 5 stand for modes 0,
// 1 and 2. A new command of the same group has to keep clear of them.
constexpr int32_t kFirstModeCommand = 3;
constexpr int32_t kFormatterX = 7;
constexpr int32_t kFormatterY = 11;
constexpr int32_t kLearn = 200;
constexpr int32_t kUnlearn = 201;

// Callers pass raw amounts and rely on the limits here: a missing graphic, or an opacity of zero
// or below, paints nothing, and an opacity above one counts as one.
void paintWithOpacity(AM_Graphic* graphic, AM_Context* context, const AM_Rect& r, float frame,
                      float opacity)
{
    if (graphic && opacity > 0.0f)
        graphic->paint(context, r, frame, 0.0f, std::min(1.0f, opacity), nullptr, nullptr);
}

// Walks the colour's child list. drawPanWidth uses the count to tell a colour with several
// elements, which it can sample, from a plain one.
int32_t elementCount(const AM_Colour& colour)
{
    int32_t n = 0;
    for (const AM_Tree* e = colour.getFirstChild(); e; e = e->getNext())
        ++n;
    return n;
}

} // namespace

// ---------------------------------------------------------------- drawing

void AM_View_MetaXY::panWidthEdges(float& left, float& right)
{
    // Both results start at zero, so without a usable port the two edges meet in the middle at
    // 0.5. Pan and width are overwritten in turn by each connected pair, so the last connected X
    // port and the last connected Y port decide the picture.
    float pan = 0.0f;
    float width = 0.0f;
    for (int32_t i = 0; i < kPairs; ++i)
    {
        const float rx = maximum[i] - minimum[i];
        if (getParamInfo(i) && rx != 0.0f)
        {
            const float x = presentValue(i);
            // A range that starts below zero is measured from zero against half its length, so 50
            // in -100..100 gives 0.5. Other ranges are measured from their minimum, so 25 in
            // 0..100 gives 0.25.
            pan = minimum[i] < 0.0f ? x / (rx * 0.5f) : (x - minimum[i]) / rx;
        }
        const int32_t y = i + kPairs;
        const float ry = maximum[y] - minimum[y];
        if (getParamInfo(y) && ry != 0.0f)
        {
            const float v = presentValue(y);
            width = minimum[y] < 0.0f ? v / ry * 0.5f : (v - minimum[y]) / ry;
        }
    }
    // The reach to either side is cut to the room left beside the pan position, which keeps the
    // bar symmetrical about it. With pan 0.5 and width 1 the reach is 0.5, and the edges come out
    // as 0.5 and 1.0 across the control.
    const float e = std::min(1.0f - std::fabs(pan), width);
    left = std::max(-1.0f, pan - e) * 0.5f + 0.5f;
    right = std::min(1.0f, pan + e) * 0.5f + 0.5f;
}

void AM_View_MetaXY::drawPanWidth(AM_Context* context)
{
    float left = 0.0f;
    float right = 0.0f;
    panWidthEdges(left, right);
    AM_Colour* colour = getColour(0);
    if (colour)
        context->setPaint(colour);
    const float p = paddingSides;
    const float t = paddingHigh;
    const float lw = lineWidth;
    // Turns a 0..1 edge into a pixel position inside the side padding. The clamp keeps the full
    // line thickness within that area: in a control 100 wide at x 0, with padding 10 and line
    // width 2, edge 0 lands on 11 instead of 10 and edge 1 on 89.
    const auto edge = [&](float at)
    {
        return std::clamp(bounds.x + p + (bounds.w - 2.0f * p) * at, bounds.x + p + lw * 0.5f,
                          bounds.x + bounds.w - p - lw * 0.5f);
    };
    const float xl = edge(left);
    const float xr = edge(right);
    context->drawLine({xl, bounds.y + t}, {xl, bounds.y + bounds.h - t}, lw);
    // Edges no further apart than one line width would overlap, so the single line already drawn
    // stands for both and there is no area to fill.
    if (std::fabs(xr - xl) <= lw)
        return;
    context->drawLine({xr, bounds.y + t}, {xr, bounds.y + bounds.h - t}, lw);
    if (!colour)
        return;
    // The fill is changed on a copy, because the slot's own colour has to stay as the skin set it.
    AM_Colour fill(*colour);
    // A colour with several elements is sampled at the bar's width, from 0 to 1, so the fill
    // changes as the bar widens. A plain colour is used at a fixed alpha of 0.4, which leaves the
    // edge lines visible against it.
    if (elementCount(*colour) > 1)
        fill.colourAt(*colour, right - left);
    else
        fill.alpha = 0.4f;
    context->setPaint(&fill);
    context->fillRect({xl, bounds.y + t, xr - xl, bounds.h - 2.0f * t});
    // Puts the slot's colour back as the current paint, since the local fill ends with this
    // method.
    context->setPaint(colour);
}

void AM_View_MetaXY::drawGrabFeedback(AM_Context* context)
{
    if (AM_Graphic* grab = getGraphic(kGrabFeedback))
    {
        const float gw = grab->getWidth();
        if (grabbing)
        {
            // While held, the circle follows the pointer and fades with its distance from the
            // press: 25 pixels away it has opacity 0.5, and from 50 pixels on it is gone.
            const float d =
                std::hypot(currentPoint.x - pressPoint.x, currentPoint.y - pressPoint.y);
            paintWithOpacity(grab, context,
                             {currentPoint.x - gw * 0.5f, currentPoint.y - gw * 0.5f, gw, gw}, 1.0f,
                             1.0f - std::min(d, 50.0f) / 50.0f);
            // Clears the resting circle's opacity during the grab, so that the branch below does
            // not show an old value in the centre once the grab ends.
            feedbackOpacity = 0.0f;
        }
        else
        {
            paintWithOpacity(
                grab, context,
                {bounds.x + (bounds.w - gw) * 0.5f, bounds.y + (bounds.h - gw) * 0.5f, gw, gw},
                1.0f, feedbackOpacity);
        }
    }
    // These collect one signed deflection per axis, the one furthest from the centre of its range
    // among the four ports. On a tie the lower port number keeps its place, because the comparison
    // is strict.
    float x = 0.0f;
    float y = 0.0f;
    for (int32_t i = 0; i < kPorts; ++i)
    {
        const float range = maximum[i] - minimum[i];
        if (!getParamInfo(i) || range == 0.0f)
            continue;
        // Maps the range to -1..1 with zero at its centre: 75 in 0..100 gives 0.5. Empty ranges
        // were skipped above, so the division is defined.
        const float n = 2.0f * ((presentValue(i) - minimum[i]) / range - 0.5f);
        float& axis = i < kPairs ? x : y;
        if (std::fabs(n) > std::fabs(axis))
            axis = n;
    }
    const float hw = bounds.w * 0.5f;
    const float hh = bounds.h * 0.5f;
    // The order is top left, top right, bottom left, bottom right. The amounts below and the four
    // indicator slots have to follow the same order, since one index serves them.
    const AM_Rect quarters[] = {{bounds.x, bounds.y, hw, hh},
                                {bounds.x + hw, bounds.y, hw, hh},
                                {bounds.x, bounds.y + hh, hw, hh},
                                {bounds.x + hw, bounds.y + hh, hw, hh}};
    // Diagonal neighbours get opposite amounts, so no more than one of each diagonal pair lights
    // up. With x 0.5 and y 0.25 the top right gets 0.75 and the bottom right 0.25, while the two
    // left ones are negative and stay dark.
    const float amounts[] = {y - x, y + x, -x - y, x - y};
    for (int32_t q = 0; q < 4; ++q)
        paintWithOpacity(getGraphic(kIndicator1 + q), context, quarters[q], 0.0f, amounts[q]);
}

void AM_View_MetaXY::draw(AM_Context* context)
{
    if (!context)
        return;
    if (AM_Graphic* background = getGraphic(kBackground))
        background->paintSimple(context, bounds, 1.0f);
    // The pressed graphic goes on top of the background rather than replacing it, and the display
    // is drawn last so that neither covers it.
    if (AM_Graphic* active = grabbing ? getGraphic(kActiveState) : nullptr)
        active->paintSimple(context, bounds, 1.0f);
    if (displayMode == kPanWidth)
        drawPanWidth(context);
    else if (displayMode == kGrabFeedback)
        drawGrabFeedback(context);
}

// ----------------------------------------------------------------- menus

void AM_View_MetaXY::addFormatterMenu(int32_t subMenu, int32_t command, int32_t port)
{
    AM_ViewMan* viewMan = getViewMan();
    const Port* p = getPort(port);
    if (!AM_View_ControlsRegistrar::exists())
        return;
    // The entries of a submenu share one command and differ in their data, which carries the
    // formatter's address for handleMenuCommand to cast back. The cast below relies on this list
    // holding nothing but formatters.
    for (AM_Tree* node = AM_View_ControlsRegistrar::instance().getFormatters().getHead(); node;
         node = node->getNext())
    {
        auto* formatter = static_cast<AM_ValueToStringObject*>(node);
        const uint32_t flags = AM_Menu::Flag::kCheckable |
                               (p && p->formatter == formatter ? AM_Menu::Flag::kChecked : 0u);
        viewMan->addMenuItem(subMenu, command, formatter->getName(), this, flags,
                             reinterpret_cast<uint64_t>(formatter));
    }
}

bool AM_View_MetaXY::buildContextMenu(const AM_Point& point, bool open)
{
    using namespace AM_View_EditMenu;
    if (!begin(*this, point, open))
        return false;
    AM_ViewMan* viewMan = getViewMan();
    // The loop index is both the mode number and the offset from the first mode command, so the
    // order of the labels has to follow DisplayMode.
    const int32_t modes = viewMan->addSubMenu(0, "Display Mode", this, false);
    static const char* const kModes[] = {"no display", "pan width", "grab feedback"};
    for (int32_t m = 0; m < 3; ++m)
        viewMan->addMenuItem(modes, AM_menuCommand(kFirstModeCommand + m, AM_EditMenuCmd_Object),
                             kModes[m], this, checkable(m == displayMode), 0);
    item(*this, kAssignX, "Selection 2 X", 0);
    item(*this, kAssignY, "Selection 2 Y", 0);
    separator(*this);
    // The first port of an axis stands for its formatter setting. handleMenuCommand changes the
    // same port, so the check mark shows what a choice here has set.
    addFormatterMenu(viewMan->addSubMenu(0, "Value To String X", this, false),
                     AM_menuCommand(kFormatterX, AM_EditMenuCmd_Object), 0);
    separator(*this);
    addFormatterMenu(viewMan->addSubMenu(0, "Value To String Y", this, false),
                     AM_menuCommand(kFormatterY, AM_EditMenuCmd_Object), kPairs);
    return finish(*this, open);
}

void AM_View_MetaXY::assignFromSelection(int32_t mode)
{
    AM_STD::log(mode == kAssignX ? "assign X from selection\n" : "assign Y from selection\n");
    // The four ports change together: one step of the skin's history, as a
    // parameter chosen from the menu is.
    AM_ViewMan* viewMan = getViewMan();
    if (viewMan)
        viewMan->beginUndo(new AM_ViewControl_SkinUndo(this, "connect parameter"));
    const int32_t first = mode == kAssignX ? 0 : kPairs;
    // The ports must be emptied first, because receiveMessage fills free ports and leaves occupied
    // ones alone.
    for (int32_t i = first; i < first + kPairs; ++i)
        AM_ViewControl::connectParameterPort(i, nullptr);
    // The mode is set just around the broadcast. An answer counts while it is non-zero, so
    // controls have to answer before sendMessage returns.
    assignMode = mode;
    sendMessage(0, AM_ViewMsg::kSelectedAnswer, AM_ViewMsg::kAssignFromSelection, this);
    assignMode = 0;
    if (viewMan)
        viewMan->endUndo();
}

bool AM_View_MetaXY::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                       int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry)
        return true;
    // A command packs its group into the low 16 bits and its own code into the high 16. The shift
    // is done unsigned so that a set top bit cannot make the code negative.
    const int32_t l = entry->command & 0xFFFF;
    const int32_t h = static_cast<int32_t>(static_cast<uint32_t>(entry->command) >> 16);
    if (menuContext == AM_MenuType_EditMenu)
    {
        if (l == AM_EditMenuCmd_ControlSpecific && (h == kAssignX || h == kAssignY))
        {
            // The assignment opens its own undo step, so it is not wrapped in changeSavedField
            // like the choices below.
            assignFromSelection(h);
            return true;
        }
        // The display mode and the formatters are saved with the skin: each
        // choice is a step of the skin editor's history.
        if (l == AM_EditMenuCmd_Object && h >= kFirstModeCommand && h <= kFirstModeCommand + 2)
        {
            AM_View_EditMenu::changeSavedField(*this, "Display Mode", displayMode,
                                               [this, h] { displayMode = h - kFirstModeCommand; });
            invalidate();
            return true;
        }
        if (l == AM_EditMenuCmd_Object && (h == kFormatterX || h == kFormatterY) && entry->data)
        {
            if (Port* p = getPort(h == kFormatterX ? 0 : kPairs))
                AM_View_EditMenu::changeSavedField(
                    *this, "Value To String", p->formatter,
                    [p, entry]
                    { p->formatter = reinterpret_cast<AM_ValueToStringObject*>(entry->data); });
            invalidate();
            return true;
        }
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    }
    if (menuContext == AM_MenuType_ControlMenu)
    {
        // MIDI learn of port 0 is the base's; other own commands do nothing.
        if (l == AM_EditMenuCmd_ControlSpecific && (h == kLearn || h == kUnlearn))
            return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

void AM_View_MetaXY::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                    void* pointer)
{
    auto* other = dynamic_cast<AM_ViewControl*>(sender);
    // assignMode is shared by every pad, so the pointer tells which pad asked. The pad's own
    // answer is left out, or a selected pad would be assigned to itself.
    if (message == AM_ViewMsg::kAssignFromSelection && pointer == this && assignMode != 0 &&
        other && other != this)
    {
        ParamInfo* parameter = other->getParamInfo(0);
        const int32_t first = assignMode == kAssignX ? 0 : kPairs;
        // Each answering control gives the parameter of its port 0 to the first free port of the
        // axis. After four such answers the axis is full and a fifth changes nothing; a control
        // without a parameter uses up no port.
        for (int32_t i = first; parameter && i < first + kPairs; ++i)
            if (!getParamInfo(i))
            {
                connectParameterPort(i, parameter);
                break;
            }
    }
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// ------------------------------------------------------------ properties

void AM_View_MetaXY::outputControl(std::string* out)
{
    AM_ViewControl::outputControl(out);
    if (!out || displayMode == kNoDisplay)
        return;
    const std::string name = AM_STD::quotableText(getName());
    const char* n = name.c_str();
    // The five float lines share this format. Their names have to match the ones setProperty
    // compares, or the values are not restored when the skin is read.
    const char* line = "\nPROPERTY control='%s' name='%s' id='0' value='%f'";
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='displayMode' id='0' value='%d'", n,
                          displayMode);
    AM_ScriptText::append(*out, line, n, "displayLineWidth", static_cast<double>(lineWidth));
    AM_ScriptText::append(*out, line, n, "displayPaddingHigh", static_cast<double>(paddingHigh));
    AM_ScriptText::append(*out, line, n, "displayPaddingSides", static_cast<double>(paddingSides));
    AM_ScriptText::append(*out, line, n, "controlSensitivityX", static_cast<double>(xSensitivity));
    AM_ScriptText::append(*out, line, n, "controlSensitivityY", static_cast<double>(ySensitivity));
}

void AM_View_MetaXY::outputProperties(std::string* out)
{
    AM_ViewControl::outputProperties(out);
    // This is the reverse of the test in outputControl, so the line width is not written by both.
    if (!out || displayMode != kNoDisplay)
        return;
    // Without a display the display lines above are not written, and the
    // line starts 1.5 wide, not at its property's default: that default set
    // in the inspector is written too, or the skin read again would give the
    // starting width.
    static constexpr AM_InitialValue kInitialValues[] = {{"displayLineWidth", 1.5f}};
    AM_View_Property::writeInitialValueLines(*out, *this, kInitialValues,
                                             static_cast<int32_t>(std::size(kInitialValues)),
                                             "PROPERTY", "control", getName(), 0);
}

void AM_View_MetaXY::setProperty(const char* name, int32_t id, const char* value)
{
    if (name && value)
    {
        // A mode other than 1 or 2 shows no display, because draw tests for just these two.
        if (std::strcmp(name, "displayMode") == 0)
            SScanf(value, "%d", &displayMode);
        else if (std::strcmp(name, "displayLineWidth") == 0)
            SScanf(value, "%f", &lineWidth);
        else if (std::strcmp(name, "displayPaddingHigh") == 0)
            SScanf(value, "%f", &paddingHigh);
        else if (std::strcmp(name, "displayPaddingSides") == 0)
            SScanf(value, "%f", &paddingSides);
        else if (std::strcmp(name, "controlSensitivityX") == 0)
            SScanf(value, "%f", &xSensitivity);
        else if (std::strcmp(name, "controlSensitivityY") == 0)
            SScanf(value, "%f", &ySensitivity);
    }
    // The base gets the property even when it matched above, and also when the name or the value
    // is null.
    AM_ViewControl::setProperty(name, id, value);
    invalidate();
}

int32_t AM_View_MetaXY::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The pad's entries follow those of the base, so the array needs room for six more than the
    // base writes. The entries point straight at this control's fields and are valid as long as
    // the control lives.
    int32_t n = AM_ViewControl::getPropertyDescriptors(d);
    d[n++] = {kInteger, "displayMode", nullptr, &displayMode, 0, 3, 0, 1};
    d[n++] = {kFloat, "displayLineWidth", nullptr, &lineWidth, 0.1f, 5, 0.1f, 0.01f};
    d[n++] = {kFloat, "displayPaddingSides", nullptr, &paddingSides, 0, 50, 0, 0.1f};
    d[n++] = {kFloat, "displayPaddingHigh", nullptr, &paddingHigh, 0, 50, 0, 0.1f};
    d[n++] = {kFloat, "sensitivityX", nullptr, &xSensitivity, 0.1f, 10, 1, 0.1f};
    d[n++] = {kFloat, "sensitivityY", nullptr, &ySensitivity, 0.1f, 10, 1, 0.1f};
    return n;
}
