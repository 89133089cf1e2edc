// The multi knob: ports, zones of the press, drags, the wheel, the value
// menu with MIDI learn, script lines and the drawing with its arcs.
#include "AM_View/Controls/AM_View_MultiKnob.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"

#include <cmath>
#include <cstring>

namespace
{

const uint32_t kValueTypes[] = {AM_ParamType::kFloat, AM_ParamType::kMeta};
const uint32_t kIntegerType[] = {AM_ParamType::kInteger};
// Ports come in pairs: an even port holds a value and the odd port after it the menu for that
// value. The menu code relies on this order, reaching the menu port as selectedPort + 1 and its
// texts as menus[menuPort / 2].
const AM_ViewPortDefinition kMultiPorts[] = {
    {0, "Value", 2, kValueTypes},  {1, "Menu", 1, kIntegerType}, {2, "Aux1", 2, kValueTypes},
    {3, "Menu1", 1, kIntegerType}, {4, "Aux2", 2, kValueTypes},  {5, "Menu2", 1, kIntegerType}};
const AM_SlotName kMultiColours[] = {"positive", "negative", "label"};
const AM_SlotName kMultiGraphics[] = {"MultiKnobBackground", "MultiKnobForeGround",
                                      "MultiKnobForeGround1", "MultiKnobForeGround2"};
// Indices into kMultiColours; the two must keep the same order.
enum Colour : int32_t
{
    kPositive = 0,
    kNegative = 1,
    kLabel = 2,
};
constexpr uint32_t kShift = 1;
constexpr uint32_t kSecondary = 2;
constexpr uint32_t kControlKey = 4;
constexpr uint32_t kBlack = 0x000000FF;
constexpr int32_t kTouchSelect = 1;

// Integer division maps ports 1, 3 and 5 to menus 0, 1 and 2. Value ports have no menu and give
// null.
AM_View_KnobParts::MenuTexts* menuOf(AM_View_KnobParts::MenuTexts* menus, int32_t port)
{
    return port == 1 || port == 3 || port == 5 ? &menus[port / 2] : nullptr;
}

} // namespace

AM_View_MultiKnob::AM_View_MultiKnob(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "MultiKnob", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, kPorts, kMultiPorts, 0, nullptr, 3, kMultiColours, 4, kMultiGraphics,
                            false);
}

AM_ViewControl* AM_View_MultiKnob::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_MultiKnob(viewMan, rect);
}

// The result scales drags: mouseDrag multiplies half the distance moved by it, so a step of 4
// changes the value by 2 per unit of distance.
float AM_View_MultiKnob::wheelStepForRange(float range)
{
    using namespace AM_View_KnobParts;
    static constexpr StepRow kAbove[] = {{190, 4}, {130, 2}};
    return stepForRange(range, kAbove, kFineSteps);
}

// Caches the range, default and current value of an accepted parameter for the input and drawing
// code. With a null parameter or a type the port does not accept, the cached numbers stay as they
// were, but the base class is still told.
void AM_View_MultiKnob::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    const PortDefinition* definition = getPortDefinition(i);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (parameter && definition && definition->accepts(parameter->type))
    {
        minimum[i] = parameter->minValue;
        maximum[i] = parameter->maxValue;
        defaultValue[i] = parameter->defaultValue;
        // Without a provider or a value pointer the port keeps the value it had.
        if (const auto* current = provider ? static_cast<const float*>(provider->getValuePointer(
                                                 static_cast<int32_t>(parameter->ParamID)))
                                           : nullptr)
            value[i] = *current;
        // Port 0 alone sets the step; drags on the other value ports use the same one.
        if (i == 0)
            wheelStep = wheelStepForRange(maximum[0] - minimum[0]);
        if (AM_View_KnobParts::MenuTexts* menu = menuOf(menus, i))
            menu->build(provider, *parameter);
    }
    AM_ViewControl::connectParameterPort(i, parameter);
}

// The new value is read as a float on every port, the integer menu ports included. An index
// outside the ports touches no cached value but is still passed on to the base class.
void AM_View_MultiKnob::setParameterValue(int32_t i, const void* newValue)
{
    if (newValue && i >= 0 && i < kPorts)
        value[i] = *static_cast<const float*>(newValue);
    AM_ViewControl::setParameterValue(i, newValue);
}

void AM_View_MultiKnob::addChild(AM_ViewControl* child, uint32_t layerMask, bool offsetToParent)
{
    AM_ViewControl::addChild(child, layerMask, offsetToParent);
    AM_View_KnobParts::labelChild(child, menus[0].at(value[1]), menuActive != 0);
}

// ------------------------------------------------------------------ input

