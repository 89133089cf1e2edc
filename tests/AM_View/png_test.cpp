// PNG bitmaps: decoding every colour type into blue, green, red, alpha,
// the display gamma, names from file names, the shared cache, the loader
// rounds on their own thread, and broken or hostile files.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_Graphic.h"
#include "AM_View/AM_PixelMapCache.h"
#include "GraphicsTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <png.h>

namespace
{

using qxr_test::LogCapture;
using qxr_test::PngImage;
using qxr_test::TempDir;

// Returns the four bytes of a pixel in memory order: blue, green, red, alpha. Past the right or
// bottom edge it returns an empty vector, so a comparison fails instead of reading outside the
// map. Negative positions are not checked.
std::vector<int> pixelOf(const AM_PixelMap& map, int x, int y)
{
    if (x >= map.width || y >= map.height)
        return {};
    const uint8_t* p = map.row(y) + static_cast<ptrdiff_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Encodes and decodes again in memory. A failure is reported with the decoder's message, but the
// map is returned all the same: googletest's ASSERT macros need a function returning void. The
// default gamma of 2.2 leaves colours unchanged.
AM_PixelMap decodeOk(const PngImage& image, double gamma = 2.2)
{
    const std::string bytes = qxr_test::encodePng(image);
    AM_PixelMap map;
    std::string error;
    EXPECT_TRUE(AM_PngReader::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                     gamma, map, error))
        << error;
    return map;
}

// Makes an image one row high. The rows are raw PNG data, so below 8 bits several pixels share a
// byte and at 16 bits a sample takes two, high byte first. Callers that need more rows set height
// afterwards.
PngImage imageOf(int colourType, int bitDepth, int width, std::vector<uint8_t> rows)
{
    PngImage image;
    image.width = width;
    image.height = 1;
    image.colourType = colourType;
    image.bitDepth = bitDepth;
    image.rows = std::move(rows);
    return image;
}

TEST(PngDecode, EveryColourTypeBecomesBlueGreenRedAlpha)
{
    struct Case
    {
        const char* what;
        PngImage image;
        std::vector<std::vector<int>> pixels; // blue, green, red, alpha
    };
    PngImage palette = imageOf(PNG_COLOR_TYPE_PALETTE, 8, 2, {0, 1});
    // Two entries of red, green, blue: index 0 is 200, 100, 50 and comes out as 50, 100, 200.
    palette.palette = {200, 100, 50, 1, 2, 3};
    PngImage paletteAlpha = palette;
    // One alpha for two entries: the palette entry without one stays opaque at 255.
    paletteAlpha.alphas = {128};
    PngImage greyKey = imageOf(PNG_COLOR_TYPE_GRAY, 8, 2, {7, 9});
    // For a grey image tRNS holds a single 16-bit key, not a list of alphas: 0, 9 is the grey
    // value 9, so the second pixel turns transparent and the 7 stays opaque.
    greyKey.alphas = {0, 9};
    PngImage interlaced = imageOf(PNG_COLOR_TYPE_RGB, 8, 2, {1, 2, 3, 4, 5, 6});
    interlaced.interlaced = true;
    // Narrow samples are stretched and wide ones cut: the bits 1, 0, 1 become 255, 0, 255, and the
    // 16-bit grey 0x1234 keeps its high byte 0x12. Grey is repeated in the three colour bytes.
    const Case cases[] = {
        {"RGB",
         imageOf(PNG_COLOR_TYPE_RGB, 8, 2, {10, 20, 30, 40, 50, 60}),
         {{30, 20, 10, 255}, {60, 50, 40, 255}}},
        {"RGBA", imageOf(PNG_COLOR_TYPE_RGB_ALPHA, 8, 1, {10, 20, 30, 128}), {{30, 20, 10, 128}}},
        {"palette", palette, {{50, 100, 200, 255}, {3, 2, 1, 255}}},
        {"palette with tRNS", paletteAlpha, {{50, 100, 200, 128}, {3, 2, 1, 255}}},
        {"grey", imageOf(PNG_COLOR_TYPE_GRAY, 8, 2, {0, 77}), {{0, 0, 0, 255}, {77, 77, 77, 255}}},
        {"grey 1 bit",
         imageOf(PNG_COLOR_TYPE_GRAY, 1, 3, {0b10100000}),
         {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
        {"grey with key", greyKey, {{7, 7, 7, 255}, {9, 9, 9, 0}}},
        {"grey alpha 16",
         imageOf(PNG_COLOR_TYPE_GRAY_ALPHA, 16, 1, {0x12, 0x34, 0x80, 0x00}),
         {{0x12, 0x12, 0x12, 0x80}}},
        {"RGBA 16",
         imageOf(PNG_COLOR_TYPE_RGB_ALPHA, 16, 1, {1, 0, 2, 0, 3, 0, 255, 255}),
         {{3, 2, 1, 255}}},
        {"interlaced", interlaced, {{3, 2, 1, 255}, {6, 5, 4, 255}}},
    };
    for (const Case& c : cases)
    {
        const AM_PixelMap map = decodeOk(c.image);
        ASSERT_EQ(map.width, c.image.width) << c.what;
        // Four bytes per pixel whatever the source type. It has to hold before the loop below
        // reads the pixels one by one.
        ASSERT_EQ(map.bytes.size(), c.pixels.size() * 4) << c.what;
        for (size_t x = 0; x < c.pixels.size(); ++x)
            EXPECT_EQ(pixelOf(map, static_cast<int>(x), 0), c.pixels[x]) << c.what << " " << x;
    }
}

// The correction exponent is 1 / (display gamma * file gamma). For 2.6 and 0.45455 that is about
// 0.85, which lifts 128 to about 142; for 1.9 it is about 1.16, which lowers it to about 115.
// These files carry no gamma, so 0.45455 is assumed.
TEST(PngDecode, TheDisplayGammaCorrectsFromTheFileGamma)
{
    PngImage image = imageOf(PNG_COLOR_TYPE_RGB, 8, 1, {128, 128, 128});
    // Neutral: 2.2 against 0.45455 is no change at all.
    EXPECT_EQ(pixelOf(decodeOk(image, 2.2), 0, 0), (std::vector<int>{128, 128, 128, 255}));
    const int brighter = pixelOf(decodeOk(image, 2.6), 0, 0)[0];
    const int darker = pixelOf(decodeOk(image, 1.9), 0, 0)[0];
    EXPECT_GT(brighter, 128);
    EXPECT_LT(darker, 128);
    // A gAMA chunk counts; an sRGB chunk means 0.45455.
    PngImage withGamma = image;
    // 2.6 times 1/2.6 is 1, so nothing changes, although the same display gamma brightens the
    // image without the chunk.
    withGamma.gamma = 1.0 / 2.6;
    EXPECT_EQ(pixelOf(decodeOk(withGamma, 2.6), 0, 0)[0], 128);
    PngImage srgb = image;
    srgb.srgb = true;
    EXPECT_EQ(pixelOf(decodeOk(srgb, 2.6), 0, 0)[0], brighter);
    // Alpha is not corrected.
    PngImage alpha = imageOf(PNG_COLOR_TYPE_RGB_ALPHA, 8, 1, {128, 128, 128, 100});
    // Alpha is coverage, not light: the same decoding that brightens the three colours leaves 100
    // as it is.
    EXPECT_EQ(pixelOf(decodeOk(alpha, 2.6), 0, 0)[3], 100);
}

TEST(PngDecode, BrokenAndOversizedFilesAreRefused)
{
    const std::string good =
        qxr_test::encodePng(imageOf(PNG_COLOR_TYPE_RGB, 8, 2, {1, 2, 3, 4, 5, 6}));
    // Too wide for the bounds, written by hand: a valid header whose width
    // the reader refuses before any row is read.
    std::string wide = good;
    // Byte 16 is the highest byte of the width: it follows the 8-byte signature and the header
    // chunk's length and type, 4 bytes each. The lowest byte still holds the old width of 2.
    wide[16] = 0x7F; // width 0x7F000002
    // Answers an empty string for success and the decoder's message for a refusal, so a refusal
    // without a message would look like a success. It also checks that a refused file leaves no
    // pixels in the map.
    const auto decode = [](const std::string& bytes)
    {
        AM_PixelMap map;
        std::string error;
        const bool ok = AM_PngReader::decode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             bytes.size(), 2.2, map, error);
        EXPECT_TRUE(map.bytes.empty() || ok);
        return ok ? std::string() : error;
    };
    EXPECT_EQ(decode(good), "");
    EXPECT_NE(decode(good.substr(0, good.size() / 2)), "");
    EXPECT_NE(decode("not a png at all"), "");
    EXPECT_NE(decode(""), "");
    EXPECT_NE(decode(wide), "");
    // A chunk whose length field claims 1.7 GiB after the header: refused
    // without libpng allocating it.
    std::string huge = good;
    // Offset 33 is the end of the header chunk: 8 bytes of signature, then 4 of length, 4 of type,
    // 13 of data and 4 of checksum. The length of 8 is passed to the string so it does not depend
    // on a terminator.
    huge.insert(33, std::string("\x69\x54\x58\x74iTXt", 8) + std::string(12, 'x'));
    EXPECT_NE(decode(huge), "");
    // A large but valid image beyond the pixel bound.
    PngImage big = imageOf(PNG_COLOR_TYPE_GRAY, 1, 8192,
                           std::vector<uint8_t>(static_cast<size_t>(1024) * 4097, 0));
    // imageOf() sets a height of 1, so the real one is put in here and has to match the rows
    // passed above: 8192 pixels of 1 bit are 1024 bytes, times 4097 rows. That makes 33,562,624
    // pixels.
    big.height = 4097;
    // The exact message matters: the file is valid in itself, so this shows it was refused for its
    // size and not for some other reason.
    EXPECT_EQ(decode(qxr_test::encodePng(big)), "image too large");
    // A header whose rows the rest of the file cannot hold: refused before
    // the rows' memory is taken.
    PngImage tall = imageOf(PNG_COLOR_TYPE_GRAY, 1, 8000,
                            std::vector<uint8_t>(static_cast<size_t>(1000) * 4000, 0));
    tall.height = 4000;
    const std::string tallBytes = qxr_test::encodePng(tall);
    // The whole file has to decode first. That shows 8000 by 4000 is within the pixel bound, so
    // the refusal below comes from the missing data.
    EXPECT_EQ(decode(tallBytes), "");
    // Deflate expands its input by at most about 1032 times, so 600 bytes yield no more than
    // 619,200, while 4000 rows of 1000 bytes need 4,000,000.
    EXPECT_EQ(decode(tallBytes.substr(0, 600)), "image larger than its data");
    AM_PixelMap map;
    std::string error;
    // A null pointer is refused even when the length claims ten bytes.
    EXPECT_FALSE(AM_PngReader::decode(nullptr, 10, 2.2, map, error));
}

// The expected names fit two rules. A file name longer than 30 characters is cut to its first 30,
// so the 32-character one keeps ".p"; a shorter one loses its last four characters, whatever they
// are. With four or fewer nothing is left.
TEST(PngGraphics, TheNameComesFromTheFileName)
{
    struct Case
    {
        const char* file;
        const char* name;
    };
    const Case cases[] = {{"knob.png", "knob"},
                          {"abcdefghijklmnopqrstuvwxyz1234.png", "abcdefghijklmnopqrstuvwxyz1234"},
                          {"abcdefghijklmnopqrstuvwxyz.png", "abcdefghijklmnopqrstuvwxyz"},
                          {"abcdefghijklmnopqrstuvwxyz12.png", "abcdefghijklmnopqrstuvwxyz12.p"},
                          {".png", ""},
                          {"a.p", ""}};
    for (const Case& c : cases)
    {
        // The path leads nowhere and there is no view manager: name, kind and frame count are
        // known without loading the file.
        AM_AGG_Graphic graphic(nullptr, "/nowhere", c.file, 0);
        EXPECT_STREQ(graphic.getName(), c.name) << c.file;
        EXPECT_EQ(graphic.getGraphicKind(), 1);
        EXPECT_STREQ(graphic.getTypeName(), "png");
        EXPECT_EQ(graphic.getFrameCount(), 1);
    }
}

TEST(PngGraphics, LoadingSetsSizeAndTransparency)
{
    TempDir dir;
    AM_ViewMan viewMan;
    // Writes the image under the given name and has the view manager make the graphic for it, not
    // yet loaded.
    const auto load = [&](const char* name, const PngImage& image)
    {
        qxr_test::writeTestPng(dir, name, image);
        auto graphic = std::unique_ptr<AM_Graphic>(viewMan.createPngGraphic(dir.path(), name, 0));
        // release() hands the object to the new pointer, so it has one owner throughout. The cast
        // is unchecked and relies on createPngGraphic() making this very type.
        return std::unique_ptr<AM_AGG_Graphic>(static_cast<AM_AGG_Graphic*>(graphic.release()));
    };
    // The colours are written red, green, blue, alpha, so the low byte FF is full alpha. The
    // vector needs one entry per pixel: 3 * 2 = 6.
    auto opaque =
        load("opaque.png", qxr_test::rgbaImage(3, 2, std::vector<uint32_t>(6, 0x102030FFu)));
    EXPECT_FALSE(opaque->isLoaded());
    EXPECT_FLOAT_EQ(opaque->getWidth(), 3.0f); // loads on demand
    EXPECT_TRUE(opaque->isLoaded());
    EXPECT_FLOAT_EQ(opaque->getHeight(), 2.0f);
    EXPECT_FALSE(opaque->hasTransparency());
    // Alpha FE, one step below opaque: a single such pixel makes the whole graphic count as
    // transparent.
    auto seeThrough = load("see.png", qxr_test::rgbaImage(1, 1, {0x102030FEu}));
    EXPECT_TRUE(seeThrough->load());
    EXPECT_TRUE(seeThrough->hasTransparency());

    LogCapture log;
    // Switched on before the graphic is made and loaded. The image itself is fully opaque, so the
    // transparency found below comes from the setting.
    viewMan.setForceTransparency(true);
    auto forced = load("forced.png", qxr_test::rgbaImage(1, 1, {0x102030FFu}));
    EXPECT_TRUE(forced->load());
    EXPECT_TRUE(forced->hasTransparency());
    EXPECT_TRUE(log.contains("overriding Alpha - forced.png\n"));
}

TEST(PngGraphics, TheScreenGammaFollowsThePreference)
{
    struct Case
    {
        const char* preference;
        float gamma;
        bool alert;
    };
    // A number picks from the same five steps, counted from 0 at "brighter": "4" is "darker", 1.9.
    // "7" is past the last step and "odd" is no known name, so both fall back to 2.2 with an
    // alert.
    const Case cases[] = {{"brighter", 2.6f, false}, {"bright", 2.4f, false},
                          {"neutral", 2.2f, false},  {"dark", 2.05f, false},
                          {"darker", 1.9f, false},   {"4", 1.9f, false},
                          {"odd", 2.2f, true},       {"7", 2.2f, true}};
    for (const Case& c : cases)
    {
        // A new view manager per case, so no preference carries over from the one before.
        AM_ViewMan viewMan;
        viewMan.setPreference("AllViews", "Graphics Gamma", c.preference, 0, 1, false);
        AM_AGG_Graphic graphic(&viewMan, "/x.png", "x.png", 0);
        LogCapture log;
        EXPECT_FLOAT_EQ(graphic.screenGamma(), c.gamma) << c.preference;
        // Compared with the flag, not just expected: the valid preferences must stay quiet.
        EXPECT_EQ(log.contains("ALERT! int\tAM_ViewMan::getGraphicsGamma() undefined value"),
                  c.alert)
            << c.preference;
    }
    // No preference set at all. The fallback is again 2.2, but the message ends in "value
    // undefined", not "undefined value", so the log tells the two situations apart.
    AM_ViewMan missing;
    AM_AGG_Graphic graphic(&missing, "/x.png", "x.png", 0);
    LogCapture log;
    EXPECT_FLOAT_EQ(graphic.screenGamma(), 2.2f);
    EXPECT_TRUE(log.contains("ALERT! int\tAM_ViewMan::getGraphicsGamma() value undefined"));
    AM_AGG_Graphic orphan(nullptr, "/x.png", "x.png", 0);
    EXPECT_FLOAT_EQ(orphan.screenGamma(), 2.2f);
}

TEST(PngGraphics, MissingAndBrokenFilesLogAndDrawNothing)
{
    TempDir dir;
    LogCapture log;
    AM_AGG_Graphic missing(nullptr, dir.file("gone.png"), "gone.png", 0);
    EXPECT_FALSE(missing.load());
    EXPECT_TRUE(missing.hasLoadFailed());
    EXPECT_TRUE(log.contains("Can't open '" + dir.file("gone.png") + "'"));
    AM_AGG_Context context(20, 20);
    // Drops the message about the missing file, so what is found below was logged by the drawing
    // calls.
    log.clear();
    missing.paint(&context, {0, 0, 10, 10}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    missing.paint(&context, {0, 0, 10, 10}, 0.0f, 30.0f, 0.5f, nullptr, nullptr);
    context.copyGraphicDoubled(&missing, {0, 0, 5, 5});
    context.copyGraphicFiveHalves(&missing, {0, 0, 5, 5});
    EXPECT_NE(log.text().find("Graphic is NULL"), std::string::npos);
    // 20 by 20 pixels of four bytes are 1600 bytes, all still zero after four attempts to draw.
    EXPECT_TRUE(std::all_of(context.getPixels(), context.getPixels() + 4L * 20 * 20,
                            [](uint8_t b) { return b == 0; }));
}

TEST(PngGraphics, ABrokenFileIsNotCached)
{
    TempDir dir;
    const std::string good =
        qxr_test::encodePng(qxr_test::rgbaImage(4, 4, std::vector<uint32_t>(16, 0xFFu)));
    // The closing IEND chunk takes 12 bytes, so cutting 20 also damages the end of the pixel data
    // before it. The header stays intact, so the file opens and fails only while it is read.
    qxr_test::writeFile(dir.file("broken.png"), good.substr(0, good.size() - 20));
    LogCapture log;
    AM_AGG_Graphic broken(nullptr, dir.file("broken.png"), "broken.png", 0);
    // True here does not mean success: the file was broken, and isLoaded() below says so.
    EXPECT_TRUE(broken.loadOnce());
    EXPECT_TRUE(log.contains("problem reading '" + dir.file("broken.png") + "'"));
    EXPECT_FALSE(broken.isLoaded());
    // The cache is queried under its lock. The guard is declared last and so destroyed first: the
    // lock is free again before the graphic goes.
    std::lock_guard<AM_STD::Mutex> guard(AM_PixelMapCache::lock());
    EXPECT_EQ(AM_PixelMapCache::useCount(dir.file("broken.png"), "broken.png"), 0u);
}

TEST(PngGraphics, GraphicsOfOneFileShareOneMap)
{
    TempDir dir;
    const std::string path = qxr_test::writeTestPng(
        dir, "k.png", qxr_test::rgbaImage(2, 2, std::vector<uint32_t>(4, 0xFF0000FFu)));
    // Takes the lock just for the count and gives it back on return, so the graphics can be
    // released between two calls without this thread holding it.
    const auto uses = [&]
    {
        std::lock_guard<AM_STD::Mutex> guard(AM_PixelMapCache::lock());
        return AM_PixelMapCache::useCount(path, "k.png");
    };
    auto first = std::make_unique<AM_AGG_Graphic>(nullptr, path, "k.png", 0);
    auto second = std::make_unique<AM_AGG_Graphic>(nullptr, path, "k.png", 0);
    // Same path, but a name differing in case: the name is part of the cache key and compared
    // exactly, so this graphic gets a map of its own and the count below is 2, not 3.
    AM_AGG_Graphic otherName(nullptr, path, "K.png", 0);
    ASSERT_TRUE(first->load());
    ASSERT_TRUE(second->load());
    ASSERT_TRUE(otherName.load());
    EXPECT_EQ(first->pixelMap(), second->pixelMap());
    EXPECT_NE(first->pixelMap(), otherName.pixelMap());
    EXPECT_EQ(uses(), 2u);
    first.reset();
    EXPECT_EQ(uses(), 1u);
    // The map outlives the graphic that loaded it first. The pixel is opaque red, hence 255 in the
    // third byte.
    EXPECT_EQ(pixelOf(*second->pixelMap(), 1, 1), (std::vector<int>{0, 0, 255, 255}));
    second.reset();
    // The last user takes the entry with it; otherwise pixel maps would pile up in the cache.
    EXPECT_EQ(uses(), 0u);
    // Reloading takes a fresh map from the file and tells the controls.
    EXPECT_FALSE(otherName.reload(false));
    EXPECT_TRUE(otherName.isLoaded());
}

TEST(PngGraphics, EditorsOfOneFileTakeANewGammaTogether)
{
    // Two instances' editors share the decoded file; a new Graphics Gamma
    // reloads the bitmaps of both, and both must show it (each reload took
    // the other editor's map of the old gamma back from the cache).
    TempDir dir;
    const std::string path = qxr_test::writeTestPng(
        dir, "g.png", qxr_test::rgbaImage(2, 2, std::vector<uint32_t>(4, 0x808080FFu)));
    AM_ViewMan first;
    AM_ViewMan second;
    AM_AGG_Graphic a(&first, path, "g.png", 0);
    AM_AGG_Graphic b(&second, path, "g.png", 0);
    // Set before loading, because the gamma is applied while the file is decoded and is part of
    // the stored pixels.
    for (AM_ViewMan* editor : {&first, &second})
        editor->setPreference("AllViews", "Graphics Gamma", "neutral", 0, 1, false);
    ASSERT_TRUE(a.load());
    ASSERT_TRUE(b.load());
    EXPECT_EQ(a.pixelMap(), b.pixelMap());
    EXPECT_EQ(pixelOf(*a.pixelMap(), 0, 0)[1], 0x80);
    // Both editors change before either reloads. At the first reload the old map is therefore
    // still in use by the other graphic, the situation in which the cache could hand it out again.
    for (AM_ViewMan* editor : {&first, &second})
        editor->setPreference("AllViews", "Graphics Gamma", "darker", 0, 1, false);
    EXPECT_FALSE(a.reload(false));
    EXPECT_FALSE(b.reload(false));
    // 1.9 darkens the middle grey 0x80, so a value still at 0x80 would be the old map.
    EXPECT_LT(pixelOf(*a.pixelMap(), 0, 0)[1], 0x80);
    // The second reload has to find the new map made by the first, not decode one of its own.
    EXPECT_EQ(a.pixelMap(), b.pixelMap());
    std::lock_guard<AM_STD::Mutex> guard(AM_PixelMapCache::lock());
    EXPECT_EQ(AM_PixelMapCache::useCount(path, "g.png"), 2u);
}

// The two names agree in their first 200 characters and differ in the next one. A key cut to a
// fixed shorter length would make them equal, and the second graphic would show the first one's
// picture.
TEST(PngGraphics, LongPathsAndNamesNeverShareAMap)
{
    TempDir dir;
    const std::string longName(200, 'n');
    const std::string a = longName + "a.png";
    const std::string b = longName + "b.png";
    qxr_test::writeTestPng(dir, a, qxr_test::rgbaImage(1, 1, {0xFF0000FFu}));
    qxr_test::writeTestPng(dir, b, qxr_test::rgbaImage(1, 1, {0x00FF00FFu}));
    AM_AGG_Graphic first(nullptr, dir.file(a), a, 0);
    AM_AGG_Graphic second(nullptr, dir.file(b), b, 0);
    ASSERT_TRUE(first.load());
    ASSERT_TRUE(second.load());
    EXPECT_NE(first.pixelMap(), second.pixelMap());
    // The colours differ as well, red and green, so this proves that the second graphic holds its
    // own file's pixels and not merely a separate copy.
    EXPECT_EQ(pixelOf(*second.pixelMap(), 0, 0), (std::vector<int>{0, 255, 0, 255}));
}

} // namespace
