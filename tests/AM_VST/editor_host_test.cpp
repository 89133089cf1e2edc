// The editor as plain Xlib hosts of both formats show it, through the test
// hosts' editor mode: a top-level window of the host's own on an Xvfb
// server, the editor opened in it (effEditOpen, IPlugView::attached), real
// pointer input through XTEST, the host's calls logged and screenshots kept
// in the build tree.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "support/EditorHostSession.h"
#include "support/FactoryBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{

using qxr_test::countLines;
using qxr_test::EditorHostFormat;

// The centre of the default skin's main output knob (the Output panel's
// "Output", published index 0) and a point outside every control.
const std::string kKnob = "1002 524";
const std::string kAway = "1160 600";
// The Gamma row of the View menu opened from its button at 448 23.
constexpr int kGammaRowY = 487;

// The pixels of the rectangle x0..x1, y0..y1 (ends excluded) of a
// screenshot of w by h pixels.
// The pixels of the output knob's cell.
std::vector<uint8_t> knobPixels(const std::vector<uint8_t>& rgba, int w, int h)
{
    return qxr_test::pixelsIn(rgba, w, h, 980, 505, 1025, 545);
}

class EditorHost : public ::testing::TestWithParam<EditorHostFormat>
{
protected:
    void SetUp() override
    {
        if (!session.ready())
            GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    }
    qxr_test::EditorHostSession session;
};

TEST_P(EditorHost, AKnobDraggedInARealWindowReachesTheHostAndTheEditorReopensAsItWas)
{
    const EditorHostFormat& format = GetParam();
    const auto run =
        session.run(format, "editor_host_drag",
                    "idle 8; shot open.png; drag " + kKnob + " 1002 484; release; move " + kAway +
                        "; idle 4; shot dragged.png; close; open; idle 8; " + "shot reopened.png");
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 2000);
    EXPECT_EQ(countLines(run.calls, "# open 0x"), 2u);
    EXPECT_EQ(countLines(run.calls, "# closed"), 2u) << "the script's close and the last";
    EXPECT_GE(countLines(run.calls, std::string(format.sizeCall) + " "), 1u)
        << "the editor tells the host its size";

    const qxr_test::GestureLog gestures = qxr_test::readGestures(run.calls);
    EXPECT_TRUE(gestures.faults.empty()) << gestures.faults.front();
    EXPECT_EQ(gestures.pairs, 1u);
    EXPECT_GE(gestures.values, 5u) << "every step of the drag";
    EXPECT_EQ(countLines(run.calls, "beginEdit 0 "), 1u) << "the first knob is parameter 0";
    EXPECT_EQ(countLines(run.calls, std::string(format.valueCall) + " 0 "), gestures.values);

    EXPECT_GT(qxr_test::coloursOf(run.file("open.png")), 16u) << "the editor is drawn";
    int w = 0, h = 0, w2 = 0, h2 = 0;
    const auto dragged = qxr_test::readPngRgba(run.file("dragged.png"), w, h);
    const auto reopened = qxr_test::readPngRgba(run.file("reopened.png"), w2, h2);
    ASSERT_FALSE(dragged.empty());
    EXPECT_EQ(w, w2);
    EXPECT_EQ(h, h2);
    // The knob's cell: the header's info display may still show the value
    // the drag showed, which a reopened editor does not.
    const auto knobCell = [&](const std::vector<uint8_t>& rgba) { return knobPixels(rgba, w, h); };
    EXPECT_TRUE(knobCell(dragged) == knobCell(reopened))
        << "the reopened editor shows the dragged knob as it was";
    EXPECT_FALSE(knobCell(dragged) == knobCell(qxr_test::readPngRgba(run.file("open.png"), w, h)))
        << "the drag moved the knob";
}

