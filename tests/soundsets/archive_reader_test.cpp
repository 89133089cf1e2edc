// Archive readers over real zip files and folders: kinds, listings, bytes,
// extraction, and the archives from outside that must change nothing.
#include "soundsets/AM_FileArchive.h"

#include "ZipFixture.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

using namespace AM_FileArchive;
using qxr_test::LogCapture;
using qxr_test::TempDir;
using qxr_test::writeZip;
using qxr_test::ZipItem;
namespace stdfs = std::filesystem;

namespace
{

// CRC-32 of the bytes, started from 0 as zlib and the zip format do, so the result can be compared
// directly with the checksum an Entry carries.
uint32_t crcOf(const std::string& bytes)
{
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Flattens a listing to strings in the reader's own order, so one comparison checks names, order
// and kind. The slash is added here: a folder listed as "Presets" becomes "Presets/", which would
// turn into "Presets//" if the reader kept the slash in the path.
std::vector<std::string> namesOf(const Reader& reader)
{
    std::vector<std::string> names;
    for (const Entry& entry : reader.entries())
        names.push_back(entry.path.string() + (entry.isFolder ? "/" : ""));
    return names;
}

std::string viewText(const AM_FileView::Handle& view)
{
    // Pointer and size are passed together, so the text needs no terminator and zero bytes inside
    // it survive. Callers that expect no view at all compare the handle with nullptr instead of
    // coming here.
    return std::string(AM_FileView::data(view), AM_FileView::size(view));
}

// The folder "x.zip" is the single name that exists on disk. It must be taken as a folder despite
// its extension, while the other names are judged by their text alone: the match is case sensitive
// ("Pack.ZIP" fails) and looks at the last extension.
TEST(ArchiveKind, FoldersByStatusAndFilesByExactExtension)
{
    TempDir dir;
    stdfs::create_directories(dir.file("x.zip"));
    const struct
    {
        std::string name;
        uint32_t kind;
    } cases[] = {
        {"x.zip", kFolderArchive},
        {"a.zip", kZipArchive},
        {"a.vexo-soundset", kSoundsetArchive},
        {"a.vexo-locale", kLocaleArchive},
        {"Pack.ZIP", kNoArchive},
        {"a.vexo-soundset.txt", kNoArchive},
        {"plain", kNoArchive},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(getArchiveKind(dir.file(c.name)), c.kind) << c.name;
        // A reader is made exactly when the kind is known. None of the named files exists, so
        // making a reader must not depend on opening anything; that is left to open().
        EXPECT_EQ(createReader(dir.file(c.name)) != nullptr, c.kind != kNoArchive) << c.name;
    }
    EXPECT_EQ(createWriter(kSoundsetArchive)->extension(), ".vexo-soundset");
    EXPECT_EQ(createWriter(kLocaleArchive)->extension(), ".vexo-locale");
    EXPECT_EQ(createWriter(kZipArchive)->extension(), ".zip");
    // A folder can be read as an archive but has no writer, so callers must expect nullptr for a
    // kind that createReader accepts.
    EXPECT_EQ(createWriter(kFolderArchive), nullptr);
    EXPECT_EQ(createWriter(kNoArchive), nullptr);
}

TEST(ZipReader, ListsEntriesWithSlashesFolderFlagsSizesAndChecksums)
{
    TempDir dir;
    const std::string preset = "/*@Meta Author:\"me\" */\n#AM=QuintarXR\n";
    // The item flags are folder, symlink and stored, in that order. The second name uses
    // backslashes, which the reader has to turn into slashes both for the listing and for lookups
    // by name.
    ASSERT_TRUE(writeZip(dir.file("a.zip"), {{"Presets/", "", true},
                                             {"Presets\\QuintarXR\\x.qxp", preset},
                                             {"empty.txt", ""},
                                             {"stored.bin", "0123456789", false, false, true}}));
    ZIP::Reader reader;
    ASSERT_TRUE(reader.open(dir.file("a.zip"), false, keepAllEntries()));
    EXPECT_EQ(namesOf(reader), (std::vector<std::string>{"Presets/", "Presets/QuintarXR/x.qxp",
                                                         "empty.txt", "stored.bin"}));
    const Entry* x = reader.findEntry("Presets/QuintarXR/x.qxp");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->size, preset.size());
    EXPECT_EQ(x->crc, crcOf(preset));
    const Entry* empty = reader.findEntry("empty.txt");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isFolder) << "an empty file is no folder";
    // The entry was written without compression, so its packed size is known in advance: the 10
    // bytes of "0123456789". The deflated size of the others depends on zlib and is not pinned.
    EXPECT_EQ(reader.findEntry("stored.bin")->compressedSize, 10u);

