// The edit field: binding, reading the bound storage back, committing
// values, and the field's clicks, drags, wheel turns, double clicks and
// menus.
#include "AM_View/AM_View_EditMenus.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_SkinEditSteps.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cmath>
#include <cstring>

namespace
{

// The position is the slot number. The constructor passes the count 4 with this table, so the two
// have to change together, and bindColourComponent finds its slot by the name "Text".
const AM_SlotName kColourSlots[] = {"Background", "Border", "Text", "HiLite"};
constexpr uint32_t kSecondaryButton = 2;
// A command word has the group in its low half and an item, slot or index in its high half. The
// constants below are used as one or the other, which is why the same number can appear twice.
constexpr int32_t kOwnEntries = 5;   // the low half of a field's own commands
constexpr int32_t kValueChoice = 23; // the low half of a value-name entry
constexpr int32_t kCommandIterate = 1;
constexpr int32_t kCommandCopy = 1;
constexpr int32_t kCommandPaste = 2;
constexpr int32_t kGraphicCommand = 4;
constexpr int32_t kParameterCommand = 6;
constexpr int32_t kModuleCommand = 7;
constexpr int32_t kColourCommand = 18;
constexpr uint32_t kCheckable = 0x20000;
// Contains the bit of kCheckable, so a ticked entry is a checkable one as well.
constexpr uint32_t kChecked = 0x60000;
constexpr int32_t kDragPixelsPerStep = 5;
constexpr float kHueScale = 360.0f;
constexpr float kComponentScale = 255.0f;
constexpr size_t kShownTextChars = 62;

// The skin colour that tints a component field's bar, by component.
const char* const kComponentTints[] = {"trans red",   "trans green", "trans blue", "trans black",
                                       "trans white", "green",       "orange",     "trans white"};

// The colour clipboard of every component field of the process: red, green,
// blue, alpha.
struct ColourClipboard
{
    float rgba[4] = {};
    // Tells a copied black with zero alpha from an empty clipboard, as both hold four zeros.
    bool full = false;
} g_colourClipboard;

int32_t command(int32_t high, int32_t low)
{
    // The shift is done unsigned so that a large high half does not overflow a signed number. Item
    // 3 of group 23 becomes 3 * 65536 + 23 = 196631, and handleMenuCommand takes it apart again.
    // The low half must stay between 0 and 0xFFFF, or it would spill into the high half.
    return static_cast<int32_t>(static_cast<uint32_t>(high) << 16) + low;
}

int32_t truncated(float value)
{
    // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2. The drag steps rely on this to behave alike
    // in both directions.
    return static_cast<int32_t>(value);
}

} // namespace

AM_View_EditMenus::AM_View_EditMenus(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    setFactory(&create);
    char text[AM_GuiObject::kNameBytes];
    // The id goes into the default name, so fields with different ids start with different names.
    AM_STD::sprintv(text, "%s %d", "EditMenus", static_cast<int32_t>(getId()));
    setName(text);
    setWheelDriven(true);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 4, kColourSlots, 0, nullptr, true);
}

AM_ViewControl* AM_View_EditMenus::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_EditMenus(viewMan, rect);
}

bool AM_View_EditMenus::isColourClipboardFull()
{
    return g_colourClipboard.full;
}

void AM_View_EditMenus::clearColourClipboard()
{
    g_colourClipboard = {};
}

void AM_View_EditMenus::setCaption(const char* text)
{
    // A null text clears the caption, and the parent label is given the same text.
    AM_STD::sprintv(caption, "%s", text ? text : "");
    setParentLabelText(caption);
}

// ------------------------------------------------------------- binding

void AM_View_EditMenus::bindProperty(AM_ViewControl* target, const AM_View_Property& record)
{
    // The record is copied, but its value still points at the target's storage. forgetTarget has
    // to clear that pointer when the target goes.
    property = record;
    // Integers and texts move on to modes of their own. The remaining types stay in property mode,
    // where the input methods look at property.type to decide what a click or a wheel turn does.
    if (record.type == AM_PropertyType::kInteger)
    {
        bindInteger(target, record.name, static_cast<int32_t*>(record.value), record.names,
                    truncated(record.minimum), truncated(record.maximum));
        return;
    }
    if (record.type == AM_PropertyType::kText)
    {
        // The record's maximum names the capacity; the text input never
        // writes past the buffer the record describes.
        uint32_t capacity = static_cast<uint32_t>(truncated(record.maximum));
        // With a buffer of 32 bytes, a maximum of 64 or of 0 gives a capacity of 32, while a
        // maximum of 16 stays 16.
        if (record.textBytes > 0 && (capacity == 0 || capacity > record.textBytes))
            capacity = static_cast<uint32_t>(record.textBytes);
        bindText(target, static_cast<char*>(record.value), capacity, record.name);
        return;
    }
    targetControl = target;
    menuMode = k_EditmenuMode_Property;
    setCaption(record.name);
    valueNames = record.names;
    minimum = truncated(record.minimum);
    maximum = truncated(record.maximum);
    invalidate();
}

