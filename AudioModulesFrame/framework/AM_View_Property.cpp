// Writing and reading the GR_PROPERTY lines of GUI objects.
#include "AudioModulesFrame/framework/AM_View_Property.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

// Choice lists longer than this are taken as unterminated.
constexpr int32_t kMaxChoices = 4096;

using Descriptors = std::array<AM_View_Property, iView_PropertyInterface::kMaxDescriptors>;

// The descriptors of an object, the count kept within the array.
int32_t collect(iView_PropertyInterface& properties, Descriptors& list)
{
    // The object gets the full array, since it writes its entries before the count can be checked.
    // Clamping the returned count keeps the loops in writePropertyLines and readProperty inside
    // the array, and a negative count reads as an empty list.
    const int32_t count = properties.getPropertyDescriptors(list.data());
    if (count < 0)
        return 0;
    return count < iView_PropertyInterface::kMaxDescriptors
               ? count
               : iView_PropertyInterface::kMaxDescriptors;
}

// The value truncated toward zero, saturated to the int range (NaN gives 0).
int32_t truncated(float value)
{
    return AM_math::saturatedInt(static_cast<double>(value));
}

// The number of names before the list's empty name.
int32_t choiceCount(const AM_PropertyName* names)
{
    int32_t count = 0;
    // The caller has to rule out a null list first. The limit is tested before the name is read,
    // so a list without its empty end stops at kMaxChoices.
    while (count < kMaxChoices && names[count][0] != 0)
        ++count;
    return count;
}

