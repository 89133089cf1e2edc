// The drawing probe end to end: a filled square dumped byte by byte, a
// colour's skin line, a bitmap's size, a graphic's lines and a filter.
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// Runs the probe program with the given arguments and returns the output it captured. A non-zero
// status is recorded as a failure together with the error text, but the output still comes back,
// so the caller's own comparison runs as well.
std::string probe(const std::vector<std::string>& args)
{
    const qxr_test::ProcessResult result =
        qxr_test::runProcess(QXR_TEST_BIN_DIR "/gfx_probe", args, {});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

TEST(DrawingProbe, AFilledSquareDumpsExactlyItsBytes)
{
    // The same square is drawn with its left edge on a pixel boundary and then half a pixel in. At
    // 10.5 column 10 is half covered, so 255 * 0.5 = 127.5 is expected as 0x7F in all four bytes,
    // alpha included.
    for (const char* left : {"10", "10.5"})
    {
        qxr_test::TempDir dir;
        const std::string dump = dir.file("out.bgra");
        probe({"--size", "32x32", "--script",
               std::string("colour ffffffff; fill ") + left + ",10 20,10 20,20 " + left +
                   ",20; dump " + dump});
        const std::string bytes = qxr_test::readFile(dump);
        // A fatal check, because the loops below index up to byte 4095 and would read past the end
        // of a shorter dump.
        ASSERT_EQ(bytes.size(), 32u * 32u * 4u);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                for (int b = 0; b < 4; ++b)
                {
                    // Plain char may be signed, in which case 0xFF would compare as -1; the cast
                    // keeps the byte between 0 and 255.
                    const auto byte = static_cast<unsigned char>(bytes[(y * 32 + x) * 4 + b]);
                    const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
                    const unsigned expected =
                        !inside ? 0x00 : (x == 10 && std::string(left) == "10.5" ? 0x7F : 0xFF);
                    ASSERT_EQ(byte, expected) << left << " " << x << "," << y << " byte " << b;
                }
    }
}

TEST(DrawingProbe, ARedLineTouchesOnlyRowZero)
{
    qxr_test::TempDir dir;
    const std::string dump = dir.file("l.bgra");
    probe({"--size", "20x10", "--script", "colour ff0000ff; line 0,0 10,0 2; dump " + dump});
    const std::string bytes = qxr_test::readFile(dump);
    ASSERT_EQ(bytes.size(), 20u * 10u * 4u);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const std::string pixel = bytes.substr(static_cast<size_t>(y * 20 + x) * 4, 4);
            // Red comes out as blue 0, green 0, red ff, alpha ff. The length 4 must be given,
            // since a string built from a literal that starts with a zero byte would otherwise be
            // empty.
            ASSERT_EQ(pixel,
                      y == 0 && x < 10 ? std::string("\x00\x00\xff\xff", 4) : std::string(4, '\0'))
                << x << "," << y;
        }
}

TEST(DrawingProbe, TheTextPenOfRightAlignedCentredText)
{
    qxr_test::TempDir dir;
    const std::string font = dir.file("Vera.ttf");
    ASSERT_TRUE(qxr_test::writeFile(font, qxr_test::readFile(QXR_DEJAVU_SANS)));
    const std::string out = probe({"--size", "200x40", "--font", font, "--script",
                                   "fontsize 10; textpen \"Hi\" 0,0,100,20 align=2 vc=1"});
    // The x value depends on the font's widths and is left open, while y is fixed. The line break
    // in the searched text keeps a value such as 15.5 from matching.
    EXPECT_EQ(out.substr(0, 6), "pen x=");
    EXPECT_NE(out.find(" y=15\n"), std::string::npos) << out;
}

TEST(DrawingProbe, FlushingMoreThanTheBufferRaisesNoAlert)
{
    // Run directly and not through probe(), which returns the output alone, because this test has
    // to search the error text.
    const qxr_test::ProcessResult result =
        qxr_test::runProcess(QXR_TEST_BIN_DIR "/gfx_probe",
                             {"--size", "50x50", "--script", "flushrect 0,0,100,100 trusted"}, {});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err.find("ALERT"), std::string::npos) << result.err;
}

