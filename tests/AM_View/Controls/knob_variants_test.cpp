// The multi knob and the control link over a fake engine: the multi knob's
// press zones and menu strip, its reset, its undo, its arcs and MIDI-learn
// values; the link's gestures with mirroring, the matrix spot that keeps
// the other control out of a gesture, missing link names, the active ticks
// and its script lines.
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_ControlLink.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/Controls/AM_View_KnobInt.h"
#include "AM_View/Controls/AM_View_MultiKnob.h"
#include "AM_View/Controls/AM_View_Slider.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/Controls/FakeAssigner.h"
#include "AM_View/Controls/MenuRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

// A view manager that notes the menus it shows and the MIDI-learn calls.
class NotingViewMan : public AM_ViewMan
{
public:
    using AM_ViewMan::AM_ViewMan;
    // Answers true without opening anything and keeps the command, so a test can count the menus a
    // press asked for.
    bool showMenu(AM_ViewControl*, int32_t command) override
    {
        shown.push_back(command);
        return true;
    }
    // Learning and unlearning are noted as parameter IDs, in the order of the calls, instead of
    // being started.
    void startMidiLearn(int32_t parameter) override { learnt.push_back(parameter); }
    void unlearnMidiController(int32_t parameter) override { unlearnt.push_back(parameter); }
    std::vector<int32_t> shown, learnt, unlearnt;
};

// One module holds the parameters for both subjects: Main, the two Aux values and Sel for the
// multi knob, Cutoff and Level for the two knobs a link joins.
class KnobVariants : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        const int32_t module = provider.addModule("Osc1");
        // The last number is the default. Main's 10 differs from the 0 of the Aux values, so a
        // reset to 10 can be told from a plain return to zero.
        main = id(provider.addParameter(module, "Main", AM_ParamType::kFloat, -100, 100, 10));
        aux1 = id(provider.addParameter(module, "AuxA", AM_ParamType::kFloat, -100, 100, 0));
        aux2 = id(provider.addParameter(module, "AuxB", AM_ParamType::kFloat, -100, 100, 0));
        select = id(provider.addParameter(module, "Sel", AM_ParamType::kInteger, 0, 2, 0));
        // Cutoff and Level start at 50 of 0 to 100, which leaves room both ways: a mirrored drag
        // of 15 units ends at 35 and 65 without meeting a limit.
        cutoff =
            id(provider.addParameter(module, "Cutoff", AM_ParamType::kFloat, 0, 100, 50, "Cutoff"));
        level =
            id(provider.addParameter(module, "Level", AM_ParamType::kFloat, 0, 100, 50, "Amount"));
        // One name for each value of Sel's range 0 to 2.
        provider.setValueNames(select, {"Saw", "Sine", "Noise"});
        provider.addMatrix("MM1", 2);
        provider.setSourceNames({"none", "LFO1"});
        // The view manager is made after the provider has its parameters, names and matrix. It has
        // to be a NotingViewMan, because noting() casts to that type unchecked.
        viewMan = std::make_unique<NotingViewMan>(&provider);
        viewMan->registerControls();
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        pane = new qxr_test::TestPane(viewMan.get(), {0, 0, 400, 300});
        viewMan->addControl(pane, nullptr);
        pane->showForLayer(true, kAllLayers, false);
    }
    static int32_t id(const ParamInfo& info) { return static_cast<int32_t>(info.ParamID); }
    NotingViewMan& noting() { return static_cast<NotingViewMan&>(*viewMan); }
    // Returns the provider's record by pointer, so a test can also change its flags through it.
    ParamInfo* info(int32_t parameter) { return provider.getParamInfo(parameter, false); }
    // Puts a multi knob of 96 by 96 at the origin, so points in the tests are also offsets inside
    // it. Main goes to port 0, the Aux values to ports 2 and 4; port 1, the selector of the main
    // value, stays free until a test connects it.
    AM_View_MultiKnob& multi()
    {
        AM_View_MultiKnob& k = add<AM_View_MultiKnob>({0, 0, 96, 96});
        k.setEditMode(false);
        k.connectParameterPort(0, info(main));
        k.connectParameterPort(2, info(aux1));
        k.connectParameterPort(4, info(aux2));
        return k;
    }
    // The knobs share one row at y 100 and differ in x. With x 100 and 200 they neither overlap
    // each other nor reach a link placed at {300, 10}.
    AM_View_Knob& knob(int32_t parameter, float x)
    {
        AM_View_Knob& k = add<AM_View_Knob>({x, 100, 48, 48});
        k.setEditMode(false);
        k.connectParameterPort(0, info(parameter));
        return k;
    }
    int32_t main = 0, aux1 = 0, aux2 = 0, select = 0, cutoff = 0, level = 0;
};

