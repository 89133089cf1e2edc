// The view manager's mouse and key dispatch over a small tree of knobs bound
// to a fake engine: point conversion, the press and release rules, the ring
// of recent parameters, wheel gestures, the keys' guards, arrow navigation,
// the skin editor's keys, and the control base's value drag and typed entry.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/EditorRig.h"
#include "AM_View/FakeProvider.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using qxr_test::FakeProvider;
using qxr_test::LogCapture;
using qxr_test::TestKnob;
using qxr_test::TestPane;

// The arrow keys come through the same key argument as characters like 'u' and the codes 13 and
// 27, while Alt and Shift are bits of the separate modifiers argument.
constexpr int32_t kLeft = 28;
constexpr int32_t kRight = 29;
constexpr int32_t kUp = 30;
constexpr uint32_t kAlt = 8;
constexpr uint32_t kShift = 1;

// A knob that follows drags, counts its hooks and may offer named values.
class DragKnob : public TestKnob
{
public:
    DragKnob(AM_ViewMan* viewMan, const AM_Rect& rect) : TestKnob(viewMan, rect)
    {
        setWheelDriven(true);
    }
    // The return value tells the dispatcher whether the knob wants the drag that follows. The
    // stored point is the one after conversion, which lets a test check offset and scale.
    bool mouseDown(const AM_Point& point, uint32_t) override
    {
        calls.push_back("down");
        pressedAt = point;
        return follows;
    }
    void mouseDrag(const AM_Point&, uint32_t) override { calls.push_back("drag"); }
    void mouseUp(const AM_Point&, uint32_t) override { calls.push_back("up"); }
    // Each notch sends a value of its own, so that a run of notches edits.
    void mouseWheel(int32_t delta, uint32_t) override
    {
        calls.push_back("wheel " + std::to_string(delta));
        // The values run 0.1, 0.2, 0.3 and so on. Sending the same value each time might count as
        // no change, and a run of notches would then edit nothing.
        const float next = 0.1f * static_cast<float>(++notches);
        changeParameterValue(0, &next);
    }
    void beginWheelGesture() override
    {
        // The call is recorded and then passed to the base, which is what sends the begin to the
        // provider. Without the forwarding, the gesture list checked in the wheel test would stay
        // empty. The same holds for the end below.
        calls.push_back("beginWheel");
        AM_ViewControl::beginWheelGesture();
    }
    void endWheelGesture() override
    {
        calls.push_back("endWheel");
        AM_ViewControl::endWheelGesture();
    }
    // The record belongs to the test and is only pointed to, so it must outlive its use by the
    // knob. Null, the default, means that typed keys are read as numbers.
    const AM_MenuRegistry::Record* getValueMenu(int32_t, uint32_t) const override { return names; }
    void setValueEntry(bool on) { valueEntryEnabled = on ? 1 : 0; }

    bool follows = true;
    int32_t notches = 0;
    AM_Point pressedAt;
    const AM_MenuRegistry::Record* names = nullptr;
    std::vector<std::string> calls;
};

// Each test gets a fresh provider with one module. The usual order is to add parameters, then
// knobs, since the first knob creates the editor, and then to send events through it.
class InputDispatch : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        module = provider.addModule("Osc1");
    }
    void TearDown() override
    {
        // The view manager exists only if the test used it. It is told first and destroyed next,
        // while the provider it points to and the data folder of the base class are still there.
        if (viewMan)
            viewMan->beforeDelete();
        viewMan.reset();
        ProductDataFolder::TearDown();
    }
    // The editor, made on first use: the provider's tables are complete
    // before a view manager attaches, so tests add their parameters first.
    AM_ViewMan& vm()
    {
        if (!viewMan)
        {
            // The pointer has to be set before describe runs, because describe writes through it.
            viewMan = std::make_unique<AM_ViewMan>(&provider);
            describe(0);
            pane = new TestPane(viewMan.get(), {0, 0, 1000, 600});
            viewMan->addControl(pane, nullptr);
            // The pane has to be shown and out of edit mode for presses to be dispatched as they
            // are for a user; knob() does the same for each child.
            pane->showForLayer(true, kAllLayers, false);
            pane->setEditMode(false);
        }
        return *viewMan;
    }
    void describe(uint8_t skinEditor)
    {
        ProcessDescription d;
        std::snprintf(d.name, sizeof d.name, "QuintarXR");
        std::snprintf(d.productName, sizeof d.productName, "QuintarXR");
        d.skinEditorAvailable = skinEditor;
        viewMan->setProductDescriptor(d);
    }
    // The minimum is passed twice, the second time as the starting value, so a parameter made with
    // the defaults starts at 0 in a range of 0 to 10. Tests keep the returned reference while they
    // add more parameters, so the provider must not move its entries.
    ParamInfo& parameter(const char* name, uint32_t type = AM_ParamType::kFloat, float min = 0,
                         float max = 10, uint32_t flags = AM_ParamFlag::kPublished)
    {
        ParamInfo& info = provider.addParameter(module, name, type, min, max, min);
        info.flags |= flags;
        return info;
    }
    DragKnob& knob(const AM_Rect& rect, ParamInfo* info = nullptr)
    {
        // The first call creates the editor. In knob(rect, &parameter("Vol")) the argument is
        // evaluated before this body runs, so the parameter still exists before the view manager
        // attaches.
        auto* k = new DragKnob(&vm(), rect);
        pane->addChild(k, kAllLayers, false);
        k->showForLayer(true, kAllLayers, false);
        k->setEditMode(false);
        // A knob without a parameter is allowed; its port 0 then stays unconnected.
        if (info)
            k->connectParameterPort(0, info);
        return *k;
    }
    bool press(float x, float y, uint32_t modifiers = 0)
    {
        AM_Point p{x, y};
        return vm().handleMouseDown(p, modifiers);
    }

    // Members are destroyed in reverse order, so the provider, declared before the view manager
    // that holds its address, goes after it.
    FakeProvider provider;
    int32_t module = 0;
    std::unique_ptr<AM_ViewMan> viewMan;
    TestPane* pane = nullptr;
};

