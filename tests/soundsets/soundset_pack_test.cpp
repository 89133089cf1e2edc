// Unpack and pack on their workers, with the conflict question answered
// through the scripted dialog service and real archives, folders and trash.
#include "soundsets/AM_SoundsetPack.h"

#include "FileRights.h"
#include "ProgramRecorder.h"
#include "ZipFixture.h"
#include "platform/AM_DialogService.h"
#include "platform/AM_KnownFolders.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

using namespace AM_FileArchive;
using qxr_test::LogCapture;
using qxr_test::TempDir;
using qxr_test::ZipItem;
namespace stdfs = std::filesystem;
namespace bfs = boost::filesystem;

namespace
{

const std::string kPreset = "/*@Meta\nAuthor:\n'me'\nBank:\n'B'\n*/\n#AM=QuintarXR\n#cm=main\n";

class PackFixture : public ::testing::Test
{
protected:
    void SetUp() override { AM_Platform::setDialogService(&dialogs); }
    void TearDown() override { AM_Platform::setDialogService(nullptr); }

    // Pumps the job's questions on this thread, as the editor's tick does,
    // until it has finished; then joins it and runs its finishing step.
    void pump(ThreadContext& context)
    {
        while (context.waitForGuiWork() != ThreadContext::kFinished)
            context.runPendingTask();
        context.joinWorker();
        context.finish();
    }

    void unpack(const std::vector<std::string>& archives)
    {
        progress = std::make_shared<SharedProgress>();
        auto context = std::make_shared<PackThreadContext>();
        context->conflictAnswer = PackThreadContext::kAsk;
        context->setWorker(startUnpackThread(
            std::vector<bfs::path>(archives.begin(), archives.end()), progress, context));
        pump(*context);
    }

    std::shared_ptr<VerifyThreadContext> pack(const std::vector<std::string>& folders)
    {
        progress = std::make_shared<SharedProgress>();
        auto context = std::make_shared<VerifyThreadContext>();
        context->conflictAnswer = PackThreadContext::kAsk;
        context->subProductName = "QuintarXR";
        context->verifyOnly = 0;
        context->setWorker(startPackThread(std::vector<bfs::path>(folders.begin(), folders.end()),
                                           progress, context));
        pump(*context);
        return context;
    }

    std::string soundsetFolder(const std::string& name)
    {
        std::string root = dir.file(name);
        qxr_test::writeFile(root + "/config.json", qxr_test::soundsetConfig(name));
        qxr_test::writeFile(root + "/Presets/QuintarXR/Bank/x.qxp", kPreset);
        return root;
    }

