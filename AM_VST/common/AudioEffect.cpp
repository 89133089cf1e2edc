// The effect record, its trampolines and the version-1 dispatcher.
#include "AM_VST/common/AudioEffect.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <cstring>
#include <exception>

namespace
{

// Follows the record back to its object, but reads the object pointer only after the magic
// matches. A null record or a foreign magic gives null, which the trampolines turn into a neutral
// answer. The constructor stores the pointer as an AudioEffect, so the cast back has to name that
// same type and not a derived class.
AudioEffect* objectOf(AEffect* e)
{
    return e && e->magic == kEffectMagic ? static_cast<AudioEffect*>(e->object) : nullptr;
}

// Logs an exception that reached an entry of the record.
void logEscaped(const char* entry)
{
    // Rethrows the exception being handled to find its type, so this may be called only from
    // inside a catch block; with no exception in flight, the bare throw ends the process.
    try
    {
        throw;
    }
    catch (const std::exception& error)
    {
        AM_STD::log("ALERT! exception in %s: %s", entry, error.what());
    }
    catch (const char* text)
    {
        AM_STD::log("ALERT! exception in %s: %s", entry, text);
    }
    catch (...)
    {
        AM_STD::log("ALERT! unknown exception in %s", entry);
    }
}

} // namespace

AudioEffect::AudioEffect(audioMasterCallback host, VstInt32 numPrograms, VstInt32 numParams)
    : numPrograms(numPrograms), numParams(numParams), audioMaster(host)
{
    // Has to come before the assignments below: it zeroes the fields they leave out, such as the
    // flags and the initial delay.
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = &dispatchEffClass;
    cEffect.process = &processClass;
    cEffect.setParameter = &setParameterClass;
    cEffect.getParameter = &getParameterClass;
    // The record and the members keep separate copies of both counts. The dispatcher checks
    // programs against the member, so a later change has to update both.
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // objectOf relies on this link. The record lies inside the object, so a copied object would
    // carry a link to the old one; copying is deleted for that reason too.
    cEffect.object = this;
    cEffect.uniqueID = 0x4E6F4566; // 'NoEf'
    cEffect.version = 1;
    cEffect.processReplacing = &processClassReplacing;
    cEffect.processDoubleReplacing = &processClassDoubleReplacing;
}

