// The meter of the skin ("Meter"): values the audio side produces, polled on
// the view manager's tick and redrawn only when what it shows would change.
// One meter shows a level bar or filmstrip frame ("Meter Value"), up to
// eight position lines ("MultiMeter") and a grid of sixteen 4-bit levels
// ("SurroundVU"); as a running light it is one light of a chaser, and with
// ModuleUpdate a change of its value makes the editor re-read its module.
//
// The values are read through the provider, which reads the engine's meter
// storage with relaxed atomic loads: the audio thread only stores numbers
// and never waits for the editor.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstdint>

// The data block of the "MultiMeter" and "SurroundVU" parameters, written by
// the audio side: eight bytes, then the divisor of the multi-meter
// positions. A multi-meter byte is a position in 1/divisor of the range
// (0xFF none); a surround byte holds two 4-bit levels (high nibble the
// upper row).
struct AM_MultiMeterRecord
{
    uint8_t positions[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    int32_t divisor = 0;
};

class AM_View_Meter : public AM_ViewControl
{
public:
    static constexpr int32_t kValuePort = 0;
    static constexpr int32_t kMultiMeterPort = 1;
    static constexpr int32_t kSurroundPort = 2;
    // Ticks a record port rests after a read that found nothing new.
    static constexpr int32_t kRestTicks = 4;
    // Without a filmstrip, changes up to this much are not drawn.
    static constexpr float kThreshold = 0.01f;

    AM_View_Meter(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Meter"; }
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    const void* getPortValuePointer(int32_t i) override;
    void setParameterValue(int32_t i, const void* value) override;
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    // A copy made in the skin editor: a running light's copy becomes the
    // next light of its chain.
    void cloned(AM_ViewControl* copy) override;
    void outputControl(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;

    float getMeterValue() const { return value; }
    int32_t getDivisor() const { return divisor; }
    bool isVertical() const { return vertical != 0; }
    bool isRunningLight() const { return runningLight != 0; }
    float getRunningStep() const { return runningStep; }
    float getRunningRange() const { return runningRange; }
    void setRunningLight(float step, float range, bool dim)
    {
        runningLight = 1;
        runningStep = step;
        runningRange = range;
        dimming = dim ? 1 : 0;
    }
    void setVertical(bool on) { vertical = on ? 1 : 0; }
    // A level meter in decibels (its range from far below 0 to a little
    // above) draws its bar from the minimum, as a bar that grows with the
    // level; every other meter from the zero position.
    bool isBarFromMinimum() const { return barFromMinimum != 0; }

private:
    bool inWindow(float v) const
    {
        return v - runningStep >= 0.0f && v - runningStep < runningRange;
    }
    void pollRecord(int32_t port, bool withDivisor);
    void pollValue();
    void updateModule(float v);
    void drawLevel(AM_Context* context, float t);
    void drawPositions(AM_Context* context);
    void drawSurround(AM_Context* context);

    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    float value = 0.0f;
    uint8_t positions[8] = {};
    int32_t divisor = 0;
    int32_t pollCountdown = 0;
    uint8_t vertical = 0;
    uint8_t moduleUpdate = 0;
    uint8_t dimming = 0;
    uint8_t runningLight = 0;
    uint8_t barFromMinimum = 0;
    float runningStep = 0.0f;
    float runningRange = 1.0f;
};
