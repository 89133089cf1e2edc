// The built library driven by the AAX test host: the description, the
// chunk round trip and renders that match the VST2 host's renders of the
// same notes.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Runs the two host programs as child processes on one built plugin library and judges them by
// exit status, by the first line they print and by the WAV files they write. A render test passes
// a path in a temporary folder to the host, then reads the file back as floats and measures its
// peak or compares it sample by sample. The tests share these three build paths and no other
// state. Exit status is tested before output is used, so a host that failed is reported with its
// own error text.
const std::string kAaxHost = QXR_BINARY_DIR "/tools/aax-testhost/aax-testhost";
const std::string kVst2Host = QXR_BINARY_DIR "/tools/qxhost";
const std::string kLibrary = QXR_BINARY_DIR "/QuintarXR.so";

// Without a newline, find gives npos and substr returns the whole text, so one-line and empty
// output work too.
std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// The samples of a float WAV file written by either host.
std::vector<float> wavSamples(const std::string& path)
{
    // The bytes are searched for the "data" chunk, since other chunks may stand before it. Its id
    // takes 4 bytes and its size the next 4, so samples start 8 bytes after the match.
    const std::string bytes = qxr_test::readFile(path);
    const size_t data = bytes.find("data");
    if (data == std::string::npos || data + 8 > bytes.size())
        return {};
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + data + 4, 4);
    // The stored size is cut to the bytes that really follow, which keeps the copy below inside
    // the string. Dividing by 4 then drops an incomplete last sample: 10 bytes give 2 floats.
    size = std::min<uint32_t>(size, static_cast<uint32_t>(bytes.size() - data - 8));
    std::vector<float> samples(size / 4);
    std::memcpy(samples.data(), bytes.data() + data + 8, samples.size() * 4);
    return samples;
}

// An empty vector gives 0, so a "louder than" test fails on an empty render while a test for
// silence would pass on it.
float peak(const std::vector<float>& samples)
{
    float result = 0.0f;
    for (float sample : samples)
        result = std::max(result, std::fabs(sample));
    return result;
}

TEST(AaxTestHost, DescribePrintsTheEffectIdentity)
{
    const auto result = qxr_test::runProcess(kAaxHost, {"--describe", kLibrary}, {});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(firstLine(result.out),
              "effect=com.vexo.QuintarXR.aax.effect.id category=2048 components=2 "
              "native=1985042522,1985566818 meters=Min ,MdsO|MinL,MinR,MdsL,MdsR");
}

TEST(AaxTestHost, ChunkHeaderDataAndRoundTrip)
{
    const auto result = qxr_test::runProcess(kAaxHost, {"--chunk", kLibrary}, {});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string line = firstLine(result.out);
    // rfind with position 0 can match only at the start of the line, so a result of 0 means the
    // line begins with this text.
    EXPECT_EQ(line.rfind("version=1 man=0x56586658 prod=0x76515852 chunk=0x7665786f "
                         "dataOffset=56 ",
                         0),
              0u)
        << line;
    EXPECT_NE(line.find(" last=0x00 "), std::string::npos) << line;
    EXPECT_NE(line.find("roundtrip=equal"), std::string::npos) << line;
    // The trailing space ends the number: "size=0 " is found for a zero size but not inside
    // "size=120 ".
    EXPECT_EQ(line.find("size=0 "), std::string::npos) << "the chunk holds the state text";
}

TEST(AaxTestHost, RendersMatchTheVst2RendersOfTheSameNotes)
{
    // The empty case leaves both hosts on their defaults, so these must agree as well. Half a
    // second at 44100 is 22050 frames, which is five blocks of 4096 and a remainder of 1570, so
    // the end of the render falls inside a block.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--seconds", "0.5", "--block", "17"},
        {"--seconds", "0.3", "--block", "1"},
        {"--seconds", "0.5", "--block", "4096", "--rate", "44100"},
        {"--seconds", "0.5", "--block", "64", "--rate", "96000", "--notes", "48,55"},
    };
    qxr_test::TempDir folder;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        std::string label;
        for (const std::string& arg : cases[i])
            label += arg + " ";
        SCOPED_TRACE(label);
        const std::string aaxWav = folder.file("aax" + std::to_string(i) + ".wav");
        const std::string vstWav = folder.file("vst" + std::to_string(i) + ".wav");
        // The hosts name the command differently, "--render" and "render"; the options added below
        // are identical for both.
        std::vector<std::string> aaxArgs = {"--render", kLibrary, "--out", aaxWav};
        std::vector<std::string> vstArgs = {"render", kLibrary, "--out", vstWav};
        aaxArgs.insert(aaxArgs.end(), cases[i].begin(), cases[i].end());
        vstArgs.insert(vstArgs.end(), cases[i].begin(), cases[i].end());
        const auto aax = qxr_test::runProcess(kAaxHost, aaxArgs, {});
        ASSERT_EQ(aax.status, 0) << aax.err;
        const auto vst = qxr_test::runProcess(kVst2Host, vstArgs, {});
        ASSERT_EQ(vst.status, 0) << vst.err;
        const std::vector<float> aaxSamples = wavSamples(aaxWav);
        const std::vector<float> vstSamples = wavSamples(vstWav);
        ASSERT_FALSE(aaxSamples.empty());
        // Equal lengths are required before the loop, which indexes both vectors by the size of
        // the first.
        ASSERT_EQ(aaxSamples.size(), vstSamples.size());
        EXPECT_GT(peak(aaxSamples), 0.01f) << "the notes sound";
        // Counting gives one failure with a total instead of one message per sample. The match is
        // exact, with no tolerance, and a NaN counts as differing even when both files hold it.
        size_t differing = 0;
        for (size_t s = 0; s < aaxSamples.size(); ++s)
            differing += aaxSamples[s] != vstSamples[s] ? 1 : 0;
        EXPECT_EQ(differing, 0u);
    }
}

