// The LFO's signal generation: the rate arithmetic with the host tempo, the
// level stage, the process function that turns one phase into the four
// outputs, and the reaction to note starts by Restart mode.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "ObjectLibrary/AM_Lfo.h"
#include "ObjectLibrary/AM_ModulatorMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <type_traits>

namespace
{

// The 16-sample blocks of a chunk, four control ticks each.
constexpr uint32_t kBlocksPerChunk = kModValuesPerChunk / 4;

// The part of a tempo-synced rate that the tempo gives: seconds per sample
// x step samples x bpm / 60, or 0 when the tempo is not positive and finite.
double tempoFactor(const AM_ProcessContext* context, double stepSamples)
{
    const double bpm = context->tempo;
    if (!(bpm > 0.0) || !std::isfinite(bpm))
        return 0.0;
    return context->secondsPerSample * stepSamples * bpm / 60.0;
}

double fraction(double x)
{
    return x - std::floor(x);
}

// The four waveforms of four ticks, before polarity.
struct WaveRows
{
    __m128 tri;
    __m128 sqr;
    __m128 rnd;
    __m128 sine;
};

// Two doubles of each half to four floats, rounded as a scalar conversion
// rounds them.
[[gnu::always_inline]] inline __m128 toFloats(__m128d low, __m128d high)
{
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

[[gnu::always_inline]] inline __m128 select(__m128 mask, __m128 ifSet, __m128 ifClear)
{
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
}

// The cycle positions and symmetries of four ticks in double precision and
// which of them lie in the rising part (sym > q), one mask word per tick.
struct FourTickInputs
{
    __m128d q01;
    __m128d q23;
    __m128d s01;
    __m128d s23;
    __m128 rising;
    int risingTicks;
};

[[gnu::always_inline]] inline FourTickInputs inputsOfFour(const double* q, const float* sym)
{
    FourTickInputs in;
    in.q01 = _mm_load_pd(q);
    in.q23 = _mm_load_pd(q + 2);
    const __m128 sym4 = _mm_load_ps(sym);
    in.s01 = _mm_cvtps_pd(sym4);
    in.s23 = _mm_cvtps_pd(_mm_movehl_ps(sym4, sym4));
    in.rising =
        _mm_shuffle_ps(_mm_castpd_ps(_mm_cmpgt_pd(in.s01, in.q01)),
                       _mm_castpd_ps(_mm_cmpgt_pd(in.s23, in.q23)), _MM_SHUFFLE(2, 0, 2, 0));
    in.risingTicks = _mm_movemask_ps(in.rising);
    return in;
}

// The random waveform of four ticks: r1 held in the falling part, a glide
// from r0 to r1 in the rising part.
[[gnu::always_inline]] inline __m128 randomOfFour(const FourTickInputs& in, const float* r0,
                                                  const float* r1)
{
    const __m128 to = _mm_load_ps(r1);
    if (in.risingTicks == 0)
        return to;
    const __m128 from = _mm_load_ps(r0);
    const __m128 span = _mm_sub_ps(to, from);
    const auto glide = [&](__m128 a, __m128 d, __m128d x, __m128d s)
    { return _mm_add_pd(_mm_cvtps_pd(a), _mm_div_pd(_mm_mul_pd(_mm_cvtps_pd(d), x), s)); };
    const __m128 rnd =
        toFloats(glide(from, span, in.q01, in.s01),
                 glide(_mm_movehl_ps(from, from), _mm_movehl_ps(span, span), in.q23, in.s23));
    return in.risingTicks == 0xF ? rnd : select(in.rising, rnd, to);
}

// The waveforms of four ticks from their cycle positions q, symmetries and
// random pairs: per tick the operations, in the order and precision, of the
// tick-by-tick form (AM_Lfo::fourWaves). Where the four ticks lie in both
// parts of the cycle, both parts are worked out and each tick's own picked
// (the part not taken may divide by zero without effect).
[[gnu::always_inline]] inline WaveRows
wavesOfFour(const double* q, const float* sym, const float* r0, const float* r1, float squareStart)
{
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d two = _mm_set1_pd(2.0);
    const FourTickInputs in = inputsOfFour(q, sym);
    WaveRows rows;
    rows.sqr = select(in.rising, _mm_set1_ps(squareStart), _mm_set1_ps(-squareStart));
    // The falling part: the triangle falls back.
    if (in.risingTicks != 0xF)
    {
        const auto down = [&](__m128d x, __m128d s) {
            return _mm_sub_pd(one,
                              _mm_div_pd(_mm_mul_pd(two, _mm_sub_pd(x, s)), _mm_sub_pd(one, s)));
        };
        rows.tri = toFloats(down(in.q01, in.s01), down(in.q23, in.s23));
    }
    // The rising part: the triangle rises.
    if (in.risingTicks != 0)
    {
        const auto up = [&](__m128d x, __m128d s)
        { return _mm_sub_pd(_mm_div_pd(_mm_mul_pd(two, x), s), one); };
        const __m128 tri = toFloats(up(in.q01, in.s01), up(in.q23, in.s23));
        rows.tri = in.risingTicks == 0xF ? tri : select(in.rising, tri, rows.tri);
    }
    rows.rnd = randomOfFour(in, r0, r1);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 centred = toFloats(_mm_sub_pd(in.q01, half), _mm_sub_pd(in.q23, half));
    const __m128 y = _mm_mul_ps(
        _mm_sub_ps(_mm_set1_ps(8.0f), _mm_mul_ps(_mm_set1_ps(16.0f), _mm_andnot_ps(sign, centred))),
        centred);
    const __m128 bend =
        _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(_mm_andnot_ps(sign, y), y), y), _mm_set1_ps(0.225f));
    rows.sine = _mm_xor_ps(sign, _mm_add_ps(bend, y));
    return rows;
}

