// The button: construction, its ports and value texts, the master's
// message, the pane it shows, its properties, script lines and edit menu.
#include "AM_View/Controls/AM_View_Button.h"

#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/AM_ValueToStringObject.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// Keeps a button's value in step with its parameter, its group and the pane it opens, and saves,
// copies and edits the links between them. A parameter change enters through setParameterValue,
// which stores the value, passes it to group members as a message and shows or hides the pane;
// members take it in receiveMessage. Choices from the menu that buildContextMenu builds are
// applied in handleEditCommand, while outputProperties and setProperty write and read the links as
// script text.
const uint32_t kIntegerTypes[] = {AM_ParamType::kInteger};
const uint32_t kMenuTypes[] = {0x804};
// The leading numbers are the port indices kValuePort, kMirrorPort and kMenuPort; both sides must
// change together.
const AM_ViewPortDefinition kButtonPorts[] = {{0, "Button Value", 1, kIntegerTypes},
                                              {1, "Mirror Value", 1, kIntegerTypes},
                                              {2, "Context Menu", 1, kMenuTypes}};
const AM_SlotName kButtonColours[] = {"Background", "Border", "Text", "BackgroundHilite",
                                      "TextHilite"};
const AM_SlotName kButtonGraphics[] = {"ButtonBackground", "ButtonForeGround", "ButtonONGraphic",
                                       "ButtonOFFGraphic"};

// handleEditCommand tells its control-specific entries apart by these sub-codes alone, so they
// must stay distinct.
constexpr int32_t kPushOnlyItem = 100;
constexpr int32_t kCommandItem = 1;
constexpr int32_t kActionItem = 2;

using AM_View_ControlMenus::checkable;

} // namespace

AM_View_Button::AM_View_Button(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "Button On-Off", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The counts 3, 5 and 4 are the lengths of the port, colour and graphic tables above and have
    // to follow them when an entry is added or removed.
    setupColoursAndGraphics(0, 3, kButtonPorts, 0, nullptr, 5, kButtonColours, 4, kButtonGraphics,
                            false);
}

AM_View_Button::~AM_View_Button()
{
    // A button still on the timer takes itself off before its members are destroyed.
    if (inTimer)
        setTimer(false);
}

AM_ViewControl* AM_View_Button::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Button(viewMan, rect);
}

void AM_View_Button::setupButton(uint32_t commandCode, const char* text, bool push)
{
    onText = offText = text ? text : "";
    pushOnly = push ? 1 : 0;
    command = commandCode;
}

// ------------------------------------------------------------------ ports

void AM_View_Button::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    // Only a parameter of a type the port accepts changes the button's own fields. The base class
    // call at the end runs in every case, also for a null parameter.
    const PortDefinition* definition = getPortDefinition(i);
    if (parameter && definition && definition->accepts(parameter->type))
    {
        if (i == kValuePort)
        {
            minValue = parameter->minValue;
            maxValue = parameter->maxValue;
            defaultValue = parameter->defaultValue;
            const Port* port = getPort(kValuePort);
            // A formatter other than "generic" writes the value itself, so the table of texts is
            // built only when there is none or it is "generic".
            const bool custom =
                port && port->formatter && std::strcmp(port->formatter->getName(), "generic") != 0;
            if (!custom)
                valueTexts =
                    AM_View_ControlMenus::buildValueTexts(this, *parameter, valueTextCount);
        }
        else if (i == kMirrorPort)
        {
            Port* mirror = getPort(kMirrorPort);
            const Port* port = getPort(kValuePort);
            // The mirror shares the value port's formatter, which must already be set at this
            // moment; a formatter given to the value port later is not carried over here.
            if (mirror && port && port->formatter)
                mirror->formatter = port->formatter;
        }
    }
    AM_ViewControl::connectParameterPort(i, parameter);
}

void AM_View_Button::setParameterValue(int32_t i, const void* newValue)
{
    // Changes of the mirror and menu ports end here: they neither touch the value nor reach the
    // base class.
    if (i != kValuePort)
        return;
    // The value is stored first because the message to the group and applyToPane below both read
    // the field. With null the old value stays and is sent and applied again.
    if (newValue)
        value = *static_cast<const float*>(newValue);
    AM_ViewControl::setParameterValue(i, newValue);
    // The value travels as a whole number, passing through int32_t so that a negative one survives
    // the unsigned argument: -1 is sent as 0xFFFFFFFF and receiveMessage turns it back into -1.
    if (isMaster)
        sendMessage(0, AM_ViewMsg::kMasterValue, static_cast<uint32_t>(static_cast<int32_t>(value)),
                    nullptr);
    applyToPane();
}

