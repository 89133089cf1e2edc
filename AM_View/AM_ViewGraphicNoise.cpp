// The noise-gradient filter: recolours what was painted before it with
// fractal gradient noise, as grey or through a skin gradient, keeping each
// pixel's alpha.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/AM_ViewGraphicFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

// Turns a buffer of pixels into noise: filterWork picks the grey or the gradient painter, and both
// first have noiseLevels sum lattice noise for every pixel and stretch it to 0..1 in the member
// levels. The painters read levels packed at the buffer's width, while the buffer's rows lie a
// stride apart, so the two indexes differ. The lattice tables are shared by the whole process and
// constant once built; levels belongs to one filter and is overwritten by its next paint.
const AM_SlotName kGradientSlot[] = {"NoiseGradient"};

constexpr int kLattice = 256;
// Wrapping with a bitwise and needs kLattice to be a power of two.
constexpr int kMask = kLattice - 1;
// A permuted value plus a lattice index reaches at most 255 + 255 = 510, so the doubled table lets
// noise2 add the two without wrapping.
constexpr int kTableSize = kLattice + kLattice + 2;
constexpr double kOffset = 4096.0;

// The lattice tables, built once from a fixed-seed generator so that every
// process draws the same pattern.
struct NoiseTables
{
    int p[kTableSize];
    double g2[kTableSize][2];

    // The number and order of draws fix the pattern: adding, dropping or moving one changes the
    // gradients and swaps after it, so draws whose result is thrown away must stay.
    NoiseTables()
    {
        uint32_t state = 1;
        const auto next = [&state]() -> int
        {
            state = state * 1103515245u + 12345u;
            // Keeps 31 bits, so the int is not negative and the remainders taken from it are valid
            // indexes.
            return static_cast<int>((state >> 1) & 0x7FFFFFFF);
        };
        // Yields steps of 1/256 from -1 to 255/256: the first draw, 551763795 % 512 = 339, becomes
        // (339 - 256) / 256 = 0.324.
        const auto component = [&next]()
        { return (next() % (kLattice + kLattice) - kLattice) / static_cast<double>(kLattice); };
        int i = 0;
        for (; i < kLattice; ++i)
        {
            p[i] = i;
            (void)component(); // the one-dimensional table's draw
            g2[i][0] = component();
            g2[i][1] = component();
            const double length = std::sqrt(g2[i][0] * g2[i][0] + g2[i][1] * g2[i][1]);
            // A zero vector stays zero rather than dividing by its length.
            if (length > 0.0)
            {
                g2[i][0] /= length;
                g2[i][1] /= length;
            }
            for (int k = 0; k < 3; ++k)
                (void)component(); // the three-dimensional table's draws
        }
        // i enters as 256, so the shuffle runs from entry 255 down to 1; swapping keeps each value
        // 0..255 present once.
        while (--i)
        {
            const int k = p[i];
            const int j = next() % kLattice;
            p[i] = p[j];
            p[j] = k;
        }
        // The last two rounds copy entries 256 and 257, which the first two have just written.
        for (i = 0; i < kLattice + 2; ++i)
        {
            p[kLattice + i] = p[i];
            g2[kLattice + i][0] = g2[i][0];
            g2[kLattice + i][1] = g2[i][1];
        }
    }
};

const NoiseTables& tables()
{
    static const NoiseTables built;
    return built;
}

// The slope is 0 at both ends, so neighbouring cells join without a crease; 0.25 becomes 0.0625 ×
// 2.5 = 0.156.
double sCurve(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

double lerp(double t, double a, double b)
{
    return a + t * (b - a);
}

struct LatticeCoordinate
{
    int b0, b1;
    double r0, r1;
};

LatticeCoordinate latticeOf(double c)
{
    // Truncation rounds down only for positive values, hence the shift, a multiple of 256 that
    // leaves the indexes alone. For c = -0.25, t is 4095.75, giving b0 255, b1 0, r0 0.75 and r1
    // -0.25.
    const double t = c + kOffset;
    const auto whole = static_cast<int64_t>(t);
    LatticeCoordinate out;
    out.b0 = static_cast<int>(whole & kMask);
    out.b1 = (out.b0 + 1) & kMask;
    out.r0 = t - static_cast<double>(whole);
    out.r1 = out.r0 - 1.0;
    return out;
}

} // namespace

