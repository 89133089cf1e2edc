// The zip reader and writer on libzip. Names inside a zip are UTF-8 and
// "/"-separated; paths are UTF-8 narrow text on this platform.
#include "soundsets/AM_FileArchive.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "soundsets/AM_SoundsetConfig.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace AM_FileArchive
{

namespace
{

// Bytes are read in pieces of this size, so a buffer grows only as far as
// the entry really yields data, whatever its header claims.
constexpr size_t kReadPieceBytes = size_t(1) << 20;

// The entry name of a path: "/"-separated UTF-8. libzip refuses a name that
// is not UTF-8 (a file named in Latin-1 or a DOS code page, as old unzip
// tools leave them), which would fail the whole archive: such bytes are
// taken as Latin-1 characters.
std::string zipNameOf(const fs::path& name)
{
    const std::string& text = name.string();
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();)
    {
        // A length of zero means no valid sequence starts here; a valid one is copied whole, so
        // names already in UTF-8 pass unchanged.
        if (const size_t length = AM_STD::utf8SequenceLength(text, at))
        {
            out.append(text, at, length);
            at += length;
            continue;
        }
        // The byte becomes a two-byte sequence: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9,
        // which is "é" in UTF-8.
        const auto byte = static_cast<unsigned char>(text[at++]);
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
    }
    // Replacing bytes after the conversion cannot split a character, since every byte of a
    // multi-byte UTF-8 sequence is 0x80 or above.
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// A symbolic link stored by a Unix zip tool.
bool isLinkEntry(zip* archive, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return false;
    // For Unix entries the upper 16 bits hold the file mode: attributes of 0xA1FF0000 give mode
    // 0xA1FF, whose type bits 0xA000 are S_IFLNK. Under other systems these bits have no such
    // meaning, hence the check of opsys first.
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

} // namespace

// Opens in two steps, file source and then archive, so that both report through one local error
// object. The result is null on failure, and reason, which may be null, is written only then. The
// caller owns the handle and must end it with zip_close or zip_discard.
zip* openZip(const fs::path& path, int flags, std::string* reason)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error);
    if (!source)
    {
        AM_logFormatted("ERROR: Could not open archive-file {} - {}", path,
                        zip_error_strerror(&error));
        // The text belongs to the error object, so it is copied before zip_error_fini.
        if (reason)
            *reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    zip* archive = zip_open_from_source(source, flags, &error);
    if (!archive)
    {
        AM_logFormatted("ERROR: Could not open archive {} - {}", path, zip_error_strerror(&error));
        if (reason)
            *reason = zip_error_strerror(&error);
        // An opened archive takes over the source; after a failed open it is still ours to free.
        zip_source_free(source);
    }
    zip_error_fini(&error);
    return archive;
}

namespace ZIP
{

Reader::~Reader()
{
    close();
}

// The unnamed flag is ignored, as a zip has no outer folder to add. Each accepted entry puts its
// libzip index into indices at the same position as in entryList, and getEntryFile relies on that
// pairing: skipped or refused entries must touch neither list.
bool Reader::open(const fs::path& path, bool, EntryFilter filter)
{
    close();
    startListing();
    indices.clear();
    archive = openZip(path, 0, &lastErrorText);
    if (!archive)
        return false;
    archivePath = path;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || static_cast<uint64_t>(count) > limits.entries)
    {
        AM_logFormatted("ERROR: archive {} has {} entries, more than the limit of {}.", path, count,
                        limits.entries);
        lastErrorText = fmt::format("it has more than {} entries", limits.entries);
        close();
        return false;
    }
    uint64_t totalBytes = 0;
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index)
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            continue;
        // The filter sees the name as stored, before backslashes and a trailing slash are changed.
        // What it takes out is not counted as refused.
        if (filter && filter(fs::path(stat.name)))
            continue;
        Entry entry;
        std::string name = stat.name;
        std::replace(name.begin(), name.end(), '\\', '/');
        const uint64_t size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        // "Pads/" with no data becomes the folder "Pads"; a name ending in a slash that does carry
        // data is not treated as a folder.
        if (!name.empty() && name.back() == '/' && size == 0)
        {
            name.pop_back();
            entry.isFolder = true;
        }
        entry.path = name;
        // A name that fails the path check skips this branch and is left to acceptEntry to judge.
        if (isSafeEntryPath(entry.path) && isLinkEntry(archive, index))
        {
            AM_logFormatted("ERROR: archive {} entry '{}' is left out: symbolic link.", path,
                            printableName(stat.name));
            refusedList.push_back({printableName(stat.name), "symbolic link"});
            continue;
        }
        entry.size = size;
        entry.compressedSize = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
        if (stat.valid & ZIP_STAT_CRC)
            entry.crc = stat.crc;
        if (!acceptEntry(entry, stat.name))
            continue;
        indices.push_back(index);
        // Clamping keeps a huge claimed size from wrapping the sum. With a limit of 100, sizes 60
        // and 2^64-1 add up to 60 + 101 = 161, which is still seen as too much.
        totalBytes += std::min(entry.size, limits.totalBytes + 1);
        if (totalBytes > limits.totalBytes)
        {
            AM_logFormatted("ERROR: archive {} holds more than the limit of {} bytes.", path,
                            limits.totalBytes);
            lastErrorText = fmt::format("it holds more than {} bytes", limits.totalBytes);
            close();
            // close() leaves the lists alone, so they are emptied here; a failed open must not
            // show the entries gathered so far.
            entryList.clear();
            indices.clear();
            return false;
        }
    }
    readConfig(*this);
    return true;
}

