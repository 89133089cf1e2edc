// The patch cables of the default skin over the product's engine: the patch
// bay holds a socket beside a menu for every routing input the panels show
// and a jack for every source the patch makes, laid out without overlaps
// or clipped captions, hidden (and leaving presses to the panels) until its
// button shows it; a cable plugged from a jack sets the input's selector in
// the engine and the panel's menu follows, a menu choice shows the cable, in
// the colour it shows when the patch is opened again; a click recolours it
// and a double click unplugs it, each one undo step; chains and colours go
// into the oscillator module's texts, so a preset saved from the engine and
// loaded again restores them, in the open editor and in a new one, also the
// colours a factory preset's cables were given;
// every source an input's menu offers, and every cable of the factory bank,
// comes from a jack; the cables are drawn over the bay (a picture goes to
// the test's output folder); a jack or a socket moved or resized in the
// skin editor takes its cables' ends along, one deleted there takes its
// cables out of sight, and out of move-all drags, until undo brings it
// back; a move-all drag says which inputs could not take the new source; a
// double click on a stacked cable or on the one under it updates the
// chains; a preset loaded while a cable is dragged shows its chains and
// colours; boss lines naming parameters of another type leave the boss to
// be found by the first socket given a colour.
#include "AM_View/AM_View_Pane.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_DefaultSkinCables.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_Wires.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/Controls/MenuRig.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "platform/AM_PixelWindow.h"
#include "presets/AM_PresetLoading.h"
#include "support/FactoryBank.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using AM_View_DefaultSkin::jackName;
using AM_View_DefaultSkin::socketName;

// A view manager that records its menus and paints into a frame of its own.
class PaintingViewMan : public qxr_test::RecordingMenuViewMan
{
public:
    using RecordingMenuViewMan::RecordingMenuViewMan;
    AM_AGG_Context* getDrawingContext() override { return frame.get(); }
    void useFrame(int w, int h)
    {
        window = std::make_unique<AM_Platform::HeadlessWindow>(w, h);
        frame = std::make_unique<AM_AGG_Context>(w, h);
        frame->setWindow(window.get());
    }
    std::unique_ptr<AM_Platform::HeadlessWindow> window;
    std::unique_ptr<AM_AGG_Context> frame;
};

// An editor over the product's engine holding the default skin, its views
// initialised as an opened editor's are.
class CableSkin : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        AM_View_Controls::install();
        EditorRig::SetUp();
        // The formats' state reader and writer, as the plug-in installs them.
        AM_Presets::installPresetLoading(*engine);
        openSkin();
    }
    // The skin as written, or as the edit leaves it.
    void openSkin(const std::function<void(std::string&)>& edit = {})
    {
        openAs<PaintingViewMan, AM_Base_View_Interface>();
        AM_ViewMan& vm = *editors.back()->viewMan;
        vm.countEditorInRecord();
        vm.setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        vm.setUpTopControl({0, 0, 1280, 800});
        std::string skin = AM_View_DefaultSkin::writeSkin(*editors.back()->provider);
        if (edit)
            edit(skin);
        vm.parseSetup(skin.c_str(), static_cast<int32_t>(skin.size()), true);
        vm.getEditRoot()->showForLayer(true, kAllLayers, false);
        vm.getEditRoot()->setEditMode(false);
        vm.getEditRoot()->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kViewInitialized, 0,
                                      nullptr);
    }
    // The controls of the last editor opened.
    AM_ViewMan& current() { return *editors.back()->viewMan; }
    AM_ViewControl* find(const std::string& name)
    {
        return dynamic_cast<AM_ViewControl*>(current().getRootView()->findDescendant(name.c_str()));
    }
    AM_View_WireIn& socket(const char* module, const char* parameter)
    {
        auto* s = dynamic_cast<AM_View_WireIn*>(find(socketName(module, parameter)));
        EXPECT_NE(s, nullptr) << module << " " << parameter;
        return *s;
    }
    AM_View_WireOut& jack(const char* source)
    {
        auto* j = dynamic_cast<AM_View_WireOut*>(find(jackName(source)));
        EXPECT_NE(j, nullptr) << source;
        return *j;
    }
    static AM_Point centre(const AM_ViewControl& control)
    {
        const AM_Rect* r = control.getRect();
        return {r->x + r->w / 2, r->y + r->h / 2};
    }
    void showBay()
    {
        AM_ViewControl* button = find(AM_View_DefaultSkin::kPatchButtonName);
        ASSERT_NE(button, nullptr);
        button->mouseDown(centre(*button), 0);
        button->mouseUp(centre(*button), 0);
    }
    // A press, a drag over the bay and a release on the target, as the view
    // manager hands them to the pressed control.
    void drag(AM_ViewControl& from, AM_ViewControl& to, uint32_t modifiers = 0)
    {
        from.mouseDown(centre(from), modifiers);
        from.mouseDrag({400, 300}, modifiers);
        from.mouseUp(centre(to), modifiers);
        current().endUndo();
    }
    void tick(int n = 2)
    {
        for (int i = 0; i < n; ++i)
            current().timer();
    }
    float engineValue(const char* module, const char* parameter)
    {
        return engine->getParameterValue(id(module, parameter), false);
    }
    std::string engineText(const char* parameter)
    {
        const auto* text = static_cast<const char*>(
            engine->getParameterValueComplex(id(AM_View_DefaultSkin::kWireModule, parameter)));
        return text ? text : "";
    }
    // The index of a source's name among an input's values.
    float valueOf(const char* module, const char* parameter, const char* source)
    {
        const ParamInfo* info = descriptor(module, parameter);
        for (auto v = static_cast<int32_t>(info->minValue);
             v <= static_cast<int32_t>(info->maxValue); ++v)
        {
            char text[64] = {};
            const auto f = static_cast<float>(v);
            provider().getValueString(static_cast<int32_t>(info->ParamID), &f, text, sizeof text);
            if (std::strcmp(text, source) == 0)
                return f;
        }
        ADD_FAILURE() << source << " is no value of " << module << " " << parameter;
        return -1;
    }
    static void collect(AM_ViewControl* parent, std::vector<AM_ViewControl*>& out)
    {
        for (AM_ViewControl* c = parent->getFirstChildControl(); c; c = c->getNextControl())
        {
            out.push_back(c);
            collect(c, out);
        }
    }

    qxr_test::FontsFolder fonts;
};

