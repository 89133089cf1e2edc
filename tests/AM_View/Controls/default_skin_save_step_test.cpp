// The default skin's Save button with Alt over the factory bank and a
// user's folder: the sound is saved over its own preset, and with Shift the
// editor then loads the preset after it in the list the user sees, with
// Control the one before; Alt alone stays on the saved preset.
#include "AM_View/AM_AGG_EditorDialog.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t kShift = 1;
constexpr uint32_t kControl = 4;
constexpr uint32_t kAlt = 8;

class SaveAndStep : public qxr_test::FactorySkinRig
{
protected:
    // The user's folder "Pads" with two presets of their own swing, beside
    // the factory bank and the rig's "Local" folders.
    void fillDataFolder() override
    {
        FactorySkinRig::fillDataFolder();
        const std::string pads = dataFolder + "/UserPresets/QuintarXR/Pads";
        std::filesystem::create_directories(pads);
        int swing = 20;
        for (const char* name : {"Alpha", "Beta"})
        {
            std::ofstream(pads + "/" + name + ".qxp")
                << "#AM=Quintar\n#cm=main\nCcOp=100\n#cm=PCore\nSwing=" << swing << "\n";
            swing += 10;
        }
    }
    void SetUp() override
    {
        FactorySkinRig::SetUp();
        selectFolder("\\User\\Pads");
        ASSERT_EQ(itemNames(), (std::vector<std::string>{"Alpha", "Beta"}));
    }
    std::string userPads(const char* name) const
    {
        return dataFolder + "/UserPresets/QuintarXR/Pads/" + name + ".qxp";
    }
    PresetListItem* item(const char* name)
    {
        for (PresetListItem& each : library()->getItems())
            if (each.entry().name == name)
                return &each;
        return nullptr;
    }
    void turnSwing(float value)
    {
        engine->setParameterValue(engine->findParameterID("PCore", "Swing"), value, false);
    }
    // A press and release on the header's Save button with the modifiers;
    // dx keeps two presses in a row from being a double click.
    void pressSave(uint32_t modifiers, float dx)
    {
        auto* button =
            dynamic_cast<AM_ViewControl*>(viewMan->getRootPane()->findDescendant("Save Preset"));
        ASSERT_NE(button, nullptr);
        const AM_Rect& r = *button->getRect();
        const float scale = viewMan->getScale();
        const AM_Point offset = viewMan->getWindowOffset();
        const int x = static_cast<int>(std::lround((r.x + dx) * scale + offset.x));
        const int y = static_cast<int>(std::lround((r.y + 3) * scale + offset.y));
        viewMan->windowMouseDown(x, y, modifiers);
        viewMan->windowMouseUp(x, y);
        viewMan->windowTick();
    }
};

// Alt+Shift in the user's own folder saves over the preset's file and loads
// the next one of that folder.
TEST_F(SaveAndStep, AltShiftSavesTheUsersPresetAndLoadsTheNextOfItsFolder)
{
    ASSERT_TRUE(library()->loadPreset(*item("Alpha")));
    turnSwing(66.0f);
    pressSave(kAlt | kShift, 3.0f);
    EXPECT_EQ(viewMan->getCurrentDialog(), nullptr) << "no question for its own file";
    EXPECT_NE(qxr_test::readFile(userPads("Alpha")).find("Swing=66"), std::string::npos)
        << qxr_test::readFile(userPads("Alpha"));
    EXPECT_EQ(library()->currentName, "Beta");
    EXPECT_EQ(library()->currentPresetFolder, "\\User\\Pads");
}

// A preset outside the user folder is saved as a copy in the user folder
// (saves go there), and the copy becomes the current preset. The step that
// follows still goes on from the preset the press was for, in the folder
// being gone through: the next or previous preset of "Pads", not the
// user folder's neighbours of the copy (another folder or the factory bank).
TEST_F(SaveAndStep, AStepAfterACopyIntoTheUserFolderGoesOnInTheFolderOfTheOriginal)
{
    struct Case
    {
        const char* from;
        uint32_t modifiers;
        const char* shown; // current preset after the press
        const char* folder;
    };
    const Case cases[] = {
        {"Alpha", kAlt | kShift, "Beta", "\\Local\\Pads"},
        {"Gamma", kAlt | kControl, "Beta", "\\Local\\Pads"},
        {"Beta", kAlt, "Beta", "\\User"}, // no step: the copy is the current preset
    };
    float dx = 3.0f;
    for (const Case& c : cases)
    {
        selectFolder("\\Local\\Pads");
        ASSERT_NE(item(c.from), nullptr) << c.from;
        ASSERT_TRUE(library()->loadPreset(*item(c.from)));
        turnSwing(71.0f);
        pressSave(c.modifiers, dx);
        dx += 4.0f;
        const std::string copy = dataFolder + "/UserPresets/QuintarXR/" + c.from + ".qxp";
        EXPECT_NE(qxr_test::readFile(copy).find("Swing=71"), std::string::npos)
            << c.from << " saved into the user folder";
        EXPECT_EQ(viewMan->getCurrentDialog(), nullptr) << c.from;
        EXPECT_EQ(library()->currentName, c.shown) << c.from << " " << c.modifiers;
        EXPECT_EQ(library()->currentPresetFolder, c.folder) << c.from << " " << c.modifiers;
    }
}

} // namespace
