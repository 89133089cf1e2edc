// The factory bank as the repository holds it (content/QuintarXR.data): its
// preset files in bank order and its installation into a data folder, as
// tools/install-plugin.sh installs it.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qxr_test
{

inline std::filesystem::path factoryDataFolder()
{
    return QXR_FACTORY_DATA_DIR;
}

// The folder of the bank's presets below a data folder.
inline std::filesystem::path factoryProgramsFolder(const std::filesystem::path& dataFolder)
{
    return dataFolder / "Presets" / "QuintarXR" / "MIDI Programs";
}

// The bank's preset files, sorted by name: the order of its programs.
inline std::vector<std::filesystem::path> factoryPresetFiles()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(factoryProgramsFolder(factoryDataFolder())))
        if (entry.path().extension() == ".qxp")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Copies the bank's presets, tag definition and NKS map into the data
// folder.
inline void installFactoryBank(const std::filesystem::path& dataFolder)
{
    std::filesystem::copy(factoryDataFolder(), dataFolder,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
}

// Copies the factory data folder to dataFolder and names it in the user's
// "DataPath" setting (below $XDG_CONFIG_HOME), as the install script leaves
// it; false when either could not be done.
inline bool installUsersDataFolder(const std::filesystem::path& dataFolder)
{
    std::error_code error;
    std::filesystem::copy(factoryDataFolder(), dataFolder, std::filesystem::copy_options::recursive,
                          error);
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (error || !config)
        return false;
    const std::filesystem::path values = std::filesystem::path(config) / "VEXO" / "QuintarXR";
    std::filesystem::create_directories(values, error);
    if (error)
        return false;
    std::ofstream setting(values / "DataPath", std::ios::binary | std::ios::trunc);
    setting << dataFolder.string();
    return static_cast<bool>(setting.flush());
}

} // namespace qxr_test
