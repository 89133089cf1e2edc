// The modulation table (skin type "ModulationTable"): the routings of one
// modulation source, the watched source. A routing is a selector parameter
// (flag kModSource, not hidden) whose value is that source, with the depth
// parameter the selector's descriptor names. The table lists one row per such
// selector, assigns the source to free selectors, drags and resets depths and
// deletes routings, all as ordinary parameter changes with undo records. It
// follows edits made elsewhere by polling the selectors from its timer.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_View_AbstractTableControl.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

struct AM_ModuleInfo;
struct ParamInfo;
class AM_View_Interface;

struct ModulationTableRow
{
    ParamInfo* selector = nullptr;
    ParamInfo* depth = nullptr; // null: the module has no parameter of that name
    const AM_ModuleInfo* module = nullptr;
    float lastDepth = std::nanf(""); // not a number until the first update
};

class AM_View_ModulationTable : public AM_View_AbstractTableControl
{
public:
    // Menu command codes (the high half; the low half is 5).
    static constexpr int32_t kChooseSourceCode = 1;
    static constexpr int32_t kAssignCode = 2;
    // Timer ticks between two polls, less one.
    static constexpr int32_t kPollTicks = 15;
    // More source names than this are not built: a selector of such a range
    // is no source list.
    static constexpr int32_t kMaxSourceNames = 1024;

    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_ModulationTable() override;

    const char* getTypeName() const override { return "ModulationTable"; }
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    void outputProperties(std::string* out) override;
    void setSlaveTable(AM_View_AbstractTableControl* table) override;
    // The copy takes the watched source, which is no table property.
    void cloned(AM_ViewControl* copy) override;
    int32_t getRowCount() override { return static_cast<int32_t>(rows.size()); }
    void refreshRows() override { updateRows(); }

    // Rebuilds the candidates (into the table's own list when target is
    // null): every selector of the source list that can take the watched
    // source, hidden ones left out; the table's own list stays empty while
    // it watches none. A target list takes the hidden selectors too.
    void parseParameterList(std::vector<ModulationTableRow>* target = nullptr);
    // Follows the patch: drops rows whose selector left the watched source,
    // adds candidates that reached it.
    void updateRows();
    // The displayed row, or null outside them.
    ModulationTableRow* rowAt(int32_t dataRow);
    // Whether the row's selector holds the watched source now, not only at
    // the last poll.
    bool routesWatchedSource(const ModulationTableRow& row) const;
    // The data row of the selector's routing, or -1 when none is shown.
    int32_t findRow(uint32_t selectorID) const;
    // The new row's parameter menu at the point.
    void openParameterMenu(const AM_Point& point);
    // Routes the watched source through the candidate's selector.
    void assignSelector(const ParamInfo* selector);
    // Sets the row's selector to no source.
    void deleteRow(int32_t dataRow);
    // The name of a source value, or its number when the names do not
    // cover it.
    std::string sourceName(int32_t value) const;

    int32_t getWatchedModSource() const { return watchedModSource; }
    // Watches the source value (-1: none): rebuilds the candidates and the
    // rows, and the linked table follows.
    void setWatchedModSource(int32_t value);
    int32_t getSourceMinimum() const { return sourceMinimum; }
    int32_t getSourceMaximum() const { return sourceMaximum; }
    int32_t getSourceNameCount() const { return static_cast<int32_t>(sourceNames.size()); }
    const std::vector<ModulationTableRow>& getCandidates() const { return candidates; }
    static int32_t getInstanceCount();
    AM_View_Interface* provider() const;
    // Reads the parameter's current value (0 when it has none).
    float currentValue(const ParamInfo* parameter) const;

private:
    AM_View_ModulationTable(AM_ViewMan* viewMan, const AM_Rect& rect,
                            std::vector<AbstractTableColumn*> tableColumns,
                            std::vector<TableToolbarButton*> tableButtons);
    void buildSourceNames();
    const std::vector<ModulationTableRow>& candidateSource();
    // Moves the selection to the row of that selector after rows changed.
    void followSelection(uint32_t selectorID);

    int32_t watchedModSource = -1;
    std::vector<ModulationTableRow> candidates;
    // The source the candidates were built for.
    int32_t candidatesSource = -1;
    std::vector<ModulationTableRow> rows;
    std::vector<AM_String32> sourceNames;
    int32_t sourceMinimum = 0;
    int32_t sourceMaximum = 0;
    int32_t timerCount = 0;
};
