// The voice process of the oscillator voice: for one voice and one piece of
// a chunk it reads the modulation inputs, plays the sequencer, runs the four
// oscillator lanes, multiples and filter lanes, the two lags and the utility
// sources at 2x or 4x the sample rate, mixes and DC-blocks the two outputs,
// decimates them into a pair of audio buses and ramps the two CV outputs.
// This file holds the set-up before the samples and the two process
// functions; the samples are in Quintar_OscSamples.cpp, the steps after them
// in Quintar_OscFinish.cpp.
//
// Two instances of the function differ only in the filter coefficient: the
// calibrated one reads the cutoff table, the analytic one the formula. Each
// keeps its own cosine table and noise word.
#include "AudioModulesFrame/foundation/AM_math.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "modules/Quintar_Osc.h"
#include "modules/Quintar_OscCall.h"
#include "modules/Quintar_OscMath.h"
#include "modules/Quintar_OscSourceList.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>

namespace Quintar_OscVoice
{
namespace
{

using namespace Quintar_OscMath;
using namespace Quintar_OscCores;
namespace S = Quintar_OscSourceList;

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
constexpr std::array<bool, Quintar_OscParams::kSelectorFields> makeBusPositions()
{
    std::array<bool, Quintar_OscParams::kSelectorFields> positions{};
    for (int32_t pos : {54, 55, 58, 59, 62, 63})
        positions[static_cast<size_t>(pos)] = true;
    return positions;
}
constexpr std::array<bool, Quintar_OscParams::kSelectorFields> kBusPositions = makeBusPositions();

// The cosine table of each process function (0 calibrated, 1 analytic);
// the tables are built when the program loads.
alignas(16) float g_cosine[2][kWaveTableLength];
// The next mark for a voice state; 0 marks none.
std::atomic<uint64_t> g_nextBatchStamp{1};

bool buildCosineTables()
{
    for (auto& table : g_cosine)
        for (int32_t i = 0; i < kWaveTableLength; ++i)
            table[i] = -std::cos(2.0f * 3.1415927f * static_cast<float>(i) * 0.00048828125f);
    return true;
}
const bool g_cosineBuilt = buildCosineTables();

const float kSilentLane[kModValuesPerChunk] = {};

// The chunk's buses, taken from the context once: the set-up writes many
// pointers, any of which the compiler would else have to assume changes the
// context's bus pointer.
struct BusLanes
{
    explicit BusLanes(const AM_ProcessContext& context)
        : values(context.modValues), lanes(context.modValues ? context.modSourceCount : 0u)
    {
    }
    // The 16 control values of a bus for this chunk; a silent lane for a bus
    // the context does not have (one unsigned comparison also turns away a
    // negative lane).
    const float* operator()(int32_t lane) const
    {
        return static_cast<uint32_t>(lane) < lanes
                   ? values + static_cast<size_t>(lane) * kModValuesPerChunk
                   : kSilentLane;
    }
    const float* values;
    uint32_t lanes;
};

// What the set-up reads and works with besides the call.
struct SetUp
{
    Quintar_OscParams* p;
};

// The selectors that name a source the voice does not have are set to 0 in
// the block; the usage counts follow the checked values. A call that shares
// the set-up of an earlier call of the chunk meets the fields that call
// checked (they stay as they are for the chunk) and takes the counts.
void checkSelectors(const SetUp& s, Call& call, bool shared)
{
    int32_t* fields = s.p->PhaseModSrc;
    uint8_t* usage = call.v->usageCounts;
    SetUpMemo::Selectors& memo = call.osc->setUpMemo().selectors;
    static_assert(sizeof memo.usage == sizeof call.v->usageCounts);
    if (!AM_FastPaths::on(AM_FastPaths::kOscSettingsMemo))
        memo.valid = false;
    if (memo.valid && (shared || std::memcmp(memo.fields, fields, sizeof memo.fields) == 0))
    {
        std::memcpy(usage, memo.usage, sizeof memo.usage);
        return;
    }
    std::memset(usage, 0, sizeof call.v->usageCounts);
    for (int32_t pos = 0; pos < Quintar_OscParams::kSelectorFields; ++pos)
    {
        if (!selectable(fields[pos]))
            fields[pos] = 0;
        ++usage[holdsBusIndex(pos) ? 0 : fields[pos]];
    }
    std::memcpy(memo.fields, fields, sizeof memo.fields);
    std::memcpy(memo.usage, usage, sizeof memo.usage);
    memo.valid = true;
}

void initialiseVoice(const SetUp& s, Call& call)
{
    Quintar_OscVoiceState& v = *call.v;
    const Quintar_OscParams& p = *s.p;
    v.batchStamp = 0;
    std::fill(v.sourceTable + 2, v.sourceTable + S::kUnused75, 0.0f);
    v.sourceTable[S::kCurrent] = 1.0f;
    v.lanes = Quintar_OscLaneState{};
    std::memset(v.decimator, 0, sizeof v.decimator);
    for (int32_t lane = 0; lane < kLanes; ++lane)
    {
        float phase = 0.0f;
        if (p.PhaseReset[lane] == 0)
        {
            phase = call.osc->drawRandom();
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

// The lanes of the bus fields of the parameters.
void findBuses(const Quintar_OscParams& p, const AM_ProcessContext& context, BusReads& buses)
{
    const BusLanes busLane(context);
    buses.modValues = busLane.values;
    buses.laneCount = busLane.lanes;
    const float** fed = buses.fed;
    for (int32_t i = 0; i < 4; ++i)
        fed[i] = busLane(p.EnvelopeBus + i);
    fed[4] = busLane(p.ModWheelBus);
    fed[5] = busLane(p.PitchWheelBus);
    fed[6] = busLane(p.VelocitySource);
    fed[7] = busLane(p.KeySource);
    fed[8] = busLane(p.PressureBus);
    fed[9] = busLane(p.BreathBus);
    fed[10] = busLane(p.GateBus);
    fed[11] = busLane(p.XPressBus);
    fed[12] = busLane(p.Ramp1Source);
    fed[13] = busLane(p.Ramp2Source);
    fed[14] = busLane(p.KeySource + 1);
    fed[15] = kSilentLane;
    for (int32_t i = 0; i < 3; ++i)
    {
        buses.lfo[i] = busLane(p.VibratoSrc + i);
        buses.lfo[3 + i] = busLane(p.VibratoSrc + 4 + i);
    }
    buses.map[0] = busLane(p.ModMap1Source);
    buses.map[1] = busLane(p.ModMap2Source);
    buses.random = busLane(p.RandomSource);
    buses.alternate = busLane(p.AlternateSource);
    buses.stack = busLane(p.StackSource);
    for (int32_t L = 2; L < kLanes; ++L)
    {
        buses.cutoff[L - 2][0] = busLane(p.FreqModSrc1[L]);
        buses.cutoff[L - 2][1] = busLane(p.FreqModSrc2[L]);
    }
}

// The LFO and mapper sources of every control value of the call, tick by
// tick as the samples take them: the four values of a block from each lane
// turned over four lanes at a time. A call the batch loop computes takes
// only those a selector may name (LFO 2's square and random and mapper 2
// are not among them), side by side in namedLfo and namedMap.
void copyControlValues(const BusReads& buses, Call& call, bool batched)
{
    static_assert(kLfoSources == 6 && kMapSources == 2 && kNamedLfoSources == 4 &&
                  kNamedMapSources == 1);
    for (uint32_t b = 0; b < call.blocks; ++b)
    {
        const uint32_t at = 4 * (call.start + b);
        float(*lfo)[kLfoSources] = call.lfo + 4 * static_cast<size_t>(b);
        float(*map)[kMapSources] = call.map + 4 * static_cast<size_t>(b);
        V4 rows[4];
        for (int32_t i = 0; i < 4; ++i)
            rows[i] = load(buses.lfo[i] + at);
        _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
        if (batched)
        {
            for (int32_t t = 0; t < 4; ++t)
                _mm_storeu_ps(call.namedLfo[4 * b + t], rows[t]);
            _mm_storeu_ps(call.namedMap[4 * static_cast<size_t>(b)], load(buses.map[0] + at));
            continue;
        }
        for (int32_t t = 0; t < 4; ++t)
            _mm_storeu_ps(lfo[t], rows[t]);
        // The other two LFO lanes and the two mapper lanes as pairs: the
        // first two ticks' pairs, then the last two's.
        const V4 lfo45[2] = {_mm_unpacklo_ps(load(buses.lfo[4] + at), load(buses.lfo[5] + at)),
                             _mm_unpackhi_ps(load(buses.lfo[4] + at), load(buses.lfo[5] + at))};
        const V4 map01[2] = {_mm_unpacklo_ps(load(buses.map[0] + at), load(buses.map[1] + at)),
                             _mm_unpackhi_ps(load(buses.map[0] + at), load(buses.map[1] + at))};
        for (int32_t half = 0; half < 2; ++half)
        {
            _mm_storel_pi(reinterpret_cast<__m64*>(lfo[2 * static_cast<ptrdiff_t>(half)] + 4),
                          lfo45[half]);
            _mm_storeh_pi(reinterpret_cast<__m64*>(lfo[2 * half + 1] + 4), lfo45[half]);
            _mm_storel_pi(reinterpret_cast<__m64*>(map[2 * static_cast<ptrdiff_t>(half)]),
                          map01[half]);
            _mm_storeh_pi(reinterpret_cast<__m64*>(map[2 * half + 1]), map01[half]);
        }
    }
}

// The bus-fed sources by their index in fedTarget: all of them, and those
// a selector may name (ADSR1, ADSR2, ModWheel .. XPress, Key2), the only
// ones the batch loop reads.
constexpr int32_t kAllFed[kFedSources] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int32_t kNamedFed[] = {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 14};

// Per block the last control value of each of the bus-fed sources listed
// (velocity: that of the call's first block), source by source, each
// lane's pointer read once.
template <uint32_t Blocks, size_t N>
void copyBlockFedTargets(const float* const* fed, const int32_t (&sources)[N], Call& call)
{
    const uint32_t last = 4 * call.start + 3;
    for (const int32_t i : sources)
    {
        const float* lane = fed[i] + last;
        for (uint32_t b = 0; b < Blocks; ++b)
            call.fedTarget[b][i] = lane[4 * static_cast<size_t>(b)];
    }
    const float velocity = fed[6][last]; // once per call
    for (uint32_t b = 0; b < Blocks; ++b)
        call.fedTarget[b][6] = velocity;
}

template <size_t N>
void copyFedTargets(const float* const* fed, const int32_t (&sources)[N], Call& call)
{
    withBlockCount(call.blocks,
                   [&](auto blocks) { copyBlockFedTargets<blocks()>(fed, sources, call); });
}

// Copies what the samples read from the bus: per block the bus-fed
// sources' last values, per control value the LFO and mapper sources (for
// a call the batch loop computes, those a selector may name). A call
// that shares an earlier call's settings in the same bus reads its lanes;
// one that does not takes the lanes the module's settings memo found for
// its parameters (the memo holds this call's settings already) in the
// same bus.
void readBuses(const SetUp& s, Call& call, const Call* shared, bool batched)
{
    const AM_ProcessContext& context = *call.context;
    const uint32_t laneCount = context.modValues ? context.modSourceCount : 0u;
    SetUpMemo::Settings& memo = call.osc->setUpMemo().settings;
    if (!AM_FastPaths::on(AM_FastPaths::kOscSettingsMemo))
        memo.busesValid = false;
    if (shared && shared->buses->modValues == context.modValues &&
        shared->buses->laneCount == laneCount)
    {
        call.buses = shared->buses;
    }
    else if (!shared && memo.busesValid && memo.call.busReads.modValues == context.modValues &&
             memo.call.busReads.laneCount == laneCount)
    {
        call.busReads = memo.call.busReads;
        call.buses = &call.busReads;
    }
    else
    {
        findBuses(*s.p, context, call.busReads);
        call.buses = &call.busReads;
        if (!shared)
        {
            memo.call.busReads = call.busReads;
            memo.busesValid = true;
        }
    }
    const BusReads& buses = *call.buses;
    if (batched)
        copyFedTargets(buses.fed, kNamedFed, call);
    else
        copyFedTargets(buses.fed, kAllFed, call);
    copyControlValues(buses, call, batched);
    const uint32_t last = 4 * (call.start + call.blocks) - 1;
    float* sources = call.v->sourceTable;
    sources[S::kRandom] = buses.random[last];
    sources[S::kAlternate] = buses.alternate[last];
    sources[S::kStackIndex] = buses.stack[last];
    call.vib = s.p->Vibrato * 0.005f * buses.lfo[0][4 * static_cast<size_t>(call.start)];
}

// White noise from the instance's word, pink from the voice's rows.
// The noise word n steps on: the generator's affine map x -> a x + c taken
// n times, as one map.
struct NoiseJump
{
    uint32_t mul;
    uint32_t add;
};

constexpr NoiseJump noiseJump(int32_t steps)
{
    NoiseJump jump{1u, 0u};
    for (int32_t i = 0; i < steps; ++i)
        jump = NoiseJump{jump.mul * 1645983751u, jump.add * 1645983751u - 483207709u};
    return jump;
}

constexpr NoiseJump kNoiseJumps[kMaxBlocks] = {
    noiseJump(kBlockSamples), noiseJump(2 * kBlockSamples), noiseJump(3 * kBlockSamples),
    noiseJump(4 * kBlockSamples)};
static_assert(kMaxBlocks == 4);

// The call takes the instance's next 16 x blocks noise words of its process
// function; the instance's word moves past them at once (the values are made
// where the samples need them).
void reserveNoise(Call& call)
{
    std::atomic<uint32_t>& word = call.osc->noiseWord(call.calibrated);
    const uint32_t x = word.load(std::memory_order_relaxed);
    const NoiseJump& jump = kNoiseJumps[call.blocks - 1];
    call.noiseWord = x;
    word.store(jump.mul * x + jump.add, std::memory_order_relaxed);
}

} // namespace

void makeNoise(Call& call)
{
    Quintar_OscVoiceState& v = *call.v;
    uint32_t x = call.noiseWord;
    const int32_t samples = kBlockSamples * static_cast<int32_t>(call.blocks);
    for (int32_t s = 0; s < samples; ++s)
    {
        x = nextNoiseWord(x);
        const float w = whiteOf(x);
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
}

namespace
{

// The coefficients of each lane's first shape and their differences to its
// second, coefficient by coefficient.
void setShapes(OscillatorSettings& k, const Quintar_OscParams& p)
{
    alignas(16) float shape[kShapeCoefficients][kLanes];
    alignas(16) float delta[kShapeCoefficients][kLanes];
    for (int32_t L = 0; L < kLanes; ++L)
    {
        const int32_t wave1 = p.PDWave1[L];
        const int32_t wave2 = p.PDWave2[L];
        const int32_t first = wave1 >= 0 && wave1 < kShapeCount ? wave1 : 0;
        const int32_t second = wave2 >= 1 && wave2 <= kShapeCount ? wave2 - 1 : first;
        for (int32_t c = 0; c < kShapeCoefficients; ++c)
        {
            shape[c][L] = kShapes[first][c];
            delta[c][L] = kShapes[second][c] - kShapes[first][c];
        }
    }
    for (int32_t c = 0; c < kShapeCoefficients; ++c)
    {
        k.shape[c] = load(shape[c]);
        k.shapeDelta[c] = load(delta[c]);
    }
}

// A memo entry's answer for the key, or the computed value stored in it.
template <typename Compute>
float remembered(SetUpMemo::Entry& entry, float a, float b, int32_t c, Compute&& compute)
{
    const uint32_t key[3] = {std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b),
                             static_cast<uint32_t>(c)};
    if (!AM_FastPaths::on(AM_FastPaths::kOscSettingsMemo))
        entry.valid = false;
    if (entry.valid && std::memcmp(entry.key, key, sizeof key) == 0)
        return entry.value;
    entry.value = compute();
    std::memcpy(entry.key, key, sizeof key);
    entry.valid = true;
    return entry.value;
}

// Four words by lane as bits.
inline __m128i bitsOf(const void* four)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(four));
}

// The base increment of each lane for its note, into increments: from the
// voice's memo for the lanes whose inputs are the bits the memo holds for
// them (the same bits give the same increment), worked out for the others.
void laneIncrements(const Quintar_OscParams& p, const float* notes, double tempo, float rate,
                    Quintar_OscVoiceState::PitchMemo& memo, float* increments)
{
    const uint64_t tempoBits = std::bit_cast<uint64_t>(tempo);
    const uint32_t rateBits = std::bit_cast<uint32_t>(rate);
    uint32_t hits = 0;
    if (!AM_FastPaths::on(AM_FastPaths::kOscSettingsMemo))
        memo.valid = 0;
    if (memo.tempo == tempoBits && memo.rate == rateBits)
    {
        const auto same = [](const void* a, const void* b)
        { return _mm_cmpeq_epi32(bitsOf(a), bitsOf(b)); };
        const __m128i all = _mm_and_si128(
            _mm_and_si128(_mm_and_si128(same(memo.tuneModus, p.TuneModus), same(memo.tune, p.Tune)),
                          _mm_and_si128(same(memo.fineTuneType, p.FineTuneType),
                                        same(memo.fineTune, p.FineTune))),
            same(memo.note, notes));
        hits = static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(all))) & memo.valid;
    }
    else
    {
        memo.valid = 0;
        memo.tempo = tempoBits;
        memo.rate = rateBits;
    }
    for (int32_t L = 0; L < kLanes; ++L)
    {
        if ((hits >> L) & 1u)
            continue;
        const float f = laneFrequency(p.TuneModus[L], p.Tune[L], p.FineTuneType[L], p.FineTune[L],
                                      notes[L], tempo);
        memo.increment[L] = baseIncrement(f, rate);
        memo.tuneModus[L] = static_cast<uint32_t>(p.TuneModus[L]);
        memo.tune[L] = std::bit_cast<uint32_t>(p.Tune[L]);
        memo.fineTuneType[L] = static_cast<uint32_t>(p.FineTuneType[L]);
        memo.fineTune[L] = std::bit_cast<uint32_t>(p.FineTune[L]);
        memo.note[L] = std::bit_cast<uint32_t>(notes[L]);
        memo.valid |= 1u << L;
    }
    std::memcpy(increments, memo.increment, sizeof memo.increment);
}

// The pitch and table of each oscillator lane: what the voice's key and
// its last increment give.
void prepareOscillatorPitch(const SetUp& s, Call& call)
{
    const Quintar_OscParams& p = *s.p;
    Quintar_OscLaneState& lanes = call.v->lanes;
    OscillatorSettings& k = call.oscillator;
    const float key1 = call.buses->fed[7][4 * static_cast<size_t>(call.start)];
    const float key2 = call.buses->fed[14][4 * static_cast<size_t>(call.start)];
    const float* cosine = cosineTable(call.calibrated);
    // Lanes 1 and 3 play key 2; the four lanes' notes at once.
    alignas(16) float notes[kLanes];
    store(notes,
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(splat(64.0f), _mm_setr_ps(key1, key2, key1, key2)),
                                splat(64.0f)),
                     splat(2.0f * call.vib)));
    Quintar_OscFilterTrace::put(Quintar_Osc::filterTrace().note, notes[0]);
    // The tables follow the lanes' last increments; lanes that all read the
    // cosine table need neither tap map.
    const bool mapped = settingsOf(call).tapMapped;
    const float* const tapMaps[2] = {mapped ? call.osc->currentTapMap(0, p) : nullptr,
                                     mapped ? call.osc->currentTapMap(1, p) : nullptr};
    for (int32_t L = 0; L < kLanes; ++L)
        k.tables[L] = mapped ? chooseTable(p.Map[L], tapMaps, cosine, lanes.increment[L]) : cosine;
    laneIncrements(p, notes, call.context->tempo, call.rate, call.v->pitchMemo, lanes.increment);
    k.increment = _mm_div_ps(load(lanes.increment), splat(static_cast<float>(call.os)));
}

