// Panes and surfaces: layers chosen by value, by the meter timer and by
// messages, collapsing, children on layers, layer lines read and written,
// the flags and type names of the script, compositing through the pane's
// buffer and its surfaces, and the mouse of movable and rack panes.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_Graphic.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/AM_View_Rack.h"
#include "AM_View/Controls/PropertyLines.h"
#include "AM_View/TickRig.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "GraphicsTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using qxr_test::LogCapture;

// A control that fills its bounds and notes the context it painted into.
class Sheet : public AM_ViewControl
{
public:
    // The kinds word goes on as the first argument of the colour and graphics setup and stays 0
    // unless a test passes one. Edit mode is switched off here, as the rig does for its panes.
    Sheet(AM_ViewMan* viewMan, const AM_Rect& rect, uint32_t colourWord, uint32_t kinds = 0)
        : AM_ViewControl(viewMan, rect), colour(colourWord)
    {
        setupColoursAndGraphics(kinds, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
        setEditMode(false);
    }
    const char* getTypeName() const override { return "Sheet"; }
    void draw(AM_Context* context) override
    {
        // Noted in painting order, so the size counts the renderings and each entry tells where
        // one of them went. The tests compare these pointers with known contexts and never read
        // through them, so an entry may outlast its context.
        paintedInto.push_back(context);
        context->setColour(colour);
        context->fillRect(bounds);
    }
    uint32_t colour;
    std::vector<AM_Context*> paintedInto;
};

// A control that draws through the given function.
class Painter : public AM_ViewControl
{
public:
    Painter(AM_ViewMan* viewMan, const AM_Rect& rect, std::function<void(AM_Context*)> how)
        : AM_ViewControl(viewMan, rect), paintWith(std::move(how))
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
        setEditMode(false);
    }
    const char* getTypeName() const override { return "Painter"; }
    void draw(AM_Context* context) override { paintWith(context); }
    std::function<void(AM_Context*)> paintWith;
};

// Answers a display-only layer parameter's value as the test sets it.
class MeterProvider : public qxr_test::RecordingProvider
{
public:
    using RecordingProvider::RecordingProvider;
    // Hands out the address of the test's own float, so a test changes the reading by assigning
    // meterValue, without a set through the provider. Other parameters keep the recording
    // provider's answer. Until a test sets meterIndex it is -1, and the parameters answer as
    // usual.
    const void* getValuePointer(int32_t index) override
    {
        return index == meterIndex ? &meterValue : RecordingProvider::getValuePointer(index);
    }
    int32_t meterIndex = -1;
    float meterValue = 0.0f;
};

// The fixture of the pane tests: an editor of 800 by 600 whose provider can fake one meter.
// Rectangles given to its helpers are in editor coordinates, also for nested controls: a child of
// a pane at (100, 100) that should lie 10 inside it is placed at (110, 110).
class PaneRig : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        // The view manager is opened with a MeterProvider, which meters() relies on for its cast;
        // opening another provider type here would break it. The size set next is the window that
        // limits how much of a huge pane is buffered.
        openAs<AM_ViewMan, MeterProvider>();
        viewMan().setUpTopControl({0, 0, 800, 600});
        viewMan().getEditRoot()->setStateFlags(0);
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
    }
    // A pane out of edit mode under the parent (the root view when null),
    // with that many layers.
    AM_View_Pane& pane(const AM_Rect& rect, int layers = 1, AM_ViewControl* parent = nullptr,
                       const char* type = "Pane")
    {
        // The cast is unchecked, so the type name must be one that createControl turns into an
        // AM_View_Pane or a class derived from it. The tests pass "Pane", "CollPane" and
        // "RoundedPane"; racks and surfaces are created directly where they are needed.
        auto* made = static_cast<AM_View_Pane*>(viewMan().createControl(type, &rect));
        made->setEditMode(false);
        (parent ? parent : viewMan().getRootView())->addChild(made, kAllLayers, false);
        made->setPaneLayerCount(layers);
        made->showForLayer(true, kAllLayers, false);
        return *made;
    }
    // The mask has one bit for each layer, 0x1 for layer 0 and 0x2 for layer 1. The control is not
    // shown explicitly: whether it can be seen follows from its mask and the parent's current
    // layer. Sheets added later lie after earlier ones among the siblings, which the surface test
    // depends on.
    Sheet& sheet(AM_ViewControl& parent, const AM_Rect& rect, uint32_t mask,
                 uint32_t colour = 0xFF0000FF, uint32_t kinds = 0)
    {
        auto* made = new Sheet(&viewMan(), rect, colour, kinds);
        parent.addChild(made, mask, false);
        return *made;
    }
    MeterProvider& meters() { return static_cast<MeterProvider&>(provider()); }
};

// A value set from outside loses its fraction: 2.7 selects layer 2 and -0.7 layer 0. With three
// layers the valid indexes are 0 to 2, so 5 falls back to 0, as do NaN and 1e30, which no int32_t
// can hold.
TEST_F(PaneRig, TheLayerValueIsTruncatedAndAnIndexOutsideTheLayersSelectsTheFirst)
{
    AM_View_Pane& three = pane({0, 0, 100, 100}, 3);
    struct Case
    {
        float value;
        int32_t layer;
    };
    // The order matters: 5.0 comes right after 1.2, so the pane stands on layer 1 and has to
    // switch to reach 0. At the start it would be on layer 0 already and the case would show
    // nothing.
    for (const Case& c : {Case{2.7f, 2}, Case{1.2f, 1}, Case{5.0f, 0}, Case{-0.7f, 0},
                          Case{-1.0f, 0}, Case{NAN, 0}, Case{1e30f, 0}})
    {
        three.setParameterValue(0, &c.value);
        EXPECT_EQ(three.getCurrentLayer(), c.layer) << c.value;
    }
    // Layer 2 is selected first for the same reason, so that the fallback of selectLayer(5) to
    // layer 0 is a visible change.
    three.selectLayer(2);
    three.selectLayer(5);
    EXPECT_EQ(three.getCurrentLayer(), 0);
}

