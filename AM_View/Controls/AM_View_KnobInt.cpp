// The rotary switch: its integer port with the value texts, the value hint,
// the stepped drag, the wheel, the value menu, the drawing within a part of
// the graphics' turn and its script lines.
#include "AM_View/Controls/AM_View_KnobInt.h"

#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/AM_ValueToStringObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Parameter types the value port takes. connectParameterPort asks the port definition whether it
// accepts a type before it copies a range, so a type added here must also cope with whole-number
// steps.
const uint32_t kValueTypes[] = {AM_ParamType::kInteger, AM_ParamType::kMeta};
const uint32_t kTargetTypes[] = {AM_ParamType::kFloat, 2052};
// Each row gives port number, script name, length of the type list and the list itself. The
// lengths are written by hand and must follow the arrays above; the constructor likewise passes
// the number of rows as a literal 2.
const AM_ViewPortDefinition kSwitchPorts[] = {{0, "Knob Value", 2, kValueTypes},
                                              {1, "Mod Target", 2, kTargetTypes}};
// The order matters: draw fetches these by index, 0 for the still background, 1 and 2 for the two
// that follow the value.
const AM_SlotName kSwitchGraphics[] = {"KnobBackground", "KnobForeGround", "KnobForePointer"};

constexpr uint32_t kSecondary = 2;
constexpr uint32_t kControlKey = 4;
// Marks a menu command as a choice of value. The mark sits in the low 16 bits and the entry's
// position in the upper 16, so entry 3 arrives as 3 * 65536 + 23 = 196631.
constexpr int32_t kValueCommand = 23;
// For a reference parameter, this position in the upper 16 bits stands for "no selection" and is
// sent as -1.
constexpr int32_t kNoneValue = 65535;
// Whole numbers beyond this are no values of a switch (and no int32_t).
constexpr float kLargestValue = 1.0e9f;

using AM_View_ControlMenus::kResends;

} // namespace

AM_View_KnobInt::AM_View_KnobInt(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "Rotary Switch", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setWheelDriven(true);
    setupColoursAndGraphics(0, 2, kSwitchPorts, 0, nullptr, 0, nullptr, 3, kSwitchGraphics, false);
}

AM_ViewControl* AM_View_KnobInt::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_KnobInt(viewMan, rect);
}

void AM_View_KnobInt::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                     void* pointer)
{
    if (message == AM_ViewMsg::kLinkTarget)
        AM_View_ControlMenus::offerAsLinkTarget(this, sender, argument, pointer);
    else
        AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// ------------------------------------------------------------------ ports

void AM_View_KnobInt::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    // The range and texts are replaced before the base class connects the port, so anything that
    // call triggers in this class already works with the new parameter. Ports or types that fail
    // the test leave the old range as it was.
    const PortDefinition* definition = getPortDefinition(i);
    if (i == kValuePort && parameter && definition && definition->accepts(parameter->type))
    {
        // A meta parameter turns in whole steps over its own range as an
        // integer one does: without its range the switch would stop at 0
        // (half a macro's range) and reset it to 50. Only an integer
        // parameter names its values; a meta one bound in place of one
        // keeps none of its names.
        minimum = static_cast<int32_t>(parameter->minValue);
        // The casts cut fractions towards zero, so a maximum of 7.9 gives a last step of 7.
        maximum = static_cast<int32_t>(parameter->maxValue);
        defaultValue = static_cast<int32_t>(parameter->defaultValue);
        // The count must be 0 whenever there is no table: addValueItems tests only the count
        // before it indexes valueTexts.
        valueTextCount = 0;
        valueTexts = parameter->type == AM_ParamType::kInteger
                         ? AM_View_ControlMenus::buildValueTexts(this, *parameter, valueTextCount)
                         : nullptr;
    }
    AM_ViewControl::connectParameterPort(i, parameter);
    // The base names the parameter on the caption, which for a switch is
    // its value label: a port bound anew (another module's parameter, an
    // undo of that) shows its value there again, not the parameter's name.
    if (i == kValuePort && parameter && getParamInfo(kValuePort) == parameter)
        showValueText();
}

