// The editor harness's bench command on the cables fixture end to end: an
// event script plugs, chains, clones and recolours cables; the state dumped
// (selector values, the chain and colour texts) loads into a fresh bench and
// dumps again unchanged, with the same picture; a click on a cable changes
// its colour and sends the host no edit; a drop on an input that cannot
// take the source says so; a chain text with a cycle ends; state files it
// cannot take are refused whole.
#include "AM_View/EditorRig.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using qxr_test::readFile;
using qxr_test::TempDir;

const std::string kFixtures = QXR_TEST_DATA_DIR "/fixtures/cables/";

qxr_test::ProcessResult bench(const std::string& out, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {
        "bench", "--skin", kFixtures + "cables.txt", "--params", kFixtures + "cables.json",
        "--out", out};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return qxr_test::runProcess(QXR_BINARY_DIR "/tools/editor-harness/editor_harness", all, {});
}

// The value after "MODULE:NAME=" in a state text.
std::string field(const std::string& state, const std::string& name)
{
    const size_t at = state.find(name + "=");
    if (at == std::string::npos)
        return "<none>";
    const size_t start = at + name.size() + 1;
    return state.substr(start, state.find('\n', start) - start);
}

TEST(EditorHarnessCables, PluggedChainedAndClonedCablesRoundTripThroughAStateFile)
{
    TempDir first;
    TempDir fresh;
    const std::string state = first.file("out.txt");
    qxr_test::ProcessResult result =
        bench(first.path(), {"--events", kFixtures + "plug_chain.events", "--dump-state", state});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string dumped = readFile(state);
    EXPECT_EQ(field(dumped, "Osc:SrcA"), "1");
    EXPECT_EQ(field(dumped, "Osc:SrcB"), "1") << "chained through InA, from the same jack";
    EXPECT_EQ(field(dumped, "Osc:SrcC"), "1") << "the clone";
    EXPECT_EQ(field(dumped, "Osc:SrcD"), "2");
    const std::string sequence = field(dumped, "Osc:WSeq");
    ASSERT_EQ(sequence.size(), 10u) << "one chain, \"key>via:\" quoted: " << sequence;
    EXPECT_EQ(sequence[4], '>');
    EXPECT_EQ(sequence[8], ':');
    const std::string colours = field(dumped, "Osc:Cmap");
    EXPECT_NE(colours.find(sequence.substr(1, 3) + ">"), std::string::npos)
        << "the chained socket's colour: " << colours;

    const std::string again = fresh.file("again.txt");
    result = bench(fresh.path(), {"--load-state", state, "--dump-state", again});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(again), dumped);
    // The same cables, in the same colours, on the screen.
    int w = 0;
    int h = 0;
    int w2 = 0;
    int h2 = 0;
    const std::vector<uint8_t> before = qxr_test::readPngRgba(first.file("frame.png"), w, h);
    const std::vector<uint8_t> after = qxr_test::readPngRgba(fresh.file("frame.png"), w2, h2);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before, after);
}

TEST(EditorHarnessCables, AChainTextWithACycleEndsAndKeepsTheLinksBeforeTheCycle)
{
    // The keys of InA, InB and InC come from the first run's state.
    TempDir out;
    const std::string state = out.file("out.txt");
    ASSERT_EQ(
        bench(out.path(), {"--events", kFixtures + "plug_chain.events", "--dump-state", state})
            .status,
        0);
    const std::string sequence = field(readFile(state), "Osc:WSeq");
    const std::string kb = sequence.substr(1, 3);
    const std::string ka = sequence.substr(5, 3);
    // b>a and a>b: the second closes a cycle and is refused. The next
    // publication of the boss (the Velo jack plugged into InD) holds the
    // chain that was taken and not the refused one.
    const std::string events = "text Osc WSeq " + kb + ">" + ka + ":" + ka + ">" + kb +
                               ":; tick 2; press 22 122; drag 150 120; release 292 127; tick 1";
    const qxr_test::ProcessResult result =
        bench(out.path(), {"--load-state", state, "--events", events, "--dump-state", state});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string after = readFile(state);
    EXPECT_EQ(field(after, "Osc:WSeq"), "\"" + kb + ">" + ka + ":\"");
    EXPECT_EQ(field(after, "Osc:SrcD"), "3");
    EXPECT_NE(readFile(out.file("log.txt")).find("closes a cycle"), std::string::npos);
}

// The lines of the host's calls that set one parameter.
std::vector<std::string> editsOf(const std::string& calls, const std::string& name)
{
    std::vector<std::string> edits;
    std::istringstream lines(calls);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + "=", 0) == 0)
            edits.push_back(line);
    return edits;
}

