// The tempo delay on its own, as the main loop runs it: 64-sample chunks of
// noise at 48 kHz and 120 bpm with the delay settings of the built-in initial
// preset (wow on, the taps gliding, both feedback filters working).
//   TempoDelay/passes:1   the line in passes where the call allows it
//   TempoDelay/passes:0   the line's single loop throughout
// Counter: "ns_per_sample" (wall clock per output sample).
#include "ObjectLibrary/ModulatorRig.h"
#include "modules/Dorvik_Delay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{

constexpr uint32_t kChunk = 64;

void TempoDelay(benchmark::State& state)
{
    qxr_test::ModuleRig<Dorvik_Delay> rig(1, 1, "Delay1: Delay");
    rig.engage();
    Dorvik_Delay& delay = *rig.module;
    for (int32_t i = 0; i < Dorvik_Delay::kParameterCount; ++i)
        *static_cast<float*>(delay.getParameterPointer(i)) =
            delay.getParameterInfo(i)->defaultValue;
    Dorvik_DelayParams& p = *delay.getDelayParams();
    p.LDel = 3.0f;
    p.CDel = 4.0f;
    p.RDel = 4.1f;
    p.SVol = 20.0f;
    p.CVol = 10.0f;
    p.FeedB = 35.0f;
    p.HP = 25.0f;
    p.LP = 75.0f;
    rig.owner.context.tempo = 120.0;
    std::mt19937 generator(11);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<float> noise(static_cast<size_t>(16) * kChunk);
    for (float& x : noise)
        x = distribution(generator);
    Dorvik_Delay::setLinePasses(state.range(0) != 0);
    size_t at = 0;
    for (auto _ : state)
    {
        std::copy_n(noise.data() + at, kChunk, rig.owner.channel(0));
        std::copy_n(noise.data() + at, kChunk, rig.owner.channel(1));
        rig.run(0, 0, 4);
        benchmark::DoNotOptimize(rig.owner.channel(0)[kChunk - 1]);
        at = (at + kChunk) % noise.size();
    }
    Dorvik_Delay::setLinePasses(true);
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kChunk),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

} // namespace

BENCHMARK(TempoDelay)->ArgNames({"passes"})->Arg(1)->Arg(0);
