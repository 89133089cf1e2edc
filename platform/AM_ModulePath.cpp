// Module paths through dladdr and realpath.
#include "platform/AM_ModulePath.h"

#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace AM_Platform
{

namespace
{

std::string selfExecutable()
{
    std::vector<char> self(PATH_MAX + 1);
    const ssize_t n = readlink("/proc/self/exe", self.data(), PATH_MAX);
    return n > 0 ? std::string(self.data(), static_cast<size_t>(n)) : std::string();
}

// Whether the mapping that starts at `base` is the main program's: its
// program headers (from the auxiliary vector) lie in that mapping.
bool isMainProgram(const void* base)
{
    const auto* headers = reinterpret_cast<const void*>(getauxval(AT_PHDR));
    Dl_info mainInfo{};
    return headers && dladdr(headers, &mainInfo) != 0 && mainInfo.dli_fbase == base;
}

} // namespace

std::optional<std::string> modulePathOf(const void* address)
{
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0)
        return std::nullopt;
    // dladdr names the main program as it was started (possibly relative), so
    // its path comes from /proc instead.
    std::string file = isMainProgram(info.dli_fbase)
                           ? selfExecutable()
                           : std::string(info.dli_fname ? info.dli_fname : "");
    if (file.empty())
        return std::nullopt;
    char* real = realpath(file.c_str(), nullptr);
    if (!real)
        return std::nullopt;
    std::string result = real;
    std::free(real);
    return result;
}

bool keepModuleLoaded(const void* address)
{
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname || isMainProgram(info.dli_fbase))
        return false;
    // The reference is never given back, and the flag keeps the file mapped
    // even past a host's surplus dlclose.
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

std::string processImageName()
{
    const std::string path = selfExecutable();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace AM_Platform
