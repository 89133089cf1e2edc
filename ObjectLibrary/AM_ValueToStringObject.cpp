// The value formatters and their process-wide list.
#include "ObjectLibrary/AM_ValueToStringObject.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/foundation/AM_math.h"
#include "AudioModulesFrame/framework/AM_ViewManBase.h"
#include "ObjectLibrary/AM_IParameterProvider.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// floor(value + 0.5) as a whole number.
int32_t rounded(float value)
{
    // Halves go up, so 2.5 gives 3 and -2.5 gives -2. The sum is made in double because in float
    // 0.49999997 + 0.5 would already round to 1.
    return AM_math::saturatedInt(std::floor(static_cast<double>(value) + 0.5));
}

// The value toward zero as a whole number.
int32_t truncated(float value)
{
    return AM_math::saturatedInt(static_cast<double>(value));
}

// Whether there is a descriptor, a value and room for a text.
bool writable(const ParamInfo* info, const float* value, const char* text, size_t textBytes)
{
    return info && value && text && textBytes > 0;
}

// Only the low byte of the type selects the formatting; any higher bits are masked off so that
// they cannot make a comparison with an AM_ParamType value fail.
uint32_t kindOf(const ParamInfo* info)
{
    return info->type & 0xFF;
}

bool isFloatKind(uint32_t kind)
{
    return kind == AM_ParamType::kFloat || kind == AM_ParamType::kMeta;
}

// The kinds that mix and balance can show as numbers. A reference is left out, since its value is
// a parameter index and needs the base rules.
bool handledByNumbers(uint32_t kind)
{
    return kind == AM_ParamType::kInteger || isFloatKind(kind);
}

// The fine-adjust modifier (bit 0) of the control under the pointer.
bool fineHeld(AM_ViewManBase* context)
{
    if (!context)
        return false;
    // No answer from the context counts as not held, the same as having no context at all.
    const std::optional<uint32_t> modifiers = context->getMouseOverDragModifiers();
    return modifiers && (*modifiers & 1) != 0;
}

double asDouble(float value)
{
    return static_cast<double>(value);
}

// Relies on the caller having checked the buffer with writable, and bounds the text by textBytes.
template <typename... A>
void put(char* text, size_t textBytes, const char* format, const A&... args)
{
    AM_STD::sprintvN(text, textBytes, format, args...);
}

// "%s: %s" with the module's short name and the parameter's long name, cut
// to the caller's buffer at a character boundary; nothing when either
// lookup fails.
void referenceText(AM_ViewManBase* context, int32_t index, char* text, size_t textBytes)
{
    AM_IParameterProvider* provider = context ? context->getParameterProvider() : nullptr;
    if (!provider)
        return;
    // The value of a reference is the index of another parameter. That parameter's descriptor in
    // turn names the module whose short name comes first in the text.
    const ParamInfo* target = provider->getParamInfo(index, false);
    if (!target)
        return;
    const AM_ModuleInfo* module = provider->getModuleInfo(target->moduleIndex);
    if (!module)
        return;
    // Large enough for both names, the separator and the terminator, so shortening is left to the
    // step below, which knows the caller's size.
    char whole[sizeof module->shortName + sizeof target->longName + 4];
    AM_STD::sprintv(whole, "%s: %s", module->shortName, target->longName);
    // One byte is kept for the terminator; writable has already ruled out a size of 0, which would
    // wrap here. With textBytes 8, "Comp: Gain" becomes "Comp: G".
    const size_t length = AM_STD::utf8PrefixLength(whole, textBytes - 1);
    std::memcpy(text, whole, length);
    text[length] = 0;
}

} // namespace

// ------------------------------------------------------------------ generic

AM_ValueToStringObject::AM_ValueToStringObject(const char* formatterName)
{
    AM_STD::sprintv(name, "%s", formatterName ? formatterName : "noSetATValueToStringObject");
}

