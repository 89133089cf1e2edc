// The modulation table over a fake engine: source names from the widest
// selector, the watched source and its candidates, polling, assigning from
// the parameter menu (free and used selectors), depth drags and resets, a
// drag while the rows change, a press on a row older than the patch,
// deleting, the "Mod Source" menu, the script line, a clone, a chain of
// three, a copy of a chained table, a table whose master was deleted, the
// host's gesture of a depth drag and a picture.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_View_ModulationTable.h"
#include "AM_View/Controls/TableRig.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using qxr_test::LogCapture;

const std::vector<std::string> kSources = {"none", "LFO", "Env", "Step", "Macro"};

class ModulationTables : public qxr_test::TableRig
{
protected:
    void SetUp() override
    {
        // The parameters must exist before the menus open, so the table
        // rig's own set-up (which opens them at once) is skipped.
        MenuRig::SetUp(); // NOLINT(bugprone-parent-virtual-call)
        const int32_t osc = provider.addModule("Osc1");
        pitch = selector(osc, "PSrc", "Pitch Source", 4, "PDep");
        depth =
            id(provider.addParameter(osc, "PDep", AM_ParamType::kFloat, -1, 1, 0, "Pitch Depth"));
        shape = selector(osc, "SSrc", "Shape Source", 4, "");
        const int32_t filter = provider.addModule("Filter");
        cutoff = selector(filter, "CSrc", "Cutoff Source", 4, "CDep");
        provider.addParameter(filter, "CDep", AM_ParamType::kFloat, 0, 1, 0.5f, "Cutoff Depth");
        narrow = selector(filter, "NSrc", "Narrow Source", 1, "");
        // A range beside the widest one: its values lie outside the names.
        shifted = selector(filter, "XSrc", "Shifted Source", 14, "");
        provider.getParamInfo(shifted, false)->minValue = 10;
        openMenus();
    }
    int32_t selector(int32_t module, const char* shortName, const char* longName, float maximum,
                     const char* depthName)
    {
        ParamInfo& info = provider.addParameter(module, shortName, AM_ParamType::kInteger, 0,
                                                maximum, 0, longName);
        info.flags = AM_ParamFlag::kModSource;
        std::memcpy(info.longName + ParamInfo::kPairedNameOffset, depthName,
                    std::strlen(depthName) + 1);
        provider.setValueNames(static_cast<int32_t>(info.ParamID), kSources);
        return static_cast<int32_t>(info.ParamID);
    }
    AM_View_ModulationTable& modTable(const char* name = "Mods")
    {
        auto* t = static_cast<AM_View_ModulationTable*>(
            AM_View_ModulationTable::create(viewMan.get(), {0, 0, 10, 10}));
        pane->addChild(t, kAllLayers, false);
        t->setName(name);
        t->setEditMode(false);
        t->updateLayout();
        return *t;
    }
    static AM_Point cell(AM_View_ModulationTable& t, size_t column, int32_t visibleRow)
    {
        const AbstractTableColumn* c = t.getColumns()[column];
        return {t.getRect()->x + c->getX() + c->getWidth() / 2,
                t.getRect()->y + t.getHeaderOffsetY() +
                    static_cast<float>(visibleRow) * t.getRowPitch() + t.getRowHeight() / 2};
    }
    // A press at from, a drag to to and the release there.
    static void drag(AM_View_ModulationTable& t, AM_Point from, AM_Point to, uint32_t modifiers = 0)
    {
        t.mouseDown(from, modifiers);
        t.mouseDrag(to, modifiers);
        t.mouseUp(to, modifiers);
    }
    static void pressAdd(AM_View_ModulationTable& t)
    {
        const TableToolbarButton& add = *t.getToolbarButtons()[0];
        t.mouseDown({add.getX() + 3, t.getHeaderOffsetY() + add.getY() + 3}, 0);
    }
    void tick(AM_View_ModulationTable& t, int count)
    {
        for (int i = 0; i < count; ++i)
            t.timer();
    }

    int32_t pitch = 0;
    int32_t depth = 0;
    int32_t shape = 0;
    int32_t cutoff = 0;
    int32_t narrow = 0;
    int32_t shifted = 0;
};

