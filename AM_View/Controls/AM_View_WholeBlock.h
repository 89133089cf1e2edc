// The whole data block of a parameter built from an editor's own copy of its
// first bytes, for a block larger than the copy: the editor-side provider
// reads the descriptor's size in bytes from whatever it is handed.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The descriptor's block: own's ownBytes bytes first, and behind them the
// bytes the parameter holds now (zero where it holds none), which the
// editor does not show and so leaves as they are. Empty when the block is
// no larger than ownBytes: own can then be handed over as it is.
inline std::vector<uint8_t> AM_wholeBlock(AM_View_Interface& provider, const ParamInfo& parameter,
                                          const void* own, size_t ownBytes)
{
    const size_t blockBytes =
        parameter.maxValue > 0.0f ? static_cast<size_t>(parameter.maxValue) : 0;
    std::vector<uint8_t> whole;
    if (blockBytes <= ownBytes || !own)
        return whole;
    whole.assign(blockBytes, 0);
    if (const void* held = provider.getValuePointer(static_cast<int32_t>(parameter.ParamID)))
        std::memcpy(whole.data(), held, blockBytes);
    std::memcpy(whole.data(), own, ownBytes);
    return whole;
}
