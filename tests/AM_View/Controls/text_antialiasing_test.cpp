// Text antialiasing as the editor draws it: a caption drawn by the view
// manager's draw into its window drawing context carries grey levels
// (glyphs as outlines) unless the preference "AllViews" / "Text
// Antialiasing" says "NO", when it holds exactly its two colours.
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/ControlsRig.h"
#include "platform/AM_EditorWindow.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

class TextAntialiasing : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        open<AM_AGG_ViewMan>();
        nameProduct();
        editor().setWindowRect({0, 0, 400, 300});
        editor().windowAttached(&window);
        caption = &add<AM_View_Label>(kCaption);
        caption->setText("Cutoff Frequency");
        caption->setFontSize(14.0f);
        // Out of the skin editor's mode: no frames around the controls.
        for (AM_ViewControl* control :
             {static_cast<AM_ViewControl*>(pane), static_cast<AM_ViewControl*>(caption)})
            control->setEditMode(false);
    }
    void TearDown() override
    {
        editor().windowAttached(nullptr);
        FakeEngineRig::TearDown();
    }
    AM_AGG_ViewMan& editor() { return static_cast<AM_AGG_ViewMan&>(*viewMan); }
    // The distinct pixels of the caption after a draw of it alone.
    size_t coloursOfCaption()
    {
        AM_AGG_Context& context = *editor().getDrawingContext();
        context.clear();
        editor().draw(&kCaption);
        std::set<uint32_t> colours;
        const uint8_t* pixels = context.getPixels();
        for (int y = 0; y < static_cast<int>(kCaption.h); ++y)
            for (int x = 0; x < static_cast<int>(kCaption.w); ++x)
            {
                const uint8_t* p = pixels + (static_cast<size_t>(y) * context.getStride() + x) * 4;
                colours.insert(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                               uint32_t(p[3]) << 24);
            }
        return colours.size();
    }

    static constexpr AM_Rect kCaption{0, 0, 160, 24};
    AM_Platform::HeadlessEditorWindow window{400, 300};
    AM_View_Label* caption = nullptr;
};

TEST_F(TextAntialiasing, ACaptionHasGreyLevelsByDefaultAndTwoColoursWithThePreferenceOff)
{
    EXPECT_TRUE(editor().isTextAntialiased()) << "nothing stored: the default";
    EXPECT_GT(coloursOfCaption(), 2u) << "antialiased glyphs";

    ASSERT_TRUE(viewMan->setPreference("AllViews", "Text Antialiasing", "NO", 0, 1, false));
    EXPECT_FALSE(editor().isTextAntialiased());
    EXPECT_EQ(coloursOfCaption(), 2u) << "monochrome glyphs: background and ink";

    ASSERT_TRUE(viewMan->setPreference("AllViews", "Text Antialiasing", "YES", 0, 1, false));
    EXPECT_GT(coloursOfCaption(), 2u) << "switched back on at the next draw";
}

} // namespace
