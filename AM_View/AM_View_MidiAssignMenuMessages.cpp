// The MIDI assignment table's menus and their choices, the messages to the
// audio preferences, the reload of the working copy and the timer.
#include "AM_View/AM_View_MidiAssignMenu.h"

#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_ModalMessageBoxes.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>

namespace
{

constexpr uint32_t kTickable = 0x20000;
// This value includes the bit of kTickable (0x20000 + 0x40000), so a ticked entry stays a tickable
// one.
constexpr uint32_t kTicked = 0x60000;
// This is the low half of the commands built from the class's menu codes. It has to differ from
// kParameterKind, since handleMenuCommand tells the two kinds of choice apart by the low half
// alone.
constexpr int32_t kChoice = AM_EditMenuCmd_ControlSpecific;
constexpr size_t kLineBytes = 512;

uint32_t tickedIf(bool on)
{
    return on ? kTicked : kTickable;
}

// The position of the name among names[first..last], or -1.
int32_t findName(const AM_String32* names, int32_t first, int32_t last, const char* name)
{
    // Both bounds are inclusive, and the result is a position in names, not an offset from first:
    // a match at the second place of the range 1 to 3 gives 2. A null name fails the loop
    // condition at once and gives -1.
    for (int32_t i = first; name && i <= last; ++i)
        if (std::strcmp(names[i].c_str(), name) == 0)
            return i;
    return -1;
}

// The leading decimal number of the text (blanks before it skipped); false
// when the text does not start with one.
bool readVersion(const char* text, int32_t& version)
{
    // Blanks are skipped by hand because std::from_chars accepts no leading white space.
    while (*text == ' ' || *text == '\t')
        ++text;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, version);
    // A number too large for int32_t sets an error and counts as unreadable. Text after the digits
    // is ignored, so " 12 x" reads as 12.
    return error == std::errc() && stop != text;
}

// An assignment the table added or changed, for the history: undo has the
// audio side delete the added one or change the changed one back, redo add
// it again or change it again, each found by its line in the assignment
// file wherever it then stands. Nothing of the table is kept: the step
// outlives it.
class MidiAssignEditUndo : public AM_UndoObject
{
public:
    // An empty before is an addition.
    MidiAssignEditUndo(const char* name, AM_ViewMan* viewMan, std::string lineBefore,
                       std::string lineAfter)
        : AM_UndoObject(name, viewMan), before(std::move(lineBefore)), after(std::move(lineAfter))
    {
    }
    bool end() override { return true; }
    // The assignments are the product's: a sound from outside keeps the
    // step.
    bool outlivesSound() const override { return true; }
    void undo() override
    {
        // An empty before marks an addition, whose undo is a deletion. The assignment is looked up
        // by after, the line it was given when the step was made.
        if (before.empty())
        {
            if (AM_ViewMan* viewMan = getOwnerViewMan())
                viewMan->deleteMidiAssignLine(after);
            return;
        }
        // The roles are swapped here: the map now holds the after line, so that is the one to
        // search for, and before is what it becomes again.
        change(after, before);
    }
    void redo() override
    {
        if (!before.empty())
        {
            change(before, after);
            return;
        }
        AM_ViewMan* viewMan = getOwnerViewMan();
        AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
        if (!provider)
            return;
        // The counter is read on both sides of the send. An unchanged value means "refused", which
        // relies on the receiver having done its work by the time sendInterComMessage returns.
        const uint32_t versionBefore = MidiAssignMap::getChangeCounter();
        provider->sendInterComMessage(AM_InterComAddressee::kPreferences,
                                      AM_InterComSubject::kMidiAssignAdded, after.c_str());
        // As when it was first added: a full map or a file not writable
        // takes nothing, and a message box says so.
        if (MidiAssignMap::getChangeCounter() != versionBefore)
            return;
        AM_STD::log("AM_View_MidiAssignMenu: the MIDI assign given again was not taken");
        viewMan->queueModalBox(
            new AM_View_SimpleMessageBox(viewMan, AM_View_MidiAssignMenu::kNotAddedHeadline,
                                         AM_View_MidiAssignMenu::kNotAddedMessage));
    }

private:
    // The row number is looked up when the step runs, not when it was recorded, because rows may
    // have moved in between. If the from line is no longer found, nothing is sent and the map
    // stays as it is.
    void change(const std::string& from, const std::string& to)
    {
        AM_ViewMan* viewMan = getOwnerViewMan();
        AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
        const int32_t at = viewMan ? viewMan->findMidiAssignLine(from) : -1;
        if (!provider || at < 0)
            return;
        // The body is the row number, an arrow and the new line: row 7 gives "7->" followed by the
        // text of to. sendAssignChanged builds the same form.
        const std::string body = std::to_string(at) + "->" + to;
        provider->sendInterComMessage(AM_InterComAddressee::kPreferences,
                                      AM_InterComSubject::kMidiAssignChanged, body.c_str());
    }