TEST_F(ModulationTables, BothTableTypesAreMadeByName)
{
    for (const char* type : {"ModulationTable", "MidiAssignMenu"})
    {
        std::unique_ptr<AM_ViewControl> made(viewMan->createControl(type, nullptr));
        ASSERT_NE(dynamic_cast<AM_View_AbstractTableControl*>(made.get()), nullptr) << type;
        EXPECT_STREQ(made->getTypeName(), type);
        EXPECT_EQ(std::string(made->getName()).rfind(std::string(type) + " ", 0), 0u)
            << made->getName();
    }
}

TEST_F(ModulationTables, SourceNamesComeFromTheWidestSelector)
{
    AM_View_ModulationTable& t = modTable();
    EXPECT_STREQ(t.getTypeName(), "ModulationTable");
    EXPECT_EQ(t.getSourceMinimum(), 0);
    EXPECT_EQ(t.getSourceMaximum(), 4);
    EXPECT_EQ(t.getSourceNameCount(), 5);
    EXPECT_EQ(t.sourceName(1), "LFO");
    EXPECT_EQ(t.sourceName(4), "Macro") << "the maximum is a source too";
    EXPECT_EQ(t.sourceName(5), "5") << "past the names";
    EXPECT_EQ(t.getWatchedModSource(), -1);
    EXPECT_EQ(t.getRowCount(), 0);
    AM_View_Property d[iView_PropertyInterface::kMaxDescriptors];
    const int32_t n = t.getPropertyDescriptors(d);
    std::vector<std::string> names;
    for (int32_t i = 14; i < n; ++i)
        names.emplace_back(d[i].name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"widthParameter", "widthMod Depth", "valueBarHeightShrink",
                                        "valueBarHeightYOffset", "widthMod Depth 2", "widthDelete",
                                        "widthAdd", "offsetXAdd"}));
}

TEST_F(ModulationTables, TheWatchedSourceListsItsSelectorsAndPollsEverySixteenTicks)
{
    provider.setValue(pitch, 2);
    provider.setValue(cutoff, 2);
    provider.setValue(shape, 1);
    AM_View_ModulationTable& t = modTable();
    t.setProperty("watchedModSource", 1, "Env");
    EXPECT_EQ(t.getWatchedModSource(), 2);
    EXPECT_EQ(t.getCandidates().size(), 4u) << "the selector of maximum 1 cannot take source 2";
    ASSERT_EQ(t.getRowCount(), 2);
    EXPECT_EQ(t.rowAt(0)->selector->ParamID, static_cast<uint32_t>(pitch));
    EXPECT_EQ(t.rowAt(1)->selector->ParamID, static_cast<uint32_t>(cutoff));

    provider.setValue(pitch, 3);
    provider.setValue(shape, 2);
    tick(t, 15);
    EXPECT_EQ(t.getRowCount(), 2) << "15 ticks: not yet";
    tick(t, 1);
    ASSERT_EQ(t.getRowCount(), 2);
    EXPECT_EQ(t.rowAt(0)->selector->ParamID, static_cast<uint32_t>(cutoff));
    EXPECT_EQ(t.rowAt(1)->selector->ParamID, static_cast<uint32_t>(shape));

    std::string script;
    t.outputProperties(&script);
    EXPECT_NE(script.find("name='watchedModSource' id='1' value='Env'"), std::string::npos);

    LogCapture log;
    t.setProperty("watchedModSource", 1, "Nothing");
    EXPECT_TRUE(log.contains("ERROR: mod source 'Nothing' not found.. that's suboptimal.."));
    EXPECT_EQ(t.getWatchedModSource(), 2);
}

// "none" is no source: a table watching it lists and offers nothing, as it
// does when its saved skin, which names no source, is read back.
TEST_F(ModulationTables, NoScriptLineIsWrittenWithoutAWatchedSource)
{
    AM_View_ModulationTable& t = modTable();
    for (const char* source : {"", "none"})
    {
        if (*source)
            t.setProperty("watchedModSource", 1, source);
        std::string script;
        t.outputProperties(&script);
        EXPECT_EQ(script.find("watchedModSource"), std::string::npos) << source;
    }
    EXPECT_EQ(t.getWatchedModSource(), 0);
    EXPECT_EQ(t.getRowCount(), 0) << "the free selectors are no routings";
    EXPECT_TRUE(t.getCandidates().empty());
    LogCapture log;
    t.outputProperties(nullptr);
    EXPECT_TRUE(log.contains("ERROR! AM_View_ModulationTable::outputProperties file NULL?"));
}

