// The pixel filters of the drawing context: fades, masks and channel copies,
// one-pole blurs and smears, tone and colour filters, the Gaussian blur, the
// edge filter and noise. Each works on the whole buffer in place.
#include "AM_View/AM_BlendModes.h"
#include "AM_View/AM_Context.h"
#include "AudioModulesFrame/foundation/AM_math.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// The most taps of the Gaussian blur, and the radius that gives them.
constexpr int kMaxGaussianHalf = 15;
// Must stay in step with kMaxGaussianHalf: 15 + 0.5 cut to int gives 15 taps each side, which just
// fills the kernel array in gaussianBlur.
constexpr float kMaxGaussianRadius = 15.0f;
// The seed's multiplier of the seeded noise.
constexpr uint32_t kNoiseSeedFactor = 286734u;

// One line of pixels: its first pixel and the step in bytes to the next.
struct Line
{
    uint8_t* first;
    int count;
    // Signed, so that one loop serves both directions: a backwards line starts at its last pixel
    // and has a negative step.
    ptrdiff_t step;
};

// The rows of a buffer forwards (left to right) or backwards, or its
// columns downwards or upwards.
Line rowLine(uint8_t* pixels, int stride, int width, int y, bool backwards)
{
    uint8_t* start = pixels + static_cast<size_t>(y) * stride * 4;
    if (!backwards)
        return {start, width, 4};
    // Needs a width of at least 1, since width - 1 is cast to size_t; the filters that use lines
    // return early for an empty buffer.
    return {start + static_cast<size_t>(width - 1) * 4, width, -4};
}

Line columnLine(uint8_t* pixels, int stride, int height, int x, bool backwards)
{
    const ptrdiff_t pitch = static_cast<ptrdiff_t>(stride) * 4;
    uint8_t* start = pixels + static_cast<size_t>(x) * 4;
    if (!backwards)
        return {start, height, pitch};
    return {start + (height - 1) * pitch, height, -pitch};
}

// The one-pole pass along a line: s += (byte − s) × c per byte, the byte
// becoming trunc(s); the coefficient grows by dc after each pixel. The
// states start at 0 and stay in floats.
void onePole(const Line& line, float c, float dc)
{
    // Starting from 0 makes a line fade in from transparent black: with c 0.5, bytes of 200, 200,
    // 200 become 100, 150, 175.
    float s[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t* p = line.first;
    for (int i = 0; i < line.count; ++i, p += line.step)
    {
        for (int b = 0; b < 4; ++b)
        {
            // A coefficient of 1 copies the byte, and smaller ones carry more of the earlier
            // pixels along. The state keeps its fraction; only the stored byte is cut, so the
            // truncation doesn't build up along the line.
            s[b] = s[b] + (static_cast<float>(p[b]) - s[b]) * c;
            p[b] = static_cast<uint8_t>(static_cast<int>(s[b]));
        }
        c += dc;
    }
}

// The edge recursion y = byte × c − amount × y_prev on the colour bytes.
void edgePass(const Line& line, float c, float amount)
{
    float y[3] = {0.0f, 0.0f, 0.0f};
    uint8_t* p = line.first;
    for (int i = 0; i < line.count; ++i, p += line.step)
        for (int b = 0; b < 3; ++b)
        {
            // y[b] on the right still holds the previous pixel's result. With c and amount both
            // 0.5, a run of 100s gives 50, 25, 37.5 and settles near 33.3, so a change stands out
            // against flat areas. Alpha isn't touched.
            y[b] = static_cast<float>(p[b]) * c - amount * y[b];
            p[b] = static_cast<uint8_t>(AM_math::saturatedInt(y[b]));
        }
}

// The straight colour of a pixel, in a stack temporary.
void straightColour(const uint8_t* p, AM_Colour& colour)
{
    // Pixels lie in memory as blue, green, red, alpha, hence the reversed indices.
    colour.setRGBA8(p[2], p[1], p[0], p[3]);
    colour.unpremultiply();
}

// The common re-premultiply rule; alpha 0 gives zero bytes.
void premultiplied(const AM_Colour& colour, uint8_t* p)
{
    const auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); };
    const uint8_t a8 = byte(colour.alpha * 255.0f);
    // The colours are scaled by the alpha byte as stored, not by the exact alpha, so a channel of
    // at most 1 never ends above its alpha: alpha 0.5 is stored as 127, and red 1.0 becomes 127
    // too.
    const float a = static_cast<float>(a8);
    p[2] = byte(colour.red * a);
    p[1] = byte(colour.green * a);
    p[0] = byte(colour.blue * a);
    p[3] = a8;
}

