// The latency buffers of the audio manager's buffered render paths: for
// every channel one chunk of waiting host input, side-chain input and
// rendered output, and the 16-sample ring through which the dry channels of
// a channel layout pass; and the state of the host's bypass switch.
//
// Thread: audio; reset clears them on the thread that resets the manager.
#pragma once

#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <cstdint>
#include <cstring>
#include <memory>

struct AM_LatencyBuffers
{
    static constexpr int32_t kFloats = kWorkChannelSamples; // one chunk
    static constexpr int32_t kRing = 16;                    // samples, the base latency

    // Input and side-chain buffers by work channel, output buffers by host
    // output.
    alignas(16) float input[kHostChannels][kFloats] = {};
    alignas(16) float sideChain[kHostChannels][kFloats] = {};
    alignas(16) float output[kHostChannels][kFloats] = {};
    float dryRing[kHostChannels][kRing] = {};
    // Where the next sample of every dry channel goes (one index for all).
    int32_t dryIndex = 0;

    void clear()
    {
        std::memset(input, 0, sizeof input);
        std::memset(sideChain, 0, sizeof sideChain);
        std::memset(output, 0, sizeof output);
        std::memset(dryRing, 0, sizeof dryRing);
        dryIndex = 0;
    }
};

// The host's bypass switch as the adapters' block entry follows it: whether
// the last block was bypassed, the last output sample of every channel, the
// step at a switch into the bypass that decays from the output, and the
// crossfade from the bypass back to the rendered output.
struct AM_BypassSwitch
{
    // Per sample: what is left of the step (0.99 leaves a hundredth of it
    // after about 460 samples).
    static constexpr float kDecay = 0.99f;
    // Below this the step is gone.
    static constexpr float kNegligible = 1.0e-9f;
    // Samples of the crossfade (about 11 ms at 48 kHz).
    static constexpr int32_t kFadeSamples = 512;

    bool bypassed = false;
    int32_t fadeLeft = 0; // samples of the crossfade still to go
    float lastOutput[kHostChannels] = {};
    float step[kHostChannels] = {};
    // The bypass output under the crossfade: kFadeSamples per channel.
    std::unique_ptr<float[]> fadeSource;
};
