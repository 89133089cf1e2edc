// The spline EQ view: its conversions and band responses against known
// filter values, its ports and bands, the handle gestures (drag, wheel,
// double click, hover) with their undo, the hover label, values from the
// engine during a gesture, the summed curve, a drawing that stays inside the
// bounds, and a picture.
#include "AM_View/AM_Colour.h"
#include "AM_View/Controls/AM_SplineEQ_View.h"
#include "AM_View/Controls/EQRig.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace AM_SplineEQMath;

TEST(SplineEQMath, ConversionsMatchTheirAnchors)
{
    for (float x : {0.25f, 1.0f, 2.0f, 1024.0f})
        EXPECT_NEAR(fastLog2(x), std::log2(x), 1e-6f) << "exact at powers of two";
    EXPECT_EQ(fastLog2(0.0f), 0.0f);
    EXPECT_EQ(fastLog2(-3.0f), 0.0f);
    EXPECT_NEAR(fastLog2(440.0f), 8.786133f, 1e-5f);
    EXPECT_NEAR(fastExp2(3.0f), 8.0f, 1e-4f);
    EXPECT_NEAR(frequencyOfValue(0.0f), 55.0f, 0.01f);
    EXPECT_NEAR(frequencyOfValue(12.0f), 110.0f, 0.02f);
    EXPECT_NEAR(frequencyValueOf(55.0f), 0.0f, 0.05f);
    EXPECT_NEAR(qOfValue(0.0f), 0.1f, 1e-6f);
    EXPECT_NEAR(qOfValue(50.0f), 4.0f, 1e-4f);
    EXPECT_NEAR(qOfValue(100.0f), 12.0f, 1e-4f);
    for (float v : {0.0f, 13.0f, 50.0f, 99.0f})
        EXPECT_NEAR(valueOfQ(qOfValue(v)), v, 1e-3f);
}

TEST(SplineEQMath, BandResponsesFollowTheFilters)
{
    const BandResponse flat(kBell, 1000, 0, 4);
    for (float f : {20.0f, 1000.0f, 15000.0f})
        EXPECT_NEAR(flat.dbAt(f), 0.0f, 1e-4f) << f;

    const BandResponse bell(kBell, 1000, 12, 4);
    EXPECT_NEAR(bell.dbAt(1000), 12.0f, 0.05f);
    EXPECT_NEAR(bell.dbAt(900), 7.0f, 0.7f);
    EXPECT_NEAR(bell.dbAt(1100), 7.0f, 0.7f);
    EXPECT_NEAR(bell.dbAt(500), 0.4f, 0.3f);
    EXPECT_NEAR(bell.dbAt(2000), 0.4f, 0.3f);

    const BandResponse shelf(kLowShelf, 100, 12, qOfValue(50));
    EXPECT_NEAR(shelf.dbAt(100), 6.0f, 0.2f);
    EXPECT_NEAR(shelf.dbAt(19000), 0.0f, 0.2f);
    const BandResponse gentle(kLowShelf, 100, 12, qOfValue(0));
    EXPECT_NEAR(gentle.dbAt(20), 7.3f, 0.3f);
    // The steepest shelf overshoots below its corner and dips above it.
    const BandResponse steep(kLowShelf, 100, 12, qOfValue(100));
    float peak = -100, peakAt = 0, dip = 100, dipAt = 0;
    for (float f = 20; f < 1000; f *= 1.005f)
    {
        const float db = steep.dbAt(f);
        if (db > peak)
            peak = db, peakAt = f;
        if (db < dip)
            dip = db, dipAt = f;
    }
    EXPECT_NEAR(peak, 16.6f, 0.3f);
    EXPECT_NEAR(peakAt, 64.0f, 4.0f);
    EXPECT_NEAR(dip, -4.6f, 0.3f);
    EXPECT_NEAR(dipAt, 156.0f, 8.0f);

    const BandResponse high(kHighShelf, 5000, -6, 1);
    EXPECT_NEAR(high.dbAt(20), 0.0f, 0.1f);
    EXPECT_NEAR(high.dbAt(20000), -6.0f, 0.6f);
}

