// The NKS code driven from the command line through nks_probe: chunk bytes
// for given values, and a chunk body that must fail.
#include "NksTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using nks_test::hex;
using qxr_test::runProcess;
using qxr_test::TempDir;

qxr_test::ProcessResult probe(const std::vector<std::string>& args)
{
    return runProcess(QXR_TEST_BIN_DIR "/nks_probe", args, {});
}

TEST(NksEndToEnd, ChunkBytesForGivenValues)
{
    const auto soundInfo =
        probe({"chunk", "soundinfo", "name=P", "vendor=vexo", "deviceType=INST", "bank=QuintarXR"});
    EXPECT_EQ(soundInfo.status, 0) << soundInfo.err;
    EXPECT_EQ(hex(soundInfo.out), nks_test::kMinimalSoundInfoHex);

    const auto pluginInfo = probe({"chunk", "plid", "vQXR"});
    EXPECT_EQ(pluginInfo.status, 0);
    EXPECT_EQ(hex(pluginInfo.out), "81a95653542e6d61676963ce76515852");

    const auto noVendor = probe({"chunk", "soundinfo", "name=P", "deviceType=FX", "bank=B"});
    EXPECT_EQ(noVendor.status, 1);
    EXPECT_EQ(noVendor.err,
              "error: Error! doValidateState missing required property \"vendor\"\n\n\n");
    EXPECT_TRUE(noVendor.out.empty());
}

TEST(NksEndToEnd, ABodyWithTheEightBitStringFormFailsWithParseError)
{
    TempDir dir;
    const std::string body = dir.file("body");
    ASSERT_TRUE(qxr_test::writeFile(body, "\x81\xd9\x04name\xa1P"));
    const auto result = probe({"read-soundinfo", body});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "error: parse error\n");

    ASSERT_TRUE(qxr_test::writeFile(body, nks_test::bytes(nks_test::kMinimalSoundInfoHex)));
    const auto good = probe({"read-soundinfo", body});
    EXPECT_EQ(good.status, 0) << good.err;
    // Keys are applied in byte order.
    EXPECT_EQ(good.out, "deviceType=INST\nname=P\nvendor=vexo\nbank=QuintarXR\n");
}

} // namespace
