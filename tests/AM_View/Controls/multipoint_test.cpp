// The multipoint wave editor over a fake engine: its ports (mode, wave
// selection, blocks of the wrong size and counts out of range), the hit
// test, quick insert and remove, the menus and their commands, point and
// shape drags, band selection, draw-mode painting, each edit as one step of
// the history, and a picture.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/MultipointRig.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using MP = AM_View_Multipoint;

constexpr uint32_t kShift = 1;
constexpr uint32_t kContext = 2;
constexpr uint32_t kCtrl = 4;
constexpr uint32_t kAlt = 8;

class Multipoint : public qxr_test::MultipointRig
{
protected:
    std::vector<std::string> menuTexts()
    {
        std::vector<std::string> texts;
        for (const AM_MenuEntry* e : menus().entries())
            if ((e->command & 0xFFFF) == AM_EditMenuCmd_ControlSpecific)
                texts.emplace_back(e->text);
        return texts;
    }
    void drag(MP& e, AM_Point from, AM_Point to, uint32_t modifiers = 0)
    {
        e.mouseDown(from, modifiers);
        e.mouseDrag(to, modifiers);
        e.mouseUp(to, modifiers);
    }
    // A waveset of n points evenly spread over the cycle.
    void withPoints(MP& e, int32_t n)
    {
        MultipointWaveset s = MultipointWaveset::makeDefault();
        s.pointCount = n;
        for (int32_t w = 0; w < 16; ++w)
            for (int32_t i = 0; i < n; ++i)
            {
                s.x[w][i] = static_cast<float>(i) / static_cast<float>(n);
                s.y[w][i] = 0.0f;
            }
        e.setParameterValue(MP::kCurvePort, &s);
        // A press on empty space clears the selection.
        e.mouseDown({150, 8}, 0);
        e.mouseUp({150, 8}, 0);
    }
};

