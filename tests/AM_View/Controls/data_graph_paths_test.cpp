// The data graph's path builders over a fake engine: the scope's levels,
// the spectrum's labels, power table, defaults, rate and range checks and
// its clamps, the horizontal curves in their four styles with separators,
// highlight and clamps, the point cloud, the trail recolouring, and a
// picture of each graph in each mode for a look.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/DataGraphRig.h"
#include "AudioModulesFrame/foundation/AM_math.h"
#include "AudioModulesFrame/framework/AM_FFT.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;

// Fixture for the tests of point building. A test writes raw bytes into the fake provider's blocks
// with put() at byte offsets, calls renderGraph(true) and reads back points, labels or pixels
// through the graph's getters. Nothing is compared with a stored picture: expected positions are
// worked out in the test from the control's size.
class DataGraphPaths : public qxr_test::DataGraphRig
{
protected:
    // The base must be set up first, as open() builds the editor on what the rig prepared. Opening
    // here spares each test the call, since all of them manage with the default view manager.
    void SetUp() override
    {
        DataGraphRig::SetUp();
        open();
    }
    // Makes a graph of the given size and connects one port to one parameter. The connected data
    // port decides which path builder runs, so the size and the port together fix what a test can
    // expect. Without a rectangle the graph is 200 wide and 100 high, the size assumed by the
    // pixel arithmetic in the tests that pass none.
    AM_View_DataGraph& bound(int32_t port, int32_t parameter, const AM_Rect& r = {0, 0, 200, 100})
    {
        AM_View_DataGraph& g = graph(r);
        bind(g, port, parameter);
        return g;
    }
};

// The whole block is filled with one byte value, so each of the 512 points must have the same
// height and only x varies along the curve.
TEST_F(DataGraphPaths, TheScopeMapsEachByteThroughTheLevelTable)
{
    AM_View_DataGraph& g = bound(AM_View_DataGraph::kScopePort, trace);
    // Level 0 lies at the bottom edge and 255 at the top, so y = 100 - byte * 100 / 255. For 51, a
    // fifth of 255, that is 100 - 20 = 80.
    for (const auto& [byte, y] : {std::pair<uint8_t, float>{0, 100.0f}, {255, 0.0f}, {51, 80.0f}})
    {
        put<uint8_t>(trace, 0, std::vector<uint8_t>(512, byte));
        g.renderGraph(true);
        ASSERT_EQ(g.getCurve(0).pointCount, 512);
        EXPECT_EQ(g.getDrawMode(), 1);
        for (int32_t i : {0, 255, 511})
        {
            // The 511 intervals span the width less 2 pixels on each side: point 0 is at 2, point
            // 255 at about 99.81 and point 511 at 198.
            EXPECT_FLOAT_EQ(g.getPoints()[i].x, 2.0f + static_cast<float>(i) * 196.0f / 511.0f);
            EXPECT_NEAR(g.getPoints()[i].y, y, 1e-4) << static_cast<int>(byte);
        }
    }
}

// Covers both ends of the label count: a graph too narrow for a label, where the count is 0 and
// the sentinel is the first entry, and graphs wide enough to reach the limit of 32.
TEST_F(DataGraphPaths, SpectrumLabelsAreSpacedByTheWidthWithASentinel)
{
    spectrumBlock(2048, 48000.0f, 1024.0f);
    for (const auto& [width, count] :
         {std::pair<float, int32_t>{400, 17}, {22, 0}, {759, 32}, {1200, 32}})
    {
        AM_View_DataGraph& g =
            bound(AM_View_DataGraph::kSpectrumPort, spectrum, {0, 0, width, 100});
        g.renderGraph(true);
        ASSERT_EQ(g.getLabelCount(), count) << width;
        // Labels are placed in columns, not pixels, and there are at most 1024 columns. For width
        // 400 the 17 labels are about 23.5 columns apart, each in the middle of its share: label 0
        // at floor(11.76 + 0.5) = 12 and label 16 at floor(388.24 + 0.5) = 388.
        const int32_t columns = std::min(static_cast<int32_t>(width), 1024);
        for (int32_t j = 0; j < count; ++j)
            EXPECT_EQ(g.getLabelX(j),
                      static_cast<int32_t>(
                          std::floor((static_cast<float>(j) + 0.5f) * static_cast<float>(columns) /
                                         static_cast<float>(count) +
                                     0.5f)))
                << width << " label " << j;
        // The entry after the last label is 100000, beyond any column, so a loop that walks the
        // columns and waits for the next label position stops matching without a separate count
        // check.
        EXPECT_EQ(g.getLabelX(count), 100000);
        EXPECT_EQ(g.getCurve(0).pointCount, columns + 1) << "at most 1024 columns";
    }
}

