// The audio manager's multichannel render path, its per-chunk transport and
// its event queue's neighbours: dispatching and re-queueing.
#include "AudioModulesFrame/AM_AudioManager.h"

#include "AudioModulesFrame/AM_AudioThread.h"
#include "AudioModulesFrame/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/AM_ParaMan.h"
#include "AudioModulesFrame/AM_ProcessContext.h"
#include "AudioModulesFrame/AM_STD_Guard.h"
#include "AudioModulesFrame/AM_STD_Log.h"
#include "AudioModulesFrame/AM_StopWatch.h"

#include <atomic>

int32_t AM_AudioMan::renderMultiChannel()
{
    // The render entry: nothing below allocates or locks (the event queue's
    // spin flag aside).
    AM_STD::AudioThreadScope audioThread;
    if (getState() != kEngaged || !context || !mainLoop)
        return 0;
    rendering.store(true, std::memory_order_relaxed);
    swapEventQueues();
    sortEvents();
    stopWatch->run(AM_StopWatch::kStart, context->numSamples, context->sampleRateDouble);

    AM_RunRecord& record = renderer.mainLoopRecord;
    record.state = mainLoop->getInstanceState(0);
    record.parameters = mainLoop->getParameterBlock();
    record.module = mainLoop;
    record.inputChannel = 0;
    record.outputChannel = 0;
    record.inherited = 2;
    record.stateFlags = 3;
    renderer.mainLoopProcess = mainLoop->getProcessFunction(context);
    record.process = renderer.mainLoopProcess;
    int32_t rendered = 0;

    // No exception may reach the host: a module that fails (an assertion
    // throws after logging) costs this block, which is silence.
    try
    {
        rendered = renderer.render(this, context);
        std::atomic_ref<float> activity(meters[0]);
        activity.store(activity.load(std::memory_order_relaxed) * 0.97f, std::memory_order_relaxed);
        requeueEvents(static_cast<uint32_t>(rendered));
        if (paraMan)
            paraMan->checkMeters(static_cast<int32_t>(context->numSamples));
    }
    catch (...)
    {
        AM_STD::logCurrentException("AM_AudioMan::renderMultiChannel");
        silenceBlock();
        requeueEvents(context->numSamples);
        rendered = 0;
    }

    rendering.store(false, std::memory_order_relaxed);
    stopWatch->run(AM_StopWatch::kStop, context->numSamples, context->sampleRateDouble);
    if (paraMan)
        paraMan->setCpuLoad(static_cast<float>(stopWatch->getLoad()));
    return rendered;
}

// After a failed render: every host output of the block is zero and the
// renderer's latency buffers and counters start afresh. The events of the
// block are not delivered again (some of them may have been).
void AM_AudioMan::silenceBlock()
{
    const uint32_t n = context->numSamples;
    for (int32_t c = 0; c < kHostChannels; ++c)
        if (float* out = context->hostOutputs[c])
            for (uint32_t k = 0; k < n; ++k)
                out[k] = 0.0f;
    renderer.reset();
}

void AM_AudioMan::advanceTransport(int32_t samples)
{
    if (!context)
        return;
    const double quarter = context->currentQuarter;
    const double tempo = context->tempo;
    if (tempo < kSlowTempo)
    {
        if (!slowTempoReported)
            AM_STD::log("bpm < 10.0 - %f", tempo);
        slowTempoReported = true;
    }
    else
    {
        slowTempoReported = false;
    }
    const double barEnd = context->hostPlaying ? static_cast<double>(context->quartersPerBar) +
                                                     context->barStartQuarter
                                               : quarter + 16.0;
    const double seconds = static_cast<double>(samples) * context->secondsPerSample;
    const double quarters = tempo / 60.0 * seconds;
    context->endQuarter = quarter + quarters;
    context->barCrossed = barEnd <= quarter + quarters ? 1 : 0;
    context->clockStepPosition = quarter;
    context->clockStepIncrement = quarters;
}

// ---------------------------------------------------------- events

void AM_AudioMan::dispatchEvents(uint32_t start, uint32_t end)
{
    AM_MidiEventChain* first = getNextMidi();
    if (!first)
        return;
    for (AM_MidiEvent* event = eventQueue.readBegin(); event != eventQueue.readEnd(); ++event)
    {
        const uint32_t t = event->timestamp;
        if (t < start || t >= end)
            continue;
        first->handleMidiEvent(static_cast<int32_t>(event->type), static_cast<int32_t>(event->id),
                               event->field1, event->field2, static_cast<int32_t>(t - start));
    }
}

void AM_AudioMan::requeueEvents(uint32_t renderedTotal)
{
    for (AM_MidiEvent* event = eventQueue.readBegin(); event != eventQueue.readEnd(); ++event)
    {
        if (event->timestamp < renderedTotal)
            continue;
        pushEvent(AM_MidiEvent(event->type, event->id, event->field1, event->field2,
                               event->timestamp - renderedTotal));
    }
}

std::filesystem::path AM_AudioMan::midiBankCacheFileName()
{
    return std::filesystem::path("Midi.Bank.Cache.txt");
}
