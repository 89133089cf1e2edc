// The step editor's ports and bad values, its geometry, presses and drags
// (draw, line, select, the bars-mode lock), the hover readout and the
// timer; and one editor on the product's sequencer module.
#include "AM_View/Controls/AM_View_ParameterSteps.h"
#include "AM_View/Controls/StepRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{

using qxr_test::StepRig;
using Step = AM_View_GenericStep;

class GenericStep : public StepRig
{
};

TEST_F(GenericStep, RegistersWithItsDefaultSizeAndSixPorts)
{
    AM_ViewControl* control = viewMan->createControl("GenericStep", nullptr);
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->getTypeName(), "GenericStep");
    EXPECT_EQ(control->getRect()->w, 132.0f);
    EXPECT_EQ(control->getRect()->h, 68.0f);
    ASSERT_EQ(control->getPortCount(), 6);
    const char* names[] = {"Steps", "Meter", "NumSteps", "StepMode", "WaveMode", "WaveVal"};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_STREQ(control->getPortDefinition(i)->name, names[i]);
    EXPECT_STREQ(control->getColourSlotName(6), "Meter");
    delete control;
}

TEST_F(GenericStep, ReadsAndWritesItsThreeProperties)
{
    Step& control = editor();
    AM_View_Property d[iView_PropertyInterface::kMaxDescriptors];
    ASSERT_EQ(control.getPropertyDescriptors(d), 3);
    EXPECT_STREQ(d[0].name, "line width");
    EXPECT_STREQ(d[1].name, "dot size");
    EXPECT_STREQ(d[2].name, "dot shape");
    EXPECT_STREQ(d[2].names[1], "circle");
    control.setProperty("dot size", 0, "6.5");
    control.setProperty("line width", 0, "2.0");
    std::string out;
    control.outputProperties(&out);
    EXPECT_NE(out.find("dot size"), std::string::npos) << out;
    EXPECT_NE(out.find("line width"), std::string::npos) << out;
    EXPECT_EQ(out.find("dot shape"), std::string::npos) << "a default is not written";
}

TEST_F(GenericStep, StartsWithRandomStepsInRangeAndAltDrawErase)
{
    AM_StepCommands::setAltDrawMode(3);
    Step& control = editor({0, 0, 110, 50}, false);
    EXPECT_EQ(AM_StepCommands::altDrawMode(), 0);
    float low = 1.0f;
    float high = -1.0f;
    for (float v : control.getRow().values)
    {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, -1.0f);
    EXPECT_LE(high, 1.0f);
    EXPECT_LT(low, high);
    EXPECT_EQ(control.getStepCount(), 16);
}

// The step count from the block size or from "NumSteps", plain or through
// the table (whose maximum lies strictly between 16 and 32).
TEST_F(GenericStep, LearnsTheStepCountFromTheBlockOrFromNumSteps)
{
    struct Row
    {
        float blockBytes;
        float numMaximum; // 0: "NumSteps" not connected
        float numValue;
        int32_t expected;
        bool table;
    };
    const Row rows[] = {
        {512, 0, 0, 128, false},  {64, 0, 0, 16, false},    {512, 17, 11, 16, true},
        {512, 17, 17, 128, true}, {512, 17, 0, 2, true},    {512, 128, 24, 24, false},
        {512, 16, 5, 5, false},   {512, 32, 20, 20, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.numMaximum);
        info(steps)->maxValue = row.blockBytes;
        info(num)->maxValue = row.numMaximum;
        Step& control = editor({0, 0, 110, 50}, false);
        if (row.numMaximum > 0)
            connect(control, Step::kNumStepsPort, num);
        connect(control, Step::kStepsPort, steps);
        if (row.numMaximum > 0)
            set(num, row.numValue);
        EXPECT_EQ(control.usesStepTable(), row.table);
        EXPECT_EQ(control.getStepCount(), row.expected);
    }
}

// "NumSteps" unbound in the skin editor (or its binding undone) leaves the
// count to the block, as the skin read again gives it, and the table's
// entries go from the menu.
TEST_F(GenericStep, UnbindingNumStepsGivesTheStepCountBackToTheBlock)
{
    Step& control = editor();
    set(num, 11);
    ASSERT_EQ(control.getStepCount(), 16);
    control.connectParameterPort(Step::kNumStepsPort, nullptr);
    EXPECT_FALSE(control.usesStepTable());
    EXPECT_EQ(control.getStepCount(), 128);
    // A count parameter bound later counts plainly.
    info(num)->maxValue = 128;
    connect(control, Step::kNumStepsPort, num);
    set(num, 24);
    EXPECT_FALSE(control.usesStepTable());
    EXPECT_EQ(control.getStepCount(), 24);
}

