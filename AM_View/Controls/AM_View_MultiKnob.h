// The multi knob ("MultiKnob"): one knob face carrying three parameters. The
// main value is drawn by the foreground, two auxiliary values as coloured
// arcs left and right of the face, each with an optional selector whose
// value text is printed under the knob. A press on the left quarter edits
// "Aux1", on the right quarter "Aux2", in between "Value".
//
// The type has a factory but is not registered with the control types: no
// skin creates it by name.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_KnobParts.h"

#include <cstdint>

class AM_View_MultiKnob : public AM_ViewControl
{
public:
    using AM_ViewControl::addChild;
    static constexpr int32_t kPorts = 6;
    // The strip at the bottom whose presses open the menu, in pixels.
    static constexpr float kMenuStripPx = 12.0f;
    // Values of the value menu that stand for MIDI learn and unlearn.
    static constexpr int32_t kMidiLearnValue = 200;
    static constexpr int32_t kMidiUnlearnValue = 201;

    AM_View_MultiKnob(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    static float wheelStepForRange(float range);

    const char* getTypeName() const override { return "MultiKnob"; }
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    // A press moves one value port, the one its zone chooses: the knob
    // begins the host's gesture of that port alone (the base would begin
    // those of all six ports, and a host in a touch mode would write
    // automation of the values nobody moved).
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    // The value port of the zone the point lies in (the menu strip at the
    // bottom widens the side zones to halves).
    int32_t portAtPoint(const AM_Point& point) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    void addChild(AM_ViewControl* child, uint32_t layerMask, bool offsetToParent) override;
    void outputControl(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;

    // The ring segment of an auxiliary port (2 or 4) in degrees; false when
    // none is drawn. positive tells which colour it takes.
    bool auxArc(int32_t port, float& startDegrees, float& endDegrees, bool& positive) const;
    int32_t getSelectedPort() const { return selectedPort; }
    float getPortValue(int32_t i) const { return i >= 0 && i < kPorts ? value[i] : 0.0f; }
    bool isTouchSelect() const { return touchSelect != 0; }

private:
    bool openMenu(const AM_Point& point);
    bool inMenuStrip(const AM_Point& point) const
    {
        return point.y > bounds.y + bounds.h - kMenuStripPx;
    }

    float minimum[kPorts] = {-100, 0, -100, 0, -100, 0};
    float maximum[kPorts] = {100, 0, 100, 0, 100, 0};
    float defaultValue[kPorts] = {};
    float value[kPorts] = {};
    AM_View_KnobParts::MenuTexts menus[3];
    float dragStartValue = 0.0f;
    AM_Point pressPoint;
    AM_Point lastPoint;
    float wheelStep = 1.0f;
    int32_t fine = 0;
    int32_t selectedPort = 0;
    uint8_t menuActive = 1;
    uint8_t touchSelect = 1;
    int32_t textAlignment = 1;
    int32_t textVAlignment = 1;
    float textSize = 9.0f;
    float textVOffset = -2.0f;
    AM_PortGestures gestures;
};