    std::string before;
    std::string after;
};

} // namespace

const char* const AM_View_MidiAssignMenu::kMapFullHeadline = "MIDI Map Full";
// The limit is written out in this text and in kNotAddedMessage, while setNewRowVisible tests
// MidiAssignMap::kMaxAssigns. Both texts have to follow a change of that constant.
const char* const AM_View_MidiAssignMenu::kMapFullMessage =
    "The MIDI map holds 1023 assignments, as many as it can. Delete one to add another.";
const char* const AM_View_MidiAssignMenu::kNotAddedHeadline = "MIDI Assignment Not Added";
const char* const AM_View_MidiAssignMenu::kNotAddedMessage =
    "The assignment was not added: the MIDI map is full (1023 assignments) or its file could "
    "not be written.";

// ------------------------------------------------------------------- menus

void AM_View_MidiAssignMenu::openParameterMenu(const AM_Point& point, int32_t dataRow)
{
    AM_ViewMan* viewMan = getViewMan();
    const MidiAssign* assign = record(dataRow);
    if (!viewMan || !assign)
        return;
    // The row is noted because the choice comes back through handleMenuCommand, whose arguments do
    // not name it. menuRecord reads these two fields to find the record again.
    menuRow = dataRow;
    menuOnNewRow = isNewRow(dataRow);
    const bool existing = !isNewRow(dataRow);
    // In these two modes paramID does not name the target (applyChoice stores 0 for a new one), so
    // no parameter may show a tick, not even the one whose ParamID happens to match.
    const bool picksControl =
        assign->mode == MidiAssignMode::kSelected || assign->mode == MidiAssignMode::kFineSelected;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    for (const std::string& module : moduleNames)
    {
        const bool flat =
            std::find(flatModules.begin(), flatModules.end(), module) != flatModules.end();
        // Parameters of a flat module go straight into the top menu, which is menu 0. Other
        // modules get a submenu of their own.
        const int32_t menu = flat ? 0 : viewMan->addSubMenu(0, module.c_str(), this, true);
        // The parameters are scanned once per module, so entries follow the order of moduleNames
        // first and of learnableParams within it. A parameter whose module is not in moduleNames
        // gets no entry.
        for (ParamInfo* info : learnableParams)
        {
            if (moduleOf(info) != module)
                continue;
            const bool ticked =
                existing && !picksControl && assign->paramID == static_cast<int32_t>(info->ParamID);
            // The command's low half sends the choice to applyParameter, which then identifies the
            // parameter by the descriptor address in the entry's data. ParamID 12 gives the
            // command (12 << 16) + 6 = 786438.
            viewMan->addMenuItem(
                menu, AM_menuCommand(static_cast<int32_t>(info->ParamID), kParameterKind),
                info->longName, this, tickedIf(ticked), reinterpret_cast<uintptr_t>(info));
        }
    }
    // The two entries below carry the address of a mode name as data, and applyChoice compares it
    // with the addresses it gets from its own call. MidiAssignModeNames() therefore has to give
    // the same storage both times.
    const AM_String32* modes = MidiAssignModeNames().data();
    viewMan->addMenuItem(0, AM_menuCommand(kLastClicked, kChoice), "Last Clicked Control", this,
                         tickedIf(existing && assign->mode == MidiAssignMode::kSelected),
                         reinterpret_cast<uintptr_t>(modes[MidiAssignMode::kSelected].c_str()));
    viewMan->addMenuItem(0, AM_menuCommand(kLastClickedFine, kChoice), "Last Clicked Control Fine",
                         this, tickedIf(existing && assign->mode == MidiAssignMode::kFineSelected),
                         reinterpret_cast<uintptr_t>(modes[MidiAssignMode::kFineSelected].c_str()));
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

void AM_View_MidiAssignMenu::openModeMenu(const AM_Point& point, int32_t dataRow)
{
    AM_ViewMan* viewMan = getViewMan();
    const MidiAssign* assign = record(dataRow);
    if (!viewMan || !assign)
        return;
    menuRow = dataRow;
    menuOnNewRow = isNewRow(dataRow);
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    const AM_String32* modes = MidiAssignModeNames().data();
    // A row that follows the last clicked control offers just its present mode, ticked. It returns
    // to the ordinary modes when a parameter is picked, where applyParameter sets kNormal.
    if (assign->mode == MidiAssignMode::kSelected || assign->mode == MidiAssignMode::kFineSelected)
        viewMan->addMenuItem(0, AM_menuCommand(kModeMenu, kChoice), modes[assign->mode].c_str(),
                             this, kTicked,
                             reinterpret_cast<uintptr_t>(modes[assign->mode].c_str()));
    else
        appendValueMenuItems(kModeMenu, lowestMode(), highestMode(), assign->mode, modes);
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

void AM_View_MidiAssignMenu::openTypeMenu(const AM_Point& point, int32_t dataRow)
{
    AM_ViewMan* viewMan = getViewMan();
    const MidiAssign* assign = record(dataRow);
    if (!viewMan || !assign)
        return;
    menuRow = dataRow;
    menuOnNewRow = isNewRow(dataRow);
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    // The bounds 0 and 3 are inclusive and appear again in applyChoice's name search. A type added
    // here but not there would be shown and then ignored when chosen.
    appendValueMenuItems(kTypeMenu, 0, 3, assign->controllerType, MidiControllerTypeNames().data());
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

bool AM_View_MidiAssignMenu::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                               int32_t entryIndex, const AM_MenuEntry* entry)
{
    // An empty choice counts as handled and leaves the rows and their drawing alone.
    if (!entry || entry->command == 0)
        return true;
    if (menuContext != AM_MenuType_ControlMenu)
        return AM_View_AbstractTableControl::handleMenuCommand(point, menuContext, entryIndex,
                                                               entry);
    // The command is taken apart as AM_menuCommand put it together: a controller type choice is (4
    // << 16) + 5 = 262149, with 5 in the low half and kTypeMenu in the high half. The shift is
    // done unsigned so that a set top bit does not turn the code negative.
    const int32_t kind = entry->command & 0xFFFF;
    if (kind == kChoice)
        applyChoice(static_cast<int32_t>(static_cast<uint32_t>(entry->command) >> 16), *entry);
    else if (kind == kParameterKind)
        applyParameter(*entry);
    else
        return AM_View_AbstractTableControl::handleMenuCommand(point, menuContext, entryIndex,
                                                               entry);
    invalidate();
    return true;
}

MidiAssign* AM_View_MidiAssignMenu::menuRecord()
{
    if (menuOnNewRow)
        return &newAssign;
    if (menuRow < 0)
        return nullptr;
    // menuRow is moved to the row's present number, and callers pass it on to sendAssignChanged,
    // so they must call this first. If row 4 opened the menu and another editor has deleted row 1
    // since, menuRow becomes 3. It becomes -1 when the assignment is gone, and later calls then
    // stop at the test above.
    menuRow = indexAtAudioSide(menuRow);
    return menuRow >= 0 && menuRow < getRowCount() ? map()->getAssigns() + menuRow : nullptr;
}

void AM_View_MidiAssignMenu::applyChoice(int32_t code, const AM_MenuEntry& entry)
{
    MidiAssign* assign = menuRecord();
    if (!assign)
        return;
    const bool existing = !menuOnNewRow;
    const AM_String32* modes = MidiAssignModeNames().data();
    if (code == kModeMenu || code == kTypeMenu)
    {
        // The entry is recognized by its text, searched in the same table and range the menu was
        // filled from. The position found is the value to store.
        const int32_t at = code == kModeMenu
                               ? findName(modes, lowestMode(), highestMode(), entry.text)
                               : findName(MidiControllerTypeNames().data(), 0, 3, entry.text);
        if (at < 0)
            return;
        (code == kModeMenu ? assign->mode : assign->controllerType) = static_cast<uint8_t>(at);
        // A change to the new row stays in newAssign and is not sent; the addition goes out when
        // its parameter, or one of the last clicked entries, is chosen.
        if (existing)
            sendAssignChanged(menuRow);
        return;
    }
    if (code != kLastClicked && code != kLastClickedFine)
        return;
    // The data is the address of one of the mode names; it is compared, not
    // read.
    int32_t mode = -1;
    for (int32_t i = 0; i <= MidiAssignMode::kPage; ++i)
        if (entry.data == reinterpret_cast<uintptr_t>(modes[i].c_str()))
            mode = i;
    // The loop above also matches the addresses of the other mode names, so the result is narrowed
    // to the two modes that these entries stand for.
    if (mode != MidiAssignMode::kSelected && mode != MidiAssignMode::kFineSelected)
        return;
    assign->mode = static_cast<uint8_t>(mode);
    if (!existing)
    {
        // No fixed parameter belongs to this kind of assignment, so a number left from an earlier
        // addition is cleared before the line is formatted.
        newAssign.paramID = 0;
        sendAddAssign();
        // This has to follow sendAddAssign, which formats newAssign with its present mode. The row
        // closes whether or not the addition was taken; a refusal is reported by the message box.
        newAssign.mode = MidiAssignMode::kNormal;
        setNewRowVisible(false);
        return;
    }
    sendAssignChanged(menuRow);
}

void AM_View_MidiAssignMenu::applyParameter(const AM_MenuEntry& entry)
{
    // The data must be one of the offered descriptors.
    const auto chosen = std::find_if(learnableParams.begin(), learnableParams.end(),
                                     [&](const ParamInfo* p)
                                     { return reinterpret_cast<uintptr_t>(p) == entry.data; });
    // The descriptor is checked first, so an unknown one ends here without the reload that
    // menuRecord may cause.
    MidiAssign* assign = chosen == learnableParams.end() ? nullptr : menuRecord();
    if (!assign)
        return;
    if (menuOnNewRow)
    {
        // Choosing the parameter completes the addition. The other values of newAssign are left as
        // they are and serve as the start of the next one.
        newAssign.paramID = static_cast<int32_t>((*chosen)->ParamID);
        sendAddAssign();
        setNewRowVisible(false);
        return;
    }
    // A row that followed the last clicked control becomes an ordinary one once it names a
    // parameter; without this its paramID would be set but its mode would still point elsewhere.
    if (assign->mode == MidiAssignMode::kSelected || assign->mode == MidiAssignMode::kFineSelected)
        assign->mode = MidiAssignMode::kNormal;
    assign->paramID = static_cast<int32_t>((*chosen)->ParamID);
    sendAssignChanged(menuRow);
}

// --------------------------------------------------------------- messages

std::string AM_View_MidiAssignMenu::lineOf(const MidiAssign& assign)
{
    // This text stands for the assignment's identity throughout the table: it is the message body,
    // the key for finding a row after a reload and the content of the history step. Two
    // assignments that format alike cannot be told apart by it.
    char line[kLineBytes] = {};
    MidiAssignMap::formatAssignLine(line, sizeof line, assign, provider());
    return line;
}

void AM_View_MidiAssignMenu::send(const char* subject, const char* body)
{
    // Without an interface the message is dropped silently. The callers then find the change
    // counter unmoved and treat their request as refused.
    if (AM_View_Interface* p = provider())
        p->sendInterComMessage(AM_InterComAddressee::kPreferences, subject, body);
}

void AM_View_MidiAssignMenu::sendAssignChanged(int32_t dataRow)
{
    MidiAssign* assign = record(dataRow);
    if (!assign || isNewRow(dataRow))
        return;
    // The edited record is copied before indexAtAudioSide runs, because that call may reload the
    // working copy and so overwrite the edit. The copy is then written to the row's present place.
    const MidiAssign changed = *assign;
    const int32_t number = indexAtAudioSide(dataRow);
    if (number < 0)
        return;
    MidiAssign& row = map()->getAssigns()[number];
    row = changed;
    char prefix[16];
    // Sixteen bytes hold the longest int32_t text, 11 characters, and its terminator.
    AM_STD::sprintv(prefix, "%d", number);
    const std::string body = std::string(prefix) + "->" + lineOf(row);
    const uint32_t versionBefore = MidiAssignMap::getChangeCounter();
    send(AM_InterComSubject::kMidiAssignChanged, body.c_str());
    // The audio side rewrites the file, which moves the version, only when
    // it took the change.
    if (MidiAssignMap::getChangeCounter() != versionBefore)
    {
        if (static_cast<size_t>(dataRow) < rowsAtPress.size())
            recordEdit("Change MIDI Assign", lineOf(rowsAtPress[static_cast<size_t>(dataRow)]),
                       lineOf(row));
        return;
    }
    AM_STD::log("AM_View_MidiAssignMenu: the change of MIDI assign %d was not taken", number);
    if (static_cast<size_t>(dataRow) < rowsAtPress.size())
        row = rowsAtPress[static_cast<size_t>(dataRow)];
    invalidate();
}

void AM_View_MidiAssignMenu::sendAddAssign()
{
    const uint32_t versionBefore = MidiAssignMap::getChangeCounter();
    // The line is formatted once, so the history step holds exactly the text that was sent.
    const std::string line = lineOf(newAssign);
    send(AM_InterComSubject::kMidiAssignAdded, line.c_str());
    // The audio side rewrites the file, which moves the version, only when
    // it took the assignment: its map may be full with assignments this
    // copy has not read yet, or the file not writable.
    if (MidiAssignMap::getChangeCounter() != versionBefore)
    {
        recordEdit("Add MIDI Assign", "", line);
        return;
    }
    AM_STD::log("AM_View_MidiAssignMenu: the new MIDI assign was not taken");
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->queueModalBox(
            new AM_View_SimpleMessageBox(viewMan, kNotAddedHeadline, kNotAddedMessage));
}

void AM_View_MidiAssignMenu::recordEdit(const char* stepName, const std::string& before,
                                        const std::string& after)
{
    AM_ViewMan* viewMan = getViewMan();
    // Equal lines mean that the edit left the assignment as it was, and a step for it would undo
    // nothing.
    if (!viewMan || before == after)
        return;
    // When a step is already open, the code that opened it also ends it. Ending it here would
    // close it too early.
    const bool ownStep = viewMan->getPendingUndo() == nullptr;
    viewMan->beginUndo(new MidiAssignEditUndo(stepName, viewMan, before, after));
    if (ownStep)
        viewMan->endUndo();
}

void AM_View_MidiAssignMenu::deleteRow(int32_t dataRow)
{
    const int32_t count = getRowCount();
    if (dataRow >= 0 && dataRow < count)
    {
        const int32_t number = indexAtAudioSide(dataRow);
        // The current row is cleared before the outcome is known, so it is also dropped when the
        // assignment is gone or the audio side refuses.
        currentRow = -1;
        currentAbsoluteRow = -1;
        invalidate();
        if (number < 0)
            return;
        char body[16];
        AM_STD::sprintv(body, "%d", number);
        const uint32_t versionBefore = MidiAssignMap::getChangeCounter();
        // deleteNow refers to the local body, so it may run only while deleteRow does, and the
        // counter check below counts on it having run. The second function given to
        // recordMidiAssignsForgotten is for a later redo and therefore owns its copy of the line.
        const auto deleteNow = [&] { send(AM_InterComSubject::kMidiAssignDeleted, body); };
        // A step of the history, as an unlearn is: undo gives the assignment
        // back, redo deletes it again wherever it then stands.
        if (AM_ViewMan* viewMan = getViewMan())
            viewMan->recordMidiAssignsForgotten(
                "Delete MIDI Assign", deleteNow,
                [viewMan, line = lineOf(map()->getAssigns()[number])]
                { viewMan->deleteMidiAssignLine(line); });
        else
            deleteNow();
        // An unmoved counter means that the assignment still exists at the audio side, so the
        // working copy keeps its row as well.
        if (MidiAssignMap::getChangeCounter() == versionBefore)
        {
            AM_STD::log("AM_View_MidiAssignMenu: the deletion of MIDI assign %d was not taken",
                        number);
            return;
        }
        MidiAssignMap* working = map();
        working->deleteAssign(working->getAssigns() + number);
        return;
    }
    // The new row has the number just past the last assignment: with 8 rows, 0 to 7, it is row 8.
    // The audio side does not know of it yet, so hiding it is enough and no message is sent.
    if (dataRow == count && newRowVisible)
    {
        setNewRowVisible(false);
        invalidate();
    }
}

int32_t AM_View_MidiAssignMenu::indexAtAudioSide(int32_t dataRow)
{
    // The counter is read once, before the reload. Should the file change again meanwhile,
    // mapVersionSeen stays behind the counter and the timer reloads once more.
    const auto version = static_cast<int32_t>(MidiAssignMap::getChangeCounter());
    // A negative dataRow turns into a huge size_t and is returned unchanged here, as is a row past
    // those noted at the press. Callers still have to check the range of the result.
    if (version == versionAtPress || static_cast<size_t>(dataRow) >= rowsAtPress.size())
        return dataRow;
    // Another editor, a learn or an unlearn changed the map since the press,
    // and row numbers may have moved: the assignment is found by its line.
    const std::string pressed = lineOf(rowsAtPress[static_cast<size_t>(dataRow)]);
    // The pressed line had to be formatted before this, since the reload and the refill below
    // replace the rows it came from.
    reloadMap();
    // Noting the version here spares a second reload when the timer or the change message comes
    // with the same one.
    mapVersionSeen = version;
    const MidiAssignMap* working = map();
    rowsAtPress.clear();
    if (working)
        rowsAtPress.assign(working->getAssigns(),
                           working->getAssigns() + working->getNumberOfMIDIassigns());
    // The reloaded rows now stand for the press, so a second call within the same action returns
    // its argument at once. The caller must go on with the number returned here, not with its old
    // one.
    versionAtPress = version;
    // Of several assignments with the same line the first is taken.
    for (uint32_t i = 0; working && i < working->getNumberOfMIDIassigns(); ++i)
        if (lineOf(working->getAssigns()[i]) == pressed)
            return static_cast<int32_t>(i);
    AM_STD::log("AM_View_MidiAssignMenu: MIDI assign '%s' is gone", pressed.c_str());
    return -1;
}

void AM_View_MidiAssignMenu::deleteAllMidiAssigns()
{
    AM_ViewMan* viewMan = getViewMan();
    if (!deleteAllPane)
        AM_STD::log("AM_View_MidiAssignMenu::deleteAllMidiAssigns -> no pane attached!");
    else if (!deleteAllPane->isVisible(true) && getRowCount() >= 1)
    {
        // The pane opens only when it is hidden and there is at least one assignment to delete;
        // otherwise the request just redraws the table.
        deleteAllPane->showForLayer(true, kAllLayers, false);
        if (viewMan && deleteAllPane->getZLayer() != 0)
        {
            // The pane is taken out of the overlay list first, so that adding it again does not
            // enter it twice.
            viewMan->removeFromOverlayList(deleteAllPane);
            viewMan->addToOverlayList(deleteAllPane, true);
        }
        deleteAllPane->invalidate();
    }
    invalidate();
}

// ------------------------------------------------------------ the reload

void AM_View_MidiAssignMenu::reloadMap()
{
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->loadMidiAssignFile();
    // The current row is kept by its number and dropped when that number is no longer an
    // assignment. With 5 rows left, 0 to 4, a current row of 5 is cleared, which also covers the
    // new row. mapVersionSeen is not touched here; each caller sets it after the reload.
    const int32_t count = getRowCount();
    if (currentAbsoluteRow >= count)
    {
        currentRow = -1;
        currentAbsoluteRow = -1;
    }
    invalidate();
}

void AM_View_MidiAssignMenu::receiveCom(const char* subject, const char* body)
{
    // Null arguments become empty texts, since both are used as C strings below.
    subject = subject ? subject : "";
    body = body ? body : "";
    AM_STD::log("AM_View_MidiAssignMenu::receiveCom: %s %s", subject, body);
    if (std::strcmp(subject, AM_InterComSubject::kMidiAssignMapChanged) != 0)
        return;
    int32_t version = -1;
    if (!readVersion(body, version))
    {
        AM_STD::log("format error.. will not do anything");
        return;
    }
    // The version may have been read already, by the timer or by indexAtAudioSide, and the working
    // copy is then up to date.
    if (version == mapVersionSeen)
        return;
    reloadMap();
    mapVersionSeen = version;
}

void AM_View_MidiAssignMenu::timer()
{
    if (++pollCounter >= kPollCalls)
    {
        pollCounter = 0;
        // A hidden table does not reload. mapVersionSeen stays behind meanwhile, so the first
        // check after the table is visible again catches up.
        if (isVisible(true) &&
            static_cast<int32_t>(MidiAssignMap::getChangeCounter()) != mapVersionSeen)
        {
            reloadMap();
            mapVersionSeen = static_cast<int32_t>(MidiAssignMap::getChangeCounter());
        }
    }
    // This test runs on every call, not just on each 25th, so the button follows soon after the
    // pane is hidden or detached by something other than the table.
    if (deleteAllPaneShown && (!deleteAllPane || !deleteAllPane->isVisible(true)))
    {
        AM_STD::log("AM_View_MidiAssignMenu::timer resetting button state because client pane is "
                    "null / not visible");
        invalidate();
        deleteAllPaneShown = false;
    }
}

// ------------------------------------------------- the framework's hooks

void AM_View_MidiAssignMenu::setNewRowVisible(bool visible)
{
    const MidiAssignMap* working = map();
    // The limit matters only when a hidden new row is to be shown. Hiding it, or showing it when
    // it is visible already, passes through to the base class.
    if (visible && !newRowVisible && working &&
        working->getNumberOfMIDIassigns() >= MidiAssignMap::kMaxAssigns)
    {
        AM_STD::log("AM_View_MidiAssignMenu: the MIDI map is full, no row added");
        if (AM_ViewMan* viewMan = getViewMan())
            viewMan->queueModalBox(
                new AM_View_SimpleMessageBox(viewMan, kMapFullHeadline, kMapFullMessage));
        return;
    }
    // A new row does not start in a last clicked mode, nor is one left behind when it closes; that
    // mode is set by choosing the entry in the Parameter menu.
    if (newAssign.mode == MidiAssignMode::kSelected ||
        newAssign.mode == MidiAssignMode::kFineSelected)
        newAssign.mode = MidiAssignMode::kNormal;
    AM_View_AbstractTableControl::setNewRowVisible(visible);
}

bool AM_View_MidiAssignMenu::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // The rows are noted before the base class handles the press, because the press itself may
    // open a menu or change a cell, and those paths compare against this snapshot.
    rowsAtPress.clear();
    if (const MidiAssignMap* working = map())
        rowsAtPress.assign(working->getAssigns(),
                           working->getAssigns() + working->getNumberOfMIDIassigns());
    // This is the version the working copy was loaded at, not the live counter. If the copy is at
    // 7 and the file already at 8, indexAtAudioSide sees the difference and looks the row up
    // again; with the live counter it would trust old row numbers.
    versionAtPress = mapVersionSeen;
    dragTarget = nullptr;
    dragRow = -1;
    dragChanged = false;
    const bool keepsDrag = AM_View_AbstractTableControl::mouseDown(point, modifiers);
    if (keepsDrag && !handleDragging && currentAbsoluteRow >= 0)
    {
        dragRow = currentAbsoluteRow;
        if (isNewRow(dragRow))
            dragTarget = &newAssign;
        else if (static_cast<size_t>(dragRow) < rowsAtPress.size())
        {
            dragRecord = rowsAtPress[static_cast<size_t>(dragRow)];
            dragTarget = &dragRecord;
        }
    }
    return keepsDrag;
}

void AM_View_MidiAssignMenu::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // A drag on the new row edits newAssign in place and has nothing to send, so only a change to
    // dragRecord is noted for mouseUp.
    if (handleDrag(&point) && dragTarget == &dragRecord)
        dragChanged = true;
}

