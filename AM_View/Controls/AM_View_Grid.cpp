// The cell grid: reading the structure from its parameter, presses, drags
// and releases on the boxes, the placement and module menus, the coupled
// rack and pane, and the script properties.
#include "AM_View/Controls/AM_View_Grid.h"

#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_Rack.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_WholeBlock.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace
{

// Edits a grid of module cells kept in one data-block parameter. setParameterValue checks an
// incoming block, replaces the local copy and brings the coupled rack and the module states in
// line with it; user input changes that copy and sends it back through sendEdit. A press on a
// module stores its cell in dragColumn and dragRow, on which mouseDrag, mouseUp and the module
// menu's commands rely. handleMenuCommand splits each entry's command into a kind and a code and
// routes it to placeModule, moduleCommand or the coupling. The couplings are plain pointers,
// dropped when their control announces that it goes away.
const uint32_t kStructureTypes[] = {AM_ParamType::kGridBlock, AM_ParamType::kDataBlock};
const AM_ViewPortDefinition kGridPorts[] = {{0, "Grid Structure", 2, kStructureTypes}};
// The order is that of the Colour enum in the header, as the order of kGridGraphics is that of the
// Graphic enum; a name inserted in one needs the same place in the other.
const AM_SlotName kGridColours[] = {"Background",   "Border",     "Dot",          "Line",
                                    "Text",         "Moduleback", "Moduleborder", "Moduleshade",
                                    "ModuleSelect", "TextSelect", "TextOff",      "ModulebackOff"};
const AM_SlotName kGridGraphics[] = {"Background", "ModuleBG", "ModuleBGSelect", "ModuleBGOff"};

constexpr uint32_t kSecondary = 2;
constexpr uint32_t kAlt = 8;
// The item kind of the run-time menus' entries, and of the coupling entries
// of the skin editor's sub-menus.
constexpr int32_t kListKind = AM_EditMenuCmd_ControlSpecific;
constexpr int32_t kCouplingKind = 16;
constexpr uint32_t kTickable = 0x20000;
constexpr uint32_t kTicked = 0x40000;

uint32_t tick(bool on)
{
    // An entry that is off still carries kTickable, which sets it apart from a plain entry such as
    // "remove", added with flags 0.
    return kTickable | (on ? kTicked : 0u);
}

} // namespace

AM_View_Grid::AM_View_Grid(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_FontControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "Grid", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The 12 and the 4 are the lengths of kGridColours and kGridGraphics and have to follow when a
    // name is added.
    setupColoursAndGraphics(0, 1, kGridPorts, 0, nullptr, 12, kGridColours, 4, kGridGraphics,
                            false);
}

AM_ViewControl* AM_View_Grid::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Grid(viewMan, rect);
}

// ------------------------------------------------------------- the value

void AM_View_Grid::setParameterValue(int32_t i, const void* value)
{
    // The base sees the value for every port; the rest of this method concerns the structure port
    // alone.
    AM_FontControl::setParameterValue(i, value);
    if (i != kStructurePort)
        return;
    const ParamInfo* parameter = getParamInfo(kStructurePort);
    if (!value || !parameter)
    {
        AM_STD::log(
            "AM_View_Grid::setParameterValue ( int inNumPort, void* inValue ) value NULL\n");
        return;
    }
    // maxValue is taken as the number of bytes the reader may use: a negative one becomes 0, and
    // 1000 becomes 780.
    const float declared = std::clamp(parameter->maxValue, 0.0f, 780.0f);
    // Read into a local first, so a rejected block leaves the grid, its counts and a drag under
    // way as they were.
    AM_GridStructure taken;
    switch (AM_GridModel::read(value, static_cast<size_t>(declared), taken))
    {
        case AM_GridModel::ReadResult::kOk:
            break;
        case AM_GridModel::ReadResult::kBadCounts:
            AM_STD::log("AM_View_Grid::setParameterValue encountered a Grid structure with "
                        "columns or rows out of range, ignored\n");
            return;
        default:
            AM_STD::log("AM_View_Grid::setParameterValue encountered non-Grid parameter "
                        "structure\n");
            return;
    }
    grid = taken;
    columns = grid.columns;
    rows = grid.rows;
    // A drag under way ends, its target slot with it.
    clearDrag();
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    // Goes over the whole table and not just the used columns and rows, so a named cell outside
    // the used part also has its unit shown or hidden.
    for (int32_t r = 0; r < AM_GridStructure::kMaxRows; ++r)
        for (int32_t c = 0; c < AM_GridStructure::kMaxColumns; ++c)
        {
            const std::string name = AM_GridModel::name(grid.at(c, r));
            if (name.empty())
                continue;
            const bool on = AM_GridModel::isOn(grid, c, r);
            showUnit(name.c_str(), on ? AM_View_Rack::kShow : AM_View_Rack::kHide);
            if (provider)
                provider->setModuleActive(name.c_str(), on);
        }
}

