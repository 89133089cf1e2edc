// The generic EQ view: the mode layouts by name, its band shapes, its ports
// and fresh values, the configurations read from the mode parameter's value
// names, the scaled geometry, handle drags (also across a mode change), the
// double click, the polled meter curve, the menu with its mode items, and a
// picture.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/AM_GenericEQ_View.h"
#include "AM_View/Controls/ControlSweepRig.h"
#include "AM_View/Controls/EQRig.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace AM_EQBandType;

TEST(FilterConfigurations, KnownModeNamesGiveTheirLayoutsExactly)
{
    struct Row
    {
        const char* name;
        std::vector<uint32_t> types;
    };
    const Row rows[] = {
        {"4 Peaks", {kPeak, kPeak, kPeak, kPeak}},
        {"LS-Peak-Peak-HS", {kLowShelf, kPeak, kPeak, kHighShelf}},
        {"LS-P-P-P-P-HS", {kLowShelf, kPeak, kPeak, kPeak, kPeak, kHighShelf}},
        {"LP-BP-BP-HP", {kLowPass, kBandPass, kBandPass, kHighPass}},
        {"4 Bandpasses", {kBandPass, kBandPass, kBandPass, kBandPass}},
        {"Panned Bandpasses", {kBandPass, kBandPass, kBandPass, kBandPass}},
        {"4 peaks", {}},
        {"", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FilterConfiguration::layoutForName(row.name), row.types) << row.name;
}

class GenericEQ : public qxr_test::EQRig
{
protected:
    void SetUp() override
    {
        EQRig::SetUp();
        module = provider.addModule("EQ");
        for (int32_t i = 0; i < 25; ++i)
        {
            const std::string n = std::to_string(i);
            edit.push_back(
                id(provider.addParameter(module, ("E" + n).c_str(), AM_ParamType::kFloat, -100, 100,
                                         i < 8 ? 10.0f * static_cast<float>(i) : 0)));
            meter.push_back(id(provider.addParameter(module, ("M" + n).c_str(),
                                                     AM_ParamType::kMeter, -100, 100, 0)));
        }
        mode = id(provider.addParameter(module, "Mode", AM_ParamType::kInteger, 0, 3, 1));
        provider.setValueNames(mode, {"LS-P-P-P-P-HS", "4 Peaks", "LP-BP-BP-HP", "Odd One"});
        openMenus();
    }
    AM_View_GenericEQ_View& view(bool withMode, const AM_Rect& r = {0, 0, 221, 117})
    {
        auto& v = add<AM_View_GenericEQ_View>(r);
        v.setEditMode(false);
        for (int32_t i = 0; i < 25; ++i)
        {
            v.connectParameterPort(i, provider.getParamInfo(edit[static_cast<size_t>(i)], false));
            v.connectParameterPort(25 + i,
                                   provider.getParamInfo(meter[static_cast<size_t>(i)], false));
        }
        if (withMode)
            v.connectParameterPort(50, provider.getParamInfo(mode, false));
        return v;
    }
    void drawOnce(AM_View_GenericEQ_View& v)
    {
        AM_AGG_Context context(static_cast<int>(v.getRect()->w) + 1,
                               static_cast<int>(v.getRect()->h) + 1);
        v.draw(&context);
    }

    int32_t module = 0, mode = 0;
    std::vector<int32_t> edit, meter;
};

std::vector<AM_Point> grid(int32_t n)
{
    return qxr_test::flatGrid(n);
}

std::pair<int32_t, int32_t> span(const std::vector<AM_Point>& points)
{
    return qxr_test::changedSpan(points);
}

TEST_F(GenericEQ, TheBandShapesReachTheSpansTheirValuesGive)
{
    AM_View_GenericEQ_View& v = view(false);
    struct Row
    {
        const char* what;
        uint32_t type;
        float centre, gain, q;
        int32_t first, last;
    };
    const Row rows[] = {
        {"wide peak", kPeak, 50, 10, 0, 0, 99},
        // w = 7: the half width shrinks to int(50.5 / 7) = 7.
        {"narrow peak", kPeak, 50, 10, 100, 43, 56},
        {"peak left of the grid", kPeak, -20, 10, 0, 0, 49},
        {"low shelf far left", kLowShelf, -50, 10, 0, 0, 84},
        {"high shelf far left: all plateau", kHighShelf, -50, 10, 0, 0, 100},
        // d = int(30.3) - 26 = 4: a = 46, b = 54.
        {"steep low pass", kLowPass, 50, 0, 100, 0, 53},
        {"band pass", kBandPass, 50, 0, 0, 21, 79},
        {"unknown type", 9, 50, 10, 0, -1, -1},
    };
    for (const Row& row : rows)
    {
        std::vector<AM_Point> points = grid(101);
        v.addBandShape(points.data(), 101, row.centre, row.gain, row.q, row.type);
        EXPECT_EQ(span(points), std::make_pair(row.first, row.last)) << row.what;
    }
    std::vector<AM_Point> none;
    v.addBandShape(none.data(), 0, 50, 10, 0, kPeak);
    v.addBandShape(none.data(), 0, 50, 10, 0, kHighPass);
}

TEST_F(GenericEQ, ThePassShapesReachTheirLevelsAndTheHighPassMirrors)
{
    AM_View_GenericEQ_View& v = view(false);
    // Q 50: the corner lies at the passband level.
    std::vector<AM_Point> lowPass = grid(101);
    v.addLowPassShape(lowPass.data(), 101, 50, 4, 50);
    EXPECT_FLOAT_EQ(lowPass[0].y, -52.0f);
    EXPECT_NEAR(lowPass[50].y, -52.0f, 1e-4f);
    // d = int(3) - int(2.08) = 1: only the passband, up to a = 4.
    std::vector<AM_Point> flat = grid(10);
    v.addLowPassShape(flat.data(), 10, 5, 0, 8);
    EXPECT_EQ(span(flat), std::make_pair(0, 3));
    // The high pass near the right end: mirrored, a lands on 0 and its
    // passband is empty; index 0 lies beyond the last point and is skipped
    // without advancing the rise, which starts at L on the last point.
    std::vector<AM_Point> highPass = grid(101);
    v.addHighPassShape(highPass.data(), 101, 99, 0, 0);
    EXPECT_FLOAT_EQ(highPass[100].y, -48.0f);
    EXPECT_EQ(highPass[68].y, 0.0f);
    // The shelves put their plateaus at opposite ends.
    std::vector<AM_Point> low = grid(101), high = grid(101);
    v.addLowShelfShape(low.data(), 101, 50, 10, 50);
    v.addHighShelfShape(high.data(), 101, 50, 10, 50);
    EXPECT_FLOAT_EQ(low[0].y, -10.0f);
    EXPECT_EQ(low[100].y, 0.0f);
    EXPECT_FLOAT_EQ(high[100].y, -10.0f);
    EXPECT_EQ(high[0].y, 0.0f);
}

TEST_F(GenericEQ, AFreshViewHasItsPortsSpreadBandsAndTheFallbackLayout)
{
    auto& v = add<AM_View_GenericEQ_View>({0, 0, 221, 117});
    ASSERT_EQ(v.getPortCount(), 51);
    EXPECT_STREQ(v.getPortDefinition(0)->name, "Freq band1");
    EXPECT_STREQ(v.getPortDefinition(15)->name, "Gain band8");
    EXPECT_STREQ(v.getPortDefinition(24)->name, "Output Gain");
    EXPECT_STREQ(v.getPortDefinition(25)->name, "Freq band1 M");
    EXPECT_STREQ(v.getPortDefinition(49)->name, "Output Gain M");
    EXPECT_STREQ(v.getPortDefinition(50)->name, "EQ Mode");
    EXPECT_TRUE(v.getPortDefinition(41)->accepts(AM_ParamType::kMeter));
    EXPECT_EQ(std::string(v.getName()).rfind("EQ_Generic_View ", 0), 0u);
    EXPECT_STREQ(v.getColourSlotName(31), "GainHanlde");
    const float fresh[8] = {0, 100, 50, 100.0f / 3, 25, 20, 100.0f / 6, 100.0f / 7};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(v.getStoredValue(i), fresh[i]) << i;
    EXPECT_EQ(v.getBandCount(), 6);
    EXPECT_EQ(v.getBandType(0), kLowShelf);
    EXPECT_EQ(v.getBandType(5), kHighShelf);
    EXPECT_EQ(v.getCurrentMode(), -1);
}

// The first draw reads the mode parameter's value names into layouts and
// selects its default; a name without a layout falls back to six bands.
TEST_F(GenericEQ, TheFirstDrawReadsTheModeLayoutsFromTheValueNames)
{
    qxr_test::LogCapture log;
    AM_View_GenericEQ_View& unbound = view(false);
    drawOnce(unbound);
    EXPECT_TRUE(log.contains("no ports yet?"));
    EXPECT_FALSE(unbound.configurationsLoaded());

    AM_View_GenericEQ_View& v = view(true);
    drawOnce(v);
    ASSERT_TRUE(v.configurationsLoaded());
    EXPECT_EQ(v.getConfigurationCount(), 3u);
    EXPECT_TRUE(
        log.contains("addFilterConfigurationForName is called with id 3 and string Odd One"));
    EXPECT_TRUE(log.contains("adding configuration for id 2, LP-BP-BP-HP"));
    EXPECT_TRUE(log.contains("Error: no configuration found for mode: Odd One."));
    EXPECT_EQ(v.getCurrentMode(), 1) << "the parameter's default";
    EXPECT_EQ(v.getBandCount(), 4);
    EXPECT_EQ(v.getBandType(3), kPeak);
    store(v, 50, 2.0f);
    EXPECT_EQ(v.getBandType(0), kLowPass);
    store(v, 50, 3.0f);
    EXPECT_EQ(v.getBandCount(), 6) << "the fallback layout";
}

// A preset's mode that reaches the view before its first draw is the one it
// shows, not the parameter's default.
TEST_F(GenericEQ, AModeThatArrivedBeforeTheFirstDrawIsApplied)
{
    AM_View_GenericEQ_View& v = view(true);
    store(v, 50, 2.0f);
    EXPECT_EQ(v.getCurrentMode(), -1) << "nothing is loaded yet";
    drawOnce(v);
    EXPECT_EQ(v.getCurrentMode(), 2);
    EXPECT_EQ(v.getBandType(0), kLowPass);
}

// The mode changed by the host in the middle of a drag: the output-gain
// triangle keeps driving the output gain, and a band the new layout has not
// is let go, so that no hidden band's parameters change.
TEST_F(GenericEQ, AModeChangeDuringADragKeepsTheDraggedHandle)
{
    AM_View_GenericEQ_View& v = view(true);
    store(v, 50, 0.0f);
    drawOnce(v);
    ASSERT_EQ(v.getBandCount(), 6);
    const AM_Rect gainBox = v.gainHitBox();
    const AM_Point onGain{gainBox.x + 10, gainBox.y + 10};
    ASSERT_TRUE(v.beginDrag(onGain, 0));
    ASSERT_EQ(v.getSelection(), 6);
    store(v, 50, 1.0f);
    ASSERT_EQ(v.getBandCount(), 4);
    provider.edits.clear();
    v.dragTo({onGain.x, onGain.y - 20}, 0);
    EXPECT_FLOAT_EQ(provider.value(edit[24]), 10.0f);
    ASSERT_EQ(provider.edits.size(), 1u) << "only the output gain";
    v.endDrag({onGain.x, onGain.y - 20}, 0);

    store(v, 50, 0.0f);
    const AM_Rect box = v.bandHitBox(5);
    ASSERT_TRUE(v.beginDrag({box.x + box.w * 0.5f, box.y + box.h * 0.5f}, 0));
    ASSERT_EQ(v.getSelection(), 5);
    store(v, 50, 1.0f);
    provider.edits.clear();
    v.dragTo({60, 30}, 0);
    EXPECT_TRUE(provider.edits.empty()) << "band 6 is not in the layout any more";
    v.endDrag({60, 30}, 0);
}

// A mode parameter with more values than ten names each of them.
TEST_F(GenericEQ, AModeParameterWithManyValuesOffersThemAll)
{
    const int32_t many =
        id(provider.addParameter(module, "Many", AM_ParamType::kInteger, 0, 11, 0));
    std::vector<std::string> names;
    names.reserve(12);
    for (int32_t i = 0; i < 12; ++i)
        names.push_back(i % 2 ? "4 Peaks" : "LP-BP-BP-HP");
    provider.setValueNames(many, names);
    AM_View_GenericEQ_View& v = view(false);
    v.connectParameterPort(50, provider.getParamInfo(many, false));
    drawOnce(v);
    EXPECT_EQ(v.getConfigurationCount(), 12u);
    ASSERT_TRUE(v.mouseDown({100, 5}, 2));
    EXPECT_EQ(menuTexts().size(), 3u + 12u);
    EXPECT_EQ(menuTexts().back(), "4 Peaks");
}

TEST_F(GenericEQ, TheCurveHasAPointPerTwoUnitsOfWidth)
{
    AM_View_GenericEQ_View& v = view(false);
    v.setColour(colour("geqValue", 0xFFFFFFFF), 2);
    drawOnce(v);
    ASSERT_EQ(v.getSumCurve().size(), 101u);
    EXPECT_EQ(v.getSumCurve().front().x, 10.0f);
    EXPECT_EQ(v.getSumCurve().back().x, 210.0f);
    AM_View_GenericEQ_View& wide = view(false, {0, 0, 442, 234});
    wide.setColour(colour("geqValue2", 0xFFFFFFFF), 2);
    drawOnce(wide);
    ASSERT_EQ(wide.getSumCurve().size(), 202u);
    EXPECT_EQ(wide.getSumCurve()[1].x - wide.getSumCurve()[0].x, 2.0f);
}

TEST_F(GenericEQ, HandlesDragFrequencyAndGainOrQAndTheOutputGain)
{
    AM_View_GenericEQ_View& v = view(false);
    store(v, 2, 50.0f);
    store(v, 10, 0.0f);
    store(v, 18, 40.0f);
    const AM_Rect box = v.bandHitBox(2);
    EXPECT_FLOAT_EQ(box.w, 11.5f);
    const AM_Point centre{box.x + box.w * 0.5f, box.y + box.h * 0.5f};
    EXPECT_EQ(centre.x, 110.0f);
    EXPECT_EQ(centre.y, 58.5f);
    // Pressed 2 units right of the centre: the anchor keeps the handle
    // under the same spot of the pointer.
    ASSERT_TRUE(v.beginDrag({112, 58.5f}, 0));
    EXPECT_EQ(v.getSelection(), 2);
    v.dragTo({132, 38.5f}, 0);
    EXPECT_FLOAT_EQ(provider.value(edit[2]), 60.0f);
    EXPECT_FLOAT_EQ(provider.value(edit[10]), 10.0f) << "20 units up";
    v.endDrag({132, 38.5f}, 0);
    EXPECT_EQ(v.getSelection(), AM_View_GenericEQ_View::kNoSelection);

    // A right press on a handle drags its Q and opens no menu.
    const AM_Rect moved = v.bandHitBox(2);
    const AM_Point grab{moved.x + moved.w * 0.5f, moved.y + moved.h * 0.5f};
    ASSERT_TRUE(v.beginDrag(grab, 2));
    EXPECT_TRUE(menus().shown.empty());
    v.dragTo({grab.x, grab.y - 15}, 2);
    EXPECT_FLOAT_EQ(provider.value(edit[18]), 55.0f);
    v.endDrag({grab.x, grab.y - 15}, 2);

    // The output gain keeps changing beyond 24 up to 36; the triangle's box
    // stays at the 24 position.
    store(v, 24, 0.0f);
    const AM_Rect gainBox = v.gainHitBox();
    const AM_Point onGain{gainBox.x + 10, gainBox.y + 10};
    ASSERT_TRUE(v.beginDrag(onGain, 0));
    EXPECT_EQ(v.getSelection(), v.getBandCount());
    v.dragTo({onGain.x, onGain.y - 60}, 0);
    EXPECT_FLOAT_EQ(provider.value(edit[24]), 30.0f);
    v.dragTo({onGain.x, onGain.y - 100}, 0);
    EXPECT_FLOAT_EQ(provider.value(edit[24]), 36.0f);
    v.endDrag({onGain.x, onGain.y - 100}, 0);
    EXPECT_EQ(v.gainHitBox().y, 58.0f - 10.0f - 48.0f);
}

// A drag holds the host's edit gesture of what it moves, from the press to
// the release, and of nothing else: a band handle its frequency and gain, a
// right drag on it its Q, the triangle the output gain. A right press
// beside the handles opens the menu inside none. (The host heard one
// gesture per step of a right drag, and a left drag held all 25 edit
// parameters, so a host in touch mode wrote automation of every band.)
TEST_F(GenericEQ, ADragHoldsTheHostGesturesOfWhatItMovesOnly)
{
    AM_View_GenericEQ_View& v = view(false);
    for (const int32_t parameter : edit)
        publish(parameter);
    store(v, 2, 50.0f);
    store(v, 10, 0.0f);
    store(v, 18, 40.0f);
    store(v, 24, 0.0f);
    const AM_Rect box = v.bandHitBox(2);
    const AM_Rect gainBox = v.gainHitBox();
    const AM_Point onBand{box.x + box.w * 0.5f, box.y + box.h * 0.5f};
    const AM_Point onGain{gainBox.x + 10.0f, gainBox.y + 10.0f};
    struct Row
    {
        AM_Point grab;
        uint32_t modifiers;
        std::vector<int32_t> ports;
    };
    const Row rows[] = {
        {onBand, 0, {2, 10}}, {onBand, 2, {18}}, {onGain, 0, {24}}, {onGain, 2, {24}}};
    for (const Row& row : rows)
    {
        std::vector<std::string> open, framed;
        for (const int32_t port : row.ports)
            open.push_back(gesture(true, edit[static_cast<size_t>(port)]));
        framed = open;
        for (const int32_t port : row.ports)
            framed.push_back(gesture(false, edit[static_cast<size_t>(port)]));
        provider.gestures.clear();
        ASSERT_TRUE(v.beginDrag(row.grab, row.modifiers));
        v.dragTo({row.grab.x, row.grab.y - 4.0f}, row.modifiers);
        v.dragTo({row.grab.x, row.grab.y}, row.modifiers);
        EXPECT_EQ(provider.gestures, open) << row.ports[0] << " " << row.modifiers;
        v.endDrag({row.grab.x, row.grab.y}, row.modifiers);
        EXPECT_EQ(provider.gestures, framed) << row.ports[0] << " " << row.modifiers;
    }
    EXPECT_FLOAT_EQ(provider.value(edit[18]), 40.0f) << "up and back: the Q it had";
    provider.gestures.clear();
    ASSERT_TRUE(v.beginDrag({100, 5}, 2));
    EXPECT_EQ(menus().shown.size(), 1u);
    v.endDrag({100, 5}, 2);
    EXPECT_TRUE(provider.gestures.empty());
}

// A press and release on a handle leaves its band where it is, at every
// size of the view; a drag moves it by the pointer's travel (two units of
// height per dB).
TEST_F(GenericEQ, AClickOnAHandleChangesNothingAndADragFollowsThePointer)
{
    for (const float scale : {1.0f, 1.5f, 2.0f})
    {
        AM_View_GenericEQ_View& v = view(false, {0, 0, 221 * scale, 117 * scale});
        store(v, 3, 40.0f);
        store(v, 11, 5.0f);
        const AM_Rect box = v.bandHitBox(3);
        const AM_Point grab{box.x + box.w * 0.5f + 1.0f, box.y + box.h * 0.5f - 1.0f};
        ASSERT_TRUE(v.beginDrag(grab, 0));
        v.endDrag(grab, 0);
        EXPECT_FLOAT_EQ(v.getStoredValue(3), 40.0f) << "scale " << scale;
        EXPECT_FLOAT_EQ(v.getStoredValue(11), 5.0f) << "scale " << scale;
        ASSERT_TRUE(v.beginDrag(grab, 0));
        v.dragTo({grab.x, grab.y - 20.0f * scale}, 0);
        v.endDrag({grab.x, grab.y - 20.0f * scale}, 0);
        EXPECT_FLOAT_EQ(v.getStoredValue(11), 15.0f) << "scale " << scale;
    }
}

// A band's gain and the output gain bound to parameters of -6 to 6 dB, a
// narrower range than the view's: a drag past the end stops where the
// engine stops, so the view shows what the engine plays, and a drag back
// moves the value at once. (The view held +24 dB and +30 dB while the
// engine played +6, and the triangle dragged back by 4 dB left it there.)
TEST_F(GenericEQ, ADragStopsAtTheEndOfTheParametersOwnRange)
{
    AM_View_GenericEQ_View& v = view(false);
    const int32_t gain =
        id(provider.addParameter(module, "NarrowGain", AM_ParamType::kFloat, -6, 6, 0));
    const int32_t output =
        id(provider.addParameter(module, "NarrowOut", AM_ParamType::kFloat, -6, 6, 0));
    v.connectParameterPort(10, provider.getParamInfo(gain, false));
    v.connectParameterPort(24, provider.getParamInfo(output, false));
    store(v, 2, 50.0f);
    store(v, 10, 0.0f);
    store(v, 24, 0.0f);
    const AM_Rect box = v.bandHitBox(2);
    const AM_Point onBand{box.x + box.w * 0.5f, box.y + box.h * 0.5f};
    ASSERT_TRUE(v.beginDrag(onBand, 0));
    v.dragTo({onBand.x, onBand.y - 60.0f}, 0);
    v.endDrag({onBand.x, onBand.y - 60.0f}, 0);
    EXPECT_EQ(provider.value(gain), 6.0f);
    EXPECT_EQ(v.getStoredValue(10), 6.0f) << "the band is drawn at what the engine plays";

    const AM_Rect triangle = v.gainHitBox();
    const AM_Point onGain{triangle.x + 10.0f, triangle.y + 10.0f};
    ASSERT_TRUE(v.beginDrag(onGain, 0));
    v.dragTo({onGain.x, onGain.y - 60.0f}, 0);
    EXPECT_EQ(provider.value(output), 6.0f);
    EXPECT_EQ(v.getStoredValue(24), 6.0f);
    v.dragTo({onGain.x, onGain.y - 52.0f}, 0);
    v.endDrag({onGain.x, onGain.y - 52.0f}, 0);
    EXPECT_EQ(provider.value(output), 2.0f) << "4 dB down from the end";
}

TEST_F(GenericEQ, ADoubleClickResetsTheGainInOneUndoStep)
{
    AM_View_GenericEQ_View& v = view(false);
    store(v, 3, 30.0f);
    store(v, 11, 12.0f);
    provider.setValue(edit[11], 12.0f);
    const AM_Rect box = v.bandHitBox(3);
    v.mouseDoubleClick({box.x + box.w * 0.5f, box.y + box.h * 0.5f}, 0);
    EXPECT_EQ(provider.value(edit[11]), 0.0f) << "the parameter's default";
    ASSERT_NE(viewMan->getUndoHistory(), nullptr);
    EXPECT_STREQ(viewMan->getUndoHistory()->getName(), "Change Parameter");
    const size_t edits = provider.edits.size();
    v.mouseDoubleClick({2, 2}, 0);
    EXPECT_EQ(provider.edits.size(), edits) << "outside every band nothing happens";
}

// The module's meter values reach no control by themselves: the view polls
// them on the editor's tick, and its meter curve follows what the module
// applies.
TEST_F(GenericEQ, TheMeterCurveFollowsTheModulesLiveValues)
{
    AM_View_GenericEQ_View& v = view(false);
    v.setColour(colour("geqMeter", 0x40FF60FF), 3);
    drawOnce(v);
    ASSERT_EQ(v.getSumCurve().back().y, 58.0f) << "flat on the middle line";
    // Band 2, a wide peak at the middle, and the output gain.
    provider.setValue(meter[1], 50.0f);
    provider.setValue(meter[9], 6.0f);
    provider.setValue(meter[24], 5.0f);
    viewMan->updateTimerChain();
    for (int32_t tick = 0; tick < 2; ++tick)
        viewMan->timer();
    EXPECT_EQ(v.getStoredValue(26), 50.0f);
    EXPECT_EQ(v.getStoredValue(34), 6.0f);
    EXPECT_EQ(v.getStoredValue(49), 5.0f);
    drawOnce(v);
    const std::vector<AM_Point>& meterCurve = v.getSumCurve();
    EXPECT_EQ(meterCurve.back().y, 58.0f - 10.0f) << "raised by twice the output gain";
    EXPECT_NEAR(meterCurve[50].y, 58.0f - 10.0f - 12.0f, 1e-3f) << "the top of band 2's peak";
}

TEST_F(GenericEQ, TheMenuCopiesPastesClearsAndSwitchesModes)
{
    qxr_test::LogCapture log;
    AM_View_GenericEQ_View& a = view(true);
    AM_View_GenericEQ_View& b = view(false, {0, 120, 221, 117});
    drawOnce(a);
    ASSERT_TRUE(a.mouseDown({100, 5}, 2));
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Copy", "Paste", "Clear", "LS-P-P-P-P-HS",
                                                     "4 Peaks", "LP-BP-BP-HP", "Odd One"}));
    ASSERT_TRUE(choose("LP-BP-BP-HP"));
    EXPECT_TRUE(log.contains("handled perform menu is called. switching eq mode to 2"));
    EXPECT_EQ(provider.value(mode), 2.0f);
    EXPECT_EQ(a.getBandType(0), kLowPass);

    for (int32_t i = 0; i < 25; ++i)
        store(a, i, static_cast<float>(i) - 3.0f);
    ASSERT_TRUE(a.mouseDown({100, 5}, 2));
    ASSERT_TRUE(choose("Copy"));
    ASSERT_TRUE(b.mouseDown({100, 125}, 2));
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Copy", "Paste", "Clear"}));
    ASSERT_TRUE(choose("Paste"));
    for (int32_t i = 0; i < 25; ++i)
        EXPECT_EQ(provider.value(edit[static_cast<size_t>(i)]), static_cast<float>(i) - 3.0f) << i;
    ASSERT_TRUE(b.mouseDown({100, 125}, 2));
    ASSERT_TRUE(choose("Clear"));
    EXPECT_EQ(provider.value(edit[5]), 50.0f);
    EXPECT_EQ(provider.value(edit[20]), 0.0f);
    std::fill_n(AM_View_GenericEQ_View::clipboard(), 25, 0.0f);
}

