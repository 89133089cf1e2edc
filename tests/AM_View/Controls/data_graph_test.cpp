// The data graph over a fake engine: the graph type its ports give and the
// spectrum refused at connection, a data port disconnected while another
// stays, the view manager's tick and paint outliving a throwing control, the
// timer's cadence by mode and activity, the mode menu with its preference,
// source drops and the wheel.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/AM_View_ModAssigner.h"
#include "AM_View/Controls/DataGraphRig.h"
#include "AM_View/TickRig.h"
#include "ObjectLibrary/AM_PreferencesView.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::MenuViewMan;

// Unlike the fixture for the paths, this one does not open the editor in its setup: some tests
// need a view manager that records menus or one with a paint context, and they choose it in their
// own call of open().
class DataGraphs : public qxr_test::DataGraphRig
{
};

// The type follows the data port through its whole life: none before, set by the connection,
// unaffected by a port that carries no data to draw, and none again after the disconnection.
TEST_F(DataGraphs, TheConnectedDataPortGivesTheGraphType)
{
    open();
    struct Row
    {
        int32_t port;
        int32_t parameter;
        AM_View_DataGraph::GraphType type;
    };
    const Row rows[] = {
        {AM_View_DataGraph::kValuePort, curve, AM_View_DataGraph::GraphType_HorizontalPath},
        {AM_View_DataGraph::kScopePort, trace, AM_View_DataGraph::GraphType_ScopeMinMax},
        {AM_View_DataGraph::kSpectrumPort, spectrum,
         AM_View_DataGraph::GraphType_AnalyserSpectrum2048},
        {AM_View_DataGraph::kPointsPort, cloud, AM_View_DataGraph::GraphType_PointCloud},
    };
    for (const Row& row : rows)
    {
        // A graph for each row, so its type starts from no graph and cannot be a remainder of the
        // row before.
        AM_View_DataGraph& g = graph();
        EXPECT_EQ(g.getGraphType(), AM_View_DataGraph::GraphType_NoGraph);
        bind(g, row.port, row.parameter);
        EXPECT_EQ(g.getGraphType(), row.type) << "port " << row.port;
        bind(g, AM_View_DataGraph::kUpdatePort, update);
        EXPECT_EQ(g.getGraphType(), row.type) << "other ports leave the type";
        // Binding to parameter -1 disconnects the port.
        bind(g, row.port, -1);
        EXPECT_EQ(g.getGraphType(), AM_View_DataGraph::GraphType_NoGraph);
    }
}

// A spectrum block of the wrong size is refused as early as the connection. The port then holds no
// parameter and the graph has no type, so no builder will read the block later.
TEST_F(DataGraphs, ASpectrumBlockOfAnotherSizeIsRefusedAtConnection)
{
    open();
    LogCapture log;
    AM_View_DataGraph& g = graph();
    bind(g, AM_View_DataGraph::kSpectrumPort, smallSpectrum);
    EXPECT_TRUE(log.contains("AM_View_DataGraph::connectParameterPort " + std::string(g.getName()) +
                             " Param 3 / Small is wrong type"))
        << log.text();
    EXPECT_EQ(g.getParamInfo(AM_View_DataGraph::kSpectrumPort), nullptr);
    EXPECT_EQ(g.getGraphType(), AM_View_DataGraph::GraphType_NoGraph);
}

// With two data ports connected the spectrum wins over the curve. When it goes, the type has to be
// worked out again from the ports that are left; a type that stayed on the spectrum would run a
// builder whose parameter is gone and trip its assertion.
TEST_F(DataGraphs, DisconnectingOneDataPortFallsBackToTheOneThatStaysWithoutAnAssertion)
{
    open();
    // Four values, so the point count at the end tells that the curve's builder ran and read this
    // block.
    curves(1, 4, {{0.1f, 0.2f, 0.3f, 0.4f}});
    spectrumBlock(2048, 48000.0f, 1024.0f);
    AM_View_DataGraph& g = graph();
    bind(g, AM_View_DataGraph::kValuePort, curve);
    bind(g, AM_View_DataGraph::kSpectrumPort, spectrum);
    ASSERT_EQ(g.getGraphType(), AM_View_DataGraph::GraphType_AnalyserSpectrum2048);
    bind(g, AM_View_DataGraph::kSpectrumPort, -1);
    EXPECT_EQ(g.getGraphType(), AM_View_DataGraph::GraphType_HorizontalPath);
    LogCapture log;
    // Both ways to a render are tried, the view manager's tick and the direct call, and neither
    // may throw or log an assertion.
    EXPECT_NO_THROW(viewMan->timer());
    EXPECT_NO_THROW(g.renderGraph(true));
    EXPECT_FALSE(log.contains("Assert failed")) << log.text();
    EXPECT_EQ(g.getCurve(0).pointCount, 4);
}

