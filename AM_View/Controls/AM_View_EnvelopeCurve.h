// The envelope curve of the skin ("EnvelopeCurve"): the shape of an
// envelope whose times and levels are plain parameters, drawn from them and
// edited by dragging its corners. Attack, decay and release each take a
// quarter of the width at their full value, the sustain holds for a
// quarter; the segments bend as the envelope's exponential phases do, and
// the sustain falls or rises by the fall-rise parameter. Three handles move
// the parameters: the attack's peak sideways (attack), the decay's end
// sideways and up and down (decay and sustain), the release's end sideways
// (release). A press away from the handles takes the handle of the segment
// under it; Shift drags finely, a double click restores the handle's
// defaults, the context click opens the ports' menu (MIDI learn, locks).
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"

#include <array>
#include <cstdint>

class AM_View_EnvelopeCurve : public AM_ViewControl
{
public:
    enum PortIndex : int32_t
    {
        kAttack = 0,
        kDecay = 1,
        kSustain = 2,
        kRelease = 3,
        kFallRise = 4,
        kFallRiseRange = 5,
        kPortCount = 6,
    };
    enum Handle : int32_t
    {
        kNoHandle = -1,
        kAttackHandle = 0,
        kDecayHandle = 1,
        kReleaseHandle = 2,
        kHandles = 3,
    };
    enum ColourSlot : int32_t
    {
        kBackgroundColour = 0,
        kBorderColour = 1,
        kGridColour = 2,
        kLineColour = 3,
        kFillColour = 4,
        kHandleColour = 5,
        kHoverColour = 6,
    };
    // The plot lies this far inside the bounds, so that the handles at its
    // edges stay inside the control.
    static constexpr float kInset = 4.0f;
    static constexpr float kHandleRadius = 3.0f;
    // A press this close to a handle takes it.
    static constexpr float kGrabDistance = 8.0f;
    static constexpr float kFineFactor = 0.1f;
    static constexpr int32_t kSegmentSteps = 16;
    // The points of the outline: four segments, the start and the two
    // corners below that close the fill.
    static constexpr int32_t kOutlinePoints = 4 * kSegmentSteps + 3;

    // The places of the shape in the plot, in pixels.
    struct Geometry
    {
        AM_Rect plot;
        float quarter = 0.0f; // the width of a segment at its full value
        float attackX = 0.0f;
        float decayX = 0.0f;
        float holdEndX = 0.0f;
        float releaseX = 0.0f;
        float sustainY = 0.0f;
    };

    AM_View_EnvelopeCurve(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "EnvelopeCurve"; }
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    // The base would hold a gesture with the host on all six ports for the
    // press; a handle moves one or two of them, and the press holds the
    // gestures of those itself (mouseDown to mouseUp), so that a host
    // writing the automation of touched parameters leaves the others alone.
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    void mouseMove(const AM_Point& previous, const AM_Point& point) override;
    void mouseLeave(const AM_Point& previous, const AM_Point& point) override;
    void draw(AM_Context* context) override;

    // The level of the envelope (0..1) a fraction t (0..1) into a phase
    // that starts at from, aims at target past its end and ends at end:
    // the exponential approach that reaches end at t = 1.
    static float approach(float from, float end, float target, float t);

    Geometry geometry() const;
    // The centre of a handle, in pixels.
    AM_Point handlePoint(int32_t handle) const;
    // The handle a press at the point takes, or kNoHandle outside the plot.
    int32_t handleAt(const AM_Point& point) const;
    // The level (0..1) at a pixel column of the plot.
    float levelAt(float x) const;
    float getPortValue(int32_t port) const { return values[static_cast<size_t>(port)]; }
    int32_t getHovered() const { return hovered; }
    int32_t getDragged() const { return dragged; }

private:
    // The value of a port as a fraction of its range.
    float fraction(int32_t port) const;
    void setFraction(int32_t port, float f);
    // The level at which the sustain's hold ends.
    float holdEndLevel() const;
    float holdLevel(float t) const;
    int32_t buildOutline(std::array<AM_Point, kOutlinePoints>& outline) const;

    std::array<float, kPortCount> values = {1.0f, 50.0f, 100.0f, 20.0f, 0.0f, 100.0f};
    std::array<float, kPortCount> minima = {0.0f, 0.0f, 0.0f, 0.0f, -100.0f, 0.0f};
    std::array<float, kPortCount> maxima = {100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f};
    std::array<float, kPortCount> defaults = {1.0f, 50.0f, 100.0f, 20.0f, 0.0f, 100.0f};
    // The drag: the handle, the press point, the fractions at the press and
    // whether it is fine.
    int32_t dragged = kNoHandle;
    // The gestures of the ports the dragged handle moves.
    AM_PortGestures gestures;
    int32_t hovered = kNoHandle;
    AM_Point pressPoint;
    std::array<float, kPortCount> pressFractions = {};
    bool fine = false;
};
