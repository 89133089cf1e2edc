// The two records of a control's parameter ports: the static definition a
// control type declares for each port (and for each listener port), and the
// live port that binds one control to one parameter of the editor-side
// parameter provider.
//
// Thread: user interface.
#pragma once

#include <cstdint>

class AM_ValueToStringObject;
class AM_ViewControl;
struct ParamInfo;

// A port as a control type declares it. A definition accepts a parameter
// only when the parameter's whole type word stands in its list (so a data
// block with refresh byte 1 is 260, not 4); one without types accepts
// nothing.
struct AM_ViewPortDefinition
{
    uint32_t index = 0; // the port's position in the control's port table
    char name[32] = {}; // as PARAMETER and LISTENER script lines name it
    int32_t typeCount = 0;
    const uint32_t* types = nullptr;

    bool accepts(uint32_t typeWord) const
    {
        for (int32_t t = 0; types && t < typeCount; ++t)
            if (types[t] == typeWord)
                return true;
        return false;
    }
};

// One parameter port of a control.
struct AM_ViewPort
{
    const AM_ViewPortDefinition* definition = nullptr;
    AM_ViewControl* owner = nullptr;
    ParamInfo* parameter = nullptr; // null while unbound
    // The parameter number from which a rebase (message 68) counts this
    // port's parameter.
    uint32_t base = 0;
    // Listener links of any control that point at this port.
    uint32_t listenCount = 0;
    AM_ValueToStringObject* formatter = nullptr;
    float value = 0.0f; // the last value shown, in parameter units
    // The control's open wheel run has begun the host's edit gesture of
    // this port's parameter (at the run's first value sent for it).
    uint8_t wheelGestureBegun = 0;
};
