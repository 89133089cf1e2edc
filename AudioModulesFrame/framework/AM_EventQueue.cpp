// The event queue: spin-guarded push and swap, the room a full half makes
// for the events that end notes, allocation-free stable sort.
#include "AudioModulesFrame/framework/AM_EventQueue.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_MidiEventTypes.h"

namespace
{
constexpr size_t kInsertionSortLimit = 256;
// Marks an event of the write half to be closed over by compact. Nothing
// pushes it: the dropped duplicates of the read half (kRemoved) are only
// marked after the swap.
constexpr uint32_t kDroppedType = 0xFFFFFFFFu;

bool isMoveType(uint32_t type)
{
    using namespace AM_MidiEventType;
    const auto t = static_cast<int32_t>(type);
    return t == kController || t == kPitchBend || t == kModWheel || t == kAftertouch ||
           t == kControlA || t == kControlB;
}

// The events that end notes: a note-off, all notes (or sound) off, and the
// sustain pedal, whose lift ends the notes it holds.
bool endsNotes(const AM_MidiEvent& event)
{
    using namespace AM_MidiEventType;
    const auto t = static_cast<int32_t>(event.type);
    return (t == kNote && !(event.field2 > 0.0f)) || t == kAllNotesOff || t == kSustain;
}

// The key of a controller move within its channel (a later move of the same
// key replaces it), or -1 for any other event and for a move whose
// controller or key is not a whole number from 0 to 127.
int32_t moveKey(const AM_MidiEvent& event)
{
    using namespace AM_MidiEventType;
    const auto seven = [](float value)
    {
        return value >= 0.0f && value <= 127.0f &&
                       value == static_cast<float>(static_cast<int32_t>(value))
                   ? static_cast<int32_t>(value)
                   : -1;
    };
    // Three banks of 128 controllers, bend, wheel, channel pressure, then
    // 128 keys of polyphonic pressure.
    constexpr int32_t kBend = 3 * 128;
    constexpr int32_t kWheel = kBend + 1;
    constexpr int32_t kChannelPressure = kBend + 2;
    constexpr int32_t kKeyPressure = kBend + 3;
    const auto inBank = [&](int32_t first)
    {
        const int32_t n = seven(event.field1);
        return n < 0 ? -1 : first + n;
    };
    switch (static_cast<int32_t>(event.type))
    {
        case kController:
            return inBank(0);
        case kControlA:
            return inBank(128);
        case kControlB:
            return inBank(2 * 128);
        case kPitchBend:
            return kBend;
        case kModWheel:
            return kWheel;
        case kAftertouch:
            return event.field1 == -1.0f ? kChannelPressure : inBank(kKeyPressure);
        default:
            return -1;
    }
}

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
    const bool stored = store(event);
    const bool report = !stored && !dropReported;
    if (report)
        dropReported = true;
    unlock();
    // Nothing is written to the log under the spin flag. Only the first drop
    // of a half is reported: a burst of events with no render to swap the
    // halves would otherwise log once per event. Moves that a later move
    // replaced are not reported: what they set still arrives.
    if (report)
    {
        AM_STD::log("BAD! difference between write and after-write pointer %d", 0);
        AM_STD::log("AM_MidiEvent( type %d, id %d, field1 %f, field2 %f, timestamp %d ) ",
                    event.type, event.id, event.field1, event.field2, event.timestamp);
    }
    return stored;
}

bool AM_EventQueue::store(const AM_MidiEvent& event)
{
    const bool ending = endsNotes(event);
    if (writeCount == kCapacity && !endingsOnly)
    {
        // A half that wins back little would coalesce again at every push.
        endingsOnly = coalesceMoves() < kMinCoalesced;
    }
    if (endingsOnly && !ending)
        return false;
    if (writeCount == kCapacity && (nothingToEvict || evictForEndings() == 0))
    {
        nothingToEvict = true;
        return false;
    }
    writeArray[writeCount++].assign(event);
    return true;
}

size_t AM_EventQueue::coalesceMoves()
{
    // In time order, as the render will sort the half (stably, so this
    // changes nothing there), with the front that keepFront holds first.
    mergeSort(writeArray + keptFront, writeCount - keptFront, coalesceScratch);
    for (auto& channel : laterMoves)
        channel.reset();
    // From the latest event back: a move whose key is marked has a later
    // move that stands for it; any other event of the channel (a note, the
    // pedal) needs the moves before it as they were, so it clears the marks.
    for (size_t i = writeCount; i-- > keptFront;)
    {
        AM_MidiEvent& event = writeArray[i];
        if (event.id >= laterMoves.size())
            continue;
        auto& marks = laterMoves[event.id];
        const int32_t key = moveKey(event);
        if (key < 0)
            marks.reset();
        else if (marks[static_cast<size_t>(key)])
            event.type = kDroppedType;
        else
            marks[static_cast<size_t>(key)] = true;
    }
    return compact();
}

size_t AM_EventQueue::evictForEndings()
{
    size_t marked = 0;
    for (const bool moves : {true, false})
    {
        for (size_t i = writeCount; i-- > keptFront && marked < kEvictionBatch;)
        {
            AM_MidiEvent& event = writeArray[i];
            const bool take = moves ? isMoveType(event.type)
                                    : event.type == AM_MidiEventType::kNote && event.field2 > 0.0f;
            if (take)
            {
                event.type = kDroppedType;
                ++marked;
            }
        }
        if (marked > 0)
            break;
    }
    return marked > 0 ? compact() : 0;
}

size_t AM_EventQueue::compact()
{
    size_t kept = keptFront;
    for (size_t i = keptFront; i < writeCount; ++i)
    {
        if (writeArray[i].type == kDroppedType)
            continue;
        if (kept != i)
            writeArray[kept].assign(writeArray[i]);
        ++kept;
    }
    const size_t dropped = writeCount - kept;
    writeCount = kept;
    return dropped;
}

void AM_EventQueue::swap()
{
    lock();
    AM_MidiEvent* const oldRead = readArray;
    readArray = writeArray;
    writeArray = oldRead;
    readCount = writeCount;
    writeCount = 0;
    keptFront = 0;
    endingsOnly = false;
    nothingToEvict = false;
    dropReported = false;
    unlock();
}

void AM_EventQueue::keepFront()
{
    lock();
    keptFront = writeCount;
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
