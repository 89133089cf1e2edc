// The main-loop circuit's own parameters and its randomise trigger.
#include "AudioModulesFrame/AM_MainLoopCircuit.h"

#include "AudioModulesFrame/AM_ConsoleLine.h"
#include "AudioModulesFrame/AM_VoiceCircuitParams.h"

namespace P = AM_VoiceCircuitParams;

AM_MainLoopCircuit::AM_MainLoopCircuit(AM_AudioOwner* ownerManager, int32_t channelCount)
    : AM_CircuitObject(ownerManager, kName, channelCount, 0)
{
    // The circuit's own parameters take local indices 0 to kOwnCount - 1 and the base's follow.
    // The methods below therefore subtract kOwnCount before calling the base: local index
    // kOwnCount is the base's index 0.
    parameterCount += kOwnCount;
}

int32_t AM_MainLoopCircuit::getParameterBlockSize()
{
    // The extra room lies behind the base's data, where ownValues finds it through dataEnd. Both
    // must change together.
    return AM_CircuitObject::getParameterBlockSize() + static_cast<int32_t>(sizeof(OwnValues));
}

AM_MainLoopCircuit::OwnValues* AM_MainLoopCircuit::ownValues()
{
    AM_CircuitParams* header = getCircuitParams();
    // Null until the parameter block and its dataEnd are in place, so callers need a fallback.
    return header && header->dataEnd ? reinterpret_cast<OwnValues*>(header->dataEnd) : nullptr;
}

void AM_MainLoopCircuit::setup(AM_ProcessContext* context)
{
    // The base is set up first; the defaults are written only if the block's end is known by then.
    AM_CircuitObject::setup(context);
    if (OwnValues* values = ownValues())
    {
        const ParamInfo* table = P::mainLoopTable();
        values->output = table[P::kOutputRecord].defaultValue;
        values->random = table[P::kRandomRecord].defaultValue;
        values->randomize = static_cast<int32_t>(table[P::kRandomizeRecord].defaultValue);
    }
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
    // Own parameters have no named values, and a negative index also lands here.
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
    // Negative indices are dropped here, before the else branch below could take them for the
    // randomise trigger.
    if (localIndex < 0)
        return;
    OwnValues* values = ownValues();
    if (values)
    {
        if (localIndex == P::kOutputRecord)
            values->output = value;
        else if (localIndex == P::kRandomRecord)
            values->random = value;
        else
            values->randomize = static_cast<int32_t>(value);
    }
    // The trigger tests the incoming float, not the stored integer: 0.5 is stored as 0 but still
    // fires, while 0.0 only resets the value. It also works without a parameter block, using the
    // table's default amount.
    if (localIndex == P::kRandomizeRecord && value != 0.0f)
    {
        AM_printLine("randomizing...\n");
        const float amount =
            values ? values->random : P::mainLoopTable()[P::kRandomRecord].defaultValue;
        // Randomising starts at the first child, so an empty circuit does nothing beyond the
        // console line.
        if (AM_AudioObject* first = getFirstChildObject())
            first->randomizeTree(amount);
    }
}

float AM_MainLoopCircuit::getVolume()
{
    // The flag overrides the output parameter without changing it, so the stored value applies
    // again once the flag is cleared.
    if (fullVolume)
        return 100.0f;
    OwnValues* values = ownValues();
    return values ? values->output : P::mainLoopTable()[P::kOutputRecord].defaultValue;
}
