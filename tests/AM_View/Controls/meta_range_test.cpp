// The meta range over a fake engine with the core module's meta slots: the
// pad parameter found from the slot name, the target change that rescales
// the offsets and their descriptors, the hit test, plain and fine drags of
// the handles and of the target scale, the shared double-click cycle, the
// typed slot number in skin-edit mode, the drawing, and through the editor
// the host's gestures and automation click a press on each part makes.
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_MetaRange.h"
#include "AM_View/Controls/PadRig.h"
#include "AM_View/TestContext.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t kShift = 1;

class MetaRange : public qxr_test::PadRig
{
protected:
    void SetUp() override
    {
        PadRig::SetUp();
        addCore();
        const int32_t vcf = addFilterCut(cut);
        pan = static_cast<int32_t>(
            engine.addParameter(vcf, "Pan", AM_ParamType::kFloat, -1, 1, 0, "VCF1 Pan").ParamID);
        AM_View_MetaRange::resetCycle();
        openPads("Strix2");
    }
    // A meta range on slot 3 of meta 2 (pad 1's Y meta), 107 by 16: the
    // handles at y 10 and 26, the middle at 18.
    AM_View_MetaRange& range(bool withTarget = true)
    {
        AM_View_MetaRange& r = boundTo<AM_View_MetaRange>("PCore", "ML23", {10, 10, 107, 16});
        r.connectParameterPort(1, engine.findParameter("PCore", "MR23"));
        r.connectParameterPort(2, engine.findParameter("PCore", "MT23"));
        if (withTarget)
            setTarget(r, cut);
        return r;
    }
    void setTarget(AM_View_MetaRange& r, int32_t target)
    {
        const auto t = static_cast<float>(target);
        engine.setValue(engine.id("PCore", "MT23"), t);
        r.setParameterValue(2, &t);
    }
    AM_Graphic* scale(float w, float h) { return graphic(w, h); }
    float upper() { return value("PCore", "ML23"); }
    float lower() { return value("PCore", "MR23"); }
    int32_t cut = 0;
    int32_t pan = 0;
};

TEST_F(MetaRange, TheSlotNameFindsThePadAndATargetRescalesTheOffsets)
{
    AM_View_MetaRange& r = range(false);
    ASSERT_NE(r.getPadParameter(), nullptr);
    EXPECT_STREQ(r.getPadParameter()->shortName, "Y_1");
    EXPECT_FLOAT_EQ(r.getUpperMaximum(), 100.0f);
    setTarget(r, cut);
    EXPECT_EQ(r.getTarget(), engine.getParamInfo(cut, false));
    EXPECT_FALSE(r.isBipolar());
    EXPECT_FLOAT_EQ(r.getUpperMinimum(), -1.0f);
    EXPECT_FLOAT_EQ(r.getUpperMaximum(), 1.0f);
    // The offset descriptors now speak the target's units.
    EXPECT_FLOAT_EQ(engine.findParameter("PCore", "ML23")->maxValue, 1.0f);
    EXPECT_FLOAT_EQ(engine.findParameter("PCore", "MR23")->minValue, -1.0f);
    setTarget(r, pan);
    EXPECT_TRUE(r.isBipolar());
    EXPECT_FLOAT_EQ(r.getUpperMaximum(), 2.0f);
    const float none = -1.0f;
    r.setParameterValue(2, &none);
    EXPECT_EQ(r.getTarget(), nullptr);
    EXPECT_FLOAT_EQ(r.getUpperMaximum(), 100.0f);
}

