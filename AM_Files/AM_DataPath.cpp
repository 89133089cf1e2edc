// Finding, recording and repairing the data folder, and folder modes.
#include "AM_Files/AM_DataPath.h"

#include "AM_Files/AM_Dialog.h"
#include "AM_Files/AM_FilesystemSupport.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_ConfigValues.h"
#include "platform/AM_DialogService.h"
#include "platform/AM_KnownFolders.h"
#include "platform/AM_ModulePath.h"
#include "platform/AM_ShellLink.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <regex>
#include <vector>

namespace fs = boost::filesystem;

namespace
{

// The module handle: an address inside this library, recorded at load.
void moduleAnchor() {}
const void* const g_moduleHandle = reinterpret_cast<const void*>(&moduleAnchor);

// A product name that can name a folder and a settings key.
bool plainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool entryExists(const fs::path& p)
{
    boost::system::error_code ec;
    const fs::file_status st = fs::status(p, ec);
    return st.type() != fs::status_error && st.type() != fs::file_not_found;
}

bool isFolder(const fs::path& p)
{
    boost::system::error_code ec;
    return fs::is_directory(p, ec);
}

fs::path withoutTrailingSeparators(const fs::path& p)
{
    return fs::path(AM_Platform::stripTrailingSlash(p.string()));
}

// The existing target of a link, silently; none for anything else. A link
// made to "folder/" names the folder itself, whose parent is then the
// folder that holds it.
std::optional<fs::path> linkTarget(const fs::path& link)
{
    const AM_Platform::LinkResolution resolved = AM_Platform::resolveLink(link.string());
    if (resolved.status != AM_Platform::LinkStatus::Resolved)
        return std::nullopt;
    return withoutTrailingSeparators(fs::path(resolved.target));
}

std::optional<fs::path> libraryFolder()
{
    const auto lib = AM_DataPath::libraryFile();
    if (!lib)
        return std::nullopt;
    fs::path parent = lib->parent_path();
    try
    {
        if (fs::exists(parent))
            parent = fs::canonical(parent);
        return parent;
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: {} could not be resolved for binary path - {}.", parent, e.what());
        return std::nullopt;
    }
}

// A configured data folder, when it is valid; `what` names the setting in
// the log line of a path that cannot be resolved.
std::optional<fs::path> validConfiguredFolder(fs::path p, const std::string& productName,
                                              const char* what)
{
    try
    {
        if (fs::exists(p))
            p = fs::canonical(p);
        if (AM_DataPath::isValidDataFolder(p, productName))
            return p;
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: {} could not be resolved for {} - {}.", p, what, e.what());
    }
    return std::nullopt;
}

std::optional<fs::path> fromUserSetting(const std::string& productName)
{
    const auto value = AM_Platform::readConfigValue(AM_Platform::ConfigScope::User,
                                                    "VEXO/" + productName, "DataPath");
    if (!value || value->empty())
        return std::nullopt;
    return validConfiguredFolder(fs::path(*value), productName, "product dir");
}

std::optional<fs::path> fromMachineSetting(const std::string& productName)
{
    const auto value =
        AM_Platform::readConfigValue(AM_Platform::ConfigScope::Machine, "VEXO/VST", "DataPath");
    if (!value || value->empty())
        return std::nullopt;
    return validConfiguredFolder(fs::path(*value) / AM_DataPath::dataFolderName(productName),
                                 productName, "common install dir");
}

// Any "*.data.lnk" beside the library whose target's folder holds the data
// folder. Entries are taken in name order so the result does not depend on
// the order the file system lists them in.
std::optional<fs::path> fromAnyDataLink(const fs::path& folder, const std::string& productName)
{
    static const std::regex pattern(".+\\.data\\.lnk");
    std::vector<fs::path> entries;
    boost::system::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries)
    {
        if (!std::regex_match(entry.filename().string(), pattern))
            continue;
        const auto target = linkTarget(entry);
        if (!target || target->parent_path().empty())
            continue;
        const fs::path candidate = target->parent_path() / AM_DataPath::dataFolderName(productName);
        if (AM_DataPath::isValidDataFolder(candidate, productName))
            return candidate;
    }
    return std::nullopt;
}

bool askYesNo(const std::string& caption, const std::string& text)
{
    AM_Platform::MessageQuestion question;
    question.title = caption;
    question.text = text;
    question.buttons = AM_Platform::MessageButtons::YesNo;
    return AM_Platform::dialogService().showMessage(question) == AM_Platform::kButtonYes;
}

void tell(const std::string& caption, const std::string& text, AM_Platform::MessageIcon icon)
{
    AM_Platform::MessageQuestion question;
    question.title = caption;
    question.text = text;
    question.icon = icon;
    AM_Platform::dialogService().showMessage(question);
}

// The data folder a picked folder stands for: the folder itself when it is
// named like the data folder, else the data folder inside it.
std::optional<fs::path> candidateOf(const fs::path& picked, const std::string& productName)
{
    const std::string dataName = AM_DataPath::dataFolderName(productName);
    if (!entryExists(picked) || !isFolder(picked))
        return std::nullopt;
    const fs::path candidate = picked.filename() == dataName ? picked : picked / dataName;
    if (!entryExists(candidate) || !isFolder(candidate) ||
        !AM_DataPath::isValidDataFolder(candidate, productName))
        return std::nullopt;
    return candidate;
}

} // namespace

