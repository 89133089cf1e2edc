// PScript object paths: splitting, attribute words and the accessors'
// reads and writes at run time.
#include "AudioModulesFrame/framework/AM_ScriptPath.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"
#include "AudioModulesFrame/framework/AM_ScriptMachine.h"
#include "AudioModulesFrame/framework/AM_ScriptSymbols.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{

// Flags that keep a script from writing a parameter (internal, belonging to
// the instance, never stored); the options word has a bit of its own.
constexpr uint32_t kNoScriptWrite =
    AM_ParamFlag::kInternal | AM_ParamFlag::kInstanceSpecific | AM_ParamFlag::kNeverStored;
// A selector with either default rule does not count as a modulation
// source for "modSource".
constexpr uint32_t kNotModSource = AM_ParamFlag::kPreferredSource | AM_ParamFlag::kDefaultSource;
// The rate both parameter accessors hand to setParameterValue along with a script's value. It is a
// constant, not read from the owner.
constexpr float kScriptSampleRate = 44100.0f;

// A one-based index value as a zero-based index; values below 1 give 0.
int32_t zeroBased(int16_t value)
{
    // One-based 1 and 2 give 0 and 1. The result is never negative, so callers only need to test
    // the upper bound.
    return value < 1 ? 0 : value - 1;
}

// The module that index value 0 selects: for any module a zero-based index
// into the module table, for a family 0 and 1 the first member and k member
// k.
AM_AudioObject* moduleOfFamily(AM_ParaMan* owner, const int32_t* indices, uint32_t count,
                               int16_t value)
{
    if (!owner)
        return nullptr;
    // A first entry of -1 marks "any module", so value is used as it stands, without the one-based
    // shift. Without a manager the module count is 0 and every value gives null.
    if (count >= 1 && indices[0] == -1)
    {
        AM_ParaManOwner* manager = owner->getManager();
        const int32_t modules = manager ? manager->getNumModules() : 0;
        return value >= 0 && value < modules ? owner->getModule(value) : nullptr;
    }
    // The bound is count itself because family values are one-based. With indices {4, 7, 9},
    // values 0 and 1 pick module 4, value 3 picks module 9 and value 4 gives null.
    if (value < 0 || static_cast<uint32_t>(value) > count || count == 0)
        return nullptr;
    return owner->getModule(indices[zeroBased(value)]);
}

} // namespace

// ------------------------------------------------------------ path text

int AM_ScriptPath::parse(KeyWordMan* keyWords, const char* text)
{
    if (!keyWords)
        return -1;
    // Clearing comes before the null test, so a null text leaves the same result as an empty one:
    // a single empty part.
    std::memset(keyWords->pathParts, 0, sizeof keyWords->pathParts);
    if (!text)
        return 1;
    // Counting starts at one because dots separate parts rather than end them: "a..b" gives three
    // parts, the middle one empty.
    int count = 1;
    int part = 0;
    int length = 0;
    for (const char* p = text; *p; ++p)
    {
        if (*p == '.')
        {
            if (count >= kMaxParts)
                AM_STD::log("Eeeek, more than 7 dots in an Object. That doesn't work here/n");
            else
                ++count;
            // Once count has reached kMaxParts, part stays at 7 and its text starts afresh.
            // "a.b.c.d.e.f.g.h.i" therefore returns 8 with "i" in the last part.
            part = count - 1;
            length = 0;
            keyWords->pathParts[part][0] = 0;
            continue;
        }
        // One byte of each part is kept back for the terminator, which is rewritten after every
        // character so that the part is a complete string at each step.
        if (length >= KeyWordMan::kPartBytes - 1)
        {
            AM_STD::log("ERROR: part of object path '%s' is longer than 31 characters\n", text);
            return -1;
        }
        keyWords->pathParts[part][length++] = *p;
        keyWords->pathParts[part][length] = 0;
    }
    return count;
}

int AM_ScriptPath::attributeCode(const char* word)
{
    // A word's position is its AM_ScriptAttribute value, for example "min" at 3 for kMin. A new
    // word must keep this order and raise the loop bound below.
    static const char* const kWords[] = {"", "type", "id", "min", "max", "moduleID", "modSource"};
    for (int kind = 0; kind < 7; ++kind)
        if (std::strcmp(word, kWords[kind]) == 0)
            return kind;
    return -1;
}

// Accessors look at values, not at the registers, so a changed register has no effect until the
// next call. Segments without a bracket keep the value they had, 0 at first.
void AM_ScriptIndices::take(const int32_t* intRegisters)
{
    // An index beyond the 16-bit range is held at its end, which no family
    // or table reaches: its low bits alone would name another member.
    for (int k = 0; k < 8; ++k)
        if (registers[k] >= 0)
            values[k] = static_cast<int16_t>(
                std::clamp<int32_t>(intRegisters[registers[k]], INT16_MIN, INT16_MAX));
}

