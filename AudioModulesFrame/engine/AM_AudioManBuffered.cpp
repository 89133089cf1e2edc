// The audio manager's own render paths: the buffered paths (stereo, and
// more than two channels per bus under the channel layout), which bridge host
// blocks of any length and the patch's 16-sample blocks with a latency of
// exactly 16 samples, and the direct path without latency.
//
// In the buffered path the host's input is read ahead of the host's output:
// after each chunk the input that the next chunk needs first has already
// moved into the input-latency buffers, so hosts that hand the same buffer
// for input and output (in-place processing) lose nothing.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_DenormalFlush.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_StopWatch.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace
{

constexpr int32_t kChunk = kWorkChannelSamples; // samples, the longest chunk
constexpr int32_t kBlock = 16;                  // samples of one patch block
constexpr int32_t kLatencyFloats = AM_LatencyBuffers::kFloats;
// Blocks longer than this are taken as this long: no host hands out such
// blocks, and the counts below stay far from overflowing.
constexpr uint32_t kLongestBlock = 1u << 24;

int32_t blockLength(uint32_t samples)
{
    return static_cast<int32_t>(samples < kLongestBlock ? samples : kLongestBlock);
}

int32_t clampCount(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

void copyFloats(float* to, const float* from, int32_t count)
{
    if (count > 0)
        std::memcpy(to, from, sizeof(float) * static_cast<size_t>(count));
}

void zeroFloats(float* to, int32_t count)
{
    if (count > 0)
        std::memset(to, 0, sizeof(float) * static_cast<size_t>(count));
}

// Clears the first chunk samples (whole patch blocks) of the work channels
// from first up to end. The patch reads and writes only the chunk's samples
// of a channel, so the rest need not be cleared: a 16-sample chunk then
// writes a quarter of the channels' cache lines.
void zeroChunkChannels(float* work, int32_t first, int32_t end, int32_t chunk)
{
    if (end <= first)
        return;
    if (chunk == kChunk)
    {
        zeroFloats(work + static_cast<ptrdiff_t>(first) * kChunk, (end - first) * kChunk);
        return;
    }
    const __m128 zero = _mm_setzero_ps();
    for (float* channel = work + static_cast<ptrdiff_t>(first) * kChunk;
         channel < work + static_cast<ptrdiff_t>(end) * kChunk; channel += kChunk)
        for (int32_t j = 0; j < chunk; j += kBlock)
        {
            _mm_storeu_ps(channel + j, zero);
            _mm_storeu_ps(channel + j + 4, zero);
            _mm_storeu_ps(channel + j + 8, zero);
            _mm_storeu_ps(channel + j + 12, zero);
        }
}

// The master gain of a block: from the last gain towards the target by
// (target - last) / samples for each sample rendered into the output, and
// never past the target (a block renders up to 15 samples more than it
// hands out).
struct GainRamp
{
    GainRamp(float last, float targetGain, int32_t samples)
        : gain(last), target(targetGain),
          step(samples > 0 ? (targetGain - last) / static_cast<float>(samples) : 0.0f),
          left(samples > 0 ? samples : 0)
    {
    }
    // The gains of the next count samples.
    void fill(float* gains, int32_t count)
    {
        if (atRest())
        {
            // Adding a zero step keeps such a gain bit for bit, and it is
            // the target already.
            std::fill_n(gains, count, gain);
            left = left > count ? left - count : 0;
            return;
        }
        for (int32_t j = 0; j < count; ++j)
        {
            if (left > 0)
            {
                gain += step;
                if (--left == 0)
                    gain = target;
            }
            gains[j] = gain;
        }
    }

    // A zero step from a gain equal to its target: the ramp holds it. A
    // negative gain is left to the loop (-0 plus +0 is +0), and so is NaN.
    bool atRest() const
    {
        return step == 0.0f && gain == target &&
               std::bit_cast<uint32_t>(gain) == std::bit_cast<uint32_t>(target) &&
               !std::signbit(gain);
    }

    float gain;
    float target;
    float step;
    int32_t left;
};

// The pointers of one pair of host channels: the right one is the left one
// when the host gives only one (and the other way round).
struct ChannelPair
{
    ChannelPair(float* first, float* second)
        : left(first ? first : second), right(second ? second : (first ? first : second))
    {
    }
    bool present() const { return left != nullptr; }
    bool single() const { return left == right; }

    float* left;
    float* right;
};

} // namespace

// One host block of a buffered path over a number of work channels: where
// each work channel's input comes from, which work channels each host output
// takes, the manager's latency buffers and the counts of what the block has
// consumed and written so far. waiting counts the input samples in the
// input-latency buffers, pending the rendered samples in the output-latency
// buffers.
struct AM_BufferedBlock
{
    AM_BufferedBlock(AM_LatencyBuffers& latency, int32_t blockSamples, int32_t waitingIn,
                     int32_t pendingOut)
        : buffers(latency), samples(blockSamples), waiting(waitingIn), pending(pendingOut)
    {
        for (int32_t c = 0; c < kHostChannels; ++c)
        {
            inputs[c] = nullptr;
            sides[c] = nullptr;
            outputs[c] = nullptr;
            sources[c][0] = sources[c][1] = -1;
        }
    }

    // Copies up to count waiting output samples to the host outputs (they
    // carry their gain already) and moves the rest to the front.
    void handOutPending(int32_t count)
    {
        const int32_t m = clampCount(count < pending ? count : pending, 0, pending);
        if (m > 0)
            for (int32_t h = 0; h < outputCount; ++h)
            {
                if (!outputs[h])
                    continue;
                float* buffer = buffers.output[h];
                copyFloats(outputs[h] + hostOut, buffer, m);
                std::memmove(buffer, buffer + m, sizeof(float) * static_cast<size_t>(pending - m));
            }
        pending -= m;
        hostOut += m;
    }

    // One channel's chunk input: the waiting samples, then fresh host
    // samples; afterwards the next nextWaiting host samples move into the
    // latency buffer. Without a host channel only zeros.
    void takeChannel(const float* host, float* work, float* buffer, int32_t chunk,
                     int32_t nextWaiting) const
    {
        if (!host)
        {
            zeroFloats(work, chunk);
            zeroFloats(buffer, nextWaiting);
            return;
        }
        const int32_t fresh = chunk - waiting;
        copyFloats(work, buffer, waiting);
        const int32_t available = clampCount(samples - hostIn, 0, fresh);
        copyFloats(work + waiting, host + hostIn, available);
        zeroFloats(work + waiting + available, fresh - available);
        const int32_t after = hostIn + fresh;
        const int32_t moved = clampCount(samples - after, 0, nextWaiting);
        copyFloats(buffer, host + after, moved);
        zeroFloats(buffer + moved, nextWaiting - moved);
    }

    // Fills the work buffer's input channels (and the side-chain channels
    // from sideBase on) for a chunk. The next 16 host samples (all that are
    // left, when fewer) then wait in the latency buffers: behind the samples
    // that waited in the output-latency buffers, the chunk's output reaches
    // up to 16 samples further into the block than its input, and with
    // in-place buffers it overwrites the host's input there.
    void takeInput(float* work, int32_t chunk)
    {
        const auto latency = static_cast<int32_t>(AM_AudioMan::kBaseLatencySamples);
        const int32_t fresh = chunk - waiting;
        const int32_t leftAfter = samples - hostIn - fresh;
        const int32_t nextWaiting = clampCount(leftAfter, 0, latency);
        for (int32_t c = 0; c < channels; ++c)
        {
            takeChannel(inputs[c], work + static_cast<ptrdiff_t>(c) * kChunk, buffers.input[c],
                        chunk, nextWaiting);
            if (sideChain)
                takeChannel(sides[c], work + static_cast<ptrdiff_t>(sideBase + c) * kChunk,
                            buffers.sideChain[c], chunk, nextWaiting);
        }
        hostIn += fresh + nextWaiting;
        waiting = nextWaiting;
    }

    // Writes a rendered chunk: the waiting rendered samples first, then as
    // much of the chunk as the host block has room for, each sample times
    // its gain; the rest waits in the output-latency buffers.
    void writeChunk(const float* work, const float* gains, int32_t chunk)
    {
        handOutPending(samples - hostOut);
        int32_t n = chunk - pending;
        const int32_t room = samples - hostOut;
        if (room < n)
            n = room > 0 ? room : 0;
        const int32_t rest = clampCount(chunk - n, 0, kLatencyFloats - pending);
        for (int32_t h = 0; h < outputCount; ++h)
        {
            const float* a = sources[h][0] >= 0
                                 ? work + static_cast<ptrdiff_t>(sources[h][0]) * kChunk
                                 : nullptr;
            const float* b = sources[h][1] >= 0
                                 ? work + static_cast<ptrdiff_t>(sources[h][1]) * kChunk
                                 : nullptr;
            if (!a)
                continue;
            float* wait = buffers.output[h] + pending;
            if (float* out = outputs[h] ? outputs[h] + hostOut : nullptr)
                for (int32_t j = 0; j < n; ++j)
                    out[j] = (b ? (a[j] + b[j]) * 0.5f : a[j]) * gains[j];
            for (int32_t j = n; j < n + rest; ++j)
                wait[j - n] = (b ? (a[j] + b[j]) * 0.5f : a[j]) * gains[j];
        }
        hostOut += n;
        pending += rest;
    }

    // After the chunks: the host input that no chunk took waits for the next
    // block, and a block too short for a chunk is served from the
    // output-latency buffers (zeros where even they run short).
    void finish()
    {
        const int32_t unread = clampCount(samples - hostIn, 0, kLatencyFloats - waiting);
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t kind = 0; kind < (sideChain ? 2 : 1); ++kind)
            {
                const float* host = kind == 0 ? inputs[c] : sides[c];
                float* buffer = (kind == 0 ? buffers.input[c] : buffers.sideChain[c]) + waiting;
                if (host)
                    copyFloats(buffer, host + hostIn, unread);
                else
                    zeroFloats(buffer, unread);
            }
        waiting += unread;
        hostIn += unread;
        if (hostOut < samples)
            handOutPending(samples - hostOut);
        if (hostOut < samples)
            for (int32_t h = 0; h < outputCount; ++h)
                if (outputs[h] && sources[h][0] >= 0)
                    zeroFloats(outputs[h] + hostOut, samples - hostOut);
    }

    AM_LatencyBuffers& buffers;
    // Work channels 0 .. channels - 1 take inputs[c] (null: silence); with a
    // side chain, work channel sideBase + c takes sides[c].
    int32_t channels = 0;
    const float* inputs[kHostChannels];
    const float* sides[kHostChannels];
    bool sideChain = false;
    int32_t sideBase = 0;
    // Host output h (null: not written) takes work channel sources[h][0], or
    // with a second source the mean of the two (-1: none; without a first
    // source it is not written).
    int32_t outputCount = 0;
    float* outputs[kHostChannels];
    int32_t sources[kHostChannels][2];
    int32_t samples;
    int32_t waiting;
    int32_t pending;
    int32_t hostIn = 0;  // host input samples consumed
    int32_t hostOut = 0; // host output samples written
};

