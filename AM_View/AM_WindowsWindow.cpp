// The editor's child window: its class name, creation and teardown, the
// run-loop step with the timer, and the event procedure with the key table.
#include "AM_View/AM_WindowsWindow.h"
#include "AM_View/AM_ProgramKeys.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_TimerService.h"
#include "platform/AM_X11Window.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <array>
#include <utility>

namespace
{

using AM_Platform::WindowEvent;

// Windows of the process, and how often the class was named.
int g_windows = 0;
int g_registrations = 0;
std::string g_className;
// A pointer move that arrives while one is handled is dropped; a press
// while one is handled too.
bool g_moveGuard = false;
bool g_buttonDownGuard = false;

constexpr unsigned kWheelUp = 4;
constexpr unsigned kWheelDown = 5;

// Only the left, middle and right buttons press and release: the higher
// numbers are a sideways scroll (6, 7) and a mouse's back and forward keys
// (8, 9), which no control takes as a press.
bool isPressButton(unsigned button)
{
    return button == Button1 || button == Button2 || button == Button3;
}
constexpr unsigned kHeldButtons = Button1Mask | Button2Mask | Button3Mask;

// Key symbol → program code, built on the first key.
std::array<std::pair<unsigned long, int32_t>, 19> g_keyTable{};
bool g_keyTableBuilt = false;

void buildKeyTable()
{
    AM_STD::log("vkeyToCharcode[VK_LEFT] == 0");
    g_keyTable = {{{XK_Left, AM_ProgramKey::kKeyLeft},
                   {XK_Up, AM_ProgramKey::kKeyUp},
                   {XK_Right, AM_ProgramKey::kKeyRight},
                   {XK_Down, AM_ProgramKey::kKeyDown},
                   {XK_Escape, AM_ProgramKey::kKeyEscape},
                   {XK_Return, AM_ProgramKey::kKeyReturn},
                   {XK_KP_Enter, AM_ProgramKey::kKeyReturn},
                   {XK_BackSpace, AM_ProgramKey::kKeyBackspace},
                   {XK_Delete, AM_ProgramKey::kKeyBackspace},
                   {XK_F1, 'g'},
                   {XK_F2, 'c'},
                   {XK_F3, 's'},
                   {XK_F4, 'i'},
                   {XK_F5, 'h'},
                   {XK_KP_Left, AM_ProgramKey::kKeyLeft},
                   {XK_KP_Up, AM_ProgramKey::kKeyUp},
                   {XK_KP_Right, AM_ProgramKey::kKeyRight},
                   {XK_KP_Down, AM_ProgramKey::kKeyDown},
                   {XK_KP_Delete, AM_ProgramKey::kKeyBackspace}}};
    g_keyTableBuilt = true;
}

// The code of an editing key of an open text input that the key table
// leaves to the host (Tab) or gives another meaning (Delete, which is
// Backspace for the skin editor's selection); 0 for any other key.
int32_t textInputKey(unsigned long keySym)
{
    switch (keySym)
    {
        case XK_Tab:
        case XK_ISO_Left_Tab:
        case XK_KP_Tab:
            return AM_ProgramKey::kKeyTab;
        case XK_Delete:
        case XK_KP_Delete:
            return AM_ProgramKey::kKeyDelete;
        default:
            return 0;
    }
}

// The character of a key's text when it is one printable ASCII character
// other than a letter (a letter keeps its key's capital); 0 otherwise.
int32_t typedSign(const std::string& text)
{
    if (text.size() != 1)
        return 0;
    const unsigned char c = static_cast<unsigned char>(text[0]);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return c > ' ' && c < 0x7F && !letter ? c : 0;
}

} // namespace

AM_WindowsWindow::AM_WindowsWindow(int w, int h, unsigned long parent,
                                   AM_Platform::WindowClient* windowClient, const char* displayName)
    : width(w), height(h), client(windowClient)
{
    lastTickNs = static_cast<int64_t>(AM_Platform::monotonicNanoseconds());
    if (g_windows++ == 0)
    {
        g_className = std::string(kBundleIdentifier) + ".window";
        ++g_registrations;
    }
    window =
        AM_Platform::X11ChildWindow::create(displayName, parent, w, h, error, g_className.c_str());
    if (!window)
    {
        AM_STD::log("ERROR: the editor window could not be made: %s", error.c_str());
        return;
    }
    window->setEventHandler([this](const WindowEvent& event) { (void)handleEvent(event); });
    // An editor object may delete the view manager before its window.
    window->setReleaseHandler([this] { client = nullptr; });
    // A drag inside the editor keeps its drop feedback drawn, and the
    // folder tree scrolling under it, while it holds the thread.
    window->setDragTickHandler(
        [this]
        {
            if (client)
                client->windowTick();
        });
    if (client)
        client->windowAttached(window.get());
    window->takeFocus();
}