// The state that the fallback above avoids is forced here: the graph type still says scope, but
// the port has no descriptor. The builder's assertion must be caught inside renderGraph, logged,
// and leave the graph without points and marked for painting.
TEST_F(DataGraphs, ABuilderWithoutItsParameterLogsTheAssertionAndDrawsNothing)
{
    open();
    AM_View_DataGraph& g = graph();
    bind(g, AM_View_DataGraph::kScopePort, trace);
    // The descriptor goes away under the port (the provider's table changed).
    g.getPort(AM_View_DataGraph::kScopePort)->parameter = nullptr;
    LogCapture log;
    EXPECT_NO_THROW(g.renderGraph(true));
    // The text is compared whole, with the position and the condition that the assertion names.
    EXPECT_TRUE(log.contains("Assert failed at AM_View/Controls/AM_View_DataGraph line 643: "
                             "\"graphType == GraphType_ScopeMinMax but no parameter\""))
        << log.text();
    EXPECT_EQ(g.getCurve(0).pointCount, 0);
    EXPECT_TRUE(g.isDirty());
}

// A control whose timer and paint throw, as an assertion does.
class ThrowingControl : public AM_ViewControl
{
public:
    // Registers no colours, graphics or other entries: the control only needs to be a valid member
    // of the view.
    ThrowingControl(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, true);
    }
    const char* getTypeName() const override { return "Thrower"; }
    void timer() override
    {
        // Counted before the throw, so the test can see that the timer was really called.
        ++ticks;
        // Throws a plain string, while draw() throws a standard exception. The two together
        // require the view manager to catch both kinds, since a handler for std::exception alone
        // would let the string through.
        throw "Assert failed at somewhere line 1: \"thrown\"";
    }
    void draw(AM_Context*) override { throw std::runtime_error("paint failed"); }
    int ticks = 0;
};

// One failing control must not stop the editor. The exception is caught by the view manager, which
// logs it with the control's name for the timer and with the exception's text for the paint.
TEST_F(DataGraphs, TheTickAndThePaintOutliveAControlThatThrows)
{
    qxr_test::TestViewMan* window = nullptr;
    open<qxr_test::TestViewMan>();
    // The cast is valid because open() was asked for this type in the line before.
    window = static_cast<qxr_test::TestViewMan*>(viewMan.get());
    window->useContext(400, 300);
    ThrowingControl& thrower = add<ThrowingControl>({10, 10, 20, 20});
    thrower.setEditMode(false);
    // Brings the list of controls that receive ticks up to date after the thrower was added; the
    // count of 2 below confirms that it was reached.
    viewMan->updateTimerChain();
    LogCapture log;
    EXPECT_NO_THROW(viewMan->timer());
    // A second tick is needed: a re-entry flag left set by the first exception would make every
    // later tick return at once, without any error to see.
    EXPECT_NO_THROW(viewMan->timer()) << "the tick's re-entry flag was cleared";
    EXPECT_EQ(thrower.ticks, 2);
    EXPECT_TRUE(log.contains("ALERT! exception in the timer of " + std::string(thrower.getName()) +
                             ": Assert failed at somewhere"))
        << log.text();
    EXPECT_NO_THROW(viewMan->redrawAll());
    EXPECT_TRUE(log.contains("ALERT! exception in the editor's paint: paint failed"));
}

// The ticks (counted from 0) of `ticks` ticks on which the graph rendered;
// change says whether the activity value changes on a tick.
std::vector<int> renderTicks(qxr_test::FakeProvider& provider, AM_View_DataGraph& g, int ticks,
                             const std::function<bool(int)>& change, int32_t activity)
{
    // Detects a render by comparing the graph's render counter around each tick, so it needs no
    // knowledge of the timer's internal counters.
    std::vector<int> rendered;
    // Starts from the current value, so a repeated call goes on from there and each change writes
    // a value different from the last.
    float v = provider.value(activity);
    for (int i = 0; i < ticks; ++i)
    {
        // The value is changed before the tick, so the graph can notice it on the same tick i that
        // is reported.
        if (change(i))
        {
            v += 1.0f;
            provider.setValue(activity, v);
        }
        const uint32_t before = g.getRenderCount();
        g.timer();
        if (g.getRenderCount() != before)
            rendered.push_back(i);
    }
    return rendered;
}

// Distances between neighbouring renders: ticks 1, 4 and 7 give 3 and 3. With fewer than two
// renders the result is empty, so a caller has to check the number of renders first.
std::vector<int> gaps(const std::vector<int>& ticks)
{
    std::vector<int> out;
    for (size_t i = 1; i < ticks.size(); ++i)
        out.push_back(ticks[i] - ticks[i - 1]);
    return out;
}

