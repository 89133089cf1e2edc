// The CPU stopwatch: monotonic time readings, the ring of timed pieces and
// the load.
#include "AudioModulesFrame/framework/AM_StopWatch.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <time.h>

// Measures the time between a start and a stop and turns it into a load percentage over recent
// samples. process() passes on the mode given at construction, so one watch can start a
// measurement and another can end it. All readings go to the last watch of the chain, which holds
// the times, the ring of slots and the totals. Start and stop must alternate; a call out of turn
// is logged and ignored.
AM_StopWatch::AM_StopWatch(AM_AudioOwner* ownerManager, const char* name, uint32_t watchMode)
    : AM_AudioObject(ownerManager, name), mode(watchMode)
{
    addKind(AM_Kind::kModulator);
    channels = 2;
    startTime.store(now(), std::memory_order_relaxed);
}

AM_StopWatch::~AM_StopWatch()
{
    AM_STD::log("max CPU @ %s: %f", getName(), maxLoad);
}

uint64_t AM_StopWatch::now()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    const uint64_t micros =
        static_cast<uint64_t>(time.tv_sec) * 1000000u + static_cast<uint64_t>(time.tv_nsec) / 1000u;
    // The result is in nanoseconds but cut to whole microseconds, so differences are multiples of
    // 1000.
    return micros * 1000u;
}

AM_StopWatch* AM_StopWatch::last()
{
    AM_StopWatch* watch = this;
    // Ends only at a watch with nothing chained, so a chain must not loop back on itself.
    while (watch->chained)
        watch = watch->chained;
    return watch;
}

const AM_StopWatch* AM_StopWatch::last() const
{
    const AM_StopWatch* watch = this;
    while (watch->chained)
        watch = watch->chained;
    return watch;
}

bool AM_StopWatch::isTiming() const
{
    return last()->running.load(std::memory_order_relaxed) != 0;
}

uint64_t AM_StopWatch::getElapsed() const
{
    const AM_StopWatch* watch = last();
    // A watch never stopped has its stop time before its start, and a start
    // recorded on the owning thread between these reads pairs one stretch's
    // start with another's end or running flag: both read as a stretch that
    // has just begun, never as a difference that wraps round.
    const uint64_t start = watch->startTime.load(std::memory_order_acquire);
    const bool timing = watch->running.load(std::memory_order_acquire) != 0;
    const uint64_t end = timing ? now() : watch->stopTime.load(std::memory_order_acquire);
    if (end < start || watch->startTime.load(std::memory_order_acquire) != start)
        return 0;
    return end - start;
}

void AM_StopWatch::run(uint32_t action, uint64_t samples, double sampleRate)
{
    AM_StopWatch* watch = last();
    if (action == kStart)
    {
        if (watch->running.load(std::memory_order_relaxed))
        {
            AM_STD::log("StopWatch %s started while running", watch->getName());
            return;
        }
        watch->startTime.store(now(), std::memory_order_relaxed);
        // Released after the start time is stored, so a reader that sees the flag as 1 also sees
        // this start.
        watch->running.store(1, std::memory_order_release);
        return;
    }
    if (action != kStop)
        return;
    if (!watch->running.load(std::memory_order_relaxed))
    {
        AM_STD::log("StopWatch %s stopped while idle", watch->getName());
        return;
    }
    const uint64_t stop = now();
    watch->stopTime.store(stop, std::memory_order_relaxed);
    watch->running.store(0, std::memory_order_release);

    // One slot per 64 samples started; the slots taken leave the totals.
    const uint64_t slots = (samples + kSamplesPerSlot - 1) / kSamplesPerSlot;
    // 100 samples advance the ring by two slots, and the whole stretch is booked in the second.
    // Zero samples advance nothing and add their time to the current slot. Subtracting a slot
    // before clearing it keeps the totals equal to the sum of the ring.
    for (uint64_t s = 0; s < slots; ++s)
    {
        watch->ringIndex = (watch->ringIndex + 1) % kRingSlots;
        watch->totalTime -= watch->slotTime[watch->ringIndex];
        watch->totalSamples -= watch->slotSamples[watch->ringIndex];
        watch->slotTime[watch->ringIndex] = 0;
        watch->slotSamples[watch->ringIndex] = 0;
    }
    const uint64_t elapsed = stop - watch->startTime.load(std::memory_order_relaxed);
    watch->slotTime[watch->ringIndex] += elapsed;
    watch->slotSamples[watch->ringIndex] += samples;
    watch->totalTime += elapsed;
    watch->totalSamples += samples;
    if (watch->totalSamples != 0)
    {
        // Nanoseconds times 0.001 are microseconds; per sample, times rate / 10000, they give
        // percent of real time. 2000000 ns for 480 samples at 48000 Hz: 2000 / 480 * 4.8 = 20.
        const double load = (static_cast<double>(watch->totalTime) * 0.001 /
                             static_cast<double>(watch->totalSamples)) *
                            (sampleRate / 10000.0);
        watch->currentLoad = load;
        if (load > watch->maxLoad)
            watch->maxLoad = load;
    }
}

void AM_StopWatch::process(uint32_t*, uint32_t* chunkLength, AM_RunRecord*,
                           AM_ProcessContext* context)
{
    const double rate = context ? context->sampleRateDouble : 44100.0;
    // The chunk length counts groups of 16 samples, so a value of 4 means 64 samples.
    run(mode, static_cast<uint64_t>(*chunkLength) * 16u, rate);
}