TEST_F(ModulationTables, TheNewRowAssignsAFreeSelectorAndListsUsedOnesDisabled)
{
    provider.setValue(cutoff, 3);
    provider.setValue(shifted, 12);
    AM_View_ModulationTable& t = modTable();
    pressAdd(t);
    EXPECT_TRUE(t.isNewRowVisible()) << "before any source the menu is empty";
    t.mouseDown(cell(t, 0, 0), 0);
    EXPECT_TRUE(menus().entries().empty());
    t.setNewRowVisible(false);

    t.setProperty("watchedModSource", 1, "LFO");
    EXPECT_EQ(t.getCandidates().size(), 5u);
    pressAdd(t);
    qxr_test::MeasuringContext context(700, 400);
    t.draw(&context);
    EXPECT_NE(std::find(context.drawn.begin(), context.drawn.end(), "-click to assign-"),
              context.drawn.end());
    t.mouseDown(cell(t, 0, 0), 0);
    ASSERT_FALSE(menus().shown.empty());
    const AM_MenuEntry* free = menus().entry("Pitch Source");
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->command, 0x20005);
    EXPECT_EQ(free->flags & 0x20000u, 0x20000u);
    const AM_MenuEntry* used = menus().entry("Cutoff Source (Step)");
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->flags & 0x500000u, 0x500000u);
    EXPECT_EQ(used->data, 0u);
    EXPECT_NE(menus().entry("Shifted Source (12)"), nullptr)
        << "a value past the source names shows its number";
    EXPECT_NE(menus().entry("Narrow Source"), nullptr) << "its maximum 1 is source 1";

    t.handleMenuCommand({}, AM_MenuType_ControlMenu, 0, free);
    EXPECT_FLOAT_EQ(provider.value(pitch), 1.0f);
    EXPECT_NE(viewMan->getUndoHistory(), nullptr) << "a \"Change Parameter\" record";
    EXPECT_FALSE(t.isNewRowVisible());
    ASSERT_EQ(t.getRowCount(), 1);
    EXPECT_EQ(t.rowAt(0)->selector->ParamID, static_cast<uint32_t>(pitch));
}

TEST_F(ModulationTables, DepthsDragAcrossTheirRangeAndResetOnDoubleClick)
{
    provider.setValue(pitch, 1);
    provider.setValue(shape, 1);
    AM_View_ModulationTable& t = modTable();
    t.setProperty("watchedModSource", 1, "LFO");
    ASSERT_EQ(t.getRowCount(), 2);
    const AM_Point slider = cell(t, 1, 0);
    drag(t, slider, {slider.x + 100, slider.y});
    EXPECT_FLOAT_EQ(provider.value(depth), 0.5f) << "400 pixels for the range of 2";
    drag(t, slider, {slider.x + 4, slider.y}, 1);
    EXPECT_NEAR(provider.value(depth), 0.5002f, 1e-6f) << "fine: 1/10000 of the range";
    const AM_Point number = cell(t, 2, 0);
    drag(t, number, {number.x, number.y - 40});
    EXPECT_NEAR(provider.value(depth), 0.7002f, 1e-5f) << "the number drags vertically";
    t.mouseDoubleClick(slider, 0);
    EXPECT_FLOAT_EQ(provider.value(depth), 0.0f);

    EXPECT_FALSE(t.mouseDown(cell(t, 1, 1), 0)) << "a selector without depth cannot be dragged";
    qxr_test::MeasuringContext context(700, 400);
    t.draw(&context);
    EXPECT_EQ(std::count(context.drawn.begin(), context.drawn.end(), "-"), 2);
}

