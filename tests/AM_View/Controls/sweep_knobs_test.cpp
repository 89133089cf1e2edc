// The knobs, sliders and buttons as a skin designer places them and a
// musician then plays them: every inspector property set away from its
// default survives a save and a read and a copy made in the skin editor;
// every type bound to the engine's parameters, drawn and played at degenerate
// sizes, stays within its buffers and sends the engine and the host only
// values inside 0 to 1; a drag at the editor's scales frames its parameter
// alone for the host, is undone, and shows what the host sets; and a double
// click in the skin editor sets no parameter.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_ControlLink.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/Controls/ControlSweepRig.h"
#include "AM_View/TestContext.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

const char* const kTypes[] = {"Knob",          "Rotary Switch",     "Rec_Knob",    "ControlLink",
                              "Slider",        "RangeSlider",       "StateButton", "Hotspot",
                              "Button On-Off", "Radio/Buttongroup", "FaderBox16",  "RadiusDial"};
using qxr_test::kDegenerateBounds;
using qxr_test::ownLines;

constexpr uint32_t kShift = 1;
constexpr uint32_t kControlKey = 4;
constexpr uint32_t kAlt = 8;

class SweepKnobs : public qxr_test::ControlSweepRig
{
protected:
    // Binds each port of the control to a published parameter of the engine
    // (one the host automates) that the port takes, a different one for each
    // port where the engine has one, searched from the share `from` (0 to
    // 1) of the engine's list on; with `narrow`, any float parameter
    // (published or not) whose range is at most one unit wide.
    void bindPorts(AM_ViewControl& c, float share = 0.0f, bool narrow = false)
    {
        AM_View_Interface* face = viewMan().getViewInterface();
        const int32_t count = face->getNumParameters(!narrow);
        auto from = static_cast<int32_t>(share * static_cast<float>(count));
        for (int32_t port = 0; port < c.getPortCount(); ++port)
        {
            const AM_ViewControl::PortDefinition* d = c.getPortDefinition(port);
            for (int32_t i = 0; d && i < count; ++i)
            {
                ParamInfo* p = face->getParamInfo((from + i) % count, !narrow);
                if (p && !p->isDataBlock() &&
                    (!narrow || ((p->type & 0xFF) == AM_ParamType::kFloat &&
                                 p->maxValue - p->minValue <= 1.0f)) &&
                    (d->accepts(p->type) || d->accepts(p->type & 0xFF)))
                {
                    c.connectParameterPort(port, p);
                    from = (from + i + 1) % count;
                    break;
                }
            }
        }
    }
    // Every value the host was handed is a number inside 0 to 1.
    void expectHostValuesInRange()
    {
        for (const double v : host.performed)
            EXPECT_TRUE(v >= 0.0 && v <= 1.0) << v;
        performed += host.performed.size();
        host.performed.clear();
    }
    size_t performed = 0;
};

TEST_F(SweepKnobs, EveryPropertySetInTheInspectorSurvivesASaveAndARead)
{
    for (const char* type : kTypes)
        expectSurvivesASaveAndARead(type, [](AM_ViewControl& made)
                                    { made.setProperty("direction", 0, "horizontal"); });
}

TEST_F(SweepKnobs, AControlCopiedInTheSkinEditorWritesWhatTheOriginalWrites)
{
    // The script-only options of the types that have them.
    const auto scriptOnly = [](AM_ViewControl& original)
    {
        for (const auto& [name, value] : {std::pair{"direction", "horizontal"},
                                          {"order", "upsideDown"},
                                          {"touchSelect", "NO"},
                                          {"quantize", "3"},
                                          {"pointerSize", "40"},
                                          {"pointerRadius", "20"},
                                          {"mouseTravelInPercentageOfUISize", "60"},
                                          {"constSteps", "0"},
                                          {"stepSize", "7"},
                                          {"angleValue1", "10"},
                                          {"angleValueN", "80"},
                                          {"recParamOffset", "5"},
                                          {"PushOnly", "Yes"},
                                          {"ActionID", "726D614D"},
                                          {"isMidiLearnable", "no"}})
            original.setProperty(name, 0, value);
        original.setProperty("clientpane", 0, "Main");
        // A link's linked controls.
        original.setProperty("linkedControl1", 1, "Main");
        original.setProperty("linkedControl2", 1, "Main");
        // A copy of a master button is a member of its group, no master.
        original.setProperty("isMaster", 0, "NO");
    };
    for (const char* type : kTypes)
        expectACopyWritesWhatTheOriginalWrites(type, scriptOnly);
}

