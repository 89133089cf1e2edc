// The modulation mapper in the product's patch, played through the render
// entry: the step it picks for the wheels and the other sources it offers.
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "ObjectLibrary/AM_ModMapper.h"
#include "ProductPatchRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using qxr_test::ProductRig;

constexpr float kNumFour = 2.0f; // "Num" index of 4 steps

AM_ModMapper* mapperOf(ProductRig& rig)
{
    return static_cast<AM_ModMapper*>(
        AM_AudioObject::findByShortName(rig.manager->getMainLoop(), "MMap1"));
}

// A held note with the mapper on 4 steps of -1, -0.5, 0.5 and 1, fed from
// the source of the manager's list named sourceName.
void playMapper(ProductRig& rig, float mode, const char* sourceName)
{
    const AM_ParaMan* paraMan = rig.manager->getParaMan();
    int32_t source = -1;
    for (int32_t i = 0; i < paraMan->getNumModSources(); ++i)
        if (std::string(paraMan->getModSourceNames()[i].name) == sourceName)
            source = i;
    ASSERT_GT(source, 0) << sourceName;
    rig.set("MMap1", "Mode", mode);
    rig.set("MMap1", "Num", kNumFour);
    rig.set("MMap1", "MSrc", static_cast<float>(source));
    std::vector<float> steps(AM_ModMapper::kSteps, 0.0f);
    steps[0] = -1.0f;
    steps[1] = -0.5f;
    steps[2] = 0.5f;
    steps[3] = 1.0f;
    rig.manager->getParaMan()->setParameterValueComplex(rig.id("MMap1", "Stps"), steps.data(),
                                                        sizeof(float) * AM_ModMapper::kSteps);
    rig.play(1024);
    rig.noteOn(60.0f);
    rig.play(2048);
}

// The mapper's output once the smoother has settled after the MIDI bytes.
float mappedAfter(ProductRig& rig, std::vector<uint8_t> bytes)
{
    rig.manager->receiveMidiBytes(bytes.data(), 0);
    rig.play(8192);
    AM_ModMapper* mapper = mapperOf(rig);
    return rig.context->modCurrentValues[mapper->getMapperParams()->OutputLane];
}

// The pitch wheel and the LFO run from -1 to 1: their centre maps to the
// middle step, the bottom to the first; the mod wheel runs from 0 to 1.
TEST(ProductMapper, BipolarSourcesSpanTheStepsFromTheirBottomToTheirTop)
{
    struct Case
    {
        const char* name;
        float mode;
        std::vector<uint8_t> bytes;
        float expected;
        int32_t meter;
    };
    const Case cases[] = {
        {"PitchW", 2.0f, {0xE0, 0x00, 0x40}, 0.5f, 2}, // centre: step N / 2
        {"PitchW", 2.0f, {0xE0, 0x00, 0x00}, -1.0f, 0},
        {"PitchW", 2.0f, {0xE0, 0x7F, 0x7F}, 1.0f, 3},
        {"PitchW", 1.0f, {0xE0, 0x00, 0x30}, 0.0f, 1}, // -0.25: p = 1.5, between steps 1 and 2
        {"ModWhl", 2.0f, {0xB0, 0x01, 0x00}, -1.0f, 0},
        {"ModWhl", 2.0f, {0xB0, 0x01, 0x40}, 0.5f, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.name << " mode " << c.mode << " value " << static_cast<int>(c.bytes[2]));
        ProductRig rig;
        playMapper(rig, c.mode, c.name);
        EXPECT_NEAR(mappedAfter(rig, c.bytes), c.expected, 1e-3);
        EXPECT_EQ(mapperOf(rig)->getRunMeter(), static_cast<float>(c.meter));
    }
}

// "Random" gives each note a value from -1 to 1. In "Map Quantise" over 4
// steps the note plays the step of that value's quarter of the whole range,
// so the notes fall on every step, not half of them on the first.
TEST(ProductMapper, ARandomSourcePicksTheStepOverItsWholeRange)
{
    ProductRig rig;
    playMapper(rig, 2.0f, "Random");
    auto* circuit = dynamic_cast<AM_VoiceCircuit*>(
        rig.manager->getModuleObject(rig.manager->findModule("VCC")));
    ASSERT_NE(circuit, nullptr);
    AM_ModMapper* mapper = mapperOf(rig);
    int32_t notesOnStep[4] = {};
    for (int32_t note = 0; note < 40; ++note)
    {
        const auto key = static_cast<float>(48 + note % 24);
        rig.noteOn(key);
        rig.play(1024);
        const float random = circuit->getVoice(mapper->getMeterOwner()).random;
        const auto expected = std::clamp(static_cast<int32_t>((random + 1.0f) * 2.0f), 0, 3);
        EXPECT_EQ(mapper->getRunMeter(), static_cast<float>(expected)) << "random " << random;
        ++notesOnStep[expected];
        rig.noteOff(key);
        rig.play(2048);
    }
    for (const int32_t notes : notesOnStep)
        EXPECT_GE(notes, 4);
}

