// The voice process of the oscillator voice: for one voice and one piece of
// a chunk it reads the modulation inputs, plays the sequencer, runs the four
// oscillator lanes, multiples and filter lanes, the two lags and the utility
// sources at 2x or 4x the sample rate, mixes and DC-blocks the two outputs,
// decimates them into a pair of audio buses and ramps the two CV outputs.
//
// Two instances of the function differ only in the filter coefficient: the
// calibrated one reads the cutoff table, the analytic one the formula. Each
// keeps its own cosine table and noise word.
#include "AudioModulesFrame/foundation/AM_math.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_Polyphase.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "modules/Quintar_Osc.h"
#include "modules/Quintar_OscCores.h"
#include "modules/Quintar_OscMath.h"
#include "modules/Quintar_OscSequence.h"
#include "modules/Quintar_OscSourceList.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{

using namespace Quintar_OscMath;
using namespace Quintar_OscCores;
namespace S = Quintar_OscSourceList;

constexpr int32_t kLanes = 4;
constexpr int32_t kBlockSamples = 16;

// Sources a selector of the voice may name.
constexpr std::array<bool, S::kEntries> makeAllowed()
{
    std::array<bool, S::kEntries> allowed{};
    const int32_t list[] = {0,  1,  2,  3,  4,  5,  8,  9,  12, 13, 16, 17, 20, 22, 24,
                            25, 28, 29, 30, 31, 32, 33, 36, 37, 38, 39, 40, 41, 42, 43,
                            44, 46, 48, 50, 52, 53, 54, 55, 56, 58, 66, 70, 72, 73, 74};
    for (int32_t source : list)
        allowed[static_cast<size_t>(source)] = true;
    return allowed;
}
constexpr std::array<bool, S::kEntries> kAllowed = makeAllowed();

// Selector positions that hold bus indices (the cutoff and resonance
// modulation of filter lanes 2 and 3): they count as source 0.
constexpr int32_t kBusPositions[] = {54, 55, 58, 59, 62, 63};

// The cosine table and noise word of each instance (0 calibrated, 1
// analytic); the tables are built when the program loads.
alignas(16) float g_cosine[2][kWaveTableLength];
std::atomic<uint32_t> g_whiteWord[2];

bool buildCosineTables()
{
    for (auto& table : g_cosine)
        for (int32_t i = 0; i < kWaveTableLength; ++i)
            table[i] = -std::cos(2.0f * 3.1415927f * static_cast<float>(i) * 0.00048828125f);
    return true;
}
const bool g_cosineBuilt = buildCosineTables();

const float kSilentLane[kModValuesPerChunk] = {};

// The 16 control values of a bus for this chunk; a silent lane for a bus the
// context does not have.
const float* busLane(const AM_ProcessContext& context, int32_t lane)
{
    if (!context.modValues || lane < 0 || static_cast<uint32_t>(lane) >= context.modSourceCount)
        return kSilentLane;
    return context.modValues + static_cast<size_t>(lane) * kModValuesPerChunk;
}

float* writableLane(const AM_ProcessContext& context, int32_t lane)
{
    if (!context.modValues || lane < 0 || static_cast<uint32_t>(lane) >= context.modSourceCount)
        return nullptr;
    return context.modValues + static_cast<size_t>(lane) * kModValuesPerChunk;
}

// The source indices four lanes read. Most selectors name no source; a
// selector whose four lanes all name source 0 reads zeros without touching
// the table.
struct Selector
{
    alignas(16) int32_t index[4];
    bool named;

    void set(int32_t lane, int32_t source)
    {
        index[lane] = source;
        named = named || source != 0;
    }
};

// Everything one call computes before its samples.
struct Call
{
    Quintar_Osc* osc;
    Quintar_OscParams* p;
    Quintar_OscVoiceState* v;
    const AM_ProcessContext* context;
    uint32_t start;
    uint32_t blocks;
    int32_t voice;
    int32_t outputBus; // left; the right bus is the next
    int32_t os;
    float rate;
    bool init;
    float rampFactor;
    float vib;
    float dcCoefficient;
    const Quintar_CutoffSegment* cutoffTable;

