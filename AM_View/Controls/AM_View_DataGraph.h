// The data graph of the skin ("DataGraph"): live module data drawn from a
// data-block parameter as a scope trace, a spectrum with frequency and level
// labels, up to four horizontal curves (lines or filled bands) or a cloud of
// points. The connected data port decides which. The timer decides when to
// recompute the path into an off-screen image; the process-wide graph mode
// ("eco", "fast", "glow", "fire", "wind") decides whether old frames fade out
// as trails; an optional alpha-mask graphic limits the image, which the
// paint composites over the background, the grid and the labels.
//
// The blocks are read through the provider only when the timer renders;
// point storage is a fixed array inside the control, so a render never
// allocates (the off-screen and mask images are made once and on resizes).
//
// Thread: user interface, everything (the graph mode, its preference row
// and the log-rate counters are process-wide and shared by every editor,
// all on that one thread).
#pragma once

#include "AM_View/AM_FontControl.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class AM_AGG_Context;
class AM_Graphic;

class AM_View_DataGraph : public AM_FontControl
{
public:
    enum GraphType : int32_t
    {
        GraphType_NoGraph = 0,
        GraphType_HorizontalPath = 1,
        GraphType_ScopeMinMax = 2,
        GraphType_AnalyserSpectrum2048 = 3,
        GraphType_PointCloud = 4,
    };
    enum GraphMode : int32_t
    {
        kEco = 0,
        kFast = 1,
        kGlow = 2,
        kFire = 3,
        kWind = 4,
    };
    // Colour and graphic slots.
    enum ColourSlot : int32_t
    {
        kBackgroundColour = 0,
        kBorderColour = 1,
        kValueColour = 2,
        kValue2Colour = 3,
        kMarksColour = 4,
        kGridColour = 5,
        kValue3Colour = 6,
        kValue4Colour = 7,
    };
    enum GraphicSlot : int32_t
    {
        kBackgroundGraphic = 0,
        kAlphaMaskGraphic = 1,
    };
    // Ports.
    static constexpr int32_t kValuePort = 0;
    static constexpr int32_t kScopePort = 1;
    static constexpr int32_t kUpdatePort = 2;
    static constexpr int32_t kSpectrumPort = 3;
    static constexpr int32_t kBlurPort = 4;
    static constexpr int32_t kMeterOnPort = 5;
    static constexpr int32_t kPointsPort = 6;
    static constexpr int32_t kMeterOffPort = 7;
    static constexpr int32_t kFirstSourcePort = 8;
    static constexpr int32_t kSourcePorts = 4;
    static constexpr int32_t kWheelPort = 12;
    static constexpr int32_t kPortCount = 13;
    // The type word of a point block: a data block of sub-kind 7, (x, y)
    // float pairs.
    static constexpr uint32_t kPointBlockType = 0x704;
    // Storage of the path.
    static constexpr int32_t kMaxCurves = 4;
    static constexpr int32_t kMaxPoints = 16384;
    static constexpr int32_t kMaxLabels = 32;
    static constexpr int32_t kMaxColumns = 1024;
    static constexpr int32_t kLevelEntries = 256;
    // The block layouts the modules write.
    static constexpr int32_t kScopeBytes = 512;
    static constexpr int32_t kSpectrumBytes = 8200;
    static constexpr int32_t kSpectrumBins = 1024;
    static constexpr int32_t kCurveHeaderBytes = 160;
    // The value that marks an empty curve, and the x of the label sentinel.
    static constexpr float kEmptyCurve = -10000.0f;
    static constexpr int32_t kLabelSentinel = 100000;
    // Modes and their menu.
    static constexpr int32_t kModeCount = 5;
    static constexpr int32_t kModesWithoutScope = 3;
    static constexpr int32_t kFirstModeCommand = 50;
    // The preference the mode is kept in.
    static constexpr const char* kPreferenceSection = "DataGraph";
    static constexpr const char* kPreferenceKey = "Graph Mode";
    // The forced-redraw countdown restarts at this after each render and
    // never holds more than kMostCountdown.
    static constexpr int32_t kRedrawCountdown = 3;
    // "Poly Yoff" starts here, above its descriptor default of 1.
    static constexpr float kInitialPolyYoff = 1.2f;
    static constexpr int32_t kMostCountdown = 120;

    struct Curve
    {
        int32_t pointCount = 0;
        int32_t firstPoint = 0;
        float referenceY = -1.0f; // -1 for none
        char name[32] = {};
    };

