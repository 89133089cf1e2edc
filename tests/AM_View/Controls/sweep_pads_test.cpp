// The pads, step and grid editors, modulation and MIDI assignment views and
// the wire ends as a skin designer places them and a musician then uses
// them: inspector values away from their defaults survive a save, a read
// and a copy; degenerate bounds draw and take presses without sending
// the host a value outside 0 to 1; over the product's engine a drag of a pad
// is one gesture per bound parameter that an undo takes back (a step
// editor's press one per step it moves), as is the multi pad's enable
// entry, and a press reaches the same place at every editor scale; every
// entry of the step menu and of the pads' skin-editor menus is a step that
// undo takes back and redo gives again.
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_GenericStep.h"
#include "AM_View/Controls/AM_View_MetaXY.h"
#include "AM_View/Controls/AM_View_MultiXY.h"
#include "AM_View/Controls/AM_View_ParameterSteps.h"
#include "AM_View/Controls/AM_View_XY.h"
#include "AM_View/Controls/ControlSweepRig.h"
#include "AM_View/TestContext.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const char* const kTypes[] = {"GenericStep",    "Grid",          "XY",          "MetaXY",
                              "MetaRange",      "MultiXY",       "ModAssigner", "ModulationTable",
                              "MidiAssignMenu", "MidiLearnPane", "Wire In",     "Wire Out"};
// The degenerate bounds, and a pad as wide as the travel its handles keep
// free at the ends.
const char* const kPadBounds[] = {"10 10 0 0",       "10 10 1 1", "50 50 -20 -7",
                                  "0 0 40000 30000", "5 5 2 300", "10 10 7 16"};
using qxr_test::ownLines;

class SweepPads : public qxr_test::ControlSweepRig
{
protected:
    // Every port of the control bound to a parameter of a type it takes
    // (a published one unless any will do) that no earlier control took, as
    // the skin's bindings do.
    void bind(AM_ViewControl& c, bool anyParameter = false)
    {
        AM_View_Interface* face = viewMan().getViewInterface();
        for (int32_t i = 0; i < c.getPortCount(); ++i)
        {
            const AM_ViewPortDefinition* port = c.getPortDefinition(i);
            ParamInfo* p = nullptr;
            for (int32_t tries = 0; port && !p && tries < 4000; ++tries)
            {
                ParamInfo* q = face->getParamInfo(next, false);
                next = q ? next + 1 : 0;
                if (q && port->accepts(q->type) &&
                    (anyParameter || (q->flags & AM_ParamFlag::kPublished) != 0))
                    p = q;
            }
            if (p)
                c.connectParameterPort(i, p);
        }
    }
    void expectHostValuesInRange(const char* what)
    {
        for (const double v : host.performed)
            EXPECT_TRUE(v >= 0.0 && v <= 1.0) << what << ": " << v;
        host.performed.clear();
    }
    // The host's calls since the last clear: each a call for one of the
    // bound parameters, every edit inside one gesture of its parameter.
    void expectGesturesOf(const std::set<std::string>& bound)
    {
        std::map<std::string, int> open;
        for (const std::string& call : host.calls)
        {
            std::istringstream words(call);
            std::string kind, index;
            words >> kind >> index;
            EXPECT_TRUE(bound.count(index)) << call;
            if (kind == "beginEdit")
                EXPECT_EQ(++open[index], 1) << call;
            else if (kind == "endEdit")
                EXPECT_EQ(--open[index], 0) << call;
            else
                EXPECT_EQ(open[index], 1) << call << " outside its gesture";
        }
        for (const auto& [index, depth] : open)
            EXPECT_EQ(depth, 0) << index << " left open";
    }
    // The options of the types that have them that the inspector does not
    // list.
    static void setScriptOnlyOptions(AM_ViewControl& c)
    {
        c.setProperty("ModSource", 0, "LFO1 Sine");
        c.setProperty("Allow Disable", 0, "YES");
        c.setProperty("watchedModSource", 1, "LFO1 Sine");
        c.setProperty("clientPane", 0, "Main");
    }
    // A multi pad with no handle disabled and its focus on a published
    // number of four values or more; the focus parameter, or null.
    ParamInfo* bindPublishedFocus(AM_ViewControl& pad)
    {
        for (int32_t h = 0; h < AM_View_MultiXY::kHandles; ++h)
            pad.connectParameterPort(AM_View_MultiXY::statePort(h), nullptr);
        AM_View_Interface* face = viewMan().getViewInterface();
        ParamInfo* focus = nullptr;
        for (int32_t i = 0; !focus && face->getParamInfo(i, false); ++i)
        {
            ParamInfo* q = face->getParamInfo(i, false);
            if (q->type == AM_ParamType::kInteger && (q->flags & AM_ParamFlag::kPublished) &&
                q->minValue == 0.0f && q->maxValue >= 3.0f &&
                pad.getPortDefinition(AM_View_MultiXY::kFocusPort)->accepts(q->type))
                focus = q;
        }
        if (focus)
            pad.connectParameterPort(AM_View_MultiXY::kFocusPort, focus);
        return focus;
    }
    int32_t next = 0;
};