AM_View_PNoise::AM_View_PNoise(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_GraphicFilter(viewMan, rect)
{
    setUpFilter(&create, 1, kGradientSlot);
}

AM_ViewControl* AM_View_PNoise::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_PNoise(viewMan, rect);
}

// Fills six rows, so the caller's array must hold that many. The defaults equal the fields'
// initial values, which is why the inherited initialValues suffices; changing one side alone would
// need an override.
int32_t AM_View_PNoise::getPropertyDescriptors(AM_View_Property* d)
{
    int32_t n = 0;
    // octaves is not a float, so its row gets type and address afterwards; ParentBounds does the
    // same for a byte.
    d[n] = floatDescriptor("Octaves", nullptr, static_cast<float>(kFewestOctaves),
                           static_cast<float>(kMostOctaves), 8.0f, 1.0f);
    d[n].type = AM_PropertyType::kInteger;
    d[n++].value = &octaves;
    d[n++] = floatDescriptor("Alpha", &alphaStep, 0.0f, 9.0f, 2.0f, 0.1f);
    d[n++] = floatDescriptor("Beta", &betaStep, 0.0f, 9.0f, 2.0f, 0.1f);
    d[n++] = floatDescriptor("zoomX", &zoomX, 0.0f, 100.0f, 1.0f, 0.1f);
    d[n++] = floatDescriptor("zoomY", &zoomY, 0.0f, 100.0f, 1.0f, 0.1f);
    d[n] = floatDescriptor("ParentBounds", nullptr, 0.0f, 1.0f, 1.0f, 1.0f);
    d[n].type = AM_PropertyType::kYesNo;
    d[n++].value = &parentBounds;
    return n;
}

double AM_View_PNoise::noise2(double x, double y)
{
    const NoiseTables& t = tables();
    const LatticeCoordinate cx = latticeOf(x);
    const LatticeCoordinate cy = latticeOf(y);
    // Permuting x, adding y and permuting again gives each corner a gradient index that depends on
    // both coordinates.
    const int i = t.p[cx.b0];
    const int j = t.p[cx.b1];
    const int b00 = t.p[i + cy.b0];
    const int b10 = t.p[j + cy.b0];
    const int b01 = t.p[i + cy.b1];
    const int b11 = t.p[j + cy.b1];
    const double sx = sCurve(cx.r0);
    const double sy = sCurve(cy.r0);
    const auto dot = [&t](int k, double rx, double ry)
    { return rx * t.g2[k][0] + ry * t.g2[k][1]; };
    // a blends the corners at the lower y, b those at the upper. At whole coordinates the weights
    // and the offsets to the first corner are 0, hence the result 0.
    const double a = lerp(sx, dot(b00, cx.r0, cy.r0), dot(b10, cx.r1, cy.r0));
    const double b = lerp(sx, dot(b01, cx.r0, cy.r1), dot(b11, cx.r1, cy.r1));
    return lerp(sy, a, b);
}

double AM_View_PNoise::perlinNoise2D(double x, double y, double alpha, double beta, int n)
{
    double sum = 0.0;
    double scale = 1.0;
    // With alpha 2, beta 2 and n 3 the sum is noise(p) + noise(2p) / 2 + noise(4p) / 4.
    for (int i = 0; i < n; ++i)
    {
        sum += noise2(x, y) / scale;
        scale *= alpha;
        x *= beta;
        y *= beta;
    }
    return sum;
}

