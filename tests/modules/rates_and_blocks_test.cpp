// The product's sound across sample rates and host block sizes: the voice
// filter's pitch at every rate, the delay's echo times at every rate (and
// nothing before a tap at the line's end), and the glide's length at any
// host block.
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "ProductPatchRig.h"
#include "modules/Quintar_OscSourceList.h"
#include "support/DelayEchoes.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{

using qxr_test::ProductRig;
namespace S = Quintar_OscSourceList;

// The ringing frequency of the voice's resonant low-pass fed with white
// noise, at a cutoff (semitones) and a rate, looked for between lowHz and
// highHz over a window of windowSeconds.
double resonanceHz(double rateHz, int32_t quality, float cutoff, double lowHz, double highHz,
                   double windowSeconds)
{
    ProductRig rig(rateHz);
    EXPECT_TRUE(rig.setVoiceQuality(quality));
    rig.set("PhsIV", "OutSrc1", static_cast<float>(S::kLowpass1));
    rig.set("Filt1", "FMSrc", static_cast<float>(S::kWhite));
    rig.set("Filt1", "Cutoff", cutoff);
    rig.set("Filt1", "Res", 97.0f);
    rig.play(8192);
    rig.noteOn(69.0f);
    const auto settled = rig.recordedLeft.size() + static_cast<size_t>(rateHz * 0.3);
    const auto window = static_cast<size_t>(rateHz * windowSeconds);
    rig.play(settled + window - rig.recordedLeft.size());
    EXPECT_EQ(rig.voice()->getOscParams()->CalibratedQuality, quality)
        << "the voice played in the quality asked for";
    // On a grid of 0.3 % (a twentieth of a semitone).
    return qxr_test::strongestHz(rig.recordedLeft, settled, window, rateHz, lowHz, highHz, 1.003);
}

// Below 36 kHz the cutoff table was built for 36 kHz: the filter sounded
// 12 log2(36000 / rate) semitones too low (8.5 at 22.05 kHz, 26 at 8 kHz).
// Far above 96 kHz the measured corrections were extrapolated many times
// over: at 384 kHz a cutoff of 54 semitones rang 2.5 semitones low.
TEST(RatesAndBlocks, TheResonantFilterKeepsItsPitchAtEveryRate)
{
    const struct
    {
        float cutoff;
        double lowHz;
        double highHz;
        double windowSeconds;
        std::vector<double> rates;
    } rows[] = {
        {100.0f, 300.0, 3500.0, 0.5, {8000.0, 11025.0, 22050.0, 32000.0}}, // about 1.3 kHz
        {54.0f, 50.0, 200.0, 1.0, {192000.0, 384000.0}},                   // about 92 Hz
    };
    for (int32_t quality : {0, 1})
    {
        for (const auto& row : rows)
        {
            const double reference =
                resonanceHz(44100.0, quality, row.cutoff, row.lowHz, row.highHz, row.windowSeconds);
            ASSERT_GT(reference, 0.0);
            for (double rate : row.rates)
            {
                SCOPED_TRACE(testing::Message() << "quality " << quality << ", cutoff "
                                                << row.cutoff << ", " << rate << " Hz");
                const double hz = resonanceHz(rate, quality, row.cutoff, row.lowHz, row.highHz,
                                              row.windowSeconds);
                // Within a semitone of 44.1 kHz: the peak of ringing noise
                // wanders by up to half of one from run to run.
                EXPECT_NEAR(12.0 * std::log2(hz / reference), 0.0, 1.0);
            }
        }
    }
}

// When the delay's echoes of a short note start on the left and the right
// output, in seconds from the note: the taps at LDel 8 and RDel 12
// sixteenths (1 s and 1.5 s at 120 bpm), no dry signal. The instance runs
// at startHz first and is then set to rateHz as a host does it.
std::pair<double, double> echoSeconds(double startHz, double rateHz)
{
    ProductRig rig(startHz);
    if (rateHz != startHz)
    {
        rig.play(8192);
        rig.context->setSampleRate(rateHz);
        rig.manager->reset();
    }
    qxr_test::setEchoesOnly(*rig.manager);
    rig.play(8192);
    rig.recordedLeft.clear();
    rig.recordedRight.clear();
    rig.noteOn(69.0f);
    rig.play(static_cast<size_t>(rateHz * 0.05));
    rig.noteOff(69.0f);
    rig.play(static_cast<size_t>(rateHz * 1.7));
    const auto onset = [rateHz](const std::vector<float>& x)
    {
        const std::ptrdiff_t first = qxr_test::firstSound(x.data(), x.size());
        return first < 0 ? -1.0 : static_cast<double>(first) / rateHz;
    };
    return {onset(rig.recordedLeft), onset(rig.recordedRight)};
}

