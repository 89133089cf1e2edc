// flock-based lock files that check the locked inode against the path.
#include "platform/AM_LockFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

int64_t nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Opens the lock file of a shared file lock, which is never removed.
int openSharedLockFile(const std::string& path)
{
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
}

// Waits up to waitMs for the lock of the file at path, which a holder
// releases by closing its descriptor: the file is watched for closes, so the
// waiter tries again the moment a holder lets go instead of finding the
// lock taken again at a later poll (several processes saving in a burst
// would otherwise starve it). The file is checked every kRecheckMs as well,
// for file systems that report no closes. Returns the locked descriptor, or
// -1 with errno set (EWOULDBLOCK when the wait ran out).
int waitForLockFile(const std::string& path, int waitMs)
{
    constexpr int kRecheckMs = 10;
    int file = openSharedLockFile(path);
    if (file < 0)
        return -1;
    int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch >= 0 && inotify_add_watch(watch, path.c_str(), IN_CLOSE) < 0)
    {
        close(watch);
        watch = -1;
    }
    const int64_t deadline = nowMs() + waitMs;
    int result = -1;
    int failure = EWOULDBLOCK;
    for (;;)
    {
        int rc;
        do
            rc = flock(file, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc == 0 && samePathAndFile(path, file))
        {
            result = file;
            file = -1;
            break;
        }
        if (rc == 0)
        {
            // Another file took the path's place: wait on that one.
            close(file);
            file = openSharedLockFile(path);
            if (file < 0)
            {
                failure = errno;
                break;
            }
            continue;
        }
        if (errno != EWOULDBLOCK)
        {
            failure = errno;
            break;
        }
        const int64_t left = deadline - nowMs();
        if (left <= 0)
            break;
        const int napMs = static_cast<int>(std::min<int64_t>(left, kRecheckMs));
        if (watch >= 0)
        {
            pollfd ready{watch, POLLIN, 0};
            if (poll(&ready, 1, napMs) > 0)
            {
                char events[4096];
                while (read(watch, events, sizeof events) > 0)
                {
                }
            }
        }
        else
        {
            const timespec nap{0, napMs * 1000000L};
            nanosleep(&nap, nullptr);
        }
    }
    if (file >= 0)
        close(file);
    if (watch >= 0)
        close(watch);
    if (result < 0)
        errno = failure;
    return result;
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
    fd = acquireLockFile(path);
    if (fd < 0 && errno == EWOULDBLOCK && waitMs > 0)
        fd = waitForLockFile(path, waitMs);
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
