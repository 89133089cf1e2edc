// The audio manager's render entry: the choice of the render path, the
// exclusion of a state being applied, the removal of duplicate notes, the
// multichannel path, reset, and the event queue's neighbours: dispatching
// and re-queueing.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_FloatMode.h"
#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_StopWatch.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace
{

// Samples within which repeated notes of one key count as duplicates.
constexpr uint32_t kDuplicateWindow = 128;
// Note-ons in one block above which the block's totals are logged.
constexpr int32_t kBusyNoteOns = 16;
constexpr size_t kSecondWorkFloatsReset = 128;

bool sameKey(const AM_MidiEvent& a, const AM_MidiEvent& b)
{
    return a.type == AM_MidiEventType::kNote && a.id == b.id && a.field1 == b.field1;
}

// The main loop's own modules (the sequencer, the scope, the delay) start
// again from silence, so that a host restarting its processing, or a preset
// the fade brings in, hears no echo of what played before. The circuits
// below the main loop keep their state (the voices and their notes), and so
// does the parameter manager. At a host's play start (isPlayStartReset) the
// sound passing through the modules runs on without a step.
void resetMainLoopModules(AM_MainLoopCircuit* mainLoop, const AM_ParaMan* paraMan)
{
    for (AM_AudioObject* module = mainLoop->getFirstChildObject(); module;
         module = module->getNextObject())
        if (!module->isCircuit() && module != paraMan)
            module->reset();
}

} // namespace

// ---------------------------------------------------------- entry

void AM_AudioMan::render()
{
    if (getState() != kEngaged || !context || !mainLoop)
        return;
    rendering.store(true, std::memory_order_relaxed);
    // The timer tick never runs here, in non-real-time processing neither:
    // it belongs to the user-interface side, which runs it in every format.
    {
        AM_STD::AudioThreadScope audioThread;
        const AM_STD::FlushDenormalsScope floatMode;
        // A host that renders while the editor or the host loads a preset
        // meets this in normal use (the block waits out the load below),
        // so it is no warning for the user.
        if (isPresetLoading())
            AM_STD::logDebug("ALERT RENDER INTERRUPTS PRESET");
        if (fadeResetRequest)
            restPresetFade();
        if (descriptor.outputBusses > 1)
        {
            renderMultiChannelBlock(true);
            rendering.store(false, std::memory_order_relaxed);
            return;
        }
        swapEventQueues();
        sortEvents();
        removeDuplicateNotes();
        if (isBypassed())
        {
            rendering.store(false, std::memory_order_relaxed);
            return;
        }
#if defined(QXR_HOST_FLOOR)
        // A measuring build (bench/ardour): the period costs the host and the
        // plug-in face alone, the patch renders nothing.
        zeroHostOutputs();
        rendering.store(false, std::memory_order_relaxed);
        return;
#endif
        resetCounter.store(0, std::memory_order_relaxed);
        if (!enterPatch())
        {
            renderWhileLoading();
            rendering.store(false, std::memory_order_relaxed);
            return;
        }
        // No exception may reach the host: a module that fails (an
        // assertion throws after logging) costs this block, which is
        // silence.
        try
        {
            if (bypassEndWaiting)
                endNotesHeldThroughBypass();
            renderPatch();
        }
        catch (...)
        {
            AM_STD::logCurrentException("AM_AudioMan::render");
            silenceBlock();
            requeueEvents(context->numSamples);
            if (stopWatch && stopWatch->isTiming())
                stopWatch->run(AM_StopWatch::kStop, context->numSamples, context->sampleRateDouble);
        }
        leavePatch();
    }
    rendering.store(false, std::memory_order_relaxed);
}

void AM_AudioMan::renderPatch()
{
    if (isMatrixUpdateRequested())
        rebuildModulationRouting();
    loadBlockSettings();
    // The sets made on other threads before this block (a preset loaded, a
    // voice count chosen in the editor) act before the block's events reach
    // the patch, as they came: a note played right after a new voice
    // configuration starts a voice of that configuration instead of one that
    // the configuration's restart then takes away.
    if (paraMan)
        paraMan->takeWaitingSets();
    std::atomic_ref<uint32_t> baseLatencyOption(optionValues[kOptionBaseLatency]);
    const bool baseLatencyOn = baseLatencyOption.load(std::memory_order_relaxed) != 0;
    const uint32_t samples = context->numSamples;
    if (!baseLatencyOn && samples % kBaseLatencySamples == 0)
    {
        renderDirect();
        renderedDirect = true;
    }
    else
    {
        if (!baseLatencyOn)
        {
            // The preference and the editor are served by the next tick, off
            // the audio thread; this block already renders with the latency.
            baseLatencyOption.store(1, std::memory_order_relaxed);
            latencyEmergency.store(true, std::memory_order_release);
            AM_STD::log("resetting base latency pref because num samples = %d",
                        static_cast<int32_t>(samples));
        }
        if (renderedDirect)
            startBufferedAfterDirect();
        if (descriptor.channelsPerBus > 2)
            renderBuffered();
        else
            renderBufferedStereo();
    }
    presetFade();
}

