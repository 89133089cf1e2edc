// The voice circuit's lanes of one voice: the channel controllers ramped
// into the four controller lanes, the glide, the eight voice sources (gain,
// velocity, pressure, the two key follows, alternate, random and stack
// spread) and the values of the later lanes that the voice left last time.
// Nothing here allocates or locks.
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <emmintrin.h>

namespace
{

constexpr float kSnapDistance = 6.103888e-5f;
// One octave of key-follow difference (12/64) times this is 1.
constexpr float kRateScale = 5.3333335f;
// The blocks of a whole chunk: the glide's progress grows per block as in a
// call over a whole chunk.
constexpr float kGlideBlocks = 4.0f;
constexpr float kPressureCaps[3] = {0.01f, 0.0015f, 0.0004f};
constexpr int32_t kLastFlaggedLane = 46;

float bendSemitones(int32_t listIndex)
{
    if (listIndex == 25)
        return 36.0f;
    if (listIndex == 26)
        return 48.0f;
    return static_cast<float>(listIndex < 0 ? 0 : (listIndex > 24 ? 24 : listIndex));
}

// n values of one value: a block's four values at a time (the bus keeps
// its lanes in blocks of four); one block or a whole chunk's lane, the
// usual cases, in straight stores.
[[gnu::always_inline]] inline void fillValues(float* to, uint32_t n, float value)
{
    static_assert(kModValuesPerChunk == 16);
    const __m128 all = _mm_set1_ps(value);
    if (n == 4 || n == kModValuesPerChunk)
    {
        _mm_storeu_ps(to, all);
        if (n == 4)
            return;
        _mm_storeu_ps(to + 4, all);
        _mm_storeu_ps(to + 8, all);
        _mm_storeu_ps(to + 12, all);
        return;
    }
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(to + i, all);
    for (; i < n; ++i)
        to[i] = value;
}

// Four ramp values, each clamped to its low .. 1 as value > 1 ? 1 : (value <
// low ? low : value) clamps it (a NaN stays).
__m128 clampRamp(__m128 value, __m128 low)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 below = _mm_cmplt_ps(value, low);
    const __m128 above = _mm_cmpgt_ps(value, one);
    const __m128 raised = _mm_or_ps(_mm_and_ps(below, low), _mm_andnot_ps(below, value));
    return _mm_or_ps(_mm_and_ps(above, one), _mm_andnot_ps(above, raised));
}

// The four values of one block of a controller ramp from c, c + (j + 1) x
// step for j = 0 .. 3 (steps holds the products), clamped as clampRamp
// clamps them.
void rampBlock(float* out, float c, __m128 steps, __m128 low)
{
    _mm_storeu_ps(out, clampRamp(_mm_add_ps(_mm_set1_ps(c), steps), low));
}

// The values of a controller ramp from c by step per value over the chunk's
// blocks first .. first + blocks - 1 into out (null: none written), with c
// and step as they stand after the last block: clamped to low .. 1, where
// the ramp then stops.
void rampValues(float* out, uint32_t first, uint32_t blocks, float low, float& c, float& step)
{
    __m128 steps = _mm_mul_ps(_mm_setr_ps(1.0f, 2.0f, 3.0f, 4.0f), _mm_set1_ps(step));
    for (uint32_t b = 0; b < blocks; ++b)
    {
        // The block's values that lie inside the chunk.
        const uint32_t base = 4 * (first + b);
        const uint32_t room =
            base < static_cast<uint32_t>(kModValuesPerChunk) ? kModValuesPerChunk - base : 0u;
        const uint32_t n = out ? std::min(4u, room) : 0u;
        if (n == 4)
            rampBlock(out + base, c, steps, _mm_set1_ps(low));
        for (uint32_t j = 0; j < n && n < 4; ++j)
        {
            const float value = c + static_cast<float>(j + 1) * step;
            out[base + j] = value > 1.0f ? 1.0f : (value < low ? low : value);
        }
        c += 4.0f * step;
        if (c > 1.0f || c < low)
        {
            c = c > 1.0f ? 1.0f : low;
            step = 0.0f;
            steps = _mm_setzero_ps();
        }
    }
}

// rampValues for a step of +0 or -0 (a controller at rest, the usual case):
// every value is c + step clamped, as each (j + 1) x step is the step
// itself, and c + step plus the step again is c + step, so one value fills
// the chunk and c moves once.
void holdRamp(float* out, uint32_t first, uint32_t blocks, float low, float& c, float& step)
{
    if (blocks == 0)
        return;
    const float value = c + step;
    const uint32_t start = 4 * first;
    const uint32_t end = std::min(4 * (first + blocks), static_cast<uint32_t>(kModValuesPerChunk));
    if (out && start < end)
        fillValues(out + start, end - start, value > 1.0f ? 1.0f : (value < low ? low : value));
    c = value;
    if (c > 1.0f || c < low)
    {
        c = c > 1.0f ? 1.0f : low;
        step = 0.0f;
    }
}

