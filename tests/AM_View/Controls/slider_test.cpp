// The slider and the fader box over a fake engine: the pixel step, stepped
// and handle mappings, the press's choice of straight, relative and fine
// drags, hundredths, the iterative mode with its undo, snap points, layer
// selection and panes that go, return to zero, the wheel, the value bar,
// script lines, and the fader box's cells, highlight and port values.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/AM_View_Slider.h"
#include "AM_View/Controls/MenuRig.h"
#include "AM_View/TestContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using qxr_test::LogCapture;

// A graphic of a natural size that paints nothing.
class SizedGraphic : public AM_Graphic
{
public:
    using AM_Graphic::AM_Graphic;
    void paint(AM_Context*, const AM_Rect&, float, float, float, AM_Colour*, AM_Colour*) override {}
};

// Modifier bits as the press, drag and wheel calls receive them. Shift asks for fine steps on a
// float parameter; the snap point test presses with Alt.
constexpr uint32_t kShift = 1;
constexpr uint32_t kAlt = 8;

// Holds one parameter for each kind of range the slider maps differently: short and long float
// ranges, integers of two to five values, a data block and a meter. Tests name a parameter by its
// id member and read results back from the provider, so they check what the engine received and
// not only what the slider shows.
class Sliders : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        const int32_t module = provider.addModule("Osc1");
        // The default of 0.25 is relied on below: return to zero goes back to it, and the
        // hundredths test checks that a press leaves it alone.
        unit = id(provider.addParameter(module, "Level", AM_ParamType::kFloat, 0, 1, 0.25f));
        midi = id(provider.addParameter(module, "Note", AM_ParamType::kFloat, 0, 127, 0));
        wide = id(provider.addParameter(module, "Freq", AM_ParamType::kFloat, 0, 1000, 0));
        four = id(provider.addParameter(module, "Mode", AM_ParamType::kInteger, 0, 3, 0));
        toggle = id(provider.addParameter(module, "On", AM_ParamType::kInteger, 0, 1, 0));
        three = id(provider.addParameter(module, "Voice", AM_ParamType::kInteger, 0, 2, 0));
        // The block is used as 400 bytes, which must hold kSnapPoints records and the eight-byte
        // count that writeSnapPoints puts right behind them.
        snaps = id(provider.addParameter(module, "Snaps", AM_ParamType::kDataBlock, 0, 400, 0));
        hilite = id(provider.addParameter(module, "Step", AM_ParamType::kMeter, 0, 64, 0));
        // The minimum lies below zero, so a step's index and its value differ: index 0 is -2 and
        // index 4 is 2.
        bipolar = id(provider.addParameter(module, "Trans", AM_ParamType::kInteger, -2, 2, 0));
        wave = id(provider.addParameter(module, "Wave", AM_ParamType::kInteger, 0, 2, 0));
        provider.setValueNames(wave, {"Saw", "Square", "Sine"});
        openMenus();
    }
    AM_View_Slider& slider(int32_t parameter, const AM_Rect& rect, bool vertical)
    {
        AM_View_Slider& s = bound<AM_View_Slider>(parameter, rect);
        s.setVertical(vertical);
        return s;
    }
    // The size is set before the graphic is registered with the view manager. Only the proportions
    // matter to the tests, as the slider scales its handle from them.
    AM_Graphic* handleGraphic(float w, float h)
    {
        auto* g = new SizedGraphic(viewMan.get(), 0);
        g->setWidth(w);
        g->setHeight(h);
        viewMan->addGraphic(g);
        return g;
    }
    // Writes the records and the count into the snap block.
    void writeSnapPoints(const std::vector<float>& positions, uint64_t count)
    {
        // Casting the const away writes straight into the engine's storage, so the block changes
        // without a setValue call, as when an engine fills its own data.
        auto* block = static_cast<uint8_t*>(const_cast<void*>(provider.getValuePointer(snaps)));
        // Clearing the whole block keeps records of an earlier call from showing through when a
        // test writes a shorter list.
        std::memset(block, 0, 400);
        for (size_t i = 0; i < positions.size() && i < AM_View_Slider::kSnapPoints; ++i)
        {
            AM_View_Slider::SnapPoint p{};
            p.position = positions[i];
            std::snprintf(p.name, sizeof p.name, "P%d", static_cast<int>(i));
            // Copied as bytes because the block is plain storage, not an array of SnapPoint
            // objects.
            std::memcpy(block + i * sizeof p, &p, sizeof p);
        }
        // The count is independent of the number of positions, so a test can list more records
        // than there are, such as 1000 with sixteen written.
        std::memcpy(block + AM_View_Slider::kSnapPoints * sizeof(AM_View_Slider::SnapPoint), &count,
                    sizeof count);
    }

    int32_t wave = 0;
    int32_t unit = 0;
    int32_t midi = 0;
    int32_t wide = 0;
    int32_t four = 0;
    int32_t toggle = 0;
    int32_t three = 0;
    int32_t snaps = 0;
    int32_t hilite = 0;
    int32_t bipolar = 0;
};

