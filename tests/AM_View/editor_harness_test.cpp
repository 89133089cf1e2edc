// The editor harness end to end: nine knobs on one parameter of the
// product's engine, a host change, and what the harness leaves behind.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using qxr_test::readFile;
using qxr_test::runProcess;
using qxr_test::TempDir;

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(EditorHarness, NineKnobsOnOneParameterFollowAHostChangeButTheNinth)
{
    TempDir out;
    const std::string harness = QXR_BINARY_DIR "/tools/editor-harness/editor_harness";
    const qxr_test::ProcessResult result =
        runProcess(harness,
                   {"ports", "--engine", QXR_TEST_DATA_DIR "/fixtures/one-param.json", "--knobs",
                    "9", "--events", "host-set 5 0.25", "--out", out.path()},
                   {});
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
    const std::string harness = QXR_BINARY_DIR "/tools/editor-harness/editor_harness";
    const std::string fixture = QXR_TEST_DATA_DIR "/fixtures/one-param.json";
    const qxr_test::ProcessResult edited =
        runProcess(harness,
                   {"ports", "--engine", fixture, "--knobs", "2", "--events", "edit 1 50", "--out",
                    out.path()},
                   {});
    ASSERT_EQ(edited.status, 0) << edited.err;
    EXPECT_EQ(readFile(out.file("host-calls.txt")), "performEdit 5 0.5\n");
    EXPECT_EQ(occurrences(readFile(out.file("tree.txt")), "value=50.00"), 2u);

    TempDir broken;
    qxr_test::writeFile(broken.file("bad.json"), "{\"engine\": ");
    EXPECT_EQ(runProcess(harness,
                         {"ports", "--engine", broken.file("bad.json"), "--out", broken.path()}, {})
                  .status,
              1);
    EXPECT_EQ(runProcess(harness, {"ports", "--knobs", "2"}, {}).status, 2);
    EXPECT_EQ(
        runProcess(harness,
                   {"ports", "--engine", fixture, "--events", "edit 7 1", "--out", broken.path()},
                   {})
            .status,
        1);
}

} // namespace
