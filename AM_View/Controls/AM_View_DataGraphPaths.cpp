// The data graph's path builders: the scope trace, the spectrum with its
// frequency labels, the horizontal curves (plain lines, min/max bands and
// smoothed bands) and the point cloud, each turning one parameter's block
// into path points. Every read stays inside the descriptor's block size and
// every write inside the fixed point, label and column storage.
#include "AM_View/Controls/AM_View_DataGraph.h"

#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_math.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The source path and line numbers the assertion texts of the builders
// name; scripts and logs of the product compare them as they stand.
constexpr const char* kSourcePath = "AM_View/Controls/AM_View_DataGraph";
constexpr int32_t kScopeAssertLine = 643;
constexpr int32_t kSpectrumAssertLine = 690;
constexpr int32_t kHorizontalAssertLine = 966;
constexpr int32_t kPointsAssertLine = 1546;

// The spectrum's defaults when the block is missing or unusable.
constexpr float kDefaultPower = 0.5f;
constexpr int32_t kDefaultTransform = 2048;
constexpr float kDefaultRate = 44100.0f;
constexpr float kLowestRate = 10000.0f;
constexpr float kHighestRate = 300000.0f;
// The factor is applied to the real and imaginary parts before they are squared, so the resulting
// powers shrink by its square.
constexpr float kPowerScale = 1.0f / 2048.0f;
constexpr float kMostStartBin = 500.0f;
// The spectrum's labels are spaced at least this many pixels.
constexpr float kLabelSpacing = 23.0f;
constexpr float kGridInset = 9.0f;
// The widest band of styles 2 and 3: pairs per pixel.
constexpr float kMostPairsPerPixel = 3.0f;
// A band's running column before any value widens it.
constexpr float kEmptyLow = 100.0f;
// The empty low lies above the empty high, so the first value between -100 and 100 replaces both
// through plain min and max, and low > high tells that a column has taken no pair yet.
constexpr float kEmptyHigh = -100.0f;
// Both limits are exclusive: a point at exactly 100 or -100 is dropped.
constexpr float kMostPointCoordinate = 100.0f;
// Path coordinates from block values are kept within this many pixels, and
// values that are not numbers lie at the far end: the fills work in whole
// device pixels.
constexpr float kCoordinateLimit = 100000.0f;

float bounded(float coordinate)
{
    // Not-a-number fails this first comparison too, so the second branch has to tell it from a
    // value that is really too low.
    return coordinate > -kCoordinateLimit
               ? (coordinate < kCoordinateLimit ? coordinate : kCoordinateLimit)
               : (std::isnan(coordinate) ? kCoordinateLimit : -kCoordinateLimit);
}

// Counts the occurrences of a rate-limited log line: it is written at the
// first occurrence and then once per 101.
bool rateLimited(uint32_t& counter)
{
    // The counter is read before it is raised, so occurrences 0, 101, 202 and so on are written.
    return counter++ % 101 == 0;
}
// Each kind of message has its own counter, so that a frequent one cannot use up the turn of
// another.
uint32_t g_noGraphCount = 0;
uint32_t g_rateCount = 0;
uint32_t g_transformCount = 0;

uint32_t readU32(const uint8_t* block, int32_t offset)
{
    // The bytes are copied because a block offset need not be aligned for the type. There is no
    // range check here: the caller makes sure that offset + 4 lies inside the block.
    uint32_t v = 0;
    std::memcpy(&v, block + offset, sizeof v);
    return v;
}

float readF32(const uint8_t* block, int32_t offset)
{
    float v = 0.0f;
    std::memcpy(&v, block + offset, sizeof v);
    return v;
}

// The level of a power value: the fast decibel form of its square root.
float levelOf(float power)
{
    // Negative powers count as silence, which keeps the square root defined.
    return AM_math::gainToDb(std::sqrt(std::max(power, 0.0f)));
}

// A rate printed as a whole number; not-a-number and huge rates as 0.
int32_t wholeRate(float rate)
{
    // Converting a float outside the integer's range is undefined in C++, hence the limit of
    // 2.0e9, just below the largest int32_t of 2147483647.
    return std::isfinite(rate) && std::fabs(rate) < 2.0e9f ? static_cast<int32_t>(rate) : 0;
}

} // namespace