AM_ProcessFunction AM_AudioMan::prepareMainLoopRun(uint8_t inputChannels)
{
    if (mainRecord.fadeTime == 0.0f)
    {
        mainRecord.flag = 1;
        mainRecord.fadeTime = AM_CircuitObject::kFadeTimeSeconds;
    }
    mainRecord.state = mainLoop->getInstanceState(0);
    mainRecord.parameters = mainLoop->getParameterBlock();
    mainRecord.module = mainLoop;
    mainRecord.inputChannel = 0;
    mainRecord.outputChannel = 0;
    mainRecord.inherited = inputChannels;
    mainRecord.stateFlags = 3;
    mainRecord.process = mainLoop->getProcessFunction(context);
    return mainRecord.process;
}

// The events of the chunk, then the main loop over it: one 16-sample block
// per call while the preset fade is below its fade-in stage, else the whole
// chunk.
void AM_AudioMan::runMainLoopChunk(AM_ProcessFunction process, int32_t position, int32_t chunk)
{
    dispatchEvents(static_cast<uint32_t>(position), static_cast<uint32_t>(position + chunk));
    uint32_t first = 0;
    uint32_t blocks = presetFadeStage.load(std::memory_order_relaxed) < 4
                          ? 1u
                          : static_cast<uint32_t>(chunk / kBlock);
    if (process)
        process(&first, &blocks, &mainRecord, context);
}

