// Child program for the file tests: runs one operation in a fresh process,
// optionally as an unprivileged user, and prints its result.
//
// Options (before the command): --as-nobody      drop root to user nobody
//                               --machine-root D machine settings under D
// Commands: try-lock <path>              "locked", "busy" or "failed"
//           find-dir <kind> <type> <mode> the folder, or "none"
//           data-folder                  the data folder, or "none"
//           check-write <path>           "1" or "0"
//           move <source> <target>       "1" or "0"
//           leave-promise                the promises folder of this process,
//                                        left holding a delivered file
#include "AM_Files/AM_Clipboard.h"
#include "AM_Files/AM_DataPath.h"
#include "AM_Files/AM_FileLock.h"
#include "AM_Files/AM_FilesystemSupport.h"
#include "AM_Files/AM_FindDirectory.h"
#include "AM_Files/AM_ServiceExports.h"
#include "platform/AM_ConfigValues.h"

#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

void print(const std::string& text)
{
    std::printf("%s\n", text.c_str());
}

void printPath(const std::optional<boost::filesystem::path>& path)
{
    print(path ? path->string() : std::string("none"));
}

bool dropToNobody()
{
    if (geteuid() != 0)
        return true; // already unprivileged
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

std::wstring widen(const std::string& text)
{
    std::wstring out;
    for (unsigned char c : text)
        out += static_cast<wchar_t>(c); // the tests pass ASCII paths
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    int at = 1;
    while (at < argc && std::string(argv[at]).rfind("--", 0) == 0)
    {
        const std::string option = argv[at++];
        if (option == "--as-nobody" && !dropToNobody())
            return 3;
        if (option == "--machine-root" && at < argc)
            AM_Platform::setMachineConfigRoot(argv[at++]);
    }
    if (at >= argc)
        return 2;
    const std::string command = argv[at++];
    const int rest = argc - at;
    if (command == "try-lock" && rest == 1)
    {
        AM_FileLock lock{boost::filesystem::path(argv[at])};
        errno = 0;
        if (lock.lock())
            print("locked");
        else
            print(errno == EWOULDBLOCK ? "busy" : "failed");
    }
    else if (command == "find-dir" && rest == 3)
    {
        printPath(SFindDirectory(static_cast<uint32_t>(std::atoi(argv[at])),
                                 static_cast<uint32_t>(std::atoi(argv[at + 1])), "vexo",
                                 "QuintarXR", "QuintarXR",
                                 static_cast<uint32_t>(std::atoi(argv[at + 2]))));
    }
    else if (command == "data-folder" && rest == 0)
    {
        printPath(AM_DataPath::findDataFolder("QuintarXR"));
    }
    else if (command == "check-write" && rest == 1)
    {
        print(checkWritePermissions(widen(argv[at]).c_str()) ? "1" : "0");
    }
    else if (command == "move" && rest == 2)
    {
        print(AM_FilesystemSupport::moveFolder(argv[at], argv[at + 1]) ? "1" : "0");
    }
    else if (command == "leave-promise" && rest == 0)
    {
        // A promise delivered for a drop check whose drag then left: its
        // file is still there when the process ends.
        const boost::filesystem::path folder = AM_Clipboard::makePromiseOperationFolder();
        std::FILE* file = std::fopen((folder / "Favourites.vexo-fav").c_str(), "w");
        if (!file)
            return 1;
        std::fclose(file);
        print(folder.parent_path().string());
    }
    else
    {
        return 2;
    }
    return 0;
}
