// The default skin's preferences pane, as a user who wants to change a
// preference finds it: the header's "View" button offers "Preferences",
// which opens the pane with every preference that has choices; a choice
// made there goes to the preferences file and is there again in the next
// editor. The editor writes the pane's script into a data folder that has
// none and keeps one that is there.
#include "AM_View/Controls/AM_View_DefaultSkinBrowser.h"
#include "AM_View/Controls/AM_View_DefaultSkinPreferences.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_PreferencesMenu.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

namespace skin = AM_View_DefaultSkin;

class DefaultSkinPreferences : public qxr_test::PresetViewsRig
{
protected:
    void SetUp() override
    {
        qxr_test::useSystemFonts(fonts);
        PresetViewsRig::SetUp();
        settle();
        attach();
    }
    // No skin of the data folder's own, so that the editor writes and opens
    // the default one.
    void fillDataFolder() override
    {
        PresetViewsRig::fillDataFolder();
        std::filesystem::remove(dataFolder + "/Data/Scripts/QuintarXR.txt");
    }
    void attach()
    {
        viewMan->setMenuPresenter(&menu);
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
    }
    // Closes the editor and opens a new one over the same data folder, as a
    // host does in a new session.
    void reopen()
    {
        own.close();
        ASSERT_TRUE(own.open(timers));
        settle();
        attach();
    }
    std::string script() const { return dataFolder + "/Data/Scripts/PreferencesMenu.txt"; }
    AM_View_PreferencesMenu* list()
    {
        return dynamic_cast<AM_View_PreferencesMenu*>(find(skin::kPreferencesListName));
    }
    // Picks "Preferences" in the menu of the header's "View" button.
    void openPreferences()
    {
        menu.pick = "Preferences";
        click("View Menu");
        viewMan->redrawAll();
    }
    // Picks the value in the popup of the row with the key (the pane open).
    void choose(const char* key, const char* value)
    {
        AM_View_PreferencesMenu* shown = list();
        ASSERT_NE(shown, nullptr);
        for (const auto& cell : shown->getValueCells())
            if (cell.record && std::string(cell.record->key.c_str()) == key)
            {
                const AM_Rect& at = *shown->getRect();
                menu.pick = value;
                click(AM_Point{at.x + cell.rect.x + cell.rect.w / 2,
                               at.y + cell.rect.y + cell.rect.h / 2});
                return;
            }
        FAIL() << "no value cell for " << key;
    }
    std::string shownValue(const char* key)
    {
        for (const auto& group : list()->getGroups())
            for (const AM_PrefRec* record : group->rows)
                if (std::string(record->key.c_str()) == key)
                    return list()->valueText(*record);
        return "(not listed)";
    }

    qxr_test::ScriptedMenu menu;
};

// The pane opens from the header over the panels, lists the preferences by
// group with the base latency advice in its label, leaves the browser and
// the learn overlay hidden, and its "Close" button hides it again.
TEST_F(DefaultSkinPreferences, TheViewButtonOpensThePaneWithEveryPreference)
{
    ASSERT_TRUE(std::filesystem::is_regular_file(script())) << "written as the editor opened";
    EXPECT_EQ(find(skin::kPreferencesPaneName), nullptr) << "loaded when first asked for";

    openPreferences();
    EXPECT_TRUE(menu.has("Preferences")) << "offered by the View button";
    AM_ViewControl* pane = find(skin::kPreferencesPaneName);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible(true));
    EXPECT_EQ(pane->getParentControl(), find("MainPane"));
    ASSERT_NE(list(), nullptr);
    std::vector<std::string> groups;
    for (const auto& group : list()->getGroups())
        groups.push_back(group->name);
    for (const char* expected : {"All", "AllViews", "AudioPrefs", "PresetBrowser", "Wire In"})
        EXPECT_NE(std::find(groups.begin(), groups.end(), expected), groups.end()) << expected;
    EXPECT_EQ(shownValue("MouseWheel Raster"), "YES");
    EXPECT_EQ(shownValue("BaseLatencyBuffer16"), "YES");
    EXPECT_EQ(shownValue("KeyControl"), "(not listed)") << "a hidden preference";
    auto* info = dynamic_cast<AM_View_Label*>(find(AM_View_PreferencesMenu::kInfoLabel));
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->getText(), AM_View_PreferencesMenu::kAdvice);
    EXPECT_FALSE(find(skin::kBrowserPaneName)->isVisible(true));
    EXPECT_FALSE(find(AM_InterComAddressee::kMidiLearnPane)->isVisible(true));

    click(skin::kPreferencesCloseName);
    EXPECT_FALSE(pane->isVisible(true));
    openPreferences();
    EXPECT_TRUE(pane->isVisible(true)) << "opens again";
    EXPECT_EQ(pane, find(skin::kPreferencesPaneName)) << "the same pane, loaded once";
}

