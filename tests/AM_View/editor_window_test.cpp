// The editor's child window under Xvfb: the class named once per process,
// the key table, keys without a code, presses declined or captured, and
// the editor driven by real X events (a press reaching a control, typed
// text in the in-place field, an exposure redrawn in full) with its pixels
// read back; the popup menus and the text their entries show; the
// CLIPBOARD selection between two clients; the test server keeping its
// state from one client to the next.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_WindowsWindow.h"
#include "AM_View/AM_X11PopupMenu.h"
#include "AM_View/PopupPlayer.h"
#include "AM_View/TickRig.h"
#include "AM_View/XvfbServer.h"
#include "platform/AM_X11Window.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"
#include "support/X11PointerEvent.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, Status) would clash with it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <poll.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using AM_Platform::WindowEvent;
using qxr_test::onScreen;
using qxr_test::placeOf;
using qxr_test::PopupPlayer;
using qxr_test::rowY;
using qxr_test::Xvfb;

// Notes what the window tells the editor; presses are taken as told.
class RecordingClient : public AM_Platform::WindowClient
{
public:
    void windowAttached(AM_Platform::EditorWindow* window) override { attached = window; }
    bool windowMouseDown(int x, int y, uint32_t modifiers) override
    {
        downs.push_back({x, y, modifiers});
        return takesPresses;
    }
    void windowMouseUp(int, int) override { ++ups; }
    bool windowMouseMove(int, int, bool) override { return false; }
    void windowWheel(int, int, uint32_t, int step) override { wheel.push_back(step); }
    bool windowKey(int32_t code, uint32_t modifiers) override
    {
        keys.emplace_back(code, modifiers);
        return true;
    }
    bool windowTakesText() override { return false; }
    void windowText(const std::string&) override {}
    void windowExposed() override { ++exposures; }
    void windowFocusIn() override {}
    void windowFocusOut() override {}
    void windowTick() override { ++ticks; }

    struct Down
    {
        int x, y;
        uint32_t modifiers;
    };
    AM_Platform::EditorWindow* attached = nullptr;
    bool takesPresses = true;
    std::vector<Down> downs;
    int ups = 0;
    std::vector<int> wheel;
    std::vector<std::pair<int32_t, uint32_t>> keys;
    int exposures = 0;
    int ticks = 0;
};

