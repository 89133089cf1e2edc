// The MIDI-learn overlay over a fake engine with a "MidiC" parameter: learn
// clicks on one, several and no parameters, groups of control links and
// their limit of 8, unlearning by double click, presses and drags passed to
// layer selectors and racks, the wheel on the rack under the overlay's
// centre, the refresh ticks, the map-change message and the version poll,
// and the background with its mask over layer selectors.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/Controls/AM_View_ControlLink.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/Controls/AM_View_LayerSelector.h"
#include "AM_View/Controls/AM_View_MidiLearnPane.h"
#include "AM_View/Controls/MenuRig.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Records the view manager's learn requests and reloads of the map.
class LearnViewMan : public qxr_test::RecordingMenuViewMan
{
public:
    using RecordingMenuViewMan::RecordingMenuViewMan;
    // Each override records its call before handing it to the base class, so the list keeps the
    // order in which the overlay made its requests and the manager's learn selection still changes
    // as usual. Entries read as a verb and a parameter id, such as "learn 12".
    void startMidiLearn(int32_t p) override
    {
        calls.push_back("learn " + std::to_string(p));
        RecordingMenuViewMan::startMidiLearn(p);
    }
    void addMidiLearnParameter(int32_t p) override
    {
        calls.push_back("add " + std::to_string(p));
        RecordingMenuViewMan::addMidiLearnParameter(p);
    }
    void unlearnMidiController(int32_t p) override
    {
        calls.push_back("unlearn " + std::to_string(p));
        RecordingMenuViewMan::unlearnMidiController(p);
    }
    void stopMidiLearn() override
    {
        calls.push_back("stop");
        RecordingMenuViewMan::stopMidiLearn();
    }
    // Unlike the other overrides this one does not call the base class: a reload is counted but no
    // map is loaded, so the tests do not depend on an assignment file.
    void loadMidiAssignFile() override { ++reloads; }
    std::vector<std::string> calls;
    int reloads = 0;
};

// One type list serves all ten ports below. Both arrays live at namespace scope, so they outlast
// every control that is given a pointer to them.
const uint32_t kFloatTypes[] = {AM_ParamType::kFloat};
const AM_ViewPortDefinition kTenPorts[] = {{0, "P0", 1, kFloatTypes}, {1, "P1", 1, kFloatTypes},
                                           {2, "P2", 1, kFloatTypes}, {3, "P3", 1, kFloatTypes},
                                           {4, "P4", 1, kFloatTypes}, {5, "P5", 1, kFloatTypes},
                                           {6, "P6", 1, kFloatTypes}, {7, "P7", 1, kFloatTypes},
                                           {8, "P8", 1, kFloatTypes}, {9, "P9", 1, kFloatTypes}};

