// What a control of a skin shows on a value port bound to a published
// parameter, the kinds of control a sweep tells apart, and the start of a
// failure line naming the control, and the gestures a musician makes on
// them: for the sweeps of a skin's controls through either host face, whose
// port records (a control, its port and the parameter's descriptor) differ
// only in how the host names the parameter.
#pragma once

#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qxr_test
{

// The value the control shows on its port, in parameter units.
template <typename Port>
float shown(const Port& b)
{
    if (auto* knob = dynamic_cast<AM_View_Knob*>(b.control); knob && b.port == 0)
        return knob->getKnobValue();
    if (auto* display = dynamic_cast<AM_View_Display*>(b.control); display && b.port == 0)
        return display->getDisplayValue();
    return b.control->getValue(b.port);
}

template <typename Port>
bool isKnob(const Port& b)
{
    return dynamic_cast<AM_View_Knob*>(b.control) != nullptr;
}

template <typename Port>
bool isButton(const Port& b)
{
    return std::string(b.control->getTypeName()).rfind("Button", 0) == 0;
}

// "Knob 'Osc1 Vol' (Volume): " and what went wrong.
template <typename Port>
std::string describe(const Port& b, const std::string& what)
{
    char row[256];
    std::snprintf(row, sizeof row, "%s '%s' (%s): ", b.control->getTypeName(), b.control->getName(),
                  b.info->longName);
    return row + what;
}

// A gesture of a musician on one kind of control, made through the view
// manager at a point of the control.
template <typename Port>
struct SkinGesture
{
    const char* name;
    std::function<bool(const Port&)> takes;
    std::function<void(AM_Point)> gesture;
    // 1: the gesture must move the value, -1: it must keep it, 0: either
    // (a wheel notch at the end of a list moves nothing).
    int moves;
};

// A press and release where a knob stands, a drag up by twelve pixels, a
// Ctrl click with ctrlModifiers (none when 0), a wheel notch and a click on
// a button, in that order.
template <typename Port>
std::vector<SkinGesture<Port>> skinGestures(AM_ViewMan& viewMan, uint32_t ctrlModifiers)
{
    AM_ViewMan* v = &viewMan;
    const auto click = [v](AM_Point at, uint32_t modifiers)
    {
        v->handleMouseDown(at, modifiers);
        v->handleMouseUp(at);
    };
    std::vector<SkinGesture<Port>> gestures = {
        {"a press and release where the knob stands", isKnob<Port>,
         [click](AM_Point at) { click(at, 0); }, -1},
        {"a drag up by twelve pixels", isKnob<Port>,
         [v](AM_Point at)
         {
             v->handleMouseDown(at, 0);
             v->handleMouseDrag({at.x, at.y - 6});
             v->handleMouseDrag({at.x, at.y - 12});
             v->handleMouseUp({at.x, at.y - 12});
         },
         1},
    };
    if (ctrlModifiers != 0)
        gestures.push_back({"a Ctrl click, which gives the knob its default", isKnob<Port>,
                            [click, ctrlModifiers](AM_Point at) { click(at, ctrlModifiers); }, 0});
    gestures.push_back({"a wheel notch", [](const Port& b) { return !isButton(b); },
                        [v](AM_Point at)
                        {
                            v->handleMouseWheel(at, 0, 1.0f);
                            v->endOpenWheelGesture();
                        },
                        0});
    gestures.push_back(
        {"a click on a button", isButton<Port>, [click](AM_Point at) { click(at, 0); }, 1});
    return gestures;
}

} // namespace qxr_test
