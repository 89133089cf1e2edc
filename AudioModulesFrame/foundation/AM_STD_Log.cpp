// The debug log: destination choice, piece writer, the audio-thread queue and
// the assertion.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_FormatEngine.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "AudioModulesFrame/foundation/AM_STD_Product.h"
#include "platform/AM_Environment.h"
#include "platform/AM_KnownFolders.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace AM_STD
{

namespace
{

void standardErrorOutput(const char* text)
{
    std::fputs(text, stderr);
}

void standardOutput(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// Process-wide state. All of it is trivially destructible, so that messages
// logged by exit-time destructors still find a working log.
std::atomic<int32_t> g_messageCount{0};
std::once_flag g_destinationChosen;
FILE* g_logFile = nullptr; // written once inside call_once
// Set once the destination is chosen, and whether it is a log file: read by
// threads that never choose it (the audio thread).
std::atomic<bool> g_destinationKnown{false};
std::atomic<bool> g_toFile{false};
std::atomic<DebugOutput> g_debugOutput{&standardErrorOutput};
// The threshold of standard error as a LogLevel, or kThresholdUnread until
// the environment is read. The variable's level, once read, is kept.
constexpr int kThresholdUnread = -1;
std::atomic<int> g_threshold{kThresholdUnread};
std::atomic<bool> g_thresholdFromVariable{false};
std::atomic<DebugOutput> g_standardOutput{&standardOutput};
AM_STD::RecursiveMutex g_writeMutex; // non-audio writers, one message at a time

// Bounded multi-producer queue of formatted audio-thread messages. Each cell
// keeps a sequence number; it is stored minus the cell's index, so that the
// zero-filled start state is already the numbered empty queue and a first
// message needs no set-up. Producers never block; a full queue drops. A
// cell holds a log message or a line for standard output.
enum class Destination : uint8_t
{
    log,
    standardOutput
};
struct QueueCell
{
    std::atomic<size_t> sequence;
    Destination destination;
    char text[kLogQueueMessageBytes];
};
QueueCell g_queue[kLogQueueSlots];
std::atomic<size_t> g_enqueuePos{0};
std::atomic<size_t> g_dequeuePos{0};
std::atomic<uint32_t> g_dropped{0};

bool pushQueued(const char* text, size_t length, Destination destination)
{
    size_t pos = g_enqueuePos.load(std::memory_order_relaxed);
    for (;;)
    {
        const size_t index = pos % kLogQueueSlots;
        QueueCell& cell = g_queue[index];
        const size_t seq = cell.sequence.load(std::memory_order_acquire) + index;
        const intptr_t diff = static_cast<intptr_t>(seq) - static_cast<intptr_t>(pos);
        if (diff == 0)
        {
            if (g_enqueuePos.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
            {
                std::memcpy(cell.text, text, length);
                cell.text[length] = 0;
                cell.destination = destination;
                cell.sequence.store(pos + 1 - index, std::memory_order_release);
                return true;
            }
        }
        else if (diff < 0)
        {
            return false; // full
        }
        else
        {
            pos = g_enqueuePos.load(std::memory_order_relaxed);
        }
    }
}

// Single consumer (under g_writeMutex): copies out the oldest message.
bool popQueued(char* out, Destination* destination)
{
    const size_t pos = g_dequeuePos.load(std::memory_order_relaxed);
    const size_t index = pos % kLogQueueSlots;
    QueueCell& cell = g_queue[index];
    const size_t seq = cell.sequence.load(std::memory_order_acquire) + index;
    if (seq != pos + 1)
        return false; // empty
    std::memcpy(out, cell.text, kLogQueueMessageBytes);
    *destination = cell.destination;
    g_dequeuePos.store(pos + 1, std::memory_order_relaxed);
    cell.sequence.store(pos + kLogQueueSlots - index, std::memory_order_release);
    return true;
}

// The start of a text that gives a level; any other start is debug.
struct LevelPrefix
{
    std::string_view text;
    LogLevel level;
};
constexpr LevelPrefix kLevelPrefixes[] = {
    {"ERROR", LogLevel::error},     {"Error", LogLevel::error},
    {"ALERT", LogLevel::warning},   {"WARNING", LogLevel::warning},
    {"Warning", LogLevel::warning}, {"Assert failed", LogLevel::warning},
};

// The level of a text of which start is known; complete when the text ends
// there. Unknown (nullopt) while start could still grow into a prefix.
std::optional<LogLevel> levelOfStart(std::string_view start, bool complete)
{
    bool mayGrow = false;
    for (const LevelPrefix& prefix : kLevelPrefixes)
    {
        if (start.starts_with(prefix.text))
            return prefix.level;
        if (!complete && prefix.text.starts_with(start))
            mayGrow = true;
    }
    if (mayGrow)
        return std::nullopt;
    return LogLevel::debug;
}

// The level of a message from its format: the literal text before the first
// conversion (before the first stop character) starts the message.
std::optional<LogLevel> levelOfFormat(std::string_view format, char stop)
{
    const size_t end = format.find(stop);
    return levelOfStart(format.substr(0, end), end == std::string_view::npos);
}

bool standardErrorIsOutput()
{
    return g_debugOutput.load(std::memory_order_relaxed) == &standardErrorOutput;
}

// Whether a message of that level is written, the destination being chosen
// (or, on the audio thread, not yet known: then the threshold decides).
bool passesChosen(LogLevel level)
{
    if (g_toFile.load(std::memory_order_acquire) || !standardErrorIsOutput())
        return true;
    return level <= logThreshold();
}

// A line about the destination choice on standard error, when the threshold
// lets its level through. The routine ones are debug lines; a log file the
// user asked for that cannot be written is a warning, since the log then goes
// to standard error alone.
void destinationNote(LogLevel level, const char* format, const std::string& path)
{
    if (level <= logThreshold())
        std::fprintf(stderr, format, path.c_str());
}

// Opens the log file for writing, truncated, in append mode: another process
// of the plug-in (a host that runs instances in processes of their own) that
// truncates the same file again then makes this one's later lines go on at
// the new end, where a plain writer would go on at its old offset and leave
// a run of zero bytes in front of them.
FILE* openLogForWriting(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    FILE* file = ::fdopen(fd, "a");
    if (!file)
        ::close(fd);
    return file;
}

// A QXR_LOG_LEVEL that names no level leaves the threshold as it was; the
// user who set it is told so on standard error, once, with the names.
void noteUnknownLevelVariable()
{
    const char* named = AM_getEnvironment(kLogLevelVariable);
    LogLevel level = kDefaultLogThreshold;
    if (named && *named && !parseLogLevel(named, level))
        std::fprintf(stderr,
                     "WARNING: %s='%s' names no log level (error, warning, info or debug); "
                     "it is ignored\n",
                     kLogLevelVariable, named);
}

void chooseDestination()
{
    noteUnknownLevelVariable();
    const auto desktop = AM_Platform::knownFolder(AM_Platform::KnownFolder::Desktop);
    if (desktop)
    {
        std::string path;
        FILE* file = openLogFile(*desktop, path, false);
        destinationNote(LogLevel::debug, "checking deskTopFile at: %s\n", path);
        if (file)
        {
            std::fclose(file);
            file = openLogForWriting(path);
            if (file)
                destinationNote(LogLevel::debug, "deskTopFile found at: %s\n", path);
            else
                destinationNote(LogLevel::warning, "deskTopFile write protected\n", path);
        }
        else
        {
            const std::string folder = *desktop + "/vexo-log";
            struct stat st;
            if (::stat(folder.c_str(), &st) == 0)
            {
                file = openLogFile(folder, path, true);
                const int error = errno;
                destinationNote(LogLevel::debug, "no deskTopFile found\n", path);
                if (!file && LogLevel::warning <= logThreshold())
                    std::fprintf(stderr, "WARNING: can't write the log file %s: %s\n", path.c_str(),
                                 AM_errorText(error).c_str());
            }
        }
        g_logFile = file;
    }
    g_toFile.store(g_logFile != nullptr, std::memory_order_release);
    g_destinationKnown.store(true, std::memory_order_release);
}

// Sends one piece: to the log file, or to the debugger output.
void sendPiece(const char* piece)
{
    if (g_logFile)
    {
        std::fputs(piece, g_logFile);
        std::fflush(g_logFile);
    }
    else
    {
        g_debugOutput.load(std::memory_order_relaxed)(piece);
    }
}

bool takeMessageNumber()
{
    if (g_messageCount.load(std::memory_order_relaxed) > kLogMaxMessages)
        return false;
    return g_messageCount.fetch_add(1, std::memory_order_relaxed) <= kLogMaxMessages;
}

// The current piece of one message. Text characters end a piece at a line
// end; every character ends it at 251 characters, so that no conversion can
// outgrow the buffer. A message whose level is not known yet holds its first
// piece back until it is: that piece holds the whole start that names a
// level. A message that does not pass (or finds the message limit reached)
// drops its pieces.
struct PieceOutput
{
    char piece[kLogPieceLength + 1];
    int length = 0;
    char last = 0;
    bool decided = false;
    bool writing = false;

    // passed: the message's level is known, it passes and it is counted.
    explicit PieceOutput(bool passed) : decided(passed), writing(passed) {}

    void decide()
    {
        decided = true;
        const std::optional<LogLevel> level =
            levelOfStart(std::string_view(piece, static_cast<size_t>(length)), true);
        writing = passesChosen(level.value_or(LogLevel::debug)) && takeMessageNumber();
    }

    void put(char c)
    {
        piece[length++] = c;
        last = c;
        if (length >= kLogPieceLength)
            send();
    }
    void putText(char c)
    {
        piece[length++] = c;
        last = c;
        if (c == '\n' || c == '\r' || length >= kLogPieceLength)
            send();
    }
    void send()
    {
        piece[length] = 0;
        if (!decided)
            decide();
        if (writing)
            sendPiece(piece);
        length = 0;
    }
    // Ends the message with a line feed unless it already ends a line. (A
    // message whose length is a multiple of 251 gets its line feed too.)
    void finish()
    {
        piece[length] = 0;
        if (!decided)
            decide();
        if (!writing)
            return;
        if (g_logFile)
        {
            std::fputs(piece, g_logFile);
            if (last != 0 && last != '\n' && last != '\r')
                std::fputc('\n', g_logFile);
            std::fflush(g_logFile);
        }
        else
        {
            const DebugOutput output = g_debugOutput.load(std::memory_order_relaxed);
            output(piece);
            output("\n");
        }
    }
};

// Bounded output of an audio-thread message.
struct QueueOutput
{
    char text[kLogQueueMessageBytes];
    size_t length = 0;

    void put(char c)
    {
        if (length + 1 < sizeof text)
            text[length++] = c;
    }
    void putText(char c) { put(c); }
};

// Writes out a message of the queue, which passed and was counted when it
// was queued.
void writePlainLocked(const char* text)
{
    PieceOutput out(true);
    for (const char* p = text; *p; ++p)
        out.putText(*p);
    out.finish();
}

void drainLocked()
{
    std::call_once(g_destinationChosen, chooseDestination);
    char text[kLogQueueMessageBytes];
    Destination destination = Destination::log;
    while (popQueued(text, &destination))
    {
        if (destination == Destination::standardOutput)
            g_standardOutput.load(std::memory_order_relaxed)(text);
        else
            writePlainLocked(text);
    }
}

// The writer of audio-thread messages.
struct QueueWriter
{
    AM_STD::Mutex mutex;
    std::condition_variable_any wake;
    bool stop = false;
    std::thread thread;
};
QueueWriter* g_writer = nullptr; // created once, freed when the library goes
std::once_flag g_writerStarted;

// Runs at exit or when the library is unloaded: the writer thread is joined
// before its object is freed, and the queue is written out last.
void stopQueueWriter()
{
    if (!g_writer)
        return;
    {
        std::lock_guard<AM_STD::Mutex> lock(g_writer->mutex);
        g_writer->stop = true;
    }
    g_writer->wake.notify_all();
    if (g_writer->thread.joinable())
        g_writer->thread.join();
    delete g_writer;
    g_writer = nullptr;
    drainLogQueue();
}

void startQueueWriter()
{
    g_writer = new QueueWriter;
    g_writer->thread = std::thread(
        []
        {
            pthread_setname_np(pthread_self(), "qxr-log");
            std::unique_lock<AM_STD::Mutex> lock(g_writer->mutex);
            while (!g_writer->stop)
            {
                g_writer->wake.wait_for(lock, std::chrono::milliseconds(20));
                lock.unlock();
                drainLogQueue();
                lock.lock();
            }
        });
    std::atexit(stopQueueWriter);
}

} // namespace

FILE* openLogFile(const std::string& folder, std::string& outPath, bool write)
{
    std::string name = kDataFolderName;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    outPath = folder + "/" + name + ".log";
    destinationNote(LogLevel::debug, "log path:'%s'\n", outPath);
    return write ? openLogForWriting(outPath) : std::fopen(outPath.c_str(), "re");
}

void setDebugOutput(DebugOutput output)
{
    g_debugOutput.store(output ? output : &standardErrorOutput);
}

namespace
{

// One message, its level known from the format or the caller (known) or
// left to its text.
void writeMessage(std::optional<LogLevel> known, const char* format, ArgList& args)
{
    if (!format)
        return;

    // The audio thread never chooses the destination (that touches files);
    // whoever writes its queue out chooses it first. It decides the level
    // before the message takes a slot of the queue.
    if (onAudioThread())
    {
        if (known && !passesChosen(*known))
            return;
        QueueOutput out;
        detail::runFormat(out, format, args, detail::Dialect::Log);
        out.text[out.length] = 0;
        if (!known && !passesChosen(levelOfStart(std::string_view(out.text, out.length), true)
                                        .value_or(LogLevel::debug)))
            return;
        if (!takeMessageNumber())
            return;
        if (!pushQueued(out.text, out.length, Destination::log))
            g_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }

    // Once the destination is chosen, a message that does not pass takes no
    // lock.
    if (known && g_destinationKnown.load(std::memory_order_acquire) && !passesChosen(*known))
        return;
    std::lock_guard<AM_STD::RecursiveMutex> lock(g_writeMutex);
    drainLocked();
    if (known && !passesChosen(*known))
        return;
    if (known && !takeMessageNumber())
        return;
    PieceOutput out(known.has_value());
    detail::runFormat(out, format, args, detail::Dialect::Log);
    out.finish();
}

} // namespace

void writeLog(const char* format, ArgList& args)
{
    writeMessage(format ? levelOfFormat(format, '%') : std::nullopt, format, args);
}

void writeLogAt(LogLevel level, const char* format, ArgList& args)
{
    writeMessage(level, format, args);
}

LogLevel levelOfText(std::string_view text)
{
    return levelOfStart(text, true).value_or(LogLevel::debug);
}

bool parseLogLevel(std::string_view name, LogLevel& level)
{
    constexpr LogLevel kLevels[] = {LogLevel::error, LogLevel::warning, LogLevel::info,
                                    LogLevel::debug};
    for (const LogLevel candidate : kLevels)
    {
        const std::string_view known = logLevelName(candidate);
        if (name.size() != known.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(name[i])) == known[i];
        if (same)
        {
            level = candidate;
            return true;
        }
    }
    return false;
}

const char* logLevelName(LogLevel level)
{
    switch (level)
    {
        case LogLevel::error:
            return "error";
        case LogLevel::warning:
            return "warning";
        case LogLevel::info:
            return "info";
        case LogLevel::debug:
            return "debug";
    }
    return "debug";
}

LogLevel logThreshold()
{
    int threshold = g_threshold.load(std::memory_order_acquire);
    if (threshold == kThresholdUnread)
    {
        // Reading the environment neither allocates nor locks: safe on any thread.
        LogLevel level = kDefaultLogThreshold;
        const char* named = AM_getEnvironment(kLogLevelVariable);
        const bool fromVariable = named && parseLogLevel(named, level);
        if (fromVariable)
            g_thresholdFromVariable.store(true, std::memory_order_relaxed);
        int expected = kThresholdUnread;
        g_threshold.compare_exchange_strong(expected, static_cast<int>(level),
                                            std::memory_order_acq_rel);
        threshold = g_threshold.load(std::memory_order_acquire);
    }
    return static_cast<LogLevel>(threshold);
}

void setLogThreshold(LogLevel level)
{
    logThreshold(); // reads the variable first
    if (!g_thresholdFromVariable.load(std::memory_order_relaxed))
        g_threshold.store(static_cast<int>(level), std::memory_order_release);
}

bool logPasses(LogLevel level)
{
    if (!g_destinationKnown.load(std::memory_order_acquire) && !onAudioThread())
        return true;
    return passesChosen(level);
}

void setStandardOutput(DebugOutput output)
{
    g_standardOutput.store(output ? output : &standardOutput);
}

void printStandardOutput(const char* text)
{
    if (!text)
        return;
    if (onAudioThread())
    {
        const size_t length = strnlen(text, kLogQueueMessageBytes - 1);
        if (!pushQueued(text, length, Destination::standardOutput))
            g_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Lines queued on the audio thread come out first, in order.
    std::lock_guard<AM_STD::RecursiveMutex> lock(g_writeMutex);
    drainLocked();
    g_standardOutput.load(std::memory_order_relaxed)(text);
}

void prepareAudioThreadLogging()
{
    if (onAudioThread())
        return;
    std::call_once(g_writerStarted, startQueueWriter);
    // The audio thread decides levels by the chosen destination.
    drainLogQueue();
}

void drainLogQueue()
{
    if (onAudioThread())
        return;
    std::lock_guard<AM_STD::RecursiveMutex> lock(g_writeMutex);
    drainLocked();
}

uint32_t droppedLogMessages()
{
    return g_dropped.load(std::memory_order_relaxed);
}

void assertFailed(const char* text)
{
    log("%s", text);
    throw text;
}

namespace detail
{

void logPlainText(const std::string& text)
{
    log("%s", text.c_str());
}

void logPlainTextAt(LogLevel level, const std::string& text)
{
    logAt(level, "%s", text.c_str());
}

bool formattedMayPass(std::string_view format)
{
    const std::optional<LogLevel> level = levelOfFormat(format, '{');
    return !level || logPasses(*level);
}

int formatLogDouble(char* at, double value, int decimals, const char* context)
{
    switch (testFloat(static_cast<float>(value), context))
    {
        case 1:
            // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a counted text, no terminator wanted
            std::memcpy(at, "inf", 3);
            return 3;
        case 2:
            // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a counted text, no terminator wanted
            std::memcpy(at, "NaN", 3);
            return 3;
        default:
            return formatDouble(at, value, decimals);
    }
}

} // namespace detail

} // namespace AM_STD
