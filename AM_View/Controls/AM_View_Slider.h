// The linear fader of the skin ("Slider") and the box of sixteen faders
// ("FaderBox16"). The slider edits one parameter along a vertical or
// horizontal travel: absolutely, relatively with a round step per pixel, in
// hundredths, or as a click-to-step switch for integer parameters (the
// "Iterative Mode" preference); it can show a "Feedback" parameter, snap to
// the points a module supplies, and select the layer of up to eight attached
// panes with its value. As a modulation client it shows the depth of the
// modulation assigned to it. The fader box shows sixteen parameters side by
// side with one fader highlighted by its "Hilite Step" parameter.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_ModClient.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <array>
#include <cstdint>
#include <memory>

class AM_Context;

// The panes whose layer a slider selects: the value's position in its range
// picks the layer, up to the fewest layers of the attached panes.
struct LayerSelectionExtension
{
    static constexpr int32_t kPanes = 8;
    // An index 1 to 7 with slot 0 taken puts the pane there (no recount).
    // Otherwise: null empties every slot, a pane already attached is
    // removed, a new one takes the first free slot (none: false).
    bool setPane(AM_ViewControl* pane, int32_t index);
    // Clears every slot that holds the pane (one that goes) and recounts.
    void forget(const AM_Object* pane);
    void update();
    void applyLayer();

    std::array<AM_ViewControl*, kPanes> panes = {};
    int32_t maxLayer = 0;
    int32_t currentLayer = 0;
};

class AM_View_Slider : public AM_View_ModClient
{
public:
    static constexpr int32_t kValuePort = 0;
    static constexpr int32_t kFeedbackPort = 1;
    static constexpr int32_t kSnappingPort = 2;
    static constexpr size_t kSnapPoints = 16;
    enum IterativeMode : uint32_t
    {
        kIterativeOff = 0,
        kOnlyButtons = 1,
        kAll = 2,
    };
    // A snap point of the "Snapping" data block: 24 bytes.
    struct SnapPoint
    {
        float position;
        char name[12];
        uint8_t unused[8];
    };
    static_assert(sizeof(SnapPoint) == 24);

