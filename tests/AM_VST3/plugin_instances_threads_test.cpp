// Several instances of the plug-in library (QuintarXR.so, loaded with
// dlopen) in one process, as a host with several audio threads runs them:
// VST2 instances made through "VSTPluginMain" and VST3 instances made
// through the factory each render chords on a thread of their own, while
// the main thread makes and destroys further instances, saves and loads
// states, sets one instance up again at another rate and block size, and
// scans the library. Every instance keeps sounding, and an instance plays
// the same samples alone and beside a busy second instance. Six threads
// also make, play and destroy instances of both faces at once.
#include "support/FactoryBank.h"
#include "support/TempDir.h"
#include "tools/qxhost/QxHostVst2.h"
#include "tools/vst3-testhost/Vst3HostObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace vst2 = qxhost::vst2;
using namespace vst3host;

constexpr const char* kLibrary = QXR_BINARY_DIR "/QuintarXR.so";
constexpr int32_t kMaxBlock = 512;
const std::vector<int16_t> kChord = {48, 55, 64, 67};
// The published index of "Delay1: Feedback", which the players automate.
constexpr int32_t kDelayFeedback = 141;
// The number a VST3 host's MIDI mapping gives program changes; the players
// send it beside the modulation wheel and the volume controller.
constexpr int16_t kProgramChange = 130;

template <typename T>
T* query(FUnknown* object, const Iid& iid)
{
    void* out = nullptr;
    return object->queryInterface(reinterpret_cast<const int8*>(iid.bytes), &out) == kResultOk
               ? static_cast<T*>(out)
               : nullptr;
}

// The library, loaded as a host loads it (once more for a scan: the
// loader counts the loads); its VST3 module entry is held until unloading.
// The first load keeps the library mapped until the process ends: under
// ThreadSanitizer the exit handlers a library registers with atexit run at
// the process's exit, not when the library is unloaded.
class Library
{
public:
    explicit Library(bool kept = false)
    {
        handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL | (kept ? RTLD_NODELETE : 0));
        if (!handle)
            return;
        vstMain = reinterpret_cast<vst2::AEffect* (*)(vst2::audioMasterCallback)>(
            ::dlsym(handle, "VSTPluginMain"));
        auto entry = reinterpret_cast<bool (*)(void*)>(::dlsym(handle, "ModuleEntry"));
        moduleExit = reinterpret_cast<bool (*)()>(::dlsym(handle, "ModuleExit"));
        auto getFactory =
            reinterpret_cast<IPluginFactory* (*)()>(::dlsym(handle, "GetPluginFactory"));
        if (entry && moduleExit && getFactory && entry(handle))
            factory = getFactory();
    }
    ~Library()
    {
        if (factory)
            factory->release();
        if (moduleExit)
            moduleExit();
        if (handle)
            ::dlclose(handle);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool loaded() const { return vstMain && factory; }

    void* handle = nullptr;
    vst2::AEffect* (*vstMain)(vst2::audioMasterCallback) = nullptr;
    bool (*moduleExit)() = nullptr;
    IPluginFactory* factory = nullptr;
};

// A copy of the factory data folder, which the library finds through the
// configuration's "DataPath": made once for the process, as the library
// keeps the folder it found.
bool provideDataFolder()
{
    static qxr_test::TempDir folder;
    static const bool made = qxr_test::installUsersDataFolder(folder.file("QuintarXR.data"));
    return made;
}

