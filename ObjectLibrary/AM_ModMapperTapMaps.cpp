// The modulation mapper's tap maps: the staircase of the steps and its nine
// band-limited copies, built off the audio thread into a free buffer of
// three and handed to the audio thread with one atomic word.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_FFT.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "ObjectLibrary/AM_ModMapper.h"

#include <cmath>
#include <cstring>

namespace
{

float peakMagnitude(const float* values, int32_t count)
{
    float peak = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const float magnitude = std::fabs(values[i]);
        if (magnitude > peak)
            peak = magnitude;
    }
    return peak;
}

void setGuardPoints(float* map)
{
    for (int32_t j = 0; j < 4; ++j)
        map[AM_ModMapper::kMapPoints + j] = map[j];
}

// The prepared FFTs keep scratch space in their configurations: one build
// at a time in the process uses them.
AM_STD::Mutex& transformLock()
{
    static AM_STD::Mutex lock;
    return lock;
}

} // namespace

float* AM_ModMapper::getTapMapBuffer(int32_t index) const
{
    return index >= 0 && index < kBuffers ? buffers[index] : nullptr;
}

void AM_ModMapper::buildStaircase(float* map, int32_t steps, const float* values)
{
    const float increment = static_cast<float>(steps) / static_cast<float>(kMapPoints);
    float position = 0.0f;
    for (int32_t i = 0; i < kMapPoints; ++i)
    {
        int32_t index = static_cast<int32_t>(position);
        if (index >= steps)
            index = steps - 1;
        map[i] = values[index];
        position += increment;
    }
    setGuardPoints(map);
}

int32_t AM_ModMapper::numIndexToBuild()
{
    const AM_ModMapperParams* p = getMapperParams();
    const int32_t id = owner ? owner->findParameterIndex(getModuleIndex(), kNum) : -1;
    if (id < 0)
        return p ? p->NumIndex : kNumValues - 1;
    return static_cast<int32_t>(std::lround(owner->getParameterValue(id, false)));
}

void AM_ModMapper::buildOrAsk()
{
    if (AM_STD::onAudioThread())
        buildWanted.store(true, std::memory_order_release);
    else
        updateTapMaps();
}

bool AM_ModMapper::hasWorkWithOtherThreads() const
{
    if (buildWanted.load(std::memory_order_acquire) ||
        pendingOf(handover.load(std::memory_order_acquire)) != kNoBuffer ||
        builtCounter != changeCounter.load(std::memory_order_acquire))
        return true;
    const AM_ModMapperParams* p = getMapperParams();
    return p && stepCount(p->NumIndex) != lastStepCount;
}

void AM_ModMapper::serveBuildRequests()
{
    if (buildWanted.exchange(false, std::memory_order_acq_rel))
        updateTapMaps();
}

uint32_t AM_ModMapper::stepsDigest(const float* steps)
{
    uint32_t digest = 2166136261u; // FNV-1a
    for (int32_t i = 0; i < kSteps; ++i)
    {
        digest ^= std::bit_cast<uint32_t>(steps[i]);
        digest *= 16777619u;
    }
    return digest;
}

void AM_ModMapper::onDataBlockQueued(int32_t localIndex, const void* block)
{
    if (localIndex != kStps || !block)
        return;
    {
        std::lock_guard<AM_STD::Mutex> guard(mutex);
        const auto* steps = static_cast<const float*>(block);
        for (int32_t i = 0; i < kSteps; ++i)
            queuedSteps[i] = clampStep(steps[i]);
        stepsQueued.store(true, std::memory_order_release);
    }
    updateTapMaps();
}

