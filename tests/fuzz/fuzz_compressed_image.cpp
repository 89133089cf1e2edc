// Captures contexts made of arbitrary bytes as compressed image data (the
// first four bytes pick the width, up to 70,000 so that rows exceed one
// run, and the height) and checks the runs: inside their row, in order,
// apart, 1 to 65,535 pixels, and exactly the visible pixels with their
// bytes.
#include "AM_View/AM_Context.h"
#include "AM_View/AM_ViewCompressedImageData.h"

#include <cstdint>
#include <cstdlib>

namespace
{

class FuzzContext : public AM_Context
{
public:
    bool isReady() override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int w = 1 + (data[0] | data[1] << 8) % 70000;
    const int h = 1 + data[2] % 8;
    FuzzContext context;
    context.setSize(w, h);
    uint8_t* pixels = context.getPixels();
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    const size_t rest = size - 3;
    for (size_t i = 0; i < bytes; ++i)
        pixels[i] = data[3 + i % rest];
    AM_ViewCompressedImageData captured;
    captured.setFromContext(context);
    if (!captured.ready)
        std::abort();
    size_t visible = 0;
    for (size_t i = 3; i < bytes; i += 4)
        visible += pixels[i] != 0 ? 1 : 0;
    size_t covered = 0;
    int lastY = -1, lastEnd = -1, lastLength = 0;
    for (const AM_ViewPixelRun* run : captured.runs)
    {
        if (run->length < 1 || run->x < 0 || run->x + run->length > w || run->y < lastY ||
            run->y >= h || (run->y == lastY && run->x < lastEnd))
            std::abort();
        // Runs of one row touch only where a long stretch was split.
        if (run->y == lastY && run->x == lastEnd && lastLength != AM_ViewPixelRun::kMaxLength)
            std::abort();
        for (int i = 0; i < run->length; ++i)
        {
            const uint8_t* p = pixels + (static_cast<size_t>(run->y) * w + run->x + i) * 4;
            const uint8_t* q = run->pixels + static_cast<ptrdiff_t>(i) * 4;
            if (p[3] == 0 || q[0] != p[2] || q[1] != p[1] || q[2] != p[0] || q[3] != p[3])
                std::abort();
        }
        covered += run->length;
        lastY = run->y;
        lastEnd = run->x + run->length;
        lastLength = run->length;
    }
    if (covered != visible)
        std::abort();
    return 0;
}
