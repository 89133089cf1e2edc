// The unordered spline editor's input: presses, drags and releases of
// knots, handles, segments and the rubber band, the segment tools, the
// wheel zoom and the tool menu.
#include "AM_View/Controls/AM_UnorderedSplineEditor.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cmath>

namespace
{

constexpr uint32_t kShift = 1;
constexpr uint32_t kContextGesture = 2;
constexpr uint32_t kCtrl = 4;
// A press this near the content rectangle starts a rubber band.
constexpr float kBandMargin = 8.0f;
// A curve drag moves a tool by a hundredth per pixel.
constexpr float kDragPerPixel = 0.01f;
// Each step in shows this part of the former window.
constexpr float kZoomCut = 0.25f;

// A value that is not a number fails both comparisons and passes through unchanged.
float unitClamped(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

float clamped(float v, float low, float high)
{
    return v < low ? low : (v > high ? high : v);
}

void setOut(SplineKnot& k, float x, float y)
{
    k.outX = x;
    k.outY = y;
}

void setIn(SplineKnot& k, float x, float y)
{
    k.inX = x;
    k.inY = y;
}

} // namespace

// ------------------------------------------------------------------ press

bool AM_UnorderedSplineEditor::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // Stored before the context gesture is handled, because "new Point" in the menu places its
    // knot at pressUnit, after this call has opened the menu.
    pressPixel = point;
    pointerPixel = point;
    pressUnit = pixelToUnit(point, 0.0f);
    if ((modifiers & kContextGesture) != 0)
        return showToolMenu(point);
    // Besides the kind, this leaves the knot, or the segment and its t, in the grabbed fields,
    // which the tools and the drag read.
    grab = hitTest(point);
    if (grab == kGrabKnot)
    {
        SplineKnot& knot = curve[grabbedKnot];
        // An unselected knot becomes the sole selection, or joins the others with Shift. A
        // selected one is left alone without Shift, so that a whole group can be dragged by one of
        // its knots; with Shift it is taken out.
        if (!knot.selected)
        {
            if ((modifiers & kShift) == 0)
                curve.deselectAll();
            knot.selected = 1;
        }
        else if ((modifiers & kShift) != 0)
            knot.selected = 0;
    }
    else if (grab == kGrabCurve)
        applyToolClick(grabbedStart, grabbedEnd);
    if (grab != kGrabNone)
    {
        // Copied after the selection change and the tool's click, so that the drag steps, which
        // start again from this copy, keep both.
        pressCopy.copyFrom(curve);
        invalidate();
        return true;
    }
    // The margin lets a band begin slightly outside the content, which makes knots at its very
    // edge easy to enclose.
    if (grown(getContentRect(), kBandMargin).contains(point))
    {
        const bool shift = (modifiers & kShift) != 0;
        const bool ctrl = (modifiers & kCtrl) != 0;
        // Shift adds, Ctrl removes, both together toggle. A plain band adds too, but to a
        // selection emptied just below, so it replaces the old one.
        bandMode =
            shift && ctrl ? kBandToggle : (shift ? kBandAdd : (ctrl ? kBandRemove : kBandAdd));
        if (!shift && !ctrl)
            curve.deselectAll();
        pressCopy.copyFrom(curve);
        grab = kGrabBand;
        invalidate();
        return true;
    }
    // A press beyond the margin clears the selection and is reported as not handled.
    curve.deselectAll();
    invalidate();
    return false;
}

// ------------------------------------------------------ drag, release