    EXPECT_EQ(viewText(reader.getFile("Presets/QuintarXR/x.qxp")), preset);
    EXPECT_EQ(viewText(reader.getFile("empty.txt")), "");
    EXPECT_EQ(reader.getFile("missing.txt"), nullptr) << "a zip has no view for a missing name";
    EXPECT_EQ(reader.path(), dir.file("a.zip"));
    EXPECT_TRUE(reader.close());
    // close() clears the path but keeps the listing, so code may still walk the entries
    // afterwards. An Entry pointer taken earlier is not used again here.
    EXPECT_TRUE(reader.path().empty());
    EXPECT_EQ(reader.entries().size(), 4u) << "the entry list outlives the close";
}

TEST(ZipReader, FilterLeavesEntriesOut)
{
    TempDir dir;
    ASSERT_TRUE(writeZip(dir.file("a.zip"), {{"keep.txt", "k"}, {"drop.txt", "d"}}));
    ZIP::Reader reader;
    // The filter answers true for what is to be left out, not for what is to be kept. Reversing
    // that sense would leave "drop.txt" in the list.
    ASSERT_TRUE(reader.open(dir.file("a.zip"), false,
                            [](const boost::filesystem::path& p) { return p == "drop.txt"; }));
    EXPECT_EQ(namesOf(reader), std::vector<std::string>{"keep.txt"});
}

TEST(ZipReader, LeavesOutNamesThatReachOutsideAndLinkEntries)
{
    TempDir dir;
    // Each name escapes in its own way. "Presets/../../up.txt" goes down one level and up two,
    // ending one above the root, and "..\back.txt" becomes a parent reference once its backslash
    // is read as a separator. The link has a harmless name, so its stored file type has to give it
    // away.
    ASSERT_TRUE(writeZip(dir.file("evil.zip"), {{"../escape.txt", "x"},
                                                {"/etc/absolute.txt", "x"},
                                                {"Presets/../../up.txt", "x"},
                                                {"..\\back.txt", "x"},
                                                {"link", "/etc/passwd", false, true},
                                                {"good.txt", "fine"}}));
    LogCapture log;
    ZIP::Reader reader;
    // Bad names do not make the archive fail: open() succeeds, the entries are dropped with a log
    // line each, and the good one stays usable.
    ASSERT_TRUE(reader.open(dir.file("evil.zip"), false, keepAllEntries()));
    EXPECT_EQ(namesOf(reader), std::vector<std::string>{"good.txt"});
    EXPECT_TRUE(log.contains("entry '../escape.txt' is left out"));
    EXPECT_TRUE(log.contains("entry 'link' is left out"));
    EXPECT_TRUE(log.contains("entry '/etc/absolute.txt' is left out"));
}