// A swing pair's phase with its offset, wrapped once past 2 (into 0 .. 2).
[[gnu::always_inline]] inline double wrappedCycle(double offsetPhase)
{
    return offsetPhase > 2.0 ? offsetPhase - 2.0 : offsetPhase;
}
// The place of such a phase within its cycle, in [0, 1): the pair's first
// cycle spans 0 .. split, its second split .. 2. A position of exactly one
// cycle (a phase of 2 at the end of the pair) is the start of the next, and
// one that is no number is taken as a start too.
[[gnu::always_inline]] inline double cyclePosition(double cycle, double split)
{
    const double q = split > cycle ? cycle / split : (cycle - split) / (2.0 - split);
    return q < 1.0 ? q : 0.0;
}

} // namespace

double AM_Lfo::rateIncrement(const AM_LfoParams* p, float exponent,
                             const AM_ProcessContext* context, double stepSamples)
{
    const double factor = AM_ModulatorMath::fastPow2(exponent);
    bool free = false;
    const double rate = rateOfSync(p->Sync, &free);
    double inc = free ? rate * stepSamples * context->secondsPerSample * factor
                      : rate * tempoFactor(context, stepSamples) * factor;
    if (!(inc > 0.0))
        inc = 0.0;
    else if (inc > kMaxIncrement)
        inc = kMaxIncrement;
    return inc;
}

double AM_Lfo::songPhase(double inc, double offset, const AM_ProcessContext* context,
                         double stepSamples, double stepsIntoChunk, double cyclesPerTurn)
{
    const double divisor = tempoFactor(context, stepSamples);
    double cycles = 0.0;
    if (divisor > 0.0 && std::isfinite(divisor))
    {
        // The divisor is the quarters of one step: each step before the
        // range moves the phase on by one increment (and a range at the
        // chunk's start keeps the bits of the chunk's phase).
        const double ratio = inc * context->currentQuarter / divisor + inc * stepsIntoChunk;
        if (std::isfinite(ratio))
            cycles = ratio;
    }
    // Dividing and multiplying by a turn of one cycle leaves the bits alone.
    const double x = fraction((cycles + offset) / cyclesPerTurn) * cyclesPerTurn;
    return std::isfinite(x) ? x : 0.0;
}

