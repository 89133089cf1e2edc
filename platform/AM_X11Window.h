// The editor's child window on X11: a child of the window the host lends,
// showing rectangles of the drawing buffer with XPutImage (MIT-SHM when the
// display is local and offers it), reporting its input events, serving the
// CLIPBOARD selection, taking and starting drags (XDND), and carrying the
// 25 ms drawing timer as a timerfd for the host's run loop.
//
// Thread: user interface. The window has its own display connection, whose
// X errors never reach the host's error handler (AM_X11Errors.h).
#pragma once

#include "platform/AM_EditorWindow.h"
#include "platform/AM_X11Errors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace AM_Platform
{

// One input event of the window, in window pixels.
struct WindowEvent
{
    enum Kind
    {
        kExpose,
        kButtonPress,
        kButtonRelease,
        kMotion,
        kKeyPress,
        kKeyRelease,
        // The window got or lost the keyboard focus; a keyboard grab, which
        // moves no focus, reports neither.
        kFocusIn,
        kFocusOut,
        // The pointer left the window for a place outside it (not for a
        // window inside it); x and y say where it went.
        kLeave,
    };
    Kind kind = kExpose;
    int x = 0;
    int y = 0;
    int width = 0;  // kExpose
    int height = 0; // kExpose
    unsigned button = 0;
    unsigned state = 0;       // the X key and button mask before the event
    unsigned long keySym = 0; // kKeyPress, kKeyRelease: the key's symbol without modifiers
    std::string text;         // kKeyPress: the text it types (UTF-8), if any
    unsigned keyCode = 0;     // kKeyPress, kKeyRelease: the key's X key code
    bool sent = false;        // kKeyPress, kKeyRelease: sent by a client, not typed
};

class X11ChildWindow : public EditorWindow,
                       public PixelSurface,
                       public TextClipboard,
                       public DragSourceWindow
{
public:
    static constexpr const char* kWindowName = "com.vexo.QuintarXR.vst.window";
    static constexpr uint32_t kTimerIntervalMs = 25;
    // The longest clipboard text taken from another client.
    static constexpr size_t kMaxClipboardBytes = size_t(1) << 20;

    // Opens the display (null: $DISPLAY) and creates and maps a child of the
    // parent window id (0: the root window) at (0, 0), named and classed
    // windowName (kWindowName for null). Nothing and an error text when the
    // display, a 24-bit true-colour visual with the byte order blue, green,
    // red or the window cannot be had, and when parent names no window.
    static std::unique_ptr<X11ChildWindow> create(const char* displayName, unsigned long parent,
                                                  int width, int height, std::string& error,
                                                  const char* windowName = nullptr);
    // An override-redirect window at (x, y) of the screen, for popup menus.
    static std::unique_ptr<X11ChildWindow> createPopup(const char* displayName, int x, int y,
                                                       int width, int height, std::string& error);
    ~X11ChildWindow() override;
    X11ChildWindow(const X11ChildWindow&) = delete;
    X11ChildWindow& operator=(const X11ChildWindow&) = delete;

    PixelSurface* acquireSurface() override { return this; }
    void putPixels(const uint8_t* buffer, int bufferWidth, int bufferHeight, int srcX, int srcY,
                   int dstX, int dstY, int w, int h) override;
    TextClipboard* clipboard() override { return this; }
    // The monitor that holds the window (RandR), else the X screen.
    ScreenSize screenSize() override;
    // The same monitor with its place on the screen (popups stay on it).
    ScreenRect monitorArea() const;
    // That monitor's share of the window manager's work area (_NET_WORKAREA
    // of the root window), else the whole monitor.
    ScreenSize workArea() override;
    DragSourceWindow* dragSource() override { return this; }

    // The CLIPBOARD selection as UTF-8: setting takes the selection and
    // serves it to other clients from processEvents (as Latin-1 to those
    // that ask for STRING); reading asks the owner for UTF8_STRING, else for
    // STRING (read as Latin-1), takes a large text in pieces (INCR) up to
    // kMaxClipboardBytes, and waits at most a second for each answer. A
    // longer text gives its first kMaxClipboardBytes (whole UTF-8
    // characters), and lastTextCut says so.
    bool setText(const std::string& text) override;
    std::optional<std::string> getText() override;
    bool lastTextCut() const override { return textCut; }
    // The drag of the data's files to whatever window under the pointer
    // takes drops (XDND, text/uri-list), this one included; it ends on the
    // release of the button or on Escape. The window's other events are
    // handled meanwhile, its pointer and key events are the drag's.
    void runDragLoop(DragData& data, uint32_t effects) override;
    // The window takes drops (it is XdndAware from its creation; popups are
    // not) and hands them to the target.
    void setDropTarget(DropTargetHandler* target) override;
    void setWaitCursor(bool waiting) override;

    // Called for every input event of the window.
    void setEventHandler(std::function<void(const WindowEvent&)> handler);
    // Called at the drawing timer's expiries while the window's drag loop,
    // or that of another window of the process over this one, runs: the
    // host's run loop, which reads the timer otherwise, waits for the drag
    // meanwhile.
    void setDragTickHandler(std::function<void()> handler) { onTick = std::move(handler); }
    // Called when the editor releases the window (releaseClient).
    void setReleaseHandler(std::function<void()> handler) { onRelease = std::move(handler); }
    void releaseClient() override
    {
        if (onRelease)
            onRelease();
    }
    // Gives the window the keyboard focus.
    void takeFocus();
    // Sends a key event of the window on to the window of the host it is a
    // child of (or the nearest ancestor that takes keys), as the server
    // would have delivered it there had this window not had the focus: a key
    // the editor has no use for still works the host. Nothing for a window
    // made without a parent.
    void passKeyToParent(const WindowEvent& key);
    // The name of the display the window is on.
    std::string displayName() const;
    // A point of the window on the screen; false when it cannot be had.
    bool toScreen(int windowX, int windowY, int& screenX, int& screenY) const;
    // Takes (or gives back) the pointer and the keyboard, as a popup does.
    // False when either is held by another client now (the editor's own
    // window holds the pointer while the button that opened the popup is
    // down): try again later. Giving them back waits for the server, so
    // that what it sent under the grab can still be read.
    bool grabInput(bool on);
    // Waits at most that long for events; true when some arrived.
    bool waitForEvents(int timeoutMs);
    void resize(int width, int height);
    unsigned long windowId() const;
    // The display connection's descriptor, for the host's run loop.
    int connectionFd() const;
    // Called with the exposed region's bounds, in window pixels.
    void setExposeHandler(std::function<void(int x, int y, int w, int h)> handler);
    // Handles the events that have arrived; returns how many.
    int processEvents();
    // Waits until the display has handled every request sent so far.
    void sync();
    // How many requests the window's connection has sent so far: what a
    // present or an event costs in requests (each reply a round trip).
    unsigned long requestsSent() const;
    bool usesSharedMemory() const;
    // The host destroyed the window (with its own); nothing is drawn now.
    bool isGone() const;
    // Watches another window of the display (a popup its editor's window)
    // on this connection: watchedWindowGone tells, once processEvents has
    // read it, that the window was destroyed, as when the host destroys its
    // own window with the editor's in it. A window gone already is gone at
    // once.
    void watchWindow(unsigned long window);
    bool watchedWindowGone() const { return watchedGone; }
    // The X errors of the window's connection since the last call.
    DisplayErrors takeErrors();

    // The drawing timer: a non-blocking timerfd that expires every 25 ms.
    int timerFd() const { return timer; }
    // The expirations since the last call (0 when none).
    uint64_t readTimer();

private:
    struct Connection;
    struct Placement
    {
        int x, y, width, height;
    };
    static std::unique_ptr<X11ChildWindow> open(const char* displayName, unsigned long parent,
                                                const Placement& at, bool popup, std::string& error,
                                                const char* named);
    explicit X11ChildWindow(std::unique_ptr<Connection> connection);
    void putShared(const uint8_t* buffer, int bufferWidth, int bufferHeight, int srcX, int srcY,
                   int dstX, int dstY, int w, int h);

    void dispatch(void* event);
    // The drag tick when the drawing timer expired.
    void tickDuringDrag();
    void answerSelectionRequest(void* event);
    // Puts the own clipboard text, converted to `target`, into the
    // requestor's property (all X ids); false for a target not offered.
    bool convertOwnClipboard(unsigned long requestor, unsigned long target, unsigned long property);
    // A MULTIPLE request: the pairs of targets and properties it lists.
    bool answerMultiple(unsigned long requestor, unsigned long property);
    // Before the window goes: a clipboard manager that runs is asked to
    // keep the text this window owns (SAVE_TARGETS); when none took it,
    // another editor window of the process on the same server does.
    void handOverClipboard();
    // Asks the running clipboard manager (an Atom) to keep the text.
    void askManagerToSave(unsigned long manager);
    // The clipboard's text as the owner converts it to `target` (an Atom);
    // `refused` tells that the owner answered without it.
    std::optional<std::string> convertClipboard(unsigned long target, bool& refused);

    std::unique_ptr<Connection> x;
    std::function<void(int, int, int, int)> onExpose;
    std::function<void(const WindowEvent&)> onEvent;
    std::function<void()> onRelease;
    std::function<void()> onTick;
    std::optional<std::string> ownClipboard;
    int timer = -1;
    unsigned long watched = 0;
    bool watchedGone = false;
    bool textCut = false;
};

} // namespace AM_Platform
