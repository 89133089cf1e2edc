// The voice circuit's process function: once per chunk it walks its voices,
// carries out the starts, releases and fast releases scheduled at their
// 16-sample blocks, and for every sounding voice (and the current voice)
// ramps the channel controllers, glides, fades, writes the voice sources,
// restores the voice's lane values, applies the circuit's routes and runs
// the modules with that voice's state. Nothing here allocates or locks.
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_FastPaths.h"

#include <algorithm>
#include <xmmintrin.h>

namespace
{

constexpr float kStealFadeStep = 1.0f / 112.0f;
constexpr int32_t kStealFadeBlocks = 28;
constexpr float kReleaseFadeStep = 1.0f / 448.0f;
constexpr int32_t kReleaseFadeBlocks = 111;

// The shared record as voice v runs it: its state, its voice and the
// circuit's inherited bits, the finished flag cleared.
AM_RunRecord voiceRecord(const AM_RunRecord& shared, int32_t v, int32_t strideFloats,
                         uint8_t inherited)
{
    AM_RunRecord run = shared;
    const int32_t offset = v * strideFloats;
    run.state = shared.state ? shared.state + offset : nullptr;
    run.voice = static_cast<uint8_t>(v);
    run.stateOffset = offset;
    run.stateFlags &= ~AM_RunRecord::kVoiceFinished;
    run.inherited = inherited;
    return run;
}

} // namespace

AM_ProcessFunction AM_VoiceCircuit::getProcessFunction(AM_ProcessContext*)
{
    return processVoiceCircuit;
}

void AM_VoiceCircuit::processVoiceCircuit(uint32_t* chunkOffset, uint32_t* chunkLength,
                                          AM_RunRecord* record, AM_ProcessContext* context)
{
    auto* circuit = static_cast<AM_VoiceCircuit*>(record->module);
    if (!circuit || !context || !circuit->data() || *chunkLength == 0)
        return;
    circuit->processChunk(*chunkOffset, *chunkLength, record, context);
}

// ------------------------------------------------------------ the chunk

void AM_VoiceCircuit::processChunk(uint32_t first, uint32_t blocks, AM_RunRecord* record,
                                   AM_ProcessContext* context)
{
    // Another record or context: the patch was laid out anew since.
    if (laterChunkCount > 0 && (record != laterRecord || context != laterContext))
        dropPendingChunks();
    settleFallBacks();
    record->storeStateFlags(record->stateFlags & ~AM_RunRecord::kChunkPutOff);
    // Once a chunk may wait, the next ones may too: all that the check reads
    // changes only through what runs the waiting chunks first.
    if (AM_FastPaths::on(AM_FastPaths::kIdleChunksLater) &&
        (laterChunkCount > 0 ? laterChunkCount < kLaterChunks
                             : restsWholeChunk(static_cast<int32_t>(blocks), context)))
    {
        putChunkOff(first, blocks, record, context);
        record->storeStateFlags(record->stateFlags | AM_RunRecord::kChunkPutOff);
        return;
    }
    if (laterChunkCount > 0)
        runPendingChunks(context);
    runChunk(first, blocks, record, context);
}

