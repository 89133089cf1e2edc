// The unordered spline editor over a fake engine: the new editor's state,
// the mapping through the view window, selecting by click and rubber band,
// dragging knots and handles, the segment tools, the cut that keeps the
// curve's shape, the wheel zoom with a real range slider, a real palette,
// the tool menu with "new Point" and "delete selected", full knot lists,
// polylines wider than their buffer, the skin lines, and a screenshot.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/Controls/AM_UnorderedSplineEditor.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/MenuViewMan.h"
#include "AM_View/SkinRig.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

// Modifier bits that can be combined: a press with shift and ctrl passes 5.
constexpr uint32_t kShift = 1;
constexpr uint32_t kContext = 2;
constexpr uint32_t kCtrl = 4;

// The indices of the selected knots.
std::set<int32_t> selection(const SplineKnotList& list)
{
    std::set<int32_t> chosen;
    for (int32_t i = 0; i < list.size(); ++i)
        if (list[i].selected)
            chosen.insert(i);
    return chosen;
}

// An entry of a control's own menu.
AM_MenuEntry entryOf(int32_t value, int32_t kind)
{
    // The command holds the value in its upper half and the kind in its lower half, as the numbers
    // in the tool menu test show: 0x60005 and 0x70005 are neighbouring values of one kind.
    AM_MenuEntry entry;
    entry.command = AM_menuCommand(value, kind);
    return entry;
}

// Writes the flag of every knot, so the given set replaces the old selection. Indices past the end
// of the list have no effect.
void select(SplineKnotList& list, const std::set<int32_t>& chosen)
{
    for (int32_t i = 0; i < list.size(); ++i)
        list[i].selected = chosen.count(i) ? 1 : 0;
}

// The curve's pixel y at a pixel column, from the segment of the sorted
// knots that spans it.
float curveYAt(const AM_UnorderedSplineEditor& e, float x)
{
    // Knots are stored in the order they were added, not by x, so neighbours on the curve can be
    // found only in a sorted copy. The editor's own list stays untouched.
    SplineKnotList sorted;
    e.getCurve().sortedCopy(sorted);
    for (int32_t i = 0; i + 1 < sorted.size(); ++i)
    {
        // The control points are moved to pixels before solving, so both x and the result are
        // pixel values under the current view window.
        AM_CubicSegment s = segmentBezier(sorted[i], sorted[i + 1]);
        for (AM_Point& p : s.p)
            p = e.unitToPixel(p, 0.0f);
        // Both ends count. A column exactly on a knot is taken by the segment to its left, which
        // gives the same y.
        if (s.p[0].x <= x && x <= s.p[3].x)
            return bezierPoint(s, solveBezierTForX(s, x, -1.0f)).y;
    }
    // No segment spans the column. A comparison with NAN fails in EXPECT_NEAR, so a missed column
    // cannot pass unnoticed.
    return NAN;
}

// Notes the handle lines, the handle circles and the knot discs it draws.
class ShapesContext : public qxr_test::RecordingContext
{
public:
    using RecordingContext::RecordingContext;
    // Notes the call and then forwards it, so the base class's recording goes on working. The
    // other two overrides do the same.
    void drawLine(const AM_Point& a, const AM_Point& b, float width) override
    {
        lines.push_back({a, b});
        lineWidths.push_back(width);
        RecordingContext::drawLine(a, b, width);
    }
    void drawCircle(const AM_Point& centre, float radius, float lineWidth) override
    {
        circles.push_back(centre);
        RecordingContext::drawCircle(centre, radius, lineWidth);
    }
    void fillCircle(const AM_Point& centre, float radius) override
    {
        discs.push_back(centre);
        RecordingContext::fillCircle(centre, radius);
    }
    // Start and end of every line; for a handle line the second point is the handle itself.
    std::vector<std::pair<AM_Point, AM_Point>> lines;
    // Runs parallel to lines: the same index belongs to the same call.
    std::vector<float> lineWidths;
    std::vector<AM_Point> circles;
    std::vector<AM_Point> discs;
};

// An editor of 220 × 120 at the origin: its content is (10, 10, 200, 100),
// so the default knots sit at (10, 110), (110, 10) and (210, 110).
class UnoSplineEditors : public qxr_test::FakeEngineRig
{
protected:
    // The view manager must be a MenuViewMan, because menus() casts to that type without checking.
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        open<qxr_test::MenuViewMan>();
    }
    // Adds a new editor to the view manager on each call, out of edit mode. The pixel places used
    // in the tests hold for the default rectangle; with another one they have to be worked out
    // through unitToPixel.
    AM_UnorderedSplineEditor& editor(const AM_Rect& r = {0, 0, 220, 120})
    {
        auto& e = add<AM_UnorderedSplineEditor>(r);
        e.setEditMode(false);
        return e;
    }
    // The static_cast is valid because SetUp opens exactly this type.
    qxr_test::MenuViewMan& menus() { return static_cast<qxr_test::MenuViewMan&>(*viewMan); }
    // A point of the segment from knot a to knot b, in pixels.
    static AM_Point onSegment(const AM_UnorderedSplineEditor& e, int32_t a, int32_t b, float t)
    {
        // t is the Bezier parameter, not a share of the width. On the default first segment both
        // handles lie at (20, 40), so t = 0.5 gives (10 + 60 + 60 + 110) / 8 = 30 and (110 + 120 +
        // 120 + 10) / 8 = 45.
        return bezierPoint(e.getSegmentBezier(a, b, true), t);
    }
    // Chooses the menu entry of the text from the context menu at the point.
    void choose(AM_UnorderedSplineEditor& e, const char* text, const AM_Point& at = {60, 60})
    {
        // The choice is queued before the press, because the menu is opened and answered within
        // mouseDown.
        menus().choices.push_back(text);
        e.mouseDown(at, kContext);
    }
    qxr_test::LogCapture log;
};

