// The knob-family controls of a skin played through the editor harness's
// host command at twice the editor's size: every drag, wheel run and double
// click is one host gesture per parameter and one step of the history,
// which the editor's undo takes back.
#include "AM_View/EditorRig.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

using qxr_test::readFile;
using qxr_test::TempDir;

qxr_test::ProcessResult harness(const std::vector<std::string>& arguments)
{
    return qxr_test::runProcess(QXR_BINARY_DIR "/tools/editor-harness/editor_harness", arguments,
                                {});
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The big-endian word of a PNG file's header at the offset (16: the width,
// 20: the height).
uint32_t headerWord(const std::string& png, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && at + i < png.size(); ++i)
        v = v << 8 | static_cast<uint8_t>(png[at + i]);
    return v;
}

TEST(EditorHarnessKnobFamily, EachGestureAtTwiceTheSizeIsOneHostGestureAndOneUndoStep)
{
    struct Row
    {
        const char* control;
        const char* events; // window pixels at scale 2
        int published;      // the parameter the gestures change
        const char* start;  // its host value at the start
        const char* before; // its host value before the last gesture
        int steps;          // the gestures, each a step of the history
    };
    const Row rows[] = {
        {"record knob", "press 40 40 0; drag 40 20; drag 40 0; release 40 0", 65, "0.5", "0.5", 1},
        {"rotary switch", "press 140 40 0; drag 140 0; drag 140 -40; release 140 -40", 61,
         "0.333333", "0.333333", 1},
        {"rotary switch reset", "press 140 40 0; drag 140 -80; release 140 -80; double 140 40 0",
         61, "0.333333", "0.666667", 2},
        {"vertical slider", "press 224 100 0; drag 224 80; drag 224 60; release 224 60", 60, "0.5",
         "0.5", 1},
        {"horizontal slider", "press 300 240 0; drag 340 240; drag 380 240; release 380 240", 65,
         "0.5", "0.5", 1},
        {"range slider", "press 284 188 0; drag 284 148; drag 284 108; release 284 108", 115, "0",
         "0", 1},
        {"fader box", "press 364 40 0; drag 364 60; drag 364 80; release 364 80", 65, "0.5", "0.5",
         1},
        {"encoder wheel", "wheel 40 140 1 0; wheel 40 140 1 0; press 600 300 0; release 600 300",
         59, "0", "0", 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.control);
        TempDir out;
        const std::string events = std::string(row.events) + "; undo";
        const qxr_test::ProcessResult result = harness(
            // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
            {"host", "--format", "vst3", "--skin", QXR_TEST_DATA_DIR "/fixtures/knob-family",
             "--scale", "2", "--events", events, "--out", out.path()});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string frame = readFile(out.file("frame.png"));
        EXPECT_EQ(headerWord(frame, 16), 640u);
        EXPECT_EQ(headerWord(frame, 20), 320u);
        // The gestures, then the undo's edit in a gesture of its own; a
        // gesture that leaves the value as it was (the first click of a
        // double click, which sends the value it finds) changes nothing.
        const std::string p = std::to_string(row.published);
        int open = 0, changes = 0;
        std::string shown = row.start, last = row.start;
        for (const std::string& line : linesOf(readFile(out.file("host-calls.txt"))))
        {
            if (line == "beginEdit " + p)
                ++open;
            else if (line == "endEdit " + p)
            {
                changes += --open == 0 && last != shown ? 1 : 0;
                shown = open == 0 ? last : shown;
            }
            else if (line.rfind("performEdit " + p + " ", 0) == 0)
            {
                EXPECT_EQ(open, 1) << line << ": an edit outside one gesture";
                last = line.substr(line.rfind(' ') + 1);
            }
        }
        EXPECT_EQ(open, 0);
        EXPECT_EQ(changes, row.steps + 1) << "the user's gestures and the undo";
        EXPECT_EQ(last, row.before) << "the undo gives the value back";
        EXPECT_EQ(linesOf(readFile(out.file("undo.txt"))).size(), static_cast<size_t>(row.steps));
    }
}

} // namespace
