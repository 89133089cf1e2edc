// The range slider of the skin ("RangeSlider"): an interval edited with two
// handles on one travel. As a plain control its ends are the "Min Value"
// and "Max Value" parameters, optionally published as "Zoom" and "Scroll";
// as a view range controller it drives up to eight client views
// (iRangeSliderClient), which tell it the extent of their content and the
// smallest width they can show.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_ClientSlots.h"

#include <cstdint>
#include <functional>

class AM_View_RangeSlider;

// Mixed into a view that a range slider drives.
class iRangeSliderClient
{
public:
    // Detaches the client from its slider.
    virtual ~iRangeSliderClient();
    // A value query the slider does not use; clients define its meaning.
    virtual float getRangeValue(int32_t which)
    {
        (void)which;
        return 0.0f;
    }
    // The end of the client's content range (it starts at 0).
    virtual float getExtent() = 0;
    // The smallest visible width the client allows.
    virtual float getMinimumWidth() = 0;
    virtual void setVisibleRange(float minimum, float maximum) = 0;

    // The slider the client is attached to, or null.
    AM_View_RangeSlider* slider = nullptr;
};

class AM_View_RangeSlider : public AM_ViewControl
{
public:
    static constexpr int32_t kClientSlots =
        AM_View_ClientSlots<iRangeSliderClient, AM_View_RangeSlider>::kSlots;
    enum HitZone : int32_t
    {
        kInterval = 0,
        kMinHandle = 1,
        kMaxHandle = 2,
        kOutside = 3,
    };
    enum Port : int32_t
    {
        kMinPort = 0,
        kMaxPort = 1,
        kZoomPort = 2,
        kScrollPort = 3,
    };
    // Part of the interval width an automatic slide moves per tick.
    static constexpr float kSlidePerTick = 0.16f;

    AM_View_RangeSlider(AM_ViewMan* viewMan, const AM_Rect& rect);
    // Tells every attached client that the slider goes.
    ~AM_View_RangeSlider() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "RangeSlider"; }
    // With both ends bound and no client attached, the whole range is that
    // of the two parameters.
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    // A bound end's value, whoever set it (the host, an undo step), is the
    // interval's end too, so that the zoom and scroll a later drag sends are
    // those of the interval shown.
    void setParameterValue(int32_t i, const void* value) override;
    // The skin editor's copy takes the copies of the clients copied
    // together with it, made before it or later (kControlCloned).
    void cloned(AM_ViewControl* copy) override;
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    // The maximum's handle names the maximum; the rest of the slider (the
    // minimum's handle, the interval, the travel beside them) the minimum.
    int32_t portAtPoint(const AM_Point& point) override;
    // A press moves the ends its zone takes, and the zoom and scroll that
    // follow them: the slider holds the host's gestures of those itself
    // (mouseDown to mouseUp), so that a drag of one end writes no
    // automation of the other. A slide holds its own (slideGesture).
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // Typed keys edit the end whose handle was pressed last (the minimum
    // before any press), between the range's end and the other end, kept the
    // minimum width away.
    int32_t keyPort(float& minimum, float& maximum) override;
    // A change of an end from outside the slider's own moves (typed keys)
    // moves the interval the clients show, and the zoom and scroll.
    void changeParameterValue(int32_t i, const float* value) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    void timer() override { autoSlideStep(); }
    // A slide still running when the editor closes or its skin goes ends
    // there: its host gesture ends, and what it moved is one undo step.
    void editorClosing() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    // The skin editor's menu with the "Range Slider Clients" submenu.
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    void outputProperties(std::string* out) override;
    // "client" attaches the named control; the rest to the base.
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // The ends of the interval in 0..1 of their ranges.
    float getNormalizedMin();
    float getNormalizedMax();
    // The ends in value units.
    float getLowValue();
    float getHighValue();
    // The value under a point along the travel.
    float valueFromPoint(const AM_Point& point) const;
    void autoSlideStep();
    void startAutoSlide(float distance);
    void stopAutoSlide();
    // Sets the interval (moved back inside the range when one end leaves
    // it) and tells every client but the sender; an interval that still
    // leaves the range is ignored.
    void setRange(float minimum, float maximum, const void* sender);
    // The interval as the "Zoom" and "Scroll" parameters, when both are
    // connected.
    void updateZoomScroll();
    // Attaches (the first free of eight slots) or detaches the client; the
    // ranges then come from it and the interval is its full extent.
    void connectClient(iRangeSliderClient* client, bool connect);
    bool hasClient(const iRangeSliderClient* client) const;
    // The client's links and the slider's ranges and interval as they are,
    // as a call that puts them back (the skin editor's undo).
    std::function<void()> linksOf(iRangeSliderClient* client);

    // The handle and interval rectangles of the current values.
    AM_Rect minHandleRect();
    AM_Rect maxHandleRect();
    AM_Rect intervalRect();
    int32_t getHitZone() const { return hitZone; }
    bool isSliding() const { return slideSpeed != 0.0f; }
    void setOptions(bool isVertical, bool middle, bool slide)
    {
        vertical = isVertical ? 1 : 0;
        dragMiddle = middle ? 1 : 0;
        slidable = slide ? 1 : 0;
    }

