// The dirty region (merging, clipping, dropped rectangles), painting it into
// the drawing context at a scale with device alignment and presentation,
// overlays, the excluded rectangle and the editor scale.
#include "AM_View/AM_View_Pane.h"
#include "AM_View/TickRig.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::PaintProbe;
using qxr_test::TickRig;

// Works on the region through the view manager's slots. Tests that compare slots or clips exactly
// have to start from an empty region, since rectangles left over from building the tree could
// merge with their own.
class Redraw : public TickRig
{
protected:
    // Collects the slots in use in slot order, so the comparisons also fix which slot a rectangle
    // lands in. A slot with an area below 1 counts as empty.
    std::vector<AM_Rect> slots()
    {
        std::vector<AM_Rect> used;
        for (int32_t s = 0; s < AM_ViewMan::kDirtySlots; ++s)
            if (viewMan().getDirtySlot(s).w * viewMan().getDirtySlot(s).h >= 1.0f)
                used.push_back(viewMan().getDirtySlot(s));
        return used;
    }
    // The root pane and a context of its size, with the region empty.
    PaintProbe& paintedRoot(const AM_Rect& rect = {0, 0, 1200, 600})
    {
        PaintProbe& pane = root(rect);
        // The context has to exist before the draw, because without one the draw leaves the region
        // as it is.
        viewManager().useContext(static_cast<int>(rect.w), static_cast<int>(rect.h));
        viewMan().draw(nullptr);
        return pane;
    }
    // The order of the rectangles matters, since each is merged into what the earlier ones left.
    void invalidate(const std::vector<AM_Rect>& rects)
    {
        for (const AM_Rect& r : rects)
            viewMan().invalidateRect(&r);
    }
};

// One row of the merge table: the rectangles in the order they are invalidated, and the slots
// expected afterwards in slot order.
struct MergeCase
{
    const char* name;
    std::vector<AM_Rect> invalidated;
    std::vector<AM_Rect> region;
};