void AM_View_MultiKnob::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    // The reset is a step of the history of its own, as a knob's is.
    recordParameterUndo(getParamInfo(0));
    // Port 0 is reset wherever the double click lands; a press with the control key resets the
    // port under the pointer instead. The undo step has to be recorded before this change.
    changeParameterValue(0, &defaultValue[0]);
}

// Builds the menu for the port pair chosen by mouseDown, which must have set selectedPort and
// checked the view manager. With a menu parameter bound, its texts are listed above the MIDI
// entry; with only the value parameter bound, the MIDI entries stand alone; with neither, no menu
// opens.
bool AM_View_MultiKnob::openMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    const int32_t menuPort = selectedPort + 1;
    const AM_View_KnobParts::MenuTexts& menu = menus[menuPort / 2];
    if (!getParamInfo(menuPort))
    {
        if (!getParamInfo(selectedPort))
            return false;
        viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    }
    else
    {
        viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
        // Entries count from 0 while the parameter starts at its minimum: with minimum 1 and value
        // 3, entry 2 is ticked.
        const auto current = static_cast<int32_t>(value[menuPort] - menu.minimum);
        for (int32_t k = 0; k < menu.count; ++k)
            AM_View_EditMenu::item(*this, k, menu.texts[static_cast<size_t>(k)].c_str(),
                                   AM_View_EditMenu::checkable(k == current));
        viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    }
    AM_View_EditMenu::item(*this, kMidiLearnValue, "MidiLearn", 0);
    if (!getParamInfo(menuPort))
        AM_View_EditMenu::item(*this, kMidiUnlearnValue, "MidiUnLearn", 0);
    return viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

// In the menu strip the left and right halves belong to ports 2 and 4; elsewhere only the outer
// quarters do and the middle is port 0. For a control 100 wide starting at 0, x = 30 gives port 2
// in the strip and port 0 outside it. Both comparisons are strict, so the exact centre gives port
// 0 in either case.
int32_t AM_View_MultiKnob::portAtPoint(const AM_Point& point)
{
    const float zone = inMenuStrip(point) ? 0.5f : 0.25f;
    if (point.x < bounds.x + bounds.w * zone)
        return 2;
    if (point.x > bounds.x + (1.0f - zone) * bounds.w)
        return 4;
    return 0;
}

bool AM_View_MultiKnob::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // A drag whose release never came ends its gesture first.
    gestures.release(*this);
    pressPoint = point;
    lastPoint = point;
    // Must be set before a menu opens: handleMenuCommand later applies the chosen entry to this
    // port.
    selectedPort = portAtPoint(point);
    if ((modifiers & kSecondary) != 0 || inMenuStrip(point))
        return getViewMan() ? openMenu(point) : false;
    if ((modifiers & kControlKey) != 0)
    {
        // The reset is a complete gesture of its own. Returning false afterwards means no drag
        // starts, so the gesture has to be closed here.
        portGesture(selectedPort, true);
        changeParameterValue(selectedPort, &defaultValue[selectedPort]);
        portGesture(selectedPort, false);
        return false;
    }
    // Fine mode is fixed at the press; mouseDrag ignores its modifiers, so pressing or letting go
    // of shift during a drag changes nothing.
    fine = (modifiers & kShift) != 0 ? 1 : 0;
    dragStartValue = value[selectedPort];
    gestures.hold(*this, {selectedPort});
    sendParameterValue(selectedPort, &value[selectedPort]);
    return true;
}

// Computes the value from the press position and dragStartValue, not from the previous drag event,
// so rounding does not add up over a long drag. It works on selectedPort and the state stored by
// mouseDown.
void AM_View_MultiKnob::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    lastPoint = point;
    const float d = pressPoint.y - point.y;
    // A smaller y raises the value. With wheelStep 4, moving 10 up adds 20, or 0.1 in fine mode.
    float v = dragStartValue + (fine ? d * 0.01f : d * 0.5f * wheelStep);
    const int32_t p = selectedPort;
    v = v < minimum[p] ? minimum[p] : (v > maximum[p] ? maximum[p] : v);
    if (v == value[p])
        return;
    // Rounds to hundredths on the magnitude and then puts the sign back, so both signs round
    // alike: 1.237 becomes 1.24 and -1.237 becomes -1.24.
    const float magnitude = std::trunc(std::fabs(v) * 100.0f + 0.5f) * 0.01f;
    v = v < 0.0f ? -magnitude : magnitude;
    changeParameterValue(p, &v);
    AM_STD::log("Param %d - %f", p, static_cast<double>(v));
}

