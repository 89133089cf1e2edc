// End-to-end checks of the voice circuit through the voices probe, each in a
// fresh process: a mono script with last-note priority and a poly script of
// seven notes on six voices, compared with their golden traces. Regenerate:
//   build/<dir>/tests/voices_probe --mode mono --prio last --samples 6000
//     --events "0:on60/100 1000:on64/100 3000:off64 5000:off60"
//     > tests/data/voices_mono.txt
//   build/<dir>/tests/voices_probe --mode poly --prio last --voices 4 --samples 4000
//     --events "<kPolyScript>" > tests/data/voices_poly.txt
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using qxr_test::linesOf;

namespace
{

const char* const kProbe = QXR_TEST_BIN_DIR "/voices_probe";
const char* const kMonoScript = "0:on60/100 1000:on64/100 3000:off64 5000:off60";
const char* const kPolyScript = "0:on60 400:on64 800:on67 1200:on72 1600:on76 2000:on79 "
                                "2400:on59 3200:off60 3200:off64 3200:off67 3200:off72 "
                                "3200:off76 3200:off79 3200:off59";

// The line of the chunk that starts at sample `start`.
std::string chunkLine(const std::vector<std::string>& lines, int start)
{
    const std::string key = std::to_string(start) + ":";
    for (const std::string& line : lines)
        if (line.find_first_not_of(' ') == line.find(key))
            return line;
    return "";
}

int soundingIn(const std::string& line)
{
    int count = 0;
    for (const char* flag : {"/1 ", "/2 "})
        for (size_t at = line.find(flag); at != std::string::npos; at = line.find(flag, at + 1))
            ++count;
    return count;
}

TEST(VoicesEndToEnd, MonoLastPriorityFadesReturnsAndReleases)
{
    const qxr_test::ProcessResult result = qxr_test::runProcess(
        kProbe, {"--mode", "mono", "--prio", "last", "--samples", "6000", "--events", kMonoScript},
        {});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, qxr_test::readFile(QXR_TEST_DATA_DIR "/voices_mono.txt"));
    const std::vector<std::string> lines = linesOf(result.out);
    EXPECT_EQ(chunkLine(lines, 0), "     0: v0 held/1 60/60 | gates 0:1");
    // At 1000 the voice of 60 fades (kind 2) and 64 starts on another voice.
    EXPECT_EQ(chunkLine(lines, 960), "   960: v0 fastrel/2 60/60 v1 held/1 64/64 | gates 0:2 1:1");
    // The fade lasts 28 blocks: seven chunks of 64 samples.
    EXPECT_NE(chunkLine(lines, 1280).find("v0 fastrel/2"), std::string::npos);
    EXPECT_NE(chunkLine(lines, 1344).find("v0 fastrel/0"), std::string::npos);
    // At 3000 the note still held, 60, starts again.
    EXPECT_NE(chunkLine(lines, 2944).find("v2 held/1 60/60 | gates 1:2 2:1"), std::string::npos);
    // At 5000 its release (kind 0) begins.
    EXPECT_NE(chunkLine(lines, 4992).find("v2 released/1 60/60 | gates 2:0"), std::string::npos);
}

TEST(VoicesEndToEnd, SevenPolyNotesOnSixVoicesKeepSixSounding)
{
    const qxr_test::ProcessResult result =
        qxr_test::runProcess(kProbe,
                             {"--mode", "poly", "--prio", "last", "--voices", "4", "--samples",
                              "4000", "--events", kPolyScript},
                             {});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, qxr_test::readFile(QXR_TEST_DATA_DIR "/voices_poly.txt"));
    const std::vector<std::string> lines = linesOf(result.out);
    EXPECT_EQ(soundingIn(chunkLine(lines, 2304)), 6);
    // The seventh note takes the oldest idle voice; the limit fades out the
    // oldest voice, whose note is nearest to the new one.
    const std::string seventh = chunkLine(lines, 2368);
    EXPECT_NE(seventh.find("v6 held/1 59/59"), std::string::npos);
    EXPECT_NE(seventh.find("v0 fastrel/2 60/60"), std::string::npos);
    EXPECT_NE(seventh.find("| gates 0:2 6:1"), std::string::npos);
    EXPECT_EQ(soundingIn(seventh), 7);
    EXPECT_EQ(soundingIn(chunkLine(lines, 2816)), 6);
    EXPECT_EQ(chunkLine(lines, 2816).find("v0 "), std::string::npos);
}

TEST(VoicesEndToEnd, AMalformedScriptIsRefused)
{
    const qxr_test::ProcessResult result =
        qxr_test::runProcess(kProbe, {"--mode", "mono", "--events", "0:up60"}, {});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("usage: voices_probe"), std::string::npos);
}

} // namespace