namespace AM_DataPath
{

std::string dataFolderName(const std::string& productName)
{
    return productName + ".data";
}

std::optional<fs::path> libraryFile()
{
    const auto path = AM_Platform::modulePathOf(g_moduleHandle);
    if (!path)
    {
        AM_STD::log("ERROR: Could not find binary path");
        return std::nullopt;
    }
    if (!entryExists(*path))
        return std::nullopt;
    return fs::path(*path);
}

bool isValidDataFolder(const fs::path& path, const std::string& productName)
{
    if (!plainName(productName) || !entryExists(path) || !isFolder(path))
        return false;
    if (withoutTrailingSeparators(path).filename().string() != dataFolderName(productName))
        return false;
    boost::system::error_code ec;
    const fs::file_status data = fs::symlink_status(path / "Data", ec);
    return data.type() != fs::status_error && data.type() != fs::file_not_found;
}

std::optional<fs::path> findDataFolder(const std::string& productName)
{
    if (!plainName(productName))
        return std::nullopt;
    const std::string dataName = dataFolderName(productName);
    const auto folder = libraryFolder();
    if (folder)
    {
        if (isValidDataFolder(*folder / dataName, productName))
            return *folder / dataName;
        const fs::path link = *folder / (dataName + ".lnk");
        boost::system::error_code ec;
        if (fs::symlink_status(link, ec).type() != fs::file_not_found && !ec)
        {
            auto target = linkTarget(link);
            if (target && isValidDataFolder(*target, productName))
                return target;
        }
    }
    if (auto found = fromUserSetting(productName))
        return found;
    if (auto found = fromMachineSetting(productName))
        return found;
    if (folder)
        return fromAnyDataLink(*folder, productName);
    return std::nullopt;
}

bool writeDataPath(const fs::path& path, const std::string& productName)
{
    if (!isValidDataFolder(path, productName))
        return false;
    // Stored absolute, so that the value means the same folder to every host.
    boost::system::error_code ec;
    const fs::path stored = withoutTrailingSeparators(fs::absolute(path, fs::current_path(ec)));
    std::string error;
    if (AM_Platform::writeConfigValue(AM_Platform::ConfigScope::User, "VEXO/" + productName,
                                      "DataPath", stored.string(), &error))
        return true;
    AM_logFormatted("ERROR: could not store the data folder {} - {}.", path, error);
    return false;
}

void repairDataPath(const AM_ProductNames& product)
{
    const std::string& name = product.productName;
    const std::string dataName = dataFolderName(name);
    if (!askYesNo(dataName + " missing",
                  "Couldn't find " + dataName + ". Do you want to manually search for the folder?"))
        return;
    std::optional<fs::path> start;
    if (const auto lib = libraryFile())
        start = lib->parent_path();
    for (;;)
    {
        const auto picked = pickFolder("Select " + dataName, start);
        if (!picked)
            return;
        const fs::path pick = withoutTrailingSeparators(*picked);
        start = pick;
        const auto candidate = candidateOf(pick, name);
        if (!candidate)
        {
            if (askYesNo(name + " Error",
                         "Path " + pick.string() + " isn't a valid path. It doesn't contain " +
                             dataName + ". Do you want to select a different path?"))
                continue;
            return;
        }
        if (writeDataPath(*candidate, name))
        {
            tell("Success",
                 "Successfully updated the path of " + dataName + " to " + candidate->string() +
                     ". You might need to reload " + name +
                     " or reopen the DAW project in order for the change to take effect.",
                 AM_Platform::MessageIcon::None);
            return;
        }
        AM_STD::log("Could not update registry to change .data Path on Windows. This should be "
                    "possible");
        tell(name + " Error",
             "Path " + candidate->string() +
                 " seems to be valid but could not be set. Reinstall or check out the FAQ "
                 "section on " +
                 product.supportPage + " to solve this issue.",
             AM_Platform::MessageIcon::Error);
        return;
    }
}

std::optional<fs::path> prepareFolder(const fs::path& path, uint32_t mode)
{
    const fs::file_status st = fs::status(path); // throws when the status cannot be read
    if (st.type() == fs::file_not_found)
    {
        if (mode == AM_FolderMustExist)
            return std::nullopt;
        if (mode == AM_FolderAsIs)
            return path;
        boost::system::error_code ec;
        fs::create_directories(path, ec);
        if (ec || !isFolder(path))
            return std::nullopt;
        AM_FilesystemSupport::ensureOwnerPermissions(path);
        return path;
    }
    if (st.type() == fs::directory_file)
    {
        AM_FilesystemSupport::ensureOwnerPermissions(path);
        return path;
    }
    // Something else: a shortcut whose target must be an existing folder.
    bool isLink = false, targetIsFolder = false;
    auto target = AM_FilesystemSupport::resolveShortcut(path, isLink, targetIsFolder);
    if (!target || !targetIsFolder)
        return std::nullopt;
    AM_FilesystemSupport::ensureOwnerPermissions(*target);
    return target;
}

} // namespace AM_DataPath