void AM_View_DataGraph::reportMissingParameter(int32_t line, const char* condition)
{
    // The assertion's text is logged, but not thrown: the builders run in the
    // editor's tick, and a throw there would reach the host.
    AM_STD::log("Assert failed at %s line %d: \"%s\"", kSourcePath, line, condition);
}

void AM_View_DataGraph::calculatePath()
{
    // The type picks exactly one builder. Each builder tests the type again, because it can also
    // be called on its own.
    switch (graphType)
    {
        case GraphType_HorizontalPath:
            calcHorizontalPath();
            break;
        case GraphType_ScopeMinMax:
            calcScopeMinMax();
            break;
        case GraphType_AnalyserSpectrum2048:
            calcAnalyserSpectrum();
            break;
        case GraphType_PointCloud:
            calcPointCloud();
            break;
        default:
            if (rateLimited(g_noGraphCount))
                AM_STD::log("AM_View_DataGraph::calculatePath() with GraphType == "
                            "GraphType_NoGraph");
            break;
    }
}

// ------------------------------------------------------------------ scope

void AM_View_DataGraph::calcScopeMinMax()
{
    if (graphType != GraphType_ScopeMinMax)
        return;
    const ParamInfo* info = nullptr;
    int32_t bytes = 0;
    // A null info means that no parameter is connected, which is reported. A null block with a
    // valid info only means that there is no data now, and gives an empty curve further down.
    const uint8_t* block = readBlock(kScopePort, info, bytes);
    if (!info)
    {
        reportMissingParameter(kScopeAssertLine,
                               "graphType == GraphType_ScopeMinMax but no parameter");
        return;
    }
    const int32_t count = block ? std::min(bytes, kScopeBytes) : 0;
    // The audio side writes the trace's next columns meanwhile.
    uint8_t trace[kScopeBytes];
    // Working on a copy means each byte is fetched from the shared block once. The copy may still
    // mix older and newer columns.
    if (count > 0)
        AM_Relaxed::loadBytes(trace, block, static_cast<size_t>(count));
    const float w = bounds.w;
    // The first byte lands at x = 2 and byte 511 at w - 2: a control 200 wide is drawn from 2 to
    // 198. A shorter block keeps this spacing and ends earlier. The level table has 256 entries,
    // so no byte value can index past it.
    for (int32_t i = 0; i < count; ++i)
        points[static_cast<size_t>(i)] = {2.0f + static_cast<float>(i) * (w - 4.0f) / 511.0f,
                                          levelTable[trace[i]]};
    curves[0].firstPoint = 0;
    curves[0].pointCount = count;
    // The builders hand the kind of path to the drawing code in drawMode: 1 for a line (scope,
    // spectrum, plain curves), 2 for a band outline, 0 for separate points.
    drawMode = 1;
}

// --------------------------------------------------------------- spectrum

void AM_View_DataGraph::layOutFrequencyLabels(int32_t columns)
{
    // The count comes from the width in pixels, but the positions below are spectrum columns. A
    // control 230 wide gets 10 labels, 23 columns apart, the first at floor(11.5 + 0.5) = 12 and
    // the second at 35.
    labelCount = std::min(static_cast<int32_t>(std::trunc(bounds.w / kLabelSpacing)), kMaxLabels);
    labelCount = std::max(labelCount, 0);
    const float spacing = labelCount > 0 ? static_cast<float>(columns) / labelCount : 0.0f;
    for (int32_t j = 0; j < labelCount; ++j)
        labelX[static_cast<size_t>(j)] =
            static_cast<int32_t>(std::floor((static_cast<float>(j) + 0.5f) * spacing + 0.5f));
    // The array has one entry more than kMaxLabels for this sentinel. It lies beyond every column,
    // so the sweep can look at the next label's position even after the last label has been
    // served.
    labelX[static_cast<size_t>(labelCount)] = kLabelSentinel;
}

