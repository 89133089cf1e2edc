// The latest program name that one thread (the host's audio thread) leaves
// for another (the host's user-interface thread), with a word saying what
// the name goes with. Neither side ever waits for the other: three slots,
// the writer fills its own and swaps it with the middle one, the reader
// swaps the middle one with its own when a new name waits there.
//
// Thread: post from one thread at a time, take from one thread at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class AM_VST_NameMailbox
{
public:
    // The name's bytes with the terminator.
    static constexpr size_t kBytes = 64;

    // Leaves name (cut to kBytes - 1 bytes) and kind for the reader,
    // replacing a name it has not taken yet.
    void post(const char* name, uint8_t kind)
    {
        Slot& slot = slots[writeIndex];
        size_t n = 0;
        while (name && n + 1 < kBytes && name[n] != 0)
        {
            slot.text[n] = name[n];
            ++n;
        }
        slot.text[n] = 0;
        slot.kind = kind;
        writeIndex =
            middle.exchange(static_cast<uint8_t>(writeIndex | kFresh), std::memory_order_acq_rel) &
            kIndexMask;
    }
    // The name left since the last take, into name (kBytes) and kind; false
    // when none waits.
    bool take(char* name, uint8_t* kind)
    {
        if ((middle.load(std::memory_order_acquire) & kFresh) == 0)
            return false;
        readIndex = middle.exchange(readIndex, std::memory_order_acq_rel) & kIndexMask;
        const Slot& slot = slots[readIndex];
        for (size_t n = 0; n < kBytes; ++n)
            name[n] = slot.text[n];
        if (kind)
            *kind = slot.kind;
        return true;
    }

private:
    static constexpr uint8_t kIndexMask = 3;
    static constexpr uint8_t kFresh = 4;
    struct Slot
    {
        char text[kBytes] = {};
        uint8_t kind = 0;
    };
    Slot slots[3];
    // The middle slot's index, with kFresh while it holds a name not taken.
    std::atomic<uint8_t> middle{1};
    uint8_t writeIndex = 0;
    uint8_t readIndex = 2;
};
