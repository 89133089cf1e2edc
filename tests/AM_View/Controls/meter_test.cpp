// The meter over a fake engine: polling thresholds, running lights and
// their copies, dimming, the level bar from the zero position, multi-meter
// lines and the surround grid, module updates, bad records and script
// lines; and a meter reading the product engine's output level while the
// engine renders under the audio-thread guard.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_Meter.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/Controls/PropertyLines.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// A graphic that notes where and with which value it is painted.
class PlacedGraphic : public AM_Graphic
{
public:
    PlacedGraphic(AM_ViewMan* owner, int frames = 0) : AM_Graphic(owner, 0)
    {
        for (int i = 0; i < frames; ++i)
            addChild(new PlacedGraphic(owner));
    }
    void paint(AM_Context*, const AM_Rect& r, float value, float, float, AM_Colour*,
               AM_Colour*) override
    {
        places.push_back(r);
        values.push_back(value);
    }
    std::vector<AM_Rect> places;
    std::vector<float> values;
};

// Notes the filled rectangles and the paint's alpha at each fill.
class FillContext : public qxr_test::TestContext
{
public:
    using TestContext::TestContext;
    void fillRect(const AM_Rect& r) override
    {
        rects.push_back(r);
        alphas.push_back(getOwnColour().getAlpha());
    }
    std::vector<AM_Rect> rects;
    std::vector<float> alphas;
};

class Meters : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        module = provider.addModule("Amp");
        gain = id(provider.addParameter(module, "Gain", AM_ParamType::kFloat, 0, 1, 0.5f));
        level = id(provider.addParameter(module, "Level", AM_ParamType::kMeter, 0, 1, 0));
        steps = id(provider.addParameter(module, "Step", AM_ParamType::kMeter, 0, 8, 0));
        bipolar = id(provider.addParameter(module, "Bend", AM_ParamType::kMeter, -1, 1, 0));
        flat = id(provider.addParameter(module, "Flat", AM_ParamType::kMeter, 2, 2, 2));
        record = id(provider.addParameter(module, "Multi", AM_ParamType::kNumberBlock, 0,
                                          sizeof(AM_MultiMeterRecord), 0));
        tiny = id(provider.addParameter(module, "Tiny", AM_ParamType::kNumberBlock, 0, 4, 0));
        decibels = id(provider.addParameter(module, "VU", AM_ParamType::kMeter, -100, 6, 0));
        for (int32_t i = 0; i <= decibels; ++i)
            provider.getParamInfo(i, false)->localIndex = i;
        open();
    }
    static int32_t id(const ParamInfo& info) { return static_cast<int32_t>(info.ParamID); }
    AM_View_Meter& meter(int32_t parameter, int32_t port = 0, const AM_Rect& r = {10, 10, 102, 16})
    {
        AM_View_Meter& m = add<AM_View_Meter>(r);
        m.setEditMode(false);
        m.connectParameterPort(port, provider.getParamInfo(parameter, false));
        return m;
    }
    // Draws the meter: one bar, in the given rectangle.
    static void expectOneBar(AM_View_Meter& m, const AM_Rect& bar)
    {
        FillContext context(200, 100);
        m.draw(&context);
        ASSERT_EQ(context.rects.size(), 1u);
        const AM_Rect& r = context.rects[0];
        EXPECT_FLOAT_EQ(r.x, bar.x);
        EXPECT_FLOAT_EQ(r.y, bar.y);
        EXPECT_FLOAT_EQ(r.w, bar.w);
        EXPECT_FLOAT_EQ(r.h, bar.h);
    }
    // One tick of the meter; whether it asked for a redraw.
    static bool tick(AM_View_Meter& m)
    {
        const uint32_t before = m.getInvalidationCount();
        m.timer();
        return m.getInvalidationCount() != before;
    }
    void writeRecord(std::initializer_list<uint8_t> bytes, int32_t divisor)
    {
        AM_MultiMeterRecord r;
        std::copy(bytes.begin(), bytes.end(), r.positions);
        r.divisor = divisor;
        auto* block = const_cast<void*>(provider.getValuePointer(record));
        std::memcpy(block, &r, sizeof r);
    }
    // A colour the view manager owns.
    AM_Colour* colour(uint32_t rgba)
    {
        auto* made = new AM_Colour(viewMan.get(), nullptr, rgba);
        viewMan->addColour(made);
        return made;
    }

    int32_t module = 0, gain = 0, level = 0, steps = 0, bipolar = 0, flat = 0, record = 0, tiny = 0,
            decibels = 0;
};