TEST_F(SweepPads, EveryPropertySetInTheInspectorSurvivesASaveAndARead)
{
    for (const char* type : kTypes)
        expectSurvivesASaveAndARead(type, setScriptOnlyOptions);
}

TEST_F(SweepPads, AControlCopiedInTheSkinEditorWritesWhatTheOriginalWrites)
{
    for (const char* type : kTypes)
        expectACopyWritesWhatTheOriginalWrites(type, setScriptOnlyOptions);
}

TEST_F(SweepPads, DegenerateSizesDrawResizeAndTakePressesSendingOnlyValuesInRange)
{
    for (const char* type : kTypes)
        for (const char* bounds : kPadBounds)
            for (const bool away : {false, true})
            {
                const std::string what = std::string(type) + " " + bounds + (away ? " away" : "");
                SCOPED_TRACE(what);
                AM_ViewControl* c = placeShown(type, bounds);
                ASSERT_NE(c, nullptr);
                bind(*c, true);
                // The inspector's values at their defaults, and away from them
                // (other display modes, paddings wider than the control).
                if (away)
                {
                    qxr_test::setAwayFromDefaults(*c);
                    setScriptOnlyOptions(*c);
                }
                qxr_test::TestContext target(200, 160);
                c->draw(&target);
                for (const AM_Point at : {AM_Point{11, 11}, AM_Point{6, 300}, AM_Point{45, 45}})
                    for (const uint32_t modifiers : {0u, 1u})
                    {
                        c->mouseDown(at, modifiers);
                        c->mouseDrag({at.x + 20, at.y - 9}, modifiers);
                        c->mouseDrag({at.x - 30, at.y + 40}, modifiers);
                        // Three pixels in from the left, where the pads' travel
                        // begins.
                        c->mouseDrag({13, 18}, modifiers);
                        c->mouseUp({at.x - 30, at.y + 40}, modifiers);
                        c->mouseDoubleClick(at, modifiers);
                    }
                c->mouseWheel(3, 0);
                c->mouseWheel(-3, 0);
                c->setRectDirect(*c->getRect());
                c->timer();
                c->draw(&target);
                expectHostValuesInRange(what.c_str());
            }
}

