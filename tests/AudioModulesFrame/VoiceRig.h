// Test stand-ins for the voice circuit: a per-voice module that plays the
// part of the envelopes and oscillators (it records the gate events and the
// voices it runs for, ends a released voice after a few blocks and writes
// its Gate lane into the audio), a scriptable tuning master, and a rig that
// engages an audio manager with a voice circuit around the module, plays
// scripts of timed events and describes each chunk.
//
// Header-only and free of GoogleTest, so that the voices probe can use it
// too. Nothing the module does while rendering allocates.
#pragma once

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"

#include "platform/AM_TuningMaster.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qxr_test
{

// What a gate event told the module.
struct GateRecord
{
    int64_t block; // the running block counter when it arrived
    int32_t voice;
    int32_t kind;
    float velocity;
    float pitch;
};

// One module of the voice circuit, run once per sounding voice.
class VoiceModule : public AM_AudioObject
{
public:
    static constexpr size_t kLogCapacity = 4096;

    VoiceModule(AM_AudioOwner* owner, const char* name) : AM_AudioObject(owner, name)
    {
        addKind(AM_Kind::kGateChain);
        channels = 2;
    }

    int32_t getStateSize() override { return 16; }
    int32_t getParameterBlockSize() override { return 16; }

    void receiveGateEvent(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e) override
    {
        const AM_GateEvent event = AM_GateEvent::decode(a, b, c, d);
        const auto* context = reinterpret_cast<const AM_ProcessContext*>(static_cast<uintptr_t>(e));
        if (gateCount < kLogCapacity)
            gates[gateCount++] = GateRecord{context ? context->runningBlockCounter : -1,
                                            event.voice, event.kind, event.velocity, event.pitch};
        if (event.voice < 0 || event.voice >= 8)
            return;
        if (event.kind == AM_GateEvent::kRelease)
            releaseLeft[event.voice] = releaseBlocks;
        else if (event.kind == AM_GateEvent::kStart || event.kind == AM_GateEvent::kContinue)
            releaseLeft[event.voice] = -1;
    }

    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override
    {
        if (failing)
            AM_ASSERT(false, "the voice module fails");
        const int32_t v = record->voice;
        if (v < 0 || v >= 8)
            return;
        blocksRun[v] += *chunkLength;
        if (record->state)
            record->state[0] += static_cast<float>(*chunkLength);
        statePointers[v] = record->state;
        parameterPointers[v] = record->parameters;
        const uint32_t first = *chunkOffset;
        const uint32_t blocks = *chunkLength;
        for (uint32_t b = first; b < first + blocks && b < 4; ++b)
            for (uint32_t s = 0; s < 16; ++s)
            {
                const float gate =
                    gateLane > 0 ? context->modValues[16 * gateLane + 4 * b + s / 4] : 0.0f;
                context->workBuffer[64 * record->outputChannel + 16 * b + s] += gate;
            }
        if (gateLane > 0)
        {
            const uint32_t last = 4 * (first + blocks) - 1;
            for (int32_t k = 0; k < 8; ++k)
            {
                firstSources[v][k] = context->modValues[16 * (gateLane + k) + 4 * first];
                lastSources[v][k] = context->modValues[16 * (gateLane + k) + last];
            }
            for (int32_t k = 0; k < 4; ++k)
                lastControllers[v][k] = context->modValues[16 * (controllerLane + k) + last];
        }
        if (releaseLeft[v] >= 0)
        {
            releaseLeft[v] -= static_cast<int32_t>(blocks);
            if (releaseLeft[v] <= 0)
            {
                releaseLeft[v] = -1;
                record->stateFlags |= AM_RunRecord::kVoiceFinished;
            }
        }
    }

    // The voice circuit's first lane (its Gate source) and the lane of its
    // channel controllers.
    int32_t gateLane = 0;
    int32_t controllerLane = 1;
    // Blocks after a release at whose end the module reports the voice
    // finished.
    int32_t releaseBlocks = 8;
    bool failing = false;
    std::array<int32_t, 8> releaseLeft{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<uint32_t, 8> blocksRun{};
    std::array<float*, 8> statePointers{};
    // The parameter block each voice's last run was handed (the module's
    // own, or the circuit's copy when the module is in use).
    std::array<const float*, 8> parameterPointers{};
    // The last value of the voice's eight sources (Gate, Velocity, Pressure,
    // KeyFollow, KeyFollow2, Alternate, Random, StackVoice) and of its four
    // channel controllers in the chunk it last ran in.
    std::array<std::array<float, 8>, 8> lastSources{};
    std::array<std::array<float, 8>, 8> firstSources{}; // their first value
    std::array<std::array<float, 4>, 8> lastControllers{};
    std::array<GateRecord, kLogCapacity> gates{};
    size_t gateCount = 0;
};

// A tuning master whose answers a test sets.
class ScriptedTuning : public AM_Platform::ITuningMaster
{
public:
    ScriptedTuning()
    {
        for (int k = 0; k < kKeys; ++k)
        {
            global[k] = standard.standardFrequency(k);
            for (auto& table : channelTables)
                table[k] = global[k];
        }
    }
    bool isConnected() const override { return connected; }
    bool usesChannelTable(int channel) const override
    {
        return channel >= 0 && channel < kChannels && ownTable[channel];
    }
    bool filtersNote(int key, int channel) const override
    {
        return channel >= 0 && channel < kChannels && key >= 0 && key < kKeys &&
               filtered[channel][key];
    }
    double frequencyOfKey(int key, int channel) const override
    {
        if (key < 0 || key >= kKeys)
            return 0.0;
        return channel >= 0 && channel < kChannels ? channelTables[channel][key] : global[key];
    }
    double standardFrequency(int key) const override { return standard.standardFrequency(key); }

    bool connected = true;
    double global[kKeys] = {};
    double channelTables[kChannels][kKeys] = {};
    bool ownTable[kChannels] = {};
    bool filtered[kChannels][kKeys] = {};

private:
    AM_Platform::StandardTuning standard;
};

// Engages a manager whose main loop holds `circuit`, with the scripted
// tuning (not connected), 48 kHz and the two host outputs left and right
// of `samples` samples each; returns the manager's process context.
inline AM_ProcessContext* engageVoiceCircuit(AM_AudioMan& manager, AM_VoiceCircuit* circuit,
                                             ScriptedTuning& tuning, std::vector<float>& left,
                                             std::vector<float>& right, size_t samples)
{
    manager.addToMainLoop(circuit);
    manager.setTuningMaster(&tuning);
    tuning.connected = false;
    manager.engage();
    AM_ProcessContext* context = manager.getProcessContext();
    context->setSampleRate(48000.0);
    left.assign(samples, 0.0f);
    right.assign(samples, 0.0f);
    context->hostOutputs[0] = left.data();
    context->hostOutputs[1] = right.data();
    return context;
}

// An engaged audio manager whose main loop holds a voice circuit with one
// VoiceModule, two host outputs, 48 kHz.
struct VoiceRig
{
    static constexpr size_t kMaxBlock = 4096;

    explicit VoiceRig(bool standardLayout = false)
        : manager(std::make_unique<AM_AudioMan>(nullptr, 2))
    {
        circuit = new AM_VoiceCircuit(manager.get(), 2);
        if (standardLayout)
            circuit->setStandardLayout();
        module = new VoiceModule(manager.get(), "Env1: Envelope1");
        circuit->add(module);
        context = engageVoiceCircuit(*manager, circuit, tuning, left, right, kMaxBlock);
        *static_cast<float*>(manager->getMainLoop()->getParameterPointer(0)) = 100.0f;
        module->gateLane = circuit->getFirstSecondIndex();
    }

    // Sets an own parameter of the circuit as the parameter manager does:
    // the value into its storage, then the circuit told.
    void set(int32_t own, float value)
    {
        const int32_t local = circuit->getCircuitParameterCount() + own;
        const ParamInfo* info = circuit->getParameterInfo(local);
        void* storage = circuit->getParameterPointer(local);
        if (storage && info && info->type == AM_ParamType::kInteger)
            *static_cast<int32_t*>(storage) = static_cast<int32_t>(value);
        else if (storage)
            *static_cast<float*>(storage) = value;
        circuit->setParameter(local, value, 48000.0f);
    }

    // Queues an event for the next render, at a sample offset in its block.
    void event(int32_t type, int32_t channel, float number, float value, int32_t offset = 0)
    {
        manager->receiveMidiEvent(type, channel, number, value, offset);
    }
    void noteOn(float key, float velocity = 100.0f, int32_t offset = 0, int32_t channel = 0)
    {
        event(AM_MidiEventType::kNote, channel, key, velocity, offset);
    }
    void noteOff(float key, int32_t offset = 0, int32_t channel = 0)
    {
        event(AM_MidiEventType::kNote, channel, key, 0.0f, offset);
    }

    int32_t render(uint32_t n = 64)
    {
        context->numSamples = n;
        return manager->renderMultiChannel();
    }
    // Renders n samples in host blocks of blockSize.
    void renderSamples(int64_t n, uint32_t blockSize = 64)
    {
        for (int64_t done = 0; done < n; done += blockSize)
            render(blockSize);
    }

    const voiceData& voice(int32_t v) const { return circuit->getVoice(v); }
    int32_t sounding() const
    {
        int32_t count = 0;
        for (int32_t v = 0; v < 8; ++v)
            count += voice(v).playing >= 1 ? 1 : 0;
        return count;
    }
    // The gate events since the given count, as "v:kind" words.
    std::string gatesSince(size_t from) const
    {
        std::string out;
        for (size_t i = from; i < module->gateCount; ++i)
        {
            if (!out.empty())
                out += " ";
            out += std::to_string(module->gates[i].voice) + ":" +
                   std::to_string(module->gates[i].kind);
        }
        return out;
    }

    ScriptedTuning tuning;
    std::unique_ptr<AM_AudioMan> manager;
    AM_VoiceCircuit* circuit = nullptr;
    VoiceModule* module = nullptr;
    AM_ProcessContext* context = nullptr;
    std::vector<float> left;
    std::vector<float> right;
};

// A timed event of a script: "T:onK/V" or "T:offK" (T in samples).
struct ScriptEvent
{
    int64_t time;
    float key;
    float velocity;
};

// Parses a script of blank-separated events; false on a malformed word.
inline bool parseScript(const std::string& text, std::vector<ScriptEvent>& out)
{
    size_t at = 0;
    while (at < text.size())
    {
        while (at < text.size() && text[at] == ' ')
            ++at;
        if (at >= text.size())
            break;
        size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end;
        const size_t colon = word.find(':');
        if (colon == std::string::npos)
            return false;
        ScriptEvent event{};
        event.time = std::atoll(word.substr(0, colon).c_str());
        const std::string what = word.substr(colon + 1);
        if (what.rfind("on", 0) == 0)
        {
            const size_t slash = what.find('/');
            event.key = static_cast<float>(std::atof(what.substr(2, slash - 2).c_str()));
            event.velocity = slash == std::string::npos
                                 ? 100.0f
                                 : static_cast<float>(std::atof(what.substr(slash + 1).c_str()));
        }
        else if (what.rfind("off", 0) == 0)
        {
            event.key = static_cast<float>(std::atof(what.substr(3).c_str()));
            event.velocity = 0.0f;
        }
        else
        {
            return false;
        }
        out.push_back(event);
    }
    return true;
}

inline const char* stateName(int32_t state)
{
    switch (state)
    {
        case voiceData::startScheduled:
            return "start";
        case voiceData::held:
            return "held";
        case voiceData::releaseScheduled:
            return "relsch";
        case voiceData::released:
            return "released";
        case voiceData::scheduleFastRelease:
            return "fastsch";
        case voiceData::fastReleasing:
            return "fastrel";
        case voiceData::idle:
            return "idle";
        default:
            return "?";
    }
}

// Plays a script in host blocks of 64 samples (one chunk each) until
// totalSamples and returns one line per chunk: the chunk's first sample,
// every voice that is not idle and silent (state, playing flag, keys) and
// the gate events of the chunk (voice:kind).
inline std::string traceScript(VoiceRig& rig, const std::vector<ScriptEvent>& script,
                               int64_t totalSamples)
{
    std::string out;
    size_t next = 0;
    for (int64_t start = 0; start < totalSamples; start += 64)
    {
        while (next < script.size() && script[next].time < start + 64)
        {
            const ScriptEvent& e = script[next++];
            const auto offset = static_cast<int32_t>(e.time > start ? e.time - start : 0);
            rig.event(AM_MidiEventType::kNote, 0, e.key, e.velocity, offset);
        }
        const size_t gatesBefore = rig.module->gateCount;
        rig.render(64);
        char line[512];
        int length = std::snprintf(line, sizeof line, "%6lld:", static_cast<long long>(start));
        for (int32_t v = 0; v < 8; ++v)
        {
            const voiceData& d = rig.voice(v);
            if (d.state == voiceData::idle && d.playing == 0)
                continue;
            length +=
                std::snprintf(line + length, sizeof line - static_cast<size_t>(length),
                              " v%d %s/%d %d/%d", v, stateName(d.state), d.playing, d.key1, d.key2);
        }
        const std::string gates = rig.gatesSince(gatesBefore);
        if (!gates.empty())
            length += std::snprintf(line + length, sizeof line - static_cast<size_t>(length),
                                    " | gates %s", gates.c_str());
        out += line;
        out += "\n";
    }
    return out;
}

} // namespace qxr_test