AM_WindowsWindow::~AM_WindowsWindow()
{
    if (window && client)
        client->windowAttached(nullptr);
    // A press this window took never sees its release when the editor
    // closes during a drag: the next window's first press must not be
    // dropped as one arriving while this one is handled.
    if (capturing)
        g_buttonDownGuard = false;
    reportErrors();
    window.reset();
    if (--g_windows == 0)
        g_className.clear();
}

std::string AM_WindowsWindow::className()
{
    return std::string(kBundleIdentifier) + ".window";
}

int AM_WindowsWindow::windowCount()
{
    return g_windows;
}

int AM_WindowsWindow::classRegistrations()
{
    return g_registrations;
}

unsigned long AM_WindowsWindow::windowId() const
{
    return window ? window->windowId() : 0;
}

int AM_WindowsWindow::connectionFd() const
{
    return window ? window->connectionFd() : -1;
}

int AM_WindowsWindow::timerFd() const
{
    return window ? window->timerFd() : -1;
}

int AM_WindowsWindow::runLoopStep()
{
    if (!window)
        return 0;
    // Without the editor the events are still taken off the connection.
    const int handled = window->processEvents();
    if (window->readTimer() > 0 && client)
        client->windowTick();
    reportErrors();
    return handled;
}

void AM_WindowsWindow::reportErrors()
{
    const AM_Platform::DisplayErrors errors =
        window ? window->takeErrors() : AM_Platform::DisplayErrors{};
    if (errors.count > 0)
        AM_STD::log("the editor's X connection reported %u error(s), the last %d of request %d%s",
                    errors.count, static_cast<int>(errors.lastCode),
                    static_cast<int>(errors.lastRequest),
                    window->isGone() ? " (the host destroyed the window)" : "");
}

void AM_WindowsWindow::resizeHostFrames(int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
    // Only the own window is resized; the host sizes its frames when the
    // editor object asks it to.
    AM_STD::log("WINDOW SET TO %d+%d %d+%d", newWidth, 0, newHeight, 0);
    if (window)
        window->resize(newWidth, newHeight);
}

uint32_t AM_WindowsWindow::modifierBits(unsigned state)
{
    uint32_t bits = 0;
    if (state & ShiftMask)
        bits |= AM_Platform::Modifier::kShift;
    if (state & (Button3Mask | Mod4Mask))
        bits |= AM_Platform::Modifier::kSecondary;
    if (state & ControlMask)
        bits |= AM_Platform::Modifier::kControl;
    if (state & Mod1Mask)
        bits |= AM_Platform::Modifier::kAlt;
    return bits;
}

int32_t AM_WindowsWindow::charcodeFromKeySym(unsigned long keySym)
{
    if (!g_keyTableBuilt)
        buildKeyTable();
    if (keySym >= '0' && keySym <= 'Z')
        return static_cast<int32_t>(keySym);
    if (keySym >= 'a' && keySym <= 'z')
        return static_cast<int32_t>(keySym - 'a' + 'A');
    for (const auto& [symbol, code] : g_keyTable)
        if (symbol == keySym)
            return code;
    return 0;
}

uint32_t AM_WindowsWindow::handleEvent(const WindowEvent& event)
{
    if (event.kind == WindowEvent::kKeyRelease)
    {
        passKeyOn(event, false);
        return 0;
    }
    if (!client)
    {
        if (event.kind != WindowEvent::kKeyPress)
            return 0;
        passKeyOn(event, true);
        return kKeyNotHandled;
    }
    switch (event.kind)
    {
        case WindowEvent::kExpose:
            // Each Expose names one rectangle; a window moved over the
            // editor sends many of them, each for a strip.
            client->windowExposedArea(event.x, event.y, event.width, event.height);
            break;
        case WindowEvent::kFocusIn:
            client->windowFocusIn();
            break;
        case WindowEvent::kFocusOut:
            client->windowFocusOut();
            break;
        case WindowEvent::kKeyPress:
        {
            const uint32_t answer = keyPress(event);
            passKeyOn(event, answer == kKeyNotHandled);
            return answer;
        }
        case WindowEvent::kKeyRelease:
            break;
        case WindowEvent::kButtonPress:
            pointerPress(event);
            break;
        case WindowEvent::kButtonRelease:
            pointerRelease(event);
            break;
        case WindowEvent::kMotion:
            pointerMove(event);
            break;
        case WindowEvent::kLeave:
            // A drag keeps the pointer; its release ends it wherever it is.
            if ((event.state & kHeldButtons) == 0)
                client->windowMouseLeft(event.x, event.y);
            break;
    }
    return 0;
}