void AM_View_EditMenus::bindInteger(AM_ViewControl* target, const char* text, int32_t* bound,
                                    const AM_PropertyName* names, int32_t low, int32_t high)
{
    targetControl = target;
    // The field works on its own copy in value. commitValue writes it to the bound storage and
    // timer reads outside changes back. With no storage, the earlier value stays.
    boundInteger = bound;
    if (bound)
        value = *bound;
    valueNames = names;
    minimum = low;
    maximum = high;
    if (text)
        setCaption(text);
    menuMode = k_EditmenuMode_Integer;
    invalidate();
}

void AM_View_EditMenus::bindSlot(AM_ViewControl* target, int32_t slot, uint32_t mode,
                                 const char* slotName, const char* withoutTarget)
{
    // A field is reused for different kinds of binding. Slot modes reach their object through the
    // target and the slot number, so the integer of an earlier binding is dropped.
    boundInteger = nullptr;
    targetControl = target;
    slotIndex = static_cast<uint32_t>(slot);
    // Three cases: without a target the caller's substitute text, with a target but no slot name
    // "n/a", otherwise the slot's name.
    setCaption(!target ? withoutTarget : (slotName ? slotName : "n/a"));
    // The mode, the target and the slot have to be set before slotObject and updateText, which
    // read all three.
    menuMode = mode;
    // What the text now shows is what the tick compares against: a
    // reference kept from the previous target would hide a change of the
    // slot to that same object until the slot changed again.
    referencePointer = const_cast<void*>(slotObject());
    updateText();
    invalidate();
}

// Looks up what the slot holds at this moment. bindSlot and timer compare the address to notice a
// replaced object; a missing target or a mode without slots gives null.
const void* AM_View_EditMenus::slotObject() const
{
    AM_ViewControl* target = targetControl;
    const auto slot = static_cast<int32_t>(slotIndex);
    if (!target)
        return nullptr;
    switch (menuMode)
    {
        case k_EditmenuMode_Colour:
            return target->getColour(slot);
        case k_EditmenuMode_Graphic:
            return target->getGraphic(slot);
        case k_EditmenuMode_Parameter:
            return target->getParamInfo(slot);
        default:
            return nullptr;
    }
}

void AM_View_EditMenus::bindColour(AM_ViewControl* target, int32_t slot)
{
    bindSlot(target, slot, k_EditmenuMode_Colour,
             target ? target->getColourSlotName(slot) : nullptr, "no colour object");
}

void AM_View_EditMenus::bindColourComponent(AM_ViewControl* target, AM_Colour* colour,
                                            uint32_t which)
{
    targetControl = target;
    // In this mode the reference is the edited colour itself, which undo, copy and paste use. The
    // timer does not compare it with a slot.
    referencePointer = colour;
    minimum = 0;
    // Every component is shown from 0 to 255 except hue, which gets 360 further down.
    maximum = static_cast<int32_t>(kComponentScale);
    valueNames = nullptr;
    component = which;
    boundComponent = nullptr;
    hsvComponent = 0;
    if (colour)
    {
        // Points straight into the colour object, so a commit changes that colour wherever it is
        // used.
        boundComponent = colour->componentField(which);
        // Marks hue, saturation and value, after whose change red, green and blue must be
        // recalculated. The test needs these component numbers to stay next to each other, from
        // kHue to kValue.
        hsvComponent = which >= kHue && which <= kValue ? 1 : 0;
        if (which == kHue)
            maximum = static_cast<int32_t>(kHueScale);
    }
    AM_ViewMan* viewMan = getViewMan();
    const char* tint = kComponentTints[which < 8 ? which : 0];
    setColourByName(viewMan ? viewMan->findColour(tint) : nullptr, "Text");
    // Comes after the component, its pointer and the maximum are set, because the conversion uses
    // them. Without a colour the old value is kept.
    value = shownComponent();
    menuMode = k_EditmenuMode_ColourComponent;
    invalidate();
}

void AM_View_EditMenus::bindGraphic(AM_ViewControl* target, int32_t slot)
{
    bindSlot(target, slot, k_EditmenuMode_Graphic,
             target ? target->getGraphicSlotName(slot) : nullptr, "no graphic object");
}

void AM_View_EditMenus::bindParam(AM_ViewControl* target, int32_t port)
{
    // The range is checked before the definition is fetched. A port number outside it leaves the
    // name null, so the caption becomes "n/a" when there is a target.
    const AM_ViewControl::PortDefinition* definition =
        target && port >= 0 && port < target->getPortCount() ? target->getPortDefinition(port)
                                                             : nullptr;
    bindSlot(target, port, k_EditmenuMode_Parameter, definition ? definition->name : nullptr,
             "no parameters");
}

void AM_View_EditMenus::bindLayer(AM_ViewControl* target, int32_t layer)
{
    targetControl = target;
    // There is no text to prepare in this mode; a click hands this number to the target as its
    // current layer.
    slotIndex = static_cast<uint32_t>(layer);
    menuMode = k_EditmenuMode_Layer;
    invalidate();
}

void AM_View_EditMenus::bindText(AM_ViewControl* target, char* text, uint32_t capacity,
                                 const char* captionText)
{
    targetControl = target;
    // The text stays in the target's buffer. The capacity is the limit in bytes, terminator
    // included, that receiveMessage keeps when it copies a typed text back.
    boundText = text;
    textCapacity = capacity;
    if (captionText)
        setCaption(captionText);
    menuMode = k_EditmenuMode_Text;
    updateText();
    invalidate();
}

