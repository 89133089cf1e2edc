// qxhost: a command-line VST2 host for tests. It loads a plug-in library
// with dlopen, creates the plug-in through its entry point with a scriptable
// host callback and drives it only through the binary interface: identity,
// parameters, state chunks and offline renders to a float WAV file.
//
//   qxhost info LIB
//   qxhost params LIB [--set INDEX=VALUE ...]
//   qxhost render LIB --out FILE.wav [--notes 60,64,67] [--velocity 100]
//          [--seconds 2] [--rate 48000] [--block 512] [--tempo 120] [--play]
//          [--level N] [--state FILE] [--set INDEX=VALUE ...] [--flush BYTES]
//          (prints the CPU time and the median and 90th-percentile wall time
//          of one processReplacing call; --flush touches BYTES of memory
//          before each call, as a host's own work between periods evicts
//          the plug-in's code and data from the caches)
//   qxhost state LIB --out FILE [--program] [--name TEXT] [--set INDEX=VALUE ...]
//   qxhost roundtrip LIB FILE [--program]   (prints setChunk's answer and the
//                                           program name after the load)
//   qxhost midi LIB [--midi B0,00,01 ...] [--print MODULE.NAME ...]
//          [--rate 48000] [--block 512]     (each message with a block of its
//                                           own, then the program name and the
//                                           values the program chunk holds)
//   qxhost latency LIB [--block 100] [--wait 10]   (renders silence, then waits
//          for the plug-in to tell the host of a new latency, never opening the
//          editor or calling its idle, asking for the program name every 50 ms as a
//          host refreshing its display does; prints whether the report came on
//          the thread that made those calls; exit 1 when no report came)
//   qxhost edit LIB --out DIR [--events SCRIPT | --script FILE] [--start-closed]
//          (opens the editor in a top-level X11 window, on an Xvfb server of
//          its own without $DISPLAY, plays the script as XTEST input, logs the
//          plug-in's calls to DIR/host-calls.txt and writes the screenshots
//          the script asks for into DIR; the host installs no X error
//          handler; with --audio a thread of its own runs a period every
//          block's duration meanwhile, in real time unless --level says
//          otherwise, and the script's midi steps reach it; --state FILE
//          loads a bank chunk before the editor opens, and each save step
//          also writes the bank chunk to DIR/saved-state.bin)
//
// Exit codes: 0 success, 1 a round trip that differs or bad usage, 2 a
// library that cannot be loaded, has no entry point or answers nonsense, or
// a file that cannot be read or written or a state the plug-in refuses.
#include "tools/qxhost/QxHostEditor.h"
#include "tools/qxhost/QxHostOptions.h"
#include "tools/qxhost/QxHostVst2.h"
#include "tools/qxhost/QxHostWav.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

using namespace qxhost::vst2;

constexpr int kMaxChannels = 64;
constexpr int kMaxParameters = 1000000;
constexpr VstInt32 kMaxChunkBytes = 256 * 1024 * 1024;
// The option ranges: a tempo a host's transport shows, the process levels
// from unknown (0) to offline (4), a wait of at most an hour and a flush of
// at most a billion bytes.
constexpr int kMaxTempo = 999;
constexpr VstInt32 kMaxProcessLevel = kVstProcessLevelOffline;
constexpr int kMaxWaitSeconds = 3600;
constexpr int kMaxFlushBytes = 1000000000;

// A failure that ends the run with exit code 2.
struct HostFailure
{
    std::string message;
};

[[noreturn]] void fail(const std::string& message)
{
    throw HostFailure{message};
}

// What the host callback answers; the plug-in reads it through the
// callback only.
struct HostState
{
    double sampleRate = 48000.0;
    VstInt32 blockSize = 512;
    double tempo = 120.0;
    bool playing = false;
    VstInt32 processLevel = kVstProcessLevelOffline;
    // Written by the thread that runs the periods; the editor's thread may
    // ask for the time as well.
    std::atomic<double> samplePos{0.0};
    bool nks = false;
    int vendorMessages = 0;
    int automations = 0;
    // In the editor mode the host sizes its window when asked.
    bool sizesWindow = false;
};

HostState host;

// The plug-in's reports of a changed latency, from whichever thread it
// sends them.
struct IoChanges
{
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    VstInt32 lastDelay = 0;
    // Whether every report came on the host's main thread.
    bool onMainThread = true;
    std::thread::id mainThread = std::this_thread::get_id();
};

IoChanges ioChanges;

bool textIs(const void* ptr, const char* text)
{
    return ptr && std::strcmp(static_cast<const char*>(ptr), text) == 0;
}

// The parameter's display text as the plug-in shows it now.
std::string parameterDisplay(AEffect* effect, VstInt32 index)
{
    char text[256] = {};
    if (effect && effect->dispatcher)
        effect->dispatcher(effect, effGetParamDisplay, index, 0, text, 0.0f);
    text[sizeof text - 1] = 0;
    return text;
}