class SplineEQ : public qxr_test::EQRig
{
protected:
    void SetUp() override
    {
        EQRig::SetUp();
        module = provider.addModule("SEQ");
        for (int32_t i = 0; i < 27; ++i)
            parameters.push_back(id(provider.addParameter(module, ("P" + std::to_string(i)).c_str(),
                                                          AM_ParamType::kFloat, -100, 100, 0)));
        // The engine holds the four bands where a fresh view has them.
        const float frequencies[4] = {100.0f, 500.0f, 2000.0f, 10000.0f};
        for (int32_t band = 0; band < 4; ++band)
        {
            provider.setValue(parameters[static_cast<size_t>(band)],
                              frequencyValueOf(frequencies[band]));
            provider.setValue(parameters[16 + static_cast<size_t>(band)], valueOfQ(1.0f));
        }
        openMenus();
    }
    AM_View_SplineEQ& view(const AM_Rect& r = {0, 0, 221, 117})
    {
        auto& v = add<AM_View_SplineEQ>(r);
        v.setEditMode(false);
        for (int32_t i = 0; i < 27; ++i)
            v.connectParameterPort(
                i, provider.getParamInfo(parameters[static_cast<size_t>(i)], false));
        return v;
    }
    void paint(AM_View_SplineEQ& v)
    {
        AM_AGG_Context context(static_cast<int>(v.getRect()->w), static_cast<int>(v.getRect()->h));
        v.draw(&context);
    }

    int32_t module = 0;
    std::vector<int32_t> parameters;
};

TEST_F(SplineEQ, ThePortsCoverEightBandsAndTheViewHoldsFour)
{
    const AM_View_SplineEQ& fresh = add<AM_View_SplineEQ>({0, 0, 221, 117});
    ASSERT_EQ(fresh.getBands().size(), 4u);
    EXPECT_EQ(fresh.getBands()[0].type, kLowShelf);
    EXPECT_EQ(fresh.getBands()[1].type, kBell);
    EXPECT_EQ(fresh.getBands()[3].type, kHighShelf);
    EXPECT_EQ(fresh.getBands()[3].frequency, 10000.0f);
    EXPECT_EQ(fresh.getBands()[2].q, 1.0f);
    AM_View_SplineEQ& v = view();
    ASSERT_EQ(v.getPortCount(), 27);
    EXPECT_STREQ(v.getPortDefinition(0)->name, "Freq Band 1");
    EXPECT_STREQ(v.getPortDefinition(15)->name, "Gain Band 8");
    EXPECT_STREQ(v.getPortDefinition(23)->name, "Q Band 8");
    EXPECT_STREQ(v.getPortDefinition(24)->name, "Global Gain");
    EXPECT_STREQ(v.getPortDefinition(26)->name, "Morph Gain 1");
    EXPECT_EQ(std::string(v.getName()).rfind("EQ_Spline_View ", 0), 0u);
    EXPECT_NEAR(v.getBands()[3].frequency, 10000.0f, 200.0f) << "taken from the engine";
    EXPECT_EQ(v.getPortValuePointer(0), nullptr);
    // Values for bands without a record change nothing but the base port.
    store(v, 5, 40.0f);
    store(v, 13, 6.0f);
    store(v, 1, 12.0f);
    EXPECT_NEAR(v.getBands()[1].frequency, 110.0f, 0.02f);
    store(v, 17, 50.0f);
    EXPECT_NEAR(v.getBands()[1].q, 4.0f, 1e-4f);
    EXPECT_EQ(v.getBands()[1].qValue, 0.0f) << "only the wheel writes the Q value";
}

TEST_F(SplineEQ, HandlesSitOnTheAxesAndClampOffTheEnds)
{
    AM_View_SplineEQ& v = view();
    const AM_Rect plot = v.plotRect();
    EXPECT_EQ(v.xOfFrequency(10.0f), 0.0f);
    EXPECT_EQ(v.xOfFrequency(30000.0f), plot.w);
    EXPECT_EQ(v.yOfGain(-12.0f), plot.h);
    EXPECT_EQ(v.yOfGain(0.0f), plot.h / 2);
    EXPECT_EQ(v.yOfGain(12.0f), 0.0f);
    paint(v);
    ASSERT_EQ(v.getHandles().size(), 4u);
    EXPECT_EQ(v.getHandles()[0].y, plot.y + plot.h / 2);
}

