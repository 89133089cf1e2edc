// The scroll bar value object: the thumb's place, track jumps, thumb drags
// rounded to the step and stopped at the ends, the wheel, a content that
// fits, a step that is not positive, and what it draws.
#include "AM_View/AM_Colour.h"
#include "AM_View/Controls/AM_ScrollBar.h"
#include "AM_View/TestContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A vertical bar 200 high over the given content.
AM_ScrollBar bar(float content, float step = 1.0f, float offset = 0.0f)
{
    // The thumb is not worked out here; a test that reads it before any press has to call
    // updateThumb() first.
    AM_ScrollBar b;
    b.frame = {0, 0, 12, 200};
    b.track = b.frame;
    b.contentLength = content;
    b.step = step;
    b.offset = offset;
    return b;
}

// A thumb press at y, a drag to y + dy and the release, as owners do it.
float dragThumb(AM_ScrollBar& b, float y, float dy)
{
    bool hit = false;
    b.mouseDown({6, y}, hit);
    EXPECT_TRUE(hit);
    b.mouseDrag({6, y + dy});
    // The bar does not end a drag itself in these tests: its owner clears both optionals on
    // release, and a later press starts afresh.
    b.dragStart.reset();
    b.pressOffset.reset();
    return b.offset;
}

// Records the rectangles in call order instead of painting them, so a test can check what was
// drawn and in which sequence. The line width of a frame is dropped.
class FillCounter : public qxr_test::TestContext
{
public:
    using TestContext::TestContext;
    void fillRect(const AM_Rect& r) override { fills.push_back(r); }
    void frameRect(const AM_Rect& r, float) override { frames.push_back(r); }
    std::vector<AM_Rect> fills;
    std::vector<AM_Rect> frames;
};

TEST(ScrollBar, TheThumbShowsTheVisibleShareAtTheOffset)
{
    // 200 of 1000 are visible, a fifth, so the thumb is 40 of the track's 200 long. It is set in
    // by half a pixel, which gives 0.5 to 40.5 and a width of 12 - 1 = 11.
    AM_ScrollBar b = bar(1000);
    b.updateThumb();
    EXPECT_FLOAT_EQ(b.thumb.y, 0.5f);
    EXPECT_FLOAT_EQ(b.thumb.y + b.thumb.h, 40.5f);
    EXPECT_FLOAT_EQ(b.thumb.x, 0.5f);
    EXPECT_FLOAT_EQ(b.thumb.w, 11.0f);
    EXPECT_FLOAT_EQ(b.maxOffset(), 800.0f);
}

TEST(ScrollBar, ATrackPressCentresTheThumbUnderThePointer)
{
    AM_ScrollBar b = bar(1000);
    // Starts as true so that the expectation shows mouseDown clearing it.
    bool hit = true;
    // The thumb can travel 200 - 40 = 160 pixels for 800 of offset, 5 a pixel. Centred on 150.5
    // its top is 130.5, which is 130 of travel, so the offset is 650.
    EXPECT_TRUE(b.mouseDown({6, 150.5f}, hit));
    EXPECT_FALSE(hit);
    EXPECT_FLOAT_EQ(b.offset, 650.0f);
    EXPECT_FLOAT_EQ(b.thumb.y, 130.5f);
    EXPECT_FLOAT_EQ(b.thumb.y + b.thumb.h, 170.5f);
    EXPECT_FALSE(b.pressOffset) << "no drag follows a jump";
    EXPECT_FALSE(b.dragStart);

    AM_ScrollBar bottom = bar(1000, 1, 800);
    // The same sum backwards from the end: the top goes to 80.5, and 80 * 5 = 400.
    EXPECT_TRUE(bottom.mouseDown({6, 100.5f}, hit));
    EXPECT_LT(bottom.offset, 800.0f);
    EXPECT_FLOAT_EQ(bottom.offset, 400.0f);

    AM_ScrollBar outside = bar(1000);
    // The frame still reaches 200, so this shows that the track decides whether a press counts.
    outside.track = {0, 0, 12, 100};
    EXPECT_FALSE(outside.mouseDown({6, 150}, hit));
    EXPECT_FLOAT_EQ(outside.offset, 0.0f);
}

