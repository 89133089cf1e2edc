// The modulation mapper's tap maps: the staircase of the steps and its nine
// band-limited copies, rebuilt on the audio thread into the work buffer and
// handed to the oscillator voice by one copy into the live buffer.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_FFT.h"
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

} // namespace

void AM_ModMapper::buildStaircase(int32_t steps, const float* values)
{
    float* map = workMaps;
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

void AM_ModMapper::updateTapMaps()
{
    AM_ModMapperParams* p = getMapperParams();
    if (!p || !p->tapMaps || !liveMaps || !workMaps)
        return;
    const uint32_t change = changeCounter.load(std::memory_order_acquire);
    if (change == builtCounter)
        return;
    std::unique_lock<AM_STD::Mutex> guard(mutex, std::try_to_lock);
    if (!guard.owns_lock())
    {
        // Logged once per stretch of refusals; the next call tries again.
        if (!lockAlertLogged)
            AM_STD::log("ALERT! Ran Into open Lock at void AM_ModMapper::updateTapMaps() %s",
                        rebuildOwner.load() == this ? "self" : "other");
        lockAlertLogged = true;
        return;
    }
    lockAlertLogged = false;
    builtCounter = change;
    rebuildOwner.store(this);
    buildStaircase(stepCount(p->NumIndex), p->Steps);
    if (changeCounter.load(std::memory_order_acquire) == change)
    {
        buildBandLimitedMaps();
        if (changeCounter.load(std::memory_order_acquire) == change)
        {
            std::memcpy(liveMaps, workMaps, sizeof(float) * kMapFloats);
            setGuardPoints(liveMaps);
        }
    }
    rebuildOwner.store(nullptr);
}

// Every copy starts from the same spectrum of map 0, so it is transformed
// once and each copy then costs one inverse transform.
void AM_ModMapper::buildBandLimitedMaps()
{
    if (!workMaps || !spectrum || !fft)
        return;
    float* map0 = workMaps;
    const float peak0 = peakMagnitude(map0, kMapPoints);
    constexpr int32_t half = kMapPoints / 2;
    fft->forwardFFT(kFFTOrder, map0, spectrum);
    for (int32_t k = 1; k < kMaps; ++k)
    {
        float* map = workMaps + static_cast<size_t>(k) * kMapStride;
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
