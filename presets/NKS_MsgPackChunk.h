// The typed property chunks of NKS files: a chunk holds values only for the
// keys that its property class declares, each with a fixed value type, is
// filled from one msgpack map, checks its required keys and writes its
// values back in the class's order.
//
// Thread: one thread per chunk (the one that loads or saves a preset). The
// property definitions are process-wide constants; each class lists itself
// once, under a once-flag, on first use.
#pragma once

#include "AudioModulesFrame/foundation/AM_Exception.h"
#include "ObjectLibrary/AudioPrefEnum.h"

#include <msgpack.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The value type of a property definition, a 32-bit code.
enum MsgPackValueType : int32_t
{
    kMsgPackInt = 0,    // signed 32-bit integer
    kMsgPackBool = 1,   // 0 or 1
    kMsgPackFloat = 2,  // 32-bit IEEE float
    kMsgPackString = 3, // byte string, no encoding applied
    kMsgPackArray = 4,  // kept by the chunk class in members of its own
};

// One key a chunk may carry. Definitions are identified by their address;
// each property class derives from this and lists its definitions in the
// order in which they are written and validated.
class MsgPackKeyValuePairDefinition : public SmartEnum
{
public:
    MsgPackKeyValuePairDefinition(const char* key, MsgPackValueType type, bool required)
        : SmartEnum(key), valueType(type), required(required)
    {
    }

    MsgPackValueType getValueType() const { return valueType; }
    bool isRequired() const { return required; }

    // The definition of this class whose key equals key byte for byte
    // (same length, case-sensitive), or null.
    const MsgPackKeyValuePairDefinition* findByName(std::string_view key) const;
    // True when definition is one of this class's definitions (by identity).
    bool lists(const MsgPackKeyValuePairDefinition* definition) const;

private:
    MsgPackValueType valueType;
    bool required;
};

// One value held by a chunk; only the member of the definition's type
// carries meaning.
struct MsgPackKeyValuePair
{
    const MsgPackKeyValuePairDefinition* definition = nullptr;
    float floatValue = 0.0f;
    int32_t intValue = 0;
    bool boolValue = false;
    std::string stringValue;
};

// The base of the chunk classes. Copies refer to the same property class
// and copy the values.
class MsgPackChunk
{
public:
    explicit MsgPackChunk(const MsgPackKeyValuePairDefinition& propertyClass)
        : propertyClass(&propertyClass)
    {
    }
    MsgPackChunk(const MsgPackChunk&) = default;
    MsgPackChunk& operator=(const MsgPackChunk&) = default;
    virtual ~MsgPackChunk() = default;

    // Appends the chunk as one msgpack map; returns the bytes appended.
    virtual uint32_t write(std::string& stream) const = 0;
    // The checks only the chunk class can make; true when acceptable,
    // false or an exception otherwise. Called last by doValidateState.
    virtual bool validateState() const = 0;
    // The chunk that takes a nested map under key, or null.
    virtual MsgPackChunk* getSubChunk(const std::string& key) = 0;
    // Takes an array found under key; true when taken or ignorable.
    virtual bool readArray(const std::string& key, const msgpack::object& value) = 0;

    // The setters throw ValueTypeException for a null definition ("def =
    // NULL"), a definition of another class ("def key \"%s\" not known")
    // and a definition of another type (for instance "Error: setIntValue
    // \"%s\" is not a int property "); a failed setter changes nothing. A
    // key set again keeps its first position.
    void setIntValue(const MsgPackKeyValuePairDefinition* definition, int32_t value);
    void setFloatValue(const MsgPackKeyValuePairDefinition* definition, float value);
    void setBoolValue(const MsgPackKeyValuePairDefinition* definition, bool value);
    void setStringValue(const MsgPackKeyValuePairDefinition* definition, const std::string& value);
    // The string of a set key; ValueNotSetException "Error! getIntProperty
    // key \"%s\" not set\n" when unset, ValueTypeException when the key is
    // not a string key.
    const std::string& getStringValue(const MsgPackKeyValuePairDefinition* definition) const;
    // The value held for definition, or null.
    const MsgPackKeyValuePair* findPair(const MsgPackKeyValuePairDefinition* definition) const;
    // The values in the order in which their keys were first set.
    const std::vector<MsgPackKeyValuePair>& getPairs() const { return pairs; }

    // Fills the chunk from the first `length` bytes of stream, which must
    // hold one msgpack map, and returns doValidateState. msgpack's errors
    // (type error, "parse error") and the validation's exceptions pass to
    // the caller; the values set before a failure stay.
    bool read(std::string_view stream, size_t length);
    // Applies the entries of a msgpack map in ascending byte-wise key
    // order (a key given twice: the later wins); false when a nested map
    // stopped it. Throws msgpack::type_error for a non-map, a non-string
    // key or an integer outside int32.
    bool parseMap(const msgpack::object& object);
    // Throws ValueNotSetException for the first required scalar key that
    // is missing, then returns validateState.
    bool doValidateState() const;
    // The held values in class order, without a map header.
    uint32_t writeProperties(std::string& stream) const;
    // One msgpack array of strings.
    static uint32_t writeStringArray(const std::vector<std::string>& list, std::string& stream);

protected:
    const MsgPackKeyValuePairDefinition& getPropertyClass() const { return *propertyClass; }

private:
    // The pair to store into for definition, after the checks shared by the
    // setters; null definitions and foreign or mistyped keys throw.
    MsgPackKeyValuePair& pairForSetting(const MsgPackKeyValuePairDefinition* definition,
                                        MsgPackValueType type, const char* setter);
    void applyEntry(const std::string& key, const msgpack::object& value,
                    const MsgPackKeyValuePairDefinition& definition);

    const MsgPackKeyValuePairDefinition* propertyClass;
    std::vector<MsgPackKeyValuePair> pairs;
};

// printf-style formatting into a string of any length.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
