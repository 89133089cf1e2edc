// The reference renders of the voice engine: every scene of ReferenceRenders.h
// played again in a fresh process must give, bit for bit, the render kept
// under tests/data/reference_renders/. A change that is meant to leave the
// sound alone (an optimisation, a function split) proves it here; a change
// meant to alter the sound regenerates the folder (see its README) and says
// why.
#include "ReferenceRenders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>

namespace
{

using namespace qxr_test::reference;

const std::string kFolder = QXR_TEST_DATA_DIR "/reference_renders";
const std::string kProbe = QXR_TEST_BIN_DIR "/reference_render_probe";

// Scenes whose operation order had to change, with the largest difference
// from the kept render that they may show, in dB of full scale. Every other
// scene must match exactly.
const std::map<std::string, double> kTolerancesDb = {};

struct Manifest
{
    std::string fingerprint;
    std::map<std::string, std::string> scenes; // name -> "channels frames hash"
};

Manifest readManifest()
{
    Manifest manifest;
    std::ifstream in(kFolder + "/manifest.txt");
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string first;
        words >> first;
        std::string rest;
        std::getline(words, rest);
        if (first == "fingerprint")
            manifest.fingerprint = rest.substr(rest.find_first_not_of(' '));
        else if (!first.empty())
            manifest.scenes[first] = rest;
    }
    return manifest;
}

// Where two renders first part and by how much at most.
struct Difference
{
    size_t differing = 0;
    size_t first = 0;
    double largest = 0.0;
};

Difference compare(const Render& kept, const Render& now)
{
    Difference d;
    for (size_t i = 0; i < kept.samples.size(); ++i)
    {
        uint32_t a = 0;
        uint32_t b = 0;
        std::memcpy(&a, &kept.samples[i], sizeof a);
        std::memcpy(&b, &now.samples[i], sizeof b);
        if (a == b)
            continue;
        if (d.differing++ == 0)
            d.first = i;
        const double gap = std::fabs(static_cast<double>(kept.samples[i]) - now.samples[i]);
        d.largest = std::isnan(gap) ? INFINITY : std::max(d.largest, gap);
    }
    return d;
}

class ReferenceRender : public testing::TestWithParam<std::string>
{
};

TEST(ReferenceRenders, ManifestListsEveryScene)
{
    const Manifest manifest = readManifest();
    ASSERT_FALSE(manifest.fingerprint.empty()) << "no manifest in " << kFolder;
    std::vector<std::string> listed;
    for (const auto& [name, _] : manifest.scenes)
        listed.push_back(name);
    std::vector<std::string> names = sceneNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(listed, names);
}

TEST_P(ReferenceRender, MatchesTheKeptRender)
{
    const std::string name = GetParam();
    const Manifest manifest = readManifest();
    const qxr_test::ProcessResult print = qxr_test::runProcess(kProbe, {"fingerprint"}, {});
    ASSERT_EQ(print.status, 0) << print.err;
    if (print.out.substr(0, print.out.find('\n')) != manifest.fingerprint)
        GTEST_SKIP() << "the renders were made on a machine whose reciprocal estimates or maths "
                        "library give other bits (fingerprint "
                     << manifest.fingerprint << "); regenerate them here to compare";

    Render kept;
    ASSERT_TRUE(readRender(kFolder + "/" + name + ".qxrr", &kept)) << name;
    qxr_test::TempDir dir;
    const std::string path = dir.file(name + ".qxrr");
    const qxr_test::ProcessResult run = qxr_test::runProcess(kProbe, {"render", name, path}, {});
    ASSERT_EQ(run.status, 0) << run.err;
    Render now;
    ASSERT_TRUE(readRender(path, &now));
    ASSERT_EQ(now.channels, kept.channels);
    ASSERT_EQ(now.samples.size(), kept.samples.size());

    const Difference d = compare(kept, now);
    const auto tolerance = kTolerancesDb.find(name);
    const double largestDb =
        d.largest > 0.0 ? 20.0 * std::log10(d.largest) : -std::numeric_limits<double>::infinity();
    const auto frame = d.first / static_cast<size_t>(kept.channels);
    const auto channel = d.first % static_cast<size_t>(kept.channels);
    if (tolerance == kTolerancesDb.end())
        EXPECT_EQ(d.differing, 0u) << name << ": first difference at frame " << frame << " channel "
                                   << channel << ", largest " << largestDb << " dBFS";
    else
        EXPECT_LE(largestDb, tolerance->second)
            << name << ": " << d.differing << " samples differ, first at frame " << frame;
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReferenceRender, testing::ValuesIn(sceneNames()),
                         [](const testing::TestParamInfo<std::string>& info)
                         { return info.param; });

// The voice circuit hands the oscillator voice's calls to its batch; random
// scenes (random patches, notes, steals, mode changes, automation, every
// host block size) must sound as when every voice runs its modules at once.
class BatchedVoices : public testing::TestWithParam<uint32_t>
{
};

TEST_P(BatchedVoices, SoundAsVoiceByVoice)
{
    const std::string name = "random_" + std::to_string(GetParam());
    qxr_test::TempDir dir;
    Render renders[2];
    for (int32_t way = 0; way < 2; ++way)
    {
        const std::string path = dir.file(std::to_string(way) + ".qxrr");
        std::vector<std::string> args = {"render", name, path};
        if (way == 1)
            args.emplace_back("--voice-by-voice");
        const qxr_test::ProcessResult run = qxr_test::runProcess(kProbe, args, {});
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(readRender(path, &renders[way]));
    }
    ASSERT_EQ(renders[0].samples.size(), renders[1].samples.size());
    const Difference d = compare(renders[1], renders[0]);
    EXPECT_EQ(d.differing, 0u) << name << ": first difference at frame "
                               << d.first / static_cast<size_t>(renders[0].channels);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BatchedVoices, testing::Range(1u, 22u));

} // namespace