// The rows may change while a depth is dragged (a preset load, a selector
// moved by automation): the drag stays with the routing it pressed, and its
// undo takes back what it changed.
TEST_F(ModulationTables, ADragStaysWithItsRoutingWhenTheRowsChangeUnderIt)
{
    for (int32_t selector : {pitch, shape, cutoff})
        provider.setValue(selector, 1);
    const int32_t cutoffDepth = provider.id("Filter", "CDep");
    AM_View_ModulationTable& t = modTable();
    t.setProperty("watchedModSource", 1, "LFO");
    ASSERT_EQ(t.getRowCount(), 3);
    const AM_Point from = cell(t, 1, 2);
    t.mouseDown(from, 0);
    t.mouseDrag({from.x + 40, from.y}, 0);
    ASSERT_FLOAT_EQ(provider.value(cutoffDepth), 0.6f);

    provider.setValue(pitch, 0);
    tick(t, 16);
    ASSERT_EQ(t.getRowCount(), 2) << "the row above went";
    t.mouseDrag({from.x + 80, from.y}, 0);
    t.mouseUp({from.x + 80, from.y}, 0);
    EXPECT_FLOAT_EQ(provider.value(cutoffDepth), 0.7f);
    EXPECT_FLOAT_EQ(provider.value(depth), 0.0f);
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(cutoffDepth), 0.5f);

    // A drag whose routing goes ends there.
    const AM_Point again = cell(t, 1, 1);
    t.mouseDown(again, 0);
    provider.setValue(cutoff, 0);
    tick(t, 16);
    ASSERT_EQ(t.getRowCount(), 1);
    t.mouseDrag({again.x + 40, again.y}, 0);
    t.mouseUp({again.x + 40, again.y}, 0);
    EXPECT_FLOAT_EQ(provider.value(cutoffDepth), 0.5f);
    EXPECT_FLOAT_EQ(provider.value(depth), 0.0f);
}

// The double click's own press and release leave the depth as it was, so
// the reset must be a step of the history of its own.
TEST_F(ModulationTables, UndoTakesBackADepthResetThenTheDragBeforeIt)
{
    provider.setValue(pitch, 1);
    AM_View_ModulationTable& t = modTable();
    t.setProperty("watchedModSource", 1, "LFO");
    ASSERT_EQ(t.getRowCount(), 1);
    const AM_Point slider = cell(t, 1, 0);
    drag(t, slider, {slider.x + 100, slider.y});
    ASSERT_FLOAT_EQ(provider.value(depth), 0.5f);
    t.mouseDoubleClick(slider, 0);
    t.mouseUp(slider, 0);
    ASSERT_FLOAT_EQ(provider.value(depth), 0.0f);
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(depth), 0.5f) << "the reset taken back";
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(depth), 0.0f) << "the drag taken back";
}

TEST_F(ModulationTables, DeletingARowClearsItsSelectorAndTheChainKeepsItsLastPage)
{
    provider.setValue(pitch, 1);
    provider.setValue(shape, 1);
    provider.setValue(cutoff, 1);
    AM_View_ModulationTable& top = modTable("Top");
    top.setProperty("maxDisplayedRows", 1, "1");
    AM_View_ModulationTable& slave = modTable("Slave");
    slave.setProperty("maxDisplayedRows", 1, "1");
    slave.setProperty("masterTable", 1, "Top");
    top.setProperty("watchedModSource", 1, "LFO");
    EXPECT_EQ(slave.getWatchedModSource(), 1);
    ASSERT_EQ(slave.getRowCount(), 3);
    EXPECT_EQ(top.getPageCount(), 1);
    top.setPage(1);
    EXPECT_EQ(slave.getAbsoluteRow(0), 2);
    slave.mouseDown(cell(slave, 3, 0), 0);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 0.0f);
    EXPECT_EQ(slave.getRowCount(), 2);
    EXPECT_EQ(top.getPage(), 0) << "the chain shows its new last page";
}

