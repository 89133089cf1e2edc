// The spline wave editor of the skin ("SplineWave"): a curve of cubic Bezier
// segments kept in the control, whose points and control handles the user
// selects and drags, and whose selected points the menu deletes. The curve
// lives only here: no parameter values are read or sent.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_SplineContainer.h"

#include <cstdint>
#include <memory>

class AM_SplineWaveEditor : public AM_ViewControl
{
public:
    // Drag modes: what the press hit.
    static constexpr int32_t kNoDrag = 0;
    static constexpr int32_t kFirstPoint = 1;
    static constexpr int32_t kPoint = 2;
    static constexpr int32_t kFirstControl = 3;
    static constexpr int32_t kSecondControl = 4;
    static constexpr int32_t kDeleteSelected = 5;

    AM_SplineWaveEditor(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "SplineWave"; }
    // The curve lives in the control alone: a press changes no parameter,
    // so the host hears no gesture of the ports' parameters.
    bool pressEditsParameters(const AM_Point& /*point*/) const override { return false; }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;

    virtual void moveSelectedPoints(float dx, float dy);
    // The drag mode of a press at the point; sets the hit segment.
    virtual int32_t hitTest(const AM_Point& point);
    // The bounds less 10 on the left, top and right, less 30 at the bottom.
    virtual AM_Rect getCurveArea() const;
    // Curve coordinates (x along the curve's length, level 0..1 upward) and
    // the screen; a length of 0 means the current curve's.
    virtual AM_Point toScreen(const AM_Point& p, float length) const;
    virtual AM_Point fromScreen(const AM_Point& p, float length) const;
    virtual void drawCurve(int32_t curve, AM_Context* context);
    virtual void drawSegmentHandles(const SplineSegment& segment, const AM_Rect& rect,
                                    AM_Context* context);
    virtual void drawPoints(int32_t curve, AM_Context* context);
    virtual void drawSegmentInRect(const SplineSegment& segment, const AM_Rect& rect,
                                   AM_Context* context);

    SplineContainer& getCurves() { return *curves; }
    int32_t getDragMode() const { return dragMode; }
    int32_t getHitSegment() const { return hitSegment; }
    // Removes every selected point of the current curve that the container
    // lets go.
    void deleteSelected();

private:
    void selectHit(uint32_t modifiers);

    std::unique_ptr<SplineContainer> curves;
    std::unique_ptr<SplineContainer> pressCopy;
    float lineWidth = 3.0f;
    float dotRadius = 4.0f;
    float bottomMargin = 20.0f;
    float viewStart = 0.0f;
    float viewEnd = 1.0f;
    int32_t currentCurve = 0;
    AM_Point pressPoint;
    int32_t dragMode = kNoDrag;
    int32_t hitSegment = 0;
};
