// Soundset install into a private data folder: where entries go, what is
// skipped, reinstalls, backups of edited files, install records, and
// archives that must not write anything they should not.
#include "soundsets/AM_SoundsetInstall.h"

#include "AM_Files/AM_FileNames.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presetdb/AM_Sqlite.h"
#include "soundsets/AM_InstallRecord.h"
#include "soundsets/AM_SoundsetDatabase.h"

#include "RecordingLibrary.h"
#include "ZipFixture.h"
#include "platform/AM_DialogService.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

using namespace AM_FileArchive;
using qxr_test::LogCapture;
using qxr_test::ZipItem;
namespace stdfs = std::filesystem;
namespace bfs = boost::filesystem;

namespace
{

constexpr const char* kPreset = "/*@Meta Author:\"me\" Bank:\"B\" */\n#AM=QuintarXR\n";

class Install : public qxr_test::SoundsetDataFolder
{
protected:
    // A soundset archive of this product with the given entries after its
    // "config.json".
    std::string archive(const std::string& name, const std::string& title,
                        std::vector<ZipItem> entries, const std::string& extraConfig = "")
    {
        entries.insert(entries.begin(),
                       {"config.json", qxr_test::soundsetConfig(title, extraConfig)});
        std::string path = work.file(name);
        EXPECT_TRUE(qxr_test::writeZip(path, entries));
        return path;
    }

    std::shared_ptr<InstallThreadContext> newContext()
    {
        auto context = std::make_shared<InstallThreadContext>();
        context->makerName = "vexo";
        context->mainProductName = "QuintarXR";
        context->subProductName = "QuintarXR";
        context->clock.now = [this] { return nowSeconds; };
        context->clock.localTime = [](int64_t)
        {
            std::tm local{};
            local.tm_year = 2024 - 1900;
            local.tm_mon = 2;
            local.tm_mday = 5;
            local.tm_hour = 14;
            local.tm_min = 7;
            local.tm_sec = 9;
            return local;
        };
        return context;
    }

    // Runs an install on its worker, as the editor would, answers its
    // questions on this thread and joins it. The completion counts its calls
    // unless one is given.
    std::shared_ptr<InstallThreadContext> install(const std::vector<std::string>& paths,
                                                  InstallCompletion completion = {})
    {
        auto context = newContext();
        progress = std::make_shared<SharedProgress>();
        std::vector<bfs::path> archives(paths.begin(), paths.end());
        completions = 0;
        if (!completion)
            completion = [this](InstallThreadContext&, Progress& p)
            {
                ++completions;
                p.setMessage("completion");
            };
        context->setWorker(startInstallThread(archives, progress, context, completion));
        while (context->waitForGuiWork() == ThreadContext::kWaiting)
            context->runPendingTask();
        EXPECT_TRUE(context->joinWorker());
        return context;
    }

    std::string presetFolder() const { return data("UserPresets/QuintarXR"); }

    // Whatever lies in the test's root folder but outside the data folder.
    std::vector<std::string> outsideDataFolder() const
    {
        std::vector<std::string> outside;
        for (const auto& entry : stdfs::recursive_directory_iterator(root.path()))
            if (entry.path().string().find(dataFolder) != 0)
                outside.push_back(entry.path().string());
        return outside;
    }

    // Every box the install showed, as "title | text".
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& record : dialogs.questions())
            texts.push_back(record.message.title + " | " + record.message.text);
        return texts;
    }

    std::shared_ptr<SharedProgress> progress;
    int completions = 0;
    int64_t nowSeconds = 1700000000;
};

TEST(InstallMapping, EntryPathsByContentFolder)
{
    FolderMap map;
    const std::vector<std::string> subs{"QuintarXR"};
    for (const SoundsetContentFolder& row : soundsetContentFolders())
    {
        SoundsetContentFolder entry = row;
        entry.destination = "/D/" + row.archiveFolder.string();
        entry.subProduct = "QuintarXR";
        map.push_back(entry);
    }
    ASSERT_EQ(map.size(), 7u);
    const struct
    {
        std::string entry;
        bool installNks;
        std::optional<std::string> target;
    } cases[] = {
        {"Presets/QuintarXR/Bank/x.qxp", false, "/D/Presets/Bank/x.qxp"},
        {"Presets/QuintarXR", false, "/D/Presets"},
        {"Presets", false, std::nullopt},
        {"Presets/Other/Bank/x.qxp", false, std::nullopt},
        {"NKS Presets/QuintarXR/Bank/x.nksf", false, std::nullopt},
        {"NKS Presets/QuintarXR/Bank/x.nksf", true, "/D/NKS Presets/Bank/x.nksf"},
        {"NKS Previews/QuintarXR/Bank/Lead.nksf.ogg", true,
         "/D/NKS Previews/Bank/.previews/Lead.nksf.ogg"},
        {"NKS Previews/QuintarXR/Bank", true, "/D/NKS Previews/Bank/.previews"},
        {"NKS Previews/QuintarXR", true, "/D/NKS Previews/.previews"},
        {"Documentation/Manual.pdf", false, "/D/Documentation/Manual.pdf"},
        {"Modules/Osc/wave.txt", false, "/D/Modules/Osc/wave.txt"},
        {"Wavetables/Alpha/w.wav", false, "/D/Wavetables/Alpha/w.wav"},
        {"Tunefiles/a.tun", false, "/D/Tunefiles/a.tun"},
        {"Unknown/a.txt", false, std::nullopt},
    };
    for (const auto& c : cases)
    {
        const auto mapped = mapEntryPath(map, c.entry, subs, c.installNks, false);
        ASSERT_EQ(mapped.has_value(), c.target.has_value()) << c.entry;
        if (mapped)
        {
            EXPECT_EQ((mapped->destination / mapped->relativePath).string(), *c.target) << c.entry;
        }
    }
}

TEST(InstallMapping, SkippedEntries)
{
    const struct
    {
        std::string entry;
        bool skipped;
    } cases[] = {
        {"config.json", true},
        {"Presets/QuintarXR/a.json", true},
        {"Presets/.hidden/a.qxp", true},
        {"Presets/QuintarXR/.DS_Store", true},
        {"__MACOSX/Presets/a.qxp", true},
        {"Presets/__MACOSX/a.qxp", false},
        {"Presets/QuintarXR/a.qxp", false},
        {"Presets/QuintarXR/a.plist", false},
        // A path that climbs is no dot-file: it is refused and told.
        {"Presets/QuintarXR/../../a.qxp", false},
        {"../a.qxp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSkippedEntry(c.entry), c.skipped) << c.entry;
}

TEST_F(Install, InstallsPresetsWritesTheRecordAndRecognisesItsOwnFiles)
{
    const std::string alpha = archive("Alpha.vexo-soundset", "Alpha",
                                      {{"Presets/", "", true},
                                       {"Presets/QuintarXR/", "", true},
                                       {"Presets/QuintarXR/Bank/x.qxp", kPreset},
                                       {"Presets/QuintarXR/Bank/empty.qxp", ""},
                                       {"Presets/QuintarXR/Bank/skip.xml", "<x/>"},
                                       {"Presets/QuintarXR/Bank/skip.plist", "p"},
                                       {"__MACOSX/Presets/QuintarXR/Bank/x.qxp", "resource fork"},
                                       {"Presets/QuintarXR/.hidden/h.qxp", "h"},
                                       {"Modules/Osc/", "", true},
                                       {"Documentation/Alpha.pdf", "pdf"}});
    LogCapture log;
    auto first = install({alpha});
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Bank/x.qxp"), kPreset);
    ASSERT_TRUE(stdfs::is_regular_file(presetFolder() + "/Bank/empty.qxp"))
        << "an empty file is installed as a file";
    EXPECT_EQ(stdfs::file_size(presetFolder() + "/Bank/empty.qxp"), 0u);
    EXPECT_EQ(qxr_test::readFile(data("Documentation/Alpha.pdf")), "pdf");
    EXPECT_TRUE(stdfs::is_directory(data("Modules/Osc")));
    for (const char* never : {"Bank/skip.xml", "Bank/skip.plist", ".hidden"})
        EXPECT_FALSE(stdfs::exists(presetFolder() + "/" + never)) << never;
    EXPECT_FALSE(stdfs::exists(data("__MACOSX")));
    EXPECT_EQ(first->newPresetFiles.size(), 2u);
    EXPECT_TRUE(first->replacedPresetFiles.empty());
    EXPECT_EQ(first->installedModules, std::set<std::string>{"Osc"});
    EXPECT_EQ(first->installedTitles, std::vector<std::string>{"Alpha"});
    EXPECT_EQ(first->errorCount, 0u);
    EXPECT_FALSE(first->modifiedFilesFound);
    EXPECT_EQ(progress->message(), "soundsets installed");
    EXPECT_TRUE(progress->isCancelled());
    const std::vector<std::string> messages = progress->messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "installing 'Alpha'"), messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "'Alpha' installed"), messages.end());
    const std::string record = qxr_test::readFile(data("Soundsets/Alpha.json"));
    EXPECT_NE(record.find("\"LastInstallDateStarted\": 1700000000"), std::string::npos) << record;
    EXPECT_NE(record.find("\"min_product_version\": 65536"), std::string::npos);
    EXPECT_NE(record.find("\"revision\": 3"), std::string::npos);
    size_t at = 0;
    for (const char* key :
         {"LastInstallDateFinished", "LastInstallDateStarted", "main_product", "manufacturer",
          "min_product_version", "revision", "sub_product", "title"})
    {
        const size_t next = record.find(std::string("\"") + key + "\"");
        ASSERT_NE(next, std::string::npos) << key;
        EXPECT_GT(next, at) << key;
        at = next;
    }

    // Right after, every file lies in the recorded window.
    auto second = install({alpha});
    EXPECT_EQ(progress->message(), "soundset already installed");
    EXPECT_TRUE(second->newPresetFiles.empty());
    EXPECT_TRUE(second->replacedPresetFiles.empty());
    EXPECT_FALSE(second->modifiedFilesFound);
    EXPECT_TRUE(stdfs::is_empty(data("Backups")) || !stdfs::exists(data("Backups")));
}