    // Buses of the bus-fed sources, by source index 32 .. 43 and 68 .. 71.
    const float* fedBus[16];
    const float* lfoBus[6]; // LFO1 Tri, Sqr, Rnd, LFO2 Tri, Sqr, Rnd
    const float* mapBus[2];

    Selector pmSrc;
    Selector fmSrc;
    Selector pdSrc;
    Selector volSrc;
    Selector fracSrc;
    Selector lagSrc;
    Selector mult[6]; // A, B, C, D, E, F
    Selector filterIn;
    Selector filterInB;
    Selector cutoffSrc1; // 0 for lanes 2 and 3
    Selector cutoffSrc2;
    Selector resonanceSrc;
    alignas(16) float resonanceDepth[kLanes]; // ResModDepth x 0.02, 0 for lanes 2 and 3

    OscillatorSettings oscillator;
    V4 lagAttack;
    V4 lagRelease;
    V4 highPass;
    V4 cutoffScale;
    alignas(16) float target[kRampCount][kLanes];
    V4 ramp[kRampCount];
    V4 rampStep[kRampCount];
    Quintar_OscSequence::Plan plan;
    V4 lastCutoff; // lane values of the last filter step
    V4 lastG;
};

// --------------------------------------------------------------- set-up

// The selectors that name a source the voice does not have are set to 0 in
// the block; the usage counts follow the checked values.
void checkSelectors(Call& call)
{
    int32_t* fields = call.p->PhaseModSrc;
    uint8_t* usage = call.v->usageCounts;
    std::memset(usage, 0, sizeof call.v->usageCounts);
    for (int32_t pos = 0; pos < Quintar_OscParams::kSelectorFields; ++pos)
    {
        const int32_t source = fields[pos];
        if (source < 0 || source >= S::kEntries || !kAllowed[static_cast<size_t>(source)])
            fields[pos] = 0;
        const bool busIndex = std::find(std::begin(kBusPositions), std::end(kBusPositions), pos) !=
                              std::end(kBusPositions);
        ++usage[busIndex ? 0 : fields[pos]];
    }
}

void initialiseVoice(Call& call)
{
    Quintar_OscVoiceState& v = *call.v;
    const Quintar_OscParams& p = *call.p;
    std::fill(v.sourceTable + 2, v.sourceTable + S::kUnused75, 0.0f);
    v.sourceTable[S::kCurrent] = 1.0f;
    v.lanes = Quintar_OscLaneState{};
    std::memset(v.decimator, 0, sizeof v.decimator);
    for (int32_t lane = 0; lane < kLanes; ++lane)
    {
        float phase = 0.0f;
        if (p.PhaseReset[lane] == 0)
        {
            phase = Quintar_Osc::drawRandom();
            phase = phase >= 1.0f ? 0.0f : phase;
        }
        else if (p.PhaseReset[lane] == 2)
        {
            phase = call.osc->getCatchPhase(lane);
        }
        v.lanes.phase[lane] = phase;
    }
    v.lanes.cutoffScale = (1.0f / call.rate) * kCutoffScaleHz / static_cast<float>(call.os);
    v.lanes.highPass = highPassCoefficient(p.FilterHP, call.rate, call.os);
}

