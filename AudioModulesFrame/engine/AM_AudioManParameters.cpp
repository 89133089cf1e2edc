// The audio manager as parameter provider and as owner of the parameter
// manager: the provider face over the parameter manager, value strings, data
// blocks, published and internal indices, the name and module directory
// lookups, the meters it keeps and the modulation source lookup.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "ObjectLibrary/AM_ParaManParameterProvider.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// ------------------------------------------------------ provider face

int32_t AM_AudioMan::findParameterIndex(int32_t moduleIndex, int32_t localIndex)
{
    // Without a parameter manager the table is null and the count 0, so the search falls through
    // to -1.
    const ParamInfo* table = paraMan ? paraMan->getParamsInfo() : nullptr;
    const int32_t count = paraMan ? paraMan->getNumParams() : 0;
    for (int32_t id = 0; table && id < count; ++id)
    {
        if (table[id].moduleIndex == moduleIndex && table[id].localIndex == localIndex)
            return id;
    }
    return -1;
}

// The provider resolves the index itself; published tells it which of the two numberings the index
// belongs to. Null means that no provider is set or that the provider returned null.
ParamInfo* AM_AudioMan::getParamInfo(int32_t index, bool published)
{
    if (!parameterProvider)
    {
        AM_STD::log("ALERT! Something is requesting unknown ParamInfo %d (773)", index);
        return nullptr;
    }
    return parameterProvider->getParamInfo(index, published);
}

int32_t AM_AudioMan::getNumParameters(bool published)
{
    return parameterProvider ? parameterProvider->getNumParameters(published) : 0;
}

int32_t AM_AudioMan::getNumAllParameters()
{
    return parameterProvider ? parameterProvider->getNumAllParameters() : 0;
}

const AM_ModuleInfo* AM_AudioMan::getModuleInfoByName(const char* name)
{
    if (!name)
        return nullptr;
    for (int32_t m = 0; m < getNumModules(); ++m)
    {
        if (AM_moduleNameMatches(moduleDirectory[m], name))
            return &moduleDirectory[m];
    }
    return nullptr;
}

// The index is a position in the directory. The entry found there carries its own moduleIndex,
// which is the number the parameter table and the object tree use.
const AM_ModuleInfo* AM_AudioMan::getModuleInfo(int32_t moduleIndex)
{
    if (moduleIndex < 0 || moduleIndex >= getNumModules())
        return nullptr;
    return &moduleDirectory[moduleIndex];
}

float AM_AudioMan::getParameterValue(int32_t index, bool published)
{
    if (!parameterProvider)
    {
        AM_STD::log("ALERT! AM_AudioMan::getParameterValue - Something is requesting unknown "
                    "ParamInfo %d",
                    index);
        return 0.0f;
    }
    return parameterProvider->getParameterValue(index, published);
}

// Turns either numbering into a position in the parameter manager's table, or -1. The index is
// checked against the provider's count and the result against the manager's own count, because the
// two numbers come from different objects.
int32_t AM_AudioMan::internalIndex(int32_t index, bool published)
{
    const int32_t all = paraMan ? paraMan->getNumParams() : 0;
    if (index < 0 || index >= getNumParameters(published))
        return -1;
    if (!published)
        return index < all ? index : -1;
    const int32_t* table = paraMan->getPublishedIDTable();
    const int32_t id = table ? table[index] : -1;
    // An entry of the published table that points outside the parameter table counts as unknown,
    // so callers may index the table with any result that is not -1.
    return id >= 0 && id < all ? id : -1;
}

