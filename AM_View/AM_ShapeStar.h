// The star shape: a regular polygon with rounded corners and optionally
// bowed edges, turned by the value.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Shape.h"

// The outline of a star of N corners at radius R about c, corner circles of
// radius cr, edges bowed by bow (1: straight), the first corner at start
// radians from the +x axis towards +y: N points with sharp corners, N × nc
// with rounded ones (nc = trunc(cr × bow), at most 10), N × 2nc with bowed
// edges. out needs room for N × 20 points.
int starPoints(AM_Point* out, const AM_Point& c, float R, float cr, float bow, float start, int N);

class AM_ShapeStar : public AM_Shape
{
public:
    static constexpr int kMaxPoints = 600;

    // "Star Shape %d"; five edges, no rounding, bow or outline.
    AM_ShapeStar(AM_ViewMan* owner, int32_t scriptId);
    const char* getTypeName() const override { return "star shape"; }
    int numColours() const override { return 2; }
    // The outline filled with the fill colour, then drawn closed with
    // colour 1 (unscaled whatever the alpha) at the outline width.
    void paint(AM_Context* context, const AM_Rect& r, float value, float angle, float alpha,
               AM_Colour* fillOverride, AM_Colour* secondOverride) override;
    // 0 when the star has more edges than maxPoints or its outline does not
    // fit below maxPoints.
    int buildOutline(AM_Point* out, const AM_Rect& r, float value, float angle,
                     int maxPoints) override;

    float minAngle = 0.0f;
    float maxAngle = 0.0f;
    float numEdges = 5.0f;
    float cornerRadius = 0.0f;
    float edgeBow = 0.0f;
    float outlineWidth = 0.0f;

protected:
    std::vector<Parameter> ownParameters() override;
    std::vector<ScriptField> scriptFields() override;

private:
    // The outline into a buffer of kMaxPoints.
    int outline(AM_Point* out, const AM_Rect& r, float value) const;
};
