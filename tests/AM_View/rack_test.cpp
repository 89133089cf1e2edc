// The rack: stacking the children of the shown units, the shift and thumb
// once the content is taller than the rack, the animation steps, wheel and
// strip scrolling, units shown and hidden by name (message 35), selection
// by name, members asking for their unit (message 99), "layer" lines and
// the rack's script lines and menu.
#include "AM_View/AM_View_Pane.h"
#include "AM_View/AM_View_Rack.h"
#include "AM_View/EditorRig.h"
#include "AM_View/FakeProvider.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::TestKnob;

// A control that records the selection names it hears (message 78).
class Listener : public TestKnob
{
public:
    using TestKnob::TestKnob;
    // Records a hint as its argument, a space and its text, so argument 1 with the name Short
    // becomes "1 Short". A null pointer is left out because the string append would read through
    // it. The message goes on to TestKnob in either case.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        if (message == AM_ViewMsg::kHintText && pointer)
            heardHints.push_back(std::to_string(argument) + " " +
                                 static_cast<const char*>(pointer));
        TestKnob::receiveMessage(sender, message, argument, pointer);
    }
    std::vector<std::string> heardHints;
};

// The rack covers x 10 to 110 and y 20 to 220, and the positions expected in the tests are worked
// out from these numbers. The fixture keeps plain pointers to the root and the rack, which must
// not be used once TearDown has reset viewMan.
class Racks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        filterModule = provider.addModule("Filter");
        viewMan = std::make_unique<AM_ViewMan>(&provider);
        root = new qxr_test::TestPane(viewMan.get(), {0, 0, 400, 800});
        viewMan->addControl(root, nullptr);
        root->showForLayer(true, kAllLayers, false);
        rack = new AM_View_Rack(viewMan.get(), {10, 20, 100, 200});
        root->addChild(rack, kAllLayers, false);
    }
    void TearDown() override
    {
        viewMan->beforeDelete();
        viewMan.reset();
    }
    // A unit member of that height, on a new unit.
    AM_ViewControl* unit(float height)
    {
        // Starts at y 20, the top of the rack, whatever is stacked there already, so a test has to
        // settle before it reads final positions.
        auto* member = new TestKnob(viewMan.get(), {16, 20, 80, height});
        rack->addChild(member, kAllLayers, false);
        return member;
    }
    void settle()
    {
        // A fixed number of ticks, with no check that the units have arrived. The exact
        // comparisons after a settle depend on twenty being enough.
        for (int i = 0; i < 20; ++i)
            rack->timer();
    }
    // Lists the y of the children in sibling order, without asking whether they are shown.
    std::vector<float> tops() const
    {
        std::vector<float> list;
        for (AM_ViewControl* c = rack->getFirstChildControl(); c; c = c->getNextControl())
            list.push_back(c->getRect()->y);
        return list;
    }

    // Declared before viewMan, which is given its address, so that it is destroyed later.
    qxr_test::FakeProvider provider;
    int32_t filterModule = 0;
    std::unique_ptr<AM_ViewMan> viewMan;
    qxr_test::TestPane* root = nullptr;
    AM_View_Rack* rack = nullptr;
};

TEST_F(Racks, UnitsStackInsetWhileTheyFitAndShiftWithAThumbOnceTaller)
{
    AM_ViewControl* a = unit(80);
    AM_ViewControl* b = unit(60);
    settle();
    EXPECT_EQ(rack->getLayerCount(), 2);
    // The heights 80 + 60 = 140 fit into 200, so the second unit starts at 20 + 80 = 100.
    EXPECT_EQ(tops(), (std::vector<float>{20, 100}));
    EXPECT_EQ(a->getRect()->x, 16.0f) << "6 in from the left edge";
    EXPECT_EQ(b->getRect()->x, 16.0f);
    AM_Rect thumb;
    EXPECT_FALSE(rack->getThumbRect(thumb));

    AM_ViewControl* c = unit(100);
    settle();
    EXPECT_EQ(rack->getContentHeight(), 240.0f);
    EXPECT_FALSE(rack->doesContentFit());
    for (AM_ViewControl* member : {a, b, c})
        EXPECT_EQ(member->getRect()->x, 10.0f) << "shifted 6 to the left";
    ASSERT_TRUE(rack->getThumbRect(thumb));
    // The thumb gets the visible share of the content, 200 / 240, of a length of 197 rather than
    // of the full 200, which is about 164.2.
    EXPECT_FLOAT_EQ(thumb.h, 197.0f * 200.0f / 240.0f);
    EXPECT_FLOAT_EQ(thumb.x, 10.0f + 100.0f - 10.5f);
}

