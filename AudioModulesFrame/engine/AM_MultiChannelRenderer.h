// The chunked multichannel renderer: turns a host block of any length into
// render chunks of 16 to 64 samples (multiples of 16) behind a constant
// latency of 16 samples, runs the main-loop circuit once per chunk and
// scales the host output by the main loop's output gain with a ramp from the
// previous block's gain. Also the routine that turns the host's song
// position into the transport's bar start.
//
// Thread: reset on the thread that owns the audio manager while no render
// runs; everything else on the audio thread, without allocating, locking or
// calling the system (the first renders of the process log traces).
#pragma once

#include "AudioModulesFrame/framework/AM_AudioObject.h"

#include <atomic>
#include <cstdint>

class AM_AudioMan;
struct AM_ProcessContext;

struct AM_MultiChannelRenderer
{
    static constexpr int32_t kLatency = 16; // samples, one 16-sample block
    static constexpr int32_t kMaxChunk = 64;
    static constexpr int32_t kBuses = 16;
    static constexpr int32_t kChannels = 16;
    // The renders of the process that log traces, counted down by all
    // instances: the first kTraceRenders - 1 are traced.
    static constexpr int32_t kTraceRenders = 20;

    // The buffers that copyBuffers knows, by the names it logs.
    enum BufferKind : int32_t
    {
        kInLatency = 0,       // "inlatency"
        kOutLatency = 1,      // "outLatency"
        kHostInput = 2,       // "input"
        kHostOutput = 3,      // "output"
        kAudioInBuffers = 4,  // "AudioInBuffers"
        kAudioOutBuffers = 5, // "AudioOutBuffers"
    };

    // Bus 0 with two channels, the other buses empty, the identity channel
    // map, and the reset state.
    AM_MultiChannelRenderer();

    // Clears both latency buffers; inLatencyCounter 0, outLatencyCounter 16,
    // current gain -1 (not set).
    void reset();

    // Thread: audio. Renders the block the context describes (numSamples,
    // host outputs) and returns the samples rendered in chunks (a multiple of
    // 16). Per chunk: the audio manager's advanceTransport and
    // dispatchEvents, then the main loop through mainLoopRecord and
    // mainLoopProcess, which the caller has filled. Every host output sample
    // is written.
    int32_t render(AM_AudioMan* manager, AM_ProcessContext* context);
    // Thread: audio. Clears the work buffers and returns the length of the
    // next chunk: 64 while at least 64 samples are left, else the largest
    // multiple of 16 not above what is left. inLatencyCounter becomes 0.
    int32_t getChunkSize(AM_ProcessContext* context);
    // Thread: audio. Copies count samples of every channel (buses in order,
    // at most 16 channels) from one buffer kind to another. A missing
    // source or destination, or a destination equal to the previous
    // channel's, is skipped. Copying from "input" advances the input read
    // position, copying to "output" the output write position.
    void copyBuffers(BufferKind source, int32_t sourceOffset, BufferKind destination, int32_t count,
                     AM_ProcessContext* context, int32_t destinationOffset);
    // Thread: audio. Ramps the host outputs of bus 0 linearly from the
    // current gain to the main loop's output level x 0.01 over the block: the
    // last sample gets the target. A gain not yet set takes the target
    // without a ramp; an empty block only takes the target.
    void applyOutputGain(AM_ProcessContext* context);

    // How many of the traced renders are left (never below 0).
    static int32_t traceRendersLeft();

    // The main-loop circuit's run record and process function, filled by the
    // audio manager before each render. The record comes first: the main
    // loop is called with the renderer as its run record.
    AM_RunRecord mainLoopRecord;
    AM_ProcessFunction mainLoopProcess;
    float inLatency[kChannels][kLatency];
    float outLatency[kChannels][kLatency];
    int32_t busChannels[kBuses];
    uint32_t outputMap[kChannels];
    int32_t inLatencyCounter;  // samples received and not yet rendered
    int32_t outLatencyCounter; // samples rendered and not yet handed out
    int32_t unconsumed;        // samples of the host block not yet in a chunk
    int32_t inputReadPosition;
    int32_t outputWritePosition;
    float currentGain; // negative: not set
    // Samples waiting for a chunk: inLatencyCounter plus the unconsumed part
    // of the host block, as the render loop counts them down.
    int32_t samplesLeftToProcess;

private:
    // One pass of the chunk loop: renders the next chunk, which starts at
    // total samples into the block, and hands out what fits into the host
    // output of n samples; returns the chunk's length.
    int32_t renderChunk(AM_AudioMan* manager, AM_ProcessContext* context, int32_t n, int32_t total,
                        int32_t& readyForOutputLatency);
    // After the chunks: the waiting input count, the output of earlier
    // blocks at the front of the host output, and the last chunk's tail into
    // the output latency buffer.
    void finishBlock(AM_ProcessContext* context, int32_t n, int32_t readyForOutputLatency,
                     int32_t lastChunk);
    float* channelAddress(BufferKind kind, int32_t channel, AM_ProcessContext* context);
    // Takes one of the traced renders; false once they are used up.
    static bool takeTraceTicket();

    static std::atomic<int32_t> traceCounter;
    bool tracing = false; // this render logs its traces
};

// Thread: audio (each format adapter calls it once per host block, after it
// has stored the tempo and the quarters per bar). Stores the bar start; a
// moving position becomes the current quarter and the last host quarter and
// the bar start is stepped back to or before it; a standing position keeps
// the current quarter and derives the bar start from it. Quarters per bar
// that are not a positive finite number become 4.0 first, so a stopped host
// with a broken time signature cannot divide by zero. When playing starts it
// counts the start in hostPlayStarts and logs "HostPlaying changed: ...".
void setCurrentQuarter(AM_ProcessContext* context, double inQuarter, double barStart,
                       uint8_t playing);
