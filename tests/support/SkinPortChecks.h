// What a control of a skin shows on a value port bound to a published
// parameter, the kinds of control a sweep tells apart, and the start of a
// failure line naming the control: for the sweeps of a skin's controls
// through either host face, whose port records (a control, its port and the
// parameter's descriptor) differ only in how the host names the parameter.
#pragma once

#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstdio>
#include <string>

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

} // namespace qxr_test
