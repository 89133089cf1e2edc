// What the data graph draws: the highlighted stretch of curve 0 in its two
// colours and widths, the spectrum's level and frequency labels, the curve
// names above their reference levels, its image at the editor's scale, and
// an image emptied with its data.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/Controls/DataGraphRig.h"
#include "AM_View/Controls/PictureCompare.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Notes each outline: where in the graph's points it starts, how many
// points, its width and the paint's colour word.
class StrokeContext : public qxr_test::MeasuringContext
{
public:
    using AM_Context::drawPolyline;
    explicit StrokeContext(const AM_Point* base) : MeasuringContext(10, 10), base(base) {}
    void drawPolyline(const AM_Point* points, int count, float width, bool) override
    {
        strokes.push_back({static_cast<int>(points - base), count, width,
                           getPaint() ? getPaint()->getRGBA() : 0u});
    }
    struct Stroke
    {
        int start;
        int count;
        float width;
        uint32_t rgba;
        bool operator==(const Stroke&) const = default;
    };
    std::vector<Stroke> strokes;

private:
    const AM_Point* base;
};

class DataGraphDrawing : public qxr_test::DataGraphRig
{
protected:
    void SetUp() override
    {
        DataGraphRig::SetUp();
        open();
        value = new AM_Colour(viewMan.get(), "value", 0x40FF60FF);
        value2 = new AM_Colour(viewMan.get(), "value2", 0xFFB040FF);
        marks = new AM_Colour(viewMan.get(), "marks", 0xC0C0C0FF);
        for (AM_Colour* c : {value, value2, marks})
            viewMan->addColour(c);
    }
    AM_Colour* value = nullptr;
    AM_Colour* value2 = nullptr;
    AM_Colour* marks = nullptr;
};

TEST_F(DataGraphDrawing, TheHighlightedStretchIsDrawnInValueBetweenTwoValue2Parts)
{
    AM_View_DataGraph& g = graph();
    bind(g, AM_View_DataGraph::kValuePort, curve);
    bind(g, AM_View_DataGraph::kMeterOnPort, on);
    bind(g, AM_View_DataGraph::kMeterOffPort, off);
    g.setColour(value, AM_View_DataGraph::kValueColour);
    g.setColour(value2, AM_View_DataGraph::kValue2Colour);
    g.setProperty("Line Width Graph", 0, "2");
    curves(1, 100, {std::vector<float>(100, 0.5f)});
    provider.setValue(on, 0.5f);
    provider.setValue(off, 0.25f);
    g.timer();
    StrokeContext context(g.getPoints());
    g.drawPolylinePaths(&context);
    const std::vector<StrokeContext::Stroke> expected = {
        {0, 26, 1.0f, 0xFFB040FF}, {25, 25, 2.0f, 0x40FF60FF}, {49, 51, 1.0f, 0xFFB040FF}};
    EXPECT_EQ(context.strokes, expected);
}

TEST_F(DataGraphDrawing, LevelLabelsFillTheRowsThatLeaveRoomForTheirText)
{
    spectrumBlock(2048, 48000.0f, 1024.0f);
    for (const auto& [size, texts] :
         {std::pair<const char*, std::vector<std::string>>{
              "9", {"+24", "+18", "+12", "+6", "0", "-6", "-12", "-18"}},
          {"12", {"+24", "+12", "0", "-12"}}})
    {
        AM_View_DataGraph& g = graph({0, 0, 400, 100});
        bind(g, AM_View_DataGraph::kSpectrumPort, spectrum);
        g.setColour(marks, AM_View_DataGraph::kMarksColour);
        g.setProperty("FontSize", 0, size);
        qxr_test::MeasuringContext context(10, 10);
        g.drawLabels(&context);
        std::vector<std::string> levels;
        for (size_t i = 0; i < context.drawn.size(); ++i)
        {
            if (context.places[i].x < 300)
                continue;
            levels.push_back(context.drawn[i]);
            EXPECT_EQ(context.places[i].x, 400.0f - 30.0f - 2.0f) << "right of a 3-letter column";
        }
        EXPECT_EQ(levels, texts) << "font size " << size;
    }
}

