// The host-name rules and the in-song clock test that the VST2, VST3 and AAX
// adapters share.
#include "AM_VST/common/AM_VST_HostRules.h"
#include "AM_VST/common/AM_VST_InSong.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{

TEST(AdapterHostRules, CakewalkMatchesTheWholeNameIgnoringCase)
{
    const std::pair<const char*, bool> cases[] = {
        {"Cakewalk", true},   {"CAKEWALK", true}, {"cakewalk", true}, {"Cakewalk ", false},
        {"CakewalkX", false}, {"Cakewal", false}, {"", false},        {nullptr, false}};
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(isHostCakewalk(name), expected) << (name ? name : "null");
}

TEST(AdapterHostRules, CubaseIsAnyLowerCasedNameInsideTheTextCubase)
{
    const std::pair<const char*, bool> rows[] = {
        {"Cubase", true},  {"CUBASE", true},  {"cubase", true},     {"c", true},
        {"base", true},    {"", true},        {"Cubase 12", false}, {"Cubase Pro", false},
        {"Nuendo", false}, {"Ardour", false}, {"cubasex", false},   {"vst3-testhost", false},
    };
    for (const auto& [name, cubase] : rows)
        EXPECT_EQ(AM_VST_HostRules::isHostCubase(AM_VST_HostRules::lowerCaseName(name)), cubase)
            << name;
}

TEST(AdapterHostRules, LowerCasesAsciiOnlyAndKeeps255Bytes)
{
    EXPECT_EQ(AM_VST_HostRules::lowerCaseName("REAPER \xC3\x84"), "reaper \xC3\x84");
    EXPECT_EQ(AM_VST_HostRules::lowerCaseName(std::string(300, 'A')).size(), 255u);
}

TEST(AdapterHostRules, TheFallbackNameIsTheProcessImage)
{
    EXPECT_EQ(AM_VST_HostRules::hostNameFromProcessImage(), "AM_VST_tests");
}

TEST(AdapterInSong, OnlyTheSecondOfCreationCounts)
{
    const int64_t created = 1700000000;
    EXPECT_TRUE(AM_VST_InSong::arrivesInCreationSecond(created, created));
    EXPECT_FALSE(AM_VST_InSong::arrivesInCreationSecond(created, created + 1));
    EXPECT_FALSE(AM_VST_InSong::arrivesInCreationSecond(created, created + 3600));
    EXPECT_GT(AM_VST_InSong::wallClockSeconds(), created);
}

} // namespace
