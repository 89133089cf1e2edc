// The preset parser's look-ups in the patch and its writes of core values
// and defaults.
#include "presets/AM_PresetParserSupport.h"

#include "presets/AM_PresetParser.h"
#include "presets/AM_PresetWriter.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "ObjectLibrary/AM_IParameterProvider.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace AM_PresetParserSupport
{

namespace
{

// A name of the text as a terminated string for the name-field matchers,
// which compare it with every name of a field's list. An empty name, or one
// too long for any name field, names nothing.
class FieldName
{
public:
    // The copy is made only when the name fits with a byte to spare. The buffer starts as zeros
    // and copy() adds no terminator, so that spare byte is what ends the string; with "<=" a name
    // of full length would run on past the array.
    explicit FieldName(std::string_view name)
    {
        if (!name.empty() && name.size() < sizeof text)
            valid = name.copy(text, name.size()) > 0;
    }
    bool namesModule(const AM_ModuleInfo& entry) const
    {
        return valid && AM_moduleNameMatches(entry, text);
    }
    bool namesParameter(const ParamInfo& info) const
    {
        return valid && AM_parameterNameMatches(info, text);
    }

private:
    char text[ParamInfo::kShortNameBytes + 1] = {};
    bool valid = false;
};

// Drops the space character alone; tabs and other blanks stay. The source look-up strips both the
// name and the list entries with it, so that "Control A" and "ControlA" meet.
std::string withoutSpaces(std::string_view name)
{
    std::string out;
    for (const char c : name)
        if (c != ' ')
            out += c;
    return out;
}

struct Rename
{
    const char* a;
    const char* b;
};

// Source names that changed between versions, tried in both directions. No name stands in two
// rows, so the loop in findSourceIndex, which goes on after a hit, swaps a name at most once; a
// row that reused a name could swap it onwards or back.
constexpr Rename kTwoWay[] = {
    {"ArpModulator", "ArpMod"},  {"Pressure", "ATouch"}, {"KeyFollow", "KeyFol"},
    {"Voice", "StackVoice"},     {"ADSR1", "Env1"},      {"ADSR2", "Env2"},
    {"ADSR3", "Env3"},           {"ADSR4", "Env4"},      {"BreathCtrl", "Control A"},
    {"Expression", "Control B"}, {"Breath", "CtrlA"},    {"Xpress", "CtrlB"},
};
// Last resorts for the first source list, tried in this order once the name itself and its two-way
// partner have failed. They go from a to b only: "Constant" in a text is not turned into "Voice".
constexpr Rename kOneWay[] = {{"KeyFollow2", "KeyFollow"},
                              {"StackVoice", "Constant"},
                              {"VoiceStack", "Constant"},
                              {"Voice", "Constant"}};

} // namespace

// With 10 names declared and 12 sources in the patch, 3 gives entries[3], -1 gives 0, and 11 lies
// past the table and moves by 12 - 10 to 13, or to 0 if the parameter's maximum is 12.
int32_t SourceTable::translate(int32_t v, int32_t currentCount, const ParamInfo& info) const
{
    if (v < 0)
        return 0;
    // A slot that add() has not filled still holds the 0 from declare(), so a table with fewer
    // names than it declared maps the rest to source 0.
    if (declared > 0 && v < declared)
        return entries[static_cast<size_t>(v)];
    if (v > declared)
    {
        // Summed in 64 bits, since v comes from the text and may lie near the top of the 32-bit
        // range.
        const int64_t moved = static_cast<int64_t>(v) + currentCount - declared;
        if (static_cast<double>(moved) > static_cast<double>(info.maxValue) || moved < 0)
            return 0;
        AM_STD::log("Param %s can exceed number of ModSources", info.longName);
        return static_cast<int32_t>(moved);
    }
    return v;
}

int32_t SourceTable::translateSecond(int32_t v) const
{
    // Unlike translate, nothing is moved by the list sizes: an index outside the table has no
    // meaning here and becomes 0.
    if (declared > 0 && v >= 0 && v < declared)
        return entries[static_cast<size_t>(v)];
    return 0;
}

// Rebuilds the number in a plain form that std::from_chars accepts, then converts that copy.
// "+2,5e1 Hz" is gathered as "2.5e1" and gives 25. On Refused, *out keeps its old value, so a
// caller must look at the result before using it.
NumberRead readDecimal(std::string_view text, float* out)
{
    size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    // The parser of the digits takes no plus sign.
    std::string number(text.substr(0, at) == "-" ? "-" : "");
    const size_t digitsFrom = at;
    // The cast matters: isdigit is undefined for a negative char, which a byte of 0x80 or above
    // can be.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        number += text[at++];
    bool any = at > digitsFrom;
    // "0x40" would read as its leading 0.
    if (at == digitsFrom + 1 && text[digitsFrom] == '0' && at < text.size() &&
        (text[at] == 'x' || text[at] == 'X'))
        return NumberRead::Refused;
    // A comma counts as the decimal point, so "0,5" reads 0.5 and "1,000" reads 1. Digits may be
    // missing on one side: "5." and ".5" both pass, while a lone "." leaves any false.
    if (at < text.size() && (text[at] == '.' || text[at] == ','))
    {
        number += '.';
        for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        {
            number += text[at];
            any = true;
        }
    }
    // Only the three characters after the sign are looked at, in lower case, so "-INF" and
    // "Infinity" are refused, whereas "abc" stores 0 and reports Unreadable.
    if (!any)
    {
        std::string word(text.substr(digitsFrom, 3));
        for (char& c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word == "nan" || word == "inf")
            return NumberRead::Refused;
        *out = 0.0f;
        return NumberRead::Unreadable;
    }
    // The exponent is taken only if a digit follows the "e" and its sign. In "5e" or "5 e3" it is
    // left out as trailing text and the number is 5.
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
    {
        size_t e = at + 1;
        if (e < text.size() && (text[e] == '-' || text[e] == '+'))
            ++e;
        if (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e])))
            number.append(text.substr(at, e - at))
                .append(text.substr(e, text.find_first_not_of("0123456789", e) - e));
    }
    // Converted as a double so that a value such as 1e39, too large for a float, can still be
    // compared with FLT_MAX and refused instead of being cast out of range.
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value) ||
        std::fabs(value) > static_cast<double>(FLT_MAX))
        return NumberRead::Refused;
    *out = static_cast<float>(value);
    return NumberRead::Number;
}