// The gain's squares of n values as the fade lowers the gain by fadeStep
// per value, down to 0, where the fade stops. Without a fade (the usual
// case) the gain stays as it is: gain - 0 is the gain again while it is
// above 0.
void gainValues(float* to, uint32_t n, float& gain, float& fadeStep)
{
    if (fadeStep == 0.0f && gain > 0.0f)
    {
        fillValues(to, n, gain * gain);
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        to[i] = gain * gain;
        gain -= fadeStep;
        if (gain <= 0.0f)
        {
            gain = 0.0f;
            fadeStep = 0.0f;
        }
    }
}

// n values of the pressure moving by step per value. A step of +0 or -0
// (the pressure at its target, the usual case) moves it once: pressure +
// step plus the step again is pressure + step.
void pressureValues(float* to, uint32_t n, float& pressure, float step)
{
    if (step == 0.0f && n > 0)
    {
        pressure += step;
        fillValues(to, n, pressure);
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        pressure += step;
        to[i] = pressure;
    }
}

// What the key follow of one pitch works with over a stretch.
struct KeyFollowTerms
{
    float glideStart;
    float glideSpan;    // pitch - glide start
    float oldProgress;  // the glide's progress before the stretch
    float progressSpan; // its progress after the stretch - oldProgress
    float values;       // the stretch's number of values
    float detune;
    float up; // bend range up and down, per unit of bend
    float down;
    float fine;
    float heldBend; // the bend without a bend lane
};

// What the key follows of both pitches share over a stretch of `values`
// values.
[[gnu::always_inline]] inline KeyFollowTerms
sharedKeyFollowTerms(const AM_VoiceSettings& s, const voiceData& d, uint32_t values)
{
    KeyFollowTerms shared{};
    shared.values = static_cast<float>(values);
    shared.detune = s.stackDetune[d.stackIndex & 7];
    shared.up = bendSemitones(s.bendUp) / 64.0f;
    shared.down = bendSemitones(s.bendDown) / 64.0f;
    shared.fine = s.fineTuneCents * 0.01f / 64.0f;
    shared.heldBend = d.controllers[1];
    return shared;
}

// The terms of the key follow of pitch i, from what the two share.
[[gnu::always_inline]] inline KeyFollowTerms pitchKeyFollowTerms(const KeyFollowTerms& shared,
                                                                 const voiceData& d,
                                                                 const float* oldProgress,
                                                                 int32_t i)
{
    KeyFollowTerms t = shared;
    const float pitch = i == 0 ? d.pitch1 : d.pitch2;
    t.glideStart = d.glideStart[i];
    t.glideSpan = pitch - d.glideStart[i];
    t.oldProgress = oldProgress[i];
    t.progressSpan = d.glideProgress[i] - oldProgress[i];
    return t;
}

// The terms of the key follow of both pitches over a stretch of `values`
// values (what the two share worked out once).
[[gnu::always_inline]] inline void keyFollowTerms(const AM_VoiceSettings& s, const voiceData& d,
                                                  const float* oldProgress, uint32_t values,
                                                  KeyFollowTerms* terms)
{
    const KeyFollowTerms shared = sharedKeyFollowTerms(s, d, values);
    for (int32_t i = 0; i < 2; ++i)
        terms[i] = pitchKeyFollowTerms(shared, d, oldProgress, i);
}

// The pressure's step per value toward target over a stretch of `values`
// values, capped by the controller smoothing.
float pressureStepOf(float target, float pressure, uint32_t smoothing, uint32_t values)
{
    const float cap = kPressureCaps[smoothing < 3 ? smoothing : 2];
    const float step = (target - pressure) / static_cast<float>(values);
    return step > cap ? cap : (step < -cap ? -cap : step);
}

// The key follow at the glide's progress `progress` with the bend value
// bendValue.
float keyFollowValue(const KeyFollowTerms& t, float progress, float bendValue)
{
    const float now = t.glideStart + t.glideSpan * progress;
    return (now + t.detune - 64.0f) / 64.0f + (bendValue >= 0.0f ? t.up : t.down) * bendValue +
           t.fine;
}

// Value `value` of source k at `at`, where the voice has the source's lane.
void putValue(float* const* out, int32_t sources, int32_t k, uint32_t at, float value)
{
    if (k < sources && out[k] && at < static_cast<uint32_t>(kModValuesPerChunk))
        out[k][at] = value;
}

