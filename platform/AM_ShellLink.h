// Shortcuts: a symbolic link, or a small regular file that holds one path
// line, stands for a shell link of the same name.
#pragma once

#include <string>

namespace AM_Platform
{

enum class LinkStatus
{
    Resolved, // target names an existing entry
    Dangling, // a link whose target does not exist (or cannot be examined)
    NotALink, // neither a symbolic link nor a one-line path file
};

struct LinkResolution
{
    LinkStatus status = LinkStatus::NotALink;
    std::string target; // the stored target, a relative one taken from the link's folder
    int error = 0;      // errno of the failure, 0 when none applies
};

// Thread: any. Reads the link at `linkPath` without following chains
// further than the system does when it tests the target: a symbolic link
// loop is Dangling (ELOOP), never a hang. A regular file counts as a link
// when it is at most 4 KiB, holds no zero byte and has exactly one line, an
// absolute path (a final line end is allowed).
LinkResolution resolveLink(const std::string& linkPath);

// Thread: any. Creates a symbolic link at linkPath naming target; errno
// value on failure, 0 on success.
int createLink(const std::string& target, const std::string& linkPath);

} // namespace AM_Platform
