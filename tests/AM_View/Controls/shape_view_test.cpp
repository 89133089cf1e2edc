// The shape view read from a skin script: its layout, the property strip
// and its drag, the create, select and colour menus over real shapes and
// skin colours, the colour views it drives (real colour views answering
// back), the preview size, and its drawing.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_ShapeDials.h"
#include "AM_View/AM_ShapePanels.h"
#include "AM_View/Controls/AM_View_ColourView.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/Controls/AM_View_ShapeView.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/SkinEditorRig.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using qxr_test::LogCapture;

const char* const kSkin = R"(
COLOUR name='Sky' rgba='3080e0ff'
COLOUR name='Sun' rgba='f0c020ff'
CONTROL type='Pane' name='Main' bounds='0 0 600 300' parent='root'
CONTROL type='ShapeEditView' name='sv' bounds='10 10 300 100' parent='Main'
CONTROL type='ColourView' name='*i*Col_Co1' bounds='400 10 40 40' parent='Main'
)";

class ShapeViewTest : public qxr_test::SkinEditorRig
{
protected:
    void SetUp() override
    {
        AM_View_Controls::install();
        SkinEditorRig::SetUp();
        parse(kSkin);
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
    }
    AM_View_ShapeView& view() { return *dynamic_cast<AM_View_ShapeView*>(control("sv")); }
    AM_View_ColourView& colourView()
    {
        return *dynamic_cast<AM_View_ColourView*>(control("*i*Col_Co1"));
    }
    // A press outside the strip opens the menu; the entry of the text is
    // chosen.
    const qxr_test::MenuViewMan::Shown& menu(const char* choice = nullptr)
    {
        if (choice)
            menus().choices.emplace_back(choice);
        view().mouseDown({20, 20}, 0);
        return menus().lastMenu();
    }
    qxr_test::FontsFolder fonts;
    AM_RoundRect& newRoundedRect()
    {
        menu("Rounded Rect");
        return *dynamic_cast<AM_RoundRect*>(view().getShape());
    }
};

TEST(ShapeViewLayout, SquaresMarginsAndStripFollowTheBounds)
{
    const struct
    {
        AM_Rect bounds;
        float side, margin;
    } table[] = {{{0, 0, 300, 100}, 84, 108}, {{5, 7, 100, 200}, 100, 0}, {{0, 0, 40, 10}, 0, 20}};
    for (const auto& row : table)
    {
        const auto layout = AM_View_ShapeView::layoutFor(row.bounds);
        EXPECT_EQ(layout.side, row.side) << row.bounds.w;
        EXPECT_EQ(layout.margin, row.margin) << row.bounds.w;
        EXPECT_EQ(layout.left.x, row.bounds.x);
        EXPECT_EQ(layout.middle.x, row.bounds.x + row.margin);
        EXPECT_EQ(layout.right.x, row.bounds.x + 2 * row.margin);
        EXPECT_EQ(layout.strip.y, row.bounds.y + row.bounds.h - 16);
        EXPECT_EQ(layout.strip.w, row.bounds.w);
        EXPECT_EQ(layout.strip.h, 16);
    }
}

TEST(ShapeViewLayout, StripCellsAndPreviewSizes)
{
    const AM_Rect strip = {10, 94, 300, 16};
    const struct
    {
        float x;
        int32_t count, cell;
    } cells[] = {{10, 3, 0},  {109, 3, 0}, {110, 3, 1}, {309, 3, 2},
                 {310, 3, 2}, {0, 3, 0},   {160, 1, 0}, {160, 0, -1}};
    for (const auto& row : cells)
        EXPECT_EQ(AM_View_ShapeView::propertyIndexAt(strip, row.x, row.count), row.cell)
            << row.x << " of " << row.count;
    EXPECT_EQ(AM_View_ShapeView::previewSize(84, 1.0f), 84.0f);
    EXPECT_EQ(AM_View_ShapeView::previewSize(84, 0.0f), 17.0f) << "one fifth, rounded";
    EXPECT_EQ(AM_View_ShapeView::previewSize(84, 0.5f), 50.0f);
}

TEST_F(ShapeViewTest, CreateNewOffersTheEightKindsInOrder)
{
    const auto& shown = menu();
    const struct
    {
        const char* text;
        int32_t command;
    } table[] = {{"Circ Shape", 0x10005},     {"Ticks", 0x70005},        {"Rot Triangle", 0x20005},
                 {"Star Shape", 0x60005},     {"Rounded Rect", 0x30005}, {"Lolli Rect", 0x40005},
                 {"Captioned Rect", 0x50005}, {"Hexrect", 0x80005}};
    int32_t previous = -1;
    for (const auto& row : table)
    {
        const int32_t at = shown.find(row.text);
        ASSERT_GE(at, 0) << row.text;
        EXPECT_GT(at, previous) << row.text << " keeps its place";
        EXPECT_EQ(shown.entries[static_cast<size_t>(at)].command, row.command) << row.text;
        previous = at;
    }
    EXPECT_TRUE(shown.has("create new"));
    EXPECT_TRUE(shown.has("select shape"));
    EXPECT_EQ(shown.flagsOf("prefer native drawing") & 0x40000u, 0u);
}

