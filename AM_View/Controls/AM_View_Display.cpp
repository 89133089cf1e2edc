// The display: its ports with the value names or the named value menu, the
// value text and the value info, the client pane that follows the value,
// the meter, the copy's settings and the drops of modulation sources.
#include "AM_View/Controls/AM_View_Display.h"

#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/AM_ValueToStringObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

const uint32_t kValueTypes[] = {AM_ParamType::kInteger, AM_ParamType::kReference};
const uint32_t kMeterTypes[] = {AM_ParamType::kMeter};
const uint32_t kTargetTypes[] = {AM_ParamType::kFloat, AM_ParamType::kInteger};
// Each entry holds the port's number, its name, the count of accepted types and the types. The
// count has to match the array it stands beside.
const AM_ViewPortDefinition kDisplayPorts[] = {
    {0, "integer", 2, kValueTypes}, {1, "meter", 1, kMeterTypes}, {2, "target", 2, kTargetTypes}};
const AM_SlotName kDisplayColours[] = {"Background", "Border", "Text", "TextInactive"};
const AM_SlotName kDisplayGraphics[] = {"DisplayBackground", "DisplayValue"};

// Source selectors with more sources than this take their names from the
// product's modulation menu.
constexpr float kMenuSources = 10.0f;
constexpr size_t kTextBytes = 64;

} // namespace

AM_View_Display::AM_View_Display(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_FontControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "Display", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setWheelDriven(true);
    setupColoursAndGraphics(0, 3, kDisplayPorts, 0, nullptr, 4, kDisplayColours, 2,
                            kDisplayGraphics, false);
}

AM_ViewControl* AM_View_Display::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Display(viewMan, rect);
}

// False as well while nothing is connected to the value port. The cast is there because
// getParamInfo is called on a non-const object; nothing is changed through it.
bool AM_View_Display::isReference() const
{
    const ParamInfo* p = const_cast<AM_View_Display*>(this)->getParamInfo(kValuePort);
    return p && p->type == AM_ParamType::kReference;
}

// ------------------------------------------------------------------ ports

void AM_View_Display::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    // The fields below are filled only for a parameter whose type the port accepts. The base class
    // gets the call in either case, and after them, so that the names and limits are in place by
    // then.
    const PortDefinition* definition = getPortDefinition(i);
    if (parameter && definition && definition->accepts(parameter->type))
    {
        if (i == kValuePort)
        {
            // Drops what the previous parameter left behind. From here on at most one of
            // valueNames and valueMenu is set, and the text, typing and drop code relies on that
            // to choose its branch; a reference leaves both empty.
            valueNames.reset();
            valueNameCount = 0;
            valueMenu = nullptr;
            minValue = parameter->minValue;
            maxValue = parameter->maxValue;
            defaultValue = parameter->defaultValue;
            if (parameter->type == AM_ParamType::kInteger)
            {
                // A selector of many sources shows the product's menu of them;
                // the drag mode stays at the menu even without one.
                if ((parameter->flags & AM_ParamFlag::kModSource) != 0 &&
                    parameter->maxValue > kMenuSources)
                {
                    // With kMenuSources at 10, a selector whose maximum is 10 still gets its own
                    // value names, while one with a maximum of 11 asks for the menu. If no menu is
                    // found, the names are built after all.
                    valueMenu = AM_ViewMan::findMenuForModule(getViewMan(), "ModulationMenu");
                    dragMode = kForceMenu;
                }
                if (!valueMenu)
                    valueNames =
                        AM_View_ControlMenus::buildValueTexts(this, *parameter, valueNameCount);
            }
            // Has to follow the names and minValue, which it reads. It runs for references too,
            // where it just empties the list.
            collectTypedNames(*parameter);
        }
        else if (i == kMeterPort)
        {
            meterMin = parameter->minValue;
            meterMax = parameter->maxValue;
            // The remembered value starts at zero, so the first timer call repaints if the meter
            // reads anything else.
            meterValue = 0.0f;
            setTimer(true);
        }
    }
    AM_FontControl::connectParameterPort(i, parameter);
}

