// The graphics plotter over a fake engine's scene block: placement and
// scale of the items, skipped slots, the count clamped to the sixteen items
// of the block, the changed flag that the timer clears, and presses that
// edit nothing.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_GraphicsPlotter.h"
#include "AM_View/Controls/ControlsRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{

// A graphic of 10 by 6 units that notes where and with which value it is
// painted, and fills where it is painted.
class PlacedGraphic : public AM_Graphic
{
public:
    // The natural size of 10 by 6 is what an item's scale multiplies, so scale 2 gives a rectangle
    // of 20 by 12.
    explicit PlacedGraphic(AM_ViewMan* owner) : AM_Graphic(owner, 0)
    {
        setWidth(10.0f);
        setHeight(6.0f);
    }
    void paint(AM_Context* context, const AM_Rect& r, float value, float, float alpha, AM_Colour*,
               AM_Colour*) override
    {
        // This colour reads back from the context as red, {255, 0, 0, 255}.
        context->setColour(0x0000FFFFu);
        context->fillRect(r);
        // The rectangle is noted as it was passed in, before any clipping, so an item wholly
        // outside the box still counts as painted.
        places.push_back(r);
        values.push_back(value);
        alphas.push_back(alpha);
    }
    std::vector<AM_Rect> places;
    std::vector<float> values;
    std::vector<float> alphas;
};

// Fixture with one data block parameter that stands for the scene. The tests write items, count
// and flag straight into its memory, then call draw or timer on the plotter by hand.
class Plotter : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        // The module and its parameter are added before open().
        const int32_t module = provider.addModule("Scene");
        scene = static_cast<int32_t>(provider
                                         .addParameter(module, "Scene", AM_ParamType::kDataBlock, 0,
                                                       static_cast<float>(AM_SceneBlock::kBytes), 0)
                                         .ParamID);
        open();
    }
    AM_View_GraphicsPlotter& plotter()
    {
        // The box spans x 100 to 300 and y 50 to 150; the expected coordinates in the tests below
        // are derived from it.
        auto& p = add<AM_View_GraphicsPlotter>({100, 50, 200, 100});
        p.setEditMode(false);
        p.connectParameterPort(0, provider.getParamInfo(scene, false));
        return p;
    }
    uint8_t* block()
    {
        // The provider hands out a read-only pointer; the cast lets a test write the block in
        // place, as the module would.
        return static_cast<uint8_t*>(const_cast<void*>(provider.getValuePointer(scene)));
    }
    void item(int i, AM_SceneItem it)
    {
        // Items lie back to back from the start of the block. The index is not checked here, so it
        // must stay below AM_SceneBlock::kItems.
        std::memcpy(block() + sizeof(AM_SceneItem) * static_cast<size_t>(i), &it, sizeof it);
    }
    void count(int64_t n) { std::memcpy(block() + AM_SceneBlock::kCountOffset, &n, sizeof n); }
    // Returned by reference, so a test can both raise the flag and see whether the timer cleared
    // it.
    uint8_t& changed() { return block()[AM_SceneBlock::kChangedOffset]; }

    int32_t scene = 0;
    qxr_test::TestContext context{400, 300};
};

TEST_F(Plotter, TheTypeDeclaresItsPortSlotsAndNames)
{
    const AM_Rect rect{0, 0, 100, 103};
    AM_ViewControl* made = viewMan->createControl("GraphicsScene", &rect);
    ASSERT_NE(dynamic_cast<AM_View_GraphicsPlotter*>(made), nullptr);
    EXPECT_EQ(std::string(made->getName()), "GraphicsScene " + std::to_string(made->getNumber()));
    EXPECT_STREQ(made->getPortDefinition(0)->name, "Scene");
    EXPECT_STREQ(made->getColourSlotName(0), "Background");
    EXPECT_STREQ(AM_View_GraphicsPlotter::slotNames()[0], "Graphic 1");
    // Index 19 is the last slot, which is why a slot number of 20 counts as outside in the next
    // test.
    EXPECT_STREQ(AM_View_GraphicsPlotter::slotNames()[19], "Graphic 20");
    EXPECT_TRUE(made->hasTimer());
    // This control was made directly and not through add(), so the test deletes it.
    delete made;
}