// The direct path hands every sample out in its own block and leaves the
// latency buffers as the last buffered block left them: their waiting
// samples are from before the direct blocks. The buffered path takes over
// as a reset leaves it, with nothing rendered waiting, so the output goes
// on from the direct path's last sample without old audio in between.
void AM_AudioMan::startBufferedAfterDirect()
{
    renderedDirect = false;
    latencyBuffers.clear();
    outputLatencyCount = 0;
    inputLatencyCount = static_cast<int32_t>(kBaseLatencySamples);
}

bool AM_AudioMan::enterPatch()
{
    if (patchDepth > 0)
    {
        ++patchDepth;
        return true;
    }
    // Paired with the loader's raising of presetLoading (and a reset's of
    // patchResets) before it reads patchRunning: one of the two sees the
    // other.
    patchRunning.store(true, std::memory_order_seq_cst);
    if (presetLoading.load(std::memory_order_seq_cst) > 0 ||
        patchResets.load(std::memory_order_seq_cst) > 0)
    {
        patchRunning.store(false, std::memory_order_seq_cst);
        return false;
    }
    patchThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    if (context)
        context->holdPatch(std::this_thread::get_id());
    patchDepth = 1;
    return true;
}

void AM_AudioMan::leavePatch()
{
    if (patchDepth <= 0 || --patchDepth > 0)
        return;
    patchThread.store(std::thread::id(), std::memory_order_relaxed);
    patchRunning.store(false, std::memory_order_seq_cst);
}

void AM_AudioMan::waitForPatch()
{
    if (patchThread.load(std::memory_order_relaxed) == std::this_thread::get_id())
        return;
    while (patchRunning.load(std::memory_order_seq_cst))
        std::this_thread::yield();
}

// The output is what the held preset fade makes of silence: the tail of the
// last output sample. The events are kept as carried over, ahead of those the
// host sends for the next block: those of this block come first in the next
// one, the later ones keep their distance.
void AM_AudioMan::renderWhileLoading()
{
    const uint32_t n = context->numSamples;
    zeroHostOutputs();
    runPresetFade(false);
    carryEvents(n, true);
}

void AM_AudioMan::zeroHostOutputs()
{
    const uint32_t n = context->numSamples;
    for (int32_t c = 0; c < kHostChannels; ++c)
        if (float* out = context->hostOutputs[c])
            std::memset(out, 0, sizeof(float) * n);
}

// After a failed render: every host output of the block is zero and the
// latency buffers and counters of both renderers start afresh. The events of
// the block are not delivered again (some of them may have been).
void AM_AudioMan::silenceBlock()
{
    zeroHostOutputs();
    renderer.reset();
    latencyBuffers.clear();
    outputLatencyCount = 0;
    inputLatencyCount = static_cast<int32_t>(kBaseLatencySamples);
}

// ---------------------------------------------------- duplicate notes

void AM_AudioMan::removeDuplicateNotes()
{
    AM_MidiEvent* const begin = eventQueue.readBegin();
    AM_MidiEvent* const end = eventQueue.readEnd();
    int32_t noteOns = 0;
    int32_t noteOffs = 0;
    for (AM_MidiEvent* e = begin; e != end; ++e)
    {
        if (e->type != AM_MidiEventType::kNote)
            continue;
        if (!(e->field2 > 0.0f))
        {
            ++noteOffs;
            continue;
        }
        ++noteOns;
        int32_t laterOns = 0;
        int32_t laterOffs = 0;
        for (const AM_MidiEvent* f = e + 1; f != end; ++f)
        {
            if (sameKey(*f, *e))
                ++(f->field2 > 0.0f ? laterOns : laterOffs);
            if (f->timestamp - e->timestamp > kDuplicateWindow)
                break;
        }
        if (laterOns < 1 || laterOffs < 2)
            continue;
        const int32_t n = laterOns < laterOffs ? laterOns : laterOffs;
        AM_STD::log("Removing %d duplicate NoteOn/Offs", n);
        int32_t onsLeft = n;
        int32_t offsLeft = n;
        for (AM_MidiEvent* f = e + 1; f != end && (onsLeft > 0 || offsLeft > 0); ++f)
        {
            if (!sameKey(*f, *e))
                continue;
            if (f->field2 > 0.0f && onsLeft > 0)
            {
                f->type = AM_MidiEventType::kRemoved;
                --onsLeft;
            }
            else if (f->field2 == 0.0f && offsLeft > 0)
            {
                f->type = AM_MidiEventType::kRemoved;
                --offsLeft;
            }
        }
    }
    if (noteOns > kBusyNoteOns)
        AM_STD::log("totalNoteOns %d - totalNoteOffs %d", noteOns, noteOffs);
}

