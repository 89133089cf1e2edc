// One step of the skin editor's history for an edit of a stack graphic's
// elements (hidden, reordered, renamed, moved, resized, a property changed,
// an element inserted): the tree under the root with each element's eye,
// box and property values, taken when the record opens and when it closes
// (neither the selection nor the folders' open state, which only the lists
// show).
//
// Links: the elements belong to their stack, which lives as long as the
// skin's graphics and so longer than the history. An element the record
// takes out of the tree (an insertion undone) is owned by the record while
// it is out, and deleted with it then.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Geometry.h"
#include "AM_View/AM_UndoObject.h"

#include <cstdint>
#include <vector>

class AM_Tree;
class AM_ViewControl;
class AM_View_StackElement;

class AM_View_StackUndo : public AM_UndoObject
{
public:
    // control: the control the edit is made in, redrawn at undo and redo.
    AM_View_StackUndo(AM_ViewControl* control, const char* name, AM_View_StackElement* root);
    ~AM_View_StackUndo() override;

    // Opens a record for the edit of the tree under root, made in control,
    // as part of the gesture pending in its view manager (or as a gesture
    // of its own, which the caller closes).
    static void open(AM_ViewControl& control, const char* name, AM_View_StackElement* root);

    void begin() override;
    // True when the tree, an eye, a box or a property value differs from
    // the opening.
    bool end() override;
    void undo() override;
    void redo() override;

private:
    struct Element
    {
        AM_View_StackElement* element = nullptr;
        AM_Tree* parent = nullptr;
        AM_Rect bounds;
        bool hidden = false;
        // The bytes of each property descriptor, in the element's order.
        std::vector<std::vector<uint8_t>> properties;
        bool operator==(const Element& other) const;
    };
    using Snapshot = std::vector<Element>;

    void capture(Snapshot& snapshot) const;
    void restore(const Snapshot& snapshot);

    AM_ViewControl* control;
    AM_View_StackElement* root;
    Snapshot before;
    Snapshot after;
    // Elements taken out of the tree by a restore.
    std::vector<AM_View_StackElement*> takenOut;
};
