// The record knob: ports, the press, drag and release with and without
// recording, the tick that advances the step, the checked step writes, its
// menus, script lines and drawing.
#include "AM_View/Controls/RecKnob.h"

#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

const uint32_t kValueTypes[] = {AM_ParamType::kFloat, AM_ParamType::kMeta};
const uint32_t kIntegerType[] = {AM_ParamType::kInteger};
const uint32_t kMeterType[] = {AM_ParamType::kMeter};
// The port numbers are what the code below uses as kValuePort, kMenuPort, kRecParamPort and
// kRecStepPort. The last one takes only a meter, whose value the timer reads as the current step.
const AM_ViewPortDefinition kRecKnobPorts[] = {{0, "Value", 2, kValueTypes},
                                               {1, "Menu", 1, kIntegerType},
                                               {2, "RecParam", 2, kValueTypes},
                                               {3, "RecStep", 1, kMeterType}};
const AM_SlotName kRecKnobGraphics[] = {"Rec_KnobBackground", "Rec_KnobForeGround"};

// These four are bits of the modifiers given to mouseDown. kFineStepsFlag is a bit of a
// parameter's flags instead, so the shared value 1 is no clash.
constexpr uint32_t kShift = 1;
constexpr uint32_t kSecondary = 2;
constexpr uint32_t kControlKey = 4;
constexpr uint32_t kAlt = 8;
constexpr uint32_t kFineStepsFlag = 0x1;
constexpr int32_t kIgnoredMenuValue = 200;
constexpr int32_t kOffsetCommand = 1;
// No value is ever 1000 here: the first write of a recording always happens.
constexpr float kNothingWritten = 1000.0f;
// A step counter beyond this is no counter of steps.
constexpr float kStepLimit = 1.0e9f;

// Tests the lower bound first and accepts bounds in any order, where std::clamp requires low not
// to exceed high. With low 10 and high 0, a v of 5 returns 10.
float clampTo(float v, float low, float high)
{
    return v < low ? low : (v > high ? high : v);
}

// The share of the range the value stands at; 0 for an empty range.
float position(float v, float low, float high)
{
    return high > low ? (v - low) / (high - low) : 0.0f;
}

} // namespace

AM_View_Rec_Knob::AM_View_Rec_Knob(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "Rec_Knob", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The counts must match the tables: 4 ports and 2 graphics. The control has no colours, so
    // draw works with the graphics alone.
    setupColoursAndGraphics(0, 4, kRecKnobPorts, 0, nullptr, 0, nullptr, 2, kRecKnobGraphics, true);
}

AM_ViewControl* AM_View_Rec_Knob::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Rec_Knob(viewMan, rect);
}

// Chooses the step table for a parameter's range; the fine rows take part only when the descriptor
// carries the flag. The result scales the coarse drag in mouseDrag.
float AM_View_Rec_Knob::wheelStepForRange(float range, uint32_t descriptorFlags)
{
    using namespace AM_View_KnobParts;
    static constexpr StepRow kAbove[] = {{190, 4}, {130, 2}};
    if ((descriptorFlags & kFineStepsFlag) == 0)
        return stepForRange(range, kAbove, {});
    return stepForRange(range, kAbove, kFineSteps);
}

// ------------------------------------------------------------------ ports

void AM_View_Rec_Knob::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    const PortDefinition* definition = getPortDefinition(i);
    // A parameter the port refuses must leave range, default, step and menu as they are, since it
    // will not be the one this knob controls.
    if (parameter && definition && definition->accepts(parameter->type))
    {
        if (i == kValuePort)
        {
            minimum = parameter->minValue;
            maximum = parameter->maxValue;
            defaultValue = parameter->defaultValue;
            // Worked out from the range stored just above, so it has to follow those assignments.
            wheelStep = wheelStepForRange(maximum - minimum, parameter->flags);
        }
        else if (i == kMenuPort)
        {
            AM_ViewMan* viewMan = getViewMan();
            menu.build(viewMan ? viewMan->getViewInterface() : nullptr, *parameter);
        }
    }
    AM_ViewControl::connectParameterPort(i, parameter);
}

void AM_View_Rec_Knob::setParameterValue(int32_t i, const void* newValue)
{
    if (i == kValuePort && newValue)
        value = *static_cast<const float*>(newValue);
    if (i == kMenuPort && newValue)
        menuValue = *static_cast<const float*>(newValue);
    AM_ViewControl::setParameterValue(i, newValue);
    // Only the menu port yields a text. A new knob value, or a menu value for which the menu has
    // no text, leaves the label and menuActive as they were.
    const char* text = i == kMenuPort ? menu.at(menuValue) : nullptr;
    if (!text)
        return;
    // Kept even when there is no child yet, because addChild uses it to label one that arrives
    // later.
    menuActive = AM_View_KnobParts::isActiveText(text) ? 1 : 0;
    if (AM_ViewControl* child = getFirstChildControl())
    {
        setParentLabelText(menuActive ? text : AM_View_KnobParts::kInactiveText);
        child->invalidate();
    }
}

