// The abstract base of the parameter manager: the audio object that holds
// the parameter table of an instance and its state text.
#pragma once

#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ParaManStateCodec.h"

#include <cstdint>
#include <string>

class AM_ParameterInterface : public AM_AudioObject
{
public:
    using AM_AudioObject::AM_AudioObject;

    // Thread: audio or user interface. Clamps, smooths (unless immediate)
    // and stores the value, and tells the owning module.
    virtual void setParameterValue(int32_t id, float value, float sampleRate, bool immediate) = 0;
    // Sets a data-block parameter from size bytes of data.
    virtual void setParameterValueComplex(int32_t id, const void* data, uint32_t size) = 0;
    // The whole state text and its size; flag and prefix belong to the text
    // format.
    virtual const char* getStateInfo(int32_t* size, int32_t flag, const char* prefix) = 0;
    virtual void setStateInfo(const char* text, int32_t length, int32_t mode) = 0;
    // Thread: any but audio. Why a state the host hands back, or the bytes
    // of a preset file, must not be applied (cut short, foreign, damaged),
    // or empty when it is sound. Without a checker every state is refused.
    virtual std::string checkStateInfo(const char* text, int32_t length, AM_StateOrigin origin)
    {
        (void)text;
        (void)length;
        (void)origin;
        return "no state checker is installed";
    }
    // A compact snapshot of the current values and its size.
    virtual void* createBinaryState(int32_t* size) = 0;
    // Thread: any; on the audio thread it gives way to a state call running
    // elsewhere. False when the snapshot was not applied.
    virtual bool applyBinaryState(const void* snapshot) = 0;
};
