// The multi data graph of the skin ("MultiDataGraph"): several data series
// of a module's render data block plotted against linear or logarithmic
// axes, each in one of ten graph colours and one of five drawing styles.
// It shares the data graph's trail modes, mode names and menu, and its
// alpha mask, but keeps a graph mode and preference of its own, tints its
// trails with the colour "Blur" and can blur its background graphic.
//
// The block is read through the provider at each render and checked
// against its size (AM_View_MultiDataGraphBlock.h); mapped points go into a
// fixed array, so a render allocates nothing but the images it makes once.
//
// Thread: user interface, everything (the mode is process-wide).
#pragma once

#include "AM_View/AM_FontControl.h"
#include "AM_View/Controls/AM_View_MultiDataGraphBlock.h"

#include <array>
#include <cstdint>
#include <memory>

class AM_AGG_Context;
class AM_Graphic;

class AM_View_MultiDataGraph : public AM_FontControl
{
public:
    static constexpr int32_t kRenderDataPort = 0;
    static constexpr int32_t kRenderConfigPort = 1;
    static constexpr int32_t kUpdatePort = 2;
    static constexpr int32_t kBlurPort = 3;
    static constexpr int32_t kPortCount = 4;
    enum ColourSlot : int32_t
    {
        kGraphColour0 = 0, // to kGraphColour0 + 9
        kBackgroundColour = 10,
        kBorderColour = 11,
        kMarksColour = 12,
        kGridColour = 13,
        kBlurColour = 14,
    };
    static constexpr int32_t kColourCount = 15;
    enum GraphicSlot : int32_t
    {
        kBackgroundGraphic = 0,
        kAlphaMaskGraphic = 1,
    };
    enum Style : uint32_t
    {
        kPolyline = 0,
        kClosedPolyline = 1,
        kFilled = 2,
        kStems = 3,
        kBars = 4,
    };
    // Points one series may bring; the rest of a longer series is not drawn.
    static constexpr int32_t kMaxPoints = 16384;
    static constexpr float kLogGuard = 1.0e-13f;
    static constexpr float kMargin = 2.0f;
    static constexpr int32_t kFirstModeCommand = 50;
    static constexpr const char* kPreferenceSection = "MultiDataGraph";
    static constexpr const char* kPreferenceKey = "Graph Mode";

    AM_View_MultiDataGraph(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_MultiDataGraph() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "MultiDataGraph"; }

    void timer() override;
    void boundsChanged() override;
    // A press edits no parameter (it opens the mode menu, a preference):
    // it begins no host gesture of the blur parameter and records no undo
    // of the live render data, which changes while the menu is up.
    bool pressEditsParameters(const AM_Point& /*point*/) const override { return false; }
    bool pressRecordsUndo() const override { return false; }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void draw(AM_Context* context) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    void collectPreferences(std::vector<const AM_PrefDefault*>& rows) override;
    bool listensToPreference(const char* key) override;
    void notifyPreferenceChanged(const char* key, const char* value) override;

    // The own operations, in their slot order.
    // Maps one series to pixels (control-local) into out (room for
    // kMaxPoints); answers the count. Points that do not map to finite
    // pixels are left out; a series whose axis range is empty maps nothing.
    virtual int32_t mapSeriesPoints(const AM_MultiGraphSeries& series, AM_Point* out);
    virtual void renderMultiGraph();
    virtual void composeBackground(AM_Context* target);
    virtual void reserved() {}
    // Draws the enabled series onto the target; false when nothing was
    // redrawn (no block, or neither its change counter nor the graph's look
    // changed).
    virtual bool drawSeries(AM_Context* target);

    // One pixel of the glow, fire and wind trails: each colour channel
    // becomes min(c * t, a * tAlpha) and alpha a * tAlpha, saturated at 255
    // (pixel bytes blue, green, red, alpha; tint red, green, blue, alpha).
    static void tintPixel(uint8_t* pixel, const uint8_t* source, const float tint[4]);
    static int32_t getGraphMode();
    static void setGraphMode(int32_t mode);

    // The axes of the next render: the configuration port, else the block's
    // embedded configuration when valid, else 0..1 linear.
    AM_MultiGraphAxes currentAxes();
    AM_AGG_Context* getImage() const { return image.get(); }
    uint32_t getSeriesDrawCount() const { return seriesDrawn; }
    uint32_t getRenderCount() const { return renders; }

private:
    // A port's data block and its size (the descriptor's); null without.
    const uint8_t* readBlock(int32_t port, size_t& bytes);
    float readValue(int32_t port);
    bool isConnected(int32_t port) const;
    void readGraphModePreference();
    void treatPreviousFrame();
    void tintPixels(int32_t mode);
    void applyAlphaMask();
    void drawOneSeries(AM_Context* target, const AM_MultiGraphSeries& series);
    // What the picture is drawn with: the axes, the colours of the slots a
    // series may name and of the border, the line width and the alpha mask.
    struct Look
    {
        AM_MultiGraphAxes axes;
        std::array<uint32_t, kBorderColour + 1> colours{};
        float lineWidth = 0.0f;
        const AM_Graphic* mask = nullptr;
        bool operator==(const Look&) const = default;
    };
    Look currentLook();
    // Whether the block carries the change counter drawn last and the graph
    // has the look it was drawn with.
    bool counterHeld(const AM_MultiGraphReader& reader);
    void openModeMenu(const AM_Point& point);
    AM_AGG_Context* makeImage(float w, float h);
    // The background graphic's image at the graphic's own size times the
    // scale; left as it is when it has that size already.
    void fitBackgroundImage(AM_Graphic& graphic, float scale);

    float normalLineWidth = 1.0f;
    float thickLineWidth = 1.0f;
    int32_t tickCounter = 0;
    int32_t tickReload = 1;
    int32_t redrawDivider = 0;
    uint32_t lastCounter = 0;
    uint8_t lastCounterPresent = 0;
    // Nothing drawn into the image at its size, or from this block, yet:
    // the next render draws, whatever the block's change counter.
    uint8_t drawnOnce = 0;
    Look drawnLook;
    // The "Border" is in the image: framed since the image last changed.
    uint8_t borderFramed = 0;
    std::unique_ptr<AM_AGG_Context> image;
    std::unique_ptr<AM_AGG_Context> backgroundLayer;
    std::unique_ptr<AM_AGG_Context> backgroundImage;
    std::unique_ptr<AM_AGG_Context> maskImage;
    AM_Graphic* maskGraphic = nullptr;
    const uint8_t* block = nullptr;
    size_t blockBytes = 0;
    std::array<AM_Point, kMaxPoints> mapped{};
    uint32_t seriesDrawn = 0;
    uint32_t renders = 0;
};
