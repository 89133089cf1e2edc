// The service exports: called directly, through the loaded plug-in library,
// and as an unprivileged user for the write check.
#include "AM_Files/AM_ServiceExports.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using qxr_test::LogCapture;
using qxr_test::runProcess;
using qxr_test::TempDir;
using qxr_test::writeFile;
namespace stdfs = std::filesystem;

namespace
{

const std::string kLibrary = QXR_BINARY_DIR "/QuintarXR.so";
const std::string kExportsProbe = QXR_TEST_BIN_DIR "/exports_probe";
const std::string kFilesProbe = QXR_TEST_BIN_DIR "/files_probe";

// Widens byte by byte, which fits ASCII alone: the two bytes of an accented letter would become
// two wide characters. Callers have to pass plain ASCII paths.
std::wstring wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// Checks the shape of the sequences: the lead byte tells how many bytes of the form 10xxxxxx must
// follow. C3 A9 passes, while a text cut after C3 fails, because its closing zero is no
// continuation byte; that also ends the scan before it runs past the text.
bool validUtf8(const char* text)
{
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p;)
    {
        const int extra = *p < 0x80 ? 0 : (*p & 0xE0) == 0xC0 ? 1 : (*p & 0xF0) == 0xE0 ? 2 : 3;
        for (int i = 1; i <= extra; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += extra + 1;
    }
    return true;
}

TEST(ServiceExports, FixedAnswersAndLogLines)
{
    EXPECT_EQ(getBuildNo(), 12185);
    EXPECT_TRUE(InitDll());
    EXPECT_TRUE(ExitDll());
    postInstall();
    LogCapture log;
    Function1();
    // The text needs two-byte characters and one above U+FFFF, which takes four bytes in UTF-8, so
    // the log line shows the conversion for both lengths.
    Function2(L"Gr\u00FC\u00DFe \U0001F3B9");
    Function2(nullptr);
    EXPECT_TRUE(log.contains("HELLO WORLD!"));
    // The literal is split after \x9F because a hex escape takes all hex digits that follow, and
    // the letter e would be read as one of them.
    EXPECT_TRUE(log.contains("Log: Gr\xC3\xBC\xC3\x9F"
                             "e \xF0\x9F\x8E\xB9"));
    EXPECT_TRUE(log.contains("Log: (null)"));
}

TEST(ServiceExports, WriteCheckAnswersForTheNearestExistingFolder)
{
    TempDir t;
    ASSERT_TRUE(writeFile(t.file("file.qxp"), ""));
    EXPECT_TRUE(checkWritePermissions(wide(t.path()).c_str()));
    // None of these folders exists, so the answer is that of the temporary folder above them.
    EXPECT_TRUE(checkWritePermissions(wide(t.file("not/yet/made")).c_str()));
    // file.qxp is a regular file, so the search has to go past it to the folder that holds it.
    EXPECT_TRUE(checkWritePermissions(wide(t.file("file.qxp/below")).c_str()));
    EXPECT_FALSE(checkWritePermissions(L"no/such/relative/path"));
    EXPECT_FALSE(checkWritePermissions(nullptr));
    // Asking about a path must not create its folders.
    EXPECT_FALSE(stdfs::exists(t.file("not")));
}

// The check runs in a probe process under another user because root may write to a folder whatever
// its mode bits say, and a test run as root would see the wrong answer.
TEST(ServiceExports, WriteCheckRefusesAReadOnlyFolderForAnUnprivilegedUser)
{
    TempDir t;
    stdfs::create_directories(t.file("readonly"));
    stdfs::create_directories(t.file("open"));
    // The other user has to be able to pass through the temporary folder to reach the two folders
    // inside it.
    stdfs::permissions(t.path(), stdfs::perms::all);
    stdfs::permissions(t.file("open"), stdfs::perms::all);
    // Reading and entering are allowed but not writing, so a refusal comes from the missing write
    // permission and not from an unreachable folder.
    stdfs::permissions(t.file("readonly"), stdfs::perms::owner_read | stdfs::perms::owner_exec |
                                               stdfs::perms::others_read |
                                               stdfs::perms::others_exec);
    // The paths ending in not/yet don't exist and take the answer of the folder above them: 0
    // under readonly, 1 under open.
    const std::pair<std::string, std::string> cases[] = {
        {t.file("readonly"), "0\n"},
        {t.file("readonly/not/yet"), "0\n"},
        {t.file("open/not/yet"), "1\n"},
    };
    for (const auto& [path, answer] : cases)
    {
        const auto result = runProcess(kFilesProbe, {"--as-nobody", "check-write", path}, {});
        EXPECT_EQ(result.out, answer) << path << result.err;
    }
    // The owner gets its rights back before the temporary folder goes out of scope.
    stdfs::permissions(t.file("readonly"), stdfs::perms::owner_all);
}

TEST(ServiceExports, ResolveShortcutGivesTheStoredTarget)
{
    TempDir t;
    stdfs::create_directories(t.file("QuintarXR.data"));
    // A symbolic link takes the part of the shortcut, and the text stored in it is the expected
    // answer.
    stdfs::create_symlink(t.file("QuintarXR.data"), t.file("QuintarXR.data.lnk"));
    ASSERT_TRUE(writeFile(t.file("notes.txt"), "two\nlines\n"));
    LogCapture log;
    EXPECT_STREQ(resolveShortcut(wide(t.file("QuintarXR.data.lnk")).c_str()),
                 t.file("QuintarXR.data").c_str());
    EXPECT_TRUE(log.contains("Trying to resolve link called " + t.file("QuintarXR.data.lnk")));
    EXPECT_TRUE(log.contains("What we found was: " + t.file("QuintarXR.data")));
    EXPECT_TRUE(log.contains("(equally): " + t.file("QuintarXR.data")));

    // A regular file, a folder and a missing path all have to give an empty string. EXPECT_STREQ
    // tells null from "", so a null answer would fail here.
    for (const std::string& notALink : {t.file("notes.txt"), t.path(), t.file("missing")})
        EXPECT_STREQ(resolveShortcut(wide(notALink).c_str()), "") << notALink;
    EXPECT_STREQ(resolveShortcut(nullptr), "");
}

TEST(ServiceExports, LongMultibyteTargetsAreCutOnACharacterBoundary)
{
    TempDir t;
    // The target grows to 6 + 100 * 6 = 606 bytes, far over the 259 that may come back. It need
    // not exist, since a symbolic link stores just the text.
    std::string target = "/music";
    for (int i = 0; i < 100; ++i)
        target += "/\xC3\xA9t\xC3\xA9"; // "/été": 6 bytes
    stdfs::create_symlink(target, t.file("long.lnk"));
    std::wstring link = wide(t.file("long.lnk"));
    const char* result = resolveShortcut(link.c_str());
    const size_t length = std::strlen(result);
    EXPECT_LE(length, 259u);
    // Backing up from 259 bytes to the start of a character gives up three bytes at most, the
    // beginning of a four-byte one, hence 256.
    EXPECT_GE(length, 256u);
    EXPECT_TRUE(validUtf8(result));
    EXPECT_EQ(target.compare(0, length, result), 0);
}

TEST(PluginLibrary, ExportsCanBeCalledAfterDlopen)
{
    // The probe is a separate process that is handed the library's path, so the answers don't come
    // from code linked into the test binary.
    const auto symbols = runProcess(kExportsProbe, {kLibrary, "symbols"}, {});
    ASSERT_EQ(symbols.status, 0) << symbols.err;
    EXPECT_EQ(symbols.out, "InitDll\nExitDll\ngetBuildNo\npostInstall\ncheckWritePermissions\n"
                           "resolveShortcut\nFunction1\nFunction2\n");

    EXPECT_EQ(runProcess(kExportsProbe, {kLibrary, "getBuildNo"}, {}).out, "12185\n");
    EXPECT_EQ(runProcess(kExportsProbe, {kLibrary, "InitDll"}, {}).out, "1\n");
    EXPECT_EQ(runProcess(kExportsProbe, {kLibrary, "ExitDll"}, {}).out, "1\n");
    EXPECT_EQ(runProcess(kExportsProbe, {kLibrary, "postInstall"}, {}).status, 0);
    // Log lines are looked for in the probe's error stream, return values in its output.
    EXPECT_NE(runProcess(kExportsProbe, {kLibrary, "Function1"}, {}).err.find("HELLO WORLD!"),
              std::string::npos);
    EXPECT_NE(
        runProcess(kExportsProbe, {kLibrary, "Function2", "null"}, {}).err.find("Log: (null)"),
        std::string::npos);
    // The argument null has to give the same answer as the null pointer in the direct call above.
    EXPECT_EQ(runProcess(kExportsProbe, {kLibrary, "checkWritePermissions", "null"}, {}).out,
              "0\n");
}

TEST(PluginLibrary, LinkResolvesThroughTheLoadedLibrary)
{
    TempDir t;
    // The target is not created, so the link dangles and must still resolve to its stored text.
    stdfs::create_symlink(t.file("target"), t.file("QuintarXR.data.lnk"));
    const auto found =
        runProcess(kExportsProbe, {kLibrary, "resolveShortcut", t.file("QuintarXR.data.lnk")}, {});
    EXPECT_EQ(found.out, t.file("target") + "\n") << found.err;
    EXPECT_NE(found.err.find("Trying to resolve link called "), std::string::npos);
    // A folder is no link: the empty answer leaves just the newline in the output.
    EXPECT_EQ(runProcess(kExportsProbe, {kLibrary, "resolveShortcut", t.path()}, {}).out, "\n");
}

} // namespace
