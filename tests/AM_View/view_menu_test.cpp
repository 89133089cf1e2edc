// The editor's view menu on a right click on a pane: the size labels with
// the current one ticked and those beyond the work area disabled, the
// themes and "make default", the reduced menu beside a MIDI-learn pane, and
// the commands (size into "GScale", antialiasing, gamma, theme).
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_View_AppearanceMenu.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/EditorRig.h"
#include "AM_View/MenuViewMan.h"
#include "platform/AM_EditorWindow.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using qxr_test::MenuViewMan;

// Drives the editor's view menu by right clicks on a pane, with a view manager that records each
// menu and picks a queued entry from it. SetUp builds one 1200 x 600 pane and fixes the work area
// at 1920 x 1040, so labels and disabled sizes do not depend on the real screen. The tests read
// entries and flags from the recorded menu, then check where a choice ends up: an engine
// parameter, the preferences or a file. A last test, without this fixture, checks where the
// drawing view manager gets its work area.
class ViewMenu : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        openAs<MenuViewMan, AM_Base_View_Interface>();
        // The record brings the preferences that the menu's ticks and choices rely on, so the
        // editor is counted before any click.
        viewMan().countEditorInRecord();
        root = new AM_View_Pane(&viewMan(), {0, 0, 1200, 600});
        root->setEditMode(false);
        viewMan().addControl(root, nullptr);
        root->showForLayer(true, kAllLayers, false);
        viewMan().setWorkArea({1920, 1040, true});
    }
    MenuViewMan& menus() { return static_cast<MenuViewMan&>(viewMan()); }
    // A right click on the pane, with the extra modifiers; the next queued
    // text (if any) is chosen.
    const MenuViewMan::Shown& rightClick(uint32_t modifiers = 0, const char* choice = nullptr)
    {
        // Queued before the click, because the menu is answered while the mouse events are
        // handled. The reference returned is to the last recorded menu; the tests finish reading
        // it before they click again.
        if (choice)
            menus().choices.push_back(choice);
        AM_Point at{10, 10};
        // The value 2 is the right button and the modifiers are further bits, so rightClick(1)
        // sends 3.
        viewMan().handleMouseDown(at, 2 | modifiers);
        viewMan().handleMouseUp(at);
        return menus().lastMenu();
    }
    float parameter(const char* name)
    {
        return provider().getParameterValue(id("PCore", name), false);
    }

    AM_View_Pane* root = nullptr;
};

constexpr uint32_t kChecked = AM_Menu::Flag::kChecked;
constexpr uint32_t kDisabled = AM_Menu::Flag::kDisabled;

TEST_F(ViewMenu, SizesFrom70To200PercentWithTheCurrentTickedAndTheTooLargeDisabled)
{
    const MenuViewMan::Shown& menu = rightClick();
    EXPECT_EQ(menu.context, 0);
    const char* labels[] = {"70% - 840 x 420",    "80% - 960 x 480",    "90% - 1080 x 540",
                            "100% - 1200 x 600",  "110% - 1320 x 660",  "120% - 1440 x 720",
                            "130% - 1560 x 780",  "140% - 1680 x 840",  "150% - 1800 x 900",
                            "160% - 1920 x 960",  "170% - 2040 x 1020", "180% - 2160 x 1080",
                            "190% - 2280 x 1140", "200% - 2400 x 1200"};
    for (int k = 0; k < 14; ++k)
    {
        ASSERT_TRUE(menu.has(labels[k])) << labels[k];
        const uint32_t flags = menu.flagsOf(labels[k]);
        EXPECT_EQ((flags & kChecked) != 0, k == 3) << labels[k];
        // At index 9 the width is 1.6 x 1200 = 1920, and a width that just reaches the work area's
        // already counts as too large. The height is not the cause, as 960 is below 1040. One step
        // lower, 1800 x 900 stays enabled.
        EXPECT_EQ((flags & kDisabled) != 0, k >= 9) << labels[k] << ": 1.6 x 1200 reaches 1920";
        // Size commands count from 1, so "70%" is 1 and "200%" is 14. The second argument, 5, sets
        // them apart from the themes, which use 23.
        EXPECT_EQ(menu.entries[static_cast<size_t>(menu.find(labels[k]))].command,
                  AM_menuCommand(k + 1, 5));
    }
    EXPECT_TRUE(menu.has("Text Antialiasing"));
    EXPECT_TRUE(menu.has("Gamma"));
    EXPECT_FALSE(menu.has("make default")) << "fewer than two themes";

    const char* note = "greyed: larger than the 1920 x 1040 screen; Shift shows all";
    ASSERT_TRUE(menu.has(note)) << "the menu says why sizes are off";
    EXPECT_NE(menu.flagsOf(note) & kDisabled, 0u);

    const MenuViewMan::Shown& all = rightClick(1);
    EXPECT_EQ(all.flagsOf("200% - 2400 x 1200") & kDisabled, 0u) << "modifier bit 0 enables all";
    EXPECT_FALSE(all.has(note)) << "nothing is off";

    viewMan().setWorkArea({});
    EXPECT_EQ(rightClick().flagsOf("200% - 2400 x 1200") & kDisabled, 0u)
        << "an unknown work area disables nothing";
}