void AM_VoiceCircuit::runChunk(uint32_t first, uint32_t blocks, AM_RunRecord* record,
                               AM_ProcessContext* context, bool inRow)
{
    if (auto* circuitState = reinterpret_cast<AM_CircuitState*>(record->state))
    {
        circuitState->chunkLength = blocks;
        circuitState->chunkOffset = first;
    }
    if (!inRow)
    {
        if (AM_CircuitParams* header = getCircuitParams())
            prepareRunEntries(*header);
        planLaterLanes(context);
        beginBatch(record, context);
        if (const AM_CircuitParams* header = getCircuitParams(); header && header->runs)
            planRunSteps(*header, context);
        else
            runStepCount = 0;
    }
    const auto n = static_cast<int32_t>(blocks);
    const int32_t current = context->currentVoice;
    const bool currentValid = current >= 0 && current < kMaxVoices;
    currentVoice = current;

    // In a row no voice plays or starts, and the states chunkVoices tidies
    // were tidied by the row's first chunk: its list is the current voice.
    int32_t list[kMaxVoices];
    int32_t count = 0;
    if (inRow && currentValid)
        list[count++] = current;
    else
        count = chunkVoices(n, current, list);
    if (count == 0)
    {
        if (!currentValid)
        {
            // Repaired first, so that the next chunk renders again.
            context->currentVoice = 0;
            currentVoice = 0;
            AM_ASSERT(false, "somehow no current voice available");
        }
        AM_STD::log("no current Voice %d", current);
        return;
    }

    for (int32_t i = 0; i < count; ++i)
        processVoiceInChunk(list[i], first, blocks, record, context);
    finishDeferredVoices(context);

    const int32_t sounding = countSounding(n);
    context->currentVoice = currentVoice;
    // The editor shows the voice of the last note that started, from the
    // next chunk on: the voices take turns, and a display tied to one
    // voice would stand still while the others play.
    context->shownVoice = static_cast<uint32_t>(currentVoice);
    for (int32_t& v : channelVoice)
        v = -1;
    AM_VoiceSettings& s = settings();
    if (sounding == 0 && s.lastPlaying > 0)
        sendMessage(0, AM_Msg::kNoVoiceSounds, 0, nullptr);
    s.lastPlaying = sounding;
}

int32_t AM_VoiceCircuit::chunkVoices(int32_t n, int32_t current, int32_t* list)
{
    voiceData* const voices = data()->myVoiceData;
    int32_t count = 0;
    // Silent voices that start in the chunk, in voice order; the latest start
    // goes last.
    int32_t starting[kMaxVoices];
    int32_t startingCount = 0;
    int32_t latest = -1;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        voiceData& d = voices[v];
        if (d.chunksTillNextEvent < 0)
            d.chunksTillNextEvent = 0;
        // A fast release whose fade has ended leaves the voice idle.
        if (d.state == voiceData::fastReleasing && d.playing == 0)
        {
            stamp(d);
            d.state = voiceData::idle;
            d.chunksTillNextEvent = voiceData::kIdle;
        }
        if (d.playing >= 1 || v == current)
        {
            list[count++] = v;
            continue;
        }
        if (d.chunksTillNextEvent >= n || d.pendingVelocity <= 0)
        {
            // A start that waits for the fade of the voice's earlier sound
            // keeps counting down when that sound ended first (its envelope
            // done before the fade): else the note would never start.
            if (d.playing == 0 && d.pendingVelocity > 0 &&
                d.chunksTillNextEvent < voiceData::kNothingScheduled)
                d.chunksTillNextEvent -= n;
            continue;
        }
        if (d.playing == 0)
            starting[startingCount++] = v;
        if (latest < 0 || d.chunksTillNextEvent >= voices[latest].chunksTillNextEvent)
            latest = v;
    }
    for (int32_t k = 0; k < startingCount; ++k)
        if (starting[k] != latest)
            list[count++] = starting[k];
    if (latest >= 0)
        list[count++] = latest;
    return count;
}

int32_t AM_VoiceCircuit::countSounding(int32_t n)
{
    int32_t sounding = 0;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        voiceData& d = voice(v);
        if (d.playing == 0)
        {
            d.silentBlocks += n;
        }
        else
        {
            d.silentBlocks = 0;
            ++sounding;
        }
    }
    return sounding;
}

