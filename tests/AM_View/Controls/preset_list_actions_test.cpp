// Three actions of the preset views, chosen through their menus over the
// real patch library, its database and the product's engine: the list's
// favourite entries with a tag definition of several favourites, a module
// saver loading one of the presets of its module's folder, and the list's
// "Convert to ..." entry writing the selection in the current save format.
#include "AM_View/AM_AGG_EditorDialog.h"
#include "AM_View/AM_PopupMenu.h"
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/AM_View_PresetManager.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "AM_View/Controls/AM_View_PresetSaver.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "modules/QuintarXR_AudioMan.h"
#include "presets/AM_TagModel.h"
#include "presets/library/AM_AudioManPresetEngine.h"
#include "support/FactoryBank.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using qxr_test::MeasuringContext;

using qxr_test::ScriptedMenu;

std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Writes bytes as the whole of the file at path.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    qxr_test::writeFile(path.string(), std::string(bytes.begin(), bytes.end()));
}

// The list of the "Presets" library in its "Pads" folder, with a popup that
// the test scripts.
class ListActionsRig : public qxr_test::PresetViewsRig
{
protected:
    void SetUp() override
    {
        PresetViewsRig::SetUp();
        settle();
        selectFolder("\\Local\\Pads");
        viewMan->setMenuPresenter(&menu);
    }
    void contextClick(AM_ViewControl& control, const AM_Point& at, const std::string& pick = {})
    {
        menu.pick = pick;
        control.mouseDown(at, 2);
    }
    PresetListItem* item(const char* name)
    {
        for (PresetListItem& each : library()->getItems())
            if (each.entry().name == name)
                return &each;
        return nullptr;
    }
    int64_t presetID(const char* name)
    {
        const PresetListItem* found = item(name);
        return found ? found->entry().presetID : -1;
    }
    AM_Presets::Database::Impl& database() { return library()->getDatabase()->impl(); }
    // The stored mark of the preset as the number of its favourite tag:
    // -1 without one.
    int32_t storedMark(const char* name)
    {
        const std::optional<int32_t> tag = database().favouriteMark(presetID(name));
        const AM_Tags::TagGroup* marks =
            database().tagModel().findGroupByName("Favourites", AM_Tags::sameName);
        if (!tag || !marks)
            return -1;
        for (size_t k = 0; k < marks->tags.size(); ++k)
            if (marks->tags[k].tagID == *tag)
                return static_cast<int32_t>(k);
        return -2;
    }
    std::string pads(const std::string& file) const
    {
        return dataFolder + "/Presets/QuintarXR/Pads/" + file;
    }

    ScriptedMenu menu;
};

// ------------------------------------------------------------ favourites

// The product's tag definition with its NKS map (without the map the
// database is built with the default tags and the definition is not read),
// with the favourites line the fixture gives it.
class ListFavourites : public ListActionsRig
{
protected:
    void fillDataFolder() override
    {
        ListActionsRig::fillDataFolder();
        const fs::path factory = qxr_test::factoryDataFolder() / "Data/Scripts";
        const std::string scripts = dataFolder + "/Data/Scripts/";
        fs::copy_file(factory / "QuintarXR.nksmap", scripts + "QuintarXR.nksmap",
                      fs::copy_options::overwrite_existing);
        const std::string text = readText(factory / "QuintarXR_Presets.tags");
        ASSERT_EQ(text.rfind("Favourites:", 0), 0u) << "the factory list starts with them";
        std::ofstream(scripts + "QuintarXR_Presets.tags")
            << definition(text.substr(text.find('\n') + 1));
    }
    // The definition of the test from the factory one without its
    // favourites line: three favourites first.
    virtual std::string definition(const std::string& rest) const
    {
        return "Favourites: 4\n" + rest;
    }
    // The favourite entries the menu shows, with their enabling.
    std::vector<std::string> favouriteEntries()
    {
        std::vector<std::string> entries = menu.startingWith("Mark as Favourite");
        const std::vector<std::string> unmark = menu.startingWith("Unmark as Favourite");
        entries.insert(entries.end(), unmark.begin(), unmark.end());
        std::sort(entries.begin(), entries.end(),
                  [](const std::string& a, const std::string& b)
                  { return a.substr(a.find("Favourite ")) < b.substr(b.find("Favourite ")); });
        return entries;
    }
    // What favouriteEntries should be with mark `marked` under the pointer.
    static std::vector<std::string> expectedEntries(int32_t count, int32_t marked,
                                                    const char* suffix = "")
    {
        std::vector<std::string> entries;
        for (int32_t k = 1; k < count; ++k)
            entries.push_back((k == marked ? "Unmark as Favourite " : "Mark as Favourite ") +
                              std::to_string(k) + suffix);
        return entries;
    }
};

