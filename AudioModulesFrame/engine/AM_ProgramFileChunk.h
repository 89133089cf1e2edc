// The preset text inside a VST 2 program file, read one way by every loader
// of the product (the MIDI Programs folder, the preset browser).
//
// Thread: any.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace AM_ProgramFileChunk
{

// "CcnK", the byte count, "FPCh" (a program held as one chunk), version,
// plug-in identifier, plug-in version, program count, a 28-byte name and
// the chunk's byte count, all big-endian, then the chunk.
constexpr size_t kHeaderBytes = 60;
constexpr size_t kPluginIDOffset = 16;
constexpr size_t kChunkSizeOffset = 56;

inline uint32_t bigEndianWord(const char* bytes)
{
    const auto* b = reinterpret_cast<const uint8_t*>(bytes);
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
           static_cast<uint32_t>(b[2]) << 8 | static_cast<uint32_t>(b[3]);
}

// Whether the size bytes begin with the header of a program held as a chunk.
inline bool hasChunkHeader(const char* bytes, size_t size)
{
    return bytes && size >= kHeaderBytes && std::memcmp(bytes, "CcnK", 4) == 0 &&
           std::memcmp(bytes + 8, "FPCh", 4) == 0;
}

// The byte count the header gives its chunk. Needs kHeaderBytes bytes.
inline size_t statedChunkBytes(const char* bytes)
{
    return bigEndianWord(bytes + kChunkSizeOffset);
}

// The bytes of the chunk that follows the header of a file of size bytes (at
// least kHeaderBytes): as many as the header gives, so that what a host wrote
// after the chunk is not taken for preset text; the rest of the file when the
// header gives 0 or more than the rest (a header that does not count its
// chunk: a whole text loads, a text cut short is refused by the state check).
inline size_t chunkBytes(const char* bytes, size_t size)
{
    const size_t rest = size - kHeaderBytes;
    const size_t stated = statedChunkBytes(bytes);
    return stated > 0 && stated <= rest ? stated : rest;
}

} // namespace AM_ProgramFileChunk
