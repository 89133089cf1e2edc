// The batch loop of the oscillator voice for every instruction set Highway
// builds it for: foreach_target.h compiles this file once per target. Each
// operation is the one the voice's own loop does for that lane, in the same
// order (the file is built without contraction into fused multiply-adds,
// which the AVX2 target would otherwise allow).
//
// What a call's samples read but do not change is worked out once per
// group (planGroup): the ramps that do not move, the sources that stay put,
// and every term computed only from those. Parts of the voice that no
// selector reads and that keep no state (an oscillator's wave after its
// accumulator, the multiples, the quantiser, the inverter and rectifier,
// the filter's outputs after its state) are computed only for the call's
// last sample, whose values the next call may read.
//
// The filter's step is one long chain of dependent operations (about 260
// cycles), each sample's waiting for the one before. Where nothing before
// the filter reads its outputs, the frames run staggered: a pass computes
// the sources of one frame, the output of the frame two before, at 2x
// oversampling the decimation of the frame three before and, cut into
// pieces between them, the filter step of the frame before, so that the
// processor does the other work while the chain waits.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "modules/Quintar_OscBatchKernel.cpp"
// AVX-512's reciprocal estimates are not those of SSE and AVX.
#define HWY_DISABLED_TARGETS (HWY_AVX3 | HWY_AVX3_DL)
#include "hwy/foreach_target.h" // IWYU pragma: keep
#include "hwy/highway.h"

#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "modules/Quintar_OscBatchDecimator-inl.h"
#include "modules/Quintar_OscBatchFilterApart-inl.h"
#include "modules/Quintar_OscBatchKernel.h"
#include "modules/Quintar_OscBatchPlan-inl.h"
#include "modules/Quintar_OscBatchRows-inl.h"
#include "modules/Quintar_OscBatchSteps-inl.h"
#include "modules/Quintar_OscCores.h"
#include "modules/Quintar_OscSourceList.h"

#include <bit>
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

namespace S = Quintar_OscSourceList;

// The bus-fed sources of block b: each moves toward its block value by
// 1/64 of the distance per sample (a voice whose call initialised it starts
// there). One that does not move takes its first sample's value now; one
// that moves starts from where it moves from, in its source row (nothing
// reads the row before the frame's moveSources adds the first step).
void startBlockSources(uint32_t b, Workspace& w, Plan& plan)
{
    const M init = hn::MaskFromVec(Get(w.init));
    for (int32_t k = 0; k < 4; ++k)
        Put(w.sources[S::kSeq4 + k], Get(w.seq[b][k]));
    plan.movingFeds = 0;
    for (int32_t index : kLiveFed)
    {
        Row& source = w.sources[fedSource(index)];
        const V target = Get(w.fedTarget[b][index]);
        const V current = Get(source);
        const V fed = hn::IfThenElse(init, target, current);
        const V step = hn::IfThenElseZero(
            hn::Not(init), hn::Mul(hn::Sub(target, current), Constant(1.0f / 64.0f)));
        Put(w.fedStep[index], step);
        if (anyBitsSet(w.fedStep[index]))
        {
            Put(source, fed);
            plan.movingFed[plan.movingFeds] = source;
            plan.movingFedStep[plan.movingFeds] = w.fedStep[index];
            ++plan.movingFeds;
        }
        else
        {
            Put(source, hn::Add(fed, step));
        }
    }
}

// Each row of the list one step further.
HWY_INLINE void addSteps(float* const* rows, const float* const* steps, int32_t count)
{
    const D d;
    for (int32_t i = 0; i < count; ++i)
        hn::Store(hn::Add(hn::Load(d, rows[i]), hn::Load(d, steps[i])), d, rows[i]);
}

// The ramps and bus-fed sources that move, one sample further.
HWY_INLINE void moveSources(const Plan& plan)
{
    addSteps(plan.movingRamp, plan.movingRampStep, plan.movingRamps);
    addSteps(plan.movingFed, plan.movingFedStep, plan.movingFeds);
}

// One oscillator lane's results of a sample, before they go into the
// source rows.
struct OscillatorOut
{
    V raw;
    V out;
    bool wrote;
};