// Names that would install as something else than they say are refused
// with their reason: a second entry under a name already listed (whatever
// the separators), names with control characters and an empty name. The rest is read by
// its own index.
TEST(ZipReader, RefusesDuplicateNamesAndControlCharactersWithTheReason)
{
    TempDir dir;
    const std::string path = dir.file("dup.zip");
    // "Q.txt" is a placeholder of the same length as "a.txt". Equal length matters because the
    // patch is made in the finished file, where a shift would invalidate the offsets stored in the
    // central directory.
    ASSERT_TRUE(writeZip(path, {{"a.txt", "first"},
                                {"Q.txt", "second"},
                                {"x/c.txt", "third"},
                                {"x\\c.txt", "fourth"},
                                {"x/./c.txt", "fifth"},
                                {"bad\nname.txt", "nl"},
                                {"Tab/\tx.txt", "tab"},
                                {"", "no name"},
                                {"good.txt", "fine"}}));
    ASSERT_TRUE(qxr_test::replaceInFile(path, "Q.txt", "a.txt"));
    LogCapture log;
    ZIP::Reader reader;
    ASSERT_TRUE(reader.open(path, false, keepAllEntries()));
    // Names are compared after normalising, so "x\c.txt" and "x/./c.txt" both collide with
    // "x/c.txt". The first entry of a name wins and later ones are refused.
    EXPECT_EQ(namesOf(reader), (std::vector<std::string>{"a.txt", "x/c.txt", "good.txt"}));
    std::vector<std::string> refused;
    for (const RefusedEntry& entry : reader.refusedEntries())
        refused.push_back(entry.name + " | " + entry.reason);
    // Refused entries keep the name as stored, separators included, except that control characters
    // are escaped: a newline shows as \x0A. That keeps a log line or a message on one line.
    EXPECT_EQ(refused, (std::vector<std::string>{
                           "a.txt | name listed twice in the archive",
                           "x\\c.txt | name listed twice in the archive",
                           "x/./c.txt | name listed twice in the archive",
                           "bad\\x0Aname.txt | name holds a control character",
                           "Tab/\\x09x.txt | name holds a control character",
                           " | name is empty",
                       }));
    EXPECT_TRUE(log.contains("entry 'bad\\x0Aname.txt' is left out: name holds a control "
                             "character."));
    EXPECT_EQ(viewText(reader.getFile("a.txt")), "first");
    // Positions in entries() are not positions in the zip. The listed entries 0, 1 and 2 are the
    // archive's entries 0, 2 and 8, so a reader that used the list position directly would return
    // "second" for position 1.
    const std::vector<std::string> expected{"first", "third", "fine"};
    for (size_t i = 0; i < reader.entries().size(); ++i)
        EXPECT_EQ(viewText(reader.getEntryFile(i)), expected[i]) << i;
    // One past the last listed entry. The archive does have an entry 3, so this also shows that
    // the index is checked against the list and not against the zip.
    EXPECT_EQ(reader.getEntryFile(3), nullptr);
    ASSERT_TRUE(reader.extractEntry(1, dir.file("c.txt")));
    EXPECT_EQ(qxr_test::readFile(dir.file("c.txt")), "third");

    // A reopened reader lists anew.
    ASSERT_TRUE(reader.open(path, false, keepAllEntries()));
    // Both lists start from empty on a second open. Had they been appended to, the counts would be
    // 6 and 12, or every name would now be refused as a duplicate.
    EXPECT_EQ(reader.entries().size(), 3u);
    EXPECT_EQ(reader.refusedEntries().size(), 6u);
}

TEST(ZipReader, BrokenFilesDoNotOpen)
{
    TempDir dir;
    ASSERT_TRUE(writeZip(dir.file("whole.zip"), {{"a.txt", std::string(5000, 'a')}}));
    const std::string bytes = qxr_test::fileBytes(dir.file("whole.zip"));
    // The zip directory sits at the end of the file, so cutting off the second half removes it
    // while the start still looks like a valid archive.
    qxr_test::writeBytes(dir.file("truncated.zip"), bytes.substr(0, bytes.size() / 2));
    qxr_test::writeBytes(dir.file("garbage.zip"), "this is not a zip file at all");
    qxr_test::writeBytes(dir.file("empty.zip"), "");
    // "missing.zip" is never created. All four failures have to end alike: false, one kind of log
    // message and an empty listing.
    for (const char* name : {"truncated.zip", "garbage.zip", "empty.zip", "missing.zip"})
    {
        LogCapture log;
        ZIP::Reader reader;
        EXPECT_FALSE(reader.open(dir.file(name), false, keepAllEntries())) << name;
        EXPECT_TRUE(log.contains("ERROR: Could not open archive")) << name;
        EXPECT_TRUE(reader.entries().empty());
    }
}