TEST_F(DataGraphDrawing, FrequencyLabelsAreWrittenInHertzOrTenthsOfKilohertz)
{
    spectrumBlock(2048, 48000.0f, 1024.0f);
    AM_View_DataGraph& g = graph({0, 0, 400, 100});
    bind(g, AM_View_DataGraph::kSpectrumPort, spectrum);
    g.setColour(marks, AM_View_DataGraph::kMarksColour);
    g.renderGraph(true);
    qxr_test::MeasuringContext context(10, 10);
    g.drawLabels(&context);
    int hertz = 0;
    int kilohertz = 0;
    for (int32_t j = 0; j < g.getLabelCount(); ++j)
    {
        const float f = g.getLabelFrequency(j);
        char text[32];
        if (f >= 1000.0f)
        {
            std::snprintf(text, sizeof text, "%d.%dk", static_cast<int>(f) / 1000,
                          static_cast<int>(f) % 1000 / 100);
            ++kilohertz;
        }
        else
        {
            std::snprintf(text, sizeof text, "%d", static_cast<int>(f));
            ++hertz;
        }
        EXPECT_NE(std::find(context.drawn.begin(), context.drawn.end(), text), context.drawn.end())
            << text;
    }
    EXPECT_GT(hertz, 0);
    EXPECT_GT(kilohertz, 0);
}

TEST_F(DataGraphDrawing, CurveNamesStandAboveTheirReferenceLevels)
{
    AM_View_DataGraph& g = graph({0, 0, 101, 51});
    bind(g, AM_View_DataGraph::kValuePort, curve);
    curves(2, 10, {std::vector<float>(10, 0.5f), std::vector<float>(10, 0.2f)});
    put<float>(curve, 144, {0.25f, 0.5f});
    std::memcpy(provider.block(curve).data() + 16, "Level", 6);
    g.setProperty("Label Position", 0, "2");
    g.renderGraph(true);
    qxr_test::MeasuringContext context(10, 10);
    g.drawLabels(&context);
    ASSERT_EQ(context.drawn, (std::vector<std::string>{"Level"})) << "the unnamed curve has none";
    EXPECT_FLOAT_EQ(context.places[0].x, 20.0f);
    EXPECT_FLOAT_EQ(context.places[0].y, 0.75f * 50.0f + 0.5f - 16.0f);
    EXPECT_FLOAT_EQ(context.places[0].w, 61.0f);
    EXPECT_FLOAT_EQ(context.places[0].h, 12.0f);
}

