// The snapshot dial's menus: the ring menu (copy, paste, interpolate), the
// commands of the classic menu, the skin-edit menu that lists the snapshot
// parameters and their aliases, and the "s_parameter"/"s_offset" lines.
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewMessages.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_SnapshotDial.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{

constexpr int32_t kAliasChoices = 32;

// The dial's own value travels beside the marker AM_EditMenuCmd_ControlSpecific in one command
// word. handleMenuCommand takes it apart again, the marker from the low 16 bits and the value from
// the high 16.
int32_t command(int32_t value)
{
    return AM_menuCommand(value, AM_EditMenuCmd_ControlSpecific);
}

} // namespace

// ------------------------------------------------------------ scrap book

float AM_View_SnapshotDial::valueOf(AM_View_Interface& face, int32_t parameter)
{
    // A parameter without a value pointer reads as 0, which looks like a real 0; copySnapshot and
    // interpolate therefore ask isCopyable before they read.
    const auto* v = static_cast<const float*>(face.getValuePointer(parameter));
    return v ? *v : 0.0f;
}

bool AM_View_SnapshotDial::isCopyable(AM_View_Interface& face, int32_t parameter)
{
    // Number 0 is refused before any lookup, because aliasedParameter gives 0 for an entry whose
    // parameter is below 1.
    const ParamInfo* info = parameter != 0 ? face.getParamInfo(parameter, false) : nullptr;
    // The first test looks at the low byte of the type, the second at the whole value, so a type
    // with a higher bit set, such as 0x100, is refused whatever its low byte says.
    return info && (info->type & 0xFF) < AM_ParamType::kDataBlock && info->type < 4;
}

// Opens an undo record but does not close it: the caller ends the gesture with one endUndo after
// its last write, so that a paste or an interpolation is undone as a whole.
void AM_View_SnapshotDial::write(AM_View_Interface& face, int32_t parameter, float v)
{
    AM_ViewMan* viewMan = getViewMan();
    // The record has to be opened before the value is set, while the parameter still holds what
    // undo must bring back.
    if (const ParamInfo* info = face.getParamInfo(parameter, false); info && viewMan)
        viewMan->beginUndo(
            new AM_ViewControl_ParameterUndo(viewMan, "Change Parameter", info, this));
    face.view_setParameter(parameter, &v);
}

void AM_View_SnapshotDial::copySnapshot()
{
    // The source is menuSnapshot, the position whose menu was opened, which need not be the
    // snapshot selected on the dial.
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!face)
        return;
    AM_STD::log("copy Snapshotdial");
    for (int32_t j = 0; j < parameterCount && j < kMaxParameters; ++j)
    {
        // An entry the skin named but the engine lacks (-1) holds nothing;
        // the entries after it are copied all the same.
        const int32_t p = aliasedParameter(j, static_cast<int32_t>(menuSnapshot));
        scrapBookHolds[j] = isCopyable(*face, p) ? 1 : 0;
        if (!scrapBookHolds[j])
            continue;
        scrapBook[j] = valueOf(*face, p);
        AM_STD::log("scrapBook[ %d ] = %f", j, static_cast<double>(scrapBook[j]));
    }
    // Set even if no entry was copyable; from then on the ring menu offers Paste, and
    // scrapBookHolds decides entry by entry what is written.
    scrapBookFilled = 1;
}

void AM_View_SnapshotDial::pasteSnapshot()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!face)
        return;
    AM_STD::log("paste Snapshotdial");
    for (int32_t j = 0; j < parameterCount && j < kMaxParameters; ++j)
    {
        // A parameter the copied snapshot did not have (no alias) gets
        // nothing rather than a stale entry.
        const int32_t p = aliasedParameter(j, static_cast<int32_t>(menuSnapshot));
        // Both sides are tested: the entry must have been copied, and its parameter must exist in
        // the snapshot pasted into. Entries match by their place j in the list, not by parameter
        // number.
        if (!scrapBookHolds[j] || !isCopyable(*face, p))
            continue;
        AM_STD::log("setting %d to %f", p, static_cast<double>(scrapBook[j]));
        write(*face, p, scrapBook[j]);
    }
    viewMan->endUndo();
}

