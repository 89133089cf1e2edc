// The segment selector over a fake engine: step masks in (rounded) and out,
// the two cell layouts, clicks and strokes with and without a selected row
// (a stroke over two rows one step of the history),
// the playing step and the soft fade, the row buttons kept in step, and
// the drawing (kept within the bounds at the ends of the handle ranges).
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/AM_View_SegmentSelector.h"
#include "AM_View/Controls/PadRig.h"
#include "AM_View/Controls/PropertyLines.h"
#include "AM_View/TestContext.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Selector = AM_View_SegmentSelector;

class SegmentSelector : public qxr_test::PadRig
{
protected:
    void SetUp() override
    {
        PadRig::SetUp();
        const int32_t m = engine.addModule("Seq");
        for (const char* row : {"A", "B", "C", "D"})
        {
            engine.addParameter(m, (std::string("Mask") + row).c_str(), AM_ParamType::kInteger, 0,
                                255, 0);
            engine.addParameter(m, (std::string("Play") + row).c_str(), AM_ParamType::kMeter, -1, 7,
                                -1);
        }
        openPads("QuintarXR");
    }
    Selector& selector(bool meters = true)
    {
        Selector& s = add<Selector>({0, 0, 256, 64});
        s.setEditMode(false);
        const char* rows[] = {"A", "B", "C", "D"};
        for (int32_t r = 0; r < 4; ++r)
        {
            s.connectParameterPort(
                r, engine.findParameter("Seq", (std::string("Mask") + rows[r]).c_str()));
            if (meters)
                s.connectParameterPort(
                    4 + r, engine.findParameter("Seq", (std::string("Play") + rows[r]).c_str()));
        }
        return s;
    }
    float mask(const char* row) { return value("Seq", (std::string("Mask") + row).c_str()); }
    // The centre of the cell of row r, step c.
    static AM_Point centre(const Selector& s, int32_t r, int32_t c)
    {
        const AM_Rect cell = s.cellRect(r, c);
        return {cell.x + cell.w * 0.5f, cell.y + cell.h * 0.5f};
    }
};

TEST_F(SegmentSelector, AMaskValueSetsTheStepsOfItsRowRounded)
{
    Selector& s = selector();
    struct Row
    {
        float value;
        uint32_t steps;
    };
    for (const Row& row : {Row{255, 0xFF}, Row{254.6f, 0xFF}, Row{254.4f, 0xFE}, Row{5, 0x05},
                           Row{256 + 3, 0x03}, Row{0, 0}})
    {
        s.setParameterValue(1, &row.value);
        for (int32_t c = 0; c < 8; ++c)
            EXPECT_EQ(s.isOn(1, c), ((row.steps >> c) & 1) != 0) << row.value << " step " << c;
    }
    const float ignored = 255;
    s.setParameterValue(5, &ignored); // a meter port is not a mask
    EXPECT_FALSE(s.isOn(1, 0));
}

TEST_F(SegmentSelector, TheLayoutsPlaceTheCells)
{
    Selector& s = selector();
    struct Row
    {
        int32_t layout;
        int32_t r;
        int32_t c;
        AM_Rect cell;
    };
    for (const Row& row : {Row{1, 0, 0, {0, 0, 16, 32}}, Row{1, 1, 0, {16, 0, 16, 32}},
                           Row{1, 2, 3, {96, 32, 16, 32}}, Row{1, 3, 7, {240, 32, 16, 32}},
                           Row{0, 0, 0, {0, 0, 32, 16}}, Row{0, 3, 7, {224, 48, 32, 16}}})
    {
        s.setProperty("layout", 0, row.layout == 0 ? "rows" : "2x2");
        const AM_Rect cell = s.cellRect(row.r, row.c);
        EXPECT_FLOAT_EQ(cell.x, row.cell.x) << row.layout << " " << row.r << " " << row.c;
        EXPECT_FLOAT_EQ(cell.y, row.cell.y);
        EXPECT_FLOAT_EQ(cell.w, row.cell.w);
        EXPECT_FLOAT_EQ(cell.h, row.cell.h);
    }
}