void AM_AudioMan::countDownActiveModules(int32_t samples)
{
    const int32_t left =
        activeModuleCountdown.load(std::memory_order_relaxed) - (samples > 0 ? samples : 0);
    if (left > 0)
    {
        activeModuleCountdown.store(left, std::memory_order_relaxed);
        return;
    }
    AM_runPendingChunks(context);
    mainLoop->collectRunList(&mainRecord, 0);
    activeModuleCountdown.store(static_cast<int32_t>(context->sampleRate) >> 4,
                                std::memory_order_relaxed);
}

// ------------------------------------------------------ buffered paths

void AM_AudioMan::startBlock(int32_t samples, int32_t channels)
{
    if (stopWatch)
        stopWatch->run(AM_StopWatch::kStart, static_cast<uint64_t>(samples),
                       context->sampleRateDouble);
    updateMeters(0, channels, samples);
}

int32_t AM_AudioMan::renderBufferedChunks(AM_BufferedBlock& block, uint8_t inputChannels,
                                          int32_t firstFree, float targetGain)
{
    AM_ProcessContext* const ctx = context;
    const int32_t samples = block.samples;
    const auto latency = static_cast<int32_t>(kBaseLatencySamples);
    const AM_ProcessFunction process = prepareMainLoopRun(inputChannels);
    GainRamp ramp(lastMasterGain, targetGain, samples);

    int32_t remaining = samples - outputLatencyCount;
    ctx->blocksLeft = remaining > 0 ? static_cast<uint32_t>(remaining / kBlock) : 0;
    ctx->firstChunk = 1;
    countDownActiveModules(remaining);

    float* const work = ctx->workBuffer;
    const int32_t workChannels = static_cast<int32_t>(ctx->workChannelCount);
    const int32_t zeroTo = clampCount(static_cast<int32_t>(outputChannels), 0, workChannels);
    int32_t position = 0; // start of the chunk in the block's stream
    alignas(16) float gains[kChunk];
    while (remaining > 0)
    {
        // Chunks of 64; the last one is what is left, rounded up to a whole
        // number of patch blocks.
        int32_t chunk = kChunk;
        if (remaining < kChunk)
            chunk = (remaining + kBlock - 1) / kBlock * kBlock;
        remaining -= chunk;
        chunkTransport(ctx, chunk);
        block.takeInput(work, chunk);
        zeroChunkChannels(work, firstFree, zeroTo, chunk);

        runMainLoopChunk(process, position, chunk);
        for (int32_t h = 0; h < block.outputCount; ++h)
            for (int32_t source : block.sources[h])
                if (source >= 0)
                    AM_denormalFlush(work + static_cast<ptrdiff_t>(source) * kChunk, chunk / 4);
        ramp.fill(gains, chunk);
        block.writeChunk(work, gains, chunk);

        endChunk(ctx, chunk / kBlock);
        position += chunk;
    }
    block.finish();

    inputLatencyCount = block.waiting;
    outputLatencyCount = latency - block.waiting;
    lastMasterGain = ramp.gain;
    return position;
}

