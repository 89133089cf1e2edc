// How the adapters find and keep the host's name, and the in-song clock test
// that the VST2, VST3 and AAX adapters share.
#include "AM_VST/common/AM_VST_HostRules.h"
#include "AM_VST/common/AM_VST_InSong.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(AdapterHostRules, LowerCasesAsciiOnlyAndKeeps255Bytes)
{
    EXPECT_EQ(AM_VST_HostRules::lowerCaseName("REAPER \xC3\x84"), "reaper \xC3\x84");
    EXPECT_EQ(AM_VST_HostRules::lowerCaseName(std::string(300, 'A')).size(), 255u);
}

TEST(AdapterHostRules, TheFallbackNameIsTheProcessImage)
{
    EXPECT_EQ(AM_VST_HostRules::hostNameFromProcessImage(), "AM_VST_tests");
}

TEST(AdapterInSong, OnlyTheSecondAfterCreationCounts)
{
    const int64_t created = 1'700'000'950;
    EXPECT_TRUE(AM_VST_InSong::arrivesWithinCreationSecond(created, created));
    EXPECT_TRUE(AM_VST_InSong::arrivesWithinCreationSecond(created, created + 100));
    EXPECT_FALSE(AM_VST_InSong::arrivesWithinCreationSecond(created, created + 1000));
    EXPECT_FALSE(AM_VST_InSong::arrivesWithinCreationSecond(created, created + 3'600'000));
    EXPECT_GT(AM_VST_InSong::wallClockSeconds(), 1'700'000'000);
}

} // namespace