// Takes over a value for the switch: the base class handles it first, then it is converted,
// rounded to a whole step and kept in value. The labels are rewritten only when that step differs
// from the one shown.
void AM_View_KnobInt::setParameterValue(int32_t i, const void* newValue)
{
    // The modulation target port has no position on the switch, so its values are ignored.
    if (i != kValuePort)
        return;
    AM_ViewControl::setParameterValue(i, newValue);
    if (!newValue)
        return;
    // The engine's value, not the one passed: a host's value outside the
    // range (or not a number) is what the engine clamped or refused.
    const float* current = engineFloat(kValuePort);
    // Mode 1 converts from the engine's scale to the control's. Adding 0.5 and taking the floor
    // rounds halves upwards: 2.5 becomes 3 and -2.5 becomes -2.
    const float v = std::floor(
        convertValue(kValuePort, 1, current ? *current : *static_cast<const float*>(newValue)) +
        0.5f);
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused too. The previous value then stays.
    if (!(std::fabs(v) < kLargestValue))
        return;
    const int32_t shown = value;
    value = static_cast<int32_t>(v);
    if (value != shown)
        showValueText();
}

// The labels that show the value (those addChild locked) follow every
// change, whether it came from the editor or from the host.
void AM_View_KnobInt::showValueText()
{
    // Without a text for the current value the labels keep what they last showed.
    const char* text = currentText();
    if (!text)
        return;
    for (AM_ViewControl* child = getFirstChildControl(); child; child = child->getNextControl())
        if (auto* label = dynamic_cast<AM_View_Label*>(child); label && label->isTextLocked())
            label->setText(text);
}

// Finds the text by distance from the minimum: with a minimum of 1, value 3 reads entry 2. Returns
// null when there is no table or the value lies outside it, and callers must expect that. The
// pointer belongs to valueTexts, so it must not be kept across a new connection of the value port.
const char* AM_View_KnobInt::currentText() const
{
    const auto index = static_cast<int32_t>(std::floor(static_cast<float>(value - minimum) + 0.5f));
    return valueTexts && index >= 0 && index < valueTextCount
               ? valueTexts[static_cast<size_t>(index)].c_str()
               : nullptr;
}

void AM_View_KnobInt::postHint()
{
    const ParamInfo* parameter = getParamInfo(kValuePort);
    if (!parameter)
        return;
    // Zeroed so that the hint is a valid empty string when no formatter is found below.
    char text[40] = {};
    const float shown = static_cast<float>(value);
    // A listed name wins over everything else; a reference parameter without one goes to the
    // formatter, and the rest show the plain number.
    if (const char* listed = currentText())
        AM_STD::sprintv(text, "%s", listed);
    else if (parameter->type == AM_ParamType::kReference)
    {
        AM_ViewMan* viewMan = getViewMan();
        if (AM_ValueToStringObject* formatter = viewMan->findValueToStringObject("generic"))
            formatter->valueToString(viewMan, parameter, &shown, text, sizeof text);
    }
    else
        AM_STD::sprintv(text, "%d", static_cast<int32_t>(std::floor(shown + 0.5f)));
    AM_View_ControlMenus::postValueHint(this, parameter, text);
}

void AM_View_KnobInt::changeParameterValue(int32_t i, const float* newValue)
{
    // postHint reads the member value, not newValue, so it has to run after the base class has
    // dealt with the change.
    AM_ViewControl::changeParameterValue(i, newValue);
    if (i == kValuePort)
        postHint();
}

void AM_View_KnobInt::updateValueString(int32_t i, const void* shown)
{
    if (i == kValuePort)
        postHint();
    else
        AM_ViewControl::updateValueString(i, shown);
}

// Hands a value to the value port without writing the member value itself; setParameterValue is
// the place that does so.
void AM_View_KnobInt::send(float v)
{
    changeParameterValue(kValuePort, &v);
}

// ------------------------------------------------------------------ input