TEST_F(CableSkin, EveryRoutingInputOfThePanelsHasASocketBesideItsMenuAndEverySourceAJack)
{
    // The panels' menus of routing inputs: each has its socket and a menu
    // of the same input in the bay.
    std::vector<AM_ViewControl*> panel;
    collect(find("MainPane"), panel);
    int inputs = 0;
    for (AM_ViewControl* control : panel)
    {
        const ParamInfo* info = control->getPortCount() > 0 ? control->getParamInfo(0) : nullptr;
        if (!info || !AM_View_DefaultSkin::isRoutingInput(provider(), *info))
            continue;
        ++inputs;
        const AM_ModuleInfo* module = provider().getModuleInfo(info->moduleIndex);
        const std::string name = socketName(module->shortName, info->shortName);
        auto* s = dynamic_cast<AM_View_WireIn*>(find(name));
        ASSERT_NE(s, nullptr) << name;
        ASSERT_EQ(s->getParamInfo(0), info) << name;
        auto* menu = dynamic_cast<AM_View_Display*>(find(name + " menu"));
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(menu->getParamInfo(0), info);
        EXPECT_EQ(s->getParentControl(), menu->getParentControl()) << name;
    }
    EXPECT_GT(inputs, 40);
    for (const char* routed :
         {"Osc1 PMSrc", "Filt1 FMSrc", "ENV1 RMSrc", "LFO1 FMS1", "PhsIV OutSrc1", "Lag1 Input"})
        EXPECT_NE(find(std::string(routed) + " input"), nullptr) << routed;

    // Jacks for the sources the patch makes, none for modules it lacks.
    const std::vector<std::string> sources = AM_View_DefaultSkin::patchSources(provider());
    for (const std::string& source : sources)
        EXPECT_NE(dynamic_cast<AM_View_WireOut*>(find(jackName(source.c_str()))), nullptr)
            << source;
    for (const char* made : {"Osc1", "Osc2 raw wave", "Lowpass1", "ADSR1", "Env2", "LFO1 Tri",
                             "Seq16", "Velocity", "ModWhl", "Multiple2"})
        EXPECT_NE(std::find(sources.begin(), sources.end(), made), sources.end()) << made;
    // Nor for sources the voice does not play (a selector set to one is
    // stored back as none).
    for (const char* missing : {"none", "n/a", "Osc3", "Lowpass2", "LFO2 Tri", "ADSR3", "Ramp1",
                                "Inverter2", "Rectifier2"})
        EXPECT_EQ(find(jackName(missing)), nullptr) << missing;

    // One boss, bound to the oscillator module's texts.
    int bosses = 0;
    std::vector<AM_ViewControl*> bay;
    collect(find(AM_View_DefaultSkin::kPatchBayName), bay);
    for (AM_ViewControl* control : bay)
        if (auto* s = dynamic_cast<AM_View_WireIn*>(control); s && s->isBoss())
        {
            ++bosses;
            EXPECT_STREQ(s->getParamInfo(1)->longName, "WireSequence");
            EXPECT_STREQ(s->getParamInfo(2)->longName, "WireColorMap");
            EXPECT_EQ(s->getRegisteredCount(), inputs);
        }
    EXPECT_EQ(bosses, 1);
}

TEST_F(CableSkin, TheBayCoversThePanelsOnlyWhenItsButtonShowsItAndFitsWithoutOverlaps)
{
    auto* bay = dynamic_cast<AM_View_Pane*>(find(AM_View_DefaultSkin::kPatchBayName));
    ASSERT_NE(bay, nullptr);
    EXPECT_FALSE(bay->isVisible(true)) << "the panels show first";
    EXPECT_FALSE(find(jackName("Osc1"))->isVisible(true));
    // A press goes to the panel under a hidden bay, and to the bay over it.
    AM_ViewControl* panelMenu = find("Osc1 PMSrc");
    ASSERT_NE(panelMenu, nullptr);
    const AM_Point onMenu = centre(*panelMenu);
    auto pressed = [&]
    { return current().getRootPane()->getControlInPoint(onMenu, false, nullptr); };
    EXPECT_EQ(pressed(), panelMenu);
    showBay();
    AM_ViewControl* over = pressed();
    while (over && over != bay)
        over = over->getParentControl();
    EXPECT_EQ(over, bay) << "the bay takes the press over the panels";
    EXPECT_TRUE(bay->isVisible(true));
    EXPECT_TRUE(find(jackName("Osc1"))->isVisible(true));
    EXPECT_TRUE(find(socketName("Osc1", "PMSrc"))->isVisible(true));
    EXPECT_TRUE(find(AM_View_DefaultSkin::kPatchButtonName)->isVisible(true))
        << "the button stays beside the bay";
    showBay();
    EXPECT_FALSE(bay->isVisible(true));

    // Inside the main pane, clear of the header, over every panel.
    const AM_Rect& b = *bay->getRect();
    const AM_Rect& main = *find("MainPane")->getRect();
    const AM_Rect& header = *find("Header Panel")->getRect();
    const AM_Rect& button = *find(AM_View_DefaultSkin::kPatchButtonName)->getRect();
    EXPECT_GE(b.y, header.y + header.h);
    EXPECT_TRUE(b.x + b.w >= button.x + button.w && b.y <= button.y)
        << "the bay covers every panel, the button lies over its corner";
    for (AM_ViewControl* panel = find("Header Panel")->getNextControl(); panel;
         panel = panel->getNextControl())
    {
        const AM_Rect& p = *panel->getRect();
        if (p.y + p.h <= b.y + b.h)
        {
            EXPECT_TRUE(p.x >= b.x && p.y >= b.y && p.x + p.w <= b.x + b.w)
                << panel->getName() << " shows beside the open bay";
        }
    }
    EXPECT_LE(b.x + b.w, main.x + main.w);
    EXPECT_LE(b.y + b.h, main.y + main.h);

    std::vector<AM_ViewControl*> controls;
    collect(bay, controls);
    AM_AGG_Context measure(8, 8);
    measure.setFontFolder(fonts.path);
    int captions = 0;
    for (AM_ViewControl* control : controls)
    {
        const AM_Rect& a = *control->getRect();
        const AM_Rect& p = *control->getParentControl()->getRect();
        EXPECT_TRUE(a.x >= p.x && a.y >= p.y && a.x + a.w <= p.x + p.w + 0.01f &&
                    a.y + a.h <= p.y + p.h + 0.01f)
            << control->getName() << " outside " << control->getParentControl()->getName();
        for (AM_ViewControl* other = control->getNextControl(); other;
             other = other->getNextControl())
        {
            const AM_Rect& o = *other->getRect();
            EXPECT_TRUE(a.x + a.w <= o.x || o.x + o.w <= a.x || a.y + a.h <= o.y ||
                        o.y + o.h <= a.y)
                << control->getName() << " overlaps " << other->getName();
        }
        // Every control has the name the skin gave it (a name too long for
        // a control would leave the default name and lose its lines).
        const std::string name = control->getName();
        EXPECT_NE(name.rfind(std::string(control->getTypeName()) + " ", 0), 0u) << name;
        if (auto* label = dynamic_cast<AM_View_Label*>(control); label && label->getText())
        {
            ++captions;
            measure.setFontSize(label->getFontSize());
            EXPECT_LE(measure.textWidth(label->getText()), a.w)
                << label->getName() << " '" << label->getText() << "'";
        }
    }
    measure.setFontFolder("");
    EXPECT_GT(captions, 100);
}