// A learnable control with ten ports.
class ManyPorts : public AM_ViewControl
{
public:
    ManyPorts(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        // The count of 10 has to match the entries in kTenPorts. It is deliberately above the
        // learn limit of 8, so one control can overfill the selection.
        setupColoursAndGraphics(0, 10, kTenPorts, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    const char* getTypeName() const override { return "ManyPorts"; }
    bool isMidiLearnable() const override { return true; }
};

// A stand-in rack: the overlay knows racks by their type name.
class WheelRack : public AM_ViewControl
{
public:
    WheelRack(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setContainer(true);
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    // This string alone makes the overlay treat the class as a rack; with another name the presses
    // and wheel steps would not be passed on.
    const char* getTypeName() const override { return "Rack"; }
    void mouseWheel(int32_t delta, uint32_t) override { wheel.push_back(delta); }
    // Returning true claims the press, which is what makes the overlay keep this control as its
    // target for the drags that follow.
    bool mouseDown(const AM_Point&, uint32_t) override
    {
        ++presses;
        return true;
    }
    void mouseDrag(const AM_Point&, uint32_t) override { ++drags; }
    std::vector<int32_t> wheel;
    int presses = 0;
    int drags = 0;
};

// Builds an engine with a "MidiC" block, ten float parameters and a layer parameter, then a
// recording view manager with one shown pane. Tests place their controls first with control(),
// knob() or many() and call overlay() last, so that it lies over them; they then drive the overlay
// and compare the recorded calls, the engine's values and the overlay's own state.
class MidiLearnPanes : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below use its members, such as the
        // provider and the fonts folder.
        FakeEngineRig::SetUp();
        const int32_t core = provider.addModule("PCore");
        // The learn parameter is a data block rather than a number; lastRequest() reads two 32-bit
        // integers, 8 bytes in all, from its start.
        midiC = id(provider.addParameter(core, "MidiC", AM_ParamType::kDataBlock, 0, 8, 0));
        const int32_t osc = provider.addModule("Osc1");
        // Index i in params belongs to the parameter "K" plus i, so the tests can speak of
        // parameter 0 or 1 without knowing the ids the provider gave out.
        for (int i = 0; i < 10; ++i)
            params.push_back(id(provider.addParameter(osc, ("K" + std::to_string(i)).c_str(),
                                                      AM_ParamType::kFloat, 0, 1, 0)));
        // The range 0 to 3 gives a layer selector four cells, which the click positions in the
        // tests rely on.
        layer = id(provider.addParameter(osc, "Layer", AM_ParamType::kInteger, 0, 3, 0));
        // The manager has to be a LearnViewMan, since vm() casts to that type with an unchecked
        // static_cast.
        viewMan = std::make_unique<LearnViewMan>(&provider);
        viewMan->registerControls();
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        pane = new qxr_test::TestPane(viewMan.get(), {0, 0, 400, 300});
        viewMan->addControl(pane, nullptr);
        pane->showForLayer(true, kAllLayers, false);
    }
    static int32_t id(const ParamInfo& info) { return static_cast<int32_t>(info.ParamID); }
    LearnViewMan& vm() { return static_cast<LearnViewMan&>(*viewMan); }
    // Looks the entry up by id on each call, so the fixture stores ids only and no pointers into
    // the provider.
    ParamInfo* param(int i) { return provider.getParamInfo(params[static_cast<size_t>(i)], false); }
    template <typename T>
    T& control(const AM_Rect& rect)
    {
        // A control is added, taken out of edit mode and shown for all layers, in that order, so
        // that it reacts as it would in use. Calling this again puts the next control after the
        // earlier ones.
        T& c = add<T>(rect);
        c.setEditMode(false);
        c.showForLayer(true, kAllLayers, false);
        return c;
    }
    AM_View_Knob& knob(const AM_Rect& rect, int parameter)
    {
        auto& k = control<AM_View_Knob>(rect);
        k.connectParameterPort(0, param(parameter));
        return k;
    }
    ManyPorts& many(const AM_Rect& rect, int count)
    {
        auto& m = control<ManyPorts>(rect);
        // Binds port i to parameter i for the first count ports; the rest stay unconnected. With a
        // count of 3, three of the ten ports have a parameter to learn. The count must not exceed
        // 10, the size of both the port table and params.
        for (int i = 0; i < count; ++i)
            m.connectParameterPort(i, param(i));
        return m;
    }
    // The overlay over the whole pane, added last and raised.
    AM_View_MidiLearnPane& overlay()
    {
        auto& o = add<AM_View_MidiLearnPane>({0, 0, 400, 300});
        o.setEditMode(false);
        o.setZLayer(1);
        o.showForLayer(true, kAllLayers, false);
        // Cleared last, so that anything recorded while the overlay was added and shown does not
        // count. Tests can then compare the whole list; a second overlay() in the same test also
        // drops what was recorded before it.
        vm().calls.clear();
        return o;
    }
    std::string pid(int i) const { return std::to_string(params[static_cast<size_t>(i)]); }
    // The last request the engine's learn parameter received.
    std::pair<int32_t, int32_t> lastRequest()
    {
        // The bytes are copied out with memcpy because the value pointer refers to a raw block,
        // not to an int32_t array. The first number is the parameter id, or -1 when learning
        // stops; the tests expect 1 as the second in both cases.
        int32_t request[2] = {};
        std::memcpy(request, provider.getValuePointer(midiC), sizeof request);
        return {request[0], request[1]};
    }

    int32_t midiC = 0;
    int32_t layer = 0;
    std::vector<int32_t> params;
};

TEST_F(MidiLearnPanes, AClickLearnsTheKnobsParameterAndTheNextKnobReplacesIt)
{
    knob({10, 10, 40, 40}, 0);
    knob({60, 10, 40, 40}, 1);
    AM_View_MidiLearnPane& o = overlay();
    EXPECT_STREQ(o.getTypeName(), "MidiLearnPane");
    // The point lies in the first knob, which spans 10 to 50 both ways. The overlay covers the
    // whole pane, so it has to look beneath itself to find the knob.
    o.mouseDown({30, 30}, 0);
    EXPECT_EQ(vm().calls, (std::vector<std::string>{"learn " + pid(0)}));
    EXPECT_EQ(lastRequest(), std::make_pair(params[0], 1));
    o.mouseDown({80, 30}, 0);
    // A count of 1 together with the two membership checks shows that the second click starts a
    // new selection instead of adding to the first.
    EXPECT_EQ(vm().getMidiLearnCount(), 1);
    EXPECT_TRUE(vm().isInMidiLearnSelection(params[1]));
    EXPECT_FALSE(vm().isInMidiLearnSelection(params[0]));
    // A click on nothing learns nothing.
    o.mouseDown({300, 250}, 0);
    EXPECT_EQ(vm().calls.back(), "stop");
    EXPECT_EQ(lastRequest(), std::make_pair(-1, 1));
    EXPECT_EQ(vm().getMidiLearnCount(), 0);
    // The look-through leaves the overlay's own flag clear.
    EXPECT_FALSE(o.getClickThrough());
}

TEST_F(MidiLearnPanes, AControlLinkLearnsAndUnlearnsItsParametersAsAGroupOfAtMost8)
{
    ManyPorts& three = many({10, 100, 40, 40}, 3);
    auto& link = control<AM_View_ControlLink>({10, 10, 40, 40});
    // The link has no learnable ports of its own in this test; the parameters come from the
    // control it is linked to.
    link.setLinked(&three, nullptr);
    AM_View_MidiLearnPane& o = overlay();
    qxr_test::LogCapture log;
    o.mouseDown({30, 30}, 0);
    EXPECT_TRUE(log.contains("weird control with many learnable params is AM_View_ControlLink..."));
    // The first parameter opens a new selection with "learn" and the others join it with "add".
    // Using "learn" for each would leave only the last one, as the knob test above shows.
    EXPECT_EQ(vm().calls,
              (std::vector<std::string>{"learn " + pid(0), "add " + pid(1), "add " + pid(2)}));
    vm().calls.clear();
    o.mouseDoubleClick({30, 30}, 0);
    EXPECT_TRUE(log.contains("will unlearn all midi assigns of connected controls"));
    // Each linked parameter is unlearned on its own, and a single "stop" at the end clears the
    // selection once for the whole group.
    EXPECT_EQ(vm().calls, (std::vector<std::string>{"unlearn " + pid(0), "unlearn " + pid(1),
                                                    "unlearn " + pid(2), "stop"}));

    ManyPorts& ten = many({200, 100, 40, 40}, 10);
    // Relinking the same link to ten bound ports offers ten parameters, so two find no free slot
    // and the count stays at kMidiLearnSlots.
    link.setLinked(&ten, nullptr);
    o.mouseDown({30, 30}, 0);
    EXPECT_EQ(vm().getMidiLearnCount(), AM_ViewMan::kMidiLearnSlots);
}

TEST_F(MidiLearnPanes, OtherControlsWithManyOrNoParametersAreLoggedAndGetAPopup)
{
    // This has the same three parameters as in the link test but is no control link, so the
    // overlay does not learn them as a group and shows a popup instead.
    many({10, 10, 40, 40}, 3);
    control<AM_View_Knob>({60, 10, 40, 40}); // learnable but unbound
    AM_View_MidiLearnPane& o = overlay();
    qxr_test::LogCapture log;
    o.mouseDown({30, 30}, 0);
    EXPECT_TRUE(log.contains("weird control has many learnable params..."));
    EXPECT_EQ(vm().shown.size(), 1u);
    EXPECT_TRUE(vm().calls.empty());
    o.mouseDoubleClick({30, 30}, 0);
    // The longer text matters: the message from the single click is a prefix of it, so the shorter
    // one would already be found in the log.
    EXPECT_TRUE(log.contains("weird control has many learnable params...don't know what to do.."));
    EXPECT_EQ(vm().calls, (std::vector<std::string>{"stop"}));
    o.mouseDown({80, 30}, 0);
    EXPECT_TRUE(log.contains("weird control has no learnable params connected?"));
    // No item chosen from the popup: handled, nothing else.
    EXPECT_TRUE(o.handleMenuCommand({}, AM_MenuType_ControlMenu, 0, nullptr));
}

TEST_F(MidiLearnPanes, PressesPassToRacksAndToLayerSelectorsThatAllowIt)
{
    auto& selector = control<AM_View_LayerSelector>({10, 10, 160, 20});
    selector.connectParameterPort(0, provider.getParamInfo(layer, false));
    auto& closed = control<AM_View_LayerSelector>({10, 40, 160, 20});
    closed.connectParameterPort(0, provider.getParamInfo(layer, false));
    // Both selectors drive the same layer parameter and only the first gets this property, so it
    // alone explains why their presses end differently.
    selector.setProperty("throughMidiLearn", 0, "yes");
    auto& rack = control<WheelRack>({200, 100, 150, 150});
    AM_View_MidiLearnPane& o = overlay();

    // Its last cell: the layer parameter becomes 3.
    EXPECT_FALSE(o.mouseDown({165, 20}, 0));
    EXPECT_EQ(provider.value(layer), 3.0f);
    EXPECT_EQ(o.getRefreshTicks(), 30);
    EXPECT_TRUE(vm().calls.empty());

    // A selector that does not let clicks through is covered.
    o.mouseDown({15, 50}, 0);
    EXPECT_EQ(provider.value(layer), 3.0f);
    EXPECT_EQ(vm().calls, (std::vector<std::string>{"stop"}));

    // A rack that takes the press follows the drags until the release.
    EXPECT_TRUE(o.mouseDown({250, 150}, 0));
    EXPECT_EQ(o.getClickThroughTarget(), &rack);
    o.mouseDrag({255, 160}, 0);
    o.mouseUp({255, 160}, 0);
    // The point is still inside the rack, but the release has dropped the target, so this drag is
    // not passed on and the count stays at 1.
    o.mouseDrag({255, 170}, 0);
    EXPECT_EQ(rack.presses, 1);
    EXPECT_EQ(rack.drags, 1);
    EXPECT_EQ(o.getClickThroughTarget(), nullptr);
}

// A layer chosen on a selector through the overlay is one step of the
// history inside the host's gesture, as it is without the overlay: undo
// gives back the layer before.
TEST_F(MidiLearnPanes, ALayerChosenThroughTheOverlayIsUndone)
{
    auto& selector = control<AM_View_LayerSelector>({10, 10, 160, 20});
    ParamInfo* info = provider.getParamInfo(layer, false);
    info->flags |= AM_ParamFlag::kPublished;
    selector.connectParameterPort(0, info);
    selector.setProperty("throughMidiLearn", 0, "yes");
    AM_View_MidiLearnPane& o = overlay();
    AM_Point at{165, 20};
    // The press goes through the view manager instead of straight to the overlay, so the host
    // gesture and the undo history take part as they do for a real click.
    viewMan->handleMouseDown(at, 0);
    viewMan->handleMouseUp(at);
    // An assertion rather than an expectation, since undo and redo below say nothing unless the
    // layer really moved from 0 to 3.
    ASSERT_EQ(provider.value(layer), 3.0f);
    // Comparing the whole list shows exactly one begin and one end: passing the press through the
    // overlay does not open a second gesture.
    EXPECT_EQ(provider.gestures, (std::vector<std::string>{"begin " + std::to_string(layer),
                                                           "end " + std::to_string(layer)}));
    EXPECT_EQ(o.getClickThroughTarget(), nullptr);
    viewMan->undo();
    EXPECT_EQ(provider.value(layer), 0.0f);
    viewMan->redo();
    EXPECT_EQ(provider.value(layer), 3.0f);
}

TEST_F(MidiLearnPanes, TheWheelScrollsTheRackUnderTheOverlaysCentre)
{
    auto& centreRack = control<WheelRack>({150, 100, 100, 100});
    // The overlay's centre is (200, 150), which lies in this knob as well as in the rack around
    // it. The wheel step therefore has to reach the rack even though a child covers the spot.
    auto* inner = new AM_View_Knob(viewMan.get(), {160, 110, 80, 80});
    centreRack.addChild(inner, kAllLayers, false);
    inner->setEditMode(false);
    inner->showForLayer(true, kAllLayers, false);
    auto& cornerRack = control<WheelRack>({0, 0, 60, 60});
    AM_View_MidiLearnPane& o = overlay();
    qxr_test::LogCapture log;
    o.mouseWheel(-1, 0);
    EXPECT_TRUE(
        log.contains("AM_View_MidiLearnPane::mouseWheel( int amount, UInt32 inModifiers )"));
    EXPECT_EQ(centreRack.wheel, (std::vector<int32_t>{-1}));
    EXPECT_TRUE(cornerRack.wheel.empty());
    // The gesture belongs to the overlay and not to the rack that scrolled.
    EXPECT_EQ(viewMan->getWheelGestureControl(), &o);
    EXPECT_EQ(o.getRefreshTicks(), 30);
}

TEST_F(MidiLearnPanes, TheAssignMessageRefreshesForFiveTicksAndTheCoveredListFollows)
{
    knob({10, 10, 40, 40}, 0);
    AM_View_Knob& later = knob({60, 10, 40, 40}, 1);
    // Hidden before the overlay is made, so the first list of covered controls lacks it; showing
    // it later gives the list something to catch up with.
    later.showForLayer(false, kAllLayers, false);
    AM_View_MidiLearnPane& o = overlay();
    EXPECT_EQ(o.getCoveredControls().size(), 2u); // the pane and the shown knob
    EXPECT_LT(o.getPollCounter(), 50u);
    later.showForLayer(true, kAllLayers, false);
    qxr_test::LogCapture log;
    o.receiveMessage(nullptr, AM_Msg::kMidiAssignChanged, 0, nullptr);
    EXPECT_TRUE(log.contains("AM_Message_MidiAssignChanged will redraw"));
    EXPECT_EQ(o.getRefreshTicks(), 5);
    // One tick does both things checked below: it counts the refresh down from 5 to 4 and renews
    // the covered list, which now holds the pane and both knobs.
    o.timer();
    EXPECT_EQ(o.getRefreshTicks(), 4);
    EXPECT_EQ(o.getCoveredControls().size(), 3u);
    // Hiding the overlay clears what is being learnt.
    vm().calls.clear();
    o.showForLayer(false, kAllLayers, false);
    EXPECT_EQ(vm().calls, (std::vector<std::string>{"stop"}));
}

TEST_F(MidiLearnPanes, AnOverlayThatHidesOnInitGoesWhenTheViewsAreBuilt)
{
    AM_View_MidiLearnPane& hiding = overlay();
    AM_View_MidiLearnPane& staying = overlay();
    // Only the first overlay gets the property, written in capitals, which must be accepted as
    // well as the "yes" used elsewhere. The second one shows that the message alone hides nothing.
    hiding.setProperty("hideOnInit", 0, "YES");
    ASSERT_TRUE(hiding.isHideOnInit());
    AM_Point offset{0, 0};
    pane->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kViewInitialized, 0, &offset);
    EXPECT_FALSE(hiding.isVisible(true));
    EXPECT_TRUE(staying.isVisible(true));
    EXPECT_EQ(vm().calls.front(), "stop") << "hiding learns nothing";
}