    bool hasMessage(const std::string& text) const
    {
        const std::vector<std::string> all = progress->messages();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    std::string trashed(const std::string& name) const
    {
        return *AM_Platform::knownFolder(AM_Platform::KnownFolder::DataHome) + "/Trash/files/" +
               name;
    }

    TempDir dir;
    AM_Platform::ScriptedDialogService dialogs;
    qxr_test::ProgramRecorder programs;
    std::shared_ptr<SharedProgress> progress;
};

using Unpack = PackFixture;

TEST_F(Unpack, ExtractsIntoAFolderNamedWithoutTwoExtensions)
{
    EXPECT_EQ(unpackTarget("D/Alpha.beta.zip"), bfs::path("D/Alpha"));
    EXPECT_EQ(unpackTarget("D/Alpha.vexo-soundset"), bfs::path("D/Alpha"));
    EXPECT_EQ(unpackTarget("D/Pads 1.2.vexo-soundset"), bfs::path("D/Pads 1.2"));
    EXPECT_EQ(unpackTarget("D/Words.de.vexo-locale"), bfs::path("D/Words.de"));
    EXPECT_EQ(unpackTarget("D/Alpha"), bfs::path("D/Alpha"));
    ASSERT_TRUE(qxr_test::writeZip(dir.file("Alpha.beta.zip"),
                                   {{"Presets/", "", true},
                                    {"Presets/QuintarXR/", "", true},
                                    {"Presets/QuintarXR/x.qxp", kPreset},
                                    {"Presets/QuintarXR/empty.txt", ""},
                                    {"Loose/", "", true},
                                    {"Missing/a.txt", "no folder entry before it"},
                                    {"../escape.txt", "x"}}));
    LogCapture log;
    unpack({dir.file("Alpha.beta.zip")});
    EXPECT_EQ(qxr_test::readFile(dir.file("Alpha/Presets/QuintarXR/x.qxp")), kPreset);
    EXPECT_TRUE(stdfs::is_regular_file(dir.file("Alpha/Presets/QuintarXR/empty.txt")))
        << "an empty file stays a file";
    EXPECT_TRUE(stdfs::is_directory(dir.file("Alpha/Loose")));
    EXPECT_EQ(qxr_test::readFile(dir.file("Alpha/Missing/a.txt")), "no folder entry before it");
    EXPECT_FALSE(stdfs::exists(dir.file("escape.txt")));
    // What did not reach the folder is told, not shown as a success.
    EXPECT_TRUE(hasMessage("soundset 'Alpha.beta' unpacked with errors"));
    EXPECT_FALSE(hasMessage("soundset 'Alpha.beta' unpacked"));
    EXPECT_TRUE(progress->isCancelled());
    ASSERT_EQ(dialogs.questions().size(), 1u);
    EXPECT_EQ(dialogs.questions()[0].message.title, "Unpack Incomplete");
    EXPECT_EQ(dialogs.questions()[0].message.text,
              "1 of the files in 'Alpha.beta.zip' were not unpacked. The first: '../escape.txt' "
              "- name could reach outside a destination folder.");
}

// Zip tools that store no entries for folders holding files (or store them
// after the files) make archives that unpack whole all the same; what stands
// in the way of a folder is told.
TEST_F(Unpack, FoldersWithoutTheirOwnEntriesAreMade)
{
    ASSERT_TRUE(
        qxr_test::writeZip(dir.file("Alpha.zip"), {{"config.json", "{}"},
                                                   {"Presets/QuintarXR/Bank/x.qxp", kPreset},
                                                   {"Presets/QuintarXR/Bank/", "", true},
                                                   {"Documentation/Empty/Deeper/", "", true},
                                                   {"Stray", "a file"},
                                                   {"Stray/b.txt", "below a file"}}));
    unpack({dir.file("Alpha.zip")});
    EXPECT_EQ(qxr_test::readFile(dir.file("Alpha/Presets/QuintarXR/Bank/x.qxp")), kPreset);
    EXPECT_TRUE(stdfs::is_directory(dir.file("Alpha/Documentation/Empty/Deeper")));
    EXPECT_EQ(qxr_test::readFile(dir.file("Alpha/Stray")), "a file");
    EXPECT_TRUE(hasMessage("soundset 'Alpha' unpacked with errors"));
    ASSERT_EQ(dialogs.questions().size(), 1u);
    EXPECT_TRUE(dialogs.questions()[0].message.text.starts_with(
        "1 of the files in 'Alpha.zip' were not unpacked. The first: 'Stray/b.txt' - "))
        << dialogs.questions()[0].message.text;
}

// An archive that cannot be opened when its unpack runs (cut short since it
// was dragged) is reported in a box naming the file and the reason; the
// other archives of the drop are unpacked.
TEST_F(Unpack, AnArchiveThatDoesNotOpenIsReportedAndTheOthersAreUnpacked)
{
    ASSERT_TRUE(qxr_test::writeZip(dir.file("Good.zip"), {{"a.txt", "a"}}));
    ASSERT_TRUE(qxr_test::writeZip(dir.file("Cut.zip"), {{"b.txt", std::string(500, 'b')}}));
    const std::string bytes = qxr_test::fileBytes(dir.file("Cut.zip"));
    qxr_test::writeBytes(dir.file("Cut.zip"), bytes.substr(0, bytes.size() / 2));
    LogCapture log;
    unpack({dir.file("Cut.zip"), dir.file("Good.zip")});
    EXPECT_EQ(qxr_test::readFile(dir.file("Good/a.txt")), "a");
    ASSERT_EQ(dialogs.questions().size(), 1u);
    const AM_Platform::MessageQuestion box = dialogs.questions()[0].message;
    EXPECT_EQ(box.title, "Could not Unpack");
    EXPECT_TRUE(box.text.starts_with("The soundset archive '" + dir.file("Cut.zip") +
                                     "' could not be opened: "))
        << box.text;
    EXPECT_TRUE(hasMessage("unpacking 'Cut' failed"));
}

// A name that is all extension gives no folder beside the archive: the
// folder holding the archive, or the one above it, is never taken for the
// existing output and put in the trash.
TEST_F(Unpack, AnArchiveNamedAllExtensionLeavesItsFolderAlone)
{
    EXPECT_EQ(unpackTarget("D/.a.zip"), bfs::path("D/.a"));
    const std::string keep = dir.file("Outer/Keep");
    qxr_test::writeFile(keep + "/mine.txt", "mine");
    dialogs.answerButton(AM_Platform::kButtonOk); // "Replace", were it asked
    for (const std::string name : {".zip", "..zip", ".vexo-soundset", "...zip"})
    {
        ASSERT_TRUE(qxr_test::writeZip(keep + "/" + name, {{"a.txt", "a"}})) << name;
        LogCapture log;
        unpack({keep + "/" + name});
        EXPECT_EQ(qxr_test::readFile(keep + "/mine.txt"), "mine") << name;
        EXPECT_TRUE(stdfs::is_regular_file(keep + "/" + name)) << name;
        ASSERT_FALSE(dialogs.questions().empty()) << name;
        const AM_Platform::MessageQuestion box = dialogs.questions().back().message;
        EXPECT_EQ(box.title, "Could not Unpack") << name;
        EXPECT_EQ(box.text, "'" + name + "' has no name to give the folder it unpacks into.");
    }
}

TEST_F(Unpack, AnExistingFolderIsReplacedOrSkippedAsAnsweredOnce)
{
    for (const char* name : {"Alpha.vexo-soundset", "Alpha.zip", "Alpha.vexo-locale"})
        ASSERT_TRUE(qxr_test::writeZip(dir.file(name), {{std::string(name) + ".txt", name}}));
    const std::vector<std::string> archives{dir.file("Alpha.vexo-soundset"), dir.file("Alpha.zip"),
                                            dir.file("Alpha.vexo-locale")};
    {
        dialogs.answerButton(AM_Platform::kButtonOk); // "Replace"
        LogCapture log;
        unpack(archives);
        ASSERT_EQ(dialogs.questions().size(), 1u) << "asked once for the operation";
        const AM_Platform::MessageQuestion asked = dialogs.questions()[0].message;
        EXPECT_EQ(asked.title, "What to do?");
        EXPECT_EQ(asked.text, "'" + dir.file("Alpha") + "' already exist in the location.");
        EXPECT_EQ(asked.labels, (std::vector<std::string>{"Replace", "Skip"}));
        EXPECT_TRUE(stdfs::exists(dir.file("Alpha/Alpha.vexo-locale.txt")));
        EXPECT_FALSE(stdfs::exists(dir.file("Alpha/Alpha.zip.txt")));
        EXPECT_TRUE(stdfs::exists(trashed("Alpha")));
    }
    {
        dialogs.answerButton(AM_Platform::kButtonCancel); // "Skip"
        LogCapture log;
        unpack({dir.file("Alpha.zip"), dir.file("Alpha.vexo-soundset")});
        EXPECT_EQ(dialogs.questions().size(), 2u);
        EXPECT_TRUE(hasMessage("unpacking 'Alpha' aborted"));
        EXPECT_TRUE(stdfs::exists(dir.file("Alpha/Alpha.vexo-locale.txt"))) << "left alone";
    }
}

// The folder an archive unpacks into cannot be made (the user may not write
// the folder that holds the archive): the user is told, and nothing is made.
TEST_F(Unpack, AFolderThatCannotBeMadeIsTold)
{
    stdfs::create_directories(dir.file("Locked"));
    ASSERT_TRUE(qxr_test::writeZip(dir.file("Locked/Alpha.zip"), {{"a.txt", "a"}}));
    stdfs::permissions(dir.file("Locked"), stdfs::perms::owner_read | stdfs::perms::owner_exec);
    qxr_test::withoutRootFileRights(
        [this]
        {
            LogCapture log;
            unpack({dir.file("Locked/Alpha.zip")});
        });
    stdfs::permissions(dir.file("Locked"), stdfs::perms::owner_all);
    EXPECT_EQ(qxr_test::folderEntries(dir.file("Locked")), std::vector<std::string>{"Alpha.zip"});
    EXPECT_TRUE(hasMessage("unpacking 'Alpha' failed"));
    EXPECT_FALSE(hasMessage("soundset 'Alpha' unpacked"));
    ASSERT_EQ(dialogs.questions().size(), 1u);
    const AM_Platform::MessageQuestion box = dialogs.questions()[0].message;
    EXPECT_EQ(box.title, "Could not Unpack");
    EXPECT_EQ(box.text, "The folder '" + dir.file("Locked/Alpha") + "' for 'Alpha.zip' could not " +
                            "be created: Permission denied.");
}

// "Replace" answered for an output the trash cannot take (here no trash
// folder can be made): the old output stays whole and the user is told.
// The unpack went on into the old folder, which then held its own files
// beside some of the archive's, and the pack failed with no reason given.
TEST_F(Unpack, AnOutputTheTrashCannotTakeIsLeftWholeAndTold)
{
    ASSERT_TRUE(qxr_test::writeZip(dir.file("Alpha.zip"), {{"a.txt", "new a"}, {"b.txt", "b"}}));
    qxr_test::writeFile(dir.file("Alpha/a.txt"), "old a");
    qxr_test::writeFile(dir.file("Alpha/old.txt"), "old");
    const std::string root = soundsetFolder("Beta");
    qxr_test::writeFile(dir.file("Beta.vexo-soundset"), "older archive");
    const std::string trash =
        *AM_Platform::knownFolder(AM_Platform::KnownFolder::DataHome) + "/Trash";
    stdfs::remove_all(trash);
    qxr_test::writeFile(trash, "no trash folder can be made here");
    dialogs.answerButton(AM_Platform::kButtonOk); // "Replace"
    {
        LogCapture log;
        unpack({dir.file("Alpha.zip")});
        EXPECT_TRUE(hasMessage("unpacking 'Alpha' failed"));
        dialogs.answerButton(AM_Platform::kButtonOk); // "Replace"
        pack({root});
        EXPECT_TRUE(hasMessage("packing 'Beta' failed"));
    }
    stdfs::remove(trash);
    EXPECT_EQ(qxr_test::folderEntries(dir.file("Alpha")),
              (std::vector<std::string>{"a.txt", "old.txt"}));
    EXPECT_EQ(qxr_test::readFile(dir.file("Alpha/a.txt")), "old a");
    EXPECT_EQ(qxr_test::readFile(dir.file("Beta.vexo-soundset")), "older archive");
    std::vector<std::string> boxes;
    for (const auto& record : dialogs.questions())
        boxes.push_back(record.message.title + " | " + record.message.text);
    ASSERT_EQ(boxes.size(), 4u) << "each question, then its box";
    EXPECT_TRUE(boxes[1].starts_with("Could not Unpack | '" + dir.file("Alpha") +
                                     "' could not be moved to the trash, so 'Alpha.zip' was not "
                                     "unpacked in its place: "))
        << boxes[1];
    EXPECT_TRUE(boxes[3].starts_with("Could not Pack | '" + dir.file("Beta.vexo-soundset") +
                                     "' could not be moved to the trash, so 'Beta' was not "
                                     "packed in its place: "))
        << boxes[3];
}

using Pack = PackFixture;

TEST_F(Pack, VerifiedFolderBecomesAnArchiveBesideIt)
{
    const std::string root = soundsetFolder("Alpha");
    qxr_test::writeFile(root + "/Presets/QuintarXR/Bank/.DS_Store", "finder");
    qxr_test::writeFile(root + "/.DS_Store", "finder");
    // Pack leaves out the whole folder, and verify passes it over.
    qxr_test::writeFile(root + "/.git/config", "[core]");
    qxr_test::writeFile(root + "/Documentation/empty.txt", "");
    auto context = pack({root + "/"});
    const std::string archive = dir.file("Alpha.vexo-soundset");
    EXPECT_EQ(qxr_test::zipNames(archive),
              (std::vector<std::string>{"Documentation/", "Documentation/empty.txt", "Presets/",
                                        "Presets/QuintarXR/", "Presets/QuintarXR/Bank/",
                                        "Presets/QuintarXR/Bank/x.qxp", "config.json"}));
    ZIP::Reader reader;
    ASSERT_TRUE(reader.open(archive, false, keepAllEntries()));
    EXPECT_FALSE(reader.findEntry("Documentation/empty.txt")->isFolder);
    EXPECT_TRUE(hasMessage("soundset 'Alpha' packed"));
    const std::string report = qxr_test::readFile(dir.file("Alpha.vexo-soundset-log.txt"));
    EXPECT_TRUE(report.starts_with("verify for path " + root + "/ passed.")) << report;
}

// The bar of an unpack or a pack stands at 100 % once the last entry is
// written: an archive of one file, and a folder whose last entry in its
// walk is a file the pack leaves out.
TEST_F(Pack, UnpackAndPackEndTheirBarAtAHundredPercent)
{
    ASSERT_TRUE(qxr_test::writeZip(dir.file("One.zip"), {{"only.txt", "one file"}}));
    unpack({dir.file("One.zip")});
    EXPECT_TRUE(hasMessage("soundset 'One' unpacked"));
    EXPECT_EQ(progress->progress(), 100.0f) << "unpack";

    const std::string root = soundsetFolder("Beta");
    qxr_test::writeFile(root + "/zz/.hidden", "left out");
    pack({root});
    EXPECT_TRUE(hasMessage("soundset 'Beta' packed"));
    EXPECT_EQ(progress->progress(), 100.0f) << "pack";
}

// Every file and folder below the root, with the bytes of each file.
std::map<std::string, std::string> treeOf(const std::string& root)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : stdfs::recursive_directory_iterator(root))
        tree[stdfs::relative(entry.path(), root).string()] =
            entry.is_directory() ? "<folder>" : qxr_test::readFile(entry.path().string());
    return tree;
}

