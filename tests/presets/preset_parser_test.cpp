// The preset text parser: round trips through the writer, modes, metadata,
// the line reader, keys, values, source translation, the binary section,
// defaults, nesting and refused input.
#include "LoaderRig.h"

#include "presets/AM_ChunkTextCodec.h"
#include "presets/AM_PresetParserSupport.h"
#include "presets/AM_PresetStateCheck.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using qxr_test::LoaderRig;
using qxr_test::LogCapture;

namespace
{

std::string header(const LoaderRig& rig)
{
    (void)rig;
    return "#AM=QuintarXR\n#Vers=10006\n";
}

} // namespace

TEST(PresetParser, StateWrittenReadAndWrittenAgainIsTheSame)
{
    LoaderRig first;
    first.changeEverything();
    std::memcpy(first.owner.paraMan->getMetadata(AM_ParaMan::kAuthor), "Ann \\ 'B'", 10);
    std::strcpy(first.owner.paraMan->getMetadata(AM_ParaMan::kDescription), "two\r\nlines");
    std::strcpy(first.owner.paraMan->getMetadata(AM_ParaMan::kCategories), "Bass:Sub");
    const std::string written = first.state();
    ASSERT_NE(written.find("$$$$"), std::string::npos);

    LoaderRig second;
    second.load(written);
    EXPECT_EQ(second.state(), written);
    EXPECT_EQ(second.value("Osc2", "Pitch"), -7.25f);
    EXPECT_EQ(second.value("Blk", "Mode"), 1.0f);
    EXPECT_EQ(second.value("Blk", "Link"), static_cast<float>(second.id("VCF", "Res")));
    EXPECT_EQ(second.data[12], 13);
    EXPECT_STREQ(second.label, "hello");
    EXPECT_STREQ(second.owner.paraMan->getMetadata(AM_ParaMan::kDescription), "two\r\nlines");

    // The commented format reads back to the same patch.
    LoaderRig third;
    third.load(written);
    third.set("PCore", "PForm", 2);
    const std::string commented = third.state();
    LoaderRig fourth;
    fourth.load(commented);
    fourth.set("PCore", "PForm", 2);
    EXPECT_EQ(fourth.state(), commented);
}

TEST(PresetParser, HandEditedCopyWithCommentsBlanksAndCrLfLoadsTheSame)
{
    LoaderRig clean;
    clean.load(header(clean) + "#cm=Osc2\nPitch=3.50\nLvl=20.00\n#cm=Blk\nMode='Square Wave'\n");
    LoaderRig edited;
    edited.load(header(edited) + "// a note\r\n#cm = Osc2\r\n  Pitch = 3.50 // up\r\n/* a\r\n"
                                 "block */Lvl=2$0.00\r\n#cm=Blk\r\nMode = 'Square Wave'\r\n");
    EXPECT_EQ(edited.value("Osc2", "Pitch"), 3.5f);
    EXPECT_EQ(edited.value("Osc2", "Lvl"), 20.0f);
    EXPECT_EQ(edited.value("Blk", "Mode"), 1.0f);
    EXPECT_EQ(edited.stateText(), clean.stateText());
}

TEST(PresetParser, LineReaderRules)
{
    LoaderRig rig;
    // A line of 300 characters: 251 form the line, the 252nd is lost, the
    // rest is a line of its own.
    const std::string longLine = "Cut=1" + std::string(246, '0') + "7Res=55\n";
    rig.load("#defaults=no\n#cm=VCF\n" + longLine);
    EXPECT_EQ(rig.value("VCF", "Res"), 55.0f);

    LoaderRig ends;
    ends.load("#defaults=no\n#cm=VCF\nRes=12\n$$xy\nCut=1\n");
    EXPECT_EQ(ends.value("VCF", "Res"), 12.0f);
    EXPECT_EQ(ends.value("VCF", "Cut"), 64.0f);

    LoaderRig quoted;
    quoted.load("#defaults=no\n#cm=Blk\nMode='Square Wave\n");
    EXPECT_EQ(quoted.value("Blk", "Mode"), 1.0f);
    quoted.load("#defaults=no\n#cm=Blk\nMode='Nothing'\n");
    EXPECT_EQ(quoted.value("Blk", "Mode"), 0.0f);

    LogCapture log;
    LoaderRig script;
    script.load("#defaults=no\n#cm=VCF\n<? endless(); ?>Res=9\nCut=3\n/* never closed");
    EXPECT_TRUE(log.contains("start Compile in line 3\n"));
    EXPECT_EQ(script.value("VCF", "Res"), 9.0f);
    EXPECT_EQ(script.value("VCF", "Cut"), 3.0f);
}

TEST(PresetParser, ModesLocksAndStaleLocks)
{
    LoaderRig rig;
    const std::string text = header(rig) + "#cm=Blk\nKept=7.00\nMine=8.00\n#cm=VCF\nRes=4\n";
    rig.load(text, 0);
    EXPECT_EQ(rig.value("Blk", "Kept"), 1.0f);
    EXPECT_EQ(rig.value("Blk", "Mine"), 2.0f);
    rig.load(text, 1);
    EXPECT_EQ(rig.value("Blk", "Kept"), 7.0f);
    EXPECT_EQ(rig.value("Blk", "Mine"), 8.0f);

    const int32_t cut = rig.id("VCF", "Cut");
    rig.load(header(rig) + "#lock=VCF:Cut\n", 0);
    EXPECT_EQ(rig.owner.info(cut).flags & 0x800, 0u);
    {
        LogCapture log;
        rig.load(header(rig) + "#cm=VCF\n#lock=Gone:Old\n#lock=VCF:Cut\nRes=33\n", 1);
        EXPECT_TRUE(log.contains("#lock, no Param found : 'Gone:Old'\n"));
    }
    EXPECT_NE(rig.owner.info(cut).flags & 0x800, 0u);
    // The stale lock cost nothing: the rest of the text was read.
    EXPECT_EQ(rig.value("VCF", "Res"), 33.0f);
}

