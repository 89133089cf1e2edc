// The host-name rules of the VST3 adapter.
#include "AM_VST3/AM_VST3_HostRules.h"

#include <string_view>

namespace AM_VST3_HostRules
{

// Folds the host's name and tests it for Cubase; callers fold first, because the test compares
// bytes exactly and "Cubase" with a capital would fail.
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

} // namespace AM_VST3_HostRules
