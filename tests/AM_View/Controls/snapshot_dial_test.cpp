// The snapshot dial over a fake engine whose snapshots of a parameter lie
// four numbers apart: the ring geometry, selecting (the other controls
// move to the snapshot's copy), turning with and without AutoSelect, the
// wheel, copy and paste, interpolation both ways, the skin-edit commands,
// and the "s_parameter"/"s_offset" lines with the ids and names refused.
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_SnapshotDial.h"
#include "AM_View/Controls/AM_View_XY.h"
#include "AM_View/Controls/PadRig.h"
#include "AM_View/TestContext.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using Dial = AM_View_SnapshotDial;
constexpr uint32_t kMenuFlag = 2;
constexpr uint32_t kShift = 1;

class SnapshotDial : public qxr_test::PadRig
{
protected:
    void SetUp() override
    {
        PadRig::SetUp();
        const int32_t m = engine.addModule("Snap");
        selector = static_cast<int32_t>(
            engine.addParameter(m, "Sel", AM_ParamType::kFloat, 0, 8, 0).ParamID);
        for (int32_t i = 0; i < 40; ++i)
        {
            const int32_t p = static_cast<int32_t>(
                engine
                    .addParameter(m, ("V" + std::to_string(i)).c_str(), AM_ParamType::kFloat, 0,
                                  100, 0, ("Value " + std::to_string(i)).c_str())
                    .ParamID);
            engine.setValue(p, static_cast<float>(i));
            if (i == 0)
                first = p;
        }
        openPads("QuintarXR");
    }
    // A dial of 8 snapshots with V0 (alias V4) and V1 (alias V5).
    Dial& dial(bool withParameters = true)
    {
        Dial& d = add<Dial>({0, 0, 129, 129});
        d.setEditMode(false);
        d.connectParameterPort(0, engine.getParamInfo(selector, false));
        if (withParameters)
        {
            d.setProperty("s_parameter", 0, "Snap:V0");
            d.setProperty("s_offset", 0, "Snap:V4");
            d.setProperty("s_parameter", 1, "Snap:V1");
            d.setProperty("s_offset", 1, "Snap:V5");
        }
        return d;
    }
    // The point on the ring at snapshot index i of 8.
    static AM_Point ring(int32_t i)
    {
        const float a = static_cast<float>(i) * 3.14159265f / 4.0f;
        return {64.5f + 60.0f * std::sin(a), 64.5f - 60.0f * std::cos(a)};
    }
    float v(int32_t i) { return engine.value(first + i); }
    void chooseOwn(Dial& d, int32_t value)
    {
        AM_MenuEntry entry;
        entry.command = (value << 16) | 5;
        d.handleMenuCommand({}, 0, 1, &entry);
    }
    int32_t selector = 0;
    int32_t first = 0;
};

TEST_F(SnapshotDial, TheRingIndexRunsClockwiseFromTheTop)
{
    Dial& d = dial();
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(d.ringIndex(ring(i)), i) << i;
    EXPECT_EQ(d.ringIndex({64.5f, 5}), 0);
    EXPECT_EQ(d.ringIndex({124, 64.5f}), 2);
    EXPECT_EQ(d.ringIndex({64.5f, 124}), 4);
    EXPECT_EQ(d.ringIndex({64.5f, 40}), -1); // 0.38 of the half width: inside
    EXPECT_EQ(d.ringIndex({64.5f, 22}), 0);  // 0.66 of the half width: on the ring
    EXPECT_EQ(d.ringIndex({64.5f, 23}), -1); // 0.64: inside
}

TEST_F(SnapshotDial, SelectingMovesTheControlsOfTheParametersToTheSnapshotsCopies)
{
    Dial& d = dial();
    AM_View_XY& pad = boundTo<AM_View_XY>("Snap", "V0", {200, 0, 50, 50});
    pad.connectParameterPort(1, engine.findParameter("Snap", "V1"));
    EXPECT_FALSE(d.mouseDown(ring(2), 0)); // a ring press selects and is not a drag
    EXPECT_EQ(d.getSnapshot(), 2);
    EXPECT_EQ(pad.getPort(0)->parameter->ParamID, static_cast<uint32_t>(first + 8));
    EXPECT_EQ(pad.getPort(1)->parameter->ParamID, static_cast<uint32_t>(first + 9));
    EXPECT_FLOAT_EQ(pad.getX(), 8.0f);
    d.mouseDown(ring(0), 0);
    EXPECT_EQ(pad.getPort(0)->parameter->ParamID, static_cast<uint32_t>(first));
    EXPECT_EQ(d.aliasedParameter(0, 3), first + 12);
    // Without an alias only snapshot 0's offset is sent: the pad stays.
    d.setProperty("s_offset", 1, "Snap:Nope");
    EXPECT_EQ(d.getAlias(1), -1);
    d.mouseDown(ring(2), 0);
    EXPECT_EQ(pad.getPort(1)->parameter->ParamID, static_cast<uint32_t>(first + 1));
}

