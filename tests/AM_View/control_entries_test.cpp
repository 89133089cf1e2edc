// The control base's normal popup entries (MIDI learn, lock, wheel raster,
// "assign to") and the skin editor's rename, clone and command menu, over
// the product's engine and skin scripts.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControlMenuCommands.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/SkinEditorRig.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "ObjectLibrary/MidiAssignMap.h"
#include "presets/AM_PresetLoading.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qxr_test
{
namespace
{

// Both ports below share this list, and the 3 in their rows is its length, so a type added here
// needs that number raised in both rows. The locking test connects a kMeter parameter to port 0,
// which this list has to admit.
inline const uint32_t kMeterTypes[] = {0, 1, 3};
// The first column repeats the row's position, which is the index the tests hand to
// connectParameterPort.
inline const AM_ViewPortDefinition kMeterPorts[] = {{0, "value", 3, kMeterTypes},
                                                    {1, "second", 3, kMeterTypes}};

// A control of two ports that also take meters.
class TwoPorts : public AM_ViewControl
{
public:
    TwoPorts(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        // The 2 is the number of rows in kMeterPorts and has to follow it when a port is added or
        // removed.
        setupColoursAndGraphics(0, 2, kMeterPorts, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    const char* getTypeName() const override { return "TwoPorts"; }
};

// Puts a probe control into the product's skin and works its normal popup. A test connects
// parameters to the probe's ports, popup() builds and shows the menu from them, and choose() hands
// one of the shown entries back to the probe's command handler. Effects are then read from the
// engine, the view manager, the log or the assignment file.
class ControlEntries : public SkinEditorRig
{
protected:
    // The skin has to be loaded before the probe is made, because control("Main") finds its parent
    // in it. Edit mode is switched off since these tests want the normal popup and not the skin
    // editor's. The probe starts with both ports empty; each test connects what it needs.
    void SetUp() override
    {
        SkinEditorRig::SetUp();
        viewMan().countEditorInRecord();
        loadSkin(false);
        viewMan().setEditMode(false);
        probe = new TwoPorts(&viewMan(), {300, 200, 40, 40});
        control("Main")->addChild(probe, kAllLayers, false);
    }
    ParamInfo* parameter(const char* module, const char* name)
    {
        ParamInfo* info = provider().findParameter(module, name);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing parameter is
        // reported here and null still goes back to the caller.
        EXPECT_NE(info, nullptr) << module << ":" << name;
        return info;
    }
    ParamInfo* firstOfType(uint32_t type)
    {
        // A parameter whose minimum equals its maximum is passed over, so the result has a real
        // range. The first match in index order wins. Null means that the engine has none of this
        // type, which the caller has to check.
        for (int32_t i = 0; i < provider().getNumParameters(false); ++i)
            if (ParamInfo* info = provider().getParamInfo(i, false);
                info && info->type == type && info->minValue != info->maxValue)
                return info;
        return nullptr;
    }
    // The normal popup of the probe's port entries.
    const MenuViewMan::Shown& popup()
    {
        // The three calls have to keep this order: begin opens an empty menu, the probe adds its
        // port entries, and show records the result that lastMenu() returns. Callers get a
        // reference to that record, so they read it before they build the next popup.
        menus().beginMenu(probe, {}, AM_MenuType_ControlMenu);
        probe->collectPortParams(0);
        menus().showMenu(probe, AM_MenuType_ControlMenu);
        return menus().lastMenu();
    }
    // Builds a new popup each time, so the entry matches the present state. False means either
    // that the entry is not in the menu or that the handler returned false; a test that expects
    // false has to prove by the effect that the command ran.
    bool choose(const std::string& text)
    {
        const MenuViewMan::Shown& menu = popup();
        const int32_t at = menu.find(text);
        if (at < 0)
            return false;
        // The entry is copied, so the handler works on a value of its own even if the menu record
        // changes while the command runs.
        const AM_MenuEntry entry = menu.entries[static_cast<size_t>(at)];
        return probe->handleMenuCommand({}, AM_MenuType_ControlMenu, at, &entry);
    }

    TwoPorts* probe = nullptr;
};

TEST_F(ControlEntries, OneOrSeveralLearnableParametersGiveEntriesOrSubmenus)
{
    // One learnable parameter puts learn and unlearn straight into the popup; two give each of
    // these a submenu with an entry per parameter.
    ParamInfo* cutoff = parameter("Filt1", "Cutoff");
    probe->connectParameterPort(0, cutoff);
    const MenuViewMan::Shown& one = popup();
    EXPECT_EQ(one.texts, (std::vector<std::string>{"MainMenu", "Lock", "-", "MidiLearn",
                                                   "MidiUnLearn", "-", "MouseWheel is rastered"}));
    // Index 6 is the seventh text of the list above, as entries and texts run in parallel and the
    // main menu itself takes index 0.
    EXPECT_EQ(one.entries[6].command, AM_ControlMenuCmd::kWheelRasterWord);
    EXPECT_TRUE(choose("MidiLearn"));
    // Choosing learn puts the parameter's ID into the view manager's learn selection, and choosing
    // unlearn takes it out again.
    EXPECT_TRUE(viewMan().isInMidiLearnSelection(static_cast<int32_t>(cutoff->ParamID)));
    EXPECT_TRUE(choose("MidiUnLearn"));
    EXPECT_FALSE(viewMan().isInMidiLearnSelection(static_cast<int32_t>(cutoff->ParamID)));

    // The second port now holds another learnable parameter while the first keeps Cutoff, which is
    // what turns the plain entries into submenus.
    probe->connectParameterPort(1, parameter("Filt1", "FMDpt"));
    const MenuViewMan::Shown& two = popup();
    ASSERT_TRUE(two.has("MidiLearn"));
    EXPECT_NE(two.flagsOf("MidiLearn") & AM_MenuEntry::kSubMenu, 0u);
    // The count is the main menu, the lock, a separator, two submenus, two entries in each, a
    // separator and the wheel entry: 1 + 1 + 1 + 2 + 4 + 1 + 1 = 11.
    EXPECT_EQ(two.texts.size(), 11u) << "lock, two submenus with two entries, wheel, separators";

    // With the skin's MIDI-learn overlay only the lock entry is offered.
    auto* overlay = new TestPane(&viewMan(), {0, 0, 10, 10});
    // The pane is a plain test pane and both ports stay connected, so its presence under this name
    // is the only change that can make the learn and wheel entries go.
    overlay->setName("MidiLearnPane");
    control("Main")->addChild(overlay, kAllLayers, false);
    EXPECT_EQ(popup().texts, (std::vector<std::string>{"MainMenu", "Lock"}));
}

TEST_F(ControlEntries, TheWheelRasterEntryTogglesItsPreference)
{
    probe->connectParameterPort(0, parameter("Filt1", "Cutoff"));
    // Sets a known start value, so the test does not depend on what the preferences held before.
    viewMan().setPreference("All", "MouseWheel Raster", "NO", 0, 0, false);
    // The tick is worked out when the menu is built, so every check of it asks for a new popup.
    EXPECT_EQ(popup().flagsOf("MouseWheel is rastered") & AM_Menu::Flag::kChecked, 0u);
    // The handler returns false for this command although it carries it out; the preference read
    // next shows that the toggle happened.
    EXPECT_FALSE(choose("MouseWheel is rastered"));
    EXPECT_STREQ(viewMan().getPreference("All", "MouseWheel Raster", 0), "YES");
    EXPECT_NE(popup().flagsOf("MouseWheel is rastered") & AM_Menu::Flag::kChecked, 0u);
    // A second choice has to lead back from YES to NO, which shows a toggle and not a one-way
    // switch.
    choose("MouseWheel is rastered");
    EXPECT_STREQ(viewMan().getPreference("All", "MouseWheel Raster", 0), "NO");
}

// A full disk: the preferences file cannot take the change, so the entry
// keeps its old state and the user is told why.
TEST_F(ControlEntries, AWheelRasterChangeThatCannotBeSavedKeepsTheOldStateAndSaysSo)
{
    probe->connectParameterPort(0, parameter("Filt1", "Cutoff"));
    // The start value is stored before the size limit exists, so only the toggle below runs into
    // it.
    viewMan().setPreference("All", "MouseWheel Raster", "NO", 0, 0, true);
    {
        // The limit of 16 bytes lasts to the end of this block. The checks after it run with
        // normal file access again, so they see what the failed change left behind.
        qxr_test::FileSizeLimit fullDisk(16);
        choose("MouseWheel is rastered");
    }
    EXPECT_STREQ(viewMan().getPreference("All", "MouseWheel Raster", 0), "NO");
    EXPECT_EQ(popup().flagsOf("MouseWheel is rastered") & AM_Menu::Flag::kChecked, 0u);
    // The message box is looked for only after a timer() call, since that is when a waiting
    // message becomes the current box.
    viewMan().timer();
    const AM_View_IModalMessageBox* box = viewMan().getCurrentModalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHeadline(), "Setting not saved");
    EXPECT_NE(box->getMessage().find("'MouseWheel Raster'"), std::string::npos)
        << box->getMessage();
}

TEST_F(ControlEntries, LockingSkipsMetersAndUnlockableParameters)
{
    // The meter comes from a search by type and not by name, so the test holds for whichever meter
    // the engine lists first.
    ParamInfo* meter = firstOfType(AM_ParamType::kMeter);
    ASSERT_NE(meter, nullptr);
    probe->connectParameterPort(0, meter);
    // The capture stays open to the end of the test, so each contains() below searches everything
    // logged from here on.
    LogCapture log;
    EXPECT_FALSE(popup().has("Lock")) << "a meter alone offers no lock";
    // The popup does not offer this entry for a lone meter, so it is built by hand. The handler
    // has to refuse the meter by itself and not rely on the menu having left the entry out.
    const AM_MenuEntry lock{"Lock", AM_Menu::Flag::kCheckable, AM_ControlMenuCmd::kLock, 0, probe};
    // The command counts as handled even though nothing was locked. The two log lines show that
    // the handler goes through both ports: it refuses the meter on port 0, goes on, and finds port
    // 1 empty.
    EXPECT_TRUE(probe->handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &lock));
    EXPECT_TRUE(log.contains(std::string("CAN NOT LOCK ") + meter->longName));
    EXPECT_TRUE(log.contains("Port 1 empty"));
    EXPECT_EQ(meter->flags & AM_ParamFlag::kLocked, 0u);

    ParamInfo* cutoff = parameter("Filt1", "Cutoff");
    // With the meter still on port 0, one lockable parameter on port 1 is enough to bring the
    // entry back, and the meter ahead of it does not stop the lock.
    probe->connectParameterPort(1, cutoff);
    EXPECT_TRUE(choose("Lock"));
    EXPECT_NE(cutoff->flags & AM_ParamFlag::kLocked, 0u);
    EXPECT_TRUE(log.contains(std::string("LOCKING ") + cutoff->longName));
    // The entry's text follows the state: it reads "Lock" while the parameter is free and "Locked"
    // once it is locked. Choosing "Locked" therefore unlocks.
    EXPECT_TRUE(popup().has("Locked"));
    EXPECT_TRUE(choose("Locked"));
    EXPECT_EQ(cutoff->flags & AM_ParamFlag::kLocked, 0u);
}

// A turn of the parameter made before, as one step of the history.
TEST_F(ControlEntries, LockAndUnlockAreStepsOfTheHistory)
{
    ParamInfo* cutoff = parameter("Filt1", "Cutoff");
    probe->connectParameterPort(0, cutoff);
    const auto id = static_cast<int32_t>(cutoff->ParamID);
    // One above the middle of the range: a range of 0 to 100 would give 51. The value stays inside
    // the range as long as that is at least 2 wide.
    const float turned = (cutoff->minValue + cutoff->maxValue) / 2 + 1;
    // The undo step is opened before the value changes and closed by endUndo() after it, so the
    // turn is a finished step of its own below the lock.
    probe->recordParameterUndo(cutoff);
    provider().view_setParameter(id, &turned);
    viewMan().endUndo();

    EXPECT_TRUE(choose("Lock"));
    ASSERT_NE(cutoff->flags & AM_ParamFlag::kLocked, 0u);
    // The history holds the turn and then the lock. One undo may take back the lock only, so the
    // turned value has to survive it.
    viewMan().undo();
    EXPECT_EQ(cutoff->flags & AM_ParamFlag::kLocked, 0u) << "undo takes the lock back";
    EXPECT_FLOAT_EQ(provider().getParameterValue(id, false), turned) << "and not the turn";
    viewMan().redo();
    EXPECT_NE(cutoff->flags & AM_ParamFlag::kLocked, 0u);

    // After the redo the history is turn, lock, unlock. The first undo below takes back the unlock
    // and so locks again, the second takes back the lock, and the turn remains untouched beneath
    // them.
    EXPECT_TRUE(choose("Locked"));
    ASSERT_EQ(cutoff->flags & AM_ParamFlag::kLocked, 0u);
    viewMan().undo();
    EXPECT_NE(cutoff->flags & AM_ParamFlag::kLocked, 0u) << "undo locks again";
    viewMan().undo();
    EXPECT_EQ(cutoff->flags & AM_ParamFlag::kLocked, 0u);
    EXPECT_FLOAT_EQ(provider().getParameterValue(id, false), turned);
}

// The lines of the product's assignment file, in its order: those that
// name the parameter only, when one is given.
std::vector<std::string> assignFileLines(AM_ViewMan& viewMan, const ParamInfo* only = nullptr)
{
    // The lines come from the file on disk and not from the engine's memory, so a comparison also
    // proves that a change was saved. A missing or unreadable file gives the same empty list as
    // one without assignments; the tests therefore check for a filled list before they expect an
    // empty one.
    const ProcessDescription& d = viewMan.getProductDescriptor();
    const auto path = MidiAssignMap::getMidiAssignFilePath(d.makerName, d.productName, d.name);
    MidiAssignMap file;
    std::vector<std::string> lines;
    if (!path || !MidiAssignMap::readMidiAssignFile(*path, &file, viewMan.getViewInterface()))
        return lines;
    for (uint32_t i = 0; i < file.getNumberOfMIDIassigns(); ++i)
    {
        // The IDs are compared as signed numbers because an assignment stores its parameter as
        // int32_t, while ParamInfo holds an unsigned one.
        if (only && file.getAssigns()[i].paramID != static_cast<int32_t>(only->ParamID))
            continue;
        char line[512] = {};
        // Each assignment goes through the product's own formatter, so two lists are equal only if
        // every field that it writes is equal.
        MidiAssignMap::formatAssignLine(line, sizeof line, file.getAssigns()[i],
                                        viewMan.getViewInterface());
        lines.emplace_back(line);
    }
    return lines;
}

// The assignments of the product's file that name the parameter, sorted.
std::vector<std::string> assignsOf(AM_ViewMan& viewMan, const ParamInfo& parameter)
{
    std::vector<std::string> lines = assignFileLines(viewMan, &parameter);
    // Sorting makes the comparison independent of the order in which an undo puts the lines back.
    // Tests in which the order matters use assignFileLines() directly.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A MIDI unlearn chosen by mistake can be taken back: undo gives the
// engine the parameter's assignments again, redo removes them again, and
// an unlearn of a parameter without assignments is no step.
TEST_F(ControlEntries, AnUnlearnIsAStepThatUndoGivesTheAssignmentsBack)
{
    ParamInfo* cutoff = parameter("Filt1", "Cutoff");
    ParamInfo* depth = parameter("Filt1", "FMDpt");
    probe->connectParameterPort(0, cutoff);
    // Cutoff gets two assignments with different modes, so an undo that restored only one, or lost
    // the mode, would show. The one on FMDpt is a bystander that no step may remove or double.
    for (const auto& [info, controller, mode] : {std::tuple{cutoff, 7, MidiAssignMode::kNormal},
                                                 {cutoff, 9, MidiAssignMode::kFine},
                                                 {depth, 8, MidiAssignMode::kNormal}})
    {
        MidiAssign a{};
        a.channel = 1;
        a.controller = static_cast<uint8_t>(controller);
        a.paramID = static_cast<int32_t>(info->ParamID);
        a.mode = mode;
        a.controllerType = MidiControllerType::kContinuous7bit;
        char line[512] = {};
        // The assignment travels as a text line in the format of the file, sent to the preferences
        // side just as a learnt one would be announced.
        MidiAssignMap::formatAssignLine(line, sizeof line, a, &provider());
        provider().sendInterComMessage(AM_InterComAddressee::kPreferences,
                                       AM_InterComSubject::kMidiAssignAdded, line);
    }
    const std::vector<std::string> learnt = assignsOf(viewMan(), *cutoff);
    // Without this check the later expectations of an empty list could pass even if nothing had
    // been stored.
    ASSERT_EQ(learnt.size(), 2u);
    ASSERT_EQ(assignsOf(viewMan(), *depth).size(), 1u);

    // Only Cutoff is connected to the probe, so the unlearn concerns its two assignments and
    // leaves FMDpt's alone.
    EXPECT_TRUE(choose("MidiUnLearn"));
    EXPECT_TRUE(assignsOf(viewMan(), *cutoff).empty());
    ASSERT_TRUE(viewMan().canUndo());
    viewMan().undo();
    EXPECT_EQ(assignsOf(viewMan(), *cutoff), learnt);
    EXPECT_EQ(assignsOf(viewMan(), *depth).size(), 1u) << "the other parameter's stays single";
    viewMan().redo();
    EXPECT_TRUE(assignsOf(viewMan(), *cutoff).empty());
    EXPECT_EQ(assignsOf(viewMan(), *depth).size(), 1u);

    // The undo puts Cutoff's assignments back, and the flush then empties the history. Without the
    // flush, canUndo() could answer for the earlier step and not for the unlearn that follows.
    viewMan().undo();
    viewMan().flushUndoHistory();
    probe->connectParameterPort(0, parameter("Filt1", "FMDpt1"));
    // The command is accepted even though this parameter has no assignments; only the history
    // shows that nothing happened.
    EXPECT_TRUE(choose("MidiUnLearn"));
    EXPECT_FALSE(viewMan().canUndo()) << "nothing was unlearnt";
}

// "clear all MIDI assigns" chosen by mistake can be taken back: undo gives
// the engine every assignment again, in the order the map had them (the
// order in which a controller's assignments act), and redo clears them
// again, each with its mode (a page-navigation one too); with no
// assignments the command is no step.
TEST_F(ControlEntries, ClearingAllAssignsIsAStepThatUndoGivesBackInOrder)
{
    // The lines are deliberately unsorted by channel, controller and parameter, and they mix modes
    // and controller types. An undo that sorted them or fell back to default fields would give a
    // different list.
    for (const char* line : {"1:9=Filt1:Cutoff, fine, 0, Continuous7bit, No",
                             "0:7=Filt1:FMDpt, normal, 0, Encoder64, No",
                             "2:20=Filt1:Cutoff, pageRight, 3, Continuous7bit, Yes",
                             "1:7=Filt1:Cutoff, normal, 0, Continuous7bit, No"})
        provider().sendInterComMessage(AM_InterComAddressee::kPreferences,
                                       AM_InterComSubject::kMidiAssignAdded, line);
    const std::vector<std::string> learnt = assignFileLines(viewMan());
    ASSERT_EQ(learnt.size(), 4u);
    // rfind() with start position 0 tests for a prefix, so any further text that the formatter
    // adds to the line does not matter. Index 2 also shows that the file keeps the order in which
    // the lines were sent.
    EXPECT_EQ(learnt[2].rfind("2:20=Filt1:Cutoff, pageRight, 3, Continuous7bit, Yes", 0), 0u)
        << learnt[2];

    // The clearing is started by its command code at the view manager, without a menu or the
    // probe.
    viewMan().performCommand(AM_fourCharCode("rmaM"), nullptr);
    EXPECT_TRUE(assignFileLines(viewMan()).empty());
    ASSERT_TRUE(viewMan().canUndo());
    viewMan().undo();
    EXPECT_EQ(assignFileLines(viewMan()), learnt);
    viewMan().redo();
    EXPECT_TRUE(assignFileLines(viewMan()).empty());

    // The redo left the clearing as a step that can be undone. It is flushed so that canUndo()
    // below speaks for the second clearing only, which finds no assignments.
    viewMan().flushUndoHistory();
    viewMan().performCommand(AM_fourCharCode("rmaM"), nullptr);
    EXPECT_FALSE(viewMan().canUndo()) << "nothing was cleared";
}

// An undo of a clearing whose assignments the audio side cannot save again
// (a full disk) says so, rather than seeming to have given them back.
TEST_F(ControlEntries, AnUndoOfAClearingThatCannotBeSavedSaysSo)
{
    for (const char* line : {"1:9=Filt1:Cutoff, fine, 0, Continuous7bit, No",
                             "0:7=Filt1:FMDpt, normal, 0, Encoder64, No"})
        provider().sendInterComMessage(AM_InterComAddressee::kPreferences,
                                       AM_InterComSubject::kMidiAssignAdded, line);
    // The clearing itself is saved while files can still be written, so the failure belongs to the
    // undo alone.
    viewMan().performCommand(AM_fourCharCode("rmaM"), nullptr);
    ASSERT_TRUE(viewMan().canUndo());
    {
        LogCapture log;
        // The limit covers just the undo and ends with this block, so the file is read below under
        // normal conditions.
        qxr_test::FileSizeLimit fullDisk(16);
        viewMan().undo();
        EXPECT_TRUE(log.contains("ERROR: Can't write MIDI Assign file. (2)"));
    }
    // The list stays empty: the failed restore left no partial set of assignments in the file.
    EXPECT_TRUE(assignFileLines(viewMan()).empty());
    viewMan().timer();
    const AM_View_IModalMessageBox* box = viewMan().getCurrentModalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHeadline(), "MIDI Assignments Not Restored");
}

// An undo of a clearing of a thousand assignments gives them back in one
// write of the file and one announcement, not in one read-merge-write of
// the file per assignment (which held the editor for seconds).
TEST_F(ControlEntries, UndoingAClearingOfAThousandAssignsWritesTheFileOnce)
{
    std::string text = "// Global MidiCC Map\n\n\n";
    // Channels run from 1 to 16 and the controller rises by one after every 16 lines: i = 0 gives
    // 1:1, i = 16 gives 1:2 and i = 999 gives 8:63. Every pair is thus unique. Every third line,
    // beginning with the first, names FMDpt.
    for (int i = 0; i < 1000; ++i)
        text += std::to_string(i % 16 + 1) + ":" + std::to_string(i / 16 + 1) +
                "=Filt1:" + (i % 3 ? "Cutoff" : "FMDpt") + ", normal, 0, Continuous7bit, No\n";
    ASSERT_TRUE(writeFile(support("com.vexo.QuintarXR.midiassign.txt"), text));
    // The audio side takes in what the file holds with its next edit.
    provider().sendInterComMessage(AM_InterComAddressee::kPreferences,
                                   AM_InterComSubject::kMidiAssignAdded,
                                   "0:99=Filt1:Cutoff, normal, 0, Continuous7bit, No");
    const std::vector<std::string> learnt = assignFileLines(viewMan());
    // The 1000 lines of the file plus the one sent by message, whose 0:99 matches none of the
    // generated pairs. The sum shows that the message was merged into the file and did not replace
    // it.
    ASSERT_EQ(learnt.size(), 1001u);
    viewMan().performCommand(AM_fourCharCode("rmaM"), nullptr);
    ASSERT_TRUE(assignFileLines(viewMan()).empty());

    // The counter is read after the clearing, so that the clearing's own write is not counted with
    // the undo's.
    const uint32_t writes = MidiAssignMap::getChangeCounter();
    viewMan().undo();
    EXPECT_EQ(MidiAssignMap::getChangeCounter(), writes + 1);
    EXPECT_EQ(assignFileLines(viewMan()), learnt);
}

// The controller assignments are the product's, not a sound's: a sound the
// host brings after a clearing (its state, a MIDI program) drops the step of
// the sound before, and leaves the clearing a step that gives every
// assignment back.
TEST_F(ControlEntries, AClearingOfAllAssignsOutlivesASoundTheHostBrings)
{
    AM_Presets::installPresetLoading(*engine);
    for (const char* line : {"1:9=Filt1:Cutoff, fine, 0, Continuous7bit, No",
                             "0:7=Filt1:FMDpt, normal, 0, Encoder64, No"})
        provider().sendInterComMessage(AM_InterComAddressee::kPreferences,
                                       AM_InterComSubject::kMidiAssignAdded, line);
    const std::vector<std::string> learnt = assignFileLines(viewMan());
    ASSERT_EQ(learnt.size(), 2u);
    // The first step of the history belongs to the sound: Porta is turned to 0.25. The undo object
    // is made before the value is set and the step is closed after it.
    const int32_t glide = engine->findParameterID("VCC", "Porta");
    viewMan().beginUndo(new AM_ViewControl_ParameterUndo(
        &viewMan(), "Change Parameter", provider().getParamInfo(glide, false), nullptr));
    const float turned = 0.25f;
    provider().view_setParameter(glide, &turned);
    viewMan().endUndo();
    // The second step is the clearing, so the history now holds one step of the sound and one of
    // the product.
    viewMan().performCommand(AM_fourCharCode("rmaM"), nullptr);
    ASSERT_TRUE(assignFileLines(viewMan()).empty());

    int32_t size = 0;
    const char* text = engine->getStateInfo(&size, 0, nullptr);
    ASSERT_NE(text, nullptr);
    // The state is copied with its reported size, so the engine calls that follow cannot alter the
    // text before it is handed back.
    const std::string state(text, static_cast<size_t>(size));
    const float other = 0.75f;
    // This value is set without opening an undo step. It makes sure that the 0.25 found at the end
    // was brought by the host state and had not simply stayed in place.
    provider().view_setParameter(glide, &other);
    ASSERT_TRUE(engine->setHostState(state.c_str(), size, 0));
    viewMan().timer();
    ASSERT_TRUE(viewMan().canUndo());
    viewMan().undo();
    EXPECT_EQ(assignFileLines(viewMan()), learnt);
    // Had the sound's step been kept, a second undo would be possible here and would overwrite a
    // value that the host has just set.
    EXPECT_FALSE(viewMan().canUndo()) << "the step of the sound before went";
    // Still the value of the restored state: undoing the clearing touches the assignments and no
    // sound parameter.
    EXPECT_FLOAT_EQ(engine->getParameterValue(glide, false), turned);
    viewMan().redo();
    EXPECT_TRUE(assignFileLines(viewMan()).empty());
}

TEST_F(ControlEntries, MetaAssignmentsOfAPortOutsideOrEmptyAreRefused)
{
    LogCapture log;
    struct Case
    {
        int32_t index;
        const char* line;
    };
    // The port sits above the low eight bits of the index. 5 << 8 is 1280 and names port 5, which
    // a control of two ports does not have; 1 << 8 is 256 and names port 1, which exists but has
    // no parameter here.
    for (const Case& c : {Case{(5 << 8) + 0, "AssignMeta Parameter Port exceeded"},
                          Case{(1 << 8) + 0, "AssignMeta Parameter Port empty"}})
    {
        // Index and command are packed into one number, as they would be in a real menu entry, so
        // the handler has to take them apart before it can check the port.
        const AM_MenuEntry entry{"m", 0, AM_menuCommand(c.index, AM_ControlMenuCmd::kAssignMeta), 0,
                                 probe};
        EXPECT_FALSE(probe->handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &entry));
        EXPECT_TRUE(log.contains(c.line)) << c.line;
    }
}

// ------------------------------------------------------------- rename

class Rename : public SkinEditorRig
{
protected:
    // Unlike ControlEntries, this fixture leaves edit mode as the skin load sets it, because
    // renaming and cloning belong to the skin editor.
    void SetUp() override
    {
        SkinEditorRig::SetUp();
        loadSkin(false);
    }
    // Chooses "Rename Control" on the control, types the text into the
    // input and ends it. Returns what the rename logged.
    std::string rename(const char* name, const std::string& typed, bool aborted = false)
    {
        // The choice is queued before the menu opens, since buildContextMenu() builds, shows and
        // answers the menu in one call.
        menus().choices.push_back("Rename Control");
        // The log grows over the whole test, so its length is noted here and only the text added
        // by this rename is returned.
        const size_t before = log.text().size();
        control(name)->buildContextMenu({}, true);
        EXPECT_EQ(viewMan().getTextInputTarget(), control(name));
        char* buffer = viewMan().getTextInputBuffer();
        EXPECT_EQ(buffer, AM_ViewControl::getRenameBuffer());
        // Writes into the rename buffer shared by all controls, in place of typing. Longer text
        // would be cut to the buffer's size, so the buffer needs at least 33 bytes for the
        // 32-character case to arrive as too long.
        std::snprintf(buffer, AM_ViewControl::getRenameBufferBytes(), "%s", typed.c_str());
        // Ending the input is what triggers the rename: false accepts the typed text and true
        // discards it.
        viewMan().abortTextInput(aborted);
        return log.text().substr(before);
    }
    LogCapture log;
};

TEST_F(Rename, ANewNameIsTakenAndBadOnesLeaveTheOldName)
{
    EXPECT_EQ(rename("k2", "volume").rfind("AM_EditMenuCmd_RenameControl, ok\n", 0), 0u);
    EXPECT_NE(control("volume"), nullptr);

    const std::string taken = rename("volume", "k1");
    EXPECT_NE(taken.find("A Control called k1 already exists!\n"), std::string::npos);
    EXPECT_NE(control("volume"), nullptr) << "the old name comes back";
    // control("k1") alone would also find a wrongly renamed control, so the position is used to
    // tell that it is the original one.
    EXPECT_EQ(control("k1")->getRect()->x, 40.0f) << "the other k1 is untouched";

    // Drops what the renames above logged, so the messages checked after the loop can only come
    // from the loop.
    log.clear();
    for (const std::string& bad :
         {std::string("ab"), std::string("it's"), std::string("a->b"), std::string("two\nlines"),
          std::string(32, 'x'), std::string("")})
    {
        rename("volume", bad);
        EXPECT_NE(control("volume"), nullptr) << bad;
    }
    EXPECT_TRUE(log.contains("ERROR: can't rename volume: it holds a quote or a line break"));
    EXPECT_TRUE(log.contains("ERROR: can't rename volume: it holds \"->\""));
    EXPECT_TRUE(log.contains("ERROR: can't rename volume: it is longer than 31 characters"));

    rename("volume", "cancelled", true);
    EXPECT_NE(control("volume"), nullptr) << "an aborted input renames nothing";
    // 31 characters is the longest name accepted; the loop above shows that 32 are refused.
    rename("volume", std::string(31, 'y'));
    EXPECT_NE(control(std::string(31, 'y').c_str()), nullptr) << "31 characters fit";
}

// A refused rename tells why in a box: the control keeping its old name
// otherwise looks as if the typed name was lost. A name taken or given back
// unchanged shows no box.
TEST_F(Rename, ARefusedNameIsToldInABox)
{
    rename("k2", "volume");
    ASSERT_NE(control("volume"), nullptr);
    struct Case
    {
        std::string typed;
        const char* why;
    };
    // "k1" is both taken and shorter than three characters, and the expected reason is the first,
    // so the check for an existing name comes before the one for the length.
    for (const Case& c :
         {Case{"k1", "A control called 'k1' already exists."},
          Case{"ab", "it is shorter than 3 characters"},
          Case{"", "it is shorter than 3 characters"},
          Case{"it's", "it holds a quote or a line break"}, Case{"a->b", "it holds \"->\""},
          Case{std::string(32, 'x'), "it is longer than 31 characters"}})
    {
        SCOPED_TRACE(c.typed);
        rename("volume", c.typed);
        EXPECT_NE(control("volume"), nullptr);
        viewMan().timer();
        AM_View_IModalMessageBox* box = viewMan().getCurrentModalBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getHeadline(), "Control not renamed");
        EXPECT_NE(box->getMessage().find(c.why), std::string::npos) << box->getMessage();
        EXPECT_NE(box->getMessage().find("'volume'"), std::string::npos) << box->getMessage();
        // Each box has to be confirmed and removed by a timer() call before the next case;
        // otherwise that case would find the old box and its reason.
        box->onConfirmButtonClicked();
        viewMan().timer();
        EXPECT_EQ(viewMan().getCurrentModalBox(), nullptr);
    }
    // The inspector's name field ends unchanged on a short name of the skin.
    control("k1")->renameTo("k1", "k1");
    // A valid rename right after the unchanged one, so the single check for a box below covers
    // both.
    rename("volume", "volume2");
    viewMan().timer();
    EXPECT_EQ(viewMan().getCurrentModalBox(), nullptr);
    EXPECT_NE(control("volume2"), nullptr);
}

