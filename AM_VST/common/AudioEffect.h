// The base of a VST 2.4 plug-in object: it owns the effect record a host
// sees, routes the record's function pointers to virtual operations through
// static trampolines that never let an exception reach the host, and
// answers the operations of interface version 1 (programs, parameters,
// texts, sample rate, block size, suspend and resume, editor and chunks).
#pragma once

#include "AM_VST/common/abi/AM_VST2_ABI.h"

class AudioEffect;

// The editor a plug-in object may own; the object deletes it. The base
// answers as an editor without a window.
class AEffEditor
{
public:
    explicit AEffEditor(AudioEffect* effect) : effect(effect) {}
    virtual ~AEffEditor() = default;

    // Thread: the host's editor thread. The rectangle stays valid until the
    // next call; false when there is none.
    virtual bool getRect(ERect** rect)
    {
        (void)rect;
        return false;
    }
    // parent: the host's parent window (an X11 window id on Linux).
    virtual bool open(void* parent)
    {
        (void)parent;
        return false;
    }
    virtual void close() {}
    virtual bool isOpen() { return false; }
    virtual void idle() {}
    // effEditKeyDown and effEditKeyUp: the character (index), the host's
    // virtual key value (value) and its modifier bits (opt). Whether the
    // editor used the key; an unused key is the host's to handle.
    virtual bool onKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers)
    {
        (void)character;
        (void)virtualKey;
        (void)modifiers;
        return false;
    }
    virtual bool onKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers)
    {
        (void)character;
        (void)virtualKey;
        (void)modifiers;
        return false;
    }
    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect;
};

class AudioEffect
{
public:
    // host: the host's callback, may be null. The record starts with one
    // input, two outputs, no flags, the unique ID 'NoEf', 44100 Hz and a
    // block size of 1024.
    AudioEffect(audioMasterCallback host, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Thread: the host's. Handles the opcodes of version 1; others answer 0.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgramName(char* name) { (void)name; }
    virtual void getProgramName(char* name) { name[0] = 0; }
    virtual void getParameterLabel(VstInt32 index, char* label)
    {
        (void)index;
        label[0] = 0;
    }
    virtual void getParameterDisplay(VstInt32 index, char* text)
    {
        (void)index;
        text[0] = 0;
    }
    virtual void getParameterName(VstInt32 index, char* text)
    {
        (void)index;
        text[0] = 0;
    }
    virtual void setParameter(VstInt32 index, float value)
    {
        (void)index;
        (void)value;
    }
    virtual float getParameter(VstInt32 index)
    {
        (void)index;
        return 0.0f;
    }
    virtual void setSampleRate(float sampleRate) { this->sampleRate = sampleRate; }
    virtual void setBlockSize(VstInt32 blockSize) { this->blockSize = blockSize; }
    virtual void suspend() {}
    virtual void resume() {}
    // Thread: the host's. The chunk stays owned by the plug-in; 0 for none.
    virtual VstInt32 getChunk(void** data, bool isPreset = false)
    {
        (void)data;
        (void)isPreset;
        return 0;
    }
    virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false)
    {
        (void)data;
        (void)byteSize;
        (void)isPreset;
        return 0;
    }
    // Thread: audio.
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;

    AEffect* getAeffect() { return &cEffect; }
    // Takes ownership; sets or clears effFlagsHasEditor.
    virtual void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor; }
    float getSampleRate() const { return sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }

    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    void setFlag(VstInt32 flag, bool state)
    {
        cEffect.flags = state ? (cEffect.flags | flag) : (cEffect.flags & ~flag);
    }

    // Host queries; 0 when there is no host callback.
    virtual VstInt32 getMasterVersion();
    virtual void masterIdle();
    audioMasterCallback getHostCallback() const { return audioMaster; }
    // Thread: any. Calls the host with this object's record; 0 without a
    // host. A host that throws is logged and answers 0.
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);

protected:
    // The record's entries.
    static VstIntPtr dispatchEffClass(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                      void* ptr, float opt);
    static float getParameterClass(AEffect* e, VstInt32 index);
    static void setParameterClass(AEffect* e, VstInt32 index, float value);
    static void processClass(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames);
    static void processClassReplacing(AEffect* e, float** inputs, float** outputs,
                                      VstInt32 sampleFrames);
    static void processClassDoubleReplacing(AEffect* e, double** inputs, double** outputs,
                                            VstInt32 sampleFrames);

    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
    AEffEditor* editor = nullptr;
    audioMasterCallback audioMaster;
    AEffect cEffect;
};
