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

#include <boost/filesystem/path.hpp>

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
// logged.
bool writeFolderZip(const boost::filesystem::path& archivePath, PresetFolder& folder);

// The names from the top folder down to the folder (both included), each
// made fit for a file name, joined with backslashes.
boost::filesystem::path folderArchivePath(const PresetFolder& folder, const PresetFolder& top);

// Adds the source file under folderArchivePath/entryName, flushes the writer
// so the file is released again, and records the name in usedNames. False
// (logged) when the file could not be added.
bool addFileToZipUnique(AM_FileArchive::Writer& writer,
                        const boost::filesystem::path& folderArchivePath,
                        const std::string& entryName, const boost::filesystem::path& source,
                        std::vector<std::string>& usedNames);

// Packs the directory with what lies below it into a new zip archive, leaving
// out the entries the soundset installer skips. True only when every entry
// was written; otherwise the archive is removed again.
bool packDirectoryZip(const boost::filesystem::path& directory,
                      const boost::filesystem::path& archivePath);

// Unpacks the presets of the archive into the target directory: folders that
// hold presets of this product and module (made from the entries' paths
// whether the archive lists folder entries or not), and such presets at the
// top. Top names that are taken get " 2", " 3", ... The output list receives
// the new top-level directories and files. Archives with presets of another
// product or module, or with none, are refused with a message box before
// anything is written; everything is unpacked into a private folder first
// and moved into place only when the whole unpacking succeeded. Files left
// out (not presets, names the archive reader refused, no free name) are
// counted by reason in one box. True when the unpacking succeeded.
bool unpackPresetZip(const boost::filesystem::path& archivePath,
                     const boost::filesystem::path& targetDirectory,
                     std::vector<boost::filesystem::path>& output, const std::string& productName,
                     const std::string& moduleName);
