// The spline EQ view: the axis and port conversions, the band responses and
// their spline-resampled curves, the drawing, and the handle gestures.
#include "AM_View/Controls/AM_SplineEQ_View.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_PortTables.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_math.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <string>

namespace AM_SplineEQMath
{

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Solves 0.5^c = (4 - kMinQ) / (kMaxQ - kMinQ), about 0.328, which makes c about 1.61 and puts the
// port value 50 on Q 4. qOfValue raises to c and valueOfQ to 1 / c, so both must take it from
// here.
float qExponent()
{
    static const float c = std::log((4.0f - kMinQ) / (kMaxQ - kMinQ)) / std::log(0.5f);
    return c;
}
// Taken with the same approximation as note() uses, so that the error cancels at the reference and
// 440 Hz is exactly note 69.
float log2Of440()
{
    static const float value = fastLog2(440.0f);
    return value;
}
} // namespace

float fastLog2(float x)
{
    // The negated comparison also catches NaN, which would pass a plain x <= 0 test.
    if (!(x > 0.0f))
        return 0.0f;
    const auto bits = std::bit_cast<uint32_t>(x);
    const auto e = static_cast<int32_t>((bits >> 23) & 0xFFu);
    // Replacing the exponent bits with those of 1.0 leaves the mantissa m in 1..2.
    const float m = std::bit_cast<float>((bits & 0x807FFFFFu) | 0x3F800000u);
    // The quadratic gives 1 at m = 1 and 2 at m = 2, so neighbouring octaves join without a step,
    // and the exponent bias is 128 instead of 127. For x = 8, e is 130 and m is 1, which gives 1 +
    // 2 = 3.
    return (2.0f - m / 3.0f) * m - 2.0f / 3.0f + static_cast<float>(e - 128);
}

float fastExp2(float u)
{
    // Rounding u - 0.5 acts as a floor and leaves r in 0..1. For a whole u the tie goes to the
    // even number: u = 2 gives i = 2 and r = 0, u = 3 gives i = 2 and r = 1. The cubic is 1 at r =
    // 0 and 2 at r = 1, to within float precision, so both ways meet.
    const float i = std::nearbyint(u - 0.5f);
    const float r = u - i;
    const float fraction = ((0.079440236f * r + 0.22449434f) * r + 0.69606566f) * r + 1.0f;
    return std::ldexp(fraction, static_cast<int>(i));
}

float note(float frequencyHz)
{
    return (fastLog2(frequencyHz) - log2Of440()) * 12.0f + 69.0f;
}

float frequencyValueOf(float frequencyHz)
{
    // 33 is the note of 55 Hz, three octaves below 69, so 440 Hz has the value 36.
    return note(frequencyHz) - 33.0f;
}

float frequencyOfValue(float value)
{
    // The sum in the exponent is value - 12, as 110 Hz lies an octave above the zero of the scale:
    // 0 gives 55 Hz, 12 gives 110 Hz and 36 gives 440 Hz.
    return 110.0f * fastExp2((value + 57.0f - 69.0f) / 12.0f);
}

float qOfValue(float value)
{
    // A negative value counts as 0, since a negative base with a fractional exponent would give
    // NaN. There is no upper limit here: a value above 100 gives a Q above kMaxQ.
    return kMinQ + (kMaxQ - kMinQ) * std::pow(std::max(value, 0.0f) / 100.0f, qExponent());
}

float valueOfQ(float q)
{
    // A Q outside the range goes to the nearer end, so the result stays within 0..100.
    const float u = std::clamp((q - kMinQ) / (kMaxQ - kMinQ), 0.0f, 1.0f);
    return 100.0f * std::pow(u, 1.0f / qExponent());
}

