// The knob: construction, its two ports with the wheel step and the menu
// texts, messages, properties and script lines, and its menus.
#include "AM_View/Controls/AM_View_Knob.h"

#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_KnobParts.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/AM_ValueToStringObject.h"

#include <cmath>
#include <cstring>

namespace
{

// The value port takes either of two types and the menu port takes integers only.
// connectParameterPort tests the parameter's type against these lists before it caches any range.
const uint32_t kFloatTypes[] = {AM_ParamType::kFloat, AM_ParamType::kMeta};
const uint32_t kIntegerTypes[] = {AM_ParamType::kInteger};
// The third number in each row is the length of the type list that follows it, so a type added
// above must be counted here too.
const AM_ViewPortDefinition kKnobPorts[] = {{0, "Knob Value", 2, kFloatTypes},
                                            {1, "Menu", 1, kIntegerTypes}};
const AM_SlotName kKnobGraphics[] = {"KnobBackground", "KnobForeGround", "KnobForePointer"};

// outputControl leaves out a pointer size or radius equal to these numbers. They must therefore
// match what a new knob starts with, or a skin read back would show a different pointer.
constexpr float kDefaultPointerSize = 10.0f;
constexpr float kDefaultPointerRadius = 50.0f;
// This is compared with the text of the current menu entry: a parameter whose text is exactly
// "none" counts as no menu choice, and the label then shows kInactiveText.
constexpr const char* kNoMenu = "none";
constexpr const char* kInactiveText = "...";

// The values of the knob's own edit-menu entries.
enum : int32_t
{
    // These numbers travel in the upper 16 bits of a menu command and come back through
    // handleMenuCommand to changeOwnEntry, so each must stay distinct.
    kTouchSelect = 1,
    kValueToCustomScale = 2,
    kValueToCustomSnap = 3,
    kValueToQuantise = 4,
    kValueToModulo = 5,
    kValueToPointerRadius = 6,
    kValueToPointerSize = 7,
};

uint32_t checkable(bool checked)
{
    return AM_Menu::Flag::kCheckable | (checked ? AM_Menu::Flag::kChecked : 0u);
}

} // namespace

AM_View_Knob::AM_View_Knob(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_ModClient(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    // The id in the name tells knobs apart in script lines, which address a control by its name.
    AM_STD::sprintv(name, "%s %d", "Knob", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setWheelDriven(true);
    // The 2 and the 3 are the lengths of kKnobPorts and kKnobGraphics and must change with those
    // tables.
    setupColoursAndGraphics(0, 2, kKnobPorts, 0, nullptr, 0, nullptr, 3, kKnobGraphics, false);
}

AM_ViewControl* AM_View_Knob::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Knob(viewMan, rect);
}

// The step depends on the width of the range, not on where it lies: 0 to 200 and -100 to 100 both
// pass 200 and get the same wheel step.
float AM_View_Knob::wheelStepForRange(float range)
{
    using namespace AM_View_KnobParts;
    static constexpr StepRow kAbove[] = {{4000, 40}, {1000, 10}, {190, 4}, {130, 2}};
    return stepForRange(range, kAbove, kFineSteps);
}

// ------------------------------------------------------------------ ports

void AM_View_Knob::buildMenuTexts(const ParamInfo& parameter)
{
    // The old table is dropped before anything can return early, so a parameter without usable
    // texts never shows those of the parameter connected before it.
    menuTexts.reset();
    menuTextCount = 0;
    menuMinimum = parameter.minValue;
    menuMaximum = parameter.maxValue;
    menuDefault = parameter.defaultValue;
    // Both ends of the range count: a parameter from 0 to 4 gives 5 texts, and one whose minimum
    // equals its maximum gives 1. A maximum at least one whole step below the minimum gives a
    // count under 1 and no table.
    const auto count = static_cast<int32_t>(menuMaximum - menuMinimum) + 1;
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (count < 1 || !provider)
        return;
    menuTexts = std::make_unique<AM_String32[]>(static_cast<size_t>(count));
    menuTextCount = count;
    for (int32_t k = 0; k < count; ++k)
    {
        // Entry k stands for minimum + k. currentMenuText and handleMenuCommand rely on the same
        // mapping, so the three have to change together.
        const float v = menuMinimum + static_cast<float>(k);
        // The buffer starts zeroed, so a provider that writes nothing leaves an empty entry and
        // not random characters.
        char text[AM_String32::kCapacity + 1] = {};
        provider->getValueString(static_cast<int32_t>(parameter.ParamID), &v, text, sizeof text);
        menuTexts[static_cast<size_t>(k)] = text;
    }
}

void AM_View_Knob::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    const PortDefinition* definition = getPortDefinition(i);
    // A null parameter or a type the port does not accept leaves the cached range, wheel step and
    // texts as they were. The base class is still told of the connection in either case.
    if (parameter && definition && definition->accepts(parameter->type))
    {
        if (i == kValuePort)
        {
            minimum = parameter->minValue;
            maximum = parameter->maxValue;
            defaultValue = parameter->defaultValue;
            wheelStep = wheelStepForRange(maximum - minimum);
        }
        else if (i == kMenuPort)
            buildMenuTexts(*parameter);
    }
    AM_View_ModClient::connectParameterPort(i, parameter);
}

