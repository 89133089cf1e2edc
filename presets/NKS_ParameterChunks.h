// The two flat chunks of NKS files: one controller slot of a controller
// page (parameter assignment) and the plug-in info chunk ("PLID") that
// names the plug-in a file belongs to. Neither validates when written.
//
// Thread: one thread per chunk.
#pragma once

#include "presets/NKS_MsgPackChunk.h"

#include <string>
#include <vector>

// Slot keys in write order: "id" (int, the host automation index), "name"
// (string, required), "section" (string), "autoname" and "vflag" (bool).
class ParameterAssignmetChunkProperty final : public MsgPackKeyValuePairDefinition
{
public:
    using MsgPackKeyValuePairDefinition::MsgPackKeyValuePairDefinition;

    static const ParameterAssignmetChunkProperty& id();
    static const ParameterAssignmetChunkProperty& name();
    static const ParameterAssignmetChunkProperty& section();
    static const ParameterAssignmetChunkProperty& autoname();
    static const ParameterAssignmetChunkProperty& vflag();

protected:
    void fillValues(std::vector<const SmartEnum*>& list) const override;
};

// "VST.magic" (int): the plug-in's four-character identifier as a signed
// 32-bit integer.
class PluginInfoChunkProperty final : public MsgPackKeyValuePairDefinition
{
public:
    using MsgPackKeyValuePairDefinition::MsgPackKeyValuePairDefinition;

    static const PluginInfoChunkProperty& vstMagic();

protected:
    void fillValues(std::vector<const SmartEnum*>& list) const override;
};

// One slot of a controller page; pages hold slots by value.
class ParameterAssignmetChunk : public MsgPackChunk
{
public:
    ParameterAssignmetChunk() : MsgPackChunk(ParameterAssignmetChunkProperty::name()) {}

    // The map header with the number of values, then the values.
    uint32_t write(std::string& stream) const override;
    bool validateState() const override { return true; }
    MsgPackChunk* getSubChunk(const std::string&) override { return nullptr; }
    // Arrays are ignored.
    bool readArray(const std::string&, const msgpack::object&) override { return true; }
};

class PluginInfoChunk : public MsgPackChunk
{
public:
    PluginInfoChunk() : MsgPackChunk(PluginInfoChunkProperty::vstMagic()) {}

    // As a slot: header and values; an empty chunk is the byte 0x80.
    uint32_t write(std::string& stream) const override;
    // True when "VST.magic" has a value; false (no exception) otherwise.
    bool validateState() const override;
    MsgPackChunk* getSubChunk(const std::string&) override { return nullptr; }
    // Arrays are ignored; the key counts as not expected.
    bool readArray(const std::string&, const msgpack::object&) override { return false; }
};

// Writes a flat chunk: the map header with its number of values, then the
// values in class order.
uint32_t writeFlatChunk(const MsgPackChunk& chunk, std::string& stream);
