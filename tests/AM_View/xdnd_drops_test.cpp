// Drag and drop between the product's editor window and another X11 client
// under Xvfb, both speaking XDND: a preset file and a soundset archive
// dropped on the editor (the drawing view manager over the product's
// engine, with the "Presets" list and the product's preset database in a
// private data folder), and a preset dragged out of the editor, by real
// pointer input, to the other client's window.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_ViewArchives.h"
#include "AM_View/AM_WindowsWindow.h"
#include "AM_View/EditorRig.h"
#include "AM_View/XvfbServer.h"
#include "platform/AM_X11Window.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/ModulePresetList.h"
#include "soundsets/ZipFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with it.
#include "AM_View/XdndPeer.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <future>
#include <poll.h>
#include <thread>

namespace
{

using qxr_test::LogCapture;
using qxr_test::XdndPeer;

const std::string kPreset = "/*@Meta\nAuthor:\n'me'\nBank:\n'B'\n*/\n#AM=QuintarXR\n#cm=main\n";

// The uri-list of one plain path, as a file manager writes it.
std::string uriOf(const std::string& path)
{
    return "file://" + path + "\r\n";
}

// Takes dropped presets and notes them.
class Tray : public AM_ViewControl, public AM_DragDrop::Receiver
{
public:
    Tray(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
        setEditMode(false);
    }
    const char* getTypeName() const override { return "Tray"; }
    AM_DragDrop::ReceiverResponse getDropAction(AM_DragDrop::Session& session) override
    {
        AM_DragDrop::ReceiverResponse response;
        response.message = "Copy here";
        AM_DragDrop::Session::chooseDropEffect(response, session, wanted, false);
        return response;
    }
    bool performDrop(AM_DragDrop::Session& session) override
    {
        for (const AM_Clipboard::Item& item : session.getCore().contents.items)
            dropped.emplace_back(item.type, item.getPaths());
        dropModifiers = session.getCore().modifiers;
        return true;
    }
    void dragEntered(AM_DragDrop::Session&) override
    {
        ++entered;
        invalidate();
    }
    void dragLeft(AM_DragDrop::Session&) override
    {
        ++left;
        invalidate();
    }
    // Lit while a drag hovers over it, as the browser's folders frame
    // themselves.
    void draw(AM_Context* context) override
    {
        context->setColour(entered > left ? kLit : kDark);
        context->fillRect(bounds);
    }
    static constexpr uint32_t kLit = 0xC02020FFu;
    static constexpr uint32_t kDark = 0x202020FFu;
    std::vector<std::pair<AM_Clipboard::Type, AM_Clipboard::Paths>> dropped;
    uint32_t dropModifiers = 0;
    int entered = 0;
    int left = 0;
    uint32_t wanted = AM_DragDrop::Effect::kCopy;
};

// A row of presets that a press starts dragging, as the browser's lists do.
class Shelf : public AM_ViewControl, public AM_Clipboard::Initiator
{
public:
    Shelf(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
        setEditMode(false);
    }
    const char* getTypeName() const override { return "Shelf"; }
    bool mouseDown(const AM_Point&, uint32_t) override
    {
        static_cast<AM_AGG_ViewMan*>(getViewMan())->beginClipboardDrag(this);
        return true;
    }
    void collectItems(AM_Clipboard::Clipboard& contents) override
    {
        AM_Clipboard::Item item;
        item.category = AM_Clipboard::kCategoryFiles;
        item.type = AM_Clipboard::Type::LibraryPresets;
        item.content = AM_Clipboard::Paths{preset};
        contents.items.push_back(std::move(item));
    }
    uint32_t allowedEffects() override { return 55; }
    void itemsMoved(const AM_Clipboard::Paths& paths, bool droppedHere) override
    {
        moved.emplace_back(paths, droppedHere);
    }
    std::string preset;
    std::vector<std::pair<AM_Clipboard::Paths, bool>> moved;
};

class XdndDrops : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        if (!server.running())
            return;
        openAs<AM_AGG_ViewMan, AM_Base_View_Interface>();
        viewMan().countEditorInRecord();
        editor().setUpTopControl({0, 0, 600, 400});
        AM_ViewControl* root = editor().getRootView();
        root->setStateFlags(root->getStateFlags() & ~AM_ControlState::kEditMode);
        editor().getEditRoot()->setStateFlags(0);
        editor().getEditRoot()->showForLayer(true, kAllLayers, false);
        tray = new Tray(&editor(), {110, 200, 100, 100});
        shelf = new Shelf(&editor(), {300, 200, 100, 60});
        for (AM_ViewControl* control :
             {static_cast<AM_ViewControl*>(tray), static_cast<AM_ViewControl*>(shelf)})
        {
            editor().getRootView()->addChild(control, kAllLayers, false);
            control->showForLayer(true, kAllLayers, false);
        }
        editor().setWindowRect({0, 0, 600, 400});
        // The library finds the data folder through the skin's Scripts folder.
        viewMan().ensureFolder("Scripts", (dataFolder + "/Scripts").c_str(),
                               AM_ViewMan::kScriptsFolder);
        presets = provider().createPresetList(ModulePresetList::kLibraryModule, 0, 64);
        ASSERT_NE(presets, nullptr);
        ASSERT_NE(presets->getDatabase(), nullptr);
        settle();
        std::string error;
        host = AM_Platform::X11ChildWindow::create(server.display(), 0, 600, 400, error, "host");
        ASSERT_TRUE(host) << error;
        window = std::make_unique<AM_WindowsWindow>(600, 400, host->windowId(), &editor(),
                                                    server.display());
        ASSERT_TRUE(window->isOpen());
        window->getWindow()->sync();
        window->runLoopStep();
    }
    void TearDown() override
    {
        window.reset();
        host.reset();
        EditorRig::TearDown();
    }
    AM_AGG_ViewMan& editor() { return static_cast<AM_AGG_ViewMan&>(viewMan()); }
    AM_Presets::Database::Impl& database() { return presets->getDatabase()->impl(); }
    void settle()
    {
        while (database().isScanning())
            std::this_thread::yield();
        database().timerCallback();
    }
    // Runs the editor's window (and alsoRead, another window of the
    // process, whose connection the host's loop reads too) until done() or
    // the limit.
    void runWindowUntil(const std::function<bool()>& done, std::chrono::seconds limit,
                        AM_Platform::X11ChildWindow* alsoRead = nullptr)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline)
        {
            pollfd wait{window->connectionFd(), POLLIN, 0};
            ::poll(&wait, 1, 20);
            window->runLoopStep();
            if (alsoRead)
                alsoRead->processEvents();
        }
    }
    // Runs the editor's window until the other client is done with it.
    template <typename T>
    T pumpUntil(std::future<T>& outcome)
    {
        runWindowUntil(
            [&] { return outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            std::chrono::seconds(20));
        return outcome.get();
    }
    // Real pointer input through XTEST: a press at one root point, moves,
    // and the release at the last one.
    void dragWithPointer(std::initializer_list<std::pair<int, int>> points)
    {
        Display* driver = XOpenDisplay(server.display());
        ASSERT_NE(driver, nullptr);
        bool first = true;
        for (const auto& [x, y] : points)
        {
            XTestFakeMotionEvent(driver, 0, x, y, CurrentTime);
            if (first)
                XTestFakeButtonEvent(driver, 1, True, CurrentTime);
            first = false;
        }
        XTestFakeButtonEvent(driver, 1, False, CurrentTime);
        XSync(driver, False);
        XCloseDisplay(driver);
    }

    qxr_test::Xvfb server{"1280x720x24"};
    qxr_test::TempDir work;
    std::unique_ptr<AM_Platform::X11ChildWindow> host;
    std::unique_ptr<AM_WindowsWindow> window;
    Tray* tray = nullptr;
    Shelf* shelf = nullptr;
    ModulePresetList* presets = nullptr;
};