TEST_F(Multipoint, TheTypeIsRegisteredWithItsPortsAndName)
{
    AM_ViewControl* made = viewMan->createControl("MultiPoint", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(*made->getRect(), (AM_Rect{0, 0, 200, 100}));
    EXPECT_EQ(std::string(made->getName()).rfind("MultiPoint ", 0), 0u);
    const char* names[] = {"Curve", "Wavetables", "Select", "Mode"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_STREQ(made->getPortDefinition(i)->name, names[i]);
    EXPECT_STREQ(made->getColourSlotName(7), "Curve Fill");
    delete made;
}

TEST_F(Multipoint, ModeAndSelectPortsMapTheirValues)
{
    MP& e = editor();
    for (const auto& [v, m] : {std::pair{0.0f, 0},
                               {1.0f, 1},
                               {0.95f, 1},
                               {2.0f, 2},
                               {3.0f, 2},
                               {4.0f, 0},
                               {-1.0f, 0},
                               {1e30f, 0}})
    {
        setMode(e, v);
        EXPECT_EQ(e.getMode(), m) << v;
    }
    struct Row
    {
        float value;
        int32_t wave;
    };
    for (const Row& r :
         {Row{3.5f, 4}, Row{2.5f, 3}, Row{2.49f, 2}, Row{16.0f, 15}, Row{99.0f, 15}, Row{-3.0f, 0}})
    {
        e.setParameterValue(MP::kSelectPort, &r.value);
        EXPECT_EQ(e.getSelectedWave(), r.wave) << r.value;
    }
    const float half = 3.5f;
    e.setParameterValue(MP::kSelectPort, &half);
    EXPECT_FLOAT_EQ(e.getSelectPosition(), 3.5f) << "the morph display lies between 3 and 4";
    e.selectWave(9);
    EXPECT_EQ(e.getSelectedWave(), 9);
    EXPECT_FLOAT_EQ(valueOf(select), 9.0f) << "the wave goes out through Select";
}

TEST_F(Multipoint, BlocksFromOutsideAreBoundedOnReceipt)
{
    MP& e = editor();
    MultipointWaveset s = MultipointWaveset::makeDefault();
    for (const auto& [given, kept] : {std::pair{99, 32}, {1, 4}, {-5, 4}, {12, 12}})
    {
        s.pointCount = given;
        e.setParameterValue(MP::kCurvePort, &s);
        EXPECT_EQ(e.getWaveset().pointCount, kept) << given;
    }
    // Fields outside their ranges (a preset is outside input) are limited.
    MultipointWaveset wild = MultipointWaveset::makeDefault();
    wild.x[3][2] = 1e30f;
    wild.y[3][1] = std::nanf("");
    wild.inShape[9][31] = -7.0f;
    e.setParameterValue(MP::kCurvePort, &wild);
    EXPECT_EQ(e.getWaveset().x[3][2], 1.0f);
    EXPECT_EQ(e.getWaveset().y[3][1], 0.0f);
    EXPECT_EQ(e.getWaveset().inShape[9][31], -1.0f);
    MultipointWaveValues loud{};
    loud.v[2][5] = 40.0f;
    e.setParameterValue(MP::kWavetablesPort, &loud);
    EXPECT_EQ(e.getWaveValues().v[2][5], 1.0f);
    s.pointCount = 12;
    e.setParameterValue(MP::kCurvePort, &s);
    LogCapture log;
    e.setParameterValue(MP::kCurvePort, nullptr);
    EXPECT_TRUE(log.contains("AM_View_Multipoint::setParameterValue ( int inNumPort, void* "
                             "inValue ) value NULL"));
    EXPECT_EQ(e.getWaveset().pointCount, 12) << "nothing changes";
    // A rendered block of another size: logged, and only its bytes taken.
    const int32_t small =
        id(provider.addParameter(module, "Small", AM_ParamType::kDataBlock, 0, 4096, 0));
    e.connectParameterPort(MP::kWavetablesPort, provider.getParamInfo(small, false));
    std::vector<float> half(1024, 0.5f);
    e.setParameterValue(MP::kWavetablesPort, half.data());
    EXPECT_TRUE(log.contains("oops... Wavevalues size is 4096"));
    EXPECT_EQ(e.getWaveValues().v[7][127], 0.5f);
    EXPECT_EQ(e.getWaveValues().v[8][0], 0.0f) << "nothing past the block's 4096 bytes";
}

// Blocks of other sizes than the editor's copies (a skin that connects
// the editor to another module's block): a smaller one is logged and only
// its bytes are taken and sent; a larger one goes out whole, the editor's
// copy first and the bytes past it as the engine holds them.
TEST_F(Multipoint, BlocksOfOtherSizesAreSentWithinTheirSize)
{
    MP& e = editor();
    const int32_t bigCurve =
        id(provider.addParameter(module, "BigC", AM_ParamType::kDataBlock, 0, 16384, 0));
    const int32_t bigTables =
        id(provider.addParameter(module, "BigT", AM_ParamType::kDataBlock, 0, 16384, 0));
    const int32_t smallCurve =
        id(provider.addParameter(module, "SmallC", AM_ParamType::kDataBlock, 0, 4096, 0));
    for (int32_t big : {bigCurve, bigTables})
        std::fill(provider.block(big).begin(), provider.block(big).end(), char{0x5A});
    const MultipointWaveset defaults = MultipointWaveset::makeDefault();
    std::memcpy(provider.block(bigCurve).data(), &defaults, sizeof defaults);
    e.connectParameterPort(MP::kCurvePort, provider.getParamInfo(bigCurve, false));
    e.connectParameterPort(MP::kWavetablesPort, provider.getParamInfo(bigTables, false));
    LogCapture log;
    e.setParameterValue(MP::kCurvePort, provider.getValuePointer(bigCurve));
    EXPECT_TRUE(log.contains("a point block of 16384 bytes, not 8196; the first 8196 are edited"));
    e.moveWave(0, 1); // sends the points
    setMode(e, 2.0f);
    e.moveWave(0, 1); // sends the rendered values
    setMode(e, 0.0f);
    for (const auto& [big, own, bytes] :
         {std::tuple{bigCurve, static_cast<const void*>(&e.getWaveset()),
                     sizeof(MultipointWaveset)},
          {bigTables, &e.getWaveValues(), sizeof(MultipointWaveValues)}})
    {
        const std::vector<char>& sent = provider.block(big);
        EXPECT_EQ(std::memcmp(sent.data(), own, bytes), 0) << big;
        EXPECT_EQ(std::count(sent.begin() + static_cast<std::ptrdiff_t>(bytes), sent.end(), 0x5A),
                  static_cast<std::ptrdiff_t>(16384 - bytes))
            << "the bytes past the copy are the engine's";
    }

    e.connectParameterPort(MP::kCurvePort, provider.getParamInfo(smallCurve, false));
    std::vector<char> half(4096, 0);
    std::memcpy(half.data(), &defaults, half.size());
    std::memcpy(provider.block(smallCurve).data(), half.data(), half.size());
    e.setParameterValue(MP::kCurvePort, provider.getValuePointer(smallCurve));
    EXPECT_TRUE(log.contains("a point block of 4096 bytes, not 8196; the first 4096 are edited"));
    e.moveWave(2, 0);
    EXPECT_EQ(std::memcmp(provider.block(smallCurve).data(), &e.getWaveset(), 4096), 0);
}

TEST_F(Multipoint, HandlesAreHitWithinTheirReach)
{
    MP& e = editor();
    struct Row
    {
        AM_Point p;
        int32_t handle;
    };
    // Point 1 at (25, 80), the end handle at (205, 55): reach below 59
    // squared pixels.
    for (const Row& r : {Row{{25, 80}, 1}, Row{{32, 80}, 1}, Row{{30, 85}, 1}, Row{{33, 80}, -1},
                         Row{{205, 55}, 4}, Row{{5, 55}, 0}, Row{{100, 10}, -1}})
        EXPECT_EQ(e.hitTest(r.p), r.handle) << r.p.x << " " << r.p.y;
    setMode(e, 1);
    EXPECT_EQ(e.hitTest({205, 105}), 4) << "one-shot: the end handle at the bottom";
}

TEST_F(Multipoint, AltContextClicksInsertAndRemoveAtOnce)
{
    MP& e = editor();
    const size_t before = sendCount();
    e.mouseDown(at(0.3f, 0.2f), kContext | kAlt);
    EXPECT_EQ(e.getWaveset().pointCount, 5);
    EXPECT_TRUE(e.isHandleSelected(2)) << "the new point alone is selected";
    EXPECT_EQ(e.getSelectedCount(), 1);
    EXPECT_EQ(sentCurve().pointCount, 5);
    EXPECT_GT(sendCount(), before);
    e.mouseDown(at(0.3f, 0.2f), kContext | kAlt);
    EXPECT_EQ(e.getWaveset().pointCount, 4);
    EXPECT_EQ(e.getSelectedCount(), 0);
    EXPECT_FLOAT_EQ(e.getWaveset().x[0][2], 0.5f);
    // In the margin above the drawing area the new point sits at the top.
    e.mouseDown({50, 1}, kContext | kAlt);
    ASSERT_EQ(sentCurve().pointCount, 5);
    EXPECT_FLOAT_EQ(sentCurve().y[0][2], -1.0f) << "not above the top";
    e.mouseDown(at(0.225f, -1.0f), kContext | kAlt);
    // On point 0 and the end handle the menu opens instead.
    for (const AM_Point p : {at(0.0f, 0.0f), AM_Point{205, 55}})
    {
        menus().shown.clear();
        e.mouseDown(p, kContext | kAlt);
        EXPECT_EQ(menus().shown.size(), 1u);
        EXPECT_EQ(e.getWaveset().pointCount, 4);
    }
}

// A point inserted in the shown wave takes in every other wave the level of
// that wave's curve there; where a smooth curve swings past the top or the
// bottom, the level is held at the range's end, so that the module gets a
// level it can play and the editor shows the level the module holds.
TEST_F(Multipoint, AnInsertionKeepsTheOtherWavesLevelsInRange)
{
    MultipointWaveset smooth = MultipointWaveset::makeDefault();
    // Two points at the bottom between two at the top: the smooth curve
    // bulges below the bottom between them.
    const float levels[] = {-1.0f, 1.0f, 1.0f, -1.0f};
    for (int32_t i = 0; i < 4; ++i)
    {
        smooth.y[3][i] = levels[i];
        smooth.inShape[3][i] = smooth.outShape[3][i] = AM_Multipoint::kSmooth;
    }
    const float x = 0.3f;
    const float swing =
        AM_Multipoint::levelOnSegment(smooth, 3, 1, x, AM_Multipoint::Closing::kCyclic);
    ASSERT_GT(std::fabs(swing), 1.0f) << "wave 4's curve leaves the range at the new point";
    MP& e = editor();
    for (const char* entry : {static_cast<const char*>(nullptr), "insert point"})
    {
        SCOPED_TRACE(entry ? entry : "Alt right click");
        provider.view_setParameter(curve, &smooth);
        ASSERT_EQ(e.getWaveset().pointCount, 4);
        if (entry)
            menus().choices.emplace_back(entry);
        AM_Point point = at(x, 0.2f);
        viewMan->handleMouseDown(point, entry ? kContext : kContext | kAlt);
        viewMan->handleMouseUp(point);
        const MultipointWaveset engine = sentCurve();
        ASSERT_EQ(engine.pointCount, 5);
        EXPECT_FLOAT_EQ(engine.x[3][2], x);
        EXPECT_FLOAT_EQ(engine.y[3][2], std::clamp(swing, -1.0f, 1.0f)) << "the module's level";
        EXPECT_EQ(e.getWaveset().y[3][2], engine.y[3][2]) << "the editor shows the module's level";
        EXPECT_FLOAT_EQ(engine.y[0][2], 0.2f) << "the shown wave takes the pointer's level";
    }
}

// A removal keeps the selection on the handles it was on, the end handle's
// included, which moves down one slot with the count.
TEST_F(Multipoint, ARemovalKeepsTheEndHandleSelected)
{
    MP& e = editor();
    withPoints(e, 6);
    e.mouseDown({205, 55}, kShift);
    e.mouseDown(at(4.0f / 6.0f, 0.0f), kShift);
    ASSERT_TRUE(e.isHandleSelected(6));
    ASSERT_TRUE(e.isHandleSelected(4));
    e.mouseDown(at(2.0f / 6.0f, 0.0f), kContext | kAlt);
    ASSERT_EQ(e.getWaveset().pointCount, 5);
    EXPECT_TRUE(e.isHandleSelected(5)) << "the end handle";
    EXPECT_TRUE(e.isHandleSelected(3)) << "the point after the removed one";
    EXPECT_FALSE(e.isHandleSelected(6));
    EXPECT_EQ(e.getSelectedCount(), 2);
}

// A block of another point count (a preset, an undo) brings other points:
// the selection made on the old ones goes. Kept, it counted handles the wave
// no longer has, so the menu offered "smooth selected" and "line up
// selected" with nothing to show for it, or left an old point selected in
// the place of an undone insertion.
TEST_F(Multipoint, ABlockOfAnotherPointCountLeavesNothingSelected)
{
    MP& e = editor();
    withPoints(e, 10);
    for (const int32_t i : {6, 7, 8})
        e.mouseDown(at(static_cast<float>(i) / 10.0f, 0.0f), kShift);
    ASSERT_EQ(e.getSelectedCount(), 3);
    MultipointWaveset preset = MultipointWaveset::makeDefault();
    e.setParameterValue(MP::kCurvePort, &preset);
    EXPECT_EQ(e.getSelectedCount(), 0);
    e.mouseDown({100, 100}, kContext);
    const std::vector<std::string> texts = menuTexts();
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[1], "all smooth");
    EXPECT_EQ(texts[5], "clear");

    EXPECT_FALSE(e.beginDrag(at(0.3f, 0.2f), kContext | kAlt));
    ASSERT_EQ(e.getWaveset().pointCount, 5);
    ASSERT_TRUE(e.isHandleSelected(2)) << "the new point";
    viewMan->undo();
    ASSERT_EQ(e.getWaveset().pointCount, 4);
    EXPECT_FALSE(e.isHandleSelected(2)) << "the old point 2 was never selected";
    EXPECT_EQ(e.getSelectedCount(), 0);

    // The editor's own edits keep their selection.
    e.mouseDown(at(0.5f, 0.0f), kShift);
    MultipointWaveset same = e.getWaveset();
    e.setParameterValue(MP::kCurvePort, &same);
    EXPECT_TRUE(e.isHandleSelected(2));
}

TEST_F(Multipoint, PointMenusOfferWhatThePointCountAllows)
{
    MP& e = editor();
    e.mouseDown(at(0.1f, 0.5f), kContext);
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"all smooth", "all linear", "all peaks",
                                                     "distribute all", "clear", "copy waveset"}))
        << "four points: no removal";
    e.mouseDown({100, 10}, kContext);
    EXPECT_EQ(menuTexts().front(), "insert point");
    ASSERT_TRUE(choose(e, "insert point"));
    EXPECT_EQ(e.getWaveset().pointCount, 5);
    e.mouseDown(at(0.1f, 0.5f), kContext);
    EXPECT_EQ(menuTexts().front(), "remove point");
    ASSERT_TRUE(choose(e, "remove point"));
    EXPECT_EQ(e.getWaveset().pointCount, 4);

    withPoints(e, 32);
    e.mouseDown({100, 10}, kContext);
    EXPECT_EQ(menuTexts().front(), "all smooth") << "32 points: no insertion";
    // Three selected handles: the selection's texts and line up.
    withPoints(e, 8);
    for (const int32_t i : {1, 2, 3})
        e.mouseDown(at(static_cast<float>(i) / 8.0f, 0.0f), kShift);
    ASSERT_EQ(e.getSelectedCount(), 3);
    e.mouseDown({100, 100}, kContext);
    const std::vector<std::string> texts = menuTexts();
    EXPECT_EQ(texts[1], "smooth selected");
    EXPECT_EQ(texts[5], "line up selected");
    ASSERT_TRUE(choose(e, "peaks selected"));
    EXPECT_EQ(sentCurve().inShape[0][2], -1.0f);
    EXPECT_EQ(sentCurve().inShape[0][4], 0.0f);
}