// Everything after the lookup works with the internal id, which is why the calls below pass false
// for published.
void AM_AudioMan::setParameterValue(int32_t index, float value, bool published)
{
    const int32_t id = internalIndex(index, published);
    ParamInfo* table = paraMan ? paraMan->getParamsInfo() : nullptr;
    if (id < 0 || !table || !parameterInterface)
    {
        AM_STD::log("ALERT! AM_AudioMan::setParameterValue - Something is requesting unknown "
                    "ParamInfo %d",
                    index);
        return;
    }
    // The kind sits in the low byte of type; the higher bits must be masked off before comparing.
    const uint32_t kind = table[id].type & 0xFF;
    if (kind == AM_ParamType::kMeter)
    {
        AM_STD::log("type = k_meter!");
        return;
    }
    if (kind == AM_ParamType::kInteger || kind == AM_ParamType::kReference)
    {
        // Rounds to the nearest whole number with halves going up: 2.5 becomes 3 and -2.5 becomes
        // -2. It has to precede the comparison below, or 2.9 would count as a change from a stored
        // 3.
        value = std::floor(value + 0.5f);
        activeModuleCountdown.store(0, std::memory_order_relaxed);
    }
    // Stored before the test for an unchanged value, so a set that changes nothing still counts as
    // the last one.
    lastSetParameter.store(id, std::memory_order_relaxed);
    // Host automation at the start of a block compares with what the
    // parameter holds once the sets still waiting (a state the host just
    // loaded) are in.
    if (AM_STD::onAudioThread())
        paraMan->takeWaitingSets();
    // A re-triggering parameter acts on every set: the editor's keyboard
    // ends a note the host holds with the velocity 0 it may hold already.
    if (paraMan->getParameterValue(id, false) == value &&
        (table[id].flags & AM_ParamFlag::kResendsUnchanged) == 0)
        return;
    // Goes to the parameter interface rather than straight to the manager. Without a context the
    // sample rate is taken as 44100.
    parameterInterface->setParameterValue(id, value, context ? context->sampleRate : 44100.0f,
                                          false);
}

// ------------------------------------------------- parameter access

void AM_AudioMan::setParameterValueNormalized(int32_t index, float normalized, bool published)
{
    const ParamInfo* info = getParamInfo(index, published);
    if (!info)
        return;
    // Maps 0 to 1 linearly onto the range: limits 20 and 220 with 0.25 give 200 * 0.25 + 20 = 70.
    // When both limits are equal the number passes through as the value itself. Nothing is clamped
    // here.
    const float value = info->maxValue != info->minValue
                            ? (info->maxValue - info->minValue) * normalized + info->minValue
                            : normalized;
    setParameterValue(index, value, published);
}

int32_t AM_AudioMan::getParameterValueStrings(int32_t index, const AM_String32** list,
                                              bool published)
{
    // Cleared before any return, so a caller that gets 0 also finds a null list.
    if (list)
        *list = nullptr;
    if (!paraMan)
        return 0;
    const int32_t id = published ? getInternalIndex(index) : index;
    const AM_String32* names = nullptr;
    const int32_t count = paraMan->getParameterComplex(id, &names);
    // A count without names is treated as no strings, so a positive result means the names can be
    // read.
    if (count <= 0 || !names)
        return 0;
    if (list)
        *list = names;
    return count;
}

// Returns the parameter value that belongs to a name, not its position. The result 0 also stands
// for a name that was not found, which only the log tells apart.
float AM_AudioMan::getValueForValueString(int32_t index, const char* text, bool published)
{
    if (!paraMan)
        return 0.0f;
    const int32_t id = published ? getInternalIndex(index) : index;
    const AM_String32* names = nullptr;
    // The id is already internal, so published is false; passing the flag on would translate the
    // index a second time.
    const int32_t count = getParameterValueStrings(id, &names, false);
    if (count <= 0)
    {
        AM_STD::log("ALERT: AM_AudioMan::getValueForValueString Param %d has no value strings",
                    index);
        return 0.0f;
    }
    for (int32_t n = 0; text && n < count; ++n)
    {
        // The match is exact, including case. Names count up from the minimum: with a minimum of 1
        // the third name, n = 2, gives 3.
        if (std::strcmp(names[n].c_str(), text) == 0)
            return static_cast<float>(static_cast<int32_t>(paraMan->getParamsInfo()[id].minValue) +
                                      n);
    }
    AM_STD::log("ALERT: AM_AudioMan::getValueForValueString Param %d has no value %s", index,
                text ? text : "");
    return 0.0f;
}

