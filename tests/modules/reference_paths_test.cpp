// The voice modules' fast paths against their plain reference paths
// (AM_FastPaths.h, modules/FAST_PATHS.md): a table of scenes of the whole
// product, each played twice in fresh processes of the reference render
// probe, once as built and once with every fast path off, must give the
// same bits. The table: the patches of PatchTable.h (the default patch,
// every filter output with and without resonance, the high quality, every
// source on the oscillators', multiples', filter's, lag's and outputs'
// selectors, automation) at host blocks of 1 to 4,096 samples, with chords,
// retriggers and more notes than voices; the kept reference scenes (every
// voice mode, tap maps, both process functions and qualities of the
// oscillator voice alone); and seeded random scenes.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace
{

const std::string kProbe = QXR_TEST_BIN_DIR "/reference_render_probe";

std::vector<std::string> tableScenes()
{
    std::vector<std::string> names;
    const auto add = [&names](const std::string& patch, std::initializer_list<uint32_t> blocks)
    {
        for (uint32_t block : blocks)
            names.push_back("table_" + patch + "_b" + std::to_string(block));
    };
    add("default", {1, 16, 64, 256, 4096});
    add("quality_high", {17, 256, 4096});
    add("automation", {48, 4096});
    add("rests", {1, 16, 64, 333});
    add("rests_1", {16, 4096});
    const char* const modes[] = {"lowpass", "highpass", "bandpass", "lp6", "lp12", "lp18"};
    const uint32_t blocks[] = {64, 256, 333, 16, 4096, 1};
    for (size_t m = 0; m < std::size(modes); ++m)
    {
        add(std::string("filter_") + modes[m], {blocks[m]});
        add(std::string("filter_") + modes[m] + "_still", {blocks[(m + 2) % std::size(blocks)]});
    }
    const uint32_t sourceBlocks[] = {16, 17, 64, 256, 333, 4096, 64, 256};
    for (size_t g = 0; g < std::size(sourceBlocks); ++g)
        add("sources_" + std::to_string(g), {sourceBlocks[g]});
    // The kept reference scenes.
    for (const char* kept :
         {"chord_b17", "osc_features_b128", "filter_b100", "filter_high_quality_b64", "sources_b64",
          "tap_maps_b512_44k", "voice_modes_b32_96k", "voice_calibrated_good",
          "voice_calibrated_high", "voice_analytic_good", "voice_analytic_high"})
        names.emplace_back(kept);
    for (uint32_t seed = 1; seed <= 14; ++seed)
        names.push_back("random_" + std::to_string(seed));
    return names;
}

// The render file's bytes (a header and the frames as little-endian f32).
std::vector<char> renderBytes(const std::string& name, bool reference, qxr_test::TempDir& dir,
                              std::string& error)
{
    const std::string path = dir.file(reference ? "reference.qxrr" : "fast.qxrr");
    std::vector<std::string> args = {"render", name, path};
    if (reference)
        args.emplace_back("--reference-paths");
    const qxr_test::ProcessResult run = qxr_test::runProcess(kProbe, args, {});
    if (run.status != 0)
    {
        error = run.err;
        return {};
    }
    const std::string text = qxr_test::readFile(path);
    std::vector<char> bytes(text.begin(), text.end());
    return bytes;
}

class ReferencePaths : public testing::TestWithParam<std::string>
{
};

TEST_P(ReferencePaths, FastPathsGiveTheReferenceBits)
{
    const std::string name = GetParam();
    qxr_test::TempDir dir;
    std::string error;
    const std::vector<char> fast = renderBytes(name, false, dir, error);
    ASSERT_FALSE(fast.empty()) << name << ": " << error;
    const std::vector<char> reference = renderBytes(name, true, dir, error);
    ASSERT_FALSE(reference.empty()) << name << ": " << error;
    ASSERT_EQ(fast.size(), reference.size()) << name;
    // The header: "QXRR", the channel count and the frame count.
    constexpr size_t kHeader = 12;
    ASSERT_GT(fast.size(), kHeader);
    uint32_t channels = 0;
    std::memcpy(&channels, fast.data() + 4, sizeof channels);
    ASSERT_GT(channels, 0u);
    size_t differing = 0;
    size_t first = 0;
    for (size_t at = kHeader; at + 4 <= fast.size(); at += 4)
        if (std::memcmp(fast.data() + at, reference.data() + at, 4) != 0 && differing++ == 0)
            first = (at - kHeader) / 4;
    EXPECT_EQ(differing, 0u) << name << ": first difference at frame " << first / channels
                             << " channel " << first % channels;
    // A silent table scene would prove nothing (a random one may be).
    if (name.rfind("table_", 0) != 0)
        return;
    bool sounds = false;
    for (size_t at = kHeader; !sounds && at + 4 <= fast.size(); at += 4)
    {
        float value = 0.0f;
        std::memcpy(&value, fast.data() + at, sizeof value);
        sounds = value != 0.0f;
    }
    EXPECT_TRUE(sounds) << name;
}

INSTANTIATE_TEST_SUITE_P(Table, ReferencePaths, testing::ValuesIn(tableScenes()),
                         [](const testing::TestParamInfo<std::string>& info)
                         { return info.param; });

} // namespace
