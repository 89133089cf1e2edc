// A skin editor over the real controls, for sweeps over control types: a
// control of a type placed in a pane of its own, inspector values away from
// their defaults, degenerate bounds, and a skin written, read into a fresh
// editor and written again.
#pragma once

#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/SkinEditorRig.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qxr_test
{

// Bounds a control may get in the skin editor: empty, one pixel, negative,
// huge and thin.
inline const char* const kDegenerateBounds[] = {"10 10 0 0", "10 10 1 1", "50 50 -20 -7",
                                                "0 0 40000 30000", "5 5 2 300"};

using Descriptors = std::array<AM_View_Property, iView_PropertyInterface::kMaxDescriptors>;

// A text for the descriptor's value away from its default and inside its
// range, on its step.
inline std::string awayFromDefault(const AM_View_Property& d)
{
    char text[64] = {};
    switch (d.type)
    {
        case AM_PropertyType::kFloat:
        {
            const float step = d.resolution > 0.0f ? d.resolution : 1.0f;
            float v = d.minimum + std::round((d.maximum - d.minimum) * 0.37f / step) * step;
            if (v == d.defaultValue)
                v = d.maximum;
            std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
            break;
        }
        case AM_PropertyType::kInteger:
        {
            int v = static_cast<int>(d.maximum);
            if (static_cast<float>(v) == d.defaultValue)
                v = static_cast<int>(d.minimum);
            if (d.names && d.names[v][0])
                std::snprintf(text, sizeof text, "%s", d.names[v]);
            else
                std::snprintf(text, sizeof text, "%d", v);
            break;
        }
        case AM_PropertyType::kText:
            std::snprintf(text, sizeof text, "%s", "Note 7");
            break;
        default:
            std::snprintf(text, sizeof text, "%s", d.defaultValue == 1.0f ? "NO" : "YES");
            break;
    }
    return text;
}

// The lines a control writes of itself after its CONTROL line, with its name
// (and its prototype line) taken out: what a copy must write too.
inline std::string ownLines(AM_ViewControl& c)
{
    std::string text;
    c.outputControl(&text);
    c.outputProperties(&text);
    text.erase(0, text.find("\nPROPERTY"));
    const std::string name = std::string("'") + c.getName() + "'";
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name))
        text.replace(at, name.size(), "'X'");
    const size_t prototype = text.find("\nPROPERTY control='X' name='prototype'");
    if (prototype != std::string::npos)
        text.erase(prototype, text.find('\n', prototype + 1) - prototype);
    return text;
}

// Every inspector property of the control set to a value away from its
// default, as the skin reader hands it over.
inline void setAwayFromDefaults(AM_ViewControl& c)
{
    Descriptors list;
    const int32_t count = c.getPropertyDescriptors(list.data());
    for (int32_t i = 0; i < count; ++i)
        c.setProperty(list[static_cast<size_t>(i)].name, 0,
                      awayFromDefault(list[static_cast<size_t>(i)]).c_str());
}

// What a sweep sets beyond the inspector's values (the options only a
// script sets), or nothing.
using MoreSettings = std::function<void(AM_ViewControl&)>;

