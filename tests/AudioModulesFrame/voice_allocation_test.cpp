// Voice allocation: which cluster a note takes, the polyphony limit, early
// note-offs, the mono, legato and duo modes with their note priorities,
// continuing envelopes, stacked voices and mode changes while voices sound.
#include "AudioModulesFrame/engine/AM_MultiChannelRenderer.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "VoiceRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::VoiceRig;

enum : int32_t
{
    kVoices = 0,
    kVoiceStack = 1,
    kMode = 2,
    kGlide = 4,
    kDrift = 9,
    kPriority = 23,
    kContinuousEnv = 25,
};

// Plays each key in its own chunk.
void play(VoiceRig& rig, const std::vector<float>& keys)
{
    for (const float key : keys)
    {
        rig.noteOn(key);
        rig.render();
    }
}

const std::vector<float> kEightKeys = {60, 62, 64, 65, 67, 69, 71, 72};

TEST(VoiceStealing, TakesTheOldestIdleVoiceBeforeAReleasedOne)
{
    VoiceRig rig;
    play(rig, {60, 62});
    rig.noteOff(60);
    rig.render();
    ASSERT_EQ(rig.voice(0).state, voiceData::released);
    rig.noteOn(64);
    rig.render();
    EXPECT_EQ(rig.voice(2).key1, 64);
    EXPECT_EQ(rig.voice(2).state, voiceData::held);
}

TEST(VoiceStealing, StealsOldestReleasedVoiceFirstAndFadesItBeforeTheStart)
{
    VoiceRig rig;
    rig.module->releaseBlocks = 100000;
    play(rig, kEightKeys);
    rig.noteOff(65); // voice 3
    rig.render();
    rig.noteOff(69); // voice 5
    rig.render();
    const size_t gates = rig.module->gateCount;
    rig.noteOn(80);
    rig.render();
    EXPECT_EQ(rig.voice(3).pendingKey1, 80);
    EXPECT_EQ(rig.gatesSince(gates), "3:2");
    rig.renderSamples(static_cast<int64_t>(6) * 64);
    EXPECT_EQ(rig.gatesSince(gates), "3:2");
    rig.render();
    EXPECT_EQ(rig.gatesSince(gates), "3:2 3:1");
    EXPECT_EQ(rig.voice(3).key1, 80);
}

// A stolen voice waits for the fade of its released note before the new
// note starts. The released note may end first (its envelope runs out), and
// its key is up: the new note still starts at the end of the fade and plays
// on while its key is held.
TEST(VoiceStealing, ANoteStartsOnAReleasedVoiceWhoseSoundEndsDuringTheFade)
{
    const struct
    {
        int32_t releaseBlocks; // the released note ends this many blocks after its release
        int32_t onOffset;
    } rows[] = {{6, 0}, {12, 40}, {20, 16}, {100000, 0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.releaseBlocks);
        VoiceRig rig;
        rig.module->releaseBlocks = row.releaseBlocks;
        play(rig, kEightKeys);
        rig.noteOff(60); // voice 0
        rig.render();
        ASSERT_EQ(rig.voice(0).state, voiceData::released);
        const size_t gates = rig.module->gateCount;
        rig.noteOn(80, 100.0f, row.onOffset);
        rig.renderSamples(static_cast<int64_t>(64) * 40);
        EXPECT_EQ(rig.gatesSince(gates), "0:2 0:1");
        EXPECT_EQ(rig.voice(0).key1, 80);
        EXPECT_EQ(rig.voice(0).state, voiceData::held);
        EXPECT_EQ(rig.voice(0).playing, 1);
    }
}

// The host starts playing from the song's start (or stands there).
void transport(VoiceRig& rig, bool playing)
{
    setCurrentQuarter(rig.context, 0.0, 0.0, playing ? 1 : 0);
}

// What two notes get: their voices (gate words), the alternate and random
// values the voices drew and the pitch their glides start from.
struct Drawn
{
    std::string gates;
    float alternate[2];
    float random[2];
    float glideStart[2];
};

