// The oscillator voice's batch against the voice's own loop: seeded random
// patches (every selector, shape, range, mode and value, selectors the
// voice does not have among them), voices started again now and then and
// processed in pieces of 1 to 4 blocks, both process functions and both
// qualities, every instruction set the processor offers and groups of 1, 3
// and the full width. The same chunk is computed both ways from the same
// state; audio and CV outputs must agree bit for bit.
#include "VoiceProcessRig.h"

#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "AudioModulesFrame/framework/AM_VoiceBatch.h"
#include "modules/Quintar_OscBatch.h"
#include "modules/Quintar_OscBatchKernel.h"
#include "modules/Quintar_OscCall.h"
#include "modules/Quintar_OscSourceList.h"
#include "support/AllocationGuard.h"

#include <hwy/targets.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{

namespace S = Quintar_OscSourceList;
using qxr_test::VoiceProcessRig;

constexpr int32_t kVoices = 8;
constexpr int32_t kChunks = 32;

// A value from the list, or now and then one the voice does not have.
int32_t randomSource(std::mt19937& rng)
{
    std::uniform_int_distribution<int32_t> any(0, S::kEntries + 2);
    std::uniform_int_distribution<int32_t> pick(0, 3);
    if (pick(rng) == 0)
        return 0;
    int32_t source = any(rng);
    while (pick(rng) != 0 && !Quintar_OscVoice::selectable(source))
        source = any(rng);
    return source == S::kEntries + 2 ? -3 : source;
}

