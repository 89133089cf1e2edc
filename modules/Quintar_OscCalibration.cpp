// The filter cutoff calibration of the oscillator voice: the measured note
// corrections for two qualities and four sample rates, their interpolation
// for the actual rate, the piecewise cubic table of the filter coefficient g
// over the cutoff range, its lookup, and the pre-shape mapping used while no
// sample rate is known.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "modules/Quintar_Osc.h"
#include "modules/Quintar_OscCores.h"
#include "modules/Quintar_OscMath.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int32_t kMeasuredRows = 32; // rows 30 and 31 are zero
constexpr int32_t kFirstMeasured = 7; // notes 42 ..
constexpr int32_t kLastMeasured = 21; // .. 126
constexpr int32_t kMeasuredCount = kLastMeasured - kFirstMeasured + 1;
constexpr float kHighestMeasuredRate = 96000.0f;

// The mapped notes of the measured rows, by quality ("Good", "High") and
// rate (44100, 48000, 88200, 96000).
constexpr float kMappedNotes[2][4][kMeasuredCount] = {
    {
        {37.52f, 45.220005f, 52.4482f, 59.1852f, 65.571f, 71.7355f, 77.7988f, 83.8171f, 89.8153f,
         95.801796f, 101.7811f, 107.7486f, 113.7046f, 119.6406f, 125.5532f},
        {37.46f, 45.22f, 52.46f, 59.200005f, 65.56f, 71.7366f, 77.7986f, 83.816f, 89.8174f, 95.806f,
         101.787f, 107.7576f, 113.716896f, 119.6579f, 125.5781f},
        {37.54f, 45.22f, 52.479996f, 59.200005f, 65.58f, 71.74f, 77.806f, 83.802f, 89.83f,
         95.826004f, 101.818f, 107.801994f, 113.78f, 119.748f, 125.702f},
        {37.48f, 45.26f, 52.4f, 59.2f, 65.560005f, 71.74f, 77.8f, 83.82f, 89.84f, 95.84f, 101.82f,
         107.8f, 113.78f, 119.76f, 125.72f},
    },
    {
        {37.540005f, 45.21995f, 52.460003f, 59.2f, 65.5745f, 71.7365f, 77.805f, 83.8281f,
         89.832405f, 95.8259f, 101.8182f, 107.802704f, 113.7796f, 119.748f, 125.7036f},
        {37.54f, 45.220013f, 52.46f, 59.192795f, 65.5728f, 71.7387f, 77.8063f, 83.8278f, 89.8338f,
         95.830605f, 101.8214f, 107.8067f, 113.7864f, 119.7565f, 125.7157f},
        {37.540005f, 45.160007f, 52.36f, 59.199997f, 65.579994f, 71.74f, 77.8f, 83.84f, 89.84f,
         95.84f, 101.84f, 107.84f, 113.82f, 119.8f, 125.78f},
        {37.54f, 45.18f, 52.460003f, 59.159996f, 65.58f, 71.74f, 77.82f, 83.84f, 89.84f, 95.84f,
         101.84f, 107.84f, 113.82f, 119.8f, 125.78f},
    },
};

// One measured table: rows 0 to 29 hold the notes 0, 6, .., 174; the mapped
// note equals the note outside the measured rows. Only the position of the
// rows with a non-zero coefficient counts, so the measured rows carry 1.
void measuredTable(int32_t quality, int32_t rateIndex, Quintar_CutoffRow* rows)
{
    for (int32_t i = 0; i < kMeasuredRows; ++i)
    {
        const float note = i < Quintar_OscParams::kCutoffSegments ? 6.0f * i : 0.0f;
        rows[i] = Quintar_CutoffRow{note, note, 0.0f};
        if (i >= kFirstMeasured && i <= kLastMeasured)
        {
            rows[i].mapped = kMappedNotes[quality][rateIndex][i - kFirstMeasured];
            rows[i].coefficient = 1.0f;
        }
    }
}

float offsetOf(const Quintar_CutoffRow& row)
{
    return row.mapped - row.note;
}

} // namespace

bool Quintar_Osc::calibrate(float inSampleRate)
{
    Quintar_OscParams* p = getOscParams();
    if (!p)
    {
        AM_STD::log("myParams== NULL");
        return false;
    }
    // The comparison form also turns away NaN and infinity.
    if (!(inSampleRate >= kCalibrationRate) || !std::isfinite(inSampleRate))
    {
        AM_STD::log("inSampleRate < 36000.f ");
        return false;
    }
    return buildCalibration(p, inSampleRate);
}

bool Quintar_Osc::calibrateForRate(float sampleRate)
{
    Quintar_OscParams* p = getOscParams();
    if (!p || !(sampleRate >= 1.0f && sampleRate < kCalibrationRate))
        return calibrate(std::max(sampleRate, kCalibrationRate));
    return buildCalibration(p, sampleRate);
}