void AM_VoiceCircuit::processVoiceInChunk(int32_t v, uint32_t first, uint32_t blocks,
                                          AM_RunRecord* record, AM_ProcessContext* context)
{
    voiceData& d = voice(v);
    const auto n = static_cast<int32_t>(blocks);
    // Starts, releases and the stuck-voice check stamp ages and send gate
    // events in voice order: the voices before this one finish first.
    if (!mayRunInBatch(v, n))
        finishDeferredVoices(context);
    if (d.state == voiceData::scheduleFastRelease)
    {
        if (d.playing == 2)
            AM_STD::log("ALERT:  myVoiceData[ voice ].state == voiceData::scheduleFastRelease "
                        "while myVoiceData[ voice ].playing == 2");
        else if (d.playing == 0)
            AM_STD::log("ALERT:  myVoiceData[ voice ].state == voiceData::scheduleFastRelease "
                        "while myVoiceData[ voice ].playing == 0");
        stamp(d);
        d.chunksTillNextEvent = voiceData::kAfterFastRelease;
        if (d.playing == 0)
        {
            // Nothing left to fade.
            d.state = voiceData::idle;
            d.chunksTillNextEvent = voiceData::kIdle;
        }
        else
        {
            d.playing = 2;
            d.fadeStep = kStealFadeStep;
            d.fadeLength = kStealFadeBlocks;
            sendGate(v, AM_GateEvent::kFastRelease, 0.0f, d.pitch1, context);
            d.state = voiceData::fastReleasing;
        }
    }

    const int32_t e = d.chunksTillNextEvent < 0 ? 0 : d.chunksTillNextEvent;
    if (e < n)
    {
        if (e > 0)
        {
            if (d.playing >= 1)
                processVoice(v, first, static_cast<uint32_t>(e), record, context, false,
                             v == currentVoice);
            else if (v == currentVoice)
                processVoice(v, first, static_cast<uint32_t>(e), record, context, true, true);
            finishDeferredVoices(context);
        }
        context->gateBlock = first + static_cast<uint32_t>(e);
        runScheduledChange(v, e, context);
        processVoice(v, first + static_cast<uint32_t>(e), static_cast<uint32_t>(n - e), record,
                     context, d.state == voiceData::idle, v == currentVoice);
        d.tie = 0;
    }
    else if (d.playing == 0)
    {
        if (v == currentVoice)
            processVoice(v, first, blocks, record, context, true, true);
    }
    else
    {
        checkStuckVoice(v);
        if (d.playing == 1 && d.state == voiceData::idle)
            AM_STD::log("ALERT! Playing is 1 but voice %d is idle", v);
        processVoice(v, first, blocks, record, context, d.state == voiceData::idle,
                     v == currentVoice);
    }
    if (d.chunksTillNextEvent < voiceData::kNothingScheduled)
        d.chunksTillNextEvent -= n;
}

// The change scheduled for block e of the chunk: a start, a release, or the
// end of a voice's life.
void AM_VoiceCircuit::runScheduledChange(int32_t v, int32_t e, AM_ProcessContext* context)
{
    voiceData& d = voice(v);
    stamp(d);
    const int32_t previous = d.state;
    switch (previous)
    {
        case voiceData::startScheduled:
            if (d.pendingVelocity >= 1)
            {
                startVoice(v, e, context);
                return;
            }
            d.state = voiceData::idle;
            break;
        case voiceData::releaseScheduled:
            d.state = voiceData::released;
            break;
        case voiceData::released:
        case voiceData::fastReleasing:
            d.state = voiceData::idle;
            break;
        case voiceData::scheduleFastRelease:
            d.state = voiceData::fastReleasing;
            break;
        default:
            break;
    }
    if (d.state == voiceData::idle)
    {
        d.playing = 0;
        d.pendingVelocity = 0;
        d.chunksTillNextEvent = voiceData::kIdle;
        return;
    }
    if (previous == voiceData::releaseScheduled && d.playing == 1)
    {
        d.fadeStep = kReleaseFadeStep;
        d.fadeLength = kReleaseFadeBlocks;
        sendGate(v, AM_GateEvent::kRelease, 0.0f, d.pitch1, context);
    }
    d.chunksTillNextEvent = voiceData::kAfterRelease;
}

