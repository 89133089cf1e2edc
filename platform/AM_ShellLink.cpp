// Symbolic links and one-line path files as shortcuts.
#include "platform/AM_ShellLink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace AM_Platform
{

namespace
{

// Resolves a shortcut in two steps: obtain the stored text, then test whether the path it names
// exists. The entry's own type picks the reader, readlink for a symbolic link and a strict
// one-line parser for a regular file. Both results pass through the same step that makes a
// relative target start from the link's folder. A failure before that step leaves the status at
// NotALink with an errno value.
constexpr size_t kMaxLinkFileBytes = 4096;

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string absoluteAgainst(const std::string& target, const std::string& linkPath)
{
    if (!target.empty() && target.front() == '/')
        return target;
    const std::string folder = folderOf(linkPath);
    // A link "/a/l" storing "x" gives "/a/x", and "/l" gives "/x"; the root case avoids a double
    // slash. Any ".." in the target is left for the system to resolve.
    return folder == "/" ? "/" + target : folder + "/" + target;
}

// The single path line of a small text file, or nothing.
bool readPathLine(const std::string& path, std::string& line, int& error)
{
    // O_NOFOLLOW makes the open fail if the entry has become a symbolic link since the caller's
    // lstat.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
    {
        error = errno;
        return false;
    }
    std::string content;
    char buffer[1024];
    bool tooLong = false;
    for (;;)
    {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            error = errno;
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<size_t>(n));
        // Checked after each chunk, so a huge file is dropped early. The limit counts the line end
        // too.
        if (content.size() > kMaxLinkFileBytes)
        {
            tooLong = true;
            break;
        }
    }
    close(fd);
    // Preset for the format checks below, which all fail with EINVAL; success resets it to 0.
    error = EINVAL;
    if (tooLong || content.find('\0') != std::string::npos)
        return false;
    // Just one line end is removed, LF before CR, so "/a\r\n" becomes "/a" while "/a\n\n" keeps a
    // line break and is rejected below.
    if (!content.empty() && content.back() == '\n')
        content.pop_back();
    if (!content.empty() && content.back() == '\r')
        content.pop_back();
    if (content.empty() || content.front() != '/' ||
        content.find_first_of("\r\n") != std::string::npos)
        return false;
    line = content;
    error = 0;
    return true;
}

} // namespace

LinkResolution resolveLink(const std::string& linkPath)
{
    LinkResolution result;
    struct stat st
    {
    };
    if (linkPath.empty() || lstat(linkPath.c_str(), &st) != 0)
    {
        // An empty path skips lstat, so errno would be left over from some earlier call.
        result.error = linkPath.empty() ? ENOENT : errno;
        return result;
    }
    std::string stored;
    if (S_ISLNK(st.st_mode))
    {
        // A link size of 0 falls back to 255. The spare bytes let a complete read end short of the
        // buffer.
        std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
        for (;;)
        {
            const ssize_t n = readlink(linkPath.c_str(), buffer.data(), buffer.size());
            if (n < 0)
            {
                result.error = errno;
                return result;
            }
            // readlink cuts silently and adds no terminator, so a completely filled buffer may
            // hold a partial target and is read again at twice the size.
            if (static_cast<size_t>(n) < buffer.size())
            {
                stored.assign(buffer.data(), static_cast<size_t>(n));
                break;
            }
            buffer.resize(buffer.size() * 2); // the link grew meanwhile
        }
    }
    else if (S_ISREG(st.st_mode))
    {
        if (!readPathLine(linkPath, stored, result.error))
            return result;
    }
    else
    {
        result.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return result;
    }

    result.target = absoluteAgainst(stored, linkPath);
    struct stat targetStat
    {
    };
    // Unlike the lstat above, stat follows the whole chain. The target stays filled in for a
    // dangling link, so callers can still show it.
    if (stat(result.target.c_str(), &targetStat) != 0)
    {
        result.status = LinkStatus::Dangling;
        result.error = errno;
        return result;
    }
    result.status = LinkStatus::Resolved;
    return result;
}

int createLink(const std::string& target, const std::string& linkPath)
{
    // The target is stored as given and need not exist; a relative one counts from the link's
    // folder. An existing entry at linkPath is not replaced but gives EEXIST.
    return symlink(target.c_str(), linkPath.c_str()) == 0 ? 0 : errno;
}

} // namespace AM_Platform
