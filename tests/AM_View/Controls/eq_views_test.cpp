// The EQ band views: the band shapes on the 101-point grid and the mode
// table, and the six- and four-band views over a fake engine (ports, live
// polling, the curves in a real drawing context, handle presses and drags,
// the Alt takeover, the menus and the shared paste buffers).
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/Controls/AM_View_EQ6_View.h"
#include "AM_View/Controls/AM_View_EQShapes.h"
#include "AM_View/Controls/EQRig.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using AM_EQShapes::IndexCheck;
using AM_EQShapes::kGridPoints;
using AM_EQShapes::Shape;

using qxr_test::changedSpan;

std::vector<AM_Point> flatGrid(int32_t n = kGridPoints)
{
    return qxr_test::flatGrid(n);
}

TEST(EQShapes, ThePolynomialSineFollowsTheSineOverItsHalfPeriod)
{
    for (float x = -1.5707963f; x <= 1.5707963f; x += 0.01f)
        EXPECT_NEAR(AM_EQShapes::polySine(x), std::sin(x), 1e-5f) << x;
}

// Where each shape reaches on the grid, from the edge cases of the shapes.
TEST(EQShapes, EachShapeReachesTheSpanItsPositionAndWidthGive)
{
    using Add = void (*)(AM_Point*, int32_t, float, float, float, IndexCheck);
    struct Row
    {
        const char* what;
        Add add;
        float p, g, q;
        int32_t first, last;
    };
    const Row rows[] = {
        {"wide peak", AM_EQShapes::addPeak, 50, 10, 0, 0, 99},
        {"narrow peak", AM_EQShapes::addPeak, 50, 10, 100, 43, 56},
        {"low shelf at 0", AM_EQShapes::addLowShelf, 0, 10, 0, 0, 84},
        {"high shelf at 100", AM_EQShapes::addHighShelf, 100, 10, 0, 16, 100},
        {"low pass at 1", AM_EQShapes::addLowPass, 1, 0, 0, 1, 30},
        {"high pass at 100", AM_EQShapes::addHighPass, 100, 0, 0, 71, 100},
        {"band pass in the middle", AM_EQShapes::addBandPass, 50, 0, 0, 21, 79},
        {"peak without a positive half width", AM_EQShapes::addPeak, 50, 10, -50.0f / 3.0f - 1, -1,
         -1},
    };
    for (const Row& row : rows)
    {
        std::vector<AM_Point> points = flatGrid();
        row.add(points.data(), kGridPoints, row.p, row.g, row.q, IndexCheck::kQuiet);
        EXPECT_EQ(changedSpan(points), std::make_pair(row.first, row.last)) << row.what;
    }
}

TEST(EQShapes, ShapesStartAtFullGainAndTheFiltersReachTheirHumps)
{
    std::vector<AM_Point> peak = flatGrid();
    AM_EQShapes::addPeak(peak.data(), kGridPoints, 50, 10, 0, IndexCheck::kQuiet);
    EXPECT_NEAR(peak[50].y, -10.0f, 1e-4f) << "the centre takes the whole gain";
    EXPECT_NEAR(peak[25].y, peak[75].y, 0.05f) << "a symmetric bump";

    std::vector<AM_Point> shelf = flatGrid();
    AM_EQShapes::addLowShelf(shelf.data(), kGridPoints, 0, 10, 0, IndexCheck::kQuiet);
    EXPECT_NEAR(shelf[0].y, -10.0f, 1e-4f) << "a clamped corner still starts at full gain";

    // The low pass at position 1 skips its rising segment: point 0 keeps the
    // baseline and the falling segment starts at the hump.
    std::vector<AM_Point> lowPass = flatGrid();
    AM_EQShapes::addLowPass(lowPass.data(), kGridPoints, 1, 0, 0, IndexCheck::kQuiet);
    EXPECT_EQ(lowPass[0].y, 0.0f);
    EXPECT_FLOAT_EQ(lowPass[1].y, -48.0f + 6.0f);

    std::vector<AM_Point> highPass = flatGrid();
    AM_EQShapes::addHighPass(highPass.data(), kGridPoints, 100, 0, 100, IndexCheck::kQuiet);
    EXPECT_FLOAT_EQ(highPass[100].y, -48.0f + 6.0f - 24.0f) << "high q raises the hump";
}