TEST_F(CableSkin, APluggedCableSetsTheSelectorAndTheMenusFollowAndAMenuChoiceShowsACable)
{
    showBay();
    AM_View_WireIn& fm = socket("Osc1", "FMSrc");
    AM_View_WireOut& lfo = jack("LFO1 Tri");
    drag(lfo, fm);
    tick();
    const float lfoValue = valueOf("Osc1", "FMSrc", "LFO1 Tri");
    EXPECT_EQ(engineValue("Osc1", "FMSrc"), lfoValue);
    EXPECT_EQ(fm.getSource(), &lfo);
    EXPECT_GE(current().getOverlayIndex(&fm), 0) << "the cable is drawn";
    for (const char* menu : {"Osc1 FMSrc", "Osc1 FMSrc input menu"})
    {
        auto* display = dynamic_cast<AM_View_Display*>(find(menu));
        ASSERT_NE(display, nullptr) << menu;
        EXPECT_EQ(display->valueText(), "LFO1 Tri") << menu;
    }

    // A choice in the panel's menu: the cable comes from the other jack.
    auto* menu = dynamic_cast<AM_View_Display*>(find("Filt1 FMSrc1"));
    ASSERT_NE(menu, nullptr);
    menu->mouseDown(centre(*menu), 0);
    const AM_MenuEntry* entry =
        static_cast<qxr_test::RecordingMenuViewMan&>(current()).entry("ADSR2");
    ASSERT_NE(entry, nullptr);
    menu->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, entry);
    tick();
    EXPECT_EQ(engineValue("Filt1", "FMSrc1"), valueOf("Filt1", "FMSrc1", "ADSR2"));
    AM_View_WireIn& cutoff = socket("Filt1", "FMSrc1");
    EXPECT_EQ(cutoff.getSource(), &jack("ADSR2"));
    const AM_Point* path = nullptr;
    int points = 0;
    cutoff.getPath(path, points);
    ASSERT_GE(points, 2);
    const AM_Point from = centre(jack("ADSR2"));
    const AM_Point to = centre(cutoff);
    const bool joins = (path[0].x == from.x && path[0].y == from.y) ||
                       (path[points - 1].x == from.x && path[points - 1].y == from.y);
    EXPECT_TRUE(joins) << "the cable starts at the jack";
    EXPECT_TRUE((path[0].x == to.x && path[0].y == to.y) ||
                (path[points - 1].x == to.x && path[points - 1].y == to.y));

    // Dragged away from its socket, the cable is unplugged.
    fm.mouseDown(centre(fm), 0);
    fm.mouseDrag({400, 300}, 0);
    fm.mouseUp({400, 300}, 0);
    tick();
    EXPECT_EQ(engineValue("Osc1", "FMSrc"), 0.0f);
    EXPECT_EQ(fm.getSource(), nullptr);
}

TEST_F(CableSkin, ChainsAndColoursAreSavedInThePresetAndComeBackOnLoad)
{
    showBay();
    AM_View_WireIn& first = socket("Osc1", "FMSrc");
    AM_View_WireIn& chained = socket("Osc2", "FMSrc");
    AM_View_WireIn& other = socket("Multi1", "In1A");
    drag(jack("LFO1 Tri"), first);
    drag(chained, first); // the loose end of an empty socket onto a plugged one
    drag(jack("Osc2"), other);
    tick();
    ASSERT_EQ(chained.getVia(), &first);
    ASSERT_EQ(chained.getSource(), &jack("LFO1 Tri"));
    const std::string sequence = engineText(AM_View_DefaultSkin::kWireSequenceName);
    EXPECT_EQ(sequence, std::string(chained.getKey()) + ">" + first.getKey() + ":");
    const std::string colours = engineText(AM_View_DefaultSkin::kWireColourMapName);
    EXPECT_NE(colours.find(std::string(chained.getKey()) + ">"), std::string::npos) << colours;
    // A short click on a plug gives its cable the next colour, and the
    // colour goes into the text.
    const int32_t before = other.getColourIndex();
    other.mouseDown(centre(other), 0);
    other.mouseUp(centre(other), 0);
    tick();
    EXPECT_NE(other.getColourIndex(), before);
    EXPECT_NE(engineText(AM_View_DefaultSkin::kWireColourMapName)
                  .find(std::string(other.getKey()) + ">" + std::to_string(other.getColourIndex())),
              std::string::npos);
    const int32_t chainedColour = chained.getColourIndex();
    const int32_t otherColour = other.getColourIndex();
    const std::string chainedKey = chained.getKey();

    // Saved as the product saves a preset; the patch changes; loaded again
    // in the open editor.
    const std::vector<uint8_t> preset = provider().getStateInfo(nullptr);
    ASSERT_FALSE(preset.empty());
    chained.mouseDoubleClick(centre(chained), 0);
    other.mouseDoubleClick(centre(other), 0);
    tick();
    ASSERT_EQ(engineValue("Osc2", "FMSrc"), 0.0f);
    ASSERT_EQ(chained.getVia(), nullptr);
    // As a format loads a preset: the state to the engine, then the notice.
    provider().setStateInfo(preset.data(), static_cast<int32_t>(preset.size()), nullptr);
    provider().nativePresetChanged("cables");
    tick(4);
    EXPECT_EQ(engineValue("Osc2", "FMSrc"), valueOf("Osc2", "FMSrc", "LFO1 Tri"));
    EXPECT_EQ(engineValue("Multi1", "In1A"), valueOf("Multi1", "In1A", "Osc2"));
    EXPECT_EQ(engineText(AM_View_DefaultSkin::kWireSequenceName), sequence);
    EXPECT_EQ(chained.getVia(), &first) << "the cable starts at the socket it is stacked on";
    EXPECT_EQ(chained.getColourIndex(), chainedColour);
    EXPECT_EQ(other.getSource(), &jack("Osc2"));
    EXPECT_EQ(other.getColourIndex(), otherColour);

    // A new editor over an engine that loaded the preset shows the same.
    editors.clear();
    engine->setStateInfo(reinterpret_cast<const char*>(preset.data()),
                         static_cast<int32_t>(preset.size()), 0);
    openSkin();
    tick();
    AM_View_WireIn& again = socket("Osc2", "FMSrc");
    EXPECT_EQ(again.getVia(), &socket("Osc1", "FMSrc"));
    EXPECT_EQ(again.getSource(), &jack("LFO1 Tri"));
    EXPECT_EQ(again.getColourIndex(), chainedColour);
    EXPECT_EQ(socket("Multi1", "In1A").getColourIndex(), otherColour);
    EXPECT_EQ(std::string(again.getKey()), chainedKey)
        << "keys are stable from one opening to the next";
}

