// The MIDI module chain: the dispatcher by event type, pass-through to the
// next module, the null module at the end, and the control-change record
// with its conversion and stream form.
#include "ObjectLibrary/MidiModules/MM_MidiModule.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;

// A module that records every call that reaches it and passes it on.
class RecordingModule : public MM_MidiModule
{
public:
    // Records before forwarding, and the base call is what carries the note to the next module:
    // without it the second recorder in a chain would stay empty. Velocity is cut to a whole
    // number in the text.
    void noteEvent(MM_Note note) override
    {
        calls.push_back("note " + std::to_string(note.channel) + " " + std::to_string(note.key) +
                        " " + std::to_string(static_cast<int>(note.velocity)));
        MM_MidiModule::noteEvent(note);
    }
    void controlEvent(ControlEvent event) override
    {
        calls.push_back("control " + std::to_string(event.channel) + " " +
                        std::to_string(event.controller));
        // The value is kept as a float beside the text, so the strings in the case table show only
        // channel and controller.
        values.push_back(event.value);
        MM_MidiModule::controlEvent(event);
    }
    void allNotesOff() override
    {
        calls.push_back("all notes off");
        MM_MidiModule::allNotesOff();
    }
    void sustainEvent(float value) override
    {
        calls.push_back("sustain " + std::to_string(static_cast<int>(value)));
        MM_MidiModule::sustainEvent(value);
    }
    void valuePairEvent(float first, float second) override
    {
        calls.push_back("pair " + std::to_string(static_cast<int>(first)) + " " +
                        std::to_string(static_cast<int>(second)));
        MM_MidiModule::valuePairEvent(first, second);
    }
    void valueIndexEvent(float value, int32_t index) override
    {
        calls.push_back("index " + std::to_string(static_cast<int>(value)) + " " +
                        std::to_string(index));
        MM_MidiModule::valueIndexEvent(value, index);
    }
    // Only this one of the two extra events is recorded; extraEventB keeps the base behaviour and
    // leaves no entry.
    void extraEventA(int32_t value, void* data) override
    {
        calls.push_back("extraA " + std::to_string(value));
        MM_MidiModule::extraEventA(value, data);
    }

    std::vector<std::string> calls;
    std::vector<float> values;
};

// The default channel 3 is the first number in the "note 3 ..." and "control 3 ..." texts expected
// below.
AM_MidiEvent event(uint32_t type, float field1, float field2, uint32_t channel = 3)
{
    return AM_MidiEvent(type, channel, field1, field2, 0);
}

TEST(MidiModuleChain, EachTypeReachesItsOperationOrThePassOn)
{
    struct Case
    {
        uint32_t type;
        float field1;
        float field2;
        // What handleEvent returns on the first module. It is false for type 6 even though that
        // event does reach the modules.
        bool result;
        std::vector<std::string> first;  // calls on the first module
        std::vector<std::string> second; // calls on the second module
    };
    // Fractions are dropped: key 60.9 is recorded as 60 and index 9.7 as 9. Keys of 127.5 and NAN
    // give no call at all yet still return true, while -1 goes through. Type 4 adds its key to
    // 1100, so 60 gives controller 1160 and -1 gives 1099. Bend is controller -1 whatever field1
    // holds.
    const Case cases[] = {
        {0, 60.0f, 100.0f, true, {"note 3 60 100"}, {"note 3 60 100"}},
        {0, 60.9f, 0.0f, true, {"note 3 60 0"}, {"note 3 60 0"}},
        {0, 127.5f, 100.0f, true, {}, {}},
        {0, NAN, 100.0f, true, {}, {}},
        {0, -1.0f, 90.0f, true, {"note 3 -1 90"}, {"note 3 -1 90"}},
        {1, 7.0f, 0.5f, true, {"control 3 7"}, {"control 3 7"}},
        {2, 0.0f, -0.25f, true, {"control 3 -1"}, {"control 3 -1"}},
        {3, 1.0f, 1.0f, true, {"control 3 1"}, {"control 3 1"}},
        {4, 60.0f, 0.5f, true, {"control 3 1160"}, {"control 3 1160"}},
        {4, -1.0f, 0.5f, true, {"control 3 1099"}, {"control 3 1099"}},
        // All notes off reaches each module twice: passed on as a call and
        // as the event itself.
        {6, 123.0f, 0.0f, false, {"all notes off"}, {"all notes off", "all notes off"}},
        {8, 64.0f, 127.0f, true, {"sustain 127"}, {"sustain 127"}},
        {11, 2.0f, 3.0f, true, {"pair 2 3"}, {"pair 2 3"}},
        {12, 5.0f, 9.7f, true, {"index 5 9"}, {"index 5 9"}},
        {5, 1.0f, 1.0f, false, {}, {}},
        {7, 1.0f, 1.0f, false, {}, {}},
        {9, 1.0f, 1.0f, false, {}, {}},
        {10, 1.0f, 1.0f, false, {}, {}},
        {13, 1.0f, 1.0f, false, {}, {}},
        {0xFFFFFFFFu, 1.0f, 1.0f, false, {}, {}},
    };
    for (const Case& c : cases)
    {
        // Fresh recorders for each case, so the lists hold only the calls of one event.
        RecordingModule first;
        RecordingModule second;
        first.setNext(&second);
        EXPECT_EQ(first.handleEvent(event(c.type, c.field1, c.field2)), c.result) << c.type;
        EXPECT_EQ(first.calls, c.first) << c.type << " " << c.field1;
        EXPECT_EQ(second.calls, c.second) << c.type << " " << c.field1;
        // A module that was never given a successor points at the shared null module, not at
        // nullptr.
        EXPECT_EQ(second.getNext(), &MM_Null::shared());
    }
}

