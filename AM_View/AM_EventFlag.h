// A scope guard for the view manager's re-entry flags: the flag is set for
// the length of an event handler and cleared on every way out of it, early
// returns included, so that a handler that stops early never leaves the
// editor refusing the next events.
//
// Thread: user interface.
#pragma once

#include <cstdint>

class AM_EventFlag
{
public:
    explicit AM_EventFlag(uint8_t& flag) : flag(flag) { flag = 1; }
    ~AM_EventFlag() { flag = 0; }
    AM_EventFlag(const AM_EventFlag&) = delete;
    AM_EventFlag& operator=(const AM_EventFlag&) = delete;

private:
    uint8_t& flag;
};
