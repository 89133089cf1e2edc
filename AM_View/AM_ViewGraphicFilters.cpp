// The filter frame shared by the image filter controls, the standard filter
// (colour adjustments, noise, blur, overlay, fade) and the bump filter.
#include "AM_View/AM_ViewGraphicFilters.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/AM_View_Pane.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

const AM_SlotName kOverlaySlot[] = {"Overlay"};

AM_View_Property integerDescriptor(const char* name, int32_t* field, float maximum,
                                   float defaultValue, const AM_PropertyName* names)
{
    // The float helper gets no field, as the storage here is an int32_t. Type and value are filled
    // in afterwards, so a descriptor for an integer must not skip the lines below.
    AM_View_Property d = floatDescriptor(name, nullptr, 0.0f, maximum, defaultValue, 1.0f);
    d.type = AM_PropertyType::kInteger;
    d.value = field;
    d.names = names;
    return d;
}

// One pixel's height (alpha / 255), 0 outside the buffer.
float heightAt(const uint8_t* pixels, int stride, int w, int h, int x, int y)
{
    // This test has to come before the index: a y of -1, which the grid asks for on the top row,
    // would wrap to a huge offset when cast to size_t.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return 0.0f;
    // The stride counts pixels, not bytes, since the factor 4 is applied after it; alpha is the
    // fourth byte.
    return static_cast<float>(pixels[(static_cast<size_t>(y) * stride + x) * 4 + 3]) / 255.0f;
}

struct Vec3
{
    float x, y, z;
};

Vec3 minus(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Swapping the operands flips the sign of the result, which would exchange light and shade in the
// bump filter.
Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 unit(const Vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A vector without length stays zero instead of dividing by zero and spreading NaN into the
    // pixel arithmetic.
    if (length == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length};
}

// The eight triangles around the centre of the 3 × 3 grid, numbered row by
// row from (−1, −1).
constexpr int kTriangles[8][3] = {{0, 3, 4}, {0, 4, 1}, {1, 4, 5}, {1, 5, 2},
                                  {3, 6, 7}, {3, 7, 4}, {4, 7, 8}, {4, 8, 5}};

// The light direction in the image plane, from the upper left.
constexpr float kLightComponent = -0.70710678f;

// Weakens a byte by an opacity a of 0 to 255, dividing by 256 through the shift. For c = 100 and a
// = 69: (100 * 186 + 127) >> 8 = 73.
uint8_t scaleByte(int c, int a)
{
    return static_cast<uint8_t>((c * (255 - a) + 127) >> 8);
}

} // namespace

// ------------------------------------------------------------- the frame

AM_View_GraphicFilter::AM_View_GraphicFilter(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
}

// Shared set-up that the concrete filters call from their constructors, passing their own create
// function. colourCount must match the length of colourNames; null goes with 0.
void AM_View_GraphicFilter::setUpFilter(AM_ControlFactory factory, int32_t colourCount,
                                        const AM_SlotName* colourNames)
{
    setFactory(factory);
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", getTypeName(), static_cast<int32_t>(getId()));
    setName(name);
    setupColoursAndGraphics(AM_ViewKind::kFilter, 0, nullptr, 0, nullptr, colourCount, colourNames,
                            0, nullptr, false);
}

AM_Rect AM_View_GraphicFilter::getFilterArea() const
{
    const AM_ViewControl* parent = getParentControl();
    if (parent && usesParentBounds())
        return *parent->getRect();
    return bounds;
}

// Picks the buffer to filter. The context being painted serves only if it has pixels and exactly
// the parent's size, with fractions of the parent's size dropped by the cast; otherwise the
// parent's offscreen context is used. The result is null without a parent, and may also be null if
// the parent returns no offscreen context.
AM_Context* AM_View_GraphicFilter::chooseTarget(AM_Context* painted, bool parentOnly) const
{
    AM_ViewControl* parent = getParentControl();
    if (!parentOnly && painted && painted->getPixels() && parent)
    {
        const AM_Rect& r = *parent->getRect();
        if (painted->getWidth() == static_cast<int>(r.w) &&
            painted->getHeight() == static_cast<int>(r.h))
            return painted;
    }
    return parent ? parent->getOffscreenContext() : nullptr;
}

