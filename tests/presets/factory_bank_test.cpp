// Every preset of the factory bank, as a musician first meets it, each a
// test of its own in a fresh instance at 44.1 and 96 kHz: the preset loads
// without a warning or an error in the log (its metadata reaches the
// engine); a note sounds; a chord of all eight voices at full velocity
// stays below full scale; every sample is finite and none is subnormal;
// and after the release the sound falls silent within twelve seconds. A
// saved preset loads back to the same state, the bank's names are unique
// and fit a host's program list, and the features the browser lists a
// preset under (mod wheel, velocity, delay) are those its sound has.
#include "ReferenceRenders.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"

#include "support/FactoryBank.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tools/factory-bank/FactorySounds.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using qxr_test::reference::ProductPlayer;

constexpr uint32_t kBlock = 256;
// An RMS over the note of -50 dB full scale is far above any leftover and
// below the quietest sound of the bank.
constexpr double kAudibleRms = 0.00316;
// Silence: every sample of a tenth of a second below -100 dB full scale.
constexpr float kSilentLevel = 1e-5f;
constexpr double kSilentSeconds = 0.1;
// The longest release (echoes included) that still counts as ending: the
// longest pads and drones of the bank fall silent in about ten seconds; a
// sound that rings on past this holds every later note up.
constexpr double kLongestTailSeconds = 12.0;
// The chord: as many notes as the presets have voices, over two octaves.
constexpr std::initializer_list<uint8_t> kChord = {36, 43, 48, 52, 55, 60, 64, 67};

struct Heard
{
    bool finite = true;
    size_t denormals = 0;
    float peak = 0.0f;
    double rms = 0.0;
    // The seconds from the start of the stretch to the start of the silence
    // that ended it, or a negative value when it did not fall silent.
    double silentAfterSeconds = -1.0;
};

struct Player
{
    explicit Player(double rate) : rateHz(rate), product(rate) {}

    void send(std::initializer_list<uint8_t> keys, uint8_t status, uint8_t velocity)
    {
        for (uint8_t key : keys)
        {
            const uint8_t bytes[3] = {status, key, velocity};
            product.manager->receiveMidiBytes(bytes, 0);
        }
    }

    // Plays for up to `seconds`; with `untilSilent` it stops at the first
    // silence of kSilentSeconds.
    Heard listen(double seconds, bool untilSilent)
    {
        Heard heard;
        double sum = 0.0;
        size_t count = 0;
        const auto silentRun = static_cast<size_t>(kSilentSeconds * rateHz);
        size_t quiet = 0;
        const auto total = static_cast<size_t>(seconds * rateHz);
        for (size_t at = 0; at < total; at += kBlock)
        {
            product.context->numSamples = kBlock;
            product.manager->render();
            for (uint32_t i = 0; i < kBlock; ++i)
            {
                float loudest = 0.0f;
                for (float v : {product.left[i], product.right[i]})
                {
                    heard.finite = heard.finite && std::isfinite(v);
                    if (std::fpclassify(v) == FP_SUBNORMAL)
                        ++heard.denormals;
                    loudest = std::max(loudest, std::fabs(v));
                    sum += static_cast<double>(v) * v;
                    ++count;
                }
                heard.peak = std::max(heard.peak, loudest);
                quiet = loudest < kSilentLevel ? quiet + 1 : 0;
                if (quiet == silentRun && heard.silentAfterSeconds < 0.0)
                    heard.silentAfterSeconds = static_cast<double>(at + i + 1 - silentRun) / rateHz;
            }
            if (untilSilent && heard.silentAfterSeconds >= 0.0)
                break;
        }
        heard.rms = count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
        return heard;
    }

    double rateHz;
    ProductPlayer product;
};

std::string coreText(AM_AudioMan& manager, const char* name)
{
    const int32_t id = manager.findParameterID("PCore", name);
    const auto* text = static_cast<const char*>(manager.getParameterValueComplex(id));
    const ParamInfo* info = manager.getParamInfo(id, false);
    return text && info ? std::string(text, strnlen(text, static_cast<size_t>(info->maxValue)))
                        : std::string();
}