// The editor mode's log of what the plug-in asks of the host; questions
// about time, rates and the host's identity are left out.
void logHostCall(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, const void* ptr,
                 float opt)
{
    qxhost::CallLog& log = qxhost::editorLog();
    if (!log.isOpen())
        return;
    switch (opcode)
    {
        case audioMasterAutomate:
            log.line("automate %d %.6f \"%s\"", index, static_cast<double>(opt),
                     parameterDisplay(effect, index).c_str());
            return;
        case audioMasterBeginEdit:
            log.line("beginEdit %d \"%s\"", index, parameterDisplay(effect, index).c_str());
            return;
        case audioMasterEndEdit:
            log.line("endEdit %d \"%s\"", index, parameterDisplay(effect, index).c_str());
            return;
        case audioMasterSizeWindow:
            log.line("sizeWindow %d %ld", index, static_cast<long>(value));
            return;
        case audioMasterCanDo:
            log.line("canDo %s", ptr ? static_cast<const char*>(ptr) : "");
            return;
        case audioMasterUpdateDisplay:
            log.line("updateDisplay");
            return;
        case audioMasterVersion:
        case audioMasterGetTime:
        case audioMasterGetSampleRate:
        case audioMasterGetBlockSize:
        case audioMasterGetCurrentProcessLevel:
        case audioMasterGetVendorString:
        case audioMasterGetProductString:
        case audioMasterGetVendorVersion:
            return;
        default:
            log.line("opcode %d index %d value %ld", opcode, index, static_cast<long>(value));
            return;
    }
}

VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                       float opt)
{
    logHostCall(effect, opcode, index, value, ptr, opt);
    switch (opcode)
    {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterAutomate:
            ++host.automations;
            return 0;
        case audioMasterSizeWindow:
            return host.sizesWindow && qxhost::resizeEditorWindow(index, static_cast<int>(value))
                       ? 1
                       : 0;
        case audioMasterGetCurrentProcessLevel:
            return host.processLevel;
        case audioMasterGetSampleRate:
            return static_cast<VstIntPtr>(host.sampleRate);
        case audioMasterGetBlockSize:
            return host.blockSize;
        case audioMasterGetProductString:
            if (ptr)
                std::snprintf(static_cast<char*>(ptr), kVstMaxProductStrLen, "%s", "qxhost");
            return 1;
        case audioMasterGetVendorString:
            if (ptr)
                std::snprintf(static_cast<char*>(ptr), kVstMaxVendorStrLen, "%s", "qxhost");
            return 1;
        case audioMasterGetVendorVersion:
            return 1;
        case audioMasterGetTime:
        {
            // One record for each thread that asks.
            thread_local VstTimeInfo t;
            t = VstTimeInfo{};
            t.samplePos = host.samplePos;
            t.sampleRate = host.sampleRate;
            t.tempo = host.tempo;
            t.ppqPos = host.samplePos / host.sampleRate * host.tempo / 60.0;
            t.barStartPos = std::floor(t.ppqPos / 4.0) * 4.0;
            t.timeSigNumerator = 4;
            t.timeSigDenominator = 4;
            t.flags = kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid |
                      (host.playing ? kVstTransportPlaying : 0);
            return reinterpret_cast<VstIntPtr>(&t);
        }
        case audioMasterCanDo:
            if (textIs(ptr, "sendVstEvents") || textIs(ptr, "sendVstMidiEvent") ||
                textIs(ptr, "sendVstTimeInfo") || textIs(ptr, "receiveVstEvents") ||
                textIs(ptr, "receiveVstMidiEvent"))
                return 1;
            if (textIs(ptr, "NIMKPIVendorSpecificCallbacks"))
                return host.nks ? 1 : 0;
            if (textIs(ptr, "sizeWindow"))
                return host.sizesWindow ? 1 : 0;
            return 0;
        case audioMasterVendorSpecific:
            ++host.vendorMessages;
            (void)value;
            return 1;
        case audioMasterIOChanged:
        {
            std::lock_guard<std::mutex> hold(ioChanges.mutex);
            ++ioChanges.count;
            ioChanges.lastDelay = effect ? effect->initialDelay : 0;
            ioChanges.onMainThread =
                ioChanges.onMainThread && std::this_thread::get_id() == ioChanges.mainThread;
            ioChanges.changed.notify_all();
            return 1;
        }
        case audioMasterWantMidi:
        case audioMasterUpdateDisplay:
        case audioMasterIdle:
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
            return 1;
        default:
            return 0;
    }
}

// A plug-in crash in the host process ends it with a clear message.
void onFatalSignal(int signal)
{
    const char text[] = "qxhost: the plug-in crashed the host process\n";
    (void)signal;
    (void)!::write(2, text, sizeof text - 1);
    ::_exit(2);
}

using EntryProc = AEffect* (*)(audioMasterCallback);

class Library
{
public:
    explicit Library(const std::string& path)
    {
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
        {
            // NOLINTNEXTLINE(concurrency-mt-unsafe): glibc keeps the error text per thread
            const char* why = ::dlerror();
            fail("cannot load " + path + ": " + (why ? why : "unknown error"));
        }
        entry = reinterpret_cast<EntryProc>(::dlsym(handle, "VSTPluginMain"));
        if (!entry)
            entry = reinterpret_cast<EntryProc>(::dlsym(handle, "main"));
        if (!entry)
        {
            ::dlclose(handle);
            fail(path + " has no VST2 entry point (VSTPluginMain or main)");
        }
    }
    // The library stays loaded until the process ends: a plug-in may keep
    // threads and process-wide objects past its last instance.
    ~Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    EntryProc entry = nullptr;

private:
    void* handle = nullptr;
};

