// Tracked allocation: every block names its source file and line and is kept
// in a process-wide table, so that frees of unknown blocks, null frees,
// zero-size requests and frees after shutdown are reported in the log. Also
// the float check that the log uses.
//
// Thread: any but audio (the audio thread never allocates): a call on a
// rendering thread is counted as an audio-thread fault with its file and
// line. The table is guarded by a mutex.
#pragma once

#include <cstddef>
#include <cstdint>

namespace AM_STD
{

// Returns a 16-byte aligned block, or null (with a log line) for size 0.
// Asserts "Out of Memory?" when the heap is exhausted.
void* trackedMalloc(size_t size, const char* file, int line);
// Releases a block from trackedMalloc; a null pointer is logged.
void trackedFree(void* block, const char* file, int line);

// 0 ordinary, 1 infinite, 2 NaN, 3 magnitude above 100000. Logs what it finds
// when a context is given (denormals are logged in any case).
int testFloat(float value, const char* context);

// Counters of the process-wide record, for diagnostics and tests.
struct MemoryStats
{
    int32_t outstandingBlocks; // allocations minus frees of non-null pointers
    int32_t occupiedSlots;
    int32_t allocations;
    int32_t frees;
    int32_t cursor;
    bool active;
    uint64_t bytesRequested;
    uint64_t bytesReserved;
    uint64_t bytesReleased;
};
MemoryStats memoryStats();

} // namespace AM_STD

// The process-wide record of tracked blocks.
class AM_MemoryRecord
{
public:
    static constexpr int kSlots = 10000;

    // Logs "AM_MemoryRecord closing down with %d allocations vs %d freed" and
    // deactivates the record; later frees take the late-free path. Runs at
    // unload; tests call it directly.
    static void closeDown();
};

#define AM_MALLOC(size) AM_STD::trackedMalloc((size), __FILE__, __LINE__)
#define AM_FREE(block) AM_STD::trackedFree((block), __FILE__, __LINE__)
