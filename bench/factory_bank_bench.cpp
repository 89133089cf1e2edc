// Benchmarks of the factory bank, preset by preset, as a musician plays it:
// the product's audio manager with its preset loading side, one factory
// preset loaded through the engine's preset load, at 48 kHz and 120 bpm, in
// host blocks of 256 samples.
//   FactoryPreset/NAME/notes:N   N notes held (1: middle C; 8: a chord over
//                                two octaves at velocity 100), measured
//                                from 200 ms after the notes on, while they
//                                are held
// Counters: "core_share" (the median block's time over the block's audio
// time), "median_us", "fastest_us" and "p99_us" (per host block, wall
// clock), and "voices" (the voices sounding at the end: a pluck's voices
// may have fallen silent while held).
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "modules/QuintarXR_AudioMan.h"
#include "presets/AM_PresetLoading.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr double kRateHz = 48000.0;
constexpr uint32_t kBlock = 256;
constexpr uint8_t kChord[] = {36, 43, 48, 52, 55, 60, 64, 67};
constexpr uint8_t kMiddleC = 60;

class BankProduct final : public QuintarXR_AudioMan
{
public:
    BankProduct() : QuintarXR_AudioMan(kPluginID) {}
    ~BankProduct() override { disengage(); }
    BankProduct(const BankProduct&) = delete;
    BankProduct& operator=(const BankProduct&) = delete;
    void postSetup() override
    {
        QuintarXR_AudioMan::postSetup();
        AM_Presets::installPresetLoading(*this);
    }
};

std::vector<fs::path> bankFiles()
{
    std::vector<fs::path> files;
    std::error_code error;
    const fs::path folder =
        fs::path(QXR_FACTORY_DATA_DIR) / "Presets" / "QuintarXR" / "MIDI Programs";
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".qxp")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

int32_t soundingVoices(BankProduct& product)
{
    auto* circuit = static_cast<AM_VoiceCircuit*>(
        AM_AudioObject::findByShortName(product.getMainLoop(), "VCC"));
    int32_t count = 0;
    for (int32_t v = 0; circuit && v < AM_VoiceCircuit::kMaxVoices; ++v)
        count += circuit->getVoice(v).playing >= 1 ? 1 : 0;
    return count;
}

void FactoryPreset(benchmark::State& state, const fs::path& file)
{
    const auto notes = static_cast<size_t>(state.range(0));
    BankProduct product;
    product.engage();
    AM_ProcessContext* context = product.getProcessContext();
    std::vector<float> left(kBlock), right(kBlock);
    if (!context)
    {
        state.SkipWithError("the instance did not engage");
        return;
    }
    context->setSampleRate(kRateHz);
    context->tempo = 120.0;
    context->hostOutputs[0] = left.data();
    context->hostOutputs[1] = right.data();
    context->numSamples = kBlock;
    product.reset();
    if (!product.loadPreset(file))
    {
        state.SkipWithError("the preset did not load");
        return;
    }
    // A block first, as a host renders between the load and the first note.
    product.render();
    for (size_t i = 0; i < notes; ++i)
    {
        const uint8_t on[3] = {0x90, notes == 1 ? kMiddleC : kChord[i], 100};
        product.receiveMidiBytes(on, 0);
    }
    const auto warmBlocks = static_cast<int32_t>(0.2 * kRateHz / kBlock) + 1;
    for (int32_t warm = 0; warm < warmBlocks; ++warm)
        product.render();
    std::vector<double> times;
    times.reserve(1 << 16);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        product.render();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(left[kBlock - 1]);
    }
    std::sort(times.begin(), times.end());
    if (times.empty())
        return;
    const double median = times[times.size() / 2];
    state.counters["core_share"] = median / (kBlock / kRateHz);
    state.counters["median_us"] = 1e6 * median;
    state.counters["fastest_us"] = 1e6 * times.front();
    state.counters["p99_us"] = 1e6 * times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["voices"] = soundingVoices(product);
}

// One benchmark per preset of the bank, registered before main runs.
[[maybe_unused]] const bool g_registered = []
{
    for (const fs::path& file : bankFiles())
        benchmark::RegisterBenchmark(("FactoryPreset/" + file.stem().string()).c_str(),
                                     [file](benchmark::State& state)
                                     { FactoryPreset(state, file); })
            ->ArgName("notes")
            ->Arg(1)
            ->Arg(8)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
