// The sound info chunk of an NKS file ("NISI"): the preset's name, author,
// comment, vendor and device type as typed values, and its bank chain,
// types and modes as lists of its own.
//
// Thread: one thread per chunk.
#pragma once

#include "presets/NKS_MsgPackChunk.h"

#include <string>
#include <vector>

// The keys of the sound info chunk, in their write and validation order:
// "author", "name" (required), "comment", "vendor" (required), "deviceType"
// (required), "UUID", "uuid", then the lists "bankchain" (required, checked
// by the chunk), "types" and "modes".
class SoundInfoChunkProperty final : public MsgPackKeyValuePairDefinition
{
public:
    using MsgPackKeyValuePairDefinition::MsgPackKeyValuePairDefinition;

    static const SoundInfoChunkProperty& author();
    static const SoundInfoChunkProperty& name();
    static const SoundInfoChunkProperty& comment();
    static const SoundInfoChunkProperty& vendor();
    static const SoundInfoChunkProperty& deviceType();
    static const SoundInfoChunkProperty& UUID();
    static const SoundInfoChunkProperty& uuid();
    static const SoundInfoChunkProperty& bankchain();
    static const SoundInfoChunkProperty& types();
    static const SoundInfoChunkProperty& modes();

protected:
    void fillValues(std::vector<const SmartEnum*>& list) const override;
};

class SoundInfoChunk : public MsgPackChunk
{
public:
    SoundInfoChunk() : MsgPackChunk(SoundInfoChunkProperty::name()) {}

    // Validates first (a failure throws before any byte is written), then
    // writes the set keys in class order and each list that has an entry.
    uint32_t write(std::string& stream) const override;
    // ValueNotSetException "bankChain has to have at least one entry\n"
    // when the chain is empty or its first entry is.
    bool validateState() const override;
    MsgPackChunk* getSubChunk(const std::string&) override { return nullptr; }
    // "bankchain" and "modes" append all strings; "types" appends two
    // entries filled from the first two strings of the first two inner
    // arrays. An array under another key logs "Error: unexpected array, key
    // %s" and answers false. Non-string elements throw msgpack's type error.
    bool readArray(const std::string& key, const msgpack::object& value) override;

    // From the top level down; filled with at most three entries, a file
    // may bring more.
    std::vector<std::string> bankChain;
    // Each entry is [type] or [type, subType].
    std::vector<std::vector<std::string>> types;
    std::vector<std::string> modes;
};
