// The host's name as the plug-in adapters find and keep it.
#include "AM_VST/common/AM_VST_HostRules.h"

#include "platform/AM_ModulePath.h"

namespace AM_VST_HostRules
{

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

} // namespace AM_VST_HostRules