// Builds a state-variable filter from g (the tangent of the prewarped frequency), the damping k
// and the output mix m0, m1, m2, then rewrites it as one second-order section for dbAt. A bell's q
// must not be 0, as k divides by it.
BandResponse::BandResponse(uint32_t type, float frequencyHz, float gainDb, float q)
{
    // The square root of the linear gain, as the exponent is dB / 40: 12 dB gives about 2, and the
    // A * A in the mixes below is then about 4, the full 12 dB.
    const float A = std::pow(10.0f, gainDb * 0.025f);
    const auto x = static_cast<float>(kPi * frequencyHz / kSampleRateHz);
    // A rational approximation of tan(x).
    float g = 0.7197523f * x * (x + 3.4828176f) * (x - 3.1587996f) * (x - 16.588167f) /
              ((x + 1.5766186f) * (x + 9.960001f) * (x - 1.570797f) * (x - 5.3251066f));
    // The shelves map the Q range onto 0.1..2.
    const float shelfQ = (q - kMinQ) * 1.9f / (kMaxQ - kMinQ) + 0.1f;
    float k = 0, m0 = 1, m1 = 0, m2 = 0;
    switch (type)
    {
        case kLowShelf:
            // Shifting g by the root of A puts the middle of the slope on the band's frequency: a
            // 12 dB shelf passes 6 dB there. The high shelf shifts the other way for the same
            // result.
            g /= std::sqrt(A);
            k = 1.0f / shelfQ;
            m1 = k * (A - 1.0f);
            // m0 + m2 is the gain at 0 Hz, here A * A, while m0 alone is the gain at half the
            // sample rate, here 1. The high shelf swaps the two.
            m2 = A * A - 1.0f;
            break;
        case kHighShelf:
            g *= std::sqrt(A);
            k = 1.0f / shelfQ;
            m0 = A * A;
            m1 = k * (1.0f - A) * A;
            m2 = 1.0f - A * A;
            break;
        default:
            k = 1.0f / (q * A);
            // At the centre the response is 1 + m1 / k = A * A, the band's full gain whatever its
            // Q.
            m1 = k * (A * A - 1.0f);
            break;
    }
    // The coefficients are not divided by a0: dbAt takes a ratio, in which a common factor
    // cancels. Index 0 belongs to the highest power of z.
    a0 = 1.0f + g * k + g * g;
    a1 = 2.0f * g * g - 2.0f;
    a2 = 1.0f - g * k + g * g;
    b0 = m0 * a0 + m1 * g + m2 * g * g;
    b1 = m0 * a1 + 2.0f * m2 * g * g;
    b2 = m0 * a2 - m1 * g + m2 * g * g;
}

float BandResponse::dbAt(float frequencyHz) const
{
    // The frequency as an angle on the unit circle. The sums are formed in double because at low
    // frequencies their terms nearly cancel.
    const double w = 2.0 * kPi * frequencyHz / kSampleRateHz;
    const std::complex<double> z1(std::cos(w), std::sin(w));
    const std::complex<double> z2(std::cos(2.0 * w), std::sin(2.0 * w));
    const std::complex<double> h = (double(b0) * z2 + double(b1) * z1 + double(b2)) /
                                   (double(a0) * z2 + double(a1) * z1 + double(a2));
    return static_cast<float>(20.0 * std::log10(std::abs(h)));
}

} // namespace AM_SplineEQMath

