// Stack graphics: painting the layers, the element lines and reading them
// back.
#include "AM_View/AM_View_StackGraphic.h"

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "ObjectLibrary/AM_Preferences.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{

// The words at the start of the text, separated by blanks, that are
// numbers as the script reader takes them: an optional "-", digits and an
// optional "." or "," with more digits.
int countLeadingNumbers(const char* text)
{
    int count = 0;
    const char* p = text;
    while (true)
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        const char* start = p;
        if (*p == '-')
            ++p;
        int digits = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            ++digits;
        if (*p == '.' || *p == ',')
            for (++p; *p >= '0' && *p <= '9'; ++p)
                ++digits;
        if (p == start || digits == 0 || (*p != 0 && *p != ' ' && *p != '\t'))
            return count;
        ++count;
    }
}

constexpr int32_t kStackPathId = 8;
constexpr int kMaxNameTries = 100000;

// Visits an element, its subtree and its later siblings with theirs, depth
// first; the depth of the tree is bounded by the reader.
void forEachElement(AM_View_StackElement* first,
                    const std::function<void(AM_View_StackElement&)>& visit)
{
    for (AM_View_StackElement* e = first; e; e = e->nextElement())
    {
        visit(*e);
        forEachElement(e->firstChildElement(), visit);
    }
}

// The folder the element being read belongs in, by the name of its Parent
// line. Elements are written depth first, each after its parent, so the
// parent is the element placed last or one of its ancestors: the nearest of
// those with the name is taken, and folders that share a name keep their
// own children. A hand-written skin may name any earlier folder; the first
// of that name, depth first, is taken then. Images hold no elements.
AM_View_StackElement* parentFolderNamed(AM_View_StackElement* root,
                                        const AM_View_StackElement* reading, const char* name)
{
    const auto fits = [&](const AM_View_StackElement* e)
    { return e->isFolder() && std::strcmp(e->getName(), name) == 0; };
    AM_View_StackElement* last = root;
    for (AM_View_StackElement* child = last->firstChildElement(); child;
         child = last->firstChildElement())
    {
        while (child->nextElement())
            child = child->nextElement();
        last = child;
    }
    for (AM_Tree* node = last; node; node = node->getParent())
        if (auto* e = dynamic_cast<AM_View_StackElement*>(node); e && fits(e) && !reading->holds(e))
            return e;
    AM_View_StackElement* found = nullptr;
    forEachElement(root,
                   [&](AM_View_StackElement& e)
                   {
                       if (!found && fits(&e))
                           found = &e;
                   });
    return found;
}

// The levels from the node up to the top of its tree (0 for none).
int depthOf(const AM_Tree* node)
{
    int depth = 0;
    for (; node; node = node->getParent())
        ++depth;
    return depth;
}

} // namespace

AM_View_StackGraphic::AM_View_StackGraphic(AM_ViewMan* viewMan, int32_t script)
    : AM_Graphic(viewMan, script)
{
    graphicKind = AM_GraphicKind::kStack;
    setPathId(kStackPathId);
    char candidate[kNameBytes] = "Stack 1";
    for (int n = 2; viewMan && viewMan->findGraphic(candidate) && n < kMaxNameTries; ++n)
        AM_STD::sprintv(candidate, "Stack %d", n);
    setName(candidate);
}

AM_View_StackGraphic::~AM_View_StackGraphic()
{
    delete root;
}

void AM_View_StackGraphic::paint(AM_Context* context, const AM_Rect& r, float value, float,
                                 float alpha, AM_Colour*, AM_Colour*)
{
    if (!root)
    {
        AM_STD::log("trying to paint an empty paintWorkbench");
        return;
    }
    auto* folder = dynamic_cast<AM_View_StackFolder*>(root);
    if (folder && !painting)
        fitLayers(*folder);
    if (!folder || !folder->getLayer())
    {
        AM_STD::log("ALERT! stack %s has no root folder with a layer to paint", getName());
        return;
    }
    if (painting)
    {
        AM_STD::log("ALERT! stack %s shows itself: its inner copy is not painted", getName());
        return;
    }
    painting = true;
    root->render(nullptr, value);
    painting = false;
    // The layer is made anew at every paint: faded here by the alpha it is
    // shown at (a control's, or an opacity of the stack layer showing it),
    // as a folder is by its own opacity.
    if (alpha < 1.0f)
        folder->getLayer()->fade(alpha);
    // The frame fills the rectangle the stack is shown in. The layer holds
    // the frame's whole device pixels, which end a part of a pixel short of
    // a frame of odd size at 150 %: it fills that much less of the
    // rectangle, so that shown at the frame's size it is not resampled.
    AM_AGG_Context* layer = folder->getLayer();
    AM_Rect shown = r;
    if (stackRect.w > 0.0f && stackRect.h > 0.0f)
    {
        const AM_Rect held = AM_Context::pictureRect(stackRect, layer->getScale());
        shown.w = r.w * (held.w / stackRect.w);
        shown.h = r.h * (held.h / stackRect.h);
    }
    layer->drawContext(context, shown, 0);
}

