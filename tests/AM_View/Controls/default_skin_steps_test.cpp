// The default skin's step sequencer and MIDI learn over the product's
// engine: a step editor per layer bound to the layer's sixteen step
// parameters, paged by the layer selector; drawing a step and the menu's
// commands change the engine's parameters, and the engine's values reach
// the editor; the view menu's "MIDI Learn" shows the overlay over the
// panels, a click on a knob learns it, a controller sent to the engine
// assigns it and the overlay shows the assignment; and the same in the
// editor harness, opened as a plug-in format opens it, seen in its
// screenshots.
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_DefaultSkinSteps.h"
#include "AM_View/Controls/AM_View_LayerSelector.h"
#include "AM_View/Controls/AM_View_MidiLearnPane.h"
#include "AM_View/Controls/AM_View_ParameterSteps.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/MenuViewMan.h"
#include "AM_View/TestContext.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "ObjectLibrary/AM_PreferencesView.h"
#include "ObjectLibrary/MidiAssignMap.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{

class StepsSkin : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        AM_View_Controls::install();
        EditorRig::SetUp();
        openAs<qxr_test::MenuViewMan, AM_Base_View_Interface>();
        viewMan().countEditorInRecord();
        viewMan().setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        viewMan().setUpTopControl({0, 0, 1280, 800});
        const std::string skin = AM_View_DefaultSkin::writeSkin(provider());
        viewMan().parseSetup(skin.c_str(), static_cast<int32_t>(skin.size()), true);
        // As the editor opens: out of the skin editor, the first layer shown.
        viewMan().getRootView()->setEditMode(false);
        viewMan().getEditRoot()->showForLayer(true, 0x1, false);
        AM_Point offset{0, 0};
        viewMan().getEditRoot()->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kViewInitialized, 0,
                                             &offset);
        // The first tick serves the refresh the skin's preset lists asked
        // for while they were made.
        viewMan().timer();
    }
    qxr_test::MenuViewMan& menus() { return static_cast<qxr_test::MenuViewMan&>(viewMan()); }
    void chooseMidiLearn();
    AM_ViewControl* find(const char* name)
    {
        return dynamic_cast<AM_ViewControl*>(viewMan().getRootView()->findDescendant(name));
    }
    AM_View_ParameterSteps& layer(int32_t n)
    {
        const std::string name = "Seq1 Layer " + std::to_string(n) + " Steps";
        auto* editor = dynamic_cast<AM_View_ParameterSteps*>(find(name.c_str()));
        EXPECT_NE(editor, nullptr) << name;
        return *editor;
    }
    float engineValue(int32_t layerNumber, int32_t step)
    {
        const std::string name = "V" + std::to_string(layerNumber) + "_" + std::to_string(step);
        return engine->getParameterValue(id("Seq1", name.c_str()), false);
    }
    // The point over the middle of a step (0 ..) of an editor at a value.
    static AM_Point at(AM_View_ParameterSteps& editor, int32_t step, float value)
    {
        int32_t step0 = 0;
        float value0 = 0.0f;
        editor.pointToStep(0, 0, step0, value0); // the plot follows the bounds
        const AM_Rect& plot = editor.getPlotArea();
        const float w = editor.getStepWidth();
        return {plot.x + (static_cast<float>(step) + 0.5f) * w,
                plot.y + plot.h / 2 - plot.h / 2 * value};
    }
    // A whole gesture through the control's press handling, so that its
    // undo bracket opens and closes as in the editor.
    static void gesture(AM_ViewControl& control, const std::vector<AM_Point>& points,
                        uint32_t modifiers = 0)
    {
        if (!control.beginDrag(points.front(), modifiers))
            return;
        for (size_t i = 1; i + 1 < points.size(); ++i)
            control.dragTo(points[i], modifiers);
        control.endDrag(points.back(), modifiers);
    }
    static AM_Point centre(const AM_ViewControl& control)
    {
        const AM_Rect& r = *control.getRect();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    // A press and release at a point, on whatever the editor finds there.
    void click(const AM_Point& point, uint32_t modifiers = 0)
    {
        AM_ViewControl* hit = viewMan().getRootView()->getControlInPoint(point, false, nullptr);
        ASSERT_NE(hit, nullptr);
        gesture(*hit, {point}, modifiers);
    }

    qxr_test::FontsFolder fonts;
};

