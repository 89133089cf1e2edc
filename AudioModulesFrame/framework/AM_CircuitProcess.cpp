// The circuit's audio side: the process function with the modulation
// matrix, running one record with its parameter copy and in-objects, the
// bypass cross-fade and the active run list. Nothing here allocates or
// locks.
#include "AudioModulesFrame/framework/AM_Circuit.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <cmath>
#include <cstring>

namespace
{

// Channel c starts at c * 64 in the work buffers. A chunk is 16 samples, so four chunks fill a
// channel and any offset plus length beyond that has to be cut.
constexpr int kChannelFloats = 64;
constexpr float kUnwrittenModValue = AM_CircuitObject::kUnwrittenModValue;

// Every source owns kModValuesPerChunk consecutive values and last picks one of them. A missing
// table, a negative source or one past modSourceCount reads as 0, so such a slot adds no
// modulation.
float modValue(const AM_ProcessContext* context, int32_t source, uint32_t last)
{
    if (!context->modValues || source < 0 ||
        static_cast<uint32_t>(source) >= context->modSourceCount)
        return 0.0f;
    return context->modValues[static_cast<size_t>(source) * kModValuesPerChunk + last];
}

// The apply and restore lists are indexed by circuitIndex * slots, so the index must be checked
// against circuitCount before either list is touched.
bool hasMatrix(const AM_ProcessContext* context, uint32_t circuitIndex)
{
    return context && context->matrixSlotCount > 0 && context->matrixSlots &&
           circuitIndex < context->circuitCount;
}

// Writes the modulation straight into the parameters the modules are about to read and keeps the
// old value in the slot. Each call needs a later restoreMatrix for the same circuit, or the next
// pass takes the modulated value as its base.
void applyMatrix(AM_ProcessContext* context, uint32_t circuitIndex, uint32_t last)
{
    if (!hasMatrix(context, circuitIndex) || !context->applyCounts || !context->applyLists)
        return;
    const uint32_t slots = context->matrixSlotCount;
    uint32_t count = context->applyCounts[circuitIndex];
    // A circuit's row in applyLists has room for one entry per slot, so a larger count would read
    // into the next circuit's row.
    count = count < slots ? count : slots;
    const uint32_t* list = context->applyLists + static_cast<size_t>(circuitIndex) * slots;
    for (uint32_t k = 0; k < count; ++k)
    {
        if (list[k] >= slots)
            continue;
        AM_MatrixSlot& slot = context->matrixSlots[list[k]];
        if (!slot.targetValue)
            continue;
        // The base is whatever the target holds now. When two slots share a target, the second
        // saves the result of the first as its base, which is why the restore has to run
        // backwards.
        const float base = *slot.targetValue;
        slot.savedBase = base;
        // Via source 0 means no via: via becomes 0 and scale 1, so the source acts at full depth.
        // With viaDepth 50 and a via value of 0.2, via is 0.5 and scale is 0.5 * 0.2 + 1 - 0.5 =
        // 0.6.
        const float via = slot.viaSource == 0 ? 0.0f : slot.viaDepth * 0.01f;
        const float scale = via * modValue(context, slot.viaSource, last) + 1.0f - via;
        float value =
            base + scale * slot.depthScale * slot.depth * modValue(context, slot.source, last);
        // The lower limit is applied last and wins should the two limits cross. A NaN fails the
        // first comparison and becomes maxValue.
        value = value < slot.maxValue ? value : slot.maxValue;
        value = value > slot.minValue ? value : slot.minValue;
        *slot.targetValue = value;
        // Kept after the limits, so that restoreMatrix can compare for exact equality with what
        // was really written.
        slot.appliedValue = value;
        slot.applied = 1;
    }
}

// Takes the modulation back, in reverse order, only where the target still
// holds the value that was applied (a parameter set in between wins).
void restoreMatrix(AM_ProcessContext* context, uint32_t circuitIndex)
{
    if (!hasMatrix(context, circuitIndex) || !context->restoreCounts || !context->restoreLists)
        return;
    const uint32_t slots = context->matrixSlotCount;
    uint32_t count = context->restoreCounts[circuitIndex];
    count = count < slots ? count : slots;
    const uint32_t* list = context->restoreLists + static_cast<size_t>(circuitIndex) * slots;
    // Say slot A raises 10 to 15 and slot B then raises 15 to 18. Backwards, B puts back 15 and A
    // then finds its 15 and puts back 10. Forwards, A would find 18, leave it alone, and the
    // target would stay at 15.
    for (uint32_t k = count; k-- > 0;)
    {
        if (list[k] >= slots)
            continue;
        AM_MatrixSlot& slot = context->matrixSlots[list[k]];
        if (slot.applied && slot.targetValue && *slot.targetValue == slot.appliedValue)
            *slot.targetValue = slot.savedBase;
        // Cleared even when the target was left alone, so a later restore can't write back a
        // savedBase from an older pass.
        slot.applied = 0;
    }
}

// Copies one source's value for the current chunks to modCurrentValues. The source index is
// checked here, but both tables must already have been checked for null by the caller.
void storeModValue(AM_ProcessContext* context, AM_AudioObject* module, int32_t source,
                   uint32_t last)
{
    if (source < 0 || static_cast<uint32_t>(source) >= context->modSourceCount)
        return;
    float value = context->modValues[static_cast<size_t>(source) * kModValuesPerChunk + last];
    // The marker means that nothing wrote this position of the source's buffer. It is logged and
    // published as 0, so the marker itself never reaches modCurrentValues.
    if (value == kUnwrittenModValue)
    {
        AM_STD::log("ALERT! ModSource value <-> buffer section mismatch %s %d", module->getName(),
                    source);
        value = 0.0f;
    }
    context->modCurrentValues[source] = value;
}

void storeModOutputs(AM_ProcessContext* context, AM_AudioObject* module, int32_t first,
                     int32_t outputs, uint32_t last)
{
    for (int32_t n = 0; n < outputs; ++n)
        storeModValue(context, module, first + n, last);
}

void storeModValues(AM_ProcessContext* context, AM_AudioObject* module, uint32_t last)
{
    if (!context || !context->modValues || !context->modCurrentValues)
        return;
    // A module of this kind republishes the whole source table. Others publish just the
    // consecutive range they own, and a module with neither leaves the current values untouched.
    if (module->hasKind(AM_Kind::kCopiesAllModSources))
    {
        for (uint32_t s = 0; s < context->modSourceCount; ++s)
            storeModValue(context, module, static_cast<int32_t>(s), last);
    }
    else if (module->hasModulationOutputs())
    {
        storeModOutputs(context, module, module->getFirstModulationOutput(),
                        module->getModulationOutputs(), last);
    }
}

} // namespace

