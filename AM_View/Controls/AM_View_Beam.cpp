// The beam's area and its cross-hair.
#include "AM_View/Controls/AM_View_Beam.h"

#include "AM_View/AM_Context.h"
#include "AM_View/AM_ViewControl.h"

#include <algorithm>
#include <cmath>

namespace
{

// Works out the area a beam covers and strokes the cross-hair at its end. updateArea builds one
// box from the drag's points and rectangles and folds it into the caller's area; strokeCrosshair
// only issues draw calls. Neither keeps state between calls.
constexpr float kMargin = 3.0f;
constexpr float kCrosshairBox = 32.0f;
constexpr float kPi = 3.14159265358979f;

AM_Rect grown(const AM_Rect& r)
{
    return {r.x - kMargin, r.y - kMargin, r.w + 2 * kMargin, r.h + 2 * kMargin};
}

} // namespace

void AM_View_Beam::updateArea(AM_Rect& area, const AM_Point& pointer, const AM_Point& origin,
                              const AM_Rect& own, const AM_ViewControl* target, bool start)
{
    // The smaller coordinates become the corner, so width and height stay non-negative whichever
    // way the drag goes: pointer (10, 20) and origin (50, 5) give {10, 5, 40, 15}, grown to {7, 2,
    // 46, 21}.
    const float left = std::min(pointer.x, origin.x);
    const float top = std::min(pointer.y, origin.y);
    AM_Rect box = grown(
        {left, top, std::max(pointer.x, origin.x) - left, std::max(pointer.y, origin.y) - top});
    if (start)
        box = box.unitedWith(own);
    box = box.unitedWith({pointer.x - kCrosshairBox / 2, pointer.y - kCrosshairBox / 2,
                          kCrosshairBox, kCrosshairBox});
    if (target)
        box = box.unitedWith(grown(*target->getRect()));
    // While dragging, the old area stays included, so the place the beam has just left is still
    // covered.
    area = start ? box : box.unitedWith(area);
}

void AM_View_Beam::strokeCrosshair(AM_Context* context, const AM_Point& centre, float gap,
                                   float length, float width)
{
    for (int quarter = 0; quarter < 4; ++quarter)
    {
        const float angle = static_cast<float>(quarter) * kPi / 2.0f;
        const float dx = std::sin(angle);
        const float dy = -std::cos(angle);
        context->drawLine({centre.x + dx * gap, centre.y + dy * gap},
                          {centre.x + dx * (gap + length), centre.y + dy * (gap + length)}, width);
    }
    context->drawCircle(centre, gap + length / 2.0f, width);
}
