// The modulation client on a knob over a fake engine with a matrix module:
// attaching and withdrawing the depth parameter (message 29), the spot's
// geometry, its drag, wheel and reset, the "remove modulation" menu, and
// drawn knobs with the spot and the arc.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/Controls/FakeAssigner.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;

using qxr_test::FakeAssigner;

// Sets up one knob on the Cutoff parameter, a three-row matrix module and a fake assigner, so that
// a test can play both sides of the modulation link. A test calls attach() to hand the knob the
// depth of row 1, then works the spot either on the knob directly or through the view manager, and
// reads the outcome back from the provider. The depth and the cutoff are separate parameters, so
// the tests check that work on one leaves the other alone.
class ModClients : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        const int32_t module = provider.addModule("Osc1");
        provider.addParameter(module, "Bypass", AM_ParamType::kInteger, 0, 1, 0);
        // The ID comes from the returned descriptor, so the tests don't depend on how many
        // parameters were registered before it.
        cutoff = static_cast<int32_t>(
            provider.addParameter(module, "Cutoff", AM_ParamType::kFloat, 0, 100, 50, "Cutoff")
                .ParamID);
        provider.addMatrix("MM1", 3);
        // The matrix's Source value is an index into this list: 2 shows as "Env2" in the removal
        // menu.
        provider.setSourceNames({"none", "LFO1", "Env2"});
        open();
        knob = &add<AM_View_Knob>({100, 100, 48, 48});
        knob->setEditMode(false);
        knob->connectParameterPort(0, provider.getParamInfo(cutoff, false));
        assigner = &add<FakeAssigner>({});
        depth = provider.findParameter("MM1", "Depth1");
    }
    // The first argument names the destination, the second carries the depth's descriptor. A
    // client takes the depth only if the destination is its own parameter. A null descriptor
    // withdraws it when sent with -1, but not when sent with another number.
    void attach() { assigner->sendMessage(AM_ViewKind::kControl, 29, cutoff, depth); }

    int32_t cutoff = 0;
    AM_View_Knob* knob = nullptr;
    FakeAssigner* assigner = nullptr;
    ParamInfo* depth = nullptr;
};

TEST_F(ModClients, Message29AttachesOnlyTheClientOfTheDestination)
{
    // Capturing starts before the first message because both the attaching and the withdrawing
    // line are looked for in it.
    LogCapture log;
    assigner->sendMessage(AM_ViewKind::kControl, 29, cutoff + 1, depth);
    EXPECT_EQ(knob->getDepthParameter(), nullptr);
    attach();
    EXPECT_EQ(knob->getDepthParameter(), depth);
    EXPECT_EQ(knob->getAssigner(), assigner);
    EXPECT_EQ(assigner->clients.size(), 1u);
    EXPECT_TRUE(log.contains(std::string("Knob ") + knob->getName() + " will now show Depth1"));
    assigner->sendMessage(AM_ViewKind::kControl, 29, cutoff + 1, depth);
    EXPECT_EQ(knob->getDepthParameter(), depth) << "another destination leaves it attached";
    assigner->sendMessage(AM_ViewKind::kControl, 29, 5, nullptr);
    EXPECT_EQ(knob->getDepthParameter(), depth) << "a source request is not for clients";
    // The ID argument is unsigned, so -1 travels as 0xFFFFFFFF; together with the null descriptor
    // it withdraws the depth.
    assigner->sendMessage(AM_ViewKind::kControl, 29, static_cast<uint32_t>(-1), nullptr);
    EXPECT_EQ(knob->getDepthParameter(), nullptr);
    EXPECT_TRUE(
        log.contains(std::string("Knob ") + knob->getName() + " will not show Depth1 anymore"));
}

TEST_F(ModClients, TheSpotSitsAtNinetyAndTenPercentAndItsAreaIsStrict)
{
    attach();
    // With the knob at 100, 100 and 48 pixels wide and high, the centre comes out at 143.2, 104.8,
    // near the upper right corner.
    const AM_Point c = knob->spotCentre();
    EXPECT_FLOAT_EQ(c.x, 100 + 48 * 0.9f);
    EXPECT_FLOAT_EQ(c.y, 100 + 48 * 0.1f);
    struct Case
    {
        float dx, dy;
        bool hit;
    };
    // Active radius 10: offsets are truncated, 10 × 10 is not below 100.
    const Case cases[] = {{9.9f, 0, true}, {10, 0, false},  {10.9f, 0, false}, {-9.9f, 0, true},
                          {6, 8, false},   {6, 7.9f, true}, {0, 0, true}};
    // 6, 8 gives 36 + 64 = 100 and misses, while 6, 7.9 is cut to 6, 7, giving 36 + 49 = 85, a
    // hit.
    for (const Case& k : cases)
        EXPECT_EQ(knob->isInMatrixSpot({c.x + k.dx, c.y + k.dy}), k.hit) << k.dx << " " << k.dy;
    // The point is at x 152.2 and the knob ends at 148, so the pane has to ask for the spot as
    // well as the bounds.
    EXPECT_EQ(pane->getControlInPoint({c.x + 9, c.y}, false, nullptr), knob)
        << "the active spot reaches out of the knob";
    // The flag is added to those already set. The depth stays attached, so it is the hiding alone
    // that turns the spot off.
    knob->setStateFlags(knob->getStateFlags() | AM_ControlState::kHidden);
    EXPECT_FALSE(knob->isSpotActive());
}

