// The MIDI assignment map: its line texts both ways, the file's round trip,
// the parser's limits and failures, removals, the change counter, writes
// that never leave a broken file, and the mode numbering.
#include "MidiAssignTestRig.h"
#include "PreferencesTestSupport.h"

#include "ObjectLibrary/AM_IParameterProvider.h"
#include "ObjectLibrary/MidiAssignMap.h"
#include "platform/AM_Environment.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

using qxr_test::LogCapture;
using qxr_test::readFile;
using qxr_test::writeFile;

namespace
{

// Sends MidiAssign records through the map's static reader and writer and compares the resulting
// file bytes, parsed fields, log text and change counter. Records are built by record() and placed
// by append(), then travel either through a file inside the test folder or directly through the
// line formatter and parser. The rig's provider links both directions, as it turns "Module:Param"
// texts into parameter ids and ids back into texts. The change counter belongs to the class and
// not to one map, so tests compare it with a value taken just before the step under test.
class MidiAssignFile : public qxr_test::PreferencesFolder
{
protected:
    // Spelled out here and not taken from getMidiAssignFilePath, so that comparing it with path()
    // is a real check of the name and folder.
    std::string assignFile() const { return support("com.vexo.QuintarXR.midiassign.txt"); }
    boost::filesystem::path path() const
    {
        const auto found = MidiAssignMap::getMidiAssignFilePath("vexo", "QuintarXR", "QuintarXR");
        return found ? *found : boost::filesystem::path();
    }
    // The int arguments are narrowed to uint8_t, so a value above 255 would wrap: 256 becomes 0.
    // The flags and the relative accumulator stay zero from the initialiser.
    static MidiAssign record(int channel, int controller, int32_t paramID, int mode, int page,
                             int type, bool bound)
    {
        MidiAssign r{};
        r.channel = static_cast<uint8_t>(channel);
        r.controller = static_cast<uint8_t>(controller);
        r.paramID = paramID;
        r.mode = static_cast<uint8_t>(mode);
        r.page = static_cast<uint8_t>(page);
        r.controllerType = static_cast<uint8_t>(type);
        r.pageBound = bound ? 1 : 0;
        return r;
    }
    // Fills the slot just past the last one in use, then raises the count to take it in: with two
    // records in use, slot 2 is written and the count becomes 3.
    static void append(MidiAssignMap& map, const MidiAssign& r)
    {
        map.getAssigns()[map.getNumberOfMIDIassigns()] = r;
        map.setNumberOfMIDIassigns(map.getNumberOfMIDIassigns() + 1);
    }
    std::string lineOf(const MidiAssign& r)
    {
        char text[512];
        MidiAssignMap::formatAssignLine(text, sizeof text, r, &rig.provider());
        return text;
    }