// --------------------------------------------------- the shown values

void AM_View_EditMenus::updateText()
{
    AM_ViewControl* target = targetControl;
    const auto slot = static_cast<int32_t>(slotIndex);
    // Rebuilds the cached text for the slot and text modes. The numeric modes show value and leave
    // the text as it is.
    switch (menuMode)
    {
        case k_EditmenuMode_Colour:
        {
            const AM_Colour* colour = target ? target->getColour(slot) : nullptr;
            // The dot stands for an empty slot or a missing target.
            AM_STD::sprintv(shownText, "%s", colour ? colour->getName() : " . ");
            break;
        }
        case k_EditmenuMode_Graphic:
        {
            const AM_Graphic* graphic = target ? target->getGraphic(slot) : nullptr;
            AM_STD::sprintv(shownText, "%s", graphic ? graphic->getName() : " . ");
            break;
        }
        case k_EditmenuMode_Parameter:
        {
            const ParamInfo* info = target ? target->getParamInfo(slot) : nullptr;
            AM_ViewMan* viewMan = getViewMan();
            AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
            if (!info)
            {
                AM_STD::sprintv(shownText, "%s", " . ");
                break;
            }
            if (const AM_ModuleInfo* module =
                    provider ? provider->getModuleInfo(info->moduleIndex) : nullptr)
                AM_STD::sprintv(shownText, "%s: %s", module->shortName, info->longName);
            break;
        }
        case k_EditmenuMode_Text:
        {
            const size_t bytes = shownTextBytes();
            // Zero bytes can mean that no text is bound. The copy is then skipped, as its source
            // would be null, and the line below leaves an empty string.
            if (bytes > 0)
                std::memcpy(shownText, boundText, bytes);
            shownText[bytes] = 0;
            break;
        }
        default:
            break;
    }
}

// A text longer than the field shows is cut between letters: a letter cut
// in its middle would show as a broken character.
size_t AM_View_EditMenus::shownTextBytes() const
{
    return boundText ? AM_STD::utf8PrefixLength(boundText, kShownTextChars) : 0;
}

int32_t AM_View_EditMenus::shownComponent() const
{
    // Returning value itself makes the timer's comparison come out equal, so a field without a
    // component does not redraw.
    if (!boundComponent)
        return value;
    // Hue is stored in degrees already and is cut to whole ones, 359.6 giving 359. The other
    // components are scaled by the maximum and rounded: 0.5 * 255 + 0.5 gives 128.
    if (component == kHue)
        return truncated(*boundComponent);
    return truncated(*boundComponent * static_cast<float>(maximum) + 0.5f);
}

void AM_View_EditMenus::timer()
{
    // A hidden field does no work. What changed meanwhile is picked up by the first tick after it
    // shows again, since the comparisons are against what was last shown.
    if (!isVisible(true))
        return;
    switch (menuMode)
    {
        case k_EditmenuMode_Integer:
            // The storage can change without this field, for instance through another field or
            // undo, so it is polled and redrawn on a difference.
            if (boundInteger && *boundInteger != value)
            {
                value = *boundInteger;
                invalidate();
            }
            return;
        case k_EditmenuMode_Colour:
        case k_EditmenuMode_Graphic:
        case k_EditmenuMode_Parameter:
            break;
        case k_EditmenuMode_Text:
            // The lengths are compared too, because the text comparison covers just the length of
            // the bound text. If "Knob" is shown and the text is now "Kn", the first two letters
            // match and the lengths alone reveal the change.
            if (boundText && (std::strlen(shownText) != shownTextBytes() ||
                              std::strncmp(boundText, shownText, shownTextBytes()) != 0))
            {
                updateText();
                invalidate();
            }
            return;
        case k_EditmenuMode_ColourComponent:
            if (shownComponent() != value)
            {
                value = shownComponent();
                invalidate();
            }
            return;
        default:
            return;
    }
    // Reached by the colour, graphic and parameter modes alone; the other cases have returned.
    const void* now = slotObject();
    if (now != referencePointer)
    {
        referencePointer = const_cast<void*>(now);
        updateText();
        invalidate();
    }
}

// -------------------------------------------------------- committing

void AM_View_EditMenus::recordTargetChange()
{
    // Opens one undo record for the change that follows. Callers do this before they write to the
    // target's storage, and pair it with closeTargetChange once the change is complete.
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !targetControl)
        return;
    // A component field changes the colour, not the control it tells.
    auto* colour = menuMode == k_EditmenuMode_ColourComponent
                       ? static_cast<AM_Colour*>(referencePointer)
                       : nullptr;
    AM_UndoObject* record = nullptr;
    if (colour)
        record = new AM_Colour_Undo(colour, viewMan, "edit colour");
    else
        record = new AM_ViewControl_SkinUndo(targetControl, "edit field");
    viewMan->beginUndo(record);
    // Remembered so that closeTargetChange and the wheel methods can tell this field's record from
    // one that something else opened since.
    openRecord = record;
}