const char* AM_View_Knob::currentMenuText() const
{
    if (!menuTexts || menuTextCount < 1)
        return nullptr;
    // Host automation or a preset may hold a value outside the range until
    // the engine clamps it: the index never leaves the table.
    auto index = static_cast<int32_t>(menuValue - menuMinimum);
    // With a minimum of 1 and 5 texts, a value of 3 gives index 2, while a value of 9 gives 8 and
    // is held at 4.
    index = index < 0 ? 0 : (index >= menuTextCount ? menuTextCount - 1 : index);
    return menuTexts[static_cast<size_t>(index)].c_str();
}

void AM_View_Knob::setParameterValue(int32_t i, const void* newValue)
{
    if (i == kValuePort)
    {
        // The base class handles the new value first. The knob then reads the port back through
        // engineFloat and converts that, so newValue is not dereferenced here and may be null as
        // far as this step goes.
        AM_View_ModClient::setParameterValue(i, newValue);
        if (const float* current = engineFloat(kValuePort))
            value = convertValue(kValuePort, 1, *current);
        return;
    }
    // The value is stored before currentMenuText is asked below, which picks the text from
    // menuValue. A null pointer keeps the former value, and the label is still refreshed from it.
    if (i == kMenuPort && newValue)
        menuValue = *static_cast<const float*>(newValue);
    AM_View_ModClient::setParameterValue(i, newValue);
    if (i != kMenuPort)
        return;
    const char* text = currentMenuText();
    if (!text)
        return;
    // menuActive also decides what addChild writes into a label attached later, so it is set even
    // when the knob has no child yet.
    menuActive = std::strcmp(text, kNoMenu) != 0 ? 1 : 0;
    if (AM_ViewControl* child = getFirstChildControl())
    {
        setParentLabelText(menuActive ? text : kInactiveText);
        child->invalidate();
    }
}

void AM_View_Knob::addChild(AM_ViewControl* child, uint32_t layerMask, bool offsetToParent)
{
    // A label may arrive after the menu value did, when setParameterValue had no child to write
    // to, so the current text is filled in here as well. A child that is not a label, or a knob
    // without menu texts, gets only the base handling.
    AM_View_ModClient::addChild(child, layerMask, offsetToParent);
    auto* label = dynamic_cast<AM_View_Label*>(child);
    const char* text = currentMenuText();
    if (!label || !text)
        return;
    label->setTextLocked(true);
    label->setText(menuActive ? text : kInactiveText);
}

// ------------------------------------------------------------- messages

void AM_View_Knob::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                  void* pointer)
{
    // The link-target message is answered here alone and is not passed on to the base class; every
    // other message is.
    if (message != AM_ViewMsg::kLinkTarget)
    {
        AM_View_ModClient::receiveMessage(sender, message, argument, pointer);
        return;
    }
    AM_View_ControlMenus::offerAsLinkTarget(this, sender, argument, pointer);
}

void AM_View_Knob::collectLearnablePorts(std::vector<ParamInfo*>& list)
{
    // The base class fills a temporary list, and only entries that match the value port's
    // parameter are passed on. The menu port is thus kept out of learning, and whatever the
    // caller's list already holds stays in it.
    std::vector<ParamInfo*> all;
    AM_View_ModClient::collectLearnablePorts(all);
    const ParamInfo* own = getParamInfo(kValuePort);
    for (ParamInfo* parameter : all)
        if (parameter == own)
            list.push_back(parameter);
}

