// The envelope's process function: external triggers, the targets and times
// of the five phases, the exponential segments at control rate with rate and
// level modulation, and the phase changes of the gate and loop modes.
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "ObjectLibrary/AM_ModulatorMath.h"
#include "modules/Quintar_ADSR.h"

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
// envelope's own last output when the selector names its own lane.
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
            return lastOutput;
        return block < 4 ? values[4 * block] : 0.0f;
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
        if (trigger)
            s->stage = Quintar_ADSR::kAttackStage;
        else if (s->stage < Quintar_ADSR::kIdle)
            s->stage = Quintar_ADSR::kReleaseStage;
        s->externalTrigger = trigger;
    }
    return velocity;
}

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
    else if (r != s->coefficientTime || sampleRate != s->coefficientRate)
    {
        const float logOnePercent = std::log(0.01f);
        s->coefficientTime = r;
        s->coefficientRate = sampleRate;
        s->coefficient = std::exp(4.0f * logOnePercent / (r * 0.01f * sampleRate));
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

// Whether a and b are the same float bit for bit (a zero keeps its sign).
bool sameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// The four values of one block toward the phase's target, into out (when
// there is a lane). A first value that leaves level and gain on their own
// bits is a fixed point of both recurrences: the other three values repeat
// it exactly, so they are copied rather than worked out one after the other
// (a held note's sustain); true then.
bool blockValues(Segment& g, const PhaseTargets& phase, float coefficient, float step, bool capped,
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
        const bool held = sameBits(level, g.level) && sameBits(gain, g.gain);
        g.gain = gain;
        g.level = level;
        g.output = gain * level;
        if (out)
            out[j] = g.output;
        if (held && j == 0)
        {
            if (out)
                out[1] = out[2] = out[3] = g.output;
            return true;
        }
    }
    return false;
}

// Whether the modulation inputs of blocks after b up to end take the bits
// they had in block b (an own-lane input takes the held output).
bool restHolds(const Source& rate, const Source& level, uint32_t b, uint32_t end, float rateValue,
               float levelValue, float output)
{
    for (uint32_t later = b + 1; later < end; ++later)
        if (!sameBits(rate.at(later, output), rateValue) ||
            !sameBits(level.at(later, output), levelValue))
            return false;
    return true;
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
            if (s->stage >= kIdle)
            {
                clearValues(out, 4 * b, 4 * end);
                return;
            }
            phase = targetsOf(s->stage, p);
            computedFor = s->stage;
        }
        const float outputBefore = g.output;
        const float rateSource = rateInput.at(b, g.output);
        const float coefficient = blockCoefficient(p, s, phase.time, rateDepth, rateSource,
                                                   g.output, context->sampleRate);
        const float levelSource = levelInput.at(b, g.output);
        const float step =
            ((levelDepth * levelSource + velocityGain - levelDepth) * 0.01f - g.gain) / 4.0f;
        const int32_t stage = s->stage;
        const bool capped = !isDecayOrRelease(stage);
        const bool held =
            blockValues(g, phase, coefficient, step, capped, out ? out + 4 * b : nullptr);
        if (g.level <= phase.lower || (g.level >= phase.upper && capped))
        {
            phase.lower = 0.0f;
            phase.upper = 100.0f;
            s->stage = nextStage(stage, mode, s->gate != 0, p->FallRise);
        }
        // A held block that kept its stage and its output leaves every input
        // of the next block's first step as it was, unless a modulation lane
        // moves: while the lanes hold, the later blocks repeat it (an end
        // check that fired with the stage unchanged fires again to the same
        // stage, and the bounds it reset no longer matter).
        if (held && s->stage == stage && sameBits(outputBefore, g.output) &&
            restHolds(rateInput, levelInput, b, end, rateSource, levelSource, g.output))
        {
            if (out)
                for (uint32_t t = 4 * (b + 1); t < 4 * end; ++t)
                    out[t] = g.output;
            break;
        }
    }
    s->level = g.level;
    s->output = g.output;
    s->gain = g.gain;
    s->gainReset = 0;
}

// The first of each block's four values of a lane, for the blocks from
// first to end (0 elsewhere, and for a source that is the envelope's own
// lane, which the state gives).
__m128 blockInputs(const AM_ProcessContext* context, int32_t lane, bool own, __m128 blocks)
{
    const float* v = AM_ModulatorMath::laneOrZeros(context, lane);
    const __m128 values = _mm_setr_ps(v[0], v[4], v[8], v[12]);
    return own ? _mm_setzero_ps() : _mm_and_ps(values, blocks);
}

// The modulation inputs a call reads from the bus, by block.
void busInputs(const Quintar_ADSRParams* p, const AM_ProcessContext* context, uint32_t first,
               uint32_t end, float* rate, float* level)
{
    const __m128i index = _mm_setr_epi32(0, 1, 2, 3);
    const __m128 blocks = _mm_castsi128_ps(
        _mm_andnot_si128(_mm_cmplt_epi32(index, _mm_set1_epi32(static_cast<int32_t>(first))),
                         _mm_cmplt_epi32(index, _mm_set1_epi32(static_cast<int32_t>(end)))));
    _mm_storeu_ps(
        rate, blockInputs(context, p->RateModSource, p->RateModSource == p->OutputLane, blocks));
    _mm_storeu_ps(
        level, blockInputs(context, p->LevelModSource, p->LevelModSource == p->OutputLane, blocks));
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
    // A call is a pure function of the parameters, the voice state, the bus
    // inputs it reads and the context's sample rate and lane count: a voice
    // that meets the inputs of the call before it (the voices of a chord
    // struck at once, or a held sustain from chunk to chunk) takes its
    // results. Calls of a single block (16-sample host periods) cost too
    // little to pay for the comparison.
    const bool remembered = end - first >= 2 && AM_FastPaths::on(AM_FastPaths::kEnvelopeMemo);
    if (remembered && replayCall(p, s, first, end, context))
        return;
    renderCall(p, s, first, end, context);
    // The memo stays good across the short calls between: its results follow
    // from its inputs alone.
    if (remembered)
        rememberResults(s, first, end, context);
}

