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

// libpng hands back the string given to png_set_write_fn, so the encoded file grows in memory.
void appendBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// With a null flush function libpng would fall back to its own, which treats the string pointer as
// a FILE.
void noFlush(png_structp) {}

// Encodes the image; nothing with a destructor lives between setjmp and the
// libpng calls.
bool encodeRows(const PngImage& image, png_bytep* rows, std::string* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error in any later call jumps back here with a non-zero result, and this branch
    // then frees both structures. The rows and the output string belong to encodePng, so the jump
    // skips no destructor.
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), image.bitDepth, image.colourType,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(image.palette.data()),
                     static_cast<int>(image.palette.size() / 3));
    if (!image.alphas.empty())
    {
        if (image.colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_tRNS(png, info, image.alphas.data(), static_cast<int>(image.alphas.size()),
                         nullptr);
        else
        {
            // Each sample is two bytes, high byte first: 0x01, 0x02 gives 258. Two bytes make a
            // grey sample, six an RGB one.
            png_color_16 sample{};
            const auto at = [&](size_t i) {
                return static_cast<png_uint_16>(image.alphas[2 * i] << 8 | image.alphas[2 * i + 1]);
            };
            sample.gray = at(0);
            if (image.alphas.size() >= 6)
            {
                sample.red = at(0);
                sample.green = at(1);
                sample.blue = at(2);
            }
            png_set_tRNS(png, info, nullptr, 0, &sample);
        }
    }
    if (image.gamma > 0.0)
        png_set_gAMA(png, info, image.gamma);
    if (image.srgb)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    // Writes the chunks set above, so palette, transparency, gamma and sRGB must be set before it.
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::string encodePng(const PngImage& image)
{
    if (image.width <= 0 || image.height <= 0 || image.rows.empty())
        return {};
    // Taken from the data, which spares working out the bit depth: 2 rows held in 6 bytes are 3
    // bytes each. The rows must fill the height evenly, in the length libpng expects for the width
    // and format.
    const size_t rowBytes = image.rows.size() / static_cast<size_t>(image.height);
    // libpng takes pointers to non-const rows, so it gets a copy of the const image.
    std::vector<uint8_t> copy = image.rows;
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<size_t>(y)] = copy.data() + static_cast<size_t>(y) * rowBytes;
    std::string out;
    if (!encodeRows(image, rows.data(), &out))
        return {};
    return out;
}

bool writePng(const std::string& path, const uint8_t* bgra, int width, int height)
{
    if (!bgra || width <= 0 || height <= 0)
        return false;
    std::error_code error;
    // The error is not checked here; a folder that could not be made shows when fopen fails.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    PngImage image;
    image.width = width;
    image.height = height;
    image.rows.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < image.rows.size(); i += 4)
    {
        const unsigned a = bgra[i + 3];
        // Colour 64 at alpha 128 becomes 64 * 255 / 128 = 127, rounded down. A colour above its
        // alpha is capped at 255, and alpha 0 gives black instead of a division by zero.
        const auto straight = [a](unsigned c) { return a ? std::min(255u, c * 255u / a) : 0u; };
        image.rows[i] = static_cast<uint8_t>(straight(bgra[i + 2]));
        image.rows[i + 1] = static_cast<uint8_t>(straight(bgra[i + 1]));
        image.rows[i + 2] = static_cast<uint8_t>(straight(bgra[i]));
        image.rows[i + 3] = static_cast<uint8_t>(a);
    }
    // Encoded in full before the file is opened, so a failed encoding leaves an existing file
    // untouched.
    const std::string bytes = encodePng(image);
    if (bytes.empty())
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can show here first.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        std::filesystem::remove(path, error);
    return written && closed;
}

std::vector<uint8_t> readPngRgba(const std::string& path, int& width, int& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> pixels;
    if (png_image_begin_read_from_file(&image, path.c_str()))
    {
        // Set after the header is read, which fills in the file's own format, and before
        // PNG_IMAGE_SIZE, which depends on it.
        image.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            pixels.clear();
    }
    // A picture whose header was read but whose pixels failed also reports 0 by 0.
    width = pixels.empty() ? 0 : static_cast<int>(image.width);
    height = pixels.empty() ? 0 : static_cast<int>(image.height);
    png_image_free(&image);
    return pixels;
}

std::vector<uint8_t> pixelsIn(const std::vector<uint8_t>& rgba, int w, int h, int x0, int y0,
                              int x1, int y1)
{
    std::vector<uint8_t> cell;
    // Only the far ends are cut: with w 10, x0 8 and x1 12, columns 8 and 9 are copied. x0 and y0
    // must not be negative.
    for (int y = y0; y < y1 && y < h; ++y)
        for (int x = x0; x < x1 && x < w; ++x)
            for (int c = 0; c < 4; ++c)
                cell.push_back(rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) +
                                     static_cast<size_t>(x)) *
                                        4 +
                                    static_cast<size_t>(c)]);
    return cell;
}

} // namespace qxr_test