TEST_F(MidiLearnPanes, AMapChangeWithANewVersionReloadsOnceAndAMalformedOneNothing)
{
    AM_View_MidiLearnPane& o = overlay();
    qxr_test::LogCapture log;
    // The text is not a number, so it is logged and dropped before any reload; the version seen is
    // not advanced, and the valid "7" below still counts as new.
    o.receiveCom("MIDI_ASSIGN_MAP_CHANGED", "nothing");
    EXPECT_TRUE(log.contains("AM_View_MidiLearnPane::receiveCom: MIDI_ASSIGN_MAP_CHANGED nothing"));
    EXPECT_TRUE(log.contains("format error.. will not do anything"));
    EXPECT_EQ(vm().reloads, 0);
    o.receiveCom("MIDI_ASSIGN_MAP_CHANGED", "7");
    o.receiveCom("MIDI_ASSIGN_MAP_CHANGED", "7");
    EXPECT_EQ(vm().reloads, 1);
    EXPECT_EQ(o.getMapVersionSeen(), 7);
    // Two messages with the same version give a single "stop": the selection is cleared along with
    // the reload, not for each message.
    EXPECT_EQ(vm().calls, (std::vector<std::string>{"stop"}));
    // The value 8 would be a new version, so it is the unknown message name that keeps it from
    // reloading.
    o.receiveCom("OTHER", "8");
    EXPECT_EQ(vm().reloads, 1);
}

