// The control base's geometry and painting: hit testing with z layers and
// overlay order, edit mode reaching children outside their parent,
// invalidation under a raised pane, growing and scaling subtrees, and the
// skin editor's frames, the key-focus frame, the lock state and the
// MIDI-learn frame as the drawing context receives them.
#include "AM_View/AM_ShapeCirc.h"
#include "AM_View/TestContext.h"
#include "AM_View/TickRig.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/AM_PreferencesView.h"
#include "ObjectLibrary/MidiAssignMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace
{

using qxr_test::PaintProbe;
using qxr_test::TickRig;

// Notes the paints, frames, fills, texts and round shapes it is asked for.
class RecordingCanvas : public qxr_test::TestContext
{
public:
    using qxr_test::TestContext::setColour;
    RecordingCanvas() : qxr_test::TestContext(200, 200) {}

    // State changes are noted and then passed to the base class, so what the context reports about
    // itself stays right; the drawing calls further down are noted only.
    void setColour(uint32_t rgba) override
    {
        note("colour %08x", rgba);
        TestContext::setColour(rgba);
    }
    void setPaint(AM_Colour* newPaint) override
    {
        // Clearing the paint is recorded as "paint none", so a null paint shows up in the list as
        // well.
        calls.push_back(std::string("paint ") + (newPaint ? newPaint->getName() : "none"));
        TestContext::setPaint(newPaint);
    }
    void frameRect(const AM_Rect& r, float lineWidth) override
    {
        // The %g format drops trailing zeros: 10.0 is written as "10" and 10.5 as "10.5". The
        // expected strings in the tests rely on this.
        note("frame %g %g %g %g width %g", r.x, r.y, r.w, r.h, lineWidth);
    }
    void fillRect(const AM_Rect& r) override { note("fill %g %g %g %g", r.x, r.y, r.w, r.h); }
    void drawText(const char* text, const AM_Rect&, int, int) override
    {
        // The font size is asked for at the moment of drawing, so the note shows the size in force
        // for this text. The rectangle and both integers are not recorded.
        note("text %s size %g", text, getFontSize());
    }
    void drawCircle(const AM_Point& c, float radius, float lineWidth) override
    {
        note("circle %g %g radius %g width %g", c.x, c.y, radius, lineWidth);
    }
    void drawArc(const AM_Point& c, float inner, float outer, float start, float end) override
    {
        note("disc %g %g %g..%g %g..%g", c.x, c.y, inner, outer, start, end);
    }

    // Calls are kept in the order they arrive, and tests compare that order. A test that draws in
    // several phases clears the list in between.
    std::vector<std::string> calls;

private:
    template <typename... A>
    void note(const char* format, A... values)
    {
        // Longer notes are cut to 127 characters. The arguments must fit the format by number and
        // type, because the compiler cannot check them through this template.
        char line[128];
        std::snprintf(line, sizeof line, format, values...);
        calls.push_back(line);
    }
};

class HitTesting : public TickRig
{
protected:
    // A parameter of type 0 or 1 that MIDI learn may offer.
    ParamInfo* learnable()
    {
        // The first fitting parameter is returned, so tests that use this helper share one and the
        // same parameter as long as the provider's list does not change.
        for (int32_t i = 0; i < provider().getNumParameters(false); ++i)
        {
            ParamInfo* info = provider().getParamInfo(i, false);
            // Only the low byte holds the type. The 99 stands in for a null entry and matches
            // neither accepted type.
            const uint32_t type = info ? info->type & 0xFF : 99;
            if (info && (type == 0 || type == 1) && (info->flags & 0x1000500) == 0 &&
                info->minValue != info->maxValue)
                return info;
        }
        // Callers assert on the result before using it, since a provider may have no parameter
        // that fits.
        return nullptr;
    }
};

TEST_F(HitTesting, TheLaterSiblingTakesThePressInTheOverlap)
{
    PaintProbe& pane = root();
    PaintProbe& first = probe(pane, {10, 10, 40, 40});
    PaintProbe& second = probe(pane, {30, 30, 40, 40});
    AM_ViewControl& top = *viewMan().getRootPane();
    // The first control covers 10 to 50 and the second 30 to 70 on both axes, so (40, 40) lies in
    // both and the later one wins; (15, 15) lies in the first alone.
    EXPECT_EQ(top.getControlInPoint({40, 40}, false, nullptr), &second);
    EXPECT_EQ(top.getControlInPoint({15, 15}, false, nullptr), &first);
    EXPECT_EQ(top.getControlInPoint({50, 50}, false, nullptr), &second) << "edges count";
    EXPECT_EQ(top.getControlInPoint({500, 500}, false, nullptr), &pane);
    EXPECT_EQ(top.getControlInPoint({1500, 500}, false, nullptr), nullptr);
    // The flag is added to the existing ones, since setStateFlags takes the whole set and would
    // otherwise drop the rest.
    second.setStateFlags(second.getStateFlags() | AM_ControlState::kHidden);
    EXPECT_EQ(top.getControlInPoint({40, 40}, false, nullptr), &first) << "hidden is passed over";
    // Asked on the second control, the search still finds its sibling. At (5, 5), where only the
    // pane lies, it gives null, so the parent is never the answer here.
    EXPECT_EQ(second.findChildAt({40, 40}), &first);
    EXPECT_EQ(second.findChildAt({5, 5}), nullptr);
}

TEST_F(HitTesting, EqualRaisedLayersAreDecidedByOverlayOrder)
{
    PaintProbe& pane = root();
    PaintProbe& first = probe(pane, {10, 10, 40, 40});
    PaintProbe& second = probe(pane, {30, 30, 40, 40});
    first.setZLayer(5);
    second.setZLayer(5);
    AM_ViewControl& top = *viewMan().getRootPane();
    // The control added last lies on top. The first one is added after the second here and so
    // wins, although the order of siblings would favour the second.
    viewMan().addToOverlayList(&second, true);
    viewMan().addToOverlayList(&first, true);
    EXPECT_EQ(top.getControlInPoint({40, 40}, false, nullptr), &first);
    // Adding a control that is already in the list brings it to the top again.
    viewMan().addToOverlayList(&second, true);
    EXPECT_EQ(top.getControlInPoint({40, 40}, false, nullptr), &second);
    // A higher layer wins whatever the order.
    first.setZLayer(7);
    EXPECT_EQ(top.getControlInPoint({40, 40}, false, nullptr), &first);
}

TEST_F(HitTesting, EditModeReachesChildrenOutsideTheirParent)
{
    PaintProbe& pane = root();
    PaintProbe& parent = probe(pane, {10, 10, 50, 50});
    // The parent spans 10 to 60 and this child 70 to 80, so no point of the child lies inside its
    // parent.
    PaintProbe& child = probe(parent, {60, 60, 10, 10}); // (70, 70) in root coordinates
    AM_ViewControl& top = *viewMan().getRootPane();
    // Outside edit mode the parent's bounds limit the search, and the press falls through to the
    // pane.
    EXPECT_EQ(top.getControlInPoint({75, 75}, false, nullptr), &pane);
    parent.setStateFlags(parent.getStateFlags() | AM_ControlState::kEditMode);
    EXPECT_EQ(top.getControlInPoint({75, 75}, false, nullptr), &child);

    EXPECT_EQ(top.getControlInRect({72, 72, 2, 2}, false), &child);
    AM_Rect area;
    parent.getScreenBounds(area);
    // The parent's 10 to 60 joined with the child's 70 to 80 gives 10 to 80, hence a width and
    // height of 70.
    EXPECT_EQ(area, (AM_Rect{10, 10, 70, 70})) << "in edit mode the subtree counts";
    std::vector<AM_ViewControl*> reachable;
    pane.checkTopmost(reachable, 0);
    // Each parent is listed before its child, starting with the pane the call was made on.
    EXPECT_EQ(reachable, (std::vector<AM_ViewControl*>{&pane, &parent, &child}));
}

TEST_F(HitTesting, AControlUnderARaisedPaneAddsNothingToTheRegion)
{
    PaintProbe& pane = root({0, 0, 300, 200});
    PaintProbe& below = probe(pane, {20, 20, 30, 30});
    PaintProbe& raised = probe(pane, {0, 0, 100, 100});
    PaintProbe& onTop = probe(raised, {5, 5, 10, 10});
    raised.setZLayer(5);
    raised.covers = true;
    viewMan().addToOverlayList(&raised, true);
    viewManager().useContext(300, 200);
    // This draw comes before the counting so that areas marked while the tree was set up do not
    // show in the slots checked below.
    viewMan().draw(nullptr);

    const uint32_t before = below.getInvalidationCount();
    below.invalidate();
    EXPECT_EQ(below.getInvalidationCount(), before);
    // A slot counts as empty when its area is under one unit, so the check does not depend on the
    // exact rectangle an unused slot holds.
    for (int32_t s = 0; s < AM_ViewMan::kDirtySlots; ++s)
        EXPECT_LT(viewMan().getDirtySlot(s).w * viewMan().getDirtySlot(s).h, 1.0f);
    const uint32_t raisedBefore = onTop.getInvalidationCount();
    // This control lies under the raised pane in the tree, not beneath it on screen, so its
    // request is counted where the covered one was dropped.
    onTop.invalidate();
    EXPECT_EQ(onTop.getInvalidationCount(), raisedBefore + 1) << "inside a raised pane";
}

TEST_F(HitTesting, GrowingKeepsSixUnitsAndScalingKeepsRelativePlaces)
{
    PaintProbe& pane = root();
    PaintProbe& narrow = probe(pane, {10, 10, 50, 20});
    // Taking 100 off a width of 50 would leave -50, so the width stops at 6 while the corner stays
    // where it was.
    narrow.growBy(0, 0, -100, 0, false);
    EXPECT_EQ(*narrow.getRect(), (AM_Rect{10, 10, 6, 20}));

    PaintProbe& box = probe(pane, {100, 100, 100, 100});
    PaintProbe& inner = probe(box, {10, 20, 30, 40}); // (110, 120) in root coordinates
    PaintProbe& deeper = probe(inner, {5, 5, 10, 10});
    // Scaling works from the box's own corner at (100, 100). The inner control starts 10 and 20
    // away from it, which become 20 and 40 and give (120, 140); the deepest one starts 15 and 25
    // away and lands at (130, 150).
    box.scaleBy(2, 2, false, false);
    EXPECT_EQ(*box.getRect(), (AM_Rect{100, 100, 200, 200}));
    EXPECT_EQ(*inner.getRect(), (AM_Rect{120, 140, 60, 80}));
    EXPECT_EQ(*deeper.getRect(), (AM_Rect{130, 150, 20, 20}));

    box.moveTo({0, 0}, false);
    // Rectangles are held in root coordinates, so moving the box by -100 on both axes shifts its
    // subtree too, while the distance to the parent stays at 20.
    EXPECT_EQ(*inner.getRect(), (AM_Rect{20, 40, 60, 80}));
    EXPECT_EQ(inner.getRelativeX(), 20.0f);
    AM_Rect all{0, 0, 1, 1};
    narrow.includeRect(all, true);
    // The narrow control alone would reach only to (16, 30). The result of 200 by 200 comes from
    // the box, its later sibling.
    EXPECT_EQ(all, (AM_Rect{0, 0, 200, 200})) << "this control and its later siblings";
}

// One row of the colour table. The letter in the name gives the colour family: A has no kind bit,
// B is a surface or filter, C is a primitive.
struct FrameCase
{
    const char* name;
    uint32_t kindBits;
    uint32_t stateBits;
    uint32_t colour;
};

TEST_F(HitTesting, EditModeFramesTakeTheirColourByKindAndSelection)
{
    constexpr uint32_t sel = AM_ControlState::kSelected;
    constexpr uint32_t grp = AM_ControlState::kGroupMember;
    // Selection picks the first three bytes within a family. The last byte is a0 for a group
    // member, else ff when selected and 40 when not, so a selected group member keeps the
    // selection colour at a0. A control that is both primitive and surface is coloured as a
    // primitive.
    const FrameCase cases[] = {
        {"A none", 0, 0, 0x8080ff40},
        {"A selected", 0, sel, 0xff0000ff},
        {"A group", 0, grp, 0x8080ffa0},
        {"A both", 0, sel | grp, 0xff0000a0},
        {"B none", AM_ViewKind::kSurface, 0, 0x80ffff40},
        {"B selected", AM_ViewKind::kFilter, sel, 0x00ffffff},
        {"B both", AM_ViewKind::kSurface, sel | grp, 0x00ffffa0},
        {"C none", AM_ViewKind::kPrimitive, 0, 0x80ff8040},
        {"C over B", AM_ViewKind::kPrimitive | AM_ViewKind::kSurface, sel, 0x00ff00ff},
        {"C group", AM_ViewKind::kPrimitive, grp, 0x80ff80a0},
    };
    PaintProbe& pane = root();
    for (const FrameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        PaintProbe& control = probe(pane, {10, 20, 40, 30});
        control.addKind(c.kindBits);
        control.setStateFlags(AM_ControlState::kEditMode | c.stateBits | AM_ControlState::kLocked);
        RecordingCanvas canvas;
        control.drawDecorations(&canvas);
        // The first two entries are read by index below, so a shorter list has to end the test
        // here.
        ASSERT_GE(canvas.calls.size(), 2u);
        char colour[32];
        std::snprintf(colour, sizeof colour, "colour %08x", c.colour);
        EXPECT_EQ(canvas.calls[0], colour);
        // The frame is moved in by half the line width on each side, so a line of width 1 stays
        // within the control's bounds: 40 by 30 becomes 39 by 29.
        EXPECT_EQ(canvas.calls[1], "frame 10.5 20.5 39 29 width 1");
        // A control with a kind bit causes one more call after its frame; only the number of calls
        // is checked, not what that call draws.
        const bool named = c.kindBits != 0;
        EXPECT_EQ(canvas.calls.size(), named ? 3u : 2u) << "locked: no handles";
    }
}

TEST_F(HitTesting, ASelectedControlShowsEightHandles)
{
    PaintProbe& pane = root();
    PaintProbe& control = probe(pane, {10, 20, 40, 30});
    control.setStateFlags(AM_ControlState::kEditMode | AM_ControlState::kSelected);
    RecordingCanvas canvas;
    control.drawDecorations(&canvas);
    // Handles are 5 by 5 and stay inside the control. The right column is at 50 - 5 = 45, and the
    // middle is 10 + 35 / 2 = 27.5, rounded to 28; likewise 32.5 becomes 33 downwards. They run
    // row by row, with none in the centre.
    const std::vector<std::string> expected = {"colour ff0000ff", "frame 10.5 20.5 39 29 width 1",
                                               "fill 10 20 5 5",  "fill 28 20 5 5",
                                               "fill 45 20 5 5",  "fill 10 33 5 5",
                                               "fill 45 33 5 5",  "fill 10 45 5 5",
                                               "fill 28 45 5 5",  "fill 45 45 5 5"};
    EXPECT_EQ(canvas.calls, expected);
    // With live scaling off the handles go away and only the colour and the frame remain.
    viewMan().setLiveScale(false);
    canvas.calls.clear();
    control.drawDecorations(&canvas);
    EXPECT_EQ(canvas.calls.size(), 2u);
}

TEST_F(HitTesting, TheFocusFrameShowsWhenKeyControlIsOn)
{
    ParamInfo* parameter = learnable();
    ASSERT_NE(parameter, nullptr);
    PaintProbe& pane = root();
    PaintProbe& control = probe(pane, {10, 20, 40, 30});
    control.connectParameterPort(0, parameter);
    viewMan().setCurrentControl(&control);
    RecordingCanvas canvas;
    control.drawDecorations(&canvas);
    // Being the current control with a connected parameter is not enough for the frame; key
    // control must be on as well.
    EXPECT_TRUE(canvas.calls.empty()) << "key control is off";
    viewMan().setKeyControlEnabled(true);
    control.drawDecorations(&canvas);
    // A line of width 2 is moved in by 1 on each side, which turns 40 by 30 into 38 by 28.
    EXPECT_EQ(canvas.calls,
              (std::vector<std::string>{"colour ff800080", "frame 11 21 38 28 width 2"}));
    EXPECT_TRUE(control.redrawsOnFocusLoss());
}

TEST_F(HitTesting, ALockedParameterShowsTheLockGraphicOrTheWord)
{
    ParamInfo* parameter = learnable();
    ASSERT_NE(parameter, nullptr);
    PaintProbe& pane = root();
    PaintProbe& control = probe(pane, {10, 20, 40, 30});
    control.connectParameterPort(0, parameter);
    RecordingCanvas canvas;
    control.drawAfterChildren(&canvas);
    EXPECT_TRUE(canvas.calls.empty());
    // This flag bit marks the parameter as locked. No graphic named "Lock" exists yet, so the
    // control falls back to writing the word.
    parameter->flags |= 0x800;
    control.drawAfterChildren(&canvas);
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"colour ff8800ff", "text locked size 10"}));

    auto* lock = new AM_ShapeCirc(&viewMan(), 0);
    lock->setName("Lock");
    viewMan().addGraphic(lock);
    canvas.calls.clear();
    // Drawing twice shows that the control registers its use of the graphic on the first draw
    // only.
    control.drawAfterChildren(&canvas);
    control.drawAfterChildren(&canvas);
    for (const std::string& call : canvas.calls)
        EXPECT_EQ(call.find("text"), std::string::npos) << call;
    EXPECT_EQ(lock->getUseCount(), 1) << "the control counts as a user once";
    // The parameter belongs to the provider and not to this test, so the bit is taken off again.
    parameter->flags &= ~0x800u;
}

