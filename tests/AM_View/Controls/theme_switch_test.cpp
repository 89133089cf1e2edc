// A theme chosen in the default skin over the product's engine while
// something is under way that the tick loading the theme meets: a message
// box shown in that tick (the preferences file not written as the theme is
// chosen in the preferences pane, a warning of the audio side), a MIDI
// learn waiting for its controller, a knob turned by the wheel before the
// tick. The new skin shows what stays open and what went is ended.
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/Controls/AM_View_DefaultSkinPreferences.h"
#include "AM_View/Controls/AM_View_PreferencesMenu.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "ObjectLibrary/AM_Preferences.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

namespace skin = AM_View_DefaultSkin;

class ThemeSwitch : public qxr_test::FactorySkinRig
{
protected:
    void SetUp() override
    {
        FactorySkinRig::SetUp();
        viewMan->setMenuPresenter(&menu);
    }
    // The theme the editor shows.
    std::string shownTheme() const
    {
        const AM_SkinTheme* shown = viewMan->findThemeOfLoadedSetup();
        return shown ? shown->name : std::string();
    }
    // The editor as the skin sizes it, in the skin's units.
    AM_Rect editorArea() const
    {
        const float inverse = viewMan->getInverseScale();
        return {0.0f, 0.0f, static_cast<float>(editor.getWidth()) * inverse,
                static_cast<float>(editor.getHeight()) * inverse};
    }
    // A press and a release on the middle of the control, as the window
    // sends them, without the tick that follows.
    void press(const char* name, uint32_t modifiers = 0)
    {
        AM_ViewControl* control = find(name);
        ASSERT_NE(control, nullptr) << name;
        const AM_Rect& r = *control->getRect();
        const int x = static_cast<int>(std::lround(r.x + r.w / 2));
        const int y = static_cast<int>(std::lround(r.y + r.h / 2));
        viewMan->windowMouseDown(x, y, modifiers);
        viewMan->windowMouseUp(x, y);
    }
    // Picks the theme in the View button's menu, or in the view menu of a
    // bare spot of a pane in a skin without the button; the next tick
    // loads it.
    void chooseInViewMenu(const char* theme)
    {
        menu.pick = theme;
        if (find("View Menu"))
        {
            press("View Menu");
        }
        else
        {
            AM_ViewControl* main = viewMan->getRootView()->getFirstChildControl();
            ASSERT_NE(main, nullptr);
            const AM_Rect r = *main->getRect();
            bool pressed = false;
            for (float y = r.y + 2; y < r.y + r.h && !pressed; y += 4)
                for (float x = r.x + 2; x < r.x + r.w && !pressed; x += 4)
                {
                    AM_Point at{x, y};
                    if (!dynamic_cast<AM_View_Pane*>(
                            viewMan->getRootPane()->getControlInPoint(at, false, nullptr)))
                        continue;
                    viewMan->windowMouseDown(static_cast<int>(x), static_cast<int>(y),
                                             AM_Platform::Modifier::kSecondary);
                    viewMan->windowMouseUp(static_cast<int>(x), static_cast<int>(y));
                    pressed = true;
                }
            ASSERT_TRUE(pressed) << "no bare spot of " << main->getName();
        }
        ASSERT_TRUE(menu.pick.empty()) << theme << " is not in the menu";
    }
    // Picks the value in the popup of the preferences pane's row with the
    // key, the pane open.
    void chooseInPreferences(const char* key, const char* value)
    {
        auto* list = dynamic_cast<AM_View_PreferencesMenu*>(find(skin::kPreferencesListName));
        ASSERT_NE(list, nullptr);
        for (const auto& cell : list->getValueCells())
            if (cell.record && std::string(cell.record->key.c_str()) == key)
            {
                const AM_Rect& at = *list->getRect();
                menu.pick = value;
                const int x = static_cast<int>(at.x + cell.rect.x + cell.rect.w / 2);
                const int y = static_cast<int>(at.y + cell.rect.y + cell.rect.h / 2);
                viewMan->windowMouseDown(x, y, 0);
                viewMan->windowMouseUp(x, y);
                return;
            }
        FAIL() << "no value cell for " << key;
    }
    // The box shown is over the whole editor, in its middle, and its
    // button answers it.
    void expectBoxShownAndAnswered(const char* headline)
    {
        ASSERT_NE(viewMan->getCurrentModalBox(), nullptr);
        EXPECT_EQ(viewMan->getCurrentModalBox()->getHeadline(), headline);
        AM_ViewControl* blocker = find("ModalMessageBlockerPane");
        AM_ViewControl* box = find("ModalMessageBoxPane");
        ASSERT_NE(blocker, nullptr);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(blocker->isVisible(true)) << "the skin behind the box stays blocked";
        EXPECT_TRUE(box->isVisible(true));
        EXPECT_EQ(*blocker->getRect(), editorArea());
        const AM_Rect& b = *box->getRect();
        EXPECT_FLOAT_EQ(b.x + b.w / 2, editorArea().w / 2);
        EXPECT_FLOAT_EQ(b.y + b.h / 2, editorArea().h / 2);
        press("ModalMessageConfirmButton");
        viewMan->windowTick();
        EXPECT_EQ(viewMan->getCurrentModalBox(), nullptr);
        EXPECT_FALSE(find("ModalMessageBlockerPane")->isVisible(true));
    }

