// Decoding PNG files of the skin through libpng into 32-bit pixel maps:
// every colour type and bit depth becomes four bytes per pixel in the
// memory order blue, green, red, alpha (straight alpha), gamma-corrected for
// the display. Skin images are outside input: sizes are bounded and every
// libpng error is caught inside the decoder.
//
// Thread: any; no state is shared between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The pixels of a decoded image: rows top to bottom, width × 4 bytes each.
struct AM_PixelMap
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    const uint8_t* row(int y) const { return bytes.data() + static_cast<size_t>(y) * width * 4; }
};

namespace AM_PngReader
{
// The largest side, pixel count and file accepted.
constexpr int kMaxSide = 32768;
constexpr int64_t kMaxPixels = int64_t(1) << 25;
constexpr size_t kMaxFileBytes = size_t(64) << 20;
// The largest buffer libpng may take for one chunk, and the largest block
// it may allocate at all: a chunk's length field alone would otherwise make
// it allocate up to 2 GiB. The pixels themselves are not libpng's.
constexpr size_t kMaxChunkBytes = size_t(8) << 20;
constexpr size_t kMaxLibpngBlock = size_t(32) << 20;
// Deflate packs at most 1032 bytes into one: rows the rest of the file
// cannot hold are refused before their memory is taken.
constexpr int64_t kMaxDeflateRatio = 1032;
// The file gamma assumed for sRGB files and files without a gamma chunk.
constexpr double kDefaultFileGamma = 0.45455;

// Decodes a PNG held in memory: a palette is expanded, grey becomes RGB,
// 16 bits become 8, transparency data becomes alpha (else alpha 255), and
// the colours are corrected from the file's gamma to screenGamma. On
// failure returns false with libpng's (or the bound's) reason in error and
// leaves out empty.
bool decode(const uint8_t* data, size_t size, double screenGamma, AM_PixelMap& out,
            std::string& error);

// Reads a whole file of at most kMaxFileBytes; false when it cannot be
// opened (opened = false) or read (opened = true). Anything but a regular
// file (a named pipe, a device) is not opened, never waited on.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes, bool& opened);
} // namespace AM_PngReader