// Modulation ranges, windows and shapes of the oscillator lanes; the ranges
// outside their tables are stored back as 0.
void prepareOscillators(const SetUp& s, Call& call)
{
    Quintar_OscParams& p = *s.p;
    OscillatorSettings& k = call.oscillator;
    alignas(16) float P[4], linear[4], Q[4], fmScale[4], offset[4], wa[4], wb[4], wc[4];
    for (int32_t L = 0; L < kLanes; ++L)
    {
        if (p.PhaseModRes[L] < 0 || p.PhaseModRes[L] >= kPhaseModRanges)
            p.PhaseModRes[L] = 0;
        if (p.FreqModRes[L] < 0 || p.FreqModRes[L] >= kFreqModRanges)
            p.FreqModRes[L] = 0;
        const PhaseModRange& range = kPhaseModRangeTable[p.PhaseModRes[L]];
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
    k.phaseScale = load(P);
    k.linearScale = load(linear);
    k.relativeScale = load(Q);
    k.fmScale = load(fmScale);
    k.phaseOffset = load(offset);
    k.windowA = load(wa);
    k.windowB = load(wb);
    k.windowC = load(wc);
    setShapes(k, p);
}

void prepareMultiplesAndLags(const SetUp& s, Call& call)
{
    const Quintar_OscParams& p = *s.p;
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
        SetUpMemo::Entry* memo = call.osc->setUpMemo().lag + static_cast<ptrdiff_t>(2) * (L / 2);
        attack[L] = remembered(memo[0], times.Attack, call.rate, call.os,
                               [&] { return lagShare(times.Attack, call.rate, call.os); });
        release[L] = remembered(memo[1], times.Release, call.rate, call.os,
                                [&] { return lagShare(times.Release, call.rate, call.os); });
        const Quintar_LagInputs& inputs = p.LagInputs[L / 2];
        call.lagSrc.set(L, (L & 1) ? inputs.Input2 : inputs.Input);
    }
    call.lagAttack = load(attack);
    call.lagRelease = load(release);
}