// Reads the leading digits and ignores what follows, so "12abc" gives 12. readIntegerValue puts
// the stricter rule on top of this.
NumberRead readWholeNumber(std::string_view text, int32_t* out)
{
    const bool negative = !text.empty() && text[0] == '-';
    const size_t from = !text.empty() && (negative || text[0] == '+') ? 1 : 0;
    int64_t value = 0;
    size_t at = from;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
    {
        // The bound is tested after every digit, so value is at most 2^32 before the next
        // multiplication and the 64-bit sum cannot overflow, however long the run of digits.
        value = value * 10 + (text[at] - '0');
        if (value > int64_t{1} << 32)
            return NumberRead::Refused;
    }
    if (at == from)
    {
        // A lone "-" reads 0, as the text format's integers have it.
        *out = 0;
        return negative ? NumberRead::Number : NumberRead::Unreadable;
    }
    value = negative ? -value : value;
    // Tested after the sign is applied, because the range is not symmetric: "-2147483648" passes
    // and "2147483648" is refused.
    if (value < INT32_MIN || value > INT32_MAX)
        return NumberRead::Refused;
    *out = static_cast<int32_t>(value);
    return NumberRead::Number;
}

NumberRead readIntegerValue(std::string_view text, int32_t* out)
{
    // One leading sign is stepped over; any other non-digit in the rest refuses the whole text, so
    // "1e1", "1.5" and "--1" fail here before a digit is read.
    const size_t from = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (text.find_first_not_of("0123456789", from) != std::string_view::npos)
        return NumberRead::Refused;
    // Read into a local first: readWholeNumber stores 0 for an empty text or a lone "+", and both
    // are refused here with *out left as it was.
    int32_t value = 0;
    const NumberRead read = readWholeNumber(text, &value);
    if (read == NumberRead::Unreadable)
        return NumberRead::Refused;
    if (read == NumberRead::Number)
        *out = value;
    return read;
}

// The module is the text before the first colon of the head and the parameter the text after the
// last one. "Osc1:Vol" gives "Osc1" and "Vol"; "A:B:Cut" gives "A" and "Cut". A colon at index 8
// or later is not seen. On false, neither output is touched.
bool splitReference(std::string_view value, std::string* module, std::string* parameter)
{
    const std::string_view head = value.substr(0, 8);
    const size_t first = head.find(':');
    if (first == std::string_view::npos)
        return false;
    const size_t last = head.rfind(':');
    module->assign(value.substr(0, first));
    parameter->assign(value.substr(last + 1));
    return true;
}

