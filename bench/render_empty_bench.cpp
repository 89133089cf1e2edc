// Benchmark of the audio manager's render entry with an empty patch (the
// parameter manager alone): 10 seconds at 48 kHz in host blocks of 512
// samples through the buffered path with its 16-sample latency, meters,
// stop watch and preset fade. The counter "ns_per_sample" is the time of one
// host sample (both channels).
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace
{

constexpr double kSampleRate = 48000.0;
constexpr uint32_t kHostBlock = 512;
constexpr uint32_t kTotalSamples = 10 * 48000;

void BM_RenderEmptyPatch(benchmark::State& state)
{
    AM_AudioMan manager(nullptr, 2);
    manager.engage();
    AM_ProcessContext* context = manager.getProcessContext();
    context->setSampleRate(kSampleRate);
    manager.setOptionValue(AM_AudioMan::kOptionBaseLatency, 1);
    *static_cast<float*>(manager.getMainLoop()->getParameterPointer(0)) = 100.0f;
    std::vector<float> outL(kHostBlock), outR(kHostBlock), inL(kHostBlock, 0.25f),
        inR(kHostBlock, -0.25f);
    context->hostOutputs[0] = outL.data();
    context->hostOutputs[1] = outR.data();
    context->hostInputs[0] = inL.data();
    context->hostInputs[1] = inR.data();
    manager.reset();

    double renderNs = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        uint32_t left = kTotalSamples;
        while (left > 0)
        {
            const uint32_t n = left < kHostBlock ? left : kHostBlock;
            context->numSamples = n;
            manager.render();
            left -= n;
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
        renderNs +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
    }
    const double samples =
        static_cast<double>(kTotalSamples) * static_cast<double>(state.iterations());
    state.counters["ns_per_sample"] = benchmark::Counter(samples > 0.0 ? renderNs / samples : 0.0);
    manager.disengage();
}
BENCHMARK(BM_RenderEmptyPatch)->Unit(benchmark::kMillisecond);

} // namespace