TEST_F(StepsSkin, EachLayerHasAStepEditorOfItsSixteenStepsPagedByTheLayerSelector)
{
    auto* pages = dynamic_cast<AM_View_Pane*>(find("Seq1 Steps"));
    auto* layers = dynamic_cast<AM_View_LayerSelector*>(find("Seq1 Layers"));
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(pages->getLayerCount(), AM_View_DefaultSkin::kStepLayers);
    EXPECT_EQ(find("Step Editor Place"), nullptr) << "the editor took its place";
    EXPECT_EQ(find("Seq1 V1_1"), nullptr) << "no knobs of steps";
    for (int32_t n = 1; n <= AM_View_DefaultSkin::kStepLayers; ++n)
    {
        AM_View_ParameterSteps& editor = layer(n);
        EXPECT_EQ(editor.getStepCount(), AM_View_DefaultSkin::kStepsPerLayer);
        EXPECT_EQ(editor.getStepMode(), 2) << "bars";
        for (int32_t k = 0; k < AM_View_DefaultSkin::kStepsPerLayer; ++k)
        {
            const ParamInfo* info = editor.getParamInfo(AM_View_ParameterSteps::kFirstStepPort + k);
            ASSERT_NE(info, nullptr) << n << " " << k;
            EXPECT_EQ(
                info->ParamID,
                static_cast<uint32_t>(
                    id("Seq1", ("V" + std::to_string(n) + "_" + std::to_string(k + 1)).c_str())));
        }
        EXPECT_EQ(editor.isVisible(true), n == 1) << n;
        at(editor, 0, 0);
        EXPECT_GE(editor.getStepWidth(), 20.0f) << "a step wide enough to aim at";
    }
    // Written back by the skin editor, the bindings stay.
    std::string written;
    viewMan().writeSetup(written);
    EXPECT_NE(written.find("CONTROL type='ParameterSteps' name='Seq1 Layer 8 Steps'"),
              std::string::npos);
    EXPECT_NE(written.find("PARAMETER control='Seq1 Layer 8 Steps' port='Step 16' module='Seq1' "
                           "parameter='V8_16'"),
              std::string::npos);

    // The third layer's segment of the selector.
    const AM_Rect& r = *layers->getRect();
    layers->setEditMode(false);
    layers->mouseDown({r.x + r.w * 2.5f / 8, r.y + r.h / 2}, 0);
    EXPECT_EQ(pages->getCurrentLayer(), 2);
    EXPECT_TRUE(layer(3).isVisible(true));
    EXPECT_FALSE(layer(1).isVisible(true));
}

TEST_F(StepsSkin, AHoverShowsTheStepsValueAndAKnobsName)
{
    // The engine's value reaches the editor, and the hover reads it out.
    const float v = -50.0f;
    provider().view_setParameter(id("Seq1", "V1_4"), &v);
    AM_View_ParameterSteps& editor = layer(1);
    EXPECT_FLOAT_EQ(editor.getRow().values[3], -0.5f);
    editor.mouseEnter({0, 0}, at(editor, 3, 0.0f));
    const AM_ValueHint* hint = viewMan().getValueHint(0);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->shown);
    EXPECT_STREQ(hint->longName, "Step Value");
    EXPECT_STREQ(hint->valueText, "#4=-50.00");
    ASSERT_NE(hint->module, nullptr);
    EXPECT_STREQ(hint->module->shortName, "Seq1");

    AM_ViewControl* cutoff = find("Filt1 Cutoff");
    cutoff->mouseEnter({0, 0}, {0, 0});
    const ParamInfo* info = cutoff->getParamInfo(0);
    EXPECT_STREQ(hint->longName, info->longName);
    char text[64] = {};
    const float value = provider().getParameterValue(static_cast<int32_t>(info->ParamID), false);
    provider().getValueString(static_cast<int32_t>(info->ParamID), &value, text, sizeof text);
    EXPECT_STREQ(hint->valueText, text);
}