TEST(PresetParser, StateMessagesCarryTheRevision)
{
    LoaderRig rig;
    rig.load(header(rig) + "#cm=VCF\nRes=4\n", 1);
    ASSERT_EQ(rig.observer->told.size(), 2u);
    EXPECT_EQ(rig.observer->told[0], 0);
    EXPECT_EQ(rig.observer->told[1], 12185);
    EXPECT_EQ(rig.observer->modes[1], 1);

    const int32_t outdated = rig.id("PCore", "outDtd");
    rig.load(header(rig) + "#cm=PCore\nRev=12286\n");
    EXPECT_EQ(rig.observer->told.back(), 12286);
    EXPECT_EQ(*static_cast<float*>(rig.owner.paraMan->getValuePointer(outdated)), 1.0f);
    rig.load(header(rig) + "#cm=PCore\nRev=12285\n");
    EXPECT_EQ(*static_cast<float*>(rig.owner.paraMan->getValuePointer(outdated)), 0.0f);
    // A revision of 100 or less is no revision.
    rig.load(header(rig) + "#cm=PCore\nRev=1\n");
    EXPECT_EQ(rig.observer->told.back(), 12185);
}

TEST(PresetParser, DefaultsForWhatTheTextDoesNotName)
{
    LoaderRig rig;
    rig.set("VCF", "Res", 50);
    rig.set("Dly", "Time", 900);
    rig.load(header(rig) + "#cm=VCF\nCut=10\n");
    EXPECT_EQ(rig.value("VCF", "Cut"), 10.0f);
    EXPECT_EQ(rig.value("VCF", "Res"), 0.0f);
    EXPECT_EQ(rig.value("Dly", "Time"), 250.0f);

    rig.set("VCF", "Res", 50);
    rig.load("#defaults=no\n" + header(rig) + "#cm=VCF\nCut=11\n");
    EXPECT_EQ(rig.value("VCF", "Res"), 50.0f);
    EXPECT_EQ(rig.value("VCF", "Cut"), 11.0f);

    // A text editor's byte-order mark in front is no part of the first line.
    rig.load("\xEF\xBB\xBF#defaults=no\n" + header(rig) + "#cm=VCF\nCut=12\n");
    EXPECT_EQ(rig.value("VCF", "Res"), 50.0f);
    EXPECT_EQ(rig.value("VCF", "Cut"), 12.0f);
}

// A text that keeps what it does not name ("#defaults=no") keeps the
// sound's metadata too, except for the fields it brings; a full preset
// empties those it lacks.
TEST(PresetParser, ATextThatKeepsWhatItDoesNotNameKeepsTheMetadata)
{
    LoaderRig rig;
    auto set = [&](AM_ParaMan::Metadata which, const char* text)
    { std::strcpy(rig.owner.paraMan->getMetadata(which), text); };
    set(AM_ParaMan::kAuthor, "Ann");
    set(AM_ParaMan::kDescription, "Warm pad");
    rig.load("#defaults=no\n#cm=VCF\nRes=12\n");
    EXPECT_EQ(rig.value("VCF", "Res"), 12.0f);
    EXPECT_STREQ(rig.owner.paraMan->getMetadata(AM_ParaMan::kAuthor), "Ann");
    EXPECT_STREQ(rig.owner.paraMan->getMetadata(AM_ParaMan::kDescription), "Warm pad");

    rig.load("/*@Meta\n\nAuthor:\n'Bob'\n\n*/\n#defaults=no\n#cm=VCF\nRes=13\n");
    EXPECT_EQ(rig.value("VCF", "Res"), 13.0f);
    EXPECT_STREQ(rig.owner.paraMan->getMetadata(AM_ParaMan::kAuthor), "Bob");
    EXPECT_STREQ(rig.owner.paraMan->getMetadata(AM_ParaMan::kDescription), "Warm pad");

    // An empty value empties its field.
    rig.load("/*@Meta\n\nDescription:\n''\n\n*/\n#defaults=no\n#cm=VCF\nRes=13\n");
    EXPECT_STREQ(rig.owner.paraMan->getMetadata(AM_ParaMan::kAuthor), "Bob");
    EXPECT_STREQ(rig.owner.paraMan->getMetadata(AM_ParaMan::kDescription), "");

    set(AM_ParaMan::kDescription, "Warm pad");
    rig.load("/*@Meta\n\nAuthor:\n'Cy'\n\n*/\n#cm=VCF\nRes=14\n");
    EXPECT_STREQ(rig.owner.paraMan->getMetadata(AM_ParaMan::kAuthor), "Cy");
    EXPECT_STREQ(rig.owner.paraMan->getMetadata(AM_ParaMan::kDescription), "");
}

