// A small patch for the state writer tests: a voice circuit with two
// oscillators (value texts shorter than their range, a float, a data block,
// a plain integer), an LFO in the main loop (selector, parameter reference,
// locked, text block, instance-specific, hidden and meter parameters), a
// delay that is not in use and can be left out, and a module that records
// the messages it receives; the preset state codec is installed.
#pragma once

#include "AudioModulesFrame/ParamTestPatch.h"

#include "presets/AM_PresetStateCodec.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qxr_test
{

// A recording module with value texts per local parameter.
class TextModule : public RecordingModule
{
public:
    using RecordingModule::RecordingModule;
    // The hook runs before the lookup, so a callback can still fill in valueNames for the index
    // being asked about. An index without an entry falls back to the base class. With names null
    // only the count is returned. The pointer handed out refers into the map's vector and goes
    // stale once that vector changes.
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override
    {
        if (onValueNames)
            onValueNames(localIndex);
        const auto found = valueNames.find(localIndex);
        if (found == valueNames.end())
            return RecordingModule::getValueNames(localIndex, names);
        if (names)
            *names = found->second.data();
        return static_cast<int32_t>(found->second.size());
    }
    // The message is stored before the hook and the base class see it, so a hook that inspects
    // messages finds the current one at the back. Sender and pointer are passed on but not
    // recorded.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        messages.emplace_back(message, argument);
        if (onMessage)
            onMessage(message, argument);
        RecordingModule::receiveMessage(sender, message, argument, pointer);
    }

    std::map<int32_t, std::vector<AM_String32>> valueNames;
    std::vector<std::pair<uint32_t, uint32_t>> messages;
    std::function<void(uint32_t, uint32_t)> onMessage;
    std::function<void(int32_t)> onValueNames;
};

// The order has to match shape.params in makeOsc, because id() adds these values to the module's
// parameter base.
enum OscLocal : int32_t
{
    kWave,
    kPitch,
    kTable,
    kOctave,
};

// The order has to match lfoShape.params in the constructor; a descriptor inserted there without
// an entry here shifts each later index by one.
enum LfoLocal : int32_t
{
    kRate,
    kModSource,
    kTarget,
    kLocked,
    kName,
    kInstance,
    kHidden,
    kMeter,
};

enum DelayLocal : int32_t
{
    kTime,
    kBuffer,
};

struct PresetPatch
{
    // The modules are built and added first, then the owner is engaged, and the codec is put on
    // owner.paraMan last.
    PresetPatch()
    {
        voice = new AM_VoiceCircuit(&owner, 2);
        osc1 = makeOsc("Osc1: Oscillator1", osc1Table);
        osc2 = makeOsc("Osc2: Oscillator2", osc2Table);
        voice->add(osc1);
        voice->add(osc2);
        owner.addToMainLoop(voice);

        ModuleShape lfoShape;
        lfoShape.paramBytes = 64;
        lfoShape.modOutputs = 2;
        lfoShape.params = {
            floatParam("Rate", "LFO Rate", 0, 20, 2),
            flagged(intParam("MSrc", "Mod Source", 0, 0, 0), 0x10),
            ParamInfo("Tgt", "Target", AM_ParamType::kReference, -1, 100000, -1, ""),
            flagged(floatParam("Lock", "Locked", 0, 1, 0), 0x800),
            flagged(ParamInfo("Name", "Name", AM_ParamType::kTextBlock, 0, 16, 0, ""), 0x8000000),
            flagged(intParam("Inst", "Instance", 0, 9, 0), 0x8000),
            flagged(floatParam("Hid", "Hidden", 0, 1, 0), 0x100),
            ParamInfo("Mtr", "Meter", AM_ParamType::kMeter, 0, 1, 0, ""),
        };
        lfo = new TextModule(&owner, "Lfo: LFO Main", lfoShape);
        // Two flag words, to go with the two modOutputs of the shape; the first has a bit set and
        // the second has none.
        lfo->sourceFlags = {0x400000, 0};
        lfo->storageFor[kTarget] = nullptr;
        // The array holds 16 bytes, the upper bound of the Name descriptor, so the two figures
        // belong together.
        lfo->storageFor[kName] = lfoName;
        owner.addToMainLoop(lfo);

        ModuleShape delayShape;
        delayShape.kindBits = AM_Kind::kGatedByModUsage;
        delayShape.params = {
            floatParam("Time", "Delay Time", 0, 2000, 250),
            ParamInfo("Buf", "Buffer", AM_ParamType::kDataBlock, 0, 6, 0, ""),
        };
        delay = new TextModule(&owner, "Dly: Delay", delayShape);
        delay->storageFor[kBuffer] = delayBuffer;
        owner.addToMainLoop(delay);

        owner.engage();
        codec = &AM_Presets::installStateCodec(*owner.paraMan);
    }