// The two lags of one sample.
HWY_INLINE void VoiceLags(Workspace& w, const Plan& plan)
{
    const D d;
    V residual0 = Get(w.lagResidual[0]);
    V residual1 = Get(w.lagResidual[1]);
    const V lag0 = LagStep(hn::Load(d, plan.lagIn[0]), Get(w.lag[0]), residual0,
                           Get(w.lagAttack[0]), Get(w.lagRelease[0]));
    const V lag1 = LagStep(hn::Load(d, plan.lagIn[1]), Get(w.lag[1]), residual1,
                           Get(w.lagAttack[1]), Get(w.lagRelease[1]));
    Put(w.lag[0], lag0);
    Put(w.lag[1], lag1);
    Put(w.lagResidual[0], residual0);
    Put(w.lagResidual[1], residual1);
    Put(w.sources[S::kLag1A], lag0);
    Put(w.sources[S::kLag1B], lag1);
}

// Oscillator lane L of one sample; its outputs go into the rows only when
// both lanes have stepped (each reads the other's output of the sample
// before).
HWY_INLINE void VoiceOscillator(Workspace& w, const Plan& plan, int32_t L, bool all,
                                OscillatorOut& result)
{
    const OscillatorPlan& lanePlan = plan.oscillatorPlan[L];
    result.wrote = all || lanePlan.observed;
    OscillatorStep(w.oscillator[L], lanePlan, w, L, plan.oscillator[L], result.wrote, result.raw,
                   result.out);
}

HWY_INLINE void PutOscillators(Workspace& w, const OscillatorOut (&results)[kLiveLanes])
{
    for (int32_t L = 0; L < kLiveLanes; ++L)
    {
        if (!results[L].wrote)
            continue;
        Put(w.sources[S::kOsc1Raw + L], results[L].raw);
        Put(w.sources[S::kOsc1 + L], results[L].out);
    }
}

// The sample-and-hold, the quantiser, the inverter and rectifier and the
// multiples of one sample.
HWY_INLINE void VoiceModifiers(Workspace& w, const Plan& plan, bool all)
{
    const D d;
    const V trigger = hn::Load(d, plan.holdTrigger);
    const M take = hn::And(hn::Gt(trigger, hn::Zero(d)), hn::Le(Get(w.holdTrigger), hn::Zero(d)));
    Put(w.sources[S::kSampleHold1],
        hn::IfThenElse(take, hn::Load(d, plan.holdSource), Get(w.sources[S::kSampleHold1])));
    Put(w.holdTrigger, trigger);
    if (all || plan.quantiserObserved)
        Put(w.sources[S::kQuantiser1],
            hn::Mul(FloorOf(hn::Add(hn::Mul(hn::Load(d, plan.quantiserSource), Get(w.quantiser)),
                                    Constant(0.5f))),
                    Get(w.inverseQuantiser)));
    const bool inverter = all || plan.inverterObserved;
    const bool rectifier = all || plan.rectifierObserved;
    const V inverted = inverter ? hn::Neg(hn::Load(d, plan.inverterSource)) : hn::Zero(d);
    const V rectified = rectifier ? hn::Abs(hn::Load(d, plan.rectifierSource)) : hn::Zero(d);
    if (inverter)
        Put(w.sources[S::kInverter1], inverted);
    if (rectifier)
        Put(w.sources[S::kRectifier1], rectified);

    V multiple[kLiveLanes];
    bool mixed[kLiveLanes];
    for (int32_t L = 0; L < kLiveLanes; ++L)
    {
        mixed[L] = all || plan.multipleObserved[L];
        if (mixed[L])
            multiple[L] = MultipleStep(hn::Load(d, plan.mult[0][L]), hn::Load(d, plan.mult[1][L]),
                                       hn::Load(d, plan.mult[2][L]), hn::Load(d, plan.mult[3][L]),
                                       hn::Load(d, plan.mult[4][L]), hn::Load(d, plan.mult[5][L]),
                                       Get(w.ramp[kRampGainX][L]), Get(w.ramp[kRampGainY][L]));
    }
    for (int32_t L = 0; L < kLiveLanes; ++L)
        if (mixed[L])
            Put(w.sources[S::kMultiple1 + L], multiple[L]);
}