void AM_View_StackGraphic::fitLayers(const AM_View_StackFolder& folder)
{
    // Layers are made by the stack editor for its frame; a stack that a
    // control shows without one (read from a skin) makes them for the frame
    // it was laid out in, and makes them again at a new editor scale.
    const AM_AGG_Context* layer = folder.getLayer();
    const float scale = getOwner() ? getOwner()->getScale() : 1.0f;
    if (layer && layer->getScale() == scale)
        return;
    const bool framed = stackRect.w > 0.0f && stackRect.h > 0.0f;
    prepareLayers(framed ? stackRect : AM_Rect{0.0f, 0.0f, getWidth(), getHeight()});
}

bool AM_View_StackGraphic::paints(const AM_Graphic* graphic) const
{
    // Stacks inside stacks nest a few levels; the bound ends a walk through
    // stacks that show one another.
    constexpr int kMaxNesting = 16;
    struct Walk
    {
        const AM_Graphic* wanted;
        bool through(const AM_View_StackGraphic& stack, int nesting) const
        {
            if (&stack == wanted)
                return true;
            if (nesting >= kMaxNesting)
                return false;
            bool found = false;
            forEachElement(stack.root,
                           [&](AM_View_StackElement& e)
                           {
                               auto* image = dynamic_cast<AM_View_StackImage*>(&e);
                               AM_Graphic* shown = image ? image->getGraphic() : nullptr;
                               if (found || !shown)
                                   return;
                               if (shown == wanted)
                                   found = true;
                               else if (auto* inner = dynamic_cast<AM_View_StackGraphic*>(shown))
                                   found = through(*inner, nesting + 1);
                           });
            return found;
        }
    };
    return graphic && Walk{graphic}.through(*this, 0);
}

void AM_View_StackGraphic::prepareLayers(const AM_Rect& r)
{
    stackRect = {0.0f, 0.0f, r.w, r.h};
    // The frame is the graphic's size, which the skin keeps: read again,
    // the stack lays its elements out in the same frame.
    if (r.w > 0.0f && r.h > 0.0f)
    {
        setWidth(r.w);
        setHeight(r.h);
    }
    const AM_ViewMan* viewMan = getOwner();
    if (!viewMan)
    {
        AM_STD::log("ALERT! stack %s has no view manager for its layers", getName());
        return;
    }
    forEachElement(root, [&](AM_View_StackElement& e) { e.prepareLayers(*viewMan, r); });
}

AM_View_StackElement* AM_View_StackGraphic::getSelectedElement()
{
    AM_View_StackElement* selected = nullptr;
    int count = 0;
    forEachElement(root,
                   [&](AM_View_StackElement& e)
                   {
                       if (e.isSelected())
                       {
                           selected = &e;
                           ++count;
                       }
                   });
    return count == 1 ? selected : nullptr;
}

void AM_View_StackGraphic::insertElement(AM_View_StackElement* element)
{
    if (!element)
        return;
    if (AM_View_StackElement* selected = getSelectedElement())
        element->insertBefore(selected);
    else if (!root)
        root = element;
    else if (AM_View_StackElement* first = root->firstChildElement())
        element->insertBefore(first);
    else
        root->addChild(element);
}

bool AM_View_StackGraphic::fitsDepth(const AM_Tree* parent, const AM_View_StackElement& element)
{
    return depthOf(parent) + element.subtreeHeight() <= kMaxDepth;
}

bool AM_View_StackGraphic::hasRoomFor(const AM_View_StackElement* element)
{
    int added = 1;
    if (element)
        forEachElement(element->firstChildElement(), [&](AM_View_StackElement&) { ++added; });
    if (countElements() + added > kMaxElements)
        return false;
    AM_View_StackElement* selected = getSelectedElement();
    const AM_Tree* parent = selected ? selected->getParent() : root;
    return element ? fitsDepth(parent, *element) : depthOf(parent) + 1 <= kMaxDepth;
}

void AM_View_StackGraphic::setNumFrames()
{
    AM_STD::log("AM_View_StackGraphic::setNumFrames()");
}

void AM_View_StackGraphic::bake()
{
    AM_STD::log("AM_View_StackGraphic::bake()");
}

void AM_View_StackGraphic::writeScriptLate(std::string* script)
{
    if (!script)
        return;
    int32_t nextId = 1;
    forEachElement(root,
                   [&](AM_View_StackElement& e) { e.writeScript(*script, getName(), nextId++); });
}