void AM_View_Grid::sendStructure()
{
    // A grid that never took a structure has nothing to send: its zeros
    // would replace what the parameter holds.
    if (grid.magic != AM_GridStructure::kMagic)
        return;
    // setParameterValue assigns grid, so if the change is handed back to this control during the
    // send, it is the member that is overwritten and not the bytes being sent.
    const AM_GridStructure copy = grid;
    // A plain data block larger than a structure goes out whole, its bytes
    // past the structure as the parameter holds them.
    const ParamInfo* parameter = getParamInfo(kStructurePort);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const std::vector<uint8_t> whole =
        parameter && provider ? AM_wholeBlock(*provider, *parameter, &copy, sizeof copy)
                              : std::vector<uint8_t>();
    // Without a parameter or a provider the vector is empty too, and the bare structure is sent.
    const void* sent = whole.empty() ? static_cast<const void*>(&copy) : whole.data();
    // The cast only satisfies the call's type: the pointer leads to the block's bytes, not to
    // float values.
    changeParameterValue(kStructurePort, static_cast<const float*>(sent));
}

void AM_View_Grid::sendEdit()
{
    // The record keeps the structure the parameter still holds. A press
    // opens none for a block of this kind, and a double click none at all;
    // within one press the first edit's record serves for the rest.
    if (const ParamInfo* info = getParamInfo(kStructurePort))
        if (grid.magic == AM_GridStructure::kMagic)
            recordParameterUndo(info);
    sendStructure();
}

void AM_View_Grid::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                  void* pointer)
{
    // Without this a coupling would keep pointing at a destroyed control, and showUnit would cast
    // through it at the next change.
    if (message == AM_ViewMsg::kGoingAway && sender)
    {
        if (sender == clientRack)
            clientRack = nullptr;
        if (sender == clientPane)
            clientPane = nullptr;
    }
    else if (message == AM_ViewMsg::kControlCloned && pointer)
        takeCopiesOfPanes(*static_cast<AM_ViewControl*>(pointer));
    // The base gets every message, the two handled above included.
    AM_FontControl::receiveMessage(sender, message, argument, pointer);
}

// ------------------------------------------------------- modules and rack

void AM_View_Grid::showUnit(const char* name, int32_t mode)
{
    // A dynamic_cast of null gives null, so with no rack coupled this does nothing and callers
    // need not test for one.
    if (auto* rack = dynamic_cast<AM_View_Rack*>(clientRack))
        rack->showUnit(name, mode);
}

std::string AM_View_Grid::getSelectedName() const
{
    return std::string(selectedName, strnlen(selectedName, AM_GridCell::kNameBytes));
}

void AM_View_Grid::setSelectedModule(const char* name)
{
    AM_ViewMan* viewMan = getViewMan();
    // The message carries a pointer to selectedName itself, so the old name has to go out before
    // the buffer is cleared or rewritten.
    if (selectedName[0] && viewMan)
        viewMan->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kHintText, 0, selectedName);
    selectedName[0] = 0;
    // Null ends here, with nothing selected and no second message. An empty string, as
    // moduleCommand passes it, goes on and sends 1 with an empty name.
    if (!name)
        return;
    // name must not point into selectedName, whose first byte has just been set to zero.
    AM_STD::sprintvN(selectedName, sizeof selectedName, "%s", name);
    if (viewMan)
        viewMan->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kHintText, 1, selectedName);
}

// Changes the cell's flag, the rack's unit and the selection together, but sends nothing: whoever
// calls this or toggleModule has to follow with sendEdit, or the parameter keeps the old state.
void AM_View_Grid::setModuleActive(int32_t column, int32_t row, bool on)
{
    AM_GridCell& cell = grid.at(column, row);
    const std::string name = AM_GridModel::name(cell);
    if (on)
    {
        showUnit(name.c_str(), AM_View_Rack::kShow);
        cell.flags |= AM_GridFlag::kActive;
        setSelectedModule(name.c_str());
        return;
    }
    showUnit(name.c_str(), AM_View_Rack::kHide);
    // Switching a module off clears the selection even when another module was the selected one.
    setSelectedModule(nullptr);
    cell.flags &= ~AM_GridFlag::kActive;
}

