// The modulation table: its columns and interactions, the candidate and row
// lists, the parameter menu, the watched source and its script lines.
#include "AM_View/AM_View_ModulationTable.h"

#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

int32_t g_livingTables = 0;

constexpr uint32_t kTickable = 0x20000;
constexpr uint32_t kTicked = 0x60000;
constexpr uint32_t kDisabledLine = 0x500000; // greyed, with its own copy of the text
constexpr uint32_t kSeparatorFlag = 0x80000;
constexpr int32_t kChooseSource =
    AM_menuCommand(AM_View_ModulationTable::kChooseSourceCode, AM_EditMenuCmd_ControlSpecific);
constexpr int32_t kAssign =
    AM_menuCommand(AM_View_ModulationTable::kAssignCode, AM_EditMenuCmd_ControlSpecific);

AM_View_ModulationTable* modTable(AM_View_AbstractTableControl* table)
{
    return dynamic_cast<AM_View_ModulationTable*>(table);
}

const char* moduleName(const AM_ModuleInfo* module)
{
    return module ? module->displayName : "?";
}

int32_t truncated(float v)
{
    return std::isfinite(v) ? static_cast<int32_t>(std::trunc(v)) : 0;
}

// "Parameter": "-click to assign-" on the new row, else module:parameter.
class ModulationTableTableColumn_Parameter : public AbstractTableColumn
{
public:
    explicit ModulationTableTableColumn_Parameter(AbstractTableColumnInteraction* interaction)
        : AbstractTableColumn("Parameter", 0, 0, interaction)
    {
    }
    void drawCell(AM_Context* context, int32_t dataRow, float y, float, AM_Colour* frame,
                  AM_Colour* text, AM_Colour* background) override
    {
        AM_View_ModulationTable* owner = modTable(table);
        if (!owner)
            return;
        char cell[128] = "-click to assign-";
        if (const ModulationTableRow* row = owner->rowAt(dataRow))
            AM_STD::sprintv(cell, "%s:%s", moduleName(row->module),
                            row->selector ? row->selector->longName : "");
        else if (dataRow != owner->getRowCount())
            return;
        owner->drawTextCell(context, cell, x, y, width, frame, text, background, 0);
    }
};

class ModulationTableTableColumn_ParameterInteraction : public AbstractTableColumnInteraction
{
public:
    bool onMouseDown(const AM_Point& position, uint32_t, int32_t dataRow) override
    {
        AM_STD::log("ModulationTableTableColumn_ParameterInteraction::onMouseDown");
        AM_View_ModulationTable* owner = modTable(table);
        if (!owner || dataRow != owner->getRowCount() || !owner->isNewRowVisible())
            return false;
        AM_STD::log("ModulationTableTableColumn_ParameterInteraction::onMouseDown hier");
        owner->openParameterMenu(position);
        return false;
    }
    bool onMouseDrag(const AM_Point&, const AM_Point&) override { return false; }
    void onMouseUp(const AM_Point&) override {}
    void onDoubleClick(const AM_Point&, uint32_t) override {}
};

// Both depth columns: the slider drags horizontally, the number vertically.
class ModulationTable_DragDepthInteraction : public DragFloatValueInteraction
{
public:
    using DragFloatValueInteraction::DragFloatValueInteraction;