TEST(ScrollBar, ThumbDragsRoundToTheStepAndStopAtTheEnds)
{
    struct Case
    {
        float step, start, dy, expected;
    };
    // Ten pixels at 5 a pixel are 50. Thirty pixels up would give -150 and stops at 0; 700 + 500
    // stops at 800.
    const Case cases[] = {
        {1, 0, 10, 50}, {8, 0, 10, 48},                     // 50 / 8 = 6.25 steps, rounded to 6
        {1, 0, -30, 0}, {1, 700, 100, 800}, {10, 0, 1, 10}, // 5 / 10 rounds half away from zero
    };
    for (const Case& c : cases)
    {
        AM_ScrollBar b = bar(1000, c.step, c.start);
        b.updateThumb();
        // The press is placed relative to the thumb, which starts lower when the offset is 700; a
        // fixed y would hit the track there and jump.
        EXPECT_FLOAT_EQ(dragThumb(b, b.thumb.y + 1, c.dy), c.expected)
            << c.step << " " << c.start << " " << c.dy;
    }
    AM_ScrollBar b = bar(1000);
    bool hit = false;
    b.mouseDown({6, 10}, hit);
    // The result tells whether the offset changed, not whether a drag is going on, so pulling
    // further past an end gives false too.
    EXPECT_FALSE(b.mouseDrag({6, 10})) << "no movement, no change";
    EXPECT_FALSE(b.mouseDrag({6, -100})) << "the offset stays at 0";
    EXPECT_TRUE(b.mouseDrag({6, 1000}));
    EXPECT_FLOAT_EQ(b.offset, 800.0f);
    EXPECT_FALSE(b.mouseDrag({6, 2000}));
}

TEST(ScrollBar, TheWheelMovesOneStepPerNotchTowardsTheStart)
{
    AM_ScrollBar b = bar(1000, 10, 5);
    // One notch of 10 from offset 5 would give -5 and stops at 0.
    EXPECT_TRUE(b.mouseWheel(1));
    EXPECT_FLOAT_EQ(b.offset, 0.0f);
    EXPECT_TRUE(b.mouseWheel(1)) << "true at the limit too";
    EXPECT_FLOAT_EQ(b.offset, 0.0f);
    EXPECT_TRUE(b.mouseWheel(-3));
    EXPECT_FLOAT_EQ(b.offset, 30.0f);
    EXPECT_TRUE(b.mouseWheel(-1000));
    EXPECT_FLOAT_EQ(b.offset, 800.0f);
}

TEST(ScrollBar, AContentThatFitsIgnoresPressesAndTheWheelAndDrawsNothing)
{
    AM_ScrollBar b = bar(150);
    bool hit = true;
    EXPECT_TRUE(b.mouseDown({6, 10}, hit)) << "a press on the track is a jump";
    EXPECT_FALSE(hit);
    EXPECT_FLOAT_EQ(b.offset, 0.0f);
    // With nothing to scroll the wheel is not taken, unlike at the limit of a longer content,
    // where it still returns true.
    EXPECT_FALSE(b.mouseWheel(-1));
    EXPECT_FLOAT_EQ(b.offset, 0.0f);
    AM_Colour thumb(nullptr, nullptr, 0xFFFFFFFFu);
    FillCounter context(20, 200);
    b.draw(&context, &thumb, &thumb, &thumb);
    EXPECT_TRUE(context.fills.empty());
    EXPECT_TRUE(context.frames.empty());
}

TEST(ScrollBar, AStepThatIsNotPositiveIsRefusedAndNeverDividesByZero)
{
    AM_ScrollBar b = bar(1000, 4);
    qxr_test::LogCapture log;
    // NAN compares false with everything, so a check written as step <= 0 would let it through.
    for (float bad : {0.0f, -2.0f, NAN})
        EXPECT_FALSE(b.setStep(bad));
    EXPECT_FLOAT_EQ(b.step, 4.0f);
    EXPECT_TRUE(log.contains("the step must be positive"));
    EXPECT_TRUE(b.setStep(2.5f));
    EXPECT_FLOAT_EQ(b.step, 2.5f);

    b.step = 0.0f; // written directly by an owner
    bool hit = false;
    // 150 misses the thumb at 0.5 to 40.5, so this takes the jump path with a step of zero; the
    // drag after it has no thumb press to follow.
    b.mouseDown({6, 150}, hit);
    EXPECT_FALSE(b.mouseDrag({6, 190}));
    EXPECT_FLOAT_EQ(b.offset, 0.0f);
    EXPECT_TRUE(std::isfinite(b.offset));
}

TEST(ScrollBar, DrawingFillsTheTrackAndTheThumbInsideTheFrame)
{
    AM_ScrollBar b = bar(1000, 1, 650);
    AM_Colour fill(nullptr, nullptr, 0x202020FFu), frame(nullptr, nullptr, 0x404040FFu),
        thumb(nullptr, nullptr, 0xFFFFFFFFu);
    FillCounter context(20, 200);
    b.draw(&context, nullptr, nullptr, nullptr);
    EXPECT_TRUE(context.fills.empty()) << "no thumb colour, nothing drawn";
    b.draw(&context, &fill, &frame, &thumb);
    // The track has to come first, or it would cover the thumb.
    ASSERT_EQ(context.fills.size(), 2u);
    EXPECT_EQ(context.fills[0], b.track);
    EXPECT_FLOAT_EQ(context.fills[1].y, 130.5f);
    ASSERT_EQ(context.frames.size(), 1u);
    EXPECT_EQ(context.getClipRect(), (AM_Rect{0, 0, 20, 200})) << "the clip is restored";
}

} // namespace