// Searches this formatter, its children and then the siblings after it, depth first, and returns
// the first match. Siblings before it are not visited, so the list starts the search at its head.
AM_ValueToStringObject* AM_ValueToStringObject::findValueToString(const char* wanted)
{
    // A text that fills the name size or more is refused at once, and strnlen reads no further
    // than that limit even if the text is longer.
    if (!wanted || strnlen(wanted, kNameBytes) >= static_cast<size_t>(kNameBytes))
        return nullptr;
    for (AM_Tree* node = this; node; node = node->getNext())
    {
        auto* formatter = dynamic_cast<AM_ValueToStringObject*>(node);
        if (formatter && std::strcmp(formatter->name, wanted) == 0)
            return formatter;
        // The recursion follows getNext itself, so entering at the first child covers its siblings
        // too. A branch is entered only when its first child is a formatter.
        if (auto* child = dynamic_cast<AM_ValueToStringObject*>(node->getFirstChild()))
            if (AM_ValueToStringObject* found = child->findValueToString(wanted))
                return found;
    }
    return nullptr;
}

// The base rules, also used by the derived formatters for kinds they do not cover. Whole numbers
// are truncated here but rounded by the unit rules: an integer parameter at 2.7 reads "2" here and
// "3%" with percent.
void AM_ValueToStringObject::valueToString(AM_ViewManBase* context, const ParamInfo* info,
                                           const float* value, char* text, size_t textBytes)
{
    if (!writable(info, value, text, textBytes))
        return;
    switch (kindOf(info))
    {
        case AM_ParamType::kInteger:
            put(text, textBytes, "%d", truncated(*value));
            break;
        case AM_ParamType::kFloat:
        case AM_ParamType::kMeta:
            put(text, textBytes, "%.2f", asDouble(*value));
            break;
        case AM_ParamType::kReference:
        {
            // An index of -1 means that no parameter is referenced. For another index whose lookup
            // fails, the text is left as it was, so a caller that needs a defined text must set
            // one beforehand.
            const int32_t index = truncated(*value);
            if (index == -1)
                put(text, textBytes, "none");
            else
                referenceText(context, index, text, textBytes);
            break;
        }
        default:
            put(text, textBytes, "unknown value");
            break;
    }
}

// ------------------------------------------------------- unit formatters