// Fills one level per column along a logarithmic frequency axis: column x stands for bin startBin
// * q^x. Low columns are narrower than a bin and are interpolated, high ones cover several bins
// and take the loudest. Label frequencies are noted on the way, so layOutFrequencyLabels must have
// run before.
void AM_View_DataGraph::sweepSpectrum(const float* power, float startBin, float q, float binWidth,
                                      int32_t columns)
{
    // The interpolation needs bins i - 1 to i + 2, so i stops at 1021, where i + 2 is the last
    // bin, 1023.
    constexpr int32_t kLastWindowBin = kSpectrumBins - 3;
    const auto levelAt = [power](int32_t bin)
    { return levelOf(power[std::clamp(bin, 0, kSpectrumBins - 1)]); };
    float b = startBin;
    int32_t raw = static_cast<int32_t>(b);
    // raw follows the true bin, while i is held at the last full window. Comparing with raw
    // detects a bin change even when i no longer moves.
    int32_t i = std::min(raw, kLastWindowBin);
    // Below bin 1 there is no bin to the left, so bin 0 serves as its own neighbour.
    float a0 = startBin >= 1.0f ? levelAt(i - 1) : levelAt(i);
    float b0 = levelAt(i);
    float c0 = levelAt(i + 1);
    float d0 = levelAt(i + 2);
    int32_t next = 0;
    int32_t x = 0;
    // Fewer than one bin per pixel: Catmull-Rom between the bins around b.
    while (x < columns)
    {
        const auto bin = static_cast<int32_t>(b);
        // This loop goes on only while a step is shorter than one bin, so the bin rises by one at
        // most and shifting the window by a single place is enough.
        if (bin != raw)
        {
            raw = bin;
            i = std::min(bin, kLastWindowBin);
            a0 = b0;
            b0 = c0;
            c0 = d0;
            d0 = levelAt(i + 2);
        }
        const float t = std::clamp(b - static_cast<float>(i), 0.0f, 1.0f);
        // The cubic runs through the bin levels themselves: t = 0 gives b0 and t = 1 gives c0. It
        // works on decibel levels, not on powers.
        columnLevels[static_cast<size_t>(x)] =
            b0 + 0.5f * (c0 - a0) * t + (a0 - 2.5f * b0 + 2.0f * c0 - 0.5f * d0) * t * t +
            (-0.5f * a0 + 1.5f * b0 - 1.5f * c0 + 0.5f * d0) * t * t * t;
        if (x == labelX[static_cast<size_t>(next)] && next < labelCount)
            labelFrequency[static_cast<size_t>(next++)] = b * binWidth;
        const float stepped = b * q;
        ++x;
        // b is left unadvanced on this exit. The next loop multiplies it by q first, so column x
        // there ends at startBin * q^x, the same position this loop would have given it, and the
        // label frequencies continue without a jump.
        if (stepped - b >= 1.0f)
            break;
        b = stepped;
    }
    // One bin or more per pixel: the loudest bin the pixel covers.
    for (; x < columns; ++x)
    {
        const float stepped = b * q;
        const int32_t from = std::clamp(static_cast<int32_t>(b), 0, kSpectrumBins - 1);
        // The upper bin is exclusive: a column from 200 to 203.04 covers bins 200, 201 and 202.
        // Limiting stepped before the cast keeps the conversion defined. When no further bin
        // follows, the bin at from is used alone.
        const int32_t to =
            std::clamp(static_cast<int32_t>(std::min(stepped, 1.0e6f)), 0, kSpectrumBins);
        float loudest = power[from];
        for (int32_t j = from + 1; j < to; ++j)
            loudest = std::max(loudest, power[j]);
        columnLevels[static_cast<size_t>(x)] = levelOf(loudest);
        if (next < labelCount && x >= labelX[static_cast<size_t>(next)])
            labelFrequency[static_cast<size_t>(next++)] = stepped * binWidth;
        b = stepped;
    }
}