// The LFO runs from -1 to 1, or from 0 to 1 with its polarity "positive":
// in "Map Quantise" over 4 steps the mapper spreads either range over all
// the steps, each value on the step of its quarter of the range.
TEST(ProductMapper, AnLfoSpansTheStepsInEitherPolarity)
{
    for (const float polarity : {0.0f, 1.0f, 0.0f})
    {
        SCOPED_TRACE(testing::Message() << "polarity " << polarity);
        ProductRig rig;
        rig.set("LFO1", "Sync", -3.0f); // free running
        playMapper(rig, 2.0f, "LFO1 Tri");
        // A preset may change the polarity while the notes sound.
        rig.set("LFO1", "Polar", polarity);
        rig.play(512);
        AM_ModMapper* mapper = mapperOf(rig);
        const int32_t lane = mapper->getMapperParams()->MSrc;
        int32_t lowest = 3;
        int32_t highest = 0;
        for (int32_t block = 0; block < 400; ++block)
        {
            rig.play(256);
            const float lfo = rig.context->modCurrentValues[lane];
            const float position = polarity != 0.0f ? 4.0f * lfo : 2.0f * lfo + 2.0f;
            const auto expected = std::clamp(static_cast<int32_t>(position), 0, 3);
            ASSERT_EQ(mapper->getRunMeter(), static_cast<float>(expected)) << "LFO " << lfo;
            lowest = std::min(lowest, expected);
            highest = std::max(highest, expected);
        }
        EXPECT_EQ(lowest, 0);
        EXPECT_EQ(highest, 3);
    }
}

// "Increment" with the host standing: the steps a note counter takes. After
// a preset (or the editor) changed the step count, before any note, the
// first note still plays the first step; once notes have played, a new
// step count goes on from the counter where it stands.
TEST(ProductMapper, TheFirstNoteAfterAStepCountChangePlaysTheFirstStep)
{
    struct Case
    {
        float numIndex;
        float laterIndex; // set after two notes; < 0: none
        std::vector<int32_t> meters;
    };
    const Case cases[] = {
        {1.0f, -1.0f, {0, 1, 2, 0}},  // 3 steps
        {4.0f, -1.0f, {0, 1, 2, 3}},  // 6 steps
        {12.0f, -1.0f, {0, 1, 2, 3}}, // 24 steps
        {17.0f, 2.0f, {0, 1, 2, 3}},  // 128, then 4: the counter goes on
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "Num " << c.numIndex << " then " << c.laterIndex);
        ProductRig rig;
        rig.play(1024);
        rig.set("MMap1", "Mode", 3.0f);
        rig.set("MMap1", "Num", c.numIndex);
        rig.play(1024);
        std::vector<int32_t> meters;
        for (size_t note = 0; note < c.meters.size(); ++note)
        {
            if (note == 2 && c.laterIndex >= 0.0f)
            {
                rig.set("MMap1", "Num", c.laterIndex);
                rig.play(1024);
            }
            const auto key = static_cast<float>(60 + note);
            rig.noteOn(key);
            rig.play(1024);
            meters.push_back(static_cast<int32_t>(mapperOf(rig)->getRunMeter()));
            rig.noteOff(key);
            rig.play(4096);
        }
        EXPECT_EQ(meters, c.meters);
    }
}

} // namespace

namespace
{

// At the lowest rates the product takes (8 kHz) the mapper's output
// smoother settles on the chosen step as it does at 48 kHz: its coefficient
// would otherwise make it ring ever louder.
TEST(ProductMapper, TheOutputSettlesOnTheStepAtEveryRate)
{
    for (const double rate : {8000.0, 9000.0, 11025.0, 48000.0})
    {
        SCOPED_TRACE(rate);
        ProductRig rig(rate);
        playMapper(rig, 2.0f, "ModWhl");
        const float mapped = mappedAfter(rig, {0xB0, 0x01, 0x40});
        EXPECT_NEAR(mapped, 0.5f, 1e-3);
        for (const float sample : rig.recordedLeft)
            ASSERT_TRUE(std::isfinite(sample));
    }
}

} // namespace