TEST_F(ShapeViewTest, CreatedShapesAreNumberedSavedAndShown)
{
    AM_RoundRect& first = newRoundedRect();
    AM_RoundRect& second = newRoundedRect();
    EXPECT_NE(std::string(first.getName()), second.getName());
    EXPECT_EQ(std::string(first.getName()).rfind("Rounded Rect ", 0), 0u) << first.getName();
    EXPECT_EQ(viewMan().findGraphic(first.getName()), &first);
    EXPECT_TRUE(first.isEditable());
    EXPECT_TRUE(first.isSavedToScript());
    EXPECT_EQ(view().getPropertyCount(), 2);
    EXPECT_NE(written().find(second.getName()), std::string::npos) << "the skin writes it";

    // "select shape" lists the skin's shapes, nothing else.
    const auto& shown = menu(first.getName());
    EXPECT_TRUE(shown.has(second.getName()));
    EXPECT_EQ(view().getShape(), &first);
}

TEST_F(ShapeViewTest, DraggingUpInTheStripRaisesTheSelectedProperty)
{
    AM_RoundRect& shape = newRoundedRect();
    const float before = shape.radius;
    // Cell 1 of 2 ("radius") lies in the right half of the strip.
    EXPECT_TRUE(view().mouseDown({250, 100}, 0));
    EXPECT_EQ(view().getSelectedProperty(), 1);
    EXPECT_EQ(shape.radius, before) << "the press only shows the value";
    view().mouseDrag({250, 90}, 0);
    EXPECT_NEAR(shape.radius, before + 0.10f, 1e-5);
    view().mouseUp({250, 95}, 0);
    EXPECT_NEAR(shape.radius, before + 0.05f, 1e-5) << "the release drags a last time";
    EXPECT_EQ(shape.border, 0.1f);

    // A press outside the strip clears the selection; drags do nothing.
    view().mouseDown({20, 20}, 0);
    EXPECT_EQ(view().getSelectedProperty(), -1);
    view().mouseDrag({20, 0}, 0);
    EXPECT_NEAR(shape.radius, before + 0.05f, 1e-5);
}

TEST_F(ShapeViewTest, ColourMenusAndColourViewsSetTheShapesSlots)
{
    AM_RoundRect& shape = newRoundedRect();
    AM_Colour* sky = viewMan().findColour("Sky");
    AM_Colour* sun = viewMan().findColour("Sun");
    LogCapture log;
    const auto& shown = menu("Sky");
    EXPECT_TRUE(shown.has(shape.getName())) << "the submenu titled with the shape";
    EXPECT_TRUE(shown.has("colour 1"));
    EXPECT_TRUE(shown.has("colour 2"));
    EXPECT_FALSE(shown.has("colour 3")) << "a rounded rect has two colours";
    EXPECT_TRUE(shown.has("no colour"));
    EXPECT_TRUE(log.contains("reply from Sky"));
    EXPECT_EQ(shape.getColour(0), sky);
    // The choice told the colour views: the first shows the shape's colour
    // and has the shape view as its asker; the missing ones are logged.
    EXPECT_TRUE(log.contains("no colour view *i*Col_Co2"));
    EXPECT_TRUE(log.contains("setting colour for shape c #0"));
    EXPECT_EQ(colourView().getEditColour(), sky);
    EXPECT_EQ(colourView().getRequester(), &view());
    EXPECT_EQ(colourView().getRequesterValue(), 0);

    // Choosing in the colour view answers the shape view (message 108).
    menus().choices.emplace_back("Sun");
    colourView().mouseDown({410, 20}, 2);
    EXPECT_EQ(shape.getColour(0), sun);

    // Colour indexes beyond the shape's colours are ignored.
    view().receiveMessage(&colourView(), AM_ColourViewMsg::kColourChosen, 5, sky);
    EXPECT_EQ(shape.getColour(1), nullptr);
}