    float getValue(int32_t r) override
    {
        const ModulationTableRow* row = rowOf(r);
        if (!row)
            return 0.0f;
        return row->depth ? owner()->currentValue(row->depth) : 1.0f;
    }
    void setValue(int32_t r, float v) override
    {
        const ModulationTableRow* row = rowOf(r);
        if (row && row->depth && owner()->provider())
            owner()->provider()->view_setParameter(static_cast<int32_t>(row->depth->ParamID), &v);
    }
    float getMinimum(int32_t r) override { return depthOf(r) ? depthOf(r)->minValue : 0.0f; }
    float getMaximum(int32_t r) override { return depthOf(r) ? depthOf(r)->maxValue : 1.0f; }
    float getDefault(int32_t r) override { return depthOf(r) ? depthOf(r)->defaultValue : 0.0f; }
    bool isRowDisabled(int32_t r) override
    {
        const ModulationTableRow* row = rowOf(r);
        return row && !row->depth;
    }
    bool onMouseDown(const AM_Point&, uint32_t flags, int32_t r) override
    {
        const ParamInfo* depth = depthOf(r);
        // A row whose selector left the source since the last poll: its
        // depth is now that of another source's routing.
        if (depth && !owner()->routesWatchedSource(*rowOf(r)))
        {
            owner()->updateRows();
            depth = nullptr;
        }
        if (!depth)
        {
            beginDrag(flags, r);
            active = false;
            return false;
        }
        owner()->recordParameterUndo(depth);
        beginGesture(depth);
        pressedSelector = rowOf(r)->selector->ParamID;
        return beginDrag(flags, r);
    }
    // The rows may change under a drag (a preset load, automation of a
    // selector): the drag follows the routing it pressed, whose depth the
    // undo record holds, and ends when that routing goes.
    bool onMouseDrag(const AM_Point& position, const AM_Point& delta) override
    {
        const int32_t now = owner() ? owner()->findRow(pressedSelector) : -1;
        if (now < 0)
        {
            active = false;
            return false;
        }
        row = now;
        return DragFloatValueInteraction::onMouseDrag(position, delta);
    }
    void onMouseUp(const AM_Point&) override
    {
        endGesture();
        AM_View_ModulationTable* t = owner();
        if (!t || row == t->getRowCount())
            return;
        fine = false;
        if (AM_ViewMan* viewMan = t->getViewMan())
            viewMan->endUndo();
    }
    void onDoubleClick(const AM_Point&, uint32_t) override
    {
        AM_View_ModulationTable* t = owner();
        if (!t || (row == t->getRowCount() && t->isNewRowVisible()))
            return;
        // The press and release before the double click closed their record
        // unchanged; the reset gets a record of its own, so undo restores it.
        const ParamInfo* depth = depthOf(row);
        AM_ViewMan* viewMan = t->getViewMan();
        if (depth && viewMan)
            t->recordParameterUndo(depth);
        setValue(row, defaultValue);
        if (depth && viewMan)
            viewMan->endUndo();
    }

private:
    // The host hears one gesture from the press to the release, as for a
    // knob's drag, not one around each value the drag sends. Every column's
    // interaction is released at every mouse-up, so only the interaction
    // that began a gesture ends one.
    void beginGesture(const ParamInfo* depth)
    {
        endGesture();
        AM_View_Interface* p = owner() ? owner()->provider() : nullptr;
        if (!p || (depth->flags & AM_ParamFlag::kPublished) == 0)
            return;
        gestureParameter = static_cast<int32_t>(depth->ParamID);
        p->parameterGesture(gestureParameter, true);
    }
    void endGesture()
    {
        if (gestureParameter < 0)
            return;
        if (AM_View_Interface* p = owner() ? owner()->provider() : nullptr)
            p->parameterGesture(gestureParameter, false);
        gestureParameter = -1;
    }

    AM_View_ModulationTable* owner() const { return modTable(table); }
    const ModulationTableRow* rowOf(int32_t r) const
    {
        return owner() ? owner()->rowAt(r) : nullptr;
    }
    const ParamInfo* depthOf(int32_t r) const
    {
        const ModulationTableRow* row = rowOf(r);
        return row ? row->depth : nullptr;
    }

    int32_t gestureParameter = -1; // the depth whose gesture is open
    uint32_t pressedSelector = 0;  // the routing the drag moves
};

class ModulationTableTableColumn_DeleteInteraction : public AbstractTriggerColumnInteraction
{
public:
    void trigger(int32_t dataRow) override
    {
        if (AM_View_ModulationTable* owner = modTable(table))
            owner->deleteRow(dataRow);
    }
};

class ModulationTable_AddNewRowInteraction : public AbstractTriggerColumnInteraction
{
public:
    void trigger(int32_t) override
    {
        if (table)
            table->setNewRowVisible(true);
    }
};

} // namespace

// ------------------------------------------------------------ construction