float uniform(std::mt19937& rng, float lo, float hi)
{
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

int32_t integer(std::mt19937& rng, int32_t lo, int32_t hi)
{
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
}

void randomPatch(Quintar_OscParams& p, std::mt19937& rng, int32_t quality)
{
    p.Quality = quality;
    for (int32_t L = 0; L < 4; ++L)
    {
        p.TuneModus[L] = integer(rng, 0, 4);
        p.Tune[L] = uniform(rng, 0.0f, 24.0f);
        p.FineTuneType[L] = integer(rng, 0, 3);
        p.FineTune[L] = uniform(rng, -50.0f, 50.0f);
        p.Phase[L] = uniform(rng, 0.0f, 100.0f);
        p.PhaseReset[L] = integer(rng, 0, 2);
        p.Map[L] = integer(rng, 0, 2);
        p.PhaseModDepth[L] = uniform(rng, -100.0f, 100.0f);
        p.PhaseModRes[L] = integer(rng, 0, 8);
        p.FreqModDepth[L] = uniform(rng, -50.0f, 50.0f);
        p.FreqModRes[L] = integer(rng, 0, 3);
        p.Volume[L] = uniform(rng, 0.0f, 100.0f);
        p.VolumeModDepth[L] = uniform(rng, -100.0f, 100.0f);
        p.PDWave1[L] = integer(rng, 0, 7);
        p.PDWave2[L] = integer(rng, 0, 8);
        p.PDValue[L] = uniform(rng, 0.0f, 100.0f);
        p.PDModDepth[L] = uniform(rng, -100.0f, 100.0f);
        p.FractalType[L] = integer(rng, 0, 3);
        p.FractalValue[L] = uniform(rng, 0.0f, 5.0f);
        p.FractalModDepth[L] = uniform(rng, -5.0f, 5.0f);
        p.Gain12[L] = uniform(rng, 0.0f, 100.0f);
        p.Gain34[L] = uniform(rng, 0.0f, 100.0f);
        p.InputGain[L] = uniform(rng, -48.0f, 48.0f);
        p.Cutoff[L] = uniform(rng, 0.0f, 150.0f);
        p.FreqModDepth1[L] = uniform(rng, -150.0f, 150.0f);
        p.FreqModDepth2[L] = uniform(rng, -150.0f, 150.0f);
        p.KeyFollow[L] = uniform(rng, 0.0f, 100.0f);
        p.Resonance[L] = uniform(rng, 0.0f, 100.0f);
        p.ResModDepth[L] = uniform(rng, -100.0f, 100.0f);
    }
    for (Quintar_LagTimes& times : p.LagTimes)
        times = {uniform(rng, 0.0f, 10.0f), uniform(rng, 0.0f, 10.0f)};
    int32_t* selectors = p.PhaseModSrc;
    for (int32_t pos = 0; pos < Quintar_OscParams::kSelectorFields; ++pos)
        selectors[pos] = Quintar_OscVoice::holdsBusIndex(pos)
                             ? integer(rng, 0, VoiceProcessRig::kLaneCount - 1)
                             : randomSource(rng);
    p.Quantiser1 = uniform(rng, 1.0f, 50.0f);
    p.Vibrato = uniform(rng, 0.0f, 100.0f);
    p.FilterHP = integer(rng, 0, 2);
    p.SeqTime = integer(rng, 0, 2);
    p.SeqDivide = uniform(rng, 1.0f, 16.0f);
    p.SeqGateTrigger = integer(rng, 0, 2);
    for (int32_t& multiply : p.SeqMultiply)
        multiply = integer(rng, 1, 16);
    p.SnapshotModDepth = uniform(rng, -8.0f, 8.0f);
}

// The patch with every selector but the outputs' kept off filter 1's
// outputs: no source the voice computes before the filter reads the filter
// (as in the default patch), which the batch loop computes staggered.
void withoutFilterFeedback(Quintar_OscParams& p)
{
    const int32_t outputs[] = {p.OutputSource1,  p.OutputSource2, p.OutputSource1B,
                               p.OutputSource2B, p.CVSource1,     p.CVSource2};
    int32_t* selectors = p.PhaseModSrc;
    for (int32_t pos = 0; pos < Quintar_OscParams::kSelectorFields; ++pos)
    {
        const int32_t s = selectors[pos];
        if (!Quintar_OscVoice::holdsBusIndex(pos) &&
            (s == S::kLowpass1 || s == S::kHighpass1 || s == S::kBP1 || s == S::kLP6_1 ||
             s == S::kLP12_1 || s == S::kLP18_1))
            selectors[pos] = S::kOsc2;
    }
    p.OutputSource1 = outputs[0];
    p.OutputSource2 = outputs[1];
    p.OutputSource1B = outputs[2];
    p.OutputSource2B = outputs[3];
    p.CVSource1 = outputs[4];
    p.CVSource2 = outputs[5];
}

// The patch quiet but for its oscillators, as the default patch is: every
// selector off, the outputs the two oscillators, no resonance; filter 1
// then runs without feedback and unread. With `heard` its low-pass joins
// the outputs, so that what its state became is heard from then on.
void quietPatch(Quintar_OscParams& p, bool heard)
{
    int32_t* selectors = p.PhaseModSrc;
    for (int32_t pos = 0; pos < Quintar_OscParams::kSelectorFields; ++pos)
        if (!Quintar_OscVoice::holdsBusIndex(pos))
            selectors[pos] = S::kNone;
    p.OutputSource1 = S::kOsc1;
    p.OutputSource2 = S::kOsc2;
    p.OutputSource2B = heard ? S::kLowpass1 : S::kNone;
    p.Vibrato = 0.0f;
    for (float& resonance : p.Resonance)
        resonance = 0.0f;
}

// Every voice's states of filter lane 1 (the lane the batch computes).
std::vector<float> filterStates(VoiceProcessRig& rig)
{
    std::vector<float> states;
    for (int32_t v = 0; v < kVoices; ++v)
        for (const auto& state : rig.rig.osc->getVoiceState(v)->lanes.filter)
            states.push_back(state[0]);
    return states;
}

// Everything of the rig's voice that a chunk changes, to compute a chunk
// twice from one state.
struct Snapshot
{
    std::vector<uint8_t> memory;
    float catchPhases[4] = {};
    uint32_t randomWords[2] = {};
    uint32_t noiseWords[2] = {};
};

size_t memoryBytes(VoiceProcessRig& rig)
{
    return static_cast<size_t>(AM_AudioObject::computeParamSize(rig.rig.osc) +
                               rig.rig.stateBytes * kVoices);
}

Snapshot take(VoiceProcessRig& rig)
{
    Snapshot s;
    s.memory.assign(rig.rig.block, rig.rig.block + memoryBytes(rig));
    for (int32_t L = 0; L < 4; ++L)
        s.catchPhases[L] = rig.rig.osc->getCatchPhase(L);
    rig.rig.osc->getRandomWords(&s.randomWords[0], &s.randomWords[1]);
    rig.rig.osc->getNoiseWords(s.noiseWords);
    return s;
}

void restore(VoiceProcessRig& rig, const Snapshot& s)
{
    std::memcpy(rig.rig.block, s.memory.data(), s.memory.size());
    for (int32_t L = 0; L < 4; ++L)
        rig.rig.osc->setCatchPhase(L, s.catchPhases[L]);
    rig.rig.osc->setRandomWords(s.randomWords[0], s.randomWords[1]);
    rig.rig.osc->setNoiseWords(s.noiseWords);
}

// Starts the rig's voices on the patch from the given random and noise
// words of its module. The words are set before the reset, which draws the
// catch phases from them: two rigs started one after the other this way
// start alike, whatever the first one drew in between.
void startVoices(VoiceProcessRig& rig, uint32_t randomX, uint32_t randomY,
                 const uint32_t (&noise)[2])
{
    rig.rig.osc->setRandomWords(randomX, randomY);
    rig.rig.osc->setNoiseWords(noise);
    rig.rig.osc->reset();
    rig.chooseProcess();
}

// One piece of a voice's chunk.
struct Piece
{
    int32_t voice;
    uint32_t first;
    uint32_t blocks;
};

std::vector<Piece> chunkPieces(std::mt19937& rng)
{
    std::vector<Piece> pieces;
    for (int32_t v = 0; v < kVoices; ++v)
    {
        uint32_t at = static_cast<uint32_t>(integer(rng, 0, 2) == 0 ? integer(rng, 0, 3) : 0);
        while (at < 4)
        {
            const auto blocks =
                static_cast<uint32_t>(integer(rng, 1, 4 - static_cast<int32_t>(at)));
            pieces.push_back({v, at, integer(rng, 0, 3) == 0 ? blocks : 4 - at});
            at += pieces.back().blocks;
        }
    }
    return pieces;
}

// What a piece leaves: its audio and its CV values.
using Output = std::vector<float>;

// The bus lanes a voice reads, moving with time; `steady` holds them at
// the values of time 0 (nothing then moves within or between chunks).
void fillLanes(VoiceProcessRig& rig, int32_t voice, int32_t chunk, bool steady)
{
    for (int32_t lane = 0; lane < VoiceProcessRig::kCVLane; ++lane)
        for (int32_t t = 0; t < kModValuesPerChunk; ++t)
            rig.lane(lane)[t] = static_cast<float>(
                std::sin(0.07 * (lane + 1) * (steady ? 0 : 16 * chunk + t) + voice) *
                (lane % 4 == 0 ? 1.5 : 0.8));
}

Output capture(VoiceProcessRig& rig, const Piece& piece)
{
    Output out;
    for (uint32_t s = 16 * piece.first; s < 16 * (piece.first + piece.blocks); ++s)
    {
        out.push_back(rig.work[s]);
        out.push_back(rig.work[kWorkChannelSamples + s]);
    }
    for (uint32_t t = 4 * piece.first; t < 4 * (piece.first + piece.blocks); ++t)
    {
        out.push_back(rig.lane(VoiceProcessRig::kCVLane)[t]);
        out.push_back(rig.lane(VoiceProcessRig::kCVLane + 1)[t]);
    }
    return out;
}

AM_RunRecord recordFor(VoiceProcessRig& rig, int32_t voice)
{
    AM_RunRecord record{};
    record.state = reinterpret_cast<float*>(rig.rig.osc->getVoiceState(voice));
    record.parameters = rig.rig.osc->getParameterBlock();
    record.module = rig.rig.osc;
    record.process = rig.process;
    record.voice = static_cast<uint8_t>(voice);
    record.stateFlags = 3;
    return record;
}

std::vector<Output> runOwnLoop(VoiceProcessRig& rig, const std::vector<Piece>& pieces,
                               int32_t chunk, bool steady = false)
{
    std::vector<Output> outputs;
    for (const Piece& piece : pieces)
    {
        fillLanes(rig, piece.voice, chunk, steady);
        AM_RunRecord record = recordFor(rig, piece.voice);
        uint32_t first = piece.first;
        uint32_t blocks = piece.blocks;
        rig.process(&first, &blocks, &record, &rig.context());
        outputs.push_back(capture(rig, piece));
    }
    return outputs;
}

// As the voice circuit drives a batch: a voice's second piece waits until
// its first is finished. With widthZeroAtRun the batch width is limited to
// 0 between the calls' set-ups and the batch.
std::vector<Output> runBatch(VoiceProcessRig& rig, const std::vector<Piece>& pieces, int32_t chunk,
                             bool steady = false, bool widthZeroAtRun = false)
{
    AM_VoiceBatch& batch = *rig.rig.osc->getVoiceBatch();
    std::vector<Output> outputs(pieces.size());
    std::vector<size_t> waiting;
    auto finish = [&]()
    {
        const int32_t width = Quintar_OscBatch::batchWidth();
        if (widthZeroAtRun)
            Quintar_OscBatch::setBatchWidthLimit(0);
        batch.runBatch();
        if (widthZeroAtRun)
            Quintar_OscBatch::setBatchWidthLimit(width);
        for (size_t k = 0; k < waiting.size(); ++k)
        {
            batch.finishVoice(static_cast<int32_t>(k));
            outputs[waiting[k]] = capture(rig, pieces[waiting[k]]);
        }
        batch.clearBatch();
        waiting.clear();
    };
    batch.beginChunk();
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        const Piece& piece = pieces[i];
        for (size_t w : waiting)
            if (pieces[w].voice == piece.voice)
            {
                finish();
                break;
            }
        fillLanes(rig, piece.voice, chunk, steady);
        AM_RunRecord record = recordFor(rig, piece.voice);
        uint32_t first = piece.first;
        uint32_t blocks = piece.blocks;
        if (!batch.canDefer(record, rig.context()))
        {
            finish();
            rig.process(&first, &blocks, &record, &rig.context());
            outputs[i] = capture(rig, piece);
            continue;
        }
        batch.deferVoice(&first, &blocks, &record, &rig.context());
        waiting.push_back(i);
    }
    finish();
    return outputs;
}

