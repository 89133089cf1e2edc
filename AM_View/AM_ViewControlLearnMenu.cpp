// The entries that every control's normal popup offers for its parameters:
// MIDI learn and unlearn, the parameter lock, the wheel raster and the meta
// controllers a parameter can be assigned to, with their commands.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewControlMenuCommands.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cstring>

namespace
{

using namespace AM_ControlMenuCmd;

constexpr uint32_t kCheckable = AM_Menu::Flag::kCheckable;
constexpr uint32_t kChecked = AM_Menu::Flag::kCheckable | AM_Menu::Flag::kChecked;
// Locking and learning are barred by different flags: an instance-specific parameter cannot be
// locked, yet that flag alone does not keep it from being learned.
constexpr uint32_t kNotLockable =
    AM_ParamFlag::kInstanceSpecific | AM_ParamFlag::kNotStored | AM_ParamFlag::kHidden;
constexpr uint32_t kNotLearnable =
    AM_ParamFlag::kNotStored | AM_ParamFlag::kHidden | AM_ParamFlag::kNotLearnable;

// Only the low 8 bits name the type in these tests; higher bits of the word are ignored.
uint32_t typeByte(const ParamInfo& parameter)
{
    return parameter.type & 0xFF;
}

// Only the exact text "YES" counts as on; a missing preference or any other text is off.
bool wheelRastered(AM_ViewMan& viewMan)
{
    const char* raster = viewMan.getPreference("All", "MouseWheel Raster", 0);
    return raster && std::strcmp(raster, "YES") == 0;
}

void separator(AM_ViewMan& viewMan, int32_t menu, AM_ViewControl* control)
{
    viewMan.addMenuItem(menu, 0, "-", control, AM_MenuEntry::kSeparator, 0);
}

// The learn entries of the learnable parameters: one pair, or a pair of
// submenus with an entry per parameter. The index is the list position.
void addLearnEntries(int32_t menu, AM_ViewMan& viewMan, AM_ViewControl* control,
                     ParamInfo* const* list, int32_t count, int32_t learnable)
{
    // The caller must make sure that at least one parameter is learnable, since a count of 0 would
    // fall through and add two empty submenus.
    if (learnable == 1)
    {
        for (int32_t i = 0; i < count; ++i)
            if (list[i] && AM_ViewControl::isLearnableParameter(list[i]))
            {
                // The entry carries the address of the ParamInfo, which handleControlMenuCommand
                // casts back, so the parameter must outlive the open menu.
                const auto data = reinterpret_cast<uintptr_t>(list[i]);
                viewMan.addMenuItem(menu, AM_menuCommand(i, kMidiLearn), "MidiLearn", control, 0,
                                    data);
                viewMan.addMenuItem(menu, AM_menuCommand(i, kMidiUnlearn), "MidiUnLearn", control,
                                    0, data);
            }
        return;
    }
    const int32_t learn = viewMan.addSubMenu(menu, "MidiLearn", control, false);
    const int32_t unlearn = viewMan.addSubMenu(menu, "MidiUnLearn", control, false);
    // Positions of skipped parameters are not closed up: if only items 0 and 2 are learnable,
    // their commands carry 0 and 2.
    for (int32_t i = 0; i < count; ++i)
        if (list[i] && AM_ViewControl::isLearnableParameter(list[i]))
        {
            const auto data = reinterpret_cast<uintptr_t>(list[i]);
            viewMan.addMenuItem(learn, AM_menuCommand(i, kMidiLearn), list[i]->longName, control, 0,
                                data);
            viewMan.addMenuItem(unlearn, AM_menuCommand(i, kMidiUnlearn), list[i]->longName,
                                control, 0, data);
        }
}

// Null items are allowed in the list; isLearnableParameter answers false for them.
int32_t countLearnable(ParamInfo* const* list, int32_t count)
{
    return static_cast<int32_t>(std::count_if(list, list + count,
                                              [](const ParamInfo* p)
                                              { return AM_ViewControl::isLearnableParameter(p); }));
}

bool hasMidiLearnPane(AM_ViewMan& viewMan)
{
    AM_ViewControl* root = viewMan.getRootPane();
    return root && root->findDescendant("MidiLearnPane");
}

} // namespace

// Besides type and flags, the range decides: a parameter whose minimum equals its maximum has no
// room for a controller to move it.
bool AM_ViewControl::isLearnableParameter(const ParamInfo* parameter)
{
    if (!parameter)
        return false;
    const uint32_t type = typeByte(*parameter);
    return type != AM_ParamType::kMeter && type != AM_ParamType::kDataBlock &&
           type != AM_ParamType::kReference && (parameter->flags & kNotLearnable) == 0 &&
           parameter->minValue != parameter->maxValue;
}

// Wider than the learn test: data blocks, references and parameters with an empty range can be
// locked.
bool AM_ViewControl::isLockableParameter(const ParamInfo* parameter)
{
    return parameter && typeByte(*parameter) != AM_ParamType::kMeter &&
           (parameter->flags & kNotLockable) == 0;
}