// Alt+U undoes the last change made in the editor and Alt+R redoes it, with
// real keys from the keyboard: the host hears the knob go back to its value
// before the drag, then to the dragged value.
TEST_P(EditorHost, AltUUndoesAKnobDragAndAltRRedoesIt)
{
    const EditorHostFormat& format = GetParam();
    const auto run = session.run(format, "editor_host_undo",
                                 "idle 8; drag " + kKnob + " 1002 484; release; move " + kAway +
                                     "; idle 4; key alt+u; idle 4; key alt+r; idle 4");
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 2000);
    // The text of each "endEdit 0" line, and of the first "beginEdit 0" one,
    // after the script step that begins with the given text.
    const auto endsAfter = [&](const std::string& step)
    {
        std::vector<std::string> texts;
        bool inside = false;
        for (const std::string& line : run.calls)
        {
            if (line.rfind("# ", 0) == 0)
                inside = line.rfind("# " + step, 0) == 0;
            else if (inside && line.rfind("endEdit 0 ", 0) == 0)
                texts.push_back(line.substr(10));
        }
        return texts;
    };
    std::string before;
    for (const std::string& line : run.calls)
        if (before.empty() && line.rfind("beginEdit 0 ", 0) == 0)
            before = line.substr(12);
    const std::vector<std::string> dragged = endsAfter("release");
    ASSERT_EQ(dragged.size(), 1u);
    ASSERT_NE(dragged[0], before) << "the drag moved the knob";
    EXPECT_EQ(endsAfter("key alt+u"), std::vector<std::string>{before});
    EXPECT_EQ(endsAfter("key alt+r"), dragged);
    const qxr_test::GestureLog gestures = qxr_test::readGestures(run.calls);
    EXPECT_TRUE(gestures.faults.empty()) << gestures.faults.front();
}

// The host saves its session after a knob drag, the knob moves on, and the
// host reopens the session: the knob shows the saved value again, and the
// next drag begins from it.
TEST_P(EditorHost, ASessionTheHostSavesAndReopensBringsTheKnobBack)
{
    const EditorHostFormat& format = GetParam();
    const auto run = session.run(
        format, "editor_host_session",
        "idle 8; drag " + kKnob + " 1002 484; release; move " + kAway +
            "; idle 4; shot saved.png; save; drag " + kKnob + " 1002 540; release; move " + kAway +
            "; idle 4; shot moved.png; restore; idle 8; shot restored.png");
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 2000);
    EXPECT_EQ(countLines(run.calls, "# saved "), 1u) << "the host took the state";
    EXPECT_EQ(countLines(run.calls, "# restored -> 1"), 1u);
    int w = 0, h = 0;
    const auto cell = [&](const std::string& file)
    {
        const auto rgba = qxr_test::readPngRgba(run.file(file), w, h);
        return knobPixels(rgba, w, h);
    };
    EXPECT_FALSE(cell("saved.png").empty());
    EXPECT_FALSE(cell("saved.png") == cell("moved.png")) << "the second drag moved the knob";
    EXPECT_TRUE(cell("saved.png") == cell("restored.png")) << "the knob shows the saved value";
}

// A session closed and opened again in a new host process: the instance
// the host makes anew from the saved state opens its editor at the saved
// size, and what it saves next holds what was saved: the preset's name and
// every value line, but for the count of editor opens. (The binary section
// may differ: the first open of the patch cables' colours fills their map.)
TEST_P(EditorHost, ASessionOpenedInANewHostComesBackAsItWasSaved)
{
    const EditorHostFormat& format = GetParam();
    qxr_test::installFactoryBank(session.dataFolder);
    // The next factory preset, then the 80 % size from the View menu.
    const auto first =
        session.run(format, "editor_host_reopen_first",
                    "idle 20; click 362 20; idle 10; click 448 22; idle 5; click 500 167; "
                    "idle 20; save");
    ASSERT_EQ(first.process.status, 0) << first.process.err.substr(0, 2000);
    const std::string saved = qxr_test::readFile(first.file("saved-state.bin"));
    const auto second = session.run(format, "editor_host_reopen_second", "idle 20; save",
                                    {format.loadOption, first.file("saved-state.bin")});
    ASSERT_EQ(second.process.status, 0) << second.process.err.substr(0, 2000);
    EXPECT_GE(countLines(second.calls, std::string(format.sizeCall) + " 992 595"), 1u)
        << "the editor opens at the saved size";
    // The text from the "#pgm=" line to the binary section, without the
    // count of editor opens.
    const auto values = [](const std::string& state)
    {
        const size_t from = state.find("#pgm=");
        std::string kept;
        for (const std::string& line :
             qxr_test::linesOf(state.substr(from, state.find("$$$$") - from)))
            if (line.rfind("UI_op=", 0) != 0)
                kept += line + "\n";
        return kept;
    };
    ASSERT_NE(saved.find("#pgm=Acid Glide\n"), std::string::npos) << "the preset was loaded";
    ASSERT_NE(saved.find("GScale=-2\n"), std::string::npos) << "the size was chosen";
    EXPECT_EQ(values(qxr_test::readFile(second.file("saved-state.bin"))), values(saved));
}