namespace
{

using namespace AM_SplineEQMath;

const uint32_t kFloatType[] = {AM_ParamType::kFloat};

// Ports are grouped by kind, eight bands to each: 0..7 frequency, 8..15 gain, 16..23 Q. "Gain Band
// 3" is therefore port 1 * 8 + 2 = 10. take() splits a port number by the same rule, so the two
// must change together.
struct SplinePorts : AM_View_PortTables::PortTable<AM_View_SplineEQ::kPortCount>
{
    SplinePorts()
    {
        static const char* const kBases[] = {"Freq", "Gain", "Q"};
        for (int32_t kind = 0; kind < 3; ++kind)
            for (int32_t band = 0; band < AM_View_SplineEQ::kPortBands; ++band)
                set(kind * AM_View_SplineEQ::kPortBands + band,
                    (std::string(kBases[kind]) + " Band " + std::to_string(band + 1)).c_str(),
                    kFloatType);
        set(AM_View_SplineEQ::kGlobalGainPort, "Global Gain", kFloatType);
        set(AM_View_SplineEQ::kMorphPort, "Snapshot Morph", kFloatType);
        set(26, "Morph Gain 1", kFloatType);
    }
};

const AM_ViewPortDefinition* portTable()
{
    // Built on the first call and shared by the views from then on.
    static const SplinePorts table;
    return table.ports;
}

// The order is bound to the Colour enum below, whose values index this list. Each handle, curve
// and fill group holds four entries in band order, so a slot is the group's first value plus the
// band: kHoveredFill1 + 2 is 25, "HoveredFill3". The constructor passes the count, 27, as a
// literal.
const AM_SlotName kColours[] = {
    "Background",     "Zero Line",      "Mixed Curve",    "Handle1",        "Handle2",
    "Handle3",        "Handle4",        "Curve1",         "Curve2",         "Curve3",
    "Curve4",         "Fill1",          "Fill2",          "Fill3",          "Fill4",
    "HoveredHandle1", "HoveredHandle2", "HoveredHandle3", "HoveredHandle4", "HoveredCurve1",
    "HoveredCurve2",  "HoveredCurve3",  "HoveredCurve4",  "HoveredFill1",   "HoveredFill2",
    "HoveredFill3",   "HoveredFill4"};
enum Colour : int32_t
{
    kZeroLine = 1,
    kMixedCurve = 2,
    kHandle1 = 3,
    kCurve1 = 7,
    kFill1 = 11,
    kHoveredHandle1 = 15,
    kHoveredCurve1 = 19,
    kHoveredFill1 = 23,
};
const AM_SlotName kGraphics[] = {"Background"};

// Keeps the points with 0 <= x <= w.
void trim(std::vector<AM_Point>& curve, float w)
{
    std::erase_if(curve, [w](const AM_Point& p) { return p.x < 0.0f || p.x > w; });
}

} // namespace

AM_View_SplineEQ::AM_View_SplineEQ(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_FontControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "EQ_Spline_View", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    const uint32_t types[4] = {kLowShelf, kBell, kBell, kHighShelf};
    const float frequencies[4] = {100.0f, 500.0f, 2000.0f, 10000.0f};
    for (uint32_t i = 0; i < 4; ++i)
    {
        Band band;
        band.type = types[i];
        band.frequency = frequencies[i];
        band.q = 1.0f;
        // The index equals the position in the vector; draw() compares it with hoveredBand, which
        // is a position in the handle list.
        band.index = i;
        bands.push_back(band);
    }
    setupColoursAndGraphics(0, kPortCount, portTable(), 0, nullptr, 27, kColours, 1, kGraphics,
                            false);
    setWheelDriven(true);
}

AM_ViewControl* AM_View_SplineEQ::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_SplineEQ(viewMan, rect);
}

const void* AM_View_SplineEQ::getPortValuePointer(int32_t i)
{
    (void)i;
    return nullptr;
}

// ------------------------------------------------------------------- axes

AM_Rect AM_View_SplineEQ::plotRect() const
{
    // Worked out from the bounds at each call, so it follows a resize. A view smaller than two
    // margins gives a negative size, against which the mouse code guards its clamps.
    return {bounds.x + kMargin, bounds.y + kMargin, bounds.w - 2.0f * kMargin,
            bounds.h - 2.0f * kMargin};
}

float AM_View_SplineEQ::xOfFrequency(float frequencyHz) const
{
    // The result is relative to the plot's left edge and stays within its width: 20 Hz is at 0, 20
    // kHz at the full width, and a frequency outside sits on the nearer edge.
    const float f = std::clamp(frequencyHz, kMinFrequencyHz, kMaxFrequencyHz);
    return (fastLog2(f) - fastLog2(kMinFrequencyHz)) * plotRect().w /
           (fastLog2(kMaxFrequencyHz) - fastLog2(kMinFrequencyHz));
}