void AM_VoiceCircuit::startVoice(int32_t v, int32_t e, AM_ProcessContext* context)
{
    voiceData& d = voice(v);
    AM_VoiceSettings& s = settings();
    const float pitch1 = notePitch(v, d.pendingKey1, d.pendingChannel);
    const float pitch2 = notePitch(v, d.pendingKey2, d.pendingChannel);
    const float velocity = static_cast<float>(d.pendingVelocity) / 127.0f;

    const bool stillSounds =
        (d.playing == 1 && !s.continuousEnv) || (d.playing == 2 && d.fadeLength > 2);
    if (stillSounds && !d.tie)
    {
        // The earlier sound fades out first; the start waits for its end.
        if (d.playing != 2)
        {
            d.playing = 2;
            d.fadeStep = kStealFadeStep;
            d.fadeLength = kStealFadeBlocks;
            sendGate(v, AM_GateEvent::kFastRelease, 0.0f, d.pitch1, context);
            d.chunksTillNextEvent = e + kStealFadeBlocks;
        }
        else
        {
            d.chunksTillNextEvent = e + d.fadeLength;
        }
        return;
    }

    const int32_t kind = s.continuousEnv && d.playing >= 1 && !d.fullReset ? AM_GateEvent::kContinue
                                                                           : AM_GateEvent::kStart;
    d.fullReset = 0;
    d.channel = d.pendingChannel & 15;
    d.stackIndex = d.pendingOrder;
    d.key1 = d.pendingKey1;
    d.key2 = d.pendingKey2;
    d.duoKeys[0] = d.key1;
    d.duoKeys[1] = d.key2;
    d.pitch1 = pitch1;
    d.pitch2 = pitch2;
    ChannelData& ch = channels[d.channel];
    if (!d.tie)
    {
        d.velocity = velocity;
        for (int32_t k = 0; k < 4; ++k)
        {
            d.controllerSteps[k] = 0.0f;
            d.controllers[k] = ch.controllers[k];
        }
        if (kind == AM_GateEvent::kStart)
        {
            for (int32_t l = laterLanesFrom(); l < voiceData::kLanes; ++l)
                d.savedLanes[l] = 0.0f;
            d.laneReset = 1;
        }
    }
    d.pressure = ch.pressure[(s.priority == kHighest ? d.key2 : d.key1) & 127];
    d.gain = 1.0f;
    d.fadeStep = 0.0f;
    d.fadeLength = voiceData::kNoFade;
    d.playing = 1;
    if (d.stackIndex == 0 || isMonoMode())
        alternateValue = -alternateValue;
    d.alternate = alternateValue;
    d.random = 2.0f * noise.next() - 3.0f;
    // The spread is that of the stack the patch asks for: when the voices
    // cut the stack short, its voices keep their places in it (two of a
    // stack of three sit at the top and the middle).
    const int32_t stack = s.voiceStack;
    d.stackSpread =
        stack <= 1 ? 1.0f : 1.0f - 2.0f * static_cast<float>(d.stackIndex) / (stack - 1);

    startGlide(d, ch, pitch1, pitch2);

    if (!d.tie)
        sendGate(v, kind, velocity, pitch1, context);
    if (d.stackIndex == 0 || isPolyMode())
        currentVoice = v;
    ch.lastVoice = v;
    d.state = voiceData::held;
    d.chunksTillNextEvent = voiceData::kAfterStart;
    d.startBlock = static_cast<int32_t>(context->runningBlockCounter + e);
    if (d.releasePending)
    {
        d.state = voiceData::releaseScheduled;
        d.chunksTillNextEvent = e + (d.releaseDelay > 4 ? d.releaseDelay : 4);
        d.pendingVelocity = 0;
        d.age = 0;
        d.releasePending = 0;
    }
}

