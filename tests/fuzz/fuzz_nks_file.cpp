// Feeds arbitrary bytes as NKS files to the loader: libgig's RIFF reader,
// the bounds of the chunk bodies and the three map chunks. Every failure
// must be caught and logged, none may crash or run away.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_FileIO.h"
#include "presets/NKS_PresetFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

void discard(const char*) {}

// One memory file for the whole run, refilled for every input.
int memoryFile()
{
    static const int fd = []
    {
        AM_STD::setDebugOutput(&discard);
        return memfd_create("fuzz-nks", MFD_CLOEXEC);
    }();
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = memoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    if (!AM_Platform::writeAll(fd, std::string(reinterpret_cast<const char*>(data), size)))
        std::abort();
    NKS_Data nks;
    uint32_t versions[4] = {};
    if (NKS_readPresetFile("/proc/self/fd/" + std::to_string(fd), 0x76515852, nks, versions))
    {
        // A file that reads has every chunk and a state of the size given.
        if (nks.controllerAssignment.pages.empty() || (nks.rawStateSize > 0 && !nks.rawState))
            std::abort();
    }
    return 0;
}