TEST_F(Multipoint, CopyAndPasteCarryBothBlocks)
{
    MP& e = editor();
    e.mouseDown({100, 10}, kContext);
    ASSERT_TRUE(choose(e, "copy waveset"));
    EXPECT_TRUE(AM_Multipoint::clipboard().filled);
    e.mouseDown(at(0.3f, 0.2f), kContext | kAlt);
    ASSERT_EQ(e.getWaveset().pointCount, 5);
    MP& other = editor({0, 120, 210, 110});
    other.mouseDown({100, 130}, kContext);
    ASSERT_TRUE(choose(other, "paste waveset"));
    EXPECT_EQ(sentCurve().pointCount, 4);
    EXPECT_EQ(other.getSelectedCount(), 0);
}

TEST_F(Multipoint, DraggingAPointReordersOnlyTheSelectedWave)
{
    MP& e = editor();
    e.selectWave(2);
    // Point 1 (0.1) dragged right past point 2 (0.5) to 0.6.
    drag(e, at(0.1f, 0.5f), at(0.6f, 0.5f));
    const MultipointWaveset s = sentCurve();
    EXPECT_FLOAT_EQ(s.x[2][1], 0.5f);
    EXPECT_NEAR(s.x[2][2], 0.6f, 1e-5);
    EXPECT_FLOAT_EQ(s.y[2][2], 0.5f);
    EXPECT_FLOAT_EQ(s.x[3][1], 0.1f) << "other waves keep their order";
    EXPECT_TRUE(e.isHandleSelected(2)) << "the selection follows the point";
    // Point 0 only moves up and down.
    drag(e, at(0.0f, 0.0f), at(0.3f, -0.4f));
    EXPECT_EQ(sentCurve().x[2][0], 0.0f);
    EXPECT_NEAR(sentCurve().y[2][0], -0.4f, 1e-5);
}