void AM_View_SnapshotDial::interpolate(bool clockwise)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!face)
        return;
    const int32_t n = wholeCount();
    const auto s = static_cast<int32_t>(snapshot);
    const auto target = static_cast<int32_t>(interpolationTarget);
    AM_STD::log(clockwise ? "interpolate Snapshotdial clockwise %d - %d"
                          : "interpolate Snapshotdial counter clockwise %d - %d",
                s, target);
    // The span is walked upwards from one end to the other, and the direction decides which end
    // comes first. With 8 snapshots, 6 selected and 2 as target, clockwise runs from 2 to 6 and
    // fills 3, 4 and 5; the other way runs from 6 to 2.
    const int32_t from = clockwise ? target : s;
    int32_t to = clockwise ? s : target;
    // A span that passes the top of the ring gets its end one turn higher, so that k can simply
    // count up. From 6 to 2 of 8 becomes 6 to 10, and k = 7, 8, 9 stands for snapshots 7, 0 and 1
    // after the remainder by n.
    if (to < from)
        to += n;
    const int32_t steps = to - from;
    // Returning here also avoids an endUndo for which no record was opened.
    if (steps < 2)
    {
        AM_STD::log("two adjacent steps, nothing to interpolate");
        return;
    }
    float t = 0.0f;
    for (int32_t k = from + 1; k < to; ++k)
    {
        // t is the share of the way to the far end. With 4 steps the three snapshots between get
        // 0.25, 0.5 and 0.75; the ends themselves are not written.
        t += 1.0f / static_cast<float>(steps);
        AM_STD::log("interpolating for step %d with factor %f", k % n, static_cast<double>(t));
        for (int32_t j = 0; j < parameterCount && j < kMaxParameters; ++j)
        {
            const int32_t a = aliasedParameter(j, from % n);
            const int32_t b = aliasedParameter(j, to % n);
            const int32_t q = aliasedParameter(j, k % n);
            // Both ends must exist: a parameter without alias has only its
            // snapshot 0, and is not filled from values it does not have.
            if (!isCopyable(*face, q) || !isCopyable(*face, a) || !isCopyable(*face, b))
                continue;
            const float va = valueOf(*face, a);
            // Ends of 0.2 and 1.0 give 0.4 at t = 0.25. The ends are read again at each step,
            // which is sound because k stays strictly between them.
            write(*face, q, va + (valueOf(*face, b) - va) * t);
        }
    }
    viewMan->endUndo();
}

// ----------------------------------------------------------------- menus

void AM_View_SnapshotDial::showRingMenu(const AM_Point& point, int32_t index)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    // The chosen command arrives later through handleMenuCommand, which passes no ring index on,
    // so the position is kept here for copySnapshot and pasteSnapshot.
    menuSnapshot = static_cast<uint32_t>(index);
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    viewMan->addMenuItem(0, command(kCopy), "Copy", this, 0, 0);
    if (scrapBookFilled)
        viewMan->addMenuItem(0, command(kPaste), "Paste", this, 0, 0);
    // Interpolation needs two different ends, the selected snapshot and the one under the menu; on
    // the selected one the entries are left out and interpolationTarget keeps its earlier value.
    if (index != static_cast<int32_t>(snapshot))
    {
        interpolationTarget = static_cast<uint32_t>(index);
        viewMan->addMenuItem(0, command(kInterpolateBack), "Interpolate <-", this, 0, 0);
        viewMan->addMenuItem(0, command(kInterpolateOn), "Interpolate ->", this, 0, 0);
    }
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

// Fills the gap with the last entry instead of moving the rest up, so the order of the list can
// change: removing 10 from 10, 20, 30 leaves 30, 20. Parameter and alias have to move together, as
// they are paired by index.
void AM_View_SnapshotDial::removeParameter(ParameterList& list, int32_t parameter)
{
    if (list.count < 1)
        return;
    const auto last = static_cast<size_t>(--list.count);
    for (size_t j = 0; j < last; ++j)
        if (list.parameters[j] == parameter)
        {
            list.parameters[j] = list.parameters[last];
            list.aliases[j] = list.aliases[last];
            break;
        }
    // The vacated place is cleared in both tables. This also completes the removal when the
    // parameter stood last, a place the loop does not visit.
    list.parameters[last] = -1;
    list.aliases[last] = -1;
}

