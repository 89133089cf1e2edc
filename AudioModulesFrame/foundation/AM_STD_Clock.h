// The steady clock in nanoseconds and waiting until a moment of it, for
// retries that must pause between attempts without busy waiting.
#pragma once

#include <cstdint>

namespace AM_STD
{

// Thread: any. The steady clock's time in nanoseconds since its epoch.
int64_t steadyNowNs();

} // namespace AM_STD

// Thread: any (never the audio thread). Returns once the steady clock has
// reached the deadline (nanoseconds, as AM_STD::steadyNowNs counts them),
// sleeping in between; returns at once for a deadline that has passed.
void sleepUntil(int64_t deadlineNs);