// Hands every pixel's straight colour (a stack temporary) to change and
// writes it back premultiplied.
template <typename Change>
void forEachStraightColour(uint8_t* pixels, int64_t count, Change&& change)
{
    // Callers pass height * stride, so pixels between the width and the stride are changed as
    // well.
    for (int64_t i = 0; i < count; ++i)
    {
        uint8_t* p = pixels + i * 4;
        AM_Colour colour;
        straightColour(p, colour);
        change(colour);
        premultiplied(colour, p);
    }
}

uint8_t clampedNoiseByte(float v)
{
    // Clamping comes before the cast because a float outside the byte's range has no defined
    // conversion to uint8_t.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

// The Gaussian kernel of `half` taps each side for σ, normalised to sum 1.
void gaussianKernel(float* kernel, int half, float sigma)
{
    const float twoSigmaSquared = 2.0f * sigma * sigma;
    const float norm = std::sqrt(3.14159265f * twoSigmaSquared);
    float sum = 0.0f;
    for (int d = 0; d <= half; ++d)
    {
        const float k = std::exp(-static_cast<float>(d * d) / twoSigmaSquared) / norm;
        kernel[half + d] = k;
        kernel[half - d] = k;
    }
    // Summed over the taps really used, so the cut-off tails of the curve don't darken the
    // picture. The division also cancels norm.
    for (int i = 0; i < 2 * half + 1; ++i)
        sum += kernel[i];
    for (int i = 0; i < 2 * half + 1; ++i)
        kernel[i] /= sum;
}

// One Gaussian pass along a line through the line buffer; outside pixels
// count as zero, and no colour exceeds its alpha.
void gaussianLine(const Line& line, const float* kernel, int half, std::vector<uint8_t>& buffer)
{
    const int n = 2 * half + 1;
    for (int x = 0; x < line.count; ++x)
    {
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int i = 0; i < n; ++i)
        {
            const int at = x - half + i;
            // A skipped tap isn't made up for by the others, so the picture fades towards
            // transparency near the borders.
            if (at < 0 || at >= line.count)
                continue;
            const uint8_t* p = line.first + at * line.step;
            for (int b = 0; b < 4; ++b)
                sum[b] += static_cast<float>(p[b]) * kernel[i];
        }
        // Colours are capped at the new alpha to keep the pixel valid as premultiplied after each
        // channel has been truncated on its own.
        const int alpha = std::min(255, static_cast<int>(sum[3]));
        uint8_t* out = buffer.data() + static_cast<size_t>(x) * 4;
        for (int b = 0; b < 3; ++b)
            out[b] = static_cast<uint8_t>(std::min(alpha, static_cast<int>(sum[b])));
        out[3] = static_cast<uint8_t>(alpha);
    }
    // Written back only once the whole line is done; storing earlier would feed blurred pixels to
    // the taps of later ones. The buffer must hold four bytes for each pixel of the line.
    for (int x = 0; x < line.count; ++x)
        std::memcpy(line.first + x * line.step, buffer.data() + static_cast<size_t>(x) * 4, 4);
}

} // namespace

void AM_Context::fade(float amount)
{
    if (!pixels)
        return;
    // The factor as a 16-bit integer, saturated rather than wrapped.
    const int k = std::clamp(AM_math::saturatedInt(amount * 255.0f), -32768, 32767);
    if (k <= 0)
    {
        clear();
        return;
    }
    // From 255 up the buffer is left as it is, because the shift by 8 would turn 255 * 255 into
    // 254 and darken an unfaded picture.
    if (k > 254)
        return;
    const size_t bytes = static_cast<size_t>(height) * stride * 4;
    // All four bytes shrink by the same factor, which keeps the pixels premultiplied: with k 128,
    // 200 becomes 100.
    for (size_t i = 0; i < bytes; ++i)
        pixels[i] = static_cast<uint8_t>((pixels[i] * k) >> 8);
}