TEST_F(ListFavourites, TheDefinitionsFavouritesReachTheTagModelAndTheMenu)
{
    const AM_Tags::Description& model = database().tagModel();
    ASSERT_FALSE(model.groups.empty());
    EXPECT_EQ(model.groups.front().name, "Favourites");
    EXPECT_EQ(model.groups.front().tags.size(), 4u) << "Junk and three favourites";
    EXPECT_NE(model.findGroupByName("Categories", AM_Tags::sameName), nullptr)
        << "the rest of the definition is there too";

    auto& list = addList();
    contextClick(list, row(1));
    EXPECT_EQ(favouriteEntries(), expectedEntries(4, -1));
    EXPECT_TRUE(menu.startingWith("Mark as Favourite 4").empty());
}

TEST_F(ListFavourites, EachEntryMarksAndUnmarksItsOwnFavouriteInTheDatabase)
{
    auto& list = addList();
    for (int32_t k = 1; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        // Beta, unmarked or with another favourite, takes mark k.
        contextClick(list, row(1), "Mark as Favourite " + std::to_string(k));
        EXPECT_EQ(storedMark("Beta"), k);
        EXPECT_EQ(item("Beta")->entry().mark, k);
        EXPECT_EQ(storedMark("Alpha"), -1);
        // Its menu now offers to unmark k and to mark the others.
        contextClick(list, row(1));
        EXPECT_EQ(favouriteEntries(), expectedEntries(4, k));
    }
    contextClick(list, row(1), "Unmark as Favourite 3");
    EXPECT_EQ(storedMark("Beta"), -1);
    EXPECT_EQ(item("Beta")->entry().mark, -1);
}

TEST_F(ListFavourites, AnEntryActsOnEveryMarkedItemAndOnlyWhenTheDatabaseIsIdle)
{
    auto& list = addList();
    library()->markItem(item("Alpha"), 0);
    library()->markItem(item("Gamma"), 0);
    contextClick(list, row(2), "Mark as Favourite 2");
    EXPECT_EQ(storedMark("Alpha"), 2);
    EXPECT_EQ(storedMark("Gamma"), 2);
    EXPECT_EQ(storedMark("Beta"), -1);
    // "Unmark" follows the item under the pointer and unmarks the marked
    // items with it.
    contextClick(list, row(0), "Unmark as Favourite 2");
    EXPECT_EQ(storedMark("Alpha"), -1);
    EXPECT_EQ(storedMark("Gamma"), -1);

    // A database that is not ready shows every entry greyed.
    setDatabaseState(3);
    contextClick(list, row(1), "Mark as Favourite 1");
    EXPECT_EQ(favouriteEntries(), expectedEntries(4, -1, " (grey)"));
    setDatabaseState(6);
    EXPECT_EQ(storedMark("Beta"), -1);
}

// A definition that names its favourites after the categories: the marks
// are still the "Favourites" group, whatever group comes first.
class ListFavouritesLate : public ListFavourites
{
protected:
    std::string definition(const std::string& rest) const override
    {
        return rest + "\nFavourites: 3\n";
    }
};

TEST_F(ListFavouritesLate, TheEntriesCountTheFavouritesGroupWhereverItStands)
{
    const AM_Tags::TagGroup* marks =
        database().tagModel().findGroupByName("Favourites", AM_Tags::sameName);
    ASSERT_NE(marks, nullptr);
    ASSERT_EQ(marks->tags.size(), 3u);
    auto& list = addList();
    contextClick(list, row(1), "Mark as Favourite 2");
    EXPECT_EQ(favouriteEntries(), expectedEntries(3, -1));
    EXPECT_EQ(storedMark("Beta"), 2);
}

// ------------------------------------------------- a module saver's presets

