// The modulation assigner over a fake engine with matrix modules: its
// source found by name, the routings it shows through message 29 and its
// routing signature, the matrix slot a drop takes, a drop by the mouse onto
// a knob with its undo record, the refusals (no free slot, an unknown
// source), hiding the spots, the client limit, the removal and skin-editor
// menus, its script lines and its drawing.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/Controls/AM_View_ModAssigner.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/MenuViewMan.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::MenuViewMan;

// The flag bit SetUp puts on Cutoff and Pitch but not on Bypass.
constexpr uint32_t kModulationDestination = 0x8;

// The rig holds two matrix modules of two rows each, three source names (none 0, LFO 1 1, Env 2
// 2), a knob on Osc1's Cutoff and an assigner for LFO 1. The tests aim the mouse by fixed
// coordinates: the assigner covers x 10 to 74 and y 10 to 22, the knob 100 to 148 both ways with
// its middle at (124, 124). Moving either control means changing those points too.
class ModAssigners : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        const int32_t osc = provider.addModule("Osc1");
        provider.addParameter(osc, "Bypass", AM_ParamType::kInteger, 0, 1, 0);
        ParamInfo& cutoffInfo =
            provider.addParameter(osc, "Cutoff", AM_ParamType::kFloat, 0, 100, 50, "Cutoff");
        cutoffInfo.flags |= kModulationDestination;
        cutoff = static_cast<int32_t>(cutoffInfo.ParamID);
        ParamInfo& pitchInfo =
            provider.addParameter(osc, "Pitch", AM_ParamType::kFloat, -24, 24, 0, "Pitch");
        pitchInfo.flags |= kModulationDestination;
        pitch = static_cast<int32_t>(pitchInfo.ParamID);
        provider.addMatrix("MM1", 2);
        provider.addMatrix("MM2", 2);
        provider.setSourceNames({"none", "LFO 1", "Env 2"});
        open<MenuViewMan>();
        // Rows nobody uses: every destination free.
        for (const char* module : {"MM1", "MM2"})
            for (const char* dest : {"Dest1", "Dest2"})
                provider.setValue(module, dest, -1);
        knob = &add<AM_View_Knob>({100, 100, 48, 48});
        knob->setEditMode(false);
        knob->connectParameterPort(0, provider.getParamInfo(cutoff, false));
        assigner = &add<AM_View_ModAssigner>({10, 10, 64, 12});
        assigner->setEditMode(false);
        assigner->setModSource("LFO 1");
    }
    MenuViewMan& menus() { return static_cast<MenuViewMan&>(*viewMan); }
    // A press at the middle of the assigner.
    bool press()
    {
        AM_Point at{42, 16};
        return viewMan->handleMouseDown(at, 0);
    }
    float value(const char* module, const char* name) { return provider.value(module, name); }
    // Routes LFO 1 to a destination of MM1 by hand.
    void routeByHand(const char* module, const char* dest, int32_t destination)
    {
        // 1 is the place of "LFO 1" in the source names set by SetUp. Via, the depths and the
        // module's other row stay as they were, and nothing tells the assigner, so a test has to
        // call refresh() or timer() before the routing shows.
        provider.setValue(module, "Source", 1);
        provider.setValue(module, dest, static_cast<float>(destination));
    }

    int32_t cutoff = 0;
    int32_t pitch = 0;
    AM_View_Knob* knob = nullptr;
    AM_View_ModAssigner* assigner = nullptr;
};

// Follows one cached index through changes of the name list: a result of 0 is not kept, a result
// above 0 is, and setting the property drops it.
TEST_F(ModAssigners, TheSourceIndexIsSearchedAgainWhileItIsZero)
{
    assigner->setModSource("Later");
    EXPECT_EQ(assigner->sourceIndex(), 0);
    provider.setSourceNames({"none", "LFO 1", "Env 2", "Later"});
    EXPECT_EQ(assigner->sourceIndex(), 3) << "0 counts as unknown";
    // "Later" now stands at place 1, so the 3 expected next can come from nothing but the kept
    // index.
    provider.setSourceNames({"none", "Later"});
    EXPECT_EQ(assigner->sourceIndex(), 3) << "a found index is kept";
    // "Env 2" is missing from the two-name list, so a fresh search gives 0. A kept index would
    // still answer 3.
    assigner->setProperty("ModSource", 0, "Env 2");
    EXPECT_STREQ(assigner->getModSource(), "Env 2");
    EXPECT_EQ(assigner->sourceIndex(), 0) << "read from a script, it is looked up again";
}