TEST_F(MidiLearnPanes, TheTimerPollsTheMapVersionEvery25Calls)
{
    AM_View_MidiLearnPane& o = overlay();
    // Enough calls for the poll to come round. The first one finds a version other than -1 and
    // reloads; later ones find the version already stored.
    for (int i = 0; i < 50; ++i)
        o.timer();
    // The version differed from the -1 first seen: one reload, and the
    // version is kept.
    EXPECT_EQ(vm().reloads, 1);
    EXPECT_EQ(o.getMapVersionSeen(), static_cast<int32_t>(MidiAssignMap::getChangeCounter()));
    for (int i = 0; i < 100; ++i)
        o.timer();
    EXPECT_EQ(vm().reloads, 1);
    EXPECT_TRUE(vm().calls.empty()); // the poll leaves the learn selection
}

// The background keeps clickThroughAlpha of its opacity over a layer
// selector that lets clicks through, with soft edges; at 1 there is no mask.
TEST_F(MidiLearnPanes, TheBackgroundIsMaskedOverLayerSelectorsThatLetClicksThrough)
{
    // Colours are written as red, green, blue, alpha: "dim" is black with alpha 0xC0, or 192, the
    // number the checks below expect in the background.
    viewMan->addColour(new AM_Colour(viewMan.get(), "dim", 0x000000C0));
    viewMan->addColour(new AM_Colour(viewMan.get(), "white", 0xFFFFFFFF));
    viewMan->addColour(new AM_Colour(viewMan.get(), "CC set", 0x30C030FF));
    viewMan->addColour(new AM_Colour(viewMan.get(), "CC unset", 0xC0C0C0FF));
    viewMan->addColour(new AM_Colour(viewMan.get(), "CC select", 0xFF4040FF));
    auto& selector = control<AM_View_LayerSelector>({40, 40, 200, 40});
    selector.setProperty("throughMidiLearn", 0, "yes");
    knob({60, 150, 48, 48}, 0);
    knob({140, 150, 48, 48}, 1);
    AM_View_MidiLearnPane& o = overlay();
    o.setColour(viewMan->findColour("dim"), 0);
    o.mouseDown({84, 174}, 0); // the first knob is being learnt
    AM_AGG_Context context(400, 300);
    o.draw(&context);
    ASSERT_NE(o.getLayerContext(), nullptr);
    // The picture is for looking at; the test itself checks only that it could be written.
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/midi_learn_pane.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    // The stride is used in pixels, not bytes: it is added up with x before the multiplication by
    // 4, and the alpha is the fourth byte of each pixel.
    const auto alphaAt = [&](AM_Context* c, int x, int y)
    { return c->getPixels()[(static_cast<size_t>(y) * c->getStride() + x) * 4 + 3]; };
    AM_Context* layerContext = o.getLayerContext();
    // The point (300, 250) is far from the selector, which spans 40 to 240 by 40 to 80, so it
    // shows the unmasked background.
    const int full = alphaAt(layerContext, 300, 250);
    EXPECT_EQ(full, 0xC0);
    // Over the selector's middle half of the opacity remains.
    EXPECT_NEAR(alphaAt(layerContext, 140, 60), 0xC0 * 127.0 / 255.0, 3);
    // The edge is softened: between the two.
    const int edge = alphaAt(layerContext, 40, 60);
    // The selector's left edge is at x = 40. The masked level is 192 * 127 / 255 = 95 in whole
    // numbers, so with the tolerance of 3 the edge must lie above 98 and below 192.
    EXPECT_GT(edge, 0xC0 * 127 / 255 + 3);
    EXPECT_LT(edge, full);

    o.setClickThroughAlpha(1.0f);
    o.draw(&context);
    // The layer context is asked for again instead of using the earlier pointer, because drawing
    // with the new alpha may have rebuilt it.
    EXPECT_EQ(alphaAt(o.getLayerContext(), 140, 60), 0xC0);
}

