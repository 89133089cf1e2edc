// The colour view in the editor harness's bench: a context press on the main
// editor and "create new Gradient" bind the first row of its slider grid to
// the new gradient's element, fill info record 1 and put the gradient into
// the skin the editor writes.
#include "AM_View/EditorRig.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace
{

using qxr_test::readFile;
using qxr_test::TempDir;

const std::string kFixtures = QXR_TEST_DATA_DIR "/fixtures/colourview/";

TEST(ColourViewBench, ANewGradientBindsTheFirstRowAndIsWrittenWithTheSkin)
{
    TempDir out;
    const qxr_test::ProcessResult result = qxr_test::runProcess(
        QXR_BINARY_DIR "/tools/editor-harness/editor_harness",
        {"bench", "--skin", kFixtures + "cv_main.txt", "--size", "320x200", "--events",
         "choose \"create new Gradient\"; press 20 20 mods=2", "--out", out.path()},
        {});
    ASSERT_EQ(result.status, 0) << result.err;

    const std::string skin = readFile(out.file("skin.txt"));
    std::smatch gradient;
    ASSERT_TRUE(std::regex_search(skin, gradient,
                                  std::regex("\nCOLOUR name='(Gradient [0-9]+)' rgba='ffffffff'")))
        << skin;
    const std::string name = gradient[1];
    std::smatch element;
    ASSERT_TRUE(std::regex_search(skin, element,
                                  std::regex("\nCOL_ELEMENT name='([^']+)' parent='" + name +
                                             "' rgba='ff' location='1.000000'")))
        << skin;
    EXPECT_EQ(std::regex_search(skin, std::regex("COL_ELEMENT name='[^']+' parent='" + name)), 1)
        << "one element";

    const std::string tree = readFile(out.file("tree.txt"));
    for (int k = 1; k <= 5; ++k)
    {
        const std::string line = "*i*ColSlider_1_" + std::to_string(k) +
                                 " EditMenus colour=" + std::string(element[1]) +
                                 " component=" + std::to_string(k - 1) + " target=cv\n";
        EXPECT_NE(tree.find(line), std::string::npos) << line << tree;
    }
    EXPECT_EQ(tree.find("*i*ColSlider_2_1"), std::string::npos) << "one row only";
    EXPECT_NE(readFile(out.file("info.txt")).find("1 " + name + ": RGBA: FFFFFFFF\n"),
              std::string::npos);
}

} // namespace
