// Counts heap allocations made on threads marked as rendering
// (AM_STD::AudioThreadScope): the test build replaces the global operator new.
#pragma once

#include <cstdint>

namespace qxr_test
{

// Allocations through operator new on rendering threads since the start.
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

} // namespace qxr_test
