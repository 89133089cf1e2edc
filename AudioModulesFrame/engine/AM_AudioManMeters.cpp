// Around the patch's processing: the input and output level meters of a
// host block, the preset fade that mutes the output while a preset is
// applied and fades it back in, and the rebuild of the modulation-matrix
// routing.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_math.h"
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace
{

constexpr int32_t kMeterChannels = 16;
constexpr float kSilentInputDb = -100.0f;
constexpr int32_t kFadeIn = 4;
constexpr float kFadeStep = 0.0005f;
constexpr float kDeclickDecay = 0.99f;

// Whether host output c is the buffer of an earlier output: a face hands a
// mono bus as its one buffer twice, which the fade must scale only once.
bool repeatsAnEarlierOutput(const AM_ProcessContext& context, int32_t c)
{
    for (int32_t earlier = 0; earlier < c; ++earlier)
        if (context.hostOutputs[earlier] == context.hostOutputs[c])
            return true;
    return false;
}

void storeRelaxed(float& at, float value)
{
    std::atomic_ref<float>(at).store(value, std::memory_order_relaxed);
}

float loadRelaxed(const float& at)
{
    return std::atomic_ref<float>(const_cast<float&>(at)).load(std::memory_order_relaxed);
}

} // namespace

// ---------------------------------------------------------- meters

void AM_AudioMan::updateMeters(int32_t which, int32_t channels, int32_t samples)
{
    if (!context || samples <= 0 || (which != 0 && which != 1))
        return;
    float* level = levels[which];
    float* peak = peaks[which];
    float* summary = &meters[which == 0 ? static_cast<int32_t>(AM_OwnerMeter::InputVU)
                                        : static_cast<int32_t>(AM_OwnerMeter::OutputVU)];
    // The values a block writes again unchanged are left standing.
    const bool rest = AM_FastPaths::on(AM_FastPaths::kMeterRest);
    if (which == 0 && descriptor.inputBusses == 0)
    {
        if (rest && inputMetersAtRest)
            return;
        for (int32_t c = 0; c < kMeterChannels; ++c)
        {
            storeRelaxed(level[c], 0.0f);
            peak[c] = -1.0f;
        }
        storeRelaxed(summary[0], kSilentInputDb);
        storeRelaxed(summary[1], kSilentInputDb);
        inputMetersAtRest = true;
        meterRestFrom[0] = kMeterChannels;
        return;
    }
    const float k = 0.03f / static_cast<float>(samples);
    const int32_t n = channels < 0 ? 0 : (channels > kMeterChannels ? kMeterChannels : channels);
    float* const* buffers = which == 0 ? context->hostInputs : context->hostOutputs;
    const int32_t quads = samples / 4;
    float largestLevel = 0.0f;
    float largestPeak = 0.0f;
    const int32_t walked =
        rest ? std::max(n, std::min(meterRestFrom[which], kMeterChannels)) : kMeterChannels;
    for (int32_t c = 0; c < walked; ++c)
    {
        const float* buffer = c < n ? buffers[c] : nullptr;
        if (!buffer)
        {
            storeRelaxed(level[c], -1.0f);
            peak[c] = 0.0f;
            continue;
        }
        // Four lanes, sample 4i + j in lane j: each lane's peak decays and
        // takes the larger magnitude (max picks the decayed peak for NaN,
        // as the comparison does), and each lane sums its squares.
        const __m128 peakDecay = _mm_set1_ps(0.997f);
        const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        __m128 lanePeaks = _mm_set1_ps(peak[c] * 0.999f);
        __m128 laneSums = _mm_setzero_ps();
        for (int32_t i = 0; i < quads; ++i)
        {
            const __m128 x = _mm_loadu_ps(buffer + 4 * static_cast<ptrdiff_t>(i));
            lanePeaks = _mm_max_ps(_mm_and_ps(x, magnitudeMask), _mm_mul_ps(lanePeaks, peakDecay));
            laneSums = _mm_add_ps(laneSums, _mm_mul_ps(x, x));
        }
        float lanePeak[4];
        float laneSum[4];
        _mm_storeu_ps(lanePeak, lanePeaks);
        _mm_storeu_ps(laneSum, laneSums);
        // The last one to three samples go into their lanes as well: a host
        // block of 1, 2 or 3 samples would otherwise never be measured, and
        // the meters would show silence while the instrument plays.
        for (int32_t j = 0; j < samples - 4 * quads; ++j)
        {
            const float x = buffer[4 * static_cast<ptrdiff_t>(quads) + j];
            const float magnitude = std::fabs(x);
            const float decayed = lanePeak[j] * 0.997f;
            lanePeak[j] = magnitude > decayed ? magnitude : decayed;
            laneSum[j] += x * x;
        }
        const float sum = laneSum[0] + laneSum[1] + laneSum[2] + laneSum[3];
        float newLevel = std::sqrt(sum * k) + loadRelaxed(level[c]) * 0.93f;
        float newPeak = (lanePeak[0] + lanePeak[1] + lanePeak[2] + lanePeak[3]) * 0.25f;
        // A host buffer holding NaN or infinity must not stop the meter for
        // good (the level carries over from block to block).
        if (!std::isfinite(newLevel))
            newLevel = 0.0f;
        if (!std::isfinite(newPeak))
            newPeak = 0.0f;
        storeRelaxed(level[c], newLevel);
        peak[c] = newPeak;
        largestLevel = newLevel > largestLevel ? newLevel : largestLevel;
        largestPeak = newPeak > largestPeak ? newPeak : largestPeak;
    }
    meterRestFrom[which] = n;
    if (which == 0)
        inputMetersAtRest = false;
    storeRelaxed(summary[0], AM_math::gainToDb(largestLevel));
    storeRelaxed(summary[1], AM_math::gainToDb(largestPeak));
}