    qxr_test::MidiAssignRig rig;
};

TEST_F(MidiAssignFile, WritesTheHeaderAndOneLinePerAssignmentAndReadsThemBack)
{
    const int32_t swing = rig.id("PCore", "Swing");
    // A paramID of -1 is written as "none", so a failed lookup must stop the test here and not
    // surface later as a puzzling text difference.
    ASSERT_GE(swing, 0);
    MidiAssignMap map;
    append(map, record(0, 74, swing, MidiAssignMode::kNormal, 0,
                       MidiControllerType::kContinuous7bit, false));
    append(map, record(3, 5, -1, MidiAssignMode::kFine, 2, MidiControllerType::kEncoder127, true));
    // Channel 16 is the top of the accepted range; ReadsAssignmentLines shows 17 being refused.
    append(map, record(16, 7, rig.id("VCF", "Cut"), MidiAssignMode::kSemitone, 0,
                       MidiControllerType::kContinuous14bit, false));
    // Set to a value other than zero so that the check for 0 after reading proves something; with
    // 0 here it would pass even if the accumulator were stored.
    map.getAssigns()[0].relativeAccumulator = 9;

    const uint32_t before = MidiAssignMap::getChangeCounter();
    ASSERT_TRUE(MidiAssignMap::writeMidiAssignFile(path(), &map, &rig.provider()));
    EXPECT_EQ(MidiAssignMap::getChangeCounter(), before + 1);
    EXPECT_EQ(path().string(), assignFile());
    // The part before "//" holds the names the parser looks up, the part after it the display
    // names: VCF:Cut is shown as Filter:Cutoff. A paramID of -1 gives "none" and "no parameter".
    EXPECT_EQ(readFile(assignFile()),
              "// Global MidiCC Map\n\n\n"
              "0:74=PCore:Swing, normal, 0, Continuous7bit, No //Core:Swing\n"
              "3:5=none, fine, 2, Encoder127, Yes //no parameter\n"
              "16:7=VCF:Cut, semitone, 0, Continuous14bit, No //Filter:Cutoff\n");

    LogCapture log;
    MidiAssignMap back;
    ASSERT_TRUE(MidiAssignMap::readMidiAssignFile(path(), &back, &rig.provider()));
    EXPECT_FALSE(log.contains("Error")) << log.text();
    ASSERT_EQ(back.getNumberOfMIDIassigns(), 3u);
    for (uint32_t k = 0; k < 3; ++k)
    {
        const MidiAssign& a = map.getAssigns()[k];
        const MidiAssign& b = back.getAssigns()[k];
        EXPECT_EQ(b.channel, a.channel) << k;
        EXPECT_EQ(b.controller, a.controller) << k;
        EXPECT_EQ(b.paramID, a.paramID) << k;
        EXPECT_EQ(b.mode, a.mode) << k;
        EXPECT_EQ(b.page, a.page) << k;
        EXPECT_EQ(b.controllerType, a.controllerType) << k;
        EXPECT_EQ(b.pageBound, a.pageBound) << k;
        // Not compared with the source record, whose flags are 0: reading the line is what sets
        // this flag.
        EXPECT_EQ(b.flags[0], 1) << k;
        EXPECT_EQ(b.relativeAccumulator, 0) << "the accumulator is not stored";
    }
    EXPECT_STREQ(back.getHeader(), "// Global MidiCC Map\n\n\n");
}

// One input line with what parseAssignLine must return, store and log. When filled is false the
// test checks only the return value and the log, so the numbers in such a row are placeholders.
struct LineCase
{
    std::string line;
    bool filled;
    int channel, controller;
    std::string parameter; // "Module:Param", or "" for no parameter
    // The numbers as stored in the record, not the texts: Encoder64 is 1, Continuous7bit 2,
    // Continuous14bit 3, and an unknown type such as "Sideways" gives 0.
    int mode, page, type, pageBound;
    std::string logged; // a part of the log, or "" for no log line at all
};

TEST_F(MidiAssignFile, ReadsAssignmentLines)
{
    // The two sides of the mode field's length limit: 63 characters are read and, matching no mode
    // name, give mode 0, while 64 make the whole line unreadable.
    const std::string longField(64, 'n'), fullField(63, 'n');
    // A bad parameter has two outcomes. An unknown module or parameter (XYZ:Cut, VCF:Nope) drops
    // the line, while controller 130, the module name LongModule and a non-ASCII start keep the
    // record with paramID -1. VCF:Freq resolves to the same id as VCF:Cut. "Yes" is
    // case-sensitive, so "yes" reads as not bound.
    const std::vector<LineCase> cases = {
        {"1:74=VCF:Cut, normal, 0, Continuous14bit, Yes //Filter:Cutoff", true, 1, 74, "VCF:Cut", 1,
         0, 3, 1, ""},
        {"0:7=VCF:Freq, fine, 3, Encoder64, No", true, 0, 7, "VCF:Cut", 3, 3, 1, 0, ""},
        {"0:7=VCF:Res   , integer, 0, Encoder64, No", true, 0, 7, "VCF:Res", 2, 0, 1, 0, ""},
        {"0:130=VCF:Cut, normal, 0, Continuous7bit, No", true, 0, 130, "", 1, 0, 2, 0, ""},
        {"0:20=VCF:Cut, pageLeft, 0, Continuous7bit, No", true, 0, 20, "VCF:Cut", 12, 0, 2, 0, ""},
        {"0:20=VCF:Cut, pageLeftRight, 4, Continuous7bit, Yes", true, 0, 20, "VCF:Cut", 10, 4, 2, 1,
         ""},
        {"0:20=VCF:Cut, normal, 0, Continuous7bit, yes", true, 0, 20, "VCF:Cut", 1, 0, 2, 0, ""},
        {"0:20=VCF:Cut, normal, 0, Sideways, No", true, 0, 20, "VCF:Cut", 1, 0, 0, 0, ""},
        {"0:20=none, selected, 0, Continuous7bit, No //no parameter", true, 0, 20, "", 6, 0, 2, 0,
         ""},
        {"0:20=LongModule:Cut, normal, 0, Continuous7bit, No", true, 0, 20, "", 1, 0, 2, 0, ""},
        {"0:20=\xC3\xA9VCF:Cut, normal, 0, Continuous7bit, No", true, 0, 20, "", 1, 0, 2, 0,
         "Param starts non-ascii"},
        {"0:20=VCF:Cut, " + fullField + ", 0, Continuous7bit, No", true, 0, 20, "VCF:Cut", 0, 0, 2,
         0, ""},
        {"0:20=XYZ:Cut, normal, 0, Continuous7bit, No", false, 0, 0, "", 0, 0, 0, 0, ""},
        {"0:20=VCF:Nope, normal, 0, Continuous7bit, No", false, 0, 0, "", 0, 0, 0, 0, ""},
        {"17:20=VCF:Cut, normal, 0, Continuous7bit, No", false, 0, 0, "", 0, 0, 0, 0,
         "out of range"},
        {"0:20=VCF:Cut, normal, 256, Continuous7bit, No", false, 0, 0, "", 0, 0, 0, 0,
         "out of range"},
        {"0:20=VCF:Cut, " + longField + ", 0, Continuous7bit, No", false, 0, 0, "", 0, 0, 0, 0,
         "Error: was not able to parse line: '0:20=VCF:Cut, nnn"},
        {"garbage ", false, 0, 0, "", 0, 0, 0, 0, "Error: was not able to parse line: 'garbage'"},
        {"   // a comment", false, 0, 0, "", 0, 0, 0, 0, ""},
        {"  ", false, 0, 0, "", 0, 0, 0, 0, ""},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        // A new capture for each line, so that a message from one case can't satisfy or spoil the
        // check of the next.
        LogCapture log;
        MidiAssign r{};
        ASSERT_EQ(MidiAssignMap::parseAssignLine(c.line.c_str(), &r, &rig.provider()), c.filled);
        if (c.logged.empty())
        {
            // The whole log must be empty, not merely free of errors: the lines with an unknown
            // module or parameter are refused without a word.
            EXPECT_EQ(log.text(), "");
        }
        else
        {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        }
        if (!c.filled)
            continue;
        // For "VCF:Cut" the colon is at 3, which gives "VCF" and, from position 4, "Cut". An empty
        // text has no colon, but then the -1 branch is taken and the position is not used.
        const size_t colon = c.parameter.find(':');
        const int32_t expected = c.parameter.empty()
                                     ? -1
                                     : rig.id(c.parameter.substr(0, colon).c_str(),
                                              c.parameter.substr(colon + 1).c_str());
        EXPECT_EQ(r.paramID, expected);
        EXPECT_EQ(r.channel, c.channel);
        EXPECT_EQ(r.controller, c.controller);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.page, c.page);
        EXPECT_EQ(r.controllerType, c.type);
        EXPECT_EQ(r.pageBound, c.pageBound);
        // Both flags are expected on every line that is read, those that end up without a
        // parameter included.
        EXPECT_EQ(r.flags[0], 1);
        EXPECT_EQ(r.flags[1], 1);
    }
}

