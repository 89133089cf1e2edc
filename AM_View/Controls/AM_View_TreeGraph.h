// The skin editor's list of the child controls of one control
// ("TreeGraph"): a row per visible child with an eye that hides it in the
// editor, an icon for its type, a thumbnail of its place in the parent, its
// label and name and its child count. Presses select controls in the skin
// editor and fill the inspector; a drag changes a control's place among its
// siblings, which is its drawing order.
//
// The root control (the skin editor's edit root until a press changes it)
// and the dragged control are not owned; a control that goes (message 38)
// is forgotten.
//
// Thread: user interface.
#pragma once

#include "AM_View/Controls/AM_View_RowList.h"

#include <cstdint>

class AM_Context;
class AM_Graphic;

class AM_View_TreeGraph : public AM_View_RowList
{
public:
    // Kind bits of the controls whose rows are written in dark green: the
    // surfaces, filters and primitives.
    static constexpr uint32_t kSceneKinds = 0x1C000;
    static constexpr uint32_t kSceneTextColour = 0x004000FFu;

    // Named "TreeGraph <id>", with the node view's five colour slots.
    AM_View_TreeGraph(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "TreeGraph"; }

    // The visible child at y (from the top of the row area) and its depth
    // (always 0); null past the shown rows or the list. A list shorter than
    // the shown rows pulls the first shown row back to show its end.
    virtual AM_ViewControl* findControlAt(float y, int32_t& depth);

    // 38 from the root or the dragged control forgets it.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;

    // The root, taken from the skin editor's edit root while none is set or
    // when the root set was deleted in the skin editor.
    AM_ViewControl* getRootControl();
    void setRootControl(AM_ViewControl* control);
    AM_ViewControl* getDraggedControl() const { return draggedControl; }
    // The label a row shows above the name: the long name of the parameter
    // of the first bound port, else the control's label text; null for none.
    static const char* labelOf(AM_ViewControl& control);
    // The thumbnail's scale for the rectangles of a parent and a child in a
    // row box of the height: rows of the two's union fit the height less 4
    // and at most twice the height in width.
    static float thumbnailScale(const AM_Rect& parent, const AM_Rect& child, float boxHeight);

private:
    void settleFirstRow() override;
    bool drawShownRow(AM_Context* context, int32_t row, AM_Colour* textColour) override;
    void drawRow(AM_Context* context, AM_ViewControl& control, int32_t row, AM_Colour* textColour);
    void drawThumbnail(AM_Context* context, AM_ViewControl& control, AM_Rect& box);
    void setHiddenFlag(AM_ViewControl& control, bool hidden);
    void selectInEditor(AM_ViewControl& control);

    AM_ViewControl* rootControl = nullptr;
    AM_ViewControl* draggedControl = nullptr;
};
