// The voice circuit's batches against voice-by-voice processing: a module
// before the batch writes a lane of its own for each voice, the batch
// module writes one value of its lane per voice (so that the rest of the
// lane keeps what the voices before wrote), and a module after it writes one
// value of its lane and records the whole bus (values, current values,
// activity) as each voice sees it. With notes that start inside chunks and
// host blocks that split chunks, every voice must see the same bus with the
// batch as without it, and the bus must be the same after every block.
// Also: a lane after the voice sources comes back to each voice as it left it.
#include "AudioModulesFrame/framework/AM_VoiceBatch.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace
{

// FNV-1a over bytes, to record a bus in one word.
uint64_t fingerprint(uint64_t hash, const void* data, size_t bytes)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i)
        hash = (hash ^ p[i]) * 1099511628211u;
    return hash;
}

uint64_t busFingerprint(const AM_ProcessContext& context)
{
    const size_t lanes = context.modSourceCount;
    uint64_t hash = 14695981039346656037u;
    hash = fingerprint(hash, context.modValues, sizeof(float) * kModValuesPerChunk * lanes);
    if (context.modCurrentValues)
        hash = fingerprint(hash, context.modCurrentValues, sizeof(float) * lanes);
    if (context.laneActivity)
        hash = fingerprint(hash, context.laneActivity, sizeof(uint32_t) * lanes);
    return hash;
}

// A per-voice module with one modulation output.
class LaneModule : public AM_AudioObject
{
public:
    LaneModule(AM_AudioOwner* owner, const char* name) : AM_AudioObject(owner, name)
    {
        channels = 2;
        setModulationOutputs(1);
    }
    int32_t getStateSize() override { return 16; }
    int32_t getParameterBlockSize() override { return 16; }

protected:
    float* ownLane(AM_ProcessContext* context) const
    {
        return context->modValues +
               static_cast<ptrdiff_t>(kModValuesPerChunk) * getFirstModulationOutput();
    }
};

// Before the batch: the voice's values over its stretch, its activity word.
class Writer : public LaneModule
{
public:
    using LaneModule::LaneModule;
    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override
    {
        float* lane = ownLane(context);
        for (uint32_t i = 4 * *chunkOffset; i < 4 * (*chunkOffset + *chunkLength); ++i)
            lane[i] = 1000.0f * record->voice + static_cast<float>(context->runningBlockCounter) +
                      0.25f * static_cast<float>(i);
        if (context->laneActivity)
            context->laneActivity[getFirstModulationOutput()] = 1u + record->voice;
    }
};

// The batch module: one value of its lane per voice, from the writer's lane
// as the voice left it.
class Batch : public LaneModule, public AM_VoiceBatch
{
public:
    Batch(AM_AudioOwner* owner, const char* name, const Writer* writer)
        : LaneModule(owner, name), writer(writer)
    {
    }
    AM_VoiceBatch* getVoiceBatch() override { return deferring ? this : nullptr; }
    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord*,
                 AM_ProcessContext* context) override
    {
        write(Call{*chunkOffset, read(*chunkOffset, *chunkLength, context)}, context);
    }
    bool canDefer(const AM_RunRecord&, const AM_ProcessContext&) override { return true; }
    void deferVoice(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord*,
                    AM_ProcessContext* context) override
    {
        calls[count++] = Call{*chunkOffset, read(*chunkOffset, *chunkLength, context)};
        this->context = context;
        ++deferred;
    }
    void runBatch() override { fullest = std::max(fullest, count); }
    void finishVoice(int32_t order) override { write(calls[order], context); }
    void clearBatch() override { count = 0; }

    bool deferring = true;
    int32_t deferred = 0;
    // The most calls one batch computed together.
    int32_t fullest = 0;

private:
    struct Call
    {
        uint32_t first;
        float value;
    };
    float read(uint32_t first, uint32_t blocks, AM_ProcessContext* c) const
    {
        const float* lane = c->modValues + static_cast<ptrdiff_t>(kModValuesPerChunk) *
                                               writer->getFirstModulationOutput();
        return lane[4 * (first + blocks) - 1] + 0.5f;
    }
    void write(const Call& call, AM_ProcessContext* c) const
    {
        ownLane(c)[4 * static_cast<size_t>(call.first)] = call.value;
    }

    const Writer* writer;
    Call calls[kMaxDeferred] = {};
    int32_t count = 0;
    AM_ProcessContext* context = nullptr;
};

// After the batch: the bus as the voice sees it, then one value of its lane.
class Reader : public LaneModule
{
public:
    using LaneModule::LaneModule;
    void process(uint32_t* chunkOffset, uint32_t*, AM_RunRecord* record,
                 AM_ProcessContext* context) override
    {
        if (count < kLog)
            seen[count++] = fingerprint(busFingerprint(*context), &record->voice, 1);
        float* lane = ownLane(context);
        lane[4 * *chunkOffset + 1] = lane[0] + static_cast<float>(record->voice);
    }
    static constexpr size_t kLog = 8192;
    uint64_t seen[kLog] = {};
    size_t count = 0;
};

