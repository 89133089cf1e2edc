// The appearance switch: its ports on the core module, its menu and its
// drawing.
#include "AM_View/Controls/AM_View_GSwitch.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_AppearanceMenu.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

namespace
{

// Opens a menu of appearance settings on a press and passes the choices on to two parameters of
// the core module. The constructor declares the ports and connects them itself through the view
// interface. mouseDown builds the menu with context 0, and handleMenuCommand recognises that
// context and gives the entry to the shared appearance menu. That menu stores a size or skin
// through a PortStore, which writes to the ports' parameters.
const uint32_t kFileTypes[] = {AM_ParamType::kTextBlock};
const uint32_t kScaleTypes[] = {AM_ParamType::kInteger, AM_ParamType::kFloat};
const AM_ViewPortDefinition kSwitchPorts[] = {{0, "File", 1, kFileTypes},
                                              {1, "Scale", 2, kScaleTypes}};
// The positions here and in the graphics list below are the indices draw uses.
const AM_SlotName kSwitchColours[] = {"Background", "Border"};
const AM_SlotName kSwitchGraphics[] = {"GSwitchBackground"};

constexpr int32_t kBackground = 0;
constexpr int32_t kBorder = 1;

// The size and skin chosen in the menu go out through the switch's ports.
class PortStore : public AM_AppearanceMenu::Store
{
public:
    explicit PortStore(AM_ViewControl& control) : control(control) {}
    void storeScaleValue(int32_t value) override
    {
        // The scale leaves as a float, whose address is passed for the duration of the call.
        const auto v = static_cast<float>(value);
        control.changeParameterValue(AM_View_GSwitch::kScalePort, &v);
    }
    void storeSkinName(const char* name) override
    {
        AM_ViewMan* viewMan = control.getViewMan();
        AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
        // The skin's name is text, so it goes through the interface's text call and not
        // changeParameterValue. Without a view manager or an interface the choice is dropped.
        if (provider)
            provider->setParameterText(control.getParamInfo(AM_View_GSwitch::kFilePort), name);
    }

private:
    AM_ViewControl& control;
};

} // namespace

AM_View_GSwitch::AM_View_GSwitch(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "GSwitch", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 2, kSwitchPorts, 0, nullptr, 2, kSwitchColours, 1, kSwitchGraphics,
                            false);
    // The ports are connected after the setup call that declares them. Without an interface they
    // stay unconnected, and the switch can still be created.
    if (AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr)
    {
        connectParameterPort(kFilePort, provider->findParameter("PCore", "GFile"));
        connectParameterPort(kScalePort, provider->findParameter("PCore", "GScale"));
    }
}

AM_ViewControl* AM_View_GSwitch::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_GSwitch(viewMan, rect);
}

bool AM_View_GSwitch::mouseDown(const AM_Point&, uint32_t modifiers)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    // The menu is anchored at the lower left corner of the switch, wherever in it the press fell.
    const AM_Point at{bounds.x, bounds.y + bounds.h};
    viewMan->beginMenu(this, at, 0);
    AM_AppearanceMenu::addThemeItems(*viewMan, this, 1, true);
    AM_AppearanceMenu::addSizeItems(*viewMan, this, modifiers, true);
    AM_AppearanceMenu::addRenderingItems(*viewMan, this);
    // "MIDI Learn" stays the last entry, which Up then Return choose.
    AM_AppearanceMenu::addPreferencesItem(*viewMan, this);
    AM_AppearanceMenu::addMidiLearnItem(*viewMan, this);
    return viewMan->showMenu(this, 0);
}

bool AM_View_GSwitch::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                        int32_t entryIndex, const AM_MenuEntry* entry)
{
    // No entry, or one with command 0, counts as dealt with, so it reaches neither the appearance
    // menu nor the base class.
    if (!entry || entry->command == 0)
        return true;
    if (menuContext == 0 && getViewMan())
    {
        // The store lives on the stack and refers to this control, so it must not be kept beyond
        // this call.
        PortStore store(*this);
        const AM_AppearanceMenu::Handled done =
            AM_AppearanceMenu::handleCommand(*getViewMan(), entry, store);
        // A command the appearance menu does not claim falls through to the base class.
        if (done.handled)
            return done.result;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

void AM_View_GSwitch::draw(AM_Context* context)
{
    paintPlate(context, getGraphic(0), getColour(kBackground), getColour(kBorder), 1.0f);
}
