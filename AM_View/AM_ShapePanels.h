// The panel shapes: the rounded rect (background and border), the lolli
// rect (a rounded panel with a soft drop shadow) and the captioned rect (a
// panel with a caption band and a two-tone border).
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Shape.h"

// The corner radius B (radius × 100) and border width R (border × 25) of a
// panel, each at most half the height, then half the width.
struct AM_PanelMetrics
{
    float cornerRadius;
    float borderWidth;
};
AM_PanelMetrics AM_panelMetrics(float border, float radius, float w, float h);

class AM_RoundRect : public AM_Shape
{
public:
    // "Rounded Rect %d"; border and radius 0.1.
    AM_RoundRect(AM_ViewMan* owner, int32_t scriptId);
    const char* getTypeName() const override { return "rounded rect"; }
    int numColours() const override { return 2; }
    // Background (fillOverride or colour 0) and border (secondOverride or
    // colour 1); rounded when the corner radius is at least 1, else square.
    void paint(AM_Context* context, const AM_Rect& r, float value, float angle, float alpha,
               AM_Colour* fillOverride, AM_Colour* secondOverride) override;

    float border = 0.1f;
    float radius = 0.1f;

protected:
    std::vector<Parameter> ownParameters() override;
    std::vector<ScriptField> scriptFields() override;
};

class AM_LolliRect : public AM_Shape
{
public:
    // "Lolli Rect %d"; border and radius 0.1, no shadow, shadow alpha 1.
    AM_LolliRect(AM_ViewMan* owner, int32_t scriptId);
    const char* getTypeName() const override { return "lolli rect"; }
    int numColours() const override { return 4; }
    // Shadow (colour 2), fill (colour 0) and border (colour 1); alpha and
    // the overrides are not used.
    void paint(AM_Context* context, const AM_Rect& r, float value, float angle, float alpha,
               AM_Colour* fillOverride, AM_Colour* secondOverride) override;

    float border = 0.1f;
    float radius = 0.1f;
    float shadowSize = 0.0f;
    float shadowAlpha = 1.0f;

protected:
    std::vector<Parameter> ownParameters() override;
    std::vector<ScriptField> scriptFields() override;
};

class AM_CaptionRect : public AM_Shape
{
public:
    // "Captioned Rect %d"; border and radius 0.1, caption 12.
    AM_CaptionRect(AM_ViewMan* owner, int32_t scriptId);
    const char* getTypeName() const override { return "captioned rect"; }
    int numColours() const override { return 4; }
    // Body (fillOverride or colour 0), caption band (secondOverride or
    // colour 1), border light half (colour 2) and dark half (colour 3);
    // alpha is not used.
    void paint(AM_Context* context, const AM_Rect& r, float value, float angle, float alpha,
               AM_Colour* fillOverride, AM_Colour* secondOverride) override;

    float border = 0.1f;
    float radius = 0.1f;
    float caption = 12.0f;

protected:
    std::vector<Parameter> ownParameters() override;
    std::vector<ScriptField> scriptFields() override;

private:
    void paintRounded(AM_Context* context, const AM_Rect& r, const AM_PanelMetrics& m,
                      AM_Colour* body, AM_Colour* band);
    void paintSquare(AM_Context* context, const AM_Rect& r, const AM_PanelMetrics& m,
                     AM_Colour* body, AM_Colour* band);
};
