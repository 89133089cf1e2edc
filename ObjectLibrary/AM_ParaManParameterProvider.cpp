// The provider face over a parameter manager.
#include "ObjectLibrary/AM_ParaManParameterProvider.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"

AM_ParaManParameterProvider::AM_ParaManParameterProvider(AM_ParaMan& paraMan)
    : manager(paraMan), owner(paraMan.getManager())
{
}

// Turns either kind of index into a position in the full parameter table. A published index is
// checked twice: first against the published count, then its table entry against the full count.
// With 40 parameters and 10 published, published index 9 whose entry is 40 gives -1, while
// unpublished index 9 gives 9 directly.
int32_t AM_ParaManParameterProvider::internalID(int32_t index, bool published)
{
    if (index < 0 || index >= getNumParameters(published))
        return -1;
    if (!published)
        return index;
    const int32_t* table = manager.getPublishedIDTable();
    const int32_t id = table ? table[index] : -1;
    return id >= 0 && id < manager.getNumParams() ? id : -1;
}

ParamInfo* AM_ParaManParameterProvider::getParamInfo(int32_t index, bool published)
{
    const int32_t id = internalID(index, published);
    if (id < 0 || !manager.getParamsInfo())
    {
        AM_STD::log("ALERT! Something is requesting unknown ParamInfo %d (773)", index);
        return nullptr;
    }
    // Points into the manager's own table, so the caller gets no copy and must not free it.
    return &manager.getParamsInfo()[id];
}

int32_t AM_ParaManParameterProvider::getNumParameters(bool published)
{
    return published ? manager.getNumPublished() : manager.getNumParams();
}

int32_t AM_ParaManParameterProvider::getNumAllParameters()
{
    return manager.getNumParams();
}

int32_t AM_ParaManParameterProvider::getNumModules()
{
    return owner ? owner->getNumModules() : 0;
}

const AM_ModuleInfo* AM_ParaManParameterProvider::getModuleInfoByName(const char* name)
{
    const int32_t position = findModule(name);
    // A position of 0 or more implies a non-null owner, since findModule returns -1 without one.
    return position >= 0 ? owner->getModuleInfo(position) : nullptr;
}

const AM_ModuleInfo* AM_ParaManParameterProvider::getModuleInfo(int32_t moduleIndex)
{
    if (!owner || moduleIndex < 0 || moduleIndex >= owner->getNumModules())
        return nullptr;
    return owner->getModuleInfo(moduleIndex);
}

bool AM_ParaManParameterProvider::hasBypassParameter()
{
    return false;
}

float AM_ParaManParameterProvider::getParameterValue(int32_t index, bool published)
{
    if (internalID(index, published) < 0)
    {
        AM_STD::log("ALERT! AM_AudioMan::getParameterValue - Something is requesting unknown "
                    "ParamInfo %d",
                    index);
        return 0.0f;
    }
    // The check above discards the internal ID: the manager gets the caller's index with its flag,
    // and passing the ID with published set would mix the two kinds.
    return manager.getParameterValue(index, published);
}

void AM_ParaManParameterProvider::setParameterValue(int32_t index, float value, bool published)
{
    if (owner)
        owner->setParameterValue(index, value, published);
}

int32_t AM_ParaManParameterProvider::findModule(const char* moduleName)
{
    if (!owner || !moduleName)
        return -1;
    const int32_t count = owner->getNumModules();
    for (int32_t m = 0; m < count; ++m)
    {
        const AM_ModuleInfo* entry = owner->getModuleInfo(m);
        // Null directory entries are skipped, and the first match wins when several modules fit
        // the name.
        if (entry && AM_moduleNameMatches(*entry, moduleName))
            return m;
    }
    return -1;
}

ParamInfo* AM_ParaManParameterProvider::findParameter(const char* moduleName,
                                                      const char* parameterName)
{
    const AM_ModuleInfo* entry = getModuleInfoByName(moduleName);
    if (!entry || entry->moduleIndex < 0 || !parameterName)
        return nullptr;
    // Parameters are matched by the moduleIndex stored in the entry, not by the directory position
    // that findModule returned.
    const int32_t module = entry->moduleIndex;
    ParamInfo* table = manager.getParamsInfo();
    // A null table ends the loop before its first pass, so that case is logged as a parameter not
    // found.
    for (int32_t id = 0; table && id < manager.getNumParams(); ++id)
    {
        if (table[id].moduleIndex == module && AM_parameterNameMatches(table[id], parameterName))
            return &table[id];
    }
    AM_STD::log("ALERT! AM_AudioMan::findParameter can't find %s:%s", moduleName, parameterName);
    return nullptr;
}
