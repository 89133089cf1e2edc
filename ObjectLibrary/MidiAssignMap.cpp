// The assignment map's records, its name lists and the text line of one
// assignment.
#include "ObjectLibrary/MidiAssignMap.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "ObjectLibrary/AM_IParameterProvider.h"

#include <cstring>
#include <functional>

namespace
{

// Turns assignments into text lines and back, and owns the two record blocks that hold them.
// parseAssignLine scans a line, looks its parameter up through the provider and fills one record;
// formatAssignLine goes the other way, from record to names to line. Both rely on the name lists,
// whose positions stand for the stored numbers except for the navigation modes, which getModeName
// and findModeNumber shift. Removal closes gaps, so the records in use are the first assignCount
// ones. The removing methods take the map's lock themselves, while removeAt, buildHeader and
// setNumberOfMIDIassigns expect the caller to hold it.
constexpr uint32_t kUnusedMode = 11;
constexpr uint32_t kFirstNavigationMode = MidiAssignMode::kPageLeft;
constexpr uint32_t kLastNavigationMode = MidiAssignMode::kPageDown;
// Position of "pageLeft" among the mode names.
constexpr uint32_t kFirstNavigationName = 11;

// These bounds are checked on the scanned int values, before they are narrowed to the record's
// 8-bit fields. Without the check a page of 256 would be stored as 0, which means no page.
constexpr int kMaxChannel = 16;
constexpr int kMaxPageNumber = 255;
constexpr int kMaxController = 127;
// The module and parameter names of a parameter text are looked for among
// its first characters only.
constexpr int kNameSearchChars = 8;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The line without blanks at either end, for the failure check.
std::string trimmed(const char* line)
{
    const char* first = line;
    while (*first && isBlank(*first))
        ++first;
    const char* last = first + std::strlen(first);
    // The test against first comes before last[-1] is read, so a line of blanks only gives an
    // empty string and nothing before the text is touched.
    while (last > first && isBlank(last[-1]))
        --last;
    return std::string(first, last);
}

// Index of c among the first `limit` characters of text, or -1.
int findWithin(const char* text, char c, int limit)
{
    // The zero test ends the search early for a text shorter than the limit, so no character past
    // the terminator is read.
    for (int i = 0; i < limit && text[i]; ++i)
    {
        if (text[i] == c)
            return i;
    }
    return -1;
}

// The parameter ID of Module:Param through the provider, or -1 when the
// module or the parameter is unknown (returned through found = false).
int32_t lookUpParameter(const char* moduleName, const char* parameterName,
                        AM_IParameterProvider* provider, bool& found)
{
    found = false;
    if (!provider)
        return -1;
    const AM_ModuleInfo* module = provider->getModuleInfoByName(moduleName);
    if (!module || module->moduleIndex < 0)
        return -1;
    const int32_t count = provider->getNumAllParameters();
    // The first match in ID order wins. An ID without info is skipped, and the module index is
    // compared as well because two modules may use the same parameter name.
    for (int32_t id = 0; id < count; ++id)
    {
        const ParamInfo* info = provider->getParamInfo(id, false);
        if (info && info->moduleIndex == module->moduleIndex &&
            AM_parameterNameMatches(*info, parameterName))
        {
            found = true;
            return static_cast<int32_t>(info->ParamID);
        }
    }
    return -1;
}

// Splits a parameter text "Module:Param" at a ':' among its first 8
// characters; the parameter name ends at a blank among its first 8. False
// without such a ':'.
bool splitParameterText(const char* text, char (&moduleName)[64], char (&parameterName)[64])
{
    // The ':' must be at index 0 to 7, so a module name has at most 7 characters and fits its
    // buffer. "Osc1:Tune" has it at index 4 and gives "Osc1" and "Tune"; with an 8-character
    // module name the ':' is at index 8 and the split fails.
    const int colon = findWithin(text, ':', kNameSearchChars);
    if (colon < 0)
        return false;
    std::memcpy(moduleName, text, static_cast<size_t>(colon));
    moduleName[colon] = 0;
    AM_STD::sprintv(parameterName, "%s", text + colon + 1);
    const int blank = findWithin(parameterName, ' ', kNameSearchChars);
    if (blank >= 0)
        parameterName[blank] = 0;
    return true;
}

// The first of a name field's names, at most fieldBytes - 1 characters.
std::string firstName(const char* field, size_t fieldBytes)
{
    // strnlen bounds the search, so a field filled to its last byte without a terminating zero is
    // still read within its limits.
    return std::string(field, strnlen(field, fieldBytes - 1));
}

} // namespace

