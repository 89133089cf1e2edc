// The range slider over a fake engine: clients and their ranges, handle
// drags with the minimum width, moving the interval against the end, the
// automatic slide, double clicks, the wheel, the zoom and scroll ports, bad
// clients in skin lines, and the ends bound to two parameters (their range,
// the host's moves, undo).
#include "AM_View/Controls/AM_View_RangeSlider.h"
#include "AM_View/Controls/ControlsRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A control that a range slider drives; it notes the ranges it is shown.
class ClientView : public qxr_test::TestPane, public iRangeSliderClient
{
public:
    ClientView(AM_ViewMan* viewMan, const AM_Rect& rect, float extentUnits = 1.0f,
               float smallest = 0.01f)
        : TestPane(viewMan, rect), extent(extentUnits), minimumWidth(smallest)
    {
    }
    float getExtent() override { return extent; }
    float getMinimumWidth() override { return minimumWidth; }
    void setVisibleRange(float minimum, float maximum) override
    {
        shownMin = minimum;
        shownMax = maximum;
        ++shown;
    }
    float extent;
    float minimumWidth;
    float shownMin = -1.0f;
    float shownMax = -1.0f;
    int shown = 0;
};

class RangeSliders : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        const int32_t module = provider.addModule("View");
        zoom = static_cast<int32_t>(
            provider.addParameter(module, "Zoom", AM_ParamType::kFloat, 0, 20, 0).ParamID);
        scroll = static_cast<int32_t>(
            provider.addParameter(module, "Scroll", AM_ParamType::kFloat, 0, 90, 0).ParamID);
        open();
    }
    // A vertical slider of 112 pixels: a travel of 100 between the 6-pixel
    // handles, attached to a client of extent 1.
    AM_View_RangeSlider& slider(bool dragMiddle = false, bool slidable = false)
    {
        AM_View_RangeSlider& s = add<AM_View_RangeSlider>({10, 10, 24, 112});
        s.setEditMode(false);
        s.setOptions(true, dragMiddle, slidable);
        client = &add<ClientView>({100, 10, 50, 50});
        s.connectClient(client, true);
        return s;
    }
    // The y of a value on the travel (bottom end at 116 for 0, top at 16).
    static float yOf(float v) { return 116.0f - 100.0f * v; }

    ClientView* client = nullptr;
    int32_t zoom = 0, scroll = 0;
};

TEST_F(RangeSliders, AClientGivesTheRangeAndTheMaximumStopsAtTheMinimumWidth)
{
    AM_View_RangeSlider& s = slider();
    EXPECT_FLOAT_EQ(s.getLowValue(), 0.0f);
    EXPECT_FLOAT_EQ(s.getHighValue(), 1.0f);
    EXPECT_EQ(client->slider, &s);
    const AM_Rect high = s.maxHandleRect();
    const AM_Point press{20, high.y + high.h * 0.5f};
    ASSERT_TRUE(s.mouseDown(press, 0));
    EXPECT_EQ(s.getHitZone(), AM_View_RangeSlider::kMaxHandle);
    s.mouseDrag({20, press.y + 300}, 0);
    s.mouseUp({20, press.y + 300}, 0);
    EXPECT_FLOAT_EQ(s.getHighValue(), 0.01f);
    EXPECT_FLOAT_EQ(client->shownMax, 0.01f);
}

TEST_F(RangeSliders, DraggingTheIntervalAgainstTheEndKeepsItsWidth)
{
    AM_View_RangeSlider& s = slider(true);
    s.setRange(0.2f, 0.5f, nullptr);
    const AM_Rect interval = s.intervalRect();
    const AM_Point press{20, interval.y + interval.h * 0.5f};
    ASSERT_TRUE(s.mouseDown(press, 0));
    EXPECT_EQ(s.getHitZone(), AM_View_RangeSlider::kInterval);
    s.mouseDrag({20, press.y - 60}, 0); // 0.6 of the range up
    EXPECT_NEAR(s.getLowValue(), 0.7f, 1e-5);
    EXPECT_NEAR(s.getHighValue(), 1.0f, 1e-5);
    s.mouseDrag({20, press.y + 100}, 0); // down past the bottom
    EXPECT_NEAR(s.getLowValue(), 0.0f, 1e-5);
    EXPECT_NEAR(s.getHighValue(), 0.3f, 1e-5);
}

