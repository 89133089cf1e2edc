// The real product behind a scripted host, driven through the VST2 binary
// interface in process.
#pragma once

#include "VstRig.h"

#include "support/VstEffectCalls.h"

#include <string>
#include <vector>

namespace vst_test
{

// The real product behind a scripted host.
struct ProductPlugin : qxr_test::VstEffectCalls
{
    ProductPlugin()
    {
        ScriptedHost::current() = &host;
        host.processLevel = kVstProcessLevelOffline;
        // The engine's tick runs only when a test asks for it.
        AM_VST_UiTick::setOwnThreadEnabled(false);
        effect = AM_VST_createPlugin(&ScriptedHost::callback);
    }
    ~ProductPlugin()
    {
        if (effect)
            dispatch(effClose);
        ScriptedHost::current() = nullptr;
    }
    // As a host starts an instance: the rate, the block size, then resume.
    void start(float rate, VstIntPtr block)
    {
        dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        dispatch(effSetBlockSize, 0, block);
        dispatch(effMainsChanged, 0, 1);
    }
    void renameProgram(const std::string& name)
    {
        std::string text = name;
        dispatch(effSetProgramName, 0, 0, text.data());
    }
    AM_AudioMan& engine() { return *static_cast<AM_VST_base*>(effect->object)->getAudioMan(); }

    ScriptedHost host;
};

} // namespace vst_test