Drawn playTwo(VoiceRig& rig)
{
    const size_t gates = rig.module->gateCount;
    play(rig, {60, 64});
    Drawn drawn{rig.gatesSince(gates), {}, {}, {}};
    for (int32_t v = 0, n = 0; v < 8 && n < 2; ++v)
        if (rig.voice(v).state == voiceData::held)
        {
            drawn.alternate[n] = rig.voice(v).alternate;
            drawn.random[n] = rig.voice(v).random;
            drawn.glideStart[n] = rig.voice(v).glideStart[0];
            ++n;
        }
    return drawn;
}

// A render from the transport's start takes the voices a fresh instance
// takes (each voice has its own drift), draws the same values and glides
// from the same pitch, when no voice sounds as the host starts; otherwise
// the oldest idle voices serve.
TEST(VoiceStealing, APlayStartWithEveryVoiceIdleAllocatesAsAFreshInstance)
{
    VoiceRig fresh;
    transport(fresh, true);
    const Drawn first = playTwo(fresh);
    ASSERT_EQ(first.gates, "0:1 1:1");

    struct Case
    {
        const char* what;
        bool playStart;
        bool oneStillHeld;
        const char* gates;
        bool sameDraws;
    };
    for (const Case& c : {Case{"a play start, every voice idle", true, false, "0:1 1:1", true},
                          Case{"no play start", false, false, "3:1 4:1", false},
                          Case{"a play start while a voice sounds", true, true, "3:1 4:1", false}})
    {
        SCOPED_TRACE(c.what);
        VoiceRig used;
        play(used, {48, 52, 55});
        for (const float key : {52.0f, 55.0f})
            used.noteOff(key);
        if (!c.oneStillHeld)
            used.noteOff(48);
        used.renderSamples(static_cast<int64_t>(12) * 64);
        ASSERT_EQ(used.sounding(), c.oneStillHeld ? 1 : 0);
        transport(used, false);
        if (c.playStart)
            transport(used, true);
        const Drawn again = playTwo(used);
        EXPECT_EQ(again.gates, c.gates);
        const bool same =
            std::memcmp(again.alternate, first.alternate, sizeof first.alternate) == 0 &&
            std::memcmp(again.random, first.random, sizeof first.random) == 0 &&
            std::memcmp(again.glideStart, first.glideStart, sizeof first.glideStart) == 0;
        EXPECT_EQ(same, c.sameDraws);
    }
}

TEST(VoiceStealing, PrefersTheOlderOfADoubledNote)
{
    VoiceRig rig;
    play(rig, {60, 60, 62, 64, 65, 67, 69, 71});
    LogCapture log;
    rig.noteOn(72);
    rig.render();
    EXPECT_TRUE(log.contains("holding candidate: Voice 0, Note 60"));
    EXPECT_EQ(rig.voice(0).pendingKey1, 72);
}

TEST(VoiceStealing, PrefersAVoiceHeldOnlyByThePedal)
{
    VoiceRig rig;
    play(rig, kEightKeys);
    rig.event(AM_MidiEventType::kSustain, 0, 64.0f, 127.0f);
    rig.noteOff(64); // voice 2
    rig.render();
    LogCapture log;
    rig.noteOn(74);
    rig.render();
    EXPECT_TRUE(log.contains("holding candidate: Voice 2, Note 64"));
    EXPECT_EQ(rig.voice(2).pendingKey1, 74);
}

TEST(VoiceStealing, ElseTakesTheVoiceOfTheNearestNoteFirstMetOnATie)
{
    VoiceRig rig;
    play(rig, kEightKeys);
    rig.noteOn(70); // 69 (voice 5) and 71 (voice 6) are as near
    rig.render();
    EXPECT_EQ(rig.voice(5).pendingKey1, 70);
    EXPECT_EQ(rig.voice(6).key1, 71);
}

TEST(VoiceStealing, WhenEveryVoiceIsStartingTheOldestStartTakesTheNote)
{
    VoiceRig rig;
    LogCapture log;
    for (const float key : kEightKeys)
        rig.noteOn(key);
    rig.noteOn(50);
    rig.render();
    EXPECT_TRUE(log.contains("found triggered"));
    EXPECT_EQ(rig.voice(0).key1, 50);
}

