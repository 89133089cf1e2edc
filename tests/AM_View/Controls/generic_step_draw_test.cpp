// The step editor's painting: stairs, lines and bars with their dots and
// colours, the unknown step mode, and the fading needle display; each mode
// also rendered to a picture in the test output folder for the eye.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/Controls/StepRig.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using Step = AM_View_GenericStep;

// Notes every line, rectangle, circle and polygon with the paint's colour.
class StepContext : public qxr_test::TestContext
{
public:
    struct Line
    {
        AM_Point a, b;
        float width;
        uint32_t rgba;
        float alpha;
    };
    using AM_Context::fillPolygon;
    using TestContext::TestContext;
    void drawLine(const AM_Point& a, const AM_Point& b, float width) override
    {
        lines.push_back({a, b, width, rgba(), getOwnColour().alpha});
    }
    void fillRect(const AM_Rect& r) override
    {
        rects.push_back(r);
        rectColours.push_back(rgba());
    }
    void fillCircle(const AM_Point& centre, float radius) override
    {
        circles.emplace_back(centre, radius);
    }
    void fillPolygon(const AM_Point* points, int count, AM_Colour*) override
    {
        polygon.assign(points, points + count);
    }
    uint32_t rgba() const { return getOwnColour().getRGBA(); }
    std::vector<Line> lines;
    std::vector<AM_Rect> rects;
    std::vector<uint32_t> rectColours;
    std::vector<std::pair<AM_Point, float>> circles;
    std::vector<AM_Point> polygon;
};

constexpr uint32_t kDotRGBA = 0x40C0FFFF;
constexpr uint32_t kLineRGBA = 0xE0E0E0FF;
constexpr uint32_t kMeterRGBA = 0xFF8020FF;
constexpr uint32_t kSelectRGBA = 0x20FF60FF;
constexpr uint32_t kFillRGBA = 0x40C0FF50;

class StepDrawing : public qxr_test::StepRig
{
protected:
    Step& painted(const AM_Rect& rect = {0, 0, 110, 50})
    {
        Step& control = editor(rect);
        connect(control, Step::kStepModePort, stepMode);
        colour(control, Step::kBackground, "stepBack", 0x1C2026FF);
        colour(control, Step::kBorder, "stepBorder", 0x606870FF);
        colour(control, Step::kDot, "stepDot", kDotRGBA);
        colour(control, Step::kLine, "stepLine", kLineRGBA);
        colour(control, Step::kMeterColour, "stepMeter", kMeterRGBA);
        colour(control, Step::kSelectDot, "stepSelect", kSelectRGBA);
        colour(control, Step::kFill, "stepFill", kFillRGBA);
        return control;
    }
    void colour(Step& control, int32_t slot, const char* name, uint32_t rgba)
    {
        auto* c = new AM_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(c);
        control.setColour(c, slot);
    }
    // The control painted into a picture of its own (for the eye).
    void picture(Step& control, const char* name)
    {
        const AM_Rect& r = *control.getRect();
        AM_AGG_Context frame(static_cast<int>(r.x + r.w) + 4, static_cast<int>(r.y + r.h) + 4);
        frame.setColour(0x000000FF);
        frame.fillRect({0, 0, r.x + r.w + 4, r.y + r.h + 4});
        control.draw(&frame);
        std::filesystem::create_directories(QXR_TEST_OUTPUT_DIR);
        EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/" + name,
                                       frame.getPixels(), frame.getWidth(), frame.getHeight()));
    }
    std::vector<StepContext::Line> linesOf(const StepContext& c, uint32_t rgba)
    {
        std::vector<StepContext::Line> out;
        for (const auto& line : c.lines)
            if (line.rgba == rgba)
                out.push_back(line);
        return out;
    }
};

