// Module type names and the process-wide map of registered short names.
#include "presets/library/AM_ModuleNames.h"

#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "soundsets/AM_SoundsetVerify.h"

#include <map>
#include <mutex>

namespace
{

bool isTrailingJunk(char c)
{
    return (c >= '0' && c <= '9') || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The map is filled on the user-interface thread and read by the soundset
// workers, so it has a lock of its own.
struct ModuleNameMap
{
    AM_STD::Mutex mutex;
    std::map<std::string, std::string> shortNames;
};

ModuleNameMap& moduleNameMap()
{
    static ModuleNameMap map;
    return map;
}

} // namespace

std::string getModuleBaseName(std::string_view moduleName)
{
    return std::string(moduleName.substr(0, moduleName.find('/')));
}

std::string getModuleLongName(std::string_view moduleName)
{
    std::string_view name = moduleName.substr(0, moduleName.find('/'));
    while (!name.empty() && isTrailingJunk(name.back()))
        name.remove_suffix(1);
    if (name == "Amp Envelope" || name == "Mod Envelope")
        return "Envelope";
    return std::string(name);
}

void registerModuleNames(const std::string& typeShortName, const std::string& typeName)
{
    static std::once_flag installed;
    std::call_once(installed,
                   [] { AM_FileArchive::setModuleShortNameLookup(&registeredModuleShortName); });
    ModuleNameMap& map = moduleNameMap();
    std::lock_guard<AM_STD::Mutex> hold(map.mutex);
    map.shortNames.emplace(typeName, typeShortName);
}

std::optional<std::string> registeredModuleShortName(const std::string& typeName)
{
    ModuleNameMap& map = moduleNameMap();
    std::lock_guard<AM_STD::Mutex> hold(map.mutex);
    const auto it = map.shortNames.find(typeName);
    if (it == map.shortNames.end())
        return std::nullopt;
    return it->second;
}
