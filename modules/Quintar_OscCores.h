// The sound-making cores of the oscillator voice, each computed for four
// lanes at once: the phase-distortion oscillator, the multiple (two input
// pairs with ring modulation), the lag and the four-pole filter with
// saturating stages and a high-pass in its feedback path; with their tables
// and the per-call settings (pitch, waveform table, lag and high-pass
// coefficients).
//
// Thread: any (the audio thread in use). The kernels are inline so that the
// voice process keeps the lanes in registers; nothing here allocates.
#pragma once

#include "modules/Quintar_OscMath.h"
#include "modules/Quintar_OscParams.h"

#include <cstdint>

namespace Quintar_OscCores
{

using Quintar_OscMath::V4;

constexpr int32_t kShapeCount = 8;
constexpr int32_t kShapeCoefficients = 13;
constexpr int32_t kPhaseModRanges = 8;
constexpr int32_t kFreqModRanges = 3;
constexpr int32_t kFractalTypes = 4;
constexpr int32_t kWaveTableSize = 2048;
constexpr int32_t kWaveTableLength = 2052; // with the guard entries
constexpr int32_t kTapMapCopies = 9;       // band-limited copies after each tap map
constexpr float kFirstCopyThreshold = 0.00036621094f;
constexpr float kCutoffScaleHz = 1382.3008f; // 2 pi x 220
constexpr float kCutoffReferenceNote = 69.0f;
constexpr float kTwelfth = 0.083333336f;
constexpr float kCutoffClamp = 0.79f;

// The phase-distortion shapes ("Saw" .. "Res III"), c0 to c12 each (c11 is
// carried but unused).
extern const float kShapes[kShapeCount][kShapeCoefficients];
extern const char* const kShapeNames[kShapeCount];

// Phase scale P, linear scale Lh (Hz) and relative scale Q of each
// phase-modulation range.
struct PhaseModRange
{
    float P;
    float Lh;
    float Q;
};
extern const PhaseModRange kPhaseModRangeTable[kPhaseModRanges];

// Octaves per unit of depth x source of each frequency-modulation range.
extern const float kFreqModScales[kFreqModRanges];

// The fractal window (A, B, C) of each FractalType.
struct FractalWindow
{
    float A;
    float B;
    float C;
};
extern const FractalWindow kFractalWindows[kFractalTypes];

// ------------------------------------------------------- per call

// The lane's frequency in Hz from its pitch settings: note is the played
// note (64 key + 64 + 2 vib), tempo in beats per minute. Not clamped.
float laneFrequency(int32_t tuneModus, float tune, int32_t fineTuneType, float fineTune, float note,
                    double tempo);

// Cycles per base sample: the frequency clamped to 0 .. rate / 2, over the
// rate. 0 for a rate that is not positive.
float baseIncrement(float frequencyHz, float sampleRate);

// The waveform table of a lane: the cosine table for map 0, for a map
// without a tap map, and for any other map value; otherwise the band-limited
// copy of tap map `map` that suits the lane's increment of the last call.
const float* chooseTable(int32_t map, const float* const tapMaps[2], const float* cosine,
                         float previousIncrement);

// The part of its distance to the input that the lag covers in one
// oversampled sample at a time value v (0 .. 10): n = 2^v - 1, 1 when n is
// not above 0, else 1 - c with c = exp(ln(0.01) / (n x 0.01 x rate x os)),
// so that a step decays to 1 % in n x 10 ms. Worked out as 1 - c (expm1)
// rather than c: at the longest time and 192 kHz c is 1 - 6e-7, which a
// float holds only to within 5 % of that distance from 1.
float lagShare(float timeValue, float sampleRate, int32_t oversampling);

// The feedback high-pass coefficient 1 / (1 + tan(f_hp pi / (os rate))),
// f_hp 20, 35 or 50 Hz for FilterHP 0, 1, 2 (other values count as 2).
float highPassCoefficient(int32_t filterHP, float sampleRate, int32_t oversampling);

// --------------------------------------------------- oscillator lanes

// What an oscillator lane keeps constant over a call.
struct OscillatorSettings
{
    V4 increment;     // base increment / os
    V4 phaseScale;    // P
    V4 linearScale;   // Lh x 4 / (rate x os)
    V4 relativeScale; // Q
    V4 fmScale;       // octaves per unit
    V4 phaseOffset;   // Phase x 0.01
    V4 windowA;
    V4 windowB;
    V4 windowC;
    V4 shape[kShapeCoefficients];      // shape 1
    V4 shapeDelta[kShapeCoefficients]; // shape 2 - shape 1
    const float* tables[4];
};

// The ramped values the oscillator reads, per sample.
struct OscillatorControls
{
    V4 phaseModDepth;
    V4 freqModDepth;
    V4 pdModDepth;
    V4 volumeModDepth;
    V4 fractalModDepth;
    V4 pdAmount;     // PDValue x 0.01
    V4 volume;       // clamp(Volume, 0, 100) x 0.01
    V4 fractalValue; // 0 while FractalType is off
};

// The values of the lanes' modulation sources.
struct OscillatorModulation
{
    V4 phase;
    V4 frequency;
    V4 distortion;
    V4 volume;
    V4 fractal;
};

// One oversampled sample: advances the accumulator and gives the raw wave
// and the levelled output.
inline void oscillatorStep(const OscillatorSettings& k, const OscillatorControls& c,
                           const OscillatorModulation& m, V4& accumulator, V4& raw, V4& out)
{
    using namespace Quintar_OscMath;
    const V4 one = splat(1.0f);
    const V4 hundredth = splat(0.01f);
    const V4 pm = _mm_mul_ps(_mm_mul_ps(c.phaseModDepth, hundredth), m.phase);
    const V4 fm = _mm_mul_ps(_mm_mul_ps(c.freqModDepth, k.fmScale), m.frequency);
    const V4 relative = _mm_add_ps(one, _mm_mul_ps(k.relativeScale, pm));
    const V4 inc = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(relative, k.increment), pow2(fm)),
                              _mm_mul_ps(k.linearScale, pm));
    accumulator = _mm_add_ps(accumulator, inc);
    const V4 phi =
        wrap(_mm_add_ps(_mm_add_ps(accumulator, _mm_mul_ps(k.phaseScale, pm)), k.phaseOffset));

    const V4 exponent = _mm_max_ps(
        _mm_add_ps(c.fractalValue, _mm_mul_ps(c.fractalModDepth, m.fractal)), _mm_setzero_ps());
    V4 q = _mm_mul_ps(wrap(_mm_mul_ps(phi, pow2(exponent))), splat(2.0f));
    const V4 second = _mm_cmpge_ps(q, one);
    q = _mm_sub_ps(q, _mm_and_ps(second, one));
    V4 v[kShapeCoefficients];
    for (int32_t i = 0; i < kShapeCoefficients; ++i)
        v[i] = _mm_add_ps(k.shape[i], _mm_and_ps(second, k.shapeDelta[i]));

    const V4 a =
        clamp(_mm_add_ps(c.pdAmount, _mm_mul_ps(_mm_mul_ps(c.pdModDepth, hundredth), m.distortion)),
              _mm_setzero_ps(), one);
    const V4 oneMinusA = _mm_sub_ps(one, a);
    const V4 d =
        _mm_add_ps(_mm_mul_ps(_mm_mul_ps(oneMinusA, oneMinusA), v[12]), _mm_sub_ps(one, v[12]));
    const V4 b0 = _mm_mul_ps(v[0], d);
    const V4 b1 = _mm_add_ps(_mm_mul_ps(v[1], d), v[2]);
    const V4 b2 = _mm_add_ps(_mm_mul_ps(v[3], d), v[4]);
    const V4 slope = _mm_add_ps(_mm_mul_ps(v[6], d), v[7]);

    const V4 rising = _mm_mul_ps(_mm_mul_ps(q, v[5]), reciprocal(d));
    const V4 falling = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(q, b1), reciprocal(slope)), splat(0.5f));
    V4 p = select(_mm_cmplt_ps(q, b2), falling, splat(-1.0f));
    p = select(_mm_cmplt_ps(q, b1), splat(0.5f), p);
    p = select(_mm_cmplt_ps(q, b0), rising, p);
    p = wrap(p);

    const V4 position = clamp(_mm_mul_ps(p, splat(2048.0f)), _mm_setzero_ps(), splat(2048.0f));
    const __m128i index = _mm_cvttps_epi32(position);
    const V4 t = _mm_sub_ps(position, _mm_cvtepi32_ps(index));
    alignas(16) int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
    const V4 t0 =
        _mm_setr_ps(k.tables[0][at[0]], k.tables[1][at[1]], k.tables[2][at[2]], k.tables[3][at[3]]);
    const V4 t1 = _mm_setr_ps(k.tables[0][at[0] + 1], k.tables[1][at[1] + 1],
                              k.tables[2][at[2] + 1], k.tables[3][at[3] + 1]);
    const V4 value = _mm_add_ps(t0, _mm_mul_ps(_mm_sub_ps(t1, t0), t));

    const V4 w1 = _mm_min_ps(
        _mm_add_ps(_mm_mul_ps(absolute(_mm_sub_ps(one, _mm_mul_ps(v[8], q))), v[10]), v[9]), one);
    const V4 w2 = _mm_min_ps(
        _mm_add_ps(_mm_mul_ps(absolute(_mm_sub_ps(one, _mm_mul_ps(k.windowB, phi))), k.windowC),
                   k.windowA),
        one);
    raw = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(_mm_add_ps(value, one), w1), w2), one);
    const V4 level = _mm_max_ps(
        _mm_add_ps(c.volume, _mm_mul_ps(_mm_mul_ps(c.volumeModDepth, hundredth), m.volume)),
        _mm_setzero_ps());
    out = _mm_mul_ps(raw, level);
}

