// ParamKeyWords: values by path text (read, write, method call) and the
// preset reader's text position.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ConsoleLine.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParamKeyWords.h"
#include "AudioModulesFrame/framework/AM_ScriptMachine.h"
#include "AudioModulesFrame/framework/AM_ScriptPath.h"

#include <cstring>

namespace
{

// setPathValue hands this to setParameterValue as the sample rate; those sets are immediate, so no
// smoothing depends on it.
constexpr float kScriptSampleRate = 44100.0f;

// "Parameter" followed by a decimal number with an optional minus: true
// with the number. Numbers beyond the int range are not numbers here.
bool parameterNumber(const char* part, int32_t* number)
{
    static constexpr char kWord[] = "Parameter";
    if (std::strncmp(part, kWord, sizeof kWord - 1) != 0)
        return false;
    const char* p = part + sizeof kWord - 1;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // Refuses a bare "Parameter" or "Parameter-": the loop below would run zero times and report
    // 0, and pathParameter would refuse the path instead of trying it as a name.
    if (!*p)
        return false;
    int64_t value = 0;
    for (; *p; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + (*p - '0');
        // Tested after every digit, so the 64-bit value cannot overflow however long the text is.
        // 2147483647 passes and 2147483648 does not, with or without a minus.
        if (value > INT32_MAX)
            return false;
    }
    *number = static_cast<int32_t>(negative ? -value : value);
    return true;
}

} // namespace

uint32_t ParamKeyWords::getTextPosition()
{
    return owner ? static_cast<uint32_t>(owner->getParsePosition()) : 0;
}

void ParamKeyWords::setTextPosition(uint32_t position)
{
    if (owner)
        owner->setParsePosition(static_cast<int32_t>(position));
}

const ParamInfo* ParamKeyWords::descriptor(int32_t id) const
{
    // The ID is the index into the table, and a negative ID from a failed lookup gives null here.
    return owner && id >= 0 && id < owner->getNumParams() ? owner->getParamsInfo() + id : nullptr;
}

const ParamInfo* ParamKeyWords::pathParameter(int32_t module, bool* refused)
{
    const char* part = pathParts[1];
    int32_t number = 0;
    // "Parameter12" takes entry 12 of the whole table, whatever module the path names.
    // "Parameter-3" parses but goes on to the name lookup. refused is written only in this branch,
    // so callers set it to false first.
    if (parameterNumber(part, &number) && number >= 0)
    {
        *refused = number == 0;
        return number > 0 ? descriptor(number) : nullptr;
    }
    // The first parameter of the table (ID 0) counts as not found.
    const int32_t id = owner->findParameterInModule(module, part);
    return id > 0 ? descriptor(id) : nullptr;
}

bool ParamKeyWords::fallbackValue(int parts, float* out)
{
    if (std::strcmp(pathParts[0], "Modulator") != 0)
    {
        *out = 1.0f;
        return true;
    }
    // Tested before the names, so a source called "count" cannot be read by its name.
    if (std::strcmp(pathParts[1], "count") == 0)
    {
        *out = static_cast<float>(owner->getNumModSources());
        return true;
    }
    const AM_ModSourceInfo* names = owner->getModSourceNames();
    // The value is the index of the source: the third name reads 2.0. A path with a further part,
    // such as "Modulator.X.y", matches no source and fails.
    for (int32_t k = 0; names && k < owner->getNumModSources(); ++k)
        if (std::strncmp(names[k].name, pathParts[1], sizeof names[k].name) == 0 && parts == 2)
        {
            *out = static_cast<float>(k);
            return true;
        }
    AM_printLine("ERROR: No Modulator with that name: %s\n", pathParts[1]);
    return false;
}

