// The audio manager's double-buffered event queue: producers write one half
// while the render call reads the other; push and swap share a spin flag.
#pragma once

#include "AudioModulesFrame/framework/AM_MidiEvent.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class AM_EventQueue
{
public:
    static constexpr size_t kCapacity = 3072; // events per half

    AM_EventQueue();
    AM_EventQueue(const AM_EventQueue&) = delete;
    AM_EventQueue& operator=(const AM_EventQueue&) = delete;

    // Thread: any (the host's event delivery, and the audio thread when it
    // re-queues). Stores the event in the write half; false when the half is
    // full, and for every later push until the next swap. The first drop of a
    // half is logged (two lines), later ones are dropped quietly.
    bool push(const AM_MidiEvent& event);

    // Thread: audio. Makes the events written since the last swap the read
    // range and gives producers the other half.
    void swap();

    // Thread: audio. Stable sort of the read range by time stamp (unsigned),
    // so events of one sample keep their push order. Allocates nothing.
    void sort();

    // Thread: audio. The read range of the current render.
    AM_MidiEvent* readBegin() { return readArray; }
    AM_MidiEvent* readEnd() { return readArray + readCount; }
    size_t readSize() const { return readCount; }

private:
    void lock();
    void unlock() { spinFlag.store(0, std::memory_order_release); }

    AM_MidiEvent halves[2][kCapacity];
    AM_MidiEvent* readArray;
    AM_MidiEvent* writeArray;
    size_t readCount = 0;
    // Next free slot of the write half; it may run past kCapacity when the
    // half is full (index arithmetic: nothing is ever addressed past it).
    std::atomic<size_t> writeIndex{0};
    std::atomic<uint32_t> spinFlag{0};
    AM_MidiEvent sortScratch[kCapacity];
};
