// The library probe over the product's engine in a child process: the tree,
// a selection with its messages and names, saving with backups, a broken
// ".tfx", and a second process that shares the database this one holds.
#include "LibraryRig.h"

#include "presets/library/AM_PresetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using qxr_test::linesOf;
using qxr_test::readFile;
using qxr_test::runProcess;
namespace stdfs = std::filesystem;

namespace
{

// A preset the engine loads: it names the patch's main module.
const std::string kLoadable = "#AM=QuintarXR\n#cm=main\n";

// The lines of the probe's "tree" listing ("<depth> - <name>"), without the
// log lines around them.
std::vector<std::string> treeLines(const std::string& out)
{
    // The pattern is compiled once and shared by later calls. `regex_match` has to cover the whole
    // line, so "2 - Pads" is kept while a log line that merely contains such text is dropped.
    static const std::regex kTreeLine("[0-9]+ - .*");
    std::vector<std::string> tree;
    for (const std::string& line : linesOf(out))
        if (std::regex_match(line, kTreeLine))
            tree.push_back(line);
    return tree;
}

// Whether the wanted lines occur in this order among the lines.
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
{
    // `next` is the index of the first wanted line not yet seen. It moves on by at most one per
    // output line, so unrelated lines may lie between the wanted ones, and a line wanted twice has
    // to occur twice.
    size_t next = 0;
    for (const std::string& line : lines)
        if (next < wanted.size() && line == wanted[next])
            ++next;
    // With a single wanted line this is a plain test for its presence, which is how several tests
    // use it, once negated. An empty wanted list is found in any output.
    return next == wanted.size();
}

// Gives each test a small preset library on disk and runs the probe on it as a child process. Two
// probe runs share nothing but what lies on disk, so a test that needs a selection or a loaded
// preset to last puts its commands into one call.
class LibraryProbe : public qxr_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The names tell the sort orders apart: "bass 2" comes before "Bass 10" only when case is
        // ignored and the digits are compared as numbers. Comparing characters alone puts "Bass
        // 10" first, with or without case.
        for (const char* folder : {"Bass 10", "bass 2", "Pads"})
            stdfs::create_directories(local(folder));
        std::string comp;
        // The chunk begins with the length of the text in four bytes, here 23: 14 for the product
        // line and 9 for the module line, line ends included.
        qxr_test::putLittle(comp, static_cast<uint32_t>(kLoadable.size()), 4);
        comp += kLoadable;
        const std::string file = qxr_test::vstPreset({{"Comp", comp}});
        touch(local("Pads/Pad.vstpreset"), file);
    }
    qxr_test::ProcessResult probe(std::vector<std::string> args)
    {
        // The data folder goes in front, so callers pass just commands and further options.
        args.insert(args.begin(), {"--data", root.path()});
        return runProcess(QXR_LIBRARY_PROBE, args, {});
    }
};

// The tree is checked for its order and the selection for what it announces. `items` follows
// `select` in the same run because the selection lives in that process.
TEST_F(LibraryProbe, TheTreeSelectionAndItems)
{
    const auto tree = probe({"tree"});
    ASSERT_EQ(tree.status, 0) << tree.err;
    EXPECT_TRUE(inOrder(linesOf(tree.out), {"0 - \\", "1 - Local", "2 - bass 2", "2 - Bass 10",
                                            "2 - Pads", "1 - User"}))
        << tree.out;

    const auto select = probe({"select", "\\Local\\Pads", "items"});
    ASSERT_EQ(select.status, 0) << select.err;
    const auto lines = linesOf(select.out);
    EXPECT_TRUE(
        inOrder(lines, {"library ready", "msg 116 0 main", "msg 126 0 <list>", "Pad (VST3)"}))
        << select.out;
}

