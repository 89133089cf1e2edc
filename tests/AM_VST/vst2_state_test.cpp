// The VST2 plug-in object's parameters (index scheme, scaling, texts), its
// program name and its bank and program chunks.
#include "VstRig.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using vst_test::FakeAudioMan;
using vst_test::PluginRig;

// Published 0: Osc1 "Wave" integer 0..3 with value names; published 1:
// Osc1 "Level" float -100..100; internal 2 (unpublished): PCore "Fixed"
// 5..5; published 2: Osc1 "Cutoff" float 20..20000 "Hz"; internal 4: a data
// block.
void standardTable(FakeAudioMan& fake)
{
    fake.addParameter(0, "Wave", "Waveform", 0, 0, 3, "", true);
    fake.valueStrings[0] = {AM_String32("Sine"), AM_String32("Saw"), AM_String32("Square")};
    fake.addParameter(0, "Level", "Level", 1, -100, 100, "", true);
    fake.addParameter(1, "Fixed", "A fixed value", 1, 5, 5, "", false);
    fake.addParameter(0, "Cutoff", "A rather long cutoff name", 1, 20, 20000, "Hz", true);
    fake.addParameter(1, "Block", "Block", 4, 0, 16, "", false);
    fake.blocks[4].assign(16, 0);
}

TEST(Vst2Parameters, TheHostSeesThePublishedCount)
{
    PluginRig rig(&standardTable);
    rig.make();
    EXPECT_EQ(rig.plugin->getAeffect()->numParams, 3);
}

TEST(Vst2Parameters, NormalizedValuesMapOntoTheRange)
{
    struct Case
    {
        VstInt32 index;
        float normalized;
        int32_t internal;
        float value;
    };
    const Case cases[] = {
        {0, 0.5f, 0, 2.0f},  {0, 0.1f, 0, 0.0f},     {0, 1.0f, 0, 3.0f},     {1, 0.25f, 1, -50.0f},
        {2, 0.0f, 3, 20.0f}, {10002, 0.7f, 2, 5.0f}, {10000, 0.5f, 0, 2.0f},
    };
    for (const Case& c : cases)
    {
        PluginRig rig(&standardTable);
        rig.make();
        rig.plugin->getAeffect()->setParameter(rig.plugin->getAeffect(), c.index, c.normalized);
        ASSERT_EQ(rig.fake->sets.size(), 1u) << c.index;
        EXPECT_EQ(rig.fake->sets[0].first, c.internal);
        EXPECT_FLOAT_EQ(rig.fake->sets[0].second, c.value) << c.index << " " << c.normalized;
    }
}

TEST(Vst2Parameters, GetParameterNormalizesAndAnswersTheMinimumForAFixedRange)
{
    PluginRig rig(&standardTable);
    rig.make();
    rig.fake->values[1] = 50.0f;
    rig.fake->values[0] = 3.0f;
    AEffect* e = rig.plugin->getAeffect();
    EXPECT_FLOAT_EQ(e->getParameter(e, 1), 0.75f);
    EXPECT_FLOAT_EQ(e->getParameter(e, 10001), 0.75f);
    EXPECT_FLOAT_EQ(e->getParameter(e, 10000), 1.0f);
    EXPECT_FLOAT_EQ(e->getParameter(e, 10002), 5.0f);
}

