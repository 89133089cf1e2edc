// POSIX file-descriptor helpers and the whole-file replacement.
#include "platform/AM_FileIO.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace AM_Platform
{

namespace
{

// The longest file name the file systems take, in bytes.
constexpr size_t kLongestName = 255;
// What a temporary's name adds to its prefix: the process number (at most
// seven digits) and "-XXXXXX".
constexpr size_t kTemporaryTail = 7 + 7;

// "<name>.tmp-" for the file name of target. A name too long to leave room
// for the rest of a temporary's name (a file of 255 bytes can be replaced
// too) is cut before a UTF-8 character so that the temporary's name fits.
std::string tempPrefix(const std::string& name)
{
    static constexpr std::string_view kMark = ".tmp-";
    const size_t room = kLongestName - kTemporaryTail - kMark.size();
    size_t keep = name.size();
    if (keep > room)
    {
        keep = room;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
    }
    return name.substr(0, keep) + std::string(kMark);
}

// Removes "<name>.tmp-<pid>-XXXXXX" files in folder whose writer process
// is gone. A writer that still runs (or a reused process number) keeps its
// file.
void removeStaleTemporaries(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const std::string prefix = tempPrefix(name);
    // NOLINTNEXTLINE(concurrency-mt-unsafe): each directory stream is read by one thread (glibc)
    while (const dirent* entry = readdir(dir))
    {
        const std::string file = entry->d_name;
        if (file.compare(0, prefix.size(), prefix) != 0)
            continue;
        char* end = nullptr;
        const long pid = std::strtol(file.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || !end || *end != '-' || std::string(end + 1).size() != 6)
            continue;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            unlink((folder + "/" + file).c_str());
    }
    closedir(dir);
}

void flushFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

} // namespace

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool replaceFile(const std::string& target, const std::string& bytes, unsigned mode,
                 ReplaceFailure* failure)
{
    ReplaceFailure ignored;
    ReplaceFailure& why = failure ? *failure : ignored;
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    removeStaleTemporaries(folder, name);

    const std::string pattern =
        folder + "/" + tempPrefix(name) + std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back(0);
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
    {
        why = {"create a temporary file for", errno};
        return false;
    }
    why = {"set the permissions of", 0};
    errno = 0;
    bool ok = fchmod(fd, static_cast<mode_t>(mode)) == 0;
    if (ok)
    {
        why.step = "write";
        errno = 0;
        ok = writeAll(fd, bytes);
    }
    if (ok)
    {
        why.step = "flush";
        ok = fsync(fd) == 0;
    }
    // A write that stops short without an error code met a full disk.
    if (!ok)
        why.error = errno ? errno : ENOSPC;
    if (close(fd) != 0 && ok)
    {
        why = {"close", errno};
        ok = false;
    }
    if (ok && rename(temp.data(), target.c_str()) != 0)
    {
        why = {"rename the temporary file over", errno};
        ok = false;
    }
    if (!ok)
    {
        unlink(temp.data());
        return false;
    }
    flushFolder(folder);
    return true;
}

} // namespace AM_Platform
