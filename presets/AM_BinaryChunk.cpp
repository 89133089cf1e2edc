// Writing binary records and finding one by its number, bounded by the
// record area and bringing records of the other byte order into this
// machine's order in place.
#include "presets/AM_BinaryChunk.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <bit>
#include <cstring>

namespace
{

uint32_t swapBytes(uint32_t word)
{
    return __builtin_bswap32(word);
}

// Copies the bytes because a record can start at any address: data sizes are not rounded up, so a
// 10-byte block puts the next header at offset 26.
uint32_t readWord(const uint8_t* at)
{
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void swapWordInPlace(uint8_t* at)
{
    const uint32_t word = swapBytes(readWord(at));
    std::memcpy(at, &word, sizeof word);
}

// The number logged is that of the record where the walk stopped, which can be lower than the one
// asked for.
uint8_t* invalidChunk(int32_t number, int32_t* size)
{
    AM_STD::log("FOUND INVALID BINARY CHUNK #%d\n", number);
    if (size)
        *size = 0;
    return nullptr;
}

} // namespace

size_t writeBinaryChunk(uint8_t* out, uint32_t size, float minimum, float defaultValue,
                        const void* data)
{
    // The header goes out in this machine's byte order; the magic is what lets a reader on another
    // machine notice the difference.
    const AM_BinaryChunk header{AM_BinaryChunk::kMagic, size, std::bit_cast<uint32_t>(minimum),
                                std::bit_cast<uint32_t>(defaultValue)};
    std::memcpy(out, &header, sizeof header);
    if (data)
        std::memcpy(out + sizeof header, data, size);
    else
        std::memset(out + sizeof header, 0, size);
    return sizeof header + size;
}

uint8_t* findBinaryChunk(uint8_t* records, size_t recordBytes, int32_t number, int32_t* size,
                         bool keepDataOrder, uint32_t maxDataBytes)
{
    if (size)
        *size = 0;
    if (!records)
    {
        AM_STD::log("Binary Chunks are NULL!\n");
        return nullptr;
    }
    if (number < 0)
        return nullptr;
    size_t offset = 0;
    for (int32_t n = 0;; ++n)
    {
        // Also the way out when the number is past the last record: the offset then equals
        // recordBytes, 0 bytes remain, and 0 is less than 16.
        if (recordBytes - offset < AM_BinaryChunk::kHeaderBytes || offset > recordBytes)
            return invalidChunk(n, size);
        uint8_t* record = records + offset;
        const uint32_t magic = readWord(record);
        const bool swapped = magic == AM_BinaryChunk::kSwappedMagic;
        if (!swapped && magic != AM_BinaryChunk::kMagic)
            return invalidChunk(n, size);
        // The size is swapped in a local copy, so a record that fails the next test is left
        // untouched.
        const uint32_t dataBytes = swapped ? swapBytes(readWord(record + 4)) : readWord(record + 4);
        // Subtracting from the area avoids an overflowing sum, and the header test above keeps the
        // difference from wrapping. In a 100-byte area at offset 20, up to 64 data bytes pass.
        if (dataBytes > recordBytes - offset - AM_BinaryChunk::kHeaderBytes)
            return invalidChunk(n, size);
        if (swapped)
        {
            // This turns the magic into kMagic too, so a later lookup takes the record as native
            // and does not swap it back. Data left alone under keepDataOrder therefore stays as it
            // is in later calls.
            for (size_t word = 0; word < AM_BinaryChunk::kHeaderBytes; word += 4)
                swapWordInPlace(record + word);
            if (!keepDataOrder)
                for (uint32_t word = 0; word + 4 <= dataBytes; word += 4)
                    swapWordInPlace(record + AM_BinaryChunk::kHeaderBytes + word);
        }
        if (n == number)
        {
            // *size is still 0 from the top of the function, so a refusal looks like a missing
            // record to the caller, apart from the log line.
            if (dataBytes > maxDataBytes)
            {
                AM_STD::log("ALERT! binary chunk #%d holds %u bytes, its parameter takes %u\n", n,
                            dataBytes, maxDataBytes);
                return nullptr;
            }
            if (size)
                *size = static_cast<int32_t>(dataBytes);
            return record + AM_BinaryChunk::kHeaderBytes;
        }
        offset += AM_BinaryChunk::kHeaderBytes + dataBytes;
    }
}