TEST_F(ViewMenu, ASkinTallerThanTheScreenAtEverySizeSaysSo)
{
    // Even the smallest size, 70% of 2400, is now 1680 high against 1080. Its width of 840 would
    // fit, so the height alone disables it, and the note changes its wording because no size is
    // left.
    root->growBy(0, 0, 0, 1800, false); // 1200 x 2400, as the default skin was
    viewMan().setWorkArea({1920, 1080, true});
    const MenuViewMan::Shown& menu = rightClick();
    for (int k = 1; k <= 14; ++k)
        EXPECT_NE(menu.flagsOf(AM_AppearanceMenu::getSizeLabel(k)) & kDisabled, 0u) << k;
    const char* note = "no size fits the 1920 x 1080 screen; Shift shows all";
    ASSERT_TRUE(menu.has(note));
    EXPECT_NE(menu.flagsOf(note) & kDisabled, 0u);
    root->growBy(0, 0, 0, -1800, false);
}

TEST_F(ViewMenu, ChoosingASizeStoresGScaleAndScales)
{
    // GScale holds the distance from 100% in steps of ten percent, so the scale is 1 + GScale /
    // 10: -3 gives 0.7 and 10 gives 2.0.
    rightClick(0, "70% - 840 x 420");
    EXPECT_EQ(parameter("GScale"), -3.0f);
    EXPECT_FLOAT_EQ(viewMan().getScale(), 0.7f);
    // Needs the modifier, since this size is disabled without it. Its label reads as it did at
    // 100%, so labels come from the unscaled pane and not from the 0.7 now in force.
    rightClick(1, "200% - 2400 x 1200");
    EXPECT_EQ(parameter("GScale"), 10.0f);
    EXPECT_FLOAT_EQ(viewMan().getScale(), 2.0f);
    EXPECT_NE(rightClick().flagsOf("200% - 2400 x 1200") & kChecked, 0u);
}

TEST_F(ViewMenu, AntialiasingTogglesAndGammaIsChosen)
{
    // A preference never stored counts as "YES", so the entry starts ticked either way and the
    // first choice turns it to "NO".
    const char* stored = viewMan().getPreference("AllViews", "Text Antialiasing", 0);
    EXPECT_TRUE(!stored || std::string(stored) == "YES");
    EXPECT_NE(rightClick().flagsOf("Text Antialiasing") & kChecked, 0u);
    // Reads the file anew at each call, so a check sees what the latest choice saved while the
    // editor is still open.
    const auto saved = [this]
    { return qxr_test::readFile(support("com.vexo.QuintarXR.Preferences.txt")); };
    rightClick(0, "Text Antialiasing");
    EXPECT_STREQ(viewMan().getPreference("AllViews", "Text Antialiasing", 0), "NO");
    EXPECT_NE(saved().find("AllViews:Text Antialiasing:NO"), std::string::npos) << saved();
    EXPECT_EQ(rightClick().flagsOf("Text Antialiasing") & kChecked, 0u);
    rightClick(0, "Text Antialiasing");
    EXPECT_STREQ(viewMan().getPreference("AllViews", "Text Antialiasing", 0), "YES");
    EXPECT_NE(saved().find("AllViews:Text Antialiasing:YES"), std::string::npos) << saved();

    rightClick(0, "dark");
    EXPECT_EQ(viewMan().getGraphicsGamma(), 3);
    EXPECT_NE(saved().find("AllViews:Graphics Gamma:dark"), std::string::npos) << saved();
    EXPECT_NE(rightClick().flagsOf("dark") & kChecked, 0u);
    EXPECT_EQ(rightClick().flagsOf("neutral") & kChecked, 0u);
}

