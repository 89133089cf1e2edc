// The step editor's context menu, its dispatch, the selection and
// step-count commands, the undo records of the commands and the workbench.
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/Controls/AM_View_GenericStep.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>

namespace
{

namespace Cmd = AM_StepCommands;

// Builds the step editor's context menu and turns the chosen entry back into a change of the row.
// showStepMenu fills the menu with packed command words; handleMenuCommand unpacks a word and
// gives its number to runCommand, which sorts it by range into drawing mode, selection, step count
// or value commands. Value commands change the row first, record the parameter for undo while it
// still holds the old block, and only then send the new one. The workbench methods at the end
// leave their work to the row.
constexpr int32_t kStepMenuKind = AM_EditMenuCmd_ControlSpecific;

// handleMenuCommand splits this word again, with the number in the upper 16 bits and the kind in
// the lower 16, so a command number has to fit 16 bits.
int32_t word(int32_t command)
{
    return AM_menuCommand(command, kStepMenuKind);
}

void separator(AM_ViewMan& viewMan, AM_ViewControl* owner, int32_t menu = 0)
{
    viewMan.addMenuItem(menu, 0, "-", owner, AM_MenuEntry::kSeparator, 0);
}

// The items of a name list ended by an empty name, numbered from first.
void addList(AM_ViewMan& viewMan, AM_ViewControl* owner, int32_t menu, const char (*names)[32],
             int32_t first, int32_t from = 0, uint32_t flags = 0, int32_t ticked = -1)
{
    // A name's position decides its command, so the order of the names must match the order of the
    // command numbers. Starting later skips names without renumbering the rest: with first 40 and
    // from 2, the third name still gets command 42. The default ticked of -1 matches no entry.
    for (int32_t i = from; names[i][0] != '\0'; ++i)
        viewMan.addMenuItem(menu, word(first + i), names[i], owner,
                            flags | (i == ticked ? AM_Menu::Flag::kChecked : 0u), 0);
}

} // namespace

bool AM_View_GenericStep::showStepMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    viewMan->addMenuItem(0, word(Cmd::kCopy), "Copy", this, 0, 0);
    // Paste is offered only when there is something to paste.
    if (Cmd::clipboardFilled())
        viewMan->addMenuItem(0, word(Cmd::kPaste), "Paste", this, 0, 0);
    separator(*viewMan, this);
    addSubMenus(*viewMan);
    static const struct
    {
        int32_t command;
        const char* text;
    } kMain[] = {{Cmd::kReverse, "Reverse"},       {Cmd::kInvert, "Invert"},
                 {Cmd::kRandomize, "Randomize"},   {Cmd::kSoften, "Soften"},
                 {Cmd::kNormalize, "Normalize"},   {Cmd::kMakeUnipolar, "Make Unipolar"},
                 {Cmd::kStraighten, "Straighten"}, {Cmd::kReset, "Reset"}};
    for (const auto& item : kMain)
        viewMan->addMenuItem(0, word(item.command), item.text, this, 0, 0);
    separator(*viewMan, this);
    static const char* const kQuantise[] = {"Quantise 4",  "Quantise 6",  "Quantise 8",
                                            "Quantise 12", "Quantise 16", "Quantise 24"};
    // The label's position is added to kQuantiseFirst, so the labels must stay in the order of
    // those commands.
    for (int32_t i = 0; i < 6; ++i)
        viewMan->addMenuItem(0, word(Cmd::kQuantiseFirst + i), kQuantise[i], this, 0, 0);
    // These entries send a table index as the parameter's value, which makes sense only when a
    // parameter is bound and it counts in table positions.
    if (getParamInfo(kNumStepsPort) && numStepsUsesTable)
    {
        separator(*viewMan, this);
        for (int32_t i = 0; i < Cmd::kStepCountTableSize; ++i)
            viewMan->addMenuItem(0, word(Cmd::kStepCountFirst + i), Cmd::kStepCountNames[i], this,
                                 0, 0);
    }
    separator(*viewMan, this);
    collectPortParams(0);
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
    // The press ends here, so the view manager closes the press's undo
    // bracket, and with it the command's records, right after the menu.
    return false;
}

void AM_View_GenericStep::addSubMenus(AM_ViewMan& viewMan)
{
    // The returned number names the new submenu; entries added with it land there, while 0 means
    // the top level.
    const int32_t shapes = viewMan.addSubMenu(0, "Shapes", this, false);
    addList(viewMan, this, shapes, Cmd::kShapeNames, Cmd::kShapeFirst);
    // Spectralize also sets the step count to the last table entry, so it needs the same port and
    // table as the step count entries.
    if (getParamInfo(kNumStepsPort) && numStepsUsesTable)
        viewMan.addMenuItem(shapes, word(Cmd::kSpectralize), "Spectralize", this, 0, 0);
    separator(viewMan, this);
    const int32_t altDraw = viewMan.addSubMenu(0, "Alt-Draw", this, false);
    // The mode is stored as the offset from kAltDrawFirst, which equals the position in this list,
    // so it can serve directly as the ticked index.
    addList(viewMan, this, altDraw, Cmd::kAltDrawNames, Cmd::kAltDrawFirst, 0,
            AM_Menu::Flag::kCheckable, Cmd::altDrawMode());
    const int32_t selection = viewMan.addSubMenu(0, "Selection", this, false);
    // With no active selection the list starts at the entry for every second step, leaving out the
    // ones before it. The offset moves only the starting point, so the command numbers stay right.
    addList(viewMan, this, selection, Cmd::kSelectionNames, Cmd::kDeselect,
            row.selectionActive ? 0 : Cmd::kSelectEvery2nd - Cmd::kDeselect);
}

