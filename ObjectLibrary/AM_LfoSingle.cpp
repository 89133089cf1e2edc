// The single-output LFO's signal generation: the steps its three process
// functions share (the shared LFO of the mode "single", bar restarts, the
// level stage, the gate messages), the eight waveforms, and the per-tick,
// four-at-a-time and smoothed process functions.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "ObjectLibrary/AM_Lfo.h"
#include "ObjectLibrary/AM_ModulatorMath.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

// The assertion line of a single-output process function that finds the
// free-run restart flag set; it names the line of the function's check.
#define AM_LFO_FREE_RUN_TEXT                                                                       \
    "Assert failed at ObjectLibrary/AM_LfoSingle.cpp line " AM_STD_STRINGIFY(                      \
        __LINE__) ": \"NOT IMPLEMENTED IN THIS LFO PROC\""

namespace
{

// The single-precision 2 pi, widened, and 40 turns of it: the smoother's
// coefficient 2 sin(2 pi 40 Hz x seconds per sample).
constexpr double kTwoPi = 6.2831854820251465;
constexpr float kTwoPiFloat = 6.2831855f;
constexpr double kSmootherAngle = 251.32741928100586;

double fraction(double x)
{
    return x - std::floor(x);
}

bool isRandomWave(int32_t wave)
{
    return wave == AM_Lfo::kWaveRandomHold || wave == AM_Lfo::kWaveRandomGlide;
}

// Waveforms 0 to 5 at cycle position q, in the precision of T; 0 for the
// random and unknown waves.
template <typename T>
T periodicValue(int32_t wave, T q)
{
    switch (wave)
    {
        case AM_Lfo::kWaveSine:
            return std::sin(q * (sizeof(T) == sizeof(double) ? T(kTwoPi) : T(kTwoPiFloat)));
        case AM_Lfo::kWaveTriangle:
            return T(1) - T(4) * std::fabs(q - T(0.5));
        case AM_Lfo::kWaveSawUp:
            return T(2) * q - T(1);
        case AM_Lfo::kWaveSawDown:
            return T(1) - T(2) * q;
        case AM_Lfo::kWaveSquareHighLow:
            return q <= T(0.5) ? T(1) : T(-1);
        case AM_Lfo::kWaveSquareLowHigh:
            return q <= T(0.5) ? T(-1) : T(1);
        default:
            return T(0);
    }
}

// floor of four lanes without a library call (SSE2 has no rounding mode
// instruction): truncate, then step down where that rounded up.
__m128 floor4(__m128 x)
{
    const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
    return _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, x), _mm_set1_ps(1.0f)));
}

__m128 abs4(__m128 x)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
}

// +1 where the mask is set, -1 elsewhere.
__m128 signByMask(__m128 mask)
{
    return _mm_or_ps(_mm_and_ps(mask, _mm_set1_ps(1.0f)), _mm_andnot_ps(mask, _mm_set1_ps(-1.0f)));
}

// Waveforms 0 to 5 of four positions q in [0, 1): the sine by the parabola
// t = 0.5 - q, y = (8 - 16 |t|) t, (|y| y - y) 0.225 + y; "sqr lo-hi" is +1
// from q = 0.5 on.
__m128 periodicValue4(int32_t wave, __m128 q)
{
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 two = _mm_set1_ps(2.0f);
    switch (wave)
    {
        case AM_Lfo::kWaveSine:
        {
            const __m128 t = _mm_sub_ps(half, q);
            const __m128 y = _mm_mul_ps(
                _mm_sub_ps(_mm_set1_ps(8.0f), _mm_mul_ps(_mm_set1_ps(16.0f), abs4(t))), t);
            return _mm_add_ps(
                _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(abs4(y), y), y), _mm_set1_ps(0.225f)), y);
        }
        case AM_Lfo::kWaveTriangle:
            return _mm_sub_ps(one, _mm_mul_ps(_mm_set1_ps(4.0f), abs4(_mm_sub_ps(q, half))));
        case AM_Lfo::kWaveSawUp:
            return _mm_sub_ps(_mm_mul_ps(two, q), one);
        case AM_Lfo::kWaveSawDown:
            return _mm_sub_ps(one, _mm_mul_ps(two, q));
        case AM_Lfo::kWaveSquareHighLow:
            return signByMask(_mm_cmple_ps(q, half));
        case AM_Lfo::kWaveSquareLowHigh:
            return signByMask(_mm_cmpge_ps(q, half));
        default:
            return _mm_setzero_ps();
    }
}

// The fade time T of the per-tick and vector functions: Dt, or Dt^3 when the
// reserve value is 0.
float tickFadeSeconds(const AM_LfoParams* p)
{
    const float dt = p->FadeTimeScale * p->Delay * 0.01f;
    return p->Reserve != 0 ? dt : dt * dt * dt;
}

} // namespace

