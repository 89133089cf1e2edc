// The per-sample cores of the oscillator voice for the batch loop: the
// oscillator lane, the multiple, the lag and the filter lane of
// Quintar_OscCores, one voice per vector lane. A term whose inputs stay the
// same through a call is worked out once (planGroup) by the very operations
// the core would do each sample, so the bits do not change; the two window
// terms of a shape whose window slope is zero are taken as the constant
// they then are (1 - 0 x q is 1 for every finite q). Included once per
// Highway target by the batch loop.
#if defined(QUINTAR_OSC_BATCH_STEPS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUINTAR_OSC_BATCH_STEPS_INL_H_
#undef QUINTAR_OSC_BATCH_STEPS_INL_H_
#else
#define QUINTAR_OSC_BATCH_STEPS_INL_H_
#endif

#include "modules/Quintar_OscBatchMath-inl.h"
#include "modules/Quintar_OscCores.h"

HWY_BEFORE_NAMESPACE();
namespace Quintar_OscBatchKernel
{
namespace HWY_NAMESPACE
{

namespace C = Quintar_OscCores;

// Which terms of an oscillator lane are fixed for the call.
struct OscillatorPlan
{
    bool observed;        // a selector reads its raw wave or output
    bool pmFixed;         // pm and its terms
    bool incrementFixed;  // the whole increment
    bool fmFixed;         // 2^fm
    bool multiplierFixed; // 2^(fractal exponent)
    bool shapeFixed;      // the distortion amount, so the breakpoints
    bool levelFixed;
    bool window1Fixed[2];
    bool window2Fixed;
    bool switches; // some voice's second shape differs from its first
};

// The plan of a lane whose terms are all fixed for the call and whose
// voices keep to their first shape (the usual case: nothing modulates the
// oscillator sample by sample), its flags known when the loop is compiled.
struct FixedOscillatorPlan
{
    bool observed;
    static constexpr bool pmFixed = true;
    static constexpr bool incrementFixed = true;
    static constexpr bool fmFixed = true;
    static constexpr bool multiplierFixed = true;
    static constexpr bool shapeFixed = true;
    static constexpr bool levelFixed = true;
    static constexpr bool window1Fixed[2] = {true, true};
    static constexpr bool window2Fixed = true;
    static constexpr bool switches = false;

