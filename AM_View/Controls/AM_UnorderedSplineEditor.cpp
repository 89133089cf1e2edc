// The unordered spline editor: construction, the palette and range-slider
// faces, the mapping between spline units and pixels, the handles, the
// skin properties and the hit test.
#include "AM_View/Controls/AM_UnorderedSplineEditor.h"

#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cmath>
#include <cstdio>

namespace
{

// Holds a spline as a list of knots that need not be in order of x, and answers where a press
// lands on it. unitToPixel and pixelToUnit convert between curve units and the content rectangle
// through the window viewStart to viewEnd, which a range slider sets by calling setVisibleRange. A
// palette picks the tool and switches the handles on or off. hitTest tries handles, then knots,
// then the curve, and records what it found in the grabbed members.
const uint32_t kSplineTypes[] = {AM_ParamType::kDataBlock};
const uint32_t kZoomTypes[] = {AM_ParamType::kInteger};
const AM_ViewPortDefinition kEditorPorts[] = {{0, "Spline", 1, kSplineTypes},
                                              {1, "ZoomX", 1, kZoomTypes}};
// The position of a name is its colour slot, and the constructor passes the count 11, so both must
// be kept in step with this list.
const AM_SlotName kEditorColours[] = {"Background", "Border",    "Grid",      "Loop",
                                      "Dot",        "DotSelect", "Line",      "LineSelect",
                                      "LineHilite", "Knots",     "SelectRect"};
const AM_SlotName kEditorGraphics[] = {"GSwitchBackground"};
// The step count the solver's self-test reports.
constexpr int32_t kSelfTestMark = 666;
// Hits: handles and knots within 10 pixels, curves within 5; the hit area
// is the content rectangle grown by 5.
constexpr float kPointHitPixels = 10.0f;
constexpr float kCurveHitPixels = 5.0f;
constexpr float kHitMargin = 5.0f;
// Extra width on each side of a segment's box, without which a nearly vertical segment would be
// too narrow to press.
constexpr float kVerticalBoxMargin = 3.0f;
constexpr int32_t kVerticalSamples = 63;

// Division in which a zero divisor gives 0, so the mappings never produce infinity or NaN from an
// empty rectangle, window or curve.
float ratio(float a, float b)
{
    return b != 0.0f ? a / b : 0.0f;
}

float distance(const AM_Point& a, const AM_Point& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Works on its own copy of the segment; the length 0 makes unitToPixel use the curve's current
// length.
AM_CubicSegment toPixels(const AM_UnorderedSplineEditor& editor, AM_CubicSegment s)
{
    for (AM_Point& p : s.p)
        p = editor.unitToPixel(p, 0.0f);
    return s;
}

} // namespace

AM_UnorderedSplineEditor::AM_UnorderedSplineEditor(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    const char* names[kPaletteEntries] = {"Cut", "L", "S", "Q", "HS"};
    const uint32_t codes[kPaletteEntries] = {kPaletteCut, kPaletteL, kPaletteS, kPaletteQuadric,
                                             kPaletteHandles};
    for (int32_t i = 0; i < kPaletteEntries; ++i)
    {
        AM_View_PaletteItem& entry = paletteEntries[i];
        entry.identifier = codes[i];
        std::snprintf(entry.name, sizeof entry.name, "%s", names[i]);
        // The four tools exclude one another, while HS is a switch of its own; the kind keeps the
        // two sorts apart.
        entry.kind = codes[i] == kPaletteHandles ? 1 : 2;
    }
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "SplineWave", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 2, kEditorPorts, 0, nullptr, 11, kEditorColours, 1, kEditorGraphics,
                            false);
    logSolverSelfTest();
    insertDefaultCurve();
}

// Signs off from the palette and the slider, either of which may be absent, so that neither is
// left with a client that no longer exists.
AM_UnorderedSplineEditor::~AM_UnorderedSplineEditor()
{
    if (palette)
        palette->setClient(this, false);
    if (slider)
        slider->connectClient(this, false);
}

AM_ViewControl* AM_UnorderedSplineEditor::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_UnorderedSplineEditor(viewMan, rect);
}

