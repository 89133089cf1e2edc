// The chunk list of VST3 preset files, every offset checked against the
// file's size.
#include "presets/library/AM_Vst3PresetFile.h"

#include <cstring>

namespace
{

// 48 bytes; the list offset is the last field, at 4 + 4 + 32 = 40.
constexpr size_t kHeaderBytes = 4 + 4 + 32 + 8;
constexpr size_t kListHeadBytes = 4 + 4;
constexpr size_t kEntryBytes = 4 + 8 + 8;

uint64_t littleEndian(const char* at, size_t bytes)
{
    uint64_t value = 0;
    // Starts at the highest byte: 2C 01 gives 1, then 1 * 256 + 44 = 300. The uint8_t cast keeps
    // bytes from 0x80 up from sign-extending.
    for (size_t i = bytes; i-- > 0;)
        value = (value << 8) | static_cast<uint8_t>(at[i]);
    return value;
}

} // namespace

const AM_Vst3PresetChunk* AM_Vst3ChunkList::find(const char* id) const
{
    for (const AM_Vst3PresetChunk& entry : entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

AM_Vst3ChunkList readVst3ChunkList(const char* bytes, size_t size)
{
    AM_Vst3ChunkList list;
    if (!bytes || size < kHeaderBytes || std::memcmp(bytes, "VST3", 4) != 0)
    {
        list.problem = "no VST3 preset header";
        return list;
    }
    const uint64_t listOffset = littleEndian(bytes + 40, 8);
    // Subtracting after the first test cannot underflow, while listOffset + kListHeadBytes could
    // wrap for a huge offset.
    if (listOffset > size || size - listOffset < kListHeadBytes ||
        std::memcmp(bytes + listOffset, "List", 4) != 0)
    {
        list.problem = "no chunk list at offset " + std::to_string(listOffset);
        return list;
    }
    const uint64_t count = littleEndian(bytes + listOffset + 4, 4);
    // Whole entries only: a list at 48 in a 100-byte file leaves 44 bytes, room for 2.
    const uint64_t room = (size - listOffset - kListHeadBytes) / kEntryBytes;
    uint64_t readable =
        count < AM_Vst3ChunkList::kMaxEntries ? count : AM_Vst3ChunkList::kMaxEntries;
    if (readable > room)
    {
        list.problem = "the chunk list holds " + std::to_string(count) +
                       " entries but the file ends after " + std::to_string(room);
        readable = room;
    }
    for (uint64_t i = 0; i < readable; ++i)
    {
        const char* entry = bytes + listOffset + kListHeadBytes + i * kEntryBytes;
        AM_Vst3PresetChunk chunk{std::string(entry, 4), littleEndian(entry + 4, 8),
                                 littleEndian(entry + 12, 8)};
        // Compared by subtraction so that offset + size cannot wrap. In a 100-byte file, offset 90
        // with size 20 is dropped because 20 > 10.
        if (chunk.offset > size || chunk.size > size - chunk.offset)
        {
            // Overwrites any earlier problem, so only outside names every dropped chunk. The text
            // is built before the ID is moved away.
            list.problem = "chunk " + chunk.id + " lies outside the file";
            list.outside.push_back(std::move(chunk.id));
            continue;
        }
        list.entries.push_back(std::move(chunk));
    }
    // Also true for a shortened list or dropped entries; problem and outside tell those cases
    // apart.
    list.read = true;
    return list;
}
