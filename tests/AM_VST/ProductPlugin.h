// The real product behind a scripted host, driven through the VST2 binary
// interface in process.
#pragma once

#include "VstRig.h"

#include <string>
#include <vector>

namespace vst_test
{

// The real product behind a scripted host.
struct ProductPlugin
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
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    std::string chunk(bool program)
    {
        void* data = nullptr;
        const VstIntPtr size = dispatch(effGetChunk, program ? 1 : 0, 0, &data);
        return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size))
                    : std::string();
    }

    // effSetChunk's answer.
    VstIntPtr setChunk(std::string bytes, bool program)
    {
        return dispatch(effSetChunk, program ? 1 : 0, static_cast<VstIntPtr>(bytes.size()),
                        bytes.data());
    }
    std::string programName()
    {
        char name[kVstMaxProgNameLen] = {};
        dispatch(effGetProgramName, 0, 0, name);
        return name;
    }
    void renameProgram(const std::string& name)
    {
        std::string text = name;
        dispatch(effSetProgramName, 0, 0, text.data());
    }
    AM_AudioMan& engine() { return *static_cast<AM_VST_base*>(effect->object)->getAudioMan(); }

    ScriptedHost host;
    AEffect* effect = nullptr;
};

} // namespace vst_test