void readBuses(Call& call)
{
    const AM_ProcessContext& ctx = *call.context;
    const Quintar_OscParams& p = *call.p;
    for (int32_t i = 0; i < 4; ++i)
        call.fedBus[i] = busLane(ctx, p.EnvelopeBus + i);
    call.fedBus[4] = busLane(ctx, p.ModWheelBus);
    call.fedBus[5] = busLane(ctx, p.PitchWheelBus);
    call.fedBus[6] = busLane(ctx, p.VelocitySource);
    call.fedBus[7] = busLane(ctx, p.KeySource);
    call.fedBus[8] = busLane(ctx, p.PressureBus);
    call.fedBus[9] = busLane(ctx, p.BreathBus);
    call.fedBus[10] = busLane(ctx, p.GateBus);
    call.fedBus[11] = busLane(ctx, p.XPressBus);
    call.fedBus[12] = busLane(ctx, p.Ramp1Source);
    call.fedBus[13] = busLane(ctx, p.Ramp2Source);
    call.fedBus[14] = busLane(ctx, p.KeySource + 1);
    call.fedBus[15] = kSilentLane;
    for (int32_t i = 0; i < 3; ++i)
    {
        call.lfoBus[i] = busLane(ctx, p.VibratoSrc + i);
        call.lfoBus[3 + i] = busLane(ctx, p.VibratoSrc + 4 + i);
    }
    call.mapBus[0] = busLane(ctx, p.ModMap1Source);
    call.mapBus[1] = busLane(ctx, p.ModMap2Source);
    const uint32_t last = 4 * (call.start + call.blocks) - 1;
    float* sources = call.v->sourceTable;
    sources[S::kRandom] = busLane(ctx, p.RandomSource)[last];
    sources[S::kAlternate] = busLane(ctx, p.AlternateSource)[last];
    sources[S::kStackIndex] = busLane(ctx, p.StackSource)[last];
    call.vib = p.Vibrato * 0.005f * busLane(ctx, p.VibratoSrc)[4 * call.start];
}

// White noise from the instance's word, pink from the voice's rows.
void makeNoise(Call& call, int32_t instance)
{
    Quintar_OscVoiceState& v = *call.v;
    uint32_t x = g_whiteWord[instance].load(std::memory_order_relaxed);
    const int32_t samples = kBlockSamples * static_cast<int32_t>(call.blocks);
    for (int32_t s = 0; s < samples; ++s)
    {
        x = x * 1645983751u - 483207709u;
        const float w = std::bit_cast<float>((x & 0x7FFFFFu) | 0x40000000u) - 3.0f;
        const int32_t row = 2 + std::countr_zero((v.whiteRowCounter % 256u) + 1u);
        ++v.whiteRowCounter;
        float& r = v.pinkRows[row - 2];
        const float sum = v.pinkAccumulator - v.previousWhite + w - r;
        r = w;
        v.whiteNoise[s] = w;
        v.pinkNoise[s] = 0.125f * sum;
        v.pinkAccumulator = 0.99f * sum;
        v.previousWhite = w;
    }
    g_whiteWord[instance].store(x, std::memory_order_relaxed);
}

void setShapes(OscillatorSettings& k, int32_t lane, int32_t wave1, int32_t wave2)
{
    const int32_t first = wave1 >= 0 && wave1 < kShapeCount ? wave1 : 0;
    const int32_t second = wave2 >= 1 && wave2 <= kShapeCount ? wave2 - 1 : first;
    alignas(16) float values[4];
    for (int32_t c = 0; c < kShapeCoefficients; ++c)
    {
        store(values, k.shape[c]);
        values[lane] = kShapes[first][c];
        k.shape[c] = load(values);
        store(values, k.shapeDelta[c]);
        values[lane] = kShapes[second][c] - kShapes[first][c];
        k.shapeDelta[c] = load(values);
    }
}