// Notes the clip rectangle at each circle drawn (the knobs' indicators).
class ClipContext : public qxr_test::TestContext
{
public:
    using TestContext::TestContext;
    void drawCircle(const AM_Point& centre, float radius, float width) override
    {
        // The clip is noted before the circle is drawn, so it is the one in force for that circle.
        clips.push_back(getClipRect());
        TestContext::drawCircle(centre, radius, width);
    }
    std::vector<AM_Rect> clips;
};

// Without a background colour nothing is dimmed and no cache is built; the
// indicator of a control inside a rack is clipped to the rack.
TEST_F(MidiLearnPanes, IndicatorsAreDrawnWithoutABackgroundAndClippedToTheirRack)
{
    knob({10, 10, 40, 40}, 0);
    auto& rack = control<WheelRack>({100, 100, 120, 60});
    auto* inner = new AM_View_Knob(viewMan.get(), {110, 110, 40, 40});
    rack.addChild(inner, kAllLayers, false);
    inner->setEditMode(false);
    inner->showForLayer(true, kAllLayers, false);
    inner->connectParameterPort(0, param(1));
    AM_View_MidiLearnPane& o = overlay();
    ClipContext context(400, 300);
    // A known starting clip is needed twice: the free knob's indicator must be drawn with it
    // unchanged, and it must be back in place after the draw.
    context.setClipRect({0, 0, 400, 300});
    o.draw(&context);
    EXPECT_EQ(o.getLayerContext(), nullptr);
    // The size is asserted first because the next lines index the list. The free knob comes first
    // and the one in the rack second, clipped to the rack's rectangle and not to its own.
    ASSERT_EQ(context.clips.size(), 2u);
    EXPECT_EQ(context.clips[0], (AM_Rect{0, 0, 400, 300}));
    EXPECT_EQ(context.clips[1], (AM_Rect{100, 100, 120, 60}));
    EXPECT_EQ(context.getClipRect(), (AM_Rect{0, 0, 400, 300}));
}