struct Case
{
    int64_t target; // 0: what the processor offers
    int32_t width;  // group limit, -1 the full width
    int32_t quality;
    bool calibrated;
    // Groups a few calls short of a whole vector take their rows back value
    // by value (the plain form) rather than by whole turns.
    bool partialRowsValueByValue = false;
    // The width is limited to 0 while the chunk's calls wait: they are still
    // computed by the loop they were set up for.
    bool widthZeroAtRun = false;
};

std::string describe(const Case& c)
{
    std::string name = c.target == 0 ? "Best" : hwy::TargetName(c.target);
    name += c.width < 0 ? "_Full" : "_Groups" + std::to_string(c.width);
    name += c.quality ? "_High" : "_Good";
    name += c.calibrated ? "_Calibrated" : "_Analytic";
    if (c.partialRowsValueByValue)
        name += "_PartialRowsValueByValue";
    if (c.widthZeroAtRun)
        name += "_WidthZeroAtRun";
    return name;
}

std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return describe(info.param);
}

void PrintTo(const Case& c, std::ostream* out)
{
    *out << describe(c);
}

class OscBatch : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        const Case& c = GetParam();
        if (c.target != 0)
        {
            if ((hwy::SupportedTargets() & c.target) == 0)
                GTEST_SKIP() << "the processor lacks " << hwy::TargetName(c.target);
            hwy::SetSupportedTargetsForTest(c.target);
            EXPECT_EQ(Quintar_OscBatchKernel::width(), 4);
        }
        Quintar_OscBatch::setBatchWidthLimit(c.width);
        AM_FastPaths::setOff(c.partialRowsValueByValue ? AM_FastPaths::kOscBatchPartialRows : 0u);
    }
    void TearDown() override
    {
        hwy::SetSupportedTargetsForTest(0);
        Quintar_OscBatch::setBatchWidthLimit(-1);
        AM_FastPaths::setOff(0u);
    }
};