TEST_F(GenericStep, RefusesStepCountsOutsideTheTableAndTheArrays)
{
    qxr_test::LogCapture log;
    Step& tabled = editor();
    set(num, 11);
    ASSERT_EQ(tabled.getStepCount(), 16);
    for (float bad : {18.0f, -1.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()})
    {
        set(num, bad);
        EXPECT_EQ(tabled.getStepCount(), 16) << bad;
    }
    EXPECT_TRUE(log.contains("step-count index 18 ignored"));

    info(num)->maxValue = 200;
    Step& plain = editor({0, 60, 110, 50}, false);
    connect(plain, Step::kNumStepsPort, num);
    set(num, 0);
    EXPECT_EQ(plain.getStepCount(), 1);
    set(num, 300);
    EXPECT_EQ(plain.getStepCount(), 128);
    EXPECT_TRUE(log.contains("step count 300 kept within 1 to 128"));
}

TEST_F(GenericStep, TakesAtMost512BytesOfAnOversizedBlock)
{
    qxr_test::LogCapture log;
    const int32_t big = id(provider.addParameter(module, "Big", kStepBlock, 0, 1024, 1));
    Step& control = editor({0, 0, 110, 50}, false);
    connect(control, Step::kStepsPort, big);
    EXPECT_EQ(control.getStepCount(), 128);
    EXPECT_TRUE(log.contains("a Steps block of 1024 bytes"));
    std::vector<float> values(256, 0.25f);
    std::fill(values.begin() + 128, values.end(), 0.5f);
    std::memcpy(provider.block(big).data(), values.data(), 1024);
    control.setParameterValue(Step::kStepsPort, provider.getValuePointer(big));
    EXPECT_EQ(control.getRow().values[127], 0.25f);
    // An edit sends the whole block: the row, then the bytes past it as
    // the engine holds them (not what lies behind the row in memory).
    gesture(control, {{6, 5}});
    std::vector<float> sent(256);
    std::memcpy(sent.data(), provider.block(big).data(), 1024);
    const float* row = control.getRow().values;
    EXPECT_EQ(std::vector<float>(sent.begin(), sent.begin() + 128),
              std::vector<float>(row, row + 128));
    EXPECT_NE(sent, values) << "the press changed a step";
    EXPECT_EQ(std::vector<float>(sent.begin() + 128, sent.end()), std::vector<float>(128, 0.5f));
}

TEST_F(GenericStep, ClampsArrivingValuesIntoTheUnitRange)
{
    Step& control = editor();
    setBlock({3.0f, -7.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f});
    const AM_StepRow& row = control.getRow();
    EXPECT_EQ(row.values[0], 1.0f);
    EXPECT_EQ(row.values[1], -1.0f);
    EXPECT_EQ(row.values[2], 0.0f);
    EXPECT_EQ(row.values[3], 0.5f);
}

TEST_F(GenericStep, TruncatesTheStepWidthAndIgnoresPressesPastTheLastStep)
{
    Step& control = editor();
    set(num, 11);
    setBlock({});
    float x = 0;
    float y = 0;
    control.stepToPoint(2, x, y);
    EXPECT_EQ(control.getStepWidth(), 6.0f);
    EXPECT_EQ(x, 17.0f);
    EXPECT_EQ(y, 25.0f);
    const AM_Rect& plot = control.getPlotArea();
    EXPECT_EQ(plot.x, 5.0f);
    EXPECT_EQ(plot.w, 100.0f);
    int32_t step = 0;
    float value = 0;
    control.pointToStep(102.0f, 5.0f, step, value);
    EXPECT_EQ(step, 16);
    EXPECT_FLOAT_EQ(value, 1.0f);
    gesture(control, {{102.0f, 5.0f}});
    EXPECT_EQ(block(), std::vector<float>(128, 0.0f));
}

TEST_F(GenericStep, KeepsAStepWidthWhenThePlotIsNarrowerThanTheSteps)
{
    // The default 132-wide editor over 128 steps: 122 pixels of plot.
    Step& control = editor({0, 0, 132, 68});
    set(num, 17);
    int32_t step = 0;
    float value = 0;
    control.pointToStep(66.0f, 34.0f, step, value);
    EXPECT_GT(control.getStepWidth(), 0.0f);
    EXPECT_EQ(step, static_cast<int32_t>(61.0f / (122.0f / 128.0f)));
}

