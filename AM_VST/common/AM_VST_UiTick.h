// The engine's user-interface tick in every plug-in format: the process's
// run-loop timers (each audio manager's 50 ms timer among them) run from the
// host's user-interface thread where the host calls the plug-in there
// regularly (VST2 effEditIdle, the VST3 run-loop timer), and otherwise from
// a thread of the plug-in's own. Either way a tick holds the user-interface
// lock, which the adapters' user-interface entry points hold too, so that no
// tick runs beside another user-interface call. No tick runs on an audio
// thread.
//
// Thread: as each function says. The adapters call attach when an instance
// is created and detach when it goes; tests switch the own thread off and
// run its step by hand.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"

#include <cstdint>
#include <mutex>

namespace AM_VST_UiTick
{

// How often the own thread looks for due timers.
constexpr uint32_t kOwnThreadWakeMs = 10;
// The own thread leaves the timers to the host while the host's last tick
// is more recent than this.
constexpr uint64_t kHostTickGraceNs = 150'000'000;

// The lock of the user-interface entry points and of the tick; recursive.
// Thread: any but audio.
AM_STD::RecursiveMutex& lock();

// The hold of a user-interface entry point on the lock.
using Hold = std::lock_guard<AM_STD::RecursiveMutex>;

// Thread: the host's user-interface thread, in its idle call or run-loop
// timer. Runs the due timers now; the own thread then leaves them to the
// host for a while.
void runFromHost();

// Thread: the host's main thread, without the lock held. The first attach
// starts the own thread (unless tests switched it off), the last detach
// stops and joins it. A process that ends with the lock held (exit inside a
// host call) still ends: the own thread never waits for the lock.
void attach();
void detach();

// Thread: the own thread, or a test that stands in for it. Runs the timers
// due at nowNs (monotonic nanoseconds), under the lock, unless the host
// ticked within the grace time before nowNs or the lock is held elsewhere
// (it never waits for it). Returns how many ran.
size_t runOwnTick(uint64_t nowNs);
// Tests: how often a tick outside the host's grace time went for the lock.
uint64_t ownTickAttempts();

// Tests, without the lock held: false stops the own thread (joining it) and
// keeps it from starting; true allows it again and starts it when instances
// are attached.
void setOwnThreadEnabled(bool enabled);
// Whether the own thread runs now.
bool ownThreadRunning();

} // namespace AM_VST_UiTick