// The values of the voice's sources at `at`, just before a stretch, where a
// later reader of the lanes interpolates from. In the order of the sources:
// the bend lane may be one of the voice's own, which the key follow reads.
void putStartValues(float* const* out, int32_t sources, uint32_t at, const voiceData& d,
                    float pressure, const KeyFollowTerms* terms, const float* bend)
{
    const auto bendValue = [&] { return bend ? bend[at] : d.controllers[1]; };
    putValue(out, sources, 0, at, d.gain * d.gain);
    putValue(out, sources, 1, at, d.velocity);
    putValue(out, sources, 2, at, pressure);
    putValue(out, sources, 3, at, keyFollowValue(terms[0], terms[0].oldProgress, bendValue()));
    putValue(out, sources, 4, at, keyFollowValue(terms[1], terms[1].oldProgress, bendValue()));
    putValue(out, sources, 5, at, d.alternate);
    putValue(out, sources, 6, at, d.random);
    putValue(out, sources, 7, at, d.stackSpread);
}

// The key follow of values i .. i + 3 of a stretch: the glide's progress
// at each value's share of the stretch, the glided pitch, the bend (from
// the lane's values at `at` .. at + 3, or the held bend) and the fine
// tune, each operation that of the value-by-value form.
__m128 keyFollowValues(const KeyFollowTerms& t, uint32_t i, const float* bendAt)
{
    const float first = static_cast<float>(i + 1);
    const __m128 counts = _mm_setr_ps(first, static_cast<float>(i + 2), static_cast<float>(i + 3),
                                      static_cast<float>(i + 4));
    const __m128 share = _mm_div_ps(counts, _mm_set1_ps(t.values));
    const __m128 progress =
        _mm_add_ps(_mm_set1_ps(t.oldProgress), _mm_mul_ps(_mm_set1_ps(t.progressSpan), share));
    const __m128 now =
        _mm_add_ps(_mm_set1_ps(t.glideStart), _mm_mul_ps(_mm_set1_ps(t.glideSpan), progress));
    const __m128 bend = bendAt ? _mm_loadu_ps(bendAt) : _mm_set1_ps(t.heldBend);
    const __m128 rising = _mm_cmpge_ps(bend, _mm_setzero_ps());
    const __m128 range = _mm_or_ps(_mm_and_ps(rising, _mm_set1_ps(t.up)),
                                   _mm_andnot_ps(rising, _mm_set1_ps(t.down)));
    const __m128 pitch = _mm_div_ps(
        _mm_sub_ps(_mm_add_ps(now, _mm_set1_ps(t.detune)), _mm_set1_ps(64.0f)), _mm_set1_ps(64.0f));
    return _mm_add_ps(_mm_add_ps(pitch, _mm_mul_ps(range, bend)), _mm_set1_ps(t.fine));
}

// Whether the n values from `values` (null: the held bend, one value) are
// one value bit for bit.
bool holdsOneValue(const float* values, uint32_t n)
{
    if (!values || n == 0)
        return true;
    const __m128i first = _mm_set1_epi32(std::bit_cast<int32_t>(values[0]));
    __m128i same = _mm_set1_epi32(-1);
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4)
        same =
            _mm_and_si128(same, _mm_cmpeq_epi32(_mm_castps_si128(_mm_loadu_ps(values + i)), first));
    bool equal = _mm_movemask_epi8(same) == 0xFFFF;
    for (; i < n && equal; ++i)
        equal = std::bit_cast<int32_t>(values[i]) == std::bit_cast<int32_t>(values[0]);
    return equal;
}

// The key follow of the first `count` values of a stretch (count a multiple
// of four) into `to`, with the bend from `bend` on (null: the held bend);
// bendHeld: the bend holds one value over them. When the glide stands still
// too (a progress span of 0 adds the same zero to the old progress at every
// value's share), every value comes out as the first: worked out once.
[[gnu::always_inline]] inline void keyFollowStretch(float* to, const KeyFollowTerms& t,
                                                    uint32_t count, const float* bend,
                                                    bool bendHeld)
{
    if (bendHeld && t.progressSpan == 0.0f)
    {
        const __m128 value = keyFollowValues(t, 0, bend);
        for (uint32_t i = 0; i < count; i += 4)
            _mm_storeu_ps(to + i, value);
        return;
    }
    for (uint32_t i = 0; i < count; i += 4)
        _mm_storeu_ps(to + i, keyFollowValues(t, i, bend ? bend + i : nullptr));
}

// Whether the key follow over a stretch of `count` values may take its
// constant form: longer than one block (one block costs the same either
// way) and one bend value over it.
bool keyFollowBendHeld(const float* bend, uint32_t count)
{
    return count > 4 && holdsOneValue(bend, count);
}

