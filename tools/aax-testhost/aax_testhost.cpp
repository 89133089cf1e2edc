// aax-testhost: a command-line host for the library's AAX interface. It
// loads the library with dlopen, reaches the description through the ACF
// entry functions, creates an instance through the recorded creator and
// drives it only through the interfaces of our own AAX layer.
//
//   aax-testhost --describe LIB
//   aax-testhost --chunk LIB
//   aax-testhost --render LIB --out FILE.wav [--notes 60,64,67] [--velocity 100]
//                [--seconds 2] [--rate 48000] [--block 512] [--mono] [--bypass]
//   aax-testhost --latency LIB [--block 100] [--expect 16] [--wait 10]
//                (renders silence, then waits for the plug-in to report the
//                expected latency from its own tick; exit 1 when none came)
//
// Exit codes: 0 success, 1 bad usage or a chunk round trip that differs, 2 a
// library that cannot be loaded or answers nonsense.
#include "tools/aax-testhost/AAX_RecordingHost.h"
#include "tools/qxhost/QxHostOptions.h"
#include "tools/qxhost/QxHostWav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <vector>

namespace
{

using namespace aax_host;

// Carries the message of a failure met while the library is loaded or driven. It is a type of its
// own, apart from the plain strings that parseOptions throws, and main turns it into exit code 2.
struct HostFailure
{
    std::string message;
};

// Never returns, so code after a check such as "if (!create) fail(...)" may use the checked value
// without an else branch.
[[noreturn]] void fail(const std::string& message)
{
    throw HostFailure{message};
}

using StartupProc = AAX_Result (*)(void*);
using RegisterPluginProc = AAX_Result (*)(void*, AAX_ICollection*);

// The base supplies the options that takeRenderOption reads, among them rate, block, seconds,
// notes and velocity. The fields here are those parseOptions fills itself, and their initial
// values hold when an option is absent.
struct Options : qxhost::RenderOptions
{
    std::string command;
    std::string library;
    std::string out;
    bool mono = false;
    bool bypass = false;
    int32_t expectedLatency = 16;
    double waitSeconds = 10.0;
};

// The loaded library and its described effects.
class Library
{
public:
    // Either leaves a started library with at least one described effect or throws, so the run
    // functions need not check for that again.
    explicit Library(const std::string& path)
    {
        // RTLD_NOW binds the library's functions at load time, so an unresolved one is reported
        // here and not in the middle of a render. RTLD_LOCAL keeps its symbols from serving
        // libraries loaded later.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            // NOLINTNEXTLINE(concurrency-mt-unsafe): glibc keeps the error text per thread
            fail(std::string("cannot load library: ") + dlerror());
        auto startup = reinterpret_cast<StartupProc>(dlsym(handle, "ACFStartup"));
        auto registerPlugin =
            reinterpret_cast<RegisterPluginProc>(dlsym(handle, "ACFRegisterPlugin"));
        // Kept in a member because the destructor needs it, while the other two entry points are
        // called only here.
        shutdown = reinterpret_cast<StartupProc>(dlsym(handle, "ACFShutdown"));
        if (!startup || !registerPlugin || !shutdown)
            fail("the library lacks the ACF entry functions");
        if (startup(nullptr) != AAX_SUCCESS)
            fail("ACFStartup failed");
        // Success with an empty collection still counts as a failure, because effect() and
        // runDescribe take the front entry without a check.
        if (registerPlugin(nullptr, &collection) != AAX_SUCCESS || collection.effects.empty())
            fail("ACFRegisterPlugin described no effect");
    }
    // Runs when main leaves its try block. By then the run function has returned and its Instance
    // has been destroyed, so no instance outlives the shutdown.
    ~Library()
    {
        if (shutdown)
            shutdown(nullptr);
        // The library stays loaded: its static objects may still be in use
        // by the log until the process ends.
    }
    // A copy would call ACFShutdown a second time.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Only the first described effect is driven. The reference is good for as long as this Library
    // lives.
    aax_host::RecordingEffect& effect() { return *collection.effects.front().effect; }
    aax_host::RecordingCollection collection;

private:
    void* handle = nullptr;
    StartupProc shutdown = nullptr;
};

// Spells an identifier as its four bytes, highest first: 0x41424344 gives shifts of 24, 16, 8 and
// 0 and so "ABCD". Bytes are copied as they are, printable or not.
std::string fourCC(AAX_CTypeID id)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[static_cast<size_t>(i)] = static_cast<char>((id >> (24 - 8 * i)) & 0xFF);
    return text;
}

