// Feeds arbitrary bytes as chunk bodies to the three NKS map chunks. A body
// that reads must write, and what it writes must read back and write the
// same bytes again; every failure must be an exception.
#include "presets/NKS_ControllerAssignmentChunk.h"
#include "presets/NKS_ParameterChunks.h"
#include "presets/NKS_SoundInfoChunk.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace
{

// The bytes the chunk writes after reading body, or none when it fails.
template <typename Chunk>
bool readAndWrite(std::string_view body, std::string& out)
{
    Chunk chunk;
    try
    {
        chunk.read(body, body.size());
    }
    catch (const std::exception&)
    {
        return false;
    }
    chunk.write(out);
    return true;
}

template <typename Chunk>
void roundTrip(std::string_view body)
{
    std::string first;
    if (!readAndWrite<Chunk>(body, first))
        return;
    std::string second;
    if (!readAndWrite<Chunk>(first, second) || second != first)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    roundTrip<SoundInfoChunk>(body);
    roundTrip<ControllerAssignmentChunk>(body);
    roundTrip<PluginInfoChunk>(body);
    return 0;
}