// Base cutoff of the filter lanes (with the key follow) and the voice's
// filter coefficients. Lanes 2 and 3 take their cutoff modulation from
// buses (the chunk's first control value), once per call.
void prepareFilterCutoffs(const SetUp& s, Call& call)
{
    const Quintar_OscParams& p = *s.p;
    const float key1 = call.buses->fed[7][4 * static_cast<size_t>(call.start)];
    const float key2 = call.buses->fed[14][4 * static_cast<size_t>(call.start)];
    // Lanes 1 and 3 follow key 2; the four lanes' sums at once.
    const V4 keys = _mm_setr_ps(key1, key2, key1, key2);
    float* cutoff = call.target[kRampCutoff];
    store(cutoff, _mm_add_ps(load(p.Cutoff), _mm_mul_ps(_mm_mul_ps(_mm_add_ps(keys, splat(1.0f)),
                                                                   load(p.KeyFollow)),
                                                        splat(0.64f))));
    if (p.Uncalibrated)
        for (int32_t L = 0; L < kLanes; ++L)
            if (cutoff[L] > 6.0f)
                cutoff[L] = Quintar_Osc::preShape(std::min(cutoff[L], 168.0f));
    for (int32_t L = 2; L < kLanes; ++L)
        cutoff[L] += p.FreqModDepth1[L] * call.buses->cutoff[L - 2][0][0] +
                     p.FreqModDepth2[L] * call.buses->cutoff[L - 2][1][0];
    call.highPass = splat(call.v->lanes.highPass);
    call.cutoffScale = splat(call.v->lanes.cutoffScale);
}

