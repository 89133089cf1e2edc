// The polyphase half-band filters with SSE2: every allpass section works on
// one lane vector (left and right of branch A, left and right of branch B) at
// a time.
#include "AudioModulesFrame/framework/AM_Polyphase.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <emmintrin.h>

namespace
{

const char* const kAlignmentAssert =
    "Assert failed at " __FILE__ " line " AM_STD_STRINGIFY(__LINE__) ": \"bad memory alignment\"";

// The coefficient vectors (a, a, b, b) of each section, constants of the
// program image (constant-initialised, so no start-up order applies).
struct alignas(16) LaneConstants
{
    float lanes[4];
};

template <size_t Sections>
constexpr std::array<LaneConstants, Sections> makeVectors(const float (&a)[Sections],
                                                          const float (&b)[Sections])
{
    std::array<LaneConstants, Sections> vectors{};
    for (size_t k = 0; k < Sections; ++k)
        vectors[k] = LaneConstants{{a[k], a[k], b[k], b[k]}};
    return vectors;
}

constexpr auto kUpVectors =
    makeVectors(AM_Polyphase::kUpCoefficientsA, AM_Polyphase::kUpCoefficientsB);
constexpr auto kDecimatorVectors =
    makeVectors(AM_Polyphase::kDecimatorCoefficientsA, AM_Polyphase::kDecimatorCoefficientsB);

template <size_t Sections>
void loadCoefficients(__m128* registers, const std::array<LaneConstants, Sections>& vectors)
{
    for (size_t k = 0; k < Sections; ++k)
        registers[k] = _mm_load_ps(vectors[k].lanes);
}

// A frame buffer that breaks the alignment contract: an assertion off the
// audio thread, one log line per process on it. The filters use unaligned
// loads and stores, so the result is right either way.
void checkAlignment(const float* frames)
{
    if (AM_Polyphase::isAligned(frames))
        return;
    if (!AM_STD::onAudioThread())
        AM_STD::assertFailed(kAlignmentAssert);
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true, std::memory_order_relaxed))
        AM_STD::log("%s", kAlignmentAssert);
}

// Runs the sections of a chain over one vector: y := c (x - y_prev) +
// x_prev, with state[0] the previous input and state[k] the previous output
// of section k.
template <int32_t Sections>
inline __m128 runChain(__m128 x, __m128* state, const __m128* coefficients)
{
    __m128 previousIn = state[0];
    state[0] = x;
    for (int32_t k = 0; k < Sections; ++k)
    {
        const __m128 previousOut = state[k + 1];
        const __m128 y =
            _mm_add_ps(_mm_mul_ps(coefficients[k], _mm_sub_ps(x, previousOut)), previousIn);
        previousIn = previousOut;
        state[k + 1] = y;
        x = y;
    }
    return x;
}

template <int32_t Vectors>
void loadState(__m128* registers, const float (*lanes)[4])
{
    for (int32_t k = 0; k < Vectors; ++k)
        registers[k] = _mm_loadu_ps(lanes[k]);
}

template <int32_t Vectors>
void storeState(float (*lanes)[4], const __m128* registers)
{
    for (int32_t k = 0; k < Vectors; ++k)
        _mm_storeu_ps(lanes[k], registers[k]);
}

} // namespace

void AM_Polyphase::upsampleStereo(float* framesOut, const float* leftIn, const float* rightIn,
                                  int32_t n, AM_PolyphaseUpState* state)
{
    if (!framesOut || !leftIn || !rightIn || !state || n <= 0)
        return;
    __m128 c[kUpSections];
    loadCoefficients(c, kUpVectors);
    __m128 s[kUpSections + 1];
    loadState<kUpSections + 1>(s, state->lanes);
    for (int32_t i = 0; i < n; ++i)
    {
        const __m128 x = _mm_setr_ps(leftIn[i], rightIn[i], leftIn[i], rightIn[i]);
        _mm_storeu_ps(framesOut + 4 * i, runChain<kUpSections>(x, s, c));
    }
    storeState<kUpSections + 1>(state->lanes, s);
}

void AM_Polyphase::allpassStage(float* vectors, int32_t count, AM_PolyphaseStageState* state)
{
    if (!vectors || !state || count <= 0)
        return;
    __m128 c[kDecimatorSections];
    loadCoefficients(c, kDecimatorVectors);
    __m128 s[kDecimatorSections + 1];
    loadState<kDecimatorSections + 1>(s, state->lanes);
    for (int32_t i = 0; i < count; ++i)
    {
        // Lanes 2 and 3 of the previous result (branch B of the odd sample)
        // in lanes 0 and 1, and again in lanes 2 and 3.
        const __m128 previous = s[kDecimatorSections];
        const __m128 delayedB = _mm_shuffle_ps(previous, previous, _MM_SHUFFLE(3, 2, 3, 2));
        const __m128 y = runChain<kDecimatorSections>(_mm_loadu_ps(vectors + 4 * i), s, c);
        _mm_storeu_ps(vectors + 4 * i, _mm_add_ps(y, delayedB));
    }
    storeState<kDecimatorSections + 1>(state->lanes, s);
}

void AM_Polyphase::decimate2x(float* leftOut, float* rightOut, float* frames, int32_t n,
                              AM_PolyphaseStageState* state)
{
    if (!leftOut || !rightOut || !frames || !state || n <= 0)
        return;
    checkAlignment(frames);
    allpassStage(frames, n, state);
    for (int32_t i = 0; i < n; ++i)
    {
        leftOut[i] = 0.5f * frames[4 * i];
        rightOut[i] = 0.5f * frames[4 * i + 1];
    }
}

void AM_Polyphase::decimate4x(float* leftOut, float* rightOut, float* frames, int32_t n,
                              AM_PolyphaseStageState* secondState,
                              AM_PolyphaseStageState* firstState)
{
    if (!leftOut || !rightOut || !frames || !secondState || !firstState || n <= 0)
        return;
    checkAlignment(frames);
    allpassStage(frames, 2 * n, firstState);
    for (int32_t i = 0; i < n; ++i)
    {
        const __m128 even = _mm_loadu_ps(frames + 8 * i);
        const __m128 odd = _mm_loadu_ps(frames + 8 * i + 4);
        _mm_storeu_ps(frames + 4 * i, _mm_movelh_ps(even, odd));
    }
    allpassStage(frames, n, secondState);
    for (int32_t i = 0; i < n; ++i)
    {
        leftOut[i] = 0.25f * frames[4 * i];
        rightOut[i] = 0.25f * frames[4 * i + 1];
    }
}
