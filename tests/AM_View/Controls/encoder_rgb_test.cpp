// The endless encoder over a fake engine: the wrapping wheel, the button's
// automatic release and latch, the colour polled on the tick, the refused
// snapshot rebase and the ring and pad drawing.
#include "AM_View/Controls/AM_View_EncoderRGB.h"
#include "AM_View/Controls/ControlsRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Notes the fills, frames and circles with the paint's alpha.
class ShapeContext : public qxr_test::TestContext
{
public:
    using TestContext::TestContext;
    // Each override only records the call and paints nothing, so a test reads back what a control
    // asked for. The alpha is taken at the moment of the call, because the paint's colour may
    // change before the next shape.
    void fillRect(const AM_Rect& r) override { shapes.push_back({'F', r, alpha()}); }
    void frameRect(const AM_Rect& r, float width) override
    {
        shapes.push_back({'R', r, alpha(), width});
    }
    void fillCircle(const AM_Point& c, float radius) override
    {
        // For circles the rectangle carries the centre in x and y and the radius in both w and h,
        // so r.w is a radius here, not a width.
        shapes.push_back({'D', {c.x, c.y, radius, radius}, alpha()});
    }
    void drawCircle(const AM_Point& c, float radius, float width) override
    {
        shapes.push_back({'C', {c.x, c.y, radius, radius}, alpha(), width});
    }
    float alpha() { return getOwnColour().getAlpha(); }
    struct Shape
    {
        char kind;
        AM_Rect r;
        float alpha;
        // The default lets the fills leave the width out; only frames and outlined circles set it.
        float width = 0.0f;
    };
    // Kept in drawing order, which the tests rely on when they index it.
    std::vector<Shape> shapes;
};

// Gives each test one encoder at (10, 10), 64 by 64, wired to five parameters of a fake provider.
// The provider's value, edits and gestures are what the tests inspect, and a click at (40, 40)
// lands inside the control.
class Encoders : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        const int32_t module = provider.addModule("Pad");
        // The range 0 to 23 is what gives the ring its twenty-four steps.
        position = id(provider.addParameter(module, "Pos", AM_ParamType::kInteger, 0, 23, 0));
        red = id(provider.addParameter(module, "R", AM_ParamType::kMeter, 0, 1, 0));
        green = id(provider.addParameter(module, "G", AM_ParamType::kMeter, 0, 1, 0));
        blue = id(provider.addParameter(module, "B", AM_ParamType::kMeter, 0, 1, 0));
        button = id(provider.addParameter(module, "Push", AM_ParamType::kInteger, 0, 1, 0));
        open();
        encoder = &add<AM_View_EncoderRGB>({10, 10, 64, 64});
        encoder->setEditMode(false);
        // The index in this array is the port number, so the order matters: position goes to port
        // 0, the three colours to 1 to 3 and the button to 4.
        const int32_t ports[] = {position, red, green, blue, button};
        for (int32_t port = 0; port < 5; ++port)
            encoder->connectParameterPort(port, provider.getParamInfo(ports[port], false));
        // Tests compare the whole edit list, so it has to start empty after the set-up.
        provider.edits.clear();
    }
    static int32_t id(const ParamInfo& info) { return static_cast<int32_t>(info.ParamID); }
    // Calls the encoder's timer directly, so a test decides exactly how many ticks pass.
    void tick(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            encoder->timer();
    }

    AM_View_EncoderRGB* encoder = nullptr;
    int32_t position = 0, red = 0, green = 0, blue = 0, button = 0;
};

TEST_F(Encoders, TheWheelWrapsThePositionAroundTwentyFourSteps)
{
    struct Row
    {
        // A float, as parameter values are, so that a row can start beyond the range of int32_t.
        float from;
        int32_t steps;
        int32_t to;
    };
    // The last rows are values a host may send: past the steps, they lie on
    // the ring all the same.
    for (const Row& row :
         {Row{22, 3, 1}, Row{1, -2, 23}, Row{0, -1, 23}, Row{5, 24, 5}, Row{30, 1, 7},
          Row{-5, 1, 20}, Row{2147483648.0f, -1, 7}, Row{-3.0e9f, 1, 1}})
    {
        // The start value arrives as from the host, and the list is cleared after it, so the
        // single edit counted below is the wheel's own. For example 22 + 3 = 25 wraps to 1, and 30
        // lies at 6 on the ring, so one step gives 7. 2147483648 leaves 8 when divided by 24, and
        // one step back gives 7.
        encoder->setParameterValue(AM_View_EncoderRGB::kPositionPort, &row.from);
        provider.edits.clear();
        encoder->mouseWheel(row.steps, 0);
        EXPECT_EQ(encoder->getPosition(), row.to) << row.from << " " << row.steps;
        ASSERT_EQ(provider.edits.size(), 1u);
        // std::to_string writes a float with six decimals, so step 1 is expected as
        // "Pos=1.000000".
        EXPECT_EQ(provider.edits[0], "Pos=" + std::to_string(static_cast<float>(row.to)));
    }
    // The last row ended at 1, so a value that is ignored followed by one notch must give 2.
    const float notANumber = std::nanf("");
    encoder->setParameterValue(AM_View_EncoderRGB::kPositionPort, &notANumber);
    encoder->mouseWheel(1, 0);
    EXPECT_EQ(encoder->getPosition(), 2) << "not a number leaves the position where it was";
}