TEST(PresetParser, SourceTablesTranslateSelectorsAndRefuseBadCounts)
{
    LoaderRig rig;
    const int32_t count = rig.owner.paraMan->getNumModSources();
    ASSERT_GE(count, 3);
    const std::string list =
        "#nm=3\n#ms=" + std::string(rig.owner.paraMan->getModSourceNames()[count - 1].name) +
        "\n#ms=Unknown Thing\n#ms=" + std::string(rig.owner.paraMan->getModSourceNames()[1].name) +
        "\n";
    const int32_t msrc = rig.id("Lfo", "MSrc");
    const float maximum = rig.owner.info(msrc).maxValue;
    struct Case
    {
        const char* value;
        float expected;
    } cases[] = {{"0", static_cast<float>(count - 1)}, {"1", 0}, {"2", 1}, {"-5", 0}, {"3", 3}};
    for (const Case& c : cases)
    {
        rig.load("#defaults=no\n" + list + "#cm=Lfo\nMSrc=" + c.value + "\n");
        const float expected = c.expected > maximum ? 0.0f : c.expected;
        EXPECT_EQ(rig.value("Lfo", "MSrc"), expected) << c.value;
    }

    LogCapture log;
    for (const char* bad : {"#nm=-4\n", "#nm=99999999\n", "#nv=2000\n"})
    {
        rig.load(std::string("#defaults=no\n") + bad + "#cm=Lfo\nMSrc=0\n");
        EXPECT_EQ(rig.value("Lfo", "MSrc"), 0.0f) << bad;
    }
    EXPECT_TRUE(log.contains("source table size out of range"));
}

TEST(PresetParser, MetadataCodePagesAndLimits)
{
    LoaderRig rig;
    const std::string bank(200, 'b');
    rig.load("/*@meta\n\nBank:\n'" + bank +
             "'\n\nAuthor:\n'Jos\xE9'\n\nDescription:\n'a\\r\\nb'\n\n*/" + "\n#cm=VCF\nRes=3\n");
    EXPECT_EQ(std::strlen(rig.owner.paraMan->getMetadata(AM_ParaMan::kBank)), 127u);
    EXPECT_STREQ(rig.owner.paraMan->getMetadata(AM_ParaMan::kAuthor), "Jos\xC3\xA9");
    EXPECT_STREQ(rig.owner.paraMan->getMetadata(AM_ParaMan::kDescription), "a\r\nb");
    EXPECT_EQ(rig.value("VCF", "Res"), 3.0f);

    // A cut between the two halves of a line break drops the lone CR.
    rig.load("/*@Meta\n\nBank:\n'" + std::string(126, 'b') + "\\r\\n'\n\n*/\n#cm=VCF\nRes=3\n");
    EXPECT_EQ(std::string(rig.owner.paraMan->getMetadata(AM_ParaMan::kBank)),
              std::string(126, 'b'));

    // Tag lists are written as they are, so their backslashes stay.
    rig.load("/*@Meta\n\nCategories:\n'Bass:Sub\\\\x'\n\n*/\n#cm=VCF\nRes=3\n");
    EXPECT_STREQ(rig.owner.paraMan->getMetadata(AM_ParaMan::kCategories), "Bass:Sub\\\\x");

    // The bank's 127 bytes count after its escapes are resolved.
    std::string quotes;
    for (int i = 0; i < 100; ++i)
        quotes += "\\'";
    rig.load("/*@Meta\n\nBank:\n'" + quotes + "'\n\n*/\n#cm=VCF\nRes=3\n");
    EXPECT_EQ(std::string(rig.owner.paraMan->getMetadata(AM_ParaMan::kBank)),
              std::string(100, '\''));

    rig.load("/*@Meta\n\nAuthor:\n'Jos\xC3\xA9'\n\n*/\n#cm=VCF\nRes=4\n");
    EXPECT_STREQ(rig.owner.paraMan->getMetadata(AM_ParaMan::kAuthor), "Jos\xC3\xA9");
    // Keys the text does not have are emptied.
    EXPECT_STREQ(rig.owner.paraMan->getMetadata(AM_ParaMan::kBank), "");

    // A byte-order mark in front says UTF-8: the author is neither cut nor
    // converted again, whatever the case of the opener.
    const std::string author = std::string(150, 'a') + "\xC3\xA9";
    for (const char* opener : {"\xEF\xBB\xBF/*@Meta", "\xEF\xBB\xBF/*@meta"})
    {
        rig.load(std::string(opener) + "\n\nAuthor:\n'" + author + "'\n\n*/\n#cm=VCF\nRes=6\n");
        EXPECT_EQ(std::string(rig.owner.paraMan->getMetadata(AM_ParaMan::kAuthor)), author)
            << opener;
        EXPECT_EQ(rig.value("VCF", "Res"), 6.0f);
    }

    // Blanks left after a closing quote do not run the bank into the author.
    rig.load("/*@Meta\n\nBank:\n'Factory'  \t\n\nAuthor:\n'Bob' \n\n*/\n#cm=VCF\nRes=7\n");
    EXPECT_STREQ(rig.owner.paraMan->getMetadata(AM_ParaMan::kBank), "Factory");
    EXPECT_STREQ(rig.owner.paraMan->getMetadata(AM_ParaMan::kAuthor), "Bob");
    EXPECT_EQ(rig.value("VCF", "Res"), 7.0f);

    // A block after a blank line, as a hand edit leaves it, is read as its
    // bytes are: a bank or an author cut to its 127 bytes ends on a whole
    // character, never on the first byte of one.
    std::string accents;
    for (int i = 0; i < 80; ++i)
        accents += "\xC3\xA9";
    rig.load("\n/*@Meta\n\nBank:\n'" + accents + "'\n\nAuthor:\n'" + accents +
             "'\n\n*/\n#cm=VCF\nRes=8\n");
    EXPECT_EQ(std::string(rig.owner.paraMan->getMetadata(AM_ParaMan::kBank)),
              accents.substr(0, 126));
    EXPECT_EQ(std::string(rig.owner.paraMan->getMetadata(AM_ParaMan::kAuthor)),
              accents.substr(0, 126));
    EXPECT_EQ(rig.value("VCF", "Res"), 8.0f);

    // A long description gets a buffer of its length plus the terminator.
    const std::string description(3000, 'd');
    rig.load("/*@Meta\n\nDescription:\n'" + description + "'\n\n*/\n#cm=VCF\nRes=5\n");
    EXPECT_EQ(std::string(rig.owner.paraMan->getMetadata(AM_ParaMan::kDescription)), description);
}