void AM_View_GraphicFilter::paintTree(AM_Context* context, const AM_Rect& dirty, bool drawControls,
                                      bool decorations, bool siblings)
{
    // The base walks the siblings through their own passes, this one's too.
    if (siblings)
    {
        AM_ViewControl::paintTree(context, dirty, drawControls, decorations, true);
        return;
    }
    // A hidden filter, one in edit mode or one outside the dirty area skips only the filtering;
    // the base call at the end still runs.
    if (isVisible(true) && (state & AM_ControlState::kEditMode) == 0 && paintArea().meets(dirty))
    {
        // The negation matters: a filter that accepts the painted context passes false for
        // parentOnly.
        if (AM_Context* target = chooseTarget(context, !acceptsPaintedContext()))
        {
            const char* word = logWord();
            // Without a log word the target's pixels are not checked here, so filterWork must
            // itself cope with a context that has none.
            if (!word)
            {
                filterWork(target);
            }
            else if (!target->getPixels())
            {
                // The zeroed array and the copy limit of one byte less keep the text terminated,
                // even for a word of 16 characters or more.
                char capital[16] = {};
                std::strncpy(capital, word, sizeof capital - 1);
                // Plain ASCII arithmetic, so logWord must return a word starting with a lower-case
                // letter a to z.
                capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
                AM_STD::log("%s on NULL", capital);
            }
            else
            {
                AM_STD::log("start %s", word);
                filterWork(target);
                AM_STD::log("finish %s", word);
            }
        }
    }
    // Comes after the filtering, so what the base paints now is not altered by this filter's pass.
    AM_ViewControl::paintTree(context, dirty, drawControls, decorations, false);
}

void AM_View_GraphicFilter::outputProperties(std::string* out)
{
    AM_ViewControl::outputProperties(out);
    if (!out)
        return;
    int32_t count = 0;
    const InitialValue* initial = initialValues(count);
    AM_View_Property::writeInitialValueLines(*out, *this, initial, count, "PROPERTY", "control",
                                             getName(), 0);
}

// ---------------------------------------------------- the standard filter

AM_View_StandardFilter::AM_View_StandardFilter(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_GraphicFilter(viewMan, rect)
{
    // The single slot named here is the colour that filterWork reads as getColour(0).
    setUpFilter(&create, 1, kOverlaySlot);
}

AM_ViewControl* AM_View_StandardFilter::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_StandardFilter(viewMan, rect);
}

// Fills ten entries, so the caller's array needs room for them. They point into this object's
// fields and must not be used after it is gone. The defaults of the adjustments are the values at
// which filterWork skips the matching step.
int32_t AM_View_StandardFilter::getPropertyDescriptors(AM_View_Property* d)
{
    int32_t n = 0;
    d[n++] = floatDescriptor("alpha", &alpha, 0.0f, 1.0f, 1.0f, 0.01f);
    d[n++] = floatDescriptor("brightness", &brightness, -1.0f, 1.0f, 0.0f, 0.01f);
    d[n++] = floatDescriptor("contrast", &contrast, -1.0f, 1.0f, 0.0f, 0.01f);
    d[n++] = floatDescriptor("gamma", &gamma, 0.0f, 2.0f, 1.0f, 0.01f);
    d[n++] = floatDescriptor("noise", &noise, 0.0f, 1.0f, 0.0f, 0.01f);
    d[n++] = floatDescriptor("gauss", &gauss, 1.0f, 10.0f, 1.0f, 0.05f);
    d[n++] = floatDescriptor("hue", &hue, -1.0f, 1.0f, 0.0f, 0.01f);
    d[n++] = floatDescriptor("saturation", &saturation, -1.0f, 1.0f, 0.0f, 0.01f);
    d[n++] = floatDescriptor("value", &value, -1.0f, 1.0f, 0.0f, 0.01f);
    d[n++] = integerDescriptor("Colour BlendMode", &colourBlendMode, 12.0f, 0.0f,
                               AM_View_Pane::blendModeChoices());
    return n;
}