TEST_P(OscBatch, GivesTheBitsOfTheVoicesOwnLoop)
{
    const Case& c = GetParam();
    if (Quintar_OscBatch::batchWidth() == 0 && c.width != 0)
        GTEST_SKIP() << "no batch loop on this processor";
    // Seed 4's patches keep the sources off the filter's outputs; seed 5's
    // are quiet (its filter is heard from the second half on).
    for (uint32_t seed = 1; seed <= 5; ++seed)
    {
        std::mt19937 rng(seed * 7919u + static_cast<uint32_t>(c.quality * 2 + c.calibrated));
        VoiceProcessRig rig(kVoices, seed % 2 ? 48000.0 : 44100.0);
        std::vector<float> maps(static_cast<size_t>(10) * 2052);
        for (size_t i = 0; i < maps.size(); ++i)
            maps[i] = std::sin(0.004f * static_cast<float>(i)) * 0.9f;
        rig.rig.osc->setTapMap(0, maps.data());
        randomPatch(rig.params(), rng, c.quality);
        if (seed == 4)
            withoutFilterFeedback(rig.params());
        if (seed == 5)
            quietPatch(rig.params(), false);
        for (int32_t i = 0; i < 128; ++i)
            rig.rig.osc->getStepValues()[i] = uniform(rng, -100.0f, 100.0f);
        rig.rig.osc->reset();
        rig.chooseProcess();
        if (!c.calibrated)
        {
            rig.params().Uncalibrated = 1;
            rig.process = &Quintar_Osc::processVoiceAnalytic;
        }
        for (int32_t chunk = 0; chunk < kChunks; ++chunk)
        {
            if (chunk % 11 == 3)
                for (int32_t v = 0; v < kVoices; v += 2 + chunk % 3)
                    rig.rig.osc->onGateEvent(v, 1);
            if (chunk == kChunks / 2)
            {
                randomPatch(rig.params(), rng, c.quality); // a preset change mid-note
                if (seed == 4)
                    withoutFilterFeedback(rig.params());
                if (seed == 5)
                    quietPatch(rig.params(), true);
            }
            const std::vector<Piece> pieces = chunkPieces(rng);
            const Snapshot before = take(rig);
            const std::vector<Output> own = runOwnLoop(rig, pieces, chunk, seed == 5);
            const std::vector<float> ownFilters = filterStates(rig);
            restore(rig, before);
            qxr_test::RenderAllocationCounter counter;
            const std::vector<Output> batched =
                runBatch(rig, pieces, chunk, seed == 5, c.widthZeroAtRun);
            EXPECT_EQ(counter.count(), 0u);
            // What nobody reads yet must be the same too: a later routing
            // change reads it.
            const std::vector<float> batchedFilters = filterStates(rig);
            if (std::memcmp(ownFilters.data(), batchedFilters.data(),
                            ownFilters.size() * sizeof(float)) != 0)
                FAIL() << "seed " << seed << " chunk " << chunk << ": filter states differ";
            for (size_t i = 0; i < pieces.size(); ++i)
            {
                ASSERT_EQ(own[i].size(), batched[i].size());
                if (std::memcmp(own[i].data(), batched[i].data(), own[i].size() * sizeof(float)) !=
                    0)
                    FAIL() << "seed " << seed << " chunk " << chunk << " voice " << pieces[i].voice
                           << " piece " << pieces[i].first << "+" << pieces[i].blocks;
            }
            rig.context().runningBlockCounter += 4;
        }
    }
}

