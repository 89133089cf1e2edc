// The step editor's commands: the menu and its command words, the value
// commands over a row (shapes, transforms, quantising), selection and
// step-count commands, the clipboard, Spectralize, the alt-draw transforms
// and the one undo record of each command.
#include "AM_View/AM_ViewControlMenuCommands.h"
#include "AM_View/Controls/AM_View_ParameterSteps.h"
#include "AM_View/Controls/StepRig.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using qxr_test::StepRig;
using Step = AM_View_GenericStep;
namespace Cmd = AM_StepCommands;

// Runs a value command over a plain row of the values (count steps,
// optionally with selected steps) and answers the first count values.
std::vector<float> run(std::vector<float> values, int32_t command, int32_t count = -1,
                       const std::vector<int32_t>& selected = {})
{
    AM_PlainStepRow owner;
    AM_StepRow& row = owner.row;
    for (size_t i = 0; i < values.size(); ++i)
        row.values[i] = values[i];
    // With the default count of -1 the row is as long as the list. A larger count leaves the steps
    // past the list at the row's initial 0, so {0.0f} with 127 gives 127 zero steps.
    row.stepCount = count > 0 ? count : static_cast<int32_t>(values.size());
    for (int32_t s : selected)
        row.selected[s] = 1;
    // The flags alone do not make a selection. With an empty list this stays false and the command
    // works on the whole row.
    row.selectionActive = !selected.empty();
    // The values were written straight into the row, so the press copy must be brought level with
    // them before the command runs.
    row.copyToPressCopy();
    Cmd::runValueCommand(owner, command);
    return {row.values, row.values + row.stepCount};
}

void expectNear(const std::vector<float>& got, const std::vector<float>& want)
{
    // ASSERT leaves this helper but not the calling test. It has to come before the loop, which
    // indexes got by want's size.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << i;
}

TEST(StepCommands, ValueCommandsGiveTheirResults)
{
    // An empty selected list means the whole row. The indices count from 0.
    struct Row
    {
        const char* name;
        std::vector<float> values;
        std::vector<float> want;
        std::vector<int32_t> selected;
    };
    // Straighten runs evenly from the first to the last value: 0.5 to -0.5 over three gaps is -1/3
    // a step, so 0.5, 1/6, -1/6, -0.5. Quantise 4 uses a grid of 0.25: 0.13 is 0.52 of a grid step
    // and rounds up to 0.25, while 0.1 is 0.4 and falls to 0. In Quantise 8, 0.0625 is exactly
    // half of 0.125 and goes up. Normalize on equal values has no range to stretch and leaves them
    // alone.
    const Row rows[] = {
        {"Straighten", {0.5f, 0.9f, -0.9f, -0.5f}, {0.5f, 1 / 6.0f, -1 / 6.0f, -0.5f}, {}},
        {"Quantise 4", {0.1f, 0.13f}, {0.0f, 0.25f}, {}},
        {"Quantise 4", {0.1f, 0.13f}, {0.0f, 0.25f}, {1}}, // the selection is ignored
        {"Quantise 8", {-1.0f, 0.0625f}, {-1.0f, 0.125f}, {}},
        {"Normalize", {0.2f, 0.4f, 0.6f}, {-1.0f, 0.0f, 1.0f}, {}},
        {"Normalize", {0.3f, 0.3f}, {0.3f, 0.3f}, {}},
        {"Make Unipolar", {-0.5f, 0.5f}, {0.0f, 1.0f}, {}},
        // Two steps one float step apart still map onto the whole range.
        {"Normalize", {0.5f, std::nextafter(0.5f, 1.0f)}, {-1.0f, 1.0f}, {}},
        {"Make Unipolar", {0.5f, std::nextafter(0.5f, 1.0f)}, {0.0f, 1.0f}, {}},
        {"Reverse",
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f},
         {0.1f, 0.7f, 0.3f, 0.4f, 0.5f, 0.6f, 0.2f},
         {1, 4, 6}},
        {"Invert", {0.5f, -0.25f}, {-0.5f, 0.25f}, {}},
        {"Reset", {0.5f, -0.25f, 0.75f}, {0.5f, 0.0f, 0.75f}, {1}},
        {"Sine", {0, 0, 0, 0}, {0.0f, 1.0f, 0.0f, -1.0f}, {}},
        {"Cosine", {0, 0, 0, 0}, {-1.0f, 0.0f, 1.0f, 0.0f}, {}},
        {"Root",
         {0, 0, 0, 0, 0},
         {-1.0f, 0.0f, 2 * std::sqrt(0.5f) - 1, 2 * std::sqrt(0.75f) - 1, 1.0f},
         {}},
        {"Quadric", {0, 0, 0}, {-1.0f, -0.5f, 1.0f}, {}},
        {"Ramp", {0, 0, 0, 0}, {0.0f, 0.0f, 1 / 3.0f, 0.0f}, {2}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Commands are looked up by their menu word, so renaming a menu entry breaks its rows
        // here.
        const int32_t command = Cmd::commandForText(row.name);
        ASSERT_NE(command, 0);
        // A selection limits which steps are written. Reverse over 1, 4 and 6 swaps steps 1 and 6,
        // and 4 is its own partner. Ramp with step 2 selected still lays the ramp over all four
        // steps and writes just -1 + 2 * 2/3 = 1/3 there.
        expectNear(run(row.values, command, -1, row.selected), row.want);
    }
}