struct Binding
{
    const char* what;
    float share;
    bool narrow;
};
const Binding kBindings[] = {{"published from the start", 0.0f, false},
                             {"published from a third", 0.3f, false},
                             {"published from two thirds", 0.6f, false},
                             {"unit range floats", 0.0f, true}};

// Each type in both directions (where it has them), bound to parameters of
// several ranges of the engine, at every degenerate size and at a thin
// horizontal strip two pixels high.
TEST_F(SweepKnobs, DegenerateSizesDrawAndPlayAndSendOnlyValuesInRange)
{
    std::vector<const char*> sizes(std::begin(kDegenerateBounds), std::end(kDegenerateBounds));
    sizes.push_back("5 5 300 2");
    for (const char* type : kTypes)
        for (const char* direction : {"vertical", "horizontal"})
            for (const Binding& binding : kBindings)
                for (const char* bounds : sizes)
                {
                    SCOPED_TRACE(std::string(type) + " " + direction + " " + bounds + ", " +
                                 binding.what);
                    AM_ViewControl* c = placeShown(type, bounds);
                    ASSERT_NE(c, nullptr);
                    c->setProperty("direction", 0, direction);
                    bindPorts(*c, binding.share, binding.narrow);
                    const qxr_test::LogCapture log;
                    qxr_test::TestContext target(200, 160);
                    c->draw(&target);
                    for (const AM_Point at : {AM_Point{11, 11}, AM_Point{6, 6}, AM_Point{6, 150},
                                              AM_Point{150, 6}, AM_Point{45, 45}})
                        for (const uint32_t modifiers : {0u, kShift, kAlt, kControlKey})
                        {
                            c->mouseDown(at, modifiers);
                            c->mouseDrag({at.x + 1, at.y - 1}, modifiers);
                            c->mouseDrag({at.x + 30, at.y - 200}, modifiers);
                            c->mouseUp({at.x + 30, at.y - 200}, modifiers);
                            c->mouseDoubleClick(at, modifiers);
                            c->mouseUp(at, modifiers);
                        }
                    c->mouseWheel(3, 0);
                    c->mouseWheel(-3, kShift);
                    c->timer();
                    c->setRectDirect(*c->getRect());
                    c->draw(&target);
                    expectHostValuesInRange();
                    EXPECT_FALSE(log.contains("refused NaN")) << log.text();
                    for (int32_t port = 0; port < c->getPortCount(); ++port)
                        if (const ParamInfo* p = c->getParamInfo(port))
                        {
                            const float v =
                                engine->getParameterValue(static_cast<int32_t>(p->ParamID), false);
                            EXPECT_TRUE(std::isfinite(v)) << p->shortName;
                        }
                    // Unbound, so that the engine's slots last for every case.
                    for (int32_t port = 0; port < c->getPortCount(); ++port)
                        c->connectParameterPort(port, nullptr);
                }
    EXPECT_GT(performed, 0u) << "the host was handed values";
}

