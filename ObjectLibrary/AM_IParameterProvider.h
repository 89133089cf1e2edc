// The face through which services reach the parameters and the module
// directory of one instance: the audio manager's on the audio side, the
// editor's on the editor side. Also the lookup of a parameter by module and
// parameter short name, and the name matching both use.
#pragma once

#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstddef>
#include <cstdint>

class AM_IParameterProvider
{
public:
    virtual ~AM_IParameterProvider() = default;

    // Descriptor of a parameter by internal (published false) or published
    // index; null for an unknown index.
    virtual ParamInfo* getParamInfo(int32_t index, bool published) = 0;
    // The published count when published is true, else getNumAllParameters.
    virtual int32_t getNumParameters(bool published) = 0;
    virtual int32_t getNumAllParameters() = 0;
    virtual int32_t getNumModules() = 0;
    // The first directory entry whose short name (or one of its names)
    // equals name exactly, or null.
    virtual const AM_ModuleInfo* getModuleInfoByName(const char* name) = 0;
    // Null for an index outside the directory.
    virtual const AM_ModuleInfo* getModuleInfo(int32_t moduleIndex) = 0;
    virtual bool hasBypassParameter() = 0;
    // Thread: audio or user interface.
    virtual float getParameterValue(int32_t index, bool published) = 0;
    virtual void setParameterValue(int32_t index, float value, bool published) = 0;
};

// The parameter lookup by names of the audio manager.
class AM_IParameterFinder
{
public:
    virtual ~AM_IParameterFinder() = default;
    // The descriptor of the module's parameter, or null: silently for an
    // unknown module, with an alert line for a known module's unknown
    // parameter.
    virtual ParamInfo* findParameter(const char* moduleName, const char* parameterName) = 0;
};

// Whether a name field of fieldBytes bytes names `name` exactly. With
// several set, the field holds names one after the other, each ended by a
// zero byte, the list ended by an empty name, and any of them may match.
inline bool AM_nameFieldMatches(const char* field, size_t fieldBytes, bool several,
                                const char* name)
{
    if (!field || !name)
        return false;
    size_t at = 0;
    while (at < fieldBytes)
    {
        size_t length = 0;
        while (at + length < fieldBytes && field[at + length] != 0)
            ++length;
        if (at + length >= fieldBytes)
            return false; // an unterminated name matches nothing
        if (length == 0 && at > 0)
            return false;
        size_t k = 0;
        while (k < length && name[k] == field[at + k])
            ++k;
        if (k == length && name[k] == 0)
            return true;
        if (!several)
            return false;
        at += length + 1;
    }
    return false;
}

// The module entry's names match `name`.
inline bool AM_moduleNameMatches(const AM_ModuleInfo& entry, const char* name)
{
    return AM_nameFieldMatches(entry.shortName, sizeof entry.shortName, entry.directoryFlag != 0,
                               name);
}

// The descriptor's short names match `name`.
inline bool AM_parameterNameMatches(const ParamInfo& info, const char* name)
{
    return AM_nameFieldMatches(info.shortName, sizeof info.shortName, info.linkByte != 0, name);
}