// Gives code outside this file the same matrix pass that processCircuit makes, with the chunk
// range turned into a value index. Pair it with restoreMatrixSlots for the same circuitIndex once
// the modules have run.
void AM_CircuitObject::applyMatrixSlots(AM_ProcessContext* context, uint32_t circuitIndex,
                                        uint32_t chunkOffset, uint32_t chunkLength)
{
    applyMatrix(context, circuitIndex, lastModIndex(chunkOffset, chunkLength));
}

void AM_CircuitObject::restoreMatrixSlots(AM_ProcessContext* context, uint32_t circuitIndex)
{
    restoreMatrix(context, circuitIndex);
}

void AM_CircuitObject::publishModValues(AM_ProcessContext* context, AM_AudioObject* module,
                                        uint32_t chunkOffset, uint32_t chunkLength)
{
    if (module)
        storeModValues(context, module, lastModIndex(chunkOffset, chunkLength));
}

// Differs from publishModValues in that the caller names the range of outputs, so the module's
// kind and its own output range aren't consulted. The table checks are repeated here because
// storeModOutputs makes none.
void AM_CircuitObject::publishModOutputs(AM_ProcessContext* context, AM_AudioObject* module,
                                         int32_t firstOutput, int32_t outputs, uint32_t chunkOffset,
                                         uint32_t chunkLength)
{
    if (module && outputs > 0 && context && context->modValues && context->modCurrentValues)
        storeModOutputs(context, module, firstOutput, outputs,
                        lastModIndex(chunkOffset, chunkLength));
}

