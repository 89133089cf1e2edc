// The multi-stage envelope editor of the skin ("MultiStage"): eight
// envelopes on sixteen ports (a 560-byte envelope block and a play-position
// meter each), one of them current and editable, the other active ones
// drawn shaded behind it. Points are dragged, inserted and removed, segments
// bent, the loop handles moved, the time window zoomed and scrolled; a menu
// runs whole-envelope operations. Every edit sends the current envelope's
// whole block back through changeParameterValue.
//
// Thread: user interface, every entry point.
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_MSEGEnvelope.h"

#include <cstdint>

class AM_View_MultiStage : public AM_ViewControl
{
public:
    static constexpr int32_t kEnvelopes = 8;
    static constexpr int32_t kPorts = 16;
    // A point is hit below this squared pixel distance.
    static constexpr float kPointHit = 59.0f;

    enum Gesture : int32_t
    {
        kIdle = 0,
        kMovePoint = 1,
        kZoomScroll = 2,
        kBendSegment = 3,
        kPaintLevels = 4,
        kRemovePoints = 5,
        kMoveLoopStart = 6,
        kMoveLoopEnd = 7,
    };
    // The menu commands, carried as n * 65536 + 5.
    enum Command : int32_t
    {
        kCopy = 1,
        kPaste = 2,
        kHalfSize = 10,
        kDoubleSize = 11,
        kUpsideDown = 12,
        kUnitSnap = 20,
        kValueSnap = 21,
        kQuantise = 22,
        kUnitSpacing = 23,
        kEvenSpacing = 24,
        kPointer = 25,
        kRemovePoint = 30,
        kLoopStart = 31,
        kLoopEnd = 32,
    };

    AM_View_MultiStage(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_MultiStage() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    const char* getTypeName() const override { return "MultiStage"; }
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    // The base would hold a gesture with the host on all sixteen ports for
    // the press, the envelopes not shown and the play positions among them;
    // a press edits the current envelope only and holds the gesture of its
    // port itself (mouseDown to mouseUp), so that a host writing the
    // automation of touched parameters leaves the other envelopes alone.
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    // The wheel does nothing here and is not passed on.
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void draw(AM_Context* context) override;
    void showForLayer(bool show, uint32_t layerBits, bool siblings) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // Applies the running gesture at the position; with send false only the
    // local copy changes.
    virtual void trackMouse(const AM_Point& point, bool send);

    // The envelope index of an envelope port, -1 for any other port.
    static int32_t getMSEGFromPort(int32_t port);
    static int32_t envelopePort(int32_t k);
    static int32_t phasePort(int32_t k);

    // The plot: the bounds inset by 5 left and right, 12 at the top and 16
    // at the bottom.
    AM_Rect plotRect() const;
    float timeToX(float t) const;
    float xToTime(float x) const;
    float levelToY(float l) const;
    float yToLevel(float y) const;
    // The shown window from the requested span and offset, whole units on
    // whole pixels.
    void applyWindow();
    void setRequestedWindow(float span, float offset);

    const MSEGEnvelope& getEnvelope(int32_t k) const { return envelopes[k]; }
    int32_t getCurrentEnvelope() const { return currentEnvelope; }
    int32_t isEnvelopeActive(int32_t k) const { return envelopeActive[k]; }
    float getViewSpan() const { return viewSpan; }
    float getViewOffset() const { return viewOffset; }
    float getRequestedSpan() const { return requestedSpan; }
    float getRequestedOffset() const { return requestedOffset; }
    int32_t getDragMode() const { return settings.dragMode; }
    float getUnitSnap() const { return settings.unitSnap; }
    float getValueSnap() const { return settings.valueSnap; }
    int32_t getPointerMode() const { return pointerMode; }
    float getLastPhase() const { return lastPhase; }
    int32_t getGesture() const { return gesture; }
    int32_t getSelectedPoint() const { return selectedPoint; }
    int32_t getSelectedSegment() const { return selectedSegment; }
    int32_t getLayerOffset() const { return layerOffset; }
    const AM_Rect& getIconRect(int32_t k) const { return iconRects[k]; }

private:
    MSEGEnvelope& current() { return envelopes[currentEnvelope]; }
    bool portConnected(int32_t port);
    void readSettings();
    // Rebuilds the current envelope's flags from the settings, then sends.
    void writeSettings();
    void sendEnvelope();
    int32_t pointAt(const AM_Point& point, float* distance = nullptr) const;
    int32_t segmentAt(const AM_Point& point) const;
    bool pressIcon(const AM_Point& point);
    bool pressLoopHandle(const AM_Point& point);
    void pressPoint(int32_t k, const AM_Point& point, uint32_t modifiers);
    void pressSegment(int32_t k, uint32_t modifiers);
    void straighten(bool all);
    void movePoint(const AM_Point& point, bool send);
    void zoomScroll(const AM_Point& point, bool send);
    void bendSegment(float dx, float dy, bool send);
    void paintLevel(const AM_Point& point, bool send);
    void moveLoop(bool start, float dx, float x, bool send);
    void openEnvelopeMenu(const AM_Point& point);
    void openPointMenu(const AM_Point& point, int32_t k);
    bool runCommand(int32_t n, uint64_t data);
    void updateIconRects();
    // The drawing steps.
    void drawStrip(AM_Context* context);
    void drawPhase(AM_Context* context);
    void drawFill(AM_Context* context);
    void drawGrid(AM_Context* context);
    void drawEnvelope(AM_Context* context, int32_t k, AM_Colour* colour, AM_Colour* selected);
    void drawDots(AM_Context* context);
    void drawIcons(AM_Context* context, bool chosen);

    MSEGEnvelope envelopes[kEnvelopes];
    int32_t envelopeActive[kEnvelopes] = {};
    int32_t currentEnvelope = 0;
    int32_t layerOffset = 0;
    float viewSpan = 16.0f;
    float viewOffset = 0.0f;
    float requestedSpan = 16.0f;
    float requestedOffset = 0.0f;
    MSEGSettings settings{1, 0.0f, 0.0f};
    int32_t pointerMode = 1;
    float lastPhase = -1.0f;

    int32_t gesture = kIdle;
    int32_t selectedPoint = -1;
    int32_t selectedSegment = -1;
    int32_t menuPoint = -1;
    AM_Point grabOffset;
    AM_Point lastPosition;
    AM_Point lastDragPosition;
    bool shiftAtPress = false;
    bool ctrlAtPress = false;
    float accumulatedS = 0.0f;
    float accumulatedBend = 0.0f;
    bool curveChanged = false;
    // The gesture of the envelope port a press edits.
    AM_PortGestures gestures;

    float lineWidth = 1.0f;
    float dotSize = 5.0f;
    int32_t dotShape = 0;
    float iconOffAlpha = 100.0f;
    AM_Rect iconRects[3];
};