// ---------------------------------------------------------- multiple

// ((1 - X) C + X) (A + B) + ((Y - 1) D + 1) (E + F), clamped to -10 .. 10.
inline V4 multipleStep(V4 a, V4 b, V4 c, V4 d, V4 e, V4 f, V4 x, V4 y)
{
    const V4 one = _mm_set1_ps(1.0f);
    const V4 first = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, x), c), x), _mm_add_ps(a, b));
    const V4 second =
        _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(y, one), d), one), _mm_add_ps(e, f));
    return Quintar_OscMath::clamp(_mm_add_ps(first, second), _mm_set1_ps(-10.0f),
                                  _mm_set1_ps(10.0f));
}

// --------------------------------------------------------------- lag

// y := x + c (y - x), as y := y + s (x - y) with the share s = 1 - c of
// the attack (lagShare) while y is below x, else of the release. The value
// y is output + residual: the float output and the rounding error of its
// last step, carried into the next step, since a long time's part of the
// distance falls below half a float step of the output well before the
// output reaches its input (at 96 kHz and the longest time it stood still
// 1.3 % short). The error is the step less the part of it the sum took,
// exact where it matters, when the step is smaller than the output (two
// operations on the step's chain of dependent ones, which bounds the
// voice's speed more than the count). A share of 1 (time 0) gives the input
// itself.
inline V4 lagStep(V4 input, V4 output, V4& residual, V4 attack, V4 release)
{
    using namespace Quintar_OscMath;
    const V4 share = select(_mm_cmplt_ps(output, input), attack, release);
    const V4 step =
        _mm_add_ps(residual, _mm_mul_ps(share, _mm_sub_ps(_mm_sub_ps(input, output), residual)));
    const V4 sum = _mm_add_ps(output, step);
    const V4 error = _mm_sub_ps(step, _mm_sub_ps(sum, output));
    const V4 whole = _mm_cmpge_ps(share, splat(1.0f));
    residual = _mm_andnot_ps(whole, error);
    return select(whole, input, sum);
}