float AM_View_KnobInt::stepTravel() const
{
    // Pixels the pointer must move for one step. With stepSize 20 and a range of 0 to 10,
    // constSteps 1 gives 20 pixels per step, while any other setting spreads the 20 pixels over
    // the whole range, 2 per step. A range of zero counts as one step to avoid dividing by zero.
    const int32_t n = maximum - minimum > 0 ? maximum - minimum : 1;
    return constSteps == 1 ? static_cast<float>(stepSize)
                           : static_cast<float>(stepSize) / static_cast<float>(n);
}

// Works from the press point rather than the previous event, so rounding does not add up during a
// drag. Screen y grows downwards, hence moving up raises the value: from 3, 50 pixels up at 20 per
// step gives 5.5, returned unrounded. std::clamp requires that minimum is not above maximum.
float AM_View_KnobInt::dragValue(float pointY) const
{
    const float s = stepTravel();
    const float v =
        static_cast<float>(dragStartValue) + (s > 0.0f ? (pressPoint.y - pointY) / s : 0);
    return std::clamp(v, static_cast<float>(minimum), static_cast<float>(maximum));
}

bool AM_View_KnobInt::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // A drag whose release never came ends its gesture first.
    gestures.release(*this);
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    // Remembered until the release: while it is set, mouseDrag does nothing and the wheel steps as
    // if no drag were running.
    menuPress = (modifiers & kSecondary) != 0 ? 1 : 0;
    if (menuPress)
    {
        viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
        // A parameter with too wide a range gets no value entries, only those collected for the
        // ports.
        if (getParamInfo(kValuePort) && maximum - minimum < kMenuRange)
        {
            addValueItems();
            viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
        }
        collectPortParams(0);
        return viewMan->showMenu(this, AM_MenuType_ControlMenu);
    }
    pressPoint = point;
    lastPoint = point;
    // Baseline for dragValue. It must be set on each press, or the first move would jump to a
    // position counted from an older drag.
    dragStartValue = value;
    const bool reset = (modifiers & kControlKey) != 0;
    const float v = convertValue(kValuePort, 0, static_cast<float>(reset ? defaultValue : value));
    // A reset ends with the press: its gesture frames the value it sends.
    gestures.hold(*this, {kValuePort});
    // An ordinary press also sends the current value, inside the gesture opened just above; that
    // gesture stays open until mouseUp.
    changeParameterValue(kValuePort, &v);
    sendParameterValue(kValuePort, &v);
    if (reset)
        gestures.release(*this);
    // False after a reset, because its gesture is already closed and no drag should build on it.
    return !reset;
}

void AM_View_KnobInt::mouseDrag(const AM_Point& point, uint32_t)
{
    if (menuPress)
        return;
    // Kept for mouseWheel, which has no pointer position of its own.
    lastPoint = point;
    send(dragValue(point.y));
}

void AM_View_KnobInt::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    AM_ViewControl::mouseUp(point, modifiers);
    menuPress = 0;
    gestures.release(*this);
}

void AM_View_KnobInt::mouseWheel(int32_t delta, uint32_t)
{
    AM_STD::log("Wheel: %d", delta);
    const ParamInfo* parameter = getParamInfo(kValuePort);
    recordParameterUndo(parameter, true);
    // Only the direction counts: a delta of 3 is still one step, and anything not above 0 steps
    // down.
    const int32_t d = delta > 0 ? 1 : -1;
    if (!dragging || menuPress)
    {
        // Past an end the switch stays: nothing goes to the engine or the
        // host.
        const int32_t next = std::clamp(value + d, minimum, maximum);
        if (next != value)
            send(static_cast<float>(next));
        return;
    }
    // During a drag the baseline moves instead of the value, otherwise the next pointer move would
    // undo the notch. With a start of 4 and the pointer 40 pixels up at 20 per step, one notch up
    // makes the start 5 and the result 7.
    dragStartValue = std::clamp(dragStartValue + d, minimum, maximum);
    send(dragValue(lastPoint.y));
}