TEST_F(StepsSkin, DrawingStepsChangesTheEnginesParametersAndUndoGivesThemBack)
{
    AM_View_ParameterSteps& editor = layer(1);
    std::vector<float> before;
    for (int32_t k = 1; k <= 16; ++k)
        before.push_back(engineValue(1, k));

    // A press on the third step at half height.
    gesture(editor, {at(editor, 2, 0.5f)});
    EXPECT_NEAR(engineValue(1, 3), 50.0f, 0.01f);
    for (int32_t k = 1; k <= 16; ++k)
        EXPECT_EQ(engineValue(1, k),
                  k == 3 ? engineValue(1, 3) : before[static_cast<size_t>(k - 1)])
            << k;
    EXPECT_EQ(engineValue(2, 3), 0.0f) << "another layer's step";

    // A line with Ctrl from the fifth step at the bottom to the ninth at the
    // top: the steps between on the straight line.
    gesture(editor, {at(editor, 4, -1.0f), at(editor, 8, 1.0f)}, 4);
    const float line[] = {-100, -50, 0, 50, 100};
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_NEAR(engineValue(1, 5 + k), line[k], 1.0f) << k;

    viewMan().undo();
    for (int32_t k = 5; k <= 9; ++k)
        EXPECT_EQ(engineValue(1, k), before[static_cast<size_t>(k - 1)]) << k;
    EXPECT_NEAR(engineValue(1, 3), 50.0f, 0.01f) << "the earlier gesture stays";
}

// The header reads a step out as the editor's own edit shows it, also when
// an undo step or its redo gives the step back.
TEST_F(StepsSkin, AStepUndoneOrRedoneShowsInTheHeaderAsTheEditShowedIt)
{
    AM_View_ParameterSteps& editor = layer(1);
    gesture(editor, {at(editor, 2, 0.5f)});
    const AM_ValueHint* hint = viewMan().getValueHint(0);
    ASSERT_NE(hint, nullptr);
    ASSERT_STREQ(hint->longName, "Step Value");
    ASSERT_STREQ(hint->valueText, "#3=50.00");

    for (const auto& [step, text] : {std::pair{"undo", "#3=0.00"}, std::pair{"redo", "#3=50.00"}})
    {
        if (std::string(step) == "undo")
            viewMan().undo();
        else
            viewMan().redo();
        EXPECT_STREQ(hint->longName, "Step Value") << step;
        EXPECT_STREQ(hint->valueText, text) << step;
        EXPECT_TRUE(hint->shown) << step;
    }
}

// The header reading out the step a drag edited follows the host's
// automation of that step, and of no other.
TEST_F(StepsSkin, TheHeaderOfAnEditedStepFollowsTheHostsAutomationOfIt)
{
    AM_View_ParameterSteps& editor = layer(1);
    gesture(editor, {at(editor, 2, 0.5f)});
    const AM_ValueHint* hint = viewMan().getValueHint(0);
    ASSERT_NE(hint, nullptr);
    ASSERT_STREQ(hint->valueText, "#3=50.00");
    const auto automate = [&](const char* name, float v)
    { provider().extern_setParameter(id("Seq1", name), &v, false); };
    automate("V1_3", -25.0f);
    EXPECT_STREQ(hint->longName, "Step Value");
    EXPECT_STREQ(hint->valueText, "#3=-25.00");
    automate("V1_4", 75.0f);
    EXPECT_STREQ(hint->valueText, "#3=-25.00") << "another step moved";
    automate("V2_3", 10.0f);
    EXPECT_STREQ(hint->valueText, "#3=-25.00") << "another layer's step moved";
}