// Pins the starting state that the pixel arithmetic of the other tests rests on: three knots
// forming a peak, handle fractions of (0.1, 0.7), the L tool and the full view.
TEST_F(UnoSplineEditors, ANewEditorShowsTheDefaultCurveWithTheLTool)
{
    AM_UnorderedSplineEditor& e = editor();
    const SplineKnotList& c = e.getCurve();
    // The loop below indexes three knots, so a different count has to stop the test.
    ASSERT_EQ(c.count, 3);
    const AM_Point places[] = {{0, 0}, {0.5f, 1}, {1, 0}};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ((AM_Point{c[i].x, c[i].y}), places[i]);
        EXPECT_EQ((AM_Point{c[i].inX, c[i].inY}), (AM_Point{0.1f, 0.7f}));
        EXPECT_EQ((AM_Point{c[i].outX, c[i].outY}), (AM_Point{0.1f, 0.7f}));
    }
    EXPECT_FLOAT_EQ(c.length(), 1.0f);
    EXPECT_EQ(e.getTool(), AM_UnorderedSplineEditor::kToolL);
    EXPECT_FALSE(e.handlesShown());
    EXPECT_EQ(e.getViewStart(), 0.0f);
    EXPECT_EQ(e.getViewEnd(), 1.0f);
    EXPECT_EQ(e.getBandMode(), AM_UnorderedSplineEditor::kBandAdd);
    EXPECT_EQ(std::string(e.getName()), "SplineWave " + std::to_string(e.getId()));
    EXPECT_STREQ(e.getPortDefinition(0)->name, "Spline");
    EXPECT_TRUE(e.getPortDefinition(0)->accepts(AM_ParamType::kDataBlock));
    EXPECT_STREQ(e.getPortDefinition(1)->name, "ZoomX");
    EXPECT_TRUE(e.getPortDefinition(1)->accepts(AM_ParamType::kInteger));
    EXPECT_STREQ(e.getColourSlotName(10), "SelectRect");
    EXPECT_STREQ(e.getGraphicSlotName(0), "GSwitchBackground");
    // The solver's self-test of the construction (the log writes %f with
    // two decimals).
    EXPECT_TRUE(log.contains("testT 0.00 in 666\ntestT 0.10 in 666"));
    EXPECT_TRUE(log.contains("X 0.00 -> 0.00 in 666, from 0.00"));
    EXPECT_TRUE(log.contains("X 1.00 -> 1.00 in 666, from 1.00"));
}

// Creates the editor through its registered name, as a skin would, and checks that the result has
// the right class and the registered size.
TEST_F(UnoSplineEditors, TheTypeIsRegisteredWithItsDefaultSize)
{
    AM_ViewControl* made = viewMan->createControl("UnoSplineWave", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<AM_UnorderedSplineEditor*>(made), nullptr);
    EXPECT_STREQ(made->getTypeName(), "UnoSplineWave");
    EXPECT_EQ(made->getRect()->w, 256.0f);
    EXPECT_EQ(made->getRect()->h, 64.0f);
    EXPECT_EQ(AM_View_ControlsRegistrar::instance().findType("UnoSplineWave")->captionFlags,
              0x1100u)
        << "a caption flush left below";
    // Made without a parent, so the test disposes of it itself.
    delete made;
}

// y runs upward in units and downward in pixels: unit y 1 is the content's top at 10. With the
// window 0.25 to 0.75, x 0.5 lies halfway, at 10 + 0.5 * 200 = 110.
TEST_F(UnoSplineEditors, UnitsMapToPixelsThroughTheViewWindow)
{
    AM_UnorderedSplineEditor& e = editor();
    EXPECT_EQ(e.getContentRect(), (AM_Rect{10, 10, 200, 100}));
    EXPECT_EQ(e.unitToPixel({0.5f, 1.0f}, 0.0f), (AM_Point{110, 10}));
    e.setVisibleRange(0.25f, 0.75f);
    EXPECT_EQ(e.unitToPixel({0.5f, 0.5f}, 0.0f), (AM_Point{110, 60}));
    // With a length of 2, x 0.25 is first taken as 0.125, which lies a quarter of the window
    // before its start: 10 - 0.25 * 200 = -40. The result is not clipped to the content.
    EXPECT_EQ(e.unitToPixel({0.25f, 0.0f}, 2.0f), (AM_Point{-40, 110})) << "a length of 2";
    // The way back: 150 of 200 pixels is 0.75 of the window, so x = 0.25 + 0.75 * 0.5 = 0.625, and
    // y = (110 - 35) / 100 = 0.75.
    const AM_Point back = e.pixelToUnit({160, 35}, 0.0f);
    EXPECT_FLOAT_EQ(back.x, 0.625f);
    EXPECT_FLOAT_EQ(back.y, 0.75f);
    // Neither an empty window nor one with NAN may be taken over, since the mapping divides by the
    // window's width. Both calls leave 0.25 to 0.75 in place.
    e.setVisibleRange(0.5f, 0.5f);
    e.setVisibleRange(NAN, 1.0f);
    EXPECT_EQ(e.getViewStart(), 0.25f) << "an empty or broken window is ignored";
    EXPECT_EQ(e.getViewEnd(), 0.75f);
}

// A plain press on an unselected knot replaces the selection, but on a selected one it leaves the
// others selected too. Shift toggles just the pressed knot.
TEST_F(UnoSplineEditors, ClicksOnKnotsSelectWithShiftAddingAndRemoving)
{
    AM_UnorderedSplineEditor& e = editor();
    struct Row
    {
        std::set<int32_t> before;
        int32_t knot;
        uint32_t modifiers;
        std::set<int32_t> after;
    };
    const AM_Point knots[] = {{10, 110}, {110, 10}, {210, 110}};
    const Row rows[] = {{{}, 1, 0, {1}},
                        {{0, 2}, 1, 0, {1}},
                        {{0, 1}, 1, 0, {0, 1}},
                        {{0, 1}, 1, kShift, {0}},
                        {{0}, 2, kShift, {0, 2}}};
    for (const Row& row : rows)
    {
        select(e.getCurve(), row.before);
        // Off by 3 and 4 pixels, a distance of 5, so the press has to be matched by reach and not
        // by the exact place.
        const AM_Point at{knots[row.knot].x + 3, knots[row.knot].y - 4};
        EXPECT_TRUE(e.mouseDown(at, row.modifiers));
        EXPECT_EQ(e.getGrab(), AM_UnorderedSplineEditor::kGrabKnot);
        EXPECT_EQ(selection(e.getCurve()), row.after) << row.knot << " " << row.modifiers;
        e.mouseUp(at, 0);
    }
    EXPECT_TRUE(log.contains("found point 1 - 0.50 1.00 = "));
}

TEST_F(UnoSplineEditors, TheEndsDragOnlyVerticallyAndInnerKnotsStopAtTheEnds)
{
    AM_UnorderedSplineEditor& e = editor();
    e.mouseDown({10, 110}, 0);
    e.mouseDrag({30, 80}, 0);
    // Measured from the press at (10, 110), 50 pixels up give y 0.5. Added on top of the earlier
    // step's 0.3 it would have been 0.8. The x movement is dropped because this is an end knot.
    e.mouseDrag({60, 60}, 0); // each step starts from the press
    EXPECT_FLOAT_EQ(e.getCurve()[0].x, 0.0f);
    EXPECT_FLOAT_EQ(e.getCurve()[0].y, 0.5f);
    e.mouseUp({60, 60}, 0);
    e.mouseDown({110, 10}, 0);
    // Far past the upper right corner: both coordinates stop at 1 instead of leaving the curve's
    // range.
    e.mouseDrag({400, -50}, 0);
    EXPECT_FLOAT_EQ(e.getCurve()[1].x, 1.0f);
    EXPECT_FLOAT_EQ(e.getCurve()[1].y, 1.0f);
    e.mouseDrag({-100, 10}, 0);
    EXPECT_FLOAT_EQ(e.getCurve()[1].x, 0.0f);
    // The plain press on knot 1 took knot 0 out of the selection, so the second drag must not have
    // moved it from 0.5.
    EXPECT_FLOAT_EQ(e.getCurve()[0].y, 0.5f) << "not selected any more";
}

