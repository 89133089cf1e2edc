// MIDI input of the audio manager: short messages decoded into events, the
// events time-stamped and queued, the fixed controllers, the queue's limits,
// dispatch and carrying over through real renders, the stream form of an
// event, the learn list and the modulation source lookup, and a render path
// that allocates nothing.
#include "ProductRig.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::ProductRig;
using qxr_test::TestProduct;

// The events pushed since the last swap, after a swap.
std::vector<AM_MidiEvent> takeQueued(AM_AudioMan& manager)
{
    // Copies the read half, so later pushes and swaps leave the returned vector alone. Each call
    // also uses up what was queued, which lets a table test run its rows one after another on one
    // manager.
    manager.swapEventQueues();
    return std::vector<AM_MidiEvent>(manager.getEventQueue().readBegin(),
                                     manager.getEventQueue().readEnd());
}

// An expected event without its time stamp, which a test compares separately when it matters.
struct Decoded
{
    uint32_t type;
    uint32_t id;
    float field1;
    float field2;
};

// One row of a decoding table: the message, the value receiveMidiBytes must return for it, and the
// events it must queue, in that order. A return of 0 means the message was not taken, and such
// rows expect no events.
struct DecodeCase
{
    std::vector<uint8_t> bytes;
    int32_t consumed;
    std::vector<Decoded> events;
};

TEST(MidiDecode, ShortMessagesBecomeEvents)
{
    // The low four bits of the status byte become the event's id, so 0x93 gives id 3. A note-on
    // with velocity 0 yields the same event as a note-off. Channel pressure has no note and
    // carries -1 in field1. Bend joins two seven-bit values, low one first, and scales them around
    // 8192: 0x00 0x40 is 64 * 128 = 8192, giving 0, while 0x7F 0x7F is 16383, giving 8191 / 8192.
    const DecodeCase cases[] = {
        // Note off drops its release velocity.
        {{0x80, 60, 64}, 3, {{0, 0, 60, 0.0f}}},
        {{0x93, 60, 100}, 3, {{0, 3, 60, 100.0f}}},
        {{0x90, 60, 0}, 3, {{0, 0, 60, 0.0f}}},
        {{0xA2, 61, 127}, 3, {{4, 2, 61, 1.0f}}},
        {{0xD1, 64}, 2, {{4, 1, -1.0f, 64.0f / 127.0f}}},
        {{0xE0, 0x00, 0x40}, 3, {{2, 0, 0, 0.0f}}},
        {{0xE0, 0x00, 0x00}, 3, {{2, 0, 0, -1.0f}}},
        {{0xE5, 0x7F, 0x7F}, 3, {{2, 5, 0, 8191.0f / 8192.0f}}},
        // System messages, running status and bad data bytes.
        {{0xF8}, 0, {}},
        {{0xF0, 0x7E, 0x00}, 0, {}},
        {{0x3C, 0x40}, 0, {}},
        {{0x90, 0x80, 0x40}, 0, {}},
        {{0x90, 0x3C, 0xFF}, 0, {}},
        {{0xB0, 0x07, 0x90}, 0, {}},
        {{0xC0, 0x85}, 0, {}},
        {{0xD0, 0x80}, 0, {}},
        {{0xE0, 0x00, 0x80}, 0, {}},
    };
    ProductRig rig;
    for (const DecodeCase& c : cases)
    {
        std::vector<uint8_t> bytes = c.bytes;
        // The call takes a pointer without a length, so shorter rows are padded to three bytes to
        // keep any read of a data byte inside the buffer.
        bytes.resize(3, 0);
        // The second argument is the time stamp, which must turn up unchanged in each queued event
        // below.
        EXPECT_EQ(rig.product.receiveMidiBytes(bytes.data(), 7), c.consumed)
            << std::hex << int(c.bytes[0]);
        const auto events = takeQueued(rig.product);
        // Must be an ASSERT: the loop below indexes the expected list by the queued count and
        // would run past its end if the two differed.
        ASSERT_EQ(events.size(), c.events.size()) << std::hex << int(c.bytes[0]);
        for (size_t k = 0; k < events.size(); ++k)
        {
            EXPECT_EQ(events[k].type, c.events[k].type);
            EXPECT_EQ(events[k].id, c.events[k].id);
            EXPECT_EQ(events[k].field1, c.events[k].field1);
            EXPECT_EQ(events[k].field2, c.events[k].field2);
            EXPECT_EQ(events[k].timestamp, 7u);
        }
    }
    // A null pointer is answered with 0, like a message that is not taken.
    EXPECT_EQ(rig.product.receiveMidiBytes(nullptr, 0), 0);
}

