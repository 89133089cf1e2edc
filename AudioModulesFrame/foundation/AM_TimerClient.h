// An object of another subsystem that the view manager's tick polls once per
// tick (the archive receiver, the module preset lists). A client registers
// with addTimerClient and leaves with removeTimerTask. It lives in the
// foundation, so that clients below the editor implement it too.
//
// Thread: user interface.
#pragma once

class AM_TimerClient
{
public:
    virtual ~AM_TimerClient() = default;
    // One tick; false asks to be removed after this tick's round of clients.
    virtual bool onTimer() = 0;
};
