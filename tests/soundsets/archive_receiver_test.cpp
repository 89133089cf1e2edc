// The archive receiver and the drop target behind a fake view manager: drag
// feedback, drops that start jobs, the install's database bracket and its
// report, the file-dialog install, and jobs that outlive a new drag or the
// editor's close.
#include "soundsets/AM_ArchiveReceiver.h"

#include "ProgramRecorder.h"
#include "RecordingLibrary.h"
#include "ZipFixture.h"
#include "platform/AM_DialogService.h"
#include "platform/AM_KnownFolders.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace AM_FileArchive;
using qxr_test::LogCapture;
using qxr_test::RecordingDatabase;
using qxr_test::RecordingLibrary;
namespace stdfs = std::filesystem;
namespace bfs = boost::filesystem;

namespace
{

// A small preset text used as the content of the archives. Several tests compare the installed
// file with it byte for byte, so an install that altered the text would fail them.
const std::string kPreset = "/*@Meta\nAuthor:\n'me'\nBank:\n'B'\n*/\n#AM=QuintarXR\n#cm=main\n";

// The view manager as the receiver sees it.
class FakeEditor : public AM_ArchiveReceiverHost
{
public:
    // The vendor and product names match those written by soundsetConfig(), which is why archives
    // with the default configuration fit this editor and those naming "Else" do not.
    ProductInfo product() const override { return {"vexo", "QuintarXR", "QuintarXR", 0x10001}; }
    // Handed out on each call, so a test can reset the member to play an editor that has no preset
    // library.
    std::shared_ptr<PresetLibraryLink> presetLibrary() override { return library; }
    void followProgress(const std::shared_ptr<SharedProgress>& progress) override
    {
        // Throwing here makes a start fail after the receiver has already marked the database as
        // installing, which is the case where that mark has to be taken back.
        if (failProgress)
            throw std::runtime_error("no progress display");
        followed.push_back(progress);
    }
    void moduleInstalled(const std::string& name) override { modules.push_back(name); }

    // Declared before the library because members are initialised in this order and the library is
    // built from the database.
    std::shared_ptr<RecordingDatabase> database = std::make_shared<RecordingDatabase>();
    std::shared_ptr<RecordingLibrary> library = std::make_shared<RecordingLibrary>(database);
    std::vector<std::shared_ptr<SharedProgress>> followed;
    std::vector<std::string> modules;
    bool failProgress = false;
};

// Fixture with one editor and one drop target over a private data folder. A test builds archives,
// passes the same drag to dragEntered() and drop(), then calls tickUntilIdle(), which plays the
// editor's timer until the job has ended and been reported.
class Receiver : public qxr_test::SoundsetDataFolder
{
protected:
    std::string archive(const std::string& name, std::vector<qxr_test::ZipItem> entries,
                        const std::string& config = "")
    {
        // The configuration goes in first, ahead of the test's own entries. Without a given text
        // the title is "Alpha" whatever the file is called, so tests that need another title must
        // pass their own configuration.
        entries.insert(
            entries.begin(),
            {"config.json", config.empty() ? qxr_test::soundsetConfig("Alpha") : config});
        std::string path = work.file(name);
        EXPECT_TRUE(qxr_test::writeZip(path, entries));
        return path;
    }

    // Archives and folders travel in separate fields of the drag. With the modifier set, a drop
    // unpacks an archive or packs a folder instead of installing it.
    static ArchiveDrag archives(const std::vector<std::string>& paths, bool modifier = false)
    {
        ArchiveDrag drag;
        drag.archives = std::vector<bfs::path>(paths.begin(), paths.end());
        drag.modifier = modifier;
        return drag;
    }
    static ArchiveDrag folders(const std::vector<std::string>& paths, bool modifier = false)
    {
        ArchiveDrag drag;
        drag.paths = std::vector<bfs::path>(paths.begin(), paths.end());
        drag.modifier = modifier;
        return drag;
    }

