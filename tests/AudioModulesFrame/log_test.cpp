// The debug log: pieces, conversions, destination choice, limits, the
// audio-thread queue, assertions and brace-style messages.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using Pieces = std::vector<std::string>;

TEST(LogPieces, CutAtLineEndsAndAfter251Characters)
{
    LogCapture log;
    AM_STD::log("first\nsecond");
    // A line end stays with the piece it closes. The last piece has none, so the log adds one as a
    // piece of its own.
    EXPECT_EQ(log.pieces(), (Pieces{"first\n", "second", "\n"}));

    log.clear();
    AM_STD::log(std::string(600, 'x').c_str());
    // 600 characters split into 251 + 251 + 98, and the closing line end follows separately.
    EXPECT_EQ(log.pieces(),
              (Pieces{std::string(251, 'x'), std::string(251, 'x'), std::string(98, 'x'), "\n"}));

    log.clear();
    AM_STD::log("");
    // An empty text still makes one empty piece before the line end.
    EXPECT_EQ(log.pieces(), (Pieces{"", "\n"}));
}

TEST(LogPieces, TextArgumentsAreCutLikeFormatText)
{
    LogCapture log;
    // The cut falls inside the argument's text: a carriage return ends a piece just as a line feed
    // does, and the rest of the argument starts the next piece together with the ">".
    AM_STD::log("<%s>", "a\rb");
    EXPECT_EQ(log.pieces(), (Pieces{"<a\r", "b>", "\n"}));
}

TEST(LogPieces, LongConversionsNeverOutgrowAPiece)
{
    LogCapture log;
    // Each number takes 202 characters, "0." and 200 digits. The two do not fit into one piece of
    // 251, so the second has to be split across pieces.
    AM_STD::log("%.200f %.200f", 1.0 / 3.0, 2.0 / 3.0);
    const Pieces pieces = log.pieces();
    for (const auto& piece : pieces)
        EXPECT_LE(piece.size(), 251u);
    const std::string text = log.text();
    // Two numbers of 202 characters, the blank between them and the closing line end make 406, so
    // the cutting loses nothing.
    EXPECT_EQ(text.size(), 2 * 202 + 1 + 1u);
    EXPECT_EQ(text.substr(0, 12), "0.3333333333");
}

TEST(LogConversions, DoublesAreCheckedAsFloats)
{
    LogCapture log;
    // 1e300 is beyond the range of a float and becomes inf, although it is a finite double. A
    // plain %f writes two decimals, so 0.5 reads 0.50.
    AM_STD::log("%f|%.1f|%f", 1e300, std::nan(""), 0.5);
    EXPECT_TRUE(log.contains("inf|NaN|0.50\n")) << log.text();
    // The checks' own messages come first, as messages of their own.
    EXPECT_TRUE(log.contains("test_Float infinity at check printfdouble"));
    EXPECT_TRUE(log.contains("test_Float NaN at check printfdouble"));
}

