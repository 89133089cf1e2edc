// Parameter ports over the product's engine: the skew conversion, binding
// and its refusals, the eight connections of a parameter, both directions of
// value flow, rebases, listener links and the provider's guards.
#include "AM_View/EditorRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{

using qxr_test::EditorRig;
using qxr_test::LogCapture;
using qxr_test::TestKnob;

// Fixture of the port tests. A test makes its knobs in the root pane with knobIn(), binds their
// ports to parameter descriptors, then drives values from one side (a knob's edit, the view, the
// host) and checks what the knobs, the engine, the host recorder and the provider's connection
// table hold afterwards.
class Ports : public EditorRig
{
protected:
    void SetUp() override
    {
        // The base prepares the rig before open() works on it, and rootPane() is asked for last,
        // once the editor is open.
        EditorRig::SetUp();
        open();
        pane = &rootPane();
    }
    // A descriptor of the editor's own for conversions: the number of an
    // existing float parameter with the given range, skew and type.
    ParamInfo shaped(float minimum, float maximum, float skew, uint32_t type)
    {
        // A copy, so the changed range, skew and type never reach the provider's own descriptor.
        // The copy keeps the ParamID of a real parameter, which lets it be bound like the
        // original.
        ParamInfo info = *descriptor("VCC", "Porta");
        info.minValue = minimum;
        info.maxValue = maximum;
        info.skew = skew;
        info.type = type;
        return info;
    }
    // Borrowed from the rig, never deleted here. googletest builds a new fixture object for a
    // test, so the pointer is set again by SetUp().
    qxr_test::TestPane* pane = nullptr;
};

// The expected numbers fit a skew that names where the middle of the range lands: with 0.25 on
// 0..100, 50 goes to 25, and direction 1 takes 25 back to 50. A skew of 0.5 is linear. A negative
// skew shapes both halves outward from the centre: on -1..1, 0 stays 0 and 0.5 becomes 0.25.
TEST_F(Ports, ConvertValueShapesBySkewAndRoundsToHundredths)
{
    struct Case
    {
        float minimum, maximum, skew;
        // Type 1 rounds to hundredths, halves away from zero (-0.125 gives -0.13); type 0 rounds
        // to whole numbers (2.5 gives 3, 2.49 gives 2).
        uint32_t type;
        int32_t direction;
        float in, out;
    };
    // Inputs outside the range are clamped first or last with the same result: 7 on 0..1 gives 1,
    // -3 gives 0. The range 5..5 has no width to divide by and must still answer 5.
    const Case cases[] = {
        {0, 1, 0.5f, 1, 0, 0.123f, 0.12f},
        {-1, 1, 0.5f, 1, 0, -0.125f, -0.13f},
        {0, 100, 0.25f, 1, 0, 50, 25},
        {0, 100, 0.25f, 1, 1, 25, 50},
        {-1, 1, -0.25f, 1, 0, 0, 0},
        {-1, 1, -0.25f, 1, 0, 0.5f, 0.25f},
        {0, 10, 0.5f, 0, 0, 2.5f, 3},
        {0, 10, 0.5f, 0, 0, 2.49f, 2},
        {0, 1, 0.5f, 1, 0, 7.0f, 1.0f},
        {0, 1, 0.5f, 1, 0, -3.0f, 0.0f},
        {5, 5, 0.5f, 1, 0, 9.0f, 5.0f},
        // Skews without a shaping are taken as linear: no inf or NaN.
        {0, 1, 0.0f, 1, 0, 0.3f, 0.3f},
        {0, 1, 1.0f, 1, 1, 0.3f, 0.3f},
        {0, 1, -1.0f, 1, 0, 0.7f, 0.7f},
        {0, 1, NAN, 1, 0, 0.4f, 0.4f},
    };
    TestKnob& knob = knobIn(*pane);
    for (const Case& c : cases)
    {
        ParamInfo info = shaped(c.minimum, c.maximum, c.skew, c.type);
        // The port keeps the pointer it is given, not a copy, so info has to outlive the binding.
        knob.connectParameterPort(0, &info);
        const float got = knob.convertValue(0, c.direction, c.in);
        EXPECT_TRUE(std::isfinite(got));
        EXPECT_NEAR(got, c.out, 1e-5f) << "skew " << c.skew << " in " << c.in;
        // Unbinds before info goes out of scope at the end of this round; otherwise the next round
        // would start with a port pointing at a dead descriptor.
        knob.connectParameterPort(0, nullptr);
    }
    // Without a descriptor there is neither range nor rounding: the third decimal survives, where
    // a bound type 1 port would give 0.78.
    EXPECT_FLOAT_EQ(knob.convertValue(0, 0, 0.777f), 0.777f) << "unbound: unchanged";
}