TEST_F(KnobVariants, AMultiKnobPressChoosesItsPortByZone)
{
    AM_View_MultiKnob& k = multi();
    struct Row
    {
        float x, y;
        int32_t port;
        bool menu;
    };
    // At y 40 there are three zones across: x 10 is port 2, x 30 port 0 and x 80 port 4. At y 90,
    // in the menu strip, there are two halves that meet at the middle of the 96 pixels, so x 40
    // gives port 2 and x 60 port 4, and a plain press opens the menu.
    for (const Row& row : {Row{10, 40, 2, false}, Row{30, 40, 0, false}, Row{80, 40, 4, false},
                           Row{40, 90, 2, true}, Row{60, 90, 4, true}})
    {
        // Emptied for each row, so the size checked below counts the menus of this press alone.
        noting().shown.clear();
        k.mouseDown({row.x, row.y}, 0);
        k.mouseUp({row.x, row.y}, 0);
        EXPECT_EQ(k.getSelectedPort(), row.port) << row.x << " " << row.y;
        EXPECT_EQ(noting().shown.size(), row.menu ? 1u : 0u) << row.x << " " << row.y;
    }
    // The drag starts in the zone of port 2 and goes up, as y falls from 40 to 20. AuxA therefore
    // moves while Main keeps its 10.
    k.mouseDown({10, 40}, 0);
    k.mouseDrag({10, 20}, 0);
    EXPECT_FLOAT_EQ(provider.value(aux1), 40.0f) << "wheel step 4: 20 pixels are 40 units";
    EXPECT_FLOAT_EQ(provider.value(main), 10.0f);
    // The point lies in the zone of port 4, yet the reset goes to the main value: a double click
    // does not choose its port by zone.
    k.mouseDoubleClick({90, 40}, 0);
    EXPECT_FLOAT_EQ(provider.value(main), 10.0f) << "the double click resets Value";
    // Main stood at its default before the first double click; from 70 the second one has a
    // distance to cover.
    provider.setValue(main, 70);
    k.mouseDoubleClick({90, 40}, 0);
    EXPECT_FLOAT_EQ(provider.value(main), 10.0f);
}

TEST_F(KnobVariants, AMultiKnobResetAndWheelNotchAreEachAStepOfTheHistory)
{
    // The gestures of this test go through the view manager, whose undo is under test, so the knob
    // itself needs no name here.
    multi();
    const float start = 30.0f;
    provider.setValue(main, start);
    // setValue changes what the engine holds; this call also carries the value to the connected
    // knob. Both must stand at 30, the value that the undo has to bring back.
    provider.extern_setParameter(main, &start, false);
    // A drag of "Aux1", the step before.
    AM_Point at{10, 40};
    viewMan->handleMouseDown(at, 0);
    viewMan->handleMouseDrag({10, 20});
    viewMan->handleMouseUp({10, 20});
    ASSERT_FLOAT_EQ(provider.value(aux1), 40.0f);

    // Main goes from 30 to its default 10. The undo after it must restore 30 and leave AuxA's 40
    // alone, which shows that the reset did not join the step of the drag.
    viewMan->handleDoubleClick({48, 40}, 0);
    ASSERT_FLOAT_EQ(provider.value(main), 10.0f);
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(main), start) << "the reset is taken back";
    EXPECT_FLOAT_EQ(provider.value(aux1), 40.0f) << "the drag before it stays";

    // The pointer is over the middle zone, so the notch turns Main. A pixel is worth 2 units here,
    // as in the drag above (20 pixels, 40 units), and two pixels make 30 into 34.
    viewMan->handleMouseWheel({48, 40}, 0, 1.0f);
    ASSERT_FLOAT_EQ(provider.value(main), start + 4.0f) << "two pixels at wheel step 4";
    // The undo follows the notch directly, without an endOpenWheelGesture before it, and must
    // still take back the notch and nothing older.
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(main), start) << "the notch is taken back";
    EXPECT_FLOAT_EQ(provider.value(aux1), 40.0f);
}

