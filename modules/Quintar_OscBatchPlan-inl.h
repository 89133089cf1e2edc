// The plan of a group of the oscillator voice's calls for the batch loop:
// which sources the selectors name, which ramps move during the call, which
// oscillator and filter terms stay the same through it (worked out once
// here by the operations the step would do each sample) and which outputs
// nobody reads. Included once per Highway target by the batch loop.
#if defined(QUINTAR_OSC_BATCH_PLAN_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUINTAR_OSC_BATCH_PLAN_INL_H_
#undef QUINTAR_OSC_BATCH_PLAN_INL_H_
#else
#define QUINTAR_OSC_BATCH_PLAN_INL_H_
#endif

#include "modules/Quintar_OscBatchKernel.h"
#include "modules/Quintar_OscBatchMath-inl.h"
#include "modules/Quintar_OscBatchSteps-inl.h"
#include "modules/Quintar_OscCall.h"
#include "modules/Quintar_OscSourceList.h"

#include <cstdint>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace Quintar_OscBatchKernel
{
namespace HWY_NAMESPACE
{

// Without SSE's estimates there is no batch loop (see the loop's Width).
#if HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR

using Quintar_OscVoice::Call;
namespace S = Quintar_OscSourceList;

// Whether any voice's value in the row has a bit set (+0 is the only value
// without).
bool anyBitsSet(const Row& row)
{
    const DU du;
    return !hn::AllTrue(du, hn::Eq(hn::BitCast(du, Get(row)), hn::Zero(du)));
}

// Which parts of filter lane 1 are fixed for the call.
struct FilterPlan
{
    bool xFixed;
    bool cutoffFixed;
    bool resonanceFixed;
    // The resonance is fixed and k = 4 R is +0 in every lane: the feedback
    // term k T(fb) is a zero, and the step needs no estimate.
    bool feedbackFree;
    bool lowObserved;  // a selector reads a low-pass or the band-pass output
    bool highObserved; // one reads the high-pass output
};

// What the samples of a group read and change besides the workspace: the
// source rows the selectors name, which ramps and bus-fed sources move
// during the call (the others are added to once, as their first sample
// would, and then left), what is fixed, and what nobody reads.
struct Plan
{
    const float* lagIn[kLiveLanes];
    OscillatorInputs oscillator[kLiveLanes];
    OscillatorPlan oscillatorPlan[kLiveLanes];
    bool multipleObserved[kLiveLanes];
    bool quantiserObserved;
    bool inverterObserved;
    bool rectifierObserved;
    const float* mult[6][kLiveLanes];
    const float* filterIn;
    const float* filterInB;
    const float* cutoff1;
    const float* cutoff2;
    const float* resonance;
    FilterPlan filter;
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
    bool rampMoving[kRampCount][kLiveLanes];
    // The source rows of the bus-fed sources that move during the block,
    // and their steps.
    float* movingFed[Quintar_OscVoice::kFedSources];
    const float* movingFedStep[Quintar_OscVoice::kFedSources];
    int32_t movingFeds;
    const Quintar_CutoffSegment* cutoffTable;
    int32_t count;
    size_t lanes;
    // Whether the stages of a frame may run staggered (nothing before the
    // filter reads one of its outputs), and which of the four output
    // sources out1, out1B, out2, out2B are filter outputs.
    bool staggered;
    int32_t filterOuts[4];
    int32_t filterOutCount;
};

// The bus-fed sources a selector may name, by their index in fedTarget:
// ADSR1, ADSR2, ModWheel .. XPress, Key2.
constexpr int32_t kLiveFed[] = {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 14};

int32_t fedSource(int32_t index)
{
    return index < 12 ? S::kADSR1 + index : S::kRamp1 + (index - 12);
}

// Sources the samples never write: none, the constant 1, the note's random,
// alternate and stack values.
bool staysPut(int32_t source)
{
    return source == S::kNone || source == S::kCurrent || source == S::kRandom ||
           source == S::kAlternate || source == S::kStackIndex;
}

// The ramps that move get into the plan's list; the others take their first
// sample's value now.
void planRamps(Workspace& w, Plan& plan)
{
    plan.movingRamps = 0;
    for (int32_t r = 0; r < kRampCount; ++r)
    {
        const int32_t liveLanes = r >= kRampCutoff ? 1 : kLiveLanes;
        for (int32_t L = 0; L < kLiveLanes; ++L)
        {
            const bool moving = L < liveLanes && anyBitsSet(w.rampStep[r][L]);
            plan.rampMoving[r][L] = moving;
            if (L >= liveLanes)
                continue;
            if (moving)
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

// The fixed terms of one oscillator lane, by the same operations its step
// would do.
void planOscillator(const Call& c, int32_t L, const bool* used, Workspace& w, Plan& plan)
{
    const D d;
    OscillatorRows& o = w.oscillator[L];
    OscillatorPlan& op = plan.oscillatorPlan[L];
    const auto fixedRamp = [&](int32_t r) { return !plan.rampMoving[r][L]; };
    op.observed = used[S::kOsc1Raw + L] || used[S::kOsc1 + L];
    const V one = Constant(1.0f);
    const V hundredth = Constant(0.01f);

    op.pmFixed = staysPut(c.pmSrc.index[L]) && fixedRamp(kRampPhaseModDepth);
    if (op.pmFixed)
    {
        const V pm = hn::Mul(hn::Mul(Get(w.ramp[kRampPhaseModDepth][L]), hundredth),
                             hn::Load(d, plan.oscillator[L].phase));
        Put(o.pm, pm);
        Put(o.phaseTerm, hn::Mul(Get(o.phaseScale), pm));
        Put(o.relativeIncrement,
            hn::Mul(hn::Add(one, hn::Mul(Get(o.relativeScale), pm)), Get(o.increment)));
        Put(o.linearTerm, hn::Mul(Get(o.linearScale), pm));
    }
    op.fmFixed = staysPut(c.fmSrc.index[L]) && fixedRamp(kRampFreqModDepth);
    if (op.fmFixed)
        Put(o.fm, Pow2(hn::Mul(hn::Mul(Get(w.ramp[kRampFreqModDepth][L]), Get(o.fmScale)),
                               hn::Load(d, plan.oscillator[L].frequency))));
    op.incrementFixed = op.pmFixed && op.fmFixed;
    if (op.incrementFixed)
        Put(o.increment2, hn::Add(hn::Mul(Get(o.relativeIncrement), Get(o.fm)), Get(o.linearTerm)));

    op.multiplierFixed = staysPut(c.fracSrc.index[L]) && fixedRamp(kRampFractalValue) &&
                         fixedRamp(kRampFractalModDepth);
    if (op.multiplierFixed)
        Put(o.multiplier, Pow2(hn::Max(hn::Add(Get(w.ramp[kRampFractalValue][L]),
                                               hn::Mul(Get(w.ramp[kRampFractalModDepth][L]),
                                                       hn::Load(d, plan.oscillator[L].fractal))),
                                       hn::Zero(d))));

    op.switches = false;
    for (int32_t i = 0; i < C::kShapeCoefficients; ++i)
        op.switches = op.switches || anyBitsSet(o.shapeDelta[i]);
    op.shapeFixed =
        staysPut(c.pdSrc.index[L]) && fixedRamp(kRampPDAmount) && fixedRamp(kRampPDModDepth);
    // The second shape's terms only where some voice switches to it (the
    // samples read the first shape's terms alone otherwise).
    const int32_t variants = op.switches ? 2 : 1;
    for (int32_t variant = 0; variant < variants; ++variant)
    {
        const M pick = hn::Eq(hn::Zero(d), variant == 1 ? hn::Zero(d) : Constant(1.0f));
        V cf[C::kShapeCoefficients];
        for (int32_t i = 0; i < C::kShapeCoefficients; ++i)
            cf[i] = hn::Add(Get(o.shape[i]), hn::IfThenElseZero(pick, Get(o.shapeDelta[i])));
        if (op.shapeFixed)
        {
            const V a = ClampTo(hn::Add(Get(w.ramp[kRampPDAmount][L]),
                                        hn::Mul(hn::Mul(Get(w.ramp[kRampPDModDepth][L]), hundredth),
                                                hn::Load(d, plan.oscillator[L].distortion))),
                                hn::Zero(d), one);
            const V oneMinusA = hn::Sub(one, a);
            const V dd =
                hn::Add(hn::Mul(hn::Mul(oneMinusA, oneMinusA), cf[12]), hn::Sub(one, cf[12]));
            Put(o.b0[variant], hn::Mul(cf[0], dd));
            Put(o.b1[variant], hn::Add(hn::Mul(cf[1], dd), cf[2]));
            Put(o.b2[variant], hn::Add(hn::Mul(cf[3], dd), cf[4]));
            Put(o.recipD[variant], Reciprocal(dd));
            Put(o.recipSlope[variant], Reciprocal(hn::Add(hn::Mul(cf[6], dd), cf[7])));
            Put(o.coefficient5[variant], cf[5]);
        }
        // With a window slope of zero, |1 - slope q| is 1 for every finite q.
        op.window1Fixed[variant] = hn::AllTrue(d, hn::Eq(cf[8], hn::Zero(d)));
        if (op.window1Fixed[variant])
            Put(o.window1[variant],
                hn::Min(hn::Add(hn::Mul(hn::Abs(hn::Sub(one, hn::Mul(cf[8], hn::Zero(d)))), cf[10]),
                                cf[9]),
                        one));
    }
    if (!op.switches)
        op.window1Fixed[1] = op.window1Fixed[0];
    op.window2Fixed = hn::AllTrue(d, hn::Eq(Get(o.windowB), hn::Zero(d)));
    if (op.window2Fixed)
        Put(o.window2,
            hn::Min(hn::Add(hn::Mul(hn::Abs(hn::Sub(one, hn::Mul(Get(o.windowB), hn::Zero(d)))),
                                    Get(o.windowC)),
                            Get(o.windowA)),
                    one));
    op.levelFixed =
        staysPut(c.volSrc.index[L]) && fixedRamp(kRampVolume) && fixedRamp(kRampVolumeModDepth);
    if (op.levelFixed)
        Put(o.level,
            hn::Max(hn::Add(Get(w.ramp[kRampVolume][L]),
                            hn::Mul(hn::Mul(Get(w.ramp[kRampVolumeModDepth][L]), hundredth),
                                    hn::Load(d, plan.oscillator[L].volume))),
                    hn::Zero(d)));
}

template <bool Calibrated>
V CutoffOf(const Workspace& w, const Plan& plan)
{
    const D d;
    const V cutoff =
        hn::Add(Get(w.ramp[kRampCutoff][0]),
                hn::Add(hn::Mul(Get(w.ramp[kRampCutoffDepth1][0]), hn::Load(d, plan.cutoff1)),
                        hn::Mul(Get(w.ramp[kRampCutoffDepth2][0]), hn::Load(d, plan.cutoff2))));
    return cutoff;
}

template <bool Calibrated>
V CoefficientOf(V cutoff, const Workspace& w, const Plan& plan)
{
    if constexpr (Calibrated)
        return TableCoefficient(cutoff, plan.cutoffTable);
    else
        return AnalyticCoefficient(cutoff, Get(w.cutoffScale));
}

template <bool Calibrated>
void planFilter(const Call& c, Workspace& w, Plan& plan)
{
    const D d;
    FilterPlan& fp = plan.filter;
    FilterRows& f = w.filterFrames[0];
    fp.xFixed = staysPut(c.filterIn.index[0]) && staysPut(c.filterInB.index[0]);
    if (fp.xFixed)
        Put(f.x, hn::Add(hn::Load(d, plan.filterIn), hn::Load(d, plan.filterInB)));
    fp.cutoffFixed = staysPut(c.cutoffSrc1.index[0]) && staysPut(c.cutoffSrc2.index[0]) &&
                     !plan.rampMoving[kRampCutoff][0] && !plan.rampMoving[kRampCutoffDepth1][0] &&
                     !plan.rampMoving[kRampCutoffDepth2][0];
    if (fp.cutoffFixed)
    {
        const V cutoff = CutoffOf<Calibrated>(w, plan);
        const V g = CoefficientOf<Calibrated>(cutoff, w, plan);
        Put(w.lastCutoff, cutoff);
        Put(w.lastG, g);
        CutoffTerms(g, f);
    }
    fp.resonanceFixed = staysPut(c.resonanceSrc.index[0]) && !plan.rampMoving[kRampResonance][0];
    if (fp.resonanceFixed)
        ResonanceTerms(hn::Add(Get(w.ramp[kRampResonance][0]),
                               hn::Mul(Get(w.resonanceDepth), hn::Load(d, plan.resonance))),
                       f);
    fp.feedbackFree = fp.resonanceFixed && !anyBitsSet(f.k);
    if (fp.cutoffFixed && fp.resonanceFixed)
        FeedbackTerm(Get(w.highPass), f);
    std::memcpy(&w.filterFrames[1], &f, sizeof f);
}

// The outputs of filter lane 1.
bool filterOutput(int32_t source)
{
    return source == S::kLowpass1 || source == S::kHighpass1 || source == S::kBP1 ||
           source == S::kLP6_1 || source == S::kLP12_1 || source == S::kLP18_1;
}

// Whether the sources and the filter's inputs of a frame can be worked out
// before the filter step of the frame before: none of them reads a filter
// output. Also lists the output sources the filter writes.
void planStagger(const Call& c, Plan& plan)
{
    bool feedback = filterOutput(c.filterIn.index[0]) || filterOutput(c.filterInB.index[0]) ||
                    filterOutput(c.cutoffSrc1.index[0]) || filterOutput(c.cutoffSrc2.index[0]) ||
                    filterOutput(c.resonanceSrc.index[0]) || filterOutput(c.sampleHoldTrigger) ||
                    filterOutput(c.sampleHoldSource) || filterOutput(c.quantiserSource) ||
                    filterOutput(c.inverterSource[0]) || filterOutput(c.rectifierSource[0]);
    for (int32_t L = 0; L < kLiveLanes; ++L)
    {
        const int32_t read[] = {c.lagSrc.index[L],  c.pmSrc.index[L],   c.fmSrc.index[L],
                                c.pdSrc.index[L],   c.volSrc.index[L],  c.fracSrc.index[L],
                                c.mult[0].index[L], c.mult[1].index[L], c.mult[2].index[L],
                                c.mult[3].index[L], c.mult[4].index[L], c.mult[5].index[L]};
        for (int32_t source : read)
            feedback = feedback || filterOutput(source);
    }
    plan.staggered = !feedback;
    const int32_t outputs[4] = {c.outputSource1, c.outputSource1B, c.outputSource2,
                                c.outputSource2B};
    plan.filterOutCount = 0;
    for (int32_t k = 0; k < 4; ++k)
        if (filterOutput(outputs[k]))
            plan.filterOuts[plan.filterOutCount++] = k;
}

template <bool Calibrated>
void planGroup(Call* const* calls, int32_t count, size_t lanes, Workspace& w, Plan& plan)
{
    const Call& c = Quintar_OscVoice::settingsOf(*calls[0]);
    auto row = [&w](int32_t source) -> const float* { return w.sources[source]; };
    // Whatever any voice of the group reads counts as read: the counts of
    // the voices or-ed together, eight at a time.
    constexpr int32_t kWords = S::kEntries / 8;
    uint8_t counts[S::kEntries];
    std::memcpy(counts, calls[0]->v->usageCounts, sizeof counts);
    for (int32_t v = 1; v < count; ++v)
    {
        const uint8_t* usage = calls[v]->v->usageCounts;
        for (int32_t word = 0; word < kWords; ++word)
        {
            uint64_t a;
            uint64_t b;
            std::memcpy(&a, counts + 8 * word, sizeof a);
            std::memcpy(&b, usage + 8 * word, sizeof b);
            a |= b;
            std::memcpy(counts + 8 * word, &a, sizeof a);
        }
        for (int32_t e = 8 * kWords; e < S::kEntries; ++e)
            counts[e] |= usage[e];
    }
    bool used[S::kEntries];
    for (int32_t e = 0; e < S::kEntries; ++e)
        used[e] = counts[e] != 0;
    for (int32_t L = 0; L < kLiveLanes; ++L)
    {
        plan.lagIn[L] = row(c.lagSrc.index[L]);
        plan.oscillator[L] =
            OscillatorInputs{row(c.pmSrc.index[L]), row(c.fmSrc.index[L]), row(c.pdSrc.index[L]),
                             row(c.volSrc.index[L]), row(c.fracSrc.index[L])};
        for (int32_t m = 0; m < 6; ++m)
            plan.mult[m][L] = row(c.mult[m].index[L]);
        plan.multipleObserved[L] = used[S::kMultiple1 + L];
    }
    plan.filter.lowObserved = used[S::kLP6_1] || used[S::kLP12_1] || used[S::kLP18_1] ||
                              used[S::kLowpass1] || used[S::kBP1];
    plan.filter.highObserved = used[S::kHighpass1];
    plan.quantiserObserved = used[S::kQuantiser1];
    plan.inverterObserved = used[S::kInverter1];
    plan.rectifierObserved = used[S::kRectifier1];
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
    plan.cutoffTable = calls[0]->cutoffTable;
    plan.count = count;
    plan.lanes = lanes;
    planRamps(w, plan);
    for (int32_t L = 0; L < kLiveLanes; ++L)
        planOscillator(c, L, used, w, plan);
    planFilter<Calibrated>(c, w, plan);
    planStagger(c, plan);
}

#endif

} // namespace HWY_NAMESPACE
} // namespace Quintar_OscBatchKernel
HWY_AFTER_NAMESPACE();

#endif
