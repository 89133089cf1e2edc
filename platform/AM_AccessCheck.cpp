// Effective-permission check with faccessat.
#include "platform/AM_AccessCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AM_Platform
{

// Answers whether a folder accepts new entries; stat runs first because a writable executable file
// would also pass the W_OK | X_OK test.
bool mayWriteFolder(const std::string& path)
{
    struct stat st
    {
    };
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace AM_Platform
