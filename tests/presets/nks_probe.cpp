// Drives the NKS code from the command line for the end-to-end tests:
//   nks_probe chunk soundinfo key=value...  the sound info bytes ("bank"
//                                           appends to the bank chain)
//   nks_probe chunk plid <four characters>  the plug-in info bytes
//   nks_probe read-soundinfo <body file>    reads a sound info body and
//                                           prints its keys
//   nks_probe write --name <name> --state <file> [--layout <json>] <out>
//                                           saves an NKS file (no tag model)
//   nks_probe read <file>                   prints the chunk versions, the
//                                           sound info and the state's first
//                                           line
// Bytes go to standard output as they are; errors go to standard error
// with status 1 (2 for a wrong command line).
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/NKS_Data.h"
#include "presets/NKS_File.h"
#include "presets/NKS_PresetFile.h"
#include "presets/NKS_Riff.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <deque>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Returns the status of a wrong command line, so a caller can leave with `return usage();`. The
// text goes to standard error, which keeps it out of the bytes a test captures from standard
// output.
int usage()
{
    std::fprintf(stderr, "usage: nks_probe chunk soundinfo|plid ... | read-soundinfo <file> | "
                         "write ... <out> | read <file>\n");
    return 2;
}

// Writes by length, not as a C string: packed chunks may hold zero bytes, at which a "%s" print
// would stop.
void writeBytes(const std::string& bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// Builds the chunk from the settings in the order given and writes it once at the end. A setting
// without "=" therefore ends with status 2 before a single byte has gone out.
int soundInfoChunk(const std::vector<std::string>& settings)
{
    NKS_Data data;
    for (const std::string& setting : settings)
    {
        // The first "=" splits key from value, so a value may contain more of them: "comment=a=b"
        // gives the key "comment" and the value "a=b".
        const size_t equals = setting.find('=');
        if (equals == std::string::npos)
            return usage();
        const std::string key = setting.substr(0, equals);
        const std::string value = setting.substr(equals + 1);
        // The bank chain is a list, not a string property, so each "bank" setting adds one entry,
        // in command line order. The other keys are looked up by name among the properties.
        if (key == "bank")
            data.addBankChainEntry(value);
        else
            data.setSoundInfoString(SoundInfoChunkProperty::name().findByName(key), value);
    }
    std::string out;
    data.soundInfo.write(out);
    writeBytes(out);
    return 0;
}

int pluginInfoChunk(const std::string& code)
{
    // The size is counted in bytes, so a character that takes two bytes in UTF-8 counts as two.
    if (code.size() != 4)
        return usage();
    uint32_t id = 0;
    // Packs the characters with the first one in the highest byte: "abcd" becomes 0x61626364. The
    // cast to uint8_t matters where char is signed, as a byte from 0x80 up would otherwise be
    // sign-extended and overwrite the bytes already shifted in.
    for (char c : code)
        id = (id << 8) | static_cast<uint8_t>(c);
    PluginInfoChunk chunk;
    chunk.setIntValue(&PluginInfoChunkProperty::vstMagic(), static_cast<int32_t>(id));
    std::string out;
    chunk.write(out);
    writeBytes(out);
    return 0;
}

// Prints one "key=value" line per item: first the string properties in the chunk's own order, then
// banks, types and modes. Both readSoundInfo and readFile print through it, so a change of format
// shows in the output of both commands.
void printSoundInfo(const SoundInfoChunk& chunk)
{
    for (const MsgPackKeyValuePair& pair : chunk.getPairs())
        std::printf("%s=%s\n", pair.definition->getName().c_str(), pair.stringValue.c_str());
    for (const std::string& bank : chunk.bankChain)
        std::printf("bank=%s\n", bank.c_str());
    // A type is a list of strings of which the first two are printed, and a missing one prints as
    // nothing: {"Bass"} gives "type=Bass:" and an empty list gives "type=:".
    for (const std::vector<std::string>& type : chunk.types)
        std::printf("type=%s:%s\n", type.empty() ? "" : type[0].c_str(),
                    type.size() > 1 ? type[1].c_str() : "");
    for (const std::string& mode : chunk.modes)
        std::printf("mode=%s\n", mode.c_str());
}

// Opens in binary mode so that the bytes arrive without newline translation, which matters for
// packed bodies. A file that can't be opened throws, and main turns that into status 1.
std::string readWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("can't open " + path);
    return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Takes the bare body of the chunk, without a RIFF file around it. What the reader throws on a
// malformed body passes through to main, so nothing is printed to standard output in that case.
int readSoundInfo(const std::string& path)
{
    const std::string body = readWhole(path);
    SoundInfoChunk chunk;
    chunk.read(body, body.size());
    printSoundInfo(chunk);
    return 0;
}

// A layout from {"pages": [{"name", "sections": [{"name", "parameters":
// [{"name", "id"}]}]}]}; a parameter without "id" is an empty knob. The
// descriptors carry the ids as their published index.
std::vector<AM_ControllerLayoutPage> readLayout(const std::string& path,
                                                std::deque<ParamInfo>& descriptors)
{
    // Both a parse error and a key missing under at() throw exceptions derived from
    // std::exception, so a bad layout ends the program with status 1 before anything is saved.
    const nlohmann::json json = nlohmann::json::parse(readWhole(path));
    std::vector<AM_ControllerLayoutPage> pages;
    for (const nlohmann::json& page : json.at("pages"))
    {
        // This reference stays valid through the inner loops because pages grows again only after
        // they are done. The same holds for target and out.sections.
        AM_ControllerLayoutPage& out = pages.emplace_back(
            page.at("name").get<std::string>(), std::vector<AM_ControllerLayoutPageSection>{});
        for (const nlohmann::json& section : page.at("sections"))
        {
            AM_ControllerLayoutPageSection& target = out.sections.emplace_back(
                section.at("name").get<std::string>(), std::vector<AM_ControllerLayoutParameter>{});
            for (const nlohmann::json& parameter : section.at("parameters"))
            {
                // Stays null for a parameter without "id", which is how an empty knob is passed
                // on.
                const ParamInfo* info = nullptr;
                if (parameter.contains("id"))
                {
                    // The layout keeps a pointer to this element. A deque leaves its elements in
                    // place when it grows at the end; a vector would move them and leave the
                    // earlier parameters with dangling pointers. The caller owns the deque and
                    // must keep it as long as the pages are used.
                    ParamInfo& descriptor = descriptors.emplace_back();
                    descriptor.spare = parameter.at("id").get<uint32_t>();
                    info = &descriptor;
                }
                target.parameters.emplace_back(parameter.at("name").get<std::string>(), info);
            }
        }
    }
    return pages;
}

// Collects the options in any order, then saves. The mapping and the tags stay as they are
// default-constructed, and without "--state" the state text is empty.
int writeFile(const std::vector<std::string>& args)
{
    NKS_SavedPreset preset;
    preset.pluginID = 0x76515852;
    preset.pluginName = "QuintarXR";
    std::string state;
    std::string out;
    // Owns the descriptors that preset.layout points to, so it lives here and not in readLayout:
    // it has to outlast the save below.
    std::deque<ParamInfo> descriptors;
    for (size_t i = 0; i < args.size(); ++i)
    {
        // An option takes the next argument as its value, and ++i skips that argument. In last
        // place it has no value and is treated like a plain argument. The first plain argument is
        // the output path, a second one is a usage error: "a.nksf b.nksf" returns 2.
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--name" && hasValue)
            preset.name = args[++i];
        else if (args[i] == "--state" && hasValue)
            state = readWhole(args[++i]);
        else if (args[i] == "--layout" && hasValue)
            preset.layout = readLayout(args[++i], descriptors);
        else if (out.empty())
            out = args[i];
        else
            return usage();
    }
    if (out.empty())
        return usage();
    preset.stateText = state;
    const NKS_DefaultMapping mapping;
    const AM_Tags::Description tags;
    return NKS_savePreset(preset, mapping, tags, out) ? 0 : 1;
}

// The order of the locals matters: nks works through plain pointers to riff and data, so both are
// declared before it and destroyed after it. The form is checked before the chunks are read.
int readFile(const std::string& path)
{
    const std::unique_ptr<RIFF::File> riff = NKS_File::open(path);
    NKS_File::checkForm(*riff);
    NKS_Data data;
    NKS_File nks(riff.get(), &data);
    nks.read();
    std::printf("versions %u %u %u %u\n", nks.versions[0], nks.versions[1], nks.versions[2],
                nks.versions[3]);
    printSoundInfo(data.soundInfo);
    // The size is passed along because the raw state is a byte buffer and need not end in a zero
    // byte.
    const std::string state(reinterpret_cast<const char*>(data.rawState.get()), data.rawStateSize);
    // Without a newline find returns npos, and substr then gives the whole state.
    std::printf("%s\n", state.substr(0, state.find('\n')).c_str());
    return 0;
}

// Matches the command and its argument count together, so a known command with the wrong number of
// arguments falls through to usage(). "write" checks its own arguments, and "chunk soundinfo"
// accepts an empty list of settings.
int run(const std::vector<std::string>& args)
{
    if (!args.empty() && args[0] == "write")
        return writeFile({args.begin() + 1, args.end()});
    if (args.size() == 2 && args[0] == "read")
        return readFile(args[1]);
    if (args.size() >= 2 && args[0] == "chunk" && args[1] == "soundinfo")
        return soundInfoChunk({args.begin() + 2, args.end()});
    if (args.size() == 3 && args[0] == "chunk" && args[1] == "plid")
        return pluginInfoChunk(args[2]);
    if (args.size() == 2 && args[0] == "read-soundinfo")
        return readSoundInfo(args[1]);
    return usage();
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        // Skips the program name, so args[0] is the command.
        return run(std::vector<std::string>(argv + 1, argv + argc));
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "error: %s\n", error.what());
        return 1;
    }
    catch (const RIFF::Exception& error)
    {
        std::fprintf(stderr, "error: %s\n", error.Message.c_str());
        return 1;
    }
}
