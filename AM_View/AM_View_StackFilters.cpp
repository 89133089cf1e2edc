// The blur and HSV layers of stacks, and the stack editor's vocabulary.
#include "AM_View/AM_View_StackFilters.h"

#include "AM_View/AM_Context.h"
#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/AM_ViewGraphicFilters.h"

const AM_PropertyName stackFilterKinds[11] = {"blur", "hsv",        "gamma",    "noise",
                                              "b+c",  "turbulence", "gradient", "mask",
                                              "glow", "texture",    ""};
const AM_PropertyName stackEditorParameters[11] = {
    "scale",      "blur",    "contrast",   "brightness", "gamma", "perlinAlpha",
    "perlinBeta", "perlinN", "WorleySeed", "WorleyZoom", ""};

AM_View_StackBlur::AM_View_StackBlur(AM_ViewMan* viewMan, int32_t script)
    : AM_Graphic(viewMan, script)
{
}

void AM_View_StackBlur::paint(AM_Context* context, const AM_Rect&, float, float, float, AM_Colour*,
                              AM_Colour*)
{
    if (!context)
        return;
    // The strength is that of one unit of the skin: a layer holds device
    // pixels at the editor's scale, each taking its share of it, so that
    // the smear reaches as far at every scale.
    float strength = blurPercent * 0.01f;
    if (const float scale = AM_ViewGraphicFilters::pixelsPerUnit(*context); scale != 1.0f)
        strength = 1.0f - AM_ViewGraphicFilters::perDevicePixel(1.0f - strength, scale);
    context->blur(strength, strength, strength, strength);
}

int32_t AM_View_StackBlur::getPropertyDescriptors(AM_View_Property* descriptors)
{
    int32_t count = AM_Graphic::getPropertyDescriptors(descriptors);
    descriptors[count++] = floatDescriptor("Blur", &blurPercent, 0.0f, 100.0f, 0.0f, 1.0f);
    return count;
}

AM_View_StackHSV::AM_View_StackHSV(AM_ViewMan* viewMan, int32_t script)
    : AM_Graphic(viewMan, script)
{
}

void AM_View_StackHSV::paint(AM_Context* context, const AM_Rect&, float, float, float, AM_Colour*,
                             AM_Colour*)
{
    if (context)
        context->adjustHSV(hueDegrees, saturationPercent * 0.01f, valuePercent * 0.01f);
}

int32_t AM_View_StackHSV::getPropertyDescriptors(AM_View_Property* descriptors)
{
    int32_t count = AM_Graphic::getPropertyDescriptors(descriptors);
    descriptors[count++] = floatDescriptor("Hue", &hueDegrees, -180.0f, 180.0f, 0.0f, 1.0f);
    descriptors[count++] =
        floatDescriptor("Saturation", &saturationPercent, -100.0f, 100.0f, 0.0f, 1.0f);
    descriptors[count++] = floatDescriptor("Value", &valuePercent, -100.0f, 100.0f, 0.0f, 1.0f);
    return count;
}