// Reads only what registration recorded and creates no instance.
int runDescribe(Library& library)
{
    const aax_host::RecordingCollection::Entry& entry = library.collection.effects.front();
    const aax_host::RecordingEffect& effect = *entry.effect;
    // One flat, comma-separated list over the procs of all components, so it does not show where a
    // component ends.
    std::string natives;
    // Meters are grouped by component, with commas inside a group and a bar between groups: two
    // components with meters ABCD and EFGH each print as "ABCD,EFGH|ABCD,EFGH".
    std::string meters;
    for (const aax_host::ComponentRecord& component : effect.components)
    {
        for (const aax_host::ProcRecord& proc : component.procs)
        {
            natives += natives.empty() ? "" : ",";
            natives += std::to_string(proc.properties.get(AAX_eProperty_PlugInID_Native));
        }
        meters += meters.empty() ? "" : "|";
        std::string list;
        for (AAX_CTypeID id : component.meters)
            list += (list.empty() ? "" : ",") + fourCC(id);
        meters += list;
    }
    std::printf("effect=%s category=%u components=%zu native=%s meters=%s\n", entry.id.c_str(),
                effect.categories.empty() ? 0u : effect.categories.front(),
                effect.components.size(), natives.c_str(), meters.c_str());
    return 0;
}