AM_Lfo::Level AM_Lfo::fadedLevelOf(const AM_LfoParams* p, const AM_ProcessContext* context,
                                   uint32_t lastTick)
{
    Level level{};
    const float dmd = p->DepthModDpt1 * 0.01f;
    const float depth = AM_ModulatorMath::laneValue(context, p->DepthModSrc1, lastTick) * dmd;
    level.depthFactor = (1.0f - dmd) + depth;
    level.fadeShape = p->FadeShape;
    return level;
}

AM_Lfo::Level AM_Lfo::levelOf(const AM_LfoParams* p, const AM_ProcessContext* context,
                              uint32_t lastTick, uint32_t blocks, float fadeSeconds)
{
    Level level = fadedLevelOf(p, context, lastTick);
    const float sampleRate = context->sampleRate;
    const float divisor = (4.0f * fadeSeconds + context->sampleRateInverse) * sampleRate;
    level.fadeStep = divisor > 0.0f ? 4.0f * static_cast<float>(blocks) / divisor : 1.0f;
    const float delayBlocks = p->StartDelayScale * sampleRate * p->Delay * 0.01f * 0.0625f;
    level.startDelay =
        delayBlocks >= 1.0f && delayBlocks < 4.0e9f ? static_cast<uint32_t>(delayBlocks) : 0u;
    return level;
}

float AM_Lfo::advanceFade(AM_LfoVoiceState* s, const Level& level)
{
    return advanceFade(s->fadeLevel, s->blocksSinceStart, level);
}

float AM_Lfo::advanceFade(float& fadeLevel, uint32_t blocksSinceStart, const Level& level)
{
    if (fadeLevel < 1.0f)
    {
        float fade = 0.0f;
        if (blocksSinceStart >= level.startDelay)
        {
            fade = fadeLevel + level.fadeStep;
            if (!(fade < 1.0f))
                fade = 1.0f;
        }
        fadeLevel = fade;
    }
    if (level.fadeShape == 0)
        return fadeLevel;
    if (level.fadeShape == 1)
        return fadeLevel * fadeLevel;
    return 1.0f;
}

void AM_Lfo::markPolarity(const AM_LfoParams* p, AM_ProcessContext* context) const
{
    // The modulation mapper reads these bits: it spreads a bipolar lane's
    // -1 .. 1 over its steps, a positive one's 0 .. 1.
    const bool bipolar = p->Polarity != 1;
    const int32_t outputs = fourOutputs ? kOutputs : 1;
    for (int32_t k = 0; k < outputs; ++k)
        AM_ModulatorMath::markBipolar(context, p->FirstLane + k, bipolar);
}

void AM_Lfo::process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                     AM_ProcessContext* context)
{
    if (!fourOutputs)
    {
        getProcessFunction(context)(chunkOffset, chunkLength, record, context);
        return;
    }
    const auto* p = reinterpret_cast<const AM_LfoParams*>(record->parameters);
    if (!p || !context || !record->state)
        return;
    markPolarity(p, context);
    FourCall call{};
    call.params = p;
    openSpan(chunkOffset, chunkLength, record, context, call);
    // The four output lanes follow each other on the bus: one range check
    // serves them all, lane by lane only at the bus's end.
    if (context->modValues && p->FirstLane >= 0 &&
        static_cast<uint32_t>(p->FirstLane) + kOutputs <= context->modSourceCount)
    {
        float* first = AM_ModulatorMath::laneValues(context, p->FirstLane);
        for (int32_t k = 0; k < kOutputs; ++k)
            call.lanes[k] = first + static_cast<size_t>(k) * kModValuesPerChunk;
    }
    else
    {
        for (int32_t k = 0; k < kOutputs; ++k)
            call.lanes[k] = AM_ModulatorMath::laneValues(context, p->FirstLane + k);
    }
    call.single = p->Restart == kRestartSingle;
    if (call.single && !openSharedFour(call))
        return;

    const uint32_t lastTick = call.end > call.begin ? call.end - 1 : call.begin;
    FourTicks ticks = openFourTicks(call, lastTick, context);
    if (call.count == 0)
    {
        AM_STD::log("TriggerHigh = -1");
    }
    else
    {
        // A fade at full level reads neither its step nor its delay.
        const float fadeTime = p->FadeTimeScale * p->Delay * 0.01f;
        const Level stage =
            call.state->fadeLevel < 1.0f
                ? levelOf(p, context, lastTick, kFadeBlocksPerTick, fadeTime * fadeTime * fadeTime)
                : fadedLevelOf(p, context, lastTick);
        // setGate does nothing while the voice's gate flag holds the value.
        const bool gate = runFourTicks(call, ticks, stage);
        if (gate != (call.state->gateFlag != 0))
            setGate(gate, call.voice, false);
    }
    closeFour(call);
}