// The timer slows down in two independent ways: by mode, where eco skips every other tick, and by
// the activity port, where an unchanged value means standby. A graph without that port cannot tell
// whether anything happens and so keeps the active pace.
TEST_F(DataGraphs, TheTimerRendersByModeActivityAndTheActivityPort)
{
    open();
    put<uint8_t>(trace, 0, std::vector<uint8_t>(512, 128));
    struct Row
    {
        int32_t mode;
        bool activityPort;
        bool changing;
        int gap;
    };
    // The last column is the distance between renders in ticks. Standby gives 3 in fast and eco
    // alike; with activity eco gives 2 and the others 1.
    const Row rows[] = {
        {AM_View_DataGraph::kFast, true, false, 3}, {AM_View_DataGraph::kEco, true, false, 3},
        {AM_View_DataGraph::kFast, true, true, 1},  {AM_View_DataGraph::kGlow, true, true, 1},
        {AM_View_DataGraph::kEco, true, true, 2},   {AM_View_DataGraph::kFast, false, false, 1},
        {AM_View_DataGraph::kEco, false, false, 2},
    };
    for (const Row& row : rows)
    {
        AM_View_DataGraph::setGraphMode(row.mode);
        AM_View_DataGraph& g = graph();
        bind(g, AM_View_DataGraph::kScopePort, trace);
        if (row.activityPort)
            bind(g, AM_View_DataGraph::kUpdatePort, update);
        // The first 12 ticks are thrown away. A new graph still has redraws left before standby,
        // and they would mix distances of 1 with the 3 expected of an idle graph.
        renderTicks(
            provider, g, 12, [&](int) { return row.changing; }, update);
        const std::vector<int> rendered = renderTicks(
            provider, g, 12, [&](int) { return row.changing; }, update);
        // Two renders make one distance; with fewer the loop below would check nothing and pass.
        ASSERT_GE(rendered.size(), 2u);
        for (int gap : gaps(rendered))
            EXPECT_EQ(gap, row.gap) << "mode " << row.mode << " port " << row.activityPort
                                    << " changing " << row.changing;
    }
}

// One change of the activity value starts a countdown of full-rate redraws, after which the graph
// returns to every third tick. The count includes the render on the tick of the change.
TEST_F(DataGraphs, AnActivityChangeKeepsTheGraphRenderingForTheRedrawsBeforeStandby)
{
    open();
    put<uint8_t>(trace, 0, std::vector<uint8_t>(512, 128));
    // With 5 redraws the graph renders on ticks 0 to 4 and then on 7 and 10; with 2 on ticks 0 and
    // 1 and then on 4, 7 and 10. The idle cadence is counted from the last of the fast renders.
    for (const auto& [redraws, expected] :
         {std::pair<const char*, std::vector<int>>{"5", {0, 1, 2, 3, 4, 7, 10}},
          {"2", {0, 1, 4, 7, 10}}})
    {
        AM_View_DataGraph& g = graph();
        g.setProperty("Redraws before Standby", 0, redraws);
        bind(g, AM_View_DataGraph::kScopePort, trace);
        bind(g, AM_View_DataGraph::kUpdatePort, update);
        // Idle, then up to a render of the idle cadence; the change comes on
        // the tick after it.
        renderTicks(
            provider, g, 12, [](int) { return false; }, update);
        // Ticks singly until a render happens, which fixes the phase of the idle cadence. The next
        // idle render would be three ticks away, so a render on the very next tick can only be due
        // to the change.
        while (renderTicks(
                   provider, g, 1, [](int) { return false; }, update)
                   .empty())
        {
        }
        EXPECT_EQ(renderTicks(
                      provider, g, 11, [](int i) { return i == 0; }, update),
                  expected)
            << redraws;
    }
}

// The texts of the last menu's entries that carry a command.
std::vector<std::string> entries(const MenuViewMan& menus)
{
    // Entry 0 of the menu is left out, as it carries no command. A mode's entry is therefore its
    // number plus 1: glow, mode 2, is entry 3.
    std::vector<std::string> texts;
    const MenuViewMan::Shown& shown = menus.lastMenu();
    for (size_t i = 1; i < shown.texts.size(); ++i)
        texts.push_back(shown.texts[i]);
    return texts;
}

