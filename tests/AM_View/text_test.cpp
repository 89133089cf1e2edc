// Text of the window context: the font choice, loading and reloading, sizes
// and the pen, glyphs drawn as outlines or monochrome bitmaps, and what
// happens without a font or a glyph.
#include "AM_View/AM_AGG_ViewGraphic.h"
#include "AM_View/SystemFontFolders.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace
{

using qxr_test::LogCapture;

// A skin whose "Fonts" folder holds DejaVu Sans as "Vera.ttf", and no
// system font "l_10646.ttf" anywhere.
struct FontRig
{
    FontRig()
    {
        std::filesystem::create_directories(fonts);
        std::filesystem::copy_file(QXR_DEJAVU_SANS, fonts + "/Vera.ttf");
        context.setFontFolder(fonts);
    }
    ~FontRig() { context.setFontFolder(""); }
    qxr_test::TempDir dir;
    std::string fonts = dir.file("Fonts");
    qxr_test::SystemFontFolders systemFonts{{dir.file("system")}};
    AM_AGG_Context context{120, 40};
};

int alphaAt(const AM_Context& c, int x, int y)
{
    return c.getPixels()[(static_cast<size_t>(y) * c.getStride() + x) * 4 + 3];
}

TEST(Text, TheDefaultFontIsTheSkinsVera)
{
    FontRig rig;
    rig.context.setFontSize(12.0f);
    LogCapture log;
    EXPECT_GT(rig.context.textWidth("Hi"), 5.0f);
    EXPECT_TRUE(log.contains("using VERA!"));
    EXPECT_TRUE(rig.context.isFontLoaded());
    EXPECT_FLOAT_EQ(rig.context.textWidth(""), 0.0f);
    EXPECT_GT(rig.context.textWidth("WWW"), rig.context.textWidth("iii"));
}

TEST(Text, WithoutAnyFontNothingIsMeasuredOrDrawn)
{
    qxr_test::TempDir empty;
    const qxr_test::SystemFontFolders noSystemFonts;
    AM_AGG_Context context(50, 20);
    context.setFontFolder(empty.path());
    context.setFontSize(10.0f);
    EXPECT_FLOAT_EQ(context.textWidth("Hi"), 0.0f);
    LogCapture log;
    context.drawText("Hi", {0, 0, 50, 20}, 0, 0);
    EXPECT_TRUE(log.contains("No load font, arrrgh!\n")) << log.text();
    context.setFontFolder("");
}

TEST(Text, OutlineChangesReloadOnceAndFontsAreCopiedOnce)
{
    FontRig rig;
    rig.context.setOutlineText(true);
    rig.context.setOutlineText(true);
    EXPECT_EQ(rig.context.fontLoads(), 1);
    rig.context.setOutlineText(false);
    EXPECT_EQ(rig.context.fontLoads(), 2);

    AM_Font font(rig.fonts + "/Vera.ttf");
    rig.context.setFont(&font);
    EXPECT_FALSE(rig.context.isFontLoaded());
    rig.context.setFontSize(10.0f);
    EXPECT_GT(rig.context.textWidth("x"), 0.0f);
    rig.context.setFont(&font); // the same font: nothing happens
    EXPECT_TRUE(rig.context.isFontLoaded());
    rig.context.setFont(nullptr);
    EXPECT_FALSE(rig.context.isFontLoaded());
    rig.context.setFont(&font);
    EXPECT_EQ(font.narrowPathCopies(), 1);
    // A path of any length is kept whole.
    AM_Font deep(rig.dir.path() + "/" + std::string(3000, 'd') + "/Vera.ttf");
    rig.context.setFont(&deep);
    EXPECT_EQ(deep.getNarrowPath().size(), deep.getPath().size());
    EXPECT_FLOAT_EQ(rig.context.textWidth("x"), 0.0f); // no such file
}

TEST(Text, AFontGoneWithItsListIsNeverReadAndANewOneAtItsPlaceIsLoaded)
{
    // The font list is deleted with the last text control and built anew
    // for the next skin, whose fonts may be made where the old ones were.
    FontRig rig;
    std::filesystem::copy_file(QXR_DEJAVU_SANS_MONO, rig.fonts + "/Mono.ttf");
    rig.context.setFontSize(12.0f);
    std::optional<AM_Font> font;
    font.emplace(rig.fonts + "/Vera.ttf");
    rig.context.setFont(&*font);
    const float sans = rig.context.textWidth("iii");
    font.emplace(rig.fonts + "/Mono.ttf");
    rig.context.setFont(&*font);
    EXPECT_GT(rig.context.textWidth("iii"), sans * 1.5f) << "the new font's own file";

    auto gone = std::make_unique<AM_Font>(rig.fonts + "/Vera.ttf");
    rig.context.setFont(gone.get());
    EXPECT_GT(rig.context.textWidth("iii"), 0.0f);
    gone.reset();
    // A change of the text mode reloads the font: from the file the context
    // took, not from the deleted font.
    const bool outline = rig.context.isOutlineText();
    rig.context.setOutlineText(!outline);
    EXPECT_GT(rig.context.textWidth("iii"), 0.0f);
    rig.context.setOutlineText(outline);
    EXPECT_FLOAT_EQ(rig.context.textWidth("iii"), sans);
}

TEST(Text, EngineSizesFollowTheOutlineModeAndTheScale)
{
    FontRig rig;
    rig.context.setScale(1.5f);
    rig.context.setFontSize(9.0f);
    rig.context.setOutlineText(true);
    rig.context.textWidth("a");
    EXPECT_DOUBLE_EQ(rig.context.fontEngineHeight(), 54.0);
    rig.context.textPen("a", {0, 0, 50, 10}, 0, 0);
    EXPECT_DOUBLE_EQ(rig.context.fontEngineHeight(), 54.0);
    rig.context.setOutlineText(false);
    rig.context.textWidth("a");
    EXPECT_DOUBLE_EQ(rig.context.fontEngineHeight(), 13.5);
    rig.context.textPen("a", {0, 0, 50, 10}, 0, 0);
    EXPECT_DOUBLE_EQ(rig.context.fontEngineHeight(), 13.0);
}

TEST(Text, ThePenFollowsTheAlignmentAndTheBaseline)
{
    FontRig rig;
    rig.context.setFontSize(10.0f);
    const float tw = rig.context.textWidth("Hi");
    struct Case
    {
        int align, verticalCentre;
        float x, y;
    };
    const AM_Rect r = {4, 2, 100, 20};
    for (const Case& c : {Case{0, 0, 4, 12}, Case{7, 0, 4, 12},
                          Case{1, 1, std::trunc((100 - std::trunc(tw)) * 0.5f + 4), 17},
                          Case{2, 1, 4 + 100 - std::trunc(tw), 17},
                          // "bottom": the baseline on the rectangle's foot, as
                          // "top" puts it one font size below its top.
                          Case{0, 2, 4, 22}})
    {
        const AM_Point pen = rig.context.textPen("Hi", r, c.align, c.verticalCentre);
        EXPECT_FLOAT_EQ(pen.x, c.x) << c.align;
        EXPECT_FLOAT_EQ(pen.y, c.y) << c.align << " " << c.verticalCentre;
    }
}

TEST(Text, GlyphsAreAntiAliasedOutlinesOrMonochromeBitmaps)
{
    FontRig rig;
    rig.context.setColour(0xFFFFFFFFu);
    rig.context.setFontSize(14.0f);
    rig.context.setOutlineText(true);
    rig.context.drawText("Quintar", {2, 0, 116, 20}, 0, 0);
    rig.context.setOutlineText(false);
    rig.context.drawText("Quintar", {2, 20, 116, 20}, 0, 0);
    int outlinePartial = 0, outlineInked = 0, monoPartial = 0, monoInked = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
        {
            const int a = alphaAt(rig.context, x, y);
            int& partial = y < 20 ? outlinePartial : monoPartial;
            int& inked = y < 20 ? outlineInked : monoInked;
            partial += a > 0 && a < 255;
            inked += a > 0;
        }
    EXPECT_GT(outlineInked, 100);
    EXPECT_GT(outlinePartial, 20);
    EXPECT_GT(monoInked, 100);
    EXPECT_EQ(monoPartial, 0);
}

// A skin designer copies a new font over the one the editor shows (a copy
// cuts the file to nothing, then writes it): glyphs not drawn before still
// come from the font the context loaded, and drawing them never faults.
TEST(Text, AFontFileRewrittenWhileShownKeepsDrawingTheLoadedFont)
{
    FontRig rig;
    const std::string file = rig.fonts + "/Skin.ttf";
    std::filesystem::copy_file(QXR_DEJAVU_SANS, file);
    rig.context.setFontSize(12.0f);
    AM_Font font(file);
    rig.context.setFont(&font);
    ASSERT_GT(rig.context.textWidth("i"), 0.0f);
    ASSERT_TRUE(rig.context.isFontLoaded());
    std::filesystem::resize_file(file, 0);
    const char* const kUnseen = "abcdefghjklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const float width = rig.context.textWidth(kUnseen);
    EXPECT_GT(width, 100.0f);
    rig.context.drawText(kUnseen, {0, 0, 120, 40}, 0, 0);
    // The file written again in full still draws the same.
    std::filesystem::copy_file(QXR_DEJAVU_SANS, file,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_FLOAT_EQ(rig.context.textWidth(kUnseen), width);
}

TEST(Text, AGalleryOfSizesModesAndAlignments)
{
    FontRig rig;
    AM_AGG_Context context(360, 200);
    context.setColour(0x202830FFu);
    context.fillRect({0, 0, 360, 200});
    context.setColour(0xF0F0F0FFu);
    float y = 4;
    for (const bool outline : {true, false})
    {
        context.setOutlineText(outline);
        for (const float size : {9.0f, 12.0f, 18.0f})
        {
            context.setFontSize(size);
            context.drawText(outline ? "Outline: QuintarXR Filter 12.5 kHz"
                                     : "Monochrome: QuintarXR Filter 12.5 kHz",
                             {6, y, 348, size + 6}, 0, 0);
            y += size + 8;
        }
    }
    context.setOutlineText(true);
    context.setFontSize(11.0f);
    context.setColour(0xFFD040FFu);
    context.frameRectPixels({6, 150, 348, 18});
    for (const int align : {0, 1, 2})
        context.drawText(align == 0   ? "left"
                         : align == 1 ? "centred"
                                      : "right",
                         {6, 150, 348, 18}, align, 1);
    context.drawText("A long preset name that cannot fit into its little box at all",
                     {6, 176, 180, 18}, 0, 1);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/text_gallery.png",
                                   context.getPixels(), 360, 200));
}

