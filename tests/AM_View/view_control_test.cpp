// The control base: construction, the tree with its parent-relative
// coordinates and layers, colour and graphic slots, the selection, prototype
// links, the chains and what a destroyed control leaves behind, menu
// entries and preference listeners.
#include "AM_View/AM_Colour.h"
#include "AM_View/EditorRig.h"
#include "AM_View/GraphicsTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using qxr_test::EditorRig;
using qxr_test::LogCapture;
using qxr_test::TestKnob;
using qxr_test::TestPane;

// Opens a fresh editor for each test, hangs small trees of knobs and panes under its root pane,
// drives them through the controls' own methods and checks the effect on both the controls and the
// view manager. The view manager holds what the controls share: the head of the selection, the
// heads of the timer and display chains, the open menu and the preferences. Controls come from new
// and are handed to the tree; a test that destroys one calls unlink() first and then delete. Order
// matters where a step builds shared state, as updateTimerChain(), beginMenu() and
// registerPreferenceListeners() do: controls, flags and kinds must be in place before it.
class Controls : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        open();
        // Taken after open(), so that it points into the editor this test has just opened.
        pane = &rootPane();
    }
    TestPane* pane = nullptr;
};

TEST_F(Controls, ANewControlIsNamedByItsIdInEditModeAndInvisible)
{
    // Built without a parent on purpose: the flags and the invisibility are those of a bare
    // control, before addChild() changes what it can inherit.
    auto* knob = new TestKnob(&viewMan(), {0, 0, 48, 48});
    EXPECT_EQ(std::string(knob->getName()), "Control " + std::to_string(knob->getId()));
    EXPECT_EQ(knob->getKind(), 0x100C00u);
    EXPECT_EQ(knob->getLayerMask(), 0xFFFFFFFFu);
    EXPECT_EQ(knob->getStateFlags(), 0x10000u);
    EXPECT_FALSE(knob->isVisible(false));
    pane->addChild(knob, kAllLayers, false);
    EXPECT_TRUE(knob->isVisible(false)) << "takes its visible parent's visibility";
    EXPECT_EQ(knob->getHost(), viewMan().getObjectHost());

    AM_ViewMan bare;
    // Each call hands out an id, so the loop uses them up to 16 and the next control made gets 17.
    // This holds however many ids the manager drew for itself, as long as they were fewer than 16.
    while (bare.nextObjectId() < 16)
    {
    }
    // Lives on the stack and is declared after its manager, so it is destroyed before it.
    TestKnob seventeenth(&bare, {});
    EXPECT_STREQ(seventeenth.getName(), "Control 17");
}

TEST_F(Controls, AddChildTurnsParentRelativeCoordinatesIntoRootCoordinates)
{
    auto* child = new TestKnob(&viewMan(), {10, 10, 48, 48});
    auto* grandchild = new TestKnob(&viewMan(), {5, 5, 20, 20});
    // The grandchild joins while its parent is still outside the tree, so the later addChild() on
    // the pane has to carry the whole subtree along and not just the control it is given.
    child->addChild(grandchild, kAllLayers, false);
    pane->addChild(child, 0x3, true);
    // The offsets add up along the path. The pane's origin is 100, 50, so the child at 10, 10
    // lands at 110, 60 and the grandchild at 5, 5 inside it at 115, 65. Sizes stay as they were.
    EXPECT_EQ(*child->getRect(), (AM_Rect{110, 60, 48, 48}));
    EXPECT_EQ(*grandchild->getRect(), (AM_Rect{115, 65, 20, 20}));
    EXPECT_EQ(child->getLayerMask(), 0x3u);
    EXPECT_EQ(child->getParentControl(), pane);
}

TEST_F(Controls, ShowForLayerActsOnSharedLayersOnly)
{
    TestKnob& knob = knobIn(*pane);
    TestKnob& inner = knobIn(knob);
    knob.setLayerMask(0x2);
    inner.setLayerMask(0x4);
    // Read after the masks are set, so that an invalidation from those calls cannot count towards
    // the one expected of showForLayer().
    const uint32_t before = knob.getInvalidationCount();
    knob.showForLayer(false, 0x1, false);
    EXPECT_TRUE(knob.isVisible(false));
    EXPECT_TRUE(inner.isVisible(false));
    EXPECT_EQ(knob.getInvalidationCount(), before + 1) << "invalidates all the same";

    // 0x2 meets the knob's mask and hides it. The inner knob's 0x4 shares no bit with 0x2, yet it
    // goes too, because the mask is tested on the control called and not again on its descendants.
    knob.showForLayer(false, 0x2, false);
    EXPECT_FALSE(knob.isVisible(false));
    EXPECT_FALSE(inner.isVisible(false)) << "descendants follow whatever their masks";
    // Added with an or, to keep the other flags. The control then counts as shown for
    // isVisible(false) and as hidden for isVisible(true), so the argument decides whether this
    // flag is heeded.
    knob.setStateFlags(knob.getStateFlags() | 0x2000000);
    knob.showForLayer(true, 0x2, false);
    EXPECT_TRUE(knob.isVisible(false));
    EXPECT_FALSE(knob.isVisible(true)) << "the hidden flag";
}