void AM_View_Grid::toggleModule(int32_t column, int32_t row)
{
    setModuleActive(column, row, (grid.at(column, row).flags & AM_GridFlag::kActive) == 0);
}

// ------------------------------------------------------------------ input

void AM_View_Grid::cellAt(const AM_Point& point, int32_t& column, int32_t& row) const
{
    // The lookup takes a structure, so the two cached counts are put into an otherwise zero one;
    // the point is made relative to the control's corner.
    AM_GridStructure counts = {};
    counts.columns = columns;
    counts.rows = rows;
    AM_GridModel::cellAt(counts, point.x - bounds.x, point.y - bounds.y, bounds.w, bounds.h, column,
                         row);
}

bool AM_View_Grid::dragValid() const
{
    // Tested against the table's limits and not the used counts, which is what indexing with
    // grid.at needs. The -1 set by clearDrag fails here.
    return dragColumn >= 0 && dragColumn < AM_GridStructure::kMaxColumns && dragRow >= 0 &&
           dragRow < AM_GridStructure::kMaxRows;
}

void AM_View_Grid::clearDrag()
{
    dragColumn = -1;
    dragRow = -1;
    targetColumn = -1;
    targetRow = -1;
}

void AM_View_Grid::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // In the skin editor presses edit the skin: no module is switched.
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
        return;
    int32_t c = 0;
    int32_t r = 0;
    cellAt(point, c, r);
    const AM_GridCell& cell = grid.at(c, r);
    // An empty cell or an unplaced module has nothing to switch, so no edit is sent.
    if (!AM_GridModel::hasName(cell) || (cell.flags & AM_GridFlag::kUnplaced) != 0)
        return;
    toggleModule(c, r);
    sendEdit();
}

bool AM_View_Grid::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    int32_t c = 0;
    int32_t r = 0;
    cellAt(point, c, r);
    // With 4 columns over a width of 400 a cell is 100 wide, and column 2 has its centre 250 from
    // the left edge.
    const float cw = bounds.w / static_cast<float>(columns);
    const float ch = bounds.h / static_cast<float>(rows);
    const AM_Point centre{bounds.x + (static_cast<float>(c) + 0.5f) * cw,
                          bounds.y + (static_cast<float>(r) + 0.5f) * ch};
    // Kept for the whole drag: after a press 30 to the left of the centre, dragPoint stays 30 to
    // the right of the pointer. The target cell is thus found from the box's middle and not from
    // the pointer.
    grabOffset = {centre.x - point.x, centre.y - point.y};
    dragPoint = centre;
    // The target slot is the one the pointer reaches from this press on.
    targetColumn = -1;
    targetRow = -1;
    const AM_GridCell& cell = grid.at(c, r);
    // A slot that is empty or holds an unplaced module offers the placement menu and is not made a
    // drag source.
    if (!AM_GridModel::hasName(cell) || (cell.flags & AM_GridFlag::kUnplaced) != 0)
    {
        openPlacementMenu(point, c, r);
        return false;
    }
    // Set before the module menu opens, because moduleCommand finds its cell through these two.
    dragColumn = c;
    dragRow = r;
    // With a single column a secondary press opens no menu. It goes on to the tests below, where
    // without kAlt it clears the drag.
    if ((modifiers & kSecondary) != 0 && columns >= 2)
    {
        openModuleMenu(point, c, r);
        return false;
    }
    invalidate();
    if (modifiers == 0)
    {
        // An inactive module can be dragged as well, but pressing it leaves the selection as it
        // was.
        if ((cell.flags & AM_GridFlag::kActive) != 0)
        {
            const std::string name = AM_GridModel::name(cell);
            showUnit(name.c_str(), AM_View_Rack::kSelect);
            setSelectedModule(name.c_str());
        }
        return true;
    }
    if ((modifiers & kAlt) == 0)
    {
        clearDrag();
        return false;
    }
    toggleModule(c, r);
    sendEdit();
    // If the send leads back into setParameterValue, the drag has been cleared there; true is
    // returned only while the source cell still stands.
    return dragValid();
}

void AM_View_Grid::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // A structure taken during the drag clears the source, and later moves of the same press are
    // then ignored.
    if (!dragValid())
        return;
    dragPoint = {point.x + grabOffset.x, point.y + grabOffset.y};
    cellAt(dragPoint, targetColumn, targetRow);
    invalidate();
}

