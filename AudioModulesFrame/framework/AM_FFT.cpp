// The prepared FFT set: KISS FFT's real transforms wrapped into the packed
// spectrum layout with its scaling.
#include "AudioModulesFrame/framework/AM_FFT.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"

#include <kiss_fftr.h>

#include <array>
#include <cstring>
#include <immintrin.h>

namespace
{

// Multiplies count values (a multiple of 4) by factor, four at a time.
void scaleValues(float* values, int32_t count, float factor)
{
    const __m128 f = _mm_set1_ps(factor);
    for (int32_t i = 0; i < count; i += 4)
        _mm_storeu_ps(values + i, _mm_mul_ps(_mm_loadu_ps(values + i), f));
}

// The bins live on the stack, sized for the order, so a transform never
// allocates; the largest order takes 64 KiB.
template <int32_t Order>
void forwardOrder(kiss_fftr_cfg config, const float* input, float* output)
{
    constexpr int32_t points = 1 << Order;
    constexpr int32_t half = points / 2;
    std::array<kiss_fft_cpx, half + 1> bins;
    // The library writes all half + 1 bins before output is touched, which is what lets output be
    // the same buffer as input.
    kiss_fftr(config, input, bins.data());
    // The imaginary parts of bin 0 and of the last bin are zero for real input, so dropping them
    // lets half + 1 complex bins fit in exactly points floats.
    output[0] = bins[0].r;
    for (int32_t k = 1; k < half; ++k)
    {
        output[k] = bins[k].r;
        output[half + k] = -bins[k].i;
    }
    output[half] = -bins[half].r;
    // For order 8 the factor is 1 / 128, which is 2 / N with N = 256.
    scaleValues(output, points, 1.0f / static_cast<float>(1 << (Order - 1)));
}

template <int32_t Order>
void inverseOrder(kiss_fftr_cfg config, const float* input, float* output)
{
    // Undoes the packing of forwardOrder: the signs are turned back and the two imaginary parts
    // that were not stored become zero.
    constexpr int32_t points = 1 << Order;
    constexpr int32_t half = points / 2;
    std::array<kiss_fft_cpx, half + 1> bins;
    bins[0].r = input[0];
    bins[0].i = 0.0f;
    for (int32_t k = 1; k < half; ++k)
    {
        bins[k].r = input[k];
        bins[k].i = -input[half + k];
    }
    bins[half].r = -input[half];
    bins[half].i = 0.0f;
    // Every input value has been copied into bins by now, so writing output cannot spoil an
    // in-place transform.
    kiss_fftri(config, bins.data(), output);
    // The library's inverse is unscaled and gives N times the signal. For 256 points the round
    // trip is 1 / 128 * 256 * 0.5 = 1.
    scaleValues(output, points, 0.5f);
}

using Transform = void (*)(kiss_fftr_cfg, const float*, float*);

// Indexed by order - kMinOrder like the configuration arrays. Entry and configuration must be of
// the same order, because the library writes as many bins as its configuration says while the
// stack array is sized by the template argument.
constexpr Transform kForward[AM_FFT::kOrderCount] = {
    forwardOrder<8>,  forwardOrder<9>,  forwardOrder<10>, forwardOrder<11>,
    forwardOrder<12>, forwardOrder<13>, forwardOrder<14>};
constexpr Transform kInverse[AM_FFT::kOrderCount] = {
    inverseOrder<8>,  inverseOrder<9>,  inverseOrder<10>, inverseOrder<11>,
    inverseOrder<12>, inverseOrder<13>, inverseOrder<14>};

kiss_fftr_state* makeConfig(int32_t order, bool inverse)
{
    // With null for the memory arguments the library allocates the configuration itself, and the
    // caller owns the result.
    kiss_fftr_state* config = kiss_fftr_alloc(1 << order, inverse ? 1 : 0, nullptr, nullptr);
    if (!config)
        AM_STD::log("ERROR: AM_FFT could not prepare the %s transform of order %d",
                    inverse ? "inverse" : "forward", order);
    // A failed preparation is passed on as null, which the transforms and hasOrder test for.
    return config;
}

bool validOrder(int32_t order)
{
    return order >= AM_FFT::kMinOrder && order <= AM_FFT::kMaxOrder;
}

} // namespace

AM_FFT::AM_FFT()
{
    for (int32_t i = 0; i < kOrderCount; ++i)
    {
        forwardConfigs[i] = makeConfig(kMinOrder + i, false);
        inverseConfigs[i] = makeConfig(kMinOrder + i, true);
    }
    // This pair has the size of entry 3 of the arrays but working memory of its own.
    spareForward = makeConfig(kSpareOrder, false);
    spareInverse = makeConfig(kSpareOrder, true);
    for (float*& buffer : scratch)
    {
        buffer = static_cast<float*>(AM_MALLOC(kScratchFloats * sizeof(float)));
        std::memset(buffer, 0, kScratchFloats * sizeof(float));
    }
}

AM_FFT::~AM_FFT()
{
    for (int32_t i = 0; i < kOrderCount; ++i)
    {
        kiss_fftr_free(forwardConfigs[i]);
        kiss_fftr_free(inverseConfigs[i]);
    }
    kiss_fftr_free(spareForward);
    kiss_fftr_free(spareInverse);
    for (float* buffer : scratch)
        AM_FREE(buffer);
}

void AM_FFT::forwardFFT(int32_t order, float* input, float* output)
{
    // The order must be checked before it is used as an index: order 7 would give -1.
    if (!validOrder(order) || !input)
        return;
    kiss_fftr_state* config = forwardConfigs[order - kMinOrder];
    if (!config)
        return;
    kForward[order - kMinOrder](config, input, output ? output : input);
}

void AM_FFT::inverseFFT(int32_t order, float* input, float* output)
{
    if (!validOrder(order) || !input)
        return;
    kiss_fftr_state* config = inverseConfigs[order - kMinOrder];
    if (!config)
        return;
    kInverse[order - kMinOrder](config, input, output ? output : input);
}

bool AM_FFT::hasOrder(int32_t order) const
{
    return validOrder(order) && forwardConfigs[order - kMinOrder] &&
           inverseConfigs[order - kMinOrder];
}

float* AM_FFT::getScratch(int32_t which) const
{
    return which == 0 || which == 1 ? scratch[which] : nullptr;
}