namespace
{

// The block's latency counts: they add up to 16 (the output count wins).
void restoreLatencyInvariant(int32_t& output, int32_t& input)
{
    const auto latency = static_cast<int32_t>(AM_AudioMan::kBaseLatencySamples);
    output = clampCount(output, 0, latency);
    if (output + input != latency)
        input = latency - output;
}

} // namespace

void AM_AudioMan::renderBufferedStereo()
{
    AM_ProcessContext* const ctx = context;
    const int32_t samples = blockLength(ctx->numSamples);
    startBlock(samples, 2);
    restoreLatencyInvariant(outputLatencyCount, inputLatencyCount);

    AM_BufferedBlock block(latencyBuffers, samples, inputLatencyCount, outputLatencyCount);
    const ChannelPair input(ctx->hostInputs[0], ctx->hostInputs[1]);
    const ChannelPair side(ctx->hostSideChains[0], ctx->hostSideChains[1]);
    const ChannelPair output(ctx->hostOutputs[0], ctx->hostOutputs[1]);
    block.channels = 2;
    block.inputs[0] = input.left;
    block.inputs[1] = input.right;
    block.sideChain = side.present() && ctx->workChannelCount >= 4;
    block.sideBase = 2;
    block.sides[0] = side.left;
    block.sides[1] = side.right;
    // A single host output carries the mean of both channels at the master
    // gain. The halving is in the mean, not in the gain: a reset sets the
    // gain to the output level, from which a halved gain would ramp down
    // over the first block, twice as loud at its start.
    block.outputCount = output.single() ? 1 : 2;
    for (int32_t h = 0; h < block.outputCount; ++h)
        block.outputs[h] = h == 0 ? output.left : output.right;
    block.sources[0][0] = 0;
    block.sources[output.single() ? 0 : 1][output.single() ? 1 : 0] = 1;
    const uint8_t inputChannels = block.sideChain ? 4 : (input.present() ? 2 : 0);

    const int32_t rendered = renderBufferedChunks(block, inputChannels, block.sideChain ? 4 : 2,
                                                  mainLoop->getVolume() * 0.01f);
    finishBlock(rendered, samples);
}