TEST_F(RangeSliders, APressAboveTheIntervalSlidesItOneWidthInSevenTicks)
{
    AM_View_RangeSlider& s = slider(false, true);
    s.setRange(0.2f, 0.4f, nullptr);
    ASSERT_TRUE(s.mouseDown({20, yOf(0.8f)}, 0));
    EXPECT_EQ(s.getHitZone(), AM_View_RangeSlider::kOutside);
    ASSERT_TRUE(s.isSliding());
    EXPECT_TRUE(s.hasTimer());
    int ticks = 0;
    while (s.isSliding() && ticks < 20)
    {
        s.timer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 7);
    EXPECT_NEAR(s.getLowValue(), 0.4f, 1e-5);
    EXPECT_NEAR(s.getHighValue(), 0.6f, 1e-5);
    EXPECT_FALSE(s.hasTimer());
}

TEST_F(RangeSliders, ADoubleClickDuringASlideCentresTheIntervalOnThePoint)
{
    AM_View_RangeSlider& s = slider(false, true);
    s.setRange(0.2f, 0.4f, nullptr);
    s.mouseDown({20, yOf(0.7f)}, 0);
    s.mouseDoubleClick({20, yOf(0.7f)}, 0);
    EXPECT_FALSE(s.isSliding());
    EXPECT_NEAR(s.getLowValue(), 0.6f, 1e-5);
    EXPECT_NEAR(s.getHighValue(), 0.8f, 1e-5);
}

TEST_F(RangeSliders, ADoubleClickInsideTogglesTheFullRange)
{
    AM_View_RangeSlider& s = slider();
    s.setRange(0.25f, 0.5f, nullptr);
    const AM_Point inside{20, yOf(0.4f)};
    s.mouseDoubleClick(inside, 0);
    EXPECT_FLOAT_EQ(s.getLowValue(), 0.0f);
    EXPECT_FLOAT_EQ(s.getHighValue(), 1.0f);
    s.mouseDoubleClick(inside, 0);
    EXPECT_FLOAT_EQ(s.getLowValue(), 0.25f);
    EXPECT_FLOAT_EQ(s.getHighValue(), 0.5f);
}

TEST_F(RangeSliders, TheWheelMovesOnePercentAndAHundredthOfThatWithShift)
{
    AM_View_RangeSlider& s = slider();
    client->minimumWidth = 0.0f;
    s.connectClient(client, true);
    s.setRange(0.25f, 0.5f, nullptr);
    s.mouseWheel(1, 0);
    EXPECT_NEAR(s.getLowValue(), 0.26f, 1e-6);
    s.mouseWheel(-1, 1);
    EXPECT_NEAR(s.getLowValue(), 0.2599f, 1e-6);
    EXPECT_NEAR(s.getHighValue(), 0.5099f, 1e-6);
}

TEST_F(RangeSliders, ZoomAndScrollFollowTheInterval)
{
    AM_View_RangeSlider& s = slider();
    s.connectParameterPort(AM_View_RangeSlider::kZoomPort, provider.getParamInfo(zoom, false));
    s.connectParameterPort(AM_View_RangeSlider::kScrollPort, provider.getParamInfo(scroll, false));
    s.setRange(0.25f, 0.5f, nullptr);
    s.updateZoomScroll();
    EXPECT_NEAR(provider.value(zoom), 2.0f, 1e-4);
    EXPECT_NEAR(provider.value(scroll), 30.0f, 1e-2) << "one third of 0..90";
}

TEST_F(RangeSliders, AnIntervalLeavingTheRangeIsIgnored)
{
    AM_View_RangeSlider& s = slider();
    s.setRange(0.2f, 0.4f, nullptr);
    s.setRange(-0.5f, 0.1f, nullptr); // moved up to start at 0
    EXPECT_FLOAT_EQ(s.getLowValue(), 0.0f);
    EXPECT_FLOAT_EQ(s.getHighValue(), 0.2f);
    client->extent = 0.1f; // the client shrank: nothing fits any more
    s.setRange(0.0f, 0.2f, client);
    EXPECT_FLOAT_EQ(s.getHighValue(), 0.2f);
}

