// Soundset archives and preset files brought to the product's editor: the
// drawing view manager over the product's engine, its own drop target and
// archive receiver, the "Presets" list with the product's preset database in
// a private data folder, the status display showing the drag's feedback, the
// web button's "Install Soundset..." with a scripted file dialog, and the
// view manager's question to the control under a point.
#include "AM_Files/AM_DropTarget.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_PopupMenu.h"
#include "AM_View/AM_ViewArchives.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/AM_View_InfoDisplay.h"
#include "AM_View/Controls/ControlsRig.h"
#include "platform/AM_DialogService.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/ModulePresetList.h"
#include "soundsets/ZipFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace
{

namespace effect = AM_Platform::DropEffect;
using qxr_test::LogCapture;

// The same text goes into the archives and into the loose files, and the install tests compare the
// installed file with it as a whole, so a changed or cut copy fails them.
const std::string kPreset = "/*@Meta\nAuthor:\n'me'\nBank:\n'B'\n*/\n#AM=QuintarXR\n#cm=main\n";

// A control that takes dropped presets and notes what it was given.
class PresetTray : public AM_ViewControl, public AM_DragDrop::Receiver
{
public:
    // The tray is set up with no graphics, and edit mode is switched off as for the controls the
    // other tests add.
    PresetTray(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
        setEditMode(false);
    }
    const char* getTypeName() const override { return "PresetTray"; }
    void dragEntered(AM_DragDrop::Session&) override { calls.push_back("entered"); }
    // The insert replaces %1 in the message, so a drag over the tray makes the status display read
    // "Copy to Tray".
    AM_DragDrop::ReceiverResponse getDropAction(AM_DragDrop::Session& session) override
    {
        AM_DragDrop::ReceiverResponse response;
        response.message = "Copy to %1";
        response.insert = "Tray";
        AM_DragDrop::Session::chooseDropEffect(response, session, AM_DragDrop::Effect::kCopy,
                                               false);
        return response;
    }
    void dragLeft(AM_DragDrop::Session&) override { calls.push_back("left"); }
    bool performDrop(AM_DragDrop::Session& session) override
    {
        calls.push_back("drop");
        // One entry is noted per clipboard item, not per file: two files dropped together as one
        // item give one entry with two paths.
        for (const AM_Clipboard::Item& item : session.getCore().contents.items)
            dropped.emplace_back(item.type, item.getPaths());
        return true;
    }
    std::vector<std::string> calls;
    std::vector<std::pair<AM_Clipboard::Type, AM_Clipboard::Paths>> dropped;
};

// Puts a status display and a tray side by side in a real editor, with the preset library on top.
// The rectangles are position and size, so the display covers x 110 to 310, y 60 to 100 and the
// tray x 110 to 210, y 200 to 300. The points the tests drop on depend on these numbers.
class SoundsetDrops : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        AM_View_Controls::install();
        EditorRig::SetUp();
        AM_Platform::setDialogService(&dialogs);
        openAs<AM_AGG_ViewMan, AM_Base_View_Interface>();
        viewMan().countEditorInRecord();
        viewMan().setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        window = std::make_unique<AM_Platform::HeadlessEditorWindow>(600, 400);
        editor().windowAttached(window.get());
        pane = &rootPane(); // (100, 50) to (500, 350)
        info = new AM_View_InfoDisplay(&viewMan(), {110, 60, 200, 40});
        pane->addChild(info, kAllLayers, false);
        tray = new PresetTray(&viewMan(), {110, 200, 100, 100});
        pane->addChild(tray, kAllLayers, false);
        // The library finds the data folder through the skin's Scripts folder.
        viewMan().ensureFolder("Scripts", (dataFolder + "/Scripts").c_str(),
                               AM_ViewMan::kScriptsFolder);
        presets = provider().createPresetList(ModulePresetList::kLibraryModule, 0, 64);
        ASSERT_NE(presets, nullptr);
        ASSERT_NE(presets->getDatabase(), nullptr);
        // A scan that creating the list may have started is finished here, so each test begins
        // with a settled database and its counts come from its own installs.
        settle();
    }
    void TearDown() override
    {
        // The order matters: the editor was given a plain pointer to the window, so the editors go
        // first. The dialog service is a member of this fixture and is unregistered before it is
        // destroyed.
        editors.clear();
        window.reset();
        AM_Platform::setDialogService(nullptr);
        EditorRig::TearDown();
    }
    // The cast holds because SetUp opens the editor as an AM_AGG_ViewMan.
    AM_AGG_ViewMan& editor() { return static_cast<AM_AGG_ViewMan&>(viewMan()); }
    AM_DragDrop::CDropTarget& target() { return *editor().getDropTarget(); }
    AM_Presets::Database::Impl& database() { return presets->getDatabase()->impl(); }

    std::string archive(const std::string& title)
    {
        // The title serves as file name, as title in the config and as preset folder. "Alpha"
        // gives Alpha.vexo-soundset, whose preset is expected later under
        // UserPresets/QuintarXR/Alpha/x.qxp.
        std::string path = work.file(title + ".vexo-soundset");
        EXPECT_TRUE(qxr_test::writeZip(path, {{"config.json", qxr_test::soundsetConfig(title)},
                                              {"Presets/QuintarXR/" + title + "/x.qxp", kPreset}}));
        return path;
    }
    // The database's scan (if any) ends and is published.
    void settle()
    {
        while (database().isScanning())
            std::this_thread::yield();
        // The callback is made by hand, after the scan has ended, so that the results are
        // published before the caller queries the database.
        database().timerCallback();
    }
    // Ticks the editor until its soundset job has been reported, then lets
    // the rescan it started end.
    void tickUntilInstalled()
    {
        // There is no time limit: the loop ends only when the editor stops reporting a running
        // install, which takes its timer calls as well as the job's own work.
        while (editor().isArchiveInstallRunning())
        {
            // Receiver and job are looked up again on each pass and may be null, since the editor
            // releases the receiver once the install is reported.
            AM_ArchiveReceiver* receiver = editor().getArchives().getTarget().receiver();
            if (receiver && receiver->currentJob())
                receiver->currentJob()->waitForGuiWork();
            editor().timer();
        }
        settle();
    }
    // Drags the files over the window from (x, y) and drops them there;
    // answers the effect of the drop.
    uint32_t dropAt(const std::vector<std::string>& files, int32_t x, int32_t y, uint32_t keys = 0)
    {
        AM_Platform::DragData data;
        data.files = files;
        // Goes in as the effects the drag's source allows and comes back as the one chosen: over
        // the tray, copy and move together become copy alone, and a refusal gives none. The same
        // variable runs through all three calls, so each starts from what the one before left in
        // it.
        uint32_t answer = effect::kCopy | effect::kMove;
        target().DragEnter(&data, keys, x, y, answer);
        target().DragOver(keys, x, y, answer);
        // Read between DragOver and Drop, because the display's hint is empty again once the drag
        // is over.
        hintDuringDrag = info->getDropHint();
        overEffect = answer;
        target().Drop(&data, keys, x, y, answer);
        return answer;
    }
    int32_t presetsNamed(const std::string& name)
    {
        // The name is bound as a parameter. An installed x.qxp is found as "x", without its
        // extension.
        return database().queryCountWithParams("SELECT COUNT(*) FROM main.presets WHERE name=?1",
                                               {name});
    }

    qxr_test::FontsFolder fonts;
    qxr_test::TempDir work;
    AM_Platform::ScriptedDialogService dialogs;
    std::unique_ptr<AM_Platform::HeadlessEditorWindow> window;
    qxr_test::TestPane* pane = nullptr;
    AM_View_InfoDisplay* info = nullptr;
    PresetTray* tray = nullptr;
    ModulePresetList* presets = nullptr;
    // Holds the hint of the latest dropAt only; each call overwrites it.
    std::string hintDuringDrag;
    uint32_t overEffect = 0;
};

