// The control base's geometry: moving, sizing and scaling subtrees, the
// areas a control shows, hit testing and invalidation.
#include "AM_View/AM_PathGeometry.h"
#include "AM_View/AM_ViewControl.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace
{

constexpr float kMinimumEdge = 6.0f;

} // namespace

// Turns positions relative to the parent into absolute ones for a subtree. Siblings get the same
// d, children this control's new position, so the parent has to be shifted first. With d (100, 0)
// a parent at (10, 20) goes to (110, 20) and its child at (5, 5) to (115, 25).
void AM_ViewControl::offsetBy(const AM_Point& d)
{
    bounds.x += d.x;
    bounds.y += d.y;
    if (AM_ViewControl* child = getFirstChildControl())
        child->offsetBy({bounds.x, bounds.y});
    if (AM_ViewControl* sibling = getNextControl())
        sibling->offsetBy(d);
    boundsChanged();
}

// A positive argument pushes its edge outward, a negative one pulls it in: left 10 turns x 50, w
// 100 into x 40, w 110. Children keep their bounds.
void AM_ViewControl::growBy(float left, float top, float right, float bottom, bool selection)
{
    if (visible)
        invalidate();
    bounds.x -= left;
    bounds.y -= top;
    bounds.w += left + right;
    bounds.h += top + bottom;
    bounds.w = bounds.w < kMinimumEdge ? kMinimumEdge : bounds.w;
    bounds.h = bounds.h < kMinimumEdge ? kMinimumEdge : bounds.h;
    if (selection && nextSelected)
        nextSelected->growBy(left, top, right, bottom, true);
    if (visible)
        invalidate();
    if (owner && owner->isConstructionHistoryOn())
    {
        // The record is a local, so its address is good only until sendMessage returns.
        struct
        {
            uint32_t zero;
            float deltas[4];
        } record = {0, {left, top, right, bottom}};
        sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kPrototypeGrew, 0, &record);
    }
    boundsChanged();
}

// Bounds are absolute, so the whole subtree moves by one delta. The first child gets siblings as
// true to reach the other children; the next selected control gets false, so its unselected
// siblings stay put.
void AM_ViewControl::moveBy(float dx, float dy, bool siblings, bool selection)
{
    const AM_Rect old = bounds;
    bounds.x += dx;
    bounds.y += dy;
    if (AM_ViewControl* child = getFirstChildControl())
        child->moveBy(dx, dy, true, selection);
    if (siblings)
        if (AM_ViewControl* sibling = getNextControl())
            sibling->moveBy(dx, dy, true, selection);
    if (selection && isSelected() && nextSelected)
        nextSelected->moveBy(dx, dy, false, selection);
    boundsChanged();
    // The area left behind needs a repaint too, and invalidate() knows only the new bounds, hence
    // the copy taken at the start.
    if (visible && owner)
    {
        if (old.w > 0.0f && old.h > 0.0f)
            owner->invalidateRect(&old);
        invalidate();
    }
}

void AM_ViewControl::moveTo(const AM_Point& point, bool selection)
{
    moveBy(point.x - bounds.x, point.y - bounds.y, false, selection);
}

void AM_ViewControl::scaleBy(float sx, float sy, bool siblings, bool selection)
{
    if (visible)
        invalidate();
    bounds.w *= sx;
    bounds.h *= sy;
    AM_ViewControl* first = getFirstChildControl();
    if (first)
        first->scaleBy(sx, sy, true, false);
    // Scaling a child leaves its corner in place, so its distance from this control's corner is
    // stretched here. With sx 2, this control at x 100 and a child at 130, the child moves by 30
    // to 160.
    for (AM_ViewControl* child = first; child; child = child->getNextControl())
        child->moveBy((sx - 1.0f) * (child->bounds.x - bounds.x),
                      (sy - 1.0f) * (child->bounds.y - bounds.y), false, false);
    if (siblings)
        if (AM_ViewControl* sibling = getNextControl())
            sibling->scaleBy(sx, sy, true, false);
    if (selection && isSelected() && nextSelected)
        nextSelected->scaleBy(sx, sy, siblings, selection);
    boundsChanged();
    if (visible)
        invalidate();
}

