// Prints the descriptor table of the oscillator voice, one of its child
// modules or the sequencer, chosen by short name: module_params_probe PhsIV
// (or Osc1, Osc2, Multi1, Multi2, Filt1, Lag1, Seq1). Exit status 2 for an
// unknown name.
#include "OscTestRig.h"
#include "modules/Quintar_Sequencer.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    qxr_test::OscRig rig(0);
    Quintar_Sequencer sequencer(&rig.owner, "Seq1: Sequencer1", rig.osc, 0);
    const char* name = argc > 1 ? argv[1] : "PhsIV";
    AM_AudioObject* module = std::strcmp(name, "Seq1") == 0 ? &sequencer : rig.module(name);
    if (!module)
    {
        std::fprintf(stderr, "no module %s\n", argc > 1 ? argv[1] : "");
        return 2;
    }
    std::fputs(qxr_test::describeModuleTable(module).c_str(), stdout);
    return 0;
}
