// Round-trips arbitrary program names through the whole plug-in library
// (QuintarXR.so, loaded with dlopen), through the VST2 binary interface: the
// instance holds a sound with a metadata block; each input becomes the
// program's name (effSetProgramName), and the bank and the program chunk
// are saved, loaded back and saved again. The name must come back as the
// plug-in reported it, the metadata block must stay exactly as it was, and
// the second save must equal the first: no name can reach the state text
// after its "#pgm=" line.
#include "fuzz/VstPluginLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// The metadata the instance holds while names are tried: every text field,
// a line break and the characters the block's reader looks for.
constexpr const char kMetadata[] = "/*@Meta\n\nBank:\n'Factory \\'A\\''\n\nAuthor:\n'Ann'\n\n"
                                   "Description:\n'two\\r\\nlines *\\/ $$'\n\nUsage:\n'Play "
                                   "soft'\n\nCategories:\n'Bass:Sub'\n\n*/\n\n";

// The metadata block of a chunk: from the line after "#pgm=" to the
// block's end.
std::string metadataOf(const std::string& chunk)
{
    const size_t text = chunk.find('\n') + 1;
    const size_t end = chunk.find("*/\n\n", text);
    return end == std::string::npos ? std::string() : chunk.substr(text, end - text);
}

struct Named
{
    Named()
    {
        // The instance's own sound with the metadata block in front of it.
        const std::string bank = plugin.chunk(false);
        const size_t text = bank.find('\n') + 1;
        if (text == 0 ||
            plugin.setChunk(bank.substr(0, text) + kMetadata + bank.substr(text), false) != 1)
            plugin.fail("the sound with metadata is refused");
        metadata = metadataOf(plugin.chunk(false));
        if (metadata.find("Factory") == std::string::npos)
            plugin.fail("the metadata did not load", metadata);
    }

    qxr_fuzz::VstPluginLibrary plugin{"fuzz_program_name"};
    std::string metadata;
};

Named& named()
{
    static auto* shared = new Named();
    return *shared;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Named& n = named();
    qxr_fuzz::VstPluginLibrary& p = n.plugin;
    // A program name as a host passes it: at most the buffer's bytes, ended
    // by a zero.
    std::vector<char> name(data,
                           data + (size < kVstMaxProgNameLen ? size : kVstMaxProgNameLen - 1));
    name.push_back(0);
    p.dispatch(effSetProgramName, 0, 0, name.data());
    const std::string reported = p.programName();
    for (const bool program : {false, true})
    {
        const std::string saved = p.chunk(program);
        if (metadataOf(saved) != n.metadata)
            p.fail("the name changed the saved metadata", saved.substr(0, 400));
        if (p.setChunk(saved, program) != 1)
            p.fail("a saved chunk is refused", saved.substr(0, 400));
        if (p.programName() != reported)
            p.fail("the name did not come back", reported + " / " + p.programName());
        const std::string again = p.chunk(program);
        if (again != saved)
            p.fail("a save after a reload differs",
                   saved.substr(0, 400) + "\n---\n" + again.substr(0, 400));
    }
    return 0;
}