TEST_F(MetaRange, TheHitTestPrefersTheNearerHandleAndTheLowerOnATie)
{
    AM_View_MetaRange& r = range();
    // Offsets 0 and 0 in -1..1: both handles at x = 10 + 3.5 + 50 = 63.5.
    const float zero = 0.0f;
    r.setParameterValue(0, &zero);
    r.setParameterValue(1, &zero);
    struct Row
    {
        AM_Point point;
        int32_t part;
    };
    for (const Row& row :
         {Row{{63.5f, 18}, AM_View_MetaRange::kLower}, Row{{63.5f, 12}, AM_View_MetaRange::kUpper},
          Row{{63.5f, 24}, AM_View_MetaRange::kLower}, Row{{73.5f, 10}, AM_View_MetaRange::kNone},
          Row{{72.0f, 10}, AM_View_MetaRange::kUpper}})
        EXPECT_EQ(r.hitTest(row.point), row.part) << row.point.x << "," << row.point.y;
    EXPECT_FALSE(r.mouseDown({30, 18}, 0)); // no scale graphic: the target cannot be grabbed
    r.setGraphic(scale(40, 10), 3);
    // Scale of 40 with the target at 0.25: from 63.5 - 10 to 93.5, y 13 to 23.
    EXPECT_EQ(r.hitTest({54, 18}), AM_View_MetaRange::kTarget);
    EXPECT_EQ(r.hitTest({40, 18}), AM_View_MetaRange::kNone);
    EXPECT_TRUE(r.mouseDown({54, 18}, 0));
}

TEST_F(MetaRange, HandlesFollowThePointerAndShiftMovesAHundredthPerUnit)
{
    AM_View_MetaRange& r = range();
    const float half = 0.5f;
    r.setParameterValue(0, &half);
    ASSERT_TRUE(r.mouseDown(r.upperHandle(), 0));
    r.mouseDrag({113, 10}, 0); // u = (113 - 13) / 100 = 1
    EXPECT_FLOAT_EQ(upper(), 1.0f);
    r.mouseDrag({38, 10}, 0); // u = 0.25
    EXPECT_FLOAT_EQ(upper(), -0.5f);

    const float zero = 0.0f;
    r.setParameterValue(1, &zero);
    const AM_Point at = r.lowerHandle();
    ASSERT_TRUE(r.mouseDown(at, kShift));
    r.mouseDrag({at.x + 30, 26}, 0);
    EXPECT_NEAR(lower(), 0.3f, 1e-5f);
    r.mouseDrag({at.x + 500, 26}, 0);
    EXPECT_FLOAT_EQ(lower(), 1.0f); // inside the range saved at the press
}

TEST_F(MetaRange, DraggingTheScaleRightLowersTheTarget)
{
    AM_View_MetaRange& r = range();
    r.setGraphic(scale(40, 10), 3);
    ASSERT_TRUE(r.mouseDown({56, 18}, 0));
    r.mouseDrag({66, 18}, 0); // 10 units of a 100-unit travel over a range of 1
    EXPECT_NEAR(engine.value(cut), 0.15f, 1e-6f);
    r.mouseDrag({0, 18}, 0);
    EXPECT_FLOAT_EQ(engine.value(cut), 0.81f); // 0.25 + 56 · 0.01
    // With Shift a unit moves the target by a hundredth, the other way.
    ASSERT_TRUE(r.mouseDown({56, 18}, kShift));
    r.mouseDrag({46, 18}, 0);
    EXPECT_NEAR(engine.value(cut), 0.91f, 1e-5f);
}