// The test's server does not reset when its last client leaves: while an X
// server resets, a connection opened in that moment fails, and under a
// loaded machine a test that closes one window and opens the next met that
// now and then ("cannot open the display"). A reset would also drop a
// property of the root window that the client before set.
TEST(XvfbServer, KeepsItsStateWhenItsLastClientLeaves)
{
    Xvfb server;
    NEED_XVFB(server);
    Display* first = XOpenDisplay(server.display());
    ASSERT_NE(first, nullptr);
    const Atom property = XInternAtom(first, "QXR_TEST_MARK", False);
    const unsigned char mark[] = "kept";
    XChangeProperty(first, DefaultRootWindow(first), property, XA_STRING, 8, PropModeReplace, mark,
                    4);
    XCloseDisplay(first);

    Display* second = XOpenDisplay(server.display());
    ASSERT_NE(second, nullptr);
    const Atom again = XInternAtom(second, "QXR_TEST_MARK", True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    const bool read = again != 0 && XGetWindowProperty(second, DefaultRootWindow(second), again, 0,
                                                       16, False, XA_STRING, &type, &format, &count,
                                                       &after, &value) == Success;
    EXPECT_TRUE(read && value && count == 4) << "the server reset after its only client left";
    if (value)
        XFree(value);
    XCloseDisplay(second);
}

TEST(EditorWindowClass, IsNamedOnceWhileAnyWindowLives)
{
    Xvfb server;
    NEED_XVFB(server);
    ASSERT_EQ(AM_WindowsWindow::windowCount(), 0);
    const int before = AM_WindowsWindow::classRegistrations();
    RecordingClient client;
    auto first = std::make_unique<AM_WindowsWindow>(100, 80, 0, &client, server.display());
    ASSERT_TRUE(first->isOpen()) << first->getError();
    EXPECT_EQ(client.attached, first->getWindow());
    auto second = std::make_unique<AM_WindowsWindow>(100, 80, 0, &client, server.display());
    EXPECT_EQ(AM_WindowsWindow::classRegistrations(), before + 1);
    first.reset();
    auto third = std::make_unique<AM_WindowsWindow>(100, 80, 0, &client, server.display());
    EXPECT_EQ(AM_WindowsWindow::classRegistrations(), before + 1) << "the second still lives";
    EXPECT_EQ(AM_WindowsWindow::windowCount(), 2);

    Display* reader = XOpenDisplay(server.display());
    ASSERT_NE(reader, nullptr);
    XClassHint hint{};
    ASSERT_NE(XGetClassHint(reader, third->windowId(), &hint), 0);
    EXPECT_STREQ(hint.res_class, "com.vexo.QuintarXR.vst.window");
    EXPECT_EQ(AM_WindowsWindow::className(), "com.vexo.QuintarXR.vst.window");
    XFree(hint.res_name);
    XFree(hint.res_class);
    XCloseDisplay(reader);

    second.reset();
    third.reset();
    EXPECT_EQ(client.attached, nullptr) << "the window is taken back";
    auto again = std::make_unique<AM_WindowsWindow>(100, 80, 0, &client, server.display());
    EXPECT_EQ(AM_WindowsWindow::classRegistrations(), before + 2);
}

TEST(EditorWindowClass, TheViewManagerMayGoBeforeItsWindowAndTheWindowBeforeItsViewManager)
{
    Xvfb server;
    NEED_XVFB(server);
    for (bool viewManagerFirst : {true, false})
    {
        auto viewMan = std::make_unique<AM_AGG_ViewMan>(nullptr);
        viewMan->setUpTopControl({0, 0, 100, 80});
        auto window =
            std::make_unique<AM_WindowsWindow>(100, 80, 0, viewMan.get(), server.display());
        ASSERT_TRUE(window->isOpen());
        EXPECT_EQ(viewMan->getWindow(), window->getWindow());
        if (viewManagerFirst)
        {
            viewMan.reset();
        }
        else
        {
            window.reset();
            EXPECT_EQ(viewMan->getWindow(), nullptr);
            viewMan->windowExposed(); // nothing to present into
        }
        if (window)
        {
            WindowEvent press;
            press.kind = WindowEvent::kButtonPress;
            press.button = Button1;
            EXPECT_EQ(window->handleEvent(press), 0u) << "nobody to tell";
            window->runLoopStep();
        }
    }
}

TEST(EditorWindowKeys, KeySymbolsBecomeProgramCodes)
{
    struct Case
    {
        unsigned long keySym;
        int32_t code;
    };
    for (const Case& c :
         {Case{XK_a, 'A'},       Case{XK_z, 'Z'},       Case{XK_Q, 'Q'},       Case{XK_0, '0'},
          Case{XK_9, '9'},       Case{XK_F1, 'g'},      Case{XK_F2, 'c'},      Case{XK_F3, 's'},
          Case{XK_F4, 'i'},      Case{XK_F5, 'h'},      Case{XK_Left, 28},     Case{XK_Up, 30},
          Case{XK_Right, 29},    Case{XK_Down, 31},     Case{XK_Escape, 27},   Case{XK_Return, 13},
          Case{XK_KP_Enter, 13}, Case{XK_BackSpace, 8}, Case{XK_Delete, 8},    Case{XK_Tab, 0},
          Case{XK_F6, 0},        Case{XK_space, 0},     Case{XK_adiaeresis, 0}})
        EXPECT_EQ(AM_WindowsWindow::charcodeFromKeySym(c.keySym), c.code) << c.keySym;
    EXPECT_EQ(AM_WindowsWindow::modifierBits(ShiftMask | ControlMask | Mod1Mask), 13u);
    EXPECT_EQ(AM_WindowsWindow::modifierBits(Mod4Mask), 2u);
    EXPECT_EQ(AM_WindowsWindow::modifierBits(Button3Mask), 2u);
}

TEST(EditorWindowEvents, AKeyWithoutCodeIsLeftToTheHostAndADeclinedPressDoesNotCapture)
{
    Xvfb server;
    NEED_XVFB(server);
    RecordingClient client;
    AM_WindowsWindow window(100, 80, 0, &client, server.display());
    ASSERT_TRUE(window.isOpen());
    WindowEvent key;
    key.kind = WindowEvent::kKeyPress;
    key.keySym = XK_F7;
    EXPECT_EQ(window.handleEvent(key), AM_WindowsWindow::kKeyNotHandled);
    EXPECT_TRUE(client.keys.empty());
    key.keySym = XK_b;
    key.state = ShiftMask;
    EXPECT_EQ(window.handleEvent(key), 0u);
    EXPECT_EQ(client.keys.back(), (std::pair<int32_t, uint32_t>{'B', 0}));
    // Alt goes with the key (Alt+U is undo); Shift and Control do not.
    key.keySym = XK_u;
    key.state = Mod1Mask | ShiftMask | ControlMask;
    EXPECT_EQ(window.handleEvent(key), 0u);
    EXPECT_EQ(client.keys.back(), (std::pair<int32_t, uint32_t>{'U', 8}));

    // A typed value's decimal point and signs, the keypad's digits and a
    // character that needs Shift reach the editor as the characters typed.
    struct Typed
    {
        unsigned long keySym;
        unsigned state;
        const char* text;
        int32_t code;
    };
    for (const Typed& t : {Typed{XK_period, 0, ".", '.'}, Typed{XK_KP_Decimal, 0, ".", '.'},
                           Typed{XK_minus, 0, "-", '-'}, Typed{XK_KP_Subtract, 0, "-", '-'},
                           Typed{XK_equal, ShiftMask, "+", '+'}, Typed{XK_KP_Add, 0, "+", '+'},
                           Typed{XK_comma, 0, ",", ','}, Typed{XK_KP_7, 0, "7", '7'},
                           Typed{XK_ampersand, ShiftMask, "1", '1'}, Typed{XK_b, 0, "b", 'B'}})
    {
        key.keySym = t.keySym;
        key.state = t.state;
        key.text = t.text;
        EXPECT_EQ(window.handleEvent(key), 0u) << t.text;
        EXPECT_EQ(client.keys.back(), (std::pair<int32_t, uint32_t>{t.code, 0})) << t.text;
    }
    key.keySym = XK_space;
    key.text = " ";
    EXPECT_EQ(window.handleEvent(key), AM_WindowsWindow::kKeyNotHandled) << "the host's";

    WindowEvent press;
    press.kind = WindowEvent::kButtonPress;
    press.button = Button1;
    press.x = 10;
    press.y = 20;
    client.takesPresses = false;
    window.handleEvent(press);
    EXPECT_FALSE(window.isCapturing());
    client.takesPresses = true;
    press.button = Button3;
    window.handleEvent(press);
    EXPECT_TRUE(window.isCapturing());
    EXPECT_EQ(client.downs.back().modifiers, 2u) << "the right button is the secondary one";
    WindowEvent release = press;
    release.kind = WindowEvent::kButtonRelease;
    const int ticks = client.ticks;
    window.handleEvent(release);
    EXPECT_FALSE(window.isCapturing());
    EXPECT_EQ(client.ticks, ticks + 1) << "a release ticks at once";
    press.button = 4;
    window.handleEvent(press);
    press.button = 5;
    window.handleEvent(press);
    EXPECT_EQ(client.wheel, (std::vector<int>{1, -1}));
}

// A host closes the editor while a drag holds the button: the release never
// reaches that window, and the first press of the next window (the editor
// opened again, or another instance's) still reaches its editor.
TEST(EditorWindowEvents, AWindowClosedDuringADragLeavesTheNextWindowsFirstPressItsOwn)
{
    Xvfb server;
    NEED_XVFB(server);
    WindowEvent press;
    press.kind = WindowEvent::kButtonPress;
    press.button = Button1;
    RecordingClient dragged;
    auto closing = std::make_unique<AM_WindowsWindow>(100, 80, 0, &dragged, server.display());
    ASSERT_TRUE(closing->isOpen());
    closing->handleEvent(press);
    ASSERT_TRUE(closing->isCapturing());
    closing.reset();

    RecordingClient next;
    AM_WindowsWindow window(100, 80, 0, &next, server.display());
    ASSERT_TRUE(window.isOpen());
    window.handleEvent(press);
    EXPECT_EQ(next.downs.size(), 1u);
    EXPECT_TRUE(window.isCapturing());
}

// ------------------------------------------------------ real X events

class Target : public AM_ViewControl
{
public:
    Target(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
        setEditMode(false);
    }
    const char* getTypeName() const override { return "Target"; }
    bool mouseDown(const AM_Point& p, uint32_t) override
    {
        pressedAt = p;
        return true;
    }
    void mouseUp(const AM_Point&, uint32_t) override { ++releases; }
    bool mouseEnter(const AM_Point&, const AM_Point&) override
    {
        ++enters;
        return true;
    }
    void mouseLeave(const AM_Point&, const AM_Point&) override { ++leaves; }
    bool handleMenuCommand(const AM_Point&, int32_t, int32_t index, const AM_MenuEntry*) override
    {
        chosen.push_back(index);
        return true;
    }
    void draw(AM_Context* context) override
    {
        context->setColour(0x20C040FFu);
        context->fillRect(bounds);
    }
    AM_Point pressedAt{-1, -1};
    int releases = 0;
    int enters = 0;
    int leaves = 0;
    std::vector<int32_t> chosen;
};

class EditorOnX11 : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        if (!server.running())
            return;
        openAs<AM_AGG_ViewMan, AM_Base_View_Interface>();
        editor().setUpTopControl({0, 0, 200, 120});
        editor().getEditRoot()->setStateFlags(0);
        // Out of the skin editor's mode the root view paints no background.
        AM_ViewControl* root = editor().getRootView();
        root->setStateFlags(root->getStateFlags() & ~AM_ControlState::kEditMode);
        editor().getEditRoot()->showForLayer(true, kAllLayers, false);
        target = new Target(&editor(), {50, 40, 60, 30});
        editor().getRootView()->addChild(target, kAllLayers, false);
        target->showForLayer(true, kAllLayers, false);
        editor().setWindowRect({0, 0, 200, 120});
        std::string error;
        host = AM_Platform::X11ChildWindow::create(server.display(), 0, 240, 160, error, "host");
        ASSERT_TRUE(host) << error;
        window = std::make_unique<AM_WindowsWindow>(200, 120, host->windowId(), &editor(),
                                                    server.display());
        ASSERT_TRUE(window->isOpen());
        reader = XOpenDisplay(server.display());
        ASSERT_NE(reader, nullptr);
        pump();
    }
    void TearDown() override
    {
        window.reset();
        host.reset();
        if (reader)
            XCloseDisplay(reader);
        EditorRig::TearDown();
    }
    AM_AGG_ViewMan& editor() { return static_cast<AM_AGG_ViewMan&>(viewMan()); }
    // Lets the server deliver what the test sent, then the window handle it.
    // The test ticks the editor itself: the window's 25 ms timer may have
    // run out meanwhile on a slow machine and would count a tick too many.
    void pump()
    {
        XSync(reader, False);
        window->getWindow()->sync();
        window->getWindow()->processEvents();
    }
    // The real pointer, moved by the server's test extension to (x, y) of
    // the editor's window, and a real button pressed or let go there.
    void movePointerTo(int x, int y)
    {
        int left = 0;
        int top = 0;
        Window child = 0;
        XTranslateCoordinates(reader, window->windowId(), DefaultRootWindow(reader), 0, 0, &left,
                              &top, &child);
        XTestFakeMotionEvent(reader, -1, left + x, top + y, CurrentTime);
        pump();
    }
    void pressButton(unsigned number, bool down)
    {
        XTestFakeButtonEvent(reader, number, down ? True : False, CurrentTime);
        pump();
    }
    void send(XEvent event)
    {
        event.xany.display = reader;
        event.xany.window = window->windowId();
        XSendEvent(reader, window->windowId(), False, 0, &event);
        pump();
    }
    void button(int type, unsigned number, int x, int y)
    {
        qxr_test::sendPointerEvent(reader, window->windowId(), type, x, y,
                                   type == ButtonRelease ? Button1Mask : 0, number);
        pump();
    }
    void key(KeySym symbol)
    {
        XEvent event{};
        event.type = KeyPress;
        event.xkey.keycode = XKeysymToKeycode(reader, symbol);
        event.xkey.same_screen = True;
        send(event);
    }
    // Gives the keys at the top of the server's range a lower and a capital
    // symbol each, as a keyboard layout does; answers the first key's code.
    int mapTopKeys(std::vector<KeySym> symbols)
    {
        int lowest = 0;
        int highest = 0;
        XDisplayKeycodes(reader, &lowest, &highest);
        const int keys = static_cast<int>(symbols.size() / 2);
        const int first = highest - keys;
        XChangeKeyboardMapping(reader, first, 2, symbols.data(), keys);
        pump();
        return first;
    }
    void press(int keycode, unsigned state)
    {
        XEvent event{};
        event.type = KeyPress;
        event.xkey.keycode = static_cast<unsigned>(keycode);
        event.xkey.state = state;
        event.xkey.same_screen = True;
        send(event);
    }
    // Another client that owns the clipboard until `done`: it answers text
    // targets with `text`, or refuses them as an owner of a picture does.
    void ownClipboard(const std::optional<std::string>& text, const std::atomic<bool>& done,
                      std::promise<void>& owning)
    {
        Display* d = XOpenDisplay(server.display());
        const Window own = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), own, CurrentTime);
        XSync(d, False);
        owning.set_value();
        const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
        while (!done.load())
        {
            pollfd wait{ConnectionNumber(d), POLLIN, 0};
            ::poll(&wait, 1, 20);
            while (XPending(d) > 0)
            {
                XEvent event{};
                XNextEvent(d, &event);
                if (event.type != SelectionRequest)
                    continue;
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                if (text && (request.target == utf8 || request.target == XA_STRING))
                {
                    XChangeProperty(d, request.requestor, request.property, request.target, 8,
                                    PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text->data()),
                                    static_cast<int>(text->size()));
                    reply.xselection.property = request.property;
                }
                XSendEvent(d, request.requestor, False, 0, &reply);
                XFlush(d);
            }
        }
        XCloseDisplay(d);
    }
    uint32_t pixel(int x, int y)
    {
        XImage* image = XGetImage(reader, window->windowId(), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xDEADBEEF;
        const auto value = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return value;
    }

    Xvfb server{"640x480x24"};
    std::unique_ptr<AM_Platform::X11ChildWindow> host;
    std::unique_ptr<AM_WindowsWindow> window;
    Display* reader = nullptr;
    Target* target = nullptr;
};

