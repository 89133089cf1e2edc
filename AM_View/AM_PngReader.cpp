// The PNG decoder. libpng reports errors by longjmp: each libpng call runs
// inside a function that holds only plain data between its setjmp and the
// calls, and the C++ objects (the pixel vector, the row pointers, the guard
// of the structures) live in the caller's frame, which no longjmp crosses.
#include "AM_View/AM_PngReader.h"

#include "AM_Files/AM_FileView.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{

// What libpng's callbacks see: the bytes, the read position and the first
// error message.
struct ReadState
{
    const uint8_t* data;
    size_t size;
    size_t at;
    char message[160];
};

void readBytes(png_structp png, png_bytep out, size_t count)
{
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    if (count > state->size - state->at)
        png_error(png, "file truncated");
    std::memcpy(out, state->data + state->at, count);
    state->at += count;
}

void onError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    if (state && state->message[0] == 0)
        std::snprintf(state->message, sizeof state->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// libpng's allocations, refused beyond the block bound (libpng then reports
// an error, or skips what it only warns about).
png_voidp boundedMalloc(png_structp, png_alloc_size_t size)
{
    return size <= AM_PngReader::kMaxLibpngBlock ? std::malloc(size) : nullptr;
}

void boundedFree(png_structp, png_voidp block)
{
    std::free(block);
}

struct Header
{
    png_uint_32 width;
    png_uint_32 height;
};

// Reads the header and sets the transformations that make every image
// four bytes per pixel: alpha (or the filler) first, then red, green, blue.
bool readHeader(png_structp png, png_infop info, double screenGamma, Header& header)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, AM_PngReader::kMaxSide, AM_PngReader::kMaxSide);
    png_set_chunk_malloc_max(png, AM_PngReader::kMaxChunkBytes);
    png_read_info(png, info);
    header.width = png_get_image_width(png, info);
    header.height = png_get_image_height(png, info);
    if (int64_t(header.width) * header.height > AM_PngReader::kMaxPixels)
        png_error(png, "image too large");
    // The filtered rows (a filter byte each) must fit what deflate can make
    // of the bytes left, with room for the interlace passes' extra bytes.
    const auto* state = static_cast<const ReadState*>(png_get_io_ptr(png));
    const int64_t rowsBytes = int64_t(header.height) * (int64_t(png_get_rowbytes(png, info)) + 1);
    if (rowsBytes > int64_t(state->size - state->at) * AM_PngReader::kMaxDeflateRatio + 65536)
        png_error(png, "image larger than its data");
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    else
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    double fileGamma = AM_PngReader::kDefaultFileGamma;
    if (!png_get_valid(png, info, PNG_INFO_sRGB))
    {
        double stored = 0.0;
        if (png_get_gAMA(png, info, &stored) && stored > 0.0)
            fileGamma = stored;
    }
    png_set_gamma(png, screenGamma, fileGamma);
    png_set_swap_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(header.width) * 4)
        png_error(png, "rows are not four bytes per pixel");
    return true;
}

bool readRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

// Owns the read and info structures.
struct Structures
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Structures() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

} // namespace

namespace AM_PngReader
{

bool decode(const uint8_t* data, size_t size, double screenGamma, AM_PixelMap& out,
            std::string& error)
{
    out = AM_PixelMap{};
    ReadState state{data, data ? size : 0, 0, {}};
    Structures s;
    s.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state, onError, onWarning, nullptr,
                                     boundedMalloc, boundedFree);
    if (!s.png)
    {
        error = "png_ptr == NULL";
        return false;
    }
    s.info = png_create_info_struct(s.png);
    if (!s.info)
    {
        error = "info_ptr == NULL";
        return false;
    }
    png_set_read_fn(s.png, &state, readBytes);
    Header header{};
    if (!readHeader(s.png, s.info, screenGamma, header))
    {
        error = state.message;
        return false;
    }
    AM_PixelMap map;
    map.width = static_cast<int>(header.width);
    map.height = static_cast<int>(header.height);
    map.bytes.assign(size_t(header.width) * header.height * 4, 0);
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y)
        rows[y] = map.bytes.data() + size_t(y) * header.width * 4;
    if (!readRows(s.png, rows.data()))
    {
        error = state.message;
        return false;
    }
    // Alpha, red, green, blue becomes blue, green, red, alpha.
    for (size_t i = 0; i < map.bytes.size(); i += 4)
    {
        std::swap(map.bytes[i], map.bytes[i + 3]);
        std::swap(map.bytes[i + 1], map.bytes[i + 2]);
    }
    out = std::move(map);
    return true;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes, bool& opened)
{
    bytes.clear();
    // Opened without waiting: a named pipe or a device under an image's
    // name is refused at once instead of holding the reading thread (and
    // the editor that waits for it) until a program writes into it.
    std::FILE* file = AM_FileView::openRegularFile(path, false);
    opened = file != nullptr;
    if (!file)
        return false;
    uint8_t chunk[65536];
    bool ok = true;
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    {
        if (bytes.size() + n > kMaxFileBytes)
        {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ok = ok && !std::ferror(file);
    std::fclose(file);
    return ok;
}

} // namespace AM_PngReader