void AM_ViewControl::moveToRect(const AM_Rect& rect, uint32_t alignment, bool selection)
{
    AM_Rect placed = bounds;
    alignRectToRect(placed, rect, static_cast<int>(alignment));
    // Each selected control is aligned to rect on its own, so this move leaves the selection out;
    // otherwise the others would shift by this control's delta as well.
    moveBy(placed.x - bounds.x, placed.y - bounds.y, false, false);
    boundsChanged();
    if (selection && isSelected() && nextSelected)
        nextSelected->moveToRect(rect, alignment, selection);
}

// With siblings false, rect is replaced, so the caller need not fill it first. The step into the
// children, taken in edit mode, passes true and unites their bounds with it.
void AM_ViewControl::includeRect(AM_Rect& rect, bool siblings)
{
    if (siblings)
    {
        rect = rect.unitedWith(bounds);
        if (AM_ViewControl* sibling = getNextControl())
            sibling->includeRect(rect, true);
    }
    else
    {
        rect = bounds;
    }
    if (state & AM_ControlState::kEditMode)
        if (AM_ViewControl* child = getFirstChildControl())
            child->includeRect(rect, true);
}

AM_Rect& AM_ViewControl::getScreenBounds(AM_Rect& out)
{
    if (state & AM_ControlState::kEditMode)
    {
        includeRect(out, false);
        return out;
    }
    const AM_ViewControl* up = getParentControl();
    if (!up)
    {
        out = bounds;
        return out;
    }
    out = *getDrawBounds();
    if (up->isContainer())
    {
        out.intersect(up->bounds);
        // No overlap with the parent becomes a zero-sized rectangle at the control's corner, which
        // invalidateShown drops.
        if (out.w <= 0.0f || out.h <= 0.0f)
            out = {bounds.x, bounds.y, 0.0f, 0.0f};
    }
    return out;
}

float AM_ViewControl::getRelativeX() const
{
    const AM_ViewControl* up = getParentControl();
    return up ? bounds.x - up->bounds.x : bounds.x;
}

float AM_ViewControl::getRelativeY() const
{
    const AM_ViewControl* up = getParentControl();
    return up ? bounds.y - up->bounds.y : bounds.y;
}

// ------------------------------------------------------- hit testing

AM_ViewControl* AM_ViewControl::getControlInPoint(const AM_Point& point, bool relative,
                                                  AM_ViewControl* best)
{
    const bool inside = bounds.contains(point);
    const uint32_t z = getZLayer();
    // Stays 0 without a best. Overlay indices are compared only at equal layers above 0, so best
    // is set by then.
    const uint32_t bestZ = best ? best->getZLayer() : 0;
    const bool editing = (state & AM_ControlState::kEditMode) != 0;
    auto above = [this](const AM_ViewControl* a, const AM_ViewControl* b)
    { return owner && owner->getOverlayIndex(a) > owner->getOverlayIndex(b); };

    // Later siblings are asked first, and a hit there ends the search. If A, B and C overlap
    // without being raised, C wins; if C misses, it returns null and B tests itself.
    if (AM_ViewControl* sibling = getNextControl())
    {
        AM_ViewControl* candidate = best;
        if (isVisible(true) && inside && (z == 0 || z > bestZ || (z == bestZ && above(this, best))))
            candidate = this;
        if (AM_ViewControl* found = sibling->getControlInPoint(point, relative, candidate))
            return found;
    }
    if (!isVisible(true))
        return nullptr;
    if (relative)
        AM_STD::log("getControlInPoint RELATIVE");
    AM_ViewControl* first = getFirstChildControl();
    // In edit mode a child can be hit outside its parent's bounds, so a miss here does not end the
    // search while there are children.
    if (!inside && !(editing && first))
        return nullptr;
    if (!editing && z > 0 && (z < bestZ || (z == bestZ && !above(this, best))))
        return nullptr;

    AM_ViewControl* found = nullptr;
    if (first)
    {
        found = first->getControlInPoint(point, relative, nullptr);
    }
    else if (z == 0 && best && bestZ > 0)
    {
        // A raised control found earlier keeps the press unless this
        // control's parent lies above it. Among controls that are not raised
        // the later one wins.
        const AM_ViewControl* up = getParentControl();
        // If A on layer 2 is followed by B on layer 0, B is asked with A as best; with a parent on
        // layer 0, B returns A.
        const uint32_t parentZ = up ? up->getZLayer() : 0;
        if (parentZ < bestZ || (parentZ == bestZ && !above(up, best)))
            found = best;
    }
    if (!found)
        found = inside ? this : nullptr;
    return found;
}