// Fire and wind need the scope's port, so the list ends at glow for other graphs. The mode itself
// is shared by all graphs, which is why it is set and read through static functions.
TEST_F(DataGraphs, TheModeMenuOffersFireAndWindOnlyWithTheScopePort)
{
    open<MenuViewMan>();
    nameProduct();
    auto& menus = static_cast<MenuViewMan&>(*viewMan);
    AM_View_DataGraph& curvesOnly = graph();
    bind(curvesOnly, AM_View_DataGraph::kValuePort, curve);
    AM_View_DataGraph::setGraphMode(AM_View_DataGraph::kGlow);
    // Button 2 opens the menu. No choice is queued for this first one, so it is only recorded.
    curvesOnly.mouseDown({5, 5}, 2);
    EXPECT_EQ(entries(menus), (std::vector<std::string>{"eco", "fast", "glow"}));
    EXPECT_NE(menus.lastMenu().flagsOf("glow") & AM_Menu::Flag::kChecked, 0u);
    EXPECT_EQ(menus.lastMenu().flagsOf("eco") & AM_Menu::Flag::kChecked, 0u);
    const AM_MenuEntry& glow = menus.lastMenu().entries[3];
    // The command holds 50 plus the mode in its upper 16 bits and 5 in the lower: glow gives 52 *
    // 65536 + 5 = 3407877.
    EXPECT_EQ(glow.command, ((50 + 2) << 16) | 5);

    AM_View_DataGraph& scope = graph();
    bind(scope, AM_View_DataGraph::kScopePort, trace);
    // Queued before the press, because the menu answers within mouseDown.
    menus.choices.push_back("fire");
    scope.mouseDown({5, 5}, 2);
    EXPECT_EQ(entries(menus), (std::vector<std::string>{"eco", "fast", "glow", "fire", "wind"}));
    EXPECT_EQ(AM_View_DataGraph::getGraphMode(), AM_View_DataGraph::kFire);
    // The choice is also stored as a preference, by its text and not by its number.
    const char* stored = viewMan->getPreference("DataGraph", "Graph Mode", 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored, "fire");
}

// A press on a graph edits no parameter: the mode menu of a spectrum that
// plays on leaves no step of the history (undo would write an old spectrum
// and skip the user's last edit), and no press tells the host that an edit
// of a bound selector began.
TEST_F(DataGraphs, APressOnAGraphOpensNoGestureAndNoStepOfTheHistory)
{
    open<MenuViewMan>();
    nameProduct();
    auto& menus = static_cast<MenuViewMan&>(*viewMan);
    AM_View_DataGraph& analyser = graph({100, 100, 200, 100});
    bind(analyser, AM_View_DataGraph::kSpectrumPort, spectrum);
    // The source selector is published to the host, so a gesture begun on it by a press would be
    // visible in provider.gestures.
    provider.getParamInfo(sources[0], false)->flags |= AM_ParamFlag::kPublished;
    bind(analyser, AM_View_DataGraph::kFirstSourcePort, sources[0]);
    // The analyser writes a new spectrum while the menu is up.
    menus.whileShown = [&] { spectrumBlock(2048, 48000.0f, 9.0f); };
    menus.choices.push_back("glow");
    // First the button that opens the menu, then the ordinary one. Both go through the view
    // manager, since it is the view manager that opens gestures and undo steps around a press.
    for (uint32_t button : {2u, 0u})
    {
        AM_Point at{150, 150};
        viewMan->handleMouseDown(at, button);
        viewMan->handleMouseUp(at);
    }
    EXPECT_EQ(AM_View_DataGraph::getGraphMode(), AM_View_DataGraph::kGlow);
    // The history must not even have been created.
    EXPECT_EQ(viewMan->getUndoHistory(), nullptr);
    EXPECT_TRUE(provider.gestures.empty());
}

TEST_F(DataGraphs, AModeCommandPastTheOfferedModesIsHandledAndChangesNothing)
{
    open<MenuViewMan>();
    nameProduct();
    AM_View_DataGraph& g = graph();
    bind(g, AM_View_DataGraph::kValuePort, curve);
    AM_View_DataGraph::setGraphMode(AM_View_DataGraph::kFast);
    // Without the scope port three modes are offered, 0 to 2. Indices 3 and 4 are real modes that
    // this graph does not offer, 5 and 9 are no modes at all; all four are treated alike.
    for (int32_t index : {3, 4, 5, 9})
    {
        AM_MenuEntry entry;
        entry.command = ((50 + index) << 16) | 5;
        // The command is still reported as handled, so that it is not passed on to another handler
        // that might read the number differently.
        EXPECT_TRUE(g.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &entry)) << index;
        EXPECT_EQ(AM_View_DataGraph::getGraphMode(), AM_View_DataGraph::kFast) << index;
    }
    // Has to come before the valid command below: a refused mode must leave no stored preference
    // behind.
    EXPECT_EQ(viewMan->getPreference("DataGraph", "Graph Mode", 0), nullptr);
    AM_MenuEntry glow;
    glow.command = ((50 + 2) << 16) | 5;
    EXPECT_TRUE(g.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &glow));
    EXPECT_EQ(AM_View_DataGraph::getGraphMode(), AM_View_DataGraph::kGlow);
}

