// The last barrier of the view manager's entry points that the host's
// window calls (the tick and the paint): an exception that a control lets
// escape (an assertion throws its text) is logged here and goes no
// further, since an exception that reaches the host ends its process.
//
// Thread: user interface.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <exception>

namespace AM_EntryGuard
{

// Call from inside a catch block: logs the exception being handled with the
// entry point's name.
inline void logCaught(const char* entry)
{
    try
    {
        throw;
    }
    catch (const std::exception& error)
    {
        AM_STD::log("ALERT! exception in %s: %s", entry, error.what());
    }
    catch (const char* text)
    {
        AM_STD::log("ALERT! exception in %s: %s", entry, text ? text : "");
    }
    catch (...)
    {
        AM_STD::log("ALERT! unknown exception in %s", entry);
    }
}

} // namespace AM_EntryGuard
