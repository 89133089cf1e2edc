// The CPU stopwatch: times stretches of processing on the monotonic clock
// and turns them into a load in percent of real time, averaged over a ring
// of the most recent 200 timed pieces of 64 samples.
//
// Thread: a watch is used by one thread at a time (the render thread for the
// audio manager's watch); getElapsed and isTiming may be read from any
// thread without a lock.
#pragma once

#include "AudioModulesFrame/framework/AM_AudioObject.h"

#include <atomic>
#include <cstdint>

class AM_StopWatch : public AM_AudioObject
{
public:
    static constexpr int32_t kRingSlots = 200;
    static constexpr uint64_t kSamplesPerSlot = 64;

    enum Action : uint32_t
    {
        kStart = 0,
        kStop = 1,
    };

    // mode: what the watch does when it runs as a module (kStart or kStop).
    // The start time is taken now; everything else starts at 0.
    AM_StopWatch(AM_AudioOwner* owner, const char* name, uint32_t mode = kStart);
    // Logs "max CPU @ %s: %f" with the name and the maximum load.
    ~AM_StopWatch() override;

    int32_t getStateSize() override { return 0; }
    int32_t getParameterBlockSize() override { return 0; }
    // As a module: runs its mode with the chunk's samples (16 per block) at
    // the context's sample rate.
    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override;

    // Thread: the one that owns the watch. Acts on the last watch of the
    // chain. Starting a running watch logs "StopWatch %s started while
    // running", stopping an idle one "StopWatch %s stopped while idle"; both
    // change nothing. A stop books samples (the number of samples the timed
    // stretch processed) at sampleRate (Hz) into the ring and recomputes the
    // load.
    void run(uint32_t action, uint64_t samples, double sampleRate);
    // Thread: any. Nanoseconds since the start while running, else the
    // length of the last timed stretch (of the last watch of the chain).
    uint64_t getElapsed() const;
    bool isTiming() const;

    // Every operation then acts on the last watch of the chain that starts at
    // next; null ends the chain here.
    void setChainedWatch(AM_StopWatch* next) { chained = next; }
    // Percent of real time, over the ring.
    double getLoad() const { return last()->currentLoad; }
    double getMaxLoad() const { return last()->maxLoad; }
    uint64_t getTotalTime() const { return last()->totalTime; }
    uint64_t getTotalSamples() const { return last()->totalSamples; }
    int32_t getRingIndex() const { return last()->ringIndex; }

    // Thread: any. The monotonic clock at microsecond resolution, in
    // nanoseconds.
    static uint64_t now();

private:
    AM_StopWatch* last();
    const AM_StopWatch* last() const;

    uint32_t mode = kStart;
    AM_StopWatch* chained = nullptr;
    std::atomic<uint8_t> running{0};
    std::atomic<uint64_t> startTime{0};
    std::atomic<uint64_t> stopTime{0};
    int32_t ringIndex = 0;
    uint64_t totalTime = 0;
    uint64_t slotTime[kRingSlots] = {};
    uint64_t totalSamples = 0;
    uint64_t slotSamples[kRingSlots] = {};
    double currentLoad = 0.0;
    double maxLoad = 0.0;
};
