// The event queue: capacity, overflow, swap, stable sort, and pushes racing
// the render thread's swaps.
#include "AudioModulesFrame/framework/AM_EventQueue.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{

std::vector<AM_MidiEvent> readRange(AM_EventQueue& q)
{
    return std::vector<AM_MidiEvent>(q.readBegin(), q.readEnd());
}

TEST(EventQueue, AFullHalfDropsAndReportsItsFirstDropOnlyUntilTheNextSwap)
{
    auto q = std::make_unique<AM_EventQueue>();
    qxr_test::LogCapture log;
    for (uint32_t i = 0; i < AM_EventQueue::kCapacity; ++i)
        ASSERT_TRUE(q->push(AM_MidiEvent(1, i, 0.5f, 1.0f, i)));
    EXPECT_FALSE(q->push(AM_MidiEvent(9, 7, 0.25f, 2.0f, 42)));
    EXPECT_FALSE(q->push(AM_MidiEvent(9, 8, 0.25f, 2.0f, 43)));
    EXPECT_EQ(log.text(),
              "BAD! difference between write and after-write pointer 0\n"
              "AM_MidiEvent( type 9, id 7, field1 0.25, field2 2.00, timestamp 42 ) \n");

    q->swap();
    ASSERT_EQ(q->readSize(), AM_EventQueue::kCapacity);
    EXPECT_EQ(q->readBegin()[3071].id, 3071u);
    EXPECT_TRUE(q->push(AM_MidiEvent(1, 0, 0, 0, 0)));
    // The next full half is reported again.
    for (uint32_t i = 1; i < AM_EventQueue::kCapacity; ++i)
        ASSERT_TRUE(q->push(AM_MidiEvent(1, i, 0.5f, 1.0f, i)));
    EXPECT_FALSE(q->push(AM_MidiEvent(9, 9, 0.25f, 2.0f, 44)));
    EXPECT_TRUE(
        log.contains("AM_MidiEvent( type 9, id 9, field1 0.25, field2 2.00, timestamp 44 ) \n"));
}

TEST(EventQueue, SwapWithNothingPushedGivesAnEmptyRange)
{
    auto q = std::make_unique<AM_EventQueue>();
    q->push(AM_MidiEvent(1, 1, 0, 0, 5));
    q->swap();
    EXPECT_EQ(q->readSize(), 1u);
    q->swap();
    EXPECT_EQ(q->readSize(), 0u);
}

TEST(EventQueue, SortIsStableOnTimeStamps)
{
    auto q = std::make_unique<AM_EventQueue>();
    q->push(AM_MidiEvent(1, 'A', 1, 0, 10)); // note-on A
    q->push(AM_MidiEvent(1, 'B', 1, 0, 5));  // note-on B
    q->push(AM_MidiEvent(0, 'A', 0, 0, 10)); // note-off A
    q->swap();
    q->sort();
    const auto events = readRange(*q);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].id, uint32_t('B'));
    EXPECT_EQ(events[1].id, uint32_t('A'));
    EXPECT_EQ(events[1].type, 1u);
    EXPECT_EQ(events[2].type, 0u);
}

TEST(EventQueue, LargeRangesSortStablyWithoutAllocating)
{
    auto q = std::make_unique<AM_EventQueue>();
    std::mt19937 random(7);
    for (uint32_t i = 0; i < 2000; ++i)
        q->push(AM_MidiEvent(0, i, 0, 0, random() % 100));
    // Time stamps are unsigned: a "negative" one sorts last.
    q->push(AM_MidiEvent(0, 5000, 0, 0, 0xFFFFFFF0u));
    q->swap();
    qxr_test::RenderAllocationCounter allocations;
    {
        AM_STD::AudioThreadScope audio;
        q->sort();
    }
    EXPECT_EQ(allocations.count(), 0u);
    const auto events = readRange(*q);
    for (size_t i = 1; i < events.size(); ++i)
    {
        ASSERT_LE(events[i - 1].timestamp, events[i].timestamp);
        if (events[i - 1].timestamp == events[i].timestamp)
        {
            ASSERT_LT(events[i - 1].id, events[i].id) << "order of equal stamps kept";
        }
    }
    EXPECT_EQ(events.back().id, 5000u);
}

TEST(EventQueue, ProducerNeverWritesIntoTheHalfBeingRead)
{
    auto q = std::make_unique<AM_EventQueue>();
    std::atomic<bool> done{false};
    constexpr uint32_t kEvents = 200000;
    std::thread producer(
        [&]
        {
            for (uint32_t i = 0; i < kEvents;)
                if (q->push(AM_MidiEvent(0, i, 0, 0, 0)))
                    ++i;
            done = true;
        });
    uint32_t expected = 0;
    bool ordered = true;
    while (!done || q->readSize() || expected < kEvents)
    {
        q->swap();
        for (const AM_MidiEvent* e = q->readBegin(); e != q->readEnd(); ++e)
            ordered &= e->id == expected++;
        if (done && q->readSize() == 0 && expected >= kEvents)
            break;
    }
    producer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(expected, kEvents);
}

} // namespace