// Up to 1024 pixels a column is one pixel wide and the stretch has no effect; the two larger
// widths are the ones where the curve and the labels could drift apart if only one of them were
// scaled.
TEST_F(DataGraphPaths, ASpectrumWiderThanItsColumnsStretchesCurveAndLabelsOverTheWidth)
{
    spectrumBlock(2048, 48000.0f, 1024.0f);
    auto* marks = new AM_Colour(viewMan.get(), "marks", 0xC0C0C0FF);
    viewMan->addColour(marks);
    for (const float width : {400.0f, 1024.0f, 1200.0f, 2000.0f})
    {
        AM_View_DataGraph& g =
            bound(AM_View_DataGraph::kSpectrumPort, spectrum, {0, 0, width, 100});
        g.setColour(marks, AM_View_DataGraph::kMarksColour);
        g.renderGraph(true);
        const int32_t columns = std::min(static_cast<int32_t>(width), 1024);
        // Pixels per column: 1 for widths 400 and 1024, 1.171875 for 1200 and 1.953125 for 2000.
        const float perColumn = width / static_cast<float>(columns);
        ASSERT_EQ(g.getCurve(0).pointCount, columns + 1);
        // Point 0 is an extra lead-in, so column i is point i + 1 and the last column, columns -
        // 1, is point number columns. Its x is (columns - 1) * perColumn = width - perColumn, for
        // example 1198.83 at width 1200.
        EXPECT_FLOAT_EQ(g.getPoints()[columns].x, width - perColumn)
            << "the curve ends at the edge";
        // The context records the rectangle of each text drawn into it, so the test can check
        // label positions without rendering glyphs.
        qxr_test::MeasuringContext context(10, 10);
        g.drawLabels(&context);
        size_t drawn = 0;
        for (int32_t j = 0; j < g.getLabelCount(); ++j)
        {
            const float f = g.getLabelFrequency(j);
            // Labels outside 0 to 20000 Hz are not drawn and leave no rectangle. Skipping them
            // here keeps the index drawn in step with context.places; the negated form skips a NaN
            // frequency as well.
            if (!(f > 0.0f && f < 20000.0f))
                continue;
            // Stops the test before it reads past the recorded rectangles if fewer labels were
            // drawn than expected.
            ASSERT_LT(drawn, context.places.size());
            const AM_Rect& r = context.places[drawn++];
            // The label's centre is compared, not its left edge, so the text's measured width does
            // not matter. At width 1200 label 0 is in column 16 and must be centred at 16 *
            // 1.171875 = 18.75.
            EXPECT_FLOAT_EQ(r.x + r.w / 2.0f, static_cast<float>(g.getLabelX(j)) * perColumn)
                << width << " label " << j << " sits over its column";
        }
        // Without a minimum the loop above would also pass if every label had been skipped.
        EXPECT_GT(drawn, 10u) << width;
    }
}

// Equal bins take the frequency mapping out of the picture: whichever bins a column reads, its
// level is the same, so the test isolates the conversion from level to y.
TEST_F(DataGraphPaths, AFlatSpectrumGivesOneLevelMappedByTheScale)
{
    AM_View_DataGraph& g = bound(AM_View_DataGraph::kSpectrumPort, spectrum, {0, 0, 400, 100});
    // r = 1024 in every bin: P = (1024 / 2048)^2 = 0.25 and the level of its
    // root, 0.5, is -6.04 dB.
    spectrumBlock(2048, 48000.0f, 1024.0f);
    g.renderGraph(true);
    const float level = AM_math::gainToDb(0.5f);
    // The scale puts 48 dB on 91 of the 100 pixels, k = 1.896 pixels per dB, and top = 36.5 is the
    // y of 0 dB. Level 24 lands at -9, above the control, and level -24 at 82. The flat level of
    // about -6 dB therefore lies near y = 47.9.
    const float k = (100.0f - 9.0f) / 48.0f;
    const float top = (48.0f - 24.0f) * k - 9.0f;
    ASSERT_EQ(g.getCurve(0).pointCount, 401);
    // Column x is point x + 1 because of the lead-in point; 399 is the last column and the last of
    // the 401 points.
    for (int32_t x : {0, 1, 200, 399})
    {
        EXPECT_NEAR(g.getColumnLevel(x), level, 1e-3) << x;
        EXPECT_NEAR(g.getPoints()[x + 1].y, top - k * level, 1e-3) << x;
        EXPECT_FLOAT_EQ(g.getPoints()[x + 1].x, static_cast<float>(x));
    }
    // The lead-in point repeats the first column's height, so the line enters the graph level.
    EXPECT_FLOAT_EQ(g.getPoints()[0].y, g.getPoints()[1].y);
    // The labels' frequencies follow the sweep from 50 Hz up.
    EXPECT_GT(g.getLabelFrequency(0), 50.0f);
    EXPECT_LT(g.getLabelFrequency(16), 21000.0f);
    EXPECT_GT(g.getLabelFrequency(16), g.getLabelFrequency(15));
}

// Checks the offset between the rows of the block and the bins: the rows start at bin 1, so bin k
// is element k - 1. The header takes 12 bytes and the real row 4 * 1024 bytes, which puts the
// imaginary row at 4108.
TEST_F(DataGraphPaths, ThePowerTableTakesTheBinBeforeEachColumn)
{
    AM_View_DataGraph& g = bound(AM_View_DataGraph::kSpectrumPort, spectrum, {0, 0, 400, 100});
    spectrumBlock(2048, 48000.0f, 0.0f);
    // Bin 600 (about 14 kHz) alone: r[599] and i[599] make P[600].
    put<float>(spectrum, 12 + 4 * 599, {1024.0f});
    // Both parts are set so that a row read at a wrong offset shows in the result: P[600] = 0.25 +
    // 0.25 = 0.5, whereas the real part alone would give 0.25.
    put<float>(spectrum, 4108 + 4 * 599, {1024.0f});
    g.renderGraph(true);
    // The search covers every column, so the test need not know which one bin 600 falls into. Near
    // 14 kHz a column is about 214 Hz wide and spans some nine bins of 23.4 Hz; an average over
    // them would lie well below the expected level of about -3 dB.
    float loudest = -1000.0f;
    for (int32_t x = 0; x < 400; ++x)
        loudest = std::max(loudest, g.getColumnLevel(x));
    EXPECT_NEAR(loudest, AM_math::gainToDb(std::sqrt(0.5f)), 1e-3);
}

