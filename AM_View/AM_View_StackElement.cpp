// Stack elements: selection, geometry, layers, rendering and their lines.
#include "AM_View/AM_View_StackElement.h"

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_BlendModes.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "ObjectLibrary/AM_Preferences.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{

// Numbers the elements of all stacks; counted before use, never reset.
std::atomic<int32_t> g_elementCounter{0};

// The blend-mode names as a descriptor's choice list (index = mode), ended
// by an empty name.
const AM_PropertyName* blendModeChoices()
{
    // Built once, on the first call, and never freed: descriptors keep this pointer, so the list
    // has to stay valid for the whole run.
    static const auto* names = []
    {
        // The braces zero the whole array. That makes the extra last entry the empty name, and it
        // ends a name that strncpy cuts at 31 bytes without a terminator.
        auto* list = new AM_PropertyName[AM_BlendMode::kCount + 1]{};
        for (int i = 0; i < AM_BlendMode::kCount; ++i)
            std::strncpy(list[i], blendModeNames[static_cast<size_t>(i)].c_str(), 31);
        return list;
    }();
    return names;
}

// The element's own descriptors (getPropertyDescriptors) from first up to
// before end, as the generic property writer takes them.
class ListedProperties : public iView_PropertyInterface
{
public:
    ListedProperties(iView_PropertyInterface& of, int32_t first, int32_t end)
        : of(of), first(first), end(end)
    {
    }
    // Lets the wrapped object list everything, then copies the places from first to before end.
    // With five descriptors, a window from 3 to the maximum hands on places 3 and 4 and returns 2;
    // a window from 0 to 2 hands on places 0 and 1.
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override
    {
        // Full size even for a narrow window, because the wrapped object writes its whole list
        // before the window is applied.
        AM_View_Property all[kMaxDescriptors];
        const int32_t count = std::min(of.getPropertyDescriptors(all), end);
        int32_t listed = 0;
        for (int32_t i = first; i < count; ++i)
            descriptors[listed++] = all[i];
        return listed;
    }

private:
    iView_PropertyInterface& of;
    int32_t first;
    int32_t end;
};

// The place of "Name" among the descriptors every element lists first.
constexpr int32_t kNameDescriptor = 2;

} // namespace

AM_View_StackElement::AM_View_StackElement()
{
    // fetch_add returns the count before the addition, so the first element is "Element 1".
    AM_STD::sprintv(name, "Element %d", g_elementCounter.fetch_add(1) + 1);
}

AM_View_StackElement* AM_View_StackElement::nextElement() const
{
    // A cast of null gives null, so the last sibling ends a walk without a test of its own.
    return dynamic_cast<AM_View_StackElement*>(next);
}

AM_View_StackElement* AM_View_StackElement::firstChildElement() const
{
    return dynamic_cast<AM_View_StackElement*>(firstChild);
}

void AM_View_StackElement::setSelected(bool on)
{
    if (on)
    {
        // Climbs to the top of the tree. The nested call passes false and so skips this branch;
        // each ancestor changed sends its own notification.
        for (AM_Tree* up = parent; up; up = up->getParent())
            if (auto* ancestor = dynamic_cast<AM_View_StackElement*>(up);
                ancestor && ancestor->selected)
                ancestor->setSelected(false);
        // Starting at the first child covers all children and what lies below them. This element's
        // own siblings keep their selection, so several elements can be selected at once.
        if (AM_View_StackElement* child = firstChildElement())
            child->deselectTree();
    }
    selected = on;
    notifyChanged();
}

void AM_View_StackElement::deselectTree()
{
    // Siblings are walked in the loop and only children recurse, so the recursion goes no deeper
    // than the tree.
    for (AM_View_StackElement* e = this; e; e = e->nextElement())
    {
        if (e->selected)
            e->setSelected(false);
        if (AM_View_StackElement* child = e->firstChildElement())
            child->deselectTree();
    }
}

void AM_View_StackElement::setHidden(bool on)
{
    hidden = on;
    notifyChanged();
}

