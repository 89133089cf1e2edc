// Saving and loading the real product's state through the VST2 binary
// interface: program names of any text come back, a chunk is loaded whole or
// not at all, and the host's names, rates and event lists are read within
// their bounds.
#include "ProductPlugin.h"

#include "AudioModulesFrame/framework/AM_ParaMan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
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
    values.reserve(kChangedParameters);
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

// A host may hand back a bank chunk as a program and the other way round:
// either loads through either call, with its name and every parameter, and
// each chunk asked for afterwards is the one the host gave.
TEST(Vst2StateLoad, EitherChunkLoadsThroughEitherCall)
{
    ProductPlugin saved;
    changeParameters(saved);
    saved.renameProgram("Crossed");
    for (const bool given : {false, true})
        for (const bool asProgram : {false, true})
        {
            SCOPED_TRACE(testing::Message() << (given ? "program" : "bank") << " chunk set as "
                                            << (asProgram ? "program" : "bank"));
            const std::string chunk = saved.chunk(given);
            ProductPlugin loaded;
            EXPECT_EQ(loaded.setChunk(chunk, asProgram), 1);
            EXPECT_EQ(loaded.programName(), "Crossed");
            EXPECT_EQ(parameters(loaded), parameters(saved));
            EXPECT_TRUE(loaded.chunk(false) == saved.chunk(false));
            EXPECT_TRUE(loaded.chunk(true) == saved.chunk(true));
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

// The product's sound with a metadata block after its program line.
std::string withMetadata(ProductPlugin& plugin, const std::string& metadata)
{
    const std::string bank = plugin.chunk(false);
    const size_t text = bank.find('\n') + 1;
    return bank.substr(0, text) + metadata + bank.substr(text);
}

// A program name that looks like metadata is the program's name: the
// metadata stays what it was through every save and reload.
TEST(Vst2StateLoad, AProgramNameNeverChangesTheMetadata)
{
    const std::string metadata = "/*@Meta\n\nBank:\n'Factory'\n\nAuthor:\n'Ann'\n\n"
                                 "Description:\n'two\\r\\nlines'\n\n*/\n\n";
    for (const char* name :
         {"@Meta Bank:'x", "@Meta\nBank:\n'x", "@meta Author:'y'\n", "/*@Meta Usage:'z' */"})
        for (const bool program : {false, true})
        {
            ProductPlugin first;
            ASSERT_EQ(first.setChunk(withMetadata(first, metadata), false), 1);
            first.renameProgram(name);
            std::string saved = first.chunk(program);
            ASSERT_NE(saved.find(metadata), std::string::npos) << name;
            for (int cycle = 0; cycle < 3; ++cycle)
            {
                ProductPlugin next;
                EXPECT_EQ(next.setChunk(saved, program), 1) << name;
                EXPECT_EQ(next.programName(), first.programName()) << name;
                const std::string again = next.chunk(program);
                EXPECT_TRUE(again == saved) << name << " in cycle " << cycle << "\n"
                                            << again.substr(0, 300);
                saved = again;
            }
        }
}

// A line break in a metadata text, whichever form it has, is saved as what
// it reads back as: the state is a fixed point of save and reload.
TEST(Vst2StateLoad, MetadataLineBreaksAreAFixedPointOfSaveAndReload)
{
    for (const char* text : {"two\nlines", "two\rlines", "two\r\nlines\n"})
    {
        ProductPlugin first;
        std::strcpy(first.engine().getParaMan()->getMetadata(AM_ParaMan::kDescription), text);
        std::strcpy(first.engine().getParaMan()->getMetadata(AM_ParaMan::kAuthor), text);
        const std::string saved = first.chunk(false);
        ProductPlugin second;
        ASSERT_EQ(second.setChunk(saved, false), 1);
        EXPECT_TRUE(second.chunk(false) == saved) << text;
        EXPECT_NE(second.chunk(false).find("Description:\n'two\\r\\nlines"), std::string::npos);
    }
}

// Every published parameter at a random value comes back bit for bit in a
// fresh instance, through the bank and the program chunk.
TEST(Vst2StateLoad, EveryParameterComesBackBitForBitAtRandomValues)
{
    uint32_t x = 0x9E3779B9u;
    for (const bool program : {false, true})
    {
        ProductPlugin saved;
        const VstInt32 count = saved.effect->numParams;
        ASSERT_GT(count, 100);
        for (VstInt32 i = 0; i < count; ++i)
        {
            x = x * 1664525u + 1013904223u;
            saved.effect->setParameter(saved.effect, i, static_cast<float>(x >> 8) / 16777216.0f);
        }
        std::vector<float> want;
        want.reserve(count);
        for (VstInt32 i = 0; i < count; ++i)
            want.push_back(saved.effect->getParameter(saved.effect, i));
        const std::string chunk = saved.chunk(program);

        ProductPlugin loaded;
        ASSERT_EQ(loaded.setChunk(chunk, program), 1);
        int differing = 0;
        for (VstInt32 i = 0; i < count; ++i)
        {
            const float got = loaded.effect->getParameter(loaded.effect, i);
            if (std::bit_cast<uint32_t>(got) !=
                std::bit_cast<uint32_t>(want[static_cast<size_t>(i)]))
            {
                ++differing;
                ADD_FAILURE() << "parameter " << i << ": " << got << " for "
                              << want[static_cast<size_t>(i)];
            }
        }
        EXPECT_EQ(differing, 0) << "of " << count;
        EXPECT_TRUE(loaded.chunk(program) == chunk);
    }
}

// A state cut at a line end and given its zero again is refused: the
// instance keeps everything it had.
TEST(Vst2StateLoad, AChunkCutAtALineEndIsRefused)
{
    ProductPlugin source;
    changeParameters(source);
    const std::string state = source.chunk(true);
    ProductPlugin target;
    const std::string before = target.chunk(false);
    for (const char* after : {"#cm=PCore\n", "Swing=", "#cm=VCC\n", "#cm=Delay1\n", "Wow="})
    {
        const size_t at = state.find(after);
        ASSERT_NE(at, std::string::npos) << after;
        const size_t cut = state.find('\n', at) + 1;
        for (const bool program : {false, true})
        {
            EXPECT_EQ(target.setChunk(state.substr(0, cut) + std::string(4, '\0'), program), 0)
                << after;
            EXPECT_TRUE(target.chunk(false) == before) << after;
        }
    }
}

TEST(Vst2StateLoad, AnUnterminatedProgramNameIsReadWithinItsTwentyFourBytes)
{
    ProductPlugin plugin;
    std::vector<char> name(kVstMaxProgNameLen, 'N');
    plugin.dispatch(effSetProgramName, 0, 0, name.data());
    EXPECT_EQ(plugin.programName(), std::string(kVstMaxProgNameLen - 1, 'N'));
}

// A host asks the texts of an index the instance does not have (a session
// saved with more parameters) in a buffer of its own, not cleared: each
// answer is a terminated text within the buffer, empty but for the label's
// placeholder.
TEST(Vst2StateLoad, TextsOfAnIndexWithoutAParameterAreTerminated)
{
    ProductPlugin plugin;
    const VstInt32 count = plugin.effect->numParams;
    for (const VstInt32 index : {-1, count, AM_VST_base::kUnpublishedBase - 1, 1 << 30})
        for (const VstInt32 opcode : {effGetParamName, effGetParamDisplay, effGetParamLabel})
        {
            SCOPED_TRACE(testing::Message() << "index " << index << " opcode " << opcode);
            std::vector<char> text(64, 'x');
            plugin.dispatch(opcode, index, 0, text.data());
            ASSERT_NE(std::memchr(text.data(), 0, text.size()), nullptr);
            EXPECT_STREQ(text.data(), opcode == effGetParamLabel ? "unit" : "");
        }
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
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the bytes of the pointer itself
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
