// The VST 2.4 extension of the plug-in object: the dispatcher's opcodes of
// interface version 2 (events, pins, speaker arrangements, names, vendor
// channel, capabilities, process start and stop) and the host calls a
// plug-in makes (time info, process level, capabilities, display and I/O
// updates), with the speaker-arrangement allocation helpers.
#pragma once

#include "AM_VST/common/AudioEffect.h"

class AudioEffectX : public AudioEffect
{
public:
    AudioEffectX(audioMasterCallback host, VstInt32 numPrograms, VstInt32 numParams);
    ~AudioEffectX() override = default;

    // Thread: the host's. Opcodes of version 2, the rest to AudioEffect.
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) override;

    // Asks for MIDI events when the object is a synth or can do
    // "receiveVstMidiEvent".
    void resume() override;

    // Thread: audio. 1 when the events were taken.
    virtual VstInt32 processEvents(VstEvents* events)
    {
        (void)events;
        return 0;
    }
    virtual bool canParameterBeAutomated(VstInt32 index)
    {
        (void)index;
        return true;
    }
    virtual bool string2parameter(VstInt32 index, char* text)
    {
        (void)index;
        (void)text;
        return false;
    }
    virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text)
    {
        (void)category;
        (void)index;
        (void)text;
        return false;
    }
    virtual bool getInputProperties(VstInt32 index, VstPinProperties* properties)
    {
        (void)index;
        (void)properties;
        return false;
    }
    virtual bool getOutputProperties(VstInt32 index, VstPinProperties* properties)
    {
        (void)index;
        (void)properties;
        return false;
    }
    virtual VstInt32 getPlugCategory() { return kPlugCategUnknown; }
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* pluginInput,
                                       VstSpeakerArrangement* pluginOutput)
    {
        (void)pluginInput;
        (void)pluginOutput;
        return false;
    }
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** pluginInput,
                                       VstSpeakerArrangement** pluginOutput)
    {
        (void)pluginInput;
        (void)pluginOutput;
        return false;
    }
    virtual bool setBypass(bool onOff)
    {
        (void)onOff;
        return false;
    }
    virtual bool getEffectName(char* name)
    {
        (void)name;
        return false;
    }
    virtual bool getVendorString(char* text)
    {
        (void)text;
        return false;
    }
    virtual bool getProductString(char* text)
    {
        (void)text;
        return false;
    }
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt)
    {
        (void)index;
        (void)value;
        (void)ptr;
        (void)opt;
        return 0;
    }
    // 1 yes, -1 no, 0 don't know.
    virtual VstInt32 canDo(char* text)
    {
        (void)text;
        return 0;
    }
    virtual VstInt32 getGetTailSize() { return 0; }
    virtual bool getParameterProperties(VstInt32 index, VstParameterProperties* properties)
    {
        (void)index;
        (void)properties;
        return false;
    }
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }
    virtual bool setProcessPrecision(VstInt32 precision)
    {
        (void)precision;
        return false;
    }
    virtual VstInt32 getNumMidiInputChannels() { return 0; }
    virtual VstInt32 getNumMidiOutputChannels() { return 0; }

    // Host calls. Every answer is optional: a host may answer 0 or null.
    // Thread: audio. The host's record, or null.
    virtual VstTimeInfo* getTimeInfo(VstInt32 filter);
    virtual VstInt32 getCurrentProcessLevel();
    // The host's answer to audioMasterCanDo (1 yes, -1 no, 0 don't know).
    virtual VstInt32 canHostDo(char* text);
    virtual bool updateDisplay();
    // Thread: user interface. An edit made in the editor (which wrote the
    // engine itself): the host records it as automation
    // (audioMasterAutomate with the normalised value) and
    // hears the start and end of the gesture (audioMasterBeginEdit,
    // audioMasterEndEdit); sizeWindow asks the host to give its window the
    // editor's new size, true when it agreed.
    virtual void setParameterAutomated(VstInt32 index, float value);
    virtual bool beginEdit(VstInt32 index);
    virtual bool endEdit(VstInt32 index);
    virtual bool sizeWindow(VstInt32 width, VstInt32 height);
    virtual bool ioChanged();
    virtual void wantEvents(VstInt32 filter = 1);
    // text: at least 64 bytes; false when the host gives no name.
    virtual bool getHostProductString(char* text);
    virtual bool sendVstEventsToHost(VstEvents* events);

    // Replaces *to with a copy of from (channel count, type and speakers).
    virtual bool matchArrangement(VstSpeakerArrangement** to, VstSpeakerArrangement* from);
    // Replaces *arrangement with a zeroed one of channels speakers and that
    // channel count.
    virtual bool allocateArrangement(VstSpeakerArrangement** arrangement, VstInt32 channels);
    virtual bool deallocateArrangement(VstSpeakerArrangement** arrangement);
};
