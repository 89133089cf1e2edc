// The line flow: children wrapped into lines of a fixed height, one by one
// or in pairs, each line aligned across the flow and each item within its
// line.
#include "AM_View/AM_Layout.h"

#include <cmath>

namespace AM_Layout
{

namespace
{

// Arranges visible children by chaining line calls: layoutLine or layoutLinePairs measures how
// many items fit, places them and returns the item that opens the next line, until null ends the
// flow. layoutChildren advances y between these calls and derives the flow's own height from the
// lines used. Children keep their sizes; only their positions are written, with lineX and itemY
// turning the alignments into coordinates. relocate moves a finished arrangement without wrapping
// it again.
bool shows(const AM_ViewControl* control)
{
    return control && control->isVisible(true);
}

} // namespace

LineFlow::LineFlow(AM_ViewMan* viewMan, const AM_Rect& rect) : Base(viewMan, rect)
{
    setContainer(true);
    setFactory(&create);
    nameAndSlots(*this, true);
}

AM_ViewControl* LineFlow::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new LineFlow(viewMan, rect);
}

int32_t LineFlow::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    d[0] = {kFloat, "line height", nullptr, &lineHeight, 0, 999, kDefaultLineHeight, 1};
    d[1] = {kInteger, "align line", kAlignmentNames, &alignLine, 0, 2, 1, 1};
    d[2] = {kInteger, "align item (V)", kAlignmentNames, &alignItem, 0, 2, 1, 1};
    d[3] = {kFloat, "item spacing", nullptr, &itemSpacing, 0, 99, 0, 1};
    d[4] = {kFloat, "margin H", nullptr, &marginH, 0, 99, 0, 1};
    d[5] = {kFloat, "margin V", nullptr, &marginV, 0, 99, 0, 1};
    d[6] = {kInteger, "line flow mode", kFlowModeNames, &flowMode, 0, 1, 0, 1};
    // Seven entries here plus four from the mixin give the eleven of kPropertyCount.
    return 7 + addProperties(d + 7);
}

void LineFlow::layoutChildren(AM_Context*, const AM_Rect&)
{
    // A flow narrower than one unit has no room for a line.
    if (countVisibleChildren() == 0 || bounds.w < 1.0f)
    {
        bounds.h = 0.0f;
        return;
    }
    float y = bounds.y;
    AM_ViewControl* item = getFirstChildControl();
    // The loop ends because a line breaks only after it has taken an item with some width, so the
    // returned item always lies further on.
    do
    {
        item = flowMode == static_cast<int32_t>(Value::kPairs) ? layoutLinePairs(item, y)
                                                               : layoutLine(item, y);
        y += lineHeight;
    } while (item);
    // The height follows from the content, whatever it was before: three lines of 16 give 48. A
    // parent container reads it after this layout.
    bounds.h = y - bounds.y;
}

float LineFlow::lineX(float lineWidth) const
{
    // Rounding keeps the centring offset whole: a line of 35 in a flow of 100 leaves 65, half of
    // it is 32.5, and the line starts 33 from the left. A line wider than the flow gets a negative
    // offset and sticks out on both sides.
    if (alignLine == static_cast<int32_t>(Value::kCenter))
        return std::round((bounds.w - lineWidth) * 0.5f) + bounds.x;
    if (alignLine == static_cast<int32_t>(Value::kMax))
        return bounds.w + bounds.x - lineWidth;
    return bounds.x;
}

float LineFlow::itemY(const AM_ViewControl* item, float y) const
{
    const float h = item->getRect()->h;
    // An item of height 11 in a line of 16 at y 20 lands at 23 when centred and at 25 for max. An
    // item taller than the line starts above it in both cases.
    if (alignItem == static_cast<int32_t>(Value::kCenter))
        return std::round((lineHeight - h) * 0.5f) + y;
    if (alignItem == static_cast<int32_t>(Value::kMax))
        return lineHeight + y - h;
    return y;
}

