// The meta controls in an editor over the product's engine with two XY axes
// of two target slots each: what the host hears of the meta range's scale
// and of the meta XY pad, the undo of a control's "assign to" choice down to
// the value the engine plays, and the undo of the meta controls' own ways
// of connecting their ports in the skin editor; and what the host hears of
// a press on the snapshot dial.
#include "AM_View/AM_Base_View_Interface.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/Controls/AM_View_MetaRange.h"
#include "AM_View/Controls/AM_View_MetaXY.h"
#include "AM_View/Controls/AM_View_SnapshotDial.h"
#include "AM_View/Controls/PadRig.h"
#include "AM_View/EditorRig.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The "assign to" entry of the control menu: port 0, meta index 0 ("X1").
constexpr int32_t kAssignMetaCommand = 24;

class MetaEditor : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        engine = std::make_unique<QuintarXR_AudioMan>(QuintarXR_AudioMan::kPluginID);
        engine->setTimerService(&timers);
        engine->setParaManSizes(2, 2);
        engine->engage();
        AM_ProcessContext* context = engine->getProcessContext();
        context->hostOutputs[0] = left.data();
        context->hostOutputs[1] = right.data();
        provider = std::make_unique<AM_Base_View_Interface>(engine.get(), &host);
        viewMan = std::make_unique<AM_ViewMan>(provider.get());
        viewMan->registerControls();
        ProcessDescription descriptor;
        provider->getProductInfo(descriptor);
        viewMan->setProductDescriptor(descriptor);
        pane = new qxr_test::TestPane(viewMan.get(), {0, 0, 400, 300});
        viewMan->addControl(pane, nullptr);
        pane->showForLayer(true, kAllLayers, false);
        glide = id("VCC", "Porta"); // 0 to 100, published
        ASSERT_GE(glide, 0);
        AM_View_MetaRange::resetCycle();
    }
    void TearDown() override
    {
        viewMan->beforeDelete();
        viewMan.reset();
        provider.reset();
        engine.reset();
        ProductDataFolder::TearDown();
    }
    template <typename T>
    T& shown(const AM_Rect& rect)
    {
        auto* control = new T(viewMan.get(), rect);
        pane->addChild(control, kAllLayers, true);
        control->setEditMode(false);
        control->showForLayer(true, kAllLayers, false);
        return *control;
    }
    int32_t id(const char* module, const char* name)
    {
        return engine->findParameterID(module, name);
    }
    ParamInfo* info(const char* name) { return provider->getParamInfo(id("PCore", name), false); }
    float value(int32_t parameter) { return engine->getParameterValue(parameter, false); }
    float value(const char* name) { return value(id("PCore", name)); }
    void set(int32_t parameter, float v) { provider->view_setParameter(parameter, &v); }
    // What the voices read: the stored value, offsets of the XY axes included.
    float played(int32_t parameter)
    {
        for (int block = 0; block < 60; ++block)
        {
            AM_STD::AudioThreadScope audio;
            engine->getProcessContext()->numSamples = 256;
            engine->renderMultiChannel();
        }
        return *static_cast<const float*>(engine->getParaMan()->getValuePointer(parameter));
    }
    // The host's calls of one published parameter, without its number.
    std::vector<std::string> callsOf(int32_t parameter) const
    {
        const std::string number = " " + std::to_string(engine->getPublishedIndex(parameter));
        std::vector<std::string> kinds;
        for (const std::string& call : host.calls)
        {
            const size_t space = call.find(' ');
            const std::string rest = call.substr(space);
            if (rest == number || rest.rfind(number + " ", 0) == 0)
                kinds.push_back(call.substr(0, space));
        }
        return kinds;
    }

    std::vector<float> left = std::vector<float>(256);
    std::vector<float> right = std::vector<float>(256);
    AM_Platform::ManualTimerService timers;
    std::unique_ptr<QuintarXR_AudioMan> engine;
    qxr_test::RecordingHost host;
    std::unique_ptr<AM_Base_View_Interface> provider;
    std::unique_ptr<AM_ViewMan> viewMan;
    qxr_test::TestPane* pane = nullptr;
    int32_t glide = -1;
};

