// The table of host-name rules and the ways its rows compare a name.
#include "AudioModulesFrame/framework/AM_HostRules.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace AM_HostRules
{
namespace
{

enum class Match
{
    Exact,            // the whole name, byte for byte
    ExactAnyCase,     // the whole name, A to Z in either case
    Prefix,           // the name starts with the text
    LowerCasedInside, // the name, A to Z lower-cased and cut at 255 bytes,
                      // occurs inside the text
};

struct Row
{
    Rule rule;
    Match match;
    const char* text;
};

constexpr Row kRows[] = {
    {Rule::ChunkAlwaysInSong, Match::ExactAnyCase, "Cakewalk"},
    {Rule::ProgramNameWithoutGuillemet, Match::Exact, "Tracktion"},
    {Rule::InstrumentWithoutInputs, Match::Exact, "Digital Performer"},
    {Rule::ClearStandAloneHost, Match::Exact, "vexoStandAlone"},
    {Rule::LatencyOnRequestOnly, Match::Prefix, "Cuba"},
    {Rule::LatencyOnRequestOnly, Match::Prefix, "Nuen"},
    {Rule::NoMultichannelLayout, Match::Exact, "Bitwig Studio"},
    {Rule::EventsAtBlockStart, Match::Exact, "AULab"},
    {Rule::StereoPairLayout, Match::Exact, "Live"},
    {Rule::WithoutProgramList, Match::LowerCasedInside, "cubase"},
    {Rule::EditorResizesItself, Match::Exact, "Orion"},
};

constexpr size_t kLowerCasedBytes = 255;

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalAnyCase(const char* name, const char* text)
{
    size_t i = 0;
    for (; text[i] != 0; ++i)
        if (lower(name[i]) != lower(text[i]))
            return false;
    return name[i] == 0;
}

bool lowerCasedInside(const char* name, std::string_view text)
{
    char lowered[kLowerCasedBytes];
    size_t length = 0;
    for (; length < kLowerCasedBytes && name[length] != 0; ++length)
        lowered[length] = lower(name[length]);
    return text.find(std::string_view(lowered, length)) != std::string_view::npos;
}

bool matches(const Row& row, const char* name)
{
    switch (row.match)
    {
        case Match::Exact:
            return std::strcmp(name, row.text) == 0;
        case Match::ExactAnyCase:
            return equalAnyCase(name, row.text);
        case Match::Prefix:
            return std::strncmp(name, row.text, std::strlen(row.text)) == 0;
        case Match::LowerCasedInside:
            return lowerCasedInside(name, row.text);
    }
    return false;
}

} // namespace

bool applies(Rule rule, const char* hostName)
{
    if (!hostName)
        return false;
    for (const Row& row : kRows)
        if (row.rule == rule && matches(row, hostName))
            return true;
    return false;
}

} // namespace AM_HostRules
