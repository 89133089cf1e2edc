// The host-name rules of the plug-in adapters.
#include "AM_VST/common/AM_VST_HostRules.h"

#include "platform/AM_ModulePath.h"

#include <cstring>
#include <string_view>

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

std::string hostNameFromProcessImage()
{
    std::string image = AM_Platform::processImageName();
    const size_t exe = image.find(".exe");
    if (exe != std::string::npos)
        image.resize(exe);
    if (image.size() > 255)
        image.resize(255);
    return image;
}

std::string lowerCaseName(const std::string& name)
{
    std::string lower = name.substr(0, 255);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool isHostCubase(const std::string& lowerCaseHostName)
{
    return std::string_view("cubase").find(lowerCaseHostName) != std::string_view::npos;
}

} // namespace AM_VST_HostRules
