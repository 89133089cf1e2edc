// What an editor window offers besides its pixels: the plain-text
// clipboard, the size of the screen that shows it and the source of
// outgoing drags; and the face through which the window hands its input
// (pointer, wheel, keys, typed text, exposure, focus, timer ticks) to the
// editor that draws into it.
//
// Thread: user interface.
#pragma once

#include "platform/AM_DragData.h"
#include "platform/AM_PixelWindow.h"

#include <cstdint>
#include <optional>
#include <string>

namespace AM_Platform
{

// Plain UTF-8 text on the system's clipboard.
class TextClipboard
{
public:
    virtual ~TextClipboard() = default;
    // False when the clipboard cannot be taken.
    virtual bool setText(const std::string& text) = 0;
    // The text on the clipboard; nothing when there is none or it cannot be
    // read.
    virtual std::optional<std::string> getText() = 0;
    // Whether the text the last getText answered is only the start of the
    // clipboard's, which held more than the window takes.
    virtual bool lastTextCut() const { return false; }
};

// A clipboard of the process's own, for windows without a display.
class MemoryClipboard : public TextClipboard
{
public:
    bool setText(const std::string& text) override;
    std::optional<std::string> getText() override;

private:
    std::optional<std::string> held;
};

struct ScreenSize
{
    int width = 0;
    int height = 0;
    bool valid = false;
};

// A rectangle of the screen in the root window's pixels.
struct ScreenRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool valid = false;
};

// A window the editor draws into, with its services.
class EditorWindow : public PixelWindow
{
public:
    virtual TextClipboard* clipboard() = 0;
    // The whole screen (monitor) that holds the window.
    virtual ScreenSize screenSize() = 0;
    // The part of the screen that windows may cover (without panels and
    // docks); the whole screen where nothing says otherwise.
    virtual ScreenSize workArea() { return screenSize(); }
    // Null when drags cannot leave the window.
    virtual DragSourceWindow* dragSource() = 0;
    // The receiver of the drags that come over the window (null: none);
    // windows that take no drags ignore it.
    virtual void setDropTarget(DropTargetHandler* target) { (void)target; }
    // The editor that draws into the window goes away first: the window
    // tells it nothing from now on.
    virtual void releaseClient() {}
};

// An editor window without a display: the picture lands in an image of
// the window's size, the clipboard is the process's own and the screen has
// a fixed size.
class HeadlessEditorWindow : public EditorWindow
{
public:
    static constexpr int kScreenWidth = 1920;
    static constexpr int kScreenHeight = 1080;

    HeadlessEditorWindow(int width, int height) : screen(width, height) {}
    PixelSurface* acquireSurface() override { return &screen; }
    TextClipboard* clipboard() override { return &memory; }
    ScreenSize screenSize() override { return {kScreenWidth, kScreenHeight, true}; }
    DragSourceWindow* dragSource() override { return nullptr; }
    const HeadlessWindow& image() const { return screen; }

private:
    HeadlessWindow screen;
    MemoryClipboard memory;
};

// Modifier bits of pointer and key events.
namespace Modifier
{
constexpr uint32_t kShift = 1;
constexpr uint32_t kSecondary = 2; // the right button or the Super key
constexpr uint32_t kControl = 4;
constexpr uint32_t kAlt = 8;
} // namespace Modifier

// What the window tells the editor. Points are window pixels.
class WindowClient
{
public:
    virtual ~WindowClient() = default;
    // The window the editor draws into from now on; null when it goes.
    virtual void windowAttached(EditorWindow* window) = 0;
    // A button was pressed; true when the editor tracks the pointer now.
    virtual bool windowMouseDown(int x, int y, uint32_t modifiers) = 0;
    virtual void windowMouseUp(int x, int y) = 0;
    // The pointer moved, with a button held or not; true when the move
    // started a drag that took the pointer over.
    virtual bool windowMouseMove(int x, int y, bool buttonHeld) = 0;
    // The pointer left the window without a button held, for (x, y)
    // outside it.
    virtual void windowMouseLeft(int x, int y)
    {
        (void)x;
        (void)y;
    }
    // One notch: +1 or -1.
    virtual void windowWheel(int x, int y, uint32_t modifiers, int step) = 0;
    // A key by its program code; false when nothing took it.
    virtual bool windowKey(int32_t code, uint32_t modifiers) = 0;
    // Whether typed text goes to an open text input now.
    virtual bool windowTakesText() = 0;
    // Typed text (UTF-8) for the open text input.
    virtual void windowText(const std::string& utf8) = 0;
    // The window must be painted again: the bounds of the editor's
    // picture are presented at once and redrawn whole a few ticks later.
    virtual void windowExposed() = 0;
    // Only the rectangle (window pixels) of the window lost its pixels; a
    // client that cannot present a part presents the whole.
    virtual void windowExposedArea(int x, int y, int width, int height)
    {
        (void)x;
        (void)y;
        (void)width;
        (void)height;
        windowExposed();
    }
    virtual void windowFocusIn() = 0;
    // The window lost the keyboard focus.
    virtual void windowFocusOut() = 0;
    // The 25 ms timer.
    virtual void windowTick() = 0;
};

} // namespace AM_Platform