void AM_View_StackElement::notifyChanged()
{
    if (controller)
        controller->StackHasChanged();
}

void AM_View_StackElement::setName(const char* newName)
{
    // The name goes in as an argument, not as the format, so a per cent sign in it stays plain
    // text. Null gives an empty name.
    AM_STD::sprintv(name, "%s", newName ? newName : "");
}

void AM_View_StackElement::moveBy(float dx, float dy)
{
    bounds.x += dx;
    bounds.y += dy;
    notifyChanged();
}

void AM_View_StackElement::resizeBy(float dw, float dh)
{
    // What the limit cuts off is not remembered: a width of 5 changed by -10 becomes 1, and +10
    // afterwards gives 11, not 5.
    bounds.w = std::max(bounds.w + dw, 1.0f);
    bounds.h = std::max(bounds.h + dh, 1.0f);
    notifyChanged();
}

void AM_View_StackElement::render(AM_Context* target, float value)
{
    // The later siblings first, the last one first of all, so that earlier
    // siblings end up on top; walked in a list rather than by recursion.
    std::vector<AM_View_StackElement*> siblings;
    for (AM_View_StackElement* e = this; e; e = e->nextElement())
        siblings.push_back(e);
    // For siblings A, B, C the order is C, B, A, which leaves A on top.
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it)
        (*it)->renderSelf(target, value);
}

// Empty here since only folders own layers; a walk over the tree can call it on every element.
void AM_View_StackElement::prepareLayers(const AM_ViewMan&, const AM_Rect&) {}

// The order is relied on: kNameDescriptor expects "Name" at place 2, and images append their
// graphic's descriptors after these three. The values point into this element, so the descriptors
// must not outlive it.
int32_t AM_View_StackElement::getPropertyDescriptors(AM_View_Property* descriptors)
{
    descriptors[0] = floatDescriptor("Opacity", &opacity, 0.0f, 100.0f, 100.0f, 1.0f);
    AM_View_Property& b = descriptors[1];
    // Resets the slot first, as the caller's array may hold something from an earlier use.
    b = AM_View_Property{};
    b.type = AM_PropertyType::kInteger;
    std::strcpy(b.name, "Blendmode");
    b.names = blendModeChoices();
    b.value = &blendMode;
    b.minimum = 1.0f;
    b.maximum = 12.0f;
    b.defaultValue = 1.0f;
    b.resolution = 1.0f;
    AM_View_Property& n = descriptors[2];
    n = AM_View_Property{};
    n.type = AM_PropertyType::kText;
    std::strcpy(n.name, "Name");
    n.value = name;
    n.maximum = 32.0f;
    n.defaultValue = 32.0f;
    n.resolution = 1.0f;
    n.textBytes = kNameBytes;
    return 3;
}

// Climbs from other through its parents, so the cost is the depth and not the size of the subtree.
// Null gives false. The stack reader uses it to refuse a parent that would close a cycle.
bool AM_View_StackElement::holds(const AM_View_StackElement* other) const
{
    for (const AM_Tree* node = other; node; node = node->getParent())
        if (node == this)
            return true;
    return false;
}

// A folder holding an image and a second folder with one image gives max(1, 2) + 1 = 3.
int AM_View_StackElement::subtreeHeight() const
{
    int deepest = 0;
    for (AM_View_StackElement* child = firstChildElement(); child; child = child->nextElement())
        deepest = std::max(deepest, child->subtreeHeight());
    return deepest + 1;
}

