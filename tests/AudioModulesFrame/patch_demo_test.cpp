// End-to-end check of the object framework: the demo patch is built and
// engaged in a fresh process and its description is compared with the
// golden file.
//
// Regenerate the golden file after an intended change with
//   build/<dir>/tests/patch_demo_probe > tests/data/patch_demo.txt
// and review the difference.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(PatchDemo, DescriptionMatchesGoldenFile)
{
    const qxr_test::ProcessResult result =
        qxr_test::runProcess(QXR_TEST_BIN_DIR "/patch_demo_probe", {}, {});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string golden = qxr_test::readFile(QXR_TEST_DATA_DIR "/patch_demo.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(result.out, golden);
}

} // namespace