TEST_F(StepsSkin, MenuCommandsReshapeTheLayerInTheEngine)
{
    AM_View_ParameterSteps& editor = layer(2);
    for (int32_t k = 1; k <= 16; ++k)
    {
        const float v = k % 2 == 0 ? 40.0f : -20.0f;
        provider().view_setParameter(id("Seq1", ("V2_" + std::to_string(k)).c_str()), &v);
    }
    const struct
    {
        const char* command;
        float odd, even; // the steps 1, 3, ... and 2, 4, ... afterwards
    } cases[] = {{"Invert", 20, -40}, {"Reset", 0, 0}};
    for (const auto& c : cases)
    {
        menus().choices.push_back(c.command);
        gesture(editor, {at(editor, 0, 0)}, 2);
        for (int32_t k = 1; k <= 16; ++k)
            EXPECT_NEAR(engineValue(2, k), k % 2 == 0 ? c.even : c.odd, 0.01f)
                << c.command << " " << k;
    }
    // Straighten draws the line from the first step to the last.
    const float first = -80.0f, last = 70.0f;
    provider().view_setParameter(id("Seq1", "V2_1"), &first);
    provider().view_setParameter(id("Seq1", "V2_16"), &last);
    menus().choices.push_back("Straighten");
    gesture(editor, {at(editor, 0, 0)}, 2);
    for (int32_t k = 1; k <= 16; ++k)
        EXPECT_NEAR(engineValue(2, k), first + (last - first) * static_cast<float>(k - 1) / 15,
                    0.5f)
            << k;
    // Undo gives the layer back as it was before the command.
    viewMan().undo();
    EXPECT_NEAR(engineValue(2, 1), first, 0.01f);
    EXPECT_NEAR(engineValue(2, 8), 0.0f, 0.01f);
    EXPECT_NEAR(engineValue(2, 16), last, 0.01f);

    // Copied on this layer, pasted on another.
    menus().choices.push_back("Copy");
    gesture(editor, {at(editor, 0, 0)}, 2);
    AM_View_ParameterSteps& other = layer(5);
    menus().choices.push_back("Paste");
    gesture(other, {at(other, 0, 0)}, 2);
    for (int32_t k = 1; k <= 16; ++k)
        EXPECT_NEAR(engineValue(5, k), engineValue(2, k), 0.01f) << k;
}

