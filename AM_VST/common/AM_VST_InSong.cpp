// The wall-clock in-song test shared by the VST3 and AAX adapters.
#include "AM_VST/common/AM_VST_InSong.h"

#include <ctime>

namespace AM_VST_InSong
{

int64_t wallClockSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

bool arrivesInCreationSecond(int64_t creationSeconds, int64_t nowSeconds)
{
    return nowSeconds - creationSeconds < 1;
}

} // namespace AM_VST_InSong