TEST(PresetParser, BinarySectionBrokenMissingOrRaw)
{
    LoaderRig source;
    const uint8_t bytes[13] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3};
    source.setData(bytes, sizeof bytes);
    const std::string written = source.state();
    const size_t section = written.find("$$$$");
    ASSERT_NE(section, std::string::npos);

    // A changed letter breaks the checksum: the blocks keep their data.
    LoaderRig broken;
    const uint8_t before[13] = {42};
    broken.setData(before, sizeof before);
    std::string corrupt = written;
    const size_t bang = corrupt.find('!', section);
    corrupt[bang + 1] = corrupt[bang + 1] == 'A' ? 'B' : 'A';
    {
        LogCapture log;
        broken.load(corrupt);
        EXPECT_TRUE(log.contains("CHUNK IS NULL - Blk Data\n"));
    }
    EXPECT_EQ(broken.data[0], 42);

    // The same records raw after the terminator, at a multiple of 4.
    const std::string text = written.substr(0, written.find("\n\n// Section for"));
    std::string raw = text + '\0';
    while (raw.size() % 4)
        raw += '\0';
    std::vector<uint8_t> records(written.size());
    int32_t produced = 0;
    ASSERT_TRUE(decodeBinaryText(records.data(), std::string_view(written).substr(section + 4),
                                 static_cast<int32_t>(records.size()), &produced));
    raw.append(reinterpret_cast<const char*>(records.data()), static_cast<size_t>(produced));
    LoaderRig rawRig;
    rawRig.load(raw);
    EXPECT_EQ(std::memcmp(rawRig.data, bytes, sizeof bytes), 0);

    // Short and cut texts read without harm.
    LoaderRig small;
    for (const std::string& cut :
         {std::string("$$$$5\n?a"), written.substr(0, section + 30),
          std::string("#cm=Blk\nData=7\n"), std::string("#cm=Blk\nData=-1\n")})
        EXPECT_NO_FATAL_FAILURE(small.load(cut));
}

TEST(PresetParser, NestedLoadsAreBoundedAndKeepTheirRecords)
{
    LoaderRig rig;
    const uint8_t bytes[13] = {5, 5, 5, 5, 1, 1, 1, 1, 2, 2, 2, 2, 3};
    rig.setData(bytes, sizeof bytes);
    const std::string written = rig.state();
    const uint8_t zeros[13] = {};
    rig.setData(zeros, sizeof zeros);

    int depth = 0;
    int deepest = 0;
    rig.observer->onStateRead = [&](uint32_t argument)
    {
        if (argument != 0)
            return;
        ++depth;
        deepest = depth > deepest ? depth : deepest;
        // A state taken in the middle grows the writer's record buffer.
        rig.state();
        rig.load("#defaults=no\n#cm=VCF\nRes=1\n");
        --depth;
    };
    LogCapture log;
    rig.load(written);
    rig.observer->onStateRead = nullptr;
    EXPECT_TRUE(log.contains("stateInfoLevel exceeds limit"));
    EXPECT_EQ(deepest, 8);
    EXPECT_EQ(std::memcmp(rig.data, bytes, sizeof bytes), 0);
    EXPECT_EQ(rig.owner.paraMan->getStateInfoLevel(), -1);
    EXPECT_FALSE(rig.owner.paraMan->isLoading());
}

TEST(PresetParser, ModulePresetChangesOnlyTheSelectedModule)
{
    LoaderRig rig;
    const int32_t osc2 = rig.owner.info(rig.id("Osc2", "Pitch")).moduleIndex;
    const std::string text = "#cm=Osc\nPitch=5.00\nLvl=10.00\n#cm=VCF\nCut=1\n";
    rig.owner.paraMan->receiveMessage(nullptr, 91, static_cast<uint32_t>(osc2),
                                      const_cast<char*>(text.c_str()));
    EXPECT_EQ(rig.value("Osc2", "Pitch"), 5.0f);
    EXPECT_EQ(rig.value("Osc2", "Lvl"), 10.0f);
    EXPECT_EQ(rig.value("Osc1", "Pitch"), 0.0f);
    // Another top-level module ends the reading; no defaults in a module preset.
    EXPECT_EQ(rig.value("VCF", "Cut"), 64.0f);
    EXPECT_EQ(rig.value("Osc2", "Phase"), 0.0f);
}

