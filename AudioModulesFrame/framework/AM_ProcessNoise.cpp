// The process-wide noise generator that scripts, the modulation mapper and
// the other drawers of process noise share.
#include "AudioModulesFrame/framework/AM_AudioOwner.h"

#include <atomic>
#include <bit>

namespace
{
// Relaxed atomics: instances may draw from different threads, and only the
// sequence of values matters, not its order between threads.
std::atomic<uint32_t> g_state{0};
std::atomic<uint32_t> g_addend{0};
} // namespace

float AM_processNoise()
{
    const uint32_t addend = g_addend.load(std::memory_order_relaxed) + 0x3336A4C3u;
    const uint32_t state = (g_state.load(std::memory_order_relaxed) ^ 0x8C52Fu) + addend;
    g_addend.store(addend, std::memory_order_relaxed);
    g_state.store(state, std::memory_order_relaxed);
    return std::bit_cast<float>((state & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
}
