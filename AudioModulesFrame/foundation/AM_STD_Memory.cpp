// The tracked allocator: tags every block with its source file and line and
// keeps it in the process-wide record until it is freed.
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{

constexpr size_t kAlignment = 16;
// Room beyond the user area and the tag texts: the tag's "-" and zero, the
// header and the worst-case filler, with some to spare.
constexpr size_t kReserveExtra = 60;

// Sits directly before the user address.
struct BlockHeader
{
    uint64_t reservation; // address the heap returned
    uint64_t size;        // requested bytes
    uint32_t zero;
    uint32_t unused;
};
static_assert(sizeof(BlockHeader) == 24, "the header is 24 bytes");

// The record and the counters beside it. Everything here is trivially
// destructible and zero at load, so that frees made by exit-time destructors
// after the teardown still find it intact.
struct Record
{
    uintptr_t slots[AM_MemoryRecord::kSlots];
    int32_t cursor;
    int32_t occupied;
    int32_t allocations;
    int32_t frees;
    bool active;
};

Record g_record;
int32_t g_outstanding;
uint64_t g_bytesRequested;
uint64_t g_bytesReserved;
uint64_t g_bytesReleased;
// Guards everything above. Never held while logging: the log may be slow
// (a file) and a message may come back into the allocator one day.
constinit AM_STD::Mutex g_mutex;
static_assert(std::is_trivially_destructible_v<AM_STD::Mutex>,
              "the mutex must outlive the exit-time destructors");

const char* baseName(const char* path)
{
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    return base;
}

// The size of the reservation of a block, recomputed from its header and tag.
size_t reservationBytes(const BlockHeader& header)
{
    const char* tag = reinterpret_cast<const char*>(static_cast<uintptr_t>(header.reservation));
    // The tag holds base name + "-" + line text.
    return static_cast<size_t>(header.size) + kReserveExtra + std::strlen(tag) - 1;
}

// Inserts a user address after the cursor. Caller holds g_mutex.
void recordBlock(uintptr_t user)
{
    if (!g_record.active)
    {
        std::memset(&g_record, 0, sizeof g_record);
        g_record.active = true;
    }
    ++g_record.allocations;
    for (int i = 0; i < AM_MemoryRecord::kSlots; ++i)
    {
        g_record.cursor = (g_record.cursor + 1) % AM_MemoryRecord::kSlots;
        if (g_record.slots[g_record.cursor] == 0)
        {
            g_record.slots[g_record.cursor] = user;
            ++g_record.occupied;
            return;
        }
    }
    // A full table: the block is returned untracked.
}

// Clears the slot of a user address, searching backwards from the cursor.
// Returns false when no slot holds it. Caller holds g_mutex.
bool forgetBlock(uintptr_t user)
{
    for (int i = 0; i < AM_MemoryRecord::kSlots; ++i)
    {
        if (g_record.slots[g_record.cursor] == user)
        {
            g_record.slots[g_record.cursor] = 0;
            --g_record.occupied;
            return true;
        }
        g_record.cursor = (g_record.cursor + AM_MemoryRecord::kSlots - 1) % AM_MemoryRecord::kSlots;
    }
    return false;
}

bool reportsLateFree(int32_t outstanding)
{
    return outstanding < 5 || outstanding % 100 == 0 ||
           (outstanding < 100 && outstanding % 10 == 0);
}

// Closes the record when the library unloads, after the exit-time
// destructors of the other statics (the instance records release the audio
// preferences there, with their blocks): across files the order of static
// objects is the order of linking, where the lowest layer comes last, so
// the record would close first. Set up before every static of default
// priority, it is torn down after them.
struct RecordTeardown
{
    ~RecordTeardown()
    {
        try
        {
            AM_MemoryRecord::closeDown();
        }
        catch (...)
        {
            // Nothing can be reported this late.
        }
    }
};
__attribute__((init_priority(200))) RecordTeardown g_teardown;

} // namespace