// Opened while MIDI learn is on, the pane ends it, as "MIDI Learn" in the
// View button's menu does: the pane opened beneath the learn overlay,
// dimmed, and every click on it went to the overlay, so it could neither
// be used nor closed until learning was turned off. A knob picked for
// learning is no longer waiting. Learning turned on closes the pane.
TEST_F(DefaultSkinPreferences, OpenedWhileLearningThePaneEndsMidiLearnAndTakesItsClicks)
{
    AM_ViewControl* overlay = find(AM_InterComAddressee::kMidiLearnPane);
    ASSERT_NE(overlay, nullptr);
    menu.pick = "MIDI Learn";
    click("View Menu");
    ASSERT_TRUE(overlay->isVisible(true));
    click("Filt1 Cutoff");
    ASSERT_EQ(viewMan->getMidiLearnCount(), 1) << "the knob waits for its controller";

    openPreferences();
    AM_ViewControl* pane = find(skin::kPreferencesPaneName);
    ASSERT_TRUE(pane && pane->isVisible(true));
    EXPECT_FALSE(overlay->isVisible(true));
    EXPECT_EQ(viewMan->getMidiLearnCount(), 0);
    ASSERT_NO_FATAL_FAILURE(choose("MouseWheel Raster", "NO"));
    EXPECT_STREQ(viewMan->getPreference("All", "MouseWheel Raster", 0), "NO");
    click(skin::kPreferencesCloseName);
    EXPECT_FALSE(pane->isVisible(true));

    // The other way round: "MIDI Learn" chosen with the pane open closes
    // the pane, which would lie beneath the overlay.
    openPreferences();
    ASSERT_TRUE(pane->isVisible(true));
    click("Preferences title"); // not a double click on the View button
    menu.pick = "MIDI Learn";
    click("View Menu");
    EXPECT_TRUE(overlay->isVisible(true));
    EXPECT_FALSE(pane->isVisible(true));
}

// A choice in the pane is in the preferences file and shows again in a
// fresh editor.
TEST_F(DefaultSkinPreferences, AChoiceIsStoredAndComesBackInAFreshEditor)
{
    openPreferences();
    ASSERT_NO_FATAL_FAILURE(choose("MouseWheel Raster", "NO"));
    ASSERT_NO_FATAL_FAILURE(choose("SmoothMidiCtrls", "SMOOTH"));
    const std::string file = qxr_test::readFile(support("com.vexo.QuintarXR.Preferences.txt"));
    EXPECT_NE(file.find("MouseWheel Raster"), std::string::npos) << file;
    EXPECT_NE(file.find("SMOOTH"), std::string::npos) << file;

    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_STREQ(viewMan->getPreference("All", "MouseWheel Raster", 0), "NO");
    openPreferences();
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(shownValue("MouseWheel Raster"), "NO");
    EXPECT_EQ(shownValue("SmoothMidiCtrls"), "SMOOTH");
}

// A script the folder has is kept byte for byte; without one the View
// button offers no preferences, and asking for the pane leaves the editor
// as it was (no error pane over it).
TEST_F(DefaultSkinPreferences, AnExistingScriptIsKeptAndAMissingOneCoversNothing)
{
    const std::string own = "CONTROL type='Pane' name='preferencesPane' bounds='0 0 100 100' "
                            "parent='*placeholder*'\n";
    {
        std::ofstream(script(), std::ios::binary | std::ios::trunc) << own;
    }
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(qxr_test::readFile(script()), own);
    openPreferences();
    ASSERT_NE(find(skin::kPreferencesPaneName), nullptr);
    EXPECT_EQ(find(skin::kPreferencesPaneName)->getRect()->w, 100.0f) << "the folder's own pane";

    std::filesystem::remove(script());
    ASSERT_NO_FATAL_FAILURE(reopen());
    ASSERT_TRUE(std::filesystem::remove(script())) << "written again as the editor opened";
    openPreferences();
    EXPECT_FALSE(menu.has("Preferences"));
    viewMan->showPreferencesPane();
    EXPECT_EQ(find(skin::kPreferencesPaneName), nullptr);
    EXPECT_EQ(find("MsgPane"), nullptr) << "the editor is not covered by the loader's error";
    EXPECT_TRUE(find("MainPane")->isVisible(true));
}

} // namespace
