// The envelope's process function: external triggers, the targets and times
// of the five phases, the exponential segments at control rate with rate and
// level modulation, and the phase changes of the gate and loop modes.
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "ObjectLibrary/AM_ModulatorMath.h"
#include "modules/Quintar_ADSR.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace
{

using AM_ModulatorMath::fastPow2;

// What one phase aims at: target level, time parameter and the bounds at
// which it ends.
struct PhaseTargets
{
    float target = 0.0f;
    float time = 0.0f; // t = 2000 (p / 100)^3
    float lower = 0.0f;
    float upper = 100.0f;
};

PhaseTargets targetsOf(int32_t stage, const Quintar_ADSRParams* p)
{
    PhaseTargets out;
    float timeParameter = 0.0f;
    switch (stage)
    {
        case Quintar_ADSR::kAttackStage:
            timeParameter = p->Attack;
            out.target = 115.0f;
            break;
        case Quintar_ADSR::kDecayStage:
            timeParameter = p->Decay;
            out.lower = p->Sustain;
            out.target = p->ConstantRate ? -1.0f - p->Attract : p->Sustain - 1.0f - p->Attract;
            break;
        case Quintar_ADSR::kSustainStage:
        {
            const float f = p->FallRise;
            if (f == 0.0f)
            {
                timeParameter = p->Decay;
                out.target = p->Sustain;
            }
            else if (f > 0.0f)
            {
                timeParameter = Quintar_ADSR::fallRiseTime(f);
                out.target = p->FallRiseRange < 100.0f
                                 ? p->Sustain + p->FallRiseRange * 0.01f * (100.0f - p->Sustain)
                                 : 100.0f;
                out.upper = out.target - 1.0f;
            }
            else
            {
                timeParameter = Quintar_ADSR::fallRiseTime(f);
                out.target = p->FallRiseRange < 100.0f
                                 ? p->Sustain + p->FallRiseRange * 0.01f * (-1.0f - p->Sustain)
                                 : -1.0f;
                out.lower = out.target + 1.0f;
            }
            break;
        }
        case Quintar_ADSR::kReleaseStage:
            timeParameter = p->Release;
            out.target = -1.0f - p->Attract;
            break;
        default:
            break;
    }
    const float x = timeParameter / 100.0f;
    out.time = 2000.0f * x * x * x;
    return out;
}

bool isDecayOrRelease(int32_t stage)
{
    return stage == Quintar_ADSR::kDecayStage || stage == Quintar_ADSR::kReleaseStage;
}

// The stage after the end of a phase.
int32_t nextStage(int32_t stage, int32_t mode, bool gate, float fallRise)
{
    if (mode == Quintar_ADSR::kLoopMode)
    {
        if (stage == Quintar_ADSR::kReleaseStage)
            return gate ? Quintar_ADSR::kAttackStage : Quintar_ADSR::kIdle;
        if (stage == Quintar_ADSR::kDecayStage && fallRise == 0.0f)
            return Quintar_ADSR::kReleaseStage;
        return stage + 1;
    }
    return stage == Quintar_ADSR::kSustainStage ? stage : stage + 1;
}

// A modulation input of the envelope: the values of its lane, or the
// envelope's own last output when the selector names its own lane. The own
// output is read within -1 .. 1, the range of a modulation value: its level
// modulating itself feeds the output back into the gain, and a fed-back
// value beyond full level would grow the output block by block without end.
struct Source
{
    const float* values;
    bool own;

    Source(const AM_ProcessContext* context, int32_t lane, int32_t ownLane)
        : values(AM_ModulatorMath::laneOrZeros(context, lane)), own(lane == ownLane)
    {
    }
    // The value for block b: the first of the block's four values (0 past
    // the chunk's four blocks).
    float at(uint32_t block, float lastOutput) const
    {
        if (own)
            return std::clamp(lastOutput, -1.0f, 1.0f);
        return block < 4 ? values[4 * static_cast<size_t>(block)] : 0.0f;
    }
};

} // namespace

