// The parameter set queue: one tracked block holding the ring of IDs, the
// pending values and the pending flags.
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
        for (int32_t i = 0; i < count; ++i)
        {
            values[i].~atomic<float>();
            states[i].~atomic<uint8_t>();
        }
        AM_FREE(memory);
    }
    memory = nullptr;
    ring = nullptr;
    values = nullptr;
    states = nullptr;
    count = 0;
    capacity = 0;
    head.store(0, std::memory_order_relaxed);
    tail.store(0, std::memory_order_relaxed);
}

bool AM_ParamSetQueue::init(int32_t parameterCount)
{
    release();
    if (parameterCount < 1)
        return false;
    const size_t n = static_cast<size_t>(parameterCount);
    // Every id waits at most once, so n slots suffice; one more keeps the
    // defensive full check below from ever firing.
    const size_t slots = n + 1;
    const size_t valueBytes = sizeof(std::atomic<float>) * n;
    const size_t ringBytes = sizeof(int32_t) * slots;
    const size_t stateBytes = sizeof(std::atomic<uint8_t>) * n;
    auto* bytes = static_cast<uint8_t*>(AM_MALLOC(valueBytes + ringBytes + stateBytes));
    memory = bytes;
    values = reinterpret_cast<std::atomic<float>*>(bytes);
    ring = reinterpret_cast<int32_t*>(bytes + valueBytes);
    states = reinterpret_cast<std::atomic<uint8_t>*>(bytes + valueBytes + ringBytes);
    for (size_t i = 0; i < n; ++i)
    {
        new (&values[i]) std::atomic<float>(0.0f);
        new (&states[i]) std::atomic<uint8_t>(0);
    }
    for (size_t i = 0; i < slots; ++i)
        ring[i] = 0;
    capacity = static_cast<uint32_t>(slots);
    count = parameterCount;
    head.store(0, std::memory_order_relaxed);
    tail.store(0, std::memory_order_release);
    return true;
}

void AM_ParamSetQueue::push(int32_t id, float value, bool immediate)
{
    if (id < 0 || id >= count)
        return;
    values[id].store(value, std::memory_order_relaxed);
    const uint8_t flags = static_cast<uint8_t>(kQueued | (immediate ? kImmediate : 0));
    const uint8_t previous = states[id].fetch_or(flags, std::memory_order_acq_rel);
    if (previous & kQueued)
        return;
    const uint32_t at = tail.load(std::memory_order_relaxed);
    if (at - head.load(std::memory_order_acquire) >= capacity)
    {
        states[id].fetch_and(static_cast<uint8_t>(~flags), std::memory_order_acq_rel);
        AM_STD::log("ALERT! AM_ParamSetQueue full, set of parameter %d dropped", id);
        return;
    }
    ring[at % capacity] = id;
    tail.store(at + 1, std::memory_order_release);
}

bool AM_ParamSetQueue::pendingValue(int32_t id, float* value) const
{
    if (id < 0 || id >= count)
        return false;
    if ((states[id].load(std::memory_order_acquire) & (kQueued | kApplying)) == 0)
        return false;
    if (value)
        *value = values[id].load(std::memory_order_relaxed);
    return true;
}

bool AM_ParamSetQueue::hasPending() const
{
    return tail.load(std::memory_order_acquire) != head.load(std::memory_order_acquire);
}
