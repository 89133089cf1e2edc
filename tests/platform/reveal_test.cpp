// Revealing an item: the argument vectors given to the file manager and
// xdg-open, recorded instead of run.
#include "platform/AM_Process.h"
#include "platform/AM_Reveal.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Checks what is handed to other programs when an item is revealed or a target is opened, and that
// programs run without a shell. The fixture swaps the program runner for a lambda that records
// each argument vector and answers with a planned exit status, so Reveal tests start nothing real.
// A test fills exitStatuses first, calls AM_Platform, then reads calls. The Process test uses the
// real runner and relies on the recorder being gone.
class Reveal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AM_Platform::setProgramRunner(
            [this](const std::vector<std::string>& argv, bool)
            {
                calls.push_back(argv);
                AM_Platform::ProgramResult r;
                r.started = true;
                // The call is already recorded, so its own index is size - 1. With {1, 4} the
                // first call exits with 1 and the second with 4; a call past the end of the list
                // gets 1, a failure.
                r.exitStatus =
                    exitStatuses.size() >= calls.size() ? exitStatuses[calls.size() - 1] : 1;
                return r;
            });
    }
    // The recorder holds a pointer to this fixture, so it must be taken out before the fixture
    // dies; a later runProgram would otherwise write into a destroyed object.
    void TearDown() override { AM_Platform::setProgramRunner({}); }

    std::vector<std::vector<std::string>> calls;
    std::vector<int> exitStatuses;
};

TEST_F(Reveal, AsksTheFileManagerWithAnEncodedUri)
{
    exitStatuses = {0};
    int error = 0;
    ASSERT_TRUE(AM_Platform::revealItem("/home/u/Bank, A/Lead 1;$(x).qxp", error));
    ASSERT_EQ(calls.size(), 1u);
    const auto& argv = calls[0];
    EXPECT_EQ(argv.front(), "dbus-send");
    // Counted from the end, so options that come earlier in the vector may change without breaking
    // the test.
    EXPECT_EQ(argv[argv.size() - 3], "org.freedesktop.FileManager1.ShowItems");
    // dbus-send splits array items at commas, so the one in "Bank, A" has to be written %2C or the
    // path would arrive as two items.
    EXPECT_EQ(argv[argv.size() - 2],
              "array:string:file:///home/u/Bank%2C%20A/Lead%201%3B%24%28x%29.qxp");
    EXPECT_EQ(argv.back(), "string:");
}

TEST_F(Reveal, FallsBackToOpeningTheFolder)
{
    // The file manager request fails and the second program succeeds, which makes the whole call a
    // success.
    exitStatuses = {1, 0};
    int error = 0;
    ASSERT_TRUE(AM_Platform::revealItem("/home/u/Bank; rm -rf ~/Lead.qxp", error));
    ASSERT_EQ(calls.size(), 2u);
    // The folder stays one argument with its semicolon and spaces; no shell sees it, so nothing in
    // it runs.
    EXPECT_EQ(calls[1], (std::vector<std::string>{"xdg-open", "/home/u/Bank; rm -rf ~"}));
}

TEST_F(Reveal, FailsWithTheLastExitStatus)
{
    exitStatuses = {1, 4};
    int error = 0;
    EXPECT_FALSE(AM_Platform::revealItem("/x/y", error));
    // The status of the second program is reported, not the 1 of the first.
    EXPECT_EQ(error, 4);
    EXPECT_FALSE(AM_Platform::revealItem("relative/y", error));
    EXPECT_EQ(calls.size(), 2u) << "a relative path starts nothing";
}

TEST(Process, RunsProgramsFromPathWithoutAShell)
{
    // A shell would end the command at the semicolon and expand $HOME; the output shows both
    // passed through literally.
    const auto echoed = AM_Platform::runProgram({"echo", "a;b", "$HOME"}, true);
    EXPECT_TRUE(echoed.started);
    EXPECT_EQ(echoed.exitStatus, 0);
    EXPECT_EQ(echoed.output, "a;b $HOME\n");
    EXPECT_EQ(AM_Platform::runProgram({"false"}, false).exitStatus, 1);
    // A program that cannot be found is told apart from one that ran and failed, such as "false"
    // above: here started is false.
    EXPECT_FALSE(AM_Platform::runProgram({"no-such-program-qxr"}, false).started);
    EXPECT_FALSE(AM_Platform::runProgram({}, false).started);
    EXPECT_TRUE(AM_Platform::programOnPath("sh"));
    EXPECT_FALSE(AM_Platform::programOnPath("no-such-program-qxr"));
}

} // namespace

TEST_F(Reveal, OpensOnlyWebAddressesAndFilesOfTheAllowedFolders)
{
    qxr_test::TempDir dir;
    const std::string docs = dir.file("Documentation");
    std::filesystem::create_directories(docs);
    std::ofstream(docs + "/guide.pdf") << "%PDF";
    // This file exists but lies beside the allowed folder, so a refusal below is due to its place
    // and not to its absence.
    std::ofstream(dir.file("secret.txt")) << "x";
    // One success for each of the three targets that should open.
    exitStatuses = {0, 0, 0};
    struct Case
    {
        std::string target;
        bool opened;
    };
    // The "/../secret.txt" case begins with the allowed folder as text yet names a file outside
    // it, so comparing prefixes alone would let it through. "--help" would reach xdg-open as an
    // option, and a space or line break spoils an otherwise good web address.
    const Case cases[] = {{"https://vexo.example/forum", true},
                          {"http://vexo.example/", true},
                          {docs + "/guide.pdf", true},
                          {"https://vexo.example/a b", false},
                          {"https://vexo.example/\n--help", false},
                          {"javascript:alert(1)", false},
                          {"ftp://vexo.example/", false},
                          {"--help", false},
                          {"Documentation/guide.pdf", false},
                          {docs + "/../secret.txt", false},
                          {docs + "/missing.pdf", false}};
    for (const Case& c : cases)
    {
        const size_t before = calls.size();
        EXPECT_EQ(AM_Platform::openExternal(c.target, {docs}), c.opened) << c.target;
        // A refused target must start no program at all. The assertion also guarantees that
        // calls.back() below has an entry to read.
        ASSERT_EQ(calls.size(), before + (c.opened ? 1 : 0)) << c.target;
        if (c.opened)
        {
            EXPECT_EQ(calls.back(), (std::vector<std::string>{"xdg-open", c.target}));
        }
    }
}
