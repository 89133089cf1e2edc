// The voice circuit's own parameters and value names.
#include "AudioModulesFrame/AM_VoiceCircuit.h"

#include "AudioModulesFrame/AM_VoiceCircuitParams.h"

namespace P = AM_VoiceCircuitParams;

// Own parameters sit behind the base circuit's in one local index space: an index below
// getCircuitParameterCount() belongs to AM_CircuitObject, and the rest, less that count, is a row
// of the shared voice table. The other methods here make the same split.
AM_VoiceCircuit::AM_VoiceCircuit(AM_AudioOwner* ownerManager, int32_t channelCount,
                                 const AM_VoiceCircuitOptions& voiceOptions)
    : AM_CircuitObject(ownerManager, kName, channelCount, 0), options(voiceOptions)
{
    childVoices = kChildVoices;
    ownCount = options.configuration == AM_VoiceCircuitConfig::Full ? P::kFullOwnCount
                                                                    : P::kReducedOwnCount;
    // Adds to the count the base constructor left, so the circuit's own parameters keep the lower
    // indices.
    parameterCount += ownCount;
}

ParamInfo* AM_VoiceCircuit::getParameterInfo(int32_t localIndex)
{
    const int32_t circuitCount = getCircuitParameterCount();
    if (localIndex < circuitCount)
        return AM_CircuitObject::getParameterInfo(localIndex);
    const int32_t k = localIndex - circuitCount;
    if (k >= ownCount)
        return nullptr;
    // The highest mode value is the last name's index, so five names give a maximum of 4. This
    // happens before the row is chosen, whichever own parameter was asked for.
    if (options.modeNames && options.modeNameCount > 0)
        P::voiceTable()[P::kModeRecord].maxValue = static_cast<float>(options.modeNameCount - 1);
    // The variants replace the whole row, because range, default and flags may differ as well as
    // the value in question.
    if (k == P::kVoicesRecord && options.countVoicesByNumber)
        return P::numericVoiceCountRecord();
    if (k == P::kContinuousEnvRecord && options.continuousEnvelopesOn)
        return P::continuousEnvelopeOnRecord();
    return &P::voiceTable()[k];
}

int32_t AM_VoiceCircuit::getValueNames(int32_t localIndex, const AM_String32** names)
{
    const int32_t circuitCount = getCircuitParameterCount();
    if (localIndex < circuitCount)
        return AM_CircuitObject::getValueNames(localIndex, names);
    const int32_t k = localIndex - circuitCount;
    const AM_String32* list = nullptr;
    int32_t count = 0;
    if (k >= ownCount)
        return 0;
    switch (k)
    {
        case P::kVoicesRecord:
            list = options.countVoicesByNumber ? P::voiceCounts() : P::voiceCountWords();
            count =
                options.countVoicesByNumber ? P::kNumericVoiceCountNames : P::kVoiceCountWordCount;
            break;
        case P::kModeRecord:
            if (options.modeNames && options.modeNameCount > 0)
            {
                list = options.modeNames;
                count = options.modeNameCount;
            }
            else
            {
                list = P::voiceModes();
                // The three-mode configuration stops at "legato"; the others also offer "duo". The
                // list's fifth entry, "n|a", is never counted.
                count = options.configuration == AM_VoiceCircuitConfig::ReducedThreeModes ? 3 : 4;
            }
            break;
        case P::kGlideModeRecord:
            list = P::glideModes();
            count = P::kGlideModeCount;
            break;
        case P::kBendUpRecord:
        case P::kBendDownRecord:
            list = P::bendRanges();
            count = P::kBendRangeCount;
            break;
        case P::kPriorityRecord:
            list = P::notePriorities();
            count = P::kNotePriorityCount;
            break;
        // Parameters without value names report 0 and leave *names untouched, so a caller must
        // look at the count before it reads the list.
        default:
            return 0;
    }
    // A null names pointer is allowed and asks for the count alone.
    if (names)
        *names = list;
    return count;
}

void AM_VoiceCircuit::setParameter(int32_t localIndex, float value, float sampleRate)
{
    if (localIndex < getCircuitParameterCount())
        AM_CircuitObject::setParameter(localIndex, value, sampleRate);
}