namespace
{

// One step of a float rule: values (or magnitudes) of at least `atLeast`
// are written with `format`, divided by `divisor`.
struct Tier
{
    float atLeast;
    const char* format;
    float divisor;
};

// Threshold of a last tier: every number reaches it, including negative ones.
constexpr float kBelowAll = -std::numeric_limits<float>::infinity();

// The rules of a formatter with a unit. Integers: the rounded value with
// integerFormat, or, when bigInteger is set and the rounded value reaches
// its threshold, the unrounded value divided with its format. Floats and
// metaparameters: the first tier the value (or with byMagnitude its
// magnitude) reaches.
struct UnitRules
{
    const char* integerFormat;
    // Null for units that keep the same format at any size.
    const Tier* bigInteger;
    // Must run from the highest threshold to the lowest, because the first tier reached is used; a
    // lower one placed earlier would hide those after it.
    const Tier* tiers;
    int tierCount;
    bool byMagnitude;
};

// Writes the text by the rules; false for a type the rules do not cover,
// which takes the base rules.
bool formatByUnit(const UnitRules& rules, const ParamInfo& info, float v, char* text,
                  size_t textBytes)
{
    const uint32_t kind = kindOf(&info);
    if (kind == AM_ParamType::kInteger)
    {
        // The rounded value chooses the format, but the unrounded one is divided. For hertz, 999.4
        // gives "999Hz", while 999.6 rounds to 1000, reaches the threshold and gives "1.00kHz".
        const int32_t r = rounded(v);
        if (rules.bigInteger && static_cast<float>(r) >= rules.bigInteger->atLeast)
            put(text, textBytes, rules.bigInteger->format, asDouble(v / rules.bigInteger->divisor));
        else
            put(text, textBytes, rules.integerFormat, r);
        return true;
    }
    if (!isFloatKind(kind))
        return false;
    // The magnitude only selects the tier and the text keeps the sign: -12.34 dB measures 12.34,
    // reaches the tier from 10 and reads "-12.3dB".
    const float measured = rules.byMagnitude ? std::fabs(v) : v;
    // The last tier is taken whatever its threshold. This matters for a NaN, which compares false
    // with every threshold, -infinity included, and would otherwise leave the text unwritten.
    for (int i = 0; i < rules.tierCount; ++i)
        if (measured >= rules.tiers[i].atLeast || i == rules.tierCount - 1)
        {
            put(text, textBytes, rules.tiers[i].format, asDouble(v / rules.tiers[i].divisor));
            break;
        }
    return true;
}

// Decimals shrink as the ratio grows: 1.5 gives "1.50 : 1", 3.14 gives "3.1 : 1" and 20 gives "20
// : 1". An integer parameter is written without the spaces, as "4:1".
constexpr Tier kRatioTiers[] = {
    {10.0f, "%.0f : 1", 1.0f}, {2.0f, "%.1f : 1", 1.0f}, {kBelowAll, "%.2f : 1", 1.0f}};
constexpr UnitRules kRatioRules = {"%d:1", nullptr, kRatioTiers, 3, false};

// Shared by the integer rule and the first float tier, so both change to kHz at the same threshold
// and with the same format: 1500 reads "1.50kHz" in either case.
constexpr Tier kKiloHertz = {1000.0f, "%.2fkHz", 1000.0f};
// Tiers compare the value before it is rounded for display, so a float of 999.7 stays in the tier
// from 100 and reads "1000Hz".
constexpr Tier kHertzTiers[] = {
    kKiloHertz, {100.0f, "%.0fHz", 1.0f}, {10.0f, "%.1fHz", 1.0f}, {kBelowAll, "%.2fHz", 1.0f}};
constexpr UnitRules kHertzRules = {"%dHz", &kKiloHertz, kHertzTiers, 4, false};

constexpr Tier kSeconds = {1000.0f, "%.2fs", 1000.0f};
// One decimal starts at 1, not at 10 as for hertz: 5 gives "5.0ms", 0.25 gives "0.25ms" and 2500
// gives "2.50s".
constexpr Tier kMsecTiers[] = {
    kSeconds, {100.0f, "%.0fms", 1.0f}, {1.0f, "%.1fms", 1.0f}, {kBelowAll, "%.2fms", 1.0f}};
constexpr UnitRules kMsecRules = {"%dms", &kSeconds, kMsecTiers, 4, false};

// Chosen by the signed value, so 50 reads "50%" but -50 falls to the last tier and reads "-50.0%".
constexpr Tier kPercentTiers[] = {{10.0f, "%.0f%%", 1.0f}, {kBelowAll, "%.1f%%", 1.0f}};
constexpr UnitRules kPercentRules = {"%d%%", nullptr, kPercentTiers, 2, false};
// Used while fine adjust is held. The integer format is the same as in the normal rules, so the
// modifier only changes floats and metaparameters.
constexpr Tier kFinePercentTiers[] = {{kBelowAll, "%.2f%%", 1.0f}};
constexpr UnitRules kFinePercentRules = {"%d%%", nullptr, kFinePercentTiers, 1, false};

// The first threshold lies just under 100 so that a value such as 99.99995 reads "100dB"; with 100
// it would take the next tier and read "100.0dB".
constexpr Tier kDecibelTiers[] = {
    {99.9999f, "%.0fdB", 1.0f}, {10.0f, "%.1fdB", 1.0f}, {kBelowAll, "%.2fdB", 1.0f}};
constexpr UnitRules kDecibelRules = {"%ddB", nullptr, kDecibelTiers, 3, true};

// Examples: 60 gives "60ips", 30 gives "30.0ips" and 7.5 gives "7.50ips".
constexpr Tier kIpsTiers[] = {
    {50.0f, "%.0fips", 1.0f}, {10.0f, "%.1fips", 1.0f}, {kBelowAll, "%.2fips", 1.0f}};
constexpr UnitRules kIpsRules = {"%dips", nullptr, kIpsTiers, 3, true};

} // namespace

