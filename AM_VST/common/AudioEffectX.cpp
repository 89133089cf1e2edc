// The version-2 dispatcher, the host calls and the arrangement helpers.
#include "AM_VST/common/AudioEffectX.h"

#include <cstdlib>
#include <cstring>

AudioEffectX::AudioEffectX(audioMasterCallback host, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffect(host, numPrograms, numParams)
{
}

// Boolean answers become 1 or 0, while numeric ones such as the tail size or the category go back
// to the host unchanged.
VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt)
{
    char* text = static_cast<char*>(ptr);
    switch (opcode)
    {
        case effProcessEvents:
            return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
        case effCanBeAutomated:
            return canParameterBeAutomated(index) ? 1 : 0;
        case effString2Parameter:
            return text && string2parameter(index, text) ? 1 : 0;
        case effGetProgramNameIndexed:
            // The order is crossed: the category travels in value and the program index in index.
            return text && getProgramNameIndexed(static_cast<VstInt32>(value), index, text) ? 1 : 0;
        case effGetInputProperties:
            // ptr is not checked for the pin queries, so an override has to accept null
            // properties.
            return getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
        case effGetOutputProperties:
            return getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
        case effGetPlugCategory:
            return getPlugCategory();
        case effSetSpeakerArrangement:
            // The input arrangement's address travels as an integer in value, the output's in ptr.
            // The get opcode below passes addresses of pointers the same way, so the plug-in can
            // hand out its own records.
            return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                         static_cast<VstSpeakerArrangement*>(ptr))
                       ? 1
                       : 0;
        case effGetSpeakerArrangement:
            return getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                         static_cast<VstSpeakerArrangement**>(ptr))
                       ? 1
                       : 0;
        case effSetBypass:
            return setBypass(value != 0) ? 1 : 0;
        case effGetEffectName:
            return text && getEffectName(text) ? 1 : 0;
        case effGetVendorString:
            return text && getVendorString(text) ? 1 : 0;
        case effGetProductString:
            return text && getProductString(text) ? 1 : 0;
        case effGetVendorVersion:
            return getVendorVersion();
        case effVendorSpecific:
            return vendorSpecific(index, value, ptr, opt);
        case effCanDo:
            return text ? canDo(text) : 0;
        case effGetTailSize:
            return getGetTailSize();
        case effGetParameterProperties:
            return ptr && getParameterProperties(index, static_cast<VstParameterProperties*>(ptr))
                       ? 1
                       : 0;
        case effGetVstVersion:
            return getVstVersion();
        case effStartProcess:
            return startProcess();
        case effStopProcess:
            return stopProcess();
        case effSetProcessPrecision:
            return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
        case effGetNumMidiInputChannels:
            return getNumMidiInputChannels();
        case effGetNumMidiOutputChannels:
            return getNumMidiOutputChannels();
        default:
            // Only opcodes below effProcessEvents reach the base. A higher one without a case
            // above ends in 0, so a new one needs its case here.
            if (opcode < effProcessEvents)
                return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
            return 0;
    }
}

void AudioEffectX::resume()
{
    // canDo takes a non-const pointer, so the text is a writable local array and not a literal.
    char receive[] = "receiveVstMidiEvent";
    // Only an answer of 1 counts; -1 and 0 do not ask for events. An override of resume that
    // leaves out this base call loses the request.
    if ((cEffect.flags & effFlagsIsSynth) != 0 || canDo(receive) == 1)
        wantEvents();
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
    // The host's integer answer is the record's address, so 0 becomes null and callers have to
    // check for it.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

VstInt32 AudioEffectX::getCurrentProcessLevel()
{
    return static_cast<VstInt32>(callHost(audioMasterGetCurrentProcessLevel));
}

VstInt32 AudioEffectX::canHostDo(char* text)
{
    return static_cast<VstInt32>(callHost(audioMasterCanDo, 0, 0, text));
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

void AudioEffectX::setParameterAutomated(VstInt32 index, float value)
{
    // The editor wrote the engine already; only the host is told.
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

bool AudioEffectX::beginEdit(VstInt32 index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
    // Width travels in index and height in value.
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}

void AudioEffectX::wantEvents(VstInt32 filter)
{
    callHost(audioMasterWantMidi, 0, filter);
}

bool AudioEffectX::getHostProductString(char* text)
{
    // Leaves an empty string when the host writes nothing, or when there is no host.
    text[0] = 0;
    const bool answered = callHost(audioMasterGetProductString, 0, 0, text) != 0;
    // Ends a name that filled the buffer without a terminator. This byte is written on every call,
    // so the buffer must hold the full kVstMaxProductStrLen bytes.
    text[kVstMaxProductStrLen - 1] = 0;
    return answered;
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    // Only an exact 1 counts as taken, unlike the calls above that accept any nonzero answer.
    return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

namespace
{

// channels must not be negative, since the cast to size_t would wrap it to a huge count;
// allocateArrangement clamps it first.
size_t arrangementBytes(VstInt32 channels)
{
    const size_t needed = offsetof(VstSpeakerArrangement, speakers) +
                          sizeof(VstSpeakerProperties) * static_cast<size_t>(channels);
    // Never smaller than the declared record, so that a host reading the
    // declared speakers stays inside the allocation.
    return needed < sizeof(VstSpeakerArrangement) ? sizeof(VstSpeakerArrangement) : needed;
}

} // namespace

bool AudioEffectX::allocateArrangement(VstSpeakerArrangement** arrangement, VstInt32 channels)
{
    if (!arrangement)
        return false;
    // The old record is freed before the new one exists, so *arrangement must be null or come from
    // this allocator. If the allocation then fails, it stays null.
    deallocateArrangement(arrangement);
    if (channels < 0)
        channels = 0;
    // calloc leaves the type and the speakers zero, and pairs with the free in
    // deallocateArrangement.
    auto* fresh = static_cast<VstSpeakerArrangement*>(std::calloc(1, arrangementBytes(channels)));
    if (!fresh)
        return false;
    fresh->numChannels = channels;
    *arrangement = fresh;
    return true;
}

bool AudioEffectX::deallocateArrangement(VstSpeakerArrangement** arrangement)
{
    if (!arrangement)
        return false;
    // Freeing null does nothing, and the pointer is reset afterwards, so a second call is
    // harmless.
    std::free(*arrangement);
    *arrangement = nullptr;
    return true;
}

bool AudioEffectX::matchArrangement(VstSpeakerArrangement** to, VstSpeakerArrangement* from)
{
    // A negative count has to stop here: the allocation would clamp -1 to 0, but the copy below
    // would turn it into a huge size.
    if (!to || !from || from->numChannels < 0)
        return false;
    // from must not be the record *to already holds, because that one is freed before the copy.
    if (!allocateArrangement(to, from->numChannels))
        return false;
    (*to)->type = from->type;
    // Copies as many speakers as from counts, so from must really hold that many; with 2 channels,
    // two entries are copied and the remaining declared ones stay zero.
    std::memcpy((*to)->speakers, from->speakers,
                sizeof(VstSpeakerProperties) * static_cast<size_t>(from->numChannels));
    return true;
}