// One block of samples for each channel and the null-terminated list of their
// addresses that processReplacing takes.
struct Channels
{
    Channels(int count, int frames)
        : buffers(static_cast<size_t>(count > 0 ? count : 0),
                  std::vector<float>(static_cast<size_t>(frames)))
    {
        for (auto& buffer : buffers)
            pointers.push_back(buffer.data());
        pointers.push_back(nullptr);
    }
    std::vector<std::vector<float>> buffers;
    std::vector<float*> pointers;
};

// One plug-in instance, opened, closed by its destructor.
class Plugin
{
public:
    explicit Plugin(const Library& library)
    {
        effect = library.entry(&hostCallback);
        if (!effect)
            fail("the entry point returned no plug-in");
        if (effect->magic != kEffectMagic)
            fail("the plug-in record has a wrong magic number");
        if (!effect->dispatcher || !effect->processReplacing || !effect->setParameter ||
            !effect->getParameter)
            fail("the plug-in record lacks a function");
        if (effect->numInputs < 0 || effect->numInputs > kMaxChannels || effect->numOutputs < 0 ||
            effect->numOutputs > kMaxChannels)
            fail("the plug-in reports an impossible channel count");
        if (effect->numParams < 0 || effect->numParams > kMaxParameters || effect->numPrograms < 0)
            fail("the plug-in reports an impossible parameter or program count");
        dispatch(effOpen);
    }
    ~Plugin()
    {
        if (resumed)
            dispatch(effMainsChanged, 0, 0);
        dispatch(effClose);
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    std::string text(VstInt32 opcode, VstInt32 index = 0)
    {
        char buffer[256] = {};
        dispatch(opcode, index, 0, buffer);
        buffer[sizeof buffer - 1] = 0;
        return buffer;
    }
    void prepare(double rate, VstInt32 block)
    {
        dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
        dispatch(effSetBlockSize, 0, block);
    }
    void resume()
    {
        dispatch(effMainsChanged, 0, 1);
        dispatch(effStartProcess);
        resumed = true;
    }
    // The chunk's bytes (bank or program); fails on a nonsense answer.
    std::vector<char> chunk(bool program)
    {
        void* data = nullptr;
        const VstIntPtr size = dispatch(effGetChunk, program ? 1 : 0, 0, &data);
        if (size < 0 || size > kMaxChunkBytes || (size > 0 && !data))
            fail("the plug-in answered effGetChunk with a nonsense chunk");
        const char* bytes = static_cast<const char*>(data);
        return std::vector<char>(bytes, bytes + size);
    }
    VstIntPtr setChunk(std::vector<char>& bytes, bool program)
    {
        return dispatch(effSetChunk, program ? 1 : 0, static_cast<VstIntPtr>(bytes.size()),
                        bytes.data());
    }
    void checkIndex(VstInt32 index)
    {
        if (index < 0 || (index >= effect->numParams && index < 10000))
            fail("parameter index " + std::to_string(index) + " is out of range");
    }

    AEffect* effect = nullptr;

private:
    bool resumed = false;
};

struct Options : qxhost::RenderOptions
{
    std::string command;
    std::string library;
    std::string out;
    std::string file;
    std::string state;
    std::string name;
    bool program = false;
    double waitSeconds = 10.0;
    size_t flushBytes = 0;
    std::vector<std::pair<VstInt32, float>> sets;
    std::vector<std::vector<uint8_t>> midi;
    std::vector<std::string> prints;
    std::string events;
    bool startClosed = false;
    bool audio = false;
    bool levelGiven = false;
};

void usage()
{
    std::fprintf(stderr,
                 "usage: qxhost info LIB\n"
                 "       qxhost params LIB [--set INDEX=VALUE ...]\n"
                 "       qxhost render LIB --out FILE.wav [--notes 60,64,67] [--velocity 100]\n"
                 "              [--seconds 2] [--rate 48000] [--block 512] [--tempo 120]\n"
                 "              [--play] [--level N] [--state FILE] [--set INDEX=VALUE ...]\n"
                 "              [--flush BYTES]\n"
                 "       qxhost state LIB --out FILE [--program] [--name TEXT]\n"
                 "       qxhost roundtrip LIB FILE [--program]\n"
                 "       qxhost midi LIB [--midi B0,00,01 ...] [--print MODULE.NAME ...]\n"
                 "       qxhost latency LIB [--block N] [--wait SECONDS]\n"
                 "       qxhost edit LIB --out DIR [--events SCRIPT | --script FILE] "
                 "[--start-closed]\n"
                 "              [--audio [--play] [--block N] [--rate R] [--level N]]\n%s",
                 qxhost::editorScriptUsage());
}

Options parse(int argc, char** argv)
{
    Options options;
    if (argc < 3)
        throw std::string("missing command or library");
    options.command = argv[1];
    options.library = argv[2];
    for (int i = 3; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string
        {
            if (i + 1 >= argc)
                throw "missing value of " + arg;
            return argv[++i];
        };
        if (options.takeRenderOption(arg, value))
            continue;
        if (arg == "--out")
            options.out = value();
        else if (arg == "--state")
            options.state = value();
        else if (arg == "--tempo")
        {
            host.tempo = qxhost::parseNumber(value(), "tempo");
            if (!(host.tempo > 0) || host.tempo > kMaxTempo)
                throw "tempo must be above 0 and at most " + std::to_string(kMaxTempo);
        }
        else if (arg == "--level")
        {
            host.processLevel = qxhost::parseWholeNumber(value(), "level");
            if (host.processLevel < 0 || host.processLevel > kMaxProcessLevel)
                throw "level must be 0 to " + std::to_string(kMaxProcessLevel);
            options.levelGiven = true;
        }
        else if (arg == "--audio")
            options.audio = true;
        else if (arg == "--play")
            host.playing = true;
        else if (arg == "--nks")
            host.nks = true;
        else if (arg == "--program")
            options.program = true;
        else if (arg == "--name")
            options.name = value();
        else if (arg == "--midi")
            options.midi.push_back(qxhost::parseMidiMessage(value()));
        else if (arg == "--print")
            options.prints.push_back(value());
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
        else if (arg == "--wait")
        {
            options.waitSeconds = qxhost::parseNumber(value(), "wait");
            if (options.waitSeconds < 0 || options.waitSeconds > kMaxWaitSeconds)
                throw "wait must be 0 to " + std::to_string(kMaxWaitSeconds) + " seconds";
        }
        else if (arg == "--flush")
        {
            const int bytes = qxhost::parseWholeNumber(value(), "flush");
            if (bytes < 0 || bytes > kMaxFlushBytes)
                throw "flush must be 0 to " + std::to_string(kMaxFlushBytes) + " bytes";
            options.flushBytes = static_cast<size_t>(bytes);
        }
        else if (arg == "--set")
        {
            const std::string item = value();
            const size_t eq = item.find('=');
            if (eq == std::string::npos)
                throw "bad --set " + item;
            options.sets.emplace_back(
                qxhost::parseWholeNumber(item.substr(0, eq), "index"),
                static_cast<float>(qxhost::parseNumber(item.substr(eq + 1), "value")));
        }
        else if (arg[0] != '-' && options.file.empty())
            options.file = arg;
        else
            throw "unknown option " + arg;
    }
    options.checkRenderOptions(65536);
    // The command and the arguments it needs are checked before the library
    // is loaded: bad usage is told as such, whatever the library is.
    static const char* const kCommands[] = {"info",      "params", "render",  "state",
                                            "roundtrip", "midi",   "latency", "edit"};
    if (std::find(std::begin(kCommands), std::end(kCommands), options.command) ==
        std::end(kCommands))
        throw "unknown command " + options.command;
    if (options.out.empty() && options.command == "render")
        throw std::string("render needs --out FILE.wav");
    if (options.out.empty() && options.command == "state")
        throw std::string("state needs --out FILE");
    if (options.out.empty() && options.command == "edit")
        throw std::string("edit needs --out DIR");
    if (options.file.empty() && options.command == "roundtrip")
        throw std::string("roundtrip needs a chunk FILE");
    if (!options.file.empty() && options.command != "roundtrip")
        throw options.command + " takes no argument " + options.file;
    // A state only render and edit load: any other command would show the
    // plug-in's initial sound as if it were the state's.
    if (!options.state.empty() && options.command != "render" && options.command != "edit")
        throw options.command + " does not load --state; render and edit do";
    host.sampleRate = options.rate;
    host.blockSize = options.block;
    return options;
}

void applySets(Plugin& plugin, const Options& options)
{
    for (const auto& [index, value] : options.sets)
    {
        plugin.checkIndex(index);
        plugin.effect->setParameter(plugin.effect, index, value);
    }
}

// A buffer whose every cache line is written before each call when asked:
// the plug-in then meets its code and data as a busy host leaves them.
class CacheFlush
{
public:
    explicit CacheFlush(size_t bytes) : lines(bytes / kLine) {}
    void touch()
    {
        for (size_t k = 0; k < lines.size(); ++k)
            lines[k].bytes[0] = static_cast<char>(lines[k].bytes[0] + 1);
    }

private:
    static constexpr size_t kLine = 64;
    struct alignas(kLine) Line
    {
        char bytes[kLine];
    };
    std::vector<Line> lines;
};

// The CPU time of the calling thread, in seconds.
double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string hex(VstInt32 value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<uint32_t>(value));
    return text;
}