// A folder named with dots, spaces and other scripts, holding names of the
// same kind, an empty file and an empty folder, comes back from its archive
// under its own name with the same files and bytes; two versions of it
// unpack side by side.
TEST_F(Pack, APackedFolderUnpacksIntoItsOwnNameWithTheSameBytes)
{
    std::map<std::string, std::map<std::string, std::string>> trees;
    for (const std::string name : {"Pads 1.1", "Pads 1.2"})
    {
        const std::string root = soundsetFolder(name);
        qxr_test::writeFile(root + "/Presets/QuintarXR/Bänk ü/ß € #%&.qxp", kPreset + name);
        qxr_test::writeFile(root + "/Documentation/日本語 -x.txt", "text");
        qxr_test::writeFile(root + "/Documentation/empty.txt", "");
        stdfs::create_directories(root + "/Documentation/Empty Folder");
        pack({root});
        ASSERT_TRUE(hasMessage("soundset '" + name + "' packed")) << name;
        trees[name] = treeOf(root);
        stdfs::rename(root, dir.file(name + " packed"));
    }
    unpack({dir.file("Pads 1.1.vexo-soundset"), dir.file("Pads 1.2.vexo-soundset")});
    EXPECT_TRUE(dialogs.questions().empty()) << dialogs.questions()[0].message.text;
    for (const auto& [name, tree] : trees)
    {
        ASSERT_TRUE(stdfs::is_directory(dir.file(name))) << name;
        EXPECT_EQ(treeOf(dir.file(name)), tree) << name;
    }
}