void AM_View_MidiAssignMenu::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    // The base class finishes the release while the drag record is still in place; the fields are
    // cleared afterwards.
    AM_View_AbstractTableControl::mouseUp(point, modifiers);
    const MidiAssign dragged = dragRecord;
    const int32_t row = dragRow;
    const bool changed = dragChanged && dragTarget == &dragRecord;
    // The drag has to end before sendAssignChanged is called: record() gives the drag's record for
    // the pressed row as long as one is held, and the send must read the working copy instead.
    dragTarget = nullptr;
    dragRow = -1;
    dragChanged = false;
    if (!changed)
        return;
    // The assignment pressed, found again when the map changed under the
    // drag, takes the dragged record.
    const int32_t number = indexAtAudioSide(row);
    // The upper bound is tested as well, because indexAtAudioSide returns the row unchecked when
    // the version has not moved.
    if (number < 0 || number >= getRowCount())
        return;
    // The dragged values are stored first because sendAssignChanged takes what it sends from the
    // row. Its own lookup leaves the number as it is unless the map has changed yet again.
    map()->getAssigns()[number] = dragged;
    sendAssignChanged(number);
}

void AM_View_MidiAssignMenu::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    AM_View_AbstractTableControl::mouseDoubleClick(point, modifiers);
    // The press run by the base class may have set up a drag record through mouseDown. With no
    // release to clear it, record() would go on giving that copy instead of the row.
    dragTarget = nullptr;
    dragRow = -1;
    dragChanged = false;
}

void AM_View_MidiAssignMenu::showForLayer(bool show, uint32_t layerBits, bool siblings)
{
    AM_ViewControl::showForLayer(show, layerBits, siblings);
    // The overlays are handled after the call above, since the visibility passed here has to be
    // the new one.
    AM_View_OverlayState::hideOverlays(overlayState, isVisible(true), getViewMan());
}
