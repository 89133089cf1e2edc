// The debug log: one printf-style function for every subsystem, brace-style
// logging for the file and preset code, and the assertion.
//
// The destination is chosen at the first message of the process: the log
// file on the desktop if one already exists, else the same file in a
// "vexo-log" folder on the desktop, else the debugger output (standard error
// here). Text goes out in pieces cut at line ends or after 251 characters.
// At most 100,001 messages per process are written.
//
// Thread: any. Messages logged on an audio thread (AM_STD::AudioThreadScope)
// never touch the file: they are formatted into a fixed lock-free queue that a
// non-audio thread writes out in order.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Args.h"

#include <fmt/format.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace AM_STD
{

constexpr int kLogMaxMessages = 100000; // messages beyond the 100,001st are dropped
constexpr int kLogPieceLength = 251;
constexpr int kLogQueueSlots = 256;
constexpr int kLogQueueMessageBytes = 1024; // longer audio-thread messages are cut

// The levels of messages, the most severe first.
enum class LogLevel : uint8_t
{
    error,
    warning,
    info,
    debug,
};
constexpr LogLevel kDefaultLogThreshold = LogLevel::warning;
// Names a level ("error", "warning", "info", "debug") for standard error.
constexpr const char* kLogLevelVariable = "QXR_LOG_LEVEL";
// The preference that names a level, in the preferences file's "AudioPrefs"
// section.
constexpr const char* kLogLevelPreference = "Log Level";

// The level of a plain message from the start of its text.
LogLevel levelOfText(std::string_view text);
// Reads a level's name, in any case; false for anything else.
bool parseLogLevel(std::string_view name, LogLevel& level);
const char* logLevelName(LogLevel level);

// Thread: any. The threshold of standard error: the level QXR_LOG_LEVEL
// names, else the last setLogThreshold, else warning.
LogLevel logThreshold();
// Thread: any. Sets the threshold (the preference's); ignored while
// QXR_LOG_LEVEL names a level.
void setLogThreshold(LogLevel level);
// Thread: any. Whether a message of that level may be written now: always
// to a log file or a replaced debugger output, and also before the first
// message has chosen the destination (the writer then decides).
bool logPasses(LogLevel level);

// Formats and writes one message; the first form takes the level from the
// text.
void writeLog(const char* format, ArgList& args);
void writeLogAt(LogLevel level, const char* format, ArgList& args);

// The log function. Conversions of sprintv, plus "%v" (four floats) and "%R"
// (a rectangle of four floats); "%f" values are checked as floats.
template <typename... A>
void log(const char* format, const A&... args)
{
    ArgList list;
    collectArgs(list, format, args...);
    writeLog(format, list);
}

// The log function at a named level: for lines whose text reads as a
// warning or an error but that a user cannot act on, and for info lines.
template <typename... A>
void logAt(LogLevel level, const char* format, const A&... args)
{
    if (!logPasses(level))
        return;
    ArgList list;
    collectArgs(list, format, args...);
    writeLogAt(level, format, list);
}

template <typename... A>
void logDebug(const char* format, const A&... args)
{
    logAt(LogLevel::debug, format, args...);
}

// A line that every instance or editor of the process meets alike (a
// missing data folder): the first time (reported still false) at the level
// its text names, for the user to act on; every later time at the debug
// level. Thread: any.
template <typename... A>
void logFirstThenDebug(std::atomic<bool>& reported, const char* format, const A&... args)
{
    if (!reported.exchange(true, std::memory_order_relaxed))
        log(format, args...);
    else
        logDebug(format, args...);
}

// Opens folder/QuintarXR.log, for writing (truncating, then appending) or
// reading, and stores the path in outPath. Prints "log path:'%s'" to standard error when the
// threshold is debug.
FILE* openLogFile(const std::string& folder, std::string& outPath, bool write);

// The debugger output; standard error unless a test or a tool replaces it.
// A replacement gets every level.
using DebugOutput = void (*)(const char* text);
void setDebugOutput(DebugOutput output); // null restores standard error

// Thread: any. Prints text to standard output: the product's own output
// only (the published-parameter listing asked for through the audio
// manager's option), never a diagnostic, which goes to the log. On an audio
// thread the text (cut to the queue's message size) goes through the queue of
// audio-thread messages, whose writer prints it, so that the audio thread
// makes no system call and touches no stream buffer.
void printStandardOutput(const char* text);
// Standard output as printStandardOutput reaches it; null restores stdout.
void setStandardOutput(DebugOutput output);

// Thread: any but audio. Starts the thread that writes out audio-thread
// messages; idempotent. The audio manager calls it when it engages.
void prepareAudioThreadLogging();
// Thread: any but audio. Writes out the queued audio-thread messages now.
void drainLogQueue();
// Audio-thread messages lost because the queue was full.
uint32_t droppedLogMessages();

// Reports a failed assertion: logs the text, then throws it as const char*.
[[noreturn]] void assertFailed(const char* text);

} // namespace AM_STD