TEST_F(Install, AnEditedPresetIsBackedUpBeforeItIsReplaced)
{
    const std::string alpha =
        archive("Alpha.vexo-soundset", "Alpha", {{"Presets/QuintarXR/Bank/x.qxp", kPreset}});
    install({alpha});
    const std::string installed = presetFolder() + "/Bank/x.qxp";
    qxr_test::writeFile(installed, "edited by the user");
    nowSeconds += 3600; // the edit lies after the recorded window
    stdfs::last_write_time(installed, stdfs::file_time_type::clock::now() + std::chrono::hours(1));

    auto context = install({alpha});
    EXPECT_EQ(qxr_test::readFile(installed), kPreset);
    const std::string backup =
        data("Backups/Y2024M3D5h14m7s9-install-Alpha/Presets/QuintarXR/Bank/x.qxp");
    EXPECT_EQ(qxr_test::readFile(backup), "edited by the user");
    EXPECT_TRUE(context->modifiedFilesFound);
    EXPECT_EQ(context->replacedPresetFiles, std::vector<bfs::path>{installed});
    EXPECT_EQ(progress->message(), "soundsets installed");

    // A second backup in the same second gets a free name.
    qxr_test::writeFile(installed, "edited again");
    stdfs::last_write_time(installed, stdfs::file_time_type::clock::now() + std::chrono::hours(2));
    install({alpha});
    EXPECT_EQ(qxr_test::readFile(
                  data("Backups/Y2024M3D5h14m7s9-install-Alpha-2/Presets/QuintarXR/Bank/x.qxp")),
              "edited again");
}

// The user hears that modified files were backed up only when one went to
// the backups, and a stamped backup folder is left only with something in it:
// on a full disk the edited preset stays where it was and nothing is backed
// up; of two archives, only the one that replaced an edited file has a folder.
TEST_F(Install, BackupsAreReportedAndKeptOnlyWhenAFileWentThere)
{
    const std::string alpha =
        archive("Alpha.vexo-soundset", "Alpha", {{"Presets/QuintarXR/Bank/x.qxp", kPreset}});
    const std::string beta =
        archive("Beta.vexo-soundset", "Beta", {{"Presets/QuintarXR/Other/y.qxp", kPreset}});
    install({alpha});
    const std::string installed = presetFolder() + "/Bank/x.qxp";
    const auto edit = [&](int hours)
    {
        qxr_test::writeFile(installed, "edited");
        nowSeconds += 3600;
        stdfs::last_write_time(installed,
                               stdfs::file_time_type::clock::now() + std::chrono::hours(hours));
    };
    edit(1);
    {
        LogCapture log;
        const qxr_test::FileSizeLimit full(4);
        auto context = install({alpha});
        EXPECT_EQ(context->errorCount, 2u) << "the preset and the install record";
        EXPECT_FALSE(context->modifiedFilesFound);
    }
    EXPECT_EQ(qxr_test::readFile(installed), "edited");
    EXPECT_TRUE(qxr_test::folderEntries(data("Backups")).empty())
        << "no empty backup folder is left";

    edit(2);
    auto context = install({alpha, beta});
    EXPECT_TRUE(context->modifiedFilesFound);
    EXPECT_EQ(qxr_test::folderEntries(data("Backups")),
              std::vector<std::string>{"Y2024M3D5h14m7s9-install-Alpha"});
    EXPECT_EQ(qxr_test::readFile(
                  data("Backups/Y2024M3D5h14m7s9-install-Alpha/Presets/QuintarXR/Bank/x.qxp")),
              "edited");
}

// Without a backups folder (a file of that name is in the data folder) a
// preset the user edited is not replaced, and the report says why.
TEST_F(Install, AnEditedPresetThatCannotBeBackedUpStaysAndIsTold)
{
    const std::string alpha =
        archive("Alpha.vexo-soundset", "Alpha", {{"Presets/QuintarXR/Bank/x.qxp", kPreset}});
    install({alpha});
    const std::string installed = presetFolder() + "/Bank/x.qxp";
    qxr_test::writeFile(installed, "edited by the user");
    nowSeconds += 3600;
    stdfs::last_write_time(installed, stdfs::file_time_type::clock::now() + std::chrono::hours(1));
    stdfs::remove_all(data("Backups"));
    qxr_test::writeFile(data("Backups"), "in the way");
    LogCapture log;
    auto context = install({alpha});
    EXPECT_EQ(qxr_test::readFile(installed), "edited by the user");
    EXPECT_FALSE(context->modifiedFilesFound);
    EXPECT_EQ(context->errorCount, 1u);
    EXPECT_EQ(context->firstError, "'" + installed +
                                       "' was not replaced: the changed file could not be "
                                       "backed up first.");
    EXPECT_EQ(qxr_test::folderEntries(presetFolder() + "/Bank"), std::vector<std::string>{"x.qxp"})
        << "no temporary left";
}

// An entry whose bytes fail their checksum, installed over a preset the user
// edited, leaves that preset where it was: nothing is moved to the backups
// before the new bytes are in hand and checked.
TEST_F(Install, AnEntryThatFailsItsChecksumLeavesTheEditedPresetWhereItWas)
{
    const std::string alpha =
        archive("Alpha.vexo-soundset", "Alpha",
                {{"Presets/QuintarXR/Bank/x.qxp", kPreset, false, false, true},
                 {"Presets/QuintarXR/Bank/new.qxp", kPreset, false, false, true}});
    install({alpha});
    const std::string installed = presetFolder() + "/Bank/x.qxp";
    qxr_test::writeFile(installed, "edited by the user");
    nowSeconds += 3600;
    stdfs::last_write_time(installed, stdfs::file_time_type::clock::now() + std::chrono::hours(1));
    stdfs::remove(presetFolder() + "/Bank/new.qxp");
    // Both entries are stored as they are: one byte of each changes, their
    // sizes still fit, their checksums do not.
    std::string bytes = qxr_test::fileBytes(alpha);
    for (size_t at = bytes.find("#AM="); at != std::string::npos; at = bytes.find("#AM=", at + 1))
        bytes[at + 1] = 'X';
    qxr_test::writeBytes(alpha, bytes);

    LogCapture log;
    auto context = install({alpha});
    EXPECT_EQ(qxr_test::readFile(installed), "edited by the user");
    EXPECT_EQ(qxr_test::folderEntries(presetFolder() + "/Bank"), std::vector<std::string>{"x.qxp"})
        << "no temporary file and no half-written new file stay";
    EXPECT_EQ(context->errorCount, 2u);
    EXPECT_TRUE(context->replacedPresetFiles.empty());
    EXPECT_TRUE(context->newPresetFiles.empty()) << "the database hears of no file not written";
    EXPECT_FALSE(
        stdfs::exists(data("Backups/Y2024M3D5h14m7s9-install-Alpha/Presets/QuintarXR/Bank/x.qxp")));
}