namespace
{

// Whether n bytes at a and b are the same (n a multiple of 4), sixteen at a
// time.
template <size_t n>
[[gnu::always_inline]] inline bool sameBytes(const void* a, const void* b)
{
    static_assert(n % 4 == 0);
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    __m128i difference = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
        difference = _mm_or_si128(
            difference, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i))));
    uint32_t tail = 0;
    for (; i < n; i += 4)
    {
        uint32_t u;
        uint32_t v;
        std::memcpy(&u, x + i, 4);
        std::memcpy(&v, y + i, 4);
        tail |= u ^ v;
    }
    return tail == 0 &&
           _mm_movemask_epi8(_mm_cmpeq_epi8(difference, _mm_setzero_si128())) == 0xFFFF;
}

// Copies n bytes (a multiple of 4) sixteen at a time: the compiler's own
// copy of such small fixed sizes can be a string move, slow to start.
template <size_t n>
[[gnu::always_inline]] inline void copyBytes(void* to, const void* from)
{
    static_assert(n % 4 == 0);
    auto* x = static_cast<uint8_t*>(to);
    const auto* y = static_cast<const uint8_t*>(from);
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(x + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i)));
    for (; i < n; i += 4)
    {
        uint32_t word;
        std::memcpy(&word, y + i, 4);
        std::memcpy(x + i, &word, 4);
    }
}

} // namespace

[[gnu::always_inline]] inline bool
Quintar_ADSR::CallMemo::sameInputs(const Quintar_ADSRParams* p, const Quintar_ADSRVoice* s,
                                   uint32_t callFirst, uint32_t callEnd, uint32_t callLayout,
                                   const AM_ProcessContext* context, const float* rate,
                                   const float* level) const
{
    // The level and output move from call to call: they are looked at first.
    return sameBytes<8>(&before, s) && first == callFirst && end == callEnd &&
           layout == callLayout && modSourceCount == context->modSourceCount &&
           sameBytes<4>(&sampleRate, &context->sampleRate) &&
           sameBytes<sizeof before>(&before, s) && sameBytes<sizeof params>(&params, p) &&
           sameBytes<sizeof rateInputs>(rateInputs, rate) &&
           sameBytes<sizeof levelInputs>(levelInputs, level);
}

bool Quintar_ADSR::replayCall(const Quintar_ADSRParams* p, Quintar_ADSRVoice* s, uint32_t first,
                              uint32_t end, AM_ProcessContext* context)
{
    float rateInputs[4];
    float levelInputs[4];
    busInputs(p, context, first, end, rateInputs, levelInputs);
    CallMemo& m = callMemo;
    const uint32_t layout = (context->modValues ? 1u : 0u) | (context->laneActivity ? 2u : 0u);
    if (m.valid && m.sameInputs(p, s, first, end, layout, context, rateInputs, levelInputs))
    {
        // A held state (the usual case) already holds the bits to copy.
        if (!m.unchanged)
            copyBytes<sizeof m.after>(s, &m.after);
        if (float* out = AM_ModulatorMath::laneValues(context, p->OutputLane))
        {
            if (first == 0 && end == 4)
                copyBytes<sizeof m.values>(out, m.values);
            else
                std::memcpy(out + 4 * first, m.values + 4 * first,
                            sizeof(float) * 4 * (end - first));
        }
        if (uint32_t* activity = m.activity(context))
            *activity = m.activityValue;
        return true;
    }
    m.valid = false;
    m.first = first;
    m.end = end;
    m.layout = layout;
    m.modSourceCount = context->modSourceCount;
    m.sampleRate = context->sampleRate;
    copyBytes<sizeof m.params>(&m.params, p);
    copyBytes<sizeof m.before>(&m.before, s);
    std::memcpy(m.rateInputs, rateInputs, sizeof rateInputs);
    std::memcpy(m.levelInputs, levelInputs, sizeof levelInputs);
    return false;
}

void Quintar_ADSR::rememberResults(const Quintar_ADSRVoice* s, uint32_t first, uint32_t end,
                                   AM_ProcessContext* context)
{
    CallMemo& m = callMemo;
    copyBytes<sizeof m.after>(&m.after, s);
    m.unchanged = std::memcmp(&m.after, &m.before, sizeof m.after) == 0;
    if (const float* out = AM_ModulatorMath::laneValues(context, m.params.OutputLane))
        std::memcpy(m.values + 4 * first, out + 4 * first, sizeof(float) * 4 * (end - first));
    const uint32_t* activity = m.activity(context);
    m.activityValue = activity ? *activity : 0;
    m.valid = true;
}

uint32_t* Quintar_ADSR::CallMemo::activity(AM_ProcessContext* context) const
{
    const int32_t lane = params.OutputLane;
    return context->laneActivity && lane >= 0 &&
                   static_cast<uint32_t>(lane) < context->modSourceCount
               ? &context->laneActivity[lane]
               : nullptr;
}
