// The multipoint wave editor's pointer: the hit test, presses (draw-mode
// painting, quick insert and remove, the menus, band selection, point
// drags), dragging points and shape factors, painting columns and the
// release that ends a band.
#include "AM_View/Controls/AM_View_MultiPoint.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr uint32_t kShift = 1;
constexpr uint32_t kContext = 2;
constexpr uint32_t kCtrl = 4;
constexpr uint32_t kAlt = 8;
constexpr int32_t kColumns = MultipointWaveValues::kValues;

bool inside(const AM_Rect& r, const AM_Point& p)
{
    // Both edges count as inside, so a press exactly on the right or bottom border is still
    // accepted, as is a handle lying on the edge of a band.
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

} // namespace

AM_Rect AM_View_Multipoint::drawingArea() const
{
    return {bounds.x + kInset, bounds.y + kInset, bounds.w - 2.0f * kInset,
            bounds.h - 2.0f * kInset};
}

// Handles 0 to count() - 1 are the wave's points. Handle count() is an extra one at the right
// edge, whose level comes from endLevel and not from a stored point. A level of -1 lies on the top
// edge and +1 on the bottom edge, the reverse of the painted values in drawColumn.
AM_Point AM_View_Multipoint::handlePosition(int32_t h) const
{
    const AM_Rect a = drawingArea();
    const int32_t w = selectedWave;
    if (h >= waveset.count())
    {
        const float level = AM_Multipoint::endLevel(waveset, w, closing());
        return {a.x + a.w, a.y + (level + 1.0f) * a.h / 2.0f};
    }
    return {a.x + a.w * waveset.x[w][h], a.y + (waveset.y[w][h] + 1.0f) * a.h / 2.0f};
}

int32_t AM_View_Multipoint::hitTest(const AM_Point& point) const
{
    // Distances stay squared, so kHandleHit is a squared pixel distance too. The strict comparison
    // gives a tie to the lower index, and -1 means that no handle is near enough.
    int32_t best = -1;
    float nearest = kHandleHit;
    for (int32_t h = 0; h <= waveset.count(); ++h)
    {
        const AM_Point c = handlePosition(h);
        const float d = (c.x - point.x) * (c.x - point.x) + (c.y - point.y) * (c.y - point.y);
        if (d < nearest)
        {
            nearest = d;
            best = h;
        }
    }
    return best;
}

// Returns true in the three cases that go on as a drag: painting, a band and a point drag. Menus,
// quick edits and the Shift toggle are finished with the press and return false.
bool AM_View_Multipoint::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // A press that came while another was held ends that one's gesture.
    gestures.release(*this);
    press = point;
    lastDrag = point;
    const AM_Rect a = drawingArea();
    if (mode == kDraw)
    {
        lastColumn = -1;
        if ((modifiers & kContext) != 0)
        {
            openDrawMenu(point);
            return false;
        }
        // While painting, dragKind is a choice: 2 writes zeros, 1 draws a straight line from the
        // pressed column, 0 paints freehand. Alt wins over Ctrl. In a point drag the same field
        // holds two bits instead.
        dragKind = (modifiers & kAlt) != 0 ? 2 : ((modifiers & kCtrl) != 0 ? 1 : 0);
        if (!inside(a, point) || a.w <= 0.0f)
            return false;
        // Scaling by kColumns - 1 lets a press on the right edge land in the last column. The drag
        // scales by kColumns, where that edge is already out of range and is skipped.
        drawColumn(point, static_cast<float>(kColumns - 1));
        if (lastColumn < 0)
            return false;
        gestures.hold(*this, {kWavetablesPort});
        sendValues();
        return true;
    }
    const int32_t hit = hitTest(point);
    const int32_t n = waveset.count();
    dragKind = 0;
    if ((modifiers & kContext) != 0)
    {
        // The first point and the end handle can't be removed this way, and the point count stays
        // within kMinPoints and kMaxPoints. When neither quick edit applies, the press opens the
        // menu even with Alt down.
        if ((modifiers & kAlt) != 0 && hit > 0 && hit < n && n > MultipointWaveset::kMinPoints)
            removeAt(hit);
        else if ((modifiers & kAlt) != 0 && hit < 0 && n < MultipointWaveset::kMaxPoints &&
                 a.w > 0.0f && a.h > 0.0f)
            insertAt((point.x - a.x) / a.w, 2.0f * (point.y - a.y) / a.h - 1.0f);
        else
            openPointMenu(point, hit);
        return false;
    }
    if (hit < 0)
    {
        // With Shift the old selection stays, and the band adds to it on release.
        if ((modifiers & kShift) == 0)
            clearSelection();
        bandActive = true;
        band = {point.x, point.y, 0.0f, 0.0f};
        invalidate();
        return true;
    }
    if ((modifiers & kShift) != 0)
    {
        selection[hit] = selection[hit] != 0 ? 0 : 1;
        // selectedCount has to follow each change of selection, because it is kept beside the
        // array and not counted anew here.
        selectedCount += selection[hit] != 0 ? 1 : -1;
        invalidate();
        return false;
    }
    startPointDrag(point, hit, modifiers);
    return true;
}

