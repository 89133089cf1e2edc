// Reveal through the FileManager1 interface, else xdg-open on the folder.
#include "platform/AM_Reveal.h"

#include "platform/AM_Process.h"

#include <algorithm>
#include <filesystem>

#include <vector>

namespace AM_Platform
{

// Hands paths and addresses to desktop programs and judges success by whether the program started
// and exited with 0. Revealing turns the path into an encoded URI for a D-Bus request and falls
// back to opening the parent folder. Opening a target first passes it through two file-local
// checks, one for web addresses and one for allowed folders, and starts a program only if either
// accepts it. No state is kept between calls.
std::string percentEncodePath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes above 0x7F from going negative, which would make the shift
    // below index outside hex. A comma (0x2C) gives hex[2] and hex[12], so "%2C".
    for (unsigned char c : path)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~' || c == '/')
        {
            out += static_cast<char>(c);
        }
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string fileUri(const std::string& absolutePath)
{
    return "file://" + percentEncodePath(absolutePath);
}

bool revealItem(const std::string& absolutePath, int& error)
{
    error = -1;
    if (absolutePath.empty() || absolutePath.front() != '/')
        return false;

    // The URI is percent-encoded, so it holds no "," that dbus-send would
    // read as an array separator.
    const ProgramResult shown =
        runProgram({"dbus-send", "--session", "--print-reply", "--reply-timeout=5000",
                    "--dest=org.freedesktop.FileManager1", "--type=method_call",
                    "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                    "array:string:" + fileUri(absolutePath), "string:"},
                   false);
    if (shown.started && shown.exitStatus == 0)
        return true;
    // If xdg-open then cannot be started, this status is what the caller gets; error stays -1 only
    // when neither program started.
    if (shown.started)
        error = shown.exitStatus;

    std::string folder = absolutePath;
    // Trailing slashes must go first: "/a/b/" would otherwise yield "/a/b", the item itself, and
    // not its parent "/a".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const size_t slash = folder.find_last_of('/');
    folder = slash == 0 ? std::string("/") : folder.substr(0, slash);

    const ProgramResult opened = runProgram({"xdg-open", folder}, false);
    if (opened.started && opened.exitStatus == 0)
        return true;
    if (opened.started)
        error = opened.exitStatus;
    return false;
}

namespace
{

bool isWebAddress(const std::string& target)
{
    const bool scheme = target.rfind("https://", 0) == 0 || target.rfind("http://", 0) == 0;
    for (const char c : target)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return false;
    return scheme;
}

bool insideAllowedFolder(const std::string& target, const std::vector<std::string>& folders)
{
    std::error_code error;
    if (target.empty() || target.front() != '/' || !std::filesystem::exists(target, error))
        return false;
    // Resolving links and ".." on both sides makes the comparison below one of real locations.
    const std::filesystem::path item = std::filesystem::canonical(target, error);
    if (error)
        return false;
    for (const std::string& folder : folders)
    {
        const std::filesystem::path base = std::filesystem::canonical(folder, error);
        if (error || base.empty())
            continue;
        // Paths are compared by whole components, so base "/a/b" admits "/a/b" and "/a/b/c" but
        // not "/a/bc".
        const auto mismatch = std::mismatch(base.begin(), base.end(), item.begin(), item.end());
        if (mismatch.first == base.end())
            return true;
    }
    return false;
}

} // namespace

bool openExternal(const std::string& target, const std::vector<std::string>& allowedFolders)
{
    if (!isWebAddress(target) && !insideAllowedFolder(target, allowedFolders))
        return false;
    const ProgramResult opened = runProgram({"xdg-open", target}, false);
    return opened.started && opened.exitStatus == 0;
}

} // namespace AM_Platform
