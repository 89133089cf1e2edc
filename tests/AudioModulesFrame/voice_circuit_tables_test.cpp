// The voice circuit and main-loop circuit parameter tables: the records the
// circuits hand out in each configuration, their value names, and the
// main loop's output level and randomise trigger.
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuitParams.h"
#include "TestPatch.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using qxr_test::floatParam;
using qxr_test::ModuleShape;
using qxr_test::TestModule;
using qxr_test::TestOwner;
namespace P = AM_VoiceCircuitParams;

// Copies the names out as std::string, so that a whole list can be compared in one EXPECT_EQ. A
// parameter without names must answer with a count of 0: the loop then leaves the pointer alone
// and the result is empty. The count must not be negative, since reserve() would take it as a huge
// size.
std::vector<std::string> namesOf(AM_AudioObject& object, int32_t localIndex)
{
    const AM_String32* names = nullptr;
    const int32_t count = object.getValueNames(localIndex, &names);
    std::vector<std::string> out;
    out.reserve(count);
    for (int32_t i = 0; i < count; ++i)
        out.emplace_back(names[i].c_str());
    return out;
}

TEST(VoiceCircuitTables, FullConfigurationHas34OwnParametersAndCountsVoicesByNumber)
{
    AM_VoiceCircuit voice(nullptr, 2);
    EXPECT_STREQ(voice.getName(), "VCC: VoiceCircuit");
    EXPECT_EQ(voice.getChildVoices(), 8);
    // With no module added there are no switches, so the own count and the total agree. The
    // records are numbered 0 to 33, and 34, one past the last, must give a null pointer.
    EXPECT_EQ(voice.getOwnParameterCount(), 34);
    EXPECT_EQ(voice.getParameterCount(), 34);
    EXPECT_EQ(voice.getParameterInfo(34), nullptr);

    // The value is an index into the names and not the number of voices: the default 5 picks "8",
    // which agrees with the 8 child voices above. There is no "7", so index and count cannot be
    // converted by adding 2.
    const ParamInfo* voices = voice.getParameterInfo(0);
    EXPECT_STREQ(voices->shortName, "Voices");
    EXPECT_EQ(voices->minValue, 0.0f);
    EXPECT_EQ(voices->maxValue, 5.0f);
    EXPECT_EQ(voices->defaultValue, 5.0f);
    EXPECT_EQ(voices->flags, 0x84u);
    EXPECT_EQ(namesOf(voice, 0), (std::vector<std::string>{"2", "3", "4", "5", "6", "8"}));

    const ParamInfo* last = voice.getParameterInfo(33);
    EXPECT_STREQ(last->shortName, "QtzKeys");
    // 4095 is twelve set bits, one for each key of an octave.
    EXPECT_EQ(last->maxValue, 4095.0f);
    EXPECT_EQ(last->revision, 8200u);
}