// ------------------------------------------------------------- name lists

const std::array<AM_String32, 15>& MidiAssignModeNames()
{
    // The order is part of the format: positions 0 to 10 equal the mode numbers, and positions 11
    // to 14 belong to modes 12 to 15. A name inserted in between would shift the meaning of every
    // later one.
    static const char* const kNames[] = {"none",      "normal",     "integer",       "fine",
                                         "octaves",   "semitone",   "selected",      "fineSelected",
                                         "page",      "pageUpDown", "pageLeftRight", "pageLeft",
                                         "pageRight", "pageUp",     "pageDown"};
    static const auto names = makeString32Array(kNames);
    return names;
}

const std::array<AM_String32, 4>& MidiControllerTypeNames()
{
    // The position of a name is the stored controller type, so the order must match the constants
    // of MidiControllerType.
    static const char* const kNames[] = {"Encoder127", "Encoder64", "Continuous7bit",
                                         "Continuous14bit"};
    static const auto names = makeString32Array(kNames);
    return names;
}

const std::array<AM_String32, 16>& MidiChannelNames()
{
    static const std::array<AM_String32, 16> names = []
    {
        std::array<AM_String32, 16> list;
        for (size_t k = 0; k < list.size(); ++k)
            list[k] = std::to_string(k + 1).c_str();
        return list;
    }();
    return names;
}

const std::array<AM_String32, 159>& MidiControllerNumberNames()
{
    static const std::array<AM_String32, 159> names = []
    {
        std::array<AM_String32, 159> list;
        size_t k = 0;
        // Index 0 is controller 1, so the list position is one less than the controller number;
        // controller 0 has no entry here.
        for (int controller = 1; controller <= 127; ++controller)
            list[k++] = std::to_string(controller).c_str();
        // The 32 pairs follow at index 127 and up, each a controller with the one 32 above it:
        // high = 5 gives "05+37" at index 132. Together with the 127 single controllers they fill
        // the 159 entries exactly.
        for (int high = 0; high < 32; ++high)
        {
            const char text[] = {static_cast<char>('0' + high / 10),
                                 static_cast<char>('0' + high % 10), 0};
            list[k++] = (std::string(text) + "+" + std::to_string(high + 32)).c_str();
        }
        return list;
    }();
    return names;
}

const char* MidiAssignMap::getModeName(uint32_t mode)
{
    const auto& names = MidiAssignModeNames();
    if (mode < kUnusedMode)
        return names[mode].c_str();
    // Mode 13 gives position 13 - 12 + 11 = 12, "pageRight". Mode 11 and numbers above 15 pass
    // both tests by and end at "none".
    if (mode >= kFirstNavigationMode && mode <= kLastNavigationMode)
        return names[mode - kFirstNavigationMode + kFirstNavigationName].c_str();
    return names[MidiAssignMode::kNone].c_str();
}

int32_t MidiAssignMap::findModeNumber(const char* name, uint32_t readable)
{
    const auto& names = MidiAssignModeNames();
    // A null name never enters the loop and gives -1. The second bound keeps a too large readable
    // within the list.
    for (uint32_t k = 0; name && k < readable && k < names.size(); ++k)
    {
        if (std::strcmp(names[k].c_str(), name) != 0)
            continue;
        if (k < kFirstNavigationName)
            return static_cast<int32_t>(k);
        // The reverse of the shift in getModeName: "pageRight" at position 12 gives 12 - 11 + 12 =
        // 13.
        return static_cast<int32_t>(k - kFirstNavigationName + kFirstNavigationMode);
    }
    return -1;
}

const char* MidiAssignMap::getControllerTypeName(uint32_t type)
{
    const auto& names = MidiControllerTypeNames();
    // The name returned for an unknown number is not in the controller type list, so
    // parseAssignLine finds no type for it when the line is read back.
    return type < names.size() ? names[type].c_str() : MidiAssignModeNames()[0].c_str();
}

// ------------------------------------------------------------- the map

MidiAssignMap::MidiAssignMap()
{
    assigns = static_cast<MidiAssign*>(AM_MALLOC(sizeof(MidiAssign) * kAssignRecords));
    std::memset(static_cast<void*>(assigns), 0, sizeof(MidiAssign) * kAssignRecords);
    pages = static_cast<MidiAssignPage*>(AM_MALLOC(sizeof(MidiAssignPage) * kPageRecords));
    std::memset(static_cast<void*>(pages), 0, sizeof(MidiAssignPage) * kPageRecords);
}

