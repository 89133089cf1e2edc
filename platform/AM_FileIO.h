// Small POSIX file-descriptor helpers shared by the platform layer.
#pragma once

#include <string>

namespace AM_Platform
{

// Writes the whole text to fd, retrying interrupted and short writes.
// Returns false on any other failure.
bool writeAll(int fd, const std::string& text);

} // namespace AM_Platform
