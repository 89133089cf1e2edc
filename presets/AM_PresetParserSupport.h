// What the preset parser asks of the patch, gathered in one place: module
// and parameter look-ups by name, the modulation source tables of a text,
// the core values it sets and the defaults it restores.
//
// Thread: the loading thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class AM_AudioObject;
class AM_ParaMan;
class AM_ParaManOwner;
struct AM_ProcessContext;
struct ParamInfo;

namespace AM_PresetParserSupport
{

// The source table of a text ("#nm" and its "#ms" lines, or "#nv" and
// "#mv"): the source index of every name the text lists.
class SourceTable
{
public:
    // n is already checked to lie within 1..the loader's cap.
    void declare(int32_t n)
    {
        entries.assign(static_cast<size_t>(n), 0);
        declared = n;
        taken = 0;
    }
    void add(int32_t index)
    {
        if (taken < declared)
            entries[static_cast<size_t>(taken++)] = index;
    }
    // A selector value of the text as a value of this patch: an index
    // within the table maps through it, a negative value gives 0, a larger
    // value is moved by the difference of the list sizes (0 when it then
    // passes the parameter's maximum).
    int32_t translate(int32_t v, int32_t currentCount, const ParamInfo& info) const;
    // The same for the second list: within the table through it, else 0.
    int32_t translateSecond(int32_t v) const;

private:
    std::vector<int32_t> entries;
    int32_t declared = 0;
    int32_t taken = 0;
};

// How a number of a value text was read.
enum class NumberRead
{
    Number,     // read and stored
    Unreadable, // no digits: stored as 0, as the text format has it
    Refused     // not finite, or past the range: nothing stored
};

// A decimal number with an optional "-" or "+", a "." or "," before the
// fraction and an optional exponent ("5e1", "2.5E-1"), read without the
// locale. Text after the number is ignored. Infinities, "nan", hexadecimal numbers
// ("0x40") and magnitudes past the float range are refused.
NumberRead readDecimal(std::string_view text, float* out);
// A whole number with an optional "-" or "+"; values outside the 32-bit
// range are refused instead of wrapping.
NumberRead readWholeNumber(std::string_view text, int32_t* out);

// The value of an integer parameter: a whole number with an optional "-"
// or "+" and nothing after it. A word ("nan", "abc"), a fraction or an exponent
// ("1e1") is refused rather than read as 0 or as its leading digits; a
// lone "-" reads 0, as the text format's integers have it.
NumberRead readIntegerValue(std::string_view text, int32_t* out);

// Splits "module:parameter" at the colons among the first 8 characters;
// false when there is none.
bool splitReference(std::string_view value, std::string* module, std::string* parameter);

// The value of the first "#AM=" of the text: at most 31 characters, up to
// the first control character.
std::optional<std::string> firstProductLine(std::string_view text);

class PatchView
{
public:
    explicit PatchView(AM_ParaMan& manager);

    const char* productName() const;
    AM_ProcessContext* context() const;
    ParamInfo& info(int32_t id) const;

    // The module number whose directory entry has that short name, or -1.
    int32_t findModuleIndex(std::string_view name) const;
    AM_AudioObject* moduleObject(int32_t moduleIndex) const;
    const char* moduleName(int32_t moduleIndex) const;
    // Whether module lies inside (or is) the container module.
    bool liesInside(int32_t module, int32_t container) const;
    // The module that a module preset's "#cm=" line of that name reads into
    // while the selected module is loaded alone: the selected one or a
    // module inside it of that short name; a module inside it of that
    // preset name, as a circuit's preset names the modules inside it (the
    // first such module after current, the module read so far, in table
    // order, else the first); the selected one when the name is its preset
    // name ("Osc" for "Osc2"); else -1 (the preset's lines end there).
    int32_t moduleReadInto(const std::string& name, int32_t selected, int32_t current) const;
    // The parameter of that short name in the module of that short name.
    ParamInfo* findParameter(std::string_view module, std::string_view parameter) const;
    // The parameter of that short name among a module's parameters, going
    // round once from the one after lastMatch; -1 when none.
    int32_t findParameterInModule(int32_t module, std::string_view name, int32_t lastMatch) const;
    // The value of a quoted value text: minimum + the entry's position, 0
    // when no entry has that text.
    int32_t valueTextIndex(int32_t id, std::string_view quoted) const;
    bool isRevision(int32_t id) const;

    // The index of a source name of a "#ms" line (second: of a "#mv" line)
    // after the renames of older versions; 0 (logged for "#ms") when none.
    int32_t findSourceIndex(std::string_view name, bool second) const;
    int32_t sourceCount(bool second) const;

    void setCoreValue(const char* shortName, float value, float sampleRate);
    void setCoreText(const char* shortName, const char* text);
    void setOutdated(float value);
    void setPatchVersion(uint32_t version);
    // Back to its default, for a parameter the text did not set.
    void setDefault(int32_t id, float sampleRate);
    void callHost(int32_t code, int32_t value);
    void setOverride(int32_t which, int32_t value);

private:
    int32_t coreParameter(const char* shortName) const;
    int32_t exactSource(std::string_view name, bool second, bool spacesRemoved) const;

    AM_ParaMan& manager;
    AM_ParaManOwner* owner;
    // First parameter ID and count of every module number.
    std::vector<std::pair<int32_t, int32_t>> moduleRanges;
};

} // namespace AM_PresetParserSupport
