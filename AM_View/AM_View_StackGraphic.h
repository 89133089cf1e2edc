// A graphic built from layers: a tree of stack elements rendered anew at
// every paint, kept in the skin as its GRAPHIC line and numbered GR_PROPERTY
// lines, one element after the other.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_StackElement.h"

#include <memory>

class AM_View_StackGraphic : public AM_Graphic
{
public:
    // Skin input is bounded: elements per stack and levels of the tree.
    static constexpr int kMaxElements = 256;
    static constexpr int kMaxDepth = 32;

    // Named "Stack 1", or the first "Stack %d" the owner does not know yet;
    // path number 8, no root.
    AM_View_StackGraphic(AM_ViewMan* owner, int32_t scriptId);
    ~AM_View_StackGraphic() override;

    const char* getTypeName() const override { return "stack"; }
    // Renders the root without a target and draws the root folder's layer,
    // faded by an alpha below 1, into r in the context's own mode (angle and
    // the override colours are not used); layers not made yet, or made at
    // another editor scale, are made first for the frame (the last one
    // prepared, else the graphic's size). Without a root, or with a root
    // that is no folder, it logs and draws nothing.
    void paint(AM_Context* context, const AM_Rect& r, float value, float angle, float alpha,
               AM_Colour* fillOverride, AM_Colour* secondOverride) override;
    // The elements' lines, numbered depth first from 1 (the root).
    void writeScriptLate(std::string* script) override;
    // Id 0: the graphic's own lines. Other ids: the element lines in the
    // order writeScriptLate writes them; every refused line is logged and
    // leaves the tree as it was.
    void readProperty(const char* propertyName, int32_t id, const char* value) override;

    // Stores r at (0, 0) as the frame, and as the graphic's size, and
    // prepares the layers of every element.
    virtual void prepareLayers(const AM_Rect& r);
    // The one selected element, or null when none or several are.
    virtual AM_View_StackElement* getSelectedElement();
    // In front of the selected element, else in front of the root's first
    // child, else as the root's first child (the root itself without one).
    virtual void insertElement(AM_View_StackElement* element);
    // Whether an element (with its subtree; null: one element alone) put
    // where insertElement puts it leaves a stack that the skin reads back
    // whole: at most kMaxElements elements and kMaxDepth levels.
    bool hasRoomFor(const AM_View_StackElement* element);
    // Whether the element, with its subtree, can lie under parent (null:
    // as the root) within kMaxDepth levels.
    static bool fitsDepth(const AM_Tree* parent, const AM_View_StackElement& element);
    // Whether painting this stack paints the graphic: it is this stack, or
    // an image of the stack shows it or a stack that paints it.
    bool paints(const AM_Graphic* graphic) const;
    virtual void setNumFrames();
    virtual void bake();

    AM_View_StackElement* getRoot() const { return root; }
    const AM_Rect& getStackRect() const { return stackRect; }

private:
    void fitLayers(const AM_View_StackFolder& folder);
    void startElement(const char* kindName, int32_t id, const char* value);
    void readParent(const char* value);
    void readBounds(const char* value);
    int countElements() const;

    AM_View_StackElement* root = nullptr;
    AM_Rect stackRect;
    int32_t currentId = 0;
    AM_View_StackElement* current = nullptr;
    // An element read but not yet placed in the tree.
    std::unique_ptr<AM_View_StackElement> unplaced;
    // Set while the stack paints: a stack that shows itself, directly or
    // through other stacks, is not painted again inside its own paint.
    bool painting = false;
};
