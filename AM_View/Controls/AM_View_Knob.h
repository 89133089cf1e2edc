// The rotary control of the skin ("Knob"): one parameter on its "Knob
// Value" port shown as a position on a 300-degree arc centred on the top,
// changed by vertical drags (with many sensitivities), by the wheel, by a
// press on its ring (the angle under the pointer) and by double clicks. An
// optional integer parameter on its "Menu" port is offered as a menu of its
// value texts. As a modulation client it shows the matrix spot and draws
// the modulation range as an arc around itself.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_ModClient.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cstdint>
#include <memory>

class AM_Context;

class AM_View_Knob : public AM_View_ModClient
{
public:
    using AM_View_ModClient::addChild;
    static constexpr int32_t kValuePort = 0;
    static constexpr int32_t kMenuPort = 1;
    // The arc: 300 degrees from 210 degrees clockwise from the top.
    static constexpr float kSweepDegrees = 300.0f;
    // The most points a modulation arc is drawn with.
    static constexpr int32_t kMaxArcPoints = 200;

    AM_View_Knob(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Knob"; }
    // 190: a control link collects its targets; the rest as a modulation
    // client.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // The range and wheel step of the value port, the texts of the menu
    // port.
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    // The skin editor's menu: the knob's switches, "Value To ..." and the
    // value formatters.
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    bool isRound() const override { return true; }
    // While the Menu port reads "none" the knob shows its default and edits
    // nothing: keys neither focus it nor change its value.
    bool keysEditFirstPort() const override { return menuActive != 0; }
    // The round hit area when radialExtent is not 0.
    AM_ViewControl* getControlInPoint(const AM_Point& point, bool relative,
                                      AM_ViewControl* best) override;
    // A caption label shows the menu port's text.
    void addChild(AM_ViewControl* child, uint32_t layerMask, bool offsetToParent) override;
    void outputControl(std::string* out) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // The settings the skin writes outside the property table (touchSelect
    // and the pointer's size and radius) go to a copy made in the skin
    // editor too.
    void cloned(AM_ViewControl* copy) override;
    // Only the value port is offered to MIDI learn.
    void collectLearnablePorts(std::vector<ParamInfo*>& list) override;
    bool isMidiLearnable() const override { return true; }
    // The modulation range: an arc from the value towards value + depth.
    void paintModulationDepth(AM_Context* context, float depth, AM_Colour* colourA,
                              AM_Colour* colourB) override;

    // Asks the assigners to show the source of the matrix row the value
    // port belongs to.
    void showMatrixSource();
    // The angle of a point in degrees (0 at the minimum end, growing
    // clockwise) and the value under it on the coarse grid.
    float angleOf(const AM_Point& point) const;
    float valueFromAngle(const AM_Point& point) const;
    // The step of the parameter's range (the wheel step table).
    static float wheelStepForRange(float range);
    // The knob's position 0..1 as draw places the pointer.
    float drawnPosition();
    // The points of the modulation arc for a depth (empty when none is
    // drawn).
    std::vector<AM_Point> arcPoints(float depth) const;

    float getKnobValue() const { return value; }
    float getWheelStep() const { return wheelStep; }
    bool isMenuActive() const { return menuActive != 0; }
    // The menu port's text at the current value, clamped to the table.
    const char* currentMenuText() const;
    int32_t getMenuTextCount() const { return menuTextCount; }
    static bool angleFlag();

    // Properties a test or a generated skin sets directly.
    void setCustomScale(float v) { customScale = v; }
    void setCustomSnap(float v) { customSnap = v; }
    void setQuantize(float step, bool modulo)
    {
        quantizeStep = step;
        useModulo = modulo ? 1 : 0;
    }
    void setRadialExtent(float v) { radialExtent = v; }
    void setNormedMouseTravel(int32_t percent) { normedMouseTravel = percent; }

private:
    // Runs one entry (kTouchSelect ..) of the skin-editor menu.
    void changeOwnEntry(int32_t entryValue);
    AM_Point centre() const;
    // Sends a value of the control domain through the value port.
    void sendValue(float v);
    void relativeDrag(const AM_Point& point);
    bool openValueMenu(const AM_Point& point);
    bool openContextMenu(const AM_Point& point, uint32_t modifiers);
    float stepTowards(float target, float q) const;
    void buildMenuTexts(const ParamInfo& parameter);
    void drawGraphic(AM_Context* context, AM_Graphic* graphic, const AM_Rect& r, float at,
                     int32_t blend);

    float minimum = 0.0f;
    float maximum = 100.0f;
    float defaultValue = 50.0f;
    float value = 50.0f;
    float menuMinimum = 0.0f;
    float menuMaximum = 16.0f;
    float menuDefault = 0.0f;
    float menuValue = 0.0f;
    std::unique_ptr<AM_String32[]> menuTexts;
    int32_t menuTextCount = 0;
    float dragStartValue = 0.0f;
    AM_Point dragStartPoint;
    AM_Point lastDragPoint;
    float wheelStep = 1.0f;
    float customScale = 0.0f;
    float customSnap = 0.0f;
    float radialExtent = 0.0f;
    float quantizeStep = 0.0f;
    int32_t normedMouseTravel = 0;
    float pointerSize = 10.0f;
    float pointerRadius = 50.0f;
    int32_t foreGroundBlend = 0;
    int32_t pointerBlend = 0;
    uint8_t snapHold = 0;
    uint8_t useModulo = 0;
    uint8_t fine = 0;
    uint8_t menuActive = 1;
    uint8_t touchSelect = 1;
    uint8_t pointerNeedsRotation = 1;
    uint8_t backgroundNeedsValue = 0;
    // Set while a wheel notch presses the knob for its short drag: that
    // press sends nothing, so the host hears only the value the notch
    // changes.
    uint8_t wheelPress = 0;
    float matrixRingRadius = 95.0f;
    float matrixRingWidth = 4.0f;
};