    qxr_test::ScriptedMenu menu;
};

// The generated skin chosen in the preferences pane on a full disk: the
// box that says the choice was not saved comes in the tick that loads the
// theme, and shows over the generated skin until it is answered, rather
// than vanishing while Return and Escape still answer it unseen.
TEST_F(ThemeSwitch, TheBoxOfAChoiceNotSavedShowsOverTheThemeChosen)
{
    menu.pick = "Preferences";
    press("View Menu");
    viewMan->windowTick();
    ASSERT_TRUE(find(skin::kPreferencesPaneName)->isVisible(true));
    {
        const qxr_test::FileSizeLimit fullDisk(16);
        ASSERT_NO_FATAL_FAILURE(chooseInPreferences("DefaultSkin", "Generated"));
        viewMan->windowTick();
    }
    ASSERT_EQ(shownTheme(), "Generated");
    ASSERT_NO_FATAL_FAILURE(expectBoxShownAndAnswered(AM_Preferences::kNotSavedHeadline));
}

// A warning of the audio side pulled by the tick that loads the theme
// chosen before is shown over the new skin. A skin may bring its own
// blocker pane: the box built in it is built again in the next skin, as
// that pane goes with its skin (answering it wrote into freed controls).
TEST_F(ThemeSwitch, AWarningOfTheTickThatLoadsAThemeShowsOverTheNewSkin)
{
    qxr_test::TempDir folder;
    const std::string framed = folder.file("Framed/Scripts/QuintarXR.txt");
    ASSERT_TRUE(qxr_test::writeFile(
        framed, "CONTROL type='Pane' name='FramedPane' bounds='0 0 800 500' parent='root'\n"
                "CONTROL type='Pane' name='ModalMessageBlockerPane' bounds='0 0 800 500' "
                "parent='FramedPane'\n"
                "PROPERTY control='ModalMessageBlockerPane' name='hideOnInit' id='0' "
                "value='YES'\n"));
    viewMan->addTheme(framed, "Framed", 7, false);
    const struct
    {
        const char* from;
        const char* to;
    } cases[] = {{"Default", "Generated"}, {"Generated", "Default"}, {"Framed", "Default"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        if (shownTheme() != c.from)
        {
            ASSERT_NO_FATAL_FAILURE(chooseInViewMenu(c.from));
            viewMan->windowTick();
            ASSERT_EQ(shownTheme(), c.from);
        }
        ASSERT_NO_FATAL_FAILURE(chooseInViewMenu(c.to));
        engine->messageToInterCom("ViewMan", AM_InterComSubject::kWarningDialog, "Look out");
        viewMan->windowTick();
        ASSERT_EQ(shownTheme(), c.to);
        ASSERT_NO_FATAL_FAILURE(expectBoxShownAndAnswered("Warning"));
    }
}

// MIDI learn turned on and a knob picked, then a theme chosen in the View
// button's menu: the new skin does not show the learn overlay, so the
// learn is withdrawn rather than waiting to assign the next controller
// moved unseen.
TEST_F(ThemeSwitch, AMidiLearnWaitingForAControllerIsWithdrawnByTheSwitch)
{
    AM_ViewControl* overlay = find(AM_InterComAddressee::kMidiLearnPane);
    ASSERT_NE(overlay, nullptr);
    menu.pick = "MIDI Learn";
    press("View Menu");
    ASSERT_TRUE(overlay->isVisible(true));
    press("Filt1 Cutoff");
    ASSERT_EQ(viewMan->getMidiLearnCount(), 1) << "the knob waits for its controller";
    ASSERT_NO_FATAL_FAILURE(chooseInViewMenu("Generated"));
    viewMan->windowTick();
    ASSERT_EQ(shownTheme(), "Generated");
    EXPECT_EQ(viewMan->getMidiLearnCount(), 0);
    AM_ViewControl* shown = find(AM_InterComAddressee::kMidiLearnPane);
    EXPECT_TRUE(!shown || !shown->isVisible(true));
}

// A knob turned by the wheel after a theme was chosen and before the tick
// loads it: the host's gesture that the turn began ends with the knob,
// rather than staying open for good.
TEST_F(ThemeSwitch, AWheelTurnBeforeTheThemeLoadsEndsItsHostGesture)
{
    AM_ViewControl* knob = find("Filt1 Cutoff");
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(knob->getParamInfo(0), nullptr);
    const auto parameter = static_cast<int32_t>(knob->getParamInfo(0)->ParamID);
    const AM_Rect r = *knob->getRect();
    ASSERT_NO_FATAL_FAILURE(chooseInViewMenu("Generated"));
    viewMan->windowWheel(static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2), 0, -1);
    ASSERT_TRUE(provider->isGestureOpen(parameter));
    viewMan->windowTick();
    ASSERT_EQ(shownTheme(), "Generated");
    EXPECT_FALSE(provider->isGestureOpen(parameter));
    for (int i = 0; i < 30; ++i)
        viewMan->windowTick();
    EXPECT_FALSE(provider->isGestureOpen(parameter));
}

} // namespace
