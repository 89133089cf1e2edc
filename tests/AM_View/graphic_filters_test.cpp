// The image filter controls: the frame's choice of target, edit mode and log
// lines; the standard filter's steps; the bump filter's emboss; the shadow's
// highlight, shade and drop shadow; the noise gradient; and the skin round
// trip of values that equal a descriptor default but not the initial value.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_ViewGraphicFilters.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/EditorRig.h"
#include "AM_View/TestContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::TestContext;

// A control that fills its bounds with one colour.
class Square : public AM_ViewControl
{
public:
    // The colour word is kept as handed in and goes to the context when the control draws. Edit
    // mode is switched off here, so a square put into a pane paints as it would outside the
    // editor.
    Square(AM_ViewMan* viewMan, const AM_Rect& rect, uint32_t colourWord)
        : AM_ViewControl(viewMan, rect), colour(colourWord)
    {
        // Zero counts and null tables: the control keeps its one colour in its own member rather
        // than in a colour slot.
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
        setEditMode(false);
    }
    const char* getTypeName() const override { return "Square"; }
    void draw(AM_Context* context) override
    {
        context->setColour(colour);
        context->fillRect(bounds);
    }
    // Red sits in the highest byte and alpha in the lowest: 0xFF0000FF is opaque red. This differs
    // from the word that fill() takes in the tests below, where 0xFF808080 has its alpha in the
    // highest byte.
    uint32_t colour;
};

// A parent whose off-screen buffer the test hands in.
class Holder : public AM_ViewControl
{
public:
    Holder(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
        setEditMode(false);
    }
    const char* getTypeName() const override { return "Holder"; }
    // Returns whatever the test last put into the member, null included. Filters that turn down
    // the painted context fall back on this buffer, so swapping the pointer in mid-test changes
    // what they work on.
    AM_Context* getOffscreenContext() override { return buffer; }
    // Borrowed: the holder neither creates nor deletes it. Null stands for a parent without a
    // buffer.
    AM_Context* buffer = nullptr;
};

// Notes the whole-buffer filters and fills that reach it, in order.
class FilterRecorder : public TestContext
{
public:
    using AM_Context::addNoise;
    using AM_Context::fillPolygon;
    using TestContext::TestContext;
    // This override and the five after it note the call without passing it on, so the pixels stay
    // as they were and a test sees which steps ran, with which values, and nothing of their
    // effect.
    void brightnessContrast(float b, float c) override { note("brightnessContrast", b, c); }
    void applyGamma(float g) override { note("applyGamma", g); }
    void gaussianBlur(float r) override { note("gaussianBlur", r); }
    void addNoise(float amount, float seed) override { note("addNoise", amount, seed); }
    void adjustHSV(float h, float s, float v) override { note("adjustHSV", h, s, v); }
    void fade(float a) override { note("fade", a); }
    // Unlike the other overrides, this one still does the fill after noting it. It reads
    // points[2], so it needs at least three points; for a rectangle walked round its corners that
    // is the corner opposite the first.
    void fillPolygon(const AM_Point* points, int count, AM_Colour* withPaint) override
    {
        // The first number in the line is the blend mode in force at the moment of the fill, not
        // the count of points: "fillPolygon 4 60 40" means mode 4 with the far corner at 60, 40.
        note("fillPolygon", static_cast<float>(getBlendMode()), points[2].x, points[2].y);
        AM_Context::fillPolygon(points, count, withPaint);
    }
    // One line per call, oldest first. Nothing clears it between paints, so a test that paints
    // twice sees both runs added up.
    std::vector<std::string> calls;

private:
    // Builds one line from the name and its numbers. The values have to be floats throughout,
    // since they are expanded into one braced list that the loop walks, and there must be at least
    // one of them.
    template <typename... F>
    void note(const char* what, F... values)
    {
        std::string line = what;
        for (float v : {values...})
        {
            char text[32];
            // The %g format drops trailing zeros, so 2.0 is written as "2" and 0.25 as "0.25"; the
            // expected lines in the tests have to be spelled the same way.
            std::snprintf(text, sizeof text, " %g", static_cast<double>(v));
            line += text;
        }
        calls.push_back(line);
    }
};

