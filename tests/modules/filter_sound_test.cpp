// The voice filter as a sound designer hears it through the product's engine:
// the pitch of its self-oscillation against the cutoff (with and without key
// follow, in both qualities) and the slope of each output around the cutoff.
#include "ProductPatchRig.h"
#include "modules/Quintar_Osc.h"
#include "modules/Quintar_OscSourceList.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{

using qxr_test::ProductRig;
namespace S = Quintar_OscSourceList;

constexpr double kRateHz = 48000.0;

// Cutoff c (semitones) sets the filter to 220 x 2^((c - 69) / 12) Hz; note n
// sounds an undistorted Osc1 at the same frequency (its cosine read twice a
// lane cycle), so a tone of note n meets the filter at cutoff n.
double cutoffHz(double cutoff)
{
    return 220.0 * std::pow(2.0, (cutoff - 69.0) / 12.0);
}

struct Setting
{
    const char* module;
    const char* parameter;
    float value;
};

// A note of `seconds` on the default patch with the settings; quality 1
// ("High") is written into the voice's parameter block, since the
// descriptor's range keeps hosts and presets at "Good".
std::vector<float> play(const std::vector<Setting>& settings, int32_t quality, float note,
                        double seconds)
{
    ProductRig rig(kRateHz);
    rig.set("VCC", "Drft", 0.0f);
    for (const Setting& s : settings)
    {
        EXPECT_GE(rig.id(s.module, s.parameter), 0) << s.module << ":" << s.parameter;
        rig.set(s.module, s.parameter, s.value);
    }
    if (!rig.setVoiceQuality(quality))
    {
        ADD_FAILURE() << "no oscillator voice";
        return {};
    }
    rig.play(4096);
    rig.recordedLeft.clear();
    rig.noteOn(note);
    rig.play(static_cast<size_t>(kRateHz * seconds));
    // The voice played in that quality: its cutoff table was built for it.
    EXPECT_EQ(rig.voice()->getOscParams()->CalibratedQuality, quality);
    return rig.recordedLeft;
}

// With resonance at its top and nothing at its input the low-pass rings by
// itself (the voice's noise seeds it) at the cutoff, Cutoff + (key + 1) x
// 0.64 x KeyFollow semitones, steadily and at a moderate level.
TEST(FilterSound, SelfOscillationSoundsAtTheCutoffAndFollowsTheKey)
{
    const struct
    {
        float cutoff;
        float keyFollow;
        float note;
    } rows[] = {
        {54.0f, 0.0f, 64.0f},  {78.0f, 0.0f, 64.0f},   {102.0f, 0.0f, 64.0f},
        {126.0f, 0.0f, 64.0f}, {30.0f, 100.0f, 36.0f}, {30.0f, 100.0f, 84.0f},
        {60.0f, 50.0f, 40.0f}, {60.0f, 50.0f, 88.0f},
    };
    for (int32_t quality : {0, 1})
    {
        for (const auto& row : rows)
        {
            // The key signal is (note - 64) / 64.
            const double expectedHz = cutoffHz(row.cutoff + row.note * row.keyFollow / 100.0);
            SCOPED_TRACE(testing::Message()
                         << "quality " << quality << ", cutoff " << row.cutoff << ", key follow "
                         << row.keyFollow << ", note " << row.note << ": " << expectedHz << " Hz");
            const std::vector<float> x = play({{"PhsIV", "OutSrc1", float(S::kLowpass1)},
                                               {"Filt1", "Cutoff", row.cutoff},
                                               {"Filt1", "KeyFol", row.keyFollow},
                                               {"Filt1", "Res", 100.0f}},
                                              quality, row.note, 0.8);
            const size_t from = static_cast<size_t>(kRateHz * 0.5);
            const size_t n = static_cast<size_t>(kRateHz * 0.25);
            ASSERT_GE(x.size(), from + n);
            const double hz = qxr_test::strongestHz(x, from, n, kRateHz, expectedHz / 1.06,
                                                    expectedHz * 1.06, 1.0006);
            // Within a sixth of a semitone (the measured corrections leave
            // under a tenth).
            EXPECT_NEAR(12.0 * std::log2(hz / expectedHz), 0.0, 0.17);
            double sum = 0.0;
            for (size_t i = from; i < from + n; ++i)
                sum += static_cast<double>(x[i]) * x[i];
            const double rms = std::sqrt(sum / static_cast<double>(n));
            EXPECT_GT(rms, 0.03);
            EXPECT_LT(rms, 0.3);
        }
    }
}

// Without resonance each output shapes a tone half, at and twice the cutoff
// as its slope gives, r the tone over the cutoff: the poles' low-passes
// (1 + r^2)^(-n/2), the band-pass r / (1 + r^2) (LP6 - LP12) and the
// high-pass r^2 / (1 + r^2) / 2 (two poles at half level).
TEST(FilterSound, EachOutputHasItsSlopeAroundTheCutoff)
{
    const auto lowPass = [](int poles)
    { return [poles](double r) { return std::pow(1.0 + r * r, -0.5 * poles); }; };
    const struct
    {
        int32_t output;
        std::function<double(double)> gain;
    } rows[] = {
        {S::kLP6_1, lowPass(1)},
        {S::kLP12_1, lowPass(2)},
        {S::kLP18_1, lowPass(3)},
        {S::kLowpass1, lowPass(4)},
        {S::kBP1, [](double r) { return r / (1.0 + r * r); }},
        {S::kHighpass1, [](double r) { return r * r / (1.0 + r * r) / 2.0; }},
    };
    constexpr float kCutoff = 90.0f;
    const size_t from = static_cast<size_t>(kRateHz * 0.3);
    const size_t n = static_cast<size_t>(kRateHz * 0.25);
    for (float offset : {-12.0f, 0.0f, 12.0f})
    {
        const float note = kCutoff + offset;
        const double hz = cutoffHz(note);
        const std::vector<float> dry =
            play({{"Osc1", "Vol", 10.0f}, {"PhsIV", "OutSrc1", float(S::kOsc1)}}, 0, note, 0.6);
        ASSERT_GE(dry.size(), from + n);
        const double dryPower = qxr_test::powerAt(dry, from, n, hz, kRateHz);
        for (const auto& row : rows)
        {
            SCOPED_TRACE(testing::Message() << "output " << row.output << ", tone " << offset
                                            << " semitones from the cutoff");
            const std::vector<float> wet = play({{"Osc1", "Vol", 10.0f},
                                                 {"Filt1", "FMSrc", float(S::kOsc1)},
                                                 {"Filt1", "Cutoff", kCutoff},
                                                 {"PhsIV", "OutSrc1", float(row.output)}},
                                                0, note, 0.6);
            ASSERT_GE(wet.size(), from + n);
            const double db =
                10.0 * std::log10(qxr_test::powerAt(wet, from, n, hz, kRateHz) / dryPower);
            const double expectedDb = 20.0 * std::log10(row.gain(std::pow(2.0, offset / 12.0)));
            // Within 0.6 dB: the stages' saturation and the measured cutoff
            // correction move it by tenths.
            EXPECT_NEAR(db, expectedDb, 0.6);
        }
    }
}

} // namespace
