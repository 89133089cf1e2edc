// A library for the test host's own checks: a VST2 entry point that answers
// with the nonsense named by the environment variable QXHOST_NONSENSE
// ("null", "magic", "channels" or "chunk"). Built without it, as
// qxhost_noentry, it has no entry point at all.
#include "tools/qxhost/QxHostVst2.h"

#include <cstdlib>
#include <cstring>

#ifdef QXHOST_WITH_ENTRY

using namespace qxhost::vst2;

namespace
{

AEffect record;

VstIntPtr dispatch(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    if (opcode == effGetChunk && ptr)
    {
        *static_cast<void**>(ptr) = nullptr;
        return 4096;
    }
    return 0;
}

void processNothing(AEffect*, float**, float**, VstInt32) {}
void setNothing(AEffect*, VstInt32, float) {}
float getNothing(AEffect*, VstInt32)
{
    return 0.0f;
}

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback)
{
    // NOLINTNEXTLINE(concurrency-mt-unsafe): nothing changes the environment meanwhile
    const char* kind = std::getenv("QXHOST_NONSENSE");
    if (!kind || std::strcmp(kind, "null") == 0)
        return nullptr;
    std::memset(&record, 0, sizeof record);
    record.magic = std::strcmp(kind, "magic") == 0 ? 0x12345678 : kEffectMagic;
    record.dispatcher = &dispatch;
    record.process = &processNothing;
    record.processReplacing = &processNothing;
    record.setParameter = &setNothing;
    record.getParameter = &getNothing;
    record.numOutputs = std::strcmp(kind, "channels") == 0 ? 100000 : 2;
    return &record;
}

#else

extern "C" __attribute__((visibility("default"))) int qxhostNoEntry()
{
    return 0;
}

#endif
