// The hand-over of parameter sets from the user-interface side to the audio
// thread: a lock-free single-producer, single-consumer queue of sets in the
// order they were made. A plain set (one that only stores a value) replaces
// the value of a set of its parameter that still waits, as long as no
// ordered set came between them, so that a knob turned faster than the audio
// thread runs costs one slot; an ordered set (one whose module acts on every
// set, such as a note from the editor's keyboard) always takes a slot of its
// own, and no later set merges into one queued before it. The audio thread
// applies the sets in the order of their slots, so what a module sees is
// what a direct set would have shown it.
//
// Thread: init and release on the thread that sets the instance up, while no
// other thread uses the queue; push and pendingValue on the producing side,
// one thread at a time (the caller serialises producers); drain on the audio
// thread only.
#pragma once

#include <atomic>
#include <cstdint>

class AM_ParamSetQueue
{
public:
    // Slots beyond one per parameter, for ordered sets and the plain sets
    // queued again after them.
    static constexpr uint32_t kOrderedRoom = 1024;

    AM_ParamSetQueue() = default;
    AM_ParamSetQueue(const AM_ParamSetQueue&) = delete;
    AM_ParamSetQueue& operator=(const AM_ParamSetQueue&) = delete;
    ~AM_ParamSetQueue();

    // Room for parameters 0 to parameterCount - 1; earlier contents are
    // dropped. False (and an empty queue) for a count below 1.
    bool init(int32_t parameterCount);
    void release();
    bool isReady() const { return count > 0; }

    // Producer. Queues a set of id (ignored outside the queue's range); a
    // plain one merges into the newest waiting set of id when no ordered set
    // came after that one (and keeps "immediate" once any of them asked).
    // When every slot is taken a plain set still merges, an ordered one is
    // dropped (logged as a warning once until a set finds room again, then
    // at the debug level).
    void push(int32_t id, float value, bool immediate, bool ordered = false);
    // Producer. The newest value that waits for id, if one does (a set that
    // drain has taken but not yet applied still waits).
    bool pendingValue(int32_t id, float* value) const;
    // Whether any set waits (a hint: the consumer may be taking it).
    bool hasPending() const;

    // Consumer. Takes the sets that were queued when the call began, in
    // their order, and calls apply(id, value, immediate) for each; a set
    // queued meanwhile waits for the next call.
    template <typename Apply>
    void drain(Apply&& apply)
    {
        if (count <= 0)
            return;
        const uint32_t end = tail.load(std::memory_order_acquire);
        for (uint32_t at = head.load(std::memory_order_relaxed); at != end; ++at)
        {
            Slot& slot = slots[at % capacity];
            // Taking the slot first: a set that merges into it from now on
            // finds it taken and queues a slot of its own.
            const uint8_t state = slot.state.exchange(kTaken, std::memory_order_acq_rel);
            if ((state & kQueued) != 0)
                apply(slot.id, slot.value.load(std::memory_order_relaxed),
                      (state & kImmediate) != 0);
            // The set reads as pending until it is applied.
            waiting[slot.id].fetch_sub(1, std::memory_order_acq_rel);
            // The producer reuses the slot only after head has passed it.
            head.store(at + 1, std::memory_order_release);
        }
    }

private:
    static constexpr uint8_t kQueued = 1;
    static constexpr uint8_t kImmediate = 2;
    static constexpr uint8_t kTaken = 4; // by drain, which applies it

    struct Slot
    {
        int32_t id = 0;
        std::atomic<float> value{0.0f};
        std::atomic<uint8_t> state{0};
    };

    // Producer: merges into the newest waiting slot of id; false when there
    // is none to merge into or drain has taken it.
    bool merge(int32_t id, float value, uint8_t flags, bool pastOrdered);

    int32_t count = 0;
    uint32_t capacity = 0;
    Slot* slots = nullptr;
    // Per parameter: the newest value queued and how many of its sets wait
    // (both read by pendingValue), and, for the producer only, 1 + the
    // sequence number of its newest slot (0: none).
    std::atomic<float>* newest = nullptr;
    std::atomic<int32_t>* waiting = nullptr;
    uint32_t* newestSlot = nullptr;
    void* memory = nullptr;
    // The producer's 1 + sequence number of the last ordered set (0: none).
    uint32_t lastOrdered = 0;
    // The producer's: a drop was logged since the queue last had room.
    bool dropReported = false;
    std::atomic<uint32_t> head{0};
    std::atomic<uint32_t> tail{0};
};