    // Ticks the editor until no job is left: waits for the job's next
    // question or its end before each tick instead of spinning.
    void tickUntilIdle()
    {
        while (target.isArchiveInstallRunning())
        {
            // The job is normally reached through the receiver. Once a new drag has replaced the
            // receiver that route is gone, so a test must have stored the job in `held`
            // beforehand; with neither, the loop would tick without waiting.
            if (AM_ArchiveReceiver* receiver = target.receiver();
                receiver && receiver->currentJob())
                receiver->currentJob()->waitForGuiWork();
            else if (held)
                held->waitForGuiWork();
            // The tick runs on the test's thread, which plays the GUI thread: it answers what the
            // job asks and makes the report after the job ends. Waiting without ticking would not
            // get the loop any further.
            target.timerTick();
        }
    }

    // Joins the feedback into one string: the argument replaces the first %1, and the allowed
    // effects follow the slash. "install 'Alpha' / 7" is an offer to install, while a text ending
    // in "/ 0" means the drop is refused.
    std::string response(const ArchiveDrag& drag)
    {
        const ArchiveDropResponse r = target.dropActionText(drag);
        std::string text = r.text;
        if (const size_t at = text.find("%1"); at != std::string::npos)
            text.replace(at, 2, r.argument);
        return text + " / " + std::to_string(r.allowedEffects);
    }

