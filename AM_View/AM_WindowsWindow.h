// The native window of an open editor: an X11 child of the window the host
// lends, named after the product's bundle ("com.vexo.QuintarXR.vst.window"),
// with the 25 ms timer that drives the whole editor and the event procedure
// that turns X events into the editor's pointer, wheel, key, exposure, focus
// and tick calls. The host's run loop (or the editor's own poll loop) calls
// runLoopStep when the window's descriptors are readable.
//
// Thread: user interface; the guards and the key table are shared by every
// window of the process, which all run on that one thread.
#pragma once

#include "platform/AM_EditorWindow.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace AM_Platform
{
class X11ChildWindow;
struct WindowEvent;
} // namespace AM_Platform

class AM_WindowsWindow
{
public:
    // The bundle identifier the window class is named after.
    static constexpr const char* kBundleIdentifier = "com.vexo.QuintarXR.vst";
    // The smallest pause between two ticks driven by pointer moves with a
    // button held (milliseconds; 0 ticks on every such move).
    static constexpr uint32_t kDragTickIntervalMs = 0;
    // The answer for a key without a program code: not handled.
    static constexpr uint32_t kKeyNotHandled = 0xF00;

    // Creates and maps the child of parent (0: the root window) at (0, 0)
    // with the size, hands it to the client and gives it the keyboard
    // focus. The first window of the process names the window class. Check
    // isOpen: without a display no window is made (error tells why).
    AM_WindowsWindow(int width, int height, unsigned long parent, AM_Platform::WindowClient* client,
                     const char* displayName = nullptr);
    // Takes the window back from the client (unless the client released it
    // first) and destroys it; the last window of the process forgets the
    // class.
    virtual ~AM_WindowsWindow();
    AM_WindowsWindow(const AM_WindowsWindow&) = delete;
    AM_WindowsWindow& operator=(const AM_WindowsWindow&) = delete;

    bool isOpen() const { return window != nullptr; }
    const std::string& getError() const { return error; }
    AM_Platform::X11ChildWindow* getWindow() const { return window.get(); }
    unsigned long windowId() const;
    // The descriptors the run loop waits on: the display connection and the
    // timer (-1 when closed).
    int connectionFd() const;
    int timerFd() const;
    // Handles the events that arrived, then ticks once when the timer ran
    // out since the last step. Returns the events handled.
    int runLoopStep();
    // The new editor size: only this window is resized, the host is asked by
    // the editor object; logs "WINDOW SET TO %d+%d %d+%d".
    void resizeHostFrames(int newWidth, int newHeight);
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The pointer is captured by an accepted press.
    bool isCapturing() const { return capturing; }

    // Handles one event as the window procedure does (tests feed events
    // here, the window feeds its own). The answer is kKeyNotHandled for a
    // key without a program code while no text input is open, else 0. Such
    // a key, and its release, go on to the host's window, which would have
    // had them without the editor's focus (Space starts the host's
    // transport).
    uint32_t handleEvent(const AM_Platform::WindowEvent& event);

    // The program code of a key symbol (0 when it has none): digits and
    // letters as their capital codes, the arrows 28 to 31, Escape 27,
    // Return and keypad Enter 13, BackSpace and Delete 8, F1 to F5 'g',
    // 'c', 's', 'i', 'h'. The table is built on the first key.
    static int32_t charcodeFromKeySym(unsigned long keySym);
    // The modifier bits of an X key and button mask.
    static uint32_t modifierBits(unsigned state);
    // "com.vexo.QuintarXR.vst.window".
    static std::string className();
    static int windowCount();
    // How often the class was named since the process started.
    static int classRegistrations();

private:
    // Logs the X errors of the window's connection since the last look;
    // they never reach the host.
    void reportErrors();
    void pointerPress(const AM_Platform::WindowEvent& event);
    void pointerRelease(const AM_Platform::WindowEvent& event);
    void pointerMove(const AM_Platform::WindowEvent& event);
    uint32_t keyPress(const AM_Platform::WindowEvent& event);
    // Hands a press the editor has no use for (unused) on to the host's
    // window, and the release of a key whose press went there.
    void passKeyOn(const AM_Platform::WindowEvent& event, bool unused);

    std::unique_ptr<AM_Platform::X11ChildWindow> window;
    std::string error;
    int width = 0;
    int height = 0;
    AM_Platform::WindowClient* client = nullptr;
    // Nanoseconds between the last drag tick and the current move, and of
    // the last tick driven by the pointer.
    int64_t timeSinceLastTickNs = 0;
    int64_t lastTickNs = 0;
    bool capturing = false;
    // The X key codes whose press went to the host, for their releases.
    std::array<bool, 256> keysHandedOn{};
};