TEST_F(SplineEQ, ADragSendsFrequencyValueThenGainFromThePointer)
{
    AM_View_SplineEQ& v = view();
    paint(v);
    const AM_Point handle = v.getHandles()[1];
    EXPECT_FALSE(v.beginDrag({handle.x + 9, handle.y}, 0)) << "beside the handle";
    EXPECT_FALSE(v.isDragging());
    ASSERT_TRUE(v.beginDrag({handle.x + 8, handle.y - 8}, 0)) << "on the square's corner";
    EXPECT_TRUE(v.isDragging());
    provider.edits.clear();
    const AM_Rect plot = v.plotRect();
    v.dragTo({plot.x - 30, plot.y - 30}, 0);
    ASSERT_EQ(provider.edits.size(), 2u);
    EXPECT_EQ(provider.edits[0].rfind("P1=", 0), 0u) << "the frequency value first";
    EXPECT_NEAR(provider.value(parameters[1]), -17.8f, 0.1f);
    EXPECT_NEAR(provider.value(parameters[9]), 12.0f, 1e-4f);
    v.endDrag({plot.x - 30, plot.y - 30}, 0);
    EXPECT_FALSE(v.isDragging());
}

// A band bound to parameters narrower than the view's axes (a frequency
// value of 0 to 60, 55 Hz to 1760 Hz; a gain of -6 to 6 dB; a Q value of 0
// to 50): a drag or a wheel turn past an end stops where the engine stops,
// and the band is drawn with what the engine plays. (The view drew the
// band at 20 kHz and +12 dB while the engine played 1760 Hz and +6 dB.)
TEST_F(SplineEQ, ADragStopsAtTheEndOfTheParametersOwnRange)
{
    AM_View_SplineEQ& v = view();
    const int32_t frequency =
        id(provider.addParameter(module, "NarrowFreq", AM_ParamType::kFloat, 0, 60, 0));
    const int32_t gain =
        id(provider.addParameter(module, "NarrowGain", AM_ParamType::kFloat, -6, 6, 0));
    const int32_t q = id(provider.addParameter(module, "NarrowQ", AM_ParamType::kFloat, 0, 50, 0));
    v.connectParameterPort(1, provider.getParamInfo(frequency, false));
    v.connectParameterPort(9, provider.getParamInfo(gain, false));
    v.connectParameterPort(17, provider.getParamInfo(q, false));
    store(v, 1, frequencyValueOf(500.0f));
    store(v, 9, 0.0f);
    store(v, 17, 50.0f);
    paint(v);
    const AM_Point handle = v.getHandles()[1];
    const AM_Rect plot = v.plotRect();
    ASSERT_TRUE(v.beginDrag(handle, 0));
    v.dragTo({plot.x + plot.w + 30, plot.y - 30}, 0);
    EXPECT_EQ(provider.value(frequency), 60.0f);
    EXPECT_EQ(provider.value(gain), 6.0f);
    EXPECT_NEAR(v.getBands()[1].frequency, 1760.0f, 2.0f) << "drawn where the engine plays";
    EXPECT_EQ(v.getBands()[1].gain, 6.0f);
    v.endDrag({plot.x + plot.w + 30, plot.y - 30}, 0);

    paint(v);
    v.mouseMove({0, 0}, v.getHandles()[1]);
    v.mouseWheel(1, 0);
    EXPECT_EQ(provider.value(q), 50.0f);
    EXPECT_NEAR(v.getBands()[1].q, 4.0f, 1e-4f);
    EXPECT_EQ(v.getBands()[1].qValue, 50.0f);
}