TEST(Vst2Parameters, UnknownIndicesAndNonNumbersChangeNothing)
{
    PluginRig rig(&standardTable);
    rig.make();
    qxr_test::LogCapture log;
    AEffect* e = rig.plugin->getAeffect();
    for (VstInt32 index : {3, 9999, 10005, -1, 20000000})
    {
        e->setParameter(e, index, 0.5f);
        EXPECT_FLOAT_EQ(e->getParameter(e, index), 0.0f);
    }
    e->setParameter(e, 1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(rig.fake->sets.empty());
    EXPECT_TRUE(log.contains("ALERT! Something is requesting unknown ParamInfo 3 (773)"));
}

TEST(Vst2Parameters, AnOpenEditorHearsOfHostChanges)
{
    PluginRig rig(&standardTable);
    rig.make();
    rig.openView();
    rig.plugin->setParameter(1, 1.0f);
    ASSERT_EQ(rig.view.parameters.size(), 1u);
    EXPECT_EQ(rig.view.parameters[0].first, 1);
    EXPECT_FLOAT_EQ(rig.view.parameters[0].second, 100.0f);
}

TEST(Vst2Parameters, TextsNameDisplayAndLabel)
{
    PluginRig rig(&standardTable);
    rig.make();
    EXPECT_EQ(rig.text(effGetParamName, 0), "Osc1: Waveform");
    EXPECT_EQ(rig.text(effGetParamName, 2), "Osc1: Cutoff");
    EXPECT_EQ(rig.text(effGetParamName, 10002), "PCore: A fixed value");
    rig.fake->values[0] = 1.0f;
    EXPECT_EQ(rig.text(effGetParamDisplay, 0), "Saw");
    rig.fake->values[0] = 3.0f;
    EXPECT_EQ(rig.text(effGetParamDisplay, 0), "3.00");
    rig.fake->values[3] = 440.5f;
    EXPECT_EQ(rig.text(effGetParamDisplay, 2), "440.50");
    EXPECT_EQ(rig.text(effGetParamLabel, 2), "Hz");
    EXPECT_EQ(rig.text(effGetParamLabel, 1), "%");
    EXPECT_EQ(rig.text(effGetParamLabel, 0), "");
    qxr_test::LogCapture log;
    EXPECT_EQ(rig.text(effGetParamLabel, 7), "unit");
    EXPECT_TRUE(log.contains(
        "Warning: AM_VST_base::getParameterLabel paramInfo is null. That's unexpected!"));
}

TEST(Vst2Parameters, EngineChangesReachTheHostIndexNormalized)
{
    PluginRig rig(&standardTable);
    rig.make();
    rig.fake->values[1] = 0.0f;
    AM_VST_base::hostCallback(1, 1, rig.plugin, 0);
    ASSERT_EQ(rig.fake->sets.size(), 1u);
    EXPECT_EQ(rig.fake->sets[0].first, 1);
    EXPECT_FLOAT_EQ(rig.fake->sets[0].second, 0.0f);
    AM_VST_base::hostCallback(1, 2, rig.plugin, 0);
    ASSERT_EQ(rig.fake->sets.size(), 2u);
    EXPECT_EQ(rig.fake->sets[1].first, 2);
    EXPECT_FLOAT_EQ(rig.fake->sets[1].second, 5.0f);
    rig.openView();
    AM_VST_base::hostCallback(1, 4, rig.plugin, 0);
    EXPECT_EQ(rig.fake->sets.size(), 2u);
    EXPECT_EQ(rig.view.parameters.size(), 1u);
    EXPECT_EQ(AM_VST_base::hostCallback(1, 1, nullptr, 0), 0);
}

TEST(Vst2Parameters, LatencyAndPresetNameCallbacksTellTheHost)
{
    PluginRig rig;
    rig.make();
    qxr_test::LogCapture log;
    AM_VST_base::hostCallback(3, 64, rig.plugin, 0);
    EXPECT_EQ(rig.plugin->getAeffect()->initialDelay, 64);
    // The host hears it with its next call.
    EXPECT_EQ(rig.host.count(audioMasterIOChanged), 0u);
    rig.nextCall();
    EXPECT_EQ(rig.host.count(audioMasterIOChanged), 1u);
    EXPECT_TRUE(log.contains("QuintarXR VST telling TestHost about 64 samples latency"));
    rig.fake->presetName = "Warm Pad";
    AM_VST_base::hostCallback(2, 0, rig.plugin, 0);
    EXPECT_STREQ(rig.plugin->getStoredProgramName(), "Warm Pad");
}

TEST(Vst2Program, NamesAreStoredCutAndReportedShort)
{
    PluginRig rig;
    rig.make();
    EXPECT_EQ(rig.text(effGetProgramName), "initialize");
    // The host's name buffer holds 24 bytes with the terminator: a longer
    // text is cut there. Names from the engine keep up to 63 characters and
    // are reported short.
    char thirty[] = "abcdefghijklmnopqrstuvwxyz0123";
    rig.dispatch(effSetProgramName, 0, 0, thirty);
    EXPECT_STREQ(rig.plugin->getStoredProgramName(), "abcdefghijklmnopqrstuvw");
    rig.plugin->putProgramName(thirty);
    EXPECT_EQ(rig.text(effGetProgramName), "abcdefghijklmnopqrst...");
    EXPECT_EQ(rig.text(effGetProgramNameIndexed, 3), "abcdefghijklmnopqrst...");
    std::string longName(100, 'n');
    rig.plugin->putProgramName(longName.data());
    EXPECT_EQ(std::string(rig.plugin->getStoredProgramName()).size(), 63u);
    char exact[] = "twenty-three characters";
    rig.dispatch(effSetProgramName, 0, 0, exact);
    EXPECT_EQ(rig.text(effGetProgramName), "twenty-three characters");
    rig.dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(rig.dispatch(effGetProgram), 0);
}

// Tracktion sees the guillemet as '_', whether the name holds it as a UTF-8
// character or as the byte of an 8-bit name; other characters that hold the
// byte 0xAB in their UTF-8 form stay whole, and other hosts see every name
// as it is.
TEST(Vst2Program, TracktionSeesUnderscoresForGuillemets)
{
    struct Row
    {
        const char* name;
        const char* inTracktion;
    };
    const Row rows[] = {
        {"a\xAB"
         "b",
         "a_b"},
        {"a\u00ABb\u00BB", "a_b\u00BB"},
        {"No\u00EBl \u042B\u00AB", "No\u00EBl \u042B_"},
        {"\xC3\xAB\xAB\xC2", "\xC3\xAB_\xC2"},
    };
    for (const char* host : {"Tracktion", "TestHost"})
        for (const Row& row : rows)
        {
            SCOPED_TRACE(testing::Message() << host << " " << row.name);
            PluginRig rig;
            rig.host.productName = host;
            rig.make();
            std::string name = row.name;
            rig.plugin->putProgramName(name.data());
            EXPECT_EQ(rig.text(effGetProgramName),
                      std::string(host) == "Tracktion" ? row.inTracktion : row.name);
        }
}

TEST(Vst2Chunks, BothChunksStartWithTheReportedName)
{
    PluginRig rig;
    rig.make();
    char thirty[] = "abcdefghijklmnopqrstuvwxyz0123";
    rig.plugin->putProgramName(thirty);
    void* data = nullptr;
    const VstIntPtr size = rig.dispatch(effGetChunk, 0, 0, &data);
    const std::string bank(static_cast<const char*>(data), static_cast<size_t>(size));
    EXPECT_EQ(bank, "#pgm=abcdefghijklmnopqrst...\nstate text");
    const VstIntPtr programSize = rig.dispatch(effGetChunk, 1, 0, &data);
    EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<size_t>(programSize)),
              "#pgm=abcdefghijklmnopqrst...\nstate text");
    EXPECT_EQ(rig.fake->stateFlags, (std::vector<int32_t>{1, 0}));
}

