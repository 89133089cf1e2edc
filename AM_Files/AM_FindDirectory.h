// Folder lookups by kind: the data folder's sub-folders, the user's desktop,
// documents and downloads folders, the library file, and the folders of
// single modules.
//
// Thread: any. Every lookup searches again; "none" is a normal result.
#pragma once

#include "AM_Files/AM_DataPath.h"
#include "AM_Files/AM_ProductNames.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <optional>
#include <string>

// The folder kinds. Kinds missing here (9, 10, 17, 18, 20, 25 and above)
// give none.
enum SDirectoryKind : uint32_t
{
    SDir_Data = 0,           // data folder/Data
    SDir_Presets = 1,        // UserPresets (type 0) or Presets, then /plug-in name
    SDir_Modules = 2,        // Modules
    SDir_NKS = 3,            // NKS, then /plug-in name when given
    SDir_MetaAssignment = 4, // MetaAssignment
    SDir_Tunefiles = 5,      // Tunefiles
    SDir_CCMaps = 6,         // CCMaps
    SDir_Documents = 7,      // type 0: the user's documents, type 1: public documents
    SDir_Support = 8,        // Support
    SDir_Desktop = 11,       // the user's desktop
    SDir_Documentation = 12, // Documentation
    SDir_Downloads = 13,     // the user's downloads
    SDir_PresetDatabase = 14,
    SDir_Wavetables = 15,
    SDir_NKSPreviews = 16, // kind 3 with the same type, then /.previews
    SDir_Backups = 19,
    SDir_LibraryFile = 21, // the library file itself
    SDir_Themes = 22,      // kind 8 with the same type, then /Themes
    SDir_Locale = 23,
    SDir_MidiPrograms = 24, // kind 1 with type 1, then /MIDI Programs
};

// The sub-folder names of the data folder.
namespace AM_FolderNames
{
inline constexpr const char* kSupport = "Support";
inline constexpr const char* kData = "Data";
inline constexpr const char* kModules = "Modules";
inline constexpr const char* kTunefiles = "Tunefiles";
inline constexpr const char* kPresets = "Presets";
inline constexpr const char* kNKS = "NKS";
inline constexpr const char* kCCMaps = "CCMaps";
inline constexpr const char* kMetaAssignment = "MetaAssignment";
inline constexpr const char* kPresetDatabase = "PresetDatabase";
inline constexpr const char* kUserPresets = "UserPresets";
inline constexpr const char* kWavetables = "Wavetables";
inline constexpr const char* kPreviews = ".previews";
inline constexpr const char* kThemes = "Themes";
inline constexpr const char* kBackups = "Backups";
inline constexpr const char* kDocumentation = "Documentation";
inline constexpr const char* kMidiPrograms = "MIDI Programs";
inline constexpr const char* kLocale = "Locale";
} // namespace AM_FolderNames

// The folder of a kind for the given names (UTF-8), its final folder treated
// by the folder mode (AM_FolderMode). Kinds that start from the data folder
// give none without a product name or a data folder. Known folders are
// created when missing, whatever the mode. Any error inside is caught and
// logged as "Error(SFindDirectory): failed for d:<kind> t:<type>".
std::optional<boost::filesystem::path> SFindDirectory(uint32_t kind, uint32_t type,
                                                      const std::string& makerName,
                                                      const std::string& productName,
                                                      const std::string& pluginName, uint32_t mode);

// SFindDirectory with the product's names and mode 0 (the given mode is then
// not used); without a product, with empty names and the given mode, so only
// kinds 7, 11, 13 and 21 can give a folder.
std::optional<boost::filesystem::path> SFindDirectoryForProduct(uint32_t kind, uint32_t type,
                                                                const AM_ProductNames* product,
                                                                uint32_t mode);

// The folder of one module's files: Tunefiles for "Tuning", else
// Modules/<module name>, created when missing (a failed creation throws
// boost::filesystem::filesystem_error). A module name that is not a plain
// folder name, or an entry there that is neither a folder nor a link to one,
// logs and gives none.
std::optional<boost::filesystem::path>
SFindModuleDirectory(uint32_t type, const std::string& makerName, const std::string& productName,
                     const std::string& pluginName, const std::string& moduleName);