bool AM_View_PNoise::noiseLevels(AM_Context* context, float zx, float zy, float a, float b, int n)
{
    const int w = context ? context->getWidth() : 0;
    const int h = context ? context->getHeight() : 0;
    if (!context || !context->getPixels() || w <= 0 || h <= 0)
        return false;
    // The longer side spans zoom lattice cells, whatever the resolution: at 200 × 100 and zoom 1,
    // x runs to 0.995 and y to 0.495.
    const double step = 1.0 / std::max(w, h);
    // An Alpha of 0 divides the amplitude of every octave after the first by
    // 0, which would leave nothing finite to normalise and paint one flat
    // level. The pattern taken is the one a divisor falling to 0 tends to:
    // the finest octave alone, the normalisation below scaling its
    // amplitude away as it does any other.
    const bool finestOnly = a == 0.0f && n > 1;
    double finest = 1.0;
    // Reaches b to the power n - 1, the frequency of the last octave: 128 for b 2 and n 8.
    for (int i = 1; finestOnly && i < n; ++i)
        finest *= b;
    levels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    // Pixel (0, 0) samples a whole coordinate, where the noise is 0, so both limits are real
    // values from the first pixel on.
    double lo = 1.0;
    double hi = 0.0;
    std::vector<double> raw(levels.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const double v = finestOnly ? noise2(x * step * zx * finest, y * step * zy * finest)
                                        : perlinNoise2D(x * step * zx, y * step * zy, a, b, n);
            raw[static_cast<size_t>(y) * w + x] = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    for (size_t k = 0; k < raw.size(); ++k)
    {
        // With lo -0.4 and hi 0.6 a raw 0.1 becomes 0.5. A flat buffer, as from zooms of 0, gives
        // 0 / 0; that NaN must become 0 before the painters convert levels to integers.
        const double q = (raw[k] - lo) / (hi - lo);
        levels[k] = std::isnan(q) ? 0.0f : static_cast<float>(std::clamp(q, 0.0, 1.0));
    }
    return true;
}

void AM_View_PNoise::paintNoise(AM_Context* context, float zx, float zy, float a, float b, int n)
{
    if (!noiseLevels(context, zx, zy, a, b, n))
        return;
    const int w = context->getWidth();
    for (int y = 0; y < context->getHeight(); ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p =
                context->getPixels() + (static_cast<size_t>(y) * context->getStride() + x) * 4;
            // Scaling by alpha keeps the pixel premultiplied, so grey cannot exceed p[3]: alpha
            // 128 at level 0.5 gives 64.
            const auto grey = static_cast<uint8_t>(
                static_cast<int>(p[3] * levels[static_cast<size_t>(y) * w + x]));
            p[0] = p[1] = p[2] = grey;
        }
}

void AM_View_PNoise::paintNoiseGradient(AM_Context* context, float zx, float zy, float a, float b,
                                        int n, AM_Colour* gradient)
{
    if (!gradient || !noiseLevels(context, zx, zy, a, b, n))
        return;
    AM_Colour plain(nullptr, "plain colour");
    const int w = context->getWidth();
    for (int y = 0; y < context->getHeight(); ++y)
        for (int x = 0; x < w; ++x)
        {
            plain.colourAt(*gradient, levels[static_cast<size_t>(y) * w + x]);
            // The gradient's own alpha is multiplied in first, with the bytes in the buffer's
            // order: blue, green, red, alpha.
            const int a8 = static_cast<int>(plain.getAlpha() * 255.0f);
            const int bytes[4] = {static_cast<int>(plain.getBlue() * static_cast<float>(a8)),
                                  static_cast<int>(plain.getGreen() * static_cast<float>(a8)),
                                  static_cast<int>(plain.getRed() * static_cast<float>(a8)), a8};
            uint8_t* p =
                context->getPixels() + (static_cast<size_t>(y) * context->getStride() + x) * 4;
            const int pixelAlpha = p[3];
            // Alpha is scaled too, unlike in the grey path: gradient alpha 127 over pixel alpha
            // 200 gives (25400 + 127) >> 8 = 99.
            for (int k = 0; k < 4; ++k)
                p[k] = static_cast<uint8_t>(std::clamp((bytes[k] * pixelAlpha + 127) >> 8, 0, 255));
        }
}

void AM_View_PNoise::filterWork(AM_Context* target)
{
    // The inspector offers 1 to 9 octaves; a skin written by hand can name
    // any number, and a million of them per pixel would hold the editor.
    // Past nine the octaves add less than a grey step.
    const int layers = std::clamp(octaves, kFewestOctaves, kMostOctaves);
    // Slot 0 is the NoiseGradient slot set up by the constructor; left empty, it selects grey.
    if (AM_Colour* gradient = getColour(0))
        paintNoiseGradient(target, zoomX, zoomY, alphaStep, betaStep, layers, gradient);
    else
        paintNoise(target, zoomX, zoomY, alphaStep, betaStep, layers);
}
