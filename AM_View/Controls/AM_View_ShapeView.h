// The shape view (skin type "ShapeEditView"): the skin editor's workbench
// for vector shapes. It creates shapes, picks one of the skin's, previews it
// at its first, last and current state, changes its numbers by dragging in
// a strip of property cells, and gives its colour slots skin colours, with
// up to sixteen colour views ("*i*Col_Co1".."*i*Col_Co16") following them.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_Shape.h"
#include "AM_View/AM_ViewControl.h"

#include <array>
#include <cstdint>
#include <memory>

class AM_View_ShapeView : public AM_ViewControl
{
public:
    static constexpr int32_t kValuePort = 0;
    static constexpr int32_t kPreviewWidthPort = 1;
    static constexpr int32_t kPreviewHeightPort = 2;
    static constexpr float kStripHeight = 16.0f;
    static constexpr int32_t kColourViews = 16;
    // The colour submenus offered: as many as the slot names ("colour 1" to
    // "colour 12").
    static constexpr int32_t kColourMenus = 12;
    // Menu kinds (the low half of a command word) and items.
    static constexpr int32_t kSelectShapeItem = 17;
    static constexpr int32_t kColourItem = 18;
    static constexpr int32_t kPreferNative = 100;
    // The "create new" items in menu order: index and text.
    struct NewShapeItem
    {
        int32_t index;
        const char* text;
    };
    static constexpr int32_t kNewShapeItems = 8;
    static const NewShapeItem* newShapeItems();

    // The rectangles of the layout for a bounds rectangle.
    struct Layout
    {
        float side = 0.0f;
        float margin = 0.0f;
        AM_Rect left;
        AM_Rect middle;
        AM_Rect right;
        AM_Rect strip;
    };
    static Layout layoutFor(const AM_Rect& bounds);
    // The property cell under x: trunc((x - strip x) · count / strip width),
    // kept within 0..count - 1.
    static int32_t propertyIndexAt(const AM_Rect& strip, float x, int32_t count);
    // The side of the middle preview's shape: round(side · 0.8 · factor +
    // side · 0.2).
    static float previewSize(float side, float factor);

    // Named "ShapeView <id>", no shape, caption "shape lab".
    AM_View_ShapeView(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_ShapeView() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "ShapeEditView"; }

    // 54 for the shown shape redraws (and tells the colour views when its
    // colours changed, as by an undo); 57 and 58 answers fill the open
    // menu; 108 sets a colour slot of the shown shape.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    void listenerValueChanged(int32_t k, const void* value) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void draw(AM_Context* context) override;

    // Tells each colour view "*i*Col_Co<i + 1>" the shape's colour i (null
    // past the shape's colours).
    virtual void updateColourViews();
    // Makes the shape the shown one (null for none) and names the caption.
    void showShape(AM_Shape* shape);

    AM_Shape* getShape() const { return shape; }
    int32_t getSelectedProperty() const { return selectedProperty; }
    int32_t getPropertyCount() const { return propertyCount; }
    bool prefersNativeDrawing() const { return preferNative != 0; }
    float getPreviewState() const { return previewState; }

private:
    void openMenu(const AM_Point& point);
    void createShape(int32_t index);
    // A shape is skin data: a change of one is an unsaved edit of the skin,
    // which the skin editor then offers to save.
    void markSkinChanged();
    // Puts the change of the shown shape since before into the skin
    // editor's history as one step (none when nothing changed).
    void recordEdit(const char* stepName, const AM_Shape::State& before);
    // Gives colour slot index of the shown shape the colour, as one step of
    // the history.
    void setShapeColour(int32_t index, AM_Colour* colour);
    // Draws into the area: the bounds, or the off-screen picture's own.
    void drawContent(AM_Context* context, const AM_Rect& area);
    void drawShape(AM_Context* context, const Layout& layout);

    AM_Shape* shape = nullptr;
    int32_t propertyCount = 0;
    int32_t selectedProperty = -1;
    AM_Point lastPoint;
    // The drag in the strip: whether one is on, and the shape before it.
    bool dragging = false;
    AM_Shape::State dragStart;
    // The colours the colour views were last told about the shown shape
    // (when coloursShown), and whether the view is setting a colour itself
    // (it then tells them when it is done).
    std::array<AM_Colour*, kColourViews> shownColours{};
    bool coloursShown = false;
    bool settingColour = false;
    uint8_t preferNative = 0;
    float previewState = 0.0f;
    float previewWidth = 1.0f;
    float previewHeight = 1.0f;
    std::unique_ptr<AM_Context> offscreen;
    // The open menu's submenus that the colour answers fill.
    int32_t selectMenu = -1;
    int32_t colourMenus[kColourMenus] = {};
    int32_t colourMenuCount = 0;
};
