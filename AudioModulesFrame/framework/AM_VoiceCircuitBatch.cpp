// The voice circuit's batches: a module with a batch face (AM_VoiceBatch)
// computes the voices of a chunk together. Each voice runs its modules up to
// that module; there it waits, and the circuit keeps the modulation bus as
// the voice left it. When the voices are finished (before anything that
// must happen in voice order, and at the end of the chunk) the module
// computes them all, and each voice in turn gets its bus back, receives the
// module's outputs and runs the modules after it and the end of its
// processing, as it would have without the batch.
//
// Why the sound stays the same: the lanes written by the batch module and
// the modules after it ("batch lanes") are never taken back, so they are
// written in voice order as before; every other lane (its values, its
// current value and its activity word, which envelopes set for the voice
// mixers) is written only before the batch module, and a voice's snapshot
// holds the latest such write of every voice up to it (taken only when
// another voice is about to write the bus: the last voice to wait keeps its
// lanes in the bus). A voice that is not the last to finish runs on its
// snapshot itself, as the bus (the context points at it while the voice
// finishes), with the batch lanes carried over from the voice before; the
// last one gets its lanes back into the bus, which then holds what it would
// have held without the batch. The batch lanes' values from before the
// batch are in the bus until the next voice to start writes it; from then on
// they are in the snapshot of the voice that waited last (carrySlot). A
// batch lane in use comes back to each voice over its stretch when the voice
// starts (restoreLaterLanes), so it does again when the voice takes the
// batch lanes of the voice before. Voice starts, releases and the
// stuck-voice check (which stamp ages and send gate events that the later
// modules of earlier voices must not see early) finish the waiting voices
// first, and so does a voice that cannot wait.
// Routes, which read the bus before the voice's modules run, turn batches off.
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <xmmintrin.h>

namespace
{

// The bus's lanes as bits. Batches run only with at most 48 lanes (see
// beginBatch).
uint64_t busLanes(const AM_ProcessContext* context)
{
    const uint32_t lanes = std::min(context->modSourceCount, uint32_t{voiceData::kLanes});
    return (uint64_t{1} << lanes) - 1u;
}

} // namespace

void AM_VoiceBatch::deferThroughRecord(uint32_t* chunkOffset, uint32_t* chunkLength,
                                       AM_RunRecord* record, AM_ProcessContext* context)
{
    if (!record || !record->module)
        return;
    // Only a call the batch has taken waits: without a face (a module that
    // stopped offering one) the circuit runs the module itself.
    AM_VoiceBatch* batch = record->module->getVoiceBatch();
    if (!batch)
        return;
    batch->deferVoice(chunkOffset, chunkLength, record, context);
    record->stateFlags |= AM_RunRecord::kVoiceDeferred;
}

void AM_VoiceCircuit::beginBatch(AM_RunRecord* record, AM_ProcessContext* context)
{
    chunkRecord = record;
    batchModule = nullptr;
    batch = nullptr;
    batchPosition = -1;
    batchLanes = 0;
    deferredCount = 0;
    laneOwner = -1;
    carrySlot = -1;
    AM_CircuitParams* header = getCircuitParams();
    if (!header || !header->runs || !context || !context->modValues ||
        context->modSourceCount > static_cast<uint32_t>(voiceData::kLanes))
        return;
    const uint32_t circuit = header->circuitIndex;
    if (context->matrixSlotCount > 0 && context->applyCounts && circuit < context->circuitCount &&
        context->applyCounts[circuit] > 0)
        return;
    // The plan made with the chunk's entries, unless the run order is longer
    // than the entries.
    const uint32_t order =
        header->orderLength < header->runCount ? header->orderLength : header->runCount;
    const BatchPlan plan = order == runEntryCount ? entriesPlan : planBatch(*header);
    if (plan.position < 0)
        return;
    batchModule = header->runs[header->runOrder[plan.position]].module;
    batch = batchModule->getVoiceBatch();
    if (!batch)
    {
        // The module no longer offers its face: the chunk runs voice by voice.
        batchModule = nullptr;
        return;
    }
    batchPosition = plan.position;
    batchLanes = plan.lanes;
    batch->beginChunk();
}

