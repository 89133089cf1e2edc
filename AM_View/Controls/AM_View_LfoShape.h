// The LFO shape of the skin ("LfoShape"): one cycle of one of the LFO's four
// outputs (triangle, square, random, sine, the property "output") drawn
// from its symmetry, phase and polarity parameters as the LFO computes
// them: the triangle rises until the symmetry and falls after it, the
// square is low while it rises and high while it falls, the random output
// glides to its next value while rising and holds it while falling, the
// sine ignores the symmetry. The phase moves the cycle's start; a positive
// polarity draws 0..1 over the bottom line, a bipolar one -1..1 round the
// middle. It only shows; it edits nothing.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstdint>

class AM_View_LfoShape : public AM_ViewControl
{
public:
    enum PortIndex : int32_t
    {
        kSymmetry = 0,
        kPhase = 1,
        kPolarity = 2,
        kPortCount = 3,
    };
    enum Output : int32_t
    {
        kTriangle = 0,
        kSquare = 1,
        kRandom = 2,
        kSine = 3,
        kOutputs = 4,
    };
    enum ColourSlot : int32_t
    {
        kBackgroundColour = 0,
        kBorderColour = 1,
        kGridColour = 2,
        kLineColour = 3,
        kFillColour = 4,
    };
    static constexpr float kInset = 2.0f;
    static constexpr int32_t kSteps = 96;

    AM_View_LfoShape(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "LfoShape"; }
    void setParameterValue(int32_t i, const void* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    void draw(AM_Context* context) override;
    // It edits nothing: outside the skin editor a press is refused before
    // the host hears a gesture of its parameters or an undo step opens.
    bool beginDrag(const AM_Point& point, uint32_t modifiers) override;
    // Nor do keys typed at it change the symmetry.
    bool keysEditFirstPort() const override { return false; }

    // The bipolar value (-1..1) of an output at the cycle position q (0..1)
    // for a symmetry (0..1), before the phase moves it.
    static float valueAt(int32_t output, double q, double symmetry);
    // The shown value of the output at a position across the control (0..1):
    // the phase applied, and 0..1 when the polarity is positive.
    float shownValue(double across) const;

    int32_t getOutput() const { return output; }
    void setOutput(int32_t k) { output = k >= 0 && k < kOutputs ? k : kTriangle; }
    bool isUnipolar() const { return polarity >= 0.5f; }

private:
    float symmetry = 50.0f; // percent
    float phase = 0.0f;     // percent of a cycle
    float polarity = 0.0f;  // 0 bipolar, 1 positive
    int32_t output = kTriangle;
};