    AM_View_DataGraph(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_DataGraph() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "DataGraph"; }

    // Port 3 takes only a block of exactly kSpectrumBytes; the data ports
    // set the graph type. A disconnection recomputes the type from the data
    // ports still connected.
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    const void* getPortValuePointer(int32_t i) override;
    void timer() override;
    // A press edits no parameter (it opens the mode menu, a preference):
    // it begins no host gesture of a bound selector and records no undo of
    // the live blocks, which change while the menu is up.
    bool pressEditsParameters(const AM_Point& /*point*/) const override { return false; }
    bool pressRecordsUndo() const override { return false; }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool canAcceptModSource(int32_t kind, const char* name, int32_t* index) override;
    void assignModSource(int32_t kind, const char* name, int32_t* index) override;
    void boundsChanged() override;
    void draw(AM_Context* context) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // The font's and the own properties' lines, "Poly Yoff" among them also
    // when it holds its descriptor default (reading it back would otherwise
    // give its initial value).
    void outputProperties(std::string* out) override;
    void collectPreferences(std::vector<const AM_PrefDefault*>& rows) override;
    bool listensToPreference(const char* key) override;
    void notifyPreferenceChanged(const char* key, const char* value) override;

    // The own operations, in their slot order.
    // Writes a source choice to one of the four source ports: the first
    // connected one that holds 0, else the next connected one round robin,
    // with an undo record of that port's parameter for the pending step.
    // A negative value does nothing.
    virtual void assignScopeSource(float value);
    // The path builders (AM_View_DataGraphPaths.cpp): each does nothing
    // unless the graph type is its own, and without its port's parameter
    // logs the assertion line and draws nothing.
    virtual void calcScopeMinMax();
    virtual void calcAnalyserSpectrum();
    virtual void calcHorizontalPath();
    virtual void calcPointCloud();
    virtual void calculatePath();
    // Recomputes the path and paints the off-screen image (nothing when
    // recompute is false).
    virtual void renderGraph(bool recompute);
    virtual void drawFilledPaths(AM_Context* context);
    virtual void drawPolylinePaths(AM_Context* context);
    virtual void drawLabels(AM_Context* context);
    virtual void readGraphModePreference();

    // One pixel of a trail mode's recolouring (glow, fire, wind): the new
    // blue, green, red and alpha bytes from the source pixel's, in the
    // product's colours or the other scheme.
    static void recolourPixel(uint8_t* pixel, const uint8_t* source, int32_t mode,
                              bool productScheme);
    // The process-wide graph mode and its names (six entries, the last
    // empty).
    static int32_t getGraphMode();
    static void setGraphMode(int32_t mode);
    static const AM_String32* getModeNames();

