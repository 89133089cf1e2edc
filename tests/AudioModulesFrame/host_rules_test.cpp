// The table of host-name rules: for every rule the names it takes and near
// misses it must not take, so a rule changed or added shows here.
#include "AudioModulesFrame/framework/AM_HostRules.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using AM_HostRules::Rule;

// One row asks a single question: does this rule apply to this host name?
struct Case
{
    Rule rule;
    const char* name;
    bool applies;
};

// The rows record three ways of comparing. "Cakewalk" must match in full but in any case. The
// latency rule looks at the first four letters, case included, so "Cuba" and "Nuendo 12" pass.
// WithoutProgramList turns the test round: the name has to be contained in "cubase" in any case,
// so "c", "base" and even "" pass, but "Cubase 12" does not. The remaining rules want the exact
// name.
const Case kCases[] = {
    {Rule::ChunkAlwaysInSong, "Cakewalk", true},
    {Rule::ChunkAlwaysInSong, "CAKEWALK", true},
    {Rule::ChunkAlwaysInSong, "cakewalk", true},
    {Rule::ChunkAlwaysInSong, "Cakewalk ", false},
    {Rule::ChunkAlwaysInSong, "CakewalkX", false},
    {Rule::ChunkAlwaysInSong, "Cakewal", false},
    {Rule::ChunkAlwaysInSong, "", false},
    {Rule::ProgramNameWithoutGuillemet, "Tracktion", true},
    {Rule::ProgramNameWithoutGuillemet, "tracktion", false},
    {Rule::InstrumentWithoutInputs, "Digital Performer", true},
    {Rule::InstrumentWithoutInputs, "Digital Performer 11", false},
    {Rule::ClearStandAloneHost, "vexoStandAlone", true},
    {Rule::ClearStandAloneHost, "VexoStandAlone", false},
    {Rule::LatencyOnRequestOnly, "Cubase", true},
    {Rule::LatencyOnRequestOnly, "Nuendo 12", true},
    {Rule::LatencyOnRequestOnly, "Cuba", true},
    {Rule::LatencyOnRequestOnly, "cubase", false},
    {Rule::LatencyOnRequestOnly, "Cub", false},
    {Rule::NoMultichannelLayout, "Bitwig Studio", true},
    {Rule::NoMultichannelLayout, "Bitwig Studio 5", false},
    {Rule::EventsAtBlockStart, "AULab", true},
    {Rule::EventsAtBlockStart, "AULab2", false},
    {Rule::StereoPairLayout, "Live", true},
    {Rule::StereoPairLayout, "Ableton Live", false},
    {Rule::WithoutProgramList, "Cubase", true},
    {Rule::WithoutProgramList, "CUBASE", true},
    {Rule::WithoutProgramList, "c", true},
    {Rule::WithoutProgramList, "base", true},
    {Rule::WithoutProgramList, "", true},
    {Rule::WithoutProgramList, "Cubase 12", false},
    {Rule::WithoutProgramList, "Nuendo", false},
    {Rule::WithoutProgramList, "cubasex", false},
    {Rule::EditorResizesItself, "Orion", true},
    {Rule::EditorResizesItself, "orion", false},
    {Rule::EditorResizesItself, "Orion 8", false},
};

TEST(HostRules, EachRuleTakesItsNamesAndNoOthers)
{
    // EXPECT lets the loop go on after a failure, so one run lists every wrong row with its rule
    // number and name.
    for (const Case& c : kCases)
        EXPECT_EQ(AM_HostRules::applies(c.rule, c.name), c.applies)
            << "rule " << static_cast<int>(c.rule) << ", name '" << c.name << "'";
}

TEST(HostRules, ANameMatchesOnlyItsOwnRules)
{
    // "Cubase" is the one name under two rules; every other listed name
    // takes exactly one.
    const Rule all[] = {Rule::ChunkAlwaysInSong,       Rule::ProgramNameWithoutGuillemet,
                        Rule::InstrumentWithoutInputs, Rule::ClearStandAloneHost,
                        Rule::LatencyOnRequestOnly,    Rule::NoMultichannelLayout,
                        Rule::EventsAtBlockStart,      Rule::StereoPairLayout,
                        Rule::WithoutProgramList,      Rule::EditorResizesItself};
    // "Nuendo" counts once: it takes the latency rule but is no part of "cubase". "Cubase" meets
    // both.
    for (const char* name : {"Cakewalk", "Tracktion", "Digital Performer", "vexoStandAlone",
                             "Nuendo", "Bitwig Studio", "AULab", "Live", "Cubase", "Orion"})
    {
        int taken = 0;
        for (const Rule rule : all)
            taken += AM_HostRules::applies(rule, name) ? 1 : 0;
        // A new rule that also catches one of these names raises its count and fails here,
        // provided the rule is added to the list above.
        EXPECT_EQ(taken, std::string(name) == "Cubase" ? 2 : 1) << name;
    }
}

TEST(HostRules, NoNameTakesNoRule)
{
    // Null is not treated as the empty name: "" takes this rule in the table, while null takes
    // none.
    EXPECT_FALSE(AM_HostRules::applies(Rule::WithoutProgramList, nullptr));
    EXPECT_FALSE(AM_HostRules::applies(Rule::ChunkAlwaysInSong, nullptr));
}

} // namespace