// Where a started note's glide begins: in legato the first note of a phrase
// does not glide; every other note glides from the channel's last pitch,
// over the share of the interval that GlideRange gives.
void AM_VoiceCircuit::startGlide(voiceData& d, ChannelData& ch, float pitch1, float pitch2)
{
    const AM_VoiceSettings& s = settings();
    if (s.internalMode == kLegato && !d.tie)
    {
        d.glideStart[0] = pitch1;
        d.glideStart[1] = pitch2;
        d.glideProgress[0] = d.glideProgress[1] = 1.0f;
        ch.lastPitch[0] = pitch1;
        ch.lastPitch[1] = pitch2;
    }
    else
    {
        const float share = 1.0f - s.glideRange / 100.0f;
        d.glideStart[0] = ch.lastPitch[0] + (pitch1 - ch.lastPitch[0]) * share;
        d.glideStart[1] = ch.lastPitch[1] + (pitch2 - ch.lastPitch[1]) * share;
        d.glideProgress[0] = d.glideProgress[1] = 0.0f;
    }
}

// ------------------------------------------------------------ one voice

void AM_VoiceCircuit::processVoice(int32_t v, uint32_t first, uint32_t blocks, AM_RunRecord* record,
                                   AM_ProcessContext* context, bool idle, bool current)
{
    if (blocks == 0)
        return;
    keepWaitingLanes(context);
    voiceData& d = voice(v);
    AM_VoiceSettings& s = settings();
    AM_CircuitParams* header = getCircuitParams();
    const uint32_t last = lastModIndex(first, blocks);

    if (s.internalMode == kDuo && !idle)
        followDuoKeys(v);
    rampControllers(d, first, blocks, context);

    restoreLaterLanes(d, first, last, context);
    if (header)
        applyMatrixSlots(context, header->circuitIndex, first, blocks);

    context->currentKey = d.key1;
    context->currentVelocity = static_cast<int32_t>(d.velocity * 127.0f);
    float oldProgress[2] = {d.glideProgress[0], d.glideProgress[1]};
    if (!idle)
        advanceGlide(d, v, blocks, context, oldProgress);
    writeVoiceSources(d, first, blocks, context, oldProgress);

    bool audible = d.playing >= 1;
    if (d.fadeLength < voiceData::kNoFade)
    {
        d.fadeLength -= static_cast<int32_t>(blocks);
        if (d.fadeLength <= 0)
        {
            d.fadeLength = 0;
            d.fadeStep = 0.0f;
            d.gain = 0.0f;
            audible = false;
            if (d.playing == 2)
                d.playing = 0;
        }
    }
    if (v < kContextVoices)
        context->voiceAudible[v] = audible ? 1 : 0;
    markOwnLanesActive(audible, context);

    const ChildrenRun run = runChildren(v, first, blocks, record, context, idle, current, 0);
    if (run.deferredAt >= 0)
    {
        deferVoice(v, first, blocks, idle, current, run, context);
        return;
    }
    endVoice(v, first, blocks, context, run.finished);
}

void AM_VoiceCircuit::endVoice(int32_t v, uint32_t first, uint32_t blocks,
                               AM_ProcessContext* context, bool finished)
{
    voiceData& d = voice(v);
    AM_CircuitParams* header = getCircuitParams();
    const uint32_t last = lastModIndex(first, blocks);
    if (finished)
    {
        d.playing = 0;
        stamp(d);
        if (d.state == voiceData::released || d.state == voiceData::fastReleasing)
        {
            d.state = voiceData::idle;
            d.pendingVelocity = 0;
            d.chunksTillNextEvent = voiceData::kIdle;
        }
    }
    if (header)
        restoreMatrixSlots(context, header->circuitIndex);

    if (const float* values = context->modValues)
    {
        // The last values of the lanes that come back in the voice's next
        // chunk (restoreLaterLanes): those after its own sources.
        const uint32_t total = std::min(context->modSourceCount, uint32_t{voiceData::kLanes});
        auto l = static_cast<uint32_t>(laterLanesFrom());
        const float* from = values + static_cast<size_t>(l) * kModValuesPerChunk + last;
        // Four lanes' last values at a time (a lane's values lie together).
        for (; l + 4 <= total; l += 4, from += 4 * static_cast<ptrdiff_t>(kModValuesPerChunk))
            _mm_storeu_ps(d.savedLanes + l,
                          _mm_setr_ps(from[0], from[kModValuesPerChunk],
                                      from[2 * static_cast<ptrdiff_t>(kModValuesPerChunk)],
                                      from[3 * static_cast<ptrdiff_t>(kModValuesPerChunk)]));
        for (; l < total; ++l, from += kModValuesPerChunk)
            d.savedLanes[l] = *from;
    }
    d.laneReset = 0;
}

