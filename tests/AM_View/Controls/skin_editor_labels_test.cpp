// The skin editor on the default skin's labels and names: a caption typed
// after a double click in edit mode and a label renamed through its edit
// menu, each a step of the history that the saved skin holds, and the
// rename of every type of control the skin holds.
#include "AM_View/AM_ViewControlMenuCommands.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/ControlsRig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{

class SkinEditorLabels : public qxr_test::ControlsRig
{
protected:
    void SetUp() override
    {
        ControlsRig::SetUp();
        openDefaultSkin();
        viewMan().setEditMode(true);
        title = dynamic_cast<AM_View_Label*>(
            viewMan().getRootView()->findDescendant("Osc1 Panel title"));
        ASSERT_NE(title, nullptr);
    }
    // Types the text into the open text input and commits it, as Return in
    // the editor's text field does.
    void type(const char* text)
    {
        char* buffer = viewMan().getTextInputBuffer();
        ASSERT_NE(buffer, nullptr) << "no text input open";
        std::snprintf(buffer, viewMan().getTextInputMaxLength(), "%s", text);
        viewMan().abortTextInput(false);
    }
    std::string written()
    {
        std::string out;
        viewMan().writeSetup(out);
        return out;
    }

    AM_View_Label* title = nullptr;
};

TEST_F(SkinEditorLabels, ACaptionTypedInEditModeIsOneStepAndMakesTheSkinUnsaved)
{
    const AM_Rect r = *title->getRect();
    viewMan().handleDoubleClick({r.x + r.w / 2, r.y + r.h / 2}, 0);
    ASSERT_NO_FATAL_FAILURE(type("Osc A"));
    EXPECT_STREQ(title->getText(), "Osc A");
    EXPECT_NE(written().find("name='labeltext' id='0' value='Osc A'"), std::string::npos);
    EXPECT_TRUE(viewMan().hasUnsavedEdits()) << "the menu offers \"save changes\"";
    viewMan().undo();
    EXPECT_STREQ(title->getText(), "Oscillator 1");
    viewMan().redo();
    EXPECT_STREQ(title->getText(), "Osc A");
}

TEST_F(SkinEditorLabels, ALabelIsRenamedThroughItsEditMenu)
{
    AM_MenuEntry entry;
    entry.command = AM_ControlEditCmd::kRename;
    entry.target = title;
    title->handleMenuCommand({0, 0}, AM_MenuType_EditMenu, 1, &entry);
    ASSERT_NO_FATAL_FAILURE(type("Osc A title"));
    EXPECT_STREQ(title->getName(), "Osc A title");
    EXPECT_STREQ(title->getText(), "Oscillator 1") << "the caption is not the name";
    EXPECT_NE(written().find("CONTROL type='Label' name='Osc A title'"), std::string::npos);
    viewMan().undo();
    EXPECT_STREQ(title->getName(), "Osc1 Panel title");
}

// Every type of control the default skin holds takes the name typed into
// "Rename Control", whatever text inputs of its own it has.
TEST_F(SkinEditorLabels, EveryTypeOfTheSkinIsRenamedThroughItsEditMenu)
{
    std::map<std::string, AM_ViewControl*> firstOfType;
    forEachViewControl(viewMan().getRootView(),
                       [&](AM_ViewControl* c)
                       {
                           if (c->getTypeName() && c->isSavedToScript())
                               firstOfType.emplace(c->getTypeName(), c);
                       });
    ASSERT_GT(firstOfType.size(), 20u);
    for (const auto& [typeName, c] : firstOfType)
    {
        AM_MenuEntry entry;
        entry.command = AM_ControlEditCmd::kRename;
        entry.target = c;
        c->handleMenuCommand({0, 0}, AM_MenuType_EditMenu, 1, &entry);
        const std::string wanted = "Renamed " + typeName;
        ASSERT_NO_FATAL_FAILURE(type(wanted.c_str())) << typeName;
        EXPECT_EQ(c->getName(), wanted) << typeName;
    }
}

} // namespace
