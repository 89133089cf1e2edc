// The write check behind the write-permission export.
#pragma once

#include <string>

namespace AM_Platform
{

// Thread: any. Whether the process, with its effective user and groups, may
// create and change entries in the folder at `path` (write and search
// permission, faccessat with AT_EACCESS). False for anything but an existing
// folder.
bool mayWriteFolder(const std::string& path);

} // namespace AM_Platform