TEST_F(SegmentSelector, AStrokePaintsTheStateTheFirstHandleDidNotHave)
{
    Selector& s = selector();
    const float some = 0x04; // step 2 of row A on
    s.setParameterValue(0, &some);
    ASSERT_TRUE(s.mouseDown(centre(s, 0, 0), 0)); // off: the stroke switches on
    s.mouseDrag(centre(s, 0, 1), 0);
    s.mouseDrag(centre(s, 0, 2), 0); // already on: unchanged
    s.mouseUp(centre(s, 0, 3), 0);
    EXPECT_FLOAT_EQ(mask("A"), 0x0F);
    ASSERT_TRUE(s.mouseDown(centre(s, 0, 1), 0)); // on: the stroke switches off
    s.mouseUp(centre(s, 0, 2), 0);
    EXPECT_FLOAT_EQ(mask("A"), 0x09);
    EXPECT_EQ(s.getHoverRow(), 0);
    EXPECT_EQ(s.getHoverStep(), 2);
}

// A press holds a gesture with the host for each row whose mask it paints
// and for no other row: a host writing the automation of touched
// parameters leaves the other rows' lanes alone.
TEST_F(SegmentSelector, AStrokeTouchesOnlyTheRowsItPaints)
{
    std::string ids[4];
    const char* rows[] = {"A", "B", "C", "D"};
    for (int32_t r = 0; r < 4; ++r)
    {
        ParamInfo* mask = engine.findParameter("Seq", (std::string("Mask") + rows[r]).c_str());
        ASSERT_NE(mask, nullptr);
        mask->flags |= AM_ParamFlag::kPublished;
        ids[r] = std::to_string(mask->ParamID);
    }
    Selector& s = selector();
    const auto stroke = [&](std::initializer_list<AM_Point> path)
    {
        engine.gestures.clear();
        AM_Point press = *path.begin();
        viewMan->handleMouseDown(press, 0);
        for (const AM_Point& p : path)
            viewMan->handleMouseDrag(p);
        viewMan->handleMouseUp(*(path.end() - 1));
    };
    stroke({centre(s, 0, 1), centre(s, 0, 2)});
    EXPECT_FLOAT_EQ(mask("A"), 0x06);
    EXPECT_EQ(engine.gestures, (std::vector<std::string>{"begin " + ids[0], "end " + ids[0]}));
    // A stroke that crosses into row B adds its gesture when it paints there.
    stroke({centre(s, 0, 4), centre(s, 1, 4)});
    EXPECT_FLOAT_EQ(mask("B"), 0x10);
    EXPECT_EQ(engine.gestures, (std::vector<std::string>{"begin " + ids[0], "begin " + ids[1],
                                                         "end " + ids[0], "end " + ids[1]}));
}

// A stroke over two rows is one step of the history: undo gives both rows
// back, redo both strokes again.
TEST_F(SegmentSelector, AStrokeOverTwoRowsIsOneStepThatUndoTakesBack)
{
    Selector& s = selector();
    AM_Point press = centre(s, 0, 4);
    viewMan->handleMouseDown(press, 0);
    viewMan->handleMouseDrag(centre(s, 1, 4));
    viewMan->handleMouseUp(centre(s, 1, 4));
    ASSERT_FLOAT_EQ(mask("A"), 0x10);
    ASSERT_FLOAT_EQ(mask("B"), 0x10);
    viewMan->undo();
    EXPECT_FLOAT_EQ(mask("A"), 0);
    EXPECT_FLOAT_EQ(mask("B"), 0);
    viewMan->redo();
    EXPECT_FLOAT_EQ(mask("A"), 0x10);
    EXPECT_FLOAT_EQ(mask("B"), 0x10);
}