void AM_ModMapper::updateTapMaps()
{
    AM_ModMapperParams* p = getMapperParams();
    if (!p || !p->tapMaps || !buffers[0] || !spectrum || !fft)
        return;
    if (AM_STD::onAudioThread())
    {
        buildWanted.store(true, std::memory_order_release);
        return;
    }
    std::lock_guard<AM_STD::Mutex> guard(mutex);
    const int32_t steps = stepCount(numIndexToBuild());
    // The live steps are copied first: the audio thread may write them
    // meanwhile (a program change), and asks for the next build after it.
    float liveSteps[kSteps];
    const float* values = queuedSteps;
    if (!stepsQueued.load(std::memory_order_acquire))
    {
        for (int32_t i = 0; i < kSteps; ++i)
            liveSteps[i] = AM_Relaxed::loadFloat(&p->Steps[i]);
        values = liveSteps;
    }
    const uint32_t version = stepsDigest(values);
    const uint32_t word = handover.load(std::memory_order_acquire);
    const uint32_t live = liveOf(word);
    const uint32_t pending = pendingOf(word);
    if (keys[live].matches(steps, version) ||
        (pending != kNoBuffer && keys[pending].matches(steps, version)))
        return;
    // Neither the audio thread's buffer nor the one handed over: the audio
    // thread can only take the handed-over one, so this one stays free
    // until it is handed over itself.
    uint32_t target = 0;
    while (target == live || target == pending)
        ++target;
    float* maps = buffers[target];
    const uint32_t change = changeCounter.load(std::memory_order_acquire);
    buildStaircase(maps, steps, values);
    {
        std::lock_guard<AM_STD::Mutex> transforms(transformLock());
        buildBandLimitedMaps(maps);
    }
    keys[target] = MapKey{steps, version, change, true};
    uint32_t expected = handover.load(std::memory_order_acquire);
    while (!handover.compare_exchange_weak(expected, liveOf(expected) | (target << 2),
                                           std::memory_order_acq_rel))
    {
    }
}

void AM_ModMapper::takeNewMaps(uint64_t chunk, int32_t steps)
{
    if (chunk == lastChunk || !buffers[0])
        return;
    lastChunk = chunk;
    const uint32_t version = stepsVersion.load(std::memory_order_acquire);
    uint32_t word = handover.load(std::memory_order_acquire);
    const uint32_t pending = pendingOf(word);
    const bool pendingFits = pending != kNoBuffer && keys[pending].matches(steps, version);
    if (pendingFits && handover.compare_exchange_strong(word, pending | (kNoBuffer << 2),
                                                        std::memory_order_acq_rel))
    {
        liveMaps = buffers[pending];
        if (AM_ModMapperParams* own = getMapperParams())
            own->tapMaps = liveMaps;
        word = pending | (kNoBuffer << 2);
    }
    if (keys[liveOf(word)].matches(steps, version))
        builtCounter = changeCounter.load(std::memory_order_acquire);
    else if (!pendingFits)
        buildWanted.store(true, std::memory_order_release);
}

// Every copy starts from the same spectrum of map 0, so it is transformed
// once and each copy then costs one inverse transform.
void AM_ModMapper::buildBandLimitedMaps(float* maps)
{
    if (!maps || !spectrum || !fft)
        return;
    float* map0 = maps;
    const float peak0 = peakMagnitude(map0, kMapPoints);
    constexpr int32_t half = kMapPoints / 2;
    fft->forwardFFT(kFFTOrder, map0, spectrum);
    for (int32_t k = 1; k < kMaps; ++k)
    {
        float* map = maps + static_cast<size_t>(k) * kMapStride;
        std::memcpy(map, spectrum, sizeof(float) * kMapPoints);
        const int32_t keep = 1 << (10 - k);
        for (int32_t bin = keep + 1; bin < half; ++bin)
        {
            map[bin] = 0.0f;
            map[half + bin] = 0.0f;
        }
        map[0] = 0.0f;
        fft->inverseFFT(kFFTOrder, map, nullptr);
        const float peak = peakMagnitude(map, kMapPoints);
        if (peak != 0.0f)
        {
            const float scale = peak0 / peak;
            for (int32_t i = 0; i < kMapPoints; ++i)
                map[i] *= scale;
        }
        setGuardPoints(map);
    }
}
