// vst3-testhost: a command-line VST3 host for tests. It loads a plug-in
// bundle (or its .so) with dlopen, takes the factory through the exported
// entry points and drives the one processor class only through the binary
// interface, in the order Linux hosts use: identity, parameter list, offline
// renders of notes to a float WAV file, the state stream and the parameter
// flush.
//
//   vst3-testhost --factory LIB
//   vst3-testhost --params LIB [--list]
//   vst3-testhost --render FILE.wav LIB [--notes 60,64,67] [--velocity 100]
//                 [--seconds 2] [--rate 48000] [--block 512]
//   vst3-testhost --state FILE LIB
//   vst3-testhost --roundtrip LIB [--keep PREFIX]   (PREFIX.first, PREFIX.second)
//   vst3-testhost --flush LIB
//   vst3-testhost --play-midi LIB [--midi B0,00,01 ...] [--print MODULE.NAME ...]
//                 (controllers through the plug-in's MIDI mapping and program
//                 changes through its program parameter, each with a block of
//                 its own; then the restarts asked for and the values of the
//                 component state)
//   vst3-testhost --edit LIB --out DIR [--events SCRIPT | --script FILE]
//                 [--start-closed] [--load FILE]
//                 (the editor view in a top-level X11 window, on an Xvfb server
//                 of its own without $DISPLAY, with the script played as XTEST
//                 input, the plug-in's calls logged to DIR/host-calls.txt and
//                 the screenshots the script asks for written into DIR; the
//                 host installs no X error handler; --load restores a state
//                 that --state or a save step wrote before the editor opens,
//                 and each save step also writes the component's state to
//                 DIR/saved-state.bin)
//
// LIB is a ".vst3" bundle folder or the library itself. After ModuleExit
// the library is unloaded with dlclose, as hosts do, unless --keep-loaded
// keeps it until the process ends. Exit codes: 0
// success, 1 a round trip that differs or bad usage, 2 a library that cannot
// be loaded, lacks an entry point or answers nonsense.
#include "tools/qxhost/QxHostEditor.h"
#include "tools/qxhost/QxHostOptions.h"
#include "tools/qxhost/QxHostWav.h"
#include "tools/vst3-testhost/Vst3HostObjects.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace
{

using namespace vst3host;

struct HostFailure
{
    std::string message;
};

[[noreturn]] void fail(const std::string& message)
{
    throw HostFailure{message};
}

std::string hex(const void* bytes, size_t n)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < n; ++i)
    {
        const auto b = static_cast<const uint8_t*>(bytes)[i];
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

std::string narrow(const char16* text)
{
    std::string out;
    for (size_t i = 0; i < 128 && text[i]; ++i)
        out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

// The library of a bundle folder or the path itself.
std::string libraryPath(const std::string& path)
{
    std::filesystem::path p(path);
    if (std::filesystem::is_directory(p))
        return (p / "Contents" / "x86_64-linux" / (p.stem().string() + ".so")).string();
    return path;
}

// The loaded module and its factory, released in the hosts' order.
class Module
{
public:
    Module(const std::string& path, bool unloadAtEnd) : unload(unloadAtEnd)
    {
        const std::string file = libraryPath(path);
        handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            // NOLINTNEXTLINE(concurrency-mt-unsafe): glibc keeps the error text per thread
            fail(std::string("cannot load ") + file + ": " + dlerror());
        using EntryFn = bool (*)(void*);
        using FactoryFn = IPluginFactory* (*)();
        auto entry = reinterpret_cast<EntryFn>(dlsym(handle, "ModuleEntry"));
        exitFn = reinterpret_cast<void*>(dlsym(handle, "ModuleExit"));
        auto getFactory = reinterpret_cast<FactoryFn>(dlsym(handle, "GetPluginFactory"));
        if (!entry || !exitFn || !getFactory)
            fail("the library lacks ModuleEntry, ModuleExit or GetPluginFactory");
        if (!entry(handle))
            fail("ModuleEntry returned false");
        factory = getFactory();
        if (!factory)
            fail("GetPluginFactory returned null");
    }
    ~Module()
    {
        if (factory)
            factory->release();
        if (exitFn)
            reinterpret_cast<bool (*)()>(exitFn)();
        if (handle && unload)
            dlclose(handle);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    IPluginFactory* factory = nullptr;

private:
    void* handle = nullptr;
    void* exitFn = nullptr;
    bool unload;
};

// One instance of the first "Audio Module Class", created and connected as
// Ardour does: component, initialize, the same object as controller
// (initialized again), the component handler, the processor.
class Instance
{
public:
    Instance(Module& module, HostApplication& host, ComponentHandler& handler) : host(host)
    {
        const int32 count = module.factory->countClasses();
        PClassInfo info{};
        int32 index = 0;
        for (; index < count; ++index)
            if (module.factory->getClassInfo(index, &info) == kResultOk &&
                std::strcmp(info.category, "Audio Module Class") == 0)
                break;
        if (index == count)
            fail("no class of category \"Audio Module Class\"");
        void* out = nullptr;
        if (module.factory->createInstance(reinterpret_cast<FIDString>(info.cid),
                                           reinterpret_cast<FIDString>(IID::IComponent.bytes),
                                           &out) != kResultOk ||
            !out)
            fail("createInstance(IComponent) failed");
        component = static_cast<IComponent*>(out);
        if (component->initialize(&host) != kResultOk)
            fail("initialize failed");
        controller = query<IEditController>(component, IID::IEditController);
        processor = query<IAudioProcessor>(component, IID::IAudioProcessor);
        if (!controller || !processor)
            fail("the component answers no IEditController or IAudioProcessor");
        controller->initialize(&host);
        if (controller->setComponentHandler(&handler) != kResultOk)
            fail("setComponentHandler refused the handler");
    }
    ~Instance()
    {
        component->setActive(0);
        controller->setComponentHandler(nullptr);
        controller->terminate();
        controller->release();
        processor->release();
        component->terminate();
        component->release();
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    void prepare(double rate, int32 block)
    {
        if (processor->canProcessSampleSize(kSample32) != kResultOk)
            fail("32-bit samples refused");
        ProcessSetup setup{kOffline, kSample32, block, rate};
        if (processor->setupProcessing(setup) != kResultOk)
            fail("setupProcessing failed");
        component->setActive(1);
        processor->setProcessing(1);
    }

    HostApplication& host;
    IComponent* component = nullptr;
    IEditController* controller = nullptr;
    IAudioProcessor* processor = nullptr;
};

struct Options : qxhost::RenderOptions
{
    std::string command;
    std::string library;
    std::string file;
    bool list = false;
    bool unload = true;
    std::vector<std::vector<uint8_t>> midi;
    std::vector<std::string> prints;
    std::string out;
    std::string events;
    std::string load;
    bool startClosed = false;
};

int runFactory(Module& module)
{
    PFactoryInfo factoryInfo{};
    if (module.factory->getFactoryInfo(&factoryInfo) != kResultOk)
        fail("getFactoryInfo failed");
    auto* factory2 = query<IPluginFactory2>(module.factory, IID::IPluginFactory2);
    if (!factory2)
        fail("the factory answers no IPluginFactory2");
    PClassInfo2 info{};
    const tresult result = factory2->getClassInfo2(0, &info);
    factory2->release();
    if (result != kResultOk)
        fail("getClassInfo2 failed");
    std::printf("vendor=%s flags=%d classes=%d cid=%s category=\"%s\" name=%s sub=\"%s\" "
                "version=%s sdk=\"%s\"\n",
                factoryInfo.vendor, factoryInfo.flags, module.factory->countClasses(),
                hex(info.cid, 16).c_str(), info.category, info.name, info.subCategories,
                info.version, info.sdkVersion);
    return 0;
}

int runParams(Module& module, const Options& options)
{
    HostApplication host("vst3-testhost");
    ComponentHandler handler;
    Instance instance(module, host, handler);
    const int32 count = instance.controller->getParameterCount();
    std::printf("count=%d\n", count);
    std::fflush(stdout);
    for (int32 i = 0; options.list && i < count; ++i)
    {
        ParameterInfo info{};
        if (instance.controller->getParameterInfo(i, info) != kResultOk)
            fail("getParameterInfo failed at " + std::to_string(i));
        String128 text{};
        instance.controller->getParamStringByValue(
            info.id, instance.controller->getParamNormalized(info.id), text);
        std::printf("%d\t%u\t%s\t%s\t%d\t%d\n", i, info.id, narrow(info.title).c_str(),
                    narrow(text).c_str(), info.stepCount, info.flags);
    }
    return 0;
}

// Renders the notes from the first sample to a quarter of a second before
// the end, as the VST2 test host does.
int runRender(Module& module, const Options& options)
{
    HostApplication host("vst3-testhost");
    ComponentHandler handler;
    Instance instance(module, host, handler);
    instance.prepare(options.rate, options.block);
    const qxhost::NoteSchedule schedule = qxhost::noteSchedule(options.seconds, options.rate);
    const int64_t total = schedule.totalFrames;
    const int64_t noteOff = schedule.noteOffFrame;
    std::vector<float> left(static_cast<size_t>(options.block));
    std::vector<float> right(static_cast<size_t>(options.block));
    float* outPointers[2] = {left.data(), right.data()};
    std::vector<float> inLeft(static_cast<size_t>(options.block));
    std::vector<float> inRight(static_cast<size_t>(options.block));
    float* inPointers[2] = {inLeft.data(), inRight.data()};
    AudioBusBuffers outputs{};
    outputs.numChannels = 2;
    outputs.channelBuffers32 = outPointers;
    AudioBusBuffers inputs{};
    inputs.numChannels = 2;
    inputs.channelBuffers32 = inPointers;
    ParameterChanges inChanges;
    ParameterChanges outChanges;
    EventList events;
    ProcessData data{};
    data.processMode = kOffline;
    connectProcessData(data, inputs, outputs, inChanges, outChanges, events);

    std::vector<float> interleaved;
    interleaved.reserve(static_cast<size_t>(total) * 2);
    double peak = 0.0;
    for (int64_t start = 0; start < total; start += options.block)
    {
        const auto frames = static_cast<int32>(std::min<int64_t>(options.block, total - start));
        events.events.clear();
        outChanges.clear();
        for (int note : options.notes)
        {
            if (start == 0)
                events.noteOn(0, static_cast<int16>(note),
                              static_cast<float>(options.velocity) / 127.0f, 0);
            if (noteOff >= start && noteOff < start + frames)
                events.noteOff(0, static_cast<int16>(note), static_cast<int32>(noteOff - start));
        }
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        data.numSamples = frames;
        instance.processor->process(data);
        host.loop.fire();
        for (int32 i = 0; i < frames; ++i)
        {
            interleaved.push_back(left[static_cast<size_t>(i)]);
            interleaved.push_back(right[static_cast<size_t>(i)]);
            peak = std::max(peak, std::fabs(static_cast<double>(left[static_cast<size_t>(i)])));
        }
    }
    std::string error;
    if (!qxhost::writeFloatWav(options.file, interleaved, 2, static_cast<int>(options.rate), error))
        fail(error);
    std::printf("rendered %lld frames peak=%.6f\n", static_cast<long long>(total), peak);
    return 0;
}

std::vector<char> saveState(Instance& instance)
{
    MemoryStream stream;
    if (instance.component->getState(&stream) != kResultOk)
        fail("getState failed");
    return stream.bytes;
}

int runState(Module& module, const Options& options)
{
    HostApplication host("vst3-testhost");
    ComponentHandler handler;
    Instance instance(module, host, handler);
    const std::vector<char> bytes = saveState(instance);
    std::string error;
    if (!qxhost::writeWholeFile(options.file, bytes.data(), bytes.size(), error))
        fail(error);
    std::printf("state=%zu bytes\n", bytes.size());
    return 0;
}

// Saves, restores through a memory stream whose data starts behind a
// foreign header (as some hosts hand it), and saves again.
int runRoundTrip(Module& module, const Options& options)
{
    HostApplication host("vst3-testhost");
    ComponentHandler handler;
    Instance instance(module, host, handler);
    const std::vector<char> first = saveState(instance);
    MemoryStream stream(true);
    stream.bytes.assign(16, 'H');
    stream.bytes.insert(stream.bytes.end(), first.begin(), first.end());
    stream.position = 16;
    if (instance.component->setState(&stream) != kResultOk)
        fail("setState failed");
    const std::vector<char> again = saveState(instance);
    if (!options.file.empty())
    {
        std::string error;
        if (!qxhost::writeWholeFile(options.file + ".first", first.data(), first.size(), error) ||
            !qxhost::writeWholeFile(options.file + ".second", again.data(), again.size(), error))
            fail(error);
    }
    std::printf("first=%zu second=%zu %s\n", first.size(), again.size(),
                first == again ? "identical" : "different");
    return first == again ? 0 : 1;
}

// A block of 0 samples with no buffers and a parameter change.
int runFlush(Module& module)
{
    HostApplication host("vst3-testhost");
    ComponentHandler handler;
    Instance instance(module, host, handler);
    instance.prepare(48000.0, 512);
    ParameterChanges changes;
    changes.set(0, 0.5);
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.inputParameterChanges = &changes;
    if (instance.processor->process(data) != kResultOk)
        fail("the parameter flush failed");
    std::printf("flush=ok value=%.6f\n", instance.controller->getParamNormalized(0));
    return 0;
}

// The ID of the parameter flagged as the program change, or none.
bool findProgramParameter(IEditController* controller, ParamID& id)
{
    const int32 count = controller->getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk &&
            (info.flags & ParameterInfo::kIsProgramChange))
        {
            id = info.id;
            return true;
        }
    }
    return false;
}

// As a host turns MIDI into VST3: each message becomes a parameter change
// (controllers through IMidiMapping, program changes on the program
// parameter) in a block of its own.
int runMidi(Module& module, const Options& options)
{
    HostApplication host("vst3-testhost");
    ComponentHandler handler;
    Instance instance(module, host, handler);
    instance.prepare(options.rate, options.block);
    IMidiMapping* mapping = query<IMidiMapping>(instance.controller, IID::IMidiMapping);
    std::vector<float> left(static_cast<size_t>(options.block));
    std::vector<float> right(static_cast<size_t>(options.block));
    float* outPointers[2] = {left.data(), right.data()};
    AudioBusBuffers outputs{};
    outputs.numChannels = 2;
    outputs.channelBuffers32 = outPointers;
    ParameterChanges inChanges;
    ParameterChanges outChanges;
    EventList events;
    ProcessData data{};
    data.processMode = kOffline;
    data.symbolicSampleSize = kSample32;
    data.numSamples = options.block;
    data.numOutputs = 1;
    data.outputs = &outputs;
    data.inputParameterChanges = &inChanges;
    data.outputParameterChanges = &outChanges;
    data.inputEvents = &events;
    const auto block = [&]()
    {
        instance.processor->process(data);
        host.loop.fire();
        inChanges.clear();
        outChanges.clear();
    };
    block();
    for (const std::vector<uint8_t>& message : options.midi)
    {
        const auto channel = static_cast<int16>(message[0] & 0x0F);
        ParamID id = 0;
        if ((message[0] & 0xF0) == 0xB0)
        {
            if (!mapping ||
                mapping->getMidiControllerAssignment(0, channel, message[1], id) != kResultOk)
                fail("controller " + std::to_string(message[1]) + " is not mapped");
            inChanges.set(id, message[2] / 127.0);
        }
        else if ((message[0] & 0xF0) == 0xC0)
        {
            if (!findProgramParameter(instance.controller, id))
                fail("the plug-in has no program parameter");
            inChanges.set(id, message[1] / 127.0);
        }
        else
            fail("only controllers and program changes are sent");
        block();
    }
    if (mapping)
        mapping->release();
    std::string restarts;
    for (int32 flags : handler.restarts)
        restarts += (restarts.empty() ? "" : ",") + std::to_string(flags);
    std::printf("restarts=%s\n", restarts.c_str());
    const std::vector<char> state = saveState(instance);
    const std::string_view text(state.data(), state.size());
    for (const std::string& name : options.prints)
        std::printf("%s=%s\n", name.c_str(), qxhost::stateValue(text, name).c_str());
    return 0;
}

// A component state to the component and to the controller, as a host
// opens a session; the component's answer.
tresult loadComponentState(Instance& instance, const std::vector<char>& bytes)
{
    MemoryStream forComponent(true);
    forComponent.bytes = bytes;
    const tresult loaded = instance.component->setState(&forComponent);
    MemoryStream forController(true);
    forController.bytes = bytes;
    instance.controller->setComponentState(&forController);
    return loaded;
}

// The editor view as Ardour shows it: created and given the frame before
// it is attached, released after it is removed, its run loop served from
// the host's idle passes.
class Vst3EditorHost final : public qxhost::EditorHost
{
public:
    Vst3EditorHost(Instance& instance, HostApplication& host, ComponentHandler& handler)
        : instance(instance), host(host)
    {
        qxhost::CallLog& log = qxhost::editorLog();
        handler.onEdit = [this, &log](const char* call, ParamID id, const ParamValue* value)
        {
            const ParamValue now =
                value ? *value : this->instance.controller->getParamNormalized(id);
            if (value)
                log.line("%s %u %.6f \"%s\"", call, id, now, display(id, now).c_str());
            else
                log.line("%s %u \"%s\"", call, id, display(id, now).c_str());
        };
        handler.onRestart = [&log](int32 flags) { log.line("restartComponent %d", flags); };
        frame.onResize = [&log](IPlugView* view, ViewRect* size) -> tresult
        {
            if (!size)
                return kInvalidArgument;
            log.line("resizeView %d %d", size->right - size->left, size->bottom - size->top);
            qxhost::resizeEditorWindow(size->right - size->left, size->bottom - size->top);
            // As Ardour does, the view hears its new size from inside.
            if (view)
                view->onSize(size);
            return kResultOk;
        };
    }
    ~Vst3EditorHost() override { dropView(); }
    Vst3EditorHost(const Vst3EditorHost&) = delete;
    Vst3EditorHost& operator=(const Vst3EditorHost&) = delete;

    bool editorSize(int& width, int& height) override
    {
        ViewRect size{};
        if (!makeView() || view->getSize(&size) != kResultOk)
            return false;
        width = size.right - size.left;
        height = size.bottom - size.top;
        return true;
    }
    bool openEditor(unsigned long parent) override
    {
        if (!makeView() ||
            view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultOk)
            return false;
        view->setFrame(&frame);
        if (view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID) ==
            kResultOk)
            return true;
        dropView();
        return false;
    }
    void closeEditor() override
    {
        if (!view)
            return;
        view->removed();
        dropView();
    }
    // The run loops' descriptors on every pass, their timers every 25 ms.
    void idle() override
    {
        frame.loop.pollHandlers(0);
        const auto now = std::chrono::steady_clock::now();
        if (now - lastTimers < std::chrono::milliseconds(kTimerIntervalMs))
            return;
        lastTimers = now;
        frame.loop.fire();
        host.loop.fire();
    }
    // As a host saves its session: the component's state and the
    // controller's own.
    long saveState() override
    {
        MemoryStream component;
        if (instance.component->getState(&component) != kResultOk)
            return -1;
        savedComponent = component.bytes;
        std::string error;
        if (!savedPath.empty() &&
            !qxhost::writeWholeFile(savedPath, savedComponent.data(), savedComponent.size(), error))
            qxhost::editorLog().line("# %s", error.c_str());
        MemoryStream controller;
        savedController.clear();
        if (instance.controller->getState(&controller) == kResultOk)
            savedController = controller.bytes;
        return static_cast<long>(savedComponent.size());
    }
    // As a host reopens its session: the component's state to the component
    // and to the controller, then the controller's own state.
    long restoreState() override
    {
        if (savedComponent.empty())
            return -1;
        const tresult loaded = loadComponentState(instance, savedComponent);
        if (!savedController.empty())
        {
            MemoryStream own(true);
            own.bytes = savedController;
            instance.controller->setState(&own);
        }
        return loaded == kResultOk ? 1 : 0;
    }
    // Each save also writes the component's state into this file, when set.
    std::string savedPath;

    void setParameter(int index, double normalized) override
    {
        ParameterInfo info{};
        if (instance.controller->getParameterInfo(index, info) != kResultOk)
        {
            qxhost::editorLog().line("# no parameter %d", index);
            return;
        }
        instance.controller->setParamNormalized(info.id, normalized);
    }

private:
    bool makeView()
    {
        if (!view)
            view = instance.controller->createView("editor");
        return view != nullptr;
    }
    void dropView()
    {
        if (!view)
            return;
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
    }
    std::string display(ParamID id, ParamValue value)
    {
        String128 text{};
        instance.controller->getParamStringByValue(id, value, text);
        return narrow(text);
    }

    static constexpr int kTimerIntervalMs = 25;

    Instance& instance;
    HostApplication& host;
    PlugFrame frame;
    IPlugView* view = nullptr;
    std::chrono::steady_clock::time_point lastTimers{};
    std::vector<char> savedComponent;
    std::vector<char> savedController;
};

int runEdit(Module& module, const Options& options)
{
    HostApplication host("vst3-testhost");
    ComponentHandler handler;
    Instance instance(module, host, handler);
    if (!options.load.empty())
    {
        std::vector<char> bytes;
        std::string error;
        if (!qxhost::readWholeFile(options.load, bytes, error))
            fail(error);
        if (loadComponentState(instance, bytes) != kResultOk)
            fail("setState refused " + options.load);
    }
    instance.prepare(options.rate, options.block);
    int status = 0;
    {
        Vst3EditorHost editor(instance, host, handler);
        editor.savedPath = (std::filesystem::path(options.out) / "saved-state.bin").string();
        qxhost::EditorOptions session;
        session.out = options.out;
        session.events = options.events;
        session.startClosed = options.startClosed;
        status = qxhost::runEditorSession(editor, session);
    }
    handler.onEdit = nullptr;
    handler.onRestart = nullptr;
    return status;
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string
        {
            if (i + 1 >= argc)
                throw std::string(arg + " needs a value");
            return argv[++i];
        };
        if (options.takeRenderOption(arg, value))
            continue;
        if (arg == "--factory" || arg == "--params" || arg == "--flush" || arg == "--roundtrip" ||
            arg == "--play-midi" || arg == "--edit")
            options.command = arg;
        else if (arg == "--out")
            options.out = value();
        else if (arg == "--events")
            options.events = value();
        else if (arg == "--script")
        {
            std::vector<char> bytes;
            std::string error;
            if (!qxhost::readWholeFile(value(), bytes, error))
                throw error;
            options.events.assign(bytes.begin(), bytes.end());
        }
        else if (arg == "--start-closed")
            options.startClosed = true;
        else if (arg == "--load")
            options.load = value();
        else if (arg == "--midi")
            options.midi.push_back(qxhost::parseMidiMessage(value()));
        else if (arg == "--print")
            options.prints.push_back(value());
        else if (arg == "--keep")
            options.file = value();
        else if (arg == "--render" || arg == "--state")
        {
            options.command = arg;
            options.file = value();
        }
        else if (arg == "--list")
            options.list = true;
        else if (arg == "--keep-loaded")
            options.unload = false;
        else if (!arg.empty() && arg[0] != '-' && options.library.empty())
            options.library = arg;
        else if (!arg.empty() && arg[0] != '-')
            throw "a second library " + arg + " after " + options.library;
        else
            throw std::string("unknown option ") + arg;
    }
    if (options.command.empty() || options.library.empty())
        throw std::string("usage: vst3-testhost --factory|--params|--render FILE|--state "
                          "FILE|--roundtrip|--flush|--play-midi LIB\n"
                          "       vst3-testhost --edit LIB --out DIR [--events SCRIPT | --script "
                          "FILE] [--start-closed]\n") +
            qxhost::editorScriptUsage();
    if (options.command == "--edit" && options.out.empty())
        throw std::string("--edit needs --out DIR");
    // Only the editor run loads a state: any other command would report on
    // the plug-in's initial state as if it were the file's.
    if (!options.load.empty() && options.command != "--edit")
        throw options.command + " does not load --load FILE; --edit does";
    options.checkRenderOptions(65536);
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    try
    {
        options = parseOptions(argc, argv);
    }
    catch (const std::string& message)
    {
        std::fprintf(stderr, "vst3-testhost: %s\n", message.c_str());
        return 1;
    }
    try
    {
        Module module(options.library, options.unload);
        if (options.command == "--factory")
            return runFactory(module);
        if (options.command == "--params")
            return runParams(module, options);
        if (options.command == "--render")
            return runRender(module, options);
        if (options.command == "--state")
            return runState(module, options);
        if (options.command == "--roundtrip")
            return runRoundTrip(module, options);
        if (options.command == "--play-midi")
            return runMidi(module, options);
        if (options.command == "--edit")
            return runEdit(module, options);
        return runFlush(module);
    }
    catch (const HostFailure& failure)
    {
        std::fprintf(stderr, "vst3-testhost: %s\n", failure.message.c_str());
        return 2;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "vst3-testhost: %s\n", error.what());
        return 2;
    }
}
