// Test rig of the AAX adapter: a fake audio manager that records what
// reaches it, with a small parameter table, and a fixture that creates a
// parameters object on it and drives it like a host.
#pragma once

#include "AM_AAX/AM_AAX_CustomData.h"
#include "AM_AAX/AM_AAX_Describe.h"
#include "AM_AAX/AM_AAX_Parameters.h"
#include "AM_VST/common/AM_VST_UiTick.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "tools/aax-testhost/AAX_RecordingHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <xmmintrin.h>

namespace aax_test
{

// The host objects implement the host's own declarations of the layer; the
// adapter takes them through its own, as from a real host
// (aax_host_abi_test.cpp compares the two declarations).
inline ::AAX_ICollection* plug(aax_host::AAX_ICollection* collection)
{
    // The cast converts nothing: calls through the result use the vtable of the host object, so
    // both declarations must list the same virtual methods in the same order. A method added to
    // one of them alone would send calls to the wrong slot.
    return reinterpret_cast<::AAX_ICollection*>(collection);
}
inline ::AAX_IController* plug(aax_host::AAX_IController* controller)
{
    return reinterpret_cast<::AAX_IController*>(controller);
}

// One receiveMidiBytes call. Three bytes are kept whatever the length of the message, so for a
// shorter message the trailing bytes carry no meaning.
struct MidiCall
{
    uint8_t bytes[3];
    int32_t offset;
};

// The process context as it stood when render was called. The scalars are copies, but the buffers
// are kept as pointers: a test can compare addresses, while the samples behind them may have
// changed since.
struct RenderCall
{
    uint32_t samples;
    float* inputs[2];
    float* outputs[2];
    float* sideChains[2];
    double tempo;
    float quartersPerBar;
    double currentQuarter;
    double barStart;
    uint32_t playing;
    int32_t cycleActive;
    double cycleStartQuarter;
    double cycleEndQuarter;
};

// Internal parameters 0..31 are published with the same index: 0 float
// 0..1, 1 integer 0..3 with four value strings, 2 a meter, 3 a float whose
// change changes others, 4 a reference 0..10, the rest floats -1..1.
// Internal 32 is an unpublished 16-byte data block, 33 an unpublished
// integer 0..5 without value strings.
class FakeAudioMan : public AM_AudioMan
{
public:
    static constexpr int32_t kPublished = 32;
    static constexpr int32_t kInternal = 34;
    static constexpr int32_t kBlockParameter = 32;
    static constexpr int32_t kPlainParameter = 33;
    static constexpr uint32_t kBlockBytes = 16;

    // Builds the whole parameter table, the start values, the modules and the state text, so the
    // fake answers queries as soon as it exists.
    explicit FakeAudioMan(uint32_t pluginCode) : AM_AudioMan(nullptr, 2)
    {
        descriptor.pluginID = pluginCode;
        std::strcpy(descriptor.productName, "QuintarXR");
        descriptor.inputBusses = 0;
        descriptor.latency = 64;
        // One entry goes to parameters and one to values in every pass, which keeps the two
        // vectors aligned; the getters and setters use one index for both.
        for (int32_t i = 0; i < kInternal; ++i)
        {
            uint32_t type = AM_ParamType::kFloat;
            float minValue = -1.0f, maxValue = 1.0f;
            // An index without a branch keeps the float type and -1..1. Index 1 becomes an integer
            // 0..3 and index 33 an integer 0..5, while index 3 falls through and differs from its
            // neighbours by its flag alone.
            if (i == 0)
                minValue = 0.0f;
            else if (i == 1 || i == kPlainParameter)
                type = AM_ParamType::kInteger, minValue = 0.0f, maxValue = i == 1 ? 3.0f : 5.0f;
            else if (i == 2)
                type = AM_ParamType::kMeter;
            else if (i == 4)
                type = AM_ParamType::kReference, minValue = 0.0f, maxValue = 10.0f;
            else if (i == kBlockParameter)
                type = AM_ParamType::kDataBlock, minValue = 0.0f, maxValue = float(kBlockBytes);
            char longName[32];
            std::snprintf(longName, sizeof longName, "Param %d", i);
            ParamInfo info("P", longName, type, minValue, maxValue, minValue, "");
            info.ParamID = static_cast<uint32_t>(i);
            info.moduleIndex = 0;
            info.spare = 0xFFFFFFFFu; // the record's published index, as the engine fills it
            if (i < kPublished)
                info.flags |= AM_ParamFlag::kPublished, info.spare = static_cast<uint32_t>(i);
            if (i == 3)
                info.flags |= AM_ParamFlag::kPresetName;
            parameters.push_back(info);
            // Every parameter starts at its minimum, so parameter 5 starts at -1. Parameters 0 and
            // 1 get other values after the loop.
            values.push_back(minValue);
        }
        // These two start away from their minimum, so a value that was really read differs from an
        // untouched one. The 2.0 of parameter 1 selects the third value string, "Tri".
        values[0] = 0.25f;
        values[1] = 2.0f;
        // Three modules exist, but every parameter has module index 0, so Mod1 and Mod2 own none.
        for (int32_t m = 0; m < 3; ++m)
        {
            AM_ModuleInfo module{};
            std::snprintf(module.shortName, sizeof module.shortName, "Mod%d", m);
            module.moduleIndex = m;
            modules.push_back(module);
        }
        valueStrings[0] = "Saw";
        valueStrings[1] = "Square";
        valueStrings[2] = "Tri";
        valueStrings[3] = "Sine";
        // A non-zero fill makes a block that was never written recognisable.
        std::memset(block, 0x5A, sizeof block);
        state = "#AM=QuintarXR\nfake state\n";
    }
    ~FakeAudioMan() override { ++destroyed(); }