// The power table, transform size and rate of a spectrum block; a missing
// block, a rate out of range and a transform size below 1 leave the flat
// defaults the caller set.
void AM_View_DataGraph::readSpectrum(const uint8_t* block, float* power, int32_t& transform,
                                     float& rate)
{
    if (!block)
    {
        AM_STD::log("Spectrum = NULL");
        return;
    }
    // A size of 2^31 or more turns negative here and is refused together with 0 by the check
    // below.
    const auto n = static_cast<int32_t>(readU32(block, 0));
    const float blockRate = readF32(block, 4);
    // The condition is written as a negated range so that a rate that is not a number is refused
    // as well.
    if (!(blockRate > kLowestRate && blockRate < kHighestRate))
    {
        if (rateLimited(g_rateCount))
            AM_STD::log("sample rate %d in spectrum out of bounds. Set to 44k1 default.",
                        wholeRate(blockRate));
        return;
    }
    if (n <= 0)
    {
        // A transform size of 0 would make the bin width infinite.
        if (rateLimited(g_transformCount))
            AM_STD::log("transform size %d in spectrum is not positive. Set to 2048 default.", n);
        return;
    }
    // Size and rate are taken over only after both checks have passed, so the caller has either
    // the block's pair or the default pair, never a mixture.
    transform = n;
    rate = blockRate;
    // Nothing lies above half the sample rate, so the axis ends there: 21000 stays at a rate of
    // 44100 but becomes 16000 at 32000. The member itself is lowered, so the caller must compute
    // its end bin after this call.
    highestFrequency = std::min(highestFrequency, rate * 0.5f);
    constexpr int32_t kReal = 12;
    constexpr int32_t kImaginary = 4108;
    const float r0 = readF32(block, kReal) * kPowerScale;
    power[0] = r0 * r0;
    for (int32_t k = 1; k < kSpectrumBins; ++k)
    {
        // Bin k reads entry k - 1 of both tables. For k = 1023 the imaginary part starts at 4108 +
        // 4088 = 8196 and ends at 8200, the exact size that calcAnalyserSpectrum demands before it
        // reads the block.
        const float r = readF32(block, kReal + 4 * (k - 1)) * kPowerScale;
        const float im = readF32(block, kImaginary + 4 * (k - 1)) * kPowerScale;
        power[static_cast<size_t>(k)] = r * r + im * im;
    }
}