TEST_F(KnobVariants, HalfTheMaximumDrawsAFortyFiveDegreeArc)
{
    AM_View_MultiKnob& k = multi();
    const float half = 50.0f;
    // The value is given straight to the control; auxArc works from what the control holds, so the
    // engine plays no part here.
    k.setParameterValue(2, &half);
    float start = 0, end = 0;
    bool positive = false;
    // auxArc returns whether there is an arc and fills in its ends, the smaller angle first. Port
    // 2 has its zero at -90 and port 4 at 90. Half of 100 gives 45 degrees and one degree more, so
    // a positive value on port 2 starts at -90 - 45 - 1 = -136.
    ASSERT_TRUE(k.auxArc(2, start, end, positive));
    EXPECT_TRUE(positive);
    EXPECT_FLOAT_EQ(start, -136.0f);
    EXPECT_FLOAT_EQ(end, -90.0f);
    k.setParameterValue(4, &half);
    ASSERT_TRUE(k.auxArc(4, start, end, positive));
    EXPECT_FLOAT_EQ(start, 44.0f);
    EXPECT_FLOAT_EQ(end, 90.0f);
    const float minusHalf = -50.0f;
    // A negative value lies on the other side of the zero: the arc now starts at -90 and ends at
    // -90 + 46 = -44, and the flag tells the two directions apart.
    k.setParameterValue(2, &minusHalf);
    ASSERT_TRUE(k.auxArc(2, start, end, positive));
    EXPECT_FALSE(positive);
    EXPECT_FLOAT_EQ(start, -90.0f);
    EXPECT_FLOAT_EQ(end, -44.0f);
    const float zero = 0.0f;
    k.setParameterValue(4, &zero);
    // A value of zero has no arc, so the result is false and the angles are not looked at.
    EXPECT_FALSE(k.auxArc(4, start, end, positive));
}

TEST_F(KnobVariants, MenuValuesTwoHundredAndOneAreMidiLearnAndUnlearn)
{
    AM_View_MultiKnob& k = multi();
    // Port 1 holds the selector that goes with the main value on port 0; the second half of the
    // test chooses from it.
    k.connectParameterPort(1, info(select));
    k.mouseDown({40, 90}, 2); // the menu of the left half: port 2
    AM_MenuEntry entry{};
    for (int32_t v : {200, 201})
    {
        // The menu value and the kind of command are packed into one number, as a chosen entry
        // would carry them.
        entry.command = AM_menuCommand(v, AM_EditMenuCmd_ControlSpecific);
        k.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &entry);
    }
    // Exactly one call each, for AuxA: the port chosen by the last press decides which parameter
    // the menu command is for.
    EXPECT_EQ(noting().learnt, std::vector<int32_t>{aux1});
    EXPECT_EQ(noting().unlearnt, std::vector<int32_t>{aux1});
    // The new press moves the choice from port 2 to port 0. The same kind of command with value 2
    // now sets Sel to 2, the third of its names.
    k.mouseDown({30, 40}, 2); // the middle: the main value and its selector
    entry.command = AM_menuCommand(2, AM_EditMenuCmd_ControlSpecific);
    k.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &entry);
    EXPECT_FLOAT_EQ(provider.value(select), 2.0f);
    std::string out;
    k.outputControl(&out);
    EXPECT_NE(out.find("name='TextSize' id='0' value='9.00'"), std::string::npos);
    EXPECT_EQ(out.find("touchSelect"), std::string::npos);
}