// The limit box keeps the selected points inside the wave while they move.
void AM_View_Multipoint::startPointDrag(const AM_Point& point, int32_t hit, uint32_t modifiers)
{
    // Grabbing a point that is already selected keeps the whole group, so that the group moves
    // together.
    if (selection[hit] == 0)
        selectOnly(hit);
    gestures.hold(*this, {kCurvePort});
    dragKind = ((modifiers & kCtrl) != 0 ? 1 : 0) | ((modifiers & kAlt) != 0 ? 2 : 0);
    const int32_t w = selectedWave;
    float lo = 1.0f;
    float hi = 0.0f;
    float ymin = 1.0f;
    float ymax = -1.0f;
    for (int32_t i = 0; i < waveset.count(); ++i)
    {
        if (selection[i] == 0)
            continue;
        // Point 0 keeps its x in movePoints, so it must not narrow the horizontal range; its level
        // still counts.
        if (i > 0)
        {
            lo = std::min(lo, waveset.x[w][i]);
            hi = std::max(hi, waveset.x[w][i]);
        }
        ymin = std::min(ymin, waveset.y[w][i]);
        ymax = std::max(ymax, waveset.y[w][i]);
    }
    const AM_Rect a = drawingArea();
    // While bandActive is false, band holds the pointer positions allowed for this drag. With
    // points at 0.25 and 0.75, a width of 200 and a press at x = 100, it runs from 50 to 150: 50
    // pixels either way bring the outer points to 0 or 1.
    band = {point.x - a.w * lo, point.y - a.h * (ymin + 1.0f) / 2.0f, a.w * (1.0f - hi + lo),
            a.h * (2.0f - (ymax + 1.0f) + (ymin + 1.0f)) / 2.0f};
    bandActive = false;
    invalidate();
}

void AM_View_Multipoint::mouseDrag(const AM_Point& point, uint32_t)
{
    // A band is updated even without movement, so that a click released on the spot still gives
    // selectInBand the small box built in dragTo.
    if (point.x == lastDrag.x && point.y == lastDrag.y && !bandActive)
        return;
    lastDrag = point;
    dragTo(point, true);
}

void AM_View_Multipoint::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    // The release position is applied first, so the last stretch of the movement counts, and its
    // values are sent while the gesture is still held.
    mouseDrag(point, modifiers);
    if (mode != kDraw && bandActive)
        selectInBand();
    else
        waveChanged(selectedWave);
    bandActive = false;
    dragKind = 0;
    gestures.release(*this);
    invalidate();
}

void AM_View_Multipoint::mouseWheel(int32_t, uint32_t) {}

void AM_View_Multipoint::selectInBand()
{
    for (int32_t h = 0; h <= waveset.count(); ++h)
        if (selection[h] == 0 && inside(band, handlePosition(h)))
        {
            selection[h] = 1;
            ++selectedCount;
        }
}

void AM_View_Multipoint::drawColumn(const AM_Point& point, float scale)
{
    const AM_Rect a = drawingArea();
    if (!(a.w > 0.0f) || !(a.h > 0.0f))
        return;
    const float column = (point.x - a.x) * scale / a.w;
    // Written as a negated range test so that a NaN is rejected too, before the cast to an index.
    if (!(column >= 0.0f && column < static_cast<float>(kColumns)))
        return;
    const auto k = static_cast<int32_t>(column);
    const float v =
        dragKind == 2 ? 0.0f : std::clamp((a.y + a.h / 2.0f - point.y) / (a.h / 2.0f), -1.0f, 1.0f);
    float* wave = values.v[selectedWave];
    wave[k] = v;
    const int32_t c = lastColumn;
    // A fast pointer skips columns, so the gap is filled with a straight line. From column 10 at 0
    // to column 14 at 1, columns 13, 12 and 11 get 0.75, 0.5 and 0.25.
    if (c >= 0 && std::abs(k - c) > 1)
    {
        const int32_t step = k < c ? 1 : -1;
        const float to = wave[c];
        for (int32_t j = k + step; j != c; j += step)
            wave[j] = v + (to - v) * static_cast<float>(j - k) / static_cast<float>(c - k);
    }
    // For a straight line lastColumn stays at the pressed column, so each drag step draws again
    // from there.
    if (dragKind != 1 || lastColumn < 0)
        lastColumn = k;
}

