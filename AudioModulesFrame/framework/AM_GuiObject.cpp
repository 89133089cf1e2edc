// The GUI object base: names, numbers, script flags and the tree walks.
#include "AudioModulesFrame/framework/AM_GuiObject.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ViewManBase.h"

#include <cstring>

AM_GuiObject::AM_GuiObject(AM_ViewManBase* manager)
    : viewMan(manager), number(manager ? manager->nextObjectId() : 0)
{
    // Set in the body, after the base constructors have run, so this value replaces whatever kind
    // word they left.
    kind = AM_Kind::kGuiObject;
}

AM_GuiObject::AM_GuiObject(AM_ViewManBase* manager, uint32_t objectNumber)
    : viewMan(manager), number(objectNumber)
{
    kind = AM_Kind::kGuiObject;
}

void AM_GuiObject::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                  void* pointer)
{
    if (message == AM_ViewMsg::kLogLine)
    {
        // The message is used up here and does not reach AM_Tree.
        AM_STD::log("AM_GuiObject: message 12 ignored");
        return;
    }
    AM_Tree::receiveMessage(sender, message, argument, pointer);
}

void AM_GuiObject::setName(const std::string& newName)
{
    // Goes through the virtual overload, so a class that overrides only the pointer version also
    // sees names given as strings. Text after an embedded zero is lost.
    setName(newName.c_str());
}

void AM_GuiObject::setName(const char* newName)
{
    // The length is at most 31, so the closing zero stays inside the array. A null name gives
    // length 0 and leaves the name empty.
    const size_t length = keptName(newName).size();
    std::memcpy(name, newName ? newName : "", length);
    name[length] = 0;
}

std::string AM_GuiObject::keptName(const char* name)
{
    // Cut before a character that would not fit whole: half a character
    // would show as a wrong one and be written so into the skin's script.
    return name ? std::string(name, AM_STD::utf8PrefixLength(name, kNameBytes - 1)) : std::string();
}

void AM_GuiObject::setScriptFlags(bool editable, bool leftOut, bool withSiblings)
{
    // Only the one flag bit changes; the rest of the kind word stays as it was.
    kind = editable ? (kind | AM_GuiFlag::kEditable) : (kind & ~AM_GuiFlag::kEditable);
    kind = leftOut ? (kind | AM_GuiFlag::kLeftOut) : (kind & ~AM_GuiFlag::kLeftOut);
    // The first child is called with withSiblings true and so reaches the other children itself.
    // The siblings of the object the caller named are touched only on request.
    if (auto* child = dynamic_cast<AM_GuiObject*>(firstChild))
        child->setScriptFlags(editable, leftOut, true);
    if (withSiblings)
        if (auto* sibling = dynamic_cast<AM_GuiObject*>(next))
            sibling->setScriptFlags(editable, leftOut, true);
}

void AM_GuiObject::receiveCom(const char*, const char*) {}

void AM_GuiObject::dumpTree()
{
    AM_STD::log("%s @ %X", name,
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(static_cast<void*>(this))));
    // The subtree is logged before the next sibling, which gives the pre-order.
    if (auto* child = dynamic_cast<AM_GuiObject*>(firstChild))
        child->dumpTree();
    if (auto* sibling = dynamic_cast<AM_GuiObject*>(next))
        sibling->dumpTree();
}

int32_t AM_GuiObject::getPropertyDescriptors(AM_View_Property*)
{
    return 0;
}

AM_GuiObject* AM_GuiObject::findDescendant(const char* wanted)
{
    // The search starts at this node itself, so it can return this object or one below a later
    // sibling.
    return wanted ? findIn(this, wanted) : nullptr;
}

AM_GuiObject* AM_GuiObject::findIn(AM_Tree* first, const char* wanted)
{
    // Iterative over the siblings so that long sibling lists cost no stack.
    for (AM_Tree* node = first; node; node = node->getNext())
    {
        auto* object = dynamic_cast<AM_GuiObject*>(node);
        // A node that is not a GUI object cannot match, but its children are still searched below.
        if (object && std::strcmp(object->name, wanted) == 0)
            return object;
        // Recursion goes only downwards, so the stack grows with the depth of the tree. For A with
        // child B and sibling C the order is A, B, C, and the first match wins.
        if (node->getFirstChild())
            if (AM_GuiObject* found = findIn(node->getFirstChild(), wanted))
                return found;
    }
    return nullptr;
}