class FilterRig : public qxr_test::EditorRig
{
protected:
    // Sets up the tree that the helpers below hang their controls in. The root has to exist and be
    // shown for all layers before a test adds a pane or holder to it.
    void SetUp() override
    {
        EditorRig::SetUp();
        open();
        viewMan().setUpTopControl({0, 0, 800, 600});
        viewMan().getEditRoot()->setStateFlags(0);
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
    }
    // A cached pane out of edit mode under the root view.
    AM_View_Pane& pane(const AM_Rect& rect)
    {
        // The static cast relies on the type name "Pane" being registered for AM_View_Pane; a
        // change of that name has to be made here too.
        auto* made = static_cast<AM_View_Pane*>(viewMan().createControl("Pane", &rect));
        made->setEditMode(false);
        viewMan().getRootView()->addChild(made, kAllLayers, false);
        made->showForLayer(true, kAllLayers, false);
        // Gives the pane the off-screen buffer its filters work on. Without it a filter test would
        // have no picture of the pane's own to change.
        made->setProperty("useOffscreen", 0, "YES");
        return *made;
    }
    Holder& holder(const AM_Rect& rect, AM_Context* buffer)
    {
        // Made with new and handed to the root view as a raw pointer; the tests do not delete it.
        // The same goes for the panes and filters made by the other helpers.
        auto* made = new Holder(&viewMan(), rect);
        viewMan().getRootView()->addChild(made, kAllLayers, false);
        made->showForLayer(true, kAllLayers, false);
        made->buffer = buffer;
        return *made;
    }
    void square(AM_ViewControl& parent, const AM_Rect& rect, uint32_t colour)
    {
        parent.addChild(new Square(&viewMan(), rect, colour), kAllLayers, false);
    }
    // Creates a filter by its registered name and hangs it in the parent as the last child so far.
    // Squares that the filter should see are therefore added before this call. Filter may also be
    // the common base class, as in the loop over the log lines.
    template <typename Filter>
    Filter& filter(AM_ViewControl& parent, const char* type)
    {
        // The size of this rectangle does not limit the effect: a filter's area is its parent's
        // rectangle. Its position still matters, as the noise takes its seed from it.
        const AM_Rect rect{0, 0, 128, 32};
        auto* made = dynamic_cast<Filter*>(viewMan().createControl(type, &rect));
        EXPECT_NE(made, nullptr) << type;
        made->setEditMode(false);
        parent.addChild(made, kAllLayers, false);
        made->showForLayer(true, kAllLayers, false);
        return *made;
    }
    // Returns blue, green, red and alpha, in the order they lie in memory. The stride counts
    // pixels, not bytes, hence the factor 4 over the whole sum. Coordinates are not checked
    // against the size.
    static std::vector<int> pixel(const AM_Context& c, int x, int y)
    {
        const uint8_t* p = c.getPixels() + (static_cast<size_t>(y) * c.getStride() + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // One byte along a row of a context at the scale, per unit of the skin:
    // the mean of the device pixels whose centres lie in each unit.
    static std::vector<int> unitRow(const AM_Context& c, float scale, float y, int byte)
    {
        // The count is cut to whole units. The vectors hold one slot more, to catch pixels whose
        // centre lies past the last whole unit; that slot is left out of the result.
        const auto units = static_cast<size_t>(static_cast<float>(c.getWidth()) / scale);
        std::vector<int> sums(units + 1, 0);
        std::vector<int> counts(units + 1, 0);
        for (int d = 0; d < c.getWidth(); ++d)
        {
            // At scale 1.5 the centres of pixels 0, 1 and 2 lie at 0.33, 1.0 and 1.67, so unit 0
            // gets one pixel and unit 1 gets two. Units hold one and two pixels in turn, which is
            // why the sums are divided by their own counts.
            const auto x = static_cast<size_t>((static_cast<float>(d) + 0.5f) / scale);
            sums[x] += pixel(c, d, static_cast<int>(y * scale))[static_cast<size_t>(byte)];
            ++counts[x];
        }
        std::vector<int> row;
        for (size_t x = 0; x < units; ++x)
            row.push_back(counts[x] ? sums[x] / counts[x] : 0);
        return row;
    }
    static void paint(AM_ViewControl& container, AM_Context& target)
    {
        // Painting starts at the container itself, so panes left under the root by an earlier
        // round of a loop do not show up in the target.
        container.paintTree(&target, *container.getRect(), true, true, false);
    }
    static bool saveShot(const AM_Context& c, const std::string& name)
    {
        // The pictures are for looking at. The tests check that writing succeeded, and do not
        // compare the file with a stored one.
        return qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/" + name + ".png",
                                  c.getPixels(), c.getWidth(), c.getHeight());
    }
};

// ------------------------------------------------------------ the frame

TEST_F(FilterRig, TheFourTypesAreRegisteredAsFiltersNamedAfterTheirType)
{
    for (const char* type : {"StandardFilter", "BumpFilter", "Shadow", "PNoise"})
    {
        const AM_Rect rect{0, 0, 128, 32};
        AM_ViewControl* made = viewMan().createControl(type, &rect);
        ASSERT_NE(dynamic_cast<AM_View_GraphicFilter*>(made), nullptr) << type;
        EXPECT_STREQ(made->getTypeName(), type);
        EXPECT_TRUE(made->hasKind(AM_ViewKind::kFilter));
        EXPECT_EQ(std::string(made->getName()),
                  std::string(type) + " " + std::to_string(made->getNumber()));
        // The control was not added to a parent, so the test has to delete it.
        delete made;
    }
}

TEST_F(FilterRig, ThePaintedContextIsTheTargetOnlyWithPixelsAndTheParentsExactSize)
{
    // The parent lies at 5, 5 while the contexts have no position: width and height alone are
    // compared. One column more, 41 instead of 40, is enough to turn a context down.
    TestContext parentBuffer(40, 30);
    Holder& parent = holder({5, 5, 40, 30}, &parentBuffer);
    auto& standard = filter<AM_View_StandardFilter>(parent, "StandardFilter");
    auto& bump = filter<AM_View_BumpFilter>(parent, "BumpFilter");
    TestContext sameSize(40, 30);
    TestContext otherSize(41, 30);
    TestContext noPixels;
    EXPECT_EQ(standard.chooseTarget(&sameSize, false), &sameSize);
    EXPECT_EQ(standard.chooseTarget(&otherSize, false), &parentBuffer);
    EXPECT_EQ(standard.chooseTarget(&noPixels, false), &parentBuffer);
    // With the second argument true, even a context of the right size is passed over for the
    // parent's buffer.
    EXPECT_EQ(bump.chooseTarget(&sameSize, true), &parentBuffer);
    parent.buffer = nullptr;
    // With an unsuitable context and no parent buffer there is nothing left to work on, and the
    // answer is null rather than the context that was turned down.
    EXPECT_EQ(standard.chooseTarget(&otherSize, false), nullptr);
    // The area is the parent's rectangle with its origin, not the 128 by 32 of the filter.
    EXPECT_EQ(standard.getFilterArea(), *parent.getRect());
}

TEST_F(FilterRig, FiltersLogTheirWorkAndSkipItInEditModeOrWithoutPixels)
{
    TestContext parentBuffer(40, 30);
    Holder& parent = holder({0, 0, 40, 30}, &parentBuffer);
    auto& standard = filter<AM_View_StandardFilter>(parent, "StandardFilter");
    standard.alpha = 0.5f;
    parentBuffer.fill(0xFF808080u);
    // Its 10 by 10 pixels do not match the 40 by 30 parent, so painting into it sends the filter
    // to the parent's buffer, where the test looks for the effect.
    TestContext elsewhere(10, 10);
    {
        LogCapture log;
        standard.paintTree(&elsewhere, {0, 0, 40, 30}, true, false, false);
        EXPECT_TRUE(log.contains("start standard"));
        EXPECT_TRUE(log.contains("finish standard"));
        // The expected value comes from the same fade() on a single pixel, so the test checks that
        // the filter faded once by 0.5 without fixing how fade() rounds.
        TestContext faded(1, 1);
        faded.fill(0xFF808080u);
        faded.fade(0.5f);
        EXPECT_EQ(pixel(parentBuffer, 3, 3), pixel(faded, 0, 0)) << "the parent's buffer faded";
    }
    // The first paint changed the buffer in place; it is filled afresh so that an unchanged pixel
    // proves the filter did nothing this time.
    parentBuffer.fill(0xFF808080u);
    standard.setEditMode(true);
    {
        LogCapture log;
        standard.paintTree(&elsewhere, {0, 0, 40, 30}, true, false, false);
        EXPECT_FALSE(log.contains("start standard"));
        EXPECT_EQ(pixel(parentBuffer, 3, 3), (std::vector<int>{128, 128, 128, 255}));
    }
    standard.setEditMode(false);
    // A context without pixels, as opposed to a null one: the parent does return a buffer, yet the
    // filters have to treat it as no target.
    TestContext empty;
    parent.buffer = &empty;
    // The shadow is left out, since it words its message differently; its line is checked in the
    // test for an alpha of zero.
    for (const auto& [type, line] :
         std::vector<std::pair<const char*, const char*>>{{"StandardFilter", "Standard on NULL"},
                                                          {"BumpFilter", "Bump on NULL"},
                                                          {"PNoise", "Perlin on NULL"}})
    {
        auto& made = filter<AM_View_GraphicFilter>(parent, type);
        LogCapture log;
        made.paintTree(&elsewhere, {0, 0, 40, 30}, true, false, false);
        EXPECT_TRUE(log.contains(line)) << type;
        EXPECT_FALSE(log.contains("start ")) << type;
    }
}

// ------------------------------------------------------ the standard filter

TEST_F(FilterRig, TheStandardFilterRunsOnlyTheStepsAwayFromNeutralInOrder)
{
    FilterRecorder buffer(60, 40);
    Holder& parent = holder({0, 0, 60, 40}, &buffer);
    auto& standard = filter<AM_View_StandardFilter>(parent, "StandardFilter");
    // The buffer has exactly the parent's size, so it is the target itself and the recorder sees
    // the filter's calls directly.
    standard.paintTree(&buffer, {0, 0, 60, 40}, true, false, false);
    EXPECT_TRUE(buffer.calls.empty()) << "neutral values and no overlay colour do nothing";

    // Moves the filter off the origin to show which numbers follow its own position and which
    // follow the parent. The noise seed 3007 agrees with 3 * 1000 + 7, while the overlay still
    // reaches 60, 40, the parent's far corner.
    standard.setRectDirect({7, 3, 128, 32});
    standard.alpha = 0.5f;
    standard.brightness = 0.25f;
    standard.gamma = 1.5f;
    standard.gauss = 2.0f;
    standard.noise = 0.5f;
    standard.hue = 0.5f;
    standard.saturation = -0.5f;
    // The overlay step needs a colour in slot 0; the first paint, without one, made no fill.
    auto* overlay = new AM_Colour(&viewMan(), "filter overlay", 0x10203040u);
    viewMan().addColour(overlay);
    standard.setColour(overlay, 0);
    standard.paintTree(&buffer, {0, 0, 60, 40}, true, false, false);
    // Hue is given as a part of a full turn and arrives in degrees: 0.5 becomes 180. Saturation
    // goes through unscaled. The fade comes last and so takes in the overlay as well. Changing the
    // order of the steps changes the picture even where the values stay the same.
    const std::vector<std::string> expected = {
        "brightnessContrast 0.25 0", "applyGamma 1.5",      "gaussianBlur 2", "addNoise 0.5 3007",
        "adjustHSV 180 -0.5 0",      "fillPolygon 4 60 40", "fade 0.5"};
    EXPECT_EQ(buffer.calls, expected);
}

// Hue, saturation and value shift what was painted and leave a neutral
// value neutral: a hue turn keeps white white, a value shift darkens white
// to grey without colouring it.
TEST_F(FilterRig, TheStandardFiltersHsvShiftsKeepWhatTheyDoNotMove)
{
    struct Case
    {
        float hue, saturation, value;
        std::vector<int> red, white; // blue, green, red, alpha
    };
    // A quarter turn takes red to 90 degrees, halfway between yellow and green: full green, half
    // red, no blue. A value shift of -0.5 halves 255 to 128. Taking away all saturation turns red
    // white, not grey, because its value, the largest channel, stays at 255.
    const Case cases[] = {
        {0.25f, 0.0f, 0.0f, {0, 255, 128, 255}, {255, 255, 255, 255}},
        {0.0f, 0.0f, -0.5f, {0, 0, 128, 255}, {128, 128, 128, 255}},
        {0.0f, -1.0f, 0.0f, {255, 255, 255, 255}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.hue) + " " + std::to_string(c.saturation) + " " +
                     std::to_string(c.value));
        AM_View_Pane& scene = pane({0, 0, 40, 20});
        square(scene, {0, 0, 20, 20}, 0xFF0000FFu);
        square(scene, {20, 0, 20, 20}, 0xFFFFFFFFu);
        auto& standard = filter<AM_View_StandardFilter>(scene, "StandardFilter");
        standard.hue = c.hue;
        standard.saturation = c.saturation;
        standard.value = c.value;
        AM_AGG_Context target(40, 20);
        paint(scene, target);
        // The columns 10 and 30 are the middles of the two squares, each 20 wide, well away from
        // the edge they share.
        for (const auto& [x, expected] : {std::pair{10, c.red}, {30, c.white}})
        {
            const std::vector<int> got = pixel(target, x, 10);
            for (size_t b = 0; b < 4; ++b)
                EXPECT_NEAR(got[b], expected[b], 2) << "x " << x << " byte " << b;
        }
    }
}