// A control copied in the skin editor while the dial shows snapshot 2 is
// a control of the snapshot parameters like its source: it shows snapshot
// 2's copy of its parameter, follows the dial to the others, and the skin
// names the parameter itself, not that copy.
TEST_F(SnapshotDial, ACopyMadeWhileASnapshotIsShownFollowsTheDial)
{
    Dial& d = dial();
    AM_View_XY& pad = boundTo<AM_View_XY>("Snap", "V0", {200, 0, 50, 50});
    d.mouseDown(ring(2), 0);
    ASSERT_EQ(pad.getPort(0)->parameter->ParamID, static_cast<uint32_t>(first + 8));
    viewMan->setEditMode(true);
    viewMan->setCloneMode(1); // the copy takes the next parameter, V1
    AM_ViewControl* copy = pad.clone(false, nullptr, 60, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPort(0)->parameter->ParamID, static_cast<uint32_t>(first + 9));
    std::string script;
    copy->outputControl(&script);
    EXPECT_NE(script.find("module='Snap' parameter='V1'"), std::string::npos) << script;
    viewMan->setEditMode(false);
    d.mouseDown(ring(1), 0);
    EXPECT_EQ(copy->getPort(0)->parameter->ParamID, static_cast<uint32_t>(first + 5));
    d.mouseDown(ring(0), 0);
    EXPECT_EQ(copy->getPort(0)->parameter->ParamID, static_cast<uint32_t>(first + 1));
}

TEST_F(SnapshotDial, TurningFollowsAutoSelectAndTheWheelStepsOnePosition)
{
    Dial& d = dial();
    AM_View_XY& pad = boundTo<AM_View_XY>("Snap", "V0", {200, 0, 50, 50});
    ASSERT_TRUE(d.mouseDown({64.5f, 64.5f}, 0));
    d.mouseDrag({64.5f, 64.5f - 42}, 0); // 42 of 336 units: one position
    EXPECT_FLOAT_EQ(engine.value(selector), 1.0f);
    EXPECT_EQ(d.getSnapshot(), 1);
    EXPECT_EQ(pad.getPort(0)->parameter->ParamID, static_cast<uint32_t>(first + 4));
    d.mouseUp({64.5f, 64.5f - 42 + 84}, 0); // back past the top wraps to 7
    EXPECT_FLOAT_EQ(engine.value(selector), 7.0f);
    EXPECT_EQ(d.getSnapshot(), 7);

    d.setAutoSelect(false);
    d.mouseWheel(-2, 0);
    EXPECT_FLOAT_EQ(engine.value(selector), 5.0f);
    EXPECT_EQ(d.getSnapshot(), 7);
    d.mouseWheel(21, kShift); // 21 units: a quarter position
    EXPECT_FLOAT_EQ(engine.value(selector), 5.5f);
    d.mouseDoubleClick(ring(3), 0);
    EXPECT_FLOAT_EQ(engine.value(selector), 3.0f);
}

// Turned with the wheel in the editor, a run of notches is one undo step
// that brings the dial back; left open, it would be taken back with the
// step after it.
TEST_F(SnapshotDial, ARunOfWheelNotchesIsOneUndoStep)
{
    Dial& d = dial();
    d.setAutoSelect(false);
    viewMan->handleMouseWheel({64.5f, 64.5f}, 0, 1.0f);
    viewMan->handleMouseWheel({64.5f, 64.5f}, 0, 1.0f);
    viewMan->endOpenWheelGesture();
    ASSERT_FLOAT_EQ(engine.value(selector), 2.0f);
    EXPECT_EQ(viewMan->getPendingUndo(), nullptr) << "the run's step is closed";
    viewMan->undo();
    EXPECT_FLOAT_EQ(engine.value(selector), 0.0f);
    viewMan->redo();
    EXPECT_FLOAT_EQ(engine.value(selector), 2.0f);
}