TEST_F(ModAssigners, RefreshLetsEveryClientGoThenShowsEachRouting)
{
    // The probe listens on the same pane as the knob and records the display messages as pairs of
    // parameter ID and depth parameter, in the order they arrive.
    auto& probe = add<qxr_test::MessageProbe<AM_ViewMsg::kModulationDisplay>>({});
    routeByHand("MM1", "Dest1", cutoff);
    routeByHand("MM2", "Dest2", pitch);
    // routeByHand has just given MM2 to LFO 1. Changing the source back leaves a valid destination
    // in Dest2, so the source alone decides that this row is not shown.
    provider.setValue("MM2", "Source", 2); // Env 2's
    LogCapture log;
    assigner->refresh();
    ParamInfo* depth = provider.findParameter("MM1", "Depth1");
    // The pair of -1 and null releases the clients and has to come first; sent after the routing
    // it would detach the knob again. MM2's row adds no third message, and MM1's free Dest2 adds
    // none either.
    const std::vector<std::pair<int32_t, void*>> expected = {{-1, nullptr}, {cutoff, depth}};
    EXPECT_EQ(probe.heard, expected);
    EXPECT_TRUE(assigner->isActive());
    EXPECT_TRUE(log.contains("sending LFO 1 to Depth1"));
    EXPECT_EQ(knob->getDepthParameter(), depth) << "the knob of the destination shows it";
    EXPECT_EQ(assigner->getClientCount(), 1u);
}

// The signature lets timer() find routing changes by comparing one number. It is 0 while no module
// serves the source, and otherwise folds in both destinations of the serving modules, in module
// order.
TEST_F(ModAssigners, TheSignatureHashesTheDestinationsOfTheSource)
{
    EXPECT_EQ(assigner->routingSignature(), 0);
    routeByHand("MM1", "Dest1", cutoff);
    routeByHand("MM2", "Dest1", pitch);
    provider.setValue("MM2", "Dest2", 7);
    // The sum is done in uint32_t so that it wraps instead of overflowing. MM1 gives cutoff and
    // its free Dest2, where -1 becomes 0xffffffff and so takes 1 off the sum; MM2 gives pitch and
    // 7. Since h is multiplied before a module is added, swapping the two modules would give
    // another value.
    uint32_t h = 0;
    h = h * 0x79e460e9u + static_cast<uint32_t>(cutoff) * 0xf7153u + static_cast<uint32_t>(-1);
    h = h * 0x79e460e9u + static_cast<uint32_t>(pitch) * 0xf7153u + 7u;
    EXPECT_EQ(assigner->routingSignature(), static_cast<int32_t>(h));
    // The tick notices a change made elsewhere and shows it.
    assigner->refresh();
    // Nothing has changed since refresh(), so this tick has to leave the knob attached.
    assigner->timer();
    ASSERT_NE(knob->getDepthParameter(), nullptr);
    // The value goes straight into the provider without a message, so the signature compared in
    // timer() is what reveals it. No control shows Pitch, and the knob on Cutoff is let go.
    provider.setValue("MM1", "Dest1", static_cast<float>(pitch));
    assigner->timer();
    EXPECT_EQ(knob->getDepthParameter(), nullptr) << "the cutoff is not modulated any more";
    provider.setValue("MM1", "Dest1", static_cast<float>(cutoff));
    assigner->timer();
    EXPECT_EQ(knob->getDepthParameter(), provider.findParameter("MM1", "Depth1"));
}