class CountingContext : public AM_AGG_Context
{
public:
    using AM_AGG_Context::AM_AGG_Context;
    using AM_AGG_Context::textWidth;
    float textWidth(const char* text) override
    {
        ++measured;
        return AM_AGG_Context::textWidth(text);
    }
    int measured = 0;
};

TEST(Text, TextOutsideTheClipIsNeitherMeasuredNorDrawn)
{
    FontRig rig;
    CountingContext context(60, 20);
    context.setFontSize(10.0f);
    context.setColour(0xFFFFFFFFu);
    context.setClipRect({0, 0, 30, 20});
    context.drawText("Hi", {40, 0, 20, 20}, 0, 0);
    EXPECT_EQ(context.measured, 0);
    for (int i = 0; i < 60 * 20; ++i)
        ASSERT_EQ(context.getPixels()[i * 4 + 3], 0);
    context.drawText("Hi", {0, 0, 20, 20}, 0, 0);
    EXPECT_GT(context.measured, 0);
}

TEST(Text, MissingGlyphsAreSkippedAndBrokenUtf8Reported)
{
    FontRig rig;
    rig.context.setFontSize(10.0f);
    LogCapture log;
    rig.context.drawText("a\xF4\x8F\xBF\xBD"
                         "b",
                         {0, 0, 100, 20}, 0, 0);
    EXPECT_TRUE(log.contains("no glyph...\n")) << log.text();
    log.clear();
    rig.context.textWidth("a\xC3");
    EXPECT_TRUE(log.contains("not a UTF-8"));
}

