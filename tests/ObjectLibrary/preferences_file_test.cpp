// The preferences file: its lines, the reader's statements and limits, the
// older file name, the reading flag, and writes that never leave a broken
// file.
#include "PreferencesTestSupport.h"

#include "support/LogCapture.h"
#include "support/NamedPipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

using qxr_test::FileSizeLimit;
using qxr_test::LogCapture;
using qxr_test::readFile;
using qxr_test::RecordingStorage;
using qxr_test::writeFile;
namespace stdfs = std::filesystem;
using Calls = std::vector<std::string>;

namespace
{

class PreferencesFile : public qxr_test::PreferencesFolder
{
protected:
    Calls parse(const std::string& content)
    {
        EXPECT_TRUE(writeFile(prefsFile(), content));
        RecordingStorage storage;
        EXPECT_TRUE(AM_Preferences::parsePreferencesFile(
            AM_Preferences::preferencesFileName(product).c_str(), product, storage));
        return storage.calls;
    }

    Calls readBoth()
    {
        RecordingStorage storage;
        AM_Preferences::readPreferencesFile(product, storage);
        return storage.calls;
    }
};

const char* const kAuthorLine = "V_PROPERTY name='Author' id='0' value=''\n";

std::string preferenceLine(const std::string& value, int id = 0)
{
    return "V_PROPERTY name='Preference' id='" + std::to_string(id) + "' value='" + value + "'\n";
}

TEST_F(PreferencesFile, WritesTheAuthorLineThenTheRecordsNewestFirst)
{
    AM_PreferencesView store("QuintarXR");
    store.setPreference("AllViews", "Graphics Gamma", "dark", 0, 1, &product, false, false);
    store.setPreference("AudioPrefs", "SmoothMidiCtrls", "OFF", 0, 3, &product, false, false);
    ASSERT_TRUE(store.savePreferences(&product, ""));
    EXPECT_EQ(AM_Preferences::preferencesFileName(product), "com.vexo.QuintarXR.Preferences.txt");
    EXPECT_EQ(readFile(prefsFile()), kAuthorLine +
                                         preferenceLine("AudioPrefs:SmoothMidiCtrls:OFF") +
                                         preferenceLine("AllViews:Graphics Gamma:dark"));
    EXPECT_EQ(supportEntries(), (Calls{"com.vexo.QuintarXR.Preferences.txt",
                                       "com.vexo.QuintarXR.Preferences.txt.lock"}));

    // Reading the file into a new store and saving it reverses the order again.
    qxr_test::ViewManRecorder editor(&product);
    AM_Preferences::readPreferencesFile(product, editor);
    ASSERT_TRUE(editor.store.savePreferences(&product, "Ann"));
    EXPECT_EQ(readFile(prefsFile()), "V_PROPERTY name='Author' id='0' value='Ann'\n" +
                                         preferenceLine("AllViews:Graphics Gamma:dark") +
                                         preferenceLine("AudioPrefs:SmoothMidiCtrls:OFF"));
}

TEST_F(PreferencesFile, AnEmptyListWritesOnlyTheAuthorLine)
{
    LogCapture log;
    ASSERT_TRUE(AM_Preferences::writePreferencesFile("com.vexo.QuintarXR.Preferences.txt", nullptr,
                                                     product, "Ann"));
    EXPECT_EQ(readFile(prefsFile()), "V_PROPERTY name='Author' id='0' value='Ann'\n");
    EXPECT_TRUE(log.contains("myPrefRec == NULL"));
}

TEST_F(PreferencesFile, WithoutASupportFolderNothingIsStored)
{
    LogCapture log;
    const AM_ProductNames unknown{"vexo", "Unknown", "Unknown", ""};
    EXPECT_FALSE(AM_Preferences::writePreferencesFile("x.txt", nullptr, unknown, ""));
    AM_PreferencesView store("QuintarXR");
    EXPECT_FALSE(store.savePreferences(nullptr, ""));
    EXPECT_TRUE(log.contains("Can't store UI Preferences"));
}

TEST_F(PreferencesFile, AFailedWriteKeepsTheOldFileTheRecordsAndReportsIt)
{
    AM_PreferencesView store("QuintarXR");
    store.setPreference("AllViews", "Graphics Gamma", "dark", 0, 1, &product, true, false);
    const std::string before = readFile(prefsFile());
    ASSERT_EQ(before, kAuthorLine + preferenceLine("AllViews:Graphics Gamma:dark"));

    LogCapture log;
    {
        FileSizeLimit fullDisk(16);
        EXPECT_FALSE(store.setPreference("AllViews", "Graphics Gamma", "bright", 0, 1, &product,
                                         true, false));
        EXPECT_FALSE(
            store.setPreference("AllViews", "KeyControl", "YES", 0, 1, &product, true, false));
        EXPECT_FALSE(store.savePreferences(&product, ""));
    }
    EXPECT_EQ(readFile(prefsFile()), before);
    EXPECT_EQ(supportEntries(), (Calls{"com.vexo.QuintarXR.Preferences.txt",
                                       "com.vexo.QuintarXR.Preferences.txt.lock"}));
    EXPECT_TRUE(log.contains("Can't store UI Preferences"));
    EXPECT_TRUE(log.contains("could not be saved"));
    // What the store holds is what the file holds.
    EXPECT_STREQ(store.getSetupPreferences("AllViews", "Graphics Gamma", 0)->value.c_str(), "dark");
    EXPECT_EQ(store.getSetupPreferences("AllViews", "KeyControl", 0), nullptr);
}

// Something at the file's place that the reader cannot read (a file far
// larger than any preferences file, a named pipe) may still hold what the
// user set: a save does not write over it but fails, so the user is told
// the setting did not stick.
TEST_F(PreferencesFile, ASaveOverAFileThatCannotBeReadIsRefused)
{
    const std::string large =
        std::string(4 * 1024 * 1024, ' ') + preferenceLine("AllViews:Graphics Gamma:dark");
    for (const bool pipe : {false, true})
    {
        SCOPED_TRACE(pipe ? "named pipe" : "large file");
        stdfs::remove(prefsFile());
        ASSERT_TRUE(pipe ? qxr_test::makeNamedPipe(prefsFile()) : writeFile(prefsFile(), large));
        AM_PreferencesView store("QuintarXR");
        LogCapture log;
        EXPECT_FALSE(store.setPreference("AllViews", "Graphics Gamma", "bright", 0, 1, &product,
                                         true, false));
        EXPECT_TRUE(log.contains("cannot be read, so it is not written over")) << log.text();
        EXPECT_TRUE(log.contains("Can't store UI Preferences"));
        EXPECT_EQ(stdfs::is_fifo(prefsFile()), pipe);
        if (!pipe)
        {
            EXPECT_EQ(readFile(prefsFile()), large);
        }
    }
    stdfs::remove(prefsFile());
}

// A preferences file the user made read-only keeps what it holds: a save
// (a choice, or the whole store as the last editor closes) fails, so the
// user is told the setting did not stick, and the store keeps the file's
// value. A file that can be written is replaced as before.
TEST_F(PreferencesFile, AReadOnlyFileIsNotWrittenOver)
{
    const std::string held = kAuthorLine + preferenceLine("AllViews:Graphics Gamma:dark");
    ASSERT_TRUE(writeFile(prefsFile(), held));
    qxr_test::ViewManRecorder user(&product);
    AM_Preferences::readPreferencesFile(product, user);
    for (const stdfs::perms mode :
         {stdfs::perms::owner_read | stdfs::perms::group_read | stdfs::perms::others_read,
          stdfs::perms::owner_read})
    {
        stdfs::permissions(prefsFile(), mode);
        LogCapture log;
        EXPECT_FALSE(user.store.setPreference("AllViews", "Graphics Gamma", "bright", 0, 1,
                                              &product, true, false));
        EXPECT_FALSE(
            user.store.setPreference("AllViews", "KeyControl", "YES", 0, 1, &product, true, false));
        EXPECT_FALSE(user.store.savePreferences(&product, ""));
        EXPECT_TRUE(log.contains("is read-only, so it is not written over")) << log.text();
        EXPECT_TRUE(log.contains("Can't store UI Preferences"));
        EXPECT_EQ(readFile(prefsFile()), held);
        EXPECT_EQ(stdfs::status(prefsFile()).permissions(), mode);
        EXPECT_STREQ(user.getPreference("AllViews", "Graphics Gamma", 0), "dark");
    }
    stdfs::permissions(prefsFile(), stdfs::perms::owner_read | stdfs::perms::owner_write);
    EXPECT_TRUE(user.store.setPreference("AllViews", "Graphics Gamma", "bright", 0, 1, &product,
                                         true, false));
    EXPECT_NE(readFile(prefsFile()).find("AllViews:Graphics Gamma:bright"), std::string::npos);
}

// Two hosts, each with its own store read from the one file, save in turn:
// neither undoes what the other saved, also when one saves its whole store
// as its last editor closes. That save writes what the store changed
// without saving.
TEST_F(PreferencesFile, StoresOfTwoProcessesKeepEachOthersSavedValues)
{
    AM_PreferencesView first("QuintarXR");
    first.setPreference("AllViews", "Graphics Gamma", "dark", 0, 1, &product, true, false);
    first.setPreference("AllViews", "KeyControl", "NO", 0, 1, &product, true, false);
    qxr_test::ViewManRecorder second(&product);
    AM_Preferences::readPreferencesFile(product, second);

    ASSERT_TRUE(
        first.setPreference("AllViews", "Graphics Gamma", "bright", 0, 1, &product, true, false));
    ASSERT_TRUE(
        second.store.setPreference("AllViews", "KeyControl", "YES", 0, 1, &product, true, false));
    ASSERT_TRUE(second.store.setPreference("AllViews", "Scale", "2", 0, 1, &product, true, false));
    ASSERT_TRUE(first.setPreference("AllViews", "Theme", "blue", 0, 1, &product, true, false));

    RecordingStorage read;
    AM_Preferences::readPreferencesFile(product, read);
    std::sort(read.calls.begin(), read.calls.end());
    EXPECT_EQ(
        read.calls,
        (Calls{"AllViews|Graphics Gamma|bright|0|0|nosave", "AllViews|KeyControl|YES|0|0|nosave",
               "AllViews|Scale|2|0|0|nosave", "AllViews|Theme|blue|0|0|nosave", "author|"}));

    first.setPreference("AllViews", "Theme", "red", 0, 1, &product, false, false);
    ASSERT_TRUE(first.savePreferences(&product, ""));
    RecordingStorage after;
    AM_Preferences::readPreferencesFile(product, after);
    std::sort(after.calls.begin(), after.calls.end());
    EXPECT_EQ(
        after.calls,
        (Calls{"AllViews|Graphics Gamma|bright|0|0|nosave", "AllViews|KeyControl|YES|0|0|nosave",
               "AllViews|Scale|2|0|0|nosave", "AllViews|Theme|red|0|0|nosave", "author|"}));
}

// A file that holds a preference in two lines (a hand edit, a copy, an
// older writer) is read with the last line's value. A change saved over it
// comes back in the next session, and a save of other preferences keeps
// the value the file was read with: the file is written with one line for
// the name.
TEST_F(PreferencesFile, AChangeSavedOverAPreferenceOfTwoLinesComesBack)
{
    ASSERT_TRUE(writeFile(prefsFile(), preferenceLine("AllViews:DefaultSkin:Old") +
                                           preferenceLine("AllViews:KeyControl:NO") +
                                           preferenceLine("AllViews:DefaultSkin:Older")));
    qxr_test::ViewManRecorder editor(&product);
    AM_Preferences::readPreferencesFile(product, editor);
    ASSERT_STREQ(editor.getPreference("AllViews", "DefaultSkin", 0), "Older");
    ASSERT_TRUE(
        editor.store.setPreference("AllViews", "KeyControl", "YES", 0, 1, &product, true, false));
    EXPECT_EQ(readFile(prefsFile()), kAuthorLine + preferenceLine("AllViews:KeyControl:YES") +
                                         preferenceLine("AllViews:DefaultSkin:Older"));

    ASSERT_TRUE(writeFile(prefsFile(), preferenceLine("AllViews:DefaultSkin:Old") +
                                           preferenceLine("AllViews:DefaultSkin:Old")));
    ASSERT_TRUE(editor.store.setPreference("AllViews", "DefaultSkin", "Night", 0, 1, &product, true,
                                           false));
    qxr_test::ViewManRecorder next(&product);
    AM_Preferences::readPreferencesFile(product, next);
    EXPECT_STREQ(next.getPreference("AllViews", "DefaultSkin", 0), "Night")
        << readFile(prefsFile());
}

// The author is one text of the file that every process writes: a save
// keeps the author another process saved meanwhile unless this process's
// user changed theirs (a default taken from the maker's notice is no
// change), and the kept author becomes this process's.
TEST_F(PreferencesFile, AnAuthorAnotherProcessSavedIsKeptUnlessThisOneChangedItsOwn)
{
    const auto fileWithAuthor = [&](const std::string& name)
    {
        ASSERT_TRUE(writeFile(prefsFile(), "V_PROPERTY name='Author' id='0' value='" + name +
                                               "'\n" + preferenceLine("AllViews:KeyControl:NO")));
    };
    const auto saveAndReadAuthor = [&](qxr_test::ViewManRecorder& editor, const char* value)
    {
        EXPECT_TRUE(editor.store.setPreference("AllViews", "KeyControl", value, 0, 1, &product,
                                               true, false));
        return readFile(prefsFile()).substr(0, readFile(prefsFile()).find('\n'));
    };
    const std::string line = "V_PROPERTY name='Author' id='0' value='";
    fileWithAuthor("Ann");
    qxr_test::ViewManRecorder editor(&product);
    AM_Preferences::readPreferencesFile(product, editor);
    ASSERT_STREQ(AM_Preferences::getAuthor(), "Ann");

    fileWithAuthor("Bob");
    EXPECT_EQ(saveAndReadAuthor(editor, "YES"), line + "Bob'");
    EXPECT_STREQ(AM_Preferences::getAuthor(), "Bob");

    AM_Preferences::setAuthor("Cy");
    fileWithAuthor("Dee");
    EXPECT_EQ(saveAndReadAuthor(editor, "NO"), line + "Cy'") << "typed here: this one wins";

    AM_Preferences::clearAuthor();
    AM_Preferences::setDefaultAuthor("vexo");
    fileWithAuthor("Eve");
    EXPECT_EQ(saveAndReadAuthor(editor, "YES"), line + "Eve'");
    fileWithAuthor("");
    AM_Preferences::clearAuthor();
    AM_Preferences::setDefaultAuthor("vexo");
    EXPECT_EQ(saveAndReadAuthor(editor, "NO"), line + "vexo'") << "the file named no one";
    AM_Preferences::clearAuthor();
}

// Records keep at most 31 bytes of their texts. A line whose section or key
// is longer is cut to the record the editor changes, and a save puts the
// changed value in the line's place: the longer line is not written again
// to win over it at the next read. A text of no whole character (not UTF-8)
// is cut at the limit, not to nothing: an empty section could not be read.
TEST_F(PreferencesFile, ALineCutToARecordIsReplacedByTheRecordsSave)
{
    const std::string longKey = "Key of far more than thirty-one bytes";
    const std::string notUtf8(40, '\xB0');
    const struct
    {
        std::string section, key;
    } cases[] = {{"AllViews", longKey}, {notUtf8, "Key"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(writeFile(prefsFile(), preferenceLine(c.section + ":" + c.key + ":old")));
        AM_PreferencesView store("QuintarXR");
        ASSERT_TRUE(store.setPreference(c.section.c_str(), c.key.c_str(), "new", 0, 1, &product,
                                        true, false));
        RecordingStorage read;
        AM_Preferences::readPreferencesFile(product, read);
        AM_PrefRec cut(c.section.c_str(), c.key.c_str(), "new", 0, 0);
        ASSERT_FALSE(std::string(cut.section.c_str()).empty());
        EXPECT_EQ(read.calls, (Calls{"author|", std::string(cut.section.c_str()) + "|" +
                                                    cut.key.c_str() + "|new|0|0|nosave"}));
    }
}

// A value the tokenizer reads with a comment opener in it (a quote closed
// before a second slash) cannot be written back so: it is read as a save
// writes it, and a save and a read give it back unchanged.
TEST_F(PreferencesFile, AValueASaveCannotKeepIsReadAsTheSaveWritesIt)
{
    ASSERT_TRUE(writeFile(prefsFile(), "V_PROPERTY name='Author' id='0' value='Ann/'/\n"
                                       "V_PROPERTY name='Preference' id='0' "
                                       "value='AllViews:Gamma:dark/'/\n"));
    const Calls expected{"author|Ann/", "AllViews|Gamma|dark/|0|0|nosave"};
    EXPECT_EQ(readBoth(), expected);
    AM_PreferencesView store("QuintarXR");
    AM_Preferences::setAuthor("Ann/");
    ASSERT_TRUE(store.setPreference("AllViews", "Gamma", "dark/", 0, 1, &product, true, false));
    EXPECT_EQ(readBoth(), expected);
    AM_Preferences::clearAuthor();
}

// A section or key that its record cuts to end in a backslash could not be
// written back (the backslash would hide the colon after it): refused.
TEST_F(PreferencesFile, ASectionOrKeyCutToEndInABackslashIsRefused)
{
    const std::string cutAtBackslash = std::string(30, 'S') + "\\y";
    for (const std::string& value :
         {cutAtBackslash + ":Key:v", "AllViews:" + cutAtBackslash + ":v"})
    {
        SCOPED_TRACE(value);
        LogCapture log;
        EXPECT_EQ(parse(preferenceLine(value)), Calls{});
        EXPECT_TRUE(log.contains("Can't keep prefs property '" + value + "'")) << log.text();
    }
    EXPECT_EQ(parse(preferenceLine(std::string(29, 'S') + "\\y:Key:v")),
              Calls{std::string(29, 'S') + "\\y|Key|v|0|0|nosave"})
        << "kept whole, the backslash is inside";
}

// The file's lock is held across processes (flock on "<file>.lock"): while
// another holder has it, a save waits for it and goes through once the
// holder lets go, merging what the holder saved.
TEST_F(PreferencesFile, ASaveWaitsWhileAnotherProcessHoldsTheLock)
{
    AM_PreferencesView store("QuintarXR");
    store.setPreference("AllViews", "Graphics Gamma", "dark", 0, 1, &product, true, false);
    // flock locks belong to an open file: a second open of the lock file
    // stands for another process.
    const std::string lockFile = prefsFile() + ".lock";
    const int other = open(lockFile.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    const int opens = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    ASSERT_GE(inotify_add_watch(opens, lockFile.c_str(), IN_OPEN), 0);
    bool saved = false;
    std::thread saver(
        [&]
        {
            saved = store.setPreference("AllViews", "Graphics Gamma", "bright", 0, 1, &product,
                                        true, false);
        });
    // The saver has opened the lock file: it tries, and waits.
    char event[4096];
    ASSERT_GT(read(opens, event, sizeof event), 0);
    close(opens);
    close(other);
    saver.join();
    EXPECT_TRUE(saved);
    EXPECT_NE(readFile(prefsFile()).find("AllViews:Graphics Gamma:bright"), std::string::npos);
}

// Three processes save in a burst, each a new preference with every save,
// all into the one file: none of the saves fails and the file keeps every
// preference saved.
TEST_F(PreferencesFile, ABurstOfSavesFromThreeProcessesLosesNoSave)
{
    constexpr int kProcesses = 3;
    constexpr int kSaves = 450;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(go[1]);
            char start = 0;
            if (read(go[0], &start, 1) != 1)
                _exit(kSaves + 1);
            AM_PreferencesView store("QuintarXR");
            int failed = 0;
            for (int i = 0; i < kSaves; ++i)
            {
                const std::string key = "p" + std::to_string(p) + "-" + std::to_string(i);
                if (!store.setPreference("Burst", key.c_str(), "saved", 0, 1, &product, true,
                                         false))
                    ++failed;
            }
            _exit(failed);
        }
        children.push_back(child);
    }
    close(go[0]);
    ASSERT_EQ(write(go[1], "gogo", kProcesses), kProcesses);
    close(go[1]);
    for (const pid_t child : children)
    {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed in one process";
    }
    const std::string text = readFile(prefsFile());
    int missing = 0;
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kSaves; ++i)
            if (text.find("Burst:p" + std::to_string(p) + "-" + std::to_string(i) + ":saved") ==
                std::string::npos)
                ++missing;
    EXPECT_EQ(missing, 0);
}