TEST_F(ModClients, DraggingTheSpotChangesTheDepthByPixelsOrHundredths)
{
    attach();
    const AM_Point c = knob->spotCentre();
    const int32_t d = static_cast<int32_t>(depth->ParamID);
    ASSERT_TRUE(knob->mouseDown(c, 0));
    // Upward means a smaller y and a greater depth, one unit per pixel. The second event is 50
    // pixels above the press and must give 50, not 20 + 50.
    knob->mouseDrag({c.x, c.y - 20}, 0);
    knob->mouseDrag({c.x, c.y - 50}, 0);
    knob->mouseUp({c.x, c.y - 50}, 0);
    EXPECT_FLOAT_EQ(provider.value(d), 50);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 50) << "the knob's own value stays";
    ASSERT_NE(viewMan->getPendingUndo(), nullptr);
    EXPECT_STREQ(viewMan->getPendingUndo()->getName(), "Change Mod Depth");
    // Closes the first drag's step, so the second drag doesn't run on in it.
    viewMan->endUndo();

    knob->mouseDown(c, 1);
    // With modifier 1 a pixel counts a hundredth: 50 pixels add 0.5 to the 50 left by the first
    // drag.
    knob->mouseDrag({c.x, c.y - 50}, 1);
    EXPECT_FLOAT_EQ(provider.value(d), 50.5f);
    // The release comes far from the spot and without the modifier, and must end the drag all the
    // same.
    knob->mouseUp({}, 0);
    EXPECT_FALSE(knob->isSpotDragging());
}

// However many drag events it took, one undo gives the depth of the press.
TEST_F(ModClients, UndoTakesASpotDragBackToTheDepthBeforeIt)
{
    attach();
    const AM_Point c = knob->spotCentre();
    const int32_t d = static_cast<int32_t>(depth->ParamID);
    // A start of 7 tells an undo to the depth at the press from a reset to the default, which is
    // 0.
    const float before = 7;
    provider.view_setParameter(d, &before);
    ASSERT_TRUE(knob->mouseDown(c, 0));
    // The events lie 10, 20 and 30 pixels above the press, so the depth ends at 7 + 30 = 37.
    for (const float up : {10.0f, 20.0f, 30.0f})
        knob->mouseDrag({c.x, c.y - up}, 0);
    knob->mouseUp({c.x, c.y - 30}, 0);
    viewMan->endUndo(); // as the view manager's release does
    ASSERT_FLOAT_EQ(provider.value(d), 37);
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(d), 7);
    viewMan->redo();
    EXPECT_FLOAT_EQ(provider.value(d), 37);
}

TEST_F(ModClients, TheWheelAndADoubleClickOnTheSpotWorkOnTheDepth)
{
    attach();
    const int32_t d = static_cast<int32_t>(depth->ParamID);
    const AM_Point c = knob->spotCentre();
    viewMan->handleMouseWheel(c, 0, 1);
    EXPECT_FLOAT_EQ(provider.value(d), 1);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 50);
    // The same modifier makes a notch a hundredth: 1 - 0.01 = 0.99.
    viewMan->handleMouseWheel(c, 1, -1);
    EXPECT_FLOAT_EQ(provider.value(d), 0.99f);
    viewMan->endOpenWheelGesture(); // as the press before the double click does
    knob->mouseDoubleClick(c, 0);
    EXPECT_FLOAT_EQ(provider.value(d), 0) << "the descriptor's default";
    ASSERT_NE(viewMan->getPendingUndo(), nullptr);
    EXPECT_STREQ(viewMan->getPendingUndo()->getName(), "Reset Parameter");
    viewMan->endUndo();
    // This is the knob's middle, 19.2 pixels from the spot's centre on both axes and so outside
    // its radius; the click concerns the cutoff.
    knob->mouseDoubleClick({124, 124}, 0);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 50);

    LogCapture log;
    assigner->sendMessage(AM_ViewKind::kControl, 29, static_cast<uint32_t>(-1), nullptr);
    // With the depth withdrawn, both calls have no parameter to work on and must log that instead
    // of reaching through the null pointer.
    knob->MC_adjustMatrixParameter(3);
    knob->checkMC_ModValueUpdate();
    EXPECT_TRUE(log.contains("AM_View_ModClient::MC_adjustMatrixParameter /w nullptr"));
    EXPECT_TRUE(log.contains("AM_View_ModClient::checkMC_ModValueUpdate /w nullptr"));
}