TEST_F(Meters, SmallChangesAddUpUntilTheyCrossTheThreshold)
{
    AM_View_Meter& m = meter(level);
    struct Row
    {
        float v;
        bool redraw;
    };
    for (const Row& row : {Row{0.005f, false}, Row{0.010f, false}, Row{0.0101f, true},
                           Row{0.015f, false}, Row{0.5f, true}, Row{0.5f, false}})
    {
        provider.setValue(level, row.v);
        EXPECT_EQ(tick(m), row.redraw) << row.v;
    }
    EXPECT_FLOAT_EQ(m.getMeterValue(), 0.5f);
}

// The drawing clamps the value into the range: readings beyond an end show
// as that end, and a meter that shows it already asks for no redraw.
TEST_F(Meters, ReadingsBeyondTheRangeRedrawOnlyWhenTheShownLevelChanges)
{
    AM_View_Meter& m = meter(decibels);
    struct Row
    {
        float v;
        bool redraw;
    };
    for (const Row& row : {Row{-120.0f, true}, Row{-120.0f, false}, Row{-130.0f, false},
                           Row{-100.0f, false}, Row{-99.0f, true}, Row{-140.0f, true},
                           Row{10.0f, true}, Row{12.0f, false}, Row{6.0f, false}, Row{5.0f, true}})
    {
        provider.setValue(decibels, row.v);
        EXPECT_EQ(tick(m), row.redraw) << row.v;
    }
}

TEST_F(Meters, AFilmstripRedrawsOnlyWhenTheFrameChanges)
{
    AM_View_Meter& m = meter(level);
    auto* strip = new PlacedGraphic(viewMan.get(), 64);
    viewMan->addGraphic(strip);
    m.setGraphic(strip, 1);
    provider.setValue(level, 0.5f);
    EXPECT_TRUE(tick(m));
    provider.setValue(level, 0.505f);
    EXPECT_FALSE(tick(m)) << "0.500 and 0.505 both show frame 32";
    provider.setValue(level, 0.52f);
    EXPECT_TRUE(tick(m));
}

TEST_F(Meters, ARunningLightLightsInItsWindowAndItsCopyInTheNext)
{
    AM_View_Meter& first = meter(steps);
    first.setRunningLight(2, 1, false);
    AM_View_Meter& copy = add<AM_View_Meter>({10, 40, 16, 16});
    copy.setEditMode(false);
    first.cloned(&copy);
    EXPECT_TRUE(copy.isRunningLight());
    EXPECT_FLOAT_EQ(copy.getRunningStep(), 3.0f);
    EXPECT_FLOAT_EQ(copy.getRunningRange(), 1.0f);
    EXPECT_EQ(copy.getParamInfo(0), first.getParamInfo(0));
    AM_Colour* lit = colour(0xFF0000FF);
    first.setColour(lit, 2);
    copy.setColour(lit, 2);
    struct Row
    {
        float v;
        bool firstLit, copyLit;
    };
    for (const Row& row : {Row{1.5f, false, false}, Row{2.0f, true, false}, Row{2.99f, true, false},
                           Row{3.0f, false, true}, Row{3.5f, false, true}, Row{4.0f, false, false}})
    {
        provider.setValue(steps, row.v);
        first.timer();
        copy.timer();
        for (auto [meterOf, on] : {std::pair{&first, row.firstLit}, std::pair{&copy, row.copyLit}})
        {
            FillContext context(200, 100);
            meterOf->draw(&context);
            EXPECT_EQ(!context.rects.empty(), on) << row.v;
        }
    }
}

