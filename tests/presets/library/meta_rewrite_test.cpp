// The metadata header rewrite on real files: the header's bytes, where the
// old header ends (files without one, CRLF files, "*/" in values), the body
// kept byte for byte, the safety copy and what happens when its removal or
// the writing fails halfway, and a round trip through the metadata reader.
#include "presets/library/AM_PresetMetaRewrite.h"

#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "presets/AM_MetadataReader.h"
#include "presets/AM_TagModel.h"
#include "presets/library/AM_AudioManPresetEngine.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <filesystem>

using qxr_test::LogCapture;
using qxr_test::readFile;
using qxr_test::writeFile;
namespace stdfs = std::filesystem;

namespace
{

// The id and name of each tag come swapped against the order of the tag's own members, so the loop
// puts them back. A group given no tags, such as Categories below, keeps the low and high bounds
// that a fresh TagGroup starts with.
AM_Tags::TagGroup group(int64_t id, const std::string& name, std::optional<int64_t> parent,
                        const std::vector<std::pair<int64_t, std::string>>& tags, uint32_t mode = 0)
{
    AM_Tags::TagGroup g;
    g.tagGroupID = id;
    g.name = name;
    g.parentID = parent;
    g.mode = mode;
    for (const auto& [tagID, tagName] : tags)
    {
        g.tags.push_back({tagName, {}, tagID});
        g.low = std::min(g.low, tagID);
        g.high = std::max(g.high, tagID);
    }
    return g;
}

// Marks; Categories with the sub-groups Bass and Lead; Features with a tag
// holding a quote; Character.
AM_Tags::Description exampleTags()
{
    // Groups are tied by number: Bass (2) and Lead (3) name group 1 as their parent, so their tags
    // are written in the Categories block, each with its sub-group's name in front. Categories has
    // no tags of its own.
    AM_Tags::Description tags;
    tags.groups = {group(0, "Favourites", std::nullopt, {{0, "Junk"}, {1, "Favourite 1"}}, 2),
                   group(1, "Categories", std::nullopt, {}),
                   group(2, "Bass", 1, {{20000, "Bass"}, {20001, "Synth Bass"}}),
                   group(3, "Lead", 1, {{30000, "Lead"}, {30001, "Soft Lead"}}),
                   group(4, "Features", std::nullopt, {{40000, "Mono"}, {40001, "80's"}}),
                   group(5, "Character", std::nullopt, {{50000, "Bright"}, {50001, "Dark"}}, 1)};
    return tags;
}

// The tag map goes from a group's number to the chosen tag numbers in it: {4, {40001}} is the tag
// "80's" of Features. A text left empty gets no block in the header, so record("Ann") yields an
// Author block alone.
PresetMetaData record(std::string author, std::string bank = {},
                      std::map<int64_t, std::vector<int64_t>> tagIDs = {})
{
    PresetMetaData r;
    r.author = std::move(author);
    r.bank = std::move(bank);
    r.tags = std::move(tagIDs);
    return r;
}

TEST(MetaDataHeader, BlocksInTheirOrderEscapedTextsAndRawTagNames)
{
    // The texts hold what could break the header: a quote, a line feed, double quotes, a tab and a
    // comment close. The close becomes "*\/", since left as it is it would end the comment in the
    // middle of the description.
    PresetMetaData all = record("O'Brien", "Factory");
    all.description = "two\nlines \"quoted\" a */ b";
    all.usage = "tab\there";
    all.tags = {{2, {20001}}, {3, {30000}}, {4, {40000, 40001}}, {5, {50001}}};
    struct Case
    {
        const char* what;
        PresetMetaData record;
        std::string header;
    };
    // In the full record, tag 20001 of Bass and 30000 of Lead come out as one line, 'Bass:Synth
    // Bass, Lead:Lead'. The quote in "80's" stays without a backslash, while the one in O'Brien
    // gets one: tag names are written raw. An empty record still gives an opener and a close.
    const Case cases[] = {
        {"nothing", {}, "/*@Meta\n\n*/\n"},
        {"bank before author whatever the record's order", record("Ann", "B1"),
         "/*@Meta\n\nBank:\n'B1'\n\nAuthor:\n'Ann'\n\n*/\n"},
        {"everything", all,
         "/*@Meta\n\nBank:\n'Factory'\n\nAuthor:\n'O\\'Brien'\n\n"
         // The line break as the CR LF that the readers give back.
         "Description:\n'two\\r\\nlines \\\"quoted\\\" a *\\/ b'\n\nUsage:\n'tab\\there'\n\n"
         "Categories:\n'Bass:Synth Bass, Lead:Lead'\n\nFeatures:\n'Mono, 80's'\n\n"
         "Character:\n'Dark'\n\n*/\n"},
    };
    const AM_Tags::Description tags = exampleTags();
    for (const Case& c : cases)
        EXPECT_EQ(buildMetaDataHeader(c.record, tags), c.header) << c.what;
}

// The offset splits a file into what a rewrite replaces and what it must keep. Too small, it
// leaves remains of the old header in the body; too large, it eats the preset's own bytes.
TEST(MetaDataHeader, WhereTheBodyBegins)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::optional<std::string> body; // none: the header never closes
    };
    const Case cases[] = {
        {"an empty file", "", ""},
        {"no header, a comment close in the text", "#AM=X\n/* c */\nB", "#AM=X\n/* c */\nB"},
        {"a header and one line feed", "/*@Meta\n\nAuthor:\n'A'\n\n*/\nB", "B"},
        {"only the first line feed goes", "/*@Meta\n*/\n\nB", "\nB"},
        {"CRLF after the close", "/*@Meta\r\nAuthor:\r\n'A'\r\n*/\r\nB", "B"},
        {"no line end after the close", "/*@Meta\n*/B", "B"},
        {"the file ends with the close", "/*@Meta\n*/", ""},
        {"a close inside a quoted value", "/*@Meta\n\nDescription:\n'a */ b'\n\n*/\nB", "B"},
        {"the old code page opener", "/*@meta\nAuthor: 'A'\n*/\nB", "B"},
        {"a byte-order mark goes with the header", "\xEF\xBB\xBF/*@Meta\nAuthor:\n'A'\n*/\nB", "B"},
        {"a byte-order mark without a header", "\xEF\xBB\xBF#AM=X\n", "#AM=X\n"},
        {"a header that never closes", "/*@Meta\nAuthor:\n'A'\n#AM=X\n", std::nullopt},
    };
    for (const Case& c : cases)
    {
        const std::optional<size_t> offset = presetBodyOffset(c.text);
        // Both sides must agree on having a value before either is read: this check ends the test
        // on a mismatch, so the expected body below is not dereferenced while empty.
        ASSERT_EQ(offset.has_value(), c.body.has_value()) << c.what;
        if (offset)
        {
            EXPECT_EQ(c.text.substr(*offset), *c.body) << c.what;
        }
    }
}

