// The chunked multichannel renderer: latency counters, chunk loop, buffer
// copies, the output gain ramp and the transport's bar start.
#include "AudioModulesFrame/engine/AM_MultiChannelRenderer.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ConsoleLine.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace
{

// Indexed by BufferKind, so the order must follow the enumerators.
constexpr const char* kKindNames[] = {"inlatency", "outLatency",     "input",
                                      "output",    "AudioInBuffers", "AudioOutBuffers"};
// Bounds the bar loop of setCurrentQuarter, which runs on the audio thread.
constexpr int32_t kBarStepLimit = 100000;

// Samples a buffer of the kind holds from its channel address on; the host
// buffers are as long as the host block.
int32_t capacityOf(AM_MultiChannelRenderer::BufferKind kind)
{
    switch (kind)
    {
        case AM_MultiChannelRenderer::kInLatency:
        case AM_MultiChannelRenderer::kOutLatency:
            return AM_MultiChannelRenderer::kLatency;
        case AM_MultiChannelRenderer::kAudioInBuffers:
        case AM_MultiChannelRenderer::kAudioOutBuffers:
            return kWorkChannelSamples;
        default:
            // Host buffers carry no length here, so the range check in copyBuffers cannot bound
            // them; callers must derive their counts from the host block.
            return INT_MAX;
    }
}

} // namespace

std::atomic<int32_t> AM_MultiChannelRenderer::traceCounter{AM_MultiChannelRenderer::kTraceRenders};

AM_MultiChannelRenderer::AM_MultiChannelRenderer()
{
    std::memset(&mainLoopRecord, 0, sizeof mainLoopRecord);
    mainLoopRecord.flag = 1;
    mainLoopRecord.fadeTime = AM_CircuitObject::kFadeTimeSeconds;
    mainLoopProcess = nullptr;
    for (int32_t b = 0; b < kBuses; ++b)
        busChannels[b] = b == 0 ? 2 : 0;
    for (int32_t c = 0; c < kChannels; ++c)
        outputMap[c] = static_cast<uint32_t>(c);
    unconsumed = 0;
    inputReadPosition = 0;
    outputWritePosition = 0;
    samplesLeftToProcess = 0;
    // Sets the remaining state: the latency buffers, their counters and the gain.
    reset();
}

void AM_MultiChannelRenderer::reset()
{
    std::memset(inLatency, 0, sizeof inLatency);
    std::memset(outLatency, 0, sizeof outLatency);
    // The two counters must add up to kLatency. Starting with 16 cleared output samples makes the
    // first 16 samples handed out silent, which is the renderer's latency.
    inLatencyCounter = 0;
    outLatencyCounter = kLatency;
    currentGain = -1.0f;
}

int32_t AM_MultiChannelRenderer::traceRendersLeft()
{
    return traceCounter.load(std::memory_order_relaxed);
}