TEST_F(InputDispatch, PointsAreConvertedByOffsetAndScaleAndRoundedHalfAwayFromZero)
{
    DragKnob& k = knob({90, 40, 20, 20}, &parameter("Vol"));
    vm().setScale(1.5f);
    vm().setWindowOffset(1, 1);
    // The offset comes off before the division by the scale: (151 - 1) / 1.5 = 100 and (76 - 1) /
    // 1.5 = 50. In the other order x would be about 99.7.
    EXPECT_TRUE(press(151, 76));
    EXPECT_FLOAT_EQ(k.pressedAt.x, 100.0f);
    EXPECT_FLOAT_EQ(k.pressedAt.y, 50.0f);
    vm().handleMouseUp({151, 76});

    vm().setScale(1.0f);
    vm().setWindowOffset(0, 0);
    // These halves tell the rounding modes apart: rounding to even would give 2 and -2, and adding
    // a half and taking the floor would give 3 and -2.
    const AM_Point up = vm().convertPoint({2.5f, -2.5f});
    EXPECT_FLOAT_EQ(up.x, 3.0f);
    EXPECT_FLOAT_EQ(up.y, -3.0f);
}

TEST_F(InputDispatch, PressesAndReleasesKeepTheirRulesAndLogLines)
{
    DragKnob& k = knob({10, 10, 40, 40}, &parameter("Vol"));
    LogCapture log;
    ASSERT_TRUE(press(20, 20));
    // A second press without a release first releases the first.
    EXPECT_TRUE(press(20, 20));
    EXPECT_TRUE(log.contains("dragging was interrupted. sending mouse up"));
    EXPECT_EQ(k.calls, (std::vector<std::string>{"down", "up", "down"}));
    vm().handleMouseUp({20, 20});
    // The first release ended the press, so this one has nothing to end. It is logged and reaches
    // no knob.
    vm().handleMouseUp({20, 20});
    EXPECT_TRUE(log.contains("MouseUp Without Tracking\n"));

    // The rectangle covers the knob completely, so the same point that was taken above is now
    // refused, and no hook is called.
    const AM_Rect excluded{0, 0, 100, 100};
    vm().setExcludedRect(&excluded);
    k.calls.clear();
    EXPECT_FALSE(press(20, 20)) << "inside the excluded rectangle";
    EXPECT_TRUE(k.calls.empty());
    // The early return left no guard behind: a key is still taken.
    log.clear();
    vm().setExcludedRect(nullptr);
    vm().handleKeyEvent('u', kAlt);
    EXPECT_FALSE(log.contains("not taking Key Event"));
}

TEST_F(InputDispatch, TheRingOfRecentParametersAnswersTheKthLatestPress)
{
    std::vector<ParamInfo*> infos;
    infos.reserve(12);
    for (int i = 0; i < 12; ++i)
        infos.push_back(&parameter(("P" + std::to_string(i)).c_str()));
    // All twelve parameters were added in the loop before, as the first knob attaches the view
    // manager. Knob i spans 40 units from x = 10 + 50 * i, so the press at 20 + 50 * i hits just
    // that one.
    for (int i = 0; i < 12; ++i)
        knob({10.0f + 50.0f * static_cast<float>(i), 10, 40, 40}, infos[static_cast<size_t>(i)]);
    EXPECT_EQ(vm().getRecentParameter(1), nullptr) << "nothing pressed yet";
    for (int i = 0; i < 12; ++i)
    {
        press(20.0f + 50.0f * static_cast<float>(i), 20);
        vm().handleMouseUp({20, 20});
    }
    EXPECT_EQ(vm().getRecentParameter(1), infos[11]);
    // The ring holds ten entries and counts from 1 for the latest: after the presses on P0 to P11,
    // number 10 is P2, and P0 and P1 have been overwritten.
    EXPECT_EQ(vm().getRecentParameter(10), infos[2]);
    for (int32_t outside : {0, -1, 11, 1000})
        EXPECT_EQ(vm().getRecentParameter(outside), nullptr) << outside;
    // The counter goes on past the size of the ring, so all twelve presses are counted.
    EXPECT_EQ(vm().getMouseDownCount(), 12u);
}

