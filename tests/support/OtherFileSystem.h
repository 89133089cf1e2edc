// A folder on a second file system for the tests of moves across file
// systems, when the machine has one (tmpfs at /dev/shm).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace qxr_test
{

// A new folder on another file system than `beside`; empty when there is
// none to write to. The caller removes it.
inline std::string otherFileSystemFolder(const std::string& beside)
{
    struct stat shm
    {
    }, here{};
    if (stat("/dev/shm", &shm) != 0 || stat(beside.c_str(), &here) != 0 ||
        shm.st_dev == here.st_dev || access("/dev/shm", W_OK) != 0)
        return {};
    char pattern[] = "/dev/shm/qxr-fs-XXXXXX";
    return mkdtemp(pattern) ? std::string(pattern) : std::string();
}

} // namespace qxr_test