// Changes nothing in the editor and only writes to the log. The first loop solves each x without a
// previous result, passing -1, while the second passes each result on as the next starting guess.
void AM_UnorderedSplineEditor::logSolverSelfTest()
{
    for (const float x : {0.0f, 0.1f, 0.5f, 0.7f, 0.999f})
    {
        const float t = solveBezierTForX(testBezier, x, -1.0f);
        AM_STD::log("testT %f in %d", bezierX(testBezier, t), kSelfTestMark);
    }
    float guess = 0.0f;
    for (int32_t k = 0; k < 100; ++k)
    {
        // Dividing by 99 makes the 100 steps include both ends, 0 and 1.
        const float x = static_cast<float>(k) / 99.0f;
        const float t = solveBezierTForX(testBezier, x, guess);
        AM_STD::log("X %f -> %f in %d, from %f", x, bezierX(testBezier, t), kSelfTestMark, guess);
        guess = t;
    }
}

void AM_UnorderedSplineEditor::insertDefaultCurve()
{
    // Makes a single peak, from level 0 up to 1 at the middle and back, with the same handle
    // fractions on every knot.
    for (const AM_Point p : {AM_Point{0.0f, 0.0f}, AM_Point{0.5f, 1.0f}, AM_Point{1.0f, 0.0f}})
    {
        SplineKnot knot;
        knot.x = p.x;
        knot.y = p.y;
        knot.inX = knot.outX = 0.1f;
        knot.inY = knot.outY = 0.7f;
        curve.insertKnot(knot);
    }
}

// ----------------------------------------------------- slider, palette

float AM_UnorderedSplineEditor::getRangeValue(int32_t which)
{
    // The window's range starts at 0 and ends at the extent.
    return which == 0 ? 0.0f : getExtent();
}

void AM_UnorderedSplineEditor::setVisibleRange(float minimum, float maximum)
{
    // Keeps the end above the start, which the mappings rely on. Equal, reversed, infinite or NaN
    // limits leave the old window in place. The limits are not held to 0 to 1, so a window may
    // reach past the curve.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(maximum > minimum))
    {
        AM_STD::log("UnoSplineWave %s: view window %f..%f ignored", getName(), minimum, maximum);
        return;
    }
    viewStart = minimum;
    viewEnd = maximum;
    invalidate();
}

// Derives the check marks afresh from tool and handlesFlag, which hold the real state; whatever
// was in the entries before is overwritten.
void AM_UnorderedSplineEditor::refreshPaletteEntries()
{
    for (int32_t i = 0; i < kPaletteEntries; ++i)
    {
        AM_View_PaletteItem& entry = paletteEntries[i];
        entry.shown = 1;
        bool checked = false;
        switch (entry.identifier)
        {
            case kPaletteCut:
                checked = tool == kToolCut;
                break;
            case kPaletteL:
                checked = tool == kToolL;
                break;
            case kPaletteS:
                checked = tool == kToolS;
                break;
            case kPaletteQuadric:
                checked = tool == kToolQuadric;
                break;
            default:
                checked = handlesFlag != 0;
                break;
        }
        entry.state = checked ? 1 : 0;
    }
}

const AM_View_PaletteItem* AM_UnorderedSplineEditor::getPaletteItems()
{
    // The entries are brought up to date only here, so the returned array reflects the state at
    // the time of the call.
    refreshPaletteEntries();
    return paletteEntries;
}

void AM_UnorderedSplineEditor::paletteItemClicked(uint32_t identifier, bool state)
{
    switch (identifier)
    {
        case kPaletteCut:
            // Switching a tool off keeps it selected, so a tool can only be replaced by choosing
            // another one. The other three tool cases follow the same rule.
            tool = state ? kToolCut : tool;
            break;
        case kPaletteL:
            tool = state ? kToolL : tool;
            break;
        case kPaletteS:
            tool = state ? kToolS : tool;
            break;
        case kPaletteQuadric:
            tool = state ? kToolQuadric : tool;
            break;
        case kPaletteHandles:
            handlesFlag = state ? 1 : 0;
            // Switching the handles changes what is visible and needs a redraw; picking a tool
            // does not.
            invalidate();
            break;
        default:
            break;
    }
    if (palette)
        palette->layoutItems();
}

