// The module preset list over file-system folders: its fresh state, the
// current preset, the engine's name and folder parameters, the expansion
// level, selections with their marks and messages, and the host's preset
// hand-over on the next tick.
#include "LibraryRig.h"

#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

using qxr_test::LogCapture;
namespace stdfs = std::filesystem;

namespace
{

// Runs a list without a database over four preset files: Deep and Fat in Bass, Warm in Pads, and
// Top directly in the local folder. The tests rely on this layout, and on Deep coming before Fat
// when they take items by index.
class PresetList : public qxr_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The files are laid out before the list is made, so whatever the list reads while it is
        // being built already finds them.
        for (const char* file : {"Bass/Deep.qxp", "Bass/Fat.qxp", "Pads/Warm.qxp", "Top.qxp"})
            touch(local(file));
        list = makeFileSystemList(ModulePresetList::kModePatches, local(), "Presets");
    }
    // Looks the folder up by its tree path on each call, so a test needs no folder pointer kept
    // from an earlier state of the tree.
    PresetFolder* bass() { return folderAt(*list, "\\Local\\Bass"); }
    PresetFolder* pads() { return folderAt(*list, "\\Local\\Pads"); }

    std::unique_ptr<ModulePresetList> list;
};

TEST_F(PresetList, AFreshListHasNoPresetYet)
{
    ModulePresetList fresh(viewMan, "QuintarXR", "Osc 2/A", "Osc2", 2);
    EXPECT_EQ(fresh.currentName, "...");
    EXPECT_EQ(fresh.currentExtension, "host");
    EXPECT_FALSE(fresh.currentPresetID);
    EXPECT_EQ(fresh.selectedFolderPath, "");
    // Both type names come out as "Osc" although the list was given "Osc 2/A" and "Osc2": the
    // number and what follows it are dropped.
    EXPECT_EQ(fresh.moduleTypeName, "Osc");
    EXPECT_EQ(fresh.moduleTypeShortName, "Osc");
    EXPECT_EQ(fresh.getRoot(), nullptr);
    EXPECT_TRUE(viewMan.hasTimerTask(&fresh));
    // A list without a root is never walked.
    fresh.reselectFolder(true);
    fresh.applyFolderExpansion();
    fresh.rebuildDomainFolders();
    fresh.syncFoldersFromAudioSide();
    // The four calls above return nothing to compare; they pass by coming back without a root, and
    // the null selection shows that none of them picked a folder.
    EXPECT_EQ(fresh.getSelectedFolder(), nullptr);
}

TEST_F(PresetList, TheListLeavesTheTimerTasksWhenItGoes)
{
    // The base pointer is taken while the list still exists. After the reset it names a destroyed
    // object, so the test uses it only as the key to look for.
    const AM_TimerClient* task = list.get();
    list.reset();
    EXPECT_FALSE(viewMan.hasTimerTask(task));
}

TEST_F(PresetList, CurrentExtensionsAlwaysCarryTheirDot)
{
    struct Case
    {
        const char* given;
        const char* stored;
    };
    // A missing dot is added, a present one is not doubled, and an empty extension stays empty
    // instead of becoming a lone dot.
    for (const Case& c : {Case{"qxp", ".qxp"}, Case{".qxp", ".qxp"}, Case{"", ""}})
    {
        list->setCurrentPreset("Lead", c.given, std::nullopt);
        EXPECT_EQ(list->currentExtension, c.stored) << c.given;
    }
}

TEST_F(PresetList, TheNameParameterGetsNameDotExtension)
{
    LogCapture log;
    const std::string name = "Bass";
    for (const std::string extension : {".qxp", "qxp"})
    {
        list->sendPresetNameToAudioMan(&name, &extension);
        EXPECT_EQ(engine.text("PFile"), "Bass.qxp");
    }
    const std::string none;
    list->sendPresetNameToAudioMan(&name, &none);
    EXPECT_EQ(engine.text("PFile"), "Bass");
    EXPECT_TRUE(log.contains("AM_View_Interface::sendPresetNameToAudioMan() Bass.qxp"));
    // The depth must be back at 0 after the sends: while it is raised, setCurrentPreset ignores
    // what it is given, so a leftover count would block later presets.
    EXPECT_EQ(list->audioSyncDepth, 0);
    // With no extension the text is the 80 characters of the name alone, of which the first 64
    // fit.
    const std::string longName(80, 'x');
    list->sendPresetNameToAudioMan(&longName, &none);
    EXPECT_EQ(engine.text("PFile").size(), 64u) << "cut to the parameter's length";
}