// A drag of the scale is one touch of the target for the host, however many
// steps the pointer takes: in a touch mode the host writes one stretch of
// automation, not one per step.
TEST_F(MetaEditor, DraggingTheRangeScaleIsOneHostGestureOfTheTarget)
{
    set(id("PCore", "MT11"), static_cast<float>(glide));
    set(glide, 50.0f);
    auto& range = shown<AM_View_MetaRange>({10, 200, 107, 16});
    range.connectParameterPort(0, info("ML11"));
    range.connectParameterPort(1, info("MR11"));
    range.connectParameterPort(2, info("MT11"));
    auto* scale = new qxr_test::SizedGraphic(viewMan.get(), 40, 10);
    viewMan->addGraphic(scale);
    range.setGraphic(scale, 3); // "MetaUniPolar"
    const float target = value("MT11");
    range.setParameterValue(2, &target);
    ASSERT_EQ(range.getTarget(), provider->getParamInfo(glide, false));
    host.calls.clear();

    // The scale spans x 43.5 to 83.5 around the value 50.
    AM_Point press{70, 208};
    ASSERT_TRUE(viewMan->handleMouseDown(press, 0));
    viewMan->handleMouseDrag({65, 208});
    viewMan->handleMouseDrag({60, 208});
    viewMan->handleMouseUp({60, 208});
    EXPECT_FLOAT_EQ(value(glide), 60.0f);
    EXPECT_EQ(callsOf(glide),
              (std::vector<std::string>{"beginEdit", "performEdit", "performEdit", "endEdit"}));

    // A press that interrupts a drag closes the touch before the next one.
    host.calls.clear();
    AM_Point again{70, 208};
    ASSERT_TRUE(viewMan->handleMouseDown(again, 0));
    viewMan->handleMouseDrag({75, 208});
    range.beginDrag({70, 208}, 0);
    range.endDrag({70, 208}, 0);
    EXPECT_EQ(callsOf(glide), (std::vector<std::string>{"beginEdit", "performEdit", "endEdit",
                                                        "beginEdit", "endEdit"}));
}

// In the grab-feedback display a press outside the circle changes nothing:
// it begins no touch either, which in a touch mode would overwrite the
// pad's automation while the button is held.
TEST_F(MetaEditor, APressOutsideTheGrabCircleTellsTheHostNothing)
{
    auto& pad = shown<AM_View_MetaXY>({100, 100, 100, 100});
    pad.connectParameterPort(0, info("X_1"));
    pad.connectParameterPort(4, info("Y_1"));
    pad.setDisplayMode(2);
    // The circle without its graphic is 60 across, around (150, 150).
    AM_Point outside{105, 105};
    ASSERT_TRUE(viewMan->handleMouseDown(outside, 0));
    viewMan->handleMouseDrag({150, 150});
    viewMan->handleMouseUp({150, 150});
    EXPECT_EQ(host.calls, std::vector<std::string>{});
    EXPECT_EQ(value("X_1"), 0.0f);
    EXPECT_FALSE(viewMan->canUndo());

    AM_Point inside{150, 150};
    ASSERT_TRUE(viewMan->handleMouseDown(inside, 0));
    viewMan->handleMouseDrag({160, 150});
    viewMan->handleMouseUp({160, 150});
    EXPECT_FLOAT_EQ(value("X_1"), 20.0f); // step 4 for a range of 200
    EXPECT_EQ(callsOf(id("PCore", "X_1")),
              (std::vector<std::string>{"beginEdit", "performEdit", "performEdit", "endEdit"}));
}