// The same drag sent through the view manager, which has to find the editor under the pointer and
// go on sending it the moves and the release.
TEST_F(UnoSplineEditors, TheEditorsMouseEventsDragAKnotAndEndTheGrab)
{
    AM_UnorderedSplineEditor& e = editor();
    // Two pixels below the knot. That offset is kept during the drag: a move of (50, 50) takes the
    // knot from (0.5, 1) to (0.75, 0.5) and does not snap it to the pointer.
    AM_Point press{110, 12};
    viewMan->handleMouseDown(press, 0);
    EXPECT_EQ(e.getGrab(), AM_UnorderedSplineEditor::kGrabKnot);
    EXPECT_EQ(selection(e.getCurve()), (std::set<int32_t>{1}));
    viewMan->handleMouseDrag({160, 62});
    EXPECT_FLOAT_EQ(e.getCurve()[1].x, 0.75f);
    EXPECT_FLOAT_EQ(e.getCurve()[1].y, 0.5f);
    viewMan->handleMouseUp({160, 62});
    EXPECT_EQ(e.getGrab(), AM_UnorderedSplineEditor::kGrabNone);
}

// The modifiers at the press fix the band's mode: ctrl removes, shift adds, both together toggle,
// and none clears the selection before adding. Every move works from the selection at the press,
// so shrinking the band gives knots back.
TEST_F(UnoSplineEditors, ARubberBandAddsTogglesOrRemovesAndEachStepStartsFromThePress)
{
    AM_UnorderedSplineEditor& e = editor();
    select(e.getCurve(), {0, 1, 2});
    // Outside the hit area but within 8 of the content: a band, no hit.
    EXPECT_TRUE(e.mouseDown({4, 4}, kCtrl));
    EXPECT_EQ(e.getGrab(), AM_UnorderedSplineEditor::kGrabBand);
    EXPECT_EQ(e.getBandMode(), AM_UnorderedSplineEditor::kBandRemove);
    // The content starts at y 10 and the middle knot sits at (110, 10), exactly on the edge of the
    // band once it is clipped, and still counts as inside.
    e.mouseDrag({130, 30}, 0);
    EXPECT_EQ(selection(e.getCurve()), (std::set<int32_t>{0, 2})) << "the edge counts";
    e.mouseDrag({50, 50}, 0);
    EXPECT_EQ(selection(e.getCurve()), (std::set<int32_t>{0, 1, 2})) << "dragged back";
    e.mouseUp({50, 50}, 0);

    select(e.getCurve(), {0});
    e.mouseDown({4, 4}, kShift | kCtrl);
    EXPECT_EQ(e.getBandMode(), AM_UnorderedSplineEditor::kBandToggle);
    e.mouseDrag({300, 300}, 0); // clipped to the content
    // The band covers the whole content, so every knot flips: {0} becomes {1, 2}.
    EXPECT_EQ(selection(e.getCurve()), (std::set<int32_t>{1, 2}));
    e.mouseUp({300, 300}, 0);

    e.mouseDown({4, 4}, kShift);
    EXPECT_EQ(e.getBandMode(), AM_UnorderedSplineEditor::kBandAdd);
    // Reaches only the first knot at (10, 110), which joins the {1, 2} left by the band before.
    e.mouseDrag({30, 115}, 0);
    EXPECT_EQ(selection(e.getCurve()), (std::set<int32_t>{0, 1, 2}));
    e.mouseUp({30, 115}, 0);

    e.mouseDown({216, 4}, 0);
    EXPECT_EQ(selection(e.getCurve()), (std::set<int32_t>{})) << "a plain band starts afresh";
    e.mouseDrag({100, 30}, 0);
    EXPECT_EQ(selection(e.getCurve()), (std::set<int32_t>{1}));
    e.mouseUp({100, 30}, 0);

    // This corner is 10 pixels away from the content on both axes, past the margin of 8. The press
    // is refused, yet it still clears the selection {1} that the last band left.
    EXPECT_FALSE(e.mouseDown({0, 0}, 0)) << "beyond the band margin";
    EXPECT_EQ(selection(e.getCurve()), (std::set<int32_t>{}));
}

