// A named pipe that no one writes, standing where a file is read.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qxr_test
{

// Makes the pipe at `path`.
inline bool makeNamedPipe(const std::string& path)
{
    return mkfifo(path.c_str(), 0600) == 0;
}

// Whether `read` ends within five seconds while `path` is a named pipe
// without a writer. A read that waits for one is let go on by opening the
// pipe for writing once, so that the test still ends.
inline bool endsWithoutAWriter(const std::string& path, const std::function<void()>& read)
{
    std::future<void> running = std::async(std::launch::async, read);
    const bool ended = running.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!ended)
        close(open(path.c_str(), O_WRONLY | O_NONBLOCK));
    running.get();
    return ended;
}

} // namespace qxr_test