TEST_F(Racks, AFarUnitMovesSeventyFivePercentPerTickThenSnaps)
{
    // The rack is hidden while the child is added and shown again afterwards. The first step below
    // starts from y 120, so neither call has moved the member yet.
    rack->showForLayer(false, kAllLayers, false);
    auto* member = new TestKnob(viewMan.get(), {16, 120, 80, 50});
    rack->addChild(member, kAllLayers, false);
    rack->showForLayer(true, kAllLayers, false);
    EXPECT_EQ(rack->getAnimFactor(), 0.75f);
    std::vector<float> steps;
    for (int i = 0; i < 3; ++i)
    {
        const float before = member->getRect()->y;
        rack->arrangeUnits();
        steps.push_back(before - member->getRect()->y);
    }
    // From 120 to the rack's top at 20 there are 100 to go. 75 percent is 75, leaving 25; 75
    // percent of that is 18.75, taken as 18, leaving 7; the last 7 are covered in one step instead
    // of 5.25.
    EXPECT_EQ(steps, (std::vector<float>{75, 18, 7}));
    EXPECT_EQ(rack->getAnimFactor(), 0.75f);
    // The member has arrived, so this fourth call finds nothing to move, and that is what lowers
    // the factor. The third call still moved it and kept 0.75.
    rack->arrangeUnits();
    EXPECT_EQ(rack->getAnimFactor(), 0.35f) << "nothing moved";
}

TEST_F(Racks, TheWheelAndTheStripScrollWithinTheContent)
{
    for (int i = 0; i < 5; ++i)
        unit(100);
    settle();
    ASSERT_EQ(rack->getContentHeight(), 500.0f);
    rack->mouseWheel(-2, 0);
    // One wheel step is 30 units of content, and a negative amount moves the content up.
    EXPECT_EQ(rack->getScrollOffset(), -60.0f);
    EXPECT_EQ(rack->getAnimFactor(), 1.0f);
    rack->mouseWheel(-20, 0);
    // The 20 steps would lead to -60 - 600 = -660; the limit is 200 - 500 = -300.
    EXPECT_EQ(rack->getScrollOffset(), -300.0f) << "stops at rack height - content";
    rack->mouseWheel(8, 0);
    EXPECT_EQ(rack->getScrollOffset(), -60.0f);
    rack->mouseWheel(5, 0);
    // 5 steps from -60 would give +90, but the offset does not rise above 0, where the first unit
    // is at the top.
    EXPECT_EQ(rack->getScrollOffset(), 0.0f);

    EXPECT_FALSE(rack->mouseDown({50, 100}, 0)) << "outside the strip";
    ASSERT_TRUE(rack->mouseDown({105, 100}, 0));
    rack->mouseDrag({105, 110}, 0);
    // The ratio is content to rack height, 500 / 200 = 2.5, and not to the 197 used for the thumb.
    // Dragging the thumb down makes the offset more negative.
    EXPECT_EQ(rack->getScrollOffset(), -25.0f) << "10 px of thumb are 25 px of content";
    settle();
    EXPECT_EQ(tops().front(), 20.0f - 25.0f);
}