TEST_F(CableSkin, AClickThatRecoloursACableIsOneUndoStep)
{
    showBay();
    AM_View_WireIn& plugged = socket("Multi1", "In1A");
    ASSERT_FALSE(plugged.isBoss()) << "the colours are kept by another socket";
    drag(jack("Osc2"), plugged);
    tick();
    const int32_t before = plugged.getColourIndex();
    const std::string colours = engineText(AM_View_DefaultSkin::kWireColourMapName);

    // A short click on the plug, through the editor's mouse.
    const AM_Point c = centre(plugged);
    AM_Point at{std::round(c.x), std::round(c.y)};
    current().handleMouseDown(at, 0);
    current().handleMouseUp(at);
    tick();
    const int32_t clicked = plugged.getColourIndex();
    ASSERT_NE(clicked, before);

    current().undo();
    tick();
    EXPECT_EQ(plugged.getColourIndex(), before) << "undo gives the cable its colour back";
    EXPECT_EQ(engineText(AM_View_DefaultSkin::kWireColourMapName), colours);
    EXPECT_EQ(engineValue("Multi1", "In1A"), valueOf("Multi1", "In1A", "Osc2")) << "still plugged";
    current().redo();
    tick();
    EXPECT_EQ(plugged.getColourIndex(), clicked);
}

TEST_F(CableSkin, ADoubleClickThatUnplugsACableIsOneUndoStep)
{
    showBay();
    AM_View_WireIn& plugged = socket("Multi1", "In1A");
    AM_View_WireOut& osc = jack("Osc2");
    drag(osc, plugged);
    tick();
    const float oscValue = valueOf("Multi1", "In1A", "Osc2");
    ASSERT_EQ(engineValue("Multi1", "In1A"), oscValue);

    // The two presses of a double click, as the window gives them: the
    // first is a click on the plug (it recolours the cable), the second
    // the double click that unplugs it.
    const AM_Point c = centre(plugged);
    AM_Point at{std::round(c.x), std::round(c.y)};
    current().handleMouseDown(at, 0);
    current().handleMouseUp(at);
    tick();
    const int32_t colour = plugged.getColourIndex();
    const std::string colours = engineText(AM_View_DefaultSkin::kWireColourMapName);
    current().handleDoubleClick(at, 0);
    tick();
    ASSERT_EQ(engineValue("Multi1", "In1A"), 0.0f);
    ASSERT_EQ(plugged.getSource(), nullptr);

    current().undo();
    tick();
    EXPECT_EQ(engineValue("Multi1", "In1A"), oscValue) << "undo plugs the cable in again";
    EXPECT_EQ(plugged.getSource(), &osc);
    EXPECT_GE(current().getOverlayIndex(&plugged), 0) << "the cable is drawn again";
    EXPECT_EQ(plugged.getColourIndex(), colour) << "in the colour it had";
    EXPECT_EQ(engineText(AM_View_DefaultSkin::kWireColourMapName), colours);
    current().redo();
    tick();
    EXPECT_EQ(engineValue("Multi1", "In1A"), 0.0f) << "redo unplugs it again";
    EXPECT_EQ(plugged.getSource(), nullptr);
}

TEST_F(CableSkin, AChainMadeWithTheBossSocketIsOneUndoStepThatRedoGivesBack)
{
    showBay();
    // The socket that keeps the chains and colours, dragged like any other.
    std::vector<AM_ViewControl*> all;
    collect(current().getRootView(), all);
    AM_View_WireIn* boss = nullptr;
    for (AM_ViewControl* c : all)
        if (auto* s = dynamic_cast<AM_View_WireIn*>(c); s && s->isBoss())
            boss = s;
    ASSERT_NE(boss, nullptr);
    AM_View_WireIn& anchor = socket("Osc2", "FMSrc");
    ASSERT_NE(&anchor, boss);
    drag(jack("LFO1 Tri"), anchor);
    tick();
    const std::string unchained = engineText(AM_View_DefaultSkin::kWireSequenceName);

    // The boss's loose end dropped on the plugged socket, through the
    // editor's mouse.
    AM_Point from = centre(*boss);
    AM_Point away{400, 300};
    AM_Point onto = centre(anchor);
    current().handleMouseDown(from, 0);
    current().handleMouseDrag(away);
    current().handleMouseUp(onto);
    tick();
    ASSERT_EQ(boss->getVia(), &anchor);
    const std::string chained = engineText(AM_View_DefaultSkin::kWireSequenceName);
    ASSERT_NE(chained, unchained);

    current().undo();
    tick();
    EXPECT_EQ(boss->getSource(), nullptr);
    EXPECT_EQ(engineText(AM_View_DefaultSkin::kWireSequenceName), unchained)
        << "undo takes the chain out of the text";
    current().redo();
    tick();
    EXPECT_EQ(boss->getSource(), &jack("LFO1 Tri"));
    EXPECT_EQ(boss->getVia(), &anchor) << "redo stacks the cable on the socket again";
    EXPECT_EQ(engineText(AM_View_DefaultSkin::kWireSequenceName), chained);
}