std::string pin(Plugin& plugin, VstInt32 opcode, VstInt32 index)
{
    VstPinProperties properties{};
    if (plugin.dispatch(opcode, index, 0, &properties) == 0)
        return "false";
    properties.label[sizeof properties.label - 1] = 0;
    char shortLabel[sizeof properties.shortLabel + 1] = {};
    std::memcpy(shortLabel, properties.shortLabel, sizeof properties.shortLabel);
    return std::string(properties.label) + "/" + shortLabel + "/" +
           std::to_string(properties.flags);
}

int runInfo(const Library& library)
{
    Plugin plugin(library);
    AEffect* e = plugin.effect;
    std::printf("uniqueID=%s\n", hex(e->uniqueID).c_str());
    std::printf("flags=%s\n", hex(e->flags).c_str());
    std::printf("numInputs=%d\n", e->numInputs);
    std::printf("numOutputs=%d\n", e->numOutputs);
    std::printf("category=%ld\n", static_cast<long>(plugin.dispatch(effGetPlugCategory)));
    std::printf("vendor=%s\n", plugin.text(effGetVendorString).c_str());
    std::printf("product=%s\n", plugin.text(effGetProductString).c_str());
    std::printf("effect=%s\n", plugin.text(effGetEffectName).c_str());
    std::printf("vendorVersion=%ld\n", static_cast<long>(plugin.dispatch(effGetVendorVersion)));
    std::printf("vstVersion=%ld\n", static_cast<long>(plugin.dispatch(effGetVstVersion)));
    std::printf("numParams=%d\n", e->numParams);
    std::printf("numPrograms=%d\n", e->numPrograms);
    std::printf("initialDelay=%d\n", e->initialDelay);
    for (VstInt32 i = 0; i < e->numOutputs; ++i)
        std::printf("out%d=%s\n", i, pin(plugin, effGetOutputProperties, i).c_str());
    for (VstInt32 i = 0; i < (e->numInputs > 0 ? e->numInputs : 1); ++i)
        std::printf("in%d=%s\n", i, pin(plugin, effGetInputProperties, i).c_str());
    ERect* rect = nullptr;
    if (plugin.dispatch(effEditGetRect, 0, 0, &rect) != 0 && rect)
        std::printf("editor=%dx%d\n", rect->right - rect->left, rect->bottom - rect->top);
    return 0;
}

