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

} // namespace AM_Platform