// Pitch, table, modulation ranges, windows and shapes of the oscillator
// lanes; the ranges outside their tables are stored back as 0.
void prepareOscillators(Call& call, const float* cosine)
{
    Quintar_OscParams& p = *call.p;
    Quintar_OscLaneState& lanes = call.v->lanes;
    OscillatorSettings& k = call.oscillator;
    const float key1 = call.fedBus[7][4 * call.start];
    const float key2 = call.fedBus[14][4 * call.start];
    alignas(16) float inc[4], P[4], linear[4], Q[4], fmScale[4], offset[4], wa[4], wb[4], wc[4];
    for (int32_t L = 0; L < kLanes; ++L)
    {
        if (p.PhaseModRes[L] < 0 || p.PhaseModRes[L] >= kPhaseModRanges)
            p.PhaseModRes[L] = 0;
        if (p.FreqModRes[L] < 0 || p.FreqModRes[L] >= kFreqModRanges)
            p.FreqModRes[L] = 0;
        k.tables[L] = chooseTable(p.Map[L], p.TapMapTable, cosine, lanes.increment[L]);
        const float note = 64.0f * ((L & 1) ? key2 : key1) + 64.0f + 2.0f * call.vib;
        if (L == 0)
            Quintar_Osc::filterTrace().note = note;
        const float f = laneFrequency(p.TuneModus[L], p.Tune[L], p.FineTuneType[L], p.FineTune[L],
                                      note, call.context->tempo);
        lanes.increment[L] = baseIncrement(f, call.rate);
        const PhaseModRange& range = kPhaseModRangeTable[p.PhaseModRes[L]];
        inc[L] = lanes.increment[L] / static_cast<float>(call.os);
        P[L] = range.P;
        linear[L] = range.Lh * 4.0f / (call.rate * static_cast<float>(call.os));
        Q[L] = range.Q;
        fmScale[L] = kFreqModScales[p.FreqModRes[L]];
        offset[L] = p.Phase[L] * 0.01f;
        const bool fractal = p.FractalType[L] >= 1 && p.FractalType[L] < kFractalTypes;
        const FractalWindow& window = kFractalWindows[fractal ? p.FractalType[L] : 0];
        wa[L] = window.A;
        wb[L] = window.B;
        wc[L] = window.C;
        setShapes(k, L, p.PDWave1[L], p.PDWave2[L]);

        call.target[kRampPhaseModDepth][L] = p.PhaseModDepth[L];
        call.target[kRampFreqModDepth][L] = p.FreqModDepth[L];
        call.target[kRampPDModDepth][L] = p.PDModDepth[L];
        call.target[kRampVolumeModDepth][L] = p.VolumeModDepth[L];
        call.target[kRampFractalModDepth][L] = p.FractalModDepth[L];
        call.target[kRampPDAmount][L] = p.PDValue[L] * 0.01f;
        call.target[kRampVolume][L] = std::clamp(p.Volume[L], 0.0f, 100.0f) * 0.01f;
        call.target[kRampFractalValue][L] = fractal ? p.FractalValue[L] : 0.0f;
        call.pmSrc.set(L, p.PhaseModSrc[L]);
        call.fmSrc.set(L, p.FreqModSrc[L]);
        call.pdSrc.set(L, p.PDModSrc[L]);
        call.volSrc.set(L, p.VolumeModSrc[L]);
        call.fracSrc.set(L, p.FractalModSrc[L]);
    }
    k.increment = load(inc);
    k.phaseScale = load(P);
    k.linearScale = load(linear);
    k.relativeScale = load(Q);
    k.fmScale = load(fmScale);
    k.phaseOffset = load(offset);
    k.windowA = load(wa);
    k.windowB = load(wb);
    k.windowC = load(wc);
}

