// The undo record of an edit of a stack graphic's element tree.
#include "AM_View/Controls/AM_View_StackUndo.h"

#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_StackElement.h"

#include <algorithm>
#include <cstring>

namespace
{

// Calls visit for the element and its subtree, depth first, parents before
// their children and siblings in order; the stack reader bounds the depth.
template <typename Visit>
void forSubtree(AM_View_StackElement* element, Visit& visit)
{
    visit(*element);
    for (AM_View_StackElement* c = element->firstChildElement(); c; c = c->nextElement())
        forSubtree(c, visit);
}

} // namespace

bool AM_View_StackUndo::Element::operator==(const Element& other) const
{
    return element == other.element && parent == other.parent && bounds.x == other.bounds.x &&
           bounds.y == other.bounds.y && bounds.w == other.bounds.w && bounds.h == other.bounds.h &&
           hidden == other.hidden && properties == other.properties;
}

AM_View_StackUndo::AM_View_StackUndo(AM_ViewControl* changed, const char* name,
                                     AM_View_StackElement* stackRoot)
    : AM_UndoObject(name, changed ? changed->getViewMan() : nullptr), control(changed),
      root(stackRoot)
{
}

AM_View_StackUndo::~AM_View_StackUndo()
{
    // An element still out of the tree belongs to nobody else.
    for (AM_View_StackElement* e : takenOut)
        if (!e->getParent())
            delete e;
}

void AM_View_StackUndo::open(AM_ViewControl& control, const char* name, AM_View_StackElement* root)
{
    if (AM_ViewMan* viewMan = control.getViewMan(); viewMan && root)
        viewMan->beginUndo(new AM_View_StackUndo(&control, name, root));
}

void AM_View_StackUndo::capture(Snapshot& snapshot) const
{
    snapshot.clear();
    if (!root)
        return;
    auto take = [&snapshot](AM_View_StackElement& e)
    {
        Element kept;
        kept.element = &e;
        kept.parent = e.getParent();
        kept.bounds = *e.getBounds();
        kept.hidden = e.isHidden();
        AM_View_Property records[iView_PropertyInterface::kMaxDescriptors];
        const int32_t count =
            std::min(e.getPropertyDescriptors(records), iView_PropertyInterface::kMaxDescriptors);
        for (int32_t i = 0; i < count; ++i)
        {
            const auto* bytes = static_cast<const uint8_t*>(records[i].value);
            const size_t size = bytes ? propertyValueBytes(records[i]) : 0;
            kept.properties.emplace_back(bytes, bytes + size);
        }
        snapshot.push_back(std::move(kept));
    };
    forSubtree(root, take);
}

void AM_View_StackUndo::restore(const Snapshot& snapshot)
{
    if (!root)
        return;
    std::vector<AM_View_StackElement*> present;
    auto list = [&present](AM_View_StackElement& e) { present.push_back(&e); };
    forSubtree(root, list);
    // Parents come before their children and siblings in order, so that
    // appending each element to its parent rebuilds every list of children.
    for (const Element& kept : snapshot)
    {
        AM_View_StackElement* e = kept.element;
        if (e != root && kept.parent)
        {
            e->unlink();
            kept.parent->addChild(e);
        }
        *e->getBounds() = kept.bounds;
        e->setHidden(kept.hidden);
        AM_View_Property records[iView_PropertyInterface::kMaxDescriptors];
        const int32_t count =
            std::min(e->getPropertyDescriptors(records), iView_PropertyInterface::kMaxDescriptors);
        for (int32_t i = 0; i < count && static_cast<size_t>(i) < kept.properties.size(); ++i)
        {
            const std::vector<uint8_t>& bytes = kept.properties[static_cast<size_t>(i)];
            if (records[i].value && bytes.size() == propertyValueBytes(records[i]))
                std::memcpy(records[i].value, bytes.data(), bytes.size());
        }
        // An element brought back may have lost its controller meanwhile.
        e->setController(root->getController());
    }
    // Elements the snapshot does not know (inserted since) leave the tree,
    // one by one, so that each is owned here on its own.
    for (AM_View_StackElement* e : present)
    {
        const bool known = std::any_of(snapshot.begin(), snapshot.end(),
                                       [e](const Element& kept) { return kept.element == e; });
        if (known || e == root)
            continue;
        e->setSelected(false);
        e->unlink();
        if (std::find(takenOut.begin(), takenOut.end(), e) == takenOut.end())
            takenOut.push_back(e);
    }
    root->notifyChanged();
    if (control)
        control->invalidate();
}

void AM_View_StackUndo::begin()
{
    capture(before);
}

bool AM_View_StackUndo::end()
{
    capture(after);
    return after != before;
}

void AM_View_StackUndo::undo()
{
    restore(before);
}

void AM_View_StackUndo::redo()
{
    restore(after);
}
