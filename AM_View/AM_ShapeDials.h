// The dial shapes described by their property descriptors: the hexagonal
// rect (a panel with slanted sides), the rotating triangle (a pointer that
// turns with the value) and the tick ring (a scale of ticks round a
// centre). Angles are degrees, 0 up, clockwise on the y-down screen.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Shape.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <algorithm>
#include <cmath>

// The points of one tick at angle a from the centre c into out (room for
// 50): mode 0 a bar from inner to outer of the width (4 points), mode 1 a
// dot, a regular polygon of radius outer on the inner radius with
// trunc(2 × outer) corners, 5 to 30; other modes none. Returns the count.
int tickPoints(AM_Point* out, const AM_Point& c, float a, float outer, float inner, float width,
               int mode);

class AM_ShapeHexaRect : public AM_Shape
{
public:
    AM_ShapeHexaRect(AM_ViewMan* owner, int32_t scriptId);
    const char* getTypeName() const override { return "hexarect"; }
    int numColours() const override { return 1; }
    // "hexOut": how far in (per cent of the width) the top and bottom sides
    // start.
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // Fills the outline with the fill colour.
    void paint(AM_Context* context, const AM_Rect& r, float value, float angle, float alpha,
               AM_Colour* fillOverride, AM_Colour* secondOverride) override;
    // 6 points when the slanted sides meet inside the rectangle, else 8;
    // the first point repeated after them (room for 10).
    int buildOutline(AM_Point* out, const AM_Rect& r, float value, float angle,
                     int maxPoints) override;

    float hexOut = 0.0f;
};

class AM_ShapeRotateTri : public AM_Shape
{
public:
    AM_ShapeRotateTri(AM_ViewMan* owner, int32_t scriptId);
    const char* getTypeName() const override { return "rotate tri"; }
    int numColours() const override { return 1; }
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    void paint(AM_Context* context, const AM_Rect& r, float value, float angle, float alpha,
               AM_Colour* fillOverride, AM_Colour* secondOverride) override;
    // The triangle pointing from the centre at the value's angle: first
    // base point, tip, second base point (again in the fourth place).
    int buildOutline(AM_Point* out, const AM_Rect& r, float value, float angle,
                     int maxPoints) override;

    float minAngle = -150.0f;
    float maxAngle = 150.0f;
    float innerRadius = 50.0f;
    float outerRadius = 70.0f;
    float arrowAngle = 60.0f;
};

class AM_ShapeTickRing : public AM_Shape
{
public:
    struct Tick
    {
        int index;
        float angle;
        float outer, inner, width;
        bool main;
    };

    // "Tick Ring %d".
    AM_ShapeTickRing(AM_ViewMan* owner, int32_t scriptId);
    const char* getTypeName() const override { return "tick ring"; }
    int numColours() const override { return 1; }
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // Every tick in the tick colour, a gradient running along the ring; the
    // value is not used.
    void paint(AM_Context* context, const AM_Rect& r, float value, float angle, float alpha,
               AM_Colour* fillOverride, AM_Colour* secondOverride) override;
    // The ticks for the rectangle in order: (numTicks − 1) × (numDivs + 1)
    // + 1 of them from minAngle to maxAngle, every (numDivs + 1)-th a main
    // tick. Counts are kept within their descriptors' ranges.
    template <typename Visit>
    void forEachTick(const AM_Rect& r, Visit&& visit) const;
    int tickCount() const
    {
        return (std::clamp(AM_math::saturatedInt(numTicks), 2, 100) - 1) * divisions() + 1;
    }
    // Division ticks per main tick, plus one.
    int divisions() const { return std::clamp(AM_math::saturatedInt(numDivs), 0, 10) + 1; }

    float minAngle = -150.0f;
    float maxAngle = 150.0f;
    float numTicks = 5.0f;
    float numDivs = 0.0f;
    float innerRadius = 50.0f;
    float outerRadius = 70.0f;
    float tickWidth = 2.0f;
    float divWidth = 1.0f;
    float divLen = 0.0f;
    float shape = 0.0f;
};

template <typename Visit>
void AM_ShapeTickRing::forEachTick(const AM_Rect& r, Visit&& visit) const
{
    const float half = r.w / 2.0f;
    const int divs = divisions();
    const int n = tickCount();
    const float step = (maxAngle - minAngle) / static_cast<float>(n - 1);
    float angle = minAngle;
    for (int i = 0; i < n; ++i, angle += step)
    {
        const bool main = i % divs == 0;
        const float outer = half * outerRadius / 100.0f;
        visit(Tick{i, angle, main ? outer : outer * divLen / 100.0f, half * innerRadius / 100.0f,
                   main ? half * tickWidth / 100.0f : half * divWidth / 100.0f * tickWidth / 100.0f,
                   main});
    }
}
