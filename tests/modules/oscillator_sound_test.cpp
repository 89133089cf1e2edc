// The oscillator as a player hears it through the product's engine: the
// pitch of each tuning mode at the ends of the key range, with the key
// tracked and not, and the pitch that frequency and relative phase
// modulation give.
#include "ProductPatchRig.h"
#include "modules/Quintar_OscSourceList.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using qxr_test::ProductRig;
namespace S = Quintar_OscSourceList;

struct Setting
{
    const char* module;
    const char* parameter;
    float value;
};

// Note n gives the lane 110 x 2^((n - 69) / 12) Hz; an undistorted lane
// reads its cosine once per half cycle, so the tone sounds an octave above
// the lane.
double laneHz(double note)
{
    return 110.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// The strongest frequency within 3 % of expectedHz of Osc1 alone (its
// cosine, without drift), over half a second from a quarter second after
// the note starts.
double soundingHz(const std::vector<Setting>& settings, float note, double expectedHz)
{
    ProductRig rig(48000.0);
    rig.set("VCC", "Drft", 0.0f);
    for (const Setting& s : settings)
    {
        EXPECT_GE(rig.id(s.module, s.parameter), 0) << s.module << ":" << s.parameter;
        rig.set(s.module, s.parameter, s.value);
    }
    rig.play(4096);
    rig.noteOn(note);
    const size_t from = rig.recordedLeft.size() + 12000;
    rig.play(36000);
    return qxr_test::strongestHz(rig.recordedLeft, from, 24000, 48000.0, expectedHz / 1.03,
                                 expectedHz * 1.03);
}

TEST(OscillatorSound, EachTuningModeSoundsItsPitchAtTheEndsOfTheKeyRange)
{
    const struct
    {
        const char* what;
        std::vector<Setting> settings;
        float note;
        double hz;
    } rows[] = {
        {"lowest key, Tune 24", {{"Osc1", "Tune", 24.0f}}, 1.0f, 2.0 * laneHz(25.0)},
        {"highest key", {}, 127.0f, 2.0 * laneHz(127.0)},
        {"Overtone 3 (x 4)",
         {{"Osc1", "TMode", 1.0f}, {"Osc1", "Tune", 3.0f}},
         100.0f,
         8.0 * laneHz(100.0)},
        {"Undertone 3 (/ 4)",
         {{"Osc1", "TMode", 2.0f}, {"Osc1", "Tune", 3.0f}},
         127.0f,
         0.5 * laneHz(127.0)},
        // Hertz and Clocked do not follow the key.
        {"Hertz 24, lowest key", {{"Osc1", "TMode", 3.0f}, {"Osc1", "Tune", 24.0f}}, 1.0f, 48.0},
        {"Hertz 24, highest key", {{"Osc1", "TMode", 3.0f}, {"Osc1", "Tune", 24.0f}}, 127.0f, 48.0},
        {"Clocked 24 at 120 bpm times 10",
         {{"Osc1", "TMode", 4.0f},
          {"Osc1", "Tune", 24.0f},
          {"Osc1", "FineTy", 3.0f},
          {"Osc1", "Fine", 10.0f}},
         127.0f,
         2.0 * 24.0 * 120.0 / 480.0 * 10.0},
        // A fine-tune unit is two cents.
        {"Cents -50", {{"Osc1", "Fine", -50.0f}}, 127.0f, 2.0 * laneHz(126.0)},
        {"5 Hertz -50",
         {{"Osc1", "FineTy", 1.0f}, {"Osc1", "Fine", -50.0f}},
         45.0f,
         2.0 * (laneHz(45.0) - 5.0)},
        {"FM 50 Semi, depth -50 from Current",
         {{"Osc1", "FMSrc", float{S::kCurrent}}, {"Osc1", "FMDpt", -50.0f}},
         127.0f,
         2.0 * laneHz(127.0 - 50.0)},
        {"PM rel coarse, depth 100 from Current (x 6)",
         {{"Osc1", "PMSrc", float{S::kCurrent}},
          {"Osc1", "PMDpt", 100.0f},
          {"Osc1", "PMRes", 6.0f}},
         33.0f,
         12.0 * laneHz(33.0)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const double hz = soundingHz(row.settings, row.note, row.hz);
        ASSERT_GT(hz, 0.0);
        // Within two cents: the search grid is half a cent.
        EXPECT_NEAR(1200.0 * std::log2(hz / row.hz), 0.0, 2.0) << hz << " Hz";
    }
}

} // namespace
