// The control link of the skin ("ControlLink"): a small handle that passes
// every press, drag, release, double click and wheel step to two other
// controls, so that one gesture turns two knobs (the first one optionally
// mirrored). The linked controls are chosen in the skin editor or named in
// the skin script; MIDI learn and locking on the link act on the linked
// knobs', sliders' and rotary switches' parameters.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstdint>
#include <vector>

class AM_View_ControlLink : public AM_ViewControl
{
public:
    // Ticks the active-state graphic stays after the last gesture event.
    static constexpr int32_t kActiveTicks = 3;

    AM_View_ControlLink(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "ControlLink"; }
    void setParameterValue(int32_t i, const void* value) override
    {
        (void)i;
        (void)value;
    }
    // Its port is a placeholder: keys typed at the link change nothing.
    bool keysEditFirstPort() const override { return false; }
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    // A run of wheel notches on the link is one run on each linked control
    // that takes it (the matrix-spot test at the pointer): one host gesture
    // per parameter and one undo step for both.
    void beginWheelGesture() override;
    void endWheelGesture() override;
    bool wheelChangedValue() const override;
    // The pointer's arrival and departure reach the linked controls, so
    // that a control the link's hover lit (a step row's step, a readout)
    // goes dark again when the pointer leaves the link.
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    void mouseLeave(const AM_Point& previous, const AM_Point& point) override;
    void timer() override;
    // A linked control that goes is forgotten, so that no gesture reaches
    // it afterwards.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    // The MIDI-learn and lock entries over the linked controls' parameters.
    void collectPortParams(int32_t menu) override;
    void draw(AM_Context* context) override;
    void paintMidiLearnState(AM_Context* context) override;
    // While probing the link is never the answer.
    AM_ViewControl* getControlInPoint(const AM_Point& point, bool relative,
                                      AM_ViewControl* best) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    // A copy links the controls this link links, as its skin lines say, or
    // their copies where the same clone copies them too.
    void cloned(AM_ViewControl* copy) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    bool isMidiLearnable() const override { return midiLearnable != 0; }
    void collectLearnablePorts(std::vector<ParamInfo*>& list) override;
    // The control under the link's centre.
    AM_ViewControl* getControlBelow();

    AM_ViewControl* getLinked(int32_t k) const { return k == 0 ? linked1 : linked2; }
    void setLinked(AM_ViewControl* first, AM_ViewControl* second)
    {
        linked1 = first;
        linked2 = second;
    }
    void setSwitchProportional(bool on) { switchProportionalCtrl = on ? 1 : 0; }
    int32_t getActiveTicks() const { return activeTicks; }

private:
    // Whether the linked control is part of the skin: not deleted in the
    // skin editor. Undo may bring a deleted one back, so the link keeps it,
    // but until then a gesture passed to it would move the parameter of a
    // control not shown, and the saved skin would name a control it does
    // not hold.
    static bool isInSkin(const AM_ViewControl* control);
    // Linked control k (0 or 1) as gestures and menus reach it: none when
    // it is not in the skin, and for k = 1 none when both ends name one
    // control, which then takes each gesture once (twice, a wheel notch
    // would turn it two steps and each press would begin its host gesture
    // twice).
    AM_ViewControl* liveLink(int32_t k) const;
    void spotTest(const AM_Point& point);
    // The port-0 parameters of the linked knobs, sliders and rotary
    // switches, at most two.
    std::vector<ParamInfo*> linkedParameters() const;
    // Links the control the skin names, unless it is missing, the link
    // itself, or a link whose gestures would come back to this one (each
    // would pass every press and hover on to the other without end).
    void setLink(AM_ViewControl*& link, const char* property, const char* wanted);
    // Whether gestures passed to `from` reach `target`, through the links
    // they pass through.
    static bool leadsTo(const AM_ViewControl* from, const AM_View_ControlLink* target,
                        int32_t depth);
    static constexpr int32_t kMostChainedLinks = 16;
    // Links `made` in place of the control it was copied from, when this is
    // a copy of a link made in the same clone that still links that control
    // as its source does.
    void takeCopyOfLinked(AM_ViewControl& made);

    AM_ViewControl* linked1 = nullptr;
    AM_ViewControl* linked2 = nullptr;
    AM_Point pressPoint;
    AM_Point lastPoint;
    uint8_t rightClickGesture = 0;
    uint8_t pressed = 0;
    int32_t activeTicks = 0;
    int32_t menuId1 = 0;
    int32_t menuId2 = 0;
    uint8_t mirror = 0;
    uint8_t probing = 0;
    uint8_t midiLearnable = 1;
    uint8_t switchProportionalCtrl = 0;
    uint8_t forwardRightClick = 0;
    uint8_t skip1 = 0;
    uint8_t skip2 = 0;
};
