// The step editor over a row of plain parameters: its port table, the
// mapping of each parameter's range onto the steps, and the sends.
#include "AM_View/Controls/AM_View_ParameterSteps.h"

#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/AM_GuiObject.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{

constexpr int32_t kPortTotal =
    AM_View_ParameterSteps::kFirstStepPort + AM_View_ParameterSteps::kStepPortCount;
const uint32_t kValueTypes[] = {AM_ParamType::kFloat, AM_ParamType::kInteger};

// The block editor's ports, then "Step 1" .. "Step 128"; built once, on the
// first construction.
const AM_ViewPortDefinition* portTable()
{
    static const std::array<AM_ViewPortDefinition, kPortTotal> table = []
    {
        std::array<AM_ViewPortDefinition, kPortTotal> t{};
        const AM_ViewPortDefinition* own = AM_View_GenericStep::ownPortDefinitions();
        for (int32_t i = 0; i < AM_View_ParameterSteps::kFirstStepPort; ++i)
            t[static_cast<size_t>(i)] = own[i];
        for (int32_t i = AM_View_ParameterSteps::kFirstStepPort; i < kPortTotal; ++i)
        {
            const int32_t k = i - AM_View_ParameterSteps::kFirstStepPort;
            AM_ViewPortDefinition& d = t[static_cast<size_t>(i)];
            d.index = static_cast<uint32_t>(i);
            AM_STD::sprintv(d.name, "Step %d", k + 1);
            d.typeCount = 2;
            d.types = kValueTypes;
        }
        return t;
    }();
    return table.data();
}

bool isStepPort(int32_t i)
{
    return i >= AM_View_ParameterSteps::kFirstStepPort && i < kPortTotal;
}

} // namespace

AM_View_ParameterSteps::AM_View_ParameterSteps(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_GenericStep(viewMan, rect, kPortTotal, portTable())
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "ParameterSteps", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
}

AM_ViewControl* AM_View_ParameterSteps::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_ParameterSteps(viewMan, rect);
}

float AM_View_ParameterSteps::toParameter(const ParamInfo& parameter, float step)
{
    const float range = parameter.maxValue - parameter.minValue;
    const float unit = std::isfinite(step) ? std::clamp(step, -1.0f, 1.0f) : 0.0f;
    return parameter.minValue + (unit + 1.0f) * 0.5f * (std::isfinite(range) ? range : 0.0f);
}

float AM_View_ParameterSteps::toStep(const ParamInfo& parameter, float value)
{
    const float range = parameter.maxValue - parameter.minValue;
    if (!(range > 0.0f) || !std::isfinite(range) || !std::isfinite(value))
        return 0.0f;
    return std::clamp(2.0f * (value - parameter.minValue) / range - 1.0f, -1.0f, 1.0f);
}

void AM_View_ParameterSteps::recountSteps()
{
    int32_t last = 0;
    for (int32_t k = 0; k < kStepPortCount; ++k)
        if (getParamInfo(kFirstStepPort + k))
            last = k + 1;
    if (last > 0 && last != stepRow().stepCount)
    {
        stepRow().stepCount = last;
        invalidate();
    }
}

void AM_View_ParameterSteps::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    AM_View_GenericStep::connectParameterPort(i, parameter);
    // The steps bound count again also when "NumSteps" goes.
    if (isStepPort(i) || (i == kNumStepsPort && !parameter))
        recountSteps();
}

void AM_View_ParameterSteps::setParameterValue(int32_t i, const void* value)
{
    if (isStepPort(i) && value)
        if (const ParamInfo* info = getParamInfo(i))
        {
            AM_StepRow& row = stepRow();
            const int32_t k = i - kFirstStepPort;
            row.values[k] = toStep(*info, *static_cast<const float*>(value));
            // A value from the engine or the host (a preset loaded while the
            // button is held) is also what a line or alt-draw gesture puts
            // back outside its range; the echo of the editor's own sends is
            // not.
            if (!sendingSteps)
                row.pressCopy[k] = row.values[k];
            // The header reading the step out follows the host's automation.
            if (!sendingSteps && readoutStep() == k)
                showReadout(k);
            invalidate();
        }
    AM_View_GenericStep::setParameterValue(i, value);
}

void AM_View_ParameterSteps::updateValueString(int32_t i, const void* value)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!isStepPort(i) || !getParamInfo(i) || !viewMan || viewMan->isRefreshRequested())
    {
        AM_View_GenericStep::updateValueString(i, value);
        return;
    }
    showReadout(i - kFirstStepPort);
}

int32_t AM_View_ParameterSteps::portAtPoint(const AM_Point& point)
{
    int32_t step = 0;
    float value = 0.0f;
    pressedStep(point, step, value);
    if (step < 0 || step >= stepRow().stepCount || step >= kStepPortCount)
        return -1;
    return kFirstStepPort + step;
}

bool AM_View_ParameterSteps::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                               int32_t entryIndex, const AM_MenuEntry* entry)
{
    stepRow().repeatShownSteps();
    return AM_View_GenericStep::handleMenuCommand(point, menuContext, entryIndex, entry);
}

void AM_View_ParameterSteps::collectPortParams(int32_t menu)
{
    std::vector<ParamInfo*> bound;
    for (int32_t i = 0; i < kPortTotal; ++i)
        if (ParamInfo* info = getParamInfo(i))
            bound.push_back(info);
    addMidiLearnMenu(menu, getViewMan(), bound.data(), static_cast<int32_t>(bound.size()), this);
}

void AM_View_ParameterSteps::collectLearnableParams(int32_t menu)
{
    std::vector<ParamInfo*> learnable;
    collectLearnablePorts(learnable);
    addMidiLearnItems(menu, getViewMan(), learnable.data(), static_cast<int32_t>(learnable.size()),
                      this);
}

const ParamInfo* AM_View_ParameterSteps::stepsParameter()
{
    for (int32_t k = 0; k < kStepPortCount; ++k)
        if (const ParamInfo* info = getParamInfo(kFirstStepPort + k))
            return info;
    return nullptr;
}

void AM_View_ParameterSteps::sendSteps()
{
    // Only the steps that moved: a drag over one step sends one value.
    AM_StepRow& row = stepRow();
    sendingSteps = true;
    for (int32_t k = 0; k < row.stepCount && k < kStepPortCount; ++k)
    {
        const int32_t port = kFirstStepPort + k;
        const ParamInfo* info = getParamInfo(port);
        const Port* bound = getPort(port);
        if (!info || !bound)
            continue;
        // The port holds its last value as the engine rounds it.
        const float value = toParameter(*info, row.values[k]);
        if (convertValue(port, 0, value) != bound->value)
        {
            holdGesture(port);
            changeParameterValue(port, &value);
        }
        // The step stands at the value the parameter holds (a whole number,
        // hundredths), not at the pointer's height between two of them.
        row.values[k] = toStep(*info, bound->value);
    }
    sendingSteps = false;
    showEditedStepReadout();
}

void AM_View_ParameterSteps::recordStepsUndo()
{
    for (int32_t k = 0; k < stepRow().stepCount && k < kStepPortCount; ++k)
        if (const ParamInfo* info = getParamInfo(kFirstStepPort + k))
            recordParameterUndo(info);
}