// A long name is cut before a character, never inside one, both where the
// plug-in reports it (and the chunks carry it) and where a host's name
// fills its whole buffer.
TEST(Vst2Chunks, ANameIsCutBetweenCharacters)
{
    PluginRig rig;
    rig.make();
    // Nineteen letters, then two-byte letters across the cut at 20 bytes.
    char name[] = "AAAAAAAAAAAAAAAAAAA\u00dcberlange Fl\u00e4che";
    rig.plugin->putProgramName(name);
    char reported[kVstMaxProgNameLen + 8] = {};
    rig.dispatch(effGetProgramName, 0, 0, reported);
    EXPECT_STREQ(reported, "AAAAAAAAAAAAAAAAAAA...");
    void* data = nullptr;
    const VstIntPtr size = rig.dispatch(effGetChunk, 0, 0, &data);
    EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<size_t>(size)),
              "#pgm=AAAAAAAAAAAAAAAAAAA...\nstate text");

    // A host's buffer of 24 bytes, full, with a two-byte letter at its end.
    char given[kVstMaxProgNameLen] = {};
    std::memset(given, 'B', sizeof given);
    given[sizeof given - 2] = static_cast<char>(0xC3);
    given[sizeof given - 1] = static_cast<char>(0xA4);
    rig.dispatch(effSetProgramName, 0, 0, given);
    EXPECT_EQ(std::string(rig.plugin->getStoredProgramName()), std::string(sizeof given - 2, 'B'));
}

// The cut keeps a letter with its combining accent and an emoji sequence
// whole: a decomposed "é" across it is left out, not shown as a bare "e",
// and a flag is not left half (one regional letter).
TEST(Vst2Program, AShortNameNeverEndsInsideALetterOrAnEmoji)
{
    const struct
    {
        std::string name, reported;
    } rows[] = {
        {std::string(19, 'A') + "e\xCC\x81t\xC3\xA9 long name", std::string(19, 'A') + "..."},
        {std::string(16, 'A') + "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5 Tokyo Night",
         std::string(16, 'A') + "..."},
        {std::string(14, 'A') + "Cafe\xCC\x81 Noir", std::string(14, 'A') + "Cafe\xCC\x81..."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        PluginRig rig;
        rig.make();
        std::string name = row.name;
        rig.plugin->putProgramName(name.data());
        EXPECT_EQ(rig.text(effGetProgramName), row.reported);
        // The chunk carries the name as shown, and gives the whole one back.
        void* data = nullptr;
        const VstIntPtr size = rig.dispatch(effGetChunk, 0, 0, &data);
        EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<size_t>(size)),
                  "#pgm=" + row.reported + "\nstate text");
    }
}

