// Keys typed at the control kinds the skin offers, over the product's
// engine, as a musician clicks a control and types: digits with Enter and
// '+' or '-' change port 0's parameter only on a control that edits that
// value (in play and in the skin editor's edit mode), are no edit for the
// host when they change nothing, and set no source a selector leaves out.
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/Controls/ControlSweepRig.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Kinds whose port 0 they only show, name or draw from: the wave order
// control's curve, the fader box's highlighted step, the preset lists'
// preset parameter, the control link's placeholder, the LFO shape's
// symmetry, the readouts' value and the panes' layer memory.
const char* const kKeepFirstPort[] = {"MultiOrder",  "FaderBox16", "PresetManager", "PresetSaver",
                                      "ControlLink", "LfoShape",   "ValueDisplay",  "ViewPrimitive",
                                      "Pane",        "CollPane",   "MidiLearnPane"};
// Kinds that edit port 0's value, by keys too.
const char* const kEditFirstPort[] = {"Knob", "Slider", "Rotary Switch", "Button On-Off", "XY"};

bool listed(const char* const* begin, const char* const* end, const std::string& type)
{
    return std::any_of(begin, end, [&](const char* t) { return type == t; });
}

class SweepKeys : public qxr_test::ControlSweepRig
{
protected:
    // The engine's typable parameters, published ones first.
    std::vector<ParamInfo*> typable()
    {
        std::vector<ParamInfo*> found;
        for (int32_t i = 0; i < 4000; ++i)
            if (ParamInfo* p = provider().getParamInfo(i, false))
            {
                const uint32_t type = p->type & 0xFF;
                if ((type == AM_ParamType::kFloat || type == AM_ParamType::kInteger) &&
                    (p->flags & AM_ParamFlag::kNotStored) == 0 && p->maxValue - p->minValue >= 2)
                    found.push_back(p);
            }
        std::stable_partition(found.begin(), found.end(),
                              [](const ParamInfo* p)
                              { return (p->flags & AM_ParamFlag::kPublished) != 0; });
        return found;
    }
    // A control of the kind in the pane "Main", shown and played; null for
    // a kind that makes a control of another (a rounded pane is a pane).
    AM_ViewControl* made(const std::string& kind)
    {
        const std::string name = "k" + std::to_string(++placed);
        parse("CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'\n"
              "CONTROL type='" +
              kind + "' name='" + name + "' bounds='10 10 120 80' parent='Main'\n");
        AM_ViewControl* c = control(name.c_str());
        if (!c || kind != c->getTypeName())
            return nullptr;
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
        c->setEditMode(false);
        return c;
    }
    // The first of the parameters that the control's port 0 takes, bound
    // to it and set to the middle of its range; null when it takes none.
    ParamInfo* bindFirstPort(AM_ViewControl& c, const std::vector<ParamInfo*>& parameters)
    {
        const AM_ViewPortDefinition* port = c.getPortCount() > 0 ? c.getPortDefinition(0) : nullptr;
        for (ParamInfo* p : parameters)
        {
            if (!port || !port->accepts(p->type))
                continue;
            c.connectParameterPort(0, p);
            if (c.getPort(0)->parameter != p)
                continue;
            const auto id = static_cast<int32_t>(p->ParamID);
            const float middle = std::round((p->minValue + p->maxValue) * 0.5f);
            engine->setParameterValue(id, middle, false);
            provider().extern_setParameter(id, &middle, false);
            viewMan().timer();
            return p;
        }
        return nullptr;
    }
    // The keys as the editor window hands them over (the rig's view
    // manager only records them; its base dispatches them).
    void type(std::initializer_list<int32_t> keys)
    {
        for (const int32_t key : keys)
            viewMan().AM_ViewMan::handleKeyEvent(key, 0);
    }
    // Focuses each kind, its port 0 bound, types "0", Enter and "+" twice,
    // and checks the parameter, the host and the history; editMode types in
    // the skin editor's edit mode with the control selected.
    void sweep(bool editMode)
    {
        const std::vector<ParamInfo*> parameters = typable();
        ASSERT_FALSE(parameters.empty());
        viewMan().setKeyControlEnabled(true);
        size_t kept = 0;
        size_t edited = 0;
        for (const AM_ControlTypeRecord& record : AM_View_ControlsRegistrar::instance().getTypes())
        {
            const std::string kind = record.name;
            SCOPED_TRACE(kind);
            AM_ViewControl* c = made(kind);
            if (!c)
                continue;
            ParamInfo* p = bindFirstPort(*c, parameters);
            const bool keeps = listed(std::begin(kKeepFirstPort), std::end(kKeepFirstPort), kind);
            const bool edits = listed(std::begin(kEditFirstPort), std::end(kEditFirstPort), kind);
            if (!p)
            {
                EXPECT_FALSE(keeps || edits) << "port 0 takes none of the engine's values";
                continue;
            }
            const auto id = static_cast<int32_t>(p->ParamID);
            if (editMode)
            {
                c->setEditMode(true);
                viewMan().setEditMode(true);
                viewMan().selectControl(c, true);
            }
            viewMan().setCurrentControl(c);
            if (!editMode && keeps)
            {
                EXPECT_FALSE(c->acceptsKeyControl()) << "the arrow keys pass it by";
            }
            viewMan().flushUndoHistory();
            host.calls.clear();
            const float before = engine->getParameterValue(id, false);
            type({'0', AM_ProgramKey::kKeyReturn, '+', '+', AM_ProgramKey::kKeyTab});
            const bool changed = engine->getParameterValue(id, false) != before;
            if (keeps)
            {
                EXPECT_FALSE(changed) << p->shortName;
                EXPECT_EQ(host.calls, std::vector<std::string>{});
                EXPECT_FALSE(viewMan().canUndo());
                ++kept;
            }
            if (edits && !editMode)
            {
                EXPECT_TRUE(changed) << "the keys reach a control that edits the value";
                ++edited;
            }
            if (editMode)
            {
                viewMan().selectControl(c, false);
                viewMan().setEditMode(false);
            }
            viewMan().setCurrentControl(nullptr);
            c->connectParameterPort(0, nullptr);
            c->showForLayer(false, kAllLayers, false);
        }
        EXPECT_EQ(kept, std::size(kKeepFirstPort));
        EXPECT_EQ(edited, editMode ? 0u : std::size(kEditFirstPort));
    }
};