void AM_Context::compositeFrom(AM_Context* mask, float amount, bool invert)
{
    if (!pixels || !mask || !mask->getPixels())
        return;
    // Only the area shared by both buffers is masked; pixels beyond the mask keep their values.
    const int columns = std::min(width, mask->getWidth());
    const int rows = std::min(height, mask->getHeight());
    const int k = AM_math::saturatedInt(amount * 255.0f);
    const uint8_t* maskPixels = mask->getPixels();
    for (int y = 0; y < rows; ++y)
    {
        uint8_t* d = pixels + static_cast<size_t>(y) * stride * 4;
        const uint8_t* m = maskPixels + static_cast<size_t>(y) * mask->getStride() * 4;
        for (int x = 0; x < columns; ++x, d += 4)
        {
            const int64_t alpha = m[x * 4 + 3];
            // The plain full-strength mask has its own path, which is exact at both ends: alpha
            // 255 keeps a byte of 255 at 255, and alpha 0 gives 0.
            if (!invert && k == 255)
            {
                for (int b = 0; b < 4; ++b)
                    d[b] = static_cast<uint8_t>((d[b] * alpha + 255) >> 8);
                continue;
            }
            // The amount scales the mask and doesn't mix with the unmasked picture, so an amount
            // of 0 clears the shared area. With alpha 128 and k 128, c is 16639 and a byte of 200
            // becomes 50. k has no upper limit of 255, hence the 64-bit products.
            const int64_t c = (invert ? 255 - alpha : alpha) * k + 255;
            for (int b = 0; b < 4; ++b)
                d[b] = static_cast<uint8_t>((d[b] * c + 255) >> 16);
        }
    }
}

void AM_Context::alphaToGrey(AM_Context* source)
{
    if (!pixels || !source || !source->getPixels())
        return;
    const int columns = std::min(width, source->getWidth());
    const int rows = std::min(height, source->getHeight());
    for (int y = 0; y < rows; ++y)
    {
        uint8_t* d = pixels + static_cast<size_t>(y) * stride * 4;
        const uint8_t* s = source->getPixels() + static_cast<size_t>(y) * source->getStride() * 4;
        // Alpha is written to all four bytes, giving white at the source's opacity in
        // premultiplied form: alpha 128 becomes 128, 128, 128, 128.
        for (int x = 0; x < columns; ++x)
            std::memset(d + static_cast<ptrdiff_t>(x) * 4, s[x * 4 + 3], 4);
    }
}

void AM_Context::greyByLength()
{
    if (!pixels)
        return;
    for (int64_t i = 0; i < int64_t(height) * stride; ++i)
    {
        uint8_t* p = pixels + i * 4;
        if (p[3] == 0)
            continue;
        // The length of the colour taken as a vector, not an average: 60, 80 and 0 give 100. Alpha
        // stays as it was.
        const int length = static_cast<int>(
            std::sqrt(static_cast<float>(p[0] * p[0] + p[1] * p[1] + p[2] * p[2])));
        p[0] = p[1] = p[2] = static_cast<uint8_t>(length);
    }
}

void AM_Context::alphaFromBlue()
{
    if (!pixels)
        return;
    // Blue is byte 0 of the pixel. Pixels with alpha 0 are passed over, so a transparent area
    // can't become visible through leftover colour bytes.
    for (int64_t i = 0; i < int64_t(height) * stride; ++i)
        if (pixels[i * 4 + 3] != 0)
            pixels[i * 4 + 3] = pixels[i * 4];
}

void AM_Context::blur(float right, float left, float down, float up)
{
    // Equal start and end amounts make the coefficient's step 0, so this is a smear of constant
    // strength in each direction.
    directionalSmear(right, left, down, up, right, left, down, up);
}