AM_ViewControl* LineFlow::layoutLine(AM_ViewControl* first, float y)
{
    // Measuring comes before placing because an aligned line can't start until its full width is
    // known. In a flow of 100 with spacing 5, widths 40, 30 and 30 add up to 40, 75 and 110, so
    // the third item opens the next line and this one is 75 wide.
    float lineW = 0.0f;
    AM_ViewControl* next = nullptr;
    for (AM_ViewControl* item = first; item; item = item->getNextControl())
    {
        if (!shows(item))
            continue;
        const float w = item->getRect()->w;
        // A width of 0 stands for a line still empty, which is why no spacing precedes the first
        // item.
        const float candidate = lineW == 0.0f ? w : lineW + itemSpacing + w;
        // An item that alone is wider than the flow still takes the line.
        if (candidate > bounds.w && lineW != 0.0f)
        {
            next = item;
            break;
        }
        lineW = candidate;
    }
    float x = lineX(lineW);
    for (AM_ViewControl* item = first; item && item != next; item = item->getNextControl())
    {
        if (!shows(item))
            continue;
        AM_Rect r = *item->getRect();
        r.x = x;
        r.y = itemY(item, y);
        place(item, r);
        x += r.w + itemSpacing;
    }
    return next;
}

AM_ViewControl* LineFlow::layoutLinePairs(AM_ViewControl* first, float y)
{
    float lineW = 0.0f;
    AM_ViewControl* next = nullptr;
    for (AM_ViewControl* item = first; item;)
    {
        AM_ViewControl* partner = item->getNextControl();
        if (shows(item))
        {
            // A visible child without a partner ends the flow.
            if (!partner)
                break;
            // A pair is measured as one unit. With visible children of 30, 50, 20 and 40, spacing
            // 5 and a flow of 100, the first pair takes 80; the second would bring it to 145 and
            // so opens the next line.
            const float w = item->getRect()->w + partner->getRect()->w;
            const float candidate = lineW == 0.0f ? w : lineW + itemSpacing + w;
            if (candidate > bounds.w && lineW != 0.0f)
            {
                next = item;
                break;
            }
            lineW = candidate;
        }
        item = partner ? partner->getNextControl() : nullptr;
    }
    float x = lineX(lineW);
    for (AM_ViewControl* item = first; item && item != next;)
    {
        AM_ViewControl* partner = item->getNextControl();
        // A pair that reaches into the next line is that line's.
        if (partner == next)
            break;
        if (!shows(item) || !partner)
        {
            item = partner;
            continue;
        }
        AM_Rect a = *item->getRect();
        AM_Rect b = *partner->getRect();
        a.x = x;
        a.y = itemY(item, y);
        // The partner joins on directly; itemSpacing separates pairs, not the two halves. Each
        // half is still aligned by its own height.
        b.x = x + a.w;
        b.y = itemY(partner, y);
        place(item, a);
        place(partner, b);
        x += a.w + b.w + itemSpacing;
        item = partner->getNextControl();
    }
    return next;
}

void LineFlow::relocate()
{
    AM_ViewControl* first = getFirstChildControl();
    if (!first)
        return;
    // Both offsets are taken before the loop moves the first child, and all children, hidden ones
    // too, shift by the same amount. With the flow at x 200, margin 4 and the first child at 104,
    // everything moves right by 100.
    const float dx = bounds.x + marginH - first->getRect()->x;
    const float dy = bounds.y + marginV - first->getRect()->y;
    for (AM_ViewControl* child = first; child; child = child->getNextControl())
    {
        AM_Rect r = *child->getRect();
        r.x += dx;
        r.y += dy;
        // Written directly instead of through place, which would flag nested containers for a new
        // layout. Their content is carried along by their own relocate, which must follow this
        // line because it reads the rectangle just set.
        child->setRectDirect(r);
        if (auto* nested = dynamic_cast<ILayouter*>(child))
            nested->relocate();
    }
}

} // namespace AM_Layout