// May be called repeatedly. The listing outlives the handle, but getEntryFile gives null once the
// archive is closed.
bool Reader::close()
{
    if (!archive)
        return true;
    // A reader changes nothing, so the archive is released without writing.
    zip_discard(archive);
    archive = nullptr;
    archivePath.clear();
    return true;
}

AM_FileView::Handle Reader::getFile(const fs::path& name)
{
    const Entry* entry = findEntry(name);
    if (!entry)
        return nullptr;
    // findEntry points into entryList, so the distance from its start is the entry's position.
    return getEntryFile(static_cast<size_t>(entry - entryList.data()));
}

AM_FileView::Handle Reader::getEntryFile(size_t position)
{
    if (position >= entryList.size() || !archive)
        return nullptr;
    const Entry* entry = &entryList[position];
    const fs::path& name = entry->path;
    const zip_uint64_t index = indices[position];
    // Tested on the claimed size, before anything is unpacked or allocated.
    if (entry->size > limits.entryBytes)
    {
        AM_logFormatted("ERROR: file {} in zip archive `{}' is larger than the limit of {} bytes.",
                        name, archivePath, limits.entryBytes);
        return nullptr;
    }
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
    {
        AM_logFormatted("ERROR: Can't open file {} in zip archive `{}'", name, archivePath);
        return nullptr;
    }
    std::vector<char> bytes;
    bool failed = false;
    // One byte more than the header claims is asked for, so that an entry
    // yielding more, or failing its CRC at the end, is noticed.
    while (!failed && bytes.size() <= entry->size)
    {
        // A 1,500,000-byte entry is asked for 1,048,576 bytes, then 451,425, of which 451,424
        // arrive; a last request for 1 byte returns 0 and ends the loop. An empty entry is also
        // asked for 1 byte.
        const size_t want = static_cast<size_t>(
            std::min<uint64_t>(kReadPieceBytes, entry->size + 1 - bytes.size()));
        const size_t at = bytes.size();
        bytes.resize(at + want);
        const zip_int64_t got = zip_fread(file, bytes.data() + at, want);
        if (got < 0)
            failed = true;
        // Cuts the buffer back to what arrived; an error, being negative, counts as nothing.
        bytes.resize(at + static_cast<size_t>(std::max<zip_int64_t>(got, 0)));
        if (got <= 0)
            break;
    }
    if (failed || bytes.size() != entry->size)
    {
        if (failed)
            AM_logFormatted("ERROR: while loading file {} in zip archive `{}': {}.", name,
                            archivePath, zip_file_strerror(file));
        else
            AM_logFormatted("ERROR: while loading file {} in zip archive `{}'. Decompressed "
                            "length is {} but expected {}.",
                            name, archivePath, bytes.size(), entry->size);
        // Closed after logging, because zip_file_strerror reads from the open file.
        zip_fclose(file);
        return nullptr;
    }
    const int closed = zip_fclose(file);
    if (closed != 0)
        AM_logFormatted("ERROR: while closing file {} in zip archive `{}': {}.", name, archivePath,
                        zip_error_strerror(zip_get_error(archive)));
    return std::make_unique<AM_FileView::Buffered::Impl>(std::move(bytes));
}

// A writer destroyed while still open stores its additions; call discard() first to drop them.
Writer::~Writer()
{
    // A failed close is logged; the handle is then released without
    // writing, and the file of an earlier flush stays.
    if (archive && !closeArchive())
        zip_discard(archive);
}

bool Writer::create(const fs::path& path)
{
    if (archive)
    {
        AM_logFormatted("ERROR: Zip archive already open at {}.", archivePath);
        return false;
    }
    boost::system::error_code ec;
    // The link itself is examined, so a dangling link counts as existing. A status that cannot be
    // determined refuses as well.
    if (fs::symlink_status(path, ec).type() != fs::file_not_found)
    {
        AM_logFormatted("ERROR: Archive {} already exists.", path);
        return false;
    }
    archive = openZip(path, ZIP_CREATE | ZIP_EXCL);
    if (!archive)
    {
        AM_logFormatted("ERROR: Could not create archive at {}.", path);
        return false;
    }
    archivePath = path;
    return true;
}

