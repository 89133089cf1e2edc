// The patch saver over the real patch library: a click opens the "Save
// Preset" dialog for the current preset (a save writes the format that the
// engine holds), an Alt-click saves it in place and steps on (Shift) or
// back (Control), and a preset file dropped on it is loaded, while two
// files or a library that is not ready are refused. A
// tuning saver loads one dropped tune file and takes its name only when it
// loads; a module saver without a listed preset of its name reveals the
// module's preset folder.
#include "AM_View/AM_AGG_EditorDialog.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/Controls/AM_View_PresetSaver.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

class PatchSaver : public qxr_test::PresetViewsRig
{
protected:
    void SetUp() override
    {
        PresetViewsRig::SetUp();
        settle();
        selectFolder("\\Local\\Pads");
    }
    std::string pads(const char* name) const
    {
        return dataFolder + "/Presets/QuintarXR/Pads/" + name + ".qxp";
    }
    PresetListItem* item(const char* name)
    {
        for (PresetListItem& each : library()->getItems())
            if (each.entry().name == name)
                return &each;
        return nullptr;
    }
    // Puts the file's time an hour back, so that a rewrite shows.
    static void age(const std::string& file)
    {
        namespace fs = std::filesystem;
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
    }
    // A module saver of the Amp Envelope: its port is a text parameter of
    // the engine, named as the module (the port keeps the descriptor until
    // the editor goes).
    AM_View_PresetSaver& ampEnvelopeSaver()
    {
        static ParamInfo amp;
        const ParamInfo* label = provider->findParameter("PCore", "PFold");
        EXPECT_NE(label, nullptr);
        if (label)
            amp = *label;
        std::snprintf(amp.longName, sizeof amp.longName, "%s", "Amp Envelope");
        auto& saver = addView<AM_View_PresetSaver>({0, 0, 80, 16});
        saver.connectParameterPort(0, &amp);
        return saver;
    }
    // What the saver's "Show in Explorer" reveals: none, one folder or file.
    static std::vector<std::string> showInExplorer(AM_View_PresetSaver& saver)
    {
        std::vector<std::string> revealed;
        AM_View_PresetSelector::setRevealer(
            [&revealed](const boost::filesystem::path& path)
            {
                revealed.push_back(path.string());
                return true;
            });
        AM_MenuEntry entry;
        entry.command =
            AM_menuCommand(AM_View_PresetSaver::kShowInExplorer, AM_EditMenuCmd_ControlSpecific);
        EXPECT_TRUE(saver.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &entry));
        AM_View_PresetSelector::setRevealer(nullptr);
        return revealed;
    }
};

struct PresetDrag
{
    explicit PresetDrag(AM_Clipboard::Paths paths)
    {
        AM_Clipboard::Item item;
        item.category = AM_Clipboard::kCategoryFiles;
        item.type = AM_Clipboard::Type::LibraryPresets;
        item.content = std::move(paths);
        core.contents.items.push_back(item);
        core.contents.allowedEffects = AM_DragDrop::Effect::kCopy | AM_DragDrop::Effect::kAny;
    }
    AM_DragDrop::SessionCore core;
    AM_DragDrop::Session session{core};
};

TEST_F(PatchSaver, AClickOpensTheSaveDialogOnlyWithAReadyLibrary)
{
    auto& saver = addView<AM_View_PresetSaver>({0, 0, 80, 16});
    saver.setEditMode(false);
    setDatabaseState(2);
    EXPECT_FALSE(saver.mouseDown({5, 5}, 0));
    EXPECT_EQ(viewMan->getCurrentDialog(), nullptr);
    setDatabaseState(6);
    EXPECT_FALSE(saver.mouseDown({5, 5}, 0));
    ASSERT_NE(viewMan->getCurrentDialog(), nullptr);
    viewMan->dialogCommand(AM_AGG_EditorDialog::kCancel);
}

// The format chosen in an earlier editor of the instance (the engine's
// format parameter) is the one a save in this editor writes, before its
// format menu was ever opened.
TEST_F(PatchSaver, ASaveWritesTheFormatTheEngineHoldsWithoutTheMenuOpened)
{
    auto& saver = addView<AM_View_PresetSaver>({0, 0, 80, 16});
    saver.setEditMode(false);
    const int32_t format = engine->findParameterID("PCore", "PForm");
    ASSERT_GE(format, 0);
    engine->setParameterValue(format, 0.0f, false);
    EXPECT_FALSE(saver.mouseDown({5, 5}, 0));
    answerTextInput("Host Program");
    settle();
    const std::string file = dataFolder + "/UserPresets/QuintarXR/Host Program.qxp";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(qxr_test::readFile(file).substr(0, 4), "CcnK") << "the host's program file";
    EXPECT_EQ(provider->getPresetFormat(), 0);
}