// A writer that also turns the batch's face on and off, voice by voice and
// from chunk to chunk, as a module might that stops offering its batch.
class FaceSwitch : public Writer
{
public:
    using Writer::Writer;
    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override
    {
        batch->deferring = (record->voice + context->runningBlockCounter / 4) % 3 != 0;
        Writer::process(chunkOffset, chunkLength, record, context);
    }
    Batch* batch = nullptr;
};

struct BatchRig
{
    explicit BatchRig(bool deferring, bool switching = false)
        : manager(std::make_unique<AM_AudioMan>(nullptr, 2))
    {
        auto* circuit = new AM_VoiceCircuit(manager.get(), 2);
        auto* face = switching ? new FaceSwitch(manager.get(), "Wrt1: Writer1") : nullptr;
        writer = face ? face : new Writer(manager.get(), "Wrt1: Writer1");
        batch = new Batch(manager.get(), "Bat1: Batch1", writer);
        if (face)
            face->batch = batch;
        reader = new Reader(manager.get(), "Rdr1: Reader1");
        batch->deferring = deferring;
        circuit->add(writer);
        circuit->add(batch);
        circuit->add(reader);
        context = qxr_test::engageVoiceCircuit(*manager, circuit, tuning, left, right,
                                               qxr_test::VoiceRig::kMaxBlock);
    }
    // Marks the modules' lanes in use (lanes 1 .. 23 are the low bits of the
    // first usage word, from bit 0): each voice then gets its own values of
    // them back at the start of its stretch.
    void useLanes(std::initializer_list<const AM_AudioObject*> modules)
    {
        uint32_t bits = 0;
        for (const AM_AudioObject* module : modules)
        {
            const int32_t lane = module->getFirstModulationOutput();
            ASSERT_GE(lane, 1);
            ASSERT_LE(lane, 23);
            bits |= 1u << (lane - 1);
        }
        context->modUsage[0] = std::bit_cast<float>(0x3f800000u | bits);
    }
    ~BatchRig() { manager->disengage(); }
    BatchRig(const BatchRig&) = delete;
    BatchRig& operator=(const BatchRig&) = delete;

    void render(uint32_t n)
    {
        context->numSamples = n;
        manager->renderMultiChannel();
    }

    qxr_test::ScriptedTuning tuning;
    std::unique_ptr<AM_AudioMan> manager;
    Writer* writer = nullptr;
    Batch* batch = nullptr;
    Reader* reader = nullptr;
    AM_ProcessContext* context = nullptr;
    std::vector<float> left;
    std::vector<float> right;
};

// Notes that start and end inside chunks, so that voices run in pieces and
// the batch waits in the middle of a chunk; the bus of every rig after every
// block, and the bus every voice run saw, the same in all rigs.
void expectTheSameBuses(BatchRig* rigs, size_t count)
{
    const uint32_t blocks[] = {64, 37, 16, 100, 64, 5, 64, 64};
    for (int32_t step = 0; step < 24; ++step)
    {
        for (size_t r = 0; r < count; ++r)
        {
            BatchRig& rig = rigs[r];
            const auto key = static_cast<float>(48 + (step * 5) % 24);
            rig.manager->receiveMidiEvent(AM_MidiEventType::kNote, 0, key, 100.0f,
                                          (step * 13) % 40);
            if (step % 3 == 2)
                rig.manager->receiveMidiEvent(AM_MidiEventType::kNote, 0,
                                              static_cast<float>(48 + ((step - 2) * 5) % 24), 0.0f,
                                              (step * 7) % 30);
            rig.render(blocks[step % 8]);
        }
        for (size_t r = 1; r < count; ++r)
            ASSERT_EQ(busFingerprint(*rigs[0].context), busFingerprint(*rigs[r].context))
                << "rig " << r << " after block " << step;
    }
    for (size_t r = 1; r < count; ++r)
    {
        ASSERT_EQ(rigs[0].reader->count, rigs[r].reader->count);
        for (size_t i = 0; i < rigs[0].reader->count; ++i)
            ASSERT_EQ(rigs[0].reader->seen[i], rigs[r].reader->seen[i])
                << "rig " << r << " voice run " << i;
    }
}

TEST(VoiceBatches, EveryVoiceSeesTheBusItWouldSeeVoiceByVoice)
{
    BatchRig rigs[2] = {BatchRig(false), BatchRig(true)};
    expectTheSameBuses(rigs, 2);
    EXPECT_EQ(rigs[0].batch->deferred, 0);
    EXPECT_GT(rigs[1].batch->deferred, 0);
}

// A voice whose module has no batch face when its call would wait runs the
// module at once; a chunk that begins without the face runs voice by voice.
TEST(VoiceBatches, AFaceThatComesAndGoesSoundsAsVoiceByVoice)
{
    BatchRig rigs[2] = {BatchRig(false), BatchRig(true, true)};
    expectTheSameBuses(rigs, 2);
    EXPECT_GT(rigs[1].batch->deferred, 0);
}

