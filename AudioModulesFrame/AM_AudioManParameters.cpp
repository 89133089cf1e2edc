// The audio manager as parameter provider and as owner of the parameter
// manager: the provider face over the parameter manager, the module
// directory lookups, the meters it keeps, the modulation source lookup and
// the state text hand-over.
#include "AudioModulesFrame/AM_AudioManager.h"

#include "AudioModulesFrame/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/AM_ParaMan.h"
#include "AudioModulesFrame/AM_STD_Log.h"
#include "AudioModulesFrame/AM_STD_Memory.h"
#include "ObjectLibrary/AM_ParaManParameterProvider.h"

#include <atomic>
#include <cstring>

// ------------------------------------------------------ provider face

int32_t AM_AudioMan::findParameterIndex(int32_t moduleIndex, int32_t localIndex)
{
    // The scan needs both the parameter manager and its table. Without either, the loop ends
    // before its first read and the result is the same -1 as for a pair that no entry carries.
    const ParamInfo* table = paraMan ? paraMan->getParamsInfo() : nullptr;
    const int32_t count = paraMan ? paraMan->getNumParams() : 0;
    for (int32_t id = 0; table && id < count; ++id)
    {
        if (table[id].moduleIndex == moduleIndex && table[id].localIndex == localIndex)
            return id;
    }
    return -1;
}

ParamInfo* AM_AudioMan::getParamInfo(int32_t index, bool published)
{
    // This call and the other provider calls answer a neutral value while no provider is attached:
    // null, 0 or 0.0f. For a value, that 0.0f cannot be told from a parameter that really stands
    // at zero.
    return parameterProvider ? parameterProvider->getParamInfo(index, published) : nullptr;
}

int32_t AM_AudioMan::getNumParameters(bool published)
{
    return parameterProvider ? parameterProvider->getNumParameters(published) : 0;
}

int32_t AM_AudioMan::getNumAllParameters()
{
    return parameterProvider ? parameterProvider->getNumAllParameters() : 0;
}

const AM_ModuleInfo* AM_AudioMan::getModuleInfoByName(const char* name)
{
    if (!name)
        return nullptr;
    for (int32_t m = 0; m < getNumModules(); ++m)
    {
        // The first match in directory order wins, and the result points into the directory
        // itself, so it is valid only as long as the directory is.
        if (AM_moduleNameMatches(moduleDirectory[m], name))
            return &moduleDirectory[m];
    }
    return nullptr;
}

const AM_ModuleInfo* AM_AudioMan::getModuleInfo(int32_t moduleIndex)
{
    if (moduleIndex < 0 || moduleIndex >= getNumModules())
        return nullptr;
    return &moduleDirectory[moduleIndex];
}

float AM_AudioMan::getParameterValue(int32_t index, bool published)
{
    return parameterProvider ? parameterProvider->getParameterValue(index, published) : 0.0f;
}

void AM_AudioMan::setParameterValue(int32_t index, float value, bool published)
{
    if (parameterProvider)
        parameterProvider->setParameterValue(index, value, published);
}

ParamInfo* AM_AudioMan::findParameter(const char* moduleName, const char* parameterName)
{
    return parameterProvider ? parameterProvider->findParameter(moduleName, parameterName)
                             : nullptr;
}

// ------------------------------------------------ module directory

AM_AudioObject* AM_AudioMan::findModuleObject(const char* name)
{
    if (!name || !mainLoop)
        return nullptr;
    // Until the directory exists, the object tree is searched by name. Afterwards the directory
    // alone decides: a name it doesn't list gives null, with no second search of the tree.
    if (!moduleDirectory)
        return AM_AudioObject::findByName(mainLoop, name);
    for (int32_t m = 0; m < getNumModules(); ++m)
    {
        const AM_ModuleInfo& entry = moduleDirectory[m];
        // The comparison is bounded by the size of the field, so a display name that fills its
        // array without a terminator is not read past its end. The directory entry only supplies
        // the module index; the object itself comes from the main loop's tree.
        if (std::strncmp(entry.displayName, name, sizeof entry.displayName) == 0 ||
            AM_moduleNameMatches(entry, name))
            return AM_AudioObject::findModule(mainLoop, entry.moduleIndex);
    }
    return nullptr;
}

// ---------------------------------------------------------- meters

const float* AM_AudioMan::getLevels(int32_t which)
{
    return which == 0 || which == 1 ? levels[which] : nullptr;
}