TEST_F(PatchSaver, ADroppedPresetIsLoadedAndTwoAreRefused)
{
    auto& saver = addView<AM_View_PresetSaver>({0, 0, 80, 16});
    PresetDrag two({pads("Alpha"), pads("Beta")});
    EXPECT_EQ(saver.getDropAction(two.session).message, "Not Allowed");
    EXPECT_FALSE(saver.performDrop(two.session));
    PresetDrag one({pads("Gamma")});
    const AM_DragDrop::ReceiverResponse response = saver.getDropAction(one.session);
    EXPECT_EQ(response.message, "Load Preset %1");
    EXPECT_EQ(response.insert, "Gamma");
    EXPECT_EQ(response.number, 1u);
    ASSERT_TRUE(saver.performDrop(one.session));
    EXPECT_EQ(library()->currentName, "Gamma");
}

TEST_F(PatchSaver, AnAltClickSavesTheCurrentPresetWithoutTheDialog)
{
    auto& saver = addView<AM_View_PresetSaver>({0, 0, 80, 16});
    saver.setEditMode(false);
    ASSERT_NE(item("Alpha"), nullptr);
    ASSERT_TRUE(library()->loadPreset(*item("Alpha")));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder + "/Presets"))
        if (entry.is_regular_file())
            age(entry.path().string());
    // Preset files the save writes (into the user folder, as the
    // preferences say) are newer than this; the aged ones are older.
    const auto threshold = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10);
    auto written = [&]
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder))
            if (entry.is_regular_file() && entry.path().extension() == ".qxp" &&
                entry.last_write_time() > threshold)
                names.push_back(entry.path().filename().string());
        return names;
    };

    setDatabaseState(2);
    EXPECT_FALSE(saver.mouseDown({5, 5}, 8));
    EXPECT_EQ(viewMan->getCurrentDialog(), nullptr);
    EXPECT_EQ(written(), std::vector<std::string>{}) << "a library that is not ready saves nothing";

    setDatabaseState(6);
    EXPECT_FALSE(saver.mouseDown({5, 5}, 8));
    EXPECT_EQ(viewMan->getCurrentDialog(), nullptr) << "no dialog: the preset is saved at once";
    EXPECT_EQ(written(), std::vector<std::string>{"Alpha.qxp"});
}

// An Alt-click saves the current preset over its own file without asking.
// Where the save lands on another preset's file (the user folder's preset of
// the same name, when the current one lives elsewhere), that file is only
// replaced after the "Preset exists" question in the editor; a step to the
// next preset (Shift) waits for the answer, so the saved sound is the one
// the click was for.
TEST_F(PatchSaver, AnAltClickAsksBeforeReplacingAnotherPresetsFile)
{
    auto& saver = addView<AM_View_PresetSaver>({0, 0, 80, 16});
    saver.setEditMode(false);
    const std::string user = dataFolder + "/UserPresets/QuintarXR/Alpha.qxp";
    std::filesystem::create_directories(dataFolder + "/UserPresets/QuintarXR");
    const std::string other = "#AM=Quintar\n#cm=PCore\nSwing=77\n";
    std::ofstream(user) << other;
    ASSERT_TRUE(library()->loadPreset(*item("Alpha")));
    const auto asked = [&]
    {
        const AM_AGG_EditorDialog* dialog = viewMan->getCurrentDialog();
        return dialog && dialog->getResource() == AM_AGG_EditorDialog::kPresetExists;
    };

    EXPECT_FALSE(saver.mouseDown({5, 5}, 8));
    ASSERT_TRUE(asked());
    viewMan->dialogCommand(AM_AGG_EditorDialog::kCancel);
    EXPECT_EQ(qxr_test::readFile(user), other) << "Cancel keeps the user's own Alpha";

    // With Shift: the step to Beta waits for the answer, whatever it is.
    EXPECT_FALSE(saver.mouseDown({5, 5}, 8 | 1));
    ASSERT_TRUE(asked());
    EXPECT_EQ(library()->currentName, "Alpha") << "the step waits for the answer";
    viewMan->dialogCommand(AM_AGG_EditorDialog::kCancel);
    EXPECT_EQ(library()->currentName, "Beta") << "then it steps";
    ASSERT_TRUE(library()->loadPreset(*item("Alpha")));
    EXPECT_FALSE(saver.mouseDown({5, 5}, 8 | 1));
    ASSERT_TRUE(asked());
    viewMan->dialogCommand(AM_AGG_EditorDialog::kOverwrite);
    EXPECT_NE(qxr_test::readFile(user).find("Swing=11"), std::string::npos)
        << "Overwrite replaces it with Alpha's sound, not Beta's: " << qxr_test::readFile(user);
    EXPECT_EQ(library()->currentName, "Beta") << "the step goes on in Pads, not from the copy";
    EXPECT_EQ(library()->currentPresetFolder, "\\Local\\Pads");
    EXPECT_TRUE(dialogs.questions().empty()) << "no dialog program was asked";

    // Saved over, the user's Alpha (which the database knows by now) is the
    // current preset, not Alpha of the selected folder: the next Alt-click
    // saves in place.
    ASSERT_TRUE(library()->loadPreset(*item("Alpha")));
    EXPECT_FALSE(saver.mouseDown({5, 5}, 8));
    ASSERT_TRUE(asked());
    viewMan->dialogCommand(AM_AGG_EditorDialog::kOverwrite);
    std::ofstream(user) << other;
    EXPECT_FALSE(saver.mouseDown({5, 5}, 8));
    EXPECT_FALSE(asked()) << "no question for the preset's own file";
    EXPECT_NE(qxr_test::readFile(user), other);
}