// A module saver of the first envelope: its port is the module's label
// parameter under the module's name, as a module's preset name parameter
// would be.
class ModuleSaverPresets : public ListActionsRig
{
protected:
    void SetUp() override
    {
        ListActionsRig::SetUp();
        const ParamInfo* label = provider->findParameter("ENV1", "Label");
        ASSERT_NE(label, nullptr);
        port = *label;
        std::snprintf(port.longName, sizeof port.longName, "%s", "ENV1");
        const ParamInfo* otherLabel = provider->findParameter("ENV2", "Label");
        ASSERT_NE(otherLabel, nullptr);
        otherPort = *otherLabel;
        std::snprintf(otherPort.longName, sizeof otherPort.longName, "%s", "ENV2");
        attack = engine->findParameterID("ENV1", "Atk");
        otherAttack = engine->findParameterID("ENV2", "Atk");
        ASSERT_GE(attack, 0);
        ASSERT_GE(otherAttack, 0);
    }
    AM_View_PresetSaver& addSaver()
    {
        auto& saver = addView<AM_View_PresetSaver>({300, 0, 80, 16});
        saver.setEditMode(false);
        saver.connectParameterPort(0, &port);
        return saver;
    }
    // The second envelope's saver, beside the first's.
    AM_View_PresetSaver& addOtherSaver()
    {
        auto& saver = addView<AM_View_PresetSaver>({400, 0, 80, 16});
        saver.setEditMode(false);
        saver.connectParameterPort(0, &otherPort);
        return saver;
    }
    // The browser linked to the first envelope's saver, drawn once so that
    // its rows take clicks.
    AM_View_PresetSelector& addBrowser(AM_View_PresetSaver& saver)
    {
        auto& browser = addView<AM_View_PresetSelector>({0, 0, 200, 160});
        browser.linkSaver(&saver, "ENV1");
        MeasuringContext context(1200, 600);
        browser.draw(&context);
        return browser;
    }
    // Writes the module's settings with the given attack as a preset of
    // the module's folder.
    void writeModulePreset(ModulePresetList& list, const std::string& name, float value)
    {
        engine->setParameterValue(attack, value, false);
        const std::vector<uint8_t> state = provider->getStateInfo("ENV1");
        ASSERT_FALSE(state.empty());
        const std::vector<PresetFileFolder*> folders = list.getDomainFolders();
        ASSERT_FALSE(folders.empty());
        writeBytes(fs::path(folders.front()->getDirectory().string()) / (name + ".qxp"), state);
    }
    // The saver's module list with a preset of each name and attack
    // written in its folder; null when the saver has no list.
    ModulePresetList* listWith(AM_View_PresetSaver& saver,
                               std::initializer_list<std::pair<const char*, float>> presets)
    {
        ModulePresetList* list = saver.findList();
        if (list != nullptr)
            for (const auto& [name, attackValue] : presets)
                writeModulePreset(*list, name, attackValue);
        return list;
    }
    // The names the list lists, in its order.
    static std::vector<std::string> names(const ModulePresetList& list)
    {
        std::vector<std::string> listed;
        for (const PresetListItem& item : list.getItems())
            listed.push_back(item.entry().name);
        return listed;
    }
    float value(int32_t id) { return engine->getParameterValue(id, false); }
    // The name parameter of the envelope of `of` (the first's by default).
    std::string labelText(const ParamInfo* of = nullptr)
    {
        const ParamInfo& named = of ? *of : port;
        const auto* text = static_cast<const char*>(
            provider->getValuePointer(static_cast<int32_t>(named.ParamID)));
        return text ? std::string(text) : std::string();
    }

    // The savers keep the ports' descriptors: they outlive the editor,
    // which goes in TearDown.
    ParamInfo port{};
    ParamInfo otherPort{};
    int32_t attack = -1;
    int32_t otherAttack = -1;
};

TEST_F(ModuleSaverPresets, ChoosingAListedPresetLoadsItIntoTheModule)
{
    auto& saver = addSaver();
    ASSERT_EQ(saver.getSaverMode(), AM_View_PresetSaver::kModeModule);
    ModulePresetList* list = saver.findList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->listMode, ModulePresetList::kModeModule);
    writeModulePreset(*list, "Slow", 70.0f);
    writeModulePreset(*list, "Snappy", 3.0f);
    engine->setParameterValue(attack, 40.0f, false);
    engine->setParameterValue(otherAttack, 25.0f, false);

    contextClick(saver, {305, 5}, "Slow");
    EXPECT_EQ(
        menu.startingWith("S"),
        (std::vector<std::string>{"Save ENV1 Settings", "Show in Explorer", "Slow", "Snappy"}));
    EXPECT_FLOAT_EQ(value(attack), 70.0f) << "the module took the preset";
    EXPECT_FLOAT_EQ(value(otherAttack), 25.0f) << "the other envelope kept its own";
    EXPECT_EQ(saver.getPresetName(), "Slow");
    EXPECT_EQ(labelText(), "Slow") << "the name parameter names the preset";

    contextClick(saver, {305, 5}, "Snappy");
    EXPECT_FLOAT_EQ(value(attack), 3.0f);
    // The load is one step of the undo history.
    viewMan->undo();
    EXPECT_FLOAT_EQ(value(attack), 70.0f);
}

// The two envelopes share the envelope presets: a preset loaded into both
// and renamed through one keeps its place in the other, which names it
// with the new name.
TEST_F(ModuleSaverPresets, APresetBothEnvelopesLoadedAndOneRenamedKeepsItsNewNameInBoth)
{
    auto& saver = addSaver();
    ModulePresetList* list = listWith(saver, {{"Slow", 70.0f}});
    ASSERT_NE(list, nullptr);
    auto& otherSaver = addOtherSaver();
    ModulePresetList* otherList = otherSaver.findList();
    ASSERT_NE(otherList, nullptr);
    ASSERT_NE(otherList, list);
    contextClick(saver, {305, 5}, "Slow");
    contextClick(otherSaver, {405, 5}, "Slow");
    ASSERT_FLOAT_EQ(value(otherAttack), 70.0f);
    ASSERT_EQ(otherList->currentName, "Slow");

    list->reselectFolder(true);
    const PresetListItem* slow = nullptr;
    for (const PresetListItem& item : list->getItems())
        if (item.entry().name == "Slow")
            slow = &item;
    ASSERT_NE(slow, nullptr);
    ASSERT_TRUE(list->renamePreset(*slow, "Gentle"));
    EXPECT_EQ(list->currentName, "Gentle");
    EXPECT_EQ(labelText(), "Gentle");
    EXPECT_EQ(otherList->currentName, "Gentle") << "the other envelope's current preset";
    EXPECT_EQ(labelText(&otherPort), "Gentle");
    EXPECT_EQ(names(*otherList), std::vector<std::string>{"Gentle"})
        << "the other list lists it again";
}

