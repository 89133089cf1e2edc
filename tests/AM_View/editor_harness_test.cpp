// The editor harness end to end: nine knobs on one parameter of the
// product's engine, a host change, and what the harness leaves behind; the
// editor opened headless or in an X11 window as a plug-in format opens it.
#include "AM_View/EditorRig.h"
#include "AM_View/XvfbServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using qxr_test::readFile;
using qxr_test::runProcess;
using qxr_test::TempDir;

using qxr_test::occurrences;

// Runs the editor harness with the arguments.
qxr_test::ProcessResult harness(const std::vector<std::string>& arguments)
{
    // The first argument has to be the command, such as ports or tick, since nothing is put in
    // front of the list here. The tests below tell two failures apart by the status: 2 for options
    // the harness refuses, 1 for a run that fails on its input, such as a script or a skin.
    return runProcess(QXR_BINARY_DIR "/tools/editor-harness/editor_harness", arguments, {});
}

TEST(EditorHarness, NineKnobsOnOneParameterFollowAHostChangeButTheNinth)
{
    TempDir out;
    // The event sets parameter 5 from the host's side to 0.25. All nine knobs ask for that one
    // parameter, which has room for eight, so the ninth is left without a connection and the run
    // still ends with 0.
    const qxr_test::ProcessResult result =
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        harness({"ports", "--engine", QXR_TEST_DATA_DIR "/fixtures/one-param.json", "--knobs", "9",
                 "--events", "host-set 5 0.25", "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;

    const std::string log = readFile(out.file("log.txt"));
    // Both lines must come exactly once: one knob is turned away, and it is neither retried nor
    // reported again when the host changes the value.
    EXPECT_EQ(occurrences(log, "Error: AM_View_Interface::connect, no empty slot found to "
                               "connect parameter. param: Glide\n"),
              1u);
    EXPECT_EQ(occurrences(log, "Error: AM_ViewControl::connectParameterPort failed to connect "
                               "the parameter, will simply return. param: Glide\n"),
              1u);
    // The space after the 5 ends the identifier, so that an edit of a parameter such as 50 would
    // not be counted.
    EXPECT_EQ(occurrences(readFile(out.file("host-calls.txt")), "performEdit 5 "), 0u)
        << "a host change is not echoed back";

    const std::string tree = readFile(out.file("tree.txt"));
    // The ninth knob is looked for as well: a failed connection leaves the control in the tree.
    for (int k = 1; k <= 9; ++k)
        EXPECT_NE(tree.find("Control " + std::to_string(k) + " HarnessKnob"), std::string::npos);
    EXPECT_EQ(occurrences(tree, "value=0.25 param=Glide"), 8u) << tree;
    // The ninth knob still names Glide as its parameter, so the value is what tells it from the
    // others: it stays at 0.00 while the eight connected ones show 0.25.
    EXPECT_NE(tree.find("Control 9 HarnessKnob value=0.00 param=Glide"), std::string::npos);

    const std::string preferences =
        readFile(out.file("QuintarXR.data/Support/com.vexo.QuintarXR.Preferences.txt"));
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // asks that the Author line opens the file and not merely that it is in it.
    EXPECT_EQ(preferences.rfind("V_PROPERTY name='Author' id='0' value='vexo'\n", 0), 0u)
        << preferences;
}

TEST(EditorHarness, AnEditReachesTheHostAndBadInputIsRefused)
{
    TempDir out;
    const std::string fixture = QXR_TEST_DATA_DIR "/fixtures/one-param.json";
    // The first number of an edit is the knob and the second the value in the knob's own units:
    // knob 1 set to 50 reaches the host as parameter 5 at 0.5.
    const qxr_test::ProcessResult edited = harness({"ports", "--engine", fixture, "--knobs", "2",
                                                    "--events", "edit 1 50", "--out", out.path()});
    ASSERT_EQ(edited.status, 0) << edited.err;
    // A value sent outside a press or a wheel goes inside a gesture of its own.
    EXPECT_EQ(readFile(out.file("host-calls.txt")), "beginEdit 5\nperformEdit 5 0.5\nendEdit 5\n");
    // Two controls show 50.00 although one was edited: the second knob is on the same parameter
    // and has to follow.
    EXPECT_EQ(occurrences(readFile(out.file("tree.txt")), "value=50.00"), 2u);

    TempDir broken;
    qxr_test::writeFile(broken.file("bad.json"), "{\"engine\": ");
    // The JSON text stops after its first key. The options are in order, so this is a failed run
    // with status 1, while the next call lacks its engine and gets status 2.
    EXPECT_EQ(
        harness({"ports", "--engine", broken.file("bad.json"), "--out", broken.path()}).status, 1);
    EXPECT_EQ(harness({"ports", "--knobs", "2"}).status, 2);
    // The 7 is a knob, not a parameter: the edit of knob 1 above went to parameter 5. This run
    // does not ask for a number of knobs, and a script naming a knob it does not have fails with
    // 1.
    EXPECT_EQ(
        harness({"ports", "--engine", fixture, "--events", "edit 7 1", "--out", broken.path()})
            .status,
        1);
}

TEST(EditorHarness, ASkinSavedAndReadBackIsWrittenTheSameWay)
{
    TempDir out;
    const qxr_test::ProcessResult first =
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        harness({"load", "--data", QXR_TEST_DATA_DIR "/fixtures/QuintarXR.data", "--skin-editor",
                 "--save-skin", out.file("a.txt"), "--out", out.file("first")});
    ASSERT_EQ(first.status, 0) << first.err;
    // The second run gets the saved file alone and no data folder, so whatever the first save left
    // out cannot come back from the original skin.
    const qxr_test::ProcessResult second =
        harness({"load", "--skin", out.file("a.txt"), "--skin-editor", "--save-skin",
                 out.file("b.txt"), "--out", out.file("second")});
    ASSERT_EQ(second.status, 0) << second.err;
    const std::string a = readFile(out.file("a.txt"));
    // Equal files are not enough: a writer that dropped the same line both times, or wrote
    // nothing, would pass here. The checks that follow therefore look for content in the first
    // file.
    EXPECT_EQ(a, readFile(out.file("b.txt")));
    // The head of the saved skin is a comment box 57 characters wide: a slash and 56 stars, then a
    // star, 55 spaces and a star. The title line begins with a star and five tabs. The comparison
    // is exact, so a change of the writer's spacing shows here.
    const std::string box = "\n\n/" + std::string(56, '*') + "\n*" + std::string(55, ' ') +
                            "*\n*\t\t\t\t\tDefault/Pref Properties";
    EXPECT_EQ(a.rfind(box, 0), 0u) << a;
    // One line of each kind that ties a skin together: a parameter binding, a listener, a
    // control's property and a property of the view.
    for (const char* kept : {"PARAMETER control='Cutoff' port='value' module='Filt1' "
                             "parameter='Cutoff' valuestring='hertz'",
                             "LISTENER control='ValueShow' port='value' listento='Cutoff' "
                             "extport='value'",
                             "PROPERTY control='Reso' name='prototype' id='0' value='Cutoff'",
                             "V_PROPERTY name='ObjectInstance' id='0' value='200'"})
        EXPECT_NE(a.find(kept), std::string::npos) << kept;
}

// A skin that is not there, from a data folder or a file, is no skin loaded:
// the harness fails and writes nothing back in its place.
TEST(EditorHarness, ASkinThatCannotBeReadFailsTheLoad)
{
    TempDir out;
    qxr_test::writeFile(out.file("empty.txt"), "");
    // Four ways to have no skin: a data folder that does not exist, one that exists without a skin
    // in it, a file that does not exist and a file of no bytes.
    const std::vector<std::vector<std::string>> sources = {
        {"--data", out.file("missing.data")},
        {"--data", out.path()},
        {"--skin", out.file("missing.txt")},
        {"--skin", out.file("empty.txt")},
    };
    for (const std::vector<std::string>& source : sources)
    {
        SCOPED_TRACE(source[1]);
        std::vector<std::string> arguments = {"load"};
        arguments.insert(arguments.end(), source.begin(), source.end());
        // A save is asked for in each run, so the missing file checked below means that the load
        // stopped before the save and not that no save was wanted.
        arguments.insert(arguments.end(),
                         {"--save-skin", out.file("saved.txt"), "--out", out.file("run")});
        const qxr_test::ProcessResult result = harness(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("editor_harness: cannot read the skin "), std::string::npos)
            << result.err;
        // The runs share this target, so a file written by one source would also fail the sources
        // after it.
        EXPECT_FALSE(std::filesystem::exists(out.file("saved.txt")));
    }
}

// The commands that play events over a skin fail as the load does when the
// skin cannot be read, rather than playing the editor's own message in its
// place and reporting success.
TEST(EditorHarness, ASkinThatCannotBeReadFailsEveryCommandThatPlaysOne)
{
    TempDir out;
    qxr_test::writeFile(out.file("ticks.txt"), "tick 2\n");
    qxr_test::writeFile(out.file("empty.txt"), "");
    // Here the skin is named inside the script and not by an option, so the failure comes while
    // events are read. It must end the same way as a bad option value does.
    qxr_test::writeFile(out.file("host.txt"), "skin missing.data\ntick 1\n");
    const std::string missing = out.file("missing.data");
    const std::vector<std::vector<std::string>> runs = {
        {"tick", "--data", missing, "--events", out.file("ticks.txt")},
        {"dirty", "--data", missing, "--events", "paint"},
        {"host", "--format", "vst3", "--skin", missing, "--events", "tick 1"},
        {"host", "--format", "vst2", "--skin", out.file("empty.txt"), "--events", "tick 1"},
        {"host", "--format", "vst3", "--events", out.file("host.txt")},
        {"intercom", "--data", missing, "--subject", "COM_LATENCY_EMERGENCY"},
    };
    // Each list is copied, since the output folder is added to it and the table itself is
    // constant.
    for (std::vector<std::string> arguments : runs)
    {
        // The trace is built before the output folder is added. Afterwards the last argument would
        // be that folder, the same for all runs, and no longer tell two runs of one command apart.
        SCOPED_TRACE(arguments[0] + " " + arguments[arguments.size() - 1]);
        arguments.insert(arguments.end(), {"--out", out.file("run")});
        const qxr_test::ProcessResult result = harness(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("editor_harness: cannot read the skin "), std::string::npos)
            << result.err;
        // A frame in the folder would mean that something was drawn in place of the skin. The runs
        // share the folder, so it must still be without one after the last.
        EXPECT_FALSE(std::filesystem::exists(out.file("run/frame.png")));
    }
}

// A skin that cannot be written where asked (a folder in the file's place,
// a file in a folder's) fails the load and the skin edit with a line on
// standard error naming the target.
TEST(EditorHarness, ASkinThatCannotBeWrittenIsTold)
{
    TempDir out;
    // A plain file stands where the second target needs a folder, so plain/skin.txt can be neither
    // opened nor given its parent folder.
    qxr_test::writeFile(out.file("plain"), "a file");
    qxr_test::writeFile(out.file("empty.txt"), "");
    std::filesystem::create_directories(out.file("folder"));
    // Two targets and two commands make four runs, and each has to fail by itself: both commands
    // save a skin and must report the failure alike.
    for (const std::string& target : {out.file("folder"), out.file("plain/skin.txt")})
        for (const char* command : {"load", "skin-edit"})
        {
            SCOPED_TRACE(std::string(command) + " " + target);
            std::vector<std::string> arguments = {
                command, "--data", QXR_TEST_DATA_DIR "/fixtures/skin-edit/QuintarXR.data"};
            // The skin edit is given a script and load is not. The script is empty, so no event
            // can fail and what remains to go wrong is the save.
            if (std::string(command) == "skin-edit")
                arguments.insert(arguments.end(), {"--events", out.file("empty.txt")});
            arguments.insert(arguments.end(), {"--save-skin", target, "--out", out.file("run")});
            const qxr_test::ProcessResult result = harness(arguments);
            EXPECT_EQ(result.status, 1);
            EXPECT_NE(result.err.find("editor_harness: cannot write the skin to " + target),
                      std::string::npos)
                << result.err;
        }
    // A failed save must leave what was in the way as it was: the folder is not replaced by a
    // file, and the text of the plain file is not cut or written over.
    EXPECT_TRUE(std::filesystem::is_directory(out.file("folder")));
    EXPECT_EQ(readFile(out.file("plain")), "a file");
}

TEST(EditorHarness, ASkinThatIncludesItselfEndsWithALogLine)
{
    TempDir out;
    const qxr_test::ProcessResult result = harness(
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        {"load", "--data", QXR_TEST_DATA_DIR "/fixtures/self-include", "--out", out.path()});
    // The inclusion is cut short and logged, not treated as an error: the rest of the skin still
    // loads and the status is 0.
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string log = readFile(out.file("log.txt"));
    EXPECT_NE(log.find("Crazy Bounds - k1"), std::string::npos);
    EXPECT_NE(log.find("is already being read; it is not read again"), std::string::npos);
    // The control is in the tree once, so the refused second reading added nothing to what the
    // first had made.
    EXPECT_EQ(occurrences(readFile(out.file("tree.txt")), "k1 Knob"), 1u);
}

// The straight RGBA pixels of a PNG file; empty when it cannot be read.
std::vector<uint8_t> pixelsOf(const std::string& file, png_uint_32& width, png_uint_32& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> pixels;
    if (png_image_begin_read_from_file(&image, file.c_str()))
    {
        image.format = PNG_FORMAT_RGBA;
        // The format has to be set before this line, as the size is worked out from it: four bytes
        // for each pixel, so 600 x 300 pixels take 720000 bytes.
        pixels.resize(PNG_IMAGE_SIZE(image));
        // The stride of 0 gives rows packed from the top without gaps, so pixel x, y starts at (y
        // * width + x) * 4. When decoding fails, the half-filled buffer is emptied so that nobody
        // compares it.
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            pixels.clear();
    }
    // A file that cannot be opened leaves the zeros the image was set up with. One that fails in
    // its pixel data still gives its width and height, so a caller has to look at the pixels, not
    // the size, to know whether the reading worked.
    width = image.width;
    height = image.height;
    png_image_free(&image);
    return pixels;
}

TEST(EditorHarness, TheSecondWarningShowsOnlyAfterTheFirstIsConfirmed)
{
    TempDir out;
    const qxr_test::ProcessResult result =
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        harness({"tick", "--data", QXR_TEST_DATA_DIR "/fixtures/QuintarXR.data", "--events",
                 QXR_TEST_DATA_DIR "/fixtures/intercom.txt", "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string log = readFile(out.file("log.txt"));
    // Each search gives the place of a line in the log, which stands for the moment it was
    // written. The second search leaves out the tick number, since the order is what is compared
    // first.
    const size_t first = log.find("harness: tick 1 shows box 'Warning' with 'First warning'");
    const size_t command = log.find("harness: command mmCC");
    const size_t second = log.find("shows box 'Warning' with 'Second warning'");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(command, std::string::npos);
    // These have to be known as found before they are compared: a line that is missing gives the
    // largest size there is, and the command would then count as coming before it.
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, command);
    EXPECT_LT(command, second);
    // The box is due on tick 4 and not merely at some point after the command.
    EXPECT_NE(log.find("harness: tick 4 shows box 'Warning' with 'Second warning'"),
              std::string::npos);
    // Two boxes in the whole log: neither warning is shown again on a later tick.
    EXPECT_EQ(occurrences(log, "shows box"), 2u);
}

TEST(EditorHarness, TheDirtyRegionMergesAndAFrameAtScaleTwoMatchesTheGolden)
{
    TempDir plain;
    // The second rectangle starts at 5 and is 10 wide, so it ends at 15. The two overlap and
    // become the one rectangle around both, from 0 to 15 each way, including corners that neither
    // of them covered.
    const qxr_test::ProcessResult merged =
        harness({"dirty", "--events", "invalidate 0 0 10 10; invalidate 5 5 10 10; dump-dirty",
                 "--out", plain.path()});
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, "0 0 15 15\n");

    // Regenerate the golden as tests/data/editor/README.md says.
    TempDir out;
    const qxr_test::ProcessResult scaled =
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        harness({"dirty", "--data", QXR_TEST_DATA_DIR "/fixtures/QuintarXR.data", "--scale", "2",
                 "--events", "invalidate 0 0 10 10; invalidate 5 5 10 10; dump-dirty", "--out",
                 out.path()});
    ASSERT_EQ(scaled.status, 0) << scaled.err;
    // The region is printed in the view's own units: at scale 2 it is still 15 wide, not 30.
    EXPECT_EQ(scaled.out, "0 0 15 15\n");
    png_uint_32 w = 0, h = 0, goldenW = 0, goldenH = 0;
    const std::vector<uint8_t> frame = pixelsOf(out.file("frame.png"), w, h);
    const std::vector<uint8_t> golden =
        pixelsOf(QXR_TEST_DATA_DIR "/editor/frame_scale2.png", goldenW, goldenH);
    // Without this a golden that cannot be read would equal a frame that cannot be read, both
    // being empty, and the comparison would pass.
    ASSERT_FALSE(golden.empty());
    // At scale 2 these 640 x 320 pixels are 320 x 160 units of the view. The size is checked apart
    // from the bytes, because a picture of 320 x 640 has as many bytes as this one.
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 320u);
    EXPECT_EQ(w, goldenW);
    EXPECT_EQ(h, goldenH);
    EXPECT_TRUE(frame == golden) << "frame.png differs from tests/data/editor/frame_scale2.png";
}

TEST(EditorHarness, BadTickAndDirtyInputIsRefused)
{
    TempDir out;
    // For the dirty command the events are the script itself, here a rectangle with two of its
    // four numbers and then an unknown word. Both fail with 1, while a scale of 0 is a bad option
    // and gives 2.
    EXPECT_EQ(harness({"dirty", "--events", "invalidate 0 0", "--out", out.path()}).status, 1);
    EXPECT_EQ(harness({"dirty", "--events", "explode", "--out", out.path()}).status, 1);
    EXPECT_EQ(harness({"dirty", "--scale", "0", "--events", "paint", "--out", out.path()}).status,
              2);
    // For the tick command the events name a file, so a missing one is a failed run and not a
    // wrong option.
    EXPECT_EQ(harness({"tick", "--events", out.file("missing.txt"), "--out", out.path()}).status,
              1);
    qxr_test::writeFile(out.file("bad.txt"), "tick many\n");
    EXPECT_EQ(harness({"tick", "--events", out.file("bad.txt"), "--out", out.path()}).status, 1);
    // A command code such as the mmCC of the log above has four characters; one of two is refused.
    qxr_test::writeFile(out.file("code.txt"), "command mm\n");
    EXPECT_EQ(harness({"tick", "--events", out.file("code.txt"), "--out", out.path()}).status, 1);
}

TEST(EditorHarness, SkinEditDragsAKnobOntoTheGridAndSavesTheSkin)
{
    TempDir out;
    // The save goes into a folder that nothing here creates, so the harness has to make it.
    const std::string saved = out.file("out/s.txt");
    const qxr_test::ProcessResult result =
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        harness({"skin-edit", "--events", QXR_TEST_DATA_DIR "/fixtures/select-drag.txt",
                 "--save-skin", saved, "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string skin = readFile(saved);
    // The bounds are x, y, width and height. The knob began at 40, 40, as the undone skin below
    // shows, so the drag moved it 9 to the right, left it at the same height and did not change
    // its size.
    EXPECT_NE(skin.find("CONTROL type='Knob' name='Cutoff' bounds='49.00 40.00 48.00 48.00'"),
              std::string::npos)
        << skin;
    // The knob that was not dragged keeps its place, so the move took the selected control alone.
    EXPECT_NE(skin.find("name='Reso' bounds='120.00 40.00"), std::string::npos);
    EXPECT_EQ(readFile(out.file("undo.txt")), "move\n") << "the first click moves nothing";

    // Undone, the knob is back where the skin had it.
    const std::string undone = out.file("undone.txt");
    // The same drag with one more line at its end, so the result differs from the first run by the
    // undo and nothing else.
    qxr_test::writeFile(out.file("undo-drag.txt"),
                        readFile(QXR_TEST_DATA_DIR "/fixtures/select-drag.txt") + "undo\n");
    // NOLINTBEGIN(bugprone-suspicious-missing-comma): a data folder joined to its file name
    ASSERT_EQ(
        harness({"skin-edit", "--data", QXR_TEST_DATA_DIR "/fixtures/skin-edit/QuintarXR.data",
                 "--events", out.file("undo-drag.txt"), "--save-skin", undone, "--out", out.path()})
            .status,
        0);
    // NOLINTEND(bugprone-suspicious-missing-comma)
    EXPECT_NE(readFile(undone).find("name='Cutoff' bounds='40.00 40.00"), std::string::npos);
    // An undone step stays in the list and is marked, rather than taken out of it.
    EXPECT_EQ(readFile(out.file("undo.txt")), "move (undone)\n");
}

TEST(EditorHarness, BadSkinEditScriptsAreRefused)
{
    TempDir out;
    qxr_test::writeFile(out.file("nodata.txt"), "grid on\n");
    // Neither the options nor the script name a data folder here, so there is no skin for the grid
    // command to work on.
    EXPECT_EQ(
        harness({"skin-edit", "--events", out.file("nodata.txt"), "--out", out.path()}).status, 1);
    const std::string data = QXR_TEST_DATA_DIR "/fixtures/skin-edit/QuintarXR.data";
    // Each script is one line with one thing wrong with it. Apart from the unknown word fly, these
    // are commands whose arguments are bad or too few.
    for (const char* line :
         {"press 1 2 q\n", "grid maybe\n", "clone-mode 99\n", "fly\n", "rename nobody\n"})
    {
        qxr_test::writeFile(out.file("bad.txt"), line);
        EXPECT_EQ(harness({"skin-edit", "--data", data, "--events", out.file("bad.txt"),
                           "--save-skin", out.file("never.txt"), "--out", out.path()})
                      .status,
                  1)
            << line;
        // A save was asked for in each run, so no file means that the script failed before the
        // save was reached.
        EXPECT_FALSE(std::filesystem::exists(out.file("never.txt"))) << "nothing half-written";
    }
    // A data folder with no skin to edit: the editor's own message is not
    // edited and saved in its place.
    qxr_test::writeFile(out.file("good.txt"), "grid on\n");
    const qxr_test::ProcessResult missing =
        harness({"skin-edit", "--data", out.file("missing"), "--events", out.file("good.txt"),
                 "--save-skin", out.file("never.txt"), "--out", out.path()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("editor_harness: cannot read the skin "), std::string::npos)
        << missing.err;
    EXPECT_FALSE(std::filesystem::exists(out.file("never.txt")));
}

TEST(EditorHarness, ACloneBindsTheNextParameterAndKeepsItsNameWhenRenamedToATakenOne)
{
    TempDir out;
    const std::string data = QXR_TEST_DATA_DIR "/fixtures/QuintarXR.data";
    const std::string script = QXR_TEST_DATA_DIR "/fixtures/clone-rename.txt";
    const std::string saved = out.file("out/s.txt");
    const qxr_test::ProcessResult result = harness({"skin-edit", "--data", data, "--events", script,
                                                    "--save-skin", saved, "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string log = readFile(out.file("log.txt"));
    EXPECT_NE(log.find("A Control called k1 already exists!\n"), std::string::npos) << log;
    const std::string skin = readFile(saved);
    // The count is taken against the skin the run started from, so the fixture may gain or lose
    // knobs without a change here. One more knob means that the clone was made once.
    EXPECT_EQ(occurrences(skin, "CONTROL type='Knob'"),
              occurrences(readFile(data + "/Scripts/QuintarXR.txt"), "CONTROL type='Knob'") + 1);
    // Clone mode 1: the copy shows the parameter after Filt1's FMDpt, and
    // the rename left it the name it was given.
    const size_t copy = skin.find("bounds='160.00 20.00 48.00 48.00' parent='ClonePane'");
    // The copy is looked up by the place it was dragged to, because the editor chose its name and
    // the test cannot know it beforehand.
    ASSERT_NE(copy, std::string::npos) << skin;
    // In a saved control the name stands before the bounds, so the search goes backwards from the
    // bounds to the nearest name. The 6 is the length of name=' and leads to the first letter; the
    // name then runs to the next quote.
    const size_t nameStart = skin.rfind("name='", copy) + 6;
    const std::string name = skin.substr(nameStart, skin.find('\'', nameStart) - nameStart);
    EXPECT_NE(name, "k1");
    // The binding has to carry the copy's own name. A binding still written under k1 would leave
    // the copy without a parameter.
    EXPECT_NE(skin.find("PARAMETER control='" + name +
                        "' port='Knob Value' module='Filt1' parameter='Cutoff'"),
              std::string::npos)
        << skin;
    // The name is in the skin once: the original keeps it and the refused rename did not give it
    // to the copy as well.
    EXPECT_EQ(occurrences(skin, "name='k1'"), 1u);

    // Undone, the copy moves back by the distance it was dragged.
    qxr_test::writeFile(out.file("undo.txt.in"), readFile(script) + "undo\n");
    const std::string undone = out.file("undone.txt");
    ASSERT_EQ(harness({"skin-edit", "--data", data, "--events", out.file("undo.txt.in"),
                       "--save-skin", undone, "--out", out.path()})
                  .status,
              0);
    const std::string back = readFile(undone);
    // The copy goes from 160 back to 100, the 60 it was dragged, and stays 20 from the top. The
    // name found in the first run is used again, so this also needs the clone to be named the same
    // way in both runs.
    EXPECT_NE(back.find("name='" + name + "' bounds='100.00 20.00 48.00 48.00'"), std::string::npos)
        << back;
    // One undo takes back the last step alone. The clone is still in force, which is why the copy
    // is still in the saved skin at its first place.
    EXPECT_EQ(readFile(out.file("undo.txt")), "clone control\nmove (undone)\n");
}

// ------------------------------------------------------------------ open

TEST(EditorHarness, TheOpenedFixtureSkinMatchesTheGoldenAndTellsTheAudioSide)
{
    // Regenerate the golden as tests/data/editor/README.md says.
    TempDir out;
    const qxr_test::ProcessResult opened =
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        harness({"open", "--data", QXR_TEST_DATA_DIR "/fixtures/QuintarXR.data", "--headless",
                 "--ticks", "30", "--out", out.path()});
    ASSERT_EQ(opened.status, 0) << opened.err;
    png_uint_32 w = 0, h = 0, goldenW = 0, goldenH = 0;
    const std::vector<uint8_t> frame = pixelsOf(out.file("frame.png"), w, h);
    const std::vector<uint8_t> golden =
        pixelsOf(QXR_TEST_DATA_DIR "/editor/open_headless.png", goldenW, goldenH);
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(w, 600u) << "the window fits the skin's main pane";
    EXPECT_EQ(h, 300u);
    EXPECT_EQ(w, goldenW);
    EXPECT_EQ(h, goldenH);
    EXPECT_TRUE(frame == golden) << "frame.png differs from tests/data/editor/open_headless.png";
    const std::string intercom = readFile(out.file("intercom.txt"));
    // The audio side is told once, although the editor then runs for 30 ticks.
    EXPECT_EQ(occurrences(intercom, "to='AudioMan' subject='COM_VIEW_INITIALIZED' body=''\n"), 1u)
        << intercom;
    const std::string tree = readFile(out.file("tree.txt"));
    EXPECT_NE(tree.find("Composite Pane"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Halo Surface"), std::string::npos);
    // The control types are installed as a format's editor installs them:
    // the skin's knobs are knobs with their ports, not stand-ins.
    EXPECT_NE(tree.find("      Cutoff Knob value="), std::string::npos) << tree;
}

TEST(EditorHarness, ADataFolderWithoutASkinShowsTheErrorPane)
{
    TempDir out;
    // The open command shows an error pane and ends with 0, unlike the load command, which fails
    // on a data folder without a skin.
    const qxr_test::ProcessResult opened =
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        harness({"open", "--data", QXR_TEST_DATA_DIR "/fixtures/empty.data", "--headless", "--out",
                 out.path()});
    ASSERT_EQ(opened.status, 0) << opened.err;
    const std::string log = readFile(out.file("log.txt"));
    EXPECT_NE(log.find("ALERT Installation Issue: No GUI resources"), std::string::npos) << log;
    png_uint_32 w = 0, h = 0;
    const std::vector<uint8_t> frame = pixelsOf(out.file("frame.png"), w, h);
    // The size has to be right before a pixel is picked out, as the offset below is worked out for
    // a picture 600 wide and at least 201 high.
    ASSERT_EQ(w, 600u);
    ASSERT_EQ(h, 400u);
    // The pane's background inside its black border.
    const size_t inside = (static_cast<size_t>(200) * w + 300) * 4;
    EXPECT_EQ(frame[inside], 0xC0);
    EXPECT_EQ(frame[inside + 1], 0xC0);
    EXPECT_EQ(frame[inside + 2], 0xC0);
    // The first byte is the red of the top left pixel. A bound is checked and not an exact black.
    EXPECT_LT(frame[0], 0x60) << "the border";

    TempDir none;
    // A folder that does not exist ends in the same pane as an empty one, with one more line in
    // the log about the image path.
    const qxr_test::ProcessResult missing =
        harness({"open", "--data", none.file("nowhere"), "--headless", "--out", none.path()});
    ASSERT_EQ(missing.status, 0) << missing.err;
    const std::string missingLog = readFile(none.file("log.txt"));
    EXPECT_NE(missingLog.find("ERROR(AM_ViewMan::initialize): image path not set."),
              std::string::npos);
    EXPECT_NE(missingLog.find("Installation Issue: No GUI resources"), std::string::npos);
    EXPECT_EQ(harness({"open", "--data", none.path(), "--out", none.path()}).status, 2)
        << "neither --headless nor --x11";
}

#ifdef QXR_XWININFO
// Starts the harness with a pipe on its standard input and output.
struct RunningHarness
{
    RunningHarness(const std::vector<std::string>& arguments, const std::string& display)
    {
        int in[2], out[2];
        // When a pipe cannot be made nothing is started and the members keep their initial values:
        // line() then gives empty text and finish() gives -1.
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child the reading end of the first pipe becomes standard input and the writing
        // end of the second becomes standard output.
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child must not keep the writing end of its own input. With that copy open it would
        // never see the end of its input, and finish() would wait for it for good.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string program = QXR_BINARY_DIR "/tools/editor-harness/editor_harness";
        // The pointers lead into program and the caller's arguments, which outlive the spawn. The
        // casts are there because the call takes pointers to non-constant text, though it does not
        // change it.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> env;
        // The environment is copied without its DISPLAY, and the one of the test's server is added
        // after the loop. Two entries of one name would leave it open which the child reads. The
        // equals sign is part of the comparison, so a variable whose name merely begins with
        // DISPLAY is kept.
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("DISPLAY=", 0) != 0)
                env.emplace_back(*e);
        env.push_back("DISPLAY=" + display);
        // The pointers are taken once env is complete. Adding a string later could move the others
        // and leave these pointing at memory that is gone.
        std::vector<char*> envp;
        envp.reserve(env.size());
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        // The call reports an error by a return value other than 0, and the pid is then not to be
        // relied on. Setting it to -1 keeps finish() from waiting for a process that was never
        // started.
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        // The child's ends are closed here after the spawn. If this process kept the writing end
        // of the output pipe, line() would never see the end of the output, even with the child
        // gone.
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        // The stream takes over the descriptor, so closing the stream in finish() closes the pipe
        // too.
        output = ::fdopen(out[0], "r");
    }
    // The next line it prints, without the line end.
    std::string line()
    {
        // Up to 255 characters are read at a time, so a longer line comes back in parts over
        // several calls. Empty text stands for the end of the output, and a blank line looks the
        // same.
        char text[256] = {};
        if (!output || !std::fgets(text, sizeof text, output))
            return {};
        std::string read = text;
        if (!read.empty() && read.back() == '\n')
            read.pop_back();
        return read;
    }
    // Closes its input (it then closes the editor) and waits for it.
    int finish()
    {
        // The input has to be closed before the wait: a harness started with --hold stays open
        // until its input ends, so the other order would leave both waiting for each other.
        if (input >= 0)
            ::close(input);
        input = -1;
        int status = -1;
        // A pid of -1 would make waitpid wait for any child of the test process, so it is not
        // called unless a harness was started.
        if (pid > 0)
            ::waitpid(pid, &status, 0);
        pid = -1;
        // The output is closed after the harness has ended, so it can still print while it closes
        // its editor without writing to a broken pipe.
        if (output)
            std::fclose(output);
        output = nullptr;
        // The result is the exit status after a normal end and -1 otherwise: when the harness was
        // killed by a signal, was never started, or had been waited for already.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A failed ASSERT leaves the test before its own call of finish(), and this still closes the
    // harness and collects it. After an earlier finish() the members are back at -1 and null, so
    // nothing is closed twice.
    ~RunningHarness() { finish(); }

    // These values mean nothing is open or running. They are set before the constructor's body, so
    // they hold when it returns early.
    pid_t pid = -1;
    int input = -1;
    FILE* output = nullptr;
};

TEST(EditorHarness, TheX11WindowShowsInTheServersWindowTree)
{
    // The server is declared before the harness and so destroyed after it: the editor closes its
    // window while its display still exists.
    qxr_test::Xvfb server("800x600x24");
    if (!server.running())
        GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    TempDir out;
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
    RunningHarness running({"open", "--data", QXR_TEST_DATA_DIR "/fixtures/QuintarXR.data", "--x11",
                            "--hold", "--ticks", "30", "--out", out.path()},
                           server.display());
    // This waits until the harness prints a line, which it does once the window is mapped. Asking
    // for the window tree earlier could miss the window.
    const std::string mapped = running.line();
    ASSERT_EQ(mapped.rfind("window 0x", 0), 0u) << mapped;
    const qxr_test::ProcessResult tree =
        runProcess(QXR_XWININFO, {"-root", "-tree", "-display", server.display()}, {});
    EXPECT_EQ(tree.status, 0) << tree.err;
    EXPECT_NE(tree.out.find("com.vexo.QuintarXR.vst.window"), std::string::npos) << tree.out;
    // The line reads as window, the identifier, mapped. The identifier starts after the 7
    // characters of the first word and its space, and its length is the whole line less 14. For
    // "window 0x200001 mapped", 22 characters long, that leaves the 8 of 0x200001.
    const std::string id = mapped.substr(std::string("window ").size(),
                                         mapped.size() - std::string("window  mapped").size());
    EXPECT_NE(tree.out.find(id), std::string::npos) << id;
    // The harness is ended before its frame is read, so the file is complete by then.
    EXPECT_EQ(running.finish(), 0);
    png_uint_32 w = 0, h = 0;
    EXPECT_FALSE(pixelsOf(out.file("frame.png"), w, h).empty());
    EXPECT_EQ(w, 600u);
}
#endif

TEST(EditorHarness, AKnobDragReachesAVst3HostAsOneGestureOfRisingEdits)
{
    TempDir out;
    const qxr_test::ProcessResult result =
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        harness({"host", "--format", "vst3", "--data", QXR_TEST_DATA_DIR "/fixtures/knob",
                 "--events", QXR_TEST_DATA_DIR "/fixtures/knob-drag.txt", "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream calls(readFile(out.file("host-calls.txt")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(calls, line);)
        lines.push_back(line);
    // The first and last lines are taken without a check from here on, which is allowed once the
    // list is known not to be empty.
    ASSERT_GE(lines.size(), 3u) << "at least one performEdit";
    ASSERT_EQ(lines.front().rfind("beginEdit ", 0), 0u) << lines.front();
    // The identifier is what follows the 10 characters of "beginEdit ". It is read from the file
    // and not written into the test, and the other lines then have to name the same one.
    const std::string id = lines.front().substr(10);
    EXPECT_EQ(lines.back(), "endEdit " + id);
    double last = 0.0;
    // Everything between the first and last lines has to be an edit of that parameter. A second
    // beginEdit or an early endEdit would stop the test here, and that is what makes the drag one
    // gesture.
    for (size_t i = 1; i + 1 < lines.size(); ++i)
    {
        ASSERT_EQ(lines[i].rfind("performEdit " + id + " ", 0), 0u) << lines[i];
        // The value comes after the 12 characters of "performEdit ", the identifier and one more
        // space, which makes 13 and the identifier's length.
        const double value = std::stod(lines[i].substr(13 + id.size()));
        // An equal value is allowed here, so the edits may pause but must not fall. The wheel test
        // below is stricter.
        EXPECT_GE(value, last) << lines[i];
        EXPECT_LE(value, 1.0);
        last = value;
    }
    EXPECT_GT(last, 0.5) << "the knob rose from its default";
}

TEST(EditorHarness, AnAaxHostUpdateRefreshesThePublishedIndexItNamesInHexadecimal)
{
    TempDir out;
    const qxr_test::ProcessResult result = harness(
        {"host", "--format", "aax", "--events", "aax-updated 1f; tick 2", "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    // The identifier is read as hexadecimal: 1f is 1 x 16 + 15, the 31 in the log line.
    EXPECT_NE(readFile(out.file("log.txt"))
                  .find("ParameterUpdated 1f: published parameter 31 "
                        "refreshed"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(out.file("host-calls.txt")));
    // The whole identifier has to be readable. The 1 in front of the g is not taken as a number by
    // itself.
    EXPECT_EQ(
        harness({"host", "--format", "aax", "--events", "aax-updated 1g", "--out", out.path()})
            .status,
        1)
        << "an identifier with a character that is not hexadecimal";
}

TEST(EditorHarness, TwoWheelNotchesOnAPublishedKnobAreOneGestureOfTwoNewValuesAndOneRecord)
{
    TempDir out;
    const qxr_test::ProcessResult result =
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        harness({"host", "--format", "vst3", "--skin", QXR_TEST_DATA_DIR "/fixtures/knob",
                 "--events", "wheel 24 24 1 0; wheel 24 24 1 0; tick 25", "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream calls(readFile(out.file("host-calls.txt")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(calls, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "beginEdit 65");
    EXPECT_EQ(lines.back(), "endEdit 65");
    // Each notch sends the value it made, and only that: a value the knob
    // already had is no edit for the host's automation.
    double last = 0.5;
    // The value starts at character 15, after "performEdit 65 ". The knob starts at 0.5, so each
    // edit has to be above the one before it, and the first above 0.5. The small margin keeps a
    // rounding difference from passing as a new value.
    for (size_t i = 1; i + 1 < lines.size(); ++i)
    {
        ASSERT_EQ(lines[i].rfind("performEdit 65 ", 0), 0u) << lines[i];
        const double value = std::stod(lines[i].substr(15));
        EXPECT_GT(value, last + 1e-9) << lines[i] << ": an unchanged value";
        EXPECT_LE(value, 0.52 + 1e-9);
        last = value;
    }
    // The two notches together raise the value by 0.02, from 0.5 to 0.52.
    EXPECT_NEAR(last, 0.52, 1e-9);
    // Four lines are the start, one edit for each of the two notches and the end. The script has
    // no event that ends the gesture, unlike the release of a press, so the end must come without
    // one.
    EXPECT_EQ(lines.size(), 4u) << "one value for each notch";
    // Both notches share one entry in the undo list, so a single undo would take back the whole
    // turn.
    EXPECT_EQ(readFile(out.file("undo.txt")), "Wheel Parameter\n") << "the wheel group";
}

TEST(EditorHarness, APushOnlyButtonTurnsOffOnTheThirdTickAfterItsRelease)
{
    TempDir out;
    // The two runs differ in their number of ticks alone and close in on the moment the button
    // turns off: it has not happened after 2 ticks and has happened by 5.
    const qxr_test::ProcessResult result =
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        harness({"host", "--format", "vst2", "--skin", QXR_TEST_DATA_DIR "/fixtures/buttons",
                 "--events", "press 10 5 0; release 10 5; tick 2", "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(out.file("host-calls.txt")),
              "beginEdit 3\nsetParameterAutomated 3 1.000000\nendEdit 3\n")
        << "still on two ticks after the release";

    TempDir later;
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
    ASSERT_EQ(harness({"host", "--format", "vst2", "--skin", QXR_TEST_DATA_DIR "/fixtures/buttons",
                       "--events", "press 10 5 0; release 10 5; tick 5", "--out", later.path()})
                  .status,
              0);
    // The tick's release value goes inside a gesture of its own.
    EXPECT_EQ(readFile(later.file("host-calls.txt")),
              "beginEdit 3\nsetParameterAutomated 3 1.000000\nendEdit 3\n"
              "beginEdit 3\nsetParameterAutomated 3 0.000000\nendEdit 3\n");
}

TEST(EditorHarness, AModulatedKnobShowsItsArcLikeTheGolden)
{
    // Regenerate the golden as tests/data/editor/README.md says.
    TempDir out;
    // The two notches come first, so the knob stands at 0.52 when the modulation is added. The
    // control run below plays the same events without it.
    const qxr_test::ProcessResult result = harness(
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        {"host", "--format", "vst3", "--skin", QXR_TEST_DATA_DIR "/fixtures/knob", "--events",
         "wheel 24 24 1 0; wheel 24 24 1 0; tick 25; modulate Osc1 Vol Osc1 Phase 40", "--out",
         out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(readFile(out.file("log.txt")).find("Knob Volume will now show Phase"),
              std::string::npos);
    png_uint_32 w = 0, h = 0, goldenW = 0, goldenH = 0;
    const std::vector<uint8_t> frame = pixelsOf(out.file("frame.png"), w, h);
    const std::vector<uint8_t> golden =
        pixelsOf(QXR_TEST_DATA_DIR "/editor/knob_modulated.png", goldenW, goldenH);
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(w, goldenW);
    EXPECT_EQ(h, goldenH);
    EXPECT_TRUE(frame == golden) << "frame.png differs from tests/data/editor/knob_modulated.png";

    // The frame without modulation must differ from the golden. Otherwise the golden could have
    // been made without an arc and the comparison above would prove nothing about it.
    TempDir bare;
    const qxr_test::ProcessResult unmodulated =
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        harness({"host", "--format", "vst3", "--skin", QXR_TEST_DATA_DIR "/fixtures/knob",
                 "--events", "wheel 24 24 1 0; wheel 24 24 1 0; tick 25", "--out", bare.path()});
    ASSERT_EQ(unmodulated.status, 0);
    EXPECT_FALSE(pixelsOf(bare.file("frame.png"), w, h) == golden)
        << "the arc makes the difference";
}

TEST(EditorHarness, ALatencyEmergencyShowsItsBoxAndStoresThePreference)
{
    // Regenerate the golden as tests/data/editor/README.md says.
    TempDir out;
    const qxr_test::ProcessResult result = harness(
        {"intercom", "--subject", "COM_LATENCY_EMERGENCY", "--ticks", "2", "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(readFile(out.file("log.txt")).find("harness: box 'Base Latency Reset' shown"),
              std::string::npos);
    // No data folder is given to this run, and the preference ends up in one inside the output
    // folder, so the test leaves the user's own preferences alone.
    const std::string preferences =
        readFile(out.file("QuintarXR.data/Support/com.vexo.QuintarXR.Preferences.txt"));
    EXPECT_NE(preferences.find("BaseLatencyBuffer16"), std::string::npos) << preferences;
    EXPECT_NE(preferences.find("YES"), std::string::npos);
    png_uint_32 w = 0, h = 0, goldenW = 0, goldenH = 0;
    const std::vector<uint8_t> frame = pixelsOf(out.file("frame.png"), w, h);
    const std::vector<uint8_t> golden =
        pixelsOf(QXR_TEST_DATA_DIR "/editor/base_latency_box.png", goldenW, goldenH);
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(w, goldenW);
    EXPECT_EQ(h, goldenH);
    EXPECT_TRUE(frame == golden) << "frame.png differs from tests/data/editor/base_latency_box.png";
    // The number of ticks is given but not the message to send, so the options are incomplete and
    // the status is 2.
    EXPECT_EQ(harness({"intercom", "--ticks", "2", "--out", out.path()}).status, 2) << "no subject";
}

TEST(EditorHarness, AnAssignerDroppedOntoAKnobRoutesItsSourceThroughAMatrixModule)
{
    TempDir out;
    const qxr_test::ProcessResult result = harness(
        {"host", "--format", "vst3", "--events",
         // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
         QXR_TEST_DATA_DIR "/fixtures/assign-drop.txt", "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    // "LFO 1" is source 1 of the fake engine's table.
    const std::string matrix = readFile(out.file("matrix.txt"));
    EXPECT_NE(matrix.find("MM1 Source=1 Via=0 Dest1="), std::string::npos) << matrix;
    // The number behind Dest1 is not compared, just the module and parameter it stands for. The
    // drop makes the route with a depth of 0 and leaves the second destination at -1.
    EXPECT_NE(matrix.find("(Osc1:Vol) Depth1=0 Dest2=-1 Depth2=0\n"), std::string::npos) << matrix;
    EXPECT_NE(matrix.find("MM2 Source=0"), std::string::npos) << "one module took it";
    EXPECT_EQ(readFile(out.file("undo.txt")), "Change Modulation Dest\n");
    EXPECT_TRUE(std::filesystem::exists(out.file("frame.png")));

    // Without a skin the host command has nothing to open.
    qxr_test::writeFile(out.file("noskin.txt"), "engine matrix\ntick 1\n");
    // The options are complete here, so the missing skin shows up while the script is played and
    // gives 1 rather than 2.
    EXPECT_EQ(harness({"host", "--format", "vst3", "--events", out.file("noskin.txt"), "--out",
                       out.path()})
                  .status,
              1);
}

TEST(EditorHarness, TheFontsOfAFolderAreListedAndBadHostInputRefused)
{
    TempDir out;
    const qxr_test::ProcessResult fonts =
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        harness({"fonts", "--dir", QXR_TEST_DATA_DIR "/fixtures/Fonts", "--out", out.path()});
    ASSERT_EQ(fonts.status, 0) << fonts.err;
    std::vector<std::string> names;
    std::istringstream listed(fonts.out);
    for (std::string name; std::getline(listed, name);)
        names.push_back(name);
    // The names are sorted first, so the test does not depend on the order in which the folder is
    // listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"})) << "C.TTF is not a font";
    EXPECT_EQ(harness({"fonts", "--dir", out.file("missing"), "--out", out.path()}).status, 1);

    const std::string skin = QXR_TEST_DATA_DIR "/fixtures/knob";
    // An unknown format is a wrong option and gives 2. The two calls after it have good options
    // and fail in their events with 1: a wheel event with too few numbers, and a modulation by a
    // parameter that does not exist.
    EXPECT_EQ(harness({"host", "--format", "au", "--skin", skin, "--events", "tick 1", "--out",
                       out.path()})
                  .status,
              2);
    EXPECT_EQ(harness({"host", "--format", "vst3", "--skin", skin, "--events", "wheel 24", "--out",
                       out.path()})
                  .status,
              1);
    EXPECT_EQ(harness({"host", "--format", "vst3", "--skin", skin, "--events",
                       "modulate Osc1 Vol Osc1 Missing 4", "--out", out.path()})
                  .status,
              1);
}

TEST(EditorHarness, MetersFollowTheEngineScriptTickByTickLikeTheGoldens)
{
    // Regenerate the goldens as tests/data/editor/README.md says.
    TempDir out;
    const qxr_test::ProcessResult result = harness(
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        {"host", "--skin", QXR_TEST_DATA_DIR "/fixtures/meters", "--engine-script",
         QXR_TEST_DATA_DIR "/fixtures/meter-ramp.txt", "--ticks", "20", "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<uint8_t> previous;
    int changes = 0;
    for (int tick = 0; tick < 20; ++tick)
    {
        char name[32];
        // The number has two digits, frame-00 to frame-19, and the same name is used for the frame
        // and for its golden.
        std::snprintf(name, sizeof name, "frame-%02d.png", tick);
        png_uint_32 w = 0, h = 0, goldenW = 0, goldenH = 0;
        const std::vector<uint8_t> frame = pixelsOf(out.file(name), w, h);
        const std::vector<uint8_t> golden =
            pixelsOf(std::string(QXR_TEST_DATA_DIR "/editor/meters/") + name, goldenW, goldenH);
        ASSERT_FALSE(golden.empty()) << name;
        EXPECT_EQ(w, goldenW) << name;
        EXPECT_EQ(h, goldenH) << name;
        EXPECT_TRUE(frame == golden) << name << " differs from tests/data/editor/meters";
        // The first frame is compared with an empty list and so counts as a change. The 20
        // expected below is that one and the 19 steps between neighbouring frames, so not one step
        // may leave the picture as it was.
        changes += frame != previous ? 1 : 0;
        previous = frame;
    }
    EXPECT_EQ(changes, 20) << "every tick of the ramp changes what the meters show";
}

TEST(EditorHarness, ValueTextsArePrintedAndBadScriptsAndFormatsRefused)
{
    const qxr_test::ProcessResult seconds =
        harness({"valuefmt", "--format", "Seconds", "--places", "0", "--values", "0.25,1.0,-0.5"});
    ASSERT_EQ(seconds.status, 0) << seconds.err;
    // Below one second the value is given in milliseconds: 0.25 becomes 250ms, and -0.5 keeps its
    // sign and becomes -500ms. No decimal places are asked for, so 1.0 is plain 1s.
    EXPECT_EQ(seconds.out, "250ms\n1s\n-500ms\n");
    const qxr_test::ProcessResult plain =
        harness({"valuefmt", "--format", "None", "--places", "2", "--values", "0.5"});
    EXPECT_EQ(plain.out, "0.50\n");
    // The names of the formats are matched by case, so seconds is not Seconds.
    EXPECT_EQ(harness({"valuefmt", "--format", "seconds", "--places", "0", "--values", "1"}).status,
              2);
    // One value that is no number refuses the whole list, even after a good one.
    EXPECT_EQ(harness({"valuefmt", "--format", "None", "--places", "0", "--values", "1,x"}).status,
              2);
    EXPECT_EQ(harness({"valuefmt", "--format", "None", "--places", "11", "--values", "1"}).status,
              2);
    // Number options that are no numbers are refused, not read as 0 or cut
    // (each run writes into the test's folder, should it run).
    TempDir refusedOut;
    // The first entry spells out its type, from which the type of the whole list is found; the
    // others can then be plain braces. Each entry is copied, because the output folder is added to
    // it and a braced list is constant.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"valuefmt", "--format", "None", "--places", "x", "--values",
                                   "1"},
          {"valuefmt", "--format", "None", "--places", "1.5", "--values", "1"},
          {"ports", "--engine", "f", "--knobs", "3x", "--events", "edit 0 1"},
          {"tick", "--events", "tick 1", "--scale", "2x"},
          {"intercom", "--subject", "s", "--ticks", "many"},
          // A negative count was taken for none given: 30 ticks played.
          {"open", "--data", "d", "--headless", "--ticks", "-3"},
          {"intercom", "--subject", "s", "--ticks", "-1"}})
    {
        args.insert(args.end(), {"--out", refusedOut.path()});
        const qxr_test::ProcessResult refused = harness(args);
        // With the two output arguments added, the fourth from the end is the last option of the
        // entry, such as --scale in the tick run. It tells the runs of one command apart in a
        // failure.
        EXPECT_EQ(refused.status, 2) << args[0] << " " << args[args.size() - 4];
        EXPECT_NE(refused.err.find("usage: editor_harness"), std::string::npos) << refused.err;
    }

    TempDir out;
    const std::string script = out.file("bad-script.txt");
    // The stream is a temporary that is closed at the end of this statement, so the text is in the
    // file before the harness reads it. The ramp breaks off after its first number, and the
    // message has to quote the line.
    std::ofstream(script) << "ramp PCore CPU 0\n";
    const std::string skin = QXR_TEST_DATA_DIR "/fixtures/meters";
    const qxr_test::ProcessResult unread = harness(
        {"host", "--skin", skin, "--engine-script", script, "--ticks", "2", "--out", out.path()});
    EXPECT_EQ(unread.status, 1);
    EXPECT_NE(unread.err.find("cannot read 'ramp PCore CPU 0'"), std::string::npos) << unread.err;
    // Opening the file again empties it, so this line replaces the ramp. It can be read as a
    // script line, but what it names is no meter, and that has a message of its own.
    std::ofstream(script) << "at 0 PCore Swing 3\n";
    const qxr_test::ProcessResult notMeter = harness(
        {"host", "--skin", skin, "--engine-script", script, "--ticks", "2", "--out", out.path()});
    EXPECT_EQ(notMeter.status, 1);
    EXPECT_NE(notMeter.err.find("PCore:Swing is no meter"), std::string::npos) << notMeter.err;
    EXPECT_EQ(harness({"host", "--skin", skin, "--ticks", "2", "--out", out.path()}).status, 2)
        << "ticks need a script";
}

} // namespace

namespace
{

uint32_t bigEndianAt(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    // Each step moves the value up by 8 bits and adds the next byte, so 00 00 01 2C gives 1 x 256
    // + 44 = 300. The cast matters for bytes from 0x80 on: a signed char would be negative and
    // fill the upper bits with ones. Reading past the end throws, as at() checks the position.
    for (size_t i = 0; i < 4; ++i)
        v = v << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return v;
}

TEST(EditorHarness, TheHostDumpsTheProgramFileAHostWouldSave)
{
    TempDir out;
    const std::string fxp = out.file("out/p.fxp");
    // No skin and no events are given: writing the program file does not need an open editor,
    // unlike the host runs above that play events.
    const qxr_test::ProcessResult result =
        harness({"host", "--format", "vst2", "--dump-fxp", fxp, "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string bytes = readFile(fxp);
    // The header of such a program file is 60 bytes long, so a longer file has data behind it. The
    // check also makes the fixed positions read below exist.
    ASSERT_GT(bytes.size(), 60u);
    EXPECT_EQ(bytes.substr(0, 4), "CcnK");
    EXPECT_EQ(bytes.substr(8, 4), "FPCh");
    // The size field at byte 4 leaves out itself and the four bytes before it: a file of 300 bytes
    // has 292 there.
    EXPECT_EQ(bigEndianAt(bytes, 4), bytes.size() - 8);

    TempDir bad;
    EXPECT_EQ(harness({"host", "--format", "vst2", "--dump-fxp", bad.file("a/b/p.fxp"), "--out",
                       bad.path()})
                  .status,
              0)
        << "a folder is made for the file";
    // No folder can be made under /proc, whoever runs the test, so the file cannot be written even
    // by a user with all rights.
    EXPECT_NE(
        harness({"host", "--format", "vst2", "--dump-fxp", "/proc/none/p.fxp", "--out", bad.path()})
            .status,
        0)
        << "a file that cannot be written is an error";
}

} // namespace
