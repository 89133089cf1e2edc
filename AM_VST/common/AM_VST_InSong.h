// The clock tests of the VST3 and AAX adapters that tell a state
// restored with a song from one loaded later by the user.
#pragma once

#include <cstdint>

namespace AM_VST_InSong
{

// Thread: any. The wall clock in whole seconds since 1970.
int64_t wallClockSeconds();

// Thread: any. A steady clock in milliseconds, which the wall clock's
// changes do not move.
int64_t steadyMilliseconds();

// Thread: any. True when a state arriving at nowMs comes less than a second
// after the engine created at creationMs, whether or not a wall-clock second
// began in between: hosts restore a song's state right after creating the
// plug-in.
bool arrivesWithinCreationSecond(int64_t creationMs, int64_t nowMs);

} // namespace AM_VST_InSong