// A double click on the ring makes the dial jump to that position; in the
// skin editor, where presses select and move controls, it leaves the
// sound alone.
TEST_F(SnapshotDial, ADoubleClickOnTheRingJumpsThereOnlyOutsideTheSkinEditor)
{
    Dial& d = dial();
    d.setAutoSelect(false);
    const AM_Point onRing = ring(5);
    d.setEditMode(true);
    viewMan->handleDoubleClick(onRing, 0);
    EXPECT_FLOAT_EQ(engine.value(selector), 0.0f);
    d.setEditMode(false);
    viewMan->handleDoubleClick(onRing, 0);
    EXPECT_FLOAT_EQ(engine.value(selector), 5.0f);
    viewMan->undo();
    EXPECT_FLOAT_EQ(engine.value(selector), 0.0f);
}

TEST_F(SnapshotDial, CopyAndPasteMoveASnapshotsValues)
{
    Dial& d = dial();
    d.mouseDown(ring(1), kMenuFlag);
    EXPECT_NE(menus().entry("Copy"), nullptr);
    EXPECT_EQ(menus().entry("Paste"), nullptr);
    EXPECT_NE(menus().entry("Interpolate <-"), nullptr);
    qxr_test::LogCapture log;
    chooseOwn(d, Dial::kCopy);
    EXPECT_TRUE(log.contains("copy Snapshotdial"));
    EXPECT_TRUE(log.contains("scrapBook[ 0 ] = 4.00"));
    EXPECT_TRUE(d.hasScrapBook());
    d.mouseDown(ring(0), kMenuFlag);
    EXPECT_NE(menus().entry("Paste"), nullptr);
    EXPECT_EQ(menus().entry("Interpolate ->"), nullptr); // the present snapshot
    d.mouseDown(ring(3), kMenuFlag);
    chooseOwn(d, Dial::kPaste);
    EXPECT_TRUE(log.contains("paste Snapshotdial"));
    EXPECT_FLOAT_EQ(v(12), 4.0f);
    EXPECT_FLOAT_EQ(v(13), 5.0f);
    EXPECT_TRUE(log.contains("setting " + std::to_string(first + 12) + " to 4.00"));
    // The paste is one undo step.
    ASSERT_TRUE(viewMan->canUndo());
    viewMan->undo();
    EXPECT_FLOAT_EQ(v(12), 12.0f);
    EXPECT_FLOAT_EQ(v(13), 13.0f);
}

TEST_F(SnapshotDial, InterpolationFillsTheSnapshotsBetweenInEitherDirection)
{
    Dial& d = dial();
    d.mouseDown(ring(6), 0);
    // Values of V0 in snapshot 6 (V24) and 1 (V4).
    engine.setValue(first + 24, 30.0f);
    engine.setValue(first + 4, 60.0f);
    d.mouseDown(ring(1), kMenuFlag);
    qxr_test::LogCapture log;
    chooseOwn(d, Dial::kInterpolateBack);
    EXPECT_TRUE(log.contains("interpolate Snapshotdial counter clockwise 6 - 1"));
    EXPECT_TRUE(log.contains("interpolating for step 7 with factor 0.33"));
    EXPECT_TRUE(log.contains("interpolating for step 0 with factor 0.67"));
    EXPECT_FLOAT_EQ(v(28), 40.0f); // snapshot 7
    EXPECT_FLOAT_EQ(v(0), 50.0f);  // snapshot 0
    EXPECT_FLOAT_EQ(v(8), 8.0f);   // snapshot 2 is not between
    log.clear();
    chooseOwn(d, Dial::kInterpolateOn);
    EXPECT_TRUE(log.contains("interpolate Snapshotdial clockwise 6 - 1"));
    for (int32_t s = 2; s <= 5; ++s)
        EXPECT_FLOAT_EQ(v(4 * s), 60.0f + (30.0f - 60.0f) * static_cast<float>(s - 1) / 5.0f) << s;
    d.mouseDown(ring(7), kMenuFlag);
    log.clear();
    chooseOwn(d, Dial::kInterpolateBack);
    EXPECT_TRUE(log.contains("two adjacent steps, nothing to interpolate"));
}