int runParams(const Library& library, const Options& options)
{
    Plugin plugin(library);
    applySets(plugin, options);
    for (VstInt32 i = 0; i < plugin.effect->numParams; ++i)
    {
        const std::string name = plugin.text(effGetParamName, i);
        const std::string display = plugin.text(effGetParamDisplay, i);
        const std::string label = plugin.text(effGetParamLabel, i);
        const float value = plugin.effect->getParameter(plugin.effect, i);
        std::printf("%d\t%s\t%s\t%s\t%.6f\n", i, name.c_str(), display.c_str(), label.c_str(),
                    static_cast<double>(value));
    }
    return 0;
}

// The chord of --notes as one event list, sent as note-ons or note-offs at
// a frame of the block.
class ChordEvents
{
public:
    explicit ChordEvents(const Options& options)
        : notes(options.notes), velocity(options.velocity), midi(notes.size()),
          // NOLINTNEXTLINE(bugprone-sizeof-expression): the bytes of the pointer itself
          block(sizeof(VstEvents) + sizeof(VstEvent*) * notes.size())
    {
    }

    void send(Plugin& plugin, VstInt32 deltaFrames, bool on)
    {
        auto* events = reinterpret_cast<VstEvents*>(block.data());
        // The record declares two entries; the block holds one per note.
        VstEvent** eventList = events->events;
        for (size_t n = 0; n < notes.size(); ++n)
        {
            midi[n] = VstMidiEvent{};
            midi[n].type = kVstMidiType;
            midi[n].byteSize = sizeof(VstMidiEvent);
            midi[n].deltaFrames = deltaFrames;
            midi[n].midiData[0] = static_cast<char>(on ? 0x90 : 0x80);
            midi[n].midiData[1] = static_cast<char>(notes[n]);
            midi[n].midiData[2] = static_cast<char>(on ? velocity : 0);
            eventList[n] = reinterpret_cast<VstEvent*>(&midi[n]);
        }
        events->numEvents = static_cast<VstInt32>(notes.size());
        plugin.dispatch(effProcessEvents, 0, 0, events);
    }

private:
    const std::vector<int>& notes;
    const int velocity;
    std::vector<VstMidiEvent> midi;
    std::vector<char> block;
};

// Restores the plug-in's state from --state, when given; a state the
// plug-in refuses ends the run, as one that cannot be read does, rather than
// playing the sound the plug-in had before.
void loadStateFile(Plugin& plugin, const Options& options)
{
    if (options.state.empty())
        return;
    std::vector<char> bytes;
    std::string error;
    if (!qxhost::readWholeFile(options.state, bytes, error))
        fail(error);
    if (plugin.setChunk(bytes, false) == 0)
        fail("the plug-in refused the state in " + options.state);
}

// The block's first two outputs, interleaved (one output plays on both).
void appendStereo(std::vector<float>& interleaved, const Channels& out, int outputs,
                  VstInt32 frames)
{
    for (VstInt32 i = 0; i < frames; ++i)
    {
        const float left = outputs > 0 ? out.buffers[0][static_cast<size_t>(i)] : 0.0f;
        const float right = outputs > 1 ? out.buffers[1][static_cast<size_t>(i)] : left;
        interleaved.push_back(left);
        interleaved.push_back(right);
    }
}

