// The descriptor tables of the oscillator voice and its child modules, as
// their getParameterInfo reports them, against listings written from the
// parameter tables. The dump of one module is what
//   module_params_probe <short name>      (e.g. module_params_probe PhsIV)
// prints; the listings live in tests/data/<short name>_params.txt.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class ModuleTableDump : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ModuleTableDump, MatchesTheListing)
{
    const std::string module = GetParam();
    const qxr_test::ProcessResult result =
        qxr_test::runProcess(QXR_TEST_BIN_DIR "/module_params_probe", {module}, {});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string listing =
        qxr_test::readFile(std::string(QXR_TEST_DATA_DIR) + "/" + module + "_params.txt");
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(result.out, listing);
}

INSTANTIATE_TEST_SUITE_P(OscillatorVoice, ModuleTableDump,
                         ::testing::Values("PhsIV", "Osc1", "Filt1", "Multi1", "Lag1", "Seq1"));

TEST(ModuleTableDumpProbe, RefusesAnUnknownModule)
{
    const qxr_test::ProcessResult result =
        qxr_test::runProcess(QXR_TEST_BIN_DIR "/module_params_probe", {"Seq9"}, {});
    EXPECT_EQ(result.status, 2);
}

} // namespace