// Alt turns the mirror of the first control off for the gesture; the
// second control always follows the pointer.
TEST_F(KnobVariants, TheLinkMirrorsTheFirstControlAndAltSwapsTheMirror)
{
    AM_View_Knob& first = knob(cutoff, 100);
    AM_View_Knob& second = knob(level, 200);
    AM_View_ControlLink& link = add<AM_View_ControlLink>({300, 10, 28, 28});
    link.setEditMode(false);
    link.setLinked(&first, &second);
    // Without this switch both controls move the same way, as the drag in the next test shows.
    link.setSwitchProportional(true);
    struct Row
    {
        uint32_t modifiers;
        float first, second;
    };
    // These knobs move half a unit a pixel, so 30 pixels are 15 units. Modifier 0 gives 50 - 15 =
    // 35 for the first and 50 + 15 = 65 for the second; modifier 8, Alt, gives 65 for both.
    for (const Row& row : {Row{0, 35, 65}, Row{8, 65, 65}})
    {
        provider.setValue(cutoff, 50);
        provider.setValue(level, 50);
        // The knobs keep values of their own, so they are put back to 50 along with the engine;
        // otherwise the second row would start from where the first one ended.
        first.setParameterValue(0, &provider.getParamInfo(cutoff, false)->defaultValue);
        second.setParameterValue(0, &provider.getParamInfo(level, false)->defaultValue);
        // The modifiers are passed with the press alone. The drag gets 0, so the second row also
        // shows that the press settles the mirroring for the whole gesture.
        ASSERT_TRUE(link.mouseDown({314, 24}, row.modifiers));
        link.mouseDrag({314, -6}, 0); // 30 pixels up
        link.mouseUp({314, -6}, 0);
        EXPECT_FLOAT_EQ(provider.value(cutoff), row.first) << row.modifiers;
        EXPECT_FLOAT_EQ(provider.value(level), row.second) << row.modifiers;
    }
    // A gesture fills the tick count and no timer has run yet, so it is still full. Each timer
    // call then takes one off until it is zero.
    EXPECT_EQ(link.getActiveTicks(), AM_View_ControlLink::kActiveTicks);
    int ticks = 0;
    for (; link.getActiveTicks() > 0; ++ticks)
        link.timer();
    EXPECT_EQ(ticks, 3);
}

// What a user does with the link in the editor: a drag, a run of wheel
// notches and a double click each reach the host as one gesture per
// parameter and are each one undo step that takes both controls back.
TEST_F(KnobVariants, EachGestureOnTheLinkIsOneHostGestureAndOneUndoStepForBoth)
{
    // Both parameters are marked as published on the provider's records before the knobs are
    // connected to them.
    for (int32_t parameter : {cutoff, level})
        info(parameter)->flags |= AM_ParamFlag::kPublished;
    AM_View_Knob& first = knob(cutoff, 100);
    AM_View_Knob& second = knob(level, 200);
    AM_View_ControlLink& link = add<AM_View_ControlLink>({300, 10, 28, 28});
    link.setEditMode(false);
    link.setLinked(&first, &second);
    // Both parameters begin before either ends, and each has one begin and one end. A second begin
    // for a later drag move or notch would make the list longer and fail the comparison.
    const std::vector<std::string> oneGestureEach = {
        "begin " + std::to_string(cutoff), "begin " + std::to_string(level),
        "end " + std::to_string(cutoff), "end " + std::to_string(level)};
    const auto both = [&] { return std::make_pair(provider.value(cutoff), provider.value(level)); };
    const AM_Point on{314, 24};

    AM_Point press = on;
    viewMan->handleMouseDown(press, 0);
    // Two moves of 10 pixels, 5 units each, take both controls from 50 to 60. They must share one
    // gesture and one undo step.
    viewMan->handleMouseDrag({314, 14});
    viewMan->handleMouseDrag({314, 4});
    viewMan->handleMouseUp({314, 4});
    EXPECT_EQ(both(), std::make_pair(60.0f, 60.0f)) << "20 pixels up";
    EXPECT_EQ(provider.gestures, oneGestureEach) << "the drag";
    viewMan->undo();
    EXPECT_EQ(both(), std::make_pair(50.0f, 50.0f)) << "one undo takes the drag back";

    // The list grows with each gesture, so it is emptied to leave just the lines of the wheel.
    provider.gestures.clear();
    viewMan->handleMouseWheel(on, 0, 1.0f);
    viewMan->handleMouseWheel(on, 0, 1.0f);
    // The notches stay in one open gesture, one unit each, and this call closes it. The "end"
    // lines are expected right after it.
    viewMan->endOpenWheelGesture();
    EXPECT_EQ(both(), std::make_pair(52.0f, 52.0f)) << "two notches";
    EXPECT_EQ(provider.gestures, oneGestureEach) << "the wheel";
    viewMan->undo();
    EXPECT_EQ(both(), std::make_pair(50.0f, 50.0f)) << "one undo takes both notches back";

    // The two values differ on purpose: after the reset to 50 the undo must give each control its
    // own value back, 80 and 20. Engine and knob are set together so that they agree when the
    // double click comes.
    for (auto [control, parameter, v] :
         {std::tuple{&first, cutoff, 80.0f}, {&second, level, 20.0f}})
    {
        provider.setValue(parameter, v);
        control->setParameterValue(0, &v);
    }
    viewMan->handleDoubleClick(on, 0);
    EXPECT_EQ(both(), std::make_pair(50.0f, 50.0f)) << "both back to their defaults";
    viewMan->undo();
    EXPECT_EQ(both(), std::make_pair(80.0f, 20.0f)) << "one undo takes the reset back";
}