// Finds the central-directory record of the first entry and overwrites its
// uncompressed size, as a crafted archive would.
void claimSize(std::string& zipBytes, uint32_t size)
{
    // These four bytes begin a central directory record. The search takes the first match, which
    // is enough because the test's archive holds one entry whose data cannot contain the
    // signature.
    const size_t at = zipBytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(at, std::string::npos);
    // The uncompressed size is a 32-bit little-endian field at offset 24 of the record. For
    // 0xFFFFFFF0 the bytes written are F0 FF FF FF. The local header keeps the true size, so the
    // two now disagree.
    for (int i = 0; i < 4; ++i)
        zipBytes[at + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
}

TEST(ZipReader, SizesAreCappedWhateverTheHeadersClaim)
{
    TempDir dir;
    ASSERT_TRUE(writeZip(dir.file("a.zip"), {{"big.bin", "0123456789", false, false, true}}));
    std::string bytes = qxr_test::fileBytes(dir.file("a.zip"));
    // Just below 0xFFFFFFFF, which in a zip header means that the real size is in a ZIP64 field.
    // This value is still taken as a plain size of almost 4 GiB.
    claimSize(bytes, 0xFFFFFFF0u);
    qxr_test::writeBytes(dir.file("claims.zip"), bytes);
    {
        LogCapture log;
        ZIP::Reader reader;
        // The claim does not stop the archive from opening. It is refused when the entry is read,
        // before a view is returned or an output file remains.
        ASSERT_TRUE(reader.open(dir.file("claims.zip"), false, keepAllEntries()));
        EXPECT_EQ(reader.getFile("big.bin"), nullptr);
        EXPECT_TRUE(log.contains("is larger than the limit"));
        EXPECT_FALSE(reader.extractFile("big.bin", dir.file("out.bin")));
        EXPECT_FALSE(stdfs::exists(dir.file("out.bin")));
    }
    {
        // A header that claims less than the entry holds is caught too.
        std::string small = qxr_test::fileBytes(dir.file("a.zip"));
        // The entry holds 10 bytes but now claims 4. Handing out the first 4 would pass off cut
        // data as complete, so the read must fail as a whole.
        claimSize(small, 4);
        qxr_test::writeBytes(dir.file("short.zip"), small);
        LogCapture log;
        ZIP::Reader reader;
        ASSERT_TRUE(reader.open(dir.file("short.zip"), false, keepAllEntries()));
        EXPECT_EQ(reader.getFile("big.bin"), nullptr);
    }
    // Small caps make the boundaries cheap to test. 100 + 50 = 150 bytes reaches the total exactly
    // and opens, 100 + 51 = 151 does not, and four entries exceed the cap of three although they
    // hold just 4 bytes.
    Limits tight;
    tight.entryBytes = 100;
    tight.totalBytes = 150;
    tight.entries = 3;
    const struct
    {
        std::vector<ZipItem> items;
        bool opens;
    } cases[] = {
        {{{"a", std::string(100, 'a')}, {"b", std::string(50, 'b')}}, true},
        {{{"a", std::string(100, 'a')}, {"b", std::string(51, 'b')}}, false},
        {{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, false},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(writeZip(dir.file("limits.zip"), c.items));
        LogCapture log;
        ZIP::Reader reader(tight);
        EXPECT_EQ(reader.open(dir.file("limits.zip"), false, keepAllEntries()), c.opens);
        // An archive refused for its limits must not leave a partial listing behind, or callers
        // could go on with the entries read up to that point.
        EXPECT_EQ(reader.entries().empty(), !c.opens);
    }
    // 101 bytes is within the total of 150 but above the entry cap of 100. So the archive opens,
    // and the refusal comes when that entry is read.
    ASSERT_TRUE(writeZip(dir.file("limits.zip"), {{"a", std::string(101, 'a')}}));
    ZIP::Reader reader(tight);
    ASSERT_TRUE(reader.open(dir.file("limits.zip"), false, keepAllEntries()));
    EXPECT_EQ(reader.getFile("a"), nullptr) << "an entry above the entry limit is never read";
}

TEST(ZipReader, CorruptDataIsNeverHandedOut)
{
    TempDir dir;
    std::string text;
    // Varied lines keep the compressed data long enough for the damaged byte to fall well inside
    // it. One repeated character would shrink to a few bytes.
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i) + "\n";
    ASSERT_TRUE(writeZip(dir.file("a.zip"), {{"a.txt", text}}));
    std::string bytes = qxr_test::fileBytes(dir.file("a.zip"));
    // Inside the compressed data, past the 30-byte local header and the name.
    bytes[30 + 5 + 200] = static_cast<char>(bytes[30 + 5 + 200] ^ 0x55);
    qxr_test::writeBytes(dir.file("corrupt.zip"), bytes);
    LogCapture log;
    ZIP::Reader reader;
    // The directory is intact, so the damage cannot show at open. It appears while the entry is
    // read, and both ways of reading must notice it.
    ASSERT_TRUE(reader.open(dir.file("corrupt.zip"), false, keepAllEntries()));
    EXPECT_EQ(reader.getFile("a.txt"), nullptr);
    EXPECT_FALSE(reader.extractFile("a.txt", dir.file("a.txt")));
    EXPECT_EQ(reader.lastError(), "Could not read file 'a.txt' from archive.");
    // Extraction may have written some output before it met the damage, so a failure has to clean
    // up its destination.
    EXPECT_FALSE(stdfs::exists(dir.file("a.txt")));
}

TEST(ZipReader, ExtractFileRefusesAndReportsWithoutWriting)
{
    TempDir dir;
    ASSERT_TRUE(
        writeZip(dir.file("a.zip"), {{"a.txt", "new"}, {"big.txt", std::string(8192, 'b')}}));
    qxr_test::writeFile(dir.file("out/existing.txt"), "old");
    // A link to a target that does not exist. An ordinary existence check follows the link and
    // finds nothing; extraction has to look at the link itself, or it would write through it and
    // create "nowhere".
    stdfs::create_symlink(dir.file("nowhere"), dir.file("out/dangling"));
    ZIP::Reader reader;
    ASSERT_TRUE(reader.open(dir.file("a.zip"), false, keepAllEntries()));
    const struct
    {
        std::string entry;
        std::string destination;
        std::string error;
    } cases[] = {
        {"a.txt", dir.file("out/existing.txt"),
         "Destination file '" + dir.file("out/existing.txt") + "' already exists."},
        {"a.txt", dir.file("out/dangling"),
         "Destination file '" + dir.file("out/dangling") + "' already exists."},
        {"a.txt", dir.file("none/a.txt"),
         "Destination parent directory '" + dir.file("none") + "' does not exist."},
        {"missing.txt", dir.file("out/m.txt"), "Could not read file 'missing.txt' from archive."},
    };
    // One reader serves all cases, so each failure must replace lastError() and leave the reader
    // usable. The successful extraction further down relies on that.
    for (const auto& c : cases)
    {
        EXPECT_FALSE(reader.extractFile(c.entry, c.destination)) << c.destination;
        EXPECT_EQ(reader.lastError(), c.error);
    }
    EXPECT_EQ(qxr_test::readFile(dir.file("out/existing.txt")), "old");
    EXPECT_FALSE(stdfs::exists(dir.file("none")));

    ASSERT_TRUE(reader.extractFile("a.txt", dir.file("out/a.txt")));
    EXPECT_EQ(qxr_test::readFile(dir.file("out/a.txt")), "new");
    {
        LogCapture log;
        // The entry has 8192 bytes and files may grow to 1000, so the write fails partway, much as
        // on a full disk. The limit ends with this block, before the checks below.
        qxr_test::FileSizeLimit limit(1000);
        EXPECT_FALSE(reader.extractFile("big.txt", dir.file("out/big.txt")))
            << "a short write is a failure";
    }
    EXPECT_FALSE(stdfs::exists(dir.file("out/big.txt"))) << "no partial file stays";
    EXPECT_EQ(stdfs::directory_entry(dir.file("out")).exists(), true);
    // Counting the folder catches leftovers under other names too, such as a temporary file, which
    // the check for "big.txt" would miss.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : stdfs::directory_iterator(dir.file("out")))
        ++files;
    EXPECT_EQ(files, 3u) << "existing.txt, dangling and a.txt only";
}

TEST(DirReader, ListsTheFolderInNameOrderWithChecksumsAndWithoutLinks)
{
    TempDir dir;
    const std::string root = dir.file("MyPack");
    qxr_test::writeFile(root + "/config.json", "{}");
    qxr_test::writeFile(root + "/Presets/QuintarXR/b.qxp", "bb");
    qxr_test::writeFile(root + "/Presets/QuintarXR/a.qxp", "a");
    qxr_test::writeFile(root + "/Presets/empty.txt", "");
    // One link to a folder and one to a file, both pointing outside the pack. Following either
    // would bring foreign files into the listing.
    stdfs::create_symlink("/etc", root + "/outside");
    stdfs::create_symlink("/etc/hostname", root + "/Presets/linked.txt");

    DIR::Reader plain;
    ASSERT_TRUE(plain.open(root, false, keepAllEntries()));
    // Names sort by byte value, so "Presets" comes before "config.json" and "QuintarXR" before
    // "empty.txt". A folder is listed before its contents, which lets a consumer create it first.
    EXPECT_EQ(namesOf(plain), (std::vector<std::string>{
                                  "Presets/", "Presets/QuintarXR/", "Presets/QuintarXR/a.qxp",
                                  "Presets/QuintarXR/b.qxp", "Presets/empty.txt", "config.json"}));
    const Entry* b = plain.findEntry("Presets/QuintarXR/b.qxp");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->size, 2u);
    EXPECT_EQ(b->compressedSize, 2u);
    EXPECT_EQ(b->crc, crcOf("bb"));
    // Folders have no content, so their checksum is absent and not zero, a value that an empty
    // file can really have.
    EXPECT_FALSE(plain.findEntry("Presets")->crc.has_value());
    EXPECT_FALSE(plain.findEntry("Presets/empty.txt")->isFolder);
    EXPECT_EQ(viewText(plain.getFile("Presets/QuintarXR/b.qxp")), "bb");
    const AM_FileView::Handle missing = plain.getFile("no/such.file");
    // Differs from the zip reader, which returns nullptr here. Code that works with either reader
    // cannot use a non-null view as proof that the name exists.
    ASSERT_NE(missing, nullptr) << "a folder answers a missing name with an empty view";
    EXPECT_EQ(AM_FileView::size(missing), 0u);

    DIR::Reader withTop;
    // With the flag set, entries are prefixed with the folder's own name. The trailing slash must
    // not turn that name into an empty one, and lookups have to accept the prefixed form.
    ASSERT_TRUE(withTop.open(root + "/", true, keepAllEntries()));
    ASSERT_GE(withTop.entries().size(), 2u);
    EXPECT_EQ(withTop.entries()[0].path, "MyPack");
    EXPECT_EQ(withTop.entries()[1].path, "MyPack/Presets");
    EXPECT_NE(withTop.findEntry("MyPack/Presets/QuintarXR/a.qxp"), nullptr);
    EXPECT_EQ(viewText(withTop.getFile("MyPack/Presets/QuintarXR/a.qxp")), "a");
}

