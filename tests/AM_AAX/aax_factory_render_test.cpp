// Every preset of the factory bank played through the AAX face's native
// procedure and through the VST2 face's processReplacing, both in this
// process with the host playing at 120 bpm: a chord and a release that
// sound the same, sample for sample.
#include "AaxRig.h"

#include "AM_VST/ProductPlugin.h"
#include "support/FactoryBank.h"
#include "support/SampleCompare.h"

#include <cmath>
#include <filesystem>
#include <vector>

namespace
{

// At 48 kHz and 120 bpm a block of 375 samples is 1/64 of a quarter: both
// hosts' positions are exact in either's units.
constexpr int32_t kFrames = 375;
constexpr int kBlocks = 48;
constexpr int kReleaseBlock = 32;
constexpr float kRateHz = 48000.0f;
constexpr uint32_t kTicksPerQuarter = 960000;
constexpr int64_t kTicksPerBlock = kTicksPerQuarter / 64;
constexpr int kChord[] = {48, 55, 60, 64};
constexpr int kReleasedKey = 60;
constexpr int32_t kReleaseOffset = 3;

// The key's offset in the first block: the chord's keys come apart.
int32_t onsetOf(int key)
{
    return key == kChord[0] ? 0 : 7;
}

// The interleaved stereo output of the AAX face.
std::vector<float> playThroughAax(const std::filesystem::path& preset)
{
    return aax_test::playProductThroughAax(
        preset, kRateHz, kFrames, kBlocks,
        [](int block, aax_host::DrivenInstance& driven)
        {
            aax_host::SettableTransport& host = driven.transport;
            if (block == 0)
            {
                host.playing = true;
                host.ticksPerQuarter = kTicksPerQuarter;
                for (const int key : kChord)
                    driven.midiIn.addMessage(static_cast<uint32_t>(onsetOf(key)), 0x90,
                                             static_cast<uint8_t>(key), 100);
            }
            host.ticks = kTicksPerBlock * block;
            host.beat = static_cast<int32_t>(host.ticks / kTicksPerQuarter % 4) + 1;
            host.ticksInBeat = host.ticks % kTicksPerQuarter;
            host.sampleLocation = static_cast<int64_t>(kFrames) * block;
            if (block == kReleaseBlock)
                driven.midiIn.addMessage(kReleaseOffset, 0x80, kReleasedKey, 0);
        });
}

// The interleaved stereo output of the VST2 face.
std::vector<float> playThroughVst2(const std::filesystem::path& preset)
{
    vst_test::ProductPlugin plugin;
    plugin.start(kRateHz, kFrames);
    if (!plugin.engine().loadPreset(preset))
    {
        ADD_FAILURE() << "the VST2 instance did not load the preset";
        return {};
    }
    plugin.host.giveTime = true;
    VstTimeInfo& time = plugin.host.time;
    time.flags =
        kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    time.sampleRate = kRateHz;
    time.tempo = 120.0;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    VstMidiEvent chord[std::size(kChord)];
    struct
    {
        VstEvents list;
        VstEvent* more[std::size(kChord)];
    } events{};
    events.list.numEvents = static_cast<VstInt32>(std::size(kChord));
    // The record declares two pointers; the rest follow in more.
    VstEvent** slots = events.list.events;
    for (size_t k = 0; k < std::size(kChord); ++k)
    {
        chord[k] = qxr_test::midiMessage(0x90, kChord[k], 100, onsetOf(kChord[k]));
        slots[k] = reinterpret_cast<VstEvent*>(&chord[k]);
    }
    std::vector<float> left(kFrames), right(kFrames);
    float* outputs[2] = {left.data(), right.data()};
    std::vector<float> played;
    for (int block = 0; block < kBlocks; ++block)
    {
        time.samplePos = static_cast<double>(kFrames) * block;
        time.ppqPos = block / 64.0;
        time.barStartPos = 4.0 * std::floor(time.ppqPos / 4.0);
        if (block == 0)
            plugin.dispatch(effProcessEvents, 0, 0, &events.list);
        if (block == kReleaseBlock)
            plugin.sendMidi(0x80, kReleasedKey, 0, kReleaseOffset);
        plugin.effect->processReplacing(plugin.effect, nullptr, outputs, kFrames);
        for (int32_t i = 0; i < kFrames; ++i)
        {
            played.push_back(left[static_cast<size_t>(i)]);
            played.push_back(right[static_cast<size_t>(i)]);
        }
    }
    return played;
}

TEST(AaxFactoryRender, EveryPresetSoundsAsThroughTheVst2FaceSampleForSample)
{
    const std::vector<std::filesystem::path> files = qxr_test::factoryPresetFiles();
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files)
    {
        SCOPED_TRACE(file.stem().string());
        const std::vector<float> aax = playThroughAax(file);
        const std::vector<float> vst2 = playThroughVst2(file);
        ASSERT_EQ(aax.size(), vst2.size());
        EXPECT_GT(qxr_test::peakOf(aax), 1e-4f) << "the chord sounds (a riser but softly)";
        const size_t frame = qxr_test::firstPartingSample(aax, vst2);
        EXPECT_EQ(frame, aax.size()) << "the faces part at frame " << frame / 2;
    }
}

} // namespace