bool AM_View_SnapshotDial::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                             int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry)
        return true;
    const int32_t l = entry->command & 0xFFFF;
    // The shift is done unsigned, so that a command with its top bit set does not bring sign bits
    // into the value.
    const int32_t h = static_cast<int32_t>(static_cast<uint32_t>(entry->command) >> 16);
    // Entries of the parameter menus carry a ParamInfo pointer as their data, those of the ring
    // menu carry 0. It is read only in the edit-menu branch, after a test for null.
    const auto* chosen = reinterpret_cast<const ParamInfo*>(entry->data);
    if (menuContext == AM_MenuType_ControlMenu && l == AM_EditMenuCmd_ControlSpecific)
    {
        switch (h)
        {
            // In the control menu this value toggles AutoSelect; in the edit menu the same value
            // adds a parameter to the list.
            case kAutoSelect:
                autoSelect = autoSelect ? 0 : 1;
                return true;
            case kCopy:
                copySnapshot();
                return true;
            case kPaste:
                pasteSnapshot();
                return true;
            case kInterpolateBack:
            case kInterpolateOn:
                interpolate(h == kInterpolateOn);
                return true;
            default:
                break;
        }
    }
    // The menu context must be tested as well as the value, because alias entries share numbers
    // with ring commands: the alias entry of parameter 17 in the list is 3 + 17 = 20, which is
    // also kInterpolateBack. The upper bound keeps the index within the listed parameters.
    if (menuContext == AM_MenuType_EditMenu && l == AM_EditMenuCmd_ControlSpecific && chosen &&
        (h == kAutoSelect || h == kRemove ||
         (h >= kFirstAlias && h - kFirstAlias < parameterCount)))
    {
        // The list of parameters is one step of the history: its count,
        // the parameters and their aliases together.
        AM_ViewMan* viewMan = getViewMan();
        if (viewMan)
        {
            // Undone and redone, the list is put back through the dial, so
            // that the controls move with it as they did with the change.
            // The dial outlives the record (a deleted control is kept while
            // its deletion can be undone).
            using List = AM_View_SnapshotDial::ParameterList;
            viewMan->beginUndo(new AM_ValueUndo<List>(
                "SnapShotParam", viewMan, [this] { return getParameterList(); },
                [this](const List& list) { applyParameterList(list); }));
        }
        changeParameterList(h, static_cast<int32_t>(chosen->ParamID));
        if (viewMan)
            viewMan->endUndo();
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

void AM_View_SnapshotDial::changeParameterList(int32_t entryValue, int32_t number)
{
    // The change is made on a copy, since applyParameterList compares the dial's present list with
    // the new one to find the parameters taken off.
    ParameterList list = getParameterList();
    if (entryValue == kAutoSelect)
    {
        // A full list stays as it is. A new entry starts with alias -1, meaning that it has no
        // copy in the other snapshots yet.
        if (list.count < kMaxParameters)
        {
            list.parameters[static_cast<size_t>(list.count)] = number;
            list.aliases[static_cast<size_t>(list.count)] = -1;
            ++list.count;
        }
    }
    else if (entryValue == kRemove)
        removeParameter(list, number);
    else
        list.aliases[static_cast<size_t>(entryValue - kFirstAlias)] = number;
    applyParameterList(list);
}

AM_View_SnapshotDial::ParameterList AM_View_SnapshotDial::getParameterList() const
{
    ParameterList list;
    list.count = parameterCount;
    // The tables are copied whole, beyond the count too, and the comparison of two lists covers
    // those places as well.
    std::copy(std::begin(parameters), std::end(parameters), list.parameters.begin());
    std::copy(std::begin(aliases), std::end(aliases), list.aliases.begin());
    return list;
}

void AM_View_SnapshotDial::applyParameterList(const ParameterList& list)
{
    // The scrap book keeps values by their place in the list, which the
    // change gives to other parameters: nothing is left to paste.
    scrapBookFilled = 0;
    std::fill(std::begin(scrapBookHolds), std::end(scrapBookHolds), uint8_t{0});
    // The controls follow the list at once: those of a parameter taken off
    // it, which no later selection moves, and those of one whose alias
    // gives no copy of the selected snapshot (an alias taken back) show the
    // parameter itself again; the others the selected snapshot by their
    // present aliases.
    const auto home = [this](int32_t parameter)
    {
        uint32_t offset = 0;
        sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kRebase, static_cast<uint32_t>(parameter),
                    &offset);
    };
    // The count bounds both the search below and the later loops over the member tables, so it is
    // clamped before its first use.
    const int32_t count = std::clamp(list.count, 0, kMaxParameters);
    const auto listed = list.parameters.begin();
    // This pass reads the old list and must run before the members are overwritten; afterwards
    // nothing would tell which parameters have left. Negative entries name no parameter and are
    // passed over.
    for (int32_t j = 0; j < parameterCount && j < kMaxParameters; ++j)
        if (parameters[j] >= 0 &&
            std::find(listed, listed + count, parameters[j]) == listed + count)
            home(parameters[j]);
    parameterCount = count;
    std::copy(list.parameters.begin(), list.parameters.end(), std::begin(parameters));
    std::copy(list.aliases.begin(), list.aliases.end(), std::begin(aliases));
    // An alias of -1 makes the difference negative: parameter 12 on snapshot 3 gives (-1 - 12) * 3
    // = -39 and goes home, while alias 20 gives 24 and is left to selectSnapshot. On snapshot 0
    // the product is 0 and nothing is sent here.
    for (int32_t j = 0; j < parameterCount; ++j)
        if (parameters[j] >= 0 && (aliases[j] - parameters[j]) * static_cast<int32_t>(snapshot) < 0)
            home(parameters[j]);
    selectSnapshot(static_cast<int32_t>(snapshot));
    invalidate();
}