TEST(VoiceCircuitTables, RecordsWithSpecialMeaning)
{
    // The first column is the position in the shared table, not a parameter number of a circuit.
    // Records 34 and 36 lie beyond the 34 that a full circuit hands out, so they can be checked
    // just through the table. Record 36 is a second "Mode" whose maximum of 2 fits three modes.
    const struct
    {
        int record;
        const char* shortName;
        const char* longName;
        uint32_t type;
        float minValue, maxValue, defaultValue;
        uint32_t flags;
        uint32_t revision;
    } rows[] = {
        {2, "Mode", "Mode", 0, 0, 3, 0, 0x84, 0},
        {3, "PortaM", "GlideMode", 0, 0, 1, 0, 0xa4, 0},
        {7, "PB", "PitchBend Up", 0, 0, 26, 2, 0x84, 0},
        {8, "PBD", "PitchBend Down", 0, 0, 26, 2, 0x84, 0},
        {11, "MTunN", "Tuning", 0x604, 0, 64, 0, 0x8000080, 0},
        {12, "MTunT", "TuningTable", 0x104, 0, 512, 1, 0x80, 0},
        {13, "Trsp", "Transpose", 0, -24, 24, -12, 0x4, 0},
        {24, "MuCore", "MultiCore", 0, 0, 1, 0, 0x8080, 0},
        {28, "KeyP", "KeyPressed", 0x104, 0, 16, 1, 0x400, 0},
        {30, "mMW", "ModWheel Meter", 3, 0, 100, 0, 0, 0},
        {34, "Diaton1", "Diatonic Transpose 1", 1, -24, 24, 0, 0x10b, 8200},
        {36, "Mode", "Mode", 0, 0, 2, 0, 0x84, 0},
    };
    const ParamInfo* table = P::voiceTable();
    for (const auto& row : rows)
    {
        const ParamInfo& info = table[row.record];
        EXPECT_STREQ(info.shortName, row.shortName) << row.record;
        EXPECT_STREQ(info.longName, row.longName) << row.record;
        EXPECT_EQ(info.type, row.type) << row.record;
        EXPECT_EQ(info.minValue, row.minValue) << row.record;
        EXPECT_EQ(info.maxValue, row.maxValue) << row.record;
        EXPECT_EQ(info.defaultValue, row.defaultValue) << row.record;
        EXPECT_EQ(info.flags, row.flags) << row.record;
        EXPECT_EQ(info.revision, row.revision) << row.record;
        EXPECT_STREQ(info.unitText, "");
        EXPECT_EQ(info.moduleIndex, -1);
        EXPECT_EQ(info.skew, 0.5f);
    }
    EXPECT_TRUE(table[11].isDataBlock());
    // The content is the part of the type above its lowest byte: 0x604 gives 6 and 0x104 gives 1.
    EXPECT_EQ(table[11].dataBlockContent(), 6u);
    EXPECT_EQ(table[12].dataBlockContent(), 1u);
}

TEST(VoiceCircuitTables, ValueNamesOfTheEnumerations)
{
    AM_VoiceCircuit voice(nullptr, 2);
    EXPECT_EQ(namesOf(voice, 2), (std::vector<std::string>{"poly", "mono", "legato", "duo"}));
    EXPECT_EQ(namesOf(voice, 3), (std::vector<std::string>{"time", "rate"}));
    EXPECT_EQ(namesOf(voice, 23), (std::vector<std::string>{"last", "lowest", "highest"}));
    const std::vector<std::string> bends = namesOf(voice, 7);
    // Stops the test here on a wrong size, as the subscripts below reach up to 26.
    ASSERT_EQ(bends.size(), 27u);
    EXPECT_EQ(bends[0], "0");
    EXPECT_EQ(bends[2], "2");
    EXPECT_EQ(bends[24], "24");
    // Up to 24 the name equals the value, but the last two values jump: 25 stands for "36" and 26
    // for "48".
    EXPECT_EQ(bends[25], "36");
    EXPECT_EQ(bends[26], "48");
    EXPECT_EQ(namesOf(voice, 8), bends);
    EXPECT_TRUE(namesOf(voice, 1).empty());
    EXPECT_TRUE(namesOf(voice, 13).empty());
    // The name tables are longer than the lists a circuit hands out: a fifth mode and a ninth
    // voice count exist here, while the circuit above offers four modes and six counts. The count
    // returned with the names is therefore the limit, not the length of the table.
    EXPECT_EQ(std::string(P::voiceModes()[4].c_str()), "n|a");
    EXPECT_EQ(std::string(P::voiceCounts()[8].c_str()), "32");
}

TEST(VoiceCircuitTables, ReducedConfigurationsHave15OwnParameters)
{
    AM_VoiceCircuitOptions options;
    options.configuration = AM_VoiceCircuitConfig::Reduced;
    options.countVoicesByNumber = false;
    AM_VoiceCircuit reduced(nullptr, 2, options);
    EXPECT_EQ(reduced.getOwnParameterCount(), 15);
    EXPECT_STREQ(reduced.getParameterInfo(14)->shortName, "FTun");
    EXPECT_EQ(reduced.getParameterInfo(15), nullptr);
    // Without counting by number the voices have three names, so the highest index is 2 instead of
    // 5.
    EXPECT_EQ(reduced.getParameterInfo(0)->maxValue, 2.0f);
    EXPECT_EQ(namesOf(reduced, 0), (std::vector<std::string>{"few", "medium", "many"}));
    EXPECT_EQ(namesOf(reduced, 2).size(), 4u);
    // Parameter 23 has names in the full configuration, but here it lies past the last own
    // parameter, 14, and must give an empty list.
    EXPECT_TRUE(namesOf(reduced, 23).empty());

    // The options are reused, so the two reduced circuits differ just in the configuration, which
    // drops "duo" from the modes.
    options.configuration = AM_VoiceCircuitConfig::ReducedThreeModes;
    AM_VoiceCircuit three(nullptr, 2, options);
    EXPECT_EQ(three.getOwnParameterCount(), 15);
    EXPECT_EQ(namesOf(three, 2), (std::vector<std::string>{"poly", "mono", "legato"}));
}

