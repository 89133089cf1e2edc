// The panel shapes: their parameters and how they paint.
#include "AM_View/AM_ShapePanels.h"

#include "AM_View/AM_Context.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <algorithm>

namespace
{

// Outline room of the panels: a rounded outline has at most 252 points.
constexpr int kOutlinePoints = 256;
// Alpha factor from one shadow ring to the next: a shadow alpha of 1 gives rings of about 0.71,
// 0.5 and 0.35.
constexpr float kShadowRingFade = 0.707f;

// Gives the smallest of v, h / 2 and w / 2: 10 in a 30 by 16 panel becomes 8. There is no lower
// bound, so a negative size gives a negative result.
float limitedToHalf(float v, float w, float h)
{
    if (2.0f * v > h)
        v = h / 2.0f;
    if (2.0f * v > w)
        v = w / 2.0f;
    return v;
}

// A negative d grows the rectangle, which the shadow rings rely on. Nothing stops the size going
// below zero when d is more than half a side.
AM_Rect insetBy(const AM_Rect& r, float d)
{
    return {r.x + d, r.y + d, r.w - 2.0f * d, r.h - 2.0f * d};
}

// One fill of a lolli rect's shadow: a rectangle of no size draws nothing,
// and the corner radius is at most half its width and height, so that a
// shadow narrower than the panel's corners stays a rounded rectangle.
void fillShadow(AM_Context* context, AM_Point* points, const AM_Rect& q, float cornerRadius)
{
    // The negated tests also turn away a NaN size.
    if (!(q.w > 0.0f) || !(q.h > 0.0f))
        return;
    // The cast picks the PathShader overload; the fill takes the colour the caller set just
    // before.
    context->fillPolygon(points, roundRectPoints(points, q, limitedToHalf(cornerRadius, q.w, q.h)),
                         static_cast<PathShader*>(nullptr));
}

} // namespace

AM_PanelMetrics AM_panelMetrics(float border, float radius, float w, float h)
{
    // A border and radius of 0.1 on a 200 by 100 panel give a width of 2.5 and a corner radius of
    // 10; a radius of 1 would be cut from 100 to 50.
    return {limitedToHalf(radius * 100.0f, w, h), limitedToHalf(border * 25.0f, w, h)};
}

AM_RoundRect::AM_RoundRect(AM_ViewMan* viewMan, int32_t script) : AM_Shape(viewMan, script)
{
    nameAfter("Rounded Rect");
}

std::vector<AM_Shape::Parameter> AM_RoundRect::ownParameters()
{
    // The entries point at this object's fields, so they must not be used after the shape is gone.
    return {{"border", nullptr, &border, 0.01, 0.0f, 1.0f},
            {"radius", nullptr, &radius, 0.01, 0.0f, 1.0f}};
}

std::vector<AM_Shape::ScriptField> AM_RoundRect::scriptFields()
{
    // Same fields and limits as in ownParameters; change both together.
    return {{"border", 0, &border, 0.0f, 1.0f}, {"radius", 0, &radius, 0.0f, 1.0f}};
}

void AM_RoundRect::paint(AM_Context* context, const AM_Rect& r, float, float, float alpha,
                         AM_Colour* fillOverride, AM_Colour* secondOverride)
{
    if (!context || !(alpha > 0.0f))
        return;
    const AM_PanelMetrics m = AM_panelMetrics(border, radius, r.w, r.h);
    // Mind the letters: B is the corner radius and R the border width.
    const float B = m.cornerRadius, R = m.borderWidth;
    AM_ShapePaints paints(context, alpha);
    AM_Colour* background = fillOverride ? fillOverride : colours[0];
    if (fillOverride)
        AM_STD::log("inBG != nullptr");
    if (background && paints.scaled())
        AM_STD::log("making a copy of BG");
    background = paints.use(background);
    AM_Colour* frame = paints.use(secondOverride ? secondOverride : colours[1]);
    // The radius is truncated before the test, so 0.9 still paints square and 1.0 rounded.
    if (AM_math::saturatedInt(B) >= 1)
    {
        AM_Point points[kOutlinePoints];
        // The path runs in the middle of the border, so a line of width R centred on it ends at
        // the edge of r. With B = 10 and R = 2.5 the inset is 1.25 and the path's radius 8.75.
        const int n = roundRectPoints(points, insetBy(r, R / 2.0f), B - R / 2.0f);
        AM_fillShape(context, background, points, n);
        // Stroked after the fill, so the border covers the fill's edge.
        AM_strokeShape(context, frame, points, n, R, true);
        return;
    }
    if (background)
    {
        context->setPaint(background);
        // The fill is inset by the whole border and the frame below by half of it, so they meet
        // without overlapping: with R = 4 the frame covers 0 to 4 and the fill starts at 4.
        context->fillRect(insetBy(r, R));
    }
    if (frame)
    {
        context->setPaint(frame);
        context->frameRect(insetBy(r, R / 2.0f), R);
    }
}