TEST_F(XdndDrops, APresetFileDroppedByAnotherClientReachesTheReceiverUnderIt)
{
    NEED_XVFB(server);
    const std::string preset = work.file("Dropped.qxp");
    ASSERT_TRUE(qxr_test::writeFile(preset, kPreset));
    XdndPeer peer(server.display());
    std::future<XdndPeer::Outcome> dropping = peer.drop(150, 250, uriOf(preset));
    const XdndPeer::Outcome outcome = pumpUntil(dropping);
    EXPECT_EQ(outcome.target, window->windowId()) << "the editor's window takes drops";
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.statusAction, "XdndActionCopy");
    EXPECT_GE(outcome.dataRequests, 1);
    EXPECT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.finishedAccepted);
    EXPECT_EQ(outcome.performedAction, "XdndActionCopy");
    ASSERT_EQ(tray->dropped.size(), 1u);
    EXPECT_EQ(tray->dropped[0].first, AM_Clipboard::Type::LibraryPresets);
    EXPECT_EQ(tray->dropped[0].second, (AM_Clipboard::Paths{preset}));

    // Where no control takes it, the drop is refused and nothing is done.
    XdndPeer elsewhere(server.display());
    std::future<XdndPeer::Outcome> refused = elsewhere.drop(450, 320, uriOf(preset));
    const XdndPeer::Outcome no = pumpUntil(refused);
    EXPECT_TRUE(no.statusSeen);
    EXPECT_FALSE(no.accepted);
    EXPECT_EQ(tray->dropped.size(), 1u);
}