float AM_View_SplineEQ::frequencyOfX(float x) const
{
    const float w = plotRect().w;
    const float span = fastLog2(kMaxFrequencyHz) - fastLog2(kMinFrequencyHz);
    // Without a width the result is the low end of the axis, and no division by zero takes place.
    return std::pow(2.0f, span * (w > 0.0f ? x / w : 0.0f) + fastLog2(kMinFrequencyHz));
}

float AM_View_SplineEQ::getGlobalGainOffset() const
{
    // On a plot 240 high, 6 dB gives -6 / 24 * 240 = -60, a quarter of the height upwards.
    return -globalGainDb / (kMaxGainDb - kMinGainDb) * plotRect().h;
}

float AM_View_SplineEQ::yOfGain(float gainDb) const
{
    const float h = plotRect().h;
    // Relative to the plot's top and without the global gain's shift: 12 dB gives 0, 0 dB half the
    // height, -12 dB the height. It is not clamped, so a stronger response runs out of the plot.
    return h - (gainDb - kMinGainDb) / (kMaxGainDb - kMinGainDb) * h;
}

// ----------------------------------------------------------------- values

void AM_View_SplineEQ::take(int32_t port, float v)
{
    if (port == kGlobalGainPort)
    {
        globalGainDb = v;
        return;
    }
    if (port == kMorphPort)
    {
        AM_STD::log("MORPH: %f", static_cast<double>(v));
        morph = v;
        return;
    }
    // Port 26 ends here too, as this view keeps no value of its own for it.
    if (port < 0 || port >= 3 * kPortBands)
        return;
    const auto band = static_cast<size_t>(port % kPortBands);
    // Bands without a record stop at the base port.
    if (band >= bands.size())
        return;
    // Port 10 is 10 / 8 = 1, a gain, of band 10 % 8 = 2. After the range check above only the Q
    // ports are left for the default case.
    switch (port / kPortBands)
    {
        case 0:
            bands[band].frequencyValue = v;
            bands[band].frequency = frequencyOfValue(v);
            break;
        case 1:
            bands[band].gain = v;
            break;
        default:
            bands[band].q = qOfValue(v);
            break;
    }
}

void AM_View_SplineEQ::setParameterValue(int32_t i, const void* value)
{
    if (dragging || hovering)
    {
        // Kept for when the gesture ends, so that automation or a preset
        // change is not lost from the display.
        if (value && i >= 0 && i < kPortCount)
        {
            deferred[static_cast<size_t>(i)] = *static_cast<const float*>(value);
            hasDeferred[static_cast<size_t>(i)] = 1;
        }
        return;
    }
    // The base gets the value even when it is null; only this view's own copy needs something to
    // read.
    AM_ViewControl::setParameterValue(i, value);
    if (value)
        take(i, *static_cast<const float*>(value));
    invalidate();
}

void AM_View_SplineEQ::applyDeferred()
{
    // The end of a drag may leave the pointer on a handle, and the end of a hover may fall within
    // a drag. Values wait until both are over, or setParameterValue would only store them again.
    if (dragging || hovering)
        return;
    for (int32_t i = 0; i < kPortCount; ++i)
        if (hasDeferred[static_cast<size_t>(i)])
        {
            // Cleared before the value is handed on, so a flag that is set again during the call
            // is not lost.
            hasDeferred[static_cast<size_t>(i)] = 0;
            setParameterValue(i, &deferred[static_cast<size_t>(i)]);
        }
}

// ------------------------------------------------------------------ curves

