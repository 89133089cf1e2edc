// The parameter provider and finder of an instance built over its engaged
// parameter manager and the manager's owner: the table, the published IDs
// and the module directory, with the range checks and name rules of the
// audio manager's provider face.
//
// Thread: as the parameter manager's lookups (any); the value operations
// run where parameters are set (audio or user interface).
#pragma once

#include "ObjectLibrary/AM_IParameterProvider.h"

class AM_ParaMan;
class AM_ParaManOwner;

class AM_ParaManParameterProvider : public AM_IParameterProvider, public AM_IParameterFinder
{
public:
    // The manager must outlive the provider; its owner is the one it was
    // built with.
    explicit AM_ParaManParameterProvider(AM_ParaMan& manager);

    // Logs "ALERT! Something is requesting unknown ParamInfo %d (773)" for
    // an index outside the range of its kind.
    ParamInfo* getParamInfo(int32_t index, bool published) override;
    int32_t getNumParameters(bool published) override;
    int32_t getNumAllParameters() override;
    int32_t getNumModules() override;
    const AM_ModuleInfo* getModuleInfoByName(const char* name) override;
    const AM_ModuleInfo* getModuleInfo(int32_t moduleIndex) override;
    // No parameter of this provider bypasses the instance.
    bool hasBypassParameter() override;
    // 0 with an alert line for an index outside the range of its kind.
    float getParameterValue(int32_t index, bool published) override;
    // Sets the value through the manager's owner (the audio manager), with
    // its checks, rounding and smoothing; nothing without an owner.
    void setParameterValue(int32_t index, float value, bool published) override;

    // The first descriptor of the named module whose short name (or one of
    // its names) equals parameterName. An unknown module gives null without
    // a log line; a known module without that parameter logs "ALERT!
    // AM_AudioMan::findParameter can't find %s:%s".
    ParamInfo* findParameter(const char* moduleName, const char* parameterName) override;
    // The directory position of the module with that short name, or -1.
    int32_t findModule(const char* moduleName);

private:
    // The internal ID of an index of its kind, or -1.
    int32_t internalID(int32_t index, bool published);

    AM_ParaMan& manager;
    AM_ParaManOwner* owner;
};