void prepareMultiplesAndLags(Call& call)
{
    const Quintar_OscParams& p = *call.p;
    alignas(16) float attack[4], release[4];
    for (int32_t L = 0; L < kLanes; ++L)
    {
        const int32_t rm = p.InputRM[L];
        call.mult[0].set(L, p.Input1[L]);
        call.mult[1].set(L, p.Input2[L]);
        call.mult[2].set(L, rm);
        call.mult[3].set(L, rm != 0 ? rm : S::kCurrent);
        call.mult[4].set(L, p.Input3[L]);
        call.mult[5].set(L, p.Input4[L]);
        const float g12 = p.Gain12[L] * 0.01f;
        const float g34 = p.Gain34[L] * 0.01f;
        call.target[kRampGainX][L] = rm == 0 ? g12 : 1.0f - g12;
        call.target[kRampGainY][L] = rm == 0 ? g34 : 1.0f - g34;

        const Quintar_LagTimes& times = p.LagTimes[L / 2];
        attack[L] = lagCoefficient(times.Attack, call.rate, call.os);
        release[L] = lagCoefficient(times.Release, call.rate, call.os);
        const Quintar_LagInputs& inputs = p.LagInputs[L / 2];
        call.lagSrc.set(L, (L & 1) ? inputs.Input2 : inputs.Input);
    }
    call.lagAttack = load(attack);
    call.lagRelease = load(release);
}

// Base cutoff, resonance and input gain of the filter lanes. Lanes 2 and 3
// take their cutoff modulation from buses (the chunk's first control value),
// once per call.
void prepareFilters(Call& call)
{
    const Quintar_OscParams& p = *call.p;
    const float key1 = call.fedBus[7][4 * call.start];
    const float key2 = call.fedBus[14][4 * call.start];
    for (int32_t L = 0; L < kLanes; ++L)
    {
        const float key = (L & 1) ? key2 : key1;
        float c = p.Cutoff[L] + (key + 1.0f) * p.KeyFollow[L] * 0.64f;
        if (c > 6.0f && p.Uncalibrated)
            c = Quintar_Osc::preShape(std::min(c, 168.0f));
        const bool perSample = L < 2;
        if (!perSample)
            c += p.FreqModDepth1[L] * busLane(*call.context, p.FreqModSrc1[L])[0] +
                 p.FreqModDepth2[L] * busLane(*call.context, p.FreqModSrc2[L])[0];
        call.target[kRampCutoff][L] = c;
        call.target[kRampCutoffDepth1][L] = p.FreqModDepth1[L];
        call.target[kRampCutoffDepth2][L] = p.FreqModDepth2[L];
        call.target[kRampResonance][L] = p.Resonance[L] * 0.02f;
        const float gain = AM_math::dbToGain(p.InputGain[L] * 0.5f);
        call.target[kRampInputGain][L] = gain;
        call.target[kRampGainCompensation][L] = gain > 0.0f ? std::pow(gain, -0.25f) : 1.0f;
        call.filterIn.set(L, p.Input[L]);
        call.filterInB.set(L, p.InputB[L]);
        call.cutoffSrc1.set(L, perSample ? p.FreqModSrc1[L] : 0);
        call.cutoffSrc2.set(L, perSample ? p.FreqModSrc2[L] : 0);
        call.resonanceSrc.set(L, perSample ? p.ResCVSrc[L] : 0);
        call.resonanceDepth[L] = perSample ? p.ResModDepth[L] * 0.02f : 0.0f;
    }
    call.highPass = splat(call.v->lanes.highPass);
    call.cutoffScale = splat(call.v->lanes.cutoffScale);
}

void prepareRamps(Call& call)
{
    Quintar_OscLaneState& lanes = call.v->lanes;
    const V4 factor = splat(call.rampFactor);
    for (int32_t r = 0; r < kRampCount; ++r)
    {
        const V4 target = load(call.target[r]);
        if (call.init)
        {
            call.ramp[r] = target;
            call.rampStep[r] = _mm_setzero_ps();
        }
        else
        {
            call.ramp[r] = load(lanes.ramps[r]);
            call.rampStep[r] = _mm_mul_ps(_mm_sub_ps(target, call.ramp[r]), factor);
        }
    }
}

