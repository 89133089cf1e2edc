// The debugger-output replacement behind LogCapture.
#include "support/LogCapture.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <mutex>

namespace qxr_test
{

namespace
{
// Guards g_pieces. Both are globals because the debugger output is a plain function pointer that
// carries no object, so every LogCapture shares one list.
std::mutex g_mutex;
std::vector<std::string> g_pieces;

void capture(const char* text)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pieces.emplace_back(text);
}
} // namespace

LogCapture::LogCapture()
{
    // Messages queued earlier are drained before the list is cleared, so they don't count as
    // captured.
    AM_STD::drainLogQueue();
    clear();
    AM_STD::setDebugOutput(&capture);
}

LogCapture::~LogCapture()
{
    AM_STD::drainLogQueue();
    AM_STD::setDebugOutput(nullptr);
}

std::string LogCapture::text() const
{
    // Drained before locking: capture takes the same non-recursive mutex, so a drain that calls it
    // under the lock would deadlock.
    AM_STD::drainLogQueue();
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string joined;
    for (const auto& piece : g_pieces)
        joined += piece;
    return joined;
}

std::vector<std::string> LogCapture::pieces() const
{
    AM_STD::drainLogQueue();
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_pieces;
}

bool LogCapture::contains(const std::string& part) const
{
    return text().find(part) != std::string::npos;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pieces.clear();
}

} // namespace qxr_test