AM_VoiceCircuit::BatchPlan AM_VoiceCircuit::planBatch(const AM_CircuitParams& header) const
{
    const BatchPlan none{-1, 0};
    const uint32_t order =
        header.orderLength < header.runCount ? header.orderLength : header.runCount;
    int32_t position = -1;
    uint64_t lanes = 0;
    for (uint32_t i = 0; i < order; ++i)
    {
        const RunEntry entry = runEntry(header, i);
        if (entry.index >= header.runCount)
            break;
        AM_AudioObject* module = entry.module;
        if (!module)
            continue;
        if (position < 0 && module->getVoiceBatch())
            position = static_cast<int32_t>(i);
        if (position < 0)
            continue;
        if (entry.copiesAll)
            return none;
        const int32_t firstLane = entry.firstOutput;
        for (int32_t n = 0; n < entry.outputs; ++n)
        {
            const int32_t laneIndex = firstLane + n;
            if (laneIndex < 0 || laneIndex >= 64)
                return none;
            lanes |= uint64_t{1} << laneIndex;
        }
    }
    return BatchPlan{position, position < 0 ? 0 : lanes};
}

bool AM_VoiceCircuit::mayRunInBatch(int32_t v, int32_t blocks) const
{
    const voiceData& d = data()->myVoiceData[v];
    if (d.state == voiceData::scheduleFastRelease)
        return false;
    if ((d.chunksTillNextEvent < 0 ? 0 : d.chunksTillNextEvent) < blocks)
        return false;
    // checkStuckVoice may release the voice: one that sounds with its key
    // up, while still held or about to start. A voice in its release has
    // its key up too, and the check leaves it alone.
    const bool mayBeStuck = d.state == voiceData::held || d.state == voiceData::startScheduled;
    return !(mayBeStuck && d.playing >= 1 && keyCounter[guardedKey(d) & 127] == 0);
}

bool AM_VoiceCircuit::tryDefer(const RunEntry& entry, AM_RunRecord& run, uint32_t* chunkOffset,
                               uint32_t* chunkLength, AM_ProcessContext* context)
{
    if (run.fading || !(run.stateFlags & 1u) || !run.process || entry.module->isCircuit() ||
        deferredCount >= kMaxDeferred || !batch->canDefer(run, *context))
        return false;
    const AM_ProcessFunction own = run.process;
    run.process = &AM_VoiceBatch::deferThroughRecord;
    if (entry.throughCircuit)
        runModule(this, chunkOffset, chunkLength, &run, context);
    else
        run.process(chunkOffset, chunkLength, &run, context);
    if (run.stateFlags & AM_RunRecord::kVoiceDeferred)
        return true;
    // The module took no call (it offers no batch face now): it runs as usual.
    run.process = own;
    return false;
}

void AM_VoiceCircuit::deferVoice(int32_t v, uint32_t first, uint32_t blocks, bool idle,
                                 bool current, const ChildrenRun& run, AM_ProcessContext* context)
{
    DeferredVoice& entry = deferredVoices[deferredCount];
    entry.voice = v;
    entry.first = first;
    entry.blocks = blocks;
    entry.idle = idle;
    entry.current = current;
    entry.finished = run.finished;
    entry.resumeAt = static_cast<uint32_t>(run.deferredAt) + 1;
    // The voice's lanes stay the bus's own until another voice writes the
    // bus (keepWaitingLanes) or the voice finishes.
    keySnapshots[deferredCount][0] = context->currentKey;
    keySnapshots[deferredCount][1] = context->currentVelocity;
    laneOwner = deferredCount;
    ++deferredCount;
}

void AM_VoiceCircuit::keepWaitingLanes(const AM_ProcessContext* context)
{
    if (laneOwner < 0)
        return;
    takeLaneSnapshot(laneOwner, context);
    // The batch lanes' latest values that the bus held are the snapshot's
    // now: the next voice puts its own over them where its stretch lies.
    if (carrySlot < 0)
        carrySlot = laneOwner;
    laneOwner = -1;
}

void AM_VoiceCircuit::finishDeferredVoices(AM_ProcessContext* context)
{
    if (deferredCount == 0 || !batch)
        return;
    batch->runBatch();
    const RunEntry batchEntry = runEntry(*getCircuitParams(), static_cast<uint32_t>(batchPosition));
    const LaneBank bus = busBank(context);
    const uint64_t all = busLanes(context);
    for (int32_t k = 0; k < deferredCount; ++k)
    {
        const DeferredVoice& entry = deferredVoices[k];
        // A voice that is not the last runs on its snapshot; the last gets
        // its lanes back into the bus but for the batch lanes.
        const bool lastVoice = k + 1 == deferredCount;
        const int32_t own = lastVoice ? -1 : k;
        if (lastVoice && laneOwner != k)
            copyLanes(~batchLanes & all, snapshotBank(k, bus), bus);
        const LaneBank ownBank = lastVoice ? bus : snapshotBank(k, bus);
        pointAt(context, ownBank);
        // The batch lanes as the voice before it left them (in the bus
        // before the first voice; a voice's snapshot may hold them already),
        // with the voice's own values over its stretch where they are in use.
        if (carrySlot != own)
        {
            copyLanes(batchLanes & all, carrySlot < 0 ? bus : snapshotBank(carrySlot, bus),
                      ownBank);
            restoreBatchLanesInUse(entry.voice, entry.first,
                                   lastModIndex(entry.first, entry.blocks), context);
        }
        carrySlot = own;
        context->currentKey = keySnapshots[k][0];
        context->currentVelocity = keySnapshots[k][1];
        batch->finishVoice(k);
        publishEntry(context, batchEntry, entry.first, entry.blocks);
        const ChildrenRun run = runChildren(entry.voice, entry.first, entry.blocks, chunkRecord,
                                            context, entry.idle, entry.current, entry.resumeAt);
        endVoice(entry.voice, entry.first, entry.blocks, context, entry.finished || run.finished);
    }
    deferredCount = 0;
    laneOwner = -1;
    batch->clearBatch();
}

