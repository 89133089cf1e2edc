// The elements of a stack graphic: folders, which own an off-screen layer
// and composite their children into it, and images, which paint a graphic
// of the view manager (a bitmap, a shape or a filter layer) into their
// folder's layer with an opacity and a blend mode.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Geometry.h"
#include "AudioModulesFrame/framework/AM_Object.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class AM_AGG_Context;
class AM_Context;
class AM_Graphic;
class AM_ViewMan;

// The graphic-stack editing control hears through this that an element of
// its stack changed (moved, resized, selected, hidden).
class iView_StackController
{
public:
    virtual ~iView_StackController() = default;
    virtual void StackHasChanged() = 0;
};

class AM_View_StackElement : public AM_Tree, public iView_PropertyInterface
{
public:
    static constexpr int kNameBytes = 32;
    // The property name of the line that marks a hidden element.
    static constexpr const char* kHiddenLine = "Hidden";

    // Named "Element %d" from the process-wide element counter, counted on
    // first; bounds (0, 0, 100, 100), opacity 100, blend mode normal.
    AM_View_StackElement();
    ~AM_View_StackElement() override = default;

    const char* getName() const override { return name; }

    virtual bool isSelected() const { return selected; }
    // Selecting first deselects every selected ancestor and the subtree.
    virtual void setSelected(bool on);
    // Deselects this element, its subtree and every later sibling with
    // theirs.
    virtual void deselectTree();
    virtual bool isHidden() const { return hidden; }
    virtual void setHidden(bool on);
    virtual AM_Rect* getBounds() { return &bounds; }
    virtual bool isFolder() const { return false; }
    virtual bool isImage() const { return false; }
    virtual bool isOpen() const { return false; }
    virtual void setOpen(bool) {}
    // Tells the controller, when one is set.
    virtual void notifyChanged();
    // Cut to 31 characters.
    virtual void setName(const char* newName);
    virtual void moveBy(float dx, float dy);
    // Width and height stay at least 1.
    virtual void resizeBy(float dw, float dh);
    // Renders this element's later siblings (the last one first), then this
    // element, into the target (null: folders only fill their layers).
    void render(AM_Context* target, float value);
    virtual void prepareLayers(const AM_ViewMan& viewMan, const AM_Rect& r);
    virtual void setController(iView_StackController* newController) { controller = newController; }
    // The element's lines, with the stack's name in `graphic`.
    virtual void writeScript(std::string& script, const char* stackName, int32_t elementId) = 0;

    // Opacity, Blendmode and Name.
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    float getOpacity() const { return opacity; }
    void setOpacity(float percent) { opacity = percent; }
    int32_t getBlendMode() const { return blendMode; }
    void setBlendMode(int32_t mode) { blendMode = mode; }
    int32_t getId() const { return id; }
    void setId(int32_t newId) { id = newId; }
    iView_StackController* getController() const { return controller; }

    // Whether other lies in this element's subtree (this element included).
    bool holds(const AM_View_StackElement* other) const;
    // Levels from this element down to its deepest descendant (1 alone).
    int subtreeHeight() const;
    AM_View_StackElement* nextElement() const;
    AM_View_StackElement* firstChildElement() const;

protected:
    // Draws this element alone (not its siblings).
    virtual void renderSelf(AM_Context* target, float value) = 0;
    // The lines shared by both kinds: the kind line, Parent, Bounds, Hidden
    // for a hidden element and the property lines.
    void writeCommonLines(std::string& script, const char* stackName, int32_t elementId,
                          const char* kindName);

    AM_Rect bounds{0.0f, 0.0f, 100.0f, 100.0f};
    iView_StackController* controller = nullptr;
    float opacity = 100.0f;
    int32_t blendMode = 1;
    int32_t id = 0;
    bool selected = false;
    bool hidden = false;
    char name[kNameBytes] = {};
};

class AM_View_StackFolder : public AM_View_StackElement
{
public:
    static constexpr int kLayerContexts = 3;
    static constexpr int kLayer = 1; // the context children are drawn into

    AM_View_StackFolder();
    ~AM_View_StackFolder() override;

    bool isFolder() const override { return true; }
    bool isOpen() const override { return open; }
    void setOpen(bool on) override { open = on; }
    void moveBy(float dx, float dy) override;
    void resizeBy(float dw, float dh) override;
    // Makes (or resizes) the three contexts for the rectangle at the
    // editor scale, clears them; the bounds become the rectangle at (0, 0).
    void prepareLayers(const AM_ViewMan& viewMan, const AM_Rect& r) override;
    void writeScript(std::string& script, const char* stackName, int32_t elementId) override;

    // The layer, or null before prepareLayers.
    AM_AGG_Context* getLayer() const { return contexts[kLayer].get(); }

protected:
    // Clears the layer, renders the children into it and, with a target,
    // composites it at the bounds in the folder's blend mode, faded by the
    // opacity.
    void renderSelf(AM_Context* target, float value) override;

private:
    std::array<std::unique_ptr<AM_AGG_Context>, kLayerContexts> contexts;
    bool open = false;
};

class AM_View_StackImage : public AM_View_StackElement
{
public:
    bool isImage() const override { return true; }
    // Stores the graphic (not owned); with a rectangle the bounds take the
    // graphic's size, centred in a rectangle of r's size at the origin. The
    // element takes the graphic's name.
    virtual void setGraphic(AM_Graphic* newGraphic, const AM_Rect* r);
    AM_Graphic* getGraphic() const { return graphic; }
    void writeScript(std::string& script, const char* stackName, int32_t elementId) override;
    // The element's three descriptors, then those of its graphic.
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

protected:
    // Paints the graphic into the target at the bounds in the element's
    // blend mode, with alpha opacity × 0.01.
    void renderSelf(AM_Context* target, float value) override;

private:
    AM_Graphic* graphic = nullptr;
};