    // The count lives outside the object, so it can still be read after the fake is gone. Nothing
    // here resets it: within one process a test has to compare it with the value it had before.
    static int& destroyed()
    {
        static int count = 0;
        return count;
    }

    // engage, disengage, the host name and the plugin API share one list, so a test can check
    // their order among each other as well as that they happened.
    void engage() override { calls.push_back("engage"); }
    void disengage() override { calls.push_back("disengage"); }
    void setHostName(const char* name) override
    {
        calls.push_back(std::string("host:") + name);
        AM_AudioMan::setHostName(name);
    }
    void setPluginAPI(const char* name) override
    {
        calls.push_back(std::string("api:") + name);
        AM_AudioMan::setPluginAPI(name);
    }
    void setRenderMode(int32_t mode) override
    {
        renderModes.push_back(mode);
        AM_AudioMan::setRenderMode(mode);
    }
    void reset() override { ++resets; }
    void writeMidiBankCache() override { ++bankCacheWrites; }
    AM_ProcessContext* getProcessContext() override { return &context; }

    ParamInfo* getParamInfo(int32_t index, bool published) override
    {
        // Both index spaces read the same table and differ in their upper bound: index 32 gives
        // the data block as an internal index and null as a published one. The pointer refers into
        // the vector, so parameters must not grow while a caller holds it.
        const int32_t count = published ? kPublished : kInternal;
        return index >= 0 && index < count ? &parameters[static_cast<size_t>(index)] : nullptr;
    }
    int32_t getNumParameters(bool published) override { return published ? kPublished : kInternal; }
    int32_t getNumModules() override { return static_cast<int32_t>(modules.size()); }
    const AM_ModuleInfo* getModuleInfo(int32_t index) override
    {
        return index >= 0 && index < getNumModules() ? &modules[static_cast<size_t>(index)]
                                                     : nullptr;
    }
    const char* getModuleName(int32_t index) override
    {
        const AM_ModuleInfo* module = getModuleInfo(index);
        return module ? module->shortName : nullptr;
    }
    float getParameterValue(int32_t index, bool published) override
    {
        return getParamInfo(index, published) ? values[static_cast<size_t>(index)] : 0.0f;
    }
    void setParameterValue(int32_t index, float value, bool published) override
    {
        // Recorded before the range check, so a set with an invalid index shows up here although
        // it changes no value. The value is stored without clamping to the parameter's range.
        sets.push_back({index, value, published});
        if (getParamInfo(index, published))
            values[static_cast<size_t>(index)] = value;
    }
    void setParameterValueNormalized(int32_t index, float normalized, bool published) override
    {
        // Recorded and not applied: getParameterValue still returns the old value afterwards.
        // Tests look at normalizedSets for the effect.
        normalizedSets.push_back({index, normalized, published});
    }
    int32_t getParameterValueStrings(int32_t index, const AM_String32** list,
                                     bool published) override
    {
        // The strings are given for the internal index alone; asking for published index 1 yields
        // a null list and 0, although it is the same parameter.
        if (index == 1 && !published)
        {
            *list = valueStrings;
            return 4;
        }
        *list = nullptr;
        return 0;
    }
    void* getParameterValueComplex(int32_t index) override
    {
        // With blockPresent cleared by a test, the data block parameter answers null like any
        // other parameter.
        return index == kBlockParameter && blockPresent ? block : nullptr;
    }
    void setParameterValueComplex(int32_t index, const void* data, uint32_t size) override
    {
        // The index is recorded even when the data is refused. A write of 15 bytes appears in
        // blockSets but leaves the block unchanged, since the size must be exactly 16.
        blockSets.push_back(index);
        if (index == kBlockParameter && size == kBlockBytes)
            std::memcpy(block, data, size);
    }
    int32_t getPublishedIndex(int32_t index) override
    {
        // Published and internal indices are equal below 32, so the mapping is the identity; the
        // internal parameters 32 and 33 give -1.
        return index >= 0 && index < kPublished ? index : -1;
    }
    int32_t getInternalIndex(int32_t published) override
    {
        return published >= 0 && published < kPublished ? published : -1;
    }
    int32_t receiveMidiBytes(const uint8_t* bytes, int32_t offset) override
    {
        // Reads three bytes every time, so the caller must provide three readable ones even for a
        // shorter message.
        MidiCall call{{bytes[0], bytes[1], bytes[2]}, offset};
        // Pushing only while there is spare capacity means the vector never reallocates during
        // processing. Calls beyond the reserve are dropped without a sign, so a test that sends
        // more must clear the list in between.
        if (midi.size() < midi.capacity())
            midi.push_back(call);
        return 3;
    }
    void render() override
    {
        // The SSE control register holds the rounding and denormal modes of the calling thread. It
        // is read first, so it shows the modes the adapter had set when it called the engine.
        csrDuringRender = _mm_getcsr();
        RenderCall call{context.numSamples,
                        {context.hostInputs[0], context.hostInputs[1]},
                        {context.hostOutputs[0], context.hostOutputs[1]},
                        {context.hostSideChains[0], context.hostSideChains[1]},
                        context.tempo,
                        context.quartersPerBar,
                        context.currentQuarter,
                        context.barStartQuarter,
                        context.hostPlaying,
                        context.cycleActive,
                        context.cycleStartQuarter,
                        context.cycleEndQuarter};
        if (renders.size() < renders.capacity())
            renders.push_back(call);
        // A constant 0.5 makes it visible in the host's buffers that the engine ran. The pointer
        // test in the inner condition skips a missing channel before its first write. The snapshot
        // is taken before this fill.
        for (int c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < context.numSamples && context.hostOutputs[c]; ++i)
                context.hostOutputs[c][i] = 0.5f;
    }
    const char* getStateInfo(int32_t* size, int32_t, const char*) override
    {
        // Counts direct requests only; the prepare and fetch pair below leaves the counter alone.
        // The returned pointer belongs to state and stays valid until that string is changed.
        ++stateRequests;
        *size = static_cast<int32_t>(state.size());
        return state.c_str();
    }
    int32_t prepareStateInfo(const char*) override
    {
        // The copy separates the two steps: fetchStateInfo returns the text as it was at this
        // call, even if state changes in between. A fetch without a prepare gives an empty text of
        // size 0.
        prepared = state;
        return static_cast<int32_t>(prepared.size());
    }
    const char* fetchStateInfo(int32_t* size) override
    {
        *size = static_cast<int32_t>(prepared.size());
        return prepared.c_str();
    }
    void setStateInfo(const char* text, int32_t length, int32_t mode) override
    {
        // The text is taken by its length and needs no terminator. The load is only recorded:
        // state keeps its text, so a later getStateInfo does not return what was loaded.
        loads.push_back({std::string(text, static_cast<size_t>(length)), mode});
    }
    // The fake takes every state unless a test refuses them.
    bool setHostState(const char* text, int32_t length, int32_t mode) override
    {
        // A refused state leaves no entry in loads. An accepted one passes through setStateInfo
        // and is recorded there with its mode.
        if (refuseStates)
            return false;
        setStateInfo(text, length, mode);
        return true;
    }
    bool refuseStates = false;
    void setLatency(uint32_t samples) { descriptor.latency = samples; }
    void setNamingFlag(uint8_t flag) { descriptor.modulePrefixedNames = flag; }
    void setInputBusses(uint32_t busses) { descriptor.inputBusses = busses; }

