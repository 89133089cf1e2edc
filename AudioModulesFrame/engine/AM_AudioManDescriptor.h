// The product description inside every audio manager: names, bus layout,
// latency, version and plug-in identifier, and the instance's published
// parameter table. The adapters, the parameter manager and the preferences
// read it through AM_AudioMan::getProductDescriptor.
#pragma once

#include <cstdint>

class CustomParamTable;

struct ProcessDescription
{
    static constexpr int32_t kNameBytes = 32;
    // The name of a manager that no product has named; such a manager loads
    // and writes no instance data.
    static constexpr const char* kUnnamed = "AM_Plugin";

    char displayName[kNameBytes] = "AM_Plugin";
    char makerName[kNameBytes] = "vexo";
    char productName[kNameBytes] = "AM_PluginComponent";
    // The plug-in name that the definition table, the instance data and the
    // folders use.
    char name[kNameBytes] = "AM_Plugin";
    // 4 and above let an editor's stored author default to the notice.
    int32_t productNumber = 0;
    // The product's copyright line; an editor takes the maker's name from
    // its fifteenth character on.
    char notice[128] = {};
    uint32_t inputBusses = 1;
    uint32_t outputBusses = 1; // above 1 selects the multichannel render path
    uint32_t channelsPerBus = 2;
    uint32_t latency = 16; // samples reported to the host
    uint8_t isInstrument = 0;
    uint8_t hasModSources = 0;
    // 1 names the AAX host parameters "module:long name" instead of by long
    // name alone.
    uint8_t modulePrefixedNames = 0;
    // 1 offers the skin editor in the editor (the developer override 0).
    uint8_t skinEditorAvailable = 0;
    uint32_t versionWord = 0; // 1.0.1 is 0x10001
    uint32_t pluginID = 0xFFFFFFFFu;
    CustomParamTable* customParamTable = nullptr; // the instance record's
};