// Through the editor, over a slot whose three parameters and target are
// published: a press on a handle is the host's gesture of its offset alone
// (a host in a touch mode writes automation of what is in a gesture), one
// on the scale a touch of the target alone, and a press beside them none.
// A handle names its offset to the host's automation click and to the
// recent parameters; the scale, which moves no port of the control, and
// the rest of the strip name nothing.
TEST_F(MetaRange, APressHoldsAndNamesOnlyWhatItsPartMoves)
{
    AM_View_MetaRange& r = range();
    r.setGraphic(scale(40, 10), 3);
    const int32_t up = engine.id("PCore", "ML23");
    const int32_t down = engine.id("PCore", "MR23");
    for (const int32_t p : {up, down, engine.id("PCore", "MT23"), cut})
        engine.getParamInfo(p, false)->flags |= AM_ParamFlag::kPublished;
    // Upper 0.49 (its handle at 88, 10), lower -0.51 (38, 26); the scale
    // from 53.5 to 93.5, y 13 to 23.
    for (const auto& [port, v] : {std::pair{0, 0.49f}, {1, -0.51f}})
    {
        engine.setValue(port == 0 ? up : down, v);
        r.setParameterValue(port, &v);
    }
    const auto begin = [](int32_t p) { return "begin " + std::to_string(p); };
    const auto end = [](int32_t p) { return "end " + std::to_string(p); };
    struct Row
    {
        const char* part;
        AM_Point press;
        std::vector<std::string> heard;
        int32_t named; // -1: none
    };
    const Row rows[] = {
        {"the upper handle", r.upperHandle(), {begin(up), end(up)}, up},
        {"the lower handle", r.lowerHandle(), {begin(down), end(down)}, down},
        {"the scale", {60, 18}, {begin(cut), end(cut)}, -1},
        {"beside them", {20, 18}, {}, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.part);
        engine.gestures.clear();
        engine.hostClicks.clear();
        const ParamInfo* recent = viewMan->getRecentParameter(1);
        AM_Point pressed = row.press;
        viewMan->handleMouseDown(pressed, 0);
        viewMan->handleMouseDrag({row.press.x + 6, row.press.y});
        viewMan->handleMouseUp({row.press.x + 6, row.press.y});
        EXPECT_EQ(engine.gestures, row.heard);
        if (row.named < 0)
        {
            EXPECT_TRUE(engine.hostClicks.empty());
            EXPECT_EQ(viewMan->getRecentParameter(1), recent);
            continue;
        }
        EXPECT_EQ(engine.hostClicks, std::vector<int32_t>{row.named});
        EXPECT_EQ(viewMan->getRecentParameter(1), engine.getParamInfo(row.named, false));
    }
    // u = (94 - 13) / 100 and (44 - 13) / 100 over -1 .. 1.
    EXPECT_NEAR(upper(), 0.62f, 1e-5f) << "the upper handle followed the pointer";
    EXPECT_NEAR(lower(), -0.38f, 1e-5f) << "the lower handle followed the pointer";
    EXPECT_NEAR(engine.value(cut), 0.19f, 1e-5f) << "the scale followed the pointer";
}

// Keys typed after a press edit the offset whose handle was pressed: a
// '+' or a typed number after a press on the lower handle moves the lower
// offset, and the upper one stays where it was.
TEST_F(MetaRange, TypedKeysEditTheOffsetWhoseHandleWasPressed)
{
    AM_View_MetaRange& r = range();
    for (const auto& [port, v] : {std::pair{0, 0.49f}, {1, -0.51f}})
    {
        engine.setValue(engine.id("PCore", port == 0 ? "ML23" : "MR23"), v);
        r.setParameterValue(port, &v);
    }
    const auto click = [this](AM_Point at)
    {
        viewMan->handleMouseDown(at, 0);
        viewMan->handleMouseUp(at);
    };
    const auto type = [this](const char* keys)
    {
        for (const char* k = keys; *k; ++k)
            viewMan->handleKeyEvent(*k, 0);
    };
    click(r.lowerHandle());
    viewMan->handleKeyEvent('+', kShift);
    EXPECT_NEAR(lower(), -0.5f, 1e-5f) << "'+' stepped the lower offset";
    EXPECT_FLOAT_EQ(upper(), 0.49f);
    type("0.25\r");
    EXPECT_FLOAT_EQ(lower(), 0.25f) << "the typed number went to the lower offset";
    EXPECT_FLOAT_EQ(upper(), 0.49f);
    click(r.upperHandle());
    viewMan->handleKeyEvent('-', kShift);
    EXPECT_NEAR(upper(), 0.48f, 1e-5f) << "after a press on the upper handle, the upper offset";
    EXPECT_FLOAT_EQ(lower(), 0.25f);
}