void AM_View_SnapshotDial::addParameterMenus(int32_t menu)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = viewMan->getViewInterface();
    if (!face)
        return;
    const int32_t total = face->getNumParameters(false);
    const int32_t add = viewMan->addSubMenu(menu, "Add SnapShotParam", this, false);
    for (int32_t m = 0; m < face->getNumModules(); ++m)
    {
        const AM_ModuleInfo* module = face->getModuleInfo(m);
        if (!module)
            continue;
        const int32_t sub = viewMan->addSubMenu(add, module->displayName, this, true);
        // Each module scans the whole range of parameters and picks its own by moduleIndex, so the
        // parameters of a module need not have neighbouring numbers.
        for (int32_t p = 0; p < total; ++p)
        {
            const ParamInfo* info = face->getParamInfo(p, false);
            if (info && info->moduleIndex == m && (info->flags & AM_ParamFlag::kHidden) == 0)
                viewMan->addMenuItem(sub, command(kAutoSelect), info->longName, this, 0,
                                     reinterpret_cast<uint64_t>(info));
        }
    }
    if (parameterCount < 1)
        return;
    const int32_t remove = viewMan->addSubMenu(menu, "Remove SnapShotParam", this, false);
    for (int32_t j = 0; j < parameterCount; ++j)
        if (const ParamInfo* info = face->getParamInfo(parameters[j], false))
            viewMan->addMenuItem(remove, command(kRemove), info->longName, this, 0,
                                 reinterpret_cast<uint64_t>(info));
    const int32_t alias = viewMan->addSubMenu(menu, "Set AliasParam", this, false);
    for (int32_t j = 0; j < parameterCount; ++j)
    {
        const ParamInfo* info = face->getParamInfo(parameters[j], false);
        if (!info)
            continue;
        const int32_t sub = viewMan->addSubMenu(alias, info->longName, this, true);
        // Offers up to 32 numbers starting at the parameter itself, cut at the total: parameter 40
        // of 60 offers 40 to 59. The entry's value carries the place j, its data the chosen alias,
        // and the present alias gets one more flag.
        for (int32_t p = parameters[j]; p < parameters[j] + kAliasChoices && p < total; ++p)
            if (const ParamInfo* choice = face->getParamInfo(p, false))
                viewMan->addMenuItem(sub, command(kFirstAlias + j), choice->longName, this,
                                     0x20000u | (p == aliases[j] ? 0x40000u : 0u),
                                     reinterpret_cast<uint64_t>(choice));
    }
}