void AM_View_KnobInt::mouseDoubleClick(const AM_Point&, uint32_t)
{
    // In the skin editor presses edit the skin: no reset to the default.
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
        return;
    const ParamInfo* parameter = getParamInfo(kValuePort);
    // Recorded before the value is sent, while the old one is still in place.
    recordParameterUndo(parameter);
    send(convertValue(kValuePort, 0, static_cast<float>(defaultValue)));
}

bool AM_View_KnobInt::mouseEnter(const AM_Point&, const AM_Point&)
{
    const ParamInfo* parameter = getParamInfo(kValuePort);
    if (parameter && (parameter->flags & AM_View_ControlMenus::kNoValueHint) != 0)
        return false;
    postHint();
    return true;
}

// ------------------------------------------------------------------ menus

int32_t AM_View_KnobInt::addValueItems()
{
    AM_ViewMan* viewMan = getViewMan();
    const ParamInfo* parameter = getParamInfo(kValuePort);
    if (!viewMan || !parameter)
        return 0;
    const auto low = static_cast<int32_t>(parameter->minValue);
    // Both ends count, so a range of 0 to 7 has 8 entries.
    const auto count = static_cast<int32_t>(parameter->maxValue) - low + 1;
    int32_t checked = 0;
    for (int32_t k = 0; k < count && k < valueTextCount; ++k)
    {
        const char* text = valueTexts[static_cast<size_t>(k)].c_str();
        // A hidden entry is left out but k still advances, so the commands of the entries after it
        // keep pointing at the right values.
        if (std::strcmp(text, "#hidden") == 0)
            continue;
        // A parameter that resends gets no check mark, since choosing its current entry again is
        // an action in its own right; handleMenuCommand sends it even when unchanged.
        const bool on = low + k == value && (parameter->flags & kResends) == 0;
        const int32_t id = viewMan->addMenuItem(0, AM_menuCommand(k, kValueCommand), text, this,
                                                AM_View_ControlMenus::checkable(on), 0);
        if (on)
            checked = id;
    }
    return checked;
}

bool AM_View_KnobInt::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                        int32_t entryIndex, const AM_MenuEntry* entry)
{
    // Entries with command 0, such as the separator, count as handled and change nothing.
    if (!entry || entry->command == 0)
        return true;
    if (menuContext != AM_MenuType_ControlMenu)
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    const ParamInfo* parameter = getParamInfo(kValuePort);
    if ((entry->command & 0xFFFF) != kValueCommand || !parameter)
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    // The shift is applied before the mask. For position 65535 the command is a negative number
    // and the shift carries the sign along; the mask brings back 65535.
    const int32_t k = entry->command >> 16 & 0xFFFF;
    // Reverses the numbering of addValueItems: with a minimum of -2, entry 3 means value 1. For a
    // reference parameter the position is the value itself.
    float v = static_cast<float>(k + minimum);
    if (parameter->type == AM_ParamType::kReference)
        v = k == kNoneValue ? -1.0f : static_cast<float>(k);
    v = std::floor(v + 0.5f);
    if (v != static_cast<float>(value) || (parameter->flags & kResends) != 0)
    {
        AM_STD::log("ParameterValueSet ( 0, &inValue ); %f", static_cast<double>(v));
        send(v);
    }
    return true;
}

bool AM_View_KnobInt::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::title(*this, point, open))
        return false;
    // Passes false whatever the caller asked for; the wish to open goes to finish, after the
    // entries have been added.
    AM_ViewControl::buildContextMenu(point, false);
    return AM_View_EditMenu::finish(*this, open);
}

void AM_View_KnobInt::addChild(AM_ViewControl* child, uint32_t layerMask, bool offsetToParent)
{
    AM_ViewControl::addChild(child, layerMask, offsetToParent);
    auto* label = dynamic_cast<AM_View_Label*>(child);
    const char* text = currentText();
    // A label is taken over only if the current value has a text at this moment. The lock set
    // below is also the mark by which showValueText finds the label later.
    if (!label || !valueTexts || !text)
        return;
    label->setTextLocked(true);
    label->setText(text);
}

// ---------------------------------------------------------------- drawing