// The eight lanes from `to` on (each kModValuesPerChunk floats after the one
// before), Values values of one value each: lanes 0 .. 3 take the values of
// `low`, lanes 4 .. 7 those of `high`.
template <uint32_t Values>
[[gnu::always_inline]] inline void fillEightLanes(float* to, __m128 low, __m128 high)
{
    static_assert(Values % 4 == 0 && Values <= kModValuesPerChunk);
    const __m128 each[8] = {_mm_shuffle_ps(low, low, 0x00),   _mm_shuffle_ps(low, low, 0x55),
                            _mm_shuffle_ps(low, low, 0xAA),   _mm_shuffle_ps(low, low, 0xFF),
                            _mm_shuffle_ps(high, high, 0x00), _mm_shuffle_ps(high, high, 0x55),
                            _mm_shuffle_ps(high, high, 0xAA), _mm_shuffle_ps(high, high, 0xFF)};
    for (int32_t k = 0; k < 8; ++k)
        for (uint32_t i = 0; i < Values; i += 4)
            _mm_storeu_ps(to + static_cast<ptrdiff_t>(k) * kModValuesPerChunk + i, each[k]);
}

// fillEightLanes for `values` values, a multiple of four up to a chunk.
void fillEightLanes(float* to, uint32_t values, __m128 low, __m128 high)
{
    switch (values)
    {
        case 4:
            fillEightLanes<4>(to, low, high);
            break;
        case 8:
            fillEightLanes<8>(to, low, high);
            break;
        case 12:
            fillEightLanes<12>(to, low, high);
            break;
        default:
            fillEightLanes<kModValuesPerChunk>(to, low, high);
            break;
    }
}

} // namespace

// Lanes 1 .. 23 from the first usage word, 24 .. 46 from the second (the
// low 23 bits of each word's float).
uint64_t AM_VoiceCircuit::lanesInUse(const AM_ProcessContext* context)
{
    const uint32_t first = std::bit_cast<uint32_t>(context->modUsage[0]) & 0x7FFFFFu;
    const uint32_t second = std::bit_cast<uint32_t>(context->modUsage[1]) & 0x7FFFFFu;
    return (uint64_t{first} << 1) | (uint64_t{second} << 24);
}

// The lanes after the voice's own sources that are in use (lanes past the
// last flagged one have no activity bit: logged once).
void AM_VoiceCircuit::planLaterLanes(const AM_ProcessContext* context)
{
    const auto total = static_cast<int32_t>(context->modSourceCount);
    const int32_t from = laterLanesFrom();
    if (std::max(from, kLastFlaggedLane + 1) < total && !laneOverflowReported)
    {
        laneOverflowReported = true;
        AM_STD::log("Oi, no activity status for ModBuffer %d\n",
                    std::max(from, kLastFlaggedLane + 1));
    }
    const int32_t end = std::min(total, kLastFlaggedLane + 1);
    // The bits of lanes from .. end - 1 (end is at most 47).
    laterLanes = from < end ? lanesInUse(context) & ~((uint64_t{1} << from) - 1u) &
                                  ((uint64_t{1} << end) - 1u)
                            : 0u;
}

void AM_VoiceCircuit::restoreLanes(const voiceData& d, uint64_t lanes, uint32_t first,
                                   uint32_t last, AM_ProcessContext* context)
{
    uint64_t pending = lanes;
    if (!context->modValues || pending == 0)
        return;
    float* const values = context->modValues + 4 * static_cast<size_t>(first);
    float* const current = context->modCurrentValues;
    const uint32_t count = 4 * first <= last ? last + 1 - 4 * first : 0u;
    const auto restore = [&](auto fill)
    {
        for (; pending != 0; pending &= pending - 1u)
        {
            const auto l = static_cast<uint32_t>(std::countr_zero(pending));
            const float saved = d.savedLanes[l];
            fill(values + static_cast<size_t>(l) * kModValuesPerChunk, saved);
            if (current)
                current[l] = saved;
        }
    };
    // A whole chunk, the usual stretch, with the fill's length fixed.
    if (count == kModValuesPerChunk)
        restore([](float* to, float value) { fillValues(to, kModValuesPerChunk, value); });
    else
        restore([count](float* to, float value) { fillValues(to, count, value); });
}