TEST_F(RangeSliders, ANinthClientAndANonClientAreNotAttached)
{
    AM_View_RangeSlider& s = slider();
    std::vector<ClientView*> more;
    for (int i = 0; i < 8; ++i)
    {
        more.push_back(&add<ClientView>({200, 10.0f + 10 * i, 5, 5}));
        more.back()->setName(("view " + std::to_string(i)).c_str());
    }
    qxr_test::LogCapture log;
    for (ClientView* view : more)
        s.setProperty("client", 0, view->getName());
    EXPECT_EQ(more[6]->slider, &s);
    EXPECT_EQ(more[7]->slider, nullptr);
    EXPECT_TRUE(log.contains("client slots are taken"));
    auto& plain = add<qxr_test::TestKnob>({300, 10, 5, 5});
    plain.setName("plain");
    s.setProperty("client", 0, "plain");
    EXPECT_TRUE(log.contains(
        "NULL -> iRangeSliderClient* client = dynamic_cast<iRangeSliderClient*>( inClient );"));
    std::string out;
    s.outputProperties(&out);
    EXPECT_NE(out.find("name='client' id='0' value='"), std::string::npos);
    EXPECT_NE(out.find("name='client' id='7' value='view 6'"), std::string::npos);
}

TEST_F(RangeSliders, ClientsAndSlidersForgetEachOtherWhenEitherGoes)
{
    AM_View_RangeSlider& s = slider();
    auto view = std::make_unique<ClientView>(viewMan.get(), AM_Rect{0, 0, 5, 5});
    s.connectClient(view.get(), true);
    EXPECT_TRUE(s.hasClient(view.get()));
    ClientView* raw = view.get();
    view.reset();
    EXPECT_FALSE(s.hasClient(raw));
    auto* other = new AM_View_RangeSlider(viewMan.get(), {0, 0, 10, 10});
    other->connectClient(client, true);
    EXPECT_FALSE(s.hasClient(client)) << "a client follows one slider";
    delete other;
    EXPECT_EQ(client->slider, nullptr);
}

// A range slider as a plain control: its two ends are two parameters, no
// client is attached.
class BoundRangeSliders : public RangeSliders
{
protected:
    AM_View_RangeSlider& bound(float minimum, float maximum)
    {
        const int32_t module = provider.addModule("Split");
        low = static_cast<int32_t>(
            provider.addParameter(module, "Lo", AM_ParamType::kFloat, minimum, maximum, minimum)
                .ParamID);
        high = static_cast<int32_t>(
            provider.addParameter(module, "Hi", AM_ParamType::kFloat, minimum, maximum, maximum)
                .ParamID);
        open();
        AM_View_RangeSlider& s = add<AM_View_RangeSlider>({10, 10, 24, 112});
        s.setEditMode(false);
        s.connectParameterPort(AM_View_RangeSlider::kMinPort, provider.getParamInfo(low, false));
        s.connectParameterPort(AM_View_RangeSlider::kMaxPort, provider.getParamInfo(high, false));
        return s;
    }
    void hostSets(int32_t parameter, float v)
    {
        provider.setValue(parameter, v);
        provider.extern_setParameter(parameter, &v, false);
    }
    // Presses the centre of the handle and drags it by dy pixels.
    static void dragHandle(AM_View_RangeSlider& s, const AM_Rect& handle, float dy)
    {
        const AM_Point press{handle.x + handle.w * 0.5f, handle.y + handle.h * 0.5f};
        ASSERT_TRUE(s.mouseDown(press, 0));
        ASSERT_NE(s.getHitZone(), AM_View_RangeSlider::kOutside);
        s.mouseDrag({press.x, press.y + dy}, 0);
        s.mouseUp({press.x, press.y + dy}, 0);
    }
    // A slidable slider over the host's interval 20 to 40 of 0 to 100,
    // clicked beside the interval: the slide runs over the next ticks.
    AM_View_RangeSlider& clickBesideTheInterval()
    {
        AM_View_RangeSlider& s = bound(0, 100);
        s.setOptions(true, false, true);
        for (int32_t parameter : {low, high})
            provider.getParamInfo(parameter, false)->flags |= AM_ParamFlag::kPublished;
        hostSets(low, 20);
        hostSets(high, 40);
        AM_Point above{20, s.maxHandleRect().y - 30};
        viewMan->handleMouseDown(above, 0);
        viewMan->handleMouseUp(above);
        return s;
    }
    int32_t low = 0, high = 0;
};

