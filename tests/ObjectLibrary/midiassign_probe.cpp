// Engages a parameter manager with the product's audio preferences behind
// its "Preferences" addressee, delivers one InterCom message given as
// arguments (addressees, subject, body) through "iCom:iMSG", and prints the
// messages queued for the editor ("<addressee> <subject> <body>") and the
// host callbacks ("callback <code> <value>"), one a line.
#include "MidiAssignTestRig.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: midiassign_probe <addressees> <subject> <body>\n");
        return 2;
    }
    int status = 0;
    {
        qxr_test::MidiAssignRig rig;
        rig.owner.preferences =
            AM_PreferencesAudio::findOrCreate({quintarProductNames(), true, true});
        if (!rig.owner.preferences)
            return 1;
        rig.deliver(argv[1], argv[2], argv[3]);
        for (const std::string& message : rig.poll())
        {
            std::string line = message;
            for (char& c : line)
                c = c == '|' ? ' ' : c;
            std::printf("%s\n", line.c_str());
        }
        for (const auto& [code, value] : rig.owner.hostCalls)
            std::printf("callback %d %ld\n", code, static_cast<long>(value));
        status = rig.owner.hostCalls.empty() ? 1 : 0;
    }
    AM_PreferencesAudio::destroyAll();
    return status;
}