TEST(EQShapes, AnIndexOutsideAShortGridIsSkippedAndLoggedWhenAsked)
{
    qxr_test::LogCapture log;
    // The high pass mirrors about point 100, beyond a grid of 50 points.
    std::vector<AM_Point> quiet = flatGrid(50);
    AM_EQShapes::addHighPass(quiet.data(), 50, 100, 0, 0, IndexCheck::kQuiet);
    EXPECT_FALSE(log.contains("SETPOINT OUT OF BOUNDS"));
    std::vector<AM_Point> logged = flatGrid(50);
    AM_EQShapes::addHighPass(logged.data(), 50, 100, 0, 0, IndexCheck::kLogged);
    EXPECT_TRUE(log.contains("SETPOINT OUT OF BOUNDS"));
    EXPECT_EQ(changedSpan(logged), changedSpan(quiet));
}

TEST(EQShapes, TheModeTablePicksTheShapeOfEachBand)
{
    const Shape L = Shape::kLowShelf, P = Shape::kPeak, H = Shape::kHighShelf, N = Shape::kNone,
                LP = Shape::kLowPass, HP = Shape::kHighPass, BP = Shape::kBandPass;
    struct Row
    {
        int32_t bands, mode;
        std::vector<Shape> shapes;
    };
    const Row rows[] = {
        {6, 0, {L, P, P, P, P, H}},     {6, 1, {P, P, P, P, N, N}}, {6, 2, {LP, BP, BP, HP, N, N}},
        {6, 4, {BP, BP, BP, BP, N, N}}, {6, 7, {L, P, P, H, N, N}}, {6, -1, {L, P, P, H, N, N}},
        {4, 0, {L, P, P, H}},           {4, 3, {BP, BP, BP, BP}},
    };
    for (const Row& row : rows)
        for (int32_t band = 0; band < row.bands; ++band)
            EXPECT_EQ(AM_EQShapes::shapeFor(row.bands, row.mode, band),
                      row.shapes[static_cast<size_t>(band)])
                << row.bands << " bands, mode " << row.mode << ", band " << band;
    EXPECT_EQ(AM_EQShapes::baselineY({0, 0, 221, 117}, 1), 58.0f);
    EXPECT_EQ(AM_EQShapes::baselineY({0, 0, 221, 117}, 5), 107.0f);
    EXPECT_STREQ(AM_EQShapes::bandTypeName(11), "Allpass");
    EXPECT_STREQ(AM_EQShapes::bandTypeName(12), "");
}

// A handle picture of a given size.
class SizedGraphic : public AM_Graphic
{
public:
    SizedGraphic(AM_ViewMan* owner, float w, float h) : AM_Graphic(owner, 0)
    {
        setWidth(w);
        setHeight(h);
    }
    void paint(AM_Context*, const AM_Rect& r, float, float, float, AM_Colour*, AM_Colour*) override
    {
        places.push_back(r);
    }
    std::vector<AM_Rect> places;
};

class EQViews : public qxr_test::EQRig
{
protected:
    void SetUp() override
    {
        EQRig::SetUp();
        module = provider.addModule("EQ");
        for (int32_t i = 0; i < 19; ++i)
        {
            const std::string n = std::to_string(i);
            set.push_back(id(provider.addParameter(module, ("S" + n).c_str(), AM_ParamType::kFloat,
                                                   -100, 100, static_cast<float>(i) + 1)));
            live.push_back(id(provider.addParameter(module, ("L" + n).c_str(), AM_ParamType::kMeter,
                                                    -100, 100, 0)));
        }
        mode = id(provider.addParameter(module, "Mode", AM_ParamType::kInteger, 0, 3, 0));
        openMenus();
    }
    // A view with its set and live ports bound (the first `valuePorts` of
    // each), the mode port when asked.
    template <typename View>
    View& view(bool withMode, const AM_Rect& r = {0, 0, 221, 117})
    {
        View& v = add<View>(r);
        v.setEditMode(false);
        const int32_t count = v.getLayout().valuePorts();
        for (int32_t i = 0; i < count; ++i)
        {
            v.connectParameterPort(i, provider.getParamInfo(set[static_cast<size_t>(i)], false));
            v.connectParameterPort(count + i,
                                   provider.getParamInfo(live[static_cast<size_t>(i)], false));
        }
        if (withMode)
            v.connectParameterPort(v.getLayout().modePort(), provider.getParamInfo(mode, false));
        return v;
    }
    std::vector<SizedGraphic*> giveHandles(AM_View_EQBands& v, float size = 10)
    {
        std::vector<SizedGraphic*> handles;
        for (int32_t k = 1; k <= v.getLayout().bandCount + 1; ++k)
        {
            handles.push_back(new SizedGraphic(viewMan.get(), size, size));
            viewMan->addGraphic(handles.back());
            v.setGraphic(handles.back(), k);
        }
        return handles;
    }