TEST(VoiceStealing, TheSameKeyTwiceTakesTwoClustersReleasedOldestFirst)
{
    VoiceRig rig;
    play(rig, {60, 60});
    rig.noteOff(60);
    rig.render();
    EXPECT_EQ(rig.voice(0).state, voiceData::released);
    EXPECT_EQ(rig.voice(1).state, voiceData::held);
    rig.noteOff(60);
    rig.render();
    EXPECT_EQ(rig.voice(1).state, voiceData::released);
}

TEST(VoiceStealing, ANoteOffForANoteNoVoiceSoundsChangesNothing)
{
    VoiceRig rig;
    play(rig, {60});
    const size_t gates = rig.module->gateCount;
    rig.noteOff(61);
    rig.noteOff(61, 0, 5);
    rig.render();
    EXPECT_EQ(rig.gatesSince(gates), "");
    EXPECT_EQ(rig.voice(0).state, voiceData::held);
    EXPECT_EQ(rig.circuit->keysDown(0, 61), 0);
}

TEST(PolyphonyLimit, TheSeventhNoteTakesAnIdleVoiceAndTheNearestNoteFadesOut)
{
    VoiceRig rig;
    rig.set(kVoices, 4.0f); // six voices
    play(rig, {60, 64, 67, 72, 76, 79});
    const size_t gates = rig.module->gateCount;
    rig.noteOn(59);
    rig.render();
    EXPECT_EQ(rig.gatesSince(gates), "0:2 6:1");
    EXPECT_EQ(rig.sounding(), 7);
    rig.renderSamples(static_cast<int64_t>(7) * 64);
    EXPECT_EQ(rig.sounding(), 6);
    EXPECT_EQ(rig.voice(0).state, voiceData::idle);
}

TEST(PolyphonyLimit, AReleasedVoiceIsFadedOutBeforeAHeldOne)
{
    VoiceRig rig;
    rig.module->releaseBlocks = 100000;
    rig.set(kVoices, 4.0f);
    play(rig, {60, 64, 67, 72, 76, 79});
    rig.noteOff(64);
    rig.render();
    const size_t gates = rig.module->gateCount;
    rig.noteOn(59);
    rig.render();
    EXPECT_EQ(rig.gatesSince(gates), "1:2 6:1");
    EXPECT_EQ(rig.voice(0).state, voiceData::held);
}

// A note struck and let go inside one chunk has taken its note-off before
// it starts; the next note of the chunk must take its voice (or fade it for
// the polyphony limit), not the voice of a key still held.
TEST(PolyphonyLimit, AStartThatTookItsNoteOffGoesBeforeAHeldKey)
{
    const struct
    {
        const char* name;
        float voices; // list index: 4 six voices, 5 eight
        std::vector<float> held;
    } rows[] = {{"limit of six", 4.0f, {60, 62, 64, 65, 67}},
                {"all eight taken", 5.0f, {60, 62, 64, 65, 67, 69, 71}}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        VoiceRig rig;
        rig.set(kVoices, row.voices);
        play(rig, row.held);
        rig.noteOn(48, 100.0f, 0);
        rig.noteOff(48, 16);
        rig.noteOn(74, 100.0f, 32);
        rig.renderSamples(static_cast<int64_t>(64) * 10);
        std::vector<float> sounding;
        for (int32_t v = 0; v < 8; ++v)
            if (rig.voice(v).state == voiceData::held && rig.voice(v).playing == 1)
                sounding.push_back(static_cast<float>(rig.voice(v).key1));
        std::sort(sounding.begin(), sounding.end());
        std::vector<float> expected = row.held;
        expected.push_back(74);
        EXPECT_EQ(sounding, expected);
    }
}

TEST(EarlyNoteOff, ANoteOffBeforeTheStartReleasesFourBlocksAfterIt)
{
    const struct
    {
        int32_t onOffset, offOffset;
        int32_t releaseBlock; // block of the next chunk
    } rows[] = {{0, 0, 0}, {8, 12, 0}, {0, 48, 0}, {32, 32, 2}, {32, 60, 2}};
    for (const auto& row : rows)
    {
        VoiceRig rig;
        rig.noteOn(60, 100.0f, row.onOffset);
        rig.noteOff(60, row.offOffset);
        rig.render();
        EXPECT_EQ(rig.voice(0).state, voiceData::releaseScheduled) << row.onOffset;
        EXPECT_EQ(rig.voice(0).chunksTillNextEvent, row.releaseBlock) << row.onOffset;
        EXPECT_EQ(rig.gatesSince(0), "0:1");
        rig.render();
        EXPECT_EQ(rig.voice(0).state, voiceData::released);
        EXPECT_EQ(rig.gatesSince(0), "0:1 0:0");
    }
}

