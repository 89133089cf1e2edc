// An exclusive lock held on a lock file, across processes: only one holder
// at a time, for example one plug-in instance scanning the preset library.
#pragma once

#include <boost/filesystem/path.hpp>

class AM_FileLock
{
public:
    explicit AM_FileLock(const boost::filesystem::path& lockFile) : path(lockFile) {}
    // Releases a held lock and deletes the lock file; without a held lock the
    // file is left alone.
    virtual ~AM_FileLock();
    AM_FileLock(const AM_FileLock&) = delete;
    AM_FileLock& operator=(const AM_FileLock&) = delete;

    // True when this call took the lock: false when this object holds it
    // already, when another object or process holds it, or when the lock
    // file cannot be opened or created. No log line; the caller decides.
    // Thread: one object is used by one thread at a time.
    bool lock();

    bool isHeld() const { return handle >= 0; }

private:
    boost::filesystem::path path;
    int handle = -1;
};