TEST_F(PresetList, MissingCoreParametersMakeTheSendsNoOps)
{
    engine.removeCoreParameters();
    list->selectFolder(bass(), false);
    list->sendPresetNameToAudioMan();
    list->sendPresetFolderToAudioMan();
    // Set directly, so the send below has a path to deliver and still has to cope with the missing
    // parameter.
    list->currentFolderPath = "\\Local";
    list->sendCurrentFolderToAudioMan();
    viewMan.takeLines();
    list->syncFoldersFromAudioSide();
    EXPECT_EQ(viewMan.takeLines(), (std::vector<std::string>{"msg 126 0 <list>"}))
        << "empty paths: no folder found, only the marks cleared";
    // The sync read no folder from the engine, and that must not empty the selection made before.
    EXPECT_EQ(list->selectedFolderPath, "\\Local\\Bass");
}

TEST_F(PresetList, TheFolderParametersMirrorTheFolders)
{
    list->selectFolder(bass(), false);
    list->sendPresetFolderToAudioMan();
    EXPECT_EQ(engine.text("PFold"), "\\Local\\Bass");
    // Without an argument the selected folder is sent; with one, the given folder is sent although
    // Bass is still the selected one.
    list->sendPresetFolderToAudioMan(pads());
    EXPECT_EQ(engine.text("PFold"), "\\Local\\Pads");
    list->setCurrentFolder(pads());
    EXPECT_EQ(engine.text("DFold"), "\\Local\\Pads");
    EXPECT_EQ(list->currentFolderPath, "\\Local\\Pads");
    EXPECT_TRUE(viewMan.saw("msg 72 0 Presets"));
}

TEST_F(PresetList, TheExpansionLevelPreference)
{
    struct Case
    {
        const char* value; // null: no preference
        int32_t level;
    };
    // The row without a preference has to come first, because each later row leaves its value set.
    // "three down" counts the top level too, 1 + 3 = 4. A plain "4" is taken as it is, "7" gives
    // the same 999 as "all levels", and text that is not wholly a number or a known phrase gives
    // -1.
    const Case cases[] = {
        {nullptr, 1},      {"none", 0},         {"top level only", 1},
        {"three down", 4}, {"all levels", 999}, {"7", 999},
        {"4", 4},          {"2x", -1},          {"nonsense", -1},
    };
    for (const Case& c : cases)
    {
        if (c.value)
            viewMan.setPreference("PresetManager", "Folder Expansion Level", c.value, 0, 0, false);
        EXPECT_EQ(list->getFolderExpansionLevel(), c.level) << (c.value ? c.value : "none");
    }
    // Local is the top level and Bass lies one below it, so both have to open.
    viewMan.setPreference("PresetManager", "Folder Expansion Level", "one down", 0, 0, false);
    list->applyFolderExpansion();
    EXPECT_TRUE(folderAt(*list, "\\Local")->isExpanded());
    EXPECT_TRUE(bass()->isExpanded());
    viewMan.setPreference("PresetManager", "Folder Expansion Level", "none", 0, 0, false);
    list->applyFolderExpansion();
    EXPECT_FALSE(folderAt(*list, "\\Local")->isExpanded());
    // Level 0 closes the top-level folders but leaves the root that holds them open.
    EXPECT_TRUE(list->getRoot()->isExpanded());
}

TEST_F(PresetList, SelectingAnotherFolderClearsTheMarksAndMarksTheCurrentPreset)
{
    list->selectFolder(pads(), false);
    // A mark on Warm gives the change of folder something to clear; the single mark found later
    // must be Fat's alone.
    list->markItem(&list->getItems()[0], 0);
    // The current preset is written field by field instead of through setCurrentPreset, so no mark
    // or message of that call mixes with those of the selection. An ID of 0 still counts as set,
    // since the optional holds a value.
    list->currentPresetID = 0;
    list->currentName = "Fat";
    list->currentPresetFolder = "\\Local\\Bass";
    viewMan.takeLines();
    list->selectFolder(bass(), true);
    EXPECT_EQ(list->selectedFolderPath, "\\Local\\Bass");
    EXPECT_EQ(names(list->getItems()), (std::vector<std::string>{"Deep", "Fat"}));
    ASSERT_EQ(list->markedPaths.size(), 1u);
    EXPECT_EQ(list->markedPaths[0], boost::filesystem::path(local("Bass/Fat.qxp")));
    EXPECT_EQ(viewMan.takeLines(),
              (std::vector<std::string>{"msg 116 0 Presets", "msg 71 0 Presets", "msg 70 0 Presets",
                                        "msg 126 0 <list>"}))
        << "without a database the list answers its own notices";
    EXPECT_TRUE(folderAt(*list, "\\Local")->isExpanded()) << "the ancestors open";
}

