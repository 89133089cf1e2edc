// The batch loop of the oscillator voice for every instruction set Highway
// builds it for: foreach_target.h compiles this file once per target. Each
// operation here is the one the voice's own loop does for that lane, in the
// same order (the file is built without contraction into fused
// multiply-adds, which the AVX2 target would otherwise allow).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "modules/Quintar_OscBatchKernel.cpp"
// AVX-512's reciprocal estimates are not those of SSE and AVX.
#define HWY_DISABLED_TARGETS (HWY_AVX3 | HWY_AVX3_DL)
#include "hwy/foreach_target.h" // IWYU pragma: keep
#include "hwy/highway.h"

#include "modules/Quintar_OscBatchKernel.h"
#include "modules/Quintar_OscCores.h"
#include "modules/Quintar_OscSourceList.h"

#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace Quintar_OscBatchKernel
{
namespace HWY_NAMESPACE
{

using Quintar_OscVoice::Call;

#if HWY_TARGET == HWY_EMU128 || HWY_TARGET == HWY_SCALAR

// Without SSE's estimates the loop could not match the voice's own.
int32_t Width()
{
    return 0;
}
void RenderCalibrated(Call* const*, int32_t, Workspace&) {}
void RenderAnalytic(Call* const*, int32_t, Workspace&) {}

#else

namespace hn = hwy::HWY_NAMESPACE;
namespace S = Quintar_OscSourceList;
namespace C = Quintar_OscCores;
using D = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<D>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;
using M = hn::Mask<D>;

// ----------------------------------------------------------- arithmetic
// The fast maths of Quintar_OscMath, lane by lane.

HWY_INLINE V ClampTo(V v, V lo, V hi)
{
    return hn::Min(hn::Max(v, lo), hi);
}

HWY_INLINE V Pow2(V y)
{
    const D d;
    const DI di;
    y = ClampTo(y, hn::Set(d, -126.0f), hn::Set(d, 126.0f));
    const V magic = hn::Set(d, 12582912.0f);
    const V sum = hn::Add(hn::Sub(y, hn::Set(d, 0.5f)), magic);
    const VI n = hn::Sub(hn::BitCast(di, sum), hn::BitCast(di, magic));
    const V f = hn::Sub(y, hn::ConvertTo(d, n));
    V r = hn::Add(hn::Mul(hn::Set(d, 0.079440236f), f), hn::Set(d, 0.22449434f));
    r = hn::Add(hn::Mul(r, f), hn::Set(d, 0.69606566f));
    r = hn::Add(hn::Mul(r, f), hn::Set(d, 1.0f));
    return hn::BitCast(d, hn::Add(hn::BitCast(di, r), hn::ShiftLeft<23>(n)));
}

HWY_INLINE V Saturate(V x)
{
    const D d;
    x = ClampTo(x, hn::Set(d, -64.0f), hn::Set(d, 64.0f));
    const V x2 = hn::Mul(x, x);
    V s = hn::Add(hn::Mul(hn::Set(d, 0.00985468f), x2), hn::Set(d, 0.16489087f));
    s = hn::Add(hn::Mul(s, x2), hn::Set(d, 1.0f));
    s = hn::Mul(s, x);
    return hn::Mul(s, hn::ApproximateReciprocalSqrt(hn::Add(hn::Set(d, 1.0f), hn::Mul(s, s))));
}

HWY_INLINE V Tangent(V w)
{
    const D d;
    const V w2 = hn::Mul(w, w);
    V t = hn::Add(hn::Mul(hn::Set(d, 0.13333334f), w2), hn::Set(d, 0.33333334f));
    t = hn::Add(hn::Mul(t, w2), hn::Set(d, 1.0f));
    return hn::Mul(t, w);
}

HWY_INLINE V Reciprocal(V x)
{
    const D d;
    const V r = hn::ApproximateReciprocal(x);
    return hn::Mul(r, hn::Sub(hn::Set(d, 2.0f), hn::Mul(x, r)));
}

HWY_INLINE V TruncateOf(V x)
{
    const D d;
    const DI di;
    const M small = hn::Lt(hn::Abs(x), hn::Set(d, 8388608.0f));
    const V t = hn::ConvertTo(d, hn::ConvertTo(di, x));
    return hn::IfThenElse(small, t, x);
}

HWY_INLINE V Wrap(V x)
{
    const D d;
    V f = hn::Sub(x, TruncateOf(x));
    f = hn::Add(f, hn::IfThenElseZero(hn::Lt(f, hn::Zero(d)), hn::Set(d, 1.0f)));
    return hn::IfThenElseZero(hn::Not(hn::IsNaN(f)), f);
}

// std::floor, for every input: zeros keep their sign, NaN stays NaN.
HWY_INLINE V FloorOf(V x)
{
    const D d;
    V t = TruncateOf(x);
    t = hn::Sub(t, hn::IfThenElseZero(hn::Gt(t, x), hn::Set(d, 1.0f)));
    return hn::IfThenElse(hn::Eq(t, hn::Zero(d)), hn::CopySign(t, x), t);
}

// ------------------------------------------------------------- rows

HWY_INLINE V Get(const Row& row)
{
    return hn::Load(D(), row);
}

HWY_INLINE void Put(Row& row, V value)
{
    hn::Store(value, D(), row);
}

// Lane `lane` of a vector of the voice's own loop.
float laneOf(const Quintar_OscMath::V4& value, int32_t lane)
{
    float lanes[4];
    std::memcpy(lanes, &value, sizeof lanes);
    return lanes[lane];
}

bool anyBitsSet(const Row& row, size_t lanes)
{
    uint32_t bits = 0;
    for (size_t v = 0; v < lanes; ++v)
    {
        uint32_t word = 0;
        std::memcpy(&word, &row[v], sizeof word);
        bits |= word;
    }
    return bits != 0;
}

// The voice-major copy of everything the group's calls computed before
// their samples. Lanes past count repeat the first call; their results are
// dropped.
void loadGroup(Call* const* calls, int32_t count, size_t lanes, Workspace& w)
{
    const int32_t samples =
        Quintar_OscVoice::kBlockSamples * static_cast<int32_t>(calls[0]->blocks);
    const int32_t ticks = 4 * static_cast<int32_t>(calls[0]->blocks);
    for (size_t v = 0; v < lanes; ++v)
    {
        const Call& c = *calls[static_cast<int32_t>(v) < count ? v : 0];
        const Quintar_OscVoiceState& s = *c.v;
        for (int32_t e = 0; e < S::kEntries; ++e)
            w.sources[e][v] = s.sourceTable[e];
        for (int32_t L = 0; L < kLiveLanes; ++L)
        {
            const C::OscillatorSettings& k = c.oscillator;
            OscillatorRows& o = w.oscillator[L];
            o.increment[v] = laneOf(k.increment, L);
            o.phaseScale[v] = laneOf(k.phaseScale, L);
            o.linearScale[v] = laneOf(k.linearScale, L);
            o.relativeScale[v] = laneOf(k.relativeScale, L);
            o.fmScale[v] = laneOf(k.fmScale, L);
            o.phaseOffset[v] = laneOf(k.phaseOffset, L);
            o.windowA[v] = laneOf(k.windowA, L);
            o.windowB[v] = laneOf(k.windowB, L);
            o.windowC[v] = laneOf(k.windowC, L);
            for (int32_t i = 0; i < C::kShapeCoefficients; ++i)
            {
                o.shape[i][v] = laneOf(k.shape[i], L);
                o.shapeDelta[i][v] = laneOf(k.shapeDelta[i], L);
            }
            o.accumulator[v] = s.lanes.phase[L];
            o.tables[v] = k.tables[L];
            for (int32_t r = 0; r < kRampCount; ++r)
            {
                w.ramp[r][L][v] = laneOf(c.ramp[r], L);
                w.rampStep[r][L][v] = laneOf(c.rampStep[r], L);
            }
            w.lagAttack[L][v] = laneOf(c.lagAttack, L);
            w.lagRelease[L][v] = laneOf(c.lagRelease, L);
            w.lag[L][v] = s.lanes.lag[L];
        }
        for (int32_t i = 0; i < 6; ++i)
            w.filter[i][v] = s.lanes.filter[i][0];
        w.highPass[v] = laneOf(c.highPass, 0);
        w.cutoffScale[v] = laneOf(c.cutoffScale, 0);
        w.resonanceDepth[v] = c.resonanceDepth[0];
        for (int32_t side = 0; side < 2; ++side)
        {
            w.dcInput[side][v] = s.lanes.dcInput[side];
            w.dcOutput[side][v] = s.lanes.dcOutput[side];
        }
        w.dcCoefficient[v] = c.dcCoefficient;
        w.holdTrigger[v] = s.sampleHoldTrigger;
        w.quantiser[v] = c.quantiser;
        w.inverseQuantiser[v] = s.inverseQuantiser;
        const uint32_t init = c.init ? 0xFFFFFFFFu : 0u;
        std::memcpy(&w.init[v], &init, sizeof init);
        for (int32_t b = 0; b < static_cast<int32_t>(c.blocks); ++b)
        {
            for (int32_t i = 0; i < Quintar_OscVoice::kFedSources; ++i)
                w.fedTarget[b][i][v] = c.fedTarget[b][i];
            for (int32_t k = 0; k < 4; ++k)
                w.seq[b][k][v] = c.seq[b][k];
        }
        for (int32_t t = 0; t < ticks; ++t)
        {
            for (int32_t i = 0; i < Quintar_OscVoice::kLfoSources; ++i)
                w.lfo[t][i][v] = c.lfo[t][i];
            for (int32_t i = 0; i < Quintar_OscVoice::kMapSources; ++i)
                w.map[t][i][v] = c.map[t][i];
        }
        for (int32_t i = 0; i < samples; ++i)
        {
            w.white[i][v] = s.whiteNoise[i];
            w.pink[i][v] = s.pinkNoise[i];
        }
    }
}

void storeGroup(Call* const* calls, int32_t count, const Workspace& w)
{
    for (int32_t v = 0; v < count; ++v)
    {
        Call& c = *calls[v];
        Quintar_OscVoiceState& s = *c.v;
        for (int32_t e = 0; e < S::kEntries; ++e)
            s.sourceTable[e] = w.sources[e][v];
        for (int32_t L = 0; L < kLiveLanes; ++L)
        {
            s.lanes.phase[L] = w.oscillator[L].accumulator[v];
            s.lanes.lag[L] = w.lag[L][v];
        }
        for (int32_t i = 0; i < 6; ++i)
            s.lanes.filter[i][0] = w.filter[i][v];
        for (int32_t side = 0; side < 2; ++side)
        {
            s.lanes.dcInput[side] = w.dcInput[side][v];
            s.lanes.dcOutput[side] = w.dcOutput[side][v];
        }
        s.sampleHoldTrigger = w.holdTrigger[v];
        float lanes[4] = {w.lastCutoff[v], 0.0f, 0.0f, 0.0f};
        std::memcpy(&c.lastCutoff, lanes, sizeof lanes);
        lanes[0] = w.lastG[v];
        std::memcpy(&c.lastG, lanes, sizeof lanes);
    }
}

// ------------------------------------------------------------ the group

// What the samples of a group read and change, besides the workspace: the
// source rows the selectors name, and which ramps and bus-fed sources move
// during the call (the others are added to once, as their first sample
// would, and then left).
struct Plan
{
    const float* lagIn[kLiveLanes];
    const float* pm[kLiveLanes];
    const float* fm[kLiveLanes];
    const float* pd[kLiveLanes];
    const float* vol[kLiveLanes];
    const float* frac[kLiveLanes];
    const float* mult[6][kLiveLanes];
    const float* filterIn;
    const float* filterInB;
    const float* cutoff1;
    const float* cutoff2;
    const float* resonance;
    const float* holdTrigger;
    const float* holdSource;
    const float* quantiserSource;
    const float* inverterSource;
    const float* rectifierSource;
    const float* out1;
    const float* out1B;
    const float* out2;
    const float* out2B;
    float* movingRamp[2 * kRampCount];
    const float* movingRampStep[2 * kRampCount];
    int32_t movingRamps;
    int32_t movingFed[Quintar_OscVoice::kFedSources];
    int32_t movingFeds;
    const Quintar_CutoffSegment* cutoffTable;
    float* frames[kMaxWidth];
    int32_t count;
    size_t lanes;
};

// The bus-fed sources a selector may name, by their index in fedTarget:
// ADSR1, ADSR2, ModWheel .. XPress, Key2.
constexpr int32_t kLiveFed[] = {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 14};

int32_t fedSource(int32_t index)
{
    return index < 12 ? S::kADSR1 + index : S::kRamp1 + (index - 12);
}

void planGroup(Call* const* calls, int32_t count, size_t lanes, Workspace& w, Plan& plan)
{
    const Call& c = *calls[0];
    auto row = [&w](int32_t source) -> const float* { return w.sources[source]; };
    for (int32_t L = 0; L < kLiveLanes; ++L)
    {
        plan.lagIn[L] = row(c.lagSrc.index[L]);
        plan.pm[L] = row(c.pmSrc.index[L]);
        plan.fm[L] = row(c.fmSrc.index[L]);
        plan.pd[L] = row(c.pdSrc.index[L]);
        plan.vol[L] = row(c.volSrc.index[L]);
        plan.frac[L] = row(c.fracSrc.index[L]);
        for (int32_t m = 0; m < 6; ++m)
            plan.mult[m][L] = row(c.mult[m].index[L]);
    }
    plan.filterIn = row(c.filterIn.index[0]);
    plan.filterInB = row(c.filterInB.index[0]);
    plan.cutoff1 = row(c.cutoffSrc1.index[0]);
    plan.cutoff2 = row(c.cutoffSrc2.index[0]);
    plan.resonance = row(c.resonanceSrc.index[0]);
    plan.holdTrigger = row(c.sampleHoldTrigger);
    plan.holdSource = row(c.sampleHoldSource);
    plan.quantiserSource = row(c.quantiserSource);
    plan.inverterSource = row(c.inverterSource[0]);
    plan.rectifierSource = row(c.rectifierSource[0]);
    plan.out1 = row(c.outputSource1);
    plan.out1B = row(c.outputSource1B);
    plan.out2 = row(c.outputSource2);
    plan.out2B = row(c.outputSource2B);
    plan.cutoffTable = c.cutoffTable;
    plan.count = count;
    plan.lanes = lanes;
    for (size_t v = 0; v < kMaxWidth; ++v)
        plan.frames[v] = calls[static_cast<int32_t>(v) < count ? v : 0]->v->oversampled;

    // The live ramps: every oscillator and multiple ramp of lanes 1 and 2,
    // the filter's of lane 1.
    plan.movingRamps = 0;
    for (int32_t r = 0; r < kRampCount; ++r)
    {
        const int32_t liveLanes = r >= kRampCutoff ? 1 : kLiveLanes;
        for (int32_t L = 0; L < liveLanes; ++L)
        {
            if (anyBitsSet(w.rampStep[r][L], lanes))
            {
                plan.movingRamp[plan.movingRamps] = w.ramp[r][L];
                plan.movingRampStep[plan.movingRamps] = w.rampStep[r][L];
                ++plan.movingRamps;
            }
            else
            {
                Put(w.ramp[r][L], hn::Add(Get(w.ramp[r][L]), Get(w.rampStep[r][L])));
            }
        }
    }
}

// The bus-fed sources of block b: each moves toward its block value by
// 1/64 of the distance per sample (a voice whose call initialised it starts
// there).
void startBlockSources(uint32_t b, Workspace& w, Plan& plan)
{
    const D d;
    const M init = hn::MaskFromVec(Get(w.init));
    for (int32_t k = 0; k < 4; ++k)
        Put(w.sources[S::kSeq4 + k], Get(w.seq[b][k]));
    plan.movingFeds = 0;
    for (int32_t index : kLiveFed)
    {
        const V target = Get(w.fedTarget[b][index]);
        const V current = Get(w.sources[fedSource(index)]);
        const V fed = hn::IfThenElse(init, target, current);
        const V step = hn::IfThenElseZero(
            hn::Not(init), hn::Mul(hn::Sub(target, current), hn::Set(d, 1.0f / 64.0f)));
        Put(w.fed[index], fed);
        Put(w.fedStep[index], step);
        if (anyBitsSet(w.fedStep[index], plan.lanes))
        {
            plan.movingFed[plan.movingFeds++] = index;
        }
        else
        {
            // A source that stays put: its first sample's value for all.
            Put(w.sources[fedSource(index)], hn::Add(fed, step));
        }
    }
}

struct Modulation
{
    V phase;
    V frequency;
    V distortion;
    V volume;
    V fractal;
};

// One sample of one oscillator lane: advances the accumulator, gives the
// raw wave and the levelled output.
HWY_INLINE void OscillatorStep(OscillatorRows& o, const Workspace& w, int32_t L,
                               const Modulation& m, V& raw, V& out)
{
    const D d;
    const DI di;
    const V one = hn::Set(d, 1.0f);
    const V hundredth = hn::Set(d, 0.01f);
    const V pm = hn::Mul(hn::Mul(Get(w.ramp[kRampPhaseModDepth][L]), hundredth), m.phase);
    const V fm = hn::Mul(hn::Mul(Get(w.ramp[kRampFreqModDepth][L]), Get(o.fmScale)), m.frequency);
    const V relative = hn::Add(one, hn::Mul(Get(o.relativeScale), pm));
    const V inc = hn::Add(hn::Mul(hn::Mul(relative, Get(o.increment)), Pow2(fm)),
                          hn::Mul(Get(o.linearScale), pm));
    const V accumulator = hn::Add(Get(o.accumulator), inc);
    Put(o.accumulator, accumulator);
    const V phi =
        Wrap(hn::Add(hn::Add(accumulator, hn::Mul(Get(o.phaseScale), pm)), Get(o.phaseOffset)));

    const V exponent = hn::Max(hn::Add(Get(w.ramp[kRampFractalValue][L]),
                                       hn::Mul(Get(w.ramp[kRampFractalModDepth][L]), m.fractal)),
                               hn::Zero(d));
    V q = hn::Mul(Wrap(hn::Mul(phi, Pow2(exponent))), hn::Set(d, 2.0f));
    const M second = hn::Ge(q, one);
    q = hn::Sub(q, hn::IfThenElseZero(second, one));
    V c[C::kShapeCoefficients];
    for (int32_t i = 0; i < C::kShapeCoefficients; ++i)
        c[i] = hn::Add(Get(o.shape[i]), hn::IfThenElseZero(second, Get(o.shapeDelta[i])));

    const V a =
        ClampTo(hn::Add(Get(w.ramp[kRampPDAmount][L]),
                        hn::Mul(hn::Mul(Get(w.ramp[kRampPDModDepth][L]), hundredth), m.distortion)),
                hn::Zero(d), one);
    const V oneMinusA = hn::Sub(one, a);
    const V dd = hn::Add(hn::Mul(hn::Mul(oneMinusA, oneMinusA), c[12]), hn::Sub(one, c[12]));
    const V b0 = hn::Mul(c[0], dd);
    const V b1 = hn::Add(hn::Mul(c[1], dd), c[2]);
    const V b2 = hn::Add(hn::Mul(c[3], dd), c[4]);
    const V slope = hn::Add(hn::Mul(c[6], dd), c[7]);

    const V rising = hn::Mul(hn::Mul(q, c[5]), Reciprocal(dd));
    const V falling = hn::Add(hn::Mul(hn::Sub(q, b1), Reciprocal(slope)), hn::Set(d, 0.5f));
    V p = hn::IfThenElse(hn::Lt(q, b2), falling, hn::Set(d, -1.0f));
    p = hn::IfThenElse(hn::Lt(q, b1), hn::Set(d, 0.5f), p);
    p = hn::IfThenElse(hn::Lt(q, b0), rising, p);
    p = Wrap(p);

    const V position = ClampTo(hn::Mul(p, hn::Set(d, 2048.0f)), hn::Zero(d), hn::Set(d, 2048.0f));
    const VI index = hn::ConvertTo(di, position);
    const V t = hn::Sub(position, hn::ConvertTo(d, index));
    alignas(32) int32_t at[kMaxWidth];
    alignas(32) float first[kMaxWidth];
    alignas(32) float next[kMaxWidth];
    hn::Store(index, di, at);
    for (size_t v = 0; v < hn::Lanes(d); ++v)
    {
        first[v] = o.tables[v][at[v]];
        next[v] = o.tables[v][at[v] + 1];
    }
    const V t0 = hn::Load(d, first);
    const V t1 = hn::Load(d, next);
    const V value = hn::Add(t0, hn::Mul(hn::Sub(t1, t0), t));

    const V w1 =
        hn::Min(hn::Add(hn::Mul(hn::Abs(hn::Sub(one, hn::Mul(c[8], q))), c[10]), c[9]), one);
    const V w2 = hn::Min(
        hn::Add(hn::Mul(hn::Abs(hn::Sub(one, hn::Mul(Get(o.windowB), phi))), Get(o.windowC)),
                Get(o.windowA)),
        one);
    raw = hn::Sub(hn::Mul(hn::Mul(hn::Add(value, one), w1), w2), one);
    const V level =
        hn::Max(hn::Add(Get(w.ramp[kRampVolume][L]),
                        hn::Mul(hn::Mul(Get(w.ramp[kRampVolumeModDepth][L]), hundredth), m.volume)),
                hn::Zero(d));
    out = hn::Mul(raw, level);
}

// ((1 - X) C + X) (A + B) + ((Y - 1) D + 1) (E + F), clamped to -10 .. 10.
HWY_INLINE V MultipleStep(V a, V b, V c, V dv, V e, V f, V x, V y)
{
    const D d;
    const V one = hn::Set(d, 1.0f);
    const V first = hn::Mul(hn::Add(hn::Mul(hn::Sub(one, x), c), x), hn::Add(a, b));
    const V second = hn::Mul(hn::Add(hn::Mul(hn::Sub(y, one), dv), one), hn::Add(e, f));
    return ClampTo(hn::Add(first, second), hn::Set(d, -10.0f), hn::Set(d, 10.0f));
}

HWY_INLINE V LagStep(V input, V output, V attack, V release)
{
    const V c = hn::IfThenElse(hn::Lt(output, input), attack, release);
    return hn::Add(input, hn::Mul(c, hn::Sub(output, input)));
}

HWY_INLINE V AnalyticCoefficient(V cutoff, V scale)
{
    const D d;
    const V exponent =
        hn::Mul(hn::Sub(cutoff, hn::Set(d, C::kCutoffReferenceNote)), hn::Set(d, C::kTwelfth));
    const V w = hn::Mul(hn::Set(d, 0.5f),
                        hn::Min(hn::Mul(scale, Pow2(exponent)), hn::Set(d, C::kCutoffClamp)));
    return Tangent(w);
}

HWY_INLINE V TableCoefficient(V cutoff, const Quintar_CutoffSegment* table)
{
    const D d;
    const DI di;
    const V x = hn::Mul(ClampTo(cutoff, hn::Zero(d), hn::Set(d, 150.0f)), hn::Set(d, 0.16666667f));
    const VI i = hn::ConvertTo(di, x);
    const V t = hn::Sub(x, hn::ConvertTo(d, i));
    alignas(32) int32_t at[kMaxWidth];
    alignas(32) float rows[4][kMaxWidth];
    hn::Store(i, di, at);
    for (size_t v = 0; v < hn::Lanes(d); ++v)
    {
        const Quintar_CutoffSegment& segment = table[at[v]];
        rows[0][v] = segment.A;
        rows[1][v] = segment.B;
        rows[2][v] = segment.C;
        rows[3][v] = segment.D;
    }
    V g = hn::Sub(hn::Mul(hn::Load(d, rows[0]), t), hn::Load(d, rows[1]));
    g = hn::Add(hn::Mul(g, t), hn::Load(d, rows[2]));
    return hn::Add(hn::Mul(g, t), hn::Load(d, rows[3]));
}

// One step of filter lane 1 with coefficient g; writes its six outputs.
HWY_INLINE void FilterStep(V g, V x, V resonance, V gain, V compensation, V white, Workspace& w)
{
    const D d;
    const V one = hn::Set(d, 1.0f);
    const V h = Get(w.highPass);
    const V R = hn::Max(resonance, hn::Zero(d));
    const V k = hn::Mul(hn::Set(d, 4.0f), R);
    const V G1 = hn::Div(one, hn::Add(one, g));
    const V gG1 = hn::Mul(g, G1);
    const V u0 = hn::Add(white, hn::Mul(hn::Mul(x, hn::Add(one, R)), gain));
    const V s0 = Get(w.filter[0]);
    const V s1 = Get(w.filter[1]);
    const V s2 = Get(w.filter[2]);
    const V s3 = Get(w.filter[3]);
    const V s4 = Get(w.filter[4]);
    const V s5 = Get(w.filter[5]);

    const V e1 = hn::Add(hn::Mul(Saturate(u0), g), s0);
    const V e2 = hn::Add(hn::Mul(e1, gG1), s1);
    const V e3 = hn::Add(hn::Mul(e2, gG1), s2);
    const V e4 = hn::Add(hn::Mul(e3, gG1), s3);
    const V e5 = hn::Sub(hn::Mul(e4, G1), s4);
    const V e6 = hn::Add(hn::Mul(e5, h), s5);
    const V estimate = hn::Mul(e6, h);
    const V g2 = hn::Mul(gG1, gG1);
    const V den = hn::Sub(hn::Mul(hn::Mul(hn::Mul(g2, g2), k), hn::Mul(h, h)), one);
    const V fb = hn::Div(hn::Sub(hn::Zero(d), estimate), den);
    const V u = hn::Sub(u0, hn::Mul(k, Saturate(fb)));

    const V y1 = hn::Mul(
        hn::Add(hn::Mul(hn::Mul(hn::Set(d, 4.0f), g), Saturate(hn::Mul(u, hn::Set(d, 0.25f)))), s0),
        G1);
    const V y2 = hn::Mul(
        hn::Add(hn::Mul(hn::Mul(hn::Set(d, 3.0f), g), Saturate(hn::Div(y1, hn::Set(d, 3.0f)))), s1),
        G1);
    const V y3 = hn::Mul(
        hn::Add(hn::Mul(hn::Mul(hn::Set(d, 2.0f), g), Saturate(hn::Mul(y2, hn::Set(d, 0.5f)))), s2),
        G1);
    const V y4 = hn::Mul(hn::Add(hn::Mul(g, Saturate(y3)), s3), G1);

    const V hp1 = hn::Mul(hn::Sub(y4, s4), h);
    const V hp2 = hn::Sub(hp1, hn::Mul(hn::Sub(hp1, s5), h));
    const V two = hn::Set(d, 2.0f);
    Put(w.filter[0], hn::Sub(hn::Mul(two, y1), s0));
    Put(w.filter[1], hn::Sub(hn::Mul(two, y2), s1));
    Put(w.filter[2], hn::Sub(hn::Mul(two, y3), s2));
    Put(w.filter[3], hn::Sub(hn::Mul(two, y4), s3));
    Put(w.filter[4], hn::Sub(hn::Mul(two, hn::Sub(y4, hp1)), s4));
    Put(w.filter[5], hn::Sub(hn::Mul(two, hp2), s5));

    const V z = compensation;
    const V lp6 = hn::Mul(z, y1);
    const V lp12 = hn::Mul(z, y2);
    Put(w.sources[S::kLP6_1], lp6);
    Put(w.sources[S::kLP12_1], lp12);
    Put(w.sources[S::kLP18_1], hn::Mul(z, y3));
    Put(w.sources[S::kLowpass1], hn::Mul(z, y4));
    Put(w.sources[S::kBP1], hn::Sub(lp6, lp12));
    const V mid = hn::Sub(y1, hn::Mul(hn::Add(u, y2), hn::Set(d, 0.5f)));
    Put(w.sources[S::kHighpass1],
        hn::Mul(hn::Sub(one, hn::Mul(R, hn::Set(d, 0.25f))), Saturate(hn::Mul(z, mid))));
}

// One oversampled sample of every voice of the group, in the order of the
// voice's own loop; frame is the sample's index in the voices' buffers.
template <bool Calibrated>
HWY_INLINE void SampleStep(Workspace& w, const Plan& plan, int32_t frame)
{
    const D d;
    for (int32_t i = 0; i < plan.movingRamps; ++i)
        hn::Store(hn::Add(hn::Load(d, plan.movingRamp[i]), hn::Load(d, plan.movingRampStep[i])), d,
                  plan.movingRamp[i]);
    for (int32_t i = 0; i < plan.movingFeds; ++i)
    {
        const int32_t index = plan.movingFed[i];
        const V fed = hn::Add(Get(w.fed[index]), Get(w.fedStep[index]));
        Put(w.fed[index], fed);
        Put(w.sources[fedSource(index)], fed);
    }

    const V lagIn0 = hn::Load(d, plan.lagIn[0]);
    const V lagIn1 = hn::Load(d, plan.lagIn[1]);
    const V lag0 = LagStep(lagIn0, Get(w.lag[0]), Get(w.lagAttack[0]), Get(w.lagRelease[0]));
    const V lag1 = LagStep(lagIn1, Get(w.lag[1]), Get(w.lagAttack[1]), Get(w.lagRelease[1]));
    Put(w.lag[0], lag0);
    Put(w.lag[1], lag1);
    Put(w.sources[S::kLag1A], lag0);
    Put(w.sources[S::kLag1B], lag1);

    Modulation m[kLiveLanes];
    for (int32_t L = 0; L < kLiveLanes; ++L)
        m[L] = Modulation{hn::Load(d, plan.pm[L]), hn::Load(d, plan.fm[L]), hn::Load(d, plan.pd[L]),
                          hn::Load(d, plan.vol[L]), hn::Load(d, plan.frac[L])};
    V raw[kLiveLanes];
    V out[kLiveLanes];
    for (int32_t L = 0; L < kLiveLanes; ++L)
        OscillatorStep(w.oscillator[L], w, L, m[L], raw[L], out[L]);
    for (int32_t L = 0; L < kLiveLanes; ++L)
    {
        Put(w.sources[S::kOsc1Raw + L], raw[L]);
        Put(w.sources[S::kOsc1 + L], out[L]);
    }

    const V trigger = hn::Load(d, plan.holdTrigger);
    const M take = hn::And(hn::Gt(trigger, hn::Zero(d)), hn::Le(Get(w.holdTrigger), hn::Zero(d)));
    Put(w.sources[S::kSampleHold1],
        hn::IfThenElse(take, hn::Load(d, plan.holdSource), Get(w.sources[S::kSampleHold1])));
    Put(w.holdTrigger, trigger);
    Put(w.sources[S::kQuantiser1],
        hn::Mul(FloorOf(hn::Add(hn::Mul(hn::Load(d, plan.quantiserSource), Get(w.quantiser)),
                                hn::Set(d, 0.5f))),
                Get(w.inverseQuantiser)));
    const V inverted = hn::Neg(hn::Load(d, plan.inverterSource));
    const V rectified = hn::Abs(hn::Load(d, plan.rectifierSource));
    Put(w.sources[S::kInverter1], inverted);
    Put(w.sources[S::kRectifier1], rectified);

    V in[6][kLiveLanes];
    for (int32_t i = 0; i < 6; ++i)
        for (int32_t L = 0; L < kLiveLanes; ++L)
            in[i][L] = hn::Load(d, plan.mult[i][L]);
    V multiple[kLiveLanes];
    for (int32_t L = 0; L < kLiveLanes; ++L)
        multiple[L] = MultipleStep(in[0][L], in[1][L], in[2][L], in[3][L], in[4][L], in[5][L],
                                   Get(w.ramp[kRampGainX][L]), Get(w.ramp[kRampGainY][L]));
    for (int32_t L = 0; L < kLiveLanes; ++L)
        Put(w.sources[S::kMultiple1 + L], multiple[L]);

    const V x = hn::Add(hn::Load(d, plan.filterIn), hn::Load(d, plan.filterInB));
    const V resonance = hn::Add(Get(w.ramp[kRampResonance][0]),
                                hn::Mul(Get(w.resonanceDepth), hn::Load(d, plan.resonance)));
    const V white = hn::Mul(hn::Set(d, 0.0001f), Get(w.sources[S::kWhite]));
    const V cutoff =
        hn::Add(Get(w.ramp[kRampCutoff][0]),
                hn::Add(hn::Mul(Get(w.ramp[kRampCutoffDepth1][0]), hn::Load(d, plan.cutoff1)),
                        hn::Mul(Get(w.ramp[kRampCutoffDepth2][0]), hn::Load(d, plan.cutoff2))));
    const V g = Calibrated ? TableCoefficient(cutoff, plan.cutoffTable)
                           : AnalyticCoefficient(cutoff, Get(w.cutoffScale));
    Put(w.lastCutoff, cutoff);
    Put(w.lastG, g);
    FilterStep(g, x, resonance, Get(w.ramp[kRampInputGain][0]),
               Get(w.ramp[kRampGainCompensation][0]), white, w);

    const V left = hn::Add(hn::Load(d, plan.out1B), hn::Load(d, plan.out1));
    const V right = hn::Add(hn::Load(d, plan.out2B), hn::Load(d, plan.out2));
    const V coefficient = Get(w.dcCoefficient);
    const V dcLeft =
        hn::Add(hn::Sub(left, Get(w.dcInput[0])), hn::Mul(coefficient, Get(w.dcOutput[0])));
    const V dcRight =
        hn::Add(hn::Sub(right, Get(w.dcInput[1])), hn::Mul(coefficient, Get(w.dcOutput[1])));
    Put(w.dcInput[0], left);
    Put(w.dcInput[1], right);
    Put(w.dcOutput[0], dcLeft);
    Put(w.dcOutput[1], dcRight);
    Put(w.frameLeft, dcLeft);
    Put(w.frameRight, dcRight);
    for (int32_t v = 0; v < plan.count; ++v)
    {
        plan.frames[v][2 * frame] = w.frameLeft[v];
        plan.frames[v][2 * frame + 1] = w.frameRight[v];
    }
}

template <bool Calibrated>
void Render(Call* const* calls, int32_t count, Workspace& w)
{
    const size_t lanes = hn::Lanes(D());
    loadGroup(calls, count, lanes, w);
    Plan plan;
    planGroup(calls, count, lanes, w, plan);
    const uint32_t blocks = calls[0]->blocks;
    const int32_t os = calls[0]->os;
    int32_t frame = 0;
    for (uint32_t b = 0; b < blocks; ++b)
    {
        startBlockSources(b, w, plan);
        for (int32_t tick = 0; tick < 4; ++tick)
        {
            const uint32_t at = 4 * b + static_cast<uint32_t>(tick);
            Put(w.sources[S::kLFO1Tri], Get(w.lfo[at][0]));
            Put(w.sources[S::kLFO1Sqr], Get(w.lfo[at][1]));
            Put(w.sources[S::kLFO1Rnd], Get(w.lfo[at][2]));
            Put(w.sources[S::kLFO2Tri], Get(w.lfo[at][3]));
            Put(w.sources[S::kMap1], Get(w.map[at][0]));
            for (int32_t s = 0; s < 4; ++s)
            {
                const uint32_t base =
                    16 * b + 4 * static_cast<uint32_t>(tick) + static_cast<uint32_t>(s);
                Put(w.sources[S::kPink], Get(w.pink[base]));
                Put(w.sources[S::kWhite], Get(w.white[base]));
                for (int32_t k = 0; k < os; ++k)
                    SampleStep<Calibrated>(w, plan, frame++);
            }
        }
    }
    storeGroup(calls, count, w);
}

int32_t Width()
{
    return static_cast<int32_t>(hn::Lanes(D()));
}

void RenderCalibrated(Call* const* calls, int32_t count, Workspace& w)
{
    Render<true>(calls, count, w);
}

void RenderAnalytic(Call* const* calls, int32_t count, Workspace& w)
{
    Render<false>(calls, count, w);
}

#endif

} // namespace HWY_NAMESPACE
} // namespace Quintar_OscBatchKernel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Quintar_OscBatchKernel
{

HWY_EXPORT(Width);
HWY_EXPORT(RenderCalibrated);
HWY_EXPORT(RenderAnalytic);

namespace
{

// Chosen when the program loads, so that the audio thread never waits for
// the first choice.
const int32_t g_width = HWY_DYNAMIC_DISPATCH(Width)();

} // namespace

int32_t width()
{
    return g_width;
}

void render(Quintar_OscVoice::Call* const* calls, int32_t count, Workspace& workspace)
{
    if (count <= 0 || count > width())
        return;
    if (calls[0]->calibrated)
        HWY_DYNAMIC_DISPATCH(RenderCalibrated)(calls, count, workspace);
    else
        HWY_DYNAMIC_DISPATCH(RenderAnalytic)(calls, count, workspace);
}

} // namespace Quintar_OscBatchKernel
#endif
