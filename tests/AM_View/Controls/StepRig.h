// A step editor over a fake sequencer module ("Stps", "Run", "Num" and the
// three plain mode ports) in an editor whose menus the test answers.
#pragma once

#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/AM_View_GenericStep.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/MenuViewMan.h"

#include <cstring>
#include <vector>

namespace qxr_test
{

class StepRig : public FakeEngineRig
{
protected:
    static constexpr uint32_t kStepBlock = AM_ParamType::kStepBlock;

    void SetUp() override
    {
        FakeEngineRig::SetUp();
        AM_StepCommands::resetClipboard();
        module = provider.addModule("MMap");
        steps = id(provider.addParameter(module, "Stps", kStepBlock, 0, 512, 1));
        run = id(provider.addParameter(module, "Run", AM_ParamType::kMeter, 0, 127, 0));
        num = id(provider.addParameter(module, "Num", AM_ParamType::kInteger, 0, 17, 11));
        stepMode = id(provider.addParameter(module, "SMode", AM_ParamType::kInteger, 0, 2, 2));
        waveMode = id(provider.addParameter(module, "WMode", AM_ParamType::kInteger, 0, 1, 1));
        waveVal = id(provider.addParameter(module, "WVal", AM_ParamType::kFloat, -1, 1, 0));
        for (int32_t i = 0; i <= waveVal; ++i)
            provider.getParamInfo(i, false)->localIndex = i;
        open<MenuViewMan>();
    }
    static int32_t id(const ParamInfo& info) { return static_cast<int32_t>(info.ParamID); }
    ParamInfo* info(int32_t parameter) { return provider.getParamInfo(parameter, false); }
    MenuViewMan& menus() { return static_cast<MenuViewMan&>(*viewMan); }

    // A step editor whose plot is (5, 5, 100, 40): the centre line at y 25,
    // one value unit 20 pixels; connected to "Num" (a table index, 11 = 16
    // steps) and then "Stps", unless the test connects its own.
    AM_View_GenericStep& editor(const AM_Rect& rect = {0, 0, 110, 50}, bool connected = true)
    {
        auto& control = add<AM_View_GenericStep>(rect);
        control.setEditMode(false);
        if (connected)
        {
            connect(control, AM_View_GenericStep::kNumStepsPort, num);
            connect(control, AM_View_GenericStep::kStepsPort, steps);
        }
        return control;
    }
    void connect(AM_View_GenericStep& control, int32_t port, int32_t parameter)
    {
        control.connectParameterPort(port, info(parameter));
    }
    // The engine holds the value and tells the controls.
    void set(int32_t parameter, float v)
    {
        provider.setValue(parameter, v);
        provider.extern_setParameter(parameter, &v, false);
    }
    // The engine's block of "Stps" as floats.
    std::vector<float> block()
    {
        std::vector<float> out(128);
        std::memcpy(out.data(), provider.getValuePointer(steps), 512);
        return out;
    }
    // Gives the engine's block the values (the rest 0) and tells the
    // controls.
    void setBlock(const std::vector<float>& values)
    {
        std::vector<float> all(128, 0.0f);
        std::copy(values.begin(), values.end(), all.begin());
        std::memcpy(const_cast<void*>(provider.getValuePointer(steps)), all.data(), 512);
        provider.extern_setParameter(steps, all.data(), false);
    }
    // The point over a step (the left part of its cell) at a value, for the
    // plot of editor() with a step width of w.
    static AM_Point at(int32_t step, float value, float w = 6.0f)
    {
        return {5.0f + static_cast<float>(step) * w + 1.0f, 25.0f - 20.0f * value};
    }
    // A whole gesture through the view manager's press handling, so that
    // its undo bracket opens and closes as in the editor.
    void gesture(AM_View_GenericStep& control, std::vector<AM_Point> points, uint32_t modifiers = 0)
    {
        if (!control.beginDrag(points.front(), modifiers))
            return;
        for (size_t i = 1; i + 1 < points.size(); ++i)
            control.dragTo(points[i], modifiers);
        control.endDrag(points.back(), modifiers);
    }
    // A context click that chooses the entry with the text.
    void choose(AM_View_GenericStep& control, const char* text)
    {
        menus().choices.push_back(text);
        gesture(control, {{20, 20}}, 2);
    }
    int32_t undoCount() const
    {
        int32_t n = 0;
        for (AM_UndoObject* r = viewMan->getUndoHistory(); r; r = r->getNextRecord())
            ++n;
        return n;
    }

    int32_t module = 0;
    int32_t steps = 0;
    int32_t run = 0;
    int32_t num = 0;
    int32_t stepMode = 0;
    int32_t waveMode = 0;
    int32_t waveVal = 0;
};

} // namespace qxr_test