void AM_Lfo::openSpan(const uint32_t* chunkOffset, const uint32_t* chunkLength,
                      const AM_RunRecord* record, const AM_ProcessContext* context, CallSpan& span)
{
    span.count = *chunkLength;
    AM_ModulatorMath::tickRange(*chunkOffset, span.count, &span.begin, &span.end);
    span.pos = *chunkOffset + static_cast<uint64_t>(context->runningBlockCounter);
    span.voice = record->voice;
    span.state = reinterpret_cast<AM_LfoVoiceState*>(record->state);
}

bool AM_Lfo::openSharedFour(FourCall& call)
{
    AM_LfoVoiceState* s = getVoiceState(0);
    if (!s)
        return false;
    call.state = s;
    if (call.pos < sharedEndBlock && pendingRestartVoice != call.voice)
    {
        for (int32_t k = 0; k < kOutputs; ++k)
            if (call.lanes[k])
                std::memcpy(call.lanes[k] + call.begin, s->sharedOutputs[k] + call.begin,
                            sizeof(float) * (call.end - call.begin));
        return false;
    }
    if (pendingRestartVoice == call.voice)
    {
        s->phase = 0.0;
        s->random[0] = drawBipolar();
        s->random[1] = drawBipolar();
        s->random[2] = drawBipolar();
        // The values just drawn are this cycle's and the next's: a cycle
        // position left from before the restart would shift them on at the
        // first tick, and the next cycle would glide to a value of the
        // LFO's earlier sound (0 after a start afresh).
        s->previousCyclePosition = -1.0;
        // The restart starts a new pair of cycles: the symmetry and swing
        // split latched by the shared LFO's earlier sound are released.
        releaseLatches(s);
        s->fadeLevel = 0.0f;
        s->blocksSinceStart = 0;
        s->gateFlag = 0;
    }
    pendingRestartVoice = -1;
    return true;
}

AM_Lfo::FourTicks AM_Lfo::openFourTicks(const FourCall& call, uint32_t lastTick,
                                        const AM_ProcessContext* context)
{
    const AM_LfoParams* p = call.params;
    AM_LfoVoiceState* s = call.state;
    FourTicks ticks{};
    ticks.symmetry = s->latchedSymmetry >= 0.0f ? s->latchedSymmetry : p->Symmetry * 0.01f;
    const float fm = AM_ModulatorMath::laneValue(context, p->FreqModSrc1, lastTick);
    ticks.inc = rateIncrement(p, fm * p->FreqModDpt + p->Rate, context);
    if (s->resyncRequest)
    {
        s->resyncRequest = 0;
        // A voice that starts inside the chunk starts at its first tick's
        // song position, not at the chunk's; in the pair of cycles the song
        // has reached there, so that under swing its long and short cycles
        // fall where those of a voice started earlier fall.
        s->phase =
            static_cast<float>(songPhase(ticks.inc, 0.0, context, 4.0, call.begin, kCyclesPerTurn));
    }
    s->blocksSinceStart += call.count;
    ticks.currentSplit = p->Swing * 0.005 + 1.0;
    ticks.split = s->latchedSwingSplit > 0.0 ? s->latchedSwingSplit : ticks.currentSplit;
    ticks.squareStart = squareStartsHigh ? 1.0f : -1.0f;
    ticks.phaseOffset = p->Phase * 0.01;
    return ticks;
}