TEST_F(HitTesting, TheMidiLearnFrameShowsAssignmentAndSelection)
{
    ParamInfo* parameter = learnable();
    ASSERT_NE(parameter, nullptr);
    PaintProbe& pane = root();
    PaintProbe& knob = probe(pane, {10, 20, 40, 30});
    knob.connectParameterPort(0, parameter);
    RecordingCanvas canvas;
    // A connected parameter without an assignment gets the "CC unset" paint and a rectangular
    // frame.
    knob.paintMidiLearnState(&canvas);
    EXPECT_EQ(canvas.calls,
              (std::vector<std::string>{"paint CC unset", "frame 11 21 38 28 width 2"}));

    viewMan().setMidiLearnSelection(static_cast<int32_t>(parameter->ParamID));
    MidiAssignMap& map = viewMan().getPreferencesView()->getMidiAssignMap();
    {
        // The map is changed under its lock, and the inner block releases it before the control
        // paints.
        std::lock_guard<AM_STD::SharedMutex> guard(map.getLock());
        MidiAssign& record = map.getAssigns()[0];
        // The record is reset first, so fields not set here hold no leftovers from an earlier use.
        record = {};
        record.paramID = static_cast<int32_t>(parameter->ParamID);
        record.mode = MidiAssignMode::kNormal;
        map.setNumberOfMIDIassigns(1);
    }
    // A round control is marked with circles around its centre: 10 + 40 / 2 = 30 and 20 + 30 / 2 =
    // 35. The radius of 13 is half the shorter side, 15, less 2.
    knob.round = true;
    canvas.calls.clear();
    knob.paintMidiLearnState(&canvas);
    EXPECT_EQ(canvas.calls,
              (std::vector<std::string>{"paint CC set", "disc 30 35 0..13 0..360",
                                        "paint CC select", "circle 30 35 radius 13 width 2"}));
    // A selection record of the overlay is no assignment.
    map.getAssigns()[0].mode = MidiAssignMode::kSelected;
    canvas.calls.clear();
    knob.paintMidiLearnState(&canvas);
    // With no real assignment left, the filled disc is gone and the selection paint comes first.
    EXPECT_EQ(canvas.calls.front(), "paint CC select");
}

} // namespace