void AM_View_Rec_Knob::addChild(AM_ViewControl* child, uint32_t layerMask, bool offsetToParent)
{
    AM_ViewControl::addChild(child, layerMask, offsetToParent);
    // Follows the base call, so the child already belongs to the knob when it is labelled. The
    // menu value may have been set before the child existed, and setParameterValue had no label to
    // fill then.
    AM_View_KnobParts::labelChild(child, menu.at(menuValue), menuActive != 0);
}

// ------------------------------------------------------------------ input

void AM_View_Rec_Knob::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    // In the skin editor presses edit the skin: no reset to the default.
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
        return;
    // The view manager closes the record after the double click: the reset
    // is one step of the history.
    recordParameterUndo(getParamInfo(kValuePort));
    changeParameterValue(kValuePort, &defaultValue);
}

// Sorts the press by modifier, and the order of the tests decides: Alt starts a recording even
// with Control held, Control resets the value, and anything else starts a normal drag, fine with
// Shift.
bool AM_View_Rec_Knob::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // A drag whose release never came ends its gesture first.
    gestures.release(*this);
    dragStartPoint = point;
    // Without a menu parameter a secondary press is not taken. With one connected it continues
    // through the tests below.
    if ((modifiers & kSecondary) != 0 && !getParamInfo(kMenuPort))
        return false;
    if ((modifiers & kAlt) != 0)
    {
        // 1 means armed: recordStep writes nothing until the timer raises this to 2. The recording
        // therefore begins on a step computed from the counter and not on one left from an earlier
        // take.
        recording = 1;
        // A recording measures its drag from 0, not from the present value of the target or of the
        // knob.
        dragStartValue = 0.0f;
        recordValue = 0.0f;
        fine = 0;
        // Together with the step of -1 this makes the repeat test in recordStep fail the first
        // time, so the first value is written even if it equals the last one of the previous
        // recording.
        lastWrittenValue = kNothingWritten;
        lastWrittenStep = -1;
        // Done before anything is recorded, as the writes of recordStep add no undo records
        // themselves.
        recordStepsUndo();
        gestures.hold(*this, {kRecParamPort});
        invalidate();
        return true;
    }
    if ((modifiers & kControlKey) != 0)
    {
        // The reset is a complete gesture of its own, opened and closed around the one write. It
        // returns false and holds no gesture for a later release.
        portGesture(kValuePort, true);
        changeParameterValue(kValuePort, &defaultValue);
        portGesture(kValuePort, false);
        return false;
    }
    fine = (modifiers & kShift) != 0 ? 1 : 0;
    dragStartValue = value;
    // The gesture is held before the value is sent, so that this first send already lies inside
    // it.
    gestures.hold(*this, {kValuePort});
    sendParameterValue(kValuePort, &value);
    return true;
}

void AM_View_Rec_Knob::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // Upward movement is positive, since screen y grows downwards. The distance runs from the
    // press point, not from the last drag, so rounding does not add up over a long drag.
    const float d = dragStartPoint.y - point.y;
    // 10 pixels up with a wheelStep of 2 change the value by 10 * 0.5 * 2 = 10; in fine mode they
    // change it by 0.1, whatever the step is.
    const float change = fine ? d * 0.01f : d * 0.5f * wheelStep;
    if (!recording)
    {
        const float v = clampTo(dragStartValue + change, minimum, maximum);
        // An unchanged value is not sent again, for instance while the pointer moves on beyond the
        // end of the range.
        if (v != value)
            changeParameterValue(kValuePort, &v);
        return;
    }
    if (const ParamInfo* target = getParamInfo(kRecParamPort))
    {
        // The limits are those of the recorded parameter, not of the knob's own value. The result
        // is kept even while the recording is only armed, so the first tick writes the latest
        // position.
        recordValue = clampTo(dragStartValue + change, target->minValue, target->maxValue);
        recordStep();
    }
}

void AM_View_Rec_Knob::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    // The last movement is handled while recording is still set. With the flag cleared first, the
    // final point of a recording would be written to the knob's own value.
    mouseDrag(point, modifiers);
    recording = 0;
    gestures.release(*this);
}