// A press and a drag in play mode, bound to a published parameter of the
// engine, at the editor's scales of 100, 70 and 200 % (the points where the
// control is drawn): the host hears a begin, values and an end of that
// parameter alone, an undo gives the engine the value it had, and a value
// the host sets shows at the editor's next tick.
TEST_F(SweepKnobs, ADragFramesItsParameterAloneAndUndoAndTheHostReachIt)
{
    struct Row
    {
        const char* type;
        AM_Point from;
        AM_Point to;
    };
    // Points in a 60 x 60 control at (100, 100): the knob family turns by
    // an upward drag, the sliders and the fader box follow the pointer, the
    // radius dial (without a ball) turns its angle.
    const Row rows[] = {
        {"Knob", {130, 130}, {130, 90}},           {"Rotary Switch", {130, 130}, {130, 60}},
        {"Rec_Knob", {130, 130}, {130, 90}},       {"Slider", {130, 150}, {130, 110}},
        {"Button On-Off", {130, 130}, {130, 130}}, {"Radio/Buttongroup", {130, 110}, {130, 110}},
        {"FaderBox16", {103, 150}, {103, 110}},    {"RadiusDial", {105, 150}, {105, 110}}};
    for (const float scale : {1.0f, 0.7f, 2.0f})
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::string(row.type) + " at " + std::to_string(scale));
            viewMan().setScale(scale);
            AM_ViewControl* c = placeShown(row.type, "100 100 60 60");
            ASSERT_NE(c, nullptr);
            // The value port of the knob family, the slider and the button is
            // port 0; the fader box's first fader is port 1.
            const int32_t port = std::strcmp(row.type, "FaderBox16") == 0 ? 1 : 0;
            AM_View_Interface* face = viewMan().getViewInterface();
            ParamInfo* p = nullptr;
            for (int32_t i = 0; i < face->getNumParameters(true) && !p; ++i)
            {
                ParamInfo* q = face->getParamInfo(i, true);
                const AM_ViewControl::PortDefinition* d = c->getPortDefinition(port);
                if (q && d && d->accepts(q->type) && q->maxValue - q->minValue >= 1.0f)
                    p = q;
            }
            ASSERT_NE(p, nullptr);
            const auto id = static_cast<int32_t>(p->ParamID);
            float start = p->minValue + 0.5f * (p->maxValue - p->minValue);
            if ((p->type & 0xFF) != AM_ParamType::kFloat)
                start = std::floor(start);
            engine->setParameterValue(id, start, false);
            provider().extern_setParameter(id, &start, false);
            c->connectParameterPort(port, p);
            viewMan().flushUndoHistory();
            host.calls.clear();

            AM_Point at{row.from.x * scale, row.from.y * scale};
            const AM_Point to{row.to.x * scale, row.to.y * scale};
            viewMan().handleMouseDown(at, 0);
            viewMan().handleMouseDrag(to);
            viewMan().handleMouseUp(to);
            const float moved = engine->getParameterValue(id, false);
            EXPECT_NE(moved, start) << p->longName;
            const std::string published = std::to_string(engine->getPublishedIndex(id));
            ASSERT_GE(host.calls.size(), 3u);
            EXPECT_EQ(host.calls.front(), "beginEdit " + published);
            EXPECT_EQ(host.calls.back(), "endEdit " + published);
            for (const std::string& call : host.calls)
            {
                std::istringstream words(call);
                std::string what, which;
                words >> what >> which;
                EXPECT_EQ(which, published) << call;
            }
            EXPECT_EQ(host.count("beginEdit"), 1u);

            viewMan().undo();
            EXPECT_FLOAT_EQ(engine->getParameterValue(id, false), start) << "undone";
            viewMan().redo();
            EXPECT_FLOAT_EQ(engine->getParameterValue(id, false), moved) << "redone";

            // The host sets the parameter's other end as a format hands it on:
            // the engine, then the editor; the control shows it after the next
            // tick.
            const float hostValue = moved == p->maxValue ? p->minValue : p->maxValue;
            engine->setParameterValue(engine->getPublishedIndex(id), hostValue, true);
            provider().extern_setParameter(engine->getPublishedIndex(id), &hostValue, true);
            viewMan().timer();
            EXPECT_FLOAT_EQ(c->getValue(port), hostValue);
            c->connectParameterPort(port, nullptr);
        }
}