TEST_F(SegmentSelector, TheRowButtonsSelectARowAndAreKeptInStep)
{
    Selector& s = selector();
    std::vector<AM_View_Button*> buttons;
    for (int32_t k = 0; k < 4; ++k)
    {
        AM_View_Button& b = add<AM_View_Button>({0, 100, 20, 20});
        b.setEditMode(false);
        ASSERT_TRUE(
            s.connectListener(("Row " + std::to_string(k + 1)).c_str(), &b, "Button Value"));
        buttons.push_back(&b);
    }
    qxr_test::LogCapture log;
    const float on = 1.0f;
    const float off = 0.0f;
    s.listenerValueChanged(2, &off); // 0 for a row that is not selected selects it
    EXPECT_FALSE(s.isAllRows());
    EXPECT_EQ(s.getSelectedRow(), 2);
    EXPECT_TRUE(log.contains("validateRowSelect()"));
    EXPECT_TRUE(buttons[2]->isOn());
    EXPECT_FALSE(buttons[0]->isOn());
    // A click in any row toggles the selected row's step.
    s.mouseDown(centre(s, 0, 5), 0);
    EXPECT_FLOAT_EQ(mask("C"), 32.0f);
    EXPECT_FLOAT_EQ(mask("A"), 0.0f);
    s.listenerValueChanged(2, &on);
    EXPECT_TRUE(log.contains("switching on the row that's switched on..."));
    s.listenerValueChanged(2, &off); // the selected row's button off: all rows again
    EXPECT_TRUE(s.isAllRows());
    EXPECT_EQ(s.getSelectedRow(), -1);
    for (AM_View_Button* b : buttons)
        EXPECT_TRUE(b->isOn());
}

// A handle width or height of 80, the descriptor's default but not the 100
// a control starts with, is written into the skin and comes back when it is
// read.
TEST_F(SegmentSelector, HandleSizesEqualToTheDescriptorDefaultSurviveASkinRoundTrip)
{
    const AM_Rect rect{0, 0, 256, 64};
    const auto make = [&]
    {
        return std::unique_ptr<Selector>(
            dynamic_cast<Selector*>(viewMan->createControl("SegmentSelector", &rect)));
    };
    for (const char* property : {"handle width", "handle height"})
    {
        const auto written = make();
        const auto read = make();
        ASSERT_TRUE(written && read);
        const AM_Rect cell = read->cellRect(0, 0);
        written->setProperty(property, 0, "80");
        std::string script;
        written->outputProperties(&script);
        qxr_test::readPropertyLines(*read, script);
        const AM_Rect handle = read->handleRect(0, 0);
        const bool width = std::string(property) == "handle width";
        EXPECT_FLOAT_EQ(handle.w, (width ? 0.8f : 1.0f) * cell.w) << property << script;
        EXPECT_FLOAT_EQ(handle.h, (width ? 1.0f : 0.8f) * cell.h) << property << script;
    }
}

TEST_F(SegmentSelector, ThePlayingStepIsBrightAndFadesAfterItMovesOn)
{
    Selector& s = selector();
    const float steps = 0x01;
    s.setParameterValue(0, &steps);
    engine.setValue("Seq", "PlayA", 3);
    s.timer();
    EXPECT_EQ(s.getMeter(0), 3);
    EXPECT_FLOAT_EQ(s.getLevel(0, 3), 1.0f); // rises at once
    EXPECT_FLOAT_EQ(s.getLevel(0, 0), 0.7f);
    EXPECT_FLOAT_EQ(s.getLevel(0, 1), 0.1f);
    engine.setValue("Seq", "PlayA", 4);
    s.timer();
    EXPECT_FLOAT_EQ(s.getLevel(0, 3), 0.9f); // falls by the soft fade per tick
    for (int i = 0; i < 20; ++i)
        s.timer();
    EXPECT_FLOAT_EQ(s.getLevel(0, 3), 0.1f); // and stops at its target
    Selector& plain = selector(false);
    plain.timer();
    EXPECT_EQ(plain.getMeter(0), -1);
}

