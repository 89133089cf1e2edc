// The curve, envelope and EQ editors as a skin designer places them and a
// musician then uses them over the product's engine: inspector values away
// from their defaults survive a save, a read and a copy; linked pairs copied
// together link their copies; degenerate bounds draw and take the mouse
// without sending the host values outside 0 to 1; controls that change no
// parameter begin no host gesture; the EQ views' menu entries are undone,
// and keys typed into them change nothing.
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/Controls/AM_View_MultiOrder.h"
#include "AM_View/Controls/ControlSweepRig.h"
#include "AM_View/TestContext.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{

const char* const kTypes[] = {"MultiStage", "MultiPoint",     "MultiOrder",     "SegmentEnvelope",
                              "DataGraph",  "MultiDataGraph", "SplineWave",     "UnoSplineWave",
                              "EQ6_View",   "EQView",         "GenericEQ_View", "SplineEQ_View"};
using qxr_test::kDegenerateBounds;
using qxr_test::ownLines;

class SweepCurves : public qxr_test::ControlSweepRig
{
};

TEST_F(SweepCurves, EveryPropertySetInTheInspectorSurvivesASaveAndARead)
{
    for (const char* type : kTypes)
        expectSurvivesASaveAndARead(type);
}

TEST_F(SweepCurves, AControlCopiedInTheSkinEditorWritesWhatTheOriginalWrites)
{
    for (const char* type : kTypes)
        expectACopyWritesWhatTheOriginalWrites(type);
}

// A control linked to another (a wave order control to its multipoint
// editor, a segment envelope to its magnifier, a graphic stack editor to its
// node view) copied together with it, in either order of the copy, as a
// selection or inside a copied pane, makes a pair of its own; the originals
// keep their link, and the pair survives a save and a read, an undo and a
// redo, and a history dropped after the undo.
TEST_F(SweepCurves, ALinkedPairCopiedTogetherLinksTheCopies)
{
    struct Link
    {
        const char* servedType;
        const char* linkerType;
        const char* property;
        const char* id;
    };
    const Link links[] = {{"MultiPoint", "MultiOrder", "clientmultipoint", "1"},
                          {"SegmentEnvelope", "SegmentEnvelope", "magnifier", "0"},
                          {"NodeView", "GraphicControl", "clientNodeView", "1"}};
    for (const Link& link : links)
        for (const bool servedFirst : {true, false})
            for (const bool wholePane : {false, true})
            {
                SCOPED_TRACE(std::string(link.linkerType) + " to " + link.servedType +
                             (servedFirst ? ", served first" : ", linker first") +
                             (wholePane ? ", inside a copied pane" : ", both selected"));
                qxr_test::Editor& editor = open();
                AM_ViewMan& vm = *editor.viewMan;
                vm.setUpTopControl({0, 0, 1200, 600});
                const std::string served = std::string("CONTROL type='") + link.servedType +
                                           "' name='served' bounds='10 40 200 100' parent='box'\n";
                const std::string linker = std::string("CONTROL type='") + link.linkerType +
                                           "' name='linker' bounds='10 10 200 26' parent='box'\n";
                const std::string skin =
                    "CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'\n"
                    "CONTROL type='Pane' name='box' bounds='0 0 300 200' parent='Main'\n" +
                    (servedFirst ? served + linker : linker + served) +
                    "PROPERTY control='linker' name='" + link.property +
                    "' id='1' value='served'\n";
                vm.parseSetup(skin.c_str(), static_cast<int32_t>(skin.size()), true);
                vm.getEditRoot()->showForLayer(true, kAllLayers, false);
                vm.setEditMode(true);
                const auto find = [&](const char* name)
                { return dynamic_cast<AM_ViewControl*>(vm.getEditRoot()->findDescendant(name)); };
                const auto line = [&](const char* from, const char* to)
                {
                    return std::string("PROPERTY control='") + from + "' name='" + link.property +
                           "' id='" + link.id + "' value='" + to + "'";
                };
                std::string before;
                vm.writeSetup(before);
                ASSERT_NE(before.find(line("linker", "served")), std::string::npos) << before;
                if (wholePane)
                    vm.selectControl(find("box"), true);
                else
                    for (const char* name :
                         {servedFirst ? "served" : "linker", servedFirst ? "linker" : "served"})
                        vm.selectControl(find(name), true);
                ASSERT_NE(vm.getFirstSelected(), nullptr);
                ASSERT_NE(vm.getFirstSelected()->clone(false, nullptr, 0, 250), nullptr);
                vm.rebuildSelection(nullptr, false);
                AM_ViewControl_CloneUndo::recordSelection(vm, "clone control");
                vm.endUndo();
                std::string servedCopy, linkerCopy;
                forEachViewControl(vm.getRootPane(),
                                   [&](AM_ViewControl* made)
                                   {
                                       if (made->getPrototype() == find("served"))
                                           servedCopy = made->getName();
                                       if (made->getPrototype() == find("linker"))
                                           linkerCopy = made->getName();
                                   });
                ASSERT_FALSE(servedCopy.empty() || linkerCopy.empty());
                std::string saved;
                vm.writeSetup(saved);
                EXPECT_NE(saved.find(line("linker", "served")), std::string::npos)
                    << "the originals keep their link\n"
                    << saved;
                EXPECT_NE(saved.find(line(linkerCopy.c_str(), servedCopy.c_str())),
                          std::string::npos)
                    << saved;
                expectWrittenAgain(saved);
                // The copy undone and done again keeps its pair; undone and
                // the history dropped, the copies go and the originals stay.
                vm.undo();
                vm.redo();
                std::string again;
                vm.writeSetup(again);
                EXPECT_EQ(again, saved);
                vm.undo();
                vm.flushUndoHistory();
                std::string after;
                vm.writeSetup(after);
                // The running count of objects made goes on.
                const auto controls = [](const std::string& text)
                { return text.substr(0, text.find("\nV_PROPERTY name='ObjectInstance'")); };
                EXPECT_EQ(controls(after), controls(before));
            }
}