TEST_F(Meters, DimmingFadesAcrossTheWindowAndRedrawsEveryChangeInside)
{
    AM_View_Meter& m = meter(steps);
    m.setRunningLight(2, 1, true);
    m.setColour(colour(0x00FF00FF), 2);
    provider.setValue(steps, 2.0f);
    EXPECT_TRUE(tick(m));
    provider.setValue(steps, 2.25f);
    EXPECT_TRUE(tick(m)) << "with dimming every change inside the window is drawn";
    FillContext context(200, 100);
    m.draw(&context);
    ASSERT_EQ(context.alphas.size(), 1u);
    EXPECT_FLOAT_EQ(context.alphas[0], 0.75f);
    EXPECT_FLOAT_EQ(context.rects[0].w, 100.0f);
}

TEST_F(Meters, TheBarRunsFromTheZeroPosition)
{
    struct Row
    {
        bool vertical;
        float v;
        AM_Rect bar;
    };
    // Bounds (10, 10, 102, 42): the inner rectangle is 100 by 40 at (11, 11).
    for (const Row& row : {Row{false, -0.5f, {36, 11, 25, 40}}, Row{false, 0.5f, {61, 11, 25, 40}},
                           Row{true, 0.5f, {11, 21, 100, 10}}, Row{true, -0.5f, {11, 31, 100, 10}}})
    {
        AM_View_Meter& m = meter(bipolar, 0, {10, 10, 102, 42});
        m.setVertical(row.vertical);
        m.setColour(colour(0xFFFFFFFF), 2);
        provider.setValue(bipolar, row.v);
        m.timer();
        SCOPED_TRACE(row.v);
        expectOneBar(m, row.bar);
    }
}

// A level in decibels (-100 to +6): from the zero position the bar would
// fill the meter at silence and shrink as the level rises; from the
// minimum it grows with the level.
TEST_F(Meters, ABarFromTheMinimumGrowsWithADecibelLevel)
{
    struct Row
    {
        bool fromMinimum;
        bool vertical;
        float v;
        AM_Rect bar;
    };
    // Bounds (10, 10, 102, 42): the inner rectangle is 100 by 40 at (11, 11).
    for (const Row& row :
         {Row{true, true, -100.0f, {11, 51, 100, 0}}, Row{true, true, -47.0f, {11, 31, 100, 20}},
          Row{true, true, 6.0f, {11, 11, 100, 40}}, Row{true, true, -200.0f, {11, 51, 100, 0}},
          Row{true, false, -47.0f, {11, 11, 50, 40}},
          Row{false, true, -100.0f, {11, 11.0f + 40.0f * 6 / 106, 100, 40.0f * 100 / 106}}})
    {
        SCOPED_TRACE(testing::Message() << row.fromMinimum << row.vertical << " " << row.v);
        AM_View_Meter& m = meter(decibels, 0, {10, 10, 102, 42});
        m.setVertical(row.vertical);
        if (row.fromMinimum)
            m.setProperty("BarFrom", 0, "minimum");
        m.setColour(colour(0xFFFFFFFF), 2);
        provider.setValue(decibels, row.v);
        m.timer();
        expectOneBar(m, row.bar);
    }
}