// rampControllers when all four controllers are at (or within a snap of)
// their channel's values and the four lanes exist, the usual case: each
// then holds target + 0 clamped to its range, as holdRamp gives it, for
// the four controllers at once. False, with nothing done, otherwise.
bool AM_VoiceCircuit::holdControllers(voiceData& d, const ChannelData& ch, uint32_t first,
                                      uint32_t blocks, AM_ProcessContext* context,
                                      int32_t wheelLane)
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 target = _mm_loadu_ps(ch.controllers);
    const __m128 distance = _mm_andnot_ps(sign, _mm_sub_ps(target, _mm_loadu_ps(d.controllers)));
    const uint32_t start = 4 * first;
    const uint32_t end = std::min(4 * (first + blocks), static_cast<uint32_t>(kModValuesPerChunk));
    float* const out = lane(context, wheelLane);
    if (_mm_movemask_ps(_mm_cmplt_ps(distance, _mm_set1_ps(kSnapDistance))) != 0xF || !out ||
        !lane(context, wheelLane + 3) || blocks == 0)
        return false;
    // c + step with a step of +0, then the clamp to low .. 1.
    const __m128 held =
        clampRamp(_mm_add_ps(target, _mm_setzero_ps()), _mm_setr_ps(0.0f, -1.0f, 0.0f, 0.0f));
    // What the controller keeps: its target again unless the clamp moved it.
    const __m128 back =
        _mm_cmplt_ps(_mm_andnot_ps(sign, _mm_sub_ps(target, held)), _mm_set1_ps(kSnapDistance));
    const __m128 kept = _mm_or_ps(_mm_and_ps(back, target), _mm_andnot_ps(back, held));
    _mm_storeu_ps(d.controllers, kept);
    _mm_storeu_ps(d.controllerSteps, _mm_setzero_ps());
    const __m128 each[4] = {_mm_shuffle_ps(held, held, 0x00), _mm_shuffle_ps(held, held, 0x55),
                            _mm_shuffle_ps(held, held, 0xAA), _mm_shuffle_ps(held, held, 0xFF)};
    if (start == 0 && end == kModValuesPerChunk)
    {
        // A whole chunk, the usual stretch: each lane four vectors of its
        // controller's value.
        for (int32_t k = 0; k < 4; ++k)
            for (int32_t i = 0; i < kModValuesPerChunk; i += 4)
                _mm_storeu_ps(out + static_cast<ptrdiff_t>(k) * kModValuesPerChunk + i, each[k]);
    }
    else if (end == start + 4)
    {
        // One block (a chunk of a 16-sample period): one vector a lane.
        for (int32_t k = 0; k < 4; ++k)
            _mm_storeu_ps(out + static_cast<ptrdiff_t>(k) * kModValuesPerChunk + start, each[k]);
    }
    else
    {
        alignas(16) float fill[4];
        _mm_store_ps(fill, held);
        for (int32_t k = 0; k < 4 && start < end; ++k)
            fillValues(out + static_cast<size_t>(k) * kModValuesPerChunk + start, end - start,
                       fill[k]);
    }
    if (context->modCurrentValues)
        _mm_storeu_ps(context->modCurrentValues + wheelLane, kept);
    return true;
}

// Ramps the ModWheel, PitchBend, A and B of the voice's channel into the
// four lanes from the "ModWheel" lane.
void AM_VoiceCircuit::rampControllers(voiceData& d, uint32_t first, uint32_t blocks,
                                      AM_ProcessContext* context)
{
    const ChannelData& ch = channels[d.channel & 15];
    const float values = 4.0f * static_cast<float>(blocks);
    const int32_t wheelLane = settings().modWheelLane;
    float* const current = context->modCurrentValues;
    if (holdControllers(d, ch, first, blocks, context, wheelLane))
        return;
    const uint32_t rampMode = context->rampMode();
    for (int32_t k = 0; k < 4; ++k)
    {
        const float target = ch.controllers[k];
        float c = d.controllers[k];
        float step = d.controllerSteps[k];
        const float distance = target - c;
        if (distance == 0.0f || std::fabs(distance) < kSnapDistance)
        {
            c = target;
            step = 0.0f;
        }
        else if (rampMode == 2)
        {
            // A step left from a ramp the other way would move away.
            if ((step > 0.0f) != (distance > 0.0f))
                step = 0.0f;
            // A bend's swing past a distance of 1.05 (the bend spans -1 to
            // 1) arrives within the chunk, as a jump of 1.05 does, rather than
            // slowing down again.
            const float scale = (1.05f - std::fmin(std::fabs(distance), 1.05f)) * 0.5f;
            const float divisor = scale * scale;
            const float fresh = divisor > 0.0f
                                    ? distance * 12.0f * context->sampleRateInverse / divisor
                                    : distance / values;
            if (std::fabs(fresh) > std::fabs(step))
                step = fresh;
            const float end = c + values * step;
            if (end != target &&
                ((distance > 0.0f && end > target) || (distance < 0.0f && end < target)))
                step = distance / values;
        }
        else if (rampMode == 1)
        {
            step = 0.3f * distance / values;
        }
        else
        {
            step = distance / values;
        }

        const float low = k == 1 ? -1.0f : 0.0f;
        float* out = lane(context, wheelLane + k);
        if (step == 0.0f)
            holdRamp(out, first, blocks, low, c, step);
        else
            rampValues(out, first, blocks, low, c, step);
        if (std::fabs(target - c) < kSnapDistance)
            c = target;
        d.controllers[k] = c;
        d.controllerSteps[k] = step;
        if (out && current)
            current[wheelLane + k] = c;
    }
}

