// The lock file object over the platform's flock lock.
#include "AM_Files/AM_FileLock.h"

#include "platform/AM_LockFile.h"

AM_FileLock::~AM_FileLock()
{
    if (handle >= 0)
        AM_Platform::releaseLockFile(path.string(), handle);
    handle = -1;
}

bool AM_FileLock::lock()
{
    if (handle >= 0)
        return false;
    handle = AM_Platform::acquireLockFile(path.string());
    return handle >= 0;
}