// The browser showing another folder by the time of the Alt-click does not
// move the save there: the preset of a user folder is saved over its own
// file, not copied into the user folder beside a stale original.
TEST_F(PatchSaver, AnAltClickSavesIntoThePresetsOwnFolderWhateverFolderIsShown)
{
    auto& saver = addView<AM_View_PresetSaver>({0, 0, 80, 16});
    saver.setEditMode(false);
    auto* user = dynamic_cast<PresetFileFolder*>(folder("\\User"));
    ASSERT_NE(user, nullptr);
    PresetFileFolder* mine = library()->createFolder(*user, "Mine");
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(library()->savePreset("Own", false, false, mine));
    const std::string own = dataFolder + "/UserPresets/QuintarXR/Mine/Own.qxp";
    std::ofstream(own) << "#AM=Quintar\n#cm=PCore\nSwing=77\n";
    age(own);

    for (const char* shown : {"\\Local\\Pads", "\\User"})
    {
        selectFolder(shown);
        EXPECT_FALSE(saver.mouseDown({5, 5}, 8)) << shown;
        const AM_AGG_EditorDialog* dialog = viewMan->getCurrentDialog();
        EXPECT_TRUE(!dialog || dialog->getResource() != AM_AGG_EditorDialog::kPresetExists)
            << "its own file is replaced without asking: " << shown;
        EXPECT_EQ(qxr_test::readFile(own).find("Swing=77"), std::string::npos) << shown;
        EXPECT_FALSE(std::filesystem::exists(dataFolder + "/UserPresets/QuintarXR/Own.qxp"))
            << "no copy beside it: " << shown;
        EXPECT_EQ(library()->currentPresetFolder, "\\User\\Mine") << shown;
        std::ofstream(own) << "#AM=Quintar\n#cm=PCore\nSwing=77\n";
    }
}

TEST_F(PatchSaver, AnAltClickStepsOnWithShiftAndBackWithControl)
{
    auto& saver = addView<AM_View_PresetSaver>({0, 0, 80, 16});
    saver.setEditMode(false);
    ASSERT_TRUE(library()->loadPreset(*item("Alpha")));
    // Not ready: the save is left out and only the step remains.
    setDatabaseState(2);
    EXPECT_FALSE(saver.mouseDown({5, 5}, 8 | 1));
    EXPECT_EQ(library()->currentName, "Beta");
    EXPECT_FALSE(saver.mouseDown({5, 5}, 8 | 1));
    EXPECT_EQ(library()->currentName, "Gamma");
    EXPECT_FALSE(saver.mouseDown({5, 5}, 8 | 4));
    EXPECT_EQ(library()->currentName, "Beta");
    EXPECT_EQ(viewMan->getCurrentDialog(), nullptr);
    setDatabaseState(6);
}

