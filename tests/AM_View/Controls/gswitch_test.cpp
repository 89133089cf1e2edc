// The appearance switch: its ports on "GFile" and "GScale", the menu's size
// labels with the current one ticked, the skins with "make default", and
// the commands storing the scale and skin through its ports.
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_View_AppearanceMenu.h"
#include "AM_View/Controls/AM_View_GSwitch.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/MenuViewMan.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using qxr_test::MenuViewMan;

// Each test gets one switch on a root pane, inside an editor whose view manager records the menus
// shown and answers them from a queue of choices.
class Switches : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        AM_View_Controls::install();
        EditorRig::SetUp();
        openAs<MenuViewMan, AM_Base_View_Interface>();
        viewMan().countEditorInRecord();
        viewMan().setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        // The root has the 1200 x 600 that the menu's 100% label names, so 70% reads 840 x 420 and
        // 150% reads 1800 x 900.
        root = new qxr_test::TestPane(&viewMan(), {0, 0, 1200, 600});
        viewMan().addControl(root, nullptr);
        root->showForLayer(true, kAllLayers, false);
        control = new AM_View_GSwitch(&viewMan(), {10, 10, 16, 16});
        control->setEditMode(false);
        root->addChild(control, kAllLayers, false);
    }
    MenuViewMan& menus() { return static_cast<MenuViewMan&>(viewMan()); }
    // Queues the text to choose, presses the control at a point inside its 16 x 16 square, and
    // returns the menu that the press showed. The choice has to be queued before the press; with
    // null nothing is queued and the menu is only looked at.
    const MenuViewMan::Shown& click(const char* choice = nullptr)
    {
        if (choice)
            menus().choices.push_back(choice);
        control->mouseDown({12, 12}, 0);
        return menus().lastMenu();
    }
    std::string antialiasing()
    {
        // A preference that isn't set comes back as null, which std::string must not be built
        // from, so it is reported as "(none)".
        const char* value = viewMan().getPreference("AllViews", "Text Antialiasing", 0);
        return value ? value : "(none)";
    }
    float parameter(const char* name)
    {
        // Read from the provider and not from the control, so a test sees what really reached the
        // engine's side.
        return provider().getParameterValue(id("PCore", name), false);
    }

    qxr_test::FontsFolder fonts;
    qxr_test::TestPane* root = nullptr;
    AM_View_GSwitch* control = nullptr;
};

TEST_F(Switches, ThePortsFollowTheCoreModulesSkinAndScale)
{
    EXPECT_STREQ(control->getTypeName(), "GSwitch");
    ASSERT_NE(control->getParamInfo(AM_View_GSwitch::kFilePort), nullptr);
    EXPECT_STREQ(control->getParamInfo(AM_View_GSwitch::kFilePort)->shortName, "GFile");
    ASSERT_NE(control->getParamInfo(AM_View_GSwitch::kScalePort), nullptr);
    EXPECT_STREQ(control->getParamInfo(AM_View_GSwitch::kScalePort)->shortName, "GScale");
}

TEST_F(Switches, TheMenuStartsWithTheSizesWithoutSkinsAndTicksTheCurrentOne)
{
    const MenuViewMan::Shown& menu = click();
    ASSERT_GE(menu.texts.size(), 2u);
    EXPECT_EQ(menu.texts[1], "70% - 840 x 420") << "no skins: the sizes come first";
    EXPECT_FALSE(menu.has("make default"));
    // Both directions are checked: the tick is on the current size and, two lines down, not on
    // another one.
    EXPECT_NE(menu.flagsOf("100% - 1200 x 600") & AM_Menu::Flag::kChecked, 0u);
    EXPECT_TRUE(menu.has("150% - 1800 x 900"));
    EXPECT_EQ(menu.flagsOf("150% - 1800 x 900") & AM_Menu::Flag::kChecked, 0u);
    EXPECT_TRUE(menu.has("Text Antialiasing"));
    EXPECT_TRUE(menu.has("darker"));
}

// As in the view menu of a right click on the skin: on a small screen the
// sizes that do not fit are greyed and a note says why; Shift has them all.
TEST_F(Switches, SizesTooLargeForTheScreenAreGreyedAsInTheViewMenu)
{
    viewMan().setWorkArea({1600, 1000, true});
    const MenuViewMan::Shown menu = click();
    const char* note = "greyed: larger than the 1600 x 1000 screen; Shift shows all";
    ASSERT_TRUE(menu.has(note)) << "the menu says why sizes are off";
    EXPECT_NE(menu.flagsOf(note) & AM_Menu::Flag::kDisabled, 0u);
    // Size 7 is 130%, 1560 x 780, and still fits 1600 x 1000. Size 8 is 140%, 1680 x 840, so the
    // width rules it out long before the height would.
    for (int32_t k = 1; k <= 14; ++k)
    {
        const std::string label = AM_AppearanceMenu::getSizeLabel(k);
        EXPECT_EQ((menu.flagsOf(label) & AM_Menu::Flag::kDisabled) != 0, k >= 8)
            << label << ": 1.4 x 1200 reaches 1600";
    }

    control->mouseDown({12, 12}, 1);
    EXPECT_FALSE(menus().lastMenu().has(note)) << "Shift: nothing is off";
    EXPECT_EQ(menus().lastMenu().flagsOf("200% - 2400 x 1200") & AM_Menu::Flag::kDisabled, 0u);
}

TEST_F(Switches, ChoosingSizesSkinsAndAntialiasing)
{
    // The parameter counts tenths from 100%: -3 stands for 1 - 0.3 = 0.7, which the view manager
    // must then use as its scale.
    click("70% - 840 x 420");
    EXPECT_EQ(parameter("GScale"), -3.0f);
    EXPECT_FLOAT_EQ(viewMan().getScale(), 0.7f);
    // Opened again without a choice, to see that the tick moved along with the scale.
    EXPECT_NE(click().flagsOf("70% - 840 x 420") & AM_Menu::Flag::kChecked, 0u);

    // The theme has to exist before "Classic" can be chosen, and "make default" appears only now
    // that there is a skin to list.
    viewMan().addTheme("QuintarXR.txt", "Classic", 0, false);
    EXPECT_TRUE(click().has("make default"));
    click("Classic");
    const auto* skin = static_cast<const char*>(provider().getValuePointer(id("PCore", "GFile")));
    ASSERT_NE(skin, nullptr);
    EXPECT_STREQ(skin, "Classic");

    // The first choice stores "NO", so the untouched setting counts as on; the second choice turns
    // it back.
    click("Text Antialiasing");
    EXPECT_EQ(antialiasing(), "NO");
    click("Text Antialiasing");
    EXPECT_EQ(antialiasing(), "YES");

    // These entries go straight to the handler, as no menu would offer them. Index 20 lies past
    // the 14 sizes and is refused, while a default-made entry is answered with true.
    AM_MenuEntry outside;
    outside.command = AM_menuCommand(20, 5);
    EXPECT_FALSE(control->handleMenuCommand({}, 0, 1, &outside)) << "an index beyond the sizes";
    AM_MenuEntry none;
    EXPECT_TRUE(control->handleMenuCommand({}, 0, 0, &none));
}

} // namespace