// The Gaussian radius is a length of the skin: at 150 and 200 % the blur of
// a pane's buffer (device pixels) spreads as far as at 100 %.
TEST_F(FilterRig, TheStandardFiltersBlurSpreadsAsFarAtEveryEditorScale)
{
    std::vector<std::vector<int>> rows;
    for (const float scale : {1.0f, 1.5f, 2.0f})
    {
        // The editor's scale and the target's scale are set to the same number in each round;
        // otherwise the pane's buffer and the target would not match pixel for pixel.
        viewMan().setScale(scale);
        AM_View_Pane& scene = pane({0, 0, 64, 16});
        square(scene, {20, 0, 24, 16}, 0xFFFFFFFFu);
        filter<AM_View_StandardFilter>(scene, "StandardFilter").gauss = 5.0f;
        AM_AGG_Context target(static_cast<int>(64 * scale), static_cast<int>(16 * scale));
        target.setScale(scale);
        paint(scene, target);
        // Alpha is the byte to measure, as the pane is transparent outside the square. Row 8 is
        // half of its height, so the upper and lower ends have the least influence.
        rows.push_back(unitRow(target, scale, 8, 3));
    }
    // The square starts at 20, so unit 18 is covered by the blur alone. Without this check, rows
    // that were not blurred at all would agree at every scale and the test would still pass.
    ASSERT_GT(rows[0][18], 0) << "the blur reaches past the edge";
    for (size_t i = 1; i < rows.size(); ++i)
        for (size_t x = 0; x < rows[0].size(); ++x)
            EXPECT_NEAR(rows[i][x], rows[0][x], 12) << "scale " << i << " x " << x;
}