TEST(DrawingProbe, AColourLineAtLocationZeroHasNoLocation)
{
    // A location of 0 leaves the attribute out altogether, while 0.5 is written with six decimals.
    EXPECT_EQ(probe({"--script", "colourline X ff0000ff 0"}),
              "\n\nCOLOUR name='X' rgba='ff0000ff'");
    EXPECT_EQ(probe({"--script", "colourline X ff0000ff 0.5"}),
              "\n\nCOLOUR name='X' rgba='ff0000ff' location='0.500000'");
}

TEST(DrawingProbe, ABitmapReportsItsNameSizeAndTransparency)
{
    qxr_test::TempDir dir;
    qxr_test::PngImage image;
    image.width = 3;
    image.height = 2;
    // Six opaque pixels of four bytes each. Lowering byte 3, the alpha of the first pixel, to 10
    // is enough for the bitmap to report transparent=1.
    image.rows = std::vector<uint8_t>(static_cast<size_t>(3 * 2) * 4, 255);
    image.rows[3] = 10; // one pixel's alpha
    ASSERT_TRUE(qxr_test::writeFile(dir.file("knob.png"), qxr_test::encodePng(image)));
    EXPECT_EQ(probe({"--script", "png " + dir.file("knob.png") + "; info"}),
              "name=knob w=3 h=2 transparent=1\n");
}

TEST(DrawingProbe, ANewGraphicWritesItsSizeAndScalableLines)
{
    const std::string out = probe({"--script", "skinwrite"});
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // What follows "Shape " is left unchecked.
    EXPECT_EQ(out.rfind("\n\nGRAPHIC name='Shape ", 0), 0u) << out;
    EXPECT_NE(out.find("' path='0' type='no type'\nGR_PROPERTY graphic='Shape "),
              std::string::npos);
    EXPECT_NE(out.find("name='width' id='0' value='256.00'"), std::string::npos);
    EXPECT_NE(out.find("name='height' id='0' value='256.00'"), std::string::npos);
    EXPECT_NE(out.find("name='scalable' id='0' value='yes'"), std::string::npos);
    EXPECT_EQ(out.find("Exposure"), std::string::npos);
    EXPECT_EQ(out.find("Saturation"), std::string::npos);
}

TEST(DrawingProbe, FadingOpaqueWhiteByHalf)
{
    // White at full alpha has four equal bytes, and they must fade together. 255 becomes 126 (7e),
    // one less than plain halving and cutting would give, so the filter's exact rounding is
    // pinned.
    EXPECT_EQ(probe({"--size", "4x4", "--script",
                     "colour ffffffff; fill 0,0 4,0 4,4 0,4; filter fade 0.5; pixel 2,2"}),
              "7e 7e 7e 7e\n");
}

TEST(DrawingProbe, ATickRingListsItsTickAngles)
{
    const std::string out = probe(
        {"--script", "shape \"tick ring\" numTicks=5 numDivs=1 minAngle=-150 maxAngle=150; ticks"});
    std::string expected;
    // Five ticks over 300 degrees leave four gaps of 75. One division halves each gap to 37.5,
    // giving nine lines from -150 to 150 with the main ticks at even i.
    for (int i = 0; i < 9; ++i)
    {
        char line[40];
        std::snprintf(line, sizeof line, "angle=%g main=%d\n", -150.0 + 37.5 * i, i % 2 ? 0 : 1);
        expected += line;
    }
    EXPECT_EQ(out, expected);
}

TEST(DrawingProbe, ARoundedRectLimitsItsCornerRadius)
{
    EXPECT_EQ(probe({"--script", "shape \"rounded rect\" radius=1 rect=0,0,40,20; info"}),
              "B=10 R=2.5\n");
}

TEST(DrawingProbe, RoundedOutlinesHaveFourOrUpTo252Points)
{
    // A radius of 1.9 yields just the four corners. For 100, more than the 50 wide square can
    // hold, the count at the start of the output is compared and the points are not.
    EXPECT_EQ(probe({"--script", "roundpts 0,0,50,50 1.9"}), "points=4\n0,0\n0,50\n50,50\n50,0\n");
    EXPECT_EQ(probe({"--script", "roundpts 0,0,50,50 100"}).rfind("points=252\n", 0), 0u);
}

} // namespace
