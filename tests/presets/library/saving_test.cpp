// Saving presets into real folders: the name check, the target folder, the
// overwrite question with three backup generations, a failing write that
// must keep the old file and the preset that was current and say so, the
// instance flag, host-format and NKS files, the database entry of a saved
// patch, and module presets.
#include "LibraryRig.h"

#include "platform/AM_DialogService.h"
#include "presets/library/AM_AudioManPresetEngine.h"
#include "presets/library/AM_LibraryFiles.h"
#include "presets/library/AM_PresetManager.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

using qxr_test::LogCapture;
using qxr_test::readFile;
namespace stdfs = std::filesystem;

namespace
{

// The patch library over a real database, as the preset manager builds it.
class Saving : public qxr_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        AM_Platform::setDialogService(&dialogs);
        writeScripts();
        stdfs::create_directories(user("Mine"));
        touch(local("Bass/Fat.qxp"));
        list = manager.createModulePresetList(viewMan, "Presets", "main", 0, 64);
        settle(*list);
        viewMan.takeLines();
    }
    void TearDown() override
    {
        list.reset();
        AM_Platform::setDialogService(nullptr);
        LibraryTest::TearDown();
    }
    bool save(const std::string& name) { return list->savePreset(name, false, false, nullptr); }
    AM_Presets::Database::Impl& db() { return list->getDatabase()->impl(); }

    AM_Platform::ScriptedDialogService dialogs;
    AM_PresetManagerImpl manager;
    std::unique_ptr<ModulePresetList> list;
};

TEST_F(Saving, NamesAreTrimmedAndForbiddenCharactersRefused)
{
    EXPECT_FALSE(save("Lead: Hard"));
    EXPECT_EQ(viewMan.takeLines(), (std::vector<std::string>{"box 'Saving preset failed' 'The "
                                                             "name 'Lead: Hard' can't be used.'"}));
    EXPECT_TRUE(engine.values.empty()) << "nothing happened";
    EXPECT_TRUE(save("  Lead  "));
    EXPECT_EQ(readFile(user("Lead.qxp")), engine.state);
    EXPECT_EQ(list->currentName, "Lead");
    EXPECT_EQ(list->currentExtension, ".qxp");
    EXPECT_EQ(engine.text("PFile"), "Lead.qxp");
    EXPECT_EQ(engine.text("PFold"), "\\User");
    EXPECT_FALSE(list->isSaving());
}

