// Runs PScript against the engaged parameter test patch in a fresh process
// and prints the result to standard output; the log goes to standard error.
//
//   pscript_probe path-get <path>          prints "<value> ok" or "<value> failed"
//   pscript_probe path-set <path> <value>  prints "ok" or "failed"
//   pscript_probe rand <low> <high>        prints the first draw of "rand"
//   pscript_probe pscript '<?...?>'        compiles and runs the script (after
//                                          its "<?"), prints the characters
//                                          consumed; the variables are dumped
#include "ParamTestPatch.h"
#include "ScriptRig.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

void print(const char* format, float value, const char* word)
{
    char line[128];
    AM_STD::sprintv(line, format, value, word);
    std::fputs(line, stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fputs("usage: pscript_probe path-get|path-set|rand ...\n", stderr);
        return 2;
    }
    const char* command = argv[1];
    if (std::strcmp(command, "rand") == 0 && argc >= 4)
    {
        // The first draw of the process-wide generator.
        qxr_test::MachineRig rig;
        rig.machine->f(0) = std::strtof(argv[2], nullptr);
        rig.machine->f(1) = std::strtof(argv[3], nullptr);
        rig.addCall(rig.builtin("rand"), 0, 0);
        rig.addInt(AM_ScriptOp::kEndOfLine, 0, 1);
        rig.run();
        print("%.6f%s\n", rig.machine->f(0), "");
        return 0;
    }
    qxr_test::ParamTestOwner owner;
    qxr_test::buildParamTestPatch(owner);
    owner.engage();
    ParamKeyWords& keyWords = *owner.paraMan->getKeyWords();
    if (std::strcmp(command, "path-get") == 0)
    {
        float value = 0.0f;
        const bool ok = keyWords.getPathValue(argv[2], &value);
        print("%.2f %s\n", value, ok ? "ok" : "failed");
        return 0;
    }
    if (std::strcmp(command, "pscript") == 0)
    {
        const char* script = argv[2];
        if (std::strncmp(script, "<?", 2) == 0)
            script += 2;
        AM_ScriptMachine* machine = AM_ScriptMachine::create(&keyWords);
        const int32_t used = AM_ScriptMachine::compileAndRun(machine, script, 1);
        char line[64];
        AM_STD::sprintv(line, "%d\n", used);
        std::fputs(line, stdout);
        AM_ScriptVariables::dump(machine);
        AM_ScriptMachine::destroy(machine);
        return 0;
    }
    if (std::strcmp(command, "path-set") == 0 && argc >= 4)
    {
        const bool ok = keyWords.setPathValue(argv[2], std::strtof(argv[3], nullptr));
        std::fputs(ok ? "ok\n" : "failed\n", stdout);
        return 0;
    }
    std::fputs("unknown command\n", stderr);
    return 2;
}
