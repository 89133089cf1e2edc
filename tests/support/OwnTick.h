// One tick of the plug-in's own user-interface thread, as it runs for a
// host that gives no tick of its own, at a time past every timer's
// interval: each call later than the one before, so that every timer is
// due each time. Returns the timers run (none while another thread holds
// the user-interface lock).
#pragma once

#include "AM_VST/common/AM_VST_UiTick.h"
#include "platform/AM_TimerService.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qxr_test
{

inline size_t ownTick()
{
    static std::atomic<uint64_t> last{0};
    const uint64_t now =
        std::max<uint64_t>(last.load(), AM_Platform::monotonicNanoseconds() + 60'000'000'000ull) +
        1'000'000'000ull;
    last.store(now);
    return AM_VST_UiTick::runOwnTick(now);
}

} // namespace qxr_test
