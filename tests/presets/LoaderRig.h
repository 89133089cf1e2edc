// A patch for the loading tests: the parameter manager's test patch (voice
// circuit, envelope, two oscillators, filter, LFO, delay) plus a module whose
// parameters cover value texts, data blocks, text, references, locks and
// instance values, with the preset state codec and the preset loader
// installed; and an observer of the state messages.
#pragma once

#include "presets/AM_PresetParser.h"
#include "presets/AM_PresetStateCodec.h"

#include "AudioModulesFrame/ParamTestPatch.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qxr_test
{

// Module "Blk": named values, blocks, a reference, a locked and an
// instance-specific parameter.
class BlockModule : public RecordingModule
{
public:
    using RecordingModule::RecordingModule;
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override
    {
        if (localIndex != 0)
            return RecordingModule::getValueNames(localIndex, names);
        if (names)
            *names = modeNames.data();
        return static_cast<int32_t>(modeNames.size());
    }
    std::array<AM_String32, 3> modeNames{AM_String32("Saw"), AM_String32("Square Wave"),
                                         AM_String32("Noise")};
};

// Records message 89 (argument and whether a mode came with it) and can act
// on it.
class StateObserver : public TestModule
{
public:
    StateObserver(AM_AudioOwner* owner) : TestModule(owner, "SObs: State observer") {}
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        if (message == 89)
        {
            told.push_back(static_cast<int32_t>(argument));
            modes.push_back(pointer ? *static_cast<int32_t*>(pointer) : -1);
            if (onStateRead)
                onStateRead(argument);
        }
        TestModule::receiveMessage(sender, message, argument, pointer);
    }
    std::vector<int32_t> told;
    std::vector<int32_t> modes;
    std::function<void(uint32_t)> onStateRead;
};

enum BlockLocal : int32_t
{
    kMode,
    kData,
    kLabel,
    kLink,
    kKept,
    kMine,
};

struct LoaderRig
{
    // gatedBlocks: the "Blk" module runs only while one of its modulation
    // sources is used (none is), so it counts as not in use.
    explicit LoaderRig(bool gatedBlocks = false)
    {
        patch = buildParamTestPatch(owner);
        ModuleShape shape;
        shape.paramBytes = 64;
        if (gatedBlocks)
        {
            shape.kindBits = AM_Kind::kGatedByModUsage;
            shape.modOutputs = 1;
        }
        shape.params = {
            flagged(intParam("Mode", "Mode", 0, 2, 0), 0x4000),
            ParamInfo("Data", "Data", AM_ParamType::kDataBlock, 0, 13, 0, ""),
            ParamInfo("Label", "Label", AM_ParamType::kTextBlock, 0, 16, 0, ""),
            ParamInfo("Link", "Link", AM_ParamType::kReference, -1, 10000, -1, ""),
            flagged(floatParam("Kept", "Kept", 0, 10, 1), 0x800),
            flagged(floatParam("Mine", "Mine", 0, 10, 2), 0x8000),
        };
        shape.params[kLabel].flags = 0x8000000;
        blk = new BlockModule(&owner, "Blk: Blocks", shape);
        blk->storageFor[kData] = data;
        blk->storageFor[kLabel] = label;
        observer = new StateObserver(&owner);
        owner.addToMainLoop(blk);
        owner.addToMainLoop(observer);
        owner.engage();
        auto made = std::make_unique<AM_PresetLoader>();
        loader = made.get();
        codec = &AM_Presets::installStateCodec(*owner.paraMan, std::move(made));
    }

    std::string state(const char* prefix = nullptr)
    {
        int32_t size = 0;
        const char* text = owner.paraMan->getStateInfo(&size, 1, prefix);
        return text ? std::string(text, static_cast<size_t>(size)) : std::string();
    }
    // The state text up to its terminator.
    std::string stateText() { return std::string(state().c_str()); }
    void load(const std::string& text, int32_t mode = 0)
    {
        owner.paraMan->setStateInfo(text.c_str(), static_cast<int32_t>(text.size()), mode);
    }
    int32_t id(const char* module, const char* parameter) const
    {
        return owner.idOf(module, parameter);
    }
    float value(const char* module, const char* parameter) const
    {
        return owner.value(id(module, parameter));
    }
    void set(const char* module, const char* parameter, float v)
    {
        owner.paraMan->setParameterValue(id(module, parameter), v, 44100.0f, true);
    }
    void setData(const void* bytes, uint32_t size)
    {
        owner.paraMan->setParameterValueComplex(id("Blk", "Data"), bytes, size);
    }
    // Values that differ from the defaults everywhere the text can reach.
    void changeEverything()
    {
        set("Env1", "Att", 42.5f);
        set("Osc1", "Wave", 3);
        set("Osc2", "Pitch", -7.25f);
        set("VCF", "Cut", 99);
        set("Lfo", "Rate", 5.5f);
        set("Dly", "Fb", 12);
        set("Blk", "Mode", 1);
        set("Blk", "Link", static_cast<float>(id("VCF", "Res")));
        const uint8_t bytes[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        setData(bytes, sizeof bytes);
        owner.paraMan->setParameterValueComplex(id("Blk", "Label"), "hello", 6);
    }

    ParamTestOwner owner;
    ParamTestPatch patch;
    BlockModule* blk = nullptr;
    StateObserver* observer = nullptr;
    AM_PresetLoader* loader = nullptr;
    AM_PresetStateCodec* codec = nullptr;
    uint8_t data[13] = {};
    char label[16] = {};
};

} // namespace qxr_test
