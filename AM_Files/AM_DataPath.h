// The data folder ("<product>.data", holding an entry "Data"): where it is
// found, how it is recorded in the user's settings, how a lost one is
// repaired through dialogs, and how a folder is prepared for use.
//
// Thread: any, except repairDataPath (UI). Nothing is cached: every lookup
// searches again.
#pragma once

#include "AM_Files/AM_ProductNames.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <optional>
#include <string>

// What a lookup does when its final folder does not exist.
enum AM_FolderMode : uint32_t
{
    AM_FolderCreate = 0,    // create it with its missing parents
    AM_FolderMustExist = 1, // give none
    AM_FolderAsIs = 2,      // give the path without creating anything
};

namespace AM_DataPath
{

// "<product>.data".
std::string dataFolderName(const std::string& productName);

// The library file's real path (the file that holds this code); none when
// it cannot be determined. A failure logs "ERROR: Could not find binary path".
std::optional<boost::filesystem::path> libraryFile();

// Searches, in this order: "<product>.data" beside the library; the link
// "<product>.data.lnk" beside the library; the user's setting
// VEXO/<product>/DataPath; the machine's setting VEXO/VST/DataPath plus
// "/<product>.data"; any link beside the library whose name matches
// ".+\.data\.lnk", whose target's folder holds the data folder. The first
// valid data folder wins; none is a normal result.
std::optional<boost::filesystem::path> findDataFolder(const std::string& productName);

// It exists, is a folder, is named exactly "<product>.data" and has an entry
// named "Data".
bool isValidDataFolder(const boost::filesystem::path& path, const std::string& productName);

// Records a valid data folder, as an absolute path, in the user's setting
// VEXO/<product>/DataPath (written atomically). False for an invalid folder
// or a failed write.
bool writeDataPath(const boost::filesystem::path& path, const std::string& productName);

// Thread: UI. Asks whether to search for the data folder, lets the user pick
// folders until a valid one is recorded or the user gives up, and reports
// the outcome.
void repairDataPath(const AM_ProductNames& product);

// Applies a folder mode: a missing folder is created (mode 0), refused
// (mode 1) or given as it is (mode 2); an existing folder is made writable
// by its owner and given; anything else is read as a link whose existing
// target folder is given.
std::optional<boost::filesystem::path> prepareFolder(const boost::filesystem::path& path,
                                                     uint32_t mode);

} // namespace AM_DataPath