namespace
{

// "%d : %d" with 100 - r and r when the value is whole (within 0.005) and
// fine adjust is off, else both parts with two decimals.
void formatMix(AM_ViewManBase* context, float v, char* text, size_t textBytes)
{
    // Without fine adjust 30.004 is close enough to 30 and gives "70 : 30", while 30.25 gives
    // "69.75 : 30.25". With it, even 30 gives "70.00 : 30.00".
    const int32_t r = rounded(v);
    const float offWhole = std::fabs(v - static_cast<float>(r));
    if (!fineHeld(context) && static_cast<double>(offWhole) <= 0.005)
        put(text, textBytes, "%d : %d", 100 - r, r);
    else
        put(text, textBytes, "%.2f : %.2f", asDouble(100.0f - v), asDouble(v));
}

// The left and right levels, each at most 100; one decimal with fine
// adjust, else whole numbers.
void formatBalance(AM_ViewManBase* context, float v, char* text, size_t textBytes)
{
    // The side turned towards stays at 100 while the other falls by two per step: 50 gives "100 :
    // 100", 25 gives "100 : 50" and 80 gives "40 : 100".
    const float left = std::fmin(100.0f, 2.0f * (100.0f - v));
    const float right = std::fmin(100.0f, 2.0f * v);
    if (fineHeld(context))
        put(text, textBytes, "%.1f : %.1f", asDouble(left), asDouble(right));
    else
        put(text, textBytes, "%d : %d", rounded(left), rounded(right));
}

// Writes the text by the unit's rules; false for a type they do not cover.
bool formatUnitValue(AM_ValueUnit unit, AM_ViewManBase* context, const ParamInfo& info, float v,
                     char* text, size_t textBytes)
{
    // A unit without a case ends at the false below the switch, which makes the caller use the
    // base rules.
    switch (unit)
    {
        case AM_ValueUnit::Ratio:
            return formatByUnit(kRatioRules, info, v, text, textBytes);
        case AM_ValueUnit::Hertz:
            return formatByUnit(kHertzRules, info, v, text, textBytes);
        case AM_ValueUnit::Msec:
            return formatByUnit(kMsecRules, info, v, text, textBytes);
        case AM_ValueUnit::Percent:
            return formatByUnit(fineHeld(context) ? kFinePercentRules : kPercentRules, info, v,
                                text, textBytes);
        case AM_ValueUnit::Decibel:
            return formatByUnit(kDecibelRules, info, v, text, textBytes);
        case AM_ValueUnit::Ips:
            return formatByUnit(kIpsRules, info, v, text, textBytes);
        case AM_ValueUnit::Mix:
        case AM_ValueUnit::Balance:
            // Tested here because the two functions below write a number for whatever they are
            // given and cannot decline a kind themselves.
            if (!handledByNumbers(kindOf(&info)))
                return false;
            (unit == AM_ValueUnit::Mix ? formatMix : formatBalance)(context, v, text, textBytes);
            return true;
        case AM_ValueUnit::Empty:
            // Claims every kind as handled, so the base rules do not fill in a text after all.
            // Writing the first byte relies on the caller's check that there is room for it.
            text[0] = 0;
            return true;
    }
    return false;
}

} // namespace

// Tries the rules of the unit first and falls back to the base class for what they decline, so a
// reference parameter shows its module and parameter name with a percent formatter too.
template <AM_ValueUnit Unit>
void AM_UnitValueToStringObject<Unit>::valueToString(AM_ViewManBase* context, const ParamInfo* info,
                                                     const float* value, char* text,
                                                     size_t textBytes)
{
    // With a null value, writable fails below and nothing would be written; this clears the buffer
    // for the one unit that does not depend on the value.
    if (Unit == AM_ValueUnit::Empty && !value && info && text && textBytes > 0)
        text[0] = 0; // the empty text needs no value
    if (writable(info, value, text, textBytes) &&
        !formatUnitValue(Unit, context, *info, *value, text, textBytes))
        AM_ValueToStringObject::valueToString(context, info, value, text, textBytes);
}

// The method template is defined in this .cpp, so other sources link against these instantiations.
// A new unit needs a line here and a case in formatUnitValue.
template class AM_UnitValueToStringObject<AM_ValueUnit::Ratio>;
template class AM_UnitValueToStringObject<AM_ValueUnit::Hertz>;
template class AM_UnitValueToStringObject<AM_ValueUnit::Msec>;
template class AM_UnitValueToStringObject<AM_ValueUnit::Percent>;
template class AM_UnitValueToStringObject<AM_ValueUnit::Mix>;
template class AM_UnitValueToStringObject<AM_ValueUnit::Balance>;
template class AM_UnitValueToStringObject<AM_ValueUnit::Decibel>;
template class AM_UnitValueToStringObject<AM_ValueUnit::Ips>;
template class AM_UnitValueToStringObject<AM_ValueUnit::Empty>;

// ------------------------------------------------------------------- switch

