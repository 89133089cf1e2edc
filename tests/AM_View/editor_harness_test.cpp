// The editor harness end to end: nine knobs on one parameter of the
// product's engine, a host change, and what the harness leaves behind.
#include "AM_View/EditorRig.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using qxr_test::readFile;
using qxr_test::runProcess;
using qxr_test::TempDir;

using qxr_test::occurrences;

// Runs the editor harness with the arguments.
qxr_test::ProcessResult harness(const std::vector<std::string>& arguments)
{
    return runProcess(QXR_BINARY_DIR "/tools/editor-harness/editor_harness", arguments, {});
}

TEST(EditorHarness, NineKnobsOnOneParameterFollowAHostChangeButTheNinth)
{
    TempDir out;
    const qxr_test::ProcessResult result =
        harness({"ports", "--engine", QXR_TEST_DATA_DIR "/fixtures/one-param.json", "--knobs", "9",
                 "--events", "host-set 5 0.25", "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;

    const std::string log = readFile(out.file("log.txt"));
    EXPECT_EQ(occurrences(log, "Error: AM_View_Interface::connect, no empty slot found to "
                               "connect parameter. param: Glide\n"),
              1u);
    EXPECT_EQ(occurrences(log, "Error: AM_ViewControl::connectParameterPort failed to connect "
                               "the parameter, will simply return. param: Glide\n"),
              1u);
    EXPECT_EQ(occurrences(readFile(out.file("host-calls.txt")), "performEdit 5 "), 0u)
        << "a host change is not echoed back";

    const std::string tree = readFile(out.file("tree.txt"));
    for (int k = 1; k <= 9; ++k)
        EXPECT_NE(tree.find("Control " + std::to_string(k) + " HarnessKnob"), std::string::npos);
    EXPECT_EQ(occurrences(tree, "value=0.25 param=Glide"), 8u) << tree;
    EXPECT_NE(tree.find("Control 9 HarnessKnob value=0.00 param=Glide"), std::string::npos);

    const std::string preferences =
        readFile(out.file("QuintarXR.data/Support/com.vexo.QuintarXR.Preferences.txt"));
    EXPECT_EQ(preferences.rfind("V_PROPERTY name='Author' id='0' value='vexo'\n", 0), 0u)
        << preferences;
}

TEST(EditorHarness, AnEditReachesTheHostAndBadInputIsRefused)
{
    TempDir out;
    const std::string fixture = QXR_TEST_DATA_DIR "/fixtures/one-param.json";
    const qxr_test::ProcessResult edited = harness({"ports", "--engine", fixture, "--knobs", "2",
                                                    "--events", "edit 1 50", "--out", out.path()});
    ASSERT_EQ(edited.status, 0) << edited.err;
    EXPECT_EQ(readFile(out.file("host-calls.txt")), "performEdit 5 0.5\n");
    EXPECT_EQ(occurrences(readFile(out.file("tree.txt")), "value=50.00"), 2u);

    TempDir broken;
    qxr_test::writeFile(broken.file("bad.json"), "{\"engine\": ");
    EXPECT_EQ(
        harness({"ports", "--engine", broken.file("bad.json"), "--out", broken.path()}).status, 1);
    EXPECT_EQ(harness({"ports", "--knobs", "2"}).status, 2);
    EXPECT_EQ(
        harness({"ports", "--engine", fixture, "--events", "edit 7 1", "--out", broken.path()})
            .status,
        1);
}

TEST(EditorHarness, ASkinSavedAndReadBackIsWrittenTheSameWay)
{
    TempDir out;
    const qxr_test::ProcessResult first =
        harness({"load", "--data", QXR_TEST_DATA_DIR "/fixtures/QuintarXR.data", "--skin-editor",
                 "--save-skin", out.file("a.txt"), "--out", out.file("first")});
    ASSERT_EQ(first.status, 0) << first.err;
    const qxr_test::ProcessResult second =
        harness({"load", "--skin", out.file("a.txt"), "--skin-editor", "--save-skin",
                 out.file("b.txt"), "--out", out.file("second")});
    ASSERT_EQ(second.status, 0) << second.err;
    const std::string a = readFile(out.file("a.txt"));
    EXPECT_EQ(a, readFile(out.file("b.txt")));
    const std::string box = "\n\n/" + std::string(56, '*') + "\n*" + std::string(55, ' ') +
                            "*\n*\t\t\t\t\tDefault/Pref Properties";
    EXPECT_EQ(a.rfind(box, 0), 0u) << a;
    for (const char* kept : {"PARAMETER control='Cutoff' port='value' module='Filt1' "
                             "parameter='Cutoff' valuestring='hertz'",
                             "LISTENER control='ValueShow' port='value' listento='Cutoff' "
                             "extport='value'",
                             "PROPERTY control='Reso' name='prototype' id='0' value='Cutoff'",
                             "V_PROPERTY name='ObjectInstance' id='0' value='200'"})
        EXPECT_NE(a.find(kept), std::string::npos) << kept;
}

TEST(EditorHarness, ASkinThatIncludesItselfEndsWithALogLine)
{
    TempDir out;
    const qxr_test::ProcessResult result = harness(
        {"load", "--data", QXR_TEST_DATA_DIR "/fixtures/self-include", "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string log = readFile(out.file("log.txt"));
    EXPECT_NE(log.find("Crazy Bounds - k1"), std::string::npos);
    EXPECT_NE(log.find("is already being read; it is not read again"), std::string::npos);
    EXPECT_EQ(occurrences(readFile(out.file("tree.txt")), "k1 Knob"), 1u);
}

} // namespace