// The kind line has to come first, because the reader creates the element on it and applies the
// lines that follow, matched by id, to that element.
void AM_View_StackElement::writeCommonLines(std::string& script, const char* stackName,
                                            int32_t elementId, const char* kindName)
{
    // The element's names are written as the preferences file writes its
    // values (an apostrophe, "=", ":" or "//" as an escape), since a folder's
    // name is typed by the user: the kind line, the Parent line and the Name
    // line then read back whole and agree, and a child finds its folder
    // again. The stack reads them with AM_Preferences::decodeValue.
    const std::string stack = AM_STD::quotableText(stackName);
    const std::string ownName = AM_Preferences::encodeValue(name);
    AM_ScriptText::append(script, "\n%s %s='%s' name='%s' id='%d' value='%s'", "GR_PROPERTY",
                          "graphic", stack.c_str(), kindName, elementId, ownName.c_str());
    // The root has no parent and writes no such line; the reader accepts this for the element with
    // id 1.
    if (auto* up = dynamic_cast<AM_View_StackElement*>(parent))
        AM_ScriptText::append(script, "\nGR_PROPERTY graphic='%s' name='Parent' id='%d' value='%s'",
                              stack.c_str(), elementId,
                              AM_Preferences::encodeValue(up->getName()).c_str());
    // Two decimals are kept, so 33.333 comes back as 33.33.
    AM_ScriptText::append(
        script, "\nGR_PROPERTY graphic='%s' name='Bounds' id='%d' value='%.2f %.2f %.2f %.2f'",
        stack.c_str(), elementId, static_cast<double>(bounds.x), static_cast<double>(bounds.y),
        static_cast<double>(bounds.w), static_cast<double>(bounds.h));
    // A hidden layer stays hidden after a load; a shown one writes nothing,
    // as stacks written before did.
    if (hidden)
        AM_ScriptText::append(script, "\nGR_PROPERTY graphic='%s' name='%s' id='%d' value='YES'",
                              stack.c_str(), kHiddenLine, elementId);
    // The property lines in their order, the Name line among them with the
    // escaped name.
    ListedProperties before(*this, 0, kNameDescriptor);
    AM_View_Property::writeProperties(script, before, stackName, elementId);
    AM_ScriptText::append(script, "\nGR_PROPERTY graphic='%s' name='Name' id='%d' value='%s'",
                          stack.c_str(), elementId, ownName.c_str());
    // Starts just past "Name". A folder has nothing there and writes no further lines; an image
    // writes its graphic's properties.
    ListedProperties after(*this, kNameDescriptor + 1, iView_PropertyInterface::kMaxDescriptors);
    AM_View_Property::writeProperties(script, after, stackName, elementId);
}

AM_View_StackFolder::AM_View_StackFolder() = default;
// Defined here, where AM_AGG_Context is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete the contexts.
AM_View_StackFolder::~AM_View_StackFolder() = default;

// The folder's own bounds stay put, since they are the frame of its layer; nested folders pass the
// move on until it reaches the images.
void AM_View_StackFolder::moveBy(float dx, float dy)
{
    for (AM_View_StackElement* child = firstChildElement(); child; child = child->nextElement())
        child->moveBy(dx, dy);
}

void AM_View_StackFolder::resizeBy(float dw, float dh)
{
    for (AM_View_StackElement* child = firstChildElement(); child; child = child->nextElement())
        child->resizeBy(dw, dh);
}

// Must run before the first render, and again when the scale changes. A frame of 200 x 100 at
// scale 1.5 gives layers of 300 x 150 pixels.
void AM_View_StackFolder::prepareLayers(const AM_ViewMan& viewMan, const AM_Rect& r)
{
    const float s = viewMan.getScale();
    const int w = AM_Context::picturePixels(r.w, s);
    const int h = AM_Context::picturePixels(r.h, s);
    for (auto& context : contexts)
    {
        // The first call creates the context, which the folder then owns; later calls keep it and
        // only change its size.
        if (!context)
            context.reset(viewMan.createContext(r));
        else
            context->setSize(w, h);
        context->setScale(s, static_cast<float>(w), static_cast<float>(h));
        context->clear();
    }
    // The position of r is dropped. Every folder of a stack gets the same frame at (0, 0), so
    // children at any depth share one coordinate system.
    bounds = {0.0f, 0.0f, r.w, r.h};
}