// A source that goes in the middle of its drag (it crashed, or its window
// closed) sends no leave: the editor ends the drag itself when the source's
// window is destroyed, so the receiver under the pointer lets go of it.
TEST_F(XdndDrops, ADragWhoseSourceVanishesEndsInTheEditor)
{
    NEED_XVFB(server);
    const std::string preset = work.file("Gone.qxp");
    ASSERT_TRUE(qxr_test::writeFile(preset, kPreset));
    XdndPeer peer(server.display());
    std::future<XdndPeer::Outcome> dropping =
        peer.drop(150, 250, uriOf(preset), "XdndActionCopy", true);
    const XdndPeer::Outcome outcome = pumpUntil(dropping);
    ASSERT_TRUE(outcome.accepted) << "the drag was over the tray";
    EXPECT_EQ(tray->entered, 1);
    runWindowUntil([&] { return tray->left > 0; }, std::chrono::seconds(5));
    EXPECT_EQ(tray->left, 1);
    EXPECT_EQ(editor().getDragCore().state, AM_DragDrop::SessionCore::kNoDrag);
    EXPECT_TRUE(tray->dropped.empty());
}

// A drop of a whole library (thousands of presets) comes as a uri-list too
// long for one property: the source hands it over in pieces, and every
// file arrives.
TEST_F(XdndDrops, ALongListOfFilesInPiecesArrivesWhole)
{
    NEED_XVFB(server);
    std::string list;
    AM_Clipboard::Paths expected;
    for (int i = 0; list.size() < 300000; ++i)
    {
        const std::string path =
            work.file("Imported Library Lead Sound Number " + std::to_string(i) + " \xC3\xA4.qxp");
        ASSERT_TRUE(qxr_test::writeFile(path, kPreset));
        expected.emplace_back(path);
        list += AM_Platform::uriListFromPaths({path});
    }
    XdndPeer peer(server.display());
    std::future<XdndPeer::Outcome> dropping = peer.drop(150, 250, list);
    const XdndPeer::Outcome outcome = pumpUntil(dropping);
    EXPECT_TRUE(outcome.finishedAccepted);
    ASSERT_EQ(tray->dropped.size(), 1u);
    EXPECT_EQ(tray->dropped[0].second.size(), expected.size());
    EXPECT_TRUE(tray->dropped[0].second == expected);
}