    TextModule* makeOsc(const char* name, uint8_t* table)
    {
        ModuleShape shape;
        shape.paramBytes = 32;
        shape.params = {
            flagged(intParam("Wave", "Waveform", 0, 5, 0), 0x4000),
            floatParam("Pitch", "Pitch", -24, 24, 0),
            ParamInfo("Tbl", "Wave Table", AM_ParamType::kDataBlock, 0, 8, 0, ""),
            intParam("Oct", "Octave", -3, 3, 0),
        };
        auto* osc = new TextModule(&owner, name, shape);
        // Three texts for a range of 0 to 5: values 3, 4 and 5 have no name.
        osc->valueNames[kWave] = {"Sine", "Saw", "Square"};
        osc->storageFor[kTable] = table;
        return osc;
    }

    AM_ParaMan& manager() const { return *owner.paraMan; }
    // A global parameter id is the module's base plus the local index: with a base of 40, kTable
    // (2) gives 42. The cast is there because the base is asked for through a const pointer.
    int32_t id(const TextModule* module, int32_t local) const
    {
        return const_cast<TextModule*>(module)->getParameterBase() + local;
    }
    void set(const TextModule* module, int32_t local, float value)
    {
        manager().setParam(id(module, local), value, 44100.0f, true);
    }
    void setCore(AM_Core::Fixed fixed, float value)
    {
        manager().setParam(owner.coreId(fixed), value, 44100.0f, true);
    }
    // Clearing the whole buffer first removes the tail of a longer earlier text and supplies the
    // terminating zero. The text therefore has to be shorter than the capacity.
    void setMetadata(AM_ParaMan::Metadata which, const std::string& text)
    {
        char* buffer = manager().getMetadata(which);
        std::memset(buffer, 0, static_cast<size_t>(manager().getMetadataCapacity(which)));
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the buffer is zeroed above
        std::memcpy(buffer, text.data(), text.size());
    }
    // The first entry with a matching short name wins; -1 means the directory has no such module.
    int32_t moduleNumber(const char* shortName) const
    {
        for (const AM_ModuleInfo& entry : owner.directory)
            if (std::strcmp(entry.shortName, shortName) == 0)
                return entry.moduleIndex;
        return -1;
    }
    // The text preset as createSetting writes it.
    std::string setting() const
    {
        std::string text;
        // The lambda captures nothing, so it can be passed as a plain function pointer; the string
        // travels through the context argument and grows piece by piece.
        manager().createSetting([](void* context, const char* piece)
                                { *static_cast<std::string*>(context) += piece; },
                                &text);
        return text;
    }
    // The whole state with its reported size.
    std::string state(const char* prefix = nullptr) const
    {
        int32_t size = 0;
        // Building the string from the reported size keeps zero bytes inside the state, which a
        // plain C string conversion would cut off. A null result becomes an empty string.
        const char* bytes = manager().getStateInfo(&size, 0, prefix);
        return bytes ? std::string(bytes, static_cast<size_t>(size)) : std::string();
    }

    ParamTestOwner owner;
    AM_VoiceCircuit* voice = nullptr;
    TextModule* osc1 = nullptr;
    TextModule* osc2 = nullptr;
    TextModule* lfo = nullptr;
    TextModule* delay = nullptr;
    AM_PresetStateCodec* codec = nullptr;
    // The modules are given raw pointers to these arrays and to owner, so a patch has to stay at
    // the address where it was built.
    uint8_t osc1Table[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t osc2Table[8] = {};
    uint8_t delayBuffer[6] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    char lfoName[16] = "wobble";
};

} // namespace qxr_test