// Modulates the targets, runs the circuit's records in runOrder and takes the modulation back. The
// matrix is applied once around the whole loop, so all modules in this call see the same matrix
// values.
void AM_CircuitObject::processCircuit(uint32_t* chunkOffset, uint32_t* chunkLength,
                                      AM_RunRecord* record, AM_ProcessContext* context)
{
    auto* circuit = static_cast<AM_CircuitObject*>(record->module);
    auto* header = reinterpret_cast<AM_CircuitParams*>(record->parameters);
    if (!header || !header->runs)
        return;
    // applyInObjects has no chunk arguments and reads the range from this state, so it must be
    // stored before the first module runs.
    if (auto* circuitState = reinterpret_cast<AM_CircuitState*>(record->state))
    {
        circuitState->chunkLength = *chunkLength;
        circuitState->chunkOffset = *chunkOffset;
    }
    const uint32_t last = lastModIndex(*chunkOffset, *chunkLength);
    applyMatrix(context, header->circuitIndex, last);
    const uint32_t order =
        header->orderLength < header->runCount ? header->orderLength : header->runCount;
    for (uint32_t i = 0; i < order; ++i)
    {
        const uint32_t index = header->runOrder[i];
        // A bad entry in runOrder skips that one record, and the rest of the order still runs.
        if (index >= header->runCount)
            continue;
        AM_RunRecord* run = &header->runs[index];
        run->inherited = record->inherited;
        runModule(circuit, chunkOffset, chunkLength, run, context);
    }
    restoreMatrix(context, header->circuitIndex);
}

// In-objects add their modulation to the parameters before the module runs. With a copy the change
// is simply dropped afterwards; without one it lands in the module's own block and undoInObjects
// has to take it back.
void AM_CircuitObject::runModule(AM_CircuitObject* circuit, uint32_t* chunkOffset,
                                 uint32_t* chunkLength, AM_RunRecord* record,
                                 AM_ProcessContext* context)
{
    AM_AudioObject* module = record->module;
    if (!module)
        return;
    const bool copyWanted = module->usesParameterCopy();
    const bool switchedOn = (record->stateFlags & 1u) != 0;
    alignas(16) uint8_t copy[kTempParamBytes];
    float* const ownParameters = record->parameters;
    bool copied = false;
    AM_InObject* token = nullptr;

    if (switchedOn && module->isUsed())
    {
        if (!module->isCircuit() && copyWanted && ownParameters)
        {
            const int32_t size = module->getParameterBlockSize();
            // The report is made once per circuit, since this path is run for every chunk range
            // and would otherwise flood the log.
            if (size > static_cast<int32_t>(kTempParamBytes))
            {
                // Too large for the copy: the module runs on its own block.
                if (circuit && !circuit->oversizeReported)
                {
                    circuit->oversizeReported = true;
                    AM_STD::log("ALERT! AM_CircuitObject::runModule param size of %s larger than "
                                "sizeof tmpParams: %d",
                                module->getName(), size);
                }
            }
            else if (size > 0)
            {
                std::memcpy(copy, ownParameters, static_cast<size_t>(size));
                record->parameters = reinterpret_cast<float*>(copy);
                copied = true;
            }
        }
        // Must come after the copy is set up, because record->parameters now names the block that
        // the in-objects may change.
        if (circuit)
            token =
                circuit->applyInObjects(module, record->parameters, record->modulation, context);
    }

    // A fade is run even with the on flag cleared, since a module being switched off has to keep
    // sounding until its fade ends.
    if (record->fading)
        runModuleFading(chunkOffset, chunkLength, record, context);
    else if (switchedOn && record->process)
        record->process(chunkOffset, chunkLength, record, context);

    // A deferred call writes its sources when its batch finishes it.
    if (!(record->stateFlags & AM_RunRecord::kVoiceDeferred))
        storeModValues(context, module, lastModIndex(*chunkOffset, *chunkLength));

    if (token && !copied && circuit)
        circuit->undoInObjects(module, token);
    // The copy lives on this call's stack, so the record must point to its own block again before
    // returning.
    if (copied)
        record->parameters = ownParameters;
}

