// Modulation sources dropped onto controls: the provider's lookup of a
// source by index or name, and what the control base accepts and assigns.
// A source selector takes a source as its value; a meta-assignable
// parameter (a modulation destination) is handed to the caller, which
// routes the source to it.
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstring>

namespace
{

// Whether a port's parameter takes a source of the source table as its
// value: a selector of the reduced list (the voice mixer's amplifier: Gate,
// Env1, Env2) holds an index into that list, so a source of the table would
// set it to another thing, or be clamped into its range. Nor does a
// selector take a source beyond its range (the engine would clamp it to
// another source) or outside its mask.
bool takesSource(const ParamInfo& info, int32_t source)
{
    return (info.flags & AM_ParamFlag::kModSource) != 0 &&
           (info.flags & AM_ParamFlag::kReducedSources) == 0 &&
           static_cast<float>(source) >= info.minValue &&
           static_cast<float>(source) <= info.maxValue && info.allowsValue(source);
}

// The number of names of the table, which ends at an empty name.
int32_t sourceCount(const AM_String32* names)
{
    int32_t count = 0;
    while (names && !names[count].empty())
        ++count;
    return count;
}

} // namespace

int32_t AM_View_Interface::findModSource(const char* name, const int32_t* candidate)
{
    const AM_String32* names = getModSourceNames();
    const int32_t count = sourceCount(names);
    if (candidate && *candidate >= 0 && *candidate < count)
        return *candidate;
    for (int32_t i = 0; name && i < count; ++i)
        if (std::strcmp(names[i].c_str(), name) == 0)
            return i;
    return -1;
}

bool AM_ViewControl::canAcceptModSource(int32_t kind, const char* name, int32_t* index)
{
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    if (kind != 0 || !provider)
        return false;
    const int32_t source = index && *index >= 0 ? *index : provider->findModSource(name, nullptr);
    if (source < 0)
        return false;
    for (const Port& port : ports)
        if (port.parameter && takesSource(*port.parameter, source))
            return true;
    return false;
}

bool AM_ViewControl::canAcceptModSource1(int32_t kind, const char* name, int32_t* index)
{
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    if (kind != 1 || !provider)
        return false;
    const int32_t source = provider->findModSource(name, index);
    for (const Port& port : ports)
        if (port.parameter && (port.parameter->flags & AM_ParamFlag::kLearnable) != 0 &&
            port.parameter->allowsValue(source))
            return true;
    return false;
}

void AM_ViewControl::assignModSource(int32_t kind, const char* name, int32_t* index)
{
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    if (kind != 0 || !provider)
        return;
    const int32_t source = provider->findModSource(name, index);
    if (source < 0)
        return;
    for (const Port& port : ports)
    {
        const ParamInfo* info = port.parameter;
        if (!info || !info->allowsValue(source))
            continue;
        if ((info->flags & AM_ParamFlag::kModSource) != 0)
        {
            if (!takesSource(*info, source))
                continue;
            // An undoable edit; the release of the drag that dropped the
            // source closes the record.
            recordParameterUndo(info);
            const auto value = static_cast<float>(source);
            provider->view_setParameter(static_cast<int32_t>(info->ParamID), &value);
            return;
        }
        if ((info->flags & AM_ParamFlag::kLearnable) != 0)
        {
            AM_STD::log("%s doesn't know how to actually handle %s", getName(), name ? name : "");
            return;
        }
    }
}

ParamInfo* AM_ViewControl::assignModSourceKind1(int32_t kind, const char* name, int32_t* index)
{
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    if (kind != 1 || !provider)
        return nullptr;
    const int32_t source = provider->findModSource(name, index);
    for (const Port& port : ports)
        if (port.parameter && (port.parameter->flags & AM_ParamFlag::kLearnable) != 0 &&
            (source < 0 || port.parameter->allowsValue(source)))
            return port.parameter;
    return nullptr;
}
