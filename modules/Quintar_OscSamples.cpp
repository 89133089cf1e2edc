// The reference sample loop of the oscillator voice: one voice at a time,
// its four oscillator, multiple and filter lanes and its four lag channels
// each in one vector, every oversampled sample in the order of the voice
// process (ramps, sources, lags, oscillators, sample-and-hold, quantiser,
// inverters and rectifiers, multiples, filters, outputs). The batch loop of
// Quintar_OscBatch gives the same bits for every voice.
#include "modules/Quintar_OscCall.h"
#include "modules/Quintar_OscMath.h"
#include "modules/Quintar_OscSourceList.h"

#include <cmath>

namespace Quintar_OscVoice
{
namespace
{

using namespace Quintar_OscMath;
using namespace Quintar_OscCores;
namespace S = Quintar_OscSourceList;

inline V4 gatherSources(const float* sources, const Selector& selector)
{
    return selector.named ? gather(sources, selector.index) : _mm_setzero_ps();
}

// The filter stage: inputs, resonance and cutoff modulation, one step of the
// four lanes, and their outputs into the source table. FilterLink (hidden,
// 0 "Cutoff" by default) leaves each lane its own cutoff in every mode: what
// "Offset" and "Spread" would do to the lanes is not defined.
template <bool Calibrated>
inline void filterStage(Call& call, V4* filterState)
{
    float* src = call.v->sourceTable;
    FilterInput in;
    in.x = _mm_add_ps(gatherSources(src, call.filterIn), gatherSources(src, call.filterInB));
    in.resonance =
        _mm_add_ps(call.ramp[kRampResonance],
                   _mm_mul_ps(load(call.resonanceDepth), gatherSources(src, call.resonanceSrc)));
    in.gain = call.ramp[kRampInputGain];
    in.compensation = call.ramp[kRampGainCompensation];
    in.white = splat(0.0001f * src[S::kWhite]);
    const V4 cutoff = _mm_add_ps(
        call.ramp[kRampCutoff],
        _mm_add_ps(_mm_mul_ps(call.ramp[kRampCutoffDepth1], gatherSources(src, call.cutoffSrc1)),
                   _mm_mul_ps(call.ramp[kRampCutoffDepth2], gatherSources(src, call.cutoffSrc2))));
    const V4 g = Calibrated ? tableCoefficient(cutoff, call.cutoffTable)
                            : analyticCoefficient(cutoff, call.cutoffScale);
    call.lastCutoff = cutoff;
    call.lastG = g;
    FilterOutput fo;
    filterStep(g, in, call.highPass, filterState, fo);
    alignas(16) float lp[4], hp[4], bp[4], lp6[4], lp12[4], lp18[4];
    store(lp, fo.lowpass);
    store(hp, fo.highpass);
    store(bp, fo.bandpass);
    store(lp6, fo.lp6);
    store(lp12, fo.lp12);
    store(lp18, fo.lp18);
    src[S::kLowpass1] = lp[0];
    src[S::kLowpass2] = lp[1];
    src[S::kHighpass1] = hp[0];
    src[S::kHighpass2] = hp[1];
    src[S::kBP1] = bp[0];
    src[S::kBP2] = bp[1];
    src[S::kLP6_1] = lp6[0];
    src[S::kLP6_2] = lp6[1];
    src[S::kLP12_1] = lp12[0];
    src[S::kLP12_2] = lp12[1];
    src[S::kLP18_1] = lp18[0];
    src[S::kLP18_2] = lp18[1];
    src[S::kFilter3LP] = lp[2];
    src[S::kFilter4LP] = lp[3];
    src[S::kFilter3HP] = hp[2];
    src[S::kFilter4HP] = hp[3];
    src[S::kFilter3BP] = bp[2];
    src[S::kFilter4BP] = bp[3];
}

// One oversampled sample, stages 3 to 9 (the ramps and the source updates
// of stages 1 and 2 come before it). Writes the DC-blocked output pair.
template <bool Calibrated>
inline void sampleStep(Call& call, V4* filterState, V4* lagState, V4& phase, float* frame)
{
    float* src = call.v->sourceTable;

    lagState[0] = lagStep(gatherSources(src, call.lagSrc), lagState[0], lagState[1], call.lagAttack,
                          call.lagRelease);
    store(src + S::kLag1A, lagState[0]);

    const OscillatorControls controls{
        call.ramp[kRampPhaseModDepth],  call.ramp[kRampFreqModDepth],    call.ramp[kRampPDModDepth],
        call.ramp[kRampVolumeModDepth], call.ramp[kRampFractalModDepth], call.ramp[kRampPDAmount],
        call.ramp[kRampVolume],         call.ramp[kRampFractalValue]};
    const OscillatorModulation modulation{
        gatherSources(src, call.pmSrc), gatherSources(src, call.fmSrc),
        gatherSources(src, call.pdSrc), gatherSources(src, call.volSrc),
        gatherSources(src, call.fracSrc)};
    V4 raw, out;
    oscillatorStep(call.oscillator, controls, modulation, phase, raw, out);
    store(src + S::kOsc1Raw, raw);
    store(src + S::kOsc1, out);

    const float trigger = src[call.sampleHoldTrigger];
    if (trigger > 0.0f && call.v->sampleHoldTrigger <= 0.0f)
        src[S::kSampleHold1] = src[call.sampleHoldSource];
    call.v->sampleHoldTrigger = trigger;
    src[S::kQuantiser1] =
        std::floor(src[call.quantiserSource] * call.quantiser + 0.5f) * call.v->inverseQuantiser;
    const float inverted1 = -src[call.inverterSource[0]];
    const float inverted2 = -src[call.inverterSource[1]];
    const float rectified1 = std::fabs(src[call.rectifierSource[0]]);
    const float rectified2 = std::fabs(src[call.rectifierSource[1]]);
    store(src + S::kInverter1, _mm_setr_ps(inverted1, inverted2, rectified1, rectified2));

    const V4 multiple =
        multipleStep(gatherSources(src, call.mult[0]), gatherSources(src, call.mult[1]),
                     gatherSources(src, call.mult[2]), gatherSources(src, call.mult[3]),
                     gatherSources(src, call.mult[4]), gatherSources(src, call.mult[5]),
                     call.ramp[kRampGainX], call.ramp[kRampGainY]);
    store(src + S::kMultiple1, multiple);

    filterStage<Calibrated>(call, filterState);

    Quintar_OscLaneState& lanes = call.v->lanes;
    const float left = src[call.outputSource1B] + src[call.outputSource1];
    const float right = src[call.outputSource2B] + src[call.outputSource2];
    const float dcLeft = left - lanes.dcInput[0] + call.dcCoefficient * lanes.dcOutput[0];
    const float dcRight = right - lanes.dcInput[1] + call.dcCoefficient * lanes.dcOutput[1];
    lanes.dcInput[0] = left;
    lanes.dcInput[1] = right;
    lanes.dcOutput[0] = dcLeft;
    lanes.dcOutput[1] = dcRight;
    frame[0] = dcLeft;
    frame[1] = dcRight;
}

// The 16-sample block b: the sequencer's values, the bus-fed sources, then
// 16 os oversampled samples.
template <bool Calibrated>
void renderBlock(Call& call, uint32_t b, V4* filterState, V4* lagState, V4& phase)
{
    Quintar_OscVoiceState& v = *call.v;
    float* src = v.sourceTable;
    for (int32_t k = 0; k < 4; ++k)
        src[S::kSeq4 + k] = call.seq[b][k];

    float* fedAt[4] = {src + S::kADSR1, src + S::kADSR1 + 4, src + S::kADSR1 + 8, src + S::kRamp1};
    V4 fed[4], fedStep[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        const V4 target = load(call.fedTarget[b] + 4 * static_cast<ptrdiff_t>(i));
        if (call.init)
        {
            fed[i] = target;
            fedStep[i] = _mm_setzero_ps();
        }
        else
        {
            fed[i] = load(fedAt[i]);
            fedStep[i] = _mm_mul_ps(_mm_sub_ps(target, fed[i]), splat(1.0f / 64.0f));
        }
    }

    float* frames = v.oversampled +
                    static_cast<ptrdiff_t>(2 * kBlockSamples * call.os) * static_cast<int32_t>(b);
    for (int32_t tick = 0; tick < 4; ++tick)
    {
        const uint32_t at = 4 * b + static_cast<uint32_t>(tick);
        src[S::kLFO1Tri] = call.lfo[at][0];
        src[S::kLFO1Sqr] = call.lfo[at][1];
        src[S::kLFO1Rnd] = call.lfo[at][2];
        src[S::kLFO2Tri] = call.lfo[at][3];
        src[S::kLFO2Sqr] = call.lfo[at][4];
        src[S::kLFO2Rnd] = call.lfo[at][5];
        src[S::kMap1] = call.map[at][0];
        src[S::kMap2] = call.map[at][1];
        for (int32_t s = 0; s < 4; ++s)
        {
            const int32_t base = kBlockSamples * static_cast<int32_t>(b) + 4 * tick + s;
            src[S::kPink] = v.pinkNoise[base];
            src[S::kWhite] = v.whiteNoise[base];
            for (int32_t k = 0; k < call.os; ++k)
            {
                for (int32_t r = 0; r < kRampCount; ++r)
                    call.ramp[r] = _mm_add_ps(call.ramp[r], call.rampStep[r]);
                for (int32_t i = 0; i < 4; ++i)
                {
                    fed[i] = _mm_add_ps(fed[i], fedStep[i]);
                    store(fedAt[i], fed[i]);
                }
                sampleStep<Calibrated>(call, filterState, lagState, phase, frames);
                frames += 2;
            }
        }
    }
}

} // namespace

template <bool Calibrated>
void renderSamples(Call& call)
{
    // The state a batch's rows may hold for the voice is no longer its own.
    call.v->batchStamp = 0;
    Quintar_OscLaneState& lanes = call.v->lanes;
    V4 filterState[6];
    for (int32_t i = 0; i < 6; ++i)
        filterState[i] = load(lanes.filter[i]);
    V4 lagState[2] = {load(lanes.lag), load(lanes.lagResidual)}; // the output, its residual
    V4 phase = load(lanes.phase);
    for (uint32_t b = 0; b < call.blocks; ++b)
        renderBlock<Calibrated>(call, b, filterState, lagState, phase);
    store(lanes.phase, phase);
    for (int32_t i = 0; i < 6; ++i)
        store(lanes.filter[i], filterState[i]);
    store(lanes.lag, lagState[0]);
    store(lanes.lagResidual, lagState[1]);
}

template void renderSamples<true>(Call& call);
template void renderSamples<false>(Call& call);

} // namespace Quintar_OscVoice
