// The meta range of the skin ("MetaRange"): one slot of the meta modulation
// that the XY pads drive, shown as a strip whose centre stands for the
// target's current value. A triangle from the top edge shows the upper
// offset, one on the bottom edge the lower offset, a scale graphic slides
// with the target's value and a line from the centre shows how much of the
// offset the pad's position applies. The triangles set the offsets, the
// scale moves the target itself, and in skin-edit mode a typed slot number
// ("23": meta 2, slot 3) connects the control.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"

#include <cstdint>

class AM_View_MetaRange : public AM_ViewControl
{
public:
    static constexpr int32_t kUpperPort = 0;
    static constexpr int32_t kLowerPort = 1;
    static constexpr int32_t kParamPort = 2;
    enum Part : int32_t
    {
        kNone = -1,
        kUpper = 0,
        kLower = 1,
        kTarget = 2,
    };
    static constexpr int32_t kSlotTextBytes = 32;

    AM_View_MetaRange(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    using AM_ViewControl::addChild;
    const char* getTypeName() const override { return "MetaRange"; }
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    // A handle names its offset; the scale moves the target, which is no
    // port of the control, and the rest of the strip edits nothing: both
    // name no parameter (-1).
    int32_t portAtPoint(const AM_Point& point) override;
    // A press moves one offset or the target: the control holds the host's
    // gesture of that alone itself (mouseDown to mouseUp), so that a drag of
    // one handle writes no automation of the other offset or of the slot's
    // target choice.
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // Typed keys edit the offset whose handle was pressed last (the upper
    // one before any press).
    int32_t keyPort(float& minimum, float& maximum) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    // Ends the host's gesture of the offset or the touch of the target that
    // the press began.
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseMove(const AM_Point& previous, const AM_Point& point) override;
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    void mouseLeave(const AM_Point& previous, const AM_Point& point) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    void timer() override;
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void addChild(AM_ViewControl* child, uint32_t layerMask, bool offsetToParent) override;
    void draw(AM_Context* context) override;

    // The part under the point: the nearer handle within 10 units (the
    // lower one on a tie), else the target scale, else kNone.
    int32_t hitTest(const AM_Point& point);
    AM_Point upperHandle() const;
    AM_Point lowerHandle() const;
    const ParamInfo* getTarget() const { return target; }
    const ParamInfo* getPadParameter() const { return padParameter; }
    bool isBipolar() const { return bipolar != 0; }
    float getUpperMinimum() const { return upperMinimum; }
    float getUpperMaximum() const { return upperMaximum; }
    int32_t getHoverPart() const { return hoverPart; }
    // The shared double-click cycle, for a test's fresh start.
    static void resetCycle() { cycle = 0; }

private:
    void changeTarget(float t);
    // Gives the descriptors of the parameters at the offset ports the range
    // -span to span, so that their values are sent as the handles show them.
    void spanOffsetDescriptors(float span);
    bool scaleRect(AM_Rect& out);
    void writeTarget(float v);
    void readSlotNumber();
    // The target is no port of the control, so no port gesture covers it:
    // a drag of the scale is one touch of the target, held from the press
    // to the release (or to the next press).
    void beginTargetGesture();
    void endTargetGesture();

    float upperMinimum = -100.0f;
    float upperMaximum = 100.0f;
    float upperDefault = 0.0f;
    float upper = 0.0f;
    float lowerMinimum = -100.0f;
    float lowerMaximum = 100.0f;
    float lowerDefault = 0.0f;
    float lower = 0.0f;
    const ParamInfo* target = nullptr;
    float targetValue = 0.0f;
    const ParamInfo* padParameter = nullptr;
    float padValue = 0.0f;
    int32_t bipolar = 0;
    int32_t dragPart = kNone;
    uint8_t fine = 0;
    float pressValue = 0.0f;
    float dragMinimum = 0.0f;
    float dragMaximum = 0.0f;
    AM_Point pressPoint;
    int32_t hoverPart = kNone;
    // The offset port typed keys edit.
    int32_t keyedPort = kUpperPort;
    // The target whose touch is open, -1 for none.
    int32_t touchedTarget = -1;
    // The gesture of the offset the running press moves.
    AM_PortGestures gestures;

    static int32_t cycle;
    static char slotText[kSlotTextBytes];
};
