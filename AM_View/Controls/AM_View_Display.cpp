// The display: its ports with the value names, the value info, clicks,
// drags, the wheel, the value and modulation-assign menus, the beam that
// picks a modulation target, the drawing and the script lines.
#include "AM_View/Controls/AM_View_Display.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

const uint32_t kValueTypes[] = {AM_ParamType::kInteger, AM_ParamType::kReference};
const uint32_t kMeterTypes[] = {AM_ParamType::kMeter};
const uint32_t kTargetTypes[] = {AM_ParamType::kFloat, AM_ParamType::kInteger};
const AM_ViewPortDefinition kDisplayPorts[] = {
    {0, "integer", 2, kValueTypes}, {1, "meter", 1, kMeterTypes}, {2, "target", 2, kTargetTypes}};
const AM_SlotName kDisplayColours[] = {"Background", "Border", "Text", "TextInactive"};
const AM_SlotName kDisplayGraphics[] = {"DisplayBackground", "DisplayValue"};

constexpr int32_t kValueCommand = 23;
constexpr int32_t kNoneValue = 65535;
constexpr uint32_t kModDestination = AM_ParamFlag::kLearnable;
constexpr uint32_t kLeftOutOfAssign = 1u << 28;
constexpr int32_t kFollowers = 7;
constexpr int32_t kIterateItem = 1;
constexpr int32_t kInvisibleDefaultItem = 2;

using AM_View_ControlMenus::checkable;
using AM_View_ControlMenus::kResends;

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

bool AM_View_Display::isReference() const
{
    const ParamInfo* p = const_cast<AM_View_Display*>(this)->getParamInfo(kValuePort);
    return p && p->type == AM_ParamType::kReference;
}

// ------------------------------------------------------------------ ports

void AM_View_Display::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    const PortDefinition* definition = getPortDefinition(i);
    if (parameter && definition && definition->accepts(parameter->type))
    {
        if (i == kValuePort)
        {
            valueNames.reset();
            valueNameCount = 0;
            minValue = parameter->minValue;
            maxValue = parameter->maxValue;
            defaultValue = parameter->defaultValue;
            if (parameter->type == AM_ParamType::kInteger)
                valueNames =
                    AM_View_ControlMenus::buildValueTexts(this, *parameter, valueNameCount);
        }
        else if (i == kMeterPort)
        {
            meterMin = parameter->minValue;
            meterMax = parameter->maxValue;
            meterValue = 0.0f;
            setTimer(true);
        }
    }
    AM_FontControl::connectParameterPort(i, parameter);
}

void AM_View_Display::setParameterValue(int32_t i, const void* newValue)
{
    AM_FontControl::setParameterValue(i, newValue);
    if (i == kValuePort && newValue)
        value = *static_cast<const float*>(newValue);
}

void AM_View_Display::changeParameterValue(int32_t i, const float* newValue)
{
    AM_FontControl::changeParameterValue(i, newValue);
    if (i == kValuePort)
        postValueInfo();
}

void AM_View_Display::send(float v)
{
    changeParameterValue(kValuePort, &v);
}

const char* AM_View_Display::nameAt(int32_t index) const
{
    return valueNames && index >= 0 && index < valueNameCount
               ? valueNames[static_cast<size_t>(index)].c_str()
               : nullptr;
}

std::string AM_View_Display::valueText() const
{
    if (valueNames)
    {
        const char* name = nameAt(static_cast<int32_t>(value - minValue));
        return name ? name : "";
    }
    if (!isReference())
        return {};
    if (value == -1.0f)
        return "none";
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* target =
        provider ? provider->getParamInfo(static_cast<int32_t>(value), false) : nullptr;
    const AM_ModuleInfo* module = target ? provider->getModuleInfo(target->moduleIndex) : nullptr;
    return target && module ? std::string(module->shortName) + ": " + target->longName : "";
}

