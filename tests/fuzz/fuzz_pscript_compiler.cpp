// Feeds the PScript compiler random source: the first byte picks whether
// the rest is compiled directly, as up to four scripts (split at 0xFF) on
// one machine over the test patch's keywords, or read as a preset text with
// script blocks. Afterwards the machine must be back at scope level 0 with
// no compile open, and a failed script must have left no code behind.
#include "presets/LoaderRig.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_PScript.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

void quiet(const char*) {}

qxr_test::LoaderRig& rig()
{
    static qxr_test::LoaderRig* shared = new qxr_test::LoaderRig();
    return *shared;
}

void fail(const char* what, int32_t a, int32_t b)
{
    std::fprintf(stderr, "%s: %d, %d\n", what, a, b);
    std::abort();
}

void compileScripts(const uint8_t* data, size_t size)
{
    AM_ScriptMachine* m = AM_ScriptMachine::create(rig().owner.paraMan->getKeyWords());
    m->stepsLeft = 300000;
    size_t from = 0;
    for (int script = 0; script < 4 && from <= size; ++script)
    {
        size_t to = from;
        while (to < size && data[to] != 0xFF)
            ++to;
        const std::string text(reinterpret_cast<const char*>(data + from), to - from);
        const int32_t before = m->InstructionPointer;
        const int32_t used =
            AM_ScriptMachine::compileAndRun(m, text.c_str(), 1, static_cast<int32_t>(text.size()));
        if (used < 0 || used > static_cast<int32_t>(text.size()))
            fail("characters consumed out of range", used, static_cast<int32_t>(text.size()));
        if (m->InstructionPointer < before || m->InstructionPointer > AM_ScriptMachine::kCodeSize)
            fail("code count", before, m->InstructionPointer);
        if (m->scopeLevel != 0 || m->nesting != 0 || m->callDepth != 0)
            fail("state left open", static_cast<int32_t>(m->scopeLevel), m->nesting);
        from = to + 1;
    }
    AM_ScriptVariables::dump(m);
    AM_ScriptMachine::destroy(m);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    AM_STD::setDebugOutput(&quiet);
    rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0)
    {
        compileScripts(data + 1, size - 1);
        return 0;
    }
    std::string text = "#defaults=no\n#cm=VCF\n<?";
    text.append(reinterpret_cast<const char*>(data + 1), size - 1);
    text += "?>\nCut=3\n";
    rig().load(text, 1);
    ParamKeyWords* keyWords = rig().owner.paraMan->getKeyWords();
    if (keyWords->activeMachines != 0 || keyWords->getAccessors() || keyWords->getFunctions())
        fail("keyword manager not released", keyWords->activeMachines, 0);
    return 0;
}