TEST_F(EditorOnX11, APressSentToTheWindowReachesTheControlAndThePictureReadsBack)
{
    NEED_XVFB(server);
    button(ButtonPress, Button1, 70, 50);
    EXPECT_EQ(target->pressedAt, (AM_Point{70, 50}));
    EXPECT_TRUE(window->isCapturing());
    button(ButtonRelease, Button1, 70, 50);
    EXPECT_EQ(target->releases, 1);

    // The window was cleared: the exposure presents the picture and asks
    // for the whole view again ten ticks on.
    XClearArea(reader, window->windowId(), 0, 0, 0, 0, True);
    pump();
    EXPECT_EQ(editor().getRedrawCountdown(), AM_AGG_ViewMan::kRedrawCountdown);
    for (int tick = 0; tick < 10; ++tick)
        editor().windowTick();
    window->getWindow()->sync();
    EXPECT_EQ(pixel(80, 55), 0x20C040u);
    EXPECT_EQ(pixel(10, 10), 0x000000u);

    // A strip cleared over the control (a window moved away) shows it again
    // at once: the exposure presents the strip it names.
    XClearArea(reader, window->windowId(), 60, 50, 40, 10, True);
    pump();
    window->getWindow()->sync();
    EXPECT_EQ(pixel(80, 55), 0x20C040u);
    EXPECT_EQ(pixel(62, 58), 0x20C040u);
    const auto* context = editor().getDrawingContext();
    qxr_test::writePng(QXR_TEST_OUTPUT_DIR "/editor_window.png", context->getPixels(),
                       context->getWidth(), context->getHeight());
}

