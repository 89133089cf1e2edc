// Capturing the visible pixels of a context as runs.
#include "AM_View/AM_ViewCompressedImageData.h"

#include "AM_View/AM_Context.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

AM_ViewPixelRun::AM_ViewPixelRun(int32_t atX, int32_t atY, const uint32_t* words, uint16_t n)
    : x(atX), y(atY), length(n)
{
    // An empty run keeps pixels at null and length at 0, which the destructor's delete[] accepts.
    if (n == 0)
    {
        AM_STD::log("error: AM_ViewPixelRun::AM_ViewPixelRun -> dataLengthInPixels == 0");
        return;
    }
    pixels = new uint8_t[static_cast<size_t>(n) * 4];
    for (size_t i = 0; i < n; ++i)
    {
        // The word 0x80FF2010 is stored as the bytes FF, 20, 10, 80.
        const uint32_t p = words[i];
        pixels[i * 4] = static_cast<uint8_t>(p >> 16);
        pixels[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        pixels[i * 4 + 2] = static_cast<uint8_t>(p);
        pixels[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
    }
}

AM_ViewPixelRun::~AM_ViewPixelRun()
{
    delete[] pixels;
}

AM_ViewCompressedImageData::~AM_ViewCompressedImageData()
{
    clear();
}

void AM_ViewCompressedImageData::clear()
{
    for (AM_ViewPixelRun* run : runs)
        delete run;
    runs.clear();
    ready = false;
    drawn = false;
}

void AM_ViewCompressedImageData::setFromContext(const AM_Context& context)
{
    const int w = context.getWidth();
    const int h = context.getHeight();
    const uint8_t* buffer = context.getPixels();
    const int stride = context.getStride();
    // endX is the column just after the run. With pixels visible at 3, 4 and 5, the transparent
    // pixel at 6 calls flush(6, y), and n = 3 puts the run at x = 3.
    const auto flush = [this](int32_t endX, int32_t y)
    {
        if (pending.empty())
            return;
        const auto n = static_cast<int32_t>(pending.size());
        runs.push_back(new AM_ViewPixelRun(endX - n, y, pending.data(), static_cast<uint16_t>(n)));
        pending.clear();
    };
    pending.clear();
    for (int y = 0; y < h && buffer; ++y)
    {
        // The stride counts pixels, not bytes, hence the factor 4.
        const uint8_t* row = buffer + static_cast<size_t>(y) * stride * 4;
        for (int x = 0; x < w; ++x)
        {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            // Building the word from single bytes gives the same value on any byte order, with the
            // alpha, p[3], in the top eight bits.
            const uint32_t word = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                  static_cast<uint32_t>(p[2]) << 16 |
                                  static_cast<uint32_t>(p[3]) << 24;
            if (word >> 24 == 0)
            {
                flush(x, y);
                continue;
            }
            pending.push_back(word);
            // A run's length is 16 bits: a longer stretch continues in a
            // new run.
            if (pending.size() == AM_ViewPixelRun::kMaxLength)
                flush(x + 1, y);
        }
        // Ends a stretch that touches the right edge, so that no run goes on into the next row.
        flush(w, y);
    }
    ready = true;
}