TEST_F(FilterRig, ABlendModeOfSelectedKeepsTheContextsModeForTheOverlay)
{
    FilterRecorder buffer(20, 20);
    Holder& parent = holder({0, 0, 20, 20}, &buffer);
    auto& standard = filter<AM_View_StandardFilter>(parent, "StandardFilter");
    auto* overlay = new AM_Colour(&viewMan(), "filter overlay", 0x10203040u);
    viewMan().addColour(overlay);
    standard.setColour(overlay, 0);
    standard.setProperty("Colour BlendMode", 0, "selected");
    // A mode other than the 4 that the filter used in the test of its steps, so the recorded 9 can
    // come from the context alone.
    buffer.setBlendMode(9);
    LogCapture log;
    standard.paintTree(&buffer, {0, 0, 20, 20}, true, false, false);
    EXPECT_EQ(buffer.calls, (std::vector<std::string>{"fillPolygon 9 20 20"}));
    // The mode also has to be unchanged after the paint, since later drawing into the same context
    // depends on it.
    EXPECT_EQ(buffer.getBlendMode(), 9);
    EXPECT_TRUE(log.contains("useContext->originX "));
}

TEST_F(FilterRig, TheNoiseGrainFollowsTheFiltersOwnPosition)
{
    TestContext buffer(16, 16);
    Holder& parent = holder({0, 0, 16, 16}, &buffer);
    auto& standard = filter<AM_View_StandardFilter>(parent, "StandardFilter");
    standard.noise = 0.5f;
    // Moves the filter, paints over a fresh grey and returns a copy of the bytes. The copy is
    // needed because the next run writes into the same buffer. The filtered area stays the
    // parent's, so a difference between runs comes from the grain and not from a shifted area.
    const auto grain = [&](const AM_Rect& at)
    {
        standard.setRectDirect(at);
        buffer.fill(0xFF808080u);
        standard.paintTree(&buffer, {0, 0, 16, 16}, true, false, false);
        return std::vector<uint8_t>(buffer.getPixels(), buffer.getPixels() + size_t{16} * 16 * 4);
    };
    const auto first = grain({2, 3, 10, 10});
    EXPECT_EQ(grain({2, 3, 10, 10}), first);
    EXPECT_NE(grain({3, 3, 10, 10}), first);
}

// ------------------------------------------------------------- the bump

TEST_F(FilterRig, ABumpOverAFlatWhitePaneLowersEveryInteriorChannelByOne)
{
    AM_View_Pane& flat = pane({0, 0, 32, 32});
    square(flat, {0, 0, 32, 32}, 0xFFFFFFFFu);
    filter<AM_View_BumpFilter>(flat, "BumpFilter");
    AM_AGG_Context target(32, 32);
    paint(flat, target);
    // The outermost rows and columns are left out: the claim is about pixels with neighbours on
    // all sides. A drop from 255 to 254 is what (255 * 255 + 127) >> 8 gives, and alpha is lowered
    // along with the colours.
    for (int y = 1; y < 31; ++y)
        for (int x = 1; x < 31; ++x)
            ASSERT_EQ(pixel(target, x, y), (std::vector<int>{254, 254, 254, 254})) << x << "," << y;
}

TEST_F(FilterRig, TheBumpLightsTheUpperLeftEdgesAndShadesTheLowerRightOnes)
{
    // The pixels are written directly, with the width 32 as stride. The square covers 10 to 19
    // both ways, in a grey of 127 with full alpha; everything else starts transparent.
    TestContext c(32, 32);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            for (int b = 0; b < 4; ++b)
                c.getPixels()[(y * 32 + x) * 4 + b] = b == 3 ? 255 : 127;
    // Built on the stack without a parent: applyBump() is given its context, so no choice of
    // target takes place.
    AM_View_BumpFilter bump(&viewMan(), {0, 0, 32, 32});
    bump.applyBump(&c);
    EXPECT_TRUE(saveShot(c, "bump_square"));
    // Column 9 is the last one before the square. Colours are stored multiplied by their alpha, so
    // white at partial strength has colour bytes equal to its alpha, and black, on the other side,
    // has colour bytes of 0.
    const std::vector<int> lit = pixel(c, 9, 14);
    EXPECT_GT(lit[3], 0) << "white laid over the transparent pixel left of the edge";
    EXPECT_EQ(lit[0], lit[3]);
    const std::vector<int> shaded = pixel(c, 20, 14);
    EXPECT_GT(shaded[3], 0) << "black laid over the transparent pixel right of the edge";
    EXPECT_EQ(shaded[0], 0);
    // Inside the square the neighbours are equal and no edge is lit. The arithmetic keeps 127, as
    // (127 * 255 + 127) >> 8 is exactly 127, but takes the alpha from 255 to 254.
    EXPECT_EQ(pixel(c, 14, 14), (std::vector<int>{127, 127, 127, 254})) << "flat: 127 stays";
    EXPECT_EQ(pixel(c, 2, 2), (std::vector<int>{0, 0, 0, 0}));
}