TEST_F(Redraw, RectanglesMergeWhenTheirUnionIsCheap)
{
    paintedRoot();
    // Two rectangles merge when the union adds little area that neither needs. The pair at x 0 and
    // 30 has a union of 40 by 10 = 400 for 200 used, wasting 200. The pair 500 apart would need
    // 510 by 510. A larger rectangle takes over the slot of the one it contains, so the order of
    // the others stays. The limit of one unit holds for each side: 0.5 by 100 has an area of 50
    // and is still dropped.
    const MergeCase cases[] = {
        {"overlapping squares merge", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        {"far apart stay two",
         {{0, 0, 10, 10}, {500, 500, 10, 10}},
         {{0, 0, 10, 10}, {500, 500, 10, 10}}},
        {"inside one is dropped", {{0, 0, 100, 100}, {10, 10, 5, 5}}, {{0, 0, 100, 100}}},
        {"a larger one replaces",
         {{300, 300, 5, 5}, {0, 0, 10, 10}, {290, 290, 30, 30}},
         {{290, 290, 30, 30}, {0, 0, 10, 10}}},
        {"less than 500 wasted", {{0, 0, 10, 10}, {30, 0, 10, 10}}, {{0, 0, 40, 10}}},
        {"clipped to the root", {{1190, 590, 50, 50}}, {{1190, 590, 10, 10}}},
        {"below one unit dropped", {{0, 0, 0.5f, 100}, {0, 0, 100, 0.9f}}, {}},
        {"outside the root dropped", {{2000, 0, 10, 10}, {-50, -50, 10, 10}}, {}},
        {"not a number dropped",
         {{std::numeric_limits<float>::quiet_NaN(), 0, 10, 10},
          {0, 0, std::numeric_limits<float>::quiet_NaN(), 10}},
         {}},
    };
    for (const MergeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        invalidate(c.invalidated);
        EXPECT_EQ(slots(), c.region);
        viewMan().draw(nullptr);
        // Painting has to empty the region between the rows. The assertion stops the test here, as
        // leftovers would falsify the rows that follow.
        ASSERT_TRUE(slots().empty());
    }
}

TEST_F(Redraw, TheNinthFarRectangleGrowsTheSlotThatGrowsLeast)
{
    paintedRoot();
    std::vector<AM_Rect> eight;
    eight.reserve(8);
    // Neighbours 130 apart have a union of 140 by 10 = 1400 for 200 used. The waste of 1200 is
    // above 500, so the eight stay apart and fill the slots.
    for (int i = 0; i < 8; ++i)
        eight.push_back({i * 130.0f, 0, 10, 10});
    invalidate(eight);
    ASSERT_EQ(slots(), eight);
    invalidate({{1100, 300, 10, 10}});
    std::vector<AM_Rect> expected = eight;
    // The last slot spans x 910 to 920. Stretched to 1110 and down to 310 it becomes 200 by 310 =
    // 62000, while the slot before it, starting at 780, would need 330 by 310 = 102300.
    expected[7] = {910, 0, 200, 310};
    EXPECT_EQ(slots(), expected);
}

TEST_F(Redraw, ThePaintLimitCutsAndDrops)
{
    paintedRoot();
    const AM_Rect limit{100, 100, 50, 50};
    viewMan().setPaintLimit(&limit);
    // The limit ends at 150 on both axes, so the second rectangle keeps 10 of its 30 units each
    // way, and the first lies wholly outside.
    invalidate({{0, 0, 10, 10}, {140, 140, 30, 30}});
    EXPECT_EQ(slots(), (std::vector<AM_Rect>{{140, 140, 10, 10}}));
    viewMan().setPaintLimit(nullptr);
    // The same rectangle that was dropped is taken once the limit is gone, and it is too far from
    // the other to merge.
    invalidate({{0, 0, 10, 10}});
    EXPECT_EQ(slots().size(), 2u);
}

TEST_F(Redraw, AtScaleTwoPaintingIsAlignedToDevicePixelsAndPresented)
{
    PaintProbe& pane = root({0, 0, 300, 200});
    PaintProbe& whole = probe(pane, {0, 0, 300, 200}, 0x3366CCFF);
    viewManager().useContext(600, 400);
    viewMan().setScale(2.0f);
    EXPECT_EQ(viewMan().getScale(), 2.0f);
    EXPECT_EQ(viewMan().getInverseScale(), 0.5f);
    EXPECT_EQ(viewManager().context->getWidth(), 600);
    viewMan().draw(nullptr);
    // Forgets the first paint of the whole tree, so that the clips counted below come from the
    // rectangle alone.
    whole.clips.clear();

    const AM_Rect r{10.2f, 10.2f, 5, 5};
    viewMan().invalidateRect(&r);
    const int puts = viewManager().window->putCount();
    viewMan().draw(nullptr);
    // At scale 2 the span 10.2 to 15.2 is 20.4 to 30.4 device pixels. Rounded outwards that is 20
    // to 31, and one more pixel on each side gives 19 to 32. Divided by 2 this is 9.5 to 16, a
    // width of 6.5.
    ASSERT_EQ(whole.clips.size(), 1u);
    // Device pixels 19 to 32 on both axes.
    EXPECT_EQ(whole.clips[0], (AM_Rect{9.5f, 9.5f, 6.5f, 6.5f}));
    EXPECT_EQ(viewManager().window->putCount(), puts + 1);
    EXPECT_TRUE(slots().empty()) << "painting empties the region";
    const uint8_t* inside = viewManager().window->pixel(25, 25);
    // The window stores blue first and red third, so the colour 0x3366CCFF reads CC at 0 and 33 at
    // 2.
    EXPECT_EQ(inside[0], 0xCC);
    EXPECT_EQ(inside[2], 0x33);
    whole.clips.clear();
    viewMan().draw(nullptr);
    EXPECT_TRUE(whole.clips.empty()) << "an empty region paints nothing";

    // Never beyond the root.
    const AM_Rect corner{295, 195, 5, 5};
    viewMan().invalidateRect(&corner);
    viewMan().draw(nullptr);
    ASSERT_EQ(whole.clips.size(), 1u);
    // The near edge gets its extra pixel, 590 - 1 = 589 or 294.5 units. The far edge would reach
    // 601 and is cut at 600, the end of the root, which leaves 5.5.
    EXPECT_EQ(whole.clips[0], (AM_Rect{294.5f, 194.5f, 5.5f, 5.5f}));
}

TEST_F(Redraw, WithoutAContextTheRegionWaitsForOne)
{
    PaintProbe& pane = root({0, 0, 300, 200});
    PaintProbe& whole = probe(pane, {0, 0, 300, 200});
    const AM_Rect r{0, 0, 20, 20};
    viewMan().invalidateRect(&r);
    LogCapture log;
    viewMan().draw(nullptr);
    EXPECT_TRUE(whole.clips.empty());
    // A draw that cannot paint must keep the region, otherwise the change would be lost when a
    // context arrives.
    EXPECT_EQ(slots().size(), 1u);
    EXPECT_TRUE(log.contains("first draw time since ViewMan started"));
    viewManager().useContext(300, 200);
    viewMan().draw(nullptr);
    EXPECT_EQ(whole.clips.size(), 1u);
}

TEST_F(Redraw, SetScaleAsksTheHostForTheWindowAndTellsTheControlsOnce)
{
    PaintProbe& pane = root();
    PaintProbe& knob = probe(pane, {10, 10, 20, 20});
    viewMan().setScale(1.25f);
    // The window size asked for is the root's 1200 by 600 times 1.25.
    EXPECT_EQ(recorder().sizes, (std::vector<std::pair<int32_t, int32_t>>{{1500, 750}}));
    EXPECT_EQ(knob.received(AM_ViewMsg::kScaleChanged), 1u);

    LogCapture log;
    viewMan().setScale(0.0f);
    viewMan().setScale(std::numeric_limits<float>::quiet_NaN());
    // Zero and not-a-number are refused before anything changes: the scale stays, the host gets no
    // second request and an error is logged.
    EXPECT_EQ(viewMan().getScale(), 1.25f);
    EXPECT_EQ(recorder().sizes.size(), 1u);
    EXPECT_TRUE(log.contains("ERROR: editor scale"));
}

TEST_F(Redraw, ACoveringOverlayHidesTheTreeButIsPaintedItself)
{
    PaintProbe& pane = root({0, 0, 300, 200});
    PaintProbe& below = probe(pane, {0, 0, 300, 200});
    PaintProbe& overlay = probe(pane, {50, 50, 100, 100}, 0x00FF00FF);
    overlay.setZLayer(5);
    overlay.covers = true;
    viewManager().useContext(300, 200);
    viewMan().addToOverlayList(&overlay, true);
    below.clips.clear();
    overlay.clips.clear();

    // Lies well inside the overlay, so it is still covered after the extra pixel on each side.
    const AM_Rect inside{60, 60, 20, 20};
    viewMan().invalidateRect(&inside);
    viewMan().draw(nullptr);
    EXPECT_TRUE(below.clips.empty()) << "the covered tree is not painted";
    EXPECT_EQ(overlay.overlayClips.size(), 1u);
    EXPECT_EQ(overlay.clips.size(), 1u);

    // Suppressed overlays are neither asked nor painted; crossing zero
    // repaints everything.
    viewMan().changeOverlaySuppression(true);
    // The repaint happens inside the call, as no draw stands between. The calls are counted: the
    // two with true bring the count to 1 and 2, the two with false to 1 and 0, and the first and
    // fourth cross zero.
    EXPECT_EQ(below.clips.size(), 1u);
    EXPECT_EQ(overlay.overlayClips.size(), 1u);
    viewMan().changeOverlaySuppression(true);
    EXPECT_EQ(below.clips.size(), 1u) << "no repaint without crossing zero";
    viewMan().changeOverlaySuppression(false);
    viewMan().changeOverlaySuppression(false);
    EXPECT_EQ(below.clips.size(), 1u) << "covered again";
    EXPECT_EQ(overlay.overlayClips.size(), 2u);
    viewMan().changeOverlaySuppression(false);
    EXPECT_FALSE(viewMan().overlayCoversRect({0, 0, 1, 1})) << "never below zero";
}

// An overlay control that paints beyond its own rectangle (a cable from a
// socket) names that area through getBounds.
class ReachingProbe : public PaintProbe
{
public:
    using PaintProbe::PaintProbe;
    void getBounds(AM_Rect& out) const override { out = reach; }
    AM_Rect reach;
};

TEST_F(Redraw, AnOverlayIsPaintedWhereItsBoundsOrItsRectangleMeetTheRegion)
{
    PaintProbe& pane = root({0, 0, 300, 200});
    auto* reaching = new ReachingProbe(&viewMan(), {250, 150, 20, 20});
    pane.addChild(reaching, kAllLayers, true);
    reaching->setEditMode(false);
    reaching->reach = {10, 10, 100, 20};
    viewManager().useContext(300, 200);
    viewMan().addToOverlayList(reaching, true);
    // Empties the region left by the setup, so that the paints counted below come from the small
    // rectangles.
    viewMan().draw(nullptr);
    reaching->overlayClips.clear();
    // The first region touches just the reach, x 10 to 110 and y 10 to 30, and the second just the
    // control's own rectangle at 250, 150. Either one is enough for a paint.
    for (const AM_Rect& region : {AM_Rect{40, 15, 5, 5}, AM_Rect{255, 155, 5, 5}})
    {
        viewMan().invalidateRect(&region);
        viewMan().draw(nullptr);
    }
    EXPECT_EQ(reaching->overlayClips.size(), 2u);
    const AM_Rect elsewhere{150, 80, 5, 5};
    viewMan().invalidateRect(&elsewhere);
    viewMan().draw(nullptr);
    EXPECT_EQ(reaching->overlayClips.size(), 2u);
}

TEST_F(Redraw, TheOverlayListSortsByZLayerThenInsertion)
{
    PaintProbe& pane = root();
    PaintProbe& a = probe(pane, {0, 0, 10, 10});
    PaintProbe& b = probe(pane, {0, 0, 10, 10});
    PaintProbe& c = probe(pane, {0, 0, 10, 10});
    PaintProbe& d = probe(pane, {0, 0, 10, 10});
    a.setZLayer(5);
    b.setZLayer(3);
    c.setZLayer(5);
    d.setZLayer(3);
    for (PaintProbe* control : {&a, &b, &c, &d})
        viewMan().addToOverlayList(control, true);
    // Lower layers come first, and equal layers keep the order of adding: b and d with 3, then a
    // and c with 5.
    EXPECT_EQ(viewMan().getOverlayIndex(&b), 0);
    EXPECT_EQ(viewMan().getOverlayIndex(&d), 1);
    EXPECT_EQ(viewMan().getOverlayIndex(&a), 2);
    EXPECT_EQ(viewMan().getOverlayIndex(&c), 3);
    EXPECT_TRUE(viewMan().removeFromOverlayList(&d));
    // The second removal finds nothing and reports it. The indices behind the gap have already
    // moved down by one.
    EXPECT_FALSE(viewMan().removeFromOverlayList(&d));
    EXPECT_EQ(viewMan().getOverlayIndex(&a), 1);
    viewMan().addToOverlayList(&a, false);
    EXPECT_EQ(viewMan().getOverlayIndex(&a), -1) << "without insert it only leaves";
    EXPECT_EQ(viewMan().getOverlayIndex(&c), 1);
}

TEST_F(Redraw, AFullOverlayListTakesNoFurtherControlOfHigherLayer)
{
    PaintProbe& pane = root();
    std::vector<PaintProbe*> raised;
    for (int i = 0; i < AM_ViewMan::kOverlayEntries; ++i)
    {
        raised.push_back(&probe(pane, {0, 0, 10, 10}));
        raised.back()->setZLayer(5);
        viewMan().addToOverlayList(raised.back(), true);
    }
    PaintProbe& higher = probe(pane, {0, 0, 10, 10});
    higher.setZLayer(9);
    // The list is full of layer 5, so layer 9 would belong behind the last entry, where there is
    // no room.
    viewMan().addToOverlayList(&higher, true);
    EXPECT_EQ(viewMan().getOverlayIndex(&higher), -1);
    PaintProbe& lower = probe(pane, {0, 0, 10, 10});
    lower.setZLayer(1);
    viewMan().addToOverlayList(&lower, true);
    // Layer 1 sorts in front, which pushes the others back by one and the last entry out of the
    // list.
    EXPECT_EQ(viewMan().getOverlayIndex(&lower), 0);
    EXPECT_EQ(viewMan().getOverlayIndex(raised.back()), -1) << "the last one fell off";
}

TEST_F(Redraw, TheExcludedRectangleIsPaintedAround)
{
    PaintProbe& pane = root({0, 0, 300, 200});
    PaintProbe& whole = probe(pane, {0, 0, 300, 200});
    viewManager().useContext(300, 200);
    const AM_Rect field{40, 40, 20, 20};
    viewMan().setExcludedRect(&field);
    whole.clips.clear();
    const AM_Rect r{0, 0, 100, 100};
    viewMan().draw(&r);
    // The field splits the rectangle into a band above and one below at full width, then the
    // pieces left and right of it. Together they cover 4000 + 4000 + 800 + 800 = 9600, which is
    // 10000 less the field's 400. The comparison fixes this order too.
    const std::vector<AM_Rect> bands = {
        {0, 0, 100, 40}, {0, 60, 100, 40}, {0, 40, 40, 20}, {60, 40, 40, 20}};
    EXPECT_EQ(whole.clips, bands);
    viewMan().setExcludedRect(nullptr);
    whole.clips.clear();
    viewMan().draw(&r);
    // Without the field there is a single clip with the extra pixel at its far edges; at the near
    // edges the root ends at 0. The bands above have no such pixel.
    EXPECT_EQ(whole.clips, (std::vector<AM_Rect>{{0, 0, 101, 101}}));
}

TEST_F(Redraw, APictureAtScaleTwo)
{
    PaintProbe& pane = root({0, 0, 120, 80});
    probe(pane, {10, 10, 40, 30}, 0xFF8800FF);
    PaintProbe& round = probe(pane, {60, 20, 40, 40}, 0x3366CCFF);
    round.round = true;
    viewManager().useContext(240, 160);
    // No draw follows, so the pixels read below depend on the change of scale having painted by
    // itself.
    viewMan().setScale(2.0f);
    const AM_AGG_Context& context = *viewManager().context;
    // The picture is written out but not compared; the checks are the single bytes below.
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/redraw_scale2.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    const uint8_t* orange = viewManager().window->pixel(30, 30);
    EXPECT_EQ(orange[2], 0xFF);
    EXPECT_EQ(orange[1], 0x88);
    // Pixel 19 is 9.5 units, just before the control's edge at 10, which is pixel 20. At scale 1
    // the same pixel would lie inside the orange control.
    const uint8_t* edge = viewManager().window->pixel(19, 19);
    EXPECT_EQ(edge[2], 0x20) << "the pane's colour just outside the control";
}

TEST_F(Redraw, AControlThatGoesLeavesTheOverlayList)
{
    PaintProbe& pane = paintedRoot({0, 0, 300, 200});
    PaintProbe& stays = probe(pane, {0, 0, 50, 50});
    auto* goes = &probe(pane, {20, 20, 50, 50});
    stays.setZLayer(2);
    goes->setZLayer(1);
    viewMan().addToOverlayList(&stays, true);
    viewMan().addToOverlayList(goes, true);
    ASSERT_EQ(viewMan().getOverlayIndex(&stays), 1);
    goes->unlink();
    delete goes;
    // Leaving the list moves the remaining control from index 1 to 0. The redraw after it walks
    // the list, which must no longer hold the deleted control.
    EXPECT_EQ(viewMan().getOverlayIndex(&stays), 0);
    viewMan().redrawAll();
    EXPECT_FALSE(stays.overlayClips.empty());
}

// What the window shows after the tick's paint of the dirty region is what a
// full redraw shows, at every offered scale, while panes switch layers, hide
// and show, take a change made while hidden, rise above the tree as
// overlays (a raised pane was missing until something else repainted its
// place: the paint that noticed it rise had painted the tree without it),
// move there and sink back.
TEST_F(Redraw, AfterEachChangeTheWindowShowsWhatAFullRedrawShows)
{
    // The odd size and the fractional positions below make edges fall between device pixels: 161
    // at a scale of 1.25 is 201.25. Rounding faults of a partial paint show up there.
    PaintProbe& top = root({0, 0, 161, 111});
    const auto pane = [&](const AM_Rect& r, const char* colour) -> AM_View_Pane&
    {
        auto* made = static_cast<AM_View_Pane*>(viewMan().createControl("Pane", &r));
        made->setEditMode(false);
        made->setColour(viewMan().findColour(colour), 0);
        top.addChild(made, kAllLayers, false);
        return *made;
    };
    // The layer mask ties the child to one layer of its parent. The parent is shown again after
    // the child was added, so that the child's visibility follows the layer selected at that time.
    const auto child = [&](AM_View_Pane& parent, const AM_Rect& r, uint32_t colour,
                           uint32_t layers) -> PaintProbe&
    {
        auto* made = new PaintProbe(&viewMan(), r, colour);
        parent.addChild(made, layers, false);
        made->setEditMode(false);
        parent.showForLayer(true, kAllLayers, false);
        return *made;
    };
    AM_View_Pane& paged = pane({5.5f, 5.5f, 70, 60}, "red");
    paged.setPaneLayerCount(2);
    PaintProbe& first = child(paged, {10.3f, 10.3f, 20, 20}, 0x00FF00FF, 0x1);
    PaintProbe& second = child(paged, {40.3f, 30.3f, 20, 20}, 0x0000FFFF, 0x2);
    first.round = true;
    // Overlaps the paged pane between x 60.25 and 75.5. Moved by -30.5 and -20.5 it covers the
    // whole second child and a sliver of the first.
    AM_View_Pane& raised = pane({60.25f, 40.25f, 50, 45}, "blue");
    PaintProbe& inRaised = child(raised, {65, 45, 15, 15}, 0xFFFF00FF, 0x1);

    // The steps build on one another and must run in this order. The moves cancel out and the
    // raised pane ends on layer 0 again, so the list can be repeated for the next scale.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"other layer", [&] { paged.selectLayer(1); }},
        {"first layer", [&] { paged.selectLayer(0); }},
        {"hidden", [&] { paged.showForLayer(false, kAllLayers, false); }},
        {"changed while hidden",
         [&]
         {
             // Flips the top bit of red, green and blue and leaves the last byte alone: 0x00FF00FF
             // becomes 0x807F80FF. The next pass flips it back, so the step changes the colour in
             // every pass.
             first.colour ^= 0x80808000u;
             first.invalidate();
         }},
        {"shown", [&] { paged.showForLayer(true, kAllLayers, false); }},
        {"raised",
         [&]
         {
             raised.setZLayer(2);
             raised.invalidate();
         }},
        {"changed under the raised pane",
         [&]
         {
             // The second child is not invalidated itself, so the switch to its layer has to bring
             // its new colour to the window.
             second.colour ^= 0x80808000u;
             paged.selectLayer(1);
         }},
        {"raised pane moved", [&] { raised.moveBy(-30.5f, -20.5f, false, false); }},
        {"child of the raised pane changed",
         [&]
         {
             inRaised.colour ^= 0x80808000u;
             inRaised.invalidate();
         }},
        {"raised pane hidden", [&] { raised.showForLayer(false, kAllLayers, false); }},
        {"raised pane shown", [&] { raised.showForLayer(true, kAllLayers, false); }},
        {"lowered",
         [&]
         {
             raised.setZLayer(0);
             raised.invalidate();
         }},
        {"moved back", [&] { raised.moveBy(30.5f, 20.5f, false, false); }},
    };
    // 322 pixels, the root's width at scale 2.
    const int side = 2 * 161;
    viewManager().useContext(side, side);
    // Returns a copy, because the full redraw writes over the same window pixels and the two
    // pictures are compared afterwards.
    const auto shown = [&]
    {
        const uint8_t* screen = viewManager().window->pixel(0, 0);
        return std::vector<uint8_t>(screen, screen + static_cast<size_t>(side) * side * 4);
    };
    for (int32_t k = 0; k < AM_ViewMan::kGuiScales; ++k)
    {
        const float scale = AM_ViewMan::getGuiScaleFactor(k);
        viewMan().setScale(scale);
        for (const auto& [name, step] : steps)
        {
            SCOPED_TRACE(testing::Message() << name << " at scale " << scale);
            step();
            // The partial paint has to be copied before the full redraw, which would hide whatever
            // it missed.
            viewMan().draw(nullptr);
            const std::vector<uint8_t> painted = shown();
            viewMan().redrawAll();
            const std::vector<uint8_t> whole = shown();
            int differing = 0;
            for (size_t i = 0; i < whole.size(); i += 4)
                differing += std::memcmp(&painted[i], &whole[i], 3) != 0 ? 1 : 0;
            EXPECT_EQ(differing, 0);
        }
        // Back as it started for the next scale.
        paged.selectLayer(0);
    }
}