TEST(LogConversions, VectorWritesFourFloats)
{
    LogCapture log;
    // 1e-40f lies below the smallest normal float, about 1.18e-38. It is reported as a denormal
    // and still written as 0.00.
    alignas(16) const float v[4] = {1.0f, -2.5f, INFINITY, 1e-40f};
    AM_STD::log("v=%v", v);
    const std::string text = log.text();
    EXPECT_NE(text.find("v=1.00 -2.50 inf 0.00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("test_Float denormal at check logging"), std::string::npos);
    // The denormal line is logged while the message is still being built.
    EXPECT_LT(text.find("test_Float denormal"), text.find("v=1.00 -2.50 inf"));
}

TEST(LogConversions, RectangleWritesBracketedFields)
{
    LogCapture log;
    const float r[4] = {0.0f, 1.0f, 2.5f, 3.0f};
    // A null rectangle is written as [NULL] instead of being read.
    AM_STD::log("%R %R", r, static_cast<const float*>(nullptr));
    EXPECT_EQ(log.text(), "[0.00, 1.00, 2.50, 3.00] [NULL]\n");
}

TEST(LogErrors, MissingArgumentThrowsAndLosesThePartialPiece)
{
    LogCapture log;
    // The "x=" before the conversion was already formatted when the throw came. It must not turn
    // up in front of the next message, which is why "next" has to stand alone.
    EXPECT_THROW(AM_STD::log("x=%d"), const char*);
    AM_STD::log("next");
    EXPECT_EQ(log.text(), "next\n");
}

TEST(LogAssertion, LogsThenThrowsTheSameText)
{
    LogCapture log;
    try
    {
        // The condition is false on purpose. A plain EXPECT_THROW would not give access to the
        // thrown text, which is compared with the log below.
        AM_ASSERT(1 + 1 == 3, "parameter error");
        FAIL() << "no throw";
    }
    catch (const char* text)
    {
        const std::string t = text;
        EXPECT_EQ(t.rfind("Assert failed at ", 0), 0u);
        EXPECT_NE(t.find("log_test.cpp line "), std::string::npos);
        EXPECT_TRUE(t.ends_with(": \"parameter error\""));
        // The log holds the thrown text and a line end and nothing else, so the failure is logged
        // exactly once.
        EXPECT_EQ(log.text(), t + "\n");
    }
}

TEST(LogLevels, ThePlainMessagesLevelComesFromTheStartOfItsText)
{
    using AM_STD::LogLevel;
    // Only the very start of the text counts, and its case matters: a leading blank, lower case or
    // a word further in all leave the message at debug. "Assert failed" counts as a warning, not
    // an error.
    const std::pair<const char*, LogLevel> cases[] = {
        {"ERROR: no image folder at x", LogLevel::error},
        {"ERROR decodeBinaryText: no '?' starts the text", LogLevel::error},
        {"Error: AM_View_Interface::connect", LogLevel::error},
        {"ALERT! exception in idle", LogLevel::warning},
        {"ALERT: misuse", LogLevel::warning},
        {"WARNING: something", LogLevel::warning},
        {"Warning! AudioPreferenceExtractor", LogLevel::warning},
        {"Assert failed at x line 1: \"y\"", LogLevel::warning},
        {"MidiBankSelect 3", LogLevel::debug},
        {"EEEK! - We've read '?' at 12 of 14", LogLevel::debug},
        {"CIRCUIT ERROR: in the middle", LogLevel::debug},
        {" ERROR after a blank", LogLevel::debug},
        {"error in lower case", LogLevel::debug},
        {"ERR", LogLevel::debug},
        {"", LogLevel::debug},
    };
    for (const auto& [text, level] : cases)
        EXPECT_EQ(AM_STD::levelOfText(text), level) << text;

    // Starts at a level other than the expected one, so the check below proves that the parser
    // wrote its result.
    AM_STD::LogLevel parsed = LogLevel::error;
    EXPECT_TRUE(AM_STD::parseLogLevel("DeBuG", parsed));
    EXPECT_EQ(parsed, LogLevel::debug);
    for (const char* name : {"error", "warning", "info", "debug"})
    {
        // Each name must survive the round trip through parseLogLevel and logLevelName. Parsing
        // ignores case, while the name written back is lower case.
        EXPECT_TRUE(AM_STD::parseLogLevel(name, parsed)) << name;
        EXPECT_STREQ(AM_STD::logLevelName(parsed), name);
    }
    // An empty name and one with a trailing blank are refused, since nothing is trimmed.
    EXPECT_FALSE(AM_STD::parseLogLevel("", parsed));
    EXPECT_FALSE(AM_STD::parseLogLevel("debug ", parsed));
}

// A test's capture hears every level, whatever the threshold.
TEST(LogLevels, ACapturedLogHearsEveryLevel)
{
    // The threshold outlives this test, so the old value is kept and put back for the tests that
    // follow.
    const AM_STD::LogLevel before = AM_STD::logThreshold();
    AM_STD::setLogThreshold(AM_STD::LogLevel::error);
    LogCapture log;
    AM_STD::log("chatter");
    // logDebug fixes the level at debug whatever the text starts with, so at the error threshold
    // this line would be held back without the capture.
    AM_STD::logDebug("WARNING: quiet");
    AM_logFormatted("{} chatter", "brace");
    AM_STD::setLogThreshold(before);
    EXPECT_EQ(log.text(), "chatter\nWARNING: quiet\nbrace chatter\n");
}

TEST(LogFormatted, WritesBraceMessagesAsPlainText)
{
    LogCapture log;
    // The "%d %s" arrives inside an argument and must come out unchanged. If the finished text
    // were used as a format for log, it would ask for arguments that do not exist.
    AM_logFormatted("Could not copy {} to {} - {}.", std::filesystem::path("/a/b"),
                    std::string("c %d %s"), "busy");
    EXPECT_EQ(log.text(), "Could not copy /a/b to c %d %s - busy.\n");

    log.clear();
    // A broken brace format does not throw at the caller. It is reported in the log as an error
    // that quotes the format.
    AM_logFormatted("broken {", 1);
    EXPECT_TRUE(log.contains("ERROR: bad log format 'broken {'")) << log.text();
}

TEST(LogAudioThread, MessagesAreQueuedAndWrittenInOrderByAnotherThread)
{
    LogCapture log;
    AM_STD::prepareAudioThreadLogging();
    {
        AM_STD::AudioThreadScope audio;
        for (int i = 0; i < 5; ++i)
            AM_STD::log("audio %d", i);
        // Were this call to write on the marked thread, rendering could be held up by the output.
        AM_STD::drainLogQueue(); // refused on the audio thread
    }
    // The mark ended with the block above, so this thread may now empty the queue before the text
    // is compared.
    AM_STD::drainLogQueue();
    EXPECT_EQ(log.text(), "audio 0\naudio 1\naudio 2\naudio 3\naudio 4\n");
}

TEST(LogAudioThread, LoggingWhileRenderingDoesNotAllocate)
{
    LogCapture log;
    // Created before the block, so it covers the whole logging call, from formatting to queueing.
    qxr_test::RenderAllocationCounter allocations;
    {
        AM_STD::AudioThreadScope audio;
        const float v[4] = {1, 2, 3, 4};
        // The message mixes a float, a text, a vector and an integer, so each of these conversions
        // has to work without the heap.
        AM_STD::log("bpm < 10.0 - %f %s %v %d", 0.5, "text", v, 7);
    }
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_TRUE(log.contains("bpm < 10.0 - 0.50 text 1.00 2.00 3.00 4.00 7\n"));
}

TEST(LogAudioThread, FullQueueDropsAndCounts)
{
    LogCapture log;
    // The drop count runs on across tests, so only the difference from this value belongs to the
    // messages below.
    const uint32_t droppedBefore = AM_STD::droppedLogMessages();
    const int extra = 10;
    {
        AM_STD::AudioThreadScope audio;
        for (int i = 0; i < AM_STD::kLogQueueSlots + extra; ++i)
            AM_STD::log("q%d", i);
    }
    // The writer thread may have emptied part of the queue meanwhile, so at
    // most `extra` were lost.
    const uint32_t dropped = AM_STD::droppedLogMessages() - droppedBefore;
    EXPECT_LE(dropped, static_cast<uint32_t>(extra));
    AM_STD::drainLogQueue();
    const std::string text = log.text();
    // A full queue refuses the newest message and keeps those already waiting, so the text must
    // still begin with the first two.
    EXPECT_EQ(text.rfind("q0\nq1\n", 0), 0u);
    // Each message that was not dropped has exactly one line: if 4 were lost, kLogQueueSlots + 6
    // lines remain.
    EXPECT_EQ(static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n')),
              AM_STD::kLogQueueSlots + extra - dropped);
}

TEST(LogThreads, ConcurrentMessagesStayWhole)
{
    LogCapture log;
    std::vector<std::thread> threads;
    threads.reserve(4);
    // Each lambda takes its own copy of t, because the loop changes t while the threads run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 200; ++i)
                    AM_STD::log("thread %d message %d end", t, i);
            });
    for (auto& thread : threads)
        thread.join();
    const std::string text = log.text();
    // Every 50th message of each thread is searched for as a whole line, 16 in all. A line broken
    // up by another thread's text would not be found.
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 200; i += 50)
        {
            const std::string line =
                "thread " + std::to_string(t) + " message " + std::to_string(i) + " end\n";
            EXPECT_NE(text.find(line), std::string::npos) << line;
        }
    // 4 threads with 200 messages each must give 800 line ends, so none is lost or doubled.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 800);
}

