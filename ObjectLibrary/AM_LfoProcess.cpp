// The LFO's signal generation: the rate arithmetic with the host tempo, the
// level stage, the process function that turns one phase into the four
// outputs, and the reaction to note starts by Restart mode.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "ObjectLibrary/AM_Lfo.h"
#include "ObjectLibrary/AM_ModulatorMath.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{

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
                         double stepSamples)
{
    const double divisor = tempoFactor(context, stepSamples);
    double cycles = 0.0;
    if (divisor > 0.0 && std::isfinite(divisor))
    {
        const double ratio = inc * context->currentQuarter / divisor;
        if (std::isfinite(ratio))
            cycles = ratio;
    }
    const double x = fraction(cycles + offset);
    return std::isfinite(x) ? x : 0.0;
}

AM_Lfo::Level AM_Lfo::levelOf(const AM_LfoParams* p, const AM_ProcessContext* context,
                              uint32_t lastTick, uint32_t blocks, float fadeSeconds)
{
    Level level;
    const float dmd = p->DepthModDpt1 * 0.01f;
    const float depth = AM_ModulatorMath::laneValue(context, p->DepthModSrc1, lastTick) * dmd;
    level.depthFactor = (1.0f - dmd) + depth;
    const float sampleRate = context->sampleRate;
    const float divisor = (4.0f * fadeSeconds + context->sampleRateInverse) * sampleRate;
    level.fadeStep = divisor > 0.0f ? 4.0f * static_cast<float>(blocks) / divisor : 1.0f;
    const float delayBlocks = p->StartDelayScale * sampleRate * p->Delay * 0.01f * 0.0625f;
    level.startDelay =
        delayBlocks >= 1.0f && delayBlocks < 4.0e9f ? static_cast<uint32_t>(delayBlocks) : 0u;
    level.fadeShape = p->FadeShape;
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
    FourCall call{};
    call.params = p;
    openSpan(chunkOffset, chunkLength, record, context, call);
    for (int32_t k = 0; k < kOutputs; ++k)
        call.lanes[k] = AM_ModulatorMath::laneValues(context, p->FirstLane + k);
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
        const float fadeTime = p->FadeTimeScale * p->Delay * 0.01f;
        const Level stage =
            levelOf(p, context, lastTick, call.count, fadeTime * fadeTime * fadeTime);
        setGate(runFourTicks(call, ticks, stage), call.voice, false);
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
        s->phase = static_cast<float>(songPhase(ticks.inc, 0.0, context));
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
    double cycle = ticks.phaseOffset + phase;
    if (cycle > 2.0)
        cycle -= 2.0;
    double q;
    if (ticks.split > cycle)
    {
        q = cycle / ticks.split;
    }
    else
    {
        q = (cycle - ticks.split) / (2.0 - ticks.split);
        if (!(s->latchedSwingSplit > 0.0))
            s->latchedSwingSplit = ticks.split;
    }
    // A position of exactly one cycle is the start of the next.
    if (!(q < 1.0))
        q = 0.0;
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
    const float centred = static_cast<float>(q - 0.5);
    const float y = (8.0f - 16.0f * std::fabs(centred)) * centred;
    float sine = -((std::fabs(y) * y - y) * 0.225f + y);
    float tri;
    float sqr;
    float rnd;
    bool gate;
    if (sym > q)
    {
        tri = static_cast<float>(2.0 * q / sym - 1.0);
        sqr = ticks.squareStart;
        rnd = static_cast<float>(s->random[0] + (s->random[1] - s->random[0]) * q / sym);
        gate = true;
    }
    else
    {
        tri = static_cast<float>(1.0 - 2.0 * (q - sym) / (1.0 - sym));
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
    meterValue = s->outputs[kTri];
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
            s->halfCycleFlag = 0;
            s->latchedSymmetry = -1.0f;
            double x = p->Phase * 0.01;
            if (context)
                x = songPhase(rateIncrement(p, p->Rate, context), p->Phase * 0.01, context);
            const bool on = p->Symmetry * 0.01 > x || lastGateOnBlock - block < 60;
            setGate(on, voice, true);
            break;
        }
        case kRestartGate:
            restartVoice(s, p, voice);
            break;
        case kRestartSingle:
            if (firstNoteFlag == 0)
            {
                if (lastGateOnBlock - block < 8 && lastGateOnBlock != 0)
                    setGate(true, voice, true);
                return;
            }
            firstNoteFlag = 0;
            pendingRestartVoice = voice;
            restartVoice(s, p, voice);
            break;
        case kRestartRandom:
            restartVoice(s, p, voice);
            s->phase = drawUnit();
            break;
        default:
            break;
    }
    s->fadeLevel = 0.0f;
    s->blocksSinceStart = 0;
}

void AM_Lfo::restartVoice(AM_LfoVoiceState* s, const AM_LfoParams* p, int32_t voice)
{
    s->phase = 0.0;
    s->latchedSymmetry = -1.0f;
    s->random[0] = drawBipolar();
    s->random[1] = drawBipolar();
    s->fadeLevel = 0.0f;
    s->blocksSinceStart = 0;
    s->previousOutput = 0.0f;
    s->smootherVelocity = 0.0f;
    s->smoothedOutput = 0.0f;
    s->halfCycleFlag = 0;
    setGate(p->Symmetry > p->Phase, voice, true);
}