namespace AM_STD
{

void* trackedMalloc(size_t size, const char* file, int line)
{
    if (!file)
        file = "";
    if (size == 0)
    {
        log("Allocating 0 bytes in %s - %d", file, line);
        return nullptr;
    }
    if (onAudioThread())
        noteAudioThreadFault(AudioThreadFault::allocation, file, line);
    const char* base = baseName(file);
    char lineText[16];
    sprintv(lineText, "%d", line);
    const size_t tagBytes = std::strlen(base) + 1 + std::strlen(lineText) + 1;
    const size_t overhead = kReserveExtra + tagBytes - 2;

    // A size so large that the reservation would wrap around is refused like
    // an exhausted heap, never turned into a small block.
    void* reservation = nullptr;
    if (size <= std::numeric_limits<size_t>::max() - overhead &&
        posix_memalign(&reservation, kAlignment, size + overhead) != 0)
        reservation = nullptr;
    AM_ASSERT(reservation != nullptr, "Out of Memory?");

    char* start = static_cast<char*>(reservation);
    sprintvN(start, tagBytes, "%s-%s", base, lineText);
    const size_t userOffset = (tagBytes + sizeof(BlockHeader) + kAlignment - 1) & ~(kAlignment - 1);
    char* user = start + userOffset;
    const BlockHeader header{reinterpret_cast<uintptr_t>(reservation), size, 0, 0};
    std::memcpy(user - sizeof header, &header, sizeof header);

    // Counted only once the block exists: a refused request leaves the
    // outstanding count and the record as they were.
    std::lock_guard<AM_STD::Mutex> lock(g_mutex);
    ++g_outstanding;
    g_bytesRequested += size;
    g_bytesReserved += size + overhead;
    recordBlock(reinterpret_cast<uintptr_t>(user));
    return user;
}

void trackedFree(void* block, const char* file, int line)
{
    if (!file)
        file = "";
    if (!block)
    {
        log("freeing NULL in %s %d", file, line);
        return;
    }
    if (onAudioThread())
        noteAudioThreadFault(AudioThreadFault::release, file, line);
    char* user = static_cast<char*>(block);
    BlockHeader header;
    std::memcpy(&header, user - sizeof header, sizeof header);
    void* reservation = reinterpret_cast<void*>(static_cast<uintptr_t>(header.reservation));
    const char* tag = static_cast<const char*>(reservation);

    const size_t released = reservationBytes(header);

    bool active;
    bool found = false;
    int32_t outstanding;
    {
        std::lock_guard<AM_STD::Mutex> lock(g_mutex);
        outstanding = --g_outstanding;
        active = g_record.active;
        if (active)
        {
            ++g_record.frees;
            found = forgetBlock(reinterpret_cast<uintptr_t>(user));
        }
        g_bytesReleased += released;
    }

    if (active)
    {
        if (!found)
            log("free on non-existant memory block %s", file);
    }
    else if (outstanding == 0)
    {
        log("0 allocations left, all memory purged.");
    }
    else if (reportsLateFree(outstanding))
    {
        const auto low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(user) & 0xFFFFFFFFu);
        log("%d late free %X - %s", outstanding, low, tag);
    }
    std::free(reservation);
}

MemoryStats memoryStats()
{
    std::lock_guard<AM_STD::Mutex> lock(g_mutex);
    MemoryStats stats;
    stats.outstandingBlocks = g_outstanding;
    stats.occupiedSlots = g_record.occupied;
    stats.allocations = g_record.allocations;
    stats.frees = g_record.frees;
    stats.cursor = g_record.cursor;
    stats.active = g_record.active;
    stats.bytesRequested = g_bytesRequested;
    stats.bytesReserved = g_bytesReserved;
    stats.bytesReleased = g_bytesReleased;
    return stats;
}

} // namespace AM_STD

void AM_MemoryRecord::closeDown()
{
    int32_t allocations;
    int32_t frees;
    {
        std::lock_guard<AM_STD::Mutex> lock(g_mutex);
        allocations = g_record.allocations;
        frees = g_record.frees;
        g_record.active = false;
    }
    AM_STD::log("AM_MemoryRecord closing down with %d allocations vs %d freed", allocations, frees);
}
