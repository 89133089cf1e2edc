// End-to-end checks of the built plug-in library through the command-line
// test host: exports, identity, renders, state chunks and parameters, and
// the host's answers to libraries that are not plug-ins.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using qxr_test::field;

namespace
{

const std::string kHost = QXR_BINARY_DIR "/tools/qxhost";
const std::string kLibrary = QXR_BINARY_DIR "/QuintarXR.so";

qxr_test::ProcessResult qxhost(const std::vector<std::string>& args)
{
    return qxr_test::runProcess(kHost, args, {});
}

// The left channel of a 32-bit float stereo WAV file written by the host.
std::vector<float> readLeft(const std::string& path, int& rate)
{
    const std::string bytes = qxr_test::readFile(path);
    std::vector<float> left;
    if (bytes.size() < 58 || bytes.compare(0, 4, "RIFF") != 0)
        return left;
    uint32_t r = 0;
    std::memcpy(&r, bytes.data() + 24, 4);
    rate = static_cast<int>(r);
    const size_t data = bytes.find("data");
    if (data == std::string::npos)
        return left;
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + data + 4, 4);
    const size_t frames = size / 8;
    left.resize(frames);
    for (size_t i = 0; i < frames && data + 8 + i * 8 + 4 <= bytes.size(); ++i)
        std::memcpy(&left[i], bytes.data() + data + 8 + i * 8, 4);
    return left;
}

// Power of a frequency by the Goertzel recurrence over [begin, end).
double power(const std::vector<float>& x, size_t begin, size_t end, double hz, int rate)
{
    const double w = 2.0 * M_PI * hz / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = begin; i < end; ++i)
    {
        const double s = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / static_cast<double>(end - begin);
}

TEST(Vst2Host, TheLibraryExportsBothEntryNames)
{
    const auto result = qxr_test::runProcess("/usr/bin/nm", {"-D", "--defined-only", kLibrary}, {});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(" VSTPluginMain\n"), std::string::npos);
    EXPECT_NE(result.out.find(" main\n"), std::string::npos);
}

TEST(Vst2Host, InfoReportsTheIdentity)
{
    const auto result = qxhost({"info", kLibrary});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(field(result.out, "uniqueID"), "0x76515852");
    EXPECT_EQ(field(result.out, "flags"), "0x131");
    EXPECT_EQ(field(result.out, "numInputs"), "0");
    EXPECT_EQ(field(result.out, "numOutputs"), "2");
    EXPECT_EQ(field(result.out, "category"), "2");
    EXPECT_EQ(field(result.out, "vendor"), "vexo");
    EXPECT_EQ(field(result.out, "effect"), "QuintarXR");
    EXPECT_EQ(field(result.out, "product"), "QuintarXR 1.0.1");
    EXPECT_EQ(field(result.out, "vendorVersion"), "65537");
    EXPECT_EQ(field(result.out, "vstVersion"), "2400");
    EXPECT_EQ(field(result.out, "out0"), "QuintarXR-Out1/Quinta1/3");
    EXPECT_EQ(field(result.out, "out1"), "QuintarXR-Out2/Quinta2/3");
    EXPECT_EQ(field(result.out, "in0"), "false");
    // The size the skin gives the editor (Vst2EditorWindow checks it
    // against the open editor).
    const std::string editor = field(result.out, "editor");
    const size_t by = editor.find('x');
    ASSERT_NE(by, std::string::npos) << editor;
    EXPECT_GT(std::stoi(editor.substr(0, by)), 0) << editor;
    EXPECT_GT(std::stoi(editor.substr(by + 1)), 0) << editor;
    EXPECT_GT(std::stoi(field(result.out, "numParams")), 0);
    EXPECT_GT(std::stoi(field(result.out, "initialDelay")), 0);
}

// The frequency of the strongest component between 50 Hz and 2 kHz, to 1 Hz.
double strongestHz(const std::vector<float>& x, size_t begin, size_t end, int rate)
{
    double best = 0.0;
    double bestHz = 0.0;
    for (double hz = 50.0; hz <= 2000.0; hz += 1.0)
    {
        const double p = power(x, begin, end, hz, rate);
        if (p > best)
        {
            best = p;
            bestHz = hz;
        }
    }
    return bestHz;
}