// ------------------------------------------------------------ the shadow

TEST_F(FilterRig, AHardDropShadowFallsDownAndRightOfTheSquare)
{
    AM_View_Pane& scene = pane({0, 0, 64, 64});
    square(scene, {10, 10, 20, 20}, 0xFFFFFFFFu);
    auto& shadow = filter<AM_View_Shadow>(scene, "Shadow");
    shadow.blur = 0.0f;
    shadow.alpha = 1.0f;
    AM_AGG_Context target(64, 64);
    LogCapture log;
    paint(scene, target);
    EXPECT_TRUE(saveShot(target, "shadow_square"));
    // The square covers 10 to 29 and its shadow, moved by 2, covers 12 to 31. Columns and rows 30
    // and 31 therefore show the shadow alone.
    for (int y : {30, 31})
        for (int x : {30, 31})
            EXPECT_EQ(pixel(target, x, y), (std::vector<int>{0, 0, 0, 254})) << x << "," << y;
    // A shadow falling the wrong way, up and left, would cover 8 to 27 and so reach this pixel.
    EXPECT_EQ(pixel(target, 8, 8)[3], 0);
    // Square and shadow overlap here; the square has to stay on top at full strength.
    EXPECT_EQ(pixel(target, 15, 15), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_TRUE(log.contains("painting Shadow -2 -2"));
    EXPECT_TRUE(log.contains("done painting Shadow 64 64"));
}

// A pane's buffer holds device pixels at the editor's scale: the shadow's
// distance and softness and the reach of its shade are lengths of the
// skin, so that the picture at 150 or 200 % is the one at 100 %, larger
// (the shadow no longer hugs the square at half its distance, half as soft).
TEST_F(FilterRig, TheShadowKeepsItsDistanceAndSoftnessAtEveryEditorScale)
{
    struct Case
    {
        float blur;
        float distance;
        float depth; // above 0: the shade alone, measured in the blue byte
    };
    // In order: a hard shadow at a distance, a soft one at a distance, a soft one right under the
    // square, and the shade with no drop shadow. Each isolates one length that has to grow with
    // the scale.
    for (const Case c : {Case{0.0f, 4.0f, 0.0f}, Case{0.6f, 2.0f, 0.0f}, Case{0.3f, 0.0f, 0.0f},
                         Case{0.0f, 0.0f, 0.6f}})
    {
        // The drop shadow is seen in the alpha of pixels that were transparent. The shade darkens
        // the white square itself, so a colour byte is read for it.
        const int byte = c.depth > 0.0f ? 0 : 3;
        // The byte along the row through the square's middle.
        std::vector<std::vector<int>> rows;
        for (const float scale : {1.0f, 1.5f, 2.0f})
        {
            viewMan().setScale(scale);
            AM_View_Pane& scene = pane({0, 0, 64, 64});
            square(scene, {10, 10, 20, 20}, 0xFFFFFFFFu);
            auto& shadow = filter<AM_View_Shadow>(scene, "Shadow");
            shadow.angle = 90.0f; // to the left of the light: the shadow falls right
            shadow.blur = c.blur;
            shadow.distance = c.distance;
            // An alpha of 0 switches off the drop shadow and a shade of 0 switches off the shade,
            // so a case measures one of them without the other.
            shadow.alpha = c.depth > 0.0f ? 0.0f : 1.0f;
            shadow.shade = c.depth > 0.0f ? 1.0f : 0.0f;
            shadow.depth = c.depth;
            shadow.softness = 0.5f;
            const int side = static_cast<int>(64 * scale);
            AM_AGG_Context target(side, side);
            target.setScale(scale);
            paint(scene, target);
            if (scale == 2.0f && c.blur > 0.5f)
            {
                EXPECT_TRUE(saveShot(target, "shadow_square_200"));
            }
            rows.push_back(unitRow(target, scale, 20, byte));
        }
        for (size_t i = 1; i < rows.size(); ++i)
        {
            for (int x = 0; x < 64; ++x)
            {
                // The hard shadow has to match exactly: its edges fall on whole pixels at each
                // scale, a distance of 4 becoming 6 at 1.5 and 8 at 2. Blurred edges are sampled
                // at other points at each scale, so those cases get a tolerance of 24.
                EXPECT_NEAR(rows[i][x], rows[0][x], c.blur > 0.0f || c.depth > 0.0f ? 24 : 0)
                    << "blur " << c.blur << " distance " << c.distance << " depth " << c.depth
                    << " scale " << i << " x " << x;
            }
        }
    }
}

TEST_F(FilterRig, TheDropShadowOffsetFollowsTheAngleAndDistance)
{
    struct Case
    {
        float angle, distance;
        const char* line;
    };
    // The logged pair is where the shadow is taken from, relative to the pixel being painted:
    // minus distance times sine for x, minus distance times cosine for y, rounded. For 45 degrees
    // and 3 that is -2.12 both ways, hence -2 -2. The shadow itself falls the opposite way.
    const Case cases[] = {{45, 3, "painting Shadow -2 -2"},
                          {0, 4, "painting Shadow 0 -4"},
                          {90, 5, "painting Shadow -5 0"},
                          {180, 2, "painting Shadow 0 2"},
                          {270, 3, "painting Shadow 3 0"}};
    TestContext c(16, 16);
    for (const Case& row : cases)
    {
        AM_View_Shadow shadow(&viewMan(), {0, 0, 16, 16});
        shadow.angle = row.angle;
        shadow.distance = row.distance;
        LogCapture log;
        shadow.paintShadow(&c, {0, 0, 16, 16});
        EXPECT_TRUE(log.contains(row.line)) << row.angle << ": " << log.text();
    }
}

TEST_F(FilterRig, AnAngleOfZeroTakesTheShadowFromTheRowsAbove)
{
    TestContext c(16, 16);
    // Marks row 2 alone, in alpha and with no colour, so a row that turns up elsewhere has to be
    // its shadow.
    for (int x = 0; x < 16; ++x)
        c.getPixels()[(2 * 16 + x) * 4 + 3] = 200;
    AM_View_Shadow shadow(&viewMan(), {0, 0, 16, 16});
    shadow.angle = 0.0f;
    shadow.distance = 3.0f;
    shadow.blur = 0.0f;
    shadow.alpha = 1.0f;
    shadow.paintShadow(&c, {0, 0, 16, 16});
    // The offset is 0, -3, so row 5 reads row 2. Its alpha of 200 comes out as 51127 >> 8, which
    // is 199. The rows on either side stay empty: without blur the shadow is as sharp as its
    // source.
    EXPECT_EQ(c.alphaAt(5, 5), ((200 * 255 + 127) >> 8));
    EXPECT_EQ(c.alphaAt(5, 4), 0);
    EXPECT_EQ(c.alphaAt(5, 6), 0);
}

TEST_F(FilterRig, ABlurredShadowWithoutDistanceSpreadsOnEverySide)
{
    TestContext c(32, 32);
    for (int y = 12; y < 20; ++y)
        for (int x = 12; x < 20; ++x)
            c.getPixels()[(y * 32 + x) * 4 + 3] = 255;
    AM_View_Shadow shadow(&viewMan(), {0, 0, 32, 32});
    shadow.distance = 0.0f;
    shadow.blur = 0.5f;
    shadow.alpha = 1.0f;
    shadow.paintShadow(&c, {0, 0, 32, 32});
    // The square covers 12 to 19, so these points lie two pixels outside its left, right, upper
    // and lower edges. With a distance of 0, blur is the one thing that can bring shadow there.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{10, 15}, {21, 15}, {15, 10}, {15, 21}})
        EXPECT_GT(c.alphaAt(x, y), 0) << x << "," << y;
    EXPECT_EQ(c.alphaAt(0, 0), 0);
}

TEST_F(FilterRig, AnAlphaOfZeroLeavesNoDropShadowAndNoPixelsLogsTheLine)
{
    TestContext c(16, 16);
    c.getPixels()[(8 * 16 + 8) * 4 + 3] = 255;
    // A full copy, so that a change to any byte is noticed, not just one near the marked pixel.
    const std::vector<uint8_t> before(c.getPixels(), c.getPixels() + size_t{16} * 16 * 4);
    AM_View_Shadow shadow(&viewMan(), {0, 0, 16, 16});
    shadow.alpha = 0.0f;
    {
        LogCapture log;
        shadow.paintShadow(&c, {0, 0, 16, 16});
        EXPECT_FALSE(log.contains("painting Shadow"));
    }
    EXPECT_EQ(std::vector<uint8_t>(c.getPixels(), c.getPixels() + size_t{16} * 16 * 4), before);
    TestContext empty;
    LogCapture log;
    // The alpha is still 0 here: the missing pixels are reported even when there would be no drop
    // shadow to paint.
    shadow.paintShadow(&empty, {0, 0, 16, 16});
    EXPECT_TRUE(log.contains("AM_View_Shadow::paintShadow without OffScreenContext"));
}

TEST_F(FilterRig, FiltersInAPaneWithoutAreaDoNothing)
{
    // A pane dragged to no width or height in the skin editor keeps a
    // buffer without pixels to walk; its filters leave it alone.
    for (AM_Rect r : {AM_Rect{10, 10, 0, 40}, AM_Rect{10, 10, 40, 0}, AM_Rect{10, 10, 0.5f, 40}})
    {
        // The third rectangle is half a unit wide: it has an area on paper but not a whole pixel,
        // a case that a plain test for zero would miss.
        AM_View_Pane& flat = pane(r);
        auto& shadow = filter<AM_View_Shadow>(flat, "Shadow");
        // Highlight and shade are turned on so that the passes which use the mask are asked for as
        // well; the mask has to stay empty all the same.
        shadow.highLight = 1.0f;
        shadow.shade = 1.0f;
        filter<AM_View_BumpFilter>(flat, "BumpFilter");
        filter<AM_View_PNoise>(flat, "PNoise");
        filter<AM_View_StandardFilter>(flat, "StandardFilter").gauss = 4.0f;
        AM_AGG_Context target(100, 100);
        paint(flat, target);
        EXPECT_TRUE(shadow.getMask().empty());
        const uint8_t* p = target.getPixels();
        EXPECT_TRUE(std::all_of(p, p + 100 * 100 * 4, [](uint8_t b) { return b == 0; }));
        // Hides the pane before the next one is added, as the panes of all rounds stay under the
        // root view.
        flat.showForLayer(false, kAllLayers, false);
    }
}

TEST_F(FilterRig, AHighlightBelowOneAddsNoPaintButItsArithmeticLowersBytesOfHalfAndMore)
{
    TestContext c(8, 8);
    c.fill(0x80808080u);
    // Byte 3 is the alpha of the pixel at 0, 0; the pixel checked at the end is a different one.
    c.getPixels()[3] = 127;
    AM_View_Shadow shadow(&viewMan(), {0, 0, 8, 8});
    shadow.alpha = 0.0f;
    shadow.highLight = 0.5f;
    shadow.depth = 1.0f; // smears every byte to 0: the mask is below 255 everywhere
    LogCapture log;
    shadow.paintShadow(&c, {0, 0, 8, 8});
    EXPECT_TRUE(log.contains("h/v "));
    EXPECT_TRUE(log.contains("done painting Highlight 8 8"));
    // The value 128 becomes (128 * 255 + 127) >> 8 = 32767 >> 8 = 127. With this arithmetic bytes
    // up to 127 keep their value and those from 128 up lose one, which is the lowering the test's
    // name speaks of.
    EXPECT_EQ(c.at(3, 3), (std::vector<int>{127, 127, 127, 127}));
}

TEST_F(FilterRig, HighlightAndShadeBrightenTheLitEdgeAndDarkenTheOther)
{
    TestContext c(48, 48);
    for (int y = 12; y < 36; ++y)
        for (int x = 12; x < 36; ++x)
            for (int b = 0; b < 4; ++b)
                c.getPixels()[(y * 48 + x) * 4 + b] = b == 3 ? 255 : 128;
    AM_View_Shadow shadow(&viewMan(), {0, 0, 48, 48});
    // No drop shadow, so whatever changes inside the square comes from the highlight or the shade.
    shadow.alpha = 0.0f;
    shadow.highLight = 2.0f;
    shadow.shade = 2.0f;
    shadow.depth = 0.5f;
    shadow.softness = 0.5f;
    shadow.paintShadow(&c, {0, 0, 48, 48});
    EXPECT_TRUE(saveShot(c, "shadow_edges"));
    // The square covers 12 to 35, so 12, 12 and 35, 35 are its own corner pixels. The red byte
    // stands for all three colours, which start out equal at 128.
    const int upperLeft = c.at(12, 12)[2];
    const int lowerRight = c.at(35, 35)[2];
    EXPECT_GT(upperLeft, 128) << "the highlight lies on the edge towards the light";
    EXPECT_LT(lowerRight, 128) << "the shade on the edge away from it";
}

// ------------------------------------------------------------- the noise

TEST_F(FilterRig, NoiseIsZeroOnTheLatticeAndTheOctavesAddAtFallingScale)
{
    // Gradient noise is 0 where both coordinates are whole numbers, and -3 shows that this holds
    // below zero too. A zoom that lands each pixel on the lattice would therefore paint no
    // pattern.
    for (double v : {0.0, 1.0, 7.0, -3.0})
        EXPECT_EQ(AM_View_PNoise::noise2(v, v), 0.0) << v;
    const double x = 0.37;
    const double y = 0.61;
    EXPECT_NE(AM_View_PNoise::noise2(x, y), 0.0);
    // With one octave the divisor 5 and the factor 7 have no say, as they come in from the second
    // octave on.
    EXPECT_EQ(AM_View_PNoise::perlinNoise2D(x, y, 5, 7, 1), AM_View_PNoise::noise2(x, y));
    // The second octave samples at three times the coordinates and counts half: the fourth
    // argument multiplies the frequency, the third divides the amplitude.
    EXPECT_NEAR(AM_View_PNoise::perlinNoise2D(x, y, 2, 3, 2),
                AM_View_PNoise::noise2(x, y) + AM_View_PNoise::noise2(3 * x, 3 * y) / 2, 1e-12);
    EXPECT_EQ(AM_View_PNoise::perlinNoise2D(x, y, 2, 2, 0), 0.0);
    for (int i = 0; i < 50; ++i)
        EXPECT_LE(std::fabs(AM_View_PNoise::noise2(i * 0.173, i * 0.311)), 1.0);
}

TEST_F(FilterRig, GreyNoiseKeepsTheShapeAndZoomZeroGivesBlack)
{
    TestContext c(64, 32);
    // Three stripes: columns 0 to 7 transparent, 8 to 35 opaque, 36 to 63 at an alpha of 128. The
    // noise has to leave the three alphas as they are.
    for (int y = 0; y < 32; ++y)
        for (int x = 8; x < 64; ++x)
            c.getPixels()[(y * 64 + x) * 4 + 3] = x < 36 ? 255 : 128;
    AM_View_PNoise noise(&viewMan(), {0, 0, 64, 32});
    noise.paintNoise(&c, 4.0f, 4.0f, 2.0f, 2.0f, 4);
    EXPECT_TRUE(saveShot(c, "pnoise_grey"));
    int lo = 255;
    int hi = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const std::vector<int> p = c.at(x, y);
            ASSERT_EQ(p[0], p[1]);
            ASSERT_EQ(p[1], p[2]);
            // A colour byte above its alpha would not be a valid premultiplied pixel, so the grey
            // has to be scaled down in the half transparent stripe.
            ASSERT_LE(p[0], p[3]);
            ASSERT_EQ(p[3], x < 8 ? 0 : (x < 36 ? 255 : 128));
            // The range is taken from the opaque stripe alone; in the others the alpha holds the
            // grey down and would falsify the darkest value.
            if (p[3] == 255)
            {
                lo = std::min(lo, p[0]);
                hi = std::max(hi, p[0]);
            }
        }
    EXPECT_LT(lo, 60);
    EXPECT_GT(hi, 200);
    // Paints over the result of the first call. The old grey has to be replaced, not mixed in,
    // while the alpha of 255 stays.
    noise.paintNoise(&c, 0.0f, 0.0f, 2.0f, 2.0f, 8);
    EXPECT_EQ(c.at(20, 10), (std::vector<int>{0, 0, 0, 255}));
}

