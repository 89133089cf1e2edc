// The operations through which the NKS data holder is filled.
#include "presets/NKS_Data.h"

#include <cstring>

// Fills the public members of the holder: text properties go through the sound info chunk, lists
// grow by appending, and the raw state is replaced as a whole. rawState and rawStateSize change
// together in allocRawData, which setRawData uses too.
void NKS_Data::setSoundInfoString(const MsgPackKeyValuePairDefinition* definition,
                                  const std::string& value)
{
    soundInfo.setStringValue(definition, value);
}

void NKS_Data::addBankChainEntry(const std::string& entry)
{
    if (soundInfo.bankChain.size() < static_cast<size_t>(kMaxBankChainEntries))
        soundInfo.bankChain.push_back(entry);
}

void NKS_Data::setBankChainEntry(const std::string& entry, int32_t index)
{
    if (index >= kMaxBankChainEntries)
        throw IndexOutOfBoundsException("max index is 2");
    if (index >= 0 && static_cast<size_t>(index) < soundInfo.bankChain.size())
        soundInfo.bankChain[static_cast<size_t>(index)] = entry;
    else
        soundInfo.bankChain.push_back(entry);
}

void NKS_Data::addMode(const std::string& mode)
{
    soundInfo.modes.push_back(mode);
}

void NKS_Data::addType(const std::string& type)
{
    soundInfo.types.push_back({type});
}

void NKS_Data::addType(const std::string& type, const std::string& subType)
{
    soundInfo.types.push_back({type, subType});
}

void NKS_Data::setRawData(const void* bytes, uint32_t size)
{
    // The old buffer is freed here, so bytes must not point into it.
    uint8_t* target = allocRawData(size);
    if (size > 0)
        std::memcpy(target, bytes, size);
}

uint8_t* NKS_Data::allocRawData(uint32_t size)
{
    // Emptied before the allocation, so that a throwing allocation leaves no buffer and size 0
    // rather than a stale pair.
    rawState.reset();
    rawStateSize = 0;
    rawState = std::make_unique_for_overwrite<uint8_t[]>(size);
    rawStateSize = size;
    return rawState.get();
}
