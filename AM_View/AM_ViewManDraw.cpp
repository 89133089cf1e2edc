// The view manager's redraw: the dirty region of eight rectangles, painting
// it through the drawing context (the control tree, then the overlay list)
// and presenting each painted rectangle, the paint limit and the excluded
// rectangle, the overlay list and the editor scale.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_EntryGuard.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_StopWatch.h"

#include <cmath>
#include <cstring>

namespace
{

// Merging two rectangles may waste at most this many square units.
constexpr float kMergeWaste = 500.0f;

float area(const AM_Rect& r)
{
    return r.w * r.h;
}

// A control in edit mode is asked whether it covers a rectangle even when its own rectangle does
// not meet it.
bool inEditMode(const AM_ViewControl* control)
{
    return (control->getStateFlags() & AM_ControlState::kEditMode) != 0;
}

double seconds(const AM_StopWatch* watch)
{
    return watch ? static_cast<double>(watch->getElapsed()) * 1e-9 : 0.0;
}

} // namespace

// ---------------------------------------------------------- the region

void AM_ViewMan::invalidateRect(const AM_Rect* rect)
{
    if (!rootPane)
        return;
    // A null rectangle stands for the whole root, and the clip to the root keeps anything outside
    // it from taking up a slot.
    const AM_Rect& root = *rootPane->getRect();
    AM_Rect r = rect ? *rect : root;
    r.intersect(root);
    // Comparisons also drop rectangles of not-a-number.
    if (!(r.w >= 1.0f && r.h >= 1.0f))
        return;
    // A limit of zero width means no limit. It narrows only what enters the region; a rectangle
    // handed straight to draw is not held to it.
    if (paintLimit.w > 0.0f)
    {
        r.intersect(paintLimit);
        if (!(r.w > 0.0f && r.h > 0.0f))
            return;
    }
    storeDirty(r);
}

// Greedy merging: a rectangle inside a slot is dropped, a slot inside the
// rectangle is emptied, and two rectangles are merged when their union
// wastes little or costs less than keeping them apart. Each merge empties a
// slot and starts over with the grown rectangle, so this ends after at most
// eight merges.
void AM_ViewMan::storeDirty(const AM_Rect& rect)
{
    AM_Rect r = rect;
    for (;;)
    {
        // With the flag down, slot 0 is overwritten unread, so whoever lowers the flag must have
        // emptied the region first or a waiting rectangle is lost.
        if (!dirty)
        {
            dirtyRects[0] = r;
            dirty = 1;
            return;
        }
        const float a = area(r);
        int32_t best = -1;
        float bestGrowth = 0.0f;
        int32_t freeSlot = -1;
        bool restart = false;
        for (int32_t s = 0; s < kDirtySlots && !restart; ++s)
        {
            AM_Rect& slot = dirtyRects[static_cast<size_t>(s)];
            const float slotArea = area(slot);
            if (!(slotArea >= 1.0f))
            {
                freeSlot = freeSlot < 0 ? s : freeSlot;
                continue;
            }
            const AM_Rect united = slot.unitedWith(r);
            const float unitedArea = area(united);
            // The slot already holds the rectangle: {0, 0, 100, 100} united with {10, 10, 20, 20}
            // still has an area of 10000.
            if (unitedArea == slotArea)
                return;
            // An area equal to the new one means the slot lies inside the new rectangle. Otherwise
            // the waste decides: squares of 10 by 10 at x 0 and x 20 unite to 30 by 10, and 300 is
            // below 100 + 100 + 500, so they become one.
            if (unitedArea == a || unitedArea < slotArea + a + kMergeWaste)
            {
                // Left filled, the slot would lie inside the grown rectangle after each restart
                // and the loop would not end.
                slot = {};
                r = united;
                restart = true;
                continue;
            }
            const float growth = unitedArea - slotArea;
            if (best < 0 || growth < bestGrowth)
            {
                best = s;
                bestGrowth = growth;
            }
        }
        if (restart)
            continue;
        if (best < 0 || bestGrowth > a)
        {
            // Squares of 100 by 100 at (0, 0) and (50, 50) unite to 22500, a growth of 12500
            // against an area of 10000, so the second takes a free slot. With all eight in use,
            // the slot that grows least takes it in: more is painted, but nothing is lost.
            if (freeSlot >= 0)
                dirtyRects[static_cast<size_t>(freeSlot)] = r;
            else
                dirtyRects[static_cast<size_t>(best)] =
                    dirtyRects[static_cast<size_t>(best)].unitedWith(r);
            return;
        }
        r = dirtyRects[static_cast<size_t>(best)].unitedWith(r);
        dirtyRects[static_cast<size_t>(best)] = {};
    }
}

