// Test stand-ins for the oscillator voice: an owner without a parameter
// manager, an object that records the messages broadcast to it, and the
// voice with its six children as the patch builder adds them, with a
// parameter block and the state of a number of voices laid out as the
// framework lays them out.
//
// Header-only and free of GoogleTest, so that the probes can use it too.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_Object.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "modules/Quintar_Filter.h"
#include "modules/Quintar_Lag.h"
#include "modules/Quintar_ModOsc.h"
#include "modules/Quintar_Multiple.h"
#include "modules/Quintar_Osc.h"
#include "support/StubAudioOwner.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qxr_test
{

using OscTestOwner = StubAudioOwner;

// Records every message it receives; for 80 and 81 also the mask the pointer
// names.
class MessageRecorder : public AM_Object
{
public:
    struct Message
    {
        uint32_t number;
        uint32_t argument;
        uint32_t mask;
        void* pointer;
    };
    void receiveMessage(AM_Object*, uint32_t message, uint32_t argument, void* pointer) override
    {
        uint32_t mask = 0;
        if ((message == 80 || message == 81) && pointer)
            std::memcpy(&mask, pointer, sizeof mask);
        received.push_back({message, argument, mask, pointer});
    }
    std::vector<Message> received;
};

using OscFilter = Quintar_Filter<Quintar_OscParams>;
using OscMultiple = Quintar_Multiple<Quintar_OscParams>;

// The oscillator voice "PhsIV" with Osc1, Osc2, Multi1, Multi2, Filt1 and
// Lag1 as its children, registered in a host with a message recorder.
class OscRig
{
public:
    // voices 0: no memory is laid out (descriptor tables only).
    explicit OscRig(int32_t voiceCount = 8)
    {
        osc = new Quintar_Osc(&owner);
        osc1 = new Quintar_ModOsc(&owner, "Osc1: Oscillator1", osc, 0);
        osc2 = new Quintar_ModOsc(&owner, "Osc2: Oscillator2", osc, 1);
        multi1 = new OscMultiple(&owner, "Multi1: Multiple1", osc, 0);
        multi2 = new OscMultiple(&owner, "Multi2: Multiple2", osc, 1);
        filt1 = new OscFilter(&owner, "Filt1: Filter1", osc, 0);
        lag1 = new Quintar_Lag(&owner, "Lag1: Lag1", osc, 0);
        for (AM_AudioObject* child : children())
            osc->add(child);
        osc->setHost(&host);
        recorder.setHost(&host);
        if (voiceCount > 0)
            layOut(voiceCount);
    }
    ~OscRig()
    {
        delete osc;
        if (block)
            AM_FREE(block);
    }
    OscRig(const OscRig&) = delete;
    OscRig& operator=(const OscRig&) = delete;

    std::vector<AM_AudioObject*> children() const
    {
        return {osc1, osc2, multi1, multi2, filt1, lag1};
    }
    // The voice or one of its children by short name, or null.
    AM_AudioObject* module(const char* shortName) const
    {
        if (std::strcmp(osc->getShortName(), shortName) == 0)
            return osc;
        for (AM_AudioObject* child : children())
            if (std::strcmp(child->getShortName(), shortName) == 0)
                return child;
        return nullptr;
    }
    Quintar_OscParams& params() const { return *osc->getOscParams(); }

    OscTestOwner owner;
    AM_ObjectHost host{64};
    MessageRecorder recorder;
    Quintar_Osc* osc = nullptr;
    Quintar_ModOsc* osc1 = nullptr;
    Quintar_ModOsc* osc2 = nullptr;
    OscMultiple* multi1 = nullptr;
    OscMultiple* multi2 = nullptr;
    OscFilter* filt1 = nullptr;
    Quintar_Lag* lag1 = nullptr;
    uint8_t* block = nullptr;
    int64_t stateBytes = 0;

private:
    // One zero-filled block: the parameter blocks, then the state of the
    // voices one after the other; then set-up and the voice copies.
    void layOut(int32_t voiceCount)
    {
        const int64_t paramBytes = AM_AudioObject::computeParamSize(osc);
        stateBytes = AM_AudioObject::computeStateSize(osc);
        const auto total = static_cast<size_t>(paramBytes + stateBytes * voiceCount);
        block = static_cast<uint8_t*>(AM_MALLOC(total));
        std::memset(block, 0, total);
        uint8_t* paramCursor = block;
        uint8_t* stateCursor = block + paramBytes;
        osc->assignMemory(stateCursor, paramCursor, &owner.context);
        osc->setVoices(voiceCount, static_cast<int32_t>(stateBytes));
    }
};

// The descriptor table of a module as its getParameterInfo reports it, one
// line per parameter: number, short and long name, type, subtype, minimum,
// maximum, default, flags and the number of value names.
inline std::string describeModuleTable(AM_AudioObject* module)
{
    std::string out = "# | short | long | type | sub | min | max | default | flags | names\n";
    for (int32_t i = 0; i < module->getParameterCount(); ++i)
    {
        const ParamInfo* info = module->getParameterInfo(i);
        if (!info)
        {
            out += std::to_string(i) + " | (none)\n";
            continue;
        }
        const int32_t names = module->getValueNames(i, nullptr);
        char line[256];
        std::snprintf(line, sizeof line, "%d | %s | %s | %u | %u | %g | %g | %g | 0x%X | %d\n", i,
                      info->shortName, info->longName, info->type & 0xFF, (info->type >> 8) & 0xFF,
                      static_cast<double>(info->minValue), static_cast<double>(info->maxValue),
                      static_cast<double>(info->defaultValue), info->flags, names);
        out += line;
    }
    return out;
}

} // namespace qxr_test