// ------------------------------------------------------------ geometry

AM_Rect AM_UnorderedSplineEditor::grown(const AM_Rect& r, float by)
{
    return {r.x - by, r.y - by, r.w + 2.0f * by, r.h + 2.0f * by};
}

AM_Rect AM_UnorderedSplineEditor::getContentRect() const
{
    return {bounds.x + kContentInset, bounds.y + kContentInset, bounds.w - 2.0f * kContentInset,
            bounds.h - 2.0f * kContentInset};
}

// The window stretches the visible part over the content: with length 2, window 0.25 to 0.75 and
// content 200 wide at x 10, a point at x 1 has fraction 0.5 and lands at (0.5 - 0.25) * 400 + 10 =
// 110. Level 1 is the top edge and level 0 the bottom.
AM_Point AM_UnorderedSplineEditor::unitToPixel(const AM_Point& point, float length) const
{
    const float l = length == 0.0f ? curve.length() : length;
    const AM_Rect c = getContentRect();
    // A curve without length or an empty window would divide by zero; such
    // points go to the content's left edge.
    return {(ratio(point.x, l) - viewStart) * ratio(c.w, viewEnd - viewStart) + c.x,
            (1.0f - point.y) * c.h + c.y};
}

// Inverse of unitToPixel: pixel 110 in the same setting gives 0.5 * 0.5 + 0.25 = 0.5 of the
// length, which is x 1. Nothing is clamped, so pixels outside the content give values outside the
// window.
AM_Point AM_UnorderedSplineEditor::pixelToUnit(const AM_Point& point, float length) const
{
    const float l = length == 0.0f ? curve.length() : length;
    const AM_Rect c = getContentRect();
    return {(ratio(point.x - c.x, c.w) * (viewEnd - viewStart) + viewStart) * l,
            1.0f - ratio(point.y - c.y, c.h)};
}

// Checks only that both positions exist. Passing the same position twice tests a single knot, and
// b may be smaller than a.
bool AM_UnorderedSplineEditor::validSegment(int32_t a, int32_t b) const
{
    const int32_t n = curve.size();
    return a >= 0 && a < n && b >= 0 && b < n;
}

bool AM_UnorderedSplineEditor::handleShown(int32_t position, bool out) const
{
    if (!handlesFlag || !validSegment(position, position) || !curve[position].selected)
        return false;
    const SplineKnot& knot = curve[position];
    const AM_Rect c = getContentRect();
    const float x = unitToPixel({knot.x, knot.y}, 0.0f).x;
    // The test is on the knot and not on the handle, so the handles vanish as soon as their knot
    // leaves the window.
    if (x < c.x || x > c.x + c.w)
        return false;
    // The first knot has no in-handle and the last no out-handle: their
    // neighbour is themselves.
    const SplineKnot& other = curve[out ? curve.successor(position) : curve.predecessor(position)];
    // A neighbour at the same x or at the same level also hides the handle.
    return other.x != knot.x && other.y != knot.y;
}

AM_CubicSegment AM_UnorderedSplineEditor::getSegmentBezier(int32_t a, int32_t b,
                                                           bool inPixels) const
{
    if (!validSegment(a, b))
        return {};
    const AM_CubicSegment s = segmentBezier(curve[a], curve[b]);
    return inPixels ? toPixels(*this, s) : s;
}

// In a segment's cubic, points 0 and 3 are the knots. The out-handle is point 1 of the segment
// leaving the knot, and the in-handle is point 2 of the segment arriving at it.
AM_Point AM_UnorderedSplineEditor::getHandlePoint(int32_t position, bool out, bool inPixels) const
{
    if (!validSegment(position, position))
        return {};
    if (out)
        return getSegmentBezier(position, curve.successor(position), inPixels).p[1];
    return getSegmentBezier(curve.predecessor(position), position, inPixels).p[2];
}