// ------------------------------------------------------------ accessors

AMM_ObjectAccessor::~AMM_ObjectAccessor()
{
    // Each follower is unlinked before it is deleted, so its own destructor finds next null and
    // does not recurse, however long the chain. The head owns its followers, which must come from
    // new and have no other owner.
    while (AMM_ObjectAccessor* rest = next)
    {
        next = rest->next;
        rest->next = nullptr;
        delete rest;
    }
}

// Goes through the virtual setFloat, so a derived property overrides that one method to handle
// both kinds of write.
void AMM_ObjectProperty::setInt(int32_t value)
{
    setFloat(static_cast<float>(value));
}

// Properties that do not override this, such as module facts and global counts, are read-only:
// writes to them are dropped.
void AMM_ObjectProperty::setFloat(float) {}

float AM_ParameterReads::readFloat(const ParamInfo* info)
{
    if (!info)
        return 0.0f;
    switch (kind)
    {
        case AM_ScriptAttribute::kValue:
            return owner->getParameterValue(static_cast<int32_t>(info->ParamID), false);
        case AM_ScriptAttribute::kMin:
            return info->minValue;
        case AM_ScriptAttribute::kMax:
            return info->maxValue;
        // readInt passes kValue, kMin and kMax back to this method. Those three must keep their
        // own cases above, or the two methods would call each other without end.
        default:
            return static_cast<float>(readInt(info));
    }
}

int32_t AM_ParameterReads::readInt(const ParamInfo* info)
{
    if (!info)
        return 0;
    switch (kind)
    {
        case AM_ScriptAttribute::kType:
            return static_cast<int32_t>(info->type);
        case AM_ScriptAttribute::kId:
            return static_cast<int32_t>(info->ParamID);
        case AM_ScriptAttribute::kModuleID:
            return info->moduleIndex;
        case AM_ScriptAttribute::kModSource:
            return info->type == AM_ParamType::kInteger &&
                           (info->flags & AM_ParamFlag::kModSource) &&
                           !(info->flags & kNotModSource)
                       ? 1
                       : 0;
        case AM_ScriptAttribute::kValue:
        case AM_ScriptAttribute::kMin:
        case AM_ScriptAttribute::kMax:
            return AM_ScriptMachine::truncate(readFloat(info));
        default:
            return 0;
    }
}

// False for a null info, so callers may dereference info once this has returned true.
bool AM_ParameterReads::writable(const ParamInfo* info) const
{
    return info && kind == AM_ScriptAttribute::kValue && info->type != AM_ParamType::kMeter &&
           !info->isDataBlock();
}

const ParamInfo* AM_ParamProperty::findDescriptor()
{
    const ParamInfo* table = owner ? owner->getParamsInfo() : nullptr;
    const int32_t total = owner ? owner->getNumParams() : 0;
    if (!table)
        return nullptr;
    if (wholeTable)
    {
        // Here the index is zero-based and taken directly, so 0 is the first record. It must lie
        // below both the property's count and the owner's table size.
        const int32_t index = indices.values[1];
        return index >= 0 && index < static_cast<int32_t>(count) && index < total ? table + index
                                                                                  : nullptr;
    }
    int32_t m = 0;
    int32_t p = 0;
    int32_t s = 0;
    // An index counts only where there is more than one member to choose from. With a moduleCount
    // of 1, even an index of 9 leaves m at 0.
    if (moduleCount > 1)
    {
        m = zeroBased(indices.values[0]);
        AM_STD::log("ModuleIndex %d!\n", m);
        if (m >= static_cast<int32_t>(moduleCount))
            return nullptr;
    }
    if (count > 1)
    {
        p = zeroBased(indices.values[1]);
        AM_STD::log("ParamIndex %d!\n", p);
        if (p >= static_cast<int32_t>(count))
            return nullptr;
    }
    if (subCount > 1)
    {
        s = zeroBased(indices.values[2]);
        AM_STD::log("SubParamIndex %d!\n", s);
        if (s >= static_cast<int32_t>(subCount))
            return nullptr;
    }
    // An empty slot must be caught before the pointer subtraction below.
    if (!descriptors[m])
        return nullptr;
    // Family members found by name need not lie evenly apart (nor in
    // rising order), so the record reached by striding must still be one
    // of the table.
    const int64_t id = (descriptors[m] - table) + static_cast<int64_t>(p) * stride +
                       static_cast<int64_t>(s) * subStride;
    // With a descriptor at record 40, stride 3, p 2, subStride 1 and s 1, id is 40 + 6 + 1 = 47.
    // The sum is 64-bit so that a large product cannot wrap back into the table's range.
    return id >= 0 && id < total ? table + id : nullptr;
}