TEST_F(InputDispatch, WheelTurnsOnOneKnobAreOneGestureThatAPressCloses)
{
    ParamInfo& vol = parameter("Vol");
    DragKnob& k = knob({10, 10, 40, 40}, &vol);
    // A delta of 1.7 reaches the knob as 1 each time. The fraction is dropped and not carried
    // over; with a carry the second notch would arrive as 2, from 0.7 + 1.7 = 2.4.
    for (int i = 0; i < 3; ++i)
        vm().handleMouseWheel({20, 20}, 0, 1.7f);
    EXPECT_EQ(k.calls, (std::vector<std::string>{"beginWheel", "wheel 1", "wheel 1", "wheel 1"}));
    EXPECT_EQ(vm().getWheelGestureControl(), &k);
    // The point hits the pane but no knob. Any gesture still open has to end before the press is
    // handled, even when the press is not on the wheel's knob.
    press(500, 500);
    EXPECT_EQ(k.calls.back(), "endWheel");
    EXPECT_EQ(vm().getWheelGestureControl(), nullptr);
    const std::string id = std::to_string(vol.ParamID);
    // Three changed values went out, yet the host sees one begin and one end around them.
    EXPECT_EQ(provider.gestures, (std::vector<std::string>{"begin " + id, "end " + id}));
}

TEST_F(InputDispatch, KeysAreRefusedWhileMousingOrCoveredAndNeverLeaveTheGuardSet)
{
    DragKnob& k = knob({10, 10, 40, 40}, &parameter("Vol"));
    LogCapture log;
    ASSERT_TRUE(press(20, 20));
    EXPECT_FALSE(vm().handleKeyEvent('5', 0));
    EXPECT_TRUE(log.contains("no key events while mousing please!\n"));
    vm().handleMouseUp({20, 20});

    // The rectangle does not touch the knob at (10, 10): keys are refused because a rectangle is
    // set at all, not because of where it lies.
    const AM_Rect excluded{0, 0, 5, 5};
    vm().setExcludedRect(&excluded);
    EXPECT_FALSE(vm().handleKeyEvent(kLeft, 0));
    vm().setExcludedRect(nullptr);

    // Two undo shortcuts in a row, both taken on an empty history.
    log.clear();
    // With nothing to undo the shortcut still counts as taken and returns true. The second one
    // shows that the first cleared the guard against nested key events.
    EXPECT_TRUE(vm().handleKeyEvent('u', kAlt));
    EXPECT_TRUE(vm().handleKeyEvent('u', kAlt));
    EXPECT_TRUE(vm().handleKeyEvent('r', kAlt));
    EXPECT_FALSE(log.contains("not taking Key Event"));
    EXPECT_EQ(k.calls, (std::vector<std::string>{"down", "up"}));
}

TEST_F(InputDispatch, ArrowsMoveTheFocusWithinTheAnchorsRowAndResendTheValue)
{
    ParamInfo* p[6];
    for (int i = 0; i < 6; ++i)
        p[i] = &parameter(std::string(1, static_cast<char>('A' + i)).c_str());
    // A small knob, a tall slider left of it, and two knobs further left
    // in the knob's row at equal distance from the slider: the first in
    // tree order wins the tie.
    DragKnob& start = knob({400, 100, 20, 20}, p[0]);
    // The slider spans y from 60 to 160, so a row taken from it would include the knob centred at
    // (260, 150), which is nearer than the next two. The row has to stay that of the starting
    // knob.
    DragKnob& tall = knob({300, 60, 20, 100}, p[1]);
    // Nearer to the slider but outside the knob's row.
    knob({250, 140, 20, 20}, p[5]);
    // The centres are (210, 105) here and (210, 115) for the knob after it, each 5 away from the
    // slider's centre line at y = 110, so the distances are equal.
    DragKnob& first = knob({200, 101, 20, 8}, p[2]);
    knob({200, 111, 20, 8}, p[3]);
    DragKnob& edge = knob({100, 85, 20, 20}, p[4]);
    vm().setKeyControlEnabled(true);
    vm().setCurrentControl(&start);

    EXPECT_TRUE(vm().handleKeyEvent(kLeft, 0));
    EXPECT_EQ(vm().getCurrentControl(), &tall);
    EXPECT_EQ(vm().getNavigationAnchor(), &start);
    // B was never changed and still stands at its minimum 0. Moving the focus to its knob sends
    // that value again.
    EXPECT_EQ(provider.edits.back(), "B=0.000000") << "the value goes out again";
    EXPECT_TRUE(vm().handleKeyEvent(kLeft, 0));
    EXPECT_EQ(vm().getCurrentControl(), &first) << "the anchor's row, first on a tie";
    EXPECT_EQ(vm().getNavigationAnchor(), &start);
    // Its centre (110, 95) lies on the band's top edge: 100 - 20/4.
    EXPECT_TRUE(vm().handleKeyEvent(kLeft, 0));
    // The centre lies exactly on the limit, so the band includes its edge. Direction 1 stands for
    // the horizontal axis and stays the same over all three moves.
    EXPECT_EQ(vm().getCurrentControl(), &edge);
    EXPECT_EQ(vm().getNavigationDirection(), 1);

    // A move that finds no target returns false and keeps the focus, but it has already changed
    // the axis to 2 and put the anchor on the current knob.
    EXPECT_FALSE(vm().handleKeyEvent(kUp, 0)) << "nothing above";
    EXPECT_EQ(vm().getNavigationAnchor(), &edge) << "a new axis, a new anchor";
    EXPECT_EQ(vm().getNavigationDirection(), 2);
    EXPECT_TRUE(vm().handleKeyEvent(kRight, 0));
    // Going from the vertical back to the horizontal axis sets the anchor again, to the knob that
    // had the focus before the move. That is still the edge knob, as the key up moved nothing.
    EXPECT_EQ(vm().getNavigationAnchor(), &edge);
}