// The batch's filter negates its feedback estimate by multiplying with -h,
// which gives the voice's bits only while the filter's input term u0 (white
// noise x 0.0001 plus the input) is never -0; a sum is -0 only when both
// terms are, so it is enough that no noise word gives -0.
TEST(OscNoise, NoNoiseWordGivesMinusZero)
{
    for (uint32_t mantissa = 0; mantissa <= 0x7FFFFFu; ++mantissa)
    {
        const float white = Quintar_OscVoice::whiteOf(mantissa);
        if (white == 0.0f && std::signbit(0.0001f * white))
            FAIL() << "noise word " << mantissa << " gives -0";
    }
}

// The settings a call works out from the parameters alone are kept between
// chunks while the parameter block stays the same bytes; an edit of any of
// them between two chunks must give what a fresh working out gives.
TEST(OscSetUp, AParameterEditBetweenChunksGivesWhatAFreshSetUpGives)
{
    using Edit = void (*)(Quintar_OscParams&);
    const Edit edits[] = {
        [](Quintar_OscParams& p) { p.Gain12[0] = 100.0f - p.Gain12[0]; },
        [](Quintar_OscParams& p) { p.PDWave1[0] = (p.PDWave1[0] + 3) % 7; },
        [](Quintar_OscParams& p) { p.Phase[0] = std::fmod(p.Phase[0] + 25.0f, 100.0f); },
        [](Quintar_OscParams& p) {
            p.LagTimes[0] = {p.LagTimes[0].Attack * 0.25f, 0.0f};
        },
        [](Quintar_OscParams& p) { p.Volume[0] *= 0.5f; },
        [](Quintar_OscParams& p) { p.Input2[0] = S::kLag1A; },
    };
    for (size_t e = 0; e < std::size(edits); ++e)
    {
        std::mt19937 rng(31u + static_cast<uint32_t>(e));
        VoiceProcessRig rig(kVoices);
        Quintar_OscParams& p = rig.params();
        randomPatch(p, rng, 0);
        // Outputs that hear oscillators 1 and 2, multiple 1 (of both
        // oscillators) and lag 1 (of oscillator 1).
        p.OutputSource1 = S::kOsc1;
        p.OutputSource1B = S::kMultiple1;
        p.OutputSource2 = S::kLag1A;
        p.OutputSource2B = S::kOsc2;
        p.Input1[0] = S::kOsc1;
        p.Input2[0] = S::kOsc2;
        p.InputRM[0] = 0;
        p.LagInputs[0].Input = S::kOsc1;
        p.LagTimes[0] = {8.0f, 8.0f};
        rig.rig.osc->reset();
        rig.chooseProcess();
        const std::vector<Piece> whole = {{0, 0, 4}, {1, 0, 4}};
        for (int32_t chunk = 0; chunk < 3; ++chunk)
            runOwnLoop(rig, whole, chunk);
        const Snapshot unchanged = take(rig);
        const std::vector<Output> before = runOwnLoop(rig, whole, 3);
        restore(rig, unchanged);
        edits[e](p);
        const Snapshot edited = take(rig);
        const std::vector<Output> kept = runOwnLoop(rig, whole, 3);
        restore(rig, edited);
        rig.rig.osc->setUpMemo().settings.valid = false;
        const std::vector<Output> fresh = runOwnLoop(rig, whole, 3);
        EXPECT_EQ(kept, fresh) << "edit " << e;
        EXPECT_NE(kept, before) << "edit " << e << " changes nothing";
    }
}

