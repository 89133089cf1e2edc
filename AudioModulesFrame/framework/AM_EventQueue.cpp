// The event queue: spin-guarded push and swap, allocation-free stable sort.
#include "AudioModulesFrame/framework/AM_EventQueue.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace
{
constexpr size_t kInsertionSortLimit = 256;

// Stable merge sort of [begin, end) through scratch (at least as large).
void mergeSort(AM_MidiEvent* begin, size_t n, AM_MidiEvent* scratch)
{
    for (size_t width = 1; width < n; width *= 2)
    {
        for (size_t left = 0; left < n; left += 2 * width)
        {
            const size_t mid = left + width < n ? left + width : n;
            const size_t right = left + 2 * width < n ? left + 2 * width : n;
            size_t i = left, j = mid, k = left;
            while (i < mid && j < right)
                scratch[k++].assign(begin[j].timestamp < begin[i].timestamp ? begin[j++]
                                                                            : begin[i++]);
            while (i < mid)
                scratch[k++].assign(begin[i++]);
            while (j < right)
                scratch[k++].assign(begin[j++]);
        }
        for (size_t m = 0; m < n; ++m)
            begin[m].assign(scratch[m]);
    }
}
} // namespace

AM_EventQueue::AM_EventQueue() : readArray(halves[0]), writeArray(halves[1]) {}

void AM_EventQueue::lock()
{
    uint32_t expected = 0;
    while (!spinFlag.compare_exchange_weak(expected, 1, std::memory_order_acquire,
                                           std::memory_order_relaxed))
        expected = 0;
}

bool AM_EventQueue::push(const AM_MidiEvent& event)
{
    lock();
    const size_t slot = writeIndex.fetch_add(1, std::memory_order_relaxed);
    const bool stored = slot < kCapacity;
    if (stored)
        writeArray[slot].assign(event);
    unlock();
    // Only the first drop of a full half is reported: a burst of events with
    // no render to swap the halves would otherwise log once per event.
    if (!stored && slot == kCapacity)
    {
        const long long bytesLeft =
            (static_cast<long long>(kCapacity) - static_cast<long long>(slot)) *
            static_cast<long long>(sizeof(AM_MidiEvent));
        AM_STD::log("BAD! difference between write and after-write pointer %d",
                    static_cast<int>(bytesLeft));
        AM_STD::log("AM_MidiEvent( type %d, id %d, field1 %f, field2 %f, timestamp %d ) ",
                    event.type, event.id, event.field1, event.field2, event.timestamp);
    }
    return stored;
}

void AM_EventQueue::swap()
{
    lock();
    const size_t written = writeIndex.load(std::memory_order_relaxed);
    AM_MidiEvent* const oldRead = readArray;
    readArray = writeArray;
    writeArray = oldRead;
    readCount = written < kCapacity ? written : kCapacity;
    writeIndex.store(0, std::memory_order_relaxed);
    unlock();
}

void AM_EventQueue::sort()
{
    AM_MidiEvent* const events = readArray;
    const size_t n = readCount;
    if (n > kInsertionSortLimit)
    {
        mergeSort(events, n, sortScratch);
        return;
    }
    for (size_t i = 1; i < n; ++i)
    {
        if (!(events[i].timestamp < events[i - 1].timestamp))
            continue;
        AM_MidiEvent moving = events[i];
        size_t j = i;
        while (j > 0 && moving.timestamp < events[j - 1].timestamp)
        {
            events[j].assign(events[j - 1]);
            --j;
        }
        events[j].assign(moving);
    }
}
