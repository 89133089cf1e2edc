// What a host reads of the plug-in's standard streams while it drives the
// plug-in with its editor open, through the test hosts' editor mode (which
// write their own output to files): nothing on standard output, with the
// data folder or without it; on standard error, at the default level, only
// warnings and errors a user can act on, and the rest of the log at the
// debug level, named by QXR_LOG_LEVEL or by the preference "Log Level".
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "support/EditorHostSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using qxr_test::EditorHostFormat;
using qxr_test::EditorHostSession;

// Opens the editor, a right-click menu on the first knob, turns the knob,
// has the host change a parameter, closes the editor and opens it again.
const std::string kScript = "idle 8; click 1002 524 3; idle 4; key Escape; drag 1002 524 1002 484; "
                            "release; idle 4; set 0 0.25; close; open; idle 8";

// Log texts of a normal run that tell a user nothing.
const char* const kChatter[] = {"MidiBankSelect",
                                "EEEK!",
                                "why are you passing NULLs?",
                                "w/o UI Control",
                                "makeAutomatable implicitly sets the revision",
                                "createModulatorList probably called multiple times",
                                "log path:'",
                                "checking deskTopFile at",
                                "unregister ",
                                "LOADING ",
                                "didn't find matching preference for"};

const std::string kDefaultLevel = std::string(AM_STD::kLogLevelVariable) + "=";
const std::string kDebugLevel = std::string(AM_STD::kLogLevelVariable) + "=debug";

// The lines of a standard error text that are not warnings or errors.
std::vector<std::string> quietLines(const std::string& err)
{
    std::vector<std::string> quiet;
    for (const std::string& line : qxr_test::linesOf(err))
        if (!line.empty() && AM_STD::levelOfText(line) > AM_STD::LogLevel::warning)
            quiet.push_back(line);
    return quiet;
}

class HostOutput : public ::testing::TestWithParam<EditorHostFormat>
{
};

const char* const kNoServer = "Xvfb did not start: no X server to open windows on";

// A skin label that holds a character the editor's font has no glyph for.
const std::string kLabel = "value='Oscillator 1'";
const std::string kUndrawable = "value='Oscillator 1 \xE6\xBC\xA2'";

TEST_P(HostOutput, NothingReachesStandardOutputWithOrWithoutTheDataFolder)
{
    const EditorHostFormat& format = GetParam();
    {
        EditorHostSession bare(false);
        if (!bare.ready())
            GTEST_SKIP() << kNoServer;
        const auto run = bare.run(format, "host_output_no_data", kScript, {}, {kDefaultLevel});
        ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 2000);
        EXPECT_EQ(run.process.out, "") << "without the data folder";
    }
    EditorHostSession session;
    if (!session.ready())
        GTEST_SKIP() << kNoServer;
    // The first run writes the default skin into the data folder.
    auto run = session.run(format, "host_output_data", kScript, {}, {kDebugLevel});
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 2000);
    EXPECT_EQ(run.process.out, "") << "with the data folder, at the debug level";

    const std::string skin = session.dataFolder + "/Data/Scripts/QuintarXR.txt";
    std::string script = qxr_test::readFile(skin);
    const size_t at = script.find(kLabel);
    ASSERT_NE(at, std::string::npos) << skin;
    script.replace(at, kLabel.size(), kUndrawable);
    ASSERT_TRUE(qxr_test::writeFile(skin, script));
    run =
        session.run(format, "host_output_glyph", "idle 8; close; open; idle 8", {}, {kDebugLevel});
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 2000);
    EXPECT_EQ(run.process.out, "") << "a character without a glyph";
    EXPECT_NE(run.process.err.find("no glyph...\n"), std::string::npos)
        << "the editor drew the label and told its log";
}

TEST_P(HostOutput, StandardErrorHoldsOnlyWarningsAndErrorsAtTheDefaultLevel)
{
    const EditorHostFormat& format = GetParam();
    EditorHostSession session;
    if (!session.ready())
        GTEST_SKIP() << kNoServer;
    // The folders of an installed data folder, and the preferences an
    // editor saved in it: the view's own audio-section keys, which the
    // audio side does not hold.
    std::filesystem::create_directories(session.dataFolder + "/Data/Images");
    std::filesystem::create_directories(session.dataFolder + "/Support");
    ASSERT_TRUE(qxr_test::writeFile(
        session.dataFolder + "/Support/com.vexo.QuintarXR.Preferences.txt",
        "V_PROPERTY name='Preference' id='0' value='AudioPrefs:NKS Colour Fit:NO'\n"
        "V_PROPERTY name='Preference' id='0' value='AudioPrefs:NKS Auto Map:NO'\n"));

    auto run = session.run(format, "host_output_levels", kScript, {}, {kDefaultLevel});
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 2000);
    EXPECT_EQ(quietLines(run.process.err), std::vector<std::string>{}) << run.process.err;
    for (const char* chatter : kChatter)
        EXPECT_EQ(run.process.err.find(chatter), std::string::npos) << chatter;
    EXPECT_LE(qxr_test::linesOf(run.process.err).size(), 10u) << run.process.err;

    // At the debug level the log's texts are all there, and closing the
    // editor passes no missing preference to be unregistered.
    run = session.run(format, "host_output_debug", kScript, {}, {kDebugLevel});
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 2000);
    for (const char* text : {"unregister ViewMan from prefs", "LOADING ", "AM_ViewMan::initialize"})
        EXPECT_NE(run.process.err.find(text), std::string::npos) << text;
    EXPECT_EQ(run.process.err.find("why are you passing NULLs?"), std::string::npos)
        << run.process.err.substr(0, 4000);

    // So does the preference, which the audio side reads when it engages.
    ASSERT_TRUE(qxr_test::writeFile(
        session.dataFolder + "/Support/com.vexo.QuintarXR.Preferences.txt",
        "V_PROPERTY name='Preference' id='0' value='AudioPrefs:Log Level:debug'\n"));
    run = session.run(format, "host_output_preference", kScript, {}, {kDefaultLevel});
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 2000);
    EXPECT_NE(run.process.err.find("unregister ViewMan from prefs"), std::string::npos)
        << run.process.err.substr(0, 2000);
    EXPECT_EQ(run.process.out, "");
}