// Cutoff modulation depths, resonance and input gain of the filter lanes.
void prepareFilters(const SetUp& s, Call& call)
{
    const Quintar_OscParams& p = *s.p;
    for (int32_t L = 0; L < kLanes; ++L)
    {
        const bool perSample = L < 2;
        call.target[kRampCutoffDepth1][L] = p.FreqModDepth1[L];
        call.target[kRampCutoffDepth2][L] = p.FreqModDepth2[L];
        call.target[kRampResonance][L] = p.Resonance[L] * 0.02f;
        const float gain = AM_math::dbToGain(p.InputGain[L] * 0.5f);
        call.target[kRampInputGain][L] = gain;
        call.target[kRampGainCompensation][L] =
            remembered(call.osc->setUpMemo().compensation[L], gain, 0.0f, 0,
                       [gain] { return gain > 0.0f ? std::pow(gain, -0.25f) : 1.0f; });
        call.filterIn.set(L, p.Input[L]);
        call.filterInB.set(L, p.InputB[L]);
        call.cutoffSrc1.set(L, perSample ? p.FreqModSrc1[L] : 0);
        call.cutoffSrc2.set(L, perSample ? p.FreqModSrc2[L] : 0);
        call.resonanceSrc.set(L, perSample ? p.ResCVSrc[L] : 0);
        call.resonanceDepth[L] = perSample ? p.ResModDepth[L] * 0.02f : 0.0f;
    }
}