TEST_F(XdndDrops, AMoveIsAnsweredOnlyWhenTheSourceAskedForOneAndTheDropMovesTheFiles)
{
    NEED_XVFB(server);
    const std::string preset = work.file("Loaded.qxp");
    ASSERT_TRUE(qxr_test::writeFile(preset, kPreset));
    // Effect 1 is a drop that only reads the file (as loading a preset or
    // unpacking an archive does): a file manager told of a move would delete
    // the file, also when the user held Shift to ask for one.
    // A receiver that moves files takes a copy or a move, as asked.
    constexpr uint32_t kMoves = AM_DragDrop::Effect::kCopy | AM_DragDrop::Effect::kMove;
    struct Case
    {
        uint32_t wanted;
        const char* asked;
        const char* answered;
    };
    for (const Case& c : {Case{AM_DragDrop::Effect::kAny, "XdndActionCopy", "XdndActionCopy"},
                          Case{AM_DragDrop::Effect::kAny, "XdndActionMove", "XdndActionCopy"},
                          Case{kMoves, "XdndActionCopy", "XdndActionCopy"},
                          Case{kMoves, "XdndActionMove", "XdndActionMove"}})
    {
        tray->wanted = c.wanted;
        XdndPeer peer(server.display());
        std::future<XdndPeer::Outcome> dropping = peer.drop(150, 250, uriOf(preset), c.asked);
        const XdndPeer::Outcome outcome = pumpUntil(dropping);
        EXPECT_EQ(outcome.statusAction, c.answered) << c.wanted << " " << c.asked;
        EXPECT_EQ(outcome.performedAction, c.answered) << c.wanted << " " << c.asked;
    }
    EXPECT_EQ(tray->dropped.size(), 4u);
}

// A source may drop without waiting for the answer to its last position:
// where the editor answered "Not Allowed" nothing is dropped, as when the
// drag had left.
TEST_F(XdndDrops, AHastyDropWhereTheEditorRefusedItDoesNothing)
{
    NEED_XVFB(server);
    const std::string preset = work.file("Refused.qxp");
    ASSERT_TRUE(qxr_test::writeFile(preset, kPreset));
    tray->wanted = AM_DragDrop::Effect::kNone;
    XdndPeer peer(server.display());
    std::future<XdndPeer::Outcome> dropping =
        peer.drop(150, 250, uriOf(preset), "XdndActionCopy", false, true);
    const XdndPeer::Outcome outcome = pumpUntil(dropping);
    EXPECT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.finishedAccepted);
    EXPECT_TRUE(tray->dropped.empty());
    EXPECT_EQ(tray->left, 1);
    EXPECT_EQ(editor().getDragCore().state, AM_DragDrop::SessionCore::kNoDrag);

    // Where the editor takes it, the same hasty drop arrives.
    tray->wanted = AM_DragDrop::Effect::kCopy;
    XdndPeer again(server.display());
    std::future<XdndPeer::Outcome> taken =
        again.drop(150, 250, uriOf(preset), "XdndActionCopy", false, true);
    EXPECT_TRUE(pumpUntil(taken).finishedAccepted);
    ASSERT_EQ(tray->dropped.size(), 1u);
    EXPECT_EQ(tray->dropped[0].second, (AM_Clipboard::Paths{preset}));
}