TEST_F(Plotter, ItemsAreCentredAtTheirFractionsAndScaled)
{
    AM_View_GraphicsPlotter& p = plotter();
    auto* g = new PlacedGraphic(viewMan.get());
    p.setGraphic(g, 2);
    item(0, {0.5f, 0.5f, 2, 0.25f, 1.0f});
    item(1, {0.0f, 1.0f, 2, 0.75f, 2.0f});
    item(2, {0.5f, 0.5f, 5, 0.0f, 1.0f});  // an empty slot
    item(3, {0.5f, 0.5f, 20, 0.0f, 1.0f}); // outside the slots
    count(4);
    p.draw(&context);
    ASSERT_EQ(g->places.size(), 2u);
    // The centre is 100 + 0.5 * 200 = 200 and 50 + 0.5 * 100 = 100; half of 10 by 6 taken off
    // gives 195, 97.
    EXPECT_EQ(g->places[0], (AM_Rect{195, 97, 10, 6}));
    // The centre is the lower left corner 100, 150; at scale 2 the size is 20 by 12, so the origin
    // is 90, 144.
    EXPECT_EQ(g->places[1], (AM_Rect{90, 144, 20, 12}));
    EXPECT_EQ(g->values, (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(g->alphas, (std::vector<float>{1.0f, 1.0f}));
    delete g;
}

// Items may hang over the edges or lie beyond them; the plotter redraws only
// its own box, so nothing of them may be painted outside it.
TEST_F(Plotter, ItemsThatLeaveTheBoxAreCutAtItsEdges)
{
    AM_View_GraphicsPlotter& p = plotter();
    auto* g = new PlacedGraphic(viewMan.get());
    p.setGraphic(g, 0);
    // Centred on the right edge and 40 wide, it spans x 280 to 320 and is cut in half.
    item(0, {1.0f, 0.5f, 0, 0.0f, 4.0f});
    item(1, {-0.2f, 1.1f, 0, 0.0f, 3.0f});
    item(2, {3.0f, -2.0f, 0, 0.0f, 1.0f});
    item(3, {0.5f, 0.5f, 0, 0.0f, 1.0e6f});
    count(4);
    const AM_Rect clipBefore = context.getClipRect();
    p.draw(&context);
    // All four are painted, even the two wholly outside the box: the clip keeps them out, not a
    // test of their position.
    ASSERT_EQ(g->places.size(), 4u);
    EXPECT_TRUE(context.zeroOutside([](int x, int y)
                                    { return x >= 100 && x < 300 && y >= 50 && y < 150; }));
    // Item 0 begins at x 280 and items 1 and 2 miss the box, so red here can only come from the
    // huge item 3.
    EXPECT_EQ(context.at(150, 100), (std::vector<int>{255, 0, 0, 255}));
    // Each clip pushed while drawing must be popped again, or later drawing in the same context
    // would be cut to this box.
    EXPECT_EQ(context.getClipDepth(), 0);
    EXPECT_EQ(context.getClipRect(), clipBefore);
    delete g;
}

TEST_F(Plotter, TheCountIsClampedToTheItemsOfTheBlock)
{
    AM_View_GraphicsPlotter& p = plotter();
    auto* g = new PlacedGraphic(viewMan.get());
    p.setGraphic(g, 0);
    // All sixteen items are drawable, so the count alone decides how many are painted.
    for (int i = 0; i < AM_SceneBlock::kItems; ++i)
        item(i, {0.5f, 0.5f, 0, 0.0f, 1.0f});
    struct Case
    {
        int64_t count;
        size_t drawn;
    };
    // The extremes also catch a count narrowed to 32 bits before clamping: the largest int64_t
    // would typically become -1 and draw nothing instead of 16.
    for (const Case& row : {Case{0, 0}, Case{-5, 0}, Case{3, 3}, Case{16, 16}, Case{17, 16},
                            Case{std::numeric_limits<int64_t>::max(), 16},
                            Case{std::numeric_limits<int64_t>::min(), 0}})
    {
        // The graphic keeps adding to its list, so it is emptied before each case.
        g->places.clear();
        count(row.count);
        p.draw(&context);
        EXPECT_EQ(g->places.size(), row.drawn) << row.count;
    }
    delete g;
}

TEST_F(Plotter, TheTimerRepaintsOnlyWhenTheFlagIsSetAndClearsIt)
{
    AM_View_GraphicsPlotter& p = plotter();
    // Setting up may already have invalidated the control, so the test compares against this count
    // and not against zero.
    const uint32_t before = p.getInvalidationCount();
    p.timer();
    EXPECT_EQ(p.getInvalidationCount(), before);
    changed() = 1;
    p.timer();
    EXPECT_EQ(p.getInvalidationCount(), before + 1);
    EXPECT_EQ(changed(), 0);
    // With the flag cleared by the previous call, one change leads to one repaint only.
    p.timer();
    EXPECT_EQ(p.getInvalidationCount(), before + 1);
}

TEST_F(Plotter, ABackgroundIsFilledAndAnUnboundPlotterDrawsNothingMore)
{
    // Added without plotter(), because that helper would connect the port.
    auto& p = add<AM_View_GraphicsPlotter>({10, 10, 20, 20});
    p.setEditMode(false);
    auto* g = new PlacedGraphic(viewMan.get());
    p.setGraphic(g, 0);
    auto* background = new AM_Colour(viewMan.get(), "scene back", 0x00FF00FFu);
    viewMan->addColour(background);
    p.setColour(background, 0);
    p.draw(&context);
    EXPECT_EQ(context.at(15, 15), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_TRUE(g->places.empty());
    // The timer must also cope with having no block to read the flag from.
    p.timer();
    delete g;
}

TEST_F(Plotter, APressOrDragWhileTheModuleMovesItsItemsOpensNoGestureNorUndoStep)
{
    // The module moves its items while the mouse is held, and the timer
    // clears the block's changed flag: none of it is the user's edit.
    nameProduct();
    provider.getParamInfo(scene, false)->flags |= AM_ParamFlag::kPublished;
    AM_View_GraphicsPlotter& p = plotter();
    for (uint32_t button : {0u, 1u})
    {
        AM_Point at{150, 100};
        viewMan->handleMouseDown(at, button);
        // The position differs per round, 0.1 and then 0.2, so the block really changes between
        // press and release both times.
        item(0, {0.1f * static_cast<float>(button + 1), 0.5f, 0, 0.0f, 1.0f});
        count(1);
        changed() = 1;
        p.timer();
        viewMan->handleMouseDrag({180, 120});
        viewMan->handleMouseUp({180, 120});
    }
    // A null history means that neither button left an undo step.
    EXPECT_EQ(viewMan->getUndoHistory(), nullptr);
    EXPECT_TRUE(provider.gestures.empty());
}

} // namespace
