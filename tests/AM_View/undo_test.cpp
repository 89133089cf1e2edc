// Undo records and the undo history over the product's engine: parameter,
// bounds and deletion records, groups, the limit of ten, the redo part and
// what a reset of the tree does to pending records.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/SkinRig.h"
#include "presets/AM_PresetLoading.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::SkinRig;
using qxr_test::TestPane;

// A record that logs its calls into a shared list.
class TracingRecord : public AM_UndoObject
{
public:
    TracingRecord(const char* name, std::vector<std::string>& trace, bool changes = true)
        : AM_UndoObject(name), calls(trace), valid(changes)
    {
    }
    void begin() override { calls.push_back(std::string("begin ") + getName()); }
    bool end() override { return valid; }
    void undo() override { calls.push_back(std::string("undo ") + getName()); }
    void redo() override { calls.push_back(std::string("redo ") + getName()); }

    std::vector<std::string>& calls;
    bool valid;
};

class Undo : public SkinRig
{
protected:
    // One closed change of the Glide parameter to value.
    void turn(float value)
    {
        viewMan().beginUndo(new AM_ViewControl_ParameterUndo(&viewMan(), "Change Parameter",
                                                             descriptor("VCC", "Porta"), nullptr));
        provider().view_setParameter(id("VCC", "Porta"), &value);
        viewMan().endUndo();
    }
    float glide() { return engine->getParameterValue(id("VCC", "Porta"), false); }
    int32_t records()
    {
        int32_t count = 0;
        for (AM_UndoObject* r = viewMan().getUndoHistory(); r; r = r->getNextRecord())
            ++count;
        return count;
    }
};

TEST_F(Undo, ParameterChangesUndoAndRedoThroughTheEditPath)
{
    turn(10);
    turn(20);
    EXPECT_FLOAT_EQ(glide(), 20);
    viewMan().undo();
    EXPECT_FLOAT_EQ(glide(), 10);
    viewMan().undo();
    EXPECT_FLOAT_EQ(glide(), 0);
    EXPECT_FALSE(viewMan().canUndo());
    viewMan().redo();
    EXPECT_FLOAT_EQ(glide(), 10);
    EXPECT_TRUE(viewMan().canRedo());

    // A change after undo drops what could have been redone.
    turn(30);
    EXPECT_FALSE(viewMan().canRedo());
    EXPECT_EQ(records(), 2);
    viewMan().undo();
    EXPECT_FLOAT_EQ(glide(), 10);
}

TEST_F(Undo, TheHistoryKeepsTheLastTenChanges)
{
    for (int i = 1; i <= 11; ++i)
        turn(static_cast<float>(i));
    EXPECT_EQ(records(), 10);
    for (int i = 0; i < 12; ++i)
        viewMan().undo();
    EXPECT_FLOAT_EQ(glide(), 1) << "the first change can no longer be undone";
}

TEST_F(Undo, AGestureThatChangedNothingIsDropped)
{
    turn(5);
    LogCapture log;
    viewMan().beginUndo(new AM_ViewControl_ParameterUndo(&viewMan(), "Change Parameter",
                                                         descriptor("VCC", "Porta"), nullptr));
    viewMan().endUndo();
    EXPECT_TRUE(log.contains("undoObject Change Parameter reports invalid!\n"));
    EXPECT_EQ(records(), 1);
}

TEST_F(Undo, NaNBeforeAndAfterCountsAsAChange)
{
    ParamInfo nan = *descriptor("VCC", "Porta");
    // A descriptor of the provider's own whose value is NaN.
    struct NaNProvider : AM_Base_View_Interface
    {
        using AM_Base_View_Interface::AM_Base_View_Interface;
        const void* getValuePointer(int32_t) override { return &value; }
        float value = NAN;
    };
    NaNProvider nanProvider(engine.get());
    AM_ViewMan manager(&nanProvider);
    AM_ViewControl_ParameterUndo nanRecord(&manager, "n", &nan, nullptr);
    EXPECT_TRUE(nanRecord.end());
    manager.beforeDelete();
}

TEST_F(Undo, ADataBlockRecordKeepsCopiesOfTheBytes)
{
    ParamInfo* text = descriptor("PCore", "GFile");
    text->type = 4; // a plain data block of the editor's own copy
    provider().setParameterText(text, "before");
    viewMan().beginUndo(
        new AM_ViewControl_ParameterUndo(&viewMan(), "Change Parameter", text, nullptr));
    provider().setParameterText(text, "after");
    viewMan().endUndo();
    ASSERT_EQ(records(), 1);
    viewMan().undo();
    EXPECT_STREQ(static_cast<const char*>(provider().getValuePointer(id("PCore", "GFile"))),
                 "before");
    viewMan().redo();
    EXPECT_STREQ(static_cast<const char*>(provider().getValuePointer(id("PCore", "GFile"))),
                 "after");
}