TEST_F(StepsSkin, StepsLoadedDuringAGestureStayWhereTheGestureDoesNotReach)
{
    // A preset loaded while the button is held: the line, the alt-draw and
    // a drawing with a selection put back the loaded steps where they no
    // longer reach, not the steps from before the load. Before the load, a
    // step the gesture leaves gets back the value it had at the press (the
    // editor's own sends are not taken for loaded steps).
    const auto load = [&](float v)
    {
        for (int32_t k = 1; k <= 16; ++k)
            engine->setParameterValue(id("Seq1", ("V4_" + std::to_string(k)).c_str()), v, false);
        provider().refreshAllControls();
    };
    AM_View_ParameterSteps& editor = layer(4);
    const struct
    {
        const char* name;
        uint32_t modifiers;
        const char* selection; // chosen from the menu first, or none
    } cases[] = {{"line", 4, nullptr}, {"erase", 8, nullptr}, {"draw", 0, "Select every 2nd"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        load(-20.0f);
        if (c.selection)
        {
            menus().choices.push_back(c.selection);
            gesture(editor, {at(editor, 0, 0)}, 2);
        }
        ASSERT_TRUE(editor.beginDrag(at(editor, 2, -1.0f), c.modifiers));
        editor.dragTo(at(editor, 6, 1.0f), c.modifiers);
        editor.dragTo(at(editor, 4, 1.0f), c.modifiers);
        EXPECT_NEAR(engineValue(4, 6), -20.0f, 0.01f);
        load(30.0f);
        editor.dragTo(at(editor, 6, 1.0f), c.modifiers);
        editor.endDrag(at(editor, 3, 1.0f), c.modifiers);
        for (int32_t k : {1, 2, 6, 8, 12, 16})
            EXPECT_NEAR(engineValue(4, k), 30.0f, 0.01f) << k;
        if (c.selection)
        {
            menus().choices.push_back("Deselect");
            gesture(editor, {at(editor, 0, 0)}, 2);
        }
    }
}

TEST_F(StepsSkin, SoftenTakesTheFirstStepAsTheLastStepsNeighbour)
{
    // A flat layer stays flat, and a rising one pulls its last step towards
    // the first, as the sequence goes round; the editor's steps beyond the
    // sixteenth play no part.
    const struct
    {
        float (*value)(int32_t k); // the step k = 1 .. 16 before
        float last;                // the sixteenth afterwards
    } cases[] = {{[](int32_t) { return 40.0f; }, 40.0f},
                 {[](int32_t k) { return 5.0f * static_cast<float>(k); }, 64.0f}};
    for (const auto& c : cases)
    {
        AM_View_ParameterSteps& editor = layer(3);
        for (int32_t k = 1; k <= 16; ++k)
        {
            const float v = c.value(k);
            provider().view_setParameter(id("Seq1", ("V3_" + std::to_string(k)).c_str()), &v);
        }
        menus().choices.push_back("Soften");
        gesture(editor, {at(editor, 0, 0)}, 2);
        EXPECT_NEAR(engineValue(3, 1), c.value(1), 0.01f);
        EXPECT_NEAR(engineValue(3, 8), c.value(8), 0.01f);
        EXPECT_NEAR(engineValue(3, 16), c.last, 0.01f);
    }
}

TEST_F(StepsSkin, AStepMapsTheParametersRangeOntoMinusOneToOne)
{
    const ParamInfo bipolar("V", "V", AM_ParamType::kFloat, -100, 100, 0, "");
    const ParamInfo positive("P", "P", AM_ParamType::kFloat, 0, 10, 0, "");
    const ParamInfo flat("F", "F", AM_ParamType::kFloat, 3, 3, 3, "");
    const struct
    {
        const ParamInfo* info;
        float value, step;
    } cases[] = {{&bipolar, -100, -1}, {&bipolar, 0, 0},  {&bipolar, 50, 0.5f},
                 {&positive, 0, -1},   {&positive, 5, 0}, {&positive, 10, 1}};
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(AM_View_ParameterSteps::toStep(*c.info, c.value), c.step) << c.value;
        EXPECT_FLOAT_EQ(AM_View_ParameterSteps::toParameter(*c.info, c.step), c.value) << c.step;
    }
    // Out of range, no number, no range: within the row's bounds.
    EXPECT_EQ(AM_View_ParameterSteps::toStep(bipolar, 300), 1.0f);
    EXPECT_EQ(AM_View_ParameterSteps::toStep(bipolar, std::nanf("")), 0.0f);
    EXPECT_EQ(AM_View_ParameterSteps::toStep(flat, 3), 0.0f);
    EXPECT_EQ(AM_View_ParameterSteps::toParameter(bipolar, 7), 100.0f);
    EXPECT_EQ(AM_View_ParameterSteps::toParameter(flat, 1), 3.0f);
}

TEST_F(StepsSkin, WithoutStepParametersTheEditorTakesNoPresses)
{
    auto& editor = *new AM_View_ParameterSteps(&viewMan(), {0, 0, 200, 60});
    viewMan().getRootView()->addChild(&editor, kAllLayers, false);
    editor.setEditMode(false);
    EXPECT_FALSE(editor.mouseDown({50, 30}, 0));
    // Bound to steps 1 and 3 only: three steps, the second unbound and never
    // sent.
    editor.connectParameterPort(AM_View_ParameterSteps::kFirstStepPort, descriptor("Seq1", "V8_1"));
    editor.connectParameterPort(AM_View_ParameterSteps::kFirstStepPort + 2,
                                descriptor("Seq1", "V8_3"));
    EXPECT_EQ(editor.getStepCount(), 3);
    gesture(editor, {at(editor, 0, 1.0f), at(editor, 2, 1.0f)});
    EXPECT_NEAR(engineValue(8, 1), 100.0f, 0.01f);
    EXPECT_NEAR(engineValue(8, 3), 100.0f, 0.01f);
    EXPECT_EQ(engineValue(8, 2), 0.0f);
}

// ------------------------------------------------------------ MIDI learn

