// Saving and loading the real product's state through the VST2 binary
// interface: program names of any text come back, a chunk is loaded whole or
// not at all, and the host's names, rates and event lists are read within
// their bounds.
#include "ProductPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using vst_test::ProductPlugin;

constexpr int kChangedParameters = 20;

// Moves the first published parameters away from their values so that a
// lost load shows.
void changeParameters(ProductPlugin& plugin)
{
    for (VstInt32 i = 0; i < kChangedParameters; ++i)
        plugin.effect->setParameter(plugin.effect, i, i % 2 ? 0.3f : 0.7f);
}

std::vector<float> parameters(ProductPlugin& plugin)
{
    std::vector<float> values;
    for (VstInt32 i = 0; i < kChangedParameters; ++i)
        values.push_back(plugin.effect->getParameter(plugin.effect, i));
    return values;
}

TEST(Vst2StateLoad, ProgramNamesOfAnyTextComeBackWithEveryParameter)
{
    const char* const names[] = {"Cash$$", "two\nlines", "a // b", "a /* b", "x <? y", "back\\"};
    for (const bool program : {false, true})
        for (const char* name : names)
        {
            ProductPlugin saved;
            changeParameters(saved);
            saved.renameProgram(name);
            const std::string chunk = saved.chunk(program);
            const std::vector<float> want = parameters(saved);

            ProductPlugin loaded;
            EXPECT_EQ(loaded.setChunk(chunk, program), 1) << name;
            EXPECT_EQ(loaded.programName(), saved.programName()) << name;
            EXPECT_EQ(parameters(loaded), want) << name;
            EXPECT_TRUE(loaded.chunk(program) == chunk) << name;
        }
}

TEST(Vst2StateLoad, ABankChunkWrittenBeforeNamesWereEscapedStillLoads)
{
    ProductPlugin saved;
    changeParameters(saved);
    const std::string bank = saved.chunk(false);
    const std::string state = bank.substr(bank.find('\n') + 1);
    ProductPlugin loaded;
    EXPECT_EQ(loaded.setChunk("#pgm=Old 50% Pad\n" + state, false), 1);
    EXPECT_EQ(loaded.programName(), "Old 50% Pad");
    EXPECT_EQ(parameters(loaded), parameters(saved));
}

TEST(Vst2StateLoad, ARefusedChunkAnswersZeroAndChangesNothing)
{
    ProductPlugin source;
    source.renameProgram("Source");
    const std::string good = source.chunk(false);
    const std::string state = source.chunk(true);
    std::string withNul = state;
    withNul[withNul.size() / 2] = 0;
    std::string random(3000, 0);
    uint32_t x = 12345;
    for (char& c : random)
        c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    const std::string refused[] = {
        random,
        "This is a plain text note that a host stored in place of a chunk.\n",
        withNul,
        state.substr(0, state.size() / 2),
        "#AM=Quintar\n#Vers=10006\n#cm=NoSuchModule\nLevel=3\n" + std::string(4, '\0'),
        "#AM=OtherSynth\n#cm=Osc1\nVol=3.00\n" + std::string(4, '\0'),
        "#pgm=x\n",
    };
    ProductPlugin target;
    changeParameters(target);
    target.renameProgram("Kept");
    const std::string before = target.chunk(false);
    for (const std::string& chunk : refused)
        for (const bool program : {false, true})
        {
            EXPECT_EQ(target.setChunk(chunk, program), 0) << chunk.substr(0, 40);
            EXPECT_TRUE(target.chunk(false) == before) << chunk.substr(0, 40);
            EXPECT_EQ(target.programName(), "Kept");
        }
    EXPECT_EQ(target.setChunk(good, false), 1);
    EXPECT_EQ(target.programName(), "Source");
}

TEST(Vst2StateLoad, AnUnterminatedProgramNameIsReadWithinItsTwentyFourBytes)
{
    ProductPlugin plugin;
    std::vector<char> name(kVstMaxProgNameLen, 'N');
    plugin.dispatch(effSetProgramName, 0, 0, name.data());
    EXPECT_EQ(plugin.programName(), std::string(kVstMaxProgNameLen - 1, 'N'));
}

TEST(Vst2StateLoad, SampleRatesOutsideTheSaneRangeKeepThePreviousRate)
{
    ProductPlugin plugin;
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    for (const float rate : {1.0f, 3.0e9f, 100.0f, 5.0e6f})
    {
        plugin.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        EXPECT_EQ(plugin.engine().getProcessContext()->sampleRateDouble, 48000.0) << rate;
    }
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    EXPECT_EQ(plugin.engine().getProcessContext()->sampleRateDouble, 96000.0);
}

TEST(Vst2StateLoad, FiveHundredTwelveEventsInOneCallAllArrive)
{
    ProductPlugin plugin;
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    plugin.dispatch(effSetBlockSize, 0, 512);
    plugin.dispatch(effMainsChanged, 0, 1);
    constexpr int kEvents = 512;
    std::vector<VstMidiEvent> midi(kEvents);
    std::vector<char> block(sizeof(VstEvents) + sizeof(VstEvent*) * kEvents);
    auto* events = reinterpret_cast<VstEvents*>(block.data());
    VstEvent** list = events->events;
    for (int i = 0; i < kEvents; ++i)
    {
        midi[i].type = kVstMidiType;
        midi[i].byteSize = sizeof(VstMidiEvent);
        midi[i].deltaFrames = i % 512;
        midi[i].midiData[0] = static_cast<char>(i % 2 ? 0x80 : 0x90);
        midi[i].midiData[1] = static_cast<char>(36 + (i / 2) % 48);
        midi[i].midiData[2] = 100;
        list[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    }
    // The last note stays on, so the block sounds only if the last event
    // arrived.
    midi[kEvents - 1].midiData[0] = static_cast<char>(0x90);
    events->numEvents = kEvents;
    EXPECT_EQ(plugin.dispatch(effProcessEvents, 0, 0, events), 1);
    std::vector<float> left(512);
    std::vector<float> right(512);
    float* outputs[] = {left.data(), right.data()};
    double peak = 0.0;
    for (int b = 0; b < 8; ++b)
    {
        plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 512);
        for (const float v : left)
        {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(static_cast<double>(v)));
        }
    }
    EXPECT_GT(peak, 0.001);
}

} // namespace