bool AM_MultiChannelRenderer::takeTraceTicket()
{
    // The loop keeps concurrent instances from taking the counter below 0: a failed exchange
    // reloads left and tests it again. The ticket that brings the counter to 0 already returns
    // false.
    int32_t left = traceCounter.load(std::memory_order_relaxed);
    while (left > 0)
    {
        if (traceCounter.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return left - 1 > 0;
    }
    return false;
}

int32_t AM_MultiChannelRenderer::getChunkSize(AM_ProcessContext* context)
{
    // This wipes the previous chunk's output, so that must be handed out first. It is, because a
    // further chunk exists only if at least 16 samples are left, and then the previous one fitted
    // into the host block completely. Only the last chunk can leave a tail.
    if (context->workBuffer && context->workChannelCount > 0)
        std::memset(context->workBuffer, 0,
                    sizeof(float) * kWorkChannelSamples * context->workChannelCount);
    const int32_t left = samplesLeftToProcess;
    // With 100 samples left the chunks are 64 and 32, and 4 samples wait. The render loop calls
    // this with at least 16 left, so the chunk is not 0 and the loop ends.
    const int32_t chunk = left >= kMaxChunk ? kMaxChunk : (left / kLatency) * kLatency;
    inLatencyCounter = 0;
    return chunk;
}

float* AM_MultiChannelRenderer::channelAddress(BufferKind kind, int32_t channel,
                                               AM_ProcessContext* context)
{
    switch (kind)
    {
        case kInLatency:
            return inLatency[channel];
        case kOutLatency:
            return outLatency[channel];
        case kHostInput:
            // A missing host channel gives null before the position is added; copyBuffers skips
            // it.
            return context->hostInputs[channel] ? context->hostInputs[channel] + inputReadPosition
                                                : nullptr;
        case kHostOutput:
            return context->hostOutputs[channel]
                       ? context->hostOutputs[channel] + outputWritePosition
                       : nullptr;
        case kAudioInBuffers:
            if (!context->workBuffer || static_cast<uint32_t>(channel) >= context->workChannelCount)
                return nullptr;
            return context->workBuffer + static_cast<ptrdiff_t>(kWorkChannelSamples) * channel;
        case kAudioOutBuffers:
            // The output side goes through outputMap, so a host channel may take its samples from
            // another work channel. An index beyond the work channels gives null.
            if (!context->workBuffer || outputMap[channel] >= context->workChannelCount)
                return nullptr;
            return context->workBuffer +
                   static_cast<size_t>(kWorkChannelSamples) * outputMap[channel];
    }
    return nullptr;
}

void AM_MultiChannelRenderer::copyBuffers(BufferKind source, int32_t sourceOffset,
                                          BufferKind destination, int32_t count,
                                          AM_ProcessContext* context, int32_t destinationOffset)
{
    if (tracing)
        AM_STD::log("copyBuffers %s + %d to %s + %d, numsamples %d", kKindNames[source],
                    sourceOffset, kKindNames[destination], destinationOffset, count);
    // Ranges that would leave the fixed buffers are never copied.
    const bool fits = count > 0 && sourceOffset >= 0 && destinationOffset >= 0 &&
                      sourceOffset <= capacityOf(source) - count &&
                      destinationOffset <= capacityOf(destination) - count;
    // Hosts may give adjacent channels the same buffer; the first of them is copied and the repeat
    // skipped. Only the directly preceding channel is compared.
    const float* previous = nullptr;
    int32_t channel = 0;
    // The channel index runs on across the buses, so a bus's channels follow those of the bus
    // before it.
    for (int32_t bus = 0; bus < kBuses && channel < kChannels; ++bus)
    {
        for (int32_t k = 0; k < busChannels[bus] && channel < kChannels; ++k, ++channel)
        {
            const float* from = channelAddress(source, channel, context);
            float* to = channelAddress(destination, channel, context);
            if (to)
                to += destinationOffset;
            if (fits && from && to && to != previous)
                std::memmove(to, from + sourceOffset, sizeof(float) * static_cast<size_t>(count));
            previous = to;
        }
    }
    // The positions advance even if the range did not fit or every channel was missing, so the
    // sample accounting does not depend on which host buffers exist.
    if (count > 0 && source == kHostInput)
        inputReadPosition += count;
    if (count > 0 && destination == kHostOutput)
        outputWritePosition += count;
}

int32_t AM_MultiChannelRenderer::render(AM_AudioMan* manager, AM_ProcessContext* context)
{
    tracing = takeTraceTicket();
    // Later sizes rest on both counters being non-negative and adding up to 16. Any other state
    // restarts with the full latency; the buffer contents stay.
    if (inLatencyCounter < 0 || outLatencyCounter < 0 ||
        inLatencyCounter + outLatencyCounter != kLatency)
    {
        inLatencyCounter = 0;
        outLatencyCounter = kLatency;
    }
    const uint32_t requested = context->numSamples;
    // The cap leaves room for adding the latency and a chunk to the length without overflowing an
    // int.
    const int32_t n = requested > static_cast<uint32_t>(INT_MAX - 2 * kMaxChunk)
                          ? INT_MAX - 2 * kMaxChunk
                          : static_cast<int32_t>(requested);
    unconsumed = n;
    inputReadPosition = 0;
    // Rendered samples start behind those still waiting in outLatency; finishBlock fills the gap
    // at the front after the loop.
    outputWritePosition = outLatencyCounter;
    samplesLeftToProcess = inLatencyCounter + n;
    if (tracing)
    {
        AM_STD::log("AM_MultiChannelRenderer::render %d", samplesLeftToProcess);
        AM_STD::log("start inLatencyCounter %d outLatencyCounter %d", inLatencyCounter,
                    outLatencyCounter);
    }

    int32_t total = 0;
    int32_t readyForOutputLatency = 0;
    int32_t lastChunk = 0;
    // For a block of 100 samples after a reset, chunks of 64 and 32 are rendered. The first goes
    // to host samples 16 to 79, 20 samples of the second go to 80 to 99, and 12 wait. finishBlock
    // fills samples 0 to 15, and the counters end at 4 and 12, again 16 together.
    while (samplesLeftToProcess >= kLatency)
    {
        lastChunk = renderChunk(manager, context, n, total, readyForOutputLatency);
        total += lastChunk;
    }
    // This must follow the loop: it needs the last chunk still in the work buffer and the final
    // count of samples left.
    finishBlock(context, n, readyForOutputLatency, lastChunk);

    if (tracing)
        AM_STD::log("post everything inLatencyCounter %d outLatencyCounter %d", inLatencyCounter,
                    outLatencyCounter);
    // The gain comes last so that it also covers the samples taken from outLatency. Those buffers
    // hold unscaled samples, which get the gain of the block that hands them out.
    applyOutputGain(context);
    tracing = false;
    return total;
}

int32_t AM_MultiChannelRenderer::renderChunk(AM_AudioMan* manager, AM_ProcessContext* context,
                                             int32_t n, int32_t total,
                                             int32_t& readyForOutputLatency)
{
    if (tracing)
        AM_STD::log("numSamplesLeftToProcess %d", samplesLeftToProcess);
    const int32_t chunk = getChunkSize(context);
    if (tracing)
        AM_STD::log("chunkSize %d", chunk);
    if (manager)
    {
        // The transport moves and the chunk's events are dispatched before the main loop runs.
        // Events are given as a half-open range counted from the start of the rendered samples: 0
        // to 64, then 64 to 96.
        manager->advanceTransport(chunk);
        manager->dispatchEvents(static_cast<uint32_t>(total), static_cast<uint32_t>(total + chunk));
    }

    // Counts the blocks of this chunk too: with 100 samples left it is 6, and with 36 left it is
    // 2.
    context->blocksLeft = static_cast<uint32_t>(samplesLeftToProcess / kLatency);
    uint32_t firstBlock = 0;
    uint32_t blocks = static_cast<uint32_t>(chunk / kLatency);
    if (mainLoopProcess)
        mainLoopProcess(&firstBlock, &blocks, &mainLoopRecord, context);
    if (tracing)
        AM_STD::log("\nrendered\n");
    // Derived from chunk, because blocks was passed by address to the process function.
    context->runningBlockCounter += chunk / kLatency;

    // What fits goes to the host now; the rest of the chunk waits.
    int32_t k = n - outputWritePosition;
    // k is 0 when waiting output already fills the block, as with 16 samples after a reset; the
    // whole chunk then waits.
    k = k < chunk ? k : chunk;
    if (k > 0)
        copyBuffers(kAudioOutBuffers, 0, kHostOutput, k, context, 0);
    // Overwritten by each chunk, so finishBlock sees the value of the last one.
    readyForOutputLatency = chunk - (k > 0 ? k : 0);
    if (tracing)
        AM_STD::log("numSamplesReadyForOutputLatency %d", readyForOutputLatency);

    unconsumed -= chunk;
    samplesLeftToProcess -= chunk;
    // The next chunk starts where this one ended. setCurrentQuarter also relies on this running
    // position while the host's position stands still.
    context->currentQuarter = context->endQuarter;
    context->clockStepPosition += context->clockStepIncrement;
    context->runningBlockCounter += context->extraBlockIncrement;
    context->firstChunk = 0;
    return chunk;
}

void AM_MultiChannelRenderer::finishBlock(AM_ProcessContext* context, int32_t n,
                                          int32_t readyForOutputLatency, int32_t lastChunk)
{
    if (tracing)
        AM_STD::log("post loop inLatencyCounter %d outLatencyCounter %d", inLatencyCounter,
                    outLatencyCounter);
    // The samples still waiting: after a chunk the counter was 0; without
    // one it already counted the earlier ones, which are part of the rest.
    inLatencyCounter = samplesLeftToProcess;

    // The rendered samples of earlier blocks fill the front of the output.
    outputWritePosition = 0;
    // A block shorter than the waiting output takes only its own length. With 16 waiting and a
    // block of 5, no chunk was rendered, 5 samples go out and 11 stay.
    const int32_t j = n < outLatencyCounter ? n : outLatencyCounter;
    if (j > 0)
        copyBuffers(kOutLatency, 0, kHostOutput, j, context, 0);
    // The remaining samples move to the front, where the next block reads them. Source and
    // destination overlap, hence memmove.
    if (outLatencyCounter > j)
        for (int32_t c = 0; c < kChannels; ++c)
            std::memmove(outLatency[c], outLatency[c] + j,
                         sizeof(float) * static_cast<size_t>(outLatencyCounter - j));
    outLatencyCounter -= j;

    // The tail of the last chunk waits for the next block.
    if (readyForOutputLatency > 0)
    {
        // The tail is the end of the last chunk. If a chunk was rendered, the block was at least
        // as long as the waiting output, so outLatencyCounter is 0 here and the tail of at most 16
        // samples fits.
        copyBuffers(kAudioOutBuffers, lastChunk - readyForOutputLatency, kOutLatency,
                    readyForOutputLatency, context, outLatencyCounter);
        outLatencyCounter += readyForOutputLatency;
    }
}

void AM_MultiChannelRenderer::applyOutputGain(AM_ProcessContext* context)
{
    auto* mainLoop = dynamic_cast<AM_MainLoopCircuit*>(mainLoopRecord.module);
    // Without a main-loop module of this type the target is 0, so the output ramps to silence.
    const float target = mainLoop ? mainLoop->getOutputLevel() * 0.01f : 0.0f;
    if (currentGain < 0.0f)
        currentGain = target;
    const uint32_t n = context->numSamples;
    if (n > 0)
    {
        const float from = currentGain;
        const float delta = target - from;
        const float count = static_cast<float>(n);
        const float* previous = nullptr;
        const int32_t outputs = busChannels[0] < kChannels ? busChannels[0] : kChannels;
        for (int32_t c = 0; c < outputs; ++c)
        {
            float* out = context->hostOutputs[c];
            // A buffer shared by adjacent channels must be scaled once; a second pass would square
            // the gain.
            if (!out || out == previous)
            {
                previous = out;
                continue;
            }
            previous = out;
            // Counting from k + 1 makes the ramp end exactly at the block's end: from 0 to 1 over
            // 4 samples the factors are 0.25, 0.5, 0.75 and 1, and the next block continues from
            // there.
            for (uint32_t k = 0; k < n; ++k)
                out[k] *= from + static_cast<float>(k + 1) * delta / count;
        }
    }
    currentGain = target;
}

// ------------------------------------------------------------ transport

void setCurrentQuarter(AM_ProcessContext* context, double inQuarter, double barStart,
                       uint8_t playing)
{
    if (!context)
        return;
    context->barStartQuarter = barStart;
    bool moved = false;
    // A start of playback counts as a move even if the position is unchanged, so the host's
    // position replaces the one the renderer has advanced.
    if (playing && !context->hostPlaying)
    {
        AM_printLine(
            "HostPlaying changed: inQuarter: %.6f, lastQuarter %.6f currentQuarter %.6f \n",
            inQuarter, context->lastHostQuarter, context->currentQuarter);
        moved = true;
        ++context->hostPlayStarts;
    }
    // Stored after the comparison above, which needs the previous block's state.
    context->hostPlaying = playing;
    // Checked before either branch, so a standing host with an unusable time
    // signature cannot make the bar start infinite or NaN.
    if (!(context->quartersPerBar > 0.0f) || !std::isfinite(context->quartersPerBar))
        context->quartersPerBar = 4.0f;
    const double perBar = context->quartersPerBar;

    if (!moved && inQuarter == context->lastHostQuarter)
    {
        // This replaces the bar start stored above. With 4 quarters per bar, a current quarter of
        // 9.5 gives 8; floor also puts negative positions at or after their bar start, so -1 gives
        // -4.
        context->barStartQuarter = std::floor(context->currentQuarter / perBar) * perBar;
        return;
    }
    context->currentQuarter = inQuarter;
    context->lastHostQuarter = inQuarter;
    // A bar start of 12 with the position at 6 and 4 quarters per bar steps to 8 and then 4. One
    // already at or before the position is kept as given.
    for (int32_t steps = 0; context->barStartQuarter > inQuarter; ++steps)
    {
        // An infinite or extremely large bar start does not shrink when a bar is subtracted, so
        // without the limit the loop would not end.
        if (steps >= kBarStepLimit)
        {
            AM_printLine("setCurrentQuarter - this must be endless");
            AM_printLine("UpBeatQuarter %f", context->barStartQuarter);
            AM_printLine("inQuarter %f", inQuarter);
            AM_printLine("QuartersPerBar %f", perBar);
            break;
        }
        context->barStartQuarter -= perBar;
    }
}
