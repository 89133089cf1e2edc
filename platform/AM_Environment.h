// The process environment and the C library's error texts, read and changed
// in this one place: the C functions for them are not safe to call while
// another thread changes the environment.
#pragma once

#include <string>

// The value of the environment variable name, or nullptr when it is not set.
// Any thread: nothing in the plug-in changes the environment; the programs
// and test fixtures that do (AM_setEnvironment) change it before they start
// threads that read it.
const char* AM_getEnvironment(const char* name);

// Sets the environment variable name to value, or removes it where value is
// nullptr; false when the C library refuses (errno says why). Only for
// programs and test fixtures, from their main thread, while no other thread
// reads the environment.
bool AM_setEnvironment(const char* name, const char* value);

// The C library's text for an errno value. Any thread.
std::string AM_errorText(int error);