// A reading that is not a number (a patch whose level blew up) shows as the
// bottom of the range, the bar and the handle where silence puts them, and
// while it stays the meter asks for no redraw and a module-update meter
// sends its module's parameters no more.
TEST_F(Meters, AReadingThatIsNotANumberShowsTheBottomAndRests)
{
    AM_View_Meter& m = meter(level, 0, {10, 10, 102, 42});
    m.setColour(colour(0xFFFFFFFF), 2);
    auto* handle = new PlacedGraphic(viewMan.get());
    handle->setWidth(10);
    handle->setHeight(42);
    viewMan->addGraphic(handle);
    m.setGraphic(handle, 2);
    provider.setValue(level, 0.5f);
    ASSERT_TRUE(tick(m));
    provider.setValue(level, NAN);
    EXPECT_TRUE(tick(m)) << "the level went";
    EXPECT_FALSE(tick(m));
    EXPECT_FALSE(tick(m));
    FillContext context(200, 100);
    m.draw(&context);
    ASSERT_EQ(context.rects.size(), 1u);
    EXPECT_FLOAT_EQ(context.rects[0].x, 11.0f) << "an empty bar";
    EXPECT_FLOAT_EQ(context.rects[0].w, 0.0f);
    ASSERT_EQ(handle->places.size(), 1u);
    EXPECT_FLOAT_EQ(handle->places[0].x, 10.0f);
    EXPECT_FLOAT_EQ(handle->values[0], 0.0f);
    provider.setValue(level, 0.5f);
    EXPECT_TRUE(tick(m)) << "and came back";

    AM_View_Meter& update = meter(steps);
    update.setProperty("ModuleUpdate", 0, "Yes");
    auto& shown = add<qxr_test::TestKnob>({200, 10, 20, 20});
    shown.connectParameterPort(0, provider.getParamInfo(gain, false));
    provider.setValue(steps, 3.0f);
    update.timer();
    provider.setValue(steps, NAN);
    provider.setValue(gain, 0.8f);
    update.timer();
    ASSERT_FLOAT_EQ(shown.getValue(0), 0.8f) << "the change to no number is one change";
    provider.setValue(gain, 0.2f);
    update.timer();
    EXPECT_FLOAT_EQ(shown.getValue(0), 0.8f) << "the module is not sent again";
}

TEST_F(Meters, AnEmptyRangeDrawsNoBarAndIsLogged)
{
    qxr_test::LogCapture log;
    AM_View_Meter& m = meter(flat);
    EXPECT_TRUE(log.contains("has no range"));
    m.setColour(colour(0xFFFFFFFF), 2);
    m.timer();
    FillContext context(200, 100);
    m.draw(&context);
    EXPECT_TRUE(context.rects.empty());
}

TEST_F(Meters, MultiMeterLinesFollowTheRecordAndRestWhileItStays)
{
    AM_View_Meter& m = meter(record, 1, {0, 0, 255, 16});
    m.setColour(colour(0xFFFFFFFF), 2);
    writeRecord({0, 127, 255, 255, 255, 255, 255, 255}, 254);
    EXPECT_TRUE(tick(m));
    EXPECT_EQ(m.getDivisor(), 254);
    FillContext context(300, 100);
    m.draw(&context);
    ASSERT_EQ(context.rects.size(), 2u);
    EXPECT_FLOAT_EQ(context.rects[0].x, 0.0f);
    EXPECT_FLOAT_EQ(context.rects[1].x, 127.0f);
    EXPECT_FLOAT_EQ(context.rects[1].w, 1.0f);
    EXPECT_FLOAT_EQ(context.rects[1].h, 16.0f);
    // Unchanged: the record rests four ticks, then is read again.
    EXPECT_FALSE(tick(m));
    writeRecord({10, 127, 255, 255, 255, 255, 255, 255}, 254);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(tick(m)) << i;
    EXPECT_TRUE(tick(m));
}

TEST_F(Meters, ADivisorBelowOneDrawsWithTheFallbackScaleAndABadBlockIsNotRead)
{
    qxr_test::LogCapture log;
    AM_View_Meter& m = meter(record, 1, {0, 0, 255, 16});
    writeRecord({254, 255, 255, 255, 255, 255, 255, 255}, 0);
    m.timer();
    FillContext context(300, 100);
    m.draw(&context);
    EXPECT_TRUE(log.contains("div not set - 0"));
    ASSERT_EQ(context.rects.size(), 1u);
    EXPECT_FLOAT_EQ(context.rects[0].x, 254.0f);
    AM_View_Meter& small = meter(tiny, 1);
    log.clear();
    EXPECT_FALSE(tick(small));
    EXPECT_TRUE(log.contains("AM_MultiMeterRecord* mr = (AM_MultiMeterRecord*) is NULL"));
}

