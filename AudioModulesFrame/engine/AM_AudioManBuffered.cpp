// The audio manager's own render paths: the buffered stereo path, which
// bridges host blocks of any length and the patch's 16-sample blocks with a
// latency of exactly 16 samples, and the direct path without latency.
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

#include <atomic>
#include <climits>
#include <cstring>

namespace
{

constexpr int32_t kChunk = kWorkChannelSamples; // samples, the longest chunk
constexpr int32_t kBlock = 16;                  // samples of one patch block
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

// The latency buffers of the buffered path, in the manager's order.
enum LatencyLane : int32_t
{
    kOutL,
    kOutR,
    kInL,
    kInR,
    kSideL,
    kSideR,
};
constexpr int32_t kLatencyFloats = 64;

// One host block of the buffered stereo path: the host channel pairs, the
// manager's latency buffers and the counts of what the block has consumed
// and written so far. waiting counts the input samples in the input-latency
// buffers, pending the rendered samples in the output-latency buffers.
struct BufferedBlock
{
    float (*buffers)[kLatencyFloats];
    ChannelPair output;
    ChannelPair input;
    ChannelPair side;
    bool sideChain;
    int32_t samples;
    int32_t waiting;
    int32_t pending;
    int32_t hostIn = 0;  // host input samples consumed
    int32_t hostOut = 0; // host output samples written

    // Copies up to count waiting output samples to the host output (they
    // carry their gain already) and moves the rest to the front.
    void handOutPending(int32_t count)
    {
        const int32_t m = clampCount(count < pending ? count : pending, 0, pending);
        if (m > 0 && output.present())
        {
            const float* l = buffers[kOutL];
            const float* r = buffers[kOutR];
            if (output.single())
                for (int32_t j = 0; j < m; ++j)
                    output.left[hostOut + j] = l[j] + r[j];
            else
            {
                copyFloats(output.left + hostOut, l, m);
                copyFloats(output.right + hostOut, r, m);
            }
            for (int32_t b : {kOutL, kOutR})
                std::memmove(buffers[b], buffers[b] + m,
                             sizeof(float) * static_cast<size_t>(pending - m));
        }
        pending -= m;
        hostOut += m;
    }

    // The chunk's input for one channel pair: the waiting samples, then
    // fresh host samples; afterwards the next nextWaiting host samples move
    // into the latency buffers. Without a host pair only zeros.
    void takePair(const ChannelPair& pair, float* work0, float* work1, int32_t first, int32_t chunk,
                  int32_t nextWaiting) const
    {
        float* const works[2] = {work0, work1};
        const float* const hosts[2] = {pair.left, pair.right};
        const int32_t fresh = chunk - waiting;
        for (int32_t c = 0; c < 2; ++c)
        {
            float* w = works[c];
            float* buffer = buffers[first + c];
            if (!pair.present())
            {
                zeroFloats(w, chunk);
                zeroFloats(buffer, nextWaiting);
                continue;
            }
            copyFloats(w, buffer, waiting);
            const int32_t available = clampCount(samples - hostIn, 0, fresh);
            copyFloats(w + waiting, hosts[c] + hostIn, available);
            zeroFloats(w + waiting + available, fresh - available);
            const int32_t after = hostIn + fresh;
            const int32_t moved = clampCount(samples - after, 0, nextWaiting);
            copyFloats(buffer, hosts[c] + after, moved);
            zeroFloats(buffer + moved, nextWaiting - moved);
        }
    }