// A preset name typed in another script (capitals, accents, Greek,
// Cyrillic: keys of other keyboard layouts) is saved as typed.
TEST_P(EditorHost, APresetNameTypedInAnyScriptIsSavedAsTyped)
{
    const std::string name = "\u00dcn\u00efc\u00f8d\u00e9 \u03a9 \u042f";
    const auto run = session.run(GetParam(), "editor_host_typed_name",
                                 "idle 8; click 400 18; idle 5; key ctrl+a; type " + name +
                                     "; key Return; idle 10");
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 2000);
    std::vector<std::string> saved;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(session.dataFolder))
        if (entry.path().extension() == ".qxp")
            saved.push_back(entry.path().stem().string());
    EXPECT_EQ(saved, std::vector<std::string>{name});
}

// A list's menu opened with a click and left with Escape changes nothing,
// and the host hears nothing of it; a choice from it is one gesture.
TEST_P(EditorHost, AListMenuLeftWithoutAChoiceTellsTheHostNothing)
{
    const EditorHostFormat& format = GetParam();
    // The first oscillator's PM resolution: a list shown as a menu. The
    // second click is elsewhere on it: two presses at one point would be a
    // double click.
    const auto run =
        session.run(format, "editor_host_menu_escape",
                    "idle 8; click 130 95; idle 4; key Escape; idle 4; move " + kAway +
                        "; idle 4; click 134 97; idle 4; key Down; key Return; idle 4");
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 2000);
    bool escaped = false;
    std::vector<std::string> afterEscape;
    std::vector<std::string> afterChoice;
    for (const std::string& line : run.calls)
    {
        if (line.rfind("# key Escape", 0) == 0)
            escaped = true;
        if (line.rfind("# ", 0) == 0 || line.rfind("canDo", 0) == 0)
            continue;
        if (line.rfind("beginEdit", 0) == 0 || line.rfind("endEdit", 0) == 0 ||
            line.rfind(format.valueCall, 0) == 0)
            (escaped ? afterChoice : afterEscape).push_back(line);
    }
    EXPECT_TRUE(afterEscape.empty()) << afterEscape.front();
    const qxr_test::GestureLog gestures = qxr_test::readGestures(run.calls);
    EXPECT_TRUE(gestures.faults.empty()) << gestures.faults.front();
    EXPECT_EQ(gestures.pairs, 1u) << "the choice";
    EXPECT_GE(afterChoice.size(), 3u);
}

// The View menu's Gamma submenu opened with the mouse and left open: a
// close step, and the script's end, leave the menus as a user does and the
// host closes the editor (it stayed held in the menu's loop and the run
// ended as a held host after 30 s).
TEST_P(EditorHost, AScriptThatClosesWithASubmenuOpenLeavesTheMenusAndCloses)
{
    // The View button, then the Gamma row of its menu.
    const std::string openGamma = "idle 8; click 448 23; idle 4; click 460 " +
                                  std::to_string(kGammaRowY) + "; idle 4; shot gamma.png; ";
    for (const std::string& ending : {std::string("close; open; idle 4"), std::string()})
    {
        const auto run =
            session.run(GetParam(), "editor_host_submenu_left_open",
                        openGamma + "move " + kAway + (ending.empty() ? "" : "; ") + ending);
        ASSERT_EQ(run.process.status, 0) << ending << ": " << run.process.err.substr(0, 2000);
        EXPECT_EQ(countLines(run.calls, "# popup 0x"), 4u) << ending << ": menu and submenu";
        EXPECT_EQ(countLines(run.calls, "# popup still shown: Escape"), 2u) << ending;
        EXPECT_EQ(countLines(run.calls, "# closed"), ending.empty() ? 1u : 2u) << ending;
    }
}