// The refusal has to come before the old binding is released, or the knob would end up with no
// parameter at all. Both sides are checked: the knob's own descriptor and the provider's table.
TEST_F(Ports, AWrongTypeIsRefusedAndTheOldBindingStays)
{
    TestKnob& knob = knobIn(*pane);
    ParamInfo* glide = descriptor("VCC", "Porta");
    knob.connectParameterPort(0, glide);
    // A copy again: setting the type on glide itself would change the parameter that is already
    // bound.
    ParamInfo meter = *glide;
    meter.type = 3;
    LogCapture log;
    knob.connectParameterPort(0, &meter);
    const std::string printed = log.text();
    // Compares the whole text, so any further line printed during the refused call fails the test
    // too. The 0 is the port index.
    EXPECT_EQ(printed, std::string("trying to connect wrong parameter type! ") + knob.getName() +
                           " 0 " + glide->longName + "\n");
    EXPECT_EQ(knob.getParamInfo(0), glide);
    EXPECT_EQ(provider().getConnections(id("VCC", "Porta"))[0], knob.getPort(0));
}

// Port 1 alone is enough to set the caption, so the rule does not depend on port 0. Once a port
// has named the knob, binding another parameter to a second port leaves the caption as it was.
TEST_F(Ports, TheCaptionFollowsTheFirstBoundPort)
{
    TestKnob& first = knobIn(*pane);
    first.connectParameterPort(1, descriptor("VCC", "Porta"));
    EXPECT_EQ(first.caption, descriptor("VCC", "Porta")->longName);

    TestKnob& second = knobIn(*pane);
    second.connectParameterPort(0, descriptor("VCC", "Porta"));
    second.connectParameterPort(1, descriptor("ENV1", "Atk"));
    EXPECT_EQ(second.caption, descriptor("VCC", "Porta")->longName);
}

// A parameter has eight connection slots. Knobs 0 to 7 fill them and knob 8 gets two log lines,
// one from the provider and one from the control. Its descriptor stays set although the provider
// does not list it, so it can name its parameter but misses value changes.
TEST_F(Ports, ANinthPortFailsAndTheEightOthersKeepReceiving)
{
    const int32_t glide = id("VCC", "Porta");
    std::vector<TestKnob*> knobs;
    // Opened before the loop because the refusal is printed while the ninth knob is being bound.
    LogCapture log;
    for (int i = 0; i < 9; ++i)
    {
        knobs.push_back(&knobIn(*pane));
        knobs.back()->connectParameterPort(0, descriptor("VCC", "Porta"));
    }
    const std::string text = log.text();
    EXPECT_NE(text.find("Error: AM_View_Interface::connect, no empty slot found to connect "
                        "parameter. param: Glide"),
              std::string::npos);
    EXPECT_NE(text.find("Error: AM_ViewControl::connectParameterPort failed to connect the "
                        "parameter, will simply return. param: Glide"),
              std::string::npos);
    EXPECT_EQ(knobs[8]->getParamInfo(0), descriptor("VCC", "Porta")) << "kept unregistered";

    const float value = 0.25f;
    provider().extern_setParameter(glide, &value, false);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(knobs[static_cast<size_t>(i)]->getValue(0), 0.25f) << i;
    // Still the starting 0: values travel through the slots, and this knob has none.
    EXPECT_FLOAT_EQ(knobs[8]->getValue(0), 0.0f);
}

