// The shape base: colour slots, parameters, script lines, the rounded
// outline and the colour rules of painting.
#include "AM_View/AM_Shape.h"

#include "AM_View/AM_Context.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{

// Implements what the vector shapes have in common: the rounded outline, script lines, parameter
// editing, state snapshots and paint colours. A shape's parameters come from ownParameters() when
// that list is not empty, otherwise from its property descriptors. Both lists hold pointers to the
// shape's own float fields, so editing, script reading and setState change the same numbers that
// painting uses. Colour slots hold borrowed pointers, which receiveMessage compares by address to
// learn whether an edited colour concerns this shape. In painting, an AM_ShapePaints object must
// stay alive until the drawing with its colours is done.
constexpr float kHalfPi = 1.57079633f;
constexpr int kMinCornerPoints = 2;
constexpr int kMaxCornerPoints = 63;

// A value within its range; not a number becomes the lower end.
float keptWithin(float v, float minimum, float maximum)
{
    // Only NaN differs from itself. It needs its own test because std::clamp compares with <,
    // which is false for NaN, and would hand NaN back.
    if (!(v == v))
        return minimum;
    return std::clamp(v, minimum, maximum);
}

using Descriptors = std::array<AM_View_Property, iView_PropertyInterface::kMaxDescriptors>;

// Fills the list and returns how many entries may be read. The clamp limits the readers' loops,
// not the writing: an override of getPropertyDescriptors must itself stay within kMaxDescriptors
// entries.
int32_t descriptorsOf(AM_Graphic& shape, Descriptors& list)
{
    const int32_t count = shape.getPropertyDescriptors(list.data());
    return std::clamp(count, 0, iView_PropertyInterface::kMaxDescriptors);
}

} // namespace

int roundRectPoints(AM_Point* out, const AM_Rect& r, float radius)
{
    const float x = r.x, y = r.y, w = r.w, h = r.h;
    // Written as a negated >= because a comparison with NaN is false, which sends NaN into this
    // branch too.
    if (!(radius >= AM_ShapeKind::kMinRoundedRadius))
    {
        out[0] = {x, y};
        out[1] = {x, y + h};
        out[2] = {x + w, y + h};
        out[3] = {x + w, y};
        return 4;
    }
    // The lower limit of 2 keeps n - 1 above zero in the step below. Radius 10 gives 10 points per
    // corner, 10 degrees apart, 40 in all; radius 100 is cut to 63 per corner, the 252 points a
    // caller's buffer must be able to hold.
    const int n = std::clamp(AM_math::saturatedInt(radius), kMinCornerPoints, kMaxCornerPoints);
    const float step = kHalfPi / static_cast<float>(n - 1);
    int count = 0;
    for (int corner = 0; corner < 4; ++corner)
        for (int k = 0; k < n; ++k)
        {
            // At k = 0, c is the radius and s is 0; at the last k they have changed places. Corner
            // 0 therefore runs from (x, y + radius) to (x + radius, y). The other cases swap c and
            // s so that each arc starts at the far end of the next side, which keeps the outline
            // from crossing itself.
            const float c = std::cos(k * step) * radius;
            const float s = std::sin(k * step) * radius;
            switch (corner)
            {
                case 0:
                    out[count++] = {x + radius - c, y + radius - s};
                    break;
                case 1:
                    out[count++] = {x + w - radius + s, y + radius - c};
                    break;
                case 2:
                    out[count++] = {x + w - radius + c, y + h - radius + s};
                    break;
                default:
                    out[count++] = {x + radius - s, y + h - radius + c};
                    break;
            }
        }
    return count;
}

AM_Shape::AM_Shape(AM_ViewMan* viewMan, int32_t script) : AM_Graphic(viewMan, script)
{
    kind |= AM_ShapeKind::kShape;
    graphicKind = AM_GraphicKind::kShape;
}

void AM_Shape::nameAfter(const char* base)
{
    char shapeName[kNameBytes];
    AM_STD::sprintv(shapeName, "%s %d", base, static_cast<int32_t>(getNumber()));
    setName(shapeName);
}

void AM_Shape::askRedraw()
{
    sendMessage(AM_GraphicKind::kControls, AM_GraphicMsg::kRedraw, 0, this);
}

void AM_Shape::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument, void* pointer)
{
    // One redraw covers the whole shape, so the search stops at the first match even if the colour
    // fills several slots. The message goes on to the base class whether or not a slot matched.
    if (message == AM_GraphicMsg::kColourEdited && pointer)
        for (int i = 0; i < numColours() && i < AM_ShapeKind::kColourSlots; ++i)
            if (colours[i] == pointer)
            {
                askRedraw();
                break;
            }
    AM_Graphic::receiveMessage(sender, message, argument, pointer);
}

void AM_Shape::setColour(int index, AM_Colour* colour)
{
    if (index < 0 || index >= AM_ShapeKind::kColourSlots)
    {
        AM_STD::log("ERROR: %s colour %d outside the %d slots ignored", getName(), index,
                    AM_ShapeKind::kColourSlots);
        return;
    }
    colours[index] = colour;
    askRedraw();
}