// A run of notches in the editor: one host gesture for the position alone
// (not the button's), and one undo step that brings back the position on
// the ring and in the engine.
TEST_F(Encoders, ARunOfWheelNotchesIsOneGestureAndOneUndoStep)
{
    // The button is published along with the position, so the exact comparison of the gesture list
    // also covers a gesture opened for the button.
    for (int32_t parameter : {position, button})
        provider.getParamInfo(parameter, false)->flags |= AM_ParamFlag::kPublished;
    viewMan->handleMouseWheel({40, 40}, 0, 3.0f);
    viewMan->handleMouseWheel({40, 40}, 0, 2.0f);
    // The two notches, 3 and 2, share a gesture that is still open; it is closed here so that its
    // end is in the list and the undo step is complete.
    viewMan->endOpenWheelGesture();
    ASSERT_EQ(encoder->getPosition(), 5);
    EXPECT_EQ(provider.gestures, (std::vector<std::string>{"begin " + std::to_string(position),
                                                           "end " + std::to_string(position)}));
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(position), 0.0f) << "one undo takes both notches back";
    EXPECT_EQ(encoder->getPosition(), 0);
    viewMan->redo();
    EXPECT_FLOAT_EQ(provider.value(position), 5.0f);
}

// The release sends a zero at once, and a countdown started by the click sends a second zero on
// the third tick. Two ticks must therefore add nothing, the next one adds the repeat, and five
// more add nothing again.
TEST_F(Encoders, APlainClickSendsOneThenZeroOnReleaseAndAgainThreeTicksLater)
{
    AM_Point at{40, 40};
    EXPECT_TRUE(viewMan->handleMouseDown(at, 0));
    EXPECT_TRUE(encoder->isPressed());
    viewMan->handleMouseUp({40, 40});
    EXPECT_FALSE(encoder->isPressed());
    tick(2);
    EXPECT_EQ(provider.edits, (std::vector<std::string>{"Push=1.000000", "Push=0.000000"}));
    tick(1);
    EXPECT_EQ(provider.edits,
              (std::vector<std::string>{"Push=1.000000", "Push=0.000000", "Push=0.000000"}));
    tick(5);
    EXPECT_EQ(provider.edits.size(), 3u) << "the countdown runs once";
}

// A quick second click (which the window reports as a double click) is a
// press of the button of its own, inside a host gesture of its own.
TEST_F(Encoders, ADoubleClickPressesTheButtonTwice)
{
    provider.getParamInfo(button, false)->flags |= AM_ParamFlag::kPublished;
    AM_Point at{40, 40};
    viewMan->handleMouseDown(at, 0);
    viewMan->handleMouseUp(at);
    // The double click takes the place of a second mouse down. No tick is run in this test, so the
    // delayed zero of a plain click does not appear among the four expected edits.
    viewMan->handleDoubleClick(at, 0);
    EXPECT_TRUE(encoder->isPressed()) << "the second click holds the button down";
    viewMan->handleMouseUp(at);
    EXPECT_FALSE(encoder->isPressed());
    EXPECT_EQ(provider.edits, (std::vector<std::string>{"Push=1.000000", "Push=0.000000",
                                                        "Push=1.000000", "Push=0.000000"}));
    const std::string b = std::to_string(button);
    EXPECT_EQ(provider.gestures,
              (std::vector<std::string>{"begin " + b, "end " + b, "begin " + b, "end " + b}));
}

// Button 2 latches: its release sends nothing. The next press with button 0 sends nothing either,
// and only the release after it sends the zero.
TEST_F(Encoders, ASecondaryClickLatchesUntilTheNextClickAndRelease)
{
    EXPECT_TRUE(encoder->mouseDown({40, 40}, 2));
    encoder->mouseUp({40, 40}, 2);
    // Five ticks go past the three after which a plain click repeats its zero, so a countdown
    // running during the latch would show up in the edits.
    tick(5);
    EXPECT_TRUE(encoder->isPressed()) << "held after the release";
    EXPECT_EQ(provider.edits, std::vector<std::string>{"Push=1.000000"});
    EXPECT_TRUE(encoder->mouseDown({40, 40}, 0));
    EXPECT_EQ(provider.edits.size(), 1u) << "the press only clears the latch";
    encoder->mouseUp({40, 40}, 0);
    EXPECT_FALSE(encoder->isPressed());
    EXPECT_EQ(provider.edits.back(), "Push=0.000000");
}