TEST_F(MidiAssignFile, ReadsPagesSkipsCommentsAndReportsUnreadableLines)
{
    MidiAssignMap map;
    // An assignment from before the parse, there to show that a parse replaces the list and does
    // not add to it.
    append(map, record(0, 1, -1, 1, 0, 2, false));
    LogCapture log;
    ASSERT_TRUE(MidiAssignMap::parseMidiAssignText(
        "// Global MidiCC Map\n\n\n"
        "Page1:Main, 0, 2, 0, 0\n"
        "Page2:A page name that is far too long, 1, 0, 3, 0\n"
        "Page3:Broken, 1\n"
        "   0:74=PCore:Swing, normal, 0, Continuous7bit, No //Core:Swing\n"
        "not a line\n",
        &map, &rig.provider()));
    ASSERT_EQ(map.getNumberOfPages(), 2u);
    const MidiAssignPage& main = map.getPages()[0];
    EXPECT_STREQ(main.name, "Main");
    EXPECT_EQ(main.pageNumber, 1);
    // The four numbers after the name fill neighbours in order: "0, 2, 0, 0" puts 2 at index 1,
    // and the second page's "1, 0, 3, 0" puts 3 at index 2.
    EXPECT_EQ(main.neighbours[1], 2);
    // The name is cut after 23 characters, yet the rest of it is still consumed, as the numbers
    // behind the comma are read correctly.
    EXPECT_STREQ(map.getPages()[1].name, "A page name that is far");
    EXPECT_EQ(map.getPages()[1].neighbours[2], 3);
    // The Page3 line yields only its number, its name and one neighbour, so it is reported and
    // adds no page.
    EXPECT_TRUE(log.contains("3 results"));
    ASSERT_EQ(map.getNumberOfMIDIassigns(), 1u) << "the old assignment is replaced";
    EXPECT_EQ(map.getAssigns()[0].paramID, rig.id("PCore", "Swing"));
    EXPECT_TRUE(log.contains("Error: was not able to parse line: 'not a line'"));
    EXPECT_FALSE(log.contains("Global")) << "comment lines pass silently";

    // A text without page lines keeps the pages.
    ASSERT_TRUE(MidiAssignMap::parseMidiAssignText("", &map, &rig.provider()));
    EXPECT_EQ(map.getNumberOfPages(), 2u);
    // Assignments are replaced even by an empty list, so the parser itself treats an empty text as
    // success. Keeping the map on an empty file is up to readMidiAssignFile, as
    // AMissingOrEmptyFileLeavesTheMapAsItWas checks.
    EXPECT_EQ(map.getNumberOfMIDIassigns(), 0u);
}

