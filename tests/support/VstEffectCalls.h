// The calls a test makes on a VST2 plug-in object through its binary
// interface: the dispatcher, the bank and program chunks, a MIDI message
// and the program name. Shared by the in-process product rig and the fuzz targets that load
// the plug-in library.
//
// Header-only and free of GoogleTest.
#pragma once

#include "AM_VST/common/abi/AM_VST2_ABI.h"

#include <string>
#include <vector>

namespace qxr_test
{

// A short MIDI message (status, two data bytes) as a host's event,
// deltaFrames into the next block.
inline VstMidiEvent midiMessage(int status, int first, int second, VstInt32 deltaFrames)
{
    VstMidiEvent message{};
    message.type = kVstMidiType;
    message.byteSize = sizeof message;
    message.deltaFrames = deltaFrames;
    message.midiData[0] = static_cast<char>(status);
    message.midiData[1] = static_cast<char>(first);
    message.midiData[2] = static_cast<char>(second);
    return message;
}

struct VstEffectCalls
{
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    // The bank (program false) or the program chunk; empty when none.
    std::string chunk(bool program)
    {
        void* data = nullptr;
        const VstIntPtr size = dispatch(effGetChunk, program ? 1 : 0, 0, &data);
        return data && size > 0
                   ? std::string(static_cast<const char*>(data), static_cast<size_t>(size))
                   : std::string();
    }
    // effSetChunk's answer.
    VstIntPtr setChunk(const std::string& bytes, bool program)
    {
        // An exactly sized copy, so that reading past the chunk is caught.
        std::vector<char> copy(bytes.begin(), bytes.end());
        return dispatch(effSetChunk, program ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
                        copy.empty() ? nullptr : copy.data());
    }
    // One MIDI message for the next block, deltaFrames into it.
    void sendMidi(int status, int key, int value, VstInt32 deltaFrames = 0)
    {
        VstMidiEvent message = midiMessage(status, key, value, deltaFrames);
        VstEvents events{};
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&message);
        dispatch(effProcessEvents, 0, 0, &events);
    }
    std::string programName()
    {
        char name[kVstMaxProgNameLen] = {};
        dispatch(effGetProgramName, 0, 0, name);
        return name;
    }

    AEffect* effect = nullptr;
};

// A plug-in object the test made, opened at once and closed when the test
// lets it go; nothing is called on a null object.
struct OpenedEffect : VstEffectCalls
{
    explicit OpenedEffect(AEffect* made)
    {
        effect = made;
        if (effect)
            dispatch(effOpen);
    }
    ~OpenedEffect()
    {
        if (effect)
            dispatch(effClose);
    }
    OpenedEffect(const OpenedEffect&) = delete;
    OpenedEffect& operator=(const OpenedEffect&) = delete;
};

} // namespace qxr_test
