// Benchmarks of whole instances as a host meets them: the product's audio
// manager with its preset codec and its built-in initial preset (the
// default patch, delay on), eight voices offered, at 48 kHz and 120 bpm,
// rendered through the render entry.
//   FullInstance/voices:V/block:B   V notes held (1 or 8 on one instance; 32
//                                    on four instances of 8), or none (idle),
//                                    in host blocks of B samples
//   FullInstanceRelease/block:B     eight notes held for 0.2 s and let go:
//                                    the blocks while a voice still sounds
//                                    in its release (the chord is played
//                                    again, untimed, once all have ended)
//   FullInstanceStepEdit/block:B    eight held notes and a step edit of the
//                                    modulation mapper before every 40th
//                                    block: the cost of the block after the
//                                    edit and of the edit on its own thread
// Counters: "core_share" (the median block's time over the block's audio
// time), "voices_per_core" (voices over core_share), "fastest_us",
// "median_us", "p99_us" and "worst_us" (per host block, wall clock; the
// fastest block is the steadiest figure on a busy machine) and
// "worst_vs_median"; and
// "worst_cpu_vs_median", the same in the thread's CPU time, which leaves out
// the time the machine ran something else. The step edit adds
// "edit_block_median_us", "edit_block_vs_median",
// "edit_block_worst_cpu_vs_median" (the dearest block after an edit against
// the median block, in CPU time) and "editing_thread_us".
//   FullInstanceCount/voices:V/block:B  as FullInstance (idle or 8 notes),
//                                    with a fixed number of blocks, for
//                                    instruction counts under callgrind
//                                    (collect AM_AudioMan::renderPatch)
//   FullInstanceDefaultVoicesCount/block:B  8 notes held on the default
//                                    patch's own voice offer (six voices,
//                                    the last notes taking voices from the
//                                    first), as a host plays the patch as it
//                                    loads; fixed number of blocks
//   FullInstanceCold/voices:V/block:B  as FullInstance, with the caches
//                                    flushed of the instance between blocks
//                                    (a walk over 4 MiB of other memory, as
//                                    a host's other work does between its
//                                    periods): the cost of what a block
//                                    brings in from beyond the L2 cache; with
//                                    a fixed number of blocks, for the cache
//                                    simulation of callgrind
// QXR_FAST_PATHS_OFF in the environment (a number, 0x... for hex) turns those
// fast paths of the voice modules off (AM_FastPaths.h; modules/FAST_PATHS.md).
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "modules/QuintarXR_AudioMan.h"
#include "platform/AM_Environment.h"
#include "presets/AM_PresetParser.h"
#include "presets/AM_PresetStateCodec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace
{

constexpr double kRateHz = 48000.0;
constexpr float kChord[] = {48.0f, 52.0f, 55.0f, 59.0f, 60.0f, 64.0f, 67.0f, 71.0f};
// The "Voices" value that offers eight voices.
constexpr float kEightVoices = 5.0f;
constexpr int32_t kMaxVoicesPerInstance = 8;

// The fast paths the environment turns off, set before any benchmark runs.
[[maybe_unused]] const bool g_pathsSet = []
{
    if (const char* off = AM_getEnvironment("QXR_FAST_PATHS_OFF"))
        AM_FastPaths::setOff(static_cast<uint32_t>(std::strtoul(off, nullptr, 0)));
    return true;
}();

// The product as the plug-in faces build it: the codec goes in before engage
// loads the initial preset.
class BenchProduct final : public QuintarXR_AudioMan
{
public:
    using QuintarXR_AudioMan::QuintarXR_AudioMan;
    void postSetup() override
    {
        QuintarXR_AudioMan::postSetup();
        if (AM_ParaMan* manager = getParaMan())
            AM_Presets::installStateCodec(*manager, std::make_unique<AM_PresetLoader>());
    }
};

class Instance
{
public:
    explicit Instance(int32_t notes, bool offerEight = true)
        : manager(std::make_unique<BenchProduct>(QuintarXR_AudioMan::kPluginID)), left(4096),
          right(4096)
    {
        manager->engage();
        context = manager->getProcessContext();
        if (!context)
            return;
        context->setSampleRate(kRateHz);
        context->tempo = 120.0;
        context->hostOutputs[0] = left.data();
        context->hostOutputs[1] = right.data();
        manager->reset();
        if (offerEight)
            set("VCC", "Voices", kEightVoices);
        for (int32_t i = 0; i < notes; ++i)
            manager->receiveMidiEvent(AM_MidiEventType::kNote, 0, kChord[i], 100.0f, 0);
    }
    ~Instance() { manager->disengage(); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ready() const { return context != nullptr; }
    void render(uint32_t samples)
    {
        context->numSamples = samples;
        manager->render();
    }
    void set(const char* module, const char* parameter, float value)
    {
        const int32_t id = manager->findParameterID(module, parameter);
        if (id >= 0)
            manager->setParameterValue(id, value, false);
    }
    void setSteps(const float* steps)
    {
        const int32_t id = manager->findParameterID("MMap1", "Stps");
        if (id >= 0)
            manager->setParameterValueComplex(id, steps, 128 * sizeof(float));
    }
    void note(float key, float velocity)
    {
        manager->receiveMidiEvent(AM_MidiEventType::kNote, 0, key, velocity, 0);
    }
    int32_t soundingVoices()
    {
        auto* circuit = static_cast<AM_VoiceCircuit*>(
            AM_AudioObject::findByShortName(manager->getMainLoop(), "VCC"));
        int32_t count = 0;
        for (int32_t v = 0; circuit && v < AM_VoiceCircuit::kMaxVoices; ++v)
            count += circuit->getVoice(v).playing >= 1 ? 1 : 0;
        return count;
    }
    float lastSample(uint32_t samples) const { return left[samples - 1]; }

private:
    std::unique_ptr<BenchProduct> manager;
    AM_ProcessContext* context = nullptr;
    std::vector<float> left;
    std::vector<float> right;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The CPU time of the calling thread, in seconds: unlike the wall clock it
// leaves out the time the thread was not running (a shared machine takes
// the processor away now and then).
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One block's wall-clock time and thread CPU time.
struct BlockTimes
{
    std::vector<double> wall;
    std::vector<double> cpu;

    template <typename Render>
    void measure(Render&& render)
    {
        const double cpuStart = threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        render();
        wall.push_back(secondsSince(start));
        cpu.push_back(threadSeconds() - cpuStart);
    }
};

// Smallest, median, 99th percentile and largest of the block times, in
// seconds.
struct Spread
{
    double fastest = 0.0;
    double median = 0.0;
    double p99 = 0.0;
    double worst = 0.0;
};

Spread spreadOf(std::vector<double> times)
{
    Spread s;
    if (times.empty())
        return s;
    std::sort(times.begin(), times.end());
    s.fastest = times.front();
    s.median = times[times.size() / 2];
    s.p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    s.worst = times.back();
    return s;
}

void report(benchmark::State& state, const BlockTimes& times, uint32_t block, int32_t voices)
{
    const Spread s = spreadOf(times.wall);
    const Spread cpu = spreadOf(times.cpu);
    const double blockSeconds = block / kRateHz;
    const double share = s.median / blockSeconds;
    state.counters["core_share"] = share;
    state.counters["voices_per_core"] = voices > 0 && share > 0.0 ? voices / share : 0.0;
    state.counters["median_us"] = 1e6 * s.median;
    state.counters["fastest_us"] = 1e6 * s.fastest;
    state.counters["p99_us"] = 1e6 * s.p99;
    state.counters["worst_us"] = 1e6 * s.worst;
    state.counters["worst_vs_median"] = s.median > 0.0 ? s.worst / s.median : 0.0;
    state.counters["worst_cpu_vs_median"] = cpu.median > 0.0 ? cpu.worst / cpu.median : 0.0;
}

void FullInstance(benchmark::State& state)
{
    const auto voices = static_cast<int32_t>(state.range(0));
    const auto block = static_cast<uint32_t>(state.range(1));
    const int32_t instanceCount = std::max(1, (voices + kMaxVoicesPerInstance - 1) / 8);
    std::vector<std::unique_ptr<Instance>> instances;
    for (int32_t i = 0; i < instanceCount; ++i)
    {
        const int32_t notes = std::min(kMaxVoicesPerInstance, voices - i * kMaxVoicesPerInstance);
        instances.push_back(std::make_unique<Instance>(std::max(0, notes)));
        if (!instances.back()->ready())
        {
            state.SkipWithError("an instance did not engage");
            return;
        }
    }
    // Past the attacks (about 200 ms), so the chord is held.
    const auto warmBlocks = static_cast<int32_t>(0.2 * kRateHz / block) + 1;
    for (int32_t warm = 0; warm < warmBlocks; ++warm)
        for (auto& instance : instances)
            instance->render(block);
    BlockTimes times;
    times.wall.reserve(1 << 16);
    times.cpu.reserve(1 << 16);
    for (auto _ : state)
    {
        times.measure(
            [&]
            {
                for (auto& instance : instances)
                    instance->render(block);
            });
        benchmark::DoNotOptimize(instances.front()->lastSample(block));
    }
    int32_t sounding = 0;
    for (auto& instance : instances)
        sounding += instance->soundingVoices();
    report(state, times, block, voices);
    state.counters["voices"] = sounding;
}

BENCHMARK(FullInstance)
    ->ArgNames({"voices", "block"})
    ->ArgsProduct({{0, 1, 8, 32}, {16, 64, 256, 512}})
    ->Unit(benchmark::kMicrosecond);

void FullInstanceStepEdit(benchmark::State& state)
{
    const auto block = static_cast<uint32_t>(state.range(0));
    constexpr int32_t kBlocksPerEdit = 40;
    Instance instance(8);
    if (!instance.ready())
    {
        state.SkipWithError("the instance did not engage");
        return;
    }
    instance.set("PhsIV", "Map1", 1.0f); // oscillator 1 reads the mapper's tap map
    const auto warmBlocks = static_cast<int32_t>(0.2 * kRateHz / block) + 1;
    for (int32_t warm = 0; warm < warmBlocks; ++warm)
        instance.render(block);
    float steps[128];
    int32_t edit = 0;
    BlockTimes steady;
    BlockTimes afterEdit;
    std::vector<double> editing;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < 128; ++i)
            steps[i] = std::sin(0.37f * static_cast<float>(i * (edit + 2)));
        ++edit;
        auto start = std::chrono::steady_clock::now();
        instance.setSteps(steps);
        editing.push_back(secondsSince(start));
        for (int32_t b = 0; b < kBlocksPerEdit; ++b)
            (b == 0 ? afterEdit : steady).measure([&] { instance.render(block); });
        benchmark::DoNotOptimize(instance.lastSample(block));
    }
    const Spread s = spreadOf(steady.wall);
    const Spread e = spreadOf(afterEdit.wall);
    const Spread cpu = spreadOf(steady.cpu);
    const Spread editCpu = spreadOf(afterEdit.cpu);
    report(state, steady, block, 8);
    state.counters["edit_block_median_us"] = 1e6 * e.median;
    state.counters["edit_block_vs_median"] = s.median > 0.0 ? e.median / s.median : 0.0;
    state.counters["edit_block_worst_cpu_vs_median"] =
        cpu.median > 0.0 ? editCpu.worst / cpu.median : 0.0;
    state.counters["editing_thread_us"] = 1e6 * spreadOf(editing).median;
}

// Memory that the cold benchmark walks between blocks: it takes the place of
// the instance's lines in the caches below the shared one.
constexpr size_t kColdBytes = size_t{4} << 20;

// One instance's blocks past the warm-up, each after `between` (which the
// times leave out); false, with the benchmark skipped, when the instance did
// not engage.
template <typename Between>
bool timeBlocks(benchmark::State& state, Instance& instance, uint32_t block, BlockTimes& times,
                Between&& between)
{
    if (!instance.ready())
    {
        state.SkipWithError("the instance did not engage");
        return false;
    }
    const auto warmBlocks = static_cast<int32_t>(0.2 * kRateHz / block) + 1;
    for (int32_t warm = 0; warm < warmBlocks; ++warm)
        instance.render(block);
    times.wall.reserve(1 << 16);
    times.cpu.reserve(1 << 16);
    for (auto _ : state)
    {
        between();
        times.measure([&] { instance.render(block); });
        benchmark::DoNotOptimize(instance.lastSample(block));
    }
    return true;
}

void FullInstanceCold(benchmark::State& state)
{
    const auto voices = static_cast<int32_t>(state.range(0));
    const auto block = static_cast<uint32_t>(state.range(1));
    Instance instance(voices);
    std::vector<uint64_t> other(kColdBytes / sizeof(uint64_t), 1);
    uint64_t sum = 0;
    BlockTimes times;
    const auto walk = [&]
    {
        for (size_t i = 0; i < other.size(); i += 8)
            sum += ++other[i];
        benchmark::DoNotOptimize(sum);
    };
    if (timeBlocks(state, instance, block, times, walk))
        report(state, times, block, voices);
}

BENCHMARK(FullInstanceCold)
    ->ArgNames({"voices", "block"})
    ->ArgsProduct({{0, 8}, {16, 256}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(FullInstanceCold)
    ->Name("FullInstanceColdCount")
    ->ArgNames({"voices", "block"})
    ->ArgsProduct({{0, 8}, {16}})
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(FullInstance)
    ->Name("FullInstanceCount")
    ->ArgNames({"voices", "block"})
    ->ArgsProduct({{0, 8}, {16, 64, 256}})
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

void FullInstanceDefaultVoices(benchmark::State& state)
{
    const auto block = static_cast<uint32_t>(state.range(0));
    Instance instance(kMaxVoicesPerInstance, false);
    BlockTimes times;
    if (!timeBlocks(state, instance, block, times, [] {}))
        return;
    report(state, times, block, kMaxVoicesPerInstance);
    state.counters["voices"] = instance.soundingVoices();
}

BENCHMARK(FullInstanceDefaultVoices)
    ->Name("FullInstanceDefaultVoicesCount")
    ->ArgNames({"block"})
    ->Arg(16)
    ->Arg(256)
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

void FullInstanceRelease(benchmark::State& state)
{
    const auto block = static_cast<uint32_t>(state.range(0));
    Instance instance(0);
    if (!instance.ready())
    {
        state.SkipWithError("the instance did not engage");
        return;
    }
    const auto heldBlocks = static_cast<int32_t>(0.2 * kRateHz / block) + 1;
    BlockTimes times;
    times.wall.reserve(1 << 16);
    times.cpu.reserve(1 << 16);
    for (auto _ : state)
    {
        if (instance.soundingVoices() == 0)
        {
            state.PauseTiming();
            for (float key : kChord)
                instance.note(key, 100.0f);
            for (int32_t held = 0; held < heldBlocks; ++held)
                instance.render(block);
            for (float key : kChord)
                instance.note(key, 0.0f);
            state.ResumeTiming();
        }
        times.measure([&] { instance.render(block); });
        benchmark::DoNotOptimize(instance.lastSample(block));
    }
    report(state, times, block, kMaxVoicesPerInstance);
}

BENCHMARK(FullInstanceRelease)
    ->ArgNames({"block"})
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(FullInstanceStepEdit)
    ->ArgNames({"block"})
    ->Arg(16)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond);

} // namespace
