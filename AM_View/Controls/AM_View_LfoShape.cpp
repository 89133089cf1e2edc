// The LFO shape: its ports and property, the outputs' values over a cycle
// and the drawing.
#include "AM_View/Controls/AM_View_LfoShape.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/Controls/AM_View_DotShapes.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/AM_ModulatorMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

const uint32_t kFloatTypes[] = {AM_ParamType::kFloat};
const uint32_t kIntegerTypes[] = {AM_ParamType::kInteger};
// The first number of a row is the port index that setParameterValue receives as i, so the rows
// keep the order of PortIndex.
const AM_ViewPortDefinition kPorts[] = {
    {0, "Symmetry", 1, kFloatTypes},
    {1, "Phase", 1, kFloatTypes},
    {2, "Polarity", 1, kIntegerTypes},
};
// In the order of ColourSlot, because draw fetches its colours by those numbers.
const AM_SlotName kColours[] = {"Background", "Border", "Grid", "Line", "Fill"};
constexpr AM_PropertyName kOutputNames[] = {"Triangle", "Square", "Random", "Sine", ""};
// The random output's two values in the drawing: where it glides from and
// where it glides to and holds.
constexpr double kRandomFrom = -0.5;
constexpr double kRandomTo = 0.6;

} // namespace

AM_View_LfoShape::AM_View_LfoShape(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "LfoShape", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The counts go with the tables: kPortCount with the rows of kPorts, 5 with the names in
    // kColours. A new port or colour changes both.
    setupColoursAndGraphics(0, kPortCount, kPorts, 0, nullptr, 5, kColours, 0, nullptr, false);
}

AM_ViewControl* AM_View_LfoShape::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_LfoShape(viewMan, rect);
}

void AM_View_LfoShape::setParameterValue(int32_t i, const void* value)
{
    if (i < 0 || i >= kPortCount)
        return;
    // A null, NaN or infinite value leaves the last good one in place, so the drawing never has to
    // deal with it. The base class is still told of the call below.
    if (value && std::isfinite(*static_cast<const float*>(value)))
    {
        const float v = *static_cast<const float*>(value);
        (i == kSymmetry ? symmetry : i == kPhase ? phase : polarity) = v;
    }
    AM_ViewControl::setParameterValue(i, value);
}

int32_t AM_View_LfoShape::getPropertyDescriptors(AM_View_Property* descriptors)
{
    int32_t count = AM_ViewControl::getPropertyDescriptors(descriptors);
    // Appended behind the base class's properties, so count has to start from what the base call
    // returned.
    descriptors[count++] = integerDescriptor("output", &output, 0, kOutputs - 1, 0, kOutputNames);
    return count;
}

float AM_View_LfoShape::valueAt(int32_t output, double q, double symmetry)
{
    // The finite test comes first because std::clamp hands a NaN straight through. Such a symmetry
    // counts as the middle, 0.5.
    const double s = std::isfinite(symmetry) ? std::clamp(symmetry, 0.0, 1.0) : 0.5;
    // One cycle: a position of a whole cycle is the start of the next.
    q = std::isfinite(q) ? q - std::floor(q) : 0.0;
    // Strictly greater, so a symmetry of 0 never rises and a symmetry of 1 rises for the whole
    // cycle, q being wrapped below 1.
    const bool rising = s > q;
    switch (output)
    {
        case kSquare:
            return rising ? -1.0f : 1.0f;
        case kRandom:
            // The division is reached only while rising, when s is above q and so above 0. With s
            // = 0.5 and q = 0.25 the glide is half done: -0.5 + 1.1 * 0.5 = 0.05.
            return static_cast<float>(rising ? kRandomFrom + (kRandomTo - kRandomFrom) * q / s
                                             : kRandomTo);
        case kSine:
            return AM_ModulatorMath::lfoSine(q);
        default:
            return static_cast<float>(AM_ModulatorMath::lfoTriangle(q, s));
    }
}

float AM_View_LfoShape::shownValue(double across) const
{
    // Percent becomes a fraction of a cycle, and floor wraps negative phases too: at across = 0 a
    // phase of -25 gives q = 0.75.
    double q = across + static_cast<double>(phase) * 0.01;
    q -= std::floor(q);
    const float v = valueAt(output, q, static_cast<double>(symmetry) * 0.01);
    // Maps -1..1 onto 0..1 for the positive polarity, so -1 lands on the bottom line and 0 at half
    // height.
    return isUnipolar() ? (v + 1.0f) * 0.5f : v;
}

bool AM_View_LfoShape::beginDrag(const AM_Point& point, uint32_t modifiers)
{
    if ((getStateFlags() & AM_ControlState::kEditMode) == 0)
        return false;
    return AM_ViewControl::beginDrag(point, modifiers);
}

void AM_View_LfoShape::draw(AM_Context* context)
{
    if (!context)
        return;
    if (AM_Colour* background = getColour(kBackgroundColour))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    const AM_Rect plot = {bounds.x + kInset, bounds.y + kInset, bounds.w - 2 * kInset,
                          bounds.h - 2 * kInset};
    // The zero line: the middle when bipolar, the bottom when positive.
    const bool unipolar = isUnipolar();
    // zeroY and half belong together: a value v is drawn at zeroY - half * v. In a plot 40 high, v
    // = 0.5 lies 10 above the middle when bipolar and 20 above the bottom when positive.
    const float zeroY = unipolar ? plot.y + plot.h : plot.y + plot.h * 0.5f;
    const float half = unipolar ? plot.h : plot.h * 0.5f;
    if (AM_Colour* grid = getColour(kGridColour))
    {
        context->setPaint(grid);
        context->drawLine({plot.x, zeroY}, {plot.x + plot.w, zeroY}, 0.6f);
    }
    // kSteps intervals need kSteps + 1 samples. The two further points, first and last, sit on the
    // zero line and close the fill's outline.
    std::array<AM_Point, kSteps + 3> points;
    points[0] = {plot.x, zeroY};
    for (int32_t i = 0; i <= kSteps; ++i)
    {
        const double across = static_cast<double>(i) / kSteps;
        const float x = plot.x + plot.w * static_cast<float>(across);
        // The last sample, at across = 1, wraps to the same cycle position as the first, so the
        // curve ends at the height where it began.
        points[static_cast<size_t>(i) + 1] = {x, zeroY - half * shownValue(across)};
    }
    points[kSteps + 2] = {plot.x + plot.w, zeroY};
    if (AM_Colour* fill = getColour(kFillColour))
        context->fillPolygon(points.data(), kSteps + 3, fill);
    if (AM_Colour* line = getColour(kLineColour))
    {
        context->setPaint(line);
        // Skips the two zero line corners, so only the curve is stroked and not the sides of the
        // filled area. Drawn after the fill to stay visible on top of it.
        context->drawPolyline(points.data() + 1, kSteps + 1, 1.2f, false);
    }
    if (AM_Colour* border = getColour(kBorderColour))
    {
        context->setPaint(border);
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           0.8f);
    }
}