AudioEffect::~AudioEffect()
{
    // The derived destructors have already run here, so an editor's destructor that goes through
    // its effect pointer reaches only the base part.
    delete editor;
    editor = nullptr;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    // Setting the current editor again must not delete it. Null drops the old editor and clears
    // the flag below.
    if (newEditor != editor)
        delete editor;
    editor = newEditor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt)
{
    if (!audioMaster)
        return 0;
    try
    {
        return audioMaster(&cEffect, opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        logEscaped("the host callback");
        return 0;
    }
}

VstInt32 AudioEffect::getMasterVersion()
{
    // 0 stands for no host, no answer or a host that threw, and is reported as version 1. An
    // answer of 2400 passes through unchanged.
    const VstIntPtr version = callHost(audioMasterVersion);
    return version == 0 ? 1 : static_cast<VstInt32>(version);
}

void AudioEffect::masterIdle()
{
    callHost(audioMasterIdle);
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt)
{
    char* text = static_cast<char*>(ptr);
    switch (opcode)
    {
        case effOpen:
            open();
            return 0;
        case effClose:
            close();
            return 0;
        case effSetProgram:
            // The check runs on the full-width value, before the narrowing cast. With 8 programs,
            // 0 to 7 pass, while -1 and 8 are dropped and the host still gets 0.
            if (value >= 0 && value < numPrograms)
                setProgram(static_cast<VstInt32>(value));
            return 0;
        case effGetProgram:
            return getProgram();
        case effSetProgramName:
            if (text)
            {
                // The host's buffer holds kVstMaxProgNameLen bytes with the
                // terminator; an unterminated name is cut there, never read
                // past it, and before a character, never inside one.
                char name[kVstMaxProgNameLen];
                AM_STD::copyUtf8Prefix(name, sizeof name, text);
                setProgramName(name);
            }
            return 0;
        case effGetProgramName:
            // The base text getters write a terminator without checking the pointer, so a null
            // buffer is stopped here, as for the parameter texts below.
            if (text)
                getProgramName(text);
            return 0;
        case effGetParamLabel:
            if (text)
                getParameterLabel(index, text);
            return 0;
        case effGetParamDisplay:
            if (text)
                getParameterDisplay(index, text);
            return 0;
        case effGetParamName:
            if (text)
                getParameterName(index, text);
            return 0;
        case effSetSampleRate:
            // The rate arrives in opt and is checked before an override sees it. The host gets 0
            // either way, so a refusal shows only in the log.
            if (AM_ProcessContext::isSaneSampleRate(opt))
                setSampleRate(opt);
            else
                AM_STD::log("ALERT! sample rate %f ignored, the rate stays %f",
                            static_cast<double>(opt), static_cast<double>(sampleRate));
            return 0;
        case effSetBlockSize:
            setBlockSize(static_cast<VstInt32>(value));
            return 0;
        case effMainsChanged:
            if (value == 0)
                suspend();
            else
                resume();
            return 0;
        case effEditGetRect:
            // ptr is the address of the host's rectangle pointer, which the editor fills in.
            if (editor && ptr)
                return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
            return 0;
        case effEditOpen:
            return editor && editor->open(ptr) ? 1 : 0;
        case effEditClose:
            if (editor)
                editor->close();
            return 0;
        case effEditIdle:
            if (editor)
                editor->idle();
            return 0;
        case effEditKeyDown:
            // The modifier bits travel in the float argument and are cast back to an integer, so
            // 2.0 becomes 2.
            return editor && editor->onKeyDown(index, static_cast<int32_t>(value),
                                               static_cast<int32_t>(opt))
                       ? 1
                       : 0;
        case effEditKeyUp:
            return editor && editor->onKeyUp(index, static_cast<int32_t>(value),
                                             static_cast<int32_t>(opt))
                       ? 1
                       : 0;
        case effGetChunk:
            // A nonzero index selects the single preset, zero the whole bank. ptr is the address
            // that receives the chunk pointer.
            return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
        case effSetChunk:
            // The byte size travels in value. Unlike effGetChunk, a null ptr is passed on, so an
            // override has to handle null data.
            return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
        default:
            return 0;
    }
}

VstIntPtr AudioEffect::dispatchEffClass(AEffect* e, VstInt32 opcode, VstInt32 index,
                                        VstIntPtr value, void* ptr, float opt)
{
    AudioEffect* effect = objectOf(e);
    if (!effect)
        return 0;
    try
    {
        if (opcode == effClose)
        {
            // Runs first so that the virtual close() still sees the complete object.
            effect->dispatcher(opcode, index, value, ptr, opt);
            // The object must come from new. The record is a member of it, so the host's pointer
            // is dead once this call returns.
            delete effect;
            return 1;
        }
        return effect->dispatcher(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        logEscaped("the dispatcher");
        return 0;
    }
}

float AudioEffect::getParameterClass(AEffect* e, VstInt32 index)
{
    AudioEffect* effect = objectOf(e);
    try
    {
        // The index arrives as the host sent it, with no comparison to numParams here or in
        // setParameterClass, so overrides have to check the range.
        return effect ? effect->getParameter(index) : 0.0f;
    }
    catch (...)
    {
        logEscaped("getParameter");
        return 0.0f;
    }
}

void AudioEffect::setParameterClass(AEffect* e, VstInt32 index, float value)
{
    AudioEffect* effect = objectOf(e);
    try
    {
        if (effect)
            effect->setParameter(index, value);
    }
    catch (...)
    {
        logEscaped("setParameter");
    }
}

void AudioEffect::processClass(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames)
{
    // The accumulating call of interface version 1 adds nothing.
    (void)e;
    (void)inputs;
    (void)outputs;
    (void)sampleFrames;
}

void AudioEffect::processClassReplacing(AEffect* e, float** inputs, float** outputs,
                                        VstInt32 sampleFrames)
{
    AudioEffect* effect = objectOf(e);
    try
    {
        // Without an object the output buffers stay untouched. After an exception they keep
        // whatever was written before it.
        if (effect)
            effect->processReplacing(inputs, outputs, sampleFrames);
    }
    catch (...)
    {
        logEscaped("processReplacing");
    }
}

void AudioEffect::processClassDoubleReplacing(AEffect* e, double** inputs, double** outputs,
                                              VstInt32 sampleFrames)
{
    // Double precision is not offered (no effFlagsCanDoubleReplacing); a
    // host that calls it anyway gets silence.
    (void)inputs;
    if (!e || !outputs || sampleFrames < 1)
        return;
    // The channel count comes from the record, so setNumOutputs decides how many buffers are
    // cleared. Null channels are skipped; 512 frames clear 4096 bytes in each of the others.
    for (VstInt32 c = 0; c < e->numOutputs; ++c)
        if (outputs[c])
            std::memset(outputs[c], 0, sizeof(double) * static_cast<size_t>(sampleFrames));
}
