// The graphic base: naming, the use count, the search by name, the summed
// adjustments and the GRAPHIC and GR_PROPERTY lines.
#include "AM_View/AM_Graphic.h"

#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"

#include <cstring>

namespace
{

// Numbers every graphic as it is constructed; never reset.
std::atomic<int32_t> g_graphicCounter{0};

// The adjustment descriptors. Their defaults equal the values a graphic is
// made with, so a line left out because it holds the default reads back as
// the same value.
struct AdjustmentDescriptor
{
    const char* name;
    float minimum, maximum, step;
};
// The row order is the index into the adjustments array, since getPropertyDescriptors binds row n
// to adjustments[n]; moving a row would make its name change another adjustment.
constexpr AdjustmentDescriptor kAdjustmentDescriptors[] = {
    {"Exposure", 0.0f, 360.0f, 5.0f},  {"Offset", 0.0f, 20.0f, 1.0f},
    {"Gamma", 0.0f, 1.0f, 0.01f},      {"Hue", 0.0f, 1.0f, 0.01f},
    {"Saturation", 0.0f, 4.0f, 0.01f},
};

} // namespace

AM_Graphic::AM_Graphic(AM_ViewMan* viewMan, int32_t script)
    : AM_GuiObject(viewMan), owner(viewMan), scriptId(script)
{
    // Or-ed in, so that any kind bits set by the base constructor stay.
    kind |= AM_GraphicKind::kGraphic;
    char defaultName[kNameBytes];
    // fetch_add returns the count before the addition, so the first graphic is "Shape 0", and two
    // graphics built at the same time still get different numbers.
    AM_STD::sprintv(defaultName, "Shape %d", g_graphicCounter.fetch_add(1));
    setName(defaultName);
}

// One more than the number in the newest default name: after "Shape 0" to "Shape 2" it gives 3.
// Deleting graphics does not lower it.
int32_t AM_Graphic::graphicCounter()
{
    return g_graphicCounter.load();
}

// The messages handled here return at once and do not reach the base class. The two script
// messages cast pointer to std::string without a check, so the sender must pass exactly that type.
void AM_Graphic::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                void* pointer)
{
    switch (message)
    {
        case AM_GraphicMsg::kWriteScript:
            if (isSavedToScript())
                writeScript(static_cast<std::string*>(pointer));
            return;
        case AM_GraphicMsg::kWriteScriptLate:
            if (isSavedToScript())
                writeScriptLate(static_cast<std::string*>(pointer));
            return;
        case AM_GraphicMsg::kTestLine:
            AM_STD::log("AM_Graphic \xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC\xC3\xA7");
            return;
        default:
            AM_GuiObject::receiveMessage(sender, message, argument, pointer);
    }
}

void AM_Graphic::add(AM_Tree* child)
{
    // The cast of a null pointer gives null too, so a null child is refused the same way. A
    // refused child is not linked and stays with the caller.
    if (!dynamic_cast<AM_Graphic*>(child))
    {
        AM_STD::log("TROUBLE in AM_Graphic::add! you can only add AM_Graphics as children of "
                    "AM_Graphic.. right? call will be ignored");
        return;
    }
    // The call has to be qualified: addChild is overridden to call add, so a plain addChild would
    // recurse without end.
    AM_GuiObject::addChild(child);
}

void AM_Graphic::use(void* user)
{
    // The old count plus one is 1 only on the step from 0 to 1. A second user raises this count to
    // 2 and returns before the children are reached.
    if (useCount.fetch_add(1, std::memory_order_acq_rel) + 1 != 1)
        return;
    for (AM_Tree* child = firstChild; child; child = child->getNext())
        if (auto* graphic = dynamic_cast<AM_Graphic*>(child))
            graphic->use(user);
}

AM_Graphic* AM_Graphic::find(const char* wanted, int32_t wantedScriptId)
{
    // The siblings are walked in a loop so that a long list costs no stack.
    for (AM_Tree* node = this; node; node = node->getNext())
    {
        auto* graphic = dynamic_cast<AM_Graphic*>(node);
        if (!graphic)
            continue;
        // A null name matches nothing, so the whole walk then ends in null.
        if (wanted && graphic->scriptId == wantedScriptId &&
            std::strcmp(graphic->getName(), wanted) == 0)
            return graphic;
        // The recursion goes one level deeper only; the called child loops over its own siblings.
        // Because of that loop, a search also covers the siblings after the graphic it starts at,
        // not just its subtree.
        if (auto* child = dynamic_cast<AM_Graphic*>(graphic->getFirstChild()))
            if (AM_Graphic* found = child->find(wanted, wantedScriptId))
                return found;
    }
    return nullptr;
}

// The first child is called with true and so carries the operation along its own siblings, which
// is how all children are reached. Calls through the member pointer are virtual, so overrides in
// derived classes run. The results are combined with |=, which does not short-circuit: the sibling
// is still visited after a child has returned true.
bool AM_Graphic::passOn(bool (AM_Graphic::*operation)(bool), bool alsoNext)
{
    bool result = false;
    if (auto* child = dynamic_cast<AM_Graphic*>(firstChild))
        result |= (child->*operation)(true);
    if (alsoNext)
        if (auto* sibling = dynamic_cast<AM_Graphic*>(next))
            result |= (sibling->*operation)(true);
    return result;
}