// Cross-fades between the module's output at position 0 and its dry input at position 1. The
// module still processes during the fade, and fading is cleared once either end is reached.
void AM_CircuitObject::runModuleFading(uint32_t* chunkOffset, uint32_t* chunkLength,
                                       AM_RunRecord* record, AM_ProcessContext* context)
{
    AM_AudioObject* module = record->module;
    const bool towardBypass = record->fadeTowardBypass != 0;
    uint32_t n = *chunkLength * 16;
    const uint32_t start = *chunkOffset * 16;
    // Keeps start + n within the channel. Offset 3 and length 2 give start 48 and n 32, which is
    // cut to 16; a start of 64 or more gives 0.
    n = start + n <= kChannelFloats ? n : (start < kChannelFloats ? kChannelFloats - start : 0);
    const int32_t channelCount = module->getChannels();

    if (record->fadePosition >= 1.0f && !towardBypass)
        module->reset();
    const bool atEnd = record->fadePosition <= 0.0f || record->fadePosition >= 1.0f;
    // A fade still at one of its ends although it was started in an earlier block jumps to its
    // goal. Toward bypass from 0 it becomes 1, so this call gives the dry signal and ends the
    // fade.
    if (atEnd && context && static_cast<int64_t>(record->fadeStart) < context->runningBlockCounter)
        record->fadePosition = towardBypass ? 1.0f : 0.0f;

    float* work = context ? context->workBuffer : nullptr;
    float* dry = context ? context->secondWorkBuffer : nullptr;
    const bool haveBuffers = work && dry;
    // The input is saved before the module runs, because its output channels may be the same as
    // its input channels. The dry copy is packed from the channel's beginning, without the start
    // offset.
    if (haveBuffers)
        for (int32_t j = 0; j < channelCount; ++j)
            std::memcpy(dry + static_cast<ptrdiff_t>(j) * kChannelFloats,
                        work + static_cast<ptrdiff_t>(record->inputChannel + j) * kChannelFloats +
                            start,
                        sizeof(float) * n);

    if (record->process)
        record->process(chunkOffset, chunkLength, record, context);

    const float sampleRate = context ? context->sampleRate : 44100.0f;
    const int32_t fadeLength = fadeLengthSamples(record->fadeTime, sampleRate);
    const double step = (towardBypass ? 1.0 : -1.0) / fadeLength;
    const double position = record->fadePosition;
    const double end = position + n * step;

    // How many samples cross-fade, and whether the rest take the dry copy
    // or keep the module's output.
    uint32_t crossFaded = n;
    bool restDry = false;
    if (towardBypass)
    {
        restDry = true;
        // With position 0.75, a fade of 64 samples and n of 32, end is 1.25. Then 0.25 * 64 = 16
        // samples are mixed and the other 16 are plain dry signal.
        if (position >= 1.0)
            crossFaded = 0;
        else if (end > 1.0)
            crossFaded = static_cast<uint32_t>(std::floor((1.0 - position) / step));
    }
    else
    {
        // A fade that has arrived at 0 leaves the module fully on: its output
        // is kept, never replaced by the dry input.
        if (position <= 0.0)
            crossFaded = 0;
        else if (end < 0.0)
            crossFaded = static_cast<uint32_t>(std::floor(position / -step));
    }
    crossFaded = crossFaded < n ? crossFaded : n;

    if (haveBuffers)
        for (int32_t j = 0; j < channelCount; ++j)
        {
            float* out =
                work + static_cast<ptrdiff_t>(record->outputChannel + j) * kChannelFloats + start;
            const float* source = dry + static_cast<ptrdiff_t>(j) * kChannelFloats;
            // Every channel starts again from the same position, so all channels get the same gain
            // at the same sample.
            double p = position;
            for (uint32_t t = 0; t < crossFaded; ++t, p += step)
                out[t] = static_cast<float>((1.0 - p) * out[t] + p * source[t]);
            if (restDry)
                for (uint32_t t = crossFaded; t < n; ++t)
                    out[t] = source[t];
        }

    record->fadePosition = static_cast<float>(end < 0.0 ? 0.0 : (end > 1.0 ? 1.0 : end));
    if (end <= 0.0 || end >= 1.0)
        record->fading = 0;
}