TEST_F(BoundRangeSliders, AHandleStopsAtTheOtherEndWhereTheHostLeftIt)
{
    AM_View_RangeSlider& s = bound(0, 100);
    hostSets(high, 30);
    dragHandle(s, s.minHandleRect(), -80);
    EXPECT_FLOAT_EQ(provider.value(low), 30) << "the minimum stops at the maximum of 30";

    hostSets(low, 70);
    hostSets(high, 90);
    dragHandle(s, s.maxHandleRect(), 80);
    EXPECT_FLOAT_EQ(provider.value(high), 70) << "the maximum stops at the minimum of 70";
}

// The host moves both ends (a preset, its automation), then a handle is
// dragged: the zoom and scroll sent are those of the interval the slider
// shows, not of the one it had before the host's moves.
TEST_F(BoundRangeSliders, ZoomAndScrollFollowTheEndsTheHostMoved)
{
    AM_View_RangeSlider& s = bound(0, 100);
    s.connectParameterPort(AM_View_RangeSlider::kZoomPort, provider.getParamInfo(zoom, false));
    s.connectParameterPort(AM_View_RangeSlider::kScrollPort, provider.getParamInfo(scroll, false));
    hostSets(low, 20);
    hostSets(high, 60);
    dragHandle(s, s.maxHandleRect(), -10);
    ASSERT_NEAR(provider.value(high), 70.0f, 0.01f);
    EXPECT_FLOAT_EQ(provider.value(low), 20.0f);
    EXPECT_NEAR(provider.value(zoom), 1.0f, 0.01f) << "an interval of 50 in 100";
    EXPECT_NEAR(provider.value(scroll), 90.0f * 20.0f / 50.0f, 0.01f);
}

TEST_F(BoundRangeSliders, TheTravelSpansTheParametersRange)
{
    const struct
    {
        float minimum, maximum;
    } cases[] = {{0, 1}, {-50, 50}};
    for (const auto& c : cases)
    {
        AM_View_RangeSlider& s = bound(c.minimum, c.maximum);
        const float range = c.maximum - c.minimum;
        // A quarter of the 100-pixel travel is a quarter of the range.
        dragHandle(s, s.minHandleRect(), -25);
        EXPECT_NEAR(provider.value(low), c.minimum + 0.25f * range, 1e-4f) << c.maximum;
        dragHandle(s, s.maxHandleRect(), 50);
        EXPECT_NEAR(provider.value(high), c.minimum + 0.5f * range, 1e-4f) << c.maximum;
        s.mouseDoubleClick({20, s.intervalRect().y + 1}, 0);
        EXPECT_FLOAT_EQ(provider.value(low), c.minimum) << "a double click shows it all";
        EXPECT_FLOAT_EQ(provider.value(high), c.maximum);
    }
}

TEST_F(BoundRangeSliders, TheWheelAndTheDoubleClickAreEachAStepOfTheHistory)
{
    AM_View_RangeSlider& s = bound(0, 100);
    hostSets(low, 20);
    hostSets(high, 40);
    // A drag of the maximum handle from 40 to 50, the step before.
    const AM_Rect handle = s.maxHandleRect();
    AM_Point press{handle.x + handle.w * 0.5f, handle.y + handle.h * 0.5f};
    viewMan->handleMouseDown(press, 0);
    viewMan->handleMouseDrag({press.x, press.y - 10});
    viewMan->handleMouseUp({press.x, press.y - 10});
    ASSERT_FLOAT_EQ(provider.value(high), 50);

    const AM_Point inside{20, s.intervalRect().y + s.intervalRect().h * 0.5f};
    viewMan->handleDoubleClick(inside, 0);
    ASSERT_FLOAT_EQ(provider.value(low), 0);
    ASSERT_FLOAT_EQ(provider.value(high), 100);
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(low), 20) << "the full range is taken back";
    EXPECT_FLOAT_EQ(provider.value(high), 50) << "the drag before it stays";

    viewMan->handleMouseWheel(inside, 0, 1.0f);
    ASSERT_FLOAT_EQ(provider.value(low), 21);
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(low), 20) << "the notch is taken back";
    EXPECT_FLOAT_EQ(provider.value(high), 50);
}

