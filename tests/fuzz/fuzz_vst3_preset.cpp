// Feeds arbitrary bytes to the chunk-list reader of VST3 preset files; every
// entry it keeps must lie inside the bytes.
#include "presets/library/AM_Vst3PresetFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const AM_Vst3ChunkList list = readVst3ChunkList(reinterpret_cast<const char*>(data), size);
    if (list.entries.size() > AM_Vst3ChunkList::kMaxEntries)
        std::abort();
    for (const AM_Vst3PresetChunk& entry : list.entries)
        if (entry.offset > size || entry.size > size - entry.offset || entry.id.size() != 4)
            std::abort();
    return 0;
}