TEST_F(UnoSplineEditors, TheSegmentToolsShapeTheHandlesOnPressAndDrag)
{
    // One row per tool. The handles are fractions of the segment's box, which is 100 by 100 pixels
    // here, so a drag of 10 pixels is worth 0.1.
    struct Row
    {
        int32_t tool;
        AM_Point dragBy;                      // pixels from the press
        AM_Point outAfterPress, inAfterPress; // knot 0's out, knot 1's in
        AM_Point outAfterDrag, inAfterDrag;
        float level0, level1;
    };
    using T = AM_UnorderedSplineEditor;
    // For L the two fractions add up to 1: x 0.2 grows by 30 / 100 to 0.5 and y falls from 0.8 to
    // 0.5. Quadric moves both handles along with the pointer, from (0.1, 0.7) by (+0.1, -0.2) to
    // (0.2, 0.5). Vertical leaves the handles alone and shifts the knots: knot 1 drops by 20 / 100
    // to 0.8, while knot 0 is already at 0 and stays there.
    const Row rows[] = {
        {T::kToolL, {0, 30}, {0.2f, 0.8f}, {0.2f, 0.8f}, {0.5f, 0.5f}, {0.5f, 0.5f}, 0, 1},
        {T::kToolS, {0, 30}, {0.4f, 0.4f}, {0.4f, 0.4f}, {0.7f, 0.3f}, {0.3f, 0.7f}, 0, 1},
        {T::kToolQuadric, {10, 20}, {0.1f, 0.7f}, {0.1f, 0.7f}, {0.2f, 0.5f}, {0.2f, 0.5f}, 0, 1},
        {T::kToolCubic, {10, 20}, {0.1f, 0.7f}, {0.1f, 0.7f}, {0.2f, 0.575f}, {0.2f, 0.575f}, 0, 1},
        {T::kToolVertical,
         {0, 20},
         {0.1f, 0.7f},
         {0.1f, 0.7f},
         {0.1f, 0.7f},
         {0.1f, 0.7f},
         0,
         0.8f},
        {T::kToolHandles, {5, 5}, {0.1f, 0.7f}, {0.1f, 0.7f}, {0.1f, 0.7f}, {0.1f, 0.7f}, 0, 1},
    };
    for (const Row& row : rows)
    {
        // A fresh editor for every row, so the shape left by one tool does not become the start of
        // the next.
        auto owned =
            std::make_unique<AM_UnorderedSplineEditor>(viewMan.get(), AM_Rect{0, 0, 220, 120});
        AM_UnorderedSplineEditor& e = *owned;
        // Sends the tool's command straight to the editor, without opening a menu.
        const AM_MenuEntry tool = entryOf(row.tool, AM_EditMenuCmd_ControlSpecific);
        EXPECT_TRUE(e.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &tool));
        const AM_Point press = onSegment(e, 0, 1, 0.5f);
        ASSERT_TRUE(e.mouseDown(press, 0));
        ASSERT_EQ(e.getGrab(), T::kGrabCurve) << row.tool;
        EXPECT_EQ(e.getGrabbedStart(), 0);
        EXPECT_EQ(e.getGrabbedEnd(), 1);
        // A reference to the live curve, so the checks after the drag read the changed values.
        const SplineKnotList& c = e.getCurve();
        EXPECT_NEAR(c[0].outX, row.outAfterPress.x, 1e-6) << row.tool;
        EXPECT_NEAR(c[0].outY, row.outAfterPress.y, 1e-6) << row.tool;
        EXPECT_NEAR(c[1].inX, row.inAfterPress.x, 1e-6) << row.tool;
        EXPECT_NEAR(c[1].inY, row.inAfterPress.y, 1e-6) << row.tool;
        // A detour before the real target: if the moves added up, the values after the second one
        // would be off by it.
        e.mouseDrag({press.x + 40, press.y - 40}, 0);
        e.mouseDrag({press.x + row.dragBy.x, press.y + row.dragBy.y}, 0);
        EXPECT_NEAR(c[0].outX, row.outAfterDrag.x, 1e-3) << row.tool;
        EXPECT_NEAR(c[0].outY, row.outAfterDrag.y, 1e-3) << row.tool;
        EXPECT_NEAR(c[1].inX, row.inAfterDrag.x, 1e-3) << row.tool;
        EXPECT_NEAR(c[1].inY, row.inAfterDrag.y, 1e-3) << row.tool;
        EXPECT_NEAR(c[0].y, row.level0, 1e-6) << row.tool;
        EXPECT_NEAR(c[1].y, row.level1, 1e-6) << row.tool;
        e.mouseUp(press, 0);
        // Start and end being equal means that no segment is held; 0 to 0 is the resting state.
        EXPECT_EQ(e.getGrabbedStart(), 0);
        EXPECT_EQ(e.getGrabbedEnd(), 0) << "the release lets the segment go";
        EXPECT_EQ(e.getGrab(), T::kGrabNone);
    }
    EXPECT_TRUE(log.contains("curve_Tool_Simple_L 0.50 -> 0 1"));
    EXPECT_TRUE(log.contains("handles not implemented yet"));
    EXPECT_TRUE(log.contains("yay! "));
}

TEST_F(UnoSplineEditors, TheCutAddsAKnotOnTheCurveAndKeepsItsShape)
{
    AM_UnorderedSplineEditor& e = editor();
    choose(e, "cut curve");
    ASSERT_EQ(e.getTool(), AM_UnorderedSplineEditor::kToolCut);
    // Columns of the first segment, which runs from x 10 to 110. The cut falls at x 30, so they
    // test the new segments on both sides of it.
    const float columns[] = {12, 15, 20, 25, 30, 40, 60, 90, 108};
    std::vector<float> before;
    // Sampled before the cut, because afterwards the old segment is gone.
    for (const float x : columns)
        before.push_back(curveYAt(e, x));
    const AM_Point press = onSegment(e, 0, 1, 0.5f);
    ASSERT_TRUE(e.mouseDown(press, 0));
    const SplineKnotList& c = e.getCurve();
    ASSERT_EQ(c.count, 4);
    // The new knot takes index 2 although its x of 0.1 is smaller than knot 1's 0.5: the list
    // keeps the right end last and does not sort the rest.
    EXPECT_EQ(c[2].id, 2) << "placed before the last knot";
    EXPECT_FLOAT_EQ(c[3].x, 1.0f);
    const AM_Point knot = e.unitToPixel({c[2].x, c[2].y}, 0.0f);
    EXPECT_NEAR(knot.x, press.x, 0.01);
    EXPECT_NEAR(knot.y, press.y, 0.01);
    // Splitting a Bezier curve gives two that trace the same path, so the heights may differ only
    // by rounding, here by less than 0.05 pixels.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(curveYAt(e, columns[i]), before[i], 0.05) << columns[i];
}

TEST_F(UnoSplineEditors, ShownHandlesBelongToSelectedKnotsOfSlopedSegmentsAndDrag)
{
    AM_UnorderedSplineEditor& e = editor();
    choose(e, "edit Handles");
    ASSERT_TRUE(e.handlesShown());
    // Knot 1 has a sloped segment on either side and so shows two handles. The discs are drawn for
    // all three knots, whether selected or not.
    select(e.getCurve(), {1});
    ShapesContext drawn(220, 120);
    e.drawKnots(&drawn);
    ASSERT_EQ(drawn.lines.size(), 2u) << "knot 1's in-handle and out-handle";
    EXPECT_EQ(drawn.lines[0].second, e.getHandlePoint(1, false, true));
    EXPECT_EQ(drawn.lines[1].second, e.getHandlePoint(1, true, true));
    EXPECT_FLOAT_EQ(drawn.lineWidths[0], 1.5f) << "half the line width";
    EXPECT_EQ(drawn.circles.size(), 2u);
    EXPECT_EQ(drawn.discs.size(), 3u);

    // A flat segment from knot 1 to knot 2 shows no handle on that side.
    select(e.getCurve(), {0, 1});
    // Raises the last knot to knot 1's level. Two selected knots would otherwise show three
    // handles: knot 0's out, knot 1's in and knot 1's out.
    e.getCurve()[2].y = 1.0f;
    ShapesContext flat(220, 120);
    e.drawKnots(&flat);
    EXPECT_EQ(flat.lines.size(), 2u) << "knot 0's out-handle and knot 1's in-handle";

    e.getCurve()[2].y = 0.0f;
    select(e.getCurve(), {1});
    // The in-handle's fractions count from the lower left of the segment's box: x = 10 + 0.1 * 100
    // = 20 and y = 110 - 0.7 * 100 = 40.
    const AM_Point handle = e.getHandlePoint(1, false, true);
    EXPECT_EQ(handle, (AM_Point{20, 40}));
    // Pressed 2 pixels beside the handle. Unlike a knot, the handle then jumps to the pointer:
    // (60, 60) gives exactly (0.5, 0.5), with no offset left over.
    ASSERT_TRUE(e.mouseDown({handle.x + 2, handle.y}, 0));
    EXPECT_EQ(e.getGrab(), AM_UnorderedSplineEditor::kGrabInHandle);
    e.mouseDrag({60, 60}, 0);
    EXPECT_FLOAT_EQ(e.getCurve()[1].inX, 0.5f);
    EXPECT_FLOAT_EQ(e.getCurve()[1].inY, 0.5f);
    e.mouseDrag({500, 500}, 0);
    EXPECT_FLOAT_EQ(e.getCurve()[1].inX, 1.0f) << "fractions stay within 0..1";
    EXPECT_FLOAT_EQ(e.getCurve()[1].inY, 0.0f);
    e.mouseUp({500, 500}, 0);

    choose(e, "edit S");
    EXPECT_FALSE(e.handlesShown()) << "any other tool hides the handles";
    EXPECT_EQ(e.getTool(), AM_UnorderedSplineEditor::kToolS);
}