struct StatementCase
{
    std::string content;
    Calls calls;
    std::string logged; // a part of the log, or empty for no log line at all
};

TEST_F(PreferencesFile, ReadsEachStatementOfTheFile)
{
    const std::vector<StatementCase> cases = {
        {preferenceLine("AllViews:Graphics Gamma:dark"),
         {"AllViews|Graphics Gamma|dark|0|0|nosave"},
         ""},
        {preferenceLine("AudioPrefs:SmoothMidiCtrls:OFF", 7),
         {"AudioPrefs|SmoothMidiCtrls|OFF|7|3|nosave"},
         ""},
        {preferenceLine("audioprefs:SmoothMidiCtrls:OFF"),
         {"audioprefs|SmoothMidiCtrls|OFF|0|0|nosave"},
         ""},
        {preferenceLine("AllViews:Key\\:Sub:v"), {"AllViews|Key\\:Sub|v|0|0|nosave"}, ""},
        {preferenceLine("AllViews:Empty:"), {"AllViews|Empty||0|0|nosave"}, ""},
        {preferenceLine("AllViews:dark"),
         {},
         "Detected strange number of strings for prefs property 'AllViews:dark'"},
        {preferenceLine("A:B:C:D"), {}, "Detected strange number of strings for prefs property"},
        {preferenceLine(":A:B"),
         {},
         "Detected strange number of strings for prefs property ':A:B'"},
        {"V_PROPERTY name='Author' id='0' value='Ann Lee'\n", {"author|Ann Lee"}, ""},
        {"PROPERTY name='Preference' id='0' value='A:B:C'\n",
         {},
         "setPreferencesFromText error: expecting \"V_PROPERTY\" got \"PROPERTY\""},
        {"V_PROPERTY name='Other' id='0' value='A:B:C'\n", {}, ""},
        {"V_PROPERTY name='Preference' id='0'\n", {}, ""},
        {"\n// a comment\n   \n", {}, ""},
        {"V_PROPERTY name='Preference' id='0' value='A:B:1'\r\n"
         "V_PROPERTY name='Preference' id='0' value='A:C:2'\r\n",
         {"A|B|1|0|0|nosave", "A|C|2|0|0|nosave"},
         ""},
        // A file saved by a text editor that puts a byte-order mark in front
        // keeps its first line.
        {"\xEF\xBB\xBFV_PROPERTY name='Preference' id='0' value='A:B:1'\n",
         {"A|B|1|0|0|nosave"},
         ""},
    };
    for (const StatementCase& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(parse(c.content), c.calls) << c.content;
        if (c.logged.empty())
            EXPECT_EQ(log.text(), "") << c.content;
        else
            EXPECT_TRUE(log.contains(c.logged)) << c.content << "\nlog: " << log.text();
    }
}