// A decimal integer (optional sign) that fills the whole text; -1 otherwise,
// also when it does not fit an int.
int32_t decimalOrMinusOne(const char* text)
{
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // A lone sign counts as no number, just like an empty text.
    if (*p == 0)
        return -1;
    int64_t value = 0;
    for (; *p; ++p)
    {
        if (*p < '0' || *p > '9')
            return -1;
        value = value * 10 + (*p - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // The limit is one above the largest int, so that "-2147483648" still passes.
        if (value > 2147483648LL)
            return -1;
    }
    value = negative ? -value : value;
    // Only a positive 2147483648 is caught here. The text "-1" returns the same value as a
    // failure, and callers cannot tell the two apart.
    if (value > std::numeric_limits<int32_t>::max())
        return -1;
    return static_cast<int32_t>(value);
}

// Formats one line with the program's engine into `script`; the buffer is
// sized from the texts, so nothing is cut.
template <typename... A>
void appendLine(std::string& script, size_t textBytes, const char* format, const A&... args)
{
    // textBytes covers the object name, the property name and any long value. The 160 spare bytes
    // must hold the rest: 28 characters of fixed text, the keyword, the owner attribute, two
    // numbers of up to 11 characters and the terminating zero. A much longer keyword or attribute
    // has to be added to textBytes.
    std::string line(textBytes + 160, '\0');
    const int written = AM_STD::sprintvN(line.data(), line.size(), format, args...);
    // A result of zero or less appends nothing, so the script never receives the buffer's padding
    // zeros.
    script.append(line.data(), static_cast<size_t>(written > 0 ? written : 0));
}

// The keyword of a line and the attribute that names its object.
struct LineForm
{
    const char* keyword;
    const char* owner;
};

void writeOne(std::string& script, const AM_View_Property& d, const LineForm& form,
              const char* objectName, int32_t number)
{
    // Callers pass a non-null d.value, which each case below reads as the storage type that
    // belongs to d.type.
    const size_t fixedBytes = std::strlen(objectName) + std::strlen(d.name);
    switch (d.type)
    {
        case AM_PropertyType::kFloat:
        {
            const float value = *static_cast<const float*>(d.value);
            // The comparison is exact, so a value that differs from the default only in its last
            // bit still gets its line.
            if (value == d.defaultValue)
                return;
            // The extra 64 bytes hold the longest float: the largest has 39 digits before the
            // point, so with sign, point and five decimals it takes 46 characters. A resolution
            // left at 0 selects five decimals.
            appendLine(script, fixedBytes + 64,
                       d.resolution >= 0.01f ? "\n%s %s='%s' name='%s' id='%d' value='%.2f'"
                                             : "\n%s %s='%s' name='%s' id='%d' value='%.5f'",
                       form.keyword, form.owner, objectName, d.name, number,
                       static_cast<double>(value));
            return;
        }
        case AM_PropertyType::kInteger:
        {
            const int32_t value = *static_cast<const int32_t*>(d.value);
            // The default is stored as a float and is compared as the integer it truncates to: 2.7
            // stands for 2.
            if (value == truncated(d.defaultValue))
                return;
            // A value outside the names list has no name: its number is
            // written, which the reader takes back as a number.
            if (d.names && value >= 0 && value < choiceCount(d.names))
                appendLine(script, fixedBytes + sizeof(AM_PropertyName),
                           "\n%s %s='%s' name='%s' id='%d' value='%s'", form.keyword, form.owner,
                           objectName, d.name, number, d.names[value]);
            else
                appendLine(script, fixedBytes, "\n%s %s='%s' name='%s' id='%d' value='%d'",
                           form.keyword, form.owner, objectName, d.name, number, value);
            return;
        }
        case AM_PropertyType::kText:
        {
            const char* text = static_cast<const char*>(d.value);
            // With a buffer size the scan stops at the end of the buffer even if no zero is found.
            // With size 0 the text must be zero-terminated.
            const size_t length = d.textBytes ? strnlen(text, d.textBytes) : std::strlen(text);
            // A quote or a line end in the text would end the value early.
            const std::string value = AM_STD::quotableText(std::string(text, length).c_str());
            appendLine(script, fixedBytes + length, "\n%s %s='%s' name='%s' id='%d' value='%s'",
                       form.keyword, form.owner, objectName, d.name, number, value.c_str());
            return;
        }
        case AM_PropertyType::kYesNo:
        {
            // Any nonzero byte counts as yes, while the default means yes only at exactly 1.0.
            const bool yes = *static_cast<const uint8_t*>(d.value) != 0;
            if (yes == (d.defaultValue == 1.0f))
                return;
            appendLine(script, fixedBytes, "\n%s %s='%s' name='%s' id='%d' value='%s'",
                       form.keyword, form.owner, objectName, d.name, number, yes ? "YES" : "NO");
            return;
        }
        default:
            return;
    }
}

// The choice of a names list: a listed name gives its index, else the text
// is read as a number; outside the range the default wins.
int32_t readChoice(const AM_View_Property& d, const char* text)
{
    // Names are tried before numbers, so a list whose entry 3 is called "8" turns the text "8"
    // into 3. Only a text that matches no name is parsed as a number.
    int32_t value = -1;
    bool listed = false;
    if (d.names[0][0] != 0)
        for (int32_t i = 0; i < kMaxChoices && d.names[i][0] != 0; ++i)
            if (std::strcmp(d.names[i], text) == 0)
            {
                value = i;
                listed = true;
                break;
            }
    if (!listed)
        value = decimalOrMinusOne(text);
    // This also handles unreadable text: its -1 lies below a minimum of 0, so the default is
    // taken. With a minimum of -1 or less, the -1 would be stored as a choice. An index found by
    // name has to pass the same range.
    if (static_cast<float>(value) < d.minimum || static_cast<float>(value) > d.maximum)
        value = truncated(d.defaultValue);
    return value;
}

// Copies the text into the descriptor's buffer, cut to fit at a character
// boundary.
void readText(const AM_View_Property& d, const char* text)
{
    AM_STD::log("AM_View_Property::Property_string %s - %s", d.name, text);
    // This must come before the subtraction below: textBytes is unsigned, and 0 - 1 would wrap to
    // a huge limit.
    if (d.textBytes == 0)
    {
        AM_STD::log("ERROR: AM_View_Property %s has no text buffer size", d.name);
        return;
    }
    // One byte is kept for the terminating zero. With a buffer of 8 bytes at most 7 are copied, or
    // 6 if the seventh would split a two-byte character.
    const size_t length = AM_STD::utf8PrefixLength(text, d.textBytes - 1);
    char* target = static_cast<char*>(d.value);
    std::memcpy(target, text, length);
    target[length] = 0;
}

} // namespace

// Reads through value without a null check, so the caller tests it first. Integers above 16777216
// may be rounded, because a float holds 24 significant bits.
float AM_View_Property::heldValue() const
{
    switch (type)
    {
        case AM_PropertyType::kFloat:
            return *static_cast<const float*>(value);
        case AM_PropertyType::kInteger:
            return static_cast<float>(*static_cast<const int32_t*>(value));
        case AM_PropertyType::kYesNo:
            return *static_cast<const uint8_t*>(value) != 0 ? 1.0f : 0.0f;
        default:
            return 0.0f;
    }
}