// Runs the chain from signal to column level with a real transform, to show that bins, sample rate
// and transform size combine to the right frequency. The checks are relative, on the position of
// the peak and its distance to the rest, so they do not depend on the absolute level.
TEST_F(DataGraphPaths, ASinesSpectrumPeaksAtItsFrequencyAtEveryTransformSizeAndRate)
{
    // The product's transform of a Hann-windowed sine, its bins 1 .. 1023
    // (as many as the transform has) in the block's real and imaginary rows.
    AM_FFT fft;
    const float width = 400.0f;
    AM_View_DataGraph& g = bound(AM_View_DataGraph::kSpectrumPort, spectrum, {0, 0, width, 100});
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    for (int32_t order = AM_FFT::kMinOrder; order <= AM_FFT::kMaxOrder; ++order)
        for (const float rate : {44100.0f, 48000.0f, 96000.0f})
            for (const float hertz : {440.0f, 1000.0f, 5000.0f, 15000.0f})
            {
                const int32_t n = 1 << order;
                // A block holds bins up to 1023, and a transform of n points has n / 2 of them, so
                // short transforms fill only the start of the rows.
                const int32_t bins = std::min(n / 2, 1024);
                // With 4096 points at 48 kHz the last bin stored would be 1023 * 11.72 = 11988 Hz,
                // so a sine at 15 kHz could not appear in the block and the case is skipped.
                if (hertz >= static_cast<float>(bins - 1) * rate / static_cast<float>(n))
                    continue; // beyond the bins a block holds
                // The Hann window confines a sine to a narrow main lobe. Without it a frequency
                // that falls between two bins would leak across the spectrum and the 30 dB check
                // below could not hold.
                std::vector<float> signal(static_cast<size_t>(n));
                for (int32_t i = 0; i < n; ++i)
                    signal[static_cast<size_t>(i)] =
                        std::sin(kTwoPi * hertz * static_cast<float>(i) / rate) *
                        (0.5f -
                         0.5f * std::cos(kTwoPi * static_cast<float>(i) / static_cast<float>(n)));
                std::vector<float> packed(static_cast<size_t>(n));
                fft.forwardFFT(order, signal.data(), packed.data());
                // Both rows are written at full length on each pass. The zeros behind the last bin
                // overwrite what a longer transform or an earlier frequency left in the shared
                // block.
                std::vector<float> real(1024, 0.0f);
                std::vector<float> imaginary(1023, 0.0f);
                for (int32_t k = 1; k < bins; ++k)
                {
                    // The transform returns its output in two halves, real parts at k and
                    // imaginary parts at n / 2 + k. The loop starts at bin 1 because the block has
                    // no place for bin 0.
                    real[static_cast<size_t>(k - 1)] = packed[static_cast<size_t>(k)] * 1024.0f;
                    imaginary[static_cast<size_t>(k - 1)] =
                        packed[static_cast<size_t>(n / 2 + k)] * 1024.0f;
                }
                put<int32_t>(spectrum, 0, {n});
                put<float>(spectrum, 4, {rate});
                put<float>(spectrum, 12, real);
                put<float>(spectrum, 4108, imaginary);
                g.renderGraph(true);
                // Column x shows 50 Hz x (21 kHz / 50 Hz)^(x / width).
                const auto shownAt = [&](int32_t x)
                { return 50.0f * std::pow(21000.0f / 50.0f, static_cast<float>(x) / width); };
                int32_t peak = 0;
                for (int32_t x = 1; x < static_cast<int32_t>(width); ++x)
                    if (g.getColumnLevel(x) > g.getColumnLevel(peak))
                        peak = x;
                // Off by at most half a bin and two columns; one peak: 30 dB lower
                // wherever the window's main lobe (two bins each side) ends.
                const float bin = rate / static_cast<float>(n);
                // Two columns expressed in Hz at the sine's frequency: the factor is 420^(2 / 400)
                // - 1 = 0.0307, so 30.7 Hz at 1 kHz. With 2048 points at 48 kHz a bin is 23.4 Hz
                // and the tolerance for the peak becomes 11.7 + 30.7 = 42.4 Hz.
                const float columns = hertz * (std::pow(21000.0f / 50.0f, 2.0f / width) - 1.0f);
                EXPECT_NEAR(shownAt(peak), hertz, 0.5f * bin + columns)
                    << n << " points at " << rate << " Hz";
                float loudestElsewhere = -1000.0f;
                // Four bins and two columns clear the main lobe with room to spare, so what is
                // left is side lobes; for the example above, columns more than about 124 Hz from
                // the sine.
                for (int32_t x = 0; x < static_cast<int32_t>(width); ++x)
                    if (std::fabs(shownAt(x) - hertz) > 4.0f * bin + columns)
                        loudestElsewhere = std::max(loudestElsewhere, g.getColumnLevel(x));
                EXPECT_LT(loudestElsewhere, g.getColumnLevel(peak) - 30.0f)
                    << n << " points at " << rate << " Hz, " << hertz << " Hz";
            }
}