// The lags, the oscillators, the sample-and-hold, the quantiser, the
// inverter and rectifier and the multiples of one sample; `all` computes
// what no selector reads too.
HWY_INLINE void VoiceSources(Workspace& w, const Plan& plan, bool all)
{
    VoiceLags(w, plan);
    OscillatorOut results[kLiveLanes];
    for (int32_t L = 0; L < kLiveLanes; ++L)
        VoiceOscillator(w, plan, L, all, results[L]);
    PutOscillators(w, results);
    VoiceModifiers(w, plan, all);
}

// The terms and inputs of filter lane 1 for one sample that are not fixed
// for the call, into frame slot `slot`, by the operations of the voice's
// own filter step.
template <bool Calibrated>
HWY_INLINE void FilterInputs(Workspace& w, const Plan& plan, int32_t slot)
{
    const D d;
    FilterRows& f = w.filterFrames[slot];
    if (!plan.filter.xFixed)
        Put(f.x, hn::Add(hn::Load(d, plan.filterIn), hn::Load(d, plan.filterInB)));
    if (!plan.filter.resonanceFixed)
        ResonanceTerms(hn::Add(Get(w.ramp[kRampResonance][0]),
                               hn::Mul(Get(w.resonanceDepth), hn::Load(d, plan.resonance))),
                       f);
    Put(w.filterWhite[slot], DitherOf(Get(w.sources[S::kWhite])));
    if (!plan.filter.cutoffFixed)
    {
        const V cutoff = CutoffOf<Calibrated>(w, plan);
        const V g = CoefficientOf<Calibrated>(cutoff, w, plan);
        Put(w.lastCutoff, cutoff);
        Put(w.lastG, g);
        CutoffTerms(g, f);
    }
    if (!(plan.filter.cutoffFixed && plan.filter.resonanceFixed))
        FeedbackTerm(Get(w.highPass), f);
    Put(w.filterGain[slot], Get(w.ramp[kRampInputGain][0]));
    Put(w.filterCompensation[slot], Get(w.ramp[kRampGainCompensation][0]));
}

// The step of filter lane 1 for the sample whose terms slot `slot` holds;
// `all` computes the outputs no selector reads too.
HWY_INLINE void FilterFrame(Workspace& w, const Plan& plan, int32_t slot, bool all)
{
    const FilterRows& f = w.filterFrames[slot];
    FilterStep(f, Get(f.x), Get(w.filterGain[slot]), Get(w.filterCompensation[slot]),
               Get(w.filterWhite[slot]), all || plan.filter.lowObserved,
               all || plan.filter.highObserved, w);
}

// The DC blocker's last input and output pair, carried from frame to frame.
struct DcState
{
    V input[2];
    V output[2];
};

HWY_INLINE DcState LoadDc(const Workspace& w)
{
    return DcState{{Get(w.dcInput[0]), Get(w.dcInput[1])},
                   {Get(w.dcOutput[0]), Get(w.dcOutput[1])}};
}

HWY_INLINE void StoreDc(const DcState& dc, Workspace& w)
{
    for (int32_t k = 0; k < 2; ++k)
    {
        Put(w.dcInput[k], dc.input[k]);
        Put(w.dcOutput[k], dc.output[k]);
    }
}

// The output pair of oversampled frame `frame`, DC-blocked, into the
// frame's rows for the decimator.
HWY_INLINE void DcBlock(Workspace& w, DcState& dc, V coefficient, V left, V right, int32_t frame)
{
    const V dcLeft = hn::Add(hn::Sub(left, dc.input[0]), hn::Mul(coefficient, dc.output[0]));
    const V dcRight = hn::Add(hn::Sub(right, dc.input[1]), hn::Mul(coefficient, dc.output[1]));
    dc = DcState{{left, right}, {dcLeft, dcRight}};
    Put(w.oversampledLeft[frame], dcLeft);
    Put(w.oversampledRight[frame], dcRight);
}

