// Everything one NKS file carries besides its container: the sound info,
// controller assignment and plug-in info chunks and the raw plug-in state.
// The NKS file object reads the chunks into it or writes them from it; the
// preset converter fills it through the operations below.
//
// Thread: the one that loads or saves the preset.
#pragma once

#include "presets/NKS_ControllerAssignmentChunk.h"
#include "presets/NKS_ParameterChunks.h"
#include "presets/NKS_SoundInfoChunk.h"

#include <cstdint>
#include <memory>
#include <string>

class NKS_Data
{
public:
    static constexpr int32_t kMaxBankChainEntries = 3;

    NKS_Data() = default;
    NKS_Data(const NKS_Data&) = delete;
    NKS_Data& operator=(const NKS_Data&) = delete;
    virtual ~NKS_Data() = default;

    // setStringValue on the sound info chunk; its exceptions pass on.
    virtual void setSoundInfoString(const MsgPackKeyValuePairDefinition* definition,
                                    const std::string& value);
    // Appends while the chain holds fewer than three entries.
    virtual void addBankChainEntry(const std::string& entry);
    // Index 3 or more throws IndexOutOfBoundsException "max index is 2"; an
    // index naming an entry replaces it; any other index appends.
    virtual void setBankChainEntry(const std::string& entry, int32_t index);
    virtual void addMode(const std::string& mode);
    // Appends [type], or [type, subType].
    virtual void addType(const std::string& type);
    virtual void addType(const std::string& type, const std::string& subType);
    // Replaces the raw state by a copy of size bytes.
    virtual void setRawData(const void* bytes, uint32_t size);
    // Replaces the raw state by size unfilled bytes for the caller to fill.
    virtual uint8_t* allocRawData(uint32_t size);

    SoundInfoChunk soundInfo;
    ControllerAssignmentChunk controllerAssignment;
    PluginInfoChunk pluginInfo;
    std::unique_ptr<uint8_t[]> rawState;
    uint32_t rawStateSize = 0;
};
