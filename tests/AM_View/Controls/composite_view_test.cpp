// The composite view read from a skin script with its adjustment sliders
// bound by LISTENER lines: the sliders' travel, stepping with wrap, the
// summed adjustments against the graphic's own, copy, paste and reset with
// their undo steps, the menu's enabled entries, the fit of the drawn
// graphic and its picture.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_CompositeView.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/Controls/AM_View_Slider.h"
#include "AM_View/SkinEditorRig.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;

// A graphic of a fixed natural size that records where it is painted and
// fills that place with a colour.
class SizedGraphic : public AM_Graphic
{
public:
    // The size given here is the natural size the view has to fit into its bounds, and the name is
    // the text by which the tests find the graphic in the view's menu.
    SizedGraphic(AM_ViewMan* owner, const char* name, float w, float h) : AM_Graphic(owner, 0)
    {
        setName(name);
        setWidth(w);
        setHeight(h);
    }
    void paint(AM_Context* context, const AM_Rect& r, float value, float, float, AM_Colour*,
               AM_Colour*) override
    {
        // Recorded before the context is looked at, so a call with a null context still counts as
        // a paint. Both vectors grow together: entry i of one belongs to entry i of the other.
        painted.push_back(r);
        values.push_back(value);
        if (context)
        {
            context->setColour(0x3080E0FF);
            context->fillRect(r);
        }
    }
    std::vector<AM_Rect> painted;
    std::vector<float> values;
};

// The digit in a slider's name is the index of the adjustment it drives: s0 is bound to Exposure,
// index 0, and s3 to Hue, index 3. The bounds of cv, 128 by 128 at (10, 10), are relied on by the
// clicks at (20, 20) and by the drawing test's expected places.
const char* const kSkin = R"(
CONTROL type='Pane' name='Main' bounds='0 0 600 300' parent='root'
CONTROL type='CompositeView' name='cv' bounds='10 10 128 128' parent='Main'
CONTROL type='Slider' name='s0' bounds='200 10 24 100' parent='Main'
CONTROL type='Slider' name='s3' bounds='230 10 24 100' parent='Main'
CONTROL type='Label' name='other' bounds='260 10 24 100' parent='Main'
CONTROL type='Button On-Off' name='next' bounds='300 10 24 12' parent='Main'
LISTENER control='cv' port='Exposure' listento='s0' extport='Slider Value'
LISTENER control='cv' port='Hue' listento='s3' extport='Slider Value'
)";

class CompositeViewTest : public qxr_test::SkinEditorRig
{
protected:
    void SetUp() override
    {
        // The controls are installed before the rig is set up and before the skin is parsed, since
        // the skin names its controls by type.
        AM_View_Controls::install();
        SkinEditorRig::SetUp();
        // The copied adjustments are static, so they outlive a test's view. Without this a copy
        // made in one test would leave Paste enabled in the next, where the menu test expects it
        // disabled.
        AM_CompositeView::clearCopiedAdjustments();
        // The order matters: stepping goes through the graphics as they were added, so the wrap
        // from graphics[0] back to graphics[2] depends on it.
        for (const char* name : {"g1", "g2", "g3"})
        {
            auto* graphic = new SizedGraphic(&viewMan(), name, 200, 100);
            viewMan().addGraphic(graphic);
            graphics.push_back(graphic);
        }
        parse(kSkin);
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
    }
    // The cast is dereferenced at once, so the name has to be that of a CompositeView in kSkin;
    // the same holds below for sliders.
    AM_CompositeView& view() { return *dynamic_cast<AM_CompositeView*>(control("cv")); }
    AM_View_Slider& slider(const char* name)
    {
        return *dynamic_cast<AM_View_Slider*>(control(name));
    }
    // The user moves a slider.
    void move(const char* name, float v) { slider(name).changeParameterValue(0, &v); }
    // The menu opened by a context press on the view, and the entry chosen.
    const qxr_test::MenuViewMan::Shown& menu(const char* choice = nullptr)
    {
        // The choice is queued before the press, because the menu opens and is answered within
        // mouseDown. Without a choice nothing is queued and the menu is there just to be
        // inspected.
        if (choice)
            menus().choices.emplace_back(choice);
        // Button 2 opens the menu, while button 0 at the same point steps to the next graphic.
        view().mouseDown({20, 20}, 2);
        return menus().lastMenu();
    }

    std::vector<SizedGraphic*> graphics;
};

