// The drawing probe end to end: a filled square dumped byte by byte, and a
// colour's skin line.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string probe(const std::vector<std::string>& args)
{
    const qxr_test::ProcessResult result =
        qxr_test::runProcess(QXR_TEST_BIN_DIR "/gfx_probe", args, {});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

TEST(DrawingProbe, AFilledSquareDumpsExactlyItsBytes)
{
    for (const char* left : {"10", "10.5"})
    {
        qxr_test::TempDir dir;
        const std::string dump = dir.file("out.bgra");
        probe({"--size", "32x32", "--script",
               std::string("colour ffffffff; fill ") + left + ",10 20,10 20,20 " + left +
                   ",20; dump " + dump});
        const std::string bytes = qxr_test::readFile(dump);
        ASSERT_EQ(bytes.size(), 32u * 32u * 4u);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                for (int b = 0; b < 4; ++b)
                {
                    const auto byte = static_cast<unsigned char>(bytes[(y * 32 + x) * 4 + b]);
                    const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
                    const unsigned expected =
                        !inside ? 0x00 : (x == 10 && std::string(left) == "10.5" ? 0x7F : 0xFF);
                    ASSERT_EQ(byte, expected) << left << " " << x << "," << y << " byte " << b;
                }
    }
}

TEST(DrawingProbe, AColourLineAtLocationZeroHasNoLocation)
{
    EXPECT_EQ(probe({"--script", "colourline X ff0000ff 0"}),
              "\n\nCOLOUR name='X' rgba='ff0000ff'");
    EXPECT_EQ(probe({"--script", "colourline X ff0000ff 0.5"}),
              "\n\nCOLOUR name='X' rgba='ff0000ff' location='0.500000'");
}

} // namespace