// The knobs, the rotary switch and the slider, bound to a published
// parameter of several values: a wheel notch past either end of its range
// sends the host nothing and makes no step.
TEST_F(SweepKnobs, AWheelNotchPastAnEndIsNoEditForTheHost)
{
    AM_View_Interface* face = viewMan().getViewInterface();
    for (const char* type : {"Knob", "Rotary Switch", "Slider"})
    {
        SCOPED_TRACE(type);
        AM_ViewControl* c = placeShown(type, "100 100 60 60");
        ASSERT_NE(c, nullptr);
        const AM_ViewControl::PortDefinition* d = c->getPortDefinition(0);
        ParamInfo* p = nullptr;
        for (int32_t i = 0; i < face->getNumParameters(true) && !p; ++i)
        {
            ParamInfo* q = face->getParamInfo(i, true);
            if (q && d && d->accepts(q->type) && q->maxValue - q->minValue >= 2.0f)
                p = q;
        }
        ASSERT_NE(p, nullptr);
        c->connectParameterPort(0, p);
        expectAWheelNotchPastAnEndIsNoEdit(*c, 0, {130, 130});
        c->connectParameterPort(0, nullptr);
    }
}

// In the skin editor presses edit the skin, not the sound: a double click
// on any of the types, bound to parameters away from their defaults, sets
// no parameter.
TEST_F(SweepKnobs, ADoubleClickInTheSkinEditorChangesNoParameter)
{
    for (const char* type : kTypes)
    {
        SCOPED_TRACE(type);
        AM_ViewControl* c = placeShown(type, "100 100 60 60");
        ASSERT_NE(c, nullptr);
        bindPorts(*c);
        std::vector<float> before;
        for (int32_t port = 0; port < c->getPortCount(); ++port)
            if (const ParamInfo* p = c->getParamInfo(port))
            {
                const auto id = static_cast<int32_t>(p->ParamID);
                const float v = std::floor(p->minValue + 0.3f * (p->maxValue - p->minValue));
                engine->setParameterValue(id, v, false);
                provider().extern_setParameter(id, &v, false);
                before.push_back(engine->getParameterValue(id, false));
            }
        // Shown out of edit mode, then into the skin editor as a user goes.
        viewMan().setEditMode(false);
        viewMan().setEditMode(true);
        host.calls.clear();
        AM_Point at{130, 130};
        viewMan().handleMouseDown(at, 0);
        viewMan().handleMouseUp(at);
        viewMan().handleDoubleClick(at, 0);
        viewMan().handleMouseUp(at);
        size_t k = 0;
        for (int32_t port = 0; port < c->getPortCount(); ++port)
        {
            const ParamInfo* p = c->getParamInfo(port);
            if (!p)
                continue;
            EXPECT_FLOAT_EQ(engine->getParameterValue(static_cast<int32_t>(p->ParamID), false),
                            before[k++])
                << p->longName;
        }
        EXPECT_EQ(host.count("performEdit"), 0u);
        viewMan().setEditMode(false);
        for (int32_t port = 0; port < c->getPortCount(); ++port)
            c->connectParameterPort(port, nullptr);
    }
}