// The header's view menu, its "MIDI Learn" chosen.
void StepsSkin::chooseMidiLearn()
{
    AM_ViewControl* view = find("View Menu");
    ASSERT_NE(view, nullptr);
    menus().choices.push_back("MIDI Learn");
    click(centre(*view));
}

TEST_F(StepsSkin, TheViewMenuShowsTheLearnOverlayOverThePanelsAndNotOverTheHeader)
{
    auto* overlay = dynamic_cast<AM_View_MidiLearnPane*>(find("MidiLearnPane"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible(true)) << "hidden until asked for";
    const AM_Rect& header = *find("Header Panel")->getRect();
    const AM_Rect& o = *overlay->getRect();
    EXPECT_GE(o.y, header.y + header.h);
    const AM_Rect& main = *find("MainPane")->getRect();
    EXPECT_GE(o.y + o.h, find("Note Keyboard")->getRect()->y) << "down to the bottom";
    EXPECT_LE(o.x + o.w, main.x + main.w);

    chooseMidiLearn();
    ASSERT_TRUE(overlay->isVisible(true));
    EXPECT_EQ(menus().lastMenu().flagsOf("MIDI Learn") & AM_Menu::Flag::kChecked, 0u)
        << "not ticked while off";
    // Over the panels the overlay takes the clicks.
    AM_ViewControl* cutoff = find("Filt1 Cutoff");
    EXPECT_EQ(viewMan().getRootView()->getControlInPoint(centre(*cutoff), false, nullptr), overlay);
    const std::vector<AM_ViewControl*>& covered = overlay->getCoveredControls();
    EXPECT_NE(std::find(covered.begin(), covered.end(), cutoff), covered.end());
    // The layer selector still pages the steps.
    AM_ViewControl* layers = find("Seq1 Layers");
    const AM_Rect& r = *layers->getRect();
    click({r.x + r.w * 1.5f / 8, r.y + r.h / 2});
    EXPECT_EQ(dynamic_cast<AM_View_Pane*>(find("Seq1 Steps"))->getCurrentLayer(), 1);
    // The view menu stays in reach, the entry ticked, and ends learning.
    chooseMidiLearn();
    EXPECT_NE(menus().lastMenu().flagsOf("MIDI Learn") & AM_Menu::Flag::kChecked, 0u);
    EXPECT_FALSE(overlay->isVisible(true));
}

// "Browse Presets" in the header, pressed while learning: the browser opens
// over the learn overlay, draws above it and takes its own clicks; closed,
// it leaves the overlay over the panels as it was.
TEST_F(StepsSkin, ThePresetBrowserOpenedWhileLearningShowsAboveTheOverlay)
{
    auto* overlay = dynamic_cast<AM_View_MidiLearnPane*>(find("MidiLearnPane"));
    AM_ViewControl* button = find("Preset Browser Button");
    AM_ViewControl* browser = find("Preset Browser Pane");
    ASSERT_TRUE(overlay && button && browser);
    chooseMidiLearn();
    ASSERT_TRUE(overlay->isVisible(true));
    click(centre(*button));
    ASSERT_TRUE(browser->isVisible(true));
    AM_ViewControl* list = find("Preset Browser");
    ASSERT_NE(list, nullptr);
    AM_ViewControl* hit = viewMan().getRootView()->getControlInPoint(centre(*list), false, nullptr);
    EXPECT_NE(hit, overlay) << "the browser takes its clicks";
    bool inBrowser = false;
    for (AM_ViewControl* c = hit; c && !inBrowser; c = c->getParentControl())
        inBrowser = c == browser;
    EXPECT_TRUE(inBrowser) << (hit ? hit->getName() : "none");
    click(centre(*button));
    EXPECT_FALSE(browser->isVisible(true));
    AM_ViewControl* cutoff = find("Filt1 Cutoff");
    EXPECT_EQ(viewMan().getRootView()->getControlInPoint(centre(*cutoff), false, nullptr), overlay);
}

// The other way round: learning turned on with the browser open leaves the
// browser above the overlay, taking its own clicks, where the overlay went
// in front of it, dimmed it and took every click on it. Closed, the browser
// leaves the knobs under it with their learn marks.
TEST_F(StepsSkin, LearningTurnedOnWithTheBrowserOpenLeavesTheBrowserAbove)
{
    auto* overlay = dynamic_cast<AM_View_MidiLearnPane*>(find("MidiLearnPane"));
    AM_ViewControl* button = find("Preset Browser Button");
    AM_ViewControl* browser = find("Preset Browser Pane");
    AM_ViewControl* list = find("Preset Browser");
    ASSERT_TRUE(overlay && button && browser && list);
    click(centre(*button));
    ASSERT_TRUE(browser->isVisible(true));
    chooseMidiLearn();
    ASSERT_TRUE(overlay->isVisible(true));
    AM_ViewControl* hit = viewMan().getRootView()->getControlInPoint(centre(*list), false, nullptr);
    bool inBrowser = false;
    for (AM_ViewControl* c = hit; c && !inBrowser; c = c->getParentControl())
        inBrowser = c == browser;
    EXPECT_TRUE(inBrowser) << (hit ? hit->getName() : "none");
    EXPECT_GT(viewMan().getOverlayIndex(browser), viewMan().getOverlayIndex(overlay))
        << "drawn after the overlay";
    click(centre(*button));
    EXPECT_FALSE(browser->isVisible(true));
    AM_ViewControl* cutoff = find("Filt1 Cutoff");
    EXPECT_EQ(viewMan().getRootView()->getControlInPoint(centre(*cutoff), false, nullptr), overlay);
    // The knobs the browser hid get their learn marks back within the
    // overlay's poll.
    for (uint32_t tick = 0; tick < AM_View_MidiLearnPane::kPollInterval; ++tick)
        viewMan().timer();
    const std::vector<AM_ViewControl*>& covered = overlay->getCoveredControls();
    EXPECT_NE(std::find(covered.begin(), covered.end(), cutoff), covered.end());
}

TEST_F(StepsSkin, AControllerSentToTheEngineWhileLearningAssignsTheKnobAndTheOverlayShowsIt)
{
    auto* overlay = dynamic_cast<AM_View_MidiLearnPane*>(find("MidiLearnPane"));
    ASSERT_NE(overlay, nullptr);
    chooseMidiLearn();
    ASSERT_TRUE(overlay->isVisible(true));

    AM_ViewControl* cutoff = find("Filt1 Cutoff");
    const int32_t cutoffID = static_cast<int32_t>(cutoff->getParamInfo(0)->ParamID);
    click(centre(*cutoff));
    EXPECT_TRUE(viewMan().isInMidiLearnSelection(cutoffID));
    EXPECT_EQ(engine->getLearnID(0), cutoffID) << "the engine waits for a controller";

    // Controller 21 on channel 1, as the host hands MIDI in.
    const uint8_t cc[] = {0xB0, 21, 100};
    engine->receiveMidiBytes(cc, 0);
    timers.tick();
    for (int i = 0; i < 3; ++i)
        viewMan().timer();

    MidiAssignMap& map = viewMan().getPreferencesView()->getMidiAssignMap();
    {
        std::lock_guard<AM_STD::SharedMutex> guard(map.getLock());
        ASSERT_EQ(map.getNumberOfMIDIassigns(), 1u);
        EXPECT_EQ(map.getAssigns()[0].paramID, cutoffID);
        EXPECT_EQ(map.getAssigns()[0].controller, 21);
    }
    EXPECT_FALSE(viewMan().isInMidiLearnSelection(cutoffID)) << "the learn is done";
    EXPECT_GE(overlay->getMapVersionSeen(), 0);

    // The overlay marks the knob as assigned, another knob as learnable.
    qxr_test::TestContext context(1280, 800);
    overlay->draw(&context);
    AM_Colour* set = viewMan().findColour("CC set");
    AM_Colour* unset = viewMan().findColour("CC unset");
    ASSERT_NE(set, nullptr);
    ASSERT_NE(unset, nullptr);
    const AM_Point c = centre(*cutoff);
    const std::vector<int> inside = context.at(static_cast<int>(c.x), static_cast<int>(c.y));
    const AM_Point other = centre(*find("Filt1 Res"));
    const std::vector<int> elsewhere =
        context.at(static_cast<int>(other.x), static_cast<int>(other.y));
    EXPECT_NE(inside, elsewhere) << "the assigned knob is drawn apart";
}

// ------------------------------------------------- the editor as it opens

// The pixels of a PNG the harness wrote, 0xRRGGBB each; empty when the file
// cannot be read.
std::vector<uint32_t> pixels(const std::string& file, int& width)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {};
    width = static_cast<int>(image.width);
    std::vector<uint32_t> out(rgb.size() / 3);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint32_t>(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
    return out;
}

// Pixels of a box whose green stands out (the learn frames).
int greenIn(const std::vector<uint32_t>& image, int width, int x, int y, int size)
{
    int count = 0;
    for (int j = y; j < y + size; ++j)
        for (int i = x; i < x + size; ++i)
        {
            const size_t at =
                static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i);
            if (at >= image.size())
                continue;
            const uint32_t p = image[at];
            count += ((p >> 8) & 0xFF) > 0xC0 && (p >> 16) < 0x60 ? 1 : 0;
        }
    return count;
}

