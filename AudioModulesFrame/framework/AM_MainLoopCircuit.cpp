// The main-loop circuit: its own parameters, its modulation sources, the
// controller events it receives and its process function.
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ConsoleLine.h"
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuitParams.h"

#include <cmath>

namespace P = AM_VoiceCircuitParams;

namespace
{

// The name and flags that getModSourceName hands out for one controller.
struct SourceRow
{
    const char* name;
    uint32_t flags;
};
// The row number is the controller index used throughout: receiveMidiEvent maps event types to the
// same 0 to 3, and rampControllers writes controller c to lane firstLane + c. Reordering the rows
// alone would put a name on another controller's lane.
constexpr SourceRow kSources[AM_MainLoopCircuit::kControllers] = {
    {"ModWhl", AM_ModSourceFlag::category(6) | AM_ModSourceFlag::kMaskable},
    {"PitchW", AM_ModSourceFlag::category(5) | AM_ModSourceFlag::kInContextMask |
                   AM_ModSourceFlag::kMaskable},
    {"CtrlA", AM_ModSourceFlag::category(7) | AM_ModSourceFlag::kMaskable},
    {"CtrlB", AM_ModSourceFlag::category(7) | AM_ModSourceFlag::kMaskable}};

} // namespace

AM_MainLoopCircuit::AM_MainLoopCircuit(AM_AudioOwner* ownerManager, int32_t channelCount)
    : AM_CircuitObject(ownerManager, kName, channelCount, 0)
{
    // The own parameters come on top of those the base constructor counted. They take local
    // indices 0 to 2, so the parameter methods below subtract kOwnCount before passing an index to
    // the base: local index 5 is the base's parameter 2.
    parameterCount += kOwnCount;
    modOutputs = kControllers;
    secondIndexCount = kControllers;
}

void AM_MainLoopCircuit::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                        void* pointer)
{
    // A routing request is forwarded to the audio manager.
    if (message == AM_Msg::kRouting && argument == 1)
        sendMessage(AM_Kind::kAudioMan, AM_Msg::kRouting, AM_Msg::kRoutingForwarded, pointer);
    AM_CircuitObject::receiveMessage(sender, message, argument, pointer);
}

int32_t AM_MainLoopCircuit::getParameterBlockSize()
{
    // This size must cover what ownValues() addresses: the base's data first, then the 16 bytes of
    // OwnValues.
    return AM_CircuitObject::getParameterBlockSize() + static_cast<int32_t>(sizeof(OwnValues));
}

// Finds the own values behind the circuit's data in the parameter block. Returns null as long as
// there is no header or its dataEnd is unset, so callers check the result before use.
AM_MainLoopCircuit::OwnValues* AM_MainLoopCircuit::ownValues()
{
    AM_CircuitParams* header = getCircuitParams();
    return header && header->dataEnd ? reinterpret_cast<OwnValues*>(header->dataEnd) : nullptr;
}

void AM_MainLoopCircuit::setup(AM_ProcessContext* context)
{
    AM_CircuitObject::setup(context);
    // Read after the base's set-up and kept, so that rampControllers need not ask for it per
    // chunk.
    firstLane = getFirstSecondIndex();
}

ParamInfo* AM_MainLoopCircuit::getParameterInfo(int32_t localIndex)
{
    if (localIndex < 0)
        return nullptr;
    if (localIndex < kOwnCount)
        return &P::mainLoopTable()[localIndex];
    return AM_CircuitObject::getParameterInfo(localIndex - kOwnCount);
}

int32_t AM_MainLoopCircuit::getValueNames(int32_t localIndex, const AM_String32** names)
{
    // Negative indices end here too, so the base does not see them.
    if (localIndex < kOwnCount)
        return 0;
    return AM_CircuitObject::getValueNames(localIndex - kOwnCount, names);
}