void AM_View_EditMenus::closeTargetChange()
{
    AM_ViewMan* viewMan = getViewMan();
    // Ends the record if it is still the pending one. Otherwise it has been closed or replaced
    // already, and ending it here would close a change that belongs to someone else.
    if (viewMan && openRecord && viewMan->getPendingUndo() == openRecord)
        viewMan->endUndo();
    openRecord = nullptr;
}

void AM_View_EditMenus::tellPropertyChanged(const void* storage)
{
    // Only the property this field was bound to: a field rebound to a name
    // or a slot keeps the last record it was given.
    if (targetControl && storage && storage == property.value)
        targetControl->propertyChanged(property.name);
}

void AM_View_EditMenus::commitValue()
{
    // Limits the field's value, writes it to the bound storage and tells the target. It opens no
    // undo record, so a drag or a wheel run can call it many times within one.
    switch (menuMode)
    {
        case k_EditmenuMode_Integer:
            // In a range of 0 to 10 a value of 12 becomes 10 and -3 becomes 0, so the input
            // methods can add their steps without checking the ends.
            value = value > maximum ? maximum : value;
            value = value < minimum ? minimum : value;
            // An unchanged number is not reported as a property change, though the target is
            // redrawn below either way.
            if (boundInteger && *boundInteger != value)
            {
                *boundInteger = value;
                tellPropertyChanged(boundInteger);
                invalidate();
            }
            if (targetControl)
                targetControl->invalidate();
            break;
        case k_EditmenuMode_ColourComponent:
        {
            value = value > maximum ? maximum : value;
            value = value < 0 ? 0 : value;
            // The field shows hue in whole degrees and the rest in 255 steps:
            // a value it shows already (a drag without a step, a wheel turn
            // past the end) leaves the exact component, and red, green and
            // blue are rebuilt only from a changed hue, saturation or value.
            bool changed = false;
            // A shown 128 is stored as 128 / 255, about 0.502, which shownComponent turns back
            // into 128. The next tick therefore sees no difference after a commit.
            if (boundComponent && value != shownComponent())
            {
                *boundComponent =
                    static_cast<float>(value) * (component == kHue ? 1.0f : 1.0f / kComponentScale);
                changed = true;
                invalidate();
            }
            if (changed && hsvComponent && referencePointer)
                static_cast<AM_Colour*>(referencePointer)->hsvToRgb();
            // A wheel turn of zero serves as the notice to the target that its colour should be
            // read again. It is sent even when the component kept its value.
            if (targetControl)
                targetControl->mouseWheel(0, 0);
            break;
        }
        // The input methods have written the storage themselves in this mode, so a redraw of the
        // target is all that is left.
        case k_EditmenuMode_Property:
            if (targetControl)
                targetControl->invalidate();
            break;
        default:
            break;
    }
    // Sent in every mode and after the storage is written, so the target finds the new value when
    // it reacts.
    if (targetControl)
        targetControl->receiveMessage(this, AM_ViewMsg::kFieldCommitted, 0, nullptr);
    invalidate();
}

void AM_View_EditMenus::commitProperty()
{
    // For changes made in one step, such as a toggle or a menu choice: record, commit and close
    // together form one undo step. Drags and wheel turns open and close their record themselves.
    recordTargetChange();
    commitValue();
    closeTargetChange();
}

// -------------------------------------------------------------- input

void AM_View_EditMenus::forgetTarget()
{
    // What the field reads and writes lies in the target, except a colour
    // component's colour, which lives as long as the view manager.
    targetControl = nullptr;
    boundText = nullptr;
    boundInteger = nullptr;
    // The clicks, wheel turns and double clicks of property mode test this pointer first, so
    // clearing it turns them off. The rest of the record stays.
    property.value = nullptr;
    if (menuMode != k_EditmenuMode_ColourComponent)
        referencePointer = nullptr;
    openRecord = nullptr;
    wheelRecord = nullptr;
    // Runs after the pointers are cleared, so a slot field falls back to the dot and a text field
    // to an empty string.
    updateText();
    invalidate();
}

void AM_View_EditMenus::releaseTargetWithin(const AM_ViewControl* gone)
{
    // Walks from the target up through its parents, so removing a container also releases a field
    // bound to something inside it. With a knob in a group in a pane, removing the group releases
    // a field bound to the knob. A null argument releases nothing.
    for (const AM_ViewControl* up = targetControl; gone && up; up = up->getParentControl())
    {
        if (up == gone)
        {
            forgetTarget();
            return;
        }
    }
}

