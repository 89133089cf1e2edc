// The MIDI-learn overlay of the skin ("MidiLearnPane"): a pane laid over the
// editor that dims what lies beneath it, draws on every learnable control
// its MIDI-learn state, and turns clicks into learn commands: a click
// selects a control's parameters for learning (the engine then assigns the
// next controller it receives), a double click unlearns them. Presses on
// racks and on layer selectors that allow it pass through, so that racks
// scroll and layers switch during MIDI learn. The overlay follows the
// editors' working copy of the MIDI assignment map through the map-change
// message and by polling the map's version.
//
// What is being learnt is held by the view manager (startMidiLearn,
// addMidiLearnParameter, unlearnMidiController, stopMidiLearn).
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_View_Pane.h"

#include <cstdint>
#include <vector>

class AM_Colour;
class AM_Context;

// What other controls may ask of the overlay.
class AM_View_IMidiLearnPane
{
public:
    virtual ~AM_View_IMidiLearnPane() = default;
    virtual void setClickThrough(bool on) = 0;
    virtual bool getClickThrough() const = 0;
    virtual AM_ViewControl* getControlInPoint(const AM_Point& point, bool relative,
                                              AM_ViewControl* best) = 0;
    virtual uint32_t getZLayer() const = 0;
};

class AM_View_MidiLearnPane : public AM_View_Pane, public AM_View_IMidiLearnPane
{
public:
    // Timer calls of refreshing after a pass-through, a drag or a wheel, and
    // after the engine's assignment-change message.
    static constexpr int32_t kRefreshAfterInput = 30;
    static constexpr int32_t kRefreshAfterMessage = 5;
    // The map version is polled, and the covered controls collected again,
    // on every 25th timer call.
    static constexpr uint32_t kPollInterval = 25;

    AM_View_MidiLearnPane(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_MidiLearnPane() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "MidiLearnPane"; }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    void timer() override;
    void draw(AM_Context* context) override;
    void showForLayer(bool show, uint32_t layerBits, bool siblings) override;
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    void receiveCom(const char* subject, const char* body) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // The pane's lines, and clickThroughAlpha whenever it is not the value
    // the overlay starts at (its property's default included).
    void outputProperties(std::string* out) override;

    // ------------------------------------------------ the interface
    void setClickThrough(bool on) override { clickThrough = on ? 1 : 0; }
    bool getClickThrough() const override { return clickThrough != 0; }
    AM_ViewControl* getControlInPoint(const AM_Point& point, bool relative,
                                      AM_ViewControl* best) override
    {
        return AM_View_Pane::getControlInPoint(point, relative, best);
    }
    uint32_t getZLayer() const override { return AM_View_Pane::getZLayer(); }

    // The control under the point, looking through the overlay.
    AM_ViewControl* controlUnder(const AM_Point& point);
    // Rebuilds the list of the controls under the overlay.
    void collectCoveredControls();
    const std::vector<AM_ViewControl*>& getCoveredControls() const { return coveredControls; }
    int32_t getRefreshTicks() const { return refreshTicks; }
    int32_t getMapVersionSeen() const { return mapVersionSeen; }
    uint32_t getPollCounter() const { return pollCounter; }
    AM_ViewControl* getClickThroughTarget() const { return clickThroughTarget; }
    float getClickThroughAlpha() const { return clickThroughAlpha; }
    void setClickThroughAlpha(float alpha) { clickThroughAlpha = alpha; }
    // The cached background layer and its mask; null until drawn.
    AM_Context* getLayerContext() const { return layerContext; }
    AM_Context* getMaskContext() const { return maskContext; }
    // Whether MIDI learn takes the control's parameters; a control link
    // answers by its property.
    static bool isLearnable(const AM_ViewControl* control);
    static bool passesClicksThrough(const AM_ViewControl* control);

private:
    void learn(AM_ViewControl* control, const AM_Point& point);
    void reload();
    void rebuildLayer();
    void drawIndicators(AM_Context* context);

    std::vector<AM_ViewControl*> coveredControls;
    int32_t mapVersionSeen = -1;
    uint32_t pollCounter = 0;
    int32_t refreshTicks = 0;
    AM_ViewControl* clickThroughTarget = nullptr;
    static constexpr float kInitialClickThroughAlpha = 0.5f;
    float clickThroughAlpha = kInitialClickThroughAlpha;
    AM_Context* maskContext = nullptr;  // owned
    AM_Context* layerContext = nullptr; // owned
    int32_t cachedArea = 0;
    float cachedAlpha = 0.0f;
    bool layerDirty = true;
    AM_Colour* maskColour = nullptr; // owned
    AM_View_OverlayState overlays;
};