// Runs a step after the menu was shown and before its choice is carried
// out, as the editor's timers may while a menu is open.
class MenuWithAStep : public ScriptedMenu
{
public:
    int32_t choose(const std::vector<AM_PopupMenuItem>& items, const AM_Point& at) override
    {
        const int32_t chosen = ScriptedMenu::choose(items, at);
        step();
        return chosen;
    }
    std::function<void()> step;
};

TEST_F(ModuleSaverPresets, TheChosenPresetIsLoadedEvenWhenTheFolderWasListedAgainMeanwhile)
{
    auto& saver = addSaver();
    ModulePresetList* list = listWith(saver, {{"Slow", 70.0f}, {"Snappy", 3.0f}});
    ASSERT_NE(list, nullptr);
    engine->setParameterValue(attack, 40.0f, false);
    MenuWithAStep stepping;
    stepping.step = [&]
    {
        writeModulePreset(*list, "Alto", 55.0f);
        engine->setParameterValue(attack, 40.0f, false);
        list->reselectFolder(true);
    };
    stepping.pick = "Slow";
    viewMan->setMenuPresenter(&stepping);
    saver.mouseDown({305, 5}, 2);
    viewMan->setMenuPresenter(&menu);
    EXPECT_FLOAT_EQ(value(attack), 70.0f);
    EXPECT_EQ(saver.getPresetName(), "Slow");
}

TEST_F(ModuleSaverPresets, APresetThatWentAwayLoadsNothingAndSaysSo)
{
    auto& saver = addSaver();
    ModulePresetList* list = saver.findList();
    ASSERT_NE(list, nullptr);
    // The file goes while the menu is open, with the folder listed again
    // or not.
    for (const bool relisted : {false, true})
    {
        SCOPED_TRACE(relisted);
        writeModulePreset(*list, "Gone", 70.0f);
        engine->setParameterValue(attack, 40.0f, false);
        const fs::path file =
            fs::path(list->getDomainFolders().front()->getDirectory().string()) / "Gone.qxp";
        MenuWithAStep stepping;
        stepping.step = [&]
        {
            fs::remove(file);
            if (relisted)
                list->reselectFolder(true);
        };
        stepping.pick = "Gone";
        viewMan->setMenuPresenter(&stepping);
        saver.mouseDown({305, 5}, 2);
        viewMan->setMenuPresenter(&menu);
        viewMan->windowTick();
        EXPECT_FLOAT_EQ(value(attack), 40.0f);
        EXPECT_NE(saver.getPresetName(), "Gone") << "the name stays that of the sound";
        const AM_View_IModalMessageBox* box = viewMan->getCurrentModalBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getHeadline(), "Files/Folder Changed Error");
        viewMan->performCommand(AM_fourCharCode("mmCC"), nullptr);
        viewMan->windowTick();
    }
}

// Pasting one envelope's settings into the other is one step of the undo
// history: undo gives back the settings and the name that were there, redo
// the pasted settings together with the pasted name.
TEST_F(ModuleSaverPresets, UndoAndRedoOfAPasteKeepTheSettingsAndTheNameTogether)
{
    auto& source = addSaver();
    auto& target = addOtherSaver();
    auto otherLabel = [&] { return labelText(&otherPort); };
    engine->setParameterValue(attack, 70.0f, false);
    ASSERT_TRUE(source.setPresetNameValue("Slow"));
    engine->setParameterValue(otherAttack, 25.0f, false);
    ASSERT_TRUE(target.setPresetNameValue("Quick"));
    contextClick(source, {305, 5}, "Copy");
    contextClick(target, {405, 5}, "Paste");
    ASSERT_FLOAT_EQ(value(otherAttack), 70.0f);
    ASSERT_EQ(otherLabel(), "Slow");

    viewMan->undo();
    viewMan->windowTick();
    EXPECT_FLOAT_EQ(value(otherAttack), 25.0f);
    EXPECT_EQ(otherLabel(), "Quick");
    EXPECT_EQ(target.getPresetName(), "Quick");

    viewMan->redo();
    viewMan->windowTick();
    EXPECT_FLOAT_EQ(value(otherAttack), 70.0f);
    EXPECT_EQ(otherLabel(), "Slow") << "the pasted settings keep their name";
    EXPECT_EQ(target.getPresetName(), "Slow");
    EXPECT_FLOAT_EQ(value(attack), 70.0f) << "the source is untouched";
}

// Undo and redo of a preset chosen from the module's menu, each one step.
TEST_F(ModuleSaverPresets, UndoAndRedoOfAChosenPresetKeepItsSettingsAndName)
{
    auto& saver = addSaver();
    ModulePresetList* list = listWith(saver, {{"Slow", 70.0f}});
    ASSERT_NE(list, nullptr);
    engine->setParameterValue(attack, 40.0f, false);
    ASSERT_TRUE(saver.setPresetNameValue("Mine"));
    contextClick(saver, {305, 5}, "Slow");
    ASSERT_FLOAT_EQ(value(attack), 70.0f);

    viewMan->undo();
    viewMan->windowTick();
    EXPECT_FLOAT_EQ(value(attack), 40.0f);
    EXPECT_EQ(labelText(), "Mine");
    viewMan->redo();
    viewMan->windowTick();
    EXPECT_FLOAT_EQ(value(attack), 70.0f);
    EXPECT_EQ(labelText(), "Slow");
    EXPECT_EQ(saver.getPresetName(), "Slow");
}