TEST_F(Controls, SlotIndicesOutsideTheSlotsAreIgnored)
{
    TestKnob& knob = knobIn(*pane);
    AM_Colour red(&viewMan(), "red", 0xFF0000FF);
    LogCapture log;
    // The knob has colour slots 0 and 1, so 2 is the first index past the end and -1 the first
    // before the start.
    knob.setColour(&red, 2);
    knob.setColour(&red, -1);
    EXPECT_TRUE(log.contains("Error! Index out of bounds in AM_ViewControl::setColour(colour*, "
                             "index). Call will be ignored. Still, please fix this!"));
    EXPECT_EQ(knob.getColour(0), nullptr);
    // Reading outside the slots gives null, just as an empty slot does.
    EXPECT_EQ(knob.getColour(2), nullptr);

    qxr_test::RecordingGraphic graphic(&viewMan(), "Knob");
    // There is a single graphic slot, so index 1, valid for colours, is already outside here.
    knob.setGraphic(&graphic, 1);
    EXPECT_TRUE(log.contains("Index out of bounds in AM_ViewControl::setGraphic"));
    EXPECT_EQ(knob.getGraphic(1), nullptr);
    // A refused call must not register the knob as a user, or the count would stay one too high
    // with no slot to release it.
    EXPECT_EQ(graphic.getUseCount(), 0);
    knob.setGraphic(&graphic, 0);
    EXPECT_EQ(knob.getGraphic(0), &graphic);
    EXPECT_EQ(graphic.getUseCount(), 1); // the knob is one of its users
    EXPECT_STREQ(knob.getGraphicSlotName(0), "Knob");
    EXPECT_EQ(knob.getGraphicSlotName(1), nullptr);
}

TEST_F(Controls, SlotsTakeTheSkinsDefaultColours)
{
    // Added before the knob is made, so that the default is there to be found when the knob's
    // slots are filled. Only slot 1 takes it; slot 0 stays empty.
    viewMan().addColour(new AM_Colour(&viewMan(), "defaultText", 0x112233FF));
    TestKnob& knob = knobIn(*pane);
    EXPECT_EQ(knob.getColour(0), nullptr);
    ASSERT_NE(knob.getColour(1), nullptr);
    EXPECT_STREQ(knob.getColour(1)->getName(), "defaultText");
}

TEST_F(Controls, AColourOnASelectedControlGoesToEverySelectedControlWithThatSlot)
{
    TestKnob& first = knobIn(*pane);
    TestKnob& second = knobIn(*pane);
    TestKnob& unselected = knobIn(*pane);
    TestPane& selectedPane = *new TestPane(&viewMan(), {0, 0, 10, 10});
    pane->addChild(&selectedPane, kAllLayers, false);
    // The selection is put together by hand in two parts that must agree: the selected flag on
    // each control, and the linked list from the view manager's head. The casts give the list one
    // element type, as knobs and panes differ.
    for (AM_ViewControl* control :
         {static_cast<AM_ViewControl*>(&first), static_cast<AM_ViewControl*>(&selectedPane),
          static_cast<AM_ViewControl*>(&second)})
        control->setStateFlags(control->getStateFlags() | 0x100000);
    viewMan().setFirstSelected(&first);
    first.setNextSelected(&selectedPane);
    selectedPane.setNextSelected(&second);

    AM_Colour blue(&viewMan(), "blue", 0x0000FFFF);
    // Called on the last link of the selection. The first knob can only turn blue if the walk
    // starts at the view manager's head and not at the control called.
    second.setColour(&blue, 1);
    EXPECT_EQ(first.getColour(1), &blue);
    EXPECT_EQ(second.getColour(1), &blue);
    EXPECT_EQ(first.getColour(0), nullptr);
    EXPECT_EQ(unselected.getColour(1), nullptr);
}

TEST_F(Controls, SetSelectionLinksTheClickedControlAndItsGroup)
{
    TestKnob& knob = knobIn(*pane);
    TestKnob& other = knobIn(*pane);
    AM_ViewControl* head = nullptr;
    // The tail starts as the address of head, so the first control linked is written straight into
    // head and an empty list needs no case of its own.
    AM_ViewControl** tail = &head;
    pane->setSelection(tail, &knob, false, true);
    EXPECT_EQ(head, &knob);
    EXPECT_EQ(knob.getNextSelected(), nullptr);
    EXPECT_TRUE(knob.isSelected());
    EXPECT_FALSE(other.isSelected());
}