void* AM_MainLoopCircuit::getParameterPointer(int32_t localIndex)
{
    if (localIndex < 0)
        return nullptr;
    if (localIndex >= kOwnCount)
        return AM_CircuitObject::getParameterPointer(localIndex - kOwnCount);
    OwnValues* values = ownValues();
    if (!values)
        return nullptr;
    switch (localIndex)
    {
        case P::kOutputRecord:
            return &values->output;
        case P::kRandomRecord:
            return &values->random;
        // The range checks above leave one index for this case, the randomise trigger.
        default:
            return &values->randomize;
    }
}

void AM_MainLoopCircuit::setParameter(int32_t localIndex, float value, float sampleRate)
{
    if (localIndex >= kOwnCount)
    {
        AM_CircuitObject::setParameter(localIndex - kOwnCount, value, sampleRate);
        return;
    }
    if (localIndex < 0)
        return;
    OwnValues* values = ownValues();
    // Without a parameter block the value is dropped, but the trigger below still works.
    if (values)
    {
        if (localIndex == P::kOutputRecord)
            values->output = value;
        else if (localIndex == P::kRandomRecord)
            values->random = value;
        else
            values->randomize = static_cast<int32_t>(value);
    }
    // The test uses the float and not the stored integer: a value of 0.5 is stored as 0 and still
    // triggers. The reset below passes 0, which fails this test, so it cannot start another
    // randomisation.
    if (localIndex == P::kRandomizeRecord && value != 0.0f)
    {
        AM_printLine("randomizing...\n");
        // Without a parameter block the amount is the default from the parameter table.
        const float amount =
            values ? values->random : P::mainLoopTable()[P::kRandomRecord].defaultValue;
        // With no child there is nothing to randomise, yet the trigger is still reset.
        if (AM_AudioObject* first = getFirstChildObject())
            first->randomizeTree(amount);
        // A trigger: back to off, so that the next press randomises again;
        // the editor hears of it through the host callback.
        setParameterThroughOwner(P::kRandomizeRecord, 0.0f, true);
    }
}

float AM_MainLoopCircuit::getOutputLevel()
{
    // The bypass is tested first, so it gives 100 even when there is no parameter block. Without
    // the bypass a missing block gives 0.
    if (outputLevelBypass)
        return 100.0f;
    OwnValues* values = ownValues();
    return values ? values->output : 0.0f;
}

void AM_MainLoopCircuit::getModSourceName(int32_t n, AM_ModSourceInfo* entry)
{
    if (!entry)
        return;
    // Numbers outside the table get a generated name, the circuit's name followed by n, and lack
    // the maskable flag.
    if (n >= 0 && n < kControllers)
    {
        AM_STD::sprintv(entry->name, "%s", kSources[n].name);
        entry->flags = kSources[n].flags;
    }
    else
    {
        AM_STD::sprintv(entry->name, "%s %d", getName(), n);
        entry->flags = AM_ModSourceFlag::category(10);
    }
    entry->count = 1;
}

void AM_MainLoopCircuit::receiveMidiEvent(int32_t type, int32_t, float, float field2, int32_t)
{
    int32_t c;
    switch (type)
    {
        case AM_MidiEventType::kModWheel:
            c = 0;
            break;
        case AM_MidiEventType::kPitchBend:
            c = 1;
            break;
        case AM_MidiEventType::kControlA:
            c = 2;
            break;
        case AM_MidiEventType::kControlB:
            c = 3;
            break;
        default:
            return;
    }
    // A value that is not a number would poison the lane and every route
    // from it for good.
    if (!std::isfinite(field2))
    {
        // Returning here leaves the previous target and any ramp towards it untouched.
        AM_STD::log("ALERT! AM_MainLoopCircuit ignores controller event %d without a finite "
                    "value",
                    type);
        return;
    }
    // The value reached so far stays as it is, so the next chunk ramps on from there without a
    // jump back.
    controllers[c].target = field2;
    // In smoothing mode 2 a new step replaces the old one only when it is larger in size. A fast
    // upward step left over from the last target would otherwise win over a small downward one and
    // move the value away from the new target.
    controllers[c].step = 0.0f;
}

