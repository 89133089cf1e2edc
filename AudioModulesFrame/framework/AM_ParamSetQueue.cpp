// The parameter set queue: one tracked block holding the slots and, per
// parameter, the newest value, the count of waiting sets and the newest slot.
#include "AudioModulesFrame/framework/AM_ParamSetQueue.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"

#include <new>

AM_ParamSetQueue::~AM_ParamSetQueue()
{
    release();
}

void AM_ParamSetQueue::release()
{
    if (memory)
    {
        for (uint32_t i = 0; i < capacity; ++i)
            slots[i].~Slot();
        for (int32_t i = 0; i < count; ++i)
        {
            newest[i].~atomic<float>();
            waiting[i].~atomic<int32_t>();
        }
        AM_FREE(memory);
    }
    memory = nullptr;
    slots = nullptr;
    newest = nullptr;
    waiting = nullptr;
    newestSlot = nullptr;
    count = 0;
    capacity = 0;
    lastOrdered = 0;
    dropReported = false;
    head.store(0, std::memory_order_relaxed);
    tail.store(0, std::memory_order_relaxed);
}

bool AM_ParamSetQueue::init(int32_t parameterCount)
{
    release();
    if (parameterCount < 1)
        return false;
    const size_t n = static_cast<size_t>(parameterCount);
    // Plain sets take at most one slot per parameter between two ordered
    // sets; the extra room holds ordered sets and what follows them.
    const size_t slotCount = n + kOrderedRoom;
    const size_t slotBytes = sizeof(Slot) * slotCount;
    const size_t newestBytes = sizeof(std::atomic<float>) * n;
    const size_t waitingBytes = sizeof(std::atomic<int32_t>) * n;
    const size_t markBytes = sizeof(uint32_t) * n;
    auto* bytes =
        static_cast<uint8_t*>(AM_MALLOC(slotBytes + newestBytes + waitingBytes + markBytes));
    memory = bytes;
    slots = reinterpret_cast<Slot*>(bytes);
    newest = reinterpret_cast<std::atomic<float>*>(bytes + slotBytes);
    waiting = reinterpret_cast<std::atomic<int32_t>*>(bytes + slotBytes + newestBytes);
    newestSlot = reinterpret_cast<uint32_t*>(bytes + slotBytes + newestBytes + waitingBytes);
    for (size_t i = 0; i < slotCount; ++i)
        new (&slots[i]) Slot();
    for (size_t i = 0; i < n; ++i)
    {
        new (&newest[i]) std::atomic<float>(0.0f);
        new (&waiting[i]) std::atomic<int32_t>(0);
        newestSlot[i] = 0;
    }
    capacity = static_cast<uint32_t>(slotCount);
    count = parameterCount;
    lastOrdered = 0;
    head.store(0, std::memory_order_relaxed);
    tail.store(0, std::memory_order_release);
    return true;
}

bool AM_ParamSetQueue::merge(int32_t id, float value, uint8_t flags, bool pastOrdered)
{
    const uint32_t mark = newestSlot[id];
    if (mark == 0)
        return false;
    const uint32_t at = mark - 1;
    const uint32_t first = head.load(std::memory_order_acquire);
    const uint32_t span = tail.load(std::memory_order_relaxed) - first;
    // Sequence numbers wrap: each is compared by its distance from head.
    if (at - first >= span)
        return false;
    if (!pastOrdered && lastOrdered != 0)
    {
        const uint32_t ordered = lastOrdered - 1;
        if (ordered - first < span && at - first <= ordered - first)
            return false;
    }
    Slot& slot = slots[at % capacity];
    slot.value.store(value, std::memory_order_relaxed);
    const uint8_t previous = slot.state.fetch_or(flags, std::memory_order_acq_rel);
    // Taken by drain: it may apply this value or the older one, and the set
    // takes a slot of its own (a plain set applied twice changes nothing).
    return (previous & kTaken) == 0;
}

void AM_ParamSetQueue::push(int32_t id, float value, bool immediate, bool ordered)
{
    if (id < 0 || id >= count)
        return;
    const uint8_t flags = static_cast<uint8_t>(kQueued | (immediate ? kImmediate : 0));
    newest[id].store(value, std::memory_order_relaxed);
    if (!ordered && merge(id, value, flags, false))
        return;
    const uint32_t at = tail.load(std::memory_order_relaxed);
    if (at - head.load(std::memory_order_acquire) >= capacity)
    {
        if (!ordered && merge(id, value, flags, true))
            return;
        // A host that sets parameters for long without rendering meets this
        // at every set: the first drop of a full spell warns, the others go
        // to the debug level.
        if (!dropReported)
            AM_STD::log("ALERT! AM_ParamSetQueue full, set of parameter %d dropped", id);
        else
            AM_STD::logDebug("ALERT! AM_ParamSetQueue full, set of parameter %d dropped", id);
        dropReported = true;
        return;
    }
    dropReported = false;
    Slot& slot = slots[at % capacity];
    slot.id = id;
    slot.value.store(value, std::memory_order_relaxed);
    slot.state.store(flags, std::memory_order_relaxed);
    waiting[id].fetch_add(1, std::memory_order_acq_rel);
    newestSlot[id] = at + 1;
    if (ordered)
        lastOrdered = at + 1;
    tail.store(at + 1, std::memory_order_release);
}

bool AM_ParamSetQueue::pendingValue(int32_t id, float* value) const
{
    if (id < 0 || id >= count)
        return false;
    if (waiting[id].load(std::memory_order_acquire) <= 0)
        return false;
    if (value)
        *value = newest[id].load(std::memory_order_relaxed);
    return true;
}

bool AM_ParamSetQueue::hasPending() const
{
    return tail.load(std::memory_order_acquire) != head.load(std::memory_order_acquire);
}