// The strongest frequency of a render of one note, from 0.25 s to 0.5 s.
double renderedPitch(const qxr_test::TempDir& dir, int note)
{
    const std::string wav = dir.file("note" + std::to_string(note) + ".wav");
    const auto result = qxhost({"render", kLibrary, "--out", wav, "--notes", std::to_string(note),
                                "--seconds", "1", "--rate", "48000", "--block", "512"});
    EXPECT_EQ(result.status, 0) << result.err;
    int rate = 0;
    const std::vector<float> left = readLeft(wav, rate);
    EXPECT_EQ(rate, 48000);
    if (left.size() != 48000u)
    {
        ADD_FAILURE() << "frames " << left.size();
        return 0.0;
    }
    double peak = 0.0;
    for (float v : left)
    {
        EXPECT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(static_cast<double>(v)));
    }
    EXPECT_GT(peak, 0.01) << "silent render of note " << note;
    return strongestHz(left, 12000, 24000, rate);
}

TEST(Vst2Host, ARenderHasItsEnergyAtThePlayedPitch)
{
    qxr_test::TempDir dir;
    // The patch may transpose by whole octaves: the pitch is compared as a
    // position within the octave, to within a quarter tone.
    for (int note : {57, 69, 76})
    {
        const double hz = renderedPitch(dir, note);
        ASSERT_GT(hz, 0.0);
        const double played = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        const double octaves = std::log2(hz / played);
        EXPECT_NEAR(octaves, std::round(octaves), 1.0 / 24.0) << note << " gave " << hz << " Hz";
    }
}

// The second render flushes the caches before every call, which must not
// change a bit of the output; both report the time of one call.
TEST(Vst2Host, ASecondRenderIsBitIdentical)
{
    qxr_test::TempDir dir;
    std::vector<std::string> args = {"render", kLibrary,  "--notes", "60,64,67", "--seconds",
                                     "0.5",    "--block", "17",      "--rate",   "44100"};
    auto first = args;
    first.insert(first.end(), {"--out", dir.file("a.wav")});
    auto second = args;
    second.insert(second.end(), {"--out", dir.file("b.wav"), "--flush", "1000000"});
    const auto firstRun = qxhost(first);
    const auto secondRun = qxhost(second);
    ASSERT_EQ(firstRun.status, 0);
    ASSERT_EQ(secondRun.status, 0);
    for (const auto* run : {&firstRun, &secondRun})
        EXPECT_NE(run->out.find("processReplacing of 17 frames: median "), std::string::npos)
            << run->out;
    const std::string a = qxr_test::readFile(dir.file("a.wav"));
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, qxr_test::readFile(dir.file("b.wav")));
}

TEST(Vst2Host, BothChunksStartWithTheProgramNameAndRoundTrip)
{
    qxr_test::TempDir dir;
    const std::string bank = dir.file("bank.bin");
    ASSERT_EQ(qxhost({"state", kLibrary, "--out", bank}).status, 0);
    const std::string bytes = qxr_test::readFile(bank);
    EXPECT_EQ(bytes.rfind("#pgm=initialize\n", 0), 0u);
    const auto roundtrip = qxhost({"roundtrip", kLibrary, bank});
    EXPECT_EQ(roundtrip.status, 0) << roundtrip.out << roundtrip.err;
    const std::string program = dir.file("program.bin");
    ASSERT_EQ(qxhost({"state", kLibrary, "--out", program, "--program"}).status, 0);
    const std::string programBytes = qxr_test::readFile(program);
    EXPECT_EQ(programBytes.substr(0, 200), bytes.substr(0, 200));
    const auto programTrip = qxhost({"roundtrip", kLibrary, program, "--program"});
    EXPECT_EQ(programTrip.status, 0) << programTrip.out << programTrip.err;
}