// A port refused for want of a slot says so, and takes the first slot of
// its parameter that frees (a control deleted, a port moved to another
// parameter), the longest waiting first, showing the value from then on.
TEST_F(Ports, APortRefusedASlotWaitsAndTakesTheNextFreedOne)
{
    const int32_t glide = id("VCC", "Porta");
    std::vector<TestKnob*> knobs;
    for (int i = 0; i < 10; ++i)
    {
        knobs.push_back(&knobIn(*pane));
        knobs.back()->connectParameterPort(0, descriptor("VCC", "Porta"));
    }
    // isPortConnected() tells whether the provider lists the port, not whether the port has a
    // descriptor: knobs 8 and 9 are bound to Glide as well, yet answer false.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(knobs[static_cast<size_t>(i)]->isPortConnected(0), i < 8) << i;
    EXPECT_FALSE(knobs[0]->isPortConnected(1)) << "unbound";

    // An edit on a listed knob: the engine plays it, the waiting knobs miss it.
    const float first = 0.25f;
    provider().view_setParameter(glide, &first);
    EXPECT_FLOAT_EQ(knobs[8]->getValue(0), 0.0f);
    // Started only now, so the refusals logged while the ten knobs were bound are not in it and
    // the text comes from the deletion below.
    LogCapture log;
    knobs[3]->unlink();
    // Frees the slot with index 3. Knob 8 was refused before knob 9, so it is served first. The
    // pointer knobs[3] is dead from here on and is not used again.
    delete knobs[3];
    EXPECT_NE(log.text().find("a freed slot now connects parameter. param: Glide"),
              std::string::npos);
    EXPECT_TRUE(knobs[8]->isPortConnected(0)) << "the longest waiting";
    EXPECT_FALSE(knobs[9]->isPortConnected(0));
    // Taking a slot also fetches the current value; without that the knob would show 0 until the
    // next change.
    EXPECT_FLOAT_EQ(knobs[8]->getValue(0), 0.25f) << "shows the value it missed";

    // Moving a port to another parameter frees its Glide slot just as a deletion does, and knob 9,
    // the last one waiting, gets it.
    knobs[0]->connectParameterPort(0, descriptor("ENV1", "Atk"));
    EXPECT_TRUE(knobs[9]->isPortConnected(0));
    EXPECT_TRUE(knobs[0]->isPortConnected(0));

    const float second = 0.5f;
    provider().view_setParameter(glide, &second);
    // Leaves out 0, which now belongs to Atk, and 3, which is deleted. The other eight hold the
    // eight slots, the two latecomers among them.
    for (const int i : {1, 2, 4, 5, 6, 7, 8, 9})
        EXPECT_FLOAT_EQ(knobs[static_cast<size_t>(i)]->getValue(0), 0.5f) << i;

    // Binding the same parameter again keeps the slot; a port that waited
    // and was unbound meanwhile takes none.
    knobs[9]->connectParameterPort(0, descriptor("VCC", "Porta"));
    EXPECT_TRUE(knobs[9]->isPortConnected(0));
    // The slots are full again, so this port is refused and waits. Unbinding it has to take it out
    // of the queue, or the next freed slot would go to a port without a parameter.
    TestKnob& late = knobIn(*pane);
    late.connectParameterPort(0, descriptor("VCC", "Porta"));
    late.connectParameterPort(0, nullptr);
    knobs[1]->unlink();
    delete knobs[1];
    EXPECT_FALSE(late.isPortConnected(0));
    // Knob 1 sat in slot 1. A freed slot becomes null in place and the later entries do not move
    // up.
    EXPECT_EQ(provider().getConnections(glide)[1], nullptr) << "left free";
}