// A handle grabbed off its centre moves by the pointer's travel: a drag of
// one pixel to the right leaves its gain and moves its frequency by one
// column. (The first move put the handle's centre under the pointer, so a
// click with a pixel of jitter moved a band by up to 8 pixels, about 0.4
// octave and 1.9 dB.)
TEST_F(SplineEQ, AHandleGrabbedOffItsCentreMovesByThePointersTravel)
{
    AM_View_SplineEQ& v = view();
    store(v, 9, 3.0f);
    paint(v);
    const AM_Point handle = v.getHandles()[1];
    const float frequencyHz = v.getBands()[1].frequency;
    const AM_Point grab{handle.x - 6.0f, handle.y + 6.0f};
    ASSERT_TRUE(v.beginDrag(grab, 0));
    v.dragTo({grab.x + 1.0f, grab.y}, 0);
    v.endDrag({grab.x + 1.0f, grab.y}, 0);
    EXPECT_NEAR(provider.value(parameters[9]), 3.0f, 0.01f);
    // Within the axis' fast logarithm, a few hundredths of an octave.
    EXPECT_NEAR(v.xOfFrequency(v.getBands()[1].frequency), v.xOfFrequency(frequencyHz) + 1.0f,
                0.25f);
    paint(v);
    EXPECT_NEAR(v.getHandles()[1].x, handle.x + 1.0f, 0.25f);
    EXPECT_NEAR(v.getHandles()[1].y, handle.y, 0.05f);
}

// With the display shifted by a global gain, a dragged handle stays under
// the pointer; its gain is the pointer's level less the shift.
TEST_F(SplineEQ, TheGlobalGainShiftsTheDisplayAndTheDragFollowsIt)
{
    AM_View_SplineEQ& v = view();
    store(v, 24, 12.0f);
    const AM_Rect plot = v.plotRect();
    EXPECT_EQ(v.getGlobalGainOffset(), -plot.h / 2);
    paint(v);
    const AM_Point handle = v.getHandles()[2];
    EXPECT_EQ(handle.y, plot.y + plot.h / 2 - plot.h / 2);
    ASSERT_TRUE(v.beginDrag(handle, 0));
    v.dragTo({handle.x, handle.y + 10}, 0);
    paint(v);
    EXPECT_NEAR(v.getHandles()[2].y, handle.y + 10, 1e-3f);
    EXPECT_NEAR(provider.value(parameters[10]), -24.0f * 10.0f / plot.h, 0.01f);
    v.endDrag({handle.x, handle.y + 10}, 0);
}

// The shift follows the view's size: a view that a layout or the skin
// editor resizes after the value came still draws the zero line at the
// global gain's level.
TEST_F(SplineEQ, TheGlobalGainShiftFollowsTheViewsSize)
{
    AM_View_SplineEQ& v = view();
    store(v, 24, 12.0f);
    v.growBy(0, 0, 0, 117, false);
    const AM_Rect plot = v.plotRect();
    ASSERT_EQ(plot.h, 234.0f - 16.0f);
    EXPECT_EQ(v.getGlobalGainOffset(), -plot.h / 2);
    paint(v);
    EXPECT_EQ(v.getHandles()[2].y, plot.y) << "a 0 dB handle h / 2 higher: at the top";
}

TEST_F(SplineEQ, TheWheelStepsTheQValueOfTheHoveredBand)
{
    AM_View_SplineEQ& v = view();
    paint(v);
    const AM_Point handle = v.getHandles()[1];
    v.mouseWheel(1, 0);
    EXPECT_TRUE(provider.edits.empty()) << "no band hovered";
    v.mouseMove({0, 0}, handle);
    EXPECT_EQ(v.getHoveredBand(), 1);
    const float before = valueOfQ(v.getBands()[1].q);
    v.mouseWheel(1, 0);
    EXPECT_NEAR(provider.value(parameters[17]), before + 1.0f, 0.01f);
    EXPECT_NEAR(v.getBands()[1].qValue, before + 1.0f, 1e-3f);
    for (int32_t i = 0; i < 120; ++i)
        v.mouseWheel(1, 0);
    EXPECT_EQ(provider.value(parameters[17]), 100.0f);
    const size_t edits = provider.edits.size();
    v.mouseWheel(1, 0);
    EXPECT_EQ(provider.edits.size(), edits + 1) << "100 is sent again";
}

TEST_F(SplineEQ, ADoubleClickResetsTheGainOfEveryHandleHit)
{
    AM_View_SplineEQ& v = view();
    // Two bands at the same place: their handles overlap.
    store(v, 1, frequencyValueOf(2000.0f));
    store(v, 9, 6.0f);
    store(v, 10, 6.0f);
    paint(v);
    ASSERT_NEAR(v.getHandles()[1].x, v.getHandles()[2].x, 0.5f);
    v.mouseDoubleClick(v.getHandles()[2], 0);
    EXPECT_EQ(provider.value(parameters[9]), 0.0f);
    EXPECT_EQ(provider.value(parameters[10]), 0.0f);
    EXPECT_EQ(v.getBands()[1].gain, 0.0f);
    EXPECT_EQ(v.getBands()[2].gain, 0.0f);
}

