// Child program for the log tests: the log picks its destination once per
// process, so each destination case runs in a fresh process.
//
// Commands: repeat <char> <n>   one message of n copies of char
//           messages <n>        n messages "m<i>"
//           text <t>            one message; "\r" and "\n" in t are escapes
//           audio <t>           one message logged on a marked audio thread,
//                               left in the queue for the exit-time writer
//           levels              one message of each kind of level
//           audio-chatter <n>   n debug messages and then a warning on a
//                               marked audio thread, with no writer thread;
//                               then prints "dropped=<count>" to standard
//                               error
//           retruncate <path>   one message, then truncates the log file at
//                               path through a descriptor of its own, as
//                               another process choosing it does, and logs
//                               a second message
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace
{
std::string unescape(const char* t)
{
    std::string out;
    for (; *t; ++t)
    {
        if (t[0] == '\\' && (t[1] == 'r' || t[1] == 'n'))
        {
            out += t[1] == 'r' ? '\r' : '\n';
            ++t;
        }
        else
        {
            out += *t;
        }
    }
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string command = argv[1];
    if (command != "levels" && argc < 3)
        return 2;
    if (command == "repeat" && argc == 4)
    {
        AM_STD::log("%s", std::string(static_cast<size_t>(std::atoi(argv[3])), argv[2][0]).c_str());
    }
    else if (command == "messages")
    {
        const int n = std::atoi(argv[2]);
        for (int i = 0; i < n; ++i)
            AM_STD::log("m%d", i);
    }
    else if (command == "text")
    {
        AM_STD::log("%s", unescape(argv[2]).c_str());
    }
    else if (command == "audio")
    {
        AM_STD::prepareAudioThreadLogging();
        AM_STD::AudioThreadScope audio;
        AM_STD::log("%s", argv[2]);
    }
    else if (command == "levels")
    {
        AM_STD::log("plain chatter %d", 1);
        AM_STD::log("%s", "chatter through a text");
        AM_STD::log("ERROR: an error line");
        AM_STD::log("%s", "Error in a text");
        AM_STD::log("Warning! a warning line");
        AM_STD::log("ALERT! an alert line");
        AM_STD::logAt(AM_STD::LogLevel::info, "an info line");
        AM_STD::logDebug("WARNING: a warning nobody can act on");
        AM_logFormatted("{} chatter", "brace");
        AM_logFormatted("ERROR: {} failed", "brace");
        AM_logFormattedAt(AM_STD::LogLevel::info, "{} info", "brace");
    }
    else if (command == "audio-chatter")
    {
        const int n = std::atoi(argv[2]);
        {
            AM_STD::AudioThreadScope audio;
            for (int i = 0; i < n; ++i)
                AM_STD::log("chatter %d", i);
            AM_STD::log("WARNING: after the chatter");
        }
        AM_STD::drainLogQueue();
        std::fprintf(stderr, "dropped=%u\n", AM_STD::droppedLogMessages());
    }
    else if (command == "retruncate")
    {
        AM_STD::log("before the other process");
        const int fd = ::open(argv[2], O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return 3;
        ::close(fd);
        AM_STD::log("after the other process");
    }
    else
    {
        return 2;
    }
    return 0;
}
