// Drives the NKS code from the command line for the end-to-end tests:
//   nks_probe chunk soundinfo key=value...  the sound info bytes ("bank"
//                                           appends to the bank chain)
//   nks_probe chunk plid <four characters>  the plug-in info bytes
//   nks_probe read-soundinfo <body file>    reads a sound info body and
//                                           prints its keys
// Bytes go to standard output as they are; errors go to standard error
// with status 1 (2 for a wrong command line).
#include "presets/NKS_Data.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

int usage()
{
    std::fprintf(stderr, "usage: nks_probe chunk soundinfo|plid ... | read-soundinfo <file>\n");
    return 2;
}

void writeBytes(const std::string& bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

int soundInfoChunk(const std::vector<std::string>& settings)
{
    NKS_Data data;
    for (const std::string& setting : settings)
    {
        const size_t equals = setting.find('=');
        if (equals == std::string::npos)
            return usage();
        const std::string key = setting.substr(0, equals);
        const std::string value = setting.substr(equals + 1);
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
    if (code.size() != 4)
        return usage();
    uint32_t id = 0;
    for (char c : code)
        id = (id << 8) | static_cast<uint8_t>(c);
    PluginInfoChunk chunk;
    chunk.setIntValue(&PluginInfoChunkProperty::vstMagic(), static_cast<int32_t>(id));
    std::string out;
    chunk.write(out);
    writeBytes(out);
    return 0;
}

void printSoundInfo(const SoundInfoChunk& chunk)
{
    for (const MsgPackKeyValuePair& pair : chunk.getPairs())
        std::printf("%s=%s\n", pair.definition->getName().c_str(), pair.stringValue.c_str());
    for (const std::string& bank : chunk.bankChain)
        std::printf("bank=%s\n", bank.c_str());
    for (const std::vector<std::string>& type : chunk.types)
        std::printf("type=%s:%s\n", type.empty() ? "" : type[0].c_str(),
                    type.size() > 1 ? type[1].c_str() : "");
    for (const std::string& mode : chunk.modes)
        std::printf("mode=%s\n", mode.c_str());
}

int readSoundInfo(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("can't open " + path);
    const std::string body{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    SoundInfoChunk chunk;
    chunk.read(body, body.size());
    printSoundInfo(chunk);
    return 0;
}

int run(const std::vector<std::string>& args)
{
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
        return run(std::vector<std::string>(argv + 1, argv + argc));
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "error: %s\n", error.what());
        return 1;
    }
}