// The blanks of other scripts are trimmed as the ASCII ones: the space an
// input method types in full-width mode (U+3000) and the no-break space
// (U+00A0). A name of only such blanks is refused, not saved as a preset
// the list shows without a name.
TEST_F(Saving, FullWidthAndNoBreakBlanksAroundANameAreTrimmed)
{
    EXPECT_TRUE(save("Pad\xE3\x80\x80"));
    EXPECT_TRUE(stdfs::is_regular_file(user("Pad.qxp")));
    EXPECT_EQ(list->currentName, "Pad");
    EXPECT_TRUE(save("\xC2\xA0Keys \xE3\x80\x80"));
    EXPECT_TRUE(stdfs::is_regular_file(user("Keys.qxp")));
    viewMan.takeLines();
    EXPECT_FALSE(save("\xE3\x80\x80\xE3\x80\x80"));
    EXPECT_EQ(viewMan.takeLines(),
              (std::vector<std::string>{"box 'Saving preset failed' 'The name "
                                        "'\xE3\x80\x80\xE3\x80\x80' can't be used.'"}));
    std::vector<std::string> names;
    for (const auto& file : stdfs::directory_iterator(user("")))
        names.push_back(file.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Keys.qxp", "Mine", "Pad.qxp"}));
}

// A preset from another machine may have a name that no new preset may be
// given; saved under its own name it goes over its own file (after the
// question), while the same name for a file not there is still refused. A
// new name beginning with "._" would make a file the library never lists.
TEST_F(Saving, APresetsOwnNameSavesOverItEvenWhereANewNameMayNotBeSo)
{
    for (const char* name : {"Dot.", "Blank ", " Lead", "Lat\xe9n", "50% Wet"})
    {
        const std::string file = user(std::string(name) + ".qxp");
        ASSERT_TRUE(qxr_test::writeFile(file, "#AM=QuintarXR\n#old\n")) << name;
        viewMan.overwriteAnswers = {2};
        engine.state = std::string("#AM=QuintarXR\n#new ") + name + "\n";
        viewMan.takeLines();
        EXPECT_TRUE(save(name)) << name;
        EXPECT_EQ(readFile(file), engine.state) << name;
        EXPECT_EQ(list->currentName, name);
        for (const std::string& line : viewMan.takeLines())
            EXPECT_EQ(line.rfind("box", 0), std::string::npos) << name << ": " << line;
    }
    EXPECT_FALSE(stdfs::exists(user("Blank.qxp"))) << "no trimmed copy beside it";
    EXPECT_FALSE(stdfs::exists(user("Lead.qxp")));
    for (const char* name : {"Fresh.", "Fr\xe9sh", "../Dot.", "._Fresh", " ._Fresh"})
    {
        EXPECT_FALSE(save(name)) << name;
        EXPECT_EQ(viewMan.takeLines(),
                  std::vector<std::string>{"box 'Saving preset failed' 'The name '" +
                                           std::string(name) + "' can't be used.'"})
            << name;
    }
    EXPECT_FALSE(stdfs::exists(user("._Fresh.qxp")));
}

// A file name of the longest length a file system takes (255 bytes with
// the extension, as presets from other machines may have) saves, and saves
// again over itself.
TEST_F(Saving, APresetOfTheLongestFileNameSavesAndSavesAgain)
{
    std::string accented;
    for (int i = 0; i < 125; ++i)
        accented += "\xc3\xa9";
    for (const std::string& name : {std::string(251, 'y'), accented + "x"})
    {
        ASSERT_EQ(name.size() + 4, 255u);
        engine.state = "#AM=QuintarXR\n#first\n";
        EXPECT_TRUE(save(name));
        viewMan.overwriteAnswers = {2};
        engine.state = "#AM=QuintarXR\n#second\n";
        EXPECT_TRUE(save(name));
        EXPECT_EQ(readFile(user(name + ".qxp")), engine.state);
    }
    for (const auto& entry : stdfs::directory_iterator(user()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
}

TEST_F(Saving, TheUserFolderIsTheTargetUnlessSwitchedOff)
{
    ASSERT_EQ(list->selectedFolderPath, "\\Local");
    EXPECT_EQ(list->getSaveFolder()->getTreePath(), "\\User") << "redirected from Local";
    list->selectFolder(folderAt(*list, "\\User\\Mine"), false);
    EXPECT_EQ(list->getSaveFolder()->getTreePath(), "\\User\\Mine") << "below User stays";
    list->selectFolder(folderAt(*list, "\\Local\\Bass"), false);
    list->suppressUserFolderSave = true;
    EXPECT_EQ(list->getSaveFolder()->getTreePath(), "\\Local\\Bass");
    list->suppressUserFolderSave = false;
    list->browserPreferences()[ModulePresetList::kAlwaysSaveIntoUserFolder].setValue(false);
    EXPECT_EQ(list->getSaveFolder()->getTreePath(), "\\Local\\Bass");
    list->selectFolder(folderAt(*list, "\\Bank"), false);
    EXPECT_EQ(list->getSaveFolder()->getTreePath(), "\\User") << "not a file folder";
}

TEST_F(Saving, ThreeBackupGenerationsThenTheFourthStartsAgain)
{
    std::vector<std::string> written;
    for (int i = 0; i < 5; ++i)
    {
        engine.state = "#AM=QuintarXR\n#save=" + std::to_string(i) + "\n";
        written.push_back(engine.state);
        if (i > 0)
            viewMan.overwriteAnswers.push_back(1);
        ASSERT_TRUE(save("Lead")) << i;
        if (i == 3)
        {
            EXPECT_EQ(readFile(user("Lead.qxp.bak")), written[0]);
            EXPECT_EQ(readFile(user("Lead.qxp.bak1")), written[1]);
            EXPECT_EQ(readFile(user("Lead.qxp.bak2")), written[2]);
        }
    }
    EXPECT_EQ(qxr_test::folderEntries(user()),
              (std::vector<std::string>{"Lead.qxp", "Lead.qxp.bak", "Mine"}));
    EXPECT_EQ(readFile(user("Lead.qxp.bak")), written[3]) << "the third of the four saves over";
    EXPECT_EQ(readFile(user("Lead.qxp")), written[4]);
    EXPECT_TRUE(viewMan.saw("ask overwrite 'Lead.qxp'"));
}

TEST_F(Saving, OverwriteKeepsNoBackupAndCancelKeepsTheFile)
{
    touch(user("Lead.qxp"), "old");
    viewMan.overwriteAnswers = {0, 2};
    EXPECT_FALSE(save("Lead"));
    EXPECT_EQ(readFile(user("Lead.qxp")), "old");
    LogCapture log;
    EXPECT_TRUE(save("Lead"));
    EXPECT_EQ(readFile(user("Lead.qxp")), engine.state);
    EXPECT_EQ(qxr_test::folderEntries(user()), (std::vector<std::string>{"Lead.qxp", "Mine"}));
    EXPECT_TRUE(log.contains("overwriting Patch @ path '" + user("Lead.qxp") + "'"));
}

// The editor leaves the question open and gives the answer later: the save
// waits for it, then goes on with the answer (the state written is the one
// at the answer), and the steps queued behind the save run once it is done.
TEST_F(Saving, AQuestionLeftOpenInTheEditorSavesOnceItIsAnswered)
{
    struct Case
    {
        int32_t answer;
        bool replaced;
        bool backup;
    };
    for (const Case& c : {Case{AM_PresetExists::kOverwrite, true, false},
                          Case{AM_PresetExists::kCancel, false, false},
                          Case{AM_PresetExists::kBackupAndSave, true, true}})
    {
        SCOPED_TRACE(c.answer);
        stdfs::remove(user("Lead.qxp.bak"));
        touch(user("Lead.qxp"), "old");
        engine.state = "#AM=QuintarXR\n#asked\n";
        viewMan.overwriteAnswers = {AM_PresetExists::kAnswerLater};
        EXPECT_FALSE(save("Lead"));
        ASSERT_TRUE(viewMan.hasOpenQuestion());
        EXPECT_TRUE(list->isAskingPresetExists());
        int steps = 0;
        list->afterSave([&] { ++steps; });
        EXPECT_EQ(steps, 0) << "the step waits for the answer";
        EXPECT_EQ(readFile(user("Lead.qxp")), "old") << "nothing is written before the answer";

        engine.state = "#AM=QuintarXR\n#answered\n";
        viewMan.answerLater(c.answer);
        EXPECT_FALSE(list->isAskingPresetExists());
        EXPECT_EQ(steps, 1);
        EXPECT_EQ(readFile(user("Lead.qxp")), c.replaced ? engine.state : "old");
        EXPECT_EQ(stdfs::exists(user("Lead.qxp.bak")), c.backup);
        EXPECT_EQ(viewMan.overwriteAnswers.size(), 0u) << "the answer holds: not asked twice";
    }
    list->afterSave([&] { engine.state = "ran"; });
    EXPECT_EQ(engine.state, "ran") << "with no save waiting, a step runs at once";
}

// A question answered after its save was given up (a newer save asked, or the
// list is gone) reaches nothing, and one never answered holds nothing back.
TEST_F(Saving, ALateAnswerToAQuestionNoLongerAskedDoesNothing)
{
    touch(user("Lead.qxp"), "old");
    touch(user("Pad.qxp"), "old pad");
    viewMan.overwriteAnswers = {AM_PresetExists::kAnswerLater};
    EXPECT_FALSE(save("Lead"));
    AM_PresetExists::Answer first = std::move(viewMan.openQuestion);
    viewMan.overwriteAnswers = {AM_PresetExists::kAnswerLater};
    EXPECT_FALSE(save("Pad"));
    first(AM_PresetExists::kOverwrite);
    EXPECT_EQ(readFile(user("Lead.qxp")), "old");
    EXPECT_TRUE(list->isAskingPresetExists()) << "the newer save still waits";
    viewMan.answerLater(AM_PresetExists::kOverwrite);
    EXPECT_EQ(readFile(user("Pad.qxp")), engine.state);

    // The editor closed before the answer: the next save does not wait.
    viewMan.overwriteAnswers = {AM_PresetExists::kAnswerLater};
    EXPECT_FALSE(save("Lead"));
    viewMan.openQuestion = nullptr;
    EXPECT_TRUE(save("New"));
    EXPECT_FALSE(list->isAskingPresetExists());
    bool stepped = false;
    list->afterSave([&] { stepped = true; });
    EXPECT_TRUE(stepped);

    viewMan.overwriteAnswers = {AM_PresetExists::kAnswerLater};
    EXPECT_FALSE(save("Lead"));
    list.reset();
    viewMan.answerLater(AM_PresetExists::kOverwrite);
    EXPECT_EQ(readFile(user("Lead.qxp")), "old");
}

TEST_F(Saving, AFailedWriteKeepsTheOldFileAndTellsTheDatabaseNothing)
{
    touch(user("Lead.qxp"), "old preset");
    ASSERT_TRUE(list->getDatabase()->startScan(false, false, false));
    settle(*list);
    const auto id = db().presetIDForFile(user("Lead.qxp"));
    ASSERT_TRUE(id);
    const int64_t changes = db().changeCounter();
    engine.state = "#AM=QuintarXR\n" + std::string(size_t{64} * 1024, 'x');
    viewMan.takeLines();
    // Saved over without asking, after "Overwrite" and after "Backup +
    // Save", whose backup takes the preset's name again.
    const struct
    {
        bool withoutAsking;
        int32_t answer;
    } cases[] = {{false, 2}, {true, 2}, {false, 1}};
    for (const auto& [withoutAsking, answer] : cases)
    {
        viewMan.overwriteAnswers = {answer};
        bool saved = true;
        {
            qxr_test::FileSizeLimit full(4096);
            saved = list->savePreset("Lead", withoutAsking, false, nullptr);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(readFile(user("Lead.qxp")), "old preset") << withoutAsking << answer;
        EXPECT_EQ(qxr_test::folderEntries(user()), (std::vector<std::string>{"Lead.qxp", "Mine"}))
            << "no temporary file or backup is left " << answer;
    }
    EXPECT_EQ(db().changeCounter(), changes) << "no scan, no count";
    EXPECT_EQ(engine.values.back(), "0Instnc=0.000000");
}

// The musician must not be left with a name that no file holds: a write
// that fails says so and leaves the preset that was current before, for a
// new name and for one saved over.
TEST_F(Saving, AFailedWriteSaysSoAndKeepsThePresetThatWasCurrent)
{
    touch(user("Lead.qxp"), "old preset");
    ASSERT_TRUE(list->getDatabase()->startScan(false, false, false));
    settle(*list);
    ASSERT_TRUE(save("Pad"));
    const auto padID = list->currentPresetID;
    ASSERT_TRUE(padID);
    engine.state = "#AM=QuintarXR\n" + std::string(size_t{64} * 1024, 'x');
    for (const char* name : {"Lead", "Brand New"})
    {
        viewMan.takeLines();
        viewMan.overwriteAnswers = {2};
        bool saved = true;
        {
            qxr_test::FileSizeLimit full(4096);
            saved = save(name);
        }
        EXPECT_FALSE(saved) << name;
        EXPECT_TRUE(viewMan.saw("box 'Saving file failed' 'Sorry, this didn't work. \nPlease "
                                "check your permissions or contact vexo support.'"))
            << name;
        EXPECT_EQ(list->currentName, "Pad") << name;
        EXPECT_EQ(list->currentPresetID, padID) << name;
        EXPECT_EQ(engine.text("PFile"), "Pad.qxp") << name;
        EXPECT_EQ(engine.text("PFold"), "\\User") << name;
        EXPECT_EQ(list->markedPaths, (std::vector<boost::filesystem::path>{user("Pad.qxp")}))
            << name;
    }
    EXPECT_FALSE(stdfs::exists(user("Brand New.qxp")));
}

TEST_F(Saving, AFolderThatCannotTakeAFileGetsTheBox)
{
    auto* gone = static_cast<PresetFileFolder*>(folderAt(*list, "\\User\\Mine"));
    stdfs::remove_all(user("Mine"));
    LogCapture log;
    EXPECT_FALSE(list->savePreset("Lead", false, false, gone));
    EXPECT_TRUE(
        log.contains("Error occured while test writing file: '" + user("Mine/Lead.qxp") + "'"));
    EXPECT_TRUE(viewMan.saw("box 'Saving file failed' 'Sorry, this didn't work. \nPlease check "
                            "your permissions or contact vexo support.'"));
}

TEST_F(Saving, AFailedBackupEndsTheSaveWithABoxAndLeavesTheFile)
{
    touch(user("Lead.qxp"), "old preset");
    for (const char* generation : {".bak", ".bak1", ".bak2"})
        touch(user(std::string("Lead.qxp") + generation + "/inside"), "x");
    viewMan.overwriteAnswers = {1};
    LogCapture log;
    EXPECT_FALSE(save("Lead"));
    EXPECT_EQ(readFile(user("Lead.qxp")), "old preset");
    EXPECT_TRUE(log.contains("ERROR: could not back up '" + user("Lead.qxp") + "'")) << log.text();
    EXPECT_TRUE(viewMan.saw("box 'Saving file failed' 'Sorry, this didn't work. \nPlease check "
                            "your permissions or contact vexo support.'"));
    EXPECT_EQ(list->currentName, "...") << "the current preset was not touched";
}

TEST_F(Saving, TheInstanceFlagIsSetOnlyWhileTheStateIsTaken)
{
    engine.state = "#AM=QuintarXR\n";
    ASSERT_TRUE(save("Lead"));
    EXPECT_EQ(engine.values, (std::vector<std::string>{"0Instnc=1.000000", "0Instnc=0.000000"}));
    engine.values.clear();
    engine.state.clear();
    LogCapture log;
    viewMan.overwriteAnswers = {2};
    EXPECT_FALSE(save("Lead"));
    EXPECT_TRUE(log.contains("ERROR: state of plugin empty on saving '" + user("Lead.qxp") + "'."));
    EXPECT_EQ(engine.values, (std::vector<std::string>{"0Instnc=1.000000", "0Instnc=0.000000"}));
}

// The host's format keeps the native extension; the file, a program file
// of the preset text, loads back as that text.
TEST_F(Saving, TheHostFormatWritesItsProgramFileAndClearsTheMetadata)
{
    for (const char* name : {"MetaA", "MetaD", "MetaH", "MetaB", "MetaCat", "MetaF", "MetaCha"})
        engine.addParameter("PCore", name, 128);
    engine.find("PCore", "MetaA")->text = "Ann";
    engine.presetFormat = 0;
    const std::string text = "#AM=QuintarXR\n#cm=VCC\nVoices=3\n";
    engine.hostData = makeProgramFileImage(0x51587232, 1, "Host", text);
    ASSERT_TRUE(save("Host"));
    EXPECT_EQ(readFile(user("Host.qxp")), engine.hostData);
    EXPECT_EQ(engine.text("MetaA"), "");
    engine.states.clear();
    ASSERT_TRUE(list->loadPreset(boost::filesystem::path(user("Host.qxp"))));
    ASSERT_EQ(engine.states.size(), 1u);
    EXPECT_EQ(engine.states[0].bytes, text);
    engine.hostData.clear();
    LogCapture log;
    EXPECT_FALSE(save("Aax"));
    EXPECT_TRUE(log.contains("ERROR: state of plugin empty on saving '" + user("Aax.qxp") + "'."));
    EXPECT_FALSE(stdfs::exists(user("Aax.qxp")));
}

TEST_F(Saving, NksFilesGoToTheNksFolderWhichMustBeWritable)
{
    engine.presetFormat = 3;
    engine.find("PCore", "PFold")->text = "\\Local";
    engine.find("PCore", "DFold")->text = "\\Local";
    LogCapture log;
    EXPECT_FALSE(save("Pad")) << "this edition's engine has no controller layout";
    EXPECT_TRUE(log.contains("saving nks preset " + dataFolder + "/NKS/QuintarXR/Pad.nksf"));
    EXPECT_TRUE(log.contains("Error while trying to write nks file! no pages!"));
    EXPECT_FALSE(stdfs::exists(dataFolder + "/NKS/QuintarXR/Pad.nksf"));
    EXPECT_EQ(engine.foldersAtState.back(), "") << "the state is taken without folders";
    EXPECT_EQ(engine.text("DFold"), "\\Local") << "restored after the write";
    EXPECT_EQ(engine.text("PFold"), "\\Local") << "the failed save gives the folder back";
    EXPECT_EQ(engine.values.back(), "0Instnc=0.000000");

    // A folder that cannot be had: the dialog, and no file anywhere.
    stdfs::remove_all(dataFolder + "/NKS");
    touch(dataFolder + "/NKS", "not a folder");
    EXPECT_FALSE(save("Pad"));
    EXPECT_TRUE(log.contains("AM_FileErr occurred while trying to get the NKS preset folder"));
    const auto questions = dialogs.questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].message.title, "Error");
    EXPECT_EQ(questions[0].message.text, "Can't access NKS directory");
    EXPECT_EQ(questions[0].message.icon, AM_Platform::MessageIcon::Error);
}

TEST_F(Saving, ASavedPatchEntersTheDatabaseAndBecomesCurrent)
{
    ASSERT_TRUE(save("Lead"));
    const auto id = db().presetIDForFile(user("Lead.qxp"));
    ASSERT_TRUE(id);
    EXPECT_EQ(list->currentPresetID, id);

    viewMan.overwriteAnswers = {2};
    engine.state = "#AM=QuintarXR\n#again\n";
    ASSERT_TRUE(save("Lead"));
    EXPECT_EQ(db().presetIDForFile(user("Lead.qxp")), id) << "rescanned under its ID";
    EXPECT_EQ(list->currentPresetID, id) << "and current under it";

    // A "._" file (a companion another system wrote beside the presets) is
    // no preset: saved over by its name, it is written and stays out of the
    // database.
    ASSERT_TRUE(qxr_test::writeFile(user("._Fork.qxp"), "companion"));
    viewMan.overwriteAnswers = {2};
    ASSERT_TRUE(save("._Fork"));
    EXPECT_EQ(readFile(user("._Fork.qxp")), engine.state);
    EXPECT_FALSE(db().presetIDForFile(user("._Fork.qxp")));
    EXPECT_FALSE(list->currentPresetID);
}

// The file deleted in the file manager while the browser still lists it,
// then saved again under its name: one entry, under its old ID.
TEST_F(Saving, SavingAgainAPresetDeletedOutsideKeepsOneEntry)
{
    ASSERT_TRUE(save("Lead"));
    const auto id = db().presetIDForFile(user("Lead.qxp"));
    ASSERT_TRUE(id);
    stdfs::remove(user("Lead.qxp"));
    ASSERT_TRUE(save("Lead"));
    EXPECT_EQ(db().findPresetIDByName("Lead", ".qxp"), std::vector<int64_t>{*id});
    EXPECT_EQ(list->currentPresetID, id);
}

// Two presets whose names differ only in letter case are two files here;
// saving over one of them renews its own entry and leaves the other's.
TEST_F(Saving, SavingOverAPresetLeavesTheOneNamedInAnotherCaseAlone)
{
    engine.state = "#AM=QuintarXR\n#upper\n";
    ASSERT_TRUE(save("Lead"));
    engine.state = "#AM=QuintarXR\n#lower\n";
    ASSERT_TRUE(save("lead"));
    const auto upper = db().presetIDForFile(user("Lead.qxp"));
    const auto lower = db().presetIDForFile(user("lead.qxp"));
    ASSERT_TRUE(upper && lower);
    EXPECT_NE(*upper, *lower);

    viewMan.overwriteAnswers = {2};
    engine.state = "#AM=QuintarXR\n#again\n";
    ASSERT_TRUE(save("lead"));
    EXPECT_EQ(readFile(user("Lead.qxp")), "#AM=QuintarXR\n#upper\n");
    EXPECT_EQ(db().presetIDForFile(user("Lead.qxp")), upper);
    EXPECT_EQ(db().presetIDForFile(user("lead.qxp")), lower);
    EXPECT_EQ(db().presetField(4, *upper), "Lead");
    EXPECT_EQ(db().presetField(4, *lower), "lead");
    EXPECT_EQ(list->currentPresetID, lower);
}

// A file "lead" put beside the listed "Lead" outside the library (not
// listed yet) is saved over as its own file: "Lead" keeps its entry and
// its file, and "lead" gets an entry of its own.
TEST_F(Saving, SavingOverAFileNotYetListedBesideOneInAnotherCaseLeavesThatOneAlone)
{
    engine.state = "#AM=QuintarXR\n#upper\n";
    ASSERT_TRUE(save("Lead"));
    const auto upper = db().presetIDForFile(user("Lead.qxp"));
    ASSERT_TRUE(upper);
    ASSERT_TRUE(qxr_test::writeFile(user("lead.qxp"), "copied in"));

    viewMan.overwriteAnswers = {2};
    engine.state = "#AM=QuintarXR\n#lower\n";
    ASSERT_TRUE(save("lead"));
    EXPECT_EQ(readFile(user("lead.qxp")), "#AM=QuintarXR\n#lower\n");
    EXPECT_EQ(db().presetIDForFile(user("Lead.qxp")), upper);
    EXPECT_EQ(db().presetField(4, *upper), "Lead");
    const auto lower = db().presetIDForFile(user("lead.qxp"));
    ASSERT_TRUE(lower);
    EXPECT_NE(*lower, *upper);
    EXPECT_EQ(list->currentPresetID, lower);
}

TEST_F(Saving, KeepCurrentLeavesTheCurrentPresetAlone)
{
    ASSERT_TRUE(save("First"));
    ASSERT_TRUE(list->savePreset("Copy", false, true, nullptr));
    EXPECT_TRUE(stdfs::exists(user("Copy.qxp")));
    EXPECT_EQ(list->currentName, "First");
}

// Module presets of a file-system list.
class ModuleSaving : public qxr_test::LibraryTest
{
};

TEST_F(ModuleSaving, AModulePresetGoesIntoTheSelectedFolder)
{
    stdfs::create_directories(local("Bank"));
    auto list = makeFileSystemList(ModulePresetList::kModeModule, local(), "Osc 1");
    list->nameParameterID = engine.addParameter("Osc 1", "Name", 32);
    LogCapture log;
    EXPECT_FALSE(list->savePreset("Saw", false, false, nullptr));
    EXPECT_TRUE(log.contains("Error can't save module preset: no target folder selected."));

    list->selectFolder(folderAt(*list, "\\Local\\Bank"), false);
    engine.state = "#cm=Osc 1\n";
    ASSERT_TRUE(list->savePreset("Saw", false, false, nullptr));
    EXPECT_EQ(readFile(local("Bank/Saw.qxp")), "#cm=Osc 1\n");
    EXPECT_EQ(engine.stateRequests.back(), "Osc 1");
    EXPECT_EQ(engine.parameters[*list->nameParameterID].text, "Saw");
    EXPECT_EQ(list->markedPaths, (std::vector<boost::filesystem::path>{local("Bank/Saw.qxp")}));

    // Saved again under its name, the module preset waits for the question.
    viewMan.overwriteAnswers = {AM_PresetExists::kAnswerLater};
    engine.state = "#cm=Osc 1\n#again\n";
    EXPECT_FALSE(list->savePreset("Saw", false, false, nullptr));
    EXPECT_EQ(readFile(local("Bank/Saw.qxp")), "#cm=Osc 1\n");
    viewMan.answerLater(AM_PresetExists::kOverwrite);
    EXPECT_EQ(readFile(local("Bank/Saw.qxp")), engine.state);

    // A write that fails is told, and the name stays the saved one's.
    engine.state = "#cm=Osc 1\n" + std::string(size_t{64} * 1024, 'x');
    {
        qxr_test::FileSizeLimit full(4096);
        EXPECT_FALSE(list->savePreset("Big", false, false, nullptr));
    }
    EXPECT_TRUE(viewMan.saw("box 'Saving file failed' 'Sorry, this didn't work. \nPlease check "
                            "your permissions or contact vexo support.'"));
    EXPECT_FALSE(stdfs::exists(local("Bank/Big.qxp")));
    EXPECT_EQ(engine.parameters[*list->nameParameterID].text, "Saw");

    engine.state.clear();
    EXPECT_FALSE(list->savePreset("Empty", false, false, nullptr));
    EXPECT_TRUE(log.contains("Error can't save module preset: state empty."));
}

TEST(LibraryFiles, BackupsRotateThroughThreeNames)
{
    qxr_test::TempDir t;
    const std::string file = t.file("A.qxp");
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(qxr_test::writeFile(file, "v" + std::to_string(i)));
        ASSERT_TRUE(backupPresetFile(file));
        EXPECT_FALSE(stdfs::exists(file));
    }
    EXPECT_EQ(readFile(file + ".bak"), "v3");
    EXPECT_FALSE(stdfs::exists(file + ".bak1"));
    EXPECT_FALSE(backupPresetFile(t.file("missing.qxp")));
}

} // namespace