// A damaged line (a zero byte, binary garbage, a cut quote) loses only
// itself: the lines after it are read, and a save keeps them.
TEST_F(PreferencesFile, ADamagedLineLosesOnlyItself)
{
    const std::string damaged = preferenceLine("AllViews:KeyControl:YES") +
                                std::string("V_PROPERTY name='Pref\0\xFF\xFE garbage\n", 33) +
                                "V_PROPERTY name='Preference' id='0' value='AllViews:Cut\n" +
                                preferenceLine("AllViews:Graphics Gamma:dark");
    const Calls expected{"AllViews|KeyControl|YES|0|0|nosave",
                         "AllViews|Graphics Gamma|dark|0|0|nosave"};
    EXPECT_EQ(parse(damaged), expected);

    qxr_test::ViewManRecorder editor(&product);
    AM_Preferences::readPreferencesFile(product, editor);
    ASSERT_TRUE(editor.store.savePreferences(&product, ""));
    std::vector<std::string> read = readBoth();
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, (Calls{"AllViews|Graphics Gamma|dark|0|0|nosave",
                           "AllViews|KeyControl|YES|0|0|nosave", "author|"}));
}

// A text editor's "Unicode" saving writes the file as UTF-16 behind its
// byte-order mark, a zero byte beside every letter: read as bytes, no
// statement survived, the editor started with defaults and the next save
// wrote them over the user's file. Such a file reads as its text, in
// either byte order, and a save keeps it (written as UTF-8).
TEST_F(PreferencesFile, AFileSavedAsUtf16ReadsAsItsText)
{
    const std::u16string text = u"V_PROPERTY name='Author' id='0' value='Zoë'\r\n"
                                u"V_PROPERTY name='Preference' id='0' "
                                u"value='AllViews:Graphics Gamma:dark'\r\n"
                                u"V_PROPERTY name='Preference' id='0' value='Skin:Name:Nuit 🌙'\r\n";
    const Calls expected{"author|Zoë", "AllViews|Graphics Gamma|dark|0|0|nosave",
                         "Skin|Name|Nuit 🌙|0|0|nosave"};
    std::string utf16;
    for (const bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : text)
        {
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        EXPECT_EQ(parse(bytes), expected);
        utf16 = bytes;
        EXPECT_EQ(parse(bytes + "\x41"), expected) << "a last odd byte is no character";
        EXPECT_EQ(parse(bytes.substr(0, 2)), Calls{}) << "the mark alone";
    }

    ASSERT_EQ(parse(utf16), expected);
    qxr_test::ViewManRecorder editor(&product);
    AM_Preferences::readPreferencesFile(product, editor);
    ASSERT_TRUE(editor.store.savePreferences(&product, "Zoë"));
    std::vector<std::string> read = readBoth();
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, (Calls{"AllViews|Graphics Gamma|dark|0|0|nosave", "Skin|Name|Nuit 🌙|0|0|nosave",
                           "author|Zoë"}));
}

