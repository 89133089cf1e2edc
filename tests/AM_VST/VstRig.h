// Test stand-ins for the VST2 plug-in object: an audio manager that records
// every call the adapter makes and answers from a small parameter table, a
// scriptable host callback, a recording view interface, and a rig that
// creates the plug-in through its factory seam with a manual clock.
#pragma once

#include "AM_VST/common/AM_VST_Edit.h"
#include "AM_VST/common/AM_VST_UiTick.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <xmmintrin.h>

namespace vst_test
{

// One recorded call. From receiveMidiEvent the fields hold what their order says; from
// handleMidiController they shift: type holds the channel, channel the controller number and key
// its value. Controller 1 at 110 on channel 0 is kept as 0, 1, 110, 0 and the offset.
struct MidiCall
{
    int32_t type;
    int32_t channel;
    float key;
    float value;
    int32_t offset;
};

// The engine as the adapter sees it: a product named "QuintarXR" with a
// table of parameters set up by the test.
class FakeAudioMan : public AM_AudioMan
{
public:
    // Leaves a product with two modules, Osc1 at index 0 and PCore at 1, and no parameters; a
    // test's set-up adds those.
    FakeAudioMan() : AM_AudioMan(nullptr, 10)
    {
        // The records kept from the audio thread have room for a test's
        // calls, so that keeping them does not allocate while rendering.
        midi.reserve(4096);
        controllers.reserve(4096);
        programs.reserve(4096);
        renderModes.reserve(4096);
        rendered.reserve(4096);
        messages.reserve(4096);
        ProcessDescription* d = getProductDescriptor();
        AM_STD::sprintv(d->productName, "%s", "QuintarXR");
        AM_STD::sprintv(d->name, "%s", "QuintarXR");
        AM_STD::sprintv(d->displayName, "%s", "QuintarXR 1.0.1");
        d->inputBusses = 0;
        d->outputBusses = 1;
        d->channelsPerBus = 2;
        d->latency = 16;
        d->versionWord = 0x10001;
        addModule("Osc1");
        addModule("PCore");
    }
    // Lets a test see that the engine was deleted. The flag it points to has to outlive the fake.
    ~FakeAudioMan() override
    {
        if (destroyed)
            *destroyed = true;
    }

    // The index is the size before the push, so the first module a test adds gets 2. The push may
    // move the table, after which pointers from getModuleInfo are no longer valid.
    int32_t addModule(const char* name)
    {
        AM_ModuleInfo info{};
        AM_STD::sprintv(info.shortName, "%s", name);
        info.moduleIndex = static_cast<int32_t>(modules.size());
        modules.push_back(info);
        return info.moduleIndex;
    }
    // Adds a parameter of module index module; published gives it the next
    // published index. Returns its internal index.
    int32_t addParameter(int32_t module, const char* shortName, const char* longName, uint32_t type,
                         float minValue, float maxValue, const char* unit, bool published)
    {
        ParamInfo info(shortName, longName, type, minValue, maxValue, minValue, unit);
        info.ParamID = static_cast<uint32_t>(params.size());
        info.moduleIndex = module;
        // spare holds the published index; 0xFFFFFFFF marks a parameter that has none, which
        // getPublishedIndex turns into -1.
        info.spare = 0xFFFFFFFFu;
        if (published)
        {
            info.flags |= AM_ParamFlag::kPublished;
            // Both tables are read before they grow: with three parameters of which one is
            // published, the new one gets published index 1, and publishedTable[1] becomes 3.
            info.spare = static_cast<uint32_t>(publishedTable.size());
            publishedTable.push_back(static_cast<int32_t>(params.size()));
        }
        // params, values and blocks grow together so that one internal index fits all three.
        // Growing may move them, so add the parameters before pointers from getParamInfo or
        // findParameter are kept.
        params.push_back(info);
        values.push_back(minValue);
        blocks.emplace_back();
        return static_cast<int32_t>(info.ParamID);
    }