// A skin written by hand may name any number of octaves: the paint sums at
// most the nine the inspector offers, rather than holding the editor.
TEST_F(FilterRig, OctavesPastTheInspectorsRangePaintAsItsEnds)
{
    // Paints a white square through the noise with the given octaves and returns the bytes. The
    // count goes in as text through the property, the way a skin sets it, so whatever limits it
    // there or in the paint is part of the test.
    auto painted = [&](const char* octaves)
    {
        AM_View_Pane& scene = pane({0, 0, 16, 16});
        square(scene, {0, 0, 16, 16}, 0xFFFFFFFFu);
        auto& noise = filter<AM_View_PNoise>(scene, "PNoise");
        noise.setProperty("Octaves", 0, octaves);
        noise.zoomX = noise.zoomY = 3.0f;
        AM_AGG_Context target(16, 16);
        paint(scene, target);
        scene.showForLayer(false, kAllLayers, false);
        return std::vector<uint8_t>(target.getPixels(), target.getPixels() + 16 * 16 * 4);
    };
    EXPECT_EQ(painted("1000000"), painted("9"));
    EXPECT_EQ(painted("-5"), painted("1"));
    // Shows that the count matters at all: if the property were ignored, the two comparisons above
    // would hold just the same.
    EXPECT_NE(painted("9"), painted("1"));
}

