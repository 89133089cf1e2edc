// Benchmarks of the oscillator voice's process: one voice and eight voices,
// each holding note 69 at 48 kHz with both oscillators, a multiple, the lag,
// the sequencer and the oversampled filter in the signal path, at both
// qualities; "batched" 0 runs the voice's own process function voice by
// voice, 1 hands the voices of a chunk to the voice's batch as the voice
// circuit does. The counter "per_sample_per_voice" is the time of one output
// sample of one voice.
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_VoiceBatch.h"
#include "modules/Quintar_Filter.h"
#include "modules/Quintar_Lag.h"
#include "modules/Quintar_ModOsc.h"
#include "modules/Quintar_Multiple.h"
#include "modules/Quintar_Osc.h"
#include "modules/Quintar_OscSourceList.h"
#include "support/StubAudioOwner.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

namespace S = Quintar_OscSourceList;

using BenchOwner = qxr_test::StubAudioOwner;

void applyDefaults(AM_AudioObject* module)
{
    for (int32_t i = 0; i < module->getParameterCount(); ++i)
    {
        const ParamInfo* info = module->getParameterInfo(i);
        void* at = module->getParameterPointer(i);
        if (!info || !at)
            continue;
        if ((info->type & 0xFF) == AM_ParamType::kInteger)
            *static_cast<int32_t*>(at) = static_cast<int32_t>(std::lround(info->defaultValue));
        else if ((info->type & 0xFF) == AM_ParamType::kFloat)
            *static_cast<float*>(at) = info->defaultValue;
    }
}

// The voice with its children, its memory laid out for the voices, a
// modulation bus with the key, envelope and LFO lanes, a stereo work bus.
class VoiceBench
{
public:
    static constexpr int32_t kLanes = 40;

    VoiceBench(int32_t voiceCount, int32_t quality)
        : voices(voiceCount),
          modValues(static_cast<size_t>(static_cast<size_t>(kLanes)) * kModValuesPerChunk, 0.0f),
          current(kLanes), activity(kLanes, 1u), work(static_cast<size_t>(2) * kWorkChannelSamples)
    {
        osc = new Quintar_Osc(&owner);
        AM_AudioObject* children[] = {
            new Quintar_ModOsc(&owner, "Osc1: Oscillator1", osc, 0),
            new Quintar_ModOsc(&owner, "Osc2: Oscillator2", osc, 1),
            new Quintar_Multiple<Quintar_OscParams>(&owner, "Multi1: Multiple1", osc, 0),
            new Quintar_Multiple<Quintar_OscParams>(&owner, "Multi2: Multiple2", osc, 1),
            new Quintar_Filter<Quintar_OscParams>(&owner, "Filt1: Filter1", osc, 0),
            new Quintar_Lag(&owner, "Lag1: Lag1", osc, 0)};
        for (AM_AudioObject* child : children)
            osc->add(child);
        const int64_t paramBytes = AM_AudioObject::computeParamSize(osc);
        const int64_t stateBytes = AM_AudioObject::computeStateSize(osc);
        const auto total = static_cast<size_t>(paramBytes + stateBytes * voices);
        memory = static_cast<uint8_t*>(AM_MALLOC(total));
        std::memset(memory, 0, total);
        uint8_t* paramCursor = memory;
        uint8_t* stateCursor = memory + paramBytes;
        osc->assignMemory(stateCursor, paramCursor, &owner.context);
        osc->setVoices(voices, static_cast<int32_t>(stateBytes));
        applyDefaults(osc);
        for (AM_AudioObject* child : children)
            applyDefaults(child);
        patch(quality);

        AM_ProcessContext& c = owner.context;
        c.setSampleRate(48000.0);
        c.modValues = modValues.data();
        c.modCurrentValues = current.data();
        c.laneActivity = activity.data();
        c.modSourceCount = kLanes;
        c.workBuffer = work.data();
        c.workChannelCount = 2;
        for (int32_t t = 0; t < kModValuesPerChunk; ++t)
        {
            modValues[8 * kModValuesPerChunk + t] = 5.0f / 64.0f; // note 69
            modValues[9 * kModValuesPerChunk + t] = 5.0f / 64.0f;
            modValues[13 * kModValuesPerChunk + t] = 1.0f;               // ADSR1 held
            modValues[20 * kModValuesPerChunk + t] = std::sin(0.1f * t); // LFO1
        }
        osc->setup(&c);
        p().CVOutputBus = 34;
        osc->reset();
        process = osc->getProcessFunction(&c);
    }
    ~VoiceBench()
    {
        delete osc;
        AM_FREE(memory);
    }

