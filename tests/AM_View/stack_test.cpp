// Stack graphics: names, the order of layers, opacity, filter layers,
// selection and geometry, and the element lines written and read back,
// hostile ones among them.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_View_StackFilters.h"
#include "AM_View/AM_View_StackGraphic.h"
#include "GraphicsTestSupport.h"
#include "TestContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

using qxr_test::LogCapture;
using qxr_test::TestContext;
using Pixel = std::vector<int>;

// A graphic that fills its rectangle with one colour, at the paint's alpha.
class SolidGraphic : public AM_Graphic
{
public:
    // The colour is packed as red, green, blue, alpha from the highest byte down, so 0xFF0000FF is
    // opaque red and 0x0000FFFF opaque blue. The name matters as much as the colour: written image
    // lines refer to a graphic by it.
    SolidGraphic(AM_ViewMan* owner, const char* name, uint32_t rgba) : AM_Graphic(owner, 0)
    {
        setName(name);
        colour = rgba;
    }
    void paint(AM_Context* context, const AM_Rect& r, float, float, float alpha, AM_Colour*,
               AM_Colour*) override
    {
        // Kept so that a test can see the alpha a layer handed down, apart from what ended up in
        // the pixels. The start value of -1 cannot be mistaken for a real alpha and means that
        // paint has not run.
        lastAlpha = alpha;
        AM_Colour c(nullptr, "c", colour);
        context->setColour(c.red, c.green, c.blue, c.alpha * alpha);
        context->fillRect(r);
    }
    uint32_t colour;
    float lastAlpha = -1.0f;
};

