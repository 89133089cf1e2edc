// Archives as every soundset operation sees them: a reader that lists the
// entries of a zip file or a folder and hands out their bytes, and a writer
// that builds a new zip file. Readers parse the archive's "config.json" into
// their keyed values when they are opened.
//
// Archives come from outside. A zip reader refuses entries whose names
// could reach outside a destination (absolute names, ".." elements),
// symbolic-link entries, names that hold control characters and a second
// entry under a name already listed; it keeps what it refused, with the
// reason, for the caller to tell the user. It bounds the entry count and the
// sizes it accepts, and never holds more bytes than an entry really yields.
//
// Thread: a reader or writer is used by one thread at a time; two readers of
// one archive are independent.
#pragma once

#include "AM_Files/AM_FileView.h"
#include "AudioModulesFrame/foundation/AM_UserDataMixIn.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct zip;

namespace AM_FileArchive
{

// One file or folder of an archive.
struct Entry
{
    // Relative to the archive root, "/"-separated, no trailing separator.
    boost::filesystem::path path;
    uint64_t size = 0;           // uncompressed bytes; 0 for a folder
    uint64_t compressedSize = 0; // stored bytes; equal to size in a folder archive
    std::optional<uint32_t> crc; // zlib CRC-32 of the bytes; none for a folder of a folder archive
    // A zip name ending in "/" or a folder of a folder archive. An empty file
    // is not a folder.
    bool isFolder = false;
};

enum ArchiveKind : uint32_t
{
    kNoArchive = 0,
    kFolderArchive = 1,   // an existing folder
    kZipArchive = 2,      // ".zip"
    kSoundsetArchive = 3, // ".vexo-soundset"
    kLocaleArchive = 4,   // ".vexo-locale"
};

// What a zip reader accepts. An archive with more entries, or whose entries
// claim more bytes in total, does not open; an entry larger than entryBytes
// is listed but its bytes are never read.
struct Limits
{
    uint64_t entryBytes = uint64_t(256) << 20;
    uint64_t totalBytes = uint64_t(8) << 30;
    uint64_t entries = 200000;
};

// An entry that open left out although the caller's filter kept it.
struct RefusedEntry
{
    std::string name;   // as the archive stores it, control characters escaped
    std::string reason; // "name holds a control character", ...
};

// Keeps everything out (true) or in (false); called with each entry's name.
using EntryFilter = std::function<bool(const boost::filesystem::path&)>;

// The filter that keeps every entry.
EntryFilter keepAllEntries();

// True for a name that stays below any folder it is appended to: not empty,
// no root, no ".." element.
bool isSafeEntryPath(const boost::filesystem::path& name);

// Thread: any. The entry's path without "." elements: some archivers begin
// every name with "./", which names no folder of its own. Empty for the
// entry "./" itself.
boost::filesystem::path plainEntryPath(const boost::filesystem::path& name);

// Thread: any. True when an element of the name begins with a dot
// (".DS_Store", anything below ".git"): pack leaves such files out.
bool hasHiddenElement(const boost::filesystem::path& name);

// Thread: any. Why a name may not be an entry: it is empty, could reach
// outside a folder, holds a control character (a line break), or none for a
// fit name.
std::optional<std::string> entryNameProblem(const boost::filesystem::path& name);

// Thread: any. The text with every control character written as "\\xNN",
// fit for a message line.
std::string printableName(const std::string& text);

// Thread: any. The path without one trailing "/" or "\\".
boost::filesystem::path withoutTrailingSeparator(const boost::filesystem::path& path);

// Thread: any. Anything at the path, a dangling link included.
bool pathExists(const boost::filesystem::path& path);

// Thread: any. The zlib CRC-32 of the file's bytes; that of no bytes for an
// empty file or one that cannot be mapped.
uint32_t fileCrc32(const boost::filesystem::path& file);
// Thread: any. fileCrc32, or none for a file with bytes that cannot be read.
std::optional<uint32_t> readFileCrc32(const boost::filesystem::path& file);

class Reader : public AM_UserDataMixIn
{
public:
    virtual ~Reader();