// The button shows its parameter: an undo of the latch (or the host) that
// sets it back to 0 releases the pad, and the next click is a plain one.
TEST_F(Encoders, ALatchTakenBackByUndoReleasesThePad)
{
    AM_Point at{40, 40};
    viewMan->handleMouseDown(at, 2);
    viewMan->handleMouseUp({40, 40});
    ASSERT_TRUE(encoder->isLatched());
    ASSERT_FLOAT_EQ(provider.value(button), 1.0f);
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(button), 0.0f);
    EXPECT_FALSE(encoder->isPressed()) << "the pad no longer shows the press";
    EXPECT_FALSE(encoder->isLatched());
    provider.edits.clear();
    // This click also proves that the latch is gone, since a press on a latched button would send
    // no 1.
    viewMan->handleMouseDown(at, 0);
    viewMan->handleMouseUp({40, 40});
    EXPECT_EQ(provider.edits, (std::vector<std::string>{"Push=1.000000", "Push=0.000000"}));

    const float on = 1.0f;
    const float off = 0.0f;
    encoder->setParameterValue(AM_View_EncoderRGB::kButtonPort, &on); // as the host sends it
    EXPECT_TRUE(encoder->isPressed());
    encoder->setParameterValue(AM_View_EncoderRGB::kButtonPort, &off);
    EXPECT_FALSE(encoder->isPressed());
}

TEST_F(Encoders, TheEngineColourShowsAtTheNextTickWithoutANotification)
{
    // Only the provider's value changes here; the encoder is not told, and reads it when its timer
    // runs.
    provider.setValue(green, 0.5f);
    const uint32_t before = encoder->getInvalidationCount();
    tick(1);
    EXPECT_FLOAT_EQ(encoder->getGreen(), 0.5f);
    EXPECT_FLOAT_EQ(encoder->getRed(), 0.0f);
    EXPECT_GT(encoder->getInvalidationCount(), before);
    // Taken after the tick that picked up the new colour, so further ticks with the same colour
    // must leave the count as it is.
    const uint32_t settled = encoder->getInvalidationCount();
    tick(3);
    EXPECT_EQ(encoder->getInvalidationCount(), settled) << "an unchanged colour draws nothing";
}

TEST_F(Encoders, ASnapshotRebaseIsRefusedWithNo)
{
    qxr_test::LogCapture log;
    uint32_t base = 2;
    EXPECT_FALSE(encoder->acceptsRebase());
    encoder->receiveMessage(nullptr, AM_ViewMsg::kRebase, static_cast<uint32_t>(position), &base);
    EXPECT_TRUE(log.contains("NO"));
    // Compares pointers, so the port must still refer to the very same parameter record.
    EXPECT_EQ(encoder->getParamInfo(AM_View_EncoderRGB::kPositionPort),
              provider.getParamInfo(position, false))
        << "the port stays on its parameter";
}

TEST_F(Encoders, TheRingAndThePadDrawInTheEngineColour)
{
    ShapeContext ring(200, 200);
    encoder->draw(&ring);
    ASSERT_EQ(ring.shapes.size(), 1u);
    EXPECT_EQ(ring.shapes[0].kind, 'C');
    // The radius leaves room for half of the stroke: 0.45 * 64 = 28.8, less 3 for the width of 6,
    // gives 25.8.
    EXPECT_FLOAT_EQ(ring.shapes[0].r.w, 0.45f * 64 - 3);
    EXPECT_FLOAT_EQ(ring.shapes[0].width, 6.0f);

    encoder->setPadMode(true);
    ShapeContext pad(200, 200);
    encoder->draw(&pad);
    ASSERT_EQ(pad.shapes.size(), 3u);
    EXPECT_EQ(pad.shapes[0].kind, 'R');
    // The frame is inset by 2 on each side: x is 10 + 2 and the width 64 - 4. The third shape
    // starts 4 in, at 14.
    EXPECT_FLOAT_EQ(pad.shapes[0].r.x, 12.0f);
    EXPECT_FLOAT_EQ(pad.shapes[0].r.w, 60.0f);
    EXPECT_FLOAT_EQ(pad.shapes[1].alpha, 0.3f);
    EXPECT_FLOAT_EQ(pad.shapes[2].r.x, 14.0f);

    // A press with button 2 and no release keeps the pad pressed while it is drawn. The three
    // shapes then give way to one opaque fill over the full width of 64.
    encoder->mouseDown({40, 40}, 2);
    ShapeContext lit(200, 200);
    encoder->draw(&lit);
    ASSERT_EQ(lit.shapes.size(), 1u);
    EXPECT_EQ(lit.shapes[0].kind, 'F');
    EXPECT_FLOAT_EQ(lit.shapes[0].r.w, 64.0f);
    EXPECT_FLOAT_EQ(lit.shapes[0].alpha, 1.0f);
}

} // namespace