    // Declared before the target, which is constructed with a reference to it. Destruction runs in
    // reverse, so the target is gone before the editor it points to.
    FakeEditor editor;
    AM_ArchiveDropTarget target{editor};
    qxr_test::ProgramRecorder recorder;
    // A second name for the recorder's list and not a copy, so programs started later show up
    // here.
    std::vector<std::vector<std::string>>& programs = recorder.started;
    std::shared_ptr<ThreadContext> held; // a job followed after its receiver went
};

TEST_F(Receiver, FeedbackTellsWhatADropWouldDo)
{
    const std::string alpha = archive("Alpha.vexo-soundset", {});
    // A readable soundset for another product. It has a title, so the refusal can name it, unlike
    // a file that cannot be read at all.
    const std::string other =
        archive("Other.vexo-soundset", {},
                "{\"type\": \"vexo-soundset\", \"title\": \"Other\", \"main_product\": \"Else\", "
                "\"sub_product\": \"Else\"}");
    qxr_test::writeFile(work.file("Beta/config.json"), qxr_test::soundsetConfig("Beta"));
    qxr_test::writeFile(work.file("Plain/readme.txt"), "no soundset");
    // Names that all begin with "./", its config's too.
    qxr_test::writeFile(work.file("Broken.zip"), "no zip");
    // With an empty title the feedback falls back to the file's name without its extension, so the
    // user still sees which archive is meant.
    const std::string untitled =
        archive("Untitled.vexo-soundset", {}, qxr_test::soundsetConfig(""));
    const std::string dotted = work.file("Dotted.vexo-soundset");
    ASSERT_TRUE(qxr_test::writeZip(dotted, {{"./config.json", qxr_test::soundsetConfig("Dotted")},
                                            {"./Presets/QuintarXR/x.qxp", "x"}}));
    LogCapture quiet;
    const struct
    {
        ArchiveDrag drag;
        std::string feedback;
    } cases[] = {
        {archives({alpha}), "install 'Alpha' / 7"},
        {archives({alpha}, true), "unpack 'Alpha' / 7"},
        {folders({work.file("Beta")}), "install 'Beta' / 7"},
        {folders({work.file("Beta")}, true), "pack 'Beta' / 7"},
        {archives({other}), "'Other' not compatible / 0"},
        {archives({dotted}), "install 'Dotted' / 7"},
        {archives({untitled}), "install 'Untitled' / 7"},
        {archives({work.file("Broken.zip")}), "'Broken' not compatible / 0"},
        {archives({alpha, work.file("Broken.zip")}), "'Broken' not compatible / 0"},
        {folders({work.file("Plain")}), "Not Allowed / 0"},
        {ArchiveDrag{}, "Not Allowed / 0"},
    };
    for (const auto& c : cases)
    {
        // Entering comes first because it creates the receiver that answers the feedback question.
        // Each case replaces the one before. In the case with two archives the unreadable one
        // refuses the whole drag and is the one named, even though it comes second.
        target.dragEntered(c.drag);
        EXPECT_EQ(response(c.drag), c.feedback);
    }
    target.dragEntered(archives({other}));
    LogCapture log;
    // The drop makes its own decision and does not rely on the caller having respected the
    // feedback.
    EXPECT_FALSE(target.drop(archives({other})));
    EXPECT_TRUE(log.contains("ERROR: on drop archive rejected."));

    editor.database->state = 3; // a scan runs
    target.dragEntered(archives({alpha}));
    EXPECT_EQ(response(archives({alpha})), "blocked during preset scan / 0");
    EXPECT_FALSE(target.drop(archives({alpha})));
    EXPECT_TRUE(log.contains("ERROR: on drop blocked."));
    // No new drag is entered here, so the library is looked up when the question is asked. Having
    // none counts as blocked, the same as a running scan.
    editor.library.reset();
    EXPECT_EQ(response(archives({alpha})), "blocked during preset scan / 0");
}

TEST_F(Receiver, AnInstallIsBracketedInThePresetDatabase)
{
    const std::string alpha =
        archive("Alpha.vexo-soundset",
                {{"Presets/QuintarXR/Alpha/x.qxp", kPreset}, {"Modules/Osc/", "", true}});
    target.dragEntered(archives({alpha}));
    ASSERT_TRUE(target.drop(archives({alpha})));
    EXPECT_EQ(editor.followed.size(), 1u);
    // The state is set during drop(), before the first tick, so nothing else can start a scan
    // between the drop and the job's first change.
    EXPECT_EQ(editor.database->state, PresetDatabaseLink::kStateInstalling);
    tickUntilIdle();
    EXPECT_EQ(target.receiver(), nullptr) << "released once its job has been reported";
    // The order is the contract. The scan flag and state are set before any file is copied, the
    // file changes are applied next, and the flag is cleared before the caches are rebuilt and
    // listeners told. Listeners therefore meet a database that is ready again. Selecting the new
    // folder comes last, once the library has been rescanned.
    EXPECT_EQ(editor.database->calls(),
              (std::vector<std::string>{
                  "execute UPDATE main.globals SET scan=2;", "state 2", "applyFileChanges",
                  "execute UPDATE main.globals SET scan=0;", "state 6", "rebuildFolderCache",
                  "notifyPresetsChanged", "notifyFoldersChanged", "notifyContentInstalled",
                  "rescanLibrary", "selectUserFolder Alpha"}));
    // The file changes are applied on the job's worker, so a large install does not block the GUI
    // thread.
    EXPECT_NE(editor.database->applyThread, std::this_thread::get_id());
    EXPECT_EQ(editor.database->added,
              std::vector<bfs::path>{data("UserPresets/QuintarXR/Alpha/x.qxp")});
    // An empty module folder in the archive is enough for the module to be reported by its folder
    // name.
    EXPECT_EQ(editor.modules, std::vector<std::string>{"Osc"});
    EXPECT_EQ(editor.followed[0]->message(), "soundsets installed");
    EXPECT_TRUE(dialogs.questions().empty()) << "nothing to report";
}

TEST_F(Receiver, ErrorsAndBackupsAreReported)
{
    // A plain file sits where the install needs a folder, so both presets below "Blocked" fail.
    // The third still installs, which is why the box counts 2 errors and calls them errors during
    // an installation, not a failure to install.
    qxr_test::writeFile(data("UserPresets/QuintarXR/Blocked"), "a file in the way");
    const std::string alpha =
        archive("Alpha.vexo-soundset", {{"Presets/QuintarXR/Blocked/a.qxp", kPreset},
                                        {"Presets/QuintarXR/Blocked/b.qxp", kPreset},
                                        {"Presets/QuintarXR/Alpha/x.qxp", kPreset}});
    LogCapture quiet;
    target.dragEntered(archives({alpha}));
    ASSERT_TRUE(target.drop(archives({alpha})));
    tickUntilIdle();
    ASSERT_EQ(dialogs.questions().size(), 1u);
    const AM_Platform::MessageQuestion box = dialogs.questions()[0].message;
    EXPECT_EQ(box.title, "ERROR During Installation");
    EXPECT_TRUE(box.text.starts_with("2 errors during install, first error: Destination parent "
                                     "directory '"))
        << box.text;

    // The user edits a preset; the next install backs it up and offers to show it.
    const std::string installed = data("UserPresets/QuintarXR/Alpha/x.qxp");
    qxr_test::writeFile(installed, "edited");
    // Two hours ahead puts the change clearly after the install, however coarse the file system's
    // time stamps are.
    stdfs::last_write_time(installed, stdfs::file_time_type::clock::now() + std::chrono::hours(2));
    // With the obstacle gone the second install has no errors, so its single box is about the
    // backup.
    stdfs::remove(data("UserPresets/QuintarXR/Blocked"));
    // The answer is queued before the box appears. The second button is labelled "Show..." but
    // reports the cancel code, so the code that reads the answer must treat cancel as a request to
    // show the folder.
    dialogs.answerButton(AM_Platform::kButtonCancel); // "Show..."
    target.dragEntered(archives({alpha}));
    ASSERT_TRUE(target.drop(archives({alpha})));
    tickUntilIdle();
    // The dialog list grows over the whole test: entry 0 belongs to the first install and entry 1
    // to the second.
    ASSERT_EQ(dialogs.questions().size(), 2u);
    const AM_Platform::MessageQuestion asked = dialogs.questions()[1].message;
    EXPECT_EQ(asked.title, "Installation completed");
    EXPECT_EQ(asked.text, "Some modified files were found and have been backed up.\n");
    EXPECT_EQ(asked.labels, (std::vector<std::string>{"OK", "Show..."}));
    ASSERT_EQ(programs.size(), 1u);
    std::string shown;
    for (const std::string& argument : programs[0])
        shown += argument + " ";
    EXPECT_NE(shown.find("file://" + data("Backups")), std::string::npos) << shown;
}

// An install that stopped after it had backed up an edited preset (the
// backups' drive filled while the next one was copied there from the preset
// folder's drive) says it stopped, then that files were backed up, without
// calling the installation completed.
TEST_F(Receiver, AStoppedInstallThatBackedUpFilesDoesNotSayItCompleted)
{
    const qxr_test::OtherDriveFolder elsewhere(dataFolder);
    if (elsewhere.path().empty())
        GTEST_SKIP() << "no second file system at /dev/shm";
    stdfs::create_directories(data("UserPresets"));
    // The product's preset folder becomes a link to another file system. A backup from there
    // cannot be a rename and has to copy the bytes, which is what lets the size limit below make
    // it fail.
    stdfs::create_directory_symlink(elsewhere.path(), data("UserPresets/QuintarXR"));
    const std::string alpha =
        archive("Alpha.vexo-soundset", {{"Presets/QuintarXR/Alpha/a.qxp", kPreset},
                                        {"Presets/QuintarXR/Alpha/b.qxp", kPreset}});
    LogCapture quiet;
    target.dragEntered(archives({alpha}));
    ASSERT_TRUE(target.drop(archives({alpha})));
    tickUntilIdle();
    // 64 << 10 is 65536 bytes, twice the limit of 32 << 10 = 32768. The other edited file has 6
    // bytes, so its backup succeeds before this one fails.
    const std::string big(64 << 10, 'b');
    for (const auto& [name, text] : {std::pair{"a.qxp", std::string("edited")}, {"b.qxp", big}})
    {
        const std::string file = data(std::string("UserPresets/QuintarXR/Alpha/") + name);
        qxr_test::writeFile(file, text);
        stdfs::last_write_time(file, stdfs::file_time_type::clock::now() + std::chrono::hours(2));
    }
    {
        // The limit has to cover the ticks as well as the drop, because the worker does its
        // copying while they run. It is lifted before the results are read.
        const qxr_test::FileSizeLimit full(32 << 10);
        target.dragEntered(archives({alpha}));
        ASSERT_TRUE(target.drop(archives({alpha})));
        tickUntilIdle();
    }
    // The first install had nothing to report, so both boxes come from the second: the reason for
    // stopping first, then the note about the backups.
    ASSERT_EQ(dialogs.questions().size(), 2u);
    EXPECT_EQ(dialogs.questions()[0].message.title, "Could not Install");
    EXPECT_NE(dialogs.questions()[0].message.text.find("b.qxp' could not be moved to the backups"),
              std::string::npos)
        << dialogs.questions()[0].message.text;
    const AM_Platform::MessageQuestion asked = dialogs.questions()[1].message;
    EXPECT_EQ(asked.title, "Installation stopped");
    EXPECT_EQ(asked.text, "Some modified files were found and have been backed up.\n");
    EXPECT_EQ(asked.labels, (std::vector<std::string>{"OK", "Show..."}));
    // The failed backup must leave the user's edited preset whole. Neither the partial copy nor
    // the archive's version may take its place.
    EXPECT_EQ(qxr_test::readFile(data("UserPresets/QuintarXR/Alpha/b.qxp")), big);
}

// An archive that fitted when it was dragged but cannot be opened when the
// install starts (cut short meanwhile) is reported once, naming the file and
// the reason; the database bracket still ends.
TEST_F(Receiver, AnArchiveThatNoLongerOpensIsReportedInOneBox)
{
    const std::string alpha =
        archive("Alpha.vexo-soundset", {{"Presets/QuintarXR/Alpha/x.qxp", kPreset}});
    LogCapture quiet;
    target.dragEntered(archives({alpha}));
    const std::string bytes = qxr_test::fileBytes(alpha);
    // Cut after dragEntered() has read the configuration and accepted the archive. The drop still
    // starts, and the failure comes up inside the job.
    qxr_test::writeBytes(alpha, bytes.substr(0, bytes.size() / 2));
    ASSERT_TRUE(target.drop(archives({alpha})));
    tickUntilIdle();
    ASSERT_EQ(dialogs.questions().size(), 1u);
    const AM_Platform::MessageQuestion box = dialogs.questions()[0].message;
    EXPECT_EQ(box.title, "Could not Install");
    EXPECT_TRUE(box.text.starts_with("The soundset archive '" + alpha + "' could not be opened: "))
        << box.text;
    EXPECT_EQ(editor.followed[0]->message(), "install failed");
    // A job that installs nothing still has to return the database to ready, or later drops would
    // be refused as blocked.
    EXPECT_EQ(editor.database->state, PresetDatabaseLink::kStateReady);
    EXPECT_FALSE(stdfs::exists(data("UserPresets/QuintarXR/Alpha/x.qxp")));
}

TEST_F(Receiver, ASecondDropWaitsAndANewDragOrphansNothing)
{
    std::promise<void> release;
    // Keeps the job unfinished until the promise is fulfilled, so the checks below run against an
    // install known to be in progress and do not depend on timing.
    editor.database->hold = release.get_future().share();
    const std::string alpha =
        archive("Alpha.vexo-soundset", {{"Presets/QuintarXR/Alpha/x.qxp", kPreset}});
    target.dragEntered(archives({alpha}));
    ASSERT_TRUE(target.drop(archives({alpha})));
    // Taken while the receiver still exists. Further down an empty drag removes it, and
    // tickUntilIdle() then needs this pointer to wait on the job.
    held = target.receiver()->currentJob();
    LogCapture log;
    target.dragEntered(archives({alpha}));
    // A running install gives a plain refusal and not the text about a preset scan, although the
    // database is not ready in either case.
    EXPECT_EQ(response(archives({alpha})), "Not Allowed / 0");
    EXPECT_FALSE(target.drop(archives({alpha})));
    EXPECT_TRUE(log.contains("ERROR: on drop blocked."));
    // Another drag replaced the receiver; the job goes on and is finished.
    target.dragEntered(ArchiveDrag{});
    EXPECT_EQ(target.receiver(), nullptr);
    // The target, not the receiver, keeps track of running jobs. That is why the job survives the
    // new drag and its report is still made.
    EXPECT_TRUE(target.isArchiveInstallRunning());
    // Must come before tickUntilIdle(), which would otherwise wait for a job that cannot end.
    release.set_value();
    tickUntilIdle();
    const std::vector<std::string> calls = editor.database->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "execute UPDATE main.globals SET scan=0;"),
              calls.end());
    EXPECT_EQ(editor.database->state, PresetDatabaseLink::kStateReady);
}

