// The smallest form of the control base's painting of the tree and its hit
// test that the panes and the drawing view manager need; the full
// geometry, hit testing and painting of the controls replace it.
#include "AM_View/AM_Context.h"
#include "AM_View/AM_ViewControl.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace
{

// Overlap with touching edges counted, as the dirty region counts it.
bool overlaps(const AM_Rect& a, const AM_Rect& b)
{
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

// All four edges belong to the rectangle, so a point on the border shared by two neighbours lies
// in both.
bool inside(const AM_Rect& r, const AM_Point& p)
{
    return r.x <= p.x && p.x <= r.x + r.w && r.y <= p.y && p.y <= r.y + r.h;
}

} // namespace

void AM_ViewControl::paintTree(AM_Context* context, const AM_Rect& dirty, bool drawControls,
                               bool decorations, bool siblings)
{
    if (context && isVisible(true))
    {
        context->setFont(nullptr);
        if (overlaps(bounds, dirty))
        {
            if (drawControls)
                draw(context);
            if (decorations)
                drawDecorations(context);
            if (AM_ViewControl* child = getFirstChildControl())
                child->paintTree(context, dirty, drawControls, decorations, true);
            context->setFont(nullptr);
            if (decorations)
                drawAfterChildren(context);
        }
        else if ((state & AM_ControlState::kEditMode) != 0 || !isContainer())
        {
            if (AM_ViewControl* child = getFirstChildControl())
                child->paintTree(context, dirty, drawControls, decorations, true);
        }
    }
    // This stands outside the visibility test, so that a hidden control does not cut off the
    // siblings after it.
    if (siblings)
        if (AM_ViewControl* sibling = getNextControl())
            sibling->paintTree(context, dirty, drawControls, decorations, true);
}

// Asks the later siblings first, as they are painted on top, and hands them the best control found
// so far. Only when none of them answers does this control look into its own children and then at
// itself.
AM_ViewControl* AM_ViewControl::getControlInPoint(const AM_Point& p, bool relative,
                                                  AM_ViewControl* best)
{
    const bool in = inside(bounds, p);
    const uint32_t z = getZLayer();
    // A null best counts as layer 0. The overlay comparison never meets a null best: below, layer
    // 0 is accepted before it, and a higher layer cannot tie with 0.
    const uint32_t bestZ = best ? best->getZLayer() : 0;
    const auto aboveInOverlays = [this](const AM_ViewControl* a, const AM_ViewControl* b)
    { return owner && owner->getOverlayIndex(a) > owner->getOverlayIndex(b); };
    if (AM_ViewControl* sibling = getNextControl())
    {
        AM_ViewControl* candidate = best;
        if (isVisible(true) && in &&
            (z == 0 || z > bestZ || (z == bestZ && aboveInOverlays(this, best))))
            candidate = this;
        if (AM_ViewControl* found = sibling->getControlInPoint(p, relative, candidate))
            return found;
    }
    if (!isVisible(true))
        return nullptr;
    if (relative)
        AM_STD::log("getControlInPoint RELATIVE");
    const bool editing = (state & AM_ControlState::kEditMode) != 0;
    AM_ViewControl* child = getFirstChildControl();
    // In edit mode the search goes on into the children even when the point is outside, since
    // paintTree shows children that stick out there.
    if (!in && !(editing && child))
        return nullptr;
    if (z > 0 && !editing && (z < bestZ || (z == bestZ && !aboveInOverlays(this, best))))
        return nullptr;
    AM_ViewControl* found = nullptr;
    if (child)
    {
        // The children start without a candidate, so they compete among themselves only.
        found = child->getControlInPoint(p, relative, nullptr);
    }
    else if (z == 0 && best)
    {
        const AM_ViewControl* up = getParentControl();
        const uint32_t upZ = up ? up->getZLayer() : 0;
        if (upZ < bestZ || (upZ == bestZ && !aboveInOverlays(up, best)))
            found = best;
    }
    // No child took the point, so the control itself does, but only if the point is within its
    // bounds; a search that came here for children sticking out ends with null.
    if (!found && in)
        found = this;
    return found;
}