// A press records every parameter of its control; a step that changed
// only the value leaves the block alone on undo and redo, so that what
// another editor or the engine wrote into the block since stays.
TEST_F(Undo, AStepGivesBackOnlyTheBlocksItChanged)
{
    const int32_t steps = id("MMap1", "Stps");
    const std::vector<float> before(128, 0.25f);
    const std::vector<float> elsewhere(128, 0.75f);
    engine->setParameterValueComplex(steps, before.data(), 512);
    viewMan().beginUndo(new AM_ViewControl_ParameterUndo(&viewMan(), "Change Parameter",
                                                         descriptor("VCC", "Porta"), nullptr));
    viewMan().beginUndo(new AM_ViewControl_ParameterUndo(&viewMan(), "Change Parameter",
                                                         descriptor("MMap1", "Stps"), nullptr));
    const float porta = 10.0f;
    provider().view_setParameter(id("VCC", "Porta"), &porta);
    viewMan().endUndo();
    ASSERT_EQ(records(), 1);
    engine->setParameterValueComplex(steps, elsewhere.data(), 512);
    const auto block = [&]
    {
        std::vector<float> now(128);
        std::memcpy(now.data(), provider().getValuePointer(steps), 512);
        return now;
    };

    viewMan().undo();
    EXPECT_FLOAT_EQ(glide(), 0);
    EXPECT_EQ(block(), elsewhere) << "the step did not change the block";
    viewMan().redo();
    EXPECT_FLOAT_EQ(glide(), 10);
    EXPECT_EQ(block(), elsewhere);
}

TEST_F(Undo, AGroupUndoesTheParentFirstWithConstructionHistoryOff)
{
    std::vector<std::string> trace;
    viewMan().setConstructionHistory(true);
    viewMan().beginUndo(new TracingRecord("parent", trace));
    viewMan().beginUndo(new TracingRecord("first", trace));
    viewMan().beginUndo(new TracingRecord("second", trace, false));
    viewMan().endUndo();
    viewMan().undo();
    viewMan().redo();
    EXPECT_EQ(trace, (std::vector<std::string>{"begin parent", "begin first", "begin second",
                                               "undo parent", "undo first", "undo second",
                                               "redo parent", "redo first", "redo second"}));
    EXPECT_TRUE(viewMan().isConstructionHistoryOn()) << "restored after the walk";
}

TEST_F(Undo, MovesAndResizesOfSelectedControlsUndoAsOneGroup)
{
    parse("CONTROL type='Pane' name='P' bounds='100 100 200 200' parent='root'\n"
          "CONTROL type='Knob' name='inner' bounds='10 20 48 48' parent='P'\n"
          "CONTROL type='Knob' name='b' bounds='0 0 48 48' parent='root'\n"
          "CONTROL type='Knob' name='c' bounds='60 0 48 48' parent='root'\n");
    AM_ViewControl* p = control("P");
    AM_ViewControl* b = control("b");
    AM_ViewControl* c = control("c");
    viewMan().setFirstSelected(p);
    p->setNextSelected(b);
    b->setNextSelected(c);
    p->recordUndo("move", 1, false, false);
    ASSERT_NE(viewMan().getPendingUndo(), nullptr);
    EXPECT_EQ(viewMan().getPendingUndo()->numChildren(), 2) << "one group of three";
    for (AM_ViewControl* moved : {p, b, c})
        moved->moveBy(5, 7, false, false);
    viewMan().endUndo();
    viewMan().undo();
    EXPECT_EQ(*p->getRect(), (AM_Rect{100, 100, 200, 200}));
    EXPECT_EQ(*control("inner")->getRect(), (AM_Rect{110, 120, 48, 48})) << "children follow";
    EXPECT_EQ(*c->getRect(), (AM_Rect{60, 0, 48, 48}));
    viewMan().setFirstSelected(nullptr);
    p->setNextSelected(nullptr);
    b->setNextSelected(nullptr);

    b->recordUndo("resize", 0, false, false);
    b->growBy(4, 4, 10, 0, false);
    viewMan().endUndo();
    viewMan().undo();
    EXPECT_EQ(*b->getRect(), (AM_Rect{0, 0, 48, 48})) << "position and size in one step";
    viewMan().redo();
    EXPECT_EQ(*b->getRect(), (AM_Rect{-4, -4, 62, 52}));
}