// Three ways for the block to be unusable: no memory, a sample rate out of bounds and a transform
// size of zero. Each must end in the same flat curve at about -3 dB. The blocks of the last two
// cases hold zeros, so that level can only come from the default and not from the data.
TEST_F(DataGraphPaths, AMissingOrUnusableSpectrumBlockDrawsTheFlatDefault)
{
    const float flat = AM_math::gainToDb(std::sqrt(0.5f));
    AM_View_DataGraph& g = bound(AM_View_DataGraph::kSpectrumPort, spectrum);
    {
        LogCapture log;
        // Makes the provider withhold the block for this render only; the entry is removed before
        // the next case, which needs the block back.
        provider.missing.insert(spectrum);
        g.renderGraph(true);
        provider.missing.clear();
        EXPECT_TRUE(log.contains("Spectrum = NULL"));
        EXPECT_NEAR(g.getColumnLevel(100), flat, 1e-3);
    }
    {
        LogCapture log;
        spectrumBlock(2048, 8000.0f, 0.0f);
        // The message is limited to one in 101 renders, since a graph with a bad rate would
        // otherwise fill the log at the timer's pace. Exactly 101 renders must therefore log it
        // once.
        for (int i = 0; i < 101; ++i)
            g.renderGraph(true);
        EXPECT_EQ(
            qxr_test::occurrences(
                log.text(), "sample rate 8000 in spectrum out of bounds. Set to 44k1 default."),
            1u)
            << "once per 101";
        EXPECT_NEAR(g.getColumnLevel(100), flat, 1e-3);
    }
    {
        LogCapture log;
        spectrumBlock(0, 48000.0f, 0.0f);
        g.renderGraph(true);
        EXPECT_TRUE(log.contains("transform size 0 in spectrum is not positive")) << log.text();
        EXPECT_NEAR(g.getColumnLevel(100), flat, 1e-3);
        // A size of zero must not reach the arithmetic that turns frequencies into bins, where it
        // could leave points that are not finite.
        EXPECT_TRUE(std::isfinite(g.getPoints()[50].y));
    }
}

// An out-of-range bin position is handled differently from an unusable block: the render gives up
// before touching the points, so the picture freezes and does not jump to the flat default.
TEST_F(DataGraphPaths, AnInvalidBinRangeKeepsTheLastPath)
{
    AM_View_DataGraph& g = bound(AM_View_DataGraph::kSpectrumPort, spectrum);
    spectrumBlock(2048, 48000.0f, 1024.0f);
    g.renderGraph(true);
    const float before = g.getPoints()[100].y;
    LogCapture log;
    // 50 Hz is bin 1067 of a 1 048 576-point transform: above 500.
    spectrumBlock(1 << 20, 48000.0f, 0.0f);
    g.renderGraph(true);
    // The start bin is 50 * 1048576 / 48000 = 1092.27, the number in the message.
    EXPECT_TRUE(log.contains("startBin 1092.27, endBin")) << log.text();
    EXPECT_EQ(g.getCurve(0).pointCount, 201);
    // Exact equality is intended: the point must be untouched, not merely computed again to a
    // similar value. The new block holds zeros, so a recomputed curve would lie elsewhere.
    EXPECT_EQ(g.getPoints()[100].y, before);
}

TEST_F(DataGraphPaths, ASpectrumDescriptorShrunkAfterConnectionIsRefusedAtComputation)
{
    AM_View_DataGraph& g = bound(AM_View_DataGraph::kSpectrumPort, spectrum);
    // The descriptor's maximum serves as the block's size here. It is reduced after the port was
    // connected, so the check made at connection has already passed and only a second one before
    // the computation can keep it from reading past the smaller block.
    provider.getParamInfo(spectrum, false)->maxValue = 4096;
    LogCapture log;
    g.renderGraph(true);
    EXPECT_TRUE(log.contains("AM_View_DataGraph " + std::string(g.getName()) +
                             " Param 3 / Spctrm is wrong type"))
        << log.text();
    EXPECT_EQ(g.getCurve(0).pointCount, 0);
}

// Two curves share one point array. The test fixes how they are laid out in it, which the drawing
// relies on to lift the pen between curves.
TEST_F(DataGraphPaths, PlainCurvesEndInSeparatorsAndAnEmptyCurveHasNoPoints)
{
    AM_View_DataGraph& g = bound(AM_View_DataGraph::kValuePort, curve, {0, 0, 101, 51});
    // A ramp from 0 to 1, so the first point must lie at the bottom and the last at the top.
    std::vector<float> first(100);
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<float>(i) / 99.0f;
    std::vector<float> empty(100, 0.5f);
    // A first value of -10000 marks a curve as empty. The other 99 values are valid on purpose:
    // they must be ignored.
    empty[0] = -10000.0f;
    curves(2, 100, {first, empty});
    // Reference values, one per curve; a negative one means that the curve has none and is passed
    // on unchanged as -1.
    put<float>(curve, 144, {0.25f, -1.0f});
    // Six bytes, so the terminating zero is written along with the five letters.
    std::memcpy(provider.block(curve).data() + 16, "Level", 6);
    g.renderGraph(true);
    ASSERT_EQ(g.getCurveCount(), 2);
    EXPECT_EQ(g.getCurve(0).pointCount, 100);
    EXPECT_EQ(g.getCurve(1).pointCount, 0);
    // Curve 0 takes points 0 to 99 and its separator 100. The empty curve adds no points but still
    // gets a separator of its own, at 101.
    EXPECT_EQ(g.getCurve(1).firstPoint, 101) << "past curve 0 and its separator";
    EXPECT_TRUE(isPathSeparator(g.getPoints()[100]));
    EXPECT_TRUE(isPathSeparator(g.getPoints()[101]));
    // Values are spread over width - 1 = 100 and height - 1 = 50 pixels and shifted by half a
    // pixel: x runs from 0.5 to 100.5, and value 0 is at y = 50.5, value 1 at 0.5. The reference
    // 0.25 gives 0.75 * 50 + 0.5 = 38.
    EXPECT_FLOAT_EQ(g.getPoints()[0].x, 0.5f);
    EXPECT_FLOAT_EQ(g.getPoints()[99].x, 100.5f);
    EXPECT_FLOAT_EQ(g.getPoints()[0].y, 50.5f);
    EXPECT_FLOAT_EQ(g.getPoints()[99].y, 0.5f);
    EXPECT_FLOAT_EQ(g.getCurve(0).referenceY, 0.75f * 50.0f + 0.5f);
    EXPECT_EQ(g.getCurve(1).referenceY, -1.0f);
    EXPECT_STREQ(g.getCurve(0).name, "Level");
    EXPECT_EQ(g.getDrawMode(), 1);
}