float Quintar_ADSR::fallRiseTime(float fallRise)
{
    const float magnitude = std::fabs(fallRise);
    return magnitude < 10.0f ? 300.0f - 2.1f * fallRise * fallRise : 100.0f - magnitude;
}

namespace
{

// The velocity a call works with; with an external trigger, its gate
// changes start the attack or the release.
float triggerVelocity(Quintar_ADSRVoice* s, bool external)
{
    float velocity = s->velocity;
    if (!external)
        return velocity;
    const int32_t trigger = s->externalGate && s->gate ? 1 : 0;
    if (s->externalVelocity != 0.0f)
        velocity = s->externalVelocity;
    if (trigger != s->externalTrigger)
    {
        // A level above full (a stolen voice's, rescaled to a softer note)
        // decays as a stolen voice's soft start does: an attack would cut it
        // to full level at once.
        if (trigger)
            s->stage = s->level > 100.0f ? Quintar_ADSR::kDecayStage : Quintar_ADSR::kAttackStage;
        else if (s->stage < Quintar_ADSR::kIdle)
            s->stage = Quintar_ADSR::kReleaseStage;
        s->externalTrigger = trigger;
    }
    return velocity;
}

// The largest float below 1: the slowest coefficient, which still moves a
// level toward its target where 1 would hold it.
constexpr float kSlowestCoefficient = 1.0f - 0x1p-24f;

// The segment coefficient for a block of phase time `time` (the rate
// modulated), kept in the voice while time and rate stay the same.
float blockCoefficient(const Quintar_ADSRParams* p, Quintar_ADSRVoice* s, float time,
                       float rateDepth, float rateSource, float output, float sampleRate)
{
    // 2^0 is 1 exactly: without rate modulation the time stands as it is.
    const float rateExponent = rateDepth * rateSource;
    float r = rateExponent == 0.0f ? time : time * fastPow2(rateExponent);
    if (p->SnappyMode)
        r *= 3.0f * fastPow2(-4.0f * output);
    if (!(r > 0.0f))
    {
        s->coefficientTime = 0.0f;
        s->coefficient = 0.0f;
    }
    else if (r != s->coefficientTime || sampleRate != s->coefficientRate ||
             !AM_FastPaths::on(AM_FastPaths::kEnvelopeCoefficient))
    {
        const float logOnePercent = std::log(0.01f);
        s->coefficientTime = r;
        s->coefficientRate = sampleRate;
        // A segment long enough in samples rounds the coefficient up to 1,
        // which would hold the level where it stands for good; the float
        // just below 1 still moves it.
        s->coefficient = std::min(std::exp(4.0f * logOnePercent / (r * 0.01f * sampleRate)),
                                  kSlowestCoefficient);
    }
    return s->coefficient;
}

// The running values of a call's segments.
struct Segment
{
    float level;
    float output;
    float gain;
};

// The four values of one block toward the phase's target, into out (when
// there is a lane).
void blockValues(Segment& g, const PhaseTargets& phase, float coefficient, float step, bool capped,
                 float* out)
{
    for (uint32_t j = 0; j < 4; ++j)
    {
        const float gain = g.gain + step;
        float level = (g.level - phase.target) * coefficient + phase.target;
        if (level > 100.0f && capped)
            level = 100.0f;
        if (!(level >= 0.0f))
            level = 0.0f;
        g.gain = gain;
        g.level = level;
        g.output = gain * level;
        if (out)
            out[j] = g.output;
    }
}

// The targets a block's segment moves to. A segment of no time (coefficient
// 0) jumps to its target at once; the decay aims below the sustain level
// only so that a decay of some time reaches it, and a decay of no time lands
// on it: at the point aimed at it would sound a block of 16 samples below
// the sustain (silence with ConstantRate) before the sustain drew it back.
PhaseTargets segmentTargets(const PhaseTargets& phase, int32_t stage, float coefficient)
{
    PhaseTargets segment = phase;
    if (coefficient == 0.0f && stage == Quintar_ADSR::kDecayStage)
        segment.target = std::max(phase.target, phase.lower);
    return segment;
}

void clearValues(float* out, uint32_t from, uint32_t to)
{
    if (out)
        for (uint32_t t = from; t < to; ++t)
            out[t] = 0.0f;
}

// One call over blocks first .. end - 1: the state moves on, the values go
// into the output lane and its activity word.
[[gnu::always_inline]] inline void renderCall(const Quintar_ADSRParams* p, Quintar_ADSRVoice* s,
                                              uint32_t first, uint32_t end,
                                              AM_ProcessContext* context)
{
    using Q = Quintar_ADSR;
    constexpr int32_t kIdle = Q::kIdle;
    float* out = AM_ModulatorMath::laneValues(context, p->OutputLane);
    const int32_t mode = p->TriggerMode;
    const bool external = mode == Q::kModuleTrigger || mode == Q::kChannelTrigger;
    const float velocity = triggerVelocity(s, external);

    uint32_t* activity = nullptr;
    if (context->laneActivity && p->OutputLane >= 0 &&
        static_cast<uint32_t>(p->OutputLane) < context->modSourceCount)
        activity = &context->laneActivity[p->OutputLane];
    if (activity)
        *activity = 1;
    if (s->stage >= kIdle)
    {
        if (activity && !(external && s->gate))
            *activity = 0;
        clearValues(out, 4 * first, 4 * end);
        return;
    }

    const float v = p->Velocity * 0.01f;
    const float velocityGain = v * velocity + (1.0f - v);
    const float rateDepth = p->RateModSource != 0 ? p->RateMod * 0.05f : 0.0f;
    const float levelDepth = p->LevelModSource != 0 ? p->LevelMod * 0.01f : 0.0f;
    const int32_t ownLane = p->OutputLane;
    Segment g{s->level, s->output, s->gain};
    const Source rateInput(context, p->RateModSource, ownLane);
    const Source levelInput(context, p->LevelModSource, ownLane);
    if (s->gainReset)
    {
        const float levelSource = levelInput.at(first, g.output);
        g.gain = (levelDepth * levelSource + velocityGain - levelDepth) * 0.01f;
    }

    int32_t computedFor = -1;
    PhaseTargets phase;
    for (uint32_t b = first; b < end; ++b)
    {
        if (s->stage != computedFor)
        {
            // A release that ended in the block before leaves the level at
            // 0, which the voice keeps: a later start (a retrigger of the
            // trigger source, a stolen voice) carries on from the record.
            if (s->stage >= kIdle)
            {
                clearValues(out, 4 * b, 4 * end);
                break;
            }
            phase = targetsOf(s->stage, p);
            computedFor = s->stage;
        }
        const float rateSource = rateInput.at(b, g.output);
        const float coefficient = blockCoefficient(p, s, phase.time, rateDepth, rateSource,
                                                   g.output, context->sampleRate);
        const float levelSource = levelInput.at(b, g.output);
        const float step =
            ((levelDepth * levelSource + velocityGain - levelDepth) * 0.01f - g.gain) / 4.0f;
        const int32_t stage = s->stage;
        const bool capped = !isDecayOrRelease(stage);
        blockValues(g, segmentTargets(phase, stage, coefficient), coefficient, step, capped,
                    out ? out + 4 * static_cast<size_t>(b) : nullptr);
        if (g.level <= phase.lower || (g.level >= phase.upper && capped))
        {
            phase.lower = 0.0f;
            phase.upper = 100.0f;
            s->stage = nextStage(stage, mode, s->gate != 0, p->FallRise);
        }
    }
    s->level = g.level;
    s->output = g.output;
    s->gain = g.gain;
    s->gainReset = 0;
}

} // namespace

void Quintar_ADSR::process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                           AM_ProcessContext* context)
{
    const auto* p = reinterpret_cast<const Quintar_ADSRParams*>(record->parameters);
    auto* s = reinterpret_cast<Quintar_ADSRVoice*>(record->state);
    if (!p || !s || !context)
        return;
    const uint32_t first = *chunkOffset < 4 ? *chunkOffset : 4;
    const uint32_t end = *chunkOffset + *chunkLength < 4 ? *chunkOffset + *chunkLength : 4;
    renderCall(p, s, first, end, context);
}
