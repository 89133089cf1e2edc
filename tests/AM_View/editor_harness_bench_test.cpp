// The editor harness's bench command end to end: a data graph read from a
// skin fragment over a parameter table, ticked, its mode menu dumped and
// answered by text, its frame written; and the bench's refusal of tables
// and events it cannot read.
#include "AM_View/EditorRig.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using qxr_test::readFile;
using qxr_test::TempDir;

// Ends in a slash, since the tests append bare file names to it.
const std::string kFixtures = QXR_TEST_DATA_DIR "/fixtures/datagraph/";

// Runs the harness as a child process with "bench" put before the given arguments, and hands back
// its exit status, output and error text. It adds no --out, so each test names its own temporary
// folder.
qxr_test::ProcessResult bench(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {"bench"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return qxr_test::runProcess(QXR_BINARY_DIR "/tools/editor-harness/editor_harness", all, {});
}

TEST(EditorHarnessBench, AScopeOfFullBytesDrawsItsTraceInTheTopRowOnly)
{
    // In eco mode each frame starts from a cleared image: no trails.
    TempDir out;
    const std::string png = out.file("out.png");
    // The answer "eco" is given before the press that opens the menu, so the order of these events
    // matters. The ticks come last, so the frame is drawn in the chosen mode.
    const qxr_test::ProcessResult result =
        bench({"--skin", kFixtures + "dg_scope.txt", "--params", kFixtures + "scope255.json",
               "--size", "200x100", "--events", "choose eco; press 5 5 mods=2; tick 3", "--png",
               png, "--out", out.path()});
    // ASSERT rather than EXPECT: after a failed run there is no picture worth reading, and the
    // size checks below guard the pixel indexing in the same way.
    ASSERT_EQ(result.status, 0) << result.err;
    int w = 0;
    int h = 0;
    const std::vector<uint8_t> rgba = qxr_test::readPngRgba(png, w, h);
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 100);
    const auto isBackground = [&](int x, int y)
    {
        // Four bytes a pixel, rows packed without gaps: at width 200, pixel (5, 2) starts at byte
        // (2 * 200 + 5) * 4 = 1620. Alpha is not compared.
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return p[0] == 0x10 && p[1] == 0x14 && p[2] == 0x18;
    };
    int traced = 0;
    int elsewhere = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!isBackground(x, y))
                ++(y == 0 ? traced : elsewhere);
    // At least 151 of the row's 200 pixels must differ from the background, so up to 49 may be
    // left untouched; below the row not one may differ.
    EXPECT_GT(traced, 150) << "the trace runs along row 0";
    EXPECT_EQ(elsewhere, 0);
}

TEST(EditorHarnessBench, TheModeMenuOfAGraphWithoutTheScopePortOffersThreeModes)
{
    TempDir out;
    const qxr_test::ProcessResult result = bench(
        {"--skin", kFixtures + "dg_curves.txt", "--params", kFixtures + "curves.json", "--size",
         "200x100", "--events", "press 5 5 mods=2; menu-dump", "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    // Standard output lists the bare names, while menus.txt also marks the ticked entry.
    EXPECT_EQ(result.out, "eco, fast, glow\n");
    EXPECT_EQ(readFile(out.file("menus.txt")), "eco, fast, [x] glow\n")
        << "the stored default, glow, is ticked";
}

TEST(EditorHarnessBench, ChoosingFireStoresItInThePreferencesFile)
{
    TempDir out;
    const qxr_test::ProcessResult result =
        bench({"--skin", kFixtures + "dg_scope.txt", "--params", kFixtures + "scope255.json",
               "--size", "200x100", "--events",
               "choose \"fire\"; press 5 5 mods=2; menu-dump; tick 3", "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    // Two entries more than the graph without the scope port offers: fire and wind.
    EXPECT_EQ(result.out, "eco, fast, glow, fire, wind\n");
    // The preferences lie under the --out folder, so a mode stored by one test does not reach
    // another.
    const std::string preferences =
        readFile(out.file("QuintarXR.data/Support/com.vexo.QuintarXR.Preferences.txt"));
    EXPECT_NE(preferences.find("V_PROPERTY name='Preference' id='0' "
                               "value='DataGraph:Graph Mode:fire'\n"),
              std::string::npos)
        << preferences;
}

TEST(EditorHarnessBench, TablesAndEventsItCannotReadAreRefused)
{
    TempDir out;
    qxr_test::writeFile(out.file("broken.json"), "{\"modules\": [");
    // With 6 read as a byte offset into a block of 8 bytes, a 32-bit value would cover bytes 6 to
    // 9 and run past the end. The JSON itself is well formed, unlike the table above.
    qxr_test::writeFile(out.file("outside.json"),
                        "{\"modules\": [{\"name\": \"M\", \"parameters\": [{\"name\": \"B\", "
                        "\"type\": 4, \"max\": 8, \"u32\": {\"6\": [1]}}]}]}");
    const std::string skin = kFixtures + "dg_scope.txt";
    EXPECT_EQ(
        bench({"--skin", skin, "--params", out.file("broken.json"), "--out", out.path()}).status,
        1);
    const qxr_test::ProcessResult outside =
        bench({"--skin", skin, "--params", out.file("outside.json"), "--out", out.path()});
    EXPECT_EQ(outside.status, 1);
    EXPECT_NE(outside.err.find("block values lie outside the block"), std::string::npos)
        << outside.err;
    // The first event is valid, so the message must pick out the second one.
    const qxr_test::ProcessResult unknown =
        bench({"--skin", skin, "--params", kFixtures + "scope255.json", "--events",
               "tick 1; juggle 3", "--out", out.path()});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("cannot play event 'juggle 3'"), std::string::npos);
    // Status 2 marks a wrong command line, status 1 an input that could not be read or played.
    EXPECT_EQ(bench({"--params", kFixtures + "scope255.json", "--out", out.path()}).status, 2)
        << "no skin";
    // A size is two whole numbers and nothing more: "200x100.5" was cut to
    // 200 x 100.
    for (const char* size : {"200x100.5", "200x100px", "200.5x100", "0x100", "200x9000", "200"})
    {
        SCOPED_TRACE(size);
        // "200x9000" is two whole numbers and is still refused, so the form alone is not enough.
        const qxr_test::ProcessResult refused =
            bench({"--skin", skin, "--size", size, "--out", out.file("sized")});
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("usage: editor_harness bench"), std::string::npos)
            << refused.err;
        EXPECT_FALSE(std::filesystem::exists(out.file("sized/frame.png")));
        // Clears whatever a run may have left, so that the next size is judged on its own; a
        // missing folder is no error here.
        std::filesystem::remove_all(out.file("sized"));
    }
}

} // namespace
