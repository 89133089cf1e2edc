// Floating-point mode of the audio thread: denormals flushed to zero.
#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <cstdint>

namespace AM_STD
{

// Thread: audio. While it lives, results that would be denormal become zero
// and denormal inputs count as zero (MXCSR flush-to-zero and
// denormals-are-zero, 0x8040): decaying feedback lines and filter tails then
// cost no more than any other value. The host's mode comes back at the end.
class FlushDenormalsScope
{
public:
    static constexpr uint32_t kFlushBits = 0x8040;

    FlushDenormalsScope()
    {
#if defined(__SSE__) || defined(__x86_64__)
        saved = _mm_getcsr();
        _mm_setcsr(saved | kFlushBits);
#endif
    }
    ~FlushDenormalsScope()
    {
#if defined(__SSE__) || defined(__x86_64__)
        _mm_setcsr(saved);
#endif
    }
    FlushDenormalsScope(const FlushDenormalsScope&) = delete;
    FlushDenormalsScope& operator=(const FlushDenormalsScope&) = delete;

private:
    uint32_t saved = 0;
};

} // namespace AM_STD