TEST_F(MidiAssignFile, HoldsAtMost1023Assignments)
{
    std::string text;
    // Two lines more than fit. The remainders keep controllers within 0 to 127 and pages within 0
    // to 199, so that no line is refused for its values and only the limit can stop one.
    for (int k = 0; k < 1025; ++k)
        text += "0:" + std::to_string(k % 128) + "=VCF:Cut, normal, " + std::to_string(k % 200) +
                ", Continuous7bit, No\n";
    MidiAssignMap map;
    LogCapture log;
    ASSERT_TRUE(MidiAssignMap::parseMidiAssignText(text.c_str(), &map, &rig.provider()));
    EXPECT_EQ(map.getNumberOfMIDIassigns(), 1023u);
    const std::string limit = "error: MidiAssignMap::setNumberOfMIDIassigns, number of assigns "
                              "is limited to 1024";
    const std::string all = log.text();
    size_t times = 0;
    // Each search starts one past the last hit; starting at the hit itself would find it again for
    // ever.
    for (size_t at = all.find(limit); at != std::string::npos; at = all.find(limit, at + 1))
        ++times;
    // One message for each line over the limit: 1025 - 1023 = 2.
    EXPECT_EQ(times, 2u);
    // 1022 % 200 is 22. The two surplus lines carry pages 23 and 24, so either of them overwriting
    // the last slot would show.
    EXPECT_EQ(map.getAssigns()[1022].page, 1022 % 200) << "the 1,023rd line is the last kept";

    map.setNumberOfMIDIassigns(5000);
    EXPECT_EQ(map.getNumberOfMIDIassigns(), 1023u);
}