TEST_F(Multipoint, TheLimitBoxKeepsTheSelectionInsideTheCycle)
{
    MP& e = editor();
    MultipointWaveset s = MultipointWaveset::makeDefault();
    s.x[0][1] = 0.2f;
    s.x[0][2] = 0.7f;
    s.x[0][3] = 0.8f;
    e.setParameterValue(MP::kCurvePort, &s);
    e.mouseDown(at(0.2f, 0.5f), 0);
    e.mouseDown(at(0.7f, 0.0f), kShift);
    e.mouseDown(at(0.2f, 0.5f), 0);
    e.mouseDrag({0, 80}, 0);
    EXPECT_NEAR(e.getWaveset().x[0][1], 0.0f, 1e-5) << "at most 0.2 of the width left";
    EXPECT_NEAR(e.getWaveset().x[0][2], 0.5f, 1e-5);
    e.mouseUp({0, 80}, 0);
    e.mouseDown(at(0.0f, 0.5f), 0);
    EXPECT_TRUE(e.isHandleSelected(1)) << "the hit is point 1 at x = 0, not point 0";
}

TEST_F(Multipoint, ShapeDragsBendTheSelectedPointsFactors)
{
    MP& e = editor();
    drag(e, {105, 55}, {105, -45}, kCtrl);
    EXPECT_FLOAT_EQ(sentCurve().inShape[0][2], -1.0f) << "100 pixels up lower it by 1";
    EXPECT_FLOAT_EQ(sentCurve().y[0][2], 0.0f);
    drag(e, {105, 55}, {105, 205}, kAlt);
    EXPECT_FLOAT_EQ(sentCurve().outShape[0][2], 1.0f) << "clamped at 1";
    EXPECT_FLOAT_EQ(sentCurve().inShape[0][2], -1.0f);
}

