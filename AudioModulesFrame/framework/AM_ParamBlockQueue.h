// The hand-over of data-block sets (tuning tables, mapper steps, texts) from
// the user-interface side to the audio thread, the way AM_ParamSetQueue hands
// over values: every block that takes part has a staging copy of its full
// size, made at set-up. A set copies its bytes into the staging copy and
// marks the block pending; a newer set of a block that still waits replaces
// its bytes. The audio thread takes the pending blocks at the start of its
// processing callback and copies them into the modules' storage, so it never
// reads a half-written block and allocates nothing.
//
// Thread: init and release on the thread that sets the instance up, while no
// other thread uses the queue; push and pending on the producing side, one
// thread at a time (the caller serialises producers); drain on the audio
// thread only. A push waits while the audio thread copies that one block; the
// audio thread never waits: a block being written is left for the next drain.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class AM_ParamBlockQueue
{
public:
    // A block that takes part: its parameter ID and its size in bytes.
    struct Block
    {
        int32_t id;
        uint32_t bytes;
    };

    AM_ParamBlockQueue() = default;
    AM_ParamBlockQueue(const AM_ParamBlockQueue&) = delete;
    AM_ParamBlockQueue& operator=(const AM_ParamBlockQueue&) = delete;
    ~AM_ParamBlockQueue();

    // Room for parameters 0 to parameterCount - 1 and a staging copy for
    // each of blocks (IDs outside the range and empty blocks are left out);
    // earlier contents are dropped.
    void init(int32_t parameterCount, const std::vector<Block>& blocks);
    void release();
    // Whether id has a staging copy.
    bool takesPart(int32_t id) const;

    // Producer. Copies size bytes (at most the block's size) as the newest
    // pending set of id; false when id takes no part. The bytes behind them
    // come from the set that still waits, else from current (the block as it
    // stands), so that a short set changes only its own bytes; with current
    // null they become zero and only this set's bytes are applied (texts).
    bool push(int32_t id, const void* data, uint32_t size, const void* current);
    // Producer. The bytes that wait for id (the whole block), or null.
    const void* pending(int32_t id) const;

    // Consumer. Calls apply(id, bytes, size) for every pending block that its
    // producer is not writing now; such a block waits for the next call.
    template <typename Apply>
    void drain(Apply&& apply)
    {
        if (!hint.exchange(false, std::memory_order_acq_rel))
            return;
        for (int32_t k = 0; k < blockCount; ++k)
        {
            Slot& slot = slots[k];
            uint8_t expected = kPending;
            if (!slot.state.compare_exchange_strong(expected, kPending | kReading,
                                                    std::memory_order_acq_rel))
            {
                // Written right now: next time.
                if (expected & kPending)
                    hint.store(true, std::memory_order_release);
                continue;
            }
            apply(slot.id, static_cast<const void*>(slot.bytes), slot.size);
            slot.state.store(0, std::memory_order_release);
        }
    }

private:
    static constexpr uint8_t kPending = 1;
    static constexpr uint8_t kWriting = 2;
    static constexpr uint8_t kReading = 4;

    struct Slot
    {
        int32_t id;
        uint32_t capacity;
        uint32_t size;
        uint8_t* bytes;
        std::atomic<uint8_t> state;
    };

    int32_t count = 0;
    int32_t blockCount = 0;
    // Per parameter ID: its slot, or -1.
    int32_t* slotOf = nullptr;
    Slot* slots = nullptr;
    void* memory = nullptr;
    // Set by a push, taken by a drain: whether any block may be pending.
    std::atomic<bool> hint{false};
};