TEST_F(PreferencesFile, CharactersPastTheLineLimitAreDropped)
{
    const std::string head = "V_PROPERTY name='Preference' id='0' value='AllViews:Long:";
    const std::string kept(AM_Preferences::kLineChars - head.size(), 'x');
    const std::string tail = "' V_PROPERTY name='Preference' id='0' value='AllViews:Injected:YES'";
    const Calls calls = parse(head + kept + tail + "\n" + preferenceLine("AllViews:Next:1"));
    EXPECT_EQ(calls,
              (Calls{"AllViews|Long|" + kept + "|0|0|nosave", "AllViews|Next|1|0|0|nosave"}));
}

TEST_F(PreferencesFile, AMissingFileIsNoError)
{
    LogCapture log;
    RecordingStorage storage;
    EXPECT_FALSE(AM_Preferences::parsePreferencesFile("com.vexo.QuintarXR.Preferences.txt", product,
                                                      storage));
    EXPECT_EQ(readBoth(), Calls{});
    EXPECT_EQ(log.text(), "");
}

TEST_F(PreferencesFile, TheOlderNameIsReadWhenTheFileIsMissingOrUnreadable)
{
    ASSERT_TRUE(writeFile(legacyFile(), preferenceLine("AllViews:Old:1")));
    EXPECT_EQ(AM_Preferences::legacyPreferencesFileName(product), "com.vexo.QuintarXR.UIprefs.txt");
    EXPECT_EQ(readBoth(), Calls{"AllViews|Old|1|0|0|nosave"});

    {
        stdfs::create_directory(prefsFile());
        LogCapture log;
        EXPECT_EQ(readBoth(), Calls{"AllViews|Old|1|0|0|nosave"});
        EXPECT_TRUE(log.contains("ERROR: Can't open preferences file '" + prefsFile() + "'"));
        stdfs::remove(prefsFile());
    }

    // A named pipe that no one writes: the read neither waits for a writer
    // (holding up the host that opens the plug-in) nor takes it for a file.
    ASSERT_TRUE(qxr_test::makeNamedPipe(prefsFile()));
    {
        LogCapture log;
        Calls calls;
        EXPECT_TRUE(qxr_test::endsWithoutAWriter(prefsFile(), [&] { calls = readBoth(); }));
        EXPECT_EQ(calls, Calls{"AllViews|Old|1|0|0|nosave"});
        EXPECT_TRUE(log.contains("ERROR: Can't open preferences file '" + prefsFile() + "'"));
        stdfs::remove(prefsFile());
    }

    // A file that reads back fewer bytes than its size promises.
    const char* shortFile = "/sys/devices/system/cpu/online";
    if (stdfs::is_regular_file(shortFile) && stdfs::file_size(shortFile) > 100)
    {
        stdfs::create_symlink(shortFile, prefsFile());
        LogCapture log;
        EXPECT_EQ(readBoth(), Calls{"AllViews|Old|1|0|0|nosave"});
        EXPECT_TRUE(log.contains("ERROR: Can't read all bytes from file '" + prefsFile() + "'"));
        stdfs::remove(prefsFile());
    }

    ASSERT_TRUE(writeFile(prefsFile(), preferenceLine("AllViews:New:1")));
    EXPECT_EQ(readBoth(), Calls{"AllViews|New|1|0|0|nosave"});
}