TEST_F(DataGraphPaths, TheHighlightRunsFromTheOffToTheOnPosition)
{
    AM_View_DataGraph& g = bound(AM_View_DataGraph::kValuePort, curve);
    bind(g, AM_View_DataGraph::kMeterOnPort, on);
    bind(g, AM_View_DataGraph::kMeterOffPort, off);
    curves(1, 100, {std::vector<float>(100, 0.5f)});
    provider.setValue(on, 0.5f);
    provider.setValue(off, 0.25f);
    // The two port values are fractions of the curve: of 100 values, 0.25 gives index 25 and 0.5
    // gives 50. They become point indices, so the highlight follows the curve's own points.
    g.timer();
    EXPECT_EQ(g.getHighlightLast(), 50);
    EXPECT_EQ(g.getHighlightFirst(), 25);
}

TEST_F(DataGraphPaths, AMinMaxBandHasTwoPointsPerStepAroundTheWindow)
{
    AM_View_DataGraph& g = bound(AM_View_DataGraph::kValuePort, curve, {0, 0, 401, 100});
    g.setProperty("PolygonLine", 0, "1");
    // Half a pixel per step on 400 usable pixels makes 800 steps, and with a top and a bottom
    // point for each 1600 points.
    g.setProperty("xResolution", 0, "0.5");
    g.setProperty("AverageFactor", 0, "7");
    g.setProperty("Poly Yoff", 0, "1");
    std::vector<float> values(1000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 0.5f + 0.4f * std::sin(static_cast<float>(i) * 0.05f);
    curves(1, 1000, {values});
    g.renderGraph(true);
    ASSERT_EQ(g.getCurve(0).pointCount, 1600);
    EXPECT_EQ(g.getDrawMode(), 2);
    // The band is one closed outline: points 0 to 799 are the top edge from left to right, 800 to
    // 1599 the bottom edge from right to left. Step s therefore has its partner at 1599 - s. A
    // bottom edge in the same direction as the top would make the outline cross itself.
    const AM_Point* p = g.getPoints();
    EXPECT_FLOAT_EQ(p[0].x, 0.5f);
    EXPECT_FLOAT_EQ(p[799].x, 0.5f + 799 * 0.5f);
    EXPECT_FLOAT_EQ(p[800].x, 0.5f + 799 * 0.5f) << "the bottom edge runs back";
    EXPECT_FLOAT_EQ(p[1599].x, 0.5f);
    // The inequality is strict: the band needs some height at each step, or it would vanish where
    // the curve is flat.
    for (int32_t s = 0; s < 800; ++s)
        EXPECT_LT(p[s].y, p[1599 - s].y) << "the top lies above the bottom at step " << s;
    EXPECT_TRUE(isPathSeparator(p[1600]));
}

// With constant data the band's height comes from the smoothing and the line width alone, so the
// kernel can be read off the first columns.
TEST_F(DataGraphPaths, SmoothedBandsWidenByTheirKernels)
{
    // Four pairs per pixel on a 101 x 101 control: d = 3, each column
    // covers a third of a pixel. With "Line Width Normal" 2 the bands of
    // constant data spread by the kernel's taps as the ring fills.
    struct Row
    {
        const char* style;
        float halfWidths[4];
    };
    // Half of the band's height in the first four columns, for styles 2 and 3. Both grow to 2, the
    // line width set below; style 3 starts much thinner, at 0.3.
    for (const Row& row : {Row{"2", {1.0f, 1.0f, 2.0f, 2.0f}}, Row{"3", {0.3f, 0.3f, 1.5f, 2.0f}}})
    {
        AM_View_DataGraph& g = bound(AM_View_DataGraph::kValuePort, curve, {0, 0, 101, 101});
        g.setProperty("PolygonLine", 0, row.style);
        g.setProperty("Line Width Normal", 0, "2");
        // 800 values are 400 pairs on 100 usable pixels, and the constant 0.5 puts the band's
        // centre at 0.5 * 100 + 0.5 = 50.5.
        curves(1, 800, {std::vector<float>(800, 0.5f)});
        g.renderGraph(true);
        const int32_t count = g.getCurve(0).pointCount;
        // More than eight points are needed, or the four top points and their four partners
        // counted from the end would overlap.
        ASSERT_GT(count, 8) << row.style;
        EXPECT_EQ(count % 2, 0);
        const AM_Point* p = g.getPoints();
        for (int32_t c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(p[c].y, 50.5f - row.halfWidths[c], 1e-3) << row.style << " column " << c;
            EXPECT_NEAR(p[count - 1 - c].y, 50.5f + row.halfWidths[c], 1e-3)
                << row.style << " column " << c;
        }
    }
}

// The opposite case of the test before: 40 values are 20 pairs on 200 pixels, fewer than one per
// pixel. The band then uses one column per pair, 20 columns with two points each, and the
// smoothing must not push it over the edges.
TEST_F(DataGraphPaths, ASparseSmoothedBandStaysInsideTheControl)
{
    AM_View_DataGraph& g = bound(AM_View_DataGraph::kValuePort, curve, {0, 0, 201, 101});
    g.setProperty("PolygonLine", 0, "2");
    curves(1, 40, {std::vector<float>(40, 0.5f)});
    g.renderGraph(true);
    const int32_t count = g.getCurve(0).pointCount;
    ASSERT_EQ(count, 40) << "a column per pair";
    for (int32_t i = 0; i < count; ++i)
    {
        EXPECT_GT(g.getPoints()[i].y, 0.0f) << i;
        EXPECT_LT(g.getPoints()[i].y, 101.0f) << i;
    }
}

// The counts in the block's header come from the engine and may exceed both what the block holds
// and what the point array takes. Each is limited separately, and both limits are 16384 here.
TEST_F(DataGraphPaths, CurveBlocksAnnouncingTooMuchAreClampedToTheBlockAndTheStorage)
{
    AM_View_DataGraph& g = bound(AM_View_DataGraph::kValuePort, curve, {0, 0, 300, 100});
    // Nine curves of a billion values in a block of 16384 values.
    put<uint32_t>(curve, 0, {9, 1000000000u});
    put<float>(curve, 144, {-1.0f, -1.0f, -1.0f, -1.0f});
    put<float>(curve, 160, std::vector<float>(16384, 0.25f));
    g.renderGraph(true);
    EXPECT_EQ(g.getCurveCount(), 4);
    // One curve may use the array except for one separator for each of the four curves: 16384 - 4
    // = 16380 points. Curve 1 would start a billion values into the block and so gets none.
    EXPECT_EQ(g.getCurve(0).pointCount, 16384 - 4) << "room left for the four separators";
    EXPECT_EQ(g.getCurve(1).pointCount, 0) << "its values would lie past the block";
    // Four curves of 4096 values: the points and separators fill the
    // storage without passing it.
    put<uint32_t>(curve, 0, {4, 4096});
    g.renderGraph(true);
    int32_t total = 0;
    for (int32_t k = 0; k < 4; ++k)
        total += g.getCurve(k).pointCount + 1;
    // Three full curves take 3 * 4097 = 12291 places, which leaves 4093 for the last one: 4092
    // points and its separator. The shortage falls on the last curve alone.
    EXPECT_EQ(total, 16384);
    EXPECT_EQ(g.getCurve(3).pointCount, 4096 - 4);
}

TEST_F(DataGraphPaths, CurveValuesFarOutOfRangeGiveBoundedPoints)
{
    for (const char* style : {"0", "1", "2"})
    {
        AM_View_DataGraph& g = bound(AM_View_DataGraph::kValuePort, curve, {0, 0, 60, 100});
        g.setProperty("PolygonLine", 0, style);
        // Values that overflow, that have no order (NaN) or that are infinite, mixed with ordinary
        // ones so that they also enter the minimum, maximum and smoothing of the band styles. The
        // reference value below is extreme as well.
        curves(1, 8, {{1e30f, -1e30f, INFINITY, NAN, 0.5f, -INFINITY, 3e38f, 0.5f}});
        put<float>(curve, 144, {-3e38f});
        g.renderGraph(true);
        for (int32_t i = 0; i < g.getCurve(0).pointCount; ++i)
        {
            // The points go on to the rasteriser, so they must stay within a fixed distance of the
            // control however large the value; a NaN fails this comparison too.
            EXPECT_LE(std::fabs(g.getPoints()[i].y), 100000.0f) << style << " point " << i;
            EXPECT_TRUE(std::isfinite(g.getPoints()[i].y));
        }
    }
}

TEST_F(DataGraphPaths, ThePointCloudKeepsPointsInsideTheOpenRange)
{
    AM_View_DataGraph& g = bound(AM_View_DataGraph::kPointsPort, cloud, {0, 0, 200, 100});
    // Six pairs, of which three are kept. A coordinate of exactly 100 or -100 is outside the open
    // range, which drops the second and third pairs, and the NaN drops the sixth.
    put<float>(cloud, 0,
               {0.0f, 0.0f, 100.0f, 0.0f, -100.0f, 5.0f, 50.0f, -50.0f, 99.0f, 99.9f, NAN, 1.0f});
    g.renderGraph(true);
    // The block holds 100 pairs. The 94 that were not written are (0, 0), which is a valid point
    // in the centre, so 97 points result.
    ASSERT_EQ(g.getCurve(0).pointCount, 3 + 94) << "the zero pairs after them count too";
    EXPECT_EQ(g.getDrawMode(), 0);
    // The centre of the 200 x 100 control is the origin: x = 100 + value and y = 50 + value / 2.
    // The pair (50, -50) gives (150, 25), so negative values lie above the centre.
    EXPECT_FLOAT_EQ(g.getPoints()[0].x, 100.0f);
    EXPECT_FLOAT_EQ(g.getPoints()[0].y, 50.0f);
    EXPECT_FLOAT_EQ(g.getPoints()[1].x, 150.0f);
    EXPECT_FLOAT_EQ(g.getPoints()[1].y, 25.0f);
    EXPECT_FLOAT_EQ(g.getPoints()[2].x, 199.0f);
    // Each point is one pixel of the point colour.
    const uint8_t* pixel = g.getImage()->getPixels() + static_cast<ptrdiff_t>(25 * 200 + 150) * 4;
    EXPECT_EQ(pixel[0], 100);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 100);
    EXPECT_EQ(pixel[3], 255);
}