TEST_F(InputDispatch, WithoutTheSkinEditorItsKeysReachTheFocusControl)
{
    ParamInfo& gain = parameter("Gain", AM_ParamType::kInteger, 0, 10);
    DragKnob& k = knob({10, 10, 40, 40}, &gain);
    vm().setCurrentControl(&k);
    LogCapture log;
    // The product is described without a skin editor, so 'C' must not be taken as its shortcut for
    // the colours; the missing log line shows that it was not.
    vm().handleKeyEvent('C', 0);
    EXPECT_FALSE(log.contains("no ColoursPane detected!\n"));
    vm().handleKeyEvent('7', 0);
    EXPECT_STREQ(vm().getValueHint(0)->valueText, "7") << "typed into the knob";
}

TEST_F(InputDispatch, AValueDragFramesPublishedEditsAndFollowsTheUndoFlags)
{
    ParamInfo& plain = parameter("Plain");
    ParamInfo& quiet = parameter("Quiet", AM_ParamType::kFloat, 0, 10,
                                 AM_ParamFlag::kPublished | AM_ParamFlag::kNoDragUndo);
    // The three parameters differ only in their undo flags: one with a plain value record, one
    // with no record, and one that records the state of the whole control.
    ParamInfo& whole = parameter("Whole", AM_ParamType::kFloat, 0, 10,
                                 AM_ParamFlag::kPublished | AM_ParamFlag::kDragRecordsState);
    const std::string p = std::to_string(plain.ParamID);
    const std::string q = std::to_string(quiet.ParamID);
    const std::string w = std::to_string(whole.ParamID);

    DragKnob& k = knob({10, 10, 40, 40}, &plain);
    press(20, 20);
    // The record is made at the press but only pending. It enters the history on release if the
    // value has changed, and is dropped otherwise.
    EXPECT_NE(vm().getPendingUndo(), nullptr);
    vm().handleMouseUp({20, 20});
    EXPECT_EQ(provider.gestures, (std::vector<std::string>{"begin " + p, "end " + p}))
        << "begin and end even without a change";
    EXPECT_EQ(vm().getUndoHistory(), nullptr) << "no change, no record";

    provider.gestures.clear();
    k.connectParameterPort(0, &quiet);
    press(20, 20);
    EXPECT_EQ(vm().getPendingUndo(), nullptr) << "bit 29: no record";
    vm().handleMouseUp({20, 20});
    // The flag suppresses the undo record only. The host still gets its begin and end for the
    // quiet parameter.
    EXPECT_EQ(provider.gestures, (std::vector<std::string>{"begin " + q, "end " + q}));

    provider.gestures.clear();
    k.connectParameterPort(0, &whole);
    // Two ports are connected now. Port 0 carries the flag for the whole state, so the loop over
    // the ports ends there and no begin is sent for the plain parameter on port 1.
    k.connectParameterPort(1, &plain);
    press(20, 20);
    ASSERT_NE(vm().getPendingUndo(), nullptr);
    EXPECT_NE(dynamic_cast<AM_ViewControl_StateUndo*>(vm().getPendingUndo()), nullptr);
    EXPECT_EQ(provider.gestures, (std::vector<std::string>{"begin " + w}))
        << "bit 30 stops the port loop";
    vm().handleMouseUp({20, 20});

    k.calls.clear();
    k.setValueEntry(false);
    // The press still returns true, so the control takes the mouse, but down, drag and up are not
    // passed to its hooks.
    EXPECT_TRUE(press(20, 20));
    vm().handleMouseDrag({30, 30});
    vm().handleMouseUp({30, 30});
    EXPECT_TRUE(k.calls.empty()) << "no hooks without value entry";
}