AM_LolliRect::AM_LolliRect(AM_ViewMan* viewMan, int32_t script) : AM_Shape(viewMan, script)
{
    nameAfter("Lolli Rect");
}

std::vector<AM_Shape::Parameter> AM_LolliRect::ownParameters()
{
    return {{"border", nullptr, &border, 0.01, 0.0f, 1.0f},
            {"radius", nullptr, &radius, 0.01, 0.0f, 1.0f},
            {"shadowSize", nullptr, &shadowSize, 0.01, 0.0f, 1.0f},
            {"shadowAlpha", nullptr, &shadowAlpha, 0.01, 0.0f, 1.0f}};
}

std::vector<AM_Shape::ScriptField> AM_LolliRect::scriptFields()
{
    return {{"border", 0, &border, 0.0f, 1.0f},
            {"radius", 0, &radius, 0.0f, 1.0f},
            {"shadowSize", 0, &shadowSize, 0.0f, 1.0f},
            {"shadowAlpha", 0, &shadowAlpha, 0.0f, 1.0f}};
}

void AM_LolliRect::paint(AM_Context* context, const AM_Rect& r, float, float, float, AM_Colour*,
                         AM_Colour*)
{
    if (!context)
        return;
    // The shadow size is a whole number of units, 0.35 giving 3 and anything under 0.1 none. A
    // rectangle under 16 units on either side gets no shadow.
    const float S = r.h >= 16.0f && r.w >= 16.0f
                        ? static_cast<float>(AM_math::saturatedInt(shadowSize * 10.0f))
                        : 0.0f;
    // The panel gives up S units at the right and bottom to make room for the shadow, and its
    // metrics follow from the reduced size.
    const float panelW = r.w - S, panelH = r.h - S;
    const AM_PanelMetrics m = AM_panelMetrics(border, radius, panelW, panelH);
    const float B = m.cornerRadius, R = m.borderWidth;
    AM_Point points[kOutlinePoints];
    if (S != 0.0f && colours[2])
    {
        const AM_Colour& shadow = *colours[2];
        // The darkest, innermost part of the shadow. For S = 4 and a width of 100 it spans 6 to 98
        // across, and its one ring 5 to 99, still inside r. In small rectangles the size can be
        // negative (16 wide with S = 10 gives -4); fillShadow then skips it until the rings have
        // grown it above zero.
        AM_Rect q{r.x + 1.5f * S, r.y + 1.5f * S, r.w - 2.0f * S, r.h - 2.0f * S};
        float a = shadowAlpha;
        // The opacity comes from shadowAlpha alone; the colour's own alpha is not read.
        context->setColour(shadow.red, shadow.green, shadow.blue, a);
        fillShadow(context, points, q, B);
        // Each ring one unit larger and fainter, drawn over the ones before,
        // so the shadow darkens towards its middle.
        if (S / 2.0f > 1.0f)
        {
            int k = 1;
            // Rings are drawn while k is below S / 2: none for S = 2, one for 3 or 4, two for 5,
            // four for 10.
            do
            {
                a *= kShadowRingFade;
                q = insetBy(q, -1.0f);
                context->setColour(shadow.red, shadow.green, shadow.blue, a);
                fillShadow(context, points, q, B + 1.0f);
                ++k;
            } while (S / 2.0f > static_cast<float>(k));
        }
    }
    // The panel sits at the top left of r, inset by half the border as in AM_RoundRect, and is
    // painted last to cover the shadow beneath it.
    const AM_Rect panel{r.x + R / 2.0f, r.y + R / 2.0f, panelW - R, panelH - R};
    const int n = roundRectPoints(points, panel, B - R / 2.0f);
    AM_fillShape(context, colours[0], points, n);
    AM_strokeShape(context, colours[1], points, n, R, true);
}

AM_CaptionRect::AM_CaptionRect(AM_ViewMan* viewMan, int32_t script) : AM_Shape(viewMan, script)
{
    nameAfter("Captioned Rect");
}

std::vector<AM_Shape::Parameter> AM_CaptionRect::ownParameters()
{
    // Unlike border and radius, caption is not a fraction: paint uses it directly as the band's
    // height.
    return {{"border", nullptr, &border, 0.01, 0.0f, 1.0f},
            {"radius", nullptr, &radius, 0.01, 0.0f, 1.0f},
            {"caption", nullptr, &caption, 1.0, 5.0f, 100.0f}};
}

std::vector<AM_Shape::ScriptField> AM_CaptionRect::scriptFields()
{
    return {{"border", 0, &border, 0.0f, 1.0f},
            {"radius", 0, &radius, 0.0f, 1.0f},
            {"caption", 0, &caption, 5.0f, 100.0f}};
}