void AM_View_SplineEQ::computeBandCurve(std::vector<AM_Point>& curve, AM_Point& handle,
                                        const Band& band)
{
    const AM_Rect plot = plotRect();
    const float hx = xOfFrequency(band.frequency);
    const float hy = yOfGain(band.gain);
    handle = {plot.x + hx, plot.y + hy + getGlobalGainOffset()};
    // The list is indexed by band, which holds because draw() empties it and then calls this once
    // per band in order. A further call elsewhere would append a handle too many.
    handles.push_back(handle);
    // The handle's own x is sampled so that a narrow bell's peak does not fall between two
    // columns. The right edge is added because the even steps stop at 199/200 of the width.
    std::vector<float> positions = {hx, plot.w};
    for (int32_t i = 0; i < 200; ++i)
        positions.push_back(static_cast<float>(i) * (plot.w / 200.0f));
    // The handle's position was put in first, and the samples must run from left to right.
    std::sort(positions.begin(), positions.end());
    // A band above the axis is drawn at its top, where its handle is: the
    // filter at the view's sample rate has no band there (from half that
    // rate up its response comes out mirrored, a 30 kHz band as a peak at
    // 18 kHz).
    const BandResponse response(band.type, std::min(band.frequency, kMaxFrequencyHz), band.gain,
                                band.q);
    std::vector<AM_math::Point> samples;
    samples.reserve(positions.size());
    for (float x : positions)
        samples.emplace_back(x, yOfGain(response.dbAt(frequencyOfX(x))));
    std::vector<AM_math::SplineSegment> spline;
    std::vector<AM_math::Point> resampled;
    AM_math::fitCubicSpline(spline, samples, resampled);
    curve.clear();
    curve.reserve(resampled.size());
    for (const AM_math::Point& p : resampled)
        curve.push_back({p.first, p.second});
    trim(curve, plot.w);
}

std::vector<AM_Point>
AM_View_SplineEQ::summedCurve(const std::vector<std::vector<AM_Point>>& curves) const
{
    const AM_Rect plot = plotRect();
    std::vector<AM_Point> sum;
    // Each band adds its point at the column, found by x: a band curve
    // holds its first column twice (the first sample and the spline's value
    // there), so its points are not one per index.
    std::vector<size_t> at(curves.size(), 0);
    for (int32_t j = 0; static_cast<float>(j) < plot.w; ++j)
    {
        const auto x = static_cast<float>(j);
        float s = 0.0f;
        for (size_t c = 0; c < curves.size(); ++c)
        {
            const std::vector<AM_Point>& curve = curves[c];
            // One cursor per curve, kept from column to column. It only moves forward, so each
            // curve has to be in order of x.
            size_t& k = at[c];
            // Stops at the first point at or after the column, or at the last point if the curve
            // ends earlier. An empty curve adds nothing.
            while (k + 1 < curve.size() && curve[k].x < x)
                ++k;
            if (k < curve.size())
                s += plot.h * 0.5f - curve[k].y;
        }
        // Decibels add for filters in series, and distance from the middle line is proportional to
        // dB. At a height of 240, points at y 90 and 110 are 30 and 10 above the middle, 3 dB and
        // 1 dB; their sum is at y 80, which is 4 dB.
        sum.push_back({x, plot.h * 0.5f - s});
    }
    trim(sum, plot.w);
    return sum;
}

// ----------------------------------------------------------------- drawing