// findMatrixSlot() does more than search: it writes the source into the module it picks, clears
// the depth of the row and returns the Dest parameter, leaving the destination itself to the
// caller. A module already serving the source without a via is preferred, even behind another one;
// after that comes the first free module.
TEST_F(ModAssigners, TheSlotIsAModuleServingTheSourceElseTheFirstFreeOne)
{
    struct Case
    {
        const char* what;
        float mm1Source, mm1Via, mm1Dest1, mm1Dest2, mm2Source;
        const char* slot; // the module and Dest field taken
    };
    // The numbers are MM1's Source, Via, Dest1 and Dest2, then MM2's Source. In the second case
    // MM1 has source 1, via 0, Dest1 on 5 and Dest2 free at -1, so the answer is MM1:Dest2. In the
    // last case source 0 makes MM1 free although its rows hold 5 and 6. That case must stay last,
    // because the checks after the loop read what it left behind.
    const Case cases[] = {
        {"MM2 serves LFO 1 with a free Dest1", 2, 0, 5, 5, 1, "MM2:Dest1"},
        {"MM1 serves it, Dest1 busy, Dest2 free", 1, 0, 5, -1, 0, "MM1:Dest2"},
        {"MM1 serves it through a via", 1, 2, 5, -1, 0, "MM2:Dest1"},
        {"MM1 is busy with another source", 2, 0, 5, 6, 0, "MM2:Dest1"},
        {"MM1 has source 0", 0, 0, 5, 6, 0, "MM1:Dest1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        provider.setValue("MM1", "Source", c.mm1Source);
        provider.setValue("MM1", "Via", c.mm1Via);
        provider.setValue("MM1", "Dest1", c.mm1Dest1);
        provider.setValue("MM1", "Dest2", c.mm1Dest2);
        // The depths start at 30, so a 0 found afterwards was written by the call.
        provider.setValue("MM1", "Depth1", 30);
        provider.setValue("MM1", "Depth2", 30);
        provider.setValue("MM2", "Source", c.mm2Source);
        provider.setValue("MM2", "Dest1", -1);
        provider.setValue("MM2", "Dest2", -1);
        provider.setValue("MM2", "Depth1", 30);
        const ParamInfo* slot = assigner->findMatrixSlot();
        ASSERT_NE(slot, nullptr);
        const std::string module = provider.getModuleInfo(slot->moduleIndex)->shortName;
        EXPECT_EQ(module + ":" + slot->shortName, c.slot);
        // Character 4 of "Dest1" is the row number, which gives "Depth1", the depth belonging to
        // the same row.
        const std::string depth = std::string("Depth") + slot->shortName[4];
        EXPECT_EQ(value(module.c_str(), depth.c_str()), 0.0f) << "its depth starts at 0";
        EXPECT_EQ(value(module.c_str(), "Source"), 1.0f) << "the module serves the source";
    }
    // A module made ready: Via 0, both destinations -1, both depths 0.
    EXPECT_EQ(value("MM1", "Dest1"), -1.0f);
    EXPECT_EQ(value("MM1", "Dest2"), -1.0f);
    EXPECT_EQ(value("MM1", "Depth2"), 0.0f);
    EXPECT_EQ(value("MM1", "Via"), 0.0f);
}

// With both modules serving Env 2 and both rows of each taken, there is no slot for LFO 1.
TEST_F(ModAssigners, NoFreeSlotIsLoggedAndChangesNothing)
{
    for (const char* module : {"MM1", "MM2"})
    {
        provider.setValue(module, "Source", 2);
        provider.setValue(module, "Dest1", 5);
        provider.setValue(module, "Dest2", 6);
    }
    LogCapture log;
    press();
    viewMan->handleMouseDrag({124, 124});
    // The knob counts as a drop target during the drag even though the matrix is full. The search
    // for a slot, and with it the refusal, comes when the button is let go.
    EXPECT_EQ(assigner->getDropTarget(), knob);
    viewMan->handleMouseUp({124, 124});
    EXPECT_TRUE(log.contains("not free"));
    EXPECT_TRUE(log.contains("MatrixTarget is nullptr :-("));
    EXPECT_EQ(value("MM1", "Dest1"), 5.0f);
    EXPECT_EQ(value("MM2", "Source"), 2.0f);
    EXPECT_FALSE(viewMan->canUndo());
}

// Runs the whole gesture: press, drag over empty pane, drag onto the knob, release. The release
// finds the slot, sets its destination, records the undo and refreshes the display.
TEST_F(ModAssigners, ADropOntoAKnobRoutesTheSourceWithOneUndoRecord)
{
    LogCapture log;
    EXPECT_TRUE(press());
    // This point lies right of the assigner and short of the knob, which begins at 100, so there
    // is no target yet.
    viewMan->handleMouseDrag({80, 60});
    EXPECT_EQ(assigner->getDropTarget(), nullptr);
    viewMan->handleMouseDrag({124, 124});
    EXPECT_EQ(assigner->getDropTarget(), knob);
    const AM_Rect& area = assigner->getDragArea();
    EXPECT_LE(area.x, 10.0f) << "the area covers the field";
    // The knob ends at 100 + 48 = 148, so the area must reach at least 3 units past it to take in
    // the frame.
    EXPECT_GE(area.x + area.w, 151.0f) << "and the knob's frame";
    viewMan->handleMouseUp({124, 124});
    EXPECT_TRUE(log.contains("setting up Matrix for LFO 1 on Osc1:Cutoff"));
    EXPECT_EQ(value("MM1", "Source"), 1.0f);
    EXPECT_EQ(value("MM1", "Dest1"), static_cast<float>(cutoff));
    EXPECT_EQ(value("MM1", "Via"), 0.0f);
    EXPECT_EQ(value("MM1", "Depth1"), 0.0f);
    ASSERT_NE(viewMan->getUndoHistory(), nullptr);
    EXPECT_STREQ(viewMan->getUndoHistory()->getName(), "Change Modulation Dest");
    EXPECT_EQ(knob->getDepthParameter(), provider.findParameter("MM1", "Depth1"))
        << "the refresh after the drop shows the new routing";
    // A second drop on the same destination takes the second field.
    press();
    // MM1 now serves LFO 1 with Via 0 and a free Dest2, so it is preferred over the untouched MM2.
    // That Dest1 already aims at the same parameter does not stop the drop.
    viewMan->handleMouseDrag({124, 124});
    viewMan->handleMouseUp({124, 124});
    EXPECT_EQ(value("MM1", "Dest2"), static_cast<float>(cutoff));
    viewMan->undo();
    EXPECT_EQ(value("MM1", "Dest2"), -1.0f);
}

// The drop readies its slot before it sets the destination: undo gives the
// slot back whole (a row the user had begun in the slot, a depth left
// beside a free field), and redo routes the source again.
TEST_F(ModAssigners, UndoOfADropGivesTheWholeSlotBackAndRedoRoutesAgain)
{
    struct Case
    {
        const char* what;
        float source, via, dest1, depth1, dest2, depth2;
        const char* field; // the field the drop takes
    };
    const float aimedAtPitch = static_cast<float>(pitch);
    // In the first case the module is made ready from scratch: Via 2 becomes 0, Dest1 goes from
    // pitch to cutoff, Depth1 from 40 to 0, Dest2 from 0 to -1 and Depth2 from 25 to 0. In the
    // second the module is already in use, and the drop takes Dest2 and sets its depth from 25 to
    // 0.
    const Case cases[] = {
        {"a row begun in MM1 without a source", 0, 2, aimedAtPitch, 40, 0, 25, "Dest1"},
        {"MM1 serves LFO 1 and its Dest2 is free", 1, 0, aimedAtPitch, 40, -1, 25, "Dest2"},
    };
    // The order has to match that of the before array, since both are read with the same index.
    const char* const fields[] = {"Source", "Via", "Dest1", "Depth1", "Dest2", "Depth2"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const float before[] = {c.source, c.via, c.dest1, c.depth1, c.dest2, c.depth2};
        for (size_t i = 0; i < std::size(fields); ++i)
            provider.setValue("MM1", fields[i], before[i]);
        press();
        viewMan->handleMouseDrag({124, 124});
        viewMan->handleMouseUp({124, 124});
        ASSERT_EQ(value("MM1", c.field), static_cast<float>(cutoff));
        ASSERT_STREQ(viewMan->getUndoHistory()->getName(), "Change Modulation Dest");
        // The state after the drop is read back from the engine, so redo is compared with what the
        // drop really did.
        std::vector<float> routed;
        for (const char* field : fields)
            routed.push_back(value("MM1", field));

        // One undo step has to bring back all six fields, not just the destination the record is
        // named after.
        viewMan->undo();
        for (size_t i = 0; i < std::size(fields); ++i)
            EXPECT_EQ(value("MM1", fields[i]), before[i]) << fields[i] << " after undo";
        viewMan->redo();
        for (size_t i = 0; i < std::size(fields); ++i)
            EXPECT_EQ(value("MM1", fields[i]), routed[i]) << fields[i] << " after redo";
    }
}

TEST_F(ModAssigners, AMoveOfTheFieldIsUndoneToItsBoundsNotToItsDragArea)
{
    // After a drag the assigner reports the beam's area as its bounds.
    press();
    viewMan->handleMouseDrag({124, 124});
    viewMan->handleMouseUp({124, 124});
    // A copy, because getRect() points at bounds that the move is about to change.
    const AM_Rect before = *assigner->getRect();
    // The record notes the bounds when it is built and again at end(), which answers true here
    // because the field has moved. It must therefore be created before moveBy().
    AM_ViewControl_BoundsUndo record(assigner, "move", false);
    assigner->moveBy(30, 5, false, false);
    EXPECT_TRUE(record.end());
    record.undo();
    EXPECT_TRUE(*assigner->getRect() == before);
    record.redo();
    EXPECT_EQ(assigner->getRect()->x, before.x + 30);
}

TEST_F(ModAssigners, AnUnknownSourceRoutesNothingAndTintsTheField)
{
    assigner->setModSource("Nowhere");
    LogCapture log;
    press();
    viewMan->handleMouseDrag({124, 124});
    viewMan->handleMouseUp({124, 124});
    EXPECT_TRUE(log.contains("no modulation source called 'Nowhere'"));
    // Both are the values the matrix had before the drop.
    EXPECT_EQ(value("MM1", "Source"), 0.0f);
    EXPECT_EQ(value("MM1", "Dest1"), -1.0f);

    // The tint is 0xff800080, read as red, green, blue, alpha, and the pixels are premultiplied:
    // red 0xff at alpha 0x80 gives 0x80, green 0x80 gives 0x40. In the pixel, index 1 is green, 2
    // red and 3 alpha; the tolerance of 2 allows for rounding.
    qxr_test::TestContext context(100, 40);
    assigner->draw(&context);
    const std::vector<int> pixel = context.at(40, 16);
    EXPECT_NEAR(pixel[2], 0x80, 2) << "0xff800080 over nothing: half of red";
    EXPECT_NEAR(pixel[1], 0x40, 2);
    EXPECT_EQ(pixel[3], 0x80);
    assigner->setModSource("LFO 1");
    qxr_test::TestContext known(100, 40);
    assigner->draw(&known);
    // With a known source the same point keeps alpha 0: no tint is drawn there.
    EXPECT_EQ(known.at(40, 16)[3], 0);
}

// An unknown source reads as index 0, "none": dropped on a selector it
// would clear the source the selector has.
TEST_F(ModAssigners, ASelectorKeepsItsSourceUnderAnUnknownOneAndUndoesAKnownOne)
{
    ParamInfo& selectorInfo = provider.addParameter(provider.addModule("Env1"), "Src",
                                                    AM_ParamType::kInteger, 0, 2, 0, "Source");
    // This flag marks the parameter as one whose value is a source index, so a drop writes the
    // source into it instead of routing through the matrix.
    selectorInfo.flags |= AM_ParamFlag::kModSource;
    const auto selector = static_cast<int32_t>(selectorInfo.ParamID);
    // The product's source boxes are displays.
    auto& box = add<AM_View_Display>({200, 100, 48, 48});
    box.setEditMode(false);
    box.connectParameterPort(AM_View_Display::kValuePort, &selectorInfo);
    provider.setValue(selector, 2);
    // (224, 124) is the middle of the box, which starts at (200, 100) and is 48 wide and high.
    const auto dropOnTheBox = [&](const char* source)
    {
        assigner->setModSource(source);
        press();
        viewMan->handleMouseDrag({224, 124});
        viewMan->handleMouseUp({224, 124});
    };
    // The selector starts at 2, so writing the unknown source's index 0 would show up as a change.
    dropOnTheBox("Nowhere");
    EXPECT_EQ(provider.value(selector), 2.0f);
    dropOnTheBox("LFO 1");
    EXPECT_EQ(provider.value(selector), 1.0f) << "a known source is dropped";
    viewMan->undo();
    EXPECT_EQ(provider.value(selector), 2.0f) << "and undone";
}

TEST_F(ModAssigners, APressOnTheRootViewHidesTheSpots)
{
    routeByHand("MM1", "Dest1", cutoff);
    assigner->refresh();
    ASSERT_NE(knob->getDepthParameter(), nullptr);
    pane->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kRootPressed, 0, nullptr);
    EXPECT_FALSE(assigner->isActive());
    EXPECT_EQ(knob->getDepthParameter(), nullptr);
    // Another assigner taking over makes this one inactive.
    assigner->refresh();
    // The second assigner sits on the same pane, and its refresh() is enough to switch the first
    // one off; the test makes no call on the first in between.
    auto& other = add<AM_View_ModAssigner>({10, 30, 64, 12});
    other.setModSource("Env 2");
    other.refresh();
    EXPECT_FALSE(assigner->isActive());
    EXPECT_TRUE(other.isActive());
    // A source that asks to be shown makes its assigner active again.
    pane->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kModulationDisplay, 1, nullptr);
    EXPECT_TRUE(assigner->isActive());
}

