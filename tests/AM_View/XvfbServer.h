// An Xvfb server of the test's own, for the suites that open real X11
// windows.
#pragma once

#include "support/ScopedEnvironment.h"

#include <csignal>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qxr_test
{

// An Xvfb server of our own on a free display; it names the display through
// a pipe once it accepts connections, and is stopped at the end. It does not
// reset when its last client leaves: a connection opened while a server
// resets fails, which a test closing one window and opening the next met
// on a loaded machine.
class Xvfb
{
public:
    explicit Xvfb(const std::string& screen = "320x240x24")
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const std::string writeEnd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",     "-displayfd",   writeEnd.c_str(), "-screen",
                              "0",        screen.c_str(), "-nolisten",      "tcp",
                              "-noreset", nullptr};
        if (posix_spawn(&pid, QXR_XVFB, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid = -1;
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            name = ":" + number;
    }
    ~Xvfb()
    {
        if (pid > 0)
        {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    const char* display() const { return name.c_str(); }
    bool running() const { return !name.empty(); }
    // Names this server in DISPLAY until the server stops, which gives the
    // variable back the value it had: a later test of the same process
    // never finds DISPLAY naming a server that has gone (or that another
    // program started on the same number meanwhile).
    void useAsDisplay() { displayVariable.emplace("DISPLAY", display()); }

private:
    pid_t pid = -1;
    std::string name;
    std::optional<ScopedEnvironment> displayVariable;
};

} // namespace qxr_test

// Skips a GoogleTest test whose Xvfb server did not start.
#define NEED_XVFB(server)                                                                          \
    if (!(server).running())                                                                       \
    GTEST_SKIP() << "Xvfb did not start: no X server to open windows on"