// The wheel's Q steps and a double click's gain reset, played through the
// view manager as the editor's window delivers them, are each one step of
// the undo history.
TEST_F(SplineEQ, TheWheelAndTheDoubleClickAreUndoneAndRedone)
{
    AM_View_SplineEQ& v = view();
    store(v, 9, 6.0f);
    provider.setValue(parameters[9], 6.0f);
    paint(v);
    const AM_Point handle = v.getHandles()[1];
    const float qBefore = provider.value(parameters[17]);
    v.mouseMove({0, 0}, handle);
    viewMan->handleMouseWheel(handle, 0, 1.0f);
    viewMan->handleMouseWheel(handle, 0, 1.0f);
    const float turned = provider.value(parameters[17]);
    ASSERT_NEAR(turned, qBefore + 2.0f, 0.01f);
    // The gesture closes 20 ticks after the last step.
    for (int32_t tick = 0; tick < 25; ++tick)
        viewMan->timer();

    viewMan->handleDoubleClick(handle, 0);
    ASSERT_EQ(provider.value(parameters[9]), 0.0f);

    viewMan->undo();
    EXPECT_EQ(provider.value(parameters[9]), 6.0f) << "the reset is undone";
    EXPECT_EQ(provider.value(parameters[17]), turned) << "and not the wheel before it";
    viewMan->undo();
    EXPECT_NEAR(provider.value(parameters[17]), qBefore, 1e-4f) << "then the wheel";
    viewMan->redo();
    EXPECT_EQ(provider.value(parameters[17]), turned);
    viewMan->redo();
    EXPECT_EQ(provider.value(parameters[9]), 0.0f);
    viewMan->undo();
    v.mouseLeave(handle, {500, 500});
    EXPECT_EQ(v.getBands()[1].gain, 6.0f) << "the display follows the undo";
    EXPECT_NEAR(v.getBands()[1].q, qOfValue(turned), 1e-4f);
}

// A drag of a handle holds the host's gestures of its band's frequency and
// gain, from the press to the release, and of no other of the 27
// parameters.
TEST_F(SplineEQ, ADragHoldsTheGesturesOfItsBandOnly)
{
    AM_View_SplineEQ& v = view();
    for (const int32_t parameter : parameters)
        publish(parameter);
    paint(v);
    const AM_Point handle = v.getHandles()[1];
    ASSERT_TRUE(v.beginDrag(handle, 0));
    v.dragTo({handle.x + 10, handle.y - 5}, 0);
    const std::vector<std::string> open{gesture(true, parameters[1]), gesture(true, parameters[9])};
    EXPECT_EQ(provider.gestures, open);
    v.endDrag({handle.x + 10, handle.y - 5}, 0);
    EXPECT_EQ(provider.gestures,
              (std::vector<std::string>{open[0], open[1], gesture(false, parameters[1]),
                                        gesture(false, parameters[9])}));
    provider.gestures.clear();
    EXPECT_FALSE(v.beginDrag({1, 1}, 0)) << "beside every handle";
    EXPECT_TRUE(provider.gestures.empty());
}

// A turn of the wheel over a handle moves that band's Q alone: the host
// hears the gesture of that parameter only, even when the pointer then
// rests on another handle before the gesture ends. Framed in gestures of
// all 27 parameters, a host's touch mode would have written automation of
// every band.
TEST_F(SplineEQ, TheWheelFramesOnlyTheTurnedQWithTheHostsGesture)
{
    AM_View_SplineEQ& v = view();
    for (const int32_t parameter : parameters)
        publish(parameter);
    paint(v);
    const AM_Point handle = v.getHandles()[2];
    v.mouseMove({0, 0}, handle);
    viewMan->handleMouseWheel(handle, 0, 1.0f);
    viewMan->handleMouseWheel(handle, 0, 1.0f);
    EXPECT_EQ(provider.gestures, (std::vector<std::string>{gesture(true, parameters[18])}));
    v.mouseMove(handle, v.getHandles()[0]);
    for (int32_t tick = 0; tick < 25; ++tick)
        viewMan->timer();
    EXPECT_EQ(provider.gestures, (std::vector<std::string>{gesture(true, parameters[18]),
                                                           gesture(false, parameters[18])}));
}

