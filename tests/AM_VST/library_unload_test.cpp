// The plug-in library (QuintarXR.so) as hosts load and unload it, watched
// from a process of its own (library_host_probe): what the host process
// still runs after the library has gone.
#include "AM_View/XvfbServer.h"
#include "support/FactoryBank.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// A copy of the factory data folder, named by the user's "DataPath"
// setting, as the install script leaves it.
bool provideDataFolder(const qxr_test::TempDir& folder)
{
    return qxr_test::installUsersDataFolder(folder.file("QuintarXR.data"));
}

// Runs a scenario of library_host_probe on an Xvfb server of its own and
// checks that the process lived to print `lived`.
void expectHostLives(const std::string& scenario, const std::string& lived)
{
    qxr_test::Xvfb server{"1400x1000x24"};
    NEED_XVFB(server);
    qxr_test::TempDir folder;
    ASSERT_TRUE(provideDataFolder(folder));
    const auto result = qxr_test::runProcess(
        QXR_TEST_BIN_DIR "/library_host_probe", {QXR_BINARY_DIR "/QuintarXR.so", scenario},
        {std::string("DISPLAY=") + server.display(), "QXR_LOG_LEVEL=info"});
    EXPECT_NE(result.out.find("unloaded"), std::string::npos) << result.out << result.err;
    EXPECT_NE(result.out.find(lived), std::string::npos) << result.out << result.err;
    EXPECT_EQ(result.status, 0) << result.err;
}

// A host that scans loads the library, asks an instance what it is, renders
// a little and unloads it, again and again: nothing stays behind (no
// descriptor, no thread, no mapping of the library).
TEST(LibraryUnload, LoadScanUnloadCyclesLeaveNothingBehind)
{
    qxr_test::TempDir folder;
    ASSERT_TRUE(provideDataFolder(folder));
    const auto result =
        qxr_test::runProcess(QXR_TEST_BIN_DIR "/library_host_probe",
                             {QXR_BINARY_DIR "/QuintarXR.so", "cycles", "50"}, {"DISPLAY="});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const std::string before = qxr_test::field(result.out, "before fds");
    EXPECT_NE(result.out.find("after fds=" + before + " mapped=0"), std::string::npos)
        << result.out;
}

// The host (or another plug-in) keeps SQLite loaded, and its editor thread
// ended before the library was unloaded: SQLite's next log message must not
// call into the unloaded library.
TEST(LibraryUnload, SqliteThatOutlivesTheLibraryLogsSafely)
{
    expectHostLives("editor-on-thread", "sqlite log went through");
}

// The host put its X error handler over the editor's and passes errors on
// to the one it found, then puts that one back: X errors after the library
// was unloaded must not call into it.
TEST(LibraryUnload, XErrorHandlerKeptByTheHostStaysCallable)
{
    expectHostLives("x-error-handler", "x errors went through (1)");
}

} // namespace