AM_ViewControl* AM_ViewControl::findChildAt(const AM_Point& point)
{
    // Starts at the node before this one, so this control is not tested itself. The first visible
    // control under the point wins, whatever its z layer.
    for (AM_Tree* node = getPrevious(); node; node = node->getPrevious())
    {
        auto* control = dynamic_cast<AM_ViewControl*>(node);
        if (control && control->isVisible(true) && control->bounds.contains(point))
            return control;
    }
    return nullptr;
}

// Unlike the search by point, the first match in the chain wins, and it gives way to a matching
// child. An invisible control is skipped along with its children.
AM_ViewControl* AM_ViewControl::getControlInRect(const AM_Rect& rect, bool relative)
{
    if (isVisible(false))
    {
        AM_Rect area = bounds;
        if (state & AM_ControlState::kEditMode)
            includeRect(area, false);
        if (relative)
            AM_STD::log("getControlInRect RELATIVE");
        if (area.meets(rect))
        {
            AM_ViewControl* first = getFirstChildControl();
            AM_ViewControl* found = first ? first->getControlInRect(rect, relative) : nullptr;
            return found ? found : this;
        }
    }
    AM_ViewControl* sibling = getNextControl();
    return sibling ? sibling->getControlInRect(rect, relative) : nullptr;
}

void AM_ViewControl::checkTopmost(std::vector<AM_ViewControl*>& list, int32_t maxZLayer)
{
    AM_ViewControl* root = owner ? owner->getRootPane() : nullptr;
    if (isVisible(false) && static_cast<int64_t>(getZLayer()) <= maxZLayer && root)
    {
        // A control is listed if the hit test at its centre ends at the control itself, so a
        // container with a child hit there is left out.
        const AM_Point centre{bounds.x + bounds.w / 2, bounds.y + bounds.h / 2};
        if (root->getControlInPoint(centre, false, nullptr) == this)
            list.push_back(this);
    }
    for (AM_ViewControl* child = getFirstChildControl(); child; child = child->getNextControl())
        child->checkTopmost(list, maxZLayer);
}

// ------------------------------------------------------ invalidation

void AM_ViewControl::invalidate()
{
    if (!visible || !owner)
        return;
    AM_Rect r;
    getScreenBounds(r);
    if ((state & AM_ControlState::kEditMode) == 0)
    {
        invalidateShown(r);
        return;
    }
    // Edit mode goes straight to the owner, past the overlay test in invalidateShown.
    ++invalidationCount;
    owner->invalidateRect(&r);
}

void AM_ViewControl::invalidatePart(const AM_Rect& part)
{
    // In edit mode the screen bounds take in the decorations around the
    // control, which a part of it does not reach.
    if (!visible || !owner || (state & AM_ControlState::kEditMode) != 0)
    {
        invalidate();
        return;
    }
    AM_Rect r;
    getScreenBounds(r);
    r.intersect(part);
    invalidateShown(r);
}

// Callers must have checked owner. One raised control on the way up to the root is enough to
// bypass the overlay test; otherwise an overlay covering r makes the repaint needless.
// invalidationCount therefore counts requests passed on, not calls.
void AM_ViewControl::invalidateShown(const AM_Rect& r)
{
    if (r.w <= 0.0f || r.h <= 0.0f)
        return;
    bool raised = false;
    for (const AM_ViewControl* up = this; up && !raised; up = up->getParentControl())
        raised = up->getZLayer() > 0;
    if (!raised && owner->overlayCoversRect(r))
        return;
    ++invalidationCount;
    owner->invalidateRect(&r);
}
