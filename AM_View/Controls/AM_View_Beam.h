// The beam that a drag from a control draws to the pointer (the modulation
// assigner's and the display's): the area it covers, which is invalidated
// and reported as the overlay's bounds, and the cross-hair at its end.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Geometry.h"

class AM_Context;
class AM_ViewControl;

namespace AM_View_Beam
{

// The box spanned by the pointer and the origin, grown by 3 on every side;
// at the start united with the own rectangle; united with the 32-pixel
// square round the pointer and, with a target, with the target's rectangle
// grown by 3. At the start the result replaces the area, else the area only
// grows by it.
void updateArea(AM_Rect& area, const AM_Point& pointer, const AM_Point& origin, const AM_Rect& own,
                const AM_ViewControl* target, bool start);

// Four strokes round the centre (up, right, down, left) from radius gap to
// gap + length, and the circle through their middles, of the line width,
// in the context's current paint.
void strokeCrosshair(AM_Context* context, const AM_Point& centre, float gap, float length,
                     float width);

} // namespace AM_View_Beam
