// Plays a script of notes through a voice circuit and prints, per chunk of
// 64 samples, each voice that is not idle (state, playing flag, keys) and
// the gate events of the chunk.
//
//   voices_probe --mode mono --prio last --voices 5 --samples 8000
//                --events "0:on60/100 1000:on64/100 3000:off64 5000:off60"
#include "VoiceRig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

int indexOf(const char* const* names, int count, const char* name)
{
    for (int i = 0; i < count; ++i)
        if (std::strcmp(names[i], name) == 0)
            return i;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    static const char* const kModes[] = {"poly", "mono", "legato", "duo"};
    static const char* const kPriorities[] = {"last", "lowest", "highest"};
    int mode = 0;
    int priority = 0;
    int voices = 5;
    long long samples = 8000;
    std::string events;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--mode")
            mode = indexOf(kModes, 4, value);
        else if (option == "--prio")
            priority = indexOf(kPriorities, 3, value);
        else if (option == "--voices")
            voices = std::atoi(value);
        else if (option == "--samples")
            samples = std::atoll(value);
        else if (option == "--events")
            events = value;
        else
            mode = -1;
    }
    std::vector<qxr_test::ScriptEvent> script;
    if (mode < 0 || priority < 0 || voices < 0 || voices > 5 ||
        !qxr_test::parseScript(events, script))
    {
        std::fprintf(stderr, "usage: voices_probe --mode poly|mono|legato|duo --prio "
                             "last|lowest|highest --voices 0..5 --samples N --events SCRIPT\n");
        return 2;
    }
    qxr_test::VoiceRig rig;
    rig.set(0, static_cast<float>(voices));
    rig.set(2, static_cast<float>(mode));
    rig.set(23, static_cast<float>(priority));
    std::fputs(qxr_test::traceScript(rig, script, samples).c_str(), stdout);
    return 0;
}
