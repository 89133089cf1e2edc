// The image filter controls: invisible children of a container with its own
// off-screen buffer that rework the pixels painted before them when the
// paint pass reaches them (colour adjustments, noise, blur, overlay and fade;
// emboss; highlight, shade and drop shadow; a Perlin noise recolouring).
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_ViewControl.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"

#include <cstdint>
#include <string>
#include <vector>

class AM_View_ControlsRegistrar;

// The frame the four filter types share: the filter kind bit, the choice of
// the context to work on and the paint pass that runs the work outside the
// skin editor's edit mode.
class AM_View_GraphicFilter : public AM_ViewControl
{
public:
    AM_View_GraphicFilter(AM_ViewMan* viewMan, const AM_Rect& rect);

    // The parent's rectangle while usesParentBounds, else the own bounds.
    AM_Rect getFilterArea() const override;
    // Works on the target (filterWork) when the control is visible, not in
    // edit mode and its area meets the dirty rectangle; then the base pass.
    void paintTree(AM_Context* context, const AM_Rect& dirty, bool drawControls, bool decorations,
                   bool siblings) override;
    // The base lines, and the lines of properties that hold their descriptor
    // default where that differs from the initial value: reading a skin
    // leaves an unnamed property at its initial value, so those values must
    // be written to survive saving and reading.
    void outputProperties(std::string* out) override;

    // The context a filter works on: the painted one when it has pixels and
    // exactly the parent's size (unless parentOnly), else the parent's
    // off-screen buffer; null without either.
    AM_Context* chooseTarget(AM_Context* painted, bool parentOnly) const;

protected:
    // A property whose descriptor default is not its initial value.
    using InitialValue = AM_InitialValue;
    // Called by each type's constructor: the factory, the name "<type> <id>",
    // the filter kind bit and the colour slots.
    void setUpFilter(AM_ControlFactory factory, int32_t colourCount,
                     const AM_SlotName* colourNames);
    virtual bool usesParentBounds() const { return true; }
    // Whether the painted context may be the target (the bump and noise
    // filters take the parent's buffer always).
    virtual bool acceptsPaintedContext() const { return true; }
    // The area that must meet the dirty rectangle for the filter to run.
    virtual AM_Rect paintArea() const { return getFilterArea(); }
    // The word of the log lines: "Standard", "Bump", "Perlin"; null logs
    // nothing around the work.
    virtual const char* logWord() const = 0;
    // The work on a target that has pixels, or on one without them when
    // logWord is null.
    virtual void filterWork(AM_Context* target) = 0;
    virtual const InitialValue* initialValues(int32_t& count) const
    {
        count = 0;
        return nullptr;
    }
};

class AM_View_StandardFilter : public AM_View_GraphicFilter
{
public:
    AM_View_StandardFilter(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "StandardFilter"; }
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    float alpha = 1.0f;
    float brightness = 0.0f;
    float contrast = 0.0f;
    float gamma = 1.0f;
    float noise = 0.0f;
    float gauss = 1.0f;
    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;
    int32_t colourBlendMode = 4; // "overlay"

protected:
    const char* logWord() const override { return "standard"; }
    void filterWork(AM_Context* target) override;
    const InitialValue* initialValues(int32_t& count) const override;
};

class AM_View_BumpFilter : public AM_View_GraphicFilter
{
public:
    AM_View_BumpFilter(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "BumpFilter"; }
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // Embosses the whole context in place from its alpha: light from the
    // upper left lays white over the lit slopes, black over the others.
    virtual void applyBump(AM_Context* context);

    float highLight = 1.0f;
    float shade = 1.0f;

protected:
    bool acceptsPaintedContext() const override { return false; }
    const char* logWord() const override { return "bump"; }
    void filterWork(AM_Context* target) override { applyBump(target); }
    const InitialValue* initialValues(int32_t& count) const override;
};