// A program renamed by the host, to any text, comes back from either chunk
// with every parameter; a chunk the plug-in refuses is answered 0.
TEST(Vst2Host, ARenamedProgramComesBackAndARefusedChunkIsAnsweredZero)
{
    qxr_test::TempDir dir;
    for (const char* kind : {"bank", "program"})
    {
        const std::string chunk = dir.file(std::string(kind) + ".bin");
        std::vector<std::string> args = {"state",      kLibrary, "--out", chunk,   "--name",
                                         "Cash$$ <?x", "--set",  "0=0.3", "--set", "1=0.7"};
        std::vector<std::string> trip = {"roundtrip", kLibrary, chunk};
        if (std::string(kind) == "program")
        {
            args.push_back("--program");
            trip.push_back("--program");
        }
        ASSERT_EQ(qxhost(args).status, 0);
        const auto result = qxhost(trip);
        EXPECT_EQ(result.status, 0) << kind << result.out << result.err;
        EXPECT_EQ(field(result.out, "setChunk"), "1") << kind;
        EXPECT_EQ(field(result.out, "program"), "Cash$$ <?x") << kind;
    }
    const std::string garbage = dir.file("garbage.bin");
    ASSERT_TRUE(qxr_test::writeFile(garbage, "A plain text note that is no state at all.\n"));
    const auto refused = qxhost({"roundtrip", kLibrary, garbage});
    EXPECT_EQ(field(refused.out, "setChunk"), "0");
    EXPECT_EQ(field(refused.out, "program"), "initialize");
}

// Every note of a chord reaches the plug-in in one event list.
TEST(Vst2Host, AChordOfManyNotesRendersThroughOneEventList)
{
    qxr_test::TempDir dir;
    std::string notes;
    for (int note = 30; note < 94; ++note)
        notes += (notes.empty() ? "" : ",") + std::to_string(note);
    const std::string out = dir.file("many.wav");
    const auto result =
        qxhost({"render", kLibrary, "--out", out, "--notes", notes, "--seconds", "0.5"});
    ASSERT_EQ(result.status, 0) << result.err;
    int rate = 0;
    const std::vector<float> left = readLeft(out, rate);
    double peak = 0.0;
    for (const float v : left)
        peak = std::max(peak, std::fabs(static_cast<double>(v)));
    EXPECT_TRUE(std::isfinite(peak));
    EXPECT_GT(peak, 0.001);
}

TEST(Vst2Host, ParametersAreSetAndReadThroughTheInterface)
{
    const auto before = qxhost({"params", kLibrary});
    ASSERT_EQ(before.status, 0) << before.err;
    std::istringstream lines(before.out);
    std::string first;
    ASSERT_TRUE(std::getline(lines, first));
    EXPECT_EQ(first.rfind("0\t", 0), 0u) << first;
    EXPECT_NE(first.find(": "), std::string::npos) << first;
    const auto after = qxhost({"params", kLibrary, "--set", "0=1"});
    ASSERT_EQ(after.status, 0) << after.err;
    std::istringstream changed(after.out);
    std::string line;
    ASSERT_TRUE(std::getline(changed, line));
    EXPECT_EQ(line.substr(line.rfind('\t') + 1), "1.000000") << line;
    qxr_test::TempDir dir;
    ASSERT_EQ(qxhost({"state", kLibrary, "--out", dir.file("a"), "--set", "0=1"}).status, 0);
    ASSERT_EQ(qxhost({"state", kLibrary, "--out", dir.file("b")}).status, 0);
    EXPECT_NE(qxr_test::readFile(dir.file("a")), qxr_test::readFile(dir.file("b")));
}

TEST(Vst2Host, BlockSizesAndRatesAllRender)
{
    qxr_test::TempDir dir;
    for (const char* block : {"1", "15", "16", "64", "4096"})
        for (const char* rate : {"44100", "96000"})
        {
            const auto result = qxhost({"render", kLibrary, "--out", dir.file("x.wav"), "--block",
                                        block, "--rate", rate, "--seconds", "0.1"});
            EXPECT_EQ(result.status, 0) << block << " " << rate << result.err;
        }
}

