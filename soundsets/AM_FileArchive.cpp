// The archive factories, the entry-name rules and the reader operations that
// zip and folder readers share.
#include "soundsets/AM_FileArchive.h"

#include "AM_Files/AM_SafeWrite.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <string_view>

namespace fs = boost::filesystem;

namespace AM_FileArchive
{

fs::path withoutTrailingSeparator(const fs::path& path)
{
    std::string text = path.string();
    if (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return text;
}

bool pathExists(const fs::path& path)
{
    boost::system::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_not_found;
}

uint32_t fileCrc32(const fs::path& file)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    boost::system::error_code ec;
    // An empty file cannot be mapped; its checksum is that of no bytes.
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0)
        return static_cast<uint32_t>(crc);
    const AM_FileView::Handle view = AM_FileView::mapFile(file);
    const auto* bytes = reinterpret_cast<const unsigned char*>(AM_FileView::data(view));
    // zlib takes 32-bit lengths.
    for (size_t left = AM_FileView::size(view); left > 0;)
    {
        const uInt chunk = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        left -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

EntryFilter keepAllEntries()
{
    return [](const fs::path&) { return false; };
}

bool isSafeEntryPath(const fs::path& name)
{
    if (name.empty() || name.has_root_path())
        return false;
    for (const fs::path& element : name)
        if (element == "..")
            return false;
    return true;
}

Reader::~Reader() = default;

const Entry* Reader::findEntry(const fs::path& name) const
{
    for (const Entry& entry : entryList)
        if (entry.path == name)
            return &entry;
    return nullptr;
}

bool Reader::extractFile(const fs::path& name, const fs::path& destination)
{
    if (pathExists(destination))
    {
        lastErrorText = fmt::format("Destination file '{}' already exists.", destination.string());
        return false;
    }
    boost::system::error_code ec;
    const fs::path parent = destination.parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec))
    {
        lastErrorText =
            fmt::format("Destination parent directory '{}' does not exist.", parent.string());
        return false;
    }
    const AM_FileView::Handle view = getFile(name);
    if (!view)
    {
        lastErrorText = fmt::format("Could not read file '{}' from archive.", name.string());
        return false;
    }
    // The bytes go to a temporary file that is renamed into place only when
    // complete, so a failed or short write leaves nothing at the destination.
    if (!AM_SafeWrite::writeWholeFile(
            destination, std::string_view(AM_FileView::data(view), AM_FileView::size(view))))
    {
        lastErrorText = fmt::format("Could not write file '{}'.", destination.string());
        AM_logFormatted("ERROR: Could not open file for writing at '{}' - {}", destination,
                        lastErrorText);
        return false;
    }
    return true;
}

Writer::~Writer() = default;

uint32_t getArchiveKind(const fs::path& path)
{
    boost::system::error_code ec;
    if (fs::is_directory(path, ec))
        return kFolderArchive;
    const std::string extension = path.extension().string();
    if (extension == ".vexo-locale")
        return kLocaleArchive;
    if (extension == ".vexo-soundset")
        return kSoundsetArchive;
    if (extension == ".zip")
        return kZipArchive;
    return kNoArchive;
}

std::unique_ptr<Reader> createReader(const fs::path& path)
{
    switch (getArchiveKind(path))
    {
        case kFolderArchive:
            return std::make_unique<DIR::Reader>();
        case kZipArchive:
        case kSoundsetArchive:
        case kLocaleArchive:
            return std::make_unique<ZIP::Reader>();
        default:
            return nullptr;
    }
}

std::unique_ptr<Writer> createWriter(uint32_t kind)
{
    switch (kind)
    {
        case kZipArchive:
            return std::make_unique<ZIP::Writer>(".zip");
        case kSoundsetArchive:
            return std::make_unique<ZIP::Writer>(".vexo-soundset");
        case kLocaleArchive:
            return std::make_unique<ZIP::Writer>(".vexo-locale");
        default:
            return nullptr;
    }
}

bool hasConfigFile(const fs::path& folder)
{
    return pathExists(folder / "config.json");
}

std::string getTitle(const Reader& reader)
{
    if (auto title = reader.findText("title"))
        return *title;
    return reader.path().filename().string();
}

} // namespace AM_FileArchive