// A turn of the wheel on the spot is one step, as a turn on the knob is;
// a turn beside the spot after it is a step of its own.
TEST_F(ModClients, AWheelTurnOnTheSpotIsOneStepOfTheHistory)
{
    attach();
    const int32_t d = static_cast<int32_t>(depth->ParamID);
    const AM_Point c = knob->spotCentre();
    const float before = 7;
    provider.view_setParameter(d, &before);
    for (int32_t notch = 0; notch < 4; ++notch)
        viewMan->handleMouseWheel(c, 0, 1);
    ASSERT_FLOAT_EQ(provider.value(d), 11);
    // The pointer moves to the knob's middle with no explicit end of the wheel gesture between, so
    // the change of target alone must part the two steps.
    for (int32_t notch = 0; notch < 3; ++notch)
        viewMan->handleMouseWheel({124, 124}, 0, 1);
    ASSERT_FLOAT_EQ(provider.value(cutoff), 53);
    ASSERT_FLOAT_EQ(provider.value(d), 11);

    // The newest step goes first: three notches on the knob return together, 53 to 50, before the
    // spot's four, 11 to 7.
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(cutoff), 50);
    EXPECT_FLOAT_EQ(provider.value(d), 11);
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(d), 7) << "the whole turn on the spot";
    viewMan->redo();
    EXPECT_FLOAT_EQ(provider.value(d), 11);
    viewMan->redo();
    EXPECT_FLOAT_EQ(provider.value(cutoff), 53);
}