void AM_View_Knob::showMatrixSource()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* parameter = getParamInfo(kValuePort);
    const AM_ModuleInfo* module =
        parameter && provider ? provider->getModuleInfo(parameter->moduleIndex) : nullptr;
    // A module found here implies that the provider and the parameter exist too, which is why the
    // provider is used below without another test. Modules whose short name does not begin with
    // "MM" show nothing.
    if (!module || std::strncmp(module->shortName, "MM", 2) != 0)
        return;
    const ParamInfo* source = provider->findParameter(module->shortName, "Source");
    const auto index = source ? static_cast<int32_t>(provider->getParameterValue(
                                    static_cast<int32_t>(source->ParamID), false))
                              : 0;
    // Index 0, which also stands for a missing "Source" parameter, sends no message.
    if (index >= 1)
        sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kModulationDisplay,
                    static_cast<uint32_t>(index), nullptr);
}

// ----------------------------------------------------------- properties

int32_t AM_View_Knob::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The knob's entries follow those of the base class, so the caller's array needs room for the
    // base count plus these twelve. Each entry holds the address of a member, which ties the table
    // to this knob's lifetime. touchSelect, pointerSize and pointerRadius are not listed, so
    // cloned, outputControl and setProperty deal with them by hand.
    int32_t n = AM_View_ModClient::getPropertyDescriptors(d);
    d[n++] = {kInteger, "foreGroundBlend", nullptr, &foreGroundBlend, 0, 12, 0, 1};
    d[n++] = {kInteger, "pointerBlend", nullptr, &pointerBlend, 0, 12, 0, 0.01f};
    d[n++] = {kYesNo, "pointerNeedsRotation", nullptr, &pointerNeedsRotation, 0, 1, 1, 1};
    d[n++] = {kYesNo, "backgroundNeedsValue", nullptr, &backgroundNeedsValue, 0, 1, 1, 1};
    d[n++] = {kFloat, "customScale", nullptr, &customScale, 0, 10, 0, 0.01f};
    d[n++] = {kFloat, "customSnap", nullptr, &customSnap, 0, 10, 0, 0.01f};
    d[n++] = {kFloat, "radialExtent", nullptr, &radialExtent, -0.5f, 3, 0, 0.01f};
    d[n++] = {kFloat, "quantize step", nullptr, &quantizeStep, 0, 20, 0, 0.1f};
    d[n++] = {kYesNo, "use modulo", nullptr, &useModulo, 0, 1, 0, 1};
    d[n++] = {kInteger, "normedMouseTravel", nullptr, &normedMouseTravel, 0, 100, 0, 1};
    d[n++] = {kFloat, "MatrixRingRadius", nullptr, &matrixRingRadius, 1, 99, 95, 1};
    d[n++] = {kFloat, "MatrixRingWidth", nullptr, &matrixRingWidth, 1, 99, 4, 0.2f};
    return n;
}

void AM_View_Knob::cloned(AM_ViewControl* control)
{
    AM_View_ModClient::cloned(control);
    auto* copy = dynamic_cast<AM_View_Knob*>(control);
    if (!copy)
        return;
    // These three have no property descriptor in the knob's table, so a new member without one has
    // to be added here too.
    copy->touchSelect = touchSelect;
    copy->pointerSize = pointerSize;
    copy->pointerRadius = pointerRadius;
}

void AM_View_Knob::outputControl(std::string* out)
{
    AM_View_ModClient::outputControl(out);
    if (!out)
        return;
    const std::string name = AM_STD::quotableText(getName());
    // Two decimals are kept, so a size of 12.346 is written as 12.35. The comparison below uses
    // the full number: 10.001 differs from the default and is still written, as 10.00.
    const char* const kLine = "\nPROPERTY control='%s' name='%s' id='0' value='%.2f'";
    // Only the switched-off state is written, which matches setProperty: it reacts to "NO" and
    // ignores other texts, since a new knob is expected to start with the switch on.
    if (!touchSelect)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='touchSelect' id='0' value='NO'",
                              name.c_str());
    if (pointerSize != kDefaultPointerSize)
        AM_ScriptText::append(*out, kLine, name.c_str(), "pointerSize",
                              static_cast<double>(pointerSize));
    if (pointerRadius != kDefaultPointerRadius)
        AM_ScriptText::append(*out, kLine, name.c_str(), "pointerRadius",
                              static_cast<double>(pointerRadius));
    // The member normedMouseTravel goes out under a longer name, which setProperty must keep
    // recognising for the setting to survive a save and reload.
    if (normedMouseTravel != 0)
        AM_ScriptText::append(
            *out,
            "\nPROPERTY control='%s' name='mouseTravelInPercentageOfUISize' id='0' value='%d'",
            name.c_str(), normedMouseTravel);
}

