// Test stand-ins for a product's audio manager: a product that registers its
// plug-in identifier and names itself as the product does, builds a small
// patch, runs its timer on a manual timer service and can install a state
// codec that records what the instance loads; a recorder of the host
// callback; and a module that records the messages it receives.
//
// Header-only and free of GoogleTest, so that the host probe can use it too.
#pragma once

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParaManStateCodec.h"
#include "RenderRig.h"
#include "TestPatch.h"

#include "platform/AM_TimerService.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qxr_test
{

// Records the host callback's calls as "callback <code> <value>" lines.
struct HostCallbackRecorder
{
    static intptr_t callback(int32_t code, intptr_t value, void* context, intptr_t value2)
    {
        auto* self = static_cast<HostCallbackRecorder*>(context);
        self->calls.emplace_back(code, value);
        self->secondValues.push_back(value2);
        return 0;
    }
    void install(AM_AudioMan& manager) { manager.setHostCallback(&callback, this); }
    std::string text() const
    {
        std::string out;
        for (const auto& [code, value] : calls)
            out += "callback " + std::to_string(code) + " " + std::to_string(value) + "\n";
        return out;
    }
    size_t count(int32_t code) const
    {
        size_t n = 0;
        for (const auto& call : calls)
            n += call.first == code ? 1 : 0;
        return n;
    }

    std::vector<std::pair<int32_t, intptr_t>> calls;
    std::vector<intptr_t> secondValues;
};

// A state codec that records every text set and whether developer lines
// were allowed while it was parsed, answers a fixed state text, and makes
// program snapshots of the text loaded last.
class RecordingCodec : public AM_ParaManStateCodec
{
public:
    struct Load
    {
        std::string text;
        int32_t mode;
        bool developerLines;
    };

    const char* getStateInfo(AM_ParaMan&, int32_t* size, int32_t, const char*) override
    {
        if (size)
            *size = static_cast<int32_t>(state.size());
        return state.empty() ? nullptr : state.c_str();
    }
    void setStateInfo(AM_ParaMan& manager, const char* text, int32_t length, int32_t mode) override
    {
        loads.push_back(Load{std::string(text, static_cast<size_t>(length)), mode,
                             manager.developerLinesAllowed()});
    }
    // Every text that is not empty is sound.
    std::string checkStateInfo(AM_ParaMan&, const char* text, int32_t length,
                               AM_StateOrigin) override
    {
        return text && length > 0 ? std::string() : std::string("it is empty");
    }
    // The snapshot is the text loaded last with its end record (4 zero
    // bytes); none before a load.
    void* createBinaryState(AM_ParaMan&, int32_t* size) override
    {
        snapshot = loads.empty() ? std::string() : loads.back().text;
        if (size)
            *size = static_cast<int32_t>(snapshot.size());
        snapshot.append(4, '\0');
        return snapshot.size() > 4 ? snapshot.data() : nullptr;
    }
    bool applyBinaryState(AM_ParaMan&, const void* data) override
    {
        applied.emplace_back(static_cast<const char*>(data));
        return true;
    }
    void collectBinaryChunks(AM_ParaMan&) override {}
    void createSetting(AM_ParaMan&, AM_SettingReport, void*) override {}

    std::string state;
    std::vector<Load> loads;
    std::string snapshot;
    std::vector<std::string> applied;
};

// A module that records the message numbers (and arguments) it receives.
class MessageModule : public TestModule
{
public:
    using TestModule::TestModule;
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        messages.emplace_back(message, argument);
        if (message == 197 && pointer)
            initStates.emplace_back(static_cast<const char*>(pointer));
        TestModule::receiveMessage(sender, message, argument, pointer);
    }
    int32_t getLatency() override { return latencySamples + TestModule::getLatency(); }
    size_t count(uint32_t message) const
    {
        size_t n = 0;
        for (const auto& entry : messages)
            n += entry.first == message ? 1 : 0;
        return n;
    }

    std::vector<std::pair<uint32_t, uint32_t>> messages;
    std::vector<std::string> initStates;
    int32_t latencySamples = 0;
};

// The product as its adapters see it: registered under "vQXR" (or another
// identifier), named "QuintarXR" with version 1.0.1, a SampleSource and a
// MessageModule in the main loop, its timer on a manual timer service.
class TestProduct : public AM_AudioMan
{
public:
    explicit TestProduct(uint32_t pluginID = AM_fourCharCode("vQXR"),
                         const char* name = "QuintarXR")
        : AM_AudioMan(nullptr, 10)
    {
        registerPluginID(pluginID);
        AM_STD::sprintv(descriptor.productName, "%s", name);
        AM_STD::sprintv(descriptor.name, "%s", name);
        AM_STD::sprintv(descriptor.displayName, "%s %d.%d.%d", name, 1, 0, 1);
        descriptor.productNumber = 5;
        descriptor.versionWord = 0x10001;
        setTimerService(&timers);
    }
    // The timer service goes before the base: stop the timer first.
    ~TestProduct() override { disengage(); }

    void createModules() override
    {
        source = new SampleSource(this, "Src: Source");
        addToMainLoop(source);
        messages = new MessageModule(this, "Msg: Messages");
        addToMainLoop(messages);
        if (onCreateModules)
            onCreateModules(*this);
    }
    void postSetup() override
    {
        if (codec)
            getParaMan()->setStateCodec(codec);
        if (onPostSetup)
            onPostSetup(*this);
    }
    void setPluginInitState(const char* text) override { initState = text ? text : ""; }
    void onTimerElapsed(double elapsedMs) override { elapsed.push_back(elapsedMs); }

    using AM_AudioMan::registerPluginID;

    AM_Platform::ManualTimerService timers;
    RecordingCodec* codec = nullptr;
    SampleSource* source = nullptr;
    MessageModule* messages = nullptr;
    std::function<void(TestProduct&)> onCreateModules;
    std::function<void(TestProduct&)> onPostSetup;
    std::string initState;
    std::vector<double> elapsed;
};

// An engaged product with a host-callback recorder, 48 kHz, two host
// outputs.
struct ProductRig
{
    static constexpr size_t kMaxBlock = 4096;

    // modules, when given, adds modules to the product's patch.
    explicit ProductRig(const char* hostName = "TestHost", RecordingCodec* codec = nullptr,
                        std::function<void(TestProduct&)> modules = {})
    {
        product.codec = codec;
        product.onCreateModules = std::move(modules);
        host.install(product);
        product.setHostName(hostName);
        product.setPluginAPI("VST3");
        product.engage();
        context = product.getProcessContext();
        context->setSampleRate(48000.0);
        left.assign(kMaxBlock, 0.0f);
        right.assign(kMaxBlock, 0.0f);
        context->hostOutputs[0] = left.data();
        context->hostOutputs[1] = right.data();
    }

    int32_t render(uint32_t n)
    {
        context->numSamples = n;
        return product.renderMultiChannel();
    }
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            product.timers.tick();
    }

    HostCallbackRecorder host;
    TestProduct product;
    AM_ProcessContext* context = nullptr;
    std::vector<float> left;
    std::vector<float> right;
};

} // namespace qxr_test