TEST_F(Receiver, ClosingTheEditorAnswersSkipAndFinishesTheJob)
{
    const std::string alpha = archive("Alpha.vexo-soundset", {{"a.txt", "a"}});
    // The folder to unpack into already exists, so the job stops with a question about it. That
    // gives the test a job that is waiting for the GUI at the moment the editor closes.
    stdfs::create_directories(work.file("Alpha"));
    {
        AM_ArchiveDropTarget closing(editor);
        closing.dragEntered(archives({alpha}, true));
        ASSERT_TRUE(closing.drop(archives({alpha}, true)));
        std::shared_ptr<ThreadContext> job = closing.receiver()->currentJob();
        ASSERT_EQ(job->waitForGuiWork(), ThreadContext::kWaiting) << "asks about the folder";
        // Closing answers the open question with skip and waits for the worker. When the call
        // returns the job is finished and has no thread left that could reach the destroyed
        // editor.
        closing.editorClosing();
        EXPECT_EQ(job->state(), ThreadContext::kFinished);
        EXPECT_FALSE(job->hasWorker());
    }
    EXPECT_TRUE(dialogs.questions().empty()) << "no dialog once the editor is gone";
    EXPECT_FALSE(stdfs::exists(work.file("Alpha/a.txt"))) << "skipped";
    EXPECT_TRUE(stdfs::exists(work.file("Alpha")));

    // An install closed mid-run still ends its database bracket, without dialogs.
    std::promise<void> release;
    // A fresh promise for the second half, so this install too is still running when its target is
    // destroyed.
    editor.database->hold = release.get_future().share();
    const std::string beta =
        archive("Beta.vexo-soundset", {{"Presets/QuintarXR/Beta/x.qxp", kPreset}},
                qxr_test::soundsetConfig("Beta"));
    auto closing = std::make_unique<AM_ArchiveDropTarget>(editor);
    closing->dragEntered(archives({beta}));
    ASSERT_TRUE(closing->drop(archives({beta})));
    // The hold has to be released from another thread: the destructor below blocks this one until
    // the worker ends, so a release placed after it would never be reached.
    std::thread releaser([&release] { release.set_value(); });
    closing.reset(); // joins the worker here, never on the worker itself
    releaser.join();
    // Checked after both joins, so no other thread can still be changing the state.
    EXPECT_EQ(editor.database->state, PresetDatabaseLink::kStateReady);
    EXPECT_TRUE(editor.modules.empty());
}

