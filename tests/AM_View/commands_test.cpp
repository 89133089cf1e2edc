// The four-character commands: the table and its menu, the message-box
// answers, preset steps with and without Alt, the preset browser's switches
// and views, the skin editor's alignment, transform and array of the
// selection, and the links that may be opened.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/SkinEditorRig.h"
#include "AM_View/TickRig.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "soundsets/ProgramRecorder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace qxr_test
{
namespace
{

// The code of a four-character text.
uint32_t code(const std::string& text)
{
    // The first character ends up in the highest byte, so "nepr" gives 0x6E657072. Characters
    // after the fourth are ignored and a shorter text gives a smaller word. The cast to an
    // unsigned byte keeps a character above 127 from spreading its sign bit over the bytes already
    // packed.
    uint32_t word = 0;
    for (size_t i = 0; i < 4 && i < text.size(); ++i)
        word = (word << 8) | static_cast<uint8_t>(text[i]);
    return word;
}

TEST(Commands, TheTableHoldsTheTwentyFourCodesInOrderStoredLittleEndian)
{
    static const char* const kCodes[] = {"nepr", "pvpr", "undo", "redo", "xfrm", "xarr",
                                         "alnt", "alnl", "alnr", "alnb", "_web", "rmaM",
                                         "mmCC", "mmDC", "mmAC", "tgsj", "tgef", "tgti",
                                         "folU", "cleF", "resP", "pbSD", "pbSS", "_pst"};
    static const char* const kNames[] = {"next preset",
                                         "prev preset",
                                         "undo",
                                         "redo",
                                         "transform",
                                         "array",
                                         "align top",
                                         "align left",
                                         "align right",
                                         "align bottom",
                                         "go website",
                                         "clear all MIDI assigns",
                                         "message box confirm",
                                         "message box abort",
                                         "message box disagree",
                                         "toggle show junk",
                                         "toggle show empty folders",
                                         "toggle tag inspector",
                                         "folder up",
                                         "clear folder",
                                         "restore preset",
                                         "preset browser - show directory",
                                         "preset browser - show search",
                                         "submit to vexo"};
    // The table is read by index, so the order of its records is part of what is tested. A record
    // added, removed or moved needs the same change in both lists above.
    const AM_ViewCommand* table = AM_ViewMan::getCommandTable();
    for (int32_t i = 0; i < AM_ViewMan::kCommandCount; ++i)
    {
        const AM_ViewCommand& record = table[i];
        EXPECT_STREQ(record.name, kNames[i]);
        // The raw bytes are copied out because the byte order in memory is the point here. On a
        // little-endian machine the lowest byte comes first, so the word of "nepr" lies in memory
        // as "rpen", and reading from bytes[3] down gives the text again.
        char bytes[4];
        std::memcpy(bytes, &record.code, 4);
        const std::string reversed{bytes[3], bytes[2], bytes[1], bytes[0]};
        EXPECT_EQ(reversed, kCodes[i]) << "memory spells the code backwards";
    }
    // This reads one record past the count on purpose, so the table has to hold kCommandCount + 1
    // records.
    EXPECT_EQ(table[AM_ViewMan::kCommandCount].code, 0u) << "a zero record ends the table";
}

// A list "Presets" whose switches the commands flip.
struct SwitchList : AM_PresetListTarget
{
    bool savePreset(const char*) override { return true; }
    void toggleShowJunk() override { calls.push_back("junk"); }
    void toggleShowEmptyFolders() override { calls.push_back("empty folders"); }
    void toggleTagInspector() override { calls.push_back("tag inspector"); }
    std::vector<std::string> calls;
};

// A provider that can lose its preset list during a test. The lookup gives the address of a
// member, so the list lives exactly as long as the provider, and the calls it recorded remain
// readable after hasList is cleared.
class SwitchProvider : public RecordingProvider
{
public:
    using RecordingProvider::RecordingProvider;
    AM_PresetListTarget* findPresetList(const char* listName) override
    {
        return std::strcmp(listName, "Presets") == 0 && hasList ? &list : nullptr;
    }
    SwitchList list;
    bool hasList = true;
};

// A control that records the object messages the preset browser's views
// hear.
class BrowserProbe : public PaintProbe
{
public:
    using PaintProbe::PaintProbe;
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        // The pointer is read as text, so a message without one is skipped here. Each message
        // still goes on to the base class, whether or not it was recorded.
        if (message >= AM_ViewMsg::kBrowserFolderUp && message <= AM_ViewMsg::kBrowserShowSearch &&
            pointer)
            heard.push_back(std::to_string(message) + " " + static_cast<const char*>(pointer));
        PaintProbe::receiveMessage(sender, message, argument, pointer);
    }
    std::vector<std::string> heard;
};

class PresetCommands : public TickRig
{
protected:
    void SetUp() override
    {
        // NOLINTNEXTLINE(bugprone-parent-virtual-call): opens with its own provider instead of the rig's
        EditorRig::SetUp();
        // The provider type named here is what makes the static_cast in switches() valid. The two
        // have to change together.
        openAs<TestViewMan, SwitchProvider>();
        viewManager().countEditorInRecord();
    }
    SwitchProvider& switches() { return static_cast<SwitchProvider&>(provider()); }
};

TEST_F(PresetCommands, NextPresetWithAltStepsAHundredMorePresetsOnePerTick)
{
    // Without an argument the step goes to the list "Presets", while a given name replaces it,
    // hence "Presets +" and "Tuning -".
    viewMan().performCommand(code("nepr"), nullptr);
    viewMan().performCommand(code("pvpr"), "Tuning");
    EXPECT_EQ(recorder().presetSteps, (std::vector<std::string>{"Presets +", "Tuning -"}));
    // Without Alt the step is done within the command itself and none is left over for later
    // ticks.
    EXPECT_EQ(viewMan().getPresetStepCount(), 0);

    recorder().presetSteps.clear();
    // A command carries no modifier keys of its own. It uses those of the last event, so this
    // event has to come before performCommand. The 8 is the flag for Alt.
    viewMan().handleDoubleClick({0, 0}, 8); // the event of the command had Alt
    viewMan().performCommand(code("nepr"), nullptr);
    // More ticks than the 100 queued steps need, so a queue that failed to stop would show up as a
    // size above 101.
    tick(150);
    EXPECT_EQ(recorder().presetSteps.size(), 101u) << "one at once, then one a tick for 100";
    EXPECT_EQ(recorder().presetSteps.back(), "Presets +");
}

TEST_F(PresetCommands, TheBrowserSwitchesInvertAndTheViewsHearTheirMessages)
{
    // The second "tgef" shows that the command is a plain toggle that reaches the list again, not
    // a switch that is set once.
    for (const char* c : {"tgsj", "tgef", "tgef", "tgti"})
        viewMan().performCommand(code(c), nullptr);
    EXPECT_EQ(switches().list.calls,
              (std::vector<std::string>{"junk", "empty folders", "empty folders", "tag inspector"}))
        << "show empty folders toggles each time";
    // Only the lookup fails from here on. The list object and its four recorded calls stay, which
    // is why an unchanged size proves that nothing was called.
    switches().hasList = false;
    viewMan().performCommand(code("tgsj"), nullptr);
    EXPECT_EQ(switches().list.calls.size(), 4u) << "no list, nothing";

    PaintProbe& pane = root();
    auto* view = new BrowserProbe(&viewMan(), {0, 0, 10, 10});
    pane.addChild(view, kAllLayers, false);
    for (const char* c : {"folU", "cleF", "resP", "pbSD", "pbSS"})
        viewMan().performCommand(code(c), nullptr);
    // Each entry is the message number followed by the text it carried. The commands were given no
    // argument, so the text is the default list name "Presets".
    EXPECT_EQ(view->heard, (std::vector<std::string>{"111 Presets", "112 Presets", "113 Presets",
                                                     "123 Presets", "124 Presets"}));
}

TEST_F(PresetCommands, EachMessageBoxCodeCallsItsOwnButtonThenCloses)
{
    // The box records which of its answers was called.
    class AnswerBox : public ScriptedBox
    {
    public:
        using ScriptedBox::ScriptedBox;
        void onConfirmButtonClicked() override { journal.push_back("confirm"); }
        void onAbortButtonClicked() override { journal.push_back("abort"); }
        void onDisagreeButtonClicked() override { journal.push_back("disagree"); }
        // This override only records the call and sets done. The entry "close" in the journal
        // therefore shows that the command closes the box after its answer.
        void close() override
        {
            journal.push_back("close");
            done = true;
        }
    };
    topControl();
    std::vector<std::string> journal;
    for (const char* c : {"mmCC", "mmAC", "mmDC"})
    {
        journal.clear();
        // The box is only queued here. The tick that follows brings it up and writes "box init"
        // and "box shown", so the command must come after that tick to find a current box.
        viewMan().queueModalBox(new AnswerBox("box", journal));
        tick();
        viewMan().performCommand(code(c), nullptr);
        tick();
        // Only the first four entries are compared, and what the box records after closing is cut
        // off. The minimum keeps resize from padding a short journal with empty strings, which
        // would blur the failure message.
        journal.resize(std::min<size_t>(journal.size(), 4));
        // The comparison goes through std::string because c is a plain pointer, and == between two
        // pointers would compare addresses instead of text.
        const std::string answer = c == std::string("mmCC")   ? "confirm"
                                   : c == std::string("mmAC") ? "abort"
                                                              : "disagree";
        EXPECT_EQ(journal, (std::vector<std::string>{"box init", "box shown", answer, "close"}))
            << c;
    }
    // Without a box the codes do nothing.
    viewMan().performCommand(code("mmCC"), nullptr);
    // An answer without a box must neither fail nor leave a box behind.
    EXPECT_EQ(viewMan().getCurrentModalBox(), nullptr);
}

TEST_F(PresetCommands, SubmittingLogsAndLinksOpenOnlyWebAddressesAndProductFiles)
{
    TempDir data;
    // Docs lies beside Scripts, not inside it. Only the path of Scripts is given to the view
    // manager, yet the cases below expect Docs to open, so the accepted area is wider than the
    // scripts folder itself.
    std::filesystem::create_directories(data.file("Scripts"));
    std::filesystem::create_directories(data.file("Docs"));
    writeFile(data.file("Docs/guide.pdf"), "pdf");
    viewMan().setScriptPath(AM_ViewMan::kScriptsFolder, data.file("Scripts"));
    ProgramRecorder programs;
    LogCapture log;
    viewMan().performCommand(code("_pst"), nullptr);
    EXPECT_TRUE(log.contains("not Halvenor"));

    struct Case
    {
        const char* command;
        std::string argument;
        bool opened;
    };
    TempDir elsewhere;
    // The file really exists, so its refusal below comes from where it lies and not from a missing
    // file.
    const std::string outside = elsewhere.file("outside.txt");
    writeFile(outside, "x");
    // "_web" and "_lnk" take web addresses and refuse one with a space in it. "_lnk" refuses even
    // a product file that "_dir" opens, and "_dir" in turn refuses a web address.
    // "Docs/../../outside.txt" begins like an accepted path but climbs from Docs to the data
    // folder and then out of it, so comparing the beginning of the text alone would not be enough.
    for (const Case& c :
         {Case{"_web", "https://vexo.example/forum", true},
          Case{"_lnk", "http://vexo.example/", true}, Case{"_lnk", "file:///etc/passwd", false},
          Case{"_lnk", "calc.exe", false}, Case{"_web", "https://vexo.example/a b", false},
          Case{"_lnk", data.file("Docs/guide.pdf"), false}, Case{"_dir", data.file("Docs"), true},
          Case{"_dir", data.file("Docs/guide.pdf"), true},
          Case{"_dir", data.file("Docs/../../outside.txt"), false}, Case{"_dir", outside, false},
          Case{"_dir", "https://vexo.example/", false}, Case{"_dir", "rm -rf ~", false}})
    {
        // Cleared for each case, so that the count below belongs to this command alone.
        programs.started.clear();
        viewMan().performCommand(code(c.command), c.argument.c_str());
        if (c.opened)
        {
            // An ASSERT, because the next line reads element 0.
            ASSERT_EQ(programs.started.size(), 1u) << c.argument;
            // The address arrives as one separate argument after the program name, not joined into
            // a command line.
            EXPECT_EQ(programs.started[0], (std::vector<std::string>{"xdg-open", c.argument}));
        }
        else
            EXPECT_TRUE(programs.started.empty()) << c.argument;
    }
    EXPECT_TRUE(log.contains("ERROR: refused to open 'calc.exe'"));

    // Without an argument "_web" opens the maker's page and "_dir" nothing.
    programs.started.clear();
    viewMan().performCommand(code("_web"), nullptr);
    viewMan().performCommand(code("_dir"), nullptr);
    // Two commands and one started program: the one is "_web", as the next line confirms by its
    // address.
    ASSERT_EQ(programs.started.size(), 1u);
    // With a start position of 0, rfind can match only at the very beginning, so this is a test
    // for the prefix.
    EXPECT_EQ(programs.started[0][1].rfind("https://", 0), 0u);
}

// The skin editor's selection commands over the product skin of the rig.
class SelectionCommands : public SkinEditorRig
{
protected:
    void SetUp() override
    {
        SkinEditorRig::SetUp();
        loadSkin(false);
    }
    // Returns a copy, so a rectangle kept in a variable still holds the old values after a later
    // command or undo. The name must belong to a control that exists, as the result is
    // dereferenced without a check.
    AM_Rect at(const char* name) { return *control(name)->getRect(); }
    std::string lastUndoName()
    {
        // The history is a chain whose newest record is at its end, so the walk goes to the last
        // one. An empty history gives "", which the transform test uses to show that nothing was
        // recorded.
        const AM_UndoObject* record = viewMan().getUndoHistory();
        while (record && record->getNextRecord())
            record = record->getNextRecord();
        return record ? record->getName() : "";
    }
};

TEST_F(SelectionCommands, AligningNeedsTwoAndMovesTheOthersToTheFirst)
{
    parse("CONTROL type='InspectedKnob' name='k3' bounds='260 90 48 48' parent='Main'\n", true);
    control("k3")->setEditMode(true);
    // A selection of one has nothing to align to, so neither a move nor an undo record may come of
    // it.
    viewMan().selectControl(control("k2"), true);
    viewMan().performCommand(code("alnl"), nullptr);
    EXPECT_EQ(at("k2").x, 120.0f) << "one selected control is not aligned";
    EXPECT_EQ(viewMan().getUndoHistory(), nullptr);

    viewMan().selectControl(control("k1"), true);
    viewMan().selectControl(control("k3"), true);
    ASSERT_EQ(selection().size(), 3u);
    // The name is taken from the selection rather than assumed, and before the command runs. The
    // first selected control is the reference the others move to.
    const std::string first = selection()[0];
    viewMan().performCommand(code("alnl"), nullptr);
    for (const char* name : {"k1", "k2", "k3"})
        EXPECT_EQ(at(name).x, at(first.c_str()).x) << name;
    EXPECT_EQ(lastUndoName(), "move");
    // One undo is enough for the whole alignment, as both k2 and k3 are checked after it.
    viewMan().undo();
    EXPECT_EQ(at("k2").x, 120.0f);
    EXPECT_EQ(at("k3").x, 260.0f);

    // The selection outlives the undo, so it is not made again. Here the lower edges y + h must
    // agree.
    viewMan().performCommand(code("alnb"), nullptr);
    for (const char* name : {"k1", "k2", "k3"})
        EXPECT_EQ(at(name).y + at(name).h, at(first.c_str()).y + at(first.c_str()).h) << name;
}

TEST_F(SelectionCommands, TransformMovesOrScalesWithOneUndoStep)
{
    viewMan().selectControl(control("k1"), true);
    // The transform still has its initial values, which must not leave an empty step in the
    // history.
    viewMan().performCommand(code("xfrm"), nullptr);
    EXPECT_EQ(lastUndoName(), "") << "no offset, no scale: nothing changed";

    // The first two numbers are the offset in units, the last two the width and height in percent.
    // With 100 percent the size stays, and k1 goes from (40, 40) to (50, 45).
    rootView().setTransform({10, 5, 100, 100});
    viewMan().performCommand(code("xfrm"), nullptr);
    EXPECT_EQ(at("k1"), (AM_Rect{50, 45, 48, 48}));
    EXPECT_EQ(lastUndoName(), "move");

    // Offset and scale work together: x is 50 - 10 = 40, y is 45 - 5 = 40, the width is 48 * 1.5 =
    // 72 and the height stays 48. As soon as the size changes the step is named "scale", even
    // though the control moved too.
    rootView().setTransform({-10, -5, 150, 100});
    viewMan().performCommand(code("xfrm"), nullptr);
    EXPECT_EQ(at("k1"), (AM_Rect{40, 40, 72, 48}));
    EXPECT_EQ(lastUndoName(), "scale");
    viewMan().undo();
    EXPECT_EQ(at("k1"), (AM_Rect{50, 45, 48, 48})) << "one step restores offset and size";

    // Selecting null empties the selection.
    viewMan().selectControl(nullptr, true);
    rootView().setTransform({10, 10, 100, 100});
    viewMan().performCommand(code("xfrm"), nullptr);
    EXPECT_EQ(at("k1"), (AM_Rect{50, 45, 48, 48})) << "no selection, nothing";
}

// Scaling a group scales the controls inside it too: one undo step gives
// back the group and its controls as they were, and redo scales them again.
TEST_F(SelectionCommands, ScalingAGroupIsUndoneWithTheControlsInsideIt)
{
    viewMan().selectControl(control("group"), true);
    rootView().setTransform({5, 5, 150, 150});
    viewMan().performCommand(code("xfrm"), nullptr);
    // Both rectangles are copied before the undo so that the redo can be compared with them.
    const AM_Rect scaledGroup = at("group");
    const AM_Rect scaledInner = at("inner");
    EXPECT_EQ(scaledGroup, (AM_Rect{205, 105, 150, 150}));
    // The position inside the group scales as well. The inner control was 10 units from the
    // group's corner and is now 15, so x is 205 + 15 = 220 and y is 105 + 15 = 120, with a size of
    // 48 * 1.5 = 72.
    EXPECT_EQ(scaledInner, (AM_Rect{220, 120, 72, 72}));

    viewMan().undo();
    EXPECT_EQ(at("group"), (AM_Rect{200, 100, 100, 100}));
    EXPECT_EQ(at("inner"), (AM_Rect{210, 110, 48, 48}));
    viewMan().redo();
    EXPECT_EQ(at("group"), scaledGroup);
    EXPECT_EQ(at("inner"), scaledInner);
}

TEST_F(SelectionCommands, AnArrayRepeatsTheOffsetOfAManualCopyInOneStepOfTheHistory)
{
    LogCapture log;
    viewMan().selectControl(control("k1"), true);
    // The array takes its offset from a copy and its prototype. A control that was never cloned
    // has none, so the command stops before it logs anything.
    viewMan().performCommand(code("xarr"), nullptr);
    EXPECT_FALSE(log.contains("doing")) << "a control without a prototype";

    // The manual copy: a Control press clones k1, the copy is dragged 60
    // units to the right.
    press({64, 64}, 4);
    dragTo({124, 64});
    release({124, 64});
    AM_ViewControl* copy = viewMan().getFirstSelected();
    ASSERT_NE(copy, nullptr);
    // The link to the prototype is what the array works from: the distance between k1 and the copy
    // becomes the distance between all clones.
    ASSERT_EQ(copy->getPrototype(), control("k1"));
    const float x0 = at("k1").x;
    // Measured from the two controls instead of taken as 60 from the drag, so the test holds for
    // the place where the copy really ended.
    const float step = copy->getRect()->x - x0;
    ASSERT_GT(step, 0.0f);

    // The count includes the prototype and the manual copy, so a count of 2 is already met and 1
    // even more so.
    for (int32_t n : {2, 1})
    {
        rootView().setCloneArrayCount(n);
        viewMan().performCommand(code("xarr"), nullptr);
    }
    EXPECT_EQ(occurrences(written(), "CONTROL type='InspectedKnob'"), 4u)
        << "counts of 2 or less add nothing";

    rootView().setCloneArrayCount(5);
    viewMan().performCommand(code("xarr"), nullptr);
    EXPECT_TRUE(log.contains("doing 5 clones now..."));
    std::vector<float> row;
    // Only direct children of Main at exactly the height of k1 belong to the row.
    for (AM_ViewControl* k = control("Main")->getFirstChildControl(); k; k = k->getNextControl())
        if (std::strcmp(k->getTypeName(), "InspectedKnob") == 0 && k->getRect()->y == at("k1").y)
            row.push_back(k->getRect()->x);
    // Children come in the order of the chain, not by position, so both lists are sorted before
    // they are compared.
    std::sort(row.begin(), row.end());
    ASSERT_EQ(row.size(), 6u) << "k1, k2 and a row of five from k1";
    std::vector<float> expected{x0, x0 + step, x0 + 2 * step, x0 + 3 * step, x0 + 4 * step};
    expected.push_back(at("k2").x);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(row, expected);
    EXPECT_EQ(viewMan().getCurrentControl(), viewMan().getFirstSelected()) << "the last clone";

    // The row is one step of the history.
    viewMan().undo();
    // A count of 5 added 5 - 2 = 3 knobs. Undo takes away those three and leaves the manual copy,
    // so the total returns to 4, and redo brings it to 7.
    EXPECT_EQ(occurrences(written(), "CONTROL type='InspectedKnob'"), 4u);
    viewMan().redo();
    EXPECT_EQ(occurrences(written(), "CONTROL type='InspectedKnob'"), 7u);
}

} // namespace
} // namespace qxr_test