void AM_Lfo::FourTickState::load(const AM_LfoVoiceState& s)
{
    phase = s.phase;
    previousCyclePosition = s.previousCyclePosition;
    latchedSwingSplit = s.latchedSwingSplit;
    for (int32_t k = 0; k < 4; ++k)
        random[k] = s.random[k];
    latchedSymmetry = s.latchedSymmetry;
    fadeLevel = s.fadeLevel;
    for (int32_t k = 0; k < kOutputs; ++k)
        outputs[k] = s.outputs[k];
}

void AM_Lfo::FourTickState::store(AM_LfoVoiceState& s) const
{
    s.phase = phase;
    s.previousCyclePosition = previousCyclePosition;
    s.latchedSwingSplit = latchedSwingSplit;
    for (int32_t k = 0; k < 4; ++k)
        s.random[k] = random[k];
    s.latchedSymmetry = latchedSymmetry;
    s.fadeLevel = fadeLevel;
    for (int32_t k = 0; k < kOutputs; ++k)
        s.outputs[k] = outputs[k];
}

[[gnu::always_inline]] inline bool AM_Lfo::steadyTicks(FourTickState& s, const FourTicks& ticks,
                                                       double* q, uint32_t n, bool& gate)
{
    if (n == 0)
        return false;
    alignas(16) double phase[kModValuesPerChunk];
    double last = s.phase;
    for (uint32_t i = 0; i < n; ++i)
    {
        last += ticks.inc;
        phase[i] = last;
    }
    // The increment is not negative, so the phase and the phase with its
    // offset only grow over the call: the last tick tells whether any
    // reached a turn's end or the offset's wrap (NaN counts as reaching).
    if (!(ticks.phaseOffset + last <= 2.0) || !(last <= 2.0))
        return false;
    const __m128d offset = _mm_set1_pd(ticks.phaseOffset);
    const __m128d split = _mm_set1_pd(ticks.split);
    const __m128d secondSpan = _mm_set1_pd(2.0 - ticks.split);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d symmetry = _mm_set1_pd(ticks.symmetry);
    // Its high half: the position of the tick before the pair.
    __m128d before = _mm_set1_pd(s.previousCyclePosition);
    int32_t secondPart = 0;
    int32_t newCycle = 0;
    int32_t falling = 0;
    for (uint32_t i = 0; i < n; i += 2)
    {
        const __m128d cycle = _mm_add_pd(offset, _mm_load_pd(phase + i));
        const __m128d first = _mm_cmpgt_pd(split, cycle);
        __m128d position =
            _mm_or_pd(_mm_and_pd(first, _mm_div_pd(cycle, split)),
                      _mm_andnot_pd(first, _mm_div_pd(_mm_sub_pd(cycle, split), secondSpan)));
        // A position of exactly one cycle is the start of the next.
        position = _mm_and_pd(_mm_cmplt_pd(position, one), position);
        _mm_store_pd(q + i, position);
        secondPart |= _mm_movemask_pd(first) ^ 3;
        newCycle |= _mm_movemask_pd(_mm_cmpge_pd(_mm_shuffle_pd(before, position, 1), position));
        falling |= _mm_movemask_pd(_mm_cmpngt_pd(symmetry, position));
        before = position;
    }
    if (newCycle != 0)
        return false;
    if (secondPart != 0 && !(s.latchedSwingSplit > 0.0))
        s.latchedSwingSplit = ticks.split;
    if (falling != 0 && s.latchedSymmetry < 0.0f)
        s.latchedSymmetry = ticks.symmetry;
    s.phase = last;
    s.previousCyclePosition = q[n - 1];
    gate = ticks.symmetry > q[n - 1];
    return true;
}

