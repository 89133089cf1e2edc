// The spline container (counting, segment geometry, insertion, point
// removal and point moves) and the spline wave editor over it (hit test,
// selection, drags, deletion from the menu, and a picture).
#include "AM_View/AM_Colour.h"
#include "AM_View/Controls/AM_SplineContainer.h"
#include "AM_View/Controls/AM_SplineWaveEditor.h"
#include "AM_View/Controls/MenuRig.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A free segment from (x0, y0) to (x3, y3), its controls at thirds.
SplineSegment segment(float x0, float y0, float x3, float y3)
{
    SplineSegment s;
    s.flags = SplineSegment::kFree;
    s.x0 = x0, s.y0 = y0, s.x3 = x3, s.y3 = y3;
    s.x1 = x0 + (x3 - x0) / 3, s.y1 = y0 + (y3 - y0) / 3;
    s.x2 = x3 - (x3 - x0) / 3, s.y2 = y3 - (y3 - y0) / 3;
    return s;
}

// A curve of segments of length 1 through the levels given.
SplineContainer curveThrough(const std::vector<float>& levels)
{
    SplineContainer c;
    c.insertCurve(0, segment(0, levels[0], 1, levels[1]));
    for (size_t k = levels.size() - 1; k >= 2; --k)
        c.insertSegments(
            0, 1,
            segment(static_cast<float>(k - 1), levels[k - 1], static_cast<float>(k), levels[k]));
    return c;
}

// The x of every point of curve 0, in order.
std::vector<float> pointXs(const SplineContainer& c)
{
    std::vector<float> xs;
    const int32_t count = c.getNumSegments(0);
    xs.push_back(c.segment(0).x0);
    for (int32_t i = 0; i < count; ++i)
        xs.push_back(c.segment(i).x3);
    return xs;
}

// Every segment starts where the one before it ends, and both show the
// same selection for the point they share.
void expectJoined(const SplineContainer& c)
{
    const int32_t count = c.getNumSegments(0);
    EXPECT_EQ(c.segment(0).x0, 0.0f);
    for (int32_t i = 1; i < count; ++i)
    {
        EXPECT_EQ(c.segment(i).x0, c.segment(i - 1).x3) << i;
        EXPECT_EQ(c.segment(i).y0, c.segment(i - 1).y3) << i;
        EXPECT_EQ((c.segment(i).selection & SplineSegment::kStartSelected) != 0,
                  (c.segment(i - 1).selection & SplineSegment::kEndSelected) != 0)
            << "the selection of point " << i;
    }
    EXPECT_TRUE(c.segment(count - 1).isEndOfCurve());
    EXPECT_TRUE(c.segment(count).isTerminator());
}

TEST(SplineContainers, CountCurvesAndLogWhatIsMissing)
{
    qxr_test::LogCapture log;
    SplineContainer c;
    EXPECT_EQ(c.segmentsUsed(), 0);
    c.insertCurve(0, segment(3, 0.5f, 5, 0.5f));
    EXPECT_EQ(c.segmentsUsed(), 1);
    EXPECT_EQ(c.segment(0).x0, 0.0f) << "chained to start at 0";
    EXPECT_EQ(c.getCurveLength(0), 2.0f);
    EXPECT_EQ(c.getCurve(2), -1);
    EXPECT_TRUE(log.contains("SplineContainer::getCurve( 2 ) called, but wasn't found!"));
    SplineContainer unended;
    unended.segment(0).flags = 0;
    EXPECT_EQ(unended.getNumSegments(0), SplineContainer::kMaxSegments);
    EXPECT_TRUE(log.contains("SplineContainer::getNumSegments( 0 ) called, found no end!"));
    // A full container drops its last record rather than write past it.
    SplineContainer full;
    for (int32_t i = 0; i < SplineContainer::kMaxSegments + 2; ++i)
        full.insertCurve(0, segment(0, 0, 1, 0));
    EXPECT_TRUE(log.contains("insertCurve: (inNumSegments + segmentsUsed()) > maxSegments"));
    EXPECT_EQ(full.segmentsUsed(), SplineContainer::kMaxSegments);
}