// The mode is found by comparing the text with the names of the modes, including case. A text that
// matches none leaves the mode as it is and does not reset it to a default.
TEST_F(DataGraphs, ThePreferenceTextSelectsTheFirstEqualModeAndAnUnknownOneLeavesIt)
{
    open();
    nameProduct();
    AM_View_DataGraph& g = graph();
    // Starts from a mode other than the one to be read, so that the change can be seen. The graph
    // has no scope port, yet fire is accepted: the limit on the menu does not apply to the
    // preference.
    AM_View_DataGraph::setGraphMode(AM_View_DataGraph::kEco);
    viewMan->setPreference("DataGraph", "Graph Mode", "fire", 0, 1, false);
    g.readGraphModePreference();
    EXPECT_EQ(AM_View_DataGraph::getGraphMode(), AM_View_DataGraph::kFire);
    // Something unrelated, an empty text and a mode name with the wrong case.
    for (const char* unknown : {"storm", "", "Fire"})
    {
        viewMan->setPreference("DataGraph", "Graph Mode", unknown, 0, 1, false);
        g.readGraphModePreference();
        EXPECT_EQ(AM_View_DataGraph::getGraphMode(), AM_View_DataGraph::kFire) << unknown;
    }
}

// The preferences refer to the graph's row by pointer, so the row must not belong to a graph or an
// editor. The test takes its address from one editor, destroys that editor and expects the same
// address from the next.
TEST_F(DataGraphs, ThePreferenceRowOutlivesEveryGraphAndDefaultsToGlow)
{
    open();
    nameProduct();
    AM_View_DataGraph& first = graph();
    std::vector<const AM_PrefDefault*> rows;
    first.collectPreferences(rows);
    ASSERT_EQ(rows.size(), 1u);
    const AM_PrefDefault* row = rows[0];
    EXPECT_STREQ(row->section.c_str(), "DataGraph");
    EXPECT_STREQ(row->key.c_str(), "Graph Mode");
    EXPECT_STREQ(row->defaultValue.c_str(), "glow");
    EXPECT_STREQ(row->options[0].c_str(), "eco");
    // The whole editor with its graph goes; a second editor's graph
    // registers the same row, which must still be there.
    viewMan->beforeDelete();
    viewMan.reset();
    open();
    nameProduct();
    AM_View_DataGraph& second = graph();
    std::vector<const AM_PrefDefault*> offered;
    // Adds the row to the list and makes the graph a listener, without which the change below
    // would not reach it.
    second.registerPreferenceListeners(false, offered);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], row);
    EXPECT_STREQ(offered[0]->options[2].c_str(), "glow");
    // Nothing was stored in this editor, so the answer is the row's default.
    EXPECT_STREQ(viewMan->getPreference("DataGraph", "Graph Mode", 0), "glow");
    LogCapture log;
    // A change made by the user is passed on to the listeners, so the mode follows without a call
    // of readGraphModePreference().
    viewMan->setUserPreference("DataGraph", "Graph Mode", "wind", 0, 1);
    EXPECT_TRUE(log.contains("notifyPreferenceChanged " + std::string(second.getName()) +
                             " DataGraph, Graph Mode"))
        << log.text();
    EXPECT_EQ(AM_View_DataGraph::getGraphMode(), AM_View_DataGraph::kWind);
}

// A graph deleted in the skin editor lives on in its undo step; once the
// step is dropped (the history flushed, as closing one of two editors does
// while the other keeps the preferences) a change of the preference reaches
// only the graphs that are left.
TEST_F(DataGraphs, AGraphWhoseDeletionStepIsDroppedHearsNoMorePreferenceChanges)
{
    open();
    nameProduct();
    AM_View_DataGraph& kept = graph({0, 100, 200, 100});
    std::vector<const AM_PrefDefault*> offered;
    kept.registerPreferenceListeners(false, offered);
    // Copied, as it is needed for the log text after the other graphs are gone.
    const std::string keptName = kept.getName();
    // Several rounds, so that an entry left behind by any deletion would show up in the list.
    for (int round = 0; round < 3; ++round)
    {
        AM_View_DataGraph& gone = graph();
        gone.registerPreferenceListeners(false, offered);
        // The deletion only moves the graph into an undo step. endUndo() closes the step and
        // flushUndoHistory() drops it, and with it the graph; the reference must not be used after
        // that.
        gone.deleteControl();
        viewMan->endUndo();
        viewMan->flushUndoHistory();
    }
    const AM_PrefRec* record =
        viewMan->getPreferencesView()->getSetupPreferences("DataGraph", "Graph Mode", 0);
    ASSERT_NE(record, nullptr);
    // The list is compared whole, not just searched for the surviving graph: a leftover entry
    // would be a pointer to a destroyed object, and the next change of the preference would call
    // it.
    EXPECT_EQ(record->ui.listeners,
              std::vector<AM_View_IPreferenceListener*>{static_cast<AM_ViewControl*>(&kept)})
        << "the record keeps no listener of a deleted graph";
    LogCapture log;
    viewMan->setUserPreference("DataGraph", "Graph Mode", "wind", 0, 1);
    EXPECT_TRUE(log.contains("notifyPreferenceChanged " + keptName + " DataGraph, Graph Mode"))
        << log.text();
    EXPECT_EQ(AM_View_DataGraph::getGraphMode(), AM_View_DataGraph::kWind);
}

