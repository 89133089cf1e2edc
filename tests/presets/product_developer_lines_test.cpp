// The developer lines of a preset on the product: each switches its
// override of the audio manager and takes that override's effect, and only
// while the developer switch is on.
#include "CodecProduct.h"

#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using qxr_test::CodecProduct;
using qxr_test::LogCapture;

TEST(ProductDeveloperLines, EachOverrideTakesItsEffectOnTheProduct)
{
    CodecProduct product;
    product.engage();
    AM_ProcessContext* context = product.getProcessContext();
    ASSERT_NE(context, nullptr);
    const ProcessDescription* descriptor = product.getProductDescriptor();
    EXPECT_EQ(descriptor->skinEditorAvailable, 0);
    const uint32_t smoothing = context->midiControlSmoothing;
    ASSERT_NE(smoothing, 0u);
    const std::string lines = "#defaults=no\n#cm=VCC\n!EDITOR=YES\n!SMOOTH_MIDI_CTRLS=OFF\n"
                              "!DEBUG_SOME_MIDI_NOTE_CASES=YES\n!PRINT_BINARY_STATE=YES\n"
                              "!PRINT_PUBLIC_PARAMS=YES\n";

    // Without the developer switch the lines change nothing.
    product.load(lines, 0);
    EXPECT_EQ(descriptor->skinEditorAvailable, 0);
    EXPECT_EQ(context->midiControlSmoothing, smoothing);
    for (int32_t which : {0, 2, 3, 5})
        EXPECT_EQ(product.getOverride(which), 0u) << which;

    product.getParaMan()->allowDeveloperLines(true);
    testing::internal::CaptureStdout();
    product.load(lines, 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    product.getParaMan()->allowDeveloperLines(false);
    EXPECT_EQ(descriptor->skinEditorAvailable, 1);
    EXPECT_EQ(context->midiControlSmoothing, 0u);
    EXPECT_EQ(product.getOverride(AM_AudioMan::kOptionMidiSmoothing), 0u);
    EXPECT_EQ(product.getOverride(AM_AudioMan::kOptionDebugNoteCases), 1u);
    // The published parameters, one line each with its position.
    EXPECT_EQ(printed.rfind("0 ", 0), 0u) << printed.substr(0, 80);
    // Every state taken from now on is also written as source text.
    LogCapture log;
    product.state();
    EXPECT_TRUE(log.contains("kAM_Override_PrintBinaryState"));
}