// A slider whose travel a driving control set narrower than its parameter's
// range: a '+' at the travel's top, or a '-' at its bottom, is no edit (the
// host hears no value and the history gains no step), and a typed number
// beyond the travel stops at its end.
TEST_F(Sliders, KeysStayWithinATravelNarrowerThanTheParameter)
{
    AM_View_Slider& s = slider(midi, {10, 10, 20, 100}, true);
    // The parameter runs to 127 but the travel ends at 64, so a '+' at 64 would still be a valid
    // value for the parameter; only the travel can hold it back.
    s.setTravel(0, 64, 0, 0);
    const auto hostSets = [&](float v)
    {
        provider.setValue(midi, v);
        s.setParameterValue(0, &v);
    };
    viewMan->setCurrentControl(&s);
    for (const auto& [at, key] : {std::pair{64.0f, '+'}, {0.0f, '-'}})
    {
        hostSets(at);
        // Cleared after the host's change, so whatever is in the list afterwards comes from the
        // key alone.
        provider.edits.clear();
        const AM_UndoObject* last = viewMan->getUndoHistory();
        viewMan->handleKeyEvent(key, 0);
        // Closes a key step that might still be open, so that a step the key had made would be in
        // the history before the comparison.
        viewMan->endKeyStep();
        EXPECT_FLOAT_EQ(provider.value(midi), at) << key;
        // The message is evaluated only when the expectation fails, and then the list is not
        // empty, so front() has an element to return.
        EXPECT_TRUE(provider.edits.empty()) << key << " " << provider.edits.front();
        EXPECT_EQ(viewMan->getUndoHistory(), last) << key;
    }
    // From 10, the digits 1, 0, 0 and the return key enter 100, which is below the parameter's 127
    // but beyond the travel's 64.
    hostSets(10);
    for (const char key : {'1', '0', '0', '\r'})
        viewMan->handleKeyEvent(key, 0);
    EXPECT_FLOAT_EQ(provider.value(midi), 64.0f) << "a typed 100 stops at the travel's top";
}

TEST_F(Sliders, ThePixelStepIsARoundNumberForTheTravel)
{
    struct Case
    {
        int32_t parameter;
        float pixels;
        float step;
    };
    const Case cases[] = {{midi, 101, 1}, {wide, 100, 10},   {unit, 60, 0.01f},
                          {midi, 127, 1}, {wide, 300, 2.5f}, {unit, 10, 0.05f}};
    for (const Case& c : cases)
    {
        AM_View_Slider& s = slider(c.parameter, {0, 0, c.pixels, 20}, false);
        EXPECT_FLOAT_EQ(s.getPixelStep(), c.step) << c.pixels;
    }
}