// Adds the lock entry first, then the learn entries, then the wheel raster. An interface with a
// MidiLearnPane, or a list without learnable parameters, gets at most the lock entry.
void AM_ViewControl::addMidiLearnMenu(int32_t menu, AM_ViewMan* viewMan, ParamInfo* const* list,
                                      int32_t count, AM_ViewControl* target)
{
    if (!viewMan || !list)
        return;
    bool lockable = false;
    bool locked = false;
    // One entry stands for all the parameters, and a single locked one marks it. With one of two
    // locked it reads "Locked", and choosing it unlocks every lockable port.
    for (int32_t i = 0; i < count; ++i)
        if (isLockableParameter(list[i]))
        {
            lockable = true;
            locked = locked || (list[i]->flags & AM_ParamFlag::kLocked) != 0;
        }
    if (lockable)
        viewMan->addMenuItem(menu, kLock, locked ? "Locked" : "Lock", target,
                             locked ? kChecked : kCheckable, 0);
    const int32_t learnable = countLearnable(list, count);
    if (hasMidiLearnPane(*viewMan) || learnable == 0)
        return;
    if (lockable)
        separator(*viewMan, menu, target);
    addLearnEntries(menu, *viewMan, target, list, count, learnable);
    // A lone learn pair without a lock entry is followed by the raster entry with no separator
    // between.
    if (learnable > 1 || lockable)
        separator(*viewMan, menu, target);
    viewMan->addMenuItem(menu, kWheelRasterWord, "MouseWheel is rastered", target,
                         wheelRastered(*viewMan) ? kChecked : kCheckable, 0);
}

// Adds the learn entries alone, without lock or raster, and does so even when the interface has a
// MidiLearnPane.
void AM_ViewControl::addMidiLearnItems(int32_t menu, AM_ViewMan* viewMan, ParamInfo* const* list,
                                       int32_t count, AM_ViewControl* target)
{
    if (!viewMan || !list)
        return;
    const int32_t learnable = countLearnable(list, count);
    if (learnable > 0)
        addLearnEntries(menu, *viewMan, target, list, count, learnable);
}

// Ports without a parameter stay in the list as null, so a list position is also the port number.
// Ports beyond kMenuParameters get no entries.
void AM_ViewControl::collectPortParams(int32_t menu)
{
    const int32_t count = std::min<int32_t>(portCount, kMenuParameters);
    for (int32_t i = 0; i < count; ++i)
        menuParameters[i] = ports[static_cast<size_t>(i)].parameter;
    addMidiLearnMenu(menu, owner, menuParameters, count, this);
}

void AM_ViewControl::collectLearnableParams(int32_t menu)
{
    std::vector<ParamInfo*> learnable;
    collectLearnablePorts(learnable);
    // Here the position counts learnable parameters, not ports. The learn commands still find the
    // right one, because they act on the address in the entry's data and not on the index.
    const auto count = static_cast<int32_t>(std::min<size_t>(learnable.size(), kMenuParameters));
    std::copy_n(learnable.begin(), count, menuParameters);
    addMidiLearnItems(menu, owner, menuParameters, count, this);
}

void AM_ViewControl::buildAssignMenu(int32_t menu)
{
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    if (!provider)
        return;
    const int32_t metas = provider->getNumMetaParameters();
    const int32_t columns = provider->getNumMetaTargets();
    // Without a meta parameter there is nothing to assign to: no submenu
    // that opens empty.
    if (metas <= 0)
        return;
    // Each port that qualifies gets its own submenu, all with the same title. The whole type word
    // must equal kFloat here, not just its low byte.
    for (int32_t p = 0; p < portCount; ++p)
    {
        const ParamInfo* parameter = ports[static_cast<size_t>(p)].parameter;
        if (!parameter || parameter->type != AM_ParamType::kFloat ||
            (parameter->flags & AM_ParamFlag::kLearnable) == 0)
            continue;
        const int32_t assign = owner->addSubMenu(menu, "assign to", this, false);
        for (int32_t j = 0; j < metas; ++j)
        {
            // Checked when any column of this meta parameter already targets the port's parameter;
            // the search stops at the first match.
            bool assigned = false;
            for (int32_t c = 0; c < columns && !assigned; ++c)
                assigned =
                    provider->getMetaTarget(j, c) == static_cast<int32_t>(parameter->ParamID);
            // Port and meta parameter share the 16-bit index: port 2 and meta 3 give 515, which
            // the handler splits into 515 >> 8 = 2 and 515 & 0xFF = 3. A meta number above 255
            // would run into the port's bits.
            owner->addMenuItem(
                assign, AM_menuCommand((p << 8) + j, kAssignMeta), provider->getNextMetaName(),
                this, assigned ? kChecked | AM_MenuEntry::kOwnedText : AM_MenuEntry::kOwnedText, 0);
        }
    }
}