[[gnu::always_inline]] inline bool AM_Lfo::fullLevelTicks(const FourCall& call, FourTickState& s,
                                                          FourTicks& ticks, bool unipolar,
                                                          float level, float* const* lanes)
{
    alignas(16) double positions[kModValuesPerChunk];
    alignas(16) float sym[kModValuesPerChunk];
    alignas(16) float r0[kModValuesPerChunk];
    alignas(16) float r1[kModValuesPerChunk];
    const uint32_t n = call.end - call.begin;
    bool gate = false;
    double* q = positions;
    const bool steady = steadyTicks(s, ticks, q, n, gate);
    if (steady)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            sym[i] = ticks.symmetry;
            r0[i] = s.random[0];
            r1[i] = s.random[1];
        }
    }
    else
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            q[i] = advanceCycle(s, call.params, ticks);
            sym[i] = ticks.symmetry;
            r0[i] = s.random[0];
            r1[i] = s.random[1];
            gate = sym[i] > q[i];
            if (!gate && s.latchedSymmetry < 0.0f)
                s.latchedSymmetry = sym[i];
        }
    }
    const __m128 gain = _mm_set1_ps(level);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 one = _mm_set1_ps(1.0f);
    WaveRows rows{};
    for (uint32_t i = 0; i < n; i += 4)
    {
        rows = wavesOfFour(q + i, sym + i, r0 + i, r1 + i, ticks.squareStart);
        __m128* row[kOutputs] = {&rows.tri, &rows.sqr, &rows.rnd, &rows.sine};
        for (int32_t k = 0; k < kOutputs; ++k)
        {
            if (unipolar)
                *row[k] = _mm_mul_ps(_mm_add_ps(*row[k], one), half);
            _mm_storeu_ps(lanes[k] + call.begin + i, _mm_mul_ps(*row[k], gain));
        }
    }
    if (n > 0)
    {
        // The state keeps the last tick's values before the level.
        const __m128 last = _mm_unpackhi_ps(_mm_unpackhi_ps(rows.tri, rows.rnd),
                                            _mm_unpackhi_ps(rows.sqr, rows.sine));
        _mm_storeu_ps(s.outputs, last);
    }
    return gate;
}

bool AM_Lfo::runFourTicks(const FourCall& call, FourTicks& ticks, const Level& stage)
{
    FourTickState s;
    s.load(*call.state);
    // The tick values live in a local too: the lane stores cannot alias it.
    FourTicks local = ticks;
    const uint32_t sinceStart = call.state->blocksSinceStart;
    const bool unipolar = call.params->Polarity == 1;
    // Lanes the bus lacks take their values into scratch.
    float scratch[kModValuesPerChunk];
    float* lanes[kOutputs];
    for (int32_t k = 0; k < kOutputs; ++k)
        lanes[k] = call.lanes[k] ? call.lanes[k] : scratch;
    bool gate = false;
    auto run = [&](auto faded)
    {
        // A fade at full level stays there, so its level is one value for the call.
        const float fullLevel =
            faded ? advanceFade(s.fadeLevel, sinceStart, stage) * stage.depthFactor : 0.0f;
        for (uint32_t t = call.begin; t < call.end; ++t)
        {
            const double q = advanceCycle(s, call.params, local);
            gate = fourWaves(s, unipolar, local, q);
            const float level =
                faded ? fullLevel : advanceFade(s.fadeLevel, sinceStart, stage) * stage.depthFactor;
            for (int32_t k = 0; k < kOutputs; ++k)
                lanes[k][t] = s.outputs[k] * level;
        }
    };
    if (s.fadeLevel < 1.0f)
        run(std::false_type{});
    else if (vectorTicks && AM_FastPaths::on(AM_FastPaths::kLfoVectorTicks) &&
             (call.end - call.begin) % 4 == 0)
        gate =
            fullLevelTicks(call, s, local, unipolar,
                           advanceFade(s.fadeLevel, sinceStart, stage) * stage.depthFactor, lanes);
    else
        run(std::true_type{});
    ticks = local;
    s.store(*call.state);
    return gate;
}

[[gnu::always_inline]] inline double AM_Lfo::advanceCycle(FourTickState& state,
                                                          const AM_LfoParams* p, FourTicks& ticks)
{
    FourTickState* s = &state;
    double phase = s->phase + ticks.inc;
    s->phase = phase;
    if (ticks.phaseOffset + phase > 2.0)
    {
        s->latchedSwingSplit = -1.0;
        ticks.split = ticks.currentSplit;
    }
    if (phase > 2.0)
    {
        phase -= 2.0;
        s->phase = phase;
        s->random[2] = drawBipolar();
        s->random[3] = drawBipolar();
    }
    const double cycle = wrappedCycle(ticks.phaseOffset + phase);
    const double q = cyclePosition(cycle, ticks.split);
    if (!(ticks.split > cycle) && !(s->latchedSwingSplit > 0.0))
        s->latchedSwingSplit = ticks.split;
    if (s->previousCyclePosition >= q)
    {
        s->random[0] = s->random[1];
        s->random[1] = s->random[2];
        s->random[2] = s->random[3];
        s->latchedSymmetry = -1.0f;
        ticks.symmetry = p->Symmetry * 0.01f;
    }
    s->previousCyclePosition = q;
    return q;
}