// Glide of pitch 1 and pitch 2: a call over n blocks adds 4 (n T) / t^3 to
// the progress (T one sample's time, t the glide time), in proportion to
// the time it covers, so that a glide lasts as long whatever the chunks
// the host's blocks make (a whole chunk of 4 blocks adds 4 (4 T) / t^3).
void AM_VoiceCircuit::advanceGlide(voiceData& d, int32_t v, uint32_t blocks,
                                   AM_ProcessContext* context, float* oldProgress)
{
    AM_VoiceSettings& s = settings();
    ChannelData& ch = channels[d.channel & 15];
    float scale = 1.0f;
    if (s.glideScale && s.glideScaleCount > 0)
        scale = 1.0f + 0.9f * s.glideScale[v % s.glideScaleCount];
    for (int32_t i = 0; i < 2; ++i)
    {
        oldProgress[i] = d.glideProgress[i];
        const float pitch = i == 0 ? d.pitch1 : d.pitch2;
        float t = (i == 0 ? s.glide : s.glide + s.glide2) * 0.01f;
        t = (t > 0.0f ? t : 0.0f) * scale;
        float& progress = d.glideProgress[i];
        if (!(t > 0.0f))
        {
            // No glide: the pitch is there from the first value on.
            progress = 1.0f;
            oldProgress[i] = 1.0f;
        }
        else if (progress < 1.0f)
        {
            const auto n = static_cast<float>(blocks);
            float increase = kGlideBlocks * (n * context->sampleRateInverse) / (t * t * t);
            if (s.glideMode == 1)
            {
                const float difference = std::fabs(pitch - d.glideStart[i]) / 64.0f * kRateScale;
                increase = difference > 0.0f ? increase / difference : 1.0f;
            }
            progress = progress + increase < 1.0f ? progress + increase : 1.0f;
        }
        if (ch.lastVoice == v)
            ch.lastPitch[i] = d.glideStart[i] + (pitch - d.glideStart[i]) * progress;
    }
}

void AM_VoiceCircuit::markOwnLanesActive(bool audible, AM_ProcessContext* context)
{
    uint32_t* activity = context->laneActivity;
    if (!activity)
        return;
    const int32_t first = settings().firstLane;
    const int32_t end =
        std::min(first + ownLaneCount(), static_cast<int32_t>(context->modSourceCount));
    for (int32_t l = std::max(first, 0); l < end; ++l)
        activity[l] = audible ? 1u : 0u;
}

void AM_VoiceCircuit::writeVoiceSources(voiceData& d, uint32_t first, uint32_t blocks,
                                        AM_ProcessContext* context, const float* oldProgress)
{
    const AM_VoiceSettings& s = settings();
    const int32_t sources = ownLaneCount();
    float* out[kVoiceSources] = {};
    float* const base = lane(context, s.firstLane);
    if (base && lane(context, s.firstLane + sources - 1))
    {
        // Every source's lane in the bus, the usual layout: one after the other.
        for (int32_t k = 0; k < sources; ++k)
            out[k] = base + static_cast<size_t>(k) * kModValuesPerChunk;
    }
    else
    {
        for (int32_t k = 0; k < sources; ++k)
            out[k] = lane(context, s.firstLane + k);
    }
    const uint32_t values = 4 * blocks;
    const uint32_t start = 4 * first;
    // The values go into the lanes after they are all worked out, unless the
    // bend lane is one of the voice's own: then each is written where the key
    // follow of the same value may read it.
    const int32_t bendLane = s.modWheelLane + 1;
    const bool interleaved = bendLane >= s.firstLane && bendLane < s.firstLane + sources;
    if (!interleaved && start + values <= static_cast<uint32_t>(kModValuesPerChunk))
    {
        writeSourcesInChunk(d, out, start, values, context, oldProgress);
        return;
    }
    // Where the values that change go: straight into their lanes when the
    // stretch lies inside the chunk and the key follow reads none of them,
    // else through perValue.
    const bool direct =
        !interleaved && start + std::min(values, static_cast<uint32_t>(kModValuesPerChunk)) <=
                            static_cast<uint32_t>(kModValuesPerChunk);
    float perValue[kVoiceSources][kModValuesPerChunk];
    float* into[kVoiceSources];
    for (int32_t k = 0; k < kVoiceSources; ++k)
        into[k] = direct && k < sources && out[k] ? out[k] + start : perValue[k];
    const uint32_t count =
        voiceSourceValues(d, first, blocks, context, oldProgress, out, interleaved, into);
    const uint32_t inside = start < static_cast<uint32_t>(kModValuesPerChunk)
                                ? std::min(count, static_cast<uint32_t>(kModValuesPerChunk) - start)
                                : 0u;
    const float constant[kVoiceSources] = {0.0f, d.velocity,  0.0f,     0.0f,
                                           0.0f, d.alternate, d.random, d.stackSpread};
    for (int32_t k = 0; k < sources && !interleaved; ++k)
    {
        if (!out[k])
            continue;
        float* to = out[k] + start;
        if (k == 1 || k >= 5)
            fillValues(to, inside, constant[k]);
        else if (into[k] != to)
            std::copy(perValue[k], perValue[k] + inside, to);
    }

    const uint32_t last = start + values - 1;
    for (int32_t k = 0; k < sources; ++k)
    {
        const int32_t laneIndex = s.firstLane + k;
        if (!out[k] || last >= static_cast<uint32_t>(kModValuesPerChunk))
            continue;
        if (laneIndex >= 0 && laneIndex < voiceData::kLanes)
            d.savedLanes[laneIndex] = out[k][last];
        if (context->modCurrentValues)
            context->modCurrentValues[laneIndex] = out[k][last];
    }
}