void AM_View_DataGraph::calcAnalyserSpectrum()
{
    if (graphType != GraphType_AnalyserSpectrum2048)
        return;
    const ParamInfo* info = nullptr;
    int32_t bytes = 0;
    const uint8_t* block = readBlock(kSpectrumPort, info, bytes);
    if (!info)
    {
        reportMissingParameter(kSpectrumAssertLine,
                               "GraphType == GraphType_AnalyserSpectrum2048 but no parameter");
        return;
    }
    // readSpectrum reads at fixed offsets up to the end of a full block and checks no size itself,
    // so a smaller block must be turned away here. The curve is emptied rather than left with old
    // points.
    if (bytes < kSpectrumBytes)
    {
        AM_STD::log("AM_View_DataGraph %s Param 3 / %s is wrong type", getName(), info->longName);
        curves[0].pointCount = 0;
        return;
    }
    // Levels are kept for 1024 columns at most. A control 1536 wide therefore uses 1024 columns of
    // 1.5 pixels each, while one up to 1024 wide has one column per pixel.
    const int32_t columns = std::clamp(static_cast<int32_t>(bounds.w), 0, kMaxColumns);
    columnPixels = columns == kMaxColumns && bounds.w > static_cast<float>(kMaxColumns)
                       ? bounds.w / static_cast<float>(kMaxColumns)
                       : 1.0f;
    layOutFrequencyLabels(columns);
    std::array<float, kSpectrumBins> power;
    // The table is filled first because readSpectrum returns early on an unusable block. The graph
    // then shows a flat line instead of uninitialised values.
    power.fill(kDefaultPower);
    int32_t transform = kDefaultTransform;
    float rate = kDefaultRate;
    readSpectrum(block, power.data(), transform, rate);
    // With the defaults a bin is 44100 / 2048 = 21.53 Hz wide, so a lowest frequency of 50 Hz
    // starts at bin 2.32.
    const float binWidth = rate / static_cast<float>(transform);
    const float startBin = lowestFrequency / binWidth;
    const float endBin = highestFrequency / binWidth;
    // The negation also catches values that are not numbers. Zero columns must stop here too,
    // since the exponent below divides by the column count.
    if (!(startBin >= 0.0f && startBin <= kMostStartBin && startBin <= endBin) || columns == 0)
    {
        AM_STD::log("startBin %f, endBin %f", static_cast<double>(startBin),
                    static_cast<double>(endBin));
        keepPreviousPath = 1;
        return;
    }
    // After all columns the factor has carried the position from startBin to endBin. From 50 to
    // 21000 Hz over 400 columns q is about 1.0152, and with bins of 21.53 Hz the steps reach a
    // whole bin near bin 66, where the sweep changes its method.
    const float q = std::pow(endBin / startBin, 1.0f / static_cast<float>(columns));
    sweepSpectrum(power.data(), startBin, q, binWidth, columns);
    const float h = bounds.h;
    // k is the number of pixels per decibel. With h = 105, minDb = -24 and rangeDb = 48 it is 2
    // and top is 39: a level of 0 dB lies at y = 39, -24 dB at 87 and +24 dB at -9.
    const float k = (h - kGridInset) / rangeDb;
    const float top = (rangeDb + minDb) * k - kGridInset;
    // Column 0 is stored twice at x = 0, hence columns + 1 points and the index shift in the loop.
    points[0] = {0.0f, bounded(top - k * columnLevels[0])};
    for (int32_t x = 0; x < columns; ++x)
        points[static_cast<size_t>(x) + 1] = {
            static_cast<float>(x) * columnPixels,
            bounded(top - k * columnLevels[static_cast<size_t>(x)])};
    curves[0].firstPoint = 0;
    curves[0].pointCount = columns + 1;
    drawMode = 1;
}

// ------------------------------------------------------ horizontal curves

int32_t AM_View_DataGraph::appendSeparator(int32_t index)
{
    // The returned index advances even when the storage is full and nothing was written.
    if (index < kMaxPoints)
        points[static_cast<size_t>(index)] = kPathSeparator;
    return index + 1;
}

int32_t AM_View_DataGraph::plainCurve(const float* values, int32_t n, int32_t first, int32_t room,
                                      bool highlight)
{
    // One pixel is taken off so that the points run through pixel centres: a value of 1 lies at y
    // = 0.5, a value of 0 at h - 0.5.
    const float ww = bounds.w - 1.0f;
    const float hh = bounds.h - 1.0f;
    const int32_t count = std::min(n, room);
    for (int32_t i = 0; i < count; ++i)
    {
        // The spacing follows n, not count, so a curve cut short by the room keeps its scale and
        // ends early. A single value sits at the left edge, which avoids dividing by zero.
        const float x =
            n > 1 ? 0.5f + static_cast<float>(i) * ww / static_cast<float>(n - 1) : 0.5f;
        points[static_cast<size_t>(first) + static_cast<size_t>(i)] = {
            x, bounded((1.0f - values[i]) * hh + 0.5f)};
    }
    if (highlight)
    {
        // The positions are turned into value indices of the first curve, the only one the caller
        // asks this for: 200 values and a position of 0.25 give 50.
        highlightLast = static_cast<int32_t>(static_cast<float>(n) * onPosition);
        highlightFirst = static_cast<int32_t>(static_cast<float>(n) * offPosition);
    }
    drawMode = 1;
    return count;
}

