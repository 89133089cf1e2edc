// The freedesktop Trash in the user's data folder, the stand-in for the
// recycle bin.
#pragma once

#include <string>

namespace AM_Platform
{

// Thread: any. Moves the file or folder at `path` (a symbolic link is moved
// as the link) into $XDG_DATA_HOME/Trash/files under a free name and writes
// its info/<name>.trashinfo record (original path, deletion time). Across
// file systems the entry is copied and the original removed only after the
// whole copy succeeded. Returns false with a reason in `error` when the
// entry is missing, is a mount root or the Trash itself, or anything fails;
// then the original is where it was and no half copy or record is left.
bool moveToTrash(const std::string& path, std::string& error);

// The Trash folder used by moveToTrash (it need not exist yet).
std::string trashFolder();

} // namespace AM_Platform