// What happens to the voices before one chunk of a run.
struct ChunkPlan
{
    std::vector<Piece> pieces;
    int32_t restart = -1;  // a voice that starts again
    bool fallback = false; // the batch computes with the voice's own loop
};

// Chunks in which voices stay in their lanes for a while, then leave,
// join, swap lanes, start again, play a chunk in two pieces, or fall back
// to the voice's own loop inside the batch.
std::vector<ChunkPlan> laneChanges(std::mt19937& rng, int32_t chunks)
{
    std::vector<int32_t> order = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<ChunkPlan> plans;
    for (int32_t chunk = 0; chunk < chunks; ++chunk)
    {
        ChunkPlan plan;
        const int32_t event = integer(rng, 0, 13);
        bool split = false;
        if (event == 6 && order.size() > 1)
            order.erase(order.begin() + integer(rng, 0, static_cast<int32_t>(order.size()) - 1));
        else if (event == 7 && order.size() < kVoices)
        {
            int32_t missing = 0;
            while (std::find(order.begin(), order.end(), missing) != order.end())
                ++missing;
            order.insert(order.begin() + integer(rng, 0, static_cast<int32_t>(order.size())),
                         missing);
        }
        else if (event == 8 && order.size() > 1)
            std::swap(order.front(), order.back());
        else if (event == 9)
            plan.restart = order[static_cast<size_t>(chunk) % order.size()];
        else if (event == 10)
            plan.fallback = true;
        else if (event == 11)
            split = true;
        for (int32_t v : order)
        {
            if (split && v == order.front())
            {
                plan.pieces.push_back({v, 0, 2});
                plan.pieces.push_back({v, 2, 2});
            }
            else
            {
                plan.pieces.push_back({v, 0, 4});
            }
        }
        plans.push_back(plan);
    }
    return plans;
}