std::string stateText(AM_AudioMan& manager)
{
    int32_t size = 0;
    const char* text = manager.getStateInfo(&size, 0, nullptr);
    return text ? std::string(text, strnlen(text, static_cast<size_t>(size))) : std::string();
}

// The warnings and errors among the log's messages.
std::string complaints(const qxr_test::LogCapture& log)
{
    std::string found;
    for (const std::string& piece : log.pieces())
        if (AM_STD::levelOfText(piece) <= AM_STD::LogLevel::warning)
            found += piece;
    return found;
}

std::string testName(const fs::path& file)
{
    std::string name = file.stem().string();
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
    return name;
}

struct Case
{
    fs::path file;
    double rateHz;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.file.filename() << " at " << c.rateHz << " Hz";
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const fs::path& file : qxr_test::factoryPresetFiles())
        for (double rate : {44100.0, 96000.0})
            cases.push_back({file, rate});
    return cases;
}

class FactoryPreset : public ::testing::TestWithParam<Case>
{
};

class FactoryPresetFile : public ::testing::TestWithParam<fs::path>
{
};

TEST(FactoryBank, HoldsAtLeast32PresetsWithUniqueNamesThatFitAProgramList)
{
    const auto files = qxr_test::factoryPresetFiles();
    EXPECT_GE(files.size(), 32u);
    std::set<std::string> folded;
    for (const fs::path& file : files)
    {
        const std::string name = file.stem().string();
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(folded.insert(lower).second) << "a second preset named " << name;
        // A VST2 program name holds 23 characters; "0:NN " goes before it in
        // the program lists of the other faces.
        EXPECT_LE(name.size(), 23u) << name;
        EXPECT_FALSE(name.empty() || name.front() == ' ' || name.back() == ' ') << name;
        EXPECT_TRUE(
            std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
            << name;
    }
}

// Every parameter value that the bank's generator sets for a sound is the
// value its saved file loads with: a setting that no save keeps (a
// parameter the product hides) would leave the preset without what its
// text describes.
TEST(FactoryBank, EverySoundsSettingsAreInItsSavedFile)
{
    const fs::path folder = qxr_test::factoryProgramsFolder(qxr_test::factoryDataFolder());
    for (const qxr_factory::Sound& sound : qxr_factory::factorySounds())
    {
        SCOPED_TRACE(sound.name);
        ProductPlayer player(48000.0);
        ASSERT_TRUE(player.manager->loadPreset(folder / (sound.name + ".qxp")));
        // A later setting of a parameter replaces an earlier one.
        std::map<std::string, float> values;
        for (const qxr_factory::Setting& setting : sound.settings)
            values[setting.module + ":" + setting.parameter] = setting.value;
        for (const auto& [name, value] : values)
        {
            const size_t colon = name.find(':');
            const int32_t id = player.id(name.substr(0, colon), name.substr(colon + 1));
            ASSERT_GE(id, 0) << name;
            EXPECT_FLOAT_EQ(player.manager->getParameterValue(id, false), value) << name;
        }
    }
}

TEST_P(FactoryPreset, LoadsQuietlyAndPlaysANoteAndAChordCleanly)
{
    Player player(GetParam().rateHz);
    ASSERT_NE(player.product.context, nullptr);
    AM_AudioMan& manager = *player.product.manager;
    qxr_test::LogCapture log;
    ASSERT_TRUE(manager.loadPreset(GetParam().file));
    EXPECT_EQ(coreText(manager, "MetaB"), "Factory") << "the preset was loaded";

    // One note, held for a second, then its release.
    player.send({48}, 0x90, 100);
    const Heard note = player.listen(1.0, false);
    player.send({48}, 0x80, 0);
    EXPECT_TRUE(note.finite);
    EXPECT_GT(note.rms, kAudibleRms);
    const Heard noteTail = player.listen(kLongestTailSeconds, true);
    EXPECT_GE(noteTail.silentAfterSeconds, 0.0) << "the note rings past its release";

    // A chord of every voice at full velocity, then its release.
    player.send(kChord, 0x90, 127);
    const Heard loud = player.listen(1.5, false);
    player.send(kChord, 0x80, 0);
    const Heard tail = player.listen(kLongestTailSeconds, true);
    EXPECT_TRUE(loud.finite && tail.finite && noteTail.finite);
    EXPECT_LT(std::max(loud.peak, tail.peak), 1.0f) << "the chord clips";
    EXPECT_GE(tail.silentAfterSeconds, 0.0)
        << "the chord still sounds " << kLongestTailSeconds << " s after its release";
    EXPECT_EQ(note.denormals + noteTail.denormals + loud.denormals + tail.denormals, 0u);
    EXPECT_EQ(complaints(log), "");
}

// A preset saved as the engine writes it and loaded into a fresh instance
// gives the same state.
TEST_P(FactoryPresetFile, SavesAndLoadsBackToTheSameState)
{
    qxr_test::TempDir dir;
    const fs::path saved = fs::path(dir.path()) / GetParam().filename();
    std::string first;
    {
        ProductPlayer player(48000.0);
        ASSERT_TRUE(player.manager->loadPreset(GetParam()));
        first = stateText(*player.manager);
    }
    ASSERT_FALSE(first.empty());
    std::ofstream(saved, std::ios::binary) << first;
    ProductPlayer again(48000.0);
    ASSERT_TRUE(again.manager->loadPreset(saved));
    EXPECT_EQ(stateText(*again.manager), first);
}

// The quoted value after a key of the preset's metadata block, or empty.
std::string metaValueOf(const std::string& text, const char* key)
{
    const size_t at = text.find(key);
    const size_t open = at == std::string::npos ? at : text.find('\'', at);
    const size_t close = open == std::string::npos ? open : text.find('\'', open + 1);
    return close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}

// The left channel of a note held for 300 blocks, with the mod wheel at a
// position first.
std::vector<float> heldNote(const fs::path& file, uint8_t wheel, uint8_t velocity)
{
    Player player(48000.0);
    std::vector<float> heard;
    if (!player.product.context || !player.product.manager->loadPreset(file))
        return heard;
    const uint8_t controller[3] = {0xB0, 1, wheel};
    player.product.manager->receiveMidiBytes(controller, 0);
    player.send({48}, 0x90, velocity);
    for (int block = 0; block < 300; ++block)
    {
        player.product.context->numSamples = kBlock;
        player.product.manager->render();
        heard.insert(heard.end(), player.product.left.begin(),
                     player.product.left.begin() + kBlock);
    }
    return heard;
}

// The left channel of a note held for 150 blocks and heard for 450 after
// its release; with `echoes` off, the delay's side level is 0.
std::vector<float> releasedNote(const fs::path& file, bool echoes)
{
    Player player(48000.0);
    std::vector<float> heard;
    if (!player.product.context || !player.product.manager->loadPreset(file))
        return heard;
    if (!echoes)
        player.product.manager->setParameterValue(player.product.id("Delay1", "SVol"), 0.0f, false);
    player.send({48}, 0x90, 100);
    for (int block = 0; block < 600; ++block)
    {
        if (block == 150)
            player.send({48}, 0x80, 0);
        player.product.context->numSamples = kBlock;
        player.product.manager->render();
        heard.insert(heard.end(), player.product.left.begin(),
                     player.product.left.begin() + kBlock);
    }
    return heard;
}

// Whether two renders of the same note differ clearly: by more than 1 % of
// the second one's energy.
bool differClearly(const std::vector<float>& one, const std::vector<float>& two)
{
    EXPECT_EQ(one.size(), two.size());
    EXPECT_FALSE(one.empty());
    double difference = 0.0, level = 0.0;
    for (size_t i = 0; i < one.size() && i < two.size(); ++i)
    {
        difference += static_cast<double>(two[i] - one[i]) * (two[i] - one[i]);
        level += static_cast<double>(two[i]) * two[i];
    }
    return difference > 0.01 * level;
}

std::string presetText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A control of the player's, the feature that lists a preset under it in
// the browser, the words by which a preset's text tells the musician to use
// it, and two ways of playing the same note that differ only in it.
struct Control
{
    const char* feature;
    std::vector<const char*> words;
    uint8_t wheel[2];
    uint8_t velocity[2];
};

// A preset lists the mod wheel or velocity among its features exactly when
// that control moves its sound (a held note played both ways differs
// clearly), and a preset whose text names the wheel answers it: the browser
// finds under a feature every sound that has it.
TEST_P(FactoryPresetFile, ListsTheControlsThatMoveTheSound)
{
    const std::string text = presetText(GetParam());
    const std::string meta = text.substr(0, text.find("*/"));
    const std::string features = metaValueOf(text, "Features:");
    // The note at full velocity with the wheel down is one way of both.
    const Control controls[] = {
        {"Mod Wheel", {"Mod Wheel", "wheel"}, {0, 127}, {127, 127}},
        {"Velocity", {}, {0, 0}, {30, 127}},
    };
    std::map<std::pair<uint8_t, uint8_t>, std::vector<float>> played;
    const auto note = [&](uint8_t wheel, uint8_t velocity) -> const std::vector<float>&
    {
        auto [at, added] = played.try_emplace({wheel, velocity});
        if (added)
            at->second = heldNote(GetParam(), wheel, velocity);
        return at->second;
    };
    for (const Control& control : controls)
    {
        SCOPED_TRACE(control.feature);
        const bool listed = features.find(control.feature) != std::string::npos;
        const bool named =
            std::any_of(control.words.begin(), control.words.end(),
                        [&](const char* word) { return meta.find(word) != std::string::npos; });
        const bool moves = differClearly(note(control.wheel[0], control.velocity[0]),
                                         note(control.wheel[1], control.velocity[1]));
        EXPECT_EQ(listed, moves) << (moves ? "the control moves the sound but is not listed"
                                           : "the control is listed but changes nothing");
        EXPECT_TRUE(moves || !named) << "the text names the control, which changes nothing";
    }
}

// A preset whose description or usage promises echoes lists the "Delay"
// feature, and a preset that lists it is heard with its echoes (a note and
// its release differ clearly with the delay's side level at 0).
TEST_P(FactoryPresetFile, ListsTheDelayWhenItsTextPromisesEchoes)
{
    const std::string text = presetText(GetParam());
    const std::string promise = metaValueOf(text, "Description:") + metaValueOf(text, "Usage:");
    const bool promised =
        promise.find("echo") != std::string::npos || promise.find("Echo") != std::string::npos;
    const bool listed = metaValueOf(text, "Features:").find("Delay") != std::string::npos;
    EXPECT_TRUE(listed || !promised) << "the text promises echoes: " << promise;
    if (listed)
    {
        EXPECT_TRUE(differClearly(releasedNote(GetParam(), false), releasedNote(GetParam(), true)))
            << "no echoes heard";
    }
}

// A preset that lists "Unison" plays more than one voice for one key.
TEST_P(FactoryPresetFile, ListsUnisonOnlyWhenAKeyPlaysSeveralVoices)
{
    if (metaValueOf(presetText(GetParam()), "Features:").find("Unison") == std::string::npos)
        return;
    Player player(48000.0);
    ASSERT_TRUE(player.product.manager->loadPreset(GetParam()));
    player.send({60}, 0x90, 100);
    player.listen(0.1, false);
    auto* circuit = static_cast<AM_VoiceCircuit*>(
        AM_AudioObject::findByShortName(player.product.manager->getMainLoop(), "VCC"));
    ASSERT_NE(circuit, nullptr);
    int32_t sounding = 0;
    for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
        sounding += circuit->getVoice(v).playing >= 1 ? 1 : 0;
    EXPECT_GT(sounding, 1) << "one voice for the key";
}

INSTANTIATE_TEST_SUITE_P(Bank, FactoryPreset, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return testName(info.param.file) +
                                    (info.param.rateHz < 50000.0 ? "At44k" : "At96k");
                         });

INSTANTIATE_TEST_SUITE_P(Bank, FactoryPresetFile,
                         ::testing::ValuesIn(qxr_test::factoryPresetFiles()),
                         [](const ::testing::TestParamInfo<fs::path>& info)
                         { return testName(info.param); });

} // namespace
