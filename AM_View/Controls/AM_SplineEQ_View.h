// The spline EQ view of the skin ("SplineEQ_View"): four bands (a low
// shelf, two bells, a high shelf) drawn as their true state-variable filter
// responses over a logarithmic axis of 20 Hz to 20 kHz and +-12 dB, each
// with its fill, curve and handle, plus the summed response. Handles drag
// frequency and gain, the wheel over a handle sets its Q, a double click
// resets its gain.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_PortGestures.h"

#include <array>
#include <cstdint>
#include <vector>

// The conversions and filter responses of the spline EQ.
namespace AM_SplineEQMath
{
constexpr float kMinFrequencyHz = 20.0f;
constexpr float kMaxFrequencyHz = 20000.0f;
constexpr float kMinGainDb = -12.0f;
constexpr float kMaxGainDb = 12.0f;
constexpr float kMinQ = 0.1f;
constexpr float kMaxQ = 12.0f;
constexpr float kSampleRateHz = 48000.0f;

// log2 by the float's exponent and a quadratic in its mantissa, exact at
// powers of two; 0 for x <= 0.
float fastLog2(float x);
// 2^u by a cubic in the fraction, with the integer part in the exponent.
float fastExp2(float u);
// The MIDI note of a frequency (69 at 440 Hz).
float note(float frequencyHz);
// A frequency port's value (semitones above 55 Hz) and back.
float frequencyValueOf(float frequencyHz);
float frequencyOfValue(float value);
// A Q port's value 0..100 and back (50 is Q 4).
float qOfValue(float value);
float valueOfQ(float q);

// The band kinds of a record.
constexpr uint32_t kBell = 0;
constexpr uint32_t kLowShelf = 2;
constexpr uint32_t kHighShelf = 4;

// The response of one band, its coefficients computed once.
class BandResponse
{
public:
    BandResponse(uint32_t type, float frequencyHz, float gainDb, float q);
    // The magnitude at the frequency, in dB.
    float dbAt(float frequencyHz) const;

private:
    float a0 = 1, a1 = 0, a2 = 0, b0 = 1, b1 = 0, b2 = 0;
};
} // namespace AM_SplineEQMath

class AM_View_SplineEQ : public AM_FontControl
{
public:
    struct Band
    {
        uint32_t type = AM_SplineEQMath::kBell;
        float frequency = 1000.0f;
        float frequencyValue = 0.0f;
        float gain = 0.0f;
        float q = 1.0f;
        float qValue = 0.0f;
        uint32_t index = 0;
    };
    static constexpr int32_t kPortBands = 8;
    static constexpr int32_t kGlobalGainPort = 24;
    static constexpr int32_t kMorphPort = 25;
    static constexpr int32_t kPortCount = 27;
    static constexpr float kMargin = 8.0f;
    static constexpr float kHandleRadius = 8.0f;

    AM_View_SplineEQ(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "SplineEQ_View"; }
    const void* getPortValuePointer(int32_t i) override;
    void setParameterValue(int32_t i, const void* value) override;
    void draw(AM_Context* context) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // The base would hold a gesture with the host on all 27 ports for the
    // press; a handle moves its band's frequency and gain, and the press
    // holds the gestures of those two itself (mouseDown to mouseUp), so that
    // a host writing the automation of touched parameters leaves the others
    // alone.
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    // A band's handle names its frequency; a press beside the handles
    // names none.
    int32_t portAtPoint(const AM_Point& point) override { return hitHandle(point); }
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    // Several bands and no one value to type into: the arrow keys pass the
    // view by, and keys typed while it has the focus change nothing (typed
    // entry would set the first port, the first band's frequency, whichever
    // band was clicked).
    bool keysEditFirstPort() const override { return false; }
    // The wheel changes a value only over a handle (its band's Q): only
    // there does a turn open the base's wheel gesture with its undo record.
    void beginWheelGesture() override;
    bool wheelChangedValue() const override;
    // Only the Q of the band the turn began on: the host hears no gesture
    // of the parameters the wheel leaves alone.
    bool wheelMovesPort(int32_t port) const override;
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    void mouseMove(const AM_Point& previous, const AM_Point& point) override;
    void mouseLeave(const AM_Point& previous, const AM_Point& point) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;

    // Fills the band's curve (points relative to the plot's top-left corner,
    // one per pixel column) and writes its handle point in root
    // coordinates, which joins the handle list.
    virtual void computeBandCurve(std::vector<AM_Point>& curve, AM_Point& handle, const Band& band);
    // The sum of the band curves, one point per column below the width.
    std::vector<AM_Point> summedCurve(const std::vector<std::vector<AM_Point>>& curves) const;

    const std::vector<Band>& getBands() const { return bands; }
    const std::vector<AM_Point>& getHandles() const { return handles; }
    int32_t getHoveredBand() const { return hoveredBand; }
    bool isDragging() const { return dragging; }
    // The vertical shift of the whole display by the global gain, in pixels
    // of the plot's current height; negative (up) for a positive gain.
    float getGlobalGainOffset() const;
    AM_Rect plotRect() const;
    // The axes of the plot of the current size.
    float xOfFrequency(float frequencyHz) const;
    float frequencyOfX(float x) const;
    float yOfGain(float gainDb) const;

private:
    int32_t hitHandle(const AM_Point& point) const;
    bool wheelBandHovered() const;
    // The value within the range of the port's parameter.
    float withinRange(int32_t port, float v);
    void change(int32_t port, float v);
    void take(int32_t port, float v);
    void applyDeferred();
    void endHover();

    std::vector<Band> bands;
    std::vector<AM_Point> handles;
    float globalGainDb = 0.0f;
    float morph = 0.0f;
    int32_t hoveredBand = -1;
    bool hovering = false;
    int32_t draggedBand = -1;
    // The press point less the centre of the handle it grabbed.
    AM_Point grabOffset;
    // The band under the pointer when the open wheel gesture began.
    int32_t wheelBand = -1;
    bool dragging = false;
    // The gestures of the dragged band's frequency and gain.
    AM_PortGestures gestures;
    // Values from the engine that arrived while the pointer hovered or
    // dragged, applied when it stops: the latest per port.
    std::array<float, kPortCount> deferred{};
    std::array<uint8_t, kPortCount> hasDeferred{};
};