void AM_View_EditMenus::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                       void* pointer)
{
    // A target that is destroyed (a deleted control whose step left the
    // history) leaves the field showing nothing rather than reading it.
    if (message == AM_ViewMsg::kGoingAway && sender && sender == targetControl)
        forgetTarget();
    // Everything but the end of a text input goes on to the base class, including the notice that
    // a control is going away.
    if (message != AM_ViewMsg::kTextInputDone)
    {
        AM_ViewControl::receiveMessage(sender, message, argument, pointer);
        return;
    }
    // A field unbound meanwhile (its control left the tree) or bound to
    // another text drops what was typed.
    const bool typed = !typedText.empty() && pointer == typedText.data();
    // typingInto holds the address that was bound when typing began. The text is written back only
    // if the field is still bound to that same address.
    const bool stillBound = typed && boundText && boundText == typingInto;
    if (typed)
    {
        // The last byte is forced to zero so that the buffer ends as a string whatever was typed.
        // The address is cleared because this input is over.
        typedText.back() = 0;
        typingInto = nullptr;
    }
    // The name field of the inspector: the typed name is checked as
    // "Rename Control" checks it, so that no two controls share a name.
    if (stillBound && targetControl && boundText == targetControl->getName())
        targetControl->renameTo(argument != 0 ? nameBefore : typedText.data(), nameBefore);
    else if (stillBound)
    {
        // An argument of 0 accepts the typed text; another value leaves the bound text as it was.
        // The copy is cut to the capacity of the target's buffer.
        if (argument == 0)
            std::snprintf(boundText, textCapacity, "%s", typedText.data());
        tellPropertyChanged(boundText);
    }
    if ((state & AM_ControlState::kEditMode) == 0)
        updateText();
    // Closes the record opened by mouseDoubleClick. This also happens when the typed text was
    // dropped, so that the record does not stay open.
    closeTargetChange();
    invalidate();
}

bool AM_View_EditMenus::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // Answers true for the two cases that continue as a drag, an integer without value names and a
    // colour component. Menus return their own result, and a finished click answers false.
    switch (menuMode)
    {
        case k_EditmenuMode_Integer:
            // A range of exactly 0 to 1 acts as a switch, even when value names exist. If the
            // storage held something else, say 5, the result of -4 is limited to 0 by the commit.
            if (minimum == 0 && maximum == 1)
            {
                value = 1 - value;
                commitProperty();
                return false;
            }
            // With names the value is chosen from a menu. The choice comes back through
            // handleMenuCommand as a kValueChoice entry.
            if (valueNames)
            {
                AM_ViewMan* viewMan = getViewMan();
                if (!viewMan)
                    return false;
                viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
                buildValueMenu();
                return viewMan->showMenu(this, AM_MenuType_ControlMenu);
            }
            // The drag commits many times but undoes as one step, since its record is opened here
            // at the press.
            dragPoint = point;
            recordTargetChange();
            return true;
        case k_EditmenuMode_Colour:
            return openColourMenu(point);
        case k_EditmenuMode_Graphic:
            return openGraphicMenu(point);
        case k_EditmenuMode_Parameter:
            return openParameterMenu(point);
        case k_EditmenuMode_ColourComponent:
            // The secondary button opens the colour clipboard menu instead of starting a drag.
            // "paste" is offered once something has been copied.
            if ((modifiers & kSecondaryButton) != 0)
            {
                AM_ViewMan* viewMan = getViewMan();
                if (!viewMan)
                    return false;
                viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
                viewMan->addMenuItem(0, command(kCommandCopy, kOwnEntries), "copy", this, 0, 0);
                if (g_colourClipboard.full)
                    viewMan->addMenuItem(0, command(kCommandPaste, kOwnEntries), "paste", this, 0,
                                         0);
                return viewMan->showMenu(this, AM_MenuType_ControlMenu);
            }
            dragPoint = point;
            // The drag is one change; the release closes the record.
            recordTargetChange();
            return true;
        case k_EditmenuMode_Layer:
            if (targetControl)
                targetControl->setCurrentLayer(static_cast<int32_t>(slotIndex));
            invalidate();
            return false;
        case k_EditmenuMode_Property:
            // The flag is one byte in which any value but zero counts as yes, so the switch stores
            // 0 for it. The record is opened before the byte changes.
            if (property.type == AM_PropertyType::kYesNo && property.value)
            {
                recordTargetChange();
                auto* flag = static_cast<uint8_t*>(property.value);
                *flag = *flag ? 0 : 1;
                tellPropertyChanged(flag);
                commitValue();
                closeTargetChange();
            }
            return false;
        default:
            return false;
    }
}

void AM_View_EditMenus::mouseDrag(const AM_Point& point, uint32_t)
{
    if (menuMode == k_EditmenuMode_Integer)
    {
        // Dragging upward raises the value, because y grows downward. From y 100 to y 88 the
        // distance is 12, and 12 / 5 cut to a whole number gives 2 steps.
        const int32_t steps = truncated((dragPoint.y - point.y) / kDragPixelsPerStep);
        // The starting point is kept until a full step is reached, so that slow movements of less
        // than five pixels add up instead of being lost.
        if (steps == 0)
            return;
        dragPoint = point;
        value += steps;
        commitValue();
    }
    else if (menuMode == k_EditmenuMode_ColourComponent)
    {
        // One pixel to the right adds one: 100 moved by 7 pixels gives 107. The commit limits the
        // value on every move, so a drag beyond the end responds as soon as the pointer turns
        // back.
        value = truncated(static_cast<float>(value) + (point.x - dragPoint.x));
        dragPoint = point;
        commitValue();
    }
}

void AM_View_EditMenus::beginWheelGesture()
{
    AM_ViewControl::beginWheelGesture();
    // While this is set, the notches of the wheel share one undo record, from the first notch to
    // endWheelGesture.
    wheelRun = 1;
}