void AM_View_Knob::outputProperties(std::string* out)
{
    AM_View_ModClient::outputProperties(out);
    if (!out)
        return;
    // A knob starts drawing its background whole, not at the property's
    // default: that default set in the inspector is written too, or the skin
    // read again would draw the background whole.
    static constexpr AM_InitialValue kInitialValues[] = {{"backgroundNeedsValue", 0.0f}};
    AM_View_Property::writeInitialValueLines(*out, *this, kInitialValues,
                                             static_cast<int32_t>(std::size(kInitialValues)),
                                             "PROPERTY", "control", getName(), 0);
}

void AM_View_Knob::setProperty(const char* name, int32_t id, const char* text)
{
    AM_View_ModClient::setProperty(name, id, text);
    if (!name || !text)
        return;
    // Starting at 0 means that a text from which no number is read sets a quantize step of 0.
    float number = 0.0f;
    if (std::strcmp(name, "touchSelect") == 0)
    {
        if (std::strcmp(text, "NO") == 0)
            touchSelect = 0;
    }
    else if (std::strcmp(name, "quantize") == 0)
    {
        SScanf(text, "%f", &number);
        setQuantize(number, false);
        AM_STD::log("%s quantise->quantise_mod %f", getName(), static_cast<double>(number));
    }
    else if (std::strcmp(name, "modulo") == 0)
    {
        SScanf(text, "%f", &number);
        // "modulo" sets both the step and the switch: "2.5" gives a step of 2.5 with modulo on,
        // and "0" gives a step of 0 with modulo off.
        setQuantize(number, number != 0.0f);
        AM_STD::log("%s modulo->quantise_mod %f", getName(), static_cast<double>(number));
    }
    else if (std::strcmp(name, "pointerSize") == 0)
        SScanf(text, "%f", &pointerSize);
    else if (std::strcmp(name, "pointerRadius") == 0)
        SScanf(text, "%f", &pointerRadius);
    else if (std::strcmp(name, "mouseTravelInPercentageOfUISize") == 0)
        SScanf(text, "%d", &normedMouseTravel);
}

// ---------------------------------------------------------------- menus

bool AM_View_Knob::openValueMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    if (menuTexts)
    {
        const auto first = static_cast<int32_t>(menuMinimum);
        const auto last = static_cast<int32_t>(menuMaximum);
        const auto current = static_cast<int32_t>(menuValue);
        // The command carries the index k, while the check mark compares the value v. With a range
        // of 1 to 4 and a current value of 3, the commands carry 0 to 3 and the entry with k = 2
        // is checked. The second bound keeps k inside the table.
        for (int32_t v = first, k = 0; v <= last && k < menuTextCount; ++v, ++k)
            viewMan->addMenuItem(0, AM_menuCommand(k, AM_EditMenuCmd_ControlSpecific),
                                 menuTexts[static_cast<size_t>(k)].c_str(), this,
                                 checkable(v == current), 0);
        viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    }
    collectPortParams(0);
    buildAssignMenu(0);
    return viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

bool AM_View_Knob::openContextMenu(const AM_Point& point, uint32_t modifiers)
{
    AM_ViewMan* viewMan = getViewMan();
    const ParamInfo* parameter = getParamInfo(kValuePort);
    // The test comes before beginMenu, so a knob without a connected value leaves no half-built
    // menu behind.
    if (!parameter)
        return false;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    collectPortParams(0);
    buildAssignMenu(0);
    // When there is a modulation section, it is shown as a model of its own; otherwise the menu
    // collected above is shown directly. The section belongs to this block and is destroyed when
    // the function returns.
    if (std::unique_ptr<AM_Menu::Menu> section = buildModulationMenu(parameter))
    {
        section->addSeparator();
        return viewMan->showMenuModel(*section, static_cast<int32_t>(modifiers));
    }
    return viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

bool AM_View_Knob::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    // The base class is told not to open the menu, because the knob still has entries to add;
    // endEditMenu receives the caller's real choice at the end.
    AM_View_ModClient::buildContextMenu(point, false);
    const auto item = [&](int32_t v, const char* title, uint32_t flags)
    {
        viewMan->addMenuItem(0, AM_menuCommand(v, AM_EditMenuCmd_ControlSpecific), title, this,
                             flags, 0);
    };
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    item(kTouchSelect, "touchSelect", checkable(touchSelect != 0));
    item(kValueToCustomScale, "Value To CustomScale", 0);
    item(kValueToCustomSnap, "Value To CustomSnap", 0);
    item(kValueToQuantise, "Value To Quantise", 0);
    item(kValueToModulo, "Value To Modulo", 0);
    item(kValueToPointerRadius, "Value To PointerRadius", 0);
    item(kValueToPointerSize, "Value To PointerSize", 0);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    // These entries use the object code, not the control-specific one, so handleMenuCommand takes
    // them in its formatter branch and their numbers cannot clash with the knob's own entries.
    AM_View_ControlMenus::addFormatterMenu(this, kValuePort, AM_EditMenuCmd_Object);
    return endEditMenu(open);
}