TEST_F(CompositeViewTest, SyncedSlidersTakeTheTravelOfTheirAdjustment)
{
    // Setting the graphic also syncs the bound sliders; the travel checked on s0 and s3 at the end
    // comes from this call.
    view().setEditGraphic(graphics[0]);
    const auto& setups = AM_CompositeView::sliderSetups();
    EXPECT_EQ(setups[0].minimum, -12.0f);
    EXPECT_EQ(setups[0].maximum, 12.0f);
    EXPECT_FLOAT_EQ(setups[0].step, 0.01f);
    const struct
    {
        int n;
        float minimum, maximum, step;
    } table[] = {{0, -12, 12, 0.01f}, {1, -50, 50, 1},   {2, -2, 2, 0.01f},
                 {3, 0, 360, 1},      {4, -100, 100, 1}, {5, -100, 100, 1}};
    for (const auto& row : table)
    {
        const auto& s = setups[static_cast<size_t>(row.n)];
        EXPECT_EQ(s.minimum, row.minimum) << row.n;
        EXPECT_EQ(s.maximum, row.maximum) << row.n;
        EXPECT_FLOAT_EQ(s.step, row.step) << row.n;
        EXPECT_EQ(s.defaultValue, 0.0f) << row.n;
    }
    EXPECT_EQ(slider("s0").getMinimum(), -12.0f);
    EXPECT_EQ(slider("s0").getMaximum(), 12.0f);
    EXPECT_FLOAT_EQ(slider("s0").getStep(), 0.01f);
    // s3 is the second slider of the skin yet has the travel of row 3, 0 to 360: the setup is
    // picked by the port a slider is bound to, not by the slider's position.
    EXPECT_EQ(slider("s3").getMinimum(), 0.0f);
    EXPECT_EQ(slider("s3").getMaximum(), 360.0f);
}

TEST_F(CompositeViewTest, SteppingWrapsBothWaysAndLogsTheListenerPorts)
{
    // No graphic is set yet, so this covers the start from nothing as well as the step itself.
    view().nextGraphic();
    EXPECT_EQ(view().getEditGraphic(), graphics[0]) << "the first step shows the first graphic";
    view().previousGraphic();
    EXPECT_EQ(view().getEditGraphic(), graphics[2]) << "back from the first wraps to the last";
    view().nextGraphic();
    EXPECT_EQ(view().getEditGraphic(), graphics[0]) << "on from the last wraps to the first";

    LogCapture log;
    const float one = 1.0f;
    const float zero = 0.0f;
    view().listenerValueChanged(AM_CompositeView::kNextPort, &one);
    EXPECT_EQ(view().getEditGraphic(), graphics[1]);
    view().listenerValueChanged(AM_CompositeView::kPrevPort, &zero);
    EXPECT_EQ(view().getEditGraphic(), graphics[1]) << "a zero value does not step";
    view().listenerValueChanged(AM_CompositeView::kPrevPort, &one);
    EXPECT_EQ(view().getEditGraphic(), graphics[0]);
    EXPECT_TRUE(log.contains("AM_CompositeView::listenerValueChanged 1 1.00"));
    EXPECT_TRUE(log.contains("NEXT Graphic"));
    EXPECT_TRUE(log.contains("PREVIOUS Graphic"));

    // Keys and clicks step too.
    EXPECT_TRUE(view().requestValueEntry(AM_CompositeView::kKeyRight, 0));
    EXPECT_EQ(view().getEditGraphic(), graphics[1]);
    EXPECT_TRUE(view().requestValueEntry(AM_CompositeView::kKeyLeft, 0));
    EXPECT_EQ(view().getEditGraphic(), graphics[0]);
    // A plain click steps forwards, here from g1 to g2.
    view().mouseDown({20, 20}, 0);
    EXPECT_EQ(view().getEditGraphic(), graphics[1]);
}

TEST_F(CompositeViewTest, SlidersShowTheSumOverParentsWhileEditsWriteTheOwnValue)
{
    auto* parent = graphics[0];
    auto* child = new SizedGraphic(&viewMan(), "frame", 50, 50);
    parent->add(child);
    // getAdjustment returns the sum over the parents while setAdjustment writes the graphic's own
    // share: 2 on the parent and 0.5 on the child read as 2.5 from the child.
    parent->setAdjustment(0, 2.0f);
    child->setAdjustment(0, 0.5f);
    view().setEditGraphic(child);
    EXPECT_FLOAT_EQ(slider("s0").getSliderValue(), 2.5f);
    // Had the sync written the slider's 2.5 back as the child's own value, the sum would now read
    // 4.5.
    EXPECT_FLOAT_EQ(child->getAdjustment(0), 2.5f) << "the sync did not write back";

    move("s0", 3.0f);
    EXPECT_FLOAT_EQ(child->getAdjustment(0), 5.0f) << "own 3 plus the parent's 2";
    EXPECT_EQ(parent->getAdjustment(0), 2.0f);

    // Copy takes the sums, paste writes them as another graphic's own.
    menu("Copy Adjustments");
    ASSERT_TRUE(AM_CompositeView::hasCopiedAdjustments());
    EXPECT_FLOAT_EQ(AM_CompositeView::copiedAdjustments()[0], 5.0f);
    // g3 has no parent here, so the pasted 5 is both its own value and its sum.
    view().setEditGraphic(graphics[2]);
    menu("Paste Adjustments");
    EXPECT_FLOAT_EQ(graphics[2]->getAdjustment(0), 5.0f);
    EXPECT_FLOAT_EQ(slider("s0").getSliderValue(), 5.0f);
    menu("Reset Adjustments");
    EXPECT_FALSE(graphics[2]->hasAdjustments());
    EXPECT_EQ(slider("s0").getSliderValue(), 0.0f);
}