    int32_t module = 0, mode = 0;
    std::vector<int32_t> set, live;
};

TEST_F(EQViews, ThePortsNameTheBandsTheirLiveCopiesAndTheMode)
{
    AM_View_EQ6_View& six = add<AM_View_EQ6_View>({0, 0, 221, 117});
    AM_View_EQView& four = add<AM_View_EQView>({0, 0, 221, 117});
    ASSERT_EQ(six.getPortCount(), 39);
    ASSERT_EQ(four.getPortCount(), 27);
    EXPECT_STREQ(six.getPortDefinition(12)->name, "S/Q Low");
    EXPECT_STREQ(six.getPortDefinition(24)->name, "Freq HiShelf M");
    EXPECT_STREQ(six.getPortDefinition(37)->name, "Output Gain M");
    EXPECT_STREQ(six.getPortDefinition(38)->name, "EQ Mode");
    EXPECT_STREQ(four.getPortDefinition(3)->name, "Freq HiShelf");
    EXPECT_STREQ(four.getPortDefinition(25)->name, "Output Gain M");
    EXPECT_TRUE(six.getPortDefinition(19)->accepts(AM_ParamType::kMeter));
    EXPECT_FALSE(six.getPortDefinition(19)->accepts(AM_ParamType::kFloat));
    EXPECT_TRUE(six.getPortDefinition(38)->accepts(AM_ParamType::kInteger));
    EXPECT_STREQ(six.getGraphicSlotName(7), "EQ6_ViewGainHandle");
    EXPECT_STREQ(four.getGraphicSlotName(0), "EQViewBackground");
    // Frequencies spread over the grid; the live copies as a fresh engine
    // reports them.
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(six.getStoredValue(i), 20.0f * static_cast<float>(i));
    EXPECT_EQ(six.getStoredValue(23), 20.0f);
    EXPECT_EQ(four.getStoredValue(16), 80.0f);
    EXPECT_EQ(six.getPortValuePointer(19), nullptr) << "live values are not handed out";
    const AM_ControlTypeRecord* record = AM_View_ControlsRegistrar::instance().findType("EQ6_View");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->factory, &AM_View_EQ6_View::create);
    EXPECT_EQ(record->defaultWidth, 221.0f);
    EXPECT_EQ(record->defaultHeight, 117.0f);
}

TEST_F(EQViews, TheTimerPollsTheLiveValuesAndTheModeRounds)
{
    AM_View_EQView& v = view<AM_View_EQView>(true);
    provider.setValue(live[12], 3.5f);
    provider.setValue(live[1], 55.0f);
    const uint32_t before = v.getInvalidationCount();
    v.timer();
    EXPECT_EQ(v.getStoredValue(13 + 12), 3.5f);
    EXPECT_EQ(v.getStoredValue(13 + 1), 55.0f);
    EXPECT_GT(v.getInvalidationCount(), before);
    const float half = 2.5f;
    v.setParameterValue(26, &half);
    EXPECT_EQ(v.getMode(), 3) << "halves round away from zero";
}