bool Quintar_Osc::buildCalibration(Quintar_OscParams* p, float sampleRate)
{
    if (sampleRate == p->CalibratedSampleRate && p->Quality == p->CalibratedQuality)
        return false;
    AM_STD::log("calibrate( float inSampleRate ) - %f", sampleRate);
    p->CalibratedSampleRate = sampleRate;
    p->CalibratedQuality = p->Quality;
    if (p->Quality != 0 && p->Quality != 1)
        return true;

    // Rates from 36000 to 44100 extrapolate. The corrections were measured
    // from 44100 to 96000 only; far outside, the difference of two
    // neighbouring tables, many times over, bent the cutoff curve by
    // semitones (at 384000 forty times that of 88200 and 96000). Lower
    // rates take the corrections of 36000, higher ones those of 96000.
    const float correctionRate = std::clamp(sampleRate, kCalibrationRate, kHighestMeasuredRate);
    int32_t lower = 0;
    float weight = 0.0f;
    if (correctionRate < 48000.0f)
    {
        lower = 0;
        weight = (correctionRate - 44100.0f) / 3900.0f;
    }
    else if (correctionRate < 88200.0f)
    {
        lower = 1;
        weight = (correctionRate - 48000.0f) / 40200.0f;
    }
    else
    {
        lower = 2;
        weight = (correctionRate - 88200.0f) / 7800.0f;
    }
    Quintar_CutoffRow low[kMeasuredRows];
    Quintar_CutoffRow high[kMeasuredRows];
    measuredTable(p->Quality, lower, low);
    measuredTable(p->Quality, lower + 1, high);
    Quintar_CutoffRow rows[kMeasuredRows] = {};
    for (int32_t i = 0; i < Quintar_OscParams::kCutoffSegments; ++i)
    {
        rows[i].note = low[i].note;
        rows[i].mapped = low[i].mapped + (high[i].mapped - low[i].mapped) * weight;
        rows[i].coefficient =
            low[i].coefficient + (high[i].coefficient - low[i].coefficient) * weight;
    }
    const float oversampledRate = sampleRate * (p->Quality == 0 ? 2.0f : 4.0f);
    buildCutoffTable(rows, kMeasuredRows, oversampledRate, p->cutoffTable);
    return true;
}

void Quintar_Osc::buildCutoffTable(const Quintar_CutoffRow* rows, int32_t rowCapacity,
                                   float oversampledRate, Quintar_CutoffSegment* table)
{
    constexpr int32_t kMax = Quintar_OscParams::kCutoffSegments;
    if (!rows || !table || rowCapacity <= 0)
        return;
    int32_t n = 1;
    while (n < std::min(rowCapacity, kMax) && rows[n].note != 0.0f)
        ++n;
    Quintar_CutoffRow work[kMax];
    std::copy(rows, rows + n, work);
    int32_t first = 0;
    while (first < n && work[first].coefficient == 0.0f)
        ++first;
    int32_t last = n - 1;
    while (last >= 0 && work[last].coefficient == 0.0f)
        --last;

    // The offset of the mapped note from the note continues linearly
    // outside the measured rows (with two measured rows at least).
    if (last - first >= 1)
    {
        for (int32_t i = first - 1; i >= 0; --i)
            work[i].mapped = work[i].note + 2.0f * offsetOf(work[i + 1]) - offsetOf(work[i + 2]);
        for (int32_t i = last + 1; i < n; ++i)
            work[i].mapped = work[i].note + 2.0f * offsetOf(work[i - 1]) - offsetOf(work[i - 2]);
    }

    float g[kMax];
    for (int32_t i = 0; i < n; ++i)
    {
        const float w = 0.5f * std::min(Quintar_OscCores::kCutoffScaleHz / oversampledRate *
                                            Quintar_OscMath::pow2((work[i].mapped - 69.0f) / 12.0f),
                                        Quintar_OscCores::kCutoffClamp);
        g[i] = Quintar_OscMath::tangent(w);
    }
    // Catmull-Rom segments through the coefficients.
    for (int32_t i = 0; i < n; ++i)
    {
        const float p0 = g[i > 0 ? i - 1 : 0];
        const float p1 = g[i];
        const float p2 = i == n - 1 ? g[i] : g[i + 1];
        const float p3 = i >= n - 2 ? p2 : g[i + 2];
        const float c = (p2 - p0) / 2.0f;
        const float a = (p3 - p1) / 2.0f + 2.0f * (p1 - p2) + c;
        const float b = (p1 - p2) + c + a;
        table[i] = Quintar_CutoffSegment{a, b, c, p1};
    }
}

float Quintar_Osc::cutoffCoefficient(const Quintar_CutoffSegment* table, float cutoff)
{
    const float clamped = cutoff > 0.0f ? std::min(cutoff, 150.0f) : 0.0f;
    const float x = clamped * 0.16666667f;
    const int32_t i = static_cast<int32_t>(x);
    const float t = x - static_cast<float>(i);
    const Quintar_CutoffSegment& s = table[i];
    return ((s.A * t - s.B) * t + s.C) * t + s.D;
}

// i = trunc(x / 6) is held at 27 (t then reaches 1 at x = 168), so that the
// fourth point of the last segment is row 29, the table's last.
float Quintar_Osc::preShape(float note)
{
    const Quintar_CutoffRow* y = preShapeTable();
    const float x = note > 0.0f ? std::min(note, 168.0f) : 0.0f;
    const float position = x / 6.0f;
    int32_t i = static_cast<int32_t>(position);
    float t = position - static_cast<float>(i);
    if (i > kPreShapeRows - 3)
    {
        i = kPreShapeRows - 3;
        t = position - static_cast<float>(i);
    }
    // The rows are shared by the instances, which may rewrite them on
    // other threads meanwhile.
    const float p0 = AM_Relaxed::loadFloat(&y[i > 0 ? i - 1 : 0].mapped);
    const float p1 = AM_Relaxed::loadFloat(&y[i].mapped);
    const float p2 = AM_Relaxed::loadFloat(&y[i + 1].mapped);
    const float p3 = AM_Relaxed::loadFloat(&y[i + 2].mapped);
    const float m = (p2 - p0) / 2.0f;
    const float a = (p3 - p1) / 2.0f + 2.0f * (p1 - p2) + m;
    return ((a * t - (p1 - p2 + m + a)) * t + m) * t + p1;
}