// A theme chosen in the editor replaces the skin's controls: the new
// skin's graphs hear the preference as the first skin's did, and the
// controls that went hear nothing.
TEST_F(DataGraphs, TheGraphsOfAChosenThemeHearThePreference)
{
    // The graphs are created by the skin's script here and not by the test, which shows that
    // loading a theme registers them as listeners and that replacing it removes them.
    open();
    nameProduct();
    viewMan->setUpTopControl({0, 0, 1200, 600});
    qxr_test::TempDir folder;
    // Two themes that differ only in the name of their graph, so the log and the search by name
    // tell which one is alive.
    for (const char* theme : {"Day", "Night"})
    {
        const std::string script = folder.file(std::string(theme) + "/Scripts/QuintarXR.txt");
        ASSERT_TRUE(qxr_test::writeFile(script, std::string("CONTROL type='DataGraph' name='") +
                                                    theme +
                                                    "Graph' bounds='0 0 200 100' parent='root'\n"));
        viewMan->addTheme(script, theme, theme[0] == 'D' ? 1 : 2, false);
    }
    // Loads Day and then Night. The second load replaces the controls of the first, including a
    // graph that was already registered.
    for (int32_t theme : {0, 1})
    {
        viewMan->selectTheme(theme);
        ASSERT_NE(viewMan->loadTheme(theme), nullptr);
    }
    auto* night =
        dynamic_cast<AM_View_DataGraph*>(viewMan->getRootPane()->findDescendant("NightGraph"));
    ASSERT_NE(night, nullptr);
    const AM_PrefRec* record =
        viewMan->getPreferencesView()->getSetupPreferences("DataGraph", "Graph Mode", 0);
    ASSERT_NE(record, nullptr);
    // Only the graph of the theme loaded last may be left in the list.
    EXPECT_EQ(record->ui.listeners,
              std::vector<AM_View_IPreferenceListener*>{static_cast<AM_ViewControl*>(night)});
    LogCapture log;
    viewMan->setUserPreference("DataGraph", "Graph Mode", "wind", 0, 1);
    EXPECT_TRUE(log.contains("notifyPreferenceChanged NightGraph DataGraph, Graph Mode"))
        << log.text();
}

// Two rules choose the port for a dropped source: one whose value is 0 is free and taken first; if
// none is free, the ports are used in turn.
TEST_F(DataGraphs, SourcesFillAPortHoldingZeroFirstThenGoRoundRobin)
{
    open();
    AM_View_DataGraph& g = graph();
    for (int32_t s = 0; s < 4; ++s)
    {
        bind(g, AM_View_DataGraph::kFirstSourcePort + s, sources[s]);
        provider.setValue(sources[s], 1.0f);
    }
    // Frees the third port only. A plain rotation would begin with the first one, so the two rules
    // give different results.
    provider.setValue(sources[2], 0.0f);
    LogCapture log;
    g.assignScopeSource(3.0f);
    EXPECT_EQ(provider.value(sources[2]), 3.0f) << "the port holding 0 first";
    EXPECT_TRUE(log.contains("v 0")) << log.text();
    std::vector<float> before(4);
    std::vector<int32_t> order;
    // Each value differs from what its port holds at that moment, as the port is recognised by its
    // change. The ports start at 1, 1, 3, 1; the drops make them 2, 3, 2, 3, and the fifth turns
    // the first port from 2 to 3.
    const float values[] = {2.0f, 3.0f, 2.0f, 3.0f, 3.0f};
    for (int drop = 0; drop < 5; ++drop)
    {
        for (int32_t s = 0; s < 4; ++s)
            before[static_cast<size_t>(s)] = provider.value(sources[s]);
        g.assignScopeSource(values[drop]);
        for (int32_t s = 0; s < 4; ++s)
            if (provider.value(sources[s]) != before[static_cast<size_t>(s)])
                order.push_back(s);
    }
    // The rotation begins at port 0, so filling the free port did not advance it, and it wraps
    // after the fourth.
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 0}));
    const std::vector<float> held = {provider.value(sources[0]), provider.value(sources[1])};
    g.assignScopeSource(-1.0f);
    EXPECT_EQ(provider.value(sources[0]), held[0]) << "a negative value does nothing";
}

