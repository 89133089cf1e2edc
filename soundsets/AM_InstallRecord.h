// Install records: one small JSON file per installed soundset, named after
// its title, that remembers when it was last installed, so that a later
// install can tell files the user changed from files it wrote itself.
//
// Thread: any (the install worker in practice).
#pragma once

#include <boost/filesystem/path.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace AM_FileArchive
{

// The folder kind of the install records; the foundation's folder table has
// no row for it, so soundsetFolder answers it.
constexpr uint32_t kInstallRecordFolderKind = 20;
// The install-record folder's name inside the data folder.
inline constexpr const char* kInstallRecordFolderName = "Soundsets";

// SFindDirectory, with the install-record kind answered here: the data
// folder's "Soundsets" folder under the same folder mode.
std::optional<boost::filesystem::path>
soundsetFolder(uint32_t kind, uint32_t type, const std::string& makerName,
               const std::string& productName, const std::string& subProductName, uint32_t mode);

// A title as one file-name element: forbidden characters (separators among
// them) replaced, cut to 250 bytes so that the name with ".json" fits a
// file name, trailing blanks and dots cut. None when nothing usable is left
// (an empty title, ".", ".." and the like).
std::optional<std::string> titleFileName(const std::string& title);

// <install-record folder>/<title file name>.json; none without a folder or a
// usable title.
std::optional<boost::filesystem::path> installRecordPath(const std::string& makerName,
                                                         const std::string& mainProductName,
                                                         const std::string& title);

// The record of the title; none when there is no such regular file. A file
// that does not parse throws the parser's exception.
std::optional<nlohmann::json> readInstallRecord(const std::string& makerName,
                                                const std::string& mainProductName,
                                                const std::string& title);

// Replaces the record file with the value, indented by 4 blanks. False
// without a path or when the write failed (the old file then stays).
bool writeInstallRecordFile(const std::string& makerName, const std::string& mainProductName,
                            const std::string& title, const nlohmann::json& value);

// Builds the record (dates in seconds since 1970 UTC) and writes it.
bool storeInstallRecord(const std::string& makerName, const std::string& mainProductName,
                        const std::string& subProductName, uint32_t versionWord,
                        const std::string& title, int32_t revision, int64_t startSeconds,
                        int64_t endSeconds);

} // namespace AM_FileArchive
