// Script blocks in preset texts: they compile and run on the reading
// thread, share one machine per text, set parameters, keep the line count,
// and a block that fails is logged and passed over while the load goes on.
#include "LoaderRig.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using qxr_test::LoaderRig;
using qxr_test::LogCapture;

TEST(PresetScripts, AScriptSetsParametersAndTheLineGoesOnAfterIt)
{
    LoaderRig rig;
    LogCapture log;
    rig.load("#defaults=no\n#cm=VCF\n<? Filter.Resonance = 42; ?>Cut=3\n");
    EXPECT_TRUE(log.contains("start Compile in line 3\n"));
    EXPECT_EQ(rig.value("VCF", "Res"), 42.0f);
    EXPECT_EQ(rig.value("VCF", "Cut"), 3.0f);
}

TEST(PresetScripts, ScriptsOfOneTextShareVariablesWhichAreDumpedAtItsEnd)
{
    LoaderRig rig;
    LogCapture log;
    rig.load("#defaults=no\n<? float r; r = 7; ?>\n#cm=VCF\nCut=2\n<? Filter.Resonance = r * 2; "
             "Filter.Cutoff = Filter.Cutoff + 1; ?>\n");
    EXPECT_EQ(rig.value("VCF", "Res"), 14.0f);
    EXPECT_EQ(rig.value("VCF", "Cut"), 3.0f);
    EXPECT_TRUE(log.contains("r = 7.00\n"));
    // The next text starts with a machine of its own: r is unknown there,
    // and "+" finds no left operand.
    log.clear();
    rig.load("#defaults=no\n<? Filter.Resonance = r + 1; ?>\n");
    EXPECT_TRUE(log.contains("Error in Line 2: Code -30\n"));
    EXPECT_EQ(rig.value("VCF", "Res"), 14.0f);
}

TEST(PresetScripts, AFailedScriptIsLoggedAndPassedOverToItsEnd)
{
    LoaderRig rig;
    LogCapture log;
    rig.load("#defaults=no\n#cm=VCF\n<? float z; z = 1.2.3;\nRes=50\n?>\nCut=3\n");
    EXPECT_TRUE(log.contains("Error in Line 3: Code -7\n"));
    EXPECT_EQ(rig.value("VCF", "Res"), 0.0f) << "the script's text is not read as lines";
    EXPECT_EQ(rig.value("VCF", "Cut"), 3.0f);
}

// A script closed on the line of a comment ("// brighter ?>") ends there:
// the comment takes neither the script's end nor the preset's lines after.
TEST(PresetScripts, AScriptEndsAtItsEndMarkAfterAComment)
{
    for (const char* comment : {"// brighter", "/* brighter"})
    {
        LoaderRig rig;
        LogCapture log;
        rig.load(std::string("#defaults=no\n#cm=VCF\n<? Filter.Resonance = 42; ") + comment +
                 " ?>\nCut=3\n");
        EXPECT_FALSE(log.contains("Error in Line")) << comment;
        EXPECT_EQ(rig.value("VCF", "Res"), 42.0f) << comment;
        EXPECT_EQ(rig.value("VCF", "Cut"), 3.0f) << comment;
    }
}

TEST(PresetScripts, TheLineCountGoesOnThroughScripts)
{
    LoaderRig rig;
    LogCapture log;
    rig.load("#defaults=no\n<? float a;\n a = 1;\n ?>\n#cm=VCF\n<? float b;\n b = 1.2.3; ?>\n");
    EXPECT_TRUE(log.contains("start Compile in line 2\n"));
    EXPECT_TRUE(log.contains("start Compile in line 6\n"));
    EXPECT_TRUE(log.contains("Error in Line 7: Code -7\n"));
}

// The lines a failed script is passed over by still count, with LF, CR LF
// and a lone CR alike: a later error names its own line.
TEST(PresetScripts, TheLinesOfAFailedScriptStillCount)
{
    for (const char* end : {"\n", "\r\n", "\r"})
    {
        const std::string nl = end;
        LoaderRig rig;
        LogCapture log;
        rig.load("#defaults=no\n<? float b; b = 1.2.3;" + nl + nl + " b = 2;" + nl + " ?>\n" +
                 "<? float c;\n c = 1.2.3; ?>\n");
        EXPECT_TRUE(log.contains("Error in Line 2: Code -7\n")) << log.text();
        EXPECT_TRUE(log.contains("start Compile in line 6\n")) << log.text();
        EXPECT_TRUE(log.contains("Error in Line 7: Code -7\n")) << log.text();
    }
}

TEST(PresetScripts, AnEndlessScriptStopsAndTheLoadGoesOn)
{
    LoaderRig rig;
    LogCapture log;
    rig.load("#defaults=no\n#cm=VCF\n<? int n; for (;;) n++; ?>Cut=3\n<? /* never closed");
    EXPECT_TRUE(log.contains("stopped machine after 100000 instruction chains\n"));
    EXPECT_EQ(rig.value("VCF", "Cut"), 3.0f);
}

} // namespace
