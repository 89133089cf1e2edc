// The display's menus: the value menu from the value names or the named
// menu, the follower submenus of a matrix slot, the modulation-assign menu
// of a parameter reference (recent destinations, module groups), the menu
// commands and the skin editor's edit menu.
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Low half of a menu command, with the item in the high half. The builders below pack both with
// AM_menuCommand and handleMenuCommand splits them again, so the two sides have to agree on this
// number.
constexpr int32_t kValueCommand = 23;
// High half of a command that means no destination: handleMenuCommand turns 65535 into the value
// -1, which buildModulationMenu shows as "not assigned".
constexpr int32_t kNoneValue = 65535;
constexpr uint32_t kModDestination = AM_ParamFlag::kLearnable;
constexpr uint32_t kLeftOutOfAssign = AM_ParamFlag::kInternal;
// A modulation-matrix slot whose next parameters follow it.
constexpr uint32_t kMatrixSlots = AM_ParamFlag::kMatrixSlot | AM_ParamFlag::kMatrixSlotAlt;
// Upper limit of the walk in forEachFollower: a slot with ParamID 40 looks at 41 to 47 at most.
constexpr int32_t kFollowers = 7;
constexpr int32_t kIterateItem = 1;
constexpr int32_t kInvisibleDefaultItem = 2;
constexpr int32_t kPaneItem = 0;

using AM_View_ControlMenus::checkable;
using AM_View_ControlMenus::kResends;

// Answers false for nullptr, so callers can pass the result of a parameter lookup without testing
// it first.
bool isDestination(const ParamInfo* p)
{
    return p && p->type == AM_ParamType::kFloat && (p->flags & kModDestination) != 0;
}

// Modules without a group are listed with group 0.
int32_t groupOf(const AM_ModuleInfo& module)
{
    return module.groupNumber >= 0 ? module.groupNumber : 0;
}

// A follower's submenu title: the text after the last "#", a character
// below ':' and a space when more text follows it, else the long name.
const char* followerTitle(const char* longName)
{
    const char* title = longName;
    // The search goes on after a match, so the last fitting "#" wins. "Slot #2 Depth" gives
    // "Depth", while "Slot #12 Depth" keeps the whole name because the second character after "#"
    // is not a space. The tests run from left to right and stop at the terminator, so nothing
    // behind the end of the string is read.
    for (const char* at = std::strchr(longName, '#'); at; at = std::strchr(at + 1, '#'))
        if (at[1] != '\0' && at[1] < ':' && at[2] == ' ' && at[3] != '\0')
            title = at + 3;
    return title;
}

} // namespace

// --------------------------------------------------------------- values

int32_t AM_View_Display::buildValueMenu()
{
    // Fills menu 0, which the caller has to have begun, and returns the id of the ticked entry.
    // The result is 0 when nothing was built as well as when no entry matches the current value.
    AM_ViewMan* viewMan = getViewMan();
    const ParamInfo* parameter = getParamInfo(kValuePort);
    if (!viewMan || !parameter || (!valueNames && !valueMenu))
        return 0;
    const auto low = static_cast<int32_t>(minValue);
    const auto high = static_cast<int32_t>(maxValue);
    const auto rounded = static_cast<int32_t>(std::round(value));
    int32_t ticked = 0;
    const auto add = [&](int32_t v, const char* name)
    {
        // A parameter with a kResends flag gets no tick, even on its current value.
        // handleMenuCommand matches this by sending such a value again when it is picked.
        const bool on = v == rounded && (parameter->flags & kResends) == 0;
        // The command carries the distance from the minimum, not the value, and handleMenuCommand
        // adds minValue back. With a range of -3 to 3 the value 2 is stored as 5, and 5 + -3 gives
        // 2 again.
        const int32_t id = viewMan->addMenuItem(0, AM_menuCommand(v - low, kValueCommand), name,
                                                this, checkable(on), 0);
        if (on)
            ticked = id;
    };
    if (valueNames)
    {
        for (int32_t k = 0; k <= high - low; ++k)
        {
            // Reversing changes the order of the entries but not their meaning: for 0 to 3 the
            // values run 3, 2, 1, 0, and each one still looks up its own name through v - low.
            const int32_t v = reverseMenu ? high - k : low + k;
            const char* name = nameAt(v - low);
            if (name && std::strcmp(name, "#hidden") != 0 && parameter->allowsValue(v))
                add(v, name);
        }
        return ticked;
    }
    for (const AM_MenuRegistry::Item& item : valueMenu->items)
    {
        if (item.label == "-")
            viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
        else if (item.label == "default")
        {
            // The entry labelled "default" takes its value from the parameter instead of from the
            // item's id. It is left out when that value is outside the display's range or not
            // allowed.
            const auto id = static_cast<int32_t>(parameter->defaultValue);
            if (parameter->allowsValue(id) && id >= low && id <= high)
                add(id, item.label.c_str());
        }
        else if (AM_MenuRegistry::offersValueTo(item, *parameter))
            add(item.id, item.label.c_str());
    }
    return ticked;
}

