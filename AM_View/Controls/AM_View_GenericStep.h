// The step editor of the skin ("GenericStep"): shows and edits up to 128
// step values of a data-block parameter by drawing, lines, alt-draw and
// selection, highlights the running step, reshapes the row through its
// context menu, and turns into a fading needle display while its wave mode
// is 0.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_StepRow.h"

#include <cstdint>

class AM_View_GenericStep : public AM_ViewControl, public AM_StepRowOwner
{
public:
    static constexpr int32_t kMaxSteps = AM_StepRow::kMaxSteps;
    // The largest "Steps" block taken in: 128 values of 4 bytes.
    static constexpr int32_t kMaxBlockBytes = kMaxSteps * 4;
    // The plot lies this far inside the bounds on every side.
    static constexpr float kPlotInset = 5.0f;
    // The step mode without a "StepMode" parameter: bars.
    static constexpr int32_t kBarsMode = 2;

    enum PortIndex : int32_t
    {
        kStepsPort = 0,
        kMeterPort = 1,
        kNumStepsPort = 2,
        kStepModePort = 3,
        kWaveModePort = 4,
        kWaveValPort = 5,
    };
    enum ColourSlot : int32_t
    {
        kBackground = 0,
        kBorder,
        kDot,
        kLine,
        kText,
        kSelectDot,
        kMeterColour,
        kFill,
    };
    enum DragMode : int32_t
    {
        kDraw = 0,
        kLineDrag = 1,
        kAltDraw = 2,
        kSelect = 3,
        kDeselectDrag = 4,
    };

    // Fills the steps with random values from the shared generator and
    // resets the process-wide alt-draw mode to Erase.
    AM_View_GenericStep(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_GenericStep() override = default;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    // The six ports above, in order; a derived editor's table starts with
    // them.
    static constexpr int32_t kOwnPortCount = 6;
    static const AM_ViewPortDefinition* ownPortDefinitions();

    const char* getTypeName() const override { return "GenericStep"; }
    // "Steps" learns the step count from the block size (unless the count
    // comes from the table); "NumSteps" learns whether its value is a table
    // index.
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    // "Steps" copies at most 512 bytes into the steps and their press copy
    // and clamps the values; "NumSteps" ignores table indices outside
    // 0 .. 17 and keeps the count within 1 .. 128.
    void setParameterValue(int32_t i, const void* value) override;
    // "Steps": hands the block to the provider and shows the readout.
    void sendParameterValue(int32_t i, const void* value) override;
    // The editor begins the host's gestures itself, of the ports its press
    // and drag send (the steps it moves): the base would begin them for
    // every bound parameter, and a host in a touch mode would write
    // automation of steps, counts and meters nobody moved.
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    // Wheel turns over the step editor go nowhere.
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    void mouseMove(const AM_Point& previous, const AM_Point& point) override;
    void mouseLeave(const AM_Point& previous, const AM_Point& point) override;
    // Polls "WaveMode", "Meter" and "WaveVal".
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    void outputControl(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // The screen point of a step; refreshes the step width.
    virtual void stepToPoint(int32_t step, float& x, float& y);
    // The step and value under a point, neither clamped; refreshes the step
    // width.
    virtual void pointToStep(float px, float py, int32_t& step, float& value);
    void prepareWorkbench() override;
    void commitWorkbench() override;
    void restoreUnselected() override;
    virtual void drawStepDot(AM_Context* context, int32_t step);
    virtual void drawLines(AM_Context* context);
    virtual void drawStairs(AM_Context* context);
    virtual void drawBars(AM_Context* context);

    AM_StepRow& stepRow() override { return row; }
    const AM_StepRow& getRow() const { return row; }
    int32_t getStepCount() const { return row.stepCount; }
    int32_t getStepMode() const { return stepMode; }
    int32_t getWaveMode() const { return waveMode; }
    int32_t getMeterStep() const { return meterStep; }
    int32_t getHoverStep() const { return hoverStep; }
    int32_t getDragMode() const { return dragMode; }
    bool usesStepTable() const { return numStepsUsesTable; }
    float getStepWidth() const { return stepWidth; }
    const AM_Rect& getPlotArea() const { return plot; }

protected:
    // Declares the ports of the table (which starts with the six above).
    AM_View_GenericStep(AM_ViewMan* viewMan, const AM_Rect& rect, int32_t portCount,
                        const AM_ViewPortDefinition* ports);
    // What a step editor whose steps live elsewhere refines: the parameter
    // of the steps (whose module the readout names; none: the steps are
    // not bound), the send of the row after an edit and the undo records of
    // a command.
    virtual const ParamInfo* stepsParameter();
    virtual void sendSteps();
    virtual void recordStepsUndo();
    // Begins the host's gesture of the port while a press is held, once
    // per press; a send outside a press (a menu command) begins none.
    void holdGesture(int32_t port);
    // The step and value a press at the point takes (neither clamped).
    void pressedStep(const AM_Point& point, int32_t& step, float& value);
    // The readout of a step, and of the step the gesture last edited.
    void showReadout(int32_t step);
    void showEditedStepReadout();
    // The step whose readout of this editor the header shows, or -1.
    int32_t readoutStep();

private:
    bool stepsConnected();
    bool inStepDisplay();
    // Sets the plot area from the bounds and the step width from it.
    void refreshGeometry();
    // The step display's context menu and its parts.
    bool showStepMenu(const AM_Point& point);
    void addSubMenus(AM_ViewMan& viewMan);
    // Runs one command of the step menu.
    void runCommand(int32_t command);
    void runSelectionCommand(int32_t command);
    void sendStepCount(int32_t index);
    // Drawing parts; the drawing within the clip to the bounds.
    void drawClipped(AM_Context* context);
    void setStepColour(AM_Context* context, int32_t step, int32_t ownSlot);
    void drawNeedle(AM_Context* context);
    bool lockOntoMeter(int32_t pressStep, float pressValue);
    void dragLine(const AM_Point& point);
    void dragAltDraw(const AM_Point& point);
    void dragSelect(const AM_Point& point);
    void dragDraw(const AM_Point& point);

    AM_StepRow row;
    // The gestures of the ports the held press sent, ended at its release
    // (or at a press that interrupts one whose release never came).
    AM_PortGestures gestures;
    bool pressHeld = false;
    bool pendingClear = true;
    bool numStepsUsesTable = false;
    float meterValue = 0.0f;
    int32_t meterStep = -1; // none until "Meter" was read
    int32_t stepMode = kBarsMode;
    int32_t waveMode = 1;
    float lastMeterValue = 0.0f;
    float waveValue = 0.0f;
    float trailX[8] = {};
    float trailY[8] = {};
    int32_t dragMode = kDraw;
    int32_t pressStep = 0;
    int32_t previousStep = 0;
    float previousValue = 0.0f;
    int32_t lockedStep = -1;
    int32_t hoverStep = -1;
    int32_t rangeLow = 0;
    int32_t rangeHigh = 0;
    AM_Rect plot;
    float stepWidth = 1.0f;
    float lineWidth = 1.0f;
    float dotSize = 5.0f;
    int32_t dotShape = 0;
};