void AM_UnorderedSplineEditor::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    pointerPixel = point;
    switch (grab)
    {
        case kGrabKnot:
        {
            // Every step starts from the state at the press and applies the whole distance since
            // then. Without this the steps would add up: pointer offsets of 3 and then 5 pixels
            // would move the knots by 8.
            curve.copyFrom(pressCopy);
            const AM_Point at = pixelToUnit(point, 0.0f);
            const float dx = at.x - pressUnit.x;
            const float dy = at.y - pressUnit.y;
            if (dx != 0.0f || dy != 0.0f)
                moveSelectedKnots(dx, dy);
            break;
        }
        case kGrabInHandle:
        case kGrabOutHandle:
            // The handle is set to the pointer's absolute position, so the press copy need not be
            // restored first.
            setHandlePoint(point, grabbedKnot, grab == kGrabOutHandle, true);
            break;
        case kGrabCurve:
        {
            curve.copyFrom(pressCopy);
            // Tools get the distance since the press, not since the last step: 25 pixels give
            // 0.25.
            const AM_Point delta{(point.x - pressPixel.x) * kDragPerPixel,
                                 (point.y - pressPixel.y) * kDragPerPixel};
            if (delta.x != 0.0f || delta.y != 0.0f)
            {
                AM_STD::log("yay! %f %f", delta.x, delta.y);
                applyToolDrag(delta, grabbedStart, grabbedEnd);
            }
            break;
        }
        case kGrabBand:
            // Restores the selection held at the press, so knots that a shrinking band no longer
            // covers get their old state back, and toggling flips a knot once instead of at every
            // step.
            curve.copyFrom(pressCopy);
            selectInBand(point);
            break;
        default:
            break;
    }
    invalidate();
}

void AM_UnorderedSplineEditor::selectInBand(const AM_Point& point)
{
    AM_Rect band{std::fmin(pressPixel.x, point.x), std::fmin(pressPixel.y, point.y),
                 std::fabs(point.x - pressPixel.x), std::fabs(point.y - pressPixel.y)};
    band.intersect(getContentRect());
    const AM_Point a = pixelToUnit({band.x, band.y}, 0.0f);
    const AM_Point b = pixelToUnit({band.x + band.w, band.y + band.h}, 0.0f);
    // Sorted again after the conversion, so the test below holds whichever way the unit axes run
    // against the pixel axes.
    const float left = std::fmin(a.x, b.x);
    const float right = std::fmax(a.x, b.x);
    const float bottom = std::fmin(a.y, b.y);
    const float top = std::fmax(a.y, b.y);
    for (int32_t i = 0; i < curve.size(); ++i)
    {
        SplineKnot& k = curve[i];
        // Knots exactly on the edge of the band count as inside.
        if (k.x < left || k.x > right || k.y < bottom || k.y > top)
            continue;
        // Toggling flips the lowest bit and so relies on selected being 0 or 1.
        k.selected = bandMode == kBandAdd ? 1 : (bandMode == kBandRemove ? 0 : k.selected ^ 1);
    }
}

void AM_UnorderedSplineEditor::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    // Clears the highlighted segment. The curve already holds the result of the last drag step, so
    // nothing is left to apply here.
    if (grab == kGrabCurve)
    {
        grabbedStart = 0;
        grabbedEnd = 0;
    }
    grab = kGrabNone;
    invalidate();
}

// ------------------------------------------------------------- tools

void AM_UnorderedSplineEditor::applyToolClick(int32_t a, int32_t b)
{
    if (!validSegment(a, b) || a == b)
        return;
    SplineKnot& ka = curve[a];
    SplineKnot& kb = curve[b];
    // A tool without a case here leaves the curve as it is on the press and acts in the drag.
    switch (tool)
    {
        case kToolCut:
            cutSegment(ka, kb);
            break;
        case kToolL:
        {
            // Takes the middle of both handles to the nearest point on the line x + y = 1 and puts
            // both handles there. With out (0.2, 0.6) and in (0.4, 1.0) the middle is (0.3, 0.8),
            // s is 0.25, and both become (0.25, 0.75).
            const float s = ((kb.inX + ka.outX) / 2.0f + 1.0f - (ka.outY + kb.inY) / 2.0f) / 2.0f;
            setIn(kb, s, 1.0f - s);
            setOut(ka, s, 1.0f - s);
            break;
        }
        case kToolS:
        {
            // Averages each coordinate with the opposite one of the other handle, so the two end
            // up as mirror images with x and y swapped: out (0.2, 0.6) and in (0.4, 1.0) become
            // (0.6, 0.5) and (0.5, 0.6).
            const float m1 = (kb.inX + ka.outY) / 2.0f;
            const float m2 = (kb.inY + ka.outX) / 2.0f;
            setOut(ka, m2, m1);
            setIn(kb, m1, m2);
            break;
        }
        case kToolQuadric:
        {
            // Both handles move to their common middle, which leaves the segment with a single
            // control point to drag.
            const float mx = (ka.outX + kb.inX) / 2.0f;
            const float my = (ka.outY + kb.inY) / 2.0f;
            setOut(ka, mx, my);
            setIn(kb, mx, my);
            break;
        }
        default:
            break;
    }
    invalidate();
}

