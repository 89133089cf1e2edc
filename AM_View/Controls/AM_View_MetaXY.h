// The meta XY pad of the skin ("MetaXY"): a small relative controller that
// moves up to four parameters horizontally and four vertically at once,
// each from the value it had at the press and within its own range, with a
// step per pixel that follows the range. It shows nothing, a stereo "pan
// width" bar or a "grab feedback" with four quadrant indicators.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstdint>

class AM_ValueToStringObject;

class AM_View_MetaXY : public AM_ViewControl
{
public:
    static constexpr int32_t kPairs = 4;
    static constexpr int32_t kPorts = 8;
    enum DisplayMode : int32_t
    {
        kNoDisplay = 0,
        kPanWidth = 1,
        kGrabFeedback = 2,
    };
    // The grab circle's diameter without a "MetaXYGrabFeedback" graphic.
    static constexpr float kGrabDiameter = 60.0f;

    AM_View_MetaXY(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    // The value change per pixel for a range (X ports, or Y ports).
    static float stepForRange(float range, bool yAxis);

    const char* getTypeName() const override { return "MetaXY"; }
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // In the grab-feedback display only a press inside the grab circle
    // moves the parameters; one outside begins no touch with the host.
    bool pressEditsParameters(const AM_Point& point) const override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    // Moves the Y parameters: a run of notches is one host gesture of the Y
    // ports (the X ports stay out of it) and one undo step.
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool wheelMovesPort(int32_t port) const override { return port >= kPairs; }
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    void timer() override;
    void draw(AM_Context* context) override;
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void outputControl(std::string* out) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    int32_t getDisplayMode() const { return displayMode; }
    void setDisplayMode(int32_t mode) { displayMode = mode; }
    float getXStep() const { return xStep; }
    float getYStep() const { return yStep; }
    float getXSensitivity() const { return xSensitivity; }
    float getYSensitivity() const { return ySensitivity; }
    float getFeedbackOpacity() const { return feedbackOpacity; }
    bool isGrabbing() const { return grabbing != 0; }
    // The pan-width bar's left and right edge, 0..1 across the control.
    void panWidthEdges(float& left, float& right);

private:
    float presentValue(int32_t port);
    void publishHint(int32_t port, float value, int32_t formatterPort);
    void drawPanWidth(AM_Context* context);
    void drawGrabFeedback(AM_Context* context);
    bool insideGrabCircle(const AM_Point& point) const;
    void assignFromSelection(int32_t mode);
    void addFormatterMenu(int32_t subMenu, int32_t command, int32_t port);

    float pressValue[kPorts] = {};
    float minimum[kPorts] = {-100, -100, -100, -100, -100, -100, -100, -100};
    float maximum[kPorts] = {100, 100, 100, 100, 100, 100, 100, 100};
    AM_Point pressPoint;
    AM_Point currentPoint;
    float xStep = 1.0f;
    float yStep = 1.0f;
    float xSensitivity = 1.0f;
    float ySensitivity = 1.0f;
    uint8_t fine = 0;
    uint8_t invert = 0;
    uint8_t grabbing = 0;
    float feedbackOpacity = 0.0f;
    int32_t displayMode = kNoDisplay;
    float lineWidth = 1.5f;
    float paddingSides = 0.0f;
    float paddingHigh = 0.0f;
    // Set only while an assignment from the selection runs: 1 X, 2 Y.
    static int32_t assignMode;
};