TEST(MidiDecode, TheFixedControllers)
{
    // Event order is part of the expectation: a controller with a special role queues its own
    // event first and the ordinary type 1 event second. Type 1 values are scaled by 127, while the
    // pedal (type 8) and the notes-off events (type 6) keep the raw data byte, so 64 with 127
    // stays 127.0 and mode message 126 with 1 stays 1.0.
    const DecodeCase cases[] = {
        // The wheel is also an ordinary controller.
        {{0xB0, 1, 127}, 3, {{3, 0, 1.0f, 1.0f}, {1, 0, 1.0f, 1.0f}}},
        {{0xB2, 64, 127}, 3, {{8, 2, 64.0f, 127.0f}}},
        {{0xB0, 123, 0}, 3, {{6, 0, 123.0f, 0.0f}}},
        // All sound off is an all notes off that fades the voices too; reset
        // all controllers centres the wheels and lifts pressure and pedal.
        {{0xB1, 120, 0}, 3, {{6, 1, 120.0f, 0.0f}}},
        {{0xB0, 121, 0},
         3,
         {{2, 0, 0.0f, 0.0f}, {3, 0, 1.0f, 0.0f}, {4, 0, -1.0f, 0.0f}, {8, 0, 64.0f, 0.0f}}},
        // The omni and mono mode messages end the notes as all notes off.
        {{0xB3, 124, 0}, 3, {{6, 3, 123.0f, 0.0f}}},
        {{0xB0, 125, 0}, 3, {{6, 0, 123.0f, 0.0f}}},
        {{0xB0, 126, 1}, 3, {{6, 0, 123.0f, 1.0f}}},
        {{0xB0, 127, 0}, 3, {{6, 0, 123.0f, 0.0f}}},
        {{0xB0, 7, 127}, 3, {{1, 0, 7.0f, 1.0f}}},
        // Control A defaults to controller 2, Control B to 11.
        {{0xB0, 2, 127}, 3, {{16, 0, 2.0f, 1.0f}, {1, 0, 2.0f, 1.0f}}},
        {{0xB0, 11, 0}, 3, {{17, 0, 11.0f, 0.0f}, {1, 0, 11.0f, 0.0f}}},
        // Bank select changes only the bank.
        {{0xB0, 0, 5}, 3, {}},
    };
    ProductRig rig;
    for (const DecodeCase& c : cases)
    {
        EXPECT_EQ(rig.product.receiveMidiBytes(c.bytes.data(), 0), c.consumed);
        const auto events = takeQueued(rig.product);
        ASSERT_EQ(events.size(), c.events.size()) << int(c.bytes[1]);
        for (size_t k = 0; k < events.size(); ++k)
        {
            EXPECT_EQ(events[k].type, c.events[k].type) << int(c.bytes[1]);
            EXPECT_EQ(events[k].id, c.events[k].id);
            EXPECT_EQ(events[k].field1, c.events[k].field1);
            EXPECT_EQ(events[k].field2, c.events[k].field2);
        }
    }
    // The bank set by the last row is still held here. A row added after it that selects another
    // bank would change this value.
    EXPECT_EQ(rig.product.getMidiBank(), 5);
}

// A product whose program 3 exists.
class ProgramProduct : public TestProduct
{
public:
    bool setMidiProgram(int32_t program, char* nameOut) override
    {
        programs.push_back(program);
        // The base call stands first so that it runs for program 3 as well; with the operands
        // swapped, the short circuit would skip it.
        return TestProduct::setMidiProgram(program, nameOut) || program == 3;
    }
    // Every program asked for, in call order, including those that were refused.
    std::vector<int32_t> programs;
};

