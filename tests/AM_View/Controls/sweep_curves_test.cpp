// The curve and envelope editors as a skin designer places them and a
// musician then uses them: inspector values away from their defaults survive
// a save, a read and a copy; degenerate bounds draw and take the mouse
// without sending values outside 0 to 1.
#include "AM_View/Controls/AM_View_Controls.h"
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

// A control linked to another (a wave order control to its multipoint
// editor, a segment envelope to its magnifier) copied together with it, in
// either order of the copy, as a selection or inside a copied pane, makes a
// pair of its own; the originals keep their link, and the pair survives a
// save and a read.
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
                          {"SegmentEnvelope", "SegmentEnvelope", "magnifier", "0"}};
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