// A module preset of a circuit names the modules inside it as it names
// itself, without their numbers ("#cm=Osc" for Osc1 and again for Osc2):
// each section goes back into the module it was written from, in the
// library's load (mode 0) and in a module load (mode 2) alike.
TEST(PresetParser, ACircuitPresetLoadsBackIntoEveryModuleInsideIt)
{
    for (const int32_t mode : {0, 2})
    {
        SCOPED_TRACE(mode);
        LoaderRig rig;
        int32_t circuit = -1;
        for (const AM_ModuleInfo& entry : rig.owner.directory)
            if (std::strcmp(entry.shortName, "VCC") == 0)
                circuit = entry.moduleIndex;
        ASSERT_GE(circuit, 0);
        rig.set("Env1", "Att", 42.0f);
        rig.set("Osc1", "Pitch", 3.0f);
        rig.set("Osc2", "Pitch", -5.0f);
        rig.set("Osc2", "Wave", 2.0f);
        rig.set("VCF", "Res", 30.0f);
        int32_t size = 0;
        const char* written = AM_Presets::getModulePreset(*rig.owner.paraMan, circuit, &size);
        ASSERT_NE(written, nullptr);
        std::string preset(written, static_cast<size_t>(size));
        ASSERT_NE(preset.find("#cm=Osc\n"), std::string::npos) << preset;

        rig.set("Env1", "Att", 1.0f);
        rig.set("Osc1", "Pitch", 0.0f);
        rig.set("Osc2", "Pitch", 0.0f);
        rig.set("Osc2", "Wave", 0.0f);
        rig.set("VCF", "Res", 0.0f);
        rig.set("Lfo", "Rate", 9.0f);
        if (mode == 2)
            rig.owner.paraMan->receiveMessage(nullptr, 91, static_cast<uint32_t>(circuit),
                                              preset.data());
        else
        {
            rig.owner.paraMan->selectModule(circuit, true);
            rig.load(preset, 0);
            rig.owner.paraMan->selectModule(0, true);
        }
        EXPECT_EQ(rig.value("Env1", "Att"), 42.0f);
        EXPECT_EQ(rig.value("Osc1", "Pitch"), 3.0f);
        EXPECT_EQ(rig.value("Osc2", "Pitch"), -5.0f);
        EXPECT_EQ(rig.value("Osc2", "Wave"), 2.0f);
        EXPECT_EQ(rig.value("VCF", "Res"), 30.0f);
        EXPECT_EQ(rig.value("Lfo", "Rate"), 9.0f);
    }
}

// The first author of the sound and the file its next author first saved it
// under belong to the whole patch: a module preset loaded from a module's
// list (a load of mode 0 with the module selected) leaves them as they are.
TEST(PresetParser, AModulePresetKeepsTheFirstAuthorOfTheSound)
{
    LoaderRig rig;
    const int32_t osc2 = rig.owner.info(rig.id("Osc2", "Pitch")).moduleIndex;
    const char* midiA =
        static_cast<const char*>(rig.owner.paraMan->getValuePointer(rig.id("PCore", "MidiA")));
    const char* midiP =
        static_cast<const char*>(rig.owner.paraMan->getValuePointer(rig.id("PCore", "MidiP")));
    ASSERT_NE(midiA, nullptr);
    ASSERT_NE(midiP, nullptr);
    std::strcpy(rig.owner.paraMan->getMetadata(AM_ParaMan::kAuthor), "Ann");
    rig.state();
    std::strcpy(rig.owner.paraMan->getMetadata(AM_ParaMan::kAuthor), "Bob");
    rig.owner.paraMan->setParameterValueComplex(rig.id("PCore", "PFile"), "Pad.qxp", 8);
    rig.state();
    ASSERT_STREQ(midiA, "Ann");
    ASSERT_STREQ(midiP, "Pad.qxp");

    rig.owner.paraMan->selectModule(osc2, true);
    rig.load("#AM=Quintar\n#cm=Osc\nPitch=5\n", 0);
    rig.owner.paraMan->selectModule(0, true);
    EXPECT_EQ(rig.value("Osc2", "Pitch"), 5.0f);
    EXPECT_STREQ(midiA, "Ann");
    EXPECT_STREQ(midiP, "Pad.qxp");
}

TEST(PresetParser, DeveloperLinesSetTheOwnersOverridesOnlyWithTheSwitch)
{
    constexpr uint32_t kUntouched = 9;
    const struct
    {
        const char* line;
        int32_t override;
        uint32_t value;
    } rows[] = {
        {"!EDITOR=YES", 0, 1},
        {"!DEBUG_SOME_MIDI_NOTE_CASES=YES", 5, 1},
        {"!PRINT_PUBLIC_PARAMS=YES", 2, 1},
        {"!PRINT_BINARY_STATE=YES", 3, 1},
        {"!SMOOTH_MIDI_CTRLS=OFF", 4, 0},
        {"!SMOOTH_MIDI_CTRLS=LIGHT", 4, 1},
        {"!SMOOTH_MIDI_CTRLS=SMOOTH", 4, 2},
        // Values the lines do not know, and a line without its "!".
        {"!EDITOR=NO", 0, kUntouched},
        {"!SMOOTH_MIDI_CTRLS=smooth", 4, kUntouched},
        {"EDITOR=YES", 0, kUntouched},
    };
    LoaderRig rig;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.line);
        const std::string text = std::string("#defaults=no\n#cm=VCF\n") + row.line + "\n";
        for (bool allowed : {false, true})
        {
            std::fill(std::begin(rig.owner.overrides), std::end(rig.owner.overrides), kUntouched);
            rig.owner.paraMan->allowDeveloperLines(allowed);
            rig.load(text);
            for (int32_t which = 0; which < qxr_test::ParamTestOwner::kOverrides; ++which)
                EXPECT_EQ(rig.owner.overrides[which],
                          allowed && which == row.override ? row.value : kUntouched)
                    << which << (allowed ? " with" : " without") << " the switch";
        }
    }
    rig.owner.paraMan->allowDeveloperLines(false);
}

