// The drag data object and the text/uri-list codec.
#include "platform/AM_DragData.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace AM_Platform
{

std::optional<uint32_t> DragData::getValue(const std::string& format) const
{
    const auto found = values.find(format);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

namespace
{

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool sameHostName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y)
                      {
                          return std::tolower(static_cast<unsigned char>(x)) ==
                                 std::tolower(static_cast<unsigned char>(y));
                      });
}

// Whether the host of a file: URI names this machine: none, "localhost",
// or the machine's own name (file managers that write the host put that
// one in). Host names compare without regard to case.
bool isLocalHost(const std::string& host)
{
    if (host.empty() || sameHostName(host, "localhost"))
        return true;
    char own[256] = {};
    if (gethostname(own, sizeof own - 1) != 0 || own[0] == 0)
        return false;
    return sameHostName(host, own);
}

// The path of one file: URI, or nothing. Takes "file:///path",
// "file://host/path" for this machine's host, and the short "file:/path".
std::optional<std::string> pathOfUri(const std::string& uri)
{
    static const std::string kScheme = "file:";
    if (uri.compare(0, kScheme.size(), kScheme) != 0)
        return std::nullopt;
    std::string rest = uri.substr(kScheme.size());
    if (rest.compare(0, 2, "//") == 0)
    {
        const size_t slash = rest.find('/', 2);
        if (slash == std::string::npos || !isLocalHost(rest.substr(2, slash - 2)))
            return std::nullopt; // another host, or no path
        rest.erase(0, slash);
    }
    if (rest.empty() || rest.front() != '/')
        return std::nullopt; // a relative path
    std::string path;
    path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i)
    {
        // A URI holds no raw control byte: one there (a zero that would end
        // the path early, a carriage return inside a line) breaks the URI.
        const auto raw = static_cast<unsigned char>(rest[i]);
        if (raw < 0x20 || raw == 0x7F)
            return std::nullopt;
        if (rest[i] != '%')
        {
            path += rest[i];
            continue;
        }
        if (i + 2 >= rest.size())
            return std::nullopt;
        const int high = hexDigit(rest[i + 1]);
        const int low = hexDigit(rest[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        const char byte = static_cast<char>(high * 16 + low);
        if (byte == 0)
            return std::nullopt;
        path += byte;
        i += 2;
    }
    return path;
}

bool unreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

} // namespace

std::vector<std::string> pathsFromUriList(const std::string& uriList)
{
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < uriList.size())
    {
        size_t end = uriList.find('\n', start);
        if (end == std::string::npos)
            end = uriList.size();
        std::string line = uriList.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        if (std::optional<std::string> path = pathOfUri(line))
            paths.push_back(std::move(*path));
    }
    return paths;
}

std::string uriListFromPaths(const std::vector<std::string>& paths)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string list;
    for (const std::string& path : paths)
    {
        list += "file://";
        for (const char c : path)
        {
            const auto byte = static_cast<unsigned char>(c);
            if (unreserved(byte))
                list += c;
            else
            {
                list += '%';
                list += kHex[byte >> 4];
                list += kHex[byte & 15];
            }
        }
        list += "\r\n";
    }
    return list;
}

} // namespace AM_Platform