void AM_View_Grid::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (!dragValid())
        return;
    dragPoint = {point.x + grabOffset.x, point.y + grabOffset.y};
    int32_t c = 0;
    int32_t r = 0;
    cellAt(dragPoint, c, r);
    // A fixed module released over its own cell is switched on or off; one released elsewhere is
    // not.
    if ((grid.at(dragColumn, dragRow).flags & AM_GridFlag::kFixed) != 0 && c == dragColumn &&
        r == dragRow)
        toggleModule(c, r);
    AM_GridModel::move(grid, dragColumn, dragRow, c, r);
    // Runs for each release that ends a valid drag, also when the box is back over its own cell.
    sendEdit();
    clearDrag();
    invalidate();
}

// ------------------------------------------------------------------ menus

bool AM_View_Grid::openPlacementMenu(const AM_Point& point, int32_t column, int32_t row)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!viewMan)
        return false;
    // Unplaced modules by module ID; of one ID only the first found.
    std::map<int32_t, std::string> byId;
    for (int32_t r = 0; r < AM_GridStructure::kMaxRows; ++r)
        for (int32_t c = 0; c < AM_GridStructure::kMaxColumns; ++c)
        {
            const AM_GridCell& cell = grid.at(c, r);
            if (!AM_GridModel::hasName(cell) || (cell.flags & AM_GridFlag::kUnplaced) == 0)
                continue;
            const std::string name = AM_GridModel::name(cell);
            const AM_ModuleInfo* module = provider ? provider->findModule(name.c_str()) : nullptr;
            // A module the provider does not find has no ID to sort by and is left out; without a
            // provider the menu gets no entries.
            if (module)
                byId.emplace(module->moduleIndex, name);
        }
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    // Packs the target slot into the code: with 4 columns, column 2 of row 3 gives 100 + 3 * 4 + 2
    // = 114. placeModule takes it apart with the same column count.
    const int32_t code = kPlaceCode + row * columns + column;
    // The code tells only where to place. Which module is meant is found again from the entry's
    // text, so that text has to be the exact cell name.
    for (const auto& [id, name] : byId)
        viewMan->addMenuItem(0, AM_menuCommand(code, kListKind), name.c_str(), this,
                             AM_MenuEntry::kOwnedText, 0);
    return viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

bool AM_View_Grid::openModuleMenu(const AM_Point& point, int32_t column, int32_t row)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    const uint32_t flags = grid.at(column, row).flags;
    const bool same = (flags & AM_GridFlag::kSame) != 0;
    // One buffer serves all the numbered labels and is overwritten on each pass, so no entry may
    // rely on a pointer into it.
    char text[32];
    auto entry = [&](int32_t code, const char* label, uint32_t itemFlags)
    {
        viewMan->addMenuItem(0, AM_menuCommand(code, kListKind), label, this,
                             itemFlags | AM_MenuEntry::kOwnedText, 0);
    };
    auto separator = [&] { viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0); };
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    // Codes 0 to columns - 1 are the inputs and columns itself is "same". With 4 columns that ends
    // at 4, below kRemoveCode.
    for (int32_t c = 0; c < columns; ++c)
    {
        AM_STD::sprintv(text, "Input %d", c + 1);
        // While kSame is set no numbered input is ticked, although moduleCommand stores the
        // module's own column in the input bits then.
        entry(c, text, tick(!same && (flags & (AM_GridFlag::kInputColumn << c)) != 0));
    }
    entry(columns, "same", tick(same));
    if ((flags & AM_GridFlag::kHasSideChain) != 0)
    {
        separator();
        for (int32_t c = 0; c < columns; ++c)
        {
            AM_STD::sprintv(text, "SideChain %d", c + 1);
            entry(kSideChainCode + c, text,
                  tick((flags & (AM_GridFlag::kSideChainColumn << c)) != 0));
        }
    }
    separator();
    entry(kActiveCode, "active", tick((flags & AM_GridFlag::kActive) != 0));
    // A fixed module gets no "remove" entry, so this menu offers no way to unplace it.
    if ((flags & AM_GridFlag::kFixed) == 0)
    {
        separator();
        entry(kRemoveCode, "remove", 0);
    }
    return viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