void AM_VoiceCircuit::followDuoKeys(int32_t v)
{
    voiceData& d = voice(v);
    int32_t lowest = 0;
    int32_t highest = 0;
    if (!keyRange(d.channel, &lowest, &highest))
        return;
    if (lowest == d.duoKeys[0] && highest == d.duoKeys[1])
        return;
    const ChannelData& ch = channels[d.channel & 15];
    const float share = 1.0f - settings().glideRange / 100.0f;
    if (lowest != d.duoKeys[0])
    {
        d.key1 = lowest;
        d.pitch1 = notePitch(v, lowest, d.channel);
        d.glideStart[0] = ch.lastPitch[0] + (d.pitch1 - ch.lastPitch[0]) * share;
        d.glideProgress[0] = 0.0f;
    }
    if (highest != d.duoKeys[1])
    {
        d.key2 = highest;
        d.pitch2 = notePitch(v, highest, d.channel);
        d.glideStart[1] = ch.lastPitch[1] + (d.pitch2 - ch.lastPitch[1]) * share;
        d.glideProgress[1] = 0.0f;
    }
    d.duoKeys[0] = lowest;
    d.duoKeys[1] = highest;
}

void AM_VoiceCircuit::prepareRunEntries(const AM_CircuitParams& header)
{
    const uint32_t order =
        header.orderLength < header.runCount ? header.orderLength : header.runCount;
    const uint32_t count = order < kRunEntries ? order : kRunEntries;
    const uint32_t epoch = useEpoch();
    // Read before the check: a change during it moves the epoch past this.
    const uint32_t layout = layoutEpoch();
    const bool layoutHeld =
        entriesLayoutEpoch == layout && AM_FastPaths::on(AM_FastPaths::kRunEntriesKept);
    if (entriesHeader == &header && entriesRunCount == header.runCount &&
        entriesUseEpoch == epoch &&
        (layoutHeld ? count == runEntryCount : runEntriesHold(header, count)))
    {
        entriesLayoutEpoch = layout;
        return;
    }
    runEntryCount = 0;
    for (uint32_t i = 0; i < count; ++i)
        runEntries[i] = runEntry(header, i);
    runEntryCount = count;
    ++entriesMade;
    entriesPlan = planBatch(header);
    entriesHeader = &header;
    entriesRunCount = header.runCount;
    entriesUseEpoch = epoch;
    entriesLayoutEpoch = layout;
}

bool AM_VoiceCircuit::runEntriesHold(const AM_CircuitParams& header, uint32_t count) const
{
    if (count != runEntryCount)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const RunEntry& entry = runEntries[i];
        if (entry.index != header.runOrder[i])
            return false;
        if (entry.index >= header.runCount)
            continue;
        const AM_AudioObject* module = header.runs[entry.index].module;
        if (module != entry.module)
            return false;
        if (module &&
            (module->getKind() != entry.kind || module->getVoiceStride() != entry.voiceStride ||
             module->getModulationOutputs() != entry.modOutputs ||
             module->getFirstModulationOutput() != entry.firstOutput))
            return false;
    }
    return true;
}

