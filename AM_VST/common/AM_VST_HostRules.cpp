// The host-name table of the VST2 adapter.
#include "AM_VST/common/AM_VST_HostRules.h"

#include <cstring>

bool isHostCakewalk(const char* name)
{
    static const char kName[] = "Cakewalk";
    if (!name)
        return false;
    size_t i = 0;
    for (; kName[i] != 0; ++i)
    {
        char c = name[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        char k = kName[i];
        if (k >= 'A' && k <= 'Z')
            k = static_cast<char>(k - 'A' + 'a');
        if (c != k)
            return false;
    }
    return name[i] == 0;
}

namespace AM_VST_HostRules
{

bool applies(Rule rule, const char* hostName)
{
    if (!hostName)
        return false;
    switch (rule)
    {
        case Rule::ChunkAlwaysInSong:
            return isHostCakewalk(hostName);
        case Rule::ProgramNameWithoutGuillemet:
            return std::strcmp(hostName, "Tracktion") == 0;
        case Rule::InstrumentWithoutInputs:
            return std::strcmp(hostName, "Digital Performer") == 0;
        case Rule::ClearStandAloneHost:
            return std::strcmp(hostName, "vexoStandAlone") == 0;
    }
    return false;
}

} // namespace AM_VST_HostRules