void AM_View_SplineEQ::draw(AM_Context* context)
{
    if (!context)
        return;
    // Curves and handles beyond the plot (a response past +-12 dB, a global
    // gain's shift) stop at the bounds: the editor repaints only the view's
    // rectangle when it changes, so anything drawn over its neighbours
    // would stay there.
    context->pushClip();
    context->intersectClipRect(bounds);
    const AM_Rect plot = plotRect();
    handles.clear();
    std::vector<std::vector<AM_Point>> curves;
    const float offset = getGlobalGainOffset();
    // The height of 0 dB on screen, moved with the global gain like the curves and handles.
    const float cy = plot.y + plot.h * 0.5f + offset;
    for (size_t i = 0; i < bands.size() && i < 4; ++i)
    {
        const bool hovered = static_cast<int32_t>(bands[i].index) == hoveredBand;
        const auto slot = static_cast<int32_t>(i);
        std::vector<AM_Point> curve;
        AM_Point handle;
        computeBandCurve(curve, handle, bands[i]);
        std::vector<AM_Point> outline;
        outline.reserve(curve.size() + 2);
        // The first and last points lie on the zero line, so the filled polygon closes along it.
        outline.push_back({plot.x, cy});
        for (const AM_Point& p : curve)
            outline.push_back({plot.x + p.x, plot.y + p.y + offset});
        outline.push_back({plot.x + plot.w, cy});
        if (AM_Colour* fill = getColour((hovered ? kHoveredFill1 : kFill1) + slot))
        {
            context->setPaint(fill);
            context->fillPolygons(outline);
        }
        // The stroke leaves out the two points on the zero line, which would draw upright edges at
        // the sides. More than three points in the outline means at least two remain for a line.
        if (AM_Colour* stroke = getColour((hovered ? kHoveredCurve1 : kCurve1) + slot);
            stroke && outline.size() > 3)
        {
            context->setPaint(stroke);
            context->drawPolylines(std::vector<AM_Point>(outline.begin() + 1, outline.end() - 1),
                                   1.0f, false);
        }
        // Kept even if a colour is missing, since the sum needs the curve. The move comes last,
        // after the outline has been copied from it.
        curves.push_back(std::move(curve));
    }
    // A second pass, so that no band's fill covers another band's handle.
    for (size_t i = 0; i < bands.size() && i < handles.size() && i < 4; ++i)
    {
        const bool hovered = static_cast<int32_t>(bands[i].index) == hoveredBand;
        AM_Colour* colour =
            getColour((hovered ? kHoveredHandle1 : kHandle1) + static_cast<int32_t>(i));
        if (!colour)
            continue;
        context->setPaint(colour);
        const AM_Point at = handles[i];
        if (hovered)
        {
            char label[32];
            AM_STD::sprintv(label, "%d Hz",
                            static_cast<int32_t>(std::floor(bands[i].frequency + 0.5f)));
            // The label starts to the upper right of the handle, moves left near the right edge,
            // and goes below the handle in the lower half of the plot.
            AM_Rect r{at.x + 20.0f, at.y - 20.0f, 20.0f, 10.0f};
            if (at.x + 40.0f > plot.x + plot.w)
                r.x = at.x - 20.0f;
            if (at.y > plot.y + plot.h * 0.5f)
                r.y = at.y + 5.0f;
            // Keeps the label in the plot's height. With a plot 240 high and a handle at 230, the
            // label at 235 would end at 245, so it moves to 215, above the handle.
            if (r.y - 10.0f < plot.y)
                r.y += 10.0f;
            else if (r.y + 10.0f > plot.y + plot.h)
                r.y -= 20.0f;
            context->setFont(getFont());
            context->setFontSize(getFontSize());
            // The context cuts a text to its box, and most labels are wider
            // than the 20 units: the box grows about its centre to hold it.
            const float textW = context->textWidth(std::string(label));
            if (textW > r.w)
            {
                r.x -= (textW - r.w) * 0.5f;
                r.w = textW;
            }
            context->drawText(label, r, 1, 1);
        }
        context->fillCircle(at, kHandleRadius - 4.0f);
        context->drawCircle(at, kHandleRadius, 2.0f);
    }
    if (AM_Colour* zero = getColour(kZeroLine))
    {
        context->setPaint(zero);
        context->drawLine({plot.x, cy}, {plot.x + plot.w, cy}, 2.0f);
    }
    if (AM_Colour* mixed = getColour(kMixedCurve))
    {
        std::vector<AM_Point> sum = summedCurve(curves);
        for (AM_Point& p : sum)
            p = {plot.x + p.x, plot.y + p.y + offset};
        context->setPaint(mixed);
        if (sum.size() >= 2)
            context->drawPolylines(sum, 2.0f, false);
    }
    context->popClip();
}