// A value that the engine sends while the pointer rests on a handle is kept
// and shown once the pointer leaves; the view's own edits go first.
TEST_F(SplineEQ, AValueFromTheEngineDuringAHoverIsShownWhenItEnds)
{
    AM_View_SplineEQ& v = view();
    paint(v);
    v.mouseMove({0, 0}, v.getHandles()[3]);
    ASSERT_EQ(v.getHoveredBand(), 3);
    store(v, 11, 9.0f);
    EXPECT_EQ(v.getBands()[3].gain, 0.0f) << "not drawn while hovering";
    v.mouseLeave(v.getHandles()[3], {500, 500});
    EXPECT_EQ(v.getHoveredBand(), -1);
    EXPECT_EQ(v.getBands()[3].gain, 9.0f);

    paint(v);
    const AM_Point handle = v.getHandles()[0];
    ASSERT_TRUE(v.beginDrag(handle, 0));
    store(v, 8, -5.0f);
    v.dragTo({handle.x, handle.y - 5}, 0);
    const float dragged = v.getBands()[0].gain;
    v.endDrag({handle.x, handle.y - 5}, 0);
    EXPECT_EQ(v.getBands()[0].gain, dragged) << "the drag's own edit came last";
}

TEST_F(SplineEQ, TheMorphValueIsLoggedAndTheSumOfNoBandsIsFlat)
{
    qxr_test::LogCapture log;
    AM_View_SplineEQ& v = view();
    store(v, 25, 0.25f);
    EXPECT_TRUE(log.contains("MORPH: 0.25")) << log.text();
    const std::vector<AM_Point> flat = v.summedCurve({});
    const AM_Rect plot = v.plotRect();
    ASSERT_EQ(flat.size(), static_cast<size_t>(std::ceil(plot.w)));
    for (const AM_Point& p : flat)
        EXPECT_EQ(p.y, plot.h / 2);
}

TEST_F(SplineEQ, ABandCurveHasAPointPerColumnAndPeaksAtItsHandle)
{
    AM_View_SplineEQ& v = view();
    store(v, 1, frequencyValueOf(1000.0f));
    store(v, 9, 12.0f);
    store(v, 17, 50.0f);
    std::vector<AM_Point> curve;
    AM_Point handle;
    v.computeBandCurve(curve, handle, v.getBands()[1]);
    const AM_Rect plot = v.plotRect();
    ASSERT_GE(curve.size(), static_cast<size_t>(plot.w));
    EXPECT_EQ(curve.front().x, 0.0f);
    EXPECT_EQ(curve.back().x, plot.w);
    const auto top = std::min_element(
        curve.begin(), curve.end(), [](const AM_Point& a, const AM_Point& b) { return a.y < b.y; });
    EXPECT_NEAR(top->x, handle.x - plot.x, 1.0f);
    EXPECT_NEAR(top->y, 0.0f, 0.5f);

    // A band above the axis (30 kHz, as an engine at 96 kHz may play it) is
    // drawn at the axis' top, under its handle, and nowhere else. (The
    // filter at the view's 48 kHz has no such band: the curve came out
    // mirrored below half that rate, a +12 dB peak at 18 kHz.)
    store(v, 1, frequencyValueOf(30000.0f));
    v.computeBandCurve(curve, handle, v.getBands()[1]);
    EXPECT_EQ(handle.x, plot.x + plot.w);
    const auto highest = std::min_element(
        curve.begin(), curve.end(), [](const AM_Point& a, const AM_Point& b) { return a.y < b.y; });
    EXPECT_GE(highest->x, plot.w - 1.0f);
    EXPECT_LT(highest->y, 0.1f * plot.h) << "near +12 dB (the axis' end is a fast logarithm's)";
    EXPECT_NEAR(curve[curve.size() / 2].y, plot.h / 2, 0.5f) << "flat away from the top";
}