// A handle that is not drawn cannot be grabbed: a press beside a selected
// knot of a flat segment drags the knot, and the hidden handle keeps its
// fractions for when the segment slopes again.
TEST_F(UnoSplineEditors, AHandleThatIsNotDrawnIsNotGrabbed)
{
    AM_UnorderedSplineEditor& e = editor();
    choose(e, "edit Handles");
    // The last knot dragged up to the middle knot's level: a plateau.
    e.mouseDown({210, 110}, 0);
    e.mouseDrag({210, 10}, 0);
    e.mouseUp({210, 10}, 0);
    ASSERT_FLOAT_EQ(e.getCurve()[2].y, 1.0f);
    // Knot 1 at (110, 10); its hidden out-handle at (120, 10).
    const SplineKnot before = e.getCurve()[1];
    // A click that leaves knot 1 as the single selected knot; the drag before it had selected knot
    // 2.
    e.mouseDown({110, 10}, 0);
    e.mouseUp({110, 10}, 0);
    ShapesContext drawn(220, 120);
    e.drawKnots(&drawn);
    ASSERT_EQ(drawn.circles.size(), 1u) << "only the in-handle of the sloped segment is drawn";
    // This is 4 pixels from the hidden handle and 6 from the knot, so the nearer of the two would
    // win if hidden handles were still tested.
    ASSERT_TRUE(e.mouseDown({116, 10}, 0));
    EXPECT_EQ(e.getGrab(), AM_UnorderedSplineEditor::kGrabKnot);
    e.mouseDrag({136, 40}, 0);
    const SplineKnot& after = e.getCurve()[1];
    // 20 of 200 pixels to the right and 30 of 100 down, counted from the press: 0.5 + 0.1 and 1 -
    // 0.3.
    EXPECT_FLOAT_EQ(after.x, 0.6f) << "the knot follows the drag";
    EXPECT_FLOAT_EQ(after.y, 0.7f);
    EXPECT_EQ((AM_Point{after.outX, after.outY}), (AM_Point{before.outX, before.outY}));
    e.mouseUp({136, 40}, 0);
}

// Zoomed in so that the middle knot lies just beyond the content's right
// edge: it is not drawn, and a press at the edge beside it, within the
// knots' reach, does not take hold of it (a drag would move a knot nobody
// sees).
TEST_F(UnoSplineEditors, AKnotTheViewLeavesOutIsNotGrabbed)
{
    AM_UnorderedSplineEditor& e = editor();
    // Puts the middle knot at 10 + 0.5 / 0.48 * 200, about 218, a little right of the content's
    // edge at 210.
    e.setVisibleRange(0.0f, 0.48f);
    const AM_Point hidden = e.unitToPixel({0.5f, 1.0f}, 0.0f);
    ASSERT_GT(hidden.x, 210.0f) << "beyond the content's right edge";
    ASSERT_LT(hidden.x, 220.0f) << "within reach of a press inside the hit area";
    ShapesContext drawn(220, 120);
    e.drawKnots(&drawn);
    EXPECT_EQ(drawn.discs, (std::vector<AM_Point>{{10, 110}})) << "only the first knot is drawn";
    const SplineKnot before = e.getCurve()[1];
    // About 4 pixels from the hidden knot, nearer than the 5 at which other tests grab a knot, so
    // distance alone would pick it.
    AM_Point press{214, 10};
    viewMan->handleMouseDown(press, 0);
    EXPECT_NE(e.getGrab(), AM_UnorderedSplineEditor::kGrabKnot);
    viewMan->handleMouseDrag({150, 60});
    viewMan->handleMouseUp({150, 60});
    EXPECT_FLOAT_EQ(e.getCurve()[1].x, before.x) << "the hidden knot stays where it was";
    EXPECT_FLOAT_EQ(e.getCurve()[1].y, before.y);
}

// Zoomed in so that the segment after a selected knot runs far beyond the
// editor: the knot's out-handle, which lies on that segment, is not drawn
// outside the editor's rectangle, over the controls beside it.
TEST_F(UnoSplineEditors, NothingIsDrawnOutsideTheEditor)
{
    AM_UnorderedSplineEditor& e = editor();
    // An opaque colour for the knots slot, so that a shape painted outside would leave alpha
    // behind.
    viewMan->addColour(new AM_Colour(viewMan.get(), "uno knots", 0xFFFFFFFF));
    e.setColour(viewMan->findColour("uno knots"), AM_UnorderedSplineEditor::kKnots);
    choose(e, "edit Handles");
    select(e.getCurve(), {1});
    // Half of the segment from 0.5 to 1 puts the handle at x 0.75. In a window of 0.55 that is 10
    // + 0.75 / 0.55 * 200, about 283.
    e.getCurve()[1].outX = 0.5f;
    e.setVisibleRange(0.0f, 0.55f);
    const AM_Point handle = e.getHandlePoint(1, true, true);
    ASSERT_GT(handle.x, 230.0f) << "the out-handle lies beyond the editor";
    // Wider than the editor, which ends at 220, and painted by nothing else, so any alpha to the
    // right of it comes from the editor.
    AM_AGG_Context context(400, 120);
    e.draw(&context);
    for (int x = 221; x < 400; ++x)
        for (int y = 0; y < 120; ++y)
            ASSERT_EQ(
                context.getPixels()[(static_cast<size_t>(y) * context.getStride() + x) * 4 + 3], 0)
                << "painted at " << x << "," << y;
}