void AM_View_Display::postValueInfo()
{
    const ParamInfo* parameter = getParamInfo(kValuePort);
    if (!parameter || (parameter->flags & AM_View_ControlMenus::kNoValueHint) != 0)
        return;
    std::string text;
    if (valueNames)
    {
        const char* name = nameAt(static_cast<int32_t>(std::round(value - minValue)));
        text = name ? name : "";
    }
    else if (isReference())
        text = valueText();
    else
        text = std::to_string(static_cast<int32_t>(std::round(value)));
    AM_View_ControlMenus::postValueHint(this, parameter, text.c_str());
}

void AM_View_Display::timer()
{
    if (!getParamInfo(kMeterPort) || !isVisible(true))
        return;
    const float v = getValue(kMeterPort);
    if (v != meterValue)
    {
        meterValue = v;
        invalidate();
    }
}

// ---------------------------------------------------------------- menus

int32_t AM_View_Display::buildValueMenu()
{
    AM_ViewMan* viewMan = getViewMan();
    const ParamInfo* parameter = getParamInfo(kValuePort);
    if (!viewMan || !parameter || !valueNames)
        return 0;
    const auto low = static_cast<int32_t>(minValue);
    const auto high = static_cast<int32_t>(maxValue);
    const auto rounded = static_cast<int32_t>(std::round(value));
    int32_t ticked = 0;
    for (int32_t k = 0; k <= high - low; ++k)
    {
        const int32_t v = reverseMenu ? high - k : low + k;
        const char* name = nameAt(v - low);
        if (!name || std::strcmp(name, "#hidden") == 0)
            continue;
        const bool on = v == rounded && (parameter->flags & kResends) == 0;
        const int32_t id = viewMan->addMenuItem(0, AM_menuCommand(v - low, kValueCommand), name,
                                                this, checkable(on), 0);
        if (on)
            ticked = id;
    }
    return ticked;
}

bool AM_View_Display::buildModulationMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!provider)
        return false;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    const auto rounded = static_cast<int32_t>(std::round(value));
    const ParamInfo* current = rounded >= 0 ? provider->getParamInfo(rounded, false) : nullptr;
    const AM_ModuleInfo* currentModule =
        current ? provider->getModuleInfo(current->moduleIndex) : nullptr;
    if (value == -1.0f || !current || !currentModule)
        viewMan->addMenuItem(0, kUnassignCommand, "not assigned", this, checkable(true), 0);
    else
    {
        char text[AM_MenuEntry::kTextBytes];
        AM_STD::sprintv(text, "unassign %s: %s", currentModule->shortName, current->longName);
        // The text is copied: the buffer goes when this returns.
        viewMan->addMenuItem(0, kUnassignCommand, text, this, AM_MenuEntry::kOwnedText, 0);
    }
    // One submenu per module with modulation destinations.
    int32_t lastModule = -1;
    int32_t subMenu = 0;
    for (int32_t index = 0; index < provider->getNumParameters(false); ++index)
    {
        const ParamInfo* p = provider->getParamInfo(index, false);
        if (!p || p->type != AM_ParamType::kFloat || (p->flags & kModDestination) == 0 ||
            (p->flags & kLeftOutOfAssign) != 0)
            continue;
        if (p->moduleIndex != lastModule)
        {
            const AM_ModuleInfo* module = provider->getModuleInfo(p->moduleIndex);
            if (!module)
                continue;
            if (lastModule < 0)
                viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
            subMenu = viewMan->addSubMenu(0, module->shortName, this, true);
            lastModule = p->moduleIndex;
        }
        viewMan->addMenuItem(subMenu, AM_menuCommand(index, kValueCommand), p->longName, this,
                             checkable(index == rounded), 0);
    }
    if (sortMenu)
        viewMan->sortMenus();
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    AM_View_ControlMenus::addLearnItems(this, kValuePort);
    return viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