AM_Colour* AM_Shape::getColour(int index) const
{
    return index >= 0 && index < AM_ShapeKind::kColourSlots ? colours[index] : nullptr;
}

void AM_Shape::writeScript(std::string* script)
{
    if (!script)
        return;
    AM_Graphic::writeScript(script);
    // Names as the colour and property lines write them, so that a colour
    // whose name holds a quote is found again under the name its own line
    // gives it.
    const std::string name = AM_STD::quotableText(getName());
    // An empty slot writes no line, so reading the script back leaves that slot as it was and does
    // not clear it.
    for (int i = 0; i < numColours() && i < AM_ShapeKind::kColourSlots; ++i)
        if (colours[i])
            AM_ScriptText::append(
                *script, "\nGR_PROPERTY graphic='%s' name='colour' id='%d' value='%s'",
                name.c_str(), i, AM_STD::quotableText(colours[i]->getName()).c_str());
    // Two decimals are kept: a field of 0.333 comes back as 0.33.
    for (const ScriptField& f : scriptFields())
        AM_ScriptText::append(*script, "\nGR_PROPERTY graphic='%s' name='%s' id='%d' value='%.2f'",
                              name.c_str(), f.key, f.id, static_cast<double>(*f.field));
}

void AM_Shape::readProperty(const char* propertyName, int32_t id, const char* value)
{
    if (!propertyName || !value)
        return;
    // The base class must read first, because the descriptor loop below does not parse the value:
    // it only limits what the matching field holds by then.
    AM_Graphic::readProperty(propertyName, id, value);
    if (std::strcmp(propertyName, "colour") == 0)
    {
        if (id < 0 || id >= AM_ShapeKind::kColourSlots)
        {
            AM_STD::log("ERROR: %s colour id %d outside the %d slots ignored", getName(), id,
                        AM_ShapeKind::kColourSlots);
            return;
        }
        // The slot is overwritten in any case, so without an owner it ends up empty. The return
        // keeps a property called "colour" away from the field lists below.
        colours[id] = getOwner() ? getOwner()->findColour(value) : nullptr;
        return;
    }
    // Descriptor fields are kept within their ranges.
    Descriptors list;
    const int32_t count = descriptorsOf(*this, list);
    for (int32_t i = 0; i < count; ++i)
    {
        const AM_View_Property& d = list[static_cast<size_t>(i)];
        if (d.type == AM_PropertyType::kFloat && d.value && std::strcmp(d.name, propertyName) == 0)
            *static_cast<float*>(d.value) =
                keptWithin(*static_cast<float*>(d.value), d.minimum, d.maximum);
    }
    for (const ScriptField& f : scriptFields())
        if (std::strcmp(f.key, propertyName) == 0 && f.id == id)
        {
            // Starts at 0 so that the field gets a defined number, kept within its range, when the
            // text yields none.
            float read = 0.0f;
            SScanf(value, "%f", &read);
            *f.field = keptWithin(read, f.minimum, f.maximum);
        }
}

// For descriptor kinds this counts entries of any type, whereas parameterFields() skips those that
// are not floats. An index valid here is thus not necessarily a position in State::parameters.
int AM_Shape::numParams()
{
    const std::vector<Parameter> own = ownParameters();
    if (!own.empty())
        return static_cast<int>(own.size());
    Descriptors list;
    return descriptorsOf(*this, list);
}

const char* AM_Shape::paramName(int index)
{
    const std::vector<Parameter> own = ownParameters();
    if (!own.empty())
        return index >= 0 && index < static_cast<int>(own.size())
                   ? own[static_cast<size_t>(index)].name
                   : "huh?";
    Descriptors list;
    const int32_t count = descriptorsOf(*this, list);
    if (index < 0 || index >= count)
        return "none";
    // The descriptor list ends with this call, so the name is copied into a member that outlives
    // it. The last byte is set to zero so that a name filling the buffer still ends there.
    std::memcpy(parameterName, list[static_cast<size_t>(index)].name, sizeof parameterName);
    parameterName[sizeof parameterName - 1] = 0;
    return parameterName;
}

void AM_Shape::adjustParam(int index, float delta)
{
    std::vector<Parameter> own = ownParameters();
    if (!own.empty())
    {
        adjustOwnParameter(own, index, delta);
        return;
    }
    Descriptors list;
    const int32_t count = descriptorsOf(*this, list);
    if (index < 0 || index >= count)
        return;
    const AM_View_Property& d = list[static_cast<size_t>(index)];
    if (d.type != AM_PropertyType::kFloat || !d.value)
        return;
    auto* field = static_cast<float*>(d.value);
    // This path neither writes a status text nor asks for a redraw, unlike adjustOwnParameter; a
    // caller that changes a descriptor shape has to see to that.
    float v = *field + delta * d.resolution;
    if (v > d.maximum)
        v = d.maximum;
    if (v < d.minimum)
        v = d.minimum;
    *field = v;
}