// With the lanes in use, the batch module's lane holds the voice's own
// values at the start of its stretch, where the batch writes only one value:
// the values the voice before left must not take their place, neither for a
// voice that waited nor for one that goes on while the others finish.
TEST(VoiceBatches, LanesInUseComeBackToEachVoiceAsVoiceByVoice)
{
    BatchRig rigs[3] = {BatchRig(false), BatchRig(true), BatchRig(true, true)};
    for (BatchRig& rig : rigs)
        rig.useLanes({rig.writer, rig.batch, rig.reader});
    expectTheSameBuses(rigs, 3);
    EXPECT_GT(rigs[1].batch->deferred, 0);
    EXPECT_GT(rigs[2].batch->deferred, 0);
}

// A chord's voices wait for the batch together, held and in their release
// alike: the stuck-voice check, which runs a voice whose key is up on its
// own, concerns held voices only, and a released chord costs as little as a
// held one.
TEST(VoiceBatches, ReleasedVoicesWaitForTheBatchTogetherAsHeldOnesDo)
{
    BatchRig rig(true);
    const float chord[] = {48.0f, 52.0f, 55.0f, 60.0f};
    for (const float key : chord)
        rig.manager->receiveMidiEvent(AM_MidiEventType::kNote, 0, key, 100.0f, 0);
    for (int32_t block = 0; block < 4; ++block)
        rig.render(64);
    EXPECT_EQ(rig.batch->fullest, 4) << "held";
    for (const float key : chord)
        rig.manager->receiveMidiEvent(AM_MidiEventType::kNote, 0, key, 0.0f, 0);
    rig.render(64);
    rig.batch->fullest = 0;
    for (int32_t block = 0; block < 4; ++block)
        rig.render(64);
    EXPECT_EQ(rig.batch->fullest, 4) << "released";
}

// Before the writer: the writer's lane at the start of the voice's stretch,
// where the circuit has put back what the voice left there last time.
class Follower : public LaneModule
{
public:
    Follower(AM_AudioOwner* owner, const char* name, const Writer* writer)
        : LaneModule(owner, name), writer(writer)
    {
    }
    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override
    {
        const uint32_t v = record->voice & 7u;
        const float* lane = context->modValues + static_cast<ptrdiff_t>(kModValuesPerChunk) *
                                                     writer->getFirstModulationOutput();
        if (ran[v] && checking)
        {
            ++checked;
            EXPECT_EQ(lane[4 * static_cast<size_t>(*chunkOffset)], left[v]) << "voice " << v;
        }
        ran[v] = true;
        // What the writer leaves at the end of this stretch.
        const uint32_t last = 4 * (*chunkOffset + *chunkLength) - 1;
        left[v] = 1000.0f * static_cast<float>(v) +
                  static_cast<float>(context->runningBlockCounter) +
                  0.25f * static_cast<float>(last);
    }
    bool checking = true;
    int32_t checked = 0;

private:
    const Writer* writer;
    bool ran[8] = {};
    float left[8] = {};
};

TEST(VoiceLanes, EveryVoiceGetsBackTheLaterLaneValueItLeftLastChunkOnceTheLaneIsInUse)
{
    auto manager = std::make_unique<AM_AudioMan>(nullptr, 2);
    auto* circuit = new AM_VoiceCircuit(manager.get(), 2);
    auto* writer = new Writer(manager.get(), "Wrt1: Writer1");
    auto* follower = new Follower(manager.get(), "Flw1: Follower1", writer);
    circuit->add(follower);
    circuit->add(writer);
    qxr_test::ScriptedTuning tuning;
    std::vector<float> left;
    std::vector<float> right;
    AM_ProcessContext* context = qxr_test::engageVoiceCircuit(*manager, circuit, tuning, left,
                                                              right, qxr_test::VoiceRig::kMaxBlock);
    const auto render = [&](uint32_t n)
    {
        context->numSamples = n;
        manager->renderMultiChannel();
    };
    for (const float key : {60.0f, 64.0f, 67.0f})
        manager->receiveMidiEvent(AM_MidiEventType::kNote, 0, key, 100.0f, 0);
    // Not in use: the lane holds what the voice before wrote.
    follower->checking = false;
    render(64);
    render(64);
    // The writer's lane in use between chunks (lanes 1 .. 23 are the low bits
    // of the first usage word, from bit 0): from the next chunk on every
    // voice gets its own value back.
    const int32_t lane = writer->getFirstModulationOutput();
    ASSERT_GT(lane, circuit->getFirstSecondIndex() + 7);
    ASSERT_LE(lane, 23);
    context->modUsage[0] = std::bit_cast<float>(0x3f800000u | (1u << (lane - 1)));
    follower->checking = true;
    for (const uint32_t n : {64u, 64u, 32u, 48u, 64u})
        render(n);
    EXPECT_GE(follower->checked, 12);
    manager->disengage();
}

} // namespace