// A file with the entry's bytes counts as identical, whenever it was
// written. One the last install wrote with other bytes is the previous
// revision of the soundset: the new revision replaces it, and its old bytes
// go to the backups; saying "soundset already installed" there left the old
// presets under a record of the new revision.
TEST_F(Install, TheSameBytesCountAsIdenticalAndANewRevisionReplacesTheLastInstallsFiles)
{
    const std::string alpha = archive("Alpha.vexo-soundset", "Alpha",
                                      {{"Presets/QuintarXR/Bank/same.qxp", kPreset},
                                       {"Presets/QuintarXR/Bank/win.qxp", kPreset}});
    // Written before any install: outside the window, but the same bytes.
    qxr_test::writeFile(presetFolder() + "/Bank/same.qxp", kPreset);
    // Other bytes, written within the previous install's window.
    qxr_test::writeFile(presetFolder() + "/Bank/win.qxp", "other bytes");
    const auto written = stdfs::last_write_time(presetFolder() + "/Bank/win.qxp");
    const int64_t writtenSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::file_clock::to_sys(written).time_since_epoch())
                                       .count();
    ASSERT_TRUE(storeInstallRecord("vexo", "QuintarXR", "QuintarXR", 0, "Alpha", 0,
                                   writtenSeconds - 5, writtenSeconds + 5));
    auto context = install({alpha});
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Bank/win.qxp"), kPreset);
    EXPECT_EQ(qxr_test::readFile(
                  data("Backups/Y2024M3D5h14m7s9-install-Alpha/Presets/QuintarXR/Bank/win.qxp")),
              "other bytes");
    EXPECT_FALSE(stdfs::exists(
        data("Backups/Y2024M3D5h14m7s9-install-Alpha/Presets/QuintarXR/Bank/same.qxp")));
    EXPECT_EQ(context->replacedPresetFiles,
              std::vector<bfs::path>{presetFolder() + "/Bank/win.qxp"});
    EXPECT_EQ(progress->message(), "soundsets installed");

    // The same archive again: everything is identical.
    install({alpha});
    EXPECT_EQ(progress->message(), "soundset already installed");
}

// An install record that does not parse is taken as absent: the soundset
// installs again (its files compared by their checksums), and the record is
// written anew.
TEST_F(Install, ADamagedInstallRecordDoesNotStopTheInstall)
{
    const std::string alpha =
        archive("Alpha.vexo-soundset", "Alpha", {{"Presets/QuintarXR/Bank/x.qxp", kPreset}});
    ASSERT_TRUE(
        qxr_test::writeFile(data("Soundsets/Alpha.json"), "{\"LastInstallDateStarted\": 17"));
    LogCapture log;
    auto context = install({alpha});
    EXPECT_EQ(context->errorCount, 0u);
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Bank/x.qxp"), kPreset);
    EXPECT_TRUE(log.contains("cannot be read"));
    EXPECT_NE(qxr_test::readFile(data("Soundsets/Alpha.json")).find("\"title\": \"Alpha\""),
              std::string::npos);
    EXPECT_TRUE(boxTexts().empty()) << boxTexts().front();
}

// A file entry never takes the place of a folder: one that names the
// product's preset folder itself, or a folder the user has in it, is refused
// and counted, and the folder stays with everything in it (it went to the
// backups, and a file took its place).
TEST_F(Install, AFileEntryWhereAFolderIsIsRefusedAndTheFolderStays)
{
    qxr_test::writeFile(presetFolder() + "/Sub/mine.qxp", kPreset);
    const std::string hostile = archive("Hostile.vexo-soundset", "Hostile",
                                        {{"Presets/QuintarXR", "a file"},
                                         {"Presets/QuintarXR/Sub", "a file"},
                                         {"Tunefiles", "a file"},
                                         {"Presets/QuintarXR/Bank/x.qxp", kPreset}});
    auto context = install({hostile});
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Sub/mine.qxp"), kPreset);
    EXPECT_TRUE(stdfs::is_directory(presetFolder()));
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Bank/x.qxp"), kPreset) << "the rest installs";
    EXPECT_FALSE(stdfs::exists(data("Backups/Y2024M3D5h14m7s9-install-Hostile")));
    EXPECT_GE(context->errorCount, 2u);
}

TEST_F(Install, NksContentNeedsTheKeyOrAnExistingNksFolder)
{
    const std::vector<ZipItem> entries{{"NKS Presets/QuintarXR/Bank/x.nksf", "nks"},
                                       {"NKS Previews/QuintarXR/Bank/x.nksf.ogg", "ogg"}};
    install({archive("Plain.vexo-soundset", "Plain", entries)});
    EXPECT_FALSE(stdfs::exists(data("NKS")));
    EXPECT_EQ(progress->message(), "could not install soundset");

    install({archive("Nks.vexo-soundset", "Nks", entries, ", \"install_nks_content\": \"yes\"")});
    EXPECT_EQ(qxr_test::readFile(data("NKS/QuintarXR/Bank/x.nksf")), "nks");
    EXPECT_EQ(qxr_test::readFile(data("NKS/QuintarXR/Bank/.previews/x.nksf.ogg")), "ogg");
    // Now that the edition's NKS folder exists, a pack without the key installs too.
    install({archive("Later.vexo-soundset", "Later", {{"NKS Presets/QuintarXR/L/y.nksf", "y"}})});
    EXPECT_EQ(qxr_test::readFile(data("NKS/QuintarXR/L/y.nksf")), "y");
}

