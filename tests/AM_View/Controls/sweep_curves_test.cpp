// The curve and envelope editors as a skin designer places them and a
// musician then uses them: inspector values away from their defaults survive
// a save, a read and a copy; degenerate bounds draw and take the mouse
// without sending values outside 0 to 1.
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/Controls/AM_View_MultiOrder.h"
#include "AM_View/Controls/AM_View_MultiPoint.h"
#include "AM_View/Controls/ControlSweepRig.h"
#include "AM_View/TestContext.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const char* const kTypes[] = {"MultiStage", "MultiPoint",     "MultiOrder",     "SegmentEnvelope",
                              "DataGraph",  "MultiDataGraph", "SplineWave",     "UnoSplineWave",
                              "EQ6_View",   "EQView",         "GenericEQ_View", "SplineEQ_View"};
using qxr_test::awayFromDefault;
using qxr_test::Descriptors;
using qxr_test::kDegenerateBounds;
using qxr_test::ownLines;

class SweepCurves : public qxr_test::ControlSweepRig
{
};

TEST_F(SweepCurves, EveryPropertySetInTheInspectorSurvivesASaveAndARead)
{
    for (const char* type : kTypes)
    {
        SCOPED_TRACE(type);
        qxr_test::Editor& first = open();
        first.viewMan->setUpTopControl({0, 0, 1200, 600});
        const std::string skin =
            std::string("CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'\n") +
            "CONTROL type='" + type + "' name='c' bounds='10 10 120 80' parent='Main'\n";
        first.viewMan->parseSetup(skin.c_str(), static_cast<int32_t>(skin.size()), true);
        auto* made =
            dynamic_cast<AM_ViewControl*>(first.viewMan->getEditRoot()->findDescendant("c"));
        ASSERT_NE(made, nullptr);
        Descriptors list;
        const int32_t count = made->getPropertyDescriptors(list.data());
        for (int32_t i = 0; i < count; ++i)
            made->setProperty(list[static_cast<size_t>(i)].name, 0,
                              awayFromDefault(list[static_cast<size_t>(i)]).c_str());
        std::string saved;
        first.viewMan->writeSetup(saved);
        expectWrittenAgain(saved);
    }
}

TEST_F(SweepCurves, AControlCopiedInTheSkinEditorWritesWhatTheOriginalWrites)
{
    for (const char* type : kTypes)
    {
        SCOPED_TRACE(type);
        AM_ViewControl* original = place(type, "10 10 120 80");
        ASSERT_NE(original, nullptr);
        Descriptors list;
        const int32_t count = original->getPropertyDescriptors(list.data());
        for (int32_t i = 0; i < count; ++i)
            original->setProperty(list[static_cast<size_t>(i)].name, 0,
                                  awayFromDefault(list[static_cast<size_t>(i)]).c_str());
        AM_ViewControl* copy = original->clone(false, nullptr, 30, 0);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(ownLines(*copy), ownLines(*original));
    }
}

// A wave order control and its editor copied together, in either order of
// the selection or inside a copied pane, make a pair of their own; the
// originals keep each other, and the pair survives a save and a read.
TEST_F(SweepCurves, AWaveOrderControlCopiedWithItsEditorServesTheEditorsCopy)
{
    const std::string editorLine =
        "CONTROL type='MultiPoint' name='ed' bounds='10 40 200 100' parent='box'\n";
    const std::string orderLine =
        "CONTROL type='MultiOrder' name='ord' bounds='10 10 200 16' parent='box'\n";
    for (const bool editorFirst : {true, false})
        for (const bool wholePane : {false, true})
        {
            SCOPED_TRACE(std::string(editorFirst ? "editor first" : "order control first") +
                         (wholePane ? ", inside a copied pane" : ", both selected"));
            qxr_test::Editor& editor = open();
            AM_ViewMan& vm = *editor.viewMan;
            vm.setUpTopControl({0, 0, 1200, 600});
            const std::string skin =
                "CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'\n"
                "CONTROL type='Pane' name='box' bounds='0 0 300 200' parent='Main'\n" +
                (editorFirst ? editorLine + orderLine : orderLine + editorLine) +
                "PROPERTY control='ord' name='clientmultipoint' id='1' value='ed'\n";
            vm.parseSetup(skin.c_str(), static_cast<int32_t>(skin.size()), true);
            vm.getEditRoot()->showForLayer(true, kAllLayers, false);
            vm.setEditMode(true);
            const auto find = [&](const char* name)
            { return dynamic_cast<AM_ViewControl*>(vm.getEditRoot()->findDescendant(name)); };
            auto* ed = dynamic_cast<AM_View_Multipoint*>(find("ed"));
            auto* ord = dynamic_cast<AM_View_MultiOrder*>(find("ord"));
            ASSERT_TRUE(ed && ord);
            ASSERT_EQ(ord->getClient(), ed);
            if (wholePane)
                vm.selectControl(find("box"), true);
            else
                for (const char* name : {editorFirst ? "ed" : "ord", editorFirst ? "ord" : "ed"})
                    vm.selectControl(find(name), true);
            ASSERT_NE(vm.getFirstSelected(), nullptr);
            ASSERT_NE(vm.getFirstSelected()->clone(false, nullptr, 0, 250), nullptr);
            AM_View_Multipoint* edCopy = nullptr;
            AM_View_MultiOrder* ordCopy = nullptr;
            forEachViewControl(vm.getRootPane(),
                               [&](AM_ViewControl* made)
                               {
                                   if (made->getPrototype() == ed)
                                       edCopy = dynamic_cast<AM_View_Multipoint*>(made);
                                   if (made->getPrototype() == ord)
                                       ordCopy = dynamic_cast<AM_View_MultiOrder*>(made);
                               });
            ASSERT_TRUE(edCopy && ordCopy);
            EXPECT_EQ(ordCopy->getClient(), edCopy);
            EXPECT_EQ(edCopy->getClient(), ordCopy);
            EXPECT_EQ(ord->getClient(), ed) << "the originals keep each other";
            EXPECT_EQ(ed->getClient(), ord);
            std::string saved;
            vm.writeSetup(saved);
            EXPECT_NE(saved.find(std::string("name='clientmultipoint' id='1' value='") +
                                 edCopy->getName() + "'"),
                      std::string::npos)
                << saved;
            expectWrittenAgain(saved);
        }
}

TEST_F(SweepCurves, DegenerateSizesDrawResizeAndTakePresses)
{
    for (const char* type : kTypes)
        for (const char* bounds : kDegenerateBounds)
        {
            SCOPED_TRACE(std::string(type) + " " + bounds);
            AM_ViewControl* c = placeShown(type, bounds);
            ASSERT_NE(c, nullptr);
            qxr_test::TestContext target(200, 160);
            c->draw(&target);
            for (const AM_Point at : {AM_Point{11, 11}, AM_Point{6, 300}, AM_Point{45, 45}})
                for (const uint32_t modifiers : {0u, 1u, 4u, 8u})
                {
                    c->mouseDown(at, modifiers);
                    c->mouseDrag({at.x + 30, at.y - 20}, modifiers);
                    c->mouseUp({at.x + 30, at.y - 20}, modifiers);
                    c->mouseDoubleClick(at, modifiers);
                }
            c->mouseWheel(3, 0);
            c->mouseWheel(-3, 4);
            c->timer();
            c->setRectDirect(*c->getRect());
            c->draw(&target);
        }
}

} // namespace