MidiAssignMap::~MidiAssignMap()
{
    AM_FREE(assigns);
    AM_FREE(pages);
}

void MidiAssignMap::setNumberOfMIDIassigns(uint32_t count)
{
    // The limit keeps the last record free as the landing slot for one more parsed line. Changing
    // the count neither clears nor moves records, so a larger count exposes whatever the slots
    // already hold.
    if (count > kMaxAssigns)
    {
        AM_STD::log("error: MidiAssignMap::setNumberOfMIDIassigns, number of assigns is limited "
                    "to 1024");
        count = kMaxAssigns;
    }
    assignCount = count;
}

void MidiAssignMap::removeAt(uint32_t index)
{
    // The index must be below assignCount; with a count of 0 this unsigned subtraction would wrap
    // around.
    const uint32_t last = assignCount - 1;
    for (uint32_t k = index; k < last; ++k)
        assigns[k] = assigns[k + 1];
    MidiAssign& cleared = assigns[last];
    const MidiAssign kept = cleared;
    // The vacated slot is zeroed except for its flags and pageBound. takeParsedFields writes
    // neither the accumulator nor the second flag, so the next line parsed into this slot starts
    // with a zero accumulator and the flag kept here.
    cleared = MidiAssign{};
    cleared.flags[0] = kept.flags[0];
    cleared.flags[1] = kept.flags[1];
    cleared.pageBound = kept.pageBound;
    --assignCount;
}

void MidiAssignMap::deleteAssignsOfParameter(int32_t paramID)
{
    std::lock_guard<AM_STD::SharedMutex> guard(lock);
    uint32_t k = 0;
    while (k < assignCount)
    {
        const uint8_t mode = assigns[k].mode;
        // A row of the "selected" modes moves the parameter moved last; the
        // parameter it names is none of its business (the assignment table
        // names the first parameter), so it is no assignment of that one.
        const bool movesLastMoved =
            mode == MidiAssignMode::kSelected || mode == MidiAssignMode::kFineSelected;
        // After a removal k stays, because the next record has moved into this place. With
        // parameters 5, 7, 7 and a call for 7, index 1 is removed twice and one record is left.
        if (assigns[k].paramID == paramID && !movesLastMoved)
            removeAt(k);
        else
            ++k;
    }
}

void MidiAssignMap::deleteAssign(const MidiAssign* record)
{
    std::lock_guard<AM_STD::SharedMutex> guard(lock);
    // Compared as addresses, so that a pointer into another block is no
    // undefined comparison.
    const std::less<const MidiAssign*> before;
    if (!record || before(record, assigns) || !before(record, assigns + assignCount))
        return;
    // The following assignments move down by one, so afterwards the same address holds the next
    // assignment, if there is one. Pointers kept from before the call must be fetched again.
    removeAt(static_cast<uint32_t>(record - assigns));
}

void MidiAssignMap::buildHeader()
{
    // The length doubles as the built mark, so repeated calls cost nothing. The text starts with
    // "//", which lets parseAssignLine pass over it silently when the file is read back.
    if (headerLength != 0)
        return;
    AM_STD::sprintv(header, "// %s %s %s\n\n\n", "Global", "MidiCC", "Map");
    headerLength = static_cast<uint32_t>(std::strlen(header));
}

// ------------------------------------------------------------- line texts