bool AM_Lfo::openSingle(const char* freeRunText, uint32_t* chunkOffset, uint32_t* chunkLength,
                        AM_RunRecord* record, AM_ProcessContext* context, SingleCall* call)
{
    const auto* p = reinterpret_cast<const AM_LfoParams*>(record->parameters);
    if (!p || !context || !record->state)
        return false;
    if (freeRunRestart && !freeRunReported)
    {
        // Logged once: a flag set for the object's life would otherwise
        // fill the log on every call.
        freeRunReported = true;
        AM_STD::log("%s", freeRunText);
    }
    SingleCall& c = *call;
    c.params = p;
    openSpan(chunkOffset, chunkLength, record, context, c);
    c.lane = AM_ModulatorMath::laneValues(context, p->FirstLane);
    markPolarity(p, context);
    c.single = p->Extended && p->Restart == kRestartSingle;
    c.restarted = false;
    if (c.single)
    {
        AM_LfoVoiceState* s = getVoiceState(0);
        if (!s)
            return false;
        c.state = s;
        if (c.pos < sharedEndBlock && pendingRestartVoice != c.voice)
        {
            if (c.lane)
                std::memcpy(c.lane + c.begin, s->sharedOutputs[0] + c.begin,
                            sizeof(float) * (c.end - c.begin));
            return false;
        }
        if (pendingRestartVoice == c.voice)
        {
            s->phase = 0.0;
            s->previousOutput = 0.0f;
            s->smootherVelocity = 0.0f;
            s->smoothedOutput = 0.0f;
            s->random[0] = drawBipolar();
            s->halfCycleFlag = 0;
            s->fadeLevel = 0.0f;
            s->blocksSinceStart = 0;
            s->random[1] = drawBipolar();
            c.restarted = true;
        }
        pendingRestartVoice = -1;
    }

    // Bar restart, counted once per bar line: in the chunk that carries the
    // new-bar flag and starts before the bar's end (the renderer flags the
    // chunks after it in the same host block too, as the bar start moves on
    // only with the host's next block), and once in that chunk (a chunk that
    // a note start splits runs the voice twice).
    AM_LfoVoiceState* s = c.state;
    const double barEnd = static_cast<double>(context->quartersPerBar) + context->barStartQuarter;
    if (p->Restart != 0 && !p->Extended && context->barCrossed && context->currentQuarter < barEnd)
    {
        const uint64_t chunk = static_cast<uint64_t>(context->runningBlockCounter) + 1;
        if (s->barChunk != chunk)
        {
            s->barChunk = chunk;
            const int32_t counted = s->barCounter + 1;
            if (counted >= p->Restart)
            {
                s->phase = 0.0;
                s->barCounter = 0;
            }
            else
            {
                s->barCounter = counted;
            }
        }
    }
    return true;
}

AM_Lfo::TickOpening AM_Lfo::openTicks(SingleCall& c, const AM_ProcessContext* context)
{
    const AM_LfoParams* p = c.params;
    AM_LfoVoiceState* s = c.state;
    TickOpening o;
    o.start = s->blocksSinceStart == 0;
    o.gateOnRequest = c.restarted || (p->Restart == kRestartSingle && s->blocksSinceStart == 0);
    const uint32_t lastTick = c.end > c.begin ? c.end - 1 : c.begin;
    const float fm = AM_ModulatorMath::laneValue(context, p->FreqModSrc1, lastTick);
    o.inc = rateIncrement(p, fm * p->FreqModDpt + p->Rate, context);
    if (s->resyncRequest)
    {
        s->resyncRequest = 0;
        // A voice that starts inside the chunk starts at its first tick's
        // song position, not at the chunk's.
        s->phase = songPhase(o.inc, 0.0, context, 4.0, c.begin);
        o.start = true;
        if (o.inc * 16.0 > s->phase)
            o.gateOnRequest = true;
    }
    s->blocksSinceStart += c.count;
    o.startPosition = p->Phase * 0.01f + s->phase;
    if (o.startPosition > 1.0)
        o.startPosition -= 1.0;
    o.belowMiddle = s->previousCyclePosition < 0.5;
    return o;
}

float AM_Lfo::randomValue(AM_LfoVoiceState* s, int32_t wave, double q)
{
    if (!isRandomWave(wave))
        return 0.0f;
    // A new value enters at the middle and at the end of every cycle.
    const uint32_t half = q > 0.5 ? 1 : 0;
    if (half != s->halfCycleFlag)
    {
        s->random[0] = s->random[1];
        s->random[1] = drawBipolar();
        s->halfCycleFlag = half;
    }
    if (wave == kWaveRandomHold)
        return s->random[0];
    const auto along = static_cast<float>(q - 0.5 * half);
    return s->random[0] + 2.0f * along * (s->random[1] - s->random[0]);
}