AM_ViewControl* AM_View_ModulationTable::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    auto* depthSlider =
        new ModulationTable_DragDepthInteraction(0.25f, DragFloatValueInteraction::kHorizontal);
    auto* depthNumber =
        new ModulationTable_DragDepthInteraction(0.25f, DragFloatValueInteraction::kVertical);
    std::vector<AbstractTableColumn*> columns = {
        new ModulationTableTableColumn_Parameter(
            new ModulationTableTableColumn_ParameterInteraction()),
        new GenericTableColumn_FloatValueSlider("Mod Depth", depthSlider),
        new GenericTableColumn_FloatValueDisplay("Mod Depth 2", 1, 2, depthNumber),
        new GenericTableColumn_NoHeaderTrigger(
            "Delete", 3, new ModulationTableTableColumn_DeleteInteraction(), "deleteRow")};
    std::vector<TableToolbarButton*> buttons = {
        new TableToolbarButton("Add", new ModulationTable_AddNewRowInteraction(), 0)};
    auto* table = new AM_View_ModulationTable(viewMan, rect, columns, buttons);
    table->createPageActions();
    return table;
}

AM_View_ModulationTable::AM_View_ModulationTable(AM_ViewMan* viewMan, const AM_Rect& rect,
                                                 std::vector<AbstractTableColumn*> tableColumns,
                                                 std::vector<TableToolbarButton*> tableButtons)
    : AM_View_AbstractTableControl(viewMan, rect, std::move(tableColumns), std::move(tableButtons))
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "ModulationTable", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    buildSourceNames();
    ++g_livingTables;
}

AM_View_ModulationTable::~AM_View_ModulationTable()
{
    --g_livingTables;
    AM_STD::log("instantCounter: %d", g_livingTables);
}

int32_t AM_View_ModulationTable::getInstanceCount()
{
    return g_livingTables;
}

AM_View_Interface* AM_View_ModulationTable::provider() const
{
    AM_ViewMan* viewMan = getViewMan();
    return viewMan ? viewMan->getViewInterface() : nullptr;
}

float AM_View_ModulationTable::currentValue(const ParamInfo* parameter) const
{
    AM_View_Interface* p = provider();
    if (!p || !parameter)
        return 0.0f;
    const auto* value =
        static_cast<const float*>(p->getValuePointer(static_cast<int32_t>(parameter->ParamID)));
    return value ? *value : 0.0f;
}

// The names of the selector with the widest range: one per value from its
// minimum to its maximum, which is a source it takes (the last source of
// the patch, CV2, is the maximum of the envelopes' selectors).
void AM_View_ModulationTable::buildSourceNames()
{
    std::vector<ModulationTableRow> all;
    parseParameterList(&all);
    AM_View_Interface* p = provider();
    if (all.empty() || !p)
        return;
    const ParamInfo* widest = nullptr;
    for (const ModulationTableRow& row : all)
        if (!widest || truncated(row.selector->maxValue) - truncated(row.selector->minValue) >
                           truncated(widest->maxValue) - truncated(widest->minValue))
            widest = row.selector;
    sourceMinimum = truncated(widest->minValue);
    sourceMaximum = truncated(widest->maxValue);
    const int64_t count = static_cast<int64_t>(sourceMaximum) - sourceMinimum + 1;
    if (count > kMaxSourceNames)
        AM_STD::log("AM_View_ModulationTable: %s has %d sources, only %d get names",
                    widest->longName, static_cast<int32_t>(count), kMaxSourceNames);
    const auto n = static_cast<int32_t>(std::clamp<int64_t>(count, 0, kMaxSourceNames));
    sourceNames.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        char text[64] = {};
        const auto v = static_cast<float>(sourceMinimum + i);
        p->getValueString(static_cast<int32_t>(widest->ParamID), &v, text, sizeof text);
        sourceNames[static_cast<size_t>(i)] = text;
    }
}

std::string AM_View_ModulationTable::sourceName(int32_t value) const
{
    const int64_t at = static_cast<int64_t>(value) - sourceMinimum;
    if (at >= 0 && at < static_cast<int64_t>(sourceNames.size()))
        return sourceNames[static_cast<size_t>(at)].c_str();
    char number[16];
    AM_STD::sprintv(number, "%d", value);
    return number;
}

// ------------------------------------------------------------------- rows

