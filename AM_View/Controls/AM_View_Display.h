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
#include "AM_View/AM_View_Pane.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_MenuRegistry.h"

#include <cstdint>
#include <memory>
#include <string>

class AM_Context;
class AM_View_Interface;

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
    // What findValueByName answers when the name names no value.
    static constexpr int32_t kNoValue = -10000;
    // Drop kinds: a modulation source by name, a meta-assignable target,
    // a dropped parameter (the index points at its number).
    static constexpr int32_t kSourceDrop = 0;
    static constexpr int32_t kTargetDrop = 1;
    static constexpr int32_t kParameterDrop = 4;
    // At most this many entries in all follower submenus.
    static constexpr int32_t kMostFollowerEntries = 100;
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
    // The header's value display as the control's own edit shows it.
    void updateValueString(int32_t i, const void* shown) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // A left press on a list that is not stepped or dragged.
    bool pressOpensMenu(uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    void timer() override;
    // 38: a client pane or beam target that goes is forgotten.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    // The named value menu of port 0; without one, the parameter's value
    // names as the menu lists them, so that a typed name picks the value of
    // that name (the step count named "16" is not the value 16).
    const AM_MenuRegistry::Record* getValueMenu(int32_t port, uint32_t modifiers) const override
    {
        (void)modifiers;
        if (port != kValuePort)
            return nullptr;
        return valueMenu ? valueMenu : (valueNames && !signStep ? &typedNames : nullptr);
    }
    // Typed entry; over the parameter's own names '+' and '-' step the
    // value, as on any control, unless a name holds the sign.
    bool enterValueText(int32_t key, uint32_t modifiers) override;
    // Kind 0: a source index (or name) that a port's source selector allows,
    // else a value of that name; other kinds: a value of that name.
    bool canAcceptModSource(int32_t kind, const char* name, int32_t* index) override;
    // The value of that name, else the base's assignment.
    void assignModSource(int32_t kind, const char* name, int32_t* index) override;
    // Without name and index: the "target" port's parameter when it is
    // bound (the display as the end of a beam); else the base's answer.
    ParamInfo* assignModSourceKind1(int32_t kind, const char* name, int32_t* index) override;
    void draw(AM_Context* context) override;
    // The beam under way, its target framed.
    void paintOverlay(AM_Context* context, const AM_Rect& clip) override;
    // The area of the beam (shared by every display).
    void getBounds(AM_Rect& out) const override;
    // The layout, the input options and the attached pane go to the copy;
    // a pane copied together with it is its copy, made before it or later
    // (kControlCloned).
    void cloned(AM_ViewControl* copy) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    bool isMidiLearnable() const override { return true; }

    // The value entries of the menu being built; the ticked entry's id.
    int32_t buildValueMenu();
    // A matrix slot (flag 0x10000 or 0x20000) of a module named "M..." or
    // "X..."; otherwise logged as no target.
    bool isModMatrixTarget();
    // One submenu per unlocked integer follower of a matrix slot; whether
    // any was added.
    bool buildFollowerMenus();
    // The followers (the next parameters of a matrix slot) at their defaults.
    void resetFollowers();
    // The modulation-assign menu of a parameter reference, shown.
    bool buildModulationMenu(const AM_Point& point);
    // The beam area from scratch (start) or grown by the current box.
    void updateBeamArea(bool start);
    void drawBeam(AM_Context* context, const AM_Point& from, const AM_Point& to);
    // The cross-hair at the beam's end.
    void drawBeamTarget(AM_Context* context, const AM_Point& at);
    // The value that a dropped source (kind 0) or parameter (kind 4, the
    // descriptor) names among the value names or the value menu; kNoValue
    // when none does.
    int32_t findValueByName(int32_t kind, const char* name, const ParamInfo* descriptor);
    // The text drawn for the current value.
    std::string valueText() const;

    float getDisplayValue() const { return value; }
    bool isDragging() const { return valueDrag != 0; }
    bool isBeamActive() const { return beamActive != 0; }
    AM_ViewControl* getBeamTarget() const;
    AM_ViewControl* getClientPane() const { return clientPane; }
    uint32_t getDragMode() const { return dragMode; }
    bool isIterating() const { return iterate != 0; }
    void setSortMenu(bool on) { sortMenu = on ? 1 : 0; }
    void setOnOffFeedback(bool on) { onOffFeedback = on ? 1 : 0; }
    void setIterate(bool on) { iterate = on ? 1 : 0; }
    void setDragMode(uint32_t mode) { dragMode = mode; }
    void setReverseMenu(bool on) { reverseMenu = on ? 1 : 0; }
    void setNormedMouseTravel(int32_t percent) { normedMouseTravel = percent; }
    void setInvisibleDefault(bool on) { invisibleDefault = on ? 1 : 0; }

private:
    // Takes made, a control the clone has just made, for each pane this
    // copy's original names when made is its copy made together with this
    // copy (takeCopyFor).
    void takeCopiesOfPanes(AM_ViewControl& made);
    // The beam under way, shared by every display: its target and area.
    struct BeamState
    {
        AM_ViewControl* target = nullptr;
        AM_Rect area;
    };
    static BeamState& beamState();
    bool isReference() const;
    // Whether a left press drags the value (else it opens the list's menu).
    bool dragsValue() const;
    void send(float v);
    // Sets a follower of the slot (another parameter than the port's) as an
    // undoable edit: inside the record of the press that opened the menu,
    // or in a record of its own when none is open.
    void writeFollower(AM_View_Interface& provider, const ParamInfo& follower, float v);
    void postValueInfo();
    const char* nameAt(int32_t index) const;
    // typedNames from the value names of the parameter on port 0.
    void collectTypedNames(const ParamInfo& parameter);
    // The label of the value menu's entry whose id is the rounded value.
    const char* menuLabelOf(float v) const;
    void findBeamTarget(const AM_Point& point);
    void endBeam();
    // The follower parameters of the port-0 parameter, in order, up to the
    // first reference or parameter of another module.
    template <typename Visit>
    void forEachFollower(Visit visit);
    // The value-menu step of the wheel; false when there is no neighbour.
    bool stepInMenu(int32_t steps, int32_t& v) const;
    // Drag painting: the like display under the pointer takes the value.
    void paintNeighbour(const AM_Point& point);
    // The client pane shows the page when it has it and shows another;
    // with announce every object hears of it.
    void showPage(int32_t index, bool announce);
    // The value that the name names: a value name, a menu label, or the
    // provider's text of a value the menu lists; kNoValue for none.
    int32_t findValueOfName(const char* name);
    // The destinations, one submenu per module, group by group.
    void addModuleGroups(AM_View_Interface* provider, int32_t rounded);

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
    // The value names that the value menu offers, with their values: where
    // typed entry looks a name up.
    AM_MenuRegistry::Record typedNames;
    // Set while a sign key steps the value past typedNames.
    bool signStep = false;
    const AM_MenuRegistry::Record* valueMenu = nullptr;
    AM_ViewControl* clientPane = nullptr;
    float meterValue = 0.0f;
    float meterMin = 0.0f;
    float meterMax = 1.0f;
    AM_Point pointer;
    AM_Point beamOrigin;
    int32_t normedMouseTravel = 0;
    int32_t inactiveValue = 0;
    AM_View_OverlayState overlayState;
};