// Traces one edit: 42.004 is rounded to 42.00, stored in the engine, sent to the host as 0.42 of
// the range, and handed to the ports bound to the parameter, including the one that made the edit.
TEST_F(Ports, AnEditReachesTheEngineTheHostAndEveryPort)
{
    TestKnob& editing = knobIn(*pane);
    TestKnob& other = knobIn(*pane);
    const int32_t glide = id("VCC", "Porta");
    editing.connectParameterPort(0, descriptor("VCC", "Porta"));
    other.connectParameterPort(0, descriptor("VCC", "Porta"));
    // Drops whatever the rig has recorded so far, so that the count of three below is this edit
    // alone.
    host.calls.clear();
    const float value = 42.004f;
    editing.changeParameterValue(0, &value);
    EXPECT_FLOAT_EQ(engine->getParameterValue(glide, false), 42.0f);
    ASSERT_EQ(host.count("performEdit"), 1u);
    // Sent outside any gesture, the value goes inside one of its own.
    const std::string published = std::to_string(engine->getPublishedIndex(glide));
    // Stops the test here if the count is wrong; the lines below index into the vector.
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0], "beginEdit " + published);
    EXPECT_EQ(host.calls[1], "performEdit " + published + " " + std::to_string(0.42));
    EXPECT_EQ(host.calls[2], "endEdit " + published);
    EXPECT_FLOAT_EQ(other.getValue(0), 42.0f);
    // The editing knob reads back the rounded value, not the 42.004 it sent.
    EXPECT_FLOAT_EQ(editing.getValue(0), 42.0f);
    EXPECT_STREQ(viewMan().getValueHint(0)->longName, "Glide");
    EXPECT_EQ(viewMan().getValueHint(0)->shown, 1);
}

// The host records the edit's normalised value in double precision, as it
// holds it: 15 of 0..100 is 0.15, which it plays back as 15, not the
// single-precision 0.150000006 that came back as 15.000001.
TEST_F(Ports, AnEditReachesTheHostAsTheNormalisedValueThatPlaysBackAsIt)
{
    TestKnob& editing = knobIn(*pane);
    ParamInfo* info = descriptor("ENV1", "Rel");
    ASSERT_NE(info, nullptr);
    // The division by 100 below is only the right normalisation while the range is 0..100, so the
    // test stops if the parameter's range ever differs.
    ASSERT_EQ(info->minValue, 0.0f);
    ASSERT_EQ(info->maxValue, 100.0f);
    editing.connectParameterPort(0, info);
    for (const float value : {15.0f, 30.0f, 70.0f})
    {
        host.performed.clear();
        editing.changeParameterValue(0, &value);
        ASSERT_EQ(host.performed.size(), 1u);
        // Exact equality on purpose. The float is widened by the double 100.0, so the expected
        // quotient has double precision; a value normalised in float first would differ from it in
        // the later digits.
        EXPECT_EQ(host.performed[0], value / 100.0) << value;
        EXPECT_EQ(static_cast<float>(100.0 * host.performed[0]), value);
    }
}

// With the last argument true, the index counts published parameters and is translated to the
// internal number. The value goes to the knobs only: sending it back would make the host record
// its own automation as a new edit.
TEST_F(Ports, AHostChangeByPublishedIndexReachesThePortsAndIsNotEchoed)
{
    TestKnob& knob = knobIn(*pane);
    const int32_t glide = id("VCC", "Porta");
    knob.connectParameterPort(0, descriptor("VCC", "Porta"));
    host.calls.clear();
    const float value = 0.25f;
    provider().extern_setParameter(engine->getPublishedIndex(glide), &value, true);
    EXPECT_FLOAT_EQ(knob.getValue(0), 0.25f);
    EXPECT_TRUE(host.calls.empty());
}