TEST_F(SnapshotDial, AParameterWithoutAliasKeepsItsValueThroughInterpolationAndPaste)
{
    // V2 has no alias: only its snapshot 0 exists, as V2 itself.
    Dial& d = dial();
    d.setProperty("s_parameter", 2, "Snap:V2");
    d.mouseDown(ring(6), 0);
    d.mouseDown(ring(1), kMenuFlag);
    chooseOwn(d, Dial::kInterpolateBack); // writes snapshots 7 and 0
    EXPECT_FLOAT_EQ(v(2), 2.0f) << "nothing to interpolate it from";
    EXPECT_FLOAT_EQ(v(0), v(24) + (v(4) - v(24)) * 2.0f / 3.0f) << "V0 is interpolated";

    d.mouseDown(ring(3), kMenuFlag);
    chooseOwn(d, Dial::kCopy); // snapshot 3 of V2 does not exist
    d.mouseDown(ring(0), kMenuFlag);
    chooseOwn(d, Dial::kPaste);
    EXPECT_FLOAT_EQ(v(2), 2.0f) << "nothing was copied for it";
    EXPECT_FLOAT_EQ(v(0), 12.0f) << "V0 of snapshot 3 (V12) is pasted";
}

// A skin whose list names a parameter this engine does not have (a module
// renamed since) keeps the entry as -1: the menu's copy, paste and
// interpolation step over it to the parameters after it, as selecting does.
TEST_F(SnapshotDial, AnUnknownParameterInTheListIsSteppedOverByTheMenu)
{
    Dial& d = add<Dial>({0, 0, 129, 129});
    d.setEditMode(false);
    d.connectParameterPort(0, engine.getParamInfo(selector, false));
    d.setProperty("s_parameter", 0, "Gone:V0");
    d.setProperty("s_parameter", 1, "Snap:V1");
    d.setProperty("s_offset", 1, "Snap:V5");
    ASSERT_EQ(d.getParameter(0), -1);

    d.mouseDown(ring(2), kMenuFlag);
    chooseOwn(d, Dial::kCopy);
    d.mouseDown(ring(3), kMenuFlag);
    chooseOwn(d, Dial::kPaste);
    EXPECT_FLOAT_EQ(v(13), 9.0f) << "V1 of snapshot 2 (V9) pasted into snapshot 3";

    d.mouseDown(ring(6), 0);
    engine.setValue(first + 25, 30.0f); // V1 in snapshot 6
    engine.setValue(first + 5, 60.0f);  // and in snapshot 1
    d.mouseDown(ring(1), kMenuFlag);
    chooseOwn(d, Dial::kInterpolateBack);
    EXPECT_FLOAT_EQ(v(29), 40.0f); // snapshot 7
    EXPECT_FLOAT_EQ(v(1), 50.0f);  // snapshot 0
}

// The scrap book holds the copied values by their place in the list. Once
// the skin editor changes the list, those places name other parameters: a
// paste would write V0's copied value into V1, so there is nothing to
// paste until the next copy.
TEST_F(SnapshotDial, ChangingTheListEmptiesTheScrapBook)
{
    Dial& d = dial();
    d.mouseDown(ring(2), kMenuFlag);
    chooseOwn(d, Dial::kCopy); // V8 and V9
    ASSERT_TRUE(d.hasScrapBook());
    AM_MenuEntry remove;
    remove.command = (Dial::kRemove << 16) | 5;
    remove.data = reinterpret_cast<uint64_t>(engine.findParameter("Snap", "V0"));
    d.handleMenuCommand({}, 0x7FFFFFFF, 1, &remove);
    ASSERT_EQ(d.getParameter(0), first + 1); // V1 took V0's place

    EXPECT_FALSE(d.hasScrapBook());
    d.mouseDown(ring(3), kMenuFlag);
    EXPECT_EQ(menus().entry("Paste"), nullptr);
    chooseOwn(d, Dial::kPaste);
    EXPECT_FLOAT_EQ(v(13), 13.0f) << "V1 of snapshot 3 is left as it was";
    d.mouseDown(ring(2), kMenuFlag);
    chooseOwn(d, Dial::kCopy);
    d.mouseDown(ring(3), kMenuFlag);
    chooseOwn(d, Dial::kPaste);
    EXPECT_FLOAT_EQ(v(13), 9.0f) << "a new copy pastes";
}