// What the lab changes is skin data: a new shape, a dragged number and a
// colour given to a slot are offered for saving ("save changes" in the
// skin editor's root menu); picking a shape to look at is not.
TEST_F(ShapeViewTest, ShapeEditsAreOfferedForSaving)
{
    AM_RoundRect& shape = newRoundedRect();
    EXPECT_TRUE(viewMan().hasUnsavedEdits()) << "a new shape";
    viewMan().setUnsavedEdits(false);
    menu(shape.getName());
    EXPECT_FALSE(viewMan().hasUnsavedEdits()) << "only picked";
    view().mouseDown({250, 100}, 0);
    view().mouseUp({250, 100}, 0);
    EXPECT_FALSE(viewMan().hasUnsavedEdits()) << "a press without a drag changes nothing";
    view().mouseDown({250, 100}, 0);
    view().mouseDrag({250, 90}, 0);
    view().mouseUp({250, 90}, 0);
    EXPECT_TRUE(viewMan().hasUnsavedEdits()) << "a dragged number";
    viewMan().setUnsavedEdits(false);
    menu("Sky");
    EXPECT_TRUE(viewMan().hasUnsavedEdits()) << "a colour from the menu";
    viewMan().setUnsavedEdits(false);
    menus().choices.emplace_back("Sun");
    colourView().mouseDown({410, 20}, 2);
    ASSERT_EQ(shape.getColour(0), viewMan().findColour("Sun"));
    EXPECT_TRUE(viewMan().hasUnsavedEdits()) << "a colour from a colour view";
}

// Each edit of the lab is one step of the skin editor's history: a whole
// drag in the strip, a colour from the menu, a colour from a colour view.
// Undo gives the shape its numbers and colours back, and the colour views
// show the colours given back; redo makes the edit again.
TEST_F(ShapeViewTest, UndoTakesBackEachEditOfTheShape)
{
    viewMan().setEditMode(true);
    AM_RoundRect& shape = newRoundedRect();
    AM_Colour* sky = viewMan().findColour("Sky");
    AM_Colour* sun = viewMan().findColour("Sun");
    const float before = shape.radius;
    view().mouseDown({250, 100}, 0);
    view().mouseDrag({250, 90}, 0);
    view().mouseDrag({250, 80}, 0);
    view().mouseUp({250, 80}, 0);
    const float dragged = shape.radius;
    ASSERT_NEAR(dragged, before + 0.2f, 1e-5);
    menu("Sky");
    ASSERT_EQ(shape.getColour(0), sky);
    menus().choices.emplace_back("Sun");
    colourView().mouseDown({410, 20}, 2);
    ASSERT_EQ(shape.getColour(0), sun);

    viewMan().undo();
    EXPECT_EQ(shape.getColour(0), sky) << "the colour view's choice";
    EXPECT_EQ(colourView().getEditColour(), sky);
    EXPECT_NEAR(shape.radius, dragged, 1e-6);
    viewMan().undo();
    EXPECT_EQ(shape.getColour(0), nullptr) << "the menu's choice";
    EXPECT_NEAR(shape.radius, dragged, 1e-6);
    viewMan().setUnsavedEdits(false);
    viewMan().undo();
    EXPECT_EQ(shape.radius, before) << "the whole drag at once";
    EXPECT_TRUE(viewMan().hasUnsavedEdits()) << "the skin differs from its file";

    viewMan().redo();
    EXPECT_NEAR(shape.radius, dragged, 1e-6);
    viewMan().redo();
    viewMan().redo();
    EXPECT_EQ(shape.getColour(0), sun);
    EXPECT_EQ(colourView().getEditColour(), sun);

    // A press without a drag adds no step: undo takes back the colour.
    view().mouseDown({250, 100}, 0);
    view().mouseUp({250, 100}, 0);
    viewMan().undo();
    EXPECT_EQ(shape.getColour(0), sky);
    EXPECT_NEAR(shape.radius, dragged, 1e-6);

    // A kind described by its properties: numTicks is cell 2 of 10.
    menu("Ticks");
    auto* ring = dynamic_cast<AM_ShapeTickRing*>(view().getShape());
    ASSERT_NE(ring, nullptr);
    view().mouseDown({85, 100}, 0);
    view().mouseUp({85, 90}, 0);
    ASSERT_EQ(ring->numTicks, 15.0f);
    viewMan().undo();
    EXPECT_EQ(ring->numTicks, 5.0f);
}