void AM_View_EditMenus::endWheelGesture()
{
    AM_ViewControl::endWheelGesture();
    wheelRun = 0;
    // A run turned while the field is dragged belongs to the drag, whose
    // release closes the record.
    AM_ViewMan* viewMan = getViewMan();
    // wheelRecord is set when this run opened the record itself. A record that was already open
    // before the run is therefore left to whoever opened it.
    if (wheelRecord && openRecord == wheelRecord && viewMan && !viewMan->isTracking())
        closeTargetChange();
    wheelRecord = nullptr;
}

void AM_View_EditMenus::beginWheelStep()
{
    AM_ViewMan* viewMan = getViewMan();
    // A notch joins the open record if that is still the pending one and a run is in progress. A
    // record closed in between makes the next notch open a new one.
    const bool joined =
        wheelRun && viewMan && openRecord && viewMan->getPendingUndo() == openRecord;
    if (!joined)
    {
        recordTargetChange();
        // Just a record opened by a notch is noted here. When the notch joined a drag's record
        // this stays null, and endWheelGesture closes nothing.
        if (wheelRun)
            wheelRecord = openRecord;
    }
    // The view manager closes a record left open after a notch unless told
    // to keep it for the run.
    if (wheelRun && viewMan && openRecord)
        viewMan->setKeepUndoOpen(true);
}

void AM_View_EditMenus::endWheelStep()
{
    // Outside a run each notch is an undo step of its own and closes here. Within a run
    // endWheelGesture closes the record.
    if (!wheelRun)
        closeTargetChange();
}

void AM_View_EditMenus::mouseWheel(int32_t delta, uint32_t)
{
    if (menuMode == k_EditmenuMode_Integer || menuMode == k_EditmenuMode_ColourComponent)
    {
        beginWheelStep();
        // May leave the range for a moment; commitValue limits it before anything is written.
        value += delta;
        commitValue();
        endWheelStep();
        return;
    }
    // Other property types, such as yes or no, ignore the wheel.
    if (menuMode != k_EditmenuMode_Property || property.type != AM_PropertyType::kFloat ||
        !property.value)
        return;
    beginWheelStep();
    auto* stored = static_cast<float*>(property.value);
    // A turn of 2 with a resolution of 0.1 takes 0.5 to 0.7. The limits of the property are
    // applied to the local copy, so the target does not see a value outside them.
    float next = *stored + static_cast<float>(delta) * property.resolution;
    next = next > property.maximum ? property.maximum : next;
    next = next < property.minimum ? property.minimum : next;
    *stored = next;
    if (targetControl)
        targetControl->propertyChanged(property.name);
    // In property mode this redraws and sends the commit message; the value itself is stored
    // already.
    commitValue();
    endWheelStep();
}

void AM_View_EditMenus::mouseDoubleClick(const AM_Point&, uint32_t)
{
    AM_ViewMan* viewMan = getViewMan();
    if (menuMode == k_EditmenuMode_Text && boundText && viewMan)
    {
        // Kept for the name field because renameTo needs the old name when typing ends, both to
        // carry out the rename and to restore it when the input is not accepted.
        if (targetControl && boundText == targetControl->getName())
            std::snprintf(nameBefore, sizeof nameBefore, "%s", boundText);
        recordTargetChange();
        // Typing goes into a buffer owned by the field instead of the target's text, so the input
        // still has valid memory if the target disappears meanwhile. One byte is the least, as the
        // terminator needs room.
        typedText.assign(textCapacity > 0 ? textCapacity : 1, 0);
        std::snprintf(typedText.data(), typedText.size(), "%s", boundText);
        // Noted so that receiveMessage can tell whether the field has been bound to another text
        // by the time typing ends.
        typingInto = boundText;
        viewMan->beginTextInput(this, static_cast<uint32_t>(typedText.size()), typedText.data(),
                                typedText.data(), false);
        return;
    }
    if (menuMode == k_EditmenuMode_Property && property.type == AM_PropertyType::kFloat &&
        property.value)
    {
        // Going back to the default is a change like any other, with its own undo step.
        recordTargetChange();
        *static_cast<float*>(property.value) = property.defaultValue;
        tellPropertyChanged(property.value);
        commitValue();
        closeTargetChange();
    }
}

// -------------------------------------------------------------- menus

bool AM_View_EditMenus::openColourMenu(const AM_Point& point)
{
    AM_ViewControl* target = targetControl;
    AM_ViewMan* viewMan = getViewMan();
    const auto slot = static_cast<int32_t>(slotIndex);
    if (!target || !viewMan || !target->getColourSlotName(slot))
        return false;
    // The menu and its entries are made for the target, not for this field. The slot travels in
    // the high half of the command, so the target can tell which of its colours was chosen.
    viewMan->beginMenu(target, point, AM_MenuType_EditMenu);
    viewMan->addMenuItem(0, command(slot, kColourCommand), "None", target, 0, 0);
    viewMan->addMenuItem(0, 0, "-", target, AM_MenuEntry::kSeparator, 0);
    viewMan->addSubMenu(0, "Standard", target, false);
    viewMan->addSubMenu(0, "Default", target, false);
    AM_ColourMenuRecord record;
    record.unused = AM_ViewMsg::kColourEntry;
    // The colour entries need the slot too, so the record carries it along with the message.
    record.slot = static_cast<uint32_t>(slot);
    target->sendMessage(AM_ViewKind::kColour, AM_Msg::kAnswerBack, AM_ViewMsg::kColourEntry,
                        &record);
    const bool result = viewMan->showMenu(target, AM_MenuType_EditMenu);
    // Reads the slot again at once, so that a choice shows without waiting for the next tick.
    timer();
    return result;
}