// The LFO's shape pictures only show its outputs: a click or a drag on one
// is no edit, and the host hears no gesture of the parameters it draws.
TEST_P(EditorHost, APressOnAnLfoShapePictureTellsTheHostNothing)
{
    const EditorHostFormat& format = GetParam();
    // The triangle's picture, then the sine's (two points: no double click).
    const auto run = session.run(format, "editor_host_lfo_shape",
                                 "idle 8; click 967 309; idle 4; drag 967 440 967 460 4; "
                                 "release; idle 4");
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 2000);
    std::vector<std::string> edits;
    for (const std::string& line : run.calls)
        if (line.rfind("beginEdit", 0) == 0 || line.rfind("endEdit", 0) == 0 ||
            line.rfind(format.valueCall, 0) == 0)
            edits.push_back(line);
    EXPECT_TRUE(edits.empty()) << edits.front();
}

// The host installs no X error handler: an X error of the editor's own
// connection that reached Xlib's default handler would end the host.
TEST_P(EditorHost, AHostThatDestroysItsWindowBeforeClosingTheEditorLivesOnAndOpensItAgain)
{
    const auto run = session.run(GetParam(), "editor_host_window_gone",
                                 "idle 4; destroy-window; idle 4; close; open; idle 8; "
                                 "shot after.png");
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 4000);
    EXPECT_EQ(countLines(run.calls, "# closed"), 2u);
    EXPECT_EQ(countLines(run.calls, "# open 0x"), 2u);
    EXPECT_EQ(qxr_test::countLines(run.calls, "# end"), 1u);
    EXPECT_GT(qxr_test::coloursOf(run.file("after.png")), 16u) << "the editor opened again";
}

TEST_P(EditorHost, AParentThatNamesNoWindowIsRefusedAndALaterOpenWorks)
{
    const auto run =
        session.run(GetParam(), "editor_host_no_parent",
                    "open-gone; idle 4; open; idle 8; shot after.png", {"--start-closed"});
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 4000);
    EXPECT_EQ(countLines(run.calls, "# open 0x"), 2u);
    std::string refused;
    for (const std::string& line : run.calls)
        if (line.find("(no such window)") != std::string::npos)
            refused = line;
    ASSERT_GE(refused.size(), 4u);
    EXPECT_EQ(refused.substr(refused.size() - 4), "-> 0") << refused;
    EXPECT_EQ(countLines(run.calls, "# end"), 1u);
    EXPECT_GT(qxr_test::coloursOf(run.file("after.png")), 16u) << "the later open draws";
}

// What a "# stats heap=N fds=N threads=N" line of the host's log says.
struct ProcessStats
{
    long long heapBytes = -1;
    long descriptors = -1;
    long threads = -1;
};

std::vector<ProcessStats> statsOf(const std::vector<std::string>& calls)
{
    std::vector<ProcessStats> all;
    for (const std::string& line : calls)
    {
        ProcessStats stats;
        if (std::sscanf(line.c_str(), "# stats heap=%lld fds=%ld threads=%ld", &stats.heapBytes,
                        &stats.descriptors, &stats.threads) == 3)
            all.push_back(stats);
    }
    return all;
}

// A musician's day with the plug-in open: the editor closed and opened
// again and again, the browser open while the presets are stepped through
// and searched. After a first round has filled the caches, a second round
// as long holds no more descriptors or threads, and its heap stays within
// a small margin (an editor left behind holds megabytes: its pixels alone).
TEST_P(EditorHost, ALongSessionOfReopensStepsAndSearchesHoldsNoMoreThanItsFirstRound)
{
    qxr_test::installFactoryBank(session.dataFolder);
    std::string round;
    for (int k = 0; k < 12; ++k)
        round += "close; open; ";
    round += "click 571 21; idle 8; ";
    for (int k = 0; k < 12; ++k)
        round += "click 362 20; idle 1; ";
    for (const char* text : {"ba", "so", "pad"})
        round += std::string("click 480 75; type ") + text + "; key Return; idle 2; ";
    round += "click 571 21; idle 2; ";
    const auto run = session.run(GetParam(), "editor_host_long_session",
                                 "idle 8; " + round + "stats; " + round + "stats");
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 4000);
    EXPECT_GE(countLines(run.calls, "# open 0x"), 25u);
    const std::vector<ProcessStats> stats = statsOf(run.calls);
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[1].descriptors, stats[0].descriptors);
    EXPECT_EQ(stats[1].threads, stats[0].threads);
    constexpr long long kHeapMarginBytes = 256 * 1024;
    EXPECT_LT(stats[1].heapBytes - stats[0].heapBytes, kHeapMarginBytes)
        << "the heap grew from " << stats[0].heapBytes << " to " << stats[1].heapBytes;
}