TEST_F(StepDrawing, StairsRiseAndFallFromTheCentreLine)
{
    Step& control = painted();
    set(num, 2); // 4 steps: width 25
    set(stepMode, 0);
    setBlock({1.0f, -1.0f, 0.0f, 0.5f});
    StepContext context(120, 60);
    control.draw(&context);
    const auto lines = linesOf(context, kLineRGBA);
    ASSERT_EQ(lines.size(), 9u);
    // Riser of step 0 from the centre (25.5) to the top (5.5).
    EXPECT_FLOAT_EQ(lines[0].a.y, 25.5f);
    EXPECT_FLOAT_EQ(lines[0].b.y, 5.5f);
    EXPECT_FLOAT_EQ(lines[2].b.y, 45.5f); // down to the bottom
    EXPECT_FLOAT_EQ(lines[4].b.y, 25.5f); // back to the centre
    EXPECT_FLOAT_EQ(lines[6].b.y, 15.5f); // half way up
    EXPECT_FLOAT_EQ(lines[8].a.x, 5.0f + 3 * 25.0f + 0.5f + 25.0f);
    EXPECT_FLOAT_EQ(lines[8].b.y, 25.5f); // after the last step, down to the centre
    EXPECT_EQ(context.polygon.size(), 2u * 4 + 2);
    picture(control, "generic_step_stairs.png");
}

TEST_F(StepDrawing, LinesCloseOnTheLevelOfTheFirstStep)
{
    Step& control = painted();
    set(num, 2);
    set(stepMode, 1);
    setBlock({0.5f, -0.5f, 1.0f, 0.0f});
    StepContext context(120, 60);
    control.draw(&context);
    const auto lines = linesOf(context, kLineRGBA);
    ASSERT_EQ(lines.size(), 4u);
    const auto& closing = lines.back();
    EXPECT_FLOAT_EQ(closing.b.x, closing.a.x + 25.0f);
    EXPECT_FLOAT_EQ(closing.b.y, 15.5f); // step 0's level
    ASSERT_EQ(context.polygon.size(), 4u + 3);
    EXPECT_FLOAT_EQ(context.polygon[5].y, 15.5f);
    EXPECT_FLOAT_EQ(context.polygon[6].y, 25.5f);
    // Circle dots of size 6 have radius 3 around the step's point.
    control.setProperty("dot shape", 0, "1");
    control.setProperty("dot size", 0, "6.0");
    StepContext round(120, 60);
    control.draw(&round);
    ASSERT_EQ(round.circles.size(), 4u);
    EXPECT_FLOAT_EQ(round.circles[0].second, 3.0f);
    EXPECT_FLOAT_EQ(round.circles[0].first.x, 5.0f);
    EXPECT_FLOAT_EQ(round.circles[0].first.y, 15.0f);
    picture(control, "generic_step_lines.png");
}

TEST_F(StepDrawing, BarsFillTheirCellLessOnePixel)
{
    struct Row
    {
        float width; // of the control
        float stepWidth;
        float barWidth;
    };
    for (const Row& row : {Row{138, 8, 7}, Row{42, 2, 1}})
    {
        SCOPED_TRACE(row.width);
        Step& control = painted({0, 0, row.width, 50});
        set(num, 11); // 16 steps
        setBlock({0.5f, -0.5f});
        StepContext context(200, 60);
        control.draw(&context);
        ASSERT_EQ(control.getStepWidth(), row.stepWidth);
        const auto lines = linesOf(context, kLineRGBA);
        ASSERT_EQ(lines.size(), 16u);
        EXPECT_FLOAT_EQ(lines[0].width, row.barWidth);
        EXPECT_FLOAT_EQ(lines[0].a.y, 25.5f); // a value above 0 starts below the centre
        EXPECT_FLOAT_EQ(lines[1].a.y, 24.5f);
        if (row.stepWidth >= 3)
        {
            EXPECT_FLOAT_EQ(lines[1].a.x, std::floor(5.0f + 8.0f + 0.5f) + 3.5f);
        }
    }
}