// A file in the module's folder that holds no settings of this module (a
// whole patch, another module's preset) would load nothing: it is refused
// with a box, and the settings and the name stay those of the sound.
TEST_F(ModuleSaverPresets, AFileWithoutSettingsOfTheModuleIsRefusedAndSaysSo)
{
    auto& saver = addSaver();
    ModulePresetList* list = listWith(saver, {{"Slow", 70.0f}});
    ASSERT_NE(list, nullptr);
    const fs::path folder(list->getDomainFolders().front()->getDirectory().string());
    const struct
    {
        const char* name;
        std::vector<uint8_t> state;
    } files[] = {{"Whole Patch", provider->getStateInfo("Presets")},
                 {"Oscillator", provider->getStateInfo("Osc1")}};
    float dx = 0;
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.name);
        ASSERT_FALSE(file.state.empty());
        writeBytes(folder / (std::string(file.name) + ".qxp"), file.state);
        engine->setParameterValue(attack, 40.0f, false);
        ASSERT_TRUE(saver.setPresetNameValue("Mine"));
        contextClick(saver, {305 + ++dx, 5}, file.name);
        viewMan->windowTick();
        EXPECT_FLOAT_EQ(value(attack), 40.0f);
        EXPECT_EQ(labelText(), "Mine") << "the name stays that of the sound";
        const AM_View_IModalMessageBox* box = viewMan->getCurrentModalBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getHeadline(), "Preset not loaded");
        EXPECT_NE(box->getMessage().find("it holds no settings of this module"), std::string::npos)
            << box->getMessage();
        viewMan->performCommand(AM_fourCharCode("mmCC"), nullptr);
        viewMan->windowTick();
    }
    contextClick(saver, {305 + ++dx, 5}, "Slow");
    EXPECT_FLOAT_EQ(value(attack), 70.0f) << "the module's own preset still loads";
    EXPECT_EQ(labelText(), "Slow");
}

// Renaming the preset the box names, in the module's list the box opened,
// renames the box: "Save ... Settings" then offers a name after the new one. A box
// that names something else (the user's own name, another preset) keeps it.
TEST_F(ModuleSaverPresets, RenamingTheNamedPresetInTheListRenamesTheBox)
{
    auto& saver = addSaver();
    ModulePresetList* list = listWith(saver, {{"Slow", 70.0f}, {"Snappy", 3.0f}});
    ASSERT_NE(list, nullptr);
    contextClick(saver, {305, 5}, "Slow");
    ASSERT_EQ(labelText(), "Slow");
    auto& browser = addBrowser(saver);
    auto rename = [&](int r, const char* typed)
    {
        contextClick(browser, row(r), "Rename...");
        answerTextInput(typed);
        viewMan->windowTick();
    };

    rename(1, "Snappier");
    EXPECT_EQ(labelText(), "Slow") << "another preset's rename";
    rename(0, "Slow & Low");
    EXPECT_EQ(labelText(), "Slow & Low");
    EXPECT_EQ(saver.getPresetName(), "Slow & Low");
    contextClick(saver, {305, 5}, "Save ENV1 Settings");
    AM_AGG_EditorDialog* dialog = viewMan->getCurrentDialog();
    ASSERT_NE(dialog, nullptr);
    char offered[256] = {};
    AM_AGG_ViewMan::getDialogItemTextUtf8(dialog, AM_AGG_EditorDialog::kNameItem, offered,
                                          sizeof offered);
    EXPECT_STREQ(offered, "Slow & Low 2") << "the next generation of the renamed preset";
    viewMan->dialogCommand(AM_AGG_EditorDialog::kCancel);

    ASSERT_TRUE(saver.setPresetNameValue("Mine"));
    rename(0, "Slower");
    EXPECT_EQ(labelText(), "Mine") << "the user's own name stays";
}

