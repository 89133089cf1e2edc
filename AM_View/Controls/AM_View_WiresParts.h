// What the jack and the socket share: their slots, the geometry of plugs
// and cable boxes, the palette and the tree in which jacks are found.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_WiresBoss.h"

#include <cmath>
#include <cstdint>

namespace AM_WiresParts
{

inline const AM_SlotName kJackColours[] = {"Ring", "Inner", "Wire"};
inline const AM_SlotName kSocketColours[] = {"Ring", "Inner", "Outer", "Wire"};
inline const AM_SlotName kWireGraphics[] = {"WirePlug"};
constexpr int32_t kRing = 0;
constexpr int32_t kInner = 1;
constexpr int32_t kJackWire = 2;
constexpr int32_t kSocketWire = 3;

inline AM_Point centreOf(const AM_Rect& r)
{
    return {r.x + r.w / 2.0f, r.y + r.h / 2.0f};
}

inline AM_Rect grown(const AM_Rect& r, float by)
{
    return {r.x - by, r.y - by, r.w + 2.0f * by, r.h + 2.0f * by};
}

inline AM_Rect lineBox(const AM_Point& a, const AM_Point& b)
{
    const float x = std::fmin(a.x, b.x);
    const float y = std::fmin(a.y, b.y);
    return grown({x, y, std::fabs(b.x - a.x), std::fabs(b.y - a.y)}, 8.0f);
}

inline AM_Colour* paletteColour(AM_ViewMan* viewMan, int32_t index)
{
    char name[8];
    AM_Wires::paletteName(index, name);
    return viewMan ? viewMan->findColour(name) : nullptr;
}

// The top of the control tree, in which jacks are looked up by name.
inline AM_ViewControl* wireRoot(AM_ViewMan* viewMan)
{
    if (!viewMan)
        return nullptr;
    return viewMan->getRootView() ? viewMan->getRootView() : viewMan->getRootPane();
}

inline void drawPlug(AM_ViewControl& control, AM_Context* context, const AM_Rect& r)
{
    if (!context)
        return;
    if (AM_Graphic* plug = control.getGraphic(0))
        plug->paintSimple(context, r, 1.0f);
    if (AM_Colour* ring = control.getColour(kRing))
    {
        context->setPaint(ring);
        context->fillRect(r);
    }
    if (AM_Colour* inner = control.getColour(kInner))
    {
        context->setPaint(inner);
        context->frameRect({r.x + 0.5f, r.y + 0.5f, r.w - 1.0f, r.h - 1.0f}, 1.0f);
    }
}

} // namespace AM_WiresParts
