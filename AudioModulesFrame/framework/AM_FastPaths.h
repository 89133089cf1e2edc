// The switch between the voice modules' fast paths and their plain
// reference paths. Every fast path of the render loop (a batch loop, a memo
// of an earlier call's results, a loop variant for a special case) gives
// the bits of a plain path that it stands beside; with the switch at
// "reference" every voice runs the plain paths only, so that a test can
// render the same patch both ways and compare the two bit for bit.
//
// The switch is a process-wide word of the paths turned off (one bit per
// path, see modules/FAST_PATHS.md for the list, each path's reference and
// its test). A build with QXR_REFERENCE_PATHS defined (the CMake option of
// the same name) has every path off for good; one with
// QXR_FAST_PATHS_FROM_ENV takes the word from the environment (see
// initialOff), for measuring single paths in a host.
//
// Thread: the word is read by the audio thread (relaxed, once per call of a
// module); set it only while nothing renders.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "platform/AM_Environment.h"

namespace AM_FastPaths
{

// The fast paths, one bit each.
enum Path : uint32_t
{
    // The oscillator voice's calls of a chunk computed together by the
    // batch loop (several voices in the lanes of a vector); off, the voice
    // circuit runs every voice's calls one by one through the voice's own
    // loop.
    kOscBatch = 1u << 0,
    // Settings the oscillator voice worked out for an earlier call (the
    // parameter-only settings, checked selectors, bus lanes, lag and gain
    // compensation coefficients, each lane's pitch) taken again while their
    // inputs hold the same bits.
    kOscSettingsMemo = 1u << 1,
    // The first oscillator call of a chunk lending the settings its
    // parameters alone give to the later calls with the same parameters.
    kOscSharedSetUp = 1u << 2,
    // The batch loop's frames staggered: the sources of a frame worked out
    // while the filter step of the frame before runs.
    kOscBatchStaggered = 1u << 3,
    // The batch loop's filter steps apart from the frames, as a pipeline,
    // for a call whose filter nobody reads before its last frame.
    kOscBatchFilterApart = 1u << 4,
    // With the filter apart, the table positions of oscillator lanes whose
    // terms are all fixed worked out ahead of the frames.
    kOscBatchFixed = 1u << 5,
    // The LFO's ticks at full level four at a time (positions first, then
    // the waveforms of four ticks in vectors); off, tick by tick.
    kLfoVectorTicks = 1u << 6,
    // The voice mixer's samples at a held amplitude and gains mixed in one
    // pass; off, step by step.
    kMixerHeld = 1u << 7,
    // The envelope's segment coefficient kept in the voice while the
    // segment's time and the sample rate hold; off, worked out every block.
    kEnvelopeCoefficient = 1u << 8,
    // The VST2 face's transport between the host's full time records: the
    // block asks only for the sample position and the transport flags, and
    // the song position follows the sample position; off, every block asks
    // for the full record.
    kHostTimeFollow = 1u << 9,
    // The level meters leave standing what a block would write again
    // unchanged: the channels past the block's own at "no channel", and the
    // silent inputs of a product without any; off, every block writes all
    // of them.
    kMeterRest = 1u << 10,
    // The voice circuit's run entries kept from chunk to chunk without a
    // look at the modules while the layout epoch holds (no run order, kind,
    // voice stride or modulation outputs changed); off, every chunk compares
    // the run order and each module's fields with its entry.
    kRunEntriesKept = 1u << 11,
    // The voice circuit's chunks while every voice rests (none sounds or
    // starts; the current voice runs only its always-active modules, and
    // nothing outside the circuit reads what they write) put off and run
    // later, up to 16 in a row, with the transport and the lanes from
    // outside the circuit that each chunk had: before anything changes what
    // they read, and when 16 wait; a row's chunks after its first take the
    // first one's plan and voice list. Off, every chunk runs when it comes.
    kIdleChunksLater = 1u << 12,
    // The batch loop's results taken back from the rows of a group with a
    // few lanes short of a whole vector by the turns in registers of a whole
    // one (the lanes past its calls thrown away); off, value by value.
    kOscBatchPartialRows = 1u << 13,
    // The batch loop's rows kept from one group to the next: a group of the
    // same voices in the same lanes whose states nothing else wrote since
    // the rows took them back finds the state its samples carry on (and
    // its pink noise) in the rows, and a group whose shared settings are
    // those of the last finds them there; off, every group loads them.
    kOscBatchKeptRows = 1u << 14,
    // The main loop publishes no current values of a circuit that put its
    // chunk off (nothing reads the current values of a circuit's lanes
    // while its chunks wait, and the row's own runs publish them); off,
    // every chunk publishes the circuit's lanes as they stand.
    kRestPublishSkipped = 1u << 15,
};

constexpr uint32_t kAll = kOscBatch | kOscSettingsMemo | kOscBatchStaggered | kOscBatchFilterApart |
                          kOscBatchFixed | kLfoVectorTicks | kOscSharedSetUp | kMixerHeld |
                          kEnvelopeCoefficient | kHostTimeFollow | kMeterRest | kRunEntriesKept |
                          kIdleChunksLater | kOscBatchPartialRows | kOscBatchKeptRows |
                          kRestPublishSkipped;

#if defined(QXR_REFERENCE_PATHS)
constexpr uint32_t kBuiltOff = kAll;
#else
constexpr uint32_t kBuiltOff = 0;
#endif

// The word a build starts with: none off, or with QXR_FAST_PATHS_FROM_ENV
// (a measuring build for runs in a host, which cannot reach the switch) the
// number in the environment variable QXR_FAST_PATHS_OFF when it loads.
inline uint32_t initialOff()
{
#if defined(QXR_FAST_PATHS_FROM_ENV)
    if (const char* off = AM_getEnvironment("QXR_FAST_PATHS_OFF"))
        return static_cast<uint32_t>(std::strtoul(off, nullptr, 0)) & kAll;
#endif
    return 0;
}

// The paths turned off at run time (tests and benchmarks).
inline std::atomic<uint32_t> g_off{initialOff()};

// Whether the fast path runs.
inline bool on(Path path)
{
    if constexpr (kBuiltOff == kAll)
        return false;
    return (g_off.load(std::memory_order_relaxed) & path) == 0;
}

// Turns the paths of the mask off and every other path on. Thread: not
// while rendering.
inline void setOff(uint32_t mask)
{
    g_off.store(mask & kAll, std::memory_order_relaxed);
}

// Every voice through the plain reference paths (true) or the fast paths
// back on (false). Thread: not while rendering.
inline void setReference(bool reference)
{
    setOff(reference ? kAll : 0u);
}

} // namespace AM_FastPaths