TEST_F(GenericStep, DrawsTheSkippedStepsOnAStraightLine)
{
    Step& control = editor();
    connect(control, Step::kStepModePort, stepMode);
    set(num, 11);
    set(stepMode, 0);
    setBlock({});
    gesture(control, {at(1, 0.2f), at(5, 1.0f), at(5, 1.0f)});
    const std::vector<float> b = block();
    EXPECT_FLOAT_EQ(b[1], 0.2f);
    EXPECT_FLOAT_EQ(b[3], 0.6f);
    EXPECT_FLOAT_EQ(b[5], 1.0f);
    EXPECT_EQ(b[6], 0.0f);
    EXPECT_EQ(b[0], 0.0f);
}

TEST_F(GenericStep, LinesModeTakesTheNextStepPastHalfACell)
{
    Step& control = editor();
    connect(control, Step::kStepModePort, stepMode);
    set(num, 11);
    set(stepMode, 1);
    setBlock({});
    // 4 pixels into the cell of step 2 (width 6): half a cell on is step 3.
    gesture(control, {{5.0f + 2 * 6.0f + 4.0f, 15.0f}});
    EXPECT_FLOAT_EQ(block()[3], 0.5f);
    EXPECT_EQ(block()[2], 0.0f);
}

TEST_F(GenericStep, CtrlDragDrawsALineAndRestoresStepsOutsideIt)
{
    Step& control = editor();
    set(num, 11);
    setBlock({});
    control.beginDrag(at(2, -1.0f), 4);
    EXPECT_EQ(control.getDragMode(), Step::kLineDrag);
    control.dragTo(at(8, 1.0f), 4);
    EXPECT_FLOAT_EQ(block()[5], 0.0f);
    EXPECT_FLOAT_EQ(block()[8], 1.0f);
    control.endDrag(at(4, 1.0f), 4);
    const std::vector<float> b = block();
    EXPECT_FLOAT_EQ(b[2], -1.0f);
    EXPECT_FLOAT_EQ(b[3], 0.0f);
    EXPECT_FLOAT_EQ(b[4], 1.0f);
    EXPECT_EQ(b[8], 0.0f);
    EXPECT_EQ(control.getDragMode(), Step::kDraw);
}

TEST_F(GenericStep, ABlockArrivingDuringALineDragStaysWhereTheLineNoLongerReaches)
{
    // The engine's block changes (a preset loaded) while the button is held:
    // the steps the line leaves take the new block's values.
    Step& control = editor();
    set(num, 11);
    setBlock({});
    control.beginDrag(at(2, -1.0f), 4);
    control.dragTo(at(8, 1.0f), 4);
    setBlock(std::vector<float>(16, 0.25f));
    control.endDrag(at(4, 1.0f), 4);
    const std::vector<float> b = block();
    EXPECT_FLOAT_EQ(b[3], 0.0f);
    for (int32_t k : {0, 1, 5, 8, 15})
        EXPECT_EQ(b[static_cast<size_t>(k)], 0.25f) << k;
}

TEST_F(GenericStep, ShiftSelectsAndDeselectsAndAClickOnAnUnselectedStepClears)
{
    Step& control = editor();
    set(num, 11);
    setBlock({});
    const AM_StepRow& row = control.getRow();
    gesture(control, {at(2, 0), at(4, 0)}, 1);
    EXPECT_TRUE(row.selectionActive);
    EXPECT_EQ(row.selected[1] + row.selected[2] + row.selected[3] + row.selected[4] +
                  row.selected[5],
              3u);

    // With a selection, drawing changes only the selected steps.
    gesture(control, {at(0, 1.0f), at(6, 1.0f), at(6, 1.0f)});
    EXPECT_EQ(block()[1], 0.0f);
    EXPECT_FLOAT_EQ(block()[3], 1.0f);
    EXPECT_TRUE(row.selectionActive) << "moved to another step before the release";

    // Deselecting the last selected steps leaves no selection.
    gesture(control, {at(2, 0), at(4, 0)}, 1);
    EXPECT_FALSE(row.selectionActive);

    gesture(control, {at(7, 0)}, 1);
    ASSERT_TRUE(row.selectionActive);
    const std::vector<float> before = block();
    gesture(control, {at(9, 0.5f)});
    EXPECT_FALSE(row.selectionActive);
    EXPECT_EQ(block(), before);
}

TEST_F(GenericStep, AFirstShiftClickKeepsItsSelection)
{
    Step& control = editor();
    set(num, 11);
    gesture(control, {at(6, 0)}, 1);
    EXPECT_TRUE(control.getRow().selectionActive);
    EXPECT_EQ(control.getRow().selected[6], 1u);
}

