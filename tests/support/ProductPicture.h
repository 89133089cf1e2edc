// A picture of what a product instance holds and plays: the bits of every
// parameter value, the bytes of every data block, and a short chord
// rendered through its audio manager, so that an instance reopened through
// a host face can be compared with the one it was saved from.
//
// Header-only and free of GoogleTest.
#pragma once

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "support/SampleCompare.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace qxr_test
{

struct ProductPicture
{
    // "module:parameter" of every parameter, in internal order.
    std::vector<std::string> names;
    // The value's bits, or 0 for a data block or a meter.
    std::vector<uint32_t> valueBits;
    // A data block's bytes; empty for a value.
    std::vector<std::string> blocks;
};

// Every parameter of the instance but its meters, which follow the sound.
inline ProductPicture pictureOf(AM_AudioMan& manager)
{
    ProductPicture picture;
    const int32_t count = manager.getNumParameters(false);
    for (int32_t id = 0; id < count; ++id)
    {
        const ParamInfo* info = manager.getParamInfo(id, false);
        if (!info)
            continue;
        const AM_ModuleInfo* module = manager.getModuleInfo(info->moduleIndex);
        picture.names.push_back(std::string(module ? module->shortName : "?") + ":" +
                                info->shortName);
        const uint32_t kind = info->type & 0xFF;
        uint32_t bits = 0;
        std::string block;
        if (info->isDataBlock())
        {
            const auto* bytes = static_cast<const char*>(manager.getParameterValueComplex(id));
            if (bytes && info->maxValue > 0.0f)
                block.assign(bytes, static_cast<size_t>(info->maxValue));
        }
        else if (kind != AM_ParamType::kMeter)
            bits = std::bit_cast<uint32_t>(manager.getParameterValue(id, false));
        picture.valueBits.push_back(bits);
        picture.blocks.push_back(std::move(block));
    }
    return picture;
}

// The names of the parameters whose values or blocks differ, but for those
// ignored; empty when the two pictures are the same.
inline std::string differences(const ProductPicture& want, const ProductPicture& got,
                               const std::set<std::string>& ignored = {})
{
    if (want.names != got.names)
        return "the parameter lists differ";
    std::string found;
    for (size_t i = 0; i < want.names.size(); ++i)
        if ((want.valueBits[i] != got.valueBits[i] || want.blocks[i] != got.blocks[i]) &&
            !ignored.contains(want.names[i]))
            found += want.names[i] + " ";
    return found;
}

// The text of a text block, up to its first zero.
inline std::string blockText(AM_AudioMan& manager, const char* module, const char* parameter)
{
    const int32_t id = manager.findParameterID(module, parameter);
    const ParamInfo* info = id >= 0 ? manager.getParamInfo(id, false) : nullptr;
    const auto* text =
        info ? static_cast<const char*>(manager.getParameterValueComplex(id)) : nullptr;
    return text ? std::string(text, strnlen(text, static_cast<size_t>(info->maxValue)))
                : std::string();
}

// Writes text into a text block, zero-filled to the block's size.
inline void setBlockText(AM_AudioMan& manager, const char* module, const char* parameter,
                         const std::string& text)
{
    const int32_t id = manager.findParameterID(module, parameter);
    const ParamInfo* info = id >= 0 ? manager.getParamInfo(id, false) : nullptr;
    if (!info)
        return;
    std::string block(static_cast<size_t>(info->maxValue), '\0');
    block.replace(0, std::min(text.size(), block.size() - 1), text, 0,
                  std::min(text.size(), block.size() - 1));
    manager.setParameterValueComplex(id, block.data(), static_cast<uint32_t>(block.size()));
}

// What a musician changes in a preset before saving it: the filter's
// cutoff moved, a step of the first mapper drawn, a tag added to the
// character, an author and a preset name with letters beyond ASCII.
inline void editLikeAMusician(AM_AudioMan& manager)
{
    const int32_t cutoff = manager.findParameterID("Filt1", "Cutoff");
    if (cutoff >= 0)
        manager.setParameterValue(cutoff, manager.getParameterValue(cutoff, false) * 0.5f + 10.0f,
                                  false);
    const int32_t steps = manager.findParameterID("MMap1", "Stps");
    const ParamInfo* info = steps >= 0 ? manager.getParamInfo(steps, false) : nullptr;
    if (info)
    {
        std::vector<float> values(static_cast<size_t>(info->maxValue) / sizeof(float));
        std::memcpy(values.data(), manager.getParameterValueComplex(steps),
                    values.size() * sizeof(float));
        values[3] = 0.75f;
        manager.setParameterValueComplex(steps, values.data(),
                                         static_cast<uint32_t>(values.size() * sizeof(float)));
    }
    const std::string character = blockText(manager, "PCore", "MetaCha");
    setBlockText(manager, "PCore", "MetaCha", character.empty() ? "Dark" : character + ", Dark");
    setBlockText(manager, "PCore", "MetaA", "Zoë Müller — København");
    manager.setCurrentPresetName("Nuït étoilée ★");
}

// A chord of four notes held for a fifth of a second and released, then
// as long again, rendered at 48 kHz in blocks of 256 samples into the left
// and right channels, interleaved.
inline std::vector<float> chordOf(AM_AudioMan& manager)
{
    constexpr uint32_t kBlock = 256;
    constexpr int kBlocks = 75;
    AM_ProcessContext* context = manager.getProcessContext();
    std::vector<float> heard;
    if (!context)
        return heard;
    std::vector<float> left(kBlock), right(kBlock);
    context->setSampleRate(48000.0);
    context->tempo = 120.0;
    context->hostOutputs[0] = left.data();
    context->hostOutputs[1] = right.data();
    manager.reset();
    const uint8_t keys[] = {48, 55, 60, 64};
    for (int block = 0; block < kBlocks; ++block)
    {
        if (block == 0 || block == kBlocks / 2)
            for (uint8_t key : keys)
            {
                const uint8_t bytes[3] = {static_cast<uint8_t>(block == 0 ? 0x90 : 0x80), key,
                                          static_cast<uint8_t>(block == 0 ? 100 : 0)};
                manager.receiveMidiBytes(bytes, 0);
            }
        context->numSamples = kBlock;
        manager.render();
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            heard.push_back(left[i]);
            heard.push_back(right[i]);
        }
    }
    context->hostOutputs[0] = nullptr;
    context->hostOutputs[1] = nullptr;
    return heard;
}

} // namespace qxr_test