TEST_F(Install, FromAFolderAndFromSeveralArchivesAtOnce)
{
    qxr_test::writeFile(work.file("Beta/config.json"), qxr_test::soundsetConfig("Beta"));
    qxr_test::writeFile(work.file("Beta/Presets/QuintarXR/Beta/b.qxp"), kPreset);
    qxr_test::writeFile(work.file("Beta/Presets/QuintarXR/Beta/.DS_Store"), "x");
    const std::string alpha =
        archive("Alpha.vexo-soundset", "Alpha", {{"Presets/QuintarXR/Alpha/a.qxp", kPreset}});
    auto context = install({alpha, work.file("Beta")});
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Alpha/a.qxp"), kPreset);
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Beta/b.qxp"), kPreset);
    EXPECT_FALSE(stdfs::exists(presetFolder() + "/Beta/.DS_Store"));
    EXPECT_EQ(context->installedTitles, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_TRUE(stdfs::exists(data("Soundsets/Alpha.json")));
    EXPECT_TRUE(stdfs::exists(data("Soundsets/Beta.json")));
}

// A soundset folder made in a file manager may hold a preset folder named
// "a\\b", which the library would leave out with its presets: it installs
// as "a b". One of its files that meets a file of the soundset's own "a b"
// is refused and counted, the first one staying.
TEST_F(Install, APresetFolderNamedWithABackslashInstallsWithABlank)
{
    qxr_test::writeFile(work.file("Beta/config.json"), qxr_test::soundsetConfig("Beta"));
    qxr_test::writeFile(work.file("Beta/Presets/QuintarXR/a\\b/c\\d/k.qxp"), kPreset);
    qxr_test::writeFile(work.file("Beta/Presets/QuintarXR/x y/t.qxp"), "blank");
    qxr_test::writeFile(work.file("Beta/Presets/QuintarXR/x\\y/t.qxp"), "backslash");
    qxr_test::writeFile(work.file("Beta/Presets/QuintarXR/x\\y/u.qxp"), kPreset);
    qxr_test::writeFile(work.file("Beta/Wavetables/w\\v/w.wav"), "wave");
    auto context = install({work.file("Beta")});
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/a b/c d/k.qxp"), kPreset);
    EXPECT_EQ(qxr_test::folderEntries(presetFolder()), (std::vector<std::string>{"a b", "x y"}));
    EXPECT_EQ(qxr_test::folderEntries(presetFolder() + "/x y"),
              (std::vector<std::string>{"t.qxp", "u.qxp"}));
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/x y/t.qxp"), "blank");
    EXPECT_EQ(context->errorCount, 1u);
    EXPECT_EQ(context->firstError,
              "'Presets/QuintarXR/x\\y/t.qxp' in 'Beta' was not installed: another file of it "
              "goes there, as a backslash in a preset folder's name is written as a blank.");
    EXPECT_TRUE(stdfs::exists(data("Wavetables/w\\v/w.wav"))) << "only preset folders change";
}

// Two soundsets of one install that ship the same file: the same bytes are
// no error (the file is there as both want it), other bytes are, and the
// first soundset's file stays.
TEST_F(Install, SoundsetsInstalledTogetherMayShipTheSameFile)
{
    const std::string alpha = archive("Alpha.vexo-soundset", "Alpha",
                                      {{"Presets/QuintarXR/Shared/init.qxp", kPreset},
                                       {"Presets/QuintarXR/Shared/lead.qxp", kPreset}});
    const std::string gamma = archive("Gamma.vexo-soundset", "Gamma",
                                      {{"Presets/QuintarXR/Shared/init.qxp", kPreset},
                                       {"Presets/QuintarXR/Shared/lead.qxp", "other bytes"}});
    LogCapture log;
    auto context = install({alpha, gamma});
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Shared/init.qxp"), kPreset);
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Shared/lead.qxp"), kPreset);
    EXPECT_EQ(context->errorCount, 1u);
    EXPECT_EQ(context->firstError,
              "Destination file '" + presetFolder() + "/Shared/lead.qxp' already exists.");
    EXPECT_EQ(context->newPresetFiles,
              (std::vector<bfs::path>{presetFolder() + "/Shared/init.qxp",
                                      presetFolder() + "/Shared/lead.qxp"}));
    EXPECT_EQ(qxr_test::folderEntries(presetFolder() + "/Shared"),
              (std::vector<std::string>{"init.qxp", "lead.qxp"}));
}

// Two revisions of one soundset dropped together: the higher one installs
// and writes the record, whichever comes first; the other is told as not
// installed (where both were installed and the second met every file the
// first had written with "already exists"). The same archive given twice
// installs once, with nothing to tell.
TEST_F(Install, OfTwoRevisionsOfOneSoundsetOnlyTheHigherInstalls)
{
    const auto revision = [this](const std::string& name, int number, const std::string& bytes)
    {
        std::string config = qxr_test::soundsetConfig("Alpha");
        config.replace(config.find("\"revision\": 3"), 13,
                       "\"revision\": " + std::to_string(number));
        const std::string path = work.file(name);
        EXPECT_TRUE(qxr_test::writeZip(path, {{"config.json", config},
                                              {"Presets/QuintarXR/Bank/lead.qxp", bytes},
                                              {"Presets/QuintarXR/Bank/" + name + ".qxp", bytes}}));
        return path;
    };
    const std::string older = revision("Alpha-r3.vexo-soundset", 3, kPreset);
    const std::string newer = revision("Alpha-r4.vexo-soundset", 4, "/*@Meta*/\n#AM=QuintarXR\n");
    const std::string told = "'Alpha-r3.vexo-soundset' (revision 3) was not installed: "
                             "'Alpha-r4.vexo-soundset' (revision 4) of the same soundset 'Alpha' "
                             "was installed in its place, as one revision of a soundset installs "
                             "at a time";
    for (const auto& drop :
         {std::vector<std::string>{older, newer}, std::vector<std::string>{newer, older}})
    {
        stdfs::remove_all(presetFolder());
        stdfs::remove_all(data("Soundsets"));
        LogCapture log;
        auto context = install(drop);
        EXPECT_EQ(context->errorCount, 1u);
        EXPECT_EQ(context->firstError, told);
        EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Bank/lead.qxp"),
                  "/*@Meta*/\n#AM=QuintarXR\n");
        EXPECT_EQ(qxr_test::folderEntries(presetFolder() + "/Bank"),
                  (std::vector<std::string>{"Alpha-r4.vexo-soundset.qxp", "lead.qxp"}));
        EXPECT_EQ(context->installedTitles, std::vector<std::string>{"Alpha"});
        const auto record = readInstallRecord("vexo", "QuintarXR", "Alpha");
        ASSERT_TRUE(record);
        EXPECT_EQ(record->at("revision"), 4);
        EXPECT_EQ(progress->message(), "soundsets installed");
    }

    stdfs::remove_all(presetFolder());
    auto twice = install({older, older});
    EXPECT_EQ(twice->errorCount, 0u);
    EXPECT_EQ(twice->installedTitles, std::vector<std::string>{"Alpha"});
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Bank/lead.qxp"), kPreset);
}

// A pack of NKS previews for the edition ("QuintarXR_NKS_Previews.zip", every
// entry below ".previews", no description), which the drop accepts, installs
// its previews into the edition's NKS previews folder, where it stopped with
// "hasn't required key 'sub_product'" and wrote nothing. Hidden and ".json"
// names below ".previews" stay out; a second install changes nothing.
TEST_F(Install, APackOfNksPreviewsInstallsIntoTheEditionsPreviewsFolder)
{
    const std::string pack = work.file("QuintarXR_NKS_Previews.zip");
    ASSERT_TRUE(qxr_test::writeZip(pack, {{".previews/", "", true},
                                          {".previews/Deep.nksf.ogg", "deep"},
                                          {".previews/Bank/Wide.nksf.ogg", "wide"},
                                          {".previews/Bank/._Wide.nksf.ogg", "fork"},
                                          {".previews/notes.json", "{}"}}));
    LogCapture log;
    auto context = install({pack});
    EXPECT_EQ(context->errorCount, 0u) << context->firstError;
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(qxr_test::readFile(data("NKS/QuintarXR/.previews/Deep.nksf.ogg")), "deep");
    EXPECT_EQ(qxr_test::readFile(data("NKS/QuintarXR/.previews/Bank/Wide.nksf.ogg")), "wide");
    EXPECT_EQ(qxr_test::folderEntries(data("NKS/QuintarXR/.previews")),
              (std::vector<std::string>{"Bank", "Deep.nksf.ogg"}));
    EXPECT_EQ(qxr_test::folderEntries(data("NKS/QuintarXR/.previews/Bank")),
              std::vector<std::string>{"Wide.nksf.ogg"});
    EXPECT_EQ(progress->message(), "soundsets installed");
    EXPECT_EQ(completions, 1);

    install({pack});
    EXPECT_EQ(progress->message(), "soundset already installed");
}