// Assigning a knob's parameter to an XY axis from its menu sets the slot's
// target and both offsets; one undo takes all three back, and the target
// plays its own value again. The same choice again unassigns, and is undone
// as well.
TEST_F(MetaEditor, AssigningAParameterToAnAxisIsOneUndoStep)
{
    auto& knob = shown<qxr_test::TestKnob>({10, 10, 40, 40});
    knob.connectParameterPort(0, provider->getParamInfo(glide, false));
    set(glide, 30.0f);
    set(id("PCore", "X_1"), 100.0f);
    viewMan->endUndo();
    ASSERT_FLOAT_EQ(played(glide), 30.0f);

    AM_MenuEntry assign{};
    assign.command = AM_menuCommand(0, kAssignMetaCommand);
    const struct
    {
        const char* step;
        float target;
        float upper;
        float lower;
        float plays;
    } unassigned{"unassigned", -1.0f, 50.0f, -50.0f, 30.0f},
        assigned{"assigned", static_cast<float>(glide), 70.0f, -30.0f, 100.0f};
    const auto expectSlot = [&](const auto& row)
    {
        SCOPED_TRACE(row.step);
        EXPECT_EQ(value("MT11"), row.target);
        EXPECT_FLOAT_EQ(value("ML11"), row.upper);
        EXPECT_FLOAT_EQ(value("MR11"), row.lower);
        EXPECT_FLOAT_EQ(played(glide), row.plays);
    };
    ASSERT_TRUE(knob.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &assign));
    expectSlot(assigned);
    ASSERT_TRUE(viewMan->canUndo());
    viewMan->undo();
    expectSlot(unassigned);
    viewMan->redo();
    expectSlot(assigned);

    // The second choice unassigns: the offsets span the axis' own -100..100.
    ASSERT_TRUE(knob.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &assign));
    EXPECT_EQ(value("MT11"), -1.0f);
    EXPECT_FLOAT_EQ(played(glide), 30.0f);
    viewMan->undo();
    expectSlot(assigned);
}

// A target of a narrow range (0 to 10) narrows its slot's offsets to -10..10
// while it is assigned. Once it leaves the slot the offsets span the
// axis' -100..100 again: the undo of the assignment brings back the
// offsets the slot had (50 and -50), and the menu's unassignment sets the
// ones it shows, in the engine as in the editor.
TEST_F(MetaEditor, AnUnassignedSlotTakesOffsetsBeyondItsLastTargetsRange)
{
    const int32_t attack = id("Lag1", "Attack");
    ASSERT_GE(attack, 0);
    auto& knob = shown<qxr_test::TestKnob>({10, 10, 40, 40});
    knob.connectParameterPort(0, provider->getParamInfo(attack, false));
    set(attack, 3.0f);
    viewMan->endUndo();
    AM_MenuEntry assign{};
    assign.command = AM_menuCommand(0, kAssignMetaCommand);
    ASSERT_TRUE(knob.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &assign));
    ASSERT_EQ(value("MT11"), static_cast<float>(attack));
    EXPECT_FLOAT_EQ(value("ML11"), 7.0f);
    EXPECT_FLOAT_EQ(value("MR11"), -3.0f);

    viewMan->undo();
    EXPECT_EQ(value("MT11"), -1.0f);
    EXPECT_FLOAT_EQ(value("ML11"), 50.0f);
    EXPECT_FLOAT_EQ(value("MR11"), -50.0f);

    viewMan->redo();
    ASSERT_TRUE(knob.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &assign));
    EXPECT_EQ(value("MT11"), -1.0f);
    EXPECT_FLOAT_EQ(value("ML11"), info("ML11")->maxValue);
    EXPECT_FLOAT_EQ(value("MR11"), info("MR11")->minValue);
    EXPECT_FLOAT_EQ(value("ML11"), 100.0f);
}

// The meta range of a slot whose narrow target (0 to 10) has gone: its
// handles span -100..100 again, and a handle dragged to the end sets the
// offset the handle shows, not one held to the old target's -10..10.
TEST_F(MetaEditor, AMetaRangeWhoseTargetWentSetsTheOffsetsItShows)
{
    const int32_t attack = id("Lag1", "Attack");
    auto& range = shown<AM_View_MetaRange>({10, 200, 107, 16});
    range.connectParameterPort(0, info("ML11"));
    range.connectParameterPort(1, info("MR11"));
    range.connectParameterPort(2, info("MT11"));
    set(id("PCore", "MT11"), static_cast<float>(attack));
    ASSERT_EQ(range.getTarget(), provider->getParamInfo(attack, false));
    set(id("PCore", "MT11"), -1.0f);
    ASSERT_EQ(range.getTarget(), nullptr);
    ASSERT_FLOAT_EQ(range.getUpperMaximum(), 100.0f);

    AM_Point handle = range.upperHandle();
    ASSERT_TRUE(viewMan->handleMouseDown(handle, 0));
    viewMan->handleMouseDrag({117, 200});
    viewMan->handleMouseUp({117, 200});
    EXPECT_FLOAT_EQ(value("ML11"), 100.0f);
    EXPECT_FLOAT_EQ(info("ML11")->maxValue, 100.0f);
    EXPECT_FLOAT_EQ(info("MR11")->minValue, -100.0f);
}