TEST_F(CableSkin, TheCablesAreDrawnOverTheBay)
{
    showBay();
    const std::pair<const char*, std::pair<const char*, const char*>> plugs[] = {
        {"LFO1 Tri", {"Osc1", "FMSrc"}},   {"ADSR1", {"Filt1", "FMSrc1"}},
        {"Osc2", {"Osc1", "PMSrc"}},       {"Seq16", {"Multi1", "In1A"}},
        {"ModWhl", {"LFO1", "DMS1"}},      {"Velocity", {"VCA1", "ModSrc"}},
        {"Lowpass1", {"PhsIV", "OutSrc1"}}};
    for (const auto& [source, input] : plugs)
        drag(jack(source), socket(input.first, input.second));
    tick();
    const AM_Rect& main = *find("MainPane")->getRect();
    auto& painter = static_cast<PaintingViewMan&>(current());
    painter.useFrame(static_cast<int>(main.w), static_cast<int>(main.h));
    AM_AGG_Context& frame = *painter.frame;
    frame.setFontFolder(fonts.path);
    current().draw(&main);
    std::filesystem::create_directories(QXR_TEST_OUTPUT_DIR);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/default_skin_cables.png",
                                   frame.getPixels(), frame.getWidth(), frame.getHeight()));

    // Half way along a cable the bay's background is covered.
    const AM_Point* path = nullptr;
    int points = 0;
    socket("Filt1", "FMSrc1").getPath(path, points);
    ASSERT_GE(points, 2);
    const AM_Point middle = path[points / 2];
    const uint8_t* pixel =
        frame.getPixels() +
        (static_cast<size_t>(middle.y) * frame.getWidth() + static_cast<size_t>(middle.x)) * 4;
    const AM_Colour* background = current().findColour("defaultSkinBackground");
    ASSERT_NE(background, nullptr);
    uint8_t plainPixel[4] = {};
    background->toPixel(plainPixel);
    bool plain = true;
    for (int c = 0; c < 3; ++c)
        plain = plain && std::abs(pixel[c] - plainPixel[c]) < 8;
    EXPECT_FALSE(plain) << "no cable at " << middle.x << "," << middle.y;
    frame.setFontFolder("");
}

// A socket or a jack deleted in the skin editor takes its cables out of
// sight: a cable stacked on a deleted socket is drawn from its jack; undo
// brings them back.
TEST_F(CableSkin, TheCablesOfASocketOrJackDeletedInTheSkinEditorGoWithIt)
{
    showBay();
    const AM_Rect& main = *find("MainPane")->getRect();
    auto& painter = static_cast<PaintingViewMan&>(current());
    painter.useFrame(static_cast<int>(main.w), static_cast<int>(main.h));
    const auto paint = [&]
    {
        current().draw(&main);
        const AM_AGG_Context& frame = *painter.frame;
        return std::vector<uint8_t>(frame.getPixels(),
                                    frame.getPixels() + static_cast<size_t>(frame.getWidth()) *
                                                            frame.getHeight() * 4);
    };
    const auto middleOf = [](const AM_View_WireIn& s)
    {
        const AM_Point* path = nullptr;
        int points = 0;
        s.getPath(path, points);
        EXPECT_GE(points, 2) << s.getName();
        return points >= 2 ? path[points / 2] : AM_Point{};
    };
    const auto pixelAt = [&](const std::vector<uint8_t>& pixels, const AM_Point& p)
    {
        const size_t at =
            (static_cast<size_t>(p.y) * static_cast<size_t>(painter.frame->getWidth()) +
             static_cast<size_t>(p.x)) *
            4;
        return std::vector<uint8_t>(pixels.begin() + static_cast<std::ptrdiff_t>(at),
                                    pixels.begin() + static_cast<std::ptrdiff_t>(at + 3));
    };
    const std::vector<uint8_t> empty = paint();

    AM_View_WireIn& anchor = socket("Osc1", "FMSrc");
    AM_View_WireIn& stacked = socket("Osc2", "FMSrc");
    AM_View_WireIn& fromEnvelope = socket("Multi1", "In1A");
    AM_View_WireOut& lfo = jack("LFO1 Tri");
    AM_View_WireOut& envelope = jack("ADSR2");
    drag(lfo, anchor);
    drag(stacked, anchor);
    drag(envelope, fromEnvelope);
    tick();
    ASSERT_EQ(stacked.getVia(), &anchor);
    const AM_Point anchorCable = middleOf(anchor);
    const AM_Point envelopeCable = middleOf(fromEnvelope);
    const std::vector<uint8_t> plugged = paint();
    for (const AM_Point& p : {anchorCable, envelopeCable})
        ASSERT_NE(pixelAt(plugged, p), pixelAt(empty, p)) << "a cable at " << p.x << "," << p.y;

    current().setEditMode(true);
    anchor.deleteControl();
    current().endUndo();
    envelope.deleteControl();
    current().endUndo();
    current().setEditMode(false);
    tick();
    const std::vector<uint8_t> deleted = paint();
    for (const AM_Point& p : {anchorCable, envelopeCable})
        EXPECT_EQ(pixelAt(deleted, p), pixelAt(empty, p)) << "no cable at " << p.x << "," << p.y;
    EXPECT_LT(current().getOverlayIndex(&anchor), 0);
    EXPECT_LT(current().getOverlayIndex(&fromEnvelope), 0);
    const AM_Point* path = nullptr;
    int points = 0;
    stacked.getPath(path, points);
    ASSERT_GE(points, 2);
    const AM_Point jackCentre = centre(lfo);
    EXPECT_TRUE((path[0].x == jackCentre.x && path[0].y == jackCentre.y) ||
                (path[points - 1].x == jackCentre.x && path[points - 1].y == jackCentre.y))
        << "the stacked cable starts at its jack";
    EXPECT_EQ(engineValue("Multi1", "In1A"), valueOf("Multi1", "In1A", "ADSR2"))
        << "the patch stays as it was";

    current().setEditMode(true);
    current().undo();
    current().undo();
    current().setEditMode(false);
    tick();
    const std::vector<uint8_t> back = paint();
    for (const AM_Point& p : {anchorCable, envelopeCable})
        EXPECT_NE(pixelAt(back, p), pixelAt(empty, p)) << "a cable again at " << p.x << "," << p.y;
    EXPECT_EQ(fromEnvelope.getSource(), &envelope);
    EXPECT_EQ(stacked.getVia(), &anchor);
    stacked.getPath(path, points);
    ASSERT_GE(points, 2);
    const AM_Point anchorCentre = centre(anchor);
    EXPECT_TRUE((path[0].x == anchorCentre.x && path[0].y == anchorCentre.y) ||
                (path[points - 1].x == anchorCentre.x && path[points - 1].y == anchorCentre.y))
        << "the stacked cable starts at the socket again";
}