// The live curve of the centred layouts sits higher by twice the live
// output gain; in the filter layouts the bands carry it instead, and the
// set curve never does.
TEST_F(EQViews, TheOutputGainMovesOnlyTheLiveCurve)
{
    AM_View_EQView& v = view<AM_View_EQView>(true);
    // The first band at 20; the others far right, where their humps do not
    // reach point 20.
    for (int32_t band = 0; band < 4; ++band)
        for (int32_t offset : {0, 13})
        {
            store(v, offset + band, band == 0 ? 20.0f : 100.0f);
            store(v, offset + 4 + band, 0.0f);
            store(v, offset + 8 + band, 0.0f);
        }
    const float gain = 3.0f;
    v.setParameterValue(12, &gain);
    v.setParameterValue(25, &gain);
    std::array<AM_Point, kGridPoints> setCurve{}, liveCurve{};
    v.buildCurve(setCurve.data(), false);
    v.buildCurve(liveCurve.data(), true);
    EXPECT_EQ(setCurve[0].y, 58.0f);
    EXPECT_EQ(setCurve[100].y, 58.0f);
    EXPECT_EQ(liveCurve[0].y, 52.0f);
    EXPECT_EQ(setCurve[0].x, 10.0f);
    EXPECT_EQ(setCurve[100].x, 210.0f);

    const float bandPasses = 3.0f;
    v.setParameterValue(26, &bandPasses);
    v.buildCurve(setCurve.data(), false);
    v.buildCurve(liveCurve.data(), true);
    EXPECT_EQ(setCurve[0].y, 107.0f) << "the bottom baseline, untouched at the edge";
    const float peak = -(6.0f + 48.0f);
    // The first band's hump at its position (20): the gain of the band
    // includes the live output gain.
    EXPECT_FLOAT_EQ(liveCurve[20].y, 107.0f + peak);
    EXPECT_FLOAT_EQ(setCurve[20].y, 107.0f - 48.0f);
}

// All gains 0 in mode 0: both curves are the straight line through the
// vertical centre, drawn from x = 10 to 210.
TEST_F(EQViews, AFlatSixBandCurveLiesOnTheCentreRow)
{
    AM_View_EQ6_View& v = view<AM_View_EQ6_View>(false);
    for (int32_t i = 6; i < 12; ++i)
        provider.setValue(set[static_cast<size_t>(i)], 0.0f);
    for (int32_t i = 0; i < 19; ++i)
    {
        const float zero = 0.0f;
        v.setParameterValue(6 + (i % 6), &zero);
    }
    v.setColour(colour("eqValue", 0xFFFFFFFF), 2);
    AM_AGG_Context context(221, 117);
    v.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/eq6_flat.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    int32_t left = 1000, right = -1;
    for (int y = 0; y < 117; ++y)
        for (int x = 0; x < 221; ++x)
        {
            const uint8_t* px =
                context.getPixels() + (static_cast<size_t>(y) * context.getStride() + x) * 4;
            if (px[3] < 0x40)
                continue;
            EXPECT_TRUE(y == 57 || y == 58) << "ink at " << x << "," << y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 209);
}

// The drag of a band handle places it where the pointer is: on handle 2
// (frequency 20, gain 0) a drag to (70, 48) gives frequency 30 and gain 5.
TEST_F(EQViews, APlainDragPlacesTheBandWhereThePointerIs)
{
    AM_View_EQ6_View& v = view<AM_View_EQ6_View>(false);
    for (int32_t i = 6; i < 12; ++i)
        store(v, i, 0.0f);
    store(v, 1, 20.0f);
    giveHandles(v);
    ASSERT_TRUE(v.beginDrag({10 + 2 * 20, 58}, 0));
    EXPECT_EQ(v.getSelectedHandle(), 1);
    v.dragTo({10 + 2 * 30, 10 + 38}, 0);
    v.endDrag({10 + 2 * 30, 10 + 38}, 0);
    EXPECT_EQ(provider.value(set[1]), 30.0f);
    EXPECT_EQ(provider.value(set[7]), 5.0f);
    EXPECT_EQ(v.getSelectedHandle(), AM_View_EQBands::kNoHandle);
    // Far left and far down stop at the ends of the ranges.
    ASSERT_TRUE(v.beginDrag({70, 48}, 0));
    v.dragTo({-40, 400}, 0);
    EXPECT_EQ(provider.value(set[1]), 0.0f);
    EXPECT_EQ(provider.value(set[7]), -24.0f);
    v.endDrag({-40, 400}, 0);
}

