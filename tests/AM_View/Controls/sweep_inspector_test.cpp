// The skin editor's inspector over a control of every registered type: each
// property row it fills edits that control's property as one step of the
// history, which undo and redo give back exactly, and the row shows the
// value the control holds after each.
#include "AM_View/AM_Colour.h"
#include "AM_View/Controls/AM_View_ColourView.h"
#include "AM_View/Controls/ControlSweepRig.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

class SweepInspector : public qxr_test::ControlSweepRig
{
protected:
    // The rig's inspector with colour views as its swatch rows
    // ("*i*Ctrl_Co1" on), as a skin may make them.
    void parseInspectorWithColourSwatches()
    {
        std::string script = qxr_test::kInspectorScript;
        for (size_t at = 0;
             (at = script.find("'EditMenus' name='*i*Ctrl_Co", at)) != std::string::npos;)
            script.replace(at, 11, "'ColourView'");
        parse(script, false);
    }
    // The value a property holds, as text.
    static std::string held(const AM_View_Property& d)
    {
        char text[128] = {};
        if (!d.value)
            return "";
        switch (d.type)
        {
            case AM_PropertyType::kFloat:
                std::snprintf(text, sizeof text, "%.9g",
                              static_cast<double>(*static_cast<float*>(d.value)));
                break;
            case AM_PropertyType::kInteger:
                std::snprintf(text, sizeof text, "%d", *static_cast<int32_t*>(d.value));
                break;
            case AM_PropertyType::kText:
                std::snprintf(text, sizeof text, "%s", static_cast<char*>(d.value));
                break;
            default:
                std::snprintf(text, sizeof text, "%d", *static_cast<uint8_t*>(d.value));
                break;
        }
        return text;
    }
    // A control of the type placed, in edit mode, and filled into the
    // shown inspector; null for a type read under another name (an older
    // name of a type), which is swept under its own.
    AM_ViewControl* placeInspected(const AM_ControlTypeRecord& type)
    {
        AM_ViewControl* probe = type.factory(&viewMan(), {0, 0, 10, 10});
        const bool ownName = probe && std::strcmp(probe->getTypeName(), type.name) == 0;
        delete probe;
        AM_ViewControl* c = ownName ? place(type.name, "10 10 120 80") : nullptr;
        if (!c)
            return nullptr;
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
        viewMan().setEditMode(true);
        c->fillInspector();
        return c;
    }
    // Calls visit with a control of each registered type placed and
    // inspected (placeInspected), under the type's name as the trace.
    template <class Visit>
    void forEachInspectedType(Visit&& visit)
    {
        for (const AM_ControlTypeRecord& type : AM_View_ControlsRegistrar::instance().getTypes())
        {
            if (!type.factory)
                continue;
            SCOPED_TRACE(type.name);
            if (AM_ViewControl* c = placeInspected(type))
                visit(c);
        }
    }
    // One edit through the row, as a designer makes it.
    void editThroughRow(AM_View_EditMenus& row, const AM_View_Property& d)
    {
        switch (d.type)
        {
            case AM_PropertyType::kFloat:
            case AM_PropertyType::kInteger:
                row.mouseWheel(d.type == AM_PropertyType::kInteger &&
                                       held(d) == std::to_string(static_cast<int>(d.maximum))
                                   ? -1
                                   : 1,
                               0);
                break;
            case AM_PropertyType::kText:
                row.mouseDoubleClick({}, 0);
                if (char* typed = viewMan().getTextInputBuffer())
                {
                    std::snprintf(typed, viewMan().getTextInputMaxLength(), "%s", "Zq");
                    viewMan().abortTextInput(false);
                }
                break;
            default:
                row.mouseDown({}, 0);
                break;
        }
    }
};