void AM_AudioMan::buildChannelLayout()
{
    channelLayout.build(*context, context->channelLayout, context->surroundOption);
    std::atomic_ref<float>(meters[static_cast<int32_t>(AM_OwnerMeter::ChannelMeter)])
        .store(channelLayout.code, std::memory_order_relaxed);
    context->channelPositions = channelLayout.positions;
}

void AM_AudioMan::renderBuffered()
{
    AM_ProcessContext* const ctx = context;
    const int32_t samples = blockLength(ctx->numSamples);
    const int32_t workChannels = static_cast<int32_t>(ctx->workChannelCount);
    const int32_t perBus = clampCount(static_cast<int32_t>(descriptor.channelsPerBus), 1,
                                      kHostChannels < workChannels ? kHostChannels : workChannels);
    startBlock(samples, perBus);
    restoreLatencyInvariant(outputLatencyCount, inputLatencyCount);
    buildChannelLayout();

    AM_BufferedBlock block(latencyBuffers, samples, inputLatencyCount, outputLatencyCount);
    block.channels = perBus;
    block.sideBase = perBus;
    // Side chains only where the work buffer has room for all of them.
    const bool sideRoom = 2 * perBus <= workChannels;
    int32_t copied = 0;
    for (int32_t w = 0; w < perBus; ++w)
    {
        const int32_t host = channelLayout.inputMap[w];
        if (host < 0 || host >= kHostChannels)
            continue;
        block.inputs[w] = ctx->hostInputs[host];
        block.sides[w] = sideRoom ? ctx->hostSideChains[host] : nullptr;
        copied += (block.inputs[w] ? 1 : 0) + (block.sides[w] ? 1 : 0);
        block.sideChain = block.sideChain || block.sides[w];
    }
    // The dry channels pass outside the patch (writeDryChannels).
    block.outputCount = perBus;
    for (int32_t h = 0; h < perBus; ++h)
    {
        const int32_t source = channelLayout.outputMap[h];
        block.outputs[h] = channelLayout.dry[h] ? nullptr : ctx->hostOutputs[h];
        block.sources[h][0] = source >= 0 && source < workChannels ? source : -1;
    }
    const auto inputChannels = static_cast<uint8_t>((copied + 1) / 2 * 2);
    const int32_t firstFree = block.sideChain ? 2 * perBus : perBus;
    const int32_t rendered =
        renderBufferedChunks(block, inputChannels, firstFree, mainLoop->getVolume() * 0.01f);
    writeDryChannels(samples);
    finishBlock(rendered, samples, perBus);
}

