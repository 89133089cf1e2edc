// Whole-file replacement through a temporary file, a flush and a rename.
#include "AM_Files/AM_SafeWrite.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_FileIO.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = boost::filesystem;

namespace
{

void logFailure(const std::string& path, const char* step, int error)
{
    AM_logFormatted("ERROR: AM_SafeWrite: can't {} '{}': {}", step, path, std::strerror(error));
}

// The file that a write to `path` replaces: the target of a symbolic link,
// else the path itself.
fs::path resolveTarget(const fs::path& path)
{
    boost::system::error_code ec;
    if (!fs::is_symlink(path, ec))
        return path;
    const fs::path target = fs::canonical(path, ec);
    return ec ? path : target;
}

// Makes the rename itself durable. A failure here is logged only: the new
// content is complete and in place either way.
void flushFolder(const fs::path& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (fsync(fd) != 0 && errno != EINVAL)
        logFailure(folder.string(), "flush the folder", errno);
    close(fd);
}

} // namespace

namespace AM_SafeWrite
{

bool writeWholeFile(const fs::path& path, std::string_view bytes)
{
    const fs::path target = resolveTarget(path);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    mode_t mode = 0644;
    struct stat old
    {
    };
    if (stat(target.c_str(), &old) == 0)
    {
        if (!S_ISREG(old.st_mode))
        {
            logFailure(target.string(), "replace (not a regular file)", EISDIR);
            return false;
        }
        mode = old.st_mode & 07777;
    }

    std::string pattern = target.string() + ".XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back(0);
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
    {
        logFailure(target.string(), "create a temporary file for", errno);
        return false;
    }

    const char* step = "set the permissions of";
    int failure = 0;
    bool ok = fchmod(fd, mode) == 0;
    if (ok)
    {
        step = "write";
        errno = 0;
        ok = AM_Platform::writeAll(fd, std::string(bytes));
    }
    if (ok)
    {
        step = "flush";
        ok = fsync(fd) == 0;
    }
    // A write that stops short without an error code met a full disk.
    if (!ok)
        failure = errno ? errno : ENOSPC;
    if (close(fd) != 0 && ok)
    {
        step = "close";
        failure = errno;
        ok = false;
    }
    if (!ok)
    {
        logFailure(temp.data(), step, failure);
        unlink(temp.data());
        return false;
    }
    if (rename(temp.data(), target.c_str()) != 0)
    {
        const int renameError = errno;
        unlink(temp.data());
        logFailure(target.string(), "rename the temporary file over", renameError);
        return false;
    }
    flushFolder(folder);
    return true;
}

} // namespace AM_SafeWrite