// The inspector lets Alpha, the divisor from one octave's amplitude to the
// next, go down to 0. There the octaves after the first have no finite
// amplitude: the pattern is the one a divisor just above 0 paints (the
// finest octave, the renderings scaling the amplitude away), not one flat
// grey.
TEST_F(FilterRig, AnAlphaOfZeroPaintsThePatternOfADivisorJustAboveIt)
{
    // As in the octave test, but with the divisor varied and four octaves, so that three of them
    // depend on it. One byte per pixel is enough, because this rendering is grey.
    auto painted = [&](const char* alpha)
    {
        AM_View_Pane& scene = pane({0, 0, 32, 32});
        square(scene, {0, 0, 32, 32}, 0xFFFFFFFFu);
        auto& noise = filter<AM_View_PNoise>(scene, "PNoise");
        noise.setProperty("Alpha", 0, alpha);
        noise.setProperty("Octaves", 0, "4");
        AM_AGG_Context target(32, 32);
        paint(scene, target);
        scene.showForLayer(false, kAllLayers, false);
        std::vector<int> greys;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                greys.push_back(pixel(target, x, y)[0]);
        return greys;
    };
    const std::vector<int> zero = painted("0");
    const std::vector<int> near = painted("0.001");
    // Both ends of the grey range have to be reached. A flat grey would fail here, even if it
    // happened to lie close to the other picture.
    EXPECT_LT(*std::min_element(zero.begin(), zero.end()), 60);
    EXPECT_GT(*std::max_element(zero.begin(), zero.end()), 200);
    // With a divisor of 0.001 each octave is a thousand times stronger than the one before, so the
    // fourth outweighs the third by 1000 to 1. Once scaled to 255 greys, the rest is less than one
    // step, which the tolerance of 2 covers.
    for (size_t k = 0; k < zero.size(); ++k)
        ASSERT_NEAR(zero[k], near[k], 2) << "pixel " << k;
}