const AM_Rect& AM_ViewMan::getDirtySlot(int32_t slot) const
{
    static const AM_Rect kNone;
    return slot >= 0 && slot < kDirtySlots ? dirtyRects[static_cast<size_t>(slot)] : kNone;
}

void AM_ViewMan::setPaintLimit(const AM_Rect* rect)
{
    // Null lifts the limit, since invalidateRect ignores one of zero width.
    paintLimit = rect ? *rect : AM_Rect{};
}

void AM_ViewMan::setExcludedRect(const AM_Rect* rect)
{
    excludedRect = rect ? *rect : AM_Rect{};
}

// ------------------------------------------------------------ painting

void AM_ViewMan::draw(const AM_Rect* rect)
{
    AM_AGG_Context* context = getDrawingContext();
    if (firstDrawPending)
        AM_STD::log("time since ViewMan started %f", seconds(stopWatch.get()));
    // A control's paint that throws loses its picture, not the host: the
    // paint is the host window's call.
    try
    {
        if (context && rootPane)
        {
            context->setOutlineText(isTextAntialiased());
            context->beginPaint();
            if (rect)
            {
                // A given rectangle is painted at once and leaves the region as it is, so waiting
                // slots keep their turn.
                paintRect(*rect, *context);
            }
            else
            {
                // Eight passes, each painting the next rectangle found; what is
                // invalidated while painting can still be painted by a later
                // pass.
                int32_t position = drawStartSlot;
                for (int32_t pass = 0; pass < kDirtySlots; ++pass)
                {
                    // With slots 0 and 3 filled and a start at 0, the first pass paints 0, the
                    // second skips 1 and 2 and paints 3, and the other six each read eight empty
                    // slots and come back to 4, where the next draw starts.
                    for (int32_t read = 0; read < kDirtySlots; ++read)
                    {
                        AM_Rect& slot = dirtyRects[static_cast<size_t>(position)];
                        position = (position + 1) % kDirtySlots;
                        // The slot is emptied before its rectangle is painted, so that an
                        // invalidation made by a control while it paints stays in the region
                        // instead of being wiped afterwards.
                        const AM_Rect taken = slot;
                        slot = {};
                        if (area(taken) > 1.0f)
                        {
                            paintRect(taken, *context);
                            break;
                        }
                    }
                }
                drawStartSlot = position;
            }
        }
    }
    catch (...)
    {
        // The remaining passes are given up, but slots not yet taken keep their rectangles for the
        // next draw.
        AM_EntryGuard::logCaught("the editor's paint");
    }
    if (firstDrawPending)
    {
        AM_STD::log("first draw time since ViewMan started %f", seconds(stopWatch.get()));
        firstDrawPending = 0;
    }
}

void AM_ViewMan::paintModalOverlays(AM_Context*, const AM_Rect&) {}

void AM_ViewMan::clearDirtyRegion()
{
    // The dirty flag stays as it is: if it is up, storeDirty finds every slot free and takes the
    // first.
    dirtyRects.fill(AM_Rect{});
}

void AM_ViewMan::redrawAll()
{
    if (rootPane)
    {
        const AM_Rect whole = *rootPane->getRect();
        draw(&whole);
    }
}