TEST_F(Meters, ASurroundByteFillsItsUpperCellFromTheHighNibble)
{
    AM_View_Meter& m = meter(record, 2, {0, 0, 81, 20});
    auto* cells = new PlacedGraphic(viewMan.get());
    viewMan->addGraphic(cells);
    m.setGraphic(cells, 1);
    writeRecord({0xF0, 0x0F, 0x88, 0, 0, 0, 0, 0}, 0);
    EXPECT_TRUE(tick(m));
    m.draw(nullptr);
    FillContext context(200, 100);
    m.draw(&context);
    ASSERT_EQ(cells->values.size(), 16u);
    EXPECT_FLOAT_EQ(cells->values[0], 1.0f);
    EXPECT_FLOAT_EQ(cells->values[1], 0.0f);
    EXPECT_FLOAT_EQ(cells->values[2], 0.0f);
    EXPECT_FLOAT_EQ(cells->values[3], 1.0f);
    EXPECT_FLOAT_EQ(cells->values[4], 8.0f / 15.0f);
    // Cells of (81 + 7) / 8 = 11 by 10 pixels.
    EXPECT_FLOAT_EQ(cells->places[2].x, 11.0f);
    EXPECT_FLOAT_EQ(cells->places[1].y, 10.0f);
    EXPECT_FLOAT_EQ(cells->places[1].w, 11.0f);
}

TEST_F(Meters, ModuleUpdateSendsTheModulesParametersAgain)
{
    AM_View_Meter& m = meter(level);
    m.setProperty("ModuleUpdate", 0, "anything");
    auto& shown = add<qxr_test::TestKnob>({200, 10, 20, 20});
    shown.connectParameterPort(0, provider.getParamInfo(gain, false));
    provider.setValue(gain, 0.8f);
    provider.setValue(level, 0.3f);
    m.timer();
    EXPECT_FLOAT_EQ(shown.getValue(0), 0.8f);

    // A copy made in the skin editor refreshes the module as well.
    AM_View_Meter& copy = meter(level);
    m.cloned(&copy);
    provider.setValue(gain, 0.4f);
    provider.setValue(level, 0.6f);
    copy.timer();
    EXPECT_FLOAT_EQ(shown.getValue(0), 0.4f);
    std::string out;
    copy.outputControl(&out);
    EXPECT_NE(out.find("name='ModuleUpdate' id='0' value='Yes'"), std::string::npos);
}

TEST_F(Meters, ScriptLinesRoundTripAndTheMenuTogglesTheFlags)
{
    AM_View_Meter& m = meter(steps);
    m.setProperty("direction", 0, "vertical");
    m.setProperty("RunningLight", 0, "no");
    m.setProperty("runningStep", 0, "2.5");
    m.setProperty("runningRange", 0, "0.5");
    std::string out;
    m.outputControl(&out);
    EXPECT_NE(out.find("name='direction' id='0' value='vertical'"), std::string::npos);
    EXPECT_NE(out.find("name='RunningLight' id='0' value='Yes'"), std::string::npos);
    EXPECT_NE(out.find("name='runningStep' id='0' value='2.50'"), std::string::npos);
    EXPECT_NE(out.find("name='runningRange' id='0' value='0.50'"), std::string::npos);
    EXPECT_EQ(out.find("Dimming"), std::string::npos);
    EXPECT_EQ(out.find("BarFrom"), std::string::npos);
    m.setProperty("BarFrom", 0, "minimum");
    out.clear();
    m.outputControl(&out);
    EXPECT_NE(out.find("name='BarFrom' id='0' value='minimum'"), std::string::npos);
    AM_View_Meter& copy = meter(steps);
    m.cloned(&copy);
    EXPECT_TRUE(copy.isBarFromMinimum());
    m.setProperty("BarFrom", 0, "zero");
    EXPECT_FALSE(m.isBarFromMinimum());
    AM_MenuEntry entry{};
    entry.command = AM_menuCommand(1, AM_EditMenuCmd_ControlSpecific);
    EXPECT_TRUE(m.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &entry));
    EXPECT_FALSE(m.isVertical());
}

