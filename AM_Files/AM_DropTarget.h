// The editor window's side of windowing-system drag and drop: the drop
// target that turns incoming drags into the editor's drag session, and the
// outgoing drag of items that leave the editor.
//
// Thread: user interface; the outgoing drag loop runs nested on it, and the
// drop target's calls arrive on it too.
#pragma once

#include "AM_Files/AM_DragDrop.h"
#include "platform/AM_DragData.h"

#include <cstdint>
#include <string>

namespace AM_DragDrop
{

class CDropTarget;
class SessionCoreWin;

// What the drop target needs of the editor's view manager.
class DropHost
{
public:
    virtual ~DropHost() = default;
    virtual SessionCoreWin& getDragCore() = 0;
    // A drag from outside entered: make a new session on the core.
    virtual void beginExternalDrag(SessionCore& core) = 0;
    // Turns the paths of an incoming drag into items of the contents.
    virtual void addDroppedFiles(const AM_Clipboard::Paths& paths,
                                 AM_Clipboard::Clipboard& contents) = 0;
    // Finds the receiver at the core's position, asks it what a drop would
    // do and moves its answer into the core; returns the core's effect.
    virtual uint32_t dragOver() = 0;
    // The receiver's performDrop; false without a receiver.
    virtual bool dropOnReceiver() = 0;
    // The drag left the editor or was dropped.
    virtual void endDrag() = 0;
    // An outgoing drag could not leave the editor; the text says why, for
    // the user who dragged (told at the editor's next tick: the host may
    // still be inside the drag).
    virtual void dragFailed(const std::string& text) = 0;
    // The editor's offset inside its window and its scale: editor
    // coordinates are (window - origin) / scale.
    virtual float getOriginX() const = 0;
    virtual float getOriginY() const = 0;
    virtual float getScale() const = 0;
};

// The drag state of an editor window.
class SessionCoreWin : public SessionCore
{
public:
    CDropTarget* dropTarget = nullptr;
    bool inWindowsDrag = false; // an outgoing drag loop runs

    // The outgoing drag: the initiator's items (promises made in a fresh
    // promises folder) leave through the window's drag loop; a move of real
    // files reported by the target calls the initiator's itemsMoved. A
    // promise that fails, or an item without paths, ends the drag with a
    // log line, the cursor restored and the promises folder removed. The
    // answer is empty, or, when the promises folder could not be made, the
    // text that tells the user who dragged.
    static std::string doDragDrop(SessionCoreWin& core, AM_Platform::DragSourceWindow& window);
};

// The drop target of one editor window; the window hands it the drags that
// come over it.
class CDropTarget : public AM_Platform::DropTargetHandler
{
public:
    CDropTarget(DropHost& host, AM_Platform::DragSourceWindow* window);
    CDropTarget(const CDropTarget&) = delete;
    CDropTarget& operator=(const CDropTarget&) = delete;

    // A drag came over the window at (x, y) in window coordinates; keyState
    // holds AM_Platform::DragKey bits, effect the source's allowed
    // AM_Platform::DropEffect bits on entry and the answer on return. The
    // data object is kept until Drop or DragLeave.
    void DragEnter(AM_Platform::DragData* data, uint32_t keyState, int32_t x, int32_t y,
                   uint32_t& effect) override;
    // The pointer moved; effect receives the effect a drop would have.
    void DragOver(uint32_t keyState, int32_t x, int32_t y, uint32_t& effect) override;
    void DragLeave() override;
    // The drop; effect receives the effect of the drop, none when nothing
    // was done.
    void Drop(AM_Platform::DragData* data, uint32_t keyState, int32_t x, int32_t y,
              uint32_t& effect) override;

private:
    void storePosition(uint32_t keyState, int32_t x, int32_t y);
    void finish();

    DropHost* host;
    AM_Platform::DragSourceWindow* window;
    AM_Platform::DragData* data = nullptr;
};

} // namespace AM_DragDrop