// The children go into the folder's own layer first and reach the target as one picture, so
// opacity and blend mode act on the group as a whole.
void AM_View_StackFolder::renderSelf(AM_Context* target, float value)
{
    AM_AGG_Context* layer = getLayer();
    if (hidden || !layer)
        return;
    // The layer still holds the last picture, possibly faded, and the children would otherwise be
    // painted over it.
    layer->clear();
    if (parent)
    {
        AM_STD::log("AM_View_StackFolder %s red %d %d", name, layer->getWidth(),
                    layer->getHeight());
        const AM_Rect device = *layer->getTargetRect();
        AM_STD::log("paintScreen offsetToNativeX %f %f", static_cast<double>(device.x),
                    static_cast<double>(device.y));
        const AM_Point origin = layer->getOrigin();
        AM_STD::log("paintScreen originX %f %f", static_cast<double>(origin.x),
                    static_cast<double>(origin.y));
    }
    if (AM_View_StackElement* child = firstChildElement())
        child->render(layer, value);
    // The stack graphic renders its root without a target and then draws the filled layer itself,
    // at its own rectangle and alpha.
    if (!target)
        return;
    AM_STD::log("AM_View_StackFolder %s paints", name);
    AM_STD::log("%s: %f %f %f %f", "bounds", static_cast<double>(bounds.x),
                static_cast<double>(bounds.y), static_cast<double>(bounds.w),
                static_cast<double>(bounds.h));
    // Has to follow the children and precede the compositing. An opacity of 50 fades by 0.5; at
    // 100 the pass is skipped.
    if (opacity != 100.0f)
        layer->fade(opacity * 0.01f);
    // Over the whole pixels the layer holds, one layer pixel on one pixel
    // of the target also where the frame ends within a pixel.
    layer->drawContext(target, AM_Context::pictureRect(bounds, layer->getScale()), blendMode);
}

void AM_View_StackFolder::writeScript(std::string& script, const char* stackName, int32_t elementId)
{
    writeCommonLines(script, stackName, elementId, "Folder");
}

// Null only clears the graphic; bounds and name keep their values. The stack reader passes no
// rectangle, leaving the bounds to the Bounds line.
void AM_View_StackImage::setGraphic(AM_Graphic* newGraphic, const AM_Rect* r)
{
    graphic = newGraphic;
    if (!graphic)
        return;
    if (r)
    {
        // The size is set first because the centring below uses it: a graphic of 100 x 50 in a
        // rectangle of 400 x 300 lands at (150, 125).
        bounds.w = graphic->getWidth();
        bounds.h = graphic->getHeight();
        bounds.x = r->w / 2.0f - bounds.w / 2.0f;
        bounds.y = r->h / 2.0f - bounds.h / 2.0f;
    }
    // The name is also what the kind line writes as its value, and the reader looks the graphic up
    // by that value.
    setName(graphic->getName());
}

void AM_View_StackImage::renderSelf(AM_Context* target, float value)
{
    if (hidden || !target || !graphic)
        return;
    // Set for each image, as the siblings share one target and each has its own mode.
    target->setBlendMode(blendMode);
    // An opacity of 40 becomes alpha 0.4. A filter graphic ignores bounds and alpha and reworks
    // what the layer holds so far, which is the later siblings; those painted after it stay
    // unfiltered.
    graphic->paint(target, bounds, value, 0.0f, opacity * 0.01f, nullptr, nullptr);
}

void AM_View_StackImage::writeScript(std::string& script, const char* stackName, int32_t elementId)
{
    writeCommonLines(script, stackName, elementId, "Image");
}

int32_t AM_View_StackImage::getPropertyDescriptors(AM_View_Property* descriptors)
{
    int32_t count = AM_View_StackElement::getPropertyDescriptors(descriptors);
    if (graphic)
    {
        // The graphic fills its list from place 0, so it gets a separate array; written straight
        // into descriptors it would overwrite the element's own three.
        AM_View_Property own[iView_PropertyInterface::kMaxDescriptors];
        const int32_t more = graphic->getPropertyDescriptors(own);
        // Descriptors beyond kMaxDescriptors in total are dropped, starting from the end of the
        // graphic's list.
        for (int32_t i = 0; i < more && count < iView_PropertyInterface::kMaxDescriptors; ++i)
            descriptors[count++] = own[i];
    }
    return count;
}