// The rows of an image that hold any painted pixel: first and last.
std::pair<int, int> paintedRows(const AM_AGG_Context& image)
{
    const uint8_t* pixels = image.getPixels();
    const int w = image.getWidth();
    const auto stride = 4u * static_cast<size_t>(std::max(image.getStride(), w));
    int first = -1, last = -1;
    for (int y = 0; pixels && y < image.getHeight(); ++y)
        for (int x = 0; x < w; ++x)
            if (pixels[static_cast<size_t>(y) * stride + 4u * static_cast<size_t>(x) + 3] != 0)
            {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
    return {first, last};
}

TEST_F(DataGraphDrawing, TheImageFollowsTheEditorsScaleAcrossTheWholeGraph)
{
    // The view menu rescales the open editor: the graph's image must then
    // draw at the new scale, not at the old one into a resized image (a
    // trace drawn too small at a larger scale, cut off at a smaller one).
    AM_View_DataGraph& g = graph({0, 0, 200, 100});
    bind(g, AM_View_DataGraph::kValuePort, curve);
    g.setColour(value, AM_View_DataGraph::kValueColour);
    curves(1, 100, {std::vector<float>(100, 0.5f)});
    g.renderGraph(true);
    ASSERT_NE(g.getImage(), nullptr);
    const std::pair<int, int> atOne = paintedRows(*g.getImage());
    ASSERT_GE(atOne.first, 0);
    for (const float scale : {1.5f, 0.8f})
    {
        viewMan->setScale(scale);
        g.renderGraph(true);
        const AM_AGG_Context& image = *g.getImage();
        EXPECT_EQ(image.getWidth(), static_cast<int>(200 * scale)) << scale;
        EXPECT_EQ(image.getHeight(), static_cast<int>(100 * scale)) << scale;
        EXPECT_FLOAT_EQ(image.getScale(), scale);
        const std::pair<int, int> rows = paintedRows(image);
        EXPECT_NEAR(rows.first, atOne.first * scale, 1.5) << scale;
        EXPECT_NEAR(rows.second, atOne.second * scale, 1.5) << scale;
    }
}

// The image lands on the window one image pixel on one window pixel at
// every scale, also where a graph of odd size ends within a pixel at 150 %
// (201 units, 301.5 pixels): there its 301 whole pixels were stretched over
// the half pixel more, which blurred the trace and the border.
TEST_F(DataGraphDrawing, TheImageIsShownUnstretchedAtEveryScaleAndSize)
{
    auto* border = new AM_Colour(viewMan.get(), "border", 0xFFFFFFFF);
    viewMan->addColour(border);
    std::vector<float> wave(100);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = 0.5f + 0.4f * std::sin(static_cast<float>(i) * 0.2f);
    curves(1, 100, {wave});
    for (const AM_Rect bounds : {AM_Rect{10, 10, 200, 100}, AM_Rect{10, 10, 201, 101}})
        for (const float scale : {1.0f, 1.5f, 2.0f})
        {
            SCOPED_TRACE(std::to_string(bounds.w) + " at " + std::to_string(scale));
            viewMan->setScale(scale);
            AM_View_DataGraph& g = graph(bounds);
            bind(g, AM_View_DataGraph::kValuePort, curve);
            g.setColour(value, AM_View_DataGraph::kValueColour);
            g.setColour(border, AM_View_DataGraph::kBorderColour);
            g.renderGraph(true);
            const AM_AGG_Context* image = g.getImage();
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->getWidth(), static_cast<int>(bounds.w * scale));
            const int w = static_cast<int>(230 * scale), h = static_cast<int>(130 * scale);
            AM_AGG_Context window(w, h);
            window.setScale(scale, static_cast<float>(w), static_cast<float>(h));
            window.clear();
            g.draw(&window);
            const int corner = static_cast<int>(10 * scale);
            EXPECT_EQ(qxr_test::pixelsUnlikePicture(window, *image, corner, corner, 0,
                                                    image->getHeight()),
                      0);
            if (scale == 1.5f && bounds.w == 201)
            {
                EXPECT_TRUE(
                    qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/data_graph_odd_150.png",
                                       window.getPixels(), w, h));
            }
        }
}

// A module whose data goes empty (its curves marked empty, its points all
// out of range) leaves an empty graph, not its last trace standing; the
// graph keeps asking for data at every tick.
TEST_F(DataGraphDrawing, AGraphWhoseDataGoesEmptyShowsNoOldTrace)
{
    struct Case
    {
        int32_t port;
        int32_t parameter;
        std::function<void(float)> fill;
    };
    const Case cases[] = {
        {AM_View_DataGraph::kValuePort, curve,
         [this](float v) { curves(1, 100, {std::vector<float>(100, v)}); }},
        {AM_View_DataGraph::kPointsPort, cloud,
         [this](float v) { put<float>(cloud, 0, std::vector<float>(200, v * 100.0f)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.port);
        AM_View_DataGraph& g = graph({0, 0, 200, 100});
        bind(g, c.port, c.parameter);
        g.setColour(value, AM_View_DataGraph::kValueColour);
        c.fill(0.5f);
        g.renderGraph(true);
        ASSERT_NE(g.getImage(), nullptr);
        ASSERT_GE(paintedRows(*g.getImage()).first, 0);
        c.fill(c.port == AM_View_DataGraph::kValuePort ? AM_View_DataGraph::kEmptyCurve : 1.0f);
        g.renderGraph(true);
        EXPECT_EQ(paintedRows(*g.getImage()).first, -1);
        EXPECT_TRUE(g.isDirty());
    }
}

} // namespace