TEST_F(FilterRig, TheGradientRenderingTakesItsColoursScaledByThePixelsAlpha)
{
    AM_View_Pane& scene = pane({0, 0, 48, 48});
    square(scene, {8, 8, 32, 32}, 0xFFFFFFFFu);
    auto& noise = filter<AM_View_PNoise>(scene, "PNoise");
    // The gradient's own colour is opaque blue, and the stop added below, at location 1, is an
    // orange with full red and no blue. The two ends can therefore be told apart by one byte each.
    auto* gradient = new AM_Colour(&viewMan(), "GRADIENT", 0x0000FFFFu);
    auto* stop = new AM_Colour(&viewMan(), "noise end", 0xFF8000FFu);
    // The colour is marked as an element and given its place before it is added to the gradient;
    // the gradient is complete before it goes into the filter's slot 0.
    stop->setElement(true);
    stop->setLocation(1.0f);
    gradient->addElement(stop);
    viewMan().addColour(gradient);
    noise.setColour(gradient, 0);
    noise.zoomX = noise.zoomY = 3.0f;
    AM_AGG_Context target(48, 48);
    LogCapture log;
    paint(scene, target);
    EXPECT_TRUE(saveShot(target, "pnoise_gradient"));
    EXPECT_TRUE(log.contains("start perlin"));
    // Outside the square the pane is transparent, and scaling by an alpha of 0 leaves nothing of
    // the gradient there.
    EXPECT_EQ(pixel(target, 2, 2), (std::vector<int>{0, 0, 0, 0}));
    bool red = false;
    bool blue = false;
    for (int y = 8; y < 40; ++y)
        for (int x = 8; x < 40; ++x)
        {
            const std::vector<int> p = pixel(target, x, y);
            ASSERT_EQ(p[3], 254) << "opaque gradient bytes scaled by an alpha of 255";
            // Red above 200 is found towards the orange end and blue above 200 towards the blue
            // end. Both have to occur, which shows that the noise runs across the gradient and
            // does not stay near one colour.
            red = red || p[2] > 200;
            blue = blue || p[0] > 200;
        }
    EXPECT_TRUE(red && blue);
}

// ------------------------------------------------------ the skin round trip

TEST_F(FilterRig, ValuesEqualToTheDescriptorDefaultSurviveASkinRoundTrip)
{
    struct Case
    {
        const char* type;
        const char* property;
        const char* value;
    };
    // Each value equals the descriptor's default but not what a new control starts with. A writer
    // that left out defaults would lose it, and the control read back would fall back to its
    // initial value.
    const Case cases[] = {{"StandardFilter", "Colour BlendMode", "selected"},
                          {"BumpFilter", "highLight", "0.5"},
                          {"BumpFilter", "shade", "0.5"},
                          {"Shadow", "inside", "YES"},
                          {"Shadow", "depth", "0.5"},
                          {"Shadow", "softness", "0.5"}};
    for (const Case& row : cases)
    {
        const AM_Rect rect{0, 0, 128, 32};
        AM_ViewControl* written = viewMan().createControl(row.type, &rect);
        written->setProperty(row.property, 0, row.value);
        std::string script;
        written->outputProperties(&script);
        const std::string line = std::string("name='") + row.property + "'";
        ASSERT_NE(script.find(line), std::string::npos) << row.type << " " << row.property;
        AM_ViewControl* read = viewMan().createControl(row.type, &rect);
        // The value is searched from the name onwards, so that another property's value is not
        // picked up. The 7 is the length of value=' and moves past the opening quote; the text
        // runs to the next quote.
        const size_t at = script.find(line);
        const size_t valueAt = script.find("value='", at) + 7;
        read->setProperty(row.property, 0,
                          script.substr(valueAt, script.find('\'', valueAt) - valueAt).c_str());
        std::string again;
        // Writing the second control out again checks that the value was taken over: had it been
        // ignored on reading, the property would be expected to be missing here.
        read->outputProperties(&again);
        EXPECT_NE(again.find(line), std::string::npos) << row.type << " " << row.property;
        // Neither control was given a parent, so both are deleted here.
        delete written;
        delete read;
    }
}

} // namespace