TEST(VoiceCircuitTables, OptionsSubstituteRecordsAndNames)
{
    const AM_String32 modes[2] = {"solo", "chord"};
    AM_VoiceCircuitOptions options;
    options.modeNames = modes;
    options.modeNameCount = 2;
    options.continuousEnvelopesOn = true;
    AM_VoiceCircuit voice(nullptr, 2, options);
    EXPECT_EQ(namesOf(voice, 2), (std::vector<std::string>{"solo", "chord"}));
    // Two names leave the indices 0 and 1. The circuit writes this maximum into the shared record,
    // so it must be put back below, or later circuits and the table test would see 1 instead of 3.
    EXPECT_EQ(voice.getParameterInfo(2)->maxValue, 1.0f);
    const ParamInfo* contEn = voice.getParameterInfo(25);
    EXPECT_STREQ(contEn->shortName, "ContEn");
    EXPECT_EQ(contEn->defaultValue, 1.0f);
    EXPECT_EQ(contEn->flags, 0x80u);
    // The "Mode" record is shared by all voice circuits.
    P::voiceTable()[P::kModeRecord].maxValue = 3.0f;

    AM_VoiceCircuit plain(nullptr, 2);
    // The continuous envelope default of the circuit before must not carry over to one built
    // without that option.
    EXPECT_EQ(plain.getParameterInfo(25)->defaultValue, 0.0f);
    EXPECT_EQ(plain.getParameterInfo(2)->maxValue, 3.0f);
}

TEST(VoiceCircuitTables, OwnParametersFollowTheCircuitsSwitches)
{
    TestOwner owner;
    auto* voice = new AM_VoiceCircuit(&owner, 2);
    ModuleShape shape;
    // This kind bit gives the module an on/off parameter, which the circuit places ahead of its
    // own: 34 + 1 = 35, and "Voices" moves from 0 to 1. Names must shift along with the records.
    shape.kindBits = AM_Kind::kHasSwitch;
    voice->add(new TestModule(&owner, "Osc: Osc", shape));
    owner.engage(voice);
    EXPECT_EQ(voice->getParameterCount(), 35);
    EXPECT_STREQ(voice->getParameterInfo(0)->shortName, "#Osc");
    EXPECT_STREQ(voice->getParameterInfo(1)->shortName, "Voices");
    EXPECT_EQ(namesOf(*voice, 0), (std::vector<std::string>{"Off", "On"}));
    EXPECT_EQ(namesOf(*voice, 1).size(), 6u);
    // Switching the module through its switch still reaches the circuit.
    owner.setParameterValue(0, 0.0f, false);
    EXPECT_EQ(voice->getCircuitParams()->runs[0].stateFlags & 1u, 0u);
    owner.setParameterValue(1, 3.0f, false);
}

