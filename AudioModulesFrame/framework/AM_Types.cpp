// Construction and checks of the shared parameter descriptor (ParamInfo).
#include "AudioModulesFrame/framework/ParamInfo.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstring>

namespace
{

// Copies at most maxBytes bytes of text (its terminating zero included when
// it fits) into a field that the caller has cleared.
void copyBounded(char* field, const char* text, size_t maxBytes)
{
    if (!text)
        return;
    const size_t length = std::strlen(text);
    std::memcpy(field, text, length + 1 < maxBytes ? length + 1 : maxBytes);
}

} // namespace

ParamInfo::ParamInfo() : ParamInfo("", "", AM_ParamType::kInteger, 0.0f, 0.0f, 0.0f, "") {}

ParamInfo::ParamInfo(const char* shortNameText, const char* longNameText, uint32_t typeCode,
                     float minimum, float maximum, float defaultVal, const char* unit)
{
    clearLinks();
    setNames(shortNameText, longNameText);
    setUnitText(unit);
    ParamID = 0;
    type = typeCode;
    minValue = minimum;
    maxValue = maximum;
    defaultValue = defaultVal;
    skew = 0.5f;
    flags = 0;
    moduleIndex = -1;
    localIndex = 0;
    spare = 0;
    revision = 0;
    displayFlags = 0;
    for (uint32_t& word : sourceMask)
        word = 0xFFFFFFFFu;
    maskInUse = 0;
    linkByte = 0;
    // No paired name yet: a long name of 60 characters ends at the zero that
    // follows it.
    std::memset(longName + kPairedNameOffset, 0, kLongNameBytes - kPairedNameOffset);
}

void ParamInfo::setNames(const char* shortNameText, const char* longNameText)
{
    std::memset(shortName, 0, sizeof shortName);
    std::memset(longName, 0, kPairedNameOffset);
    if (shortNameText && std::strlen(shortNameText) > kShortNameMax)
        AM_STD::log("Error! short name is too long!");
    if (longNameText && std::strlen(longNameText) > kLongNameMax)
        AM_STD::log("Error! long name is too long!");
    copyBounded(shortName, shortNameText, kShortNameMax + 1);
    copyBounded(longName, longNameText, kLongNameMax + 1);
}

void ParamInfo::setUnitText(const char* unit)
{
    std::memset(unitText, 0, sizeof unitText);
    if (unit && std::strlen(unit) > kUnitMax)
        AM_STD::log("Error! inUnitText is too long!");
    copyBounded(unitText, unit, kUnitMax + 1);
}

void ParamInfo::checkModSource() const
{
    if (flags & AM_ParamFlag::kModSource)
        AM_ASSERT(type == AM_ParamType::kInteger, "ModSources must be integers!");
}

void ParamInfo::clearLinks()
{
    maskInUse = 0;
    linkWord = 0;
    firstLink = nullptr;
    secondLink = nullptr;
}