TEST_F(SweepInspector, EveryPropertyRowEditsOneStepThatUndoAndRedoGiveBack)
{
    parse(qxr_test::kInspectorScript, false);
    int edited = 0;
    forEachInspectedType(
        [&](AM_ViewControl* c)
        {
            qxr_test::Descriptors list;
            const int32_t count = c->getPropertyDescriptors(list.data());
            for (int32_t i = 0; i < count; ++i)
            {
                const AM_View_Property& d = list[static_cast<size_t>(i)];
                SCOPED_TRACE(d.name);
                const std::string row = "*i*CtrlProperty" + std::to_string(i);
                auto* field = dynamic_cast<AM_View_EditMenus*>(control(row.c_str()));
                ASSERT_NE(field, nullptr);
                ASSERT_EQ(field->getTargetControl(), c);
                viewMan().flushUndoHistory();
                const std::string before = held(d);
                editThroughRow(*field, d);
                const std::string after = held(d);
                if (after == before)
                    continue; // at an end, or a value the row does not step
                ++edited;
                EXPECT_TRUE(viewMan().canUndo());
                viewMan().undo();
                EXPECT_EQ(held(d), before);
                EXPECT_FALSE(viewMan().canUndo()) << "one step";
                viewMan().redo();
                EXPECT_EQ(held(d), after);
                viewMan().undo();
                field->timer();
                char shown[128] = {};
                field->formatValue(shown, sizeof shown);
                if (d.type == AM_PropertyType::kText ||
                    (d.type == AM_PropertyType::kInteger && !d.names))
                {
                    EXPECT_EQ(std::string(shown), before);
                }
            }
        });
    EXPECT_GT(edited, 50);
}

// The colour, parameter and name rows over every type: a colour or a
// parameter chosen through its row and a name typed into it are one step
// each, which undo and redo give back; the row then shows what the slot
// holds, also when the control filled before held the same.
TEST_F(SweepInspector, SlotAndNameRowsEditOneStepThatUndoAndRedoGiveBack)
{
    parse(qxr_test::kInspectorScript, false);
    const ParamInfo* porta = descriptor("VCC", "Porta");
    int colours = 0;
    int ports = 0;
    int named = 0;
    forEachInspectedType(
        [&](AM_ViewControl* c)
        {
            for (int32_t i = 0; i < c->getColourCount(); ++i)
            {
                const std::string row = "*i*CtrlColour" + std::to_string(i);
                auto* field = dynamic_cast<AM_View_EditMenus*>(control(row.c_str()));
                ASSERT_NE(field, nullptr) << row;
                viewMan().flushUndoHistory();
                AM_Colour* before = c->getColour(i);
                menus().choices.clear();
                menus().choices.push_back(
                    before && std::strcmp(before->getName(), "orange") == 0 ? "green" : "orange");
                field->mouseDown({}, 0);
                AM_Colour* after = c->getColour(i);
                if (after == before)
                    continue;
                ++colours;
                viewMan().undo();
                EXPECT_EQ(c->getColour(i), before) << row;
                EXPECT_FALSE(viewMan().canUndo()) << row;
                viewMan().redo();
                EXPECT_EQ(c->getColour(i), after) << row;
            }
            AM_ViewControl::setMenuModule(porta->moduleIndex);
            // The inspector has rows for the first 64 ports.
            for (int32_t i = 0; i < c->getPortCount() && i < 64; ++i)
            {
                const std::string row = "*i*CtrlParam" + std::to_string(i);
                auto* field = dynamic_cast<AM_View_EditMenus*>(control(row.c_str()));
                ASSERT_NE(field, nullptr) << row;
                viewMan().flushUndoHistory();
                const ParamInfo* before = c->getParamInfo(i);
                menus().choices.clear();
                menus().choices.push_back(porta->longName);
                field->mouseDown({}, 0);
                const ParamInfo* after = c->getParamInfo(i);
                if (after == before)
                    continue;
                ++ports;
                EXPECT_EQ(after, porta) << row;
                viewMan().undo();
                EXPECT_EQ(c->getParamInfo(i), before) << row;
                EXPECT_FALSE(viewMan().canUndo()) << row;
                viewMan().redo();
                EXPECT_EQ(c->getParamInfo(i), after) << row;
                field->timer();
                EXPECT_NE(std::string(field->getShownText()).find(porta->longName),
                          std::string::npos)
                    << row << " shows " << field->getShownText();
                // Let the port go again: the engine's connections are a pool.
                viewMan().undo();
            }
            auto* name = dynamic_cast<AM_View_EditMenus*>(control("*i*CtrlName"));
            ASSERT_NE(name, nullptr);
            viewMan().flushUndoHistory();
            const std::string was = c->getName();
            const std::string wanted = "renamed" + std::to_string(++named);
            name->mouseDoubleClick({}, 0);
            ASSERT_NE(viewMan().getTextInputBuffer(), nullptr);
            std::snprintf(viewMan().getTextInputBuffer(), viewMan().getTextInputMaxLength(), "%s",
                          wanted.c_str());
            viewMan().abortTextInput(false);
            EXPECT_EQ(c->getName(), wanted);
            viewMan().undo();
            EXPECT_EQ(c->getName(), was);
            EXPECT_FALSE(viewMan().canUndo());
            name->timer();
            EXPECT_EQ(std::string(name->getShownText()), was);
            viewMan().redo();
            EXPECT_EQ(c->getName(), wanted);
        });
    EXPECT_GT(colours, 20);
    EXPECT_GT(ports, 20);
}