TEST_F(Rename, AnInputOfAnotherControlOrOutsideEditModeIsNotARename)
{
    menus().choices.push_back("Rename Control");
    control("k2")->buildContextMenu({}, true);
    std::snprintf(AM_ViewControl::getRenameBuffer(), AM_ViewControl::getRenameBufferBytes(),
                  "elsewhere");
    // The message reaches another control: it is not that control's rename.
    control("k1")->receiveMessage(&viewMan(), AM_ViewMsg::kTextInputDone, 0,
                                  AM_ViewControl::getRenameBuffer());
    EXPECT_NE(control("k1"), nullptr);
    // Edit mode ends while k2's input is still open and the buffer holds a valid name, so only the
    // mode can prevent the rename when the input ends.
    viewMan().setEditMode(false);
    viewMan().abortTextInput(false);
    EXPECT_NE(control("k2"), nullptr) << "renames happen in edit mode only";
}

// ------------------------------------------------------ clone and menu

TEST_F(Rename, ClonesBindTheNextParameterOrTheSameWithControlAlt)
{
    ParamInfo* cutoff = provider().findParameter("Filt1", "Cutoff");
    ASSERT_NE(cutoff, nullptr);
    knob("k1").connectParameterPort(0, cutoff);
    // Clones k1 by a mouse press and returns the copy, which is selected afterwards. The old
    // selection is dropped first, so that a copy from an earlier call cannot be taken for the new
    // one. The point 64, 64 has to lie on k1 with nothing above it.
    const auto cloneWith = [&](uint32_t mode, uint32_t modifiers)
    {
        viewMan().selectControl(nullptr, true);
        viewMan().selectControl(control("k1"), true);
        viewMan().setCloneMode(mode);
        press({64, 64}, modifiers);
        release({64, 64});
        return viewMan().getFirstSelected();
    };
    AM_ViewControl* next = cloneWith(1, 4);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->getParamInfo(0), nullptr);
    // Clone mode 1 moves the binding on by one parameter number.
    EXPECT_EQ(next->getParamInfo(0)->ParamID, cutoff->ParamID + 1);

    next->moveBy(0, 100, false, false); // off the source, which the next press hits
    AM_ViewControl* same = cloneWith(1, 4 | 8);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->getParamInfo(0), cutoff) << "Control+Alt keeps the parameters";
    EXPECT_FALSE(viewMan().isCloning()) << "only while the press clones";
}

