// The parameter descriptor: constructor defaults, length checks with their
// log lines, terminated fields, the selector check and type codes.
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

namespace
{

using qxr_test::LogCapture;

TEST(ParamInfo, ConstructorFillsTheStaticTableDefaults)
{
    const ParamInfo info("Cut", "Cutoff", AM_ParamType::kFloat, 20.0f, 20000.0f, 440.0f, "Hz");
    EXPECT_EQ(info.ParamID, 0u);
    EXPECT_STREQ(info.shortName, "Cut");
    EXPECT_STREQ(info.longName, "Cutoff");
    EXPECT_STREQ(info.unitText, "Hz");
    EXPECT_EQ(info.type, AM_ParamType::kFloat);
    EXPECT_EQ(info.minValue, 20.0f);
    EXPECT_EQ(info.maxValue, 20000.0f);
    EXPECT_EQ(info.defaultValue, 440.0f);
    EXPECT_EQ(info.skew, 0.5f);
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(info.moduleIndex, -1);
    EXPECT_EQ(info.localIndex, 0);
    EXPECT_EQ(info.spare, 0u);
    EXPECT_EQ(info.revision, 0u);
    EXPECT_EQ(info.displayFlags, 0u);
    // All bits set means that no source is masked out by default.
    for (uint32_t word : info.sourceMask)
        EXPECT_EQ(word, 0xFFFFFFFFu);
    EXPECT_EQ(info.maskInUse, 0);
    EXPECT_EQ(info.linkByte, 0);
    EXPECT_EQ(info.linkWord, 0u);
    EXPECT_EQ(info.firstLink, nullptr);
    EXPECT_EQ(info.secondLink, nullptr);
    // The end of the long name buffer, from the paired name offset on, must be zero and not merely
    // lie behind the terminator.
    for (int i = ParamInfo::kPairedNameOffset; i < ParamInfo::kLongNameBytes; ++i)
        EXPECT_EQ(info.longName[i], 0);
}

// For the long name and the unit, the log line comes one character before anything is lost: 60 and
// 16 characters are reported but kept whole, while 75 is cut to 60 and a longer unit to 16. A
// short name of 9 characters is cut to 8.
TEST(ParamInfo, OverLongTextsAreLoggedAndCut)
{
    const std::string longName60(60, 'L');
    const struct
    {
        const char* shortName;
        std::string longName;
        const char* unit;
        const char* logged; // null: nothing logged
        size_t shortKept, longKept, unitKept;
    } cases[] = {
        {"Exactly", std::string(59, 'L'), "fifteen chars!!", nullptr, 7, 59, 15},
        {"NineChars", "Long", "", "Error! short name is too long!", 8, 4, 0},
        {"Short", longName60, "", "Error! long name is too long!", 5, 60, 0},
        {"Short", std::string(75, 'L'), "", "Error! long name is too long!", 5, 60, 0},
        {"Unit", "Long", "sixteen chars!!!", "Error! inUnitText is too long!", 4, 4, 16},
        {"Unit", "Long", "a unit text of thirty characters", "Error! inUnitText is too long!", 4, 4,
         16},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        const ParamInfo info(c.shortName, c.longName.c_str(), 0, 0, 1, 0, c.unit);
        if (c.logged)
            EXPECT_TRUE(log.contains(c.logged)) << c.shortName << " " << c.unit;
        else
            EXPECT_EQ(log.text(), "");
        EXPECT_EQ(std::strlen(info.shortName), c.shortKept);
        EXPECT_EQ(std::strlen(info.longName), c.longKept);
        EXPECT_EQ(std::strlen(info.unitText), c.unitKept);
        // Checks that the text is cut at its end and the kept characters are unchanged.
        EXPECT_EQ(std::string(info.shortName), std::string(c.shortName).substr(0, c.shortKept));
    }
}

TEST(ParamInfo, FieldsStayTerminatedInMemoryThatHeldOtherBytes)
{
    alignas(ParamInfo) unsigned char storage[sizeof(ParamInfo)];
    // Any byte the constructor forgets to write stays 'x', so a missing terminator would show as a
    // wrong length. Fresh memory that happened to be zero would hide it.
    std::memset(storage, 'x', sizeof storage);
    LogCapture log;
    auto* info = new (storage)
        ParamInfo("EightChr", std::string(70, 'n').c_str(), 0, 0, 1, 0, "unit of 16 chars");
    // Each text fills its field up to the limit, so the terminator has to be in the very last
    // place.
    EXPECT_EQ(std::strlen(info->shortName), 8u);
    EXPECT_EQ(std::strlen(info->longName), 60u);
    EXPECT_EQ(std::strlen(info->unitText), 16u);

    // Setting shorter texts later clears what the longer ones left.
    info->setNames("A", "B");
    info->setUnitText("ms");
    EXPECT_STREQ(info->shortName, "A");
    EXPECT_STREQ(info->longName, "B");
    EXPECT_STREQ(info->unitText, "ms");
    // Indexes 8 and 16 lie just behind the longest text each field can keep, and they must stay
    // zero whatever is set later.
    EXPECT_EQ(info->shortName[8], 0);
    EXPECT_EQ(info->unitText[16], 0);
}

// The check looks at the type only when the flags mark a selector: plain is a float too, but its
// flags are 0 and it passes.
TEST(ParamInfo, ModulationSourceSelectorsMustBeIntegers)
{
    ParamInfo selector("MMS1", "Matrix1 Source", AM_ParamType::kInteger, 0, 0, 0, "");
    selector.flags = 0x14;
    EXPECT_NO_THROW(selector.checkModSource());

    selector.type = AM_ParamType::kFloat;
    LogCapture log;
    // The assertion throws a plain C string, so the handler has to catch const char*; a standard
    // exception would not be caught here.
    try
    {
        selector.checkModSource();
        FAIL() << "no assertion";
    }
    catch (const char* text)
    {
        EXPECT_NE(std::string(text).find("ModSources must be integers!"), std::string::npos);
    }
    EXPECT_TRUE(log.contains("Assert failed at "));
    EXPECT_TRUE(log.contains("AM_Types"));

    ParamInfo plain("Lvl", "Level", AM_ParamType::kFloat, 0, 1, 0, "");
    EXPECT_NO_THROW(plain.checkModSource());
}

// The content is 0 both for kDataBlock and for types that are not blocks, so it means something
// only when isDataBlock() is true.
TEST(ParamInfo, DataBlocksAreRecognisedByTheLowByte)
{
    const struct
    {
        uint32_t type;
        bool block;
        uint32_t content;
    } cases[] = {{AM_ParamType::kTextBlock, true, 6}, {AM_ParamType::kNumberBlock, true, 1},
                 {AM_ParamType::kGridBlock, true, 5}, {AM_ParamType::kDataBlock, true, 0},
                 {AM_ParamType::kInteger, false, 0},  {AM_ParamType::kReference, false, 0}};
    for (const auto& c : cases)
    {
        const ParamInfo info("Blk", "Block", c.type, 0, 64, 0, "");
        EXPECT_EQ(info.isDataBlock(), c.block) << c.type;
        EXPECT_EQ(info.dataBlockContent(), c.content) << c.type;
    }
}

TEST(ParamInfo, ClearLinksResetsOnlyTheLinkFields)
{
    ParamInfo info("Lvl", "Level", AM_ParamType::kFloat, 0, 1, 0, "");
    info.maskInUse = 1;
    info.linkByte = 7;
    info.linkWord = 9;
    // The parameter is linked to itself merely to have pointers that are not null; nothing follows
    // them.
    info.firstLink = &info;
    info.secondLink = &info;
    info.clearLinks();
    EXPECT_EQ(info.maskInUse, 0);
    EXPECT_EQ(info.linkWord, 0u);
    EXPECT_EQ(info.firstLink, nullptr);
    EXPECT_EQ(info.secondLink, nullptr);
    // linkByte is left alone on purpose: clearing the links resets the mask marker, the word and
    // both pointers, but this byte keeps its 7.
    EXPECT_EQ(info.linkByte, 7);
}

} // namespace