TEST_F(InputDispatch, TypedDigitsApplyOnEnterAndTheSignsStep)
{
    ParamInfo& count = parameter("Count", AM_ParamType::kInteger, 0, 10);
    ParamInfo& level = parameter("Level", AM_ParamType::kFloat, 0, 1);
    DragKnob& k = knob({10, 10, 40, 40}, &count);
    DragKnob& f = knob({100, 10, 40, 40}, &level);

    k.enterValueText('1', 0);
    EXPECT_STREQ(vm().getValueHint(0)->longName, "Number");
    k.enterValueText('2', 0);
    EXPECT_STREQ(vm().getValueHint(0)->valueText, "12");
    EXPECT_EQ(provider.value(static_cast<int32_t>(count.ParamID)), 0.0f) << "only Enter applies";
    // The buffer holds 12, which lies above the maximum, so Enter applies 10. Enter also empties
    // the buffer, which is why the next one returns false.
    k.enterValueText(13, 0);
    EXPECT_EQ(provider.value(static_cast<int32_t>(count.ParamID)), 10.0f) << "clamped";
    EXPECT_FALSE(k.enterValueText(13, 0)) << "an empty buffer";

    provider.setValue(static_cast<int32_t>(level.ParamID), 0.5f);
    // A sign acts at once, without Enter. With Shift it takes 0.01 off in a range of 0 to 1, so
    // 0.5 becomes 0.49, compared with a tolerance because the value is a float.
    f.enterValueText('-', kShift);
    EXPECT_NEAR(provider.value(static_cast<int32_t>(level.ParamID)), 0.49f, 1e-5);
}

// A held '+' or '-' repeats: the run of steps on one control is one step of
// the history, as a run of wheel notches is, closed when the keys pause, by
// another key or by a press.
TEST_F(InputDispatch, AHeldSignKeyIsOneUndoStepPerRun)
{
    ParamInfo& level = parameter("Level", AM_ParamType::kFloat, 0, 10);
    ParamInfo& other = parameter("Other", AM_ParamType::kFloat, 0, 10);
    DragKnob& k = knob({10, 10, 40, 40}, &level);
    knob({100, 10, 40, 40}, &other);
    vm().setKeyControlEnabled(true);
    vm().setCurrentControl(&k);
    const auto id = static_cast<int32_t>(level.ParamID);
    // The history is a chain of records that starts with the latest, so walking it gives the
    // number of undo steps left.
    const auto records = [this]
    {
        int n = 0;
        for (AM_UndoObject* r = vm().getUndoHistory(); r; r = r->getNextRecord())
            ++n;
        return n;
    };

    // Each key adds 1 here: ten of them go from 0 to 10, and the other five are held at the
    // maximum.
    for (int i = 0; i < 15; ++i)
        vm().handleKeyEvent('+', 0);
    EXPECT_EQ(provider.value(id), 10.0f) << "one step per repeat, held at the maximum";
    // A record closed by something else ends the run: later steps get their own.
    vm().endUndo();
    vm().handleKeyEvent('-', 0);
    vm().handleKeyEvent('-', 0);
    // The timer closes a run of keys after as many quiet ticks as a wheel gesture gets, so the
    // value goes from 10 to 8 as one step.
    for (int tick = 0; tick < AM_ViewMan::kWheelGestureTicks; ++tick)
        vm().timer();
    EXPECT_EQ(records(), 2) << "a run is one record once the keys pause";

    // A second run, closed by a press: undo takes it back, then the first.
    vm().handleKeyEvent('-', 0);
    vm().handleKeyEvent('-', 0);
    // The second run takes the value from 8 to 6, and the press on the empty pane closes it. The
    // three records are then 0 to 10, 10 to 8 and 8 to 6, and the undos below go back through them
    // in reverse.
    press(500, 500);
    EXPECT_EQ(records(), 3);
    EXPECT_TRUE(vm().handleKeyEvent('u', kAlt));
    EXPECT_EQ(provider.value(id), 8.0f);
    EXPECT_TRUE(vm().handleKeyEvent('u', kAlt));
    EXPECT_EQ(provider.value(id), 10.0f);
    EXPECT_TRUE(vm().handleKeyEvent('u', kAlt));
    EXPECT_EQ(provider.value(id), 0.0f);

    // Moving the focus ends a run: the steps on the next knob are their own.
    vm().setCurrentControl(&k);
    // The value is 0 after the three undos. This step takes it to 1, and the new record replaces
    // the undone ones.
    vm().handleKeyEvent('+', 0);
    EXPECT_TRUE(vm().handleKeyEvent(kRight, 0));
    EXPECT_NE(vm().getCurrentControl(), &k);
    vm().handleKeyEvent('+', 0);
    // Enter ends the run on the second knob, with no typed number to apply, so that its record is
    // complete before the count.
    vm().handleKeyEvent(13, 0);
    EXPECT_EQ(records(), 2) << "the undone records went; two new runs came";
    EXPECT_EQ(provider.value(static_cast<int32_t>(other.ParamID)), 1.0f);
    EXPECT_TRUE(vm().handleKeyEvent('u', kAlt));
    EXPECT_EQ(provider.value(static_cast<int32_t>(other.ParamID)), 0.0f);
    EXPECT_EQ(provider.value(id), 1.0f) << "the first knob's run is a step of its own";
}