// The browser on the module's presets names the box after what it loads,
// and only then: a preset it cannot load (here a whole patch in the
// module's folder), clicked or stepped onto, leaves the settings and the
// name the box shows as they were, and the box still follows a preset
// that loads.
TEST_F(ModuleSaverPresets, APresetTheBrowserCannotLoadLeavesTheBoxsName)
{
    auto& saver = addSaver();
    ModulePresetList* list = listWith(saver, {{"Slow", 70.0f}});
    ASSERT_NE(list, nullptr);
    writeBytes(fs::path(list->getDomainFolders().front()->getDirectory().string()) / "Broken.qxp",
               provider->getStateInfo("Presets"));
    list->reselectFolder(true);
    auto& browser = addBrowser(saver);
    ASSERT_EQ(list->getItems().size(), 2u);
    ASSERT_EQ(list->getItems().front().entry().name, "Broken");
    auto dismissRefusal = [&]
    {
        viewMan->windowTick();
        const AM_View_IModalMessageBox* box = viewMan->getCurrentModalBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getHeadline(), "Preset not loaded");
        viewMan->performCommand(AM_fourCharCode("mmCC"), nullptr);
        viewMan->windowTick();
    };
    const struct
    {
        const char* how;
        std::function<void()> act;
    } attempts[] = {
        {"the first step of a list with no preset loaded yet",
         [&] { browser.enterValueText(AM_ProgramKey::kKeyDown, 0); }},
        {"a click on its row", [&] { browser.mouseDown(row(0), 0); }},
    };
    for (const auto& attempt : attempts)
    {
        SCOPED_TRACE(attempt.how);
        engine->setParameterValue(attack, 40.0f, false);
        ASSERT_TRUE(saver.setPresetNameValue("Mine"));
        attempt.act();
        dismissRefusal();
        EXPECT_FLOAT_EQ(value(attack), 40.0f);
        EXPECT_EQ(labelText(), "Mine") << "the name stays that of the sound";
        EXPECT_EQ(saver.getPresetName(), "Mine");
    }
    browser.mouseDown(row(1), 0);
    EXPECT_FLOAT_EQ(value(attack), 70.0f);
    EXPECT_EQ(labelText(), "Slow");
}

// A preset whose file name is not UTF-8 (Latin-1 bytes, as an old archive
// unpacks them) names the box after it when the browser loads it, with the
// bytes of its name, as the list's entry keeps them.
TEST_F(ModuleSaverPresets, APresetNamedInLatin1NamesTheBoxWhenTheBrowserLoadsIt)
{
    auto& saver = addSaver();
    ModulePresetList* list = listWith(saver, {{"Caf\xE9 Pad", 70.0f}});
    ASSERT_NE(list, nullptr);
    list->reselectFolder(true);
    auto& browser = addBrowser(saver);
    ASSERT_EQ(list->getItems().size(), 1u);
    ASSERT_EQ(list->getItems().front().entry().name, "Caf\xE9 Pad");
    engine->setParameterValue(attack, 40.0f, false);
    browser.mouseDown(row(0), 0);
    EXPECT_FLOAT_EQ(value(attack), 70.0f);
    EXPECT_EQ(labelText(), "Caf\xE9 Pad");
    EXPECT_EQ(saver.getPresetName(), "Caf\xE9 Pad");
}

// A module preset just saved is the module's current preset: the browser
// ticks it, and stepping goes on from it to its neighbours, not from the
// start of the list.
TEST_F(ModuleSaverPresets, ASavedPresetIsTheOneTheBrowserStepsOnFrom)
{
    auto& saver = addSaver();
    ModulePresetList* list = listWith(saver, {{"Alpha", 10.0f}, {"Zeta", 90.0f}});
    ASSERT_NE(list, nullptr);
    list->reselectFolder(true);
    auto& browser = addBrowser(saver);
    engine->setParameterValue(attack, 50.0f, false);
    contextClick(saver, {305, 5}, "Save ENV1 Settings");
    answerTextInput("Middle");
    viewMan->windowTick();
    ASSERT_EQ(labelText(), "Middle");
    const PresetListItem* current = list->findCurrentItem().first;
    ASSERT_NE(current, nullptr) << "the saved preset is the current one";
    EXPECT_EQ(current->entry().name, "Middle");

    browser.enterValueText(AM_ProgramKey::kKeyDown, 0);
    EXPECT_FLOAT_EQ(value(attack), 90.0f) << "the preset after the saved one";
    EXPECT_EQ(labelText(), "Zeta");
    browser.enterValueText(AM_ProgramKey::kKeyUp, 0);
    EXPECT_FLOAT_EQ(value(attack), 50.0f) << "back to the saved one";
    EXPECT_EQ(labelText(), "Middle");
}

// Undo of a module preset's load gives back the module's current preset
// with its settings, and redo the loaded one: the browser ticks the preset
// that plays, and a step goes on from it. The loads are made by a click
// on the browser's row and by a choice from the box's menu.
TEST_F(ModuleSaverPresets, UndoAndRedoOfALoadGiveBackTheModulesCurrentPreset)
{
    auto& saver = addSaver();
    ModulePresetList* list = listWith(saver, {{"Alpha", 10.0f}, {"Beta", 30.0f}, {"Zeta", 90.0f}});
    ASSERT_NE(list, nullptr);
    list->reselectFolder(true);
    auto& browser = addBrowser(saver);
    auto currentName = [&]
    {
        const PresetListItem* item = list->findCurrentItem().first;
        return item ? item->entry().name : std::string("none");
    };
    const struct
    {
        const char* how;
        std::function<void()> loadBeta;
    } loads[] = {
        {"a click on the row",
         [&]
         {
             browser.mouseDown(row(1), 0);
             viewMan->endUndo(); // as the release of the press does
         }},
        {"a choice from the box's menu",
         [&] {
             contextClick(saver, {305, 5}, "Beta");
         }},
    };
    for (const auto& load : loads)
    {
        SCOPED_TRACE(load.how);
        browser.mouseDown(row(0), 0);
        viewMan->endUndo();
        ASSERT_EQ(currentName(), "Alpha");
        load.loadBeta();
        ASSERT_FLOAT_EQ(value(attack), 30.0f);
        ASSERT_EQ(currentName(), "Beta");

        viewMan->undo();
        viewMan->windowTick();
        EXPECT_FLOAT_EQ(value(attack), 10.0f);
        EXPECT_EQ(currentName(), "Alpha") << "the preset that plays again";
        viewMan->redo();
        viewMan->windowTick();
        EXPECT_FLOAT_EQ(value(attack), 30.0f);
        EXPECT_EQ(currentName(), "Beta");
        viewMan->undo();
        viewMan->windowTick();
        browser.enterValueText(AM_ProgramKey::kKeyDown, 0);
        viewMan->endUndo();
        EXPECT_FLOAT_EQ(value(attack), 30.0f) << "the step after the preset undone back to";
        EXPECT_EQ(labelText(), "Beta");
    }
}