TEST(PresetParser, ModulesAndParametersAreFoundByEachOfTheirNames)
{
    LoaderRig rig;
    const int32_t cut = rig.id("VCF", "Cut");
    const int32_t res = rig.id("VCF", "Res");
    const int32_t vcf = rig.owner.info(cut).moduleIndex;
    const int32_t lfo = rig.owner.info(rig.id("Lfo", "Rate")).moduleIndex;
    // Name lists: each name ended by a zero byte, the list by an empty name.
    const char moduleNames[] = "VCF\0Filt\0";
    const char cutNames[] = "Cut\0Cutoff\0";
    AM_ModuleInfo& entry = rig.owner.directory[static_cast<size_t>(vcf)];
    std::memcpy(entry.shortName, moduleNames, sizeof moduleNames);
    entry.directoryFlag = 1;
    ParamInfo& cutInfo = rig.owner.paraMan->getParamsInfo()[cut];
    std::memcpy(cutInfo.shortName, cutNames, sizeof cutNames);
    cutInfo.linkByte = 1;
    // Without its directory flag a second name is not looked at.
    std::memcpy(rig.owner.directory[static_cast<size_t>(lfo)].shortName, "Lfo\0Sine\0", 10);

    rig.load("#defaults=no\n#cm=Filt\nCutoff=12\nRes=3\n#cm=Sine\nRate=7\n");
    EXPECT_EQ(rig.owner.value(cut), 12.0f);
    EXPECT_EQ(rig.owner.value(res), 3.0f);
    EXPECT_EQ(rig.value("Lfo", "Rate"), 2.0f);
    rig.load("#defaults=no\n#cm=VCF\nCut=20\n");
    EXPECT_EQ(rig.owner.value(cut), 20.0f);
    // The start of a name, a name with more after it, or one longer than any
    // name field, names nothing.
    rig.load("#defaults=no\n#cm=Fil\nCut=30\n#cm=VCF\nCutof=31\nCutoffs=32\n" +
             std::string(40, 'C') + "=33\n");
    EXPECT_EQ(rig.owner.value(cut), 20.0f);
    // References and locks find them the same way.
    rig.load("#defaults=no\n#cm=Blk\nLink=Filt:Cutoff\n");
    EXPECT_EQ(rig.value("Blk", "Link"), static_cast<float>(cut));
    rig.load("#defaults=no\n#lock=Filt:Cutoff\n", 1);
    EXPECT_NE(rig.owner.info(cut).flags & AM_ParamFlag::kLocked, 0u);
}

TEST(PresetParser, ModulePresetsLeaveParametersOfOptionBitOneAlone)
{
    LoaderRig rig;
    const int32_t osc2 = rig.owner.info(rig.id("Osc2", "Pitch")).moduleIndex;
    const int32_t level = rig.id("Osc2", "Lvl");
    ASSERT_GE(level, 0);
    rig.owner.paraMan->getParamsInfo()[level].displayFlags |= AM_ParamOption::kNotInModulePresets;
    const std::string text = "#cm=Osc\nPitch=5.00\nLvl=10.00\n";
    rig.owner.paraMan->receiveMessage(nullptr, 91, static_cast<uint32_t>(osc2),
                                      const_cast<char*>(text.c_str()));
    EXPECT_EQ(rig.value("Osc2", "Pitch"), 5.0f);
    EXPECT_EQ(rig.owner.value(level), 80.0f);
    // A whole preset sets it.
    rig.load("#defaults=no\n#cm=Osc2\nLvl=10.00\n");
    EXPECT_EQ(rig.owner.value(level), 10.0f);
}

TEST(PresetParser, RefusesNullAndNegativeLengths)
{
    LoaderRig rig;
    LogCapture log;
    rig.owner.paraMan->setStateInfo("#cm=VCF\nRes=3\n", -1, 0);
    EXPECT_EQ(rig.value("VCF", "Res"), 0.0f);
    EXPECT_TRUE(rig.observer->told.empty());
}

TEST(PresetParser, SourceNamesOfOlderVersionsAreRenamed)
{
    LoaderRig rig;
    AM_PresetParserSupport::PatchView view(*rig.owner.paraMan);
    const AM_ModSourceInfo* names = rig.owner.paraMan->getModSourceNames();
    auto indexOf = [&](const char* name)
    {
        for (int32_t i = 0; i < rig.owner.paraMan->getNumModSources(); ++i)
            if (std::strcmp(names[i].name, name) == 0)
                return i;
        return -1;
    };
    struct Case
    {
        const char* written;
        const char* found;
    } cases[] = {{"Pressure", "Pressure"}, {"ATouch", "Pressure"},        {"KeyFol", "KeyFollow"},
                 {"Voice", "StackVoice"},  {"LFOMain0", "LFO Main 0"},    {"Breath", "CtrlA"},
                 {"Xpress", "CtrlB"},      {"Key Follow2", "KeyFollow2"}, {"Nothing", "none"}};
    for (const Case& c : cases)
    {
        ASSERT_GE(indexOf(c.found), 0) << c.found;
        EXPECT_EQ(view.findSourceIndex(c.written, false), indexOf(c.found)) << c.written;
    }
    LogCapture log;
    EXPECT_EQ(view.findSourceIndex("VoiceStack", false), 0);
    EXPECT_TRUE(log.contains("Can't find 'VoiceStack'"));
    EXPECT_EQ(view.findSourceIndex("ATouch", true), 0);
}