// The two presses of a double click on a handle, through the editor: every
// gesture the host hears begun is ended, and the step of the cycle that
// moved both offsets is one undo step.
TEST_F(MetaRange, ADoubleClickOnAHandleLeavesNoGestureOpenAndIsOneUndoStep)
{
    AM_View_MetaRange& r = range();
    const int32_t up = engine.id("PCore", "ML23");
    const int32_t down = engine.id("PCore", "MR23");
    for (const int32_t p : {up, down})
        engine.getParamInfo(p, false)->flags |= AM_ParamFlag::kPublished;
    for (const auto& [port, v] : {std::pair{0, 0.49f}, {1, -0.51f}})
    {
        engine.setValue(port == 0 ? up : down, v);
        r.setParameterValue(port, &v);
    }
    engine.gestures.clear();
    AM_Point at = r.lowerHandle();
    viewMan->handleMouseDown(at, 0);
    viewMan->handleMouseUp(at);
    viewMan->handleDoubleClick(at, 0);
    viewMan->handleMouseUp(at);
    EXPECT_FLOAT_EQ(upper(), 0.0f) << "the cycle's first step: both offsets at their defaults";
    EXPECT_FLOAT_EQ(lower(), 0.0f);
    int32_t open = 0;
    for (const std::string& heard : engine.gestures)
    {
        open += heard.rfind("begin", 0) == 0 ? 1 : -1;
        EXPECT_GE(open, 0) << heard;
    }
    EXPECT_EQ(open, 0) << "every gesture begun is ended";
    viewMan->undo();
    EXPECT_FLOAT_EQ(upper(), 0.49f) << "one undo gives both offsets back";
    EXPECT_FLOAT_EQ(lower(), -0.51f);
}

// The pointer passing over a handle shows that offset in the value display
// and edits nothing: the engine and the host hear no value and no gesture
// (a host in a touch mode would write automation of the hovered offset).
TEST_F(MetaRange, HoveringAHandleShowsItsOffsetAndEditsNothing)
{
    AM_View_MetaRange& r = range();
    for (const char* name : {"ML23", "MR23"})
        engine.getParamInfo(engine.id("PCore", name), false)->flags |= AM_ParamFlag::kPublished;
    for (const auto& [port, v] : {std::pair{0, 0.49f}, {1, -0.51f}})
        r.setParameterValue(port, &v);
    struct Row
    {
        const char* part;
        AM_Point at;
        const char* shown; // the long name the value display shows
    };
    const Row rows[] = {
        {"the upper handle", {88, 12}, "XY1 Up3"},
        {"between them", {63, 18}, nullptr},
        {"the lower handle", {38, 24}, "XY1 Down3"},
    };
    const float before = upper();
    viewMan->handleMouseHover({200, 200});
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.part);
        AM_ValueHint* hint = viewMan->getValueHint(0);
        ASSERT_NE(hint, nullptr);
        hint->longName[0] = 0;
        engine.edits.clear();
        engine.gestures.clear();
        viewMan->handleMouseHover(row.at);
        EXPECT_EQ(r.getHoverPart(), r.hitTest(row.at));
        EXPECT_TRUE(engine.edits.empty()) << engine.edits.front();
        EXPECT_TRUE(engine.gestures.empty());
        if (row.shown)
        {
            EXPECT_STREQ(hint->longName, row.shown);
        }
    }
    EXPECT_FLOAT_EQ(upper(), before) << "the engine's upper offset is as it was";
}