// The rig's knob and the 101 added here all show Cutoff, which makes 102 controls for one routing.
// The list of polled clients stops at 100, while attaching a control does not depend on a place in
// it.
TEST_F(ModAssigners, MoreThanAHundredClientsStayAttachedButAreNotPolled)
{
    routeByHand("MM1", "Dest1", cutoff);
    std::vector<AM_View_Knob*> knobs;
    for (int i = 0; i < 101; ++i)
    {
        knobs.push_back(&add<AM_View_Knob>({200, 10, 48, 48}));
        knobs.back()->connectParameterPort(0, provider.getParamInfo(cutoff, false));
    }
    assigner->refresh();
    EXPECT_EQ(assigner->getClientCount(), 100u);
    EXPECT_NE(knobs.back()->getDepthParameter(), nullptr) << "attached all the same";
    LogCapture log;
    assigner->timer();
    EXPECT_FALSE(log.contains("checkMC_ModValueUpdate /w nullptr"));
    // A client that goes is not polled any more.
    knobs.front()->unlink();
    delete knobs.front();
    assigner->timer();

    // An assigner that goes lets its clients go first.
    assigner->unlink();
    delete assigner;
    // The fixture's pointer would otherwise dangle. The knobs outlive the assigner, so one of them
    // can show that its depth parameter was taken away.
    assigner = nullptr;
    EXPECT_EQ(knobs.back()->getDepthParameter(), nullptr);
}