void AM_View_Grid::placeModule(int32_t code, const char* moduleName)
{
    const int32_t slot = code - kPlaceCode;
    // Undoes the packing of openPlacementMenu: code 114 is slot 14, and with 4 columns 14 % 4 = 2
    // and 14 / 4 = 3. The clamp keeps a row beyond the used ones on the last row.
    const int32_t tc = std::clamp(slot % columns, 0, columns - 1);
    const int32_t tr = std::clamp(slot / columns, 0, rows - 1);
    const std::string wanted = moduleName ? moduleName : "";
    for (int32_t r = 0; r < AM_GridStructure::kMaxRows; ++r)
        for (int32_t c = 0; c < AM_GridStructure::kMaxColumns; ++c)
        {
            AM_GridCell& cell = grid.at(c, r);
            if ((cell.flags & AM_GridFlag::kUnplaced) == 0 || AM_GridModel::name(cell) != wanted)
                continue;
            // The flags are changed while the module is still in its old cell: it becomes placed
            // and active, with the input of its new column. The swap then carries them along and
            // puts whatever the target held into the old cell, so no cell's contents are lost.
            cell.flags &= ~(AM_GridFlag::kUnplaced | AM_GridFlag::kInputMask);
            cell.flags |= AM_GridFlag::kActive | (AM_GridFlag::kInputColumn << tc);
            std::swap(cell, grid.at(tc, tr));
            sendEdit();
            // wanted is a copy of its own, so the name is still valid if the send has replaced the
            // grid. Returning here places one module even if several unplaced ones share the name.
            setSelectedModule(wanted.c_str());
            return;
        }
}

// True when the code was known (the structure is then sent).
bool AM_View_Grid::moduleCommand(int32_t code)
{
    // The menu acts on the cell of the press that opened it. If a new structure has cleared that
    // cell meanwhile, the command is dropped and nothing is sent.
    if (!dragValid())
        return false;
    AM_GridCell& cell = grid.at(dragColumn, dragRow);
    // The old input bits are masked out before the new one is set, so inputs replace each other,
    // and choosing one also ends "same". With 3 columns, codes 0 to 2 are inputs and 3 is "same".
    if (code >= 0 && code < columns)
        cell.flags = (cell.flags & ~(AM_GridFlag::kInputMask | AM_GridFlag::kSame)) |
                     (AM_GridFlag::kInputColumn << code);
    else if (code == columns)
        cell.flags = (cell.flags & ~AM_GridFlag::kInputMask) | AM_GridFlag::kSame |
                     (AM_GridFlag::kInputColumn << dragColumn);
    else if (code >= kSideChainCode && code < kSideChainCode + AM_GridStructure::kMaxColumns)
        cell.flags = (cell.flags & ~AM_GridFlag::kSideChainMask) |
                     (AM_GridFlag::kSideChainColumn << (code - kSideChainCode));
    else if (code == kRemoveCode)
        cell.flags = (cell.flags & ~AM_GridFlag::kActive) | AM_GridFlag::kUnplaced;
    else if (code == kActiveCode)
    {
        // Read before the toggle, which flips the flag.
        const bool wasOn = (cell.flags & AM_GridFlag::kActive) != 0;
        toggleModule(dragColumn, dragRow);
        // The toggle has already cleared the selection with null, so this adds a message with
        // argument 1 and an empty name.
        if (wasOn)
            setSelectedModule("");
    }
    else
        return false;
    return true;
}