// In the skin editor, the meta range's typed slot number and the pad's
// "Selection 2 X" connect several ports at once; like a parameter chosen
// from the menu, each is one undo step that gives the ports back.
TEST_F(MetaEditor, ConnectingAMetaControlInTheSkinEditorIsOneUndoStep)
{
    auto& knob = shown<qxr_test::TestKnob>({10, 10, 40, 40});
    knob.connectParameterPort(0, provider->getParamInfo(glide, false));
    knob.setEditMode(true);
    knob.setStateFlags(knob.getStateFlags() | AM_ControlState::kSelected);
    auto& range = shown<AM_View_MetaRange>({10, 200, 107, 16});
    range.connectParameterPort(0, info("ML11"));
    auto& pad = shown<AM_View_MetaXY>({100, 100, 40, 40});
    pad.connectParameterPort(0, info("X_1"));
    const struct
    {
        const char* step;
        AM_ViewControl& control;
        std::function<void()> connect;
        std::vector<const char*> before;
        std::vector<const char*> after;
    } rows[] = {
        {"typed slot number",
         range,
         [&]
         {
             range.mouseDoubleClick({}, 0);
             std::strcpy(viewMan->getTextInputBuffer(), "22");
             viewMan->abortTextInput(false);
         },
         {"ML11", "", ""},
         {"ML22", "MR22", "MT22"}},
        {"selection to X",
         pad,
         [&]
         {
             AM_MenuEntry entry{};
             entry.command = AM_menuCommand(1, AM_EditMenuCmd_ControlSpecific);
             pad.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &entry);
         },
         {"X_1", ""},
         {"Porta", ""}},
    };
    const auto ports = [](AM_ViewControl& control, size_t count)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < count; ++i)
        {
            const ParamInfo* p = control.getParamInfo(static_cast<int32_t>(i));
            names.emplace_back(p ? p->shortName : "");
        }
        return names;
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.step);
        const std::vector<std::string> before(row.before.begin(), row.before.end());
        const std::vector<std::string> after(row.after.begin(), row.after.end());
        row.control.setEditMode(true);
        row.connect();
        ASSERT_EQ(ports(row.control, after.size()), after);
        ASSERT_TRUE(viewMan->canUndo());
        viewMan->undo();
        EXPECT_EQ(ports(row.control, before.size()), before);
        viewMan->redo();
        EXPECT_EQ(ports(row.control, after.size()), after);
    }
}

// A press on the snapshot dial's ring picks a snapshot: the dial's own
// parameter stays, so the host hears no touch of it, which in a touch mode
// would write its automation over while the button is held. A turn from
// the inner area is one touch.
TEST_F(MetaEditor, PickingASnapshotOnTheRingTellsTheHostNothing)
{
    auto& dial = shown<AM_View_SnapshotDial>({0, 0, 129, 129});
    dial.connectParameterPort(0, provider->getParamInfo(glide, false));
    host.calls.clear();
    AM_Point right{124, 64.5f};
    EXPECT_FALSE(viewMan->handleMouseDown(right, 0));
    viewMan->handleMouseUp(right);
    EXPECT_EQ(dial.getSnapshot(), 25); // a quarter of 100 positions
    EXPECT_EQ(host.calls, std::vector<std::string>{});
    EXPECT_FALSE(viewMan->canUndo());

    AM_Point inner{64.5f, 64.5f};
    ASSERT_TRUE(viewMan->handleMouseDown(inner, 0));
    viewMan->handleMouseDrag({64.5f, 60.5f});
    viewMan->handleMouseUp({64.5f, 60.5f});
    const std::vector<std::string> calls = callsOf(glide);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "beginEdit");
    EXPECT_EQ(calls.back(), "endEdit");
    EXPECT_TRUE(viewMan->canUndo());
}

} // namespace