bool ParamKeyWords::getPathValue(const char* path, float* out)
{
    // Gives the branches below a place to write when the caller passes no out.
    float ignored = 0.0f;
    if (!out)
        out = &ignored;
    const int n = AM_ScriptPath::parse(this, path);
    if (n < 0 || !owner)
        return false;
    const int32_t module = owner->findModule(pathParts[0]);
    AM_AudioObject* object = module >= 0 ? owner->getModule(module) : nullptr;
    // A "Modulator" path is answered here only while no module of that name exists.
    if (!object)
        return fallbackValue(n, out);
    // "id" and "NumParameters" are tested before the parameter lookup, so they hide parameters
    // with those names.
    if (std::strcmp(pathParts[1], "id") == 0)
    {
        *out = static_cast<float>(module);
        return true;
    }
    if (std::strcmp(pathParts[1], "NumParameters") == 0)
    {
        *out = static_cast<float>(object->countTreeParameters(false));
        return true;
    }
    bool refused = false;
    const ParamInfo* info = pathParameter(module, &refused);
    if (refused)
        return false;
    if (!info)
    {
        AM_printLine("Couldn't find ParameterID\n");
        return fallbackValue(n, out);
    }
    const int32_t id = static_cast<int32_t>(info->ParamID);
    // The holder comes from the descriptor, not from the path: a global "Parameter12" may belong
    // to another module than the one named, and localIndex counts only within its own module.
    AM_AudioObject* holder = owner->getModule(info->moduleIndex);
    if (n == 2)
    {
        if (info->isDataBlock())
        {
            if (holder)
                holder->readParameterPath(info->localIndex, pathParts, n, out);
        }
        else if (info->type == AM_ParamType::kMeter)
            *out = 0.0f;
        else
            *out = owner->getParameterValue(id, false);
        return true;
    }
    // "id" and "type" answer for every kind of parameter. A data block passes all other words,
    // "min" and "max" included, to its holder. "isModSource" reads 1.0 only with kModSource set
    // and kPreferredSource clear.
    const char* word = pathParts[2];
    if (std::strcmp(word, "id") == 0)
        *out = static_cast<float>(id);
    else if (std::strcmp(word, "type") == 0)
        *out = static_cast<float>(info->type);
    else if (info->isDataBlock())
    {
        if (!holder || !holder->readParameterPath(info->localIndex, pathParts, n, out))
            return fallbackValue(n, out);
    }
    else if (std::strcmp(word, "min") == 0)
        *out = info->minValue;
    else if (std::strcmp(word, "max") == 0)
        *out = info->maxValue;
    else if (std::strcmp(word, "isModSource") == 0)
        *out = (info->flags & (AM_ParamFlag::kPreferredSource | AM_ParamFlag::kModSource)) ==
                       AM_ParamFlag::kModSource
                   ? 1.0f
                   : 0.0f;
    else
        return fallbackValue(n, out);
    return true;
}

// False means a path that does not parse, no owner, "Parameter0", or a plain number for a meter or
// data block. An unknown parameter or a refused sub-path is only printed and still returns true.
bool ParamKeyWords::setPathValue(const char* path, float value)
{
    const int n = AM_ScriptPath::parse(this, path);
    if (n < 0 || !owner)
        return false;
    const int32_t module = owner->findModule(pathParts[0]);
    if (module < 0 || !owner->getModule(module))
        return true;
    bool refused = false;
    const ParamInfo* info = pathParameter(module, &refused);
    if (refused)
        return false;
    if (!info)
    {
        AM_printLine("ERROR: Can't find writable Parameter %s in Module %s\n", pathParts[1],
                     pathParts[0]);
        return true;
    }
    const int32_t id = static_cast<int32_t>(info->ParamID);
    // The same table entry as info, but writable; this relies on ParamID being equal to the
    // entry's index.
    ParamInfo& entry = owner->getParamsInfo()[id];
    // Only data blocks take writes with three or more parts, and the pending mark is cleared only
    // once the holder has accepted the value.
    if (n >= 3)
    {
        AM_AudioObject* holder = owner->getModule(info->moduleIndex);
        if (info->isDataBlock() && holder &&
            holder->writeParameterPath(info->localIndex, pathParts, n, value))
            entry.clearChunkPending();
        else
            AM_printLine("ERROR: Can't write to %s.%s.%s\n", pathParts[0], pathParts[1],
                         pathParts[2]);
        return true;
    }
    if (info->type == AM_ParamType::kMeter || info->isDataBlock())
    {
        AM_printLine("ERROR: Can't write numerical value to  %s.%s\n", pathParts[0], pathParts[1]);
        return false;
    }
    // Truncated before the store, so the manager receives a whole number for an integer parameter.
    if (info->type == AM_ParamType::kInteger)
        value = AM_ScriptMachine::truncateForInteger(value);
    // Cleared ahead of the set, so the mark is already gone while setParameterValue runs.
    entry.clearChunkPending();
    owner->setParameterValue(id, value, kScriptSampleRate, true);
    return true;
}

intptr_t ParamKeyWords::callPathMethod(const char* path, void* a, int32_t b, intptr_t c)
{
    const int n = AM_ScriptPath::parse(this, path);
    if (n <= 1 || !owner)
        return 0;
    const int32_t module = owner->findModule(pathParts[0]);
    // A call needs module, parameter and method; shorter paths return 0 without a message.
    if (module < 0 || n < 3 || !owner->getModule(module))
        return 0;
    // Looks up by name only, unlike pathParameter: "Parameter12" gets no special meaning here, and
    // ID 0 is a valid result.
    const ParamInfo* info = descriptor(owner->findParameterInModule(module, pathParts[1]));
    if (!info)
    {
        AM_printLine("ERROR: Can't find method for %s in Module %s\n", pathParts[1], pathParts[0]);
        return 0;
    }
    AM_AudioObject* holder = owner->getModule(info->moduleIndex);
    // The holder takes c ahead of a and b, so the argument order differs from this method's own.
    if (info->isDataBlock() && holder &&
        holder->callParameterMethod(info->localIndex, pathParts, n, c, a, b))
    {
        owner->getParamsInfo()[info->ParamID].clearChunkPending();
        return 1;
    }
    AM_printLine("ERROR: No method for %s.%s.%s\n", pathParts[0], pathParts[1], pathParts[2]);
    AM_printLine("ERROR: No method for %s.%s\n", pathParts[0], pathParts[1]);
    return 0;
}