TEST_F(DataGraphPaths, TrailModesRecolourEachPixelByTheScheme)
{
    struct Row
    {
        int32_t mode;
        bool product;
        uint8_t bgra[4];
    };
    // From blue 40, green 80, red 120, alpha 200.
    const Row rows[] = {
        {AM_View_DataGraph::kGlow, true, {85, 171, 85, 171}},
        {AM_View_DataGraph::kFire, true, {93, 187, 93, 187}},
        {AM_View_DataGraph::kWind, true, {85, 171, 85, 171}},
        {AM_View_DataGraph::kGlow, false, {21, 50, 175, 175}},
        {AM_View_DataGraph::kFire, false, {22, 56, 179, 179}},
        {AM_View_DataGraph::kWind, false, {0, 62, 107, 179}},
    };
    for (const Row& row : rows)
    {
        const uint8_t source[4] = {40, 80, 120, 200};
        // Source and destination are separate buffers, and the destination starts at zero, so the
        // result is shown to come from the source alone.
        uint8_t pixel[4] = {};
        AM_View_DataGraph::recolourPixel(pixel, source, row.mode, row.product);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(pixel[b], row.bgra[b]) << "mode " << row.mode << " byte " << b;
    }
}

// The fast and eco modes start each frame on an empty image, while the trail modes draw over a
// faded copy of the last one. The pixel examined is far from the new drawing, so whatever it shows
// is left over from the frame before.
TEST_F(DataGraphPaths, EachModeTreatsThePreviousFrameItsOwnWay)
{
    nameProduct();
    // A filled image, then one render of a point at the far corner.
    const auto renderOver = [&](AM_View_DataGraph& g, int32_t mode)
    {
        AM_View_DataGraph::setGraphMode(mode);
        g.renderGraph(true);
        uint8_t* pixels = g.getImage()->getPixels();
        for (int i = 0; i < 200 * 100; ++i)
        {
            const uint8_t fill[4] = {40, 80, 120, 200};
            std::memcpy(pixels + 4 * static_cast<ptrdiff_t>(i), fill, 4);
        }
        g.renderGraph(true);
        return pixels + static_cast<ptrdiff_t>(50 * 200 + 100) * 4;
    };
    // All 100 pairs are (-99, -99), which lands at x = 1, y = 0.5 in the top left corner, out of
    // reach of the centre pixel.
    put<float>(cloud, 0, std::vector<float>(200, -99.0f));
    AM_View_DataGraph& cloudGraph = bound(AM_View_DataGraph::kPointsPort, cloud);
    EXPECT_EQ(renderOver(cloudGraph, AM_View_DataGraph::kEco)[3], 0) << "eco clears";
    EXPECT_EQ(renderOver(cloudGraph, AM_View_DataGraph::kFast)[3], 0) << "fast clears";
    const uint8_t* faded = renderOver(cloudGraph, AM_View_DataGraph::kGlow);
    // The fill's alpha of 200 times 0.75 is 150; the tolerance of 6 leaves room for rounding in
    // the fade and the blur.
    EXPECT_NEAR(faded[3], 150, 6) << "without the scope port: faded to 0.75 and blurred";

    // Byte 255 puts the whole trace on the top edge, again away from the centre pixel.
    put<uint8_t>(trace, 0, std::vector<uint8_t>(512, 255));
    AM_View_DataGraph& scope = bound(AM_View_DataGraph::kScopePort, trace);
    // Guards the comparison of green and alpha below, which holds only in the product's scheme.
    ASSERT_TRUE(scope.usesProductScheme());
    const uint8_t* glow = renderOver(scope, AM_View_DataGraph::kGlow);
    EXPECT_EQ(glow[1], glow[3]) << "green follows alpha in the product's scheme";
    EXPECT_GT(glow[3], 0);
    EXPECT_GT(renderOver(scope, AM_View_DataGraph::kWind)[3], 0);
}