TEST_F(SweepKeys, TypedKeysChangeTheFirstPortOnlyOfControlsThatEditIt)
{
    sweep(false);
}

// The product's developer build, with the skin editor: in play its keys
// reach the focus control by another way, and in edit mode too.
TEST_F(SweepKeys, WithTheSkinEditorTypedKeysChangeNoValueAControlDoesNotEdit)
{
    ProcessDescription descriptor;
    provider().getProductInfo(descriptor);
    descriptor.skinEditorAvailable = 1;
    viewMan().setProductDescriptor(descriptor);
    for (const bool editMode : {false, true})
    {
        SCOPED_TRACE(editMode ? "edit mode" : "play");
        sweep(editMode);
    }
}

// A key that changes nothing, '+' at the top of the range, '-' at its
// bottom or the value it has typed with Enter, is no edit: the host hears
// no gesture (which a host in a touch mode would write as automation) and
// the history gains no step. A '+' below the top is one edit and one step.
TEST_F(SweepKeys, AKeyThatChangesNothingIsNoEditForTheHost)
{
    const std::vector<ParamInfo*> parameters = typable();
    for (const char* kind : kEditFirstPort)
    {
        AM_ViewControl* c = made(kind);
        ASSERT_NE(c, nullptr) << kind;
        ParamInfo* p = bindFirstPort(*c, parameters);
        ASSERT_NE(p, nullptr) << kind;
        const auto id = static_cast<int32_t>(p->ParamID);
        struct Case
        {
            float start;
            std::string keys;
            bool changes;
        };
        const std::string top = std::to_string(static_cast<int>(p->maxValue));
        const std::string bottom = std::to_string(static_cast<int>(p->minValue));
        const Case cases[] = {{p->maxValue, "+", false},
                              {p->minValue, "-", false},
                              {p->maxValue, top + "\r", false},
                              {p->minValue, bottom + "\r", false},
                              {p->minValue, "+", true}};
        for (const Case& k : cases)
        {
            SCOPED_TRACE(std::string(kind) + " from " + std::to_string(k.start) + " typing " +
                         k.keys);
            engine->setParameterValue(id, k.start, false);
            provider().extern_setParameter(id, &k.start, false);
            viewMan().timer();
            viewMan().setCurrentControl(c);
            viewMan().flushUndoHistory();
            host.calls.clear();
            for (const char key : k.keys)
                type({key == '\r' ? AM_ProgramKey::kKeyReturn : int32_t{key}});
            type({AM_ProgramKey::kKeyTab});
            EXPECT_EQ(engine->getParameterValue(id, false) != k.start, k.changes);
            EXPECT_EQ(host.count("beginEdit"), k.changes ? 1u : 0u);
            EXPECT_EQ(host.count("performEdit"), k.changes ? 1u : 0u);
            EXPECT_EQ(viewMan().canUndo(), k.changes);
        }
        viewMan().setCurrentControl(nullptr);
    }
}

