// Presets of older revisions through the product's own engine: the repair
// their revision asks for, and the metadata of the old Windows-1252 form
// saved again as the UTF-8 form says.
#include "CodecProduct.h"

#include <gtest/gtest.h>

#include <string>

using qxr_test::CodecProduct;

namespace
{

// The text of a state, without its binary section.
std::string textOf(const std::string& state)
{
    return state.substr(0, state.find("$$$$"));
}

// The product's initial state with one line replaced; the line must be there.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// A preset's "Rev" line decides the repair of the first oscillator's
// linear phase modulation at low quality (the initial patch has Quality 0):
// its depth is halved up to revision 2402, kept from 2403 on and when the
// text names no revision; saved and loaded again, the repaired depth stays.
TEST(OldPresets, TheRevisionLineDecidesThePhaseModulationRepair)
{
    struct Case
    {
        const char* revisionLine;
        float depth;
    };
    const Case cases[] = {
        {"Rev=2402\n", 40.0f}, {"Rev=101\n", 40.0f}, {"Rev=2403\n", 80.0f},
        {"Rev=100\n", 80.0f},  {"", 80.0f},          {"Rev=12185\n", 80.0f},
    };
    CodecProduct product;
    product.engage();
    const std::string initial = product.state();
    const int32_t depth = product.findParameterID("Osc1", "PMDpt");
    const int32_t second = product.findParameterID("Osc2", "PMDpt");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.revisionLine);
        std::string text = replaced(initial, "PMDpt=0\nPMRes=2\n", "PMDpt=80\nPMRes='lin 1kHz'\n");
        text = replaced(text, "Rev=12185\n", c.revisionLine);
        ASSERT_EQ(product.setPresetFileState(text.c_str(), static_cast<int32_t>(text.size()), 0),
                  "");
        EXPECT_EQ(product.getParameterValue(depth, false), c.depth);
        EXPECT_EQ(product.getParameterValue(second, false), 0.0f);
        CodecProduct again;
        again.engage();
        const std::string saved = product.state();
        again.load(saved, 0);
        EXPECT_EQ(again.getParameterValue(depth, false), c.depth);
        EXPECT_EQ(again.state(), saved);
    }
}

// A locked depth is the user's: an old preset loaded over it does not set
// it, so the repair leaves it too, however many old presets follow. A
// project restored whole (its locked values come from it) is repaired.
TEST(OldPresets, TheRepairLeavesALockedDepthThatThePresetDidNotSet)
{
    CodecProduct product;
    product.engage();
    const std::string initial = product.state();
    const int32_t depth = product.findParameterID("Osc1", "PMDpt");
    const std::string linear =
        replaced(initial, "PMDpt=0\nPMRes=2\n", "PMDpt=80\nPMRes='lin 1kHz'\n");
    const std::string locked =
        replaced(initial, "PMDpt=0\nPMRes=2\n", "PMDpt=60\n#lock=Osc1:PMDpt\nPMRes=2\n");
    product.load(locked, 1);
    ASSERT_EQ(product.getParameterValue(depth, false), 60.0f);
    const std::string old = replaced(linear, "Rev=12185\n", "Rev=2402\n");
    for (int loads = 1; loads <= 2; ++loads)
    {
        product.load(old, 0);
        EXPECT_EQ(product.getParameterValue(depth, false), 60.0f) << loads;
    }
    CodecProduct restored;
    restored.engage();
    restored.load(replaced(old, "PMDpt=80\n", "PMDpt=80\n#lock=Osc1:PMDpt\n"), 1);
    EXPECT_EQ(restored.getParameterValue(depth, false), 40.0f);
    EXPECT_NE(restored.state().find("#lock=Osc1:PMDpt\n"), std::string::npos);
}

// The same holds for the voice circuit's repair of old fine tunes (stored
// at half their value up to revision 2405): a locked fine tune keeps its
// value under an old preset, and an old project restored whole with its
// fine tune locked gets it doubled as the unlocked one does.
TEST(OldPresets, TheFineTuneRepairFollowsTheLoadOfALockedFineTune)
{
    CodecProduct product;
    product.engage();
    const std::string initial = product.state();
    const int32_t fine = product.findParameterID("VCC", "FTun");
    const std::string old =
        replaced(replaced(initial, "FTun=0\n", "FTun=10\n"), "Rev=12185\n", "Rev=2405\n");
    const std::string lockedOld = replaced(old, "FTun=10\n", "FTun=10\n#lock=VCC:FTun\n");
    product.load(replaced(initial, "FTun=0\n", "FTun=30\n#lock=VCC:FTun\n"), 1);
    ASSERT_EQ(product.getParameterValue(fine, false), 30.0f);
    product.load(old, 0);
    EXPECT_EQ(product.getParameterValue(fine, false), 30.0f) << "locked under an old preset";
    for (const std::string& project : {old, lockedOld})
    {
        CodecProduct restored;
        restored.engage();
        restored.load(project, 1);
        EXPECT_EQ(restored.getParameterValue(fine, false), 20.0f);
    }
}

// An old preset's metadata block in Windows-1252 ("/*@meta") is saved in
// the UTF-8 block the product writes, whole: a long description, and the
// tag lists too, so that a tag with an accent reads as itself again.
TEST(OldPresets, AWindows1252BlockIsSavedInUtf8WholeAndWithItsTags)
{
    CodecProduct product;
    product.engage();
    const std::string lines = textOf(product.state());
    const std::string words(600, 'w');
    const std::string old = "/*@meta\n\nAuthor:\n'Ren\xE9'\n\nDescription:\n'" + words +
                            " caf\xE9'\n\nCategories:\n'Pad:Fl\xE4"
                            "chig'\n\nFeatures:\n'M\xFC"
                            "de'\n\nCharacter:\n'W\xE4rm \x80'\n\n*/\n\n" +
                            lines;
    product.load(old, 0);
    const std::string saved = product.state();
    const std::string expected = "/*@Meta\n\nAuthor:\n'Ren\xC3\xA9'\n\nDescription:\n'" + words +
                                 " caf\xC3\xA9'\n\nCategories:\n'Pad:Fl\xC3\xA4"
                                 "chig'\n\nFeatures:\n'M\xC3\xBC"
                                 "de'\n\nCharacter:\n'W\xC3\xA4rm \xE2\x82\xAC'\n\n*/\n\n";
    EXPECT_EQ(saved.substr(0, expected.size()), expected);
    CodecProduct again;
    again.engage();
    again.load(saved, 0);
    EXPECT_EQ(again.state(), saved);
}

} // namespace