// Each tick during a recording works out the step after the one the counter shows and writes the
// held value there, so a still pointer also fills every step the ticks reach.
void AM_View_Rec_Knob::timer()
{
    if (!isVisible(true) || recording < 1)
        return;
    recording = 2;
    const ParamInfo* counter = getParamInfo(kRecStepPort);
    const auto* current =
        static_cast<const float*>(AM_ViewControl::getPortValuePointer(kRecStepPort));
    if (!counter || !current)
        return;
    float c = *current + 1.0f;
    // Past the end it wraps to the start: with a counter of 0 to 15, a reading of 15 becomes 16
    // and then 0, while a reading of 3 gives step 4.
    if (c > counter->maxValue)
        c = counter->minValue;
    step = static_cast<int32_t>(std::trunc(c));
    // Ticks that come faster than the steps do no harm: recordStep skips a step and value it has
    // just handled.
    recordStep();
}

// Finds the parameter that belongs to a step: step 0's ID plus step times offset, so ID 100 with
// offset 4 puts step 3 at 112. Null means no target. The sum is made in 64 bits, so a large step
// or offset cannot overflow before the range check.
const ParamInfo* AM_View_Rec_Knob::stepParameter(int32_t atStep, int64_t* index)
{
    const ParamInfo* first = getParamInfo(kRecParamPort);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!first || !provider)
        return nullptr;
    // The offset comes from the skin and the step from the engine: the
    // target is written only when it is a parameter of step 0's module.
    const int64_t target = static_cast<int64_t>(first->ParamID) +
                           static_cast<int64_t>(atStep) * static_cast<int64_t>(recParamOffset);
    // Set before the checks, because recordStep logs the number when the target is turned down. It
    // stays untouched only when the first parameter or the interface is absent.
    if (index)
        *index = target;
    const ParamInfo* written = target >= 0 && target < provider->getNumParameters(false)
                                   ? provider->getParamInfo(static_cast<int32_t>(target), false)
                                   : nullptr;
    // The ID may be valid and still lie in the neighbouring module; comparing the module index
    // keeps a recording from running over into it.
    return written && written->moduleIndex == first->moduleIndex ? written : nullptr;
}

void AM_View_Rec_Knob::recordStepsUndo()
{
    // The press's record holds the control's own ports, step 0's parameter
    // among them; the other steps the counter can reach join it, so that
    // one undo takes back the whole recording.
    const ParamInfo* first = getParamInfo(kRecParamPort);
    const ParamInfo* counter = getParamInfo(kRecStepPort);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    // With an offset of 0 every step hits step 0's parameter, which is recorded already. The range
    // test is written as a negation so that not-a-number fails it too. The limit keeps the
    // conversions to integers below within range.
    if (!first || !counter || !provider || recParamOffset == 0 ||
        !(counter->maxValue >= counter->minValue) || std::fabs(counter->minValue) >= kStepLimit ||
        std::fabs(counter->maxValue) >= kStepLimit)
        return;
    // Truncated as in timer, so the loop covers the same whole steps that a recording can reach.
    const auto lowest = static_cast<int64_t>(std::trunc(counter->minValue));
    const auto highest = static_cast<int64_t>(std::trunc(counter->maxValue));
    // Each step has a parameter of its own: no more steps than parameters
    // can have a target.
    const int64_t last = std::min<int64_t>(highest, lowest + provider->getNumParameters(false));
    for (int64_t s = lowest; s <= last; ++s)
    {
        const ParamInfo* target = stepParameter(static_cast<int32_t>(s), nullptr);
        // Steps without a target are passed over, and so is step 0's parameter, which would
        // otherwise be recorded twice.
        if (target && target != first)
            recordParameterUndo(target);
    }
}

void AM_View_Rec_Knob::recordStep()
{
    const ParamInfo* first = getParamInfo(kRecParamPort);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    // Turns away calls made while the recording is off or only armed; drags reach this method
    // before the first tick does.
    if (recording <= 1 || !first || !provider)
        return;
    // Both must match to skip the write: a new step with the same value is written, and so is a
    // new value on the same step.
    if (step == lastWrittenStep && recordValue == lastWrittenValue)
        return;
    // Remembered before the target is known to be valid, so a refused step is logged once for a
    // given value and not again on every tick.
    lastWrittenStep = step;
    lastWrittenValue = recordValue;
    int64_t target = 0;
    const ParamInfo* written = stepParameter(step, &target);
    if (!written)
    {
        AM_STD::log("Rec_Knob %s: step %d with offset %d targets parameter %.0f outside the "
                    "module of %s, not written",
                    getName(), step, recParamOffset, static_cast<double>(target), first->longName);
        return;
    }
    provider->view_setParameter(static_cast<int32_t>(target), &recordValue);
    // draw shows recordValue during a recording, and that may have changed without any change to
    // the knob's own value.
    invalidate();
}

// ---------------------------------------------------------- menus, script