// Each ramp from its value of the last call to its target.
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

// The single-source selectors, read once: the samples index the source
// table with them.
void takeSelectors(const SetUp& s, Call& call)
{
    const Quintar_OscParams& p = *s.p;
    call.sampleHoldTrigger = p.SampleHoldTrg1;
    call.sampleHoldSource = p.SampleHoldSrc1;
    call.quantiserSource = p.Quantiser1Src;
    call.quantiser = p.Quantiser1;
    call.inverterSource[0] = p.InverterSource1;
    call.inverterSource[1] = p.InverterSource2;
    call.rectifierSource[0] = p.RectifierSource1;
    call.rectifierSource[1] = p.RectifierSource2;
    call.outputSource1 = p.OutputSource1;
    call.outputSource1B = p.OutputSource1B;
    call.outputSource2 = p.OutputSource2;
    call.outputSource2B = p.OutputSource2B;
    call.cvSource[0] = p.CVSource1;
    call.cvSource[1] = p.CVSource2;
    call.cvBus = p.CVOutputBus;
    // Maps 1 and 2 are the tap maps.
    call.tapMapped = false;
    for (int32_t L = 0; L < kLanes; ++L)
        call.tapMapped = call.tapMapped || p.Map[L] == 1 || p.Map[L] == 2;
}