TEST_F(KnobVariants, APressOnTheMatrixSpotOfOneLinkedControlLeavesTheOther)
{
    AM_View_Knob& first = knob(cutoff, 100);
    AM_View_Knob& second = knob(level, 200);
    auto& assigner = add<qxr_test::FakeAssigner>({});
    ParamInfo* depth = provider.findParameter("MM1", "Depth1");
    // Ties the matrix depth to Cutoff. The first knob then has an active spot, which the next line
    // makes sure of before its centre is used.
    assigner.sendMessage(AM_ViewKind::kControl, 29, static_cast<uint32_t>(cutoff), depth);
    ASSERT_TRUE(first.isSpotActive());
    // The link covers the whole pane, so the centre of the spot lies inside it. The same point is
    // on the first knob and off the second.
    AM_View_ControlLink& link = add<AM_View_ControlLink>({0, 0, 400, 300});
    link.setEditMode(false);
    link.setLinked(&first, &second);
    const AM_Point spot = first.spotCentre();
    ASSERT_TRUE(link.mouseDown(spot, 0));
    link.mouseDrag({spot.x, spot.y - 20}, 0);
    link.mouseUp({spot.x, spot.y - 20}, 0);
    // The drag of 20 pixels goes to the matrix depth instead of the knob's value, so Cutoff stays
    // at 50 too. Had Level taken part, 20 pixels would have brought it to 60.
    EXPECT_FLOAT_EQ(provider.value(static_cast<int32_t>(depth->ParamID)), 20.0f);
    EXPECT_FLOAT_EQ(provider.value(level), 50.0f) << "the second control sat out the gesture";
    EXPECT_FLOAT_EQ(provider.value(cutoff), 50.0f);
}

// A linked control that goes (its deletion dropped from the history, a
// part of the skin rebuilt) is forgotten: the link's next gestures reach
// only the control left, and its script names only that one.
TEST_F(KnobVariants, ALinkedControlThatGoesIsForgotten)
{
    AM_View_Knob& first = knob(cutoff, 100);
    auto* second = &knob(level, 200);
    AM_View_ControlLink& link = add<AM_View_ControlLink>({300, 10, 28, 28});
    link.setEditMode(false);
    link.setLinked(&first, second);
    // The knob is taken out of its parent before it is destroyed. The link is not told by the
    // test, and its slot must be null afterwards rather than point at the deleted knob.
    second->unlink();
    delete second;
    EXPECT_EQ(link.getLinked(1), nullptr);
    ASSERT_TRUE(link.mouseDown({314, 24}, 0));
    link.mouseDrag({314, 4}, 0);
    link.mouseUp({314, 4}, 0);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 60.0f);
    // The wheel and the double click are tried as well, since each passes through the linked
    // controls by its own route. The double click ends at Cutoff's default 50, whatever the notch
    // added.
    link.mouseWheel(1, 0);
    link.mouseDoubleClick({314, 24}, 0);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 50.0f);
    std::string out;
    link.outputProperties(&out);
    EXPECT_EQ(out.find("linkedControl2"), std::string::npos);
}

TEST_F(KnobVariants, AMissingLinkNameIsReportedAndTheLinkStaysEmpty)
{
    AM_View_Knob& first = knob(cutoff, 100);
    // Script lines name linked controls by their name, so the knob needs one that the line can
    // find.
    first.setName("Cut");
    AM_View_ControlLink& link = add<AM_View_ControlLink>({300, 10, 28, 28});
    link.setName("Link");
    // Capturing starts after the controls are made, ahead of the property lines whose messages are
    // looked for.
    qxr_test::LogCapture log;
    link.setProperty("linkedControl1", 1, "Cut");
    link.setProperty("linkedControl2", 1, "Nowhere");
    link.setProperty("linkedControl2", 1, "Link"); // itself: it would pass gestures to itself
    const std::string printed = log.text();
    EXPECT_NE(
        printed.find("WOOOPS... Link wants linkedControl2 Nowhere, but it doesn't exist...\n"),
        std::string::npos);
    EXPECT_EQ(link.getLinked(0), &first);
    // Neither the unknown name nor the link's own name fills the second slot, and the first slot
    // keeps its knob.
    EXPECT_EQ(link.getLinked(1), nullptr);
    link.setProperty("isMidiLearnable", 1, "no");
    std::string out;
    link.outputProperties(&out);
    EXPECT_NE(out.find("name='linkedControl1' id='1' value='Cut'"), std::string::npos);
    // An empty slot writes no line, so the missing name does not come back when the script is read
    // again.
    EXPECT_EQ(out.find("linkedControl2"), std::string::npos);
    EXPECT_NE(out.find("name='isMidiLearnable' id='1' value='no'"), std::string::npos);
    link.setEditMode(false);
    link.mouseDown({314, 24}, 0);
    link.mouseDrag({314, 4}, 0);
    link.mouseUp({314, 4}, 0);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 60.0f) << "the side that exists still follows";
}