TEST_F(XdndDrops, ASoundsetArchiveDroppedByAnotherClientIsInstalledIntoTheLibrary)
{
    NEED_XVFB(server);
    const std::string path = work.file("Gamma.vexo-soundset");
    ASSERT_TRUE(qxr_test::writeZip(path, {{"config.json", qxr_test::soundsetConfig("Gamma")},
                                          {"Presets/QuintarXR/Gamma/g.qxp", kPreset}}));
    LogCapture quiet;
    XdndPeer peer(server.display());
    std::future<XdndPeer::Outcome> dropping = peer.drop(150, 250, uriOf(path));
    const XdndPeer::Outcome outcome = pumpUntil(dropping);
    EXPECT_TRUE(outcome.accepted) << "the archive receiver takes it, over the tray too";
    EXPECT_TRUE(outcome.finishedAccepted);
    EXPECT_TRUE(tray->dropped.empty());
    while (editor().isArchiveInstallRunning())
    {
        AM_ArchiveReceiver* receiver = editor().getArchives().getTarget().receiver();
        if (receiver && receiver->currentJob())
            receiver->currentJob()->waitForGuiWork();
        editor().timer();
    }
    settle();
    EXPECT_EQ(qxr_test::readFile(dataFolder + "/UserPresets/QuintarXR/Gamma/g.qxp"), kPreset);
    EXPECT_EQ(
        database().queryCountWithParams("SELECT COUNT(*) FROM main.presets WHERE name=?1", {"g"}),
        1);
}

TEST_F(XdndDrops, APresetDraggedOutOfTheEditorArrivesAsAUriListAndAMoveIsReported)
{
    NEED_XVFB(server);
    shelf->preset = work.file("Shelved Lead.qxp");
    ASSERT_TRUE(qxr_test::writeFile(shelf->preset, kPreset));
    struct Case
    {
        const char* action;
        bool moved;
        int pressX; // two presses at one point would be a double click
    };
    for (const Case& c : {Case{"XdndActionCopy", false, 320}, Case{"XdndActionMove", true, 340}})
    {
        XdndPeer peer(server.display());
        std::future<XdndPeer::Outcome> taking = peer.takeDrops(800, 100, 200, 200, c.action);
        dragWithPointer({{c.pressX, 220}, {700, 200}, {850, 150}});
        const XdndPeer::Outcome outcome = pumpUntil(taking);
        EXPECT_EQ(outcome.askedType, "text/uri-list") << c.action;
        EXPECT_EQ(outcome.uriList, "file://" + work.path() + "/Shelved%20Lead.qxp\r\n");
        EXPECT_TRUE(outcome.finished);
        EXPECT_EQ(shelf->moved.size(), c.moved ? 1u : 0u) << c.action;
        if (c.moved && !shelf->moved.empty())
        {
            EXPECT_EQ(shelf->moved[0].first, (AM_Clipboard::Paths{shelf->preset}));
            EXPECT_FALSE(shelf->moved[0].second) << "it landed outside the editor";
        }
        EXPECT_FALSE(editor().isTracking()) << "the drag took the release";
        EXPECT_FALSE(window->isCapturing());
    }
}

// Notes the drags that another window of this process takes.
class Recorder : public AM_Platform::DropTargetHandler
{
public:
    void DragEnter(AM_Platform::DragData* data, uint32_t, int32_t, int32_t,
                   uint32_t& effect) override
    {
        files = data ? data->files : std::vector<std::string>();
        effect = AM_Platform::DropEffect::kCopy;
    }
    void DragOver(uint32_t, int32_t, int32_t, uint32_t& effect) override
    {
        effect = AM_Platform::DropEffect::kCopy;
    }
    void DragLeave() override {}
    void Drop(AM_Platform::DragData*, uint32_t, int32_t, int32_t, uint32_t& effect) override
    {
        ++drops;
        ticksAtDrop = ticks;
        effect = AM_Platform::DropEffect::kCopy;
    }
    std::vector<std::string> files;
    int drops = 0;
    int ticks = 0; // the window's drawing ticks
    int ticksAtDrop = 0;
};