// The lane of an LFO or mapper source, which the samples take tick by
// tick; null for any other source.
const float* tickedLane(const BusReads& buses, int32_t source)
{
    switch (source)
    {
        case S::kLFO1Tri:
            return buses.lfo[0];
        case S::kLFO1Sqr:
            return buses.lfo[1];
        case S::kLFO1Rnd:
            return buses.lfo[2];
        case S::kLFO2Tri:
            return buses.lfo[3];
        case S::kLFO2Sqr:
            return buses.lfo[4];
        case S::kLFO2Rnd:
            return buses.lfo[5];
        case S::kMap1:
            return buses.map[0];
        case S::kMap2:
            return buses.map[1];
        default:
            return nullptr;
    }
}

// The value a source takes in the first block of a voice start, as the
// block's first sample reads it: the bus-fed sources (the envelopes, the
// wheels, velocity, the keys, pressure, breath, gate, XPress, the ramps)
// take their block's last bus value at once there, the LFO and mapper
// sources the block's first control value, so that a controller held before
// the note and an LFO restarted by it count from the note's start; any other
// source holds what the start left in the table. The start cleared the
// table, so the value there is not the one the voice starts on.
float startValueOf(const Call& call, int32_t source)
{
    const BusReads& buses = *call.buses;
    const size_t first = 4 * static_cast<size_t>(call.start);
    if (source >= S::kADSR1 && source <= S::kXPress)
        return buses.fed[source - S::kADSR1][first + 3];
    if (source >= S::kRamp1 && source <= S::kKey2)
        return buses.fed[12 + source - S::kRamp1][first + 3];
    if (const float* lane = tickedLane(buses, source))
        return lane[first];
    return call.v->sourceTable[std::clamp(source, 0, S::kEntries - 1)];
}