// An opaque raised pane hides the tree only where it paints: its inset
// band and a collapsed pane paint nothing, so a control changed there
// shows its change (it kept its old colour, its change thrown away as
// hidden).
TEST_F(Redraw, ARaisedPaneHidesTheTreeOnlyWhereItPaints)
{
    struct Case
    {
        const char* name;
        const char* property;
        const char* value;
    };
    for (const Case& c : {Case{"inset band", "Inset", "5"}, Case{"collapsed", "layer", "-"}})
    {
        SCOPED_TRACE(c.name);
        PaintProbe& top = root({0, 0, 200, 120});
        // Covers 31 to 34 on both axes. The raised pane begins at 30 and with an inset of 5 paints
        // from 35, so this control lies wholly in its unpainted band.
        PaintProbe& under = probe(top, {31, 31, 3, 3}, 0xFF0000FF);
        const AM_Rect place{30, 30, 60, 40};
        auto* raised = static_cast<AM_View_Pane*>(viewMan().createControl("CollPane", &place));
        raised->setEditMode(false);
        raised->setColour(viewMan().findColour("blue"), 0);
        raised->setProperty(c.property, 0, c.value);
        // The pane is not added to the overlay list by hand; its layer has to get it there during
        // the paints below.
        raised->setZLayer(2);
        top.addChild(raised, kAllLayers, false);
        raised->showForLayer(true, kAllLayers, false);
        viewManager().useContext(200, 120);
        viewMan().redrawAll();
        viewMan().draw(nullptr);
        // Without the pane in the list nothing could hide the control, and the checks below would
        // pass without proving anything.
        ASSERT_GE(viewMan().getOverlayIndex(raised), 0);

        under.colour = 0x00FF00FF;
        under.invalidate();
        viewMan().draw(nullptr);
        // At scale 1 this is the middle of the small control. The old red would give 0 for the
        // green byte and FF for the red one.
        const uint8_t* shown = viewManager().window->pixel(32, 32);
        EXPECT_EQ(shown[1], 0xFF) << "green";
        EXPECT_EQ(shown[2], 0x00);
        // The next case builds its own root, so this one is unlinked before it is deleted.
        top.unlink();
        delete &top;
    }
}

} // namespace