// A second editor window of the process, its drops going to the recorder,
// at (800, 100) on the screen, away from the first; null if it cannot open.
std::unique_ptr<AM_Platform::X11ChildWindow> otherWindow(const char* display, Recorder& recorder)
{
    std::string error;
    auto other = AM_Platform::X11ChildWindow::create(display, 0, 200, 200, error, "other");
    Display* mover = other ? XOpenDisplay(display) : nullptr;
    if (!mover)
        return nullptr;
    other->setDropTarget(&recorder);
    XMoveWindow(mover, static_cast<Window>(other->windowId()), 800, 100);
    XSync(mover, False);
    XCloseDisplay(mover);
    other->processEvents();
    return other;
}

// Two editors of one host share its one thread: a preset dragged from one
// to the other's window arrives there, although the second window's
// connection is not read while the drag runs.
TEST_F(XdndDrops, APresetDraggedToAnotherWindowOfTheProcessArrives)
{
    NEED_XVFB(server);
    shelf->preset = work.file("Shared Lead.qxp");
    ASSERT_TRUE(qxr_test::writeFile(shelf->preset, kPreset));
    Recorder recorder;
    const auto other = otherWindow(server.display(), recorder);
    ASSERT_TRUE(other);

    dragWithPointer({{320, 220}, {700, 200}, {850, 150}});
    runWindowUntil([&] { return recorder.drops > 0; }, std::chrono::seconds(10), other.get());
    EXPECT_EQ(recorder.drops, 1);
    EXPECT_EQ(recorder.files, (std::vector<std::string>{shelf->preset}));
    EXPECT_FALSE(editor().isTracking()) << "the drag took the release";
    other->setDropTarget(nullptr);
}

// The other editor under a drag from this one draws its drop feedback
// while the pointer is held over it: its drawing timer ticks during the
// drag, though the host's run loop that reads it otherwise waits.
TEST_F(XdndDrops, AnotherWindowOfTheProcessUnderTheDragKeepsTicking)
{
    NEED_XVFB(server);
    shelf->preset = work.file("Ticking Lead.qxp");
    ASSERT_TRUE(qxr_test::writeFile(shelf->preset, kPreset));
    Recorder recorder;
    const auto other = otherWindow(server.display(), recorder);
    ASSERT_TRUE(other);
    other->setDragTickHandler([&recorder] { ++recorder.ticks; });
    Display* driver = XOpenDisplay(server.display());
    ASSERT_NE(driver, nullptr);
    XTestFakeMotionEvent(driver, 0, 330, 230, CurrentTime);
    XTestFakeButtonEvent(driver, 1, True, CurrentTime);
    XSync(driver, False);
    for (int i = 0; i < 10; ++i)
        window->runLoopStep();
    std::this_thread::sleep_for(std::chrono::nanoseconds(AM_AGG_ViewMan::kDragDelayNs) +
                                std::chrono::milliseconds(50));
    for (const auto& [x, y] : {std::pair{700, 200}, std::pair{850, 150}})
        XTestFakeMotionEvent(driver, 0, x, y, CurrentTime);
    XSync(driver, False);
    // The release comes once the pointer has been held there a while.
    std::thread releasing(
        [display = std::string(server.display())]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            Display* d = XOpenDisplay(display.c_str());
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
            XSync(d, False);
            XCloseDisplay(d);
        });
    runWindowUntil([&] { return recorder.drops > 0; }, std::chrono::seconds(10));
    releasing.join();
    XCloseDisplay(driver);
    EXPECT_EQ(recorder.drops, 1);
    EXPECT_GE(recorder.ticksAtDrop, 4) << "400 ms of 25 ms ticks, before the drop";
    other->setDropTarget(nullptr);
}

