// flock-based lock files that check the locked inode against the path.
#include "platform/AM_LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace AM_Platform
{

namespace
{

bool samePathAndFile(const std::string& path, int fd)
{
    struct stat byPath
    {
    }, byFd{};
    return stat(path.c_str(), &byPath) == 0 && fstat(fd, &byFd) == 0 &&
           byPath.st_dev == byFd.st_dev && byPath.st_ino == byFd.st_ino;
}

} // namespace

int acquireLockFile(const std::string& path)
{
    if (path.empty())
    {
        errno = ENOENT;
        return -1;
    }
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
            return -1;
        int rc;
        do
            rc = flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0)
        {
            const int lockErrno = errno;
            close(fd);
            errno = lockErrno;
            return -1;
        }
        struct stat st
        {
        };
        if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode))
        {
            close(fd);
            errno = EINVAL;
            return -1;
        }
        if (samePathAndFile(path, fd))
            return fd;
        close(fd); // the previous holder removed this file; open the new one
    }
    errno = EWOULDBLOCK;
    return -1;
}

SharedFileLock::SharedFileLock(const std::string& path, int waitMs)
{
    constexpr int kNapMs = 5;
    for (int waited = 0;; waited += kNapMs)
    {
        fd = acquireLockFile(path);
        if (fd >= 0 || errno != EWOULDBLOCK || waited >= waitMs)
            return;
        const timespec nap{0, kNapMs * 1000000L};
        nanosleep(&nap, nullptr);
    }
}

SharedFileLock::~SharedFileLock()
{
    // Closing releases the lock; the file stays, because another process
    // may already wait on it.
    if (fd >= 0)
        close(fd);
}

void releaseLockFile(const std::string& path, int fd)
{
    if (fd < 0)
        return;
    if (samePathAndFile(path, fd))
        unlink(path.c_str());
    close(fd);
}

} // namespace AM_Platform
