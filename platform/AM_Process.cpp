// Program start with posix_spawnp and an argument vector.
#include "platform/AM_Process.h"
#include "platform/AM_Environment.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>

extern char** environ;

namespace AM_Platform
{

namespace
{

constexpr size_t kMaxOutputBytes = size_t{64} * 1024;

std::mutex g_runnerMutex;
ProgramRunner g_runner;

ProgramResult spawnAndWait(const std::vector<std::string>& argv, bool captureOutput)
{
    ProgramResult result;
    if (argv.empty() || argv[0].empty())
        return result;

    int pipeFds[2] = {-1, -1};
    // The close-on-exec flag keeps both ends out of programs that other threads start meanwhile;
    // the dup2 copy on descriptor 1 does not carry the flag.
    if (captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (captureOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // File actions run in the order they were added, so the pipe is already on descriptor 1 when
    // everything from 3 up is closed.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end before reading, or read would never report end of file.
    if (captureOutput)
        close(pipeFds[1]);
    if (rc != 0)
    {
        if (captureOutput)
            close(pipeFds[0]);
        return result;
    }
    result.started = true;

    // The output is drained before waitpid, since a child blocked on a full pipe would never exit.
    if (captureOutput)
    {
        char buffer[4096];
        for (;;)
        {
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            // Past the limit the rest is read and dropped so the child never
            // blocks on a full pipe.
            const size_t room = kMaxOutputBytes - std::min(kMaxOutputBytes, result.output.size());
            result.output.append(buffer, std::min(room, static_cast<size_t>(n)));
        }
        close(pipeFds[0]);
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
    {
        // Here the program did start but its status is unknown, so started is true and exitStatus
        // stays -1.
        if (errno != EINTR)
            return result;
    }
    // An exit code of 3 gives 3; death by signal 9 gives 137.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace

ProgramResult runProgram(const std::vector<std::string>& argv, bool captureOutput)
{
    ProgramRunner runner;
    {
        // Only the copy is made under the lock. The runner is called outside it, so a slow runner
        // holds up no other thread and may itself call runProgram or setProgramRunner.
        std::lock_guard<std::mutex> lock(g_runnerMutex);
        runner = g_runner;
    }
    if (runner)
        return runner(argv, captureOutput);
    return spawnAndWait(argv, captureOutput);
}

void setProgramRunner(ProgramRunner runner)
{
    std::lock_guard<std::mutex> lock(g_runnerMutex);
    g_runner = std::move(runner);
}

bool programOnPath(const std::string& name)
{
    if (name.empty())
        return false;
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0;
    const char* path = AM_getEnvironment("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The "<=" lets an empty last entry count: for "/bin:" the second round starts at 5, the
    // string's size, and looks in ".". Then start becomes 6 and the loop ends.
    while (start <= dirs.size())
    {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty())
            dir = ".";
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace AM_Platform