// Between two polls the rows may be older than the patch: a preset, the
// host or another control has moved a listed selector to another source.
// A press on that row must not edit the other source's routing.
TEST_F(ModulationTables, APressOnARowThatLeftTheSourceSincePollingEditsNothing)
{
    for (size_t column : {1u, 3u})
    {
        SCOPED_TRACE(column == 1 ? "depth" : "delete");
        provider.setValue(pitch, 1);
        provider.setValue(cutoff, 1);
        provider.setValue(depth, 0.25f);
        AM_View_ModulationTable& t = modTable();
        t.setProperty("watchedModSource", 1, "LFO");
        ASSERT_EQ(t.getRowCount(), 2);
        viewMan->flushUndoHistory();

        provider.setValue(pitch, 2); // now routes Env, not yet polled
        const AM_Point at = cell(t, column, 0);
        drag(t, at, {at.x + 100, at.y});
        EXPECT_FLOAT_EQ(provider.value(pitch), 2.0f) << "the Env routing stays";
        EXPECT_FLOAT_EQ(provider.value(depth), 0.25f) << "and keeps its depth";
        EXPECT_EQ(viewMan->getUndoHistory(), nullptr);
        ASSERT_EQ(t.getRowCount(), 1) << "the row that left goes at once";
        EXPECT_EQ(t.rowAt(0)->selector->ParamID, static_cast<uint32_t>(cutoff));
        EXPECT_FLOAT_EQ(provider.value(cutoff), 1.0f);
    }
}

TEST_F(ModulationTables, TheSelectionStaysWithItsRoutingWhenRowsGo)
{
    for (int32_t selector : {pitch, shape, cutoff})
        provider.setValue(selector, 1);
    AM_View_ModulationTable& t = modTable();
    t.setProperty("watchedModSource", 1, "LFO");
    ASSERT_EQ(t.getRowCount(), 3);
    auto selectorOf = [&t](int32_t row)
    { return t.rowAt(row) ? static_cast<int32_t>(t.rowAt(row)->selector->ParamID) : -1; };
    ASSERT_EQ(selectorOf(2), cutoff);
    drag(t, cell(t, 1, 2), cell(t, 1, 2));
    ASSERT_EQ(t.getCurrentAbsoluteRow(), 2);

    // A row above it leaves the source elsewhere in the patch.
    provider.setValue(pitch, 0);
    t.refreshRows();
    ASSERT_EQ(t.getRowCount(), 2);
    EXPECT_EQ(selectorOf(t.getCurrentAbsoluteRow()), cutoff);
    EXPECT_EQ(t.getCurrentRow(), 1);

    // Deleting the selected row leaves no row selected, not the one after it.
    drag(t, cell(t, 1, 0), cell(t, 1, 0));
    t.mouseDown(cell(t, 3, 0), 0);
    t.mouseUp(cell(t, 3, 0), 0);
    ASSERT_EQ(t.getRowCount(), 1);
    EXPECT_EQ(t.getCurrentAbsoluteRow(), -1);
    EXPECT_EQ(t.getCurrentRow(), -1);
}

// The watched source is saved outside the property table, so a copy made
// in the skin editor takes it over on its own.
TEST_F(ModulationTables, ACloneWatchesTheSourceOfItsOriginal)
{
    provider.setValue(pitch, 2);
    AM_View_ModulationTable& t = modTable();
    t.setProperty("maxDisplayedRows", 1, "4");
    t.setProperty("watchedModSource", 1, "Env");
    auto* copy = dynamic_cast<AM_View_ModulationTable*>(t.clone(false, nullptr, 0, 200));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getMaxDisplayedRows(), 4);
    EXPECT_EQ(copy->getWatchedModSource(), 2);
    ASSERT_EQ(copy->getRowCount(), 1);
    EXPECT_EQ(copy->rowAt(0)->selector->ParamID, static_cast<uint32_t>(pitch));
    std::string script;
    copy->outputProperties(&script);
    EXPECT_NE(script.find("name='watchedModSource' id='1' value='Env'"), std::string::npos);
}

// Every table of a chain shows routings of the top table's source, also
// past the first slave.
TEST_F(ModulationTables, AChangedSourceReachesEveryTableOfTheChain)
{
    for (int32_t selector : {pitch, shape, cutoff})
        provider.setValue(selector, 1);
    provider.setValue(pitch, 2);
    AM_View_ModulationTable& top = modTable("Top");
    AM_View_ModulationTable& middle = modTable("Middle");
    AM_View_ModulationTable& last = modTable("Last");
    for (AM_View_ModulationTable* t : {&top, &middle, &last})
        t->setProperty("maxDisplayedRows", 1, "1");
    top.setProperty("watchedModSource", 1, "LFO");
    middle.setProperty("masterTable", 1, "Top");
    last.setProperty("masterTable", 1, "Middle");
    ASSERT_EQ(last.getWatchedModSource(), 1);
    ASSERT_EQ(last.getRowCount(), 2);

    top.setProperty("watchedModSource", 1, "Env");
    for (AM_View_ModulationTable* t : {&middle, &last})
    {
        EXPECT_EQ(t->getWatchedModSource(), 2) << t->getName();
        ASSERT_EQ(t->getRowCount(), 1) << t->getName();
        EXPECT_EQ(t->rowAt(0)->selector->ParamID, static_cast<uint32_t>(pitch)) << t->getName();
    }
}