// A mask opaque over the left half of what it is painted into.
class HalfMask : public AM_Graphic
{
public:
    explicit HalfMask(AM_ViewMan* owner) : AM_Graphic(owner, 0) {}
    void paint(AM_Context* context, const AM_Rect& r, float, float, float, AM_Colour*,
               AM_Colour*) override
    {
        ++paints;
        context->setColour(0xFFFFFFFFu);
        context->fillRect({r.x, r.y, r.w / 2, r.h});
    }
    // Counts how often the mask was painted. This tells a mask kept between renders from one that
    // is painted anew for each frame.
    int paints = 0;
};

TEST_F(DataGraphPaths, AnAlphaMaskLimitsTheImageAndIsMadeOnce)
{
    // A constant 128 draws a level line across the full width, so both halves would contain lit
    // pixels without the mask.
    put<uint8_t>(trace, 0, std::vector<uint8_t>(512, 128));
    AM_View_DataGraph& g = bound(AM_View_DataGraph::kScopePort, trace);
    auto* mask = new HalfMask(viewMan.get());
    viewMan->addGraphic(mask);
    g.setGraphic(mask, AM_View_DataGraph::kAlphaMaskGraphic);
    LogCapture log;
    g.renderGraph(true);
    // The second render is the one that matters: it must reuse the mask made by the first.
    g.renderGraph(true);
    EXPECT_EQ(qxr_test::occurrences(log.text(), "setting up alphaMask"), 1u);
    EXPECT_EQ(mask->paints, 1);
    const uint8_t* pixels = g.getImage()->getPixels();
    // Level 128 is at 100 - 12800 / 255 = 49.8, so row is 49 and rows 47 to 51 are scanned, wide
    // enough for the line's antialiased edges.
    const int row = static_cast<int>(g.getLevelEntry(128));
    int left = 0;
    int right = 0;
    for (int y = std::max(row - 2, 0); y < std::min(row + 3, 100); ++y)
        for (int x = 0; x < 200; ++x)
            (x < 100 ? left : right) += pixels[(y * 200 + x) * 4 + 3] != 0 ? 1 : 0;
    EXPECT_GT(left, 0);
    EXPECT_EQ(right, 0);
}