// "make default" that cannot write the default file (a full disk) says so:
// nothing else shows that the next editor will open on the old default. The
// default skin preference stays as it was until the file is written.
TEST_F(ViewMenu, AMakeDefaultThatCannotBeWrittenSaysSo)
{
    const std::string scripts = dataFolder + "/Scripts";
    std::filesystem::create_directories(scripts);
    viewMan().setScriptPath(AM_ViewMan::kScriptsFolder, scripts);
    viewMan().setScriptPath(AM_ViewMan::kMainScript, scripts + "/Night.txt");
    // Two themes are needed before the menu offers "make default". The main script set above makes
    // Night the skin shown, and so the one to be named.
    viewMan().addTheme("QuintarXR.txt", "Classic", 0, false);
    viewMan().addTheme(scripts + "/Night.txt", "Night", 0, false);
    const std::string defaultFile = scripts + "/QuintarXRdefault.txt";
    {
        // The default file's single line takes 29 bytes with its newline, so a limit of 16 makes
        // the write fail. The scope lifts the limit before the second try.
        qxr_test::FileSizeLimit fullDisk(16);
        rightClick(0, "make default");
    }
    EXPECT_EQ(viewMan().getQueuedModalBoxCount(), 1u);
    EXPECT_FALSE(std::filesystem::exists(defaultFile));
    EXPECT_EQ(viewMan().getPreference("AllViews", "DefaultSkin", 0), nullptr);

    rightClick(0, "make default");
    // This is still the box from the failed try; the successful one adds none.
    EXPECT_EQ(viewMan().getQueuedModalBoxCount(), 1u) << "written: nothing more to say";
    EXPECT_EQ(qxr_test::readFile(defaultFile), "INCLUDE filename='Night.txt'\n");
    EXPECT_STREQ(viewMan().getPreference("AllViews", "DefaultSkin", 0), "Night");
}

// "make default" names the skin shown as the default of the editors still to
// open: the skin shown is not loaded again (which would close what is open
// in it), and another instance's editor keeps the skin its project chose.
TEST_F(ViewMenu, MakeDefaultLeavesTheOpenEditorsSkins)
{
    const std::string scripts = dataFolder + "/Scripts";
    std::filesystem::create_directories(scripts);
    viewMan().setScriptPath(AM_ViewMan::kScriptsFolder, scripts);
    viewMan().setScriptPath(AM_ViewMan::kMainScript, scripts + "/Night.txt");
    viewMan().addTheme(scripts + "/Classic.txt", "Classic", 0, false);
    viewMan().addTheme(scripts + "/Night.txt", "Night", 0, false);
    // The default so far, as a preferences file holds it.
    viewMan().setPreference("AllViews", "DefaultSkin", "Classic", 0, 1, false);
    viewMan().registerViewsPreferenceListeners();
    AM_ViewMan& other = *openAs<MenuViewMan, AM_Base_View_Interface>().viewMan;
    other.addTheme(scripts + "/Classic.txt", "Classic", 0, false);
    other.addTheme(scripts + "/Night.txt", "Night", 0, false);
    other.registerViewsPreferenceListeners();

    rightClick(0, "make default");
    EXPECT_STREQ(viewMan().getPreference("AllViews", "DefaultSkin", 0), "Night");
    // A value of -1 means no theme load is waiting. A listener that took the new default for a
    // request to switch skins would leave another value here.
    EXPECT_EQ(viewMan().getPendingThemeLoad(), -1);
    EXPECT_EQ(other.getPendingThemeLoad(), -1);
    other.unregisterViewsPreferenceListeners();
}