// Some archivers begin every name with "./" (and some write "a/./b"): the
// soundset installs as if the "." elements were not there, its config is
// found, and its hidden files still stay out.
TEST_F(Install, NamesBeginningWithTheCurrentFolderInstallLikeTheirPlainForm)
{
    const std::string dotted = work.file("Dotted.vexo-soundset");
    ASSERT_TRUE(qxr_test::writeZip(dotted, {{"./", "", true},
                                            {"./config.json", qxr_test::soundsetConfig("Dotted")},
                                            {"./Presets/", "", true},
                                            {"./Presets/QuintarXR/Bank/", "", true},
                                            {"./Presets/QuintarXR/Bank/x.qxp", kPreset},
                                            {"./Presets/./QuintarXR/Bank/y.qxp", kPreset},
                                            {"./Presets/QuintarXR/.hidden/h.qxp", "h"},
                                            {"./Documentation/Dotted.pdf", "pdf"}}));
    LogCapture log;
    auto context = install({dotted});
    EXPECT_EQ(context->errorCount, 0u) << context->firstError;
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Bank/x.qxp"), kPreset);
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Bank/y.qxp"), kPreset);
    EXPECT_EQ(qxr_test::readFile(data("Documentation/Dotted.pdf")), "pdf");
    EXPECT_FALSE(stdfs::exists(presetFolder() + "/.hidden"));
    EXPECT_EQ(context->installedTitles, std::vector<std::string>{"Dotted"});
    EXPECT_EQ(context->newPresetFiles, (std::vector<bfs::path>{presetFolder() + "/Bank/x.qxp",
                                                               presetFolder() + "/Bank/y.qxp"}));
    EXPECT_EQ(progress->message(), "soundsets installed");
    EXPECT_TRUE(stdfs::exists(data("Soundsets/Dotted.json")));

    // An edited preset of it is backed up at its plain path.
    const std::string installed = presetFolder() + "/Bank/x.qxp";
    qxr_test::writeFile(installed, "edited by the user");
    nowSeconds += 3600;
    stdfs::last_write_time(installed, stdfs::file_time_type::clock::now() + std::chrono::hours(1));
    auto again = install({dotted});
    EXPECT_EQ(qxr_test::readFile(installed), kPreset);
    EXPECT_EQ(qxr_test::readFile(
                  data("Backups/Y2024M3D5h14m7s9-install-Dotted/Presets/QuintarXR/Bank/x.qxp")),
              "edited by the user");
    EXPECT_EQ(again->replacedPresetFiles, std::vector<bfs::path>{installed});

    // Without its "." elements a name may repeat an earlier one, and a name
    // ending in a separator names a folder even when the entry holds bytes:
    // both are refused and told, and the rest installs.
    const std::string twice = archive("Twice.vexo-soundset", "Twice",
                                      {{"Presets/QuintarXR/Bank/z.qxp", kPreset},
                                       {"./Presets/QuintarXR/Bank/z.qxp", "other bytes"},
                                       {"Presets/QuintarXR/Keys/", "bytes"},
                                       {"Presets/QuintarXR/Keys/k.qxp", kPreset}});
    auto refused = install({twice});
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Bank/z.qxp"), kPreset);
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Keys/k.qxp"), kPreset);
    EXPECT_EQ(refused->errorCount, 2u);
    EXPECT_EQ(refused->firstError, "'./Presets/QuintarXR/Bank/z.qxp' in 'Twice.vexo-soundset' was "
                                   "not installed: name listed twice in the archive.");
    EXPECT_TRUE(log.contains("'Presets/QuintarXR/Keys/' in 'Twice.vexo-soundset' was not "
                             "installed: name of a folder holds data."));
}

TEST_F(Install, PerFileFailuresAreCountedAndTheRestIsInstalled)
{
    // A file where the install needs a folder.
    qxr_test::writeFile(presetFolder() + "/Blocked", "in the way");
    const std::string alpha = archive("Alpha.vexo-soundset", "Alpha",
                                      {{"Presets/QuintarXR/Blocked/a.qxp", kPreset},
                                       {"Presets/QuintarXR/Blocked/b.qxp", kPreset},
                                       {"Presets/QuintarXR/Fine/c.qxp", kPreset}});
    LogCapture log;
    auto context = install({alpha});
    EXPECT_EQ(context->errorCount, 2u);
    EXPECT_NE(context->firstError.find("Destination parent directory '" + presetFolder() +
                                       "/Blocked' could not be created. Could not copy "
                                       "'Presets/QuintarXR/Blocked/a.qxp'"),
              std::string::npos)
        << context->firstError;
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Fine/c.qxp"), kPreset);
    EXPECT_EQ(completions, 1);
}

// The host is told of a module only when all of it was installed: a module
// with a file where the install needs a folder, or a folder where it needs a
// file, is not announced, while the modules beside it are.
TEST_F(Install, AModuleIsInstalledOnlyWhenAllOfItIs)
{
    qxr_test::writeFile(data("Modules/Blocked"), "in the way");
    stdfs::create_directories(data("Modules/Refused/b.txt"));
    const std::string alpha = archive("Alpha.vexo-soundset", "Alpha",
                                      {{"Modules/Fine/a.txt", "a"},
                                       {"Modules/Fine/b.txt", "b"},
                                       {"Modules/Blocked/a.txt", "a"},
                                       {"Modules/Refused/a.txt", "a"},
                                       {"Modules/Refused/b.txt", "b"}});
    auto context = install({alpha});
    EXPECT_EQ(context->errorCount, 2u) << context->firstError;
    EXPECT_EQ(qxr_test::readFile(data("Modules/Fine/b.txt")), "b");
    EXPECT_EQ(context->installedModules, std::set<std::string>{"Fine"});
    // Once the way is clear, the same archive installs the whole module.
    stdfs::remove(data("Modules/Blocked"));
    stdfs::remove(data("Modules/Refused/b.txt"));
    context = install({alpha});
    EXPECT_EQ(context->errorCount, 0u) << context->firstError;
    EXPECT_EQ(context->installedModules, (std::set<std::string>{"Blocked", "Fine", "Refused"}));
}

// An install record that cannot be written (a folder stands at its path) is
// told as an error, and the modules of that soundset are not announced,
// though its files stay; once the way is clear the same archive installs
// with its record and announces them.
TEST_F(Install, AnInstallRecordThatCannotBeWrittenIsToldAndItsModulesAreNotAnnounced)
{
    stdfs::create_directories(data("Soundsets/Alpha.json/in the way"));
    const std::string alpha =
        archive("Alpha.vexo-soundset", "Alpha",
                {{"Modules/Osc/a.txt", "a"}, {"Presets/QuintarXR/Bank/x.qxp", kPreset}});
    const std::string beta = archive("Beta.vexo-soundset", "Beta", {{"Modules/Filter/b.txt", "b"}});
    LogCapture log;
    auto context = install({alpha, beta});
    EXPECT_EQ(context->errorCount, 1u);
    EXPECT_EQ(context->firstError,
              "The install record of 'Alpha' could not be written; a later install of it will "
              "back up each of its files that differs, as one the user changed.");
    EXPECT_TRUE(log.contains(context->firstError));
    EXPECT_EQ(qxr_test::readFile(data("Modules/Osc/a.txt")), "a");
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Bank/x.qxp"), kPreset);
    EXPECT_EQ(context->installedModules, std::set<std::string>{"Filter"});
    EXPECT_TRUE(stdfs::is_directory(data("Soundsets/Alpha.json")));
    EXPECT_TRUE(stdfs::exists(data("Soundsets/Beta.json")));
    const std::vector<std::string> messages = progress->messages();
    EXPECT_NE(
        std::find(messages.begin(), messages.end(), "'Alpha' installed without its install record"),
        messages.end());

    stdfs::remove_all(data("Soundsets/Alpha.json"));
    context = install({alpha});
    EXPECT_EQ(context->errorCount, 0u) << context->firstError;
    EXPECT_EQ(context->installedModules, std::set<std::string>{"Osc"});
    EXPECT_NE(qxr_test::readFile(data("Soundsets/Alpha.json")).find("\"title\": \"Alpha\""),
              std::string::npos);
}

// A zip reader that runs a step of the test as its first extraction
// begins: there, another install can take its turn in the same folder.
class InterleavingReader : public ZIP::Reader
{
public:
    bool extractEntry(size_t index, const bfs::path& destination) override
    {
        pendingIndex = index;
        pendingDestination = destination;
        if (std::function<void()> step = std::exchange(beforeFirst, {}))
            step();
        if (extractedEarly)
            return std::exchange(extractedEarly, std::nullopt).value();
        return ZIP::Reader::extractEntry(index, destination);
    }
    // The pending extraction, done now (by another install's step).
    void extractPendingNow()
    {
        extractedEarly = ZIP::Reader::extractEntry(pendingIndex, pendingDestination);
    }

    std::function<void()> beforeFirst;

private:
    size_t pendingIndex = 0;
    bfs::path pendingDestination;
    std::optional<bool> extractedEarly;
};