TEST(Vst2Chunks, ShortAndRefusedChunksAnswerZero)
{
    PluginRig rig;
    rig.make();
    char eight[8] = {'#', 'p', 'g', 'm', '=', 'a', 'b', 'c'};
    EXPECT_EQ(rig.dispatch(effSetChunk, 0, 8, eight), 0);
    EXPECT_EQ(rig.dispatch(effSetChunk, 0, 100, nullptr), 0);
    EXPECT_EQ(rig.dispatch(effSetChunk, 0, -4, eight), 0);
    std::string named = "#pgm=Other\nrefused by the engine";
    rig.fake->refuseStates = true;
    EXPECT_EQ(rig.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(named.size()), named.data()), 0);
    EXPECT_TRUE(rig.fake->loads.empty());
    EXPECT_STREQ(rig.plugin->getStoredProgramName(), "initialize");
}

TEST(Vst2Chunks, TheNameLineIsReadWithinTheChunk)
{
    PluginRig rig;
    rig.make();
    rig.openView();
    const std::string text = "#pgm=Deep Bass\n// state\n";
    std::vector<char> chunk(text.begin(), text.end());
    EXPECT_EQ(rig.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data()), 1);
    EXPECT_STREQ(rig.plugin->getStoredProgramName(), "Deep Bass");
    ASSERT_EQ(rig.fake->loads.size(), 1u);
    EXPECT_EQ(rig.fake->loads[0].first, text);
    EXPECT_EQ(rig.view.presetChanges, 1);
    EXPECT_EQ(rig.view.names.back(), "Deep Bass");
    // No line feed: the name ends with the chunk's bytes (an exactly sized
    // buffer, so that reading past it is caught).
    const std::string open = "#pgm=NoLineFeedAtAll";
    std::unique_ptr<char[]> exact(new char[open.size()]);
    std::memcpy(exact.get(), open.data(), open.size());
    rig.dispatch(effSetChunk, 1, static_cast<VstIntPtr>(open.size()), exact.get());
    EXPECT_STREQ(rig.plugin->getStoredProgramName(), "NoLineFeedAtAll");
    // Without a name line the program is named by the preset the state
    // brought, as the engine then names it.
    const std::string plain = "// a state without a name line";
    std::vector<char> unnamed(plain.begin(), plain.end());
    rig.fake->presetName = "Plain State";
    rig.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(unnamed.size()), unnamed.data());
    EXPECT_STREQ(rig.plugin->getStoredProgramName(), "Plain State");
    EXPECT_EQ(rig.view.names.back(), "Plain State");
    EXPECT_EQ(rig.fake->loads.size(), 3u);
}

TEST(Vst2Chunks, AChunkRestoredRightAfterCreationIsLoadedInSong)
{
    struct Case
    {
        const char* host;
        uint32_t elapsedMs;
        int blocks;
        int32_t mode;
        uint32_t seconds;
    };
    const Case cases[] = {
        {"TestHost", 0, 0, 1, 0}, {"TestHost", 1999, 1, 1, 1},  {"TestHost", 2000, 0, 0, 2},
        {"TestHost", 0, 2, 0, 0}, {"Cakewalk", 60000, 1, 1, 0}, {"CAKEWALK", 60000, 2, 0, 0},
    };
    for (const Case& c : cases)
    {
        PluginRig rig;
        rig.host.productName = c.host;
        rig.make();
        vst_test::manualClock() += c.elapsedMs;
        float left[16] = {};
        float right[16] = {};
        float* outputs[] = {left, right};
        for (int b = 0; b < c.blocks; ++b)
            rig.plugin->processReplacing(nullptr, outputs, 16);
        const std::string text = "#pgm=x\nstate";
        std::vector<char> chunk(text.begin(), text.end());
        rig.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data());
        ASSERT_EQ(rig.fake->loads.size(), 1u);
        EXPECT_EQ(rig.fake->loads[0].second, c.mode) << c.host << " " << c.elapsedMs;
        ASSERT_FALSE(rig.fake->messages.empty());
        EXPECT_EQ(rig.fake->messages.back(), std::make_pair(79u, c.seconds));
    }
}

} // namespace
