// The EQ band views of the skin: "EQ6_View", a six-band equaliser (low
// shelf, four mid bands, high shelf), and "EQView", its four-band form
// whose menu also switches the band layout. Each band's frequency, gain and
// width is a plain parameter reached through a port, with a display-only
// copy the engine reports ("... M"); the view draws the set and the live
// response as two curves and moves band handles with the mouse. Copy and
// Paste use a process-wide buffer per kind of view, not the clipboard.
//
// Thread: user interface, everything (the paste buffers are unguarded).
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_EQShapes.h"

#include <array>
#include <cstdint>

namespace AM_Menu
{
class Menu;
}

// What distinguishes the two kinds of band view.
struct AM_EQBandLayout
{
    int32_t bandCount = 0; // 6 or 4
    const char* typeName = "";
    const AM_ViewPortDefinition* ports = nullptr;
    const AM_SlotName* graphics = nullptr;
    const float* initialValues = nullptr; // one per value port (2 * valuePorts)
    float* pasteBuffer = nullptr;         // valuePorts floats, shared by the kind
    AM_EQShapes::IndexCheck indexCheck = AM_EQShapes::IndexCheck::kQuiet;
    bool layoutMenu = false; // the menu lists the EQ modes

    // Ports 0..valuePorts-1 are the set values (frequencies, gains, widths,
    // output gain), the next valuePorts their live copies, then "EQ Mode".
    int32_t valuePorts() const { return 3 * bandCount + 1; }
    int32_t modePort() const { return 2 * valuePorts(); }
    int32_t portCount() const { return modePort() + 1; }
};

class AM_View_EQBands : public AM_ViewControl
{
public:
    static constexpr int32_t kMaxBands = 6;
    static constexpr int32_t kMaxValuePorts = 3 * kMaxBands + 1;
    static constexpr float kMargin = 10.0f;
    static constexpr int32_t kNoHandle = -1;

    AM_View_EQBands(AM_ViewMan* viewMan, const AM_Rect& rect, const AM_EQBandLayout& layout);

    const char* getTypeName() const override { return layout.typeName; }
    void setParameterValue(int32_t i, const void* value) override;
    const void* getPortValuePointer(int32_t i) override;
    void timer() override;
    void draw(AM_Context* context) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // The base would hold a gesture with the host on every port for the
    // press; a handle moves one or two of them, and the press holds the
    // gestures of those itself (mouseDown to mouseUp), so that a host
    // writing the automation of touched parameters leaves the others alone.
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    // A band's handle names its frequency, the output-gain handle the
    // output gain; a press beside the handles names none.
    int32_t portAtPoint(const AM_Point& point) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    // Several bands and no one value to type into: the arrow keys pass the
    // view by, and keys typed while it has the focus change nothing (typed
    // entry would set the first port, the first band's frequency, whichever
    // band was clicked).
    bool keysEditFirstPort() const override { return false; }
    bool buildContextMenu(const AM_Point& point, bool open) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;

    // The band shapes, added to the y of the points (see AM_EQShapes).
    virtual void addPeakShape(AM_Point* points, int32_t n, float p, float g, float q);
    virtual void addLowShelfShape(AM_Point* points, int32_t n, float p, float g, float q);
    virtual void addHighShelfShape(AM_Point* points, int32_t n, float p, float g, float q);
    virtual void addLowPassShape(AM_Point* points, int32_t n, float p, float g, float q);
    virtual void addHighPassShape(AM_Point* points, int32_t n, float p, float g, float q);
    virtual void addBandPassShape(AM_Point* points, int32_t n, float p, float g, float q);

    // Fills the grid with the set curve (live false: ports 0..) or the live
    // curve (the live ports) in the current mode.
    void buildCurve(AM_Point* points, bool live);

    float getStoredValue(int32_t port) const;
    int32_t getMode() const { return mode; }
    int32_t getSelectedHandle() const { return selected; }
    const AM_EQBandLayout& getLayout() const { return layout; }
    // The rectangle a band handle (0-based band, or bandCount for the
    // output-gain handle) is drawn at; false without its graphic.
    bool handleRect(int32_t handle, AM_Rect& out, bool forHit) const;
    // The handle whose hit rectangle holds the point, bands first, or
    // kNoHandle.
    int32_t hitHandle(const AM_Point& point) const;

private:
    int32_t freqPort(int32_t band) const { return band; }
    int32_t gainPort(int32_t band) const { return layout.bandCount + band; }
    int32_t widthPort(int32_t band) const { return 2 * layout.bandCount + band; }
    int32_t outputPort() const { return 3 * layout.bandCount; }
    void buildMenu(AM_Menu::Menu& menu);
    void change(int32_t port, float v);
    void dragStep(const AM_Point& point);

    AM_EQBandLayout layout;
    std::array<float, size_t{2} * kMaxValuePorts> values{};
    std::array<AM_Point, AM_EQShapes::kGridPoints> setCurve{};
    int32_t mode = 0;
    int32_t selected = kNoHandle;
    uint8_t contextPress = 0;
    // The gestures of the ports the running press drags.
    AM_PortGestures gestures;
    float lastPointerY = 0.0f;
    // The press point less the centre of the band handle drawn under it.
    AM_Point grabOffset;
};

class AM_View_EQ6_View : public AM_View_EQBands
{
public:
    AM_View_EQ6_View(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    // The process-wide paste buffer of the six-band views (ports 0..18).
    static float* pasteBuffer();
};

class AM_View_EQView : public AM_View_EQBands
{
public:
    AM_View_EQView(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    // The process-wide paste buffer of the four-band views (ports 0..12).
    static float* pasteBuffer();
};
