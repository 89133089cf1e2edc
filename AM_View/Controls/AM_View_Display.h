// The selector display of the skin ("Display"): the value of an integer
// parameter shown by name, changed by clicks that step it, vertical drags,
// the wheel and a value menu; or a parameter reference (a modulation
// destination) shown as its target's module and name, chosen from the
// modulation-assign menu or by dragging a beam onto the control whose
// parameter becomes the target.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_FontControl.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cstdint>
#include <memory>
#include <string>

class AM_Context;

class AM_View_Display : public AM_FontControl
{
public:
    static constexpr int32_t kValuePort = 0;
    static constexpr int32_t kMeterPort = 1;
    static constexpr int32_t kTargetPort = 2;
    // Command of the "not assigned" and "unassign" entries.
    static constexpr int32_t kUnassignCommand = static_cast<int32_t>(0xFFFF0017u);
    // The beam's colours without the skin's "ModMatrixBeamOut".
    static constexpr uint32_t kBeamOuter = 0x00CCFFDD;
    static constexpr uint32_t kBeamInner = 0xFFFFFFBB;
    enum DragMode : uint32_t
    {
        kAuto = 0,
        kForceDrag = 1,
        kForceMenu = 2,
    };

    AM_View_Display(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Display"; }
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    void changeParameterValue(int32_t i, const float* value) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    void paintOverlay(AM_Context* context, const AM_Rect& clip) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    virtual bool isMidiLearnable() const { return true; }

    // The value entries of the menu being built; the ticked entry's id.
    int32_t buildValueMenu();
    // The modulation-assign menu of a parameter reference, shown.
    bool buildModulationMenu(const AM_Point& point);
    // The followers (the next parameters of a matrix slot) at their defaults.
    void resetFollowers();
    // The text drawn for the current value.
    std::string valueText() const;
    static void drawBeam(AM_Context* context, const AM_Point& from, const AM_Point& to);

    float getDisplayValue() const { return value; }
    bool isDragging() const { return valueDrag != 0; }
    bool isBeamActive() const { return beamActive != 0; }
    AM_ViewControl* getBeamTarget() const;
    void setIterate(bool on) { iterate = on ? 1 : 0; }
    void setDragMode(uint32_t mode) { dragMode = mode; }
    void setReverseMenu(bool on) { reverseMenu = on ? 1 : 0; }
    void setNormedMouseTravel(int32_t percent) { normedMouseTravel = percent; }
    void setInvisibleDefault(bool on) { invisibleDefault = on ? 1 : 0; }

private:
    bool isReference() const;
    void send(float v);
    void postValueInfo();
    const char* nameAt(int32_t index) const;
    void findBeamTarget(const AM_Point& point);

    // Set by the first press that starts a value drag; never cleared.
    uint8_t valueDrag = 0;
    uint8_t iterate = 0;
    uint8_t invisibleDefault = 0;
    uint8_t beamActive = 0;
    uint8_t reverseMenu = 0;
    uint8_t sortMenu = 0;
    uint8_t onOffFeedback = 0;
    uint32_t dragMode = kAuto;
    float minValue = 0.0f;
    float maxValue = 16.0f;
    float defaultValue = 0.0f;
    float value = 0.0f;
    std::unique_ptr<AM_String32[]> valueNames;
    int32_t valueNameCount = 0;
    float meterValue = 0.0f;
    float meterMin = 0.0f;
    float meterMax = 1.0f;
    AM_Point pointer;
    AM_Point beamOrigin;
    int32_t normedMouseTravel = 0;
    int32_t inactiveValue = 0;
};