#define AM_STD_STRINGIFY2(x) #x
#define AM_STD_STRINGIFY(x) AM_STD_STRINGIFY2(x)

// Logs "Assert failed at <file> line <n>: "<text>"" and throws that text.
#define AM_ASSERT(condition, text)                                                                 \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
            AM_STD::assertFailed("Assert failed at " __FILE__                                      \
                                 " line " AM_STD_STRINGIFY(__LINE__) ": \"" text "\"");            \
    } while (0)

// Thin forwarders shared by many callers.
template <typename... A>
void logMessage(const char* format, const A&... args)
{
    AM_STD::log(format, args...);
}
inline void logMessageInt(const char* format, const int& a)
{
    AM_STD::log(format, a);
}
inline void logMessageInt2(const char* format, const int& a, const int& b)
{
    AM_STD::log(format, a, b);
}
inline void logMessageInt3(const char* format, const int& a, const int& b, const int& c)
{
    AM_STD::log(format, a, b, c);
}

namespace AM_STD::detail
{
void logPlainText(const std::string& text);
void logPlainTextAt(AM_STD::LogLevel level, const std::string& text);
// Whether a "{}" message may pass: false when the literal text before its
// first placeholder already gives a level that does not pass.
bool formattedMayPass(std::string_view format);

// Paths (anything with a string() member that is not itself text) format as
// their narrow string.
template <typename T>
decltype(auto) logArg(const T& value)
{
    if constexpr (!std::is_convertible_v<const T&, std::string_view> &&
                  requires { value.string(); })
        return value.string();
    else
        return (value);
}
} // namespace AM_STD::detail

namespace AM_STD::detail
{
// The text of a "{}" message; a malformed format gives an error line.
template <typename... A>
std::string formatBraces(std::string_view format, const A&... args)
{
    try
    {
        auto values = std::make_tuple(AM_STD::detail::logArg(args)...);
        return std::apply([&](const auto&... v)
                          { return fmt::vformat(format, fmt::make_format_args(v...)); },
                          values);
    }
    catch (const std::exception& e)
    {
        return "ERROR: bad log format '" + std::string(format) + "': " + e.what();
    }
}
} // namespace AM_STD::detail

// Formats with "{}" placeholders and logs the result as plain text: the
// result is never read as a format. A malformed format is logged as an error.
// The level comes from the text, as for AM_STD::log.
template <typename... A>
void AM_logFormatted(std::string_view format, const A&... args)
{
    if (!AM_STD::detail::formattedMayPass(format))
        return;
    AM_STD::detail::logPlainText(AM_STD::detail::formatBraces(format, args...));
}

// The same at a named level.
template <typename... A>
void AM_logFormattedAt(AM_STD::LogLevel level, std::string_view format, const A&... args)
{
    if (!AM_STD::logPasses(level))
        return;
    AM_STD::detail::logPlainTextAt(level, AM_STD::detail::formatBraces(format, args...));
}