bool AM_View_EditMenus::openGraphicMenu(const AM_Point& point)
{
    AM_ViewControl* target = targetControl;
    AM_ViewMan* viewMan = getViewMan();
    const auto slot = static_cast<int32_t>(slotIndex);
    if (!target || !viewMan || !target->getGraphicSlotName(slot))
        return false;
    viewMan->beginMenu(target, point, AM_MenuType_EditMenu);
    AM_Graphic* copied = viewMan->getCopiedGraphic();
    char text[AM_MenuEntry::kTextBytes];
    // With a copied graphic the entry shows its name and carries its address. Without one the text
    // is general and the address is 0.
    if (copied)
        AM_STD::sprintv(text, "Paste %s", copied->getName());
    else
        AM_STD::sprintv(text, "%s", "Paste Copied");
    viewMan->addMenuItem(0, command(slot, kGraphicCommand), text, target, AM_MenuEntry::kOwnedText,
                         reinterpret_cast<uintptr_t>(copied));
    viewMan->addGraphicsMenu(0, command(slot, kGraphicCommand));
    const bool result = viewMan->showMenu(target, AM_MenuType_EditMenu);
    timer();
    return result;
}

bool AM_View_EditMenus::openParameterMenu(const AM_Point& point)
{
    AM_ViewControl* target = targetControl;
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const auto slot = static_cast<int32_t>(slotIndex);
    if (!target || !provider || !target->getPort(slot))
        return false;
    viewMan->beginMenu(target, point, AM_MenuType_EditMenu);
    int32_t module = getMenuModule();
    // The remembered module may not exist with the present provider; the first one is then used.
    if (module < 0 || module >= provider->getNumModules())
        module = 0;
    const AM_ModuleInfo* chosen = provider->getModuleInfo(module);
    char title[AM_MenuEntry::kTextBytes];
    AM_STD::sprintv(title, "Module: %s", chosen ? chosen->displayName : "");
    const int32_t modules = viewMan->addSubMenu(0, title, target, true);
    // Choosing a module decides which parameters the list below offers, so the module in use is
    // ticked.
    for (int32_t i = 0; i < provider->getNumModules(); ++i)
        if (const AM_ModuleInfo* info = provider->getModuleInfo(i))
            viewMan->addMenuItem(modules, command(i, kModuleCommand), info->displayName, target,
                                 i == module ? kChecked : kCheckable, 0);
    AM_STD::log("index %d", slot);
    const ParamInfo* current = target->getParamInfo(slot);
    const AM_ViewControl::PortDefinition* definition = target->getPortDefinition(slot);
    const int32_t count = provider->getNumParameters(false);
    for (int32_t i = 0; i < count; ++i)
    {
        ParamInfo* info = provider->getParamInfo(i, false);
        if (!info || (info->flags & AM_ParamFlag::kInternal) != 0)
            continue;
        if (!definition)
        {
            AM_STD::log("menu error - ctrl port null");
            continue;
        }
        // Offers a parameter if the port accepts its type and it belongs to the chosen module.
        // Parameters of other modules are reached by switching the module first.
        if (!definition->accepts(info->type) || info->moduleIndex != module)
            continue;
        // The tick compares parameter ids, not addresses. The entry carries the address of the
        // parameter's record for the command that binds it.
        viewMan->addMenuItem(0, command(slot, kParameterCommand), info->longName, target,
                             current && current->ParamID == info->ParamID ? kChecked : kCheckable,
                             reinterpret_cast<uintptr_t>(info));
    }
    const bool result = viewMan->showMenu(target, AM_MenuType_EditMenu);
    timer();
    return result;
}

int32_t AM_View_EditMenus::buildValueMenu()
{
    AM_ViewMan* viewMan = getViewMan();
    if (!valueNames || minimum > maximum || !viewMan)
        return 0;
    int32_t ticked = 0;
    // The names must cover the whole range or end with an empty one. A range of 2 to 4 reads the
    // names 0, 1 and 2, unless an empty name stops the loop sooner.
    for (int32_t k = 0; k <= maximum - minimum; ++k)
    {
        if (valueNames[k][0] == 0)
            break;
        const bool current = minimum + k == value;
        // The entry stores the distance from the minimum, not the value itself; handleMenuCommand
        // adds the minimum again.
        const int32_t entry = viewMan->addMenuItem(0, command(k, kValueChoice), valueNames[k], this,
                                                   current ? kChecked : kCheckable, 0);
        // Keeps the number of the ticked entry as the answer, or 0 when the current value has no
        // entry.
        ticked = current ? entry : ticked;
    }
    return ticked;
}

