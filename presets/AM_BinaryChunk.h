// The binary record of one data-block parameter in the binary section of a
// state, and the bounded lookup of a record by its number.
//
// Thread: any; the functions work on the caller's buffer only.
#pragma once

#include <cstddef>
#include <cstdint>

// The 16-byte record header; the data block follows it. The fields are in
// the writing machine's byte order, records follow one another without
// padding.
struct AM_BinaryChunk
{
    static constexpr uint32_t kMagic = 0x414D6263;        // "AMbc"
    static constexpr uint32_t kSwappedMagic = 0x63624D41; // "AMbc" in the other byte order
    static constexpr size_t kHeaderBytes = 16;

    uint32_t magic;
    uint32_t size;        // bytes of data after the header
    uint32_t minimumBits; // the parameter's minimum, raw 32-bit float bits
    uint32_t defaultBits; // the parameter's default, raw 32-bit float bits
};
static_assert(sizeof(AM_BinaryChunk) == AM_BinaryChunk::kHeaderBytes, "records are 16 + size");

// Writes one record at out, which must hold kHeaderBytes + size bytes; a
// null data writes size zero bytes. Returns the bytes written.
size_t writeBinaryChunk(uint8_t* out, uint32_t size, float minimum, float defaultValue,
                        const void* data);

// The data of record number in the recordBytes bytes at records, with its
// size in *size; null with *size 0 when there is none. Walking from the
// first record, each record up to the wanted one that was written in the
// other byte order is brought into this machine's order in place, once: its
// header words always, its data as 32-bit words unless keepDataOrder (blocks
// of bytes keep their order; a trailing remainder of 1 to 3 bytes stays).
// A record whose header or data would pass the end of the area, or whose
// magic is wrong, ends the walk with "FOUND INVALID BINARY CHUNK #%d\n"
// before anything of it is swapped. The wanted record is refused when its
// size exceeds maxDataBytes (the size of the parameter's block). Null
// records log "Binary Chunks are NULL!\n"; a negative number gives null.
uint8_t* findBinaryChunk(uint8_t* records, size_t recordBytes, int32_t number, int32_t* size,
                         bool keepDataOrder, uint32_t maxDataBytes = UINT32_MAX);