void AM_View_MultiKnob::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    // The release point counts as a last drag, and must be applied while the gesture is still
    // held.
    mouseDrag(point, modifiers);
    gestures.release(*this);
}

void AM_View_MultiKnob::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)modifiers;
    if (dragging)
    {
        // During a drag the wheel shifts the press point instead of the value, so the offset lasts
        // through later drag events. A delta of 5 moves it by 1, which has the effect of dragging
        // 1 further up.
        pressPoint.y += 0.2f * static_cast<float>(delta);
        mouseDrag(lastPoint, 0);
        return;
    }
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* parameter = getParamInfo(0);
    if (parameter && provider)
        provider->parameterGesture(static_cast<int32_t>(parameter->ParamID), true);
    // Not wheel-driven, so no wheel gesture records the change: each notch
    // is a step of the history, closed after the wheel event.
    recordParameterUndo(parameter);
    // The notch is played as a press, drag and release starting at the centre, which portAtPoint
    // assigns to port 0. Modifiers are passed as 0, so fine mode is off.
    const AM_Point centre{bounds.x + bounds.w * 0.5f, bounds.y + bounds.h * 0.5f};
    // Two units of distance per delta cancel the factor 0.5 in mouseDrag, so a delta of 1 changes
    // the value by exactly one wheelStep before clamping and rounding.
    const AM_Point moved{centre.x, centre.y - 2.0f * static_cast<float>(delta)};
    if (mouseDown(centre, 0))
    {
        mouseDrag(moved, 0);
        mouseUp(moved, 0);
    }
    // Sent even when the press was refused, so the gesture begun above is closed on both paths.
    if (parameter && provider)
        provider->parameterGesture(static_cast<int32_t>(parameter->ParamID), false);
}

// ------------------------------------------------------------------ menus

bool AM_View_MultiKnob::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::begin(*this, point, open))
        return false;
    AM_View_EditMenu::item(*this, kTouchSelect, "touchSelect",
                           AM_View_EditMenu::checkable(touchSelect != 0));
    return AM_View_EditMenu::finish(*this, open);
}

bool AM_View_MultiKnob::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                          int32_t entryIndex, const AM_MenuEntry* entry)
{
    // A missing entry or one without a command counts as handled and does not reach the base
    // class.
    if (!entry || entry->command == 0)
        return true;
    // The command packs two numbers: the low 16 bits tell the kind of command, the high 16 bits
    // the item of this control. 0x00020005 splits into code 5 and item 2.
    const int32_t code = entry->command & 0xFFFF;
    const int32_t v = entry->command >> 16;
    AM_ViewMan* viewMan = getViewMan();
    const ParamInfo* selected = getParamInfo(selectedPort);
    if (menuContext == AM_MenuType_ControlMenu && code == AM_EditMenuCmd_ControlSpecific)
    {
        // The MIDI items share the number space of the menu entries and are tested first, so their
        // ids must stay clear of the entry indices.
        if (v == kMidiLearnValue || v == kMidiUnlearnValue)
        {
            if (selected && viewMan && v == kMidiLearnValue)
                viewMan->startMidiLearn(static_cast<int32_t>(selected->ParamID));
            else if (selected && viewMan)
                viewMan->unlearnMidiController(static_cast<int32_t>(selected->ParamID));
            return true;
        }
        const int32_t menuPort = selectedPort + 1;
        if (getParamInfo(menuPort) && v >= 0 && v < menus[menuPort / 2].count)
        {
            // Turns the entry index back into a parameter value: with minimum 1, entry 2 sets 3.
            const float chosen = minimum[menuPort] + static_cast<float>(v);
            changeParameterValue(menuPort, &chosen);
        }
        return true;
    }
    if (menuContext == AM_MenuType_EditMenu && code == AM_EditMenuCmd_ControlSpecific &&
        v == kTouchSelect)
    {
        touchSelect ^= 1;
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// ----------------------------------------------------------- script lines

void AM_View_MultiKnob::outputControl(std::string* out)
{
    AM_ViewControl::outputControl(out);
    if (!out)
        return;
    // The string must outlive all the appends below, since n points into it.
    const std::string name = AM_STD::quotableText(getName());
    const char* n = name.c_str();
    // Written only when the flag is off. setProperty reacts to "NO" alone, so a script without
    // this line leaves the flag as it is.
    if (!touchSelect)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='touchSelect' id='0' value='NO'",
                              n);
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='TextAlignment' id='%d' value='%d'",
                          n, 0, textAlignment);
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='TextVAlignment' id='%d' value='%d'",
                          n, 0, textVAlignment);
    // Sizes and offsets are written with two decimals, so anything finer is lost when the script
    // is read back.
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='TextSize' id='%d' value='%.2f'", n,
                          0, static_cast<double>(textSize));
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='TextVOffset' id='%d' value='%.2f'",
                          n, 0, static_cast<double>(textVOffset));
}