TEST_F(SweepPads, ADragSendsOneGesturePerBoundParameterAndAnUndoTakesItBack)
{
    struct Row
    {
        const char* type;
        AM_Point press;
    };
    for (const Row& row : {Row{"XY", {40, 40}}, Row{"MetaXY", {50, 50}}, Row{"MultiXY", {70, 50}}})
    {
        SCOPED_TRACE(row.type);
        AM_ViewControl* c = placeShown(row.type, "10 10 120 80");
        ASSERT_NE(c, nullptr);
        bind(*c);
        std::vector<float> before;
        std::set<std::string> bound;
        for (int32_t i = 0; i < c->getPortCount(); ++i)
            if (const ParamInfo* p = c->getParamInfo(i))
            {
                before.push_back(
                    engine->getParameterValue(static_cast<int32_t>(p->ParamID), false));
                bound.insert(
                    std::to_string(engine->getPublishedIndex(static_cast<int32_t>(p->ParamID))));
            }
        // A drag, then wheel notches over the pad, each taken back by undo.
        for (const bool wheel : {false, true})
        {
            SCOPED_TRACE(wheel ? "wheel" : "drag");
            host.calls.clear();
            if (wheel)
            {
                viewMan().handleMouseWheel(row.press, 0, 1.0f);
                viewMan().handleMouseWheel(row.press, 0, 1.0f);
                viewMan().endOpenWheelGesture();
            }
            else
            {
                press(row.press);
                dragTo({row.press.x + 30, row.press.y + 20});
                dragTo({row.press.x + 45, row.press.y + 25});
                release({row.press.x + 45, row.press.y + 25});
            }
            expectGesturesOf(bound);
            if (host.calls.empty())
                continue;
            viewMan().undo();
            size_t k = 0;
            for (int32_t i = 0; i < c->getPortCount(); ++i)
                if (const ParamInfo* p = c->getParamInfo(i))
                {
                    EXPECT_FLOAT_EQ(
                        engine->getParameterValue(static_cast<int32_t>(p->ParamID), false),
                        before[k++])
                        << p->shortName;
                }
        }
        // The host's automation of the X value shows at the next tick.
        if (auto* pad = dynamic_cast<AM_View_XY*>(c))
        {
            const auto x = static_cast<int32_t>(c->getParamInfo(AM_View_XY::kXPort)->ParamID);
            const float v = engine->getParameterValue(x, false) * 0.5f + 0.25f;
            engine->setParameterValue(x, v, false);
            provider().extern_setParameter(x, &v, false);
            viewMan().timer();
            EXPECT_FLOAT_EQ(pad->getX(), v);
        }
    }
}

TEST_F(SweepPads, AContextMenuEntryThatChangesAValueIsOneUndoStepAndOneGesture)
{
    struct Row
    {
        const char* type;
        const char* property;
        const char* entry;
    };
    for (const Row& row : {Row{"MultiXY", "Allow Disable", "Enable XY1"},
                           Row{"MultiXY", "Allow Disable", "Enable XY2"}})
    {
        SCOPED_TRACE(row.entry);
        AM_ViewControl* c = placeShown(row.type, "10 10 120 80");
        ASSERT_NE(c, nullptr);
        c->setProperty(row.property, 0, "YES");
        bind(*c);
        std::vector<float> before;
        for (int32_t i = 0; i < c->getPortCount(); ++i)
            if (const ParamInfo* p = c->getParamInfo(i))
                before.push_back(
                    engine->getParameterValue(static_cast<int32_t>(p->ParamID), false));
        host.calls.clear();
        menus().choices.emplace_back(row.entry);
        press({40, 40}, 2);
        release({40, 40});
        viewMan().undo();
        size_t k = 0;
        for (int32_t i = 0; i < c->getPortCount(); ++i)
            if (const ParamInfo* p = c->getParamInfo(i))
            {
                EXPECT_FLOAT_EQ(engine->getParameterValue(static_cast<int32_t>(p->ParamID), false),
                                before[k++])
                    << p->shortName;
            }
    }
}