TEST(StepCommands, RampAndTriangleOver16Steps)
{
    // The ramp reaches both ends, so 16 steps make 15 gaps of 2/15 each.
    const std::vector<float> ramp = run(std::vector<float>(16, 0.0f), Cmd::kShapeFirst);
    EXPECT_FLOAT_EQ(ramp[0], -1.0f);
    EXPECT_NEAR(ramp[15], 1.0f, 1e-5f);
    EXPECT_NEAR(ramp[1] - ramp[0], 2.0f / 15.0f, 1e-5f);
    // The triangle's period is the step count, unlike the ramp's span of one step less. Its peak
    // therefore falls on step 16 / 2 = 8, and step 15 is already on the way back down.
    const std::vector<float> triangle = run(std::vector<float>(16, 0.0f), Cmd::kShapeFirst + 1);
    EXPECT_FLOAT_EQ(triangle[0], -1.0f);
    EXPECT_FLOAT_EQ(triangle[8], 1.0f);
}

// What a command hands the module stays within -1 .. 1, also where float
// sums run past an end.
TEST(StepCommands, ValueCommandsKeepEveryStepWithinTheUnitRange)
{
    // Neighbouring floats just above 0.5 lie 2^-24 apart. Stretching that gap to a span of 2
    // multiplies by 2^25, so a tiny rounding error in a sum grows enough to pass an end.
    const struct
    {
        const char* name;
        std::vector<float> values;
        int32_t count;
    } cases[] = {{"Quadric", {0.0f}, 127},
                 {"Normalize", {0.5f, std::nextafter(0.5f, 1.0f), 0.5f}, 3},
                 {"Make Unipolar", {-0.25f, std::nextafter(-0.25f, 1.0f)}, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The vector that run returns lives until the loop ends, because the range binds to it
        // directly.
        for (const float v : run(c.values, Cmd::commandForText(c.name), c.count))
        {
            // The limits are compared without tolerance on purpose: 1.0000001 must fail.
            EXPECT_LE(v, 1.0f);
            EXPECT_GE(v, -1.0f);
        }
    }
}

TEST(StepCommands, ShapesRepeatPastTheStepCount)
{
    AM_PlainStepRow owner;
    owner.row.stepCount = 4;
    // The shape is worked out over four steps and then repeated through all 128, so step 5 equals
    // step 1 and step 127 equals step 3. A step count raised later thus uncovers more of the same
    // shape.
    Cmd::runValueCommand(owner, Cmd::kShapeFirst + 2);
    for (int32_t i = 4; i < 128; ++i)
        EXPECT_EQ(owner.row.values[i], owner.row.values[i % 4]) << i;
}

TEST(StepCommands, SoftenKeepsTheEndsAndBlendsTheNeighbours)
{
    AM_PlainStepRow owner;
    owner.row.values[0] = 1.0f;
    owner.row.values[2] = 1.0f;
    owner.row.values[127] = 1.0f;
    owner.row.stepCount = 4;
    // Each inner step becomes 0.6 of itself plus 0.2 of each neighbour. Step 1 gets 0.2 + 0 + 0.2
    // = 0.4 and step 2 gets 0.6. The neighbours count with their old values: with step 1 already
    // softened, step 2 would come to 0.68. Step 126 changes too, although the step count is 4, so
    // the command covers the whole array and the kept ends are 0 and 127.
    Cmd::runValueCommand(owner, Cmd::kSoften);
    EXPECT_EQ(owner.row.values[0], 1.0f);
    EXPECT_FLOAT_EQ(owner.row.values[1], 0.4f);
    EXPECT_FLOAT_EQ(owner.row.values[2], 0.6f);
    EXPECT_FLOAT_EQ(owner.row.values[126], 0.2f);
    EXPECT_EQ(owner.row.values[127], 1.0f);
}

TEST(StepCommands, RandomizeStaysInRange)
{
    AM_PlainStepRow owner;
    // Starting at 0.9, close to the upper end, a random change added to the value would soon leave
    // the range if it were not held in.
    std::fill(std::begin(owner.row.values), std::end(owner.row.values), 0.9f);
    Cmd::runValueCommand(owner, Cmd::kRandomize);
    bool changed = false;
    for (float v : owner.row.values)
    {
        EXPECT_LE(v, 1.0f);
        EXPECT_GE(v, -1.0f);
        // One differing step is enough, since a random value may by chance equal the old one.
        changed = changed || v != 0.9f;
    }
    EXPECT_TRUE(changed);
}

// Flags are set, but on no step within the count. The command must not fall back to the whole row,
// where Straighten would turn 0.9 into 1/6.
TEST(StepCommands, AnEmptyWorkbenchChangesNothing)
{
    // A selection wholly at or past the step count.
    for (int32_t command : {Cmd::kStraighten, Cmd::kReverse})
        expectNear(run({0.5f, 0.9f, -0.9f, -0.5f}, command, 4, {5, 6}), {0.5f, 0.9f, -0.9f, -0.5f});
    // With a single step the first and last are the same, so there is no gap to divide by.
    expectNear(run({0.5f}, Cmd::kStraighten, 1), {0.5f});
}

// Alt-draw transforms over a plain row: the press copy holds the values.
struct AltDraw : ::testing::Test
{
    void SetUp() override
    {
        // Each value names the step it came from: 0.3 belongs to step 3. The drags below can be
        // read off this way.
        for (int32_t i = 0; i < 8; ++i)
            owner.row.values[i] = static_cast<float>(i) / 10.0f;
        owner.row.stepCount = 8;
        // The drags compute from the press copy and not from the current values, so it must match
        // the row before the first drag.
        owner.row.copyToPressCopy();
    }
    // The mode is shared by all editors and outlives the fixture. Without the reset it would carry
    // over into later tests.
    void TearDown() override { Cmd::setAltDrawMode(0); }
    // p and pv are the step and value at the press, c and cv those under the pointer now. The last
    // two arguments are the lower and upper step, so a drag to the left also gives an ordered
    // range.
    void drag(int32_t mode, int32_t p, float pv, int32_t c, float cv)
    {
        Cmd::setAltDrawMode(mode);
        Cmd::runAltDraw(owner, p, pv, c, cv, std::min(p, c), std::max(p, c));
    }
    AM_PlainStepRow owner;
};

TEST_F(AltDraw, EraseClearsTheRange)
{
    // Both ends of the range 2 to 4 are included, and steps 1 and 5 next to it keep their values.
    drag(0, 2, 0.0f, 4, 0.5f);
    EXPECT_EQ(owner.row.values[1], 0.1f);
    EXPECT_EQ(owner.row.values[2], 0.0f);
    EXPECT_EQ(owner.row.values[4], 0.0f);
    EXPECT_EQ(owner.row.values[5], 0.5f);
}

TEST_F(AltDraw, ScaleDoublesPerValueUnitUp)
{
    // The factor is 1 plus the vertical distance: 0.3 * (1 + 1) = 0.6, and one unit down gives 0.3
    // * (1 - 1) = 0.
    drag(1, 3, 0.0f, 3, 1.0f);
    EXPECT_FLOAT_EQ(owner.row.values[3], 0.6f);
    drag(1, 3, 0.0f, 3, -1.0f);
    EXPECT_FLOAT_EQ(owner.row.values[3], 0.0f);
}

TEST_F(AltDraw, ShiftRotatesByTheHorizontalDistanceAndWraps)
{
    // Press at 2 and pointer at 5 move the row three steps right. Step 3 takes the 0.0 of step 0,
    // step 0 takes step 5 (0 - 3 + 8), and step 7 takes step 4.
    drag(2, 2, 0.0f, 5, 0.0f);
    EXPECT_FLOAT_EQ(owner.row.values[3], 0.0f);
    EXPECT_FLOAT_EQ(owner.row.values[0], 0.5f);
    EXPECT_FLOAT_EQ(owner.row.values[7], 0.4f);
    // This drag starts again from the press copy, so step 7 counts as 0.7 and not as the 0.4 left
    // by the drag before.
    drag(2, 2, 0.0f, 2, 0.5f);
    EXPECT_FLOAT_EQ(owner.row.values[7], -0.8f); // 0.7 + 0.5 wraps by 2
}

// A Shift alt-drag up or down by whole turns (two value units, the plot's
// whole height) gives every step back where it stood; a step at the top
// lifted a turn stays at the top, one at the bottom lowered a turn stays at
// the bottom.
TEST_F(AltDraw, ShiftByWholeTurnsGivesTheRowBack)
{
    // Values and press copy are set together, because the drag reads the copy and the checks
    // compare against it.
    owner.row.values[0] = owner.row.pressCopy[0] = 1.0f;
    owner.row.values[7] = owner.row.pressCopy[7] = -1.0f;
    for (const float lift : {2.0f, 4.0f, -2.0f, -6.0f})
    {
        SCOPED_TRACE(lift);
        drag(2, 3, 0.0f, 3, lift);
        // The two end steps are left out. Under wrapping, 1 and -1 are the same point, so which of
        // them comes back depends on the direction of the drag.
        for (int32_t i = 1; i < 7; ++i)
            EXPECT_NEAR(owner.row.values[i], owner.row.pressCopy[i], 1e-6f) << i;
        // An upward drag is checked on step 0, which stands at 1, and a downward one on step 7,
        // which stands at -1.
        EXPECT_FLOAT_EQ(owner.row.values[lift > 0.0f ? 0 : 7], lift > 0.0f ? 1.0f : -1.0f);
    }
}

TEST_F(AltDraw, WarpKeepsTheEndsAndMovesThePressPoint)
{
    // The capture must exist before the drag, since the log words checked below are written while
    // the warp runs.
    qxr_test::LogCapture log;
    // The row is stretched so that what stood at step 2 comes to step 4, with both ends fixed. The
    // new values fall between the old steps, 0.1 apart, hence the wide tolerance of 0.06 around
    // 0.2.
    drag(3, 2, 0.0f, 4, 0.0f);
    EXPECT_NEAR(owner.row.values[0], 0.0f, 1e-4f);
    EXPECT_NEAR(owner.row.values[7], 0.7f, 1e-4f);
    // The press step's value now stands about at the current step.
    EXPECT_NEAR(owner.row.values[4], 0.2f, 0.06f);
    EXPECT_TRUE(log.contains("warpPhase"));
    EXPECT_TRUE(log.contains("sampels"));
}

TEST_F(AltDraw, FineMovesInHundredths)
{
    // Half a unit of drag leaves 0.123 at 0.12, on a whole hundredth, where a plain move would
    // give 0.623. Step 5 lies outside the range 0 to 0 and keeps its value.
    owner.row.values[0] = owner.row.pressCopy[0] = 0.123f;
    drag(4, 0, 0.0f, 0, 0.5f);
    EXPECT_FLOAT_EQ(owner.row.values[0], 0.12f);
    EXPECT_FLOAT_EQ(owner.row.values[5], 0.5f);
}

// ------------------------------------------------------ through the menu

class StepMenu : public StepRig
{
protected:
    // The parameter holds an index into the table of step counts, not the count itself: index 11
    // stands for 16 steps.
    Step& tabled()
    {
        Step& control = editor();
        set(num, 11);
        return control;
    }
};

TEST_F(StepMenu, ListsItsCommandsWithTheirWords)
{
    Step& control = tabled();
    gesture(control, {{20, 20}}, 2);
    ASSERT_EQ(menus().menus.size(), 1u);
    const auto& menu = menus().lastMenu();
    EXPECT_EQ(menu.context, 0);
    EXPECT_FALSE(menu.has("Paste"));
    for (const char* text : {"Copy", "Shapes", "Ramp", "Quadric", "Spectralize", "Alt-Draw",
                             "Erase", "Fine", "Selection", "Select every 2nd", "Reverse",
                             "Make Unipolar", "Straighten", "Quantise 24", "2", "128"})
        EXPECT_TRUE(menu.has(text)) << text;
    // These entries need a selection, and none has been made yet.
    EXPECT_FALSE(menu.has("Deselect"));
    EXPECT_FALSE(menu.has("Shift Left"));
    // The text must be in the menu, because its index is used directly.
    const auto word = [&](const char* text)
    { return static_cast<uint32_t>(menu.entries[static_cast<size_t>(menu.find(text))].command); };
    // A command word carries the command's number in the upper 16 bits and the shared 5 in the
    // lower 16. Copy is 1 * 65536 + 5 = 65541.
    EXPECT_EQ(word("Copy"), (1u << 16) | 5u);
    EXPECT_EQ(word("Quantise 6"), (21u << 16) | 5u);
    EXPECT_EQ(word("Sine"), (52u << 16) | 5u);
    EXPECT_EQ(word("Spectralize"), (56u << 16) | 5u);
    EXPECT_EQ(word("Warp"), (63u << 16) | 5u);
    EXPECT_EQ(word("Select every 3rd"), (75u << 16) | 5u);
    EXPECT_EQ(word("24"), (112u << 16) | 5u);
    // Both entries carry 0x20000. Erase, the mode in force at 0, has 0x40000 as well.
    EXPECT_EQ(menu.flagsOf("Erase") & 0x60000u, 0x60000u);
    EXPECT_EQ(menu.flagsOf("Scale") & 0x60000u, 0x20000u);
    for (size_t i = 1; i < menu.entries.size(); ++i)
        EXPECT_FALSE((menu.entries[i].flags & AM_MenuEntry::kSeparator) != 0 &&
                     (menu.entries[i - 1].flags & AM_MenuEntry::kSeparator) != 0)
            << "two separators in a row at " << i;
}

TEST_F(StepMenu, OffersPasteAndTheSelectionEntriesOnlyWhenTheyApply)
{
    info(num)->maxValue = 128; // a plain count: no table, no Spectralize
    Step& control = editor();
    // Copy fills the clipboard, which brings in Paste. The selection made next brings in Deselect
    // and the Shift entries.
    choose(control, "Copy");
    choose(control, "Select every 2nd");
    gesture(control, {{20, 20}}, 2);
    const auto& menu = menus().lastMenu();
    EXPECT_TRUE(menu.has("Paste"));
    EXPECT_TRUE(menu.has("Deselect"));
    EXPECT_TRUE(menu.has("Shift Right"));
    EXPECT_FALSE(menu.has("Spectralize"));
    EXPECT_FALSE(menu.has("128"));
}

TEST_F(StepMenu, EachValueCommandMakesOneUndoRecord)
{
    for (const char* text : {"Reset", "Ramp", "Quantise 8", "Reverse", "Randomize"})
    {
        SCOPED_TRACE(text);
        // The history is emptied each round, so the single record counted below belongs to this
        // command.
        viewMan->flushUndoHistory();
        Step& control = tabled();
        // The values are uneven and off the grid of 0.125, so Quantise 8 and Reverse are sure to
        // change the row.
        setBlock({0.53f, -0.41f, 0.27f});
        const std::vector<float> before = block();
        choose(control, text);
        // Without a real change the comparison after the undo would pass even if the undo did
        // nothing.
        EXPECT_NE(block(), before);
        EXPECT_EQ(undoCount(), 1);
        viewMan->undo();
        EXPECT_EQ(block(), before);
    }
}

TEST_F(StepMenu, StepCountEntriesSendTheTableIndex)
{
    Step& control = tabled();
    // The entry shows the count, but the parameter receives its table index: 24 steps is index 12,
    // one above the 11 for 16 steps.
    choose(control, "24");
    EXPECT_EQ(provider.value(num), 12.0f);
    EXPECT_EQ(control.getStepCount(), 24);
    EXPECT_EQ(undoCount(), 1);
    viewMan->undo();
    EXPECT_EQ(provider.value(num), 11.0f);
}

TEST_F(StepMenu, SelectionCommandsMoveTheFlags)
{
    Step& control = editor();
    set(num, 2); // 4 steps
    const AM_StepRow& row = control.getRow();
    choose(control, "Select every 3rd");
    set(num, 6); // 8 steps: the flags of 0 and 3 stay
    // Choosing the command again sets flags and does not toggle them, otherwise steps 0 and 3
    // would now be cleared.
    choose(control, "Select every 3rd");
    EXPECT_TRUE(row.selectionActive);
    EXPECT_EQ(std::vector<uint32_t>(row.selected, row.selected + 8),
              (std::vector<uint32_t>{1, 0, 0, 1, 0, 0, 1, 0}));
    set(num, 2);
    choose(control, "Deselect");
    EXPECT_FALSE(row.selectionActive);
    choose(control, "Select every 4th"); // 1, 0, 0, 0
    choose(control, "Shift Right");
    EXPECT_EQ(std::vector<uint32_t>(row.selected, row.selected + 4),
              (std::vector<uint32_t>{0, 1, 0, 0}));
    // The new pattern replaces the flag that Shift Right left on step 1. If that flag remained,
    // Shift Left would bring it to step 0. The flag of step 0 wraps to step 3, the last within the
    // count, and not to step 127.
    choose(control, "Select every 4th");
    choose(control, "Shift Left");
    EXPECT_EQ(std::vector<uint32_t>(row.selected, row.selected + 4),
              (std::vector<uint32_t>{0, 0, 0, 1}));
    EXPECT_EQ(undoCount(), 0) << "selection commands change no parameter";
}

TEST_F(StepMenu, CopyThenPasteIntoALongerRowZeroesTheRest)
{
    Step& shorter = tabled();
    // All 32 values are 0.5, but the row has 16 steps, so Copy takes just the first 16.
    setBlock(std::vector<float>(32, 0.5f));
    choose(shorter, "Copy");
    set(num, 13); // 32 steps
    // The row gets a third value first. A 0 at step 16 can then come from the paste alone, being
    // neither the copied 0.5 nor the old -0.25.
    setBlock(std::vector<float>(32, -0.25f));
    choose(shorter, "Paste");
    const std::vector<float> b = block();
    EXPECT_EQ(b[15], 0.5f);
    EXPECT_EQ(b[16], 0.0f);
    EXPECT_EQ(b[31], 0.0f);
}

TEST_F(StepMenu, SpectralizeMakesOnePeriodAndSets128Steps)
{
    Step& control = tabled();
    // The steps are read as a spectrum. A single 1 in the first step, with the rest at 0, gives
    // one sine-like period over the row.
    setBlock({1.0f});
    choose(control, "Spectralize");
    EXPECT_EQ(provider.value(num), 17.0f);
    EXPECT_EQ(control.getStepCount(), 128);
    const std::vector<float> b = block();
    float peak = 0.0f;
    int32_t crossings = 0;
    for (int32_t i = 0; i < 128; ++i)
    {
        peak = std::max(peak, std::fabs(b[i]));
        // The row is taken as a ring, so step 127 is compared with step 0. One period changes sign
        // twice. Counting 0 as positive keeps a step exactly at 0 from adding a crossing.
        if ((b[i] >= 0.0f) != (b[(i + 1) % 128] >= 0.0f))
            ++crossings;
    }
    EXPECT_NEAR(peak, 1.0f, 1e-5f);
    EXPECT_EQ(crossings, 2);
    // The new values and the new step count share one record, so a single undo brings back both
    // index 11 and the old row.
    EXPECT_EQ(undoCount(), 1);
    viewMan->undo();
    EXPECT_EQ(provider.value(num), 11.0f);
    EXPECT_EQ(block()[0], 1.0f);
    EXPECT_EQ(block()[1], 0.0f);
}

// A step editor over 24 plain parameters: every step is offered to learn
// and unlearn, in its menu and in the learn overlay's, and a lock of the
// last step alone shows as "Locked".
TEST_F(StepMenu, ParameterStepsOfferEveryBoundStepToLearnAndShowItsLock)
{
    constexpr int32_t kBound = 24;
    auto& control = add<AM_View_ParameterSteps>({0, 0, 130, 50});
    control.setEditMode(false);
    const int32_t sequencer = provider.addModule("Seq9");
    for (int32_t k = 1; k <= kBound; ++k)
    {
        const std::string name = "S" + std::to_string(k);
        ParamInfo& step =
            provider.addParameter(sequencer, name.c_str(), AM_ParamType::kFloat, -100, 100, 0);
        std::snprintf(step.longName, sizeof step.longName, "Step %d", k);
        // Just the 24th step is locked, so "Locked" appears only if the menu looks at every bound
        // step up to the last.
        if (k == kBound)
            step.flags |= AM_ParamFlag::kLocked;
        // The step ports are consecutive, so step 1 goes to the first port and step 24 to the one
        // 23 above it.
        control.connectParameterPort(AM_View_ParameterSteps::kFirstStepPort + k - 1, &step);
    }
    const auto learnEntries = [](const qxr_test::MenuViewMan::Shown& menu)
    {
        std::vector<std::string> texts;
        // The lower 16 bits tell the kind of command, and the upper bits are masked off so that
        // entries for different steps still match.
        for (size_t i = 1; i < menu.entries.size(); ++i)
            if ((menu.entries[i].command & 0xFFFF) == AM_ControlMenuCmd::kMidiLearn)
                texts.push_back(menu.texts[i]);
        return texts;
    };
    std::vector<std::string> all;
    for (int32_t k = 1; k <= kBound; ++k)
        all.push_back("Step " + std::to_string(k));

    gesture(control, {{20, 20}}, 2);
    EXPECT_TRUE(menus().lastMenu().has("Locked"));
    EXPECT_EQ(learnEntries(menus().lastMenu()), all);

    // The overlay's menu is built by hand in this order: begin, let the control add its entries,
    // then show.
    viewMan->beginMenu(&control, {20, 20}, AM_MenuType_ControlMenu);
    control.collectLearnableParams(0);
    viewMan->showMenu(&control, AM_MenuType_ControlMenu);
    EXPECT_EQ(learnEntries(menus().lastMenu()), all);
}

TEST_F(StepMenu, AltDrawEntriesSetTheSharedMode)
{
    Step& control = tabled();
    // The entry changes the shared mode and not the row, so the undo count below belongs to the
    // drag alone.
    choose(control, "Shift");
    EXPECT_EQ(Cmd::altDrawMode(), 2);
    setBlock({0.1f, 0.2f, 0.3f, 0.4f});
    const std::vector<float> before = block();
    // An Alt-drag from step 2 to step 5 rotates 3 steps to the right.
    gesture(control, {at(2, 0.0f), at(5, 0.0f)}, 8);
    const std::vector<float> b = block();
    EXPECT_FLOAT_EQ(b[5], before[2]);
    EXPECT_FLOAT_EQ(b[3], before[0]);
    EXPECT_EQ(undoCount(), 1);
    // The mode outlives this control, so it is put back for the tests that follow.
    Cmd::setAltDrawMode(0);
}

TEST_F(StepMenu, TheEditMenuAddsOnlyTheBaseEntries)
{
    Step& control = tabled();
    control.buildContextMenu({20, 20}, true);
    ASSERT_FALSE(menus().menus.empty());
    const auto& menu = menus().lastMenu();
    EXPECT_EQ(menu.context, AM_MenuType_EditMenu);
    // The edit menu carries the control's name as its second entry.
    EXPECT_EQ(menu.texts[1], control.getName());
    EXPECT_FALSE(menu.has("Straighten"));
}

} // namespace