// Lists the names that can be typed, each with its parameter value as id, not its index: with a
// minimum of 1, the name at index 2 gets id 3. Empty names, "#hidden" and values the parameter
// does not allow are left out. Without valueNames, as with a menu, the list stays empty.
void AM_View_Display::collectTypedNames(const ParamInfo& parameter)
{
    typedNames.items.clear();
    const auto low = static_cast<int32_t>(minValue);
    for (int32_t k = 0; valueNames && k < valueNameCount; ++k)
    {
        const char* name = nameAt(k);
        if (name && name[0] != 0 && std::strcmp(name, "#hidden") != 0 &&
            parameter.allowsValue(low + k))
            typedNames.items.push_back({low + k, name});
    }
}

bool AM_View_Display::enterValueText(int32_t key, uint32_t modifiers)
{
    const auto holds = [key](const AM_MenuRegistry::Item& item)
    { return item.label.find(static_cast<char>(key)) != std::string::npos; };
    // A plus or minus counts as a step only if no typed name contains that character; with a name
    // such as "A+B" the plus remains text. The menu needs its own test, because its labels are not
    // in typedNames and an empty list would pass none_of.
    signStep = (key == '+' || key == '-') && !valueMenu &&
               std::none_of(typedNames.items.begin(), typedNames.items.end(), holds);
    const bool used = AM_FontControl::enterValueText(key, modifiers);
    // The flag is valid only during the base call above; left set, it would still mark a step
    // after this key is done.
    signStep = false;
    return used;
}

void AM_View_Display::setParameterValue(int32_t i, const void* newValue)
{
    AM_FontControl::setParameterValue(i, newValue);
    // A null value leaves both the stored value and the page alone. Pages count from zero whatever
    // the minimum is: with a minimum of 1, value 3 shows page 2.
    if (i == kValuePort && newValue)
    {
        value = *static_cast<const float*>(newValue);
        showPage(static_cast<int32_t>(std::round(value - minValue)), true);
    }
}

void AM_View_Display::changeParameterValue(int32_t i, const float* newValue)
{
    // The base call comes first, since postValueInfo reads the stored value and not newValue.
    AM_FontControl::changeParameterValue(i, newValue);
    if (i == kValuePort)
        postValueInfo();
}

// The value port ignores the text it is handed and posts its own, built from names, menu or
// reference; the other ports leave it to the base class.
void AM_View_Display::updateValueString(int32_t i, const void* shown)
{
    if (i == kValuePort)
        postValueInfo();
    else
        AM_FontControl::updateValueString(i, shown);
}

void AM_View_Display::send(float v)
{
    changeParameterValue(kValuePort, &v);
}

void AM_View_Display::showPage(int32_t index, bool announce)
{
    // An index outside the pane's layers keeps the current page. A page that is already showing
    // returns here too, so a repeated value sends no second message.
    if (!clientPane || index < 0 || index >= clientPane->getLayerCount() ||
        clientPane->getCurrentLayer() == index)
        return;
    clientPane->setCurrentLayer(index);
    if (announce)
        sendMessage(0, AM_ViewMsg::kClientPanePage, static_cast<uint32_t>(index), clientPane);
}

void AM_View_Display::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                     void* pointer)
{
    // The pane and the beam's target are plain pointers to other controls, so they are cleared
    // when their object announces its end; otherwise the next showPage would call into a deleted
    // pane. For kControlCloned the pointer must be an AM_ViewControl, as the cast does not check
    // it.
    if (message == AM_ViewMsg::kGoingAway && sender)
    {
        if (sender == clientPane)
            clientPane = nullptr;
        if (sender == beamState().target)
            beamState().target = nullptr;
    }
    else if (message == AM_ViewMsg::kControlCloned && pointer)
        takeCopiesOfPanes(*static_cast<AM_ViewControl*>(pointer));
    AM_FontControl::receiveMessage(sender, message, argument, pointer);
}

// ------------------------------------------------------------- value text

const char* AM_View_Display::nameAt(int32_t index) const
{
    // The returned pointer refers to the stored string, so it holds only until another parameter
    // is connected to the value port. Null means no names or an index out of range.
    return valueNames && index >= 0 && index < valueNameCount
               ? valueNames[static_cast<size_t>(index)].c_str()
               : nullptr;
}

// Searches by item id, which is the parameter's value, and not by position, so the menu may be in
// any order and have gaps. Null means no menu or no item for the value.
const char* AM_View_Display::menuLabelOf(float v) const
{
    const auto id = static_cast<int32_t>(std::round(v));
    if (valueMenu)
        for (const AM_MenuRegistry::Item& item : valueMenu->items)
            if (item.id == id)
                return item.label.c_str();
    return nullptr;
}