// Splits the segment at the t found by the press and stores the halves as handles of a, b and a
// new knot between them, so the drawn shape stays the same.
void AM_UnorderedSplineEditor::cutSegment(SplineKnot& a, SplineKnot& b)
{
    // With a full list the new knot could not go in, and the halves' handles
    // alone would bend the segment: the cut then changes nothing.
    if (curve.isFull())
    {
        AM_STD::log("UnoSplineWave %s: cut curve ignored, the curve holds %d knots", getName(),
                    SplineKnotList::kCapacity);
        return;
    }
    AM_CubicSegment left;
    AM_CubicSegment right;
    splitCubicBezier(getSegmentBezier(a.id, b.id, true), grabbedT, left, right);
    // Must be read before the conversions below, which overwrite the points of both halves with
    // handle fractions.
    const AM_Point split = pixelToUnit(left.p[3], 0.0f);
    bezierToHandleFractions(left);
    bezierToHandleFractions(right);
    // The outer handles change as well: fractions are relative to a segment's own box, and each
    // half has a smaller one.
    setOut(a, left.p[1].x, left.p[1].y);
    setIn(b, right.p[2].x, right.p[2].y);
    SplineKnot knot;
    knot.x = split.x;
    knot.y = split.y;
    setIn(knot, left.p[2].x, left.p[2].y);
    setOut(knot, right.p[1].x, right.p[1].y);
    // Inserted last, since a and b refer to knots stored in this same list and are finished by
    // now.
    curve.insertKnot(knot);
}