void AM_CaptionRect::paint(AM_Context* context, const AM_Rect& r, float, float, float,
                           AM_Colour* fillOverride, AM_Colour* secondOverride)
{
    if (!context)
        return;
    const AM_PanelMetrics m = AM_panelMetrics(border, radius, r.w, r.h);
    AM_Colour* body = fillOverride ? fillOverride : colours[0];
    AM_Colour* band = secondOverride ? secondOverride : colours[1];
    // The band, the body and the two-tone border follow the clockwise
    // rounded outline, which an inset corner radius below 2 does not have
    // (its outline is the four corners): such a panel is drawn square.
    const float inset = m.cornerRadius - m.borderWidth / 2.0f;
    // Both tests are needed: a corner radius of 3 with a border of 2.5 passes the first, but
    // leaves an inset radius of 1.75 and is painted square.
    if (AM_math::saturatedInt(m.cornerRadius) >= 1 && inset >= AM_ShapeKind::kMinRoundedRadius)
        paintRounded(context, r, m, body, band);
    else
        paintSquare(context, r, m, body, band);
}

// Cuts one outline into band and body, then into the light and dark border lines. This relies on
// the point order: clockwise from the left end of the top-left corner, the same number of points
// for each corner.
void AM_CaptionRect::paintRounded(AM_Context* context, const AM_Rect& r, const AM_PanelMetrics& m,
                                  AM_Colour* body, AM_Colour* band)
{
    const float R = m.borderWidth;
    const float inner = m.cornerRadius - R / 2.0f;
    const AM_Rect panel = insetBy(r, R / 2.0f);
    // The band's depth below the end of the top corners; a caption deeper
    // than the panel ends where the bottom corners begin, so that band and
    // body stay within the panel.
    const float C = std::min(std::max(1.0f, std::min(r.h - inner, caption - inner)),
                             std::max(0.0f, panel.h - 2.0f * inner));
    AM_Point o[kOutlinePoints];
    const int n = roundRectPoints(o, panel, inner);
    // Points 0 to half - 1 are the two top corners, the rest the two bottom ones.
    const int half = n / 2;
    AM_Point part[kOutlinePoints];
    if (band)
    {
        int count = 0;
        for (int i = 0; i < half; ++i)
            part[count++] = o[i];
        // Down the right side first, then across to the left, to keep the polygon clockwise.
        part[count++] = {o[half - 1].x, o[half - 1].y + C};
        part[count++] = {o[0].x, o[0].y + C};
        AM_fillShape(context, band, part, count);
    }
    if (body)
    {
        int count = 0;
        // Starts from the same two points that end the band, so no gap opens between them.
        part[count++] = {o[0].x, o[0].y + C};
        part[count++] = {o[half - 1].x, o[half - 1].y + C};
        for (int i = half; i < n; ++i)
            part[count++] = o[i];
        AM_fillShape(context, body, part, count);
    }
    AM_Colour* light = colours[2];
    AM_Colour* dark = colours[3];
    // Without the light colour there is no border at all, even if a dark one is set; without the
    // dark one, light goes all round.
    if (!light)
        return;
    if (!dark)
    {
        AM_strokeShape(context, light, o, n, R, true);
        return;
    }
    // Light from the middle of the bottom-left corner up and along the top,
    // dark down the right side and back along the bottom.
    const int q = n / 8;
    int count = 0;
    for (int i = n - q; i < n; ++i)
        part[count++] = o[i];
    for (int i = 0; i <= n / 2 - q; ++i)
        part[count++] = o[i];
    AM_strokeShape(context, light, part, count, R, false);
    count = 0;
    for (int i = n / 2 - q; i <= n - q; ++i)
        part[count++] = o[i % n];
    AM_strokeShape(context, dark, part, count, R, false);
}

void AM_CaptionRect::paintSquare(AM_Context* context, const AM_Rect& r, const AM_PanelMetrics& m,
                                 AM_Colour* body, AM_Colour* band)
{
    const float R = m.borderWidth;
    const AM_Rect area = insetBy(r, R);
    // A caption deeper than the area inside the border fills it and leaves no body: at height 50
    // and R = 2.5, a caption of 100 gives a band of 45.
    const float bandH = std::min(r.h - 2.0f * R, caption);
    if (band)
    {
        context->setPaint(band);
        context->fillRect({area.x, area.y, area.w, bandH});
    }
    if (body && area.h - bandH > 0.0f)
    {
        context->setPaint(body);
        context->fillRect({area.x, area.y + bandH, area.w, area.h - bandH});
    }
    AM_Colour* light = colours[2];
    AM_Colour* dark = colours[3];
    if (!light)
        return;
    const AM_Rect p = insetBy(r, R / 2.0f);
    if (!dark)
    {
        context->setPaint(light);
        context->frameRect(p, R);
        return;
    }
    const AM_Point bottomLeft{p.x, p.y + p.h}, topLeft{p.x, p.y}, topRight{p.x + p.w, p.y},
        bottomRight{p.x + p.w, p.y + p.h};
    const AM_Point lightLine[] = {bottomLeft, topLeft, topRight};
    // Both lines run from bottom left to top right, by opposite ways; dark is drawn second and
    // lies on top where they overlap at those corners.
    const AM_Point darkLine[] = {bottomLeft, bottomRight, topRight};
    AM_strokeShape(context, light, lightLine, 3, R, false);
    AM_strokeShape(context, dark, darkLine, 3, R, false);
}