TEST_F(StepDrawing, MarksTheHoverMeterAndSelectedSteps)
{
    Step& control = painted({0, 0, 138, 50});
    set(num, 11);
    setBlock({0.5f, 0.5f, 0.5f, 0.5f});
    connect(control, Step::kMeterPort, run);
    set(run, 2.0f);
    control.timer();
    control.mouseEnter({}, at(1, 0, 8));
    StepContext context(200, 60);
    control.draw(&context);
    const auto meterBars = linesOf(context, kMeterRGBA);
    ASSERT_EQ(meterBars.size(), 2u); // the hover bar and the meter step's bar
    EXPECT_FLOAT_EQ(meterBars[0].a.x, std::floor(5.0f + 8.0f + 0.5f) + 3.5f);
    int32_t meterDots = 0;
    for (uint32_t c : context.rectColours)
        meterDots += c == kMeterRGBA ? 1 : 0;
    EXPECT_EQ(meterDots, 4) << "the meter step's dot, filled four times";

    // In stairs mode the selected steps' dots take "SelectDot".
    set(stepMode, 0);
    gesture(control, {at(3, 0, 8)}, 1);
    StepContext stairs(200, 60);
    control.draw(&stairs);
    int32_t selected = 0;
    for (uint32_t c : stairs.rectColours)
        selected += c == kSelectRGBA ? 1 : 0;
    EXPECT_EQ(selected, 1);
    set(stepMode, 2);
    picture(control, "generic_step_bars.png");
}

TEST_F(StepDrawing, AnUnknownStepModeIsLoggedAndDrawsOnlyTheFrame)
{
    Step& control = painted();
    set(stepMode, 7);
    qxr_test::LogCapture log;
    StepContext context(120, 60);
    control.draw(&context);
    EXPECT_TRUE(log.contains("unknown step mode in generic Step view"));
    EXPECT_EQ(linesOf(context, kLineRGBA).size(), 0u);
    EXPECT_EQ(linesOf(context, kDotRGBA).size(), 1u); // the centre line
}

TEST_F(StepDrawing, TheNeedleFadesItsTrailOfEight)
{
    info(waveVal)->minValue = 0.0f;
    Step& control = painted({0, 0, 110, 50});
    connect(control, Step::kWaveModePort, waveMode);
    connect(control, Step::kMeterPort, run);
    connect(control, Step::kWaveValPort, waveVal);
    info(run)->maxValue = 1.0f;
    set(waveMode, 0);
    set(waveVal, 1.0f);
    StepContext context(120, 60);
    for (int32_t k = 0; k < 8; ++k)
    {
        set(run, 0.1f * static_cast<float>(k + 1));
        control.timer();
        context.lines.clear();
        control.draw(&context);
    }
    // The centre line, seven trail needles and the current one.
    ASSERT_EQ(context.lines.size(), 9u);
    const auto& current = context.lines.back();
    EXPECT_FLOAT_EQ(current.a.y, 50.0f - 2.5f); // zero level of the range 0 .. 1
    EXPECT_FLOAT_EQ(current.b.y, 2.5f);         // a value of 1 at the top
    EXPECT_FLOAT_EQ(current.a.x, 2.5f + 105.0f * 0.8f);
    EXPECT_FLOAT_EQ(current.width, 2.0f);
    EXPECT_NEAR(context.lines[7].alpha, std::pow(0.7f, 7.0f), 1e-3f);
    EXPECT_NEAR(context.lines[1].alpha, 0.7f, 1e-3f);
    picture(control, "generic_step_needle.png");
}

