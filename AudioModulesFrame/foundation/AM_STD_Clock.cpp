// The steady clock in nanoseconds and the wait until a deadline on it.
#include "AudioModulesFrame/foundation/AM_STD_Clock.h"

#include <chrono>
#include <thread>

namespace AM_STD
{

int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace AM_STD

void sleepUntil(int64_t deadlineNs)
{
    // sleep_until may wake early on a signal; the loop waits out the rest.
    while (AM_STD::steadyNowNs() < deadlineNs)
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::nanoseconds(deadlineNs))));
}
