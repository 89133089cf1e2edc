// The generic EQ view of the skin ("GenericEQ_View"): an equaliser of up to
// eight bands whose kinds follow the equaliser's mode. The layout of each
// mode comes from the display name the module gives the mode's value; the
// view draws a filled curve per band with their sum, the module's meter
// curve, numbered round handles and the output-gain triangle, all scaled
// from a reference size of 221 x 117.
//
// Thread: user interface, everything (the clipboard is process-wide and
// unguarded).
#pragma once

#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_PortGestures.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace AM_Menu
{
class Menu;
}

// The band kind codes of a layout.
namespace AM_EQBandType
{
constexpr uint32_t kPeak = 0;
constexpr uint32_t kBandPass = 1;
constexpr uint32_t kLowShelf = 2;
constexpr uint32_t kLowPass = 3;
constexpr uint32_t kHighShelf = 4;
constexpr uint32_t kHighPass = 5;
} // namespace AM_EQBandType

// The band kinds of one EQ mode (the mode's value as id).
class FilterConfiguration
{
public:
    FilterConfiguration(uint32_t configurationId, std::vector<uint32_t> types)
        : id(configurationId), bandTypes(std::move(types))
    {
    }
    virtual ~FilterConfiguration() = default;

    uint32_t getId() const { return id; }
    const std::vector<uint32_t>& getBandTypes() const { return bandTypes; }
    uint32_t getBandCount() const { return static_cast<uint32_t>(bandTypes.size()); }

    // The layout of a known mode name (exact, case-sensitive), or an empty
    // list for any other name.
    static std::vector<uint32_t> layoutForName(const char* modeName);

private:
    uint32_t id;
    std::vector<uint32_t> bandTypes;
};

class AM_View_GenericEQ_View : public AM_FontControl
{
public:
    static constexpr int32_t kBands = 8;
    static constexpr int32_t kEditPorts = 3 * kBands + 1; // 0..24
    static constexpr int32_t kModePort = 2 * kEditPorts;  // 50
    static constexpr int32_t kPortCount = kModePort + 1;
    static constexpr float kReferenceWidth = 221.0f;
    static constexpr float kReferenceHeight = 117.0f;
    static constexpr int32_t kResolution = 101;
    static constexpr int32_t kNoSelection = -1;
    // The most values of an EQ Mode parameter the view reads names for.
    static constexpr int32_t kMaxModes = 128;

    AM_View_GenericEQ_View(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "GenericEQ_View"; }
    void setParameterValue(int32_t i, const void* value) override;
    const void* getPortValuePointer(int32_t i) override;
    // The engine pushes no meter values to the editor: each tick reads the
    // meter ports' parameters and takes the values that changed.
    void timer() override;
    void draw(AM_Context* context) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // The base would hold a gesture with the host on all 51 ports for the
    // press; a handle moves one or two of them, and the press holds the
    // gestures of those itself (mouseDown to mouseUp), so that a host
    // writing the automation of touched parameters leaves the others alone.
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    // A band's handle names its frequency, the gain box the output gain;
    // a press beside them names none.
    int32_t portAtPoint(const AM_Point& point) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    // Several bands and no one value to type into: the arrow keys pass the
    // view by, and keys typed while it has the focus change nothing (typed
    // entry would set the first port, the first band's frequency, whichever
    // band was clicked).
    bool keysEditFirstPort() const override { return false; }
    bool buildContextMenu(const AM_Point& point, bool open) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    void outputProperties(std::string* out) override;

    // The band shapes: each changes the y of n points spaced 2 units apart;
    // centre is read as a point index, gain is in units (twice the band's
    // gain), q on 0..100. Scaled by the view's sx and sy.
    virtual void addPeakShape(AM_Point* points, int32_t n, float centre, float gain, float q);
    virtual void addLowShelfShape(AM_Point* points, int32_t n, float centre, float gain, float q);
    virtual void addHighShelfShape(AM_Point* points, int32_t n, float centre, float gain, float q);
    virtual void addLowPassShape(AM_Point* points, int32_t n, float centre, float gain, float q);
    virtual void addHighPassShape(AM_Point* points, int32_t n, float centre, float gain, float q);
    virtual void addBandPassShape(AM_Point* points, int32_t n, float centre, float gain, float q);
    // The shape of the band type; any other type changes nothing.
    virtual void addBandShape(AM_Point* points, int32_t n, float centre, float gain, float q,
                              uint32_t bandType);
    // Takes the layout of the mode (the last configuration of that id, else
    // the six-band fallback); nothing before the configurations are loaded
    // or when the mode is the current one.
    virtual void setEQMode(int32_t mode);

    // Adds the configuration of a known mode name under the id; logs and
    // adds nothing for an unknown one.
    void addFilterConfigurationForName(uint32_t id, const char* modeName);

    float getSx() const { return bounds.w / kReferenceWidth; }
    float getSy() const { return bounds.h / kReferenceHeight; }
    int32_t getCurrentMode() const { return currentMode; }
    int32_t getBandCount() const { return bandCount; }
    uint32_t getBandType(int32_t band) const { return bandTypes[static_cast<size_t>(band)]; }
    int32_t getSelection() const { return selection; }
    bool configurationsLoaded() const { return loaded != 0; }
    size_t getConfigurationCount() const { return configurations.size(); }
    float getStoredValue(int32_t port) const;
    // The curve buffer of the last draw: the base line plus every band.
    const std::vector<AM_Point>& getSumCurve() const { return curve; }
    // The hit box of band b, and the output-gain box.
    AM_Rect bandHitBox(int32_t band) const;
    AM_Rect gainHitBox() const;
    // The process-wide clipboard of 25 values.
    static float* clipboard();

private:
    float* value(int32_t port) { return &values[static_cast<size_t>(port)]; }
    float x0() const { return bounds.x + 10.0f * getSx(); }
    float editBaseline() const;
    void loadConfigurations();
    void useFallbackLayout();
    void ensureBuffers();
    void drawBand(AM_Context* context, int32_t band);
    void drawBandHandle(AM_Context* context, int32_t band);
    void drawGainHandle(AM_Context* context);
    int32_t hitBand(const AM_Point& point) const;
    void buildMenu(AM_Menu::Menu& menu);
    void change(int32_t port, float v);
    void dragStep(const AM_Point& point);
    int32_t readModeNames(std::vector<std::string>& names);

    std::array<float, size_t{2} * kEditPorts> values{};
    std::array<uint32_t, kBands> bandTypes{};
    int32_t bandCount = 0;
    int32_t currentMode = -1;
    std::vector<std::unique_ptr<FilterConfiguration>> configurations;
    uint8_t loaded = 0;
    // The last mode value that arrived on the mode port, applied once the
    // configurations are loaded.
    uint8_t modeReceived = 0;
    int32_t receivedMode = 0;
    int32_t selection = kNoSelection;
    uint8_t qDrag = 0;
    // The gestures of the ports the running press drags.
    AM_PortGestures gestures;
    AM_Point anchor;
    float lastY = 0.0f;
    std::array<float, kBands> handleW{};
    std::array<float, kBands> handleH{};
    std::vector<AM_Point> curve;
    std::vector<AM_Point> bandPoints;
    // Properties.
    float meterLineWidth = 1.0f;
    float neutralLineWidth = 0.1f;
    float handleSize = 10.0f;
    float bandOutlineWidth = 0.1f;
    float handleInactiveAlpha = 0.5f;
    float bandOutlineAlpha = 0.5f;
    float handleHighlightAlpha = 0.1f;
    uint8_t bandOutlineCompleteEQ = 0;
};