void AM_View_ModulationTable::parseParameterList(std::vector<ModulationTableRow>* target)
{
    std::vector<ModulationTableRow>& list = target ? *target : candidates;
    list.clear();
    if (!target)
        candidatesSource = watchedModSource;
    AM_View_Interface* p = provider();
    // Watching nothing (before a source is chosen, or after its choice is
    // undone), the table offers no selector: assigning one would set it to
    // -1, no source at all. Watching "none" (0, the value a deleted routing
    // gets) is watching nothing too: the free selectors are no routings,
    // and the saved skin names no source.
    if (!p || (!target && watchedModSource <= 0))
        return;
    const int32_t count = p->getNumParameters(false);
    for (int32_t i = 0; i < count; ++i)
    {
        ParamInfo* selector = p->getParamInfo(i, false);
        if (!selector || (selector->flags & AM_ParamFlag::kModSource) == 0)
            continue;
        // A selector of the reduced list (the voice mixer's amplifier: Gate,
        // Env1, Env2) holds an index into that list, not a source of the
        // table's: its Env1 would read as source 1, and its delete button
        // would set the amplifier to the gate.
        if ((selector->flags & AM_ParamFlag::kReducedSources) != 0)
            continue;
        // A hidden selector is the patch's own wiring (the oscillator's key
        // and vibrato sources, the selectors pinned to one source): presets
        // do not store it and no other control shows it, so a routing made
        // on it was gone after the next save and reload, and deleting one
        // cut that wiring until the plug-in was opened anew. It is no
        // routing of the table; its values still name the sources.
        if (!target && (selector->flags & AM_ParamFlag::kHidden) != 0)
            continue;
        const AM_ModuleInfo* module = p->getModuleInfo(selector->moduleIndex);
        char depthName[ParamInfo::kLongNameBytes - ParamInfo::kPairedNameOffset + 1] = {};
        std::memcpy(depthName, selector->longName + ParamInfo::kPairedNameOffset,
                    sizeof depthName - 1);
        ParamInfo* depth =
            module && depthName[0] ? p->findParameter(module->shortName, depthName) : nullptr;
        // A selector takes the sources up to its maximum, that one too.
        if (watchedModSource != -1 && truncated(selector->maxValue) < watchedModSource)
            continue;
        list.push_back({selector, depth, module, std::nanf("")});
        if (!module)
            AM_STD::log("WARNING! AM_View_ModulationTable::parseParameterList: no module info???");
    }
}

const std::vector<ModulationTableRow>& AM_View_ModulationTable::candidateSource()
{
    if (AM_View_ModulationTable* top = modTable(getTopTable()); top && masterTable)
        return top->candidates;
    // A table that followed a master took its source, not its candidates;
    // once it stands first (its master deleted), it builds its own.
    if (candidatesSource != watchedModSource)
        parseParameterList();
    return candidates;
}

void AM_View_ModulationTable::updateRows()
{
    // The selection belongs to a routing, not to a place in the list.
    const ModulationTableRow* selected = rowAt(currentAbsoluteRow);
    const uint32_t selectedID = selected ? selected->selector->ParamID : 0;
    bool changed = false;
    for (auto it = rows.begin(); it != rows.end();)
    {
        if (it->depth)
        {
            const float depth = currentValue(it->depth);
            if (depth != it->lastDepth)
            {
                it->lastDepth = depth;
                changed = true;
            }
        }
        if (!routesWatchedSource(*it))
        {
            AM_STD::log("removing %s %s", moduleName(it->module), it->selector->longName);
            it = rows.erase(it);
            changed = true;
            continue;
        }
        ++it;
    }
    for (const ModulationTableRow& candidate : candidateSource())
    {
        if (!routesWatchedSource(candidate))
            continue;
        const bool shown =
            std::any_of(rows.begin(), rows.end(),
                        [&](const ModulationTableRow& row)
                        { return row.selector->ParamID == candidate.selector->ParamID; });
        if (shown)
            continue;
        AM_STD::log("updating / adding %s %s", moduleName(candidate.module),
                    candidate.selector->longName);
        rows.push_back(candidate);
        changed = true;
    }
    if (selected)
        followSelection(selectedID);
    if (changed)
        invalidate();
}

// Rows taken out before the selected one move it up; it is dropped with its
// own row, and when it moves off this table.
void AM_View_ModulationTable::followSelection(uint32_t selectorID)
{
    const int32_t index = findRow(selectorID);
    if (index == currentAbsoluteRow)
        return;
    const int32_t visible = index - firstVisibleRow - getChainRowOffset();
    const bool shown = index >= 0 && visible >= 0 && visible < maxDisplayedRows;
    setCurrentRowLocal(shown ? visible : -1);
    invalidate();
}