// The bars-mode press locks onto the meter step: near it in value and
// within 4 steps when steps are narrower than 6, only on it otherwise.
TEST_F(GenericStep, BarsPressLocksOntoTheMeterStep)
{
    struct Row
    {
        float width; // of the editor: plot width / 16 steps
        int32_t pressed;
        float value;
        int32_t edited;
    };
    const Row rows[] = {
        {74, 5, 0.3f, 8},  // step width 4, 3 away, within 0.5
        {74, 3, 0.3f, 3},  // 5 away
        {74, 6, 0.9f, 6},  // near but too far in value
        {106, 7, 0.3f, 7}, // step width 6: only the step itself
        {106, 8, 0.3f, 8},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.pressed);
        Step& control = editor({0, 0, r.width, 50});
        set(num, 11);
        setBlock({});
        connect(control, Step::kMeterPort, run);
        set(run, 8.0f);
        control.timer();
        ASSERT_EQ(control.getMeterStep(), 8);
        float x = 0;
        float y = 0;
        control.stepToPoint(0, x, y);
        const float w = control.getStepWidth();
        gesture(control, {at(r.pressed, r.value, w)});
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(block()[i], i == r.edited ? r.value : 0.0f) << i;
    }
}

TEST_F(GenericStep, IgnoresAMeterStepOutsideTheShownSteps)
{
    Step& control = editor({0, 0, 74, 50});
    set(num, 11);
    setBlock({});
    connect(control, Step::kMeterPort, run);
    set(run, 100.0f); // past the 16 steps, inside the meter's range
    control.timer();
    ASSERT_EQ(control.getMeterStep(), 100);
    gesture(control, {at(14, 0.2f, 4.0f)});
    EXPECT_FLOAT_EQ(block()[14], 0.2f);
}

// "Meter" unbound in the skin editor (or its binding undone): no step is
// the meter step any more, so none is lit and a bars press locks onto none.
TEST_F(GenericStep, UnbindingTheMeterLeavesNoMeterStep)
{
    Step& control = editor({0, 0, 74, 50});
    set(num, 11);
    setBlock({});
    connect(control, Step::kMeterPort, run);
    set(run, 5.0f);
    control.timer();
    ASSERT_EQ(control.getMeterStep(), 5);
    control.connectParameterPort(Step::kMeterPort, nullptr);
    control.timer();
    EXPECT_EQ(control.getMeterStep(), -1);
    // Step width 4: a press two steps from the old meter step edits its own.
    gesture(control, {at(3, 0.2f, 4.0f)});
    EXPECT_FLOAT_EQ(block()[3], 0.2f);
    EXPECT_FLOAT_EQ(block()[5], 0.0f);
}

// "StepMode" unbound: the steps show as bars again, as the skin read again
// shows them, and a press takes its step as bars do.
TEST_F(GenericStep, UnbindingTheStepModeShowsBarsAgain)
{
    Step& control = editor();
    set(num, 11);
    setBlock({});
    connect(control, Step::kStepModePort, stepMode);
    set(stepMode, 1);
    ASSERT_EQ(control.getStepMode(), 1);
    control.connectParameterPort(Step::kStepModePort, nullptr);
    EXPECT_EQ(control.getStepMode(), 2);
    // The right half of step 3's cell is step 3, not the next line point.
    gesture(control, {{5.0f + 3 * 6.0f + 5.0f, 15.0f}});
    EXPECT_FLOAT_EQ(block()[3], 0.5f);
    EXPECT_FLOAT_EQ(block()[4], 0.0f);
}

TEST_F(GenericStep, AMeterAboveItsMaximumShowsTheMinimumStep)
{
    Step& control = editor();
    connect(control, Step::kMeterPort, run);
    set(run, 200.0f);
    control.timer();
    EXPECT_EQ(control.getMeterStep(), 0);
}

TEST_F(GenericStep, HoverShowsTheStepValueReadout)
{
    Step& control = editor();
    set(num, 11);
    setBlock({0, 0, 0, -0.5f});
    EXPECT_TRUE(control.mouseEnter({}, at(3, 0)));
    const AM_ValueHint* hint = viewMan->getValueHint(0);
    EXPECT_STREQ(hint->longName, "Step Value");
    EXPECT_STREQ(hint->valueText, "#4=-50.00");
    EXPECT_EQ(hint->module, provider.getModuleInfo(module));
    EXPECT_EQ(control.getHoverStep(), 3);
    control.mouseLeave({}, {});
    EXPECT_EQ(control.getHoverStep(), -1);
}