// Two installs at once into one folder (two editors of the product) each
// extract into a temporary file of their own: here the second install
// chooses its temporary after the first chose its own and before the first
// wrote it, and both files are installed with no error.
TEST_F(Install, TwoInstallsAtOnceIntoOneFolderEachKeepTheirOwnTemporary)
{
    const std::string alpha =
        archive("Alpha.vexo-soundset", "Alpha", {{"Presets/QuintarXR/Bank/a.qxp", kPreset}});
    const std::string beta =
        archive("Beta.vexo-soundset", "Beta", {{"Presets/QuintarXR/Bank/b.qxp", kPreset}});
    std::vector<std::unique_ptr<Reader>> first, second;
    for (const auto& [readers, path] : {std::pair{&first, alpha}, std::pair{&second, beta}})
    {
        readers->push_back(std::make_unique<InterleavingReader>());
        ASSERT_TRUE(readers->back()->open(path, false, keepAllEntries()));
    }
    stdfs::create_directories(presetFolder() + "/Bank");
    auto& alphaReader = static_cast<InterleavingReader&>(*first[0]);
    auto& betaReader = static_cast<InterleavingReader&>(*second[0]);
    auto secondContext = newContext();
    secondContext->declineGuiTasks();
    SharedProgress secondProgress;
    alphaReader.beforeFirst = [&]
    { installSoundsets(second, true, secondProgress, *secondContext, {}); };
    betaReader.beforeFirst = [&] { alphaReader.extractPendingNow(); };
    auto firstContext = newContext();
    firstContext->declineGuiTasks();
    SharedProgress firstProgress;
    LogCapture log;
    ASSERT_TRUE(installSoundsets(first, true, firstProgress, *firstContext, {}));
    EXPECT_EQ(secondContext->errorCount, 0u) << secondContext->firstError;
    EXPECT_EQ(firstContext->errorCount, 0u) << firstContext->firstError;
    EXPECT_EQ(qxr_test::folderEntries(presetFolder() + "/Bank"),
              (std::vector<std::string>{"a.qxp", "b.qxp"}));
}

// A file that does not fit on the disk is named in the report by the path
// the user would have found it at, from a zip as from a folder; the rest is
// installed and nothing is left beside it.
TEST_F(Install, AFileThatDoesNotFitIsReportedByItsOwnName)
{
    const std::string big = std::string(kPreset) + std::string(64 << 10, ' ');
    const std::string zip = archive("Zipped.vexo-soundset", "Zipped",
                                    {{"Presets/QuintarXR/Zipped/big.qxp", big},
                                     {"Presets/QuintarXR/Zipped/small.qxp", kPreset}});
    const std::string folder = work.file("Folder");
    qxr_test::writeFile(folder + "/config.json", qxr_test::soundsetConfig("Folder"));
    qxr_test::writeFile(folder + "/Presets/QuintarXR/Folder/big.qxp", big);
    qxr_test::writeFile(folder + "/Presets/QuintarXR/Folder/small.qxp", kPreset);
    for (const auto& [path, bank] : {std::pair{zip, "Zipped"}, std::pair{folder, "Folder"}})
    {
        SCOPED_TRACE(bank);
        LogCapture log;
        std::shared_ptr<InstallThreadContext> context;
        {
            const qxr_test::FileSizeLimit full(32 << 10);
            context = install({path});
        }
        const std::string target = presetFolder() + "/" + bank;
        EXPECT_EQ(context->errorCount, 1u);
        EXPECT_NE(context->firstError.find("'" + target + "/big.qxp'"), std::string::npos)
            << context->firstError;
        EXPECT_EQ(context->firstError.find(".qxr.install"), std::string::npos)
            << context->firstError;
        EXPECT_EQ(qxr_test::folderEntries(target), std::vector<std::string>{"small.qxp"});
    }
}

TEST_F(Install, HostileTitlesStayInsideTheirFolders)
{
    const std::string evil =
        archive("Evil.vexo-soundset", "../../../Evil", {{"Presets/QuintarXR/Bank/x.qxp", kPreset}});
    install({evil});
    qxr_test::writeFile(presetFolder() + "/Bank/x.qxp", "edited");
    stdfs::last_write_time(presetFolder() + "/Bank/x.qxp",
                           stdfs::file_time_type::clock::now() + std::chrono::hours(1));
    nowSeconds += 3600;
    install({evil});
    EXPECT_TRUE(stdfs::exists(data("Soundsets/.. .. .. Evil.json")));
    EXPECT_TRUE(stdfs::exists(
        data("Backups/Y2024M3D5h14m7s9-install-.. .. .. Evil/Presets/QuintarXR/Bank/x.qxp")));
    EXPECT_EQ(outsideDataFolder(), std::vector<std::string>{});
    EXPECT_FALSE(stdfs::exists(root.file("Evil.json")));
    EXPECT_FALSE(stdfs::exists(data("Evil.json")));
}

// A title too long for a folder name still gets its backup folder, named by
// the title's start (never cut inside a character), so that an update
// replaces the edited preset rather than failing it.
// A title that names no file (left empty in the config, or only blanks or
// dots) would leave the soundset without an install record, which every
// install of it reported as an error: the archive's file name names it
// instead, its record among its files.
TEST_F(Install, ASoundsetWithoutAUsableTitleIsNamedByItsArchive)
{
    for (const std::string title : {"", "  ", ".."})
    {
        const std::string name = "Untitled" + std::to_string(title.size()) + ".vexo-soundset";
        const std::string untitled =
            archive(name, title, {{"Presets/QuintarXR/Bank/x.qxp", kPreset}});
        auto context = install({untitled});
        EXPECT_EQ(context->errorCount, 0u) << context->firstError;
        EXPECT_EQ(context->installedTitles, std::vector<std::string>{name});
        EXPECT_NE(qxr_test::readFile(data("Soundsets/" + name + ".json"))
                      .find("\"title\": \"" + name + "\""),
                  std::string::npos)
            << name;
        EXPECT_TRUE(boxTexts().empty()) << boxTexts().front();
        install({untitled});
        EXPECT_EQ(progress->message(), "soundset already installed") << name;
    }
}

TEST_F(Install, ALongTitleStillBacksUpTheEditedPresets)
{
    // The second title's cut falls inside an "\xC3\xA9".
    std::string accented(174, 'A');
    for (int i = 0; i < 50; ++i)
        accented += "\xC3\xA9";
    const std::string cases[] = {std::string(300, 'L'), accented};
    int round = 0;
    for (const std::string& title : cases)
    {
        SCOPED_TRACE(title.substr(0, 1));
        const std::string bank = "Bank" + std::to_string(++round);
        const std::string path = archive("Long" + std::to_string(round) + ".vexo-soundset", title,
                                         {{"Presets/QuintarXR/" + bank + "/x.qxp", kPreset}});
        install({path});
        const std::string installed = presetFolder() + "/" + bank + "/x.qxp";
        qxr_test::writeFile(installed, "edited");
        stdfs::last_write_time(installed,
                               stdfs::file_time_type::clock::now() + std::chrono::hours(1));
        nowSeconds += 3600;
        LogCapture log;
        auto context = install({path});
        EXPECT_EQ(context->errorCount, 0u) << context->firstError;
        EXPECT_TRUE(context->modifiedFilesFound);
        EXPECT_EQ(qxr_test::readFile(installed), kPreset);
        std::vector<std::string> backups;
        for (const std::string& name : qxr_test::folderEntries(data("Backups")))
            if (stdfs::exists(data("Backups/" + name + "/Presets/QuintarXR/" + bank + "/x.qxp")))
                backups.push_back(name);
        ASSERT_EQ(backups.size(), 1u);
        const std::string prefix = "Y2024M3D5h14m7s9-install-" + title.substr(0, 100);
        EXPECT_EQ(backups[0].compare(0, prefix.size(), prefix), 0) << backups[0];
        EXPECT_TRUE(isValidFileName(backups[0])) << backups[0];
    }
}