// "Meter" and "WaveVal" unbound in the skin editor (or their bindings
// undone): the needle stands at the left at the zero level, as the skin
// read again shows it, not where the last values put it.
TEST_F(StepDrawing, UnbindingTheNeedlesValuesPutsItBackAtTheStart)
{
    Step& control = painted({0, 0, 110, 50});
    connect(control, Step::kWaveModePort, waveMode);
    connect(control, Step::kMeterPort, run);
    connect(control, Step::kWaveValPort, waveVal);
    info(run)->maxValue = 1.0f;
    set(waveMode, 0);
    set(waveVal, 0.5f);
    set(run, 0.6f);
    control.timer();
    control.connectParameterPort(Step::kMeterPort, nullptr);
    control.connectParameterPort(Step::kWaveValPort, nullptr);
    control.timer();
    StepContext context(120, 60);
    control.draw(&context);
    const auto& current = context.lines.back();
    EXPECT_FLOAT_EQ(current.a.x, 2.5f);
    EXPECT_FLOAT_EQ(current.b.y, current.a.y);
}

// What the editor draws stays inside its bounds, where its redraw covers
// it, at every editor scale: a needle whose meter or height runs past its
// range, and dots and lines a hand-written skin made larger than the
// inspector offers.
TEST_F(StepDrawing, NothingIsDrawnOutsideTheBounds)
{
    const AM_Rect at{20, 16, 128, 40};
    for (const float scale : {1.0f, 1.5f, 2.0f})
        for (const bool needle : {true, false})
        {
            SCOPED_TRACE(std::string(needle ? "needle" : "steps") + " at " + std::to_string(scale));
            Step& control = painted(at);
            control.setColour(nullptr, Step::kBackground);
            control.setColour(nullptr, Step::kBorder);
            set(num, 11);
            setBlock({1.0f, -1.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                      0.0f, 0.0f, 0.0f, -1.0f});
            if (needle)
            {
                connect(control, Step::kWaveModePort, waveMode);
                connect(control, Step::kMeterPort, run);
                connect(control, Step::kWaveValPort, waveVal);
                set(waveMode, 0);
                set(run, 1.5f); // half a width past the right edge
                set(waveVal, 4.0f);
                control.timer();
            }
            else
            {
                set(stepMode, 0);
                control.setProperty("dot size", 0, "40");
                control.setProperty("line width", 0, "30");
            }
            const auto device = [scale](float v) { return static_cast<int>(v * scale); };
            qxr_test::TestContext context(device(240), device(72));
            context.setScale(scale);
            for (int k = 0; k < 2; ++k) // the needle's trail
                control.draw(&context);
            EXPECT_TRUE(context.zeroOutside(
                [&](int x, int y)
                {
                    return x >= device(at.x) && x < device(at.x + at.w) && y >= device(at.y) &&
                           y < device(at.y + at.h);
                }));
        }
}

// Each mode at twice the default size over a sine with a selection and a
// meter step, for the eye.
TEST_F(StepDrawing, RendersEveryModeForTheEye)
{
    Step& control = painted({2, 2, 264, 136});
    connect(control, Step::kMeterPort, run);
    set(num, 11);
    std::vector<float> sine(16);
    for (int32_t i = 0; i < 16; ++i)
        sine[static_cast<size_t>(i)] = 0.9f * std::sin(6.2831853f * static_cast<float>(i) / 16.0f);
    setBlock(sine);
    set(run, 5.0f);
    control.timer();
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        set(stepMode, static_cast<float>(mode));
        const std::string name = "generic_step_large_mode" + std::to_string(mode) + ".png";
        picture(control, name.c_str());
    }
    connect(control, Step::kWaveModePort, waveMode);
    connect(control, Step::kWaveValPort, waveVal);
    set(waveMode, 0);
    for (int32_t k = 0; k < 8; ++k)
    {
        set(waveVal, 0.8f - 0.2f * static_cast<float>(k));
        set(run, 0.05f + 0.08f * static_cast<float>(k));
        control.timer();
        AM_AGG_Context scratch(270, 140);
        control.draw(&scratch);
    }
    picture(control, "generic_step_large_needle.png");
}

} // namespace