// Two links of a skin naming each other would pass every press and hover
// on to each other without end: the line that would close the ring is
// refused, and the links pass their gestures on as before.
TEST_F(KnobVariants, ALinkIsNotLinkedToALinkThatLeadsBackToIt)
{
    AM_View_Knob& first = knob(cutoff, 100);
    first.setName("Cut");
    AM_View_ControlLink& a = add<AM_View_ControlLink>({300, 10, 28, 28});
    a.setName("LinkA");
    a.setEditMode(false);
    AM_View_ControlLink& b = add<AM_View_ControlLink>({340, 10, 28, 28});
    b.setName("LinkB");
    b.setEditMode(false);
    AM_View_ControlLink& c = add<AM_View_ControlLink>({340, 50, 28, 28});
    c.setName("LinkC");
    c.setEditMode(false);
    qxr_test::LogCapture log;
    a.setProperty("linkedControl1", 1, "Cut");
    a.setProperty("linkedControl2", 1, "LinkB");
    // The chain so far is A to B to C, which is allowed. The next line would close a ring of
    // three, and the one after it a ring of two, B and A.
    b.setProperty("linkedControl1", 1, "LinkC");
    c.setProperty("linkedControl2", 1, "LinkA"); // A, B, C and back to A
    b.setProperty("linkedControl2", 1, "LinkA");
    EXPECT_NE(log.text().find("LinkC wants linkedControl2 LinkA, which passes its gestures back "
                              "to it: not linked"),
              std::string::npos);
    // A refused line leaves its slot empty, while the first slot of B, set earlier, is kept.
    EXPECT_EQ(c.getLinked(1), nullptr);
    EXPECT_EQ(b.getLinked(1), nullptr);
    EXPECT_EQ(b.getLinked(0), &c) << "a chain without a ring stays";

    // The centre of LinkB. It passes the hover and the press on to LinkC, where the chain ends
    // because C has nothing linked.
    AM_Point press{354, 24};
    viewMan->handleMouseHover(press);
    viewMan->handleMouseDown(press, 0);
    viewMan->handleMouseUp(press);
    // The centre of LinkA, which reaches both the knob and the chain behind LinkB. Ten pixels up
    // are 5 units, so Cutoff ends at 55.
    press = {314, 24};
    viewMan->handleMouseHover(press);
    viewMan->handleMouseDown(press, 0);
    viewMan->handleMouseDrag({314, 14});
    viewMan->handleMouseUp({314, 14});
    EXPECT_FLOAT_EQ(provider.value(cutoff), 55.0f) << "10 pixels up";
}

// The link's MIDI-learn and lock entries over the parameters of the
// controls it links.
class LinkMenus : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        const int32_t module = provider.addModule("Osc1");
        cutoff = id(provider.addParameter(module, "Cutoff", AM_ParamType::kFloat, 0, 100, 50));
        volume = id(provider.addParameter(module, "Vol", AM_ParamType::kFloat, 0, 100, 50));
        octaveA = id(provider.addParameter(module, "OctA", AM_ParamType::kInteger, 0, 4, 0));
        octaveB = id(provider.addParameter(module, "OctB", AM_ParamType::kInteger, 0, 4, 0));
        // Opened last, when all four parameters are in the provider.
        openMenus();
    }
    // Reads the flag from the provider at each call, so it shows the engine's state after a
    // choice, an undo or a redo, not the menu's tick.
    bool locked(int32_t parameter)
    {
        return (provider.getParamInfo(parameter, false)->flags & AM_ParamFlag::kLocked) != 0;
    }
    // Button 2 at the centre of a link placed at {300, 10, 28, 28}; the tests that call this have
    // to put their link there.
    void rightClickLink()
    {
        AM_Point at{314, 24};
        viewMan->handleMouseDown(at, 2);
        viewMan->handleMouseUp(at);
    }
    int32_t cutoff = 0, volume = 0, octaveA = 0, octaveB = 0;
};

