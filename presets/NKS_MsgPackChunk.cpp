// Setting, reading, validating and writing the values of typed property
// chunks.
#include "presets/NKS_MsgPackChunk.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presets/NKS_MsgPackForms.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>

namespace
{

// The setters' messages by value type (the trailing blank is part of them).
const char* typeMessage(MsgPackValueType type)
{
    // Each format holds exactly one %s, which pairForSetting fills with the key. A format with a
    // different argument would break that call without a compiler error, since the format arrives
    // there as a variable.
    switch (type)
    {
        case kMsgPackInt:
            return "Error: setIntValue \"%s\" is not a int property ";
        case kMsgPackBool:
            return "Error: setBoolValue \"%s\" is not a bool property ";
        case kMsgPackFloat:
            return "Error: setFloatValue \"%s\" is not a float property ";
        default:
            return "Error: setStringValue \"%s\" is not a string property ";
    }
}

} // namespace

std::string formatString(const char* format, ...)
{
    // The first guess, twice the format's length plus 50, suits short keys. The 22 characters of
    // the "def key" message give 94 bytes, so a key of up to 73 characters fits on the first pass.
    std::string text(2 * std::char_traits<char>::length(format) + 50, '\0');
    for (;;)
    {
        // The argument list is started afresh on each pass, because vsnprintf uses it up and a
        // second pass could not read it again.
        va_list args;
        va_start(args, format);
        const int needed = std::vsnprintf(text.data(), text.size(), format, args);
        va_end(args);
        // The count leaves out the terminating null, so a count equal to the buffer's size already
        // means truncated text. The buffer then grows to the count plus one and the next pass
        // fits.
        if (needed < 0)
            text.resize(2 * text.size());
        else if (static_cast<size_t>(needed) >= text.size())
            text.resize(static_cast<size_t>(needed) + 1);
        else
        {
            text.resize(static_cast<size_t>(needed));
            return text;
        }
    }
}

const MsgPackKeyValuePairDefinition*
MsgPackKeyValuePairDefinition::findByName(std::string_view key) const
{
    for (const SmartEnum* value : getValues())
        if (value->getName() == key)
            return static_cast<const MsgPackKeyValuePairDefinition*>(value);
    return nullptr;
}

bool MsgPackKeyValuePairDefinition::lists(const MsgPackKeyValuePairDefinition* definition) const
{
    const std::vector<const SmartEnum*>& values = getValues();
    // Addresses are compared, so a definition of another class is not found even when its key is
    // spelled the same.
    return std::find(values.begin(), values.end(), definition) != values.end();
}

// Every check comes before the pair is added, which is why a failed setter leaves the list
// untouched. The returned reference is good only until another pair is added, as the vector may
// move its elements; the setters store through it at once.
MsgPackKeyValuePair& MsgPackChunk::pairForSetting(const MsgPackKeyValuePairDefinition* definition,
                                                  MsgPackValueType type, const char* message)
{
    if (!definition)
        throw ValueTypeException("def = NULL");
    const std::string& key = definition->getName();
    for (MsgPackKeyValuePair& pair : pairs)
    {
        if (pair.definition != definition)
            continue;
        if (definition->getValueType() != type)
            throw ValueTypeException(formatString(message, key.c_str()));
        return pair;
    }
    if (!propertyClass->lists(definition))
        throw ValueTypeException(formatString("def key \"%s\" not known", key.c_str()));
    if (definition->getValueType() != type)
        throw ValueTypeException(formatString(message, key.c_str()));
    MsgPackKeyValuePair& pair = pairs.emplace_back();
    pair.definition = definition;
    return pair;
}

void MsgPackChunk::setIntValue(const MsgPackKeyValuePairDefinition* definition, int32_t value)
{
    pairForSetting(definition, kMsgPackInt, typeMessage(kMsgPackInt)).intValue = value;
}

void MsgPackChunk::setFloatValue(const MsgPackKeyValuePairDefinition* definition, float value)
{
    pairForSetting(definition, kMsgPackFloat, typeMessage(kMsgPackFloat)).floatValue = value;
}

void MsgPackChunk::setBoolValue(const MsgPackKeyValuePairDefinition* definition, bool value)
{
    pairForSetting(definition, kMsgPackBool, typeMessage(kMsgPackBool)).boolValue = value;
}

void MsgPackChunk::setStringValue(const MsgPackKeyValuePairDefinition* definition,
                                  const std::string& value)
{
    pairForSetting(definition, kMsgPackString, typeMessage(kMsgPackString)).stringValue = value;
}

const MsgPackKeyValuePair*
MsgPackChunk::findPair(const MsgPackKeyValuePairDefinition* definition) const
{
    // A definition has at most one pair, because pairForSetting reuses the one it finds, so the
    // first match is the only one. The pointer returned may dangle once a new key is set.
    for (const MsgPackKeyValuePair& pair : pairs)
        if (pair.definition == definition)
            return &pair;
    return nullptr;
}

const std::string&
MsgPackChunk::getStringValue(const MsgPackKeyValuePairDefinition* definition) const
{
    if (!definition)
        throw ValueTypeException("def = NULL");
    const MsgPackKeyValuePair* pair = findPair(definition);
    const char* key = definition->getName().c_str();
    // This test precedes the type test, so an unset key of another type is reported as not set,
    // not as mistyped.
    if (!pair)
        throw ValueNotSetException(formatString("Error! getIntProperty key \"%s\" not set\n", key));
    if (definition->getValueType() != kMsgPackString)
        throw ValueTypeException(
            formatString("Error: getStringValue \"%s\" is not a string property ", key));
    return pair->stringValue;
}