TEST_F(PreferencesFile, SavesAlwaysWriteTheNewName)
{
    const std::string legacy = kAuthorLine + preferenceLine("AllViews:Graphics Gamma:dark");
    ASSERT_TRUE(writeFile(legacyFile(), legacy));
    qxr_test::ViewManRecorder editor(&product);
    AM_Preferences::readPreferencesFile(product, editor);
    editor.setPreference("AllViews", "KeyControl", "YES", 0, 1, true);
    EXPECT_EQ(readFile(prefsFile()), kAuthorLine + preferenceLine("AllViews:KeyControl:YES") +
                                         preferenceLine("AllViews:Graphics Gamma:dark"));
    EXPECT_EQ(readFile(legacyFile()), legacy);
}

// Stores every value it is handed with save set, as a user's change would.
class SavingStorage : public qxr_test::ViewManRecorder
{
public:
    using ViewManRecorder::ViewManRecorder;
    bool setPreference(const char* section, const char* key, const char* value, int32_t id,
                       int32_t kind, bool) override
    {
        readingSeen.push_back(AM_Preferences::isReading());
        return store.setPreference(section, key, value, id, kind, product, true, true);
    }
    std::vector<bool> readingSeen;
};

TEST_F(PreferencesFile, NothingIsSavedWhileAFileIsBeingRead)
{
    ASSERT_TRUE(writeFile(legacyFile(), preferenceLine("AllViews:Graphics Gamma:dark") +
                                            preferenceLine("AllViews:Graphics Gamma:bright")));
    SavingStorage storage(&product);
    AM_Preferences::readPreferencesFile(product, storage);
    EXPECT_EQ(storage.readingSeen, (std::vector<bool>{true, true}));
    EXPECT_FALSE(AM_Preferences::isReading());
    EXPECT_FALSE(stdfs::exists(prefsFile())) << "no save may start while the file is read";
    EXPECT_STREQ(storage.store.getSetupPreferences("AllViews", "Graphics Gamma", 0)->value.c_str(),
                 "bright");
}

