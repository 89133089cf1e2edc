// The tables of the oscillator voice's cores and their per-call settings:
// pitch, waveform table choice, lag and feedback high-pass coefficients.
#include "modules/Quintar_OscCores.h"

#include <algorithm>
#include <cmath>

namespace Quintar_OscCores
{

const float kShapes[kShapeCount][kShapeCoefficients] = {
    {0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, -1.0f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.99f},
    {0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.99f},
    {1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.96f},
    {0.75f, 0.75f, 0.0f, 0.0f, 1.0f, 2.0f, -1.5f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.97f},
    {0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.99f},
    {0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 32.0f, 0.995f},
    {0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 2.0f, 1.0f, -1.0f, 32.0f, 0.995f},
    {0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 2.0f, 32.0f, 0.995f},
};

const char* const kShapeNames[kShapeCount] = {"Saw",     "Square", "Impulse", "2Pulse",
                                              "HalfSaw", "Res I",  "Res II",  "Res III"};

// Each row has exactly one non-zero member, so a range sets one of the three amounts and leaves
// the other two at 0.
const PhaseModRange kPhaseModRangeTable[kPhaseModRanges] = {
    {0.03f, 0.0f, 0.0f},   {0.3f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {0.0f, 100.0f, 0.0f},
    {0.0f, 1000.0f, 0.0f}, {0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 10.0f},
};

// These are 1/600, 1/120 and 1/12.
const float kFreqModScales[kFreqModRanges] = {0.0016666666f, 0.008333334f, 0.083333336f};

const FractalWindow kFractalWindows[kFractalTypes] = {
    {0.0f, 0.0f, 1.0f},
    {0.0f, 1.0f, 1.0f},
    {1.0f, 2.0f, -1.0f},
    {0.0f, 1.0f, 2.0f},
};

// The coarse tuning gives a frequency first, then the fine tuning alters it. The result is not
// clamped: an additive fine tune can take it below zero, which baseIncrement turns into 0.
float laneFrequency(int32_t tuneModus, float tune, int32_t fineTuneType, float fineTune, float note,
                    double tempo)
{
    using Quintar_OscMath::pow2;
    const float tempoFactor = static_cast<float>(tempo) / 480.0f;
    float f = 0.0f;
    switch (tuneModus)
    {
        case 1:
            // The factor is tune + 1 and at least 1: tune 2 triples the note's frequency, and tune
            // 0 or less leaves it. The same floor keeps the division in the next case away from
            // zero.
            f = 110.0f * pow2((note - 69.0f) / 12.0f) * std::max(1.0f, tune + 1.0f);
            break;
        case 2:
            f = 110.0f * pow2((note - 69.0f) / 12.0f) / std::max(1.0f, tune + 1.0f);
            break;
        case 3:
            // Here and in the tempo case the note has no influence. At tempo 120 the tempo factor
            // is 0.25, so tune 4 gives 1 Hz there.
            f = std::max(0.0f, tune);
            break;
        case 4:
            f = std::max(0.0f, tune * tempoFactor);
            break;
        default:
            // Tune counts semitones: note 69 with tune 12 gives 220 Hz.
            f = 110.0f * pow2((note + tune - 69.0f) / 12.0f);
            break;
    }
    switch (fineTuneType)
    {
        case 0:
            // A fine tune of 50 is one semitone.
            f = f * pow2(fineTune * 0.02f / 12.0f);
            break;
        case 1:
            f = f + 0.1f * fineTune;
            break;
        case 2:
            f = f + fineTune * tempoFactor;
            break;
        case 3:
            // Zero stops the oscillator, 2 doubles the frequency and -2 halves it; values between
            // -1 and 0 leave it unchanged.
            if (fineTune >= 0.0f)
                f = f * fineTune;
            else if (fineTune <= -1.0f)
                f = f / -fineTune;
            break;
        default:
            break;
    }
    return f;
}

float baseIncrement(float frequencyHz, float sampleRate)
{
    if (!(sampleRate > 0.0f))
        return 0.0f;
    // std::max(f, 0) answers its first argument for NaN; the comparison form
    // sends NaN to 0.
    const float positive = frequencyHz > 0.0f ? frequencyHz : 0.0f;
    // The cap at half the sample rate keeps the increment within 0 to 0.5 cycles per sample.
    return std::min(positive, sampleRate * 0.5f) / sampleRate;
}

const float* chooseTable(int32_t map, const float* const tapMaps[2], const float* cosine,
                         float previousIncrement)
{
    if (map != 1 && map != 2)
        return cosine;
    const float* table = tapMaps[map - 1];
    if (!table)
        return cosine;
    float threshold = kFirstCopyThreshold;
    // The threshold doubles with each copy: an increment of three times the first threshold moves
    // two tables on. Up to kTapMapCopies moves are possible, so a map must hold one table more
    // than that.
    for (int32_t step = 0; step < kTapMapCopies && previousIncrement > threshold; ++step)
    {
        table += kWaveTableLength;
        threshold *= 2.0f;
    }
    return table;
}

float lagShare(float timeValue, float sampleRate, int32_t oversampling)
{
    const double n = std::pow(2.0, static_cast<double>(timeValue)) - 1.0;
    const double samples = n * 0.01 * static_cast<double>(sampleRate) * oversampling;
    // Time 0 or less, or a rate of 0, has no samples to spread over, so the lag reaches its target
    // in one step.
    if (n == 0.0 || !(samples > 0.0))
        return 1.0f;
    // This is 1 - 0.01^(1/samples): after that many steps 1 % of the distance remains. Time 1 at
    // 48000 Hz and oversampling 2 gives 960 samples and a share of about 0.0048, small enough that
    // expm1 keeps digits a plain subtraction would lose.
    return static_cast<float>(-std::expm1(std::log(0.01) / samples));
}

float highPassCoefficient(int32_t filterHP, float sampleRate, int32_t oversampling)
{
    const double frequencies[3] = {20.0, 35.0, 50.0};
    // Any selector other than 0 or 1 takes the last entry, so the index stays inside the array.
    const double hz = frequencies[filterHP == 0 || filterHP == 1 ? filterHP : 2];
    const double rate = static_cast<double>(sampleRate) * oversampling;
    if (!(rate > 0.0))
        return 1.0f;
    return static_cast<float>(1.0 / (1.0 + std::tan(hz * 3.14159265358979323846 / rate)));
}

} // namespace Quintar_OscCores