bool AM_View_Knob::handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                                     const AM_MenuEntry* entry)
{
    // Separators are added with command 0, so choosing one, or passing no entry, counts as handled
    // and changes nothing.
    if (!entry || entry->command == 0)
        return true;
    // A command holds its code in the low 16 bits and the entry's number above them: an upper half
    // of 3 under the edit menu's control-specific code means "Value To CustomSnap".
    const int32_t code = entry->command & 0xFFFF;
    const int32_t v = entry->command >> 16;
    if (menuContext == AM_MenuType_ControlMenu && code == AM_EditMenuCmd_ControlSpecific)
    {
        // An entry outside the texts (a stale menu) changes nothing.
        if (v >= 0 && v < menuTextCount && getParamInfo(kMenuPort))
        {
            // The index is turned back into a parameter value: with a minimum of 1, index 2 sends
            // 3. menuValue is not touched here; setParameterValue is where it is updated.
            const float chosen = menuMinimum + static_cast<float>(v);
            changeParameterValue(kMenuPort, &chosen);
        }
        return true;
    }
    if (menuContext == AM_MenuType_EditMenu && code == AM_EditMenuCmd_Object)
    {
        // The entry's data field carries the address of the chosen formatter, and 0 yields a null
        // one. The change is made inside the callback so that changeSavedField can record the
        // port's field around it.
        if (Port* port = getPort(kValuePort))
            AM_View_EditMenu::changeSavedField(*this, "Value To String", port->formatter,
                                               [port, entry]
                                               {
                                                   port->formatter =
                                                       reinterpret_cast<AM_ValueToStringObject*>(
                                                           static_cast<uintptr_t>(entry->data));
                                               });
        invalidate();
        return true;
    }
    // Codes the knob does not own go to the base class, including control-menu commands such as
    // those from the assign menu.
    if (menuContext != AM_MenuType_EditMenu || code != AM_EditMenuCmd_ControlSpecific)
        return AM_View_ModClient::handleMenuCommand(point, menuContext, entryIndex, entry);
    changeOwnEntry(v);
    invalidate();
    return true;
}

// Each entry of the knob's own edit menu is one step of the skin editor's
// history; the quantise entries set the step and the modulo switch
// together, so they take the record of the whole control.
void AM_View_Knob::changeOwnEntry(int32_t entryValue)
{
    using AM_View_EditMenu::changeSavedField;
    // The displayed value is copied once, and the callbacks capture that copy, so each works with
    // the number the knob had when the entry was chosen.
    const float now = value;
    switch (entryValue)
    {
        case kTouchSelect:
            changeSavedField(*this, "touchSelect", touchSelect,
                             [this] { touchSelect = touchSelect ? 0 : 1; });
            break;
        case kValueToCustomScale:
            changeSavedField(*this, "customScale", customScale, [this, now] { customScale = now; });
            break;
        case kValueToCustomSnap:
            changeSavedField(*this, "customSnap", customSnap, [this, now] { customSnap = now; });
            break;
        case kValueToQuantise:
        case kValueToModulo:
        {
            AM_ViewMan* viewMan = getViewMan();
            // The record is opened before setQuantize runs, so it can take in the state before the
            // change. Without a view manager the step is still set, just with no history.
            if (viewMan)
                viewMan->beginUndo(new AM_ViewControl_SkinUndo(this, "quantize"));
            // With a value of 2.5 both entries set a step of 2.5; only the modulo entry also turns
            // the switch on, and the quantise entry turns it off.
            setQuantize(now, entryValue == kValueToModulo);
            if (viewMan)
                viewMan->endUndo();
            break;
        }
        case kValueToPointerRadius:
            changeSavedField(*this, "pointerRadius", pointerRadius,
                             [this, now] { pointerRadius = now; });
            break;
        case kValueToPointerSize:
            changeSavedField(*this, "pointerSize", pointerSize, [this, now] { pointerSize = now; });
            break;
        default:
            break;
    }
}