// Rebuilds the segment in the same space as the given point, replaces one control point and turns
// the result back into fractions. Mixing pixels and units here would store a wrong handle, so
// inPixels has to describe the point.
void AM_UnorderedSplineEditor::setHandlePoint(const AM_Point& point, int32_t position, bool out,
                                              bool inPixels)
{
    if (!validSegment(position, position))
        return;
    AM_CubicSegment s = out ? getSegmentBezier(position, curve.successor(position), inPixels)
                            : getSegmentBezier(curve.predecessor(position), position, inPixels);
    s.p[out ? 1 : 2] = point;
    bezierToHandleFractions(s);
    // Only the side that was set is written back; the fractions computed for the segment's other
    // control point are dropped.
    SplineKnot& knot = curve[position];
    if (out)
    {
        knot.outX = s.p[1].x;
        knot.outY = s.p[1].y;
    }
    else
    {
        knot.inX = s.p[2].x;
        knot.inY = s.p[2].y;
    }
}

void AM_UnorderedSplineEditor::moveSelectedKnots(float dx, float dy)
{
    curve.moveSelected(dx, dy);
}

// ---------------------------------------------------- properties, menu

int32_t AM_UnorderedSplineEditor::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    int32_t n = AM_ViewControl::getPropertyDescriptors(d);
    // The descriptors hold the addresses of these members, so they must not be used after the
    // editor is gone. The array needs room for two more than the base class writes.
    d[n++] = {kFloat, "Line Width", nullptr, &lineWidth, 1.0f, 5.0f, 3.0f, 0.1f};
    d[n++] = {kFloat, "Dot Radius", nullptr, &dotRadius, 2.0f, 6.0f, 4.0f, 0.1f};
    return n;
}

bool AM_UnorderedSplineEditor::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::title(*this, point, open))
        return false;
    AM_ViewControl::buildContextMenu(point, false);
    return AM_View_EditMenu::finish(*this, open);
}

// ------------------------------------------------------------ hit test

int32_t AM_UnorderedSplineEditor::hitHandles(const AM_Point& point, const AM_Point& unit)
{
    const int32_t n = curve.size();
    float best = kPointHitPixels;
    int32_t found = kGrabNone;
    // In-handles first, so that of equally near handles an in-handle wins.
    for (const int32_t kind : {kGrabInHandle, kGrabOutHandle})
    {
        const bool out = kind == kGrabOutHandle;
        for (int32_t i = out ? 0 : 1; i < (out ? n - 1 : n); ++i)
        {
            if (!handleShown(i, out))
                continue;
            // Distances are measured in pixels, so the reach of a handle stays the same at any
            // zoom.
            const float d = distance(getHandlePoint(i, out, true), point);
            if (d < best)
            {
                best = d;
                found = kind;
                grabbedKnot = i;
            }
        }
    }
    // grabbedKnot is a position in the curve's list and is meaningful only when a handle was
    // found.
    if (found != kGrabNone)
    {
        const SplineKnot& k = curve[grabbedKnot];
        AM_STD::log("found knot %d - %f %f = %f %f", k.id, k.x, k.y, unit.x, unit.y);
        return found;
    }
    AM_STD::log("no hit at %f %f", unit.x, unit.y);
    return kGrabNone;
}

int32_t AM_UnorderedSplineEditor::hitKnots(const AM_Point& point, const AM_Point& unit)
{
    AM_STD::log("rectWithPoints.pointInside(inPoint)");
    const int32_t n = curve.size();
    const AM_Rect c = getContentRect();
    float best = kPointHitPixels;
    int32_t found = -1;
    for (int32_t i = 0; i < n; ++i)
    {
        const AM_Point at = unitToPixel({curve[i].x, curve[i].y}, 0.0f);
        // A knot the view window leaves out is not drawn (drawKnots), and
        // a press beside the content's edge must not take hold of it.
        if (at.x < c.x || at.x > c.x + c.w)
            continue;
        const float d = distance(at, point);
        // Of knots at equal distance the one earlier in the list wins, and a knot exactly 10
        // pixels away is not hit.
        if (d < best)
        {
            best = d;
            found = i;
        }
    }
    if (found < 0)
    {
        AM_STD::log("no hit at %f %f", unit.x, unit.y);
        return kGrabNone;
    }
    grabbedKnot = found;
    const SplineKnot& k = curve[found];
    AM_STD::log("found point %d - %f %f = %f %f", k.id, k.x, k.y, unit.x, unit.y);
    return kGrabKnot;
}