// An install none of whose files could be written (a full disk) does not
// end saying the soundset was installed; once they fit, it does.
TEST_F(Install, AnInstallThatWroteNoFileDoesNotSayItInstalled)
{
    const std::string alpha = archive(
        "Alpha.vexo-soundset", "Alpha",
        {{"Presets/QuintarXR/Bank/x.qxp", kPreset}, {"Presets/QuintarXR/Bank/y.qxp", kPreset}});
    {
        LogCapture log;
        const qxr_test::FileSizeLimit full(4);
        auto context = install({alpha});
        EXPECT_EQ(context->errorCount, 3u) << "the two presets and the install record";
        EXPECT_EQ(progress->message(), "could not install soundset");
        EXPECT_TRUE(context->newPresetFiles.empty());
    }
    LogCapture log;
    auto context = install({alpha});
    EXPECT_EQ(context->errorCount, 0u) << context->firstError;
    EXPECT_EQ(progress->message(), "soundsets installed");
}

TEST_F(Install, ASingleActionEndsAtOneHundredPercent)
{
    install({archive("One.vexo-soundset", "One", {{"Presets/QuintarXR/Bank/x.qxp", kPreset}})});
    EXPECT_EQ(progress->progress(), 100.0f);
    EXPECT_EQ(progress->done(), 0u);
    EXPECT_EQ(progress->total(), 0u);
}

// The user is told which file stopped the install and why, in a box the
// worker hands to the user-interface thread; the count and the progress
// text say it failed.
TEST_F(Install, BrokenArchivesStopBeforeAnythingIsWrittenAndSayWhy)
{
    const std::string good =
        archive("Good.vexo-soundset", "Good", {{"Presets/QuintarXR/Bank/x.qxp", kPreset}});
    qxr_test::writeBytes(work.file("Broken.vexo-soundset"), "not a zip");
    const std::string whole = qxr_test::fileBytes(good);
    qxr_test::writeBytes(work.file("Cut.vexo-soundset"), whole.substr(0, whole.size() - 30));
    ASSERT_TRUE(
        qxr_test::writeZip(work.file("NoSub.vexo-soundset"),
                           {{"config.json", "{\"type\": \"vexo-soundset\", \"title\": \"N\"}"},
                            {"Presets/QuintarXR/Bank/n.qxp", kPreset}}));
    const struct
    {
        std::vector<std::string> paths;
        std::string message;
        std::string box;
    } cases[] = {
        {{good, work.file("Broken.vexo-soundset")},
         "ERROR: install failed to load archive at path",
         "The soundset archive '" + work.file("Broken.vexo-soundset") +
             "' could not be opened: Not a zip archive."},
        {{good, work.file("Cut.vexo-soundset")},
         "ERROR: install failed to load archive at path",
         "The soundset archive '" + work.file("Cut.vexo-soundset") + "' could not be opened: "},
        {{good, work.file("notes.txt")},
         "ERROR: install failed, archive path '" + work.file("notes.txt") + "' has no reader.",
         "'" + work.file("notes.txt") + "' is no soundset archive."},
        {{good, work.file("NoSub.vexo-soundset")},
         "ERROR: install failed - soundset 'N' hasn't required key 'sub_product'",
         "The soundset install stopped: soundset 'N' hasn't required key 'sub_product'."},
    };
    size_t boxes = 0;
    for (const auto& c : cases)
    {
        LogCapture log;
        auto context = install(c.paths);
        EXPECT_TRUE(log.contains(c.message)) << c.message;
        EXPECT_EQ(completions, 0);
        EXPECT_TRUE(progress->isCancelled());
        EXPECT_EQ(context->state(), ThreadContext::kFinished);
        EXPECT_FALSE(stdfs::exists(presetFolder() + "/Bank/x.qxp"));
        EXPECT_EQ(context->errorCount, 1u) << c.box;
        EXPECT_TRUE(context->firstError.starts_with(c.box)) << context->firstError;
        EXPECT_EQ(progress->message(), "install failed");
        const std::vector<std::string> texts = boxTexts();
        ASSERT_EQ(texts.size(), ++boxes) << c.box;
        EXPECT_EQ(texts.back(), "Could not Install | " + context->firstError);
    }
    EXPECT_GT(boxTexts()[1].size(), ("Could not Install | " + cases[1].box).size())
        << "the reason follows the file's name";
}

TEST_F(Install, ArchivesFromOutsideNeverWriteOutsideTheDataFolder)
{
    const std::string evil =
        archive("Evil.vexo-soundset", "Evil",
                {{"Presets/QuintarXR/../../../../escape.qxp", "x"},
                 {"/tmp/absolute.qxp", "x"},
                 {"Presets/QuintarXR/Bank/link.qxp", "/etc/passwd", false, true},
                 {"Presets/QuintarXR/Bank/ok.qxp", kPreset}});
    LogCapture log;
    install({evil});
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Bank/ok.qxp"), kPreset);
    EXPECT_FALSE(stdfs::exists(presetFolder() + "/Bank/link.qxp"));
    EXPECT_FALSE(stdfs::exists(root.file("escape.qxp")));
    EXPECT_FALSE(stdfs::exists(data("escape.qxp")));
    EXPECT_EQ(outsideDataFolder(), std::vector<std::string>{});
}

TEST_F(Install, RefusedNamesAreCountedAndNeverInstalled)
{
    const std::string dup = archive("Dup.vexo-soundset", "Dup",
                                    {{"Presets/QuintarXR/Bank/x.qxp", kPreset},
                                     {"Presets/QuintarXR/Bank/Q.qxp", "other bytes"},
                                     {"Presets/QuintarXR/Bank/line\nbreak.qxp", kPreset},
                                     {"Presets/QuintarXR/../../escape.qxp", kPreset},
                                     {"__MACOSX/Presets/QuintarXR/Bank/Icon\r", "mac"}});
    ASSERT_TRUE(qxr_test::replaceInFile(dup, "Bank/Q.qxp", "Bank/x.qxp"));
    LogCapture log;
    auto context = install({dup});
    EXPECT_EQ(qxr_test::folderEntries(presetFolder() + "/Bank"), std::vector<std::string>{"x.qxp"});
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Bank/x.qxp"), kPreset);
    EXPECT_EQ(context->errorCount, 3u) << "what the install skips by name counts for nothing";
    EXPECT_EQ(context->firstError, "'Presets/QuintarXR/Bank/x.qxp' in 'Dup.vexo-soundset' was not "
                                   "installed: name listed twice in the archive.");
    EXPECT_TRUE(log.contains("'Presets/QuintarXR/Bank/line\\x0Abreak.qxp' in "
                             "'Dup.vexo-soundset' was not installed: name holds a control "
                             "character."));
    EXPECT_EQ(context->newPresetFiles, std::vector<bfs::path>{presetFolder() + "/Bank/x.qxp"});
}

TEST_F(Install, TheDatabaseLearnsOfNewAndReplacedPresetsOnTheWorker)
{
    auto database = std::make_shared<qxr_test::RecordingDatabase>();
    const std::string alpha = archive("Alpha.vexo-soundset", "Alpha",
                                      {{"Presets/QuintarXR/Bank/x.qxp", kPreset},
                                       {"Presets/QuintarXR/Bank/y.qxp", kPreset},
                                       {"Documentation/a.pdf", "pdf"}});
    install({alpha}, makeDatabaseUpdate(database));
    EXPECT_EQ(database->calls(), std::vector<std::string>{"applyFileChanges"});
    EXPECT_TRUE(database->replaced.empty());
    EXPECT_EQ(database->added, (std::vector<bfs::path>{presetFolder() + "/Bank/x.qxp",
                                                       presetFolder() + "/Bank/y.qxp"}));
    EXPECT_NE(database->applyThread, std::this_thread::get_id());
    const std::vector<std::string> messages = progress->messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "scanning"), messages.end());
    EXPECT_EQ(progress->progress(), 50.0f) << "index 1 of 2";

    install({alpha}, makeDatabaseUpdate(database));
    EXPECT_EQ(database->calls().size(), 1u) << "nothing changed, nothing to tell";

    qxr_test::writeFile(presetFolder() + "/Bank/y.qxp", "edited");
    stdfs::last_write_time(presetFolder() + "/Bank/y.qxp",
                           stdfs::file_time_type::clock::now() + std::chrono::hours(1));
    nowSeconds += 3600;
    install({alpha}, makeDatabaseUpdate(database));
    EXPECT_EQ(database->calls().size(), 2u);
    EXPECT_EQ(database->replaced, std::vector<bfs::path>{presetFolder() + "/Bank/y.qxp"});
    EXPECT_TRUE(database->added.empty());

    install({alpha}, makeDatabaseUpdate(nullptr)); // no database: nothing to do
}