// Returns the four bytes of a pixel in memory order, which is blue, green, red, alpha: opaque red
// reads as {0, 0, 255, 255}. The colour bytes are already scaled by alpha, so a blue faded to 126
// reads {126, 0, 0, 126}. x and y are device pixels and are not checked against the size.
Pixel at(const AM_Context& c, int x, int y)
{
    // The stride counts pixels, not bytes, so the factor 4 covers both the row offset and x. The
    // cast comes before the multiplication, which is then done in size_t.
    const uint8_t* p = c.getPixels() + (static_cast<size_t>(y) * c.getStride() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A view manager holding the graphics "Red" and "Blue" and one empty stack. The fixture deletes
// nothing itself. Tests build a tree with rootFolder and image, call prepareLayers for a frame and
// then paint or write the stack.
struct StackFixture
{
    StackFixture()
    {
        red = new SolidGraphic(&viewMan, "Red", 0xFF0000FFu);
        blue = new SolidGraphic(&viewMan, "Blue", 0x0000FFFFu);
        viewMan.addGraphic(red);
        viewMan.addGraphic(blue);
        stack = new AM_View_StackGraphic(&viewMan, 0);
        viewMan.addGraphic(stack);
    }
    // Makes an element that is in no tree yet; the caller places it with addChild or
    // insertElement. The bounds are x, y, width and height in units of the stack's frame.
    AM_View_StackImage* image(AM_Graphic* graphic, AM_Rect bounds)
    {
        auto* element = new AM_View_StackImage();
        element->setGraphic(graphic, nullptr);
        *element->getBounds() = bounds;
        return element;
    }
    // A blur layer of the given strength, first in a new root folder: it
    // works on the layers added after it.
    AM_View_StackFolder* rootBelowABlur(float percent)
    {
        auto* blur = new AM_View_StackBlur(&viewMan, 0);
        blur->blurPercent = percent;
        viewMan.addGraphic(blur);
        AM_View_StackFolder* root = rootFolder();
        // The bounds of one unit do not confine the filter: in the 16 × 8 test its smear is found
        // at x = 5 and x = 13.
        root->addChild(image(blur, {0, 0, 1, 1}));
        return root;
    }
    // Relies on the stack being empty, where the inserted element becomes the root. With an
    // element selected, insertElement would place the folder in front of that one instead.
    AM_View_StackFolder* rootFolder()
    {
        auto* root = new AM_View_StackFolder();
        root->setName("Root");
        stack->insertElement(root);
        return root;
    }

    AM_ViewMan viewMan;
    SolidGraphic* red;
    SolidGraphic* blue;
    AM_View_StackGraphic* stack;
};

// The number is taken at construction, by looking at the stacks the manager holds. So each stack
// is added before the next is made, while the third, which is never added, still gets "Stack 3".
TEST(Stacks, ANewStackTakesTheFirstFreeNumber)
{
    AM_ViewMan viewMan;
    auto* one = new AM_View_StackGraphic(&viewMan, 0);
    viewMan.addGraphic(one);
    auto* two = new AM_View_StackGraphic(&viewMan, 0);
    viewMan.addGraphic(two);
    AM_View_StackGraphic three(&viewMan, 0);
    EXPECT_STREQ(one->getName(), "Stack 1");
    EXPECT_STREQ(two->getName(), "Stack 2");
    EXPECT_STREQ(three.getName(), "Stack 3");
    EXPECT_STREQ(three.getTypeName(), "stack");
    EXPECT_EQ(three.getGraphicKind(), 3);
    EXPECT_EQ(three.getPathId(), 8);
}

// The first child is the topmost. Red covers x 0 to 9 and blue 5 to 14, so x = 7 lies in both, x =
// 12 in blue alone and x = 17 in neither, where the target stays transparent.
TEST(Stacks, EarlierSiblingsCoverLaterOnes)
{
    StackFixture f;
    AM_View_StackFolder* root = f.rootFolder();
    root->addChild(f.image(f.red, {0, 0, 10, 10}));  // A, first
    root->addChild(f.image(f.blue, {5, 0, 10, 10})); // B, drawn first
    // The frame has the size of the rectangle painted below, so one unit of the stack falls on one
    // pixel and the samples can be read straight from the bounds.
    f.stack->prepareLayers({0, 0, 20, 10});
    TestContext target(20, 10);
    f.stack->paint(&target, {0, 0, 20, 10}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    EXPECT_EQ(at(target, 7, 5), (Pixel{0, 0, 255, 255}));  // red over blue
    EXPECT_EQ(at(target, 12, 5), (Pixel{255, 0, 0, 255})); // blue alone
    EXPECT_EQ(at(target, 17, 5), (Pixel{0, 0, 0, 0}));
}

// The two kinds of element fade in different places: an image hands its opacity to its graphic as
// the paint's alpha, while a folder fades the finished layer of its children. The squares lie
// apart, at x 0 to 3 and 10 to 13, so each sample sees one fade only.
TEST(Stacks, OpacityFadesImagesAndFolders)
{
    StackFixture f;
    AM_View_StackFolder* root = f.rootFolder();
    auto* inner = new AM_View_StackFolder();
    inner->setName("Inner");
    root->addChild(inner);
    AM_View_StackImage* half = f.image(f.red, {0, 0, 4, 4});
    half->setOpacity(50.0f);
    root->addChild(half);
    inner->addChild(f.image(f.blue, {10, 0, 4, 4}));
    inner->setOpacity(50.0f);
    f.stack->prepareLayers({0, 0, 16, 4});
    TestContext target(16, 4);
    f.stack->paint(&target, {0, 0, 16, 4}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    EXPECT_FLOAT_EQ(f.red->lastAlpha, 0.5f);
    // Half of 255 is 127.5, so either way of rounding is accepted.
    EXPECT_NEAR(at(target, 1, 1)[3], 127, 1);
    // The folder's layer is faded by 0.5: k = 127, 255 × 127 >> 8 = 126.
    EXPECT_EQ(at(target, 11, 1), (Pixel{126, 0, 0, 126}));
}

// A stack is a graphic of the skin that any control may show: it paints in
// the control's rectangle (not at the top left of the pane), its layers
// made for the frame it was laid out in when no stack editor made them, as
// after the skin is read again.
TEST(Stacks, AStackShownByAControlPaintsItsFrameInTheControlsRectangle)
{
    StackFixture f;
    AM_View_StackFolder* root = f.rootFolder();
    root->addChild(f.image(f.red, {10, 10, 20, 20}));
    // Laid out in a frame of 100 × 80.
    f.stack->prepareLayers({30, 30, 100, 80});
    std::string skin;
    f.viewMan.writeGraphics(skin);
    AM_ViewMan again;
    // Added before the lines are read, since the image line finds its graphic by name in the
    // manager that reads it.
    again.addGraphic(new SolidGraphic(&again, "Red", 0xFF0000FFu));
    qxr_test::readGraphicLines(again, skin);
    auto* read = dynamic_cast<AM_View_StackGraphic*>(again.findGraphic(f.stack->getName()));
    ASSERT_NE(read, nullptr);
    // The stack read back gets no prepareLayers call here, so its paint has to make the layers
    // itself from the frame size that was stored.
    for (AM_View_StackGraphic* stack : {f.stack, read})
    {
        SCOPED_TRACE(stack == read ? "read again" : "laid out");
        TestContext target(300, 200);
        // A control at (50, 40) of the frame's size, then of twice its size.
        stack->paint(&target, {50, 40, 100, 80}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
        // The image starts at 10, 10 in the frame and the control at 50, 40, so the square covers
        // x 60 to 79 and y 50 to 69. These samples are its first and last pixels, and the next two
        // lie just outside. The frame's own origin of 30, 30 plays no part.
        EXPECT_EQ(at(target, 60, 50), (Pixel{0, 0, 255, 255}));
        EXPECT_EQ(at(target, 79, 69), (Pixel{0, 0, 255, 255}));
        EXPECT_EQ(at(target, 59, 49), (Pixel{0, 0, 0, 0}));
        EXPECT_EQ(at(target, 80, 70), (Pixel{0, 0, 0, 0}));
        EXPECT_EQ(at(target, 15, 15), (Pixel{0, 0, 0, 0})) << "nothing at the pane's corner";
        // The square of the first paint would otherwise remain and could pass for part of the
        // second.
        target.clear();
        stack->paint(&target, {50, 40, 200, 160}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
        // At twice the size the square runs from 50 + 2 × 10 = 70 to 109 across and from 60 to 99
        // down. The samples keep a pixel or more away from the edges, where scaling may blend.
        EXPECT_EQ(at(target, 71, 61), (Pixel{0, 0, 255, 255}));
        EXPECT_EQ(at(target, 108, 98), (Pixel{0, 0, 255, 255}));
        EXPECT_EQ(at(target, 68, 58), (Pixel{0, 0, 0, 0}));
        EXPECT_EQ(at(target, 112, 102), (Pixel{0, 0, 0, 0}));
    }
    // The frame's size came through the skin text, and painting at twice the size has not changed
    // it.
    EXPECT_FLOAT_EQ(read->getWidth(), 100.0f);
    EXPECT_FLOAT_EQ(read->getHeight(), 80.0f);
}

// A stack painted at an alpha below 1 (a control fading its graphic, or a
// layer of another stack at an opacity below 100) is faded by it, as its
// folders are by theirs; it no longer paints at full strength.
TEST(Stacks, AStackPaintedAtAnAlphaIsFadedByIt)
{
    StackFixture f;
    f.rootFolder()->addChild(f.image(f.red, {0, 0, 10, 10}));
    f.stack->prepareLayers({0, 0, 10, 10});
    // A second stack shows the first as the graphic of an image at 50 %, so the fade reaches the
    // inner stack as the alpha of its paint.
    auto* outer = new AM_View_StackGraphic(&f.viewMan, 0);
    f.viewMan.addGraphic(outer);
    auto* outerRoot = new AM_View_StackFolder();
    outer->insertElement(outerRoot);
    AM_View_StackImage* inner = f.image(f.stack, {0, 0, 10, 10});
    inner->setOpacity(50.0f);
    outerRoot->addChild(inner);
    outer->prepareLayers({0, 0, 10, 10});
    // The outer case must give 126, the same as painting the inner stack at 0.5 directly. A fade
    // applied twice would leave 126 × 127 >> 8 = 62.
    struct Case
    {
        AM_View_StackGraphic* stack;
        float alpha;
        Pixel red;
    };
    // A fade by 0.5 scales by 127/256: 255 becomes 126.
    for (const Case& c :
         {Case{f.stack, 1.0f, {0, 0, 255, 255}}, Case{f.stack, 0.5f, {0, 0, 126, 126}},
          Case{f.stack, 0.0f, {0, 0, 0, 0}}, Case{outer, 1.0f, {0, 0, 126, 126}}})
    {
        TestContext target(10, 10);
        c.stack->paint(&target, {0, 0, 10, 10}, 0.0f, 0.0f, c.alpha, nullptr, nullptr);
        EXPECT_EQ(at(target, 5, 5), c.red) << c.stack->getName() << " at " << c.alpha;
    }
}

// Red ends at x = 3 and blue at x = 11, so alpha at 5 and 13 can only come from the blur, and it
// shows that both later siblings went through the filter. The last column of blue gives up some of
// its alpha to the smear.
TEST(Stacks, AFilterLayerWorksOnWhatComesAfterIt)
{
    StackFixture f;
    AM_View_StackFolder* root = f.rootBelowABlur(60.0f);
    root->addChild(f.image(f.red, {2, 2, 2, 2}));
    root->addChild(f.image(f.blue, {10, 2, 2, 2}));
    f.stack->prepareLayers({0, 0, 16, 8});
    TestContext target(16, 8);
    f.stack->paint(&target, {0, 0, 16, 8}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    EXPECT_GT(at(target, 5, 3)[3], 0);    // red smeared right
    EXPECT_GT(at(target, 13, 3)[3], 0);   // blue smeared right
    EXPECT_LT(at(target, 11, 3)[3], 255); // and no longer opaque

    // Painted straight onto a context, the filter changes the pixels already there: a turn of 120
    // degrees takes red to green and leaves alpha alone. It is never added to the manager, so the
    // test deletes it.
    auto* hsv = new AM_View_StackHSV(&f.viewMan, 0);
    hsv->hueDegrees = 120.0f;
    TestContext swatch(1, 1);
    swatch.setColour(0xFF0000FFu);
    swatch.fillRect({0, 0, 1, 1});
    hsv->paint(&swatch, {0, 0, 1, 1}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    EXPECT_EQ(at(swatch, 0, 0), (Pixel{0, 255, 0, 255}));
    delete hsv;
}

// A layer holds device pixels at the editor's scale: a blur layer smears
// as far over the skin at 150 and 200 % as at 100 %.
TEST(Stacks, ABlurLayerSmearsAsFarAtEveryEditorScale)
{
    // One row of 48 alphas for each scale; rows[0], at scale 1, is the reference for the others.
    std::vector<std::vector<int>> rows;
    for (const float scale : {1.0f, 1.5f, 2.0f})
    {
        StackFixture f;
        // Set before prepareLayers, so that the layers are made at this scale. The target gets the
        // same scale, and its size in device pixels grows with it: 72 × 24 at 1.5.
        f.viewMan.setScale(scale);
        AM_View_StackFolder* root = f.rootBelowABlur(70.0f);
        root->addChild(f.image(f.red, {10, 0, 10, 16}));
        f.stack->prepareLayers({0, 0, 48, 16});
        TestContext target(static_cast<int>(48 * scale), static_cast<int>(16 * scale));
        target.setScale(scale);
        f.stack->paint(&target, {0, 0, 48, 16}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
        // The alpha per unit of the skin along the middle row: the mean of
        // the device pixels whose centres lie in each unit.
        std::vector<int> row(48, 0);
        // The number of device pixels differs between units: at 1.5 the even ones hold one centre
        // and the odd ones two. At these three scales no unit is left without one, so the division
        // below never meets a zero.
        std::vector<int> count(48, 0);
        for (int d = 0; d < target.getWidth(); ++d)
        {
            // The centre of the pixel decides its unit. At 1.5, pixel 1 has its centre at 1.5 /
            // 1.5 = 1 and so belongs to unit 1, and the last pixel, 71, falls in unit 47, still
            // inside the row.
            const auto x = static_cast<size_t>((static_cast<float>(d) + 0.5f) / scale);
            row[x] += at(target, d, static_cast<int>(8 * scale))[3];
            ++count[x];
        }
        for (size_t x = 0; x < row.size(); ++x)
            row[x] /= count[x];
        rows.push_back(row);
    }
    // The image ends at x = 20. Without this check, rows with no smear at all would agree with
    // each other and pass.
    ASSERT_GT(rows[0][24], 0) << "the smear reaches past the image";
    for (size_t i = 1; i < rows.size(); ++i)
        for (size_t x = 0; x < rows[0].size(); ++x)
            EXPECT_NEAR(rows[i][x], rows[0][x], 16) << "scale " << i << " x " << x;
}

// Selection is kept apart between a folder and its children in both directions: selecting a child
// clears the folder, and selecting the folder clears its children. Siblings do not clear each
// other, and with two selected getSelectedElement returns null instead of choosing one.
TEST(Stacks, SelectingAnElementDeselectsItsFolder)
{
    StackFixture f;
    AM_View_StackFolder* root = f.rootFolder();
    AM_View_StackImage* a = f.image(f.red, {0, 0, 4, 4});
    AM_View_StackImage* b = f.image(f.blue, {0, 0, 4, 4});
    root->addChild(a);
    root->addChild(b);
    root->setSelected(true);
    EXPECT_EQ(f.stack->getSelectedElement(), root);
    a->setSelected(true);
    EXPECT_FALSE(root->isSelected());
    EXPECT_EQ(f.stack->getSelectedElement(), a);
    b->setSelected(true);
    EXPECT_EQ(f.stack->getSelectedElement(), nullptr); // two are selected
    root->setSelected(true);
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    // A new element goes in front of the selected one.
    auto* c = f.image(f.red, {0, 0, 1, 1});
    // Leaves b as the only selected element, since a was cleared when the folder was selected. The
    // new element becomes b's previous sibling, which also puts it over b when drawn.
    b->setSelected(true);
    root->setSelected(false);
    f.stack->insertElement(c);
    EXPECT_EQ(c->nextElement(), b);
    EXPECT_EQ(c->getParent(), root);
}

TEST(Stacks, GeometryChangesTellTheController)
{
    // Counts the calls. It is declared before the image that holds its address, so it outlives
    // that image at the end of the test.
    struct Controller : iView_StackController
    {
        void StackHasChanged() override { ++changes; }
        int changes = 0;
    } controller;
    AM_View_StackImage image;
    image.setController(&controller);
    // The size stops at 1 in each direction and never reaches zero or a negative value.
    image.resizeBy(-200.0f, -200.0f);
    EXPECT_FLOAT_EQ(image.getBounds()->w, 1.0f);
    EXPECT_FLOAT_EQ(image.getBounds()->h, 1.0f);
    image.moveBy(3.0f, 4.0f);
    EXPECT_FLOAT_EQ(image.getBounds()->x, 3.0f);
    image.setHidden(true);
    // One call each for the resize, the move and the hiding.
    EXPECT_EQ(controller.changes, 3);
    AM_View_StackFolder folder;
    auto* child = new AM_View_StackImage();
    folder.addChild(child);
    // A folder passes a move on to its children and keeps its own bounds. No controller is set on
    // either element here, so the move also has to work without one.
    folder.moveBy(5.0f, 0.0f);
    EXPECT_FLOAT_EQ(child->getBounds()->x, 5.0f);
    EXPECT_FLOAT_EQ(folder.getBounds()->x, 0.0f);
}

// Fixes the exact text of the lines. Ids count from 1 in depth-first order, and each element
// starts with its Folder or Image line. The root has no Parent line, and Opacity and Blendmode
// appear only for the image that had them set. Numbers get two decimals, and blend mode 2 is
// written as the word 'multiply'.
TEST(Stacks, ElementsAreWrittenDepthFirstWithTheirParents)
{
    StackFixture f;
    AM_View_StackFolder* root = f.rootFolder();
    auto* folder = new AM_View_StackFolder();
    folder->setName("F");
    root->addChild(folder);
    AM_View_StackImage* image = f.image(f.red, {10, 20, 30, 40});
    image->setOpacity(40.0f);
    image->setBlendMode(2);
    folder->addChild(image);
    std::string lines;
    f.stack->writeScriptLate(&lines);
    const std::string s = f.stack->getName();
    const std::string expected =
        "\nGR_PROPERTY graphic='" + s + "' name='Folder' id='1' value='Root'" +
        "\nGR_PROPERTY graphic='" + s + "' name='Bounds' id='1' value='0.00 0.00 100.00 100.00'" +
        "\nGR_PROPERTY graphic='" + s + "' name='Name' id='1' value='Root'" +
        "\nGR_PROPERTY graphic='" + s + "' name='Folder' id='2' value='F'" +
        "\nGR_PROPERTY graphic='" + s + "' name='Parent' id='2' value='Root'" +
        "\nGR_PROPERTY graphic='" + s + "' name='Bounds' id='2' value='0.00 0.00 100.00 100.00'" +
        "\nGR_PROPERTY graphic='" + s + "' name='Name' id='2' value='F'" +
        "\nGR_PROPERTY graphic='" + s + "' name='Image' id='3' value='Red'" +
        "\nGR_PROPERTY graphic='" + s + "' name='Parent' id='3' value='F'" +
        "\nGR_PROPERTY graphic='" + s + "' name='Bounds' id='3' value='10.00 20.00 30.00 40.00'" +
        "\nGR_PROPERTY graphic='" + s + "' name='Opacity' id='3' value='40.00'" +
        "\nGR_PROPERTY graphic='" + s + "' name='Blendmode' id='3' value='multiply'" +
        "\nGR_PROPERTY graphic='" + s + "' name='Name' id='3' value='Red'";
    EXPECT_EQ(lines, expected);
}

// Compares the text written by both stacks, which covers names, order, parents and bounds at once.
// The graphic and the blend mode are then checked on the element itself, since equal text does not
// show that they were resolved.
TEST(Stacks, AWrittenStackReadsBackToTheSameTree)
{
    StackFixture f;
    AM_View_StackFolder* root = f.rootFolder();
    auto* folder = new AM_View_StackFolder();
    folder->setName("F");
    folder->setOpacity(75.0f);
    root->addChild(f.image(f.blue, {1, 2, 3, 4}));
    root->addChild(folder);
    AM_View_StackImage* image = f.image(f.red, {10, 20, 30, 40});
    image->setBlendMode(9);
    folder->addChild(image);
    std::string skin;
    f.viewMan.writeGraphics(skin);

    AM_ViewMan target;
    // The graphics an image names come before the stack, as in a skin.
    target.addGraphic(new SolidGraphic(&target, "Red", 0xFF0000FFu));
    target.addGraphic(new SolidGraphic(&target, "Blue", 0x0000FFFFu));
    // Made before the reading starts, so that an alert from any of the lines is caught.
    LogCapture log;
    qxr_test::readGraphicLines(target, skin);
    EXPECT_FALSE(log.contains("ALERT")) << log.text();
    auto* read = dynamic_cast<AM_View_StackGraphic*>(target.findGraphic(f.stack->getName()));
    ASSERT_NE(read, nullptr);
    std::string again;
    read->writeScriptLate(&again);
    std::string original;
    f.stack->writeScriptLate(&original);
    EXPECT_EQ(again, original);
    // The root's first child is the blue image, the next is the folder F, and its first child is
    // the red image.
    auto* readImage = dynamic_cast<AM_View_StackImage*>(
        read->getRoot()->firstChildElement()->nextElement()->firstChildElement());
    ASSERT_NE(readImage, nullptr);
    // The graphic must be the one of the reading manager, not the fixture's graphic of the same
    // name.
    EXPECT_EQ(readImage->getGraphic(), target.findGraphic("Red"));
    EXPECT_EQ(readImage->getBlendMode(), 9);
}

TEST(Stacks, FoldersSharingANameOrAnImagesNameReadBackIntoTheirOwnPlaces)
{
    // Two sibling folders both named "Lights", each with its own image, and
    // a folder named after the graphic of an image placed before it.
    StackFixture f;
    AM_View_StackFolder* root = f.rootFolder();
    root->addChild(f.image(f.red, {1, 1, 5, 5}));
    // The first pass makes a folder "Red" around the red image, the second a folder "Lights"
    // around the blue one. Parent lines give only a name, so "Red" now fits an image and a folder,
    // and "Lights" will fit two folders.
    for (AM_Graphic* inside : {static_cast<AM_Graphic*>(f.red), static_cast<AM_Graphic*>(f.blue)})
    {
        auto* folder = new AM_View_StackFolder();
        folder->setName(inside == f.red ? "Red" : "Lights");
        root->addChild(folder);
        folder->addChild(f.image(inside, {10, 10, 20, 20}));
    }
    auto* second = new AM_View_StackFolder();
    second->setName("Lights");
    root->addChild(second);
    second->addChild(f.image(f.red, {30, 30, 8, 8}));
    std::string skin;
    f.viewMan.writeGraphics(skin);

    AM_ViewMan target;
    target.addGraphic(new SolidGraphic(&target, "Red", 0xFF0000FFu));
    target.addGraphic(new SolidGraphic(&target, "Blue", 0x0000FFFFu));
    qxr_test::readGraphicLines(target, skin);
    auto* read = dynamic_cast<AM_View_StackGraphic*>(target.findGraphic(f.stack->getName()));
    ASSERT_NE(read, nullptr);
    std::string again;
    read->writeScriptLate(&again);
    std::string original;
    f.stack->writeScriptLate(&original);
    // Had a child gone to the wrong folder of the same name, the order of the elements or a Parent
    // line would differ here.
    EXPECT_EQ(again, original);
    const AM_View_StackElement* image = read->getRoot()->firstChildElement();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->firstChildElement(), nullptr) << "an image holds no elements";

    // The folder "Red" lies over the first "Lights": its red square shows.
    read->prepareLayers({0, 0, 60, 60});
    AM_AGG_Context picture(60, 60);
    read->paint(&picture, {0, 0, 60, 60}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/stack_same_names.png",
                                   picture.getPixels(), picture.getWidth(), picture.getHeight()));
    // Both folders hold an image at 10, 10 of size 20, so this pixel is red only if the folder
    // "Red" kept its own image and its place in front of the blue one.
    EXPECT_EQ(at(picture, 15, 15), (Pixel{0, 0, 255, 255}));
    // The second "Lights" folder's red square, composited through two
    // layers (a step of rounding).
    EXPECT_GE(at(picture, 33, 33)[2], 250) << "the second folder's square";
    // No blue reaches this pixel: the second folder's square covers 30 to 37, beyond the blue
    // square, which ends at 29.
    EXPECT_EQ(at(picture, 33, 33)[0], 0);
}

TEST(Stacks, AFolderNamedWithAQuoteKeepsItsChildrenThroughASkinRoundTrip)
{
    // A folder renamed in the node view to a name with a quote and a line
    // end, holding an image.
    StackFixture f;
    AM_View_StackFolder* root = f.rootFolder();
    auto* folder = new AM_View_StackFolder();
    folder->setName("Bob's\nlights");
    root->addChild(folder);
    folder->addChild(f.image(f.red, {10, 20, 30, 40}));
    std::string skin;
    f.viewMan.writeGraphics(skin);
    // Values stand between single quotes on one line each, so a raw quote or line end in a name
    // would cut the value short. The name has to be written in another form and turned back on
    // reading.
    EXPECT_EQ(skin.find("Bob's"), std::string::npos) << "the quote would end the value: " << skin;

    AM_ViewMan target;
    target.addGraphic(new SolidGraphic(&target, "Red", 0xFF0000FFu));
    LogCapture log;
    qxr_test::readGraphicLines(target, skin);
    EXPECT_FALSE(log.contains("ALERT")) << log.text();
    auto* read = dynamic_cast<AM_View_StackGraphic*>(target.findGraphic(f.stack->getName()));
    ASSERT_NE(read, nullptr);
    const AM_View_StackElement* readFolder = read->getRoot()->firstChildElement();
    ASSERT_NE(readFolder, nullptr);
    EXPECT_STREQ(readFolder->getName(), "Bob's\nlights") << "the name is read back whole";
    // The image's Parent line carries the folder's name too, so it finds the folder only if both
    // are read back to the same text.
    ASSERT_NE(readFolder->firstChildElement(), nullptr) << "the image stays in its folder";
    std::string again;
    read->writeScriptLate(&again);
    std::string original;
    f.stack->writeScriptLate(&original);
    EXPECT_EQ(again, original);
}

// Reads element lines of the stack "S" into a fresh stack.
struct Reader
{
    // The stack takes the manager's address, so viewMan has to stay declared before it. The stack
    // is not added to the manager; lines go to it directly.
    Reader() : stack(&viewMan, 0) {}
    // One GR_PROPERTY line, already split into its name, id and value.
    void line(const char* name, int32_t id, const char* value)
    {
        stack.readProperty(name, id, value);
    }
    AM_ViewMan viewMan;
    AM_View_StackGraphic stack;
    LogCapture log;
};

// Only one element is under construction at a time, and it must have its parent before the next
// may start. The refused image leaves F as the current element, so a line with id 3 does not match
// it, and F can still be completed afterwards.
TEST(StackLines, AnElementBeforeItsParentLineIsRefused)
{
    Reader r;
    r.line("Folder", 1, "R");
    r.line("Folder", 2, "F");
    r.line("Image", 3, "I"); // element 2 has no parent yet
    EXPECT_TRUE(r.log.contains("ALERT! Stack Element F has no Parent"));
    r.line("Parent", 3, "R");
    EXPECT_TRUE(r.log.contains("creating->createID 2 != inID 3"));
    r.line("Parent", 2, "R");
    // Wrapped in std::string so that the text is compared, not the pointers.
    EXPECT_EQ(r.stack.getRoot()->firstChildElement()->getName(), std::string("F"));
    r.line("Bounds", 2, "10 20 30 40");
    const AM_Rect bounds = *r.stack.getRoot()->firstChildElement()->getBounds();
    EXPECT_EQ(bounds, (AM_Rect{10, 20, 30, 40}));
    EXPECT_TRUE(r.log.contains("10 20 30 40: 10.00 20.00 30.00 40.00"));
    r.line("Unknown", 2, "x"); // ignored
    r.line("Opacity", 2, "20");
    EXPECT_FLOAT_EQ(r.stack.getRoot()->firstChildElement()->getOpacity(), 20.0f);
}

// A Bounds line short of a number, or with one that is not a number or not
// finite, would move the element partly: it is refused, with a word in the
// log, and the element keeps where it was.
TEST(StackLines, BoundsWithMissingOrBrokenNumbersAreRefusedWithAnError)
{
    for (const char* broken :
         {"", "10", "10 20 30", "a b c d", "1 2 3 x", "1 2 3 nan", "1 2 inf 4", "-inf 2 3 4"})
    {
        SCOPED_TRACE(broken);
        Reader r;
        r.line("Folder", 1, "R");
        r.line("Bounds", 1, "5 6 7 8");
        // Drops what the valid Bounds line may have logged, so that the error has to come from the
        // broken one.
        r.log.clear();
        r.line("Bounds", 1, broken);
        EXPECT_EQ(*r.stack.getRoot()->getBounds(), (AM_Rect{5, 6, 7, 8}));
        EXPECT_TRUE(r.log.contains("ERROR")) << r.log.text();
    }
    Reader r;
    r.line("Folder", 1, "R");
    r.line("Bounds", 1, "1 2 3 4 5");
    EXPECT_EQ(*r.stack.getRoot()->getBounds(), (AM_Rect{1, 2, 3, 4})) << "extra numbers are left";
}

// A property with no element started is reported and dropped. An unknown graphic name still gives
// an element, while an unknown parent name raises an alert.
TEST(StackLines, PropertiesNeedAnElement)
{
    Reader r;
    r.line("Opacity", 4, "20");
    EXPECT_TRUE(r.log.contains("ALERT, starting properties without object created"));
    r.line("Image", 1, "Nothing");
    r.line("Parent", 1, "Nowhere");
    EXPECT_TRUE(r.log.contains("ALERT! Stack Element"));
    // An image root draws nothing.
    TestContext target(4, 4);
    r.log.clear();
    r.stack.paint(&target, {0, 0, 4, 4}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    EXPECT_TRUE(r.log.contains("has no root folder"));
    // A stack without a manager or any element: painting must return with a message. It shows up
    // in r.log although this stack is not the reader's own, because the capture is not tied to one
    // stack.
    AM_View_StackGraphic empty(nullptr, 0);
    empty.paint(&target, {0, 0, 4, 4}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    EXPECT_TRUE(r.log.contains("trying to paint an empty paintWorkbench"));
}

// A parent loop would leave painting and writing without an end, so an element is refused a place
// below itself. This holds for the root, for an element in the tree and for one that is still
// waiting for its parent.
TEST(StackLines, AParentInsideTheElementItselfIsRefused)
{
    Reader r;
    r.line("Folder", 1, "R");
    r.line("Parent", 1, "R"); // the root below itself
    EXPECT_TRUE(r.log.contains("ALERT! Stack Element R can't have Parent R inside itself"));
    r.line("Folder", 2, "A");
    r.line("Parent", 2, "R");
    r.line("Folder", 3, "B");
    r.line("Parent", 3, "A");
    r.log.clear();
    r.line("Parent", 3, "B"); // itself
    EXPECT_TRUE(r.log.contains("ALERT! Stack Element B can't have Parent B inside itself"));
    r.line("Parent", 3, "R"); // a second parent line moves the element
    AM_View_StackElement* root = r.stack.getRoot();
    EXPECT_EQ(root->getParent(), nullptr);
    // A and B now both stand below the root, and A has lost B, so the move took B out of its old
    // place.
    EXPECT_EQ(root->numChildren(), 2);
    EXPECT_EQ(root->firstChildElement()->numChildren(), 0);
    r.line("Folder", 4, "C");
    // The only element named C is the waiting one itself. The line is refused, C stays without a
    // parent, and so the next Folder line raises the alert.
    r.line("Parent", 4, "C"); // not in the tree yet
    r.line("Folder", 5, "D");
    EXPECT_TRUE(r.log.contains("ALERT! Stack Element C has no Parent"));
    // A second element numbered 1 finds its place like any other.
    Reader s;
    s.line("Folder", 1, "R");
    s.line("Folder", 2, "A");
    s.line("Parent", 2, "R");
    s.line("Folder", 1, "R2");
    s.line("Parent", 1, "A");
    // The tree is R, A, R2: the repeated id neither replaced the root nor was taken for it.
    EXPECT_EQ(s.stack.getRoot()->firstChildElement()->firstChildElement()->getName(),
              std::string("R2"));
    // Painting and writing still end.
    s.stack.prepareLayers({0, 0, 4, 4});
    TestContext target(4, 4);
    s.stack.paint(&target, {0, 0, 4, 4}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    std::string lines;
    s.stack.writeScriptLate(&lines);
    EXPECT_NE(lines.find("value='R2'"), std::string::npos);
}

TEST(StackLines, ElementCountAndDepthAreBounded)
{
    Reader flat;
    flat.line("Folder", 1, "E0");
    // Offers 299 images below the root. The limit counts the root as well, so 255 children remain
    // of 256 elements.
    for (int i = 1; i < 300; ++i)
    {
        flat.line("Image", i + 1, "none");
        flat.line("Parent", i + 1, "E0");
    }
    EXPECT_TRUE(flat.log.contains("more than 256 elements"));
    EXPECT_EQ(flat.stack.getRoot()->numChildren(), AM_View_StackGraphic::kMaxElements - 1);

    Reader chain;
    chain.line("Folder", 1, "E0");
    // Each folder goes inside the one before it, 40 levels in all. Those past the limit are
    // refused, and the walk below, which counts the root as level 1, finds 32.
    for (int i = 1; i < 40; ++i)
    {
        chain.line("Folder", i + 1, ("E" + std::to_string(i)).c_str());
        chain.line("Parent", i + 1, ("E" + std::to_string(i - 1)).c_str());
    }
    EXPECT_TRUE(chain.log.contains("deeper than 32 levels"));
    int depth = 0;
    for (AM_View_StackElement* e = chain.stack.getRoot(); e; e = e->firstChildElement())
        ++depth;
    EXPECT_EQ(depth, AM_View_StackGraphic::kMaxDepth);
}

// Makes a picture to look at; the only thing checked is that the PNG could be written. The hue
// filter comes first in its folder and so works on the two images after it.
TEST(Stacks, ScreenshotOfALayeredStack)
{
    StackFixture f;
    auto* hsv = new AM_View_StackHSV(&f.viewMan, 0);
    hsv->hueDegrees = 90.0f;
    f.viewMan.addGraphic(hsv);
    AM_View_StackFolder* root = f.rootFolder();
    auto* tinted = new AM_View_StackFolder();
    tinted->setName("Tinted");
    tinted->setOpacity(80.0f);
    root->addChild(f.image(f.red, {10, 10, 50, 30}));
    root->addChild(tinted);
    tinted->addChild(f.image(hsv, {0, 0, 1, 1}));
    tinted->addChild(f.image(f.red, {40, 25, 60, 40}));
    tinted->addChild(f.image(f.blue, {70, 5, 40, 60}));
    f.stack->prepareLayers({0, 0, 120, 80});
    AM_AGG_Context target(120, 80);
    // An opaque grey ground, so that the folder's fade to 80 % shows as a blend with it.
    target.setColour(0x404040FFu);
    target.fillRect({0, 0, 120, 80});
    f.stack->paint(&target, {0, 0, 120, 80}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/stack_graphic.png",
                                   target.getPixels(), target.getWidth(), target.getHeight()));
}

} // namespace