// Builds the outline of a band from a sliding minimum and maximum. The upper edge is stored from
// left to right at the front and the lower edge from right to left at the back, so the 2 * steps
// points go once around the shape.
int32_t AM_View_DataGraph::bandCurve(const float* values, int32_t n, int32_t first, int32_t room)
{
    const float ww = bounds.w - 1.0f;
    const float hh = bounds.h - 1.0f;
    drawMode = 2;
    if (n < 1 || ww <= 0.0f)
        return 0;
    // The step is at least 1/2000 of the width, which caps the columns at 2000. With ww = 100, a
    // step of 0.1, 5000 values and a factor of 7 there are 1000 steps, a window of 35 values and
    // an advance of 4.965, so neighbouring windows overlap strongly.
    const float step = std::max(ww / 2000.0f, xResolution);
    const auto window = static_cast<int32_t>(
        std::min(step * static_cast<float>(n) / ww * averageFactor, static_cast<float>(n)));
    const int32_t steps = std::min(static_cast<int32_t>(ww / step), room / 2);
    if (steps <= 0)
        return 0;
    const float advance = static_cast<float>(n - window) / static_cast<float>(steps);
    float pos = 0.0f;
    float high = values[0];
    float low = values[0];
    float leftX = 0.5f;
    float rightX = 0.5f;
    for (int32_t s = 0; s < steps; ++s)
    {
        const int32_t i = std::clamp(static_cast<int32_t>(pos), 0, n - 1);
        // A window of 0 or 1 still takes one value, so the range searched is never empty.
        const int32_t end = window <= 1 ? i + 1 : std::min(i + window, n);
        const auto [mn, mx] = std::minmax_element(values + i, values + end);
        // high and low still hold the previous column's own extremes, so the band joins across a
        // jump: 0.2 to 0.3 followed by 0.6 to 0.7 is drawn as 0.2 to 0.7. Below they are reset to
        // this window alone, so the widening does not carry on.
        high = std::max(high, *mx);
        low = std::min(low, *mn);
        // polyYoff pushes the two edges apart, so even a constant curve keeps a visible band: 1.2
        // gives it a height of 2.4 pixels. polyXoff moves the upper edge left and the lower edge
        // right.
        points[static_cast<size_t>(first) + static_cast<size_t>(s)] = {
            leftX - polyXoff, bounded((1.0f - high) * hh + 0.5f - polyYoff)};
        points[static_cast<size_t>(first + 2 * steps - 1 - s)] = {
            rightX + polyXoff, bounded((1.0f - low) * hh + 0.5f + polyYoff)};
        high = *mx;
        low = *mn;
        pos += advance;
        leftX += step;
        rightX += step;
    }
    return 2 * steps;
}

