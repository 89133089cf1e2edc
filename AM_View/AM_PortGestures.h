// The host gestures a press holds on some of a control's ports, for controls
// whose press moves only some of their parameters.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

class AM_ViewControl;

// Thread: UI. A control that answers false to pressEditsParameters holds the
// gestures of the ports a press moves here: begun when the press takes them,
// each ended once, at the release or at a press that interrupts one whose
// release never came. Ports that are not published reach no host.
class AM_PortGestures
{
public:
    // The most ports one press holds (a line drawn over the 128 steps of a
    // step editor).
    static constexpr int32_t kMostPorts = 128;

    AM_PortGestures() { held.fill(-1); }

    // Ends the gestures held, then begins those of ports (negative entries
    // are none).
    void hold(AM_ViewControl& control, std::initializer_list<int32_t> ports);
    // Begins the gesture of port unless it is held already (a stroke that
    // reaches another row); beyond kMostPorts a port is left out.
    void add(AM_ViewControl& control, int32_t port);
    // Ends every gesture held.
    void release(AM_ViewControl& control);
    bool holds(int32_t port) const;

private:
    std::array<int32_t, kMostPorts> held;
};
