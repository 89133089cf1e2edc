// Test stand-ins for the per-voice modulators: an owner with a process
// context, a modulation bus, the shared random generator and the FFT set; an
// object that records the messages broadcast to it; and a rig that gives one
// module its lanes, lays out its parameter block and the state of a number
// of voices as the framework does, and runs its process function for a voice
// the way the voice circuit does.
//
// Header-only and free of GoogleTest.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_FFT.h"
#include "AudioModulesFrame/framework/AM_Object.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "support/StubAudioOwner.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace qxr_test
{

// An owner without a parameter manager. Its context holds a modulation bus
// of `lanes` lanes, a work buffer of 8 channels, 48 kHz.
class ModulatorOwner : public StubAudioOwner, public AM_FFT
{
public:
    static constexpr uint32_t kLanes = 40;
    static constexpr uint32_t kWorkChannels = 8;

    ModulatorOwner()
        : values(static_cast<size_t>(kLanes) * kModValuesPerChunk, 0.0f), current(kLanes, 0.0f),
          activity(kLanes, 0), work(static_cast<size_t>(kWorkChannels) * kWorkChannelSamples, 0.0f)
    {
        context.setSampleRate(48000.0);
        context.modSourceCount = kLanes;
        context.modValues = values.data();
        context.modCurrentValues = current.data();
        context.laneActivity = activity.data();
        context.workBuffer = work.data();
        context.workChannelCount = kWorkChannels;
        // Every lane in use.
        context.modUsage[0] = std::bit_cast<float>(0x3FFFFFFFu);
        context.modUsage[1] = std::bit_cast<float>(0x3FFFFFFFu);
    }

    // Sets all 16 values of a lane of the chunk.
    void fillLane(int32_t lane, float value)
    {
        for (uint32_t t = 0; t < kModValuesPerChunk; ++t)
            values[static_cast<size_t>(lane) * kModValuesPerChunk + t] = value;
    }
    float lane(int32_t lane, uint32_t tick) const
    {
        return values[static_cast<size_t>(lane) * kModValuesPerChunk + tick];
    }
    float* channel(uint32_t c)
    {
        return work.data() + static_cast<size_t>(c) * kWorkChannelSamples;
    }

    std::vector<float> values;
    std::vector<float> current;
    std::vector<uint32_t> activity;
    std::vector<float> work;
};

// Records every message it receives; for 80 and 81 also whether a pointer
// came along.
class MessageLog : public AM_Object
{
public:
    struct Message
    {
        AM_Object* sender;
        uint32_t number;
        int32_t argument;
        bool withPointer;
    };
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        received.push_back({sender, message, static_cast<int32_t>(argument), pointer != nullptr});
    }
    // The received messages of one number.
    std::vector<Message> of(uint32_t number) const
    {
        std::vector<Message> out;
        for (const Message& m : received)
            if (m.number == number)
                out.push_back(m);
        return out;
    }
    std::vector<Message> received;
};

// One module of type M with its lanes from firstLane on, registered in a
// host with a message log; the parameter block and the state of `voices`
// voices laid out in one zero-filled block, then set-up, voice copies and
// reset.
template <typename M>
class ModuleRig
{
public:
    static constexpr int32_t kMaxCopyBytes = 2048;

    template <typename... Args>
    explicit ModuleRig(int32_t voiceCount, int32_t firstLane, Args&&... args)
    {
        module = new M(&owner, std::forward<Args>(args)...);
        int32_t lanes = firstLane;
        module->receiveMessage(nullptr, AM_Msg::kSecondIndices, 0, &lanes);
        int32_t sources = firstLane;
        module->receiveMessage(nullptr, AM_Msg::kModIndices, 0, &sources);
        module->setHost(&host);
        log.setHost(&host);
        voices = voiceCount;
    }
    ~ModuleRig()
    {
        delete module;
        if (block)
            AM_FREE(block);
    }
    ModuleRig(const ModuleRig&) = delete;
    ModuleRig& operator=(const ModuleRig&) = delete;