TEST_F(MidiAssignFile, RemovesAssignmentsAndClearsTheFreedRecord)
{
    const int32_t cut = rig.id("VCF", "Cut"), res = rig.id("VCF", "Res");
    MidiAssignMap map;
    // The controllers 10 to 13 tell the records apart. Two matching records stand side by side
    // because a removal that moves the later ones down must look at the same index again, or it
    // would skip the second.
    append(map, record(1, 10, cut, 1, 0, 2, false));
    append(map, record(1, 11, cut, 1, 0, 2, false));
    append(map, record(1, 12, res, 1, 0, 2, false));
    append(map, record(1, 13, cut, 1, 0, 2, true));
    map.getAssigns()[3].flags[0] = 1;
    map.deleteAssignsOfParameter(cut);
    ASSERT_EQ(map.getNumberOfMIDIassigns(), 1u);
    EXPECT_EQ(map.getAssigns()[0].controller, 12);
    // Slot 3 lies past the new count of 1. Its paramID is reset to 0, not to the -1 that means no
    // parameter, so a slot beyond the count must not be read as an assignment.
    const MidiAssign& freed = map.getAssigns()[3];
    EXPECT_EQ(freed.controller, 0);
    EXPECT_EQ(freed.paramID, 0);
    EXPECT_EQ(freed.flags[0], 1) << "the flags stay";
    EXPECT_EQ(freed.pageBound, 1);

    // Removal goes by address, not by content: this copy equals a record in use but lies outside
    // the array. The next call passes the first slot past the count.
    MidiAssign elsewhere = map.getAssigns()[0];
    map.deleteAssign(&elsewhere);
    map.deleteAssign(map.getAssigns() + 1);
    map.deleteAssign(nullptr);
    EXPECT_EQ(map.getNumberOfMIDIassigns(), 1u) << "only records in use are removed";
    map.deleteAssign(map.getAssigns());
    EXPECT_EQ(map.getNumberOfMIDIassigns(), 0u);
}

TEST_F(MidiAssignFile, AFailedWriteKeepsTheFileAndTheCounter)
{
    MidiAssignMap map;
    append(map, record(0, 74, rig.id("PCore", "Swing"), 1, 0, 2, false));
    ASSERT_TRUE(MidiAssignMap::writeMidiAssignFile(path(), &map, &rig.provider()));
    const std::string before = readFile(assignFile());
    // Forty more lines make the new text far longer than the old size plus 16 bytes, so the
    // limited write has to fail partway.
    for (int k = 0; k < 40; ++k)
        append(map, record(0, k, rig.id("VCF", "Cut"), 1, 0, 2, false));

    // Taken after the successful write above, which raised the counter itself; both failed writes
    // below must leave it alone.
    const uint32_t counter = MidiAssignMap::getChangeCounter();
    LogCapture log;
    {
        // The limit lasts only for this block, so the missing provider alone accounts for the
        // second failure.
        qxr_test::FileSizeLimit fullDisk(before.size() + 16);
        EXPECT_FALSE(MidiAssignMap::writeMidiAssignFile(path(), &map, &rig.provider()));
    }
    EXPECT_FALSE(MidiAssignMap::writeMidiAssignFile(path(), &map, nullptr))
        << "without a provider no parameter can be named";
    EXPECT_TRUE(log.contains("Can't open midiAssignFile for writing"));
    EXPECT_EQ(MidiAssignMap::getChangeCounter(), counter);
    EXPECT_EQ(readFile(assignFile()), before);
    // The folder must hold this one entry only: a failed write may not leave a partial or
    // temporary file behind.
    EXPECT_EQ(supportEntries(), std::vector<std::string>{"com.vexo.QuintarXR.midiassign.txt"});
}

// An assignments file the user made read-only keeps its assignments: a
// write fails as a full disk's does, and one the user may write again is
// replaced as before.
TEST_F(MidiAssignFile, AReadOnlyFileIsNotWrittenOver)
{
    MidiAssignMap map;
    append(map, record(0, 74, rig.id("PCore", "Swing"), 1, 0, 2, false));
    ASSERT_TRUE(MidiAssignMap::writeMidiAssignFile(path(), &map, &rig.provider()));
    const std::string before = readFile(assignFile());
    // Makes the map differ from the file. With equal contents a write that got through would go
    // unnoticed by the comparisons below.
    append(map, record(0, 75, rig.id("VCF", "Cut"), 1, 0, 2, false));
    const uint32_t counter = MidiAssignMap::getChangeCounter();
    for (const auto mode : {std::filesystem::perms::owner_read | std::filesystem::perms::group_read,
                            std::filesystem::perms::owner_read})
    {
        // Only the file's mode changes. On POSIX, renaming a new file over an old one needs write
        // permission on the folder, not on the file, so the refusal can't be left to the rename.
        std::filesystem::permissions(assignFile(), mode);
        LogCapture log;
        EXPECT_FALSE(MidiAssignMap::writeMidiAssignFile(path(), &map, &rig.provider()));
        EXPECT_TRUE(log.contains("is read-only, so it is not written over")) << log.text();
        EXPECT_EQ(readFile(assignFile()), before);
        EXPECT_EQ(MidiAssignMap::getChangeCounter(), counter);
    }
    std::filesystem::permissions(assignFile(), std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_write);
    EXPECT_TRUE(MidiAssignMap::writeMidiAssignFile(path(), &map, &rig.provider()));
    EXPECT_NE(readFile(assignFile()), before);
}