    // Used by both sets and normalizedSets; the list decides whether value is in the parameter's
    // own range or normalized.
    struct ValueSet
    {
        int32_t index;
        float value;
        bool published;
    };
    struct Load
    {
        std::string text;
        int32_t mode;
    };
    AM_ProcessContext context;
    std::vector<ParamInfo> parameters;
    std::vector<float> values;
    std::vector<AM_ModuleInfo> modules;
    AM_String32 valueStrings[4];
    uint8_t block[kBlockBytes];
    bool blockPresent = true;
    std::string state;
    std::string prepared;
    std::vector<std::string> calls;
    std::vector<int32_t> renderModes;
    std::vector<ValueSet> sets;
    std::vector<ValueSet> normalizedSets;
    std::vector<int32_t> blockSets;
    std::vector<Load> loads;
    // The reserve is in place before the constructor body runs. Without it the capacity would be 0
    // and the check in receiveMidiBytes would drop every message. Clearing the list keeps the
    // capacity.
    std::vector<MidiCall> midi = reserved<MidiCall>(256);
    std::vector<RenderCall> renders = reserved<RenderCall>(256);
    unsigned csrDuringRender = 0;
    int32_t resets = 0;
    int32_t bankCacheWrites = 0;
    int32_t stateRequests = 0;

private:
    template <typename T>
    static std::vector<T> reserved(size_t count)
    {
        std::vector<T> list;
        list.reserve(count);
        return list;
    }
};

// A borrowed pointer to the fake made last. It is not cleared when that fake is destroyed, so use
// it only while the owner lives.
inline FakeAudioMan*& lastFake()
{
    static FakeAudioMan* fake = nullptr;
    return fake;
}

// Matches the factory hook of the parameters object, which takes a plain function without context;
// lastFake is how the test gets at the object created inside.
inline AM_AudioMan* makeFake(uint32_t code)
{
    lastFake() = new FakeAudioMan(code);
    return lastFake();
}

// Time stands still until a test writes through this reference, which makes anything timed by the
// clock repeatable.
inline int64_t& fakeMilliseconds()
{
    static int64_t milliseconds = 1'000'000;
    return milliseconds;
}

inline int64_t fakeClock()
{
    return fakeMilliseconds();
}

// A parameters object on a fake audio manager, initialized and given its
// private data, with one driven stereo instance.
class AaxFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine's tick runs only when a test asks for it.
        AM_VST_UiTick::setOwnThreadEnabled(false);
        // The factory and the clock are installed before the parameters object exists, so it meets
        // the fakes whenever it first uses them.
        AM_AAX_Parameters::setAudioManFactory(&makeFake);
        AM_AAX_Parameters::setClock(&fakeClock);
        // Set anew for every test, so time advanced by an earlier one does not carry over.
        fakeMilliseconds() = 1'000'950;
        parameters = std::make_unique<AM_AAX_Parameters>(0);
        ASSERT_EQ(parameters->Initialize(plug(&controller)), AAX_SUCCESS);
        // Read after Initialize has succeeded, because the fake is created by the factory and not
        // by the fixture.
        fake = lastFake();
        ASSERT_NE(fake, nullptr);
        ASSERT_EQ(parameters->ResetFieldData(AM_AAX_AlgorithmContext::kPrivateData,
                                             instance.privateDataBlock(),
                                             AM_AAX::kPrivateDataBytes),
                  AAX_SUCCESS);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, hence the check.
        // Uninitialize comes before the destruction, and the hooks are taken back last, so nothing
        // still alive loses them.
        if (parameters)
            parameters->Uninitialize();
        parameters.reset();
        AM_AAX_Parameters::setAudioManFactory(nullptr);
        AM_AAX_Parameters::setClock(nullptr);
    }
    // Applies what the parameters object posted to the bypass port.
    void applyPackets()
    {
        for (const auto& packet : controller.packets)
        {
            // Of several bypass packets the last one wins. The size check keeps the copy from
            // reading past a shorter packet.
            if (packet.field == AM_AAX_AlgorithmContext::kBypass && packet.bytes.size() == 4)
                std::memcpy(&instance.bypass, packet.bytes.data(), 4);
        }
        // Packets for other fields are discarded here too, so a test that wants to see them must
        // look before calling this.
        controller.packets.clear();
    }

    // Declared before parameters and therefore destroyed after it, so the controller outlives the
    // object that was initialized with it.
    aax_host::RecordingController controller;
    aax_host::DrivenInstance instance{2, 4096};
    std::unique_ptr<AM_AAX_Parameters> parameters;
    FakeAudioMan* fake = nullptr;
};

