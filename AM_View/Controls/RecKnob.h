// The record knob of the skin ("Rec_Knob"): a plain knob on its "Value"
// port that, with Alt held at the press, records its drag into a row of
// step parameters while a step counter runs. On every view manager tick
// the dragged value is written into the parameter of the step the counter
// reaches next; the step parameters lie "recParamOffset" indices apart,
// from the parameter of step 0 on the "RecParam" port.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_KnobParts.h"

#include <cstdint>

class AM_View_Rec_Knob : public AM_ViewControl
{
public:
    using AM_ViewControl::addChild;
    enum Port : int32_t
    {
        kValuePort = 0,
        kMenuPort = 1,
        kRecParamPort = 2,
        kRecStepPort = 3,
    };
    // The entries of the "Rec Param Offset" submenu: offsets 1 to 16.
    static constexpr int32_t kOffsetEntries = 16;

    AM_View_Rec_Knob(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    // The drag step of a range: coarse above 130, else 1, or the fine steps
    // when the parameter's descriptor carries flag 0x1.
    static float wheelStepForRange(float range, uint32_t descriptorFlags);

    const char* getTypeName() const override { return "Rec_Knob"; }
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    // A plain drag moves "Value" alone and a recording the step parameters
    // from "RecParam" on: the knob begins the host's gesture of that port
    // only (the base would begin those of all its ports, and a host in a
    // touch mode would write automation of step 0 while the knob turned).
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    // Advances the recording to the step the counter reaches next.
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    void addChild(AM_ViewControl* child, uint32_t layerMask, bool offsetToParent) override;
    void outputControl(std::string* out) override;
    // A copy made in the skin editor keeps the step offset.
    void cloned(AM_ViewControl* copy) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    // Writes the record value into the current step's parameter, once per
    // step and value. A target outside the parameter table or outside the
    // module of step 0's parameter is skipped with a log line.
    virtual void recordStep();

    float getKnobValue() const { return value; }
    float getWheelStep() const { return wheelStep; }
    int32_t getStep() const { return step; }
    int32_t getRecording() const { return recording; }
    int32_t getRecParamOffset() const { return recParamOffset; }
    void setRecParamOffset(int32_t offset) { recParamOffset = offset; }

private:
    // The parameter step `atStep` writes, or null when the target lies
    // outside the table or outside step 0's module; `index` gets the
    // target's index either way.
    const ParamInfo* stepParameter(int32_t atStep, int64_t* index);
    // Adds the parameters of the steps the counter can reach to the open
    // undo record.
    void recordStepsUndo();

    float minimum = 0.0f;
    float maximum = 100.0f;
    float defaultValue = 50.0f;
    float value = 50.0f;
    AM_View_KnobParts::MenuTexts menu;
    float menuValue = 0.0f;
    float dragStartValue = 0.0f;
    AM_Point dragStartPoint;
    float wheelStep = 1.0f;
    int32_t fine = 0;
    uint8_t menuActive = 1;
    float recordValue = 0.0f;
    int32_t recParamOffset = 0;
    int32_t step = 0;
    int32_t recording = 0;
    float lastWrittenValue = 0.0f;
    int32_t lastWrittenStep = 0;
    AM_PortGestures gestures;
};