// libzip reads the added buffers only in zip_close, so ownViews may be released only after it
// succeeds. On failure the handle stays valid and the views stay with it. The path is kept for
// flush().
bool Writer::closeArchive()
{
    if (!archive)
        return false;
    if (zip_close(archive) != 0)
    {
        AM_logFormatted("ERROR: Can't close zip archive `{}'", archivePath);
        return false;
    }
    archive = nullptr;
    ownViews.clear();
    return true;
}

bool Writer::close()
{
    if (!closeArchive())
        return false;
    // With the path forgotten, a later discard() cannot remove the finished file.
    archivePath.clear();
    return true;
}

bool Writer::flush()
{
    if (!closeArchive())
        return false;
    // ZIP_CREATE is needed because libzip leaves no file behind for an archive without entries.
    archive = openZip(archivePath, ZIP_CREATE | ZIP_CHECKCONS);
    if (!archive)
    {
        AM_logFormatted("ERROR: Could not create archive at {}.", archivePath);
        return false;
    }
    return true;
}

// Also removes what earlier flushes wrote, since the file itself is deleted.
void Writer::discard()
{
    if (archive)
    {
        zip_discard(archive);
        archive = nullptr;
    }
    ownViews.clear();
    if (!archivePath.empty())
    {
        boost::system::error_code ec;
        fs::remove(archivePath, ec);
        archivePath.clear();
    }
}

bool Writer::addFile(const fs::path& name, const fs::path& source, bool overwrite)
{
    // A folder reader without a base folder reads any file by its own path.
    boost::system::error_code ec;
    // getFile answers a missing file with an empty view, so without this test a missing source
    // would be stored as an empty entry.
    if (!fs::is_regular_file(source, ec))
    {
        AM_logFormatted("ERROR: Could not add file {} to archive, no reader for source file {}.",
                        name, source);
        return false;
    }
    DIR::Reader reader;
    AM_FileView::Handle view = reader.getFile(source);
    if (!view)
    {
        AM_logFormatted("ERROR: Could not add file {} to archive, could not load file {}.", name,
                        source);
        return false;
    }
    if (!addFile(name, view, overwrite))
        return false;
    // The archive holds a pointer into the mapping, so the view is kept until the archive is
    // written or dropped. Moving the handle leaves the mapped bytes where they are.
    ownViews.push_back(std::move(view));
    return true;
}

// The bytes are not copied: the caller must keep the view alive until close(), flush() or
// discard().
bool Writer::addFile(const fs::path& name, const AM_FileView::Handle& view, bool overwrite)
{
    return addData(name, AM_FileView::data(view), AM_FileView::size(view), overwrite);
}

// The vector must likewise stay alive and unchanged until then.
bool Writer::addFile(const fs::path& name, const std::vector<char>& bytes, bool overwrite)
{
    return addData(name, bytes.data(), bytes.size(), overwrite);
}

bool Writer::addData(const fs::path& name, const void* data, uint64_t size, bool overwrite)
{
    if (!archive)
        return false;
    // The final 0 tells libzip not to free the buffer, which belongs to the caller or ownViews.
    zip_source_t* source = zip_source_buffer(archive, size ? data : nullptr, size, 0);
    if (!source)
    {
        AM_logFormatted("ERROR: Could not add file {} to archive, zip_source_buffer failed. - {}.",
                        name, zip_strerror(archive));
        return false;
    }
    zip_flags_t flags = ZIP_FL_ENC_UTF_8;
    if (overwrite)
        flags |= ZIP_FL_OVERWRITE;
    // Without the overwrite flag a name already in the archive makes this fail. On success the
    // archive owns the source; on failure it is freed below.
    if (zip_file_add(archive, zipNameOf(name).c_str(), source, flags) < 0)
    {
        AM_logFormatted("ERROR: Could not add file {} to archive, zip_file_add failed - {}.", name,
                        zip_strerror(archive));
        zip_source_free(source);
        return false;
    }
    return true;
}

bool Writer::addDirectory(const fs::path& name)
{
    if (!archive)
        return false;
    // libzip adds the trailing slash itself, and a folder already present makes the call fail.
    if (zip_dir_add(archive, zipNameOf(name).c_str(), ZIP_FL_ENC_UTF_8) < 0)
    {
        AM_logFormatted("ERROR: Could not add directory {} to archive, zip_dir_add failed - {}.",
                        name, zip_strerror(archive));
        return false;
    }
    return true;
}

} // namespace ZIP

} // namespace AM_FileArchive
