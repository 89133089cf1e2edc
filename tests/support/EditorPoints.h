// Points of an editor's skin in its window's pixels, where a host's window
// sends its pointer events.
#pragma once

#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"

#include <cmath>

namespace qxr_test
{

// The centre of the control, at the editor's scale and window offset,
// rounded to whole pixels.
inline AM_Point centreInWindow(const AM_ViewMan& viewMan, const AM_ViewControl& control)
{
    const AM_Rect r = *control.getRect();
    const float scale = viewMan.getScale();
    const AM_Point& offset = viewMan.getWindowOffset();
    return {std::round((r.x + r.w / 2) * scale + offset.x),
            std::round((r.y + r.h / 2) * scale + offset.y)};
}

} // namespace qxr_test