TEST_F(MetaRange, TheDoubleClickCycleIsSharedBetweenControls)
{
    AM_View_MetaRange& a = range();
    AM_View_MetaRange& b = range();
    a.mouseDoubleClick({}, 0);
    EXPECT_FLOAT_EQ(upper(), 0.0f);
    EXPECT_FLOAT_EQ(lower(), 0.0f);
    b.mouseDoubleClick({}, 0); // c = 0.25: the full range, inverted
    EXPECT_FLOAT_EQ(upper(), -0.25f);
    EXPECT_FLOAT_EQ(lower(), 0.75f);
    a.mouseDoubleClick({}, 0);
    EXPECT_FLOAT_EQ(upper(), 0.75f);
    EXPECT_FLOAT_EQ(lower(), -0.25f);
    a.mouseDoubleClick({}, 0);
    EXPECT_FLOAT_EQ(upper(), 0.0f);
}

TEST_F(MetaRange, ATypedSlotNumberConnectsTheThreePortsInEditMode)
{
    struct Row
    {
        const char* typed;
        const char* upperName; // null: nothing connected
    };
    for (const Row& row : {Row{"23", "ML23"}, Row{"88", "ML88"}, Row{"9", nullptr},
                           Row{"90", nullptr}, Row{"x1", nullptr}})
    {
        AM_View_MetaRange& r = add<AM_View_MetaRange>({0, 0, 107, 40});
        r.setEditMode(true);
        r.mouseDoubleClick({}, 0);
        ASSERT_EQ(viewMan->getTextInputTarget(), &r);
        ASSERT_EQ(viewMan->getTextInputMaxLength(), 32u);
        std::strcpy(viewMan->getTextInputBuffer(), row.typed);
        viewMan->abortTextInput(false);
        const ParamInfo* connected = r.getPort(0)->parameter;
        if (!row.upperName)
        {
            EXPECT_EQ(connected, nullptr) << row.typed;
            continue;
        }
        ASSERT_NE(connected, nullptr) << row.typed;
        EXPECT_STREQ(connected->shortName, row.upperName);
        std::string lowerName = std::string("MR") + (row.upperName + 2);
        std::string targetName = std::string("MT") + (row.upperName + 2);
        EXPECT_STREQ(r.getPort(1)->parameter->shortName, lowerName.c_str());
        EXPECT_STREQ(r.getPort(2)->parameter->shortName, targetName.c_str());
    }
    AM_View_MetaRange& r = add<AM_View_MetaRange>({0, 0, 107, 40});
    r.setEditMode(true);
    r.mouseDoubleClick({}, 0);
    std::strcpy(viewMan->getTextInputBuffer(), "23");
    viewMan->abortTextInput(true); // cancelled
    EXPECT_EQ(r.getPort(0)->parameter, nullptr);
}

TEST_F(MetaRange, TheTimerFollowsTheTargetAndThePadAndTheDrawingShowsThem)
{
    AM_View_MetaRange& r = range();
    const float upperOffset = 0.5f;
    r.setParameterValue(0, &upperOffset);
    engine.setValue(engine.id("PCore", "Y_1"), 100.0f);
    const uint32_t before = r.getInvalidationCount();
    r.timer();
    EXPECT_GT(r.getInvalidationCount(), before);
    r.setColour(colour(0x181818FF), 0);
    r.setColour(colour(0x808080FF), 1);
    r.setColour(colour(0xFFFFFFFF), 2);
    r.setColour(colour(0xFF4040FF), 3);
    qxr_test::TestContext context(127, 36);
    r.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/meta_range.png",
                                   context.getPixels(), 127, 36));
    // The meta line runs from the centre (63.5) to below the upper handle
    // (10 + 3.5 + 100 · 0.75 = 88.5) along the middle.
    const auto reddish = [&](int x)
    {
        const std::vector<int> a = context.at(x, 17);
        const std::vector<int> b = context.at(x, 18);
        return std::max(a[2] - a[1], b[2] - b[1]);
    };
    EXPECT_GT(reddish(80), 40);
    EXPECT_LT(reddish(95), 10);
    // The upper triangle hangs from the top edge at the handle.
    EXPECT_GT(context.at(88, 11)[1], 200);
}

} // namespace
