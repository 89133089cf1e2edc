// The NKS code driven from the command line through nks_probe: chunk bytes
// for given values, a chunk body that must fail, and NKS files written,
// read back and read truncated.
#include "NksTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using nks_test::hex;
using nks_test::wordAt;
using qxr_test::runProcess;
using qxr_test::TempDir;

qxr_test::ProcessResult probe(const std::vector<std::string>& args)
{
    return runProcess(QXR_TEST_BIN_DIR "/nks_probe", args, {});
}

// The probe's own message: its standard error up to the log's lines.
std::string message(const qxr_test::ProcessResult& result)
{
    return result.err.substr(0, result.err.find("log path:"));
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
    EXPECT_EQ(message(noVendor),
              "error: Error! doValidateState missing required property \"vendor\"\n\n\n");
    EXPECT_TRUE(noVendor.out.empty());
}

// A sound info body of another program, with a name of 40 bytes and its
// keys in the 8-bit string form, is read; a bin form fails.
TEST(NksEndToEnd, ABodyWithTheEightBitStringFormIsRead)
{
    TempDir dir;
    const std::string body = dir.file("body");
    const std::string name(40, 'N');
    ASSERT_TRUE(qxr_test::writeFile(body, "\x84\xd9\x04name\xd9\x28" + name +
                                              "\xd9\x06vendor\xa4vexo\xd9\x0a"
                                              "deviceType\xa4INST\xd9\x09"
                                              "bankchain\x91\xa9QuintarXR"));
    const auto other = probe({"read-soundinfo", body});
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(other.out, "deviceType=INST\nname=" + name + "\nvendor=vexo\nbank=QuintarXR\n");

    ASSERT_TRUE(qxr_test::writeFile(body, "\x81\xc4\x04name\xa1P"));
    const auto result = probe({"read-soundinfo", body});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(message(result), "error: parse error\n");

    ASSERT_TRUE(qxr_test::writeFile(body, nks_test::bytes(nks_test::kMinimalSoundInfoHex)));
    const auto good = probe({"read-soundinfo", body});
    EXPECT_EQ(good.status, 0) << good.err;
    // Keys are applied in byte order.
    EXPECT_EQ(good.out, "deviceType=INST\nname=P\nvendor=vexo\nbank=QuintarXR\n");
}

TEST(NksEndToEnd, AWrittenFileReadsBackAndATruncatedCopyFails)
{
    TempDir dir;
    const std::string state = dir.file("s.qxp");
    ASSERT_TRUE(qxr_test::writeFile(state, "/*@Meta\n\nAuthor:\n'Ann'\n\n*/\n#AM=QuintarXR\n"));
    const std::string out = dir.file("out.nksf");
    const auto written = probe(
        {"write", "--name", "Test", "--state", state, "--layout",
         // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
         QXR_TEST_DATA_DIR "/presets/nks_demo_layout.json", out});
    ASSERT_EQ(written.status, 0) << written.err;
    const std::string file = qxr_test::readFile(out);
    ASSERT_GT(file.size(), 24u);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(wordAt(file, 4), file.size() - 8);
    EXPECT_EQ(file.substr(8, 8), "NIKSNISI");
    EXPECT_EQ(hex(file.substr(20, 4)), "01000000");

    const auto read = probe({"read", out});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "versions 1 1 1 1\n"
                        "author=Ann\ndeviceType=INST\nname=Test\nvendor=vexo\n"
                        "bank=QuintarXR\ntype=Synth Misc:\ntype=:\n"
                        "#pgm=Test\n");

    const std::string truncated = dir.file("truncated.nksf");
    ASSERT_TRUE(qxr_test::writeFile(truncated, file.substr(0, file.find("PCHK"))));
    const auto broken = probe({"read", truncated});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(message(broken), "error: Broken NKS file (missing PCHK chunk)\n");
    EXPECT_TRUE(broken.out.empty());

    // This product's engine has no controller layout: without one the save
    // fails and leaves no file.
    const std::string noLayout = dir.file("nolayout.nksf");
    const auto failed = probe({"write", "--name", "Test", "--state", state, noLayout});
    EXPECT_EQ(failed.status, 1);
    EXPECT_FALSE(std::filesystem::exists(noLayout));
}

} // namespace
