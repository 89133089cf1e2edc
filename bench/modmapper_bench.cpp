// Cost of the modulation mapper's tap-map build, which runs where the steps
// or the step count change (off the audio thread): the whole build
// (staircase, nine band-limited copies through ten FFTs of 2048 points, the
// hand-over) and the band-limiting alone. The audio thread's share at a
// step edit is in full_instance_bench (FullInstanceStepEdit).
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_FFT.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "ObjectLibrary/AM_ModMapper.h"
#include "support/StubAudioOwner.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace
{

// An owner with a context and the FFT set, as the audio manager offers them.
class BenchOwner : public qxr_test::StubAudioOwner, public AM_FFT
{
};

// A mapper of one voice with its memory laid out, set up and reset.
struct MapperFixture
{
    MapperFixture() : mapper(std::make_unique<AM_ModMapper>(&owner, "MMap1: MMap1"))
    {
        int32_t lanes = 1;
        mapper->receiveMessage(nullptr, AM_Msg::kSecondIndices, 0, &lanes);
        mapper->allocateTapMaps();
        const int64_t paramBytes = AM_AudioObject::computeParamSize(mapper.get());
        const int64_t stateBytes = AM_AudioObject::computeStateSize(mapper.get());
        const auto total = static_cast<size_t>(paramBytes + stateBytes);
        block = static_cast<uint8_t*>(AM_MALLOC(total));
        std::memset(block, 0, total);
        uint8_t* paramCursor = block;
        uint8_t* stateCursor = block + paramBytes;
        mapper->assignMemory(stateCursor, paramCursor, &owner.context);
        mapper->reset();
    }
    ~MapperFixture()
    {
        mapper.reset();
        AM_FREE(block);
    }
    MapperFixture(const MapperFixture&) = delete;
    MapperFixture& operator=(const MapperFixture&) = delete;

    BenchOwner owner;
    std::unique_ptr<AM_ModMapper> mapper;
    uint8_t* block = nullptr;
};

// One build per iteration: a step changes, as a preset or the editor
// changes it, which builds the maps on the changing thread.
void BM_TapMapRebuild(benchmark::State& state)
{
    MapperFixture fixture;
    AM_ModMapperParams* p = fixture.mapper->getMapperParams();
    p->NumIndex = static_cast<int32_t>(state.range(0));
    float value = 0.0f;
    for (auto _ : state)
    {
        value = value > 0.5f ? -0.5f : value + 0.01f;
        p->Steps[0] = value;
        fixture.mapper->setParameter(AM_ModMapper::kStps, 0.0f, 48000.0f);
        benchmark::DoNotOptimize(fixture.mapper->getTapMapBuffer(
            0)[7 * static_cast<ptrdiff_t>(AM_ModMapper::kMapStride)]);
    }
    state.SetLabel("N = " + std::to_string(AM_ModMapper::stepCount(p->NumIndex)));
}
BENCHMARK(BM_TapMapRebuild)->Arg(0)->Arg(10)->Arg(17)->Unit(benchmark::kMicrosecond);

// The nine band-limited copies alone (ten FFTs of 2048 points).
void BM_BandLimitedMaps(benchmark::State& state)
{
    MapperFixture fixture;
    fixture.mapper->randomizeSteps();
    fixture.mapper->setParameter(AM_ModMapper::kStps, 0.0f, 48000.0f);
    float* maps = fixture.mapper->getTapMapBuffer(2);
    for (auto _ : state)
    {
        fixture.mapper->buildBandLimitedMaps(maps);
        benchmark::DoNotOptimize(maps[AM_ModMapper::kMapStride]);
    }
}
BENCHMARK(BM_BandLimitedMaps)->Unit(benchmark::kMicrosecond);

} // namespace