// ------------------------------------------------------------- followers

bool AM_View_Display::isModMatrixTarget()
{
    // The log line below reads own->longName, so a missing parameter has to return before it. A
    // missing provider just leaves module null and ends in the log line and false.
    const ParamInfo* own = getParamInfo(kValuePort);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!own)
        return false;
    const AM_ModuleInfo* module = provider ? provider->getModuleInfo(own->moduleIndex) : nullptr;
    if ((own->flags & kMatrixSlots) != 0 && module &&
        (module->shortName[0] == 'M' || module->shortName[0] == 'X'))
        return true;
    AM_STD::log("Not a Modmatrix target %s", own->longName);
    return false;
}

// Visits the integer parameters that directly follow the slot's own parameter. The visitor returns
// true to go on and false to end the walk. Nothing is visited without a provider or an own
// parameter.
template <typename Visit>
void AM_View_Display::forEachFollower(Visit visit)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* own = getParamInfo(kValuePort);
    if (!provider || !own)
        return;
    for (int32_t k = 1; k <= kFollowers; ++k)
    {
        ParamInfo* follower = provider->getParamInfo(static_cast<int32_t>(own->ParamID) + k, false);
        // A gap, the next reference parameter or another module marks the end of the slot's
        // followers. If the slot is 40 and 43 is a reference, the walk covers 41 and 42 and does
        // not look at 44.
        if (!follower || follower->type == AM_ParamType::kReference ||
            follower->moduleIndex != own->moduleIndex)
            return;
        // Parameters of other types are passed over without ending the walk, so an integer behind
        // a float is still reached.
        if (follower->type == AM_ParamType::kInteger && !visit(*provider, *follower))
            return;
    }
}

// Adds one submenu per unlocked follower to the menu in progress and tells whether there was any,
// which buildModulationMenu uses to decide on a separator.
bool AM_View_Display::buildFollowerMenus()
{
    if (!isModMatrixTarget())
        return false;
    AM_ViewMan* viewMan = getViewMan();
    bool added = false;
    int32_t entries = 0;
    forEachFollower(
        [&](AM_View_Interface& provider, ParamInfo& follower)
        {
            // Returning true skips the locked follower but keeps the walk going to the next one.
            if ((follower.flags & AM_ParamFlag::kLocked) != 0)
                return true;
            const auto id = static_cast<int32_t>(follower.ParamID);
            const int32_t menu =
                viewMan->addSubMenu(0, followerTitle(follower.longName), this, true);
            added = true;
            const float current = std::round(provider.getParameterValue(id, false));
            const auto low = static_cast<int32_t>(follower.minValue);
            const auto high = static_cast<int32_t>(follower.maxValue);
            for (int32_t v = low; v <= high; ++v, ++entries)
            {
                // The count runs across the followers together, not per submenu. Once it reaches
                // the limit, false ends the whole walk, so later followers get no submenu.
                if (entries >= kMostFollowerEntries)
                    return false;
                const auto shown = static_cast<float>(v);
                char text[AM_MenuEntry::kTextBytes] = {};
                provider.getValueString(id, &shown, text, sizeof text);
                // The text sits in a local buffer that is gone after this round, hence kOwnedText,
                // which entries with lasting names do without. The follower's address travels in
                // the entry's data, and handleMenuCommand uses it to write to the follower instead
                // of the display's own parameter.
                viewMan->addMenuItem(menu, AM_menuCommand(v - low, kValueCommand), text, this,
                                     checkable(shown == current) | AM_MenuEntry::kOwnedText,
                                     reinterpret_cast<uintptr_t>(&follower));
            }
            return true;
        });
    return added;
}

void AM_View_Display::writeFollower(AM_View_Interface& provider, const ParamInfo& follower, float v)
{
    AM_ViewMan* viewMan = getViewMan();
    // Has to be read before recordParameterUndo, which may itself open a record. If a record was
    // already pending, the write joins it and whoever opened it ends it; otherwise it is ended
    // here.
    const bool ownRecord = viewMan && !viewMan->getPendingUndo();
    // Comes before the write, while the provider still holds the old value.
    recordParameterUndo(&follower);
    provider.view_setParameter(static_cast<int32_t>(follower.ParamID), &v);
    if (ownRecord)
        viewMan->endUndo();
}

