// The arc shape.
#include "AM_View/AM_ShapeCirc.h"

#include "AM_View/AM_Context.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include <algorithm>
#include <cmath>

namespace
{

// Draws a ring segment whose angles and radii are blended between a set of fields for value 0 and
// a set for value 1. The constructor fills the colour slots by name, and ownParameters() and
// scriptFields() offer the same eight fields to the editor and to scripts. paint() reads the
// fields anew on each call, so a change shows at the next redraw.
constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr int kDefaultColours = 9;
constexpr float kMaxRadius = 0.499f;

float between(float a, float b, float t)
{
    return a + (b - a) * t;
}

} // namespace

AM_ShapeCirc::AM_ShapeCirc(AM_ViewMan* viewMan, int32_t script) : AM_Shape(viewMan, script)
{
    nameAfter("Circ");
    // Without a view manager the slots stay empty. paint() reads slots 0 to 3.
    for (int i = 0; i < kDefaultColours && viewMan; ++i)
    {
        char colourName[32];
        AM_STD::sprintv(colourName, "defaultCirc%d", i + 1);
        colours[i] = viewMan->findColour(colourName);
    }
}

std::vector<AM_Shape::Parameter> AM_ShapeCirc::ownParameters()
{
    constexpr float kNone = 1.0e30f;
    // kNone stands where the partner radius is the real limit. With RI0 at 0.40, RO0 can step down
    // to 0.40 and up to 0.499, which keeps the ring's diameter just under the smaller side.
    return {
        {"AS0", "minAngleStart", &AS0, 1.0, -360.0f, 360.0f},
        {"AE0", "minAngleArc", &AE0, 1.0, -359.0f, 359.0f},
        {"RI0", "minRadiusInner", &RI0, 0.02, 0.0f, kNone, nullptr, &RO0},
        {"RO0", "minRadiusOuter", &RO0, 0.02, -kNone, kMaxRadius, &RI0, nullptr},
        {"AS1", "maxAngleStart", &AS1, 1.0, -360.0f, 360.0f},
        {"AE1", "maxAngleArc", &AE1, 1.0, -359.0f, 359.0f},
        {"RI1", "maxRadiusInner", &RI1, 0.02, 0.0f, kNone, nullptr, &RO1},
        {"RO1", "maxRadiusOuter", &RO1, 0.02, -kNone, kMaxRadius, &RI1, nullptr},
    };
}

std::vector<AM_Shape::ScriptField> AM_ShapeCirc::scriptFields()
{
    // Four fields share each key and are told apart by the id, so changing an id would send the
    // values of existing scripts to another field.
    return {{"angles", 0, &AS0, -360.0f, 360.0f},  {"angles", 1, &AE0, -359.0f, 359.0f},
            {"angles", 2, &AS1, -360.0f, 360.0f},  {"angles", 3, &AE1, -359.0f, 359.0f},
            {"radius", 0, &RI0, 0.0f, kMaxRadius}, {"radius", 1, &RO0, 0.0f, kMaxRadius},
            {"radius", 2, &RI1, 0.0f, kMaxRadius}, {"radius", 3, &RO1, 0.0f, kMaxRadius}};
}

void AM_ShapeCirc::paint(AM_Context* context, const AM_Rect& r, float value, float, float alpha,
                         AM_Colour*, AM_Colour*)
{
    if (!context || !(alpha > 0.0f))
        return;
    const AM_Point c{r.x + r.w * centreX, r.y + r.h * centreY};
    const float S = std::min(r.w, r.h);
    const float ri = between(RI0, RI1, value) * S;
    const float ro = between(RO0, RO1, value) * S;
    // Value 0.25 lies halfway (t = 0.5) from colour 0 to colour 1, and 0.75 halfway from colour 1
    // to colour 2. At 0.5 the second half starts with t = 0 on colour 1, so the colour does not
    // jump.
    const bool low = value < 0.5f;
    AM_Colour* first = low ? colours[0] : colours[1];
    AM_Colour* second = low ? colours[1] : colours[2];
    const float t = low ? 2.0f * value : 2.0f * (value - 0.5f);
    // With the first stop empty, the second is blended with itself and gives a constant colour;
    // with the second empty, the first is used unblended.
    const AM_Colour* start = first ? first : second;
    float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (start)
    {
        rgba[0] = start->red;
        rgba[1] = start->green;
        rgba[2] = start->blue;
        rgba[3] = alpha * start->alpha;
    }
    if (second)
    {
        rgba[0] = between(rgba[0], second->red, t);
        rgba[1] = between(rgba[1], second->green, t);
        rgba[2] = between(rgba[2], second->blue, t);
        rgba[3] = between(rgba[3], alpha * second->alpha, t);
    }
    context->setColour(rgba[0], rgba[1], rgba[2], rgba[3]);
    const float startAngle = between(AS0, AS1, value);
    // With the default angles, value 0.5 starts at -135, spans 135.5 degrees and ends at 0.5. An
    // arc length may be negative, hence the min and max in the call below.
    const float endAngle = startAngle + between(AE0, AE1, value);
    context->drawArc(c, ri, ro, std::min(startAngle, endAngle), std::max(startAngle, endAngle));
    if (const AM_Colour* pointer = colours[3])
    {
        context->setColour(pointer->red, pointer->green, pointer->blue, alpha * pointer->alpha);
        // Angle 0 gives (0, -1), which is up because y grows downwards. The pointer follows
        // endAngle itself, so with a negative arc length it sits at the smaller angle.
        const AM_Point u{std::sin(endAngle * kDegrees), -std::cos(endAngle * kDegrees)};
        context->drawLine({c.x + ri * u.x, c.y + ri * u.y}, {c.x + ro * u.x, c.y + ro * u.y}, 1.0f);
    }
}
