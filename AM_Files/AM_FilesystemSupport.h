// File-system and desktop operations for the data-folder discovery, the
// preset library and browser, the soundset code and the clipboard: shortcut
// resolution, tree copies and moves, writable folders, the trash, revealing
// an item in the file manager, volumes, and folder listings.
//
// Every operation reports its failures in the log and answers false, zero or
// nothing; none throws. Thread: any (they keep no state).
#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace AM_FilesystemSupport
{

// The target of a shortcut (a symbolic link or a one-line path file) that
// exists. On success isLink is set and isFolder tells whether the target is
// a folder. Without a result isLink is clear and isFolder tells whether
// `link` itself is a folder.
std::optional<boost::filesystem::path> resolveShortcut(const boost::filesystem::path& link,
                                                       bool& isLink, bool& isFolder);

// Copies one regular file to a target where nothing is yet (never
// replacing), with its permission bits, also onto another file system. On
// failure the reason is in error and no part of a new target is left.
bool copyFile(const boost::filesystem::path& source, const boost::filesystem::path& target,
              boost::system::error_code& error);

// Copies a file, or a folder with everything in it, to a target that does
// not exist yet. Symbolic links inside the tree are copied as links, never
// followed. Existing files are never overwritten. A copy that stops half
// way (a full disk, an existing file) logs, answers false and takes away
// what it made, so the target is then as before. The source tree is listed
// before anything is made, so a target inside it is not walked into.
// Named pipes, sockets and devices inside the tree hold no file data and
// are not copied: after a copy, leftOut (when given) gains the reason "not
// a regular file" for each.
bool copyDirectory(const boost::filesystem::path& source, const boost::filesystem::path& target,
                   std::vector<std::string>* leftOut = nullptr);

// Moves a folder by renaming it. A target inside the source is refused. When the rename is refused
// for lack of access, the tree is copied, and the source is removed only after the whole copy
// succeeded; otherwise both stay and the answer is false. Other rename failures (another file
// system among them) answer false without copying.
bool moveFolder(const boost::filesystem::path& source, const boost::filesystem::path& target);

// Moves a file or a folder (a link as the link) by renaming it; when the
// rename is refused for lack of access or because the target lies on another
// file system, the entry is copied and the source removed only after the
// whole copy succeeded. Nothing at the target is ever replaced and a target
// inside the source is refused. False when the entry did not move: a file is
// then whole at its source only; a folder whose removal failed part-way is
// whole at the target and what is left of it stays at the source.
bool movePath(const boost::filesystem::path& source, const boost::filesystem::path& target);

// True when the folder exists or was created (with its parents) and its
// owner may write to it. False when something else is at the path.
bool makeWritable(const boost::filesystem::path& folder);

// True when the owner may read, write and (for folders) search the entry,
// or after the missing owner permissions were added.
bool ensureOwnerPermissions(const boost::filesystem::path& path);

// Permission bits as words, each followed by a blank ("owner_read ...");
// 0 is "no_perms" and 0xFFFF "perms_not_known".
std::string permissionsToString(unsigned bits);

// Moves the file or folder into the user's trash. On failure the reason
// goes to the log and, when asked, to reason; the entry is where it was.
bool moveToRecycleBin(const boost::filesystem::path& path, std::string* reason = nullptr);

// Shows the item in the file manager (its folder opened, the item selected
// where the file manager can).
bool revealInExplorer(const boost::filesystem::path& path);

// Whether both existing paths lie on the same file system; nothing after an
// error (a missing path, for instance).
std::optional<bool> pathsOnSameVolume(const boost::filesystem::path& a,
                                      const boost::filesystem::path& b);

// The first element of a path and the remaining elements joined:
// "Bank/Sub/Lead.qxp" gives "Bank" and "Sub/Lead.qxp". One trailing
// separator is ignored.
std::pair<boost::filesystem::path, boost::filesystem::path>
splitFirstElement(const boost::filesystem::path& path);

// The paths of the folder's entries sorted by path comparison; empty when
// it is missing or no folder. Entries whose whole path text begins with "."
// are left out (none do for an absolute folder).
std::vector<boost::filesystem::path> listDirectorySorted(const boost::filesystem::path& folder);

// The number of regular files in the folder (not in its sub-folders), with
// the same "." rule as listDirectorySorted.
size_t countFiles(const boost::filesystem::path& folder);

} // namespace AM_FilesystemSupport
