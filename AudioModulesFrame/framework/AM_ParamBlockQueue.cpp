// The data-block hand-over: one tracked allocation holding the slot of each
// block, the slot index of every parameter and the staging copies.
#include "AudioModulesFrame/framework/AM_ParamBlockQueue.h"

#include "AudioModulesFrame/foundation/AM_STD_Memory.h"

#include <cstring>
#include <new>
#include <thread>

// Moves data-block sets to the audio thread through staging copies that share one allocation, laid
// out by init as slots, then the index by parameter ID, then the copies. A push claims a slot
// through its state word, fills the copy and marks it pending; the header's drain takes pending
// slots and clears them. Before init and after release the count is 0, so pushes are refused.
AM_ParamBlockQueue::~AM_ParamBlockQueue()
{
    release();
}

void AM_ParamBlockQueue::release()
{
    if (memory)
    {
        // The slots were built by placement new, so they are destroyed by hand before their memory
        // goes.
        for (int32_t k = 0; k < blockCount; ++k)
            slots[k].~Slot();
        AM_FREE(memory);
    }
    memory = nullptr;
    slots = nullptr;
    slotOf = nullptr;
    count = 0;
    blockCount = 0;
    hint.store(false, std::memory_order_relaxed);
}

void AM_ParamBlockQueue::init(int32_t parameterCount, const std::vector<Block>& blocks)
{
    release();
    if (parameterCount < 1)
        return;
    std::vector<Block> taken;
    size_t stagingBytes = 0;
    for (const Block& block : blocks)
    {
        if (block.id < 0 || block.id >= parameterCount || block.bytes == 0)
            continue;
        taken.push_back(block);
        // Every copy starts on a float boundary.
        stagingBytes += (block.bytes + 15u) & ~size_t{15};
    }
    const size_t n = static_cast<size_t>(parameterCount);
    // Rounding up to 16 keeps the next section aligned relative to the base: 20 bytes become 32.
    const size_t slotBytes = (sizeof(Slot) * taken.size() + 15u) & ~size_t{15};
    const size_t indexBytes = (sizeof(int32_t) * n + 15u) & ~size_t{15};
    auto* base = static_cast<uint8_t*>(AM_MALLOC(slotBytes + indexBytes + stagingBytes));
    memory = base;
    slots = reinterpret_cast<Slot*>(base);
    slotOf = reinterpret_cast<int32_t*>(base + slotBytes);
    for (size_t i = 0; i < n; ++i)
        slotOf[i] = -1;
    uint8_t* staging = base + slotBytes + indexBytes;
    std::memset(staging, 0, stagingBytes);
    for (size_t k = 0; k < taken.size(); ++k)
    {
        Slot* slot = new (&slots[k]) Slot{taken[k].id, taken[k].bytes, 0, staging, {0}};
        slotOf[taken[k].id] = static_cast<int32_t>(k);
        staging += (slot->capacity + 15u) & ~uint32_t{15};
    }
    count = parameterCount;
    blockCount = static_cast<int32_t>(taken.size());
}

bool AM_ParamBlockQueue::takesPart(int32_t id) const
{
    // The range test comes first because slotOf is null while count is 0.
    return id >= 0 && id < count && slotOf[id] >= 0;
}

bool AM_ParamBlockQueue::push(int32_t id, const void* data, uint32_t size, const void* current)
{
    if (!takesPart(id))
        return false;
    Slot& slot = slots[slotOf[id]];
    // Claim the copy; only the audio thread's copying of this block can hold
    // it, for the time of one memcpy.
    uint8_t state = slot.state.load(std::memory_order_acquire);
    for (;;)
    {
        if (state & kReading)
        {
            std::this_thread::yield();
            state = slot.state.load(std::memory_order_acquire);
            continue;
        }
        // A failed exchange reloads state, so the reading bit is tested again. On success state
        // still holds the word from before the claim, which tells below whether a set was waiting.
        if (slot.state.compare_exchange_weak(state, static_cast<uint8_t>(state | kWriting),
                                             std::memory_order_acq_rel))
            break;
    }
    const uint32_t bytes = size < slot.capacity ? size : slot.capacity;
    // With 12 bytes waiting, a new set of 4 replaces bytes 0 to 3 and the size stays 12.
    const bool waiting = (state & kPending) != 0;
    std::memcpy(slot.bytes, data, bytes);
    if (!current)
    {
        std::memset(slot.bytes + bytes, 0, slot.capacity - bytes);
        slot.size = bytes;
    }
    else if (waiting)
    {
        // The waiting set's bytes behind these go over too.
        slot.size = bytes > slot.size ? bytes : slot.size;
    }
    else
    {
        // Nothing waits, so the audio thread is not writing the block.
        std::memcpy(slot.bytes + bytes, static_cast<const uint8_t*>(current) + bytes,
                    slot.capacity - bytes);
        slot.size = bytes;
    }
    // One store drops the writing bit and publishes the bytes and size written above.
    slot.state.store(kPending, std::memory_order_release);
    // Raised after the state: the other way round, a drain could take the hint, skip the block as
    // not yet pending and leave it until another push.
    hint.store(true, std::memory_order_release);
    return true;
}

const void* AM_ParamBlockQueue::pending(int32_t id) const
{
    if (!takesPart(id))
        return nullptr;
    const Slot& slot = slots[slotOf[id]];
    // This points into the staging copy itself, so a later push changes what the caller sees.
    return (slot.state.load(std::memory_order_acquire) & kPending) ? slot.bytes : nullptr;
}
