// The host gestures a press holds on some of a control's ports.
#include "AM_View/AM_PortGestures.h"

#include "AM_View/AM_ViewControl.h"

#include <algorithm>

void AM_PortGestures::hold(AM_ViewControl& control, std::initializer_list<int32_t> ports)
{
    release(control);
    for (const int32_t port : ports)
        add(control, port);
}

void AM_PortGestures::add(AM_ViewControl& control, int32_t port)
{
    // Negative numbers are refused before the search because -1 marks a free slot: holds(-1)
    // answers true while a slot is empty.
    if (port < 0 || holds(port))
        return;
    const auto free = std::find(held.begin(), held.end(), -1);
    if (free == held.end())
        return;
    *free = port;
    control.portGesture(port, true);
}

void AM_PortGestures::release(AM_ViewControl& control)
{
    for (int32_t& port : held)
        if (port >= 0)
        {
            // Ended while the slot still has its number: port refers to the slot itself, so
            // clearing it first would pass -1 on.
            control.portGesture(port, false);
            port = -1;
        }
}

bool AM_PortGestures::holds(int32_t port) const
{
    return std::find(held.begin(), held.end(), port) != held.end();
}