    AM_View_Slider(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Slider"; }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    const void* getPortValuePointer(int32_t i) override;
    void setParameterValue(int32_t i, const void* value) override;
    void changeParameterValue(int32_t i, const float* value) override;
    // A stepped slider's value text is its own (postHint) for every change
    // the header follows (the host's, an undo step's), as for its own step.
    void updateValueString(int32_t i, const void* value) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    // Typed keys stay within the travel (a driving control's may be
    // narrower than the parameter's range).
    int32_t keyPort(float& minimum, float& maximum) override;
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    void outputControl(std::string* out) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    bool isMidiLearnable() const override { return true; }
    void paintModulationDepth(AM_Context* context, float depth, AM_Colour* colourA,
                              AM_Colour* colourB) override;
    void collectPreferences(std::vector<const AM_PrefDefault*>& rows) override;
    bool listensToPreference(const char* key) override;
    void notifyPreferenceChanged(const char* key, const char* value) override;

    float valueFromPoint(const AM_Point& point) const;
    float getNormalizedValue() const;
    float getPixelStep() const;
    void updateHandleRect();
    bool isInHandle(const AM_Point& point);
    bool isIterative() const;
    float snapValue(float v) const;
    // Copies direction, order and the attached panes into another slider;
    // a pane copied together with it is its copy, made before it or later
    // (kControlCloned).
    void cloned(AM_ViewControl* copy) override;

    float getSliderValue() const { return value; }
    // Another control sets the travel of the slider before it sends a value
    // (editors that drive sliders bound to no parameter).
    void setTravel(float minimum, float maximum, float defaultV, float step)
    {
        minValue = minimum;
        maxValue = maximum;
        defaultValue = defaultV;
        valueStep = step;
    }
    float getMinimum() const { return minValue; }
    float getMaximum() const { return maxValue; }
    float getDefault() const { return defaultValue; }
    float getStep() const { return valueStep; }
    const AM_Rect& getHandleRect() const { return handleRect; }
    bool isVertical() const { return vertical != 0; }
    void setVertical(bool on) { vertical = on ? 1 : 0; }
    void setUpsideDown(bool on) { upsideDown = on ? 1 : 0; }
    void setIterativeMode(uint32_t mode) { iterativeMode = mode; }
    void setEnableRelative(bool on) { enableRelative = on ? 1 : 0; }
    void setWantRTZ(bool on) { wantRTZ = on ? 1 : 0; }
    bool isRelativeDrag() const { return relativeDrag != 0; }
    bool isStraightValue() const { return straightValue != 0; }
    bool isFineDrag() const { return fineDrag != 0; }
    size_t getSnapPointCount() const { return snapPointCount; }
    const SnapPoint& getSnapPoint(size_t i) const { return snapPoints[i]; }
    LayerSelectionExtension& getLayerSelection() { return layerSelection; }
    const char* valueText(int32_t index) const;

private:
    // Takes made, a control the clone has just made, for each pane this
    // copy's original names when made is its copy made together with this
    // copy (takeCopyFor).
    void takeCopiesOfPanes(AM_ViewControl& made);
    struct Travel
    {
        float coordinate;
        float origin;
        float length;
        float handle;
    };
    Travel travelOf(const AM_Point& point) const;
    void readSnapPoints();
    void postHint();
    void sendValue(float v);
    bool openContextMenu(const AM_Point& point, uint32_t modifiers);
    void drawValueBar(AM_Context* context);

    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    float valueStep = 0.0f; // set by a driving control; 0 for none
    float value = 0.0f;
    float feedbackValue = 0.0f;
    float dragStartValue = 0.0f;
    float dragStartX = 0.0f;
    float dragStartY = 0.0f;
    uint8_t feedbackIsValue = 0;
    uint8_t wantRTZ = 0;
    uint8_t vertical = 1;
    uint8_t upsideDown = 0;
    uint8_t fineDrag = 0;
    uint8_t enableRelative = 1;
    uint8_t relativeDrag = 0;
    uint8_t stepped = 0;
    uint8_t straightValue = 0;
    uint32_t iterativeMode = kIterativeOff;
    float handleExtent = 0.0f;
    AM_Rect handleRect;
    float leftInset = 0.0f;
    float topInset = 0.0f;
    float rightInset = 0.0f;
    float bottomInset = 0.0f;
    std::unique_ptr<AM_String32[]> valueTexts;
    int32_t valueTextCount = 0;
    LayerSelectionExtension layerSelection;
    std::array<SnapPoint, kSnapPoints> snapPoints = {};
    size_t snapPointCount = 0;
    uint8_t snapping = 0;
};

class AM_View_FaderBox : public AM_ViewControl
{
public:
    static constexpr int32_t kFaders = 16;
    static constexpr int32_t kHilitePort = 0;

    AM_View_FaderBox(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "FaderBox16"; }
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    // Port n (1 to 16) answers fader n-1's value, port 0 the Hilite Step's.
    const void* getPortValuePointer(int32_t i) override;
    void setParameterValue(int32_t i, const void* value) override;
    // The Hilite Step on port 0 is only shown: keys typed at the box leave
    // it alone (the faders are edited by presses).
    bool keysEditFirstPort() const override { return false; }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    // A copy made in the skin editor keeps the direction.
    void cloned(AM_ViewControl* copy) override;
    void outputControl(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;

    // The fader under the point, -1 between cells or outside.
    int32_t faderAt(const AM_Point& point, float& t) const;
    int32_t getHiliteIndex() const { return hiliteIndex; }
    float getFaderValue(int32_t i) const { return values[static_cast<size_t>(i)]; }
    bool isVertical() const { return vertical != 0; }

private:
    struct Cell
    {
        float start;
        float size;
    };
    Cell cellOf(int32_t i) const;

    int32_t faderCount = kFaders;
    std::array<float, kFaders> minValues = {};
    std::array<float, kFaders> maxValues = {};
    std::array<float, kFaders> defaultValues = {};
    std::array<float, kFaders> values = {};
    uint8_t vertical = 1;
    int32_t hiliteIndex = -1;
};

// "direction" lines: the slider's and the fader box's.
void appendDirectionLine(std::string* out, const char* controlName, bool vertical);