std::string AM_View_Display::valueText() const
{
    if (valueNames)
    {
        const char* name = nameAt(static_cast<int32_t>(value - minValue));
        return name ? name : "";
    }
    if (valueMenu)
    {
        const char* label = menuLabelOf(value);
        return label ? label : "";
    }
    // An integer with neither names nor menu gives an empty text here, although postValueInfo
    // writes its number.
    if (!isReference())
        return {};
    if (value == -1.0f)
        return "none";
    // A reference's value is the number of another parameter. The text joins that parameter's
    // module and long name, as in "Filter: Cutoff", and is empty if either cannot be found.
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* target =
        provider ? provider->getParamInfo(static_cast<int32_t>(value), false) : nullptr;
    const AM_ModuleInfo* module = target ? provider->getModuleInfo(target->moduleIndex) : nullptr;
    return target && module ? std::string(module->shortName) + ": " + target->longName : "";
}

void AM_View_Display::postValueInfo()
{
    ParamInfo* parameter = getParamInfo(kValuePort);
    AM_ViewMan* viewMan = getViewMan();
    if (!parameter || !viewMan || (parameter->flags & AM_View_ControlMenus::kNoValueHint) != 0)
        return;
    // Zeroed, so that a reference posts an empty text when there is no "generic" converter to fill
    // it.
    char text[kTextBytes] = {};
    const char* shown = text;
    if (valueNames)
    {
        const char* name = nameAt(static_cast<int32_t>(std::round(value - minValue)));
        shown = name ? name : "";
    }
    else if (valueMenu)
        shown = menuLabelOf(value); // none: the info keeps its text
    else if (isReference())
    {
        if (AM_ValueToStringObject* generic = viewMan->findValueToStringObject("generic"))
            generic->valueToString(viewMan, parameter, &value, text, sizeof text);
    }
    else
        AM_STD::sprintv(text, "%d", static_cast<int32_t>(std::round(value)));
    AM_View_ControlMenus::postValueHint(this, parameter, shown);
}

void AM_View_Display::timer()
{
    if (!getParamInfo(kMeterPort) || !isVisible(true))
        return;
    // The meter is polled, and only a changed value causes a repaint. While the display is hidden
    // meterValue stays as it was, so a change in the meantime is noticed at the first call after
    // it shows again.
    const float v = getValue(kMeterPort);
    if (v != meterValue)
    {
        meterValue = v;
        invalidate();
    }
}

void AM_View_Display::cloned(AM_ViewControl* control)
{
    AM_FontControl::cloned(control);
    auto* copy = dynamic_cast<AM_View_Display*>(control);
    if (!copy)
        return;
    // Only the settings are copied here. Names, menu and limits belong to the connected parameter
    // and are set by connectParameterPort.
    copy->iterate = iterate;
    copy->dragMode = dragMode;
    copy->invisibleDefault = invisibleDefault;
    copy->reverseMenu = reverseMenu;
    copy->sortMenu = sortMenu;
    copy->onOffFeedback = onOffFeedback;
    // The attached pane, as the skin writes it for the copy too.
    copy->clientPane = clientPane;
    // Goes through the controls the editor already has; those cloned later arrive by the
    // kControlCloned message. It has to follow the assignment of clientPane, which would otherwise
    // overwrite a pane taken here.
    forEachControlOfEditor([copy](AM_ViewControl* made) { copy->takeCopiesOfPanes(*made); });
}

void AM_View_Display::takeCopiesOfPanes(AM_ViewControl& made)
{
    // Runs on the copy, with the prototype as the source. A display without a prototype of this
    // class keeps its pane.
    if (const auto* source = dynamic_cast<const AM_View_Display*>(getPrototype()))
        takeCopyFor(clientPane, source->clientPane, made);
}

// ------------------------------------------------------------------ drops