int32_t AM_UnorderedSplineEditor::hitCurve(const AM_Point& point)
{
    SplineKnotList sorted;
    // Segments join knots that are neighbours in x, which the curve's own list does not guarantee.
    // Positions in this copy mean nothing in the curve, so a hit is stored as knot ids.
    curve.sortedCopy(sorted);
    const float l = curve.length();
    float best = kCurveHitPixels;
    for (int32_t i = 0; i + 1 < sorted.size(); ++i)
    {
        const SplineKnot& a = sorted[i];
        const SplineKnot& b = sorted[i + 1];
        AM_CubicSegment s = segmentBezier(a, b);
        for (AM_Point& p : s.p)
            p = unitToPixel(p, l);
        // The box spans the two knots in either vertical direction and is grown by 5 above and
        // below, but not sideways.
        const AM_Rect box{std::fmin(s.p[0].x, s.p[3].x),
                          std::fmin(s.p[0].y, s.p[3].y) - kCurveHitPixels,
                          std::fabs(s.p[3].x - s.p[0].x),
                          std::fabs(s.p[3].y - s.p[0].y) + 2.0f * kCurveHitPixels};
        if (box.contains(point))
        {
            AM_STD::log("SplineBounds.pointInside( inPoint ) %d", i);
            AM_STD::log("Indices: %d %d", a.id, b.id);
            // The first try takes the curve at the pointer's x, so the distance is purely
            // vertical. That suits flat segments but is far too large on steep ones: on a line
            // falling 100 pixels over 2, a pointer 1 pixel beside it measures 50.
            const float t = solveBezierTForX(s, point.x, -1.0f);
            const float d = distance(bezierPoint(s, t), point);
            if (d < best)
            {
                AM_STD::log("dist < 5.f %d", i);
                grabbedStart = a.id;
                grabbedEnd = b.id;
                grabbedT = t;
                best = d;
            }
        }
        // The second try samples the whole segment and so finds steep parts. With knots at pixels
        // 100 and 102 the box is only 2 wide, and this one reaches from 97 to 105.
        const AM_Rect wide{box.x - kVerticalBoxMargin, box.y, box.w + 2.0f * kVerticalBoxMargin,
                           box.h};
        if (!wide.contains(point))
            continue;
        AM_STD::log("Vertical SplineBounds.pointInside( inPoint ) %d", i);
        AM_STD::log("Indices: %d %d", a.id, b.id);
        // Takes 64 samples including both ends, about 1.6 pixels apart on a straight drop of 100.
        // A sample replaces the first try's result only when it is strictly nearer.
        for (int32_t k = 0; k <= kVerticalSamples; ++k)
        {
            const float t = static_cast<float>(k) / static_cast<float>(kVerticalSamples);
            const float d = distance(bezierPoint(s, t), point);
            if (d < best)
            {
                AM_STD::log("vertical dist < 5.f %d t = %f", i, t);
                grabbedStart = a.id;
                grabbedEnd = b.id;
                grabbedT = t;
                best = d;
            }
        }
    }
    // best is shared by all segments, so the nearest one is kept; it stays at 5 when nothing came
    // closer.
    return best < kCurveHitPixels ? kGrabCurve : kGrabNone;
}

// Knots come before the curve because they lie on it, and a press on a knot would otherwise take
// the segment as well. The conditions rely on kGrabNone being 0, and the unit position serves only
// the log.
int32_t AM_UnorderedSplineEditor::hitTest(const AM_Point& point)
{
    const bool inArea = grown(getContentRect(), kHitMargin).contains(point);
    const AM_Point unit = pixelToUnit(point, 0.0f);
    if (handlesFlag && inArea)
        if (const int32_t kind = hitHandles(point, unit))
            return kind;
    if (inArea)
        if (const int32_t kind = hitKnots(point, unit))
            return kind;
    return inArea ? hitCurve(point) : kGrabNone;
}