TEST_F(SoundsetDrops, ADroppedArchiveIsInstalledAndItsPresetsJoinTheLibrary)
{
    const std::string alpha = archive("Alpha");
    LogCapture quiet;
    // Over the tray too: an archive goes to the editor's own receiver.
    EXPECT_EQ(dropAt({alpha}, 150, 250), effect::kCopy);
    EXPECT_EQ(hintDuringDrag, "install 'Alpha'");
    EXPECT_TRUE(info->getDropHint().empty()) << "the drag is over";
    // Not even "entered" was noted, although the pointer was over the tray for the whole drag.
    EXPECT_TRUE(tray->calls.empty());
    // The drop only starts the job and returns, so the installed file and the database are checked
    // after the ticking below.
    EXPECT_TRUE(editor().isArchiveInstallRunning());
    tickUntilInstalled();
    EXPECT_EQ(qxr_test::readFile(dataFolder + "/UserPresets/QuintarXR/Alpha/x.qxp"), kPreset);
    EXPECT_EQ(presetsNamed("x"), 1) << "the library's database holds the installed preset";
    EXPECT_EQ(editor().getDropReceiver(), nullptr) << "released once the install was reported";
    EXPECT_EQ(database().state(), AM_Presets::Ready);
}

TEST_F(SoundsetDrops, AnArchiveOfAnotherProductIsRefusedAndInstallsNothing)
{
    // A well-formed archive whose config names another product, so the refusal comes from the
    // product and not from a damaged file. It is built here because the fixture's helper writes
    // archives for this product.
    const std::string path = work.file("Other.vexo-soundset");
    ASSERT_TRUE(qxr_test::writeZip(
        path, {{"config.json", "{\"type\": \"vexo-soundset\", \"title\": \"Other\", "
                               "\"main_product\": \"Else\", \"sub_product\": \"Else\"}"},
               {"Presets/Else/x.qxp", kPreset}}));
    LogCapture log;
    EXPECT_EQ(dropAt({path}, 150, 80), effect::kNone);
    EXPECT_EQ(hintDuringDrag, "'Other' not compatible");
    EXPECT_TRUE(log.contains("ERROR: on drop archive rejected."));
    EXPECT_FALSE(editor().isArchiveInstallRunning());
}