// The output pair of a frame from its four output sources out1, out1B,
// out2 and out2B.
HWY_INLINE void OutputPair(const float* const (&outs)[4], V& left, V& right)
{
    const D d;
    left = hn::Add(hn::Load(d, outs[1]), hn::Load(d, outs[0]));
    right = hn::Add(hn::Load(d, outs[3]), hn::Load(d, outs[2]));
}

// The output pair of oversampled frame `frame` from its four output
// sources, DC-blocked, into the frame's rows for the decimator.
HWY_INLINE void OutputSample(Workspace& w, const float* out1, const float* out1B, const float* out2,
                             const float* out2B, int32_t frame)
{
    const float* const outs[4] = {out1, out1B, out2, out2B};
    V left;
    V right;
    OutputPair(outs, left, right);
    DcState dc = LoadDc(w);
    DcBlock(w, dc, Get(w.dcCoefficient), left, right, frame);
    StoreDc(dc, w);
}

// Where frame `frame` starts a block, a control value or a sample, the
// values the voice's own loop takes in there: the block's bus-fed and
// sequencer sources, the tick's LFO and mapper sources, the sample's noise.
HWY_INLINE void EnterFrame(Workspace& w, Plan& plan, int32_t frame, int32_t osShift)
{
    if ((frame & ((1 << osShift) - 1)) != 0)
        return;
    const int32_t sample = frame >> osShift;
    if ((sample & 15) == 0)
        startBlockSources(static_cast<uint32_t>(sample >> 4), w, plan);
    if ((sample & 3) == 0)
    {
        const int32_t at = sample >> 2;
        Put(w.sources[S::kLFO1Tri], Get(w.lfo[at][0]));
        Put(w.sources[S::kLFO1Sqr], Get(w.lfo[at][1]));
        Put(w.sources[S::kLFO1Rnd], Get(w.lfo[at][2]));
        Put(w.sources[S::kLFO2Tri], Get(w.lfo[at][3]));
        Put(w.sources[S::kMap1], Get(w.map[at][0]));
    }
    Put(w.sources[S::kPink], Get(w.pink[sample]));
    Put(w.sources[S::kWhite], Get(w.white[sample]));
}

// The four output sources of a frame as they stand after its sources,
// into the frame's slots.
HWY_INLINE void KeepOutputSources(Workspace& w, const Plan& plan, int32_t frame)
{
    Row* outs = w.outputFrames[frame & 3];
    Put(outs[0], hn::Load(D(), plan.out1));
    Put(outs[1], hn::Load(D(), plan.out1B));
    Put(outs[2], hn::Load(D(), plan.out2));
    Put(outs[3], hn::Load(D(), plan.out2B));
}

// The output sources that the filter step of a frame wrote, into the
// frame's slots.
HWY_INLINE void KeepFilterOutputs(Workspace& w, const Plan& plan, int32_t frame)
{
    const float* const sources[4] = {plan.out1, plan.out1B, plan.out2, plan.out2B};
    Row* outs = w.outputFrames[frame & 3];
    for (int32_t i = 0; i < plan.filterOutCount; ++i)
        Put(outs[plan.filterOuts[i]], hn::Load(D(), sources[plan.filterOuts[i]]));
}

// Everything of a frame before the filter step: the moving sources, the
// voice's sources and the filter's inputs, and the four output sources as
// they then stand, into the frame's slots.
template <bool Calibrated>
HWY_INLINE void SourcesStage(Workspace& w, Plan& plan, int32_t frame, int32_t osShift, bool all)
{
    EnterFrame(w, plan, frame, osShift);
    moveSources(plan);
    VoiceSources(w, plan, all);
    FilterInputs<Calibrated>(w, plan, frame & 1);
    KeepOutputSources(w, plan, frame);
}

// The filter step of a frame; the output sources it wrote into the
// frame's slots.
HWY_INLINE void FilterStage(Workspace& w, const Plan& plan, int32_t frame, bool all)
{
    FilterFrame(w, plan, frame & 1, all);
    KeepFilterOutputs(w, plan, frame);
}