private:
    // Takes made as a client when it is the copy of a client of this copy's
    // original copied together with this copy.
    void takeCopyOfClient(AM_ViewControl& made);
    void readClientRanges(iRangeSliderClient* client);
    void readParameterRanges();
    // Opens a "Change Parameter" record for every bound port not recorded
    // yet: the wheel and the double click change the ends outside a drag's
    // records. keepOpen leaves the step open for the rest of a wheel run.
    void recordPortsUndo(bool keepOpen = false);
    // Begins or ends the host's gesture of the bound ports for a slide.
    void slideGesture(bool begin);
    void tellClients(const void* except);
    void sendEnd(int32_t port, float v);
    float alongTravel(const AM_Point& point) const { return vertical ? point.y : point.x; }
    // The centres of the two handles along the travel.
    void handleCentres(float& cMin, float& cMax);
    // The zone (kInterval .. kOutside) a press at the point takes.
    int32_t zoneAt(const AM_Point& point);
    float travelLength() const;
    void fillTriangle(AM_Context* context, const AM_Rect& handle, bool isMax);

    uint8_t fineDrag = 0;
    uint8_t vertical = 1;
    uint8_t flipTriangles = 0;
    uint8_t dragMiddle = 0;
    uint8_t slidable = 0;
    float triangleHeight = 6.0f;
    float glueDistance = 12.0f;
    float dragStartMin = 0.0f;
    float dragStartMax = 0.0f;
    float rangeMin = 0.0f;
    float maxStart = 100.0f;
    float minEnd = 0.0f;
    float rangeMax = 100.0f;
    float minWidth = 0.0f;
    int32_t hitZone = kOutside;
    float dragStartX = 0.0f;
    float dragStartY = 0.0f;
    uint8_t pressed = 0;
    float localMin = 0.0f;
    float localMax = 100.0f;
    AM_View_ClientSlots<iRangeSliderClient, AM_View_RangeSlider> clients{
        this, &iRangeSliderClient::slider, "RangeSlider"};
    float slideSpeed = 0.0f;
    float slideTarget = 0.0f;
    float slideWidth = 0.0f;
    // The running slide holds the host's gesture of the bound ports, and
    // the undo step it opened itself (not a press's), closed when it ends.
    uint8_t slideGestureOpen = 0;
    // The gestures of the ends (and zoom and scroll) the running press moves.
    AM_PortGestures gestures;
    uint8_t slideOwnsStep = 0;
    // The end port typed keys edit.
    int32_t keyedEnd = kMinPort;
    // Set while the slider sends a value itself (sendEnd).
    uint8_t sendingEnd = 0;
    uint8_t fullRangeShown = 0;
    float savedMin = 0.0f;
    float savedMax = 0.0f;
};