int runRender(const Library& library, const Options& options)
{
    Plugin plugin(library);
    plugin.prepare(options.rate, options.block);
    loadStateFile(plugin, options);
    applySets(plugin, options);
    plugin.resume();

    const qxhost::NoteSchedule schedule = qxhost::noteSchedule(options.seconds, options.rate);
    const int64_t total = schedule.totalFrames;
    const int outputs = plugin.effect->numOutputs;
    Channels out(outputs, options.block);
    Channels in(plugin.effect->numInputs, options.block);
    ChordEvents chord(options);
    std::vector<float> interleaved;
    interleaved.reserve(static_cast<size_t>(total) * 2);
    double cpuSeconds = 0.0;
    std::vector<double> callMicros;
    callMicros.reserve(static_cast<size_t>(total / options.block + 1));
    CacheFlush flush(options.flushBytes);
    for (int64_t start = 0; start < total; start += options.block)
    {
        const auto frames = static_cast<VstInt32>(std::min<int64_t>(options.block, total - start));
        for (const auto& [at, on] : {std::pair<int64_t, bool>{0, true},
                                     std::pair<int64_t, bool>{schedule.noteOffFrame, false}})
            if (at >= start && at < start + frames)
                chord.send(plugin, static_cast<VstInt32>(at - start), on);
        for (auto& buffer : out.buffers)
            std::fill(buffer.begin(), buffer.end(), 0.0f);
        host.samplePos = static_cast<double>(start);
        flush.touch();
        const double before = threadCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        plugin.effect->processReplacing(plugin.effect, in.pointers.data(), out.pointers.data(),
                                        frames);
        callMicros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wallBefore)
                .count());
        cpuSeconds += threadCpuSeconds() - before;
        appendStereo(interleaved, out, outputs, frames);
    }
    std::string error;
    if (!qxhost::writeFloatWav(options.out, interleaved, 2, static_cast<int>(options.rate), error))
        fail(error);
    std::printf("rendered %lld frames in %.6f CPU seconds (real-time factor %.1f)\n",
                static_cast<long long>(total), cpuSeconds,
                cpuSeconds > 0 ? options.seconds / cpuSeconds : 0.0);
    std::sort(callMicros.begin(), callMicros.end());
    if (!callMicros.empty())
        std::printf("processReplacing of %d frames: median %.2f us, p90 %.2f us\n", options.block,
                    callMicros[callMicros.size() / 2], callMicros[callMicros.size() * 9 / 10]);
    return 0;
}

int runState(const Library& library, const Options& options)
{
    Plugin plugin(library);
    applySets(plugin, options);
    if (!options.name.empty())
    {
        // The host's name buffer: 24 bytes with the terminator.
        char name[kVstMaxProgNameLen] = {};
        std::snprintf(name, sizeof name, "%s", options.name.c_str());
        plugin.dispatch(effSetProgramName, 0, 0, name);
    }
    const std::vector<char> bytes = plugin.chunk(options.program);
    std::string error;
    if (!qxhost::writeWholeFile(options.out, bytes.data(), bytes.size(), error))
        fail(error);
    std::printf("wrote %zu bytes\n", bytes.size());
    return 0;
}

int runRoundtrip(const Library& library, const Options& options)
{
    std::vector<char> bytes;
    std::string error;
    if (!qxhost::readWholeFile(options.file, bytes, error))
        fail(error);
    Plugin plugin(library);
    std::vector<char> given = bytes;
    std::printf("setChunk=%ld\n", static_cast<long>(plugin.setChunk(given, options.program)));
    std::printf("program=%s\n", plugin.text(effGetProgramName).c_str());
    const std::vector<char> back = plugin.chunk(options.program);
    if (back == bytes)
    {
        std::printf("identical (%zu bytes)\n", bytes.size());
        return 0;
    }
    size_t at = 0;
    while (at < back.size() && at < bytes.size() && back[at] == bytes[at])
        ++at;
    std::printf("different: %zu bytes given, %zu read back, first difference at byte %zu\n",
                bytes.size(), back.size(), at);
    return 1;
}

// Sends each message before a block of its own, so that what it selects
// sounds in the next block, and prints what the host then sees: the program
// name and the values of the program chunk.
int runMidi(const Library& library, const Options& options)
{
    Plugin plugin(library);
    plugin.prepare(options.rate, options.block);
    plugin.resume();
    const int outputs = plugin.effect->numOutputs;
    Channels out(outputs, options.block);
    std::vector<float*>& outPointers = out.pointers;
    Channels in(plugin.effect->numInputs, options.block);
    std::vector<float*>& inPointers = in.pointers;
    double position = 0.0;
    const auto block = [&]()
    {
        host.samplePos = position;
        plugin.effect->processReplacing(plugin.effect, inPointers.data(), outPointers.data(),
                                        options.block);
        position += options.block;
    };
    block();
    for (const std::vector<uint8_t>& message : options.midi)
    {
        VstMidiEvent midi{};
        midi.type = kVstMidiType;
        midi.byteSize = sizeof(VstMidiEvent);
        for (size_t k = 0; k < message.size(); ++k)
            midi.midiData[k] = static_cast<char>(message[k]);
        VstEvents events{};
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&midi);
        plugin.dispatch(effProcessEvents, 0, 0, &events);
        block();
    }
    std::printf("program=%s\n", plugin.text(effGetProgramName).c_str());
    const std::vector<char> chunk = plugin.chunk(true);
    const std::string_view state(chunk.data(), chunk.size());
    for (const std::string& name : options.prints)
        std::printf("%s=%s\n", name.c_str(), qxhost::stateValue(state, name).c_str());
    return 0;
}