std::optional<std::string> firstProductLine(std::string_view text)
{
    // Finds the key anywhere in the text, not just at the start of a line. An "#AM=" with nothing
    // after it gives an empty string, which differs from nullopt, the answer when the key is
    // absent.
    const size_t at = text.find("#AM=");
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string product;
    for (size_t i = at + 4; i < text.size() && product.size() < 31; ++i)
    {
        // Compared as unsigned, so that the bytes of UTF-8 characters, negative in a signed char,
        // do not count as control characters.
        if (static_cast<unsigned char>(text[i]) < 32)
            break;
        product += text[i];
    }
    return product;
}

// Walks the parameter table once to note where each module's parameters lie, which the look-ups by
// name then search instead of the whole table. The view keeps a reference to the manager, which
// must outlive it, and the ranges are not rebuilt if the table changes.
PatchView::PatchView(AM_ParaMan& manager) : manager(manager), owner(manager.getManager())
{
    const ParamInfo* table = manager.getParamsInfo();
    for (int32_t id = 0; table && id < manager.getNumParams(); ++id)
    {
        const int32_t module = table[id].moduleIndex;
        if (module < 0)
            continue;
        // Module numbers may skip values; the gaps are filled with {-1, 0}, and a first ID of -1
        // means that the module has no parameters.
        if (static_cast<size_t>(module) >= moduleRanges.size())
            moduleRanges.resize(static_cast<size_t>(module) + 1, {-1, 0});
        auto& range = moduleRanges[static_cast<size_t>(module)];
        if (range.first < 0)
            range = {id, 0};
        // The count is a span from the first ID to the latest one. If a module owns IDs 5, 6 and
        // 9, its range is {5, 5} and takes in 7 and 8 of other modules, which is why the look-ups
        // check moduleIndex again.
        range.second = id - range.first + 1;
    }
}

const char* PatchView::productName() const
{
    const char* name = owner ? owner->getProductName() : nullptr;
    return name ? name : "";
}

AM_ProcessContext* PatchView::context() const
{
    return owner ? owner->getProcessContext() : nullptr;
}

// The ID is not checked; callers pass one that lies in the table.
ParamInfo& PatchView::info(int32_t id) const
{
    return manager.getParamsInfo()[id];
}

int32_t PatchView::findModuleIndex(std::string_view name) const
{
    if (!owner || name.empty())
        return -1;
    const FieldName wanted(name);
    for (int32_t i = 0; i < owner->getNumModules(); ++i)
        if (const AM_ModuleInfo* entry = owner->getModuleInfo(i))
            if (wanted.namesModule(*entry))
                return entry->moduleIndex;
    return -1;
}

AM_AudioObject* PatchView::moduleObject(int32_t moduleIndex) const
{
    return manager.getModule(moduleIndex);
}

const char* PatchView::moduleName(int32_t moduleIndex) const
{
    const AM_ModuleInfo* entry = owner ? owner->getModuleInfo(moduleIndex) : nullptr;
    return entry ? entry->shortName : "";
}

// Climbs the parent chain starting with the module itself, so a module lies inside itself. If
// either number has no object, the answer is false.
bool PatchView::liesInside(int32_t module, int32_t container) const
{
    AM_AudioObject* outer = moduleObject(container);
    for (AM_AudioObject* object = moduleObject(module); object && outer;
         object = object->getParentObject())
        if (object == outer)
            return true;
    return false;
}

int32_t PatchView::moduleReadInto(const std::string& name, int32_t selected, int32_t current) const
{
    // A module inside the selected one comes first, by its short name or,
    // as a circuit's preset names the modules inside it, by its preset name:
    // "VCF" inside "VCC" is the filter, not the circuit's sibling.
    const int32_t found = findModuleIndex(name);
    if (found >= 0 && liesInside(found, selected))
        return found;
    // The sections of a circuit come in table order, each module of the
    // same preset name ("Osc" for Osc1 and Osc2) in turn.
    auto firstId = [&](int32_t module)
    {
        return module >= 0 && static_cast<size_t>(module) < moduleRanges.size()
                   ? moduleRanges[static_cast<size_t>(module)].first
                   : -1;
    };
    // If Osc1's parameters start at ID 40 and Osc2's at 60, "Osc" gives Osc1 while current is -1
    // and Osc2 while current is Osc1. After Osc2 nothing starts later, and the look-up goes back
    // to the first match.
    const int32_t after = firstId(current);
    int32_t first = -1;
    for (int32_t i = 0; owner && i < owner->getNumModules(); ++i)
    {
        const AM_ModuleInfo* entry = owner->getModuleInfo(i);
        if (!entry || entry->moduleIndex == selected || firstId(entry->moduleIndex) < 0 ||
            AM_PresetWriter::modulePresetName(std::string_view(
                entry->shortName, strnlen(entry->shortName, sizeof entry->shortName))) != name ||
            !liesInside(entry->moduleIndex, selected))
            continue;
        if (firstId(entry->moduleIndex) > after)
            return entry->moduleIndex;
        if (first < 0)
            first = entry->moduleIndex;
    }
    if (first >= 0)
        return first;
    // The selected module itself comes last, so a module inside it that matches the name wins over
    // it. Its own object decides whether the name fits.
    AM_AudioObject* selectedObject = moduleObject(selected);
    return selectedObject && selectedObject->matchesShortName(name.c_str()) ? selected : -1;
}

