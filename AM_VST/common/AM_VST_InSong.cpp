// The in-song clock tests shared by the VST3 and AAX adapters.
#include "AM_VST/common/AM_VST_InSong.h"

#include <chrono>
#include <ctime>

namespace AM_VST_InSong
{

int64_t wallClockSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool arrivesWithinCreationSecond(int64_t creationMs, int64_t nowMs)
{
    return nowMs - creationMs < 1000;
}

} // namespace AM_VST_InSong