float* AM_AudioMan::getMeterValue(AM_OwnerMeter meter)
{
    const auto index = static_cast<int32_t>(meter);
    // Callers get a writable pointer to the live meter, for indices 0 to 5. Meter 0 is also read
    // and written atomically by the render, so it should not be accessed through plain reads and
    // writes from another thread.
    return index >= 0 && index < 6 ? &meters[index] : nullptr;
}

float AM_AudioMan::getMidiActivity() const
{
    // The render multiplies this same float by 0.97 after a successful block, so 1.0 reads 0.97
    // after one block and 0.9409 after two. The cast only serves std::atomic_ref, which is given a
    // non-const float; nothing is written here. Relaxed order is enough for a lone display value.
    return std::atomic_ref<float>(const_cast<float&>(meters[0])).load(std::memory_order_relaxed);
}

// ------------------------------------------------ modulation sources

namespace
{

// The other name of a source, or null.
const char* otherSourceName(const char* name)
{
    static const char* const pairs[][2] = {
        {"ArpModulator", "ArpMod"}, {"Pressure", "ATouch"}, {"KeyFollow", "KeyFol"},
        {"Voice", "StackVoice"},    {"ADSR1", "Env1"},      {"ADSR2", "Env2"},
        {"ADSR3", "Env3"},          {"ADSR4", "Env4"},
    };
    // Each pair works in both directions: "Env1" gives "ADSR1" and "ADSR1" gives "Env1". The match
    // is exact and case-sensitive.
    for (const auto& pair : pairs)
    {
        if (std::strcmp(name, pair[0]) == 0)
            return pair[1];
        if (std::strcmp(name, pair[1]) == 0)
            return pair[0];
    }
    return nullptr;
}

} // namespace

int32_t AM_AudioMan::findModSource(const char* name)
{
    const AM_ModSourceInfo* sources = paraMan ? paraMan->getModSourceNames() : nullptr;
    // Index 0 is the answer for a null name, a missing table and an unknown name alike, and also
    // for a real match on the first source, so callers cannot detect a failed lookup from the
    // result.
    if (!name)
        return 0;
    if (!sources)
    {
        AM_STD::log("can't not find modSource %s yet", name);
        return 0;
    }
    const int32_t count = paraMan->getNumModSources();
    // The whole table is searched for the given name before its other name is tried. With "ADSR1"
    // at index 3 and "Env1" at index 7, a search for "Env1" returns 7. A name without a partner
    // yields a null candidate, which the loop condition skips.
    for (const char* candidate : {name, otherSourceName(name)})
    {
        for (int32_t s = 0; candidate && s < count; ++s)
        {
            if (std::strncmp(sources[s].name, candidate, sizeof sources[s].name) == 0)
                return s;
        }
    }
    return 0;
}

// ------------------------------------------------------ state text

const char* AM_AudioMan::getStateInfo(int32_t* size, int32_t flag, const char* prefix)
{
    if (isRendering())
        AM_STD::log("ALERT getStateInfo INTERRUPTS RENDER");
    if (!parameterInterface)
    {
        // The size pointer is optional, and it is zeroed so that a caller never pairs the null
        // text with a stale length.
        if (size)
            *size = 0;
        return nullptr;
    }
    return parameterInterface->getStateInfo(size, flag, prefix);
}

void AM_AudioMan::setStateInfo(const char* text, int32_t length, int32_t mode)
{
    // Gain and stage drop to 0 before the text is applied, and the stage moves to 1 only after the
    // parameter interface has returned. Keep that order, so that stage 1 is not seen while the
    // state is still changing.
    presetFadeGain = 0.0f;
    presetFadeStage = 0;
    // The exchange sets the flag and reports its former value in one atomic step, so two calls
    // that start together cannot both see it clear.
    if (presetLoading.exchange(true))
        AM_STD::log("ALERT: setStateInfo interrupts setStateInfo");
    if (isRendering())
        AM_STD::log("ALERT PRESET INTERRUPTS RENDER");
    // A null text or a length of zero or less becomes an empty text, which is still handed on.
    const size_t bytes = length > 0 && text ? static_cast<size_t>(length) : 0;
    // The extra byte holds the terminator, so the caller's text needs none. A length of 5
    // allocates 6 bytes and writes the zero at copy[5], while the interface is told 5.
    auto* copy = static_cast<char*>(AM_MALLOC(bytes + 1));
    if (bytes > 0)
        std::memcpy(copy, text, bytes);
    copy[bytes] = 0;
    if (parameterInterface)
        parameterInterface->setStateInfo(copy, static_cast<int32_t>(bytes), mode);
    presetLoading.store(false);
    presetFadeStage = 1;
    // The copy lives only for this call; the parameter interface must not keep the pointer.
    AM_FREE(copy);
}