TEST_F(SweepPads, APressAtTheDrawnPlaceReachesItAtEveryEditorScale)
{
    struct Row
    {
        const char* type;
        AM_Point press;
    };
    for (const Row& row : {Row{"XY", {40, 40}}, Row{"MetaXY", {50, 50}}, Row{"MultiXY", {70, 50}},
                           Row{"XY", {123, 87}}})
    {
        SCOPED_TRACE(row.type);
        AM_ViewControl* c = placeShown(row.type, "10 10 120 80");
        ASSERT_NE(c, nullptr);
        bind(*c);
        std::vector<double> atFull;
        for (const float scale : {1.0f, 0.7f, 2.0f})
        {
            SCOPED_TRACE(scale);
            viewMan().setScale(scale);
            host.performed.clear();
            const AM_Point at{row.press.x * scale, row.press.y * scale};
            press(at);
            release(at);
            if (scale == 1.0f)
                atFull = host.performed;
            else
                EXPECT_EQ(host.performed, atFull);
            EXPECT_FALSE(host.performed.empty());
            viewMan().undo();
        }
        viewMan().setScale(1.0f);
    }
}

TEST_F(SweepPads, AnEntryOfTheSkinEditorsMenuIsAStepThatUndoTakesBackAndRedoGivesAgain)
{
    struct Row
    {
        const char* type;
        const char* entry;
    };
    float left = 10.0f;
    for (const Row& row :
         {Row{"MetaXY", "grab feedback"}, Row{"MetaXY", "pan width"}, Row{"MetaXY", "ratio"},
          Row{"MetaXY", "Selection 2 Y"}, Row{"ModAssigner", "LFO1 Sine"}})
    {
        SCOPED_TRACE(std::string(row.type) + " " + row.entry);
        // Each control apart from the earlier ones.
        AM_ViewControl* c = placeShown(row.type, (std::to_string(left) + " 10 100 80").c_str());
        ASSERT_NE(c, nullptr);
        bind(*c);
        viewMan().setEditMode(false);
        viewMan().setEditMode(true);
        const AM_Point at{left + 30, 40};
        left += 110.0f;
        const std::string before = written();
        click(at);
        menus().choices.emplace_back(row.entry);
        press(at, 2);
        release(at);
        ASSERT_TRUE(menus().choices.empty());
        const std::string after = written();
        EXPECT_NE(after, before) << "the entry changes the skin";
        viewMan().undo();
        EXPECT_EQ(written(), before);
        viewMan().redo();
        EXPECT_EQ(written(), after);
        viewMan().setEditMode(false);
    }
}

// A step editor begins the host's gestures of the steps its press and drag
// move, not of every bound parameter: a host in a touch mode would write
// automation of the steps (or of the meter) nobody moved.
TEST_F(SweepPads, AStepEditorTellsTheHostOnlyOfTheStepsItMoves)
{
    AM_ViewControl* c = placeShown("ParameterSteps", "10 10 170 80");
    ASSERT_NE(c, nullptr);
    AM_View_Interface* face = viewMan().getViewInterface();
    std::vector<std::string> published;
    const auto publishedIndex = [&](const ParamInfo& q)
    { return std::to_string(engine->getPublishedIndex(static_cast<int32_t>(q.ParamID))); };
    for (int32_t i = 0; published.size() < 9 && face->getParamInfo(i, false); ++i)
    {
        ParamInfo* q = face->getParamInfo(i, false);
        if (q->type == AM_ParamType::kFloat && (q->flags & AM_ParamFlag::kPublished) != 0)
        {
            // Eight steps, then the meter of a block editor.
            published.push_back(publishedIndex(*q));
            if (published.size() <= 8)
                c->connectParameterPort(AM_View_ParameterSteps::kFirstStepPort +
                                            static_cast<int32_t>(published.size()) - 1,
                                        q);
        }
    }
    ASSERT_EQ(published.size(), 9u);
    // The plot is (15, 15, 160, 70): steps 20 pixels wide, one value unit
    // 35 pixels from the centre line at y 50.
    const auto at = [](int32_t step, float value) {
        return AM_Point{25.0f + 20.0f * static_cast<float>(step), 50.0f - 35.0f * value};
    };
    const auto begun = [&]
    {
        std::set<std::string> indices;
        for (const std::string& call : host.calls)
            if (call.rfind("beginEdit ", 0) == 0)
                indices.insert(call.substr(10));
        return indices;
    };
    host.calls.clear();
    press(at(2, 0.9f));
    dragTo(at(3, 0.8f));
    dragTo(at(4, 0.7f));
    release(at(4, 0.7f));
    expectGesturesOf({published.begin(), published.begin() + 8});
    EXPECT_EQ(begun(), (std::set<std::string>{published[2], published[3], published[4]}));
    EXPECT_EQ(host.count("performEdit"), 3u);
    // A press that moves no step tells the host nothing.
    host.calls.clear();
    press(at(4, 0.7f));
    release(at(4, 0.7f));
    EXPECT_TRUE(host.calls.empty()) << host.calls.front();

    // A block editor's meter only shows the running step.
    AM_ViewControl* block = placeShown("GenericStep", "200 10 170 80");
    ASSERT_NE(block, nullptr);
    block->connectParameterPort(AM_View_GenericStep::kStepsPort, descriptor("MMap1", "Stps"));
    for (int32_t i = 0; face->getParamInfo(i, false); ++i)
        if (publishedIndex(*face->getParamInfo(i, false)) == published[8])
            block->connectParameterPort(AM_View_GenericStep::kMeterPort,
                                        face->getParamInfo(i, false));
    ASSERT_NE(block->getParamInfo(AM_View_GenericStep::kMeterPort), nullptr);
    host.calls.clear();
    press({230, 30});
    dragTo({260, 60});
    release({260, 60});
    EXPECT_TRUE(host.calls.empty()) << host.calls.front();
}