// A key struck twice inside one chunk: each note-off releases a start of
// its own, also while another channel holds the same key (which keeps the
// stuck-voice guard from ending a start that no note-off reached).
TEST(EarlyNoteOff, AKeyStruckTwiceInOneChunkReleasesBothStarts)
{
    for (const bool otherChannelHolds : {false, true})
    {
        SCOPED_TRACE(otherChannelHolds ? "channel 2 holds the key" : "alone");
        VoiceRig rig;
        if (otherChannelHolds)
        {
            rig.noteOn(60, 100.0f, 0, 1);
            rig.render();
        }
        const int32_t first = otherChannelHolds ? 1 : 0;
        rig.noteOn(60, 100.0f, 0);
        rig.noteOff(60, 16);
        rig.noteOn(60, 100.0f, 32);
        rig.noteOff(60, 48);
        rig.render();
        for (const int32_t v : {first, first + 1})
            EXPECT_EQ(rig.voice(v).state, voiceData::releaseScheduled) << "voice " << v;
        rig.renderSamples(64 * 8);
        for (const int32_t v : {first, first + 1})
            EXPECT_EQ(rig.voice(v).playing, 0) << "voice " << v;
        EXPECT_EQ(rig.sounding(), otherChannelHolds ? 1 : 0);
    }
}

TEST(MonoModes, LastPriorityReturnsToTheHeldNoteAndReleasesAfterTheLastKey)
{
    VoiceRig rig;
    rig.set(kMode, 1.0f);
    play(rig, {60, 64});
    EXPECT_EQ(rig.gatesSince(0), "0:1 0:2 1:1");
    rig.noteOff(64);
    rig.render();
    EXPECT_EQ(rig.gatesSince(0), "0:1 0:2 1:1 1:2 2:1");
    EXPECT_EQ(rig.voice(2).key1, 60);
    rig.noteOff(60);
    rig.render();
    EXPECT_EQ(rig.gatesSince(0), "0:1 0:2 1:1 1:2 2:1 2:0");
}

// Mono and legato: plays a chord of four keys, one key a chunk, lets the
// fades end and returns the head of the voice that sounds it.
int32_t playMonoChord(VoiceRig& rig, float mode, int32_t priority, float stack)
{
    rig.set(kMode, mode);
    rig.set(kPriority, static_cast<float>(priority));
    rig.set(kVoiceStack, stack);
    play(rig, {60, 62, 64, 65});
    rig.renderSamples(64 * 8);
    for (int32_t v = 0; v < 8; ++v)
        if (rig.voice(v).state == voiceData::held && rig.voice(v).stackIndex == 0)
            return v;
    return -1;
}