// The header shows the last parameter touched with its value: a host change
// of that parameter shows there too, one of another parameter does not.
TEST_F(Ports, AHostChangeOfTheParameterTheHeaderShowsIsShownThere)
{
    TestKnob& glide = knobIn(*pane);
    TestKnob& attack = knobIn(*pane);
    glide.connectParameterPort(0, descriptor("VCC", "Porta"));
    attack.connectParameterPort(0, descriptor("ENV1", "Atk"));
    const float edited = 42.0f;
    glide.changeParameterValue(0, &edited);
    // A reference to the live hint, so the checks below see its later changes. The texts are
    // copied into strings because the hint's own text is overwritten.
    const AM_ValueHint& hint = *viewMan().getValueHint(0);
    const std::string before = hint.valueText;

    const float hosted = 0.25f;
    provider().extern_setParameter(engine->getPublishedIndex(id("VCC", "Porta")), &hosted, true);
    const std::string shown = hint.valueText;
    EXPECT_NE(shown, before);
    provider().extern_setParameter(engine->getPublishedIndex(id("ENV1", "Atk")), &hosted, true);
    EXPECT_STREQ(hint.longName, "Glide");
    EXPECT_EQ(hint.valueText, shown) << "another parameter's change leaves it";

    // Sends the value the knob already shows through the edit path. An equal text proves that a
    // host change and an edit format the value alike.
    const float same = glide.getValue(0);
    glide.changeParameterValue(0, &same);
    EXPECT_EQ(hint.valueText, shown) << "the text an edit to that value shows";
}

// A stale entry in the provider's table would point at a port that has moved on or no longer
// exists, so both ways of leaving a parameter, rebinding and deletion, have to clear it.
TEST_F(Ports, ARemovedBindingReceivesNothingAndADestroyedControlLeavesNoEntry)
{
    TestKnob& knob = knobIn(*pane);
    const int32_t glide = id("VCC", "Porta");
    const int32_t attack = id("ENV1", "Atk");
    knob.connectParameterPort(0, descriptor("VCC", "Porta"));
    knob.connectParameterPort(0, descriptor("ENV1", "Atk"));
    EXPECT_FALSE(provider().hasConnection(glide)) << "moving a port clears its old entry";
    const float value = 0.5f;
    provider().extern_setParameter(glide, &value, false);
    EXPECT_NE(knob.getValue(0), 0.5f);

    // Unlinked first and deleted after; the file keeps to this order wherever it deletes a knob.
    knob.unlink();
    delete &knob;
    EXPECT_FALSE(provider().hasConnection(attack));
    // Has no expectation of its own: an entry left behind would make this call reach into the
    // deleted knob.
    provider().extern_setParameter(attack, &value, false);
}

// A port keeps its distance from the base, not from its present number. Parameter 3 goes to 43
// with base 40 and then to 83 with base 80; adding the new base to the current number would give
// 123.
TEST_F(Ports, ARebaseMovesPortsCountedFromTheirBase)
{
    TestKnob& knob = knobIn(*pane);
    knob.connectParameterPort(0, provider().getParamInfo(3, false));
    uint32_t base = 40;
    pane->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kRebase, 3, &base);
    EXPECT_EQ(knob.getParamInfo(0)->ParamID, 43u);
    EXPECT_EQ(provider().getConnections(43)[0], knob.getPort(0));
    // The provider's table has to follow the port, or changes of parameter 3 would still reach a
    // knob that shows 43.
    EXPECT_FALSE(provider().hasConnection(3));
    base = 80;
    pane->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kRebase, 3, &base);
    EXPECT_EQ(knob.getParamInfo(0)->ParamID, 83u);
    EXPECT_FALSE(provider().hasConnection(43));

    // A base that counts past the last parameter leaves the port alone.
    LogCapture log;
    // The parameter count plus the port's offset of 3 lies past the last valid number, count - 1.
    base = static_cast<uint32_t>(provider().getNumParameters(false));
    pane->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kRebase, 3, &base);
    EXPECT_EQ(knob.getParamInfo(0)->ParamID, 83u);
    EXPECT_EQ(provider().getConnections(83)[0], knob.getPort(0));
    EXPECT_TRUE(log.contains("no parameter"));
}

