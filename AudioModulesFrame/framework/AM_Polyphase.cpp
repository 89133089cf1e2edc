// The polyphase half-band filters with SSE2: every allpass section works on
// one lane vector (left and right of branch A, left and right of branch B) at
// a time.
#include "AudioModulesFrame/framework/AM_Polyphase.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <atomic>
#include <emmintrin.h>

namespace
{

const char* const kAlignmentAssert =
    "Assert failed at " __FILE__ " line " AM_STD_STRINGIFY(__LINE__) ": \"bad memory alignment\"";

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

} // namespace

void AM_Polyphase::upsampleStereo(float* framesOut, const float* leftIn, const float* rightIn,
                                  int32_t n, AM_PolyphaseUpState* state)
{
    if (!framesOut || !leftIn || !rightIn || !state || n <= 0)
        return;
    AM_PolyphaseUpsampler upsampler(*state);
    for (int32_t i = 0; i < n; ++i)
        _mm_storeu_ps(framesOut + 4 * static_cast<ptrdiff_t>(i),
                      upsampler.step(leftIn[i], rightIn[i]));
    upsampler.store(*state);
}

void AM_Polyphase::allpassStage(float* vectors, int32_t count, AM_PolyphaseStageState* state)
{
    if (!vectors || !state || count <= 0)
        return;
    AM_PolyphaseDecimatorStage stage(*state);
    for (int32_t i = 0; i < count; ++i)
        _mm_storeu_ps(vectors + 4 * static_cast<ptrdiff_t>(i),
                      stage.step(_mm_loadu_ps(vectors + 4 * static_cast<ptrdiff_t>(i))));
    stage.store(*state);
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
        leftOut[i] = 0.5f * frames[4 * static_cast<ptrdiff_t>(i)];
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
        const __m128 even = _mm_loadu_ps(frames + 8 * static_cast<ptrdiff_t>(i));
        const __m128 odd = _mm_loadu_ps(frames + 8 * static_cast<ptrdiff_t>(i) + 4);
        _mm_storeu_ps(frames + 4 * static_cast<ptrdiff_t>(i), _mm_movelh_ps(even, odd));
    }
    allpassStage(frames, n, secondState);
    for (int32_t i = 0; i < n; ++i)
    {
        leftOut[i] = 0.25f * frames[4 * static_cast<ptrdiff_t>(i)];
        rightOut[i] = 0.25f * frames[4 * i + 1];
    }
}