TEST(PresetParser, VersionAndPatchNameKeys)
{
    LoaderRig rig;
    rig.load("#AM=QuintarXR\n#Vers=1A2B\n#patchname=no\n#cm=VCF\nRes=1\n");
    EXPECT_EQ(rig.owner.context.patchVersion, 0x1A2Bu);
    EXPECT_EQ(rig.value("PCore", "PName"), 0.0f);
    rig.load("#AM=QuintarXR\n#Vers=0\n#cm=VCF\nRes=1\n");
    EXPECT_EQ(rig.owner.context.patchVersion, 0x1A2Bu);
    EXPECT_EQ(rig.value("PCore", "PName"), 1.0f);
}

TEST(PresetParser, NumbersReadTheirExponentAndRefusedOnesKeepTheCurrentValue)
{
    struct Row
    {
        const char* module;
        const char* parameter;
        const char* text;
        float expected;
    };
    // Each row starts from Att 7 and Wave 2.
    const Row rows[] = {
        {"Env1", "Att", "5e1", 50.0f},
        {"Env1", "Att", "2.5E-1", 0.25f},
        {"Env1", "Att", "1,5", 1.5f},
        {"Env1", "Att", "-0.5e+1", 0.0f},
        // A plus sign, as a hand-written text may have it.
        {"Env1", "Att", "+5", 5.0f},
        {"Env1", "Att", "+.5e1", 5.0f},
        {"Env1", "Att", "nan", 7.0f},
        {"Env1", "Att", "-inf", 7.0f},
        {"Env1", "Att", "1e39", 7.0f},
        {"Env1", "Att", "word", 0.0f},
        // A hexadecimal number is refused, not read as its leading 0.
        {"Env1", "Att", "0x10", 7.0f},
        {"Env1", "Att", "-0X1p3", 7.0f},
        {"Osc1", "Wave", "4294967297", 2.0f},
        {"Osc1", "Wave", "-2147483649", 2.0f},
        {"Osc1", "Wave", "3", 3.0f},
        {"Osc1", "Wave", "-1", 0.0f},
        {"Osc1", "Wave", "+3", 3.0f},
        {"Osc1", "Wave", "+-3", 2.0f},
        // An integer is a whole number or nothing: words, infinities and
        // exponents are refused, not read as 0 or as their first digits.
        {"Osc1", "Wave", "nan", 2.0f},
        {"Osc1", "Wave", "inf", 2.0f},
        {"Osc1", "Wave", "abc", 2.0f},
        {"Osc1", "Wave", "1e1", 2.0f},
        {"Osc1", "Wave", "1.5", 2.0f},
    };
    for (const Row& row : rows)
    {
        LoaderRig rig;
        rig.set("Env1", "Att", 7.0f);
        rig.set("Osc1", "Wave", 2.0f);
        LogCapture log;
        rig.load(std::string("#defaults=no\n#cm=") + row.module + "\n" + row.parameter + "=" +
                 row.text + "\n");
        EXPECT_FLOAT_EQ(rig.value(row.module, row.parameter), row.expected) << row.text;
        if (row.expected == 7.0f || row.expected == 2.0f)
        {
            EXPECT_TRUE(log.contains("refused")) << row.text;
        }
    }
}

// Texts from outside in the metadata block come back whole, whatever they
// hold; a tag list is cut at a line break (it has no escapes).
TEST(PresetParser, MetadataTextsOfAnyContentComeBackWithThePatch)
{
    struct Row
    {
        AM_ParaMan::Metadata field;
        const char* text;
        const char* back;
    };
    const Row rows[] = {
        {AM_ParaMan::kAuthor, "Cash$$ <? */ // 'q'", "Cash$$ <? */ // 'q'"},
        {AM_ParaMan::kDescription, "a\nb */ $$$$12", "a\r\nb */ $$$$12"},
        {AM_ParaMan::kCategories, "Bass:80's Sub", "Bass:80's Sub"},
        {AM_ParaMan::kFeatures, "q'uote', x */ $$", "q'uote', x */ $$"},
        {AM_ParaMan::kCharacter, "Warm'\nCold", "Warm'"},
    };
    for (const Row& row : rows)
    {
        LoaderRig first;
        first.changeEverything();
        std::strcpy(first.owner.paraMan->getMetadata(row.field), row.text);
        const std::string saved = first.state();
        LoaderRig second;
        second.load(saved);
        EXPECT_STREQ(second.owner.paraMan->getMetadata(row.field), row.back) << row.text;
        EXPECT_EQ(second.value("Osc2", "Pitch"), -7.25f) << row.text;
        EXPECT_EQ(second.data[12], 13) << row.text;
        // What was saved is what a reload saves again.
        EXPECT_EQ(second.state(), saved) << row.text;
    }
}

// A tag list that ends in a backslash (it has no escapes, so the backslash
// stands right before its closing quote) comes back whole, and so do the
// texts and lists written after it.
TEST(PresetParser, ATagListEndingInABackslashKeepsItselfAndTheListsAfterIt)
{
    const AM_ParaMan::Metadata lists[] = {AM_ParaMan::kCategories, AM_ParaMan::kFeatures,
                                          AM_ParaMan::kCharacter};
    for (const AM_ParaMan::Metadata ending : lists)
    {
        LoaderRig first;
        first.changeEverything();
        std::strcpy(first.owner.paraMan->getMetadata(AM_ParaMan::kUsage), "it\\'s \\");
        for (const AM_ParaMan::Metadata list : lists)
            std::strcpy(first.owner.paraMan->getMetadata(list),
                        list == ending ? "Lo-Fi\\" : "Dark, C:\\Sounds");
        const std::string saved = first.state();
        LoaderRig second;
        second.load(saved);
        EXPECT_STREQ(second.owner.paraMan->getMetadata(AM_ParaMan::kUsage), "it\\'s \\");
        for (const AM_ParaMan::Metadata list : lists)
            EXPECT_STREQ(second.owner.paraMan->getMetadata(list),
                         list == ending ? "Lo-Fi\\" : "Dark, C:\\Sounds")
                << ending << " " << list;
        EXPECT_EQ(second.value("Osc2", "Pitch"), -7.25f) << ending;
        EXPECT_EQ(second.state(), saved) << ending;
    }
}