uint32_t AM_WindowsWindow::keyPress(const WindowEvent& event)
{
    AM_STD::log("getCharcodeFromWindowsKey(%d)", static_cast<int32_t>(event.keySym));
    int32_t code = charcodeFromKeySym(event.keySym);
    AM_STD::log("getCharcodeFromWindowsKey -> %d", code);
    // An open text input takes what the key types (the text holds no
    // control character, so an editing key types none); its editing keys go
    // on as codes. A keypad key's symbol is that of its arrow or Delete even
    // while Num Lock makes it type a digit or the point.
    const bool takesText = client->windowTakesText();
    if (takesText && !event.text.empty())
    {
        client->windowText(event.text);
        return 0;
    }
    // Tab moves between a dialog's fields and Delete removes what follows
    // the caret, as in the system's own text fields.
    if (const int32_t editing = takesText ? textInputKey(event.keySym) : 0)
        code = editing;
    // A sign or a punctuation mark goes as the character the layout types,
    // so that the '.', '+' and '-' of a typed value arrive as themselves,
    // with or without Shift; the keypad's digits too.
    if (const int32_t typed = typedSign(event.text))
        code = typed;
    // An open text input keeps every key, as a system edit field does: a
    // Home or a page key meant for the field must not move the host's song.
    if (code == 0)
        return takesText ? 0 : kKeyNotHandled;
    AM_STD::log("WM_KEYDOWN %d", code);
    // Of the modifiers only Alt goes with a key: Alt+U and Alt+R are undo
    // and redo. An open text input gets Control as well, for its Control+V,
    // and Shift, for Shift+Tab.
    const uint32_t passed =
        AM_Platform::Modifier::kAlt |
        (takesText ? AM_Platform::Modifier::kControl | AM_Platform::Modifier::kShift : 0u);
    client->windowKey(code, modifierBits(event.state) & passed);
    return 0;
}

void AM_WindowsWindow::passKeyOn(const WindowEvent& event, bool unused)
{
    // A key another client sent (a host handing the editor the keys of its
    // own window) never goes back to it: the two would pass it to and fro.
    if (event.keyCode >= keysHandedOn.size() || event.sent)
        return;
    // A release goes where its press went.
    const bool press = event.kind == WindowEvent::kKeyPress;
    bool& handedOn = keysHandedOn[event.keyCode];
    const bool pass = press ? unused : handedOn;
    handedOn = press && unused;
    if (pass && window)
        window->passKeyToParent(event);
}

void AM_WindowsWindow::pointerPress(const WindowEvent& event)
{
    if (event.button == kWheelUp || event.button == kWheelDown)
    {
        if (window)
            window->takeFocus();
        client->windowWheel(event.x, event.y, modifierBits(event.state),
                            event.button == kWheelUp ? 1 : -1);
        return;
    }
    if (!isPressButton(event.button) || g_buttonDownGuard)
        return;
    g_buttonDownGuard = true;
    if (window)
        window->takeFocus();
    // The state holds the buttons held before this press.
    uint32_t modifiers = modifierBits(event.state);
    if (event.button == Button3)
        modifiers |= AM_Platform::Modifier::kSecondary;
    if (!client->windowMouseDown(event.x, event.y, modifiers))
    {
        g_buttonDownGuard = false;
        return;
    }
    capturing = true;
    if (window)
        window->takeFocus();
}

void AM_WindowsWindow::pointerRelease(const WindowEvent& event)
{
    if (!isPressButton(event.button))
        return;
    lastTickNs = static_cast<int64_t>(AM_Platform::monotonicNanoseconds());
    client->windowMouseUp(event.x, event.y);
    capturing = false;
    client->windowTick();
    g_buttonDownGuard = false;
}

void AM_WindowsWindow::pointerMove(const WindowEvent& event)
{
    if (g_moveGuard)
        return;
    g_moveGuard = true;
    const bool held = (event.state & kHeldButtons) != 0;
    const bool tookOver = client->windowMouseMove(event.x, event.y, held);
    if (held)
    {
        const auto now = static_cast<int64_t>(AM_Platform::monotonicNanoseconds());
        timeSinceLastTickNs = now - lastTickNs;
        // While the host starves the timer during a drag, the moves tick.
        if (timeSinceLastTickNs > int64_t{kDragTickIntervalMs} * 1000000)
        {
            client->windowTick();
            lastTickNs = now;
        }
    }
    g_moveGuard = false;
    // A drag that left the window took the pointer with its release.
    if (tookOver)
    {
        g_buttonDownGuard = false;
        capturing = false;
    }
}
