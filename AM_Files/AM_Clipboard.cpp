// Clipboard items, promises and the promises folder, and drop descriptions.
#include "AM_Files/AM_Clipboard.h"

#include "AM_Files/AM_FilesystemSupport.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_KnownFolders.h"

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace AM_Clipboard
{

// ---------------------------------------------------------------- Item

const Paths& Item::getPaths() const
{
    const Paths* paths = std::get_if<Paths>(&content);
    if (!paths)
        throw AM_BadCast();
    return *paths;
}

Promiser* Item::getPromiser() const
{
    Promiser* const* promiser = std::get_if<Promiser*>(&content);
    if (!promiser)
        throw AM_BadCast();
    return *promiser;
}

Paths Item::fulfilPromise(Item& item, const fs::path& folder)
{
    if (item.hasValue(kPromisedPath))
    {
        const std::string* promised = nullptr;
        try
        {
            promised = &item.getValue(kPromisedPath);
        }
        catch (const AM_BadCast&)
        {
            // a value of another type is no delivered path
        }
        if (promised && *promised == folder.string())
            return {folder};
    }
    Promiser* promiser = item.getPromiser();
    if (!promiser)
        throw AM_BadCast();
    return promiser->createPromisedFiles(item, folder);
}

std::optional<bool> Item::isOnSameVolume(const Item& item, const fs::path& path)
{
    if (item.category != kCategoryFiles || item.promised)
        return std::nullopt;
    for (const fs::path& each : item.getPaths())
        if (AM_FilesystemSupport::pathsOnSameVolume(each, path) == false)
            return false;
    return true;
}

// ----------------------------------------------------------- Initiator

void Initiator::itemsMoved(const Paths&, bool) {}

std::string Initiator::dragText()
{
    return {};
}

DragLabel Initiator::dragLabel()
{
    return {};
}

// ----------------------------------------------------- promises folder

void getPromisesFolder(fs::path& folder)
{
    folder /= kPromisesFolderName;
}

namespace
{

// Whether the path names a folder of this user itself (not a link to one).
// Sets exists when anything is at the path.
bool isOwnFolder(const fs::path& path, bool& exists)
{
    struct stat status
    {
    };
    exists = ::lstat(path.c_str(), &status) == 0;
    return exists && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

// The process's promises folder, removed with what it holds when the
// process ends: files delivered for the drop check of a drag that left
// without a drop are still in it then. Nothing is logged this late.
struct PromisesFolder
{
    fs::path path;
    ~PromisesFolder()
    {
        bool exists = false;
        boost::system::error_code error;
        if (!path.empty() && isOwnFolder(path, exists))
            fs::remove_all(path, error);
    }
};

PromisesFolder& promisesFolder()
{
    static PromisesFolder folder;
    return folder;
}

[[noreturn]] void raise(const char* what, const fs::path& path, int error)
{
    AM_logFormatted("ERROR: makePromisesFolder {} '{}'", what, path.string());
    throw fs::filesystem_error(what, path,
                               boost::system::error_code(error, boost::system::system_category()));
}

// Makes a new folder of this user alone (mode 0700) from the pattern's
// "XXXXXX" tail.
fs::path makeUniqueFolder(std::string pattern)
{
    if (!::mkdtemp(pattern.data()))
        raise("cannot create", pattern, errno);
    return pattern;
}

// Makes the process's promises folder on the first call; true then.
bool makeProcessFolder(PromisesFolder& folder)
{
    if (!folder.path.empty())
        return false;
    const std::optional<std::string> temporary = AM_Platform::temporaryFolder();
    if (!temporary)
        raise("finds no private temporary folder for", kPromisesFolderName, ENOENT);
    folder.path = makeUniqueFolder(*temporary + "/" + kPromisesFolderName + "-XXXXXX");
    return true;
}

} // namespace

fs::path makePromisesFolder()
{
    PromisesFolder& folder = promisesFolder();
    if (makeProcessFolder(folder))
        return folder.path;
    bool exists = false;
    if (isOwnFolder(folder.path, exists))
        fs::remove_all(folder.path);
    else if (exists)
        raise("refuses what is not its own folder at", folder.path, EEXIST);
    if (::mkdir(folder.path.c_str(), 0700) != 0)
        raise("cannot create", folder.path, errno);
    return folder.path;
}

fs::path makePromiseOperationFolder()
{
    PromisesFolder& folder = promisesFolder();
    if (!makeProcessFolder(folder))
    {
        bool exists = false;
        if (!isOwnFolder(folder.path, exists))
        {
            if (exists)
                raise("refuses what is not its own folder at", folder.path, EEXIST);
            if (::mkdir(folder.path.c_str(), 0700) != 0)
                raise("cannot create", folder.path, errno);
        }
    }
    return makeUniqueFolder((folder.path / "operation-XXXXXX").string());
}

void removePromiseOperationFolder(const fs::path& operationFolder)
{
    const fs::path& path = promisesFolder().path;
    bool exists = false;
    if (path.empty() || operationFolder.parent_path() != path ||
        !isOwnFolder(operationFolder, exists))
        return;
    boost::system::error_code error;
    fs::remove_all(operationFolder, error);
    if (error)
        AM_logFormatted("ERROR: removePromiseOperationFolder '{}': {}", operationFolder.string(),
                        error.message());
}

void removePromisesFolder()
{
    const fs::path& path = promisesFolder().path;
    bool exists = false;
    if (path.empty() || !isOwnFolder(path, exists))
        return;
    boost::system::error_code error;
    fs::remove_all(path, error);
    if (error)
        AM_logFormatted("ERROR: removePromisesFolder '{}': {}", path.string(), error.message());
}

// ---------------------------------------------------- drop description

namespace
{

constexpr size_t kDescriptionCharacters = 259;

// The text cut to at most `characters` code points.
std::string cutCharacters(const std::string& text, size_t characters)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == characters)
            return text.substr(0, i);
    return text;
}

} // namespace

bool setClipboardSymbolAndText(AM_Platform::DragData* data, int32_t imageType,
                               const std::string& message, const std::string& insert)
{
    if (!data)
    {
        AM_STD::log("ERROR: setClipboardSymbolAndText - DataObject->SetData");
        return false;
    }
    AM_Platform::DropDescription description;
    description.image = imageType;
    if (!message.empty())
    {
        description.message = cutCharacters(message, kDescriptionCharacters);
        description.insert = cutCharacters(insert, kDescriptionCharacters);
    }
    data->description = std::move(description);
    return true;
}

bool clearClipboardSymbolAndText(AM_Platform::DragData* data)
{
    return setClipboardSymbolAndText(data, AM_Platform::DropImage::kInvalid, {}, {});
}

} // namespace AM_Clipboard