// The sequencer's steps of every block, in order: each writes the Seq
// sources (kept per block for the samples) and sends its gate changes. Without
// a snapshot modulation source the plan depends on the parameters, the usage
// counts and the context alone, so a call that shares an earlier call's
// settings takes that call's plan (unless a voice start changed it).
void playSequence(const SetUp& s, Call& call, const Call* shared)
{
    Quintar_OscVoiceState& v = *call.v;
    if (shared && !shared->init && s.p->SnapshotModSource == 0)
        call.plan = shared->plan;
    else
        call.plan = Quintar_OscSequence::makePlan(*s.p, v, *call.context);
    if (call.init)
    {
        if (s.p->SnapshotModSource != 0)
            Quintar_OscSequence::takeStartValue(call.plan, *s.p,
                                                startValueOf(call, s.p->SnapshotModSource));
        Quintar_OscSequence::startVoice(call.plan, *s.p, v, *call.context, call.start);
    }
    Quintar_OscSequence::playBlocks(call.plan, *call.osc, v, call.voice, call.blocks, call.seq);
}

template <bool Calibrated>
void runVoice(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
              AM_ProcessContext* context)
{
    if (!chunkOffset || !chunkLength)
        return;
    Call call;
    if (!setUpCall(call, *chunkOffset, *chunkLength, record, context, Calibrated))
        return;
    makeNoise(call);
    renderSamples<Calibrated>(call);
    writeOutputs(call);
    finishCall(call);
    endCall(call);
}

} // namespace

const float* cosineTable(bool calibrated)
{
    return g_cosine[calibrated ? 0 : 1];
}

uint64_t takeBatchStamps(int32_t count)
{
    return g_nextBatchStamp.fetch_add(static_cast<uint64_t>(count), std::memory_order_relaxed);
}

bool selectable(int32_t source)
{
    return source >= 0 && source < S::kEntries && kAllowed[static_cast<size_t>(source)];
}

bool holdsBusIndex(int32_t pos)
{
    return pos >= 0 && pos < Quintar_OscParams::kSelectorFields &&
           kBusPositions[static_cast<size_t>(pos)];
}

namespace
{

// What a call starts from: selectors that name nothing (a call that shares
// an earlier call's settings takes all of them from it) and no decimated
// output. The set-up sets every other member before anything reads it (the
// sample loops the last filter values and the output), so the large arrays
// are not cleared first.
void resetCall(Call& call, bool shared)
{
    call.decimated = false;
    call.lastCutoff = _mm_setzero_ps();
    call.lastG = _mm_setzero_ps();
    if (shared)
        return;
    Selector* const selectors[] = {
        &call.pmSrc,      &call.fmSrc,       &call.pdSrc,    &call.volSrc,    &call.fracSrc,
        &call.lagSrc,     &call.mult[0],     &call.mult[1],  &call.mult[2],   &call.mult[3],
        &call.mult[4],    &call.mult[5],     &call.filterIn, &call.filterInB, &call.cutoffSrc1,
        &call.cutoffSrc2, &call.resonanceSrc};
    for (Selector* selector : selectors)
        *selector = Selector{};
}

// The settings of `from` that the parameters alone give, into `to`.
// The selectors, the resonance depths and the single-source selectors lie
// one after the other in the call, pmSrc first and cvBus last.
constexpr size_t kSelectorsBegin = offsetof(Call, pmSrc);
constexpr size_t kSelectorsEnd = offsetof(Call, cvBus) + sizeof(Call::cvBus);
static_assert(offsetof(Call, fmSrc) > kSelectorsBegin && offsetof(Call, mult) > kSelectorsBegin &&
                  offsetof(Call, resonanceSrc) < kSelectorsEnd &&
                  offsetof(Call, resonanceDepth) < kSelectorsEnd &&
                  offsetof(Call, sampleHoldTrigger) < kSelectorsEnd &&
                  offsetof(Call, cvSource) < kSelectorsEnd &&
                  offsetof(Call, tapMapped) < kSelectorsEnd,
              "the selector fields lie between pmSrc and cvBus");

// The part of those settings that a call with a lender copies: the
// targets (the cutoff's is the call's own), and the lag coefficients,
// which the batch loop reads together with the call's own filter terms.
void lendSettings(const Call& from, Call& to)
{
    std::memcpy(to.target, from.target, sizeof to.target);
    to.lagAttack = from.lagAttack;
    to.lagRelease = from.lagRelease;
}

// The selector fields of `from` (pmSrc .. cvBus) into `to`.
void copySelectors(const Call& from, Call& to)
{
    std::memcpy(reinterpret_cast<char*>(&to) + kSelectorsBegin,
                reinterpret_cast<const char*>(&from) + kSelectorsBegin,
                kSelectorsEnd - kSelectorsBegin);
}

void shareSettings(const Call& from, Call& to)
{
    copySelectors(from, to);
    std::memcpy(to.target, from.target, sizeof to.target);
    to.oscillator = from.oscillator;
    to.lagAttack = from.lagAttack;
    to.lagRelease = from.lagRelease;
}

// The settings the parameters alone give, as an earlier chunk's call worked
// them out, when the parameter block (as the selector check left it) and the
// rate are the bytes they were worked out from: the same inputs give the
// same settings.
bool takeRememberedSettings(const SetUp& s, Call& call)
{
    const SetUpMemo::Settings& memo = call.osc->setUpMemo().settings;
    if (!AM_FastPaths::on(AM_FastPaths::kOscSettingsMemo) || !memo.valid ||
        std::bit_cast<uint32_t>(memo.rate) != std::bit_cast<uint32_t>(call.rate) ||
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
        std::memcmp(memo.params, s.p, sizeof memo.params) != 0)
        return false;
    shareSettings(memo.call, call);
    return true;
}

// Keeps the settings the call just worked out, with the parameter block as
// the working out left it (ranges outside their tables stored back as 0).
void rememberSettings(const SetUp& s, const Call& call)
{
    SetUpMemo::Settings& memo = call.osc->setUpMemo().settings;
    std::memcpy(memo.params, s.p, sizeof memo.params);
    memo.rate = call.rate;
    shareSettings(call, memo.call);
    memo.valid = true;
    memo.busesValid = false;
}

} // namespace