    // Fills the work buffer's input channels for a chunk. The waiting count
    // stays as it is until no more than 16 host samples are left; then it
    // becomes what is left.
    void takeInput(float* work, int32_t chunk)
    {
        const auto latency = static_cast<int32_t>(AM_AudioMan::kBaseLatencySamples);
        const int32_t fresh = chunk - waiting;
        const int32_t leftAfter = samples - hostIn - fresh;
        const int32_t nextWaiting =
            leftAfter <= latency ? clampCount(leftAfter, 0, latency) : waiting;
        takePair(input, work, work + kChunk, kInL, chunk, nextWaiting);
        if (sideChain)
            takePair(side, work + 2 * kChunk, work + 3 * kChunk, kSideL, chunk, nextWaiting);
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
        const float* l = work;
        const float* r = work + kChunk;
        if (output.present())
        {
            float* outL = output.left + hostOut;
            float* outR = output.right + hostOut;
            if (output.single())
                for (int32_t j = 0; j < n; ++j)
                    outL[j] = (l[j] + r[j]) * gains[j];
            else
                for (int32_t j = 0; j < n; ++j)
                {
                    outL[j] = l[j] * gains[j];
                    outR[j] = r[j] * gains[j];
                }
        }
        hostOut += n;
        const int32_t rest = clampCount(chunk - n, 0, kLatencyFloats - pending);
        float* waitL = buffers[kOutL] + pending;
        float* waitR = buffers[kOutR] + pending;
        for (int32_t j = 0; j < rest; ++j)
        {
            waitL[j] = l[n + j] * gains[n + j];
            waitR[j] = r[n + j] * gains[n + j];
        }
        pending += rest;
    }

    // After the chunks: the host input that no chunk took waits for the next
    // block, and a block too short for a chunk is served from the
    // output-latency buffers (zeros where even they run short).
    void finish()
    {
        const int32_t unread = clampCount(samples - hostIn, 0, kLatencyFloats - waiting);
        const ChannelPair* const pairs[2] = {&input, sideChain ? &side : nullptr};
        for (int32_t p = 0; p < 2; ++p)
            for (int32_t c = 0; c < 2; ++c)
            {
                float* buffer = buffers[(p == 0 ? kInL : kSideL) + c] + waiting;
                const ChannelPair* pair = pairs[p];
                if (pair && pair->present())
                    copyFloats(buffer, (c == 0 ? pair->left : pair->right) + hostIn, unread);
                else
                    zeroFloats(buffer, unread);
            }
        waiting += unread;
        hostIn += unread;
        if (hostOut < samples)
            handOutPending(samples - hostOut);
        if (hostOut < samples && output.present())
        {
            zeroFloats(output.left + hostOut, samples - hostOut);
            zeroFloats(output.right + hostOut, samples - hostOut);
        }
    }
};

} // namespace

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
    mainLoop->collectRunList(&mainRecord, 0);
    activeModuleCountdown.store(static_cast<int32_t>(context->sampleRate) >> 4,
                                std::memory_order_relaxed);
}

// ------------------------------------------------------ buffered stereo

void AM_AudioMan::renderBufferedStereo()
{
    static_assert(int32_t{kOutLeft} == int32_t{kOutL} && int32_t{kInLeft} == int32_t{kInL} &&
                      int32_t{kSideLeft} == int32_t{kSideL} &&
                      kLatencyBufferFloats == kLatencyFloats,
                  "the buffered block names the manager's latency buffers");
    AM_ProcessContext* const ctx = context;
    const int32_t samples = blockLength(ctx->numSamples);
    if (stopWatch)
        stopWatch->run(AM_StopWatch::kStart, static_cast<uint64_t>(samples), ctx->sampleRateDouble);
    updateMeters(0, 2, samples);

    // The latency invariant: the two counts add up to 16.
    const auto latency = static_cast<int32_t>(kBaseLatencySamples);
    outputLatencyCount = clampCount(outputLatencyCount, 0, latency);
    if (outputLatencyCount + inputLatencyCount != latency)
        inputLatencyCount = latency - outputLatencyCount;

    const ChannelPair side(ctx->hostSideChains[0], ctx->hostSideChains[1]);
    BufferedBlock block{latencyBuffers,
                        ChannelPair(ctx->hostOutputs[0], ctx->hostOutputs[1]),
                        ChannelPair(ctx->hostInputs[0], ctx->hostInputs[1]),
                        side,
                        side.present() && ctx->workChannelCount >= 4,
                        samples,
                        inputLatencyCount,
                        outputLatencyCount};
    const uint8_t inputChannels = block.sideChain ? 4 : (block.input.present() ? 2 : 0);
    const AM_ProcessFunction process = prepareMainLoopRun(inputChannels);

    float target = mainLoop->getVolume() * 0.01f;
    if (block.output.single())
        target *= 0.5f;
    GainRamp ramp(lastMasterGain, target, samples);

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
        if (zeroTo > inputChannels)
            zeroFloats(work + inputChannels * kChunk, (zeroTo - inputChannels) * kChunk);

        runMainLoopChunk(process, position, chunk);
        AM_denormalFlush(work, (chunk + kChunk) / 4);
        ramp.fill(gains, chunk);
        block.writeChunk(work, gains, chunk);

        endChunk(ctx, chunk / kBlock);
        position += chunk;
    }
    block.finish();

    inputLatencyCount = block.waiting;
    outputLatencyCount = latency - block.waiting;
    lastMasterGain = ramp.gain;
    finishBlock(position, samples);
}