// At the editor's scales the off-screen picture is drawn at the window's
// resolution: the previews look as they do drawn straight into the window,
// not a picture of the lab at 100 % blown up, nor resampled by the half
// pixel a lab of odd size has at 150 %.
TEST_F(ShapeViewTest, ThePictureIsDrawnAtTheEditorsScale)
{
    AM_RoundRect& shape = newRoundedRect();
    shape.setColour(0, viewMan().findColour("Sky"));
    shape.setColour(1, viewMan().findColour("Sun"));
    shape.border = 0.04f; // a border of 1 unit, which blurs when blown up
    for (const AM_Rect bounds : {AM_Rect{10, 10, 300, 100}, AM_Rect{10, 10, 301, 101}})
        for (const float scale : {1.0f, 1.5f, 2.0f})
        {
            view().setRectDirect(bounds);
            const int w = static_cast<int>(320 * scale), h = static_cast<int>(120 * scale);
            AM_AGG_Context native(w, h), picture(w, h);
            native.setScale(scale, static_cast<float>(w), static_cast<float>(h));
            picture.setScale(scale, static_cast<float>(w), static_cast<float>(h));
            menu("prefer native drawing");
            ASSERT_TRUE(view().prefersNativeDrawing());
            view().draw(&native);
            menu("prefer native drawing");
            ASSERT_FALSE(view().prefersNativeDrawing());
            view().draw(&picture);
            // The three previews, above the strip of property names.
            int differing = 0, covered = 0;
            for (int y = static_cast<int>(12 * scale); y < static_cast<int>(92 * scale); ++y)
                for (int x = static_cast<int>(12 * scale); x < static_cast<int>(308 * scale); ++x)
                {
                    const uint8_t* a = native.getPixels() + (static_cast<ptrdiff_t>(y) * w + x) * 4;
                    const uint8_t* b =
                        picture.getPixels() + (static_cast<ptrdiff_t>(y) * w + x) * 4;
                    covered += a[3] > 0;
                    for (int k = 0; k < 4; ++k)
                        if (std::abs(a[k] - b[k]) > 8)
                        {
                            ++differing;
                            break;
                        }
                }
            EXPECT_GT(covered, 1000) << scale;
            EXPECT_LT(differing, covered / 200) << "at " << scale << " over " << bounds.w;
            if (scale == 2.0f)
            {
                EXPECT_TRUE(
                    qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/shape_view_200.png",
                                       picture.getPixels(), w, h));
            }
        }
}

TEST_F(ShapeViewTest, PreviewListenersSizeTheShape)
{
    AM_RoundRect& shape = newRoundedRect();
    const float one = 1.0f;
    const float none = 0.0f;
    viewMan().setUnsavedEdits(false);
    view().listenerValueChanged(AM_View_ShapeView::kPreviewWidthPort, &one);
    view().listenerValueChanged(AM_View_ShapeView::kPreviewHeightPort, &none);
    EXPECT_EQ(shape.getWidth(), 84.0f);
    EXPECT_EQ(shape.getHeight(), 17.0f);
    // The skin saves the size, so it is offered for saving; the same size
    // again, or the preview's state, changes nothing to save.
    EXPECT_TRUE(viewMan().hasUnsavedEdits());
    viewMan().setUnsavedEdits(false);
    view().listenerValueChanged(AM_View_ShapeView::kPreviewWidthPort, &one);
    const float state = 0.5f;
    view().listenerValueChanged(AM_View_ShapeView::kValuePort, &state);
    EXPECT_EQ(view().getPreviewState(), 0.5f);
    EXPECT_FALSE(viewMan().hasUnsavedEdits());
}

TEST_F(ShapeViewTest, DrawsThePlaceholderTextThenThePreviewsAndPropertyNames)
{
    menu("prefer native drawing");
    ASSERT_TRUE(view().prefersNativeDrawing());
    qxr_test::MeasuringContext direct(600, 300);
    view().draw(&direct);
    ASSERT_EQ(direct.drawn.size(), 1u);
    EXPECT_EQ(direct.drawn[0], "no shape selected");

    AM_RoundRect& shape = newRoundedRect();
    shape.setColour(0, viewMan().findColour("Sky"));
    shape.setColour(1, viewMan().findColour("Sun"));
    direct.drawn.clear();
    view().draw(&direct);
    EXPECT_EQ(direct.drawn, (std::vector<std::string>{"border", "radius"}));

    menu("prefer native drawing");
    auto* slate = new AM_Colour(&viewMan(), "Slate", 0x202830FF);
    viewMan().addColour(slate);
    view().setColour(slate, 0);
    const float half = 0.5f;
    view().listenerValueChanged(AM_View_ShapeView::kPreviewWidthPort, &half);
    view().listenerValueChanged(AM_View_ShapeView::kPreviewHeightPort, &half);
    AM_AGG_Context context(320, 120);
    context.setFontFolder(fonts.path);
    view().draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/shape_view.png",
                                   context.getPixels(), 320, 120));
    const uint8_t* inRightPreview =
        context.getPixels() + static_cast<ptrdiff_t>(50 * 320 + 10 + 216 + 42) * 4;
    EXPECT_GT(inRightPreview[3], 0) << "the off-screen picture was composited";

    view().draw(nullptr);
}

} // namespace
