// What the test process holds (running timers, threads, open descriptors,
// tracked heap blocks), and rounds of making and closing instances that must
// leave no more of it behind than the first round did.
#pragma once

#include "AM_View/XvfbServer.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "platform/AM_TimerService.h"
#include "platform/AM_X11Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

namespace qxr_test
{

// The number of entries of a folder; 0 when it cannot be read.
inline size_t entriesOf(const char* folder)
{
    std::error_code error;
    const auto entries = std::filesystem::directory_iterator(folder, error);
    return error ? 0 : static_cast<size_t>(std::distance(entries, {}));
}

// What the process holds between two rounds.
struct Holdings
{
    size_t timers;
    size_t threads;
    size_t descriptors;
    int32_t trackedBlocks;
    bool operator==(const Holdings&) const = default;
};

inline Holdings holdings()
{
    return Holdings{AM_Platform::runLoopTimers().runningTimers(), entriesOf("/proc/self/task"),
                    entriesOf("/proc/self/fd"), AM_STD::memoryStats().outstandingBlocks};
}

// Three rounds under Xvfb, each given a parent window for the editors it
// opens and the shared seeded random source: the first opens what the
// process keeps for later instances (the preset database, the shared tick,
// the log), and the two after it must end holding what the first left.
inline void expectRoundsLeaveNothingBehind(const char* hostTitle,
                                           const std::function<void(void*, std::mt19937&)>& round)
{
    Xvfb server{"1400x1000x24"};
    if (!server.running())
        GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    server.useAsDisplay();
    std::string error;
    auto parent =
        AM_Platform::X11ChildWindow::create(server.display(), 0, 1300, 900, error, hostTitle);
    ASSERT_NE(parent, nullptr) << error;
    void* window = reinterpret_cast<void*>(parent->windowId());
    std::mt19937 random(19);
    round(window, random);
    const Holdings first = holdings();
    for (int i = 0; i < 2; ++i)
    {
        round(window, random);
        EXPECT_EQ(holdings(), first) << "after round " << i + 2;
    }
}

} // namespace qxr_test