TEST_F(Undo, ADeletedControlComesBackToItsPlace)
{
    parse("CONTROL type='Pane' name='P' parent='root'\n"
          "CONTROL type='Knob' name='a' parent='P'\n"
          "CONTROL type='Knob' name='b' parent='P'\n"
          "CONTROL type='Knob' name='c' parent='P'\n"
          "CONTROL type='Pane' name='Q' parent='root'\n"
          "CONTROL type='Knob' name='only' parent='Q'\n");
    AM_ViewControl* b = control("b");
    b->deleteControl();
    viewMan().endUndo();
    EXPECT_EQ(control("b"), nullptr);
    EXPECT_NE(b->getStateFlags() & AM_ControlState::kDeleted, 0u);
    EXPECT_EQ(control("a")->getNext(), control("c"));
    viewMan().undo();
    EXPECT_EQ(control("a")->getNext(), b);
    EXPECT_EQ(b->getNext(), control("c"));
    EXPECT_EQ(b->getStateFlags() & AM_ControlState::kDeleted, 0u);
    viewMan().redo();
    EXPECT_EQ(control("a")->getNext(), control("c"));

    AM_ViewControl* only = control("only");
    only->deleteControl();
    viewMan().endUndo();
    EXPECT_EQ(control("Q")->getFirstChild(), nullptr);
    viewMan().undo();
    EXPECT_EQ(control("Q")->getFirstChild(), only);
    EXPECT_EQ(only->getParent(), control("Q"));
}

TEST_F(Undo, ADroppedDeletionRecordDeletesItsControlOnlyWhileApplied)
{
    parse("CONTROL type='Knob' name='gone' parent='root'\n"
          "CONTROL type='Knob' name='kept' parent='root'\n");
    control("gone")->deleteControl();
    viewMan().endUndo();
    viewMan().flushUndoHistory(); // ASan reports it if the control were leaked
    EXPECT_EQ(control("gone"), nullptr);

    control("kept")->deleteControl();
    viewMan().endUndo();
    viewMan().undo();
    viewMan().flushUndoHistory();
    ASSERT_NE(control("kept"), nullptr);
    EXPECT_EQ(control("kept")->getStateFlags() & AM_ControlState::kDeleted, 0u);
}

// A control deleted while another listens to it, then an edit of the
// listener (its name): once the deletion leaves the history the deleted
// control goes, and undoing the listener's edit links it to nothing rather
// than to the port of the control gone.
TEST_F(Undo, AListenersStepOutlivesTheControlItListenedTo)
{
    parse("CONTROL type='PropertyKnob' name='src' bounds='20 10 40 40' parent='root'\n"
          "CONTROL type='PropertyKnob' name='dst' bounds='80 10 40 40' parent='root'\n"
          "LISTENER control='dst' port='follow' listento='src' extport='value'\n");
    AM_ViewControl* dst = control("dst");
    ASSERT_EQ(dst->getListenerLink(0), control("src")->getPort(0));
    control("src")->deleteControl();
    viewMan().endUndo();
    viewMan().beginUndo(new AM_ViewControl_SkinUndo(dst, "rename"));
    dst->setName("heard");
    viewMan().endUndo();
    for (int i = 0; i < 9; ++i)
    {
        dst->recordUndo("move", 1, false, false);
        dst->moveBy(1, 0, false, false);
        viewMan().endUndo();
    }
    ASSERT_EQ(records(), 10) << "the deletion left the history";
    EXPECT_EQ(dst->getListenerLink(0), nullptr);
    for (int i = 0; i < 10; ++i)
        viewMan().undo();
    EXPECT_STREQ(dst->getName(), "dst");
    EXPECT_EQ(dst->getListenerLink(0), nullptr);
    viewMan().redo();
    EXPECT_STREQ(dst->getName(), "heard");
    EXPECT_EQ(dst->getListenerLink(0), nullptr);
    EXPECT_EQ(written().find("listento='src'"), std::string::npos);
}

