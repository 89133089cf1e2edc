// The product's own patch through the preset loader: its initial preset
// loads at engage, and its state written, read into a fresh instance and
// written again is the same text, also through a ".qxp" file.
#include "CodecProduct.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using qxr_test::CodecProduct;

TEST(ProductRoundTrip, StateWrittenReadAndWrittenAgainIsTheSame)
{
    qxr_test::LogCapture log;
    CodecProduct first;
    first.engage();
    ASSERT_NE(first.getParaMan(), nullptr);
    const int32_t voices = first.findParameterID("VCC", "Voices");
    ASSERT_GE(voices, 0);
    // The initial preset was read at engage: its "Voices=4" (6 voices), not
    // the default entry 2.
    EXPECT_EQ(first.getParameterValue(voices, false), 4.0f);
    const std::string initial = first.state();
    ASSERT_NE(initial.find("#AM="), std::string::npos);

    CodecProduct second;
    second.engage();
    second.load(initial, 1);
    EXPECT_EQ(second.state(), initial);
    // The initial preset and the written state both carry the product's own
    // preset name: no adapter for another product is looked for.
    EXPECT_NE(initial.find("#AM=Quintar\n"), std::string::npos);
    EXPECT_FALSE(log.contains("seeking for a PresetAdapter"));

    qxr_test::TempDir dir;
    ASSERT_TRUE(qxr_test::writeFile(dir.file("s.qxp"), initial));
    CodecProduct third;
    third.engage();
    third.load(qxr_test::readFile(dir.file("s.qxp")), 0);
    EXPECT_EQ(third.state(), initial);
}