// Renders a few blocks of silence and waits for an audioMasterIOChanged
// that carries a new latency. The host never opens the editor and never
// calls effEditIdle: the latency comes from the plug-in's own tick, and the
// report with one of the host's calls.
int runLatency(const Library& library, const Options& options)
{
    Plugin plugin(library);
    plugin.prepare(options.rate, options.block);
    plugin.resume();
    const VstInt32 before = plugin.effect->initialDelay;
    const int outputs = plugin.effect->numOutputs;
    Channels out(outputs, options.block);
    std::vector<float*>& outPointers = out.pointers;
    Channels in(plugin.effect->numInputs, options.block);
    std::vector<float*>& inPointers = in.pointers;
    for (int block = 0; block < 8; ++block)
        plugin.effect->processReplacing(plugin.effect, inPointers.data(), outPointers.data(),
                                        options.block);
    bool reported = false;
    VstInt32 after = before;
    int count = 0;
    bool onMainThread = true;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(options.waitSeconds));
    while (!reported && std::chrono::steady_clock::now() < deadline)
    {
        // A host without an editor still asks for the program's name now and
        // then.
        char name[kVstMaxProgNameLen] = {};
        plugin.effect->dispatcher(plugin.effect, effGetProgramName, 0, 0, name, 0.0f);
        // Let go before the next call and before the plug-in is closed.
        std::unique_lock<std::mutex> hold(ioChanges.mutex);
        reported = ioChanges.changed.wait_for(
            hold, std::chrono::milliseconds(50),
            [&]() { return ioChanges.count > 0 && ioChanges.lastDelay != before; });
    }
    {
        std::lock_guard<std::mutex> hold(ioChanges.mutex);
        after = ioChanges.lastDelay;
        count = ioChanges.count;
        onMainThread = ioChanges.onMainThread;
    }
    std::printf("before=%d after=%d ioChanged=%d onHostThread=%d\n", before, after, count,
                onMainThread ? 1 : 0);
    return reported ? 0 : 1;
}

// The host's audio side beside the editor: a thread that runs a period
// every block's duration, as a host's audio thread does, and delivers the
// MIDI messages the script queued before the period they sound in. The
// queue is a fixed array: the periods allocate nothing, and the audio side
// only tries the queue's lock, taking the messages in a later period when
// the script holds it.
class AudioSide
{
public:
    AudioSide(Plugin& plugin, int block, double rate) : plugin(plugin), block(block), rate(rate) {}
    ~AudioSide() { stop(); }
    AudioSide(const AudioSide&) = delete;
    AudioSide& operator=(const AudioSide&) = delete;

    void start()
    {
        running = true;
        thread = std::thread([this]() { run(); });
    }
    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }
    // Thread: the script's. False when the queue is full.
    bool queue(const std::vector<uint8_t>& message)
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (waiting >= kQueued || message.empty() || message.size() > 3)
            return false;
        Message& m = messages[waiting++];
        m = Message{};
        std::copy(message.begin(), message.end(), m.bytes);
        return true;
    }
    double takePeak() { return static_cast<double>(peak.exchange(0.0f)); }
    // Thread: any. The periods run so far.
    int64_t periods() const { return ran.load(std::memory_order_acquire); }

private:
    static constexpr int kQueued = 64;
    struct Message
    {
        uint8_t bytes[3];
    };

    void run()
    {
        const int outputs = plugin.effect->numOutputs;
        Channels out(outputs, block);
        Channels in(plugin.effect->numInputs, block);
        std::vector<VstMidiEvent> midi(kQueued);
        // The record declares two entries; the block holds one per message.
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the bytes of the pointer itself
        std::vector<char> list(sizeof(VstEvents) + sizeof(VstEvent*) * kQueued);
        auto* events = reinterpret_cast<VstEvents*>(list.data());
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(block / rate));
        auto next = std::chrono::steady_clock::now();
        double position = 0.0;
        while (running)
        {
            int count = 0;
            if (mutex.try_lock())
            {
                for (; count < waiting; ++count)
                {
                    midi[count] = VstMidiEvent{};
                    midi[count].type = kVstMidiType;
                    midi[count].byteSize = sizeof(VstMidiEvent);
                    for (int b = 0; b < 3; ++b)
                        midi[count].midiData[b] = static_cast<char>(messages[count].bytes[b]);
                    events->events[count] = reinterpret_cast<VstEvent*>(&midi[count]);
                }
                waiting = 0;
                mutex.unlock();
            }
            if (count > 0)
            {
                events->numEvents = count;
                plugin.dispatch(effProcessEvents, 0, 0, events);
            }
            host.samplePos = position;
            plugin.effect->processReplacing(plugin.effect, in.pointers.data(), out.pointers.data(),
                                            block);
            position += block;
            ran.fetch_add(1, std::memory_order_release);
            float largest = 0.0f;
            for (const auto& buffer : out.buffers)
                for (float v : buffer)
                    largest = std::max(largest, std::fabs(v));
            float seen = peak.load();
            while (largest > seen && !peak.compare_exchange_weak(seen, largest))
            {
            }
            next += period;
            const auto now = std::chrono::steady_clock::now();
            if (next < now - period * 8)
                next = now; // fell far behind (a debugger, a loaded machine)
            std::this_thread::sleep_until(next);
        }
    }

    Plugin& plugin;
    const int block;
    const double rate;
    std::thread thread;
    std::atomic<bool> running{false};
    std::mutex mutex;
    Message messages[kQueued] = {};
    int waiting = 0;
    std::atomic<float> peak{0.0f};
    std::atomic<int64_t> ran{0};
};