// Here the values are (low, high) pairs already. Pairs are gathered into columns, each widened by
// the line width and by the columns just before it, and the edges are stored in the same order as
// in bandCurve.
int32_t AM_View_DataGraph::smoothedBandCurve(const float* values, int32_t n, int32_t first,
                                             int32_t room)
{
    const float ww = bounds.w - 1.0f;
    const float hh = bounds.h - 1.0f;
    drawMode = 2;
    const int32_t pairs = n / 2;
    // Two pairs are the least that g can be computed from, and the kernel divides by hh.
    if (pairs < 2 || ww <= 0.0f || hh <= 0.0f)
        return 0;
    // d is the number of columns per pixel, e the width of a column and g the distance between
    // pairs, both in pixels. 500 pairs over 100 pixels give d = 3 rather than 5, e = 0.333 and g =
    // 0.2004, so a column gathers one or two pairs.
    const float d = std::min(static_cast<float>(pairs) / ww, kMostPairsPerPixel);
    const float e = 1.0f / d;
    const float g = ww / static_cast<float>(pairs - 1);
    const float lw = normalLineWidth;
    const float style2[] = {0.5f * lw, lw, lw, 0.5f * lw};
    const float style3[] = {0.3f, 0.75f * lw, lw, 0.75f * lw, 0.3f};
    const bool five = polygonLine == 3;
    const int32_t taps = five ? 5 : 4;
    float kernel[5] = {};
    // The taps are pixel amounts. Dividing by hh turns them into value units, in which the lows
    // and highs are compared.
    for (int32_t t = 0; t < taps; ++t)
        kernel[t] = (five ? style3[t] : style2[t]) / hh;
    float ringLow[5] = {kEmptyLow, kEmptyLow, kEmptyLow, kEmptyLow, kEmptyLow};
    float ringHigh[5] = {kEmptyHigh, kEmptyHigh, kEmptyHigh, kEmptyHigh, kEmptyHigh};
    const int32_t space = std::min(2 * static_cast<int32_t>(std::trunc(std::trunc(ww) * d)), room);
    float a = 0.0f;
    float x = 0.5f;
    float runLow = kEmptyLow;
    float runHigh = kEmptyHigh;
    int32_t columns = 0;
    // The loop runs one round past the last pair with an empty pair, because a column is stored
    // only when a later round arrives.
    for (int32_t j = 0; j <= pairs && 2 * columns < space; ++j)
    {
        const ptrdiff_t pair = 2 * static_cast<ptrdiff_t>(j);
        const float pairLow = j < pairs ? values[pair] : kEmptyLow;
        const float pairHigh = j < pairs ? values[pair + 1] : kEmptyHigh;
        a += g;
        if (a < e)
        {
            runLow = std::min(runLow, pairLow);
            runHigh = std::max(runHigh, pairHigh);
            continue;
        }
        // A column that no pair widened yet would be emitted inside out
        // (from 100 down to -100, far outside the control): the pair starts
        // it instead.
        if (runLow > runHigh)
        {
            runLow = pairLow;
            runHigh = pairHigh;
            a -= e;
            continue;
        }
        float lowOut = runLow - kernel[taps - 1];
        float highOut = runHigh + kernel[taps - 1];
        // The ring holds the runs of the last columns, the newest at the end. Each stretches this
        // column by its own tap, so a peak stays visible for the next four or five columns instead
        // of being averaged away. Ring entries still empty cannot win either comparison.
        for (int32_t t = 0; t < taps; ++t)
        {
            lowOut = std::min(lowOut, ringLow[t] - kernel[t]);
            highOut = std::max(highOut, ringHigh[t] + kernel[t]);
        }
        for (int32_t t = 0; t + 1 < taps; ++t)
        {
            ringLow[t] = ringLow[t + 1];
            ringHigh[t] = ringHigh[t + 1];
        }
        ringLow[taps - 1] = runLow;
        ringHigh[taps - 1] = runHigh;
        points[static_cast<size_t>(first) + static_cast<size_t>(columns)] = {
            x, bounded((1.0f - highOut) * hh + 0.5f)};
        points[static_cast<size_t>(first + space - 1 - columns)] = {
            x, bounded((1.0f - lowOut) * hh + 0.5f)};
        ++columns;
        // The pair that completed the distance was not part of the stored column: it opens the
        // next one. Subtracting e instead of clearing a keeps the remainder, so rounding to
        // columns does not add up.
        runLow = pairLow;
        runHigh = pairHigh;
        a -= e;
        x += e;
    }
    // When fewer columns came than there was room for, the bottom edge is
    // moved up to follow the top edge, so that the outline is one piece.
    if (2 * columns < space)
        std::memmove(&points[static_cast<size_t>(first) + static_cast<size_t>(columns)],
                     &points[static_cast<size_t>(first + space - columns)],
                     static_cast<size_t>(columns) * sizeof(AM_Point));
    return 2 * columns;
}