TEST_F(CompositeViewTest, MenuEntriesAreEnabledOnlyWhenTheyCanAct)
{
    // Opened before any graphic is set; the entry g1 shows that a graphic can still be picked from
    // it.
    const auto& empty = menu();
    EXPECT_FALSE(empty.has("Copy Adjustments")) << "no graphic: only the graphics menus";
    EXPECT_TRUE(empty.has("g1"));

    view().setEditGraphic(graphics[0]);
    const uint32_t disabled = AM_Menu::Flag::kDisabled;
    const auto& plain = menu();
    EXPECT_NE(plain.flagsOf("Copy Adjustments") & disabled, 0u) << "no adjustments to copy";
    EXPECT_NE(plain.flagsOf("Reset Adjustments") & disabled, 0u);
    EXPECT_NE(plain.flagsOf("Paste Adjustments") & disabled, 0u) << "nothing copied yet";

    // One adjustment other than zero is enough to enable Copy. Paste follows once the copy on the
    // next line has been made, so the menu is opened again to read the new flags.
    graphics[0]->setAdjustment(3, 90.0f);
    menu("Copy Adjustments");
    const auto& adjusted = menu();
    EXPECT_EQ(adjusted.flagsOf("Copy Adjustments") & disabled, 0u);
    EXPECT_EQ(adjusted.flagsOf("Paste Adjustments") & disabled, 0u);

    LogCapture log;
    menu("g3");
    EXPECT_EQ(view().getEditGraphic(), graphics[2]);
    EXPECT_TRUE(log.contains("setting EditGraphic: g3"));
    EXPECT_EQ(slider("s3").getSliderValue(), 0.0f);

    menu("Copy Graphic");
    EXPECT_EQ(viewMan().getCopiedGraphic(), graphics[2]);
    // Moves away from g3 first, so that Edit Copied has a visible change to make.
    view().setEditGraphic(graphics[0]);
    menu("Edit Copied");
    EXPECT_EQ(view().getEditGraphic(), graphics[2]);
}

// Paste and reset write a graphic's six adjustments of the skin: each is
// one step that undo takes back and redo brings again, with the sliders
// showing what is given back; those and the sliders' edits are unsaved
// changes of the skin.
TEST_F(CompositeViewTest, PasteAndResetAreUndoStepsAndAdjustmentsAreUnsavedEdits)
{
    auto* parent = graphics[0];
    auto* frame = new SizedGraphic(&viewMan(), "frame", 50, 50);
    parent->add(frame);
    parent->setAdjustment(3, 40.0f);
    // Two cases: g2 has no parent, so its values are its own, while frame lies under g1, whose 40
    // is added to whatever frame holds itself.
    for (AM_Graphic* edited :
         {static_cast<AM_Graphic*>(graphics[1]), static_cast<AM_Graphic*>(frame)})
    {
        SCOPED_TRACE(edited->getName());
        view().setEditGraphic(edited);
        // Cleared before each edit under test, as the flag would otherwise still be set by an
        // earlier one.
        viewMan().setUnsavedEdits(false);
        move("s3", 90.0f);
        EXPECT_TRUE(viewMan().hasUnsavedEdits()) << "a slider's edit";
        // The sum after the move: 90 for g2, and 90 + 40 = 130 for frame.
        const float shown = edited->getAdjustment(3);
        // g3 is the source of the copy. Its values differ from the edited graphic's at index 0 and
        // index 3, so a paste changes both.
        graphics[2]->setAdjustment(0, 1.5f);
        view().setEditGraphic(graphics[2]);
        menu("Copy Adjustments");
        view().setEditGraphic(edited);

        viewMan().setUnsavedEdits(false);
        menu("Reset Adjustments");
        EXPECT_TRUE(viewMan().hasUnsavedEdits());
        // Reset clears the graphic's own values and leaves the parent's, so frame falls back to 40
        // and not to 0.
        EXPECT_FLOAT_EQ(edited->getAdjustment(3), edited == frame ? 40.0f : 0.0f);
        viewMan().undo();
        EXPECT_FLOAT_EQ(edited->getAdjustment(3), shown) << "undo gives the reset values back";
        EXPECT_FLOAT_EQ(slider("s3").getSliderValue(), shown);
        viewMan().redo();
        EXPECT_FLOAT_EQ(edited->getAdjustment(3), edited == frame ? 40.0f : 0.0f);
        EXPECT_FLOAT_EQ(slider("s3").getSliderValue(), edited->getAdjustment(3));
        // Takes the redone reset back, so the paste starts from the slider's edit; the check after
        // the paste's undo expects that value, not the reset one.
        viewMan().undo();

        menu("Paste Adjustments");
        EXPECT_FLOAT_EQ(edited->getAdjustment(0), 1.5f);
        viewMan().undo();
        EXPECT_FLOAT_EQ(edited->getAdjustment(0), 0.0f) << "undo takes the paste back";
        EXPECT_FLOAT_EQ(edited->getAdjustment(3), shown);
        EXPECT_FLOAT_EQ(slider("s0").getSliderValue(), 0.0f);
        graphics[2]->setAdjustment(0, 0.0f);
    }
}

