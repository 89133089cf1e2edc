// The voice-major rows of the batch loop: what the group's calls computed
// before their samples copied into the rows (voice v in lane v of each),
// the noise of the calls made into them, and the rows' results copied back
// into the calls and voice states. Runs of consecutive values are turned
// from voice by voice into row by row eight (or four) at a time in
// registers. Included once per Highway target by the batch loop.
#if defined(QUINTAR_OSC_BATCH_ROWS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUINTAR_OSC_BATCH_ROWS_INL_H_
#undef QUINTAR_OSC_BATCH_ROWS_INL_H_
#else
#define QUINTAR_OSC_BATCH_ROWS_INL_H_
#endif

#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "modules/Quintar_OscBatchMath-inl.h"
#include "modules/Quintar_OscCores.h"
#include "modules/Quintar_OscSourceList.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace Quintar_OscBatchKernel
{
namespace HWY_NAMESPACE
{

namespace C = Quintar_OscCores;
using Quintar_OscVoice::Call;

#if HWY_TARGET == HWY_AVX2

// The 8 x 8 block in[k][0 .. 7] turned over: out[j][k] = in[k][j].
HWY_INLINE void Transpose8(const float* const* in, size_t offset, float* const* out,
                           size_t outOffset)
{
    __m256 r[8];
    for (size_t k = 0; k < 8; ++k)
        r[k] = _mm256_loadu_ps(in[k] + offset);
    __m256 t[8];
    for (size_t k = 0; k < 4; ++k)
    {
        t[2 * k] = _mm256_unpacklo_ps(r[2 * k], r[2 * k + 1]);
        t[2 * k + 1] = _mm256_unpackhi_ps(r[2 * k], r[2 * k + 1]);
    }
    __m256 u[8];
    for (size_t h = 0; h < 2; ++h)
    {
        const size_t b = 4 * h;
        u[b] = _mm256_shuffle_ps(t[b], t[b + 2], _MM_SHUFFLE(1, 0, 1, 0));
        u[b + 1] = _mm256_shuffle_ps(t[b], t[b + 2], _MM_SHUFFLE(3, 2, 3, 2));
        u[b + 2] = _mm256_shuffle_ps(t[b + 1], t[b + 3], _MM_SHUFFLE(1, 0, 1, 0));
        u[b + 3] = _mm256_shuffle_ps(t[b + 1], t[b + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
    for (size_t j = 0; j < 4; ++j)
    {
        _mm256_storeu_ps(out[j] + outOffset, _mm256_permute2f128_ps(u[j], u[j + 4], 0x20));
        _mm256_storeu_ps(out[j + 4] + outOffset, _mm256_permute2f128_ps(u[j], u[j + 4], 0x31));
    }
}

#endif

#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3

// The 4 x 4 block in[k][0 .. 3] turned over: out[j][k] = in[k][j] (with
// AVX2 also four values of eight voices, as two such blocks).
HWY_INLINE void Transpose4(const float* const* in, size_t offset, float* const* out,
                           size_t outOffset)
{
    __m128 r[4];
    for (size_t k = 0; k < 4; ++k)
        r[k] = _mm_loadu_ps(in[k] + offset);
    _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
    for (size_t j = 0; j < 4; ++j)
        _mm_storeu_ps(out[j] + outOffset, r[j]);
}

#endif

// rows[i][v] = from[v][i] for the n values i of every lane v (n a multiple
// of 4, as every run of values the rows take is).
HWY_INLINE void ToRows(Row* rows, const float* const* from, int32_t n, size_t lanes)
{
    int32_t i = 0;
#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
    const auto block = static_cast<int32_t>(lanes);
    float* out[kMaxWidth] = {};
    for (; i + block <= n; i += block)
    {
        for (int32_t j = 0; j < block; ++j)
            out[j] = rows[i + j];
#if HWY_TARGET == HWY_AVX2
        Transpose8(from, static_cast<size_t>(i), out, 0);
#else
        Transpose4(from, static_cast<size_t>(i), out, 0);
#endif
    }
#endif
#if HWY_TARGET == HWY_AVX2
    // Every count is a multiple of 4: four values left over go as a 4 x 4
    // block for each half of the voices.
    for (; i < n; i += 4)
    {
        for (int32_t j = 0; j < 4; ++j)
            out[j] = rows[i + j];
        for (size_t half = 0; half < 8; half += 4)
            Transpose4(from + half, static_cast<size_t>(i), out, half);
    }
#else
    for (; i < n; ++i)
        for (size_t v = 0; v < lanes; ++v)
            rows[i][v] = from[v][i];
#endif
}

// to[v][i] = rows[i][v] for the n values i of the first count lanes (one
// copy for every run a group takes back, out of line).
HWY_NOINLINE void FromRows(float* const* to, const Row* rows, int32_t n, int32_t count,
                           [[maybe_unused]] size_t lanes)
{
    int32_t i = 0;
#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
    if (count == static_cast<int32_t>(lanes))
    {
        const auto block = static_cast<int32_t>(lanes);
        const float* in[kMaxWidth] = {};
        for (; i + block <= n; i += block)
        {
            for (int32_t j = 0; j < block; ++j)
                in[j] = rows[i + j];
#if HWY_TARGET == HWY_AVX2
            Transpose8(in, 0, to, static_cast<size_t>(i));
#else
            Transpose4(in, 0, to, static_cast<size_t>(i));
#endif
        }
#if HWY_TARGET == HWY_AVX2
        for (; i < n; i += 4)
        {
            for (int32_t j = 0; j < 4; ++j)
                in[j] = rows[i + j];
            for (size_t half = 0; half < 8; half += 4)
                Transpose4(in, half, to + half, static_cast<size_t>(i));
        }
#endif
    }
#endif
    for (; i < n; ++i)
        for (int32_t v = 0; v < count; ++v)
            to[v][i] = rows[i][v];
}

template <typename T>
HWY_INLINE const float* FloatsOf(const T& value)
{
    return reinterpret_cast<const float*>(&value);
}

template <typename T>
HWY_INLINE float* FloatsOf(T& value)
{
    return reinterpret_cast<float*>(&value);
}

// The noise of the group's calls, voice by voice in the lanes, by the
// operations of the voice's own noise maker. Where the voices' pink-noise
// counters differ in their row sequence, each call makes its noise itself.
// Kept: the group's voice states are as the last group took them back (see
// keptInRows), whose pink-noise state the workspace then still holds when
// the last group made its noise together.
void makeGroupNoise(Call* const* calls, int32_t count, size_t lanes, int32_t samples, bool kept,
                    Workspace& w)
{
    const uint32_t counter = calls[0]->v->whiteRowCounter;
    bool together = true;
    for (int32_t v = 1; v < count; ++v)
        together = together && (calls[v]->v->whiteRowCounter - counter) % 256u == 0;
    if (!together)
    {
        const float* white[kMaxWidth];
        const float* pink[kMaxWidth];
        for (size_t v = 0; v < lanes; ++v)
        {
            const Quintar_OscVoiceState& s = *calls[static_cast<int32_t>(v) < count ? v : 0]->v;
            white[v] = s.whiteNoise;
            pink[v] = s.pinkNoise;
        }
        for (int32_t v = 0; v < count; ++v)
            Quintar_OscVoice::makeNoise(*calls[v]);
        ToRows(w.white, white, samples, lanes);
        ToRows(w.pink, pink, samples, lanes);
        w.noiseKept = false;
        return;
    }
    const D d;
    const DU du;
    constexpr int32_t kRows = Workspace::kPinkRows;
    static_assert(sizeof(Quintar_OscVoiceState::pinkRows) == kRows * sizeof(float));
    alignas(32) uint32_t words[kMaxWidth];
    Row* rows = w.pinkRows;
    Row& accumulator = w.pinkAccumulator;
    Row& previous = w.previousWhite;
    const bool rowsKept = kept && w.noiseKept;
    for (size_t v = 0; v < lanes; ++v)
    {
        const Call& c = *calls[static_cast<int32_t>(v) < count ? v : 0];
        words[v] = c.noiseWord;
        if (rowsKept)
            continue;
        for (int32_t j = 0; j < kRows; ++j)
            rows[j][v] = c.v->pinkRows[j];
        accumulator[v] = c.v->pinkAccumulator;
        previous[v] = c.v->previousWhite;
    }
    auto x = hn::Load(du, words);
    V sum = Get(accumulator);
    V white = Get(previous);
    V acc = sum;
    for (int32_t i = 0; i < samples; ++i)
    {
        x = hn::Sub(hn::Mul(x, hn::Set(du, 1645983751u)), hn::Set(du, 483207709u));
        const V next = hn::Sub(
            hn::BitCast(d, hn::Or(hn::And(x, hn::Set(du, 0x7FFFFFu)), hn::Set(du, 0x40000000u))),
            Constant(3.0f));
        const int32_t row = std::countr_zero(((counter + static_cast<uint32_t>(i)) % 256u) + 1u);
        sum = hn::Sub(hn::Add(hn::Sub(acc, white), next), Get(rows[row]));
        Put(rows[row], next);
        white = next;
        Put(w.white[i], white);
        Put(w.pink[i], hn::Mul(Constant(0.125f), sum));
        acc = hn::Mul(Constant(0.99f), sum);
    }
    Put(accumulator, acc);
    Put(previous, white);
    for (int32_t v = 0; v < count; ++v)
    {
        Quintar_OscVoiceState& s = *calls[v]->v;
        for (int32_t j = 0; j < kRows; ++j)
            s.pinkRows[j] = rows[j][v];
        s.pinkAccumulator = accumulator[v];
        s.previousWhite = previous[v];
        s.whiteRowCounter += static_cast<uint32_t>(samples);
    }
    w.noiseKept = true;
}

// The rows of oscillator lane L's settings after the increment, in the
// order of the settings' vectors.
HWY_INLINE void settingRows(OscillatorRows& o, Row* (&rows)[8 + 2 * C::kShapeCoefficients])
{
    Row* const plain[] = {&o.phaseScale,  &o.linearScale, &o.relativeScale, &o.fmScale,
                          &o.phaseOffset, &o.windowA,     &o.windowB,       &o.windowC};
    for (int32_t f = 0; f < 8; ++f)
        rows[f] = plain[f];
    for (int32_t i = 0; i < C::kShapeCoefficients; ++i)
    {
        rows[8 + i] = &o.shape[i];
        rows[8 + C::kShapeCoefficients + i] = &o.shapeDelta[i];
    }
}

// The oscillator settings of calls that each hold their own, lane L of
// each into the rows of oscillator lane L.
void loadOwnSettings(const Call* const* group, size_t lanes, Workspace& w)
{
    const float* from[kMaxWidth] = {};
    // The settings' vectors, four lanes each, turned over: row 4 f + L is
    // lane L of vector f.
    constexpr auto kSettingsFloats = static_cast<int32_t>(sizeof(C::OscillatorSettings::increment) *
                                                          (9 + 2 * C::kShapeCoefficients) / 4);
    for (size_t v = 0; v < lanes; ++v)
        from[v] = FloatsOf(Quintar_OscVoice::settingsOf(*group[v]).oscillator);
    ToRows(w.scratch, from, kSettingsFloats, lanes);
    for (int32_t L = 0; L < kLiveLanes; ++L)
    {
        OscillatorRows& o = w.oscillator[L];
        // The increment is each call's own (a lender's is the lender's).
        for (size_t v = 0; v < lanes; ++v)
            o.increment[v] = FloatsOf(group[v]->oscillator.increment)[L];
        Row* rows[8 + 2 * C::kShapeCoefficients];
        settingRows(o, rows);
        for (int32_t f = 0; f < 8 + 2 * C::kShapeCoefficients; ++f)
            std::memcpy(*rows[f], w.scratch[4 * (1 + f) + L], sizeof(Row));
    }
    w.settingsKept = false;
}

// The oscillator settings of calls that took them from one call: every
// voice has the same values but for the increment, so the rows hold each
// value in every lane (and still do when the last group's values were
// these, with the rows kept).
void loadCommonSettings(const Call* const* group, size_t lanes, bool keep, Workspace& w)
{
    const float* common = FloatsOf(Quintar_OscVoice::settingsOf(*group[0]).oscillator.phaseScale);
    // The rows must hold the same bits, so the bits are compared (-0 is not
    // +0 here, and a NaN that stays put keeps its rows).
    const auto sameBits = [&]
    {
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the bits are what the rows hold
        return std::memcmp(w.keptSettings, common, sizeof w.keptSettings) == 0;
    };
    if (!keep || !w.settingsKept || !sameBits())
    {
        for (int32_t L = 0; L < kLiveLanes; ++L)
        {
            Row* rows[8 + 2 * C::kShapeCoefficients];
            settingRows(w.oscillator[L], rows);
            for (int32_t f = 0; f < 8 + 2 * C::kShapeCoefficients; ++f)
                Put(*rows[f], hn::Set(D(), common[4 * f + L]));
        }
        if (keep)
            std::memcpy(w.keptSettings, common, sizeof w.keptSettings);
        w.settingsKept = keep;
    }
    for (int32_t L = 0; L < kLiveLanes; ++L)
        for (size_t v = 0; v < lanes; ++v)
            w.oscillator[L].increment[v] = FloatsOf(group[v]->oscillator.increment)[L];
}

// The oscillator settings, ramps and lag coefficients of the calls, lane L
// of each into the rows of oscillator lane L.
void loadSettings(const Call* const* group, size_t lanes, bool keep, Workspace& w)
{
    static_assert(offsetof(C::OscillatorSettings, shapeDelta) ==
                  offsetof(C::OscillatorSettings, increment) +
                      size_t{4} * (9 + C::kShapeCoefficients) * 4);
    static_assert(offsetof(C::OscillatorSettings, tables) ==
                  offsetof(C::OscillatorSettings, phaseScale) + sizeof Workspace::keptSettings);
    bool oneOrigin = true;
    for (size_t v = 1; v < lanes; ++v)
        oneOrigin = oneOrigin && group[v]->settingsOrigin == group[0]->settingsOrigin;
    if (oneOrigin)
        loadCommonSettings(group, lanes, keep, w);
    else
        loadOwnSettings(group, lanes, w);
    for (int32_t L = 0; L < kLiveLanes; ++L)
        for (size_t v = 0; v < lanes; ++v)
            w.oscillator[L].tables[v] = group[v]->oscillator.tables[L];
    const float* from[kMaxWidth] = {};
    for (size_t v = 0; v < lanes; ++v)
        from[v] = FloatsOf(group[v]->ramp);
    ToRows(&w.ramp[0][0], from, 4 * kRampCount, lanes);
    for (size_t v = 0; v < lanes; ++v)
        from[v] = FloatsOf(group[v]->rampStep);
    ToRows(&w.rampStep[0][0], from, 4 * kRampCount, lanes);
    // lagAttack, lagRelease, highPass and cutoffScale follow each other.
    static_assert(offsetof(Call, cutoffScale) == offsetof(Call, lagAttack) + 48);
    for (size_t v = 0; v < lanes; ++v)
        from[v] = FloatsOf(group[v]->lagAttack);
    ToRows(w.scratch, from, 16, lanes);
    for (int32_t L = 0; L < kLiveLanes; ++L)
    {
        std::memcpy(w.lagAttack[L], w.scratch[L], sizeof(Row));
        std::memcpy(w.lagRelease[L], w.scratch[4 + L], sizeof(Row));
    }
    std::memcpy(w.highPass, w.scratch[8], sizeof(Row));
    std::memcpy(w.cutoffScale, w.scratch[12], sizeof(Row));
}

// Whether the rows hold the carried state of the group's voices as the
// last group took it back and nothing has written it since: the same voices
// in the same lanes, none starting, each state still with its mark.
bool keptInRows(Call* const* calls, int32_t count, size_t lanes, const Workspace& w)
{
    if (count != w.keptCount || calls[0]->os != w.keptOs || lanes != w.keptLanes)
        return false;
    for (int32_t v = 0; v < count; ++v)
    {
        const Call& c = *calls[v];
        if (c.init || c.v != w.keptVoices[v] ||
            c.v->batchStamp != w.keptStamp + static_cast<uint64_t>(v))
            return false;
    }
    return true;
}

// The state of the voices that the samples carry on. Kept: the rows hold
// it already but for what every set-up writes (the sources None .. the
// fourth raw oscillator, the lags and the Seq sources, and the random,
// alternate and stack values, each in a block turned over as a whole) and
// the phases, which the finishing steps reduce.
void loadVoiceStates(const Call* const* group, size_t lanes, int32_t os, bool kept, Workspace& w)
{
    namespace S = Quintar_OscSourceList;
    const float* from[kMaxWidth] = {};
    if (kept)
    {
        static_assert(S::kNone == 0 && S::kCurrent == 1 && S::kLag1A == 24 && S::kSeq16 == 31 &&
                      S::kEntries == 76 && S::kRandom == 72 && S::kStackIndex == 74);
        for (const int32_t first : {0, 24, 72})
        {
            for (size_t v = 0; v < lanes; ++v)
                from[v] = group[v]->v->sourceTable + first;
            ToRows(w.sources + first, from, std::min(8, S::kEntries - first), lanes);
        }
    }
    else
    {
        for (size_t v = 0; v < lanes; ++v)
            from[v] = group[v]->v->sourceTable;
        ToRows(w.sources, from, S::kEntries, lanes);
        const int32_t stages = os == 4 ? 2 : 1;
        for (int32_t stage = 0; stage < stages; ++stage)
        {
            for (size_t v = 0; v < lanes; ++v)
                from[v] = FloatsOf(group[v]->v->decimator[stage]);
            ToRows(&w.decimator[stage].lanes[0][0], from, 28, lanes);
        }
    }
    for (size_t v = 0; v < lanes; ++v)
    {
        const Call& c = *group[v];
        const Quintar_OscVoiceState& s = *c.v;
        for (int32_t L = 0; L < kLiveLanes; ++L)
            w.oscillator[L].accumulator[v] = s.lanes.phase[L];
        if (!kept)
        {
            for (int32_t L = 0; L < kLiveLanes; ++L)
            {
                w.lag[L][v] = s.lanes.lag[L];
                w.lagResidual[L][v] = s.lanes.lagResidual[L];
            }
            for (int32_t i = 0; i < 6; ++i)
                w.filter[i][v] = s.lanes.filter[i][0];
            for (int32_t side = 0; side < 2; ++side)
            {
                w.dcInput[side][v] = s.lanes.dcInput[side];
                w.dcOutput[side][v] = s.lanes.dcOutput[side];
            }
            w.holdTrigger[v] = s.sampleHoldTrigger;
        }
        const Call& settings = Quintar_OscVoice::settingsOf(c);
        w.resonanceDepth[v] = settings.resonanceDepth[0];
        w.dcCoefficient[v] = c.dcCoefficient;
        w.quantiser[v] = settings.quantiser;
        w.inverseQuantiser[v] = s.inverseQuantiser;
        const uint32_t init = c.init ? 0xFFFFFFFFu : 0u;
        std::memcpy(&w.init[v], &init, sizeof init);
    }
}

// The voice-major copy of everything the group's calls computed before
// their samples. Lanes past count repeat the first call; their results are
// dropped.
void loadGroup(Call* const* calls, int32_t count, size_t lanes, Workspace& w)
{
    const Call* group[kMaxWidth] = {};
    for (size_t v = 0; v < lanes; ++v)
        group[v] = calls[static_cast<int32_t>(v) < count ? v : 0];
    const auto blocks = static_cast<int32_t>(calls[0]->blocks);
    const bool keep = AM_FastPaths::on(AM_FastPaths::kOscBatchKeptRows);
    loadSettings(group, lanes, keep, w);
    const bool kept = keep && keptInRows(calls, count, lanes, w);
    w.keptCount = 0; // the rows change from here until the group is taken back
    loadVoiceStates(group, lanes, calls[0]->os, kept, w);
    // The bus values, block by block and tick by tick as the calls hold them.
    const float* from[kMaxWidth] = {};
    for (size_t v = 0; v < lanes; ++v)
        from[v] = FloatsOf(group[v]->fedTarget);
    ToRows(&w.fedTarget[0][0], from, blocks * Quintar_OscVoice::kFedSources, lanes);
    for (size_t v = 0; v < lanes; ++v)
        from[v] = FloatsOf(group[v]->seq);
    ToRows(&w.seq[0][0], from, blocks * 4, lanes);
    for (size_t v = 0; v < lanes; ++v)
        from[v] = FloatsOf(group[v]->namedLfo);
    ToRows(&w.lfo[0][0], from, 4 * blocks * Quintar_OscVoice::kNamedLfoSources, lanes);
    for (size_t v = 0; v < lanes; ++v)
        from[v] = FloatsOf(group[v]->namedMap);
    ToRows(&w.map[0][0], from, 4 * blocks * Quintar_OscVoice::kNamedMapSources, lanes);
    makeGroupNoise(calls, count, lanes, Quintar_OscVoice::kBlockSamples * blocks, kept, w);
}

// The rows' results into the calls and voice states. A group short of a
// whole vector but for a few lanes still turns its rows over in registers,
// the lanes past its calls going to the discard row; a group of a few calls
// copies its lanes value by value.
void storeGroup(Call* const* calls, int32_t count, size_t lanes, Workspace& w)
{
    const auto samples = static_cast<int32_t>(Quintar_OscVoice::kBlockSamples * calls[0]->blocks);
    const auto used = static_cast<size_t>(count);
    const bool whole = used == lanes ||
                       (2 * used >= lanes && AM_FastPaths::on(AM_FastPaths::kOscBatchPartialRows));
    const int32_t stored = whole ? static_cast<int32_t>(lanes) : count;
    float* to[kMaxWidth] = {};
    const auto point = [&](auto&& of)
    {
        for (int32_t v = 0; v < stored; ++v)
            to[v] = v < count ? of(*calls[v]) : w.discard;
    };
    point([](Call& c) { return c.output[0]; });
    FromRows(to, w.outputLeft, samples, stored, lanes);
    point([](Call& c) { return c.output[1]; });
    FromRows(to, w.outputRight, samples, stored, lanes);
    const int32_t stages = calls[0]->os == 4 ? 2 : 1;
    for (int32_t stage = 0; stage < stages; ++stage)
    {
        point([stage](Call& c) { return FloatsOf(c.v->decimator[stage]); });
        FromRows(to, &w.decimator[stage].lanes[0][0], 28, stored, lanes);
    }
    point([](Call& c) { return c.v->sourceTable; });
    FromRows(to, w.sources, Quintar_OscSourceList::kEntries, stored, lanes);
    for (int32_t v = 0; v < count; ++v)
    {
        Call& c = *calls[v];
        Quintar_OscVoiceState& s = *c.v;
        c.decimated = true;
        for (int32_t L = 0; L < kLiveLanes; ++L)
        {
            s.lanes.phase[L] = w.oscillator[L].accumulator[v];
            s.lanes.lag[L] = w.lag[L][v];
            s.lanes.lagResidual[L] = w.lagResidual[L][v];
        }
        for (int32_t i = 0; i < 6; ++i)
            s.lanes.filter[i][0] = w.filter[i][v];
        for (int32_t side = 0; side < 2; ++side)
        {
            s.lanes.dcInput[side] = w.dcInput[side][v];
            s.lanes.dcOutput[side] = w.dcOutput[side][v];
        }
        s.sampleHoldTrigger = w.holdTrigger[v];
        float lanesOfCall[4] = {w.lastCutoff[v], 0.0f, 0.0f, 0.0f};
        std::memcpy(&c.lastCutoff, lanesOfCall, sizeof lanesOfCall);
        lanesOfCall[0] = w.lastG[v];
        std::memcpy(&c.lastG, lanesOfCall, sizeof lanesOfCall);
    }
    // The rows keep the voices' carried state, each state marked as
    // matching them.
    w.keptStamp = Quintar_OscVoice::takeBatchStamps(count);
    for (int32_t v = 0; v < count; ++v)
    {
        calls[v]->v->batchStamp = w.keptStamp + static_cast<uint64_t>(v);
        w.keptVoices[v] = calls[v]->v;
    }
    w.keptCount = count;
    w.keptOs = calls[0]->os;
    w.keptLanes = lanes;
}

} // namespace HWY_NAMESPACE
} // namespace Quintar_OscBatchKernel
HWY_AFTER_NAMESPACE();

#endif
