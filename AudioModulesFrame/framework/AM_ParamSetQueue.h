// The hand-over of parameter sets from the user-interface side to the audio
// thread: a lock-free single-producer, single-consumer queue of parameter IDs
// with one pending value per parameter. A parameter waits in the queue at
// most once; a newer set of a parameter that is still waiting replaces its
// value (and keeps "immediate" once any of the sets asked for it), so the
// queue never overflows and the audio thread applies the sets in the order
// in which their parameters were first queued.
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
    AM_ParamSetQueue() = default;
    AM_ParamSetQueue(const AM_ParamSetQueue&) = delete;
    AM_ParamSetQueue& operator=(const AM_ParamSetQueue&) = delete;
    ~AM_ParamSetQueue();

    // Room for parameters 0 to parameterCount - 1; earlier contents are
    // dropped. False (and an empty queue) for a count below 1.
    bool init(int32_t parameterCount);
    void release();
    bool isReady() const { return count > 0; }

    // Producer. Records value as the newest pending set of id; an id outside
    // the queue's range is ignored.
    void push(int32_t id, float value, bool immediate);
    // Producer. The value that waits for id, if one does (a set that drain
    // has taken but not yet applied still waits).
    bool pendingValue(int32_t id, float* value) const;
    // Whether any set waits (a hint: the consumer may be taking it).
    bool hasPending() const;

    // Consumer. Takes the sets that were queued when the call began and
    // calls apply(id, value, immediate) for each; a set queued meanwhile
    // waits for the next call.
    template <typename Apply>
    void drain(Apply&& apply)
    {
        if (count <= 0)
            return;
        const uint32_t end = tail.load(std::memory_order_acquire);
        uint32_t at = head.load(std::memory_order_relaxed);
        while (at != end)
        {
            const int32_t id = ring[at % capacity];
            ++at;
            // Freeing the slot first keeps each id at most once in the ring.
            head.store(at, std::memory_order_release);
            // The set reads as pending until it is applied: a read between
            // taking it and applying it would see the old value otherwise.
            const uint8_t state = states[id].exchange(kApplying, std::memory_order_acq_rel);
            if ((state & kQueued) != 0)
                apply(id, values[id].load(std::memory_order_relaxed), (state & kImmediate) != 0);
            // A set queued meanwhile keeps its own flags and its ring slot.
            states[id].fetch_and(static_cast<uint8_t>(~kApplying), std::memory_order_acq_rel);
        }
    }

private:
    static constexpr uint8_t kQueued = 1;
    static constexpr uint8_t kImmediate = 2;
    static constexpr uint8_t kApplying = 4; // taken by drain, not yet applied

    int32_t count = 0;
    uint32_t capacity = 0;
    int32_t* ring = nullptr;
    std::atomic<float>* values = nullptr;
    std::atomic<uint8_t>* states = nullptr;
    void* memory = nullptr;
    std::atomic<uint32_t> head{0};
    std::atomic<uint32_t> tail{0};
};
