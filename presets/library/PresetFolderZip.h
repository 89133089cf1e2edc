// Zip archives of preset folders: a folder of the preset tree with every
// folder below it written into a new archive, a file folder's directory
// packed as it lies on disk, and the presets of a dropped archive unpacked
// into a folder after checking that they belong to this product and module.
//
// Entry names come from folder names (preset metadata for the category
// folders) and from archives made elsewhere: both are outside input. Every
// written path element is made fit for a file name, and unpacking never
// writes outside its target directory or over anything already there.
//
// Thread: user interface; archives are read and written synchronously.
#pragma once

#include "AM_Files/AM_FileView.h"
#include "presets/library/AM_LeftOutFiles.h"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <string>
#include <vector>

class PresetFolder;

namespace AM_FileArchive
{
class Writer;
} // namespace AM_FileArchive

// Writes the folder, every folder below it (breadth first) and their presets
// into a new zip archive at the path; sibling folders and presets whose names
// meet in the archive get " 2", " 3", ... True only when the archive was
// written completely; otherwise the archive is removed again and the failure
// logged; unreadable (when given) then names the first preset file that
// could not be read, or stays empty when the archive itself could not be
// made or written (a read-only or full folder).
bool writeFolderZip(const boost::filesystem::path& archivePath, PresetFolder& folder,
                    boost::filesystem::path* unreadable = nullptr);

// The title and the text of the box that tells the user who asked for the
// folder as a ZIP archive that none was made: the unreadable preset file
// when one is named, else the archive path.
inline constexpr const char* kFolderZipErrorTitle = "Export Folder Error";
std::string folderZipFailureText(const std::string& folderName,
                                 const boost::filesystem::path& archivePath,
                                 const boost::filesystem::path& unreadable);

// The names from the top folder down to the folder (both included), each
// made fit for a file name, joined with backslashes.
boost::filesystem::path folderArchivePath(const PresetFolder& folder, const PresetFolder& top);

// The name of a file's entry in a zip archive: the file's own name, each
// backslash written as a blank, as in folder names. Every archive reader
// takes a backslash for a folder separator, so "Pad\Lead.qxp" would
// unpack as Lead.qxp in a new folder Pad, and "..\Up.qxp" not at all.
std::string zipEntryFileName(const boost::filesystem::path& file);

// The views of files added to a zip archive, held until the writer has
// written them, as the writer refers to added bytes without copying them.
// Declared before the writer, so that they outlive it. The archive is
// written once, when it is closed: a flush (close and reopen) copies every
// entry written so far again, so a flush after every file made a folder of
// 1,500 presets take seconds. Only when the views held pass the bound is
// the writer flushed early and are they released, which keeps the memory of
// zipping a whole library bounded.
class HeldArchiveViews
{
public:
    static constexpr size_t kFlushBytes = size_t(64) << 20;
    explicit HeldArchiveViews(size_t flushBytes = kFlushBytes) : flushBytes(flushBytes) {}
    // Keeps the view whose bytes the writer was given; false (logged by the
    // writer) when an early flush failed.
    bool keep(AM_FileArchive::Writer& writer, AM_FileView::Handle view);

private:
    size_t flushBytes;
    std::vector<AM_FileView::Handle> views;
    size_t bytes = 0;
};

// Adds the source file under folderArchivePath/entryName, keeps its view in
// held, and records the name in usedNames. False (logged) when the file
// could not be added; when it could not be read, unreadable (when given and
// still empty) names it.
bool addFileToZipUnique(AM_FileArchive::Writer& writer,
                        const boost::filesystem::path& folderArchivePath,
                        const std::string& entryName, const boost::filesystem::path& source,
                        std::vector<std::string>& usedNames, HeldArchiveViews& held,
                        boost::filesystem::path* unreadable = nullptr);

// Packs the directory with what lies below it into a new zip archive, leaving
// out the entries the soundset installer skips. True only when every entry
// was written; otherwise the archive is removed again. What the folder
// reader would not list (named pipes, sockets, devices, symbolic links) is
// not packed: after a pack, leftOutText (when given) holds their count by
// reason for the user, or nothing.
bool packDirectoryZip(const boost::filesystem::path& directory,
                      const boost::filesystem::path& archivePath,
                      std::string* leftOutText = nullptr);

// Unpacks the presets of the archive into the target directory: folders that
// hold presets of this product and module (made from the entries' paths
// whether the archive lists folder entries or not), and such presets at the
// top. Top names that are taken (in either Unicode form) get " 2", " 3", ...,
// a long name losing characters from its end to make room for the number.
// The output list receives the new top-level directories and files.
// Archives with presets of another product or module, or with none, are
// refused with a message box before anything is written; everything is
// unpacked into a private folder first and moved into place only when the
// whole unpacking succeeded. Files left out (not presets, names the archive
// reader refused, no free name) are counted by reason in one box. True when
// the unpacking succeeded.
bool unpackPresetZip(const boost::filesystem::path& archivePath,
                     const boost::filesystem::path& targetDirectory,
                     std::vector<boost::filesystem::path>& output, const std::string& productName,
                     const std::string& moduleName);