// An instance created, initialized and given its private data.
class Instance
{
public:
    Instance(Library& library, double rate)
    {
        // Comes from the recorded description, so the Library has to outlive this object.
        AAX_CreateEffectParametersProc create = library.effect().parametersCreator();
        if (!create)
            fail("the effect has no parameters creator");
        parameters = create();
        if (!parameters)
            fail("the creator made no instance");
        // Set before Initialize, so that the plug-in finds the requested rate if it asks the
        // controller during that call.
        controller.sampleRate = static_cast<float>(rate);
        if (parameters->Initialize(&controller) != AAX_SUCCESS)
            fail("Initialize failed");
    }
    // Undoes the constructor in reverse. The controller is a member and is destroyed only after
    // this body, so it is still there while the plug-in uninitializes.
    ~Instance()
    {
        parameters->Uninitialize();
        delete parameters;
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // The host's copy of a chunk: header and data.
    std::vector<char> chunk()
    {
        // The size is asked first and counts the data alone; the buffer adds the header to it.
        uint32_t size = 0;
        if (parameters->GetChunkSize(AAX_fourCC("vexo"), &size) != AAX_SUCCESS)
            fail("GetChunkSize failed");
        // Zero-filled, so bytes that the plug-in leaves unwritten are the same in two chunks and
        // cannot spoil the comparison in runChunk.
        std::vector<char> bytes(AAX_kChunkHeaderBytes + size, 0);
        auto* record = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
        if (parameters->GetChunk(AAX_fourCC("vexo"), record) != AAX_SUCCESS)
            fail("GetChunk failed");
        // fSize is signed, so a negative value is turned away before the cast. The upper limit
        // also keeps runChunk's read of the last data byte within the reported size.
        if (record->fSize < 0 || static_cast<uint32_t>(record->fSize) > size)
            fail("GetChunk wrote more than it reported");
        return bytes;
    }
    // Applies the packets the instance posted to the bypass port.
    void applyPackets(aax_host::DrivenInstance& driven)
    {
        // Packets are taken in posting order, so the last bypass value wins. Those for other
        // fields are passed over and dropped by the clear below.
        for (const auto& packet : controller.packets)
        {
            // The size test guards the copy of exactly four bytes.
            if (packet.field == AlgorithmContext::kBypass && packet.bytes.size() == 4)
                std::memcpy(&driven.bypass, packet.bytes.data(), 4);
        }
        // Emptied so that a later call does not apply the same packets again.
        controller.packets.clear();
    }

    // Owned: made by the library's creator and deleted in the destructor.
    AAX_IEffectParameters* parameters = nullptr;
    // The plug-in is given this member's address in Initialize, so the object must stay where it
    // is. This is one more reason why it cannot be copied.
    aax_host::RecordingController controller;
};

// Takes a chunk, sets it back on the same instance and takes another. A difference is a result
// with exit code 1, not a HostFailure.
int runChunk(Library& library)
{
    Instance instance(library, 48000.0);
    aax_host::DrivenInstance driven(2, 16);
    if (instance.parameters->ResetFieldData(AlgorithmContext::kPrivateData,
                                            driven.privateDataBlock(),
                                            kPrivateDataBytes) != AAX_SUCCESS)
        fail("ResetFieldData failed");
    const std::vector<char> first = instance.chunk();
    const auto* record = reinterpret_cast<const AAX_SPlugInChunk*>(first.data());
    // The cast to unsigned char keeps a byte such as 0x80 at 128, which prints as 0x80 and not as
    // a sign-extended number. A chunk without data gives -1, printed as 0xffffffff.
    const int lastByte =
        record->fSize > 0 ? static_cast<unsigned char>(record->fData[record->fSize - 1]) : -1;
    if (instance.parameters->SetChunk(AAX_fourCC("vexo"), record,
                                      static_cast<uint32_t>(first.size())) != AAX_SUCCESS)
        fail("SetChunk failed");
    const std::vector<char> second = instance.chunk();
    // Compares header and data, so a changed version or identifier counts as a difference too.
    const bool equal = first == second;
    std::printf("version=%d man=0x%08x prod=0x%08x chunk=0x%08x dataOffset=%zu size=%d "
                "last=0x%02x roundtrip=%s\n",
                record->fVersion, record->fManID, record->fProdID, record->fChunkID,
                AAX_kChunkHeaderBytes, record->fSize, lastByte, equal ? "equal" : "differs");
    return equal ? 0 : 1;
}

int runRender(Library& library, const Options& options)
{
    const int channels = options.mono ? 1 : 2;
    // Relies on the order of registration: component 0 is taken as mono and component 1 as stereo.
    const size_t component = options.mono ? 0 : 1;
    // The count is tested first, because the second condition indexes the list.
    if (library.effect().components.size() <= component ||
        library.effect().components[component].procs.empty())
        fail("the effect has no component of that stem format");
    const AAX_CProcessProc proc = library.effect().components[component].procs.front().proc;

    Instance instance(library, options.rate);
    aax_host::DrivenInstance driven(channels, options.block);
    // The block belongs to driven and is handed to the instance to set up. This has to come before
    // the first process call.
    if (instance.parameters->ResetFieldData(AlgorithmContext::kPrivateData,
                                            driven.privateDataBlock(),
                                            kPrivateDataBytes) != AAX_SUCCESS)
        fail("ResetFieldData failed");
    if (options.bypass)
    {
        // The order matters: the parameter is changed, GenerateCoefficients lets the instance post
        // its packets, and only then can applyPackets copy the value to driven. It is done once
        // before the loop, so the bypass holds from the first frame.
        instance.parameters->UpdateParameterNormalizedValue("MasterBypassID", 1.0, 0);
        instance.parameters->GenerateCoefficients();
        instance.applyPackets(driven);
    }

    const qxhost::NoteSchedule schedule = qxhost::noteSchedule(options.seconds, options.rate);
    const int64_t total = schedule.totalFrames;
    const int64_t noteOff = schedule.noteOffFrame;
    std::vector<float> interleaved;
    // Two samples a frame even with --mono, since the file is always written with two channels.
    interleaved.reserve(static_cast<size_t>(total) * 2);
    for (int64_t start = 0; start < total; start += options.block)
    {
        // The last block may be shorter: 96000 frames in blocks of 512 make 187 full blocks and
        // one of 256.
        const auto frames = static_cast<int32_t>(std::min<int64_t>(options.block, total - start));
        for (const auto& [at, on] : {std::pair<int64_t, bool>{0, true}, {noteOff, false}})
        {
            // The range is half open, so an event on a block border falls to the later block and
            // is sent once. With blocks of 512, a note-off at frame 1000 goes into the block
            // starting at 512, at offset 488.
            if (at < start || at >= start + frames)
                continue;
            // All notes start and stop together. A note-off carries velocity 0, whatever
            // --velocity says.
            for (int note : options.notes)
                driven.midiIn.addMessage(static_cast<uint32_t>(at - start), on ? 0x90 : 0x80,
                                         static_cast<uint8_t>(note),
                                         static_cast<uint8_t>(on ? options.velocity : 0));
        }
        driven.transport.sampleLocation = start;
        // The position runs at 1920 ticks a second, rounded down: at 48000 Hz, frame 48000 gives
        // 1920 and frame 512 gives 20 (from 20.48).
        driven.transport.ticks = static_cast<int64_t>(
            std::floor(static_cast<double>(start) / options.rate * 2.0 * 960.0));
        // Cleared so that a procedure which writes nothing yields silence and not the previous
        // block again.
        for (auto& buffer : driven.outputs)
            std::fill(buffer.begin(), buffer.end(), 0.0f);
        driven.process(proc, frames);
        // Posted MIDI is not examined here; dropping it keeps the list from growing over the
        // render.
        driven.midiOut.posted.clear();
        for (int32_t i = 0; i < frames; ++i)
        {
            const float left = driven.outputs[0][static_cast<size_t>(i)];
            // A mono render repeats its one channel on the right.
            const float right = channels > 1 ? driven.outputs[1][static_cast<size_t>(i)] : left;
            interleaved.push_back(left);
            interleaved.push_back(right);
        }
    }
    std::string error;
    if (!qxhost::writeFloatWav(options.out, interleaved, 2, static_cast<int>(options.rate), error))
        fail(error);
    std::printf("rendered %lld frames\n", static_cast<long long>(total));
    return 0;
}

// Renders a few blocks of silence and waits for the expected latency
// report. The host calls nothing on its side meanwhile: the report must come
// from the plug-in's own tick.
int runLatency(Library& library, const Options& options)
{
    if (library.effect().components.size() < 2 || library.effect().components[1].procs.empty())
        fail("the effect has no stereo component");
    const AAX_CProcessProc proc = library.effect().components[1].procs.front().proc;
    Instance instance(library, options.rate);
    aax_host::DrivenInstance driven(2, options.block);
    if (instance.parameters->ResetFieldData(AlgorithmContext::kPrivateData,
                                            driven.privateDataBlock(),
                                            kPrivateDataBytes) != AAX_SUCCESS)
        fail("ResetFieldData failed");
    // Eight blocks with no notes added; the output is not looked at.
    for (int block = 0; block < 8; ++block)
        driven.process(proc, options.block);
    const bool reported =
        instance.controller.waitForLatency(options.expectedLatency, options.waitSeconds);
    std::string reports;
    {
        // Reports may arrive on the plug-in's own thread, so the list is read under its lock. The
        // braces release the lock before printing.
        std::lock_guard<std::mutex> hold(instance.controller.latencyMutex);
        // Lists the reports in order, the unexpected ones too, so that a failed run shows what did
        // come.
        for (int32_t latency : instance.controller.latencies)
            reports += (reports.empty() ? "" : ",") + std::to_string(latency);
    }
    std::printf("latencies=%s\n", reports.c_str());
    return reported ? 0 : 1;
}

// Throws a plain string for a usage fault, which main reports with exit code 1.
Options parseOptions(int argc, char** argv)
{
    Options options;
    if (argc < 3)
        throw std::string(
            "usage: aax-testhost --describe|--chunk|--render|--latency LIB [options]");
    options.command = argv[1];
    options.library = argv[2];
    for (int i = 3; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it: for "--out
        // a.wav" at index 3 it returns argument 4, and the loop goes on at 5. The next word is
        // taken whatever it looks like, even another option.
        auto value = [&]() -> std::string
        {
            if (i + 1 >= argc)
                throw std::string("missing value after ") + arg;
            return argv[++i];
        };
        // The shared render options are tried first and draw their values through the same
        // function.
        if (options.takeRenderOption(arg, value))
            continue;
        if (arg == "--out")
            options.out = value();
        else if (arg == "--mono")
            options.mono = true;
        else if (arg == "--bypass")
            options.bypass = true;
        else if (arg == "--expect")
        {
            options.expectedLatency = qxhost::parseWholeNumber(value(), "expected latency");
            if (options.expectedLatency < 0)
                throw std::string("expected latency must be 0 or more samples");
        }
        else if (arg == "--wait")
        {
            // A negative wait would give up at once, told as a missing report.
            options.waitSeconds = qxhost::parseNumber(value(), "wait");
            if (options.waitSeconds < 0 || options.waitSeconds > 3600)
                throw std::string("wait must be 0 to 3600 seconds");
        }
        else
            throw std::string("unknown option ") + arg;
    }
    // Checked after the loop, on the final values, so the order of the options does not matter.
    options.checkRenderOptions(8192);
    // Usage faults are told before the library is loaded, with their own
    // exit code.
    const bool known = options.command == "--describe" || options.command == "--chunk" ||
                       options.command == "--render" || options.command == "--latency";
    if (!known)
        throw std::string("unknown command ") + options.command;
    // Only --render writes a file; the other commands accept --out but do not use it.
    if (options.command == "--render" && options.out.empty())
        throw std::string("render needs --out FILE.wav");
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    // Declared outside both try blocks, because the first fills it and the second reads it.
    Options options;
    try
    {
        options = parseOptions(argc, argv);
    }
    catch (const std::string& message)
    {
        std::fprintf(stderr, "aax-testhost: %s\n", message.c_str());
        return 1;
    }
    // A separate block gives faults from here on exit code 2, even those thrown as plain strings.
    try
    {
        Library library(options.library);
        if (options.command == "--describe")
            return runDescribe(library);
        if (options.command == "--chunk")
            return runChunk(library);
        if (options.command == "--render")
            return runRender(library, options);
        // Only --latency is left here, since parseOptions has turned away unknown commands.
        return runLatency(library, options);
    }
    catch (const HostFailure& failure)
    {
        std::fprintf(stderr, "aax-testhost: %s\n", failure.message.c_str());
        return 2;
    }
    catch (const std::string& message)
    {
        std::fprintf(stderr, "aax-testhost: %s\n", message.c_str());
        return 2;
    }
}