TEST_F(Rename, AButtonChoosesItsCommandFromTheTable)
{
    menus().beginMenu(control("k1"), {}, AM_MenuType_EditMenu);
    // The code of row 2 is passed as the current command, which is why "undo" has to carry the
    // tick at the end.
    viewMan().addCommandItems(control("k1"), 5, AM_ViewMan::getCommandTable()[2].code);
    menus().showMenu(control("k1"), AM_MenuType_EditMenu);
    const MenuViewMan::Shown& menu = menus().lastMenu();
    ASSERT_TRUE(menu.has("Command"));
    for (int32_t i = 0; i < AM_ViewMan::kCommandCount; ++i)
    {
        const AM_ViewCommand& record = AM_ViewMan::getCommandTable()[i];
        const int32_t at = menu.find(record.name);
        // Index 0 is the main menu and a missing name gives a negative number, so a real entry is
        // above 0.
        ASSERT_GT(at, 0) << record.name;
        // The entry carries the address of the table's own record and not a copy, so the table has
        // to stay in place as long as a menu refers to it.
        EXPECT_EQ(menu.entries[static_cast<size_t>(at)].data, reinterpret_cast<uintptr_t>(&record));
    }
    EXPECT_NE(menu.flagsOf("undo") & AM_Menu::Flag::kChecked, 0u) << "the current command";
}

} // namespace
} // namespace qxr_test