// A module preset another program removed while the browser listed it:
// the click is told "Will refresh now", and the next tick lists the folder
// again without it, with no further box; with the module's folder tree on
// screen as well as without it.
TEST_F(ModuleSaverPresets, APresetRemovedMeanwhileIsDroppedFromTheBrowserAfterTheBox)
{
    auto& saver = addSaver();
    ModulePresetList* list = saver.findList();
    ASSERT_NE(list, nullptr);
    auto& browser = addBrowser(saver);
    const fs::path folder(list->getDomainFolders().front()->getDirectory().string());
    writeModulePreset(*list, "Slow", 70.0f);
    for (const bool withTree : {false, true})
    {
        SCOPED_TRACE(withTree ? "with the folder tree" : "without a folder tree");
        if (withTree)
        {
            auto& tree = addView<AM_View_PresetManager>({600, 0, 200, 160});
            tree.setModuleName("ENV1");
            tree.connectToList();
        }
        writeModulePreset(*list, "Gone", 10.0f);
        list->reselectFolder(true);
        ASSERT_EQ(names(*list), (std::vector<std::string>{"Gone", "Slow"}));
        fs::remove(folder / "Gone.qxp");
        engine->setParameterValue(attack, 40.0f, false);
        browser.mouseDown(row(0), 0);
        viewMan->endUndo();
        viewMan->windowTick();
        const AM_View_IModalMessageBox* box = viewMan->getCurrentModalBox();
        ASSERT_NE(box, nullptr);
        EXPECT_NE(box->getMessage().find("Will refresh now."), std::string::npos);
        viewMan->performCommand(AM_fourCharCode("mmCC"), nullptr);
        viewMan->windowTick();
        viewMan->windowTick();
        EXPECT_EQ(names(*list), std::vector<std::string>{"Slow"}) << "the folder is listed again";
        EXPECT_EQ(viewMan->getCurrentModalBox(), nullptr);
        EXPECT_FALSE(list->isRefreshPending());
        EXPECT_FLOAT_EQ(value(attack), 40.0f);
        browser.mouseDown(row(0), 0);
        viewMan->endUndo();
        EXPECT_FLOAT_EQ(value(attack), 70.0f) << "the first row is the preset there";
    }
}

// Both envelopes list the envelope presets of one folder: a preset saved
// from the first is there when the browser opens on the second, and
// loads into it.
TEST_F(ModuleSaverPresets, APresetSavedFromOneEnvelopeIsListedWhenTheBrowserOpensOnTheOther)
{
    auto& saver = addSaver();
    ModulePresetList* list = listWith(saver, {{"Slow", 70.0f}});
    ASSERT_NE(list, nullptr);
    auto& other = addOtherSaver();
    ModulePresetList* otherList = other.findList();
    ASSERT_NE(otherList, nullptr);
    addView<AM_View_PresetManager>({600, 0, 200, 160})
        .setName(AM_View_PresetSaver::kFolderTreeName);
    auto& browser = addView<AM_View_PresetSelector>({0, 0, 200, 160});
    browser.setName(AM_View_PresetSaver::kPresetListName);
    auto openOnTheOther = [&]
    {
        other.mouseDown({405, 5}, 0);
        viewMan->windowTick();
        ASSERT_EQ(browser.getList(), otherList);
        MeasuringContext context(1200, 600);
        browser.draw(&context);
    };
    auto listed = [&] { return names(*otherList); };
    openOnTheOther();
    ASSERT_EQ(listed(), std::vector<std::string>{"Slow"});

    engine->setParameterValue(attack, 33.0f, false);
    contextClick(saver, {305, 5}, "Save ENV1 Settings");
    answerTextInput("New");
    viewMan->windowTick();
    openOnTheOther();
    EXPECT_EQ(listed(), (std::vector<std::string>{"New", "Slow"}));
    browser.mouseDown(row(0), 0);
    viewMan->endUndo();
    EXPECT_FLOAT_EQ(value(otherAttack), 33.0f) << "the other envelope took it";
}