AM_ProcessFunction AM_MainLoopCircuit::getProcessFunction(AM_ProcessContext*)
{
    return processMainLoop;
}

// ------------------------------------------------------------ processing

void AM_MainLoopCircuit::rampControllers(uint32_t chunkOffset, uint32_t chunkLength,
                                         AM_ProcessContext* context)
{
    // A lane holds four control values per unit of chunk length, so a chunk of length 16 at offset
    // 8 fills values 32 to 95. An empty chunk must leave before the divisions by this count.
    const uint32_t values = 4 * chunkLength;
    const uint32_t first = 4 * chunkOffset;
    if (values == 0)
        return;
    // A range that would run past the end of a lane into the next one is not written. The ramp
    // itself still advances, so the controller does not fall behind.
    const bool fits = first + values <= static_cast<uint32_t>(kModValuesPerChunk);
    // The context's fields in locals: the lane stores go through float
    // pointers, which could otherwise alias them and force reloads.
    float* const modValues = context->modValues;
    float* const modCurrentValues = context->modCurrentValues;
    uint32_t* const laneActivity = context->laneActivity;
    const uint32_t sourceCount = context->modSourceCount;
    const uint32_t smoothing = context->rampMode();
    const float sampleTime = context->sampleRateInverse;
    for (int32_t c = 0; c < kControllers; ++c)
    {
        Controller& controller = controllers[c];
        const float target = controller.target;
        float current = controller.current;
        float step = controller.step;
        const float d = target - current;
        // Ends the ramp exactly on the target and drops the old step, which mode 2 would otherwise
        // carry on.
        if (d == 0.0f || std::fabs(d) < kSnapDistance)
        {
            current = target;
            step = 0.0f;
        }
        else if (smoothing == 2)
        {
            // The larger the jump, the faster the ramp, up to a distance of
            // 1.05, which arrives at once. The bend spans -1 to 1: a swing
            // past that distance counts as 1.05, or it would slow down again.
            const float scale = (1.05f - std::fmin(std::fabs(d), 1.05f)) * 0.5f;
            // At 48 kHz a distance of 0.05 gives scale 0.5, divisor 0.25 and a step of 0.00005,
            // about 1000 values to the target. A distance of 1 gives divisor 0.000625 and a step
            // of 0.4.
            const float divisor = scale * scale;
            // A distance of 1.05 would divide by zero: its ramp is infinitely
            // fast, so it arrives at once.
            const float fresh = divisor > 0.0f ? d * 12.0f * sampleTime / divisor : d * 1e30f;
            // The remaining distance shrinks from chunk to chunk and would give ever smaller
            // steps. Keeping the larger one stops the ramp from slowing down near its target.
            if (std::fabs(fresh) > std::fabs(step))
                step = fresh;
            // Looks ahead to the end of the chunk. If the ramp would pass the target on the way,
            // the whole chunk takes the target value: from 0 to 1 with a step of 0.4 over 64
            // values would end at 25.6, so the lane is filled with 1.
            const float end = current + static_cast<float>(values) * step;
            if ((d > 0.0f && end > target) || (d < 0.0f && end < target))
            {
                current = target;
                step = 0.0f;
            }
        }
        else if (smoothing == 1)
        {
            // Covers 30 percent of the remaining distance per chunk: from 0 towards 1 the chunks
            // end at 0.3, 0.51 and 0.657, until the rest is below kSnapDistance.
            step = static_cast<float>(static_cast<double>(d) * 0.3 / static_cast<double>(values));
        }
        else
        {
            // A straight line that reaches the target at the end of this chunk.
            step = d / static_cast<float>(values);
        }

        const uint32_t lane = static_cast<uint32_t>(firstLane + c);
        float* out = nullptr;
        if (modValues && lane < sourceCount && fits)
            out = modValues + static_cast<size_t>(lane) * kModValuesPerChunk + first;
        if (step == 0.0f)
        {
            if (out)
                for (uint32_t j = 0; j < values; ++j)
                    out[j] = current;
        }
        else
        {
            // The step is added before the store, so the last value written is the one the next
            // chunk starts from. The loop also runs without a lane, to move the controller on.
            for (uint32_t j = 0; j < values; ++j)
            {
                current += step;
                if (out)
                    out[j] = current;
            }
            // Takes up the rounding error of the repeated additions.
            if (std::fabs(target - current) < kSnapDistance)
            {
                current = target;
                step = 0.0f;
            }
        }
        controller.current = current;
        // Mode 2 compares its next step with this one; the other modes work theirs out afresh.
        controller.step = step;
        if (lane < sourceCount)
        {
            // Holds the value at the end of the chunk, also when the lane itself was not written.
            if (modCurrentValues)
                modCurrentValues[lane] = current;
            // Marked even while the controller rests.
            if (laneActivity)
                laneActivity[lane] = 1;
        }
    }
}