// Reads back the lines outputControl writes, so the names in both must match. The id plays no part
// in choosing the field, and the base class receives every property, including those taken here.
void AM_View_MultiKnob::setProperty(const char* name, int32_t id, const char* text)
{
    if (name && text)
    {
        if (std::strcmp(name, "touchSelect") == 0 && std::strcmp(text, "NO") == 0)
            touchSelect = 0;
        else if (std::strcmp(name, "TextAlignment") == 0)
            SScanf(text, "%d", &textAlignment);
        else if (std::strcmp(name, "TextVAlignment") == 0)
            SScanf(text, "%d", &textVAlignment);
        else if (std::strcmp(name, "TextSize") == 0)
            SScanf(text, "%f", &textSize);
        else if (std::strcmp(name, "TextVOffset") == 0)
            SScanf(text, "%f", &textVOffset);
    }
    AM_ViewControl::setProperty(name, id, text);
}

// ---------------------------------------------------------------- drawing

bool AM_View_MultiKnob::auxArc(int32_t port, float& start, float& end, bool& positive) const
{
    // Finds the angles of one aux arc. t is the value as a signed fraction of the limit on its own
    // side: 5 with maximum 10 gives 0.5, -5 with minimum -10 gives -0.5. A limit of 0 leaves t at
    // 0, which avoids the division and draws no arc.
    const float v = value[port];
    positive = v > 0.0f;
    float t = 0.0f;
    if (positive && maximum[port] != 0.0f)
        t = v / maximum[port];
    else if (!positive && minimum[port] != 0.0f)
        t = v / std::fabs(minimum[port]);
    if (t == 0.0f)
        return false;
    // Each arc spans up to 90 degrees plus one degree past its fixed end. On port 2, t = 0.5 gives
    // -136 to -90 and t = -0.5 gives -90 to -44, so the two signs grow from opposite ends.
    if (port == 2)
    {
        start = t > 0.0f ? -136.0f : t * 90.0f - 45.0f;
        end = t > 0.0f ? t * 90.0f - 135.0f : -44.0f;
        return true;
    }
    // With the sign flipped, port 4 at half its maximum gives 44 to 90, and at half its minimum 90
    // to 136.
    t = -t;
    start = t <= 0.0f ? 44.0f : 135.0f - t * 90.0f;
    end = t <= 0.0f ? 45.0f - t * 90.0f : 136.0f;
    return true;
}

void AM_View_MultiKnob::draw(AM_Context* context)
{
    if (!context)
        return;
    const float w = bounds.w;
    if (AM_Graphic* background = getGraphic(0))
        background->paintSimple(context, bounds, 1.0f);
    if (AM_Graphic* foreground = getGraphic(1))
    {
        // The foreground picture is chosen by the value's place in its range, from 0 to 1; an
        // empty range shows position 0 instead of dividing by zero.
        const float range = maximum[0] - minimum[0];
        foreground->paintSimple(context,
                                {bounds.x + w / 4, bounds.y + w / 4, w / 2, bounds.h - w / 2},
                                range != 0.0f ? (value[0] - minimum[0]) / range : 0.0f);
    }
    AM_Colour* positive = getColour(kPositive);
    AM_Colour* negative = getColour(kNegative);
    const AM_Point centre{bounds.x + w * 0.5f, bounds.y + bounds.h * 0.5f};
    for (int32_t port : {2, 4})
    {
        float start = 0.0f;
        float end = 0.0f;
        bool isPositive = false;
        // Both colours are needed: if either is missing, neither arc is drawn, whatever the sign
        // of its value.
        if (!positive || !negative || !auxArc(port, start, end, isPositive))
            continue;
        context->setPaint(isPositive ? positive : negative);
        // The two radii follow the control's width: a width of 80 gives 30 and 35.
        context->drawArc(centre, w * 0.5f * 0.75f, w * 0.5f * 0.875f, start, end);
    }
    context->setFontSize(textSize);
    if (AM_Colour* label = getColour(kLabel))
        context->setPaint(label);
    else
        context->setColour(kBlack);
    const float top = bounds.y + bounds.h - 15.0f;
    if (const char* text = menus[1].at(value[3]))
        context->drawText(text, {bounds.x, top, w / 2, 12}, textAlignment, textVAlignment);
    if (const char* text = menus[2].at(value[5]))
        context->drawText(text, {bounds.x + w / 2, top, w / 2, 12}, textAlignment, textVAlignment);
}