TEST(DefaultSkinPlay, TheOpenEditorDrawsTheStepsAndTheViewMenuStartsMidiLearnOverThePanels)
{
    // The editor harness opens the editor as a plug-in format does, on the
    // factory data (no skin of its own: the default skin is written).
    qxr_test::TempDir out;
    std::string events = "tick 1";
    for (int k = 1; k <= 16; ++k)
        events += "; host-set Seq1 V1_" + std::to_string(k) + (k <= 8 ? " 80" : " -80");
    // The view switch of the header, then the filter's cutoff knob.
    events += "; tick 2; shot steps.png; choose MIDI Learn; press 448 24; release 448 24; tick 3; "
              "press 857 232; release 857 232; tick 2; shot learn.png";
    const qxr_test::ProcessResult result =
        qxr_test::runProcess(QXR_BINARY_DIR "/tools/editor-harness/editor_harness",
                             {"play", "--data", QXR_FACTORY_DATA_DIR, "--work-area", "1920x1080",
                              "--events", events, "--out", out.path()},
                             {});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(qxr_test::readFile(out.file("menus.txt")).find("MIDI Learn"), std::string::npos);
    const std::string tree = qxr_test::readFile(out.file("tree.txt"));
    EXPECT_NE(tree.find("Seq1 Layer 1 Steps ParameterSteps"), std::string::npos) << tree;

    int width = 0;
    const std::vector<uint32_t> steps = pixels(out.file("steps.png"), width);
    ASSERT_FALSE(steps.empty());
    // The sequencer panel's editor: bars up on the first half, down on the
    // second, in the bar colour.
    int up = 0, down = 0;
    for (int x = 220; x < 600; ++x)
    {
        up += steps[540 * static_cast<size_t>(width) + static_cast<size_t>(x)] == 0x3A8FD8 ? 1 : 0;
        down +=
            steps[600 * static_cast<size_t>(width) + static_cast<size_t>(x)] == 0x3A8FD8 ? 1 : 0;
    }
    EXPECT_GT(up, 100) << "the first eight steps up";
    EXPECT_GT(down, 100) << "the last eight down";

    const std::vector<uint32_t> learn = pixels(out.file("learn.png"), width);
    ASSERT_EQ(learn.size(), steps.size());
    // The panels dim; the header does not.
    EXPECT_NE(learn[75 * static_cast<size_t>(width) + 290],
              steps[75 * static_cast<size_t>(width) + 290]);
    EXPECT_EQ(learn[30 * static_cast<size_t>(width) + 1228],
              steps[30 * static_cast<size_t>(width) + 1228]);
    // The knob being learnt is framed in green, brighter than the others.
    EXPECT_GT(greenIn(learn, width, 837, 212, 40), greenIn(learn, width, 887, 212, 40));
    EXPECT_EQ(greenIn(steps, width, 837, 212, 40), 0);
}

} // namespace