bool AM_View_Rec_Knob::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::begin(*this, point, open))
        return false;
    AM_ViewMan* viewMan = getViewMan();
    // The returned handle ties the entries below to this submenu.
    const int32_t offsets = viewMan->addSubMenu(0, "Rec Param Offset", this, false);
    // The menu keeps the entries' text pointers until it is shown and
    // chosen from: the labels live in a table, not on this stack.
    static constexpr const char* kOffsetLabels[kOffsetEntries] = {
        "Param +1",  "Param +2",  "Param +3",  "Param +4",  "Param +5",  "Param +6",
        "Param +7",  "Param +8",  "Param +9",  "Param +10", "Param +11", "Param +12",
        "Param +13", "Param +14", "Param +15", "Param +16"};
    // Entry 5 takes label index 4, "Param +5", and carries 5 as its data, which handleMenuCommand
    // stores as the new offset. An offset outside the list simply leaves no entry marked.
    for (int32_t offset = 1; offset <= kOffsetEntries; ++offset)
        AM_View_EditMenu::item(*this, kOffsetCommand, kOffsetLabels[offset - 1],
                               offset == recParamOffset ? AM_View_EditMenu::checkable(true) : 0,
                               offsets, static_cast<uint64_t>(offset));
    return AM_View_EditMenu::finish(*this, open);
}

bool AM_View_Rec_Knob::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                         int32_t entryIndex, const AM_MenuEntry* entry)
{
    // A missing entry or an empty command counts as handled and does not reach the base class.
    if (!entry || entry->command == 0)
        return true;
    // The low 16 bits name the kind of command and the high 16 bits carry its value.
    const int32_t code = entry->command & 0xFFFF;
    const int32_t v = entry->command >> 16;
    if (menuContext == AM_MenuType_ControlMenu && code == AM_EditMenuCmd_ControlSpecific)
    {
        // The ignored value is swallowed: the command counts as handled but the parameter keeps
        // its value.
        if (v != kIgnoredMenuValue && getParamInfo(kMenuPort))
        {
            // The entry carries a position counted from the menu's minimum: with a minimum of 1,
            // position 3 selects the value 4.
            const float chosen = menu.minimum + static_cast<float>(v);
            changeParameterValue(kMenuPort, &chosen);
        }
        return true;
    }
    if (menuContext == AM_MenuType_EditMenu && code == AM_EditMenuCmd_ControlSpecific &&
        v == kOffsetCommand)
    {
        // The offset is assigned inside the callback rather than ahead of the call, which leaves
        // the saving and the change to the helper shared with the edit menu.
        AM_View_EditMenu::changeSavedField(*this, "Rec Param Offset", recParamOffset,
                                           [this, entry]
                                           { recParamOffset = static_cast<int32_t>(entry->data); });
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

void AM_View_Rec_Knob::cloned(AM_ViewControl* control)
{
    // The cast yields null for a control of another class, which is then left alone. The offset is
    // the only setting of this class copied here.
    if (auto* copy = dynamic_cast<AM_View_Rec_Knob*>(control))
        copy->recParamOffset = recParamOffset;
}

void AM_View_Rec_Knob::outputControl(std::string* out)
{
    AM_ViewControl::outputControl(out);
    // Writes the line that setProperty reads back, so the property name must be the same in both.
    // An offset of 4 ends the line with value='4'. The name is made quotable because it stands
    // between single quotes.
    if (out)
        AM_ScriptText::append(*out,
                              "\nPROPERTY control='%s' name='recParamOffset' id='0' value='%d'",
                              AM_STD::quotableText(getName()).c_str(), recParamOffset);
}

void AM_View_Rec_Knob::setProperty(const char* name, int32_t id, const char* text)
{
    // A script may give an offset outside the menu's entries. It is not limited here;
    // stepParameter checks each target that results from it.
    if (name && text && std::strcmp(name, "recParamOffset") == 0)
        SScanf(text, "%d", &recParamOffset);
    AM_ViewControl::setProperty(name, id, text);
}

void AM_View_Rec_Knob::draw(AM_Context* context)
{
    if (!context)
        return;
    // The knob shows its own value, 0.25 for 25 in a range of 0 to 100. During a recording it
    // shows recordValue within the target's range instead, and falls back to its own value when no
    // target is connected.
    float p = position(value, minimum, maximum);
    if (recording)
        if (const ParamInfo* target = getParamInfo(kRecParamPort))
            p = position(recordValue, target->minValue, target->maxValue);
    // The background is painted first and with a fixed 1.0; only the foreground follows the
    // position p. Either graphic may be absent.
    if (AM_Graphic* background = getGraphic(0))
        background->paintSimple(context, bounds, 1.0f);
    if (AM_Graphic* foreground = getGraphic(1))
        foreground->paintSimple(context, bounds, p);
}