TEST_F(Pack, ManyFilesAreWrittenInBatches)
{
    const std::string root = soundsetFolder("Alpha");
    for (int i = 0; i < 250; ++i)
        qxr_test::writeFile(root + "/Documentation/f" + std::to_string(i) + ".txt",
                            "file " + std::to_string(i));
    pack({root});
    ZIP::Reader reader;
    ASSERT_TRUE(reader.open(dir.file("Alpha.vexo-soundset"), false, keepAllEntries()));
    EXPECT_EQ(reader.entries().size(), 256u);
    const AM_FileView::Handle last = reader.getFile("Documentation/f249.txt");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::string(AM_FileView::data(last), AM_FileView::size(last)), "file 249");
    EXPECT_FLOAT_EQ(progress->progress(), 100.0f);
}

TEST_F(Pack, AFailedWriteDiscardsTheArchiveAndSaysSo)
{
    const std::string root = soundsetFolder("Alpha");
    // Bytes that do not compress, so that the archive outgrows the limit.
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i)
    {
        std::string bytes(4096, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        qxr_test::writeFile(root + "/Documentation/f" + std::to_string(i) + ".txt", bytes);
    }
    for (const size_t files : {120, 40})
    {
        // 120 files: the flush after 100 fails; 40 files: the final close fails.
        for (size_t i = 40; i < files; ++i)
            qxr_test::writeFile(root + "/Documentation/g" + std::to_string(i) + ".txt", "x");
        LogCapture log;
        {
            qxr_test::FileSizeLimit limit(static_cast<rlim_t>(64) * 1024);
            pack({root});
        }
        EXPECT_TRUE(hasMessage("packing 'Alpha' failed")) << files;
        EXPECT_FALSE(hasMessage("soundset 'Alpha' packed")) << files;
        EXPECT_TRUE(log.contains("ERROR: pack failed, could not write archive")) << files;
        ASSERT_FALSE(dialogs.questions().empty()) << files;
        const AM_Platform::MessageQuestion box = dialogs.questions().back().message;
        EXPECT_EQ(box.title, "Could not Pack") << files;
        EXPECT_TRUE(box.text.starts_with(
            "The soundset archive 'Alpha.vexo-soundset' was not written: could not write archive"))
            << box.text;
        std::vector<std::string> left;
        for (const auto& entry : stdfs::directory_iterator(dir.path()))
            if (entry.path().filename().string().starts_with("Alpha.vexo-soundset"))
                left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"Alpha.vexo-soundset-log.txt"}) << files;
        for (size_t i = 40; i < files; ++i)
            stdfs::remove(root + "/Documentation/g" + std::to_string(i) + ".txt");
    }
}

