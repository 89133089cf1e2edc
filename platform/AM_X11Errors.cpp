// The process's X error handler while the editor has connections open: our
// connections' errors are noted, all others go on.
#include "platform/AM_X11Errors.h"

#include "platform/AM_ModulePath.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

namespace AM_Platform
{

namespace
{

struct Slot
{
    std::atomic<Display*> display{nullptr};
    std::atomic<uint32_t> count{0};
    std::atomic<uint8_t> lastCode{0};
    std::atomic<uint8_t> lastRequest{0};
};

Slot g_slots[kMaxOwnDisplays];
// Serialises our installs and restores.
std::mutex g_installMutex;
int g_adopted = 0;
// The handler ours hands other connections' errors to.
std::atomic<XErrorHandler> g_previous{nullptr};
// Whether this library stays loaded because another handler keeps ours
// (under the install mutex).
bool g_keptLoaded = false;

Slot* slotOf(Display* display)
{
    for (Slot& slot : g_slots)
        if (slot.display.load(std::memory_order_acquire) == display)
            return &slot;
    return nullptr;
}

// Called by Xlib, with the display unlocked, on the thread that read the
// error; it must not send requests. Errors of other connections reach the
// handler installed before ours, as if ours were not there.
int routeError(Display* display, XErrorEvent* event)
{
    if (Slot* slot = display ? slotOf(display) : nullptr)
    {
        slot->count.fetch_add(1, std::memory_order_relaxed);
        slot->lastCode.store(event->error_code, std::memory_order_relaxed);
        slot->lastRequest.store(event->request_code, std::memory_order_relaxed);
        return 0;
    }
    const XErrorHandler previous = g_previous.load(std::memory_order_acquire);
    return previous ? previous(display, event) : 0;
}

} // namespace

bool adoptDisplayErrors(_XDisplay* display)
{
    if (!display)
        return false;
    std::lock_guard<std::mutex> hold(g_installMutex);
    Slot* free = slotOf(nullptr);
    if (!free)
        return false;
    free->count.store(0, std::memory_order_relaxed);
    free->display.store(display, std::memory_order_release);
    if (g_adopted++ == 0)
    {
        // Ours may still be installed under a handler that another client
        // put over it; it is not its own previous handler then.
        const XErrorHandler previous = XSetErrorHandler(routeError);
        if (previous != routeError)
            g_previous.store(previous, std::memory_order_release);
    }
    return true;
}

void releaseDisplayErrors(_XDisplay* display)
{
    if (!display)
        return;
    std::lock_guard<std::mutex> hold(g_installMutex);
    Slot* slot = slotOf(display);
    if (!slot)
        return;
    slot->display.store(nullptr, std::memory_order_release);
    if (--g_adopted > 0)
        return;
    const XErrorHandler current = XSetErrorHandler(g_previous.load(std::memory_order_acquire));
    if (current == routeError)
        return;
    // Another handler went in over ours: it stays, and ours, which it may
    // call on or put back later, passes every error on. Xlib and that
    // handler's owner outlive this library, so the library stays loaded.
    XSetErrorHandler(current);
    if (!g_keptLoaded && keepModuleLoaded(reinterpret_cast<const void*>(&routeError)))
        g_keptLoaded = true;
}

DisplayErrors takeDisplayErrors(_XDisplay* display)
{
    DisplayErrors errors;
    Slot* slot = display ? slotOf(display) : nullptr;
    if (!slot)
        return errors;
    errors.count = slot->count.exchange(0, std::memory_order_relaxed);
    errors.lastCode = slot->lastCode.load(std::memory_order_relaxed);
    errors.lastRequest = slot->lastRequest.load(std::memory_order_relaxed);
    return errors;
}

} // namespace AM_Platform