// A copy of the second table of a chain, made alone in the skin editor,
// continues the same master as the table it was copied from. Another source
// chosen for the top table reached the copied table only: the copy went on
// listing the old source's routings and its Add menu assigned the old one.
TEST_F(ModulationTables, ACopyOfAChainedTableTakesTheTopTablesNewSource)
{
    provider.setValue(pitch, 1);
    provider.setValue(cutoff, 2);
    AM_View_ModulationTable& top = modTable("Top");
    top.setProperty("maxDisplayedRows", 1, "1");
    AM_View_ModulationTable& slave = modTable("Slave");
    slave.setProperty("masterTable", 1, "Top");
    top.setProperty("watchedModSource", 1, "LFO");
    auto* copy = dynamic_cast<AM_View_ModulationTable*>(slave.clone(false, nullptr, 0, 200));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getMasterTable(), &top);
    ASSERT_EQ(copy->getWatchedModSource(), 1);

    top.setProperty("watchedModSource", 1, "Env");
    for (AM_View_ModulationTable* t : {&slave, copy})
    {
        EXPECT_EQ(t->getWatchedModSource(), 2) << t->getName();
        ASSERT_EQ(t->getRowCount(), 1) << t->getName();
        EXPECT_EQ(t->rowAt(0)->selector->ParamID, static_cast<uint32_t>(cutoff)) << t->getName();
    }
}

// A table of a chain takes its master's source but reads the master's
// candidates. The master deleted in the skin editor (and gone with its
// undo record ten edits later), the table stands first and watches that
// source on its own: it follows the patch and offers its free selectors,
// as it does once the saved skin is read back.
TEST_F(ModulationTables, ATableWhoseMasterWasDeletedGoesOnWatchingItsSource)
{
    provider.setValue(pitch, 1);
    AM_View_ModulationTable& top = modTable("Top");
    AM_View_ModulationTable& slave = modTable("Slave");
    slave.setProperty("masterTable", 1, "Top");
    top.setProperty("watchedModSource", 1, "LFO");
    ASSERT_EQ(slave.getRowCount(), 1);
    top.deleteControl();
    viewMan->endUndo();
    viewMan->flushUndoHistory();
    ASSERT_EQ(slave.getMasterTable(), nullptr);
    ASSERT_EQ(slave.getWatchedModSource(), 1);

    provider.setValue(cutoff, 1); // routed elsewhere
    tick(slave, 16);
    ASSERT_EQ(slave.getRowCount(), 2);
    EXPECT_EQ(slave.rowAt(1)->selector->ParamID, static_cast<uint32_t>(cutoff));
    pressAdd(slave);
    slave.mouseDown(cell(slave, 0, 2), 0);
    const AM_MenuEntry* free = menus().entry("Shape Source");
    ASSERT_NE(free, nullptr) << "the new row offers the free selectors";
    slave.handleMenuCommand({}, AM_MenuType_ControlMenu, 0, free);
    EXPECT_FLOAT_EQ(provider.value(shape), 1.0f);
    EXPECT_EQ(slave.getRowCount(), 3);
}

// The host hears one gesture for a whole drag of a depth, from the press to
// the release, whichever depth column drags it.
TEST_F(ModulationTables, ADepthDragIsOneGestureOfTheHost)
{
    publish(depth);
    provider.setValue(pitch, 1);
    AM_View_ModulationTable& t = modTable();
    t.setProperty("watchedModSource", 1, "LFO");
    ASSERT_EQ(t.getRowCount(), 1);
    const std::vector<std::string> once = {gesture(true, depth), gesture(false, depth)};
    for (size_t column : {1u, 2u})
    {
        provider.gestures.clear();
        const AM_Point from = cell(t, column, 0);
        t.mouseDown(from, 0);
        EXPECT_EQ(provider.gestures, std::vector<std::string>{once[0]}) << column;
        for (float step = 1; step <= 3; ++step)
            t.mouseDrag({from.x + 10 * step, from.y - 10 * step}, 0);
        t.mouseUp(from, 0);
        EXPECT_EQ(provider.gestures, once) << column;
    }
    EXPECT_GT(provider.value(depth), 0.0f);

    // A double click's reset comes after its own press and release.
    provider.gestures.clear();
    t.mouseDoubleClick(cell(t, 1, 0), 0);
    t.mouseUp(cell(t, 1, 0), 0);
    EXPECT_FLOAT_EQ(provider.value(depth), 0.0f);
    EXPECT_EQ(provider.gestures, once);
}

