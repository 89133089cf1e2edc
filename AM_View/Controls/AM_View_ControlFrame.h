// Pieces the data controls of this folder share: the plain frame they paint
// under their content (a background picture, a fill, a border inset by half
// a pixel) and a port table built at run time from generated names.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ViewPort.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include <cstdint>

namespace AM_View_ControlFrame
{

// Paints what is set of the three, in this order: the picture over the
// bounds at frame position 1, the fill, the border of width 1.
inline void paint(AM_Context* context, const AM_Rect& bounds, AM_Graphic* picture, AM_Colour* fill,
                  AM_Colour* border)
{
    if (picture)
        picture->paintSimple(context, bounds, 1.0f);
    if (fill)
    {
        context->setPaint(fill);
        context->fillRect(bounds);
    }
    if (border)
    {
        context->setPaint(border);
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           1.0f);
    }
}

// A table of N port definitions, each accepting one parameter type; the
// types array must outlive the table (a static of the caller).
template <int32_t N>
struct PortTable
{
    void set(int32_t i, const char* name, const uint32_t* type)
    {
        ports[i].index = static_cast<uint32_t>(i);
        AM_STD::sprintv(ports[i].name, "%s", name);
        ports[i].typeCount = 1;
        ports[i].types = type;
    }
    AM_ViewPortDefinition ports[N];
};

} // namespace AM_View_ControlFrame