// A press and release on a band handle, wherever on the handle and at any
// height of the view, leaves the band where it is; a drag then moves it by
// the pointer's travel, two pixels per unit. (A view taller or shorter than
// 117 pixels measured the gain from a fixed row: a click on a handle at
// 0 dB in a 160-pixel view set -10.75 dB, and one beside a handle's
// centre moved it by up to 2.5 units.)
TEST_F(EQViews, AClickOnABandHandleChangesNothingAndADragFollowsThePointer)
{
    for (const float height : {117.0f, 160.0f, 80.0f})
    {
        AM_View_EQView& v = view<AM_View_EQView>(false, {0, 0, 221, height});
        giveHandles(v);
        store(v, 2, 60.0f);
        store(v, 6, 5.0f);
        AM_Rect at;
        ASSERT_TRUE(v.handleRect(2, at, true));
        const AM_Point grab{at.x + 2.0f, at.y + at.h - 2.0f};
        ASSERT_TRUE(v.beginDrag(grab, 0));
        ASSERT_EQ(v.getSelectedHandle(), 2);
        v.endDrag(grab, 0);
        EXPECT_EQ(v.getStoredValue(2), 60.0f) << "height " << height;
        EXPECT_EQ(v.getStoredValue(6), 5.0f) << "height " << height;
        ASSERT_TRUE(v.beginDrag(grab, 0));
        v.dragTo({grab.x + 10.0f, grab.y - 20.0f}, 0);
        v.endDrag({grab.x + 10.0f, grab.y - 20.0f}, 0);
        EXPECT_EQ(provider.value(set[2]), 65.0f) << "height " << height;
        EXPECT_EQ(provider.value(set[6]), 15.0f) << "height " << height;
    }
}

TEST_F(EQViews, TheGainHandleMovesHalfAUnitPerPixelAndStopsAtItsRange)
{
    AM_View_EQ6_View& v = view<AM_View_EQ6_View>(false);
    std::vector<SizedGraphic*> handles = giveHandles(v);
    const float thirty = 30.0f;
    v.setParameterValue(18, &thirty);
    AM_Rect at;
    ASSERT_TRUE(v.handleRect(6, at, false));
    EXPECT_EQ(at.y, 58.0f - 5.0f - 56.0f) << "drawn at 28 beyond 24";
    EXPECT_EQ(at.x, 221.0f - 10.0f);
    const float edge = -24.0f;
    v.setParameterValue(18, &edge);
    ASSERT_TRUE(v.handleRect(6, at, false));
    EXPECT_EQ(at.y, 58.0f - 5.0f + 48.0f) << "-24 itself is drawn where it is";

    const float zero = 0.0f;
    v.setParameterValue(18, &zero);
    ASSERT_TRUE(v.handleRect(6, at, false));
    const AM_Point grab{at.x + 5, at.y + 5};
    ASSERT_TRUE(v.beginDrag(grab, 0));
    EXPECT_EQ(v.getSelectedHandle(), 6);
    v.dragTo({grab.x, grab.y - 10}, 0);
    EXPECT_EQ(provider.value(set[18]), 5.0f);
    v.dragTo({grab.x, grab.y - 200}, 0);
    EXPECT_EQ(provider.value(set[18]), 36.0f);
    v.endDrag({grab.x, grab.y - 200}, 0);
    AM_AGG_Context context(221, 117);
    v.draw(&context);
    ASSERT_EQ(handles.back()->places.size(), 1u);
    EXPECT_EQ(handles.back()->places[0].y, 58.0f - 5.0f - 56.0f) << "36 is drawn at 28";
}

// A band's gain and the output gain bound to parameters of -6 to 6 dB, a
// narrower range than the view's: a drag past the end stops where the
// engine stops, so the handles show what the engine plays, and the output
// gain dragged back moves at once. (The view held +24 dB and +30 dB while
// the engine played +6, and the handle dragged back by 4 dB left it there.)
TEST_F(EQViews, ADragStopsAtTheEndOfTheParametersOwnRange)
{
    AM_View_EQ6_View& v = view<AM_View_EQ6_View>(false);
    giveHandles(v);
    const int32_t gain =
        id(provider.addParameter(module, "NarrowGain", AM_ParamType::kFloat, -6, 6, 0));
    const int32_t output =
        id(provider.addParameter(module, "NarrowOut", AM_ParamType::kFloat, -6, 6, 0));
    v.connectParameterPort(7, provider.getParamInfo(gain, false));
    v.connectParameterPort(18, provider.getParamInfo(output, false));
    store(v, 1, 40.0f);
    store(v, 7, 0.0f);
    store(v, 18, 0.0f);
    const AM_Point onBand{10 + 2 * 40, 58};
    ASSERT_TRUE(v.beginDrag(onBand, 0));
    v.dragTo({onBand.x, onBand.y - 60.0f}, 0);
    v.endDrag({onBand.x, onBand.y - 60.0f}, 0);
    EXPECT_EQ(provider.value(gain), 6.0f);
    EXPECT_EQ(v.getStoredValue(7), 6.0f) << "the handle is drawn at what the engine plays";

    AM_Rect at;
    ASSERT_TRUE(v.handleRect(6, at, true));
    const AM_Point onGain{at.x + at.w * 0.5f, at.y + at.h * 0.5f};
    ASSERT_TRUE(v.beginDrag(onGain, 0));
    v.dragTo({onGain.x, onGain.y - 60.0f}, 0);
    EXPECT_EQ(provider.value(output), 6.0f);
    EXPECT_EQ(v.getStoredValue(18), 6.0f);
    v.dragTo({onGain.x, onGain.y - 52.0f}, 0);
    v.endDrag({onGain.x, onGain.y - 52.0f}, 0);
    EXPECT_EQ(provider.value(output), 2.0f) << "4 dB down from the end";
}