// The width is divided by the number of values, not by the range. Four values over 100 pixels get
// 25 each, so x = 24 is still 0 and x = 25 is 1. Five values get 20 each, so x = 20 is index 1,
// which is -2 + 1 = -1. At x = 100 the division would give one index too many, and the last value
// is kept.
TEST_F(Sliders, ASteppedSliderGivesEveryValueAnEqualShare)
{
    const struct
    {
        int32_t parameter;
        float x;
        float value;
    } cases[] = {{four, 0, 0},     {four, 24, 0},     {four, 25, 1},     {four, 49, 1},
                 {four, 50, 2},    {four, 74, 2},     {four, 75, 3},     {four, 100, 3},
                 {bipolar, 0, -2}, {bipolar, 19, -2}, {bipolar, 20, -1}, {bipolar, 39, -1},
                 {bipolar, 40, 0}, {bipolar, 59, 0},  {bipolar, 60, 1},  {bipolar, 79, 1},
                 {bipolar, 80, 2}, {bipolar, 100, 2}};
    // The two sliders lie at different heights, and each press is taken 10 below its slider's top,
    // in the middle of its 20 pixels.
    AM_View_Slider& zeroUp = slider(four, {0, 0, 100, 20}, false);
    AM_View_Slider& aroundZero = slider(bipolar, {0, 30, 100, 20}, false);
    for (const auto& c : cases)
    {
        AM_View_Slider& s = c.parameter == four ? zeroUp : aroundZero;
        const AM_Point at{c.x, s.getRect()->y + 10};
        s.mouseDown(at, 0);
        s.mouseUp(at, 0);
        EXPECT_FLOAT_EQ(provider.value(c.parameter), c.value) << c.x;
    }
}

TEST_F(Sliders, TheWheelStepsAnIntegerByWholeValuesEvenWithShift)
{
    // Each case starts from 1, which leaves the bipolar parameter room for exactly one step up to
    // its maximum of 2. Shift makes the float step a hundredth, but an integer has no value
    // between 1 and 2 to stop at.
    const struct
    {
        int32_t parameter;
        uint32_t modifiers;
        float step;
    } cases[] = {{bipolar, kShift, 1}, {bipolar, 0, 1}, {midi, kShift, 0.01f}, {midi, 0, 1}};
    for (const auto& c : cases)
    {
        AM_View_Slider& s = slider(c.parameter, {0, 0, 100, 20}, false);
        set(c.parameter, 1);
        s.mouseWheel(1, c.modifiers);
        EXPECT_FLOAT_EQ(provider.value(c.parameter), 1 + c.step) << c.parameter;
        EXPECT_FLOAT_EQ(s.getSliderValue(), provider.value(c.parameter))
            << "the handle shows the parameter's value";
    }
}

// A stepped slider's value in the header follows a change from the host as
// it follows the slider's own step.
TEST_F(Sliders, TheHeaderShowsTheSteppedValueAChangeFromTheHostGives)
{
    AM_View_Slider& s = slider(four, {0, 0, 100, 20}, false);
    // The first notch takes the parameter from 0 to 1 and fills the header's hint. The same hint
    // pointer is read again after the host's change, so the record must be updated in place.
    s.mouseWheel(1, 0);
    const AM_ValueHint* hint = viewMan->getValueHint(0);
    ASSERT_STREQ(hint->valueText, "1");
    set(four, 3);
    EXPECT_STREQ(hint->valueText, "3");
    EXPECT_STREQ(hint->longName, "Mode");
}

// A look at the skin editor's menu of a slider, left without a choice,
// changes nothing: a stepped slider over named values goes on naming them
// in the header, and its port takes no formatter for the saved skin to
// write. "generic" is ticked still, the default a choice starts from.
TEST_F(Sliders, ALookAtTheEditMenuLeavesTheValueStringAsItWas)
{
    AM_View_Slider& s = slider(wave, {0, 0, 100, 20}, false);
    s.setEditMode(true);
    ASSERT_TRUE(s.buildContextMenu({}, true));
    const AM_MenuEntry* generic = menus().entry("generic");
    ASSERT_NE(generic, nullptr);
    EXPECT_NE(generic->flags & AM_Menu::Flag::kChecked, 0u);
    EXPECT_EQ(s.getPort(0)->formatter, nullptr);
    s.setEditMode(false);
    // The parameter starts at 0, so one notch gives 1, the second of the three names.
    s.mouseWheel(1, 0);
    EXPECT_STREQ(viewMan->getValueHint(0)->valueText, "Square");
}