// A press holds the host's gesture of the block it edits, from the press to
// the release: the points for a point drag, the drawn values in draw mode,
// nothing for a band. The wave selection and the mode, which a host may
// automate, are never touched by it.
TEST_F(Multipoint, APressHoldsTheGestureOfTheBlockItEditsOnly)
{
    MP& e = editor();
    for (const int32_t parameter : {curve, tables, select, mode})
        publish(parameter);
    struct Row
    {
        float mode;
        AM_Point from, to;
        std::vector<int32_t> held;
    };
    const Row rows[] = {{0, at(0.5f, 0.0f), at(0.6f, 0.2f), {curve}},
                        {0, at(0.3f, -0.8f), at(0.35f, -0.7f), {}},
                        {2, at(0.5f, -0.5f), at(0.6f, -0.4f), {tables}}};
    for (const Row& row : rows)
    {
        setMode(e, row.mode);
        provider.gestures.clear();
        ASSERT_TRUE(e.beginDrag(row.from, 0));
        e.dragTo(row.to, 0u);
        std::vector<std::string> expected;
        for (const int32_t parameter : row.held)
            expected.push_back(gesture(true, parameter));
        EXPECT_EQ(provider.gestures, expected) << row.mode;
        e.endDrag(row.to, 0);
        for (const int32_t parameter : row.held)
            expected.push_back(gesture(false, parameter));
        EXPECT_EQ(provider.gestures, expected) << row.mode;
    }
}