// A source arrives either by name or as the index of a parameter. In both cases it has to be
// turned into an entry of the selector's list of value names, and the entry's number is what the
// port receives.
TEST_F(DataGraphs, DropsNeedASourcePortAndFindTheDroppedParameterAmongTheValueNames)
{
    open();
    provider.setSourceNames({"none", "LFO 1", "Env 1"});
    AM_View_DataGraph& g = graph();
    int32_t traceIndex = trace;
    int32_t curveIndex = curve;
    EXPECT_FALSE(g.canAcceptModSource(0, "LFO 1", nullptr)) << "no source port connected";
    bind(g, AM_View_DataGraph::kFirstSourcePort, sources[0]);
    provider.setValue(sources[0], 0.0f);
    EXPECT_TRUE(g.canAcceptModSource(0, "LFO 1", nullptr));
    // An index is accepted according to the parameter's flags: the scope's trace carries the bit,
    // the curve does not.
    EXPECT_TRUE(g.canAcceptModSource(4, nullptr, &traceIndex)) << "its flags hold 0x10000";
    EXPECT_FALSE(g.canAcceptModSource(4, nullptr, &curveIndex));
    LogCapture log;
    g.assignModSource(0, "Env 1", nullptr);
    EXPECT_TRUE(log.contains("AM_View_DataGraph figure out assigning Env 1"));
    // "Env 1" is the third name, entry 2.
    EXPECT_EQ(provider.value(sources[0]), 2.0f);
    // Frees the port again, so that the second drop meets the same state as the first.
    provider.setValue(sources[0], 0.0f);
    g.assignModSource(4, nullptr, &traceIndex);
    // The three names are entries 0 to 2, so the trace is found as entry 3 under its group and
    // name.
    EXPECT_TRUE(log.contains("Entry 3 - Scope:Trace")) << log.text();
    EXPECT_EQ(provider.value(sources[0]), 3.0f);
}

// A source dragged from a modulation assigner onto the graph, or a
// parameter beamed onto it, is an edit of the source selector: one step of
// the history, closed by the release that dropped it.
TEST_F(DataGraphs, ADroppedSourceIsOneStepOfTheHistory)
{
    // The source port is written during the release and not by a control under the press, so the
    // test checks that the drop still ends up in one closed step.
    open();
    provider.setSourceNames({"none", "LFO 1", "Env 1"});
    AM_View_DataGraph& g = graph({100, 100, 200, 100});
    bind(g, AM_View_DataGraph::kFirstSourcePort, sources[0]);
    // A second source port that holds 0, while the first is set to 1 and so is taken.
    bind(g, AM_View_DataGraph::kFirstSourcePort + 1, sources[1]);
    set(sources[0], 1.0f);
    auto& assigner = add<AM_View_ModAssigner>({10, 10, 64, 12});
    assigner.setEditMode(false);
    assigner.setModSource("Env 1");
    // A point inside the assigner, which covers x 10 to 74 and y 10 to 22; the release at (150,
    // 150) is inside the graph.
    AM_Point at{42, 16};
    viewMan->handleMouseDown(at, 0);
    viewMan->handleMouseDrag({150, 150});
    viewMan->handleMouseUp({150, 150});
    ASSERT_EQ(provider.value(sources[1]), 2.0f) << "the port holding 0 takes the source";
    // No step is left open after the release; an open one would swallow the next edit.
    EXPECT_EQ(viewMan->getPendingUndo(), nullptr);
    viewMan->undo();
    EXPECT_EQ(provider.value(sources[1]), 0.0f);
    // The undo touches only the port that the drop changed.
    EXPECT_EQ(provider.value(sources[0]), 1.0f);
    viewMan->redo();
    EXPECT_EQ(provider.value(sources[1]), 2.0f);
}

