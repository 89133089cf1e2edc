// What the windowing system's drag and drop moves: the data object of one
// drag (its files, small named values and the drop description) and the
// window that runs outgoing drags. The XDND face of the editor window fills
// them from and into the protocol (text/uri-list, XdndAction*); tests drive
// them through a scripted window.
//
// Thread: user interface.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace AM_Platform
{

// Drop effects as the windowing system reports them (XdndActionCopy,
// XdndActionMove, XdndActionLink).
namespace DropEffect
{
constexpr uint32_t kNone = 0;
constexpr uint32_t kCopy = 1;
constexpr uint32_t kMove = 2;
constexpr uint32_t kLink = 4;
} // namespace DropEffect

// Key state of a drag event, as the X event state mask holds it.
namespace DragKey
{
constexpr uint32_t kShift = 1;   // ShiftMask
constexpr uint32_t kControl = 4; // ControlMask
constexpr uint32_t kAlt = 8;     // Mod1Mask
} // namespace DragKey

// The image kinds of a drop description; the editor draws its own feedback
// from them.
namespace DropImage
{
constexpr int32_t kInvalid = -1;
constexpr int32_t kNone = 0;
constexpr int32_t kCopy = 1;
constexpr int32_t kMove = 2;
constexpr int32_t kLink = 4;
constexpr int32_t kLabel = 6;
constexpr int32_t kWarning = 7;
constexpr int32_t kNoImage = 8;
} // namespace DropImage

// The text shown under a dragged item: `message` may hold "%1", which stands
// for `insert`.
struct DropDescription
{
    int32_t image = DropImage::kInvalid;
    std::string message;
    std::string insert;
};

// Names of the small values a data object carries.
constexpr const char* kPerformedDropEffect = "Performed DropEffect";
constexpr const char* kDisableDragText = "DisableDragText";

// The data object of one drag.
class DragData
{
public:
    // The files of the drag (text/uri-list), as absolute paths.
    std::vector<std::string> files;
    bool hasFiles() const { return !files.empty(); }

    void setValue(const std::string& format, uint32_t value) { values[format] = value; }
    std::optional<uint32_t> getValue(const std::string& format) const;
    bool hasValue(const std::string& format) const { return values.count(format) != 0; }

    std::optional<DropDescription> description;

private:
    std::map<std::string, uint32_t> values;
};

// What the editor window tells of the drags that come over it: enter once,
// over for every move, then leave or drop. Points are window pixels;
// keyState holds DragKey bits; effect holds the DropEffect bits the source
// allows on entry, and the answer on return from each call.
class DropTargetHandler
{
public:
    virtual ~DropTargetHandler() = default;
    // The data object stays the caller's and lives until leave or drop.
    virtual void DragEnter(DragData* data, uint32_t keyState, int32_t x, int32_t y,
                           uint32_t& effect) = 0;
    virtual void DragOver(uint32_t keyState, int32_t x, int32_t y, uint32_t& effect) = 0;
    virtual void DragLeave() = 0;
    // effect receives the effect of the drop, none when nothing was done.
    virtual void Drop(DragData* data, uint32_t keyState, int32_t x, int32_t y,
                      uint32_t& effect) = 0;
};

// The editor window as the source of an outgoing drag.
class DragSourceWindow
{
public:
    virtual ~DragSourceWindow() = default;
    // Runs the drag loop modally and returns when the drop or the cancel has
    // happened; the target's answer is left in the data object's
    // "Performed DropEffect" value. `effects` are DropEffect bits.
    virtual void runDragLoop(DragData& data, uint32_t effects) = 0;
    // Shows or hides the wait cursor over the window.
    virtual void setWaitCursor(bool waiting) = 0;
};

// The files of a text/uri-list: one URI per line (CR LF or LF), lines
// beginning with "#" ignored. Only local file: URIs ("file:///path",
// "file://localhost/path", "file://<this machine's host name>/path" or
// "file:/path") are taken, with %XX escapes decoded; a URI with another
// scheme or host, a bad escape, an encoded zero byte or a path that is not
// absolute is skipped.
std::vector<std::string> pathsFromUriList(const std::string& uriList);
// The text/uri-list of absolute paths: "file://" URIs, each line ended by
// CR LF, every byte outside the unreserved set and "/" escaped.
std::string uriListFromPaths(const std::vector<std::string>& paths);

} // namespace AM_Platform