void AM_UnorderedSplineEditor::applyToolDrag(const AM_Point& delta, int32_t a, int32_t b)
{
    if (!validSegment(a, b) || a == b)
        return;
    // mouseDrag has just restored the press copy, so these knots hold their values from the press
    // and the changes below start from there.
    SplineKnot& ka = curve[a];
    SplineKnot& kb = curve[b];
    switch (tool)
    {
        case kToolVertical:
        {
            // Measured in curve units rather than from delta, so the segment follows the pointer
            // exactly. The knots are limited one by one: heights 0.2 and 0.9 moved by 0.3 become
            // 0.5 and 1.0, and the lost difference returns when the pointer goes back.
            const float dy = pixelToUnit(pointerPixel, 0.0f).y - pressUnit.y;
            ka.y = unitClamped(ka.y + dy);
            kb.y = unitClamped(kb.y + dy);
            break;
        }
        case kToolL:
        {
            // The sign depends on whether the segment falls or rises, so the same pointer movement
            // bends both towards the same side. From outX 0.25, a delta.y of 0.25 gives 0.5 on a
            // rising segment and 0 on a falling one.
            const float v = ka.y > kb.y ? ka.outX - delta.y : ka.outX + delta.y;
            const float s = unitClamped(v);
            AM_STD::log("curve_Tool_Simple_L %f -> %d %d", s, a, b);
            setIn(kb, s, 1.0f - s);
            setOut(ka, s, 1.0f - s);
            break;
        }
        case kToolS:
        {
            // One value drives both handles, which stay opposite each other about the centre (0.5,
            // 0.5): 0.8 gives out (0.8, 0.2) and in (0.2, 0.8).
            const float s = unitClamped(ka.outX + delta.y);
            setOut(ka, s, 1.0f - s);
            setIn(kb, 1.0f - s, s);
            break;
        }
        case kToolQuadric:
        {
            AM_CubicSegment s = getSegmentBezier(a, b, true);
            // Moves the middle of the two inner points by the pointer's way in pixels, so the
            // control point does not jump to the pointer when the drag begins.
            const AM_Point c{(s.p[1].x + s.p[2].x) / 2.0f + pointerPixel.x - pressPixel.x,
                             (s.p[1].y + s.p[2].y) / 2.0f + pointerPixel.y - pressPixel.y};
            s.p[1] = c;
            s.p[2] = c;
            bezierToHandleFractions(s);
            setOut(ka, s.p[1].x, s.p[1].y);
            setIn(kb, s.p[1].x, s.p[1].y);
            break;
        }
        case kToolCubic:
        {
            AM_CubicSegment s = getSegmentBezier(a, b, true);
            // Both inner points are set to the pointer just to have its position converted to
            // handle fractions; f is that result.
            s.p[1] = pointerPixel;
            s.p[2] = pointerPixel;
            bezierToHandleFractions(s);
            const AM_Point f = s.p[1];
            // The handle nearer the grabbed place follows more: at t 0.25 the out-handle goes
            // three quarters of the way to the pointer and the in-handle one quarter.
            const float towardOut = 1.0f - grabbedT;
            const float towardIn = grabbedT;
            setOut(ka, unitClamped(ka.outX + (f.x - ka.outX) * towardOut),
                   unitClamped(ka.outY + (f.y - ka.outY) * towardOut));
            setIn(kb, unitClamped(kb.inX + (f.x - kb.inX) * towardIn),
                  unitClamped(kb.inY + (f.y - kb.inY) * towardIn));
            break;
        }
        case kToolHandles:
            AM_STD::log("handles not implemented yet");
            break;
        default:
            break;
    }
}

// -------------------------------------------------------------- wheel

void AM_UnorderedSplineEditor::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)modifiers;
    const float w = viewEnd - viewStart;
    if (delta < 0)
    {
        // Half a width on each side doubles the window, 0.4..0.6 becoming 0.3..0.7. At a border
        // that side stops, so 0..0.2 grows just to 0..0.3.
        const float d = w / 2.0f;
        viewEnd = std::fmin(viewEnd + d, 1.0f);
        viewStart = std::fmax(viewStart - d, 0.0f);
    }
    else
        zoomIn();
    if (slider)
        slider->setRange(viewStart, viewEnd, static_cast<iRangeSliderClient*>(this));
    invalidate();
}

// Cuts a quarter off the window and divides the cut between its two sides by the pointer's
// position, so the view closes in around the pointer.
void AM_UnorderedSplineEditor::zoomIn()
{
    const float w = viewEnd - viewStart;
    AM_ViewMan* viewMan = getViewMan();
    const AM_Point pointer = viewMan ? viewMan->getLastMousePoint() : AM_Point{};
    // A control of width 0 zooms about its middle instead of dividing by zero.
    float f = bounds.w != 0.0f ? (pointer.x - bounds.x) / bounds.w : 0.5f;
    // The outer tenths count as the very edge, which makes it easy to zoom in with the start or
    // the end of the window held still.
    f = f < 0.1f ? 0.0f : (f > 0.9f ? 1.0f : f);
    // An S-shaped curve through 0, 0.5 and 1 that draws f towards the nearer edge; the mean with f
    // softens it. For f = 0.25, g is 0.125 and share 0.1875.
    const float g = f < 0.5f ? (2.0f * f) * (2.0f * f) / 2.0f
                             : 1.0f - (2.0f * (1.0f - f)) * (2.0f * (1.0f - f)) / 2.0f;
    const float share = (f + g) / 2.0f;
    // The window stops at its minimum width: narrower ones round to nothing
    // after some dozen steps, and a window of width 0 never zooms out again.
    const float cut = std::fmax(std::fmin(w * kZoomCut, w - getMinimumWidth()), 0.0f);
    // A window of 0..1 with share 0.1875 and cut 0.25 becomes about 0.047..0.797. Near the limit
    // the cut shrinks: a width of 0.012 loses 0.002 and not 0.003.
    viewStart += share * cut;
    viewEnd -= (1.0f - share) * cut;
}