void AM_ParamProperty::setFloat(float value)
{
    const ParamInfo* info = findDescriptor();
    if (!writable(info))
        return;
    // An int-valued path takes a float (as "Store Obj f" hands it a float
    // expression) toward zero, keeping NaN for the set path to refuse.
    if (valueType == 1)
        value = AM_ScriptMachine::truncateForInteger(value);
    // A reference parameter's value is the index of another parameter, which must exist, be a
    // float and be learnable. The clamped copy serves this check: with a range of 0 to 200, a
    // value of 250 is judged by parameter 200.
    if (info->type == AM_ParamType::kReference)
    {
        float named = value > info->maxValue ? info->maxValue : value;
        named = named < info->minValue ? info->minValue : named;
        const int32_t target = AM_ScriptMachine::truncate(named);
        if (target < 0 || target >= owner->getNumParams())
            return;
        const ParamInfo& referenced = owner->getParamsInfo()[target];
        if (referenced.type != AM_ParamType::kFloat ||
            !(referenced.flags & AM_ParamFlag::kLearnable))
            return;
    }
    if ((info->flags & kNoScriptWrite) || (info->displayFlags & AM_ParamOption::kNoScriptWrite))
        return;
    // Logged after all the checks, so a write refused above leaves no such line.
    AM_STD::log("setting Parameter %d (%s) to %.2f\n", static_cast<int32_t>(info->ParamID),
                info->longName, value);
    owner->setParameterValue(static_cast<int32_t>(info->ParamID), value, kScriptSampleRate, true);
}

const ParamInfo* AM_AnyParamProperty::resolve()
{
    AM_AudioObject* module = moduleOfFamily(owner, moduleIndices, moduleCount, indices.values[0]);
    if (!module)
        return nullptr;
    const int32_t own = module->countTreeParameters(false);
    const int32_t local = indices.values[1];
    // Tested against the module's own count before the base is added. With base 120 and 10
    // parameters, local 3 gives id 123, while local 10 is refused instead of reaching record 130
    // outside the module.
    if (local < 0 || local >= own)
        return nullptr;
    const int32_t id = local + module->getParameterBase();
    // owner needs no null test here, because moduleOfFamily returns null without one and the
    // method has then already returned.
    if (id < 0 || id >= owner->getNumParams())
        return nullptr;
    const ParamInfo* info = owner->getParamsInfo() + id;
    AM_STD::log("Module '%s' has %d Params, %d is '%s'\n", module->getName(), own, id,
                info->longName);
    return info;
}

void AM_AnyParamProperty::setFloat(float value)
{
    const ParamInfo* info = resolve();
    // writable comes first because it also rejects the null that resolve gives for an index out of
    // range.
    if (!writable(info) || (info->flags & AM_ParamFlag::kNeverStored))
        return;
    owner->setParameterValue(static_cast<int32_t>(info->ParamID), value, kScriptSampleRate, true);
}

AM_AudioObject* AM_AnyModuleProperty::resolve()
{
    return moduleOfFamily(owner, moduleIndices, moduleCount, indices.values[0]);
}

int32_t AM_AnyModuleProperty::getInt()
{
    AM_AudioObject* module = resolve();
    if (!module)
    {
        // For kIndex, 0 is also the answer for the first module, so this line is what tells a
        // failed lookup apart.
        AM_STD::log("NO MODULE FOUND! %d\n", static_cast<int32_t>(indices.values[0]));
        return 0;
    }
    switch (kind)
    {
        case kActive:
            return module->shouldRun(-1) ? 1 : 0;
        case kIndex:
            return module->getModuleIndex();
        case kParameterCount:
            return module->countTreeParameters(false);
        default:
            return 0;
    }
}

int32_t AM_GlobalProperty::getInt()
{
    if (!owner)
        return 0;
    // Kind 0 needs a manager as well as an owner and gives 0 without one, whereas kind 1 asks the
    // owner directly.
    if (kind == 0)
        return owner->getManager() ? owner->getManager()->getNumModules() : 0;
    if (kind == 1)
        return owner->getNumParams();
    return 0;
}

int32_t AM_AudioObjectMethod::invokeInt(AM_ScriptMachine*)
{
    // Neither the machine nor the argument slots are read, so a record that does not override this
    // gives 0 whatever its signature.
    return 0;
}

float AM_AudioObjectMethod::invokeFloat(AM_ScriptMachine*)
{
    return 0.0f;
}