bool MsgPackChunk::read(std::string_view stream, size_t length)
{
    // The handle owns the memory that the parsed objects point into and must live until parseMap
    // is done. A body that ends early yields a nil object, which parseMap rejects with a type
    // error.
    const msgpack::object_handle handle =
        NKS_MsgPack::unpackFirstObject(stream.substr(0, std::min(length, stream.size())));
    parseMap(handle.get());
    return doValidateState();
}

void MsgPackChunk::applyEntry(const std::string& key, const msgpack::object& value,
                              const MsgPackKeyValuePairDefinition& definition)
{
    // The type found in the stream picks the branch, and a value whose type differs from the
    // declared one is dropped silently. An integer 1 under a float key, for example, leaves that
    // key unset, and doValidateState then throws if it is required.
    const MsgPackValueType type = definition.getValueType();
    switch (value.type)
    {
        case msgpack::type::BOOLEAN:
            if (type == kMsgPackBool)
                setBoolValue(&definition, value.via.boolean);
            return;
        case msgpack::type::POSITIVE_INTEGER:
        case msgpack::type::NEGATIVE_INTEGER:
        {
            // The conversion runs before the key's type is looked at, so 2147483648, one above the
            // int32 maximum, throws even under a key that is not an int key.
            const auto number = value.as<int32_t>();
            if (type == kMsgPackInt)
                setIntValue(&definition, number);
            return;
        }
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            if (type == kMsgPackFloat)
                setFloatValue(&definition, value.as<float>());
            return;
        case msgpack::type::STR:
            if (type == kMsgPackString)
                setStringValue(&definition, value.as<std::string>());
            return;
        // Arrays are handed on whatever type the key declares, so any check of the key is left to
        // readArray.
        case msgpack::type::ARRAY:
            readArray(key, value);
            return;
        default:
            AM_STD::log("can't find property with matching type for name %s\n", key.c_str());
            return;
    }
}

bool MsgPackChunk::parseMap(const msgpack::object& object)
{
    // The map's values are shallow copies that still refer to the memory behind the object passed
    // in.
    const auto entries = object.as<std::map<std::string, msgpack::object>>();
    for (const auto& [key, value] : entries)
    {
        const MsgPackKeyValuePairDefinition* definition = propertyClass->findByName(key);
        if (!definition)
        {
            // An unknown key is skipped, not treated as an error, so a map with additional keys
            // still loads.
            AM_STD::log("Error! MsgPackChunk::parseMap couldn't find definition for key \"%s\"\n",
                        key.c_str());
            continue;
        }
        // Nested maps are taken out here because applyEntry has no branch for them. Their key must
        // be defined in this chunk's class as well as have a subchunk.
        if (value.type == msgpack::type::MAP)
        {
            MsgPackChunk* subChunk = getSubChunk(key);
            if (!subChunk)
            {
                AM_STD::log("Error! no subchunk defined for key %s", key.c_str());
                return false;
            }
            subChunk->parseMap(value);
            continue;
        }
        applyEntry(key, value, *definition);
    }
    return true;
}

bool MsgPackChunk::doValidateState() const
{
    for (const SmartEnum* value : propertyClass->getValues())
    {
        const auto* definition = static_cast<const MsgPackKeyValuePairDefinition*>(value);
        // Arrays never have a pair here, so a required one would always seem missing; checking it
        // is left to validateState.
        if (!definition->isRequired() || definition->getValueType() == kMsgPackArray)
            continue;
        if (!findPair(definition))
            throw ValueNotSetException(
                formatString("Error! doValidateState missing required property \"%s\"\n\n",
                             definition->getName().c_str()));
    }
    // This runs only once all required scalar keys are present, so validateState can rely on
    // finding them.
    return validateState();
}

uint32_t MsgPackChunk::writeProperties(std::string& stream) const
{
    uint32_t written = 0;
    // Walking the class, not the pairs, makes the output independent of the order of the setter
    // calls. The caller's map header has to count just the pairs written here, plus whatever it
    // adds itself.
    for (const SmartEnum* value : propertyClass->getValues())
    {
        const auto* definition = static_cast<const MsgPackKeyValuePairDefinition*>(value);
        const MsgPackKeyValuePair* pair = findPair(definition);
        if (!pair || definition->getValueType() == kMsgPackArray)
            continue;
        // Key and value follow each other directly: key "a" with the int 5 becomes a1 61 05, which
        // adds 3 to the count.
        written += NKS_MsgPack::appendString(stream, definition->getName());
        switch (definition->getValueType())
        {
            case kMsgPackInt:
                written += NKS_MsgPack::appendInt(stream, pair->intValue);
                break;
            case kMsgPackBool:
                written += NKS_MsgPack::appendBool(stream, pair->boolValue);
                break;
            case kMsgPackFloat:
                written += NKS_MsgPack::appendFloat(stream, pair->floatValue);
                break;
            // Only strings get here, since arrays were skipped above.
            default:
                written += NKS_MsgPack::appendString(stream, pair->stringValue);
                break;
        }
    }
    return written;
}

uint32_t MsgPackChunk::writeStringArray(const std::vector<std::string>& list, std::string& stream)
{
    // An empty list still writes its one-byte header. The list "a", "bc" takes 1 + 2 + 3 = 6
    // bytes.
    uint32_t written = NKS_MsgPack::appendArrayHeader(stream, static_cast<uint32_t>(list.size()));
    for (const std::string& text : list)
        written += NKS_MsgPack::appendString(stream, text);
    return written;
}