// The drag check of a folder reads its configuration, not every file in it:
// a walk would be seen in the log by the entries it leaves out.
TEST_F(Receiver, AFolderDragReadsOnlyTheConfiguration)
{
    qxr_test::writeFile(work.file("Beta/config.json"), qxr_test::soundsetConfig("Beta"));
    // A name with a line break and a link are two things the folder reader leaves out with a log
    // line. They act as tripwires: had the drag listed the folder, the log would show it.
    qxr_test::writeFile(work.file("Beta/Documentation/line\nbreak.txt"), "text");
    stdfs::create_symlink(work.file("Beta/config.json"), work.file("Beta/Documentation/link.txt"));
    LogCapture log;
    // Installing and packing are separate paths through the drag check, and both must do without
    // the walk.
    for (const bool modifier : {false, true})
    {
        target.dragEntered(folders({work.file("Beta")}, modifier));
        EXPECT_EQ(response(folders({work.file("Beta")}, modifier)),
                  modifier ? "pack 'Beta' / 7" : "install 'Beta' / 7");
    }
    EXPECT_FALSE(log.contains("is left out")) << log.text();
}

TEST_F(Receiver, UnpackAndPackDropsStartTheirJobs)
{
    const std::string alpha =
        archive("Alpha.beta.zip", {{"Presets/", "", true},
                                   {"Presets/QuintarXR/", "", true},
                                   {"Presets/QuintarXR/Alpha/", "", true},
                                   {"Presets/QuintarXR/Alpha/x.qxp", kPreset}});
    target.dragEntered(archives({alpha}, true));
    ASSERT_TRUE(target.drop(archives({alpha}, true)));
    tickUntilIdle();
    // "Alpha.beta.zip" unpacks into "Alpha" beside the archive, not into "Alpha.beta".
    EXPECT_EQ(qxr_test::readFile(work.file("Alpha/Presets/QuintarXR/Alpha/x.qxp")), kPreset);

    // Packs the folder that was just unpacked. It holds the configuration from the archive, so the
    // pack check finds a complete soundset, and the new archive and its log are written next to
    // the folder.
    target.dragEntered(folders({work.file("Alpha")}, true));
    EXPECT_EQ(response(folders({work.file("Alpha")}, true)), "pack 'Alpha' / 7");
    ASSERT_TRUE(target.drop(folders({work.file("Alpha")}, true)));
    tickUntilIdle();
    EXPECT_FALSE(qxr_test::zipNames(work.file("Alpha.vexo-soundset")).empty());
    EXPECT_TRUE(qxr_test::readFile(work.file("Alpha.vexo-soundset-log.txt"))
                    .starts_with("verify for path " + work.file("Alpha") + " passed."));

    LogCapture log;
    // With the modifier set and no folders there is nothing to pack. The drop has to report that
    // and return without starting a job.
    target.dragEntered(folders({}, true));
    EXPECT_FALSE(target.drop(folders({}, true)));
    EXPECT_TRUE(log.contains("ERROR[pack]: folder list empty."));
    EXPECT_FALSE(target.isArchiveInstallRunning());
}

