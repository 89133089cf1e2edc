// The value texts, the value hint and the shared menu entries of the value
// controls.
#include "AM_View/Controls/AM_View_ControlMenus.h"

#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/AM_ValueToStringObject.h"

#include <cstdio>

namespace AM_View_ControlMenus
{

// The table and its count leave together: either a table with one text for each integer, or null
// with count 0, so a caller can loop to count without testing the pointer first.
std::unique_ptr<AM_String32[]> buildValueTexts(AM_ViewControl* control, const ParamInfo& parameter,
                                               int32_t& count)
{
    // Cleared before the first test, so that each early return leaves no count from an earlier
    // call.
    count = 0;
    AM_ViewMan* viewMan = control ? control->getViewMan() : nullptr;
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    // Both ends count, hence the one added: a range from -2 to 2 gives 4 + 1 = 5 texts. A maximum
    // one below the minimum gives 0 and is turned away below.
    const auto n = static_cast<int32_t>(parameter.maxValue - parameter.minValue) + 1;
    // A range beyond this is no list of names (and would be a large table).
    constexpr int32_t kMostTexts = 100000;
    if (!provider || n < 1 || n > kMostTexts)
        return nullptr;
    std::unique_ptr<AM_String32[]> texts = provider->createValueStringTable(&parameter);
    // Text 0 belongs to the minimum, not to the value 0, when the table starts at the parameter's
    // minimum: with a minimum of -2 the value 1 is found at index 3.
    if (texts)
        count = n;
    return texts;
}

// Fills the one hint record that the view manager keeps under index 0, so each call replaces what
// the control before it showed.
void postValueHint(AM_ViewControl* control, const ParamInfo* parameter, const char* text)
{
    AM_ViewMan* viewMan = control ? control->getViewMan() : nullptr;
    AM_ValueHint* hint = viewMan ? viewMan->getValueHint(0) : nullptr;
    if (!hint || !parameter)
        return;
    AM_View_Interface* provider = viewMan->getViewInterface();
    // A missing provider does not stop the hint: it goes out with the name and text but with no
    // module.
    hint->module = provider ? provider->getModuleInfo(parameter->moduleIndex) : nullptr;
    AM_STD::sprintv(hint->longName, "%s", parameter->longName);
    // With a null text the value text already in the record stays as it is; pass an empty string
    // to clear it.
    if (text)
        AM_STD::sprintv(hint->valueText, "%s", text);
    // Comes last, so that whoever reacts to the announcement finds the record already filled.
    viewMan->setValueHintShown(0, true);
}

void addLearnItems(AM_ViewControl* control, int32_t port)
{
    AM_ViewMan* viewMan = control ? control->getViewMan() : nullptr;
    const ParamInfo* parameter = control ? control->getParamInfo(port) : nullptr;
    if (!viewMan || !parameter)
        return;
    // A parameter the product hides from MIDI learn (or a meter, a data
    // block, a fixed value) is offered no learn, as the learn overlay and
    // the assignment table offer none; unlearning stays, so that an
    // assignment it got elsewhere (a file, an older version) can go.
    if (AM_ViewControl::isLearnableParameter(parameter))
        viewMan->addMenuItem(0, AM_menuCommand(kLearn, AM_EditMenuCmd_ControlSpecific),
                             "MIDI learn", control, 0, 0);
    viewMan->addMenuItem(0, AM_menuCommand(kUnlearn, AM_EditMenuCmd_ControlSpecific),
                         "MIDI unlearn", control, 0, 0);
}

// Undoes the packing of addLearnItems: the low 16 bits hold the code and the bits above them the
// sub-code. Code 5 with sub-code 200 is 200 * 65536 + 5 = 13107205, which splits back into 5 and
// 200. False leaves the command to the caller.
bool handleLearnCommand(AM_ViewControl* control, int32_t port, int32_t command)
{
    AM_ViewMan* viewMan = control ? control->getViewMan() : nullptr;
    const ParamInfo* parameter = control ? control->getParamInfo(port) : nullptr;
    if (!viewMan || !parameter || (command & 0xFFFF) != AM_EditMenuCmd_ControlSpecific)
        return false;
    const int32_t sub = command >> 16;
    if (sub == kLearn)
        viewMan->startMidiLearn(static_cast<int32_t>(parameter->ParamID));
    else if (sub == kUnlearn)
        viewMan->unlearnMidiController(static_cast<int32_t>(parameter->ParamID));
    else
        return false;
    return true;
}

void addFormatterMenu(AM_ViewControl* control, int32_t portIndex, int32_t command)
{
    AM_ViewMan* viewMan = control ? control->getViewMan() : nullptr;
    if (!viewMan)
        return;
    // May be null for an index the control has no port for; the formatters are then still listed,
    // with none ticked.
    const AM_ViewControl::Port* port = control->getPort(portIndex);
    // A port without a formatter shows "generic" ticked but keeps none: a
    // look at the menu is no edit (taken, it was saved with the skin outside
    // the history, and a stepped slider showed numbers for its names).
    const AM_ValueToStringObject* ticked =
        port && port->formatter ? port->formatter : viewMan->findValueToStringObject("generic");
    const int32_t formatters = viewMan->addSubMenu(0, "Value To String", control, false);
    AM_ValueToStringObject* head =
        AM_View_ControlsRegistrar::exists()
            ? AM_View_ControlsRegistrar::instance().getFormatters().getHead()
            : nullptr;
    // The list holds general tree nodes, so a node of another class is passed over. Each entry
    // carries its formatter's address as data, which the command's handler has to cast back.
    for (AM_Tree* node = head; node; node = node->getNext())
        if (auto* formatter = dynamic_cast<AM_ValueToStringObject*>(node))
            viewMan->addMenuItem(formatters, command, formatter->getName(), control,
                                 checkable(port && ticked == formatter),
                                 reinterpret_cast<uintptr_t>(formatter));
}

void addAttachPaneMenu(AM_ViewControl* control, uint32_t message, void* checked)
{
    AM_ViewMan* viewMan = control ? control->getViewMan() : nullptr;
    if (!viewMan)
        return;
    // The submenu has to exist before the message goes out, because its id is the argument by
    // which the containers know where to add their entries.
    const int32_t panes = viewMan->addSubMenu(0, "Attach Pane", control, false);
    viewMan->sendMessage(AM_ViewKind::kControl, message, static_cast<uint32_t>(panes), checked);
}

// Answers the link's kLinkTarget message, which the link sends once for each of its two submenus.
void offerAsLinkTarget(AM_ViewControl* control, AM_Object* sender, uint32_t argument, void* pointer)
{
    AM_ViewMan* viewMan = control ? control->getViewMan() : nullptr;
    // A deleted control can still exist for the sake of undo, but it is no part of the skin and so
    // is not offered.
    if (!viewMan || (control->getStateFlags() & AM_ControlState::kDeleted) != 0)
        return;
    const auto menu = static_cast<int32_t>(argument);
    // The submenu's id doubles as the sub-code: the link compares it with menuId1 and menuId2 to
    // tell which end was chosen, and reads the control from the data. The sender, not this
    // control, is named as the entry's owner.
    viewMan->addMenuItem(menu, AM_menuCommand(menu, AM_EditMenuCmd_Object), control->getName(),
                         dynamic_cast<AM_ViewControl*>(sender),
                         pointer == control ? checkable(true) : 0u,
                         reinterpret_cast<uintptr_t>(control));
}

void appendControlReference(std::string& out, const AM_ViewControl& control, const char* property,
                            const AM_ViewControl* other)
{
    if (!other)
        return;
    // The quoted names are temporaries that last until the end of this statement, so their text
    // may be used inside the call but not kept.
    AM_ScriptText::append(out, "\nPROPERTY control='%s' name='%s' id='1' value='%s'",
                          AM_STD::quotableText(control.getName()).c_str(), property,
                          AM_STD::quotableText(other->getName()).c_str());
}

// Accepts whatever control bears the name, the asking control included; a caller for which that
// would make a ring has to test for it, as the control link's setLink does.
AM_ViewControl* findReferencedControl(const AM_ViewControl& control, const char* property,
                                      const char* name)
{
    AM_ViewMan* viewMan = control.getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    auto* found =
        root && name ? dynamic_cast<AM_ViewControl*>(root->findDescendant(name)) : nullptr;
    if (!found)
        AM_STD::log("WOOOPS... %s wants %s %s, but it doesn't exist...", control.getName(),
                    property, name ? name : "");
    return found;
}

} // namespace AM_View_ControlMenus