TEST(Text, BytesThatAreNoUtf8AreDrawnAsLatin1WithoutSwallowingTheLettersAfterThem)
{
    FontRig rig;
    rig.context.setFontSize(12.0f);
    const char* latin1 = "Caf\xE9 Noir";
    const char* utf8 = "Caf\xC3\xA9 Noir";
    EXPECT_FLOAT_EQ(rig.context.textWidth(latin1), rig.context.textWidth(utf8));
    EXPECT_FLOAT_EQ(rig.context.textWidth("a\xC3 b"), rig.context.textWidth("a\xC3\x83 b"));
    EXPECT_FLOAT_EQ(rig.context.textWidth("a\xC3"), rig.context.textWidth("a"))
        << "a character cut by the end of the text shows nothing";

    AM_AGG_Context other(120, 40);
    for (AM_AGG_Context* c : {&rig.context, &other})
    {
        c->setFontSize(12.0f);
        c->setColour(0xFFFFFFFFu);
    }
    rig.context.drawText(latin1, {0, 0, 120, 20}, 0, 0);
    other.drawText(utf8, {0, 0, 120, 20}, 0, 0);
    const size_t bytes = static_cast<size_t>(120) * 40 * 4;
    EXPECT_TRUE(
        std::equal(rig.context.getPixels(), rig.context.getPixels() + bytes, other.getPixels()));
}