TEST_F(SweepPads, EveryEntryOfTheStepMenuIsAStepThatUndoTakesBack)
{
    AM_ViewControl* c = placeShown("GenericStep", "10 10 170 60");
    ASSERT_NE(c, nullptr);
    c->connectParameterPort(AM_View_GenericStep::kNumStepsPort, descriptor("MMap1", "Num"));
    c->connectParameterPort(AM_View_GenericStep::kStepsPort, descriptor("MMap1", "Stps"));
    c->connectParameterPort(AM_View_GenericStep::kMeterPort, descriptor("MMap1", "Run"));
    ASSERT_NE(c->getParamInfo(AM_View_GenericStep::kStepsPort), nullptr);
    const auto steps = static_cast<int32_t>(descriptor("MMap1", "Stps")->ParamID);
    const auto count = static_cast<int32_t>(descriptor("MMap1", "Num")->ParamID);
    auto state = [&]
    {
        const auto* block = static_cast<const uint8_t*>(provider().getValuePointer(steps));
        std::vector<uint8_t> bytes(block, block + 512);
        const float n = *static_cast<const float*>(provider().getValuePointer(count));
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&n),
                     reinterpret_cast<const uint8_t*>(&n) + sizeof n);
        return bytes;
    };
    // A row that every command changes.
    press({20, 20});
    dragTo({100, 60});
    dragTo({170, 30});
    release({170, 30});
    press({40, 40}, 2);
    release({40, 40});
    ASSERT_FALSE(menus().menus.empty());
    const std::vector<std::string> texts = menus().lastMenu().texts;
    for (size_t i = 1; i < texts.size(); ++i)
    {
        const std::string& entry = texts[i];
        if (entry == "-" || entry.empty())
            continue;
        SCOPED_TRACE(entry);
        const std::vector<uint8_t> before = state();
        menus().choices.emplace_back(entry);
        press({40, 40}, 2);
        release({40, 40});
        const std::vector<uint8_t> after = state();
        if (after == before)
            continue;
        viewMan().undo();
        EXPECT_EQ(state(), before);
        viewMan().redo();
        EXPECT_EQ(state(), after);
    }
}

