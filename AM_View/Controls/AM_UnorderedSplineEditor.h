// The unordered spline editor of the skin ("UnoSplineWave"): one free-knot
// curve drawn across the control. Knots are selected by click, Shift-click
// or rubber band and dragged; their handles are dragged while the handles
// are shown; whole segments are shaped with one of seven tools (cut,
// vertical, L, S, quadric, cubic, handles) chosen from the context menu or
// a tool palette. The wheel zooms the view horizontally and keeps a
// connected range slider in step; moving that slider moves the view.
//
// The curve lives in the control: every editor starts with the default
// curve, and its two ports ("Spline", "ZoomX") are declared but not used.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_FreeKnotSpline.h"
#include "AM_View/Controls/AM_View_Palette.h"
#include "AM_View/Controls/AM_View_RangeSlider.h"

#include <cstdint>

class AM_UnorderedSplineEditor : public AM_ViewControl,
                                 public iRangeSliderClient,
                                 public iPaletteClient
{
public:
    // The tools, numbered as the sub-commands of their menu entries.
    enum Tool : int32_t
    {
        kToolCut = 5,
        kToolVertical = 6,
        kToolL = 7,
        kToolS = 8,
        kToolQuadric = 9,
        kToolCubic = 10,
        kToolHandles = 11,
    };
    // The sub-commands of the tool menu that are no tools.
    enum MenuCommand : int32_t
    {
        kCommandNewPoint = 0,
        kCommandDeleteSelected = 1,
    };
    enum BandMode : int32_t
    {
        kBandAdd = 12,
        kBandToggle = 13,
        kBandRemove = 14,
    };
    enum Grab : int32_t
    {
        kGrabNone = 0,
        kGrabKnot = 1,
        kGrabInHandle = 2,
        kGrabOutHandle = 3,
        kGrabCurve = 4,
        kGrabBand = 5,
    };
    enum Colour : int32_t
    {
        kBackground = 0,
        kBorder = 1,
        kGrid = 2,
        kLoop = 3,
        kDot = 4,
        kDotSelect = 5,
        kLine = 6,
        kLineSelect = 7,
        kLineHilite = 8,
        kKnots = 9,
        kSelectRect = 10,
    };
    // The palette codes: four characters, or one.
    static constexpr uint32_t kPaletteCut = 0x43757420;     // "Cut "
    static constexpr uint32_t kPaletteL = 0x4C;             // 'L'
    static constexpr uint32_t kPaletteS = 0x53;             // 'S'
    static constexpr uint32_t kPaletteQuadric = 0x51;       // 'Q'
    static constexpr uint32_t kPaletteHandles = 0x48532020; // "HS  "
    static constexpr int32_t kPaletteEntries = 5;
    // The room of one segment's polyline.
    static constexpr int32_t kPolylinePoints = 2048;
    // The control's bounds less this on every side hold the curve.
    static constexpr float kContentInset = 10.0f;

    AM_UnorderedSplineEditor(AM_ViewMan* viewMan, const AM_Rect& rect);
    // Leaves the palette, then the range slider.
    ~AM_UnorderedSplineEditor() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "UnoSplineWave"; }
    // The curve lives in the control alone: a press changes no parameter,
    // so the host hears no gesture of the ports' parameters.
    bool pressEditsParameters(const AM_Point& /*point*/) const override { return false; }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    // The skin editor's menu: the title and the base's entries.
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override { drawEditor(context); }
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // iRangeSliderClient: the view window spans 0..1 of the spline length
    // and is at least 0.01 wide.
    float getRangeValue(int32_t which) override;
    float getExtent() override { return 1.0f; }
    float getMinimumWidth() override { return 0.01f; }
    // Shows the window; one that is not finite or not wider than 0 is
    // ignored.
    void setVisibleRange(float minimum, float maximum) override;

    // iPaletteClient: the five tool entries with their checks brought up
    // to date.
    const AM_View_PaletteItem* getPaletteItems() override;
    void paletteItemClicked(uint32_t identifier, bool state) override;

    // The editing operations, each on the current curve.
    virtual void moveSelectedKnots(float dx, float dy);
    // The tool's action on a press (applyToolClick) or a drag step
    // (applyToolDrag) of the segment from knot a to knot b (positions);
    // positions outside the curve do nothing.
    virtual void applyToolClick(int32_t a, int32_t b);
    virtual void applyToolDrag(const AM_Point& delta, int32_t a, int32_t b);
    virtual void refreshPaletteEntries();
    // The grab kind under a point (kGrabNone to kGrabCurve); remembers the
    // knot or the segment found.
    virtual int32_t hitTest(const AM_Point& point);
    virtual AM_Rect getContentRect() const;
    virtual AM_CubicSegment getSegmentBezier(int32_t a, int32_t b, bool inPixels) const;
    // A knot's in-handle (P2 of the segment from its predecessor) or
    // out-handle (P1 of the segment to its successor).
    virtual AM_Point getHandlePoint(int32_t position, bool out, bool inPixels) const;
    virtual void setHandlePoint(const AM_Point& point, int32_t position, bool out, bool inPixels);
    // Spline units to pixels and back; a length of 0 stands for the
    // current spline length.
    virtual AM_Point unitToPixel(const AM_Point& point, float length) const;
    virtual AM_Point pixelToUnit(const AM_Point& point, float length) const;
    virtual void drawCurves(AM_Context* context);
    virtual void drawKnots(AM_Context* context);
    virtual void drawEditor(AM_Context* context);

    // The polyline of one segment (in pixels) as drawCurves draws it, into
    // out (room for kPolylinePoints); returns the number of points.
    int32_t segmentPolyline(const SplineKnot& a, const SplineKnot& b, AM_Point* out) const;

    SplineKnotList& getCurve() { return curve; }
    const SplineKnotList& getCurve() const { return curve; }
    int32_t getTool() const { return tool; }
    bool handlesShown() const { return handlesFlag != 0; }
    int32_t getBandMode() const { return bandMode; }
    int32_t getGrab() const { return grab; }
    int32_t getGrabbedKnot() const { return grabbedKnot; }
    int32_t getGrabbedStart() const { return grabbedStart; }
    int32_t getGrabbedEnd() const { return grabbedEnd; }
    float getGrabbedT() const { return grabbedT; }
    float getViewStart() const { return viewStart; }
    float getViewEnd() const { return viewEnd; }
    float getLineWidth() const { return lineWidth; }
    float getDotRadius() const { return dotRadius; }