// The real pointer, moved by the server's test extension, leaves the
// editor's window straight from a control that shows a hover (a step's
// readout, a highlighted handle): the control hears it leave, as it would
// when the pointer passed to another control, and hears it come back.
TEST_F(EditorOnX11, APointerLeavingTheWindowFromAControlEndsItsHover)
{
    NEED_XVFB(server);
    movePointerTo(70, 50);
    ASSERT_EQ(target->enters, 1);
    EXPECT_EQ(editor().getHoverControl(), target);

    movePointerTo(500, 400);
    EXPECT_EQ(target->leaves, 1);
    EXPECT_EQ(editor().getHoverControl(), nullptr);

    movePointerTo(75, 55);
    EXPECT_EQ(target->enters, 2);
    EXPECT_EQ(target->leaves, 1);
}

// A control that shows a hover (a highlighted handle, a step's readout)
// dragged past the window's edge and let go outside it: the pointer left
// while the press was held, when the hover stays as it is, and the release
// outside was the last the window heard of it. The control kept its hover
// until the pointer came back; it now hears the pointer leave at the
// release.
TEST_F(EditorOnX11, AReleaseOutsideTheWindowEndsTheHoverOfThePressedControl)
{
    NEED_XVFB(server);
    movePointerTo(70, 50);
    ASSERT_EQ(target->enters, 1);
    pressButton(1, true);
    ASSERT_EQ(target->pressedAt, (AM_Point{70, 50}));
    movePointerTo(70, -60);
    movePointerTo(500, 400);
    EXPECT_EQ(target->leaves, 0) << "the hover stays while the press is held";
    pressButton(1, false);
    EXPECT_EQ(target->releases, 1);
    EXPECT_EQ(target->leaves, 1);
    EXPECT_EQ(editor().getHoverControl(), nullptr);

    // Let go inside the window the hover stays, and a move over the control
    // is no new entry.
    movePointerTo(70, 50);
    ASSERT_EQ(target->enters, 2);
    pressButton(1, true);
    pressButton(1, false);
    movePointerTo(72, 52);
    EXPECT_EQ(target->enters, 2);
    EXPECT_EQ(target->leaves, 1);
    EXPECT_EQ(editor().getHoverControl(), target);
}