TEST_F(ModAssigners, TheRightClickMenuRemovesARouting)
{
    routeByHand("MM1", "Dest1", cutoff);
    provider.setValue("MM1", "Depth1", 40);
    // The choice is queued before the click because the menu is answered while mouseDown() runs.
    // The label names the destination first, then the matrix module and row.
    menus().choices.push_back("Osc1 Cutoff (MM1:1)");
    EXPECT_FALSE(assigner->mouseDown({20, 16}, 2));
    EXPECT_TRUE(menus().lastMenu().has("remove modulation"));
    // Clearing by the menu writes the parameter's default 0, not the -1 that marks a free
    // destination elsewhere in these tests.
    EXPECT_EQ(value("MM1", "Dest1"), 0.0f) << "the row is cleared to its defaults";
    EXPECT_EQ(value("MM1", "Depth1"), 0.0f);
    // Nothing to remove: no submenu.
    menus().choices.clear();
    assigner->mouseDown({20, 16}, 2);
    EXPECT_FALSE(menus().lastMenu().has("remove modulation"));
}

TEST_F(ModAssigners, TheSkinEditorMenuChoosesTheSourceAndTheText)
{
    menus().choices.push_back("Env 2");
    assigner->buildContextMenu({}, true);
    // The record describes the menu as it was shown, so LFO 1 is still ticked in it although the
    // choice has already made Env 2 the source.
    const MenuViewMan::Shown& menu = menus().lastMenu();
    EXPECT_EQ(menu.context, AM_MenuType_EditMenu);
    // Both entries carry 0x20000; the ticked one has 0x40000 as well.
    EXPECT_EQ(menu.flagsOf("LFO 1") & 0x60000u, 0x60000u) << "the current source is ticked";
    EXPECT_EQ(menu.flagsOf("none") & 0x60000u, 0x20000u);
    EXPECT_TRUE(menu.has("Font Size"));
    EXPECT_STREQ(assigner->getModSource(), "Env 2");
    menus().choices.push_back("Display Text");
    assigner->buildContextMenu({}, true);
    // Choosing the entry opens the text input on the assigner, limited to 32 characters.
    EXPECT_EQ(viewMan->getTextInputTarget(), assigner);
    EXPECT_EQ(viewMan->getTextInputMaxLength(), 32u);
}