// A preset file in a fresh folder, with the safety copy's path and a log.
class MetaRewrite : public ::testing::Test
{
protected:
    // The order of these members matters: file is built from dir and backup from file, and members
    // are initialised in the order of their declaration.
    qxr_test::TempDir dir;
    std::string file = dir.file("Lead.qxp");
    std::string backup = file + ".bkp";
    AM_Tags::Description tags = exampleTags();
    LogCapture log;
};

TEST_F(MetaRewrite, ReplacesTheHeaderAndKeepsTheBodyByteForByte)
{
    // The body mixes CR LF and LF line ends with a control byte and a byte that is not valid
    // UTF-8, so any text conversion on the way would show. The space after \xff ends the escape;
    // the "b" of "binary" directly behind it would be read as one more hex digit.
    const std::string body = "#AM=QuintarXR\r\n#nm=1\n\x01\xff binary";
    struct Case
    {
        const char* what;
        std::string before;
        std::string after;
    };
    // The second case has a comment close but no opener, so the new header goes in front and the
    // whole old text stays. In the third the old header ends without a line feed, and the new one
    // still brings its own.
    const Case cases[] = {
        {"a header with an author only", "/*@Meta\n\nAuthor:\n'Old'\n\n*/\n" + body,
         "/*@Meta\n\nBank:\n'B1'\n\nAuthor:\n'Ann'\n\n*/\n" + body},
        {"no header: everything stays", "#AM=X */ not a header\n" + body,
         "/*@Meta\n\nBank:\n'B1'\n\nAuthor:\n'Ann'\n\n*/\n#AM=X */ not a header\n" + body},
        {"a header and no body", "/*@Meta\n\nAuthor:\n'Old'\n\n*/",
         "/*@Meta\n\nBank:\n'B1'\n\nAuthor:\n'Ann'\n\n*/\n"},
        {"an empty file", "", "/*@Meta\n\nBank:\n'B1'\n\nAuthor:\n'Ann'\n\n*/\n"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(writeFile(file, c.before));
        EXPECT_TRUE(rewritePresetMetaData(file, record("Ann", "B1"), tags)) << c.what;
        EXPECT_EQ(readFile(file), c.after) << c.what;
        // The safety copy exists just while a rewrite runs; one left behind here would also be a
        // stale copy for the next case.
        EXPECT_FALSE(stdfs::exists(backup)) << c.what;
    }
    EXPECT_FALSE(log.contains("Error")) << log.text();
}

TEST_F(MetaRewrite, ReadsBackAsWrittenAndASecondRewriteChangesNothing)
{
    // The author holds a quote, a comment close and a backslash, each of which needs escaping. The
    // description uses CR LF from the start, because a lone line feed would come back as CR LF and
    // the comparison would fail.
    PresetMetaData written = record("O'Brien */ and \\ co", "Bank 'x'", {{4, {40001}}});
    written.description = "line\r\nnext";
    ASSERT_TRUE(writeFile(file, "#AM=QuintarXR\n"));
    ASSERT_TRUE(rewritePresetMetaData(file, written, tags));
    const std::string once = readFile(file);
    // The reader hands the texts back still escaped, so they are unescaped before they are
    // compared.
    const PresetMetaData read = AM_Parser::parseMeta(once.data(), once.size());
    EXPECT_EQ(AM_STD::unescapeString(read.author), written.author);
    EXPECT_EQ(AM_STD::unescapeString(read.bank), written.bank);
    EXPECT_EQ(AM_STD::unescapeString(read.description), written.description);
    int32_t offset = 0;
    // The tag name stands raw between the quotes of its block, as '80's'. A reader that stopped at
    // the first quote it met would give "80", so the length has to reach to the closing one.
    const int32_t length = findMetaValue("Features:", once, &offset);
    EXPECT_EQ(once.substr(static_cast<size_t>(offset), static_cast<size_t>(length)), "80's");
    // The second pass starts from a file that already has a header. Equal bytes show that the
    // header is replaced and not stacked, and that no line feed is gained or lost between it and
    // the body.
    ASSERT_TRUE(rewritePresetMetaData(file, written, tags));
    EXPECT_EQ(readFile(file), once);
}

TEST_F(MetaRewrite, AStaleSafetyCopyIsRemovedFirst)
{
    ASSERT_TRUE(writeFile(file, "#AM=QuintarXR\n"));
    // The old copy's text differs from the preset's, so the expected file below also shows that
    // the body was taken from the preset and not from the copy.
    ASSERT_TRUE(writeFile(backup, "stale bytes of an earlier run"));
    EXPECT_TRUE(rewritePresetMetaData(file, record("Ann"), tags));
    EXPECT_EQ(readFile(file), "/*@Meta\n\nAuthor:\n'Ann'\n\n*/\n#AM=QuintarXR\n");
    EXPECT_FALSE(stdfs::exists(backup));
}

// Removal fails for the safety copy the given number of times, counting
// the attempts; the clock only moves when the rewrite waits.
struct LockedBackup
{
    int failures = 0;
    int attempts = 0;
    // The clock starts away from zero so that a deadline can be told from a duration: a bare pause
    // passed as the deadline would be recorded 5000 ns too short.
    int64_t clockNs = 5'000;
    std::vector<int64_t> waitsNs;

    // The hooks hold a pointer to this object, so it must outlive each copy of the returned
    // struct. The write hook is left as the struct has it, so the file itself is really written.
    AM_MetaRewriteFiles files()
    {
        AM_MetaRewriteFiles f;
        f.remove = [this](const boost::filesystem::path& path, boost::system::error_code& error)
        {
            // The extension is tested first, so removals of other paths neither fail nor count.
            // With failures at 3, attempts of 0, 1 and 2 are refused and the fourth call goes
            // through, leaving attempts at 4.
            if (path.extension() == ".bkp" && attempts++ < failures)
            {
                error = boost::system::errc::make_error_code(
                    boost::system::errc::device_or_resource_busy);
                return false;
            }
            // Boost's remove returns false when there was nothing to remove. The result is taken
            // from the error code instead, so a path that is already gone counts as removed.
            boost::filesystem::remove(path, error);
            return !error;
        };
        f.now = [this] { return clockNs; };
        // Records how long the wait would have been and jumps the clock to the deadline, so the
        // test takes no real time.
        f.sleepUntil = [this](int64_t deadlineNs)
        {
            waitsNs.push_back(deadlineNs - clockNs);
            clockNs = deadlineNs;
        };
        return f;
    }
};

TEST_F(MetaRewrite, AHeldSafetyCopyIsTriedAgainAfterAPause)
{
    ASSERT_TRUE(writeFile(file, "#AM=QuintarXR\n"));
    LockedBackup locked;
    locked.failures = 3;
    EXPECT_TRUE(rewritePresetMetaData(file, record("Ann"), tags, locked.files()));
    // Three refusals and one success make four calls, with a pause after each refusal. Nothing is
    // asked to be removed before the writing, as there is no stale copy here.
    EXPECT_EQ(locked.attempts, 4);
    EXPECT_EQ(locked.waitsNs, std::vector<int64_t>(3, kBackupRemovalPauseNs));
    EXPECT_EQ(readFile(file), "/*@Meta\n\nAuthor:\n'Ann'\n\n*/\n#AM=QuintarXR\n");
    EXPECT_FALSE(stdfs::exists(backup));
}

TEST_F(MetaRewrite, ASafetyCopyThatNeverGoesPutsTheOldFileBack)
{
    const std::string old = "/*@Meta\n\nAuthor:\n'Old'\n\n*/\n#AM=QuintarXR\n";
    ASSERT_TRUE(writeFile(file, old));
    LockedBackup locked;
    // Far more refusals than the rewrite makes attempts, so it has to give up by its own limit.
    locked.failures = 1000;
    EXPECT_FALSE(rewritePresetMetaData(file, record("Ann"), tags, locked.files()));
    EXPECT_EQ(locked.attempts, kBackupRemovalAttempts);
    // One pause fewer than attempts: after the last refusal there is nothing left to wait for.
    EXPECT_EQ(locked.waitsNs.size(), static_cast<size_t>(kBackupRemovalAttempts - 1));
    EXPECT_EQ(readFile(file), old);
    // The remove hook still refuses at this point, so the copy must have left its place another
    // way, as a rename back over the preset does.
    EXPECT_FALSE(stdfs::exists(backup));
    EXPECT_TRUE(log.contains("Error: failed to cleanup after rewrite preset data: ")) << log.text();
}

TEST_F(MetaRewrite, AFailureHalfwayThroughTheWritingLosesNothing)
{
    const std::string old = "/*@Meta\n\nAuthor:\n'Old'\n\n*/\n#AM=QuintarXR\n#nm=2\n";
    ASSERT_TRUE(writeFile(file, old));
    AM_MetaRewriteFiles halfway;
    // The write hook alone is replaced; making, restoring and removing the safety copy run for
    // real. The hook leaves a damaged file behind, so returning false without touching the file
    // would not be enough to pass.
    halfway.write =
        [](const boost::filesystem::path& path, std::string_view header, std::string_view)
    {
        // Half the header reaches the file, then the disk is full.
        writeFile(path.string(), std::string(header.substr(0, header.size() / 2)));
        return false;
    };
    EXPECT_FALSE(rewritePresetMetaData(file, record("Ann"), tags, halfway));
    EXPECT_EQ(readFile(file), old);
    EXPECT_FALSE(stdfs::exists(backup));
    EXPECT_TRUE(log.contains("Error: failed to rewrite preset data: ")) << log.text();

    AM_MetaRewriteFiles throwing;
    // The return after the throw is not reached, but gives the lambda its bool result; without it
    // the result would be void and would not fit the hook.
    throwing.write = [](const boost::filesystem::path& path, std::string_view, std::string_view)
    {
        writeFile(path.string(), "garbage");
        throw 42;
        return true;
    };
    // An int is thrown, which a handler for std::exception would let past: the old file must come
    // back whatever the type, and the exception must still reach the caller.
    EXPECT_THROW(rewritePresetMetaData(file, record("Ann"), tags, throwing), int);
    EXPECT_EQ(readFile(file), old);
    EXPECT_FALSE(stdfs::exists(backup));
}

TEST_F(MetaRewrite, BadFilesAreRefusedAndLeftAlone)
{
    struct Case
    {
        const char* what;
        std::optional<std::string> content; // none: no file
        std::optional<std::string> staleBackup;
        AM_MetaRewriteFiles files;
    };
    AM_MetaRewriteFiles lockedStale;
    // Refuses each removal, so the stale copy in the third case blocks the rewrite before the
    // preset is touched.
    lockedStale.remove = [](const boost::filesystem::path&, boost::system::error_code& error)
    {
        error = boost::system::errc::make_error_code(boost::system::errc::permission_denied);
        return false;
    };
    const Case cases[] = {
        {"a header that never closes", "/*@Meta\nAuthor:\n'A'\n#AM=QuintarXR\n", std::nullopt, {}},
        {"no file", std::nullopt, std::nullopt, {}},
        {"a stale safety copy that cannot go", "#AM=QuintarXR\n", "stale", lockedStale},
        {"a program file of the host's format",
         makeProgramFileImage(0x51587232, 1, "Lead", "#AM=QuintarXR\n"),
         std::nullopt,
         {}},
    };
    for (const Case& c : cases)
    {
        // Clears what the case before left, since "no file" needs the preset to be really absent
        // and the other cases must not meet a strange safety copy.
        stdfs::remove(file);
        stdfs::remove(backup);
        // A case without content writes nothing and passes here, as the left side is already true.
        ASSERT_TRUE(!c.content || writeFile(file, *c.content));
        ASSERT_TRUE(!c.staleBackup || writeFile(backup, *c.staleBackup));
        log.clear();
        EXPECT_FALSE(rewritePresetMetaData(file, record("Ann"), tags, c.files)) << c.what;
        EXPECT_TRUE(log.contains("Error: failed to rewrite preset data: ")) << c.what;
        // Compares presence as well as bytes: a missing preset must stay missing, so a refused
        // rewrite may not create it.
        EXPECT_EQ(stdfs::exists(file) ? std::optional(readFile(file)) : std::nullopt, c.content)
            << c.what;
        EXPECT_EQ(stdfs::exists(backup), c.staleBackup.has_value()) << c.what;
    }
}

// A preset the user made read-only (or one this user may not write) keeps
// its bytes and its mode: the rewrite's rename would replace it all the
// same, so the rewrite is refused before anything is made beside it.
TEST_F(MetaRewrite, AReadOnlyPresetIsLeftAsItIs)
{
    const std::string old = "/*@Meta\n\nAuthor:\n'Old'\n\n*/\n#AM=QuintarXR\n";
    ASSERT_TRUE(writeFile(file, old));
    for (const stdfs::perms mode :
         {stdfs::perms::owner_read | stdfs::perms::group_read | stdfs::perms::others_read,
          stdfs::perms::owner_read})
    {
        stdfs::permissions(file, mode);
        // Cleared for each mode, so that the error line found below belongs to this attempt and
        // not to the one before.
        log.clear();
        EXPECT_FALSE(rewritePresetMetaData(file, record("Ann"), tags));
        EXPECT_EQ(readFile(file), old);
        EXPECT_EQ(stdfs::status(file).permissions(), mode);
        EXPECT_FALSE(stdfs::exists(backup));
        EXPECT_TRUE(
            log.contains("Error: failed to rewrite preset data: '" + file + "' is read-only"))
            << log.text();
    }
    // The same call on the same bytes now goes through, which shows that the mode alone was the
    // reason for the refusal.
    stdfs::permissions(file, stdfs::perms::owner_read | stdfs::perms::owner_write);
    EXPECT_TRUE(rewritePresetMetaData(file, record("Ann"), tags));
    EXPECT_EQ(readFile(file), "/*@Meta\n\nAuthor:\n'Ann'\n\n*/\n#AM=QuintarXR\n");
}

// A preset kept in the library as a link to a file elsewhere (a shared
// store of presets) stays a link whatever becomes of the rewrite: the new
// header goes into the file it names, and a rewrite that fails leaves that
// file with its old bytes, the link and nothing else beside it.
TEST_F(MetaRewrite, ALinkedPresetStaysALinkAndItsFileGetsTheHeader)
{
    const std::string real = dir.file("Store/Lead.qxp");
    const std::string old = "/*@Meta\n\nAuthor:\n'Old'\n\n*/\n#AM=QuintarXR\n";
    AM_MetaRewriteFiles unwritable;
    unwritable.write = [](const boost::filesystem::path&, std::string_view, std::string_view)
    { return false; };
    // Declared outside the case list because the hooks in it point back to this object and are
    // called in the loop.
    LockedBackup held;
    held.failures = 1000;
    struct Case
    {
        const char* what;
        AM_MetaRewriteFiles files;
        bool rewritten;
    };
    const Case cases[] = {{"rewritten", {}, true},
                          {"a disk that is full", unwritable, false},
                          {"a safety copy that never goes", held.files(), false}};
    for (const Case& c : cases)
    {
        // Takes away the link and not the file it names; that file is then written afresh, so a
        // case does not start from the header of the one before.
        stdfs::remove(file);
        ASSERT_TRUE(writeFile(real, old));
        stdfs::create_symlink(real, file);
        EXPECT_EQ(rewritePresetMetaData(file, record("Ann"), tags, c.files), c.rewritten) << c.what;
        EXPECT_TRUE(stdfs::is_symlink(file)) << c.what;
        EXPECT_EQ(readFile(real),
                  c.rewritten ? "/*@Meta\n\nAuthor:\n'Ann'\n\n*/\n#AM=QuintarXR\n" : old)
            << c.what;
        // Counts the entries of the store's folder: the preset alone may be there. A safety copy
        // or half-written file left next to the real file would make it 2, which the check on the
        // link's own side would miss.
        EXPECT_EQ(std::distance(stdfs::directory_iterator(dir.file("Store")), {}), 1) << c.what;
        EXPECT_FALSE(stdfs::exists(backup)) << c.what;
    }
}

} // namespace