TEST_F(Controls, AClonesPrototypeLinkSkipsADestroyedPrototype)
{
    TestKnob& grand = knobIn(*pane);
    TestKnob& prototype = knobIn(*pane);
    TestKnob& clone = knobIn(*pane);
    // Makes the chain clone, prototype, grand. Destroying the middle one must hand its own
    // prototype on to the clone; destroying grand, which has none, leaves the clone with null.
    prototype.setPrototype(&grand);
    clone.setPrototype(&prototype);
    prototype.unlink();
    delete &prototype;
    EXPECT_EQ(clone.getPrototype(), &grand);
    grand.unlink();
    delete &grand;
    EXPECT_EQ(clone.getPrototype(), nullptr);
}

TEST_F(Controls, ClonesFollowThePrototypesColoursWithConstructionHistory)
{
    TestKnob& prototype = knobIn(*pane);
    TestKnob& clone = knobIn(*pane);
    clone.setPrototype(&prototype);
    viewMan().setConstructionHistory(true);
    AM_Colour green(&viewMan(), "green", 0x00FF00FF);
    prototype.setColour(&green, 0);
    EXPECT_EQ(clone.getColour(0), &green);
    // Only the prototype is resized, so the clone's width of 6 can only have come through the
    // prototype link.
    prototype.growBy(0, 0, -100, 0, false);
    EXPECT_FLOAT_EQ(prototype.getRect()->w, 6.0f);
    EXPECT_FLOAT_EQ(clone.getRect()->w, 6.0f);
}

// A knob of the timer or display kind, out of edit mode.
TestKnob& chained(AM_ViewMan& viewMan, AM_ViewControl& parent, uint32_t kind)
{
    auto* knob = new TestKnob(&viewMan, {0, 0, 10, 10}, kind);
    // A new control starts in edit mode, and the timer chain leaves such controls out. Clearing
    // the flags lets the knob be chained.
    knob->setStateFlags(0);
    parent.addChild(knob, kAllLayers, false);
    return *knob;
}

TEST_F(Controls, DestroyedControlsLeaveTheTimerAndDisplayChains)
{
    pane->setStateFlags(0);
    auto* group = new TestPane(&viewMan(), {0, 0, 50, 50});
    pane->addChild(group, kAllLayers, false);
    TestKnob& kept = chained(viewMan(), *pane, AM_ViewKind::kTimer | AM_ViewKind::kDisplay);
    TestKnob& doomed = chained(viewMan(), *group, AM_ViewKind::kTimer | AM_ViewKind::kDisplay);
    viewMan().updateTimerChain();
    // The doomed knob must be the head with the kept one behind it, so that its destruction has to
    // move the head itself and not just a next link.
    ASSERT_EQ(viewMan().getTimerChainHead(), &doomed);
    ASSERT_EQ(doomed.getNextInTimerChain(), &kept);
    viewMan().setCurrentControl(&doomed);

    // The control goes with its parent, neither flagged as deleted.
    group->unlink();
    delete group;
    // No updateTimerChain() runs between the delete and these checks: the destructor alone has to
    // repair both chains and clear the current control.
    EXPECT_EQ(viewMan().getTimerChainHead(), &kept);
    EXPECT_EQ(viewMan().getDisplayChainHead(), &kept);
    EXPECT_EQ(kept.getNextInDisplayChain(), nullptr);
    EXPECT_EQ(viewMan().getCurrentControl(), nullptr);
    // Walks the repaired chain from its head; a link left to the destroyed knob would be followed
    // here.
    AM_ViewControl::runTimerChain(viewMan().getTimerChainHead());
    EXPECT_EQ(kept.ticks, 1);
}

TEST_F(Controls, TheTimerChainLeavesOutControlsInEditModeAndStopsWhereItCircles)
{
    pane->setStateFlags(0);
    TestKnob& running = chained(viewMan(), *pane, AM_ViewKind::kTimer);
    TestKnob& editing = chained(viewMan(), *pane, AM_ViewKind::kTimer);
    // Puts back the edit mode that chained() cleared, before the chain is built from the flags.
    editing.setStateFlags(0x10000);
    viewMan().updateTimerChain();
    EXPECT_EQ(viewMan().getTimerChainHead(), &running);
    EXPECT_EQ(running.getNextInTimerChain(), nullptr);

    // A chain of one that points to itself. The run must tick the knob once, notice the circle and
    // return instead of looping for ever.
    running.setNextInTimerChain(&running);
    LogCapture log;
    AM_ViewControl::runTimerChain(&running);
    EXPECT_TRUE(log.contains("circular timer!"));
    EXPECT_EQ(running.ticks, 1);
    // Opens the circle again, so that nothing after this point walks an endless chain.
    running.setNextInTimerChain(nullptr);

    running.setTimer(false);
    EXPECT_TRUE(viewMan().isTimerChainDirty());
}