bool AM_View_Grid::handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                                     const AM_MenuEntry* entry)
{
    // Counted as handled without reaching the base.
    if (!entry)
        return true;
    // The kind sits in the low 16 bits and the code above them: code 114 of kind 5 is 114 * 65536
    // + 5 = 7471109.
    const int32_t kind = entry->command & 0xFFFF;
    const int32_t code = entry->command >> 16;
    if (menuContext == AM_MenuType_ControlMenu)
    {
        // The first test is enough to tell the two menus apart: the module menu's highest codes
        // are the side-chains from 50 on, one per column, well below 100.
        if (kind == kListKind && code >= kPlaceCode)
            placeModule(code, entry->text);
        else if (kind == kListKind && moduleCommand(code))
            sendEdit();
        // Cleared whatever the command did; otherwise the cell of the press that opened the menu
        // would still count as a drag source for a later move or release.
        dragColumn = -1;
        dragRow = -1;
        invalidate();
        return true;
    }
    if (menuContext == AM_MenuType_EditMenu && kind == kCouplingKind)
    {
        auto* control = reinterpret_cast<AM_ViewControl*>(static_cast<uintptr_t>(entry->data));
        // One step of the history over both couplings ("none" clears both),
        // each kept as the pointer's own bytes.
        AM_ViewMan* viewMan = getViewMan();
        if (viewMan)
        {
            // Both records are made before either pointer changes, while the members still hold
            // the old couplings.
            viewMan->beginUndo(
                new AM_ViewControl_FieldUndo(this, "Attach Pane", &clientRack, sizeof(void*)));
            viewMan->beginUndo(
                new AM_ViewControl_FieldUndo(this, "Attach Pane", &clientPane, sizeof(void*)));
        }
        // A control that is neither a "Rack" nor a "Pane" leaves both couplings as they are.
        if (!control)
        {
            clientRack = nullptr;
            clientPane = nullptr;
        }
        else if (std::strcmp(control->getTypeName(), "Rack") == 0)
            clientRack = control;
        else if (std::strcmp(control->getTypeName(), "Pane") == 0)
            clientPane = control;
        if (viewMan)
            viewMan->endUndo();
        invalidate();
        return true;
    }
    return AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

bool AM_View_Grid::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !AM_View_EditMenu::title(*this, point, open))
        return false;
    // The base gets false whatever the caller asked, since more entries follow here; the caller's
    // own value goes to title and finish.
    AM_FontControl::buildContextMenu(point, false);
    AM_View_EditMenu::separator(*this);
    const int32_t racks = viewMan->addSubMenu(0, "Attach Rack", this, false);
    AM_TypeEntryQuery query;
    AM_STD::sprintv(query.typeName, "%s", "Rack");
    query.checked = clientRack;
    // query is a local, so whoever fills the sub-menu has to be done with it before sendMessage
    // returns. It names the wanted type and the rack coupled now.
    viewMan->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kTypeEntries,
                         static_cast<uint32_t>(racks), &query);
    AM_View_ControlMenus::addAttachPaneMenu(this, AM_ViewMsg::kPaneEntries, clientPane);
    return AM_View_EditMenu::finish(*this, open);
}

// ------------------------------------------------------ script properties

bool AM_View_Grid::couple(AM_ViewControl* control, bool rack)
{
    // A control of another type would later be used as a rack or a pane.
    if (!control || std::strcmp(control->getTypeName(), rack ? "Rack" : "Pane") != 0)
        return false;
    (rack ? clientRack : clientPane) = control;
    return true;
}

void AM_View_Grid::setProperty(const char* name, int32_t id, const char* value)
{
    AM_FontControl::setProperty(name, id, value);
    if (!name || !value)
        return;
    const bool rack = std::strcmp(name, "clientRack") == 0;
    if (!rack && std::strcmp(name, "clientPane") != 0)
        return;
    AM_ViewMan* viewMan = getViewMan();
    // The name is looked up at this moment, so the rack or pane has to exist under the root pane
    // before the property is set.
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    auto* found = root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(value)) : nullptr;
    // couple refuses null, so an unknown name and a control of the wrong type end in the same
    // message, with the old coupling kept.
    if (!couple(found, rack))
    {
        AM_STD::log("WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", getName(),
                    value);
        return;
    }
    // A newly coupled rack has not been told which units to show. If the send comes back through
    // setParameterValue, its loop does that. No undo record is made here, unlike in sendEdit.
    sendStructure();
}

void AM_View_Grid::cloned(AM_ViewControl* control)
{
    auto* copy = dynamic_cast<AM_View_Grid*>(control);
    if (!copy)
        return;
    // The copy first takes the original's couplings, and only then looks through the editor's
    // controls for copies to use instead. In the other order these lines would overwrite what was
    // found.
    copy->clientRack = clientRack;
    copy->clientPane = clientPane;
    forEachControlOfEditor([copy](AM_ViewControl* made) { copy->takeCopiesOfPanes(*made); });
}

void AM_View_Grid::takeCopiesOfPanes(AM_ViewControl& made)
{
    // Runs on the copy, whose prototype is the grid it was made from. A grid without a grid as
    // prototype keeps its couplings, whatever control is announced.
    if (const auto* source = dynamic_cast<const AM_View_Grid*>(getPrototype()))
    {
        takeCopyFor(clientRack, source->clientRack, made);
        takeCopyFor(clientPane, source->clientPane, made);
    }
}

void AM_View_Grid::outputProperties(std::string* out)
{
    AM_FontControl::outputProperties(out);
    if (!out)
        return;
    // Written under the names that setProperty compares with, so a renamed property has to change
    // in both places.
    AM_View_ControlMenus::appendControlReference(*out, *this, "clientRack", clientRack);
    AM_View_ControlMenus::appendControlReference(*out, *this, "clientPane", clientPane);
}