TEST(AaxTestHost, MonoRendersAndBypassPassesTheSilentInput)
{
    qxr_test::TempDir folder;
    const std::string mono = folder.file("mono.wav");
    auto result = qxr_test::runProcess(
        kAaxHost, {"--render", kLibrary, "--out", mono, "--mono", "--seconds", "0.5"}, {});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<float> monoSamples = wavSamples(mono);
    EXPECT_GT(peak(monoSamples), 0.01f);
    // The file holds interleaved pairs even for a mono render, so samples 0 and 1, then 2 and 3,
    // must be equal. The peak test above comes first because silence would also give equal pairs.
    for (size_t s = 0; s + 1 < monoSamples.size(); s += 2)
        ASSERT_EQ(monoSamples[s], monoSamples[s + 1]) << "one output buffer";

    const std::string bypassed = folder.file("bypass.wav");
    result = qxr_test::runProcess(
        kAaxHost, {"--render", kLibrary, "--out", bypassed, "--bypass", "--seconds", "0.5"}, {});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<float> bypassSamples = wavSamples(bypassed);
    // Needed because the peak of an empty file is 0 too, which would pass as silence.
    ASSERT_FALSE(bypassSamples.empty());
    EXPECT_EQ(peak(bypassSamples), 0.0f);
}

TEST(AaxTestHost, ALibraryWithoutTheEntryFunctionsIsReported)
{
    const auto missing = qxr_test::runProcess(kAaxHost, {"--describe", "/nonexistent.so"}, {});
    // Status 2 stands for a library that cannot be loaded; status 1, below, for a command line
    // that lacks its library path.
    EXPECT_EQ(missing.status, 2);
    const auto usage = qxr_test::runProcess(kAaxHost, {"--describe"}, {});
    EXPECT_EQ(usage.status, 1);
}

// A command line the host cannot run is bad usage (exit 1), told before the
// library is loaded: a render without its output file was reported as a
// library that cannot be loaded (exit 2), after loading it.
TEST(AaxTestHost, BadUsageIsToldAsUsageBeforeTheLibraryLoads)
{
    const struct
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--render", kLibrary}, "render needs --out FILE.wav"},
        {{"--render", "/nonexistent.so", "--seconds", "0.1"}, "render needs --out FILE.wav"},
        {{"--play", kLibrary}, "unknown command --play"},
        // Values that would be cut or given up at once.
        {{"--render", kLibrary, "--out", "/nonexistent/x.wav", "--velocity", "99.5"},
         "bad velocity: 99.5 (a whole number is needed)"},
        {{"--latency", kLibrary, "--expect", "15.5"},
         "bad expected latency: 15.5 (a whole number is needed)"},
        {{"--latency", kLibrary, "--expect", "-16"}, "expected latency must be 0 or more samples"},
        {{"--latency", kLibrary, "--wait", "-1"}, "wait must be 0 to 3600 seconds"},
    };
    // Each row has at least two arguments, which the trace label relies on. The rows naming a
    // missing library or output folder show the order of the checks: the usage message must come
    // out, not a file error.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const auto result = qxr_test::runProcess(kAaxHost, c.args, {});
        EXPECT_EQ(result.status, 1) << result.err;
        // Only the first line of the error output is compared, so more text may follow it.
        EXPECT_EQ(firstLine(result.err), std::string("aax-testhost: ") + c.message);
    }
}

TEST(AaxTestHost, ALatencyChangeReachesTheHostWithoutAnyHostIdle)
{
    // As in the VST2 host: the preferences switch the base latency buffer
    // off, blocks of 100 samples need it, and the engine's own tick reports
    // the new latency of 16 samples.
    qxr_test::TempDir config;
    qxr_test::TempDir root;
    const std::string data = root.file("QuintarXR.data");
    // The host finds its settings in steps: XDG_CONFIG_HOME leads to the DataPath file, which
    // names the data folder, which holds the preferences. All of it must be written before the
    // host starts.
    ASSERT_TRUE(qxr_test::writeFile(config.file("VEXO/QuintarXR/DataPath"), data));
    std::filesystem::create_directories(data + "/Data");
    ASSERT_TRUE(qxr_test::writeFile(
        data + "/Support/com.vexo.QuintarXR.Preferences.txt",
        "V_PROPERTY name='Preference' id='0' value='AudioPrefs:BaseLatencyBuffer16:NO'\n"));
    // A block of 100 is no multiple of 16: six times 16 is 96, with 4 left over.
    const auto result =
        qxr_test::runProcess(kAaxHost, {"--latency", kLibrary, "--block", "100", "--expect", "16"},
                             {"XDG_CONFIG_HOME=" + config.path()});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    // The comma after the 0 matters: the list must start at no latency and go on to a further
    // value, so the change came while the host was running.
    EXPECT_EQ(firstLine(result.out).rfind("latencies=0,", 0), 0u) << result.out;
}

} // namespace