TEST_F(UnoSplineEditors, TheWheelZoomsAboutThePointerAndKeepsTheRangeSliderInStep)
{
    AM_UnorderedSplineEditor& e = editor();
    auto& slider = add<AM_View_RangeSlider>({10, 200, 220, 16});
    slider.setEditMode(false);
    slider.setOptions(false, false, false);
    // Connects the two by the editor's name, as a skin line does. From then on changes travel both
    // ways: the wheel moves the slider, and the slider moves the view.
    slider.setProperty("client", 0, e.getName());
    ASSERT_TRUE(slider.hasClient(&e));
    viewMan->handleMouseWheel({110, 60}, 0, -1.0f);
    EXPECT_EQ(e.getViewStart(), 0.0f) << "out from the full view changes nothing";
    EXPECT_EQ(e.getViewEnd(), 1.0f);
    // One step in multiplies the width by 0.75, and x 110 is the middle of the content, so 0.125
    // is taken off at either end. A step out divides by the same factor and gets back to exactly 0
    // and 1.
    viewMan->handleMouseWheel({110, 60}, 0, 1.0f);
    EXPECT_FLOAT_EQ(e.getViewStart(), 0.125f) << "in about the middle";
    EXPECT_FLOAT_EQ(e.getViewEnd(), 0.875f);
    EXPECT_FLOAT_EQ(slider.getLowValue(), 0.125f);
    EXPECT_FLOAT_EQ(slider.getHighValue(), 0.875f);
    viewMan->handleMouseWheel({110, 60}, 0, -1.0f);
    EXPECT_EQ(e.getViewStart(), 0.0f);
    EXPECT_EQ(e.getViewEnd(), 1.0f);
    // x 15 is 5 of 200 pixels in, inside the left tenth. There the start is held and the whole
    // quarter comes off the right end.
    viewMan->handleMouseWheel({15, 60}, 0, 1.0f);
    EXPECT_EQ(e.getViewStart(), 0.0f) << "in at the left tenth keeps the start";
    EXPECT_FLOAT_EQ(e.getViewEnd(), 0.75f);
    // The slider moved by the user moves the view.
    slider.setRange(0.2f, 0.6f, nullptr);
    EXPECT_FLOAT_EQ(e.getViewStart(), 0.2f);
    EXPECT_FLOAT_EQ(e.getViewEnd(), 0.6f);
    EXPECT_EQ(e.getRangeValue(0), 0.0f);
    EXPECT_EQ(e.getExtent(), 1.0f);
    EXPECT_EQ(e.getMinimumWidth(), 0.01f);
}

// However far the wheel zooms in, the window keeps the width the editor
// promises its slider, so zooming out brings the whole curve back.
TEST_F(UnoSplineEditors, TheWheelStopsZoomingInAtTheMinimumWidth)
{
    AM_UnorderedSplineEditor& e = editor();
    // The middle, the left tenth and the right tenth: the three places that keep a different part
    // of the window fixed.
    for (const float x : {110.0f, 15.0f, 205.0f})
    {
        // At 0.75 per step the minimum of 0.01 is reached after about 16 steps, since 0.75 to the
        // 16th is roughly 0.01. Without a limit, 200 steps would shrink the width until the
        // mapping no longer gave usable numbers.
        for (int32_t k = 0; k < 200; ++k)
            viewMan->handleMouseWheel({x, 60}, 0, 1.0f);
        // The small allowance is for rounding in the float subtraction.
        EXPECT_GE(e.getViewEnd() - e.getViewStart(), e.getMinimumWidth() * 0.999f) << x;
        EXPECT_GE(e.getViewStart(), 0.0f) << x;
        EXPECT_LE(e.getViewEnd(), 1.0f) << x;
        const AM_Point knot = e.unitToPixel({0.5f, 1.0f}, 0.0f);
        EXPECT_TRUE(std::isfinite(knot.x)) << x;
        // From a width of 0.01 about 17 steps out are enough, so 20 must arrive at the full view,
        // which is compared exactly.
        for (int32_t k = 0; k < 20; ++k)
            viewMan->handleMouseWheel({x, 60}, 0, -1.0f);
        EXPECT_EQ(e.getViewStart(), 0.0f) << x;
        EXPECT_EQ(e.getViewEnd(), 1.0f) << x;
    }
}

// The four tools exclude one another, while the handles item is a switch of its own: clicking it
// leaves the Quadric tool chosen.
TEST_F(UnoSplineEditors, APaletteShowsTheToolsAndChoosesThem)
{
    AM_UnorderedSplineEditor& e = editor();
    auto& p = add<AM_View_Palette>({240, 0, 24, 120});
    p.setEditMode(false);
    p.setProperty("client", 0, e.getName());
    ASSERT_TRUE(p.isClient(&e));
    // The items and their rectangles have to be laid out before they are counted and clicked.
    p.layoutItems();
    ASSERT_EQ(p.getItemCount(), 5);
    const char* names[] = {"Cut", "L", "S", "Q", "HS"};
    const uint32_t codes[] = {0x43757420, 0x4C, 0x53, 0x51, 0x48532020};
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(p.getItem(i).name, names[i]);
        EXPECT_EQ(p.getItem(i).identifier, codes[i]);
        EXPECT_EQ(p.getItem(i).kind, i == 4 ? 1 : 2);
        EXPECT_EQ(p.getItem(i).state, i == 1 ? 1 : 0) << names[i];
    }
    // Presses the middle of an item, taking the rectangle afresh each time.
    auto click = [&](int32_t i)
    {
        const AM_Rect& r = p.getItemRect(i);
        p.mouseDown({r.x + r.w / 2, r.y + r.h / 2}, 0);
    };
    click(0);
    EXPECT_EQ(e.getTool(), AM_UnorderedSplineEditor::kToolCut);
    EXPECT_EQ(p.getItem(0).state, 1) << "the palette refreshed";
    EXPECT_EQ(p.getItem(1).state, 0);
    // A second click on a checked tool must not switch it off, or the editor would be left without
    // one.
    click(0);
    EXPECT_EQ(e.getTool(), AM_UnorderedSplineEditor::kToolCut) << "the checked tool again";
    click(3);
    EXPECT_EQ(e.getTool(), AM_UnorderedSplineEditor::kToolQuadric);
    click(4);
    EXPECT_TRUE(e.handlesShown());
    EXPECT_EQ(e.getTool(), AM_UnorderedSplineEditor::kToolQuadric);
    click(4);
    EXPECT_FALSE(e.handlesShown());
    // A tool chosen from the menu shows in the palette at once.
    for (const auto& [text, checked] : {std::pair{"edit S", 2}, std::pair{"edit Handles", 4}})
    {
        // From the menu, "edit Handles" replaces the tool, so S loses its mark in the second
        // round. The palette's own handles item keeps the tool instead.
        choose(e, text);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(p.getItem(i).state, i == checked ? 1 : 0) << text << ", " << names[i];
    }
}