TEST_F(InputDispatch, ACommaTypedIntoANumberIsItsDecimalPoint)
{
    ParamInfo& level = parameter("Level", AM_ParamType::kFloat, 0, 100);
    ParamInfo& count = parameter("Count", AM_ParamType::kInteger, 0, 10);
    DragKnob& f = knob({10, 10, 40, 40}, &level);
    DragKnob& k = knob({100, 10, 40, 40}, &count);

    struct Case
    {
        DragKnob* knob;
        const ParamInfo* info;
        const char* typed;
        float applied;
    };
    // The first separator, comma or point, is the decimal point and a second one ends the number,
    // so "2,5,3" gives 2.5. A number may start with it, and an integer parameter drops the
    // fraction: "7,5" gives 7.
    for (const Case& c : {Case{&f, &level, "33,7", 33.7f}, Case{&f, &level, "1,5", 1.5f},
                          Case{&f, &level, ",25", 0.25f}, Case{&f, &level, "2,5,3", 2.5f},
                          Case{&f, &level, "2.5", 2.5f}, Case{&k, &count, "7,5", 7.0f}})
    {
        vm().setCurrentControl(c.knob);
        for (const char* ch = c.typed; *ch; ++ch)
            vm().handleKeyEvent(*ch, 0);
        // The comma is translated only when the number is read. The value display keeps the
        // characters as they were typed.
        EXPECT_STREQ(vm().getValueHint(0)->valueText, c.typed) << "shown as typed";
        vm().handleKeyEvent(13, 0);
        EXPECT_NEAR(provider.value(static_cast<int32_t>(c.info->ParamID)), c.applied, 1e-5)
            << c.typed;
    }
}

// A point or a comma alone is no number: Enter applies nothing (it did set
// the minimum), leaves no step in the history, and the value display shows
// the value again.
TEST_F(InputDispatch, AnEntryWithoutANumberAppliesNothing)
{
    ParamInfo& level = parameter("Level", AM_ParamType::kFloat, 0, 100);
    ParamInfo& count = parameter("Count", AM_ParamType::kInteger, 0, 10);
    // Without the formatters the display would have no proper value text to go back to, and the
    // comparison with the earlier text would prove little.
    vm().registerControls(); // the value formatters
    DragKnob& f = knob({10, 10, 40, 40}, &level);
    DragKnob& k = knob({100, 10, 40, 40}, &count);
    provider.setValue(static_cast<int32_t>(level.ParamID), 50.0f);
    provider.setValue(static_cast<int32_t>(count.ParamID), 5.0f);
    vm().setKeyControlEnabled(true);
    for (DragKnob* knob : {&f, &k})
        for (const char* typed : {".", ","})
        {
            vm().setCurrentControl(knob);
            // This is a copy on purpose: getValueHint returns the live display, which the typing
            // changes, so a pointer would compare the display with itself.
            const AM_ValueHint before = *vm().getValueHint(0);
            const std::vector<std::string> edits = provider.edits;
            // The head of the history is compared by address. A new record would become the head,
            // so an equal pointer means that no step was added.
            const AM_UndoObject* history = vm().getUndoHistory();
            vm().handleKeyEvent(*typed, 0);
            vm().handleKeyEvent(13, 0);
            EXPECT_EQ(provider.edits, edits) << typed;
            EXPECT_EQ(vm().getUndoHistory(), history) << typed;
            EXPECT_STREQ(vm().getValueHint(0)->valueText, before.valueText) << typed;
        }
    EXPECT_EQ(provider.value(static_cast<int32_t>(level.ParamID)), 50.0f);
    EXPECT_EQ(provider.value(static_cast<int32_t>(count.ParamID)), 5.0f);
}