AM_VoiceCircuit::RunEntry AM_VoiceCircuit::runEntry(const AM_CircuitParams& header,
                                                    uint32_t i) const
{
    if (i < runEntryCount)
        return runEntries[i];
    RunEntry entry{};
    entry.index = header.runOrder[i];
    if (entry.index >= header.runCount)
        return entry;
    AM_AudioObject* module = header.runs[entry.index].module;
    entry.module = module;
    if (!module)
        return entry;
    entry.kind = module->getKind();
    entry.voiceStride = module->getVoiceStride();
    entry.modOutputs = module->getModulationOutputs();
    entry.strideFloats = module->getVoiceStride() / 4;
    entry.alwaysActive = module->hasKind(AM_Kind::kAlwaysActive);
    entry.throughCircuit = !module->isCircuit() && module->isUsed();
    entry.copiesAll = module->hasKind(AM_Kind::kCopiesAllModSources);
    entry.firstOutput = module->getFirstModulationOutput();
    entry.outputs = module->hasModulationOutputs() ? module->getModulationOutputs() : 0;
    if (entry.outputs > 0)
    {
        const int64_t end = int64_t{entry.firstOutput} + entry.outputs;
        entry.publishFrom = std::max(entry.firstOutput, 0);
        entry.publishEnd = static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX));
    }
    return entry;
}

void AM_VoiceCircuit::planRunSteps(const AM_CircuitParams& header, const AM_ProcessContext* context)
{
    const auto lanes =
        static_cast<int32_t>(std::min(context->modSourceCount, static_cast<uint32_t>(INT32_MAX)));
    // Kept from the last chunk while the entries, the run list, the batch
    // position and the bus's lanes are the ones the steps were made for.
    if (stepsEntries == entriesMade && stepsRuns == header.runs &&
        stepsBatchPosition == batchPosition && stepsLanes == lanes)
        return;
    stepsEntries = entriesMade;
    stepsRuns = header.runs;
    stepsBatchPosition = batchPosition;
    stepsLanes = lanes;
    uint32_t count = 0;
    for (; count < runEntryCount; ++count)
    {
        const RunEntry& entry = runEntries[count];
        if (entry.index >= header.runCount)
            break;
        RunStep& step = runSteps[count];
        step = RunStep{};
        if (!entry.module || entry.throughCircuit || entry.copiesAll ||
            static_cast<int32_t>(count) == batchPosition)
            continue;
        step.shared = &header.runs[entry.index];
        step.strideFloats = entry.strideFloats;
        step.alwaysActive = entry.alwaysActive;
        const int32_t end = std::min(entry.publishEnd, lanes);
        step.publishFrom = entry.publishFrom;
        step.publishCount =
            entry.outputs > 0 && end > entry.publishFrom ? end - entry.publishFrom : 0;
    }
    runStepCount = count;
}

inline bool AM_VoiceCircuit::runStep(const RunStep& step, int32_t v, uint32_t first,
                                     uint32_t blocks, uint32_t last, uint8_t inherited,
                                     AM_ProcessContext* context, bool current)
{
    AM_RunRecord* const shared = step.shared;
    AM_RunRecord run = voiceRecord(*shared, v, step.strideFloats, inherited);
    uint32_t chunkOffset = first;
    uint32_t chunkLength = blocks;
    run.process(&chunkOffset, &chunkLength, &run, context);
    const float* values = context->modValues;
    float* const now = context->modCurrentValues;
    if (step.publishCount > 0 && values && now)
    {
        // The outputs' last values, lane after lane; a lane its source left
        // unwritten is reported (and published as 0) by the general form.
        const float* from =
            values + static_cast<size_t>(step.publishFrom) * kModValuesPerChunk + last;
        const int32_t end = step.publishFrom + step.publishCount;
        for (int32_t l = step.publishFrom; l < end; ++l, from += kModValuesPerChunk)
        {
            const float value = *from;
            if (value == kUnwrittenModValue)
                publishModOutputs(context, run.module, l, 1, first, blocks);
            else
                now[l] = value;
        }
    }
    if (current)
    {
        shared->storeStateFlags(run.stateFlags & ~AM_RunRecord::kVoiceFinished);
        shared->fading = run.fading;
        shared->fadePosition = run.fadePosition;
    }
    return (run.stateFlags & AM_RunRecord::kVoiceFinished) != 0;
}