TEST_F(ModAssigners, ScriptLinesWriteTheSourceAndTheProperties)
{
    std::string lines;
    assigner->outputControl(&lines);
    const std::string expected = std::string("\nPROPERTY control='") + assigner->getName() +
                                 "' name='ModSource' id='0' value='LFO 1'";
    EXPECT_NE(lines.find(expected), std::string::npos) << lines;
    assigner->setModSource("");
    lines.clear();
    assigner->outputControl(&lines);
    EXPECT_EQ(lines.find("ModSource"), std::string::npos);
    AM_View_Property records[iView_PropertyInterface::kMaxDescriptors];
    // The font control's descriptors come first and the assigner's own three last, which is why
    // they are counted back from the end.
    const int32_t count = assigner->getPropertyDescriptors(records);
    ASSERT_EQ(count, AM_FontControl::kPropertyCount + AM_View_ModAssigner::kPropertyCount);
    EXPECT_STREQ(records[count - 3].name, "Display Text");
    EXPECT_EQ(records[count - 3].type, AM_PropertyType::kText);
    EXPECT_STREQ(records[count - 2].name, "mouseOverAlign");
    EXPECT_EQ(records[count - 2].type, AM_PropertyType::kInteger);
    EXPECT_STREQ(records[count - 1].name, "showMatrix");
    EXPECT_EQ(records[count - 1].type, AM_PropertyType::kYesNo);
    assigner->setProperty("Display Text", 0, "LFO");
    lines.clear();
    assigner->outputProperties(&lines);
    EXPECT_NE(lines.find("name='Display Text' id='0' value='LFO'"), std::string::npos) << lines;
    assigner->setProperty("showMatrix", 0, "no");
    EXPECT_FALSE(assigner->showsMatrix());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_NE(std::string(assigner->getName()).rfind("ModAssigner ", 0), std::string::npos);
    EXPECT_EQ(assigner->getColour(AM_View_ModAssigner::kText), viewMan->findColour("black"));
}

