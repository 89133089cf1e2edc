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

// Formats and writes one message.
void writeLog(const char* format, ArgList& args);

// The log function. Conversions of sprintv, plus "%v" (four floats) and "%R"
// (a rectangle of four floats); "%f" values are checked as floats.
template <typename... A>
void log(const char* format, const A&... args)
{
    ArgList list;
    collectArgs(list, format, args...);
    writeLog(format, list);
}

// Opens folder/QuintarXR.log, for writing (truncating) or reading, and stores
// the path in outPath. Prints "log path:'%s'" to standard error.
FILE* openLogFile(const std::string& folder, std::string& outPath, bool write);

// The debugger output; standard error unless a test replaces it.
using DebugOutput = void (*)(const char* text);
void setDebugOutput(DebugOutput output); // null restores standard error

// Thread: any. Prints text to standard output. On an audio thread the text
// (cut to the queue's message size) goes through the queue of audio-thread
// messages, whose writer prints it, so that the audio thread makes no system
// call and touches no stream buffer.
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

// Formats with "{}" placeholders and logs the result as plain text: the
// result is never read as a format. A malformed format is logged as an error.
template <typename... A>
void AM_logFormatted(std::string_view format, const A&... args)
{
    std::string text;
    try
    {
        auto values = std::make_tuple(AM_STD::detail::logArg(args)...);
        text = std::apply([&](const auto&... v)
                          { return fmt::vformat(format, fmt::make_format_args(v...)); },
                          values);
    }
    catch (const std::exception& e)
    {
        text = "ERROR: bad log format '" + std::string(format) + "': " + e.what();
    }
    AM_STD::detail::logPlainText(text);
}
