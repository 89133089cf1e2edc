// Catch-all guards for host-facing entry points: adapter calls, timer ticks,
// window callbacks and library exports never let an exception escape.
#pragma once

#include <type_traits>
#include <utility>

namespace AM_STD
{

// Inside a catch block: logs the exception in flight as
// "ALERT! exception in <where>: <text>". Never throws.
void logCurrentException(const char* where) noexcept;

// Thread: any. Runs f and returns its result; an exception is logged and
// answered with `neutral`.
template <typename R, typename F>
R callGuarded(const char* where, R neutral, F&& f) noexcept
{
    try
    {
        return std::forward<F>(f)();
    }
    catch (...)
    {
        logCurrentException(where);
        return neutral;
    }
}

// Thread: any. The same for entry points without a result.
template <typename F>
void callGuarded(const char* where, F&& f) noexcept
{
    try
    {
        std::forward<F>(f)();
    }
    catch (...)
    {
        logCurrentException(where);
    }
}

} // namespace AM_STD