// ------------------------------------------------------------------- mouse

int32_t AM_View_SplineEQ::hitHandle(const AM_Point& point) const
{
    // The reach is a square around the centre, and where handles overlap the lowest band wins. The
    // positions are those of the last draw, so nothing can be hit before the first one.
    for (size_t i = 0; i < handles.size(); ++i)
        if (std::fabs(point.x - handles[i].x) <= kHandleRadius &&
            std::fabs(point.y - handles[i].y) <= kHandleRadius)
            return static_cast<int32_t>(i);
    return -1;
}

float AM_View_SplineEQ::withinRange(int32_t port, float v)
{
    return AM_View_PortTables::withinParameterRange(getParamInfo(port), v);
}

void AM_View_SplineEQ::change(int32_t port, float v)
{
    changeParameterValue(port, &v);
}

bool AM_View_SplineEQ::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // A press that came while another was held ends that one's gestures.
    gestures.release(*this);
    const int32_t hit = hitHandle(point);
    if (hit < 0)
        return false;
    draggedBand = hit;
    dragging = true;
    // Kept for the whole drag, so the handle does not jump to centre itself under the pointer.
    grabOffset = {point.x - handles[static_cast<size_t>(hit)].x,
                  point.y - handles[static_cast<size_t>(hit)].y};
    // A handle moves its band's frequency and gain.
    gestures.hold(*this, {hit, kPortBands + hit});
    return true;
}

void AM_View_SplineEQ::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // A press beside the handles sets no drag, so its moves end here.
    if (!dragging || draggedBand < 0 || static_cast<size_t>(draggedBand) >= bands.size())
        return;
    const AM_Rect plot = plotRect();
    // The handle keeps the spot it was grabbed by under the pointer, so that
    // a move of a pixel moves the band by a pixel.
    const AM_Point centre{point.x - grabOffset.x, point.y - grabOffset.y};
    // std::clamp needs its upper limit at or above the lower one, hence the floor of 0 under a
    // negative plot size.
    const float x = std::clamp(centre.x - plot.x, 0.0f, std::max(plot.w, 0.0f));
    // The handle is drawn with the global gain's shift, which is taken off again so that only the
    // band's own gain changes.
    const float y =
        std::clamp(centre.y - plot.y - getGlobalGainOffset(), 0.0f, std::max(plot.h, 0.0f));
    // The band is written directly, because setParameterValue only stores values for later while a
    // drag lasts.
    Band& band = bands[static_cast<size_t>(draggedBand)];
    band.frequency = frequencyOfX(x);
    // The inverse of yOfGain, with 24 as the span from kMinGainDb to kMaxGainDb: at a height of
    // 240, y 60 gives -12 + 24 * 180 / 240 = 6 dB.
    band.gain = withinRange(kPortBands + draggedBand,
                            plot.h > 0.0f ? kMinGainDb + 24.0f * (plot.h - y) / plot.h : 0.0f);
    band.frequencyValue = frequencyValueOf(band.frequency);
    // Past the end of the parameters' ranges the band stops where the
    // engine does, and is drawn where the engine plays it.
    if (const float kept = withinRange(draggedBand, band.frequencyValue);
        kept != band.frequencyValue)
    {
        band.frequencyValue = kept;
        band.frequency = frequencyOfValue(kept);
    }
    invalidate();
    change(draggedBand, band.frequencyValue);
    change(kPortBands + draggedBand, band.gain);
}

void AM_View_SplineEQ::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    // Must be cleared before applyDeferred, which returns at once while a drag is on.
    dragging = false;
    gestures.release(*this);
    applyDeferred();
}

