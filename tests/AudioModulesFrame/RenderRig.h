// Test stand-ins for the render frame: a module that writes known audio and
// lane values and records what reaches it, and a rig that engages an audio
// manager around it and renders host blocks into its own output buffers.
//
// Header-only and free of GoogleTest, so that the render probe can use it
// too. Nothing the module does while rendering allocates.
#pragma once

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace qxr_test
{

// Writes the running index of every sample it renders into work channel 0
// (its negative into channel 1), or a constant, and optionally a value into
// its own lane. Records the chunks it was run for and the MIDI events it got.
class SampleSource : public AM_AudioObject
{
public:
    enum class Signal
    {
        RunningIndex,
        Constant,
    };
    struct Event
    {
        int32_t type;
        int32_t id;
        float field1;
        float field2;
        int32_t offset;
    };
    static constexpr size_t kLogCapacity = 8192;

    SampleSource(AM_AudioOwner* owner, const char* name, Signal kind = Signal::RunningIndex,
                 int32_t laneOutputs = 0)
        : AM_AudioObject(owner, name), signal(kind)
    {
        addKind(AM_Kind::kMidiChain);
        modOutputs = laneOutputs;
        parameterCount = 1;
        channels = 2;
        gainInfo = ParamInfo("Gain", "Gain", AM_ParamType::kFloat, 0.0f, 100.0f, 20.0f, "");
    }

    int32_t getStateSize() override { return 16; }
    int32_t getParameterBlockSize() override { return 16; }
    ParamInfo* getParameterInfo(int32_t localIndex) override
    {
        return localIndex == 0 ? &gainInfo : nullptr;
    }
    void* getParameterPointer(int32_t localIndex) override
    {
        return localIndex == 0 && paramBlock ? paramBlock : nullptr;
    }

    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override
    {
        if (chunkCount < kLogCapacity)
            chunks[chunkCount++] = static_cast<int32_t>(*chunkLength * 16);
        seenParameter = record->parameters ? record->parameters[0] : 0.0f;
        if (onProcessValue && record->parameters)
            record->parameters[0] = *onProcessValue;
        const uint32_t first = *chunkOffset * 16;
        const uint32_t samples = *chunkLength * 16;
        float* left =
            context->workBuffer + static_cast<ptrdiff_t>(64) * record->outputChannel + first;
        float* right = left + 64;
        for (uint32_t s = 0; s < samples; ++s)
        {
            const float value =
                signal == Signal::RunningIndex ? static_cast<float>(samplesRendered) : constant;
            left[s] = value;
            right[s] = signal == Signal::RunningIndex ? -value : constant;
            ++samplesRendered;
        }
        if (modOutputs > 0 && context->modValues)
        {
            const auto lane = static_cast<size_t>(getFirstModulationOutput());
            for (uint32_t j = 4 * *chunkOffset; j < 4 * (*chunkOffset + *chunkLength); ++j)
                context->modValues[lane * kModValuesPerChunk + j] =
                    laneValue + laneSlope * static_cast<float>(j);
        }
    }

    void receiveMidiEvent(int32_t type, int32_t id, float field1, float field2,
                          int32_t timestamp) override
    {
        if (eventCount < kLogCapacity)
            events[eventCount++] = Event{type, id, field1, field2, timestamp};
    }

    Signal signal;
    float constant = 1.0f;
    // What it writes into its lane: laneValue + laneSlope x j for value j.
    float laneValue = 0.0f;
    float laneSlope = 0.01f;
    // When set, the value it writes into its parameter while it runs.
    const float* onProcessValue = nullptr;
    float seenParameter = 0.0f;
    int64_t samplesRendered = 0;
    std::array<int32_t, kLogCapacity> chunks{};
    size_t chunkCount = 0;
    std::array<Event, kLogCapacity> events{};
    size_t eventCount = 0;
    ParamInfo gainInfo;
};

// An engaged audio manager with one SampleSource in its main loop, two host
// outputs and the output level at 100 percent.
struct RenderRig
{
    static constexpr size_t kMaxBlock = 4096;

    explicit RenderRig(SampleSource::Signal signal = SampleSource::Signal::RunningIndex,
                       int32_t laneOutputs = 0, uint64_t standAlone = 0)
        : manager(std::make_unique<AM_AudioMan>(nullptr, 2))
    {
        source = new SampleSource(manager.get(), "Src: Source", signal, laneOutputs);
        manager->addToMainLoop(source);
        manager->setStandAlone(standAlone);
        manager->engage();
        context = manager->getProcessContext();
        context->setSampleRate(48000.0);
        setOutputLevel(100.0f);
        left.assign(kMaxBlock, 0.0f);
        right.assign(kMaxBlock, 0.0f);
        context->hostOutputs[0] = left.data();
        context->hostOutputs[1] = right.data();
    }

    AM_MainLoopCircuit* mainLoop() const { return manager->getMainLoop(); }
    AM_MultiChannelRenderer& renderer() const { return *manager->getMultiChannelRenderer(); }
    void setOutputLevel(float percent)
    {
        *static_cast<float*>(mainLoop()->getParameterPointer(0)) = percent;
    }

    // Renders one host block of n samples; the chunks rendered for it are
    // source->chunks[firstChunk, source->chunkCount).
    int32_t render(uint32_t n)
    {
        firstChunk = source->chunkCount;
        context->numSamples = n;
        return manager->renderMultiChannel();
    }
    std::vector<int32_t> lastChunks() const
    {
        return std::vector<int32_t>(source->chunks.begin() + static_cast<ptrdiff_t>(firstChunk),
                                    source->chunks.begin() +
                                        static_cast<ptrdiff_t>(source->chunkCount));
    }

    std::unique_ptr<AM_AudioMan> manager;
    SampleSource* source = nullptr;
    AM_ProcessContext* context = nullptr;
    std::vector<float> left;
    std::vector<float> right;
    size_t firstChunk = 0;
};

} // namespace qxr_test