// A polled reading is rounded, unlike a value set directly: 2.7 gives layer 3 here and layer 2
// through setParameterValue. Connecting a display-only parameter is also what gives the pane its
// timer.
TEST_F(PaneRig, ADisplayOnlyLayerParameterIsPolledAndRounded)
{
    AM_View_Pane& three = pane({0, 0, 100, 100}, 3);
    ParamInfo* meter = descriptor("PCore", "ChanMet");
    ASSERT_NE(meter, nullptr);
    meters().meterIndex = static_cast<int32_t>(meter->ParamID);
    three.connectParameterPort(0, meter);
    EXPECT_TRUE(three.hasTimer());
    meters().meterValue = 2.7f;
    three.timer();
    EXPECT_EQ(three.getCurrentLayer(), 0) << "rounded 2.7 is layer 3, which the pane lacks";
    // Layer 3 exists from here on, yet the next tick leaves the pane on 0, since the reading is
    // still the 2.7 already handled. It takes a changed reading to select again: 1.4 moves the
    // pane to layer 1, and only then does 2.7 bring it to layer 3.
    three.setPaneLayerCount(4);
    three.timer();
    EXPECT_EQ(three.getCurrentLayer(), 0) << "the same reading is not taken twice";
    meters().meterValue = 1.4f;
    three.timer();
    EXPECT_EQ(three.getCurrentLayer(), 1);
    meters().meterValue = 2.7f;
    three.timer();
    EXPECT_EQ(three.getCurrentLayer(), 3);
}

// The parent's height follows the fold. The first pane covers 200 to 300 in a parent of 300:
// folded, the parent loses its 100 and is 200 high; opened, the pane's bottom at 300 sticks out by
// 100, so the parent grows back to 300.
TEST_F(PaneRig, CollapsingShrinksTheParentAndRestoresItOnlyWhenThePaneSticksOut)
{
    AM_View_Pane& outer = pane({0, 0, 300, 300});
    AM_View_Pane& folding = pane({0, 200, 300, 100}, 2, &outer, "CollPane");
    EXPECT_STREQ(folding.getTypeName(), "CollPane");
    // The name "-" marks a layer as the collapsed one. Selecting it folds the pane, and selecting
    // a layer with another name opens it again.
    folding.setLayerName(1, "-");
    folding.selectLayer(1);
    EXPECT_TRUE(folding.isCollapsed());
    EXPECT_EQ(outer.getRect()->h, 200.0f);
    folding.selectLayer(0);
    EXPECT_FALSE(folding.isCollapsed());
    EXPECT_EQ(outer.getRect()->h, 300.0f);

    // A pane above the parent's bottom shrinks it too, but opening it again
    // grows the parent only when the pane then sticks out by more than 5.
    AM_View_Pane& high = pane({0, 0, 300, 100}, 2, &outer, "CollPane");
    // The parent is 300 high again at this point and shrinks to 200. The pane's bottom at 100 lies
    // well inside that, so opening it leaves the parent at 200: folding and opening are not
    // symmetrical here.
    high.setLayerName(1, "-");
    high.selectLayer(1);
    EXPECT_TRUE(high.isCollapsed());
    EXPECT_EQ(outer.getRect()->h, 200.0f);
    high.selectLayer(0);
    EXPECT_FALSE(high.isCollapsed());
    EXPECT_EQ(outer.getRect()->h, 200.0f);
}

// The mask that stands for all layers is replaced on adding by the bit of the layer showing at
// that moment: with layer 1 current it becomes 1 << 1, or 0x2. A control meant for another layer
// must therefore be given its mask explicitly, as the second sheet is.
TEST_F(PaneRig, AChildWithEveryLayerGoesOnTheCurrentLayerOnly)
{
    AM_View_Pane& two = pane({0, 0, 200, 200}, 2);
    two.selectLayer(1);
    Sheet& child = sheet(two, {10, 10, 20, 20}, kAllLayers);
    EXPECT_EQ(child.getLayerMask(), 0x2u);
    EXPECT_TRUE(child.isVisible(true));
    Sheet& other = sheet(two, {40, 10, 20, 20}, 0x1);
    EXPECT_FALSE(other.isVisible(true)) << "its layer is not the current one";
    two.selectLayer(0);
    EXPECT_FALSE(child.isVisible(true));
    EXPECT_TRUE(other.isVisible(true));
}

// A hidden child can make its pane switch to the child's layer. The pane refuses while the view's
// current control sits on the layer that would go away: the first sheet has mask 0x1 and would
// vanish with layer 1, so the pane logs this and stays. Once no control is current, the same
// request succeeds.
TEST_F(PaneRig, AChildAsksForItsLayerUnlessTheCurrentControlWouldVanish)
{
    AM_View_Pane& two = pane({0, 0, 200, 200}, 2);
    Sheet& first = sheet(two, {10, 10, 20, 20}, 0x1);
    Sheet& second = sheet(two, {40, 10, 20, 20}, 0x2);
    viewMan().setCurrentControl(&first);
    LogCapture log;
    second.checkVisibleOrTellParent();
    EXPECT_EQ(two.getCurrentLayer(), 0);
    EXPECT_TRUE(
        log.contains("Can not switch layer because current control would become invisible"));
    viewMan().setCurrentControl(nullptr);
    second.checkVisibleOrTellParent();
    EXPECT_EQ(two.getCurrentLayer(), 1);
    EXPECT_TRUE(second.isVisible(true));
}

// A layer line creates the layers up to its id, so id 2 on a pane of one layer makes three. Ids
// run from 0 to 31, matching the 32 bits of a layer mask. A name is cut to 31 characters, so the
// 40 given here lose their last nine.
TEST_F(PaneRig, LayerLinesBeyondTheThirtyTwoAreRefusedAndNamesAreCut)
{
    AM_View_Pane& named = pane({0, 0, 100, 100});
    LogCapture log;
    const std::string longName(40, 'n');
    named.setProperty("layer", 2, longName.c_str());
    EXPECT_EQ(named.getLayerCount(), 3);
    EXPECT_EQ(std::string(named.getLayerName(2)), std::string(31, 'n'));
    for (int32_t id : {32, 1000, -1})
        named.setProperty("layer", id, "far");
    EXPECT_EQ(named.getLayerCount(), 3);
    EXPECT_TRUE(log.contains("layer 32 outside 0..31 ignored")) << log.text();
    // Unlike a layer line, setLayerName does not add layers: an index the pane lacks is logged and
    // nothing is named.
    named.setLayerName(40, "x");
    EXPECT_TRUE(log.contains("has no layer 40"));
    // 31 is the highest id taken; it raises the count from 3 to the full 32 in one step.
    named.setProperty("layer", 31, "last");
    EXPECT_EQ(named.getLayerCount(), 32);
    EXPECT_STREQ(named.getLayerName(31), "last");
}

