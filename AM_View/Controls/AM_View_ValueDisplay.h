// The numeric readout of the skin ("ValueDisplay"): the current value of a
// floating-point or meter parameter as a number with a fixed count of
// decimals, or as a time in seconds or milliseconds, or, with a value
// graphic, as that graphic's position. It never changes the parameter and
// polls the value on the control timer.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_FontControl.h"

#include <cstdint>
#include <string>

class AM_View_ValueDisplay : public AM_FontControl
{
public:
    static constexpr int32_t kMaxDecimalPlaces = 10;
    enum TextFormat : uint32_t
    {
        kNone = 0,
        kSeconds = 1,
    };

    AM_View_ValueDisplay(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    // The text of a value: fixed-point with the decimals (at most ten, none
    // below zero); "Seconds" shows values below 1 as "ms" times 1000, others
    // with "s". Any other format gives an empty text.
    static std::string formatValue(float value, int32_t decimalPlaces, uint32_t textFormat);

    const char* getTypeName() const override { return "ValueDisplay"; }
    // Port 0 with a parameter: its range and default, and the display joins
    // the timer chain.
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void timer() override;
    void draw(AM_Context* context) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    bool isMidiLearnable() const override { return true; }
    // A readout only: the arrow keys pass it by, a press tells the host of
    // no edit, and keys typed while it has the focus (after a click) change
    // nothing.
    bool keysEditFirstPort() const override { return false; }
    bool pressEditsParameters(const AM_Point& /*point*/) const override { return false; }

    // The text draw shows now (read afresh from the provider).
    std::string currentText();
    float getShownValue() const { return value; }
    int32_t getDecimalPlaces() const { return decimalPlaces; }
    uint32_t getTextFormat() const { return textFormat; }

private:
    const float* currentValue();

    float minValue = 0.0f;
    float maxValue = 0.0f;
    float defaultValue = 0.0f;
    float value = 0.0f;
    int32_t decimalPlaces = 0;
    uint32_t textFormat = kNone;
};
