// The step editor over a row of plain parameters ("ParameterSteps"): each
// step is a parameter of its own, bound to the port "Step 1" .. "Step 128",
// instead of one value of a data block. It draws, selects and reshapes the
// steps as the block editor does; an edit sends every step whose value
// changed to its parameter, and each parameter's range maps onto the
// editor's -1 .. 1.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/Controls/AM_View_GenericStep.h"

#include <cstdint>

class AM_View_ParameterSteps : public AM_View_GenericStep
{
public:
    static constexpr int32_t kFirstStepPort = kOwnPortCount;
    static constexpr int32_t kStepPortCount = kMaxSteps;

    AM_View_ParameterSteps(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "ParameterSteps"; }
    // A step port sets the step count to the last bound step.
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    // A step port's value, in its parameter's units, becomes its step (and
    // its press copy, unless it is the echo of the editor's own send).
    void setParameterValue(int32_t i, const void* value) override;
    // A step port's value shows in the header as the editor's own edits
    // show it ("Step Value", "#3=50.00"), also when an undo step or the
    // host's automation gives it back; other ports as the base shows them.
    void updateValueString(int32_t i, const void* value) override;
    // The port of the step under the point; none beside the bound steps.
    int32_t portAtPoint(const AM_Point& point) override;
    // The steps beyond the bound ones repeat the row before a command runs,
    // so that a command reading a neighbour past the last step (Soften)
    // sees the sequence go round instead of left-over values.
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    // The lock, learn and unlearn entries over every bound step: the base
    // takes the first 20 ports only, which left the steps from the
    // fifteenth on out of the menus.
    void collectPortParams(int32_t menu) override;
    void collectLearnableParams(int32_t menu) override;

    // A step's value in its parameter's units, and back; a parameter
    // without range maps to its minimum and 0.
    static float toParameter(const ParamInfo& parameter, float step);
    static float toStep(const ParamInfo& parameter, float value);

protected:
    // The first bound step: the steps count as bound with it.
    const ParamInfo* stepsParameter() override;
    void sendSteps() override;
    void recordStepsUndo() override;

private:
    void recountSteps();

    // Set while sendSteps hands the steps out, so that their echo is told
    // apart from values of the engine or the host.
    bool sendingSteps = false;
};
