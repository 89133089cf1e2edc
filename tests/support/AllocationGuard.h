// The test build's guard of the rendering threads (AM_STD::AudioThreadScope):
// heap use at the C allocation functions (which operator new reaches too)
// and the POSIX locks and condition waits that can block are noted on such a
// thread like the tracked allocator's and the guarded mutexes' faults, and a
// GoogleTest listener fails every test during which a rendering thread
// allocated, freed or took a blocking lock. Try-locks and the event queue's
// spin flag pass. No render test needs to ask for it.
#pragma once

#include "AudioModulesFrame/foundation/AM_AudioThread.h"

#include <cstdint>

namespace qxr_test
{

// Allocations on rendering threads since the start (the heap and the
// tracked allocator).
uint64_t renderThreadAllocations();

// Counts the render-thread allocations made during its lifetime.
class RenderAllocationCounter
{
public:
    RenderAllocationCounter() : start(renderThreadAllocations()) {}
    uint64_t count() const { return renderThreadAllocations() - start; }

private:
    uint64_t start;
};

// Lets a test make faults on purpose, to check the guard itself: while one
// lives (on any thread), faults are counted but fail no test. Scopes nest.
class ExpectedRenderFaults
{
public:
    ExpectedRenderFaults();
    ~ExpectedRenderFaults();
    ExpectedRenderFaults(const ExpectedRenderFaults&) = delete;
    ExpectedRenderFaults& operator=(const ExpectedRenderFaults&) = delete;

    // Faults of one kind made since the scope began.
    uint64_t count(AM_STD::AudioThreadFault fault) const;

private:
    uint64_t start[AM_STD::kAudioThreadFaultKinds];
};

// Installs the fault handler and the listener; the test entry calls it once,
// after GoogleTest is initialised.
void installRenderGuard();

} // namespace qxr_test
