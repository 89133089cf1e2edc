// What the value controls of this folder share: the value texts of an
// integer parameter, the value hint that the value displays show, and the
// menu entries every value control offers (MIDI learn, the value formatters,
// the panes to attach, the controls that script properties name).
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AM_View_ControlMenus
{

// Menu sub-codes of the main menu's MIDI-learn entries (code 5).
constexpr int32_t kLearn = 200;
constexpr int32_t kUnlearn = 201;
// Descriptor flag: the parameter stays out of the value hint.
constexpr uint32_t kNoValueHint = AM_ParamFlag::kHidden;
// Descriptor flag: unchanged values are sent again, never ticked.
constexpr uint32_t kResends = AM_ParamFlag::kResendsUnchanged;

using AM_View_EditMenu::checkable;

// The provider's value text of every integer from the parameter's minimum to
// its maximum; null without a provider or for an empty range. count receives
// the number of texts.
std::unique_ptr<AM_String32[]> buildValueTexts(AM_ViewControl* control, const ParamInfo& parameter,
                                               int32_t& count);

// Value hint 0 with the parameter's module and long name and the text, then
// announced. Nothing without a hint record or parameter.
void postValueHint(AM_ViewControl* control, const ParamInfo* parameter, const char* text);

// The entries "MIDI learn" and "MIDI unlearn" for the port's parameter (main
// menu, code 5, sub-codes 200 and 201); nothing for an unbound port, and
// "MIDI unlearn" alone for a parameter that is not learnable
// (AM_ViewControl::isLearnableParameter).
void addLearnItems(AM_ViewControl* control, int32_t port);
// Runs a learn entry; false when the command is none.
bool handleLearnCommand(AM_ViewControl* control, int32_t port, int32_t command);

// The submenu "Value To String": every formatter of the registrar as the
// command, data = the formatter, ticked when it is the port's; for a port
// without one "generic" is ticked, and the port keeps none.
void addFormatterMenu(AM_ViewControl* control, int32_t port, int32_t command);

// The submenu "Attach Pane": every container answers message 47 with an
// entry (code 16, sub-code 0, data = itself) ticked when it is checked.
void addAttachPaneMenu(AM_ViewControl* control, uint32_t message, void* checked);

// Runs the choice of an "Attach Pane" entry as one step of the skin
// editor's history. attach changes field (the control's panes and what it
// keeps of them; trivially copyable) and may switch the layer that the
// panes it then drives show (attached, with chosen): undo and redo give
// back the field and those panes' layers. The field, the list and the
// panes live as long as the control (a deleted pane is kept while its
// deletion can be undone).
template <typename Field, typename Attach>
void changeAttachedPanes(AM_ViewControl& control, Field& field,
                         const std::array<AM_ViewControl*, 8>& attached, AM_ViewControl* chosen,
                         Attach attach)
{
    const auto capture = [&field, &attached, chosen]() -> AM_ViewControl_LinkUndo::Restore
    {
        std::vector<std::pair<AM_ViewControl*, int32_t>> layers;
        for (AM_ViewControl* pane : attached)
            if (pane)
                layers.emplace_back(pane, pane->getCurrentLayer());
        if (chosen && std::find(attached.begin(), attached.end(), chosen) == attached.end())
            layers.emplace_back(chosen, chosen->getCurrentLayer());
        return [&field, kept = field, layers]
        {
            field = kept;
            for (const auto& [pane, layer] : layers)
                if (pane->getCurrentLayer() != layer)
                    pane->setCurrentLayer(layer);
        };
    };
    AM_View_EditMenu::changeLinks(control, "Attach Pane", capture, attach);
}

// Message 190: a control link collects its targets; the control adds itself
// to the link's menu (the argument), ticked when it is the current target.
void offerAsLinkTarget(AM_ViewControl* control, AM_Object* sender, uint32_t argument,
                       void* pointer);

// Script properties that name another control: the line
// "\nPROPERTY control='%s' name='%s' id='1' value='%s'" (both names
// quoted), nothing without the other control; and the control of the name
// under the root pane, a missing one printed as "WOOOPS... %s wants %s %s,
// but it doesn't exist...\n" (control, property, name).
void appendControlReference(std::string& out, const AM_ViewControl& control, const char* property,
                            const AM_ViewControl* other);
AM_ViewControl* findReferencedControl(const AM_ViewControl& control, const char* property,
                                      const char* name);

} // namespace AM_View_ControlMenus