// The installed data folder holds every folder the editor reads: an
// installed plug-in opens its editor without a warning or an error line.
TEST_P(HostOutput, TheInstalledPlugInShowsItsEditorWithoutAWarningOrAnError)
{
    const EditorHostFormat& format = GetParam();
    EditorHostSession server(false);
    if (!server.ready())
        GTEST_SKIP() << kNoServer;
    qxr_test::TempDir home;
    const std::vector<std::string> environment{"HOME=" + home.path(),
                                               "XDG_CONFIG_HOME=" + home.file(".config")};
    const auto installed = qxr_test::runProcess(QXR_TEST_DATA_DIR "/../../tools/install-plugin.sh",
                                                {QXR_BINARY_DIR}, environment);
    ASSERT_EQ(installed.status, 0) << installed.err;
    EXPECT_TRUE(std::filesystem::is_directory(home.file(".vst/QuintarXR.data/Data/Images")));

    const std::string plugIn = std::string(format.name) == "VST2"
                                   ? home.file(".vst/QuintarXR.so")
                                   : home.file(".vst3/QuintarXR.vst3");
    std::vector<std::string> arguments{format.arguments.front(), plugIn};
    std::vector<std::string> hostEnvironment = environment;
    hostEnvironment.push_back(kDefaultLevel);
    const auto run =
        server.run(format.program, arguments, std::string("host_output_installed_") + format.name,
                   kScript, hostEnvironment);
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 2000);
    // The first open also creates and fills the preset database: a fresh
    // install has nothing to warn of, let alone a crash to recover from.
    for (const std::string& line : qxr_test::linesOf(run.process.err))
        EXPECT_GT(AM_STD::levelOfText(line), AM_STD::LogLevel::warning) << line;
    EXPECT_EQ(run.process.out, "");
}

// A build folder without the plug-in installs nothing and tells so: the
// plug-in installed before stays, its bundle included.
TEST(InstallPlugin, AFolderWithoutTheBuiltPlugInLeavesTheInstalledOneInPlace)
{
    qxr_test::TempDir home;
    qxr_test::TempDir build;
    const std::vector<std::string> environment{"HOME=" + home.path(),
                                               "XDG_CONFIG_HOME=" + home.file(".config")};
    const std::string script = QXR_TEST_DATA_DIR "/../../tools/install-plugin.sh";
    ASSERT_TRUE(qxr_test::writeFile(home.file(".vst/QuintarXR.so"), "installed library"));
    ASSERT_TRUE(qxr_test::writeFile(
        home.file(".vst3/QuintarXR.vst3/Contents/x86_64-linux/QuintarXR.so"), "installed bundle"));
    // The library alone: the bundle is missing.
    ASSERT_TRUE(qxr_test::writeFile(build.file("QuintarXR.so"), "new library"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{build.path()}, std::vector<std::string>{build.file("missing")}})
    {
        SCOPED_TRACE(args.front());
        const auto refused = qxr_test::runProcess(script, args, environment);
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("holds no built plug-in"), std::string::npos) << refused.err;
        EXPECT_EQ(refused.out, "");
    }
    const auto extra = qxr_test::runProcess(script, {build.path(), "more"}, environment);
    EXPECT_EQ(extra.status, 2);
    EXPECT_NE(extra.err.find("usage: install-plugin.sh BUILD_DIR"), std::string::npos) << extra.err;
    EXPECT_EQ(qxr_test::readFile(home.file(".vst/QuintarXR.so")), "installed library");
    EXPECT_EQ(
        qxr_test::readFile(home.file(".vst3/QuintarXR.vst3/Contents/x86_64-linux/QuintarXR.so")),
        "installed bundle");
    EXPECT_EQ(qxr_test::folderEntries(home.path()), (std::vector<std::string>{".vst", ".vst3"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, HostOutput, ::testing::ValuesIn(qxr_test::editorHostFormats()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