TEST_F(PaneRig, TheScriptLinesNameEachLayerAndOnlyTheFlagsThatAreOn)
{
    AM_View_Pane& written = pane({0, 0, 100, 100});
    // The name comes first because the written PROPERTY lines refer to their control by it.
    written.setName("Written");
    written.setProperty("layer", 0, "Osc");
    written.setProperty("layer", 1, "Filter");
    written.setProperty("movable", 0, "YES");
    written.setProperty("hideOnInit", 0, "yes"); // only "YES" sets it
    std::string out;
    written.outputControl(&out);
    EXPECT_NE(out.find("CONTROL type='Pane' name='Written'"), std::string::npos) << out;
    EXPECT_NE(out.find("PROPERTY control='Written' name='layer' id='0' value='Osc'"),
              std::string::npos);
    EXPECT_NE(out.find("PROPERTY control='Written' name='layer' id='1' value='Filter'"),
              std::string::npos);
    EXPECT_NE(out.find("PROPERTY control='Written' name='movable' id='0' value='YES'"),
              std::string::npos);
    for (const char* off : {"hideOnInit", "RackMember", "clickThrough", "disableStandardMenu"})
        EXPECT_EQ(out.find(std::string("name='") + off + "'"), std::string::npos) << off;

    // A rounded pane is not written under its own type name: it becomes a plain Pane with a
    // graphics property that brings the round corners back on reading. A CollPane has to keep its
    // type name, as the last check shows.
    AM_View_Pane& rounded = pane({0, 0, 100, 100}, 1, nullptr, "RoundedPane");
    std::string roundedOut;
    rounded.outputControl(&roundedOut);
    EXPECT_NE(roundedOut.find("CONTROL type='Pane'"), std::string::npos) << roundedOut;
    EXPECT_NE(roundedOut.find("name='graphics' id='0' value='defaultRoundRect'"),
              std::string::npos);
    AM_View_Pane& folding = pane({0, 0, 100, 100}, 1, nullptr, "CollPane");
    std::string foldingOut;
    folding.outputControl(&foldingOut);
    EXPECT_NE(foldingOut.find("CONTROL type='CollPane'"), std::string::npos);
}

// A pane starts square-cornered at 12, blends by the second mode and lies
// under the overlays, none of which is its property's default: set to the
// default in the inspector, each must be written, or the skin read again
// gives the starting value.
TEST_F(PaneRig, APropertySetToItsDefaultComesBackFromTheScriptAsSet)
{
    // Reads the current values through the pointers in the descriptors and turns them into floats,
    // so two panes can be compared as plain vectors. Floats and integers are read at their own
    // width and the remaining types as one byte; a descriptor type of another width would need its
    // own branch.
    const auto held = [](AM_View_Pane& p)
    {
        AM_View_Property d[iView_PropertyInterface::kMaxDescriptors];
        const int32_t n = p.getPropertyDescriptors(d);
        std::vector<float> values;
        for (int32_t i = 0; i < n; ++i)
            values.push_back(d[i].type == AM_PropertyType::kFloat ? *static_cast<float*>(d[i].value)
                             : d[i].type == AM_PropertyType::kInteger
                                 ? static_cast<float>(*static_cast<int32_t*>(d[i].value))
                                 : static_cast<float>(*static_cast<uint8_t*>(d[i].value)));
        return values;
    };
    // The last pair sets the radius to what a new pane has anyway, so the round trip is also
    // checked for a value that differs from the property's default but not from the pane's start.
    const std::pair<const char*, const char*> cases[] = {
        {"Radius", "0"}, {"BlendMode", "0"}, {"isAboveOverlays", "YES"}, {"Radius", "12"}};
    for (const auto& [name, value] : cases)
    {
        SCOPED_TRACE(std::string(name) + "=" + value);
        AM_View_Pane& written = pane({0, 0, 100, 100});
        written.setName("P");
        written.setProperty(name, 0, value);
        std::string out;
        written.outputControl(&out);
        written.outputProperties(&out);
        // A new pane with its starting values plays the part of the skin read again. It gets the
        // same name because the lines are addressed to "P". A property left out of the script
        // would keep the starting value here and make the two vectors differ.
        AM_View_Pane& read = pane({0, 0, 100, 100});
        read.setName("P");
        qxr_test::readPropertyLines(read, out);
        EXPECT_EQ(held(read), held(written)) << out;
    }
}

// Setting the flag does not hide the pane at once. It stays visible until the view manager's
// message that the view is initialised arrives, and that message does the hiding.
TEST_F(PaneRig, HideOnInitPanesHideWhenTheViewIsInitialised)
{
    AM_View_Pane& popup = pane({0, 0, 100, 100});
    popup.setProperty("hideOnInit", 0, "YES");
    EXPECT_TRUE(popup.isVisible(true));
    popup.receiveMessage(&viewMan(), AM_ViewMsg::kViewInitialized, 0, nullptr);
    EXPECT_FALSE(popup.isVisible(true));
}

// ------------------------------------------------------------- painting

class PaneCompositing : public PaneRig
{
protected:
    // A target of 200 by 200 pixels at scale 1, so editor coordinates are pixel coordinates. The
    // width is repeated in pixel() as the row length: change both together, and read only from 0
    // to 199 in either direction.
    AM_AGG_Context target{200, 200};

    // Paints the pane onto the target over its whole rectangle.
    void paint(AM_View_Pane& p) { p.paintTree(&target, *p.getRect(), true, true, false); }
    uint32_t pixel(int x, int y) const
    {
        const uint8_t* p = target.getPixels() + (static_cast<size_t>(y) * 200 + x) * 4;
        // The bytes lie in memory as blue, green, red, alpha. They are put together as red, green,
        // blue, alpha from the top byte down, the order of the colour words given to setColour, so
        // 0x00FF00FF is opaque green in both.
        return uint32_t(p[2]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 8 | p[3];
    }
};

// A pane a skin made far larger than the window (a digit too many), or
// placed partly outside it, buffers only what the window shows of it, and
// shows its children where they stand, from the buffer and from its cache.
TEST_F(PaneCompositing, AnOffscreenPaneFarLargerThanTheWindowBuffersOnlyWhatItShows)
{
    AM_View_Pane& huge = pane({-100, 50, 16000, 9000});
    huge.setProperty("useOffscreen", 0, "YES");
    sheet(huge, {10, 60, 50, 50}, 0x1, 0x00FF00FF);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "painted" : "from the cache");
        paint(huge);
        const AM_Context* buffer = huge.getOffscreenContext();
        ASSERT_NE(buffer, nullptr);
        // The pane starts at x -100 and reaches far past the right edge, so the whole window width
        // of 800 shows it. Its top is at 50 in a window of 600, which leaves 550 rows.
        EXPECT_EQ(buffer->getWidth(), 800);
        EXPECT_EQ(buffer->getHeight(), 550);
        // The child covers 10 to 59 across and 60 to 109 down. The four points are its first and
        // last pixel and the ones diagonally just outside, so a shift by a single pixel fails,
        // including one from mixing up the pane's origin at -100 with the buffer's at 0.
        EXPECT_EQ(pixel(10, 60), 0x00FF00FFu);
        EXPECT_EQ(pixel(59, 109), 0x00FF00FFu);
        EXPECT_NE(pixel(60, 110), 0x00FF00FFu);
        EXPECT_NE(pixel(9, 59), 0x00FF00FFu);
    }
}