TEST_F(Racks, AFittingRackIgnoresTheWheelAndTheStrip)
{
    unit(50);
    settle();
    rack->mouseWheel(-2, 0);
    EXPECT_EQ(rack->getScrollOffset(), 0.0f);
    // The same point grabs the strip in the test above, where the content is taller than the rack.
    EXPECT_FALSE(rack->mouseDown({105, 100}, 0));
}

TEST_F(Racks, Message35HidesAndShowsAUnitByName)
{
    AM_ViewControl* a = unit(40);
    AM_ViewControl* b = unit(40);
    AM_ViewControl* c = unit(40);
    // Ids count from 0, so this names the second unit, whose bit in the shown mask is 2.
    rack->setProperty("layer", 1, "LFO 1");
    settle();
    // An array and not a literal, because the message takes a void pointer, to which a string
    // literal does not convert.
    char name[] = "LFO 1";
    rack->receiveMessage(nullptr, AM_ViewMsg::kModSourceInUse, 0, name);
    EXPECT_EQ(rack->getShownMask() & 2u, 0u);
    rack->timer();
    EXPECT_FALSE(b->isVisible(true));
    settle();
    // 20 + 40 = 60, the place the hidden unit had.
    EXPECT_EQ(c->getRect()->y, 60.0f) << "the next unit closes the gap";

    rack->receiveMessage(nullptr, AM_ViewMsg::kModSourceInUse, 1, name);
    settle();
    EXPECT_TRUE(b->isVisible(true));
    EXPECT_EQ(tops(), (std::vector<float>{20, 60, 100}));
    EXPECT_TRUE(a->isVisible(true));

    char unknown[] = "Nothing";
    rack->receiveMessage(nullptr, AM_ViewMsg::kModSourceInUse, 0, unknown);
    EXPECT_EQ(rack->getShownMask(), kAllLayers);

    // Default names count from 1 while ids count from 0: "RackUnit 1" has id 0 and "RackUnit 3"
    // has id 2. The unit between them answers to the name it was given above.
    rack->showUnit("RackUnit 1", 0);
    rack->showUnit("LFO 1", 0);
    rack->showUnit("RackUnit 3", 0);
    settle();
    // Hidden units add nothing to the content height, so a rack with all three hidden has no
    // content and rests at offset 0.
    EXPECT_EQ(rack->getContentHeight(), 0.0f);
    EXPECT_EQ(rack->getScrollOffset(), 0.0f);
}

TEST_F(Racks, LayerLinesNameUnitsAndRefuseIdsBeyond31)
{
    unit(40);
    unit(40);
    // Naming an id past the end creates the units in between: with two units present, id 5 brings
    // the count to 6, and ids 2 to 4 get default names.
    rack->setProperty("layer", 5, "Env");
    EXPECT_EQ(rack->getLayerCount(), 6);
    EXPECT_STREQ(rack->getLayerName(5), "Env");
    EXPECT_STREQ(rack->getLayerName(4), "RackUnit 5");

    LogCapture log;
    rack->setProperty("layer", 32, "Beyond");
    rack->setProperty("layer", -1, "Before");
    EXPECT_EQ(rack->getLayerCount(), 6);
    EXPECT_TRUE(log.contains("outside 0..31 ignored"));
    const std::string longName(40, 'n');
    rack->setProperty("layer", 7, longName.c_str());
    EXPECT_EQ(std::string(rack->getLayerName(7)), std::string(31, 'n'));
    // 30 bytes and a two-byte "ä" across the 31st: the name keeps whole
    // characters, and so does the skin line written from it.
    const std::string umlautName = std::string(30, 'n') + "\xC3\xA4rger";
    rack->setProperty("layer", 6, umlautName.c_str());
    EXPECT_EQ(std::string(rack->getLayerName(6)), std::string(30, 'n'));

    AM_ViewControl* added = unit(10);
    EXPECT_EQ(rack->getLayerCount(), 9);
    // Ids 6 and 7 were created by the layer lines above, so the next free id is 8. Adding with all
    // layers set asks for a new unit.
    EXPECT_EQ(added->getLayerMask(), 1u << 8) << "a child without a unit gets a new one";

    std::string script;
    rack->outputControl(&script);
    EXPECT_NE(script.find("name='layer' id='5' value='Env'"), std::string::npos);
    EXPECT_NE(script.find("name='layer' id='8' value='RackUnit 9'"), std::string::npos);
    EXPECT_NE(script.find("name='layer' id='6' value='" + std::string(30, 'n') + "'"),
              std::string::npos);
    EXPECT_EQ(script.find("movable"), std::string::npos);
    rack->setProperty("movable", 0, "YES");
    rack->setProperty("allowSwapping", 0, "NO");
    // The value is compared with case, so the lower-case word leaves the switch off and no line is
    // written for it.
    rack->setProperty("hideOnInit", 0, "yes");
    script.clear();
    rack->outputControl(&script);
    EXPECT_NE(script.find("name='movable' id='0' value='YES'"), std::string::npos);
    EXPECT_NE(script.find("name='allowSwapping' id='0' value='NO'"), std::string::npos);
    EXPECT_EQ(script.find("hideOnInit"), std::string::npos) << "only \"YES\" sets it";
}