void AM_Shape::adjustOwnParameter(std::vector<Parameter>& parameters, int index, float delta)
{
    // The record may be missing, with no owner or none under that number. The parameter is changed
    // all the same and just the status text is left out.
    AM_ValueHint* record =
        getOwner() ? getOwner()->getValueHint(AM_ShapeKind::kStatusRecord) : nullptr;
    if (record)
    {
        record->module = nullptr;
        record->owner = this;
        AM_STD::sprintv(record->longName, "%s", statusName());
    }
    if (index >= 0 && index < static_cast<int>(parameters.size()))
    {
        const Parameter& p = parameters[static_cast<size_t>(index)];
        // The product is formed in double because the factor is one, and rounded to float once.
        // The partner limits come last and so win over the fixed range: an inner radius of 0.40
        // with its outer radius at 0.40 steps to 0.42 and is set back to 0.40.
        float v = static_cast<float>(static_cast<double>(*p.field) + delta * p.factor);
        v = std::max(v, p.minimum);
        v = std::min(v, p.maximum);
        if (p.atLeast)
            v = std::max(v, *p.atLeast);
        if (p.atMost)
            v = std::min(v, *p.atMost);
        *p.field = v;
        if (record)
            AM_STD::sprintv(record->valueText, "%s: %.2f", p.label ? p.label : p.name,
                            static_cast<double>(v));
    }
    if (getOwner())
        getOwner()->setValueHintShown(AM_ShapeKind::kStatusRecord, false);
    askRedraw();
}

// A kind without an outline inherits this; AM_fillShape and AM_strokeShape draw nothing for a
// count of 0.
int AM_Shape::buildOutline(AM_Point*, const AM_Rect&, float, float, int)
{
    return 0;
}

std::vector<float*> AM_Shape::parameterFields()
{
    // The pointers lead to the shape's fields, not into the temporary lists, so they stay valid
    // after those lists are gone, for as long as the shape lives.
    std::vector<float*> fields;
    const std::vector<Parameter> own = ownParameters();
    if (!own.empty())
    {
        for (const Parameter& p : own)
            fields.push_back(p.field);
        return fields;
    }
    Descriptors list;
    const int32_t count = descriptorsOf(*this, list);
    for (int32_t i = 0; i < count; ++i)
    {
        const AM_View_Property& d = list[static_cast<size_t>(i)];
        if (d.type == AM_PropertyType::kFloat && d.value)
            fields.push_back(static_cast<float*>(d.value));
    }
    return fields;
}

// Numbers are stored by position, without names, so the order of the parameter list has to stay
// the same between getState and setState. The colours are copied as pointers: a State must not be
// used after one of its colours is deleted.
AM_Shape::State AM_Shape::getState()
{
    State state;
    for (const float* field : parameterFields())
        state.parameters.push_back(*field);
    std::copy(std::begin(colours), std::end(colours), state.colours.begin());
    return state;
}

void AM_Shape::setState(const State& state)
{
    // With a different count the positions would no longer match, so the numbers are left alone
    // while the colours are still taken over.
    const std::vector<float*> fields = parameterFields();
    if (fields.size() == state.parameters.size())
        for (size_t i = 0; i < fields.size(); ++i)
            *fields[i] = state.parameters[i];
    std::copy(state.colours.begin(), state.colours.end(), std::begin(colours));
    askRedraw();
}

AM_ShapePaints::AM_ShapePaints(AM_Context* target, float opacity) : context(target), alpha(opacity)
{
}

// At alpha 1 the originals were used and no copies exist, so the context keeps its last paint.
AM_ShapePaints::~AM_ShapePaints()
{
    // The paint goes before the copies it may point to.
    if (scaled() && context)
        context->setPaint(nullptr);
    for (AM_Colour* copy : copies)
        delete copy;
}

// Makes a new copy on each call below alpha 1 and keeps it until the destructor, so a painter that
// loops should call this once before the loop. The result must not be kept beyond this object.
AM_Colour* AM_ShapePaints::use(AM_Colour* colour)
{
    if (!colour || !scaled())
        return colour;
    auto* copy = new AM_Colour(*colour, nullptr);
    copy->scaleAlpha(alpha);
    copies.push_back(copy);
    return copy;
}

void AM_fillShape(AM_Context* context, AM_Colour* colour, const AM_Point* points, int count)
{
    if (!context || !colour || count <= 0)
        return;
    // The paint must be set before the polygon is filled, and stays set afterwards; AM_ShapePaints
    // relies on this when it resets the paint before deleting its copies.
    context->setPaint(colour);
    context->fillPolygon(points, count, static_cast<PathShader*>(nullptr));
}

void AM_strokeShape(AM_Context* context, AM_Colour* colour, const AM_Point* points, int count,
                    float width, bool closed)
{
    if (!context || !colour || count <= 0)
        return;
    context->setPaint(colour);
    context->drawPolyline(points, count, width, closed);
}
