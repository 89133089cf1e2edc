// The arc shape: a ring segment that grows with the value, coloured along
// three value stops, with a pointer line at its end.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Shape.h"

class AM_ShapeCirc : public AM_Shape
{
public:
    // "Circ %d"; colour slots 0 to 8 from the owner's colours "defaultCirc1"
    // to "defaultCirc9" (empty where there is none).
    AM_ShapeCirc(AM_ViewMan* owner, int32_t scriptId);
    const char* getTypeName() const override { return "circ"; }
    int numColours() const override { return 9; }
    // The ring between the value's radii from its start angle over its arc
    // length, in the colour between the value's two stops (opaque black
    // without stop colours) multiplied by alpha; the pointer in colour 3.
    // No override is used.
    void paint(AM_Context* context, const AM_Rect& r, float value, float angle, float alpha,
               AM_Colour* fillOverride, AM_Colour* secondOverride) override;

    // Angles in degrees (start, arc length) and radii as fractions of the
    // smaller side, at value 0 and at value 1; the centre as fractions of
    // the rectangle.
    float AS0 = -135.0f;
    float AE0 = 1.0f;
    float RI0 = 0.4f;
    float RO0 = 0.4f;
    float AS1 = -135.0f;
    float AE1 = 270.0f;
    float RI1 = 0.45f;
    float RO1 = 0.45f;
    float centreX = 0.5f;
    float centreY = 0.5f;

protected:
    std::vector<Parameter> ownParameters() override;
    std::vector<ScriptField> scriptFields() override;
    const char* statusName() const override { return "CircParam"; }
};