void AM_AudioMan::silenceMeters()
{
    for (int32_t which = 0; which < 2; ++which)
    {
        if (which == 0 && descriptor.inputBusses == 0)
            continue;
        for (int32_t c = 0; c < kMeterChannels; ++c)
        {
            if (loadRelaxed(levels[which][c]) > 0.0f)
                storeRelaxed(levels[which][c], 0.0f);
            if (peaks[which][c] > 0.0f)
                peaks[which][c] = 0.0f;
        }
        const auto first =
            static_cast<int32_t>(which == 0 ? AM_OwnerMeter::InputVU : AM_OwnerMeter::OutputVU);
        storeRelaxed(meters[first], kQuietDb);
        storeRelaxed(meters[first + 1], kQuietDb);
    }
    // Nothing of the patch renders until the next measured block, so the
    // CPU readout shows no load rather than the last block's.
    if (paraMan)
        paraMan->setCpuLoad(0.0f);
}

const float* AM_AudioMan::getPeaks(int32_t which) const
{
    return which == 0 || which == 1 ? peaks[which] : nullptr;
}

// ----------------------------------------------------- preset fade

void AM_AudioMan::restPresetFade()
{
    presetFadeGain.store(1.0f, std::memory_order_relaxed);
    presetFadeStage.store(kFadeIn, std::memory_order_relaxed);
    presetFadeHold = false;
    forgetPresetFadeOutput();
}

void AM_AudioMan::forgetPresetFadeOutput()
{
    std::memset(declick, 0, sizeof declick);
    std::memset(lastOutput, 0, sizeof lastOutput);
}

void AM_AudioMan::presetFade()
{
    runPresetFade(true);
}

void AM_AudioMan::runPresetFade(bool advance)
{
    if (!context)
        return;
    const int32_t n = static_cast<int32_t>(
        descriptor.channelsPerBus < kHostChannels ? descriptor.channelsPerBus : kHostChannels);
    const uint32_t samples = context->numSamples;
    // A loader writes gain and stage from its own thread: what this block
    // computes is stored only if they did not change meanwhile.
    float gain = presetFadeGain.load(std::memory_order_relaxed);
    int32_t stage = presetFadeStage.load(std::memory_order_relaxed);
    if (gain == 0.0f && !presetFadeHold)
    {
        std::memcpy(declick, lastOutput, sizeof(float) * static_cast<size_t>(n));
        presetFadeHold = true;
    }
    if (gain == 1.0f)
    {
        if (stage != kFadeIn)
            stage = settleFadeAtUnity(stage);
    }
    else
        rampPresetFade(gain, stage, n, samples);
    // A block of no samples (a host's parameter flush) is no block of the
    // settling: only blocks that play move the fade on.
    if (advance && samples > 0 && stage >= 1 && stage < kFadeIn)
        advancePresetFade(stage);
    for (int32_t c = 0; c < n; ++c)
    {
        const float* out = context->hostOutputs[c];
        if (!out)
            break;
        if (samples > 0)
            lastOutput[c] = out[samples - 1];
    }
    fadeResetRequest = false;
}

int32_t AM_AudioMan::settleFadeAtUnity(int32_t stage)
{
    AM_STD::log("PresetFadeStage != presetFade_FadeIn: %d", stage);
    float expectedGain = 1.0f;
    presetFadeGain.compare_exchange_strong(expectedGain, 1.0f, std::memory_order_relaxed);
    if (presetFadeStage.compare_exchange_strong(stage, kFadeIn, std::memory_order_relaxed))
        stage = kFadeIn;
    presetFadeHold = false;
    forgetPresetFadeOutput();
    return stage;
}