TEST_F(PresetList, ReselectingKeepsOnlyTheMarksOfPresetsStillListed)
{
    list->selectFolder(bass(), false);
    list->markItem(&list->getItems()[0], 0);
    list->markItem(&list->getItems()[1], 0);
    list->markItem(&list->getItems()[1], 0);
    EXPECT_EQ(list->markedPaths.size(), 2u) << "marking twice keeps one path";
    // Deep goes from the disk while its mark is still held. Selecting the same folder again reads
    // the files anew and drops that mark, and Fat moves up from index 1 to index 0, which is why
    // the unmarking below uses the first item.
    stdfs::remove(local("Bass/Deep.qxp"));
    viewMan.takeLines();
    list->selectFolder(bass(), false);
    ASSERT_EQ(list->markedPaths.size(), 1u);
    EXPECT_EQ(list->markedPaths[0], boost::filesystem::path(local("Bass/Fat.qxp")));
    EXPECT_TRUE(viewMan.takeLines().empty()) << "no 116 for the same folder";
    list->unmarkItem(&list->getItems()[0], 1);
    EXPECT_TRUE(list->markedPaths.empty());
    EXPECT_FALSE(list->isItemMarked(nullptr));
}

TEST_F(PresetList, AVanishedFolderStopsTheSelection)
{
    list->selectFolder(bass(), false);
    // The pointer is fetched before the directory is removed, so the list is handed a folder its
    // tree still holds but the disk no longer does.
    PresetFolder* gone = pads();
    stdfs::remove_all(local("Pads"));
    list->selectFolder(gone, true);
    EXPECT_EQ(list->selectedFolderPath, "\\Local\\Bass");
    EXPECT_TRUE(list->isRefreshPending());
    EXPECT_TRUE(viewMan.saw("box 'Files/Folder Changed Error' 'File at " + local("Pads") +
                            " could not be found. Will refresh now.'"));
}

TEST_F(PresetList, ReselectionFallsBackToTheFirstTopLevelFolder)
{
    // The list falls back to Local and shows just Top, because the presets of the sub-folders are
    // not part of the folder's own items.
    list->selectedFolderPath = "\\Local\\Nowhere";
    list->reselectFolder(false);
    EXPECT_EQ(list->selectedFolderPath, "\\Local");
    EXPECT_EQ(names(list->getItems()), (std::vector<std::string>{"Top"}));
}

TEST_F(PresetList, RecordingTheCurrentPresetMarksItsItemAndTakesTheSnapshotOnce)
{
    list->selectFolder(bass(), false);
    // The engine's folder parameter names the selected folder, so both sides agree on where Fat
    // lies.
    engine.find("PCore", "PFold")->text = "\\Local\\Bass";
    viewMan.takeLines();
    list->setCurrentPreset("Fat", "qxp", std::nullopt);
    ASSERT_EQ(list->markedPaths.size(), 1u);
    EXPECT_EQ(list->markedPaths[0], boost::filesystem::path(local("Bass/Fat.qxp")));
    EXPECT_EQ(list->currentPresetFolder, "\\Local\\Bass");
    EXPECT_EQ(engine.stateRequests, (std::vector<std::string>{"Presets"})) << "the snapshot";
    const auto lines = viewMan.takeLines();
    // Guards the index below: the size is unsigned, so with fewer than two lines size() - 2 would
    // wrap round to a huge number.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "msg 70 0 Presets");
    EXPECT_EQ(lines.back(), "msg 63 0 Fat");
    list->setCurrentPreset("Deep", "qxp", std::nullopt);
    // Still one request after the second preset: the snapshot belongs to the first one recorded.
    EXPECT_EQ(engine.stateRequests.size(), 1u);

    // A raised depth stands for the list being in the middle of its own send to the engine, when a
    // preset reported back must not count as a new one.
    list->audioSyncDepth = 1;
    list->setCurrentPreset("Echo", "qxp", std::nullopt);
    EXPECT_EQ(list->currentName, "Deep") << "the list's own echo is ignored";
}