TEST_F(MidiAssignFile, AMissingOrEmptyFileLeavesTheMapAsItWas)
{
    MidiAssignMap map;
    append(map, record(0, 1, -1, 1, 0, 2, false));
    LogCapture log;
    // There is no file yet; the next read finds one of zero length. Both must fail before the old
    // assignment is cleared.
    EXPECT_FALSE(MidiAssignMap::readMidiAssignFile(path(), &map, &rig.provider()));
    ASSERT_TRUE(writeFile(assignFile(), ""));
    EXPECT_FALSE(MidiAssignMap::readMidiAssignFile(path(), &map, &rig.provider()));
    EXPECT_TRUE(log.contains("No midiassign-file"));
    EXPECT_EQ(map.getNumberOfMIDIassigns(), 1u);
}

// Files as a text editor or a crash leaves them: what is read, and what the
// next save writes, keeps every readable assignment.
TEST_F(MidiAssignFile, ADamagedOrHandEditedFileKeepsItsReadableLinesThroughTheNextSave)
{
    // Both lines are written exactly as the writer would write them, so the file after the save
    // can be compared byte by byte.
    const std::string cut = "1:74=VCF:Cut, normal, 0, Continuous7bit, Yes //Filter:Cutoff\n";
    const std::string res = "2:75=VCF:Res, fine, 0, Continuous7bit, No //Filter:Resonance\n";
    const std::string header = "// Global MidiCC Map\n\n\n";
    const std::string mark = "\xEF\xBB\xBF";
    // Built by count, since a string made from a literal of zero bytes would end at the first one
    // and be empty.
    const std::string zeros(3, '\0');
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string logged; // a part of the log, or "" for no error at all
    };
    // The second case has no header, yet the saved file must start with one. The third expects
    // offset 84, 23 bytes of header plus 61 of the first line. The fourth cuts "off" and the line
    // end from "Cutoff"; the comment is not read back, so the save restores it from the display
    // names.
    const Case cases[] = {
        {"a byte-order mark before the header", mark + header + cut + res, ""},
        {"a byte-order mark before the first assignment", mark + cut + res, ""},
        {"zero bytes between two lines", header + cut + zeros + res,
         "holds zero bytes from offset " + std::to_string(header.size() + cut.size())},
        {"zero bytes within a line's comment",
         header + cut.substr(0, cut.size() - 4) + zeros + "\n" + res, "holds zero bytes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFile(assignFile(), c.bytes));
        // A new map for each case, so that no assignment can come from the case before.
        MidiAssignMap map;
        LogCapture log;
        ASSERT_TRUE(MidiAssignMap::readMidiAssignFile(path(), &map, &rig.provider()));
        ASSERT_TRUE(MidiAssignMap::writeMidiAssignFile(path(), &map, &rig.provider()));
        EXPECT_EQ(readFile(assignFile()), header + cut + res);
        if (c.logged.empty())
        {
            EXPECT_FALSE(log.contains("rror")) << log.text();
        }
        else
        {
            EXPECT_TRUE(log.contains("ERROR: midiassign-file '" + assignFile() + "' " + c.logged))
                << log.text();
        }
    }
}

TEST_F(MidiAssignFile, WithoutADataFolderThereIsNoPath)
{
    qxr_test::TempDir emptyConfig;
    AM_setEnvironment("XDG_CONFIG_HOME", emptyConfig.path().c_str());
    // The config folder exists but is empty. The result then holds no value, which path() in the
    // fixture would turn into an empty path.
    EXPECT_FALSE(MidiAssignMap::getMidiAssignFilePath("vexo", "QuintarXR", "QuintarXR"));
}

