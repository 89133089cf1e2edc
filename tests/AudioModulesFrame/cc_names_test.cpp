// The MIDI controller name list.
#include "AudioModulesFrame/foundation/AM_CCNames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Copies the names in list order into strings the caller owns, so a result taken earlier can be
// compared with a later one by content.
std::vector<std::string> namesAsText()
{
    std::vector<std::string> names;
    for (const AM_String32& name : AM_getCCNames())
        names.emplace_back(name.c_str());
    return names;
}

TEST(CCNames, CoverControllers1To119WithTheirLabels)
{
    const std::vector<std::string> names = namesAsText();
    // Stops the test on a wrong size, because the loop below indexes names without a check of its
    // own.
    ASSERT_EQ(names.size(), 119u);

    // Every controller with a label; all others are "CC " and the number.
    const std::map<int, std::string> labelled = {
        {1, "CC 1 Mod Wheel"},
        {2, "CC 2 Breath"},
        {4, "CC 4 Foot Ctrl"},
        {5, "CC 5 Portamento"},
        {7, "CC 7 Volume"},
        {8, "CC 8 Balance"},
        {9, "CC 9 "},
        {10, "CC 10 Pan"},
        {11, "CC 11 Expression"},
        {12, "CC 12 Effects 1"},
        {13, "CC 13 Effects 2"},
        {16, "CC 16 General 1"},
        {17, "CC 17 General 2"},
        {18, "CC 18 General 3"},
        {19, "CC 19 General 4"},
        {64, "CC 64 Sustain"},
        {65, "CC 65 Portamento"},
        {66, "CC 66 Sostenuto"},
        {67, "CC 67 Soft Pedal"},
        {68, "CC 68 Legato"},
        {69, "CC 69 Hold 2"},
        {70, "CC 70 Sound 1"},
        {71, "CC 71 Sound 2"},
        {72, "CC 72 Sound 3"},
        {73, "CC 73 Sound 4"},
        {74, "CC 74 Sound 5"},
        {75, "CC 75 Sound 6"},
        {76, "CC 76 Sound 7"},
        {77, "CC 77 Sound 8"},
        {78, "CC 78 Sound 9"},
        {79, "CC 79 Sound 10"},
        {80, "CC 80 General 5"},
        {81, "CC 81 General 6"},
        {82, "CC 82 General 7"},
        {83, "CC 83 General 8"},
        {84, "CC 84 Portamento"},
        {91, "CC 91 FX1 Depth"},
        {92, "CC 92 FX2 Depth"},
        {93, "CC 93 FX3 Depth"},
        {94, "CC 94 FX4 Depth"},
        {95, "CC 95 FX5 Depth"},
    };
    for (int cc = 1; cc <= 119; ++cc)
    {
        const auto found = labelled.find(cc);
        // Controller 7 is in the map and must read "CC 7 Volume"; controller 3 is not and must
        // read "CC 3". Controller 9 needs its entry because its name ends in a space, which the
        // fallback would not add.
        const std::string expected =
            found != labelled.end() ? found->second : "CC " + std::to_string(cc);
        // The list starts at controller 1, so controller n stands at index n - 1: names[6] is
        // controller 7.
        EXPECT_EQ(names[cc - 1], expected) << cc;
    }
    EXPECT_EQ(names.front(), "CC 1 Mod Wheel");
    EXPECT_EQ(names.back(), "CC 119");

    const std::vector<AM_CCNameEntry>& list = AM_getCCNameList();
    ASSERT_EQ(list.size(), 119u);
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(list[i].controller, static_cast<int32_t>(i + 1));
        EXPECT_EQ(list[i].name, names[i]);
    }
}

TEST(CCNames, LaterCallsReturnTheSameNamesWithoutGrowingTheList)
{
    const std::vector<std::string> first = namesAsText();
    // Builds again on a list that is already filled; appending on both calls would leave 357
    // entries instead of 119.
    AM_buildCCNameList();
    AM_buildCCNameList();
    EXPECT_EQ(AM_getCCNameList().size(), 119u);
    EXPECT_EQ(namesAsText(), first);
}

TEST(CCNames, ConcurrentCallsSeeTheCompleteList)
{
    std::vector<size_t> sizes(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own element and the vector keeps its size, so no lock is needed.
    // The index is captured by value because the loop goes on changing it.
    for (size_t i = 0; i < sizes.size(); ++i)
        threads.emplace_back([&sizes, i] { sizes[i] = AM_getCCNames().size(); });
    // The joins must come before sizes is read, and a std::thread destroyed while still joinable
    // ends the process.
    for (std::thread& thread : threads)
        thread.join();
    for (size_t size : sizes)
        EXPECT_EQ(size, 119u);
    // Entries added twice by competing threads would show here as a larger count.
    EXPECT_EQ(AM_getCCNameList().size(), 119u);
}

} // namespace
