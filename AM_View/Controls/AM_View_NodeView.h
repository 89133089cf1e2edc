// The layer list of the stack editor ("NodeView"): a scrolling list of the
// elements under one node of a stack graphic, a row per element with its
// visibility eye, the open/closed triangle of a folder, an icon, the name
// and the child count. Presses and drags over the rows hide, show, select,
// deselect and reorder the elements; a double click renames a folder. Every
// change goes to the elements, which tell their stack's controller.
//
// The view owns nothing: the elements belong to their stack graphic, which
// lives as long as the skin's graphics (longer than any control).
//
// Thread: user interface.
#pragma once

#include "AM_View/Controls/AM_View_RowList.h"

#include <cstdint>

class AM_Context;
class AM_Graphic;
class AM_View_StackElement;

class AM_View_NodeView : public AM_View_RowList
{
public:
    // Levels of the row list below the root: depths 0 to 9.
    static constexpr int32_t kMaxDepth = 10;
    // The rename buffer, terminating zero included.
    static constexpr int32_t kRenameBytes = 32;
    // Named "NodeView <id>", with the five colour slots and no root.
    AM_View_NodeView(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "NodeView"; }

    // Whether dragged may be moved next to or into target: always onto the
    // root; refused ("Collision: on same!") when target is dragged or lies
    // inside it.
    virtual bool canDropOn(AM_View_StackElement* target, AM_View_StackElement* dragged);
    // Lists the descendants of node (null: nothing) from the first row.
    virtual void setRootNode(AM_View_StackElement* node);

    // Message 67 of this view's rename (outside edit mode) names the action
    // node; everything goes to the base as well.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;

    // The row at y (from the top of the row area, below the header) and its
    // depth; null past the shown rows or the list. A list shorter than the
    // shown rows pulls the first shown row back to show its end.
    AM_View_StackElement* findNodeAt(float y, int32_t& depth);
    // The rows of the list, the root's descendants in depth-first order.
    int32_t countRows() const;

    // The node whose descendants are listed (listedRoot).
    AM_View_StackElement* getRootNode() const { return listedRoot(); }
    AM_View_StackElement* getActionNode() const { return actionNode; }
    bool isRenaming() const { return renaming != 0; }
    const char* getRenameText() const { return renameText; }
    int32_t getIndent() const { return indent; }

private:
    // The root while it lies in the tree setRootNode was given, else that
    // tree's top: a folder opened as the root that an undo took out of the
    // stack (and a later step may delete) is left. Only pointers are
    // compared, so the folder is never read.
    AM_View_StackElement* listedRoot() const;
    // The row of index n (from 0) and its depth, and the number of rows.
    AM_View_StackElement* nthRow(int32_t n, int32_t& depth, int32_t& count) const;
    void settleFirstRow() override;
    // Moves the dragged node next to or into the target by the half of the
    // row the drag ended in.
    void dropOn(AM_View_StackElement* target);
    void pressRow(AM_View_StackElement* node, int32_t depth, const AM_Point& p,
                  const AM_Point& point, uint32_t modifiers, bool& follow);
    void drawRow(AM_Context* context, AM_View_StackElement* node, int32_t depth, int32_t row,
                 AM_Colour* textColour);
    bool drawShownRow(AM_Context* context, int32_t row, AM_Colour* textColour) override;
    // The "up" button of a nested root and the root's name.
    void drawHeader(AM_Context* context, AM_Colour* textColour) override;

    uint8_t treeMode = 1;
    int32_t indent = 32;
    AM_View_StackElement* rootNode = nullptr;
    // The node setRootNode was given: the root or a folder above it.
    AM_View_StackElement* topNode = nullptr;
    AM_View_StackElement* actionNode = nullptr;
    char renameText[kRenameBytes] = {};
    uint8_t renaming = 0;
};