// A render longer than a WAV file's 32-bit sizes can count (an hour of
// stereo at 192 kHz is 5.5 GB) is refused before it plays, and leaves no
// file, rather than written with sizes that wrapped.
TEST(Vst2Host, ARenderAWavFileCannotHoldIsRefused)
{
    qxr_test::TempDir dir;
    const auto result = qxhost({"render", kLibrary, "--out", dir.file("long.wav"), "--seconds",
                                "3600", "--rate", "192000"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("a render of 691200000 stereo frames is more than a WAV file holds "
                              "(4 GiB)"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("long.wav")));
}

// An option's value that the host would otherwise cut, clamp or play as
// nothing (a fractional velocity, a render shorter than a frame, a tempo
// of zero) is refused before the library loads, with the option named on
// standard error and no file written.
TEST(Vst2Host, OptionValuesOutOfRangeAreRefusedWithoutAFile)
{
    qxr_test::TempDir dir;
    struct Case
    {
        std::vector<std::string> options;
        const char* message;
    };
    const Case cases[] = {
        {{"--velocity", "1.5"}, "bad velocity: 1.5 (a whole number is needed)"},
        {{"--velocity", "0"}, "velocity must be 1 to 127"},
        {{"--notes", "60,64.5"}, "bad note: 64.5 (a whole number is needed)"},
        {{"--block", "256.5"}, "bad block: 256.5 (a whole number is needed)"},
        {{"--block", "1e12"}, "bad block: 1e12 (out of range)"},
        {{"--seconds", "0.00001"}, "a render of 1e-05 seconds at 48000 Hz is less than one frame"},
        {{"--seconds", "-1"}, "seconds must be above 0"},
        {{"--tempo", "0"}, "tempo must be above 0 and at most 999"},
        {{"--tempo", "-120"}, "tempo must be above 0 and at most 999"},
        {{"--level", "2.5"}, "bad level: 2.5 (a whole number is needed)"},
        {{"--level", "-1"}, "level must be 0 to 4"},
        {{"--flush", "-1"}, "flush must be 0 to 1000000000 bytes"},
        {{"--set", "1.5=0.5"}, "bad index: 1.5 (a whole number is needed)"},
        {{"--rate", "many"}, "bad rate: many"},
        // The plug-in would play at 44100.5 Hz into a file that says 44100.
        {{"--rate", "44100.5"}, "bad rate: 44100.5 (a whole number is needed)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options[0] + " " + c.options[1]);
        std::vector<std::string> args = {"render", kLibrary, "--out", dir.file("out.wav")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto result = qxhost(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(std::string("qxhost: ") + c.message), std::string::npos)
            << result.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.wav")));
        std::filesystem::remove(dir.file("out.wav"));
    }
    const auto wait = qxhost({"latency", kLibrary, "--wait", "-1"});
    EXPECT_EQ(wait.status, 1);
    EXPECT_NE(wait.err.find("qxhost: wait must be 0 to 3600 seconds"), std::string::npos)
        << wait.err;
    // Half a frame is rounded to one, which a WAV file holds.
    const auto frame = qxhost({"render", kLibrary, "--out", dir.file("one.wav"), "--seconds",
                               "0.00001", "--rate", "96000"});
    EXPECT_EQ(frame.status, 0) << frame.err;
    int rate = 0;
    EXPECT_EQ(readLeft(dir.file("one.wav"), rate).size(), 1u);
}

TEST(Vst2Host, LibrariesThatAreNoPluginsGetExitCodeTwo)
{
    qxr_test::TempDir dir;
    qxr_test::writeFile(dir.file("text.so"), "not a library");
    struct Case
    {
        std::string library;
        std::vector<std::string> environment;
        const char* message;
    };
    const std::string nonsense = QXR_BINARY_DIR "/tools/qxhost_nonsense.so";
    const Case cases[] = {
        {dir.file("missing.so"), {}, "cannot load"},
        {dir.file("text.so"), {}, "cannot load"},
        {QXR_BINARY_DIR "/tools/qxhost_noentry.so", {}, "has no VST2 entry point"},
        {nonsense, {"QXHOST_NONSENSE=null"}, "returned no plug-in"},
        {nonsense, {"QXHOST_NONSENSE=magic"}, "wrong magic number"},
        {nonsense, {"QXHOST_NONSENSE=channels"}, "impossible channel count"},
        {nonsense, {"QXHOST_NONSENSE=chunk"}, "nonsense chunk"},
    };
    for (const Case& c : cases)
    {
        const auto result = qxr_test::runProcess(
            kHost, {"state", c.library, "--out", dir.file("out.bin")}, c.environment);
        EXPECT_EQ(result.status, 2) << c.library << " " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // Bad usage is told as such before any library is loaded.
    for (const std::string& library : {kLibrary, dir.file("missing.so")})
        for (const char* command : {"bogus", "render", "state", "edit", "roundtrip"})
        {
            const auto result = qxhost({command, library});
            EXPECT_EQ(result.status, 1) << command << " " << library << " " << result.err;
            EXPECT_EQ(result.err.find("cannot load"), std::string::npos) << result.err;
        }
    // A state that the command would not load is refused, not ignored.
    const std::string state = dir.file("state.bin");
    qxr_test::writeFile(state, "saved");
    for (const char* command : {"params", "midi", "state"})
    {
        const auto ignored = qxhost({command, kLibrary, "--state", state, "--out", dir.file("s")});
        EXPECT_EQ(ignored.status, 1) << command << " " << ignored.err;
        EXPECT_NE(ignored.err.find(std::string("qxhost: ") + command +
                                   " does not load --state; render and edit do"),
                  std::string::npos)
            << ignored.err;
        EXPECT_EQ(ignored.out, "");
    }
    const auto extra = qxhost({"info", kLibrary, "extra"});
    EXPECT_EQ(extra.status, 1);
    EXPECT_NE(extra.err.find("qxhost: info takes no argument extra"), std::string::npos)
        << extra.err;
    EXPECT_EQ(extra.out, "");
}

// A render over a state the plug-in refuses fails and writes no file, rather
// than playing the initial sound as the state's; an accepted one renders.
TEST(Vst2Host, ARenderOverARefusedStateFailsWithoutAFile)
{
    qxr_test::TempDir dir;
    const std::string good = dir.file("good.bin");
    ASSERT_EQ(qxhost({"state", kLibrary, "--out", good}).status, 0);
    const std::string garbage = dir.file("garbage.bin");
    ASSERT_TRUE(qxr_test::writeFile(garbage, "A plain text note that is no state at all.\n"));
    const auto refused = qxhost({"render", kLibrary, "--state", garbage, "--seconds", "0.1",
                                 "--out", dir.file("refused.wav")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("qxhost: the plug-in refused the state in " + garbage),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("refused.wav")));
    // A folder given as the state is told as a file that cannot be read.
    const auto folder = qxhost({"render", kLibrary, "--state", dir.path(), "--seconds", "0.1",
                                "--out", dir.file("folder.wav")});
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.err.find("qxhost: cannot read " + dir.path() + ": Is a directory"),
              std::string::npos)
        << folder.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("folder.wav")));
    const auto accepted = qxhost({"render", kLibrary, "--state", good, "--seconds", "0.1", "--out",
                                  dir.file("accepted.wav")});
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("accepted.wav")));
}

TEST(Vst2Host, ALatencyChangeReachesTheHostWithoutAnEditorEverOpened)
{
    // A data folder whose preferences switch the base latency buffer off;
    // blocks of 100 samples then need it, and the engine's tick (which no
    // host idle drives here) reports the new latency.
    qxr_test::TempDir config;
    qxr_test::TempDir root;
    const std::string data = root.file("QuintarXR.data");
    ASSERT_TRUE(qxr_test::writeFile(config.file("VEXO/QuintarXR/DataPath"), data));
    std::filesystem::create_directories(data + "/Data");
    ASSERT_TRUE(qxr_test::writeFile(
        data + "/Support/com.vexo.QuintarXR.Preferences.txt",
        "V_PROPERTY name='Preference' id='0' value='AudioPrefs:BaseLatencyBuffer16:NO'\n"));
    const auto result = qxr_test::runProcess(kHost, {"latency", kLibrary, "--block", "100"},
                                             {"XDG_CONFIG_HOME=" + config.path()});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("before=0 after=16 "), std::string::npos) << result.out;
    // Told on the thread of the host's calls, not on the plug-in's own.
    EXPECT_NE(result.out.find("onHostThread=1"), std::string::npos) << result.out;
}

} // namespace