// A reader of another thread (an instance that a host starts on a thread of
// its own reads the file as it engages) that lets a choice of the user's be
// made while it reads: once with save clear, then with save set.
class ReaderBesideAChoice : public RecordingStorage
{
public:
    explicit ReaderBesideAChoice(qxr_test::ViewManRecorder& user) : editor(user) {}
    void setAuthor(const char* text) override
    {
        RecordingStorage::setAuthor(text);
        chooser = std::thread(
            [this]
            {
                editor.store.setPreference("AllViews", "KeyControl", "YES", 0, 1, editor.product,
                                           false, true);
                {
                    std::lock_guard<std::mutex> guard(lock);
                    keyControlChosen = true;
                }
                chosen.notify_one();
                saved = editor.store.setPreference("AllViews", "Graphics Gamma", "bright", 0, 1,
                                                   editor.product, true, true);
            });
        std::unique_lock<std::mutex> guard(lock);
        chosen.wait(guard, [this] { return keyControlChosen; });
    }
    qxr_test::ViewManRecorder& editor;
    std::thread chooser;
    std::mutex lock;
    std::condition_variable chosen;
    bool keyControlChosen = false;
    bool saved = false;
};

// The user's choices made in an editor while another instance reads the
// file on another thread are the user's: one saved at once waits for the
// read and is saved, one left unsaved is written by the next save over what
// the file holds.
TEST_F(PreferencesFile, AChoiceMadeWhileAnotherThreadReadsTheFileIsKept)
{
    ASSERT_TRUE(writeFile(prefsFile(), kAuthorLine +
                                           preferenceLine("AllViews:Graphics Gamma:dark") +
                                           preferenceLine("AllViews:KeyControl:NO")));
    qxr_test::ViewManRecorder user(&product);
    AM_Preferences::readPreferencesFile(product, user);
    ReaderBesideAChoice reader(user);
    AM_Preferences::readPreferencesFile(product, reader);
    reader.chooser.join();
    EXPECT_TRUE(reader.saved);
    EXPECT_NE(readFile(prefsFile()).find("AllViews:Graphics Gamma:bright"), std::string::npos)
        << readFile(prefsFile());
    ASSERT_TRUE(user.store.savePreferences(&product, ""));
    EXPECT_NE(readFile(prefsFile()).find("AllViews:KeyControl:YES"), std::string::npos)
        << readFile(prefsFile());
}