// "Poly Yoff" starts at 1.2 while its descriptor default is 1: a graph set
// to 1 writes that value into the skin, or reading the skin back would give
// 1.2.
TEST_F(DataGraphs, APolyYoffOfOneSurvivesTheSkinsWriteBack)
{
    open();
    // Reads the value through the property descriptors, the same way the skin's writer gets at it,
    // and returns -1 if there is no such property.
    const auto polyYoff = [](AM_View_DataGraph& g)
    {
        AM_View_Property d[iView_PropertyInterface::kMaxDescriptors];
        const int32_t n = g.getPropertyDescriptors(d);
        for (int32_t i = 0; i < n; ++i)
            if (std::string(d[i].name) == "Poly Yoff")
                return *static_cast<const float*>(d[i].value);
        return -1.0f;
    };
    AM_View_DataGraph& fresh = graph();
    EXPECT_FLOAT_EQ(polyYoff(fresh), 1.2f);
    std::string untouched;
    // An untouched graph writes its 1.2 too, because that differs from the descriptor's default of
    // 1.
    fresh.outputProperties(&untouched);
    EXPECT_NE(untouched.find("name='Poly Yoff' id='0' value='1.20'"), std::string::npos)
        << untouched;

    AM_View_DataGraph& written = graph();
    written.setProperty("Poly Yoff", 0, "1");
    std::string script;
    written.outputProperties(&script);
    const std::string line = "name='Poly Yoff' id='0' value='";
    const size_t at = script.find(line);
    // This is the critical case: the value equals the descriptor's default, and a writer that
    // leaves out defaults would drop the line.
    ASSERT_NE(at, std::string::npos) << script;
    AM_View_DataGraph& read = graph();
    // Cuts out the text between the quotes and gives it to a new graph, which starts at 1.2; only
    // a property that was really written can bring it to 1.
    const size_t value = at + line.size();
    read.setProperty("Poly Yoff", 0,
                     script.substr(value, script.find('\'', value) - value).c_str());
    EXPECT_FLOAT_EQ(polyYoff(read), 1.0f);
}

TEST_F(DataGraphs, TheWheelStepsPort12ByOneWithinItsRange)
{
    open();
    AM_View_DataGraph& g = graph();
    g.mouseWheel(1, 0);
    EXPECT_TRUE(provider.edits.empty()) << "nothing without the port";
    bind(g, AM_View_DataGraph::kWheelPort, wheel);
    set(wheel, 9.0f);
    // The first notch takes 9 to 10, the upper end. The other two, one of them with a delta of 3,
    // must leave it there.
    for (int32_t delta : {1, 3, 1})
        g.mouseWheel(delta, 0);
    EXPECT_EQ(provider.value(wheel), 10.0f);
    set(wheel, 0.5f);
    // 0.5 - 1 would be -0.5 and is held at 0; the delta of 0 that follows is no movement.
    g.mouseWheel(-1, 0);
    g.mouseWheel(0, 0);
    EXPECT_EQ(provider.value(wheel), 0.0f);
}

// A notch past either end of the wheel value's range changes nothing: the
// host hears no gesture or value of it (a host in a touch mode would record
// one), and the history gets no step; a run that moves the value is one
// gesture and one step.
TEST_F(DataGraphs, AWheelNotchPastTheRangesEndIsNoEdit)
{
    open();
    AM_View_DataGraph& g = graph({100, 100, 200, 100});
    bind(g, AM_View_DataGraph::kWheelPort, wheel);
    const AM_Point at{150, 150};
    // At each end the wheel is turned outwards: up at 10, down at 0.
    for (const float end : {10.0f, 0.0f})
    {
        set(wheel, end);
        // The setup itself may have recorded an edit, which must not be taken for one made by the
        // wheel.
        provider.edits.clear();
        viewMan->handleMouseWheel(at, 0, end > 0.0f ? 1.0f : -1.0f);
        // Ends the run of notches that would otherwise stay open waiting for more; a gesture or
        // step belonging to it would show up by now.
        viewMan->endOpenWheelGesture();
        EXPECT_EQ(provider.value(wheel), end);
        EXPECT_TRUE(provider.edits.empty()) << "at " << end;
        EXPECT_TRUE(provider.gestures.empty()) << "at " << end;
        EXPECT_FALSE(viewMan->canUndo()) << "at " << end;
    }
    // The value is 0 here, left by the last pass of the loop. Two notches take it to 2 within a
    // single run.
    viewMan->handleMouseWheel(at, 0, 1.0f);
    viewMan->handleMouseWheel(at, 0, 1.0f);
    viewMan->endOpenWheelGesture();
    ASSERT_EQ(provider.value(wheel), 2.0f);
    const std::vector<std::string> gestures = {"begin " + std::to_string(wheel),
                                               "end " + std::to_string(wheel)};
    // One begin and one end for the two notches; a pair for each would make the host see two
    // edits.
    EXPECT_EQ(provider.gestures, gestures);
    viewMan->undo();
    // A single undo goes back over both notches to 0, and nothing is left to undo after it.
    EXPECT_EQ(provider.value(wheel), 0.0f);
    EXPECT_FALSE(viewMan->canUndo());
}

} // namespace