TEST_F(EQViews, AContextDragOnABandChangesItsWidth)
{
    AM_View_EQView& v = view<AM_View_EQView>(false);
    giveHandles(v);
    const float width = 90.0f, zero = 0.0f;
    v.setParameterValue(9, &width); // Q Mid1
    v.setParameterValue(5, &zero);  // Gain Mid1
    store(v, 1, 40.0f);
    const AM_Point grab{10 + 2 * 40, 58};
    ASSERT_TRUE(v.beginDrag(grab, 2));
    EXPECT_EQ(v.getSelectedHandle(), 1);
    EXPECT_TRUE(menus().shown.empty()) << "a press on a handle opens no menu";
    v.dragTo({grab.x, grab.y - 5}, 2);
    EXPECT_EQ(provider.value(set[9]), 95.0f);
    v.dragTo({grab.x, grab.y - 25}, 2);
    EXPECT_EQ(provider.value(set[9]), 100.0f);
    v.endDrag({grab.x, grab.y - 25}, 2);
}

// A drag holds the host's edit gesture of what it moves and of nothing
// else, from the press to the release: a band handle its frequency and
// gain, a right drag on it its width, the gain handle the output gain; a
// right press that opens the menu begins none.
TEST_F(EQViews, ADragHoldsTheHostGesturesOfWhatItMovesOnly)
{
    AM_View_EQ6_View& v = view<AM_View_EQ6_View>(false);
    giveHandles(v);
    for (int32_t i = 0; i < 19; ++i)
        publish(set[static_cast<size_t>(i)]);
    store(v, 1, 40.0f);
    store(v, 7, 0.0f);
    store(v, 13, 50.0f);
    store(v, 18, 0.0f);
    AM_Rect gain;
    ASSERT_TRUE(v.handleRect(6, gain, true));
    const AM_Point onBand{10 + 2 * 40, 58};
    const AM_Point onGain{gain.x + gain.w * 0.5f, gain.y + gain.h * 0.5f};
    struct Row
    {
        AM_Point grab;
        uint32_t modifiers;
        std::vector<int32_t> ports;
    };
    const Row rows[] = {{onBand, 2, {13}}, {onGain, 0, {18}}, {onBand, 0, {1, 7}}};
    for (const Row& row : rows)
    {
        std::vector<std::string> open, framed;
        for (const int32_t port : row.ports)
            open.push_back(gesture(true, set[static_cast<size_t>(port)]));
        framed = open;
        for (const int32_t port : row.ports)
            framed.push_back(gesture(false, set[static_cast<size_t>(port)]));
        provider.gestures.clear();
        ASSERT_TRUE(v.beginDrag(row.grab, row.modifiers));
        v.dragTo({row.grab.x, row.grab.y - 5}, row.modifiers);
        v.dragTo({row.grab.x, row.grab.y - 10}, row.modifiers);
        EXPECT_EQ(provider.gestures, open) << row.ports[0];
        v.endDrag({row.grab.x, row.grab.y - 10}, row.modifiers);
        EXPECT_EQ(provider.gestures, framed) << row.ports[0];
    }
    EXPECT_EQ(provider.value(set[13]), 60.0f);

    provider.gestures.clear();
    ASSERT_TRUE(v.beginDrag({150, 100}, 2));
    EXPECT_EQ(menus().shown.size(), 1u);
    v.endDrag({150, 100}, 2);
    EXPECT_TRUE(provider.gestures.empty());
}