// A chord let go with all its note-offs at one sample (the end of a host's
// MIDI region) ends the note that sounds: the keys let go at that sample
// hold no note for the voice to fall back to, in whatever order their
// note-offs come.
TEST(MonoModes, AChordLetGoAtOneSampleStartsNoNoteAgain)
{
    const std::vector<float> down = {65, 64, 62, 60};
    const std::vector<float> up = {60, 62, 64, 65};
    const struct
    {
        float mode;
        int32_t priority;
        float stack;
        int32_t offset;
        const std::vector<float>& order;
    } rows[] = {
        {1, 0, 1, 0, down}, {1, 0, 1, 37, down}, {1, 0, 1, 0, up},   {1, 2, 1, 0, down},
        {1, 1, 1, 0, up},   {1, 0, 2, 0, down},  {2, 0, 1, 0, down}, {2, 2, 1, 20, down},
        {2, 1, 1, 0, up},   {2, 0, 2, 0, down},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE("mode " + std::to_string(row.mode) + " priority " +
                     std::to_string(row.priority) + " stack " + std::to_string(row.stack) +
                     " offset " + std::to_string(row.offset) + " first off " +
                     std::to_string(row.order[0]));
        VoiceRig rig;
        const int32_t head = playMonoChord(rig, row.mode, row.priority, row.stack);
        ASSERT_GE(head, 0);
        const int32_t sounding = row.priority == 1 ? 60 : 65;
        ASSERT_EQ(rig.voice(head).key1, sounding);
        const size_t mark = rig.module->gateCount;
        for (const float key : row.order)
            rig.noteOff(key, row.offset);
        rig.render();
        std::string released = std::to_string(head) + ":0";
        if (row.stack > 1)
            released += " " + std::to_string(head + 1) + ":0";
        EXPECT_EQ(rig.gatesSince(mark), released);
        EXPECT_EQ(rig.voice(head).key1, sounding);
        rig.renderSamples(64 * 8);
        EXPECT_EQ(rig.gatesSince(mark), released);
        EXPECT_EQ(rig.sounding(), 0);
    }
}

// Keys still down after that sample, or let go a sample later, still take
// the voice: it falls back to the one their priority picks.
TEST(MonoModes, NoteOffsAtOneSampleFallBackToAKeyLeftDown)
{
    const struct
    {
        float mode;
        int32_t priority;
        float first, second;
        int32_t secondOffset;
        int32_t fallBack;
    } rows[] = {
        {1, 0, 65, 64, 0, 62}, {1, 0, 65, 64, 1, 62}, {1, 2, 65, 64, 0, 62},
        {1, 1, 60, 62, 0, 64}, {2, 0, 65, 64, 0, 62}, {2, 1, 60, 62, 1, 64},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE("mode " + std::to_string(row.mode) + " priority " +
                     std::to_string(row.priority) + " second at " +
                     std::to_string(row.secondOffset));
        VoiceRig rig;
        ASSERT_GE(playMonoChord(rig, row.mode, row.priority, 1.0f), 0);
        const size_t mark = rig.module->gateCount;
        rig.noteOff(row.first, 0);
        rig.noteOff(row.second, row.secondOffset);
        rig.renderSamples(64 * 8);
        int32_t held = 0;
        for (int32_t v = 0; v < 8; ++v)
            if (rig.voice(v).state == voiceData::held)
            {
                ++held;
                EXPECT_EQ(rig.voice(v).key1, row.fallBack);
            }
        EXPECT_EQ(held, 1);
        const std::string gates = rig.gatesSince(mark);
        EXPECT_EQ(gates.find(":1") != std::string::npos, row.mode == 1.0f) << gates;
    }
}

TEST(MonoModes, HighestAndLowestPrioritiesKeepTheExtremeKey)
{
    const struct
    {
        int32_t priority;
        float held, ignored;
    } rows[] = {{2, 67.0f, 60.0f}, {1, 60.0f, 67.0f}};
    for (const auto& row : rows)
    {
        VoiceRig rig;
        rig.set(kMode, 1.0f);
        rig.set(kPriority, static_cast<float>(row.priority));
        play(rig, {row.held, row.ignored});
        EXPECT_EQ(rig.gatesSince(0), "0:1") << row.priority;
        EXPECT_EQ(rig.voice(0).key1, static_cast<int32_t>(row.held));
        rig.noteOff(row.held);
        rig.render();
        EXPECT_EQ(rig.gatesSince(0), "0:1 0:2 1:1") << row.priority;
        EXPECT_EQ(rig.voice(1).key1, static_cast<int32_t>(row.ignored));
    }
}

