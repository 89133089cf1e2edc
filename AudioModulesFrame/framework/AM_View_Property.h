// Typed descriptors of the editable properties of GUI objects, and the
// GR_PROPERTY script lines they are written to and read from.
//
// Thread: user interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct AM_View_Property;

// The face through which an object lists its editable properties.
class iView_PropertyInterface
{
public:
    // The most descriptors an object may list.
    static constexpr int32_t kMaxDescriptors = 100;

    virtual ~iView_PropertyInterface() = default;
    // Fills the caller's array (room for kMaxDescriptors) and returns how many
    // it filled.
    virtual int32_t getPropertyDescriptors(AM_View_Property* descriptors) = 0;
};

namespace AM_PropertyType
{
constexpr int32_t kFloat = 0;
constexpr int32_t kInteger = 1; // a number, or a choice from a list of names
constexpr int32_t kText = 2;
constexpr int32_t kYesNo = 3;
} // namespace AM_PropertyType

// One name of a choice list; a list ends with an empty name.
using AM_PropertyName = char[32];

// A property whose descriptor default is not the value the object starts
// with.
struct AM_InitialValue
{
    const char* name;
    float initial;
};

struct AM_View_Property
{
    int32_t type = AM_PropertyType::kFloat;
    char name[32] = {};
    // Type 1: the names of the values 0, 1, ..., ended by an empty name; null
    // for a plain number.
    const AM_PropertyName* names = nullptr;
    // The property's storage inside the object: float (type 0), int32_t
    // (type 1), a text buffer of textBytes bytes (type 2), one byte 0 or 1
    // (type 3).
    void* value = nullptr;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f; // type 3: 1.0 means yes
    float resolution = 0.0f;   // type 0: below 0.01 five decimals are written
    // Type 2: the size of the text buffer, terminating zero included; a text
    // read into it is cut to fit.
    size_t textBytes = 0;

    // The number the property holds (a yes/no as 1 or 0); 0 for a text.
    float heldValue() const;

    // Appends the property lines of one object to `script`: for each
    // descriptor the log line "%d %s Property %s", then, unless the value
    // holds its default (text properties are always written),
    // "\nGR_PROPERTY graphic='<object>' name='<property>' id='<number>'
    // value='<value>'".
    static void writeProperties(std::string& script, iView_PropertyInterface& properties,
                                const char* objectName, int32_t number);
    // The same lines with another keyword and object attribute (a control's
    // "\nPROPERTY control='<object>' ..."). Quotes and line ends in the
    // object's name and in text values are left out, so the line reads back.
    static void writePropertyLines(std::string& script, iView_PropertyInterface& properties,
                                   const char* keyword, const char* ownerAttribute,
                                   const char* objectName, int32_t number);
    // The lines, in the form above, of the properties named in `initial`
    // that hold their descriptor default: the writers above leave those out,
    // and a read-back would then give the object's initial value instead.
    static void writeInitialValueLines(std::string& script, iView_PropertyInterface& properties,
                                       const AM_InitialValue* initial, int32_t count,
                                       const char* keyword, const char* ownerAttribute,
                                       const char* objectName, int32_t number);
    // Sets every property named `propertyName` from its text, in descriptor
    // order: floats and texts go on to the next descriptor, an integer or a
    // yes/no ends the walk. A name that matches no descriptor changes
    // nothing. True unless an integer or yes/no took the text: the object's
    // change hook applies after floats, texts and unknown names only.
    static bool readProperty(iView_PropertyInterface& properties, const char* propertyName,
                             const char* text);
};