// ------------------------------------------------------ multichannel

int32_t AM_AudioMan::renderMultiChannel()
{
    return renderMultiChannelBlock(false);
}

int32_t AM_AudioMan::renderMultiChannelBlock(bool withFade)
{
    // The render entry: nothing below allocates or locks (the event queue's
    // spin flag aside).
    AM_STD::AudioThreadScope audioThread;
    if (getState() != kEngaged || !context || !mainLoop)
        return 0;
    const bool outermost = !rendering.exchange(true, std::memory_order_relaxed);
    swapEventQueues();
    sortEvents();
    int32_t rendered = 0;
    if (isBypassed())
    {
        // The host's buffers stay as they are; the render entry still runs
        // the preset fade.
        if (withFade)
            presetFade();
        if (outermost)
            rendering.store(false, std::memory_order_relaxed);
        return 0;
    }
    resetCounter.store(0, std::memory_order_relaxed);
    if (!enterPatch())
    {
        renderWhileLoading();
        if (outermost)
            rendering.store(false, std::memory_order_relaxed);
        return 0;
    }
    const uint32_t samples = context->numSamples;
    try
    {
        if (bypassEndWaiting)
            endNotesHeldThroughBypass();
        if (isMatrixUpdateRequested())
            rebuildModulationRouting();
        loadBlockSettings();
        stopWatch->run(AM_StopWatch::kStart, samples, context->sampleRateDouble);
        updateMeters(0, 2, static_cast<int32_t>(samples));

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

        rendered = renderer.render(this, context);
        finishBlock(rendered, static_cast<int32_t>(samples));
        if (withFade)
            presetFade();
    }
    catch (...)
    {
        AM_STD::logCurrentException("AM_AudioMan::renderMultiChannel");
        silenceBlock();
        requeueEvents(samples);
        rendered = 0;
        if (stopWatch->isTiming())
            stopWatch->run(AM_StopWatch::kStop, samples, context->sampleRateDouble);
    }
    leavePatch();
    if (outermost)
        rendering.store(false, std::memory_order_relaxed);
    return rendered;
}

void AM_AudioMan::finishBlock(int32_t rendered, int32_t samples, int32_t meterChannels)
{
    std::atomic_ref<float> activity(meters[0]);
    activity.store(activity.load(std::memory_order_relaxed) * 0.97f, std::memory_order_relaxed);
    requeueEvents(static_cast<uint32_t>(rendered > 0 ? rendered : 0));
    updateMeters(1, meterChannels, samples);
    if (paraMan)
    {
        paraMan->checkMeters(samples);
        std::atomic_ref<float>(paraMan->getCoreContextFields().swingLight)
            .store(context->swingLight, std::memory_order_relaxed);
    }
    if (stopWatch)
    {
        stopWatch->run(AM_StopWatch::kStop, static_cast<uint64_t>(samples > 0 ? samples : 0),
                       context->sampleRateDouble);
        if (paraMan)
            paraMan->setCpuLoad(static_cast<float>(stopWatch->getLoad()));
    }
}

void AM_AudioMan::loadBlockSettings()
{
    if (!paraMan)
        return;
    AM_CoreContextFields& fields = paraMan->getCoreContextFields();
    context->swingBase = std::atomic_ref<int32_t>(fields.swingBase).load(std::memory_order_relaxed);
    context->swing = std::atomic_ref<float>(fields.swing).load(std::memory_order_relaxed);
    context->swingTrigger =
        std::atomic_ref<int32_t>(fields.swingTrigger).load(std::memory_order_relaxed);
    context->channelLayout =
        std::atomic_ref<int32_t>(fields.channelLayout).load(std::memory_order_relaxed);
    context->surroundOption =
        std::atomic_ref<int32_t>(fields.surroundOptions).load(std::memory_order_relaxed);
}

// ------------------------------------------------------------ reset

