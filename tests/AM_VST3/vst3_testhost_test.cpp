// The built bundle driven by the VST3 test host through the binary
// interface, as a separate process: identity, parameters, state, round
// trip, parameter flush, and a render compared with the VST2 host's.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// QXR_BINARY_DIR must be a string literal macro, because it is joined to the path beside it at
// compile time. The tests run what lies in that directory, so the bundle, the plain library and
// both host programs have to be built first.
const std::string kBundle = QXR_BINARY_DIR "/QuintarXR.vst3";
const std::string kLibrary = QXR_BINARY_DIR "/QuintarXR.so";
const std::string kHost = QXR_BINARY_DIR "/tools/vst3-testhost/vst3-testhost";
const std::string kVst2Host = QXR_BINARY_DIR "/tools/qxhost";

// Runs the VST3 host to its end and hands back its exit status and both output streams, which the
// tests then compare.
qxr_test::ProcessResult runHost(const std::vector<std::string>& args)
{
    return qxr_test::runProcess(kHost, args, {});
}

// The float samples of a WAV file written by the test hosts (the data chunk
// follows a 44-byte header there, but the chunk is looked up).
std::vector<float> wavSamples(const std::string& path)
{
    const std::string bytes = qxr_test::readFile(path);
    std::vector<float> samples;
    // Skips the 12 bytes of RIFF id, size and WAVE id. With a 16-byte format chunk the next step
    // goes to 12 + 8 + 16 = 36, where the data chunk starts, and its samples begin at 44.
    size_t at = 12;
    // A chunk needs 8 bytes for its id and size. An empty or cut-off file therefore ends the loop
    // and gives no samples, which the size check in the render test catches.
    while (at + 8 <= bytes.size())
    {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0)
        {
            // The stated size is limited to the bytes really present, so the copy stays inside the
            // file even if the header promises more. Dividing by 4 drops an incomplete last float.
            const size_t n = std::min<size_t>(size, bytes.size() - at - 8) / 4;
            samples.resize(n);
            std::memcpy(samples.data(), bytes.data() + at + 8, n * 4);
            break;
        }
        at += 8 + size;
    }
    return samples;
}

} // namespace

TEST(Vst3TestHost, BundleHoldsTheLibraryUnderItsArchitectureFolder)
{
    EXPECT_TRUE(std::filesystem::is_regular_file(kBundle + "/Contents/x86_64-linux/QuintarXR.so"));
}

TEST(Vst3TestHost, FactoryPrintsTheClassIdentity)
{
    const qxr_test::ProcessResult result = runHost({"--factory", kBundle});
    ASSERT_EQ(result.status, 0) << result.err;
    // The whole output is compared, final newline included, so one extra printed line fails too.
    // Hosts find a plug-in again by its class id, so a changed cid would break saved projects.
    EXPECT_EQ(result.out, "vendor=vexo flags=16 classes=1 cid=695B9DD3AFD6FA421234567876515852 "
                          "category=\"Audio Module Class\" name=QuintarXR sub=\"Instrument|vexo\" "
                          "version=1.0.1 sdk=\"VST 3.7.0\"\n");
}

TEST(Vst3TestHost, ParameterCountIsPublishedPlusControllersAndProgram)
{
    const qxr_test::ProcessResult vst2 = qxr_test::runProcess(kVst2Host, {"info", kLibrary}, {});
    ASSERT_EQ(vst2.status, 0) << vst2.err;
    const size_t at = vst2.out.find("numParams=");
    ASSERT_NE(at, std::string::npos) << vst2.out;
    // 10 is the length of "numParams=", and stoi stops at the first character that is not a digit.
    const int published = std::stoi(vst2.out.substr(at + 10));
    const qxr_test::ProcessResult result = runHost({"--params", kBundle, "--list"});
    ASSERT_EQ(result.status, 0) << result.err;
    // rfind from position 0 matches only at the very start of the output. The newline closes the
    // number: with 100 published parameters "count=2181" passes and "count=21810" does not.
    EXPECT_EQ(result.out.rfind("count=" + std::to_string(published + 2081) + "\n", 0), 0u)
        << result.out.substr(0, 40);
    EXPECT_NE(result.out.find("\t400001\tProgram\t0\t127\t32768\n"), std::string::npos);
}

TEST(Vst3TestHost, StateFileStartsWithItsCountAndTheProgramLine)
{
    qxr_test::TempDir dir;
    const std::string file = dir.file("s.bin");
    const qxr_test::ProcessResult result = runHost({"--state", file, kBundle});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string bytes = qxr_test::readFile(file);
    // 4 count bytes and the 16 of the program line make 20, so the reads below stay in range and
    // the state must hold more than that line.
    ASSERT_GT(bytes.size(), 20u);
    uint32_t n = 0;
    // Reads the count least significant byte first, on any machine: bytes 10 01 00 00 in hex give
    // 0x110 = 272, for a file of 276 bytes. The cast keeps bytes from 0x80 up from being
    // sign-extended.
    for (int i = 3; i >= 0; --i)
        n = n << 8 | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    EXPECT_EQ(n, bytes.size() - 4);
    EXPECT_EQ(bytes.substr(4, 16), "#pgm=initialize\n");
}