TEST_F(Controls, ContainersAndPortProvidersListThemselvesInMenus)
{
    auto* paged = new TestPane(&viewMan(), {0, 0, 10, 10}, 2);
    pane->addChild(paged, kAllLayers, false);
    TestKnob& provider = knobIn(*pane);
    provider.setName("_source");
    TestKnob& listener = knobIn(*pane);

    viewMan().beginMenu(&listener, {}, 0);
    listener.sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kPaneEntries, 0, paged);
    ASSERT_EQ(viewMan().getLastMenuEntry(), 1) << "only the container with two layers";
    EXPECT_STREQ(viewMan().getMenuEntry(1)->text, paged->getName());
    // Compared with the whole mask, so both bits must be set; a test for non-zero would pass with
    // one.
    EXPECT_EQ(viewMan().getMenuEntry(1)->flags & 0x60000u, 0x60000u);

    uint32_t menu = 0;
    LogCapture log;
    // The menu is still the one begun above, so numbering goes on: the container was entry 1, the
    // provider's submenu is 2 and its first port 3.
    listener.sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kOfferPorts, 0, &menu);
    EXPECT_TRUE(log.contains("potential PortProvider: _source"));
    // No port of the provider is a pure float port: the listener accepts
    // type 1 and the provider ports 0, 1 and 2, so each port matches once.
    const AM_MenuEntry* submenu = viewMan().getMenuEntry(2);
    ASSERT_NE(submenu, nullptr);
    EXPECT_STREQ(submenu->text, "_source");
    const AM_MenuEntry* entry = viewMan().getMenuEntry(3);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->text, "value");
    EXPECT_EQ(entry->command, 20);
    // The entry carries the port's address as an integer, which ties the menu line to port 0 of
    // this very provider.
    EXPECT_EQ(entry->data, reinterpret_cast<uint64_t>(provider.getPort(0)));
    viewMan().endMenu();
}

// A knob with one preference shared by every control.
class PreferenceKnob : public TestKnob
{
public:
    using TestKnob::TestKnob;
    void collectPreferences(std::vector<const AM_PrefDefault*>& rows) override
    {
        // Hands out an address and not a copy, so the row has to outlive the collected list; every
        // knob of this class gives the same one.
        rows.push_back(&row());
    }
    bool listensToPreference(const char* key) override { return std::string(key) == "KnobMode"; }
    void notifyPreferenceChanged(const char*, const char* value) override { heardValue = value; }
    static const AM_PrefDefault& row()
    {
        // A local static is built once, at the first call. The lambda fills the fields one by one
        // and still lets the result be const.
        static const AM_PrefDefault shared = []()
        {
            AM_PrefDefault r;
            r.key = "KnobMode";
            r.defaultValue = "circular";
            r.scope = 4;
            return r;
        }();
        return shared;
    }
    std::string heardValue;
};

TEST_F(Controls, PreferenceListenersRegisterStoreTheirDefaultAndUnregister)
{
    viewMan().countEditorInRecord();
    auto* knob = new PreferenceKnob(&viewMan(), {0, 0, 10, 10});
    pane->addChild(knob, kAllLayers, false);
    std::vector<const AM_PrefDefault*> collected;
    pane->registerPreferenceListeners(true, collected);
    ASSERT_EQ(collected.size(), 1u);
    // Nobody has set a value yet, so this one was stored by the registration, from the row's
    // default.
    EXPECT_STREQ(viewMan().getPreference("All", "KnobMode", 0), "circular");

    viewMan().setPreference("All", "KnobMode", "linear", 0, 1, false);
    EXPECT_EQ(knob->heardValue, "linear");
    // The message arrives after the user's value was set and must not bring the default "circular"
    // back.
    knob->receiveMessage(nullptr, AM_ViewMsg::kViewInitialized, 0, nullptr);
    EXPECT_EQ(knob->heardValue, "linear");

    pane->unregisterPreferenceListeners(true);
    viewMan().setPreference("All", "KnobMode", "relative", 0, 1, false);
    // The knob is still alive in the tree, and the new value is set all the same; it just no
    // longer hears of it.
    EXPECT_EQ(knob->heardValue, "linear");
}

} // namespace