// Voices that join a group, leave it, move to other lanes or start again
// from chunk to chunk: run after run, with no state put back between the two
// ways, every chunk must come out as the voice's own loop makes it (the rows
// keep the voices' carried state from one group to the next only while the
// same voices hold the same lanes and nothing else wrote their states: a
// chunk through the voice's own loop and a restart write them).
TEST(OscBatchRows, KeptStateFollowsVoicesJoiningLeavingMovingAndRestarting)
{
    if (Quintar_OscBatch::batchWidth() == 0)
        GTEST_SKIP() << "no batch loop on this processor";
    constexpr int32_t kRunChunks = 60;
    // The widest vectors (one group of all voices), and SSE4's four lanes.
    for (const int64_t target : {int64_t{0}, int64_t{HWY_SSE4}})
    {
        if (target != 0 && (hwy::SupportedTargets() & target) == 0)
            continue;
        hwy::SetSupportedTargetsForTest(target);
        for (const int32_t quality : {0, 1})
        {
            std::mt19937 plansRng(977u + static_cast<uint32_t>(quality));
            const std::vector<ChunkPlan> plans = laneChanges(plansRng, kRunChunks);
            std::vector<std::vector<Output>> runs[2];
            for (int32_t way = 0; way < 2; ++way)
            {
                std::mt19937 rng(4242u + static_cast<uint32_t>(quality));
                VoiceProcessRig rig(kVoices, 48000.0);
                randomPatch(rig.params(), rng, quality);
                withoutFilterFeedback(rig.params());
                startVoices(rig, 11u, 13u, {12345u, 67890u});
                for (int32_t chunk = 0; chunk < kRunChunks; ++chunk)
                {
                    const ChunkPlan& plan = plans[static_cast<size_t>(chunk)];
                    if (plan.restart >= 0)
                        rig.rig.osc->onGateEvent(plan.restart, 1);
                    if (way == 0)
                    {
                        runs[way].push_back(runOwnLoop(rig, plan.pieces, chunk));
                    }
                    else
                    {
                        Quintar_OscBatch::setBatchWidthLimit(plan.fallback ? 0 : -1);
                        runs[way].push_back(runBatch(rig, plan.pieces, chunk));
                        Quintar_OscBatch::setBatchWidthLimit(-1);
                    }
                    rig.context().runningBlockCounter += 4;
                }
            }
            for (int32_t chunk = 0; chunk < kRunChunks; ++chunk)
                EXPECT_EQ(runs[0][static_cast<size_t>(chunk)], runs[1][static_cast<size_t>(chunk)])
                    << "target " << target << " quality " << quality << " chunk " << chunk;
        }
        hwy::SetSupportedTargetsForTest(0);
    }
}

// One patch run chunk after chunk in two rigs started alike: runs[0] by the
// voice's own loop, runs[1] by the batch, with no state put back between
// the chunks. `edit` changes the patch before the start (chunk -1) and
// before each chunk.
using PatchEdit = void (*)(Quintar_OscParams& p, int32_t chunk);

void runBothWays(uint32_t seed, int32_t quality, int32_t chunks, PatchEdit edit,
                 std::vector<std::vector<Output>> (&runs)[2])
{
    std::vector<Piece> pieces;
    pieces.reserve(kVoices);
    for (int32_t v = 0; v < kVoices; ++v)
        pieces.push_back({v, 0, 4});
    for (int32_t way = 0; way < 2; ++way)
    {
        std::mt19937 rng(seed + static_cast<uint32_t>(quality));
        VoiceProcessRig rig(kVoices, 48000.0);
        randomPatch(rig.params(), rng, quality);
        withoutFilterFeedback(rig.params());
        edit(rig.params(), -1);
        startVoices(rig, 17u, 19u, {2468u, 1357u});
        for (int32_t chunk = 0; chunk < chunks; ++chunk)
        {
            edit(rig.params(), chunk);
            runs[way].push_back(way == 0 ? runOwnLoop(rig, pieces, chunk)
                                         : runBatch(rig, pieces, chunk));
            rig.context().runningBlockCounter += 4;
        }
    }
}

// The batch works out whether some voice may switch to a second shape once
// while its settings rows stay filled. A patch whose lanes have no second
// shape, then get one, then lose it again, must come out chunk by chunk as
// the voice's own loop makes it.
TEST(OscBatchRows, ASecondShapeThatComesAndGoesSoundsAsInTheVoicesOwnLoop)
{
    if (Quintar_OscBatch::batchWidth() == 0)
        GTEST_SKIP() << "no batch loop on this processor";
    constexpr int32_t kRunChunks = 12;
    // No source moves the distortion: its terms are worked out once per
    // group, for the second shape only where some voice may switch to it.
    const PatchEdit secondShapes = [](Quintar_OscParams& p, int32_t chunk)
    {
        if (chunk != -1 && chunk != 4 && chunk != 8)
            return;
        for (int32_t L = 0; L < 4; ++L)
        {
            p.PDModSrc[L] = 0;
            p.PDWave2[L] = chunk == 4 ? 1 + (p.PDWave1[L] + 3) % Quintar_OscCores::kShapeCount : 0;
        }
    };
    for (const int32_t quality : {0, 1})
    {
        std::vector<std::vector<Output>> runs[2];
        runBothWays(4242u, quality, kRunChunks, secondShapes, runs);
        for (int32_t chunk = 0; chunk < kRunChunks; ++chunk)
            EXPECT_EQ(runs[0][static_cast<size_t>(chunk)], runs[1][static_cast<size_t>(chunk)])
                << "quality " << quality << " chunk " << chunk;
    }
}