// --------------------------------------------------------------- samples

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
// of stages 1 and 2 come before it). Returns the DC-blocked output pair.
template <bool Calibrated>
inline void sampleStep(Call& call, V4* filterState, V4& lagState, V4& phase, float* frame)
{
    float* src = call.v->sourceTable;
    const Quintar_OscParams& p = *call.p;

    lagState = lagStep(gatherSources(src, call.lagSrc), lagState, call.lagAttack, call.lagRelease);
    store(src + S::kLag1A, lagState);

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

    const float trigger = src[p.SampleHoldTrg1];
    if (trigger > 0.0f && call.v->sampleHoldTrigger <= 0.0f)
        src[S::kSampleHold1] = src[p.SampleHoldSrc1];
    call.v->sampleHoldTrigger = trigger;
    src[S::kQuantiser1] =
        std::floor(src[p.Quantiser1Src] * p.Quantiser1 + 0.5f) * call.v->inverseQuantiser;
    const float inverted1 = -src[p.InverterSource1];
    const float inverted2 = -src[p.InverterSource2];
    const float rectified1 = std::fabs(src[p.RectifierSource1]);
    const float rectified2 = std::fabs(src[p.RectifierSource2]);
    store(src + S::kInverter1, _mm_setr_ps(inverted1, inverted2, rectified1, rectified2));

    const V4 multiple =
        multipleStep(gatherSources(src, call.mult[0]), gatherSources(src, call.mult[1]),
                     gatherSources(src, call.mult[2]), gatherSources(src, call.mult[3]),
                     gatherSources(src, call.mult[4]), gatherSources(src, call.mult[5]),
                     call.ramp[kRampGainX], call.ramp[kRampGainY]);
    store(src + S::kMultiple1, multiple);

    filterStage<Calibrated>(call, filterState);

    Quintar_OscLaneState& lanes = call.v->lanes;
    const float left = src[p.OutputSource1B] + src[p.OutputSource1];
    const float right = src[p.OutputSource2B] + src[p.OutputSource2];
    const float dcLeft = left - lanes.dcInput[0] + call.dcCoefficient * lanes.dcOutput[0];
    const float dcRight = right - lanes.dcInput[1] + call.dcCoefficient * lanes.dcOutput[1];
    lanes.dcInput[0] = left;
    lanes.dcInput[1] = right;
    lanes.dcOutput[0] = dcLeft;
    lanes.dcOutput[1] = dcRight;
    frame[0] = dcLeft;
    frame[1] = dcRight;
}