// The 20 by 10 graphic is scaled to the slider's width of 24, which makes the handle 12 high. That
// leaves 103 - 12 = 91 pixels of travel, and half of it puts the handle's top at 20 + 45.5 = 65.5.
TEST_F(Sliders, TheHandleFollowsTheValueAtTheGraphicsAspect)
{
    AM_View_Slider& s = slider(unit, {10, 20, 24, 103}, true);
    s.setGraphic(handleGraphic(20, 10), 2);
    set(unit, 0.5f);
    // Asked for directly because nothing is drawn in this test.
    s.updateHandleRect();
    const AM_Rect& r = s.getHandleRect();
    EXPECT_FLOAT_EQ(r.h, 12) << "10 × 24 / 20";
    EXPECT_FLOAT_EQ(r.y, 20 + 0.5f * (103 - 12));
    EXPECT_FLOAT_EQ(r.x, 10);
    EXPECT_FLOAT_EQ(r.w, 24);
}

// The handle is 10 wide, so its middle travels 190 of the 200 pixels, starting at x = 5. A press
// beside it maps the position onto that travel; a press on it keeps the value and lets the drag
// add steps.
TEST_F(Sliders, APressBesideTheHandleJumpsAndOnTheHandleDragsRelatively)
{
    AM_View_Slider& s = slider(midi, {0, 0, 200, 24}, false);
    s.setGraphic(handleGraphic(10, 24), 2);
    LogCapture log;
    s.mouseDown({150, 12}, 0);
    EXPECT_TRUE(log.contains("click ain't in handle, we set a straight value"));
    EXPECT_TRUE(s.isStraightValue());
    EXPECT_FLOAT_EQ(provider.value(midi), 97) << "round(127 × (150 - 5) / 190)";
    s.mouseUp({150, 12}, 0);

    set(midi, 0);
    // Without this, the line logged by the first press would still be found by the next check.
    log.clear();
    // At value 0 the handle covers x from 0 to 10, so x = 5 is on it. Ten pixels of drag at 0.4
    // each then give 4.
    s.mouseDown({5, 12}, 0);
    EXPECT_FALSE(log.contains("straight value"));
    EXPECT_TRUE(s.isRelativeDrag());
    EXPECT_FLOAT_EQ(provider.value(midi), 0) << "no jump";
    EXPECT_FLOAT_EQ(s.getPixelStep(), 0.4f) << "127 over 190 pixels beside the handle";
    s.mouseDrag({15, 12}, 0);
    EXPECT_FLOAT_EQ(provider.value(midi), 4);
    s.mouseUp({15, 12}, 0);

    // With Shift the press does not jump, although x = 190 is far from the handle of value 4. The
    // drag counts from there: 30 pixels add 0.3.
    s.mouseDown({190, 12}, kShift);
    EXPECT_TRUE(s.isFineDrag());
    s.mouseDrag({220, 12}, kShift);
    EXPECT_FLOAT_EQ(provider.value(midi), 4.3f) << "0.01 per pixel";
    // 10190 pixels to the left of the press ask for about 102 below 4, far under the minimum.
    s.mouseDrag({-10000, 12}, kShift);
    EXPECT_FLOAT_EQ(provider.value(midi), 0) << "clamped";
}

TEST_F(Sliders, MoreThanAHundredPixelsPerUnitMapAbsolutelyInHundredths)
{
    AM_View_Slider& s = slider(unit, {0, 0, 24, 103}, true);
    s.mouseDown({12, 50}, 0);
    EXPECT_FLOAT_EQ(provider.value(unit), 0.25f) << "the press leaves the value";
    s.mouseDrag({12, 51}, 0);
    EXPECT_FLOAT_EQ(provider.value(unit), 0.5f) << "1 - 51/103 = 0.505 in hundredths";
}