TEST_F(ModulationTables, TheModSourceMenuChoosesTheWatchedSource)
{
    AM_View_ModulationTable& t = modTable();
    t.buildContextMenu({1, 1}, true);
    const AM_MenuEntry* step = menus().entry("Step");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->command, 0x10005);
    t.handleMenuCommand({}, AM_MenuType_EditMenu, 0, step);
    EXPECT_EQ(t.getWatchedModSource(), 3);
    t.buildContextMenu({1, 1}, true);
    EXPECT_EQ(menus().entry("Step")->flags & 0x60000u, 0x60000u);

    // Undone, the table watches nothing again, as before the choice: the new
    // row offers no selector, which would be set to no source at all (-1),
    // and a copy of the table offers none either.
    viewMan->undo();
    ASSERT_EQ(t.getWatchedModSource(), -1);
    EXPECT_TRUE(t.getCandidates().empty());
    auto* copy = dynamic_cast<AM_View_ModulationTable*>(t.clone(false, nullptr, 0, 200));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getWatchedModSource(), -1);
    EXPECT_TRUE(copy->getCandidates().empty());
    pressAdd(t);
    t.mouseDown(cell(t, 0, 0), 0);
    EXPECT_EQ(menus().entry("Pitch Source"), nullptr);
}

// Look at build/asan/tests/AM_View_Controls_output/modulation_table.png.
TEST_F(ModulationTables, APictureOfTheTable)
{
    provider.setValue(pitch, 1);
    provider.setValue(shape, 1);
    provider.setValue(depth, 0.5f);
    AM_View_ModulationTable& t = modTable();
    t.setColour(colour(0x202830FF), AM_View_AbstractTableControl::kBackground);
    t.setColour(colour(0x8090A0FF), AM_View_AbstractTableControl::kBorder);
    t.setColour(colour(0xE0E0E0FF), AM_View_AbstractTableControl::kText);
    t.setColour(colour(0x606060FF), AM_View_AbstractTableControl::kBorderInactive);
    t.setColour(colour(0x909090FF), AM_View_AbstractTableControl::kTextInactive);
    t.setColour(colour(0x303030FF), AM_View_AbstractTableControl::kScrollbarBG);
    t.setColour(colour(0xA0A0A0FF), AM_View_AbstractTableControl::kScrollbarHandle);
    t.setColour(colour(0xFFCC00FF), AM_View_AbstractTableControl::kHeaderTextColour);
    t.setColourByName(colour(0x40A0FFFF), "ValueMeter");
    t.setColourByName(colour(0xFF4040FF), "SliderHandle");
    t.setColourByName(colour(0xFFFFFFFF), "SliderHandleNeutral");
    t.setProperty("maxDisplayedRows", 1, "5");
    t.setProperty("FontSize", 1, "13");
    t.setProperty("valueBarHeightShrink", 1, "3");
    t.setProperty("widthParameter", 1, "160");
    t.setProperty("headerOffsetY", 1, "20");
    t.setProperty("offsetXRowIndex", 1, "56");
    t.setProperty("watchedModSource", 1, "LFO");
    t.setNewRowVisible(true);
    AM_AGG_Context context(static_cast<int>(t.getRect()->w), static_cast<int>(t.getRect()->h));
    context.setFontFolder(fonts.path);
    t.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/modulation_table.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    int inked = 0;
    for (int i = 0; i < context.getStride() * context.getHeight(); ++i)
        inked += context.getPixels()[static_cast<size_t>(i) * 4 + 3] != 0 ? 1 : 0;
    EXPECT_GT(inked, 1000);
}

} // namespace