// A quantize step too fine for the value's precision (typed into the
// inspector) still lets the knob be drawn and a drag and a double click
// end: the knob moves by whole steps as far as the float can tell them
// apart.
TEST_F(SweepKnobs, AKnobWithAQuantizeStepFinerThanItsValueIsDrawnAndTakesDragsAndDoubleClicks)
{
    AM_ViewControl* c = placeShown("Knob", "100 100 60 60");
    ASSERT_NE(c, nullptr);
    ParamInfo* p = nullptr;
    for (int32_t i = 0; i < provider().getNumParameters(true) && !p; ++i)
    {
        ParamInfo* q = provider().getParamInfo(i, true);
        if (q && (q->type & 0xFF) == AM_ParamType::kFloat && q->maxValue - q->minValue >= 50.0f)
            p = q;
    }
    ASSERT_NE(p, nullptr);
    const auto id = static_cast<int32_t>(p->ParamID);
    c->connectParameterPort(0, p);
    for (const char* modulo : {"NO", "YES"})
    {
        SCOPED_TRACE(std::string("modulo ") + modulo);
        const float start = p->minValue + 0.5f * (p->maxValue - p->minValue);
        engine->setParameterValue(id, start, false);
        provider().extern_setParameter(id, &start, false);
        c->setProperty("quantize step", 0, "0.000001");
        c->setProperty("use modulo", 0, modulo);
        qxr_test::TestContext target(200, 200);
        c->draw(&target);
        AM_Point at{130, 130};
        viewMan().handleMouseDown(at, 0);
        viewMan().handleMouseDrag({130, 100});
        viewMan().handleMouseUp({130, 100});
        const float dragged = engine->getParameterValue(id, false);
        EXPECT_GE(dragged, start);
        viewMan().handleDoubleClick(at, 0);
        viewMan().handleMouseUp(at);
        const float reset = engine->getParameterValue(id, false);
        EXPECT_TRUE(reset >= p->minValue && reset <= p->maxValue) << reset;
        c->draw(&target);
        const float drawn = dynamic_cast<AM_View_Knob&>(*c).drawnPosition();
        EXPECT_TRUE(drawn >= 0.0f && drawn <= 1.0f) << drawn;
    }
    c->connectParameterPort(0, nullptr);
}

} // namespace

// A skin of two knobs and a control link linking them, in a pane of its own,
// read by a fresh editor in edit mode (load); the selection Ctrl-copied as the skin
// editor copies it, as one step of the history.
class LinkedKnobCopies : public qxr_test::SkinCopyRig
{
protected:
    // The link placed before both knobs (0), between them (1) or after
    // them (2): the clone copies the selection in the pane's order.
    void load(int linkAt = 1)
    {
        std::string controls[] = {
            "CONTROL type='Knob' name='k1' bounds='10 40 40 40' parent='box'\n",
            "CONTROL type='Knob' name='k2' bounds='100 40 40 40' parent='box'\n"};
        const std::string link =
            "CONTROL type='ControlLink' name='lnk' bounds='60 40 30 30' parent='box'\n";
        std::string skin = "CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'\n"
                           "CONTROL type='Pane' name='box' bounds='0 0 300 200' parent='Main'\n";
        for (int at = 0; at <= 2; ++at)
            skin += (at == linkAt ? link : "") + (at < 2 ? controls[at] : "");
        skin += "PROPERTY control='lnk' name='linkedControl1' id='1' value='k1'\n"
                "PROPERTY control='lnk' name='linkedControl2' id='1' value='k2'\n";
        SkinCopyRig::load(skin);
    }
    // The names of the controls the link links.
    std::pair<std::string, std::string> linksOf(const std::string& name)
    {
        auto* link = dynamic_cast<AM_View_ControlLink*>(find(name));
        EXPECT_NE(link, nullptr) << name;
        const auto nameOf = [](AM_ViewControl* c) { return std::string(c ? c->getName() : ""); };
        return link ? std::pair{nameOf(link->getLinked(0)), nameOf(link->getLinked(1))}
                    : std::pair<std::string, std::string>{};
    }
    static std::string line(const std::string& from, int k, const std::string& to)
    {
        return "PROPERTY control='" + from + "' name='linkedControl" + std::to_string(k) +
               "' id='1' value='" + to + "'";
    }
};