TEST_F(PaneCompositing, ACachedBufferIsReusedUntilUncachedAndEveryPaintRendersWithoutTheCache)
{
    AM_View_Pane& cached = pane({0, 0, 100, 100});
    cached.setProperty("useOffscreen", 0, "YES");
    Sheet& child = sheet(cached, {10, 10, 50, 50}, 0x1, 0x00FF00FF);
    paint(cached);
    paint(cached);
    EXPECT_EQ(child.paintedInto.size(), 1u) << "the second paint only composites";
    EXPECT_TRUE(cached.isOffscreenValid());
    EXPECT_EQ(pixel(20, 20), 0x00FF00FFu);
    AM_MenuEntry uncache;
    // The entry number stands in the upper 16 bits and 5 in the lower ones. This command discards
    // the kept rendering, so the next paint draws the child a second time.
    uncache.command = 14 * 65536 + 5;
    EXPECT_TRUE(cached.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &uncache));
    paint(cached);
    EXPECT_EQ(child.paintedInto.size(), 2u);

    // With OScache off the pane still has a buffer but never counts it as valid, so both paints
    // run the child's draw. The pane lies at 100 to 199, clear of the first one and just within
    // the target.
    AM_View_Pane& uncached = pane({100, 100, 100, 100});
    uncached.setProperty("useOffscreen", 0, "YES");
    uncached.setProperty("OScache", 0, "NO");
    Sheet& fresh = sheet(uncached, {110, 110, 20, 20}, 0x1);
    paint(uncached);
    paint(uncached);
    EXPECT_EQ(fresh.paintedInto.size(), 2u);
    EXPECT_FALSE(uncached.isOffscreenValid());
}

// A surface changes where the siblings after it are drawn, so the order of adding is the point of
// the test: the sheet before it goes to the pane's buffer in all three modes. The one after it
// goes to that same buffer, to the surface's own buffer or straight to the target, depending on
// the mode.
TEST_F(PaneCompositing, TheSurfaceModesSendTheChildrenAfterThemToTheirOwnDestinations)
{
    for (uint32_t mode : {AM_View_Pane::kSwitchBlendMode, AM_View_Pane::kOffscreenBuffer,
                          AM_View_Pane::kLiveDrawing})
    {
        AM_View_Pane& layered = pane({0, 0, 100, 100});
        layered.setProperty("useOffscreen", 0, "YES");
        Sheet& before = sheet(layered, {0, 0, 100, 50}, 0x1, 0x0000FFFF);
        const AM_Rect small{0, 0, 32, 32};
        auto* surface = static_cast<AM_View_Surface*>(viewMan().createControl("Surface", &small));
        layered.addChild(surface, 0x1, false);
        surface->setCompositing(mode);
        Sheet& after = sheet(layered, {0, 50, 100, 50}, 0x1, 0xFF0000FF);
        paint(layered);
        ASSERT_EQ(before.paintedInto.size(), 1u);
        ASSERT_EQ(after.paintedInto.size(), 1u);
        EXPECT_EQ(before.paintedInto[0], layered.getOffscreenContext());
        AM_Context* expected =
            mode == AM_View_Pane::kSwitchBlendMode   ? layered.getOffscreenContext()
            : mode == AM_View_Pane::kOffscreenBuffer ? surface->getOffscreenContext()
                                                     : static_cast<AM_Context*>(&target);
        EXPECT_EQ(after.paintedInto[0], expected) << "mode " << mode;
        // Whichever way, both halves reach the target.
        EXPECT_EQ(pixel(50, 20), 0x0000FFFFu) << "mode " << mode;
        EXPECT_EQ(pixel(50, 80), 0xFF0000FFu) << "mode " << mode;
        layered.showForLayer(false, kAllLayers, false);
    }
}

TEST_F(PaneCompositing, ASecondBufferReplacesTheFirstWithAnAlert)
{
    AM_View_Pane& buffered = pane({0, 0, 100, 100});
    LogCapture log;
    buffered.addOffScreenContext();
    AM_Context* first = buffered.getOffscreenContext();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(log.contains("ALERT! - There's a context already"));
    buffered.addOffScreenContext();
    EXPECT_TRUE(log.contains("ALERT! - There's a context already"));
    // Checks just that a buffer exists. Comparing it with the first would prove nothing, since the
    // new one may be allocated at the address the old one had.
    EXPECT_NE(buffered.getOffscreenContext(), nullptr);

    const AM_Rect small{0, 0, 32, 32};
    // No parent ever takes this surface, so the test owns it and deletes it through the
    // unique_ptr. Without a parent there is no pane to take a buffer's size from, and the call
    // must end in the log line.
    std::unique_ptr<AM_ViewControl> orphan(viewMan().createControl("Surface", &small));
    static_cast<AM_View_Surface*>(orphan.get())->addOffScreenContext();
    EXPECT_TRUE(log.contains("AM_View_Surface::addOffScreenContext() with parent NULL"));
}

// Covering needs three things together: a z layer above 0, an opaque colour and a rectangle wholly
// inside the pane. The square at (90, 90) reaches 110 and so leaves the pane's 100, and "trans
// red" fails although the z layer is still 2.
TEST_F(PaneCompositing, ARaisedOpaquePaneCoversWhatLiesInside)
{
    AM_View_Pane& raised = pane({0, 0, 100, 100});
    raised.setColour(viewMan().findColour("red"), 0);
    EXPECT_FALSE(raised.coversRect({10, 10, 10, 10})) << "z layer 0";
    raised.setZLayer(2);
    EXPECT_TRUE(raised.coversRect({10, 10, 10, 10}));
    EXPECT_FALSE(raised.coversRect({90, 90, 20, 20})) << "not inside";
    raised.setColour(viewMan().findColour("trans red"), 0);
    EXPECT_FALSE(raised.coversRect({10, 10, 10, 10}));
}