// "Only Buttons" covers parameters of two values and "All" covers longer ones too; an unknown
// setting turns the mode off. Each press moves one value on and wraps from the maximum to the
// minimum, so three values go 1, 2, 0.
TEST_F(Sliders, TheIterativeModeStepsIntegerSlidersByClicks)
{
    AM_View_Slider& on = slider(toggle, {0, 0, 24, 103}, true);
    AM_View_Slider& voices = slider(three, {40, 0, 24, 103}, true);
    on.notifyPreferenceChanged("Iterative Mode", "Only Buttons");
    voices.notifyPreferenceChanged("Iterative Mode", "Only Buttons");
    EXPECT_TRUE(on.isIterative());
    EXPECT_FALSE(voices.isIterative()) << "three values drag normally";
    for (const float expected : {1.0f, 0.0f, 1.0f})
    {
        on.mouseDown({12, 100}, 0);
        EXPECT_FLOAT_EQ(provider.value(toggle), expected);
    }
    voices.notifyPreferenceChanged("Iterative Mode", "All");
    for (const float expected : {1.0f, 2.0f, 0.0f})
    {
        voices.mouseDown({52, 100}, 0);
        EXPECT_FLOAT_EQ(provider.value(three), expected);
    }
    voices.notifyPreferenceChanged("Iterative Mode", "bogus");
    EXPECT_FALSE(voices.isIterative());
}

// The first press gives 1 and the double click gives 2. Undo must pass through 1 on the way to 0;
// merged into one step, the two would fall straight back to 0.
TEST_F(Sliders, EachClickOfAnIterativeDoubleClickIsAStepOfTheHistory)
{
    AM_View_Slider& s = slider(three, {0, 0, 24, 103}, true);
    s.notifyPreferenceChanged("Iterative Mode", "All");
    AM_Point at{12, 50};
    viewMan->handleMouseDown(at, 0);
    viewMan->handleMouseUp(at);
    viewMan->handleDoubleClick(at, 0);
    ASSERT_FLOAT_EQ(provider.value(three), 2);
    for (const float expected : {1.0f, 0.0f})
    {
        viewMan->undo();
        EXPECT_FLOAT_EQ(provider.value(three), expected);
    }
}