// The list changed in the skin editor while a snapshot other than 0 is
// shown: the controls of a parameter taken off the list go back to the
// parameter itself (no later selection would move them), and those of a
// parameter whose alias changed show the selected snapshot's copy by the
// new alias.
TEST_F(SnapshotDial, ChangingTheListKeepsTheControlsOnTheSelectedSnapshot)
{
    Dial& d = dial();
    AM_View_XY& pad = boundTo<AM_View_XY>("Snap", "V0", {200, 0, 50, 50});
    pad.connectParameterPort(1, engine.findParameter("Snap", "V1"));
    d.mouseDown(ring(2), 0);
    ASSERT_EQ(pad.getPort(0)->parameter->ParamID, static_cast<uint32_t>(first + 8));
    ASSERT_EQ(pad.getPort(1)->parameter->ParamID, static_cast<uint32_t>(first + 9));

    AM_MenuEntry entry;
    entry.command = (Dial::kRemove << 16) | 5;
    entry.data = reinterpret_cast<uint64_t>(engine.findParameter("Snap", "V0"));
    d.handleMenuCommand({}, 0x7FFFFFFF, 1, &entry);
    EXPECT_EQ(pad.getPort(0)->parameter->ParamID, static_cast<uint32_t>(first));
    EXPECT_FLOAT_EQ(pad.getX(), 0.0f) << "V0's own value";

    // V1 is entry 0 now; its alias becomes V7, three numbers on.
    entry.command = (Dial::kFirstAlias << 16) | 5;
    entry.data = reinterpret_cast<uint64_t>(engine.findParameter("Snap", "V7"));
    d.handleMenuCommand({}, 0x7FFFFFFF, 1, &entry);
    EXPECT_EQ(pad.getPort(1)->parameter->ParamID, static_cast<uint32_t>(first + 13));
    d.mouseDown(ring(0), 0);
    EXPECT_EQ(pad.getPort(1)->parameter->ParamID, static_cast<uint32_t>(first + 1));
}

// Undone and redone, a change of the list leaves the controls as the
// change itself does: back on the list, a parameter's controls show the
// selected snapshot again; off it, the parameter itself.
TEST_F(SnapshotDial, UndoingAChangeOfTheListMovesTheControlsWithIt)
{
    Dial& d = dial();
    AM_View_XY& pad = boundTo<AM_View_XY>("Snap", "V0", {200, 0, 50, 50});
    pad.connectParameterPort(1, engine.findParameter("Snap", "V2"));
    d.mouseDown(ring(2), 0);
    const auto shown = [&](int32_t port) { return pad.getPort(port)->parameter->ParamID - first; };
    ASSERT_EQ(shown(0), 8u);
    const auto choose = [&](int32_t command, const char* parameter)
    {
        AM_MenuEntry entry;
        entry.command = (command << 16) | 5;
        entry.data = reinterpret_cast<uint64_t>(engine.findParameter("Snap", parameter));
        d.handleMenuCommand({}, 0x7FFFFFFF, 1, &entry);
    };
    choose(Dial::kRemove, "V0");
    ASSERT_EQ(shown(0), 0u);
    viewMan->undo();
    EXPECT_EQ(d.getParameterCount(), 2);
    EXPECT_EQ(shown(0), 8u) << "V0 is on the list again, at snapshot 2";
    viewMan->redo();
    EXPECT_EQ(shown(0), 0u);

    choose(Dial::kAutoSelect, "V2"); // added, then given V6 as its alias
    choose(Dial::kFirstAlias + 1, "V6");
    ASSERT_EQ(shown(1), 10u);
    viewMan->undo();
    EXPECT_EQ(shown(1), 2u) << "without an alias V2 has only snapshot 0";
    viewMan->undo();
    EXPECT_EQ(shown(1), 2u);
    viewMan->redo();
    viewMan->redo();
    EXPECT_EQ(shown(1), 10u);
}