    void engage() override { engaged = true; }
    void disengage() override { disengaged = true; }
    AM_ProcessContext* getProcessContext() override { return &context; }
    ParamInfo* getParamInfo(int32_t index, bool published) override
    {
        const int32_t id = internalOf(index, published);
        if (id < 0)
        {
            AM_STD::log("ALERT! Something is requesting unknown ParamInfo %d (773)", index);
            return nullptr;
        }
        return &params[static_cast<size_t>(id)];
    }
    int32_t getNumParameters(bool published) override
    {
        return static_cast<int32_t>(published ? publishedTable.size() : params.size());
    }
    int32_t getNumModules() override { return static_cast<int32_t>(modules.size()); }
    const AM_ModuleInfo* getModuleInfo(int32_t index) override
    {
        return index >= 0 && index < getNumModules() ? &modules[static_cast<size_t>(index)]
                                                     : nullptr;
    }
    float getParameterValue(int32_t index, bool published) override
    {
        const int32_t id = internalOf(index, published);
        return id < 0 ? 0.0f : values[static_cast<size_t>(id)];
    }
    // Records the internal index, not the one passed in, and records an unknown one as -1, so a
    // test also sees a call that changed nothing. The value is stored without clamping to the
    // parameter's range.
    void setParameterValue(int32_t index, float value, bool published) override
    {
        const int32_t id = internalOf(index, published);
        sets.emplace_back(id, value);
        if (id >= 0)
            values[static_cast<size_t>(id)] = value;
    }
    // The list points into valueStrings, so it holds good while that entry is left alone. A
    // parameter without an entry gives null and 0.
    int32_t getParameterValueStrings(int32_t index, const AM_String32** list,
                                     bool published) override
    {
        const int32_t id = internalOf(index, published);
        auto found = valueStrings.find(id);
        if (found == valueStrings.end())
        {
            *list = nullptr;
            return 0;
        }
        *list = found->second.data();
        return static_cast<int32_t>(found->second.size());
    }
    // Takes an internal index. The block is empty until a test fills it, and the pointer to an
    // empty block may be null.
    void* getParameterValueComplex(int32_t index) override
    {
        return index >= 0 && index < static_cast<int32_t>(blocks.size())
                   ? blocks[static_cast<size_t>(index)].data()
                   : nullptr;
    }
    int32_t getPublishedIndex(int32_t index) override
    {
        if (index < 0 || index >= static_cast<int32_t>(params.size()))
            return -1;
        const uint32_t published = params[static_cast<size_t>(index)].spare;
        return published == 0xFFFFFFFFu ? -1 : static_cast<int32_t>(published);
    }
    int32_t getInternalIndex(int32_t published) override { return internalOf(published, true); }
    using AM_AudioMan::findParameter;
    // Both names have to match exactly, case included; the first match in order of adding wins.
    ParamInfo* findParameter(const char* moduleName, const char* parameterName) override
    {
        for (auto& info : params)
        {
            const AM_ModuleInfo* module = getModuleInfo(info.moduleIndex);
            if (module && std::strcmp(module->shortName, moduleName) == 0 &&
                std::strcmp(info.shortName, parameterName) == 0)
                return &info;
        }
        return nullptr;
    }
    int32_t findParameterID(const char* moduleName, const char* parameterName) override
    {
        const ParamInfo* info = findParameter(moduleName, parameterName);
        return info ? static_cast<int32_t>(info->ParamID) : -1;
    }
    void getCurrentPresetName(char* out, int32_t size) override
    {
        AM_STD::sprintvN(out, static_cast<size_t>(size), "%s", presetName.c_str());
    }
    void receiveMidiEvent(int32_t type, int32_t id, float field1, float field2,
                          int32_t timestamp) override
    {
        midi.push_back(MidiCall{type, id, field1, field2, timestamp});
    }
    void handleMidiController(uint8_t channel, uint8_t controller, uint8_t value,
                              int32_t frameOffset) override
    {
        controllers.push_back(
            MidiCall{channel, controller, static_cast<float>(value), 0.0f, frameOffset});
    }
    // An empty programName stands for a program that can't be had: the request is recorded, but
    // nameOut is left as it was. Otherwise up to 64 bytes are written, so the caller's buffer must
    // have that room.
    bool setMidiProgram(int32_t program, char* nameOut) override
    {
        programs.push_back(program);
        if (programName.empty())
            return false;
        AM_STD::sprintvN(nameOut, 64, "%s", programName.c_str());
        return true;
    }
    // The answer points into stateText, which the next call overwrites. With the prefix P and the
    // default state the text is P, a line break and "state text", 12 bytes. When it throws, the
    // flag is not recorded.
    const char* getStateInfo(int32_t* size, int32_t flag, const char* prefix) override
    {
        if (throwOnState)
            throw std::runtime_error("state failed");
        stateFlags.push_back(flag);
        stateText = (prefix ? std::string(prefix) + "\n" : std::string()) + state;
        *size = static_cast<int32_t>(stateText.size());
        return stateText.c_str();
    }
    // Keeps exactly length bytes, so the text needs no closing zero. It is recorded and not taken
    // over: getStateInfo goes on answering from state.
    void setStateInfo(const char* text, int32_t length, int32_t mode) override
    {
        loads.emplace_back(std::string(text, static_cast<size_t>(length)), mode);
    }
    // The fake takes every state unless a test refuses them.
    bool setHostState(const char* text, int32_t length, int32_t mode) override
    {
        // Refused before recording, so loads holds no trace of the attempt.
        if (refuseStates)
            return false;
        setStateInfo(text, length, mode);
        return true;
    }
    void reset() override { ++resets; }
    void setRenderMode(int32_t mode) override
    {
        renderModes.push_back(mode);
        AM_AudioMan::setRenderMode(mode);
    }
    // Writes no sound to the outputs. The whole context is copied because the same object serves
    // the next block as well, and the SSE control word shows which rounding and denormal modes the
    // caller had set during the last render.
    void render() override
    {
        ++renders;
        csrInRender = _mm_getcsr();
        rendered.push_back(context);
    }
    void writeMidiBankCache() override { ++bankCacheWrites; }
    // Appends the test's pages to those already there, whatever kind and page size were asked for;
    // the request itself is recorded for checking.
    void getControllerLayout(int32_t kind, int32_t knobsPerPage,
                             std::vector<AM_ControllerLayoutPage>& pages) override
    {
        layoutRequests.emplace_back(kind, knobsPerPage);
        pages.insert(pages.end(), layout.begin(), layout.end());
    }
    // Keeps the message and its argument but not the mask or the pointer, then hands all four on
    // so that the base class still does its part.
    void sendMessage(uint32_t kindMask, uint32_t message, uint32_t argument, void* pointer) override
    {
        messages.emplace_back(message, argument);
        AM_AudioMan::sendMessage(kindMask, message, argument, pointer);
    }