// The overlay starts at a clickThroughAlpha of 0.5: any other value a skin
// sets, the property's default of 0.2 among them, is written with the skin
// and read back.
TEST_F(MidiLearnPanes, TheClickThroughAlphaSetIsWrittenAndReadBack)
{
    for (const char* alpha : {"0.2", "0.7", "0.5"})
    {
        SCOPED_TRACE(alpha);
        AM_View_MidiLearnPane& o = overlay();
        o.setProperty("clickThroughAlpha", 0, alpha);
        std::string script;
        o.outputProperties(&script);
        // The second overlay is a fresh one at the starting value of 0.5. If the script left out
        // 0.2 or 0.7, it would stay at 0.5 and the comparison would fail.
        AM_View_MidiLearnPane& read = overlay();
        const std::string line = "name='clickThroughAlpha' id='0' value='";
        const size_t at = script.find(line);
        // A missing line is not an error in itself: for 0.5 the fresh overlay already has the
        // right value, so the comparison decides. When the line is there, the value runs from its
        // end to the next quote.
        if (at != std::string::npos)
            read.setProperty("clickThroughAlpha", 0,
                             script
                                 .substr(at + line.size(),
                                         script.find('\'', at + line.size()) - at - line.size())
                                 .c_str());
        EXPECT_FLOAT_EQ(read.getClickThroughAlpha(), o.getClickThroughAlpha()) << script;
    }
}

TEST_F(MidiLearnPanes, TheTypeIsRegisteredWithItsDefaultSize)
{
    // The type is found by name because SetUp registered the controls. The new control is never
    // added to a pane, so the test deletes it itself.
    AM_ViewControl* made = viewMan->createControl("MidiLearnPane", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<AM_View_MidiLearnPane*>(made), nullptr);
    EXPECT_EQ(made->getRect()->w, 200.0f);
    delete made;
    // The keyboards take a caption centred below them, the grid and the
    // overlay none.
    const auto& types = AM_View_ControlsRegistrar::instance();
    EXPECT_EQ(types.findType("Keyboard")->captionFlags, 0x1700u);
    EXPECT_EQ(types.findType("KeyboardV2")->captionFlags, 0x1700u);
    EXPECT_EQ(types.findType("Grid")->captionFlags, 0u);
    EXPECT_EQ(types.findType("MidiLearnPane")->captionFlags, 0u);
    for (const char* type : {"Keyboard", "KeyboardV2", "Grid"})
    {
        AM_ViewControl* other = viewMan->createControl(type, nullptr);
        ASSERT_NE(other, nullptr) << type;
        EXPECT_STREQ(other->getTypeName(), type);
        delete other;
    }
}

} // namespace