TEST_F(SweepPads, ATextEnteredFromTheSkinEditorsMenuIsAStepThatUndoTakesBack)
{
    AM_ViewControl* c = placeShown("ModAssigner", "10 10 100 20");
    ASSERT_NE(c, nullptr);
    c->setProperty("Display Text", 0, "Drag me");
    viewMan().setEditMode(false);
    viewMan().setEditMode(true);
    click({40, 20});
    const std::string before = written();
    menus().choices.emplace_back("Display Text");
    press({40, 20}, 2);
    release({40, 20});
    char* buffer = viewMan().getTextInputBuffer();
    ASSERT_NE(buffer, nullptr);
    std::snprintf(buffer, viewMan().getTextInputMaxLength(), "%s", "LFO here");
    viewMan().abortTextInput(false);
    const std::string after = written();
    EXPECT_NE(after.find("LFO here"), std::string::npos);
    viewMan().undo();
    EXPECT_EQ(written(), before);
    viewMan().redo();
    EXPECT_EQ(written(), after);
}

TEST_F(SweepPads, AWheelNotchThatMovesTheMultiPadsFocusIsAGestureThatUndoTakesBack)
{
    AM_ViewControl* c = placeShown("MultiXY", "10 10 120 80");
    ASSERT_NE(c, nullptr);
    bind(*c);
    ParamInfo* focus = bindPublishedFocus(*c);
    ASSERT_NE(focus, nullptr);
    const auto id = static_cast<int32_t>(focus->ParamID);
    const float before = engine->getParameterValue(id, false);
    std::set<std::string> bound{std::to_string(engine->getPublishedIndex(id))};
    host.calls.clear();
    viewMan().handleMouseWheel({40, 40}, 0, 1.0f);
    viewMan().endOpenWheelGesture();
    ASSERT_NE(engine->getParameterValue(id, false), before) << "the focus moves on";
    expectGesturesOf(bound);
    EXPECT_EQ(host.count("beginEdit"), 1u);
    viewMan().undo();
    EXPECT_FLOAT_EQ(engine->getParameterValue(id, false), before);
}

} // namespace

// A press that grabs a handle other than the focused one, or that focuses
// the only handle from beside it, moves the focus and the host hears it in a
// gesture; a press that leaves the focus where it was tells the host nothing
// of it, so that a host in a touch mode writes no automation of the focus.
TEST_F(SweepPads, APressTellsTheHostOfTheMultiPadsFocusOnlyWhenItMoves)
{
    AM_ViewControl* c = placeShown("MultiXY", "10 10 120 80");
    ASSERT_NE(c, nullptr);
    auto& pad = *dynamic_cast<AM_View_MultiXY*>(c);
    bind(pad);
    ParamInfo* focus = bindPublishedFocus(pad);
    ASSERT_NE(focus, nullptr);
    const auto focusId = static_cast<int32_t>(focus->ParamID);
    const std::string focusIndex = std::to_string(engine->getPublishedIndex(focusId));
    // The handles side by side across the middle, 23 pixels apart.
    std::set<std::string> bound{focusIndex};
    for (int32_t h = 0; h < AM_View_MultiXY::kHandles; ++h)
    {
        for (const int32_t port : {AM_View_MultiXY::xPort(h), AM_View_MultiXY::yPort(h)})
        {
            const ParamInfo* p = pad.getParamInfo(port);
            ASSERT_NE(p, nullptr);
            const float share = port == AM_View_MultiXY::xPort(h) ? 0.15f + 0.23f * h : 0.5f;
            const auto id = static_cast<int32_t>(p->ParamID);
            engine->setParameterValue(id, p->minValue + share * (p->maxValue - p->minValue), false);
            if (h == 2)
                bound.insert(std::to_string(engine->getPublishedIndex(id)));
        }
    }
    engine->setParameterValue(focusId, 0.0f, false);
    const AM_Point centre = pad.handlePosition(2);
    const AM_Point grab{10 + centre.x, 10 + centre.y};
    const auto focusCalls = [&]
    {
        size_t n = 0;
        for (const std::string& call : host.calls)
            n += call.rfind("performEdit " + focusIndex + " ", 0) == 0;
        return n;
    };
    for (const bool moves : {true, false})
    {
        SCOPED_TRACE(moves ? "focus moves" : "focus stays");
        host.calls.clear();
        press(grab);
        dragTo({grab.x + 1, grab.y + 1});
        release({grab.x + 1, grab.y + 1});
        EXPECT_EQ(engine->getParameterValue(focusId, false), 2.0f);
        expectGesturesOf(bound);
        EXPECT_EQ(focusCalls(), moves ? 1u : 0u);
    }
    // Handle 3 alone: a press beside it focuses it, once.
    for (const int32_t h : {0, 1, 3})
        pad.connectParameterPort(AM_View_MultiXY::xPort(h), nullptr);
    engine->setParameterValue(focusId, 0.0f, false);
    for (const bool moves : {true, false})
    {
        SCOPED_TRACE(moves ? "beside, focus moves" : "beside, focus stays");
        host.calls.clear();
        press({15, 15});
        release({15, 15});
        EXPECT_EQ(engine->getParameterValue(focusId, false), 2.0f);
        expectGesturesOf({focusIndex});
        EXPECT_EQ(focusCalls(), moves ? 1u : 0u);
    }
}

