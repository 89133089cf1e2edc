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
        addCaption(*viewMan, pane);
    }
    void TearDown() override
    {
        if (other)
        {
            other->windowAttached(nullptr);
            other->beforeDelete();
            other.reset();
        }
        editor().windowAttached(nullptr);
        FakeEngineRig::TearDown();
    }
    // The caption in the pane itself, or in a pane of its own that paints
    // its children into a buffer first.
    void addCaption(AM_ViewMan& owner, AM_ViewControl* root)
    {
        AM_ViewControl* parent = root;
        if (GetParam())
        {
            parent = owner.createControl("Pane", &kCaption);
            parent->setEditMode(false);
            parent->setProperty("useOffscreen", 0, "YES");
            root->addChild(parent, kAllLayers, false);
            parent->showForLayer(true, kAllLayers, false);
        }
        auto* caption = new AM_View_Label(&owner, kCaption);
        parent->addChild(caption, kAllLayers, false);
        caption->setText("Cutoff Frequency");
        caption->setFontSize(14.0f);
        caption->setEditMode(false);
    }
    // The editor of a second instance of the product in this process, open
    // beside the first with the same caption, registered for the
    // preferences as an opening editor registers.
    AM_AGG_ViewMan& openOther()
    {
        other = std::make_unique<AM_AGG_ViewMan>(&otherProvider);
        other->registerControls();
        other->setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        auto* root = new qxr_test::TestPane(other.get(), {0, 0, 400, 300});
        other->addControl(root, nullptr);
        root->showForLayer(true, kAllLayers, false);
        root->setEditMode(false);
        addCaption(*other, root);
        other->setProductDescriptor(viewMan->getProductDescriptor());
        other->countEditorInRecord();
        other->setWindowRect({0, 0, 400, 300});
        other->windowAttached(&otherWindow);
        other->registerViewsPreferenceListeners();
        return *other;
    }
    AM_AGG_ViewMan& editor() { return static_cast<AM_AGG_ViewMan&>(*viewMan); }
    // The distinct pixels of the caption after a draw of it alone.
    size_t coloursOfCaption() { return coloursOfCaption(editor(), true); }
    // The distinct pixels of the caption in the editor's window; with draw
    // set after a draw of the caption alone, else as the window holds them.
    static size_t coloursOfCaption(AM_AGG_ViewMan& owner, bool draw)
    {
        AM_AGG_Context& context = *owner.getDrawingContext();
        if (draw)
        {
            context.clear();
            owner.draw(&kCaption);
        }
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
    qxr_test::FakeProvider otherProvider;
    AM_Platform::HeadlessEditorWindow otherWindow{400, 300};
    std::unique_ptr<AM_AGG_ViewMan> other;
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

// The user turns antialiasing off (and on again) in one editor: an editor
// of another instance open beside it shows its text with the new setting at
// once, not only where something happens to be drawn again later.
TEST_P(TextAntialiasing, AnotherOpenEditorRedrawsItsTextWhenTheSettingChanges)
{
    AM_AGG_ViewMan& beside = openOther();
    EXPECT_GT(coloursOfCaption(beside, true), 2u) << "antialiased glyphs";
    // Cleared before each change, the window holds only what the change
    // draws into it.
    AM_AGG_Context& pixels = *beside.getDrawingContext();

    pixels.clear();
    ASSERT_TRUE(viewMan->setUserPreference("AllViews", "Text Antialiasing", "NO", 0, 1));
    EXPECT_EQ(coloursOfCaption(beside, false), 2u) << "redrawn monochrome without another draw";
    pixels.clear();
    ASSERT_TRUE(viewMan->setUserPreference("AllViews", "Text Antialiasing", "YES", 0, 1));
    EXPECT_GT(coloursOfCaption(beside, false), 2u) << "redrawn antialiased again";
}

INSTANTIATE_TEST_SUITE_P(DirectAndBuffered, TextAntialiasing, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "InABufferedPane" : "InThePane"; });

} // namespace
