// The plug-in library (QuintarXR.so, loaded with dlopen) as a fuzz target
// drives it: one engaged instance through the VST2 binary interface, with
// a host that answers only the version and the offline process level.
//
// Header-only; QXR_PLUGIN_LIBRARY names the library.
#pragma once

#include "support/VstEffectCalls.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace qxr_fuzz
{

// Writes what failed and aborts, so that the fuzzer keeps the input.
[[noreturn]] inline void fail(const char* target, const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "%s: %s\n%s\n", target, what, detail.c_str());
    std::abort();
}

class VstPluginLibrary : public qxr_test::VstEffectCalls
{
public:
    explicit VstPluginLibrary(const char* target) : target(target)
    {
        void* library = ::dlopen(QXR_PLUGIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            // NOLINTNEXTLINE(concurrency-mt-unsafe): glibc keeps the error text per thread
            qxr_fuzz::fail(target, "cannot load " QXR_PLUGIN_LIBRARY, ::dlerror());
        using Entry = AEffect* (*)(audioMasterCallback);
        auto entry = reinterpret_cast<Entry>(::dlsym(library, "VSTPluginMain"));
        effect = entry ? entry(&hostCallback) : nullptr;
        if (!effect)
            qxr_fuzz::fail(target, "the library made no plug-in");
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    }

    [[noreturn]] void fail(const char* what, const std::string& detail = {}) const
    {
        qxr_fuzz::fail(target, what, detail);
    }

private:
    static VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
    {
        switch (opcode)
        {
            case audioMasterVersion:
                return kVstVersion;
            case audioMasterGetCurrentProcessLevel:
                return kVstProcessLevelOffline;
            default:
                return 0;
        }
    }

    const char* target;
};

} // namespace qxr_fuzz
