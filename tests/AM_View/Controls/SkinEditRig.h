// The skin editor over a skin of the test's own, as a skin designer uses it:
// a right click on a control with its menu answered, the skin as a save
// writes it, and a menu choice checked to be one step of the history.
#pragma once

#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/MenuViewMan.h"

#include <gtest/gtest.h>

#include <string>

namespace qxr_test
{

class SkinEditRig : public EditorRig
{
protected:
    explicit SkinEditRig(const char* skinText) : skin(skinText) {}

    void SetUp() override
    {
        AM_View_Controls::install();
        EditorRig::SetUp();
        openAs<MenuViewMan, AM_Base_View_Interface>();
        viewMan().countEditorInRecord();
        viewMan().setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        viewMan().setUpTopControl({0, 0, 1200, 600});
        viewMan().parseSetup(skin, static_cast<int32_t>(std::string(skin).size()), true);
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
        viewMan().setEditMode(true);
        viewMan().setCurrentSetupPath(root.file("Skin.txt"));
    }
    MenuViewMan& menus() { return static_cast<MenuViewMan&>(viewMan()); }
    template <typename T = AM_ViewControl>
    T& control(const char* name)
    {
        auto* found = dynamic_cast<T*>(viewMan().getEditRoot()->findDescendant(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // A right click on the control in the skin editor, its menu answered
    // with the choice (none: closed without one).
    const MenuViewMan::Shown& rightClick(const char* name, const char* choice = nullptr)
    {
        if (choice)
            menus().choices.push_back(choice);
        // The frame the control was placed with: a display's and an
        // assigner's own bounds are those of their drag beam.
        AM_Rect r;
        control(name).AM_ViewControl::getBounds(r);
        AM_Point at{r.x + 4, r.y + 4};
        viewMan().handleMouseDown(at, 2);
        viewMan().handleMouseUp(at);
        return menus().lastMenu();
    }
    // The skin as a save writes it, without the instance's own records.
    std::string written()
    {
        std::string out;
        viewMan().writeSetup(out);
        return out.substr(0, out.find("V_PROPERTY name='ObjectInstance'"));
    }
    // The choice from the control's menu writes the line into the saved
    // skin, marks the skin as edited and is one step of the history: undo
    // gives the skin back as it was, redo as the choice left it.
    void expectOneStep(const char* name, const char* choice, const char* line)
    {
        SCOPED_TRACE(std::string(name) + ": " + choice);
        ASSERT_TRUE(viewMan().saveSetup());
        const std::string before = written();
        ASSERT_EQ(before.find(line), std::string::npos);
        ASSERT_TRUE(rightClick(name, choice).has(choice));
        const std::string after = written();
        ASSERT_NE(after.find(line), std::string::npos) << after;
        EXPECT_TRUE(viewMan().hasUnsavedEdits());
        viewMan().undo();
        EXPECT_EQ(written(), before);
        viewMan().redo();
        EXPECT_EQ(written(), after);
    }

    FontsFolder fonts;

private:
    const char* skin;
};

} // namespace qxr_test