TEST_F(PaneCompositing, ACachedPaneAwayFromTheCornerShowsItsImagesLinesAndTextWhereItsFillsGo)
{
    // A skin's cached pane at (100, 100) paints its children into a buffer
    // whose origin is minus the pane's position; its children's images,
    // AGG lines, rings, frames and text must land as in a pane at (0, 0).
    qxr_test::TempDir dir;
    std::vector<uint32_t> words;
    // Every third pixel gets the second word. As 12 is a multiple of 3, the rows are all alike and
    // form upright stripes, so an image shifted sideways by one pixel does not look the same.
    for (int i = 0; i < 12 * 8; ++i)
        words.push_back(i % 3 ? 0x20C040FFu : 0xC0408080u);
    qxr_test::writeTestPng(dir, "chip.png", qxr_test::rgbaImage(12, 8, words));
    // The painters below hold a reference to this graphic, so they may be painted only while this
    // test body runs.
    AM_AGG_Graphic chip(&viewMan(), dir.file("chip.png"), "chip.png", 0);
    ASSERT_TRUE(chip.load());
    const auto add = [&](AM_View_Pane& p, std::function<void(AM_Context*)> how)
    { p.addChild(new Painter(&viewMan(), *p.getRect(), std::move(how)), 0x1, false); };
    // Builds the same picture at either corner. Each coordinate has the corner added because
    // children draw in editor coordinates; a coordinate without it would land outside the pane at
    // 100.
    const auto build = [&](float corner) -> AM_View_Pane&
    {
        AM_View_Pane& p = pane({corner, corner, 100, 100});
        p.setProperty("useOffscreen", 0, "YES");
        const float c = corner;
        add(p,
            [c](AM_Context* k)
            {
                k->setColour(0x3050FFFFu);
                k->fillRect({c + 2, c + 2, 10, 6});
            });
        add(p, [&chip, c](AM_Context* k) { chip.paintSimple(k, {c + 20, c + 4, 12, 8}, 1); });
        add(p, [&chip, c](AM_Context* k) { chip.paintSimple(k, {c + 40, c + 4, 30, 20}, 1); });
        add(p,
            [&chip, c](AM_Context* k) {
                chip.paint(k, {c + 74, c + 4, 20, 14}, 1.0f, 30.0f, 0.8f, nullptr, nullptr);
            });
        add(p,
            [c](AM_Context* k)
            {
                k->setColour(0xFFFFFFFFu);
                k->drawLine({c + 4, c + 40}, {c + 40, c + 60}, 2.0f);
                k->drawArc({c + 70, c + 50}, 8.0f, 14.0f, -120.0f, 120.0f);
                // The cast relies on painters being handed an AM_AGG_Context both as the target
                // and as a pane's buffer.
                static_cast<AM_AGG_Context*>(k)->frameRectPixels({c + 4, c + 70, 20, 12});
                k->setFontSize(12.0f);
                k->drawText("Gain", {c + 40, c + 70, 50, 20}, 0, 1);
            });
        p.showForLayer(true, kAllLayers, false);
        return p;
    };
    // Copies a square of 100 by 100 from the target, row after row, so the pixel (x, y) of the
    // pane is found at index y * 100 + x whichever corner it came from.
    const auto block = [this](int corner)
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                out.push_back(pixel(corner + x, corner + y));
        return out;
    };
    AM_View_Pane& atCorner = build(0);
    paint(atCorner);
    const std::vector<uint32_t> expected = block(0);
    atCorner.showForLayer(false, kAllLayers, false);
    AM_View_Pane& away = build(100);
    paint(away);
    const std::vector<uint32_t> got = block(100);
    // Every part was drawn at the corner: the fill, the copied, stretched
    // and turned image, the line, the ring, the frame and the text.
    for (auto [x, y] : {std::pair{5, 5}, {25, 8}, {55, 14}, {84, 11}, {22, 51}, {70, 38}, {4, 76}})
        EXPECT_NE(expected[static_cast<size_t>(y) * 100 + x] & 0xFFu, 0u) << x << "," << y;
    // Counts the pixels in the text's box whose alpha is not 0. A glyph's exact pixels depend on
    // the font, so no single point is checked. Without these checks two empty squares would
    // compare as equal.
    int text = 0;
    for (int y = 70; y < 90; ++y)
        for (int x = 40; x < 90; ++x)
            text += (expected[static_cast<size_t>(y) * 100 + x] & 0xFFu) != 0 ? 1 : 0;
    EXPECT_GT(text, 20);
    int differing = 0;
    for (size_t i = 0; i < got.size(); ++i)
        differing += got[i] != expected[i] ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

// At every editor scale a buffered pane, its surface's buffer and its
// cache show exactly the pixels its children paint straight onto the
// editor (at 150 % from a position of half pixels too): the buffers hold
// device pixels, not an image stretched from scale 1, one kept from
// another scale is drawn anew, and a cache reused over a surface does not
// draw the surface's buffer a second time.
TEST_F(PaneCompositing, ABufferedPaneShowsAtEveryScaleWhatItsChildrenPaintDirectly)
{
    const auto build = [this](bool buffered, bool throughSurface) -> AM_View_Pane&
    {
        // The odd position is chosen for the scale 1.5, where 101 becomes 151.5 and edges fall in
        // the middle of a device pixel. The same holds for the fill at 103, which starts at 154.5.
        // A buffer placed on rounded pixels would show different edges.
        AM_View_Pane& p = pane({101, 101, 101, 101});
        if (buffered)
            p.setProperty("useOffscreen", 0, "YES");
        if (throughSurface)
        {
            const AM_Rect small{101, 101, 32, 32};
            auto* surface =
                static_cast<AM_View_Surface*>(viewMan().createControl("Surface", &small));
            // The surface must be added before the painter, since it redirects the siblings that
            // follow it.
            p.addChild(surface, 0x1, false);
            surface->setCompositing(AM_View_Pane::kOffscreenBuffer);
            surface->setSurfaceBlendMode(1);
        }
        p.addChild(new Painter(&viewMan(), *p.getRect(),
                               [](AM_Context* k)
                               {
                                   k->setColour(0x3050FFFFu);
                                   k->fillRect({103, 103, 9, 5});
                                   k->setColour(0xFFFFFFFFu);
                                   k->drawLine({105, 140}, {141, 161}, 1.0f);
                                   k->setFontSize(12.0f);
                                   k->drawText("Gain", {141, 171, 50, 20}, 0, 1);
                               }),
                   0x1, false);
        p.showForLayer(true, kAllLayers, false);
        return p;
    };
    for (const float scale : {1.0f, 1.5f, 2.0f})
        for (const bool throughSurface : {false, true})
        {
            SCOPED_TRACE(testing::Message()
                         << "scale " << scale << (throughSurface ? " through a surface" : ""));
            // The target grows with the scale: 220, 330 or 440 pixels. The pane ends at 202 in
            // editor units, so it fits at each of them.
            const int side = static_cast<int>(220 * scale);
            const auto render = [&](AM_View_Pane& p, AM_AGG_Context& onto)
            {
                onto.setScale(scale, static_cast<float>(side), static_cast<float>(side));
                p.paintTree(&onto, *p.getRect(), true, true, false);
                // Pixels are compared as whole words in memory order. Both sides come from this
                // same function, so the order of the channels does not matter.
                const auto* bytes = reinterpret_cast<const uint32_t*>(onto.getPixels());
                return std::vector<uint32_t>(bytes, bytes + static_cast<size_t>(side) * side);
            };
            AM_View_Pane& direct = build(false, throughSurface);
            AM_AGG_Context plain(side, side);
            const std::vector<uint32_t> expected = render(direct, plain);
            direct.showForLayer(false, kAllLayers, false);
            AM_View_Pane& buffered = build(true, throughSurface);
            // The buffer first drawn at scale 1 and kept: the paint at the
            // scale must not show it. A cached pane shows its surface's
            // buffer once, inside its own, as the fresh rendering does.
            AM_AGG_Context first(220, 220);
            // Fills the pane's buffer at scale 1 before the measured paints. At scales 1.5 and 2
            // the "painted" round then meets a kept buffer of the wrong scale; the second round
            // meets the one just made.
            buffered.paintTree(&first, *buffered.getRect(), true, true, false);
            for (const char* round : {"painted", "from the cache"})
            {
                // Each round paints onto an empty target. Over an earlier picture the smoothed
                // edges of line and text would blend twice and differ from the direct rendering.
                AM_AGG_Context onto(side, side);
                const std::vector<uint32_t> got = render(buffered, onto);
                int differing = 0;
                for (size_t i = 0; i < got.size(); ++i)
                    differing += got[i] != expected[i] ? 1 : 0;
                EXPECT_EQ(differing, 0) << round;
            }
            buffered.showForLayer(false, kAllLayers, false);
        }
}