void AM_AudioMan::writeDryChannels(int32_t samples)
{
    constexpr int32_t kRingMask = AM_LatencyBuffers::kRing - 1;
    const int32_t start = latencyBuffers.dryIndex;
    for (int32_t h = 0; h < kHostChannels; ++h)
    {
        const float* in = context->hostInputs[h];
        float* out = channelLayout.dry[h] ? context->hostOutputs[h] : nullptr;
        float* ring = latencyBuffers.dryRing[h];
        // Every ring follows its input, so a channel that turns dry starts
        // with its own last 16 samples.
        for (int32_t k = 0; k < samples; ++k)
        {
            const int32_t at = (start + k) & kRingMask;
            const float sample = in ? in[k] : 0.0f;
            if (out)
                out[k] = ring[at];
            ring[at] = sample;
        }
    }
    latencyBuffers.dryIndex = (start + samples) & kRingMask;
}

// ------------------------------------------------------------ direct

namespace
{

// The direct path's sources of the work channels: work channel w takes the
// host input the layout names, the side chain of that input goes to work
// channel perBus + w. copied counts the channels that have a source.
struct DirectInputs
{
    const float* inputs[kHostChannels] = {};
    const float* sides[kHostChannels] = {};
    int32_t copied = 0;
};

DirectInputs directInputs(const AM_ProcessContext& ctx, const AM_ChannelLayout& layout,
                          int32_t perBus, int32_t workChannels)
{
    DirectInputs in;
    for (int32_t w = 0; w < perBus; ++w)
    {
        const int32_t host = layout.inputMap[w];
        if (host < 0 || host >= kHostChannels || !ctx.hostInputs[host])
            continue;
        in.inputs[w] = ctx.hostInputs[host];
        in.sides[w] = perBus + w < workChannels ? ctx.hostSideChains[host] : nullptr;
        in.copied += 1 + (in.sides[w] ? 1 : 0);
    }
    return in;
}

// A chunk of the sources into the work buffer: silence for the channels
// without one and for the outputs above the bus up to zeroTo.
void loadDirectChunk(float* work, const DirectInputs& in, int32_t perBus, int32_t zeroTo,
                     int32_t position, int32_t chunk)
{
    if (zeroTo > perBus)
        zeroFloats(work + static_cast<ptrdiff_t>(perBus) * kChunk, (zeroTo - perBus) * kChunk);
    for (int32_t w = 0; w < perBus; ++w)
    {
        if (in.inputs[w])
            copyFloats(work + static_cast<ptrdiff_t>(w) * kChunk, in.inputs[w] + position, chunk);
        else
            zeroFloats(work + static_cast<ptrdiff_t>(w) * kChunk, chunk);
        if (in.sides[w])
            copyFloats(work + static_cast<ptrdiff_t>(perBus + w) * kChunk, in.sides[w] + position,
                       chunk);
    }
}

// The mono layout's fold: work channel 0 becomes the mean of channels 0 and
// 1. The patch pans into both channels whatever the layout, so the outputs,
// which all take channel 0, hear a voice panned right as one panned left,
// and at the level the buffered path gives a single output. Channels that
// carry the same samples (a centred voice, a mono input on both) keep them.
void foldToMono(float* work, int32_t chunk)
{
    const float* right = work + kChunk;
    for (int32_t j = 0; j < chunk; ++j)
        work[j] = (work[j] + right[j]) * 0.5f;
}

// The work channels the layout sends to the host outputs, flushed of
// denormals, into the outputs with the master gain ramping on from gain by
// step a sample. True when some output was written.
bool writeDirectChunk(const AM_ProcessContext& ctx, const AM_ChannelLayout& layout, float* work,
                      int32_t perBus, int32_t workChannels, int32_t position, int32_t chunk,
                      float gain, float step)
{
    bool written = false;
    for (int32_t h = 0; h < perBus; ++h)
    {
        const int32_t source = layout.outputMap[h];
        if (source < 0 || source >= workChannels)
            continue;
        float* channel = work + static_cast<ptrdiff_t>(source) * kChunk;
        AM_denormalFlush(channel, chunk / 4);
        float* out = ctx.hostOutputs[h];
        if (!out)
            continue;
        float g = gain;
        for (int32_t j = 0; j < chunk; ++j)
        {
            g += step;
            out[position + j] = channel[j] * g;
        }
        written = true;
    }
    return written;
}

} // namespace