// A touchpad's sideways scroll and a tilted wheel come as buttons 6 and 7,
// a mouse's back and forward keys as 8 and 9: a sideways scroll over a knob
// went in as a run of presses at one pixel, dragging it and, two of them
// close together, a double click that reset it to its default. Only the
// left, middle and right buttons press.
TEST_F(EditorOnX11, SidewaysScrollingAndTheBackAndForwardButtonsPressNothing)
{
    NEED_XVFB(server);
    movePointerTo(70, 50);
    for (unsigned number : {6u, 7u, 8u, 9u})
        for (int twice = 0; twice < 2; ++twice)
        {
            pressButton(number, true);
            pressButton(number, false);
        }
    EXPECT_EQ(target->pressedAt, (AM_Point{-1, -1}));
    EXPECT_EQ(target->releases, 0);
    EXPECT_FALSE(window->isCapturing());
    pressButton(2, true);
    EXPECT_EQ(target->pressedAt, (AM_Point{70, 50})) << "the middle button presses";
    pressButton(2, false);
    EXPECT_EQ(target->releases, 1);
}

TEST_F(EditorOnX11, TypedKeysGoToTheInPlaceFieldAndReturnCommits)
{
    NEED_XVFB(server);
    char text[32] = "old";
    editor().startTextInput(target, sizeof text, text, text);
    for (KeySym symbol : {XK_h, XK_i, XK_BackSpace, XK_o, XK_Return})
        key(symbol);
    EXPECT_STREQ(text, "ho");
    EXPECT_FALSE(editor().areEventsBlocked());
}

// A key the editor has no use for, pressed while its window has the focus,
// goes on to the host's window with its release, as it would have gone
// there without the editor (Space, the host's transport key, was lost);
// the keys the editor takes, and what an open field types, stay with it,
// and so does every key pressed while a field is open (Home, End and the
// page keys went on to the host, which moved its song position while the
// musician typed a name).
TEST_F(EditorOnX11, AKeyTheEditorDoesNotUseGoesOnToTheHostsWindow)
{
    NEED_XVFB(server);
    std::vector<std::pair<WindowEvent::Kind, unsigned long>> hostKeys;
    host->setEventHandler(
        [&](const WindowEvent& e)
        {
            if (e.kind == WindowEvent::kKeyPress || e.kind == WindowEvent::kKeyRelease)
                hostKeys.emplace_back(e.kind, e.keySym);
        });
    const auto hostSees = [&]()
    {
        XSync(reader, False);
        window->getWindow()->sync();
        host->sync();
        host->processEvents();
        return std::exchange(hostKeys, {});
    };
    // Typed on the keyboard (through the server's test extension) into the
    // editor's window, which has the focus as after a click.
    XSetInputFocus(reader, window->windowId(), RevertToParent, CurrentTime);
    const auto typed = [&](KeySym symbol)
    {
        const auto code = static_cast<unsigned>(XKeysymToKeycode(reader, symbol));
        XTestFakeKeyEvent(reader, code, True, CurrentTime);
        XTestFakeKeyEvent(reader, code, False, CurrentTime);
        pump();
    };
    using Seen = std::vector<std::pair<WindowEvent::Kind, unsigned long>>;
    for (const KeySym symbol : {XK_space, XK_F9, XK_Page_Down})
    {
        typed(symbol);
        EXPECT_EQ(hostSees(),
                  (Seen{{WindowEvent::kKeyPress, symbol}, {WindowEvent::kKeyRelease, symbol}}))
            << symbol;
    }
    typed(XK_b);
    EXPECT_EQ(hostSees(), Seen{}) << "a letter is the editor's";
    // A key another client sent the editor (an embedding host handing on
    // the keys of its own window) never goes back to it.
    key(XK_space);
    EXPECT_EQ(hostSees(), Seen{}) << "a sent key";

    char text[32] = "";
    editor().startTextInput(target, sizeof text, text, text);
    typed(XK_space);
    key(XK_Return);
    EXPECT_STREQ(text, " ");
    EXPECT_EQ(hostSees(), Seen{}) << "the field typed the blank";

    char name[32] = "Pad";
    editor().startTextInput(target, sizeof name, name, name);
    for (const KeySym symbol : {XK_Home, XK_End, XK_Page_Up, XK_Page_Down, XK_Insert, XK_F9})
    {
        typed(symbol);
        EXPECT_EQ(hostSees(), Seen{}) << symbol << " while the field is open";
    }
    typed(XK_a);
    typed(XK_Return);
    EXPECT_STREQ(name, "a");
    typed(XK_F9);
    EXPECT_EQ(hostSees(),
              (Seen{{WindowEvent::kKeyPress, XK_F9}, {WindowEvent::kKeyRelease, XK_F9}}))
        << "the field closed";
}

// Another program's grab of the keyboard (the desktop's shortcut that
// switches the keyboard layout, a screenshot key) moves no focus: the open
// field stays open and what is typed after it goes on into it. The grab
// closed the field with the half of a name typed so far, and the letters
// typed after it were lost. Focus that goes elsewhere still commits.
TEST_F(EditorOnX11, AKeyboardGrabElsewhereLeavesTheOpenFieldOpen)
{
    NEED_XVFB(server);
    XSetInputFocus(reader, window->windowId(), RevertToParent, CurrentTime);
    pump();
    char text[32] = "";
    editor().startTextInput(target, sizeof text, text, text);
    key(XK_r);
    key(XK_o);
    ASSERT_EQ(XGrabKeyboard(reader, DefaultRootWindow(reader), False, GrabModeAsync, GrabModeAsync,
                            CurrentTime),
              GrabSuccess);
    pump();
    XUngrabKeyboard(reader, CurrentTime);
    pump();
    EXPECT_NE(editor().getInPlaceField(), nullptr) << "the field is still open";
    key(XK_s);
    key(XK_e);
    key(XK_Return);
    EXPECT_STREQ(text, "rose");

    editor().startTextInput(target, sizeof text, text, text);
    key(XK_x);
    XSetInputFocus(reader, None, RevertToNone, CurrentTime);
    pump();
    EXPECT_EQ(editor().getInPlaceField(), nullptr) << "the focus left: the field committed";
    EXPECT_STREQ(text, "x");
}