// A host may set a numeric locale whose decimal point is a comma: a typed
// "2.5" is still 2.5. The locale is built for the test where the system can.
TEST_F(InputDispatch, ATypedNumberIsReadWhateverTheHostsNumericLocale)
{
    qxr_test::TempDir locales;
    const std::string make =
        "localedef -i de_DE -f UTF-8 '" + locales.path() + "/de_DE.UTF-8' >/dev/null 2>&1";
    // A missing localedef command also gives a non-zero result, so the test is skipped on systems
    // that cannot build the locale.
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "no locale definitions to build a comma locale from";
    const char* oldPath = std::getenv("LOCPATH");
    // The text is copied before setenv, which may replace the storage that getenv pointed to.
    const std::string keptPath = oldPath ? oldPath : "";
    // The C library looks for locales in LOCPATH when setlocale is called, so the variable has to
    // be set first.
    setenv("LOCPATH", locales.path().c_str(), 1);
    // With a null name setlocale only reports the current locale. Its text has to be kept as a
    // string, since the next call may overwrite it.
    const std::string keptLocale = std::setlocale(LC_NUMERIC, nullptr);
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;

    ParamInfo& level = parameter("Level", AM_ParamType::kFloat, 0, 100);
    DragKnob& f = knob({10, 10, 40, 40}, &level);
    vm().setCurrentControl(&f);
    for (const char* ch = "2.5"; *ch; ++ch)
        vm().handleKeyEvent(*ch, 0);
    vm().handleKeyEvent(13, 0);
    // The value is only stored here and checked at the end. Locale and environment belong to the
    // whole process, so both are restored before anything can leave the test early.
    const float applied = provider.value(static_cast<int32_t>(level.ParamID));

    std::setlocale(LC_NUMERIC, keptLocale.c_str());
    if (oldPath)
        setenv("LOCPATH", keptPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
    if (!comma)
        GTEST_SKIP() << "the comma locale could not be set";
    // A conversion that follows the locale would stop at the point and give 2.
    EXPECT_NEAR(applied, 2.5f, 1e-5);
}

// Escape drops an entry; so do a press elsewhere and an arrow key with no
// control in its direction. Whichever drops it, the value display stops
// showing the typed text that will never be applied.
TEST_F(InputDispatch, EscapeDropsTheEntryAndTheValueDisplayShowsWhatItShowedBefore)
{
    ParamInfo& level = parameter("Level", AM_ParamType::kFloat, 0, 100);
    vm().registerControls(); // the value formatters
    // The record lives on the stack of the test for as long as the knob points to it. With it the
    // second knob picks named values, so both kinds of entry go through each way of dropping.
    AM_MenuRegistry::Record names;
    names.menuName = "Waves";
    names.items = {{0, "Saw"}, {1, "Square"}, {2, "Sine"}};
    ParamInfo& wave = parameter("Wave", AM_ParamType::kInteger, 0, 2);
    DragKnob& f = knob({10, 10, 40, 40}, &level);
    DragKnob& w = knob({100, 10, 40, 40}, &wave);
    w.names = &names;
    provider.setValue(static_cast<int32_t>(level.ParamID), 50.0f);
    vm().setKeyControlEnabled(true);

    enum class Drop
    {
        Escape,
        PressElsewhere,
        ArrowToNothing,
    };
    // Three ways of dropping times two knobs gives six rounds. They share one editor, so an entry
    // left over from one round would show up in the next.
    for (const Drop drop : {Drop::Escape, Drop::PressElsewhere, Drop::ArrowToNothing})
        for (DragKnob* k : {&f, &w})
        {
            SCOPED_TRACE(static_cast<int>(drop));
            vm().setCurrentControl(k);
            const AM_ValueHint before = *vm().getValueHint(0);
            ASSERT_STREQ(before.longName, "Level") << "the focus knob's value, or the one before";
            const std::vector<std::string> edits = provider.edits;
            // The number knob gets "12" and the other one "sq", which picks Square. Either text
            // differs from the display before, which the assertion makes sure of, or the later
            // comparison would hold without any restoring.
            vm().handleKeyEvent(k == &f ? '1' : 's', 0);
            vm().handleKeyEvent(k == &f ? '2' : 'q', 0);
            ASSERT_STRNE(vm().getValueHint(0)->valueText, before.valueText);
            if (drop == Drop::Escape)
                vm().handleKeyEvent(27, 0);
            else if (drop == Drop::PressElsewhere)
            {
                // No knob lies at this point. The release follows at once, because keys are
                // refused while the mouse is down.
                press(500, 500);
                vm().handleMouseUp({500, 500});
            }
            else
                EXPECT_FALSE(vm().handleKeyEvent(kUp, 0)) << "nothing above";
            const AM_ValueHint& after = *vm().getValueHint(0);
            EXPECT_EQ(after.module, before.module);
            EXPECT_STREQ(after.longName, before.longName) << "no entry is shown";
            EXPECT_STREQ(after.valueText, before.valueText);
            // The press may have moved the focus, so it is set back to the knob. Enter then has to
            // find an empty buffer there, and the list of edits stays as it was.
            vm().setCurrentControl(k);
            vm().handleKeyEvent(13, 0);
            EXPECT_EQ(provider.edits, edits) << "nothing is applied";
        }
}

// Two instances' editors open at once: digits typed into one editor's knob
// and left there neither join a number typed in the other nor give it the
// first editor's value display back on Escape.
TEST_F(InputDispatch, AnEntryLeftOpenInOneEditorStaysOutOfAnotherEditorsEntry)
{
    ParamInfo& count = parameter("Count", AM_ParamType::kInteger, 0, 100);
    DragKnob& first = knob({10, 10, 40, 40}, &count);
    FakeProvider otherProvider;
    const int32_t otherModule = otherProvider.addModule("Osc1");
    ParamInfo& otherCount =
        otherProvider.addParameter(otherModule, "Count", AM_ParamType::kInteger, 0, 100, 0);
    otherCount.flags |= AM_ParamFlag::kPublished;
    AM_ViewMan other(&otherProvider);
    auto* otherPane = new TestPane(&other, {0, 0, 200, 100});
    other.addControl(otherPane, nullptr);
    auto* second = new DragKnob(&other, {10, 10, 40, 40});
    otherPane->addChild(second, kAllLayers, false);
    // The second knob is driven by direct calls to enterValueText, with no hit test or focus, so
    // it needs no further setup than its port.
    second->connectParameterPort(0, &otherCount);
    AM_ValueHint* otherHint = other.getValueHint(0);
    ASSERT_NE(otherHint, nullptr);
    // The long name is overwritten with a mark of its own, so that the display given back on
    // Escape can be told from that of the first editor.
    std::snprintf(otherHint->longName, sizeof otherHint->longName, "Cutoff");

    first.enterValueText('5', 0);
    ASSERT_STREQ(vm().getValueHint(0)->valueText, "5");
    second->enterValueText('7', 0);
    // With a buffer common to both editors the text would be "57" here, and Escape would bring
    // back the first editor's display.
    EXPECT_STREQ(otherHint->valueText, "7") << "an entry of its own";
    second->enterValueText(27, 0);
    EXPECT_STREQ(otherHint->longName, "Cutoff") << "its own display back";

    // The first editor again has an open entry while the second one types and applies. Enter gives
    // 8 there and not 58, and the first provider still has its 0, as its own entry was not
    // applied.
    first.enterValueText('5', 0);
    second->enterValueText('8', 0);
    second->enterValueText(13, 0);
    EXPECT_EQ(otherProvider.value(static_cast<int32_t>(otherCount.ParamID)), 8.0f);
    EXPECT_EQ(provider.value(static_cast<int32_t>(count.ParamID)), 0.0f);
    // This editor is local to the test, so TearDown does not know of it and it has to be told
    // here, before it goes out of scope ahead of its provider.
    other.beforeDelete();
}

TEST_F(InputDispatch, TypedLettersPickANamedValueOrShowTheMiss)
{
    AM_MenuRegistry::Record names;
    names.menuName = "Waves";
    names.items = {{0, "Saw"}, {1, "Square"}, {2, "Sine"}};
    ParamInfo& wave = parameter("Wave", AM_ParamType::kInteger, 0, 2);
    DragKnob& k = knob({10, 10, 40, 40}, &wave);
    k.names = &names;

    struct Case
    {
        const char* typed;
        const char* shown;
    };
    // All three names begin with s, so "s" picks Saw, the first in the list, and "sq" narrows it
    // to Square. Capitals do not matter. No name begins with "sx", which shows the miss.
    for (const Case& c : {Case{"s", "Saw"}, Case{"sq", "Square"}, Case{"sx", "?!?"}})
    {
        k.enterValueText(27, 0); // ends any entry: not a named-value key
        for (const char* ch = c.typed; *ch; ++ch)
            k.enterValueText(*ch, 0);
        EXPECT_STREQ(vm().getValueHint(0)->valueText, c.shown) << c.typed;
    }
    // The last case ended in a miss without an Escape, yet "sq" picks Square again, so the missed
    // letters do not stay in front of the new ones. Enter applies the number of the item, 1, not
    // its place in the text.
    k.enterValueText('s', 0);
    k.enterValueText('q', 0);
    k.enterValueText(13, 0);
    EXPECT_EQ(provider.value(static_cast<int32_t>(wave.ParamID)), 1.0f);
}

// A knob that follows the hover, or not.
class HoverKnob : public TestKnob
{
public:
    HoverKnob(AM_ViewMan* viewMan, const AM_Rect& rect, bool accepts)
        : TestKnob(viewMan, rect), accepts(accepts)
    {
    }
    // The answer decides what follows: after true the knob gets the moves and the leave, after
    // false neither, though it was asked once.
    bool mouseEnter(const AM_Point&, const AM_Point&) override
    {
        calls.push_back("enter");
        return accepts;
    }
    void mouseMove(const AM_Point&, const AM_Point&) override { calls.push_back("move"); }
    void mouseLeave(const AM_Point&, const AM_Point&) override { calls.push_back("leave"); }
    bool accepts;
    std::vector<std::string> calls;
};

TEST_F(InputDispatch, HoverEntersMovesAndLeavesOnlyWhatFollowsIt)
{
    auto* a = new HoverKnob(&vm(), {10, 10, 40, 40}, true);
    auto* b = new HoverKnob(&vm(), {100, 10, 40, 40}, false);
    for (HoverKnob* k : {a, b})
    {
        pane->addChild(k, kAllLayers, false);
        k->showForLayer(true, kAllLayers, false);
        k->setEditMode(false);
    }
    vm().handleMouseHover({20, 20});
    vm().handleMouseHover({22, 20});
    // The pointer goes straight from one knob to the other: the first gets its leave, and the
    // second is asked and declines.
    vm().handleMouseHover({110, 20});
    // The pointer is still over the knob that declined. It is not asked again, which is why its
    // list has a single "enter".
    vm().handleMouseHover({112, 20});
    // Coming back counts as a new entry for the first knob, so it is asked afresh and is the hover
    // control at the end.
    vm().handleMouseHover({20, 20});
    EXPECT_EQ(a->calls, (std::vector<std::string>{"enter", "move", "leave", "enter"}));
    EXPECT_EQ(b->calls, (std::vector<std::string>{"enter"})) << "no move or leave unaccepted";
    EXPECT_EQ(vm().getHoverControl(), a);
}

} // namespace