// Puts the followers back to their defaults when the slot loses its destination. Unlike
// buildFollowerMenus it does not leave out locked followers, and it does not ask isModMatrixTarget
// first.
void AM_View_Display::resetFollowers()
{
    forEachFollower(
        [this](AM_View_Interface& provider, ParamInfo& follower)
        {
            AM_STD::log("InfoDisplay defaults alien parameter value %d for %s",
                        static_cast<int32_t>(follower.defaultValue), follower.longName);
            writeFollower(provider, follower, follower.defaultValue);
            invalidate();
            return true;
        });
}

// ------------------------------------------------------ modulation menu

void AM_View_Display::addModuleGroups(AM_View_Interface* provider, int32_t rounded)
{
    // Makes one pass over the parameters for each group number, so modules appear sorted by group
    // and, within a group, in parameter order. With modules in groups 0, 2 and 0, the first and
    // third come first, pass 1 adds nothing, and pass 2 adds the second.
    AM_ViewMan* viewMan = getViewMan();
    int32_t largest = 0;
    for (int32_t m = 0; m < provider->getNumModules(); ++m)
        if (const AM_ModuleInfo* module = provider->getModuleInfo(m))
            largest = std::max(largest, groupOf(*module));
    const int32_t count = provider->getNumParameters(false);
    for (int32_t group = 0; group <= largest; ++group)
    {
        bool firstOfPass = true;
        int32_t lastModule = -1;
        int32_t subMenu = -1; // -1: the module's parameters are skipped
        for (int32_t index = 0; index < count; ++index)
        {
            const ParamInfo* p = provider->getParamInfo(index, false);
            if (!isDestination(p) || (p->flags & kLeftOutOfAssign) != 0)
                continue;
            // A submenu starts where the module index changes, so this relies on a module's
            // parameters lying next to each other. Parameters that are no destination were skipped
            // above, so a module without destinations gets no empty submenu.
            if (p->moduleIndex != lastModule)
            {
                lastModule = p->moduleIndex;
                const AM_ModuleInfo* module = provider->getModuleInfo(p->moduleIndex);
                subMenu = -1;
                if (module && groupOf(*module) == group)
                {
                    // The separator waits for the first module of the group, so a group number
                    // without modules leaves no stray line.
                    if (firstOfPass)
                        viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
                    firstOfPass = false;
                    subMenu = viewMan->addSubMenu(0, module->shortName, this, true);
                }
            }
            if (subMenu >= 0)
                viewMan->addMenuItem(subMenu, AM_menuCommand(index, kValueCommand), p->longName,
                                     this, checkable(index == rounded), 0);
        }
    }
}

bool AM_View_Display::buildModulationMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* own = getParamInfo(kValuePort);
    if (!provider || !own)
        return false;
    // The menu is begun only after the provider and parameter checks, so a false from those leaves
    // no half-built menu behind. The entries added from here on go into it.
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    // The flag is tested first, so that ordinary parameter references don't reach
    // isModMatrixTarget and its log line.
    if ((own->flags & kMatrixSlots) != 0 && buildFollowerMenus())
        viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    const auto rounded = static_cast<int32_t>(std::round(value));
    const auto label = [provider](const ParamInfo& p, const char* format, char* text)
    {
        const AM_ModuleInfo* module = provider->getModuleInfo(p.moduleIndex);
        AM_STD::sprintvN(text, AM_MenuEntry::kTextBytes, format, module ? module->shortName : "",
                         p.longName);
    };
    int32_t recent = -1;
    for (int32_t k = 1; k <= AM_ViewMan::kRecentParameters; ++k)
    {
        const ParamInfo* p = viewMan->getRecentParameter(k);
        if (!isDestination(p))
            continue;
        // Created at the first usable recent parameter, so the submenu is missing rather than
        // empty when there is none.
        if (recent < 0)
            recent = viewMan->addSubMenu(0, "Assign Recent", this, false);
        char text[AM_MenuEntry::kTextBytes];
        label(*p, "%s: %s", text);
        const auto id = static_cast<int32_t>(p->ParamID);
        viewMan->addMenuItem(recent, AM_menuCommand(id, kValueCommand), text, this,
                             checkable(id == rounded) | AM_MenuEntry::kOwnedText, 0);
    }
    // A negative value must not be used as a parameter index. It leaves current null and leads to
    // the "not assigned" entry, as does an index the provider doesn't know.
    const ParamInfo* current = rounded >= 0 ? provider->getParamInfo(rounded, false) : nullptr;
    if (value == -1.0f || !current)
        viewMan->addMenuItem(0, kUnassignCommand, "not assigned", this, checkable(true), 0);
    else
    {
        char text[AM_MenuEntry::kTextBytes];
        label(*current, "unassign %s: %s", text);
        viewMan->addMenuItem(0, kUnassignCommand, text, this, AM_MenuEntry::kOwnedText, 0);
    }
    addModuleGroups(provider, rounded);
    if (sortMenu)
        viewMan->sortMenus();
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    AM_View_ControlMenus::addLearnItems(this, kValuePort);
    return viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