void AM_VoiceCircuit::holdSourcesInChunk(voiceData& d, float* to, uint32_t values,
                                         AM_ProcessContext* context, const float* oldProgress,
                                         const float* bendFrom, float pressureStep)
{
    const AM_VoiceSettings& s = settings();
    // A silent voice's gain of 0 stays at +0 with no step, as the fade leaves
    // it (its square is +0 at every value); the pressure moves by its step of
    // +0 or -0 once.
    if (d.gain == 0.0f)
    {
        d.gain = 0.0f;
        d.fadeStep = 0.0f;
    }
    d.pressure += pressureStep;
    // The key follows' first values, which are every value. Their progress
    // at the first value's share of the stretch is the old progress plus the
    // span times the share; with a span of +0 or -0 and a share above 0 that
    // product is the span itself.
    const KeyFollowTerms shared = sharedKeyFollowTerms(s, d, values);
    const float bendValue = bendFrom ? bendFrom[0] : shared.heldBend;
    float follow[2];
    for (int32_t i = 0; i < 2; ++i)
    {
        const KeyFollowTerms t = pitchKeyFollowTerms(shared, d, oldProgress, i);
        follow[i] = keyFollowValue(t, t.oldProgress + t.progressSpan, bendValue);
    }
    const __m128 low = _mm_setr_ps(d.gain * d.gain, d.velocity, d.pressure, follow[0]);
    const __m128 high = _mm_setr_ps(follow[1], d.alternate, d.random, d.stackSpread);
    fillEightLanes(to, values, low, high);
    _mm_storeu_ps(d.savedLanes + s.firstLane, low);
    _mm_storeu_ps(d.savedLanes + s.firstLane + 4, high);
    if (float* current = context->modCurrentValues)
    {
        _mm_storeu_ps(current + s.firstLane, low);
        _mm_storeu_ps(current + s.firstLane + 4, high);
    }
}

void AM_VoiceCircuit::writeSourcesInChunk(voiceData& d, float* const* out, uint32_t start,
                                          uint32_t values, AM_ProcessContext* context,
                                          const float* oldProgress)
{
    const AM_VoiceSettings& s = settings();
    const ChannelData& ch = channels[d.channel & 15];
    const float* bend = lane(context, s.modWheelLane + 1);
    const float pressureStep =
        pressureStepOf(ch.pressure[(s.priority == kHighest ? d.key2 : d.key1) & 127], d.pressure,
                       context->rampMode(), values);
    const float* const bendFrom = bend ? bend + start : nullptr;
    const bool eightLanes =
        out[0] && out[kVoiceSources - 1] && s.firstLane + kVoiceSources <= voiceData::kLanes;
    if (start == 0 && eightLanes && d.fadeStep == 0.0f && d.gain >= 0.0f && pressureStep == 0.0f &&
        d.glideProgress[0] - oldProgress[0] == 0.0f &&
        d.glideProgress[1] - oldProgress[1] == 0.0f && holdsOneValue(bendFrom, values))
    {
        holdSourcesInChunk(d, out[0], values, context, oldProgress, bendFrom, pressureStep);
        return;
    }

    KeyFollowTerms terms[2];
    keyFollowTerms(s, d, oldProgress, values, terms);
    if (start > 0)
        putStartValues(out, kVoiceSources, start - 1, d, d.pressure, terms, bend);

    // The gain and the pressure move value by value; without a lane they
    // still move, into scratch.
    float scratch[2][kModValuesPerChunk];
    float* const gains = out[0] ? out[0] + start : scratch[0];
    float* const pressures = out[2] ? out[2] + start : scratch[1];
    gainValues(gains, values, d.gain, d.fadeStep);
    pressureValues(pressures, values, d.pressure, pressureStep);
    const bool bendHeld = keyFollowBendHeld(bendFrom, values);
    for (int32_t p = 0; p < 2; ++p)
        if (float* to = out[3 + p])
            keyFollowStretch(to + start, terms[p], values, bendFrom, bendHeld);
    // The constant sources, each with its fill inline.
    const auto fillConstant = [&](int32_t k, float value)
    {
        if (out[k])
            fillValues(out[k] + start, values, value);
    };
    fillConstant(1, d.velocity);
    fillConstant(5, d.alternate);
    fillConstant(6, d.random);
    fillConstant(7, d.stackSpread);

    const uint32_t last = start + values - 1;
    if (eightLanes)
    {
        // All eight lanes, one after the other: their last values four at a
        // time.
        const __m128 low = _mm_setr_ps(out[0][last], out[1][last], out[2][last], out[3][last]);
        const __m128 high = _mm_setr_ps(out[4][last], out[5][last], out[6][last], out[7][last]);
        _mm_storeu_ps(d.savedLanes + s.firstLane, low);
        _mm_storeu_ps(d.savedLanes + s.firstLane + 4, high);
        if (float* current = context->modCurrentValues)
        {
            _mm_storeu_ps(current + s.firstLane, low);
            _mm_storeu_ps(current + s.firstLane + 4, high);
        }
        return;
    }
    for (int32_t k = 0; k < kVoiceSources; ++k)
    {
        if (!out[k])
            continue;
        const int32_t laneIndex = s.firstLane + k;
        if (laneIndex >= 0 && laneIndex < voiceData::kLanes)
            d.savedLanes[laneIndex] = out[k][last];
        if (context->modCurrentValues)
            context->modCurrentValues[laneIndex] = out[k][last];
    }
}

