// POSIX file-descriptor helpers.
#include "platform/AM_FileIO.h"

#include <cerrno>
#include <unistd.h>

namespace AM_Platform
{

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace AM_Platform
