// One-line value files written through a temporary file and a rename.
#include "platform/AM_ConfigValues.h"

#include "platform/AM_FileIO.h"

#include "platform/AM_Environment.h"
#include "platform/AM_KnownFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace AM_Platform
{

namespace
{

// Stores and reads small settings as one-line files at root/key/name. Both directions take their
// path from valuePath, which checks key and name before it looks up the scope's root. Reading
// returns the first line of a regular file; writing checks the value, creates the folders and
// leaves the swap to replaceFile.
constexpr size_t kMaxValueBytes = size_t{64} * 1024;

std::mutex g_rootMutex;
// Accessed only under g_rootMutex; machineConfigRoot returns a copy, so callers need no lock.
std::string g_machineRoot;

bool safeRelativePath(const std::string& path, bool allowSlash)
{
    if (path.empty() || path.front() == '/' || path.back() == '/')
        return false;
    // c_str() ends at a zero byte, so the system would open a shorter path than the one checked
    // here.
    if (path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // Tests each element between slashes: "a//b" fails on its empty middle, "a/../b" on "..".
    // After the last element start becomes size + 1, which ends the loop.
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        else if (!allowSlash)
            return false;
        const std::string element = path.substr(start, end - start);
        if (element.empty() || element == "." || element == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> scopeRoot(ConfigScope scope)
{
    if (scope == ConfigScope::Machine)
        return machineConfigRoot();
    return knownFolder(KnownFolder::ConfigHome);
}

std::optional<std::string> valuePath(ConfigScope scope, const std::string& key,
                                     const std::string& name, std::string* folder)
{
    if (!safeRelativePath(key, true) || !safeRelativePath(name, false))
        return std::nullopt;
    const auto root = scopeRoot(scope);
    if (!root || root->empty())
        return std::nullopt;
    const std::string dir = *root + "/" + key;
    // The writer needs the folder to create it; the reader passes null and creates nothing.
    if (folder)
        *folder = dir;
    return dir + "/" + name;
}

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

std::string errnoText(const char* what, int code)
{
    return std::string(what) + ": " + AM_errorText(code);
}

bool makeFolders(const std::string& dir, std::string* error)
{
    // Makes each parent in turn: "/etc/xdg/a" tries "/etc", "/etc/xdg", then the whole path.
    // Starting at 1 skips the leading slash, which would give an empty prefix.
    for (size_t at = 1; at <= dir.size(); ++at)
    {
        if (at != dir.size() && dir[at] != '/')
            continue;
        const std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
        {
            setError(error, errnoText(part.c_str(), errno));
            return false;
        }
    }
    struct stat st
    {
    };
    // mkdir also reports EEXIST when a plain file has the name, so the result is checked to be a
    // folder.
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        setError(error, dir + ": not a folder");
        return false;
    }
    return true;
}

} // namespace

void setMachineConfigRoot(const std::string& root)
{
    std::lock_guard<std::mutex> lock(g_rootMutex);
    g_machineRoot = root;
}

std::string machineConfigRoot()
{
    std::lock_guard<std::mutex> lock(g_rootMutex);
    return g_machineRoot.empty() ? std::string("/etc/xdg") : g_machineRoot;
}

std::optional<std::string> readConfigValue(ConfigScope scope, const std::string& key,
                                           const std::string& name)
{
    const auto path = valuePath(scope, key, name, nullptr);
    if (!path)
        return std::nullopt;
    // Not blocking: a named pipe in the value's place would wait for a
    // writer in open; fstat below then turns it away as no regular file.
    const int fd = open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        return std::nullopt;
    }
    std::string content;
    char buffer[4096];
    while (content.size() < kMaxValueBytes)
    {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        content.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    // The last read may overshoot: with 65000 bytes held, another 4096 can still be added.
    if (content.size() > kMaxValueBytes)
        content.resize(kMaxValueBytes);
    const size_t lineEnd = content.find('\n');
    if (lineEnd != std::string::npos)
        content.resize(lineEnd);
    // After the cut at the line feed, a file with "abc\r\n" still ends in the carriage return.
    if (!content.empty() && content.back() == '\r')
        content.pop_back();
    std::string value;
    for (char c : content)
        if (c != '\0')
            value += c;
    return value;
}

bool writeConfigValue(ConfigScope scope, const std::string& key, const std::string& name,
                      const std::string& value, std::string* error)
{
    std::string dir;
    const auto path = valuePath(scope, key, name, &dir);
    if (!path)
    {
        setError(error, "unsafe key or name, or no configuration folder");
        return false;
    }
    // The explicit length 3 keeps the zero byte in the search set. The reader cuts or drops these
    // characters, so such a value might not read back unchanged.
    if (value.find_first_of(std::string("\n\r\0", 3)) != std::string::npos)
    {
        setError(error, "the value holds a line end or a zero byte");
        return false;
    }
    if (!makeFolders(dir, error))
        return false;

    ReplaceFailure failure;
    // With the added line end an empty value is stored as a single "\n" and reads back as an empty
    // text, distinct from a missing file.
    if (!replaceFile(*path, value + "\n", 0644, &failure))
    {
        setError(error, errnoText(path->c_str(), failure.error));
        return false;
    }
    return true;
}

} // namespace AM_Platform
