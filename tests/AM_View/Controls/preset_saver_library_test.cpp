// The patch saver over the real patch library: a click opens the "Save
// Preset" dialog for the current preset, and a preset file dropped on it is
// loaded, while two files or a library that is not ready are refused.
#include "AM_View/AM_AGG_EditorDialog.h"
#include "AM_View/Controls/AM_View_PresetSaver.h"
#include "AM_View/Controls/PresetViewsRig.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