// Control+V over the window pastes the clipboard's text into the field; the
// key itself types nothing.
TEST_F(EditorOnX11, ControlVInTheFieldPastesTheClipboard)
{
    NEED_XVFB(server);
    ASSERT_TRUE(editor().copyTextToClipboard("Bright Lead"));
    char text[32] = "old";
    editor().startTextInput(target, sizeof text, text, text);
    press(XKeysymToKeycode(reader, XK_v), ControlMask);
    key(XK_Return);
    EXPECT_STREQ(text, "Bright Lead");
}

// Control+V over the selected name when the clipboard has no text for it
// (nobody owns it; its owner holds only a picture, or only control bytes)
// leaves the name as it was, as every text field does.
TEST_F(EditorOnX11, ControlVWithNoTextOnTheClipboardKeepsTheSelectedText)
{
    NEED_XVFB(server);
    struct Case
    {
        const char* what;
        std::optional<std::string> text; // none: the owner refuses text
        bool owned;
    };
    for (const Case& c :
         {Case{"no owner", std::nullopt, false}, Case{"a picture", std::nullopt, true},
          Case{"control bytes", std::string("\x01\x02\x1B"), true}})
    {
        std::atomic<bool> done{false};
        std::promise<void> owning;
        std::thread owner;
        if (c.owned)
        {
            owner = std::thread([&] { ownClipboard(c.text, done, owning); });
            owning.get_future().wait();
        }
        char text[32] = "Warm Pad";
        editor().startTextInput(target, sizeof text, text, text);
        press(XKeysymToKeycode(reader, XK_v), ControlMask);
        key(XK_Return);
        done.store(true);
        if (owner.joinable())
            owner.join();
        EXPECT_STREQ(text, "Warm Pad") << c.what;
    }
}

// A text longer than the window reads from the clipboard (another program
// copied a whole document) pastes its start into the field, and the log
// says it was cut; the paste did nothing and said nothing.
TEST_F(EditorOnX11, ControlVOfATextOverTheClipboardLimitPastesItsStart)
{
    NEED_XVFB(server);
    std::atomic<bool> done{false};
    std::promise<void> owning;
    const std::optional<std::string> document =
        "Deep Bass " + std::string(AM_Platform::X11ChildWindow::kMaxClipboardBytes, 'x');
    std::thread owner([&] { ownClipboard(document, done, owning); });
    owning.get_future().wait();
    qxr_test::LogCapture log;
    char text[32] = "Warm Pad";
    editor().startTextInput(target, sizeof text, text, text);
    press(XKeysymToKeycode(reader, XK_v), ControlMask);
    key(XK_Return);
    done.store(true);
    owner.join();
    EXPECT_EQ(std::string(text).substr(0, 10), "Deep Bass ");
    EXPECT_TRUE(log.contains("Warning: the clipboard holds more text than can be pasted; only "
                             "its first 1048576 bytes are pasted"))
        << log.text();
}

// A musician with another keyboard layout types its letters: Cyrillic and
// Greek symbols, a symbol that carries its Unicode character, and a Latin-1
// one (with Shift, its capital) reach the field as UTF-8. The layout comes
// from the server as a change of the keyboard's mapping, as a switch of
// layouts makes it.
TEST_F(EditorOnX11, TypedKeysOfAnyLayoutReachTheFieldAsTheirCharacters)
{
    NEED_XVFB(server);
    const int first = mapTopKeys({XK_Cyrillic_ef, XK_Cyrillic_EF, XK_Greek_lambda, XK_Greek_LAMBDA,
                                  0x01004E2D /*U+4E2D*/, 0x01004E2D, XK_eacute, XK_Eacute});
    char text[64] = "";
    editor().startTextInput(target, sizeof text, text, text);
    for (int k = 0; k < 4; ++k)
        press(first + k, 0);
    press(first + 3, ShiftMask);
    key(XK_Return);
    EXPECT_STREQ(text, "\u0444\u03bb\u4e2d\u00e9\u00c9");

    // An input method the user names that is not running leaves Xlib's own.
    const char* chosen = std::getenv("XMODIFIERS");
    const std::string before = chosen ? chosen : "";
    setenv("XMODIFIERS", "@im=none-running-here", 1);
    window =
        std::make_unique<AM_WindowsWindow>(200, 120, host->windowId(), &editor(), server.display());
    if (chosen)
        setenv("XMODIFIERS", before.c_str(), 1);
    else
        unsetenv("XMODIFIERS");
    pump();
    editor().startTextInput(target, sizeof text, text, text);
    press(first, ShiftMask);
    key(XK_Return);
    EXPECT_STREQ(text, "\u0424");
}

// Hosts run in the user's locale, mostly a UTF-8 one, where Xlib's plain
// lookup gives the locale's bytes: an accented letter is still the one
// character it is.
TEST_F(EditorOnX11, AnAccentedLetterIsOneCharacterInAUtf8Locale)
{
    NEED_XVFB(server);
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        GTEST_SKIP() << "no C.UTF-8 locale";
    // The window opens its input method in the locale.
    window =
        std::make_unique<AM_WindowsWindow>(200, 120, host->windowId(), &editor(), server.display());
    pump();
    const int eacute = mapTopKeys({XK_eacute, XK_Eacute});
    char text[16] = "";
    editor().startTextInput(target, sizeof text, text, text);
    press(eacute, 0);
    key(XK_Return);
    std::setlocale(LC_CTYPE, before.c_str());
    EXPECT_STREQ(text, "\u00e9");
}