// One instance as a host drives it: set up, chords, blocks and states.
class Instance
{
public:
    virtual ~Instance() = default;
    virtual bool made() const = 0;
    // Prepares the instance at the rate and largest block and activates it.
    virtual void start(double rate, int32_t block) = 0;
    // Deactivates it; start activates it again.
    virtual void stop() = 0;
    // The notes start (or end) at the next block.
    virtual void chord(const std::vector<int16_t>& keys, bool on) = 0;
    // The host's automation of a published parameter (0 to 1) on the
    // audio thread, before the next block.
    virtual void automate(int32_t published, float value) = 0;
    // A MIDI controller of channel 1 (kProgramChange: a program change)
    // before the next block.
    virtual void midiController(int16_t number, uint8_t value) = 0;
    virtual void render(float* left, float* right, int32_t frames) = 0;
    // The host's display of a published parameter: its value and text.
    virtual std::string showParameter(int32_t published) = 0;
    // How many parameters the instance publishes.
    virtual int32_t parameterCount() = 0;
    virtual std::string saveState() = 0;
    virtual bool loadState(const std::string& bytes) = 0;
};

// A VST2 instance made through "VSTPluginMain".
class Vst2Instance final : public Instance
{
public:
    explicit Vst2Instance(Library& library)
    {
        effect = library.vstMain ? library.vstMain(&host) : nullptr;
        if (effect)
            dispatch(vst2::effOpen);
        events.reserve(16);
        pointers.resize(2 + 16);
    }
    ~Vst2Instance() override
    {
        if (!effect)
            return;
        dispatch(vst2::effMainsChanged, 0, 0);
        dispatch(vst2::effClose);
    }
    bool made() const override { return effect != nullptr; }
    void start(double rate, int32_t block) override
    {
        dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
        dispatch(vst2::effSetBlockSize, 0, block);
        dispatch(vst2::effMainsChanged, 0, 1);
    }
    void stop() override { dispatch(vst2::effMainsChanged, 0, 0); }
    void chord(const std::vector<int16_t>& keys, bool on) override
    {
        for (const int16_t key : keys)
        {
            vst2::VstMidiEvent midi{};
            midi.type = vst2::kVstMidiType;
            midi.byteSize = sizeof midi;
            midi.midiData[0] = static_cast<char>(on ? 0x90 : 0x80);
            midi.midiData[1] = static_cast<char>(key);
            midi.midiData[2] = static_cast<char>(on ? 100 : 0);
            events.push_back(midi);
        }
    }
    void automate(int32_t published, float value) override
    {
        effect->setParameter(effect, published, value);
    }
    void midiController(int16_t number, uint8_t value) override
    {
        vst2::VstMidiEvent midi{};
        midi.type = vst2::kVstMidiType;
        midi.byteSize = sizeof midi;
        const bool program = number == kProgramChange;
        midi.midiData[0] = static_cast<char>(program ? 0xC0 : 0xB0);
        midi.midiData[1] = static_cast<char>(program ? value : number);
        midi.midiData[2] = static_cast<char>(program ? 0 : value);
        events.push_back(midi);
    }
    void render(float* left, float* right, int32_t frames) override
    {
        if (!events.empty())
        {
            // The record holds the count, a reserved word and the pointers.
            auto* list = reinterpret_cast<vst2::VstEvents*>(pointers.data());
            list->numEvents = static_cast<vst2::VstInt32>(events.size());
            for (size_t i = 0; i < events.size(); ++i)
                list->events[i] = reinterpret_cast<vst2::VstEvent*>(&events[i]);
            dispatch(vst2::effProcessEvents, 0, 0, list);
            events.clear();
        }
        float* outputs[] = {left, right};
        effect->processReplacing(effect, nullptr, outputs, frames);
    }
    std::string showParameter(int32_t published) override
    {
        char text[64] = {};
        const float value = effect->getParameter(effect, published);
        dispatch(vst2::effGetParamDisplay, published, 0, text);
        return std::to_string(value) + text;
    }
    int32_t parameterCount() override { return effect->numParams; }
    std::string saveState() override
    {
        void* data = nullptr;
        const vst2::VstIntPtr size = dispatch(vst2::effGetChunk, 0, 0, &data);
        return data && size > 0
                   ? std::string(static_cast<const char*>(data), static_cast<size_t>(size))
                   : std::string();
    }
    bool loadState(const std::string& bytes) override
    {
        std::vector<char> copy(bytes.begin(), bytes.end());
        return dispatch(vst2::effSetChunk, 0, static_cast<vst2::VstIntPtr>(copy.size()),
                        copy.data()) != 0;
    }

private:
    static vst2::VstIntPtr host(vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32,
                                vst2::VstIntPtr, void*, float)
    {
        switch (opcode)
        {
            case vst2::audioMasterVersion:
                return vst2::kVstVersion;
            case vst2::audioMasterGetCurrentProcessLevel:
                return vst2::kVstProcessLevelRealtime;
            default:
                return 0;
        }
    }
    vst2::VstIntPtr dispatch(vst2::VstInt32 opcode, vst2::VstInt32 index = 0,
                             vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    vst2::AEffect* effect = nullptr;
    std::vector<vst2::VstMidiEvent> events;
    std::vector<vst2::VstIntPtr> pointers;
};

// A VST3 instance made through the factory and connected as Linux hosts
// connect it (the component is also the controller).
class Vst3Instance final : public Instance
{
public:
    // hostRunLoop: whether the host's context offers its run loop (hosts
    // that do not offer it there give it to the editor's frame only).
    explicit Vst3Instance(Library& library, bool hostRunLoop = true)
        : host("QuintarXR threads test", hostRunLoop)
    {
        IPluginFactory* factory = library.factory;
        PClassInfo info{};
        void* out = nullptr;
        if (!factory || factory->getClassInfo(0, &info) != kResultOk ||
            factory->createInstance(reinterpret_cast<FIDString>(info.cid),
                                    reinterpret_cast<FIDString>(IID::IComponent.bytes),
                                    &out) != kResultOk ||
            !out)
            return;
        component = static_cast<IComponent*>(out);
        component->initialize(&host);
        controller = query<IEditController>(component, IID::IEditController);
        processor = query<IAudioProcessor>(component, IID::IAudioProcessor);
        mapping = query<IMidiMapping>(component, IID::IMidiMapping);
        if (controller)
            controller->initialize(&host);
        outputs.numChannels = 2;
        inputs.numChannels = 2;
        inputs.channelBuffers32 = inPointers;
        connectProcessData(data, inputs, outputs, inChanges, outChanges, events);
    }
    ~Vst3Instance() override
    {
        if (!component)
            return;
        stop();
        if (controller)
        {
            controller->terminate();
            controller->release();
        }
        if (processor)
            processor->release();
        if (mapping)
            mapping->release();
        component->terminate();
        component->release();
    }
    bool made() const override { return component && controller && processor; }
    void start(double rate, int32_t block) override
    {
        ProcessSetup setup{kRealtime, kSample32, block, rate};
        processor->setupProcessing(setup);
        component->setActive(1);
        processor->setProcessing(1);
        data.processMode = kRealtime;
    }
    void stop() override
    {
        processor->setProcessing(0);
        component->setActive(0);
    }
    void chord(const std::vector<int16_t>& keys, bool on) override
    {
        for (const int16_t key : keys)
            on ? events.noteOn(0, key, 100.0f / 127.0f) : events.noteOff(0, key);
    }
    void automate(int32_t published, float value) override
    {
        inChanges.set(static_cast<ParamID>(published), value);
    }
    void midiController(int16_t number, uint8_t value) override
    {
        ParamID id = 0;
        if (mapping && mapping->getMidiControllerAssignment(0, 0, number, id) == kResultOk)
            inChanges.set(id, static_cast<double>(value) / 127.0);
    }
    void render(float* left, float* right, int32_t frames) override
    {
        float* outPointers[] = {left, right};
        outputs.channelBuffers32 = outPointers;
        std::fill(inLeft, inLeft + frames, 0.0f);
        std::fill(inRight, inRight + frames, 0.0f);
        outChanges.clear();
        data.numSamples = frames;
        processor->process(data);
        events.events.clear();
        inChanges.clear();
    }
    std::string showParameter(int32_t published) override
    {
        const auto id = static_cast<ParamID>(published);
        const ParamValue value = controller->getParamNormalized(id);
        String128 text{};
        controller->getParamStringByValue(id, value, text);
        std::string shown = std::to_string(value);
        for (size_t i = 0; i < 128 && text[i]; ++i)
            shown += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
        return shown;
    }
    int32_t parameterCount() override { return controller->getParameterCount(); }
    std::string saveState() override
    {
        MemoryStream stream;
        if (component->getState(&stream) != kResultOk)
            return {};
        return std::string(stream.bytes.begin(), stream.bytes.end());
    }
    bool loadState(const std::string& bytes) override
    {
        MemoryStream stream;
        stream.bytes.assign(bytes.begin(), bytes.end());
        return component->setState(&stream) == kResultOk;
    }
    // The host's handler of edits and restarts.
    void setHandler(IComponentHandler* handler) { controller->setComponentHandler(handler); }
    // What a host does after loading a state into the component: hands it
    // to the controller, which has the host read the values again.
    bool tellController(const std::string& bytes)
    {
        MemoryStream stream;
        stream.bytes.assign(bytes.begin(), bytes.end());
        return controller->setComponentState(&stream) == kResultOk;
    }

private:
    HostApplication host;
    IComponent* component = nullptr;
    IEditController* controller = nullptr;
    IAudioProcessor* processor = nullptr;
    IMidiMapping* mapping = nullptr;
    float inLeft[kMaxBlock] = {};
    float inRight[kMaxBlock] = {};
    float* inPointers[2] = {inLeft, inRight};
    AudioBusBuffers inputs{};
    AudioBusBuffers outputs{};
    ParameterChanges inChanges;
    ParameterChanges outChanges;
    EventList events;
    ProcessData data{};
};

enum class Face
{
    vst2,
    vst3
};

std::unique_ptr<Instance> make(Library& library, Face face)
{
    if (face == Face::vst2)
        return std::make_unique<Vst2Instance>(library);
    return std::make_unique<Vst3Instance>(library);
}

// Plays the chord on and off, block by block, on a thread of its own. The
// main thread may ask it to hold between two blocks (as a host holds an
// instance's audio while it sets it up again).
class Player
{
public:
    Player(std::unique_ptr<Instance> played, double rate, int32_t block)
        : instance(std::move(played)), block(block)
    {
        instance->start(rate, block);
    }
    ~Player()
    {
        stopAsked.store(true);
        if (thread.joinable())
            thread.join();
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    // Plays that many blocks, or until asked to stop.
    void play(int blocks)
    {
        thread = std::thread(
            [this, blocks]()
            {
                std::vector<float> left(kMaxBlock);
                std::vector<float> right(kMaxBlock);
                for (int b = 0; b < blocks && !stopAsked.load(); ++b)
                {
                    if (holdAsked.load())
                    {
                        held.store(true);
                        while (holdAsked.load())
                            std::this_thread::yield();
                        held.store(false);
                    }
                    if (b % 40 == 0)
                        instance->chord(kChord, true);
                    if (b % 40 == 30)
                        instance->chord(kChord, false);
                    instance->automate(kDelayFeedback, 0.3f + 0.01f * static_cast<float>(b % 40));
                    const auto step = static_cast<uint8_t>(b % 40);
                    instance->midiController(1, static_cast<uint8_t>(3 * step));
                    instance->midiController(7, static_cast<uint8_t>(90 + step));
                    if (b % 40 == 20)
                        instance->midiController(kProgramChange, static_cast<uint8_t>(b / 40 % 3));
                    const int32_t frames = block.load();
                    instance->render(left.data(), right.data(), frames);
                    for (int32_t i = 0; i < frames; ++i)
                    {
                        const float v = left[static_cast<size_t>(i)];
                        if (!std::isfinite(v))
                            broken = true;
                        else
                            peak = std::max(peak, std::fabs(v));
                    }
                    rendered.fetch_add(1);
                }
                finished.store(true);
            });
    }
    // Sets the instance up again at another rate and block size between
    // two of its blocks.
    void setUpAgain(double rate, int32_t frames)
    {
        // The thread has left the hold before.
        while (held.load())
            std::this_thread::yield();
        holdAsked.store(true);
        while (!held.load() && !finished.load())
            std::this_thread::yield();
        instance->stop();
        instance->start(rate, frames);
        block.store(frames);
        holdAsked.store(false);
    }
    void join() { thread.join(); }

    std::unique_ptr<Instance> instance;
    std::atomic<int32_t> block;
    std::atomic<bool> holdAsked{false};
    std::atomic<bool> held{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> stopAsked{false};
    std::atomic<int> rendered{0};
    std::thread thread;
    bool broken = false;
    float peak = 0.0f;
};

// A host's scan of the library while instances live: load, make a VST2
// instance and ask for its name, ask the VST3 factory for its class,
// unload.
void scan()
{
    Library again;
    ASSERT_TRUE(again.loaded());
    vst2::AEffect* effect = again.vstMain(
        [](vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr, void*,
           float) -> vst2::VstIntPtr { return opcode == vst2::audioMasterVersion ? 2400 : 0; });
    ASSERT_NE(effect, nullptr);
    char name[vst2::kVstMaxProductStrLen] = {};
    effect->dispatcher(effect, vst2::effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst2::effGetEffectName, 0, 0, name, 0.0f);
    effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
    EXPECT_STREQ(name, "QuintarXR");
    PFactoryInfo info{};
    EXPECT_EQ(again.factory->getFactoryInfo(&info), kResultOk);
    EXPECT_EQ(again.factory->countClasses(), 1);
}

// The samples of frames blocks of the chord through instance, from its
// first block; between runs after each block.
std::vector<float> chordSamples(
    Instance& instance, int blocks, int32_t frames, const std::function<void()>& between = [] {})
{
    std::vector<float> all;
    std::vector<float> left(kMaxBlock);
    std::vector<float> right(kMaxBlock);
    instance.chord(kChord, true);
    for (int b = 0; b < blocks; ++b)
    {
        instance.render(left.data(), right.data(), frames);
        all.insert(all.end(), left.begin(), left.begin() + frames);
        between();
    }
    return all;
}

TEST(PluginInstancesOnThreads, ChordsOnFourThreadsWhileTheMainThreadMakesLoadsAndScans)
{
    ASSERT_TRUE(provideDataFolder());
    Library library(true);
    ASSERT_TRUE(library.loaded());
    std::vector<std::unique_ptr<Player>> players;
    for (const Face face : {Face::vst2, Face::vst3, Face::vst2, Face::vst3})
    {
        players.push_back(std::make_unique<Player>(make(library, face), 48000.0, 256));
        ASSERT_TRUE(players.back()->instance->made());
    }
    // The players play until the main thread has done its rounds beside
    // them and each has rendered 100 blocks: on a loaded machine one round
    // can take longer than 100 blocks.
    for (auto& player : players)
        player->play(std::numeric_limits<int>::max());
    // The main thread, meanwhile: further instances made and destroyed,
    // states saved and loaded, an instance of each face set up again, a
    // scan of the library.
    constexpr int kRounds = 3;
    int rounds = 0;
    const double rates[] = {44100.0, 96000.0};
    const int32_t blocks[] = {128, 512};
    for (bool playing = true; playing; ++rounds)
    {
        for (const Face face : {Face::vst2, Face::vst3})
        {
            auto extra = make(library, face);
            ASSERT_TRUE(extra->made());
            extra->start(44100.0, 64);
        }
        for (auto& player : players)
            EXPECT_FALSE(player->instance->showParameter(kDelayFeedback).empty());
        EXPECT_TRUE(players[3]->instance->loadState(players[1]->instance->saveState()));
        EXPECT_TRUE(players[2]->instance->loadState(players[0]->instance->saveState()));
        players[2]->setUpAgain(rates[rounds % 2], blocks[rounds % 2]);
        players[3]->setUpAgain(rates[(rounds + 1) % 2], blocks[(rounds + 1) % 2]);
        scan();
        playing = rounds + 1 < kRounds;
        for (auto& player : players)
            playing = playing || player->rendered.load() < 100;
    }
    for (auto& player : players)
    {
        EXPECT_FALSE(player->finished.load()) << "a player stopped before the rounds ended";
        player->stopAsked.store(true);
        player->join();
    }
    EXPECT_GE(rounds, kRounds);
    for (auto& player : players)
    {
        EXPECT_FALSE(player->broken);
        EXPECT_GT(player->peak, 0.01f);
    }
}

// For each face: the chord alone, then the chord again through a new
// instance while a second instance plays at another rate and block size
// on its own thread and has its state loaded: the samples are the same.
TEST(PluginInstancesOnThreads, AnInstanceSoundsTheSameBesideABusyOne)
{
    ASSERT_TRUE(provideDataFolder());
    Library library(true);
    ASSERT_TRUE(library.loaded());
    for (const Face face : {Face::vst2, Face::vst3})
    {
        SCOPED_TRACE(face == Face::vst2 ? "VST2" : "VST3");
        std::vector<float> alone;
        {
            auto instance = make(library, face);
            ASSERT_TRUE(instance->made());
            instance->start(48000.0, 256);
            alone = chordSamples(*instance, 60, 256);
        }
        float peak = 0.0f;
        for (const float v : alone)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.01f);
        Player busy(make(library, face), 44100.0, 128);
        ASSERT_TRUE(busy.instance->made());
        busy.play(1 << 30);
        auto instance = make(library, face);
        ASSERT_TRUE(instance->made());
        instance->start(48000.0, 256);
        EXPECT_TRUE(busy.instance->loadState(busy.instance->saveState()));
        // The busy instance plays a block of its own between any two.
        const std::vector<float> beside =
            chordSamples(*instance, 60, 256,
                         [&busy, last = busy.rendered.load()]() mutable
                         {
                             while (busy.rendered.load() == last)
                                 std::this_thread::yield();
                             last = busy.rendered.load();
                         });
        busy.stopAsked.store(true);
        busy.join();
        ASSERT_EQ(beside.size(), alone.size());
        size_t differing = 0;
        for (size_t i = 0; i < alone.size(); ++i)
            differing += alone[i] != beside[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "of " << alone.size() << " samples";
    }
}

// A host that makes an instance on a worker thread (a scan, a project
// load) and then drives it from its main thread, without a run loop in its
// context: what the instance has to tell the host (here, that its values
// changed) reaches the host, on the main thread, at the end of the host's
// call, as for an instance made on the main thread.
TEST(PluginInstancesOnThreads, AnInstanceMadeOnAWorkerThreadTellsTheMainThreadOfItsChanges)
{
    ASSERT_TRUE(provideDataFolder());
    Library library(true);
    ASSERT_TRUE(library.loaded());
    for (const bool onWorker : {false, true})
    {
        SCOPED_TRACE(onWorker ? "made on a worker thread" : "made on the main thread");
        ComponentHandler handler;
        std::unique_ptr<Vst3Instance> instance;
        const auto makeIt = [&] { instance = std::make_unique<Vst3Instance>(library, false); };
        if (onWorker)
            std::thread(makeIt).join();
        else
            makeIt();
        ASSERT_TRUE(instance->made());
        instance->setHandler(&handler);
        const std::string state = instance->saveState();
        ASSERT_TRUE(instance->loadState(state));
        ASSERT_TRUE(instance->tellController(state));
        ASSERT_FALSE(handler.restarts.empty());
        EXPECT_NE(handler.restarts.back() & ComponentHandler::kValuesChanged, 0);
        for (const std::thread::id thread : handler.restartThreads)
            EXPECT_EQ(thread, std::this_thread::get_id());
        instance->setHandler(nullptr);
    }
}

// A host reads every parameter it shows on its own thread (VST2
// getParameter with effGetParamDisplay, VST3 getParamNormalized with its
// text) while MIDI program changes on the audio thread set them all: no
// value is written there in a way that the host's read races with.
TEST(PluginInstancesOnThreads, AHostReadsEveryParameterWhileProgramChangesSetThem)
{
    ASSERT_TRUE(provideDataFolder());
    Library library(true);
    ASSERT_TRUE(library.loaded());
    for (const Face face : {Face::vst2, Face::vst3})
    {
        SCOPED_TRACE(face == Face::vst2 ? "VST2" : "VST3");
        Player player(make(library, face), 48000.0, 128);
        ASSERT_TRUE(player.instance->made());
        const int32_t count = player.instance->parameterCount();
        ASSERT_GT(count, 100);
        // The player sends a program change every 40 blocks.
        player.play(200);
        while (!player.finished.load())
            for (int32_t published = 0; published < count; ++published)
                EXPECT_FALSE(player.instance->showParameter(published).empty());
        player.join();
        EXPECT_FALSE(player.broken);
    }
}

} // namespace

namespace
{

// A host that builds its tracks in parallel: six threads each make an
// instance (VST2 and VST3 in turn), set it up, play the chord, save and
// load its state, set it up again, play, and destroy it, round after round,
// while the library's own user-interface tick runs the engaged instances'
// timers. Each thread drives its instances alone, as a host that renders a
// track offline on the thread that made it: its set-up calls come on the
// thread that renders.
TEST(InstancesMadeOnThreads, SixThreadsMakePlayAndDestroyInstancesAtOnce)
{
    ASSERT_TRUE(provideDataFolder());
    Library library(true);
    ASSERT_TRUE(library.loaded());
    constexpr int kThreads = 6;
    constexpr int kRounds = 8;
    std::atomic<int> ready{0};
    std::vector<int> silent(kThreads, 0);
    std::vector<int> broken(kThreads, 0);
    std::vector<int> unmade(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]()
            {
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                std::vector<float> left(kMaxBlock);
                std::vector<float> right(kMaxBlock);
                for (int round = 0; round < kRounds; ++round)
                {
                    const Face face = (t + round) % 2 == 0 ? Face::vst2 : Face::vst3;
                    auto instance = make(library, face);
                    if (!instance->made())
                    {
                        ++unmade[static_cast<size_t>(t)];
                        continue;
                    }
                    float peak = 0.0f;
                    for (const int32_t block : {256, 128})
                    {
                        instance->start(block == 256 ? 48000.0 : 44100.0, block);
                        instance->chord(kChord, true);
                        for (int b = 0; b < 12; ++b)
                        {
                            instance->automate(kDelayFeedback,
                                               0.2f + 0.02f * static_cast<float>(b));
                            instance->render(left.data(), right.data(), block);
                            if (b % 3 == 2 && !instance->loadState(instance->saveState()))
                                ++broken[static_cast<size_t>(t)];
                            for (int32_t i = 0; i < block; ++i)
                            {
                                const float v = left[static_cast<size_t>(i)];
                                if (!std::isfinite(v))
                                    ++broken[static_cast<size_t>(t)];
                                else
                                    peak = std::max(peak, std::fabs(v));
                            }
                        }
                        instance->chord(kChord, false);
                        if (!instance->loadState(instance->saveState()))
                            ++broken[static_cast<size_t>(t)];
                        instance->stop();
                    }
                    if (peak <= 0.01f)
                        ++silent[static_cast<size_t>(t)];
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        SCOPED_TRACE("thread " + std::to_string(t));
        EXPECT_EQ(unmade[static_cast<size_t>(t)], 0);
        EXPECT_EQ(broken[static_cast<size_t>(t)], 0);
        EXPECT_EQ(silent[static_cast<size_t>(t)], 0);
    }
}

} // namespace