// A run of notches is one move of the interval for the host and the
// history, as a knob's run is.
TEST_F(BoundRangeSliders, ARunOfWheelNotchesIsOneGestureAndOneUndoStep)
{
    AM_View_RangeSlider& s = bound(0, 100);
    for (int32_t parameter : {low, high})
        provider.getParamInfo(parameter, false)->flags |= AM_ParamFlag::kPublished;
    hostSets(low, 20);
    hostSets(high, 40);
    const AM_Point inside{20, s.intervalRect().y + s.intervalRect().h * 0.5f};
    for (int notch = 0; notch < 3; ++notch)
        viewMan->handleMouseWheel(inside, 0, 1.0f);
    viewMan->endOpenWheelGesture();
    ASSERT_FLOAT_EQ(provider.value(low), 23);
    ASSERT_FLOAT_EQ(provider.value(high), 43);
    EXPECT_EQ(
        provider.gestures,
        (std::vector<std::string>{"begin " + std::to_string(low), "begin " + std::to_string(high),
                                  "end " + std::to_string(low), "end " + std::to_string(high)}));
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(low), 20) << "one undo takes the whole run back";
    EXPECT_FLOAT_EQ(provider.value(high), 40);
}

// Through the editor, a drag of one end is a gesture of the host on that
// end alone (a host in a touch mode writes automation of what is in a
// gesture), and a drag of the interval on both.
TEST_F(BoundRangeSliders, ADragIsAGestureOnTheEndsItMovesOnly)
{
    AM_View_RangeSlider& s = bound(0, 100);
    s.setOptions(true, true, false);
    for (int32_t parameter : {low, high})
        provider.getParamInfo(parameter, false)->flags |= AM_ParamFlag::kPublished;
    hostSets(low, 20);
    hostSets(high, 60);
    const auto begin = [](int32_t p) { return "begin " + std::to_string(p); };
    const auto end = [](int32_t p) { return "end " + std::to_string(p); };
    const auto centre = [](const AM_Rect& r) {
        return AM_Point{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    };
    struct Row
    {
        const char* part;
        AM_Point grab;
        std::vector<std::string> heard;
    };
    const Row rows[] = {
        {"the maximum's handle", centre(s.maxHandleRect()), {begin(high), end(high)}},
        {"the minimum's handle", centre(s.minHandleRect()), {begin(low), end(low)}},
        {"the interval", centre(s.intervalRect()), {begin(low), begin(high), end(low), end(high)}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.part);
        hostSets(low, 20);
        hostSets(high, 60);
        provider.gestures.clear();
        AM_Point pressed = row.grab;
        viewMan->handleMouseDown(pressed, 0);
        viewMan->handleMouseDrag({row.grab.x, row.grab.y + 4});
        viewMan->handleMouseUp({row.grab.x, row.grab.y + 4});
        EXPECT_EQ(provider.gestures, row.heard);
    }
    EXPECT_LT(provider.value(low), 20.0f) << "the interval moved down its travel";
}

// Keys typed after a press edit the end whose handle was pressed, and only
// as far as the other end: the interval never turns over. The zoom and
// scroll follow the typed end as they follow a drag.
TEST_F(BoundRangeSliders, TypedKeysEditThePressedEndUpToTheOtherEnd)
{
    AM_View_RangeSlider& s = bound(0, 100);
    s.connectParameterPort(AM_View_RangeSlider::kZoomPort, provider.getParamInfo(zoom, false));
    s.connectParameterPort(AM_View_RangeSlider::kScrollPort, provider.getParamInfo(scroll, false));
    hostSets(low, 20);
    hostSets(high, 60);
    constexpr uint32_t kControl = 4;
    const auto click = [this](const AM_Rect& handle)
    {
        AM_Point at{handle.x + handle.w * 0.5f, handle.y + handle.h * 0.5f};
        viewMan->handleMouseDown(at, 0);
        viewMan->handleMouseUp(at);
    };
    const auto type = [this](const char* keys)
    {
        for (const char* k = keys; *k; ++k)
            viewMan->handleKeyEvent(*k, 0);
    };
    click(s.maxHandleRect());
    viewMan->handleKeyEvent('+', 0);
    EXPECT_FLOAT_EQ(provider.value(high), 61.0f) << "'+' after a press on the maximum's handle";
    EXPECT_FLOAT_EQ(provider.value(low), 20.0f);
    EXPECT_NEAR(provider.value(zoom), std::log2(100.0f / 41.0f), 0.01f) << "the zoom followed";
    type("10\r");
    EXPECT_FLOAT_EQ(provider.value(high), 20.0f) << "the maximum stops at the minimum";

    hostSets(high, 60);
    click(s.minHandleRect());
    for (int i = 0; i < 5; ++i)
        viewMan->handleKeyEvent('+', kControl);
    EXPECT_FLOAT_EQ(provider.value(low), 60.0f) << "the minimum stops at the maximum";
    EXPECT_FLOAT_EQ(provider.value(high), 60.0f);
    type("75\r");
    EXPECT_FLOAT_EQ(provider.value(low), 60.0f) << "a typed number too";
    type("30\r");
    EXPECT_FLOAT_EQ(provider.value(low), 30.0f);
    EXPECT_NEAR(provider.value(scroll), 90.0f * 30.0f / 70.0f, 0.01f) << "the scroll followed";
}

// A click beside the interval of a slidable slider: the slide that follows
// over the next ticks is one gesture for the host and one undo step.
TEST_F(BoundRangeSliders, TheSlideAfterAClickIsOneGestureAndOneUndoStep)
{
    AM_View_RangeSlider& s = clickBesideTheInterval();
    provider.gestures.clear();
    for (int tick = 0; tick < 10; ++tick)
        s.timer();
    ASSERT_FLOAT_EQ(provider.value(low), 40);
    ASSERT_FLOAT_EQ(provider.value(high), 60);
    EXPECT_EQ(provider.gestures, (std::vector<std::string>{"end " + std::to_string(low),
                                                           "end " + std::to_string(high)}))
        << "the gesture the click began lasts to the end of the slide";
    EXPECT_EQ(viewMan->getPendingUndo(), nullptr) << "the slide's step is closed";
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(low), 20) << "one undo takes the slide back";
    EXPECT_FLOAT_EQ(provider.value(high), 40);
    viewMan->redo();
    EXPECT_FLOAT_EQ(provider.value(low), 40);
}

// The editor closing (or its skin going for another) while the slide after a
// click still runs: the slide stops there, its host gesture ends, and what it
// moved is one undo step.
TEST_F(BoundRangeSliders, ASlideStillRunningWhenTheEditorClosesEndsItsGesture)
{
    AM_View_RangeSlider& s = clickBesideTheInterval();
    s.timer();
    s.timer();
    const float stoppedAt = provider.value(low);
    ASSERT_GT(stoppedAt, 20.0f) << "the slide has begun";
    provider.gestures.clear();
    viewMan->endInputOnClose();
    EXPECT_EQ(provider.gestures, (std::vector<std::string>{"end " + std::to_string(low),
                                                           "end " + std::to_string(high)}));
    EXPECT_FALSE(s.isSliding());
    EXPECT_EQ(viewMan->getPendingUndo(), nullptr) << "the slide's step is closed";
    s.timer();
    EXPECT_FLOAT_EQ(provider.value(low), stoppedAt) << "nothing moves after the close";
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(low), 20) << "one undo takes the slide back";
    EXPECT_FLOAT_EQ(provider.value(high), 40);
}

} // namespace