void AM_VoiceCircuit::joinDeferredVoices(int32_t v, uint32_t first, uint32_t last,
                                         AM_ProcessContext* context)
{
    if (deferredCount == 0)
        return;
    takeLaneSnapshot(kMaxDeferred, context);
    finishDeferredVoices(context);
    restoreLaneSnapshot(kMaxDeferred, context);
    // The batch lanes are the last waiting voice's now, but for this voice's
    // own values of those in use, which it restored over its stretch.
    restoreBatchLanesInUse(v, first, last, context);
}

void AM_VoiceCircuit::takeLaneSnapshot(int32_t slot, const AM_ProcessContext* context)
{
    const size_t lanes = context->modSourceCount;
    std::memcpy(laneSnapshots[slot], context->modValues,
                sizeof(float) * kModValuesPerChunk * lanes);
    if (context->modCurrentValues)
        std::memcpy(currentSnapshots[slot], context->modCurrentValues, sizeof(float) * lanes);
    if (context->laneActivity)
        std::memcpy(activitySnapshots[slot], context->laneActivity, sizeof(uint32_t) * lanes);
    keySnapshots[slot][0] = context->currentKey;
    keySnapshots[slot][1] = context->currentVelocity;
}

void AM_VoiceCircuit::restoreLaneSnapshot(int32_t slot, AM_ProcessContext* context)
{
    const LaneBank bus = busBank(context);
    copyLanes(~batchLanes & busLanes(context), snapshotBank(slot, bus), bus);
    context->currentKey = keySnapshots[slot][0];
    context->currentVelocity = keySnapshots[slot][1];
}

AM_VoiceCircuit::LaneBank AM_VoiceCircuit::busBank(const AM_ProcessContext* context)
{
    return {context->modValues, context->modCurrentValues, context->laneActivity};
}

AM_VoiceCircuit::LaneBank AM_VoiceCircuit::snapshotBank(int32_t slot, const LaneBank& bus)
{
    // A snapshot has current values and activity where the bus has them.
    return {laneSnapshots[slot], bus.current ? currentSnapshots[slot] : nullptr,
            bus.activity ? activitySnapshots[slot] : nullptr};
}

void AM_VoiceCircuit::pointAt(AM_ProcessContext* context, const LaneBank& bank)
{
    context->modValues = bank.values;
    context->modCurrentValues = bank.current;
    context->laneActivity = bank.activity;
}

void AM_VoiceCircuit::copyLanes(uint64_t lanes, const LaneBank& from, const LaneBank& to)
{
    // Run by run of lanes (a bank keeps a lane's values one after the other,
    // and the lanes in order): a run is a stretch of set bits of `lanes`.
    while (lanes != 0)
    {
        const auto first = static_cast<size_t>(std::countr_zero(lanes));
        const auto count = static_cast<size_t>(std::countr_one(lanes >> first));
        lanes &= ~((uint64_t{1} << (first + count)) - 1u);
        // A run is a few lanes (the batch lanes, typically two): copied in
        // place, four values at a time, rather than through calls.
        const float* source = from.values + first * kModValuesPerChunk;
        float* target = to.values + first * kModValuesPerChunk;
        for (size_t i = 0; i < kModValuesPerChunk * count; i += 4)
            _mm_storeu_ps(target + i, _mm_loadu_ps(source + i));
        if (from.current && to.current)
            for (size_t l = first; l < first + count; ++l)
                to.current[l] = from.current[l];
        if (from.activity && to.activity)
            for (size_t l = first; l < first + count; ++l)
                to.activity[l] = from.activity[l];
    }
}
