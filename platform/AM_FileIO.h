// Small POSIX file-descriptor helpers shared by the platform layer.
#pragma once

#include <string>

namespace AM_Platform
{

// Writes the whole text to fd, retrying interrupted and short writes.
// Returns false on any other failure.
bool writeAll(int fd, const std::string& text);

// Why replaceFile failed: the step ("create a temporary file for", "write",
// "flush", "close", "rename the temporary file over") and its errno.
struct ReplaceFailure
{
    const char* step = "";
    int error = 0;
};

// Replaces the file at `target` (a resolved path, no link) by `bytes` with
// the given mode: a temporary file "<name>.tmp-<pid>-XXXXXX" beside it is
// written, flushed and renamed over the target, and then the folder is
// flushed so that the rename itself survives a crash. Temporary files of
// this name left by writers that no longer run (a process killed during a
// write) are removed first. On failure the target is as it was, no
// temporary file of this write remains, and *failure says why.
bool replaceFile(const std::string& target, const std::string& bytes, unsigned mode,
                 ReplaceFailure* failure);

} // namespace AM_Platform