// A cable of a socket deleted in the skin editor is out of the editor: a
// move-all drag from its jack moves the cables in sight and leaves it as it
// was, out of sight.
TEST_F(CableSkin, AMoveAllDragLeavesTheCableOfADeletedSocketAlone)
{
    showBay();
    AM_View_WireIn& deleted = socket("Osc1", "FMSrc");
    AM_View_WireIn& shown = socket("Multi1", "In1A");
    drag(jack("LFO1 Tri"), deleted);
    drag(jack("LFO1 Tri"), shown);
    tick();
    current().setEditMode(true);
    deleted.deleteControl();
    current().endUndo();
    current().setEditMode(false);
    constexpr uint32_t kContextPress = 2;
    drag(jack("LFO1 Tri"), jack("Osc2"), kContextPress);
    tick();
    EXPECT_EQ(shown.getSource(), &jack("Osc2"));
    EXPECT_EQ(engineValue("Multi1", "In1A"), valueOf("Multi1", "In1A", "Osc2"));
    EXPECT_EQ(engineValue("Osc1", "FMSrc"), valueOf("Osc1", "FMSrc", "LFO1 Tri"));
    EXPECT_LT(current().getOverlayIndex(&deleted), 0) << "its cable stays out of sight";
}

// A cable that comes with a menu choice stores no colour: it shows the
// colour it shows when the patch is opened again, also on an input that
// had a cable of another colour before.
TEST_F(CableSkin, ACablePluggedByAMenuShowsTheColourItHasWhenOpenedAgain)
{
    showBay();
    AM_View_WireIn& cutoff = socket("Filt1", "FMSrc1");
    auto* menu = dynamic_cast<AM_View_Display*>(find("Filt1 FMSrc1"));
    ASSERT_NE(menu, nullptr);
    std::vector<int32_t> shown;
    for (const bool hadCable : {false, true})
    {
        SCOPED_TRACE(hadCable ? "after another cable" : "a first cable");
        if (hadCable)
        {
            // A cable dragged in and recoloured, then unplugged.
            drag(jack("LFO1 Tri"), cutoff);
            for (int click = 0; click < 2; ++click)
            {
                cutoff.mouseDown(centre(cutoff), 0);
                cutoff.mouseUp(centre(cutoff), 0);
                current().endUndo();
            }
            cutoff.mouseDoubleClick(centre(cutoff), 0);
            current().endUndo();
            tick();
        }
        const std::string colours = engineText(AM_View_DefaultSkin::kWireColourMapName);
        menu->mouseDown(centre(*menu), 0);
        menu->handleMenuCommand(
            {}, AM_MenuType_ControlMenu, 0,
            static_cast<qxr_test::RecordingMenuViewMan&>(current()).entry("ADSR2"));
        tick();
        ASSERT_EQ(cutoff.getSource(), &jack("ADSR2"));
        EXPECT_EQ(engineText(AM_View_DefaultSkin::kWireColourMapName), colours);
        const int32_t now = cutoff.getColourIndex();
        openSkin();
        tick();
        EXPECT_EQ(socket("Filt1", "FMSrc1").getColourIndex(), now) << "in an editor opened again";
        editors.pop_back();
        // Unplugged again for the next round.
        menu->mouseDown(centre(*menu), 0);
        const AM_MenuEntry* none =
            static_cast<qxr_test::RecordingMenuViewMan&>(current()).entry("none");
        ASSERT_NE(none, nullptr);
        menu->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, none);
        tick();
        ASSERT_EQ(cutoff.getSource(), nullptr);
    }
}

// A skin whose boss lines name parameters of another type (a skin of
// another version): no socket becomes a boss that stores nothing; the
// first cable given a colour makes its socket the boss, which finds the
// two texts itself, and the chains go into the preset.
TEST_F(CableSkin, BossLinesNamingParametersOfAnotherTypeLeaveTheBossToBeFound)
{
    editors.clear();
    openSkin(
        [](std::string& skin)
        {
            for (const auto& [from, to] :
                 {std::pair{std::string("parameter='WSeq'"), std::string("parameter='Map1'")},
                  std::pair{std::string("parameter='Cmap'"), std::string("parameter='Map2'")}})
            {
                const size_t at = skin.find(from);
                ASSERT_NE(at, std::string::npos) << from;
                skin.replace(at, from.size(), to);
            }
        });
    showBay();
    std::vector<AM_ViewControl*> bay;
    collect(find(AM_View_DefaultSkin::kPatchBayName), bay);
    for (AM_ViewControl* control : bay)
        if (auto* s = dynamic_cast<AM_View_WireIn*>(control))
        {
            EXPECT_FALSE(s->isBoss()) << s->getName() << " has no texts to keep";
        }
    AM_View_WireIn& anchor = socket("Osc1", "FMSrc");
    AM_View_WireIn& stacked = socket("Osc2", "FMSrc");
    drag(jack("LFO1 Tri"), anchor);
    drag(stacked, anchor);
    tick();
    ASSERT_EQ(stacked.getVia(), &anchor);
    ASSERT_NE(anchor.getBoss(), nullptr);
    EXPECT_EQ(stacked.getBoss(), anchor.getBoss());
    EXPECT_EQ(engineText(AM_View_DefaultSkin::kWireSequenceName),
              std::string(stacked.getKey()) + ">" + anchor.getKey() + ":");
}

// Every source an input's menu in the bay offers is one the voice plays:
// chosen, it shows a cable from its jack.
TEST_F(CableSkin, EverySourceAnInputsMenuOffersShowsACableFromItsJack)
{
    showBay();
    std::vector<AM_ViewControl*> bay;
    collect(find(AM_View_DefaultSkin::kPatchBayName), bay);
    auto& menus = static_cast<qxr_test::RecordingMenuViewMan&>(current());
    std::set<std::string> jackless;
    int shown = 0;
    for (AM_ViewControl* control : bay)
    {
        auto* s = dynamic_cast<AM_View_WireIn*>(control);
        if (!s)
            continue;
        auto* menu = dynamic_cast<AM_View_Display*>(find(std::string(s->getName()) + " menu"));
        ASSERT_NE(menu, nullptr) << s->getName();
        menu->mouseDown(centre(*menu), 0);
        std::vector<std::string> offered;
        for (const AM_MenuEntry* entry : menus.entries())
            if (entry->text && std::strcmp(entry->text, "none") != 0)
                offered.emplace_back(entry->text);
        ASSERT_FALSE(offered.empty()) << s->getName();
        for (const std::string& source : offered)
        {
            menu->mouseDown(centre(*menu), 0);
            menu->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus.entry(source.c_str()));
            ASSERT_NE(s->getIntValue(), 0) << source;
            if (!s->getSource() || current().getOverlayIndex(s) < 0)
                jackless.insert(s->getValueNames()[static_cast<size_t>(s->getIntValue())].c_str());
            else
                ++shown;
        }
    }
    EXPECT_EQ(jackless, std::set<std::string>{}) << "chosen, these show no cable";
    EXPECT_GT(shown, 1000);
}