TEST_F(Undo, ResettingTheTreeDropsAPendingRecordThatHoldsOneOfItsControls)
{
    parse("CONTROL type='Knob' name='k' parent='root'\n");
    control("k")->recordUndo("move", 1, false, false);
    viewMan().setKeepUndoOpen(true);
    viewMan().resetRootView();
    EXPECT_EQ(viewMan().getPendingUndo(), nullptr);
    viewMan().endUndo(); // nothing left that points into the old tree
    EXPECT_EQ(viewMan().getUndoHistory(), nullptr);
}

// A knob that follows the pointer: a drag sets its parameter to the
// pointer's height, a notch of the wheel adds the notch to it.
// The skin editor's steps belong to the skin, not to the sound: a sound the
// host brings while the skin is edited (its state, a program) drops the
// steps of the sound before, but the moves made in the skin editor, the one
// still held too, undo and redo.
TEST_F(Undo, ASoundTheHostBringsLeavesTheSkinEditorsSteps)
{
    AM_Presets::installPresetLoading(*engine);
    parse("CONTROL type='Knob' name='b' bounds='0 0 48 48' parent='root'\n");
    AM_ViewControl* b = control("b");
    viewMan().setEditMode(true);
    const auto move = [&](float dx, bool close)
    {
        b->recordUndo("move", 1, false, false);
        b->moveBy(dx, 0, false, false);
        if (close)
            viewMan().endUndo();
    };
    move(5, true);
    turn(0.25f);
    move(7, true);
    move(3, false);
    int32_t size = 0;
    const char* text = engine->getStateInfo(&size, 0, nullptr);
    ASSERT_NE(text, nullptr);
    const std::string state(text, static_cast<size_t>(size));
    const float edited = 0.75f;
    provider().view_setParameter(id("VCC", "Porta"), &edited);
    const uint32_t loads = engine->getStateLoadCount();
    ASSERT_TRUE(engine->setHostState(state.c_str(), size, 0));
    ASSERT_NE(engine->getStateLoadCount(), loads);
    const float brought = glide();
    viewMan().timer();
    viewMan().endUndo();
    ASSERT_EQ(b->getRect()->x, 15);

    for (const float x : {12.0f, 5.0f, 0.0f})
    {
        viewMan().undo();
        EXPECT_EQ(b->getRect()->x, x) << "a move is undone";
    }
    EXPECT_FLOAT_EQ(glide(), brought) << "the sound the host brought is left alone";
    EXPECT_FALSE(viewMan().canUndo());
    for (const float x : {5.0f, 12.0f, 15.0f})
    {
        viewMan().redo();
        EXPECT_EQ(b->getRect()->x, x) << "a move is redone";
    }
    EXPECT_FLOAT_EQ(glide(), brought);
}

class FollowingKnob : public qxr_test::TestKnob
{
public:
    FollowingKnob(AM_ViewMan* viewMan, const AM_Rect& rect) : TestKnob(viewMan, rect)
    {
        setWheelDriven(true);
    }
    bool mouseDown(const AM_Point&, uint32_t) override { return true; }
    void mouseDrag(const AM_Point& point, uint32_t) override
    {
        const float value = point.y;
        changeParameterValue(0, &value);
    }
    void mouseWheel(int32_t delta, uint32_t) override
    {
        const float* now = static_cast<const float*>(getPortValuePointer(0));
        const float value = (now ? *now : 0.0f) + static_cast<float>(delta);
        changeParameterValue(0, &value);
    }
};

class UndoOfPresses : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        open();
        TestPane& pane = rootPane();
        for (auto [rect, module, name] : {std::tuple{AM_Rect{110, 60, 40, 40}, "VCC", "Porta"},
                                          std::tuple{AM_Rect{160, 60, 40, 40}, "ENV1", "Atk"}})
        {
            auto* knob = new FollowingKnob(&viewMan(), rect);
            pane.addChild(knob, kAllLayers, false);
            knob->showForLayer(true, kAllLayers, false);
            knob->setEditMode(false);
            knob->connectParameterPort(0, descriptor(module, name));
        }
        pane.setEditMode(false);
    }
    // A press on the knob at x and a drag to the height y.
    void turn(float x, float y)
    {
        AM_Point at{x, 70};
        ASSERT_TRUE(viewMan().handleMouseDown(at, 0));
        viewMan().handleMouseDrag({x, y});
    }
    float value(const char* module, const char* name)
    {
        return engine->getParameterValue(id(module, name), false);
    }
};