// Lists the indices of the records that would run, ended by 0xFF, and does the same in the header
// of each nested circuit. Without a record the circuit's own parameters are used.
void AM_CircuitObject::collectRunList(AM_RunRecord* record, int32_t argument)
{
    auto* header =
        record ? reinterpret_cast<AM_CircuitParams*>(record->parameters) : getCircuitParams();
    if (!header || !header->runs)
        return;
    const uint32_t order =
        header->orderLength < header->runCount ? header->orderLength : header->runCount;
    int32_t n = 0;
    // One byte is held back for the end mark. Index 0xFF is refused below because it would read as
    // that mark.
    for (uint32_t i = 0; i < order && n < AM_CircuitParams::kActiveListBytes - 1; ++i)
    {
        const uint32_t index = header->runOrder[i];
        if (index >= header->runCount || index >= 0xFF)
            continue;
        AM_RunRecord& run = header->runs[index];
        if (!(((run.stateFlags & 1u) != 0 || run.fading) && run.process && run.module))
            continue;
        header->activeList[n] = static_cast<uint8_t>(index);
        // usedFlags runs parallel to activeList and marks the modules that applyInObjects would
        // accept: in use and not a circuit.
        header->usedFlags[n] = run.module->isUsed() && !run.module->isCircuit() ? 1 : 0;
        ++n;
        if (auto* sub = dynamic_cast<AM_CircuitObject*>(run.module))
            sub->collectRunList(&run, argument);
    }
    header->activeList[n] = 0xFF;
}

AM_InObject* AM_CircuitObject::applyInObjects(AM_AudioObject* module, float* parameters,
                                              uint8_t modulation, AM_ProcessContext* context)
{
    if (!module || !module->isUsed() || module->isCircuit())
        return nullptr;
    AM_InObjectLink* link = module->getFirstInObject();
    if (!link)
        return nullptr;
    uint32_t last = 0;
    if (const auto* circuitState = reinterpret_cast<const AM_CircuitState*>(state))
    {
        if (circuitState->chunkLength == 0)
            AM_STD::log("%s has inObject %s with 0 chunks", getName(), module->getName());
        last = lastModIndex(circuitState->chunkOffset, circuitState->chunkLength);
    }
    bool changed = false;
    // Every link gets its call, even after one has reported a change, because each adds its own
    // modulation.
    for (; link; link = link->next)
        if (link->object &&
            link->object->applyModulation(link, modulation, last, context, parameters, 0))
            changed = true;
    if (!changed)
        return nullptr;
    // The last object serves as the token, since undoInObjects walks back from it through
    // getPreviousInObject. Null tells the caller that there is nothing to undo.
    AM_InObjectLink* lastLink = module->getLastInObject();
    return lastLink ? lastLink->object : nullptr;
}

void AM_CircuitObject::undoInObjects(AM_AudioObject* module, AM_InObject* token)
{
    if (!module || !module->isUsed() || module->isCircuit())
        return;
    for (AM_InObject* object = token; object; object = object->getPreviousInObject())
        object->takeBackModulation(module);
}