float AM_Lfo::shapeLevel(float value, const SingleCall& c, const Level& level)
{
    if (c.params->Polarity == 1)
        value = (value + 1.0f) * 0.5f;
    if (c.params->Extended)
        value *= advanceFade(c.state, level) * level.depthFactor;
    return value;
}

float AM_Lfo::runTicks(SingleCall& c, double inc, const Level& level)
{
    const AM_LfoParams* p = c.params;
    AM_LfoVoiceState* s = c.state;
    const float offset = p->Phase * 0.01f;
    float value = 0.0f;
    for (uint32_t t = c.begin; t < c.end; ++t)
    {
        double phase = s->phase + inc;
        if (phase > 1.0)
            phase -= 1.0;
        s->phase = phase;
        double q = offset + phase;
        if (q > 1.0)
            q -= 1.0;
        s->previousCyclePosition = q;
        value = isRandomWave(p->Wave) ? randomValue(s, p->Wave, q)
                                      : static_cast<float>(periodicValue<double>(p->Wave, q));
        value = shapeLevel(value, c, level);
        if (c.lane)
            c.lane[t] = value;
    }
    return value;
}

void AM_Lfo::sendSingleGate(uint32_t message, const SingleCall& c)
{
    const bool toVoice = c.params->Extended && c.params->Restart != kRestartSingle;
    sendMessage(0, message, static_cast<uint32_t>(toVoice ? c.voice : -1), nullptr);
}

void AM_Lfo::closeTicks(const SingleCall& c, const TickOpening& o, const AM_ProcessContext* context)
{
    const AM_LfoParams* p = c.params;
    const bool gateOn = o.gateOnRequest || (p->Restart == kRestartGate && o.start);
    double endPosition = p->Phase * 0.01f + c.state->phase;
    if (endPosition > 1.0)
        endPosition -= 1.0;
    if (o.startPosition > endPosition || (gateOn && endPosition <= 0.5))
    {
        sendSingleGate(AM_Msg::kGateOn, c);
        lastGateOnBlock = static_cast<uint64_t>(context->runningBlockCounter);
    }
    if (o.belowMiddle && c.state->previousCyclePosition >= 0.5)
        sendSingleGate(AM_Msg::kGateOff, c);
}

void AM_Lfo::closeSingle(const SingleCall& c, float lastValue)
{
    if (c.end > c.begin)
        AM_Relaxed::storeFloat(&meterValue, lastValue);
    if (c.single && c.lane)
        std::memcpy(c.state->sharedOutputs[0] + c.begin, c.lane + c.begin,
                    sizeof(float) * (c.end - c.begin));
    sharedEndBlock = c.pos + c.count;
}

void AM_Lfo::processSinglePerTick(uint32_t* chunkOffset, uint32_t* chunkLength,
                                  AM_RunRecord* record, AM_ProcessContext* context)
{
    SingleCall c;
    if (!openSingle(AM_LFO_FREE_RUN_TEXT, chunkOffset, chunkLength, record, context, &c))
        return;
    const TickOpening o = openTicks(c, context);
    const uint32_t lastTick = c.end > c.begin ? c.end - 1 : c.begin;
    const Level level =
        levelOf(c.params, context, lastTick, kFadeBlocksPerTick, tickFadeSeconds(c.params));
    const float last = runTicks(c, o.inc, level);
    closeTicks(c, o, context);
    closeSingle(c, last);
}

