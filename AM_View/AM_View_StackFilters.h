// The filter layers of stack graphics: graphics that, painted into a
// folder's layer, rework everything already drawn there. Also the
// vocabulary tables of the stack editor.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Graphic.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"

// A one-pole blur of the whole context, the same strength in all four
// directions.
class AM_View_StackBlur : public AM_Graphic
{
public:
    AM_View_StackBlur(AM_ViewMan* owner, int32_t scriptId);
    const char* getTypeName() const override { return "blur"; }
    // blur × 0.01 in every direction; rectangle, value, angle and alpha are
    // not used.
    void paint(AM_Context* context, const AM_Rect& r, float value, float angle, float alpha,
               AM_Colour* fillOverride, AM_Colour* secondOverride) override;
    // The five adjustments, then "Blur" (per cent).
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    float blurPercent = 0.0f;
};

// An HSV shift of the whole context.
class AM_View_StackHSV : public AM_Graphic
{
public:
    AM_View_StackHSV(AM_ViewMan* owner, int32_t scriptId);
    const char* getTypeName() const override { return "hsv"; }
    // adjustHSV (hue, saturation × 0.01, value × 0.01); rectangle, value,
    // angle and alpha are not used.
    void paint(AM_Context* context, const AM_Rect& r, float value, float angle, float alpha,
               AM_Colour* fillOverride, AM_Colour* secondOverride) override;
    // The five adjustments, then "Hue" (degrees), "Saturation" and "Value"
    // (per cent).
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    float hueDegrees = 0.0f;
    float saturationPercent = 0.0f;
    float valuePercent = 0.0f;
};

// The stack editor's "Add New..." filter kinds and its wheel-adjusted
// parameters, each list ended by an empty name.
extern const AM_PropertyName stackFilterKinds[11];
extern const AM_PropertyName stackEditorParameters[11];