void AM_View_Button::updateValueString(int32_t i, const void* shown)
{
    // A formatter that writes the value writes the text as for every control.
    if (i == kValuePort && shown && !formatterWritesValue())
        postValueInfoOf(*static_cast<const float*>(shown));
    else
        AM_ViewControl::updateValueString(i, shown);
}

// Not a pure query: it may build the value texts, so callers ask it before they use valueTexts.
bool AM_View_Button::formatterWritesValue()
{
    const Port* port = getPort(kValuePort);
    if (!port || !port->formatter)
        return false;
    // A formatter chosen for the port (in the edit menu after the port was
    // connected, too) writes the value, as it does when the saved skin is
    // read back: the value texts are those of "generic".
    if (std::strcmp(port->formatter->getName(), "generic") != 0)
        return true;
    // "generic" chosen again: the texts come back as connecting builds them.
    if (!valueTexts)
        if (const ParamInfo* parameter = getParamInfo(kValuePort))
            valueTexts = AM_View_ControlMenus::buildValueTexts(this, *parameter, valueTextCount);
    // If no texts could be built, the formatter has to write the value after all.
    return !valueTexts;
}

void AM_View_Button::sendValue(int32_t port, float v)
{
    // With a parameter, the field is not written here; the change goes out through
    // changeParameterValue.
    if (getParamInfo(port))
        changeParameterValue(port, &v);
    else if (port == kValuePort && value != v)
    {
        // Without a parameter the value lives here alone (a browser's mode
        // or junk button): nothing else redraws the button for it.
        value = v;
        invalidate();
    }
}

void AM_View_Button::postValueInfo()
{
    postValueInfoOf(value);
}

void AM_View_Button::postValueInfoOf(float shown)
{
    const ParamInfo* parameter = getParamInfo(kValuePort);
    AM_ViewMan* viewMan = getViewMan();
    // formatterWritesValue stands first because it can fill valueTexts, which the lookup below
    // needs.
    if (formatterWritesValue() || !parameter || !viewMan || !viewMan->getValueHint(0))
        return;
    const char* text = nullptr;
    // The table starts at the parameter's minimum: with minimum 1 and three texts, the value 3
    // gives index 2, the last text, and 4 gives index 3, which leaves text null.
    const auto index = static_cast<int32_t>(shown - parameter->minValue);
    // A value outside the table (a preset or the host beyond the range)
    // shows no text rather than reading past it.
    if (valueTexts && index >= 0 && index < valueTextCount)
        text = valueTexts[static_cast<size_t>(index)].c_str();
    AM_View_ControlMenus::postValueHint(this, parameter, text);
}

// --------------------------------------------------------- master and pane

void AM_View_Button::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                    void* pointer)
{
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
    // Only the button's own master is listened to, so several groups can send the same message
    // without mixing. A member takes the value for its display and leaves its pane alone.
    if (message == AM_ViewMsg::kMasterValue && master && sender == master)
    {
        value = static_cast<float>(static_cast<int32_t>(argument));
        invalidate();
    }
    else if (message == AM_ViewMsg::kViewInitialized && getParamInfo(kValuePort))
        applyToPane();
    else if (message == AM_ViewMsg::kGoingAway && sender)
    {
        // A pane or master that goes for good (a deleted control whose step
        // left the history) is let go of, so that nothing reaches it later.
        if (sender == clientPane)
        {
            clientPane = nullptr;
            followPane = 0;
        }
        // Tested separately from the pane, since one and the same control may be both pane and
        // master.
        if (sender == master)
            master = nullptr;
    }
    else if (message == AM_ViewMsg::kControlCloned && pointer)
        takeCopiesOfNamed(*static_cast<AM_ViewControl*>(pointer));
}

void AM_View_Button::attachPane(AM_ViewControl* pane)
{
    clientPane = pane;
    if (pane)
    {
        pane->invalidate();
        setTimer(true);
        followPane = 1;
    }
    invalidate();
}

void AM_View_Button::applyToPane()
{
    // The pane is optional, so callers need not check for one.
    if (!clientPane)
        return;
    clientPane->invalidate();
    clientPane->showForLayer(value != 0.0f, kAllLayers, false);
    // Sent after showForLayer, so the pane's children hear of the layer once the pane's visibility
    // has been switched.
    clientPane->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kLayerChanged,
                            static_cast<uint32_t>(clientPane->getCurrentLayer()), nullptr);
    AM_ViewMan* viewMan = getViewMan();
    // Only a pane being shown with a Z layer other than 0 is put through the overlay list; hiding
    // a pane does not touch the list here.
    if (value != 0.0f && clientPane->getZLayer() != 0 && viewMan)
    {
        viewMan->addToOverlayList(clientPane, false);
        viewMan->addToOverlayList(clientPane, true);
    }
}

