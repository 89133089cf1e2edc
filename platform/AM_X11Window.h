// The editor's child window on X11: a child of the window the host lends,
// showing rectangles of the drawing buffer with XPutImage (MIT-SHM when the
// display is local and offers it), reporting Expose, and carrying the 25 ms
// drawing timer as a timerfd for the host's run loop.
//
// Thread: user interface. The window has its own display connection.
#pragma once

#include "platform/AM_PixelWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace AM_Platform
{

class X11ChildWindow : public PixelWindow, public PixelSurface
{
public:
    static constexpr const char* kWindowName = "com.vexo.QuintarXR.vst.window";
    static constexpr uint32_t kTimerIntervalMs = 25;

    // Opens the display (null: $DISPLAY) and creates and maps a child of the
    // parent window id (0: the root window) at (0, 0). Nothing and an error
    // text when the display, a 24-bit true-colour visual with the byte order
    // blue, green, red or the window cannot be had.
    static std::unique_ptr<X11ChildWindow> create(const char* displayName, unsigned long parent,
                                                  int width, int height, std::string& error);
    ~X11ChildWindow() override;
    X11ChildWindow(const X11ChildWindow&) = delete;
    X11ChildWindow& operator=(const X11ChildWindow&) = delete;

    PixelSurface* acquireSurface() override { return this; }
    void putPixels(const uint8_t* buffer, int bufferWidth, int bufferHeight, int srcX, int srcY,
                   int dstX, int dstY, int w, int h) override;

    unsigned long windowId() const;
    // The display connection's descriptor, for the host's run loop.
    int connectionFd() const;
    // Called with the exposed region's bounds, in window pixels.
    void setExposeHandler(std::function<void(int x, int y, int w, int h)> handler);
    // Handles the events that have arrived; returns how many.
    int processEvents();
    // Waits until the display has handled every request sent so far.
    void sync();
    bool usesSharedMemory() const;

    // The drawing timer: a non-blocking timerfd that expires every 25 ms.
    int timerFd() const { return timer; }
    // The expirations since the last call (0 when none).
    uint64_t readTimer();

private:
    struct Connection;
    explicit X11ChildWindow(std::unique_ptr<Connection> connection);
    void putShared(const uint8_t* buffer, int bufferWidth, int bufferHeight, int srcX, int srcY,
                   int dstX, int dstY, int w, int h);

    std::unique_ptr<Connection> x;
    std::function<void(int, int, int, int)> onExpose;
    int timer = -1;
};

} // namespace AM_Platform