// Renders each graph in each mode over a few frames and writes the
// pictures for a look.
TEST_F(DataGraphPaths, EachGraphInEachModeIsWrittenAsAPicture)
{
    nameProduct();
    auto* value = new AM_Colour(viewMan.get(), "trace", 0x40FF60FF);
    auto* value2 = new AM_Colour(viewMan.get(), "trace2", 0xFFB040FF);
    viewMan->addColour(value);
    viewMan->addColour(value2);
    const std::string folder = QXR_TEST_OUTPUT_DIR "/data_graph";
    // Indexed by the mode number in the loop below, so the order must match the modes 0 to 4.
    const char* modes[] = {"eco", "fast", "glow", "fire", "wind"};
    std::vector<float> band(2000);
    for (int32_t mode = 0; mode < 5; ++mode)
    {
        AM_View_DataGraph::setGraphMode(mode);
        // New graphs for each mode, so no trail of the mode before appears in the picture.
        AM_View_DataGraph& scope = bound(AM_View_DataGraph::kScopePort, trace);
        AM_View_DataGraph& spec = bound(AM_View_DataGraph::kSpectrumPort, spectrum);
        AM_View_DataGraph& lines = bound(AM_View_DataGraph::kValuePort, curve);
        AM_View_DataGraph& dots = bound(AM_View_DataGraph::kPointsPort, cloud);
        for (AM_View_DataGraph* g : {&scope, &spec, &lines, &dots})
        {
            g->setColour(value, AM_View_DataGraph::kValueColour);
            g->setColour(value2, AM_View_DataGraph::kValue2Colour);
        }
        lines.setProperty("PolygonLine", 0, "1");
        // Six frames with a shifted phase give the trail modes something to leave behind; a single
        // frame would look alike in all of them.
        for (int frame = 0; frame < 6; ++frame)
        {
            const float phase = static_cast<float>(frame) * 0.7f;
            std::vector<uint8_t> samples(512);
            // The samples stay between 27.5 and 227.5, so the cast to a byte cannot overflow.
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<uint8_t>(
                    127.5f + 100.0f * std::sin(static_cast<float>(i) * 0.05f + phase));
            put<uint8_t>(trace, 0, samples);
            // Sets the header's size and rate and clears the rows; the real row is then replaced
            // by a falling curve with ripples.
            spectrumBlock(2048, 48000.0f, 0.0f);
            std::vector<float> real(1024);
            for (size_t k = 0; k < real.size(); ++k)
                real[k] = 60000.0f / (1.0f + static_cast<float>(k) * 0.3f) *
                          (1.0f + 0.5f * std::sin(static_cast<float>(k) * 0.2f + phase));
            put<float>(spectrum, 12, real);
            for (size_t i = 0; i < band.size(); ++i)
                band[i] = 0.5f + 0.3f * std::sin(static_cast<float>(i) * 0.01f + phase) +
                          0.05f * std::sin(static_cast<float>(i) * 0.7f);
            curves(1, 2000, {band});
            std::vector<float> xy;
            for (int p = 0; p < 100; ++p)
            {
                // 100 steps of 0.0628 make one full turn, so the figure closes. The amplitude of
                // 80 keeps every point inside the open range of -100 to 100.
                const float t = static_cast<float>(p) * 0.0628f + phase;
                xy.push_back(80.0f * std::cos(t * 3.0f));
                xy.push_back(80.0f * std::sin(t * 2.0f));
            }
            put<float>(cloud, 0, xy);
            for (AM_View_DataGraph* g : {&scope, &spec, &lines, &dots})
                g->renderGraph(true);
        }
        const char* names[] = {"scope", "spectrum", "curves", "points"};
        int index = 0;
        for (AM_View_DataGraph* g : {&scope, &spec, &lines, &dots})
        {
            AM_AGG_Context* image = g->getImage();
            ASSERT_NE(image, nullptr);
            // The only checks are that something was drawn, by counting pixels with non-zero
            // alpha, and that the file could be written. How the picture looks is left to the eye.
            int lit = 0;
            for (int i = 0; i < image->getWidth() * image->getHeight(); ++i)
                lit += image->getPixels()[4 * i + 3] != 0 ? 1 : 0;
            EXPECT_GT(lit, 0) << names[index] << " " << modes[mode];
            EXPECT_TRUE(qxr_test::writePng(folder + "/" + names[index] + "-" + modes[mode] + ".png",
                                           image->getPixels(), image->getWidth(),
                                           image->getHeight()));
            ++index;
        }
    }
}

} // namespace
