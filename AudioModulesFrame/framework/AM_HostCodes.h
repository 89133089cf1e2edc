// The codes of the host callback through which the engine tells its adapter
// (and through it the host) what changed; each adapter answers them in its
// own callback. The engine's objects and the adapters agree on these values,
// so each is written once, here.
#pragma once

#include <cstdint>

namespace AM_HostCode
{
// The MIDI assignment page changed (value: the page).
constexpr int32_t kPageChanged = 0;
// A parameter changed inside the engine (value: its index): the host hears
// it as automation.
constexpr int32_t kParameterChanged = 1;
// The sound changed as a whole (a program change, a new preset file): the
// host refreshes the program name and every value.
constexpr int32_t kProgramChanged = 2;
// The latency changed (value: the new latency in samples).
constexpr int32_t kLatencyChanged = 3;
// The MIDI controller assignments changed.
constexpr int32_t kMidiAssignChanged = 8;
} // namespace AM_HostCode