// Ports 0 and 1 exist on this knob, so 2 is the first index past the end. An unknown port has
// maximum 0, whereas an existing but unbound one answers the range 0..1, which is why both are
// checked.
TEST_F(Ports, OutOfRangePortIndicesAreLoggedAndAnswerNeutralValues)
{
    TestKnob& knob = knobIn(*pane);
    LogCapture log;
    EXPECT_EQ(knob.getValue(2), 0.0f);
    EXPECT_EQ(knob.getMinValue(-1), 0.0f);
    EXPECT_EQ(knob.getMaxValue(2), 0.0f);
    EXPECT_EQ(knob.getParamInfo(7), nullptr);
    EXPECT_EQ(knob.getPortDefinition(2), nullptr);
    EXPECT_EQ(knob.getListenerPort(1), nullptr);
    EXPECT_EQ(knob.getMinValue(0), 0.0f) << "unbound";
    EXPECT_EQ(knob.getMaxValue(0), 1.0f) << "unbound";
    for (const char* line : {"AM_ViewControl::getValue( 2 ) exceeds port in",
                             "AM_ViewControl::getMinValue( -1 ) exceeds port in",
                             "AM_ViewControl::getMaxValue( 2 ) exceeds port in",
                             "AM_ViewControl::getParamInfo( 7 ) exceeds port in"})
        EXPECT_TRUE(log.contains(line)) << line;
    knob.setListener(3, knob.getPort(0));
    EXPECT_TRUE(log.contains("AM_ViewControl::setListener( 3 ) exceeds listeners in"));
}

// The third and fourth cases sit exactly on the limits: a published index is held against the
// number of automatable parameters, an internal one against the full count, and either limit is
// itself already refused.
TEST_F(Ports, ExternSetParameterGuards)
{
    const float value = 1.0f;
    const int32_t count = provider().getNumParameters(false);
    const int32_t automatable = provider().getNumAutomatable();
    ASSERT_GT(automatable, 0);
    struct Case
    {
        int32_t index;
        // Selects how index is read, and so which upper limit applies.
        bool published;
        const float* value;
        std::string line;
    };
    // The null case uses index 0, which is in range, so the missing value is the one reason left
    // to refuse it.
    const Case cases[] = {
        {0, false, nullptr, "extern_setParameter with NULL value"},
        {-4, false, &value, "extern_setParameter with paramID -4"},
        {automatable, true, &value,
         "extern_setParameter with numAutomatable paramID " + std::to_string(automatable) +
             " (>=" + std::to_string(automatable) + ")"},
        {count, false, &value,
         "extern_setParameter with excessive paramID " + std::to_string(count)},
    };
    for (const Case& c : cases)
    {
        // A new capture per case, so a line printed for an earlier case cannot satisfy a later
        // one.
        LogCapture log;
        provider().extern_setParameter(c.index, c.value, c.published);
        EXPECT_TRUE(log.contains(c.line)) << c.line;
    }
}

// A provider whose published table has a gap.
class GappedProvider : public AM_Base_View_Interface
{
public:
    using AM_Base_View_Interface::AM_Base_View_Interface;
    // Published index 0 leads to the given parameter; index 1 lies within the two entries but
    // leads to -1.
    void leaveAGap(int32_t internal) { setPublishedTable({internal, -1}, 2); }
};

// A gap in the table is no error of the caller, so index 1 must be dropped before its -1 reaches
// the guard that logs negative numbers. Index 0 shows that the same table still takes a valid
// entry without a complaint.
TEST_F(Ports, APublishedIndexWithoutAParameterIsDroppedSilently)
{
    GappedProvider gapped(engine.get());
    gapped.attachViewMan(&viewMan());
    gapped.leaveAGap(id("VCC", "Porta"));
    const float value = 3.0f;
    LogCapture log;
    gapped.extern_setParameter(1, &value, true);
    gapped.extern_setParameter(0, &value, true);
    // The guards' messages in the test above share this word, so its absence rules them all out.
    EXPECT_EQ(log.text().find("extern_setParameter"), std::string::npos);
}