// The output pair of a frame from its slots, into the decimator's rows.
HWY_INLINE void OutputStage(Workspace& w, int32_t frame)
{
    const Row* outs = w.outputFrames[frame & 3];
    OutputSample(w, outs[0], outs[1], outs[2], outs[3], frame);
}

// The frames one after the other, each stage in the order of the voice's
// own loop.
template <bool Calibrated>
void RenderInOrder(Workspace& w, Plan& plan, int32_t frames, int32_t osShift)
{
    for (int32_t frame = 0; frame < frames; ++frame)
    {
        const bool last = frame == frames - 1;
        SourcesStage<Calibrated>(w, plan, frame, osShift, last);
        FilterStage(w, plan, frame, last);
        OutputStage(w, frame);
    }
}

// One pass of the staggered loop: the sources of frame `frame`, the output
// of frame - 2 and the filter step of frame - 1, the pieces of the filter
// step put between the others so that their work fills the time the
// filter's chain of dependent operations takes.
// Direct: no output source is a filter output, so the pass takes the
// output of frame `frame` itself straight from its sources (what the
// filter step writes cannot change it), without the frame slots.
// Decimating: at 2x oversampling, the pass also takes the DC-blocked frame
// kDecimationLag frames back (written by an earlier pass, so that the work
// waits for nothing) through the decimator, its left channel after one
// piece of the filter step and its right after the next (the work spread
// thin fills the chain's waits best).
constexpr int32_t kDecimationLag = 3;

template <bool Calibrated>
HWY_INLINE void StaggeredPass(Workspace& w, Plan& plan, int32_t frame, int32_t osShift, bool direct,
                              bool decimating)
{
    const int32_t slot = (frame - 1) & 1;
    const FilterRows& f = w.filterFrames[slot];
    const V h = Get(w.highPass);
    FilterWork fw;
    EnterFrame(w, plan, frame, osShift);
    moveSources(plan);
    FilterEstimate(f, Get(f.x), Get(w.filterGain[slot]), Get(w.filterWhite[slot]), w, fw);
    VoiceLags(w, plan);
    LadderStage<0>(f, h, fw);
    OscillatorOut results[kLiveLanes];
    VoiceOscillator(w, plan, 0, false, results[0]);
    VoiceOscillator(w, plan, 1, false, results[1]);
    PutOscillators(w, results);
    LadderStage<1>(f, h, fw);
    if (decimating && frame >= kDecimationLag)
        DecimateRow(w, w.oversampledLeft, w.outputLeft, 0, frame - kDecimationLag);
    VoiceModifiers(w, plan, false);
    LadderStage<2>(f, h, fw);
    if (decimating && frame >= kDecimationLag)
        DecimateRow(w, w.oversampledRight, w.outputRight, 1, frame - kDecimationLag);
    FilterInputs<Calibrated>(w, plan, frame & 1);
    if (direct)
    {
        OutputSample(w, plan.out1, plan.out1B, plan.out2, plan.out2B, frame);
    }
    else
    {
        KeepOutputSources(w, plan, frame);
        OutputStage(w, frame - 2);
    }
    LadderStage<3>(f, h, fw);
    FilterFinish(f, Get(w.filterCompensation[slot]), plan.filter.lowObserved,
                 plan.filter.highObserved, w, fw);
    if (!direct)
        KeepFilterOutputs(w, plan, frame - 1);
}

// The frames staggered: each pass takes the sources of frame f, the output
// of frame f - 2 (of frame f itself when no output source is a filter
// output) and the filter step of frame f - 1. Each stage still sees what it
// would see in order (nothing before the filter reads its outputs, and what
// the later stages read waits in the frame slots); the outputs go to the DC
// blocker frame by frame in order either way.
// Gives the number of oversampled frames it decimated already (the first
// ones, an even number; see StaggeredPass).
template <bool Calibrated>
int32_t RenderStaggered(Workspace& w, Plan& plan, int32_t frames, int32_t osShift)
{
    const int32_t last = frames - 1;
    const bool direct = plan.filterOutCount == 0;
    const bool decimating = osShift == 1;
    SourcesStage<Calibrated>(w, plan, 0, osShift, false);
    SourcesStage<Calibrated>(w, plan, 1, osShift, false);
    FilterStage(w, plan, 0, false);
    if (direct)
    {
        OutputStage(w, 0);
        OutputStage(w, 1);
    }
    // The pass with the last sources is the one pass not in the loop, so
    // that the loop's passes compute what is observed only.
    for (int32_t frame = 2; frame < last; ++frame)
        StaggeredPass<Calibrated>(w, plan, frame, osShift, direct, decimating);
    SourcesStage<Calibrated>(w, plan, last, osShift, true);
    if (!direct)
        OutputStage(w, last - 2);
    FilterStage(w, plan, last - 1, false);
    if (!direct)
        OutputStage(w, last - 1);
    FilterStage(w, plan, last, true);
    OutputStage(w, last);
    return decimating ? last - kDecimationLag : 0;
}

