// Feeds arbitrary bytes, as another client's text/uri-list of a drag, to the
// reader of the dropped files: every path it takes is absolute and holds no
// zero byte, and the list the editor writes of those paths reads back as
// the same paths.
#include "platform/AM_DragData.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string list(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> paths = AM_Platform::pathsFromUriList(list);
    for (const std::string& path : paths)
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
            std::abort();
    if (AM_Platform::pathsFromUriList(AM_Platform::uriListFromPaths(paths)) != paths)
        std::abort();
    return 0;
}
