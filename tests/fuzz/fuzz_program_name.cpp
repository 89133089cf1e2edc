// Round-trips arbitrary program names through the whole plug-in library
// (QuintarXR.so, loaded with dlopen), through the VST2 binary interface: the
// instance holds a sound with a metadata block; each input becomes the
// program's name (effSetProgramName), and the bank and the program chunk
// are saved, loaded back and saved again. The name must come back as the
// plug-in reported it, the metadata block must stay exactly as it was, and
// the second save must equal the first: no name can reach the state text
// after its "#pgm=" line.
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

// The metadata the instance holds while names are tried: every text field,
// a line break and the characters the block's reader looks for.
constexpr const char kMetadata[] = "/*@Meta\n\nBank:\n'Factory \\'A\\''\n\nAuthor:\n'Ann'\n\n"
                                   "Description:\n'two\\r\\nlines *\\/ $$'\n\nUsage:\n'Play "
                                   "soft'\n\nCategories:\n'Bass:Sub'\n\n*/\n\n";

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
    std::fprintf(stderr, "fuzz_program_name: %s\n%s\n", what, detail.c_str());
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
        // The instance's own sound with the metadata block in front of it.
        const std::string bank = chunk(false);
        const size_t text = bank.find('\n') + 1;
        if (text == 0 || setChunk(bank.substr(0, text) + kMetadata + bank.substr(text), false) != 1)
            fail("the sound with metadata is refused");
        metadata = metadataOf(chunk(false));
        if (metadata.find("Factory") == std::string::npos)
            fail("the metadata did not load", metadata);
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
    // The metadata block of a chunk: from the line after "#pgm=" to the
    // block's end.
    static std::string metadataOf(const std::string& chunk)
    {
        const size_t text = chunk.find('\n') + 1;
        const size_t end = chunk.find("*/\n\n", text);
        return end == std::string::npos ? std::string() : chunk.substr(text, end - text);
    }

    AEffect* effect = nullptr;
    std::string metadata;
};

Plugin& plugin()
{
    static Plugin* shared = new Plugin();
    return *shared;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Plugin& p = plugin();
    // A program name as a host passes it: at most the buffer's bytes, ended
    // by a zero.
    std::vector<char> name(data, data + (size < kVstMaxProgNameLen ? size : kVstMaxProgNameLen - 1));
    name.push_back(0);
    p.dispatch(effSetProgramName, 0, 0, name.data());
    const std::string reported = p.programName();
    for (const bool program : {false, true})
    {
        const std::string saved = p.chunk(program);
        if (Plugin::metadataOf(saved) != p.metadata)
            fail("the name changed the saved metadata", saved.substr(0, 400));
        if (p.setChunk(saved, program) != 1)
            fail("a saved chunk is refused", saved.substr(0, 400));
        if (p.programName() != reported)
            fail("the name did not come back", reported + " / " + p.programName());
        const std::string again = p.chunk(program);
        if (again != saved)
            fail("a save after a reload differs", saved.substr(0, 400) + "\n---\n" +
                                                      again.substr(0, 400));
    }
    return 0;
}