void AM_View_DataGraph::calcHorizontalPath()
{
    if (graphType != GraphType_HorizontalPath)
        return;
    const ParamInfo* info = nullptr;
    int32_t bytes = 0;
    const uint8_t* block = readBlock(kValuePort, info, bytes);
    if (!info)
    {
        reportMissingParameter(kHorizontalAssertLine,
                               "GraphType == GraphType_HorizontalPath but no parameter");
        return;
    }
    // Without a full header nothing can be read. The earlier path stays and the graph remains
    // marked as dirty.
    if (!block || bytes < kCurveHeaderBytes)
    {
        dirty = 1;
        return;
    }
    // The limit is applied while the count is still unsigned, so a huge number becomes 4 and not a
    // negative count.
    curveCount =
        static_cast<int32_t>(std::min(readU32(block, 0), static_cast<uint32_t>(kMaxCurves)));
    // Values of all curves together, as many as the block holds.
    const int32_t stored = (bytes - kCurveHeaderBytes) / 4;
    // The announced length is kept in 64 bits because it is multiplied by the curve index below,
    // which could overflow 32 bits.
    const int64_t announced = readU32(block, 4);
    const auto n = static_cast<int32_t>(std::min<int64_t>(announced, stored));
    const auto* values = reinterpret_cast<const float*>(block + kCurveHeaderBytes);
    int32_t index = 0;
    for (int32_t k = 0; k < curveCount; ++k)
    {
        Curve& curve = curves[static_cast<size_t>(k)];
        curve.pointCount = 0;
        curve.firstPoint = index;
        // The header holds the count at 0, the length per curve at 4, four names of 32 bytes from
        // 16 and four reference values from 144, which ends at 160, where the curve values start.
        // A negative reference or one that is not a number means none.
        const float m = readF32(block, 144 + 4 * k);
        curve.referenceY = m >= 0.0f ? bounded((1.0f - m) * (bounds.h - 1.0f) + 0.5f) : -1.0f;
        std::memcpy(curve.name, block + 16 + 32 * static_cast<ptrdiff_t>(k), sizeof curve.name);
        // The block's name may fill all 32 bytes, so the last one is overwritten to end the
        // string.
        curve.name[sizeof curve.name - 1] = 0;
        // The curve's values that lie inside the block.
        const int64_t start = static_cast<int64_t>(k) * announced;
        // With 2048 stored values and 1024 announced per curve, curves 0 and 1 are complete, while
        // curve 2 would start at 2048 and gets nothing.
        const int32_t available =
            start < stored ? static_cast<int32_t>(std::min<int64_t>(n, stored - start)) : 0;
        const float* curveValues = values + (start < stored ? start : 0);
        // Room for the curve and its separator, and one separator for each
        // curve after it.
        const int32_t room = kMaxPoints - index - (curveCount - k);
        if (available > 0 && room > 0 && curveValues[0] != kEmptyCurve)
        {
            switch (polygonLine)
            {
                case 1:
                    curve.pointCount = bandCurve(curveValues, available, index, room);
                    break;
                case 2:
                case 3:
                    curve.pointCount = smoothedBandCurve(curveValues, available, index, room);
                    break;
                default:
                    curve.pointCount = plainCurve(curveValues, available, index, room, k == 0);
                    break;
            }
        }
        // A curve without points still gets its separator, so firstPoint of the next curve always
        // lies behind one.
        index = appendSeparator(index + curve.pointCount);
    }
    // index counts points and separators together, so a single curve needs at least two points to
    // clear the mark.
    if (index > 2)
        dirty = 0;
}

// ------------------------------------------------------------ point cloud

void AM_View_DataGraph::calcPointCloud()
{
    if (graphType != GraphType_PointCloud)
        return;
    const ParamInfo* info = nullptr;
    int32_t bytes = 0;
    const uint8_t* block = readBlock(kPointsPort, info, bytes);
    if (!info)
    {
        reportMissingParameter(kPointsAssertLine,
                               "GraphType == GraphType_PointCloud but no parameter");
        return;
    }
    int32_t count = 0;
    const int32_t pairs = block ? bytes / 8 : 0;
    const float w = bounds.w;
    const float h = bounds.h;
    // The storage limit counts only the points that are kept, so rejected pairs use up no room.
    for (int32_t p = 0; p < pairs && count < kMaxPoints; ++p)
    {
        const float x = readF32(block, 8 * p);
        const float y = readF32(block, 8 * p + 4);
        // Values that are not numbers fail these comparisons and are dropped too. The rest is
        // mapped from -100..100 to the full control: with w = 200 an x of 50 lies at 50 + 100 =
        // 150.
        if (x > -kMostPointCoordinate && x < kMostPointCoordinate && y > -kMostPointCoordinate &&
            y < kMostPointCoordinate)
            points[static_cast<size_t>(count++)] = {w * x / 200.0f + w / 2.0f,
                                                    h * y / 200.0f + h / 2.0f};
    }
    curves[0].firstPoint = 0;
    curves[0].pointCount = count;
    drawMode = 0;
}