// A selector whose mask leaves out sources it cannot play: a typed number
// of such a source applies nothing, and '+' or '-' step over it to the
// next source it takes, as the wheel does.
TEST_F(SweepKeys, TypedKeysSetNoValueTheParametersMaskLeavesOut)
{
    // A masked selector with an allowed value, a left-out one after it and
    // an allowed one later.
    ParamInfo* masked = nullptr;
    int32_t below = 0;
    int32_t refused = 0;
    int32_t above = 0;
    for (int32_t i = 0; i < 4000 && !masked; ++i)
    {
        ParamInfo* p = provider().getParamInfo(i, false);
        if (!p || (p->type & 0xFF) != AM_ParamType::kInteger || !p->maskInUse ||
            (p->flags & AM_ParamFlag::kNotStored) != 0)
            continue;
        const auto top = static_cast<int32_t>(p->maxValue);
        for (int32_t v = static_cast<int32_t>(p->minValue); v < std::min(top, 9) && !masked; ++v)
            if (p->allowsValue(v) && !p->allowsValue(v + 1))
                for (int32_t next = v + 2; next <= std::min(top, 9) && !masked; ++next)
                    if (p->allowsValue(next))
                    {
                        masked = p;
                        below = v;
                        refused = v + 1;
                        above = next;
                    }
    }
    ASSERT_NE(masked, nullptr);
    const auto id = static_cast<int32_t>(masked->ParamID);
    const auto set = [&](int32_t v)
    {
        const auto value = static_cast<float>(v);
        engine->setParameterValue(id, value, false);
        provider().extern_setParameter(id, &value, false);
        viewMan().timer();
    };
    const auto now = [&] { return static_cast<int32_t>(engine->getParameterValue(id, false)); };
    for (const char* kind : {"Rotary Switch", "Button On-Off", "Radio/Buttongroup", "Display"})
    {
        SCOPED_TRACE(kind);
        AM_ViewControl* c = made(kind);
        ASSERT_NE(c, nullptr);
        c->connectParameterPort(0, masked);
        ASSERT_EQ(c->getPort(0)->parameter, masked);
        viewMan().setCurrentControl(c);
        set(below);
        type({'0' + refused, AM_ProgramKey::kKeyReturn});
        EXPECT_EQ(now(), below) << "typed " << refused;
        type({'+', AM_ProgramKey::kKeyTab});
        EXPECT_EQ(now(), above);
        type({'-', AM_ProgramKey::kKeyTab});
        EXPECT_EQ(now(), below);
        viewMan().setCurrentControl(nullptr);
    }
}

} // namespace
