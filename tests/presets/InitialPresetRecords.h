// The binary records of the product's built-in initial preset: which data
// block each chunk number of the preset text stands for, and the records
// that a fresh instance's module defaults give them. The initial preset
// test compares the preset's binary section with these records;
// initial_preset_probe prints the section for the preset's source.
//
// Header-only and free of GoogleTest.
#pragma once

#include "presets/AM_BinaryChunk.h"

#include "AudioModulesFrame/framework/ParamInfo.h"
#include "modules/QuintarXR_AudioMan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qxr_test
{

// One record of the binary section, in chunk-number order. A block of a
// module (or core parameter) that this product does not build takes the
// size, minimum and default of a built block of the same kind (sizedLike,
// as module short name and parameter short name) and zeroed data.
struct InitialChunk
{
    const char* module;
    const char* parameter;
    const char* sizedLikeModule = nullptr;
    const char* sizedLikeParameter = nullptr;
};

inline const std::vector<InitialChunk>& initialChunks()
{
    static const std::vector<InitialChunk> chunks = {
        {"PCore", "PFold"},
        {"PCore", "PFile"},
        {"PCore", "GFile"},
        {"PCore", "CoreN", "PCore", "Slice"},
        {"PCore", "Slice"},
        {"PCore", "MidiA"},
        {"PCore", "MidiP"},
        {"VCC", "MTunN"},
        {"VCC", "MTunT"},
        {"ENV1", "Label"},
        {"ENV2", "Label"},
        {"ENV3", "Label", "ENV1", "Label"},
        {"ENV4", "Label", "ENV1", "Label"},
        {"MMap1", "Stps"},
        {"MMap2", "Stps", "MMap1", "Stps"},
        {"PhsIV", "WSeq"},
        {"PhsIV", "Cmap"},
        {"Osc1", "Label"},
        {"Osc2", "Label"},
        {"Osc3", "Label", "Osc1", "Label"},
        {"Osc4", "Label", "Osc1", "Label"},
        {"Multi1", "Label"},
        {"Multi2", "Label"},
        {"Multi3", "Label", "Multi1", "Label"},
        {"Multi4", "Label", "Multi1", "Label"},
        {"Filt1", "Label"},
        {"Filt2", "Label", "Filt1", "Label"},
        {"Filt3", "Label", "Filt1", "Label"},
        {"Filt4", "Label", "Filt1", "Label"},
    };
    return chunks;
}

// The records of initialChunks() from an instance engaged without a preset
// reader, so that every block holds its module's default; empty when a
// block is missing from the patch. The mapper draws its steps from the
// generator the modules share, so they are the preset's only in the first
// instance of a process.
inline std::vector<uint8_t> initialPresetRecords()
{
    QuintarXR_AudioMan defaults(QuintarXR_AudioMan::kPluginID);
    defaults.engage();
    std::vector<uint8_t> records;
    for (const InitialChunk& chunk : initialChunks())
    {
        const bool built = chunk.sizedLikeModule == nullptr;
        const int32_t id =
            built ? defaults.findParameterID(chunk.module, chunk.parameter)
                  : defaults.findParameterID(chunk.sizedLikeModule, chunk.sizedLikeParameter);
        const ParamInfo* info = id >= 0 ? defaults.getParamInfo(id, false) : nullptr;
        if (!info || !info->isDataBlock())
            return {};
        const auto bytes = static_cast<uint32_t>(info->maxValue);
        const size_t at = records.size();
        records.resize(at + AM_BinaryChunk::kHeaderBytes + bytes);
        writeBinaryChunk(records.data() + at, bytes, info->minValue, info->defaultValue,
                         built ? defaults.getParameterValueComplex(id) : nullptr);
    }
    defaults.disengage();
    return records;
}

} // namespace qxr_test