// Bad usage and a world that cannot be made are told on standard error:
// a command that is unknown or lacks its arguments (exit 2), a data folder
// where a file lies (exit 1, not an abort).
TEST_F(LibraryProbe, UnknownCommandsMissingArgumentsAndAnUnmakeableWorldAreTold)
{
    struct Case
    {
        std::vector<std::string> commands;
        std::string told;
    };
    // In the first case a valid command stands before the unknown one, and the run must still end
    // with status 2.
    const Case cases[] = {
        {{"tree", "bogus"}, "qx-library-probe: unknown command bogus\n"},
        {{"load"}, "qx-library-probe: load lacks its arguments\n"},
        {{"rename", "\\Local\\A.qxp"}, "qx-library-probe: rename lacks its arguments\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.commands.back());
        const auto run = probe(c.commands);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
    }
    // A number option that is no whole number 0 or more was read as 0 (the
    // host's preset format) and saved in the wrong format.
    for (const std::vector<std::string>& option : {std::vector<std::string>{"--format", "xml"},
                                                   {"--format", "-1"},
                                                   {"--format", "1x"},
                                                   {"--mode", "mono"},
                                                   {"--mode", ""}})
    {
        SCOPED_TRACE(option[0] + " " + option[1]);
        const auto run = probe({option[0], option[1], "save", "Lead"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("qx-library-probe: " + option[0] +
                               " wants a whole number 0 or more, not '" + option[1] + "'"),
                  std::string::npos)
            << run.err;
        // The option stands before `save`, and standard output stays empty, so the bad value has
        // to be noticed before any command prints.
        EXPECT_EQ(run.out, "") << "nothing was run, nothing saved";
    }
    const std::string file = root.file("plain");
    touch(file, "a file\n");
    // Calls `runProcess` directly, as `probe` would put the fixture's own data folder in front.
    const auto world = runProcess(QXR_LIBRARY_PROBE, {"--data", file, "tree"}, {});
    EXPECT_EQ(world.status, 1);
    EXPECT_NE(world.err.find("qx-library-probe: can't make the data folder in " + file),
              std::string::npos)
        << world.err;
}

// The first save meets no file and asks nothing; the four after it each find "Lead.qxp" and answer
// the question with a backup. The blanks around the first name are not part of the file name.
TEST_F(LibraryProbe, SavingKeepsOneBackupAfterFourSavesOver)
{
    const auto first = probe({"save", "  Lead  ", "--format", "1"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(inOrder(linesOf(first.out), {"saved"})) << first.out;
    ASSERT_TRUE(stdfs::exists(user("Lead.qxp")));
    std::string third;
    for (int i = 1; i <= 4; ++i)
    {
        const auto again = probe({"save", "Lead", "--answer", "Backup + Save"});
        ASSERT_TRUE(inOrder(linesOf(again.out), {"ask overwrite 'Lead.qxp'", "saved"}))
            << again.out;
        // Read after the third save over and before the fourth, this is the content the last
        // backup must hold.
        if (i == 3)
            third = readFile(user("Lead.qxp"));
    }
    // The whole folder is compared, so a second, numbered backup would fail here.
    EXPECT_EQ(qxr_test::folderEntries(user()),
              (std::vector<std::string>{"Lead.qxp", "Lead.qxp.bak"}));
    EXPECT_EQ(readFile(user("Lead.qxp.bak")), third);
}

// The probe reads the tag definition where the data folder keeps it, so its
// scans and header rewrites keep the presets' tags.
TEST_F(LibraryProbe, TagsComeFromTheDataFoldersScripts)
{
    const stdfs::path scripts = stdfs::path(dataFolder) / "Data" / "Scripts";
    stdfs::create_directories(scripts);
    for (const char* file : {"QuintarXR_Presets.tags", "QuintarXR.nksmap"})
        stdfs::copy_file(stdfs::path(QXR_FACTORY_DATA_DIR) / "Data" / "Scripts" / file,
                         scripts / file);
    touch(local("Pads/Lead.qxp"), kLoadable);
    const auto run = probe({"tag", "\\Local\\Pads\\Lead.qxp", "Bass:Sub Bass"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(inOrder(linesOf(run.out), {"tagged 1"})) << run.out;
}

// A file the engine refuses leaves the sound, and the name of the sound the
// state carries, as they were.
TEST_F(LibraryProbe, ABrokenTfxLoadsNothingAndTheSoundKeepsItsName)
{
    std::string tfx;
    const std::string text = "#AM=QuintarXR\n";
    // The size counts the whole file: 56 bytes stand before the text (two numbers of 4, then 16
    // and 32), and the text has 14, which makes 70.
    const uint32_t size = static_cast<uint32_t>(56 + text.size());
    // Both numbers are written with the highest byte first, so 2 becomes 0, 0, 0, 2. The second
    // one is the version that the expected message reports as "header: 2".
    for (uint32_t value : {size, 2u})
        for (int shift = 24; shift >= 0; shift -= 8)
            tfx.push_back(static_cast<char>((value >> shift) & 0xFF));
    tfx += "VXfXvQXRvQXRvexo" + std::string(32, '\0') + text;
    touch(local("Broken.tfx"), tfx);
    // A refused file does not end the run: the status stays 0 and `param` still runs after the
    // failed `load`, which shows the name the state holds by then.
    const auto run = probe({"load", "Broken.tfx", "param", "PCore", "PFile"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = linesOf(run.out);
    EXPECT_TRUE(inOrder(lines, {"Error reading " + local("Broken.tfx") +
                                    ": version mismatch. expected: 1 header: 2.",
                                "not loaded", "initialize.qxp"}))
        << run.out;
    // `rfind` with position 0 can match at the start of the line only, so this checks that no line
    // begins with the text.
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("engine setStateInfo", 0), std::string::npos) << line;
}

// The number at the end of the name is counted up, from "Bass 7" to "Bass 8", instead of a second
// number being added. The source is a factory-side preset in the local folder and stays there.
TEST_F(LibraryProbe, ADuplicateGoesToUserUnderItsNextGeneration)
{
    touch(local("Bass 7.qxp"), kLoadable);
    const auto run = probe({"duplicate", "\\Local\\Bass 7.qxp"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(inOrder(linesOf(run.out), {"current Bass 8.qxp"})) << run.out;
    EXPECT_EQ(qxr_test::folderEntries(user()), (std::vector<std::string>{"Bass 8.qxp"}));
    EXPECT_TRUE(stdfs::exists(local("Bass 7.qxp")));
}

// The trash keeps the folder under "files" and a record of the same name under "info", which is
// what a file manager needs to put it back.
TEST_F(LibraryProbe, ADeletedFolderLiesInTheTrashWithItsRecord)
{
    touch(local("Old/Gone.qxp"));
    const auto run = probe({"delete-folder", "\\Local\\Old"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(inOrder(linesOf(run.out), {"deleted"})) << run.out;
    const std::string trash = root.file("home/share/Trash");
    EXPECT_EQ(qxr_test::folderEntries(trash + "/files"), (std::vector<std::string>{"Old"}));
    EXPECT_EQ(readFile(trash + "/files/Old/Gone.qxp"), "#AM=QuintarXR\n");
    const std::string info = readFile(trash + "/info/Old.trashinfo");
    // The line end belongs to the search, so a longer path that merely begins with this one does
    // not pass. The deletion time differs from run to run, so the next check looks for its key
    // alone.
    EXPECT_NE(info.find("Path=" + local("Old") + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("DeletionDate="), std::string::npos) << info;
    EXPECT_FALSE(stdfs::exists(local("Old")));
}

// The target is given first and the three sources after it; two folders and one file clash by name
// with what the user folder holds. One "Cancel" must answer for all three.
TEST_F(LibraryProbe, ACancelledCopyOfThreeConflictsChangesNothing)
{
    for (const char* folder : {"Pads", "Bass 10"})
        stdfs::create_directories(user(folder));
    touch(local("Lead.qxp"), "local lead");
    touch(user("Lead.qxp"), "user lead");
    const auto before = probe({"tree"});
    const auto run = probe({"copy", "\\User", "\\Local\\Pads", "\\Local\\Bass 10",
                            "\\Local\\Lead.qxp", "tree", "--answer", "Cancel"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = linesOf(run.out);
    // The box text holds a line break, so one dialog shows up as two output lines.
    EXPECT_TRUE(inOrder(
        lines, {"dialog '3 items already exists.' '3 items already exists at " + user() + ".",
                "What to do?'", "answer 'Cancel'", "not copied"}))
        << run.out;
    EXPECT_EQ(readFile(user("Lead.qxp")), "user lead");
    EXPECT_EQ(qxr_test::folderEntries(user()),
              (std::vector<std::string>{"Bass 10", "Lead.qxp", "Pads"}));
    EXPECT_TRUE(qxr_test::folderEntries(user("Pads")).empty());
    // Log lines may differ between the two runs, so only the tree lines are compared.
    EXPECT_EQ(treeLines(run.out), treeLines(before.out)) << "the tree is unchanged";
}

TEST_F(LibraryProbe, EveryTrackedBlockIsFreedBeforeTheMemoryRecordCloses)
{
    // The process-wide records (the audio preferences with their MIDI
    // assignments) are released at exit: before the tracked allocator's
    // record closes, so that its count shows no block still held.
    const auto run = probe({"tree"});
    ASSERT_EQ(run.status, 0) << run.err;
    static const std::regex kClosing(
        "AM_MemoryRecord closing down with ([0-9]+) allocations vs ([0-9]+) freed");
    std::smatch closing;
    // The matches point into `run.out`, which therefore has to stay alive and unchanged while
    // `closing` is used.
    ASSERT_TRUE(std::regex_search(run.out, closing, kClosing)) << run.out;
    EXPECT_EQ(closing[1], closing[2]) << run.out;
    EXPECT_EQ(run.out.find(" late free "), std::string::npos) << run.out;
    // `closing[0]` is the whole closing line. Wanting it last proves that the preferences were
    // destroyed before the record closed.
    EXPECT_TRUE(inOrder(linesOf(run.out),
                        {"AM_PreferencesAudio::destroy instance destroyed", closing[0].str()}))
        << run.out;
}

// "Pads" lists "Pad" at 0 and "Pad 2" at 1. From "Pad 2" the steps go back to 0 and forward to 1,
// and the next one leaves the folder for "Lead" in the user folder, at 0 again. As that file
// exists, saving as "Lead" is offered "Lead 2".
TEST_F(LibraryProbe, StepsRowsAndTheSaveName)
{
    touch(local("Pads/Pad 2.qxp"), kLoadable);
    touch(user("Lead.qxp"), kLoadable);
    const auto run = probe({"select", "\\Local\\Pads", "load", "Pad 2.qxp", "previous", "next",
                            "next", "save-path", "Lead", "rows"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(inOrder(linesOf(run.out), {"previous 0 Pad", "next 1 Pad 2", "next 0 Lead",
                                           "save as Lead 2", "1 Local", "2 bass 2", "1 User"}))
        << run.out;
}

TEST_F(LibraryProbe, ASecondProcessFollowsTheDatabaseThisOneHolds)
{
    writeScripts();
    AM_PresetManagerImpl manager;
    auto list = manager.createModulePresetList(viewMan, "Presets", "main", 0, 64);
    settle(*list);
    // The lock must be held here before the child starts; otherwise the child could take it and do
    // the scanning itself.
    ASSERT_TRUE(list->getDatabase()->impl().holdsLock());

    const auto other = probe({"save", "Shared"});
    ASSERT_EQ(other.status, 0) << other.err;
    const auto lines = linesOf(other.out);
    EXPECT_TRUE(inOrder(lines, {"msg 122 0 Presets", "library ready", "saved"})) << other.out;
    EXPECT_FALSE(inOrder(lines, {"scanning presets:"})) << "the lock holder scans, not it";
    // The lookup goes through this process's own database object, so it finds the preset only if
    // the child's entry reached the shared file.
    EXPECT_TRUE(list->getDatabase()->impl().presetIDForFile(user("Shared.qxp")))
        << "its entry is in the shared file";
}

// Three presets name alice and one names Bob. The two without an author are "b.qxp" and the VST3
// preset made in `SetUp`.
TEST_F(LibraryProbe, RowsCountTheAuthorsAndADropTagsOnlyWhatChanges)
{
    writeScripts();
    const auto meta = [](const std::string& lines)
    { return "/*@Meta\n" + lines + "*/\n#AM=QuintarXR\n"; };
    touch(local("Bass 10/A1.qxp"), meta("Author:\n'alice'\n"));
    touch(local("bass 2/A2.qxp"), meta("Author:\n'alice'\n"));
    touch(local("Pads/B.qxp"), meta("Author:\n'Bob'\n"));
    touch(local("a.qxp"), meta("Author:\n'alice'\nCharacter:\n'Warm'\n"));
    touch(local("b.qxp"));

    const auto rows = probe({"counted-rows"});
    ASSERT_EQ(rows.status, 0) << rows.err;
    EXPECT_TRUE(
        inOrder(linesOf(rows.out), {"Author", "  alice (3)", "  Bob (1)", "  [no Author] (2)"}))
        << rows.out;

    // "a.qxp" already carries the tag, so the check counts 1 although two presets are dropped;
    // afterwards "Warm" holds 2. The ";" ends the list of presets, so that `counted-rows` is read
    // as a command.
    const auto drop =
        probe({"drop-presets", "\\Tags\\Character\\Warm", "a.qxp", "b.qxp", ";", "counted-rows"});
    ASSERT_EQ(drop.status, 0) << drop.err;
    EXPECT_TRUE(inOrder(linesOf(drop.out), {"check 'Add Tag %1' 'Warm' count 1 effect 32",
                                            "dropped", "  Character", "    Warm (2)"}))
        << drop.out;
}

// The value stands in single quotes in the header, so the apostrophe in the new name is written
// with a backslash. The text after the header must come out byte for byte as it was.
TEST_F(LibraryProbe, AnAuthorGivenToAFileRewritesItsHeaderAndKeepsItsBody)
{
    const std::string body = "#AM=QuintarXR\n#Vers=1\n";
    touch(local("Lead.qxp"), "/*@Meta\n\nAuthor:\n'Old'\n\n*/\n" + body);
    const auto run = probe({"author-assign", "\\Local\\Lead.qxp", "O'Brien"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(inOrder(linesOf(run.out), {"library ready", "assigned"})) << run.out;
    EXPECT_EQ(readFile(local("Lead.qxp")), "/*@Meta\n\nAuthor:\n'O\\'Brien'\n\n*/\n" + body);
    EXPECT_FALSE(stdfs::exists(local("Lead.qxp.bkp")));
}

TEST_F(LibraryProbe, AMergeInASecondProcessReachesTheSharedDatabase)
{
    writeScripts();
    touch(local("Bass/Fat.qxp"), "/*@Meta\n\nAuthor:\n'Ann'\n\n*/\n#AM=QuintarXR\n");
    touch(local("Pads/Soft.qxp"), "/*@Meta\n\nAuthor:\n'Bob'\n\n*/\n#AM=QuintarXR\n");
    AM_PresetManagerImpl manager;
    auto list = manager.createModulePresetList(viewMan, "Presets", "main", 0, 64);
    settle(*list);
    AM_Presets::Database::Impl& impl = list->getDatabase()->impl();
    ASSERT_TRUE(impl.holdsLock());
    // Taken before either child runs, so the last check can show that the counter rose through
    // work done in another process.
    const int64_t counter = impl.changeCounter();

    // Without an answer on the command line the box leads to "not merged", so "Ann" is still there
    // for the second run to merge.
    const auto cancelled = probe({"author-merge", "Ann", "Bob"});
    ASSERT_EQ(cancelled.status, 0) << cancelled.err;
    EXPECT_TRUE(inOrder(linesOf(cancelled.out),
                        {"dialog 'Same Author' 'There is already a Author named 'Bob'.",
                         "What to do?'", "not merged"}))
        << cancelled.out;

    const auto merged = probe({"--answer", "Merge", "author-merge", "Ann", "Bob"});
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_TRUE(inOrder(linesOf(merged.out), {"merged"})) << merged.out;
    EXPECT_EQ(readFile(local("Bass/Fat.qxp")), "/*@Meta\n\nAuthor:\n'Bob'\n\n*/\n#AM=QuintarXR\n");
    // The file on disk was checked above; this reads the author through the database this process
    // holds open, so both places have to agree.
    EXPECT_EQ(impl.presetField(1, *impl.presetIDForFile(local("Bass/Fat.qxp"))), "Bob");
    EXPECT_GT(impl.changeCounter(), counter) << "this instance can tell the file changed";
}

} // namespace