TEST_F(SoundsetDrops, PresetFilesGoToTheReceiverUnderThePointerAsOneGroup)
{
    const std::string a = work.file("a.qxp");
    const std::string b = work.file("b.qxp");
    ASSERT_TRUE(qxr_test::writeFile(a, kPreset));
    ASSERT_TRUE(qxr_test::writeFile(b, kPreset));
    EXPECT_EQ(dropAt({a, b}, 150, 250), effect::kCopy);
    EXPECT_EQ(hintDuringDrag, "Copy to Tray");
    // The receiver hears "left" after the drop as well, so code that cleans up on leaving also
    // runs when a drop succeeded.
    EXPECT_EQ(tray->calls, (std::vector<std::string>{"entered", "drop", "left"}));
    ASSERT_EQ(tray->dropped.size(), 1u);
    EXPECT_EQ(tray->dropped[0].first, AM_Clipboard::Type::LibraryPresets);
    EXPECT_EQ(tray->dropped[0].second, (AM_Clipboard::Paths{a, b}));
    EXPECT_EQ(editor().getDragCore().response.number, 0u) << "the core was reset after the drop";
    EXPECT_FALSE(editor().isTracking());

    // Outside every receiver a drop is not allowed and does nothing.
    tray->calls.clear();
    // This point is still inside the root pane, which ends at (500, 350), but to the right of the
    // tray, which ends at x 210.
    EXPECT_EQ(dropAt({a}, 450, 300), effect::kNone);
    EXPECT_EQ(hintDuringDrag, "Not Allowed");
    EXPECT_EQ(std::count(tray->calls.begin(), tray->calls.end(), "drop"), 0);
}

