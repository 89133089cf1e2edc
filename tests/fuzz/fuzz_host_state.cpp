// Feeds arbitrary bytes to the state loader of a whole engaged instance of
// the plug-in library (QuintarXR.so, loaded with dlopen), through the VST2
// binary interface: effSetChunk as a bank or a program chunk (the first byte
// picks which; the VST3 and AAX state calls reach the same loader). A chunk
// the plug-in refuses must leave its state byte for byte as it was and its
// program name unchanged; a chunk it takes must give a state that loads
// again and is then written the same.
#include "AM_VST/common/abi/AM_VST2_ABI.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace
{

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (opcode)
    {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterGetCurrentProcessLevel:
            return kVstProcessLevelOffline;
        default:
            return 0;
    }
}

[[noreturn]] void fail(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "fuzz_host_state: %s\n%s\n", what, detail.c_str());
    std::abort();
}

struct Plugin
{
    Plugin()
    {
        void* library = ::dlopen(QXR_PLUGIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            fail("cannot load " QXR_PLUGIN_LIBRARY, ::dlerror());
        using Entry = AEffect* (*)(audioMasterCallback);
        auto entry = reinterpret_cast<Entry>(::dlsym(library, "VSTPluginMain"));
        effect = entry ? entry(&hostCallback) : nullptr;
        if (!effect)
            fail("the library made no plug-in");
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    std::string chunk(bool program)
    {
        void* data = nullptr;
        const VstIntPtr size = dispatch(effGetChunk, program ? 1 : 0, 0, &data);
        return data && size > 0 ? std::string(static_cast<const char*>(data), size) : "";
    }
    VstIntPtr setChunk(const std::string& bytes, bool program)
    {
        // An exactly sized copy, so that reading past the chunk is caught.
        std::vector<char> copy(bytes.begin(), bytes.end());
        return dispatch(effSetChunk, program ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
                        copy.empty() ? nullptr : copy.data());
    }
    std::string programName()
    {
        char name[kVstMaxProgNameLen] = {};
        dispatch(effGetProgramName, 0, 0, name);
        return name;
    }

    AEffect* effect = nullptr;
};

Plugin& plugin()
{
    static Plugin* shared = new Plugin();
    return *shared;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Plugin& p = plugin();
    const bool program = (data[0] & 1) != 0;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string before = p.chunk(false);
    const std::string name = p.programName();
    if (p.setChunk(input, program) == 0)
    {
        if (p.chunk(false) != before)
            fail("a refused chunk changed the state", input);
        if (p.programName() != name)
            fail("a refused chunk changed the program name", input);
        return 0;
    }
    // Taken: what it gave is a state the plug-in takes again, and from the
    // second load on the state stays the same.
    const std::string written = p.chunk(program);
    if (p.setChunk(written, program) != 1)
        fail("the state written after a load is refused", written);
    const std::string again = p.chunk(program);
    if (p.setChunk(again, program) != 1 || p.chunk(program) != again)
        fail("the state written after a load does not stay the same", again);
    return 0;
}