// The window context's text drawn, with the rectangle of each.
class LabelContext : public AM_AGG_Context
{
public:
    using AM_AGG_Context::AM_AGG_Context;
    void drawText(const char* text, const AM_Rect& r, int align, int vertical) override
    {
        labels.emplace_back(text ? text : "", r);
        AM_AGG_Context::drawText(text, r, align, vertical);
    }
    std::vector<std::pair<std::string, AM_Rect>> labels;
};

// The hovered handle's frequency label is shown whole, centred where the
// handle's placement puts it: cut to its small box, 12000 Hz would read
// "1200".
TEST_F(SplineEQ, TheHoverLabelShowsTheWholeFrequency)
{
    AM_View_SplineEQ& v = view({0, 0, 331, 175});
    store(v, 2, frequencyValueOf(150.0f));
    store(v, 3, frequencyValueOf(12000.0f));
    for (int32_t i = 0; i < 4; ++i)
        v.setColour(colour(("lHover" + std::to_string(i)).c_str(), 0xFFFFFFFF), 15 + i);
    paint(v);
    for (const int32_t band : {2, 3})
    {
        v.mouseMove({0, 0}, v.getHandles()[static_cast<size_t>(band)]);
        ASSERT_EQ(v.getHoveredBand(), band);
        LabelContext context(331, 175);
        context.setFontFolder(fonts.path);
        v.draw(&context);
        ASSERT_EQ(context.labels.size(), 1u);
        const auto& [text, box] = context.labels.front();
        const AM_Point h = v.getHandles()[static_cast<size_t>(band)];
        const auto hz = static_cast<int32_t>(
            std::floor(v.getBands()[static_cast<size_t>(band)].frequency + 0.5f));
        EXPECT_EQ(text, std::to_string(hz) + " Hz");
        EXPECT_GT(context.textWidth(text), 20.0f) << "wider than the 20-unit box";
        EXPECT_EQ(context.truncateText(text.c_str(), box.w * context.getScale()), text)
            << "the context shows the text whole";
        // Right of and above the handle, or left of it near the right edge.
        const float centreX =
            h.x + 20.0f * (h.x + 40.0f > v.plotRect().x + v.plotRect().w ? -1 : 1);
        EXPECT_FLOAT_EQ(box.x + box.w * 0.5f, centreX + 10.0f) << text;
        EXPECT_FLOAT_EQ(box.h, 10.0f);
    }
}

// The mixed curve is the sum of the band curves column by column: with one
// band it is that band's curve, and two bands add at every column.
TEST_F(SplineEQ, TheMixedCurveLiesOnTheSumOfTheBands)
{
    AM_View_SplineEQ& v = view();
    store(v, 1, frequencyValueOf(1000.0f));
    store(v, 9, 12.0f);
    store(v, 17, 50.0f);
    store(v, 11, -6.0f);
    std::vector<AM_Point> bell, shelf;
    AM_Point handle;
    v.computeBandCurve(bell, handle, v.getBands()[1]);
    v.computeBandCurve(shelf, handle, v.getBands()[3]);
    const float h = v.plotRect().h;
    // The band's point at the column, whatever its place in the list.
    auto at = [](const std::vector<AM_Point>& curve, float x)
    {
        return std::find_if(curve.begin(), curve.end(), [x](const AM_Point& p) { return p.x == x; })
            ->y;
    };
    float worstOne = 0.0f, worstTwo = 0.0f;
    const std::vector<AM_Point> one = v.summedCurve({bell});
    ASSERT_EQ(one.size(), static_cast<size_t>(std::ceil(v.plotRect().w)));
    for (const AM_Point& p : one)
        worstOne = std::max(worstOne, std::fabs(p.y - at(bell, p.x)));
    for (const AM_Point& p : v.summedCurve({bell, shelf}))
        worstTwo = std::max(worstTwo, std::fabs((h / 2 - p.y) - (h / 2 - at(bell, p.x)) -
                                                (h / 2 - at(shelf, p.x))));
    EXPECT_LT(worstOne, 1e-3f) << "pixels off the band's curve";
    EXPECT_LT(worstTwo, 1e-3f) << "pixels off the sum";
}

