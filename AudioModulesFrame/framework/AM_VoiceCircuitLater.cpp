// The voice circuit's chunks while every voice rests. Such a chunk only runs
// the current voice's always-active modules (its envelopes, LFO and mapper
// go on while nothing sounds), and nothing outside the circuit reads what
// they write before the next chunk that sounds. So the circuit keeps up to
// kLaterChunks of them and runs them in a row later: when a chunk sounds or
// starts a voice, when they fill the room, and whenever something is about
// to change what they read (an event, a parameter value, the routing, the
// run lists; those callers go through AM_runPendingChunks). Each runs with
// the transport and the lanes from outside the circuit that it had, in the
// same order and with the same chunk lengths as it would have run, so the
// bits are those of running every chunk when it comes; in a row, the code
// and state of the circuit are fetched once for all of them instead of once
// a period, and the chunks after the first keep its plan (runChunk's inRow).
// Nothing here allocates or locks.
#include "AudioModulesFrame/foundation/AM_STD_FloatMode.h"
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"

#include <bit>
#include <cstring>

AM_VoiceCircuit::~AM_VoiceCircuit()
{
    dropPendingChunks();
}

// The lanes below the circuit's first: those that modules outside it write.
int32_t AM_VoiceCircuit::outsideLaneCount(const AM_ProcessContext* context) const
{
    return std::clamp(data()->settings.firstLane, 0,
                      std::min(static_cast<int32_t>(context->modSourceCount), voiceData::kLanes));
}

bool AM_VoiceCircuit::restsWholeChunk(int32_t n, const AM_ProcessContext* context) const
{
    const OwnData* own = data();
    if (!own || !context || !context->modValues || !context->modCurrentValues ||
        !context->laneActivity || own->settings.lastPlaying != 0)
        return false;
    if (context->currentVoice < 0 || context->currentVoice >= kMaxVoices)
        return false;
    for (const voiceData& d : own->myVoiceData)
        if (d.playing != 0 || d.state != voiceData::idle ||
            (d.pendingVelocity > 0 && d.chunksTillNextEvent < n))
            return false;
    // The modules the resting voice runs, as the last chunk that ran found
    // them: none may wait for another thread.
    if (runEntryCount == 0)
        return false;
    for (uint32_t i = 0; i < runEntryCount; ++i)
        if (runEntries[i].alwaysActive && runEntries[i].module &&
            runEntries[i].module->hasWorkWithOtherThreads())
            return false;
    return !outsideReadsCircuitLanes(context);
}

// A route that a circuit outside this one applies, with its source or via
// lane at or after the circuit's first lane: it would read what the waiting
// chunks have not written yet.
bool AM_VoiceCircuit::outsideReadsCircuitLanes(const AM_ProcessContext* context) const
{
    const uint32_t slots = context->matrixSlotCount;
    if (slots == 0)
        return false;
    if (!context->matrixSlots || !context->applyCounts || !context->applyLists ||
        !context->circuitTable || !context->moduleTable)
        return true;
    const int32_t firstLane = data()->settings.firstLane;
    const auto reads = [firstLane](int32_t lane) { return lane > 0 && lane >= firstLane; };
    for (uint32_t c = 0; c < context->circuitCount; ++c)
    {
        const int32_t index = context->circuitTable[c];
        const AM_AudioObject* circuit =
            index >= 0 && static_cast<uint32_t>(index) < context->moduleCount
                ? context->moduleTable[index]
                : nullptr;
        bool inside = false;
        for (const AM_AudioObject* o = circuit; o && !inside; o = o->getParentObject())
            inside = o == this;
        if (inside)
            continue;
        const uint32_t count = std::min(context->applyCounts[c], slots);
        const uint32_t* list = context->applyLists + static_cast<size_t>(c) * slots;
        for (uint32_t k = 0; k < count; ++k)
        {
            if (list[k] >= slots)
                continue;
            const AM_MatrixSlot& slot = context->matrixSlots[list[k]];
            if (reads(slot.source) || (slot.viaSource != 0 && reads(slot.viaSource)))
                return true;
        }
    }
    return false;
}

void AM_VoiceCircuit::saveLaterSlot(int32_t slot, const AM_ProcessContext* context)
{
    std::memcpy(laterTransport[slot],
                reinterpret_cast<const unsigned char*>(context) + kTransportFrom, kTransportBytes);
    for (uint64_t lanes = laterOutsideMask; lanes != 0; lanes &= lanes - 1u)
    {
        const auto l = static_cast<size_t>(std::countr_zero(lanes));
        std::memcpy(laterValues[slot] + l * kModValuesPerChunk,
                    context->modValues + l * kModValuesPerChunk,
                    kModValuesPerChunk * sizeof(float));
        laterCurrent[slot][l] = context->modCurrentValues[l];
        laterActivity[slot][l] = context->laneActivity[l];
    }
}

void AM_VoiceCircuit::loadLaterSlot(int32_t slot, AM_ProcessContext* context) const
{
    std::memcpy(reinterpret_cast<unsigned char*>(context) + kTransportFrom, laterTransport[slot],
                kTransportBytes);
    for (uint64_t lanes = laterOutsideMask; lanes != 0; lanes &= lanes - 1u)
    {
        const auto l = static_cast<size_t>(std::countr_zero(lanes));
        std::memcpy(context->modValues + l * kModValuesPerChunk,
                    laterValues[slot] + l * kModValuesPerChunk, kModValuesPerChunk * sizeof(float));
        context->modCurrentValues[l] = laterCurrent[slot][l];
        context->laneActivity[l] = laterActivity[slot][l];
    }
}

void AM_VoiceCircuit::putChunkOff(uint32_t first, uint32_t blocks, AM_RunRecord* record,
                                  AM_ProcessContext* context)
{
    if (laterChunkCount == 0)
    {
        laterRecord = record;
        laterContext = context;
        // The lanes in use below the circuit's: the usage changes only
        // through the parameter manager, which runs the waiting chunks first.
        const int32_t outside = outsideLaneCount(context);
        laterOutsideMask = lanesInUse(context) & ((uint64_t{1} << outside) - 1u);
    }
    const int32_t slot = laterChunkCount++;
    laterChunks[slot] = {first, blocks};
    saveLaterSlot(slot, context);
    context->pendingChunks = this;
}

void AM_VoiceCircuit::runPendingChunks(AM_ProcessContext* context)
{
    const int32_t count = laterChunkCount;
    // Cleared first: what the chunks do must not come back here.
    laterChunkCount = 0;
    if (context && context->pendingChunks == this)
        context->pendingChunks = nullptr;
    if (count == 0 || !context || context != laterContext || !laterRecord ||
        laterRecord->module != this || !context->modValues)
        return;
    // The caller may be a thread that holds the patch while nothing renders.
    const AM_STD::FlushDenormalsScope floatMode;
    saveLaterSlot(kLaterChunks, context);
    for (int32_t k = 0; k < count; ++k)
    {
        loadLaterSlot(k, context);
        runChunk(laterChunks[k].first, laterChunks[k].blocks, laterRecord, context, k > 0);
    }
    loadLaterSlot(kLaterChunks, context);
}

void AM_VoiceCircuit::dropPendingChunks()
{
    laterChunkCount = 0;
    if (laterContext && laterContext->pendingChunks == this)
        laterContext->pendingChunks = nullptr;
}