void AM_Context::directionalSmear(float startRight, float startLeft, float startDown, float startUp,
                                  float endRight, float endLeft, float endDown, float endUp)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    const float starts[4] = {startRight, startLeft, startDown, startUp};
    const float ends[4] = {endRight, endLeft, endDown, endUp};
    // The passes run right, left, down, up, each on the result of the one before, so their order
    // affects the outcome.
    for (int pass = 0; pass < 4; ++pass)
    {
        // A pass is left out only if neither end has a positive amount; one that starts at 0 and
        // grows still has to run.
        if (!(starts[pass] > 0.0f) && !(ends[pass] > 0.0f))
            continue;
        const bool rows = pass < 2;
        const bool backwards = pass % 2 == 1;
        const int lines = rows ? height : width;
        const float n = static_cast<float>(rows ? width : height);
        const float c = 1.0f - starts[pass];
        // The ramp follows the direction of the pass, so the start amount of a leftward pass
        // applies at the right edge. From 0 to 0.5 over 100 pixels, c falls from 1 by 0.005 a
        // pixel and is 0.505 at the last one, a step short of the end value.
        const float dc = ((1.0f - ends[pass]) - c) / n;
        for (int i = 0; i < lines; ++i)
            onePole(rows ? rowLine(pixels, stride, width, i, backwards)
                         : columnLine(pixels, stride, height, i, backwards),
                    c, dc);
    }
}

void AM_Context::smooth(float amount, float direction)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    const float c = 1.0f - amount;
    // The direction picks the axes: 0 smooths both, 0.4 gives 1 and only columns, 0.7 gives 2 and
    // only rows. A direction of 1 gives 3, which is folded into 2; any other result smooths
    // nothing.
    int d = AM_math::saturatedInt(direction * 3.0f);
    if (d == 3)
        d = 2;
    const bool doRows = d == 0 || d == 2;
    const bool doColumns = d == 0 || d == 1;
    if (doRows)
        for (int y = 0; y < height; ++y)
        {
            // The backward pass follows the forward one on the same row, so the drag to the right
            // is balanced by one to the left.
            onePole(rowLine(pixels, stride, width, y, false), c, 0.0f);
            onePole(rowLine(pixels, stride, width, y, true), c, 0.0f);
        }
    if (doColumns)
        for (int x = 0; x < width; ++x)
        {
            onePole(columnLine(pixels, stride, height, x, false), c, 0.0f);
            onePole(columnLine(pixels, stride, height, x, true), c, 0.0f);
        }
}

void AM_Context::brightnessContrast(float brightness, float contrast)
{
    if (!pixels)
        return;
    const float gain = contrast + 1.0f;
    const float offset = brightness + 0.5f;
    const auto adjust = [gain, offset](float channel)
    {
        // Contrast turns about mid grey: with contrast 1 and brightness 0, 0.75 becomes 1.0 and
        // 0.5 stays. A contrast of -1 makes the gain 0 and leaves one flat level.
        const float v = (channel - 0.5f) * gain + offset;
        // The cap at 1 keeps colours from exceeding alpha when they are premultiplied again; a NaN
        // result becomes 0.
        return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
    };
    forEachStraightColour(pixels, int64_t(height) * stride,
                          [&adjust](AM_Colour& colour) {
                              colour.setRGBAf(adjust(colour.red), adjust(colour.green),
                                              adjust(colour.blue), colour.alpha);
                          });
}

void AM_Context::applyGamma(float gamma)
{
    if (!pixels || !(gamma > 0.0f))
        return;
    // The power is worked out once for each of the 256 byte values instead of for every channel of
    // every pixel. With gamma 2, entry 64 is 128.
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
    {
        const double v = std::trunc(std::pow(i / 255.0, 1.0 / gamma) * 255.0 + 0.5);
        table[i] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
    for (int64_t i = 0; i < int64_t(height) * stride; ++i)
    {
        uint8_t* p = pixels + i * 4;
        const int a = p[3];
        // The curve applies to the straight colour, so each byte is unpremultiplied, looked up and
        // multiplied by alpha again. At alpha 0 the result is 0 whatever the table holds.
        for (int b = 0; b < 3; ++b)
            p[b] = static_cast<uint8_t>(
                (table[unpremultiplyTable.straight(static_cast<uint8_t>(a), p[b])] * a + 127) >> 8);
    }
}

void AM_Context::gaussianBlur(float radius)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    // Radii below 1, and NaN, blur as radius 1, so the sigma below is never zero.
    float r = radius > 1.0f ? radius : 1.0f;
    // More than 31 taps are not made: larger radii blur as the largest one.
    if (r + 0.5f >= kMaxGaussianHalf + 1)
        r = kMaxGaussianRadius;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the value is never negative here
    const int half = static_cast<int>(r + 0.5f);
    float kernel[2 * kMaxGaussianHalf + 1];
    // A sigma of a third of the radius puts the last taps about three sigmas out, where the curve
    // is almost zero.
    gaussianKernel(kernel, half, r / 3.0f);
    std::vector<uint8_t> buffer(static_cast<size_t>(std::max(width, height)) * 4);
    // Rows first, then columns over their result, gives the two-dimensional blur with at most 31 +
    // 31 samples a pixel instead of 31 * 31. One buffer of the longer side serves both.
    for (int y = 0; y < height; ++y)
        gaussianLine(rowLine(pixels, stride, width, y, false), kernel, half, buffer);
    for (int x = 0; x < width; ++x)
        gaussianLine(columnLine(pixels, stride, height, x, false), kernel, half, buffer);
}

