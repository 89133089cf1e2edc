// Writes a premultiplied BGRA buffer as a PNG picture for test screenshots,
// and encodes test images of any PNG colour type and bit depth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qxr_test
{

// Un-premultiplies the pixels into straight RGBA and writes them with
// libpng; creates the folder. Returns false (and writes nothing) on failure.
bool writePng(const std::string& path, const uint8_t* bgra, int width, int height);

// A test image in libpng's own row layout for its colour type and depth.
struct PngImage
{
    int width = 0;
    int height = 0;
    int colourType = 6; // PNG_COLOR_TYPE_RGB_ALPHA
    int bitDepth = 8;
    std::vector<uint8_t> rows;    // height rows of packed samples (16 bits big-endian)
    std::vector<uint8_t> palette; // red, green, blue triples (palette images)
    std::vector<uint8_t> alphas;  // tRNS: palette alphas, or one grey/RGB sample as 16-bit values
    bool interlaced = false;
    double gamma = 0.0; // a gAMA chunk when above 0
    bool srgb = false;  // an sRGB chunk
};

// The bytes of the PNG file, or an empty text on failure.
std::string encodePng(const PngImage& image);

// The picture of a PNG file as straight RGBA rows, with its size; empty
// when the file cannot be read.
std::vector<uint8_t> readPngRgba(const std::string& path, int& width, int& height);

// The RGBA bytes of the rectangle x0..x1, y0..y1 (ends excluded, cut to
// the picture) of a w by h picture, row by row.
std::vector<uint8_t> pixelsIn(const std::vector<uint8_t>& rgba, int w, int h, int x0, int y0,
                              int x1, int y1);

} // namespace qxr_test