// A cached pane that is dragged, resized or placed anew by a layout shows
// its children as a pane without a buffer does, at every scale: a buffer
// made to the new size is empty, and its cache no longer holds the
// rendering (the pane vanished after a drag at 150 %).
TEST_F(PaneCompositing, ACachedPaneDraggedOrResizedShowsItsChildrenAgain)
{
    struct Change
    {
        const char* name;
        std::function<void(AM_View_Pane&)> apply;
    };
    const Change changes[] = {
        {"dragged",
         [](AM_View_Pane& p)
         {
             p.setProperty("movable", 0, "YES");
             // The grab at (30, 30) and the drag to (41, 37) move the pane by 11 and 7, from (20,
             // 20) to (31, 27). At 150 % that is 46.5 and 40.5, so the moved pane starts between
             // device pixels.
             p.mouseDown({30, 30}, 0);
             p.mouseDrag({41, 37}, 0);
         }},
        {"resized", [](AM_View_Pane& p) { p.growBy(0, 0, 14, 9, false); }},
        {"placed by a layout",
         [](AM_View_Pane& p) {
             p.setRectDirect({24, 31, 70, 66});
         }},
    };
    const auto build = [this](bool buffered) -> AM_View_Pane&
    {
        AM_View_Pane& p = pane({20, 20, 60, 60});
        if (buffered)
            p.setProperty("useOffscreen", 0, "YES");
        p.addChild(new Painter(&viewMan(), *p.getRect(),
                               [&p](AM_Context* k)
                               {
                                   // The pane's rectangle is read at each draw, not when the
                                   // painter is made, so the fill follows the pane however it was
                                   // moved or resized, 4 units inside its edges. The captured
                                   // reference is to the pane itself, which lives on after build
                                   // returns.
                                   const AM_Rect& r = *p.getRect();
                                   k->setColour(0x3050FFFFu);
                                   k->fillRect({r.x + 4, r.y + 4, r.w - 8, r.h - 8});
                               }),
                   0x1, false);
        p.showForLayer(true, kAllLayers, false);
        return p;
    };
    // Large enough for the biggest result: the layout puts the pane's bottom at 31 + 66 = 97,
    // which is 194 at scale 2.
    constexpr int kSide = 240;
    for (const float scale : {1.0f, 1.5f, 2.0f})
        for (const Change& change : changes)
        {
            SCOPED_TRACE(testing::Message() << change.name << " at scale " << scale);
            const auto render = [&](AM_View_Pane& p)
            {
                AM_AGG_Context onto(kSide, kSide);
                onto.setScale(scale, kSide, kSide);
                p.paintTree(&onto, *p.getRect(), true, true, false);
                const auto* bytes = reinterpret_cast<const uint32_t*>(onto.getPixels());
                return std::vector<uint32_t>(bytes, bytes + static_cast<size_t>(kSide) * kSide);
            };
            AM_View_Pane& direct = build(false);
            change.apply(direct);
            const std::vector<uint32_t> expected = render(direct);
            direct.showForLayer(false, kAllLayers, false);
            AM_View_Pane& buffered = build(true);
            // The picture is thrown away. The paint is there to make the buffer and its cache at
            // the old place and size; without it the change would come before any buffer existed,
            // and a stale cache could not show up.
            render(buffered);
            change.apply(buffered);
            const std::vector<uint32_t> got = render(buffered);
            int differing = 0;
            for (size_t i = 0; i < got.size(); ++i)
                differing += got[i] != expected[i] ? 1 : 0;
            EXPECT_EQ(differing, 0);
            buffered.showForLayer(false, kAllLayers, false);
        }
}

// A cached pane switched to another layer (a page chosen by its selector)
// shows that layer's children, and the highlight frame a hint turns on or
// off: its cache held the old page and the old frame.
TEST_F(PaneCompositing, ACachedPaneShowsTheLayerAndTheFrameItSwitchesTo)
{
    AM_View_Pane& paged = pane({0, 0, 100, 100}, 2);
    paged.setProperty("useOffscreen", 0, "YES");
    paged.setProperty("layer", 0, "Osc");
    paged.setProperty("layer", 1, "Filter");
    paged.setProperty("Radius", 0, "0");
    paged.setColour(viewMan().findColour("red"), 2);
    // Both sheets have the same rectangle and differ in layer and colour, so the pixel at (20, 20)
    // tells which layer was rendered. The point (5, 5) used for the highlight lies in the pane but
    // outside both sheets.
    sheet(paged, {10, 10, 50, 50}, 0x1, 0x00FF00FF);
    sheet(paged, {10, 10, 50, 50}, 0x2, 0x0000FFFF);
    paged.selectLayer(0);
    paint(paged);
    ASSERT_EQ(pixel(20, 20), 0x00FF00FFu);
    paged.selectLayer(1);
    paint(paged);
    EXPECT_EQ(pixel(20, 20), 0x0000FFFFu) << "the second layer's child";
    char filter[] = "Filter";
    // The text is the name of the layer now showing, and the number before it turns the highlight
    // on with 1 and off with 0. The highlight is drawn in the colour set in slot 2 above. Neither
    // message changes the layer, so the cache has to be renewed for the frame alone.
    paged.receiveMessage(nullptr, AM_ViewMsg::kHintText, 1, filter);
    paint(paged);
    EXPECT_EQ(pixel(5, 5), 0xFF0000FFu) << "the highlight fills the pane";
    paged.receiveMessage(nullptr, AM_ViewMsg::kHintText, 0, filter);
    paint(paged);
    EXPECT_NE(pixel(5, 5), 0xFF0000FFu) << "and goes";
}