// The accumulators of both oscillator lanes, whose terms are all fixed,
// through frames first .. end - 1, and the table positions of the observed
// lanes' frames into their rows: nothing else of a frame goes into them,
// so they may run ahead of the frames' other work, and the frames' long
// chains from the phase to the output no longer wait for one another.
void FixedPositions(Workspace& w, const Plan& plan, int32_t first, int32_t end)
{
    for (int32_t L = 0; L < kLiveLanes; ++L)
    {
        OscillatorRows& o = w.oscillator[L];
        const FixedOscillatorPlan lanePlan{plan.oscillatorPlan[L].observed};
        V pm;
        const V increment = OscillatorIncrement(o, lanePlan, w, L, plan.oscillator[L], pm);
        V accumulator = Get(o.accumulator);
        for (int32_t frame = first; frame < end; ++frame)
        {
            accumulator = hn::Add(accumulator, increment);
            if (!lanePlan.observed)
                continue;
            V phi;
            V q;
            M second;
            Put(w.tablePosition[L][frame], TablePosition(o, lanePlan, w, L, plan.oscillator[L],
                                                         accumulator, pm, phi, q, second));
        }
        Put(o.accumulator, accumulator);
    }
}

// The wave of oscillator lane L at a frame whose table position
// FixedPositions worked out (both windows and the level are fixed).
HWY_INLINE void FixedWave(const Workspace& w, const Plan& plan, int32_t L, int32_t frame,
                          OscillatorOut& result)
{
    const FixedOscillatorPlan lanePlan{plan.oscillatorPlan[L].observed};
    result.wrote = lanePlan.observed;
    if (!result.wrote)
        return;
    // Fixed windows read neither the phase nor the position in the half.
    const V none = hn::Zero(D());
    OscillatorWave(w.oscillator[L], lanePlan, w, L, plan.oscillator[L],
                   Get(w.tablePosition[L][frame]), none, none, hn::MaskFromVec(none), result.raw,
                   result.out);
}

// A pass of the frames with the filter apart (see filterApart): the
// sources of frame `frame` and its output straight from them. Fixed: both
// oscillator lanes have every term fixed.
template <bool Fixed>
HWY_INLINE void UnfilteredPass(Workspace& w, Plan& plan, int32_t frame, int32_t osShift,
                               const float* const (&outs)[4], V dcCoefficient, DcState& dc)
{
    EnterFrame(w, plan, frame, osShift);
    moveSources(plan);
    VoiceLags(w, plan);
    OscillatorOut results[kLiveLanes];
    for (int32_t L = 0; L < kLiveLanes; ++L)
    {
        if constexpr (Fixed)
            FixedWave(w, plan, L, frame, results[L]);
        else
            VoiceOscillator(w, plan, L, false, results[L]);
    }
    PutOscillators(w, results);
    VoiceModifiers(w, plan, false);
    V left;
    V right;
    OutputPair(outs, left, right);
    DcBlock(w, dc, dcCoefficient, left, right, frame);
}