// Every slot filled: the band fills and outlines, the sum, the meter curve,
// numbered handles and the gain triangle.
TEST_F(GenericEQ, APictureOfTheView)
{
    AM_View_GenericEQ_View& v = view(false, {0, 0, 331, 175});
    const float setting[25] = {8, 25, 40, 55, 70, 90, 0,  0,  8,  -6, 10, -4, 6,
                               9, 0,  0,  40, 60, 70, 40, 80, 30, 0,  0,  3};
    for (int32_t i = 0; i < 25; ++i)
    {
        store(v, i, setting[i]);
        store(v, 25 + i, setting[i] * (i >= 8 && i < 16 ? 0.7f : 1.0f));
    }
    const uint32_t bandColours[6] = {0xE04040FF, 0xE0A040FF, 0xD0D040FF,
                                     0x40C060FF, 0x4090E0FF, 0xA060E0FF};
    v.setColour(colour("gBackground", 0x1A1E24FF), 0);
    v.setColour(colour("gBorder", 0x707880FF), 1);
    v.setColour(colour("gValue", 0xF0F0F0FF), 2);
    v.setColour(colour("gMeter", 0x40C0FF80), 3);
    for (int32_t b = 0; b < 6; ++b)
    {
        v.setColour(colour(("gHandle" + std::to_string(b)).c_str(), bandColours[b]), 4 + b);
        v.setColour(colour(("gFill" + std::to_string(b)).c_str(), (bandColours[b] & ~0xFFu) | 0x30),
                    14 + b);
        v.setColour(colour(("gOutline" + std::to_string(b)).c_str(), bandColours[b]), 22 + b);
    }
    v.setColour(colour("gOutlineAll", 0xFFFFFFFF), 12);
    v.setColour(colour("gText", 0x000000FF), 13);
    v.setColour(colour("gNeutral", 0xFFFFFF40), 30);
    v.setColour(colour("gGain", 0xFFFFFFFF), 31);
    AM_AGG_Context context(331, 175);
    v.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/generic_eq_view.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    const AM_Rect box = v.bandHitBox(1);
    const uint8_t* px =
        context.getPixels() + (static_cast<size_t>(box.y + box.h * 0.5f) * context.getStride() +
                               static_cast<size_t>(box.x + 2)) *
                                  4;
    EXPECT_GT(px[2], 0xB0) << "band 2's handle is in its colour";
}

} // namespace