ParamInfo* PatchView::findParameter(std::string_view module, std::string_view parameter) const
{
    const int32_t index = findModuleIndex(module);
    if (index < 0 || static_cast<size_t>(index) >= moduleRanges.size())
        return nullptr;
    const auto [first, count] = moduleRanges[static_cast<size_t>(index)];
    const FieldName wanted(parameter);
    for (int32_t id = first; first >= 0 && id < first + count; ++id)
        if (info(id).moduleIndex == index && wanted.namesParameter(info(id)))
            return &info(id);
    return nullptr;
}

int32_t PatchView::findParameterInModule(int32_t module, std::string_view name,
                                         int32_t lastMatch) const
{
    if (module < 0 || static_cast<size_t>(module) >= moduleRanges.size())
        return -1;
    const auto [first, count] = moduleRanges[static_cast<size_t>(module)];
    if (first < 0 || count <= 0)
        return -1;
    // A lastMatch outside the module, such as -1, starts the search at the first parameter.
    const int32_t start = lastMatch >= first && lastMatch < first + count ? lastMatch + 1 : first;
    const FieldName wanted(name);
    for (int32_t k = 0; k < count; ++k)
    {
        // With first 10, count 4 and lastMatch 11 the order is 12, 13, 10, 11. The last match is
        // tried at the end, so repeated names are given out in turn while a name that occurs once
        // is found again.
        const int32_t id = first + (start - first + k) % count;
        if (info(id).moduleIndex == module && wanted.namesParameter(info(id)))
            return id;
    }
    return -1;
}

int32_t PatchView::valueTextIndex(int32_t id, std::string_view quoted) const
{
    // Skips the opening quote without a check; quoted must hold at least one character, or substr
    // throws. Without a closing quote the rest of the text is taken.
    std::string_view wanted = quoted.substr(1);
    const size_t close = wanted.find('\'');
    if (close != std::string_view::npos)
        wanted = wanted.substr(0, close);
    const AM_String32* list = nullptr;
    const int32_t count = manager.getParameterComplex(id, &list);
    // For a parameter with minimum 1 and the texts "Off" and "Saw", 'Saw' is entry 1 and gives the
    // value 2.
    for (int32_t i = 0; list && i < count; ++i)
        if (wanted == list[i].c_str())
            return static_cast<int32_t>(info(id).minValue) + i;
    return 0;
}

bool PatchView::isRevision(int32_t id) const
{
    return info(id).moduleIndex == manager.getModuleIndex() &&
           std::strcmp(info(id).longName, "Revision") == 0;
}

int32_t PatchView::sourceCount(bool second) const
{
    return second ? manager.getReducedSourceCount() : manager.getNumModSources();
}

// Compares case and all. With spacesRemoved only the list's entries are stripped, so the caller
// must strip name itself.
int32_t PatchView::exactSource(std::string_view name, bool second, bool spacesRemoved) const
{
    const AM_ModSourceInfo* list =
        second ? manager.getReducedSourceNames() : manager.getModSourceNames();
    const int32_t count = sourceCount(second);
    for (int32_t i = 0; list && i < count; ++i)
    {
        const std::string_view entry(list[i].name, strnlen(list[i].name, sizeof list[i].name));
        if (entry == name || (spacesRemoved && withoutSpaces(entry) == name))
            return i;
    }
    return -1;
}