// ------------------------------------------------------------ filter

// g from the analytic formula: tan(0.5 min(scale 2^((c - 69) / 12), 0.79)).
inline V4 analyticCoefficient(V4 cutoff, V4 scale)
{
    using namespace Quintar_OscMath;
    const V4 exponent =
        _mm_mul_ps(_mm_sub_ps(cutoff, splat(kCutoffReferenceNote)), splat(kTwelfth));
    const V4 w =
        _mm_mul_ps(splat(0.5f), _mm_min_ps(_mm_mul_ps(scale, pow2(exponent)), splat(kCutoffClamp)));
    return tangent(w);
}

// g from the cutoff table: x = clamp(c, 0, 150) / 6, the cubic of segment
// trunc(x) at its fraction.
inline V4 tableCoefficient(V4 cutoff, const Quintar_CutoffSegment* table)
{
    using namespace Quintar_OscMath;
    const V4 x = _mm_mul_ps(clamp(cutoff, _mm_setzero_ps(), splat(150.0f)), splat(0.16666667f));
    const __m128i i = _mm_cvttps_epi32(x);
    const V4 t = _mm_sub_ps(x, _mm_cvtepi32_ps(i));
    alignas(16) int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), i);
    V4 a = _mm_loadu_ps(&table[at[0]].A);
    V4 b = _mm_loadu_ps(&table[at[1]].A);
    V4 c = _mm_loadu_ps(&table[at[2]].A);
    V4 d = _mm_loadu_ps(&table[at[3]].A);
    _MM_TRANSPOSE4_PS(a, b, c, d);
    V4 g = _mm_sub_ps(_mm_mul_ps(a, t), b);
    g = _mm_add_ps(_mm_mul_ps(g, t), c);
    return _mm_add_ps(_mm_mul_ps(g, t), d);
}

// The filter's inputs for one sample.
struct FilterInput
{
    V4 x;            // source[Input] + source[InputB]
    V4 resonance;    // before the clamp at 0
    V4 gain;         // G
    V4 compensation; // z = G^(-1/4)
    V4 white;        // 0.0001 x White in every lane
};

