// Starting helper programs (file managers, dialog tools) with an argument
// vector, never through a shell, with a replaceable runner for tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace AM_Platform
{

struct ProgramResult
{
    bool started = false; // false: the program was not found or could not start
    int exitStatus = -1;  // the exit code, or 128 + signal number
    std::string output;   // standard output, when it was asked for (at most 64 KiB)
};

// Thread: any (UI in practice). Starts argv[0], searched on PATH, with the
// process's environment, standard input from /dev/null, standard error
// discarded and no descriptor above 2 inherited, and waits for it to end.
// An empty argv does not start anything.
ProgramResult runProgram(const std::vector<std::string>& argv, bool captureOutput);

// Replaces the runner behind runProgram (tests record the argument vectors);
// an empty function restores the real one. Set it before other threads run
// programs.
using ProgramRunner = std::function<ProgramResult(const std::vector<std::string>&, bool)>;
void setProgramRunner(ProgramRunner runner);

// Whether an executable of that name is on PATH (names with a "/" are
// checked as they stand).
bool programOnPath(const std::string& name);

} // namespace AM_Platform
