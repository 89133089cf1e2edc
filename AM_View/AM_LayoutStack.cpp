// The stack: children one after the other along an axis, the free space
// shared by the flexible children in proportion to their weights.
#include "AM_View/AM_Layout.h"

#include <algorithm>
#include <cmath>

namespace AM_Layout
{

namespace
{

// The rectangle with the axes exchanged, so that one pass serves both
// orientations: the stacking axis is always y.
AM_Rect transposed(const AM_Rect& r, bool vertical)
{
    return vertical ? r : AM_Rect{r.y, r.x, r.h, r.w};
}

bool isFlexible(AM_ViewControl* child, bool alongAxis, bool vertical)
{
    const ResizePolicy* policy = policyOf(child);
    if (!policy)
        return false;
    const bool vertically = alongAxis == vertical;
    return (vertically ? policy->getResizeTypeV() : policy->getResizeTypeH()) == Value::kFlexible;
}

// The child's weight within the range its descriptor offers: a script may
// hold any number, and weights of 0 or below (or no number) would share the
// free space out as heights that are no numbers.
float weightOf(AM_ViewControl* child, bool vertical)
{
    constexpr float kLightest = 1.0f;
    constexpr float kHeaviest = 1000.0f;
    const ResizePolicy* policy = policyOf(child);
    const float weight = vertical ? policy->getWeightV() : policy->getWeightH();
    return weight >= kLightest ? std::min(weight, kHeaviest) : kLightest;
}

} // namespace

Stack::Stack(AM_ViewMan* viewMan, const AM_Rect& rect) : Base(viewMan, rect)
{
    setContainer(true);
    setFactory(&create);
    nameAndSlots(*this, true);
}

AM_ViewControl* Stack::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new Stack(viewMan, rect);
}

int32_t Stack::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    d[0] = {kInteger, "orientation", kOrientationNames, &orientation, 0, 1, 0, 1};
    d[1] = {kInteger, "align (non orientation)", kAlignmentNames, &align, 0, 2, 0, 1};
    d[2] = {kFloat, "spacing", nullptr, &spacing, 0, 99, 0, 1};
    d[3] = {kFloat, "margin H", nullptr, &marginH, 0, 99, 0, 1};
    d[4] = {kFloat, "margin V", nullptr, &marginV, 0, 99, 0, 1};
    return 5 + addProperties(d + 5);
}

void Stack::outputProperties(std::string* out)
{
    Base::outputProperties(out);
    if (!out)
        return;
    // A stack starts centred across its axis, not at the property's default:
    // the default set in the inspector is written too, or the skin read
    // again would centre the stack.
    static constexpr AM_InitialValue kInitialValues[] = {{"align (non orientation)", 1.0f}};
    AM_View_Property::writeInitialValueLines(*out, *this, kInitialValues,
                                             static_cast<int32_t>(std::size(kInitialValues)),
                                             "PROPERTY", "control", getName(), 0);
}

void Stack::layoutChildren(AM_Context*, const AM_Rect&)
{
    if (countVisibleChildren() == 0)
        return;
    const bool vertical = orientation == static_cast<int32_t>(Value::kVertical);
    sizeChildren(vertical);
    const float end = placeChildren(vertical);
    if (!fitToContent)
        return;
    AM_Rect r = transposed(bounds, vertical);
    r.h = end - r.y;
    setRectDirect(transposed(r, vertical));
}

void Stack::relocate()
{
    if (countVisibleChildren() > 0)
        placeChildren(orientation == static_cast<int32_t>(Value::kVertical));
}

void Stack::sizeChildren(bool vertical)
{
    const AM_Rect own = transposed(bounds, vertical);
    const float margin = vertical ? marginV : marginH;
    std::vector<AM_ViewControl*> flexible;
    AM_ViewControl* heaviest = nullptr;
    float weightSum = 0.0f;
    float fixedSum = 0.0f;
    uint32_t n = 0;
    for (AM_ViewControl* child = getFirstChildControl(); child; child = child->getNextControl())
    {
        if (!child->isVisible(true))
            continue;
        ++n;
        if (!isFlexible(child, true, vertical))
        {
            fixedSum += transposed(*child->getRect(), vertical).h;
            continue;
        }
        flexible.push_back(child);
        const float weight = weightOf(child, vertical);
        weightSum += weight;
        if (!heaviest || weight >= weightOf(heaviest, vertical))
            heaviest = child;
    }
    if (flexible.empty())
        return;
    // A stack smaller than its fixed children and gaps has no space to share:
    // the flexible children get no size rather than a negative one, which
    // would draw the children after them over those before.
    float free = std::max(0.0f, own.h - ((static_cast<float>(n) - 1.0f) * spacing + 2.0f * margin) -
                                    fixedSum);
    const float unit = free / (weightSum / 100.0f);
    for (AM_ViewControl* child : flexible)
    {
        AM_Rect r = transposed(*child->getRect(), vertical);
        r.h = std::floor(weightOf(child, vertical) / 100.0f * unit);
        free -= r.h;
        child->setRectDirect(transposed(r, vertical));
    }
    AM_Rect r = transposed(*heaviest->getRect(), vertical);
    r.h += std::round(free);
    heaviest->setRectDirect(transposed(r, vertical));
}

float Stack::placeChildren(bool vertical)
{
    const AM_Rect own = transposed(bounds, vertical);
    const float crossMargin = vertical ? marginH : marginV;
    const float axisMargin = vertical ? marginV : marginH;
    const float available = own.w - 2.0f * crossMargin;
    const float x0 = own.x + crossMargin;
    float y = own.y + axisMargin;
    float end = 0.0f;
    for (AM_ViewControl* child = getFirstChildControl(); child; child = child->getNextControl())
    {
        if (!child->isVisible(true))
            continue;
        AM_Rect r = transposed(*child->getRect(), vertical);
        r.y = y;
        end = y + r.h;
        y = end + spacing;
        if (isFlexible(child, false, vertical))
        {
            // Margins wider than the stack leave no width to stretch to.
            r.w = std::max(0.0f, available);
            r.x = x0;
        }
        else if (align == static_cast<int32_t>(Value::kCenter))
            r.x = std::round((available - r.w) * 0.5f) + x0;
        else if (align == static_cast<int32_t>(Value::kMax))
            r.x = available + x0 - r.w;
        else
            r.x = x0;
        place(child, transposed(r, vertical));
    }
    return end + axisMargin;
}

} // namespace AM_Layout