namespace
{

// The text without its blanks and tabs.
std::string withoutBlanks(const char* text)
{
    std::string kept;
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t')
            kept += *text;
    return kept;
}

} // namespace

// Returns a position in the name list, to which the minimum must still be added for a value, or
// -1. The readings run from strict to loose: the name itself, the name without blanks, number and
// unit, then the nearest number. Their order matters, since a looser reading could pick another
// entry than the one typed exactly.
int32_t AM_AudioMan::findTypedValueString(int32_t index, const char* text, bool published)
{
    const ParamInfo* info = getParamInfo(index, published);
    const AM_String32* names = nullptr;
    const int32_t count = getParameterValueStrings(index, &names, published);
    if (!info || (info->type & 0xFF) != AM_ParamType::kInteger || !names || !text)
        return -1;
    const std::vector<std::string> typed = AM_STD::trimAll({text}, true);
    // The list can come back empty, so typed[0] may only be read after this test.
    if (typed.empty())
        return -1;
    for (int32_t n = 0; n < count; ++n)
        if (AM_STD::equalsIgnoringCase(names[n].c_str(), typed[0].c_str()))
            return n;
    // The one name that reads as the typed text does; -1 for none or
    // several.
    const auto onlyName = [&](const auto& reads)
    {
        int32_t found = -1;
        for (int32_t n = 0; n < count; ++n)
            if (reads(names[n].c_str()))
            {
                // A second match makes the text ambiguous; -1 lets the next, different reading
                // decide instead of taking the first name.
                if (found >= 0)
                    return -1;
                found = n;
            }
        return found;
    };
    // The name typed with blanks where it has none, or without those it
    // has ("1 s" for "1s", "5semi" for "5 Semi"), when no other name reads
    // the same: else "1 s" was the number 1, the entry "1/32".
    const std::string squeezed = withoutBlanks(typed[0].c_str());
    if (const int32_t alike = onlyName(
            [&](const char* name)
            { return AM_STD::equalsIgnoringCase(withoutBlanks(name).c_str(), squeezed.c_str()); });
        alike >= 0)
        return alike;
    // A name of a number and a unit ("0.1s", "5 Semi") typed with its number
    // written another way ("0,1 s", "5.0 semi"), when no other name reads
    // the same: else "0,1 s" was the number 0.1, the entry "1/64".
    double typedNumber = 0.0;
    std::string typedUnit;
    if (AM_STD::readTypedNumber(typed[0].c_str(), typedNumber, typedUnit))
    {
        const std::string unit = withoutBlanks(typedUnit.c_str());
        const int32_t same = onlyName(
            [&](const char* name)
            {
                double named = 0.0;
                const auto [stop, error] = std::from_chars(name, name + std::strlen(name), named);
                // For the name "5 Semi" the number ends before the blank, leaving " Semi", which
                // is compared as "Semi". A name that does not begin with a number fails here.
                return error == std::errc() && stop != name && named == typedNumber &&
                       AM_STD::equalsIgnoringCase(withoutBlanks(stop).c_str(), unit.c_str());
            });
        if (same >= 0)
            return same;
    }
    // A list named by numbers (voices "2" .. "8", bend ranges up to "48")
    // takes another typed number as its nearest name, the first of two as
    // near: read as a position, "1" voice was the second entry, 3 voices.
    double number = 0.0;
    if (!AM_STD::readTypedNumber(typed[0].c_str(), number))
        return -1;
    std::vector<double> numbers(static_cast<size_t>(count));
    for (int32_t n = 0; n < count; ++n)
    {
        const char* name = names[n].c_str();
        const char* end = name + std::strlen(name);
        const auto [stop, error] = std::from_chars(name, end, numbers[static_cast<size_t>(n)]);
        // Each name must be a number to its last character. "1/32" stops at the slash, and one
        // such name rules out the nearest-number reading for the whole list.
        if (error != std::errc() || stop != end || stop == name)
            return -1;
    }
    // minmax_element on an empty range returns the end, which must not be dereferenced.
    if (numbers.empty())
        return -1;
    // A number past the names is the nearest end: far out (a key held
    // down, "1e20") every distance rounds to the same and the first name,
    // the fewest voices, was taken for the most.
    const auto [lowest, highest] = std::minmax_element(numbers.begin(), numbers.end());
    // With the names 2 to 8, a typed 1 becomes 2 and a typed 20 becomes 8.
    number = std::clamp(number, *lowest, *highest);
    int32_t nearest = -1;
    double nearestDistance = 0.0;
    for (int32_t n = 0; n < count; ++n)
    {
        const double distance = std::fabs(numbers[static_cast<size_t>(n)] - number);
        // The strict comparison keeps the earlier name on a tie: 3 typed between "2" and "4" gives
        // "2" if it is listed first.
        if (nearest < 0 || distance < nearestDistance)
        {
            nearest = n;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// The counterpart of getValueForValueString. The text returned belongs to the name list and is not
// the caller's to free; "n/a" stands for whatever has no name.
const char* AM_AudioMan::getParameterValueText(int32_t index, bool published)
{
    if (!paraMan)
        return "n/a";
    const int32_t id = published ? getInternalIndex(index) : index;
    const AM_String32* names = nullptr;
    const int32_t count = getParameterValueStrings(id, &names, false);
    if (count <= 0)
        return "n/a";
    const float value = paraMan->getParameterValue(id, false);
    // The position counts from the minimum: value 3 with a minimum of 1 is entry 2, the third
    // name.
    const float entry = value - paraMan->getParamsInfo()[id].minValue;
    // Out-of-range or non-finite values name no entry.
    if (!(entry >= 0.0f) || !(entry < static_cast<float>(count)))
        return "n/a";
    // The cast drops a fraction, so entry 2.7 shows the name at 2.
    return names[static_cast<int32_t>(entry)].c_str();
}

// Takes an internal index only. The block is looked for in three places in turn: a set still
// waiting, the module's own storage, and last the data the module hands out. The pointer leads to
// that block itself, not to a copy.
void* AM_AudioMan::getParameterValueComplex(int32_t index)
{
    if (!paraMan || index < 0 || index >= paraMan->getNumParams())
    {
        AM_STD::log("ALERT! AM_AudioMan::getParameterValueComplex - Something is requesting "
                    "unknown ParamInfo %d",
                    index);
        return nullptr;
    }
    const ParamInfo& info = paraMan->getParamsInfo()[index];
    if (!info.isDataBlock())
        return nullptr;
    // A set that waits for the audio thread is what the setting side reads.
    if (const void* waiting = paraMan->getPendingBlock(index))
        return const_cast<void*>(waiting);
    AM_AudioObject* module = paraMan->getModule(info.moduleIndex);
    if (!module)
        return nullptr;
    if (void* storage = module->getParameterPointer(info.localIndex))
        return storage;
    return module->getParameterData(info.localIndex);
}

// Takes an internal index, like its getter. A set that has to wait is what
// getParameterValueComplex then finds first.
void AM_AudioMan::setParameterValueComplex(int32_t index, const void* data, uint32_t size)
{
    if (!paraMan || !parameterInterface || index < 0 || index >= paraMan->getNumParams())
    {
        AM_STD::log("ALERT! AM_AudioMan::setParameterValueComplex - Something is requesting "
                    "unknown ParamInfo %d",
                    index);
        return;
    }
    parameterInterface->setParameterValueComplex(index, data, size);
    activeModuleCountdown.store(0, std::memory_order_relaxed);
}

// The reverse of getInternalIndex. The published index is kept in the descriptor's spare field,
// where 0xFFFFFFFF marks a parameter that is not published.
int32_t AM_AudioMan::getPublishedIndex(int32_t index)
{
    if (!paraMan || index < 0 || index >= paraMan->getNumParams())
        return -1;
    const uint32_t published = paraMan->getParamsInfo()[index].spare;
    return published == 0xFFFFFFFFu ? -1 : static_cast<int32_t>(published);
}

int32_t AM_AudioMan::getInternalIndex(int32_t published)
{
    if (!paraMan)
        return -1;
    return internalIndex(published, true);
}

// ---------------------------------------------------- name lookups

namespace
{

// The first descriptor of the table from which the predicate holds.
template <typename Predicate>
ParamInfo* firstParameter(AM_ParaMan* paraMan, Predicate&& holds)
{
    // The result points into the manager's table, and the lowest id wins when several descriptors
    // match.
    ParamInfo* table = paraMan ? paraMan->getParamsInfo() : nullptr;
    const int32_t count = paraMan ? paraMan->getNumParams() : 0;
    for (int32_t id = 0; table && id < count; ++id)
        if (holds(table[id]))
            return &table[id];
    return nullptr;
}

} // namespace

// Returns the position in the directory, not the module's own index; findParameter translates it
// before it compares descriptors.
int32_t AM_AudioMan::findModule(const char* moduleName)
{
    if (!moduleName)
        return -1;
    for (int32_t m = 0; m < getNumModules(); ++m)
        if (AM_moduleNameMatches(moduleDirectory[m], moduleName))
            return m;
    return -1;
}

ParamInfo* AM_AudioMan::findParameter(const char* moduleName, const char* parameterName)
{
    const int32_t position = findModule(moduleName);
    if (position < 0 || !parameterName)
        return nullptr;
    // Descriptors name their module by moduleIndex, which need not equal the directory position.
    const int32_t module = moduleDirectory[position].moduleIndex;
    ParamInfo* found = firstParameter(
        paraMan, [&](const ParamInfo& info)
        { return info.moduleIndex == module && AM_parameterNameMatches(info, parameterName); });
    // Only a parameter missing from a known module is logged here; an unknown module or a null
    // name returns without a message.
    if (!found)
        AM_STD::log("ALERT! AM_AudioMan::findParameter can't find %s:%s", moduleName,
                    parameterName);
    return found;
}

// Compares the module index directly with the descriptors, so no directory entry is needed.
ParamInfo* AM_AudioMan::findParameter(int32_t moduleIndex, const char* parameterName)
{
    if (moduleIndex < 0 || !parameterName)
        return nullptr;
    ParamInfo* found = firstParameter(paraMan,
                                      [&](const ParamInfo& info) {
                                          return info.moduleIndex == moduleIndex &&
                                                 AM_parameterNameMatches(info, parameterName);
                                      });
    if (!found)
        AM_STD::log("ALERT! AM_AudioMan::findParameter can't find Module ID %d:%s", moduleIndex,
                    parameterName);
    return found;
}

// Looks through all modules, so a name that several of them use gives the one with the lowest id.
// A miss is not logged.
ParamInfo* AM_AudioMan::findParameterByName(const char* parameterName)
{
    if (!parameterName)
        return nullptr;
    return firstParameter(paraMan, [&](const ParamInfo& info)
                          { return AM_parameterNameMatches(info, parameterName); });
}

// Returns the descriptor's ParamID field rather than its place in the table. As -1 means not
// found, callers must test for it before using the number.
int32_t AM_AudioMan::findParameterID(const char* moduleName, const char* parameterName)
{
    if (const ParamInfo* info = findParameter(moduleName, parameterName))
        return static_cast<int32_t>(info->ParamID);
    AM_STD::log("ALERT: can't find param %s %s", moduleName ? moduleName : "",
                parameterName ? parameterName : "");
    return -1;
}

const char* AM_AudioMan::getModuleName(int32_t moduleIndex)
{
    // The name comes from the object tree under the main loop, so here the index is the module's
    // own and not a directory position.
    AM_AudioObject* module = mainLoop ? AM_AudioObject::findModule(mainLoop, moduleIndex) : nullptr;
    return module ? module->getName() : nullptr;
}

// The index is a directory position. The way to the object leads through the entry's display name,
// so if two entries share that name the first one decides.
AM_AudioObject* AM_AudioMan::getModuleObject(int32_t moduleIndex)
{
    const AM_ModuleInfo* entry = getModuleInfo(moduleIndex);
    return entry ? findModuleObject(entry->displayName) : nullptr;
}

// ------------------------------------------------ module directory

AM_AudioObject* AM_AudioMan::findModuleObject(const char* name)
{
    if (!name || !mainLoop)
        return nullptr;
    // As long as there is no directory, the object tree is searched by name instead.
    if (!moduleDirectory)
        return AM_AudioObject::findByName(mainLoop, name);
    for (int32_t m = 0; m < getNumModules(); ++m)
    {
        const AM_ModuleInfo& entry = moduleDirectory[m];
        // The comparison is bounded by the array size, so a display name that fills its array
        // without a terminator is not read past its end.
        if (std::strncmp(entry.displayName, name, sizeof entry.displayName) == 0 ||
            AM_moduleNameMatches(entry, name))
            return AM_AudioObject::findModule(mainLoop, entry.moduleIndex);
    }
    return nullptr;
}

// ---------------------------------------------------------- meters

const float* AM_AudioMan::getLevels(int32_t which)
{
    // Hands out the live array, input for 0 and output for 1. updateMeters goes on writing to it,
    // so values may change between two reads.
    return which == 0 || which == 1 ? levels[which] : nullptr;
}

float* AM_AudioMan::getMeterValue(AM_OwnerMeter meter)
{
    const auto index = static_cast<int32_t>(meter);
    // The input and output meters each take two neighbouring floats, the level and then the peak,
    // so a pointer to either one also reaches its peak at the next position.
    return index >= 0 && index < 6 ? &meters[index] : nullptr;
}

float AM_AudioMan::getMidiActivity() const
{
    // atomic_ref needs a non-const float, hence the cast; the value is only read and not reset
    // here.
    return std::atomic_ref<float>(const_cast<float&>(meters[0])).load(std::memory_order_relaxed);
}

// ------------------------------------------------ modulation sources

namespace
{

// The other name of a source, or null.
const char* otherSourceName(const char* name)
{
    static const char* const pairs[][2] = {
        {"ArpModulator", "ArpMod"}, {"Pressure", "ATouch"}, {"KeyFollow", "KeyFol"},
        {"Voice", "StackVoice"},    {"ADSR1", "Env1"},      {"ADSR2", "Env2"},
        {"ADSR3", "Env3"},          {"ADSR4", "Env4"},
    };
    // The pairs work in both directions: "Env2" gives "ADSR2" and "ADSR2" gives "Env2".
    for (const auto& pair : pairs)
    {
        if (std::strcmp(name, pair[0]) == 0)
            return pair[1];
        if (std::strcmp(name, pair[1]) == 0)
            return pair[0];
    }
    return nullptr;
}

} // namespace

// The result 0 means either the first source or none found, so it cannot serve as a test for
// whether the name exists.
int32_t AM_AudioMan::findModSource(const char* name)
{
    const AM_ModSourceInfo* sources = paraMan ? paraMan->getModSourceNames() : nullptr;
    if (!name)
        return 0;
    if (!sources)
    {
        AM_STD::log("can't not find modSource %s yet", name);
        return 0;
    }
    const int32_t count = paraMan->getNumModSources();
    // The given name is tried against the whole table before its other name, so a direct match
    // wins. A name without a pair yields a null candidate, which the inner loop skips.
    for (const char* candidate : {name, otherSourceName(name)})
    {
        for (int32_t s = 0; candidate && s < count; ++s)
        {
            if (std::strncmp(sources[s].name, candidate, sizeof sources[s].name) == 0)
                return s;
        }
    }
    return 0;
}