TEST(LogGuard, EntryPointGuardLogsAndAnswersNeutral)
{
    LogCapture log;
    // The guard catches whatever is thrown and answers with the value passed in, here -1. The
    // three throws cover a plain text, a standard exception and a type that carries no message.
    EXPECT_EQ(AM_STD::callGuarded("effOpen", -1, []() -> int { throw "boom"; }), -1);
    EXPECT_EQ(
        AM_STD::callGuarded("getChunk", 0, []() -> int { throw std::runtime_error("bad chunk"); }),
        0);
    // This form has no result, so it takes no neutral value.
    AM_STD::callGuarded("idle", [] { throw 42; });
    EXPECT_TRUE(log.contains("ALERT! exception in effOpen: boom"));
    EXPECT_TRUE(log.contains("ALERT! exception in getChunk: bad chunk"));
    EXPECT_TRUE(log.contains("ALERT! exception in idle: unknown exception"));
}

// Destination choice, one child process per case.
class LogDestination : public testing::Test
{
protected:
    // Declared before desktop, whose initial value is built from it.
    qxr_test::TempDir home;
    std::string desktop = home.file("Desktop");

    // level: the value of QXR_LOG_LEVEL (empty names no level).
    qxr_test::ProcessResult probe(const std::vector<std::string>& args,
                                  const std::string& level = "debug")
    {
        // The home, configuration and desktop folders all point into the temporary folder, so the
        // child finds only what the test has put there and leaves the user's own log alone. The
        // desktop path is passed even when the folder does not exist.
        return qxr_test::runProcess(
            QXR_TEST_BIN_DIR "/log_probe", args,
            {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.file(".config"),
             "XDG_DESKTOP_DIR=" + desktop, std::string(AM_STD::kLogLevelVariable) + "=" + level});
    }
};