[[gnu::always_inline]] inline bool AM_Lfo::fourWaves(FourTickState& state, bool unipolar,
                                                     const FourTicks& ticks, double q)
{
    FourTickState* s = &state;
    const float sym = ticks.symmetry;
    float sine = AM_ModulatorMath::lfoSine(q);
    auto tri = static_cast<float>(AM_ModulatorMath::lfoTriangle(q, sym));
    float sqr;
    float rnd;
    bool gate;
    if (sym > q)
    {
        sqr = ticks.squareStart;
        rnd = static_cast<float>(s->random[0] + (s->random[1] - s->random[0]) * q / sym);
        gate = true;
    }
    else
    {
        sqr = -ticks.squareStart;
        rnd = s->random[1];
        if (s->latchedSymmetry < 0.0f)
            s->latchedSymmetry = sym;
        gate = false;
    }
    if (unipolar)
    {
        tri = (tri + 1.0f) * 0.5f;
        sqr = (sqr + 1.0f) * 0.5f;
        rnd = (rnd + 1.0f) * 0.5f;
        sine = (sine + 1.0f) * 0.5f;
    }
    s->outputs[kTri] = tri;
    s->outputs[kSqr] = sqr;
    s->outputs[kRnd] = rnd;
    s->outputs[kSine] = sine;
    return gate;
}

void AM_Lfo::closeFour(const FourCall& call)
{
    AM_LfoVoiceState* s = call.state;
    // The editor's meters read it on their own thread.
    AM_Relaxed::storeFloat(&meterValue, s->outputs[kTri]);
    if (call.single)
        for (int32_t k = 0; k < kOutputs; ++k)
            if (call.lanes[k])
                std::memcpy(s->sharedOutputs[k] + call.begin, call.lanes[k] + call.begin,
                            sizeof(float) * (call.end - call.begin));
    sharedEndBlock = call.pos + call.count;
}

void AM_Lfo::onGateEvent(int32_t voice, int32_t kind, AM_ProcessContext* context)
{
    if (kind != AM_GateEvent::kStart && kind != AM_GateEvent::kContinue)
        return;
    AM_LfoVoiceState* s = getVoiceState(voice);
    const AM_LfoParams* p = getLfoParams();
    if (!s || !p)
        return;
    if (!context)
        context = ownerContext();
    if (kind == AM_GateEvent::kStart && context)
        startRunAfresh(voice, *context);
    const uint64_t block = context ? static_cast<uint64_t>(context->runningBlockCounter) : 0;
    // Without the extended flag a note only restarts the fade; the phase
    // runs on (it restarts at bar counts instead).
    switch (extended ? p->Restart : -1)
    {
        case kRestartSync:
        {
            s->resyncRequest = 1;
            s->random[0] = drawBipolar();
            s->random[1] = drawBipolar();
            if (fourOutputs)
                startCycleAfresh(s);
            s->halfCycleFlag = 0;
            releaseLatches(s);
            // The gate of the place the resync takes (the cycle position
            // under the Phase offset and the swing split): that of the
            // note's own block, which may lie in another part of the cycle
            // than its chunk's start.
            bool on = false;
            if (fourOutputs)
            {
                const double into =
                    context ? 4.0 * std::min<uint32_t>(context->gateBlock, kBlocksPerChunk - 1)
                            : 0.0;
                const double phase = context ? songPhase(rateIncrement(p, p->Rate, context), 0.0,
                                                         context, 4.0, into, kCyclesPerTurn)
                                             : 0.0;
                on = risesAt(p, phase);
            }
            else
            {
                double x = p->Phase * 0.01;
                if (context)
                    x = songPhase(rateIncrement(p, p->Rate, context), p->Phase * 0.01, context);
                on = p->Symmetry * 0.01 > x;
            }
            on = on || gateOnStampedNear(block, 60);
            setGate(on, voice, true);
            break;
        }
        case kRestartGate:
            restartVoice(s, p, voice);
            break;
        case kRestartSingle:
            // The voice circuit's message 82, which comes ahead of the note
            // start, marks the first note after silence.
            if (firstNoteFlag == 0)
            {
                if (gateOnStampedNear(block, 8))
                    setGate(true, voice, true);
                return;
            }
            firstNoteFlag = 0;
            pendingRestartVoice = voice;
            restartVoice(s, p, voice);
            break;
        case kRestartRandom:
            // The gate is forced to the state at the random start, not at
            // the cycle's start: a start in the falling part sends no
            // gate-on (and no gate-off right after it).
            restartState(s);
            s->phase = drawUnit();
            setGate(risesAt(p, s->phase), voice, true);
            break;
        default:
            break;
    }
    s->fadeLevel = 0.0f;
    s->blocksSinceStart = 0;
}