// The links run both ways, so both orders of deletion are tried: first the editor goes before its
// palette and slider, then a slider goes before its editor.
TEST_F(UnoSplineEditors, TheClientsForgetAnEditorThatGoes)
{
    // Made with new and not through add, so that the test can delete it while its clients live on.
    auto* e = new AM_UnorderedSplineEditor(viewMan.get(), {0, 0, 220, 120});
    auto& p = add<AM_View_Palette>({240, 0, 24, 120});
    auto& slider = add<AM_View_RangeSlider>({10, 200, 220, 16});
    p.setClient(e, true);
    slider.connectClient(e, true);
    delete e;
    EXPECT_EQ(p.getClient(0), nullptr);
    slider.setRange(0.1f, 0.5f, nullptr); // would reach a freed client

    AM_UnorderedSplineEditor& kept = editor();
    auto* early = new AM_View_RangeSlider(viewMan.get(), {10, 200, 220, 16});
    early->connectClient(&kept, true);
    delete early;
    EXPECT_EQ(kept.slider, nullptr);
    // Zooming would pass the new range to the slider. With the link cleared, the editor still
    // zooms by itself, from a width of 1 to 0.75.
    kept.mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(kept.getViewEnd() - kept.getViewStart(), 0.75f);
}

TEST_F(UnoSplineEditors, TheToolMenuListsItsCommandsAndOffersDeleteForInnerKnots)
{
    AM_UnorderedSplineEditor& e = editor();
    e.mouseDown({60, 60}, kContext);
    // Reads the menu shown last as pairs of text and command, leaving out entry 0 and the
    // separators. Called again after every press, it follows the current selection.
    auto listed = [&]()
    {
        std::vector<std::pair<std::string, int32_t>> items;
        const qxr_test::MenuViewMan::Shown& m = menus().lastMenu();
        for (size_t i = 1; i < m.entries.size(); ++i)
            if ((m.entries[i].flags & AM_MenuEntry::kSeparator) == 0)
                items.emplace_back(m.texts[i], m.entries[i].command);
        return items;
    };
    using Items = std::vector<std::pair<std::string, int32_t>>;
    const Items tools = {{"cut curve", 0x50005},    {"edit Vertical", 0x60005},
                         {"edit L", 0x70005},       {"edit S", 0x80005},
                         {"edit Quadric", 0x90005}, {"edit Cubic", 0xA0005},
                         {"edit Handles", 0xB0005}};
    Items expected = {{"new Point", 0x00005}};
    expected.insert(expected.end(), tools.begin(), tools.end());
    EXPECT_EQ(listed(), expected);
    EXPECT_EQ(menus().lastMenu().context, AM_MenuType_ControlMenu);
    for (const AM_MenuEntry& entry : menus().lastMenu().entries)
        EXPECT_EQ(entry.flags & AM_Menu::Flag::kChecked, 0u) << "no ticks";

    // With only the two ends selected there is nothing that could be removed, so the delete entry
    // stays away. A selected inner knot brings it in as the second entry.
    select(e.getCurve(), {0, 2});
    e.mouseDown({60, 60}, kContext);
    EXPECT_EQ(listed(), expected) << "the ends cannot be deleted";
    select(e.getCurve(), {1});
    e.mouseDown({60, 60}, kContext);
    expected.insert(expected.begin() + 1, {"delete selected", 0x10005});
    EXPECT_EQ(listed(), expected);

    // Sub-commands 2 to 4 and other kinds are the base's.
    EXPECT_TRUE(e.handleMenuCommand({}, AM_MenuType_ControlMenu, 0, nullptr));
    const AM_MenuEntry listed16 = entryOf(2, AM_EditMenuCmd_Object);
    EXPECT_TRUE(e.handleMenuCommand({}, AM_MenuType_EditMenu, 3, &listed16));
    // Value 3 lies between the two knot commands, 0 and 1, and the tools, which start at 5, so it
    // must leave the tool alone.
    const AM_MenuEntry three = entryOf(3, AM_EditMenuCmd_ControlSpecific);
    e.handleMenuCommand({}, AM_MenuType_ControlMenu, 3, &three);
    EXPECT_EQ(e.getTool(), AM_UnorderedSplineEditor::kToolL);
}

TEST_F(UnoSplineEditors, DeleteSelectedRemovesTheSelectedInnerKnotsAndKeepsTheEnds)
{
    AM_UnorderedSplineEditor& e = editor();
    choose(e, "new Point", {60, 60});
    ASSERT_EQ(e.getCurve().count, 4);
    // The reference names a place in the list, not a knot, so it is read before the deletion moves
    // the knots up. The press at (60, 60) gives x = 50 / 200 and y = 50 / 100.
    const SplineKnot& added = e.getCurve()[2];
    EXPECT_FLOAT_EQ(added.x, 0.25f) << "at the press";
    EXPECT_FLOAT_EQ(added.y, 0.5f);
    EXPECT_EQ((AM_Point{added.inX, added.outY}), (AM_Point{0.5f, 0.5f}));
    // Selects both ends along with knot 1. Just knot 1 goes, and the ends stay despite being
    // selected.
    select(e.getCurve(), {0, 1, 3});
    choose(e, "delete selected");
    const SplineKnotList& c = e.getCurve();
    ASSERT_EQ(c.count, 3);
    EXPECT_EQ((AM_Point{c[0].x, c[1].x}), (AM_Point{0.0f, 0.25f}));
    EXPECT_FLOAT_EQ(c[2].x, 1.0f);
    // The right end moved from index 3 to 2, so its id has to be renumbered, and its last mark has
    // to move with it.
    EXPECT_EQ(c[2].id, 2);
    EXPECT_EQ(c[2].last, 1);
}

TEST_F(UnoSplineEditors, AFullCurveIgnoresNewPointsAndCutsWithALogLine)
{
    AM_UnorderedSplineEditor& e = editor();
    SplineKnot k;
    // Every added knot sits at 0.95, so the segment from knot 0 to knot 1 stays free for the cut
    // below.
    k.x = 0.95f;
    // insertKnot returns false once the list is full, which ends the loop.
    while (e.getCurve().insertKnot(k))
        ;
    ASSERT_EQ(e.getCurve().count, SplineKnotList::kCapacity);
    const SplineKnotList before = e.getCurve();
    choose(e, "new Point", {60, 60});
    EXPECT_TRUE(log.contains("new Point ignored, the curve holds 256 knots"));
    choose(e, "cut curve");
    // The press still takes hold of the segment; only the inserting is refused.
    ASSERT_TRUE(e.mouseDown(onSegment(e, 0, 1, 0.5f), 0));
    EXPECT_EQ(e.getGrab(), AM_UnorderedSplineEditor::kGrabCurve);
    EXPECT_TRUE(log.contains("cut curve ignored, the curve holds 256 knots"));
    // The block must stay the same byte for byte.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(std::memcmp(&before, &e.getCurve(), sizeof before), 0)
        << "not even the handles of the segment change";
}