// Random patches with every voice playing whole chunks in one group. At
// quality 0, seeds 7 and 5151 hear lanes that start on the catch phases
// (seed 7 lane 1, through lane 2's phase modulation), which the reset
// draws: both rigs must start from the same ones.
TEST(OscBatchRows, WholeChunksOfRandomPatchesSoundAsInTheVoicesOwnLoop)
{
    if (Quintar_OscBatch::batchWidth() == 0)
        GTEST_SKIP() << "no batch loop on this processor";
    constexpr int32_t kRunChunks = 8;
    const PatchEdit unchanged = [](Quintar_OscParams&, int32_t) {};
    for (const uint32_t seed : {7u, 5151u, 4242u})
        for (const int32_t quality : {0, 1})
        {
            std::vector<std::vector<Output>> runs[2];
            runBothWays(seed, quality, kRunChunks, unchanged, runs);
            for (int32_t chunk = 0; chunk < kRunChunks; ++chunk)
                EXPECT_EQ(runs[0][static_cast<size_t>(chunk)], runs[1][static_cast<size_t>(chunk)])
                    << "seed " << seed << " quality " << quality << " chunk " << chunk;
        }
}

// Voices played by the batch whose mod wheel bus and LFO bus (both routed
// to the outputs) carried NaN and an infinity for a chunk each: the rows
// take back the voices' restarted state, so every voice sounds the buses'
// 0.5 again afterwards, at either quality.
TEST(OscBatchRows, ABusThatWasNotFiniteForAChunkLeavesTheVoicesSoundingAfterIt)
{
    if (Quintar_OscBatch::batchWidth() == 0)
        GTEST_SKIP() << "no batch loop on this processor";
    for (const int32_t quality : {0, 1})
    {
        VoiceProcessRig rig(kVoices);
        Quintar_OscParams& p = rig.params();
        quietPatch(p, false);
        p.Quality = quality;
        p.OutputSource1 = S::kModWheel;
        p.OutputSource2 = S::kLFO1Sqr;
        rig.rig.osc->reset();
        rig.chooseProcess();
        AM_VoiceBatch& batch = *rig.rig.osc->getVoiceBatch();
        for (int32_t chunk = 0; chunk < 12; ++chunk)
        {
            rig.setLane(VoiceProcessRig::kModWheelLane, chunk == 3 ? std::nanf("") : 0.5f);
            rig.setLane(VoiceProcessRig::kLfoLane + 1, chunk == 5 ? HUGE_VALF : 0.5f);
            batch.beginChunk();
            std::vector<AM_RunRecord> records;
            for (int32_t v = 0; v < kVoices; ++v)
                records.push_back(recordFor(rig, v));
            for (AM_RunRecord& record : records)
            {
                uint32_t first = 0;
                uint32_t blocks = 4;
                ASSERT_TRUE(batch.canDefer(record, rig.context()));
                batch.deferVoice(&first, &blocks, &record, &rig.context());
            }
            batch.runBatch();
            for (int32_t v = 0; v < kVoices; ++v)
                batch.finishVoice(v);
            batch.clearBatch();
            rig.context().runningBlockCounter += 4;
        }
        for (int32_t v = 0; v < kVoices; ++v)
            EXPECT_NEAR(rig.source(v, S::kModWheel), 0.5f, 1e-4f) << "voice " << v;
        const float* left = rig.work.data();
        const float* right = left + kWorkChannelSamples;
        EXPECT_TRUE(std::isfinite(left[63]) && std::fabs(left[63]) < 1.0f) << left[63];
        EXPECT_TRUE(std::isfinite(right[63]) && std::fabs(right[63]) < 1.0f) << right[63];
    }
}

std::vector<Case> cases()
{
    std::vector<Case> list;
    for (int64_t target : {int64_t{0}, int64_t{HWY_SSE4}, int64_t{HWY_SSSE3}})
        for (int32_t width : {-1, 1, 3})
            for (int32_t quality : {0, 1})
                for (bool calibrated : {true, false})
                    if (target == 0 || width == -1)
                        list.push_back({target, width, quality, calibrated});
    list.push_back({0, 0, 0, true}); // the voice's own loop inside the batch
    for (int32_t quality : {0, 1})
        list.push_back({0, -1, quality, true, true});
    for (int32_t quality : {0, 1})
        list.push_back({0, -1, quality, true, false, true});
    return list;
}

INSTANTIATE_TEST_SUITE_P(Cases, OscBatch, testing::ValuesIn(cases()), caseName);

} // namespace
