// Loading and saving presets as NKS files: the steps around the NKS file
// object that the preset library and the audio manager's preset loading
// take, with every failure caught and logged.
//
// Thread: the one that loads or saves the preset (not audio).
#pragma once

#include "AudioModulesFrame/engine/AM_ControllerLayout.h"
#include "presets/AM_TagModel.h"
#include "presets/NKS_Data.h"
#include "presets/NKS_Mapping.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// True for the NKS preset extensions ".nksf" and ".nksfx".
bool NKS_isPresetFile(std::string_view path);

// Opens the file at path (UTF-8), presets "VST.magic" of data to pluginID,
// checks the form and reads the four chunks into data; versions, when
// given, receive the four chunk versions. False on any failure of the
// RIFF, NKS or msgpack layers, logged as "exception while trying to load
// nksf: %s" ("Unknown exception" without a text).
bool NKS_readPresetFile(const std::string& path, uint32_t pluginID, NKS_Data& data,
                        uint32_t* versions = nullptr);
// The state text that "PCHK" of the file at path carries, read for pluginID:
// the audio manager's NKS reader (AM_AudioMan::NksChunkReader). Throws a
// std::exception with the reason: "Not a NKS file" for another RIFF form,
// "the NKS file belongs to another plug-in ('abcd')" when NKS_otherPluginID
// names one, the RIFF, NKS and msgpack layers' texts otherwise.
std::string NKS_readPluginChunk(const std::string& path, uint32_t pluginID);

// The plug-in that "VST.magic" of data names after reading when it is not
// pluginID: the file was saved by another plug-in, whose state this one
// must not take. None for a file of this plug-in, for one whose "PLID"
// names none (the loaders preset this plug-in's), and when pluginID is no
// identifier (0, or the 0xFFFFFFFF of an engine that was given none).
std::optional<uint32_t> NKS_otherPluginID(const NKS_Data& data, uint32_t pluginID);
// The identifier as its four characters in single quotes ('vQXR'), or as
// 0x and eight hex digits when one of them is not printable ASCII.
std::string NKS_pluginIDText(uint32_t pluginID);

// What the saver takes from the instance.
struct NKS_SavedPreset
{
    std::string name;
    std::string_view stateText; // the host state text
    uint32_t pluginID = 0;
    bool instrument = true; // "INST" (".nksf"), else "FX" (".nksfx")
    std::string pluginName; // the one bank chain entry given
    std::vector<AM_ControllerLayoutPage> layout;
};

// Writes the preset as an NKS file at path: the sound info from the state's
// metadata block (NKS_PresetConverter), the controller pages from the
// layout, "VST.magic", and the program line of the name (line breaks made
// blanks, then escaped as AM_Presets::programLine writes it) + line feed +
// state as "PCHK", all at version 1. An empty state is refused. A
// converter failure is logged ("NKS_PresetConverter::convert returned false
// with Preset %s") and the save goes on. False on any failure, logged
// "Error while trying to write nks file! %s\n" (and for libgig's errors
// "Error while trying to write nks file!\n" and "RIFF::Exception: %s"); the
// file at path is then left as it was.
bool NKS_savePreset(const NKS_SavedPreset& preset, const NKS_Mapping& mapping,
                    const AM_Tags::Description& tags, const std::string& path);
