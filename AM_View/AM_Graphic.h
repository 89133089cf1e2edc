// The image object of a skin: anything a control paints by name. A graphic
// has a name, a size, a scalable flag, six colour adjustments that add up
// along its parents, a use count and its GRAPHIC and GR_PROPERTY script
// lines. Bitmaps, frame strips, stacks and vector shapes derive from it.
//
// Thread: user interface; the use count and the transparency flag may also
// be read by the image loader.
#pragma once

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Geometry.h"
#include "AM_View/AM_ViewMessages.h"
#include "AudioModulesFrame/framework/AM_GuiObject.h"

#include <atomic>
#include <cstdint>
#include <string>

class AM_Context;
class AM_ViewMan;

namespace AM_GraphicKind
{
// The kind-word bit by which one message reaches every graphic.
constexpr uint32_t kGraphic = AM_ViewKind::kGraphic;
// The kind-word bit of the controls, which redraw on kRedraw.
constexpr uint32_t kControls = AM_ViewKind::kControl;
// Graphic families (getGraphicKind).
constexpr int32_t kNone = 0;
constexpr int32_t kBitmap = 1;
constexpr int32_t kShape = 2;
constexpr int32_t kStack = 3;
} // namespace AM_GraphicKind

namespace AM_GraphicMsg
{
constexpr uint32_t kWriteScript = AM_ViewMsg::kWriteScript;         // pointer: std::string*
constexpr uint32_t kWriteScriptLate = AM_ViewMsg::kWriteProperties; // pointer: std::string*
constexpr uint32_t kTestLine = AM_ViewMsg::kLogLine;
// pointer: the graphic that changed
constexpr uint32_t kRedraw = AM_ViewMsg::kGraphicChanged;
// pointer: the colour that changed
constexpr uint32_t kColourEdited = AM_ViewMsg::kColourChanged;
// The view is set up anew: bitmaps forget their pre-scaled copies.
constexpr uint32_t kDropScaledCopies = AM_ViewMsg::kViewInitialized;
constexpr uint32_t kLoadImages = AM_ViewMsg::kLoadImages; // pointer: int32_t counter of this round
constexpr int32_t kLoadsPerRound = 10;                    // bitmaps loaded per kLoadImages round
} // namespace AM_GraphicMsg

class AM_Graphic : public AM_GuiObject
{
public:
    static constexpr int kAdjustments = 6; // exposure, offset, gamma, hue, saturation, value

    // Named "Shape %d" from the process-wide graphic counter (then counted
    // on), 256 × 256, scalable, no adjustments; the owner may be null.
    AM_Graphic(AM_ViewMan* owner, int32_t scriptId);
    ~AM_Graphic() override = default;

    // 39 and 40 write the script lines when the graphic is saved to scripts;
    // 12 writes a test line; the rest as every object.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // Only graphics become children; anything else is logged and refused.
    void addChild(AM_Tree* node) override { add(node); }
    virtual void add(AM_Tree* child);

    virtual bool hasTransparency() const { return transparent.load(std::memory_order_acquire); }
    // Counts a user; the first use passes the call on to every child.
    virtual void use(void* user);
    virtual void setPathId(int32_t id) { pathId = id; }
    virtual int32_t getPathId() const { return pathId; }
    // Whether the skin editor's graphics menu offers the graphic.
    virtual bool isListedInMenus() const { return true; }
    // This graphic when name and script id match, else the same search in
    // the first child, then in the next sibling (depth first); null at the
    // end.
    virtual AM_Graphic* find(const char* wanted, int32_t wantedScriptId);
    virtual const char* getTypeName() const { return "no type"; }
    virtual int32_t getGraphicKind() const { return graphicKind; }
    virtual float getWidth() { return width; }
    virtual float getHeight() { return height; }
    virtual void setWidth(float w) { width = w; }
    virtual void setHeight(float h) { height = h; }
    virtual bool isScalable() const { return scalable; }
    virtual void setScalable(bool on) { scalable = on; }
    // Passed on to all children, and with alsoNext to the next sibling; the
    // OR of their results (false with nobody to ask).
    virtual bool reload(bool alsoNext);
    virtual bool unload(bool alsoNext);
    // Passed on to the next sibling; frame strips take the value.
    virtual void setValue(float v);
    // value: the control's value 0..1; angle in degrees; alpha the opacity
    // 0..1; the overrides replace the first and second colour of a shape for
    // this call (null for every other caller).
    virtual void paint(AM_Context* context, const AM_Rect& r, float value, float angle, float alpha,
                       AM_Colour* fillOverride, AM_Colour* secondOverride) = 0;
    // paint at angle 0, alpha 1, without overrides.
    virtual void paintSimple(AM_Context* context, const AM_Rect& r, float value);
    // The GRAPHIC line, width, height, scalable, then the property lines
    // that differ from their defaults. Nothing for a null text.
    virtual void writeScript(std::string* script);
    // The lines written after every graphic's first lines; none here.
    virtual void writeScriptLate(std::string* script);
    // One GR_PROPERTY line: width and height above 0, scalable ("yes" only
    // is true), or a descriptor of that name; other names are ignored.
    virtual void readProperty(const char* propertyName, int32_t id, const char* value);

    // The five adjustment descriptors.
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // Adjustment n summed over this graphic and its parents; 0 for n outside
    // 0..5.
    float getAdjustment(int n) const;
    // Whether any summed adjustment is not 0, logging each one that is not.
    bool hasAdjustments() const;
    void setAdjustment(int n, float v);

    AM_ViewMan* getOwner() const { return owner; }
    int32_t getScriptId() const { return scriptId; }
    int32_t getUseCount() const { return useCount.load(std::memory_order_acquire); }
    // The graphics constructed so far in this process.
    static int32_t graphicCounter();

protected:
    void setTransparent(bool on) { transparent.store(on, std::memory_order_release); }
    // The operation with true on the first child and, with alsoNext, on the
    // next sibling; the OR of the results.
    bool passOn(bool (AM_Graphic::*operation)(bool), bool alsoNext);

    int32_t graphicKind = AM_GraphicKind::kNone;

private:
    AM_ViewMan* owner = nullptr;
    std::atomic<bool> transparent{false};
    int32_t pathId = 0;
    float height = 256.0f;
    float width = 256.0f;
    bool scalable = true;
    int32_t scriptId = 0;
    std::atomic<int32_t> useCount{0};
    float adjustments[kAdjustments] = {};
};