AM_BtnValueToStringObject::AM_BtnValueToStringObject(const char* formatterName,
                                                     const char* offLabel, const char* onLabel)
    : AM_ValueToStringObject(formatterName), offText(offLabel), onText(onLabel)
{
}

void AM_BtnValueToStringObject::valueToString(AM_ViewManBase* context, const ParamInfo* info,
                                              const float* value, char* text, size_t textBytes)
{
    if (!writable(info, value, text, textBytes))
        return;
    // The value is truncated before the test, so 0.7 and negative values show the off label and 1
    // or more the on label. Other kinds take the base rules: a float of 1 reads "1.00".
    if (kindOf(info) == AM_ParamType::kInteger)
        put(text, textBytes, truncated(*value) > 0 ? onText : offText);
    else
        AM_ValueToStringObject::valueToString(context, info, value, text, textBytes);
}

// --------------------------------------------------------------------- list

AM_ValueToStringList::AM_ValueToStringList(AM_ObjectHost* objectHost) : host(objectHost) {}

AM_ValueToStringList::~AM_ValueToStringList()
{
    // Registration released the first formatter from its unique_ptr into this raw pointer, so the
    // list has to delete it itself.
    delete head;
}

// Takes ownership in every case. A rejected formatter is destroyed together with the parameter, so
// a caller must not go on using a pointer to it after false.
bool AM_ValueToStringList::registerValueToString(std::unique_ptr<AM_ValueToStringObject> formatter)
{
    if (!formatter)
        return false;
    // The first formatter becomes the head without a name check, as there is nothing yet to
    // compare it with.
    if (!head)
    {
        head = formatter.release();
        head->setHost(host);
        return true;
    }
    if (head->findValueToString(formatter->getName()))
    {
        AM_STD::log("warning: ValueToStringObject already registered (call will be ignored. This "
                    "might be ok, if multiple ui instances are initialized)");
        return false;
    }
    // The raw pointer is kept because formatter is null after the release, and the host still has
    // to be set once the object is in the list.
    AM_ValueToStringObject* joined = formatter.release();
    head->appendSibling(joined);
    joined->setHost(host);
    return true;
}

// The names are the keys for find. Calling this again on the same list adds nothing: each name is
// found, its new object is dropped and a warning is logged, which is why the results are ignored.
void AM_ValueToStringList::registerStandardFormatters()
{
    registerValueToString(std::make_unique<AM_ValueToStringObject>("generic"));
    registerValueToString(std::make_unique<AM_RatioValueToStringObject>("ratio"));
    registerValueToString(std::make_unique<AM_HertzValueToStringObject>("hertz"));
    registerValueToString(std::make_unique<AM_MsecValueToStringObject>("msec"));
    registerValueToString(std::make_unique<AM_PercentValueToStringObject>("percent"));
    registerValueToString(std::make_unique<AM_MixValueToStringObject>("mix"));
    registerValueToString(std::make_unique<AM_BalanceValueToStringObject>("balance"));
    registerValueToString(std::make_unique<AM_DBValueToStringObject>("dbval"));
    registerValueToString(std::make_unique<AM_IpsValueToStringObject>("ips"));
    registerValueToString(std::make_unique<AM_BtnValueToStringObject>("onoff", "Off", "On"));
    registerValueToString(std::make_unique<AM_EmptyValueToStringObject>("empty"));
    registerValueToString(std::make_unique<AM_BtnValueToStringObject>("onetwo", "1", "2"));
    registerValueToString(
        std::make_unique<AM_BtnValueToStringObject>("bipolarUnipolar", "Bipolar", "Unipolar"));
}

// Starts at the head, so the whole list is searched. Null means an unknown name or a list that is
// still empty.
AM_ValueToStringObject* AM_ValueToStringList::find(const char* formatterName) const
{
    return head ? head->findValueToString(formatterName) : nullptr;
}

// Finds "generic" by name, wherever it stands in the list. The result is null until that name has
// been registered, so callers have to allow for null despite the word default.
AM_ValueToStringObject* AM_ValueToStringList::findDefault() const
{
    AM_ValueToStringObject* found = find("generic");
    if (!found)
        AM_STD::log("WARNING: NO SUCH VALUE TO STRING OBJECT KNOWN: %s", "generic");
    return found;
}