// A drag, a wheel turn or a double click on the spot changes the depth
// alone: the host hears no gesture of the knob's own parameter (in a touch
// mode it would write that parameter's automation over the touch), and the
// step is the depth's. A turn that goes on from the spot onto the knob
// frames the knob's part with its gesture.
TEST_F(ModClients, TheSpotsGesturesLeaveTheKnobsParameterUntouchedForTheHost)
{
    // The cutoff is published so that the empty gesture lists below carry weight; the end of the
    // test shows that this same parameter does report a begin and an end.
    provider.getParamInfo(cutoff, false)->flags |= AM_ParamFlag::kPublished;
    attach();
    const int32_t d = static_cast<int32_t>(depth->ParamID);
    AM_Point c = knob->spotCentre();
    struct Case
    {
        const char* what;
        std::function<void()> play;
        const char* step;
    };
    const Case cases[] = {
        {"a drag",
         [&]
         {
             // The press gets a copy, so c stays the spot's centre for the other cases.
             AM_Point at = c;
             viewMan->handleMouseDown(at, 0);
             viewMan->handleMouseDrag({c.x, c.y - 20});
             viewMan->handleMouseUp({c.x, c.y - 20});
         },
         "Change Mod Depth"},
        {"a wheel turn",
         [&]
         {
             for (int32_t notch = 0; notch < 3; ++notch)
                 viewMan->handleMouseWheel(c, 0, 1);
             // Closes the run of notches, so that its step is in the history when the loop looks
             // for it.
             viewMan->endOpenWheelGesture();
         },
         "Change Mod Depth"},
        {"a double click",
         [&]
         {
             AM_Point at = c;
             viewMan->handleMouseDown(at, 0);
             viewMan->handleMouseUp(c);
             viewMan->handleDoubleClick(c, 0);
             viewMan->endUndo();
         },
         "Reset Parameter"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        const float before = 7;
        // Each case starts from 7 and must leave it: the drag ends at 27, the wheel at 10, the
        // double click at 0. The gestures are cleared after this, so the set-up can't show up
        // among them.
        provider.view_setParameter(d, &before);
        provider.gestures.clear();
        k.play();
        EXPECT_NE(provider.value(d), before);
        EXPECT_FLOAT_EQ(provider.value(cutoff), 50);
        EXPECT_EQ(provider.gestures, std::vector<std::string>{});
        ASSERT_NE(viewMan->getUndoHistory(), nullptr);
        const AM_UndoObject* last = viewMan->getUndoHistory();
        // The records are chained with the newest at the end, so the walk stops at the step this
        // case has just made.
        while (last->getNextRecord())
            last = last->getNextRecord();
        EXPECT_STREQ(last->getName(), k.step);
    }

    provider.gestures.clear();
    viewMan->handleMouseWheel(c, 0, 1);
    viewMan->handleMouseWheel({124, 124}, 0, 1);
    viewMan->endOpenWheelGesture();
    EXPECT_FLOAT_EQ(provider.value(cutoff), 51);
    const std::string id = std::to_string(cutoff);
    // One pair only: the notch on the spot adds nothing, the one on the knob is framed.
    EXPECT_EQ(provider.gestures, (std::vector<std::string>{"begin " + id, "end " + id}));
}

TEST_F(ModClients, TheRemovalMenuListsTheRowsAimedAtTheParameterAndClearsThem)
{
    const ParamInfo* parameter = provider.getParamInfo(cutoff, false);
    EXPECT_EQ(knob->buildModulationMenu(parameter), nullptr) << "no rows, no section";
    provider.setValue("MM1", "Source", 2);
    // A destination holds the ID of the parameter it aims at. Row 2 is left out, so the menu must
    // skip it and still number the last row 3.
    for (const char* dest : {"Dest1", "Dest3"})
        provider.setValue("MM1", dest, static_cast<float>(cutoff));
    provider.setValue("MM1", "Depth3", 40);
    std::unique_ptr<AM_Menu::Menu> menu = knob->buildModulationMenu(parameter);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getCount(), 1u);
    // A plain pointer into the tree that menu owns, valid only as long as menu lives.
    auto* removal = dynamic_cast<AM_Menu::Menu*>(menu->getItems().front().get());
    ASSERT_NE(removal, nullptr);
    EXPECT_EQ(removal->getTitle(), "remove modulation");
    std::vector<std::string> titles;
    for (const auto& item : removal->getItems())
        titles.push_back(item->getTitle());
    EXPECT_EQ(titles, (std::vector<std::string>{"Env2 (MM1:1)", "Env2 (MM1:3)"}));
    auto* second = dynamic_cast<AM_Menu::Action*>(std::next(removal->getItems().begin())->get());
    ASSERT_NE(second, nullptr);
    uint32_t counter = 0;
    viewMan->beginMenu(nullptr, {}, 0);
    // Building comes before execute because the command of the second entry is read from the built
    // menu.
    menu->build(*viewMan, 0, 32, counter);
    ASSERT_TRUE(menu->execute(second->getCommand()));
    viewMan->endMenu();
    EXPECT_FLOAT_EQ(provider.value("MM1", "Dest3"), 0);
    EXPECT_FLOAT_EQ(provider.value("MM1", "Depth3"), 0);
    // Row 1 aims at the same parameter, and removing row 3 must not touch it.
    EXPECT_FLOAT_EQ(provider.value("MM1", "Dest1"), static_cast<float>(cutoff));
}

TEST_F(ModClients, TheSpotAndTheArcAreDrawnInTheAssignersColour)
{
    viewMan->addColour(new AM_Colour(viewMan.get(), "ModMatrixBeamOver", 0x00C0FFFF));
    assigner->modColour = viewMan->findColour("red");
    EXPECT_EQ(knob->spotColourA(), viewMan->findColour("ModMatrixBeamOver"))
        << "without an assigner the client's own colour";
    attach();
    EXPECT_EQ(knob->spotColourA(), viewMan->findColour("red"));
    EXPECT_EQ(knob->spotColourB(), viewMan->findColour("red")) << "no highlight: ModColour";
    // A depth of 40 gives the arc a length; the same 40 goes to arcPoints for the comparison
    // below.
    provider.setValue(static_cast<int32_t>(depth->ParamID), 40);
    qxr_test::RecordingContext context(200, 200);
    context.fill(0xFF202020);
    knob->draw(&context);
    knob->drawAfterChildren(&context);
    ASSERT_EQ(context.polylines.size(), 2u) << "the arc, wide then narrow";
    EXPECT_EQ(context.polylines[0].size(), knob->arcPoints(40).size());
    EXPECT_FALSE(context.polylineClosed[0]);
    const AM_Point c = knob->spotCentre();
    // The centre is cut to pixel 143, 104. The bytes read blue, green, red, alpha, so this is
    // opaque red, the assigner's colour.
    EXPECT_EQ(context.at(static_cast<int>(c.x), static_cast<int>(c.y)),
              (std::vector<int>{0, 0, 255, 255}));
    context.screenshot("knob_spot_and_arc");
}

} // namespace