    GraphType getGraphType() const { return graphType; }
    int32_t getCurveCount() const { return curveCount; }
    const Curve& getCurve(int32_t k) const { return curves[static_cast<size_t>(k)]; }
    const AM_Point* getPoints() const { return points.data(); }
    int32_t getDrawMode() const { return drawMode; }
    int32_t getLabelCount() const { return labelCount; }
    int32_t getLabelX(int32_t j) const { return labelX[static_cast<size_t>(j)]; }
    float getLabelFrequency(int32_t j) const { return labelFrequency[static_cast<size_t>(j)]; }
    float getColumnLevel(int32_t x) const { return columnLevels[static_cast<size_t>(x)]; }
    float getLevelEntry(int32_t i) const { return levelTable[static_cast<size_t>(i)]; }
    int32_t getHighlightFirst() const { return highlightFirst; }
    int32_t getHighlightLast() const { return highlightLast; }
    float getHighestFrequency() const { return highestFrequency; }
    bool isDirty() const { return dirty != 0; }
    bool usesProductScheme() const { return productScheme != 0; }
    AM_AGG_Context* getImage() const { return image.get(); }
    // The number of renders that recomputed, for the timer's tests.
    uint32_t getRenderCount() const { return renderCount; }

private:
    // Frames the image in the colour "Border", inset by half a pixel, once
    // per render: a frame drawn again at each paint would deepen its
    // smoothed edges at scales between whole pixels.
    void frameTrace();
    // Whether the paint would show something other than what it showed
    // after the last render: the image differs from the copy (which then
    // follows it), or the paint draws labels the render placed.
    bool renderChangedPicture();
    bool isConnected(int32_t port) const;
    // The float value of a port's parameter as the provider holds it; 0
    // without one.
    float readValue(int32_t port);
    // The descriptor and current block of a port's data-block parameter;
    // null block when there is none. bytes: the descriptor's block size.
    const uint8_t* readBlock(int32_t port, const ParamInfo*& info, int32_t& bytes);
    void recomputeGraphType();
    void buildLevelTable();
    void pollMeter(int32_t port, float& position, bool& redraw);
    void runActivity(bool& redraw);
    void openModeMenu(const AM_Point& point);
    void selectMode(int32_t mode);
    // Logs the assertion text of a builder whose port has no parameter.
    void reportMissingParameter(int32_t line, const char* condition);
    // Builders' parts (AM_View_DataGraphPaths.cpp).
    int32_t appendSeparator(int32_t index);
    int32_t plainCurve(const float* values, int32_t n, int32_t first, int32_t room, bool highlight);
    int32_t bandCurve(const float* values, int32_t n, int32_t first, int32_t room);
    int32_t smoothedBandCurve(const float* values, int32_t n, int32_t first, int32_t room);
    void layOutFrequencyLabels(int32_t columns);
    void readSpectrum(const uint8_t* block, float* power, int32_t& transform, float& rate);
    void sweepSpectrum(const float* power, float startBin, float q, float binWidth,
                       int32_t columns);
    // Trail treatment and drawing of a render (AM_View_DataGraphPaths.cpp).
    void treatPreviousFrame();
    void recolourPixels(int32_t mode);
    void drawPixels();
    void applyAlphaMask();
    void drawLevelLabels(AM_Context* context, float baseline);
    void drawFrequencyLabels(AM_Context* context, float baseline);
    void drawCurveNames(AM_Context* context);
    void drawCurve(AM_Context* context, int32_t k, bool filled);
    bool paintCurveColour(AM_Context* context, int32_t k);

    GraphType graphType = GraphType_NoGraph;
    float minDb = -24.0f;
    float rangeDb = 48.0f;
    float lowestFrequency = 50.0f;
    float highestFrequency = 21000.0f;
    int32_t labelCount = 0;
    std::array<float, kMaxLabels> labelFrequency{};
    std::array<int32_t, kMaxLabels + 1> labelX{};
    float hexagonClip = 0.0f;
    int32_t redrawDivider = 0;
    float lastActivity = 0.111f;
    int32_t redrawsBeforeStandby = 5;
    int32_t remainingRedraws = 0;
    int32_t active = 0;
    int32_t forcedCountdown = 0;
    std::array<float, kLevelEntries> levelTable{};
    float graphLineWidth = 1.0f;
    float normalLineWidth = 1.0f;
    float thickLineWidth = 1.0f;
    float onPosition = 0.0f;
    float offPosition = 0.0f;
    std::array<float, kMaxColumns> columnLevels{};
    // Pixels per spectrum column: above 1 when the control is wider than the
    // kMaxColumns columns the levels are kept for, so that the curve and its
    // frequency labels still span the whole width.
    float columnPixels = 1.0f;
    int32_t productScheme = 0;
    int32_t curveCount = 1;
    std::array<Curve, kMaxCurves> curves{};
    int32_t labelPosition = 0;
    std::array<AM_Point, kMaxPoints> points{};
    // The outline a filled curve is reduced to before it is filled, so that
    // the path itself stays as computed.
    std::array<AM_Point, kMaxPoints> outline{};
    int32_t drawMode = 1;
    int32_t polygonLine = 0;
    float polyXoff = 0.0f;
    float polyYoff = kInitialPolyYoff;
    float averageFactor = 7.0f;
    float xResolution = 0.1f;
    int32_t highlightFirst = 0;
    int32_t highlightLast = 0;
    std::unique_ptr<AM_AGG_Context> image;
    // A copy of the image as the last invalidation after a render handed it
    // to the paint, with its size in pixels.
    std::vector<uint8_t> shownTrace;
    int32_t shownTraceWidth = 0;
    int32_t shownTraceHeight = 0;
    std::unique_ptr<AM_AGG_Context> maskImage;
    AM_Graphic* maskGraphic = nullptr;
    int32_t roundRobin = 0;
    std::unique_ptr<AM_String32[]> sourceNames;
    int32_t sourceNameCount = 0;
    uint8_t dirty = 1;
    // A builder found the block unusable and asks to keep the path of the
    // last render.
    uint8_t keepPreviousPath = 0;
    uint32_t renderCount = 0;
    float portPlaceholder = 0.0f;
};