TEST_F(Multipoint, ABandSelectsTheHandlesInsideIt)
{
    MP& e = editor();
    e.mouseDown({60, 20}, 0);
    EXPECT_TRUE(e.isBandActive());
    e.mouseDrag({200, 60}, 0);
    EXPECT_EQ(e.getBand(), (AM_Rect{59, 19, 142, 42}));
    e.mouseUp({200, 60}, 0);
    EXPECT_FALSE(e.isBandActive());
    EXPECT_TRUE(e.isHandleSelected(2));
    EXPECT_TRUE(e.isHandleSelected(3));
    EXPECT_FALSE(e.isHandleSelected(4)) << "the end handle lies outside";
    EXPECT_EQ(e.getSelectedCount(), 2);
}

TEST_F(Multipoint, DrawModePaintsColumns)
{
    MP& e = editor();
    setMode(e, 2);
    // The right edge: column 127 on a press (scale 127), none on a drag.
    ASSERT_TRUE(e.mouseDown({205, 5}, 0));
    EXPECT_FLOAT_EQ(sentValues().v[0][127], 1.0f);
    e.mouseDrag({205, 105}, 0);
    EXPECT_FLOAT_EQ(e.getWaveValues().v[0][127], 1.0f);
    e.mouseUp({205, 105}, 0);
    // Ctrl: straight lines from the pressed column.
    ASSERT_TRUE(e.mouseDown({5, 55}, kCtrl));
    e.mouseDrag({5 + 200.0f * 10.5f / 128.0f, 5}, kCtrl);
    const MultipointWaveValues v = sentValues();
    EXPECT_FLOAT_EQ(v.v[0][10], 1.0f);
    EXPECT_FLOAT_EQ(v.v[0][5], 0.5f);
    e.mouseDrag({5 + 200.0f * 20.5f / 128.0f, 105}, kCtrl);
    EXPECT_FLOAT_EQ(e.getWaveValues().v[0][10], -0.5f) << "the line runs from column 0 again";
    e.mouseUp({5 + 200.0f * 20.5f / 128.0f, 105}, kCtrl);
    // Alt erases.
    drag(e, {205, 5}, {205, 5}, kAlt);
    EXPECT_FLOAT_EQ(sentValues().v[0][127], 0.0f);
    setMode(e, 3);
    EXPECT_EQ(e.getMode(), MP::kDraw) << "3 is draw mode too";
}