bool AM_ViewControl::handleControlMenuCommand(const AM_MenuEntry& entry)
{
    const int32_t command = entry.command & 0xFFFF;
    // Shifted as unsigned, so that a high half of 0x8000 or more stays positive: port 128 gives
    // 32768 and not -32768.
    const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(entry.command) >> 16);
    // Holds a parameter only for the value and learn commands; the lock, raster and assign entries
    // are added with data 0.
    const auto* parameter = reinterpret_cast<const ParamInfo*>(static_cast<uintptr_t>(entry.data));
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    switch (command)
    {
        case kAssignMeta:
            return assignMeta(index >> 8, index & 0xFF);
        case kValue:
            if (parameter && owner)
            {
                AM_STD::log("setting Param %d to %d", static_cast<int32_t>(parameter->ParamID),
                            index);
                // The value travels in the high half of the command word, so only whole numbers
                // from 0 to 65535 can be set this way.
                const auto value = static_cast<float>(index);
                if (provider)
                    provider->view_setParameter(static_cast<int32_t>(parameter->ParamID), &value);
            }
            return false;
        case kMidiLearn:
        case kMidiUnlearn:
            if (parameter && owner)
            {
                const auto number = static_cast<int32_t>(parameter->ParamID);
                if (command == kMidiLearn)
                    owner->startMidiLearn(number);
                else
                    owner->unlearnMidiController(number);
            }
            return true;
        case kLock:
            // The entry's mark tells the state when the menu was built: an unmarked entry locks, a
            // marked one unlocks.
            lockPorts((entry.flags & AM_Menu::Flag::kChecked) == 0);
            return true;
        case kWheelRaster:
            // The entry's word 65565 is 65536 + 29, so it arrives as command 29 with index 1;
            // another index changes nothing.
            if (index == 1 && owner)
                owner->setUserPreference("All", "MouseWheel Raster",
                                         wheelRastered(*owner) ? "NO" : "YES", 0, 0);
            return false;
        default:
            return false;
    }
}

// Only the upper bound of the port is tested. The menu handler cannot pass a negative one, as it
// takes the port from an unsigned half word.
bool AM_ViewControl::assignMeta(int32_t port, int32_t meta)
{
    if (port >= portCount)
    {
        AM_STD::log("AssignMeta Parameter Port exceeded");
        return false;
    }
    const ParamInfo* parameter = ports[static_cast<size_t>(port)].parameter;
    if (!parameter)
    {
        AM_STD::log("AssignMeta Parameter Port empty");
        return false;
    }
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    if (!provider)
        return true;
    // The choice sets a column's target and both its offsets, in a column
    // the provider picks: every column of the meta parameter is recorded
    // (those left as they were drop out), so that one undo takes the
    // choice back, target first, then the offsets it had.
    const bool ownStep = owner->getPendingUndo() == nullptr;
    for (int32_t column = 0; column < provider->getNumMetaTargets(); ++column)
        for (const char* prefix : {"MT", "ML", "MR"})
        {
            char name[16];
            // The names count from 1: meta 0 and column 1 give "MT12", "ML12" and "MR12".
            AM_STD::sprintv(name, "%s%d%d", prefix, meta + 1, column + 1);
            recordParameterUndo(provider->findParameter("PCore", name));
        }
    // Must follow the recording loop, since the records have to take the values from before the
    // assignment.
    provider->assignMetaTarget(meta, static_cast<int32_t>(parameter->ParamID), -1);
    // A step that was open on entry is left open for whoever began it.
    if (ownStep)
        owner->endUndo();
    return true;
}

// Locks or unlocks every lockable port and logs the ones it passes over. Without an owner there is
// neither a record nor a provider, so the loop only logs.
void AM_ViewControl::lockPorts(bool lock)
{
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    // One step of the history for all the ports, or a part of the step
    // already open.
    const bool ownStep = owner && owner->getPendingUndo() == nullptr;
    auto* record = owner ? new AM_ViewControl_LockUndo(this, lock ? "Lock" : "Unlock") : nullptr;
    // The record is handed over while still empty and filled in the loop, so it has to stay alive
    // until the loop is done.
    if (record)
        owner->beginUndo(record);
    for (int32_t i = 0; i < portCount; ++i)
    {
        ParamInfo* parameter = ports[static_cast<size_t>(i)].parameter;
        if (!parameter)
            AM_STD::log("Port %d empty", i);
        else if (!isLockableParameter(parameter))
            AM_STD::log("CAN NOT LOCK %s", parameter->longName);
        else
        {
            AM_STD::log("LOCKING %s", parameter->longName);
            // Added before the provider is called, while the parameter still has its old lock
            // state.
            if (record)
                record->add(parameter);
            if (provider)
                provider->lockParameter(parameter, lock);
        }
    }
    if (record && ownStep)
        owner->endUndo();
    invalidate();
}