void AM_View_SplineEQ::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // The loop does not stop at the first match: where handles overlap, each band within reach has
    // its gain reset.
    for (size_t i = 0; i < handles.size() && i < bands.size(); ++i)
        if (std::fabs(point.x - handles[i].x) <= kHandleRadius &&
            std::fabs(point.y - handles[i].y) <= kHandleRadius)
        {
            // Recorded here: the press that began the double click has
            // closed its records, and the view manager closes this one.
            const auto port = kPortBands + static_cast<int32_t>(i);
            recordParameterUndo(getParamInfo(port));
            bands[i].gain = withinRange(port, 0.0f);
            invalidate();
            change(port, bands[i].gain);
        }
}

bool AM_View_SplineEQ::wheelBandHovered() const
{
    return hoveredBand >= 0 && hoveredBand < kPortBands &&
           static_cast<size_t>(hoveredBand) < bands.size();
}

void AM_View_SplineEQ::beginWheelGesture()
{
    if (!wheelBandHovered())
        return;
    // Set before the base opens its gesture, so that wheelMovesPort already answers for this band.
    // It stays on that band if the pointer moves to another handle.
    wheelBand = hoveredBand;
    AM_ViewControl::beginWheelGesture();
}

bool AM_View_SplineEQ::wheelMovesPort(int32_t port) const
{
    // The Q ports start at 16, so a turn begun on the third band moves port 18 only.
    return wheelBand >= 0 && port == 2 * kPortBands + wheelBand;
}

bool AM_View_SplineEQ::wheelChangedValue() const
{
    return wheelBandHovered() && AM_ViewControl::wheelChangedValue();
}

void AM_View_SplineEQ::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)modifiers;
    if (!wheelBandHovered())
        return;
    Band& band = bands[static_cast<size_t>(hoveredBand)];
    // The step is made on the port's 0..100 scale and not on Q itself, so it is finer at low Q.
    // From Q 4, value 50, a delta of 1 gives 51, a Q of about 4.13.
    const float v =
        withinRange(2 * kPortBands + hoveredBand,
                    std::clamp(valueOfQ(band.q) + static_cast<float>(delta), 0.0f, 100.0f));
    // Written directly, as the pointer is on a handle and setParameterValue would put the value
    // off.
    band.q = qOfValue(v);
    band.qValue = v;
    invalidate();
    // Kept open over the turn's steps; the end of the wheel gesture closes
    // it, so that redo gives the last step and not the first.
    recordParameterUndo(getParamInfo(2 * kPortBands + hoveredBand), true);
    change(2 * kPortBands + hoveredBand, v);
}

bool AM_View_SplineEQ::mouseEnter(const AM_Point& previous, const AM_Point& point)
{
    (void)previous;
    (void)point;
    return true;
}

void AM_View_SplineEQ::mouseMove(const AM_Point& previous, const AM_Point& point)
{
    (void)previous;
    const int32_t hit = hitHandle(point);
    hoveredBand = hit;
    // Moving from one handle straight to another keeps this true, so stored values go on waiting
    // until the pointer is beside the handles.
    hovering = hit >= 0;
    invalidate();
    applyDeferred();
}

void AM_View_SplineEQ::endHover()
{
    hoveredBand = -1;
    // Cleared before applyDeferred, which then hands on the stored values unless a drag is still
    // on.
    hovering = false;
    invalidate();
    applyDeferred();
}

void AM_View_SplineEQ::mouseLeave(const AM_Point& previous, const AM_Point& point)
{
    (void)previous;
    (void)point;
    endHover();
}

bool AM_View_SplineEQ::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                         int32_t entryIndex, const AM_MenuEntry* entry)
{
    // These commands count as handled and do nothing: a missing entry, command 0, and the edit
    // menu's control-specific command. That last one is told by its low 16 bits, whatever the
    // upper bits hold.
    if (!entry || entry->command == 0 ||
        (menuContext == AM_MenuType_EditMenu &&
         (entry->command & 0xFFFF) == AM_EditMenuCmd_ControlSpecific))
        return true;
    return AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}
