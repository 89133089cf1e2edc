// Text antialiasing as the editor draws it: a caption drawn by the view
// manager's draw into its window drawing context, directly or through the
// buffer of a pane, carries grey levels (glyphs as outlines) unless the
// preference "AllViews" / "Text Antialiasing" says "NO", when it holds
// exactly its two colours.
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/ControlsRig.h"
#include "platform/AM_EditorWindow.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

class TextAntialiasing : public qxr_test::FakeEngineRig, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        open<AM_AGG_ViewMan>();
        nameProduct();
        editor().setWindowRect({0, 0, 400, 300});
        editor().windowAttached(&window);
        // Out of the skin editor's mode: no frames around the controls.
        pane->setEditMode(false);
        // The caption in the pane itself, or in a pane of its own that
        // paints its children into a buffer first.
        AM_ViewControl* parent = pane;
        if (GetParam())
        {
            parent = viewMan->createControl("Pane", &kCaption);
            parent->setEditMode(false);
            parent->setProperty("useOffscreen", 0, "YES");
            pane->addChild(parent, kAllLayers, false);
            parent->showForLayer(true, kAllLayers, false);
        }
        auto* caption = new AM_View_Label(viewMan.get(), kCaption);
        parent->addChild(caption, kAllLayers, false);
        caption->setText("Cutoff Frequency");
        caption->setFontSize(14.0f);
        caption->setEditMode(false);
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
};

TEST_P(TextAntialiasing, ACaptionHasGreyLevelsByDefaultAndTwoColoursWithThePreferenceOff)
{
    EXPECT_TRUE(editor().isTextAntialiased()) << "nothing stored: the default";
    EXPECT_GT(coloursOfCaption(), 2u) << "antialiased glyphs";

    ASSERT_TRUE(viewMan->setPreference("AllViews", "Text Antialiasing", "NO", 0, 1, false));
    EXPECT_FALSE(editor().isTextAntialiased());
    EXPECT_EQ(coloursOfCaption(), 2u) << "monochrome glyphs: background and ink";

    ASSERT_TRUE(viewMan->setPreference("AllViews", "Text Antialiasing", "YES", 0, 1, false));
    EXPECT_GT(coloursOfCaption(), 2u) << "switched back on at the next draw";
}

INSTANTIATE_TEST_SUITE_P(DirectAndBuffered, TextAntialiasing, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "InABufferedPane" : "InThePane"; });

} // namespace