TEST_F(Pack, AnExistingArchiveIsAskedAbout)
{
    const std::string root = soundsetFolder("Alpha");
    qxr_test::writeFile(dir.file("Alpha.vexo-soundset"), "older archive");
    dialogs.answerButton(AM_Platform::kButtonCancel); // "Skip"
    {
        LogCapture log;
        pack({root});
        EXPECT_TRUE(log.contains("ERROR: pack failed, destination archive '" +
                                 dir.file("Alpha.vexo-soundset") + "' already exists."));
    }
    EXPECT_TRUE(hasMessage("packing 'Alpha' aborted"));
    EXPECT_EQ(qxr_test::readFile(dir.file("Alpha.vexo-soundset")), "older archive");
    dialogs.answerButton(AM_Platform::kButtonOk); // "Replace"
    pack({root});
    EXPECT_EQ(qxr_test::readFile(trashed("Alpha.vexo-soundset")), "older archive");
    EXPECT_FALSE(qxr_test::zipNames(dir.file("Alpha.vexo-soundset")).empty());
}

// A file of the folder that goes away after the folder was listed (here
// while the question about the existing archive is shown) is no empty file
// in the archive: the pack fails, says so, and leaves no archive.
TEST_F(Pack, AFileGoneSinceTheListingIsNotPackedEmpty)
{
    struct RemovingDialogs : AM_Platform::ScriptedDialogService
    {
        int showMessage(const AM_Platform::MessageQuestion& question) override
        {
            stdfs::remove(gone);
            return ScriptedDialogService::showMessage(question);
        }
        std::string gone;
    } removing;
    AM_Platform::setDialogService(&removing);
    const std::string root = soundsetFolder("Alpha");
    removing.gone = root + "/Documentation/manual.txt";
    qxr_test::writeFile(removing.gone, "the manual");
    qxr_test::writeFile(dir.file("Alpha.vexo-soundset"), "older archive");
    removing.answerButton(AM_Platform::kButtonOk); // "Replace"
    LogCapture log;
    pack({root});
    AM_Platform::setDialogService(&dialogs);
    EXPECT_TRUE(log.contains("Error: could not get file 'Documentation/manual.txt' in archive"));
    EXPECT_TRUE(hasMessage("packing 'Alpha' failed"));
    EXPECT_FALSE(stdfs::exists(dir.file("Alpha.vexo-soundset")));
    ASSERT_EQ(removing.questions().size(), 2u);
    EXPECT_EQ(removing.questions()[1].message.title, "Could not Pack");
}