// One rectangle, widened to whole device pixels with one pixel to spare on
// every side (anti-aliased edges of neighbours), never beyond the root.
void AM_ViewMan::paintRect(const AM_Rect& rect, AM_AGG_Context& context)
{
    // The parts around the excluded rectangle are painted without the widening below, which would
    // push them back into it by a pixel or more.
    if (excludedRect.w > 0.0f && rect.meets(excludedRect))
    {
        paintOutside(rect, excludedRect, context);
        return;
    }
    const AM_Rect& root = *rootPane->getRect();
    const float s = scale;
    // At scale 1.5 a rectangle with x 10 and width 5 covers pixels 15 to 22.5. It is widened to 14
    // to 24, and r goes back to units as x 9.33 and width 6.67.
    const float x0 = std::fmax(std::floor(s * rect.x) - 1.0f, 0.0f);
    const float y0 = std::fmax(std::floor(s * rect.y) - 1.0f, 0.0f);
    const float x1 =
        std::fmin(std::ceil(s * (rect.x + rect.w)) + 1.0f, std::ceil(s * (root.x + root.w)));
    const float y1 =
        std::fmin(std::ceil(s * (rect.y + rect.h)) + 1.0f, std::ceil(s * (root.y + root.h)));
    const AM_Rect r{x0 * inverseScale, y0 * inverseScale, (x1 - x0) * inverseScale,
                    (y1 - y0) * inverseScale};

    context.pushClip();
    context.setClipRect(r);
    const bool overlays = overlaySuppression == 0 && !overlayList.empty();
    bool covered = false;
    // The list ends at its first null entry. One overlay that covers all of r is enough to leave
    // the tree unpainted, since nothing of it would show.
    for (size_t i = 0; overlays && i < overlayList.size() && overlayList[i] && !covered; ++i)
    {
        AM_ViewControl* control = overlayList[i];
        if (control->getRect()->meets(r) || inEditMode(control))
            covered = control->coversRect(r);
    }
    if (!covered)
        rootPane->paintTree(&context, r, true, true, true);
    for (size_t i = 0; overlays && i < overlayList.size() && overlayList[i]; ++i)
    {
        AM_ViewControl* control = overlayList[i];
        // Its own rectangle, or the box it paints in the overlay (a cable
        // reaches far beyond its socket).
        AM_Rect box;
        control->getBounds(box);
        if (!control->getRect()->meets(r) && !box.meets(r))
            continue;
        context.intersectClipRect(r);
        control->paintOverlay(&context, r);
    }
    context.setClipRect(r);
    paintModalOverlays(&context, r);
    context.flushRect(r);
    context.popClip();
}

// The parts of the rectangle outside the excluded one (a text field over
// the editor): above, below, then left and right of it.
void AM_ViewMan::paintOutside(const AM_Rect& rect, const AM_Rect& excluded, AM_AGG_Context& context)
{
    // For {0, 0, 100, 100} with {20, 30, 40, 10} excluded, the bands are {0, 0, 100, 30} above,
    // {0, 40, 100, 60} below, {0, 30, 20, 10} left and {60, 30, 40, 10} right. r shrinks after the
    // first two, so the side bands are only as high as what remains.
    AM_Rect r = rect;
    if (excluded.y > r.y)
    {
        float h = excluded.y - r.y;
        // Happens when the excluded rectangle starts below this one: the whole of it is then a
        // single band, and the zero height left over ends the work.
        if (h > r.h)
        {
            AM_STD::log("nh > partial.h");
            h = r.h;
        }
        paintBand({r.x, r.y, r.w, h}, context);
        r.y += h;
        r.h -= h;
    }
    const float excludedBottom = excluded.y + excluded.h;
    if (excludedBottom < r.y + r.h && r.h > 0.0f)
    {
        const float top = excludedBottom > r.y ? excludedBottom : r.y;
        float h = r.y + r.h - top;
        if (h > r.h)
        {
            AM_STD::log("nh > partial.h 2");
            h = r.h;
        }
        paintBand({r.x, top, r.w, h}, context);
        r.h -= h;
    }
    if (r.h <= 0.0f)
        return;
    if (excluded.x > r.x)
    {
        float w = excluded.x - r.x;
        if (w > r.w)
        {
            AM_STD::log("nw > partial.w");
            w = r.w;
        }
        paintBand({r.x, r.y, w, r.h}, context);
    }
    const float excludedRight = excluded.x + excluded.w;
    if (excludedRight < r.x + r.w)
    {
        const float left = excludedRight > r.x ? excludedRight : r.x;
        float w = r.x + r.w - left;
        if (w > r.w)
        {
            AM_STD::log("nw > partial.h 2");
            w = r.w;
        }
        paintBand({left, r.y, w, r.h}, context);
    }
}

void AM_ViewMan::paintBand(const AM_Rect& band, AM_AGG_Context& context)
{
    context.pushClip();
    context.intersectClipRect(band);
    rootPane->paintTree(&context, band, true, true, true);
    context.flushRect(band);
    context.popClip();
}