int AM_View_StackGraphic::countElements() const
{
    int count = unplaced ? 1 : 0;
    forEachElement(root, [&](AM_View_StackElement&) { ++count; });
    return count;
}

void AM_View_StackGraphic::readProperty(const char* propertyName, int32_t id, const char* value)
{
    if (!propertyName || !value)
        return;
    if (id == 0)
    {
        AM_Graphic::readProperty(propertyName, id, value);
        return;
    }
    // The element names come escaped as the preferences file writes its
    // values; a name without escapes (a stack written before) reads as it is.
    const std::string decoded = AM_Preferences::decodeValue(value);
    const bool kindLine =
        std::strcmp(propertyName, "Folder") == 0 || std::strcmp(propertyName, "Image") == 0;
    if (kindLine && id != currentId)
    {
        startElement(propertyName, id, decoded.c_str());
        return;
    }
    if (!current)
    {
        AM_STD::log("ALERT, starting properties without object created");
        return;
    }
    if (id != currentId)
    {
        AM_STD::log("creating->createID %d != inID %d", current->getId(), id);
        return;
    }
    if (std::strcmp(propertyName, "Parent") == 0)
        readParent(decoded.c_str());
    else if (std::strcmp(propertyName, "Bounds") == 0)
        readBounds(value);
    else if (std::strcmp(propertyName, AM_View_StackElement::kHiddenLine) == 0)
        current->setHidden(std::strcmp(value, "YES") == 0);
    else if (std::strcmp(propertyName, "Name") == 0)
        AM_View_Property::readProperty(*current, propertyName, decoded.c_str());
    else
        AM_View_Property::readProperty(*current, propertyName, value);
}

void AM_View_StackGraphic::startElement(const char* kindName, int32_t id, const char* value)
{
    if (current && !current->getParent() && current->getId() != 1)
    {
        AM_STD::log("ALERT! Stack Element %s has no Parent", current->getName());
        return;
    }
    if (countElements() >= kMaxElements)
    {
        AM_STD::log("ALERT! Stack %s has more than %d elements", getName(), kMaxElements);
        return;
    }
    AM_View_StackElement* element = nullptr;
    if (std::strcmp(kindName, "Folder") == 0)
    {
        element = new AM_View_StackFolder();
        element->setName(value);
    }
    else
    {
        auto* image = new AM_View_StackImage();
        if (AM_Graphic* graphic = getOwner() ? getOwner()->findGraphic(value) : nullptr)
            image->setGraphic(graphic, nullptr);
        element = image;
    }
    element->setId(id);
    if (!root)
        root = element;
    else
    {
        // A second element numbered 1 that never found its parent goes.
        if (unplaced)
            AM_STD::log("ALERT! Stack Element %s has no Parent", unplaced->getName());
        unplaced.reset(element);
    }
    current = element;
    currentId = id;
}

void AM_View_StackGraphic::readParent(const char* value)
{
    if (!root)
    {
        AM_STD::log("ALERT! Stack Element %s Parent %s without Stack", current->getName(), value);
        return;
    }
    AM_View_StackElement* found = parentFolderNamed(root, current, value);
    if (!found)
    {
        AM_STD::log("%s", root->getName());
        forEachElement(root, [](AM_View_StackElement& e) { AM_STD::log("%s", e.getName()); });
        AM_STD::log("ALERT! Stack Element %s Parent %s without Stack", current->getName(), value);
        return;
    }
    // A parent inside the element's own subtree would make a cycle.
    if (current->holds(found))
    {
        AM_STD::log("ALERT! Stack Element %s can't have Parent %s inside itself",
                    current->getName(), value);
        return;
    }
    if (!fitsDepth(found, *current))
    {
        AM_STD::log("ALERT! Stack Element %s Parent %s deeper than %d levels", current->getName(),
                    value, kMaxDepth);
        return;
    }
    if (current == unplaced.get())
        static_cast<void>(unplaced.release());
    else
        current->unlink();
    found->addChild(current);
}

void AM_View_StackGraphic::readBounds(const char* value)
{
    // A line short of a number, or with a word that is no number, would
    // move the element partly: the element stays where it was.
    if (countLeadingNumbers(value) < 4)
    {
        AM_STD::log("ERROR: %s: stack %s element %d has the bounds '%s', which are not four "
                    "numbers; the line is skipped",
                    AM_ViewMan::readingPlace().c_str(), getName(), currentId, value);
        return;
    }
    AM_Rect* b = current->getBounds();
    SScanf(value, "%f %f %f %f", &b->x, &b->y, &b->w, &b->h);
    AM_STD::log("%s: %f %f %f %f", value, static_cast<double>(b->x), static_cast<double>(b->y),
                static_cast<double>(b->w), static_cast<double>(b->h));
}