TEST_F(EQViews, AnAltPressHandsTheLiveValuesToTheSetOnes)
{
    AM_View_EQ6_View& v = view<AM_View_EQ6_View>(false);
    for (int32_t i = 0; i < 19; ++i)
        provider.setValue(live[static_cast<size_t>(i)], 1.5f * static_cast<float>(i));
    v.timer();
    EXPECT_FALSE(v.mouseDown({200, 5}, 8));
    for (int32_t i = 0; i < 19; ++i)
        EXPECT_EQ(provider.value(set[static_cast<size_t>(i)]), 1.5f * static_cast<float>(i)) << i;

    // A skin that binds no live copy of the frequencies: the press keeps
    // them and takes over the rest. (It wrote the view's starting live
    // values, 20, 40, 60, 80, 20 and 40, over the bands' frequencies.)
    AM_View_EQ6_View& partly = view<AM_View_EQ6_View>(false);
    for (int32_t i = 0; i < 6; ++i)
        partly.connectParameterPort(19 + i, nullptr);
    for (int32_t i = 0; i < 19; ++i)
        provider.setValue(live[static_cast<size_t>(i)], 2.0f * static_cast<float>(i));
    partly.timer();
    EXPECT_FALSE(partly.mouseDown({200, 5}, 8));
    for (int32_t i = 0; i < 19; ++i)
        EXPECT_EQ(provider.value(set[static_cast<size_t>(i)]),
                  (i < 6 ? 1.5f : 2.0f) * static_cast<float>(i))
            << i;
}

TEST_F(EQViews, TheMenuCopiesPastesAndClearsAndOffersTheModesItMay)
{
    AM_View_EQ6_View& a = view<AM_View_EQ6_View>(false);
    AM_View_EQ6_View& b = view<AM_View_EQ6_View>(true, {0, 120, 221, 117});
    ASSERT_TRUE(a.mouseDown({100, 10}, 2));
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Copy", "Paste", "Clear"}));
    for (int32_t i = 0; i < 19; ++i)
    {
        const float v = 2.0f * static_cast<float>(i) + 1.0f;
        a.setParameterValue(i, &v);
    }
    ASSERT_TRUE(choose("Copy"));
    ASSERT_TRUE(b.mouseDown({100, 130}, 2));
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Copy", "Paste", "Clear", "EQ"}));
    ASSERT_TRUE(choose("Paste"));
    for (int32_t i = 0; i < 19; ++i)
        EXPECT_EQ(provider.value(set[static_cast<size_t>(i)]), 2.0f * static_cast<float>(i) + 1)
            << i;
    provider.setValue(mode, 2);
    ASSERT_TRUE(b.mouseDown({100, 130}, 2));
    ASSERT_TRUE(choose("EQ"));
    EXPECT_EQ(provider.value(mode), 0.0f);
    ASSERT_TRUE(b.mouseDown({100, 130}, 2));
    ASSERT_TRUE(choose("Clear"));
    for (int32_t i = 0; i < 19; ++i)
        EXPECT_EQ(provider.value(set[static_cast<size_t>(i)]), static_cast<float>(i) + 1) << i;
    EXPECT_EQ(provider.value(live[0]), 0.0f) << "meters are not cleared";
}

TEST_F(EQViews, TheFourBandMenuSwitchesTheLayout)
{
    AM_View_EQView& v = view<AM_View_EQView>(true);
    provider.setValue(mode, 1);
    const float one = 1.0f;
    v.setParameterValue(26, &one);
    ASSERT_TRUE(v.mouseDown({100, 10}, 2));
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Copy", "Paste", "Clear", "EQ", "Peaks",
                                                     "Filter LP-BP-BP-HP", "Bandpasses"}));
    const AM_MenuEntry* peaks = menus().entry("Peaks");
    ASSERT_NE(peaks, nullptr);
    EXPECT_EQ(peaks->flags & 0x60000u, 0x60000u) << "the current layout is checked";
    EXPECT_EQ(menus().entry("EQ")->flags & 0x60000u, 0x20000u);
    ASSERT_TRUE(choose("Filter LP-BP-BP-HP"));
    EXPECT_EQ(provider.value(mode), 2.0f);
    EXPECT_EQ(v.getMode(), 2) << "the view draws the new layout at once";

    provider.getParamInfo(mode, false)->maxValue = 4;
    ASSERT_TRUE(v.mouseDown({100, 10}, 2));
    EXPECT_NE(menus().entry("Panned BPs"), nullptr);
}

