// A port table that a control of this folder builds at run time from
// generated names.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewPort.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"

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

} // namespace AM_View_PortTables