const AM_View_GraphicFilter::InitialValue*
AM_View_StandardFilter::initialValues(int32_t& count) const
{
    // Static because the caller receives a pointer to the table; count must be kept equal to its
    // length.
    static const InitialValue kInitial[] = {{"Colour BlendMode", 4.0f}};
    count = 1;
    return kInitial;
}

// The order shapes the result: noise follows the blur and so stays sharp, the overlay follows the
// colour adjustments and keeps its own colour, and the fade comes last so that it takes in the
// overlay too.
void AM_View_StandardFilter::filterWork(AM_Context* target)
{
    if (brightness != 0.0f || contrast != 0.0f)
        target->brightnessContrast(brightness, contrast);
    if (gamma != 1.0f)
        target->applyGamma(gamma);
    // The radius is a length of the skin: in device pixels at the scale.
    if (gauss > 1.0f)
        target->gaussianBlur(gauss * AM_ViewGraphicFilters::pixelsPerUnit(*target));
    // The second argument depends only on the control's position, so it is the same at each
    // repaint while the control stays put: x = 20, y = 30 gives 30020.
    if (noise > 0.0f)
        target->addNoise(noise, bounds.y * 1000.0f + bounds.x);
    // The context shifts hue, saturation and value by what it is given: the
    // properties are such shifts (0 leaves each as it is), not factors.
    if (hue != 0.0f || saturation != 0.0f || value != 0.0f)
        target->adjustHSV(hue * 360.0f, saturation, value);
    if (AM_Colour* overlay = getColour(0))
    {
        const AM_ViewControl* parent = getParentControl();
        const AM_Rect r = parent ? *parent->getRect() : bounds;
        const AM_Point corners[4] = {
            {r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
        // The context is used by others after this filter, so its blend mode is put back once the
        // polygon is filled.
        const int saved = target->getBlendMode();
        target->setBlendMode(colourBlendMode);
        target->fillPolygon(corners, 4, overlay);
        target->setBlendMode(saved);
        AM_STD::log("useContext->originX %f", static_cast<double>(target->getOrigin().x));
    }
    if (alpha < 1.0f)
        target->fade(alpha);
}

// -------------------------------------------------------- the bump filter

AM_View_BumpFilter::AM_View_BumpFilter(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_GraphicFilter(viewMan, rect)
{
    setUpFilter(&create, 0, nullptr);
}

AM_ViewControl* AM_View_BumpFilter::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_BumpFilter(viewMan, rect);
}

// Both strengths may go up to 10; applyBump limits their product with the slope to 1, so large
// values saturate instead of overflowing a byte.
int32_t AM_View_BumpFilter::getPropertyDescriptors(AM_View_Property* d)
{
    d[0] = floatDescriptor("highLight", &highLight, 0.0f, 10.0f, 0.5f, 0.01f);
    d[1] = floatDescriptor("shade", &shade, 0.0f, 10.0f, 0.5f, 0.01f);
    return 2;
}

const AM_View_GraphicFilter::InitialValue* AM_View_BumpFilter::initialValues(int32_t& count) const
{
    static const InitialValue kInitial[] = {{"highLight", 1.0f}, {"shade", 1.0f}};
    count = 2;
    return kInitial;
}

// Treats alpha as a height map and lights it from the upper left. Each pixel's surface normal
// comes from its 3 × 3 neighbourhood; slopes facing the light are blended towards white, those
// facing away towards black. Pixels outside the image count as height 0, so an opaque image is lit
// along its borders too.
void AM_View_BumpFilter::applyBump(AM_Context* context)
{
    uint8_t* pixels = context ? context->getPixels() : nullptr;
    if (!pixels)
        return;
    const int w = context->getWidth();
    const int h = context->getHeight();
    const int stride = context->getStride();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Index 4 is the pixel itself. Neighbours are one unit apart and heights run from 0 to
            // 1, so a step from clear to opaque is a 45 degree slope.
            Vec3 grid[9];
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    grid[(j + 1) * 3 + (i + 1)] = {static_cast<float>(i), static_cast<float>(j),
                                                   heightAt(pixels, stride, w, h, x + i, y + j)};
            Vec3 sum{0.0f, 0.0f, 0.0f};
            for (const auto& t : kTriangles)
            {
                // With this operand order each normal has z = 1 before scaling, pointing out of
                // the image. Triangle {0, 3, 4} gives (h3 - h4, h0 - h3, 1), so alpha rising to
                // the right tilts the normal left.
                const Vec3 n =
                    unit(cross(minus(grid[t[1]], grid[t[2]]), minus(grid[t[0]], grid[t[1]])));
                // Adding unit vectors gives each triangle the same weight, however steep it is.
                sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
            }
            const Vec3 normal = unit(sum);
            // The dot product leaves out z, so a flat area gives 0. With a clear left column and
            // the rest opaque, normal.x is about -0.38 and d about 0.27.
            const float d = normal.x * kLightComponent + normal.y * kLightComponent;
            uint8_t* p = pixels + (static_cast<size_t>(y) * stride + x) * 4;
            if (d < 0.0f)
            {
                const int a = static_cast<int>(std::min(1.0f, -d * shade) * 255.0f);
                for (int b = 0; b < 4; ++b)
                    p[b] = scaleByte(p[b], a);
                // The loop has weakened alpha along with the colours; adding a back makes this a
                // blend of black over the pixel. With a = 69, an alpha of 255 drops to 185 and
                // returns to 254.
                p[3] = static_cast<uint8_t>(std::min(255, p[3] + a));
            }
            else
            {
                const int a = static_cast<int>(std::min(1.0f, d * highLight) * 255.0f);
                // White has 255 in all four bytes, so its share a is added to alpha as well as the
                // colours. With a = 69, a byte of 100 becomes 73 + 69 = 142.
                for (int b = 0; b < 4; ++b)
                    p[b] = static_cast<uint8_t>(std::min(255, scaleByte(p[b], a) + a));
            }
        }
}

// ------------------------------------------------------------ registration

namespace AM_ViewGraphicFilters
{

// A scale that is zero, negative, infinite or NaN counts as 1, so callers can multiply or divide
// by the result. A blur of 2 units at scale 1.5 becomes 3 pixels.
float pixelsPerUnit(const AM_Context& context)
{
    const float scale = context.getScale();
    return scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
}

// Converts a coefficient applied once per unit into one applied once per device pixel with the
// same total effect. For 0.75 at scale 2 the rest is 0.25, its square root 0.5, and the result
// 0.5: two pixels leave 0.5 * 0.5 = 0.25 again. The scale must be above 0.
float perDevicePixel(float coefficient, float scale)
{
    const float rest = 1.0f - coefficient;
    // Written as a negated comparison so that a NaN coefficient is returned as it came, like one
    // of 1 or more, and never reaches pow.
    if (scale == 1.0f || !(rest > 0.0f))
        return coefficient;
    return 1.0f - std::pow(rest, 1.0f / scale);
}

// Each entry's size must be that of the class its create function builds, so change the two
// together.
void registerTypes(AM_View_ControlsRegistrar& registrar)
{
    registrar.takeOverType("StandardFilter", &AM_View_StandardFilter::create,
                           sizeof(AM_View_StandardFilter));
    registrar.takeOverType("BumpFilter", &AM_View_BumpFilter::create, sizeof(AM_View_BumpFilter));
    registrar.takeOverType("Shadow", &AM_View_Shadow::create, sizeof(AM_View_Shadow));
    registrar.takeOverType("PNoise", &AM_View_PNoise::create, sizeof(AM_View_PNoise));
}

} // namespace AM_ViewGraphicFilters