TEST(SplineContainers, SegmentsNormaliseByKindAndFindTheirParameter)
{
    SplineSegment straight = segment(0, 0, 3, 0.9f);
    straight.flags = SplineSegment::kStraight;
    straight.x1 = 2.5f, straight.y1 = 7;
    straight.normalise();
    EXPECT_FLOAT_EQ(straight.x1, 1.0f);
    EXPECT_FLOAT_EQ(straight.y1, 0.3f);
    EXPECT_FLOAT_EQ(straight.x2, 2.0f);
    SplineSegment free = segment(1, 0, 2, 1);
    free.x1 = -4, free.x2 = 9, free.y2 = 3;
    free.normalise();
    EXPECT_EQ(free.x1, 1.0f);
    EXPECT_EQ(free.x2, 2.0f);
    EXPECT_EQ(free.y2, 1.0f);
    SplineSegment curved = segment(0, 0, 4, 1);
    curved.x1 = 3.5f, curved.x2 = 3.9f;
    EXPECT_EQ(curved.parameterForX(0), 0.0f);
    EXPECT_EQ(curved.parameterForX(4), 1.0f);
    const float t = curved.parameterForX(2.2f);
    EXPECT_NEAR(curved.xAt(t), 2.2f, 0.001f);
    // Split halves meet at the split point.
    SplineSegment left, right;
    curved.split(t, left, right);
    EXPECT_NEAR(left.x3, 2.2f, 0.001f);
    EXPECT_EQ(left.x3, right.x0);
    EXPECT_EQ(left.y3, right.y0);
}

TEST(SplineContainers, RemovingPointsMergesSegmentsOrRefusesTheEnds)
{
    qxr_test::LogCapture log;
    SplineContainer c = curveThrough({0.2f, 0.4f, 0.6f, 0.8f, 1.0f});
    ASSERT_EQ(c.getNumSegments(0), 4);
    EXPECT_FALSE(c.removePoint(0, 0));
    EXPECT_TRUE(log.contains("Trying to remove Point 0 of curve"));
    EXPECT_FALSE(c.removePoint(0, 4));
    EXPECT_TRUE(log.contains("Trying to remove last Point of curve with fixed length"));
    // The merged segment starts at point 1: it shows point 1's selection,
    // not that of the point removed.
    c.setPointSelected(0, 2, true);
    ASSERT_TRUE(c.removePoint(0, 2));
    EXPECT_EQ(pointXs(c), (std::vector<float>{0, 1, 3, 4}));
    expectJoined(c);
    EXPECT_EQ(c.segment(1).selection, 0);
    ASSERT_TRUE(c.removePoint(0, 1));
    ASSERT_TRUE(c.removePoint(0, 1));
    EXPECT_EQ(c.getNumSegments(0), 1);
    EXPECT_FALSE(c.removePoint(0, 1));
    EXPECT_TRUE(log.contains("Trying to remove end point from very last segment"));
    EXPECT_FALSE(c.removePoint(0, 0));
    EXPECT_TRUE(log.contains("Trying to remove start point from very last segment"));
}

