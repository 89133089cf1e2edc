// Whole-file replacement through a temporary file, a flush and a rename.
#include "AM_Files/AM_SafeWrite.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_Environment.h"
#include "platform/AM_FileIO.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace
{

void logFailure(const std::string& path, const char* step, int error)
{
    AM_logFormatted("ERROR: AM_SafeWrite: can't {} '{}': {}", step, path, AM_errorText(error));
}

// What stands at a path that is no regular file, for the log line that
// refuses to replace it: a named pipe or a device has no errno of its own.
const char* kindOfNonFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a folder";
    if (S_ISFIFO(mode))
        return "it is a named pipe";
    if (S_ISSOCK(mode))
        return "it is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device";
    return "it is no regular file";
}

} // namespace

namespace AM_SafeWrite
{

fs::path resolveTarget(const fs::path& path)
{
    boost::system::error_code ec;
    if (!fs::is_symlink(path, ec))
        return path;
    const fs::path target = fs::canonical(path, ec);
    return ec ? path : target;
}

bool writeWholeFile(const fs::path& path, std::string_view bytes)
{
    const fs::path target = resolveTarget(path);

    mode_t mode = 0644;
    struct stat old
    {
    };
    if (stat(target.c_str(), &old) == 0)
    {
        if (!S_ISREG(old.st_mode))
        {
            AM_logFormatted("ERROR: AM_SafeWrite: can't replace (not a regular file) '{}': {}",
                            target.string(), kindOfNonFile(old.st_mode));
            return false;
        }
        mode = old.st_mode & 07777;
    }

    AM_Platform::ReplaceFailure failure;
    if (!AM_Platform::replaceFile(target.string(), std::string(bytes), mode, &failure))
    {
        logFailure(target.string(), failure.step, failure.error);
        return false;
    }
    return true;
}

bool isReadOnly(const fs::path& path)
{
    // Mode bits count too: access() grants every write to root.
    constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 &&
           ((st.st_mode & kAnyWrite) == 0 || access(path.c_str(), W_OK) != 0);
}

} // namespace AM_SafeWrite