TEST_F(PaneRig, IntegerizeChildrenIsOneStepThatUndoGivesBack)
{
    AM_View_Pane& outer = pane({0, 0, 400, 300});
    AM_View_Pane& inner = pane({10.6f, 20.4f, 200.7f, 150.2f}, 1, &outer);
    Sheet& nested = sheet(inner, {30.5f, 40.5f, 20.9f, 20.2f}, 0x1);
    Sheet& left = sheet(outer, {-5.7f, 250.3f, 60.8f, 30.6f}, 0x1);
    // These are copies: getRect points at the live rectangle, which the command is about to
    // change.
    const AM_Rect innerBefore = *inner.getRect();
    const AM_Rect nestedBefore = *nested.getRect();
    const AM_Rect leftBefore = *left.getRect();

    AM_MenuEntry entry;
    entry.command = AM_menuCommand(11, 5); // "integerize children"
    outer.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &entry);
    // The fractions are cut off: 10.6 and 20.4 become 10 and 20, which moves the pane by -0.6 and
    // -0.4. Its child goes along, from 30.5 to 29.9 and from 40.5 to 40.1.
    const AM_Rect innerAfter{10, 20, 200, 150};
    // Moved with its parent first (to 29.9, 40.1), then truncated itself;
    // nearly square, it becomes square.
    const AM_Rect nestedAfter{29, 40, 20, 20};
    // Truncation goes towards zero, so -5.7 becomes -5. Rounding down would give -6.
    const AM_Rect leftAfter{-5, 250, 60, 30};
    EXPECT_EQ(*inner.getRect(), innerAfter);
    EXPECT_EQ(*nested.getRect(), nestedAfter);
    EXPECT_EQ(*left.getRect(), leftAfter);

    // A single undo has to restore all three rectangles, the nested one included, with their
    // fractions.
    viewMan().undo();
    EXPECT_EQ(*inner.getRect(), innerBefore);
    EXPECT_EQ(*nested.getRect(), nestedBefore);
    EXPECT_EQ(*left.getRect(), leftBefore);
    viewMan().redo();
    EXPECT_EQ(*inner.getRect(), innerAfter);
    EXPECT_EQ(*nested.getRect(), nestedAfter);
    EXPECT_EQ(*left.getRect(), leftAfter);
}

TEST_F(PaneRig, EmbedToLayerIsOneStepAndNeverTakesAPaneThatHoldsTheTarget)
{
    AM_View_Pane& outer = pane({0, 0, 400, 300});
    AM_View_Pane& inner = pane({10, 10, 200, 150}, 2, &outer);
    AM_View_Pane& deepest = pane({20, 20, 100, 100}, 1, &inner);
    Sheet& loose = sheet(outer, {250, 20, 40, 40}, 0x1);
    AM_ViewControl* root = viewMan().getRootView();
    AM_MenuEntry embed;
    embed.command = AM_menuCommand(2, 5); // "embed to Layer"

    // The selection holds the pane that holds the target: taking it would
    // hang it below itself, out of the editor.
    viewMan().selectControl(&outer, true);
    // The target is the innermost pane and the selection is its grandparent. The command must
    // leave the tree as it was: the outer pane stays under the root and the innermost one gets no
    // child.
    deepest.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &embed);
    EXPECT_EQ(outer.getParentControl(), root);
    EXPECT_EQ(deepest.getParentControl(), &inner);
    EXPECT_EQ(deepest.getFirstChildControl(), nullptr);
    viewMan().selectControl(nullptr, true);

    // A child on another layer of the pane it leaves: one undo step puts it
    // back there, hidden, and redo takes it into the pane again.
    outer.setPaneLayerCount(2);
    // The sheet is put on the outer pane's layer 1 while that pane shows layer 0, so it is hidden.
    // The inner pane is set to its own layer 1, so embedding gives the mask 1 << 1, or 2 again:
    // the same number, but now for a layer that is showing. Visibility, not the mask, tells undo
    // from redo.
    loose.setLayerMask(2u);
    loose.showForLayer(false, kAllLayers, false);
    inner.setCurrentLayer(1);
    viewMan().selectControl(&loose, true);
    inner.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &embed);
    EXPECT_EQ(loose.getParentControl(), &inner);
    EXPECT_EQ(loose.getLayerMask(), 2u) << "the current layer's bit";
    viewMan().undo();
    EXPECT_EQ(loose.getParentControl(), &outer);
    EXPECT_EQ(loose.getPrevious(), &inner) << "in its old place among the siblings";
    EXPECT_EQ(loose.getLayerMask(), 2u);
    EXPECT_FALSE(loose.isVisible(false));
    EXPECT_EQ(*loose.getRect(), (AM_Rect{250, 20, 40, 40}));
    viewMan().redo();
    EXPECT_EQ(loose.getParentControl(), &inner);
    EXPECT_TRUE(loose.isVisible(false));
}

TEST_F(PaneRig, EmbedToLayerOfARackIsOneStepThatUndoTakesBackOutOfTheRack)
{
    const AM_Rect rackRect{10, 20, 100, 200};
    auto* rack = static_cast<AM_View_Rack*>(viewMan().createControl("Rack", &rackRect));
    viewMan().getRootView()->addChild(rack, kAllLayers, false);
    rack->showForLayer(true, kAllLayers, false);
    // The rack's own unit starts at the rack's top, 20, and is 40 high, so the next unit belongs
    // at 60.
    Sheet& own = sheet(*rack, {16, 20, 80, 40}, kAllLayers);
    Sheet& loose = sheet(*viewMan().getRootView(), {200, 300, 30, 30}, kAllLayers);
    viewMan().selectControl(&loose, true);
    AM_MenuEntry embed;
    embed.command = AM_menuCommand(2, 5); // "embed to Layer"
    rack->handleMenuCommand({}, AM_MenuType_EditMenu, 1, &embed);
    ASSERT_EQ(loose.getParentControl(), rack);
    // The rack arranges its units from its timer, not within the command. Twenty ticks are enough
    // for the embedded sheet to arrive at its place; checked right after the command, the position
    // might not be final.
    for (int i = 0; i < 20; ++i)
        rack->timer();
    EXPECT_EQ(loose.getRect()->y, 60.0f) << "stacked below the unit there";

    viewMan().undo();
    EXPECT_EQ(loose.getParentControl(), viewMan().getRootView());
    EXPECT_EQ(*loose.getRect(), (AM_Rect{200, 300, 30, 30}));
    EXPECT_TRUE(loose.isVisible(true));
    for (int i = 0; i < 20; ++i)
        rack->timer();
    // After the undo the content height is back to the 40 of the rack's own unit. A sheet the rack
    // still counted would add its 30.
    EXPECT_EQ(rack->getContentHeight(), own.getRect()->h) << "the rack holds its own unit alone";
}