void AM_View_Button::copySettingsTo(AM_View_Button& copy)
{
    copy.pushOnly = pushOnly;
    copy.command = command;
    copy.clientPane = clientPane;
    // A copy of a master or of one of its members is one more member.
    copy.master = isMaster ? this : master;
    // A group keeps its one leader: the copy never becomes a second master, even when it is made
    // from one.
    copy.isMaster = 0;
    copy.bindActions(getBoundActions());
}

AM_View_Button* AM_View_Button::cloneButton()
{
    // The copy starts with the constructor's defaults, so the on value and the two texts are
    // carried over by hand. It is returned as a plain pointer and not added to a parent here.
    auto* copy = new AM_View_Button(getViewMan(), bounds);
    copy->onValue = onValue;
    copy->onText = onText;
    copy->offText = offText;
    copySettingsTo(*copy);
    return copy;
}

void AM_View_Button::cloned(AM_ViewControl* control)
{
    auto* copy = dynamic_cast<AM_View_Button*>(control);
    if (!copy)
        return;
    // Must come before takeCopiesOfNamed, which re-points links that the copy still shares with
    // its original and so needs them copied first.
    copySettingsTo(*copy);
    // Looks through the controls that already exist; with neither a pane nor a bound action there
    // is nothing to re-point.
    if (clientPane || !getBoundActions().empty())
        forEachControlOfEditor([copy](AM_ViewControl* made) { copy->takeCopiesOfNamed(*made); });
}

void AM_View_Button::takeCopiesOfNamed(AM_ViewControl& made)
{
    // The prototype is the control this one was copied from. A button without a button as its
    // prototype has no shared links to replace.
    const auto* source = dynamic_cast<const AM_View_Button*>(getPrototype());
    if (!source)
        return;
    takeCopyFor(clientPane, source->clientPane, made);
    // Actions named by their provider's type are the same for every copy.
    AM_ViewControl* original = made.getPrototype();
    View_AbstractButtonActionProvider* from =
        original ? original->getButtonActionProvider() : nullptr;
    View_AbstractButtonActionProvider* to = made.getButtonActionProvider();
    // Goes on only if the control and its original have different action providers and the control
    // was copied together with this button; otherwise the bound actions keep pointing at the
    // original's provider.
    if (!from || !to || from == to || !isCopyMadeWith(made, original))
        return;
    std::vector<View_ButtonAction*> offered;
    to->getActions(offered);
    // A working copy of the list: entries are swapped in it by reference and bound in one go at
    // the end, only if one changed.
    std::vector<View_ButtonAction*> bound = getBoundActions();
    const std::vector<View_ButtonAction*>& sourceBound = source->getBoundActions();
    bool changed = false;
    for (View_ButtonAction*& action : bound)
    {
        // An action is swapped only while it belongs to the original's provider and the original
        // button still has it bound. One bound to this copy alone is left as it is.
        if (action->getProvider() != from || action->usesTypeName() ||
            std::find(sourceBound.begin(), sourceBound.end(), action) == sourceBound.end())
            continue;
        // The counterpart is found by action name, and the first match wins. Without a match the
        // old action stays bound.
        for (View_ButtonAction* own : offered)
            if (own->getActionName() == action->getActionName() && !own->usesTypeName())
            {
                action = own;
                changed = true;
                break;
            }
    }
    if (changed)
        bindActions(bound);
}

// ------------------------------------------------------------- properties

int32_t AM_View_Button::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The button's entries follow those of the base class, so the caller's array needs room for
    // two more than the base count.
    int32_t n = AM_ViewControl::getPropertyDescriptors(d);
    // A member takes the on value's limits from its master, as its own stay at 0 to 1 unless a
    // parameter is connected to its own value port.
    const AM_View_Button* ranged = master ? master : this;
    d[n++] = {kYesNo, "isMaster", nullptr, &isMaster, 0, 1, 0, 1};
    d[n++] = {kFloat, "onValue", nullptr, &onValue, ranged->minValue, ranged->maxValue, 1, 1};
    return n;
}

void AM_View_Button::outputProperties(std::string* out)
{
    AM_ViewControl::outputProperties(out);
    // The base class is called even with a null string; the lines below need a real one.
    if (!out)
        return;
    const std::string name = AM_STD::quotableText(getName());
    AM_View_ControlMenus::appendControlReference(*out, *this, "clientpane", clientPane);
    AM_View_ControlMenus::appendControlReference(*out, *this, "master", master);
    // Written in hexadecimal, as setProperty reads it: kLinkCommand becomes value='5F6C6E6B'. A
    // command of 0 and a cleared push-only switch are the defaults and are left out.
    if (command != 0)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='ActionID' id='1' value='%X'",
                              name.c_str(), command);
    if (pushOnly)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='PushOnly' id='1' value='Yes'",
                              name.c_str());
    writeButtonActions(this, out);
}