bool setUpCall(Call& call, uint32_t start, uint32_t blocks, AM_RunRecord* record,
               AM_ProcessContext* context, bool calibrated, const Call* shared, bool batched)
{
    if (!record || !context || !record->state || !record->parameters || !record->module)
        return false;
    if (blocks == 0 || blocks > 4 || start + blocks > 4 || !(context->sampleRate > 0.0f))
        return false;
    resetCall(call, shared != nullptr);
    call.settingsOrigin = shared ? shared->settingsOrigin : &call;
    SetUp s{};
    s.p = reinterpret_cast<Quintar_OscParams*>(record->parameters);
    call.params = s.p;
    call.osc = static_cast<Quintar_Osc*>(record->module);
    call.v = reinterpret_cast<Quintar_OscVoiceState*>(record->state);
    call.context = context;
    call.start = start;
    call.blocks = blocks;
    call.voice = record->voice;
    call.outputBus = record->outputChannel;
    call.rate = context->sampleRate;
    call.calibrated = calibrated;

    Quintar_OscParams& p = *s.p;
    Quintar_OscVoiceState& v = *call.v;
    if (calibrated && !p.Uncalibrated &&
        (std::fabs(p.CalibratedSampleRate - call.rate) > 1.0f || p.CalibratedQuality != p.Quality))
        call.osc->calibrateForRate(call.rate);
    const Quintar_OscParams* own = call.osc->getOscParams();
    call.cutoffTable = own ? own->cutoffTable : p.cutoffTable;
    call.os = p.Quality != 0 ? 4 : 2;
    call.rampFactor = 1.0f / static_cast<float>(kBlockSamples * blocks * call.os);
    call.init = v.resetRequest != 0;
    v.inverseQuantiser = 1.0f / (p.Quantiser1 >= 1.0f ? p.Quantiser1 : 1.0f);
    call.dcCoefficient = 1.0f - 126.0f * (1.0f / call.rate) / static_cast<float>(call.os);
    v.sourceTable[S::kNone] = 0.0f;

    if (call.init)
        initialiseVoice(s, call);
    checkSelectors(s, call, shared != nullptr);
    if (shared)
    {
        lendSettings(*shared, call);
    }
    else if (!takeRememberedSettings(s, call))
    {
        prepareOscillators(s, call);
        prepareMultiplesAndLags(s, call);
        prepareFilters(s, call);
        takeSelectors(s, call);
        rememberSettings(s, call);
    }
    readBuses(s, call, shared, batched);
    reserveNoise(call);
    prepareOscillatorPitch(s, call);
    prepareFilterCutoffs(s, call);
    prepareRamps(call);
    playSequence(s, call, shared);
    return true;
}

void takeLentSettings(Call& call)
{
    const Call& lender = settingsOf(call);
    if (&lender == &call)
        return;
    copySelectors(lender, call);
    const V4 increment = call.oscillator.increment;
    const float* tables[kLanes];
    std::memcpy(tables, call.oscillator.tables, sizeof tables);
    call.oscillator = lender.oscillator;
    call.oscillator.increment = increment;
    std::memcpy(call.oscillator.tables, tables, sizeof tables);
}

bool canShareSetUp(const Call& earlier, const AM_RunRecord& record, bool calibrated)
{
    return earlier.params == reinterpret_cast<const Quintar_OscParams*>(record.parameters) &&
           earlier.calibrated == calibrated && earlier.osc == record.module;
}

} // namespace Quintar_OscVoice

void Quintar_Osc::processVoice(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                               AM_ProcessContext* context)
{
    Quintar_OscVoice::runVoice<true>(chunkOffset, chunkLength, record, context);
}

void Quintar_Osc::processVoiceAnalytic(uint32_t* chunkOffset, uint32_t* chunkLength,
                                       AM_RunRecord* record, AM_ProcessContext* context)
{
    Quintar_OscVoice::runVoice<false>(chunkOffset, chunkLength, record, context);
}
