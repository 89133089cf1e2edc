// The pads, step and grid editors, modulation and MIDI assignment views and
// the wire ends as a skin designer places them and a musician then uses
// them: inspector values away from their defaults survive a save, a read
// and a copy, and degenerate bounds draw and take presses without sending
// the host a value outside 0 to 1.
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/ControlSweepRig.h"
#include "AM_View/TestContext.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

const char* const kTypes[] = {"GenericStep",    "Grid",          "XY",          "MetaXY",
                              "MetaRange",      "MultiXY",       "ModAssigner", "ModulationTable",
                              "MidiAssignMenu", "MidiLearnPane", "Wire In",     "Wire Out"};
// The degenerate bounds, and a pad as wide as the travel its handles keep
// free at the ends.
const char* const kPadBounds[] = {"10 10 0 0",       "10 10 1 1", "50 50 -20 -7",
                                  "0 0 40000 30000", "5 5 2 300", "10 10 7 16"};
using qxr_test::awayFromDefault;
using qxr_test::Descriptors;
using qxr_test::ownLines;

class SweepPads : public qxr_test::ControlSweepRig
{
protected:
    // Every port of the control bound to a published float parameter of the
    // engine no earlier control took, as the skin's bindings do.
    void bind(AM_ViewControl& c)
    {
        AM_View_Interface* face = viewMan().getViewInterface();
        for (int32_t i = 0; i < c.getPortCount(); ++i)
        {
            ParamInfo* p = nullptr;
            for (int32_t tries = 0; !p && tries < 4000; ++tries)
            {
                ParamInfo* q = face->getParamInfo(next, false);
                next = q ? next + 1 : 0;
                if (q && q->type == AM_ParamType::kFloat && (q->flags & AM_ParamFlag::kPublished))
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
    int32_t next = 0;
};

TEST_F(SweepPads, EveryPropertySetInTheInspectorSurvivesASaveAndARead)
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

TEST_F(SweepPads, AControlCopiedInTheSkinEditorWritesWhatTheOriginalWrites)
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

TEST_F(SweepPads, DegenerateSizesDrawResizeAndTakePressesSendingOnlyValuesInRange)
{
    for (const char* type : kTypes)
        for (const char* bounds : kPadBounds)
        {
            const std::string what = std::string(type) + " " + bounds;
            SCOPED_TRACE(what);
            AM_ViewControl* c = placeShown(type, bounds);
            ASSERT_NE(c, nullptr);
            bind(*c);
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

} // namespace