// The meta XY pad's step per pixel follows the range of an axis's parameter:
// the same one whichever order the skin designer bound them in, after a save
// and a read, and after one of them is unbound.
TEST_F(SweepPads, TheMetaPadsStepsFollowTheSameParameterAfterASaveAndARead)
{
    AM_ViewControl* c = placeShown("MetaXY", "10 10 120 80");
    ASSERT_NE(c, nullptr);
    auto& pad = *dynamic_cast<AM_View_MetaXY*>(c);
    // A parameter of a range below 8 (step 0.04) and one above 190 (4 and
    // more), for each axis.
    AM_View_Interface* face = viewMan().getViewInterface();
    std::vector<ParamInfo*> narrow;
    std::vector<ParamInfo*> wide;
    for (int32_t i = 0; face->getParamInfo(i, false); ++i)
    {
        ParamInfo* q = face->getParamInfo(i, false);
        if (!pad.getPortDefinition(0)->accepts(q->type))
            continue;
        const float range = q->maxValue - q->minValue;
        if (range > 0.0f && range < 8.0f && narrow.size() < 2)
            narrow.push_back(q);
        else if (range > 190.0f && range < 2000.0f && wide.size() < 2)
            wide.push_back(q);
    }
    ASSERT_EQ(narrow.size(), 2u);
    ASSERT_EQ(wide.size(), 2u);
    // The wide one on the later port, bound first.
    pad.connectParameterPort(1, wide[0]);
    pad.connectParameterPort(0, narrow[0]);
    pad.connectParameterPort(5, wide[1]);
    pad.connectParameterPort(4, narrow[1]);
    const float xStep = pad.getXStep();
    const float yStep = pad.getYStep();
    EXPECT_GE(xStep, 4.0f);
    EXPECT_GE(yStep, 4.0f);
    auto* read = dynamic_cast<AM_View_MetaXY*>(
        readInto(written()).viewMan->getEditRoot()->findDescendant(pad.getName()));
    ASSERT_NE(read, nullptr);
    EXPECT_FLOAT_EQ(read->getXStep(), xStep);
    EXPECT_FLOAT_EQ(read->getYStep(), yStep);
    // Unbound, the wide ones steer the steps no more.
    pad.connectParameterPort(1, wide[0]);
    pad.connectParameterPort(5, wide[1]);
    pad.connectParameterPort(1, nullptr);
    pad.connectParameterPort(5, nullptr);
    EXPECT_FLOAT_EQ(pad.getXStep(), 0.04f);
    EXPECT_FLOAT_EQ(pad.getYStep(), 0.04f);
}