TEST(EditorHarnessCables, AClickOnACableGivesItTheNextColourAndTheHostNoEdit)
{
    TempDir plugged;
    TempDir clicked;
    const std::string plug = "press 22 22; drag 150 60; drag 292 22; release 292 22; tick 2";
    ASSERT_EQ(
        bench(plugged.path(), {"--events", plug, "--dump-state", plugged.file("out.txt")}).status,
        0);
    const qxr_test::ProcessResult result =
        bench(clicked.path(), {"--events", plug + "; press 292 22; release 292 22; tick 2",
                               "--dump-state", clicked.file("out.txt")});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string state = readFile(clicked.file("out.txt"));
    EXPECT_EQ(field(state, "Osc:SrcA"), "1") << "still plugged";
    EXPECT_NE(field(state, "Osc:Cmap"), field(readFile(plugged.file("out.txt")), "Osc:Cmap"))
        << "another colour";
    EXPECT_EQ(editsOf(readFile(clicked.file("host-calls.txt")), "Osc:SrcA"),
              std::vector<std::string>{"Osc:SrcA=1"})
        << "the plug, and nothing for the click";
}

TEST(EditorHarnessCables, ACableDroppedOnASocketThatCannotTakeItsSourceSaysSo)
{
    // Input D takes the LFO and no other source.
    std::string table = readFile(kFixtures + "cables.json");
    const size_t d = table.find("\"SrcD\"");
    ASSERT_NE(d, std::string::npos);
    const size_t from = table.find("\"max\": 3", d);
    const size_t to = table.find(']', d);
    ASSERT_LT(from, to);
    table.replace(from, to + 1 - from,
                  "\"max\": 1, \"flags\": 16,\n       \"values\": [\"none\", \"LFO\"]");
    TempDir out;
    qxr_test::writeFile(out.file("cables.json"), table);
    const auto drop = [&](const char* events)
    {
        const qxr_test::ProcessResult result = qxr_test::runProcess(
            QXR_BINARY_DIR "/tools/editor-harness/editor_harness",
            {"bench", "--skin", kFixtures + "cables.txt", "--params", out.file("cables.json"),
             "--out", out.path(), "--events", events, "--dump-state", out.file("out.txt")},
            {});
        EXPECT_EQ(result.status, 0) << result.err;
        return field(readFile(out.file("out.txt")), "Osc:SrcD");
    };
    // The Env jack dropped on input D.
    EXPECT_EQ(drop("press 22 72; drag 150 100; release 292 127; tick 1"), "0");
    EXPECT_TRUE(editsOf(readFile(out.file("host-calls.txt")), "Osc:SrcD").empty());
    EXPECT_NE(readFile(out.file("info.txt")).find("0 Osc Source D: can't take Env\n"),
              std::string::npos)
        << readFile(out.file("info.txt"));
    // The LFO jack is taken.
    EXPECT_EQ(drop("press 22 22; drag 150 100; release 292 127; tick 1"), "1");
}

TEST(EditorHarnessCables, StateFilesItCannotTakeAreRefusedAndNothingIsWritten)
{
    struct Case
    {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"Osc:SrcA=1\nOsc:SrcA\n", "a state line is not MODULE:NAME=VALUE"},
        {"Osc:Nothing=1\n", "a state line names no parameter of the table"},
        {"Osc:SrcA=7\n", "a state value is no number in the parameter's range"},
        {"Osc:SrcA=one\n", "a state value is no number in the parameter's range"},
        {"Osc:WSeq=\"abc\n", "a state text is not a quoted, escaped text"},
        {"Osc:WSeq=\"a\\qb\"\n", "a state text is not a quoted, escaped text"},
        {"Osc:WSeq=\"a\\x00b\"\n", "a state text is not a quoted, escaped text"},
    };
    for (const Case& c : cases)
    {
        TempDir out;
        qxr_test::writeFile(out.file("in.txt"), c.text);
        const qxr_test::ProcessResult result = bench(
            out.path(), {"--load-state", out.file("in.txt"), "--dump-state", out.file("out.txt")});
        EXPECT_EQ(result.status, 1) << c.text;
        EXPECT_NE(result.err.find(c.why), std::string::npos) << c.text << result.err;
        EXPECT_FALSE(std::filesystem::exists(out.file("out.txt"))) << c.text;
    }
    TempDir out;
    EXPECT_EQ(bench(out.path(), {"--load-state", out.file("missing.txt")}).status, 1);
}

TEST(EditorHarnessCables, EscapedTextsRoundTrip)
{
    TempDir out;
    qxr_test::writeFile(out.file("note.json"),
                        "{\"modules\": [{\"name\": \"Misc\", \"parameters\": [{\"name\": "
                        "\"Note\", \"type\": 1540, \"max\": 64}]}]}");
    qxr_test::writeFile(out.file("in.txt"),
                        "# a comment\n\nMisc:Note=\"q\\\"uo\\\\te\\n\\tx\\x01\"\n");
    const qxr_test::ProcessResult result = qxr_test::runProcess(
        QXR_BINARY_DIR "/tools/editor-harness/editor_harness",
        {"bench", "--skin", kFixtures + "cables.txt", "--params", out.file("note.json"), "--out",
         out.path(), "--load-state", out.file("in.txt"), "--dump-state", out.file("out.txt")},
        {});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(out.file("out.txt")), "Misc:Note=\"q\\\"uo\\\\te\\n\\tx\\x01\"\n");
}

} // namespace