TEST_F(CableSkin, EveryCableOfTheFactoryBankHasItsJack)
{
    showBay();
    std::vector<AM_View_WireIn*> sockets;
    std::vector<AM_ViewControl*> bay;
    collect(find(AM_View_DefaultSkin::kPatchBayName), bay);
    for (AM_ViewControl* control : bay)
        if (auto* s = dynamic_cast<AM_View_WireIn*>(control))
            sockets.push_back(s);
    int cables = 0;
    for (const std::filesystem::path& file : qxr_test::factoryPresetFiles())
    {
        const std::string text = qxr_test::readFile(file.string());
        ASSERT_FALSE(text.empty()) << file;
        EXPECT_EQ(
            provider().loadPresetFileState(text.data(), static_cast<int32_t>(text.size()), nullptr),
            "")
            << file;
        provider().nativePresetChanged(file.stem().string().c_str());
        tick();
        for (AM_View_WireIn* s : sockets)
        {
            if (s->getIntValue() == 0)
                continue;
            ++cables;
            EXPECT_NE(s->getSource(), nullptr)
                << file.stem() << ": " << s->getName() << " takes "
                << s->getValueNames()[static_cast<size_t>(s->getIntValue())].c_str()
                << ", which has no jack";
        }
    }
    EXPECT_GT(cables, 100);
}

} // namespace