// The filter is asked about entry names, as a zip reader asks it, not about
// the paths on disk: a folder below a hidden one (a plug-in's data folder in
// "~/.vst3") lost every entry to a filter of hidden names.
TEST(DirReader, TheFilterJudgesEntryNames)
{
    TempDir dir;
    const std::string root = dir.file(".vst3/QuintarXR.data/Bank");
    qxr_test::writeFile(root + "/Sub/a.qxp", "a");
    qxr_test::writeFile(root + "/.DS_Store", "finder");
    std::vector<std::string> asked;
    const EntryFilter hidden = [&asked](const boost::filesystem::path& name)
    {
        asked.push_back(name.string());
        return hasHiddenElement(name);
    };
    DIR::Reader plain;
    ASSERT_TRUE(plain.open(root, false, hidden));
    EXPECT_EQ(namesOf(plain), (std::vector<std::string>{"Sub/", "Sub/a.qxp"}));
    // Checked before the second open, because the filter appends to the same vector. The rejected
    // ".DS_Store" is still asked about, and no question contains ".vst3", the hidden folder above
    // the root.
    EXPECT_EQ(asked, (std::vector<std::string>{".DS_Store", "Sub", "Sub/a.qxp"}));
    DIR::Reader withTop;
    ASSERT_TRUE(withTop.open(root, true, hidden));
    EXPECT_EQ(namesOf(withTop), (std::vector<std::string>{"Bank/", "Bank/Sub/", "Bank/Sub/a.qxp"}));
}