// A control link copied together with the knobs it links, placed before,
// between or after them, selected with them or inside a copied pane, links
// the knobs' copies; a knob left out of the copy stays linked as it was, and
// a link copied alone links the knobs it was copied from. The copies' links
// survive a save and a read, an undo and a redo of the copy, and a history
// dropped after the undo (which frees the copies) leaves the copied link
// whole.
TEST_F(LinkedKnobCopies, ALinkCopiedWithItsKnobsLinksTheirCopies)
{
    struct Copy
    {
        std::vector<const char*> selected; // empty: the pane
        bool copies1;                      // the copy links k1's copy, not k1
        bool copies2;
    };
    const Copy copies[] = {{{"lnk", "k1", "k2"}, true, true},
                           {{}, true, true},
                           {{"lnk", "k2"}, false, true},
                           {{"k1", "lnk"}, true, false},
                           {{"lnk"}, false, false}};
    for (const Copy& c : copies)
        for (const int linkAt : {0, 1, 2})
            for (const bool dropHistory : {false, true})
            {
                std::string what;
                for (const char* name : c.selected)
                    what += std::string(name) + " ";
                SCOPED_TRACE((c.selected.empty() ? std::string("the pane") : what) + ", link at " +
                             std::to_string(linkAt) + (dropHistory ? ", history dropped" : ""));
                load(linkAt);
                if (c.selected.empty())
                    vm->selectControl(find("box"), true);
                for (const char* name : c.selected)
                    vm->selectControl(find(name), true);
                copySelection();
                const std::string link = copyOf("lnk");
                const std::string to1 = c.copies1 ? copyOf("k1") : "k1";
                const std::string to2 = c.copies2 ? copyOf("k2") : "k2";
                ASSERT_FALSE(link.empty() || to1.empty() || to2.empty());
                std::string saved;
                vm->writeSetup(saved);
                for (const auto& [from, k, to] :
                     {std::tuple{std::string("lnk"), 1, std::string("k1")},
                      {"lnk", 2, "k2"},
                      {link, 1, to1},
                      {link, 2, to2}})
                    EXPECT_NE(saved.find(line(from, k, to)), std::string::npos) << saved;
                expectWrittenAgain(saved);
                vm->undo();
                vm->redo();
                std::string again;
                vm->writeSetup(again);
                EXPECT_EQ(again, saved) << "after an undo and a redo";
                vm->undo();
                if (dropHistory)
                    vm->flushUndoHistory();
                else
                {
                    vm->redo();
                    EXPECT_EQ(linksOf(link), std::pair(to1, to2));
                }
                EXPECT_EQ(linksOf("lnk"), std::pair(std::string("k1"), std::string("k2")));
            }
}

// A copy left selected from a former copy is an original of the next: the
// link's copy left selected and copied again with k1 keeps linking k1 and k2
// while its own copy links k1's copy; k1's copy left selected and copied
// again with the link is no knob the link links, so the link's copy links
// k1 and k2.
TEST_F(LinkedKnobCopies, ACopyLeftSelectedIsAnOriginalOfTheNextCopy)
{
    for (const char* copiedFirst : {"lnk", "k1"})
    {
        SCOPED_TRACE(std::string(copiedFirst) + " copied first");
        load();
        vm->selectControl(find(copiedFirst), true);
        copySelection();
        const std::string first = copyOf(copiedFirst);
        ASSERT_FALSE(first.empty());
        const bool linkFirst = std::strcmp(copiedFirst, "lnk") == 0;
        vm->selectControl(find(linkFirst ? "k1" : "lnk"), true);
        ASSERT_TRUE(vm->getFirstSelected() && vm->getFirstSelected()->getNextSelected());
        copySelection();
        const std::string k1Copy = copyOf("k1");
        if (linkFirst)
        {
            EXPECT_EQ(linksOf(first), std::pair(std::string("k1"), std::string("k2")));
            EXPECT_EQ(linksOf(copyOf(first)), std::pair(k1Copy, std::string("k2")));
        }
        else
            EXPECT_EQ(linksOf(copyOf("lnk")), std::pair(std::string("k1"), std::string("k2")));
    }
}