// A child whose parameters are modulated by in-objects needs the full runner
// (parameter copy, modulation and its removal); the others run directly.
void AM_MainLoopCircuit::runChildren(AM_MainLoopCircuit* circuit, AM_CircuitParams* header,
                                     uint32_t* chunkOffset, uint32_t* chunkLength,
                                     AM_RunRecord* record, AM_ProcessContext* context)
{
    // Bounds the walk by both counts, should the order list be longer than the run table.
    const uint32_t order =
        header->orderLength < header->runCount ? header->orderLength : header->runCount;
    for (uint32_t i = 0; i < order; ++i)
    {
        const uint32_t index = header->runOrder[i];
        // An index out of range ends the list rather than being skipped: with three runs and the
        // order 2, 0, 5, runs 2 and 0 are processed.
        if (index >= header->runCount)
            break;
        AM_RunRecord* run = &header->runs[index];
        AM_AudioObject* module = run->module;
        if (!module)
            continue;
        // Passed down before any of the branches below runs the child.
        run->inherited = record->inherited;
        // Tested first, so for such a module this loop looks at neither its fading nor its state
        // flags.
        if (!module->isCircuit() && module->isUsed())
        {
            runModule(circuit, chunkOffset, chunkLength, run, context);
        }
        else if (run->fading)
        {
            runModuleFading(chunkOffset, chunkLength, run, context);
            publishModValues(context, module, *chunkOffset, *chunkLength);
        }
        else if (run->stateFlags & 1u)
        {
            // A child without a process function still has its values published below.
            if (run->process)
                run->process(chunkOffset, chunkLength, run, context);
            // The flags are read again after the call, so a put-off that the child's process
            // function sets for this chunk already counts.
            if (!(run->stateFlags & AM_RunRecord::kChunkPutOff) ||
                !AM_FastPaths::on(AM_FastPaths::kRestPublishSkipped))
                publishModValues(context, module, *chunkOffset, *chunkLength);
        }
    }
}

void AM_MainLoopCircuit::processMainLoop(uint32_t* chunkOffset, uint32_t* chunkLength,
                                         AM_RunRecord* record, AM_ProcessContext* context)
{
    auto* circuit = static_cast<AM_MainLoopCircuit*>(record->module);
    auto* header = reinterpret_cast<AM_CircuitParams*>(record->parameters);
    if (!circuit || !context)
        return;
    if (auto* circuitState = reinterpret_cast<AM_CircuitState*>(record->state))
    {
        circuitState->chunkLength = *chunkLength;
        circuitState->chunkOffset = *chunkOffset;
    }
    // Comes before the header check, so the controllers keep moving when there is nothing to run,
    // and before the routes and children, so that they find this chunk's lanes filled.
    circuit->rampControllers(*chunkOffset, *chunkLength, context);
    if (!header || !header->runs)
        return;
    // Decided once per chunk, so that routes put on before the children are also taken off after
    // them.
    const bool routes = context->matrixSlotCount > 0;
    if (routes)
        applyMatrixSlots(context, header->circuitIndex, *chunkOffset, *chunkLength);
    runChildren(circuit, header, chunkOffset, chunkLength, record, context);
    if (routes)
        restoreMatrixSlots(context, header->circuitIndex);
}