int32_t AM_View_ModulationTable::findRow(uint32_t selectorID) const
{
    const auto found =
        std::find_if(rows.begin(), rows.end(),
                     [selectorID](const auto& row) { return row.selector->ParamID == selectorID; });
    return found == rows.end() ? -1 : static_cast<int32_t>(found - rows.begin());
}

bool AM_View_ModulationTable::routesWatchedSource(const ModulationTableRow& row) const
{
    return truncated(currentValue(row.selector)) == watchedModSource;
}

ModulationTableRow* AM_View_ModulationTable::rowAt(int32_t dataRow)
{
    return dataRow >= 0 && dataRow < getRowCount() ? &rows[static_cast<size_t>(dataRow)] : nullptr;
}

void AM_View_ModulationTable::timer()
{
    if (!isVisible(true))
        return;
    if (++timerCount > kPollTicks)
    {
        updateRows();
        timerCount = 0;
    }
}

// ----------------------------------------------------------------- editing

void AM_View_ModulationTable::openParameterMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* p = provider();
    if (!viewMan || !p)
        return;
    viewMan->beginMenu(this, {point.x + bounds.x, point.y + bounds.y}, AM_MenuType_ControlMenu);
    const std::vector<ModulationTableRow>& list = candidateSource();
    std::vector<const AM_ModuleInfo*> modules;
    for (const ModulationTableRow& row : list)
        if (row.module && std::find(modules.begin(), modules.end(), row.module) == modules.end() &&
            p->isModuleActive(row.module->shortName))
            modules.push_back(row.module);
    for (const AM_ModuleInfo* module : modules)
    {
        const int32_t menu = viewMan->addSubMenu(0, module->displayName, this, true);
        for (const ModulationTableRow& row : list)
        {
            if (row.module != module)
                continue;
            const int32_t source = truncated(currentValue(row.selector));
            if (source == 0)
            {
                viewMan->addMenuItem(menu, kAssign, row.selector->longName, this, kTickable,
                                     reinterpret_cast<uintptr_t>(row.selector));
                continue;
            }
            const std::string line =
                std::string(row.selector->longName) + " (" + sourceName(source) + ")";
            viewMan->addMenuItem(menu, 0, line.c_str(), this, kDisabledLine, 0);
        }
    }
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

void AM_View_ModulationTable::assignSelector(const ParamInfo* selector)
{
    AM_View_Interface* p = provider();
    // The item's data must name one of the candidates.
    const std::vector<ModulationTableRow>& list = candidateSource();
    const bool known =
        std::any_of(list.begin(), list.end(),
                    [&](const ModulationTableRow& row) { return row.selector == selector; });
    if (!p || !known)
        return;
    recordParameterUndo(selector);
    const auto value = static_cast<float>(watchedModSource);
    p->view_setParameter(static_cast<int32_t>(selector->ParamID), &value);
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->endUndo();
    updateRows();
    setNewRowVisible(false);
}

void AM_View_ModulationTable::deleteRow(int32_t dataRow)
{
    if (dataRow == getRowCount())
    {
        setNewRowVisible(false);
        return;
    }
    ModulationTableRow* row = rowAt(dataRow);
    AM_View_Interface* p = provider();
    if (!row || !p)
        return;
    // The rows are as old as the last poll: a selector that a preset, the
    // host or another control has set to another source since then routes
    // that source, which this table does not show; its row only goes.
    if (!routesWatchedSource(*row))
    {
        updateRows();
        return;
    }
    const int32_t pages = getPageCount();
    recordParameterUndo(row->selector);
    const float none = 0.0f;
    p->view_setParameter(static_cast<int32_t>(row->selector->ParamID), &none);
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->endUndo();
    updateRows();
    const int32_t now = getPageCount();
    if (getPage() == pages && now != pages)
    {
        setPage(now);
        refreshRows();
    }
}

// -------------------------------------------------------- menus and script

bool AM_View_ModulationTable::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    AM_View_AbstractTableControl::buildContextMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", this, kSeparatorFlag, 0);
    const int32_t menu = viewMan->addSubMenu(0, "Mod Source", this, false);
    for (size_t i = 0; i < sourceNames.size(); ++i)
    {
        const bool ticked = sourceMinimum + static_cast<int32_t>(i) == watchedModSource;
        viewMan->addMenuItem(menu, kChooseSource, sourceNames[i].c_str(), this,
                             ticked ? kTicked : kTickable,
                             reinterpret_cast<uintptr_t>(sourceNames[i].c_str()));
    }
    viewMan->addMenuItem(0, 0, "-", this, kSeparatorFlag, 0);
    return endEditMenu(open);
}