void AM_AudioMan::reset()
{
    // A host that resets (activates) the instance on its other thread while
    // a block renders there: the block's end would overwrite half of what
    // the reset set, and the modules would start afresh in the middle of
    // their work. The reset waits for the block to leave the patch.
    patchResets.fetch_add(1, std::memory_order_seq_cst);
    struct ResetEnd
    {
        std::atomic<int32_t>& resets;
        ~ResetEnd() { resets.fetch_sub(1, std::memory_order_seq_cst); }
    } resetEnd{patchResets};
    if (patchRunning.load(std::memory_order_seq_cst) &&
        patchThread.load(std::memory_order_relaxed) != std::this_thread::get_id())
    {
        AM_STD::log("ALERT! AM_AudioMan::reset while rendering: it waits for the block");
        waitForPatch();
    }
    // The chunks put off ran before the reset.
    {
        const AM_PatchHold hold(context);
        AM_runPendingChunks(context);
    }
    latencyRequest[0].store(1, std::memory_order_relaxed);
    AM_STD::log("AM_AudioMan::reset()");
    // One reset per rendered block does the work, unless the rate moved
    // since the one that did it (a host that sets another rate before it
    // renders again): the modules prepare for the rate in their resets.
    const float rateHz = context ? context->sampleRate : 0.0f;
    const bool done =
        resetCounter.fetch_add(1, std::memory_order_relaxed) != 0 && rateHz == resetRateHz;
    if (done)
        return;
    resetRateHz = rateHz;
    latencyBuffers.clear();
    if (context && context->secondWorkBuffer)
        std::memset(context->secondWorkBuffer, 0, sizeof(float) * kSecondWorkFloatsReset);
    outputLatencyCount = 0;
    inputLatencyCount = static_cast<int32_t>(kBaseLatencySamples);
    for (int32_t bus = 0; bus < AM_MultiChannelRenderer::kBuses; ++bus)
    {
        if (descriptor.channelsPerBus == 1)
            renderer.busChannels[bus] = 1;
        else
            renderer.busChannels[bus] = bus == 0 ? 2 : 0;
    }
    renderer.reset();
    if (mainLoop)
    {
        mainLoop->reset();
        resetMainLoopModules(mainLoop, paraMan);
        lastMasterGain = mainLoop->getVolume() * 0.01f;
    }
    if (latencyReportMask == kReportOnResetNow)
        reportLatencyChange();
}

void AM_AudioMan::hostStoppedProcessing()
{
    if (!paraMan)
        return;
    if (isRendering())
    {
        AM_STD::log("ALERT! AM_AudioMan::hostStoppedProcessing while rendering: the edits wait "
                    "for the next block");
        return;
    }
    silenceMeters();
    paraMan->returnToDirectSets();
}

void AM_AudioMan::resetForPlayStart()
{
    playStartResetting = true;
    reset();
    playStartResetting = false;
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
        // The chunks put off ran before the event.
        AM_runPendingChunks(context);
        first->handleMidiEvent(static_cast<int32_t>(event->type), static_cast<int32_t>(event->id),
                               event->field1, event->field2, static_cast<int32_t>(t - start));
    }
}

void AM_AudioMan::requeueEvents(uint32_t renderedTotal)
{
    carryEvents(renderedTotal, false);
}

void AM_AudioMan::carryEvents(uint32_t consumed, bool keepEarlier)
{
    carriedEvents = 0;
    carriedLatest = 0;
    for (AM_MidiEvent* event = eventQueue.readBegin(); event != eventQueue.readEnd(); ++event)
    {
        if (event->timestamp < consumed && !keepEarlier)
            continue;
        const uint32_t stamp = event->timestamp >= consumed ? event->timestamp - consumed : 0;
        if (!pushEvent(AM_MidiEvent(event->type, event->id, event->field1, event->field2, stamp)))
            continue;
        ++carriedEvents;
        carriedLatest = std::max(carriedLatest, stamp);
    }
    // A full next half makes room without them: placeFreshEvents
    // counts on finding them first.
    if (carriedEvents > 0)
        eventQueue.keepFront();
}

void AM_AudioMan::placeFreshEvents()
{
    const size_t carried = carriedEvents;
    const uint32_t bound = nextBlockEventBound;
    carriedEvents = 0;
    nextBlockEventBound = 0;
    if ((carried == 0 && bound == 0) || carried >= eventQueue.readSize())
        return;
    const uint32_t earliest = carried > 0 ? carriedLatest : 0u;
    const uint32_t last =
        bound > 0 ? std::max(bound - 1, earliest) : std::numeric_limits<uint32_t>::max();
    for (AM_MidiEvent* event = eventQueue.readBegin() + carried; event != eventQueue.readEnd();
         ++event)
        event->timestamp = std::clamp(event->timestamp, earliest, last);
}

std::filesystem::path AM_AudioMan::midiBankCacheFileName()
{
    return std::filesystem::path("Midi.Bank.Cache.txt");
}