TEST_F(Multipoint, DrawMenuRunsTheValueOperations)
{
    MP& e = editor();
    setMode(e, 2);
    MultipointWaveValues v{};
    for (int32_t k = 0; k < 128; ++k)
        v.v[0][k] = 0.2f + 0.4f * static_cast<float>(k) / 127.0f;
    e.setParameterValue(MP::kWavetablesPort, &v);
    e.mouseDown({100, 50}, kContext);
    EXPECT_EQ(menuTexts(),
              (std::vector<std::string>{"blur", "sharpen", "maximize", "copy waveset"}));
    ASSERT_TRUE(choose(e, "maximize"));
    EXPECT_FLOAT_EQ(sentValues().v[0][127], 1.0f);
    // Move, copy and morph work on the values in draw mode.
    e.copyWave(0, 5);
    EXPECT_FLOAT_EQ(sentValues().v[5][127], 1.0f);
    const size_t before = sendCount();
    e.copyWave(5, 5);
    e.morphWaves(3, 4);
    EXPECT_EQ(sendCount(), before) << "nothing to do, nothing sent";
    e.moveWave(5, 5);
    EXPECT_EQ(sendCount(), before + 1) << "a move onto itself still sends";
}

// Every edit, pressed, dragged and released through the view manager (a
// menu entry chosen inside its press, as the modal menu chooses it), is one
// step of the history: undo gives the module and the editor both blocks as
// they were before it, redo as they were after it.
TEST_F(Multipoint, EachEditThroughTheViewManagerIsOneStepThatUndoAndRedoGiveBack)
{
    MP& e = editor();
    // The paste buffer holds another waveset.
    AM_Multipoint::Clipboard& buffer = AM_Multipoint::clipboard();
    buffer.set = MultipointWaveset::makeDefault();
    buffer.set.y[0][1] = -0.75f;
    buffer.values = {};
    buffer.values.v[0][64] = 0.5f;
    buffer.filled = true;
    struct Edit
    {
        const char* name;
        float mode;
        std::vector<AM_Point> path;
        uint32_t modifiers;
        const char* entry;
    };
    const AM_Point empty = at(0.3f, -0.9f);
    const Edit edits[] = {
        {"drag a point", 0, {at(0.1f, 0.5f), at(0.2f, 0.6f)}, 0, nullptr},
        {"Alt right click inserts", 0, {at(0.3f, 0.7f)}, kContext | kAlt, nullptr},
        {"Alt right click removes", 0, {at(0.5f, 0.0f)}, kContext | kAlt, nullptr},
        {"Ctrl bends a point's shape", 0, {at(0.5f, 0.0f), at(0.5f, 0.4f)}, kCtrl, nullptr},
        {"insert point", 0, {empty}, kContext, "insert point"},
        {"remove point", 0, {at(0.5f, 0.0f)}, kContext, "remove point"},
        {"all smooth", 0, {empty}, kContext, "all smooth"},
        {"distribute all", 0, {empty}, kContext, "distribute all"},
        {"clear", 0, {empty}, kContext, "clear"},
        {"paste waveset", 0, {empty}, kContext, "paste waveset"},
        {"paint columns", 2, {at(0.3f, 0.5f), at(0.6f, -0.5f)}, 0, nullptr},
        {"blur", 2, {at(0.3f, 0.5f)}, kContext, "blur"},
        {"maximize", 2, {at(0.3f, 0.5f)}, kContext, "maximize"},
    };
    const auto bytes = [](const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        return std::vector<uint8_t>(b, b + n);
    };
    const auto module = [&]
    {
        std::vector<uint8_t> both =
            bytes(provider.getValuePointer(curve), sizeof(MultipointWaveset));
        const std::vector<uint8_t> v =
            bytes(provider.getValuePointer(tables), sizeof(MultipointWaveValues));
        both.insert(both.end(), v.begin(), v.end());
        return both;
    };
    const auto shown = [&]
    {
        std::vector<uint8_t> both = bytes(&e.getWaveset(), sizeof(MultipointWaveset));
        const std::vector<uint8_t> v = bytes(&e.getWaveValues(), sizeof(MultipointWaveValues));
        both.insert(both.end(), v.begin(), v.end());
        return both;
    };
    for (const Edit& edit : edits)
    {
        SCOPED_TRACE(edit.name);
        // Five points, so that one may go.
        MultipointWaveset points = MultipointWaveset::makeDefault();
        points.pointCount = 5;
        for (int32_t w = 0; w < 16; ++w)
        {
            points.x[w][3] = 0.7f;
            points.y[w][3] = 0.3f;
            points.x[w][4] = 0.9f;
            points.y[w][4] = -0.5f;
        }
        // A ramp that blur and maximize reshape.
        MultipointWaveValues ramp{};
        for (int32_t k = 0; k < 128; ++k)
            ramp.v[0][k] = 0.2f + 0.4f * static_cast<float>(k) / 127.0f;
        provider.view_setParameter(curve, &points);
        provider.view_setParameter(tables, &ramp);
        set(mode, edit.mode);
        viewMan->flushUndoHistory();
        const std::vector<uint8_t> before = module();
        ASSERT_EQ(shown(), before);

        if (edit.entry)
            menus().choices.emplace_back(edit.entry);
        AM_Point point = edit.path.front();
        viewMan->handleMouseDown(point, edit.modifiers);
        for (size_t i = 1; i < edit.path.size(); ++i)
            viewMan->handleMouseDrag(edit.path[i]);
        viewMan->handleMouseUp(edit.path.back());
        EXPECT_TRUE(menus().choices.empty()) << "the entry was offered";
        menus().choices.clear();

        const std::vector<uint8_t> after = module();
        ASSERT_NE(after, before) << "the edit changed the waves";
        EXPECT_EQ(shown(), after);
        int32_t steps = 0;
        for (AM_UndoObject* r = viewMan->getUndoHistory(); r; r = r->getNextRecord())
            ++steps;
        EXPECT_EQ(steps, 1);
        viewMan->undo();
        EXPECT_EQ(module(), before) << "undo, the module";
        EXPECT_EQ(shown(), before) << "undo, the editor";
        viewMan->redo();
        EXPECT_EQ(module(), after) << "redo, the module";
        EXPECT_EQ(shown(), after) << "redo, the editor";
    }
    buffer.filled = false;
}