// The readout of the drawn step follows the block when the host's
// automation or the engine sends a new one.
TEST_F(GenericStep, DrawingShowsTheDrawnStepInTheReadout)
{
    Step& control = editor();
    set(num, 11);
    setBlock({});
    gesture(control, {at(4, 0.42f)});
    EXPECT_STREQ(viewMan->getValueHint(0)->valueText, "#5=42.00");
    setBlock({0, 0, 0, 0, -0.25f});
    EXPECT_STREQ(viewMan->getValueHint(0)->longName, "Step Value");
    EXPECT_STREQ(viewMan->getValueHint(0)->valueText, "#5=-25.00");
}

TEST_F(GenericStep, WaveModeZeroTurnsIntoTheNeedleAndIgnoresPresses)
{
    Step& control = editor();
    connect(control, Step::kWaveModePort, waveMode);
    connect(control, Step::kMeterPort, run);
    set(waveMode, 0);
    control.timer();
    EXPECT_EQ(control.getWaveMode(), 0);
    const std::vector<float> before = block();
    EXPECT_FALSE(control.beginDrag(at(3, 0.5f), 0));
    EXPECT_EQ(block(), before);
    EXPECT_EQ(undoCount(), 0);
}

TEST_F(GenericStep, APressMakesOneUndoRecordThatUndoes)
{
    Step& control = editor();
    set(num, 11);
    setBlock({});
    gesture(control, {at(1, 0.5f), at(3, 0.5f)});
    EXPECT_EQ(undoCount(), 1);
    viewMan->undo();
    EXPECT_EQ(block(), std::vector<float>(128, 0.0f));
}

// A step bound to a whole-number parameter stands where the parameter's
// value puts it after a drawing, not at the pointer's height between two
// numbers, as the engine holds it and the editor opened again shows it.
TEST_F(GenericStep, AStepOfAWholeNumberParameterShowsTheNumberItTook)
{
    auto& control = add<AM_View_ParameterSteps>({0, 0, 110, 50});
    control.setEditMode(false);
    connect(control, AM_View_ParameterSteps::kFirstStepPort, num);          // 0 .. 17
    connect(control, AM_View_ParameterSteps::kFirstStepPort + 1, stepMode); // 0 .. 2
    ASSERT_EQ(control.getStepCount(), 2);
    // Steps 50 pixels wide; 0.3 is 11.05 of 0 .. 17 and 1.3 of 0 .. 2.
    gesture(control, {{15.0f, 19.0f}});
    gesture(control, {{65.0f, 19.0f}});
    EXPECT_EQ(provider.value(num), 11.0f);
    EXPECT_EQ(provider.value(stepMode), 1.0f);
    EXPECT_FLOAT_EQ(control.getRow().values[0], 2.0f * 11.0f / 17.0f - 1.0f);
    EXPECT_FLOAT_EQ(control.getRow().values[1], 0.0f);
}

// The editor on the product's sequencer module, through the product's
// provider.
class GenericStepOnTheProduct : public qxr_test::ControlsRig
{
};

TEST_F(GenericStepOnTheProduct, EditsTheSequencerStepsOfTheEngine)
{
    auto* control = new Step(&viewMan(), {110, 60, 132, 68});
    pane->addChild(control, kAllLayers, false);
    control->setEditMode(false);
    control->connectParameterPort(Step::kNumStepsPort, descriptor("MMap1", "Num"));
    control->connectParameterPort(Step::kStepsPort, descriptor("MMap1", "Stps"));
    control->connectParameterPort(Step::kMeterPort, descriptor("MMap1", "Run"));
    provider().refreshAllControls();
    EXPECT_TRUE(control->usesStepTable());
    const auto* count = static_cast<const float*>(provider().getValuePointer(id("MMap1", "Num")));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(control->getStepCount(),
              AM_StepCommands::kStepCountTable[static_cast<int32_t>(*count)]);

    // Four steps make the cells wide enough to aim at.
    const float four = 2.0f;
    control->changeParameterValue(Step::kNumStepsPort, &four);
    ASSERT_EQ(control->getStepCount(), 4);
    const AM_Point point{115.0f + 1 * 30.0f + 2.0f, 60.0f + 5.0f + 29.0f - 29.0f * 0.5f};
    control->beginDrag(point, 0);
    control->endDrag(point, 0);
    const auto* values = static_cast<const float*>(provider().getValuePointer(id("MMap1", "Stps")));
    ASSERT_NE(values, nullptr);
    EXPECT_NEAR(values[1], 0.5f, 1e-5f);
    EXPECT_EQ(values[1], control->getRow().values[1]);
}

} // namespace