// A chaser of eight lights over 0 to 1, made by copying its first light:
// saved and read back, every light keeps its window, so that no level
// between two windows lights none and none lights two.
TEST_F(Meters, ARunningLightsWindowComesBackFromTheSkinAsSaved)
{
    AM_View_Meter& first = meter(level);
    first.setProperty("RunningLight", 0, "Yes");
    first.setProperty("runningStep", 0, "0");
    first.setProperty("runningRange", 0, "0.125");
    AM_View_Meter* light = &first;
    for (int i = 1; i < 8; ++i)
    {
        AM_View_Meter& copy = meter(level);
        light->cloned(&copy);
        light = &copy;
        std::string out;
        copy.outputControl(&out);
        AM_View_Meter& read = meter(level);
        qxr_test::readPropertyLines(read, out);
        EXPECT_FLOAT_EQ(read.getRunningStep(), 0.125f * static_cast<float>(i)) << "light " << i;
        EXPECT_FLOAT_EQ(read.getRunningRange(), 0.125f) << "light " << i;
    }
}

// The product's engine renders blocks under the audio-thread guard while
// the editor's meter follows its output level: the level crosses from the
// engine's meter storage to the editor without a lock or an allocation on
// the audio side.
class EngineMeters : public qxr_test::ControlsRig
{
};

TEST_F(EngineMeters, TheOutputLevelReachesAMeterWhileTheEngineRendersUnderTheGuard)
{
    ASSERT_NO_FATAL_FAILURE(prepareRender());
    AM_View_Meter& m = add<AM_View_Meter>(*pane, {10, 10, 102, 16});
    m.setEditMode(false);
    m.connectParameterPort(0, descriptor("PCore", "outVU"));
    ASSERT_NE(m.getParamInfo(0), nullptr);
    engine->receiveMidiEvent(0, 0, 60, 127, 0);
    qxr_test::RenderAllocationCounter allocations;
    for (int block = 0; block < 40; ++block)
    {
        renderBlock();
        m.timer();
    }
    EXPECT_EQ(allocations.count(), 0u);
    // The meter starts at 0 dB; a playing note shows a level below it and
    // above silence.
    EXPECT_LT(m.getMeterValue(), 0.0f);
    EXPECT_GT(m.getMeterValue(), -100.0f);
}

// In silence the engine's output level lies below the floor of the default
// skin's output meter: once the meter shows the floor, the ticks of an idle
// editor ask it for no redraw (each tick paints what was asked for, as the
// editor's tick does, and the drawing keeps the value within the range).
TEST_F(EngineMeters, TheDefaultSkinsOutputMeterRestsInSilence)
{
    ASSERT_NO_FATAL_FAILURE(prepareRender());
    openDefaultSkin();
    auto* meter = dynamic_cast<AM_View_Meter*>(
        dynamic_cast<AM_ViewControl*>(viewMan().getRootView()->findDescendant("Output Meter")));
    ASSERT_NE(meter, nullptr);
    const ParamInfo* level = meter->getParamInfo(0);
    ASSERT_NE(level, nullptr);
    FillContext context(1240, 760);
    const auto tick = [&]()
    {
        renderBlock();
        meter->timer();
        meter->draw(&context);
    };
    for (int block = 0; block < 4; ++block)
        tick();
    const auto* reading =
        static_cast<const float*>(provider().getValuePointer(static_cast<int32_t>(level->ParamID)));
    ASSERT_NE(reading, nullptr);
    ASSERT_LT(*reading, level->minValue) << "the silent level reads below the floor";
    const uint32_t before = meter->getInvalidationCount();
    for (int block = 0; block < 20; ++block)
        tick();
    EXPECT_EQ(meter->getInvalidationCount(), before);
}

} // namespace