void AM_AudioMan::renderDirect()
{
    AM_ProcessContext* const ctx = context;
    int32_t samples = blockLength(ctx->numSamples);
    if (samples % kBlock != 0)
    {
        AM_STD::log("ALERT! BUFFERSIZE %d mod 16 = %d, but not zero", samples, samples % kBlock);
        samples -= samples % kBlock;
        AM_STD::log("Turning it into %d frames", samples);
        ctx->numSamples = static_cast<uint32_t>(samples);
    }
    const int32_t workChannels = static_cast<int32_t>(ctx->workChannelCount);
    const int32_t perBus = clampCount(static_cast<int32_t>(descriptor.channelsPerBus), 1,
                                      kHostChannels < workChannels ? kHostChannels : workChannels);
    startBlock(samples, perBus);
    buildChannelLayout();

    const DirectInputs in = directInputs(*ctx, channelLayout, perBus, workChannels);
    const AM_ProcessFunction process =
        prepareMainLoopRun(static_cast<uint8_t>((in.copied + 1) / 2 * 2));
    const float target = mainLoop->getVolume() * 0.01f;
    const float step = samples > 0 ? (target - lastMasterGain) / static_cast<float>(samples) : 0.0f;
    float gain = lastMasterGain;

    ctx->blocksLeft = static_cast<uint32_t>(samples / kBlock);
    ctx->firstChunk = 1;
    countDownActiveModules(samples);

    float* const work = ctx->workBuffer;
    const int32_t zeroTo = clampCount(static_cast<int32_t>(outputChannels), 0, workChannels);
    int32_t position = 0;
    while (position < samples)
    {
        const int32_t chunk = samples - position < kChunk ? samples - position : kChunk;
        chunkTransport(ctx, chunk);
        loadDirectChunk(work, in, perBus, zeroTo, position, chunk);
        if (chunk % kBlock != 0)
            AM_STD::log("ALERT! - Rendering incomplete chunk");
        runMainLoopChunk(process, position, chunk);
        // With one channel a bus, work channel 1 is the side chain.
        if (channelLayout.mono && perBus >= 2)
            foldToMono(work, chunk);
        if (writeDirectChunk(*ctx, channelLayout, work, perBus, workChannels, position, chunk, gain,
                             step))
            gain += step * static_cast<float>(chunk);
        endChunk(ctx, chunk / kBlock);
        position += chunk;
    }
    lastMasterGain = target;
    finishBlock(position, samples);
}