bool AM_View_GenericStep::buildContextMenu(const AM_Point& point, bool open)
{
    return AM_ViewControl::buildContextMenu(point, open);
}

bool AM_View_GenericStep::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                            int32_t entryIndex, const AM_MenuEntry* entry)
{
    // Entry 0 or a null entry counts as handled and changes nothing, not even the press copy.
    if (entryIndex == 0 || !entry)
        return true;
    // Taken before any command runs, so the press copy holds the row as it was before the change.
    row.copyToPressCopy();
    // Unsigned, so that the shift brings in zeros: a word with its top bit set, such as
    // 0x80010003, gives number 32769 and not a negative one.
    const auto commandWord = static_cast<uint32_t>(entry->command);
    const auto number = static_cast<int32_t>(commandWord >> 16);
    const auto kind = static_cast<int32_t>(commandWord & 0xFFFF);
    if (menuContext != AM_MenuType_ControlMenu)
    {
        // Entries of this kind from the edit menu end here and never reach runCommand; number 1
        // just redraws.
        if (menuContext == AM_MenuType_EditMenu && kind == kStepMenuKind)
        {
            if (number == 1)
                invalidate();
            return true;
        }
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    }
    if (kind != kStepMenuKind)
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    runCommand(number);
    return true;
}

// With no parameter on the steps port there is nothing to record, and the call does nothing.
void AM_View_GenericStep::recordStepsUndo()
{
    if (const ParamInfo* info = getParamInfo(kStepsPort))
        recordParameterUndo(info);
}

void AM_View_GenericStep::runCommand(int32_t command)
{
    // Only the drawing mode changes here, not the steps, so there is no undo record, no send and
    // no redraw.
    if (command >= Cmd::kAltDrawFirst && command <= Cmd::kAltDrawLast)
    {
        Cmd::setAltDrawMode(command - Cmd::kAltDrawFirst);
        return;
    }
    if (command >= Cmd::kDeselect && command <= Cmd::kSelectEvery4th)
    {
        // The selection lives in the row and is no parameter, so a redraw is enough and nothing is
        // recorded or sent.
        runSelectionCommand(command);
        invalidate();
        return;
    }
    if (command >= Cmd::kStepCountFirst && command <= Cmd::kStepCountLast)
    {
        sendStepCount(command - Cmd::kStepCountFirst);
        return;
    }
    if (command == Cmd::kSpectralize)
    {
        Cmd::spectralize(*this);
        recordStepsUndo();
        sendSteps();
        // The table index of 128 steps; the press's own records keep the
        // count from before.
        const auto all = static_cast<float>(Cmd::kStepCountTableSize - 1);
        changeParameterValue(kNumStepsPort, &all);
        if (AM_ViewMan* viewMan = getViewMan())
            viewMan->endUndo();
        invalidate();
        return;
    }
    // The row is changed first; the record keeps the block the parameter
    // still holds, and the send gives it the new one.
    if (Cmd::runValueCommand(*this, command))
    {
        // A command that reports no change leaves neither an undo record nor a send; the redraw
        // below follows in both cases.
        recordStepsUndo();
        sendSteps();
    }
    invalidate();
}

// The record comes before the change, so it keeps the earlier value. What is sent is the position
// in the step count table, not the number of steps.
void AM_View_GenericStep::sendStepCount(int32_t index)
{
    if (const ParamInfo* info = getParamInfo(kNumStepsPort))
        recordParameterUndo(info);
    const auto value = static_cast<float>(index);
    changeParameterValue(kNumStepsPort, &value);
}

void AM_View_GenericStep::runSelectionCommand(int32_t command)
{
    // At least one step, even for a count of 0, keeps the rotations below inside the array; the
    // upper limit keeps a large count from running past it. Flags beyond n are left as they are.
    const int32_t n = std::clamp(row.stepCount, 1, kMaxSteps);
    uint32_t* flags = row.selected;
    switch (command)
    {
        case Cmd::kDeselect:
            std::fill(flags, flags + n, 0u);
            row.selectionActive = false;
            return;
        case Cmd::kInvertSelection:
            // Any nonzero flag counts as selected and becomes 0; a zero becomes 1.
            for (int32_t i = 0; i < n; ++i)
                flags[i] = 1u - (flags[i] != 0 ? 1u : 0u);
            return;
        case Cmd::kShiftLeft:
            // The first flag wraps round to the end: 1 0 0 1 becomes 0 0 1 1.
            std::rotate(flags, flags + 1, flags + n);
            return;
        case Cmd::kShiftRight:
            // The last flag wraps round to the front: 1 0 0 1 becomes 1 1 0 0.
            std::rotate(flags, flags + n - 1, flags + n);
            return;
        default:
        {
            // The command's distance from kSelectEvery2nd gives the spacing: that command itself
            // gives 2, the next one 3. With 3 and eight steps, steps 0, 3 and 6 are selected.
            const int32_t every = command - Cmd::kSelectEvery2nd + 2;
            for (int32_t i = 0; i < n; ++i)
                flags[i] = i % every == 0 ? 1u : 0u;
            row.selectionActive = true;
            return;
        }
    }
}

// -------------------------------------------------------------- workbench

void AM_View_GenericStep::prepareWorkbench()
{
    row.fillWorkbench();
    AM_STD::log("prepareWorkbench - %d samples", row.workbenchCount);
}

void AM_View_GenericStep::commitWorkbench()
{
    // The logged number is what the row reports as written, not the count that prepareWorkbench
    // logged.
    const int32_t written = row.writeWorkbench();
    AM_STD::log("commitWorkbench - %d samples", written);
}

void AM_View_GenericStep::restoreUnselected()
{
    row.putBackUnselected();
}
