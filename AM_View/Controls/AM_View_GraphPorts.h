// What the data graph and the multi data graph share: reading the value or
// the data block bound to a port through the view interface, and the smear
// a trail mode gives the previous frame.
//
// Thread: user interface.
#pragma once

#include <cstddef>
#include <cstdint>

class AM_AGG_Context;
class AM_ViewControl;
struct ParamInfo;

namespace AM_GraphPorts
{

// Whether a parameter is bound to the port.
bool isConnected(AM_ViewControl& control, int32_t port);
// The value of a plain parameter on the port; 0 when none is bound, the
// parameter is a data block or the interface has no value.
float readValue(AM_ViewControl& control, int32_t port);
// The data block on the port and its size in bytes (the descriptor's
// maximum, at most 1e9); null with 0 bytes when none is bound or the
// parameter is no data block. info is the port's parameter, if any.
const uint8_t* readBlock(AM_ViewControl& control, int32_t port, const ParamInfo*& info,
                         size_t& bytes);
// Smears the previous frame in the direction of a trail mode: glow, fire,
// or wind for any other mode.
void smearTrails(AM_AGG_Context& image, int32_t mode);

} // namespace AM_GraphPorts
