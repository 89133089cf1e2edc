// The X errors of the editor's own display connections, kept from the host.
// Xlib has one error handler for the whole process, and its default ends
// the process; a plug-in's request on a window the host already destroyed
// must not end the host. While any connection of ours is open, a handler of
// ours is installed: it notes the errors of our connections and hands every
// other error to the handler that was installed before it.
//
// Thread: any. Our own installs and restores are serialised; the handler
// itself takes no lock.
#pragma once

#include <cstdint>

// NOLINTNEXTLINE(bugprone-reserved-identifier): Xlib's own name for its display
struct _XDisplay;

namespace AM_Platform
{

// The most connections of ours that can be open at once; a connection
// beyond them is refused.
constexpr int kMaxOwnDisplays = 64;

// What the errors of one connection were since they were last taken.
struct DisplayErrors
{
    uint32_t count = 0;
    uint8_t lastCode = 0;    // the X error code (3 BadWindow, 9 BadDrawable, ...)
    uint8_t lastRequest = 0; // the major opcode of the failed request
};

// Notes the errors of display from now on. The first connection installs
// the handler. False when every slot is taken: the connection must then be
// closed unused.
bool adoptDisplayErrors(_XDisplay* display);
// After XCloseDisplay (which may still report errors): the last connection
// puts the previous handler back, unless another handler was installed
// over ours meanwhile, which then stays.
void releaseDisplayErrors(_XDisplay* display);
// The errors noted on display since the last call; they are cleared.
// Call after XSync to learn the fate of the requests sent before it.
DisplayErrors takeDisplayErrors(_XDisplay* display);

} // namespace AM_Platform
