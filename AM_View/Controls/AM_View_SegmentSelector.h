// The segment selector of the skin ("SegmentSelector"): four rows of eight
// handles, each row mirroring the low eight bits of an integer parameter
// (which steps are on) and a display-only parameter (which step plays).
// Clicks and strokes switch handles; with a row selected through the four
// row listeners, every click acts on that row, and the control keeps the
// row buttons in step.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"

#include <cstdint>
#include <string>

class AM_View_SegmentSelector : public AM_ViewControl
{
public:
    static constexpr int32_t kRows = 4;
    static constexpr int32_t kSteps = 8;
    enum Layout : int32_t
    {
        kLayoutRows = 0,
        kLayout2x2 = 1,
    };

    AM_View_SegmentSelector(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "SegmentSelector"; }
    void setParameterValue(int32_t i, const void* value) override;
    void listenerValueChanged(int32_t k, const void* value) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    // The base would hold a gesture with the host on all four rows for the
    // press; a stroke begins the gesture of a row when it first paints there
    // and ends them at the release, so that a host writing the automation of
    // touched parameters leaves the other rows alone.
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    void mouseWheel(int32_t delta, uint32_t modifiers) override
    {
        (void)delta;
        (void)modifiers;
    }
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    void mouseMove(const AM_Point& previous, const AM_Point& point) override;
    void mouseLeave(const AM_Point& previous, const AM_Point& point) override;
    void timer() override;
    void draw(AM_Context* context) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // The base's lines, and the handle sizes that hold the descriptor's 80
    // (a control starts with 100, which a skin without them would give).
    void outputProperties(std::string* out) override;

    // Gives each connected row button its light.
    void validateRowSelect();
    // The cell of row r, step c (from 0).
    AM_Rect cellRect(int32_t r, int32_t c) const;
    AM_Rect handleRect(int32_t r, int32_t c) const;
    // The row and step under the point; false outside all cells.
    bool cellAt(const AM_Point& point, int32_t& r, int32_t& c) const;
    float targetLevel(int32_t r, int32_t c) const;

    bool isOn(int32_t r, int32_t c) const { return steps[r][c] != 0; }
    float getLevel(int32_t r, int32_t c) const { return levels[r][c]; }
    int32_t getMeter(int32_t r) const { return meter[r]; }
    bool isAllRows() const { return allRows; }
    int32_t getSelectedRow() const { return selectedRow; }
    int32_t getHoverRow() const { return hoverRow; }
    int32_t getHoverStep() const { return hoverStep; }

private:
    void hover(const AM_Point& previous, const AM_Point& point);
    // The drawing, within the clip to the bounds.
    void drawClipped(AM_Context* context);
    void fade();

    int32_t steps[kRows][kSteps] = {};
    float levels[kRows][kSteps] = {};
    int32_t meter[kRows] = {-1, -1, -1, -1};
    bool allRows = true;
    int32_t selectedRow = 0;
    int32_t hoverRow = -1;
    int32_t hoverStep = -1;
    AM_Point lastPoint;
    int32_t paintValue = 0;
    // The gestures of the rows the running stroke painted.
    AM_PortGestures gestures;
    bool feedback = false;

    int32_t layout = kLayout2x2;
    int32_t handleShape = 0;
    float handleWidth = 100.0f;
    float handleHeight = 100.0f;
    float handleXOff = 0.0f;
    float handleYOff = 0.0f;
    float pinchX = 0.0f;
    float pinchY = 0.0f;
    float mouseOverInset = 0.5f;
    float valueHigh = 0.7f;
    float valueLow = 0.1f;
    float softFade = 0.1f;
};