// The two kinds of view keep their own buffers; the four-band buffer holds
// a usable setting before its first Copy.
TEST_F(EQViews, EachKindOfViewHasItsOwnPasteBuffer)
{
    const std::vector<float> fresh(AM_View_EQView::pasteBuffer(),
                                   AM_View_EQView::pasteBuffer() + 13);
    EXPECT_EQ(fresh, (std::vector<float>{20, 40, 60, 80, 0, 0, 0, 0, 50, 25, 25, 50, 0}));
    AM_View_EQ6_View& six = view<AM_View_EQ6_View>(false);
    AM_View_EQView& four = view<AM_View_EQView>(false, {0, 120, 221, 117});
    ASSERT_TRUE(six.mouseDown({100, 10}, 2));
    ASSERT_TRUE(choose("Copy"));
    ASSERT_TRUE(four.mouseDown({100, 130}, 2));
    ASSERT_TRUE(choose("Paste"));
    for (int32_t i = 0; i < 13; ++i)
        EXPECT_EQ(provider.value(set[static_cast<size_t>(i)]), fresh[static_cast<size_t>(i)]) << i;
}

} // namespace

namespace
{

// A handle that fills its rectangle in one colour.
class DotGraphic : public SizedGraphic
{
public:
    DotGraphic(AM_ViewMan* owner, uint32_t rgba) : SizedGraphic(owner, 8, 8), rgba(rgba) {}
    void paint(AM_Context* context, const AM_Rect& r, float, float, float, AM_Colour*,
               AM_Colour*) override
    {
        context->setColour(rgba);
        context->fillRect(r);
    }
    uint32_t rgba;
};

// Both views with every slot filled, in a shelving and a filter layout: the
// set curve over the live one, the handles on the set values.
TEST_F(EQViews, APictureOfBothViews)
{
    AM_View_EQ6_View& six = view<AM_View_EQ6_View>(false, {0, 0, 221, 117});
    AM_View_EQView& four = view<AM_View_EQView>(true, {0, 0, 221, 117});
    const float sixValues[19] = {15, 30, 45, 60, 75, 90, 6,  -4, 8, 0,
                                 -6, 5,  40, 20, 60, 30, 80, 40, 2};
    const float fourValues[13] = {10, 40, 60, 90, 4, 6, -3, 2, 50, 90, 90, 50, 0};
    for (int32_t i = 0; i < 19; ++i)
    {
        store(six, i, sixValues[i]);
        store(six, 19 + i, sixValues[i] * (i >= 6 && i < 12 ? 0.6f : 1.0f));
    }
    for (int32_t i = 0; i < 13; ++i)
    {
        store(four, i, fourValues[i]);
        store(four, 13 + i, fourValues[i]);
    }
    store(four, 26, 2.0f);
    ASSERT_EQ(four.getMode(), 2);
    for (AM_View_EQBands* v : std::initializer_list<AM_View_EQBands*>{&six, &four})
    {
        v->setColour(colour("eqBackground", 0x202830FF), 0);
        v->setColour(colour("eqBorder", 0x8090A0FF), 1);
        v->setColour(colour("eqValue", 0xF0F0F0FF), 2);
        v->setColour(colour("eqMeter", 0x40C0FFFF), 3);
        for (int32_t k = 1; k <= v->getLayout().bandCount + 1; ++k)
        {
            auto* dot = new DotGraphic(viewMan.get(),
                                       k <= v->getLayout().bandCount ? 0xFFB040FF : 0x60FF60FF);
            viewMan->addGraphic(dot);
            v->setGraphic(dot, k);
        }
    }
    for (auto [v, file] : {std::pair<AM_View_EQBands*, const char*>{&six, "/eq6_view.png"},
                           {&four, "/eq_view_filters.png"}})
    {
        AM_AGG_Context context(221, 117);
        v->draw(&context);
        EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + file, context.getPixels(),
                                       context.getWidth(), context.getHeight()));
        // The first handle sits on its set values.
        AM_Rect at;
        ASSERT_TRUE(v->handleRect(0, at, false));
        const uint8_t* px =
            context.getPixels() +
            (static_cast<size_t>(at.y + 4) * context.getStride() + static_cast<size_t>(at.x + 4)) *
                4;
        EXPECT_GT(px[2], 0xC0) << file << ": the handle's red";
    }
}

} // namespace