TEST_F(SegmentSelector, HandlesAreDrawnInTheirRowColoursAtTheirBrightness)
{
    Selector& s = selector();
    s.setProperty("soft fade", 0, "0");
    s.setProperty("handle width", 0, "80");
    s.setProperty("handle height", 0, "80");
    s.setColour(colour(0x101418FF), 0);
    s.setColour(colour(0x40FF40FF), 3);
    s.setColour(colour(0xFF8020FF), 4);
    const float a = 0x55;
    const float b = 0xF0;
    s.setParameterValue(0, &a);
    s.setParameterValue(1, &b);
    s.mouseMove({}, centre(s, 2, 2));
    qxr_test::TestContext context(256, 64);
    s.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/segment_selector.png",
                                   context.getPixels(), 256, 64));
    const AM_Point onA = centre(s, 0, 0);
    const AM_Point offA = centre(s, 0, 1);
    const int greenOn = context.at(static_cast<int>(onA.x), static_cast<int>(onA.y))[1];
    const int greenOff = context.at(static_cast<int>(offA.x), static_cast<int>(offA.y))[1];
    EXPECT_NEAR(greenOn, 0x14 + (0xFF - 0x14) * 0.7, 3);
    EXPECT_NEAR(greenOff, 0x14 + (0xFF - 0x14) * 0.1, 3);
    // Rows without a colour are white at their brightness.
    const AM_Point offC = centre(s, 2, 0);
    EXPECT_NEAR(context.at(static_cast<int>(offC.x), static_cast<int>(offC.y))[2],
                0x10 + (0xFF - 0x10) * 0.1, 3);
}

// Handle sizes, offsets and pinches at the ends of their ranges place
// handles past the cells (and the outer ones past the control), and the
// hover frame grows beyond the handle: what is drawn stays inside the
// control's bounds at every editor scale, where its redraw covers it.
TEST_F(SegmentSelector, HandlesAtTheEndsOfTheirRangesDrawNothingOutsideTheBounds)
{
    const AM_Rect at{20, 16, 128, 32};
    Selector& s = add<Selector>(at);
    s.setEditMode(false);
    const float all = 255.0f;
    for (int32_t r = 0; r < 4; ++r)
        s.setParameterValue(r, &all);
    s.setProperty("soft fade", 0, "0");
    s.setColour(colour(0x40FF40FF), 3);
    s.setColour(colour(0xFFFFFFFF), 2); // the hover frame
    const struct
    {
        const char* layout;
        const char* shape;
        const char* pinchX;
        const char* pinchY;
        const char* xOff;
        const char* yOff;
        AM_Point hover;
    } cases[] = {
        {"2x2", "square", "-50", "-50", "50", "50", {146, 46}},
        {"rows", "circle", "-50", "-50", "-50", "-50", {21, 17}},
        {"2x2", "circle", "50", "-50", "50", "-50", {146, 17}},
    };
    for (const auto& c : cases)
        for (const float scale : {1.0f, 1.5f, 2.0f})
        {
            SCOPED_TRACE(std::string(c.layout) + " " + c.shape + " " + c.pinchX + " " + c.pinchY +
                         " " + c.xOff + " " + c.yOff + " at " + std::to_string(scale));
            s.setProperty("layout", 0, c.layout);
            s.setProperty("handle shape", 0, c.shape);
            s.setProperty("handle width", 0, "100");
            s.setProperty("handle height", 0, "100");
            s.setProperty("pinch X", 0, c.pinchX);
            s.setProperty("pinch Y", 0, c.pinchY);
            s.setProperty("handle x off", 0, c.xOff);
            s.setProperty("handle y off", 0, c.yOff);
            s.mouseMove({}, c.hover);
            ASSERT_GE(s.getHoverStep(), 0);
            const auto device = [scale](float v) { return static_cast<int>(v * scale); };
            qxr_test::TestContext context(device(168), device(64));
            context.setScale(scale);
            s.draw(&context);
            EXPECT_TRUE(context.zeroOutside(
                [&](int x, int y)
                {
                    return x >= device(at.x) && x < device(at.x + at.w) && y >= device(at.y) &&
                           y < device(at.y + at.h);
                }));
            if (&c == &cases[0] && scale == 2.0f)
            {
                EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) +
                                                   "/segment_selector_ends.png",
                                               context.getPixels(), device(168), device(64)));
            }
            EXPECT_FALSE(context.zeroOutside([](int, int) { return false; })) << "handles drawn";
        }
}

} // namespace