bool AM_Graphic::reload(bool alsoNext)
{
    return passOn(&AM_Graphic::reload, alsoNext);
}

bool AM_Graphic::unload(bool alsoNext)
{
    return passOn(&AM_Graphic::unload, alsoNext);
}

// The base keeps no value and only hands it along the sibling chain, which ends at the first
// sibling that is not a graphic.
void AM_Graphic::setValue(float v)
{
    if (auto* sibling = dynamic_cast<AM_Graphic*>(next))
        sibling->setValue(v);
}

void AM_Graphic::paintSimple(AM_Context* context, const AM_Rect& r, float value)
{
    paint(context, r, value, 0.0f, 1.0f, nullptr, nullptr);
}

void AM_Graphic::writeScript(std::string* script)
{
    if (!script)
        return;
    const char* n = getName();
    AM_ScriptText::append(*script, "\n\nGRAPHIC name='%s' path='%d' type='%s'", n, pathId,
                          getTypeName());
    // Two decimals are kept, so a width of 100.456 is written as 100.46 and reads back as that.
    AM_ScriptText::append(*script, "\nGR_PROPERTY graphic='%s' name='width' id='0' value='%.2f'", n,
                          static_cast<double>(getWidth()));
    AM_ScriptText::append(*script, "\nGR_PROPERTY graphic='%s' name='height' id='0' value='%.2f'",
                          n, static_cast<double>(getHeight()));
    AM_ScriptText::append(*script, "\nGR_PROPERTY graphic='%s' name='scalable' id='0' value='%s'",
                          n, scalable ? "yes" : "no");
    AM_View_Property::writeProperties(*script, *this, n, 0);
}

void AM_Graphic::writeScriptLate(std::string*) {}

void AM_Graphic::readProperty(const char* propertyName, int32_t, const char* value)
{
    if (!propertyName || !value)
        return;
    if (std::strcmp(propertyName, "width") == 0 || std::strcmp(propertyName, "height") == 0)
    {
        float v = 0.0f;
        SScanf(value, "%f", &v);
        // A text without a number leaves v at 0. The negated comparison refuses that, negative
        // sizes and NaN alike, and the old size stays.
        if (!(v > 0.0f))
            return;
        // Only "width" and "height" get this far, so the first letter tells them apart.
        if (propertyName[0] == 'w')
            setWidth(v);
        else
            setHeight(v);
        return;
    }
    if (std::strcmp(propertyName, "scalable") == 0)
    {
        setScalable(std::strcmp(value, "yes") == 0);
        return;
    }
    AM_View_Property::readProperty(*this, propertyName, value);
}

int32_t AM_Graphic::getPropertyDescriptors(AM_View_Property* descriptors)
{
    int32_t count = 0;
    for (const AdjustmentDescriptor& a : kAdjustmentDescriptors)
    {
        // The descriptor points into this graphic, so writing through it changes the adjustment
        // directly, and it must not be used after the graphic is gone. The caller's array needs
        // room for all five rows.
        descriptors[count] =
            floatDescriptor(a.name, &adjustments[count], a.minimum, a.maximum, 0.0f, a.step);
        ++count;
    }
    return count;
}

float AM_Graphic::getAdjustment(int n) const
{
    if (n < 0 || n >= kAdjustments)
        return 0.0f;
    float sum = 0.0f;
    // Parents that are not graphics are skipped without ending the walk. With 5 here, 30 in the
    // parent and 10 above it, the sum is 45; it is not limited to the descriptor's range.
    for (const AM_Tree* node = this; node; node = node->getParent())
        if (auto* graphic = dynamic_cast<const AM_Graphic*>(node))
            sum += graphic->adjustments[n];
    return sum;
}

// Tests the sums as seen from this graphic, then from each parent in turn, and stops at the first
// level with a sum other than 0. So 5 in the parent and -5 here cancel at this level, yet the
// parent's own sum still gives true. Unlike getAdjustment, the walk ends at the first parent that
// is not a graphic.
bool AM_Graphic::hasAdjustments() const
{
    for (const AM_Tree* node = this; node; node = node->getParent())
    {
        auto* graphic = dynamic_cast<const AM_Graphic*>(node);
        if (!graphic)
            break;
        bool any = false;
        for (int n = 0; n < kAdjustments; ++n)
        {
            const float sum = graphic->getAdjustment(n);
            if (sum != 0.0f)
            {
                AM_STD::log("%s Adjustment %d = %f", graphic->getName(), n,
                            static_cast<double>(sum));
                any = true;
            }
        }
        if (any)
            return true;
    }
    return false;
}

// An index outside 0..5 is ignored; the value is stored without a range check.
void AM_Graphic::setAdjustment(int n, float v)
{
    if (n >= 0 && n < kAdjustments)
        adjustments[n] = v;
}
