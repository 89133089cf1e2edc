// The per-voice modulators on their own: the LFO with the default settings
// run for eight voices over whole 64-sample chunks, as the voice circuit
// runs it, with the waveforms computed four ticks at a time or tick by tick.
// Reports nanoseconds per chunk of eight voices.
#include "ObjectLibrary/AM_Lfo.h"
#include "ObjectLibrary/ModulatorRig.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int32_t kVoices = 8;

void LfoChunk(benchmark::State& state)
{
    qxr_test::ModuleRig<AM_Lfo> rig(kVoices, 10, "LFO1: LFO1");
    rig.module->setProcessVariant(1);
    rig.module->setAlwaysActive(true);
    rig.module->setFadeShape(1);
    rig.module->setFadeTimeScale(2.5f);
    rig.module->setVectorTicks(state.range(0) != 0);
    rig.engage();
    AM_LfoParams& p = *rig.module->getLfoParams();
    p.Sync = 2;
    p.Restart = AM_Lfo::kRestartGate;
    p.Symmetry = 50.0f;
    p.DepthModDpt1 = 100.0f;
    rig.owner.context.tempo = 120.0;
    rig.playChunks(4);
    for (auto _ : state)
    {
        for (int32_t v = 0; v < kVoices; ++v)
            rig.run(v, 0, 4, 0, true);
        rig.advance(4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LfoChunk)->ArgName("vector")->Arg(0)->Arg(1);

} // namespace