TEST(DirReader, RefusesNamesWithControlCharacters)
{
    TempDir dir;
    qxr_test::writeFile(dir.file("Pack/ok.qxp"), "ok");
    qxr_test::writeFile(dir.file("Pack/line\nbreak.qxp"), "x");
    qxr_test::writeFile(dir.file("Pack/Bad\rFolder/inside.qxp"), "y");
    LogCapture log;
    DIR::Reader reader;
    ASSERT_TRUE(reader.open(dir.file("Pack"), false, keepAllEntries()));
    EXPECT_EQ(namesOf(reader), std::vector<std::string>{"ok.qxp"});
    // The folder is refused once and not entered, so "inside.qxp" causes no entry of its own. By
    // byte order "Bad" comes before "line", which fixes the positions below.
    ASSERT_EQ(reader.refusedEntries().size(), 2u) << "nothing below a refused folder";
    EXPECT_EQ(reader.refusedEntries()[0].name, "Bad\\x0DFolder");
    EXPECT_EQ(reader.refusedEntries()[1].name, "line\\x0Abreak.qxp");
    EXPECT_EQ(viewText(reader.getEntryFile(0)), "ok");
}

TEST(DirReader, ExtractFileCopiesAndRefusesAnExistingDestination)
{
    TempDir dir;
    qxr_test::writeFile(dir.file("Pack/a.txt"), "abc");
    qxr_test::writeFile(dir.file("out/a.txt"), "old");
    DIR::Reader reader;
    ASSERT_TRUE(reader.open(dir.file("Pack"), false, keepAllEntries()));
    LogCapture log;
    EXPECT_FALSE(reader.extractFile("a.txt", dir.file("out/a.txt")));
    // The exact wording is left open here; the test asks for some reason to be set and for the old
    // file to stay as it was.
    EXPECT_FALSE(reader.lastError().empty());
    EXPECT_TRUE(log.contains("ERROR: Could not copy file"));
    EXPECT_EQ(qxr_test::readFile(dir.file("out/a.txt")), "old");
    EXPECT_TRUE(reader.extractFile("a.txt", dir.file("out/b.txt")));
    EXPECT_EQ(qxr_test::readFile(dir.file("out/b.txt")), "abc");
    // getFile() answers a missing name with an empty view, so extraction must find out for itself
    // that the source is absent instead of writing an empty file.
    EXPECT_FALSE(reader.extractFile("missing.txt", dir.file("out/c.txt")));
    EXPECT_FALSE(stdfs::exists(dir.file("out/c.txt")));
}

} // namespace
