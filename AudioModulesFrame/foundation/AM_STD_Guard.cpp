// Logging of exceptions caught at entry points.
#include "AudioModulesFrame/foundation/AM_STD_Guard.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <exception>

namespace AM_STD
{

void logCurrentException(const char* where) noexcept
{
    try
    {
        try
        {
            throw;
        }
        catch (const char* text)
        {
            log("ALERT! exception in %s: %s", where, text);
        }
        catch (const std::exception& e)
        {
            log("ALERT! exception in %s: %s", where, e.what());
        }
        catch (...)
        {
            log("ALERT! exception in %s: unknown exception", where);
        }
    }
    catch (...)
    {
        // The log itself failed; nothing more can be reported.
    }
}

} // namespace AM_STD
