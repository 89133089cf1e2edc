// The shared part of the oscillator voice's child modules.
#include "modules/Quintar_OscChild.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

Quintar_OscChild::Quintar_OscChild(AM_AudioOwner* ownerManager, const char* name,
                                   AM_AudioObject* oscillatorVoice, int32_t moduleIndex,
                                   int32_t parameters, const char* labelFormat, int32_t indexCount)
    : AM_AudioObject(ownerManager, name), voice(oscillatorVoice), index(moduleIndex),
      indexLimit(indexCount)
{
    addKind(AM_Kind::kAudioProxy);
    parameterCount = parameters;
    channels = 2;
    modOutputs = 0;
    secondIndexCount = 0;
    AM_STD::sprintvN(label, sizeof label, labelFormat, moduleIndex + 1);
    // A bad index does not stop construction: the object stays usable as a module, and voiceBlock
    // checks the index again before it hands out storage.
    if (moduleIndex < 0 || moduleIndex >= indexCount)
        AM_STD::log("ERROR: %s has index %d, outside 0 .. %d; its parameters have no storage",
                    instanceName, moduleIndex, indexCount - 1);
}

void Quintar_OscChild::fitVoiceSelector(ParamInfo& row, int32_t localIndex) const
{
    row.ParamID = static_cast<uint32_t>(localIndex);
    const int32_t count = voice ? voice->getSourceCount() : 0;
    // An empty source list or no voice gives the maximum 0 instead of -1; with 40 sources it is
    // 39, the last valid index.
    row.maxValue = static_cast<float>(count > 0 ? count - 1 : 0);
    Quintar_OscSourceList::maskToPlayedSources(row);
}

// The caller's pointer is written only when a list exists, so it keeps its old value when the
// result is 0 for want of a voice or list. Passing null asks for the count alone.
int32_t Quintar_OscChild::voiceSourceNames(const AM_String32** names) const
{
    if (!voice)
        return 0;
    const AM_String32* list = voice->getSourceNames();
    if (!list)
        return 0;
    if (names)
        *names = list;
    return voice->getSourceCount();
}

void* Quintar_OscChild::voiceBlock() const
{
    if (!voice || index < 0 || index >= indexLimit)
        return nullptr;
    return voice->getParameterBlock();
}