TEST_F(PatchSaver, ATuningSaverLoadsOneDroppedTuneFile)
{
    // The tuning saver's port: a text parameter of the engine, named "Tuning".
    const ParamInfo* folder = provider->findParameter("PCore", "PFold");
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(folder->isDataBlock());
    // The port keeps the descriptor until the editor goes.
    static ParamInfo tuning;
    tuning = *folder;
    std::snprintf(tuning.longName, sizeof tuning.longName, "%s", "Tuning");
    auto& saver = addView<AM_View_PresetSaver>({0, 0, 80, 16});
    saver.connectParameterPort(0, &tuning);
    ASSERT_EQ(saver.getSaverMode(), AM_View_PresetSaver::kModeTuning);
    ASSERT_EQ(saver.getModuleName(), "Tuning");
    ASSERT_NE(saver.findList(), nullptr);

    const std::string tunes = dataFolder + "/Tunefiles";
    std::filesystem::create_directories(tunes);
    for (const char* name : {"Just", "Pythagorean"})
        std::ofstream(tunes + "/" + name + ".tun") << "[Tuning]\nnote 69=0\n";
    auto drag = [](AM_Clipboard::Paths paths)
    {
        auto files = std::make_unique<PresetDrag>(std::move(paths));
        files->core.contents.items.front().type = AM_Clipboard::Type::TuningFiles;
        return files;
    };
    const auto two = drag({tunes + "/Just.tun", tunes + "/Pythagorean.tun"});
    EXPECT_EQ(saver.getDropAction(two->session).message, "Not Allowed");
    EXPECT_FALSE(saver.performDrop(two->session));
    const auto presets = std::make_unique<PresetDrag>(AM_Clipboard::Paths{pads("Alpha")});
    EXPECT_EQ(saver.getDropAction(presets->session).message, "Not Allowed")
        << "a patch preset is no tune file";

    const auto one = drag({tunes + "/Just.tun"});
    const AM_DragDrop::ReceiverResponse response = saver.getDropAction(one->session);
    EXPECT_EQ(response.message, "Load Tune File %1");
    EXPECT_EQ(response.insert, "Just");
    EXPECT_EQ(response.number, 1u);
    EXPECT_TRUE(saver.performDrop(one->session));
    EXPECT_EQ(saver.getPresetName(), "Just");

    // A file that does not load leaves the name of the tuning that sounds.
    std::ofstream(tunes + "/Empty.tun").close();
    const auto empty = drag({tunes + "/Empty.tun"});
    EXPECT_TRUE(saver.performDrop(empty->session));
    EXPECT_EQ(saver.getPresetName(), "Just");
}

TEST_F(PatchSaver, AModuleSaverRevealsTheModulesPresetFolderWhenNoPresetOfItsNameIsListed)
{
    auto& saver = ampEnvelopeSaver();
    ASSERT_EQ(saver.getSaverMode(), AM_View_PresetSaver::kModeModule);
    const std::vector<std::string> revealed = showInExplorer(saver);
    ASSERT_EQ(revealed.size(), 1u);
    // Only a folder of the data folder is revealed, never a file.
    EXPECT_TRUE(std::filesystem::is_directory(revealed.front())) << revealed.front();
    EXPECT_EQ(std::filesystem::path(revealed.front()).filename(), "Envelope")
        << "the folder of the module type";
    const std::string data = std::filesystem::weakly_canonical(dataFolder).string();
    EXPECT_EQ(std::filesystem::weakly_canonical(revealed.front()).string().rfind(data, 0), 0u)
        << revealed.front();
}

// The name a module browser or a drop gives the saver is decomposed (the
// name is normalised on its way); "Show in Explorer" still finds the file
// whose name is composed, as a Linux or Windows keyboard types it.
TEST_F(PatchSaver, AModuleSaverRevealsItsPresetWhoseNameIsInTheOtherUnicodeForm)
{
    auto& saver = ampEnvelopeSaver();
    const std::vector<std::string> folder = showInExplorer(saver);
    ASSERT_EQ(folder.size(), 1u);
    const std::string file = folder.front() + "/\xC3\x89"
                                              "cho Doux.qxp"; // Écho Doux
    ASSERT_TRUE(qxr_test::writeFile(file, "#AM=QuintarXR\n#cm=ENV1\n"));
    ModulePresetList* list = saver.findList();
    ASSERT_NE(list, nullptr);
    list->reselectFolder(false);
    saver.setPresetName(AM_STD::fitName("\xC3\x89"
                                        "cho Doux",
                                        63));
    EXPECT_EQ(saver.getPresetName(), "E\xCC\x81"
                                     "cho Doux")
        << "decomposed on its way";
    const std::vector<std::string> revealed = showInExplorer(saver);
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_EQ(revealed.front(), file);
}

} // namespace