// The inspector's swatch rows as colour views: filled with k1, each asks a
// colour for k1's slot. Once k1 is deleted, a colour made or chosen in a
// swatch reaches neither k1 kept for undo (no slot set without a step, no
// inspector filled with it again) nor, once the history lets the deletion
// go, the freed k1.
TEST_F(SweepInspector, ColourSwatchRowsLetADeletedControlGo)
{
    loadSkin(false);
    parseInspectorWithColourSwatches();
    auto* swatch = dynamic_cast<AM_View_ColourView*>(control("*i*Ctrl_Co1"));
    ASSERT_NE(swatch, nullptr);
    const auto makeColourInTheSwatch = [&]
    {
        menus().choices.clear();
        menus().choices.emplace_back("create new Colour");
        swatch->mouseDown({5, 5}, 2);
    };

    click({50, 50});
    AM_ViewControl* k1 = control("k1");
    ASSERT_EQ(swatch->getRequester(), k1);
    makeColourInTheSwatch();
    ASSERT_EQ(k1->getColour(0), swatch->getEditColour()) << "a live control takes it";

    viewMan().selectControl(nullptr, true);
    k1->deleteControl();
    viewMan().endUndo();
    AM_Colour* held = k1->getColour(0);
    makeColourInTheSwatch();
    EXPECT_EQ(k1->getColour(0), held);
    EXPECT_EQ(field("*i*CtrlName").getTargetControl(), nullptr);
    viewMan().flushUndoHistory();
    ASSERT_EQ(control("k1"), nullptr);
    makeColourInTheSwatch();
    EXPECT_EQ(field("*i*CtrlName").getTargetControl(), nullptr);
}

// A colour chosen through k1's second colour row shows in its swatch, and
// undo and redo of that step show in the swatch what the slot holds again.
TEST_F(SweepInspector, ColourSwatchRowsFollowUndoAndRedo)
{
    loadSkin(false);
    parseInspectorWithColourSwatches();
    auto* swatch = dynamic_cast<AM_View_ColourView*>(control("*i*Ctrl_Co2"));
    ASSERT_NE(swatch, nullptr);
    click({50, 50});
    AM_ViewControl* k1 = control("k1");
    ASSERT_EQ(k1->getColour(1), nullptr);
    menus().choices.push_back("orange");
    field("*i*CtrlColour1").mouseDown({}, 0);
    AM_Colour* orange = k1->getColour(1);
    ASSERT_NE(orange, nullptr);
    EXPECT_EQ(swatch->getEditColour(), orange);
    viewMan().undo();
    ASSERT_EQ(k1->getColour(1), nullptr);
    EXPECT_EQ(swatch->getEditColour(), nullptr);
    viewMan().redo();
    ASSERT_EQ(k1->getColour(1), orange);
    EXPECT_EQ(swatch->getEditColour(), orange);
}

} // namespace