void AM_Context::edgeFilter(float amount)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    // An amount of 0 makes c 1 and leaves the picture unchanged.
    const float c = 1.0f - amount;
    for (int pass = 0; pass < 4; ++pass)
    {
        const bool rows = pass < 2;
        const bool backwards = pass % 2 == 1;
        for (int i = 0; i < (rows ? height : width); ++i)
            edgePass(rows ? rowLine(pixels, stride, width, i, backwards)
                          : columnLine(pixels, stride, height, i, backwards),
                     c, amount);
    }
}

void AM_Context::addNoise(float amount, float seed)
{
    if (!pixels)
        return;
    AM_NoiseGenerator generator;
    // Only the integer taken from the seed counts. The product is unsigned, so it may wrap without
    // harm.
    generator.addend = static_cast<uint32_t>(AM_math::saturatedInt(seed)) * kNoiseSeedFactor;
    // The strength grows with the square of the amount, so 0.5 gives 0.09 and the sign has no
    // effect.
    const float spread = (0.6f * amount) * (0.6f * amount);
    for (int64_t i = 0; i < int64_t(height) * stride; ++i)
    {
        uint8_t* p = pixels + i * 4;
        // One value serves all three colour bytes, so the noise is grey; scaling by alpha leaves
        // transparent pixels alone. A generator value of 1.5 changes nothing.
        const float n = (generator.next() - 1.5f) * spread * static_cast<float>(p[3]);
        for (int b = 0; b < 3; ++b)
            p[b] = clampedNoiseByte(static_cast<float>(p[b]) + n);
    }
}

void AM_Context::addNoise(float amount)
{
    if (!pixels)
        return;
    for (int64_t i = 0; i < int64_t(height) * stride; ++i)
    {
        uint8_t* p = pixels + i * 4;
        const float f = AM_processNoise() + 1.0f;
        // Works out to amount * (2 * noise - 1) * alpha, linear in the amount unlike the seeded
        // form: noise 0.75, amount 0.1 and alpha 200 add 10, and noise 0.5 adds nothing.
        const float n = ((f - 1.0f) * 2.0f * amount - amount) * static_cast<float>(p[3]);
        for (int b = 0; b < 3; ++b)
            p[b] = clampedNoiseByte(static_cast<float>(p[b]) + n);
    }
}

void AM_Context::colorize(float hue, float saturation)
{
    if (!pixels)
        return;
    forEachStraightColour(pixels, int64_t(height) * stride,
                          [hue, saturation](AM_Colour& colour)
                          {
                              colour.rgbToHsv();
                              // Hue and saturation are replaced outright and only the pixel's own
                              // value survives, so grey pixels take the tint too. rgbToHsv must
                              // come first, since getValue reads its result.
                              colour.setHsv(hue, saturation, colour.getValue());
                              colour.hsvToRgb();
                          });
}

void AM_Context::adjustHSV(float dHue, float dSaturation, float dValue)
{
    if (!pixels)
        return;
    forEachStraightColour(pixels, int64_t(height) * stride,
                          [dHue, dSaturation, dValue](AM_Colour& colour)
                          {
                              colour.rgbToHsv();
                              // Shifts each pixel relative to its own hue, saturation and value,
                              // where colorize sets them. The conversion back is needed because
                              // the pixel is rewritten from red, green and blue.
                              colour.shiftHsv(dHue, dSaturation, dValue);
                              colour.hsvToRgb();
                          });
}
