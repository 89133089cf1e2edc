// The table of folder kinds and the module folders.
#include "AM_Files/AM_FindDirectory.h"

#include "AM_Files/AM_FilesystemSupport.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_KnownFolders.h"

#include <boost/filesystem.hpp>

namespace fs = boost::filesystem;

namespace
{

// Turns a folder kind and a set of product names into a path. SFindDirectory packs the names into
// a Names and hands it to findKind, whose switch sends data-folder kinds to inData, nested kinds
// to below and the user's own folders to createdKnownFolder. below calls back into findKind for
// its base, so moving a base kind also moves the kinds built on it. SFindModuleDirectory sits on
// top of this lookup and deals with a missing folder, a link or a path file itself. No state is
// kept between calls.
struct Names
{
    // These are references to the caller's strings, so a Names must not outlive the SFindDirectory
    // call that builds it.
    const std::string& maker;
    const std::string& product;
    const std::string& plugin;
};

// A known folder, created when missing; none when it cannot be had.
std::optional<fs::path> createdKnownFolder(AM_Platform::KnownFolder which)
{
    const auto folder = AM_Platform::knownFolder(which);
    if (!folder)
        return std::nullopt;
    boost::system::error_code ec;
    fs::create_directories(*folder, ec);
    // This test decides, not the error of the creation: a folder that was already there counts as
    // success, and a plain file at the path gives none.
    if (!fs::is_directory(*folder, ec))
        return std::nullopt;
    return fs::path(*folder);
}

// Declared ahead because below and findKind call each other. The recursion ends after one step,
// since the base kinds 1, 3 and 8 go straight to inData.
std::optional<fs::path> findKind(uint32_t kind, uint32_t type, const Names& names, uint32_t mode);

// data folder / sub, through the folder mode. Throws on unreadable status.
std::optional<fs::path> inData(const Names& names, const fs::path& sub, uint32_t mode)
{
    if (names.product.empty())
        return std::nullopt;
    const auto data = AM_DataPath::findDataFolder(names.product);
    if (!data)
        return std::nullopt;
    return AM_DataPath::prepareFolder(*data / sub, mode);
}

// The result of another kind with a sub-folder appended.
std::optional<fs::path> below(uint32_t kind, uint32_t type, const Names& names, const char* sub,
                              uint32_t mode)
{
    // The base is looked up with the same mode, so it is prepared before the sub-folder is. Kind
    // 16 with plug-in "QuintarXR" prepares NKS/QuintarXR first, then NKS/QuintarXR/.previews.
    const auto base = findKind(kind, type, names, mode);
    if (!base)
        return std::nullopt;
    return AM_DataPath::prepareFolder(*base / sub, mode);
}

std::optional<fs::path> findKind(uint32_t kind, uint32_t type, const Names& names, uint32_t mode)
{
    using namespace AM_FolderNames;
    switch (kind)
    {
        case SDir_Data:
            return inData(names, kData, mode);
        case SDir_Presets:
            // Any type other than 0 selects Presets. The product name stands in for an empty
            // plug-in name, so type 0 with product "QuintarXR" and no plug-in gives
            // UserPresets/QuintarXR.
            return inData(names,
                          fs::path(type == 0 ? kUserPresets : kPresets) /
                              (names.plugin.empty() ? names.product : names.plugin),
                          mode);
        case SDir_Modules:
            return inData(names, kModules, mode);
        case SDir_NKS:
            return inData(
                names, names.plugin.empty() ? fs::path(kNKS) : fs::path(kNKS) / names.plugin, mode);
        case SDir_MetaAssignment:
            return inData(names, kMetaAssignment, mode);
        case SDir_Tunefiles:
            return inData(names, kTunefiles, mode);
        case SDir_CCMaps:
            return inData(names, kCCMaps, mode);
        case SDir_Documents:
            if (type == 0)
                return createdKnownFolder(AM_Platform::KnownFolder::Documents);
            if (type == 1)
                return createdKnownFolder(AM_Platform::KnownFolder::PublicDocuments);
            return std::nullopt;
        case SDir_Support:
            return inData(names, kSupport, mode);
        case SDir_Desktop:
            return createdKnownFolder(AM_Platform::KnownFolder::Desktop);
        case SDir_Documentation:
            return inData(names, kDocumentation, mode);
        case SDir_Downloads:
            return createdKnownFolder(AM_Platform::KnownFolder::Downloads);
        case SDir_PresetDatabase:
            return inData(names, kPresetDatabase, mode);
        case SDir_Wavetables:
            return inData(names, kWavetables, mode);
        case SDir_NKSPreviews:
            return below(SDir_NKS, type, names, kPreviews, mode);
        case SDir_Backups:
            return inData(names, kBackups, mode);
        case SDir_LibraryFile:
            // The result is a file, so it does not pass through prepareFolder, and neither the
            // names nor the mode affect it.
            return AM_DataPath::libraryFile();
        case SDir_Themes:
            return below(SDir_Support, type, names, kThemes, mode);
        case SDir_Locale:
            return inData(names, kLocale, mode);
        case SDir_MidiPrograms:
            // The type is fixed at 1 so that the caller's type, even 0, cannot lead to
            // UserPresets.
            return below(SDir_Presets, 1, names, kMidiPrograms, mode);
        default:
            return std::nullopt;
    }
}

// Accepts a name that stays one level below its parent: "..", "." and "a/b" would lead elsewhere,
// and a zero byte would cut the path short in system calls.
bool plainFolderName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

std::optional<fs::path> SFindDirectory(uint32_t kind, uint32_t type, const std::string& makerName,
                                       const std::string& productName,
                                       const std::string& pluginName, uint32_t mode)
{
    try
    {
        return findKind(kind, type, Names{makerName, productName, pluginName}, mode);
    }
    catch (...)
    {
        AM_STD::log("Error(SFindDirectory): failed for d:%d t:%d", kind, type);
        return std::nullopt;
    }
}

std::optional<fs::path> SFindDirectoryForProduct(uint32_t kind, uint32_t type,
                                                 const AM_ProductNames* product, uint32_t mode)
{
    if (product)
        return SFindDirectory(kind, type, product->makerName, product->productName,
                              product->pluginName, AM_FolderCreate);
    return SFindDirectory(kind, type, "", "", "", mode);
}

std::optional<fs::path> SFindModuleDirectory(uint32_t type, const std::string& makerName,
                                             const std::string& productName,
                                             const std::string& pluginName,
                                             const std::string& moduleName)
{
    // Compared before the name check and the Modules lookup, so a folder called Modules/Tuning is
    // never consulted.
    if (moduleName == "Tuning")
        return SFindDirectory(SDir_Tunefiles, type, makerName, productName, pluginName,
                              AM_FolderCreate);
    const auto modules =
        SFindDirectory(SDir_Modules, type, makerName, productName, pluginName, AM_FolderCreate);
    if (!modules || !plainFolderName(moduleName))
    {
        AM_STD::log("Error(SFindModuleDirectory): could not find module dir '%s'",
                    moduleName.c_str());
        return std::nullopt;
    }
    const fs::path folder = *modules / moduleName;
    boost::system::error_code ec;
    // The status follows symbolic links, so a link to a folder passes the directory test below and
    // is returned under its own path. A path file shows up as a regular file and goes on to
    // resolveShortcut.
    const fs::file_status st = fs::status(folder, ec);
    if (st.type() == fs::file_not_found)
    {
        fs::create_directory(folder); // throws when it fails and no folder is there
        return folder;
    }
    if (st.type() == fs::directory_file)
        return folder;
    bool isLink = false, isFolder = false;
    auto target = AM_FilesystemSupport::resolveShortcut(folder, isLink, isFolder);
    // Both conditions are needed: a target can exist and be a file, and without a target isFolder
    // describes the entry itself.
    if (target && isFolder)
        return target;
    AM_STD::log("Error(SFindModuleDirectory): could not resolve link or link is not a directory "
                "'%s'",
                folder.string().c_str());
    return std::nullopt;
}