class AM_View_Shadow : public AM_View_GraphicFilter
{
public:
    AM_View_Shadow(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "Shadow"; }
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // The mask becomes the context's alpha, smeared along the direction (in
    // turns; 0 points down the rows, 0.25 along them).
    virtual void smearMask(AM_Context* context, float turns);
    // Four one-pole walks over the mask (rows forth and back, then columns);
    // each stores trunc(state × gain) while the state itself stays unscaled.
    virtual void blurMask(float coefficient, float gain);
    virtual void reservedFilterSlot3() {}
    virtual void reservedFilterSlot4() {}
    // Highlight, shade and drop shadow, each when its strength is above 0.
    virtual void paintShadow(AM_Context* context, const AM_Rect& region);

    const std::vector<uint8_t>& getMask() const { return mask; }
    int getMaskWidth() const { return maskWidth; }
    int getMaskHeight() const { return maskHeight; }

    float angle = 45.0f;
    float distance = 3.0f;
    float blur = 0.5f;
    float alpha = 0.8f;
    uint8_t inside = 0;
    uint8_t parentBounds = 1;
    float highLight = 0.0f;
    float shade = 0.0f;
    float depth = 0.0f;
    float softness = 0.0f;

protected:
    bool usesParentBounds() const override { return parentBounds != 0; }
    AM_Rect paintArea() const override;
    const char* logWord() const override { return nullptr; }
    void filterWork(AM_Context* target) override { paintShadow(target, getFilterArea()); }
    const InitialValue* initialValues(int32_t& count) const override;

private:
    void matchMask(int w, int h);
    void paintHighlight(AM_Context* context);
    void paintShade(AM_Context* context);
    void paintDropShadow(AM_Context* context);

    std::vector<uint8_t> mask;
    int maskWidth = 0;
    int maskHeight = 0;
};

class AM_View_PNoise : public AM_View_GraphicFilter
{
public:
    AM_View_PNoise(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "PNoise"; }
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // Two-dimensional gradient noise on a lattice of 256, 0 at whole
    // coordinates; the tables are built once per process.
    static double noise2(double x, double y);
    // The sum of n octaves: each adds noise2 / scale, the scale growing by
    // alpha and the point by beta; 0 for n below 1.
    static double perlinNoise2D(double x, double y, double alpha, double beta, int n);
    // Grey from the noise, scaled by each pixel's alpha.
    void paintNoise(AM_Context* context, float zoomX, float zoomY, float alphaStep, float betaStep,
                    int octaves);
    // The gradient's colours from the noise, scaled by each pixel's alpha.
    void paintNoiseGradient(AM_Context* context, float zoomX, float zoomY, float alphaStep,
                            float betaStep, int octaves, AM_Colour* gradient);

    // The octaves a paint sums, whatever the skin's line names.
    static constexpr int32_t kFewestOctaves = 1;
    static constexpr int32_t kMostOctaves = 9;
    int32_t octaves = 8;
    float alphaStep = 2.0f;
    float betaStep = 2.0f;
    float zoomX = 1.0f;
    float zoomY = 1.0f;
    uint8_t parentBounds = 1;

protected:
    bool usesParentBounds() const override { return parentBounds != 0; }
    bool acceptsPaintedContext() const override { return false; }
    const char* logWord() const override { return "perlin"; }
    void filterWork(AM_Context* target) override;

private:
    // The noise of every pixel normalised to 0..1 into `levels`; false for an
    // empty buffer.
    bool noiseLevels(AM_Context* context, float zoomX, float zoomY, float alphaStep, float betaStep,
                     int octaves);

    std::vector<float> levels;
};

namespace AM_ViewGraphicFilters
{
// The four filter types take their rows of the registry over.
void registerTypes(AM_View_ControlsRegistrar& registrar);

// Filters work on buffers of device pixels (a pane's holds them at the
// editor's scale), while their lengths are the skin's: these turn one into
// the other.
// The context's pixels per unit of the skin, 1 when its scale makes no
// sense.
float pixelsPerUnit(const AM_Context& context);
// A one-pole coefficient per unit of the skin as one per device pixel, so
// that the walk fades over the same length of the skin at every scale:
// the rest it leaves (1 − k) is spread over `scale` pixels. At scale 1 (or
// for a coefficient of 1 or more) it is the coefficient itself.
float perDevicePixel(float coefficient, float scale);
} // namespace AM_ViewGraphicFilters
