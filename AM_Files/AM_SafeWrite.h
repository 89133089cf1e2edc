// Replacing a whole file safely: the new bytes go to a temporary file in the
// same folder, are flushed to the disk, and only then renamed over the old
// file, so a crash or a full disk never leaves a half-written file behind.
//
// Thread: any. Two writers of one path each use their own temporary file; the
// last rename wins.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string_view>

namespace AM_SafeWrite
{

// The file that a write to `path` replaces: the target of a symbolic link,
// else the path itself.
boost::filesystem::path resolveTarget(const boost::filesystem::path& path);

// Writes `bytes` as the whole new content of `path`. A symbolic link at the
// path is followed, so the file it names is replaced and the link stays. An
// existing file keeps its permission bits; a new file gets rw-r--r--.
//
// Returns false, with a log line beginning "ERROR: AM_SafeWrite", on any
// failure (no folder, no room, a short write, a failed flush or rename); the
// old file is then left exactly as it was and no temporary file remains.
// Temporary files that writers killed during a write left behind are
// removed by the next write (AM_Platform::replaceFile).
bool writeWholeFile(const boost::filesystem::path& path, std::string_view bytes);

// Whether the file at `path` (a link followed) exists and is read-only: no
// one may write it by its permission bits, or this user may not. The rename
// of writeWholeFile replaces such a file all the same, so a writer of the
// user's own settings asks first and keeps a file the user protected.
bool isReadOnly(const boost::filesystem::path& path);

} // namespace AM_SafeWrite
