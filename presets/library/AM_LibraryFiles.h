// The file steps of saving presets and of the file operations: what is at a
// path, replacing a file's bytes safely, the write probe of a folder, the
// three backup generations, and a rename that replaces its target and
// crosses file systems.
//
// Thread: any; failures are logged and answered, nothing throws.
#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <string_view>

// Whether anything is at the path: a file, a folder, or a link (also one
// whose target is gone).
bool somethingAt(const boost::filesystem::path& path);

// Whether both paths name one existing entry (another spelling, a link, or
// another letter case on a file system that ignores case).
bool sameEntry(const boost::filesystem::path& a, const boost::filesystem::path& b);

// Renames from to to, replacing a file at to; across file systems the file
// is copied and the source removed. False with the error set on failure.
bool renameReplacing(const boost::filesystem::path& from, const boost::filesystem::path& to,
                     boost::system::error_code& error);

// Writes the bytes as the whole new file at path: a temporary file in the
// same folder is flushed and renamed over the target, so a failed write
// leaves the old file as it was. False (logged) for no bytes or a failure.
bool writeStateFile(const boost::filesystem::path& path, std::string_view bytes);

// Whether a file can be created in the folder of path: a temporary file is
// made there and removed again. The target itself is never opened.
bool canWriteFile(const boost::filesystem::path& path);

// Renames the existing file F to the first free of F.bak, F.bak1, F.bak2;
// when all three exist they are deleted and F.bak is used. False (logged)
// when the rename failed; F is then still in place. The name the file now
// has goes to backup when given.
bool backupPresetFile(const boost::filesystem::path& path,
                      boost::filesystem::path* backup = nullptr);
