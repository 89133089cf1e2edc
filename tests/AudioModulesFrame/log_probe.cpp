// Child program for the log tests: the log picks its destination once per
// process, so each destination case runs in a fresh process.
//
// Commands: repeat <char> <n>   one message of n copies of char
//           messages <n>        n messages "m<i>"
//           text <t>            one message; "\r" and "\n" in t are escapes
//           audio <t>           one message logged on a marked audio thread,
//                               left in the queue for the exit-time writer
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstdlib>
#include <cstring>
#include <string>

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
    if (argc < 3)
        return 2;
    const std::string command = argv[1];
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
    else
    {
        return 2;
    }
    return 0;
}
