// The test build's guard of the rendering threads (AM_STD::AudioThreadScope):
// the global operator new and delete are replaced so that heap use on such a
// thread is noted like the tracked allocator's and the guarded mutexes'
// faults, and a GoogleTest listener fails every test during which a rendering
// thread allocated, freed or took a blocking lock. No render test needs to
// ask for it.
#pragma once

#include "AudioModulesFrame/foundation/AM_AudioThread.h"

#include <cstdint>

namespace qxr_test
{

// Allocations on rendering threads since the start (operator new and the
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
