// The smallest form of the view manager's painting and tick that the
// drawing subclass and the panes need: the region to repaint as one
// bounding rectangle, painting it (tree, then the raised controls) through
// the drawing context, the overlay list by z layer, and a tick that runs
// the control timers, paints and serves the image loader. The full dirty
// region of eight rectangles and the full tick replace these.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <algorithm>
#include <cmath>

namespace
{

// Touching edges count as overlap: {0, 0, 10, 10} and {10, 0, 5, 5} meet.
bool overlaps(const AM_Rect& a, const AM_Rect& b)
{
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

AM_Rect unite(const AM_Rect& a, const AM_Rect& b)
{
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    const float right = std::max(a.x + a.w, b.x + b.w);
    const float bottom = std::max(a.y + a.h, b.y + b.h);
    return {left, top, right - left, bottom - top};
}

} // namespace

void AM_ViewMan::invalidateRect(const AM_Rect* rect)
{
    if (!rootPane)
        return;
    AM_Rect r = rect ? *rect : *rootPane->getRect();
    r.intersect(*rootPane->getRect());
    if (!(r.w >= 1.0f && r.h >= 1.0f))
        return;
    // A positive width means something is waiting already. One box holds it all, so {0, 0, 10, 10}
    // and {90, 90, 10, 10} become {0, 0, 100, 100} and the gap is repainted too.
    dirtyBounds = dirtyBounds.w > 0.0f ? unite(dirtyBounds, r) : r;
    dirty = 1;
}

void AM_ViewMan::clearDirtyRegion()
{
    dirtyBounds = AM_Rect();
}

AM_Context* AM_ViewMan::createOffscreenContext(const AM_Rect& rect)
{
    return createContext(rect);
}

void AM_ViewMan::draw(const AM_Rect* rect)
{
    AM_Context* context = getDrawingContext();
    if (!context || !rootPane)
        return;
    AM_Rect r;
    if (rect)
    {
        r = *rect;
    }
    else
    {
        if (!(dirtyBounds.w > 0.0f))
            return;
        // Taken and emptied before painting, so that what a control invalidates while it paints
        // waits for the next draw instead of being wiped.
        r = dirtyBounds;
        dirtyBounds = AM_Rect();
    }
    // Whole device pixels, one more on every side, inside the root.
    const AM_Rect& root = *rootPane->getRect();
    // At scale 2 a rectangle with x 5 and width 10 covers pixels 10 to 30, is widened to 9 to 31
    // and goes back to units as x 4.5 and width 11.
    const float s = scale;
    const float x0 = std::max(std::floor(s * r.x) - 1.0f, 0.0f);
    const float y0 = std::max(std::floor(s * r.y) - 1.0f, 0.0f);
    const float x1 = std::min(std::ceil(s * (r.x + r.w)) + 1.0f, std::ceil(s * (root.x + root.w)));
    const float y1 = std::min(std::ceil(s * (r.y + r.h)) + 1.0f, std::ceil(s * (root.y + root.h)));
    // A rectangle well outside the root ends up with crossed edges here and is not painted.
    if (!(x1 > x0 && y1 > y0))
        return;
    r = {x0 * inverseScale, y0 * inverseScale, (x1 - x0) * inverseScale, (y1 - y0) * inverseScale};

    context->beginPaint();
    context->pushClip();
    context->setClipRect(r);
    const bool overlays = overlaySuppression == 0 && !overlayList.empty();
    // The tree is skipped when an overlay covers all of r, as nothing of it would show.
    if (!(overlays && overlayCoversRect(r)))
        rootPane->paintTree(context, r, true, true, true);
    // The loop walks a copy of the list, because a control that adds or removes an overlay while
    // painting would invalidate the iterators of the live one.
    if (overlays)
        for (AM_ViewControl* control : std::vector<AM_ViewControl*>(overlayList))
            if (overlaps(*control->getRect(), r))
            {
                context->setClipRect(r);
                control->paintOverlay(context, r);
            }
    context->setClipRect(r);
    paintModalOverlays(context, r);
    context->flushRect(r);
    context->popClip();
}

void AM_ViewMan::paintModalOverlays(AM_Context*, const AM_Rect&) {}

void AM_ViewMan::redrawAll()
{
    if (rootPane)
        draw(rootPane->getRect());
}

void AM_ViewMan::addToOverlayList(AM_ViewControl* control, bool insert)
{
    if (!control)
        return;
    removeFromOverlayList(control);
    if (!insert)
        return;
    // The first control of a higher layer marks the place, so equal layers keep the order in which
    // they were added and the latest is painted on top.
    const auto later =
        std::find_if(overlayList.begin(), overlayList.end(),
                     [&](auto* other) { return other->getZLayer() > control->getZLayer(); });
    overlayList.insert(later, control);
}

bool AM_ViewMan::removeFromOverlayList(AM_ViewControl* control)
{
    const auto found = std::find(overlayList.begin(), overlayList.end(), control);
    if (found == overlayList.end())
        return false;
    overlayList.erase(found);
    return true;
}

int32_t AM_ViewMan::getOverlayIndex(const AM_ViewControl* control) const
{
    const auto found = std::find(overlayList.begin(), overlayList.end(), control);
    return found == overlayList.end() ? -1 : static_cast<int32_t>(found - overlayList.begin());
}

void AM_ViewMan::changeOverlaySuppression(bool increase)
{
    const int32_t before = overlaySuppression;
    // Counts nested requests and stays at zero or above; only the steps 0 to 1 and 1 to 0 change
    // what shows and redraw.
    overlaySuppression = std::max(overlaySuppression + (increase ? 1 : -1), 0);
    if ((before == 0) != (overlaySuppression == 0))
        redrawAll();
}

bool AM_ViewMan::overlayCoversRect(const AM_Rect& rect) const
{
    if (overlaySuppression > 0)
        return false;
    for (AM_ViewControl* control : overlayList)
        if ((overlaps(*control->getRect(), rect) ||
             (control->getStateFlags() & AM_ControlState::kEditMode) != 0) &&
            control->coversRect(rect))
            return true;
    return false;
}

void AM_ViewMan::timer()
{
    // A timer or a paint that leads back here during a tick returns at once, so the chain is not
    // run inside itself.
    if (deleting || inTimer)
        return;
    inTimer = 1;
    // The chain is rebuilt first so that the run starts from a current head, and the timers run
    // before the paint so that what they invalidate is shown in the same tick.
    if (timerChainDirty)
    {
        updateTimerChain();
        timerChainDirty = 0;
    }
    if (timerChainHead)
        AM_ViewControl::runTimerChain(timerChainHead);
    draw(nullptr);
    serviceImageLoader();
    inTimer = 0;
}