void AM_Lfo::startRunAfresh(int32_t voice, const AM_ProcessContext& context)
{
    if (context.hostPlayStarts == playStartsSeen)
        return;
    playStartsSeen = context.hostPlayStarts;
    const bool anyHeard = voiceHeardBut(voice, context);
    // The shared LFO of the mode "single" lives in voice 0's state: the
    // voices still heard play it on, so it starts afresh only when none is.
    const AM_LfoParams* p = getLfoParams();
    const bool shared = extended && p && p->Restart == kRestartSingle;
    for (int32_t v = 0; v < voices; ++v)
    {
        if (v != voice && context.voiceHeard(v))
            continue;
        if (v == 0 && shared && anyHeard)
            continue;
        AM_LfoVoiceState* s = getVoiceState(v);
        if (!s)
            continue;
        *s = AM_LfoVoiceState{};
        s->random[0] = drawBipolar();
        s->random[1] = drawBipolar();
        releaseLatches(s);
    }
    if (!anyHeard)
    {
        pendingRestartVoice = -1;
        sharedEndBlock = 0;
    }
}

bool AM_Lfo::gateOnStampedNear(uint64_t block, uint64_t window) const
{
    return lastGateOnBlock != 0 && lastGateOnBlock - block < window;
}

bool AM_Lfo::voiceHeardBut(int32_t except, const AM_ProcessContext& context) const
{
    for (int32_t v = 0; v < voices; ++v)
        if (v != except && context.voiceHeard(v))
            return true;
    return false;
}

void AM_Lfo::startCycleAfresh(AM_LfoVoiceState* s)
{
    s->random[2] = drawBipolar();
    s->previousCyclePosition = -1.0;
}

void AM_Lfo::restartVoice(AM_LfoVoiceState* s, const AM_LfoParams* p, int32_t voice)
{
    restartState(s);
    setGate(p->Symmetry > p->Phase, voice, true);
}

bool AM_Lfo::risesAt(const AM_LfoParams* p, double phase)
{
    const double q = cyclePosition(wrappedCycle(p->Phase * 0.01 + phase), p->Swing * 0.005 + 1.0);
    return p->Symmetry * 0.01f > q;
}

void AM_Lfo::releaseLatches(AM_LfoVoiceState* s)
{
    s->latchedSymmetry = -1.0f;
    s->latchedSwingSplit = -1.0;
}

void AM_Lfo::restartState(AM_LfoVoiceState* s)
{
    s->phase = 0.0;
    releaseLatches(s);
    s->random[0] = drawBipolar();
    s->random[1] = drawBipolar();
    if (fourOutputs)
        startCycleAfresh(s);
    s->fadeLevel = 0.0f;
    s->blocksSinceStart = 0;
    s->previousOutput = 0.0f;
    s->smootherVelocity = 0.0f;
    s->smoothedOutput = 0.0f;
    s->halfCycleFlag = 0;
}