// A drag inside the editor with Control held (a copy, to the preset lists)
// is dropped with Control, also when Control is let go just after the
// button: the drop takes the keys of the release, not those of the moment
// the drop is handled.
// A drag inside the editor runs in the window's drag loop until the
// release: what the receivers under the pointer draw meanwhile (a folder's
// frame, the drop hint) shows while the pointer is held there.
TEST_F(XdndDrops, TheReceiverUnderADragIsDrawnWhileTheDragRuns)
{
    NEED_XVFB(server);
    shelf->preset = work.file("Hovered Lead.qxp");
    ASSERT_TRUE(qxr_test::writeFile(shelf->preset, kPreset));
    const std::string display = server.display();
    // The other thread plays the pointer and looks at the screen with the
    // button still held over the tray.
    std::future<unsigned long> seen = std::async(
        std::launch::async,
        [display]
        {
            Display* driver = XOpenDisplay(display.c_str());
            XTestFakeMotionEvent(driver, 0, 330, 230, CurrentTime);
            XTestFakeButtonEvent(driver, 1, True, CurrentTime);
            XSync(driver, False);
            std::this_thread::sleep_for(std::chrono::nanoseconds(AM_AGG_ViewMan::kDragDelayNs) +
                                        std::chrono::milliseconds(100));
            for (const auto& [x, y] : {std::pair{300, 240}, std::pair{200, 250},
                                       std::pair{150, 250}, std::pair{152, 252}})
            {
                XTestFakeMotionEvent(driver, 0, x, y, CurrentTime);
                XSync(driver, False);
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            XImage* image =
                XGetImage(driver, DefaultRootWindow(driver), 180, 280, 1, 1, AllPlanes, ZPixmap);
            const unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0xDEADBEEF;
            if (image)
                XDestroyImage(image);
            XTestFakeButtonEvent(driver, 1, False, CurrentTime);
            XSync(driver, False);
            XCloseDisplay(driver);
            return pixel;
        });
    const unsigned long hovered = pumpUntil(seen);
    EXPECT_EQ(hovered, Tray::kLit >> 8) << "the tray under the held drag";
    EXPECT_GE(tray->entered, 1);
    runWindowUntil([&] { return !tray->dropped.empty(); }, std::chrono::seconds(10));
    EXPECT_EQ(tray->dropped.size(), 1u);
}

TEST_F(XdndDrops, TheKeysHeldAtTheReleaseAreTheDropsAlsoWhenLetGoJustAfter)
{
    NEED_XVFB(server);
    shelf->preset = work.file("Copied Lead.qxp");
    ASSERT_TRUE(qxr_test::writeFile(shelf->preset, kPreset));
    Display* driver = XOpenDisplay(server.display());
    ASSERT_NE(driver, nullptr);
    const KeyCode control = XKeysymToKeycode(driver, XK_Control_L);
    XTestFakeKeyEvent(driver, control, True, CurrentTime);
    XTestFakeMotionEvent(driver, 0, 330, 230, CurrentTime);
    XTestFakeButtonEvent(driver, 1, True, CurrentTime);
    XSync(driver, False);
    // The press is taken, and the drag starts once the pointer has been
    // held long enough; the release and Control's come before the editor
    // handles any of the moves.
    for (int i = 0; i < 10; ++i)
        window->runLoopStep();
    std::this_thread::sleep_for(std::chrono::nanoseconds(AM_AGG_ViewMan::kDragDelayNs) +
                                std::chrono::milliseconds(50));
    for (const auto& [x, y] : {std::pair{300, 240}, std::pair{200, 250}, std::pair{150, 250}})
        XTestFakeMotionEvent(driver, 0, x, y, CurrentTime);
    XTestFakeButtonEvent(driver, 1, False, CurrentTime);
    XTestFakeKeyEvent(driver, control, False, CurrentTime);
    XSync(driver, False);
    XCloseDisplay(driver);
    runWindowUntil([&] { return !tray->dropped.empty(); }, std::chrono::seconds(10));
    ASSERT_EQ(tray->dropped.size(), 1u);
    EXPECT_EQ(tray->dropped[0].second, (AM_Clipboard::Paths{shelf->preset}));
    EXPECT_EQ(tray->dropModifiers & AM_DragDrop::Modifier::kControl,
              AM_DragDrop::Modifier::kControl);
}

} // namespace