// -------------------------------------------------------- the overlays

void AM_ViewMan::addToOverlayList(AM_ViewControl* control, bool insert)
{
    if (!control)
        return;
    if (overlayList.empty())
    {
        // Both arrays get their full length once and are not resized in these methods: wireHook is
        // handed pointers into them, which a reallocation would invalidate.
        overlayList.assign(kOverlayEntries, nullptr);
        overlayCompanion.assign(kOverlayEntries, nullptr);
    }
    // Taken out first, so that a control is listed at most once and adding it again places it by
    // its present layer.
    removeFromOverlayList(control);
    if (!insert)
    {
        control->wireHook(overlayList.data(), overlayCompanion.data(), false);
        return;
    }
    const uint32_t z = control->getZLayer();
    size_t at = 0;
    // Equal layers are passed, so the newcomer is painted after them, on top: among layers 1, 3,
    // 3, 5 a new 3 goes to index 3.
    while (at < overlayList.size() && overlayList[at] && overlayList[at]->getZLayer() <= z)
        ++at;
    if (at == overlayList.size())
        return;
    for (size_t i = overlayList.size() - 1; i > at; --i)
        overlayList[i] = overlayList[i - 1];
    overlayList[at] = control;
    control->wireHook(overlayList.data(), overlayCompanion.data(), true);
}

bool AM_ViewMan::removeFromOverlayList(AM_ViewControl* control)
{
    for (size_t i = 0; i < overlayList.size() && overlayList[i]; ++i)
    {
        if (overlayList[i] != control)
            continue;
        for (; i + 1 < overlayList.size() && overlayList[i]; ++i)
            overlayList[i] = overlayList[i + 1];
        // Needed when every entry was in use: removing A from a full A, B, C leaves B, C, C, and
        // the null written here ends the list after B, C.
        overlayList[i] = nullptr;
        return true;
    }
    return false;
}

int32_t AM_ViewMan::getOverlayIndex(const AM_ViewControl* control) const
{
    for (size_t i = 0; control && i < overlayList.size() && overlayList[i]; ++i)
        if (overlayList[i] == control)
            return static_cast<int32_t>(i);
    return -1;
}

void AM_ViewMan::changeOverlaySuppression(bool increase)
{
    const bool before = overlaySuppression > 0;
    // Suppression is counted, so nested requests must be paired. Only the steps from 0 to 1 and
    // from 1 to 0 redraw, and a decrease at 0 stays at 0.
    overlaySuppression += increase ? 1 : (overlaySuppression > 0 ? -1 : 0);
    if (before != (overlaySuppression > 0))
        redrawAll();
}

bool AM_ViewMan::overlayCoversRect(const AM_Rect& rect) const
{
    if (overlayList.empty() || overlaySuppression > 0)
        return false;
    for (size_t i = 0; i < overlayList.size() && overlayList[i]; ++i)
    {
        AM_ViewControl* control = overlayList[i];
        if ((control->getRect()->meets(rect) || inEditMode(control)) && control->coversRect(rect))
            return true;
    }
    return false;
}

// --------------------------------------------------------------- scale

void AM_ViewMan::setScale(float newScale)
{
    if (!(newScale > 0.0f) || !std::isfinite(newScale))
    {
        AM_STD::log("ERROR: editor scale %f refused", static_cast<double>(newScale));
        return;
    }
    // Both factors are stored before the redraw at the end, which converts with them. At 1.25 a
    // root of 801 by 601 gives 1001 by 751 pixels, rounded down.
    scale = newScale;
    inverseScale = 1.0f / newScale;
    const AM_Rect root = rootPane ? *rootPane->getRect() : AM_Rect{};
    const float widthPx = std::floor(newScale * root.w);
    const float heightPx = std::floor(newScale * root.h);
    if (AM_AGG_Context* context = getDrawingContext())
        context->setScale(newScale, widthPx, heightPx);
    if (viewInterface)
        viewInterface->sizeEditor(static_cast<int32_t>(widthPx), static_cast<int32_t>(heightPx));
    sendMessage(0, AM_ViewMsg::kScaleChanged, 0, nullptr);
    redrawAll();
}
