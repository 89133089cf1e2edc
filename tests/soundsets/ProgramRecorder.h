// Records the helper programs (xdg-open, dbus-send) a test makes the
// platform layer start, and answers each as a success, or, while `fail` is
// set, as a program that could not be started.
#pragma once

#include "platform/AM_Process.h"

#include <string>
#include <vector>

namespace qxr_test
{

class ProgramRecorder
{
public:
    ProgramRecorder()
    {
        AM_Platform::setProgramRunner(
            [this](const std::vector<std::string>& argv, bool)
            {
                started.push_back(argv);
                AM_Platform::ProgramResult result;
                result.started = !fail;
                result.exitStatus = fail ? -1 : 0;
                return result;
            });
    }
    ~ProgramRecorder() { AM_Platform::setProgramRunner(nullptr); }
    ProgramRecorder(const ProgramRecorder&) = delete;
    ProgramRecorder& operator=(const ProgramRecorder&) = delete;

    std::vector<std::vector<std::string>> started;
    bool fail = false;
};

} // namespace qxr_test