void AM_View_Property::writeProperties(std::string& script, iView_PropertyInterface& properties,
                                       const char* objectName, int32_t number)
{
    writePropertyLines(script, properties, "GR_PROPERTY", "graphic", objectName, number);
}

void AM_View_Property::writePropertyLines(std::string& script, iView_PropertyInterface& properties,
                                          const char* keyword, const char* ownerAttribute,
                                          const char* objectName, int32_t number)
{
    // objectName is pointed at the cleaned copy, so owner must live until the last line is
    // written.
    const std::string owner = AM_STD::quotableText(objectName);
    objectName = owner.c_str();
    const LineForm form{keyword, ownerAttribute};
    Descriptors list;
    const int32_t count = collect(properties, list);
    for (int32_t i = 0; i < count; ++i)
    {
        const AM_View_Property& d = list[static_cast<size_t>(i)];
        // Logged before the storage test, so a descriptor without storage shows up in the log but
        // gets no line.
        AM_STD::log("%d %s Property %s", i, objectName, d.name);
        if (d.value)
            writeOne(script, d, form, objectName, number);
    }
}

namespace
{

// The chosen descriptors with the initial values as their defaults, for the
// generic writer.
class InitialValueLines : public iView_PropertyInterface
{
public:
    std::vector<AM_View_Property> chosen;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override
    {
        // The target array has room for kMaxDescriptors entries, so chosen must not hold more than
        // that.
        std::copy(chosen.begin(), chosen.end(), descriptors);
        return static_cast<int32_t>(chosen.size());
    }
};

} // namespace

void AM_View_Property::writeInitialValueLines(std::string& script,
                                              iView_PropertyInterface& properties,
                                              const AM_InitialValue* initial, int32_t count,
                                              const char* keyword, const char* ownerAttribute,
                                              const char* objectName, int32_t number)
{
    if (!initial || count <= 0)
        return;
    // The generic writer skips a value equal to its default, so each chosen descriptor gets the
    // initial value as its default instead. Example: the descriptor default is 0, the object
    // starts with 1 and the property now holds 0. writePropertyLines on the object omits it; here
    // 0 is compared with 1 and the line is written.
    AM_View_Property descriptors[iView_PropertyInterface::kMaxDescriptors];
    const int32_t n = properties.getPropertyDescriptors(descriptors);
    InitialValueLines lines;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t k = 0; k < count; ++k)
            if (descriptors[i].value && std::strcmp(descriptors[i].name, initial[k].name) == 0 &&
                descriptors[i].heldValue() == descriptors[i].defaultValue)
            {
                // The copy still points at the object's own storage, so the writer reads the
                // current value; only the default in the copy changes.
                lines.chosen.push_back(descriptors[i]);
                lines.chosen.back().defaultValue = initial[k].initial;
            }
    if (!lines.chosen.empty())
        writePropertyLines(script, lines, keyword, ownerAttribute, objectName, number);
}

bool AM_View_Property::readProperty(iView_PropertyInterface& properties, const char* propertyName,
                                    const char* text)
{
    // Unlike an unknown name, a null argument returns false, so the caller's change hook does not
    // run.
    if (!propertyName || !text)
        return false;
    Descriptors list;
    const int32_t count = collect(properties, list);
    for (int32_t i = 0; i < count; ++i)
    {
        const AM_View_Property& d = list[static_cast<size_t>(i)];
        if (!d.value || std::strcmp(d.name, propertyName) != 0)
            continue;
        switch (d.type)
        {
            case AM_PropertyType::kFloat:
                // The break leaves only the switch, so a later descriptor with the same name is
                // set from the same text too.
                SScanf(text, "%f", static_cast<float*>(d.value));
                break;
            case AM_PropertyType::kText:
                readText(d, text);
                break;
            case AM_PropertyType::kYesNo:
                *static_cast<uint8_t*>(d.value) = std::strcmp(text, "YES") == 0 ? 1 : 0;
                return false;
            case AM_PropertyType::kInteger:
                if (d.names)
                    *static_cast<int32_t*>(d.value) = readChoice(d, text);
                else
                    SScanf(text, "%d", static_cast<int32_t*>(d.value));
                return false;
            default:
                break;
        }
    }
    // Reached after floats and texts, and also when no descriptor had the name.
    return true;
}
