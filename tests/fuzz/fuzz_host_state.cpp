// Feeds arbitrary bytes to the state loader of a whole engaged instance of
// the plug-in library (QuintarXR.so, loaded with dlopen), through the VST2
// binary interface: effSetChunk as a bank or a program chunk (the first byte
// picks which; the VST3 and AAX state calls reach the same loader). A chunk
// the plug-in refuses must leave its state byte for byte as it was and its
// program name unchanged; a chunk it takes must give a state that loads
// again and is then written the same.
#include "fuzz/VstPluginLibrary.h"

#include <cstdint>
#include <string>

namespace
{

qxr_fuzz::VstPluginLibrary& plugin()
{
    static auto* shared = new qxr_fuzz::VstPluginLibrary("fuzz_host_state");
    return *shared;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    qxr_fuzz::VstPluginLibrary& p = plugin();
    const bool program = (data[0] & 1) != 0;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string before = p.chunk(false);
    const std::string name = p.programName();
    if (p.setChunk(input, program) == 0)
    {
        if (p.chunk(false) != before)
            p.fail("a refused chunk changed the state", input);
        if (p.programName() != name)
            p.fail("a refused chunk changed the program name", input);
        return 0;
    }
    // Taken: what it gave is a state the plug-in takes again, and from the
    // second load on the state stays the same.
    const std::string written = p.chunk(program);
    if (p.setChunk(written, program) != 1)
        p.fail("the state written after a load is refused", written);
    const std::string again = p.chunk(program);
    if (p.setChunk(again, program) != 1 || p.chunk(program) != again)
        p.fail("the state written after a load does not stay the same", again);
    return 0;
}