    // Whether a lane's plan is this one.
    static bool matches(const OscillatorPlan& p)
    {
        return p.pmFixed && p.incrementFixed && p.fmFixed && p.multiplierFixed && p.shapeFixed &&
               p.levelFixed && p.window1Fixed[0] && p.window1Fixed[1] && p.window2Fixed &&
               !p.switches;
    }
};

// The values of an oscillator lane's modulation sources this sample.
struct OscillatorInputs
{
    const float* phase;
    const float* frequency;
    const float* distortion;
    const float* volume;
    const float* fractal;
};

// Each voice's table values at its index and the one after, loaded as one
// pair per voice and sorted into the lanes (writing them lane by lane into
// memory and loading that as a vector would stall on the store
// forwarding). The indices are never negative: read as unsigned they need
// no sign extension. AVX2's gathers of the pairs take fewer instructions
// but, their latency on the frame's chain, more time.
HWY_INLINE void TablePairs(const OscillatorRows& o, VI index, V& first, V& next)
{
    alignas(32) int32_t at[kMaxWidth];
    hn::Store(index, DI(), at);
#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
    const auto pair = [&](size_t v)
    {
        return _mm_castsi128_ps(_mm_loadl_epi64(
            reinterpret_cast<const __m128i*>(o.tables[v] + static_cast<uint32_t>(at[v]))));
    };
    const auto four = [&](size_t v, __m128& lo, __m128& hi)
    {
        const __m128 a = _mm_movelh_ps(pair(v), pair(v + 1));
        const __m128 b = _mm_movelh_ps(pair(v + 2), pair(v + 3));
        lo = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        hi = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    };
    __m128 first0;
    __m128 next0;
    four(0, first0, next0);
#if HWY_TARGET == HWY_AVX2
    __m128 first1;
    __m128 next1;
    four(4, first1, next1);
    first = V{_mm256_insertf128_ps(_mm256_castps128_ps256(first0), first1, 1)};
    next = V{_mm256_insertf128_ps(_mm256_castps128_ps256(next0), next1, 1)};
#else
    first = V{first0};
    next = V{next0};
#endif
#else
    const D d;
    alignas(32) float a[kMaxWidth];
    alignas(32) float b[kMaxWidth];
    for (size_t v = 0; v < hn::Lanes(d); ++v)
    {
        a[v] = o.tables[v][at[v]];
        b[v] = o.tables[v][at[v] + 1];
    }
    first = hn::Load(d, a);
    next = hn::Load(d, b);
#endif
}

HWY_INLINE V Pick(M second, bool switches, const Row (&rows)[2])
{
    return switches ? hn::IfThenElse(second, Get(rows[1]), Get(rows[0])) : Get(rows[0]);
}

// The table position (0 .. 2048) of oscillator lane L from its
// accumulator and phase-modulation amount; also the wrapped phase phi, the
// position q in the half of the cycle and which half, which the windows
// read. The plan is an OscillatorPlan or a FixedOscillatorPlan.
template <typename LanePlan>
HWY_INLINE V TablePosition(const OscillatorRows& o, const LanePlan& plan, const Workspace& w,
                           int32_t L, const OscillatorInputs& in, V accumulator, V pm, V& phi, V& q,
                           M& second)
{
    const D d;
    const V one = Constant(1.0f);
    const V hundredth = Constant(0.01f);
    const V phaseTerm = plan.pmFixed ? Get(o.phaseTerm) : hn::Mul(Get(o.phaseScale), pm);
    phi = Wrap(hn::Add(hn::Add(accumulator, phaseTerm), Get(o.phaseOffset)));
    const V multiplier = plan.multiplierFixed
                             ? Get(o.multiplier)
                             : Pow2(hn::Max(hn::Add(Get(w.ramp[kRampFractalValue][L]),
                                                    hn::Mul(Get(w.ramp[kRampFractalModDepth][L]),
                                                            hn::Load(d, in.fractal))),
                                            hn::Zero(d)));
    q = hn::Mul(Wrap(hn::Mul(phi, multiplier)), Constant(2.0f));
    second = hn::Ge(q, one);
    q = hn::Sub(q, hn::IfThenElseZero(second, one));

    V rising;
    V falling;
    V b0;
    V b1;
    V b2;
    if (plan.shapeFixed)
    {
        b0 = Pick(second, plan.switches, o.b0);
        b1 = Pick(second, plan.switches, o.b1);
        b2 = Pick(second, plan.switches, o.b2);
        rising = hn::Mul(hn::Mul(q, Pick(second, plan.switches, o.coefficient5)),
                         Pick(second, plan.switches, o.recipD));
        falling = hn::Add(hn::Mul(hn::Sub(q, b1), Pick(second, plan.switches, o.recipSlope)),
                          Constant(0.5f));
    }
    else
    {
        V c[C::kShapeCoefficients];
        for (int32_t i = 0; i < C::kShapeCoefficients; ++i)
            c[i] = hn::Add(Get(o.shape[i]), hn::IfThenElseZero(second, Get(o.shapeDelta[i])));
        const V a = ClampTo(hn::Add(Get(w.ramp[kRampPDAmount][L]),
                                    hn::Mul(hn::Mul(Get(w.ramp[kRampPDModDepth][L]), hundredth),
                                            hn::Load(d, in.distortion))),
                            hn::Zero(d), one);
        const V oneMinusA = hn::Sub(one, a);
        const V dd = hn::Add(hn::Mul(hn::Mul(oneMinusA, oneMinusA), c[12]), hn::Sub(one, c[12]));
        b0 = hn::Mul(c[0], dd);
        b1 = hn::Add(hn::Mul(c[1], dd), c[2]);
        b2 = hn::Add(hn::Mul(c[3], dd), c[4]);
        const V slope = hn::Add(hn::Mul(c[6], dd), c[7]);
        rising = hn::Mul(hn::Mul(q, c[5]), Reciprocal(dd));
        falling = hn::Add(hn::Mul(hn::Sub(q, b1), Reciprocal(slope)), Constant(0.5f));
    }
    V p = hn::IfThenElse(hn::Lt(q, b2), falling, Constant(-1.0f));
    p = hn::IfThenElse(hn::Lt(q, b1), Constant(0.5f), p);
    p = hn::IfThenElse(hn::Lt(q, b0), rising, p);
    p = Wrap(p);

    // The voice's loop clamps the position to 0 .. 2048; Wrap's p lies in
    // 0 .. 1 already (never NaN or -0) and scaling by 2048 is exact, so the
    // clamp would change nothing.
    return hn::Mul(p, Constant(2048.0f));
}

// The interpolated table value at a position.
HWY_INLINE V TableValue(const OscillatorRows& o, V position)
{
    const D d;
    const VI index = IndexOf(position);
    const V t = hn::Sub(position, hn::ConvertTo(d, index));
    V t0;
    V t1;
    TablePairs(o, index, t0, t1);
    return hn::Add(t0, hn::Mul(hn::Sub(t1, t0), t));
}

// The raw wave from the table value and the two windows.
HWY_INLINE V RawOf(V value, V w1, V w2)
{
    const V one = Constant(1.0f);
    return hn::Sub(hn::Mul(hn::Mul(hn::Add(value, one), w1), w2), one);
}

// The step of one oscillator lane is made of three pieces, which every
// form of it uses: OscillatorIncrement (the accumulator's step),
// TablePosition (the phase to the table position) and OscillatorWave (the
// table value, the windows and the level). OscillatorStep runs them in a
// row; the frame loop with fixed positions (FixedPositions in the batch
// loop) runs the first two ahead of the frames and the third with each.

// The accumulator's step of oscillator lane L this sample; pm is the
// phase-modulation amount where it is not fixed (else zero). The plan is an
// OscillatorPlan or a FixedOscillatorPlan.
template <typename LanePlan>
HWY_INLINE V OscillatorIncrement(const OscillatorRows& o, const LanePlan& plan, const Workspace& w,
                                 int32_t L, const OscillatorInputs& in, V& pm)
{
    const D d;
    const V one = Constant(1.0f);
    const V hundredth = Constant(0.01f);
    pm = hn::Zero(d);
    if (plan.incrementFixed)
        return Get(o.increment2);
    V relativeIncrement;
    V linearTerm;
    if (plan.pmFixed)
    {
        relativeIncrement = Get(o.relativeIncrement);
        linearTerm = Get(o.linearTerm);
    }
    else
    {
        pm = hn::Mul(hn::Mul(Get(w.ramp[kRampPhaseModDepth][L]), hundredth), hn::Load(d, in.phase));
        relativeIncrement =
            hn::Mul(hn::Add(one, hn::Mul(Get(o.relativeScale), pm)), Get(o.increment));
        linearTerm = hn::Mul(Get(o.linearScale), pm);
    }
    const V fm = plan.fmFixed
                     ? Get(o.fm)
                     : Pow2(hn::Mul(hn::Mul(Get(w.ramp[kRampFreqModDepth][L]), Get(o.fmScale)),
                                    hn::Load(d, in.frequency)));
    return hn::Add(hn::Mul(relativeIncrement, fm), linearTerm);
}

// The raw wave and the levelled output of oscillator lane L at a table
// position, with the wrapped phase phi, the position q in the half of the
// cycle and which half that TablePosition gave (read only by windows that
// are not fixed).
template <typename LanePlan>
HWY_INLINE void OscillatorWave(const OscillatorRows& o, const LanePlan& plan, const Workspace& w,
                               int32_t L, const OscillatorInputs& in, V position, V phi, V q,
                               M second, V& raw, V& out)
{
    const D d;
    const V one = Constant(1.0f);
    const V hundredth = Constant(0.01f);
    const V value = TableValue(o, position);
    V w1;
    if (plan.window1Fixed[0] && plan.window1Fixed[1])
    {
        w1 = Pick(second, plan.switches, o.window1);
    }
    else
    {
        const V c8 = hn::Add(Get(o.shape[8]), hn::IfThenElseZero(second, Get(o.shapeDelta[8])));
        const V c9 = hn::Add(Get(o.shape[9]), hn::IfThenElseZero(second, Get(o.shapeDelta[9])));
        const V c10 = hn::Add(Get(o.shape[10]), hn::IfThenElseZero(second, Get(o.shapeDelta[10])));
        w1 = hn::Min(hn::Add(hn::Mul(hn::Abs(hn::Sub(one, hn::Mul(c8, q))), c10), c9), one);
    }
    const V w2 = plan.window2Fixed
                     ? Get(o.window2)
                     : hn::Min(hn::Add(hn::Mul(hn::Abs(hn::Sub(one, hn::Mul(Get(o.windowB), phi))),
                                               Get(o.windowC)),
                                       Get(o.windowA)),
                               one);
    raw = RawOf(value, w1, w2);
    const V level =
        plan.levelFixed
            ? Get(o.level)
            : hn::Max(hn::Add(Get(w.ramp[kRampVolume][L]),
                              hn::Mul(hn::Mul(Get(w.ramp[kRampVolumeModDepth][L]), hundredth),
                                      hn::Load(d, in.volume))),
                      hn::Zero(d));
    out = hn::Mul(raw, level);
}

// One sample of one oscillator lane: advances the accumulator and, when
// asked, gives the raw wave and the levelled output.
template <typename LanePlan>
HWY_INLINE void OscillatorStep(OscillatorRows& o, const LanePlan& plan, const Workspace& w,
                               int32_t L, const OscillatorInputs& in, bool outputs, V& raw, V& out)
{
    V pm;
    const V accumulator = hn::Add(Get(o.accumulator), OscillatorIncrement(o, plan, w, L, in, pm));
    Put(o.accumulator, accumulator);
    if (!outputs)
        return;
    V phi;
    V q;
    M second;
    const V position = TablePosition(o, plan, w, L, in, accumulator, pm, phi, q, second);
    OscillatorWave(o, plan, w, L, in, position, phi, q, second, raw, out);
}

// ((1 - X) C + X) (A + B) + ((Y - 1) D + 1) (E + F), clamped to -10 .. 10.
HWY_INLINE V MultipleStep(V a, V b, V c, V dv, V e, V f, V x, V y)
{
    const V one = Constant(1.0f);
    const V first = hn::Mul(hn::Add(hn::Mul(hn::Sub(one, x), c), x), hn::Add(a, b));
    const V second = hn::Mul(hn::Add(hn::Mul(hn::Sub(y, one), dv), one), hn::Add(e, f));
    return ClampTo(hn::Add(first, second), Constant(-10.0f), Constant(10.0f));
}

// The voice's lagStep: output + residual moves by its share of the
// distance to the input, the residual keeping the rounding error.
HWY_INLINE V LagStep(V input, V output, V& residual, V attack, V release)
{
    const V share = hn::IfThenElse(hn::Lt(output, input), attack, release);
    const V step = hn::Add(residual, hn::Mul(share, hn::Sub(hn::Sub(input, output), residual)));
    const V sum = hn::Add(output, step);
    const V error = hn::Sub(step, hn::Sub(sum, output));
    const auto whole = hn::Ge(share, Constant(1.0f));
    residual = hn::IfThenZeroElse(whole, error);
    return hn::IfThenElse(whole, input, sum);
}

HWY_INLINE V AnalyticCoefficient(V cutoff, V scale)
{
    const V exponent =
        hn::Mul(hn::Sub(cutoff, Constant(C::kCutoffReferenceNote)), Constant(C::kTwelfth));
    const V w =
        hn::Mul(Constant(0.5f), hn::Min(hn::Mul(scale, Pow2(exponent)), Constant(C::kCutoffClamp)));
    return Tangent(w);
}

// The segments table[at[v]] of the voices, their A, B, C and D values in
// rows[0] .. rows[3].
HWY_INLINE void SegmentRows(const Quintar_CutoffSegment* table, const int32_t* at, V (&rows)[4])
{
#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
    const auto four = [&](size_t v, __m128(&r)[4])
    {
        for (size_t k = 0; k < 4; ++k)
            r[k] = _mm_loadu_ps(&table[static_cast<uint32_t>(at[v + k])].A);
        _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
    };
    __m128 lo[4];
    four(0, lo);
#if HWY_TARGET == HWY_AVX2
    __m128 hi[4];
    four(4, hi);
    for (size_t k = 0; k < 4; ++k)
        rows[k] = V{_mm256_insertf128_ps(_mm256_castps128_ps256(lo[k]), hi[k], 1)};
#else
    for (size_t k = 0; k < 4; ++k)
        rows[k] = V{lo[k]};
#endif
#else
    const D d;
    alignas(32) float r[4][kMaxWidth];
    for (size_t v = 0; v < hn::Lanes(d); ++v)
    {
        const Quintar_CutoffSegment& segment = table[at[v]];
        r[0][v] = segment.A;
        r[1][v] = segment.B;
        r[2][v] = segment.C;
        r[3][v] = segment.D;
    }
    for (size_t k = 0; k < 4; ++k)
        rows[k] = hn::Load(d, r[k]);
#endif
}

HWY_INLINE V TableCoefficient(V cutoff, const Quintar_CutoffSegment* table)
{
    const D d;
    const DI di;
    const V x = hn::Mul(ClampTo(cutoff, hn::Zero(d), Constant(150.0f)), Constant(0.16666667f));
    const VI i = IndexOf(x);
    const V t = hn::Sub(x, hn::ConvertTo(d, i));
    alignas(32) int32_t at[kMaxWidth];
    hn::Store(i, di, at);
    V rows[4];
    SegmentRows(table, at, rows);
    V g = hn::Sub(hn::Mul(rows[0], t), rows[1]);
    g = hn::Add(hn::Mul(g, t), rows[2]);
    return hn::Add(hn::Mul(g, t), rows[3]);
}

// The coefficient terms of the filter step from g and the resonance.
HWY_INLINE void CutoffTerms(V g, FilterRows& f)
{
    const V one = Constant(1.0f);
    const V G1 = hn::Div(one, hn::Add(one, g));
    Put(f.g, g);
    Put(f.G1, G1);
    Put(f.halfG1, hn::Mul(G1, Constant(0.5f)));
    Put(f.gG1, hn::Mul(g, G1));
    Put(f.fourG, hn::Mul(Constant(4.0f), g));
    Put(f.threeG, hn::Mul(Constant(3.0f), g));
    Put(f.twoG, hn::Mul(Constant(2.0f), g));
}

HWY_INLINE void ResonanceTerms(V resonance, FilterRows& f)
{
    const D d;
    const V R = hn::Max(resonance, hn::Zero(d));
    Put(f.R, R);
    Put(f.k, hn::Mul(Constant(4.0f), R));
    Put(f.onePlusR, hn::Add(Constant(1.0f), R));
    Put(f.highPassScale, hn::Sub(Constant(1.0f), hn::Mul(R, Constant(0.25f))));
}

HWY_INLINE void FeedbackTerm(V h, FilterRows& f)
{
    const V g2 = hn::Mul(Get(f.gG1), Get(f.gG1));
    Put(f.den, hn::Sub(hn::Mul(hn::Mul(hn::Mul(g2, g2), Get(f.k)), hn::Mul(h, h)), Constant(1.0f)));
}

// The values one step of filter lane 1 carries from piece to piece: the
// pieces (FilterEstimate, LadderStage<0> .. <3>, FilterFinish) are the step
// cut at its saturations, so that a caller can put other work between them
// while each waits for the one before (the step is one long chain of
// dependent operations), or run the stages of several frames' steps as a
// pipeline (FilterStepsApart). Every form of the step is made of these
// pieces.
//
// The chain is kept short by three rewrites that give the voice's own bits:
// the estimate is negated by multiplying with -h rather than subtracted from
// zero (the two differ only for a zero product, where the sign of the zero
// feedback can reach u only through u0 - (+-0) with u0 = -0, and u0 is never
// -0: the white noise is never -0); u / 4 is taken as u0 / 4 - R x the
// saturated feedback, and y[1] / 2 as the second stage's sum times G1 / 2
// (scaling by a power of two commutes with the rounding, and R is k / 4
// exactly). u and y[1] themselves are still made as the voice makes them.
struct FilterWork
{
    V s[6]; // the states: as the step found them, each stage's new once it ran
    V u0;
    V u;
    V quarterU; // u x 0.25
    V halfY1;   // y[1] x 0.5
    V y[4];
};

// The dither a step adds to its input: 0.0001 x the sample's white noise.
HWY_INLINE V DitherOf(V white)
{
    return hn::Mul(Constant(0.0001f), white);
}

// The input term u0 of a step: the dither plus the input times (1 + R) and
// the input gain.
HWY_INLINE V FilterInputTerm(const FilterRows& f, V x, V gain, V white)
{
    return hn::Add(white, hn::Mul(hn::Mul(x, Get(f.onePlusR)), gain));
}

// The new state of a ladder stage from its output and its state.
HWY_INLINE V StageState(V y, V s)
{
    return hn::Sub(hn::Mul(Constant(2.0f), y), s);
}

// The feedback high-pass's two states, new from the last stage's output
// y3: hp1 = (y3 - s4) h and hp2 = hp1 - (hp1 - s5) h; the new s4 and s5,
// 2 (y3 - hp1) - s4 and 2 hp2 - s5, are made with the doubling moved onto h
// (exact: scaling by two commutes with the rounding), which takes one
// operation off the chain to the next step.
HWY_INLINE void HighPassStates(V y3, V h, V& s4, V& s5)
{
    const V two = Constant(2.0f);
    const V twoH = hn::Mul(two, h);
    const V ahead = hn::Sub(y3, s4);
    const V hp1 = hn::Mul(ahead, h);
    const V twoHp1 = hn::Mul(ahead, twoH);
    s4 = hn::Sub(hn::Sub(hn::Mul(two, y3), twoHp1), s4);
    s5 = hn::Sub(hn::Sub(twoHp1, hn::Mul(hn::Sub(hp1, s5), twoH)), s5);
}

// The input of a step without feedback, k +0 in every lane: u is u0. The
// saturation is finite (its clamp turns even NaN into a bound), so k T(fb)
// is +0 or -0, and u0 minus either is u0 itself unless u0 is -0; u0 never
// is, as the dither term is never -0 (the white noise is a difference that
// rounds an exact zero to +0, and 0.0001 keeps its sign) and a sum is -0
// only when both terms are. Such a step takes u = u0 without the estimate,
// the same bits without the long chain of dependent operations from the
// state to u.
HWY_INLINE void FeedbackFreeInput(V u0, FilterWork& fw)
{
    fw.u = u0;
    fw.quarterU = hn::Mul(u0, Constant(0.25f));
}

// The input term and the estimate of the feedback.
HWY_INLINE void FilterEstimate(const FilterRows& f, V x, V gain, V white, const Workspace& w,
                               FilterWork& fw)
{
    fw.u0 = FilterInputTerm(f, x, gain, white);
    for (int32_t i = 0; i < 6; ++i)
        fw.s[i] = Get(w.filter[i]);
    const V h = Get(w.highPass);
    const V gG1 = Get(f.gG1);
    const V e1 = hn::Add(hn::Mul(Saturate(fw.u0), Get(f.g)), fw.s[0]);
    const V e2 = hn::Add(hn::Mul(e1, gG1), fw.s[1]);
    const V e3 = hn::Add(hn::Mul(e2, gG1), fw.s[2]);
    const V e4 = hn::Add(hn::Mul(e3, gG1), fw.s[3]);
    const V e5 = hn::Sub(hn::Mul(e4, Get(f.G1)), fw.s[4]);
    const V e6 = hn::Add(hn::Mul(e5, h), fw.s[5]);
    const V fb = hn::Div(hn::Mul(e6, hn::Neg(h)), Get(f.den));
    const V saturated = Saturate(fb);
    fw.quarterU = hn::Sub(hn::Mul(fw.u0, Constant(0.25f)), hn::Mul(Get(f.R), saturated));
    fw.u = hn::Sub(fw.u0, hn::Mul(Get(f.k), saturated));
}

// Ladder stage `Stage` (0 .. 3) of the step: its output from the stage
// before's and at once its new state (for the last stage also the feedback
// high-pass's, h its coefficient). A stage reads only its own state, so the
// new one may replace it before the next stage runs.
template <int32_t Stage>
HWY_INLINE void LadderStage(const FilterRows& f, V h, FilterWork& fw)
{
    constexpr int32_t stage = Stage;
    V in;
    V scale;
    switch (stage)
    {
        case 0:
            in = Saturate(fw.quarterU);
            scale = Get(f.fourG);
            break;
        case 1:
            in = Saturate(hn::Div(fw.y[0], Constant(3.0f)));
            scale = Get(f.threeG);
            break;
        case 2:
            in = Saturate(fw.halfY1);
            scale = Get(f.twoG);
            break;
        default:
            in = Saturate(fw.y[2]);
            scale = Get(f.g);
            break;
    }
    const V sum = hn::Add(hn::Mul(scale, in), fw.s[stage]);
    fw.y[stage] = hn::Mul(sum, Get(f.G1));
    if constexpr (stage == 1)
        fw.halfY1 = hn::Mul(sum, Get(f.halfG1));
    fw.s[stage] = StageState(fw.y[stage], fw.s[stage]);
    if constexpr (stage == 3)
        HighPassStates(fw.y[3], h, fw.s[4], fw.s[5]);
}

// The new state into the rows, and the five low-pass and band-pass
// outputs into the source rows when `low` is set and the high-pass output
// when `high` is.
HWY_INLINE void FilterFinish(const FilterRows& f, V compensation, bool low, bool high, Workspace& w,
                             const FilterWork& fw)
{
    const V* y = fw.y;
    for (int32_t i = 0; i < 6; ++i)
        Put(w.filter[i], fw.s[i]);

    namespace S = Quintar_OscSourceList;
    const V z = compensation;
    if (low)
    {
        const V lp6 = hn::Mul(z, y[0]);
        const V lp12 = hn::Mul(z, y[1]);
        Put(w.sources[S::kLP6_1], lp6);
        Put(w.sources[S::kLP12_1], lp12);
        Put(w.sources[S::kLP18_1], hn::Mul(z, y[2]));
        Put(w.sources[S::kLowpass1], hn::Mul(z, y[3]));
        Put(w.sources[S::kBP1], hn::Sub(lp6, lp12));
    }
    if (high)
    {
        const V mid = hn::Sub(y[0], hn::Mul(hn::Add(fw.u, y[1]), Constant(0.5f)));
        Put(w.sources[S::kHighpass1], hn::Mul(Get(f.highPassScale), Saturate(hn::Mul(z, mid))));
    }
}

// One step of filter lane 1 with the coefficient terms f, its pieces in a
// row.
HWY_INLINE void FilterStep(const FilterRows& f, V x, V gain, V compensation, V white, bool low,
                           bool high, Workspace& w)
{
    const V h = Get(w.highPass);
    FilterWork fw;
    FilterEstimate(f, x, gain, white, w, fw);
    LadderStage<0>(f, h, fw);
    LadderStage<1>(f, h, fw);
    LadderStage<2>(f, h, fw);
    LadderStage<3>(f, h, fw);
    FilterFinish(f, compensation, low, high, w, fw);
}

} // namespace HWY_NAMESPACE
} // namespace Quintar_OscBatchKernel
HWY_AFTER_NAMESPACE();

#endif