class ControlSweepRig : public SkinEditorRig
{
protected:
    void SetUp() override
    {
        AM_View_Controls::install();
        SkinEditorRig::SetUp();
    }
    // A new control of the type in the pane "Main", named apart from every
    // earlier one.
    AM_ViewControl* place(const char* type, const char* bounds)
    {
        const std::string name = "c" + std::to_string(++placed);
        parse(std::string("CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'\n") +
              "CONTROL type='" + type + "' name='" + name + "' bounds='" + bounds +
              "' parent='Main'\n");
        AM_ViewControl* made = control(name.c_str());
        EXPECT_TRUE(made && std::strcmp(made->getTypeName(), type) == 0) << type;
        return made;
    }
    // A control placed as place does, shown on every layer and out of edit
    // mode, as a user meets it.
    AM_ViewControl* placeShown(const char* type, const char* bounds)
    {
        AM_ViewControl* made = place(type, bounds);
        if (!made)
            return nullptr;
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
        made->setEditMode(false);
        return made;
    }
    // A fresh editor that has read the skin.
    Editor& readInto(const std::string& skin)
    {
        Editor& fresh = open();
        fresh.viewMan->setUpTopControl({0, 0, 1200, 600});
        fresh.viewMan->parseSetup(skin.c_str(), static_cast<int32_t>(skin.size()), true);
        return fresh;
    }
    // What a fresh editor writes after it read the skin: the skin itself.
    void expectWrittenAgain(const std::string& skin)
    {
        std::string again;
        readInto(skin).viewMan->writeSetup(again);
        EXPECT_EQ(again, skin);
    }
    // A skin of one control of the type, every inspector value away from its
    // default and the further settings made, written by one editor and read
    // into a fresh one: that one writes it again unchanged.
    void expectSurvivesASaveAndARead(const char* type, const MoreSettings& more = nullptr)
    {
        SCOPED_TRACE(type);
        Editor& first = open();
        first.viewMan->setUpTopControl({0, 0, 1200, 600});
        const std::string skin =
            std::string("CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'\n") +
            "CONTROL type='" + type + "' name='c' bounds='10 10 120 80' parent='Main'\n";
        first.viewMan->parseSetup(skin.c_str(), static_cast<int32_t>(skin.size()), true);
        auto* made =
            dynamic_cast<AM_ViewControl*>(first.viewMan->getEditRoot()->findDescendant("c"));
        ASSERT_NE(made, nullptr);
        setAwayFromDefaults(*made);
        if (more)
            more(*made);
        std::string saved;
        first.viewMan->writeSetup(saved);
        expectWrittenAgain(saved);
    }
    // For each property of the type but those named in `derived` (values
    // the control works out itself): a control of the type with that
    // property set to its descriptor's default, as the inspector sets it,
    // written by one editor and read into a fresh one holds the default
    // there too.
    void expectEveryDefaultSetInTheInspectorComesBack(const char* type,
                                                      const std::vector<std::string>& derived = {})
    {
        SCOPED_TRACE(type);
        const std::string skin =
            std::string("CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'\n") +
            "CONTROL type='" + type + "' name='c' bounds='10 10 120 80' parent='Main'\n";
        const auto placed = [&](Editor& editor)
        {
            editor.viewMan->setUpTopControl({0, 0, 1200, 600});
            editor.viewMan->parseSetup(skin.c_str(), static_cast<int32_t>(skin.size()), true);
            return dynamic_cast<AM_ViewControl*>(
                editor.viewMan->getEditRoot()->findDescendant("c"));
        };
        Descriptors list;
        AM_ViewControl* probe = placed(open());
        ASSERT_NE(probe, nullptr);
        const int32_t count = probe->getPropertyDescriptors(list.data());
        int checked = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            const std::string name = list[static_cast<size_t>(i)].name;
            const int32_t kind = list[static_cast<size_t>(i)].type;
            if (kind == AM_PropertyType::kText ||
                std::find(derived.begin(), derived.end(), name) != derived.end())
                continue;
            SCOPED_TRACE(name);
            AM_ViewControl* c = placed(open());
            ASSERT_NE(c, nullptr);
            Descriptors own;
            c->getPropertyDescriptors(own.data());
            const AM_View_Property& d = own[static_cast<size_t>(i)];
            char text[64] = {};
            if (kind == AM_PropertyType::kYesNo)
                std::snprintf(text, sizeof text, "%s", d.defaultValue == 1.0f ? "YES" : "NO");
            else
                std::snprintf(text, sizeof text, "%g", static_cast<double>(d.defaultValue));
            AM_View_Property::readProperty(*c, d.name, text);
            c->propertyChanged(d.name);
            const float set = d.heldValue();
            std::string saved;
            editors.back()->viewMan->writeSetup(saved);
            AM_ViewControl* back = dynamic_cast<AM_ViewControl*>(
                readInto(saved).viewMan->getEditRoot()->findDescendant("c"));
            ASSERT_NE(back, nullptr);
            Descriptors read;
            back->getPropertyDescriptors(read.data());
            EXPECT_FLOAT_EQ(read[static_cast<size_t>(i)].heldValue(), set) << saved;
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
    // A control of the type placed, set as above, and copied in the skin
    // editor: the copy writes what the control it was made from writes (both seen through
    // the filter, when one is given).
    void expectACopyWritesWhatTheOriginalWrites(
        const char* type, const MoreSettings& more = nullptr, const char* bounds = "10 10 120 80",
        const std::function<std::string(std::string)>& filter = nullptr)
    {
        SCOPED_TRACE(type);
        AM_ViewControl* original = place(type, bounds);
        ASSERT_NE(original, nullptr);
        setAwayFromDefaults(*original);
        if (more)
            more(*original);
        AM_ViewControl* copy = original->clone(false, nullptr, 30, 0);
        ASSERT_NE(copy, nullptr);
        if (filter)
            EXPECT_EQ(filter(ownLines(*copy)), filter(ownLines(*original)));
        else
            EXPECT_EQ(ownLines(*copy), ownLines(*original));
    }
    // A wheel notch up and down at both ends of the range of the
    // parameter the control's port shows, the pointer at `at` (window
    // pixels): a notch that changes the value is one gesture and one step,
    // a notch that changes nothing (past an end) is no edit for the host
    // and no step of the history. Both kinds happen.
    void expectAWheelNotchPastAnEndIsNoEdit(AM_ViewControl& c, int32_t port, AM_Point at)
    {
        const ParamInfo* p = c.getParamInfo(port);
        ASSERT_NE(p, nullptr);
        const auto id = static_cast<int32_t>(p->ParamID);
        int changed = 0;
        int unchanged = 0;
        for (const float start : {p->minValue, p->maxValue})
            for (const float notch : {1.0f, -1.0f})
            {
                SCOPED_TRACE(std::to_string(start) + " turned " + std::to_string(notch));
                engine->setParameterValue(id, start, false);
                provider().extern_setParameter(id, &start, false);
                viewMan().timer();
                viewMan().flushUndoHistory();
                host.calls.clear();
                viewMan().handleMouseWheel(at, 0, notch);
                viewMan().handleMouseHover({at.x + 2000, at.y + 2000});
                const bool moved = engine->getParameterValue(id, false) != start;
                (moved ? changed : unchanged) += 1;
                EXPECT_EQ(host.count("beginEdit"), moved ? 1u : 0u);
                EXPECT_EQ(host.count("endEdit"), moved ? 1u : 0u);
                EXPECT_EQ(viewMan().canUndo(), moved);
            }
        EXPECT_GT(changed, 0);
        EXPECT_GT(unchanged, 0);
    }
    int placed = 0;
};

// A skin read by a fresh editor in edit mode, its controls selected and
// Ctrl-copied as the skin editor copies them, as one step of the history.
class SkinCopyRig : public ControlSweepRig
{
protected:
    void load(const std::string& skin)
    {
        vm = open().viewMan.get();
        vm->setUpTopControl({0, 0, 1200, 600});
        vm->parseSetup(skin.c_str(), static_cast<int32_t>(skin.size()), true);
        vm->getEditRoot()->showForLayer(true, kAllLayers, false);
        vm->setEditMode(true);
    }
    AM_ViewControl* find(const std::string& name)
    {
        return dynamic_cast<AM_ViewControl*>(vm->getEditRoot()->findDescendant(name.c_str()));
    }
    void copySelection()
    {
        ASSERT_NE(vm->getFirstSelected(), nullptr);
        ASSERT_NE(vm->getFirstSelected()->clone(false, nullptr, 0, 250), nullptr);
        vm->rebuildSelection(nullptr, false);
        AM_ViewControl_CloneUndo::recordSelection(*vm, "clone control");
        vm->endUndo();
    }
    // The name of the (live) copy made of the control, or "".
    std::string copyOf(const std::string& name)
    {
        std::string made;
        AM_ViewControl* original = find(name);
        forEachViewControl(vm->getRootPane(),
                           [&](AM_ViewControl* v)
                           {
                               if (original && v->getPrototype() == original &&
                                   (v->getStateFlags() & AM_ControlState::kDeleted) == 0)
                                   made = v->getName();
                           });
        return made;
    }
    std::string written()
    {
        std::string out;
        vm->writeSetup(out);
        return out;
    }
    AM_ViewMan* vm = nullptr;
};

} // namespace qxr_test