// A dropped archive whose install cannot start (no progress display, or the
// database cannot be written, as on a full disk) leaves the database idle
// and says so in a box, as the file dialog's pick does.
TEST_F(Receiver, AFailedStartLeavesTheDatabaseIdleAndSaysSo)
{
    const std::string alpha = archive("Alpha.vexo-soundset", {});
    editor.failProgress = true;
    LogCapture log;
    target.dragEntered(archives({alpha}));
    EXPECT_FALSE(target.drop(archives({alpha})));
    EXPECT_TRUE(log.contains("ERROR: on drop failed - no progress display"));
    // The bracket is opened and closed again with nothing between: no file changes, no rescans and
    // no notifications for an install that did not begin.
    EXPECT_EQ(editor.database->calls(),
              (std::vector<std::string>{"execute UPDATE main.globals SET scan=2;", "state 2",
                                        "execute UPDATE main.globals SET scan=0;", "state 6"}));
    EXPECT_FALSE(target.isArchiveInstallRunning());

    editor.failProgress = false;
    // Now the first statement of the bracket fails. The drag is still accepted because the failed
    // attempt before it put the database back to ready.
    editor.database->failStatements = true;
    target.dragEntered(archives({alpha}));
    EXPECT_FALSE(target.drop(archives({alpha})));
    EXPECT_TRUE(log.contains("ERROR: on drop failed - database is locked"));
    EXPECT_FALSE(target.isArchiveInstallRunning());
    ASSERT_EQ(dialogs.questions().size(), 2u) << "one box for each drop";
    for (const auto& question : dialogs.questions())
    {
        EXPECT_EQ(question.message.title, "Could not Install");
        // A drop names the soundset by title, "Alpha", whereas the file dialog's messages use the
        // full file name.
        EXPECT_EQ(question.message.text, "Soundarchive 'Alpha' could not be installed");
        EXPECT_EQ(question.message.icon, AM_Platform::MessageIcon::Error);
    }
}

