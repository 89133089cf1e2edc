// The editor harness's scroll bar command end to end: a track press gives
// the offset of the scroll bar object, and bad options are refused.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

qxr_test::ProcessResult scrollBar(const std::vector<std::string>& arguments)
{
    // The command word goes in front, so the cases below hold nothing but the options of the
    // scroll bar.
    std::vector<std::string> all = {"scrollbar"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return qxr_test::runProcess(QXR_BINARY_DIR "/tools/editor-harness/editor_harness", all, {});
}

TEST(EditorHarnessScrollBar, ATrackPressPrintsTheOffsetItJumpsTo)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string printed;
    };
    // A view of 200 over content of 1000 leaves offsets from 0 to 800. With a step of 8 the 650 of
    // the first case lies between 648 (81 x 8) and 656 and comes out as 648. Content of 150 fits
    // in the view, so nothing can scroll and the offset is 0. A press at 10 brings the offset back
    // from 800 to 0.
    const Case cases[] = {
        {{"--view", "200", "--content", "1000", "--press", "150.5"}, "offset 650\n"},
        {{"--view", "200", "--content", "1000", "--press", "150.5", "--step", "8"}, "offset 648\n"},
        {{"--view", "200", "--content", "150", "--press", "150.5"}, "offset 0\n"},
        {{"--view", "200", "--content", "1000", "--press", "10", "--offset", "800"}, "offset 0\n"},
    };
    for (const Case& c : cases)
    {
        const qxr_test::ProcessResult result = scrollBar(c.arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.printed);
    }
}

TEST(EditorHarnessScrollBar, MissingUnreadableOrImpossibleOptionsAreRefused)
{
    // The offset of 801 in the last entry is one past the largest, 1000 - 200 = 800, which the
    // cases above accept. The fourth entry ends on an option without its value.
    const std::vector<std::vector<std::string>> bad = {
        {"--view", "200", "--content", "1000"},
        {"--view", "200", "--content", "1000", "--press", "x"},
        {"--view", "200", "--content", "1000", "--press", "150", "--step", "0"},
        {"--view", "200", "--content", "1000", "--press"},
        {"--width", "200", "--content", "1000", "--press", "150"},
        // No bar without a length, no content below zero, no number that
        // is not finite, no offset outside the content.
        {"--view", "-200", "--content", "1000", "--press", "150"},
        {"--view", "0", "--content", "1000", "--press", "150"},
        {"--view", "200", "--content", "-5", "--press", "150"},
        {"--view", "nan", "--content", "1000", "--press", "150"},
        {"--view", "inf", "--content", "inf", "--press", "150"},
        {"--view", "200", "--content", "1000", "--press", "inf"},
        {"--view", "200", "--content", "1000", "--press", "10", "--offset", "-50"},
        {"--view", "200", "--content", "1000", "--press", "10", "--offset", "801"},
    };
    for (const std::vector<std::string>& arguments : bad)
    {
        const qxr_test::ProcessResult result = scrollBar(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("usage: editor_harness scrollbar"), std::string::npos);
        // Standard output must stay free of an offset, so that a script reading it cannot take a
        // refused run for a result.
        EXPECT_EQ(result.out.find("offset"), std::string::npos);
    }
}

} // namespace