TEST_F(Racks, TheEditMenuSwitchesAreStepsOfTheHistory)
{
    const struct
    {
        int32_t item;
        const char* line;
    } cases[] = {{1, "name='movable'"}, {3, "name='hideOnInit'"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        AM_MenuEntry entry;
        // The item number and the group of control-specific commands together make the command
        // that the rack takes apart again.
        entry.command = AM_menuCommand(c.item, AM_EditMenuCmd_ControlSpecific);
        rack->handleMenuCommand({}, AM_MenuType_EditMenu, 1, &entry);
        std::string script;
        rack->outputControl(&script);
        EXPECT_NE(script.find(c.line), std::string::npos);
        viewMan->undo();
        script.clear();
        rack->outputControl(&script);
        EXPECT_EQ(script.find(c.line), std::string::npos) << "undo takes the switch back";
        viewMan->redo();
        script.clear();
        rack->outputControl(&script);
        EXPECT_NE(script.find(c.line), std::string::npos) << "redo gives it again";
    }
}

TEST_F(Racks, MembersAskForTheirUnitByName)
{
    unit(40);
    unit(40);
    rack->setProperty("layer", 1, "Filter");
    auto* member = new TestKnob(viewMan.get(), {0, 0, 10, 10});
    // A mask naming an existing unit puts the child there instead of making a new unit.
    rack->addChild(member, 1u, false);
    char filter[] = "Filter";
    rack->receiveMessage(member, AM_ViewMsg::kRackUnitLookup, 0, filter);
    // The rack finds the name at id 1 and gives the sender the mask 1 << 1 = 2.
    EXPECT_EQ(member->getLayerMask(), 2u);
    char other[] = "Other";
    rack->receiveMessage(member, AM_ViewMsg::kRackUnitLookup, 0, other);
    EXPECT_EQ(member->getLayerMask(), 2u) << "no match, no change";

    // A rack-member pane reassigned to the module "Filter" asks for its unit.
    auto* pane = new AM_View_Pane(viewMan.get(), {0, 0, 50, 50});
    pane->setProperty("RackMember", 0, "YES");
    rack->addChild(pane, 1u, false);
    AM_MenuEntry reassign;
    reassign.command = AM_menuCommand(filterModule, 22);
    pane->handleMenuCommand({}, AM_MenuType_EditMenu, 1, &reassign);
    // The reassigned pane takes the module's name for its layer 0. That name matches the rack's
    // second unit, so the pane's mask moves from 1 to 2 as well.
    EXPECT_STREQ(pane->getLayerName(0), "Filter");
    EXPECT_EQ(pane->getLayerMask(), 2u);
    // One step of the history takes both back, with or without children.
    viewMan->undo();
    EXPECT_STREQ(pane->getLayerName(0), "Layer 1");
    EXPECT_EQ(pane->getLayerMask(), 1u);
    viewMan->redo();
    EXPECT_STREQ(pane->getLayerName(0), "Filter");
    EXPECT_EQ(pane->getLayerMask(), 2u);
    pane->addChild(new TestKnob(viewMan.get(), {0, 0, 10, 10}), kAllLayers, false);
    // Puts name and mask back by hand, so that the second reassignment has something to change.
    pane->setLayerName(0, "Layer 1");
    pane->setLayerMask(1u);
    pane->handleMenuCommand({}, AM_MenuType_EditMenu, 1, &reassign);
    EXPECT_EQ(pane->getLayerMask(), 2u);
    viewMan->undo();
    EXPECT_STREQ(pane->getLayerName(0), "Layer 1");
    EXPECT_EQ(pane->getLayerMask(), 1u);
}

TEST_F(Racks, SelectingAUnitAnnouncesItsWholeNameAndMovesIt)
{
    auto* listener = new Listener(viewMan.get(), {300, 0, 10, 10});
    root->addChild(listener, kAllLayers, false);
    unit(80);
    AM_ViewControl* second = unit(80);
    unit(80);
    const std::string longName = "Modulation Envelope 2"; // 21 characters
    rack->setProperty("layer", 1, longName.c_str());
    rack->setProperty("layer", 2, "Short");
    settle();

    rack->showUnit(longName.c_str(), AM_View_Rack::kSelect);
    EXPECT_STREQ(rack->getSelectedUnit(), longName.c_str());
    rack->showUnit(longName.c_str(), AM_View_Rack::kSelect);
    rack->showUnit("Short", AM_View_Rack::kSelect);
    // Three selections give three hints. Selecting the selected unit again announces nothing, and
    // a change of selection sends 0 for the old name before 1 for the new one.
    EXPECT_EQ(listener->heardHints,
              (std::vector<std::string>{"1 " + longName, "0 " + longName, "1 Short"}));

    // "selected on top": the unit's child becomes the first child.
    rack->handleMenuCommand({}, 0, 1, nullptr); // no entry: nothing
    AM_MenuEntry onTop;
    onTop.command = AM_menuCommand(2, AM_EditMenuCmd_ControlSpecific);
    EXPECT_TRUE(rack->handleMenuCommand({}, 0, 1, &onTop));
    EXPECT_EQ(rack->getSelectMode(), AM_View_Rack::kSelectedOnTop);
    // Three units of 80 make 240, so the content can scroll by up to 40. This moves it by 30, and
    // the offset of 0 below shows that selecting brought it back.
    rack->mouseWheel(-1, 0);
    rack->showUnit(longName.c_str(), AM_View_Rack::kSelect);
    EXPECT_EQ(rack->getFirstChildControl(), second);
    EXPECT_EQ(rack->getScrollOffset(), 0.0f);
    EXPECT_TRUE(rack->handleMenuCommand({}, 0, 1, &onTop));
    EXPECT_EQ(rack->getSelectMode(), AM_View_Rack::kSelectNone) << "chosen again: off";
}

TEST_F(Racks, AutoScrollCentresAUnitOutsideTheRack)
{
    for (int i = 0; i < 5; ++i)
        unit(100);
    rack->setProperty("layer", 4, "Last");
    settle();
    rack->showUnit("Last", AM_View_Rack::kSelect);
    // The last unit at 420: offset (20 - 420) + (200 - 100) / 2 = -350,
    // clamped to -300.
    EXPECT_EQ(rack->getScrollOffset(), -300.0f);
    rack->setProperty("layer", 0, "First");
    // Lets the content reach offset -300, which puts the first unit at 20 - 300 = -280, outside
    // the rack.
    settle();
    rack->showUnit("First", AM_View_Rack::kSelect);
    // The sum used for the last unit gives (20 - 20) + 50 = 50 here, clamped to 0.
    EXPECT_EQ(rack->getScrollOffset(), 0.0f);
}

} // namespace
