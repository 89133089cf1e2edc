// The MIDI assignment table (skin type "MidiAssignMenu"): one row per MIDI
// controller assignment of the editors' working copy of the assignment
// map, with the parameter, channel, controller, mode and controller type of
// each, and rows to add and delete. The table never changes the engine's
// map: it reports every change to "Preferences" over InterCom and reloads
// the working copy from the assignment file when "MIDI_ASSIGN_MAP_CHANGED"
// arrives or its timer sees a new file version.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_View_AbstractTableControl.h"
#include "AM_View/AM_View_Pane.h"
#include "ObjectLibrary/MidiAssignMap.h"

#include <cstdint>
#include <string>
#include <vector>

struct ParamInfo;
class AM_View_Interface;

class AM_View_MidiAssignMenu : public AM_View_AbstractTableControl
{
public:
    // Menu codes (the high half of a command whose low half is 5; a
    // parameter's command is (number << 16) + 6).
    static constexpr int32_t kModeMenu = 3;
    static constexpr int32_t kTypeMenu = 4;
    static constexpr int32_t kLastClicked = 5;
    static constexpr int32_t kLastClickedFine = 6;
    static constexpr int32_t kParameterKind = 6;
    // The message boxes of an addition to a full map ("Add" with 1023 rows
    // shows no new row) and of one the audio side did not take.
    static const char* const kMapFullHeadline;
    static const char* const kMapFullMessage;
    static const char* const kNotAddedHeadline;
    static const char* const kNotAddedMessage;
    // Timer calls between two checks of the file version.
    static constexpr uint32_t kPollCalls = 25;
    // The row gap the table starts with, in place of the framework's.
    static constexpr float kInitialRowGap = 5.0f;
    // Column numbers, which are also the columns' ids.
    enum Column : int32_t
    {
        kParameterColumn,
        kChannelColumn,
        kControllerColumn,
        kModeColumn,
        kTypeColumn,
        kDeleteColumn
    };

    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "MidiAssignMenu"; }
    int32_t getRowCount() override;
    void refreshRows() override {}
    // Showing the new row on a full map shows a message box instead.
    void setNewRowVisible(bool visible) override;
    // Notes the rows as shown before the press acts on one of them.
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    // A double click runs a press that no release follows: it holds no drag.
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    void timer() override;
    void receiveCom(const char* subject, const char* body) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void showForLayer(bool show, uint32_t layerBits, bool siblings) override;
    // A copy made in the skin editor keeps its own font settings; it takes
    // the table's links (copyLinksTo).
    void cloned(AM_ViewControl* copy) override { copyLinksTo(copy); }
    // The table's lines, and gapYRow whenever it is not the gap the table
    // starts with (its property's default included).
    void outputProperties(std::string* out) override;

    // The record of a data row: the working copy's, or newAssign for the
    // row after the last; null for any other row. The row a held drag was
    // pressed on gives the record the drag edits.
    MidiAssign* record(int32_t dataRow);
    bool isNewRow(int32_t dataRow) { return dataRow == getRowCount(); }
    // The modes the Mode menu offers: 1 to 5 for an instrument, else 1 to 3.
    int32_t lowestMode() const { return MidiAssignMode::kNormal; }
    int32_t highestMode() const;
    // The mode's position among MidiAssignModeNames, or -1 for a number
    // that has no name.
    static int32_t modeDisplayIndex(uint32_t mode);

    void openParameterMenu(const AM_Point& point, int32_t dataRow);
    void openModeMenu(const AM_Point& point, int32_t dataRow);
    void openTypeMenu(const AM_Point& point, int32_t dataRow);
    // "SINGLE_MIDI_ASSIGN_CHANGED" with the row's line. When the map changed
    // since the press, the row is first found again in the reloaded working
    // copy by the line it had at the press (gone: nothing is sent). When the
    // audio side refuses the change, the row shows again what it held.
    void sendAssignChanged(int32_t dataRow);
    // "ADD_MIDI_ASSIGN" with newAssign's line; when the audio side did not
    // take it, a message box says so.
    void sendAddAssign();
    // Sends "SINGLE_MIDI_ASSIGN_DELETED" and, when the audio side took it,
    // removes the row from the working copy (later rows move up, as the
    // receiver does); the row is found again as sendAssignChanged does. The
    // new row's Delete cell cancels the addition.
    void deleteRow(int32_t dataRow);
    // Shows the delete-all pane; deletes nothing itself.
    void deleteAllMidiAssigns();
    // The working copy reloaded from the assignment file.
    void reloadMap();

    const MidiAssign& getNewAssign() const { return newAssign; }
    MidiAssign& editNewAssign() { return newAssign; }
    const std::vector<ParamInfo*>& getLearnableParams() const { return learnableParams; }
    const std::vector<std::string>& getModuleNames() const { return moduleNames; }
    const std::vector<std::string>& getFlatModules() const { return flatModules; }
    int32_t getMapVersionSeen() const { return mapVersionSeen; }
    // The text of the row's Parameter cell.
    std::string parameterText(int32_t dataRow);
    // The module name of a parameter, empty when it has none.
    std::string moduleOf(const ParamInfo* parameter) const;

private:
    AM_View_MidiAssignMenu(AM_ViewMan* viewMan, const AM_Rect& rect,
                           std::vector<AbstractTableColumn*> tableColumns,
                           std::vector<TableToolbarButton*> tableButtons);
    MidiAssignMap* map();
    AM_View_Interface* provider() const;
    void collectParameters();
    void send(const char* subject, const char* body);
    std::string lineOf(const MidiAssign& assign);
    void applyChoice(int32_t code, const AM_MenuEntry& entry);
    void applyParameter(const AM_MenuEntry& entry);
    // A step of the history for an addition (before empty) or a change the
    // audio side took, given as the assignment lines before and after.
    void recordEdit(const char* stepName, const std::string& before, const std::string& after);
    // The number the audio side's map gives the assignment that a data row
    // held at the press: the row itself while the map is unchanged since,
    // else its place in the reloaded working copy, or -1 when gone. After a
    // reload the reloaded rows stand for the press.
    int32_t indexAtAudioSide(int32_t dataRow);
    // The record the open menu's choice goes to: newAssign when the menu
    // was opened on the new row, else the assignment whose cell opened it,
    // found again when the map changed since (null when it is gone).
    MidiAssign* menuRecord();

    MidiAssign newAssign = {};
    std::vector<ParamInfo*> learnableParams;
    std::vector<std::string> moduleNames;
    std::vector<std::string> flatModules;
    int32_t mapVersionSeen = -1;
    uint32_t pollCounter = 0;
    bool dragChanged = false;
    // While a drag on a row's cell is held, the record it edits: a copy of
    // the pressed assignment, or newAssign for the new row. A reload of the
    // working copy under the drag (a learn, another editor) leaves it.
    int32_t dragRow = -1;
    MidiAssign* dragTarget = nullptr;
    MidiAssign dragRecord = {};
    // The data row whose cell opened the menu that is open, and whether it
    // was the new row.
    int32_t menuRow = -1;
    bool menuOnNewRow = false;
    // The working copy's rows and version as the last press found them.
    std::vector<MidiAssign> rowsAtPress;
    int32_t versionAtPress = -1;
    AM_View_OverlayState overlayState;
};
