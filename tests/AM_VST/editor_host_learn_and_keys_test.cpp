// MIDI learn as a musician sets up a controller, and the on-screen
// keyboard, in the VST2 test host's real editor window with its audio side
// running: "MIDI Learn" from the view menu, a click on the default skin's
// output knob, a controller sent through the host; the assignment file of
// the data folder, and a new instance that the same controller moves; keys
// played between an edit and its undo.
#include "support/EditorHostSession.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using qxr_test::EditorHostFormat;

// The view menu's last entry is "MIDI Learn": the menu opens from the view
// button and Up then Return choose it.
const std::string kLearnOverlay = "click 448 22; idle 4; key Up; key Return; idle 6";
// The centre of the output knob (the Output panel's "Output").
const std::string kKnob = "1002 524";
const std::string kOutputLine =
    "1:74=main:CcOp, normal, 0, Continuous7bit, No //Main Output:Output";

class EditorHostLearnAndKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!session.ready())
            GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    }
    qxr_test::EditorHostSession::Run run(const char* name, const std::string& events)
    {
        const EditorHostFormat format = qxr_test::editorHostFormats().front();
        return session.run(format, name, events, {"--audio", "--block", "256"});
    }
    // The assignment lines of the data folder's MIDI assignment file.
    std::vector<std::string> assignments() const
    {
        std::ifstream in(session.dataFolder + "/Support/com.vexo.QuintarXR.midiassign.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.rfind("//", 0) != 0)
                lines.push_back(line);
        return lines;
    }
    // The pixels of the output knob's cell in a screenshot.
    static std::vector<uint8_t> knobCell(const std::string& file)
    {
        int w = 0, h = 0;
        const std::vector<uint8_t> rgba = qxr_test::readPngRgba(file, w, h);
        return qxr_test::pixelsIn(rgba, w, h, 980, 505, 1025, 545);
    }
    qxr_test::EditorHostSession session;
};

TEST_F(EditorHostLearnAndKeys, AKnobLearntInTheOverlayIsMovedByItsControllerInTheNextInstance)
{
    const auto learnt = run("midi_learn_knob", "idle 8; " + kLearnOverlay + "; click " + kKnob +
                                                   "; idle 4; midi B0,4A,40; idle 12");
    ASSERT_EQ(learnt.process.status, 0) << learnt.process.err.substr(0, 2000);
    EXPECT_EQ(assignments(), std::vector<std::string>{kOutputLine});

    // A new instance reads the file: the controller moves the knob, and
    // its two ends show two other knobs.
    const auto played = run("midi_learn_next_instance",
                            "idle 8; shot before.png; midi B0,4A,00; idle 12; shot low.png; "
                            "midi B0,4A,7F; idle 12; shot high.png");
    ASSERT_EQ(played.process.status, 0) << played.process.err.substr(0, 2000);
    const auto before = knobCell(played.file("before.png"));
    const auto low = knobCell(played.file("low.png"));
    const auto high = knobCell(played.file("high.png"));
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(before != low) << "controller 74 at 0 turns the knob down";
    EXPECT_TRUE(low != high) << "and at 127 up";
    EXPECT_EQ(assignments(), std::vector<std::string>{kOutputLine}) << "playing adds nothing";
}

// The musician picks a knob, then closes the editor without moving a
// controller: the learn ends with the editor. The controller moved later,
// editor closed, assigns nothing (and a reopened editor, whose overlay
// starts hidden, shows nothing being learnt).
TEST_F(EditorHostLearnAndKeys, ALearnLeftWaitingWhenTheEditorClosesAssignsNothing)
{
    const auto closed = run("midi_learn_closed", "idle 8; " + kLearnOverlay + "; click " + kKnob +
                                                     "; idle 4; close; idle 4; midi B0,4A,40; "
                                                     "idle 12; midi B0,4B,40; idle 12");
    ASSERT_EQ(closed.process.status, 0) << closed.process.err.substr(0, 2000);
    EXPECT_TRUE(assignments().empty()) << assignments().front();
}

// Keys auditioned on the on-screen keyboard after a knob was turned: Alt+U
// takes the knob back at once (the keys played took no undo steps, so no
// undo is spent on them and no redo starts a note).
TEST_F(EditorHostLearnAndKeys, AltUAfterPlayingKeysUndoesTheKnobTurnedBefore)
{
    const auto played = run("keys_then_undo",
                            "idle 8; drag " + kKnob +
                                " 1002 484; release; move 1160 600; "
                                "idle 4; click 30 730; idle 8; click 90 730; idle 8; click 90 730; "
                                "idle 8; key alt+u; idle 8");
    ASSERT_EQ(played.process.status, 0) << played.process.err.substr(0, 2000);
    const auto undo = std::find(played.calls.begin(), played.calls.end(), "# key alt+u");
    ASSERT_NE(undo, played.calls.end());
    bool knobBack = false;
    for (auto line = undo; line != played.calls.end(); ++line)
        knobBack = knobBack || line->rfind("automate 0 0.500000 ", 0) == 0;
    EXPECT_TRUE(knobBack) << "the output knob goes back to its value before the drag";
}

} // namespace