struct FilterOutput
{
    V4 lp6;
    V4 lp12;
    V4 lp18;
    V4 lowpass;
    V4 bandpass;
    V4 highpass;
};

// One step of the four filter lanes with coefficient g; h is the feedback
// high-pass coefficient, state the six lane vectors s1 .. s6 (s5 and s6 the
// high-pass).
inline void filterStep(V4 g, const FilterInput& in, V4 h, V4* state, FilterOutput& out)
{
    using namespace Quintar_OscMath;
    const V4 one = splat(1.0f);
    const V4 R = _mm_max_ps(in.resonance, _mm_setzero_ps());
    const V4 k = _mm_mul_ps(splat(4.0f), R);
    const V4 G1 = _mm_div_ps(one, _mm_add_ps(one, g));
    const V4 gG1 = _mm_mul_ps(g, G1);
    const V4 u0 = _mm_add_ps(in.white, _mm_mul_ps(_mm_mul_ps(in.x, _mm_add_ps(one, R)), in.gain));

    const V4 e1 = _mm_add_ps(_mm_mul_ps(saturate(u0), g), state[0]);
    const V4 e2 = _mm_add_ps(_mm_mul_ps(e1, gG1), state[1]);
    const V4 e3 = _mm_add_ps(_mm_mul_ps(e2, gG1), state[2]);
    const V4 e4 = _mm_add_ps(_mm_mul_ps(e3, gG1), state[3]);
    const V4 e5 = _mm_sub_ps(_mm_mul_ps(e4, G1), state[4]);
    const V4 e6 = _mm_add_ps(_mm_mul_ps(e5, h), state[5]);
    const V4 estimate = _mm_mul_ps(e6, h);
    const V4 g2 = _mm_mul_ps(gG1, gG1);
    const V4 den = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(g2, g2), k), _mm_mul_ps(h, h)), one);
    const V4 fb = _mm_div_ps(_mm_sub_ps(_mm_setzero_ps(), estimate), den);
    const V4 u = _mm_sub_ps(u0, _mm_mul_ps(k, saturate(fb)));

    const V4 y1 = _mm_mul_ps(
        _mm_add_ps(_mm_mul_ps(_mm_mul_ps(splat(4.0f), g), saturate(_mm_mul_ps(u, splat(0.25f)))),
                   state[0]),
        G1);
    const V4 y2 = _mm_mul_ps(
        _mm_add_ps(_mm_mul_ps(_mm_mul_ps(splat(3.0f), g), saturate(_mm_div_ps(y1, splat(3.0f)))),
                   state[1]),
        G1);
    const V4 y3 = _mm_mul_ps(
        _mm_add_ps(_mm_mul_ps(_mm_mul_ps(splat(2.0f), g), saturate(_mm_mul_ps(y2, splat(0.5f)))),
                   state[2]),
        G1);
    const V4 y4 = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(g, saturate(y3)), state[3]), G1);

    const V4 hp1 = _mm_mul_ps(_mm_sub_ps(y4, state[4]), h);
    const V4 hp2 = _mm_sub_ps(hp1, _mm_mul_ps(_mm_sub_ps(hp1, state[5]), h));
    const V4 two = splat(2.0f);
    state[0] = _mm_sub_ps(_mm_mul_ps(two, y1), state[0]);
    state[1] = _mm_sub_ps(_mm_mul_ps(two, y2), state[1]);
    state[2] = _mm_sub_ps(_mm_mul_ps(two, y3), state[2]);
    state[3] = _mm_sub_ps(_mm_mul_ps(two, y4), state[3]);
    state[4] = _mm_sub_ps(_mm_mul_ps(two, _mm_sub_ps(y4, hp1)), state[4]);
    state[5] = _mm_sub_ps(_mm_mul_ps(two, hp2), state[5]);

    const V4 z = in.compensation;
    out.lp6 = _mm_mul_ps(z, y1);
    out.lp12 = _mm_mul_ps(z, y2);
    out.lp18 = _mm_mul_ps(z, y3);
    out.lowpass = _mm_mul_ps(z, y4);
    out.bandpass = _mm_sub_ps(out.lp6, out.lp12);
    const V4 mid = _mm_sub_ps(y1, _mm_mul_ps(_mm_add_ps(u, y2), splat(0.5f)));
    out.highpass =
        _mm_mul_ps(_mm_sub_ps(one, _mm_mul_ps(R, splat(0.25f))), saturate(_mm_mul_ps(z, mid)));
}

} // namespace Quintar_OscCores