// Both messages are consumed whole, two bytes each, whether or not the program exists. The host
// callback depends on setMidiProgram returning true, so program 2 leaves the recorder empty and
// program 3 adds one line. The change takes effect inside the call: nothing is queued for the
// renderer, yet the activity level still goes to 1.
TEST(MidiDecode, AProgramChangeThatSwitchesTellsTheHost)
{
    ProgramProduct product;
    qxr_test::HostCallbackRecorder host;
    host.install(product);
    product.engage();
    const uint8_t missing[] = {0xC0, 2};
    const uint8_t present[] = {0xC0, 3};
    LogCapture log;
    EXPECT_EQ(product.receiveMidiBytes(missing, 0), 2);
    EXPECT_EQ(host.text(), "");
    EXPECT_EQ(product.receiveMidiBytes(present, 0), 2);
    EXPECT_EQ(host.text(), "callback 2 0\n");
    EXPECT_EQ(product.programs, (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(log.contains("AM_AudioMan::setMidiProgram( int inProgram, char* outText )"));
    EXPECT_EQ(product.getMidiActivity(), 1.0f);
    EXPECT_TRUE(takeQueued(product).empty());
}

// ------------------------------------------------------------ events

TEST(MidiEvents, BeforeEngageNotesAreDroppedButTheActivityShows)
{
    TestProduct product;
    EXPECT_EQ(product.getMidiActivity(), 0.0f);
    product.receiveMidiEvent(0, 0, 60.0f, 100.0f, 0);
    EXPECT_EQ(product.getMidiActivity(), 1.0f);
    EXPECT_TRUE(takeQueued(product).empty());
}

TEST(MidiEvents, ReservedTypesAreDroppedSilently)
{
    ProductRig rig;
    LogCapture log;
    // The values sit at the edges of the gaps: 5 lies between 4 and 6, 9 and 15 bound the gap from
    // 8 to 16, and 18 is the first past 17. The -1 covers a negative type, which would become a
    // huge number in the event's unsigned type field.
    for (int32_t type : {5, 9, 15, 18, 100, -1})
        rig.product.receiveMidiEvent(type, 0, 1.0f, 1.0f, 0);
    EXPECT_TRUE(takeQueued(rig.product).empty());
    EXPECT_EQ(rig.product.getMidiActivity(), 0.0f);
    EXPECT_EQ(log.text(), "");
}

TEST(MidiEvents, AParameterChangeIsSetAtOnce)
{
    ProductRig rig;
    const ParamInfo* gain = rig.product.findParameter("Src", "Gain");
    ASSERT_NE(gain, nullptr);
    // For type 7 the id is a parameter ID and field1 the new value. The change bypasses the queue,
    // so the stamp of 10 delays nothing and the value can be read back straight away.
    rig.product.receiveMidiEvent(7, static_cast<int32_t>(gain->ParamID), 42.0f, 0.0f, 10);
    EXPECT_EQ(rig.product.getParaMan()->getParameterValue(gain->ParamID, false), 42.0f);
    EXPECT_TRUE(takeQueued(rig.product).empty());
    EXPECT_EQ(rig.product.getMidiActivity(), 0.0f);
}

// An offset counts from the start of the rendered chunk, not of the whole block. Stamp 200 falls
// in the chunk that starts at sample 192, hence 200 - 192 = 8 for an ordinary host, while under
// AULab the same stamp is played at offset 0.
TEST(MidiEvents, AULabPlaysEveryEventAtTheBlockStart)
{
    ProductRig rig("AULab");
    rig.product.receiveMidiEvent(0, 0, 60.0f, 100.0f, 200);
    rig.render(256);
    ASSERT_EQ(rig.product.source->eventCount, 1u);
    EXPECT_EQ(rig.product.source->events[0].offset, 0);
    // Other hosts keep the stamp.
    ProductRig other("TestHost");
    other.product.receiveMidiEvent(0, 0, 60.0f, 100.0f, 200);
    other.render(256);
    ASSERT_EQ(other.product.source->eventCount, 1u);
    EXPECT_EQ(other.product.source->events[0].offset, 200 - 192);
}

// One half of the queue holds 3072 events. The next push finds no room, so the new event is the
// one lost: it is logged with its fields, and the 3072 already queued all survive.
TEST(MidiEvents, AFullHalfDropsWithItsTwoLines)
{
    ProductRig rig;
    LogCapture log;
    // Note-ons, of which none can give way to another.
    for (int i = 0; i < 3072; ++i)
        rig.product.receiveMidiEvent(0, i % 16, static_cast<float>(i / 16 % 128), 100.0f, i);
    EXPECT_EQ(log.text(), "");
    rig.product.receiveMidiEvent(0, 3, 60.0f, 100.0f, 9);
    EXPECT_TRUE(log.contains("BAD! difference between write and after-write pointer 0\n"));
    EXPECT_TRUE(
        log.contains("AM_MidiEvent( type 0, id 3, field1 60.00, field2 100.00, timestamp 9 ) \n"));
    EXPECT_EQ(takeQueued(rig.product).size(), 3072u);
}

TEST(MidiEvents, LateEventsAreCarriedIntoTheNextBlock)
{
    ProductRig rig;
    // Stamp 100 lies beyond the 96 samples that get rendered, so the event waits and its stamp is
    // moved back by that amount: 100 - 96 = 4 in the next block.
    rig.product.receiveMidiEvent(0, 0, 60.0f, 100.0f, 100);
    // 96 of 100 samples are rendered in chunks.
    EXPECT_EQ(rig.render(100), 96);
    EXPECT_EQ(rig.product.source->eventCount, 0u);
    rig.render(64);
    ASSERT_EQ(rig.product.source->eventCount, 1u);
    EXPECT_EQ(rig.product.source->events[0].offset, 4);
}

TEST(MidiEvents, EqualStampsKeepTheirArrivalOrder)
{
    ProductRig rig;
    // Stamp 10 arrives second and must come out first, while the three events at 20 keep their
    // order 64, 62, 61. Those notes descend, so an ordering that broke ties by ascending note
    // would be noticed.
    rig.product.receiveMidiEvent(0, 0, 64.0f, 100.0f, 20);
    rig.product.receiveMidiEvent(0, 0, 60.0f, 100.0f, 10);
    rig.product.receiveMidiEvent(0, 0, 62.0f, 100.0f, 20);
    rig.product.receiveMidiEvent(0, 0, 61.0f, 100.0f, 20);
    rig.render(64);
    const auto& events = rig.product.source->events;
    ASSERT_EQ(rig.product.source->eventCount, 4u);
    EXPECT_EQ(events[0].field1, 60.0f);
    EXPECT_EQ(events[1].field1, 64.0f);
    EXPECT_EQ(events[2].field1, 62.0f);
    EXPECT_EQ(events[3].field1, 61.0f);
}

TEST(MidiEvents, RenderingDecaysTheActivityLevel)
{
    ProductRig rig;
    rig.product.receiveMidiEvent(0, 0, 60.0f, 100.0f, 0);
    rig.render(64);
    // The event sets the level to 1, and each of these renders multiplies it by 0.97.
    EXPECT_FLOAT_EQ(rig.product.getMidiActivity(), 0.97f);
    rig.render(64);
    EXPECT_FLOAT_EQ(rig.product.getMidiActivity(), 0.97f * 0.97f);
    // The core module's meter shows the same value.
    EXPECT_EQ(rig.product.getMeterValue(AM_OwnerMeter::MidiActivity)[0],
              rig.product.getMidiActivity());
}

TEST(MidiEvents, TheRenderPathAndMidiInputAllocateNothing)
{
    ProductRig rig;
    // A first render before counting starts keeps one-time set-up out of the result.
    rig.render(64);
    const uint8_t note[] = {0x90, 60, 100};
    const uint8_t bend[] = {0xE0, 0x10, 0x50};
    const uint8_t wheel[] = {0xB0, 1, 64};
    qxr_test::RenderAllocationCounter allocations;
    {
        AM_STD::AudioThreadScope audioThread;
        // The sizes mix tiny, uneven and large blocks. Stamps 40 and 90 lie past the end of the
        // shortest ones, and the last event is stamped n, just past its own block, so carrying
        // events over is exercised too.
        for (uint32_t n : {64u, 100u, 17u, 1u, 512u, 4096u})
        {
            rig.product.receiveMidiBytes(note, 3);
            rig.product.receiveMidiBytes(bend, 40);
            rig.product.receiveMidiBytes(wheel, 90);
            rig.product.receiveMidiEvent(0, 0, 60.0f, 0.0f, static_cast<int32_t>(n));
            rig.render(n);
        }
    }
    EXPECT_EQ(allocations.count(), 0u);
    // Guards against a hollow pass: the count of zero means little unless events really reached
    // the source.
    EXPECT_GT(rig.product.source->eventCount, 0u);
}

// ------------------------------------------------------ stream form

TEST(MidiEventStream, TwentyFourBytesAfterTheTag)
{
    // The 24 bytes include the tag. They are six little-endian words of four bytes: the tag 999
    // (0x03E7), type, id, field1, field2 and the time stamp, so -1.0f appears as 00 00 80 BF and
    // 123 as 7B 00 00 00.
    const AM_MidiEvent event(4, 2, -1.0f, 0.5f, 123);
    EXPECT_EQ(event.getSerializedSize(), 24u);
    AM_ByteStream stream;
    event.write(stream);
    const std::vector<uint8_t> expected = {
        0xE7, 0x03, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x00, 0x3F, 0x7B, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(stream.data(), expected);
    AM_MidiEvent back;
    EXPECT_TRUE(back.read(stream));
    EXPECT_EQ(back.type, 4u);
    EXPECT_EQ(back.id, 2u);
    EXPECT_EQ(back.field1, -1.0f);
    EXPECT_EQ(back.field2, 0.5f);
    EXPECT_EQ(back.timestamp, 123u);
}

TEST(MidiEventStream, AnotherTagOrAShortStreamLeavesTheEvent)
{
    // Its fields are non-zero where the streams below hold zeros, so a field overwritten by a
    // failed read would show.
    const AM_MidiEvent original(1, 9, 3.0f, 0.25f, 77);
    {
        AM_ByteStream stream;
        AM_MidiEvent(0, 0, 0, 0, 0).write(stream);
        std::vector<uint8_t> bytes = stream.data();
        bytes[0] = 0xE6; // 998
        AM_ByteStream other(bytes);
        AM_MidiEvent event = original;
        EXPECT_FALSE(event.read(other));
        // A wrong tag is still consumed: the read position ends after its four bytes, with the
        // rest unread.
        EXPECT_EQ(other.readPosition(), 4u);
        EXPECT_EQ(event.timestamp, 77u);
        EXPECT_EQ(event.id, 9u);
    }
    {
        AM_ByteStream stream;
        AM_MidiEvent(0, 0, 0, 0, 0).write(stream);
        std::vector<uint8_t> bytes = stream.data();
        // 22 of 24 bytes leave the tag and the first four fields whole and cut only the time
        // stamp. Even so type and field1 must keep their old values, so a reader may not store
        // fields into the event before the whole record has been read.
        bytes.resize(22);
        AM_ByteStream shortStream(bytes);
        AM_MidiEvent event = original;
        EXPECT_FALSE(event.read(shortStream));
        EXPECT_EQ(event.type, 1u);
        EXPECT_EQ(event.field1, 3.0f);
    }
    AM_ByteStream empty;
    AM_MidiEvent event = original;
    EXPECT_FALSE(event.read(empty));
    EXPECT_EQ(event.field2, 0.25f);
}

// ------------------------------------------- learn list, mod sources

TEST(MidiLearnList, OneIdOrUpToEight)
{
    AM_AudioMan manager(nullptr, 2);
    manager.learnParameter(5);
    ASSERT_EQ(manager.getLearnCount(), 1);
    EXPECT_EQ(manager.getLearnID(0), 5);
    // After 5 there is room for seven more, so 10 to 16 are taken and 17 to 19 are ignored without
    // disturbing the list; the last slot, index 7, therefore holds 16.
    for (int32_t id = 10; id < 20; ++id)
        manager.addLearnParameter(id);
    EXPECT_EQ(manager.getLearnCount(), 8);
    EXPECT_EQ(manager.getLearnID(7), 16);
    manager.addLearnParameter(-3);
    EXPECT_EQ(manager.getLearnCount(), 8);
    manager.cancelMidiLearn();
    EXPECT_EQ(manager.getLearnCount(), 0);
    // On the full list above, a negative id would be turned away for lack of room anyway. Only on
    // the emptied list does this show that negative ids themselves are refused.
    manager.addLearnParameter(-1);
    EXPECT_EQ(manager.getLearnCount(), 0);
}

TEST(ModSources, FoundByNameOrByTheirOtherName)
{
    LogCapture log;
    AM_AudioMan idle(nullptr, 2);
    // 0 is the answer for "not found", both before engage, where a line is logged as well, and for
    // an unknown name afterwards. Real sources are therefore numbered above 0.
    EXPECT_EQ(idle.findModSource("PitchW"), 0);
    EXPECT_TRUE(log.contains("can't not find modSource PitchW yet"));

    ProductRig rig;
    const int32_t pitch = rig.product.findModSource("PitchW");
    EXPECT_GT(pitch, 0);
    EXPECT_EQ(rig.product.findModSource("NoSuchSource"), 0);

    TestProduct product;
    // The callback has to be in place before engage(), since the lookups that follow need the
    // module it adds.
    product.onCreateModules = [](TestProduct& p)
    {
        qxr_test::ModuleShape shape;
        shape.modOutputs = 1;
        // The text before the colon and the text after it are two names for one source, so both
        // lookups must return the same number.
        p.addToMainLoop(new qxr_test::TestModule(&p, "Env1: ADSR1", shape));
    };
    product.engage();
    const int32_t adsr = product.findModSource("ADSR1");
    EXPECT_GT(adsr, 0);
    EXPECT_EQ(product.findModSource("Env1"), adsr);
}

} // namespace
