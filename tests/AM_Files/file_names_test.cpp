// Free-name searches, extensions, user-typed names and thread names.
#include "AM_Files/AM_FileNames.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <thread>

using qxr_test::LogCapture;
using qxr_test::TempDir;
using qxr_test::writeFile;
namespace fs = boost::filesystem;

namespace
{

TEST(UniquePath, FreeFirstCandidateNeedsNoNamingFunction)
{
    TempDir t;
    int calls = 0;
    const auto p = AM_STD::uniquePath(
        t.path(), "Lead.qxp",
        [&](int c)
        {
            ++calls;
            return "Lead " + std::to_string(c) + ".qxp";
        },
        2);
    // The plain name is tried first, and the naming function is called only when it is taken. The
    // last argument, 2, is the first counter the function would get.
    EXPECT_EQ(p, fs::path(t.path()) / "Lead.qxp");
    EXPECT_EQ(calls, 0);
}

TEST(UniquePath, CountsOnUntilAFreeName)
{
    TempDir t;
    for (const char* name : {"Lead.qxp", "Lead 2.qxp", "Lead 3.qxp"})
        ASSERT_TRUE(writeFile(t.file(name), ""));
    const auto p = AM_STD::uniquePath(
        t.path(), "Lead.qxp", [](int c) { return "Lead " + std::to_string(c) + ".qxp"; }, 2);
    // The counter starts at 2. "Lead 2" and "Lead 3" are taken, so the third call, with 4, gives
    // the free name.
    EXPECT_EQ(p, fs::path(t.path()) / "Lead 4.qxp");
}

TEST(UniquePath, GivesUpAtTenThousandWithALogLine)
{
    TempDir t;
    ASSERT_TRUE(writeFile(t.file("taken"), ""));
    LogCapture log;
    int calls = 0;
    const auto p = AM_STD::uniquePath(
        t.path(), "taken",
        [&](int)
        {
            ++calls;
            return std::string("taken");
        },
        0);
    EXPECT_FALSE(p);
    // Starting from 0, the counters 0 to 9999 make exactly 10000 calls. After that the result is
    // empty, not the last name tried.
    EXPECT_EQ(calls, 10000);
    // rfind with position 0 can match only at the start, so this checks that the log begins with
    // the text.
    EXPECT_EQ(log.text().rfind("ERROR[AM_STD::uniquePath(", 0), 0u);
    EXPECT_TRUE(log.contains("too many files '"));

    // The candidate at counter 9999 is free, but the counter has reached the
    // limit: it is refused too.
    const auto last = AM_STD::uniquePath(
        t.path(), "taken", [](int c) { return c == 9999 ? "free" : "taken"; }, 0);
    EXPECT_FALSE(last);
}

TEST(NextNumberedPath, ContinuesTheNameOwnNumber)
{
    TempDir t;
    for (const char* name : {"Bass 07.qxp", "Bass 08.qxp", "Preset 3.qxp"})
        ASSERT_TRUE(writeFile(t.file(name), ""));
    struct Case
    {
        std::string name;
        int maxLength;
        std::string expected;
    };
    // A number at the end is counted on and keeps its width: 07 and 08 are taken, so 09 follows. A
    // name that is free, like "Preset 5", stays as it is. Without a number, counting starts at 2
    // after one space, which is not doubled for "Trailing ", and the 1 in "1a" does not count as a
    // number at the end.
    const Case cases[] = {
        {"Bass 07", 64, "Bass 09.qxp"},
        {"Bass", 64, "Bass 2.qxp"},
        {"Preset 3", 64, "Preset 4.qxp"},
        {"Preset 5", 64, "Preset 5.qxp"},
        {"Trailing ", 64, "Trailing 2.qxp"},
        {"Mixed 1a", 64, "Mixed 1a 2.qxp"},
        {"LongPresetName", 8, "LongPr2.qxp"},
        {"Caf\xC3\xA9\xC3\xA9\xC3\xA9", 6,
         "Caf\xC3\xA9"
         "2.qxp"},            // cut between characters
        {"Name", 1, "2.qxp"}, // the number alone is too long: it stands alone
        {"Name", 0, "2.qxp"},
        {"Name", -5, "2.qxp"},
    };
    // The limit covers the name and its number but not the extension. "LongPresetName" with 8
    // keeps six characters and gets its 2 without a space.
    for (const Case& c : cases)
        EXPECT_EQ(AM_STD::nextNumberedPath(t.path(), c.name, c.maxLength, ".qxp"),
                  fs::path(t.path()) / c.expected)
            << c.name;
}

// Counted in bytes, a name is still cut between characters: the number
// takes the room of as many whole letters as it needs.
TEST(NextNumberedPath, ALengthInBytesCutsWholeCharacters)
{
    TempDir t;
    const std::string kana = "\xE3\x81\x82\xE3\x81\x84"; // あい, six bytes
    struct Case
    {
        std::string name;
        int maxLength;
        std::string expected;
    };
    // The name of the first two cases has 2 + 3 + 3 = 8 bytes. A limit of 10 keeps it whole, 9
    // with the number. A limit of 9 no longer has room for the second kana, which goes with all
    // three bytes. With 6, the two-byte letter at the end is dropped whole and "Caf" stays.
    const Case cases[] = {
        {"Ab" + kana, 10, "Ab" + kana + "2.qxp"}, // 9 bytes
        {"Ab" + kana, 9,
         "Ab\xE3\x81\x82"
         "2.qxp"},
        {"Caf\xC3\xA9", 6, "Caf2.qxp"},
        {"Name", 1, "2.qxp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AM_STD::nextNumberedPath(t.path(), c.name, c.maxLength, ".qxp", {},
                                           AM_STD::LengthUnit::Bytes),
                  fs::path(t.path()) / c.expected)
            << c.name << " " << c.maxLength;
}

TEST(NextNumberedPath, UnconvertibleNumberIsLoggedAndKept)
{
    TempDir t;
    LogCapture log;
    // 99999999999 is too large for a 32-bit int. The digits then count as part of the name, and
    // the 2 is put straight after them.
    EXPECT_EQ(AM_STD::nextNumberedPath(t.path(), "Bass 99999999999", 64, ".qxp"),
              fs::path(t.path()) / "Bass 999999999992.qxp");
    EXPECT_TRUE(log.contains("Can't convert countStr for string 'Bass 99999999999':"));
}

TEST(MakeFilePath, ExtensionWithOrWithoutItsDot)
{
    const fs::path folder("/presets");
    EXPECT_EQ(makeFilePath(folder, "Lead", "qxp"), fs::path("/presets/Lead.qxp"));
    EXPECT_EQ(makeFilePath(folder, "Lead", ".qxp"), fs::path("/presets/Lead.qxp"));
    // An empty extension still gets its dot, so the path ends in one.
    EXPECT_EQ(makeFilePath(folder, "Lead", ""), fs::path("/presets/Lead."));
}

TEST(FileNameCheck, UserTypedNamesThatCannotBeFileNames)
{
    struct Case
    {
        std::string name;
        bool valid;
        std::string sanitized;
    };
    // Each refused character becomes one space, and then spaces and dots at the end are cut. The
    // eight signs between a and b therefore leave eight spaces. A control character of two bytes,
    // C2 85, gives one space, as does a byte that is not UTF-8. A dot in front is allowed, but
    // names made only of dots end up empty.
    const Case cases[] = {
        {"Warm Pad", true, "Warm Pad"},
        {"50% Drive", false, "50  Drive"},
        {"A/B:C", false, "A B C"},
        {"a\"*<=>?\\|b", false, "a        b"},
        {"", false, ""},
        {".", false, ""},
        {"..", false, ""},
        {"...", false, ""},
        {"Lead.", false, "Lead"},
        {"Lead  ", false, "Lead"},
        {".hidden", true, ".hidden"},
        {"tab\there", false, "tab here"},
        {"new\nline", false, "new line"},
        {"c1\xC2\x85x", false, "c1 x"},
        {"bad\xFFutf8", false, "bad utf8"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", true, "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(isValidFileName(c.name), c.valid) << c.name;
        EXPECT_EQ(sanitizeFileName(c.name), c.sanitized) << c.name;
        const std::string cleaned = sanitizeFileName(c.name);
        // Sanitizing may leave nothing, so a caller has to expect an empty result. Whatever is not
        // empty must pass the validity check.
        EXPECT_TRUE(cleaned.empty() || isValidFileName(cleaned)) << c.name;
    }
}

TEST(ThreadNames, FullNameGoesToTheLog)
{
    LogCapture log;
    // The buffer is larger than the 16 bytes Linux allows for a thread name with its ending zero,
    // so the shortening seen below does not come from the buffer.
    char shown[32] = {};
    std::thread worker(
        [&]
        {
            // The name is set inside a worker so that the thread running the tests keeps its own.
            SetThreadName(pthread_self(), "com.vexo.verify-soundarchive");
            pthread_getname_np(pthread_self(), shown, sizeof shown);
        });
    // The join comes before shown is read, since the worker writes to it.
    worker.join();
    // "com.vexo.verify" is exactly 15 characters, the most that Linux keeps; the full name is
    // found only in the log.
    EXPECT_STREQ(shown, "com.vexo.verify");
    EXPECT_TRUE(log.contains("com.vexo.verify-soundarchive"));
}

} // namespace