namespace
{

// The step tool prints the shown steps after one command.
TEST(StepTool, PrintsTheStepsAfterTheCommand)
{
    // Refused input gives status 2 and no output. A command that ran gives status 0 and one line
    // of steps.
    struct Row
    {
        std::vector<std::string> args;
        std::string out;
        int status;
    };
    // Without --count the row is as long as the list. Selected steps count from 0, so in a row of
    // two, step 1 is accepted and step 2 refused. Values print with six significant digits, as in
    // 0.166667.
    const Row rows[] = {
        {{"--steps", "0.5,0.9,-0.9,-0.5", "--cmd", "Straighten"},
         "0.5 0.166667 -0.166667 -0.5\n",
         0},
        {{"--steps", "0.1,0.13", "--count", "2", "--cmd", "Quantise 4"}, "0 0.25\n", 0},
        {{"--steps", "0.1,0.2,0.3,0.4", "--select", "1,3", "--cmd", "Reverse"},
         "0.1 0.4 0.3 0.2\n",
         0},
        {{"--steps", "0.1", "--cmd", "Nothing"}, "", 2},
        {{"--steps", "0.1,x", "--cmd", "Reset"}, "", 2},
        {{"--steps", "0.1", "--count", "0", "--cmd", "Reset"}, "", 2},
        // No clipboard to paste from; no half steps to select.
        {{"--steps", "0.1,0.2", "--cmd", "Paste"}, "", 2},
        {{"--steps", "0.1,0.2,0.3", "--select", "1.5", "--cmd", "Reset"}, "", 2},
        // No step past the count, and no value that is not a number.
        {{"--steps", "0.5,0.2", "--count", "2", "--select", "3", "--cmd", "Invert"}, "", 2},
        {{"--steps", "0.5,0.2", "--select", "2", "--cmd", "Invert"}, "", 2},
        {{"--steps", "nan,0.5", "--cmd", "Straighten"}, "", 2},
        {{"--steps", "0.5,inf", "--cmd", "Straighten"}, "", 2},
        // No value beyond a step's range, which would be cut to its end.
        {{"--steps", "0.5,1.5", "--cmd", "Straighten"}, "", 2},
        {{"--steps", "-2,0.5", "--cmd", "Straighten"}, "", 2},
        {{"--steps", "-1,1", "--cmd", "Reverse"}, "1 -1\n", 0},
        {{"--steps", "0.5,0.2", "--select", "1", "--count", "2", "--cmd", "Invert"},
         "0.5 -0.2\n",
         0},
    };
    for (const Row& row : rows)
    {
        // The command word is the last argument in every row, so it labels the failure.
        SCOPED_TRACE(row.args.back());
        const qxr_test::ProcessResult result = qxr_test::runProcess(QXR_STEP_TOOL, row.args, {});
        EXPECT_EQ(result.status, row.status) << result.err;
        EXPECT_EQ(result.out, row.out);
    }
}

} // namespace