TEST(MidiModuleChain, ANegativeKeyIsLoggedAndPassedOn)
{
    LogCapture log;
    RecordingModule module;
    EXPECT_TRUE(module.handleEvent(event(0, -1.0f, 90.0f)));
    EXPECT_TRUE(log.contains("key -1 not in range 0-127"));
    // Compared before the second event, which adds another entry to the same list.
    EXPECT_EQ(module.calls, std::vector<std::string>{"note 3 -1 90"});
    // A key far below the range is held in range, not converted past it.
    EXPECT_TRUE(module.handleEvent(event(0, -1e20f, 90.0f)));
    // -1e20 has no int32_t equivalent, and converting such a float directly is undefined in C++;
    // the key logged is the lowest int32_t.
    EXPECT_TRUE(log.contains("key -2147483648 not in range 0-127"));
}

TEST(MidiModuleChain, TheNullModuleEndsEveryChain)
{
    MM_Null& null = MM_Null::shared();
    // The null module is its own successor, so a walk along a chain must stop at this object and
    // not wait for nullptr.
    EXPECT_EQ(null.getNext(), &null);
    EXPECT_FALSE(null.handleEvent(event(0, 60.0f, 100.0f)));
    EXPECT_FALSE(null.handleEvent(event(6, 123.0f, 0.0f)));
    RecordingModule module;
    EXPECT_EQ(module.getNext(), &null);
    module.extraEventA(4, nullptr);
    module.extraEventB(5, nullptr);
    EXPECT_EQ(module.calls, std::vector<std::string>{"extraA 4"});

    LogCapture log;
    RecordingModule other;
    // The assertion arrives as a thrown const char*, hence the catch type. ADD_FAILURE records a
    // failure without leaving the test, so the checks after the catch still run.
    try
    {
        null.setNext(&other);
        ADD_FAILURE() << "setNext on the null module must raise the assertion";
    }
    catch (const char* text)
    {
        EXPECT_NE(std::string(text).find("Can't setNext on null object!"), std::string::npos);
    }
    EXPECT_TRUE(log.contains("Assert failed at "));
    // The null module is shared by all chains, and a successor stored here would outlive the local
    // recorder it points to.
    EXPECT_EQ(null.getNext(), &null);
}

TEST(ControlEvents, FromTheEnginesEvents)
{
    const ControlEvent bend = ControlEvent::fromMidiEvent(event(2, 0.0f, -0.5f, 4));
    EXPECT_EQ(bend.channel, 4);
    EXPECT_EQ(bend.controller, -1);
    EXPECT_EQ(bend.value, -0.5f);
    EXPECT_EQ(bend.secondValue, 0.0f);
    // Truncated, not rounded: 74.6 gives controller 74.
    EXPECT_EQ(ControlEvent::fromMidiEvent(event(1, 74.6f, 0.5f)).controller, 74);

    LogCapture log;
    const ControlEvent bad = ControlEvent::fromMidiEvent(event(8, 64.0f, 127.0f));
    EXPECT_TRUE(log.contains("ControlEvent fromMidiEvent(AM_MidiEvent e) bad type: 8"));
    // An event type with no control form still yields an object, marked by channel -99 and with
    // its controller and value at zero.
    EXPECT_EQ(bad.channel, -99);
    EXPECT_EQ(bad.controller, 0);
    EXPECT_EQ(bad.value, 0.0f);
}

TEST(ControlEvents, TheStreamFormWithAndWithoutItsTag)
{
    const ControlEvent original(5, 74, 0.75f, 0.25f);
    // Tag, controller and value take four bytes each; the tag 864 comes first, low byte first, as
    // 96 and then 3.
    EXPECT_EQ(original.getSerializedSize(), 12u);
    AM_ByteStream stream;
    original.write(stream);
    ASSERT_EQ(stream.size(), 12u);
    EXPECT_EQ(stream.data()[0], 864 & 0xFF);
    EXPECT_EQ(stream.data()[1], 864 >> 8);

    // Starts with a channel and second value unlike the original's, so that fields left alone by
    // read can be told from restored ones.
    ControlEvent back(9, 0, 0.0f, 0.5f);
    EXPECT_TRUE(back.read(stream));
    EXPECT_EQ(back.controller, 74);
    EXPECT_EQ(back.value, 0.75f);
    // The channel and the second value are not part of the stream.
    EXPECT_EQ(back.channel, 9);
    EXPECT_EQ(back.secondValue, 0.5f);

    // With no 864 in front, the first word is taken as the controller itself.
    AM_ByteStream untagged;
    untagged.writeWord(74);
    untagged.writeFloat(0.75f);
    ControlEvent plain;
    EXPECT_TRUE(plain.read(untagged));
    EXPECT_EQ(plain.controller, 74);
    EXPECT_EQ(plain.value, 0.75f);

    // Tag and controller are present but the value is missing. The read fails and the controller
    // stays 2 rather than 74, so a partial record changes neither field.
    AM_ByteStream cut;
    cut.writeWord(864);
    cut.writeWord(74);
    ControlEvent kept(1, 2, 3.0f, 4.0f);
    EXPECT_FALSE(kept.read(cut));
    EXPECT_EQ(kept.controller, 2);
    EXPECT_EQ(kept.value, 3.0f);
}

} // namespace
