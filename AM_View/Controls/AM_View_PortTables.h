// A port table that a control of this folder builds at run time from
// generated names, and the range the value sent to a port keeps to.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewPort.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cstdint>

namespace AM_View_PortTables
{

// A table of N port definitions, each accepting one parameter type; the
// types array must outlive the table (a static of the caller).
template <int32_t N>
struct PortTable
{
    void set(int32_t i, const char* name, const uint32_t* type)
    {
        ports[i].index = static_cast<uint32_t>(i);
        AM_STD::sprintv(ports[i].name, "%s", name);
        ports[i].typeCount = 1;
        ports[i].types = type;
    }
    AM_ViewPortDefinition ports[N];
};

// The value within the range of the parameter (either order of its ends),
// which the engine keeps to: a control whose own range is wider keeps what
// it shows to what the engine plays. Unchanged without a parameter.
inline float withinParameterRange(const ParamInfo* parameter, float v)
{
    if (!parameter)
        return v;
    return std::clamp(v, std::min(parameter->minValue, parameter->maxValue),
                      std::max(parameter->minValue, parameter->maxValue));
}

} // namespace AM_View_PortTables