// Each way of changing the knob, as a musician does it, one after another
// (each more than a double-click time after the last): a drag, the wheel, a
// double-click reset, a typed value, the right-click menu, and a close
// while a drag is under way. The host must see every value inside one
// begin and end of its parameter, and no gesture open while the menu shows.
TEST_P(EditorHost, EveryValueOfEveryWayOfEditingLiesInsideOneGestureAndAMenuHoldsNone)
{
    const std::string k = kKnob;
    const auto run = session.run(
        GetParam(), "editor_host_gestures",
        "idle 8; drag " + k + " 1002 510; release; idle 24; wheel " + k + " 2; idle 30; double " +
            k + "; idle 24; click " + k + "; type 50; key Return; idle 24; click " + k +
            " 3; idle 6; shot menu.png; shot screen.png screen; key Escape; idle 24; drag " + k +
            " 1002 510; close");
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 4000);
    const qxr_test::GestureLog gestures = qxr_test::readGestures(run.calls);
    for (const std::string& fault : gestures.faults)
        ADD_FAILURE() << fault;
    // The drag, the wheel, the double-click's press and its reset, the
    // press before typing and the typed value, the last drag.
    EXPECT_EQ(gestures.pairs, 7u);
    EXPECT_TRUE(gestures.openAt("shot menu.png").empty()) << "the menu holds a gesture open";
    EXPECT_TRUE(gestures.openAt("key Escape").empty());
    EXPECT_EQ(gestures.openAt("close"), std::set<long>{0}) << "the last drag was under way";
    EXPECT_EQ(countLines(run.calls, "# popup 0x"), 2u) << "the menu was shown and went";
    // The window's shot, and the whole screen's (the session's server).
    int w = 0, h = 0, screenW = 0, screenH = 0;
    EXPECT_FALSE(qxr_test::readPngRgba(run.file("menu.png"), w, h).empty());
    EXPECT_FALSE(qxr_test::readPngRgba(run.file("screen.png"), screenW, screenH).empty());
    EXPECT_EQ(w, 1240);
    EXPECT_EQ(screenW, 1280);
    EXPECT_EQ(screenH, 1024);
    // The typed value reached the host as 50 (of 0 to 200), after its begin.
    const auto typed = std::find(run.calls.begin(), run.calls.end(), "# key Return");
    ASSERT_GT(std::distance(typed, run.calls.end()), 2);
    EXPECT_EQ(typed[1].rfind("beginEdit 0 ", 0), 0u) << typed[1];
    EXPECT_EQ(typed[2].rfind(std::string(GetParam().valueCall) + " 0 0.250000 ", 0), 0u)
        << typed[2];
}