// Point moves keep the curve compact and its points in x order.
TEST(SplineContainers, MovedPointsStayInOrderOrLeaveTheCurve)
{
    struct Row
    {
        const char* what;
        int32_t point;
        float dx, dy;
        std::vector<float> xs;
    };
    const Row rows[] = {
        {"right within its segment", 2, 0.5f, 0.1f, {0, 1, 2.5f, 3, 4}},
        {"right past the next point", 1, 1.5f, 0, {0, 2, 2.5f, 3, 4}},
        {"right beyond the length", 2, 2.5f, 0, {0, 1, 3, 4}},
        {"left within its segment", 3, -0.5f, 0, {0, 1, 2, 2.5f, 4}},
        {"left past the point before", 3, -1.5f, 0, {0, 1, 1.5f, 2, 4}},
        {"left below 0", 2, -2.5f, 0, {0, 1, 3, 4}},
        {"the last point left", 4, -0.5f, 0, {0, 1, 2, 3, 3.5f}},
        {"the last point right", 4, 0.5f, 0, {0, 1, 2, 3, 4}},
    };
    for (const Row& row : rows)
    {
        SplineContainer c = curveThrough({0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
        c.setPointSelected(0, row.point, true);
        c.moveSelectedPoints(0, row.dx, row.dy);
        const std::vector<float> xs = pointXs(c);
        ASSERT_EQ(xs.size(), row.xs.size()) << row.what;
        for (size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], row.xs[i], 1e-4f) << row.what << ", point " << i;
        expectJoined(c);
    }
    // The last point keeps its x on a drag to the right, but follows in
    // level, as it does on a drag to the left.
    for (const float dx : {-0.25f, 0.0f, 0.25f})
    {
        SplineContainer c = curveThrough({0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
        c.setPointSelected(0, 4, true);
        c.moveSelectedPoints(0, dx, 0.3f);
        EXPECT_NEAR(c.segment(3).y3, 0.8f, 1e-6f) << dx;
        EXPECT_EQ(c.getCurveLength(0), dx < 0.0f ? 4.0f + dx : 4.0f) << dx;
    }
    SplineContainer c = curveThrough({0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    c.setPointSelected(0, 0, true);
    c.moveSelectedPoints(0, 0.3f, 0.7f);
    EXPECT_EQ(c.segment(0).x0, 0.0f) << "the start keeps x = 0";
    EXPECT_EQ(c.segment(0).y0, 1.0f) << "and its level is clamped";
}

class SplineWaves : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        openMenus();
    }
    AM_SplineWaveEditor& editor()
    {
        auto& e = add<AM_SplineWaveEditor>({0, 0, 256, 64});
        e.setEditMode(false);
        return e;
    }
};

TEST_F(SplineWaves, TheEditorStartsWithFourFreeSegments)
{
    AM_SplineWaveEditor& e = editor();
    SplineContainer& c = e.getCurves();
    ASSERT_EQ(c.getNumSegments(0), 4);
    EXPECT_EQ(c.getCurveLength(0), 4.0f);
    for (int32_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ(c.segment(k).kind(), SplineSegment::kFree);
        EXPECT_EQ(c.segment(k).x0, static_cast<float>(k));
        EXPECT_EQ(c.segment(k).x1, static_cast<float>(k));
        EXPECT_EQ(c.segment(k).y1, 1.0f);
        EXPECT_EQ(c.segment(k).y3, 0.0f);
    }
    const AM_Rect area = e.getCurveArea();
    EXPECT_EQ(area.x, 10.0f);
    EXPECT_EQ(area.h, 24.0f);
    const AM_Point p = e.toScreen({2, 0.5f}, 0);
    EXPECT_EQ(p.x, 10.0f + 0.5f * 236.0f);
    EXPECT_EQ(e.fromScreen(p, 0).x, 2.0f);
}

TEST_F(SplineWaves, PressesSelectPointsAndDragsMoveThem)
{
    qxr_test::LogCapture log;
    AM_SplineWaveEditor& e = editor();
    EXPECT_TRUE(e.mouseDown({255, 63}, 0));
    EXPECT_EQ(e.getDragMode(), AM_SplineWaveEditor::kNoDrag) << "more than 5 px outside";
    // The start of segment 2 is the end of segment 1: point 2.
    const AM_Point point2 = e.toScreen({2, 0}, 0);
    ASSERT_TRUE(e.mouseDown(point2, 0));
    EXPECT_EQ(e.getDragMode(), AM_SplineWaveEditor::kPoint);
    EXPECT_EQ(e.getHitSegment(), 1);
    EXPECT_TRUE(log.contains("nextDraggingMode 2"));
    EXPECT_TRUE(e.getCurves().isPointSelected(0, 2));
    EXPECT_TRUE(log.contains("Seg 1 - end"));
    // Past the next point: it moves behind it.
    e.mouseDrag(e.toScreen({3.5f, 0}, 0), 0);
    EXPECT_EQ(pointXs(e.getCurves()).size(), 5u);
    EXPECT_NEAR(pointXs(e.getCurves())[3], 3.5f, 0.01f);
    // Beyond the length: it is gone.
    e.mouseDrag(e.toScreen({5, 0}, 4), 0);
    EXPECT_EQ(e.getCurves().getNumSegments(0), 3);
    expectJoined(e.getCurves());
}

TEST_F(SplineWaves, TheFirstPointMovesOnlyInLevelAndControlsStayInTheirSegment)
{
    AM_SplineWaveEditor& e = editor();
    ASSERT_TRUE(e.mouseDown(e.toScreen({0, 0}, 0), 0));
    EXPECT_EQ(e.getDragMode(), AM_SplineWaveEditor::kFirstPoint);
    e.mouseDrag(e.toScreen({1.5f, 0.75f}, 0), 0);
    EXPECT_EQ(e.getCurves().segment(0).x0, 0.0f);
    EXPECT_NEAR(e.getCurves().segment(0).y0, 0.75f, 0.01f);
    e.mouseDrag(e.toScreen({1.5f, 1.8f}, 0), 0);
    EXPECT_EQ(e.getCurves().segment(0).y0, 1.0f);

    // Both control points of segment 1 sit at (1, 1); the later one wins
    // the tie. Dragged beyond the segment's end it stops at x = 2.
    ASSERT_TRUE(e.mouseDown(e.toScreen({1.05f, 1.0f}, 0), 0));
    ASSERT_EQ(e.getDragMode(), AM_SplineWaveEditor::kSecondControl);
    const int32_t hit = e.getHitSegment();
    EXPECT_EQ(hit, 1);
    e.mouseDrag(e.toScreen({3.5f, 0.5f}, 0), 0);
    EXPECT_EQ(e.getCurves().segment(hit).x2, 2.0f);
    EXPECT_NEAR(e.getCurves().segment(hit).y2, 0.5f, 0.01f);
}

TEST_F(SplineWaves, TheMenuDeletesTheSelectedPoints)
{
    qxr_test::LogCapture log;
    AM_SplineWaveEditor& e = editor();
    ASSERT_TRUE(e.mouseDown({128, 30}, 2));
    EXPECT_EQ(menus().entry("delete selected"), nullptr) << "nothing is selected";
    for (int32_t p = 1; p <= 4; ++p)
        ASSERT_TRUE(e.mouseDown(e.toScreen({static_cast<float>(p), 0}, 0), p == 1 ? 0 : 1));
    ASSERT_TRUE(e.mouseDown({128, 30}, 2));
    const AM_MenuEntry* entry = menus().entry("delete selected");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(e.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, entry));
    EXPECT_EQ(e.getCurves().getNumSegments(0), 1) << "the inner points go";
    EXPECT_TRUE(log.contains("Trying to remove end point from very last segment"));
    EXPECT_TRUE(e.getCurves().isPointSelected(0, 1)) << "a refused point stays selected";
    EXPECT_FALSE(e.getCurves().isPointSelected(0, 0)) << "the start was never selected";
    EXPECT_EQ(e.getCurves().segment(0).selection, SplineSegment::kEndSelected);
}

// The context press that opens the menu starts no drag: a move with the
// button still held after "delete selected" leaves the points deleted, not
// the curve as the press before the menu found it.
TEST_F(SplineWaves, AMoveAfterTheMenuKeepsTheDeletedPoints)
{
    AM_SplineWaveEditor& e = editor();
    AM_Point point2 = e.toScreen({2, 0}, 0);
    ASSERT_TRUE(viewMan->handleMouseDown(point2, 0));
    viewMan->handleMouseDrag({point2.x, point2.y - 5});
    viewMan->handleMouseUp({point2.x, point2.y - 5});
    ASSERT_GT(e.getCurves().segment(1).y3, 0.0f);
    // The choice is made while the press that opened the menu is held, as
    // the modal popup makes it.
    AM_Point menuAt{128, 30};
    viewMan->handleMouseDown(menuAt, 2);
    const AM_MenuEntry* entry = menus().entry("delete selected");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(e.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, entry));
    ASSERT_EQ(e.getCurves().getNumSegments(0), 3);
    viewMan->handleMouseDrag({130, 32});
    viewMan->handleMouseUp({130, 32});
    EXPECT_EQ(e.getCurves().getNumSegments(0), 3) << "the deleted point stays deleted";
    expectJoined(e.getCurves());
}

// However far its end is dragged to the left, the curve keeps a length:
// one without any would show every point at the left edge, and no drag
// could pull them apart again.
TEST_F(SplineWaves, TheEndDraggedToTheLeftEdgeLeavesTheCurveALength)
{
    for (const int32_t segments : {1, 2})
    {
        SCOPED_TRACE(segments);
        AM_SplineWaveEditor& e = editor();
        SplineContainer& c = e.getCurves();
        // Point 1 at x = 0 for two segments; the inner points gone for one.
        if (segments == 1)
            for (int32_t k = 0; k < 3; ++k)
                ASSERT_TRUE(c.removePoint(0, 1));
        else
        {
            ASSERT_TRUE(c.removePoint(0, 1));
            ASSERT_TRUE(c.removePoint(0, 1));
            c.setPointSelected(0, 1, true);
            c.moveSelectedPoints(0, -3.0f, 0.0f);
            c.clearSelection();
            ASSERT_EQ(c.segment(0).x3, 0.0f);
        }
        ASSERT_EQ(c.getNumSegments(0), segments);
        const AM_Rect area = e.getCurveArea();
        const AM_Point end = e.toScreen({4, 0}, 0);
        ASSERT_TRUE(e.mouseDown(end, 0));
        ASSERT_EQ(e.getDragMode(), AM_SplineWaveEditor::kPoint);
        for (const float x : {area.x + 1.0f, area.x, area.x - 4.0f})
        {
            e.mouseDrag({x, end.y}, 0);
            EXPECT_GT(c.getCurveLength(0), 0.0f) << x;
            expectJoined(c);
        }
        e.mouseUp({area.x, end.y}, 0);
    }
}

// The end dragged left onto the point before it lies exactly there: the
// last segment has no length, and the menu deletes the end.
TEST_F(SplineWaves, TheEndDraggedOntoThePointBeforeItCanBeDeleted)
{
    qxr_test::LogCapture log;
    AM_SplineWaveEditor& e = editor();
    SplineContainer& c = e.getCurves();
    auto deleteSelected = [&]()
    {
        ASSERT_TRUE(e.mouseDown({128, 30}, 2));
        const AM_MenuEntry* entry = menus().entry("delete selected");
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(e.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, entry));
    };
    // Points 2 and 3 deleted, point 1 moved to 1.93: the end at 4 lies more
    // than twice as far from the start as the point before it.
    ASSERT_TRUE(e.mouseDown(e.toScreen({2, 0}, 0), 0));
    ASSERT_TRUE(e.mouseDown(e.toScreen({3, 0}, 0), 1));
    deleteSelected();
    ASSERT_EQ(c.getNumSegments(0), 2);
    ASSERT_TRUE(e.mouseDown(e.toScreen({1, 0}, 0), 0));
    e.mouseDrag(e.toScreen({1.93f, 0.5f}, 0), 0);
    const float before = c.segment(0).x3;
    ASSERT_NEAR(before, 1.93f, 0.01f);
    // The end dragged far to the left stops on it.
    ASSERT_TRUE(e.mouseDown(e.toScreen({4, 0}, 0), 0));
    ASSERT_TRUE(c.isPointSelected(0, 2));
    e.mouseDrag(e.toScreen({0.5f, 0}, 0), 0);
    EXPECT_EQ(c.segment(1).x3, before) << "on the point before it";
    EXPECT_EQ(c.segment(1).x0, before);
    deleteSelected();
    EXPECT_FALSE(log.contains("Trying to remove last Point of curve with fixed length"));
    EXPECT_EQ(c.getNumSegments(0), 1);
    EXPECT_EQ(c.getCurveLength(0), before);
    expectJoined(c);
}

TEST_F(SplineWaves, APictureOfTheEditor)
{
    AM_SplineWaveEditor& e = editor();
    auto* back = new AM_Colour(viewMan.get(), "swBack", 0x202428FF);
    auto* line = new AM_Colour(viewMan.get(), "swLine", 0xE0E0E0FF);
    viewMan->addColour(back);
    viewMan->addColour(line);
    e.setColour(back, 0);
    e.setColour(line, 4);
    ASSERT_TRUE(e.mouseDown(e.toScreen({2, 0}, 0), 0));
    e.mouseDrag(e.toScreen({2.3f, 0.7f}, 0), 0);
    AM_AGG_Context context(256, 64);
    e.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/spline_wave.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    const AM_Point moved = e.toScreen({2.3f, 0.7f}, 0);
    const uint8_t* px =
        context.getPixels() +
        (static_cast<size_t>(moved.y) * context.getStride() + static_cast<size_t>(moved.x)) * 4;
    EXPECT_GT(px[1], 0x60) << "the dragged point's dot";
}

} // namespace
