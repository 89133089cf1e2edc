// Feeds arbitrary bytes to the skin's PNG decoder at a display gamma the
// first byte picks, and checks what a successful decode promises: a map
// within the bounds, four bytes per pixel.
#include "AM_View/AM_PngReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const double gammas[] = {2.6, 2.4, 2.2, 2.05, 1.9};
    AM_PixelMap map;
    std::string error;
    const bool ok = AM_PngReader::decode(data + 1, size - 1, gammas[data[0] % 5], map, error);
    if (ok)
    {
        const int64_t pixels = int64_t(map.width) * map.height;
        if (map.width <= 0 || map.height <= 0 || map.width > AM_PngReader::kMaxSide ||
            map.height > AM_PngReader::kMaxSide || pixels > AM_PngReader::kMaxPixels ||
            map.bytes.size() != static_cast<size_t>(pixels) * 4)
            std::abort();
    }
    else if (!map.bytes.empty() || error.empty())
        std::abort();
    return 0;
}