// The VST2 host with its audio side running beside the editor, as a host
// that plays: the header's output meter stays dark while the instance is
// silent and fills from the bottom while a chord sounds.
TEST(EditorHostAudio, TheOutputMeterIsDarkAtSilenceAndRisesFromTheBottomWithAChord)
{
    qxr_test::EditorHostSession session;
    if (!session.ready())
        GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    const EditorHostFormat format = qxr_test::editorHostFormats().front();
    ASSERT_STREQ(format.name, "VST2");
    const auto run =
        session.run(format, "editor_host_audio",
                    "idle 12; peak; shot silent.png; midi 90,3C,64; midi 90,40,64; midi 90,43,64; "
                    "idle 16; peak; shot playing.png",
                    {"--audio", "--block", "256"});
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 4000);
    std::vector<double> peaks;
    for (const std::string& line : run.calls)
        if (line.rfind("# peak ", 0) == 0)
            peaks.push_back(std::stod(line.substr(7)));
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0], 0.0) << "no note yet";
    EXPECT_GT(peaks[1], 0.05) << "the chord sounds";

    // The meter's cell (the header at 6, 6; the meter at 1202, 4 in it, 18
    // by 40), counted in its bar colour, row by row.
    const auto litRows = [&](const char* shot)
    {
        int w = 0, h = 0;
        const auto rgba = qxr_test::readPngRgba(run.file(shot), w, h);
        std::vector<int> rows;
        for (int y = 11; y < 49 && y < h; ++y)
        {
            int lit = 0;
            for (int x = 1209; x < 1225 && x < w; ++x)
            {
                const size_t at =
                    (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                lit += rgba[at] == 0x3A && rgba[at + 1] == 0x8F && rgba[at + 2] == 0xD8;
            }
            rows.push_back(lit);
        }
        return rows;
    };
    const std::vector<int> silent = litRows("silent.png");
    const std::vector<int> playing = litRows("playing.png");
    ASSERT_EQ(silent.size(), 38u);
    ASSERT_EQ(playing.size(), 38u);
    EXPECT_EQ(std::count(silent.begin(), silent.end(), 0), 38) << "a silent meter is dark";
    EXPECT_EQ(playing.back(), 16) << "the bar stands on the bottom";
    EXPECT_EQ(playing.front(), 0) << "a chord well below 0 dB does not reach the top";
}

// A MIDI program change while the editor is open: the engine loads the
// program and the editor's panels show it, and the same program again
// shows the same panels.
TEST(EditorHostAudio, TheEditorShowsTheProgramAMidiProgramChangeLoads)
{
    qxr_test::EditorHostSession session;
    if (!session.ready())
        GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    qxr_test::installFactoryBank(session.dataFolder);
    const EditorHostFormat format = qxr_test::editorHostFormats().front();
    const auto run = session.run(format, "editor_host_program_change",
                                 "idle 8; shot before.png; midi C0,05; idle 20; shot fifth.png; "
                                 "midi C0,00; idle 20; shot first.png; midi C0,05; idle 20; "
                                 "shot again.png",
                                 {"--audio", "--block", "256"});
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 4000);
    // The panels below the header (whose scope follows the sound).
    const auto panels = [&](const char* shot)
    {
        int w = 0, h = 0;
        const auto rgba = qxr_test::readPngRgba(run.file(shot), w, h);
        const size_t from = static_cast<size_t>(60) * static_cast<size_t>(w) * 4;
        return from < rgba.size()
                   ? std::vector<uint8_t>(rgba.begin() + static_cast<long>(from), rgba.end())
                   : std::vector<uint8_t>();
    };
    const auto before = panels("before.png");
    const auto fifth = panels("fifth.png");
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(before != fifth) << "the panels show the program";
    EXPECT_TRUE(fifth != panels("first.png")) << "another program, other panels";
    EXPECT_TRUE(fifth == panels("again.png")) << "the same program, the same panels";
}

// Saving under the name of another preset asks first. A MIDI program that
// replaces the sound while the question waits withdraws the save, as a
// loaded state does: the answer must not store that program under the
// name and the words the dialog showed.
TEST(EditorHostAudio, AProgramChangeWhileAskedToOverwriteWithdrawsTheSave)
{
    qxr_test::EditorHostSession session;
    if (!session.ready())
        GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    qxr_test::installFactoryBank(session.dataFolder);
    const std::string kept = session.dataFolder + "/UserPresets/QuintarXR/Kept.qxp";
    const EditorHostFormat format = qxr_test::editorHostFormats().front();
    for (const bool programChange : {false, true})
    {
        SCOPED_TRACE(programChange ? "a program change meanwhile" : "no program change");
        const std::string before = "#AM=Quintar\n#cm=PCore\nSwing=7\n";
        qxr_test::writeFile(kept, before);
        // Load the next preset, save it as "Kept" (OK pressed at its middle),
        // answer "Overwrite".
        const auto run = session.run(
            format, "editor_host_overwrite",
            std::string("idle 20; click 362 20; idle 10; click 400 18; idle 10; click 619 249; "
                        "key ctrl+a; type Kept; idle 4; click 657 530; idle 10; ") +
                (programChange ? "midi C0,05; idle 20; " : "") + "click 619 410; idle 10",
            {"--audio", "--block", "256"});
        ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 4000);
        const std::string saved = qxr_test::readFile(kept);
        if (programChange)
            EXPECT_EQ(saved, before) << "the file is kept";
        else
            EXPECT_NE(saved, before) << "the answer saves";
    }
}

