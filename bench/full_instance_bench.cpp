// Benchmark of a whole instance: the product's audio manager engaged with its
// full patch (delay on), eight voices holding an eight-note chord at 48 kHz,
// rendered through the render entry in host blocks of 512 samples. Counters:
// "ns_per_sample" (CPU nanoseconds per stereo output sample), "realtime"
// (seconds of audio per CPU second) and "voices" (voices sounding).
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "modules/QuintarXR_AudioMan.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr double kRateHz = 48000.0;
constexpr uint32_t kBlockSamples = 512;
constexpr float kChord[] = {48.0f, 52.0f, 55.0f, 59.0f, 60.0f, 64.0f, 67.0f, 71.0f};
// The "Voices" value that offers eight voices.
constexpr float kEightVoices = 5.0f;

class FullInstance
{
public:
    FullInstance()
        : manager(QuintarXR_AudioMan::kPluginID), left(kBlockSamples), right(kBlockSamples)
    {
        manager.engage();
        context = manager.getProcessContext();
        if (!context)
            return;
        context->setSampleRate(kRateHz);
        context->tempo = 120.0;
        context->hostOutputs[0] = left.data();
        context->hostOutputs[1] = right.data();
        manager.reset();
        set("VCC", "Voices", kEightVoices);
        set("main", "#Delay1", 1.0f); // the delay's switch lives in the main loop
        for (float key : kChord)
            manager.receiveMidiEvent(0, 0, key, 100.0f, 0);
    }

    bool ready() const { return context != nullptr; }

    void renderBlock()
    {
        context->numSamples = kBlockSamples;
        manager.render();
    }

    int32_t soundingVoices()
    {
        auto* circuit = static_cast<AM_VoiceCircuit*>(
            AM_AudioObject::findByShortName(manager.getMainLoop(), "VCC"));
        int32_t count = 0;
        for (int32_t v = 0; circuit && v < AM_VoiceCircuit::kMaxVoices; ++v)
            count += circuit->getVoice(v).playing >= 1 ? 1 : 0;
        return count;
    }

    const float* output() const { return left.data(); }

private:
    void set(const char* module, const char* parameter, float value)
    {
        const int32_t id = manager.findParameterID(module, parameter);
        if (id >= 0)
            manager.setParameterValue(id, value, false);
    }

    QuintarXR_AudioMan manager;
    AM_ProcessContext* context = nullptr;
    std::vector<float> left;
    std::vector<float> right;
};

void FullInstanceChord(benchmark::State& state)
{
    FullInstance instance;
    if (!instance.ready())
    {
        state.SkipWithError("the instance did not engage");
        return;
    }
    // Past the attacks, so the chord is held.
    for (int32_t warm = 0; warm < 200; ++warm)
        instance.renderBlock();
    for (auto _ : state)
    {
        instance.renderBlock();
        benchmark::DoNotOptimize(instance.output()[kBlockSamples - 1]);
    }
    state.counters["ns_per_sample"] =
        benchmark::Counter(kBlockSamples * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
    state.counters["realtime"] =
        benchmark::Counter(kBlockSamples / kRateHz, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["voices"] = instance.soundingVoices();
}

BENCHMARK(FullInstanceChord)->Unit(benchmark::kMicrosecond);

} // namespace