// The delay line held 2.7 s at 48 kHz and a quarter of that at 192 kHz:
// echoes longer than 1.36 s at 96 kHz or 0.68 s at 192 kHz all came at
// those times (an echo of 8 sixteenths at 120 bpm came after 0.68 s).
TEST(RatesAndBlocks, TheDelaysEchoesComeAtTheirTimesAtEveryRate)
{
    const struct
    {
        double startHz;
        double rateHz;
    } rows[] = {
        {48000.0, 48000.0},   {44100.0, 44100.0},  {96000.0, 96000.0},  {176400.0, 176400.0},
        {192000.0, 192000.0}, {48000.0, 192000.0}, {192000.0, 48000.0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.startHz << " Hz, then " << row.rateHz << " Hz");
        const auto [left, right] = echoSeconds(row.startHz, row.rateHz);
        // Within the note's attack and the buffered path's latency.
        EXPECT_NEAR(left, 1.0, 0.005);
        EXPECT_NEAR(right, 1.5, 0.005);
    }
}

// A tap set longer than the line holds (16 sixteenths at 20 bpm) sits at
// the line's end. The glide there left it a little past the end in host
// blocks of some sizes, and a tap past the end wrapped to the newest values:
// the note sounded on that side at once, at up to its full level, where only
// the line's length later an echo may come (2.7 s at every rate).
TEST(RatesAndBlocks, ATapAtTheLinesEndSoundsNothingBeforeIt)
{
    const struct
    {
        double rateHz;
        uint32_t block;
    } rows[] = {
        {44100.0, 100}, {48000.0, 16},   {48000.0, 48},  {96000.0, 1},
        {96000.0, 64},  {96000.0, 4096}, {192000.0, 32}, {192000.0, 4096},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.rateHz << " Hz, host blocks of " << row.block);
        ProductRig rig(row.rateHz);
        rig.context->tempo = 20.0;
        qxr_test::setEchoesOnly(*rig.manager);
        rig.set("Delay1", "LDel", 16.0f);
        rig.play(8192, row.block);
        rig.recordedLeft.clear();
        rig.noteOn(69.0f);
        rig.play(static_cast<size_t>(row.rateHz * 0.05), row.block);
        rig.noteOff(69.0f);
        rig.play(static_cast<size_t>(row.rateHz * 0.5), row.block);
        EXPECT_EQ(qxr_test::firstSound(rig.recordedLeft.data(), rig.recordedLeft.size()), -1);
    }
}

// How far the glide's progress is, after about a quarter second of a glide
// of half a second (Porta 50), from the share of it the rendered samples
// stand for: the second note of a mono phrase played in host blocks of
// blockSamples.
float glideProgressOffset(uint32_t blockSamples)
{
    ProductRig rig(48000.0);
    rig.set("VCC", "Mode", 1.0f);
    rig.set("VCC", "Porta", 50.0f);
    rig.play(8192, blockSamples);
    rig.noteOn(57.0f);
    rig.play(4800, blockSamples);
    rig.noteOn(69.0f);
    const size_t start = rig.recordedLeft.size();
    rig.play(12000, blockSamples);
    auto* circuit = static_cast<AM_VoiceCircuit*>(
        AM_AudioObject::findByShortName(rig.manager->getMainLoop(), "VCC"));
    float progress = -1.0f;
    for (int32_t v = 0; circuit && v < AM_VoiceCircuit::kMaxVoices; ++v)
        if (circuit->getVoice(v).playing >= 1)
            progress = circuit->getVoice(v).glideProgress[0];
    const auto rendered = static_cast<float>(rig.recordedLeft.size() - start);
    return progress - rendered / 24000.0f;
}

// A call over n blocks added n^2 shares of a whole chunk's step: at host
// blocks below 64 samples the glide lasted up to four times as long.
TEST(RatesAndBlocks, AGlideLastsAsLongAtEveryHostBlock)
{
    for (uint32_t block : {1u, 7u, 16u, 17u, 32u, 48u, 64u, 256u, 4096u})
    {
        SCOPED_TRACE(testing::Message() << "host blocks of " << block);
        // Within a chunk and the latency (80 samples) of the expected point.
        EXPECT_NEAR(glideProgressOffset(block), 0.0f, 80.0f / 24000.0f);
    }
}

} // namespace