// ------------------------------------------------------------ conversion

// "Pads" holds two program files beside its native presets, each with its
// own swing, and one that is too short to hold a program.
class ListConversion : public ListActionsRig
{
protected:
    void fillDataFolder() override
    {
        ListActionsRig::fillDataFolder();
        const std::string folder = dataFolder + "/Presets/QuintarXR/Pads/";
        for (const auto& [name, swing] : {std::pair{"Horn", 61}, std::pair{"Reed", 72}})
            std::ofstream(folder + name + ".fxp", std::ios::binary)
                << makeProgramFileImage(QuintarXR_AudioMan::kPluginID, 1, name,
                                        "#AM=Quintar\n#cm=main\nCcOp=100\n#cm=PCore\nSwing=" +
                                            std::to_string(swing) + "\n");
        std::ofstream(folder + "Stub.fxp", std::ios::binary) << "CcnK";
    }
    float swing()
    {
        return engine->getParameterValue(engine->findParameterID("PCore", "Swing"), false);
    }
    // The list's items of the name, as name plus extension.
    std::vector<std::string> filesNamed(const char* name)
    {
        std::vector<std::string> files;
        for (const PresetListItem& each : library()->getItems())
            if (each.entry().name == name)
                files.push_back(each.getFullPath().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }
    int32_t rowOf(const char* name, const char* extension)
    {
        const auto& items = library()->getItems();
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k].entry().name == name &&
                items[k].getFullPath().extension().string() == extension)
                return static_cast<int32_t>(k);
        return -1;
    }
};

TEST_F(ListConversion, TheEntryWritesTheMarkedPresetsInTheSaveFormatAndTheListShowsThem)
{
    auto& list = addList();
    ASSERT_EQ(filesNamed("Horn"), std::vector<std::string>{"Horn.fxp"});
    const std::string alpha = readText(pads("Alpha.qxp"));
    engine->setParameterValue(engine->findParameterID("PCore", "Swing"), 12.0f, false);
    library()->markItem(item("Horn"), 0);
    library()->markItem(item("Reed"), 0);
    const int32_t horn = rowOf("Horn", ".fxp");
    ASSERT_GE(horn, 0);
    contextClick(list, row(horn), "Convert to qxp");
    ASSERT_EQ(menu.startingWith("Convert to"), std::vector<std::string>{"Convert to qxp"});
    viewMan->windowTick();

    for (const auto& [name, expected] : {std::pair{"Horn", 61.0f}, std::pair{"Reed", 72.0f}})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(filesNamed(name), (std::vector<std::string>{std::string(name) + ".fxp",
                                                              std::string(name) + ".qxp"}));
        // The new file holds the sound of its source.
        const fs::path written = pads(std::string(name) + ".qxp");
        ASSERT_TRUE(fs::exists(written));
        ASSERT_TRUE(library()->loadPreset(boost::filesystem::path(written.string())));
        EXPECT_FLOAT_EQ(swing(), expected);
    }
    EXPECT_EQ(readText(pads("Alpha.qxp")), alpha) << "an unmarked preset is left alone";
    EXPECT_EQ(viewMan->getCurrentModalBox(), nullptr) << "nothing to report";
}

TEST_F(ListConversion, APresetThatDoesNotLoadIsReportedAndLeftUnconverted)
{
    auto& list = addList();
    engine->setParameterValue(engine->findParameterID("PCore", "Swing"), 12.0f, false);
    library()->markItem(item("Stub"), 0);
    library()->markItem(item("Reed"), 0);
    const int32_t stub = rowOf("Stub", ".fxp");
    ASSERT_GE(stub, 0);
    contextClick(list, row(stub), "Convert to qxp");
    viewMan->windowTick();
    EXPECT_FALSE(fs::exists(pads("Stub.qxp")));
    EXPECT_TRUE(fs::exists(pads("Reed.qxp"))) << "the others are converted";
    const AM_View_IModalMessageBox* box = viewMan->getCurrentModalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHeadline(), "Preset not loaded");
    EXPECT_NE(box->getMessage().find(pads("Stub.fxp")), std::string::npos) << box->getMessage();
    EXPECT_FLOAT_EQ(swing(), 12.0f) << "the sound comes back after the conversion";
}

TEST_F(ListConversion, AnExistingTargetIsAskedAboutAndCancelWritesNothing)
{
    auto& list = addList();
    std::ofstream(pads("Horn.qxp")) << "#AM=Quintar\n#cm=main\nCcOp=100\n#cm=PCore\nSwing=5\n";
    library()->reselectFolder(true);
    viewMan->windowTick();
    const std::string before = readText(pads("Horn.qxp"));
    dialogs.answerButton(AM_Platform::kButtonCancel);
    contextClick(list, row(rowOf("Horn", ".fxp")), "Convert to qxp");
    ASSERT_FALSE(dialogs.questions().empty());
    EXPECT_EQ(dialogs.questions().back().message.title, "Horn.qxp already exists.");
    EXPECT_EQ(readText(pads("Horn.qxp")), before);
}

} // namespace
