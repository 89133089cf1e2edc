// Installing soundsets: the content of one or more archives is copied into
// the product's data folders on a worker thread. Existing files that differ
// from the archive, and were not written by the previous install of the same
// soundset, are moved into a time-stamped backup folder first; every
// installed soundset leaves an install record.
//
// Thread: the install worker, except startInstallThread (UI). The content
// table is constant.
#pragma once

#include "soundsets/AM_ArchiveThreads.h"
#include "soundsets/AM_FileArchive.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace AM_FileArchive
{

// How an entry's path below a content folder is cut.
enum MapMode : uint32_t
{
    kMapFolder = 0,             // the whole folder (tune files)
    kMapFolderAlike = 1,        // the whole folder (documentation, modules, wavetables)
    kMapPerEdition = 2,         // the second element names the edition
    kMapPerEditionPreviews = 3, // per edition, below ".previews"
    kMapPreviewsPack = 4,       // a pack of NKS previews: its ".previews" folder as it stands
};

// A row of the content-folder table, or, with its destination and sub
// product filled, an entry of a folder map.
struct SoundsetContentFolder
{
    boost::filesystem::path archiveFolder;
    uint32_t type = 0;
    uint32_t folderKind = 0;
    uint32_t mapMode = 0;
    boost::filesystem::path destination;
    std::string subProduct;
};

// The process-wide table: one row per archive folder.
const std::vector<SoundsetContentFolder>& soundsetContentFolders();

using FolderMap = std::vector<SoundsetContentFolder>;

// One row per table row and sub product (rows outer); rows without a folder
// are left out with a log line.
FolderMap buildFolderMap(const std::string& makerName, const std::string& mainProductName,
                         const std::vector<std::string>& subProducts);
void addFolderMapEntries(FolderMap& map, const SoundsetContentFolder& row,
                         const std::string& makerName, const std::string& mainProductName,
                         const std::string& subProduct);
// The map of a pack of NKS previews for the edition: its ".previews" folder
// is the previews folder of the edition's NKS folder.
FolderMap previewsPackFolderMap(const std::string& makerName, const std::string& mainProductName,
                                const std::string& subProduct);

struct MappedEntry
{
    boost::filesystem::path destination;
    boost::filesystem::path relativePath;
};

// Where an entry (a folder when isFolder) goes: the destination folder and
// the path below it; none for an entry that is not installed. Below the
// presets folder a backslash in a folder's name is written as a blank: the
// preset library, whose folder paths take it for their separator, would
// leave a folder "a\\b" and its presets out.
std::optional<MappedEntry> mapEntryPath(const FolderMap& map, const boost::filesystem::path& entry,
                                        const std::vector<std::string>& subProducts,
                                        bool installNks, bool isFolder);

// ".json" files, paths with an element beginning with "." (other than "..",
// which the reader refuses) and everything below "__MACOSX". Entry names are
// asked about in their form without "." elements (plainEntryPath): "./a" is
// no hidden file.
bool isSkippedEntry(const boost::filesystem::path& entry);

struct InstallFileAction
{
    boost::filesystem::path sourceEntry; // the entry's path without "." elements
    boost::filesystem::path destination;
    boost::filesystem::path relativePath;
    bool isFolder = false;
    bool exists = false;
    bool identical = false;
    size_t entryIndex = 0; // of the entry in the reader's entries()
};

struct InstallFileMap
{
    uint32_t modifiedCount = 0; // existing files that differ
    uint32_t writeCount = 0;    // files to write, new or modified
    std::vector<InstallFileAction> actions;
    // The modules ("Modules/NAME/...") with entries to install, and those of
    // them with an entry refused already: a module is installed only when
    // every entry of it is.
    std::set<std::string> modules;
    std::set<std::string> refusedModules;
};

// Seconds since 1970 UTC, both ends included.
struct InstallWindow
{
    int64_t start = 0;
    int64_t end = 0;
};

// Entries the reader refused count as errors, except those the install
// skips by name anyway.
InstallFileMap buildInstallFileMap(Reader& reader, bool quiet, const FolderMap& map,
                                   const InstallWindow& window, InstallThreadContext& context,
                                   bool installNks);

// A file is extracted beside its target under a hidden temporary name and
// checked against the archive's size and checksum; only then is an existing
// target moved to the backup folder and the new file renamed into place. A
// failed file leaves the target as it was and no temporary behind. Returns
// how many of the files to write (new or modified) are in place afterwards.
// The map's modules none of whose entries failed join the context's
// installed modules.
uint32_t copyInstallFiles(const InstallFileMap& map,
                          const std::optional<boost::filesystem::path>& backupFolder,
                          Reader& reader, bool quiet, InstallThreadContext& context,
                          Progress& progress);

// root/"Y<year>M<month>D<day>h<hour>m<minute>s<second>-<word>-<title>" in
// local time (a free name when taken), created; none when it cannot be.
std::optional<boost::filesystem::path> makeBackupFolder(const boost::filesystem::path& root,
                                                        const std::string& word,
                                                        const std::string& title,
                                                        const InstallClock& clock);

// Called on the worker after the last archive was copied.
using InstallCompletion = std::function<void(InstallThreadContext&, Progress&)>;

bool installSoundsets(std::vector<std::unique_ptr<Reader>>& readers, bool quiet, Progress& progress,
                      InstallThreadContext& context, const InstallCompletion& completion);

bool installThreadMain(const std::vector<boost::filesystem::path>& archives, bool quiet,
                       Progress& progress, InstallThreadContext& context,
                       const InstallCompletion& completion);

// Thread: UI. Starts the worker; the thread shares the progress and the
// context. std::system_error when the thread cannot be started.
std::thread startInstallThread(std::vector<boost::filesystem::path> archives,
                               std::shared_ptr<Progress> progress,
                               std::shared_ptr<InstallThreadContext> context,
                               InstallCompletion completion);

} // namespace AM_FileArchive