namespace
{

// Records the alpha of every flat colour the view sets.
class AlphaContext : public AM_AGG_Context
{
public:
    using AM_AGG_Context::AM_AGG_Context;
    using AM_AGG_Context::setColour;
    void setColour(float r, float g, float b, float a) override
    {
        alphas.push_back(a);
        AM_AGG_Context::setColour(r, g, b, a);
    }
    std::vector<float> alphas;
};

// The outline alpha of a band that is not selected grows as its colour
// darkens; a black outline takes full opacity instead of dividing by 0.
TEST_F(GenericEQ, ABlackBandOutlineIsDrawnOpaque)
{
    AM_View_GenericEQ_View& v = view(false);
    store(v, 8, 10.0f);
    v.setColour(colour("gBlack", 0x000000FF), 22);
    AlphaContext context(222, 118);
    v.draw(&context);
    ASSERT_FALSE(context.alphas.empty());
    for (float a : context.alphas)
    {
        EXPECT_TRUE(std::isfinite(a));
        EXPECT_LE(a, 1.0f);
    }
    EXPECT_EQ(context.alphas.front(), 1.0f);
}

// The view starts with a meter line 1 wide, which is not the property's
// default of 0.1: a line set thin in the inspector is kept in the skin.
class GenericEQSkin : public qxr_test::ControlSweepRig
{
};

TEST_F(GenericEQSkin, EveryPropertySetToItsDefaultInTheInspectorComesBackFromTheSkin)
{
    expectEveryDefaultSetInTheInspectorComesBack("GenericEQ_View");
}

} // namespace