TEST(X11Clipboard, TextCopiedInOneClientIsPastedInAnother)
{
    Xvfb server;
    NEED_XVFB(server);
    std::string error;
    auto owner = AM_Platform::X11ChildWindow::create(server.display(), 0, 10, 10, error);
    auto other = AM_Platform::X11ChildWindow::create(server.display(), 0, 10, 10, error);
    ASSERT_TRUE(owner && other) << error;
    EXPECT_FALSE(other->getText().has_value()) << "nobody owns the clipboard yet";
    ASSERT_TRUE(owner->setText("copied \xC3\xA4"));
    EXPECT_EQ(owner->getText(), std::string("copied \xC3\xA4"));
    // The owner's event loop runs meanwhile on a thread of its own; the
    // paste takes the text of a window of this process without waiting for
    // it (x11_clipboard_test.cpp has the owners of other clients).
    std::atomic<bool> done{false};
    std::thread serving(
        [&]
        {
            while (!done.load())
            {
                pollfd wait{owner->connectionFd(), POLLIN, 0};
                ::poll(&wait, 1, 20);
                owner->processEvents();
            }
        });
    const std::optional<std::string> pasted = other->getText();
    done.store(true);
    serving.join();
    EXPECT_EQ(pasted, std::string("copied \xC3\xA4"));
}

TEST(X11PopupMenu, AReleaseOnAnEnabledRowChoosesItAndAPressOutsideOrEscapeCloses)
{
    Xvfb server("640x480x24");
    NEED_XVFB(server);
    std::string error;
    auto editorWindow = AM_Platform::X11ChildWindow::create(server.display(), 0, 200, 120, error);
    ASSERT_TRUE(editorWindow) << error;
    AM_X11PopupMenu menus(*editorWindow);
    std::vector<AM_PopupMenuItem> items(4);
    items[0].text = "First";
    items[0].command = 7;
    items[1].separator = true;
    items[2].text = "Greyed";
    items[2].command = 8;
    items[2].disabled = true;
    items[3].text = "Second";
    items[3].command = 9;
    const AM_X11PopupMenu::Layout column =
        AM_X11PopupMenu::layoutFor(4, AM_X11PopupMenu::kMinWidth, 480);
    EXPECT_EQ(column.columns(), 1);
    EXPECT_EQ(column.rowAt(20, rowY(3)), 3);
    EXPECT_EQ(column.rowAt(20, rowY(4)), -1);
    {
        PopupPlayer player(
            server.display(),
            [&](Display* d, Window w)
            {
                PopupPlayer::send(d, w, ButtonRelease, 20, rowY(2)); // greyed: nothing
                PopupPlayer::send(d, w, ButtonRelease, 20, rowY(1)); // separator: nothing
                PopupPlayer::send(d, w, ButtonRelease, 20, rowY(3));
            });
        EXPECT_EQ(menus.choose(items, {10, 10}), 9);
    }
    {
        PopupPlayer player(server.display(), [](Display* d, Window w)
                           { PopupPlayer::send(d, w, ButtonPress, -5, -5); });
        EXPECT_EQ(menus.choose(items, {10, 10}), 0);
    }
    {
        PopupPlayer player(server.display(),
                           [](Display* d, Window w)
                           {
                               PopupPlayer::send(d, w, KeyPress, 0, 0, XK_Down);
                               PopupPlayer::send(d, w, KeyPress, 0, 0, XK_Escape);
                           });
        EXPECT_EQ(menus.choose(items, {10, 10}), 0);
    }
    {
        PopupPlayer player(server.display(),
                           [](Display* d, Window w)
                           {
                               PopupPlayer::send(d, w, KeyPress, 0, 0, XK_Down);
                               PopupPlayer::send(d, w, KeyPress, 0, 0, XK_Down);
                               PopupPlayer::send(d, w, KeyPress, 0, 0, XK_Return);
                           });
        EXPECT_EQ(menus.choose(items, {10, 10}), 9) << "the arrows skip what cannot be chosen";
    }
    {
        // Up in a menu with no row lit goes to the last row, as Down goes to
        // the first, and past the greyed row and the separator from there.
        PopupPlayer player(server.display(),
                           [](Display* d, Window w)
                           {
                               PopupPlayer::send(d, w, KeyPress, 0, 0, XK_Up);
                               PopupPlayer::send(d, w, KeyPress, 0, 0, XK_Return);
                           });
        EXPECT_EQ(menus.choose(items, {10, 10}), 9) << "Up lights the last row first";
    }
    {
        PopupPlayer player(server.display(),
                           [](Display* d, Window w)
                           {
                               PopupPlayer::send(d, w, KeyPress, 0, 0, XK_Up);
                               PopupPlayer::send(d, w, KeyPress, 0, 0, XK_Up);
                               PopupPlayer::send(d, w, KeyPress, 0, 0, XK_Return);
                           });
        EXPECT_EQ(menus.choose(items, {10, 10}), 7);
    }
}