TEST_F(CompositeViewTest, WithoutAGraphicAdjustmentsAndCommandsChangeNothing)
{
    const float v = 4.0f;
    // The port takes the value without a graphic to write it to, and none of the graphics in the
    // list may pick it up.
    view().listenerValueChanged(AM_CompositeView::kFirstAdjustmentPort, &v);
    for (auto* graphic : graphics)
        EXPECT_FALSE(graphic->hasAdjustments());
    view().syncAdjustmentSliders();
    EXPECT_EQ(slider("s0").getSliderValue(), 0.0f) << "the default without a graphic";
}

TEST_F(CompositeViewTest, TheGraphicIsShrunkToFitAndNeverEnlarged)
{
    // Sizes are rounded before centring. 300 by 200 at width 128 is 85.33 high, rounded to 85; the
    // 43 left over give 21.5 above, rounded to 22. Centring the unrounded height would give 21.
    const struct
    {
        AM_Rect bounds;
        float w, h;
        AM_Rect expected;
    } table[] = {
        {{10, 20, 128, 128}, 200, 100, {10, 52, 128, 64}}, // wider: to the width
        {{0, 0, 128, 128}, 100, 300, {43, 0, 43, 128}},    // taller: to the height
        {{0, 0, 128, 128}, 300, 200, {0, 22, 128, 85}},    // width, then still fits
        {{0, 0, 128, 128}, 40, 20, {44, 54, 40, 20}},      // smaller: centred as it is
        {{0, 0, 100, 50}, 400, 400, {25, 0, 50, 50}},      // width first, then height
    };
    for (const auto& row : table)
    {
        const AM_Rect r = AM_CompositeView::fitRect(row.bounds, row.w, row.h);
        EXPECT_EQ(r.x, row.expected.x) << row.w << "x" << row.h;
        EXPECT_EQ(r.y, row.expected.y) << row.w << "x" << row.h;
        EXPECT_EQ(r.w, row.expected.w) << row.w << "x" << row.h;
        EXPECT_EQ(r.h, row.expected.h) << row.w << "x" << row.h;
    }
}

TEST_F(CompositeViewTest, DrawsTheGreyBackgroundAndTheFittedGraphicAtTheFrame)
{
    view().setEditGraphic(graphics[0]);
    const float grey = 0.25f;
    const float frame = 0.75f;
    view().listenerValueChanged(AM_CompositeView::kBackgroundPort, &grey);
    view().listenerValueChanged(AM_CompositeView::kValuePort, &frame);
    // Large enough for the whole view, whose bounds end at 138 both ways.
    AM_AGG_Context context(160, 160);
    view().draw(&context);
    // An assertion that stops the test, because the entries at index 0 are read next.
    ASSERT_EQ(graphics[0]->painted.size(), 1u);
    const AM_Rect at = graphics[0]->painted[0];
    EXPECT_EQ(at.x, 10.0f);
    EXPECT_EQ(at.y, 42.0f) << "200 by 100 in 128 by 128 at (10, 10) is drawn at y + 32";
    EXPECT_EQ(at.w, 128.0f);
    EXPECT_EQ(at.h, 64.0f);
    EXPECT_EQ(graphics[0]->values[0], 0.75f);
    // Pixel (12, 12) lies inside the view's bounds but above the graphic, which starts at y 42, so
    // it shows the background alone. The offset counts 160 pixels a row at 4 bytes each.
    const uint8_t* corner = context.getPixels() + static_cast<ptrdiff_t>(12 * 160 + 12) * 4;
    // 0.25 of 255 is 63.75; the tolerance of 1 allows for either way of rounding.
    EXPECT_NEAR(corner[2], 64, 1) << "the grey level fills the bounds";
    EXPECT_EQ(corner[3], 255);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/composite_view.png",
                                   context.getPixels(), 160, 160));
}

} // namespace
