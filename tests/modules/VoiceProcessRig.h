// Test stand-in for running the oscillator voice's process function: the
// voice with its children (OscRig) and the sequencer, the parameters at the
// defaults of their descriptors, a modulation bus with the voice's buses
// wired to fixed lanes, a stereo work buffer and one run record per voice.
//
// Header-only and free of GoogleTest.
#pragma once

#include "OscTestRig.h"
#include "modules/Quintar_Sequencer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qxr_test
{

// Writes every descriptor's default into its storage, as the parameter
// manager does when it gathers the table (integers rounded).
inline void applyDefaults(AM_AudioObject* module)
{
    for (int32_t i = 0; i < module->getParameterCount(); ++i)
    {
        const ParamInfo* info = module->getParameterInfo(i);
        void* at = module->getParameterPointer(i);
        if (!info || !at)
            continue;
        const uint32_t type = info->type & 0xFF;
        if (type == AM_ParamType::kInteger)
            *static_cast<int32_t*>(at) = static_cast<int32_t>(std::lround(info->defaultValue));
        else if (type == AM_ParamType::kFloat)
            *static_cast<float*>(at) = info->defaultValue;
    }
}

class VoiceProcessRig
{
public:
    // Lanes of the modulation bus.
    enum Lane : int32_t
    {
        kModWheelLane = 1,
        kPitchWheelLane = 2,
        kBreathLane = 3,
        kXPressLane = 4,
        kGateLane = 5,
        kVelocityLane = 6,  // pressure on 7
        kKeyLane = 8,       // Key2 on 9
        kEnvelopeLane = 13, // ADSR1 .. ADSR4 on 13 .. 16
        kLfoLane = 20,      // LFO1 Tri, Sqr, Rnd on 20 .. 22, LFO2 on 24 .. 26
        kRandomLane = 27,
        kAlternateLane = 28,
        kStackLane = 29,
        kModMap1Lane = 30,
        kModMap2Lane = 31,
        kRamp1Lane = 32,
        kRamp2Lane = 33,
        kCVLane = 34, // CV2 on 35
        kSpareLane = 36,
        kLaneCount = 40,
    };

    explicit VoiceProcessRig(int32_t voiceCount = 8, double rate = 48000.0)
        : rig(voiceCount), modValues(static_cast<size_t>(kLaneCount) * kModValuesPerChunk, 0.0f),
          current(kLaneCount, 0.0f), activity(kLaneCount, 1u),
          work(static_cast<size_t>(2) * kWorkChannelSamples, 0.0f)
    {
        sequencer = new Quintar_Sequencer(&rig.owner, "Seq1: Sequencer1", rig.osc, 0);
        for (AM_AudioObject* module : modules())
            applyDefaults(module);
        Quintar_OscParams& p = rig.params();
        p.KeySource = kKeyLane;
        p.VibratoSrc = kLfoLane;
        p.VelocitySource = kVelocityLane;
        p.RandomSource = kRandomLane;
        p.AlternateSource = kAlternateLane;
        p.StackSource = kStackLane;
        p.ModMap1Source = kModMap1Lane;
        p.ModMap2Source = kModMap2Lane;
        p.Ramp1Source = kRamp1Lane;
        p.Ramp2Source = kRamp2Lane;
        rig.osc->setup(&rig.owner.context);
        p.CVOutputBus = kCVLane;

        AM_ProcessContext& c = context();
        c.setSampleRate(rate);
        c.modValues = modValues.data();
        c.modCurrentValues = current.data();
        c.laneActivity = activity.data();
        c.modSourceCount = kLaneCount;
        c.workBuffer = work.data();
        c.workChannelCount = 2;
        setNote(69.0f);
        rig.osc->reset();
        process = rig.osc->getProcessFunction(&c);
    }
    ~VoiceProcessRig() { delete sequencer; }
    VoiceProcessRig(const VoiceProcessRig&) = delete;
    VoiceProcessRig& operator=(const VoiceProcessRig&) = delete;

    std::vector<AM_AudioObject*> modules() const
    {
        std::vector<AM_AudioObject*> list = rig.children();
        list.insert(list.begin(), rig.osc);
        list.push_back(sequencer);
        return list;
    }
    AM_ProcessContext& context() { return rig.owner.context; }
    Quintar_OscParams& params() { return rig.params(); }
    Quintar_OscVoiceState& voice(int32_t v) { return *rig.osc->getVoiceState(v); }
    float source(int32_t v, int32_t index) { return voice(v).sourceTable[index]; }

    // All 16 control values of a lane.
    void setLane(int32_t lane, float value)
    {
        for (int32_t t = 0; t < kModValuesPerChunk; ++t)
            modValues[static_cast<size_t>(lane) * kModValuesPerChunk + t] = value;
    }
    float* lane(int32_t index)
    {
        return modValues.data() + static_cast<ptrdiff_t>(index) * kModValuesPerChunk;
    }
    // The key signal of both key buses for a note: (note - 64) / 64.
    void setNote(float note)
    {
        setLane(kKeyLane, (note - 64.0f) / 64.0f);
        setLane(kKeyLane + 1, (note - 64.0f) / 64.0f);
    }
    // Chooses the process function anew (after a rate change).
    void chooseProcess() { process = rig.osc->getProcessFunction(&context()); }

    // Runs the process of voice v for blocks 16-sample blocks from block
    // start of the chunk.
    void run(int32_t v, uint32_t start = 0, uint32_t blocks = 4)
    {
        AM_RunRecord record{};
        record.state = reinterpret_cast<float*>(rig.osc->getVoiceState(v));
        record.parameters = rig.osc->getParameterBlock();
        record.module = rig.osc;
        record.process = process;
        record.outputChannel = 0;
        record.voice = static_cast<uint8_t>(v);
        record.stateFlags = 3;
        uint32_t offset = start;
        uint32_t length = blocks;
        process(&offset, &length, &record, &context());
    }
    // Renders samples of voice v in whole chunks of 64 (the last chunk may be
    // shorter by whole blocks); left and right get the output buses.
    void render(int32_t v, size_t samples, std::vector<float>* left,
                std::vector<float>* right = nullptr)
    {
        size_t done = 0;
        while (done < samples)
        {
            const size_t chunk = std::min<size_t>(64, samples - done);
            const auto blocks = static_cast<uint32_t>((chunk + 15) / 16);
            run(v, 0, blocks);
            for (size_t s = 0; s < static_cast<unsigned long>(16) * blocks && done + s < samples;
                 ++s)
            {
                if (left)
                    left->push_back(work[s]);
                if (right)
                    right->push_back(work[kWorkChannelSamples + s]);
            }
            done += static_cast<unsigned long>(16) * blocks;
            context().runningBlockCounter += blocks;
        }
    }

    OscRig rig;
    Quintar_Sequencer* sequencer = nullptr;
    std::vector<float> modValues;
    std::vector<float> current;
    std::vector<uint32_t> activity;
    std::vector<float> work;
    AM_ProcessFunction process = nullptr;
};

} // namespace qxr_test
