// The sound info chunk: its keys, lists, validation and msgpack form.
#include "presets/NKS_SoundInfoChunk.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presets/NKS_MsgPackForms.h"

namespace
{

// Holds the ten keys of the chunk and turns its lists to and from msgpack. The definitions live in
// one shared object, which the static accessors and fillValues() both read, so a key is the same
// object wherever it is asked for. write() validates, counts its entries, emits the map header and
// then the plain properties followed by the lists. On the way in, readArray() takes a decoded
// array with its key and appends the strings to the matching list.
struct SoundInfoDefinitions
{
    SoundInfoChunkProperty author{"author", kMsgPackString, false};
    SoundInfoChunkProperty name{"name", kMsgPackString, true};
    SoundInfoChunkProperty comment{"comment", kMsgPackString, false};
    SoundInfoChunkProperty vendor{"vendor", kMsgPackString, true};
    SoundInfoChunkProperty deviceType{"deviceType", kMsgPackString, true};
    // This key and the next differ only in letter case and are two separate entries.
    SoundInfoChunkProperty upperUUID{"UUID", kMsgPackString, false};
    SoundInfoChunkProperty lowerUUID{"uuid", kMsgPackString, false};
    SoundInfoChunkProperty bankchain{"bankchain", kMsgPackArray, true};
    SoundInfoChunkProperty types{"types", kMsgPackArray, false};
    SoundInfoChunkProperty modes{"modes", kMsgPackArray, false};
};

const SoundInfoDefinitions& definitions()
{
    // Built on the first call and kept until the program ends, so references to its members stay
    // valid.
    static const SoundInfoDefinitions all;
    return all;
}

// The strings of a msgpack array, appended to list.
void appendStrings(const msgpack::object& array, std::vector<std::string>& list)
{
    // as() converts the whole array before the first push, so an element that is not a string
    // throws while list is still unchanged. The strings belong to that temporary vector and can be
    // moved out.
    for (std::string& text : array.as<std::vector<std::string>>())
        list.push_back(std::move(text));
}

const msgpack::object_array& arrayOf(const msgpack::object& object)
{
    // via is a union, so its array member may be read only after the type has been checked.
    if (object.type != msgpack::type::ARRAY)
        throw msgpack::type_error();
    return object.via.array;
}

} // namespace

const SoundInfoChunkProperty& SoundInfoChunkProperty::author()
{
    return definitions().author;
}
const SoundInfoChunkProperty& SoundInfoChunkProperty::name()
{
    return definitions().name;
}
const SoundInfoChunkProperty& SoundInfoChunkProperty::comment()
{
    return definitions().comment;
}
const SoundInfoChunkProperty& SoundInfoChunkProperty::vendor()
{
    return definitions().vendor;
}
const SoundInfoChunkProperty& SoundInfoChunkProperty::deviceType()
{
    return definitions().deviceType;
}
const SoundInfoChunkProperty& SoundInfoChunkProperty::UUID()
{
    return definitions().upperUUID;
}
const SoundInfoChunkProperty& SoundInfoChunkProperty::uuid()
{
    return definitions().lowerUUID;
}
const SoundInfoChunkProperty& SoundInfoChunkProperty::bankchain()
{
    return definitions().bankchain;
}
const SoundInfoChunkProperty& SoundInfoChunkProperty::types()
{
    return definitions().types;
}
const SoundInfoChunkProperty& SoundInfoChunkProperty::modes()
{
    return definitions().modes;
}

void SoundInfoChunkProperty::fillValues(std::vector<const SmartEnum*>& list) const
{
    const SoundInfoDefinitions& d = definitions();
    // The order here is the write and validation order of the keys, so a new key needs its place
    // in this list as well as a member above.
    list = {&d.author,    &d.name,      &d.comment,   &d.vendor, &d.deviceType,
            &d.upperUUID, &d.lowerUUID, &d.bankchain, &d.types,  &d.modes};
}

uint32_t SoundInfoChunk::write(std::string& stream) const
{
    doValidateState();
    const bool hasBank = !bankChain.empty() && !bankChain.front().empty();
    // A msgpack map states its entry count ahead of its contents, so the count has to match what
    // is written below. Five set properties with a bank chain and types but no modes give 5 + 1 +
    // 1 + 0 = 7.
    const auto entries = static_cast<uint32_t>(getPairs().size()) + (hasBank ? 1 : 0) +
                         (types.empty() ? 0 : 1) + (modes.empty() ? 0 : 1);
    uint32_t written = NKS_MsgPack::appendMapHeader(stream, entries);
    written += writeProperties(stream);
    if (hasBank)
    {
        written += NKS_MsgPack::appendString(stream, "bankchain");
        written += writeStringArray(bankChain, stream);
    }
    if (!types.empty())
    {
        written += NKS_MsgPack::appendString(stream, "types");
        // The value is an array of arrays: the outer header counts the entries, then every entry
        // follows as its own string array.
        written += NKS_MsgPack::appendArrayHeader(stream, static_cast<uint32_t>(types.size()));
        for (const std::vector<std::string>& entry : types)
            written += writeStringArray(entry, stream);
    }
    if (!modes.empty())
    {
        written += NKS_MsgPack::appendString(stream, "modes");
        written += writeStringArray(modes, stream);
    }
    return written;
}

bool SoundInfoChunk::validateState() const
{
    if (bankChain.empty() || bankChain.front().empty())
        throw ValueNotSetException("bankChain has to have at least one entry\n");
    return true;
}

bool SoundInfoChunk::readArray(const std::string& key, const msgpack::object& value)
{
    if (key == "bankchain")
    {
        appendStrings(value, bankChain);
        return true;
    }
    if (key == "modes")
    {
        appendStrings(value, modes);
        return true;
    }
    if (key == "types")
    {
        const msgpack::object_array& outer = arrayOf(value);
        // Called only for its type check: an element that is not an array throws here, before
        // types has grown, and the loop below may then read via.array directly.
        for (uint32_t i = 0; i < outer.size; ++i)
            arrayOf(outer.ptr[i]);
        // Two entries, from the first two inner arrays and their first two
        // strings; the rest has no entry to go to.
        const size_t first = types.size();
        // Entries already present stay in front. Reading [["Bass", "Synth", "x"], ["Organ"],
        // ["Vocal"]] appends ["Bass", "Synth"] and ["Organ"].
        types.resize(first + 2);
        for (uint32_t i = 0; i < outer.size && i < 2; ++i)
        {
            const msgpack::object_array& inner = outer.ptr[i].via.array;
            for (uint32_t j = 0; j < inner.size && j < 2; ++j)
                types[first + i].push_back(inner.ptr[j].as<std::string>());
        }
        return true;
    }
    AM_STD::log("Error: unexpected array, key %s", key.c_str());
    return false;
}
