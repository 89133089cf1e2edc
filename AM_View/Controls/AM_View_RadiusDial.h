// The radius dial of the skin ("RadiusDial"): two parameters as polar
// coordinates. A ball graphic sits at an angle and a distance from the
// centre and is dragged anywhere inside the dial; a vertical drag beside
// the ball turns only the angle, which wraps around. A meter graphic shows
// two display-only parameters the same way and follows them on the tick.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"

#include <cstdint>

class AM_Graphic;

class AM_View_RadiusDial : public AM_ViewControl
{
public:
    enum Port : int32_t
    {
        kAnglePort = 0,
        kRadiusPort = 1,
        kAngleMeterPort = 2,
        kRadiusMeterPort = 3,
    };
    // The meter moves only for changes beyond these.
    static constexpr float kAngleMeterThreshold = 0.01f;
    static constexpr float kRadiusMeterThreshold = 1.0f;

    AM_View_RadiusDial(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    static float wheelStepForRange(float range);

    const char* getTypeName() const override { return "RadiusDial"; }
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    // A drag of the ball moves the angle and the radius, a drag beside it
    // the angle alone: the dial begins the host's gestures of those ports
    // only (the base would begin the radius's for an angle drag too, and a
    // host in a touch mode would write automation of the radius nobody
    // moved).
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    // The wheel does nothing on the dial.
    void mouseWheel(int32_t delta, uint32_t modifiers) override
    {
        (void)delta;
        (void)modifiers;
    }
    void timer() override;
    void draw(AM_Context* context) override;

    // Where a graphic of the given size sits for an angle and a radius.
    AM_Rect placed(float a, float d, float graphicW, float graphicH) const;
    float getAngle() const { return angle; }
    float getRadius() const { return radius; }
    float getAngleMeter() const { return angleMeter; }
    float getRadiusMeter() const { return radiusMeter; }
    float getWheelStep() const { return wheelStep; }

private:
    void pollMeter(int32_t port, float shown, float threshold);
    float wrapAngle(float v) const;

    float angleMinimum = 0.0f;
    float angleMaximum = 100.0f;
    float angleDefault = 50.0f;
    float radiusMinimum = 0.0f;
    float radiusMaximum = 100.0f;
    float radiusDefault = 50.0f;
    float angle = 50.0f;
    float radius = 50.0f;
    float angleMeter = 0.0f;
    float radiusMeter = 0.0f;
    int32_t ballDrag = 0;
    float dragStartAngle = 0.0f;
    AM_Point lastPoint;
    AM_Point pressPoint;
    AM_Point ballCentre;
    float wheelStep = 1.0f;
    // The press opened the menu: its release (or the release a later press
    // sends for it) moves neither the ball nor the angle.
    uint8_t menuPress = 0;
    AM_PortGestures gestures;
};