// A press whose release never came (a window that took the pointer while
// the button was down) is ended by the next press: its change is one step,
// and the next press's change another, as if it had been released.
TEST_F(UndoOfPresses, APressThatInterruptsAnUnreleasedDragIsAStepOfItsOwn)
{
    const float portaBefore = value("VCC", "Porta");
    const float attackBefore = value("ENV1", "Atk");
    turn(130, 80);
    const float porta = value("VCC", "Porta");
    ASSERT_NE(porta, portaBefore);
    turn(180, 90); // no release of the first press
    viewMan().handleMouseUp({180, 90});
    ASSERT_NE(value("ENV1", "Atk"), attackBefore);

    viewMan().undo();
    EXPECT_FLOAT_EQ(value("ENV1", "Atk"), attackBefore);
    EXPECT_FLOAT_EQ(value("VCC", "Porta"), porta) << "one undo took back both presses";
    viewMan().undo();
    EXPECT_FLOAT_EQ(value("VCC", "Porta"), portaBefore);
    viewMan().redo();
    EXPECT_FLOAT_EQ(value("VCC", "Porta"), porta);
    EXPECT_FLOAT_EQ(value("ENV1", "Atk"), attackBefore);
}

// A wheel turned while a knob is dragged, over no control or over another
// knob, belongs to the press: the drag's step stays open to the release, so
// that undo takes the whole press back and redo gives the drag's end.
TEST_F(UndoOfPresses, AWheelTurnDuringADragLeavesThePressOneStep)
{
    const float portaBefore = value("VCC", "Porta");
    const float attackBefore = value("ENV1", "Atk");
    turn(130, 80);
    for (const AM_Point over : {AM_Point{300, 200}, AM_Point{180, 70}})
        viewMan().handleMouseWheel(over, 0, 1.0f);
    viewMan().endOpenWheelGesture(); // the wheel's run ends while the button is held
    const float wheeled = value("ENV1", "Atk");
    ASSERT_NE(wheeled, attackBefore);
    viewMan().handleMouseDrag({130, 95});
    viewMan().handleMouseUp({130, 95});
    const float dragged = value("VCC", "Porta");
    ASSERT_NE(dragged, portaBefore);

    viewMan().undo();
    EXPECT_FLOAT_EQ(value("VCC", "Porta"), portaBefore);
    EXPECT_FLOAT_EQ(value("ENV1", "Atk"), attackBefore);
    EXPECT_FALSE(viewMan().canUndo()) << "one press, one step";
    viewMan().redo();
    EXPECT_FLOAT_EQ(value("VCC", "Porta"), dragged) << "redo gives the end of the drag back";
    EXPECT_FLOAT_EQ(value("ENV1", "Atk"), wheeled);
}

// The wheel turned during a drag in runs with pauses between them, over a
// knob of another parameter or over one of the dragged parameter: the press
// is one step that gives every parameter back the value it had at the press,
// with one edit for the host per parameter.
TEST_F(UndoOfPresses, WheelRunsDuringADragGiveBackTheValuesAtThePress)
{
    auto* twin = new FollowingKnob(&viewMan(), {210, 60, 40, 40});
    viewMan().getRootPane()->addChild(twin, kAllLayers, false);
    twin->showForLayer(true, kAllLayers, false);
    twin->setEditMode(false);
    twin->connectParameterPort(0, descriptor("VCC", "Porta"));
    const float portaBefore = value("VCC", "Porta");
    const float attackBefore = value("ENV1", "Atk");
    turn(130, 80);
    for (const AM_Point over : {AM_Point{180, 70}, AM_Point{180, 70}, AM_Point{230, 70}})
    {
        viewMan().handleMouseWheel(over, 0, 1.0f);
        viewMan().endOpenWheelGesture(); // a pause: the wheel's run ends
    }
    ASSERT_NE(value("ENV1", "Atk"), attackBefore);
    viewMan().handleMouseUp({130, 80});
    const float porta = value("VCC", "Porta");
    const float attack = value("ENV1", "Atk");

    host.calls.clear();
    viewMan().undo();
    EXPECT_FLOAT_EQ(value("VCC", "Porta"), portaBefore);
    EXPECT_FLOAT_EQ(value("ENV1", "Atk"), attackBefore);
    EXPECT_EQ(host.count("beginEdit"), 2u) << "one edit of each parameter";
    EXPECT_EQ(host.count("performEdit"), 2u);
    EXPECT_FALSE(viewMan().canUndo());
    viewMan().redo();
    EXPECT_FLOAT_EQ(value("VCC", "Porta"), porta);
    EXPECT_FLOAT_EQ(value("ENV1", "Atk"), attack);
}

} // namespace
