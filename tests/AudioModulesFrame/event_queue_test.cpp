// The event queue: capacity, overflow, swap, stable sort, and pushes racing
// the render thread's swaps.
#include "AudioModulesFrame/framework/AM_EventQueue.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_MidiEventTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <utility>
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

// A half full of controller moves (two controllers on channel 0, pressure
// on channel 1) and a note on channel 0 in the middle: the moves that a
// later move of their controller replaces make room; the last value of each
// controller, and the values each had at the note, still arrive in order.
TEST(EventQueue, AFullHalfCoalescesReplacedMovesAndKeepsWhatTheyEndAt)
{
    auto q = std::make_unique<AM_EventQueue>();
    using namespace AM_MidiEventType;
    const uint32_t half = AM_EventQueue::kCapacity / 2;
    qxr_test::RenderAllocationCounter allocations;
    {
        AM_STD::AudioThreadScope audio;
        for (uint32_t i = 0; i < AM_EventQueue::kCapacity; ++i)
        {
            const auto value = static_cast<float>(i % 128) / 127.0f;
            const AM_MidiEvent move =
                i % 3 == 2 ? AM_MidiEvent(kAftertouch, 1, -1.0f, value, i)
                           : AM_MidiEvent(kController, 0, i % 3 == 0 ? 74.0f : 1.0f, value, i);
            ASSERT_TRUE(q->push(i == half ? AM_MidiEvent(kNote, 0, 60.0f, 100.0f, i) : move));
        }
        EXPECT_TRUE(q->push(AM_MidiEvent(kController, 0, 74.0f, 0.5f, 5000)));
        EXPECT_TRUE(q->push(AM_MidiEvent(kNote, 0, 60.0f, 0.0f, 5001)));
    }
    EXPECT_EQ(allocations.count(), 0u);
    q->swap();
    const auto events = readRange(*q);
    ASSERT_LT(events.size(), 16u);
    std::vector<std::pair<uint32_t, uint32_t>> got; // time, type
    for (const AM_MidiEvent& e : events)
        got.emplace_back(e.timestamp, e.type);
    // The note keeps the two controllers of its channel as they were before
    // it; channel 1's pressure is not the note's. The moves pushed after
    // the half was won back are not coalesced with the ones before.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {half - 3, kController}, {half - 2, kController}, {half, kNote},       {3069, kController},
        {3070, kController},     {3071, kAftertouch},     {5000, kController}, {5001, kNote}};
    EXPECT_EQ(got, expected);
}

// A half full of notes has no moves to give up: it takes no more note-ons,
// and each note-off, all notes off or pedal takes the place of the latest
// note-on, until there are none; the front that keepFront holds stays.
TEST(EventQueue, AFullHalfOfNotesTakesEndingsInThePlaceOfTheLatestNoteOns)
{
    auto q = std::make_unique<AM_EventQueue>();
    using namespace AM_MidiEventType;
    const uint32_t kept = 4;
    for (uint32_t i = 0; i < kept; ++i)
        ASSERT_TRUE(q->push(AM_MidiEvent(kNote, 0, static_cast<float>(i), 100.0f, 0)));
    q->keepFront();
    for (uint32_t i = kept; i < AM_EventQueue::kCapacity; ++i)
        ASSERT_TRUE(q->push(AM_MidiEvent(kNote, 1, static_cast<float>(i % 128), 100.0f, i)));
    EXPECT_FALSE(q->push(AM_MidiEvent(kNote, 2, 60.0f, 100.0f, 9000)));
    EXPECT_TRUE(q->push(AM_MidiEvent(kNote, 1, 7.0f, 0.0f, 9001)));
    EXPECT_TRUE(q->push(AM_MidiEvent(kAllNotesOff, 3, 123.0f, 0.0f, 9002)));
    EXPECT_TRUE(q->push(AM_MidiEvent(kSustain, 3, 64.0f, 0.0f, 9003)));
    // Until no note-on outside the front is left.
    uint32_t endings = 3;
    while (q->push(AM_MidiEvent(kNote, 2, 1.0f, 0.0f, 10000 + endings)))
        ++endings;
    EXPECT_EQ(endings, AM_EventQueue::kCapacity - kept);
    q->swap();
    const auto events = readRange(*q);
    ASSERT_EQ(events.size(), AM_EventQueue::kCapacity);
    for (uint32_t i = 0; i < kept; ++i)
        EXPECT_EQ(events[i].field2, 100.0f) << "kept front " << i;
    EXPECT_EQ(events[kept].timestamp, 9001u);
    EXPECT_EQ(events[kept + 1].type, static_cast<uint32_t>(kAllNotesOff));
    EXPECT_EQ(events[kept + 2].type, static_cast<uint32_t>(kSustain));
    // The next half takes every kind again.
    EXPECT_TRUE(q->push(AM_MidiEvent(kNote, 2, 60.0f, 100.0f, 0)));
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