TEST_F(ModAssigners, APictureOfTheBeamOntoAKnob)
{
    // The button stays down until the picture is checked, because the beam belongs to the drag in
    // progress. The overlay is painted after the tree so that it lies on top of the controls.
    press();
    viewMan->handleMouseDrag({124, 124});
    AM_AGG_Context context(240, 180);
    context.setFontFolder(fonts.path);
    assigner->setProperty("Display Text", 0, "LFO 1");
    pane->paintTree(&context, {0, 0, 240, 180}, true, true, false);
    assigner->paintOverlay(&context, {0, 0, 240, 180});
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/mod_assigner_beam.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    context.setFontFolder("");
    // Counts the pixels with any alpha in the left 28 by 12 of the field. A pixel takes 4 bytes
    // and its alpha is the last of them.
    int inked = 0;
    for (int y = 10; y < 22; ++y)
        for (int x = 10; x < 38; ++x)
            inked +=
                context.getPixels()[(static_cast<size_t>(y) * context.getStride() + x) * 4 + 3] > 0
                    ? 1
                    : 0;
    EXPECT_GT(inked, 20) << "the field's text";
    // The beam's middle is orange (the colour without a ModColour slot).
    const uint8_t* middle =
        context.getPixels() + (static_cast<size_t>(70) * context.getStride() + 83) * 4;
    EXPECT_GT(middle[2], 0xC0);
    EXPECT_GT(middle[3], 0xC0);
    viewMan->handleMouseUp({124, 124});
}

} // namespace