TEST_F(SplineEQ, APictureOfTheView)
{
    AM_View_SplineEQ& v = view({0, 0, 331, 175});
    store(v, 0, frequencyValueOf(80.0f));
    store(v, 8, 6.0f);
    store(v, 9, -5.0f);
    store(v, 17, 60.0f);
    store(v, 10, 4.0f);
    store(v, 11, -3.0f);
    const uint32_t bandColours[4] = {0xE05050FF, 0xE0B040FF, 0x50C070FF, 0x5090E0FF};
    v.setColour(colour("sZero", 0xFFFFFF50), 1);
    v.setColour(colour("sMixed", 0xFFFFFFFF), 2);
    for (int32_t i = 0; i < 4; ++i)
    {
        v.setColour(colour(("sHandle" + std::to_string(i)).c_str(), bandColours[i]), 3 + i);
        v.setColour(colour(("sCurve" + std::to_string(i)).c_str(), bandColours[i]), 7 + i);
        v.setColour(colour(("sFill" + std::to_string(i)).c_str(), (bandColours[i] & ~0xFFu) | 0x38),
                    11 + i);
        v.setColour(colour(("sHover" + std::to_string(i)).c_str(), 0xFFFFFFFF), 15 + i);
    }
    AM_AGG_Context context(331, 175);
    context.setColour(0x181C22FF);
    context.fillRect({0, 0, 331, 175});
    v.draw(&context);
    v.mouseMove({0, 0}, v.getHandles()[1]);
    v.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/spline_eq_view.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    const AM_Point h = v.getHandles()[1];
    const uint8_t* px =
        context.getPixels() +
        (static_cast<size_t>(h.y) * context.getStride() + static_cast<size_t>(h.x)) * 4;
    EXPECT_GT(px[0], 0xC0) << "the hovered handle in its hovered colour";
    EXPECT_GT(px[1], 0xC0);
}

} // namespace

// What the view draws stays inside its bounds, also where its values put a
// curve or a handle beyond the plot: the steepest low shelf at +12 dB
// overshoots to about +16.6 dB, and a global gain of +12 dB lifts the whole
// display by half the plot. (Drawn over the controls above it, the overshoot
// stayed there when only the view's own rectangle was painted again.)
TEST_F(SplineEQ, NothingIsDrawnOutsideTheViewsBounds)
{
    const AM_Rect bounds{40, 60, 221, 117};
    AM_View_SplineEQ& v = view(bounds);
    store(v, 0, frequencyValueOf(100.0f));
    store(v, 8, 12.0f);
    store(v, 16, 100.0f);
    store(v, 9, 12.0f);
    v.setColour(colour("oZero", 0xFFFFFFFF), 1);
    v.setColour(colour("oMixed", 0xFFFFFFFF), 2);
    for (int32_t i = 0; i < 4; ++i)
    {
        v.setColour(colour(("oHandle" + std::to_string(i)).c_str(), 0xFFFFFFFF), 3 + i);
        v.setColour(colour(("oCurve" + std::to_string(i)).c_str(), 0xFFFFFFFF), 7 + i);
        v.setColour(colour(("oFill" + std::to_string(i)).c_str(), 0xFFFFFF80), 11 + i);
    }
    for (const float globalGainDb : {0.0f, 12.0f, -12.0f})
    {
        SCOPED_TRACE(globalGainDb);
        store(v, 24, globalGainDb);
        AM_AGG_Context context(300, 240);
        context.setColour(0x000000FF);
        context.fillRect({0, 0, 300, 240});
        v.draw(&context);
        int32_t inside = 0, outside = 0;
        for (int32_t y = 0; y < context.getHeight(); ++y)
            for (int32_t x = 0; x < context.getWidth(); ++x)
            {
                const uint8_t* px =
                    context.getPixels() +
                    (static_cast<size_t>(y) * context.getStride() + static_cast<size_t>(x)) * 4;
                if (px[0] == 0 && px[1] == 0 && px[2] == 0)
                    continue;
                const bool within = x >= bounds.x && x < bounds.x + bounds.w && y >= bounds.y &&
                                    y < bounds.y + bounds.h;
                ++(within ? inside : outside);
            }
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
    }
}
