// Showing a file or folder in the desktop's file manager, the stand-in for
// opening its folder in the explorer with the item selected.
#pragma once

#include <string>
#include <vector>

namespace AM_Platform
{

// Thread: UI. Asks the file manager over D-Bus
// (org.freedesktop.FileManager1.ShowItems, through dbus-send) to show the
// item selected; when that cannot be done, opens the item's folder with
// xdg-open. Both programs get an argument vector, never a shell line. The
// path must be absolute. Returns false when neither worked; `error` then
// holds the last exit status (or -1 when no program could be started).
bool revealItem(const std::string& absolutePath, int& error);

// Thread: UI. The shell's "open" of a web page, document or folder: starts
// xdg-open with the target as its one argument, only for an http or https
// address without blanks or control characters, or for an existing file or
// folder whose canonical path lies inside one of the allowed folders.
// Returns false, starting nothing, for any other target, and when xdg-open
// failed.
bool openExternal(const std::string& target, const std::vector<std::string>& allowedFolders);

// The path with every byte but unreserved characters and "/" percent-encoded
// (RFC 3986), as file URIs and trash records store it.
std::string percentEncodePath(const std::string& path);
// "file://" plus the encoded path.
std::string fileUri(const std::string& absolutePath);

} // namespace AM_Platform
