// Thread names that debuggers and process lists show.
#pragma once

#include <pthread.h>

#include <string>

namespace AM_Platform
{

// The system keeps at most 15 bytes of a thread name.
constexpr size_t kThreadNameBytes = 15;

// The name cut to 15 bytes without splitting a UTF-8 character.
std::string shortThreadName(const std::string& name);

// Thread: any. Names `thread` with shortThreadName(name); false when the
// system refused.
bool setThreadName(pthread_t thread, const std::string& name);

} // namespace AM_Platform