TEST_F(Receiver, ADatabaseErrorInTheReportIsLoggedAndTheRestRuns)
{
    const std::string alpha =
        archive("Alpha.vexo-soundset", {{"Presets/QuintarXR/Alpha/x.qxp", kPreset}});
    target.dragEntered(archives({alpha}));
    ASSERT_TRUE(target.drop(archives({alpha})));
    // Switched on after the drop, so the statement that set the scan flag has already succeeded
    // and the one that clears it is the one to fail.
    editor.database->failStatements = true;
    LogCapture log;
    tickUntilIdle();
    EXPECT_TRUE(log.contains("ERROR: install report: the scan flag failed - database is locked"));
    const std::vector<std::string> calls = editor.database->calls();
    // The last step of the report still runs, so a failed statement costs that one step and not
    // the folder selection that follows.
    EXPECT_EQ(calls.back(), "selectUserFolder Alpha");
}

TEST_F(Receiver, TheFileDialogInstallsAnArchiveThatFits)
{
    const std::string other =
        archive("Other.vexo-soundset", {},
                "{\"type\": \"vexo-soundset\", \"title\": \"Other\", \"main_product\": \"Else\", "
                "\"sub_product\": \"Else\"}");
    const std::string alpha =
        archive("Alpha.vexo-soundset", {{"Presets/QuintarXR/Alpha/x.qxp", kPreset}});
    LogCapture quiet;
    // An empty answer is a cancelled dialog. It has to end quietly: one question asked, no message
    // box and no receiver left behind.
    dialogs.answerPick(std::nullopt);
    AM_ArchiveReceiver::installFromFileDialog(target);
    ASSERT_EQ(dialogs.questions().size(), 1u);
    const AM_Platform::PickQuestion pick = dialogs.questions()[0].pick;
    EXPECT_EQ(pick.title, "Select vexo Soundset");
    EXPECT_EQ(pick.filterName, "vexo Soundset");
    EXPECT_EQ(pick.filterPattern, "*.vexo-soundset");
    EXPECT_EQ(pick.startFolder, *AM_Platform::knownFolder(AM_Platform::KnownFolder::Downloads));
    EXPECT_EQ(target.receiver(), nullptr);

    dialogs.answerPick(other);
    AM_ArchiveReceiver::installFromFileDialog(target);
    // Three in total: the cancelled pick, this pick and the refusal box. A refused archive also
    // leaves no receiver.
    ASSERT_EQ(dialogs.questions().size(), 3u);
    const AM_Platform::MessageQuestion refused = dialogs.questions()[2].message;
    EXPECT_EQ(refused.title, "Could not Install");
    EXPECT_EQ(refused.text, "Soundarchive 'Other.vexo-soundset' not compatible");
    EXPECT_EQ(refused.icon, AM_Platform::MessageIcon::Error);
    EXPECT_EQ(target.receiver(), nullptr);

    dialogs.answerPick(alpha);
    // No drag is entered before this call; the dialog route creates its own receiver on the
    // target, which the ticks then serve as they do a drop.
    AM_ArchiveReceiver::installFromFileDialog(target);
    tickUntilIdle();
    EXPECT_EQ(qxr_test::readFile(data("UserPresets/QuintarXR/Alpha/x.qxp")), kPreset);
}