TEST(MonoModes, LegatoTiesOverlappingNotesAndGlidesOnlyWithinAPhrase)
{
    VoiceRig rig;
    rig.set(kMode, 2.0f);
    rig.set(kGlide, 20.0f);
    rig.set(kDrift, 0.0f);
    play(rig, {60});
    EXPECT_EQ(rig.voice(0).glideProgress[0], 1.0f); // the phrase's first note
    rig.noteOn(64);
    rig.render();
    EXPECT_EQ(rig.gatesSince(0), "0:1");
    EXPECT_EQ(rig.voice(0).key1, 64);
    EXPECT_EQ(rig.voice(0).glideStart[0], 60.0f);
    EXPECT_GT(rig.voice(0).glideProgress[0], 0.0f);
    EXPECT_LT(rig.voice(0).glideProgress[0], 1.0f);

    rig.noteOff(60);
    rig.noteOff(64);
    rig.renderSamples(static_cast<int64_t>(64) * 4);
    EXPECT_EQ(rig.voice(0).state, voiceData::idle);
    rig.noteOn(67);
    rig.render();
    EXPECT_EQ(rig.gatesSince(0), "0:1 0:0 1:1");
    EXPECT_EQ(rig.voice(1).glideProgress[0], 1.0f);
    EXPECT_EQ(rig.voice(1).glideStart[0], 67.0f);
}

TEST(MonoModes, DuoFollowsTheLowestAndHighestKeysDown)
{
    VoiceRig rig;
    rig.set(kMode, 3.0f);
    rig.set(kDrift, 0.0f);
    play(rig, {60, 67});
    int32_t sounding = -1;
    for (int32_t v = 0; v < 8; ++v)
        if (rig.voice(v).state == voiceData::held)
            sounding = v;
    ASSERT_GE(sounding, 0);
    EXPECT_EQ(rig.voice(sounding).key1, 60);
    EXPECT_EQ(rig.voice(sounding).key2, 67);
    EXPECT_EQ(rig.voice(sounding).pitch2, 67.0f);
    rig.noteOn(55);
    rig.render();
    rig.render();
    for (int32_t v = 0; v < 8; ++v)
        if (rig.voice(v).state == voiceData::held)
            sounding = v;
    EXPECT_EQ(rig.voice(sounding).key1, 55);
    EXPECT_EQ(rig.voice(sounding).key2, 67);
}

// Duo with two keys down: letting go of either leaves the voice playing on
// the other, with both its pitches there; the last key lets it go.
TEST(MonoModes, DuoPlaysOnTheKeyLeftDownAndReleasesAfterTheLast)
{
    for (const float first : {60.0f, 67.0f})
    {
        VoiceRig rig;
        rig.set(kMode, 3.0f);
        rig.set(kDrift, 0.0f);
        play(rig, {60, 67});
        const float left = first == 60.0f ? 67.0f : 60.0f;
        rig.noteOff(first);
        rig.render();
        rig.render();
        int32_t sounding = -1;
        for (int32_t v = 0; v < 8; ++v)
            if (rig.voice(v).state == voiceData::held)
                sounding = v;
        ASSERT_GE(sounding, 0) << "let go of " << first;
        EXPECT_EQ(rig.voice(sounding).key1, static_cast<int32_t>(left));
        EXPECT_EQ(rig.voice(sounding).key2, static_cast<int32_t>(left));
        rig.noteOff(left);
        rig.render();
        EXPECT_NE(rig.voice(sounding).state, voiceData::held) << "the last key lets it go";
    }
}

// Duo with three keys down: letting go of both outer keys in one chunk
// leaves the voice on the key between (the stuck-voice guard saw neither of
// the voice's two keys down and released it).
TEST(MonoModes, DuoPlaysOnTheMiddleKeyWhenBothOuterKeysGoInOneChunk)
{
    for (const int32_t secondOffset : {0, 31})
    {
        SCOPED_TRACE(secondOffset);
        VoiceRig rig;
        rig.set(kMode, 3.0f);
        rig.set(kDrift, 0.0f);
        play(rig, {60, 63, 64});
        ASSERT_EQ(rig.voice(0).state, voiceData::held);
        ASSERT_EQ(rig.voice(0).key2, 64);
        rig.noteOff(60, 7);
        rig.noteOff(64, secondOffset);
        rig.renderSamples(64 * 3);
        EXPECT_EQ(rig.voice(0).state, voiceData::held);
        EXPECT_EQ(rig.voice(0).key1, 63);
        EXPECT_EQ(rig.voice(0).key2, 63);
        EXPECT_EQ(rig.gatesSince(0), "0:1");
        rig.noteOff(63);
        rig.render();
        EXPECT_EQ(rig.gatesSince(0), "0:1 0:0");
    }
}

