// The freedesktop Trash, the stand-in for the recycle bin: the home trash
// in the user's data folder and the trash folders of other mounts.
#pragma once

#include <string>

namespace AM_Platform
{

// Thread: any. Moves the file or folder at `path` (a symbolic link is moved
// as the link) into a trash under a free name and writes its
// info/<name>.trashinfo record (original path, deletion time). An entry on
// the file system of $XDG_DATA_HOME goes to $XDG_DATA_HOME/Trash with its
// absolute path recorded; an entry on another mount goes to that mount's
// $topdir/.Trash/$uid (when $topdir/.Trash is a sticky folder) or
// $topdir/.Trash-$uid, with its path relative to $topdir recorded. When no
// trash of that mount can be made, the entry is copied into the home trash
// and the original removed only after the whole copy succeeded. Returns
// false with a reason in `error` when the entry is missing, is a mount root
// or lies in a trash, or anything fails; then the original is where it was
// and no half copy or record is left.
bool moveToTrash(const std::string& path, std::string& error);

// The home Trash folder used by moveToTrash (it need not exist yet).
std::string trashFolder();

} // namespace AM_Platform