// A pack that fails before its archive is made tells the user why, as one
// that fails while writing does: a folder gone between its verification and
// its packing (here as the pack starts), and a destination folder that is
// not there.
TEST_F(Pack, AFailureBeforeTheArchiveIsMadeIsTold)
{
    struct RemovingProgress : SharedProgress
    {
        void setMessage(const std::string& text) override
        {
            if (text == "preparing packing 'Alpha'")
                stdfs::remove_all(gone);
            SharedProgress::setMessage(text);
        }
        std::string gone;
    };
    LogCapture log;
    const std::string alpha = soundsetFolder("Alpha");
    auto removing = std::make_shared<RemovingProgress>();
    removing->gone = alpha;
    progress = removing;
    auto context = std::make_shared<VerifyThreadContext>();
    context->subProductName = "QuintarXR";
    context->verifyOnly = 0;
    context->setWorker(startPackThread({alpha}, progress, context));
    pump(*context);
    EXPECT_TRUE(hasMessage("packing 'Alpha' failed"));
    ASSERT_EQ(dialogs.questions().size(), 1u);
    EXPECT_EQ(dialogs.questions()[0].message.title, "Could not Pack");
    EXPECT_EQ(dialogs.questions()[0].message.text,
              "'" + alpha + "' could not be packed: it is no folder (any more).");

    const std::string beta = soundsetFolder("Beta");
    progress = std::make_shared<SharedProgress>();
    auto packing = std::make_shared<PackThreadContext>();
    const std::vector<WorkItem> items = {{beta, dir.file("missing")}};
    packing->setWorker(
        std::thread([items, progress = progress, packing]
                    { packSoundset(kSoundsetArchive, items, *progress, *packing); }));
    pump(*packing);
    EXPECT_TRUE(hasMessage("packing 'Beta' failed"));
    ASSERT_EQ(dialogs.questions().size(), 2u);
    EXPECT_EQ(dialogs.questions()[1].message.text,
              "The soundset archive 'Beta.vexo-soundset' could not be written: the folder '" +
                  dir.file("missing") + "' is not there.");
    EXPECT_FALSE(stdfs::exists(dir.file("missing")));
}

TEST_F(Pack, OneFolderFailingVerificationStopsThemAll)
{
    const std::string alpha = soundsetFolder("Alpha");
    const std::string beta = soundsetFolder("Beta");
    const std::string gamma = soundsetFolder("Gamma");
    qxr_test::writeFile(beta + "/Stray/x.bin", "not a soundset file");
    LogCapture log;
    auto context = pack({alpha, beta, gamma});
    for (const char* name : {"Alpha", "Beta", "Gamma"})
    {
        EXPECT_FALSE(stdfs::exists(dir.file(std::string(name) + ".vexo-soundset"))) << name;
        EXPECT_TRUE(stdfs::exists(dir.file(std::string(name) + ".vexo-soundset-log.txt"))) << name;
    }
    EXPECT_EQ(context->reports.size(), 3u);
    EXPECT_TRUE(progress->isCancelled());
    // The display ends on the outcome, not on the check's last step.
    EXPECT_EQ(progress->message(), "verify failed, nothing packed");
}

} // namespace
