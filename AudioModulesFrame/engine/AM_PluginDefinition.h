// The process-wide table of the plug-ins this library holds: identifier,
// names, bus layout and editor size of each. A row whose identifier is 0
// ends it.
//
// Thread: any; the table is constant.
#pragma once

#include "AM_Files/AM_ServiceExports.h"

#include <cstdint>

// A four-character code with its first character in the most significant
// byte ("vQXR" is 0x76515852).
constexpr uint32_t AM_fourCharCode(const char (&code)[5])
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

struct AM_PluginDefinition
{
    static constexpr int32_t kMaxRows = 32;

    uint32_t isEffect; // 0 for an instrument
    uint32_t pluginID;
    uint32_t kind; // no reader in the engine
    const char* name;
    uint32_t makerCode;
    const char* makerName;
    uint32_t inputBusses;
    uint32_t channelsPerBus;
    uint32_t outputBusses;
    uint32_t editorWidth;
    uint32_t editorHeight;
};

// The first row; the table ends at the first row with identifier 0, after
// at most AM_PluginDefinition::kMaxRows rows.
const AM_PluginDefinition* AM_getPluginDefinitions();
// The first row whose name equals name exactly (case-sensitive), or null.
const AM_PluginDefinition* AM_getPluginDefinitionByName(const char* name);
// The row of that plug-in identifier, or null.
const AM_PluginDefinition* AM_getPluginDefinitionByID(uint32_t pluginID);

// Thread: any. Exported for host tools: logs "getPlugName %d" and returns the
// name of row index, or null for a negative index or one at or past the
// ending row.
AM_SERVICE_EXPORT const char* getPlugName(int32_t index);