bool AM_View_SnapshotDial::buildContextMenu(const AM_Point& point, bool open)
{
    using namespace AM_View_EditMenu;
    if (!begin(*this, point, open))
        return false;
    addParameterMenus(0);
    return finish(*this, open);
}

// ------------------------------------------------------------ properties

void AM_View_SnapshotDial::outputControl(std::string* out)
{
    AM_ViewControl::outputControl(out);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!out || !face)
        return;
    const std::string name = AM_STD::quotableText(getName());
    // Writes one line in the module:parameter form that setProperty reads back, using names rather
    // than numbers. It returns false and writes nothing if the parameter or its module is not
    // found.
    const auto line = [&](const char* key, int32_t j, int32_t parameter)
    {
        const ParamInfo* info = face->getParamInfo(parameter, false);
        const AM_ModuleInfo* module = info ? face->getModuleInfo(info->moduleIndex) : nullptr;
        if (!info || !module)
            return false;
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='%s' id='%d' value='%s:%s'",
                              name.c_str(), key, j, module->shortName, info->shortName);
        return true;
    };
    // An offset line follows only a parameter line that was written, and an alias of 0 or below is
    // left out.
    for (int32_t j = 0; j < parameterCount; ++j)
        if (line("s_parameter", j, parameters[j]) && aliases[j] > 0)
            line("s_offset", j, aliases[j]);
}

void AM_View_SnapshotDial::cloned(AM_ViewControl* copy)
{
    // A copy of another type is left untouched. The scrap book is not handed over, so Paste in the
    // new dial waits for a copy made there.
    auto* dial = dynamic_cast<AM_View_SnapshotDial*>(copy);
    if (!dial)
        return;
    std::copy(std::begin(parameters), std::end(parameters), std::begin(dial->parameters));
    std::copy(std::begin(aliases), std::end(aliases), std::begin(dial->aliases));
    dial->parameterCount = parameterCount;
    dial->autoSelect = autoSelect;
}

void AM_View_SnapshotDial::setProperty(const char* name, int32_t id, const char* value)
{
    const bool parameter = name && std::strcmp(name, "s_parameter") == 0;
    const bool offset = name && std::strcmp(name, "s_offset") == 0;
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = viewMan ? viewMan->getViewInterface() : nullptr;
    if ((parameter || offset) && value)
    {
        // The id indexes the tables, and the names must fit what the
        // engine's names can be: anything else is refused, not clipped.
        const char* colon = std::strchr(value, ':');
        const size_t moduleLength = colon ? static_cast<size_t>(colon - value) : 0;
        if (id < 0 || id >= kMaxParameters)
            AM_STD::log("SnapshotDial %s: %s id %d outside 0..%d ignored", getName(), name, id,
                        kMaxParameters - 1);
        else if (!colon || moduleLength > kModuleNameMax ||
                 std::strlen(colon + 1) >= ParamInfo::kShortNameBytes)
            AM_STD::log("SnapshotDial %s: %s value '%s' refused", getName(), name, value);
        else
        {
            const std::string module(value, moduleLength);
            const ParamInfo* info = face ? face->findParameter(module.c_str(), colon + 1) : nullptr;
            // A name the engine does not know still takes its place in the table, as -1, so that
            // the ids of the other entries keep their meaning.
            const int32_t number = info ? static_cast<int32_t>(info->ParamID) : -1;
            if (parameter)
            {
                parameters[id] = number;
                // The count follows the highest id seen, so the lines may come in any order; an
                // offset line alone does not raise it.
                if (id >= parameterCount)
                    parameterCount = id + 1;
            }
            else
            {
                aliases[id] = number;
            }
        }
    }
    // The base class gets the property in all cases, including those handled or refused above.
    AM_ViewControl::setProperty(name, id, value);
}