// -------------------------------------------------------------- commands

bool AM_View_Display::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                        int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry || entry->command == 0)
        return true;
    const int32_t kind = entry->command & 0xFFFF;
    // Read as signed, so a high half of 65535 becomes -1. The value branch below reads the same
    // bits unsigned as raw, which keeps parameter indices above 32767 positive.
    const auto item = static_cast<int32_t>(static_cast<int16_t>(entry->command >> 16 & 0xFFFF));
    if (menuContext == AM_MenuType_ControlMenu)
    {
        if (AM_View_ControlMenus::handleLearnCommand(this, kValuePort, entry->command))
            return true;
        const ParamInfo* own = getParamInfo(kValuePort);
        if (kind == kValueCommand && own)
        {
            // Entries of the value and modulation menus carry 0 here and so fall through to the
            // display's own parameter. Follower entries carry the ParamInfo that
            // buildFollowerMenus stored, which must still be valid when the command arrives.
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
                if (AM_View_Interface* provider = getViewMan()->getViewInterface())
                    writeFollower(*provider, *alien, v);
                invalidate();
                return true;
            }
            const int32_t raw = entry->command >> 16 & 0xFFFF;
            float v = static_cast<float>(raw) + minValue;
            if (own->type == AM_ParamType::kReference)
            {
                // For a reference the item is the parameter index itself, without the minValue
                // offset: 12 means parameter 12. Both -1 and 0 reset the followers, and this
                // happens before the new reference is sent.
                v = raw == kNoneValue ? -1.0f : static_cast<float>(raw);
                if (v <= 0.0f)
                    resetFollowers();
            }
            v = std::round(v);
            // The test uses the exact stored value, not the rounded one that sets the tick: with
            // 2.4 stored, entry 2 is ticked, yet picking it still sends 2.
            if (v != value || (own->flags & kResends) != 0)
            {
                AM_STD::log("ParameterValueSet ( 0, &inValue ); %f", static_cast<double>(v));
                send(v);
            }
            // The page is the zero-based item, not the parameter value, and it is shown even when
            // the value did not change.
            if (clientPane)
                showPage(item, false);
            return true;
        }
    }
    else if (menuContext == AM_MenuType_EditMenu && kind == AM_EditMenuCmd_ControlSpecific &&
             (item == kIterateItem || item == kInvisibleDefaultItem))
    {
        uint8_t& flag = item == kIterateItem ? iterate : invisibleDefault;
        AM_View_EditMenu::changeSavedField(*this,
                                           item == kIterateItem ? "iterate" : "invisibleDefault",
                                           flag, [&flag] { flag = flag ? 0 : 1; });
        invalidate();
        return true;
    }
    else if (menuContext == AM_MenuType_EditMenu && kind == AM_EditMenuCmd_Object &&
             item == kPaneItem)
    {
        // Data of 0 gives nullptr, which detaches the pane; value commands then no longer switch
        // pages.
        auto* pane = reinterpret_cast<AM_ViewControl*>(static_cast<uintptr_t>(entry->data));
        AM_View_EditMenu::changeSavedField(*this, "Attach Pane", clientPane,
                                           [this, pane] { clientPane = pane; });
        invalidate();
        return true;
    }
    // Also reached by a value command when the display has no parameter bound to its value port.
    return AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

bool AM_View_Display::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::title(*this, point, open))
        return false;
    AM_ViewMan* viewMan = getViewMan();
    // The base class gets false for open, so it adds its entries without finishing the menu; the
    // caller's choice is passed to title and finish.
    AM_FontControl::buildContextMenu(point, false);
    AM_View_EditMenu::separator(*this);
    AM_View_ControlMenus::addAttachPaneMenu(this, AM_ViewMsg::kPaneEntries, clientPane);
    AM_View_EditMenu::separator(*this);
    // The item and command kind must match the edit-menu branch of handleMenuCommand, which flips
    // the field between 0 and 1.
    viewMan->addMenuItem(0, AM_menuCommand(kIterateItem, AM_EditMenuCmd_ControlSpecific), "iterate",
                         this, checkable(iterate != 0), 0);
    viewMan->addMenuItem(0, AM_menuCommand(kInvisibleDefaultItem, AM_EditMenuCmd_ControlSpecific),
                         "invisible Default", this, checkable(invisibleDefault != 0), 0);
    return AM_View_EditMenu::finish(*this, open);
}