// The frames with the filter apart: every frame's sources and output in
// order as the staggered loop makes them when no output source is a filter
// output, then the filter's steps of all frames but the last, then the last
// frame's step with every output. Nothing reads the filter before the last
// frame, so its steps may wait until the other frames are done; out of the
// frame loop, they no longer make it wait for their chain. Gives the number
// of oversampled frames decimated already (the first ones, an even number).
template <bool Calibrated, bool Fixed>
int32_t RenderFilterApart(Workspace& w, Plan& plan, int32_t frames, int32_t osShift)
{
    const int32_t last = frames - 1;
    SourcesStage<Calibrated>(w, plan, 0, osShift, false);
    OutputStage(w, 0);
    SourcesStage<Calibrated>(w, plan, 1, osShift, false);
    OutputStage(w, 1);
    // The output sources and the DC blocker's state held through the loop
    // (the stores into the rows might otherwise alias them).
    if constexpr (Fixed)
        FixedPositions(w, plan, 2, last);
    const float* const outs[4] = {plan.out1, plan.out1B, plan.out2, plan.out2B};
    const V dcCoefficient = Get(w.dcCoefficient);
    DcState dc = LoadDc(w);
    for (int32_t frame = 2; frame < last; ++frame)
        UnfilteredPass<Fixed>(w, plan, frame, osShift, outs, dcCoefficient, dc);
    StoreDc(dc, w);
    SourcesStage<Calibrated>(w, plan, last, osShift, true);
    const int32_t decimated = FilterStepsApart(w, last, osShift);
    FilterStage(w, plan, last, true);
    OutputStage(w, last);
    return decimated;
}

// Whether the filter of a call that runs staggered can run apart from the
// frames' other work: its input, cutoff and resonance are fixed, with k = +0
// its steps need no estimate, nothing reads its outputs before the last
// frame (no selector, no output source) and its input gain stays put.
bool filterApart(const Plan& plan)
{
    const FilterPlan& fp = plan.filter;
    return fp.xFixed && fp.cutoffFixed && fp.feedbackFree && plan.filterOutCount == 0 &&
           !fp.lowObserved && !fp.highObserved && !plan.rampMoving[kRampInputGain][0];
}

// Whether both oscillator lanes have every term fixed for the call (the
// filter of a call whose filter runs apart has too): their table positions
// can then be worked out ahead of the frames (FixedPositions).
bool oscillatorsFixed(const Plan& plan)
{
    return FixedOscillatorPlan::matches(plan.oscillatorPlan[0]) &&
           FixedOscillatorPlan::matches(plan.oscillatorPlan[1]);
}

template <bool Calibrated>
void Render(Call* const* calls, int32_t count, Workspace& w)
{
    const size_t lanes = hn::Lanes(D());
    loadGroup(calls, count, lanes, w);
    Plan plan;
    planGroup<Calibrated>(calls, count, lanes, w, plan);
    const uint32_t blocks = calls[0]->blocks;
    const int32_t os = calls[0]->os;
    const int32_t osShift = os == 4 ? 2 : 1;
    const auto frames = static_cast<int32_t>(16 * blocks) * os;
    int32_t decimated = 0;
    const bool staggered = plan.staggered && AM_FastPaths::on(AM_FastPaths::kOscBatchStaggered);
    const bool fixed = oscillatorsFixed(plan) && AM_FastPaths::on(AM_FastPaths::kOscBatchFixed);
    const bool apart =
        staggered && filterApart(plan) && AM_FastPaths::on(AM_FastPaths::kOscBatchFilterApart);
    if (apart && fixed)
        decimated = RenderFilterApart<Calibrated, true>(w, plan, frames, osShift);
    else if (apart)
        decimated = RenderFilterApart<Calibrated, false>(w, plan, frames, osShift);
    else if (staggered)
        decimated = RenderStaggered<Calibrated>(w, plan, frames, osShift);
    else
        RenderInOrder<Calibrated>(w, plan, frames, osShift);
    Decimate(w, decimated, frames, os);
    storeGroup(calls, count, lanes, w);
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

// The first dispatch chooses the target; done when the program loads, so
// that the audio thread never makes the choice.
const int32_t g_loadTimeWidth = HWY_DYNAMIC_DISPATCH(Width)();

} // namespace

int32_t width()
{
    return g_loadTimeWidth > 0 ? HWY_DYNAMIC_DISPATCH(Width)() : 0;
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
