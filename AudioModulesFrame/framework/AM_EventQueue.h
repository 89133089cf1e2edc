// The audio manager's double-buffered event queue: producers write one half
// while the render call reads the other; push and swap share a spin flag.
#pragma once

#include "AudioModulesFrame/framework/AM_MidiEvent.h"

#include <array>
#include <atomic>
#include <bitset>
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
    // re-queues). Stores the event in the write half; false when it was
    // dropped. A full half first makes room by dropping the controller moves
    // that a later move of the same controller on the same channel replaces
    // (coalesceMoves, which puts the half in time order first; the render's
    // stable sort keeps that order). When that frees little, the half takes
    // only the events that end notes (note-offs, all notes off, the sustain
    // pedal) until the next swap, each in the place of the latest controller
    // move, else of the latest note-on: a lost move or a lost note, never a
    // note that rings on. The first drop of a half is logged (two lines),
    // later ones quietly. Nothing here allocates or touches a file.
    bool push(const AM_MidiEvent& event);

    // Thread: audio. Makes the events written since the last swap the read
    // range and gives producers the other half.
    void swap();

    // Thread: audio. The events written to the write half so far are never
    // dropped to make room (the ones carried over from the last block, which
    // the next block counts on finding first).
    void keepFront();

    // Thread: audio. Stable sort of the read range by time stamp (unsigned),
    // so events of one sample keep their push order. Allocates nothing.
    void sort();

    // Thread: audio. The read range of the current render.
    AM_MidiEvent* readBegin() { return readArray; }
    AM_MidiEvent* readEnd() { return readArray + readCount; }
    size_t readSize() const { return readCount; }

    // Slots a full half must win back by coalescing to go on taking every
    // kind of event.
    static constexpr size_t kMinCoalesced = 64;
    // Moves, else note-ons, given up at once for the events that end notes.
    static constexpr size_t kEvictionBatch = 32;

private:
    // Controller moves of one channel: types 1, 16 and 17 by controller,
    // bend, wheel, channel pressure, and polyphonic pressure by key.
    static constexpr size_t kMoveKeys = 3 * 128 + 3 + 128;
    using ChannelMoves = std::array<std::bitset<kMoveKeys>, 16>;

    void lock();
    void unlock() { spinFlag.store(0, std::memory_order_release); }
    // Under the spin flag. Whether the event was stored.
    bool store(const AM_MidiEvent& event);
    // Under the spin flag. Drops every move that a later move of the same
    // key on its channel replaces with no other event of the channel in
    // between; the number dropped.
    size_t coalesceMoves();
    // Under the spin flag. Drops up to kEvictionBatch of the latest moves,
    // or when there are none the latest note-ons; the number dropped.
    size_t evictForEndings();
    // Under the spin flag. Closes the gaps of the events marked dropped.
    size_t compact();

    AM_MidiEvent halves[2][kCapacity];
    AM_MidiEvent* readArray;
    AM_MidiEvent* writeArray;
    size_t readCount = 0;
    // The write half's state, guarded by the spin flag: its fill, the front
    // that keepFront holds, whether it takes only events that end notes, and
    // whether nothing is left to give up for them.
    size_t writeCount = 0;
    size_t keptFront = 0;
    bool endingsOnly = false;
    bool nothingToEvict = false;
    bool dropReported = false;
    std::atomic<uint32_t> spinFlag{0};
    ChannelMoves laterMoves;
    // The sort of the read half (audio thread) and that of the write half
    // (the producer, under the spin flag) may run at once.
    AM_MidiEvent sortScratch[kCapacity];
    AM_MidiEvent coalesceScratch[kCapacity];
};
