// The parameter record and the descriptor-backed parameter of the controller.
#include "AM_VST3/AM_VST3_VexoParameter.h"

#include "AM_VST3/AM_VST3_Text.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cmath>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

// Keeps a parameter's normalized value and converts it to plain values and text. The base class
// treats normalized and plain as the same scale; VexoParameter overrides both conversions with its
// descriptor's range, so the inherited fromString follows that range too. The arithmetic sits in
// the static normalizedOf and plainFor, which need no parameter object.
bool Parameter::setNormalized(ParamValue value)
{
    // Negated so that NaN, which fails every comparison, also becomes 0.
    if (!(value >= 0.0))
        value = 0.0;
    else if (value > 1.0)
        value = 1.0;
    if (value == valueNormalized)
        return false;
    valueNormalized = value;
    return true;
}

std::string Parameter::toString(ParamValue value) const
{
    char text[64];
    AM_STD::sprintv(text, "%.2f", static_cast<float>(toPlain(value)));
    return text;
}

bool Parameter::fromString(const char* text, ParamValue& value) const
{
    double number = 0.0;
    // On failure value is left as it was.
    if (!AM_STD::readTypedNumber(text, number))
        return false;
    value = toNormalized(number);
    return true;
}

VexoParameter::VexoParameter(const ParamInfo& source) : descriptor(source)
{
    const bool published = (descriptor.flags & AM_ParamFlag::kPublished) != 0;
    // Unpublished parameters are numbered from 100000: ParamID 12 becomes 100012.
    info.id =
        published ? static_cast<ParamID>(descriptor.spare) : kUnpublishedBase + descriptor.ParamID;
    char title[kTitleChars + 1] = {};
    // Copies 60 bytes whatever the name's length; the zeroed last byte ends a name that fills them
    // all.
    std::memcpy(title, descriptor.longName, sizeof title - 1);
    AM_VST3_Text::copy16(info.title, 128, title);
    char shortTitle[kShortTitleChars + 1] = {};
    std::memcpy(shortTitle, descriptor.shortName, sizeof shortTitle - 1);
    AM_VST3_Text::copy16(info.shortTitle, 128, shortTitle);
    AM_VST3_Text::copy16(info.units, 128, "");
    const uint32_t kind = descriptor.type & 0xFF;
    // A 0..10 integer has 10 steps; 0 means continuous in VST3.
    info.stepCount = kind == AM_ParamType::kInteger
                         ? static_cast<int32>(descriptor.maxValue - descriptor.minValue)
                         : 0;
    info.flags = published ? ParameterInfo::kCanAutomate : ParameterInfo::kNoFlags;
    if (kind == AM_ParamType::kMeter)
        info.flags |= ParameterInfo::kIsReadOnly;
    info.defaultNormalizedValue = toNormalized(descriptor.defaultValue);
    // Unit 0 is the VST3 root unit, so module 0 becomes unit 1.
    info.unitId = descriptor.moduleIndex + 1;
    valueNormalized = info.defaultNormalizedValue;
    precision = 4;
}

// The engine holds single-precision values and the host double-precision
// normalized ones: both ways are worked out in double precision, so that a
// value read as normalized and written back is the value it was (15 of
// 0..100 is 0.15 and 15 again; in single precision it came back as
// 15.000001, and the saved state with it).
ParamValue VexoParameter::toPlain(ParamValue value) const
{
    double plain = plainFor(descriptor, value);
    // For 0..10, 0.25 gives 2.5 and rounds to 3.
    if ((descriptor.type & 0xFF) == AM_ParamType::kInteger)
        plain = std::floor(plain + 0.5);
    return plain;
}

ParamValue VexoParameter::toNormalized(ParamValue plain) const
{
    return normalizedOf(descriptor, plain);
}

ParamValue VexoParameter::normalizedOf(const ParamInfo& descriptor, ParamValue plain)
{
    const double minimum = descriptor.minValue;
    const double maximum = descriptor.maxValue;
    if (maximum == minimum)
        return 0.0;
    // Narrowing to float first matches the precision of the engine's values. For -12..12, 6 gives
    // 18 / 24 = 0.75.
    const double v = (static_cast<float>(plain) - minimum) / (maximum - minimum);
    if (!(v >= 0.0))
        return 0.0;
    return v > 1.0 ? 1.0 : v;
}

float VexoParameter::plainFor(const ParamInfo& descriptor, ParamValue value)
{
    const double minimum = descriptor.minValue;
    const double maximum = descriptor.maxValue;
    if (maximum == minimum)
        return descriptor.minValue;
    // Not clamped: a value outside 0..1 lands outside the range.
    return static_cast<float>(minimum + (maximum - minimum) * value);
}

std::string VexoParameter::toString(ParamValue value) const
{
    char text[33];
    AM_STD::sprintv(text, "%.2f", static_cast<float>(toPlain(value)));
    return text;
}

int32_t VexoParameter::toSevenBit(ParamValue value)
{
    // 0.5 gives 63.5 + 0.5, so 64. The limits are applied before the cast, since converting NaN or
    // an oversized double to an integer is undefined.
    const double scaled = std::floor(value * 127.0 + 0.5);
    if (!(scaled >= 0.0))
        return 0;
    return scaled > 127.0 ? 127 : static_cast<int32_t>(scaled);
}