TEST_F(SnapshotDial, TheSkinEditCommandsAddAliasAndRemoveParameters)
{
    Dial& d = dial(false);
    AM_MenuEntry entry;
    entry.command = (1 << 16) | 5;
    entry.data = reinterpret_cast<uint64_t>(engine.findParameter("Snap", "V2"));
    d.handleMenuCommand({}, 0x7FFFFFFF, 1, &entry);
    EXPECT_EQ(d.getParameterCount(), 1);
    EXPECT_EQ(d.getParameter(0), first + 2);
    entry.command = (3 << 16) | 5;
    entry.data = reinterpret_cast<uint64_t>(engine.findParameter("Snap", "V6"));
    d.handleMenuCommand({}, 0x7FFFFFFF, 1, &entry);
    EXPECT_EQ(d.getAlias(0), first + 6);
    std::string script;
    d.outputControl(&script);
    EXPECT_NE(script.find("name='s_parameter' id='0' value='Snap:V2'"), std::string::npos);
    EXPECT_NE(script.find("name='s_offset' id='0' value='Snap:V6'"), std::string::npos);
    entry.command = (2 << 16) | 5;
    entry.data = reinterpret_cast<uint64_t>(engine.findParameter("Snap", "V2"));
    d.handleMenuCommand({}, 0x7FFFFFFF, 1, &entry);
    EXPECT_EQ(d.getParameterCount(), 0);
    script.clear();
    d.outputControl(&script);
    EXPECT_EQ(script.find("s_parameter"), std::string::npos);
}

TEST_F(SnapshotDial, PropertyIdsOutsideTheTableAndOverlongNamesAreRefused)
{
    Dial& d = dial(false);
    qxr_test::LogCapture log;
    struct Row
    {
        int32_t id;
        const char* value;
    };
    const std::string longName = "Snap:" + std::string(40, 'x');
    for (const Row& row :
         {Row{64, "Snap:V0"}, Row{-1, "Snap:V0"}, Row{1000000, "Snap:V0"},
          Row{0, "SixteenCharsLong:V0"}, Row{0, "NoColon"}, Row{0, longName.c_str()}})
    {
        d.setProperty("s_parameter", row.id, row.value);
        EXPECT_EQ(d.getParameterCount(), 0) << row.id << " " << row.value;
    }
    EXPECT_TRUE(log.contains("s_parameter id 64 outside 0..63 ignored"));
    EXPECT_TRUE(log.contains("s_parameter value 'SixteenCharsLong:V0' refused"));
    d.setProperty("s_parameter", 2, "Snap:Unknown");
    EXPECT_EQ(d.getParameterCount(), 3);
    EXPECT_EQ(d.getParameter(2), -1);
    d.setProperty("s_parameter", 63, "FifteenCharsLon:V0"); // at the limit: looked up
    EXPECT_EQ(d.getParameterCount(), 64);
}

TEST_F(SnapshotDial, TheRingShowsEveryPositionTheOthersLitAndTheDialValue)
{
    Dial& d = dial();
    qxr_test::SizedGraphic* select = graphic(129, 129);
    qxr_test::SizedGraphic* highlite = graphic(129, 129);
    qxr_test::SizedGraphic* downlite = graphic(129, 129);
    qxr_test::SizedGraphic* circ = graphic(129, 129);
    d.setGraphic(select, 2);
    d.setGraphic(circ, 3);
    d.setGraphic(highlite, 4);
    d.setGraphic(downlite, 5);
    d.mouseDown(ring(2), 0);
    d.mouseDoubleClick(ring(3), 0);
    d.setColour(colour(0x202020FF), 0);
    d.setColour(colour(0xC0C0C0FF), 1);
    qxr_test::TestContext context(129, 129);
    d.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/snapshot_dial.png",
                                   context.getPixels(), 129, 129));
    ASSERT_EQ(select->frames.size(), 8u);
    EXPECT_FLOAT_EQ(select->frames[5], 5.0f / 8.0f);
    ASSERT_EQ(highlite->frames.size(), 7u);
    EXPECT_FLOAT_EQ(highlite->frames[2], 3.0f / 8.0f); // snapshot 2 is left out
    ASSERT_EQ(downlite->frames.size(), 1u);
    EXPECT_FLOAT_EQ(downlite->frames[0], 2.0f / 7.0f);
    ASSERT_EQ(circ->frames.size(), 1u);
    EXPECT_FLOAT_EQ(circ->frames[0], 3.0f / 8.0f);
}

} // namespace
