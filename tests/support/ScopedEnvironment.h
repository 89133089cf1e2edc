// An environment variable set (or unset) for the life of a test's object,
// then given back the value it had.
#pragma once

#include "platform/AM_Environment.h"

#include <optional>
#include <string>

namespace qxr_test
{

class ScopedEnvironment
{
public:
    // A null value unsets the variable.
    ScopedEnvironment(const char* variable, const char* value) : name(variable)
    {
        if (const char* old = AM_getEnvironment(variable))
            previous = old;
        AM_setEnvironment(variable, value);
    }
    ScopedEnvironment(const char* variable, const std::string& value)
        : ScopedEnvironment(variable, value.c_str())
    {
    }
    ~ScopedEnvironment()
    {
        AM_setEnvironment(name.c_str(), previous ? previous->c_str() : nullptr);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};

} // namespace qxr_test