TEST_F(Multipoint, APicture)
{
    MP& e = editor({0, 0, 300, 150});
    const struct
    {
        int slot;
        uint32_t rgba;
    } slots[] = {{0, 0x182028FF}, {1, 0x8090A0FF}, {2, 0xE0E0E0FF}, {3, 0x40E0FFFF},
                 {4, 0x30384080}, {5, 0xFFD040FF}, {6, 0x607080FF}, {7, 0x40E0FF40}};
    for (const auto& s : slots)
    {
        auto* colour = new AM_Colour(viewMan.get(), nullptr, s.rgba);
        viewMan->addColour(colour);
        e.setColour(colour, s.slot);
    }
    MultipointWaveset s = MultipointWaveset::makeDefault();
    for (int32_t w = 0; w < 16; ++w)
        s.y[w][1] = 0.8f - 0.1f * static_cast<float>(w);
    AM_Multipoint::applyShape(s, 0, AM_Multipoint::kSmooth, nullptr);
    e.setParameterValue(MP::kCurvePort, &s);
    const float position = 0.4f;
    e.setParameterValue(MP::kSelectPort, &position);
    e.mouseDown({150, 75}, kShift);
    AM_AGG_Context context(300, 150);
    e.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/multipoint.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    const auto pixel = [&](int x, int y)
    { return context.getPixels() + (static_cast<size_t>(y) * context.getStride() + x) * 4; };
    // Pixels are blue, green, red, alpha.
    EXPECT_GT(pixel(150, 75)[2], 0xC0) << "the selected point 2 in SelectDot";
    EXPECT_LT(pixel(150, 75)[0], 0x60);
    EXPECT_LT(pixel(60, 20)[2], 0x40) << "the background";
}

} // namespace