    // Lists the archive's entries, then reads its "config.json" (whose
    // outcome does not change the result). includeTopFolder matters to the
    // folder reader only. Entries the filter returns true for are left out.
    virtual bool open(const boost::filesystem::path& archive, bool includeTopFolder,
                      EntryFilter filter) = 0;
    virtual bool close() = 0;
    virtual boost::filesystem::path path() const { return archivePath; }
    virtual const std::vector<Entry>& entries() const { return entryList; }
    // The entry whose path equals the name, "." elements left aside on both
    // sides ("./config.json" is found as "config.json"), or null. Names are
    // unique in the list in that form too.
    virtual const Entry* findEntry(const boost::filesystem::path& name) const;
    // The whole content of the named entry; null when it cannot be had (the
    // folder reader answers a missing name with an empty view instead).
    virtual AM_FileView::Handle getFile(const boost::filesystem::path& name) = 0;
    // The whole content of entries()[index]; null when it cannot be had.
    virtual AM_FileView::Handle getEntryFile(size_t index);
    // Writes the named entry as a new file. Nothing exists at the
    // destination beforehand; on failure nothing is left there and
    // lastError() tells why.
    virtual bool extractFile(const boost::filesystem::path& name,
                             const boost::filesystem::path& destination);
    // extractFile for entries()[index].
    virtual bool extractEntry(size_t index, const boost::filesystem::path& destination);

    // The reason of the last failed open or extractFile.
    const std::string& lastError() const { return lastErrorText; }
    // The entries the last open left out, in archive order.
    const std::vector<RefusedEntry>& refusedEntries() const { return refusedList; }

protected:
    // Empties the listing and the refusals before an open lists anew.
    void startListing();
    // Takes the entry into the list unless its name is unfit or already
    // listed; a refused one is logged and kept in refusedEntries().
    bool acceptEntry(Entry entry, const std::string& storedName);

    boost::filesystem::path archivePath;
    std::vector<Entry> entryList;
    std::string lastErrorText;
    std::vector<RefusedEntry> refusedList;

private:
    // The lexically normal form of every listed name.
    std::set<std::string> listedNames;
};

namespace DIR
{

// An unpacked folder. Entries are listed in name order, each folder before
// what it holds; symbolic links, special files and what cannot be read (a
// subfolder whose files cannot be listed, with the subfolder's own entry
// kept) are left out and kept among the refused entries. Open fails, with
// the reason in lastError(), when the folder's own files cannot be listed.
class Reader : public AM_FileArchive::Reader
{
public:
    bool open(const boost::filesystem::path& archive, bool includeTopFolder,
              EntryFilter filter) override;
    bool close() override { return true; }
    AM_FileView::Handle getFile(const boost::filesystem::path& name) override;
    bool extractFile(const boost::filesystem::path& name,
                     const boost::filesystem::path& destination) override;
    bool extractEntry(size_t index, const boost::filesystem::path& destination) override;

private:
    boost::filesystem::path baseFolder;
};

} // namespace DIR

namespace ZIP
{

class Reader : public AM_FileArchive::Reader
{
public:
    explicit Reader(Limits limits = {}) : limits(limits) {}
    ~Reader() override;
    bool open(const boost::filesystem::path& archive, bool includeTopFolder,
              EntryFilter filter) override;
    bool close() override;
    AM_FileView::Handle getFile(const boost::filesystem::path& name) override;
    AM_FileView::Handle getEntryFile(size_t index) override;

private:
    Limits limits;
    zip* archive = nullptr;
    // The archive index of each entry of entryList.
    std::vector<uint64_t> indices;
};

} // namespace ZIP

class Writer : public AM_UserDataMixIn
{
public:
    virtual ~Writer();
    // Makes a new archive; never opens an existing one.
    virtual bool create(const boost::filesystem::path& archive) = 0;
    // Writes the archive and releases it.
    virtual bool close() = 0;
    // Writes everything added so far and keeps the archive open.
    virtual bool flush() = 0;
    // The content of the source file (read through a reader of its own),
    // kept by the writer until the next flush or close.
    virtual bool addFile(const boost::filesystem::path& name, const boost::filesystem::path& source,
                         bool overwrite) = 0;
    // The view's bytes; the caller keeps the view alive until the next
    // flush or close.
    virtual bool addFile(const boost::filesystem::path& name, const AM_FileView::Handle& view,
                         bool overwrite) = 0;
    // The vector's bytes; the caller keeps them until the next flush or close.
    virtual bool addFile(const boost::filesystem::path& name, const std::vector<char>& bytes,
                         bool overwrite) = 0;
    // One file entry over bytes the writer does not copy.
    virtual bool addData(const boost::filesystem::path& name, const void* data, uint64_t size,
                         bool overwrite) = 0;
    virtual bool addDirectory(const boost::filesystem::path& name) = 0;
    // The extension of the writer's archive kind (".vexo-soundset").
    virtual boost::filesystem::path extension() const = 0;
    // Drops the archive without writing what was added since the last flush
    // and deletes its file. Afterwards no added bytes are referenced.
    virtual void discard() = 0;