// Choosing "Lock" locks (and, ticked, unlocks) each parameter it was
// offered for, a slider's as a knob's.
TEST_F(LinkMenus, TheLockEntryLocksAndUnlocksEveryLinkedParameterItOffers)
{
    auto& knob = bound<AM_View_Knob>(cutoff, {100, 100, 48, 48});
    auto& slider = bound<AM_View_Slider>(volume, {200, 100, 24, 103});
    auto& link = add<AM_View_ControlLink>({300, 10, 28, 28});
    link.setEditMode(false);
    // The second pair links the slider alone. The knob is still in the pane, and its parameter
    // must then stay unlocked through every step.
    for (auto [first, second] :
         {std::pair<AM_ViewControl*, AM_ViewControl*>{&knob, &slider}, {&slider, nullptr}})
    {
        link.setLinked(first, second);
        // The entry reads "Lock" while the parameters are free and "Locked" once they are locked.
        // The rounds depend on their order: the first leaves them locked, which the second needs
        // to find its entry.
        for (const bool lock : {true, false})
        {
            // The menu is opened anew in each round, because the entry's text follows the lock
            // state.
            rightClickLink();
            const AM_MenuEntry* entry = menus().entry(lock ? "Lock" : "Locked");
            ASSERT_NE(entry, nullptr) << lock;
            choose(link, AM_MenuType_ControlMenu, entry);
            EXPECT_EQ(locked(volume), lock) << "the slider's parameter";
            if (second)
            {
                EXPECT_EQ(locked(cutoff), lock) << "the knob's parameter";
            }
            // One step of the history for both.
            viewMan->undo();
            EXPECT_EQ(locked(volume), !lock) << "undone";
            // Without a second control Cutoff is expected to be false, not the opposite of lock,
            // since the link does not reach it.
            EXPECT_EQ(locked(cutoff), second ? !lock : false) << "undone";
            // The redo also sets up what follows: it leaves the state that the next round starts
            // from.
            viewMan->redo();
            EXPECT_EQ(locked(volume), lock) << "redone";
            EXPECT_EQ(locked(cutoff), second ? lock : false) << "redone";
        }
    }
}

// Two linked rotary switches: the link's menu offers learning, unlearning
// and locking their parameters, as it does for knobs.
TEST_F(LinkMenus, LinkedRotarySwitchesAreOfferedForLearningAndLocking)
{
    auto& first = bound<AM_View_KnobInt>(octaveA, {100, 100, 28, 28});
    auto& second = bound<AM_View_KnobInt>(octaveB, {200, 100, 28, 28});
    auto& link = add<AM_View_ControlLink>({300, 10, 28, 28});
    link.setEditMode(false);
    link.setLinked(&first, &second);
    rightClickLink();
    ASSERT_EQ(menus().shown.size(), 1u);
    std::vector<std::pair<std::string, int32_t>> learning;
    // The low 16 bits of a command tell its kind; 26 and 27 are the learn and unlearn entries.
    // Their data is the ParamInfo they act on, and the cast is made for these two kinds alone.
    for (const AM_MenuEntry* e : menus().entries())
        if ((e->command & 0xFFFF) == 26 || (e->command & 0xFFFF) == 27)
            learning.emplace_back(
                e->text,
                static_cast<int32_t>(reinterpret_cast<const ParamInfo*>(e->data)->ParamID));
    // The entries come control by control, both for the first switch and then both for the second,
    // each carrying the ID of its own parameter.
    EXPECT_EQ(learning,
              (std::vector<std::pair<std::string, int32_t>>{
                  {"OctA", octaveA}, {"OctA", octaveA}, {"OctB", octaveB}, {"OctB", octaveB}}))
        << "learn and unlearn for each switch";
    const AM_MenuEntry* lock = menus().entry("Lock");
    ASSERT_NE(lock, nullptr);
    // One entry serves both switches, so a single choice must lock the two parameters.
    choose(link, AM_MenuType_ControlMenu, lock);
    EXPECT_TRUE(locked(octaveA));
    EXPECT_TRUE(locked(octaveB));
}

} // namespace