void AM_AudioMan::renderBuffered()
{
    if (!multiChannelWarned)
    {
        multiChannelWarned = true;
        AM_STD::log("AM_AudioMan::renderBuffered renders the first 2 of %d channels per bus",
                    static_cast<int32_t>(descriptor.channelsPerBus));
    }
    renderBufferedStereo();
}

// ------------------------------------------------------------ direct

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
    if (stopWatch)
        stopWatch->run(AM_StopWatch::kStart, static_cast<uint64_t>(samples), ctx->sampleRateDouble);
    const int32_t pairChannels = clampCount(static_cast<int32_t>(descriptor.channelsPerBus), 1, 2);
    updateMeters(0, pairChannels, samples);

    const ChannelPair input(ctx->hostInputs[0], ctx->hostInputs[1]);
    const bool sideChain = ctx->hostSideChains[0] && ctx->workChannelCount >= 4;
    const int32_t copied = (input.present() ? 2 : 0) + (sideChain ? 2 : 0);
    const AM_ProcessFunction process = prepareMainLoopRun(static_cast<uint8_t>(copied));
    const float target = mainLoop->getVolume() * 0.01f;
    const float step = samples > 0 ? (target - lastMasterGain) / static_cast<float>(samples) : 0.0f;
    float gain = lastMasterGain;

    ctx->blocksLeft = static_cast<uint32_t>(samples / kBlock);
    ctx->firstChunk = 1;
    countDownActiveModules(samples);

    float* const work = ctx->workBuffer;
    const int32_t workChannels = static_cast<int32_t>(ctx->workChannelCount);
    const int32_t zeroTo = clampCount(static_cast<int32_t>(outputChannels), 0, workChannels);
    int32_t position = 0;
    while (position < samples)
    {
        const int32_t chunk = samples - position < kChunk ? samples - position : kChunk;
        chunkTransport(ctx, chunk);
        for (int32_t w = 0; w < 2; ++w)
        {
            const float* in = w == 0 ? input.left : input.right;
            if (in)
                copyFloats(work + w * kChunk, in + position, chunk);
            else
                zeroFloats(work + w * kChunk, chunk);
            const float* sideIn =
                ctx->hostSideChains[w] ? ctx->hostSideChains[w] : ctx->hostSideChains[0];
            if (sideChain && sideIn)
                copyFloats(work + (2 + w) * kChunk, sideIn + position, chunk);
        }
        if (zeroTo > copied)
            zeroFloats(work + copied * kChunk, (zeroTo - copied) * kChunk);
        runMainLoopChunk(process, position, chunk);
        bool written = false;
        for (int32_t h = 0; h < pairChannels; ++h)
        {
            float* out = ctx->hostOutputs[h];
            float* channel = work + h * kChunk;
            AM_denormalFlush(channel, chunk / 4);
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
        if (written)
            gain += step * static_cast<float>(chunk);
        endChunk(ctx, chunk / kBlock);
        position += chunk;
    }
    lastMasterGain = target;
    finishBlock(position, samples);
}