int32_t AM_View_Display::findValueOfName(const char* name)
{
    // Both ends count: a range of 0 to 15 gives 16 values.
    const int32_t count = static_cast<int32_t>(maxValue - minValue) + 1;
    const auto low = static_cast<int32_t>(minValue);
    if (!valueMenu)
    {
        for (int32_t i = 0; i < valueNameCount && i < count; ++i)
            if (std::strcmp(valueNames[static_cast<size_t>(i)].c_str(), name) == 0)
                return low + i;
        return kNoValue;
    }
    // The menu's own labels come first. Only if none is equal are the provider's texts compared,
    // since these can differ from the labels.
    for (const AM_MenuRegistry::Item& item : valueMenu->items)
        if (item.label == name)
            return item.id;
    // The provider's text of each value that the menu lists.
    AM_View_Interface* provider = getViewMan() ? getViewMan()->getViewInterface() : nullptr;
    const ParamInfo* own = getParamInfo(kValuePort);
    for (int32_t i = 0; provider && own && i < count; ++i)
    {
        const auto v = static_cast<float>(low + i);
        char text[kTextBytes] = {};
        provider->getValueString(static_cast<int32_t>(own->ParamID), &v, text, sizeof text);
        // The text alone is not enough: a value that the menu does not list is passed over, as the
        // display would have no label for it.
        if (std::strcmp(text, name) == 0 && menuLabelOf(v))
            return low + i;
    }
    return kNoValue;
}

int32_t AM_View_Display::findValueByName(int32_t kind, const char* name,
                                         const ParamInfo* descriptor)
{
    const ParamInfo* own = getParamInfo(kValuePort);
    if (!own || (!valueNames && !valueMenu))
        return kNoValue;
    // A display that itself selects a modulation source takes no source by name here. A parameter
    // drop is looked up as "module:parameter" in short names, for example "VCF:Cutoff"; kNoValue
    // answers every other case.
    if (kind == kSourceDrop && name && (own->flags & AM_ParamFlag::kModSource) == 0)
        return findValueOfName(name);
    if (kind == kParameterDrop && descriptor)
    {
        AM_View_Interface* provider = getViewMan() ? getViewMan()->getViewInterface() : nullptr;
        const AM_ModuleInfo* module =
            provider ? provider->getModuleInfo(descriptor->moduleIndex) : nullptr;
        char dropped[kTextBytes];
        AM_STD::sprintv(dropped, "%s:%s", module ? module->shortName : "", descriptor->shortName);
        return findValueOfName(dropped);
    }
    return kNoValue;
}

// The descriptor of a kind-4 drop: the parameter whose number the index
// points at.
static const ParamInfo* droppedParameter(AM_ViewMan* viewMan, int32_t kind, const int32_t* index)
{
    // Null for every other kind of drop, so callers can pass the result on without testing the
    // kind first.
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (kind != AM_View_Display::kParameterDrop || !index || !provider)
        return nullptr;
    return provider->getParamInfo(*index, false);
}

bool AM_View_Display::canAcceptModSource(int32_t kind, const char* name, int32_t* index)
{
    if (kind != kSourceDrop)
        return findValueByName(kind, name, droppedParameter(getViewMan(), kind, index)) != kNoValue;
    AM_View_Interface* provider = getViewMan() ? getViewMan()->getViewInterface() : nullptr;
    // An index of zero or more is taken as the source; otherwise the name is looked up. A known
    // source is left to the base class to judge, and an unknown one is accepted only if its name
    // is one of the display's values.
    const int32_t source =
        index && *index >= 0 ? *index : (provider ? provider->findModSource(name, nullptr) : -1);
    if (source >= 0)
        return AM_FontControl::canAcceptModSource(kind, name, index);
    return findValueByName(kind, name, nullptr) != kNoValue;
}

void AM_View_Display::assignModSource(int32_t kind, const char* name, int32_t* index)
{
    // Names are tried first, so a drop whose name is one of the display's values sets that value,
    // and only the rest reach the base class. A match also implies a connected value port, which
    // the undo record needs.
    const int32_t found = findValueByName(kind, name, droppedParameter(getViewMan(), kind, index));
    if (found != kNoValue)
    {
        // An undoable edit; the release of the drag that dropped the name
        // closes the record.
        recordParameterUndo(getParamInfo(kValuePort));
        // Sent after the undo record, which has to be made while the old value still stands.
        send(static_cast<float>(found));
    }
    else
        AM_FontControl::assignModSource(kind, name, index);
}

ParamInfo* AM_View_Display::assignModSourceKind1(int32_t kind, const char* name, int32_t* index)
{
    // With neither name nor index the call is a question: it returns the parameter on the target
    // port, if there is one, and assigns nothing.
    if (kind == kTargetDrop && !name && !index)
        if (ParamInfo* target = getParamInfo(kTargetPort))
            return target;
    return AM_FontControl::assignModSourceKind1(kind, name, index);
}