// A pick that cannot start its install (the preset library is scanning, or
// the worker does not start) is answered with a box, and installs nothing.
TEST_F(Receiver, AFileDialogPickThatCannotStartSaysWhy)
{
    const std::string alpha =
        archive("Alpha.vexo-soundset", {{"Presets/QuintarXR/Alpha/x.qxp", kPreset}});
    struct Case
    {
        bool scanning;
        bool failProgress;
        const char* text;
    };
    for (const Case& c :
         {Case{true, false, "Soundarchive 'Alpha.vexo-soundset' blocked during preset scan"},
          Case{false, true, "Soundarchive 'Alpha.vexo-soundset' could not be installed"}})
    {
        SCOPED_TRACE(c.text);
        // Set anew in each round. In the second case the database must be ready, or the scan would
        // block the pick before the failing progress display is reached.
        editor.database->state = c.scanning ? 1u : PresetDatabaseLink::kStateReady;
        editor.failProgress = c.failProgress;
        dialogs.answerPick(alpha);
        LogCapture quiet;
        const size_t before = dialogs.questions().size();
        AM_ArchiveReceiver::installFromFileDialog(target);
        // Returns at once if no job was started. If one had been, it would run to its end here and
        // the file check below would find what it installed.
        tickUntilIdle();
        // Counted from `before` because the list keeps the boxes of the previous round.
        ASSERT_EQ(dialogs.questions().size(), before + 2) << "the pick and one box";
        const AM_Platform::MessageQuestion box = dialogs.questions().back().message;
        EXPECT_EQ(box.title, "Could not Install");
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.icon, AM_Platform::MessageIcon::Error);
        EXPECT_FALSE(stdfs::exists(data("UserPresets/QuintarXR/Alpha/x.qxp")));
    }
}

TEST_F(Receiver, PastedArchivesInstallLikeDroppedOnes)
{
    const std::string alpha =
        archive("Alpha.vexo-soundset", {{"Presets/QuintarXR/Alpha/x.qxp", kPreset}});
    // Pasting has no drag phase, so the call must do the checks of dragEntered() and the start of
    // drop() in one step.
    ASSERT_TRUE(target.paste(archives({alpha})));
    tickUntilIdle();
    EXPECT_EQ(qxr_test::readFile(data("UserPresets/QuintarXR/Alpha/x.qxp")), kPreset);
}

} // namespace