void AM_View_Multipoint::dragTo(const AM_Point& point, bool send)
{
    float dx = press.x - point.x;
    float dy = press.y - point.y;
    if (mode == kDraw)
    {
        drawColumn(point, static_cast<float>(kColumns));
        if (send)
            sendValues();
        return;
    }
    if (bandActive)
    {
        // The extra pixel on each side gives a band without width or height an area that can hold
        // a handle. press stays put here, as it is the band's fixed corner.
        band = {std::min(press.x, point.x) - 1.0f, std::min(press.y, point.y) - 1.0f,
                std::fabs(dx) + 2.0f, std::fabs(dy) + 2.0f};
        if (send)
            invalidate();
        return;
    }
    const int32_t w = selectedWave;
    if (dragKind != 0)
    {
        // A hundred pixels change a shape factor by 1; moving up lowers it.
        const float delta = 0.01f * dy;
        for (int32_t i = 0; i < waveset.count(); ++i)
        {
            if (selection[i] == 0)
                continue;
            if ((dragKind & 1) != 0)
                waveset.inShape[w][i] = std::clamp(waveset.inShape[w][i] - delta, -1.0f, 1.0f);
            if ((dragKind & 2) != 0)
                waveset.outShape[w][i] = std::clamp(waveset.outShape[w][i] - delta, -1.0f, 1.0f);
        }
    }
    else
    {
        // The inner max keeps the upper limit from falling below the lower one, which std::clamp
        // requires.
        const AM_Point held = {std::clamp(point.x, band.x, std::max(band.x, band.x + band.w)),
                               std::clamp(point.y, band.y, std::max(band.y, band.y + band.h))};
        dx = press.x - held.x;
        dy = press.y - held.y;
        movePoints(dx, dy);
    }
    if (send)
        sendCurve();
    // Later drags measure from here. In a move, press follows the held position and not the
    // pointer, so a pointer that left the limit box must come back to its edge before the points
    // move again.
    press.x -= dx;
    press.y -= dy;
}

// Moves every selected point by the pixel distance, keeping the wave's
// points in order by swapping neighbours.
void AM_View_Multipoint::movePoints(float dx, float dy)
{
    const AM_Rect a = drawingArea();
    if (!(a.w > 0.0f) || !(a.h > 0.0f))
        return;
    const float ux = dx / a.w;
    const float uy = 2.0f * dy / a.h;
    const int32_t w = selectedWave;
    const int32_t n = waveset.count();
    float* x = waveset.x[w];
    int32_t moving = 0;
    for (int32_t i = 0; i < n; ++i)
        if (selection[i] != 0)
        {
            // Mark 2 means selected but not yet moved, 1 means moved. Swaps change the indices
            // during the loop, so the marks, handed to swapPoints as well, tell which points are
            // still due.
            selection[i] = 2;
            ++moving;
        }
    for (int32_t m = 0; m < moving; ++m)
    {
        int32_t i = 0;
        while (i < n && selection[i] != 2)
            ++i;
        if (i == n)
            break;
        selection[i] = 1;
        float nx = i == 0 ? x[0] : x[i] - ux;
        // Both targets are worked out before any swap, while i still names the point's old slot.
        const float ny = waveset.y[w][i] - uy;
        if (i > 0 && nx > x[i])
        {
            nx = std::min(nx, 1.0f);
            for (; i + 1 < n && nx > x[i + 1]; ++i)
                AM_Multipoint::swapPoints(waveset, w, i, i + 1, selection);
        }
        else if (i > 0)
        {
            nx = std::max(nx, 0.0f);
            // Stopping at index 1 keeps point 0 first, even when another point is dragged to x =
            // 0.
            for (; i - 1 > 0 && x[i - 1] > nx; --i)
                AM_Multipoint::swapPoints(waveset, w, i, i - 1, selection);
        }
        x[i] = nx;
        waveset.y[w][i] = std::clamp(ny, -1.0f, 1.0f);
    }
}