TEST_F(SoundsetDrops, NothingIsDroppedBehindAnOpenTextInputDialog)
{
    const std::string a = work.file("a.qxp");
    ASSERT_TRUE(qxr_test::writeFile(a, kPreset));
    const std::string alpha = archive("Alpha");
    char name[64] = "untitled";
    // The dialog covers the editor and takes its clicks: a drop on the
    // controls under it would load or copy presets behind the user's back.
    editor().beginTextInput(tray, sizeof name, name, nullptr, false);
    ASSERT_TRUE(editor().areEventsBlocked());
    LogCapture quiet;
    // Both routes are tried at a point over the tray: the preset file would go to the tray, the
    // archive to the editor's own receiver. The open dialog has to stop each of them.
    for (const std::string& file : {a, alpha})
    {
        EXPECT_EQ(dropAt({file}, 150, 250), effect::kNone) << file;
        EXPECT_EQ(hintDuringDrag, "Not Allowed") << file;
    }
    EXPECT_EQ(std::count(tray->calls.begin(), tray->calls.end(), "drop"), 0);
    EXPECT_FALSE(editor().isArchiveInstallRunning());

    // Once the dialog is closed, the same drop reaches the tray.
    editor().abortTextInput(true);
    ASSERT_FALSE(editor().areEventsBlocked());
    EXPECT_EQ(dropAt({a}, 150, 250), effect::kCopy);
    // The count goes from 0 to 1 with the same file and point, which shows that the dialog alone
    // held the drop back.
    EXPECT_EQ(std::count(tray->calls.begin(), tray->calls.end(), "drop"), 1);
}

TEST_F(SoundsetDrops, TheWebButtonsInstallEntryInstallsThePickedArchive)
{
    // The user opens the web button's menu and chooses the entry.
    struct Chooser : AM_PopupMenuPresenter
    {
        // Stands in for the user: answers the command of the enabled entry with exactly this text,
        // or 0 if there is none. In that case no file is asked for and the check on the dialog's
        // questions fails.
        int32_t choose(const std::vector<AM_PopupMenuItem>& items, const AM_Point&) override
        {
            for (const AM_PopupMenuItem& item : items)
                if (item.text == "Install Soundset..." && !item.disabled)
                    return item.command;
            return 0;
        }
    } chooser;
    editor().setMenuPresenter(&chooser);
    const std::string beta = archive("Beta");
    auto* button = new AM_View_Button(&viewMan(), {300, 60, 26, 12});
    pane->addChild(button, kAllLayers, false);
    button->setEditMode(false);
    button->setProperty("ActionID", 1, "5F776562");
    // The answer must be in place before the click, because the menu, the file dialog and the
    // start of the install all run inside mouseDown.
    dialogs.answerPick(beta);
    LogCapture quiet;
    button->mouseDown({301, 61}, 0);
    ASSERT_FALSE(dialogs.questions().empty()) << "the entry asked for a file";
    EXPECT_EQ(dialogs.questions()[0].pick.title, "Select vexo Soundset");
    EXPECT_TRUE(editor().isArchiveInstallRunning());
    tickUntilInstalled();
    EXPECT_EQ(qxr_test::readFile(dataFolder + "/UserPresets/QuintarXR/Beta/x.qxp"), kPreset);
    EXPECT_EQ(presetsNamed("x"), 1);
    EXPECT_FALSE(editor().isArchiveInstallRunning());
}

TEST_F(SoundsetDrops, ThePointQueryAsksTheControlUnderThePointUnlessEventsAreBlocked)
{
    struct Picky : PresetTray
    {
        using PresetTray::PresetTray;
        // Answers false, unlike the default of the tray, so a false result at this control's point
        // shows that its answer was passed on. Point and modifiers are noted to check that they
        // arrive unchanged.
        bool pointQuery(const AM_Point& point, uint32_t modifiers) override
        {
            asked.emplace_back(point, modifiers);
            return false;
        }
        std::vector<std::pair<AM_Point, uint32_t>> asked;
    };
    auto* picky = new Picky(&viewMan(), {350, 200, 50, 50});
    pane->addChild(picky, kAllLayers, false);
    EXPECT_FALSE(viewMan().queryControlAtPoint({360, 210}, 4));
    ASSERT_EQ(picky->asked.size(), 1u);
    EXPECT_EQ(picky->asked[0].first, (AM_Point{360, 210}));
    EXPECT_EQ(picky->asked[0].second, 4u);
    EXPECT_TRUE(viewMan().queryControlAtPoint({150, 250}, 0)) << "the tray answers the default";
    EXPECT_TRUE(viewMan().queryControlAtPoint({590, 390}, 0)) << "no control there";
    viewMan().setEventsBlocked(true);
    // Picky would answer false as well, so this result alone proves little. The count below, still
    // 1, shows that the control was not asked while events were blocked.
    EXPECT_FALSE(viewMan().queryControlAtPoint({360, 210}, 0));
    EXPECT_EQ(picky->asked.size(), 1u);
}

} // namespace