// The 16-sample block b: the sequencer, the bus-fed sources, then 16 os
// oversampled samples.
template <bool Calibrated>
void renderBlock(Call& call, uint32_t b, V4* filterState, V4& lagState, V4& phase)
{
    Quintar_OscVoiceState& v = *call.v;
    float* src = v.sourceTable;
    Quintar_OscSequence::playBlock(call.plan, *call.p, *call.osc, v, call.voice);

    const uint32_t blockValue = 4 * (call.start + b);
    alignas(16) float fedTarget[16];
    for (int32_t i = 0; i < 16; ++i)
        fedTarget[i] = call.fedBus[i][blockValue + 3];
    fedTarget[6] = call.fedBus[6][4 * call.start + 3]; // velocity: once per call
    float* fedAt[4] = {src + S::kADSR1, src + S::kADSR1 + 4, src + S::kADSR1 + 8, src + S::kRamp1};
    V4 fed[4], fedStep[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        const V4 target = load(fedTarget + 4 * i);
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

    float* frames = v.oversampled + 2 * kBlockSamples * call.os * static_cast<int32_t>(b);
    for (int32_t tick = 0; tick < 4; ++tick)
    {
        const uint32_t at = blockValue + static_cast<uint32_t>(tick);
        src[S::kLFO1Tri] = call.lfoBus[0][at];
        src[S::kLFO1Sqr] = call.lfoBus[1][at];
        src[S::kLFO1Rnd] = call.lfoBus[2][at];
        src[S::kLFO2Tri] = call.lfoBus[3][at];
        src[S::kLFO2Sqr] = call.lfoBus[4][at];
        src[S::kLFO2Rnd] = call.lfoBus[5][at];
        src[S::kMap1] = call.mapBus[0][at];
        src[S::kMap2] = call.mapBus[1][at];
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

// ---------------------------------------------------------------- output

// Decimates into the two output buses and ramps the CV outputs to their new
// values, the last control value of the piece exactly on them.
void writeOutputs(Call& call)
{
    Quintar_OscVoiceState& v = *call.v;
    const AM_ProcessContext& ctx = *call.context;
    const int32_t samples = kBlockSamples * static_cast<int32_t>(call.blocks);
    float* left = nullptr;
    float* right = nullptr;
    if (ctx.workBuffer && call.outputBus >= 0 &&
        static_cast<uint32_t>(call.outputBus) + 1 < ctx.workChannelCount)
    {
        left = ctx.workBuffer + kWorkChannelSamples * call.outputBus + kBlockSamples * call.start;
        right = left + kWorkChannelSamples;
    }
    alignas(16) float spare[2][kWorkChannelSamples];
    if (!left)
    {
        left = spare[0];
        right = spare[1];
    }
    if (call.os == 4)
        AM_Polyphase::decimate4x(left, right, v.oversampled, samples, &v.decimator[1],
                                 &v.decimator[0]);
    else
        AM_Polyphase::decimate2x(left, right, v.oversampled, samples, &v.decimator[0]);

    const float next[2] = {v.sourceTable[call.p->CVSource1], v.sourceTable[call.p->CVSource2]};
    const int32_t values = 4 * static_cast<int32_t>(call.blocks);
    for (int32_t cv = 0; cv < 2; ++cv)
    {
        const float from = call.init ? next[cv] : v.previousCV[cv];
        if (float* lane = writableLane(ctx, call.p->CVOutputBus + cv))
        {
            float* out = lane + 4 * call.start;
            const float step = (next[cv] - from) / static_cast<float>(values);
            for (int32_t j = 0; j < values - 1; ++j)
                out[j] = from + step * static_cast<float>(j + 1);
            out[values - 1] = next[cv];
        }
        v.previousCV[cv] = next[cv];
    }
}

// Keeps the ramp ends, reduces the phases, hands the catch phases to the
// module and leaves lane 0's filter values for the pre-shape hook. A lane
// whose filter, lag or DC state went out of the float range starts again
// from rest rather than staying silent or NaN for the rest of the note.
void finishCall(Call& call, const V4* filterState, V4 lagState, V4 phase)
{
    Quintar_OscLaneState& lanes = call.v->lanes;
    for (int32_t r = 0; r < kRampCount; ++r)
        std::memcpy(lanes.ramps[r], call.target[r], sizeof lanes.ramps[r]);
    store(lanes.phase, phase);
    for (int32_t L = 0; L < kLanes; ++L)
    {
        float reduced = lanes.phase[L] - std::floor(lanes.phase[L]);
        if (!std::isfinite(reduced) || reduced >= 1.0f)
            reduced = 0.0f;
        lanes.phase[L] = reduced;
        const float caught = reduced + call.p->Phase[L] * 0.01f;
        call.osc->setCatchPhase(L, caught - std::floor(caught));
    }
    for (int32_t i = 0; i < 6; ++i)
        store(lanes.filter[i], filterState[i]);
    store(lanes.lag, lagState);
    for (int32_t L = 0; L < kLanes; ++L)
    {
        bool finite = std::isfinite(lanes.lag[L]);
        for (int32_t i = 0; i < 6; ++i)
            finite = finite && std::isfinite(lanes.filter[i][L]);
        if (!finite)
        {
            lanes.lag[L] = 0.0f;
            for (int32_t i = 0; i < 6; ++i)
                lanes.filter[i][L] = 0.0f;
        }
    }
    for (int32_t side = 0; side < 2; ++side)
    {
        if (!std::isfinite(lanes.dcInput[side]) || !std::isfinite(lanes.dcOutput[side]))
        {
            lanes.dcInput[side] = 0.0f;
            lanes.dcOutput[side] = 0.0f;
        }
    }
    Quintar_OscFilterTrace& trace = Quintar_Osc::filterTrace();
    trace.cutoff = lane(call.lastCutoff, 0);
    trace.coefficient = lane(call.lastG, 0);
}

template <bool Calibrated>
void runVoice(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
              AM_ProcessContext* context)
{
    constexpr int32_t instance = Calibrated ? 0 : 1;
    if (!chunkOffset || !chunkLength || !record || !context || !record->state ||
        !record->parameters || !record->module)
        return;
    const uint32_t start = *chunkOffset;
    const uint32_t blocks = *chunkLength;
    if (blocks == 0 || blocks > 4 || start + blocks > 4)
        return;
    Call call{};
    call.osc = static_cast<Quintar_Osc*>(record->module);
    call.p = reinterpret_cast<Quintar_OscParams*>(record->parameters);
    call.v = reinterpret_cast<Quintar_OscVoiceState*>(record->state);
    call.context = context;
    call.start = start;
    call.blocks = blocks;
    call.voice = record->voice;
    call.outputBus = record->outputChannel;
    call.rate = context->sampleRate;
    if (!(call.rate > 0.0f))
        return;

    Quintar_OscParams& p = *call.p;
    Quintar_OscVoiceState& v = *call.v;
    if (Calibrated && !p.Uncalibrated &&
        (std::fabs(p.CalibratedSampleRate - call.rate) > 1.0f || p.CalibratedQuality != p.Quality))
        call.osc->calibrate(std::max(call.rate, Quintar_Osc::kCalibrationRate));
    const Quintar_OscParams* own = call.osc->getOscParams();
    call.cutoffTable = own ? own->cutoffTable : p.cutoffTable;
    call.os = p.Quality != 0 ? 4 : 2;
    call.rampFactor = 1.0f / static_cast<float>(kBlockSamples * blocks * call.os);
    call.init = v.resetRequest != 0;
    v.inverseQuantiser = 1.0f / (p.Quantiser1 >= 1.0f ? p.Quantiser1 : 1.0f);
    call.dcCoefficient = 1.0f - 126.0f * (1.0f / call.rate) / static_cast<float>(call.os);
    v.sourceTable[S::kNone] = 0.0f;

    if (call.init)
        initialiseVoice(call);
    checkSelectors(call);
    readBuses(call);
    makeNoise(call, instance);
    prepareOscillators(call, g_cosine[instance]);
    prepareMultiplesAndLags(call);
    prepareFilters(call);
    prepareRamps(call);
    call.plan = Quintar_OscSequence::makePlan(p, v, *context);
    if (call.init)
        Quintar_OscSequence::startVoice(call.plan, p, v, *context);

    V4 filterState[6];
    for (int32_t i = 0; i < 6; ++i)
        filterState[i] = load(v.lanes.filter[i]);
    V4 lagState = load(v.lanes.lag);
    V4 phase = load(v.lanes.phase);
    for (uint32_t b = 0; b < blocks; ++b)
        renderBlock<Calibrated>(call, b, filterState, lagState, phase);

    writeOutputs(call);
    finishCall(call, filterState, lagState, phase);

    if (static_cast<uint32_t>(call.voice) == context->shownVoice)
        Quintar_OscSequence::showDisplay(call.plan, p, *call.osc, v,
                                         static_cast<uint64_t>(context->runningBlockCounter) +
                                             start);
    v.resetRequest = 0;
}

} // namespace

void Quintar_Osc::processVoice(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                               AM_ProcessContext* context)
{
    runVoice<true>(chunkOffset, chunkLength, record, context);
}

void Quintar_Osc::processVoiceAnalytic(uint32_t* chunkOffset, uint32_t* chunkLength,
                                       AM_RunRecord* record, AM_ProcessContext* context)
{
    runVoice<false>(chunkOffset, chunkLength, record, context);
}