    Quintar_OscParams& p() { return *osc->getOscParams(); }

    // Osc1 phase-modulated by Osc2, both into Multiple1, through the filter
    // (cutoff modulated by ADSR1 through the lag) to the left output; the
    // band-pass to the right; the sequencer plays into the resonance.
    void patch(int32_t quality)
    {
        Quintar_OscParams& b = p();
        b.KeySource = 8;
        b.VibratoSrc = 20;
        b.VelocitySource = 6;
        b.Quality = quality;
        b.PDValue[0] = 70.0f;
        b.PDWave1[0] = 1;
        b.PDWave2[0] = 4;
        b.PhaseModSrc[0] = S::kOsc2;
        b.PhaseModDepth[0] = 30.0f;
        b.Tune[1] = 7.0f;
        b.FractalType[1] = 2;
        b.FractalValue[1] = 1.5f;
        b.Input1[0] = S::kOsc1;
        b.Input2[0] = S::kOsc2;
        b.LagInputs[0].Input = S::kADSR1;
        b.LagTimes[0].Attack = 3.0f;
        b.LagTimes[0].Release = 5.0f;
        b.Input[0] = S::kMultiple1;
        b.Cutoff[0] = 70.0f;
        b.KeyFollow[0] = 50.0f;
        b.FreqModSrc1[0] = S::kLag1A;
        b.FreqModDepth1[0] = 30.0f;
        b.Resonance[0] = 40.0f;
        b.ResCVSrc[0] = S::kSeq16;
        b.ResModDepth[0] = 20.0f;
        b.OutputSource1 = S::kLowpass1;
        b.OutputSource2 = S::kBP1;
        float* values = osc->getStepValues();
        for (int32_t k = 0; k < 16; ++k)
            values[k] = (k % 3) * 40.0f - 20.0f;
    }

    // One 64-sample chunk of every voice, voice by voice or through the
    // batch (the batch holds up to eight voices at a time).
    void renderChunk(bool batched)
    {
        AM_VoiceBatch* batch = batched ? osc->getVoiceBatch() : nullptr;
        if (batch)
            batch->beginChunk();
        int32_t waiting = 0;
        for (int32_t v = 0; v < voices; ++v)
        {
            AM_RunRecord record{};
            record.state = reinterpret_cast<float*>(osc->getVoiceState(v));
            record.parameters = osc->getParameterBlock();
            record.module = osc;
            record.process = process;
            record.voice = static_cast<uint8_t>(v);
            record.stateFlags = 3;
            uint32_t offset = 0;
            uint32_t length = 4;
            if (batch && batch->canDefer(record, owner.context))
            {
                batch->deferVoice(&offset, &length, &record, &owner.context);
                if (++waiting == AM_VoiceBatch::kMaxDeferred)
                    finish(*batch, waiting);
            }
            else
            {
                process(&offset, &length, &record, &owner.context);
            }
        }
        if (batch)
            finish(*batch, waiting);
        owner.context.runningBlockCounter += 4;
    }

    const float* output() const { return work.data(); }

private:
    static void finish(AM_VoiceBatch& batch, int32_t& waiting)
    {
        batch.runBatch();
        for (int32_t k = 0; k < waiting; ++k)
            batch.finishVoice(k);
        batch.clearBatch();
        waiting = 0;
    }

    BenchOwner owner;
    Quintar_Osc* osc = nullptr;
    int32_t voices;
    uint8_t* memory = nullptr;
    std::vector<float> modValues;
    std::vector<float> current;
    std::vector<uint32_t> activity;
    std::vector<float> work;
    AM_ProcessFunction process = nullptr;
};

void VoiceProcess(benchmark::State& state)
{
    const auto voices = static_cast<int32_t>(state.range(0));
    const auto quality = static_cast<int32_t>(state.range(1));
    const bool batched = state.range(2) != 0;
    VoiceBench bench(voices, quality);
    for (int32_t warm = 0; warm < 100; ++warm)
        bench.renderChunk(batched);
    for (auto _ : state)
    {
        bench.renderChunk(batched);
        benchmark::DoNotOptimize(bench.output()[63]);
    }
    state.counters["per_sample_per_voice"] = benchmark::Counter(
        64.0 * voices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(VoiceProcess)
    ->ArgNames({"voices", "quality", "batched"})
    ->ArgsProduct({{1, 8}, {0, 1}, {0, 1}});

} // namespace