private:
    void logSolverSelfTest();
    void insertDefaultCurve();
    bool showToolMenu(const AM_Point& point);
    void newPointAtPress();
    void deleteSelected();
    void cutSegment(SplineKnot& a, SplineKnot& b);
    void selectInBand(const AM_Point& point);
    void zoomIn();
    int32_t hitHandles(const AM_Point& point, const AM_Point& unit);
    int32_t hitKnots(const AM_Point& point, const AM_Point& unit);
    int32_t hitCurve(const AM_Point& point);
    AM_Colour* colourOr(int32_t slot, const char* fallback) const;
    bool validSegment(int32_t a, int32_t b) const;
    // Whether the knot's in-handle (out-handle) is drawn, and so can be
    // grabbed: handles shown, the knot selected and in view, and its segment
    // to the neighbour neither flat nor vertical.
    bool handleShown(int32_t position, bool out) const;
    // The rectangle grown by the margin on every side.
    static AM_Rect grown(const AM_Rect& r, float by);

    SplineKnotList curve;
    SplineKnotList pressCopy;
    float lineWidth = 3.0f;
    float dotRadius = 4.0f;
    float viewStart = 0.0f;
    float viewEnd = 1.0f;
    uint8_t handlesFlag = 0;
    int32_t tool = kToolL;
    int32_t bandMode = kBandAdd;
    AM_Point pressPixel;
    AM_Point pressUnit;
    AM_Point pointerPixel;
    int32_t grab = kGrabNone;
    int32_t grabbedKnot = 0;
    int32_t grabbedStart = 0;
    int32_t grabbedEnd = 0;
    float grabbedT = 0.0f;
    AM_View_PaletteItem paletteEntries[kPaletteEntries + 1] = {};
    AM_CubicSegment testBezier{{{0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}}};
};
