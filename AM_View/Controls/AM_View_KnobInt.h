// The rotary switch of the skin ("Rotary Switch"): a stepped knob for
// integer and list parameters. Each step takes a fixed mouse travel (or the
// whole range one travel), the wheel moves one step, a right click lists
// every value by name, and the graphics can be limited to a part of their
// turn. While it changes, the switch announces its value text to the value
// displays.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cstdint>
#include <memory>

class AM_Context;

class AM_View_KnobInt : public AM_ViewControl
{
public:
    using AM_ViewControl::addChild;
    static constexpr int32_t kValuePort = 0;
    static constexpr int32_t kModTargetPort = 1;
    // The right-click menu lists the values of ranges below this.
    static constexpr int32_t kMenuRange = 40;

    AM_View_KnobInt(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Rotary Switch"; }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    void changeParameterValue(int32_t i, const float* value) override;
    // The value's text is the switch's own (postHint) for every change the
    // header follows (the host's, an undo step's), as for its own turn.
    void updateValueString(int32_t i, const void* value) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    // Drags and the wheel move "Knob Value" alone; "Mod Target" only takes
    // modulation drops. The switch begins the host's gesture of its value
    // only (the base would begin the target's too, and a host in a touch
    // mode would write automation of a parameter nobody moved).
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    bool wheelMovesPort(int32_t port) const override { return port == kValuePort; }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    bool isRound() const override { return true; }
    // A label child shows the current value text and follows every change
    // of the value.
    void addChild(AM_ViewControl* child, uint32_t layerMask, bool offsetToParent) override;
    void outputControl(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    bool isMidiLearnable() const override { return true; }
    // The value entries of the menu being built; the checked entry's id.
    virtual int32_t addValueItems();

    // The graphic value of the current value: angleValue1..angleValueN.
    float graphicValue() const;
    int32_t getSwitchValue() const { return value; }
    void setSteps(int32_t constant, int32_t size)
    {
        constSteps = constant;
        stepSize = size;
    }
    void setAngles(float first, float last)
    {
        angleValue1 = first;
        angleValueN = last;
    }

private:
    float stepTravel() const;
    float dragValue(float pointY) const;
    void send(float v);
    void postHint();
    void showValueText();
    const char* currentText() const;

    int32_t minimum = 0;
    int32_t maximum = 100;
    int32_t defaultValue = 50;
    int32_t value = 0;
    std::unique_ptr<AM_String32[]> valueTexts;
    int32_t valueTextCount = 0;
    AM_Point pressPoint;
    AM_Point lastPoint;
    int32_t dragStartValue = 0;
    int32_t foreGroundBlend = 0;
    int32_t pointerBlend = 0;
    int32_t constSteps = 1;
    int32_t stepSize = 40;
    float angleValue1 = 0.0f;
    float angleValueN = 100.0f;
    // The press opened the menu: the drag and wheel events until its
    // release (or the release a later press sends for it, when the popup
    // took the pointer) turn nothing from the last press's point.
    uint8_t menuPress = 0;
    AM_PortGestures gestures;
};
