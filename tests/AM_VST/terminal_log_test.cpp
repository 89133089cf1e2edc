// What a host's terminal shows of the log at the default level, in the
// situations a host meets again and again (many instances, a long run of
// parameter sets): each line a user can act on once, every repeat at the
// debug level.
#include "ProductPlugin.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "support/LogCapture.h"
#include "support/StandardErrorCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using vst_test::ProductPlugin;

const std::string kNoSupport =
    "Error(CustomParamTable::createCrossReference): Could not get App Support Dir.";

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A host starts instances one after another, as a validator or a host
// scanning its plug-ins does; each builds the published parameter table
// afresh.
void startInstances(int count)
{
    for (int i = 0; i < count; ++i)
    {
        ProductPlugin plugin;
        ASSERT_NE(plugin.effect, nullptr);
        plugin.start(48000.0f, 512);
    }
}

TEST(TerminalLog, ManyInstancesNameTheMissingSupportFolderOnceAtTheDefaultLevel)
{
    if (std::getenv(AM_STD::kLogLevelVariable))
        GTEST_SKIP() << AM_STD::kLogLevelVariable << " sets the level";
    {
        qxr_test::StandardErrorCapture terminal;
        startInstances(4);
        const std::string shown = terminal.text();
        // Once here, or not at all when an earlier instance of this
        // process already said it.
        EXPECT_LE(occurrences(shown, kNoSupport), 1u) << shown;
        for (const std::string& line : qxr_test::linesOf(shown))
            EXPECT_LE(AM_STD::levelOfText(line), AM_STD::LogLevel::warning) << line;
    }
    // The debug level still hears every instance.
    qxr_test::LogCapture log;
    startInstances(2);
    EXPECT_EQ(occurrences(log.text(), kNoSupport), 2u) << log.text();
}

// A host that automates while it does not render (a stopped engine, a
// validator's parameter fuzzing) fills the parameter queue; each set it
// cannot keep is dropped, which the terminal says once, not at every set.
TEST(TerminalLog, AHostSettingParametersWithoutRenderingWarnsOfTheFullQueueOnce)
{
    if (std::getenv(AM_STD::kLogLevelVariable))
        GTEST_SKIP() << AM_STD::kLogLevelVariable << " sets the level";
    const std::string full = "AM_ParamSetQueue full";
    ProductPlugin plugin;
    ASSERT_NE(plugin.effect, nullptr);
    plugin.start(48000.0f, 64);
    std::vector<float> left(64);
    std::vector<float> right(64);
    float* outputs[] = {left.data(), right.data()};
    plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 64);
    const auto automate = [&](int rounds)
    {
        for (int round = 0; round < rounds; ++round)
            for (VstInt32 i = 0; i < plugin.effect->numParams; ++i)
                plugin.effect->setParameter(plugin.effect, i, round % 2 ? 0.25f : 0.75f);
    };
    {
        qxr_test::StandardErrorCapture terminal;
        automate(400);
        const std::string shown = terminal.text();
        EXPECT_EQ(occurrences(shown, full), 1u) << shown.substr(0, 2000);
    }
    // The debug level hears every drop.
    qxr_test::LogCapture log;
    automate(2);
    EXPECT_GT(occurrences(log.text(), full), 1u);
}

// Run in a process of its own (the lines of the first arranged block are
// written once per process): a host negotiates speaker arrangements (stereo
// out, no inputs, as for any instrument) and renders a block.
TEST(TerminalLogPlanted, DISABLED_FirstArrangedBlock)
{
    ProductPlugin plugin;
    ASSERT_NE(plugin.effect, nullptr);
    plugin.start(48000.0f, 64);
    // Room for 8 speakers of 112 bytes each.
    std::vector<uint8_t> input(8 + 8 * 112);
    std::vector<uint8_t> output(8 + 8 * 112);
    auto* stereo = reinterpret_cast<VstSpeakerArrangement*>(output.data());
    stereo->type = kSpeakerArrStereo;
    stereo->numChannels = 2;
    plugin.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(input.data()),
                    output.data());
    std::vector<float> left(64);
    std::vector<float> right(64);
    float* outputs[] = {left.data(), right.data()};
    plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 64);
    AM_STD::drainLogQueue();
}

// An instrument has no input busses: the first block after the host
// negotiated its arrangements shows no error on the terminal; the debug
// level still says what was negotiated.
TEST(TerminalLog, AnInstrumentsNegotiatedArrangementShowsNoErrorAtTheFirstBlock)
{
    const std::string program = qxr_test::ownProgram();
    ASSERT_FALSE(program.empty());
    const std::vector<std::string> args{
        "--gtest_also_run_disabled_tests",
        "--gtest_filter=TerminalLogPlanted.DISABLED_FirstArrangedBlock"};
    const std::string level = AM_STD::kLogLevelVariable;
    const auto shown = qxr_test::runProcess(program, args, {level + "="});
    ASSERT_EQ(shown.status, 0) << shown.out << shown.err;
    EXPECT_EQ(shown.err.find("SurroundAware"), std::string::npos) << shown.err;
    const auto debug = qxr_test::runProcess(program, args, {level + "=debug"});
    ASSERT_EQ(debug.status, 0) << debug.out << debug.err;
    EXPECT_NE(debug.err.find("ERROR?: SurroundAware but busses == 0?"), std::string::npos)
        << debug.err;
}

} // namespace
