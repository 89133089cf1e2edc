// The editor of a skin's stack graphics ("GraphicControl"): it renders the
// stack being edited over its whole area, creates stacks, folders, image
// and filter elements from its popup menu, moves and resizes the selected
// elements with the mouse, and shows two rows of editable property cells:
// the box and render value of the selection at the top, the properties of
// the one selected element at the bottom. A node view attached as its
// "clientNodeView" lists the stack's elements; the elements tell this
// control of every change.
//
// Links: the edited stack belongs to the skin's graphics, which outlive
// every control. The node view is not owned: when it goes (message 38) it
// is detached, and when this control goes the node view and the stack's
// elements forget it.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_StackElement.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"

#include <cstdint>
#include <memory>

class AM_AGG_Context;
class AM_Context;
class AM_View_NodeView;
class AM_View_StackGraphic;

class AM_ViewGraphicControl : public AM_ViewControl, public iView_StackController
{
public:
    // Drag modes.
    static constexpr int32_t kDragElementProperty = 0;
    static constexpr int32_t kDragMove = 1;
    static constexpr int32_t kDragResize = 2;
    static constexpr int32_t kDragUniformResize = 3;
    static constexpr int32_t kDragSelectionProperty = 4;
    // Menu sub-codes of the popup (menu context 0, code 5).
    static constexpr int32_t kNewStackItem = 500;
    static constexpr int32_t kNewFolderItem = 501;
    static constexpr int32_t kStackItem = 502;
    static constexpr int32_t kAddNewItem = 503;
    // The code of the "Add Graphic" entries.
    static constexpr int32_t kAddGraphicCode = 4;
    // Rows of property cells: their height; the most element properties.
    static constexpr float kCellRowHeight = 40.0f;
    static constexpr int32_t kMaxElementProperties = iView_PropertyInterface::kMaxDescriptors;
    static constexpr int32_t kSelectionProperties = 5;
    // Slots.
    static constexpr int32_t kBackgroundColour = 0;
    static constexpr int32_t kBackgroundGraphic = 0;
    static constexpr int32_t kEditImageGraphic = 1;
    // The blend mode at creation, and the one a script line gives whose text
    // names no mode.
    static constexpr int32_t kDefaultBlendMode = 1;

    // Named "GraphicControl <id>", no stack, blend mode "normal".
    AM_ViewGraphicControl(AM_ViewMan* viewMan, const AM_Rect& rect);
    // The node view and the edited stack's elements forget this control.
    ~AM_ViewGraphicControl() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "GraphicControl"; }

    // Logs "AM_ViewGraphicControl::StackHasChanged()" and redraws.
    void StackHasChanged() override;

    // The selection box (the union of the selected image elements, or
    // empty) and the five descriptors x, y, w, h and value.
    virtual void buildSelectionProperties();
    virtual void drawSelectionProperties(AM_Context* context);
    virtual void drawElementProperties(AM_Context* context);

    // A delta (in steps) on a descriptor's value, kept in its range: floats
    // by delta × step, integers by the whole steps, a switch set for a
    // positive delta and cleared otherwise; texts stay.
    static void applyPropertyDelta(AM_View_Property& descriptor, float delta);
    // The blend-mode index a "blendMode" text names: a mode name or a whole
    // decimal number from 0 to 12; -1 for anything else.
    static int32_t parseBlendMode(const char* text);

    // 54 (a graphic changed) redraws; 38 from the node view detaches it.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void draw(AM_Context* context) override;
    // The off-screen picture takes the new size; the stack the new frame.
    void boundsChanged() override;
    // "blendMode" and "clientNodeView".
    void setProperty(const char* name, int32_t id, const char* value) override;
    // The CONTROL line, then the "blendMode" line.
    void outputControl(std::string* out) override;
    // The base's lines, then "clientNodeView" when a node view is attached.
    void outputProperties(std::string* out) override;
    // A copy made in the skin editor takes the blend mode; the node view
    // stays with this control (it shows one editor's stack), and a copy made
    // together with the node view takes the view's copy.
    void cloned(AM_ViewControl* copy) override;

    // Makes the stack the edited one (null: none): its elements report to
    // this control, it takes the control's frame and the node view shows
    // its root.
    void editStack(AM_View_StackGraphic* stack);
    AM_View_StackGraphic* getEditedStack() const { return editedStack; }
    // Attaches the node view (null detaches), which shows the edited
    // stack's root.
    void setClientNodeView(AM_View_NodeView* view);
    AM_View_NodeView* getClientNodeView() const { return clientNodeView; }
    int32_t getBlendModeIndex() const { return blendModeIndex; }
    int32_t getDragMode() const { return dragMode; }
    float getWheelScale() const { return wheelScale; }
    float getRenderValue() const { return renderValue; }
    const AM_Rect& getSelectionBox() const { return selectionBox; }
    int32_t getSelectionPropertyCount() const { return selectionPropertyCount; }
    AM_View_Property& selectionProperty(int32_t i) { return selectionProperties[i]; }
    // Fetches the descriptors of the selected element when the selection
    // changed; their number.
    int32_t refreshElementProperties();
    AM_View_Property& elementProperty(int32_t i) { return elementProperties[i]; }
    // The cell under the point in a row of n cells (the top row or the
    // bottom one), or -1.
    int32_t cellAt(const AM_Point& point, int32_t n, bool topRow) const;
    AM_AGG_Context* getOffscreen() const { return offscreen.get(); }

    // Moves the selected elements; resizes them, kept at least 10 wide and
    // high, and when centred about their centres.
    void moveSelection(float dx, float dy);
    void resizeSelection(float dw, float dh, bool centred);

private:
    void buildPopupMenu(const AM_Point& point);
    bool handlePopupCommand(int32_t low, int32_t high, const AM_MenuEntry& entry);
    void createStack();
    void addFilter(const char* kind);
    void addGraphicElement(AM_Graphic* graphic);
    // Whether the edited stack takes one more element where an insertion
    // puts it and still reads back whole from the skin; logs when not.
    bool hasRoomForLayer();
    // Inserts the element and selects it alone.
    void insertElement(AM_View_StackElement* element);
    void drawCells(AM_Context* context, AM_View_Property* descriptors, int32_t n, bool topRow);
    void forgetElements();
    // Sizes the picture to the control at the editor's scale.
    void fitOffscreen();
    // Attaches `made`, when this is a copy without a node view made in the
    // same clone as `made`, a copy of its source's node view.
    void takeCopyOfNodeView(AM_ViewControl& made);

    AM_View_StackGraphic* editedStack = nullptr;
    AM_View_NodeView* clientNodeView = nullptr;
    AM_Point lastPoint;
    int32_t dragMode = kDragMove;
    int32_t draggedSelectionProperty = -1;
    int32_t draggedElementProperty = -1;
    int32_t blendModeIndex = kDefaultBlendMode;
    std::unique_ptr<AM_AGG_Context> offscreen;
    AM_View_Property elementProperties[kMaxElementProperties];
    int32_t elementPropertyCount = 0;
    AM_View_StackElement* elementPropertiesFrom = nullptr;
    AM_View_Property selectionProperties[kSelectionProperties];
    int32_t selectionPropertyCount = 0;
    AM_Rect selectionBox{0.0f, 0.0f, 0.0f, 0.0f};
    float renderValue = 0.0f;
    float wheelScale = 1.0f;
};