TEST(Text, TheLastFontSizeOfAnyContextIsTheSizeOfAll)
{
    FontRig rig;
    AM_AGG_Context other(10, 10);
    rig.context.setFontSize(10.0f);
    const float at10 = rig.context.textWidth("Hello");
    other.setFontSize(20.0f);
    EXPECT_FLOAT_EQ(AM_AGG_Context::lastFontSize(), 20.0f);
    EXPECT_GT(rig.context.textWidth("Hello"), at10 * 1.5f);
    EXPECT_FLOAT_EQ(rig.context.getFontSize(), 10.0f);
}

// FreeType sizes a face of no pixels at one pixel: without a size the text
// would leave specks at the larger editor sizes.
TEST(Text, TextBeforeAnyFontSizeDrawsNothingAtEveryEditorSize)
{
    FontRig rig;
    for (const float scale : {1.0f, 1.5f, 2.0f})
        for (const bool outline : {true, false})
        {
            AM_AGG_Context context(240, 80);
            context.setScale(scale);
            context.setOutlineText(outline);
            context.setFontSize(0.0f);
            context.setColour(0xFFFFFFFFu);
            EXPECT_FLOAT_EQ(context.textWidth("Hello World"), 0.0f) << scale << " " << outline;
            for (const int align : {0, 1, 2})
                context.drawText("AVAWAY Hello World", {10, 0, 100, 30}, align, 1);
            int inked = 0;
            for (int i = 0; i < 240 * 80; ++i)
                inked += context.getPixels()[i * 4 + 3] > 0;
            EXPECT_EQ(inked, 0) << "scale " << scale << (outline ? " outline" : " monochrome");
        }
}

} // namespace

// An editor switched through its sizes measures and draws at many more font
// sizes than the glyph cache keeps faces for: the text stays the same at
// each size however many others came between.
TEST(Text, MoreSizesThanTheGlyphCacheHoldsKeepTheirWidths)
{
    FontRig rig;
    rig.context.setColour(0xFFFFFFFFu);
    std::vector<float> first;
    for (int round = 0; round < 2; ++round)
        for (int size = 4; size < 84; ++size)
        {
            rig.context.setFontSize(static_cast<float>(size));
            const float width = rig.context.textWidth("Step Sequenced");
            rig.context.drawText("Step Sequenced", {0, 0, 120, 40}, 0, 1);
            if (round == 0)
                first.push_back(width);
            else
                EXPECT_FLOAT_EQ(width, first[static_cast<size_t>(size - 4)]) << size;
        }
}
