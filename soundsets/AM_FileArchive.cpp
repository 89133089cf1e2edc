// The archive factories, the entry-name rules and the reader operations that
// zip and folder readers share.
#include "soundsets/AM_FileArchive.h"

#include "AM_Files/AM_SafeWrite.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "soundsets/AM_InstallRecord.h"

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
    // The length test keeps the root "/" whole. One separator is removed at most, so "a//" becomes
    // "a/".
    if (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return text;
}

bool pathExists(const fs::path& path)
{
    boost::system::error_code ec;
    // symlink_status looks at a link itself, not at its target. A path whose status cannot be
    // read, for example for lack of permission, also counts as existing, because that error has a
    // type other than file_not_found.
    return fs::symlink_status(path, ec).type() != fs::file_not_found;
}

std::optional<uint32_t> readFileCrc32(const fs::path& file)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    boost::system::error_code ec;
    // An empty file cannot be mapped; its checksum is that of no bytes.
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0)
        return static_cast<uint32_t>(crc);
    const AM_FileView::Handle view = AM_FileView::mapFile(file);
    // None keeps a failed read apart from a real checksum, which may be any 32-bit value.
    if (!view)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(AM_FileView::data(view));
    // zlib takes 32-bit lengths.
    for (size_t left = AM_FileView::size(view); left > 0;)
    {
        // Each round takes at most 1 GiB and feeds the running checksum into the next. A file of
        // 2.5 GiB takes three rounds: 1, 1 and 0.5 GiB.
        const uInt chunk = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        left -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

uint32_t fileCrc32(const fs::path& file)
{
    // The fallback equals the checksum of an empty file, so a caller that must tell unreadable
    // from empty needs readFileCrc32.
    return readFileCrc32(file).value_or(static_cast<uint32_t>(crc32(0L, Z_NULL, 0)));
}

EntryFilter keepAllEntries()
{
    return [](const fs::path&) { return false; };
}

bool isSafeEntryPath(const fs::path& name)
{
    if (name.empty() || name.has_root_path())
        return false;
    // Elements are compared whole: "a..b" passes, while "a/../b" is refused even though it would
    // end up inside the folder.
    for (const fs::path& element : name)
        if (element == "..")
            return false;
    return true;
}

fs::path plainEntryPath(const fs::path& name)
{
    fs::path plain;
    // Rebuilding from the elements turns "./a/./b" into "a/b". Elements of ".." are kept, so this
    // does not replace isSafeEntryPath.
    for (const fs::path& element : name)
        if (element != ".")
            plain /= element;
    return plain;
}

bool hasHiddenElement(const fs::path& name)
{
    // A "." element begins with a dot too, so "./a" counts as hidden unless the name went through
    // plainEntryPath first.
    for (const fs::path& element : name)
        if (element.string().starts_with('.'))
            return true;
    return false;
}

namespace
{

// "." itself, "./a", "a/./b" and "a/." (a trailing separator reads as "a/."
// too).
bool hasCurrentFolderElement(const std::string& name)
{
    return name == "." || name.starts_with("./") || name.ends_with("/.") || name.ends_with("/") ||
           name.find("/./") != std::string::npos;
}

bool isControlCharacter(char c)
{
    // char may be signed. Without the cast, the bytes of a UTF-8 letter would be negative, fall
    // below 0x20 and pass for control characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

std::optional<std::string> entryNameProblem(const fs::path& name)
{
    // isSafeEntryPath refuses an empty name as well, so this test comes first to give the more
    // exact reason.
    if (name.empty())
        return std::string("name is empty");
    if (!isSafeEntryPath(name))
        return std::string("name could reach outside a destination folder");
    const std::string& text = name.string();
    if (std::any_of(text.begin(), text.end(), isControlCharacter))
        return std::string("name holds a control character");
    return std::nullopt;
}

std::string printableName(const std::string& text)
{
    std::string printable;
    // A line break in "a\nb" comes out as "a\x0Ab", which keeps the name on one line of the log.
    for (const char c : text)
        printable += isControlCharacter(c) ? fmt::format("\\x{:02X}", static_cast<unsigned char>(c))
                                           : std::string(1, c);
    return printable;
}

Reader::~Reader() = default;

void Reader::startListing()
{
    // The listed names must go together with the entries, or opening the same archive again would
    // refuse every entry as a duplicate.
    entryList.clear();
    refusedList.clear();
    listedNames.clear();
    lastErrorText.clear();
}

bool Reader::acceptEntry(Entry entry, const std::string& storedName)
{
    std::optional<std::string> problem = entryNameProblem(entry.path);
    // "a/" and "a/." name a folder: as a file the entry would take the place
    // of the folder its siblings need.
    if (!problem && !entry.isFolder && entry.path.filename_is_dot())
        problem = "name of a folder holds data";
    // "a/b", "a//b", "a/./b", "./a/b" and "a\\b" all name one file below a
    // folder.
    const std::string normal = plainEntryPath(entry.path).lexically_normal().string();
    // The first problem found is the one reported. A folder "a/" and a file "a" both normalise to
    // "a", so whichever comes second is refused.
    if (!problem && listedNames.count(normal) != 0)
        problem = "name listed twice in the archive";
    if (problem)
    {
        const std::string name = printableName(storedName);
        AM_logFormatted("ERROR: archive {} entry '{}' is left out: {}.", archivePath, name,
                        *problem);
        // The escaped name is stored, not the raw one, so a message can show it as it is.
        refusedList.push_back({name, *problem});
        return false;
    }
    // Names are recorded for accepted entries only, so a refused entry does not block a later, fit
    // one of the same name.
    listedNames.insert(normal);
    entryList.push_back(std::move(entry));
    return true;
}

const Entry* Reader::findEntry(const fs::path& name) const
{
    for (const Entry& entry : entryList)
        if (entry.path == name)
            return &entry;
    // Only a name not listed as it stands is looked for in its plain form,
    // among the entries that have "." elements at all.
    const fs::path plain = plainEntryPath(name);
    // A name made only of "." elements has no plain form and must not match the archive's own "./"
    // entry.
    if (plain.empty())
        return nullptr;
    // A search for "config.json" in an archive that lists "./config.json" fails in the first loop
    // and succeeds here, where both plain forms are "config.json".
    for (const Entry& entry : entryList)
        if (hasCurrentFolderElement(entry.path.string()) && plainEntryPath(entry.path) == plain)
            return &entry;
    return nullptr;
}

AM_FileView::Handle Reader::getEntryFile(size_t index)
{
    // An index past the end gives null, which extractEntry reports as an unreadable file.
    return index < entryList.size() ? getFile(entryList[index].path) : nullptr;
}

bool Reader::extractFile(const fs::path& name, const fs::path& destination)
{
    const Entry* entry = findEntry(name);
    if (!entry)
    {
        lastErrorText = fmt::format("Could not read file '{}' from archive.", name.string());
        return false;
    }
    // The entry points into entryList's contiguous storage, so the pointer difference is its
    // index. This holds only while findEntry returns pointers into that list.
    return extractEntry(static_cast<size_t>(entry - entryList.data()), destination);
}

bool Reader::extractEntry(size_t index, const fs::path& destination)
{
    // An index out of range leaves the name empty here. The function then fails at getEntryFile,
    // after the destination checks.
    const fs::path name = index < entryList.size() ? entryList[index].path : fs::path();
    // The destination and its parent are checked before the bytes are fetched, so a destination
    // that cannot be used costs no read of the entry.
    if (pathExists(destination))
    {
        lastErrorText = fmt::format("Destination file '{}' already exists.", destination.string());
        return false;
    }
    boost::system::error_code ec;
    const fs::path parent = destination.parent_path();
    // A bare file name has an empty parent and means the current folder, so there is nothing to
    // check. A missing parent is reported, not created.
    if (!parent.empty() && !fs::is_directory(parent, ec))
    {
        lastErrorText =
            fmt::format("Destination parent directory '{}' does not exist.", parent.string());
        return false;
    }
    const AM_FileView::Handle view = getEntryFile(index);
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
    // The folder test precedes the extension tests, so a folder named "Kit.zip" gets the folder
    // reader and is never opened as a zip file.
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
        // The three file kinds differ in extension only and share one zip reader, created with its
        // default limits.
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

std::string openFailureText(const fs::path& archive, const Reader* reader)
{
    // A null reader is what createReader gives for an unknown kind. Otherwise the reader's failed
    // open must be its latest failure, since lastError holds a single text that later operations
    // overwrite.
    if (!reader)
        return fmt::format("'{}' is no soundset archive.", archive.string());
    return fmt::format("The soundset archive '{}' could not be opened: {}.", archive.string(),
                       reader->lastError());
}

std::optional<std::string> givenTitle(const Reader& reader)
{
    // A title that gives no file name would leave the soundset without its
    // install record, which every install of it would then report.
    std::optional<std::string> title = reader.findText("title");
    if (title && !titleFileName(*title))
        return std::nullopt;
    return title;
}

std::string getTitle(const Reader& reader)
{
    if (std::optional<std::string> title = givenTitle(reader))
        return *title;
    // The fallback keeps the extension: an archive "Kit.vexo-soundset" without a usable title is
    // called "Kit.vexo-soundset".
    return reader.path().filename().string();
}

} // namespace AM_FileArchive