    // Lays out the memory (set-up runs inside), copies the voices and resets.
    void engage()
    {
        const int64_t paramBytes = AM_AudioObject::computeParamSize(module);
        stateBytes = AM_AudioObject::computeStateSize(module);
        const auto total = static_cast<size_t>(paramBytes + stateBytes * voices);
        block = static_cast<uint8_t*>(AM_MALLOC(total));
        std::memset(block, 0, total);
        uint8_t* paramCursor = block;
        uint8_t* stateCursor = block + paramBytes;
        module->assignMemory(stateCursor, paramCursor, &owner.context);
        module->setVoices(voices, static_cast<int32_t>(stateBytes));
        module->reset();
    }

    // Runs the process function for a voice over blocks first .. first +
    // count - 1 of the chunk, with the module's own parameter block (or a
    // copy of it, as a circuit that modulates hands it); returns the run
    // record's flags afterwards.
    uint32_t run(int32_t voice, uint32_t first, uint32_t count, uint8_t inputChannel = 0,
                 bool copyParameters = false)
    {
        return runModule(module, voice, first, count, inputChannel, copyParameters);
    }
    // The same for another module laid out with this one (a sibling).
    uint32_t runModule(AM_AudioObject* target, int32_t voice, uint32_t first, uint32_t count,
                       uint8_t inputChannel = 0, bool copyParameters = false)
    {
        AM_RunRecord record{};
        record.state =
            target->getState() + static_cast<ptrdiff_t>(voice) * (target->getVoiceStride() / 4);
        alignas(16) uint8_t copy[kMaxCopyBytes];
        record.parameters = target->getParameterBlock();
        const int32_t size = target->getParameterBlockSize();
        if (copyParameters && size > 0 && size <= kMaxCopyBytes)
        {
            std::memcpy(copy, record.parameters, static_cast<size_t>(size));
            record.parameters = reinterpret_cast<float*>(copy);
        }
        record.module = target;
        record.voice = static_cast<uint8_t>(voice);
        record.stateFlags = 3;
        record.inputChannel = inputChannel;
        AM_ProcessFunction function = target->getProcessFunction(&owner.context);
        function(&first, &count, &record, &owner.context);
        return record.stateFlags;
    }

    // Sends a gate event through the module's gate-event chain entry.
    void gate(int32_t voice, int32_t kind, float velocity = 1.0f, float pitch = 60.0f)
    {
        int32_t v = voice;
        int32_t k = kind;
        float vel = velocity;
        float p = pitch;
        module->handleGateEvent(reinterpret_cast<uintptr_t>(&v), reinterpret_cast<uintptr_t>(&k),
                                reinterpret_cast<uintptr_t>(&vel), reinterpret_cast<uintptr_t>(&p),
                                reinterpret_cast<uintptr_t>(&owner.context));
    }

    // Moves the context on by a chunk of `blocks` 16-sample blocks.
    void advance(uint32_t blocks) { owner.context.runningBlockCounter += blocks; }

    // Runs every voice for `chunks` whole chunks with the parameters handed
    // as a modulating circuit hands them, a note starting on every voice at
    // the first chunk and every 50 chunks after it.
    void playChunks(int32_t chunks)
    {
        for (int32_t chunk = 0; chunk < chunks; ++chunk)
        {
            if (chunk % 50 == 0)
                for (int32_t v = 0; v < voices; ++v)
                    gate(v, AM_GateEvent::kStart);
            for (int32_t v = 0; v < voices; ++v)
                run(v, 0, 4, 0, true);
            advance(4);
        }
    }

    // Runs one voice for `ticks` control ticks in calls of `blocks` blocks
    // (whole chunks of 16 ticks, the context moving on after each), and
    // returns the values written to one lane.
    std::vector<float> renderLane(int32_t voice, int64_t ticks, int32_t lane, uint32_t blocks = 4)
    {
        std::vector<float> values;
        while (static_cast<int64_t>(values.size()) < ticks)
        {
            for (uint32_t first = 0; first < 4; first += blocks)
            {
                run(voice, first, blocks);
                for (uint32_t t = 4 * first; t < 4 * (first + blocks); ++t)
                    values.push_back(owner.lane(lane, t));
            }
            advance(4);
        }
        values.resize(static_cast<size_t>(ticks));
        return values;
    }

    ModulatorOwner owner;
    AM_ObjectHost host{64};
    MessageLog log;
    M* module = nullptr;
    int32_t voices = 1;
    uint8_t* block = nullptr;
    int64_t stateBytes = 0;
};

} // namespace qxr_test