TEST_F(LogDestination, ExistingDesktopFileIsTruncatedAndUsed)
{
    const std::string file = desktop + "/QuintarXR.log";
    ASSERT_TRUE(qxr_test::writeFile(file, "old content that must go\n"));
    const auto r = probe({"repeat", "x", "600"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The old content is gone, and the three pieces of the message stand in the file without a
    // seam.
    EXPECT_EQ(qxr_test::readFile(file), std::string(600, 'x') + "\n");
    // These notes about the search are debug lines. They show up here because probe asks for the
    // debug level by default.
    EXPECT_NE(r.err.find("log path:'" + file + "'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("checking deskTopFile at: " + file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("deskTopFile found at: " + file), std::string::npos) << r.err;
}

TEST_F(LogDestination, LogFolderOnTheDesktopGetsANewFile)
{
    // The folder alone is enough to ask for a log file: the file in it does not exist yet and is
    // created.
    std::filesystem::create_directories(desktop + "/vexo-log");
    const auto r = probe({"text", "hello"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qxr_test::readFile(desktop + "/vexo-log/QuintarXR.log"), "hello\n");
    EXPECT_NE(r.err.find("no deskTopFile found"), std::string::npos) << r.err;
}

TEST_F(LogDestination, WithoutEitherTextGoesToTheDebuggerOutput)
{
    const auto r = probe({"text", "hello"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("hello\n"), std::string::npos) << r.err;
    // Compare the case with the log folder above, where this note does appear.
    EXPECT_EQ(r.err.find("no deskTopFile found"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(desktop + "/QuintarXR.log"));
}

TEST_F(LogDestination, WriteProtectedDesktopFileFallsBackToTheDebugger)
{
    // The permission bits set below do not stop root, so the test would fail without saying
    // anything about the log.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    const std::string file = desktop + "/QuintarXR.log";
    ASSERT_TRUE(qxr_test::writeFile(file, "keep"));
    chmod(file.c_str(), 0444);
    const auto r = probe({"text", "hello"});
    EXPECT_NE(r.err.find("deskTopFile write protected"), std::string::npos) << r.err;
    // The file must not be truncated before it is known to be writable.
    EXPECT_EQ(qxr_test::readFile(file), "keep");
}

// A log file asked for that cannot be written (a folder in the file's place,
// a file in the log folder's place) is said at the default level, and the
// messages still reach standard error.
TEST_F(LogDestination, UnwritableLogFileIsReportedAtTheDefaultLevel)
{
    struct Case
    {
        std::string inTheWay; // made a folder (ends with '/') or a file
        std::string note;
    };
    // In the first case a folder bears the log file's name. In the second a plain file stands
    // where the log folder should be, so opening a path through it fails with "Not a directory".
    const Case cases[] = {
        {"QuintarXR.log/", "deskTopFile write protected\n"},
        {"vexo-log", "WARNING: can't write the log file " + desktop +
                         "/vexo-log/QuintarXR.log: Not a directory\n"},
    };
    for (const Case& c : cases)
    {
        // Each case starts from an empty desktop, or the obstacle of the case before would still
        // be in the way.
        std::filesystem::remove_all(desktop);
        std::filesystem::create_directories(desktop);
        if (c.inTheWay.ends_with('/'))
            std::filesystem::create_directories(desktop + "/" + c.inTheWay);
        else
            ASSERT_TRUE(qxr_test::writeFile(desktop + "/" + c.inTheWay, "a file"));
        const auto r = probe({"text", "ERROR: still seen"}, "");
        ASSERT_EQ(r.status, 0) << r.err;
        // The whole of standard error is compared, so any further note at the default level fails
        // the test.
        EXPECT_EQ(r.err, c.note + "ERROR: still seen\n") << c.inTheWay;
    }
}

// Another process of the plug-in (a host that runs each instance in a
// process of its own) truncates the file when it chooses it; the lines
// written after that start at the new end, with no zero bytes before them.
TEST_F(LogDestination, AnotherProcessTruncatingTheFileLeavesNoZeroBytes)
{
    const std::string file = desktop + "/QuintarXR.log";
    ASSERT_TRUE(qxr_test::writeFile(file, ""));
    const auto r = probe({"retruncate", file});
    ASSERT_EQ(r.status, 0) << r.err;
    // The first message and its line end are 25 bytes. A writer that kept its old position would
    // start again at byte 25 of the emptied file, with 25 zero bytes in front.
    EXPECT_EQ(qxr_test::readFile(file), "after the other process\n");
}

// Standard error gets the levels up to the threshold; a log file gets all.
TEST_F(LogDestination, StandardErrorShowsTheLevelsUpToTheThreshold)
{
    // These four lists repeat what the probe's "levels" command logs, grouped by level, and must
    // change with it. A text can sit in a group its wording does not suggest, since logDebug sets
    // the level itself.
    const std::vector<std::string> errors{"ERROR: an error line", "Error in a text",
                                          "ERROR: brace failed"};
    const std::vector<std::string> warnings{"Warning! a warning line", "ALERT! an alert line"};
    const std::vector<std::string> infos{"an info line", "brace info"};
    const std::vector<std::string> debugs{"plain chatter 1", "chatter through a text",
                                          "WARNING: a warning nobody can act on", "brace chatter"};
    struct Case
    {
        std::string level;
        size_t shown; // how many of the groups above, most severe first
    };
    // An empty and an unknown level both fall back to the default, which shows errors and
    // warnings. "Warning" shows that the variable's case does not matter.
    for (const Case& c : {Case{"", 2}, Case{"error", 1}, Case{"Warning", 2}, Case{"info", 3},
                          Case{"debug", 4}, Case{"nonsense", 2}})
    {
        const auto r = probe({"levels"}, c.level);
        ASSERT_EQ(r.status, 0) << r.err;
        size_t group = 0;
        for (const auto* lines : {&errors, &warnings, &infos, &debugs})
        {
            // Checks both ways: with "info" three groups are shown, so groups 0 to 2 must be
            // present and group 3, the debug lines, must be absent.
            for (const std::string& line : *lines)
                EXPECT_EQ(r.err.find(line + "\n") != std::string::npos, group < c.shown)
                    << "QXR_LOG_LEVEL=" << c.level << ": " << line << "\n"
                    << r.err;
            ++group;
        }
        // A name that is no level is said once; an empty one is no name.
        const std::string unknown = "WARNING: QXR_LOG_LEVEL='" + c.level +
                                    "' names no log level (error, warning, info or debug); "
                                    "it is ignored\n";
        EXPECT_EQ(r.err.find(unknown) != std::string::npos, c.level == "nonsense") << r.err;
        // The first and the last match being equal means that the phrase occurs once or not at
        // all.
        EXPECT_EQ(r.err.find("names no log level"), r.err.rfind("names no log level"));
        // The lines about the destination are debug lines.
        EXPECT_EQ(r.err.find("log path:'") != std::string::npos, c.shown == 4) << c.level;
        EXPECT_EQ(r.err.find("checking deskTopFile at: ") != std::string::npos, c.shown == 4);
        EXPECT_TRUE(r.out.empty()) << r.out;
    }

    const std::string file = desktop + "/QuintarXR.log";
    ASSERT_TRUE(qxr_test::writeFile(file, ""));
    // The strictest threshold is used with a log file in place, to show that it limits standard
    // error and not the file.
    const auto r = probe({"levels"}, "error");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "every message goes to the file, and the notes are debug lines";
    const std::string logged = qxr_test::readFile(file);
    for (const auto* lines : {&errors, &warnings, &infos, &debugs})
        for (const std::string& line : *lines)
            EXPECT_NE(logged.find(line + "\n"), std::string::npos) << line;
}

// The audio thread drops a message that does not pass before it takes a
// slot of the queue, so chatter cannot crowd out a warning.
TEST_F(LogDestination, AudioThreadChatterBelowTheThresholdTakesNoQueueSlot)
{
    // Twice as many messages as the queue has slots would overflow it if they were queued.
    // Messages held back by the threshold do not count as dropped either, hence dropped=0.
    const auto r = probe({"audio-chatter", std::to_string(2 * AM_STD::kLogQueueSlots)}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "WARNING: after the chatter\ndropped=0\n");

    // At the debug level the same chatter does pass, and it comes out in order ahead of the
    // warning.
    const auto chatty = probe({"audio-chatter", "3"}, "debug");
    EXPECT_NE(chatty.err.find("chatter 0\nchatter 1\nchatter 2\nWARNING: after the chatter\n"),
              std::string::npos)
        << chatty.err;
}

TEST_F(LogDestination, LineEndsOfTheLastPiece)
{
    const std::string file = desktop + "/QuintarXR.log";
    struct Case
    {
        std::vector<std::string> args;
        std::string expected;
    };
    // The probe turns the escaped \r and \n into real characters. A text that already ends in
    // either gets no second line end, and an empty text leaves the file empty. 502 is exactly 2 *
    // 251, so the line end has to come without a third piece to carry it.
    const Case cases[] = {
        {{"text", "ends with cr\\r"}, "ends with cr\r"},
        {{"text", "ends with lf\\n"}, "ends with lf\n"},
        {{"text", ""}, ""},
        // A message of exactly two pieces still ends its line.
        {{"repeat", "y", "502"}, std::string(502, 'y') + "\n"},
    };
    for (const Case& c : cases)
    {
        // The file is emptied for each case, and its presence is what makes the probe choose it.
        ASSERT_TRUE(qxr_test::writeFile(file, ""));
        const auto r = probe(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(qxr_test::readFile(file), c.expected) << c.args[1];
    }
}

TEST_F(LogDestination, OnlyTheFirst100001MessagesAreWritten)
{
    const std::string file = desktop + "/QuintarXR.log";
    ASSERT_TRUE(qxr_test::writeFile(file, ""));
    const auto r = probe({"messages", "100005"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = qxr_test::readFile(file);
    // Counting starts at 0, so the messages m0 to m100000 are written, 100001 in all, and m100001
    // to m100004 are left out.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100001);
    EXPECT_TRUE(text.ends_with("m100000\n"));
}

TEST_F(LogDestination, QueuedAudioMessagesReachTheFileAtExit)
{
    const std::string file = desktop + "/QuintarXR.log";
    ASSERT_TRUE(qxr_test::writeFile(file, ""));
    // The probe returns from main without draining the queue itself, so the line reaches the file
    // only if the exit-time writer empties the queue before the process ends.
    const auto r = probe({"audio", "from the audio thread"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qxr_test::readFile(file), "from the audio thread\n");
}

} // namespace