// Runs the modules for voice v with that voice's state, from run-order
// position `from` on. At the batch module the voice may start to wait: the
// run stops there and tells where; else the voices waiting before it are
// finished first.
AM_VoiceCircuit::ChildrenRun AM_VoiceCircuit::runChildren(int32_t v, uint32_t first,
                                                          uint32_t blocks, AM_RunRecord* record,
                                                          AM_ProcessContext* context, bool idle,
                                                          bool current, uint32_t from)
{
    ChildrenRun result{false, -1};
    AM_CircuitParams* header = getCircuitParams();
    if (!header || !header->runs)
        return result;
    bool& finished = result.finished;
    // What holds for the whole run: the run list, the chunk's entries and
    // the batch position change only between chunks.
    AM_RunRecord* const runs = header->runs;
    const uint32_t runCount = header->runCount;
    const uint32_t order = header->orderLength < runCount ? header->orderLength : runCount;
    const uint32_t tableCount = runEntryCount;
    const auto batchAt = static_cast<uint32_t>(batchPosition); // -1: past every position
    RunEntry looked; // an entry past the chunk's table, assigned where needed
    const uint32_t last = lastModIndex(first, blocks);
    const uint8_t inherited = record->inherited;
    for (uint32_t i = from; i < order; ++i)
    {
        if (i < runStepCount)
        {
            const RunStep& step = runSteps[i];
            AM_RunRecord* const shared = step.shared;
            if (shared && (!idle || step.alwaysActive) && !shared->fading &&
                (shared->stateFlags & 1u) && shared->process)
            {
                finished |= runStep(step, v, first, blocks, last, inherited, context, current);
                continue;
            }
        }
        const RunEntry& entry = i < tableCount ? runEntries[i] : (looked = runEntry(*header, i));
        if (entry.index >= runCount)
            break;
        AM_RunRecord* shared = &runs[entry.index];
        AM_AudioObject* module = entry.module;
        const bool atBatch = i == batchAt;
        if (!module || (idle && !entry.alwaysActive))
        {
            if (atBatch)
                joinDeferredVoices(v, first, last, context);
            continue;
        }
        AM_RunRecord run = voiceRecord(*shared, v, entry.strideFloats, record->inherited);
        uint32_t chunkOffset = first;
        uint32_t chunkLength = blocks;
        if (atBatch && tryDefer(entry, run, &chunkOffset, &chunkLength, context))
        {
            finished = finished || (run.stateFlags & AM_RunRecord::kVoiceFinished) != 0;
            if (current)
                shared->storeStateFlags(run.stateFlags & ~(AM_RunRecord::kVoiceFinished |
                                                           AM_RunRecord::kVoiceDeferred));
            result.deferredAt = static_cast<int32_t>(i);
            return result;
        }
        if (atBatch)
            joinDeferredVoices(v, first, last, context);
        if (entry.throughCircuit)
        {
            runModule(this, &chunkOffset, &chunkLength, &run, context);
        }
        else if (run.fading)
        {
            runModuleFading(&chunkOffset, &chunkLength, &run, context);
            publishEntry(context, entry, first, blocks);
        }
        else if (run.stateFlags & 1u)
        {
            if (run.process)
                run.process(&chunkOffset, &chunkLength, &run, context);
            if (entry.copiesAll || entry.outputs > 0)
                publishEntry(context, entry, first, blocks);
        }
        if (run.stateFlags & AM_RunRecord::kVoiceFinished)
            finished = true;
        if (current)
        {
            shared->storeStateFlags(run.stateFlags & ~AM_RunRecord::kVoiceFinished);
            shared->fading = run.fading;
            shared->fadePosition = run.fadePosition;
        }
    }
    return result;
}