TEST_F(ViewMenu, ThemesWithMakeDefaultAndTheReducedMenuBesideMidiLearn)
{
    viewMan().addTheme("QuintarXR.txt", "Classic", 0, false);
    viewMan().addTheme("/data/Themes/Night/Scripts/QuintarXR.txt", "Night", 1, false);
    const MenuViewMan::Shown& menu = rightClick();
    ASSERT_TRUE(menu.has("Classic"));
    ASSERT_TRUE(menu.has("Night"));
    // Themes count from 0, unlike sizes: Night, added second, is 1. In the same group 999 is "make
    // default", so it cannot serve as a theme's index.
    EXPECT_EQ(menu.entries[static_cast<size_t>(menu.find("Night"))].command, AM_menuCommand(1, 23));
    EXPECT_EQ(menu.entries[static_cast<size_t>(menu.find("make default"))].command,
              AM_menuCommand(999, 23));

    // A control of this name in the tree is enough to reduce the menu. It is a plain knob at 500,
    // 500, away from the click at 10, 10, so neither its type nor its place matters.
    auto* learn = new qxr_test::TestKnob(&viewMan(), {500, 500, 10, 10});
    learn->setName("MidiLearnPane");
    root->addChild(learn, kAllLayers, false);
    const size_t shown = menus().menus.size();
    const MenuViewMan::Shown& reduced = rightClick();
    // Proves that this click added a menu; otherwise lastMenu() could hand back the full one from
    // before.
    ASSERT_EQ(menus().menus.size(), shown + 1);
    EXPECT_TRUE(reduced.has("Classic"));
    EXPECT_TRUE(reduced.has("100% - 1200 x 600"));
    EXPECT_FALSE(reduced.has("make default"));
    EXPECT_FALSE(reduced.has("Text Antialiasing"));
    EXPECT_FALSE(reduced.has("Gamma"));

    rightClick(0, "Night");
    const auto* skin = static_cast<const char*>(provider().getValuePointer(id("PCore", "GFile")));
    ASSERT_NE(skin, nullptr);
    EXPECT_STREQ(skin, "Night");
}

TEST_F(ViewMenu, APaneWithDisableStandardMenuShowsNone)
{
    root->setProperty("disableStandardMenu", 0, "YES");
    const size_t before = menus().menus.size();
    AM_Point at{10, 10};
    // Clicked by hand, because rightClick ends by returning the last menu and here none is shown.
    viewMan().handleMouseDown(at, 2);
    viewMan().handleMouseUp(at);
    EXPECT_EQ(menus().menus.size(), before);
}

} // namespace

namespace
{

TEST(WorkArea, TheDrawingViewManagerAsksItsWindowUnlessTheAreaIsFixed)
{
    AM_Platform::HeadlessEditorWindow window(400, 300);
    // The window is declared first, so it is destroyed after the editor that was given its
    // address. The area expected below is the screen's, not the window's own 400 x 300.
    AM_AGG_ViewMan editor(nullptr, {0, 0, 400, 300}, &window);
    const AM_ViewMan::WorkArea area = editor.getWorkArea();
    EXPECT_TRUE(area.known);
    EXPECT_EQ(area.width, AM_Platform::HeadlessEditorWindow::kScreenWidth);
    EXPECT_EQ(area.height, AM_Platform::HeadlessEditorWindow::kScreenHeight);
    editor.setWorkArea({1920, 1040, true});
    EXPECT_EQ(editor.getWorkArea().height, 1040);
    AM_AGG_ViewMan windowless(nullptr);
    EXPECT_FALSE(windowless.getWorkArea().known);
    // Both managers live on the stack, so beforeDelete is called by hand while they are still
    // whole, ahead of their destructors.
    editor.beforeDelete();
    windowless.beforeDelete();
}

} // namespace