// Every line break of a text, whichever form it has, is saved as the CR LF
// that it reads back as.
TEST(PresetParser, LineBreaksOfEveryFormAreAFixedPointOfSaveAndReload)
{
    const char* const texts[] = {"a\nb", "a\rb", "a\n\rb", "a\r\nb", "a\n\nb", "a\r\r\n\nb\n"};
    for (const AM_ParaMan::Metadata field :
         {AM_ParaMan::kBank, AM_ParaMan::kAuthor, AM_ParaMan::kDescription, AM_ParaMan::kUsage})
        for (const char* text : texts)
        {
            LoaderRig first;
            std::strcpy(first.owner.paraMan->getMetadata(field), text);
            const std::string saved = first.state();
            LoaderRig second;
            second.load(saved);
            EXPECT_EQ(second.state(), saved) << field << " " << text;
            LoaderRig third;
            third.load(second.state());
            EXPECT_STREQ(third.owner.paraMan->getMetadata(field),
                         second.owner.paraMan->getMetadata(field));
        }
}

// The name of a "#pgm=" line is the program's: whatever it holds, the
// metadata block after it is read alone, and every save and reload gives
// the same state.
TEST(PresetParser, AProgramNameIsNeverReadAsMetadata)
{
    const char* const names[] = {"@Meta Bank:'x", "@Meta\nBank:\n'x", "@Meta Author:'y' */",
                                 "/*@Meta\nDescription:\n'z'\n*/"};
    for (const char* name : names)
    {
        LoaderRig first;
        first.changeEverything();
        std::strcpy(first.owner.paraMan->getMetadata(AM_ParaMan::kBank), "Factory");
        std::strcpy(first.owner.paraMan->getMetadata(AM_ParaMan::kAuthor), "Ann");
        std::strcpy(first.owner.paraMan->getMetadata(AM_ParaMan::kDescription), "two\r\nlines");
        const std::string prefix = AM_Presets::programLine(name, AM_Presets::kProgramLineBytes);
        std::string saved = first.state(prefix.c_str());
        for (int cycle = 0; cycle < 3; ++cycle)
        {
            LoaderRig next;
            next.load(saved);
            EXPECT_STREQ(next.owner.paraMan->getMetadata(AM_ParaMan::kBank), "Factory") << name;
            EXPECT_STREQ(next.owner.paraMan->getMetadata(AM_ParaMan::kAuthor), "Ann") << name;
            EXPECT_STREQ(next.owner.paraMan->getMetadata(AM_ParaMan::kDescription), "two\r\nlines")
                << name;
            EXPECT_EQ(next.value("Osc2", "Pitch"), -7.25f) << name;
            const std::string again = next.state(prefix.c_str());
            EXPECT_EQ(again, saved) << name << " in cycle " << cycle;
            saved = again;
        }
    }
}

// Every float comes back bit for bit, however many digits it needs;
// two-decimal texts of older versions still read as they did.
TEST(PresetParser, FloatValuesComeBackBitForBit)
{
    LoaderRig first;
    std::vector<std::pair<int32_t, float>> set;
    uint32_t x = 0x2545F491u;
    const ParamInfo* table = first.owner.paraMan->getParamsInfo();
    for (int32_t id = 0; id < first.owner.paraMan->getNumParams(); ++id)
    {
        const ParamInfo& info = table[id];
        const uint32_t kind = info.type & 0xFF;
        if ((kind != AM_ParamType::kFloat && kind != AM_ParamType::kMeta) ||
            (info.flags & (AM_ParamFlag::kNeverStored | AM_ParamFlag::kLocked |
                           AM_ParamFlag::kInstanceSpecific)))
            continue;
        x = x * 1664525u + 1013904223u;
        const float unit = static_cast<float>(x >> 8) / 16777216.0f;
        first.owner.paraMan->setParameterValue(
            id, info.minValue + unit * (info.maxValue - info.minValue), 44100.0f, true);
        set.emplace_back(id, first.owner.value(id));
    }
    ASSERT_GT(set.size(), 5u);
    // Values whose shortest text needs an exponent or all nine digits.
    const float hard[] = {1.0e-7f, -0.0f, 0.1f, 16777215.0f, 3.4028235e38f, 1.17549435e-38f};
    for (size_t i = 0; i < std::size(hard) && i < set.size(); ++i)
    {
        first.owner.paraMan->setParameterValue(set[i].first, hard[i], 44100.0f, true);
        set[i].second = first.owner.value(set[i].first);
    }
    const std::string saved = first.state();
    LoaderRig second;
    second.load(saved);
    for (const auto& [id, value] : set)
        EXPECT_EQ(std::bit_cast<uint32_t>(second.owner.value(id)), std::bit_cast<uint32_t>(value))
            << table[id].shortName << " " << value;
    EXPECT_EQ(second.state(), saved);

    // A text of the two-decimal writer reads as before.
    LoaderRig old;
    old.load("#AM=QuintarXR\n#cm=Osc2\nPitch=-7.25\n#cm=Env1\nAtt=0.35\n");
    EXPECT_EQ(old.value("Osc2", "Pitch"), -7.25f);
    EXPECT_EQ(old.value("Env1", "Att"), static_cast<float>(0.35));
}