TEST_F(Sliders, SnapPointsPullTheValueToTheNearerPointOrTheEnd)
{
    AM_View_Slider& s = slider(unit, {0, 0, 100, 20}, false);
    s.connectParameterPort(AM_View_Slider::kSnappingPort, provider.getParamInfo(snaps, false));
    writeSnapPoints({0.2f, 0.7f}, 2);
    // The count is checked after a press with Alt, by which time the slider has read the block. It
    // keeps the points sorted, so 0.7, written second, comes back as point 0.
    s.mouseDown({0, 10}, kAlt);
    s.mouseUp({0, 10}, 0);
    ASSERT_EQ(s.getSnapPointCount(), 2u);
    EXPECT_FLOAT_EQ(s.getSnapPoint(0).position, 0.7f) << "largest first";
    const struct
    {
        float v;
        float snapped;
    } cases[] = {{0.4f, 0.2f}, {0.45f, 0.2f}, {0.5f, 0.7f}, {0.9f, 1.0f}, {0.1f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(s.snapValue(c.v), c.snapped) << c.v;

    // A block that lists more records than it holds: the first sixteen.
    writeSnapPoints(std::vector<float>(16, 0.5f), 1000);
    LogCapture log;
    s.mouseDown({0, 10}, kAlt);
    // The listed count is cut to kSnapPoints; a thousand records would reach far past the end of
    // the block.
    EXPECT_EQ(s.getSnapPointCount(), AM_View_Slider::kSnapPoints);
    EXPECT_TRUE(log.contains("snap points: 1000 listed"));
}

// One layer index serves all attached panes, so it is limited by the pane with the fewest layers:
// three layers give a maxLayer of 2, and the value 0.5 selects layer 1 in both panes.
TEST_F(Sliders, TheValueSelectsTheLayerOfTheAttachedPanes)
{
    // Here four and three are panes, and hide the fixture's parameter ids of the same names for
    // the rest of the test.
    auto& four = add<qxr_test::TestPane>({200, 0, 50, 50});
    auto& three = add<qxr_test::TestPane>({200, 60, 50, 50});
    // TestPane takes the layer count as its third argument.
    auto* fourLayers = new qxr_test::TestPane(viewMan.get(), {0, 0, 10, 10}, 4);
    auto* threeLayers = new qxr_test::TestPane(viewMan.get(), {0, 0, 10, 10}, 3);
    four.addChild(fourLayers, kAllLayers, false);
    three.addChild(threeLayers, kAllLayers, false);
    AM_View_Slider& s = slider(unit, {0, 0, 24, 103}, true);
    EXPECT_TRUE(s.getLayerSelection().setPane(fourLayers, -1));
    EXPECT_TRUE(s.getLayerSelection().setPane(threeLayers, -1));
    EXPECT_EQ(s.getLayerSelection().maxLayer, 2);
    const float middle = 0.5f;
    s.changeParameterValue(0, &middle);
    EXPECT_EQ(fourLayers->getCurrentLayer(), 1);
    EXPECT_EQ(threeLayers->getCurrentLayer(), 1);
    // Setting a pane that is already attached detaches it and also returns true, so the result
    // does not tell the two apart. With the three-layer pane gone, the limit is 4 - 1 = 3 again.
    EXPECT_TRUE(s.getLayerSelection().setPane(threeLayers, -1)) << "attached: removed";
    EXPECT_EQ(s.getLayerSelection().maxLayer, 3);
}

// Attaching a pane with fewer layers than the slider selects lowers the
// layer of every attached pane: undo gives each pane its layer back, redo
// the lowered one.
TEST_F(Sliders, UndoingAnAttachGivesThePanesTheirLayersBack)
{
    auto* fourLayers = new qxr_test::TestPane(viewMan.get(), {200, 0, 50, 50}, 4);
    auto* twoLayers = new qxr_test::TestPane(viewMan.get(), {200, 60, 50, 50}, 2);
    pane->addChild(fourLayers, kAllLayers, false);
    pane->addChild(twoLayers, kAllLayers, false);
    AM_View_Slider& s = slider(unit, {0, 0, 24, 103}, true);
    ASSERT_TRUE(s.getLayerSelection().setPane(fourLayers, -1));
    // The full value selects the last layer, 3 of 0..3. The two-layer pane is not attached yet and
    // stays on 0, the layer undo must give back to it.
    const float top = 1.0f;
    s.changeParameterValue(0, &top);
    ASSERT_EQ(fourLayers->getCurrentLayer(), 3);
    ASSERT_EQ(twoLayers->getCurrentLayer(), 0);
    // The menu passes the pane as a pointer in the entry's data. Choosing it here instead of
    // calling setPane puts the attach into the history.
    AM_MenuEntry attach;
    attach.command = AM_EditMenuCmd_Object;
    attach.data = reinterpret_cast<uintptr_t>(twoLayers);
    ASSERT_TRUE(choose(s, AM_MenuType_EditMenu, &attach));
    ASSERT_EQ(s.getLayerSelection().panes[1], twoLayers);
    ASSERT_EQ(fourLayers->getCurrentLayer(), 1);

    viewMan->undo();
    EXPECT_EQ(s.getLayerSelection().panes[1], nullptr);
    EXPECT_EQ(s.getLayerSelection().currentLayer, 3);
    EXPECT_EQ(fourLayers->getCurrentLayer(), 3);
    EXPECT_EQ(twoLayers->getCurrentLayer(), 0);
    viewMan->redo();
    EXPECT_EQ(s.getLayerSelection().panes[1], twoLayers);
    EXPECT_EQ(fourLayers->getCurrentLayer(), 1);
    EXPECT_EQ(twoLayers->getCurrentLayer(), 1);
}

// Attached panes are held as raw pointers. A pane that is deleted must leave the slider's list, or
// the next change of value would set a layer on freed memory.
TEST_F(Sliders, AnAttachedPaneThatGoesIsLetGo)
{
    auto* fourLayers = new qxr_test::TestPane(viewMan.get(), {200, 0, 50, 50}, 4);
    auto* threeLayers = new qxr_test::TestPane(viewMan.get(), {200, 60, 50, 50}, 3);
    pane->addChild(fourLayers, kAllLayers, false);
    pane->addChild(threeLayers, kAllLayers, false);
    AM_View_Slider& s = slider(unit, {0, 0, 24, 103}, true);
    ASSERT_TRUE(s.getLayerSelection().setPane(fourLayers, -1));
    ASSERT_TRUE(s.getLayerSelection().setPane(threeLayers, -1));
    // Taken out of its parent before it is deleted, so the parent keeps no pointer to it.
    threeLayers->unlink();
    delete threeLayers;
    EXPECT_EQ(s.getLayerSelection().maxLayer, 3) << "the pane left counts no more";
    const float top = 1.0f;
    s.changeParameterValue(0, &top);
    EXPECT_EQ(fourLayers->getCurrentLayer(), 3);
}

// The drag moves the value away and the release puts the default back. The wheel has no release to
// return on, and while the mode is set it changes nothing.
TEST_F(Sliders, ReturnToZeroRestoresTheDefaultAndIgnoresTheWheel)
{
    AM_View_Slider& s = slider(unit, {0, 0, 24, 103}, true);
    s.setWantRTZ(true);
    s.mouseDown({12, 10}, 0);
    s.mouseDrag({12, 11}, 0);
    EXPECT_NE(provider.value(unit), 0.25f);
    s.mouseUp({12, 11}, 0);
    EXPECT_FLOAT_EQ(provider.value(unit), 0.25f);
    s.mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(provider.value(unit), 0.25f);
    s.setWantRTZ(false);
    s.mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(provider.value(unit), 0.26f) << "0..1: hundredths";
}

// At 0.25 the bar is about a quarter of the length, starting at the minimum's end: the bottom or
// the left, or the opposite end with "upsideDown". Each case checks one pixel just inside that end
// and one just past the quarter. Upright and vertical, the bar runs from the bottom up to about y
// = 76, so 100 is red and 75 is not.
TEST_F(Sliders, TheValueBarGrowsFromTheEndOfTheMinimum)
{
    auto* red = new AM_Colour(viewMan.get(), nullptr, 0xFF0000FFu);
    viewMan->addColour(red);
    // A quarter of 0..1: about 25 of the 101 inner pixels, counted from the
    // minimum's end.
    const struct
    {
        bool vertical, upsideDown;
        int nearEnd, farEnd; // a pixel inside the bar, one beyond it
    } cases[] = {
        {true, false, 100, 75}, {true, true, 2, 27}, {false, false, 2, 27}, {false, true, 100, 75}};
    for (const auto& c : cases)
    {
        AM_View_Slider& s =
            slider(unit, c.vertical ? AM_Rect{0, 0, 24, 103} : AM_Rect{0, 0, 103, 24}, c.vertical);
        s.setProperty("order", 0, c.upsideDown ? "upsideDown" : "straight");
        s.setColour(red, 2);
        set(unit, 0.25f);
        // A new context for each case, so red from the case before cannot be mistaken for this
        // bar.
        qxr_test::TestContext context(103, 103);
        s.draw(&context);
        // Samples the middle of the 24 pixel side at a distance along the other, and takes byte 2,
        // the red one.
        const auto redAt = [&](int along)
        { return (c.vertical ? context.at(12, along) : context.at(along, 12))[2]; };
        EXPECT_EQ(redAt(c.nearEnd), 255) << c.vertical << c.upsideDown;
        EXPECT_EQ(redAt(c.farEnd), 0) << c.vertical << c.upsideDown;
    }
}

TEST_F(Sliders, ScriptLinesKeepDirectionOrderAndPanes)
{
    auto* layered = new qxr_test::TestPane(viewMan.get(), {200, 0, 50, 50}, 2);
    pane->addChild(layered, kAllLayers, false);
    // Named before the properties are set, because "clientpane" finds its pane by name.
    layered->setName("Pages");
    AM_View_Slider& s = slider(unit, {0, 0, 24, 103}, true);
    s.setProperty("direction", 0, "horizontal");
    s.setProperty("order", 0, "upsideDown");
    s.setProperty("clientpane", 0, "Pages");
    // The pane exists, so the slot number alone is the reason this line has no effect.
    s.setProperty("clientpane", 9, "Pages");
    EXPECT_FALSE(s.isVertical());
    std::string out;
    s.outputControl(&out);
    s.outputProperties(&out);
    EXPECT_NE(out.find("name='direction' id='0' value='horizontal'"), std::string::npos) << out;
    EXPECT_NE(out.find("name='order' id='0' value='upsideDown'"), std::string::npos);
    EXPECT_NE(out.find("name='clientpane' id='0' value='Pages'"), std::string::npos);
    EXPECT_EQ(out.find("id='9'"), std::string::npos) << "slot beyond eight attaches nothing";
}

// -------------------------------------------------------------- fader box

class FaderBoxes : public Sliders
{
protected:
    // Port 0 carries the highlighted step and the faders begin at port 1, so fader 0 is the 0..1
    // parameter and fader 1 the 0..127 one. The size of 162 by 102 leaves sixteen cells of 10 and
    // a height of 100 inside a border of one pixel.
    AM_View_FaderBox& box()
    {
        auto& b = add<AM_View_FaderBox>({0, 0, 162, 102});
        b.setEditMode(false);
        b.connectParameterPort(0, provider.getParamInfo(hilite, false));
        b.connectParameterPort(1, provider.getParamInfo(unit, false));
        b.connectParameterPort(2, provider.getParamInfo(midi, false));
        return b;
    }
};

TEST_F(FaderBoxes, TheHiliteStepLightsItsFaderModuloSixteen)
{
    AM_View_FaderBox& b = box();
    set(hilite, 17);
    // The box takes up the new step on its timer call: 17 modulo 16 is fader 1.
    b.timer();
    EXPECT_EQ(b.getHiliteIndex(), 1);
}

TEST_F(FaderBoxes, ACellPressSetsItsFaderAndAPressBetweenCellsNothing)
{
    AM_View_FaderBox& b = box();
    // Cells are 10 wide from 1.5; fader 1 covers 11.5 to 20.5.
    float t = 0;
    // x = 21 falls in the gap between fader 1, which ends at 20.5, and the next cell's fader,
    // which begins at 21.5.
    EXPECT_EQ(b.faderAt({21, 50}, t), -1);
    b.mouseDown({21, 50}, 0);
    EXPECT_TRUE(provider.edits.empty());
    b.mouseDown({15, 1}, 0);
    EXPECT_FLOAT_EQ(provider.value(midi), 127) << "the top of fader 1";
    // Height maps over the 100 inner pixels: y = 51 is 50 below the top, half of 127.
    b.mouseDrag({15, 51}, 0);
    EXPECT_NEAR(provider.value(midi), 63.5f, 0.01f);
}

// The pointers lead to values in each parameter's own range, not to a share of the fader's height.
// They must also differ between ports: one shared buffer would let the second question overwrite
// the first answer.
TEST_F(FaderBoxes, EachPortAnswersItsOwnFadersValue)
{
    AM_View_FaderBox& b = box();
    set(unit, 0.75f);
    set(midi, 64);
    EXPECT_FLOAT_EQ(*static_cast<const float*>(b.getPortValuePointer(1)), 0.75f);
    EXPECT_FLOAT_EQ(*static_cast<const float*>(b.getPortValuePointer(2)), 64);
    EXPECT_NE(b.getPortValuePointer(0), b.getPortValuePointer(1));
}

} // namespace
