// The wall-clock test of the VST3 and AAX adapters that tells a state
// restored with a song from one loaded later by the user.
#pragma once

#include <cstdint>

namespace AM_VST_InSong
{

// Thread: any. The wall clock in whole seconds since 1970.
int64_t wallClockSeconds();

// Thread: any. True when a state arriving at nowSeconds comes in the same
// wall-clock second as the engine created at creationSeconds (a difference
// below 1): hosts restore a song's state right after creating the plug-in.
bool arrivesInCreationSecond(int64_t creationSeconds, int64_t nowSeconds);

} // namespace AM_VST_InSong