// The editor through the binary interface, as a plain Xlib host shows it.
class Vst2EditorHost final : public qxhost::EditorHost
{
public:
    explicit Vst2EditorHost(Plugin& plugin, AudioSide* audio = nullptr)
        : plugin(plugin), audio(audio)
    {
    }
    bool editorSize(int& width, int& height) override
    {
        ERect* rect = nullptr;
        if (plugin.dispatch(effEditGetRect, 0, 0, &rect) == 0 || !rect)
            return false;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        return true;
    }
    bool openEditor(unsigned long parent) override
    {
        return plugin.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) != 0;
    }
    void closeEditor() override { plugin.dispatch(effEditClose); }
    void idle() override { plugin.dispatch(effEditIdle); }
    void setParameter(int index, double normalized) override
    {
        if (index < 0 || index >= plugin.effect->numParams)
        {
            qxhost::editorLog().line("# no parameter %d", index);
            return;
        }
        plugin.effect->setParameter(plugin.effect, index, static_cast<float>(normalized));
    }
    bool sendMidi(const std::vector<uint8_t>& message) override
    {
        if (!audio)
            return false;
        if (!audio->queue(message))
            qxhost::editorLog().line("# midi queue full or message not 1 to 3 bytes");
        return true;
    }
    double takeOutputPeak() override { return audio ? audio->takePeak() : -1.0; }
    // None while suspended: the session waits for no period then.
    int64_t audioPeriods() const override
    {
        return audio && !suspendedNow.load() ? audio->periods() : -1;
    }
    bool setSuspended(bool suspended) override
    {
        suspendedNow.store(suspended && audio);
        if (audio && suspended)
        {
            audio->stop();
            plugin.dispatch(effMainsChanged, 0, 0);
        }
        else if (audio)
        {
            plugin.resume();
            audio->start();
        }
        return audio != nullptr;
    }
    long saveState() override
    {
        saved = plugin.chunk(false);
        hasSaved = true;
        std::string error;
        if (!savedPath.empty() &&
            !qxhost::writeWholeFile(savedPath, saved.data(), saved.size(), error))
            qxhost::editorLog().line("# %s", error.c_str());
        return static_cast<long>(saved.size());
    }
    // Each save also writes the bank chunk into this file, when set.
    std::string savedPath;
    long restoreState() override
    {
        if (!hasSaved)
            return -1;
        std::vector<char> bytes = saved;
        return static_cast<long>(plugin.setChunk(bytes, false));
    }

private:
    Plugin& plugin;
    AudioSide* audio;
    std::vector<char> saved;
    bool hasSaved = false;
    std::atomic<bool> suspendedNow{false};
};

int runEdit(const Library& library, const Options& options)
{
    host.sizesWindow = true;
    Plugin plugin(library);
    plugin.prepare(options.rate, options.block);
    loadStateFile(plugin, options);
    std::unique_ptr<AudioSide> audio;
    if (options.audio)
    {
        if (!options.levelGiven)
            host.processLevel = kVstProcessLevelRealtime;
        plugin.resume();
        audio = std::make_unique<AudioSide>(plugin, options.block, options.rate);
        audio->start();
    }
    Vst2EditorHost editor(plugin, audio.get());
    editor.savedPath = (std::filesystem::path(options.out) / "saved-state.bin").string();
    qxhost::EditorOptions session;
    session.out = options.out;
    session.events = options.events;
    session.startClosed = options.startClosed;
    const int status = qxhost::runEditorSession(editor, session);
    if (audio)
        audio->stop();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGSEGV, &onFatalSignal);
    std::signal(SIGBUS, &onFatalSignal);
    std::signal(SIGFPE, &onFatalSignal);
    std::signal(SIGILL, &onFatalSignal);
    Options options;
    try
    {
        options = parse(argc, argv);
    }
    catch (const std::string& message)
    {
        std::fprintf(stderr, "qxhost: %s\n", message.c_str());
        usage();
        return 1;
    }
    try
    {
        Library library(options.library);
        if (options.command == "info")
            return runInfo(library);
        if (options.command == "params")
            return runParams(library, options);
        if (options.command == "render")
            return runRender(library, options);
        if (options.command == "state")
            return runState(library, options);
        if (options.command == "roundtrip")
            return runRoundtrip(library, options);
        if (options.command == "midi")
            return runMidi(library, options);
        if (options.command == "latency")
            return runLatency(library, options);
        if (options.command == "edit")
            return runEdit(library, options);
        return 1; // every command parse takes is handled above
    }
    catch (const HostFailure& failure)
    {
        std::fprintf(stderr, "qxhost: %s\n", failure.message.c_str());
        return 2;
    }
    catch (const std::string& message)
    {
        std::fprintf(stderr, "qxhost: %s\n", message.c_str());
        usage();
        return 1;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "qxhost: %s\n", error.what());
        return 2;
    }
}