void AM_View_Button::setProperty(const char* name, int32_t id, const char* text)
{
    AM_ViewControl::setProperty(name, id, text);
    if (!name || !text)
        return;
    if (std::strcmp(name, "clientpane") == 0)
    {
        clientPane = AM_View_ControlMenus::findReferencedControl(*this, "clientpane", text);
    }
    else if (std::strcmp(name, "buttonAction") == 0)
        setButtonActionProperty(name, id, text, getViewMan());
    else if (std::strcmp(name, "master") == 0)
    {
        // A reference to a control that is not a button gives null, and the button then has no
        // master.
        master = dynamic_cast<AM_View_Button*>(
            AM_View_ControlMenus::findReferencedControl(*this, "master", text));
    }
    else if (std::strcmp(name, "ActionID") == 0)
    {
        uint32_t code = 0;
        // Text that does not start with a hexadecimal number sets the command to 0, which is no
        // command.
        command = SScanf(text, "%X", &code) == 1 ? code : 0;
    }
    else if (std::strcmp(name, "PushOnly") == 0)
        pushOnly = std::strcmp(text, "Yes") == 0 ? 1 : 0;
}

// ------------------------------------------------------------- edit menu

bool AM_View_Button::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::begin(*this, point, open))
        return false;
    AM_ViewMan* viewMan = getViewMan();
    // The command pairs an item with a menu code; handleEditCommand gets the two back as sub and
    // code.
    viewMan->addMenuItem(0, AM_menuCommand(kPushOnlyItem, AM_EditMenuCmd_ControlSpecific),
                         "Push Only", this, checkable(pushOnly != 0), 0);
    AM_View_EditMenu::separator(*this);
    AM_View_ControlMenus::addAttachPaneMenu(this, AM_ViewMsg::kContainerEntries, clientPane);
    AM_View_EditMenu::separator(*this);
    viewMan->addCommandItems(this, AM_menuCommand(kCommandItem, AM_EditMenuCmd_ControlSpecific),
                             command);
    AM_View_EditMenu::separator(*this);
    const int32_t actions = viewMan->addSubMenu(0, "Button Actions", this, false);
    collectButtonActions(this, viewMan, this, actions);
    AM_View_EditMenu::separator(*this);
    // Formatter entries start at sub-code 1 because handleEditCommand reads sub-code 0 under the
    // same menu code as the choice of a pane.
    AM_View_ControlMenus::addFormatterMenu(this, kValuePort,
                                           AM_menuCommand(1, AM_EditMenuCmd_Object));
    return AM_View_EditMenu::finish(*this, open);
}

bool AM_View_Button::handleEditCommand(int32_t code, int32_t sub, const AM_MenuEntry* entry)
{
    using AM_View_EditMenu::changeSavedField;
    if (code == AM_EditMenuCmd_ControlSpecific && sub == kPushOnlyItem)
        changeSavedField(*this, "Push Only", pushOnly, [this] { pushOnly = 1 - pushOnly; });
    else if (code == AM_EditMenuCmd_ControlSpecific && sub == kCommandItem)
    {
        // The entry carries a pointer as an integer, so it must be the very type the menu stored.
        // Null stands for no command. Every branch but "Push Only" reads the entry and needs one.
        const auto* record =
            reinterpret_cast<const AM_ViewCommand*>(static_cast<uintptr_t>(entry->data));
        changeSavedField(*this, "ActionID", command,
                         [this, record] { command = record ? record->code : 0; });
    }
    else if (code == AM_EditMenuCmd_ControlSpecific && sub == kActionItem)
    {
        auto* action = reinterpret_cast<View_ButtonAction*>(static_cast<uintptr_t>(entry->data));
        AM_View_EditMenu::changeLinks(
            *this, "Button Actions",
            [this]() -> AM_ViewControl_LinkUndo::Restore
            { return [this, bound = getBoundActions()] { bindActions(bound); }; },
            [this, action] { toggleAction(action); });
    }
    else if (code == AM_EditMenuCmd_Object && sub == 0)
    {
        auto* pane = reinterpret_cast<AM_ViewControl*>(static_cast<uintptr_t>(entry->data));
        // An entry with null data detaches the pane. Only the link changes here; the pane is not
        // shown or hidden by this choice.
        changeSavedField(*this, "Attach Pane", clientPane, [this, pane] { clientPane = pane; });
        invalidate();
        return true;
    }
    else if (code == AM_EditMenuCmd_Object && sub >= 1)
    {
        if (Port* port = getPort(kValuePort))
            changeSavedField(*this, "Value To String", port->formatter,
                             [port, entry]
                             {
                                 port->formatter = reinterpret_cast<AM_ValueToStringObject*>(
                                     static_cast<uintptr_t>(entry->data));
                             });
        invalidate();
        return true;
    }
    return false;
}
