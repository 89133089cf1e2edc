// Exclusive lock files shared between processes (and between objects of one
// process), built on flock.
#pragma once

#include <string>

namespace AM_Platform
{

// Thread: any. Opens (creating with mode 0644 when missing) and locks the
// file at `path` exclusively without waiting. After locking it checks that
// the path still names the locked file, because a holder removes the file
// while it still holds the lock; a lost race of that kind is tried again a
// few times. Returns the descriptor of the locked file, or -1 when another
// holder has it or the file cannot be opened (with errno set: EWOULDBLOCK for
// a held lock).
int acquireLockFile(const std::string& path);

// Thread: any. Removes the file at `path` if it is still the locked file,
// then releases the lock by closing `fd`. The file is removed while the lock
// is held, so no other process can be holding it at that moment.
void releaseLockFile(const std::string& path, int fd);

// Thread: any. Holds the lock file at `path` (created when missing, never
// removed) for one read-merge-write of a file that several processes share,
// such as the preferences and the MIDI assignments. A holder keeps it for
// milliseconds, but several processes saving at once queue up behind each
// other, so the constructor waits for the lock, taking it as soon as a
// holder lets go, for up to waitMs before it gives up (a holder that hangs);
// held() tells whether it got the lock. The lock is flock on the file, as
// every other user of these files takes it.
class SharedFileLock
{
public:
    static constexpr int kDefaultWaitMs = 10000;
    explicit SharedFileLock(const std::string& path, int waitMs = kDefaultWaitMs);
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock&) = delete;
    SharedFileLock& operator=(const SharedFileLock&) = delete;
    bool held() const { return fd >= 0; }

private:
    int fd = -1;
};

} // namespace AM_Platform