TEST_F(PaneRig, RenamingALayerOrAUnitIsAStepOfTheHistory)
{
    AM_View_Pane& layered = pane({0, 0, 200, 200}, 2);
    // The rename command works on the current layer, so layer 1 is made current to match the index
    // in the table below. Default names count from 1: index 1 is "Layer 2" and index 0 of the rack
    // is "RackUnit 1".
    layered.setCurrentLayer(1);
    const AM_Rect rackRect{300, 0, 100, 200};
    auto* rack = static_cast<AM_View_Rack*>(viewMan().createControl("Rack", &rackRect));
    viewMan().getRootView()->addChild(rack, kAllLayers, false);
    sheet(*rack, {300, 0, 80, 40}, kAllLayers); // the first unit
    const struct
    {
        AM_ViewControl* control;
        int32_t layer;
        const char* before;
    } cases[] = {{&layered, 1, "Layer 2"}, {rack, 0, "RackUnit 1"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.before);
        const auto nameOf = [&c]
        {
            // Panes and racks are asked for a layer's name through their own classes. A control
            // that is not a pane is taken for a rack without a check, so a third kind in the table
            // would need its own branch.
            auto* asPane = dynamic_cast<AM_View_Pane*>(c.control);
            return std::string(asPane
                                   ? asPane->getLayerName(c.layer)
                                   : static_cast<AM_View_Rack*>(c.control)->getLayerName(c.layer));
        };
        AM_MenuEntry rename;
        rename.command = AM_menuCommand(4, 5); // "rename %s"
        c.control->handleMenuCommand({}, AM_MenuType_EditMenu, 1, &rename);
        ASSERT_NE(viewMan().getTextInputBuffer(), nullptr);
        // Stands in for typing: the command has opened the text input, and the new name is written
        // into its buffer, bounded by the length the input allows. Calling abortTextInput with
        // false then takes the text over instead of dropping it, as the next check shows.
        std::snprintf(viewMan().getTextInputBuffer(), viewMan().getTextInputMaxLength(), "Drums");
        viewMan().abortTextInput(false);
        EXPECT_EQ(nameOf(), "Drums");
        viewMan().undo();
        EXPECT_EQ(nameOf(), c.before);
        viewMan().redo();
        EXPECT_EQ(nameOf(), "Drums");
        // Written after the redo, so the script must carry the new name under the layer's index,
        // not the default name.
        std::string script;
        c.control->outputControl(&script);
        EXPECT_NE(script.find("id='" + std::to_string(c.layer) + "' value='Drums'"),
                  std::string::npos);
    }
}

// --------------------------------------------------------------- the mouse

TEST_F(PaneRig, AMovablePaneComesToTheFrontAndStaysInsideItsParent)
{
    AM_View_Pane& outer = pane({0, 0, 300, 200});
    AM_View_Pane& movable = pane({10, 10, 100, 50}, 1, &outer);
    AM_View_Pane& later = pane({200, 10, 50, 50}, 1, &outer);
    movable.setProperty("movable", 0, "YES");
    EXPECT_TRUE(movable.mouseDown({20, 20}, 0));
    EXPECT_EQ(later.getNextControl(), &movable) << "painted last";
    // The pane was grabbed 10 right of and 10 below its corner, and that offset is kept. The drag
    // asks for (990, 990) and is held to 300 - 100 = 200 and 200 - 50 = 150.
    movable.mouseDrag({1000, 1000}, 0);
    EXPECT_EQ(*movable.getRect(), (AM_Rect{200, 150, 100, 50}));
    // To the left the pane stops at 0. Downwards 25.4 less the offset of 10 is 15.4, and the pane
    // lands on the whole number 15.
    movable.mouseDrag({-1000, 25.4f}, 0);
    EXPECT_EQ(*movable.getRect(), (AM_Rect{0, 15, 100, 50}));
}

// A click near an edge of a rack member changes its place among the siblings. The unit covers 100
// to 200, so 103 is near its top and moves it up, and 197 is near its bottom and moves it down.
// mouseDown returns false even when the order changes, so the result has to be read from the
// parent's first child.
TEST_F(PaneRig, ARackMemberMovesUpOnlyPastAVisibleSibling)
{
    AM_View_Pane& rack = pane({0, 0, 300, 300});
    AM_View_Pane& top = pane({0, 0, 300, 100}, 1, &rack);
    AM_View_Pane& unit = pane({0, 100, 300, 100}, 1, &rack);
    unit.setProperty("RackMember", 0, "YES");
    top.showForLayer(false, kAllLayers, false);
    EXPECT_FALSE(unit.mouseDown({50, 103}, 0));
    EXPECT_EQ(rack.getFirstChildControl(), &top) << "no visible sibling above";
    top.showForLayer(true, kAllLayers, false);
    EXPECT_FALSE(unit.mouseDown({50, 103}, 0));
    EXPECT_EQ(rack.getFirstChildControl(), &unit);
    EXPECT_FALSE(unit.mouseDown({50, 197}, 0));
    EXPECT_EQ(rack.getFirstChildControl(), &top) << "a click at the bottom edge moves it down";
}

// The flag affects the pane's own area, not its children: an empty spot no longer finds the pane,
// while a point on the sheet inside it still finds the sheet. The first lookup shows that the pane
// is hit there without the flag.
TEST_F(PaneRig, AClickThroughPaneIsNotHitOutsideTheSkinEditor)
{
    AM_View_Pane& through = pane({0, 0, 100, 100});
    AM_ViewControl* root = viewMan().getRootPane();
    EXPECT_EQ(root->getControlInPoint({50, 50}, false, nullptr), &through);
    through.setProperty("clickThrough", 0, "YES");
    EXPECT_NE(root->getControlInPoint({50, 50}, false, nullptr), &through);
    Sheet& child = sheet(through, {10, 10, 20, 20}, 0x1);
    EXPECT_EQ(root->getControlInPoint({15, 15}, false, nullptr), &child);
}

} // namespace