uint32_t AM_VoiceCircuit::voiceSourceValues(voiceData& d, uint32_t first, uint32_t blocks,
                                            AM_ProcessContext* context, const float* oldProgress,
                                            float* const* out, bool interleaved,
                                            float* const* perValue)
{
    const AM_VoiceSettings& s = settings();
    const ChannelData& ch = channels[d.channel & 15];
    const int32_t sources = ownLaneCount();
    const float* bend = lane(context, s.modWheelLane + 1);
    const uint32_t values = 4 * blocks;
    const uint32_t start = 4 * first;
    KeyFollowTerms terms[2];
    keyFollowTerms(s, d, oldProgress, values, terms);
    auto bendAt = [&](uint32_t at) {
        return bend && at < static_cast<uint32_t>(kModValuesPerChunk) ? bend[at] : d.controllers[1];
    };
    const float pressureStep =
        pressureStepOf(ch.pressure[(s.priority == kHighest ? d.key2 : d.key1) & 127], d.pressure,
                       context->rampMode(), values);

    float gain = d.gain;
    float fadeStep = d.fadeStep;
    float pressure = d.pressure;
    auto put = [&](int32_t k, uint32_t at, float value) { putValue(out, sources, k, at, value); };
    if (start > 0)
        putStartValues(out, sources, start - 1, d, pressure, terms, bend);
    const uint32_t count = std::min(values, static_cast<uint32_t>(kModValuesPerChunk));
    // Without the bend among the voice's own lanes (the usual layout) the
    // key follow reads nothing this loop writes: four values at a time.
    const bool together =
        !interleaved && start + count <= static_cast<uint32_t>(kModValuesPerChunk);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t at = start + i;
        const float share = static_cast<float>(i + 1) / static_cast<float>(values);
        perValue[0][i] = gain * gain;
        gain -= fadeStep;
        if (gain <= 0.0f)
        {
            gain = 0.0f;
            fadeStep = 0.0f;
        }
        pressure += pressureStep;
        perValue[2][i] = pressure;
        if (together)
            continue;
        if (interleaved)
        {
            put(0, at, perValue[0][i]);
            put(2, at, pressure);
        }
        for (int32_t p = 0; p < 2; ++p)
        {
            perValue[3 + p][i] = keyFollowValue(
                terms[p], terms[p].oldProgress + terms[p].progressSpan * share, bendAt(at));
            if (interleaved)
                put(3 + p, at, perValue[3 + p][i]);
        }
        if (interleaved)
        {
            put(1, at, d.velocity);
            put(5, at, d.alternate);
            put(6, at, d.random);
            put(7, at, d.stackSpread);
        }
    }
    const float* const bendFrom = bend ? bend + start : nullptr;
    const bool bendHeld = together && keyFollowBendHeld(bendFrom, count);
    for (int32_t p = 0; together && p < 2; ++p)
        keyFollowStretch(perValue[3 + p], terms[p], count, bendFrom, bendHeld);
    d.gain = gain;
    d.fadeStep = fadeStep;
    d.pressure = pressure;
    return count;
}