    // Turns either numbering into the internal index, or -1 when out of range. With a
    // publishedTable of 0 and 3, published 1 gives 3, while internal 1 stays 1.
    int32_t internalOf(int32_t index, bool published) const
    {
        if (published)
            return index >= 0 && index < static_cast<int32_t>(publishedTable.size())
                       ? publishedTable[static_cast<size_t>(index)]
                       : -1;
        return index >= 0 && index < static_cast<int32_t>(params.size()) ? index : -1;
    }

    AM_ProcessContext context;
    std::vector<AM_ModuleInfo> modules;
    std::vector<ParamInfo> params;
    std::vector<float> values;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<int32_t> publishedTable;
    std::map<int32_t, std::vector<AM_String32>> valueStrings;
    std::vector<std::pair<int32_t, float>> sets;
    std::vector<MidiCall> midi;
    std::vector<MidiCall> controllers;
    std::vector<int32_t> programs;
    std::string programName;
    std::string presetName = "initialize";
    std::string state = "state text";
    std::string stateText;
    std::vector<int32_t> stateFlags;
    std::vector<std::pair<std::string, int32_t>> loads;
    std::vector<int32_t> renderModes;
    std::vector<AM_ProcessContext> rendered;
    std::vector<std::pair<uint32_t, uint32_t>> messages;
    std::vector<AM_ControllerLayoutPage> layout;
    std::vector<std::pair<int32_t, int32_t>> layoutRequests;
    unsigned csrInRender = 0;
    int resets = 0;
    int renders = 0;
    int bankCacheWrites = 0;
    bool engaged = false;
    bool disengaged = false;
    bool throwOnState = false;
    bool refuseStates = false;
    bool* destroyed = nullptr;
};

struct HostCall
{
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    // A copy of the bytes sent with a vendor-specific call, since the plug-in's buffer may be gone
    // once the call returns. It stays empty for other opcodes.
    std::vector<uint8_t> data;
    float opt = 0.0f;
    // The thread the plug-in called on, and for the opcodes the host probes,
    // whether another thread could have taken the plug-in's user-interface
    // lock during the call.
    std::thread::id thread{};
    // Stays true when the opcode was not probed, so it tells something just for opcodes listed in
    // probeLock.
    bool uiLockFree = true;
};

// Whether a thread other than the caller can take the user-interface lock
// now: false while anyone holds it.
inline bool uiLockFreeForOthers()
{
    bool free = false;
    // The attempt needs a thread of its own: a try_lock by the thread that already holds the lock
    // would succeed on a recursive mutex and is undefined on a plain one.
    std::thread probe(
        [&]()
        {
            free = AM_VST_UiTick::lock().try_lock();
            if (free)
                AM_VST_UiTick::lock().unlock();
        });
    // Waits for the probe so that free is written before it is read. try_lock returns at once, so
    // a held lock does not stall this.
    probe.join();
    return free;
}

// The host: answers from its fields and records every call.
struct ScriptedHost
{
    // Room for a test's calls, as in FakeAudioMan.
    ScriptedHost() { calls.reserve(4096); }
    // The VST2 callback is a plain function that gets no pointer to its host object, so it finds
    // the host here. One host can be current at a time; the reference lets a rig set and clear it.
    static ScriptedHost*& current()
    {
        static ScriptedHost* host = nullptr;
        return host;
    }
    static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                              float opt)
    {
        ScriptedHost* self = current();
        // With no rig standing, the host answers 0 and records nothing.
        if (!self)
            return 0;
        if (self->recordCalls)
        {
            HostCall call{opcode, index, value, {}, opt};
            if (opcode == audioMasterVendorSpecific && ptr && value > 0)
                call.data.assign(static_cast<uint8_t*>(ptr), static_cast<uint8_t*>(ptr) + value);
            call.thread = std::this_thread::get_id();
            // Probing starts a thread, so it is kept to the chosen opcodes. It runs before the
            // recording flag is taken, so calls from other threads don't wait for it.
            if (self->probeLock.count(opcode) != 0)
                call.uiLockFree = uiLockFreeForOthers();
            // Calls may come from several threads at once.
            while (self->recording.test_and_set(std::memory_order_acquire))
                std::this_thread::yield();
            // The flag guards this push alone. count and vendorMessages read the list without it,
            // so use them when no other thread is calling the host.
            self->calls.push_back(call);
            self->recording.clear(std::memory_order_release);
        }
        // Runs after the flag is released: a hook that makes the plug-in call the host again would
        // otherwise spin forever on its own thread.
        if (self->onCall)
            self->onCall(opcode);
        switch (opcode)
        {
            case audioMasterVersion:
                return self->version;
            case audioMasterGetCurrentProcessLevel:
                return self->processLevel;
            case audioMasterGetProductString:
                // An empty name plays a host that does not give one: the answer is 0 and the
                // plug-in's buffer stays untouched.
                if (self->productName.empty())
                    return 0;
                AM_STD::sprintvN(static_cast<char*>(ptr), 64, "%s", self->productName.c_str());
                return 1;
            case audioMasterGetTime:
                // Hands out the address of the host's own field, so a test changes the time by
                // writing to it between blocks.
                return self->giveTime ? reinterpret_cast<VstIntPtr>(&self->time) : 0;
            case audioMasterCanDo:
                return self->canDo.count(static_cast<const char*>(ptr)) ? 1 : 0;
            case audioMasterSizeWindow:
                // For this opcode index carries the width and value the height.
                self->sizesAsked.emplace_back(index, value);
                return self->takesSizes ? 1 : 0;
            case audioMasterVendorSpecific:
                return 1;
            default:
                return 0;
        }
    }
    size_t count(VstInt32 opcode) const
    {
        size_t n = 0;
        for (const auto& call : calls)
            n += call.opcode == opcode ? 1 : 0;
        return n;
    }
    std::vector<HostCall> vendorMessages() const
    {
        std::vector<HostCall> out;
        for (const auto& call : calls)
            if (call.opcode == audioMasterVendorSpecific)
                out.push_back(call);
        return out;
    }

