// The appearance switch of the skin ("GSwitch"): a small button whose click
// pops up the appearance menu (skins, editor sizes, text antialiasing,
// gamma, MIDI learn when the skin has its overlay and the preferences when
// it has a preferences pane). Its ports are bound to the core module's
// "GFile" and "GScale", so that the chosen skin and size are stored with
// the plug-in's state.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

class AM_View_GSwitch : public AM_ViewControl
{
public:
    static constexpr int32_t kFilePort = 0;
    static constexpr int32_t kScalePort = 1;

    AM_View_GSwitch(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "GSwitch"; }
    // Shows the appearance menu at the control.
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // The appearance commands (menu tag 0); everything else to the base.
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void draw(AM_Context* context) override;
};