void AM_View_Display::resetFollowers()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* own = getParamInfo(kValuePort);
    if (!provider || !own)
        return;
    for (int32_t k = 1; k <= kFollowers; ++k)
    {
        ParamInfo* follower = provider->getParamInfo(static_cast<int32_t>(own->ParamID) + k, false);
        if (!follower || follower->type == AM_ParamType::kReference ||
            follower->moduleIndex != own->moduleIndex)
            break;
        if (follower->type != AM_ParamType::kInteger)
            continue;
        AM_STD::log("InfoDisplay defaults alien parameter value %d for %s",
                    static_cast<int32_t>(follower->defaultValue), follower->longName);
        const float v = follower->defaultValue;
        provider->view_setParameter(static_cast<int32_t>(follower->ParamID), &v);
        invalidate();
    }
}

bool AM_View_Display::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                        int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry || entry->command == 0)
        return true;
    const int32_t kind = entry->command & 0xFFFF;
    const auto item = static_cast<int32_t>(static_cast<int16_t>(entry->command >> 16 & 0xFFFF));
    if (menuContext == AM_MenuType_ControlMenu)
    {
        if (AM_View_ControlMenus::handleLearnCommand(this, kValuePort, entry->command))
            return true;
        const ParamInfo* own = getParamInfo(kValuePort);
        if (kind == kValueCommand && own)
        {
            auto* alien = reinterpret_cast<ParamInfo*>(static_cast<uintptr_t>(entry->data));
            if (alien && alien != own)
            {
                AM_STD::log("Display sets alien parameter!");
                if (alien->isDataBlock())
                {
                    AM_STD::log("ALERT! InfoDisplay sets value for unknown parameter (nullptr or "
                                "complex)");
                    return true;
                }
                const float v = static_cast<float>(item) + alien->minValue;
                AM_STD::log("InfoDisplay sets alien parameter value %d for %s",
                            static_cast<int32_t>(v), alien->longName);
                getViewMan()->getViewInterface()->view_setParameter(
                    static_cast<int32_t>(alien->ParamID), &v);
                invalidate();
                return true;
            }
            const int32_t raw = entry->command >> 16 & 0xFFFF;
            float v = static_cast<float>(raw) + minValue;
            if (own->type == AM_ParamType::kReference)
            {
                v = raw == kNoneValue ? -1.0f : static_cast<float>(raw);
                if (v <= 0.0f)
                    resetFollowers();
            }
            v = std::round(v);
            if (v != value || (own->flags & kResends) != 0)
            {
                AM_STD::log("ParameterValueSet ( 0, &inValue ); %f", static_cast<double>(v));
                send(v);
            }
            return true;
        }
    }
    else if (menuContext == AM_MenuType_EditMenu && kind == AM_EditMenuCmd_ControlSpecific &&
             (item == kIterateItem || item == kInvisibleDefaultItem))
    {
        uint8_t& flag = item == kIterateItem ? iterate : invisibleDefault;
        flag = flag ? 0 : 1;
        invalidate();
        return true;
    }
    return AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

bool AM_View_Display::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::title(*this, point, open))
        return false;
    AM_ViewMan* viewMan = getViewMan();
    AM_FontControl::buildContextMenu(point, false);
    AM_View_EditMenu::separator(*this);
    AM_View_ControlMenus::addAttachPaneMenu(this, AM_ViewMsg::kPaneEntries, nullptr);
    AM_View_EditMenu::separator(*this);
    viewMan->addMenuItem(0, AM_menuCommand(kIterateItem, AM_EditMenuCmd_ControlSpecific), "iterate",
                         this, checkable(iterate != 0), 0);
    viewMan->addMenuItem(0, AM_menuCommand(kInvisibleDefaultItem, AM_EditMenuCmd_ControlSpecific),
                         "invisible Default", this, checkable(invisibleDefault != 0), 0);
    return AM_View_EditMenu::finish(*this, open);
}