// Near the screen's bottom right a menu moves up and left onto the screen; a
// menu taller than the screen lays its rows out in columns, each row still
// reachable; a submenu with no room on the right of its row opens on its
// left.
TEST(X11PopupMenu, MenusStayOnTheScreen)
{
    Xvfb server("640x480x24");
    NEED_XVFB(server);
    std::string error;
    auto editorWindow = AM_Platform::X11ChildWindow::create(server.display(), 0, 640, 480, error);
    ASSERT_TRUE(editorWindow) << error;
    AM_X11PopupMenu menus(*editorWindow);
    std::vector<AM_PopupMenuItem> tall(40);
    for (size_t i = 0; i < tall.size(); ++i)
    {
        tall[i].text = "Row " + std::to_string(i);
        tall[i].command = static_cast<int32_t>(i) + 1;
    }
    const AM_X11PopupMenu::Layout columns =
        AM_X11PopupMenu::layoutFor(40, AM_X11PopupMenu::kMinWidth, 480);
    EXPECT_EQ(columns.columns(), 2);
    EXPECT_EQ(columns.perColumn, 20);
    EXPECT_EQ(columns.rowAt(AM_X11PopupMenu::kMinWidth + 5, rowY(19)), 39);
    for (const AM_Point at : {AM_Point{600, 460}, AM_Point{10, 10}})
    {
        AM_Platform::ScreenRect placed;
        {
            PopupPlayer player(server.display(),
                               [&](Display* d, Window w)
                               {
                                   placed = placeOf(d, w);
                                   // The last row: the second column's last.
                                   PopupPlayer::send(d, w, ButtonRelease, placed.width / 2 + 20,
                                                     rowY(19));
                               });
            EXPECT_EQ(menus.choose(tall, at), 40) << at.x;
        }
        EXPECT_TRUE(onScreen(placed, 640, 480))
            << placed.x << "," << placed.y << " " << placed.width << "x" << placed.height;
        EXPECT_EQ(placed.height, columns.height());
    }

    std::vector<AM_PopupMenuItem> nested(1);
    nested[0].text = "More";
    nested[0].isSubMenu = true;
    nested[0].children.resize(1);
    nested[0].children[0].text = "Inner";
    nested[0].children[0].command = 5;
    AM_Platform::ScreenRect outer;
    AM_Platform::ScreenRect inner;
    {
        PopupPlayer player(server.display(),
                           [&](Display* d, Window w)
                           {
                               outer = placeOf(d, w);
                               PopupPlayer::send(d, w, ButtonRelease, 20, rowY(0));
                               XEvent event{};
                               do
                                   XNextEvent(d, &event);
                               while (!(event.type == MapNotify && event.xmap.override_redirect));
                               inner = placeOf(d, event.xmap.window);
                               PopupPlayer::send(d, event.xmap.window, ButtonRelease, 20, rowY(0));
                           });
        EXPECT_EQ(menus.choose(nested, {630, 100}), 5);
    }
    EXPECT_TRUE(onScreen(outer, 640, 480));
    EXPECT_TRUE(onScreen(inner, 640, 480));
    EXPECT_LE(inner.x + inner.width, outer.x) << "the submenu opens on the left";
    EXPECT_EQ(inner.y, outer.y + AM_X11PopupMenu::kMargin);
}

TEST_F(EditorOnX11, TheEditorsMenusOpenAsPopupsOfItsWindow)
{
    NEED_XVFB(server);
    editor().beginMenu(target, {60, 45}, AM_MenuType_ControlMenu);
    editor().addMenuItem(0, 1, "Only", target, 0, 0);
    const int32_t chosen = editor().addMenuItem(0, 2, "Chosen", target, 0, 0);
    PopupPlayer player(server.display(),
                       [](Display* d, Window w)
                       {
                           PopupPlayer::send(d, w, ButtonRelease, 20,
                                             AM_X11PopupMenu::kMargin +
                                                 AM_X11PopupMenu::kRowHeight + 5);
                       });
    EXPECT_TRUE(editor().showMenu(target, 0));
    EXPECT_EQ(target->chosen, (std::vector<int32_t>{chosen}));
}

// An editor at 200 % opens its menus at 200 %: rows twice as tall as at
// 100 % (they stayed 20 pixels, and their text 12, beside the editor's
// doubled controls).
TEST_F(EditorOnX11, TheEditorsMenusOpenAtItsScale)
{
    NEED_XVFB(server);
    editor().setScale(2.0f);
    editor().beginMenu(target, {60, 45}, AM_MenuType_ControlMenu);
    editor().addMenuItem(0, 1, "Only", target, 0, 0);
    const int32_t chosen = editor().addMenuItem(0, 2, "Chosen", target, 0, 0);
    int height = 0;
    {
        PopupPlayer player(server.display(),
                           [&](Display* d, Window w)
                           {
                               height = placeOf(d, w).height;
                               for (const KeySym pressed : {XK_Down, XK_Down, XK_Return})
                                   PopupPlayer::send(d, w, KeyPress, 0, 0, pressed);
                           });
        EXPECT_TRUE(editor().showMenu(target, 0));
    }
    EXPECT_EQ(target->chosen, (std::vector<int32_t>{chosen}));
    EXPECT_EQ(height, 2 * 2 * AM_X11PopupMenu::kRowHeight + 2 * AM_X11PopupMenu::kMargin);
}

// The menu table doubles every "&" of an entry (a file named "Bach & Sons"):
// the popup shows it once, so the editor's entry is as wide as a popup handed
// the same text with no "&" doubled.
TEST_F(EditorOnX11, AnAmpersandInAnEntryShowsOnce)
{
    NEED_XVFB(server);
    std::string name;
    for (int i = 0; i < 30; ++i)
        name += "& ";
    const auto widthOf = [&](const std::function<void()>& show)
    {
        int width = 0;
        PopupPlayer player(server.display(),
                           [&](Display* d, Window w)
                           {
                               width = placeOf(d, w).width;
                               PopupPlayer::send(d, w, KeyPress, 0, 0, XK_Escape);
                           });
        show();
        return width;
    };
    const int editors = widthOf(
        [&]
        {
            editor().beginMenu(target, {60, 45}, AM_MenuType_ControlMenu);
            editor().addMenuItem(0, 1, name.c_str(), target, 0, 0);
            editor().showMenu(target, 0);
        });
    std::vector<AM_PopupMenuItem> handed(1);
    handed[0].text = name;
    handed[0].command = 1;
    AM_X11PopupMenu menus(*host);
    const int direct = widthOf([&] { menus.choose(handed, {10, 10}); });
    EXPECT_GT(direct, AM_X11PopupMenu::kMinWidth);
    EXPECT_EQ(editors, direct);
}

} // namespace