    boost::filesystem::path path() const { return archivePath; }

protected:
    boost::filesystem::path archivePath;
};

namespace ZIP
{

class Writer : public AM_FileArchive::Writer
{
public:
    explicit Writer(std::string extension = {}) : kindExtension(std::move(extension)) {}
    // A writer destroyed while open still writes its archive.
    ~Writer() override;
    bool create(const boost::filesystem::path& archive) override;
    bool close() override;
    bool flush() override;
    bool addFile(const boost::filesystem::path& name, const boost::filesystem::path& source,
                 bool overwrite) override;
    bool addFile(const boost::filesystem::path& name, const AM_FileView::Handle& view,
                 bool overwrite) override;
    bool addFile(const boost::filesystem::path& name, const std::vector<char>& bytes,
                 bool overwrite) override;
    bool addData(const boost::filesystem::path& name, const void* data, uint64_t size,
                 bool overwrite) override;
    bool addDirectory(const boost::filesystem::path& name) override;
    boost::filesystem::path extension() const override { return kindExtension; }
    void discard() override;

private:
    bool closeArchive();

    zip* archive = nullptr;
    std::string kindExtension;
    // Views of files added from source paths, alive until they are written.
    std::vector<AM_FileView::Handle> ownViews;
};

} // namespace ZIP

// Thread: any. 1 for an existing folder whatever its name, else the kind of
// the exact (case-sensitive) extension, else 0.
uint32_t getArchiveKind(const boost::filesystem::path& path);
// Thread: any. An unopened reader for the path's kind; null for kind 0.
std::unique_ptr<Reader> createReader(const boost::filesystem::path& path);
// Thread: any. An uncreated zip writer for kinds 2 to 4; null otherwise.
std::unique_ptr<Writer> createWriter(uint32_t kind);
// Thread: any. Something named "config.json" exists in the folder.
bool hasConfigFile(const boost::filesystem::path& folder);
// Thread: any. What tells the user why the archive at the path is not read:
// no reader for it (null), or the reason its open failed.
std::string openFailureText(const boost::filesystem::path& archive, const Reader* reader);
// Thread: any. The reader's "title" value when it can name the soundset's
// files (its install record, its backups); none for a title that is empty
// or made only of blanks, dots or separators.
std::optional<std::string> givenTitle(const Reader& reader);
// givenTitle, else the file name of the reader's archive path.
std::string getTitle(const Reader& reader);
// Opens the zip archive at the path with libzip's flags; null with a log
// line on failure, and libzip's reason in *reason when one is given.
zip* openZip(const boost::filesystem::path& path, int flags, std::string* reason = nullptr);

} // namespace AM_FileArchive
