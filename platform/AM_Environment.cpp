// The process environment and the C library's error texts.
#include "platform/AM_Environment.h"

#include <cstdlib>
#include <cstring>

const char* AM_getEnvironment(const char* name)
{
    // Safe while nothing changes the environment (see the header).
    return std::getenv(name); // NOLINT(concurrency-mt-unsafe): see the header
}

bool AM_setEnvironment(const char* name, const char* value)
{
    // The callers are single-threaded at this point (see the header).
    if (value == nullptr)
        return ::unsetenv(name) == 0;     // NOLINT(concurrency-mt-unsafe): see the header
    return ::setenv(name, value, 1) == 0; // NOLINT(concurrency-mt-unsafe): see the header
}

std::string AM_errorText(int error)
{
    char buffer[256] = {};
    // The GNU form: the answer is either the library's own constant text or
    // the buffer, filled and terminated.
    return ::strerror_r(error, buffer, sizeof buffer);
}