TEST_F(PresetList, FoldersFollowTheEngineInsideTheCurrentFolder)
{
    list->selectFolder(bass(), false);
    engine.find("PCore", "PFold")->text = "\\Local\\Pads";
    engine.find("PCore", "DFold")->text = "\\Local";
    list->syncFoldersFromAudioSide();
    EXPECT_EQ(list->selectedFolderPath, "\\Local\\Pads");
    EXPECT_EQ(list->currentFolderPath, "\\Local");

    // Pads is selected at this point, so ending up in Bass proves that the bare name, which is no
    // full tree path, was resolved.
    engine.find("PCore", "PFold")->text = "Bass";
    list->syncFoldersFromAudioSide();
    EXPECT_EQ(list->selectedFolderPath, "\\Local\\Bass") << "found by its last element";
}

TEST_F(PresetList, AHostPresetIsAppliedOnTheNextTickOnceAndTheLastNameWins)
{
    list->selectFolder(bass(), false);
    list->postPendingPreset("Deep", ".qxp");
    // The second post replaces the first before any tick has run, so Deep is never applied; until
    // the tick the current name stays at its fresh value.
    list->postPendingPreset("Fat", ".qxp");
    EXPECT_TRUE(list->pendingPresetChange());
    EXPECT_EQ(list->currentName, "...");
    viewMan.takeLines();
    viewMan.tick();
    EXPECT_FALSE(list->pendingPresetChange());
    EXPECT_EQ(list->currentName, "Fat");
    EXPECT_EQ(list->currentExtension, ".qxp");
    const auto lines = viewMan.takeLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "state changed");
    EXPECT_EQ(lines.back(), "preset name changed");
    viewMan.tick();
    EXPECT_TRUE(viewMan.takeLines().empty()) << "applied once";
}

// The hand-over crosses threads (the ThreadSanitizer stage runs these).
class PresetHandOver : public PresetList
{
};

TEST_F(PresetHandOver, TheHostNeverWaitsForALoadInProgress)
{
    // The test's own thread holds the list's lock for the whole test. Were postPendingPreset to
    // take it too, the host thread would block and the join would hang, so a failure shows as a
    // test that does not end. The tick below runs on the owning thread, which may lock a recursive
    // mutex again.
    std::lock_guard<AM_STD::RecursiveMutex> loading(list->presetMutex());
    std::atomic<bool> posted{false};
    std::thread host(
        [&]
        {
            for (int i = 0; i < 100; ++i)
                list->postPendingPreset("Preset " + std::to_string(i), ".qxp");
            posted = true;
        });
    host.join();
    EXPECT_TRUE(posted) << "the writer finished while the list's lock was held";
    viewMan.tick();
    EXPECT_EQ(list->currentName, "Preset 99");
}

TEST_F(PresetHandOver, RacingTheTicksAlwaysEndsWithTheLastName)
{
    // Atomic because the host thread sets it while the loop below reads it; a plain bool would
    // itself be a data race.
    std::atomic<bool> done{false};
    std::thread host(
        [&]
        {
            for (int i = 0; i < 2000; ++i)
                list->postPendingPreset("P" + std::to_string(i), ".qxp");
            done = true;
        });
    while (!done)
        viewMan.tick();
    host.join();
    // Ticks that run after the join come after the last of the 2000 posts. Which names the racing
    // ticks picked up varies from run to run, but P1999 has to be the one that remains.
    viewMan.tick();
    viewMan.tick();
    EXPECT_EQ(list->currentName, "P1999");
    EXPECT_FALSE(list->pendingPresetChange());
}

TEST_F(PresetList, TheTagInspectorSwitchWithoutADatabaseIsThePreference)
{
    // No preference has been set yet, so this is the default: shown.
    EXPECT_TRUE(list->isTagInspectorShown());
    list->toggleTagInspector();
    EXPECT_FALSE(list->isTagInspectorShown());
    EXPECT_TRUE(viewMan.saw("msg 118 0 Presets"));
    EXPECT_EQ(viewMan.getPreference("PresetBrowser", "ShowTagInspector"), "NO");

    // A full disk: the switch stays as the preferences file has it, and a
    // box says why.
    viewMan.takeLines();
    {
        // The inner block confines the limit to the toggle, so it is gone before the checks run.
        qxr_test::FileSizeLimit fullDisk(16);
        list->toggleTagInspector();
    }
    // A toggle that took effect would have turned the inspector on again, so false shows that the
    // failed write left the switch alone.
    EXPECT_FALSE(list->isTagInspectorShown());
    EXPECT_EQ(viewMan.getPreference("PresetBrowser", "ShowTagInspector"), "NO");
    EXPECT_FALSE(viewMan.saw("msg 118 0 Presets"));
    EXPECT_TRUE(viewMan.saw("box 'Setting not saved' '" +
                            AM_Preferences::notSavedMessage("ShowTagInspector") + "'"));
}

} // namespace