bool MidiAssignMap::parseAssignLine(const char* line, MidiAssign* record,
                                    AM_IParameterProvider* provider)
{
    const char* text = line ? line : "";
    // One byte more than a field may hold, so that an over-long field does
    // not fit and is not counted.
    char parameterText[kFieldChars + 1] = {};
    char modeText[kFieldChars + 1] = {};
    char typeText[kFieldChars + 1] = {};
    char flagText[kFieldChars + 1] = {};
    int channel = 0;
    int controller = 0;
    int page = 0;
    const int fields = SScanf(text, "%d:%d=%s, %s, %d, %s, %s ", &channel, &controller,
                              parameterText, modeText, &page, typeText, flagText);
    // A null record takes this branch too, so even a well-formed line is then logged as one that
    // could not be parsed.
    if (fields < 7 || !record)
    {
        const std::string rest = trimmed(text);
        if (!rest.empty() && rest.compare(0, 2, "//") != 0)
            AM_STD::log("Error: was not able to parse line: '%s'", rest.c_str());
        return false;
    }
    if (channel < 0 || channel > kMaxChannel || page < 0 || page > kMaxPageNumber)
    {
        AM_STD::log("Error: MidiAssignMap::parseAssignLine channel %d or page %d out of range: "
                    "'%s'",
                    channel, page, trimmed(text).c_str());
        return false;
    }

    // Stays -1 when no lookup takes place. The "none" that formatAssignLine writes has no ':' and
    // ends up here, so an assignment without a parameter survives a round trip.
    int32_t paramID = -1;
    // Taken as unsigned, since a plain char may be signed and bytes from 0x80 up would then
    // compare as negative. An empty text gives 0 and counts as a bad start.
    const auto first = static_cast<unsigned char>(parameterText[0]);
    char moduleName[64] = {};
    char parameterName[64] = {};
    if (first <= ' ' || first >= 0x80)
        AM_STD::log("Param starts non-ascii '%s'", parameterText);
    else if (controller >= 0 && controller <= kMaxController &&
             splitParameterText(parameterText, moduleName, parameterName))
    {
        bool found = false;
        paramID = lookUpParameter(moduleName, parameterName, provider, found);
        // Only a failed lookup refuses the line; the cases that skip the lookup go on with -1.
        if (!found)
            return false;
    }

    // The record is written from here on only, so a refused line leaves it untouched. The reserved
    // field and the accumulator are not written at all.
    record->paramID = paramID;
    record->channel = static_cast<uint8_t>(channel);
    record->controller = static_cast<uint8_t>(controller);
    record->page = static_cast<uint8_t>(page);
    // An unknown type name leaves the field as the caller set it, and the same holds for the mode
    // below. parseMidiAssignText passes a zeroed record, so there both fall back to number 0.
    const auto& types = MidiControllerTypeNames();
    for (size_t t = 0; t < types.size(); ++t)
    {
        if (std::strcmp(types[t].c_str(), typeText) == 0)
            record->controllerType = static_cast<uint8_t>(t);
    }
    const int32_t mode = findModeNumber(modeText, MidiAssignMode::kReadableModes);
    if (mode >= 0)
        record->mode = static_cast<uint8_t>(mode);
    record->flags[0] = 1;
    record->flags[1] = 1;
    // The comparison is exact and case-sensitive: any text other than "Yes" gives 0.
    record->pageBound = std::strcmp(flagText, "Yes") == 0 ? 1 : 0;
    return true;
}

void MidiAssignMap::formatAssignLine(char* text, size_t size, const MidiAssign& record,
                                     AM_IParameterProvider* provider)
{
    if (!text || size == 0)
        return;
    const char* mode = getModeName(record.mode);
    const char* type = getControllerTypeName(record.controllerType);
    const char* bound = record.pageBound ? "Yes" : "No";
    const ParamInfo* info =
        record.paramID >= 0 && provider ? provider->getParamInfo(record.paramID, false) : nullptr;
    // Each lookup depends on the one before, so a negative ID, a null provider, an unknown
    // parameter and an unknown module all arrive as a null module and take the "none" form.
    const AM_ModuleInfo* module = info ? provider->getModuleInfo(info->moduleIndex) : nullptr;
    if (!module)
    {
        AM_STD::sprintvN(text, size, "%d:%d=none, %s, %d, %s, %s //no parameter\n",
                         static_cast<int>(record.channel), static_cast<int>(record.controller),
                         mode, static_cast<int>(record.page), type, bound);
        return;
    }
    // The part before "//" must stay in step with the scan in parseAssignLine. The whole line also
    // identifies an assignment when a map is compared with its file, so two records that give the
    // same line count as the same. The temporary strings live until the call ends, which keeps
    // their c_str() pointers valid.
    AM_STD::sprintvN(text, size, "%d:%d=%s:%s, %s, %d, %s, %s //%s:%s\n",
                     static_cast<int>(record.channel), static_cast<int>(record.controller),
                     firstName(module->shortName, sizeof module->shortName).c_str(),
                     firstName(info->shortName, sizeof info->shortName).c_str(), mode,
                     static_cast<int>(record.page), type, bound,
                     firstName(module->displayName, sizeof module->displayName).c_str(),
                     firstName(info->longName, ParamInfo::kPairedNameOffset).c_str());
}