float AM_View_KnobInt::graphicValue() const
{
    // Maps the value into the part of the turn between the two angle settings, given in percent.
    // With a range of 0 to 4, value 1 and angles 10 and 90 the result is 0.1 + 0.25 * 0.8 = 0.3.
    // An empty range divides by 1 instead of 0.
    const int32_t range = maximum - minimum != 0 ? maximum - minimum : 1;
    const float p = static_cast<float>(value - minimum) / static_cast<float>(range);
    return angleValue1 / 100.0f + p * (angleValueN - angleValue1) / 100.0f;
}

void AM_View_KnobInt::draw(AM_Context* context)
{
    const float g = graphicValue();
    // Sets a blend mode for one graphic and then restores the context's own, so it does not leak
    // into later drawing. A blend of 0 keeps the mode already in force.
    const auto paint = [&](AM_Graphic* graphic, float at, int32_t blend)
    {
        if (!graphic)
            return;
        const int kept = context->getBlendMode();
        if (blend > 0)
            context->setBlendMode(blend);
        graphic->paintSimple(context, bounds, at);
        if (blend > 0)
            context->setBlendMode(kept);
    };
    paint(getGraphic(0), 1.0f, 0);
    paint(getGraphic(1), g, foreGroundBlend);
    paint(getGraphic(2), g, pointerBlend);
}

// --------------------------------------------------------- script lines

int32_t AM_View_KnobInt::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The base class fills the front of the array and returns its count; the entries here follow
    // on, so the caller's array needs room for both. They hold the addresses of this control's
    // members and must not outlive it.
    int32_t n = AM_ViewControl::getPropertyDescriptors(d);
    d[n++] = {kInteger, "foreGroundBlend", nullptr, &foreGroundBlend, 0, 12, 0, 1};
    d[n++] = {kInteger, "pointerBlend", nullptr, &pointerBlend, 0, 12, 0, 0.01f};
    d[n++] = {kInteger, "constSteps", nullptr, &constSteps, 0, 1, 1, 1};
    d[n++] = {kInteger, "stepSize", nullptr, &stepSize, 1, 400, 20, 1};
    d[n++] = {kFloat, "angleValue1", nullptr, &angleValue1, 0, 100, 0, 0.5f};
    d[n++] = {kFloat, "angleValueN", nullptr, &angleValueN, 0, 100, 100, 0.5f};
    return n;
}

void AM_View_KnobInt::outputControl(std::string* out)
{
    AM_ViewControl::outputControl(out);
    if (!out)
        return;
    // The name is placed between single quotes in each line, so it is first made fit for quoting.
    const std::string name = AM_STD::quotableText(getName());
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='constSteps' id='0' value='%d'",
                          name.c_str(), constSteps);
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='stepSize' id='0' value='%d'",
                          name.c_str(), stepSize);
    // Angles are written with two decimals: 33.333 reads back as 33.33. The property names must
    // match those compared in setProperty, or a saved setting is lost on loading.
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='angleValue1' id='0' value='%.2f'",
                          name.c_str(), static_cast<double>(angleValue1));
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='angleValueN' id='0' value='%.2f'",
                          name.c_str(), static_cast<double>(angleValueN));
}

void AM_View_KnobInt::setProperty(const char* name, int32_t id, const char* text)
{
    AM_ViewControl::setProperty(name, id, text);
    if (!name || !text)
        return;
    // Not limited to 0 and 1 here; stepTravel compares with exactly 1, so any other number acts
    // like 0.
    if (std::strcmp(name, "constSteps") == 0)
        SScanf(text, "%d", &constSteps);
    else if (std::strcmp(name, "stepSize") == 0)
    {
        SScanf(text, "%d", &stepSize);
        // A travel of 0 pixels per step would divide by zero.
        stepSize = std::clamp(stepSize, 1, 400);
    }
    else if (std::strcmp(name, "angleValue1") == 0)
        SScanf(text, "%f", &angleValue1);
    else if (std::strcmp(name, "angleValueN") == 0)
        SScanf(text, "%f", &angleValueN);
}