// A real install into the data folder updates a real preset database file
// whose root "\User" is the install's preset folder.
TEST_F(Install, ARealInstallUpdatesARealPresetDatabase)
{
    const std::string file = work.file("QuintarXR_Presets.presetsdb");
    auto database = std::make_shared<AM_Presets::Database>(file);
    database->addRootFolder("\\User", presetFolder());
    database->impl().setScanProcedure([](AM_Presets::Database::Impl&, int32_t, bool, bool, bool)
                                      { return false; });
    database->impl().open(work.file("none.tags"), work.file("none.nksmap"), false, false, false);
    while (database->impl().isScanning())
        std::this_thread::yield();
    auto link = std::make_shared<LinkedPresetDatabase>(database);
    const auto rows = [&file](const std::string& sql)
    {
        std::string out;
        AM_Sqlite::Statement s(AM_Sqlite::openDatabase(file), sql);
        while (s.stepRow())
            out += s.columnText(0) + ";";
        return out;
    };

    link->execute("UPDATE main.globals SET scan=2;");
    link->publishUpdateState(PresetDatabaseLink::kStateInstalling);
    EXPECT_EQ(link->updateState(), PresetDatabaseLink::kStateInstalling);
    EXPECT_EQ(rows("SELECT scan FROM globals;"), "2;");

    const std::string alpha =
        archive("Alpha.vexo-soundset", "Alpha",
                {{"Presets/QuintarXR/Bank/x.qxp", "/*@Meta\nAuthor:\n'me'\n*/\n#AM=QuintarXR\n"},
                 {"Presets/QuintarXR/Bank/y.fxp", "CcnK"},
                 {"Documentation/a.pdf", "pdf"}});
    install({alpha}, makeDatabaseUpdate(link));
    EXPECT_EQ(rows("SELECT name || '|' || format || '|' || path FROM presets ORDER BY name;"),
              "x|1|\\User\\Bank;y|4|\\User\\Bank;")
        << "committed, as another connection reads the file";
    EXPECT_EQ(progress->progress(), 100.0f);
    std::string firstID = rows("SELECT presetID FROM presets WHERE name='x';");
    firstID.pop_back();
    database->impl().setFavouriteMark(std::stoll(firstID), 1);
    database->impl().setPresetField(std::stoll(firstID), 1, "stale");

    qxr_test::writeFile(presetFolder() + "/Bank/x.qxp",
                        "/*@Meta\nAuthor:\n'edited'\n*/\n#AM=QuintarXR\n");
    stdfs::last_write_time(presetFolder() + "/Bank/x.qxp",
                           stdfs::file_time_type::clock::now() + std::chrono::hours(1));
    nowSeconds += 3600;
    install({alpha}, makeDatabaseUpdate(link));
    EXPECT_EQ(rows("SELECT presetID || '|' || author FROM presets WHERE name='x';"),
              firstID + "|me;")
        << "the replaced (edited, backed up) file is read again under its ID";
    EXPECT_EQ(rows("SELECT tagID FROM tagMap WHERE presetID=" + firstID + ";"), "1;")
        << "and keeps its mark";

    // Deleted in the file manager and installed again: still one row, the
    // preset's own, with its mark.
    stdfs::remove(presetFolder() + "/Bank/x.qxp");
    install({alpha}, makeDatabaseUpdate(link));
    EXPECT_EQ(rows("SELECT presetID || '|' || author FROM presets WHERE name='x';"),
              firstID + "|me;");
    EXPECT_EQ(rows("SELECT tagID FROM tagMap WHERE presetID=" + firstID + ";"), "1;");

    link->execute("UPDATE main.globals SET scan=0;");
    link->publishUpdateState(PresetDatabaseLink::kStateReady);
    link->rebuildFolderCache();
    EXPECT_EQ(rows("SELECT dbPath FROM dirCache WHERE level=2;"), "\\User\\Bank;");
    EXPECT_EQ(rows("SELECT scan FROM globals;"), "0;");
}

// A preset name longer than the file system takes (a hundred characters of a
// script written in three bytes each) is told by its own reason, on a first
// install as on one into a bank that exists; the rest is installed, the
// install is not stopped and its record is written.
TEST_F(Install, ANameTooLongForTheFileSystemIsToldAndTheRestInstalled)
{
    std::string longName;
    for (int i = 0; i < 100; ++i)
        longName += "\xE9\x9F\xB3";
    const std::string alpha = archive("Alpha.vexo-soundset", "Alpha",
                                      {{"Presets/QuintarXR/Bank/a.qxp", kPreset},
                                       {"Presets/QuintarXR/Bank/" + longName + ".qxp", kPreset},
                                       {"Presets/QuintarXR/Bank/" + longName + "/", "", true},
                                       {"Presets/QuintarXR/Bank/z.qxp", kPreset}});
    for (const char* round : {"first install", "bank there"})
    {
        SCOPED_TRACE(round);
        stdfs::remove(data("Soundsets/Alpha.json"));
        stdfs::remove(presetFolder() + "/Bank/z.qxp");
        LogCapture log;
        auto context = install({alpha});
        EXPECT_EQ(context->errorCount, 2u) << context->firstError;
        EXPECT_NE(context->firstError.find("File name too long"), std::string::npos)
            << context->firstError;
        EXPECT_FALSE(log.contains("already exists")) << log.text();
        EXPECT_FALSE(context->stopped);
        EXPECT_FALSE(context->modifiedFilesFound);
        EXPECT_EQ(qxr_test::folderEntries(presetFolder() + "/Bank"),
                  (std::vector<std::string>{"a.qxp", "z.qxp"}));
        EXPECT_TRUE(stdfs::exists(data("Soundsets/Alpha.json")));
        EXPECT_TRUE(qxr_test::folderEntries(data("Backups")).empty());
    }
}

// The user's preset folder is a link to a folder on another drive (here a
// memory file system): an edited preset still goes to the backups, which lie
// on the data folder's drive, the update replaces it and the rest of the
// soundset is installed.
TEST_F(Install, AnEditedPresetOnAnotherDriveIsBackedUpAndReplaced)
{
    const qxr_test::OtherDriveFolder elsewhere(dataFolder);
    if (elsewhere.path().empty())
        GTEST_SKIP() << "no second file system at /dev/shm";
    stdfs::create_directories(data("UserPresets"));
    stdfs::create_directory_symlink(elsewhere.path(), presetFolder());
    const std::string alpha = archive(
        "Alpha.vexo-soundset", "Alpha",
        {{"Presets/QuintarXR/Bank/x.qxp", kPreset}, {"Presets/QuintarXR/Bank/y.qxp", kPreset}});
    install({alpha});
    const std::string installed = presetFolder() + "/Bank/x.qxp";
    qxr_test::writeFile(installed, "edited by the user");
    nowSeconds += 3600;
    stdfs::last_write_time(installed, stdfs::file_time_type::clock::now() + std::chrono::hours(1));
    stdfs::remove(presetFolder() + "/Bank/y.qxp");

    LogCapture log;
    auto context = install({alpha});
    EXPECT_EQ(context->errorCount, 0u) << context->firstError;
    EXPECT_FALSE(context->stopped);
    EXPECT_TRUE(context->modifiedFilesFound);
    EXPECT_EQ(qxr_test::readFile(installed), kPreset);
    EXPECT_EQ(qxr_test::readFile(presetFolder() + "/Bank/y.qxp"), kPreset);
    EXPECT_EQ(qxr_test::readFile(
                  data("Backups/Y2024M3D5h14m7s9-install-Alpha/Presets/QuintarXR/Bank/x.qxp")),
              "edited by the user");
    EXPECT_EQ(progress->message(), "soundsets installed");
}

} // namespace
