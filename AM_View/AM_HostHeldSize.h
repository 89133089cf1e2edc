// The size a host's window holds for an open editor: the editor's scale
// and the position of its theme when the host last took the editor's size,
// and the way back to them when the host refuses a new size, so that the
// editor stays whole in the host's window and tells the host the size the
// window has.
//
// Thread: user interface.
#pragma once

#include <cstdint>
#include <functional>

class AM_ViewMan;

class AM_HostHeldSize
{
public:
    // Asks the host for a size in pixels; true when the host takes it.
    using AskHost = std::function<bool(int32_t width, int32_t height)>;

    // The host took the size the editor shows now.
    void taken(const AM_ViewMan& owner);
    // The host refused the size the editor shows now. A theme of another
    // size goes back to the theme the window was sized for (which loads at
    // the next tick and asks for its size again), and the stored skin name
    // with it; otherwise the editor goes back to the scale the host took,
    // which is stored. Refused before the host took any size (at the
    // opening), the editor takes the largest smaller size that ask makes
    // the host take; with none taken it stays as it opened. Does nothing
    // while a refusal is being undone.
    void refused(AM_ViewMan& owner, const AskHost& ask);
    // A refused size is being undone (the editor's own size requests of the
    // way back come from it).
    bool isRestoring() const { return restoring; }

private:
    float heldScale = 0.0f;
    int32_t heldTheme = -1;
    bool restoring = false;
};