namespace
{

// A factory preset names its sources but no cable colours: the editor shows
// its cables in colours that follow from the skin and the patch alone, and
// stores none of them, so the engine's colour text stays empty, and a preset
// (or a song) saved from there shows the same colours in a new editor.
// Loaded into the open editor, and loaded while no editor is open.
TEST_F(CableSkin, TheColoursShownAfterAFactoryPresetComeBackWhenItIsSaved)
{
    const std::vector<std::filesystem::path> files = qxr_test::factoryPresetFiles();
    ASSERT_FALSE(files.empty());
    const std::string text = qxr_test::readFile(files.front().string());
    for (const bool editorOpen : {true, false})
    {
        SCOPED_TRACE(editorOpen ? "loaded into the open editor" : "loaded with no editor");
        if (!editorOpen)
            editors.clear();
        engine->setStateInfo(text.data(), static_cast<int32_t>(text.size()), 0);
        if (editorOpen)
            provider().nativePresetChanged(files.front().stem().string().c_str());
        else
            openSkin();
        tick(4);
        std::vector<AM_ViewControl*> bay;
        collect(find(AM_View_DefaultSkin::kPatchBayName), bay);
        std::vector<std::pair<std::string, int32_t>> shown;
        for (AM_ViewControl* control : bay)
            if (auto* s = dynamic_cast<AM_View_WireIn*>(control); s && s->getIntValue() != 0)
                shown.emplace_back(s->getName(), s->getColourIndex());
        ASSERT_FALSE(shown.empty()) << files.front();
        EXPECT_EQ(engineText(AM_View_DefaultSkin::kWireColourMapName), "")
            << "showing colours is no edit of the patch";
        const std::vector<uint8_t> saved = provider().getStateInfo(nullptr);
        ASSERT_FALSE(saved.empty());

        editors.clear();
        engine->setStateInfo(reinterpret_cast<const char*>(saved.data()),
                             static_cast<int32_t>(saved.size()), 0);
        openSkin();
        tick(4);
        for (const auto& [name, colour] : shown)
        {
            auto* again = dynamic_cast<AM_View_WireIn*>(find(name));
            ASSERT_NE(again, nullptr) << name;
            EXPECT_EQ(again->getColourIndex(), colour) << name;
        }
    }
}

// A skin designer moves or resizes a jack, or a socket another cable is
// stacked on, as the skin editor's drag does: the cables end at the
// controls' new centres (they stayed where the controls had been).
TEST_F(CableSkin, ACableFollowsAJackOrSocketMovedOrResizedInTheSkinEditor)
{
    showBay();
    AM_View_WireOut& lfo = jack("LFO1 Tri");
    AM_View_WireIn& anchor = socket("Osc1", "FMSrc");
    AM_View_WireIn& stacked = socket("Osc2", "FMSrc");
    drag(lfo, anchor);
    drag(stacked, anchor);
    tick();
    ASSERT_EQ(stacked.getVia(), &anchor);
    const auto endsAt = [](const AM_View_WireIn& s, const AM_ViewControl& from)
    {
        const AM_Point* path = nullptr;
        int points = 0;
        s.getPath(path, points);
        const AM_Point a = centre(from);
        const AM_Point b = centre(s);
        const auto same = [](const AM_Point& p, const AM_Point& q)
        { return std::abs(p.x - q.x) < 0.01f && std::abs(p.y - q.y) < 0.01f; };
        return points >= 2 && ((same(path[0], a) && same(path[points - 1], b)) ||
                               (same(path[0], b) && same(path[points - 1], a)));
    };
    const struct
    {
        const char* what;
        std::function<void()> edit;
    } edits[] = {
        {"jack moved", [&] { lfo.moveBy(-30, 12, false, true); }},
        {"jack resized", [&] { lfo.growBy(0, 0, 10, 6, true); }},
        {"anchor moved", [&] { anchor.moveBy(4, 30, false, true); }},
        {"anchor resized", [&] { anchor.growBy(8, 8, 0, 0, true); }},
    };
    for (const auto& e : edits)
    {
        e.edit();
        EXPECT_TRUE(endsAt(anchor, lfo)) << e.what << ": the cable runs from the jack";
        EXPECT_TRUE(endsAt(stacked, anchor)) << e.what << ": the stacked cable from the anchor";
    }
}

// A context drag from a jack to another moves every cable of the first
// jack; an input that cannot take the second jack's source keeps its cable
// and the value info says so, as for a single cable dropped on it.
TEST_F(CableSkin, AMoveAllDragSaysWhichInputCannotTakeTheNewSource)
{
    showBay();
    AM_View_WireOut& lfo = jack("LFO1 Tri");
    AM_View_WireOut& adsr = jack("ADSR2");
    AM_View_WireIn& takes = socket("Osc1", "FMSrc");
    AM_View_WireIn& refuses = socket("VCA1", "ModSrc");
    drag(lfo, takes);
    drag(lfo, refuses);
    tick();
    const float lfoValue = valueOf("VCA1", "ModSrc", "LFO1 Tri");
    ASSERT_EQ(engineValue("VCA1", "ModSrc"), lfoValue);
    current().getValueHint(0)->valueText[0] = 0;
    current().setValueHintShown(0, false);

    const auto at = [](const AM_ViewControl& c)
    {
        const AM_Point p = centre(c);
        return AM_Point{std::round(p.x), std::round(p.y)};
    };
    AM_Point from = at(lfo);
    current().handleMouseDown(from, 2);
    current().handleMouseDrag({400, 300});
    current().handleMouseUp(at(adsr));
    tick();
    EXPECT_EQ(takes.getSource(), &adsr);
    EXPECT_EQ(engineValue("Osc1", "FMSrc"), valueOf("Osc1", "FMSrc", "ADSR2"));
    EXPECT_EQ(refuses.getSource(), &lfo) << "the input keeps its cable";
    EXPECT_EQ(engineValue("VCA1", "ModSrc"), lfoValue);
    const AM_ValueHint* hint = current().getValueHint(0);
    ASSERT_NE(hint, nullptr);
    EXPECT_NE(hint->shown, 0) << "the drop left a cable without a word";
    EXPECT_STREQ(hint->longName, descriptor("VCA1", "ModSrc")->longName);
    EXPECT_STREQ(hint->valueText, "can't take ADSR2");

    current().undo();
    tick();
    EXPECT_EQ(takes.getSource(), &lfo) << "one undo step gives the moved cable back";
    EXPECT_EQ(refuses.getSource(), &lfo);
}

// A double click unplugs a cable as a drag off its socket does: a cable
// stacked on another leaves the chain text (a preset saved then kept the
// chain), and the cables stacked on an unplugged one come off with it, in
// one undo step (they stayed, and plugging the socket below again stacked
// them on it again in its new colour).
TEST_F(CableSkin, ADoubleClickOnAStackedCableOrTheOneUnderItUpdatesTheChains)
{
    showBay();
    AM_View_WireOut& adsr = jack("ADSR2");
    AM_View_WireIn& anchor = socket("Osc1", "FMSrc");
    AM_View_WireIn& stacked = socket("Osc2", "FMSrc");
    const float adsrValue = valueOf("Osc2", "FMSrc", "ADSR2");
    const auto doubleClick = [&](AM_ViewControl& c)
    {
        const AM_Point p = centre(c);
        current().handleDoubleClick({std::round(p.x), std::round(p.y)}, 0);
        tick();
    };
    drag(adsr, anchor);
    drag(stacked, anchor);
    tick();
    const std::string chained = engineText(AM_View_DefaultSkin::kWireSequenceName);
    ASSERT_EQ(chained, std::string(stacked.getKey()) + ">" + anchor.getKey() + ":");

    doubleClick(stacked);
    EXPECT_EQ(engineValue("Osc2", "FMSrc"), 0.0f);
    EXPECT_EQ(engineText(AM_View_DefaultSkin::kWireSequenceName), "")
        << "the unplugged cable is in no chain";
    EXPECT_EQ(engineValue("Osc1", "FMSrc"), valueOf("Osc1", "FMSrc", "ADSR2"));

    drag(stacked, anchor);
    tick();
    ASSERT_EQ(stacked.getVia(), &anchor);
    doubleClick(anchor);
    EXPECT_EQ(engineValue("Osc1", "FMSrc"), 0.0f);
    EXPECT_EQ(engineValue("Osc2", "FMSrc"), 0.0f) << "the stacked cable comes off with it";
    EXPECT_EQ(stacked.getSource(), nullptr);
    EXPECT_EQ(engineText(AM_View_DefaultSkin::kWireSequenceName), "");
    current().undo();
    tick();
    EXPECT_EQ(engineValue("Osc1", "FMSrc"), valueOf("Osc1", "FMSrc", "ADSR2"));
    EXPECT_EQ(engineValue("Osc2", "FMSrc"), adsrValue);
    EXPECT_EQ(stacked.getVia(), &anchor) << "one undo step stacks the cable again";
    EXPECT_EQ(engineText(AM_View_DefaultSkin::kWireSequenceName), chained);
}

// A preset arrives (a program change from the host) while the user holds a
// cable out of a jack: the preset's cables are stacked and coloured as it
// says, and the dropped cable joins them (the chains were left out, and the
// drop stored the patch without them).
TEST_F(CableSkin, APresetLoadedWhileACableIsDraggedKeepsItsChainsAndColours)
{
    showBay();
    AM_View_WireIn& anchor = socket("Osc1", "FMSrc");
    AM_View_WireIn& stacked = socket("Osc2", "FMSrc");
    AM_View_WireIn& dropped = socket("Multi1", "In1A");
    drag(jack("LFO1 Tri"), anchor);
    drag(stacked, anchor);
    tick();
    ASSERT_EQ(stacked.getVia(), &anchor);
    const std::string chain = engineText(AM_View_DefaultSkin::kWireSequenceName);
    const int32_t colour = stacked.getColourIndex();
    const std::vector<uint8_t> preset = provider().getStateInfo(nullptr);
    // A click gives the cable below another colour before both are unplugged.
    anchor.mouseDown(centre(anchor), 0);
    anchor.mouseUp(centre(anchor), 0);
    current().endUndo();
    tick();
    ASSERT_NE(anchor.getColourIndex(), colour);
    for (AM_View_WireIn* s : {&stacked, &anchor})
        s->mouseDoubleClick(centre(*s), 0);
    current().endUndo();
    tick();
    ASSERT_EQ(engineText(AM_View_DefaultSkin::kWireSequenceName), "");

    AM_View_WireOut& adsr = jack("ADSR2");
    adsr.mouseDown(centre(adsr), 0);
    adsr.mouseDrag({400, 300}, 0);
    provider().setStateInfo(preset.data(), static_cast<int32_t>(preset.size()), nullptr);
    provider().nativePresetChanged("cables");
    tick(4);
    adsr.mouseUp(centre(dropped), 0);
    current().endUndo();
    tick(4);
    EXPECT_EQ(dropped.getSource(), &adsr);
    EXPECT_EQ(stacked.getVia(), &anchor) << "the preset's cable is stacked again";
    EXPECT_EQ(stacked.getColourIndex(), colour);
    EXPECT_EQ(anchor.getColourIndex(), colour) << "in the preset's colour";
    EXPECT_EQ(engineText(AM_View_DefaultSkin::kWireSequenceName), chain)
        << "a preset saved now keeps the chain";
}

} // namespace