    VstIntPtr version = 2400;
    VstIntPtr processLevel = kVstProcessLevelRealtime;
    std::string productName = "TestHost";
    bool giveTime = false;
    VstTimeInfo time{};
    std::set<std::string> canDo;
    // Whether the host takes the editor sizes it is asked for, and the
    // sizes asked (width, height).
    bool takesSizes = false;
    std::vector<std::pair<int32_t, int32_t>> sizesAsked;
    // When off, calls are still answered and onCall still runs; just the record and the lock probe
    // are left out.
    bool recordCalls = true;
    std::vector<HostCall> calls;
    std::atomic_flag recording = ATOMIC_FLAG_INIT;
    // The opcodes whose calls probe the user-interface lock.
    std::set<VstInt32> probeLock;
    // What the host does inside each call, after recording it.
    std::function<void(VstInt32 opcode)> onCall;
};

class RecordingView : public AM_VST_ViewInterface
{
public:
    // A null value is recorded as -999. The published flag is not kept, so a test has to know
    // which numbering an index belongs to. Entry i of threads belongs to entry i of parameters.
    void extern_setParameter(int32_t index, const float* value, bool published) override
    {
        parameters.emplace_back(index, value ? *value : -999.0f);
        threads.push_back(std::this_thread::get_id());
        (void)published;
    }
    void presentPresetChanged() override { ++presetChanges; }
    void externSetPresetName(const char* name) override { names.emplace_back(name); }

