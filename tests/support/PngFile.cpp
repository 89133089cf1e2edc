// The PNG writer of the test screenshots.
#include "support/PngFile.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace qxr_test
{

namespace
{

// Writes the rows; libpng reports errors by longjmp, so nothing here needs a
// destructor between setjmp and the end.
bool writeRows(std::FILE* file, png_bytep* rows, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writePng(const std::string& path, const uint8_t* bgra, int width, int height)
{
    if (!bgra || width <= 0 || height <= 0)
        return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
    {
        const unsigned a = bgra[i + 3];
        const auto straight = [a](unsigned c) { return a ? std::min(255u, c * 255u / a) : 0u; };
        rgba[i] = static_cast<uint8_t>(straight(bgra[i + 2]));
        rgba[i + 1] = static_cast<uint8_t>(straight(bgra[i + 1]));
        rgba[i + 2] = static_cast<uint8_t>(straight(bgra[i]));
        rgba[i + 3] = static_cast<uint8_t>(a);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = rgba.data() + static_cast<size_t>(y) * width * 4;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = writeRows(file, rows.data(), width, height);
    std::fclose(file);
    if (!written)
        std::filesystem::remove(path, error);
    return written;
}

} // namespace qxr_test