// Stepping through the presets while a chord sounds, as a musician looks
// for a sound, and the host saving its session meanwhile: each step loads
// and each save reads while the audio side renders, which the engine
// handles, and the log at its default level has nothing to say about it.
TEST(EditorHostAudio, SteppingPresetsWhileAChordSoundsWarnsOfNothing)
{
    qxr_test::EditorHostSession session;
    if (!session.ready())
        GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    qxr_test::installFactoryBank(session.dataFolder);
    std::string steps = "idle 8; midi 90,3C,64; midi 90,40,64; midi 90,43,64; idle 4";
    for (int k = 0; k < 6; ++k)
        steps += "; click 362 20; idle 4; save";
    steps += "; peak; midi 80,3C,00; midi 80,40,00; midi 80,43,00; idle 8";
    const auto run =
        session.run(qxr_test::editorHostFormats().front(), "editor_host_stepping", steps,
                    {"--audio", "--block", "64"}, {std::string(AM_STD::kLogLevelVariable) + "="});
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 4000);
    EXPECT_GE(countLines(run.calls, "updateDisplay"), 2u) << "the steps loaded presets";
    EXPECT_EQ(countLines(run.calls, "# saved "), 6u) << "the host saved its session meanwhile";
    for (const std::string& line : qxr_test::linesOf(run.process.err))
        EXPECT_NE(AM_STD::levelOfText(line), AM_STD::LogLevel::warning) << line;
}

// The Output panel's "RnDmB" pressed while the host plays: each press
// randomises the patch and the switch shows Off again, so the next press
// randomises once more; Alt+U brings back the patch of before the last
// press in one step, and Alt+R the randomised one.
TEST(EditorHostAudio, EveryRandomizePressChangesThePatchAndAltUTakesItBack)
{
    qxr_test::EditorHostSession session;
    if (!session.ready())
        GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    const std::string press = "click 1001 615; move " + kAway + "; idle 20; shot ";
    const auto run = session.run(qxr_test::editorHostFormats().front(), "editor_host_randomize",
                                 "idle 8; move " + kAway + "; idle 4; shot before.png; " + press +
                                     "first.png; " + press +
                                     "second.png; key alt+u; idle 20; shot undone.png; " +
                                     "key alt+r; idle 20; shot redone.png",
                                 {"--audio", "--block", "256"});
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 4000);
    // The panels below the header (whose scope follows the sound), and the
    // switch's cell.
    const auto panels = [&](const char* shot)
    {
        int w = 0, h = 0;
        const auto rgba = qxr_test::readPngRgba(run.file(shot), w, h);
        return qxr_test::pixelsIn(rgba, w, h, 0, 60, w, h);
    };
    const auto trigger = [&](const char* shot)
    {
        int w = 0, h = 0;
        const auto rgba = qxr_test::readPngRgba(run.file(shot), w, h);
        return qxr_test::pixelsIn(rgba, w, h, 978, 604, 1024, 626);
    };
    const auto before = panels("before.png");
    const auto first = panels("first.png");
    const auto second = panels("second.png");
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(before != first) << "the first press changes the patch";
    EXPECT_TRUE(first != second) << "the second press changes it again";
    EXPECT_TRUE(trigger("first.png") == trigger("before.png")) << "the switch is Off again";
    EXPECT_TRUE(trigger("second.png") == trigger("before.png")) << "the switch is Off again";
    EXPECT_TRUE(panels("undone.png") == first) << "Alt+U brings back the patch in one step";
    EXPECT_TRUE(panels("redone.png") == second) << "Alt+R brings back the randomised patch";
}

INSTANTIATE_TEST_SUITE_P(Formats, EditorHost, ::testing::ValuesIn(qxr_test::editorHostFormats()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
