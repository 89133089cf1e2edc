// The endless encoder of the skin ("EncoderRGB"): a rotary encoder with a
// push button and a coloured ring, or in pad mode a square pad that lights
// up. Its position is a step from 0 to 23 that wraps around and that the
// wheel moves; its colour comes from three display-only parameters the
// engine writes, read on every tick; a click presses the button parameter,
// momentarily or (with the secondary button) latched.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"

#include <cstdint>

class AM_View_EncoderRGB : public AM_ViewControl
{
public:
    enum Port : int32_t
    {
        kPositionPort = 0,
        kRedPort = 1,
        kGreenPort = 2,
        kBluePort = 3,
        kButtonPort = 4,
    };
    static constexpr int32_t kSteps = 24;
    // Ticks after a plain click at which the button is released again.
    static constexpr uint32_t kReleaseTicks = 3;

    AM_View_EncoderRGB(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "EncoderRGB"; }
    void setParameterValue(int32_t i, const void* value) override;
    // A snapshot dial does not move the encoder's ports: logs "NO".
    bool acceptsRebase() override;
    // Presses the button (latched with the secondary button) or, when
    // latched, only clears the latch; the drag always follows to the
    // release.
    // A click presses the button alone: the encoder begins the host's
    // gesture of its button only (the base would begin the position's too,
    // and a host in a touch mode would write automation of a position
    // nobody turned).
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    // Two quick clicks on the button are two presses: the second one, which
    // the window reports as a double click, presses and releases it again.
    bool doubleClickIsPress() const override { return true; }
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    // A run of wheel notches turns the position alone: one host gesture
    // and one undo step for its parameter, the button and the colours left
    // out of both.
    bool wheelMovesPort(int32_t port) const override { return port == kPositionPort; }
    void timer() override;
    void draw(AM_Context* context) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    int32_t getPosition() const { return position; }
    bool isPressed() const { return pressed != 0; }
    bool isLatched() const { return latched != 0; }
    float getRed() const { return red; }
    float getGreen() const { return green; }
    float getBlue() const { return blue; }
    void setPadMode(bool on) { padMode = on ? 1 : 0; }

private:
    void sendButton(float value);
    // Lets the button go unless it is latched.
    void releaseButton();
    // True when the colour port's parameter shows another value than the
    // stored one, which it then takes.
    bool pollColour(int32_t port, float& stored);

    int32_t position = 0;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    uint32_t releaseCountdown = 0;
    uint8_t pressed = 0;
    uint8_t latched = 0;
    uint8_t padMode = 0;
    AM_PortGestures gestures;
};