// The content is 5980 wide, so half of the curve covers 2990 columns. The points then have to be
// spread out, but the first and last must still be the knots themselves, or gaps would show
// between segments.
TEST_F(UnoSplineEditors, ASegmentWiderThanThePolylineBufferStillSpansItsEnds)
{
    AM_UnorderedSplineEditor& e = editor({0, 0, 6000, 120});
    const SplineKnotList& c = e.getCurve();
    std::vector<AM_Point> points(AM_UnorderedSplineEditor::kPolylinePoints);
    const int32_t count = e.segmentPolyline(c[0], c[1], points.data());
    ASSERT_GT(count, 1000);
    ASSERT_LE(count, AM_UnorderedSplineEditor::kPolylinePoints);
    EXPECT_EQ(points[0], e.unitToPixel({0, 0}, 0.0f));
    EXPECT_EQ(points[static_cast<size_t>(count) - 1], e.unitToPixel({0.5f, 1}, 0.0f));
    // x must grow strictly: a repeated or backward point would mean the spread-out columns
    // overlap.
    for (int32_t i = 1; i < count; ++i)
        ASSERT_GT(points[static_cast<size_t>(i)].x, points[static_cast<size_t>(i) - 1].x);
    qxr_test::RecordingContext drawn(64, 64);
    e.drawCurves(&drawn);
    ASSERT_EQ(drawn.polylines.size(), 2u);
    for (const auto& line : drawn.polylines)
        EXPECT_LE(line.size(), static_cast<size_t>(AM_UnorderedSplineEditor::kPolylinePoints));

    // A deep zoom makes the segment far wider than the view: only the
    // visible columns are taken.
    AM_UnorderedSplineEditor& narrow = editor();
    // A window of a millionth makes half of the curve about 100 million pixels wide. The limit of
    // 202 is the 200 columns of the content and one more at either end.
    narrow.setVisibleRange(0.25f, 0.25f + 1e-6f);
    const int32_t visible = narrow.segmentPolyline(c[0], c[1], points.data());
    EXPECT_LE(visible, 202);
}

class UnoSplineSkins : public qxr_test::SkinRig
{
protected:
    void SetUp() override
    {
        // Installed first, so that the skin lines of the test can create these types by name.
        AM_View_Controls::install();
        SkinRig::SetUp();
    }
};

TEST_F(UnoSplineSkins, SkinLinesSetThePropertiesAndAttachThePaletteAndTheSlider)
{
    // The curve's line comes before the palette and the slider, whose client properties refer to
    // it by name.
    parse("CONTROL type='UnoSplineWave' name='curve' bounds='10 10 220 120' parent='root'\n"
          "PROPERTY control='curve' name='Line Width' id='0' value='2.5'\n"
          "CONTROL type='Palette' name='tools' bounds='240 10 24 120' parent='root'\n"
          "PROPERTY control='tools' name='client' id='0' value='curve'\n"
          "CONTROL type='RangeSlider' name='zoom' bounds='10 140 220 16' parent='root'\n"
          "PROPERTY control='zoom' name='client' id='0' value='curve'\n");
    auto* e = dynamic_cast<AM_UnorderedSplineEditor*>(control("curve"));
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->getLineWidth(), 2.5f);
    EXPECT_FLOAT_EQ(e->getDotRadius(), 4.0f);
    // The client property was set on the other control, yet the editor must hold the link back,
    // through which it refreshes the palette and moves the slider.
    EXPECT_EQ(e->palette, control("tools"));
    EXPECT_EQ(e->slider, control("zoom"));
    // A changed value is written back with two decimals, while one that still has its default is
    // left out of the skin.
    const std::string out = written();
    EXPECT_NE(out.find("\nPROPERTY control='curve' name='Line Width' id='0' value='2.50'"),
              std::string::npos);
    EXPECT_EQ(out.find("name='Dot Radius'"), std::string::npos) << "at its default";
}

TEST_F(UnoSplineEditors, TheEditorDrawsItsCurveKnotsHandlesAndBand)
{
    AM_UnorderedSplineEditor& e = editor({20, 20, 320, 160});
    struct Slot
    {
        int32_t slot;
        uint32_t rgba;
    };
    using T = AM_UnorderedSplineEditor;
    int32_t n = 0;
    for (const Slot& s : {Slot{T::kBackground, 0x1C2026FF}, Slot{T::kBorder, 0x5A6270FF},
                          Slot{T::kLine, 0x3DD68CFF}})
    {
        // Every colour gets a name of its own, because it is looked up again by that name right
        // after it is added.
        const std::string name = "uno" + std::to_string(n++);
        viewMan->addColour(new AM_Colour(viewMan.get(), name.c_str(), s.rgba));
        e.setColour(viewMan->findColour(name.c_str()), s.slot);
    }
    // Given in units and converted, since this editor neither starts at the origin nor has the
    // default size.
    choose(e, "new Point", e.unitToPixel({0.8f, 0.7f}, 0.0f));
    choose(e, "edit Handles");
    select(e.getCurve(), {1, 2});
    // A band opened from the lower right corner toward the middle.
    e.mouseDown({338, 178}, 0);
    ASSERT_EQ(e.getGrab(), T::kGrabBand);
    e.mouseDrag({240, 120}, 0);
    // The band's press cleared the selection and its drag chose anew, so the knots are selected
    // again to have their handles drawn. No release follows: the band must still be open when the
    // picture is made.
    select(e.getCurve(), {1, 2});
    AM_AGG_Context context(360, 200);
    e.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/uno_spline_wave.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    // Reads the alpha byte of the pixel that holds the point. The coordinates are cut to whole
    // numbers and must lie inside the picture.
    auto alphaAt = [&](const AM_Point& p)
    {
        const uint8_t* px = context.getPixels() +
                            (static_cast<size_t>(p.y) * static_cast<size_t>(context.getStride()) +
                             static_cast<size_t>(p.x)) *
                                4;
        return static_cast<int>(px[3]);
    };
    EXPECT_EQ(alphaAt({25, 25}), 255) << "the background";
    const AM_Point knot = e.unitToPixel({0.5f, 1.0f}, 0.0f);
    EXPECT_GT(alphaAt(knot), 0) << "a knot disc";
}

} // namespace