// The host's automation, as a host that applies the editor's requests later:
// each request waits for the host's next turn.
class QueuingAutomation : public aax_host::AAX_IAutomationDelegate
{
public:
    AAX_Result PostSetValueRequest(const char* parameterID, double normalized) override
    {
        // Success means queued, not applied: the parameter keeps its value until the test takes
        // the request from the list and applies it. The ID is copied into a string, so the
        // caller's pointer may expire.
        requests.emplace_back(parameterID, normalized);
        return AAX_SUCCESS;
    }
    AAX_Result PostTouchRequest(const char*) override { return AAX_SUCCESS; }
    AAX_Result PostReleaseRequest(const char*) override { return AAX_SUCCESS; }
    std::vector<std::pair<std::string, double>> requests;
};

// A controller with that automation.
class QueuingController : public aax_host::RecordingController
{
public:
    aax_host::AAX_IAutomationDelegate* GetAutomationDelegate() const override
    {
        // The interface method is const while the delegate is handed out for writing, hence the
        // cast. The delegate is a member and lives exactly as long as the controller.
        return const_cast<QueuingAutomation*>(&queue);
    }
    QueuingAutomation queue;
};

// The interleaved stereo output of a product instance (the real engine)
// that loaded the preset and played blocks of frames through the native
// procedure; beforeBlock(block, driven) hands it each block's MIDI and
// transport first. Empty, with a failure, when the preset does not load.
template <class BeforeBlock>
std::vector<float> playProductThroughAax(const std::filesystem::path& preset, float rateHz,
                                         int32_t frames, int blocks, BeforeBlock&& beforeBlock)
{
    AM_VST_UiTick::setOwnThreadEnabled(false);
    AM_AAX_Parameters::setAudioManFactory(nullptr);
    aax_host::RecordingController controller;
    // The rate must be set before Initialize, the first point at which the parameters object is
    // given the controller.
    controller.sampleRate = rateHz;
    AM_AAX_Parameters parameters(0);
    aax_host::DrivenInstance driven(2, frames);
    std::vector<float> played;
    // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
    // in a function that returns a vector.
    EXPECT_EQ(parameters.Initialize(plug(&controller)), AAX_SUCCESS);
    EXPECT_EQ(parameters.ResetFieldData(AM_AAX_AlgorithmContext::kPrivateData,
                                        driven.privateDataBlock(), AM_AAX::kPrivateDataBytes),
              AAX_SUCCESS);
    if (parameters.getAudioMan() && parameters.getAudioMan()->loadPreset(preset))
    {
        for (int block = 0; block < blocks; ++block)
        {
            beforeBlock(block, driven);
            driven.process(&AM_AAX::processStereo, frames);
            // Frames outside, channels inside: this order interleaves the samples as left, right,
            // left, right. Three blocks of 64 stereo frames give 3 * 64 * 2 = 384 values. The copy
            // happens per block, before the next process call writes the outputs again.
            for (int32_t i = 0; i < frames; ++i)
                for (const auto& channel : driven.outputs)
                    played.push_back(channel[static_cast<size_t>(i)]);
        }
    }
    else
        ADD_FAILURE() << "the AAX instance did not load the preset";
    // Reached on the failure path as well, since ADD_FAILURE records the failure without leaving
    // the function.
    parameters.Uninitialize();
    return played;
}

// Registers the view with the parameters object as the editor does, through
// the view-interface custom data.
inline AAX_Result registerView(AM_AAX_Parameters& parameters, const AM_AAX_ViewSeam* view)
{
    // The registration is a local passed by address together with its size, the form in which
    // custom data travels. The result goes back to the test, which can check whether the view was
    // accepted.
    const AM_AAX::ViewRegistration registration = AM_AAX::registrationOf(view);
    return parameters.SetCustomData(AM_AAX::k_ViewInterface, sizeof registration, &registration);
}

} // namespace aax_test
