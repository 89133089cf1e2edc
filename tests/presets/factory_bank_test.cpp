// Every preset of the factory bank, each a test of its own, in a fresh
// instance: the preset loads
// (its metadata reaches the engine) and a held note, then its release,
// sounds: every sample finite, the note clearly audible and never at or
// beyond full scale.
#include "ReferenceRenders.h"

#include "support/FactoryBank.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

using qxr_test::reference::ProductPlayer;

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;
// Half a second at 120 bpm is a beat: the note is held for two beats (eight
// steps of a sequenced sound) and its release heard for one.
constexpr uint32_t kHeldBlocks = 188;
constexpr uint32_t kReleaseBlocks = 94;
// An RMS over the note of -50 dB full scale is far above any leftover and
// below the quietest sound of the bank.
constexpr double kAudibleRms = 0.00316;

struct Heard
{
    bool finite = true;
    float peak = 0.0f;
    double rms = 0.0;
};

Heard playNote(ProductPlayer& player)
{
    Heard heard;
    double sum = 0.0;
    size_t count = 0;
    const uint8_t on[3] = {0x90, 48, 100};
    const uint8_t off[3] = {0x80, 48, 0};
    for (uint32_t block = 0; block < kHeldBlocks + kReleaseBlocks; ++block)
    {
        if (block == 0)
            player.manager->receiveMidiBytes(on, 0);
        if (block == kHeldBlocks)
            player.manager->receiveMidiBytes(off, 0);
        player.context->numSamples = kBlock;
        player.manager->render();
        for (uint32_t i = 0; i < kBlock; ++i)
            for (float v : {player.left[i], player.right[i]})
            {
                heard.finite = heard.finite && std::isfinite(v);
                heard.peak = std::max(heard.peak, std::fabs(v));
                sum += static_cast<double>(v) * v;
                ++count;
            }
    }
    heard.rms = std::sqrt(sum / static_cast<double>(count));
    return heard;
}

std::string coreText(ProductPlayer& player, const char* name)
{
    const int32_t id = player.id("PCore", name);
    const auto* text = static_cast<const char*>(player.manager->getParameterValueComplex(id));
    const ParamInfo* info = player.manager->getParamInfo(id, false);
    return text && info ? std::string(text, strnlen(text, static_cast<size_t>(info->maxValue)))
                        : std::string();
}

class FactoryPreset : public ::testing::TestWithParam<std::filesystem::path>
{
};

TEST(FactoryBank, HoldsAtLeast32Presets)
{
    EXPECT_GE(qxr_test::factoryPresetFiles().size(), 32u);
}

TEST_P(FactoryPreset, PlaysAFiniteAudibleUnclippedNote)
{
    ProductPlayer player(kRate);
    ASSERT_NE(player.context, nullptr);
    ASSERT_TRUE(player.manager->loadPreset(GetParam()));
    EXPECT_EQ(coreText(player, "MetaB"), "Factory") << "the preset was loaded";
    const Heard heard = playNote(player);
    EXPECT_TRUE(heard.finite);
    EXPECT_GT(heard.rms, kAudibleRms);
    EXPECT_LT(heard.peak, 1.0f);
}

// One test per preset, named after its file.
INSTANTIATE_TEST_SUITE_P(Bank, FactoryPreset, ::testing::ValuesIn(qxr_test::factoryPresetFiles()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& info)
                         {
                             std::string name = info.param.stem().string();
                             std::erase_if(name, [](char c) { return !std::isalnum(c); });
                             return name;
                         });

} // namespace