TEST_F(Ports, ValueTextsByTypeAndWithoutAValue)
{
    // The provider base over the engine's own face: no value access.
    AM_View_Interface base(engine.get());
    char text[40];
    const float integer = 3.7f;
    // The text for an integer is cut off, not rounded: 3.7 prints as 3. sizeof gives the full 40
    // bytes here because text is an array, not a pointer.
    base.getValueString(id("VCC", "Voices"), &integer, text, sizeof text);
    EXPECT_STREQ(text, "3");
    const float half = 0.5f;
    base.getValueString(id("VCC", "Porta"), &half, text, sizeof text);
    EXPECT_STREQ(text, "0.50") << "float parameters print two decimals";
    // A null value means the current one, which this base cannot look up, so it prints a
    // placeholder.
    base.getValueString(id("VCC", "Porta"), nullptr, text, sizeof text);
    EXPECT_STREQ(text, "void");

    // The in-process provider names integer values by the engine's names.
    provider().getValueString(id("VCC", "Mode"), nullptr, text, sizeof text);
    // The same null works here: the provider gets the current value itself and answers with the
    // engine's name for it.
    EXPECT_STREQ(text, engine->getParameterValueText(id("VCC", "Mode"), false));
}

// Runs lock, lock again, unlock, with a capture of its own around each step. The repeated lock
// finds flag 0x800 already set and must send nothing.
TEST_F(Ports, LockingSendsInterComOnlyWhenTheStateChanges)
{
    ParamInfo* glide = descriptor("VCC", "Porta");
    {
        LogCapture log;
        provider().lockParameter(glide, true);
        EXPECT_TRUE(log.contains("locked Glide")) << "the engine took \"lock Parameter\"";
        EXPECT_TRUE(log.contains("addressee not found for name: \"GC1\""));
        // The flag tells lock from unlock, which the log line above cannot: "unlocked Glide"
        // contains "locked Glide" as well. It is checked in the view's descriptor and in the
        // engine's.
        EXPECT_NE(glide->flags & 0x800u, 0u);
        EXPECT_NE(engine->getParamInfo(id("VCC", "Porta"), false)->flags & 0x800u, 0u);
    }
    {
        LogCapture log;
        provider().lockParameter(glide, true);
        EXPECT_FALSE(log.contains("locked"));
    }
    {
        LogCapture log;
        provider().lockParameter(glide, false);
        EXPECT_TRUE(log.contains("unlocked Glide"));
        EXPECT_EQ(engine->getParamInfo(id("VCC", "Porta"), false)->flags & 0x800u, 0u);
    }
}

// The limit is inclusive: 32 characters pass, 33 are refused. The one capture runs through the
// whole test, so the check that nothing was refused has to come before the first refusal.
TEST_F(Ports, InterComNamesLongerThan32CharactersAreRefused)
{
    LogCapture log;
    const std::string subject32(32, 's');
    provider().sendInterComMessage("PCore", subject32.c_str(), "");
    EXPECT_FALSE(log.contains("explode"));
    provider().sendInterComMessage("PCore", (subject32 + "s").c_str(), "");
    EXPECT_TRUE(log.contains("this subject string will explode in your face"));
    provider().sendInterComMessage(std::string(33, 'a').c_str(), "x", "");
    EXPECT_TRUE(log.contains("this addressee string will explode in your face"));
}

// A link has two ends that must agree: the listener points at the source port, and that port
// counts its listeners. Clearing the link lowers the count, and deleting the source clears the
// pointer, which would otherwise dangle.
TEST_F(Ports, ListenersHearTheirProviderPortAndForgetItWhenItGoes)
{
    TestKnob& source = knobIn(*pane);
    TestKnob& listener = knobIn(*pane);
    source.connectParameterPort(0, descriptor("VCC", "Porta"));
    listener.setListener(0, source.getPort(0));
    EXPECT_EQ(source.getPort(0)->listenCount, 1u);
    const float value = 12.0f;
    provider().extern_setParameter(id("VCC", "Porta"), &value, false);
    // Exactly one call per change; the listener has no parameter of its own, so the value can only
    // have come over the link.
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_FLOAT_EQ(listener.heard[0], 12.0f);

    listener.setListener(0, nullptr);
    EXPECT_EQ(source.getPort(0)->listenCount, 0u);
    // Linked again so that the deletion below has a link to clear.
    listener.setListener(0, source.getPort(0));
    source.unlink();
    delete &source;
    EXPECT_EQ(listener.getListenerLink(0), nullptr) << "message 38 cleared the link";
}

} // namespace
