// The XY pad over a fake engine with the core module's pads and meta slots:
// the pointer mapping and what it sends, defaults on a double click, the
// pad number, the refused port, the menu under each product, and the
// wizard's slots, offsets, clearing, labels, stops and its one undo step.
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_XY.h"
#include "AM_View/Controls/PadRig.h"
#include "AM_View/TestContext.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace
{

// Passed as the flags of a press to bring up the pad's menu. Presses with flags 0 set values
// instead.
constexpr uint32_t kMenuFlag = 2;

// Each test opens a view on the fake engine, binds a pad to a pair of PCore parameters and then
// drives it by direct pointer or menu calls. Results are read back from three places: the engine's
// values, its ordered list of edits, and the captured log. The wizard tests need the four VCF
// modules made in SetUp, since their parameters are the targets whose ids end up in the meta
// slots.
class XYPad : public qxr_test::PadRig
{
protected:
    void SetUp() override
    {
        // The base rig has to be set up first, because addCore and the modules below go into its
        // engine.
        PadRig::SetUp();
        addCore();
        for (const char* module : {"VCF1", "VCF2", "VCF3", "VCF4"})
        {
            const int32_t m = engine.addModule(module);
            for (const char* name : {"Res", "Cut"})
            {
                // The long name, such as "VCF1 Res", is both the key in ids and the text the
                // wizard's log lines show for a target.
                const std::string longName = std::string(module) + " " + name;
                const int32_t id = static_cast<int32_t>(
                    engine.addParameter(m, name, AM_ParamType::kFloat, 0, 1, 0, longName.c_str())
                        .ParamID);
                // The middle of the 0 to 1 range leaves 0.5 of room each way, so an untouched
                // target yields offsets of 0.5 and -0.5 in the wizard tests.
                engine.setValue(id, 0.5f);
                ids[longName] = id;
            }
        }
    }
    // Binds X_n to port 0 and Y_n to port 1. The 107 pixel square leaves 100 pixels of travel for
    // a range of -100 to 100, so one pixel is worth 2 units, which keeps the expected values in
    // the tests round.
    AM_View_XY& pad(const char* product = "Strix2", int32_t number = 1)
    {
        openPads(product);
        const std::string x = "X_" + std::to_string(number);
        const std::string y = "Y_" + std::to_string(number);
        AM_View_XY& p = boundTo<AM_View_XY>("PCore", x.c_str(), {10, 10, 107, 107});
        p.connectParameterPort(1, engine.findParameter("PCore", y.c_str()));
        return p;
    }
    // Goes the way a user would: the press builds the menu, the entry is looked up by its text,
    // and that entry is handed back to the pad. The ASSERT macros return from this helper only, so
    // a calling test carries on after a failure here.
    void choose(AM_View_XY& p, const char* text)
    {
        ASSERT_TRUE(p.mouseDown({50, 50}, kMenuFlag));
        const AM_MenuEntry* entry = menus().entry(text);
        ASSERT_NE(entry, nullptr) << text;
        p.handleMenuCommand({50, 50}, 0, 0, entry);
    }
    float at(const std::string& name) { return value("PCore", name.c_str()); }
    // Returns a float because the meta slots hold the target's parameter id as a float value. A
    // name that SetUp did not register throws from map::at.
    float id(const char* module, const char* name)
    {
        return static_cast<float>(ids.at(std::string(module) + " " + name));
    }
    void setTarget(const char* module, const char* name, float v)
    {
        engine.setValue(static_cast<int32_t>(id(module, name)), v);
    }
    std::map<std::string, int32_t> ids;
};

TEST_F(XYPad, ThePadTypesAreMadeByTheirSkinNamesAtTheirDefaultSizes)
{
    openPads("Strix2");
    struct Row
    {
        const char* name;
        AM_Rect size;
    };
    for (const Row& row :
         {Row{"XY", {0, 0, 167, 167}}, Row{"MetaXY", {0, 0, 28, 28}},
          Row{"MetaRange", {0, 0, 167, 167}}, Row{"MultiXY", {0, 0, 128, 128}},
          Row{"SnapshotDial", {0, 0, 129, 129}}, Row{"SegmentSelector", {0, 0, 256, 64}}})
    {
        // Without a rectangle the control takes the default size of its type, which is what the
        // row's size is compared with.
        AM_ViewControl* control = viewMan->createControl(row.name, nullptr);
        ASSERT_NE(control, nullptr) << row.name;
        EXPECT_STREQ(control->getTypeName(), row.name);
        EXPECT_EQ(*control->getRect(), row.size) << row.name;
        EXPECT_EQ(std::string(control->getName()),
                  std::string(row.name) + " " + std::to_string(control->getId()));
        // The test deletes the control itself, and does so inside the loop so that each row starts
        // without the previous one.
        delete control;
    }
}

TEST_F(XYPad, ThePointerMapsInsideTheInsetAndOnlyChangedValuesAreSentXFirst)
{
    AM_View_XY& p = pad();
    struct Row
    {
        AM_Point point;
        float x;
        float y;
    };
    // x + 3 = 13, w - 7 = 100; y + 3 = 13, h - 7 = 100.
    for (const Row& row : {Row{{13, 13}, -100, 100}, Row{{5, 200}, -100, -100}, Row{{63, 63}, 0, 0},
                           Row{{113, 38}, 100, 50}, Row{{400, -40}, 100, 100}})
    {
        engine.edits.clear();
        p.mouseDrag(row.point, 0);
        EXPECT_FLOAT_EQ(at("X_1"), row.x) << row.point.x;
        EXPECT_FLOAT_EQ(at("Y_1"), row.y) << row.point.y;
    }
    engine.edits.clear();
    p.mouseDrag({113, 88}, 0); // X stays at 100, Y goes to -50
    ASSERT_EQ(engine.edits.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks that the edit's text
    // begins with the parameter's name.
    EXPECT_EQ(engine.edits[0].rfind("Y_1=", 0), 0u);
    engine.edits.clear();
    // A release where the last drag ended changes neither value, so nothing may be sent.
    p.mouseUp({113, 88}, 0);
    EXPECT_TRUE(engine.edits.empty());
    // This point gives X -50 and Y 100. Both differ from the current 100 and -50, so two edits are
    // due, and their order can be checked.
    p.mouseDown({38, 13}, 0);
    ASSERT_EQ(engine.edits.size(), 2u);
    EXPECT_EQ(engine.edits[0].rfind("X_1=", 0), 0u);
    EXPECT_EQ(engine.edits[1].rfind("Y_1=", 0), 0u);
}

// A pad whose inset of 3 and 4 pixels leaves an axis no travel (7 pixels or
// fewer across it) keeps that axis's value wherever it is pressed, instead
// of the not-a-number a division by no travel sent to the engine (or a
// reversed axis on a narrower pad); the other axis follows the pointer.
TEST_F(XYPad, AnAxisWithoutRoomToTravelKeepsItsValue)
{
    openPads("Strix2");
    struct Row
    {
        AM_Rect rect;
        int32_t number;
        bool xMoves;
        bool yMoves;
    };
    // The widths and heights give travels of 0, -2 and -1 pixels on the blocked axes and 100 on
    // the free ones. Each row uses its own pad number, so no row sees values left by another.
    for (const Row& row :
         {Row{{10, 10, 7, 107}, 1, false, true}, Row{{150, 10, 107, 5}, 2, true, false},
          Row{{300, 10, 6, 6}, 3, false, false}})
    {
        const std::string x = "X_" + std::to_string(row.number);
        const std::string y = "Y_" + std::to_string(row.number);
        // 40 and -30 are neither defaults nor ends of the range, so a reset or a jump to an edge
        // would show as a change.
        engine.setValue("PCore", x.c_str(), 40);
        engine.setValue("PCore", y.c_str(), -30);
        AM_View_XY& p = boundTo<AM_View_XY>("PCore", x.c_str(), row.rect);
        p.connectParameterPort(1, engine.findParameter("PCore", y.c_str()));
        const AM_Rect& r = row.rect;
        // Walks diagonally from one pixel before the near corner in half pixel steps. The min
        // calls stop the shorter side one pixel past its far edge while the longer side goes on,
        // so both axes are tried inside and outside the pad.
        for (float d = -1; d <= std::max(r.w, r.h) + 1; d += 0.5f)
        {
            const AM_Point point{r.x + std::min(d, r.w + 1), r.y + std::min(d, r.h + 1)};
            p.mouseDown(point, 0);
            p.mouseDrag(point, 0);
            p.mouseUp(point, 0);
            SCOPED_TRACE(std::to_string(row.number) + " at " + std::to_string(d));
            ASSERT_TRUE(std::isfinite(at(x)) && std::isfinite(at(y)));
            if (!row.xMoves)
            {
                // Exact equality is intended: the kept value must not be recomputed, not even with
                // a rounding error.
                ASSERT_EQ(at(x), 40.0f);
            }
            if (!row.yMoves)
            {
                ASSERT_EQ(at(y), -30.0f);
            }
        }
        // The axis with room still spans its range: the far corner gives
        // the X maximum and the Y minimum.
        p.mouseDrag({r.x + r.w, r.y + r.h}, 0);
        EXPECT_EQ(at(x), row.xMoves ? 100.0f : 40.0f) << row.number;
        EXPECT_EQ(at(y), row.yMoves ? -100.0f : -30.0f) << row.number;
    }
}

TEST_F(XYPad, ADoubleClickRestoresBothDefaults)
{
    AM_View_XY& p = pad();
    // Moves X to -86 and Y to -74, so both are away from their default of 0 and the double click
    // has two changes to send.
    p.mouseDrag({20, 100}, 0);
    engine.edits.clear();
    p.mouseDoubleClick({20, 100}, 0);
    EXPECT_EQ(at("X_1"), 0.0f);
    EXPECT_EQ(at("Y_1"), 0.0f);
    ASSERT_EQ(engine.edits.size(), 2u);
    EXPECT_EQ(engine.edits[0].rfind("X_1=", 0), 0u);
}

TEST_F(XYPad, ThePadNumberComesFromTheXParameterAndARefusedParameterLeavesTheRange)
{
    const int32_t other = engine.addModule("Other");
    engine.addParameter(other, "Wide", AM_ParamType::kFloat, 0, 1000, 10);
    engine.addParameter(other, "Steps", AM_ParamType::kInteger, 0, 8, 3);
    AM_View_XY& p = pad("Strix2", 3);
    EXPECT_EQ(p.getPadNumber(), 3);
    AM_View_XY& plain = boundTo<AM_View_XY>("Other", "Wide", {0, 0, 50, 50});
    // The number is read from a parameter name of the X_n form. "Wide" has none, which gives -1,
    // yet the parameter is still connected and its maximum is taken over.
    EXPECT_EQ(plain.getPadNumber(), -1);
    EXPECT_FLOAT_EQ(plain.getMaxX(), 1000.0f);
    // An integer parameter is refused by the port: it is not connected and
    // its range is not taken.
    AM_View_XY& refused = boundTo<AM_View_XY>("Other", "Steps", {0, 0, 50, 50});
    EXPECT_EQ(refused.getPort(0)->parameter, nullptr);
    EXPECT_FLOAT_EQ(refused.getMinX(), -100.0f);
    EXPECT_FLOAT_EQ(refused.getMaxX(), 100.0f);
}

TEST_F(XYPad, TheWizardEntriesAppearOnlyUnderStrix2)
{
    {
        AM_View_XY& p = pad("Strix2");
        ASSERT_TRUE(p.mouseDown({50, 50}, kMenuFlag));
        int32_t separators = 0;
        for (int32_t i = 1; i <= menus().getLastMenuEntry(); ++i)
            if (const AM_MenuEntry* e = menus().getMenuEntry(i))
                separators += (e->flags & AM_MenuEntry::kSeparator) != 0;
        EXPECT_GE(separators, 1);
        const char* const texts[] = {"Filters", "FilterMod", "EnvSpeed", "EnvDyn"};
        for (int32_t i = 0; i < 4; ++i)
        {
            const AM_MenuEntry* e = menus().entry(texts[i]);
            ASSERT_NE(e, nullptr) << texts[i];
            // The high 16 bits carry the wizard's number, from 1000 on in menu order, and the low
            // 16 bits are 5. "FilterMod" is therefore (1001 << 16) | 5.
            EXPECT_EQ(e->command, ((1000 + i) << 16) | 5);
        }
    }
    // The first view is taken down before the pad is opened under another product. The block above
    // has ended, so its references to the old pad and menu entries are out of scope.
    viewMan->beforeDelete();
    viewMan.reset();
    AM_View_XY& p = pad("Other");
    ASSERT_TRUE(p.mouseDown({50, 50}, kMenuFlag));
    EXPECT_EQ(menus().entry("Filters"), nullptr);
    qxr_test::LogCapture log;
    AM_MenuEntry stale;
    stale.command = (1000 << 16) | 5;
    // The product is checked when the command is handled as well as when the menu is built. The
    // command counts as handled, but no wizard runs and the slot keeps -1, the value of an empty
    // one.
    EXPECT_TRUE(p.handleMenuCommand({}, 0, 0, &stale));
    EXPECT_TRUE(log.contains("NO WIZARD SELECTED"));
    EXPECT_FLOAT_EQ(at("MT11"), -1.0f);
}

TEST_F(XYPad, FiltersFillsTheSlotsOfBothMetasAndClearsTheRest)
{
    AM_View_XY& p = pad();
    qxr_test::LogCapture log;
    choose(p, "Filters");
    for (int32_t n = 1; n <= 4; ++n)
    {
        const std::string module = "VCF" + std::to_string(n);
        const std::string slot = std::to_string(n);
        // Pad 1 owns metas 1 and 2: the X targets go to MT11 to MT14 and the Y targets to MT21 to
        // MT24. ML and MR hold offsets from the target's current value, not end values.
        EXPECT_FLOAT_EQ(at("MT1" + slot), id(module.c_str(), "Res")) << n;
        EXPECT_FLOAT_EQ(at("ML1" + slot), 0.5f) << n;
        EXPECT_FLOAT_EQ(at("MR1" + slot), -0.5f) << n;
        EXPECT_FLOAT_EQ(at("MT2" + slot), id(module.c_str(), "Cut")) << n;
        EXPECT_FLOAT_EQ(at("ML2" + slot), 0.5f) << n;
        EXPECT_FLOAT_EQ(at("MR2" + slot), -0.5f) << n;
    }
    for (int32_t n = 5; n <= 8; ++n)
    {
        // Slots past the last target are set to -1, so targets from an earlier setup cannot stay
        // active.
        EXPECT_FLOAT_EQ(at("MT1" + std::to_string(n)), -1.0f);
        EXPECT_FLOAT_EQ(at("MT2" + std::to_string(n)), -1.0f);
    }
    int32_t setups = 0;
    for (const std::string& piece : log.pieces())
        setups += piece.find("XY Setup: ") != std::string::npos;
    // One line for each target written: four modules times two axes.
    EXPECT_EQ(setups, 8);
    EXPECT_TRUE(log.contains("XY Setup: XY1 TargetX1 - XY1 Right1 - XY1 Left1 -> VCF1 Res"));
    EXPECT_TRUE(log.contains("XY Setup: XY1 TargetY4 - XY1 Up4 - XY1 Down4 -> VCF4 Cut"));
    EXPECT_TRUE(log.contains("setting MT11 to " +
                             std::to_string(static_cast<int32_t>(id("VCF1", "Res"))) + ".00" +
                             " -> VCF1 Res"))
        << log.text();
}

TEST_F(XYPad, OffsetsAreCutAtTheTargetLimits)
{
    // Values off the middle make the limits bite unevenly. Res at 0.8 has only 0.2 of room
    // upwards, while its downward offset of -1 is cut to -0.8, which lands exactly on 0.
    setTarget("VCF1", "Res", 0.8f);
    setTarget("VCF1", "Cut", 0.1f);
    AM_View_XY& p = pad();
    choose(p, "Filters");
    EXPECT_NEAR(at("ML11"), 0.2f, 1e-6f);  // 0.8 + 0.5 cut at 1
    EXPECT_NEAR(at("MR11"), -0.8f, 1e-6f); // 0.8 - 1 cut at 0
    EXPECT_NEAR(at("ML21"), 0.5f, 1e-6f);
    EXPECT_NEAR(at("MR21"), -0.1f, 1e-6f); // 0.1 - 0.5 cut at 0
}

TEST_F(XYPad, InactiveModulesAreSkippedAndTheSlotsCloseUp)
{
    engine.inactive = {"VCF1", "VCF3"};
    AM_View_XY& p = pad("Strix2", 2);
    qxr_test::LogCapture log;
    choose(p, "Filters");
    EXPECT_TRUE(log.contains("XY Wizard: Module inactive: VCF1"));
    // Pad 2 writes metas 3 and 4. With VCF1 and VCF3 skipped, VCF2 takes slot 1 and VCF4 slot 2,
    // so no gap is left between used slots.
    EXPECT_FLOAT_EQ(at("MT31"), id("VCF2", "Res"));
    EXPECT_FLOAT_EQ(at("MT32"), id("VCF4", "Res"));
    EXPECT_FLOAT_EQ(at("MT41"), id("VCF2", "Cut"));
    EXPECT_FLOAT_EQ(at("MT42"), id("VCF4", "Cut"));
    for (int32_t n = 3; n <= 8; ++n)
        EXPECT_FLOAT_EQ(at("MT3" + std::to_string(n)), -1.0f);
    // Pad 1's slots are untouched.
    EXPECT_FLOAT_EQ(at("MT11"), -1.0f);
    EXPECT_FLOAT_EQ(at("ML11"), 50.0f);
}

TEST_F(XYPad, MissingTargetsAndAnUnnumberedPadStopAsTheyShould)
{
    {
        // No FM parameters: every record is reported and nothing is cleared.
        AM_View_XY& p = pad();
        // A marker in a slot that a successful run would clear to -1. It survives only if the
        // wizard stops before clearing.
        engine.setValue(engine.id("PCore", "MT15"), 7.0f);
        qxr_test::LogCapture log;
        choose(p, "FilterMod");
        EXPECT_TRUE(log.contains("XY Wizard can't find parameter VCF1:FM1"));
        EXPECT_FLOAT_EQ(at("MT15"), 7.0f);
        // A run that wrote nothing must not leave an empty undo step behind.
        EXPECT_FALSE(viewMan->canUndo());
    }
    viewMan->beforeDelete();
    viewMan.reset();
    openPads("Strix2");
    const int32_t other = engine.addModule("Other");
    (void)other;
    // Bound to a filter parameter instead of X_n, the pad has no number, and so there are no metas
    // the wizard could write to.
    AM_View_XY& p = boundTo<AM_View_XY>("VCF1", "Res", {10, 10, 107, 107});
    EXPECT_EQ(p.getPadNumber(), -1);
    qxr_test::LogCapture log;
    p.runWizard(1000);
    EXPECT_TRUE(log.contains("XY Wizard: Meta out of range..."));
    EXPECT_FLOAT_EQ(at("MT11"), -1.0f);
    // 1000 is the first wizard's number, so 999 selects none.
    p.runWizard(999);
    EXPECT_TRUE(log.contains("NO WIZARD SELECTED"));
}

TEST_F(XYPad, TheWizardWritesLabelsAndIsOneUndoStep)
{
    const int32_t trox = engine.addModule("Trox");
    // The texts go to parameters of a separate module, found by names that contain the pad's
    // number: XY1L takes the short label and XY1T the title.
    const int32_t label = static_cast<int32_t>(
        engine.addParameter(trox, "XY1L", AM_ParamType::kTextBlock, 0, 8, 0).ParamID);
    const int32_t title = static_cast<int32_t>(
        engine.addParameter(trox, "XY1T", AM_ParamType::kTextBlock, 0, 64, 0).ParamID);
    AM_View_XY& p = pad();
    choose(p, "Filters");
    EXPECT_EQ(engine.text(label), "Filters");
    EXPECT_EQ(engine.text(title), "Cutoff & Resonance");
    ASSERT_TRUE(viewMan->canUndo());
    // A single undo must bring back the targets and offsets of both metas together. The checks
    // reach from slot 1 of the X meta to slot 4 of the Y meta, and 50 and -50 are the offsets from
    // before the run.
    viewMan->undo();
    EXPECT_FLOAT_EQ(at("MT11"), -1.0f);
    EXPECT_FLOAT_EQ(at("ML11"), 50.0f);
    EXPECT_FLOAT_EQ(at("MR24"), -50.0f);
    EXPECT_FALSE(viewMan->canUndo());
}

TEST_F(XYPad, TheHandleSquareFollowsTheValuesOverBackgroundAndBorder)
{
    AM_View_XY& p = pad();
    p.setColour(colour(0x202830FF), 0);
    p.setColour(colour(0xA0A0A0FF), 1);
    p.setColour(colour(0xFFD000FF), 2);
    p.mouseDrag({113, 13}, 0); // X maximum, Y maximum: the top right corner
    // The pad starts at 10 and is 107 wide, so 127 pixels leave a margin of 10 on every side.
    qxr_test::TestContext context(127, 127);
    p.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/xy_pad.png",
                                   context.getPixels(), 127, 127));
    // The square's left edge at x + (w - 7) + 0.5 = 110.5, top at 10.5.
    const std::vector<int> edge = context.at(110, 13);
    // Index 1 is green and index 2 is red. The limit of 120 lies well above the background's 0x28
    // and 0x20 and well below the handle's 0xD0 and 0xFF, so the exact coverage of the edge pixel
    // does not matter.
    EXPECT_GT(edge[1], 120); // yellow: green high
    EXPECT_GT(edge[2], 120);
    // The middle of the pad is far from the handle in the corner, so the plain background colour
    // must show there unblended.
    const std::vector<int> inside = context.at(60, 60);
    EXPECT_EQ(inside[2], 0x20);
    EXPECT_EQ(inside[1], 0x28);
}

} // namespace