    std::vector<std::pair<int32_t, float>> parameters;
    // The thread of each parameter change.
    std::vector<std::thread::id> threads;
    int presetChanges = 0;
    std::vector<std::string> names;
};

// Set up before each rig: the next created manager and its set-up.
struct FakeFactory
{
    // One shared instance for the process, because the factory seam takes a plain function that
    // can carry no state of its own.
    static FakeFactory& next()
    {
        static FakeFactory factory;
        return factory;
    }
    static AM_AudioMan* create(uint32_t)
    {
        if (next().none)
            return nullptr;
        auto* fake = new FakeAudioMan();
        // The set-up runs before the manager is handed over, so the plug-in finds the test's
        // parameters from its first look at the engine.
        if (next().setUp)
            next().setUp(*fake);
        next().made = fake;
        return fake;
    }
    bool none = false;
    void (*setUp)(FakeAudioMan&) = nullptr;
    // The last manager made, for the test to reach; it is not owned here.
    FakeAudioMan* made = nullptr;
};

// Time stands still until a test writes through the reference. The value carries over from one rig
// to the next, so rely on differences and not on the starting number.
inline uint32_t& manualClock()
{
    static uint32_t now = 100000;
    return now;
}

inline uint32_t manualTicks()
{
    return manualClock();
}

// A plug-in with a fake engine; host fields must be set before it is made.
struct PluginRig
{
    explicit PluginRig(void (*setUp)(FakeAudioMan&) = nullptr, bool withManager = true)
    {
        ScriptedHost::current() = &host;
        // Clears what the previous rig left, above all its pointer to a manager, before this rig's
        // choices go in.
        FakeFactory::next() = FakeFactory{};
        FakeFactory::next().setUp = setUp;
        FakeFactory::next().none = !withManager;
        AM_VST_base::setAudioManFactory(&FakeFactory::create);
        AM_VST_base::setTickSource(&manualTicks);
        // The engine's tick runs only when a test asks for it.
        AM_VST_UiTick::setOwnThreadEnabled(false);
    }
    ~PluginRig()
    {
        // The plug-in goes first, while the host is still current and can answer calls made during
        // its destruction. If make was not called the pointer is null and nothing happens.
        delete plugin;
        AM_VST_base::setAudioManFactory(nullptr);
        AM_VST_base::setTickSource(nullptr);
        ScriptedHost::current() = nullptr;
    }
    PluginRig(const PluginRig&) = delete;
    PluginRig& operator=(const PluginRig&) = delete;

    // Kept apart from the constructor so that a test can set the host's fields first. Call it once
    // per rig, since plugin holds a single instance. Without a manager, fake stays null.
    AM_VST_Edit& make()
    {
        plugin = new AM_VST_Edit(&ScriptedHost::callback, 0x76515852);
        editorObject = new AM_VST_Editor(plugin);
        plugin->setEditor(editorObject);
        fake = FakeFactory::next().made;
        return *plugin;
    }
    // Goes through the function pointer in the effect record, as a host does, and needs make to
    // have run.
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f)
    {
        AEffect* e = plugin->getAeffect();
        return e->dispatcher(e, opcode, index, value, ptr, opt);
    }
    std::string text(VstInt32 opcode, VstInt32 index = 0)
    {
        // Zeroed, so an opcode that writes nothing gives an empty string.
        char buffer[128] = {};
        dispatch(opcode, index, 0, buffer);
        return buffer;
    }
    void openView() { editorObject->attachView(&view); }
    // The host's next user-interface call, which carries the notices that
    // wait for it.
    void nextCall() { dispatch(effGetProgram); }

    // The host and the view are members, so they outlive the plug-in, which the destructor's body
    // deletes before members are destroyed.
    ScriptedHost host;
    RecordingView view;
    AM_VST_Edit* plugin = nullptr;
    AM_VST_Editor* editorObject = nullptr;
    FakeAudioMan* fake = nullptr;
};

} // namespace vst_test