// Calls back into the file code from inside a read, which must not hang.
class NestingStorage : public RecordingStorage
{
public:
    explicit NestingStorage(const AM_ProductNames& names) : product(names) {}
    void setAuthor(const char* text) override
    {
        RecordingStorage::setAuthor(text);
        RecordingStorage inner;
        AM_Preferences::readPreferencesFile(product, inner);
        nestedCalls = inner.calls.size();
        nestedWrite = AM_Preferences::writePreferencesFile("other.txt", nullptr, product, "nested");
    }
    const AM_ProductNames& product;
    size_t nestedCalls = 99;
    bool nestedWrite = true;
};

TEST_F(PreferencesFile, FileCallsFromInsideAReadAreRefusedInsteadOfHanging)
{
    ASSERT_TRUE(writeFile(prefsFile(), kAuthorLine + preferenceLine("A:B:C")));
    LogCapture log;
    NestingStorage storage(product);
    AM_Preferences::readPreferencesFile(product, storage);
    EXPECT_EQ(storage.calls, (Calls{"author|", "A|B|C|0|0|nosave"}));
    EXPECT_EQ(storage.nestedCalls, 0u);
    EXPECT_FALSE(storage.nestedWrite);
    EXPECT_FALSE(stdfs::exists(support("other.txt")));
    EXPECT_TRUE(log.contains("ERROR: readPreferencesFile called while"));
}

TEST_F(PreferencesFile, QuotesLineEndsAndCommentOpenersCannotBreakTheFile)
{
    struct Case
    {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"Ann O'Neil", "Ann ONeil"},
        {"a\r\nb", "a  b"},
        {"http://x", "http:/x"},
        {"a/*b*/", "a/b*/"},
        {"/'/", "/"},
        {"100% fine: yes", "100% fine: yes"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AM_STD::quotableText(c.text), c.written) << c.text;

    const std::string author = "Ann O'Neil\nV_PROPERTY name='Preference' id='0' "
                               "value='AllViews:Injected:YES'";
    AM_PreferencesView store("QuintarXR");
    ASSERT_TRUE(store.savePreferences(&product, author.c_str()));
    EXPECT_EQ(readBoth(), Calls{"author|" + author}) << "one author, no preference";
}