void AM_Lfo::processSingleVector(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                                 AM_ProcessContext* context)
{
    SingleCall c;
    if (!openSingle(AM_LFO_FREE_RUN_TEXT, chunkOffset, chunkLength, record, context, &c))
        return;
    const AM_LfoParams* p = c.params;
    AM_LfoVoiceState* s = c.state;
    const TickOpening o = openTicks(c, context);
    const uint32_t lastTick = c.end > c.begin ? c.end - 1 : c.begin;
    const Level level = levelOf(p, context, lastTick, kFadeBlocksPerTick, tickFadeSeconds(p));
    float last = 0.0f;
    if (isRandomWave(p->Wave))
    {
        last = runTicks(c, o.inc, level);
    }
    else
    {
        // The phase moves for the whole call at once; the ticks follow from
        // the position before the move, four at a time.
        const float offset = p->Phase * 0.01f;
        const auto position = static_cast<float>(offset + s->phase);
        const auto inc = static_cast<float>(o.inc);
        s->phase = fraction(s->phase + 4.0 * c.count * o.inc);
        s->previousCyclePosition = fraction(offset + s->phase);

        alignas(16) float values[kModValuesPerChunk];
        const uint32_t ticks = c.end - c.begin;
        __m128 group = _mm_add_ps(_mm_set1_ps(position),
                                  _mm_mul_ps(_mm_set_ps(4.0f, 3.0f, 2.0f, 1.0f), _mm_set1_ps(inc)));
        const __m128 groupStep = _mm_set1_ps(4.0f * inc);
        const bool positive = p->Polarity != 0;
        const __m128 scale = _mm_set1_ps(positive ? 0.5f : 1.0f);
        const __m128 shift = _mm_set1_ps(positive ? 0.5f : 0.0f);
        for (uint32_t t = 0; t < ticks; t += 4)
        {
            group = _mm_sub_ps(group, floor4(group));
            const __m128 v = periodicValue4(p->Wave, group);
            _mm_store_ps(values + t, _mm_add_ps(_mm_mul_ps(v, scale), shift));
            group = _mm_add_ps(group, groupStep);
        }
        if (p->Extended)
        {
            if (s->fadeLevel >= 1.0f)
            {
                if (level.depthFactor != 1.0f)
                    for (uint32_t t = 0; t < ticks; ++t)
                        values[t] *= level.depthFactor;
            }
            else
            {
                for (uint32_t t = 0; t < ticks; ++t)
                    values[t] *= level.depthFactor * advanceFade(s, level);
            }
        }
        if (c.lane)
            std::memcpy(c.lane + c.begin, values, sizeof(float) * ticks);
        if (ticks > 0)
            last = values[ticks - 1];
    }
    closeTicks(c, o, context);
    closeSingle(c, last);
}

void AM_Lfo::processSingleSmoothed(uint32_t* chunkOffset, uint32_t* chunkLength,
                                   AM_RunRecord* record, AM_ProcessContext* context)
{
    SingleCall c;
    if (!openSingle(AM_LFO_FREE_RUN_TEXT, chunkOffset, chunkLength, record, context, &c))
        return;
    const AM_LfoParams* p = c.params;
    AM_LfoVoiceState* s = c.state;
    s->blocksSinceStart += c.count;
    const uint32_t lastTick = c.end > c.begin ? c.end - 1 : c.begin;
    const float fm = AM_ModulatorMath::laneValue(context, p->FreqModSrc1, lastTick);
    // One step is the whole call.
    const double stepSamples = 16.0 * c.count;
    const double inc = rateIncrement(p, fm * p->FreqModDpt + p->Rate, context, stepSamples);
    bool noGlide = false;
    if (s->resyncRequest)
    {
        s->resyncRequest = 0;
        // From the song position of the call's first tick: the ticks of the
        // chunk before it are a part of one step.
        const double stepsBefore = c.count > 0 ? 4.0 * c.begin / stepSamples : 0.0;
        s->phase = static_cast<float>(songPhase(inc, 0.0, context, stepSamples, stepsBefore));
        noGlide = true;
    }
    const float dt = p->FadeTimeScale * p->Delay * 0.01f;
    const Level level = levelOf(p, context, lastTick, c.count, dt * dt * dt);

    // Kept once computed, also when the sample rate changes later.
    if (smoothingCoefficient == 0.0f)
        smoothingCoefficient =
            static_cast<float>(2.0 * std::sin(kSmootherAngle * context->secondsPerSample));
    const auto p0 = static_cast<float>(s->phase);
    auto p1 = static_cast<float>(p0 + inc);
    if (p1 > 1.0f)
        p1 -= 1.0f;
    s->phase = p1;
    const float offset = p->Phase * 0.01f;
    float q = p1 + offset;
    if (q > 1.0f)
        q -= 1.0f;
    s->previousCyclePosition = q;
    float v = isRandomWave(p->Wave) ? randomValue(s, p->Wave, q) : periodicValue<float>(p->Wave, q);
    v = shapeLevel(v, c, level);

    // A ramp to the new value through a two-pole low-pass in state-variable
    // form with damping 1.
    float x = noGlide ? v : s->previousOutput;
    const float step = c.count > 0 ? (v - x) * (1.0f / (4.0f * static_cast<float>(c.count))) : 0.0f;
    const float k = smoothingCoefficient;
    float y = s->smoothedOutput;
    float u = s->smootherVelocity;
    for (uint32_t t = c.begin; t < c.end; ++t)
    {
        x += step;
        y += k * u;
        if (c.lane)
            c.lane[t] = y;
        u += k * ((x - y) - u);
    }
    s->previousOutput = x;
    s->smootherVelocity = u;
    s->smoothedOutput = y;

    // The cycle wrapped during the call.
    if (static_cast<float>(offset + p0) > static_cast<double>(offset) + p1)
    {
        sendSingleGate(AM_Msg::kGateOn, c);
        lastGateOnBlock = static_cast<uint64_t>(context->runningBlockCounter);
    }
    closeSingle(c, y);
}
