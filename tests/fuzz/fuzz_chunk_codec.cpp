// Feeds arbitrary bytes to the binary chunk codec: as encoded text to the
// decoder (with and without an output), as a block to the encoder (whose
// text must decode to the same bytes), and as records to the record lookup.
#include "presets/AM_BinaryChunk.h"
#include "presets/AM_ChunkTextCodec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t maxBytes = (data[0] | (data[1] << 8)) % 20000;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    int32_t counted = 0;
    const bool checked = decodeBinaryText(nullptr, text, maxBytes, &counted);
    std::vector<uint8_t> out(static_cast<size_t>(maxBytes) + 1, 0xAB);
    int32_t produced = 0;
    const bool decoded = decodeBinaryText(out.data(), text, maxBytes, &produced);
    if (checked != decoded || (decoded && produced > maxBytes) || out.back() != 0xAB)
        std::abort();

    const std::string encoded = encodeBinaryText(data + 2, size - 2);
    std::vector<uint8_t> back(size - 2 + 1, 0);
    int32_t backBytes = 0;
    if (!decodeBinaryText(back.data(), std::string_view(encoded), static_cast<int32_t>(size - 2),
                          &backBytes) ||
        backBytes != static_cast<int32_t>(size - 2) ||
        std::memcmp(back.data(), data + 2, size - 2) != 0)
        std::abort();

    std::vector<uint8_t> records(data + 2, data + size);
    for (int32_t number = 0; number < 4; ++number)
    {
        int32_t found = 0;
        uint8_t* block = findBinaryChunk(records.data(), records.size(), number, &found,
                                         (data[0] & 1) != 0, 4096);
        if (block && (block < records.data() || block + found > records.data() + records.size() ||
                      found > 4096))
            std::abort();
    }
    return 0;
}