// --------------------------------------------------------------- menu

bool AM_UnorderedSplineEditor::showToolMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    // Packs the sub-command into the entry's command word; handleMenuCommand takes it apart again,
    // so both must agree on the numbers.
    auto item = [&](int32_t h, const char* text) {
        viewMan->addMenuItem(0, AM_menuCommand(h, AM_EditMenuCmd_ControlSpecific), text, this, 0,
                             0);
    };
    auto separator = [&]() { viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0); };
    item(kCommandNewPoint, "new Point");
    separator();
    // Offered only when it can remove something: the first and the last
    // knot always stay.
    if (curve.hasSelectedInner())
    {
        item(kCommandDeleteSelected, "delete selected");
        separator();
    }
    item(kToolCut, "cut curve");
    item(kToolVertical, "edit Vertical");
    item(kToolL, "edit L");
    item(kToolS, "edit S");
    item(kToolQuadric, "edit Quadric");
    item(kToolCubic, "edit Cubic");
    item(kToolHandles, "edit Handles");
    return viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

bool AM_UnorderedSplineEditor::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                                 int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry)
        return true;
    // The low 16 bits hold the kind of command, the high 16 bits the sub-command, for instance 8
    // for "edit S".
    const int32_t kind = entry->command & 0xFFFF;
    const int32_t h = (entry->command >> 16) & 0xFFFF;
    // Reported as handled without any action, which keeps this command from reaching the base
    // class.
    if (menuContext == AM_MenuType_EditMenu && kind == AM_EditMenuCmd_Object)
        return true;
    // Accepts 0, 1 and 5 to 11, the numbers the tool menu hands out; the rest goes to the base
    // class.
    if (menuContext == AM_MenuType_ControlMenu && kind == AM_EditMenuCmd_ControlSpecific &&
        h <= kToolHandles && (h < 2 || h >= kToolCut))
    {
        if (h == kCommandNewPoint)
            newPointAtPress();
        else if (h == kCommandDeleteSelected)
            deleteSelected();
        else
        {
            // The handles are shown while the handles tool is chosen, so picking another tool
            // hides them again.
            tool = h;
            handlesFlag = h == kToolHandles ? 1 : 0;
            // A connected palette shows the new tool's check at once.
            if (palette)
                palette->layoutItems();
        }
        invalidate();
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

void AM_UnorderedSplineEditor::newPointAtPress()
{
    SplineKnot knot;
    // Keeps the knot within the present length, so a press beside the curve's end puts it at the
    // end and does not lengthen the curve.
    knot.x = clamped(pressUnit.x, 0.0f, curve.length());
    knot.y = unitClamped(pressUnit.y);
    // Fractions of 0.5 put both handles at the centre of the box of their segment.
    knot.inX = knot.inY = knot.outX = knot.outY = 0.5f;
    if (!curve.insertKnot(knot))
        AM_STD::log("UnoSplineWave %s: new Point ignored, the curve holds %d knots", getName(),
                    SplineKnotList::kCapacity);
}

void AM_UnorderedSplineEditor::deleteSelected()
{
    const int32_t removed = curve.removeSelectedInner();
    AM_STD::log("UnoSplineWave %s: deleted %d selected knots", getName(), removed);
}