bool AM_View_EditMenus::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    // The base class adds its entries with open set to false, so that the menu is not shown before
    // "iterate" has been added. endEditMenu then gets the caller's wish.
    AM_ViewControl::buildContextMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    viewMan->addMenuItem(0, command(kCommandIterate, kOwnEntries), "iterate", this,
                         iterate ? kChecked : kCheckable, 0);
    return endEditMenu(open);
}

bool AM_View_EditMenus::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                          int32_t entryIndex, const AM_MenuEntry* entry)
{
    // Without a chosen entry there is nothing to do, and the command counts as handled.
    if (entryIndex == 0 || !entry)
        return true;
    const int32_t low = entry->command & 0xFFFF;
    // Shifted unsigned, so that a high half with its top bit set does not turn negative. The word
    // 196631 gives the low half 23 and the high half 3.
    const int32_t high = static_cast<int32_t>(static_cast<uint32_t>(entry->command) >> 16);
    if (menuContext == AM_MenuType_EditMenu)
    {
        if (low == kOwnEntries && high == kCommandIterate)
        {
            // A line of the skin: one step of the skin editor's history.
            AM_SkinEditSteps::changeSavedField(*this, "iterate", iterate,
                                               [this] { iterate = iterate ? 0 : 1; });
            return true;
        }
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    }
    if (menuContext != AM_MenuType_ControlMenu)
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    AM_STD::log("AM_MenuType_ControlMenu");
    if (low == kOwnEntries)
    {
        AM_STD::log("AM_EditMenuCmd_ControlSpecific");
        // What the reference points at depends on the mode, so the result is a colour in the
        // component mode alone. The test below must come before any use of it.
        auto* colour = static_cast<AM_Colour*>(referencePointer);
        if (menuMode == k_EditmenuMode_ColourComponent && colour)
        {
            AM_STD::log(
                "menuMode == k_EditmenuMode_ColourComponent && referencePointer != nullptr");
            if (high == kCommandCopy)
            {
                AM_STD::log("copy");
                // The four numbers are copied, not the colour's address, so later edits of that
                // colour do not change what is pasted.
                g_colourClipboard = {{colour->red, colour->green, colour->blue, colour->alpha},
                                     true};
                return true;
            }
            if (high == kCommandPaste && g_colourClipboard.full)
            {
                AM_STD::log("paste");
                // Opened before the colour changes, so that the whole paste is one undo step,
                // closed after the target has been told.
                recordTargetChange();
                const float* rgba = g_colourClipboard.rgba;
                colour->setRGBAf(rgba[0], rgba[1], rgba[2], rgba[3]);
                // Hue, saturation and value are stored separately from red, green and blue, and
                // the fields bound to them would otherwise keep showing the old colour.
                colour->rgbToHsv();
                if (targetControl)
                {
                    targetControl->invalidate();
                    // As after every change of the field: a colour editor
                    // re-reads its colour and tells its listened controls.
                    targetControl->mouseWheel(0, 0);
                }
                closeTargetChange();
                return true;
            }
        }
        AM_Graphic* graphic = targetControl && menuMode == k_EditmenuMode_Graphic
                                  ? targetControl->getGraphic(static_cast<int32_t>(slotIndex))
                                  : nullptr;
        if (graphic && high == kCommandCopy)
        {
            AM_STD::log(
                "menuMode == k_EditmenuMode_ColourComponent && referencePointer != nullptr");
            AM_STD::log("copy graphic");
            // The view manager keeps the graphic, and openGraphicMenu offers it as its "Paste"
            // entry.
            if (AM_ViewMan* viewMan = getViewMan())
                viewMan->setCopiedGraphic(graphic);
            return true;
        }
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    }
    if (low == kValueChoice)
    {
        if (menuMode == k_EditmenuMode_Integer)
        {
            // Reverses the offset of buildValueMenu: with a minimum of 2, entry 1 selects the
            // value 3.
            value = minimum + high;
            commitProperty();
            if (targetControl)
                targetControl->fillInspector();
        }
        // A value choice counts as handled even if the field has changed to another mode since the
        // menu was built.
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// ------------------------------------------------------ script lines

void AM_View_EditMenus::cloned(AM_ViewControl* copy)
{
    // The copy may be of another class, in which case there is nothing to pass on.
    auto* field = dynamic_cast<AM_View_EditMenus*>(copy);
    if (!field)
        return;
    // What is passed on here is the flag and the look of the text. The target and the bound
    // storage are not, so the copy does not edit the original's target through this step.
    field->iterate = iterate;
    field->textAlignH = textAlignH;
    field->textAlignV = textAlignV;
    field->fontSize = fontSize;
    field->textOffsetY = textOffsetY;
}

void AM_View_EditMenus::outputProperties(std::string* out)
{
    AM_ViewControl::outputProperties(out);
    // Written just when the flag is set; a skin without the line leaves it off.
    if (out && iterate)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='iterate' id='1' value='yes'",
                              AM_STD::quotableText(getName()).c_str());
}

void AM_View_EditMenus::setProperty(const char* name, int32_t id, const char* text)
{
    AM_ViewControl::setProperty(name, id, text);
    // The line's presence sets the flag and its value is not looked at, which matches
    // outputProperties writing no line for a flag that is off.
    if (name && std::strcmp(name, "iterate") == 0)
        iterate = 1;
}