TEST(Vst3TestHost, StateRoundTripAndParameterFlushSucceed)
{
    const qxr_test::ProcessResult trip = runHost({"--roundtrip", kBundle});
    EXPECT_EQ(trip.status, 0) << trip.out << trip.err;
    EXPECT_NE(trip.out.find("identical"), std::string::npos);
    const qxr_test::ProcessResult flush = runHost({"--flush", kBundle});
    EXPECT_EQ(flush.status, 0) << flush.err;
    EXPECT_NE(flush.out.find("flush=ok value=0.5"), std::string::npos) << flush.out;
}

// Files the host cannot write or read end the run with their reason (exit
// 2), never with success or an abort; an editor session without its folder
// and a second library are bad usage (exit 1).
TEST(Vst3TestHost, FilesThatCannotBeWrittenOrReadAndBadUsageAreTold)
{
    qxr_test::TempDir dir;
    // One failing command line, the exit status it must give and the message that must follow the
    // host's name on the error stream.
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string told;
    };
    // The folder "missing" is never created, so writing into it fails, and the second case passes
    // a directory where a file is expected.
    const Case cases[] = {
        {{"--roundtrip", kBundle, "--keep", dir.file("missing/trip")},
         2,
         "cannot create " + dir.file("missing/trip.first")},
        {{"--edit", kBundle, "--out", dir.file("out"), "--load", dir.path(), "--events", "idle"},
         2,
         "cannot read " + dir.path() + ": Is a directory"},
        {{"--edit", kBundle, "--events", "idle"}, 1, "--edit needs --out DIR"},
        {{"--factory", kBundle, kLibrary}, 1, "a second library " + kLibrary},
        // A state file no command but the editor run loads.
        {{"--render", dir.file("r.wav"), kBundle, "--load", dir.file("s.bin")},
         1,
         "--render does not load --load FILE; --edit does"},
        {{"--params", kBundle, "--load", dir.file("s.bin")},
         1,
         "--params does not load --load FILE; --edit does"},
    };
    for (const Case& c : cases)
    {
        // Reads the third argument, so each case needs at least three.
        SCOPED_TRACE(c.args[0] + " " + c.args[2]);
        const qxr_test::ProcessResult result = runHost(c.args);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find("vst3-testhost: " + c.told), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // A refused run must leave nothing behind, neither a folder made on the way nor a started WAV
    // file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("r.wav")));
}

TEST(Vst3TestHost, RenderOfNotesSoundsAndMatchesTheVst2Render)
{
    qxr_test::TempDir dir;
    // Both hosts get this same list, since a different block size or rate would make the sample
    // comparison meaningless.
    const std::vector<std::string> shape = {"--notes", "60,64,67", "--seconds", "1",
                                            "--rate",  "48000",    "--block",   "512"};
    std::vector<std::string> vst3Args = {"--render", dir.file("vst3.wav"), kBundle};
    vst3Args.insert(vst3Args.end(), shape.begin(), shape.end());
    const qxr_test::ProcessResult vst3 = runHost(vst3Args);
    ASSERT_EQ(vst3.status, 0) << vst3.err;
    std::vector<std::string> vst2Args = {"render", kLibrary, "--out", dir.file("vst2.wav")};
    vst2Args.insert(vst2Args.end(), shape.begin(), shape.end());
    const qxr_test::ProcessResult vst2 = qxr_test::runProcess(kVst2Host, vst2Args, {});
    ASSERT_EQ(vst2.status, 0) << vst2.err;

    const std::vector<float> a = wavSamples(dir.file("vst3.wav"));
    const std::vector<float> b = wavSamples(dir.file("vst2.wav"));
    // One second at 48000 Hz in two channels gives 96000 floats. 48000 is not a multiple of 512
    // (93.75 blocks), so the length must not be rounded to whole blocks.
    ASSERT_EQ(a.size(), 48000u * 2u);
    // Has to stop the test on a mismatch, because the loop indexes b by the size of a.
    ASSERT_EQ(a.size(), b.size());
    double energy = 0.0;
    double difference = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Must come before the maximum: std::max keeps the old difference when the new one is NaN,
        // so a NaN here would go unnoticed.
        ASSERT_TRUE(std::isfinite(a[i]));
        energy += static_cast<double>(a[i]) * a[i];
        difference = std::max(difference, std::fabs(static_cast<double>(a[i]) - b[i]));
    }
    // Two silent renders would also be equal. Over 96000 samples a sum of squares of 1 means an
    // RMS level of about 0.003.
    EXPECT_GT(energy, 1.0);
    // The same engine, notes and block schedule: equal up to float rounding
    // of the velocity.
    EXPECT_LT(difference, 1e-3);
}