// What a user chooses or types comes back in the next session byte for
// byte, through the real file: a skin named with an apostrophe, a text with
// "//", "/*", "=", colons, tabs or line ends, backslashes that look like
// escapes, in the section and key too. The file keeps one line per record.
TEST_F(PreferencesFile, EveryValueComesBackByteForByte)
{
    struct Case
    {
        std::string section, key, value;
        std::string written; // the value of the line, when checked
    };
    const Case cases[] = {
        {"AllViews", "DefaultSkin", "It's Dark", "AllViews:DefaultSkin:It\\x27s Dark"},
        {"AllViews", "DefaultSkin", "Dark:Blue", "AllViews:DefaultSkin:Dark\\x3aBlue"},
        {"AllViews", "Folder", "/home/a//b/*c*/", "AllViews:Folder:/home/a\\x2f/b\\x2f*c*/"},
        {"AllViews", "Note", "x = y == z", ""},
        {"AllViews", "Note", "C:\\x27 \\x5c \\ \\:", ""},
        {"AllViews", "Note", "tab\there\r\nnext\n", ""},
        {"AllViews", "Note", "ends in \\", ""},
        {"AllViews", "Note", "  blanks  ", ""},
        {"AllViews", "Note",
         "Caf\xC3\xA9 'r\xC3\xBC"
         "ck'",
         ""},
        {"AllViews", "Note", std::string(31, '\''), ""},
        {"Skin's", "Key=1", "v", "Skin\\x27s:Key\\x3d1:v"},
        {"A:B", "C//D", "E", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.section + "|" + c.key + "|" + c.value);
        std::filesystem::remove(prefsFile());
        AM_PreferencesView store("QuintarXR");
        ASSERT_TRUE(store.setPreference(c.section.c_str(), c.key.c_str(), c.value.c_str(), 0, 1,
                                        &product, true, false));
        const std::string text = readFile(prefsFile());
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
        if (!c.written.empty())
        {
            EXPECT_EQ(text, kAuthorLine + preferenceLine(c.written));
        }

        qxr_test::ViewManRecorder next(&product);
        AM_Preferences::readPreferencesFile(product, next);
        const char* read = next.getPreference(c.section.c_str(), c.key.c_str(), 0);
        ASSERT_NE(read, nullptr) << text;
        EXPECT_EQ(std::string(read), c.value) << text;
        // Saved again by the next session, the line is the same.
        ASSERT_TRUE(next.store.savePreferences(&product, ""));
        EXPECT_EQ(readFile(prefsFile()), text);
    }
}

// A record's texts are 31 bytes, but escaped each may take four times as
// many: a line that would be longer than a reader keeps writes its section
// and key in the older form and its value still escaped, and no escape is
// ever cut in half, neither by the writer nor by a long line read.
TEST_F(PreferencesFile, EscapesThatMakeALineTooLongAreNeverCutInHalf)
{
    const std::string quotes(31, '\'');
    AM_PreferencesView store("QuintarXR");
    ASSERT_TRUE(store.setPreference(("S" + quotes).c_str(), ("K" + quotes).c_str(), quotes.c_str(),
                                    0, 1, &product, true, false));
    const std::string text = readFile(prefsFile());
    const std::string line = text.substr(text.find('\n') + 1);
    EXPECT_LE(line.size() - 1, static_cast<size_t>(AM_Preferences::kLineChars));
    EXPECT_EQ(readBoth(), (Calls{"author|", "S|K|" + quotes + "|0|0|nosave"}));

    // A hand-made value cut by the reader's limit right inside an escape.
    const std::string head = "S:K:" + std::string(248, 'v');
    RecordingStorage storage;
    ASSERT_TRUE(AM_Preferences::splitPreferenceValue(0, (head + "\\x27tail").c_str(), storage));
    EXPECT_EQ(storage.calls, Calls{"S|K|" + std::string(248, 'v') + "|0|0|nosave"});
    EXPECT_EQ(AM_Preferences::escapedCutLength("ab\\x27", 4), 2u);
    EXPECT_EQ(AM_Preferences::escapedCutLength("ab\\x27", 6), 6u);
    EXPECT_EQ(AM_Preferences::escapedCutLength("ab\\y27", 4), 4u);
}

// The file cannot hold a quote, a comment opener or an "=" inside a value,
// so these travel in the author's line as escapes: what a save writes, the
// next session reads back whole, and a file without them (an older one too)
// reads as it did.
TEST_F(PreferencesFile, TheAuthorComesBackWithItsApostrophesSlashesAndEquals)
{
    struct Case
    {
        std::string author;
        std::string written; // the value of the Author line
    };
    const std::string manyQuotes(60, '\'');
    const Case cases[] = {
        {"O'Brien", "O\\x27Brien"},
        {"'", "\\x27"},
        {"A\\B", "A\\B"},
        {"C:\\x27 dir\\x5c", "C\\x3a\\x5cx27 dir\\x5cx5c"},
        {"http://x'", "http\\x3a\\x2f/x\\x27"},
        {"a/*b*/ c/d /", "a\\x2f*b*/ c/d /"},
        {"///", "\\x2f\\x2f/"},
        {"a=b == c", "a\\x3db \\x3d\\x3d c"},
        {"\\x2f\\x3d", "\\x5cx2f\\x5cx3d"},
        // Escaped, the line would be longer than a reader keeps.
        {manyQuotes + "Z", "Z"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.author);
        AM_PreferencesView store("QuintarXR");
        ASSERT_TRUE(store.savePreferences(&product, c.author.c_str()));
        const std::string line = "V_PROPERTY name='Author' id='0' value='" + c.written + "'\n";
        EXPECT_EQ(readFile(prefsFile()), line);
        std::string kept = c.author;
        if (c.author.starts_with(manyQuotes))
            kept = "Z";
        EXPECT_EQ(readBoth(), Calls{"author|" + kept});
    }
    EXPECT_EQ(parse("V_PROPERTY name='Author' id='0' value='A\\B \\x2 \\'\n"),
              Calls{"author|A\\B \\x2 \\"});
}

} // namespace