// A linker copied alone and left selected, then copied again with the
// control its source serves: the first copy, a source of the second clone,
// takes no link to that control's copy, and neither does its own copy; the
// controls copied from keep their links.
TEST_F(SweepCurves, ACopyLeftSelectedIsNoCopyOfTheNextClone)
{
    const std::pair<const char*, const char*> links[] = {{"MultiPoint", "MultiOrder"},
                                                         {"SegmentEnvelope", "SegmentEnvelope"},
                                                         {"NodeView", "GraphicControl"}};
    const char* const properties[] = {"clientmultipoint", "magnifier", "clientNodeView"};
    for (size_t i = 0; i < std::size(links); ++i)
    {
        const auto& [servedType, linkerType] = links[i];
        SCOPED_TRACE(linkerType);
        qxr_test::Editor& editor = open();
        AM_ViewMan& vm = *editor.viewMan;
        vm.setUpTopControl({0, 0, 1200, 600});
        const std::string skin =
            std::string("CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'\n") +
            "CONTROL type='" + servedType +
            "' name='served' bounds='10 40 200 100' parent='Main'\n" + "CONTROL type='" +
            linkerType + "' name='linker' bounds='10 10 200 26' parent='Main'\n" +
            "PROPERTY control='linker' name='" + properties[i] + "' id='1' value='served'\n";
        vm.parseSetup(skin.c_str(), static_cast<int32_t>(skin.size()), true);
        vm.getEditRoot()->showForLayer(true, kAllLayers, false);
        vm.setEditMode(true);
        const auto find = [&](const char* name)
        { return dynamic_cast<AM_ViewControl*>(vm.getEditRoot()->findDescendant(name)); };
        vm.selectControl(find("linker"), true);
        ASSERT_NE(vm.getFirstSelected()->clone(false, nullptr, 0, 250), nullptr);
        vm.rebuildSelection(nullptr, false);
        vm.selectControl(find("served"), true);
        ASSERT_TRUE(vm.getFirstSelected() && vm.getFirstSelected()->getNextSelected());
        ASSERT_NE(vm.getFirstSelected()->clone(false, nullptr, 0, 250), nullptr);
        std::string saved;
        vm.writeSetup(saved);
        size_t lines = 0;
        for (size_t at = saved.find(std::string("name='") + properties[i] + "'");
             at != std::string::npos;
             at = saved.find(std::string("name='") + properties[i] + "'", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << saved;
    }
}

// Bound to the engine's parameters where a port takes a float, every type
// draws, resizes and takes presses, drags, double clicks and wheel notches
// at degenerate sizes, and the host hears no value outside 0 to 1.
TEST_F(SweepCurves, DegenerateSizesDrawResizeAndTakePresses)
{
    std::vector<ParamInfo*> floats;
    for (int32_t i = 0; i < 4000 && floats.size() < 60; ++i)
        if (ParamInfo* p = provider().getParamInfo(i, false);
            p && (p->type & 0xFF) == AM_ParamType::kFloat && p->maxValue > p->minValue &&
            (p->flags & AM_ParamFlag::kPublished) != 0)
            floats.push_back(p);
    ASSERT_FALSE(floats.empty());
    size_t heard = 0;
    for (const char* type : kTypes)
        for (const char* bounds : kDegenerateBounds)
        {
            SCOPED_TRACE(std::string(type) + " " + bounds);
            AM_ViewControl* c = placeShown(type, bounds);
            ASSERT_NE(c, nullptr);
            for (int32_t i = 0; i < c->getPortCount(); ++i)
            {
                const AM_ViewPortDefinition* port = c->getPortDefinition(i);
                bool takesFloats = false;
                for (int32_t k = 0; port && k < port->typeCount; ++k)
                    takesFloats = takesFloats || port->types[k] == AM_ParamType::kFloat;
                if (takesFloats)
                    c->connectParameterPort(i, floats[static_cast<size_t>(i) % floats.size()]);
            }
            host.performed.clear();
            qxr_test::TestContext target(200, 160);
            c->draw(&target);
            for (const AM_Point at : {AM_Point{11, 11}, AM_Point{6, 300}, AM_Point{45, 45}})
                for (const uint32_t modifiers : {0u, 1u, 4u, 8u})
                {
                    press(at, modifiers);
                    dragTo({at.x + 30, at.y - 20});
                    dragTo({at.x - 300, at.y + 900});
                    release({at.x - 300, at.y + 900});
                    c->mouseDoubleClick(at, modifiers);
                }
            c->mouseWheel(3, 0);
            c->mouseWheel(-3, 4);
            c->timer();
            c->setRectDirect(*c->getRect());
            c->draw(&target);
            for (const double v : host.performed)
                EXPECT_TRUE(v >= 0.0 && v <= 1.0) << v;
            heard += host.performed.size();
            for (int32_t i = 0; i < c->getPortCount(); ++i)
                c->connectParameterPort(i, nullptr);
        }
    EXPECT_GT(heard, 0u) << "the presses reached the engine";
}

// The wave order control and the two spline wave editors change none of
// the parameters their ports are bound to: a press, a drag or a click anywhere
// over them begins no host gesture of those parameters (in a touch mode the
// host would write automation of parameters nobody changed).
TEST_F(SweepCurves, ControlsThatChangeNoParameterBeginNoHostGesture)
{
    // The engine's parameters, those the host automates first.
    std::vector<ParamInfo*> parameters;
    for (int32_t i = 0; i < 4000; ++i)
        if (ParamInfo* p = provider().getParamInfo(i, false))
            parameters.push_back(p);
    std::stable_partition(parameters.begin(), parameters.end(),
                          [](const ParamInfo* p)
                          { return (p->flags & AM_ParamFlag::kPublished) != 0; });
    for (const char* type : {"MultiOrder", "SplineWave", "UnoSplineWave"})
    {
        SCOPED_TRACE(type);
        AM_ViewControl* c = placeShown(type, "0 0 240 64");
        ASSERT_NE(c, nullptr);
        // Each port bound to a parameter of a type it takes, a published one
        // where there is one.
        std::vector<ParamInfo*> bound;
        bool anyPublished = false;
        for (int32_t i = 0; i < c->getPortCount(); ++i)
        {
            const AM_ViewPortDefinition* port = c->getPortDefinition(i);
            const auto fits = std::find_if(
                parameters.begin(), parameters.end(),
                [&](const ParamInfo* p) {
                    return port->accepts(p->type) && std::count(bound.begin(), bound.end(), p) == 0;
                });
            ASSERT_NE(fits, parameters.end()) << "port " << i;
            bound.push_back(*fits);
            c->connectParameterPort(i, *fits);
            ASSERT_EQ(c->getPort(i)->parameter, *fits) << "port " << i;
            anyPublished = anyPublished || ((*fits)->flags & AM_ParamFlag::kPublished) != 0;
        }
        ASSERT_TRUE(anyPublished);
        host.calls.clear();
        for (float x = 5; x < 240; x += 40)
            for (const uint32_t modifiers : {0u, 1u, 4u, 8u})
            {
                press({x, 30}, modifiers);
                dragTo({x + 20, 40});
                release({x + 20, 40});
            }
        EXPECT_EQ(host.calls, std::vector<std::string>{});
    }
}

// The EQ views' menus over the product's engine: each entry that changes
// values, chosen from a right click as a musician does, is one step that
// undo takes back to the values before and redo gives again.
TEST_F(SweepCurves, EachMenuEntryOfTheEQViewsIsUndoneAndRedone)
{
    struct View
    {
        const char* type;
        int32_t editPorts;
    };
    const View views[] = {{"EQ6_View", 19}, {"EQView", 13}, {"GenericEQ_View", 25}};
    std::vector<const ParamInfo*> floats;
    for (int32_t i = 0; i < 4000 && floats.size() < 25; ++i)
        if (const ParamInfo* p = provider().getParamInfo(i, false);
            p && (p->type & 0xFF) == AM_ParamType::kFloat && p->maxValue > p->minValue)
            floats.push_back(p);
    ASSERT_EQ(floats.size(), 25u);
    const auto value = [&](const ParamInfo* p)
    { return engine->getParameterValue(static_cast<int32_t>(p->ParamID), false); };
    for (const View& view : views)
        for (const char* entry : {"Paste", "Clear"})
        {
            SCOPED_TRACE(std::string(view.type) + " " + entry);
            AM_ViewControl* c = placeShown(view.type, "0 0 221 117");
            ASSERT_NE(c, nullptr);
            std::vector<float> before;
            for (int32_t i = 0; i < view.editPorts; ++i)
            {
                const ParamInfo* p = floats[static_cast<size_t>(i)];
                c->connectParameterPort(i, const_cast<ParamInfo*>(p));
                const float v = p->minValue + (p->maxValue - p->minValue) * 0.3f;
                provider().view_setParameter(static_cast<int32_t>(p->ParamID), &v);
                before.push_back(value(p));
            }
            // The paste buffer holds other values: those of the engine
            // moved on by a tenth of each range.
            menus().choices.emplace_back("Copy");
            press({100, 10}, 2);
            release({100, 10});
            for (int32_t i = 0; i < view.editPorts; ++i)
            {
                const ParamInfo* p = floats[static_cast<size_t>(i)];
                const float v = p->minValue + (p->maxValue - p->minValue) * 0.5f;
                provider().view_setParameter(static_cast<int32_t>(p->ParamID), &v);
                before[static_cast<size_t>(i)] = value(p);
            }
            menus().choices.emplace_back(entry);
            press({100, 10}, 2);
            release({100, 10});
            std::vector<float> after;
            for (int32_t i = 0; i < view.editPorts; ++i)
                after.push_back(value(floats[static_cast<size_t>(i)]));
            ASSERT_NE(after, before) << "the entry changed values";
            viewMan().undo();
            for (int32_t i = 0; i < view.editPorts; ++i)
                EXPECT_EQ(value(floats[static_cast<size_t>(i)]), before[static_cast<size_t>(i)])
                    << "undo, port " << i;
            viewMan().redo();
            for (int32_t i = 0; i < view.editPorts; ++i)
                EXPECT_EQ(value(floats[static_cast<size_t>(i)]), after[static_cast<size_t>(i)])
                    << "redo, port " << i;
            c->connectParameterPort(0, nullptr);
            for (int32_t i = 0; i < view.editPorts; ++i)
                c->connectParameterPort(i, nullptr);
        }
}

// Keys typed after a click on an EQ view (a number and Enter, a '+') change
// no parameter: the view shows several bands and has no one value to type
// into. (The typed value went to the view's first port, the first band's
// frequency, whichever band the click was on.)
TEST_F(SweepCurves, KeysTypedIntoAnEQViewChangeNoParameter)
{
    std::vector<ParamInfo*> floats;
    for (int32_t i = 0; i < 4000 && floats.size() < 25; ++i)
        if (ParamInfo* p = provider().getParamInfo(i, false);
            p && (p->type & 0xFF) == AM_ParamType::kFloat && p->maxValue > p->minValue + 10.0f)
            floats.push_back(p);
    ASSERT_EQ(floats.size(), 25u);
    const auto values = [&]
    {
        std::vector<float> list;
        for (const ParamInfo* p : floats)
            list.push_back(engine->getParameterValue(static_cast<int32_t>(p->ParamID), false));
        return list;
    };
    viewMan().setKeyControlEnabled(true);
    for (const char* type : {"EQ6_View", "EQView", "GenericEQ_View", "SplineEQ_View"})
    {
        SCOPED_TRACE(type);
        AM_ViewControl* c = placeShown(type, "0 0 221 117");
        ASSERT_NE(c, nullptr);
        for (int32_t i = 0; i < c->getPortCount() && i < 25; ++i)
        {
            ParamInfo* p = floats[static_cast<size_t>(i)];
            c->connectParameterPort(i, p);
            const float v = p->minValue + (p->maxValue - p->minValue) * 0.7f;
            provider().view_setParameter(static_cast<int32_t>(p->ParamID), &v);
        }
        const std::vector<float> before = values();
        press({150, 100}, 0);
        release({150, 100});
        ASSERT_EQ(viewMan().getCurrentControl(), c);
        // The keys as the editor's window hands them over (the rig's view
        // manager keeps them from the controls).
        for (const int32_t key : {int32_t{'5'}, AM_ProgramKey::kKeyReturn, int32_t{'+'}})
            viewMan().AM_ViewMan::handleKeyEvent(key, 0);
        EXPECT_EQ(values(), before);
        EXPECT_FALSE(c->acceptsKeyControl()) << "the arrow keys pass it by";
        for (int32_t i = 0; i < c->getPortCount(); ++i)
            c->connectParameterPort(i, nullptr);
    }
}

// The linking entries of the skin editor's menu, chosen from a right click
// in edit mode, are one step each: undo gives back the link before (the
// wave order control's editor, the segment envelope's magnifier, and the
// envelope the chosen magnifier served), redo the new one.
TEST_F(SweepCurves, ALinkChosenInTheSkinEditorsMenuIsUndoneAndRedone)
{
    struct Link
    {
        const char* servedType;
        const char* linkerType;
        const char* property;
        const char* pane;
    };
    const Link links[] = {{"MultiPoint", "MultiOrder", "clientmultipoint", "orders"},
                          {"SegmentEnvelope", "SegmentEnvelope", "magnifier", "envelopes"}};
    for (const Link& link : links)
    {
        SCOPED_TRACE(link.linkerType);
        const std::string pane = link.pane;
        const auto line = [&](const char* type, const char* name, const char* y)
        {
            return std::string("CONTROL type='") + type + "' name='" + pane + name +
                   "' bounds='0 " + y + " 200 60' parent='" + pane + "'\n";
        };
        parse("CONTROL type='Pane' name='" + pane + "' bounds='0 0 600 400' parent='root'\n" +
              line(link.linkerType, "linker", "0") + line(link.servedType, "first", "100") +
              line(link.servedType, "second", "200") + "PROPERTY control='" + pane +
              "linker' name='" + link.property + "' id='1' value='" + pane + "first'\n");
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
        viewMan().setEditMode(true);
        const std::string before = written();
        ASSERT_NE(before.find("name='" + std::string(link.property) + "'"), std::string::npos)
            << before;
        menus().choices.push_back(pane + "second");
        press({100, 20}, 2);
        release({100, 20});
        const std::string after = written();
        ASSERT_NE(after.find("' value='" + pane + "second'"), std::string::npos)
            << "the choice linked the second\n"
            << after;
        viewMan().undo();
        EXPECT_EQ(written(), before) << "undo";
        viewMan().redo();
        EXPECT_EQ(written(), after) << "redo";
        control(pane.c_str())->deleteControl();
        viewMan().endUndo();
    }
}

// A control whose linked partner (the wave order control's editor, the
// segment envelope's magnifier) is deleted in the skin editor names it no
// more in the saved skin; undoing the deletion brings the line back.
TEST_F(SweepCurves, ALinkToADeletedControlIsNotSaved)
{
    struct Link
    {
        const char* servedType;
        const char* linkerType;
        const char* property;
        const char* pane;
    };
    const Link links[] = {{"MultiPoint", "MultiOrder", "clientmultipoint", "orders"},
                          {"SegmentEnvelope", "SegmentEnvelope", "magnifier", "envelopes"}};
    for (const Link& link : links)
    {
        SCOPED_TRACE(link.linkerType);
        const std::string pane = link.pane;
        parse("CONTROL type='Pane' name='" + pane + "' bounds='0 0 600 400' parent='root'\n" +
              "CONTROL type='" + link.linkerType + "' name='" + pane +
              "linker' bounds='0 0 200 60' parent='" + pane + "'\n" + "CONTROL type='" +
              link.servedType + "' name='" + pane + "served' bounds='0 100 200 60' parent='" +
              pane + "'\n" + "PROPERTY control='" + pane + "linker' name='" + link.property +
              "' id='1' value='" + pane + "served'\n");
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
        viewMan().setEditMode(true);
        const std::string named = "' value='" + pane + "served'";
        ASSERT_NE(written().find(named), std::string::npos);
        control((pane + "served").c_str())->deleteControl();
        viewMan().endUndo();
        const std::string saved = written();
        EXPECT_EQ(saved.find(named), std::string::npos) << saved;
        expectWrittenAgain(saved);
        viewMan().undo();
        EXPECT_NE(written().find(named), std::string::npos) << "the deletion undone";
    }
}

// At editor scales of 70 % and 200 %, a press at the place a wave order
// box is drawn (in window pixels) selects that wave.
TEST_F(SweepCurves, APressAtTheDrawnPlaceReachesItAtOtherScales)
{
    for (const float scale : {0.7f, 2.0f})
    {
        SCOPED_TRACE(scale);
        auto* order = dynamic_cast<AM_View_MultiOrder*>(placeShown("MultiOrder", "20 30 216 16"));
        ASSERT_NE(order, nullptr);
        viewMan().setScale(scale);
        for (int32_t k = 0; k < 60; ++k)
            order->timer();
        for (const int32_t w : {2, 9, 15})
        {
            const AM_Rect& box = order->getBox(w);
            const AM_Point drawn{(box.x + box.w / 2) * scale, (box.y + box.h / 2) * scale};
            press(drawn);
            release(drawn);
            EXPECT_EQ(order->getSelectedWave(), w);
        }
        viewMan().setScale(1.0f);
    }
}

// Every entry of every menu a right click opens in play mode, at a few
// places over each type, chosen in turn on a fresh control: no sanitizer
// report, and the control still draws.
TEST_F(SweepCurves, EveryPlayMenuEntryRuns)
{
    const AM_Point places[] = {{10, 10}, {60, 40}, {120, 80}, {200, 120}};
    for (const char* type : kTypes)
        for (const AM_Point at : places)
        {
            AM_ViewControl* probe = placeShown(type, "0 0 240 160");
            ASSERT_NE(probe, nullptr);
            menus().menus.clear();
            press(at, 2);
            release(at);
            if (menus().menus.empty())
                continue;
            const qxr_test::MenuViewMan::Shown shown = menus().lastMenu();
            for (size_t i = 1; i < shown.texts.size(); ++i)
            {
                const AM_MenuEntry& e = shown.entries[i];
                if (shown.texts[i].empty() ||
                    (e.flags & (AM_MenuEntry::kSubMenu | AM_MenuEntry::kSeparator)) != 0)
                    continue;
                SCOPED_TRACE(std::string(type) + " at " + std::to_string(at.x) + " \"" +
                             shown.texts[i] + "\"");
                AM_ViewControl* c = placeShown(type, "0 0 240 160");
                ASSERT_NE(c, nullptr);
                menus().choices.push_back(shown.texts[i]);
                press(at, 2);
                release(at);
                menus().choices.clear();
                c->timer();
                qxr_test::TestContext target(240, 160);
                c->draw(&target);
                press({at.x + 5, at.y + 5});
                dragTo({at.x + 25, at.y - 15});
                release({at.x + 25, at.y - 15});
                c->draw(&target);
            }
        }
}

} // namespace
