// Test stand-ins for the audio manager's own render paths: a module that
// counts its process calls, records the MIDI events it receives at their
// stream positions and can write into the work buffer, a stub state codec
// that writes and reads "id=value" lines, and a rig that engages a plain
// audio manager (empty patch, optionally with the probe module) and renders
// host blocks through render().
//
// Header-only and free of GoogleTest, so that the host probe can use it too.
#pragma once

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParaManStateCodec.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qxr_test
{

// Counts process calls and their 16-sample blocks, records the events it
// receives with their position in the rendered stream, and runs an optional
// hook on the work buffer. Its parameters: a float, an integer, a list of
// four names from 1 to 4, a meter, a text block, and a float whose short
// name field holds two names; it counts the sets of the first, second and
// last.
class ProbeModule : public AM_AudioObject
{
public:
    struct Event
    {
        int32_t type;
        float key;
        float velocity;
        int64_t position; // in the block's rendered stream
    };
    static constexpr size_t kLogCapacity = 4096;
    static constexpr int32_t kTextBytes = 64;

    ProbeModule(AM_AudioOwner* owner, const char* name) : AM_AudioObject(owner, name)
    {
        addKind(AM_Kind::kMidiChain);
        channels = 2;
        infos[0] = ParamInfo("Level", "Level", AM_ParamType::kFloat, -1.0f, 1.0f, 0.0f, "");
        infos[1] = ParamInfo("Steps", "Steps", AM_ParamType::kInteger, 0.0f, 10.0f, 1.0f, "");
        infos[2] = ParamInfo("Shape", "Shape", AM_ParamType::kInteger, 1.0f, 4.0f, 1.0f, "");
        infos[3] = ParamInfo("Meter", "Meter", AM_ParamType::kMeter, 0.0f, 1.0f, 0.0f, "");
        infos[4] = ParamInfo("Text", "Text", AM_ParamType::kTextBlock, 0.0f, kTextBytes, 0.0f, "");
        infos[5] = ParamInfo("Dual", "Dual", AM_ParamType::kFloat, 0.0f, 0.0f, 0.0f, "");
        // Two names in one field: "Dual" and "Twin".
        std::memcpy(infos[5].shortName, "Dual\0Twin\0", 11);
        infos[5].linkByte = 1;
        // The parameter manager tells the module of every set of these.
        for (int32_t k : {0, 1, 5})
            infos[k].flags |= AM_ParamFlag::kAlwaysSet;
        parameterCount = 6;
        events.reserve(kLogCapacity);
    }

    int32_t getStateSize() override { return 16; }
    int32_t getParameterBlockSize() override { return 32; }
    ParamInfo* getParameterInfo(int32_t localIndex) override
    {
        return localIndex >= 0 && localIndex < 6 ? &infos[localIndex] : nullptr;
    }
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override
    {
        static const AM_String32 shapes[4] = {"sine", "saw", "square", "noise"};
        if (localIndex != 2)
            return 0;
        if (names)
            *names = shapes;
        return 4;
    }
    void* getParameterPointer(int32_t localIndex) override
    {
        if (localIndex == 4)
            return text;
        return paramBlock && localIndex >= 0 && localIndex < 6 ? paramBlock + localIndex : nullptr;
    }
    void setParameter(int32_t localIndex, float value, float) override
    {
        ++parameterSets;
        lastSet = {localIndex, value};
    }

    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override
    {
        inProcess.store(true);
        inherited = record ? record->inherited : 0;
        if (calls < kLogCapacity)
            blocks[calls] = *chunkLength;
        ++calls;
        if (onProcess)
            onProcess(*chunkOffset, *chunkLength, context);
        rendered += static_cast<int64_t>(context->chunkBlocks) * 16;
        inProcess.store(false);
    }
    // Positions count from the start of the current host block (the rig
    // sets blockStart before each block).
    void receiveMidiEvent(int32_t type, int32_t, float field1, float field2,
                          int32_t timestamp) override
    {
        if (events.size() < kLogCapacity)
            events.push_back(Event{type, field1, field2, rendered - blockStart + timestamp});
    }

    ParamInfo infos[6];
    char text[kTextBytes] = {};
    size_t calls = 0;
    std::array<uint32_t, kLogCapacity> blocks{};
    // Samples of the chunks run so far (whole chunks, also while the fade
    // lets only their first block run), and that count at the block start.
    int64_t rendered = 0;
    int64_t blockStart = 0;
    std::vector<Event> events;
    int parameterSets = 0;
    std::pair<int32_t, float> lastSet{-1, 0.0f};
    std::atomic<bool> inProcess{false};
    // The run record's inherited byte (the live input channels) of the last
    // call.
    uint8_t inherited = 0;
    std::function<void(uint32_t, uint32_t, AM_ProcessContext*)> onProcess;
};

// A plain state codec: the state text is one "id=value" line per float or
// integer parameter; loading parses such lines and sets each value through
// the parameter manager's set path. Enough for a save/load round trip.
class LineStateCodec : public AM_ParaManStateCodec
{
public:
    const char* getStateInfo(AM_ParaMan& manager, int32_t* size, int32_t, const char*) override
    {
        state.clear();
        const ParamInfo* table = manager.getParamsInfo();
        for (int32_t id = 0; table && id < manager.getNumParams(); ++id)
        {
            const uint32_t kind = table[id].type & 0xFF;
            if (kind != AM_ParamType::kFloat && kind != AM_ParamType::kInteger)
                continue;
            char line[64];
            AM_STD::sprintv(line, "%d=%.6f\n", id, manager.getParameterValue(id, false));
            state += line;
        }
        if (size)
            *size = static_cast<int32_t>(state.size());
        return state.c_str();
    }
    void setStateInfo(AM_ParaMan& manager, const char* text, int32_t length, int32_t) override
    {
        ++loads;
        lastText.assign(text, static_cast<size_t>(length));
        lastTerminated = text[length] == 0;
        if (onLoad)
            onLoad();
        size_t at = 0;
        while (at < lastText.size())
        {
            size_t end = lastText.find('\n', at);
            if (end == std::string::npos)
                end = lastText.size();
            const std::string line = lastText.substr(at, end - at);
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
            {
                const int32_t id = std::atoi(line.substr(0, equals).c_str());
                const float value = std::strtof(line.c_str() + equals + 1, nullptr);
                manager.setParam(id, value, 48000.0f, true);
            }
            at = end + 1;
        }
    }
    void* createBinaryState(AM_ParaMan&, int32_t* size) override
    {
        if (size)
            *size = 0;
        return nullptr;
    }
    bool applyBinaryState(AM_ParaMan&, const void*) override { return false; }
    void collectBinaryChunks(AM_ParaMan&) override {}
    void createSetting(AM_ParaMan&, AM_SettingReport, void*) override {}

    std::string state;
    std::string lastText;
    bool lastTerminated = false;
    int loads = 0;
    std::function<void()> onLoad;
};

// A plain audio manager whose patch is the parameter manager alone, or with
// a ProbeModule, optionally a voice circuit holding a second one and room
// for four modulation routes; an optional state codec is installed after
// set-up. It records whether each reset ran for a preset.
class BlockManager : public AM_AudioMan
{
public:
    explicit BlockManager(bool withProbe, bool withVoice = false, uint32_t outputChannels = 2)
        : AM_AudioMan(nullptr, outputChannels), probeWanted(withProbe), voiceWanted(withVoice)
    {
        if (withVoice)
            matrixSlotCount = 4;
        resets.reserve(256);
    }

    void createModules() override
    {
        if (probeWanted)
        {
            probe = new ProbeModule(this, "Prb: Probe");
            addToMainLoop(probe);
        }
        if (voiceWanted)
        {
            voice = new AM_VoiceCircuit(this, 2);
            voiceProbe = new ProbeModule(this, "VPrb: VoiceProbe");
            voice->add(voiceProbe);
            addToMainLoop(voice);
        }
    }
    void postSetup() override
    {
        if (codec)
            getParaMan()->setStateCodec(codec);
    }
    void reset() override
    {
        resets.push_back(isPresetResetting());
        AM_AudioMan::reset();
    }

    using AM_AudioMan::descriptor;
    using AM_AudioMan::setPresetFade;
    bool probeWanted;
    bool voiceWanted;
    ProbeModule* probe = nullptr;
    AM_VoiceCircuit* voice = nullptr;
    ProbeModule* voiceProbe = nullptr;
    AM_ParaManStateCodec* codec = nullptr;
    std::vector<bool> resets;
};

// An engaged BlockManager at 48 kHz with two host outputs and two host
// inputs, the output level at 100 percent and the base latency switch on.
struct BlockRig
{
    static constexpr size_t kMaxBlock = 8192;

    explicit BlockRig(bool withProbe = true, AM_ParaManStateCodec* codec = nullptr,
                      bool withVoice = false, uint32_t outputChannels = 2)
        : manager(std::make_unique<BlockManager>(withProbe, withVoice, outputChannels))
    {
        manager->codec = codec;
        manager->engage();
        context = manager->getProcessContext();
        context->setSampleRate(48000.0);
        manager->setOptionValue(AM_AudioMan::kOptionBaseLatency, 1);
        setOutputLevel(100.0f);
        for (auto* buffer : {&outL, &outR, &inL, &inR})
            buffer->assign(kMaxBlock, 0.0f);
        context->hostOutputs[0] = outL.data();
        context->hostOutputs[1] = outR.data();
        context->hostInputs[0] = inL.data();
        context->hostInputs[1] = inR.data();
    }

    AM_MainLoopCircuit* mainLoop() const { return manager->getMainLoop(); }
    ProbeModule* probe() const { return manager->probe; }
    void setOutputLevel(float percent)
    {
        *static_cast<float*>(mainLoop()->getParameterPointer(0)) = percent;
    }
    // Renders a host block of n samples; the probe's positions count from
    // this block's start.
    void render(uint32_t n)
    {
        if (ProbeModule* p = probe())
            p->blockStart = p->rendered;
        context->numSamples = n;
        manager->render();
    }

    std::unique_ptr<BlockManager> manager;
    AM_ProcessContext* context = nullptr;
    std::vector<float> outL, outR, inL, inR;
};

} // namespace qxr_test