// Tries the name as written, then without spaces, then with its two-way rename, then the one-way
// ones, so a source that exists under the text's own name is taken before a rename. The 0 for an
// unknown name is also the index of the first source; callers cannot tell the two apart.
int32_t PatchView::findSourceIndex(std::string_view name, bool second) const
{
    int32_t found = exactSource(name, second, false);
    if (found >= 0)
        return found;
    const std::string bare = withoutSpaces(name);
    std::string renamed = bare;
    for (const Rename& r : kTwoWay)
    {
        // In the second list only the envelope rows apply.
        if (second && std::strncmp(r.a, "ADSR", 4) != 0)
            continue;
        if (renamed == r.a)
            renamed = r.b;
        else if (renamed == r.b)
            renamed = r.a;
    }
    for (const std::string& candidate : {bare, renamed})
        if ((found = exactSource(candidate, second, true)) >= 0)
            return found;
    if (second)
        return 0;
    for (const Rename& r : kOneWay)
        if (bare == r.a && (found = exactSource(r.b, false, false)) >= 0)
            return found;
    AM_STD::log("Can't find '%s'", std::string(name).c_str());
    return 0;
}

int32_t PatchView::coreParameter(const char* shortName) const
{
    ParamInfo* found = nullptr;
    const int32_t core = manager.getModuleIndex();
    if (core >= 0 && static_cast<size_t>(core) < moduleRanges.size())
    {
        const auto [first, count] = moduleRanges[static_cast<size_t>(core)];
        for (int32_t id = first; first >= 0 && id < first + count && !found; ++id)
            if (std::strcmp(info(id).shortName, shortName) == 0)
                found = &info(id);
    }
    // The distance from the start of the table is the parameter's ID.
    return found ? static_cast<int32_t>(found - manager.getParamsInfo()) : -1;
}

void PatchView::setCoreValue(const char* shortName, float value, float sampleRate)
{
    const int32_t id = coreParameter(shortName);
    // An unknown name is passed over, and a value that is already set is not written again.
    if (id >= 0 && manager.getParameterValue(id, false) != value)
        manager.setParameterValue(id, value, sampleRate, true);
}

void PatchView::setCoreText(const char* shortName, const char* text)
{
    const int32_t id = coreParameter(shortName);
    // The size counts the terminating zero; text must not be null.
    if (id >= 0)
        manager.setParameterValueComplex(id, text, static_cast<uint32_t>(std::strlen(text) + 1));
}

void PatchView::setOutdated(float value)
{
    // A meter of the core module: the set path does not take it, so its
    // storage is written directly.
    const int32_t id = coreParameter("outDtd");
    if (id < 0)
        return;
    if (auto* storage = static_cast<float*>(manager.getValuePointer(id)))
        *storage = value;
}

void PatchView::setPatchVersion(uint32_t version)
{
    if (AM_ProcessContext* process = context())
        process->patchVersion = version;
}

void PatchView::setDefault(int32_t id, float sampleRate)
{
    const ParamInfo& descriptor = info(id);
    if (descriptor.flags &
        (AM_ParamFlag::kNeverStored | AM_ParamFlag::kLocked | AM_ParamFlag::kInstanceSpecific))
        return;
    // The low byte of the type holds the kind. The full type is compared further down, where a
    // text block is told from other data blocks of the same kind.
    const uint32_t kind = descriptor.type & 0xFF;
    switch (kind)
    {
        case AM_ParamType::kInteger:
        case AM_ParamType::kFloat:
        case AM_ParamType::kMeta:
        case AM_ParamType::kReference:
            manager.setParameterValue(id, descriptor.defaultValue, sampleRate, true);
            callHost(AM_HostCode::kParameterChanged, id);
            return;
        case AM_ParamType::kDataBlock:
            if (AM_AudioObject* module = moduleObject(descriptor.moduleIndex))
            {
                uint32_t bytes = 0;
                // The module is asked by its own local index, not by the patch-wide ID that the
                // manager takes.
                if (const void* block =
                        module->getParameterComplexDefault(descriptor.localIndex, &bytes))
                {
                    manager.setParameterValueComplex(id, block, bytes);
                    return;
                }
            }
            // A text block without a default becomes the empty string, its one byte being the
            // terminator. Another data block has no such neutral content, so it keeps what it
            // holds and the log says so.
            if (descriptor.type == AM_ParamType::kTextBlock)
            {
                manager.setParameterValueComplex(id, "", 1);
                return;
            }
            AM_STD::log("couldn't set %s:%s to default value", moduleName(descriptor.moduleIndex),
                        descriptor.longName);
            return;
        default:
            return;
    }
}

void PatchView::callHost(int32_t code, int32_t value)
{
    if (owner)
        owner->callHost(code, value);
}

void PatchView::setOverride(int32_t which, int32_t value)
{
    if (owner)
        owner->setOverride(which, static_cast<uint32_t>(value));
}

} // namespace AM_PresetParserSupport