TEST_F(MidiAssignFile, TheWriterTakesTheMapLockBeforeReadingTheRecords)
{
    MidiAssignMap map;
    append(map, record(0, 1, -1, 1, 0, 2, false));
    // Taken before the thread starts, so the writer can't get to the records before the change
    // below.
    std::unique_lock<AM_STD::SharedMutex> held(map.getLock());
    bool written = false;
    std::thread writer(
        [&] { written = MidiAssignMap::writeMidiAssignFile(path(), &map, &rig.provider()); });
    // Changed while the writer waits for the lock: the file must show it.
    map.getAssigns()[0].controller = 99;
    // Must come before the join: the writer needs this lock to finish, and joining while holding
    // it would never return.
    held.unlock();
    writer.join();
    // The plain bool needs no lock, as it is read only after the join, which orders the thread's
    // write before this read.
    ASSERT_TRUE(written);
    EXPECT_NE(readFile(assignFile()).find("0:99=none"), std::string::npos);
}

TEST_F(MidiAssignFile, NamesModesAndTypes)
{
    // Fifteen names for the modes 0 to 15 without 11. An index into this list is therefore not a
    // mode number: pageDown is mode 15 but sits at index 14.
    EXPECT_EQ(MidiAssignModeNames().size(), 15u);
    EXPECT_STREQ(MidiAssignModeNames()[14].c_str(), "pageDown");
    EXPECT_STREQ(MidiControllerTypeNames()[3].c_str(), "Continuous14bit");
    EXPECT_STREQ(MidiChannelNames()[0].c_str(), "1");
    EXPECT_STREQ(MidiChannelNames()[15].c_str(), "16");
    // Indexes 0 to 126 stand for the controllers 1 to 127. The 32 pairs follow, with the first
    // number being the index less 127: index 158 gives 31, paired with 31 + 32 = 63.
    const auto& controllers = MidiControllerNumberNames();
    EXPECT_STREQ(controllers[126].c_str(), "127");
    EXPECT_STREQ(controllers[127].c_str(), "00+32");
    EXPECT_STREQ(controllers[158].c_str(), "31+63");

    // The navigation modes are 12 to 15; 11 has no name.
    const std::vector<std::pair<uint32_t, std::string>> names = {
        {0, "none"},      {7, "fineSelected"}, {10, "pageLeftRight"}, {11, "none"},
        {12, "pageLeft"}, {13, "pageRight"},   {15, "pageDown"},      {16, "none"}};
    for (const auto& [mode, name] : names)
        EXPECT_EQ(MidiAssignMap::getModeName(mode), name) << mode;
    // The second argument is the highest mode number searched: pageUp is 14, so it is found up to
    // 15 but not up to 8.
    EXPECT_EQ(MidiAssignMap::findModeNumber("pageUp", 15), MidiAssignMode::kPageUp);
    EXPECT_EQ(MidiAssignMap::findModeNumber("pageUp", 8), -1);
    EXPECT_EQ(MidiAssignMap::getControllerTypeName(4), std::string("none"));

    // Every named mode is written with its name and read back as itself, so
    // that a page or navigation assignment keeps its mode through the file
    // and through the editor's messages.
    for (const uint8_t mode :
         {MidiAssignMode::kFineSelected, MidiAssignMode::kPage, MidiAssignMode::kPageUpDown,
          MidiAssignMode::kPageLeftRight, MidiAssignMode::kPageLeft, MidiAssignMode::kPageRight,
          MidiAssignMode::kPageUp, MidiAssignMode::kPageDown})
    {
        const std::string line = lineOf(record(2, 64, rig.id("VCF", "Cut"), mode, 1, 2, false));
        MidiAssign back{};
        ASSERT_TRUE(MidiAssignMap::parseAssignLine(line.c_str(), &back, &rig.provider())) << line;
        EXPECT_EQ(back.mode, mode) << line;
    }
    // The exact text is checked as well, because the round trip alone would also pass if writer
    // and reader shared the same wrong name.
    EXPECT_EQ(lineOf(record(2, 64, rig.id("VCF", "Cut"), MidiAssignMode::kPageRight, 1, 2, false)),
              "2:64=VCF:Cut, pageRight, 1, Continuous7bit, No //Filter:Cutoff\n");

    // The editor's store owns its working copy of the map.
    AM_PreferencesView store("QuintarXR");
    // Asked before the first getMidiAssignMap call, which is where the copy comes from; the second
    // call must return the same object, so the addresses are compared.
    EXPECT_FALSE(store.hasMidiAssignMap());
    MidiAssignMap& copy = store.getMidiAssignMap();
    EXPECT_EQ(&copy, &store.getMidiAssignMap());
}

} // namespace