void AM_AudioMan::rampPresetFade(float gain, int32_t stage, int32_t n, uint32_t samples)
{
    float step = 0.0f;
    // A block whose step is the rest of the way ends at unity: the sum of
    // its steps falls short of 1 by the rounding of a gain just below it
    // (at 375, 500 or 3000 samples), and the next block's steps would be too
    // small to move it, so the fade would never end.
    bool endsAtUnity = false;
    if (stage == kFadeIn)
    {
        const float toUnity = samples > 0 ? (1.0f - gain) / static_cast<float>(samples) : 0.0f;
        endsAtUnity = samples > 0 && toUnity <= kFadeStep;
        step = endsAtUnity ? toUnity : kFadeStep;
        presetFadeHold = false;
    }
    float reached = gain;
    bool anyOutput = false;
    for (int32_t c = 0; c < n; ++c)
    {
        float* out = context->hostOutputs[c];
        if (!out)
            break;
        if (repeatsAnEarlierOutput(*context, c))
            continue;
        float g = gain;
        float tail = declick[c];
        for (uint32_t i = 0; i < samples; ++i)
        {
            g += step;
            tail *= kDeclickDecay;
            out[i] = out[i] * g + tail;
        }
        declick[c] = tail;
        reached = g;
        anyOutput = true;
    }
    if (!anyOutput)
        reached = gain + step * static_cast<float>(samples);
    if (reached > 0.99999f || endsAtUnity)
        reached = 1.0f;
    float expectedGain = gain;
    presetFadeGain.compare_exchange_strong(expectedGain, reached, std::memory_order_relaxed);
}

void AM_AudioMan::advancePresetFade(int32_t stage)
{
    const int32_t next = stage + 1;
    if (presetFadeStage.compare_exchange_strong(stage, next, std::memory_order_relaxed) &&
        next == 2)
    {
        presetResetting = true;
        reset();
        presetResetting = false;
    }
}

// ------------------------------------------------ modulation routing

void AM_AudioMan::rebuildModulationRouting()
{
    matrixUpdateRequested.store(false, std::memory_order_relaxed);
    if (!context)
        return;
    // The chunks put off ran with the routes they had.
    AM_runPendingChunks(context);
    const uint32_t circuits = context->circuitCount;
    const uint32_t slots = context->matrixSlotCount;
    for (uint32_t c = 0; c < circuits; ++c)
    {
        if (context->applyCounts)
            context->applyCounts[c] = 0;
        if (context->restoreCounts)
            context->restoreCounts[c] = 0;
    }
    const ParamInfo* table = paraMan ? paraMan->getParamsInfo() : nullptr;
    const int32_t count = paraMan ? paraMan->getNumParams() : 0;
    if (!table || !context->matrixSlots || !context->circuitTable || !context->applyLists ||
        !context->restoreLists || !context->applyCounts || !context->restoreCounts)
        return;
    for (uint32_t s = 0; s < slots; ++s)
    {
        AM_MatrixSlot& slot = context->matrixSlots[s];
        const int32_t target = slot.target;
        if (target < 0 || target >= count)
            continue;
        const ParamInfo& info = table[target];
        if ((info.type & 0xFF) != AM_ParamType::kFloat)
            continue;
        // The circuit that holds the module: the module itself or the
        // nearest parent that is listed.
        int32_t owner = -1;
        AM_AudioObject* object =
            info.moduleIndex >= 0 && static_cast<uint32_t>(info.moduleIndex) < context->moduleCount
                ? context->moduleTable[info.moduleIndex]
                : nullptr;
        for (; object && owner < 0; object = object->getParentObject())
        {
            const int32_t index = object->getModuleIndex();
            for (uint32_t c = 0; c < circuits; ++c)
                if (context->circuitTable[c] == index)
                {
                    owner = static_cast<int32_t>(c);
                    break;
                }
        }
        if (owner < 0)
            continue;
        int32_t before = -1;
        for (uint32_t c = 0; c < circuits; ++c)
            if (context->circuitTable[c] <= info.moduleIndex)
                before = static_cast<int32_t>(c);
        if (before < 0)
            continue;
        const auto applyAt = static_cast<size_t>(before);
        const auto restoreAt = static_cast<size_t>(owner);
        context->applyLists[applyAt * slots + context->applyCounts[applyAt]++] = s;
        context->restoreLists[restoreAt * slots + context->restoreCounts[restoreAt]++] = s;
        slot.targetValue = static_cast<float*>(paraMan->getValuePointer(target));
        slot.minValue = info.minValue;
        slot.maxValue = info.maxValue;
        slot.depthScale = (info.maxValue - info.minValue) * 0.01f;
    }
}
