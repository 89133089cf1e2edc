// The modulation display of knobs and sliders: a small disc (the matrix
// spot) that stands for one depth parameter of a matrix row while a
// modulation assigner shows that its source modulates the control's
// parameter. Dragging or wheeling on the spot changes the depth, a double
// click resets it; the subclass draws the modulation range. Also the
// "remove modulation" section of the control's context menu.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ViewControl.h"

#include <cstdint>
#include <memory>

class AM_Colour;
class AM_Context;
class AM_View_ModClient;

// What a client asks of the modulation assigner that attached it.
class AM_View_IModAssigner
{
public:
    static constexpr size_t kMaxClients = 100;

    virtual ~AM_View_IModAssigner() = default;
    // The assigner's colour of a slot ("ModColour", "BeamHighlight"), or
    // null.
    virtual AM_Colour* getAssignerColour(const char* slotName) = 0;
    virtual AM_ViewMan* getAssignerViewMan() = 0;
    // The assigner's "showMatrix" property.
    virtual bool showsMatrix() const = 0;
    // The clients polled on the assigner's timer ticks.
    virtual size_t getClientCount() const = 0;
    virtual void addClient(AM_View_ModClient* client) = 0;
};

class AM_View_ModClient : public AM_ViewControl
{
public:
    static constexpr int32_t kPropertyCount = 4;
    static constexpr float kFineFactor = 0.01f;

    AM_View_ModClient(AM_ViewMan* viewMan, const AM_Rect& rect);

    // Message 29: an assigner attaches a depth parameter to the client that
    // shows its destination, or withdraws it; then the base.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // The modulation range, then the lock sign.
    void drawAfterChildren(AM_Context* context) override;
    // An active spot takes the points that hit it.
    AM_ViewControl* getControlInPoint(const AM_Point& point, bool relative,
                                      AM_ViewControl* best) override;
    // "MatrixSpot X", "MatrixSpot Y", "MatrixSpot Radius", "MatrixSpot
    // Active" after the base's.
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // A press or a wheel run that begins on the active spot edits the depth
    // alone: it opens no host gesture and no undo record of the control's
    // own parameters, which in a touch mode would have the host write
    // their automation over the touch. A run goes on with the pointer's
    // move off or onto the spot as a run of its own (wheelMatrixSpot).
    bool pressEditsParameters(const AM_Point& point) const override;
    bool pressRecordsUndo() const override;
    void beginWheelGesture() override;
    void endWheelGesture() override;
    bool wheelMovesPort(int32_t port) const override;
    // The range of the depth around the control's value; nothing here.
    virtual void paintModulationDepth(AM_Context* context, float depth, AM_Colour* colourA,
                                      AM_Colour* colourB);

    // The spot's centre in root coordinates.
    AM_Point spotCentre() const;
    // Whether the point lies in the active area (offsets truncated, strict).
    bool isInMatrixSpot(const AM_Point& point) const;
    // Visible with a depth parameter attached.
    bool isSpotActive() const;
    // The start of a drag on the spot: true when the spot takes the press.
    bool beginMatrixSpotDrag(const AM_Point& point, uint32_t modifiers);
    // Changes the depth by the delta (a hundredth of it while fine), with a
    // "Change Mod Depth" record.
    void MC_adjustMatrixParameter(float delta);
    // Resets the depth to its default ("Reset Parameter") when the point
    // hits the spot.
    bool resetMatrixParameter(const AM_Point& point, uint32_t modifiers);
    // One wheel step of the depth when the last mouse point hits the spot.
    // The steps of a turn share one "Change Mod Depth" record, kept open as
    // the control's own wheel keeps its record; a step beside the spot
    // closes it, so that the control's own value gets a record of its own.
    bool wheelMatrixSpot(int32_t delta, uint32_t modifiers);
    void paintMatrixSpot(AM_Context* context);
    // The section that removes the matrix rows aimed at the parameter; null
    // when there are none.
    std::unique_ptr<AM_Menu::Menu> buildModulationMenu(const ParamInfo* parameter);
    // The assigner's tick: redraws when the depth changed.
    void checkMC_ModValueUpdate();

    const ParamInfo* getDepthParameter() const { return depthParameter; }
    AM_View_IModAssigner* getAssigner() const { return assigner; }
    bool isSpotDragging() const { return spotDragging != 0; }
    // The two colours of the spot and the range.
    AM_Colour* spotColourA() const;
    AM_Colour* spotColourB() const;

protected:
    // A drag event while the spot drag runs.
    void dragMatrixSpot(const AM_Point& point);
    void endMatrixSpotDrag() { spotDragging = 0; }

private:
    void writeDepth(float value, const char* recordName);
    // Whether the pending undo record, or a record inside it, is the one
    // the wheel opened on this spot's depth.
    bool spotWheelRecordOpen() const;
    AM_View_Interface* provider() const;

    ParamInfo* depthParameter = nullptr;
    AM_View_IModAssigner* assigner = nullptr;
    float spotX = 90.0f;
    float spotY = 10.0f;
    float spotRadius = 8.0f;
    float activeRadius = 10.0f;
    float lastX = 0.0f;
    float lastY = 0.0f;
    uint8_t spotDragging = 0;
    uint8_t spotFine = 0;
    // The running spot drag has opened its undo record.
    uint8_t spotDragRecorded = 0;
    // A wheel step is writing into the turn's open record.
    uint8_t spotWheeling = 0;
    // The view manager's wheel run on this control began on the spot.
    uint8_t wheelRunOnSpot = 0;
    float shownDepth = 0.0f;
};