TEST(ContinuousEnvelopes, AReusedSoundingVoiceStartsWithKindThreeAndNoFade)
{
    VoiceRig rig;
    rig.set(kVoices, 0.0f); // two voices, two clusters at most
    rig.set(kContinuousEnv, 1.0f);
    play(rig, {60, 64});
    const size_t gates = rig.module->gateCount;
    rig.noteOn(65);
    rig.render();
    EXPECT_EQ(rig.gatesSince(gates), "1:3");
    EXPECT_EQ(rig.voice(1).key1, 65);
}

// Mono with continuing envelopes: the notes of a chord that come in one
// chunk take the one voice the first of them took, so the last sounds
// alone (each took a voice of its own and the chord sounded, taking even
// another channel's voice), and letting go of it returns to the next.
TEST(ContinuousEnvelopes, MonoPlaysAChordInOneChunkOnOneVoice)
{
    for (const int32_t secondOffset : {0, 40})
    {
        SCOPED_TRACE(secondOffset);
        VoiceRig rig;
        rig.set(kVoices, 0.0f); // two voices
        rig.set(kMode, 1.0f);
        rig.set(kContinuousEnv, 1.0f);
        rig.noteOn(72, 100.0f, 0, 1);
        rig.render();
        rig.noteOn(60);
        rig.noteOn(64, 100.0f, secondOffset);
        rig.noteOn(67, 100.0f, secondOffset);
        rig.render();
        EXPECT_EQ(rig.gatesSince(0), "0:1 1:1");
        EXPECT_EQ(rig.voice(0).key1, 72);
        EXPECT_EQ(rig.voice(0).channel, 1);
        EXPECT_EQ(rig.voice(1).key1, 67);
        EXPECT_EQ(rig.sounding(), 2);
        rig.noteOff(67);
        rig.render();
        EXPECT_EQ(rig.gatesSince(2), "1:3");
        EXPECT_EQ(rig.voice(1).key1, 64);
        EXPECT_EQ(rig.voice(0).state, voiceData::held);
    }
}

TEST(StackedVoices, ANoteSoundsOnEveryVoiceOfItsCluster)
{
    VoiceRig rig;
    rig.set(kVoiceStack, 3.0f);
    play(rig, {60, 64});
    EXPECT_EQ(rig.gatesSince(0), "0:1 1:1 2:1 3:1 4:1 5:1");
    for (int32_t v = 0; v < 3; ++v)
    {
        EXPECT_EQ(rig.voice(v).key1, 60);
        EXPECT_EQ(rig.voice(v).stackIndex, v);
        EXPECT_EQ(rig.voice(v + 3).key1, 64);
    }
    rig.noteOff(60);
    rig.render();
    EXPECT_EQ(rig.gatesSince(6), "0:0 1:0 2:0");
}

TEST(ModeChange, SoundingVoicesFadeOutOverThirtyOneBlocks)
{
    VoiceRig rig;
    play(rig, {60, 64});
    const size_t gates = rig.module->gateCount;
    const uint32_t runBefore = rig.module->blocksRun[0];
    rig.set(kMode, 1.0f);
    EXPECT_EQ(rig.gatesSince(gates), "0:2 1:2");
    rig.render();
    EXPECT_NEAR(rig.voice(0).gain, 1.0f - 16.0f / 127.0f, 1e-5);
    EXPECT_EQ(rig.voice(0).playing, 2);
    EXPECT_EQ(rig.module->blocksRun[0], runBefore + 4);
    rig.renderSamples(static_cast<int64_t>(6) * 64);
    EXPECT_EQ(rig.voice(0).playing, 2);
    rig.render();
    EXPECT_EQ(rig.voice(0).playing, 0);
    rig.render();
    EXPECT_EQ(rig.voice(0).state, voiceData::idle);
    EXPECT_EQ(rig.voice(1).state, voiceData::idle);
    // The new mode plays from there.
    play(rig, {60, 64});
    EXPECT_EQ(rig.sounding(), 2);
    EXPECT_EQ(rig.gatesSince(gates), "0:2 1:2 2:1 2:2 3:1");
}

} // namespace
