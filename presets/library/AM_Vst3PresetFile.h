// A reader of the chunk list of VST3 preset files (".vstpreset"): "VST3", a
// 32-bit version, a 32-byte class ID and the 64-bit offset of the list; the
// list is "List", a 32-bit count and entries of a 4-byte ID, a 64-bit offset
// and a 64-bit size, all little-endian.
//
// Thread: any. The reader only looks at the bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AM_Vst3PresetChunk
{
    std::string id; // four characters
    uint64_t offset = 0;
    uint64_t size = 0;
};

struct AM_Vst3ChunkList
{
    static constexpr size_t kMaxEntries = 128;

    // Whether the header and the list could be read.
    bool read = false;
    // The entries that lie inside the file, in list order.
    std::vector<AM_Vst3PresetChunk> entries;
    // Why the list could not be read, or which entries were dropped.
    std::string problem;
    // The IDs of the entries dropped because they reach past the file.
    std::vector<std::string> outside;

    // The first entry of that ID, or null.
    const AM_Vst3PresetChunk* find(const char* id) const;
};

// Reads the chunk list of the file's bytes. Entries past the 128th are not
// read; an entry that reaches past the end of the file is dropped.
AM_Vst3ChunkList readVst3ChunkList(const char* bytes, size_t size);