bool AM_View_ModulationTable::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                                int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry || entry->command == 0)
        return true;
    if (entry->command == kChooseSource && menuContext == AM_MenuType_EditMenu)
    {
        // One step of the history: undo gives the table and its linked
        // table the source back.
        AM_ViewMan* viewMan = getViewMan();
        if (viewMan)
            viewMan->beginUndo(new AM_ViewControl_LinkUndo(
                this, "Mod Source",
                [this]() -> AM_ViewControl_LinkUndo::Restore
                { return [this, value = watchedModSource] { setWatchedModSource(value); }; }));
        setProperty("watchedModSource", 1, entry->text);
        if (viewMan)
            viewMan->endUndo();
        return true;
    }
    if (entry->command == kAssign &&
        (menuContext == AM_MenuType_ControlMenu || menuContext == AM_MenuType_EditMenu))
    {
        assignSelector(reinterpret_cast<const ParamInfo*>(static_cast<uintptr_t>(entry->data)));
        return true;
    }
    return AM_View_AbstractTableControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

void AM_View_ModulationTable::setProperty(const char* name, int32_t id, const char* value)
{
    if (name && std::strcmp(name, "watchedModSource") == 0 && !masterTable)
    {
        char wanted[32] = {};
        SScanf(value ? value : "", "%s", wanted);
        const auto found =
            std::find_if(sourceNames.begin(), sourceNames.end(),
                         [&](const AM_String32& s) { return std::strcmp(s.c_str(), wanted) == 0; });
        if (found == sourceNames.end())
            AM_STD::log("ERROR: mod source '%s' not found.. that's suboptimal..",
                        value ? value : "");
        else
            setWatchedModSource(sourceMinimum + static_cast<int32_t>(found - sourceNames.begin()));
    }
    AM_View_AbstractTableControl::setProperty(name, id, value);
}

void AM_View_ModulationTable::setWatchedModSource(int32_t value)
{
    watchedModSource = value;
    parseParameterList();
    updateRows();
    if (slaveTable)
        setSlaveTable(slaveTable);
    if (masterTable)
        return;
    // A copy of a chained table made alone in the skin editor continues the
    // same master without being the slave of any table: it reads this
    // table's candidates, so it takes the source too.
    forEachControlOfEditor(
        [this](AM_ViewControl* control)
        {
            auto* follower = dynamic_cast<AM_View_ModulationTable*>(control);
            if (follower && follower != this && follower->masterTable &&
                follower->getTopTable() == this && follower->watchedModSource != watchedModSource)
            {
                follower->watchedModSource = watchedModSource;
                follower->updateRows();
            }
        });
}

void AM_View_ModulationTable::outputProperties(std::string* out)
{
    AM_View_AbstractTableControl::outputProperties(out);
    if (!out)
    {
        AM_STD::log("ERROR! AM_View_ModulationTable::outputProperties file NULL?");
        return;
    }
    if (watchedModSource > 0)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='%s' id='1' value='%s'",
                              AM_STD::quotableText(getName()).c_str(), "watchedModSource",
                              AM_STD::quotableText(sourceName(watchedModSource).c_str()).c_str());
}

// Every table after this one in the chain takes its source, not only the
// slave: the tables further on read the same candidates.
void AM_View_ModulationTable::setSlaveTable(AM_View_AbstractTableControl* table)
{
    setSlaveLink(table);
    int32_t steps = 0;
    for (AM_View_AbstractTableControl* t = table; t && t != this && steps < kMaxChain;
         t = t->getSlaveTable(), ++steps)
        if (AM_View_ModulationTable* follower = modTable(t))
        {
            follower->watchedModSource = watchedModSource;
            follower->updateRows();
        }
}

// The copy watches the same source; its own candidates serve it when it
// stands alone, while a copy in a chain reads those of its top table.
void AM_View_ModulationTable::cloned(AM_ViewControl* control)
{
    AM_View_AbstractTableControl::cloned(control);
    if (auto* copy = dynamic_cast<AM_View_ModulationTable*>(control))
        copy->setWatchedModSource(watchedModSource);
}
