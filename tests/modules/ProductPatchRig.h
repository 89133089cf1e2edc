// Test stand-ins for the product's audio manager: an engaged instance with
// host output buffers at 48 kHz, a state codec that records what the instance
// hands to the parser, and helpers that set and read parameters by module and
// parameter short name, count the sounding voices and play notes through the
// render entry.
//
// Header-only and free of GoogleTest.
#pragma once

#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParaManStateCodec.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "modules/QuintarXR_AudioMan.h"
#include "modules/Quintar_Osc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qxr_test
{

// Records every state text set; answers no state.
class PresetRecorder : public AM_ParaManStateCodec
{
public:
    struct Load
    {
        std::string text;
        int32_t length;
        int32_t mode;
    };

    const char* getStateInfo(AM_ParaMan&, int32_t* size, int32_t, const char*) override
    {
        if (size)
            *size = 0;
        return nullptr;
    }
    void setStateInfo(AM_ParaMan&, const char* text, int32_t length, int32_t mode) override
    {
        loads.push_back(Load{std::string(text, static_cast<size_t>(length)), length, mode});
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

    std::vector<Load> loads;
};

// The product's manager with a recorder installed before the initial state
// is loaded.
class RecordingProduct : public QuintarXR_AudioMan
{
public:
    using QuintarXR_AudioMan::QuintarXR_AudioMan;
    void postSetup() override
    {
        if (AM_ParaMan* paraMan = getParaMan())
            paraMan->setStateCodec(&recorder);
    }
    PresetRecorder recorder;
};

// The voices of the engine's voice circuit ("VCC") that sound now, or -1
// without the circuit.
inline int32_t soundingVoices(AM_AudioMan& engine)
{
    auto* circuit =
        dynamic_cast<AM_VoiceCircuit*>(engine.getModuleObject(engine.findModule("VCC")));
    if (!circuit)
        return -1;
    int32_t sounding = 0;
    for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
        sounding += circuit->getVoice(v).playing != 0 ? 1 : 0;
    return sounding;
}

// An engaged product instance rendering host blocks into its own stereo
// buffers at 48 kHz and 120 bpm.
struct ProductRig
{
    static constexpr size_t kMaxBlock = 4096;

    explicit ProductRig(double rateHz = 48000.0)
        : manager(std::make_unique<QuintarXR_AudioMan>(QuintarXR_AudioMan::kPluginID))
    {
        manager->engage();
        context = manager->getProcessContext();
        left.assign(kMaxBlock, 0.0f);
        right.assign(kMaxBlock, 0.0f);
        if (!context)
            return;
        context->setSampleRate(rateHz);
        context->tempo = 120.0;
        context->hostOutputs[0] = left.data();
        context->hostOutputs[1] = right.data();
        manager->reset();
    }

    // The internal ID of module:parameter, or -1.
    int32_t id(const char* module, const char* parameter)
    {
        return manager->findParameterID(module, parameter);
    }
    void set(const char* module, const char* parameter, float value)
    {
        manager->setParameterValue(id(module, parameter), value, false);
    }
    float get(const char* module, const char* parameter)
    {
        return manager->getParameterValue(id(module, parameter), false);
    }
    void noteOn(float key, float velocity = 100.0f, int32_t offset = 0)
    {
        manager->receiveMidiEvent(0, 0, key, velocity, offset);
    }
    void noteOff(float key, int32_t offset = 0) { manager->receiveMidiEvent(0, 0, key, 0, offset); }
    // The oscillator voice module, or null.
    Quintar_Osc* voice()
    {
        return dynamic_cast<Quintar_Osc*>(manager->getModuleObject(manager->findModule("PhsIV")));
    }
    // Sets the voice's quality (1: "High") in its parameter block, since the
    // descriptor's range keeps hosts and presets at "Good"; false without
    // the voice. The next note calibrates its filter for it.
    bool setVoiceQuality(int32_t quality)
    {
        Quintar_Osc* osc = voice();
        if (!osc)
            return false;
        *static_cast<int32_t*>(osc->getParameterPointer(Quintar_Osc::kQuality)) = quality;
        return true;
    }
    // The voices of the patch's voice circuit that sound now, or -1 without
    // the circuit.
    int32_t soundingVoices() { return qxr_test::soundingVoices(*manager); }

    // Renders host blocks of blockSamples through the render entry until
    // samples were rendered; appends the output to the two recordings.
    void play(size_t samples, uint32_t blockSamples = 512)
    {
        size_t done = 0;
        while (done < samples)
        {
            context->numSamples = blockSamples;
            manager->render();
            recordedLeft.insert(recordedLeft.end(), left.begin(), left.begin() + blockSamples);
            recordedRight.insert(recordedRight.end(), right.begin(), right.begin() + blockSamples);
            done += blockSamples;
        }
    }

    std::unique_ptr<QuintarXR_AudioMan> manager;
    AM_ProcessContext* context = nullptr;
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> recordedLeft;
    std::vector<float> recordedRight;
};

} // namespace qxr_test