TEST(MainLoopTables, OwnParametersComeFirst)
{
    // Here the order is the reverse of the voice circuit's: the own parameters keep the numbers 0
    // to 2, and what is added follows from 3.
    AM_MainLoopCircuit main(nullptr, 2);
    EXPECT_STREQ(main.getName(), "main: Main Output");
    EXPECT_EQ(main.getParameterCount(), 3);
    const struct
    {
        const char* shortName;
        const char* longName;
        uint32_t type;
        float maxValue, defaultValue;
        uint32_t flags;
    } rows[] = {{"CcOp", "Output", 1, 200, 100, 0x7},
                {"RnDm", "Random", 1, 100, 10, 0x403},
                {"RnDmB", "Randomize", 0, 1, 0, 0x2480}};
    for (int i = 0; i < 3; ++i)
    {
        const ParamInfo* info = main.getParameterInfo(i);
        EXPECT_STREQ(info->shortName, rows[i].shortName);
        EXPECT_STREQ(info->longName, rows[i].longName);
        EXPECT_EQ(info->type, rows[i].type);
        EXPECT_EQ(info->minValue, 0.0f);
        EXPECT_EQ(info->maxValue, rows[i].maxValue);
        EXPECT_EQ(info->defaultValue, rows[i].defaultValue);
        EXPECT_EQ(info->flags, rows[i].flags);
    }
    EXPECT_EQ(main.getParameterInfo(3), nullptr);
    // Number 3 was null just before, so the routing parameter takes the first free place and moves
    // none of the own ones.
    main.addRoutingParameter(2, "Order", 0);
    EXPECT_STREQ(main.getParameterInfo(3)->shortName, "CrcR");
    EXPECT_TRUE(namesOf(main, 0).empty());
}

// A main loop with one module, whose "Level" (0 to 10, default 2) becomes parameter 3 after the
// three own ones. The module has to be added before engage(), which sets up the owner's values.
struct MainLoopRig
{
    MainLoopRig()
    {
        main = new AM_MainLoopCircuit(&owner, 2);
        ModuleShape shape;
        shape.params = {floatParam("Lvl", "Level", 0, 10, 2)};
        module = new TestModule(&owner, "Amp: Amp", shape);
        main->add(module);
        owner.engage(main);
    }
    TestOwner owner;
    AM_MainLoopCircuit* main;
    TestModule* module;
};

TEST(MainLoopTables, RandomizeTriggerPrintsAndRandomisesByTheRandomAmount)
{
    MainLoopRig rig;
    rig.owner.setParameterValue(1, 50.0f, false);
    qxr_test::LogCapture log;
    // Writing 0 to the trigger must neither print nor randomise, so "Level" keeps its default.
    rig.owner.setParameterValue(2, 0.0f, false);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(rig.owner.values[3], 2.0f);

    // A copy of the generator, taken before the trigger, foretells the number the circuit will
    // draw. Copied afterwards it would be one step ahead.
    AM_RandomGenerator shadow = rig.owner.random;
    const float r = shadow.next();
    log.clear();
    rig.owner.setParameterValue(2, 1.0f, false);
    EXPECT_EQ(log.text(), "randomizing...\n");
    // The value moves from its old place towards a random target by the "Random" amount, 50 of
    // 100. If r were 1.5, the target would be 10 * 0.5 = 5 and the result 2 + (5 - 2) * 0.5 = 3.5.
    EXPECT_FLOAT_EQ(rig.owner.values[3], 2.0f + (10.0f * (r - 1.0f) - 2.0f) * 0.5f);
    // Equal states after a single next() show that one number was drawn, for "Level", and none for
    // the main loop's own parameters.
    EXPECT_EQ(rig.owner.random.s1, shadow.s1);
}

TEST(MainLoopTables, VolumeIsTheOutputValueOrFull)
{
    MainLoopRig rig;
    // The output level is 0 until the parameter is first set.
    EXPECT_EQ(rig.main->getVolume(), 0.0f);
    rig.owner.setParameterValue(0, 150.0f, false);
    EXPECT_EQ(rig.main->getVolume(), 150.0f);
    EXPECT_EQ(rig.main->getParameterValue(0), 150.0f);
    rig.main->setFullVolume(true);
    // Full volume is 100, the default of "Output", and not its maximum of 200. It hides the stored
    // 150 without overwriting it, so switching it off brings that value back.
    EXPECT_EQ(rig.main->getVolume(), 100.0f);
    rig.main->setFullVolume(false);
    EXPECT_EQ(rig.main->getVolume(), 150.0f);
    // The circuit's own data ends where the main loop's values begin.
    EXPECT_EQ(static_cast<void*>(rig.main->getCircuitParams()->dataEnd),
              rig.main->getParameterPointer(0));
}

} // namespace
