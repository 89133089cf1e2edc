// The freedesktop.org Trash: the home trash and the trash folders of other
// mounts, each with files/ and info/*.trashinfo records.
#include "platform/AM_Trash.h"

#include "platform/AM_FileIO.h"

#include "platform/AM_Environment.h"
#include "platform/AM_KnownFolders.h"
#include "platform/AM_Reveal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace AM_Platform
{

namespace
{

std::string errnoText(const std::string& what, int code)
{
    return what + ": " + AM_errorText(code);
}

bool makeFolder(const std::string& dir)
{
    for (size_t at = 1; at <= dir.size(); ++at)
    {
        if (at != dir.size() && dir[at] != '/')
            continue;
        if (mkdir(dir.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st
    {
    };
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string absolutePath(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    char* cwd = getcwd(nullptr, 0);
    std::string base = cwd ? cwd : "/";
    std::free(cwd);
    return base == "/" ? "/" + path : base + "/" + path;
}

std::string baseName(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool removeTree(const std::string& path)
{
    struct stat st
    {
    };
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return unlink(path.c_str()) == 0;
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    bool ok = true;
    // NOLINTNEXTLINE(concurrency-mt-unsafe): each directory stream is read by one thread (glibc)
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        ok = removeTree(path + "/" + name) && ok;
    }
    closedir(dir);
    return rmdir(path.c_str()) == 0 && ok;
}

bool copyFileContents(const std::string& from, const std::string& to, mode_t mode)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (out < 0)
    {
        close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        if (!writeAll(out, std::string(buffer, static_cast<size_t>(n))))
        {
            ok = false;
            break;
        }
    }
    close(in);
    ok = close(out) == 0 && ok;
    return ok;
}

// Copies a tree, links as links; false at the first failure.
bool copyTree(const std::string& from, const std::string& to)
{
    struct stat st
    {
    };
    if (lstat(from.c_str(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
    {
        std::vector<char> target(static_cast<size_t>(st.st_size) + 1);
        const ssize_t n = readlink(from.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size())
            return false;
        return symlink(std::string(target.data(), static_cast<size_t>(n)).c_str(), to.c_str()) == 0;
    }
    if (S_ISREG(st.st_mode))
        return copyFileContents(from, to, st.st_mode);
    if (!S_ISDIR(st.st_mode))
        return false; // devices, sockets and pipes are not carried across
    if (mkdir(to.c_str(), 0700) != 0)
        return false;
    DIR* dir = opendir(from.c_str());
    if (!dir)
        return false;
    bool ok = true;
    // NOLINTNEXTLINE(concurrency-mt-unsafe): each directory stream is read by one thread (glibc)
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!copyTree(from + "/" + name, to + "/" + name))
        {
            ok = false;
            break;
        }
    }
    closedir(dir);
    return chmod(to.c_str(), st.st_mode & 07777) == 0 && ok;
}

std::string deletionDate()
{
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The name in the trash: stem, counter (".2" and on) and extension, with
// the stem cut (never inside a UTF-8 character) so that the name and its
// record's ".trashinfo" fit a file name of NAME_MAX bytes. The record keeps
// the whole original path, so a restore gets the full name back.
std::string trashName(const std::string& stem, int counter, const std::string& extension)
{
    constexpr size_t kMostBytes = NAME_MAX - (sizeof ".trashinfo" - 1);
    const std::string suffix = (counter == 1 ? "" : "." + std::to_string(counter)) + extension;
    if (stem.size() + suffix.size() <= kMostBytes)
        return stem + suffix;
    size_t keep = kMostBytes > suffix.size() ? kMostBytes - suffix.size() : 0;
    while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
        --keep;
    return stem.substr(0, keep) + suffix;
}

// Reserves a free name by creating its .trashinfo record exclusively.
bool reserveName(const std::string& trash, const std::string& wanted, const std::string& record,
                 std::string& name, std::string& infoPath)
{
    size_t dot = wanted.find('.', 1);
    // A long tail after the first dot is no extension to keep whole.
    if (dot != std::string::npos && wanted.size() - dot > 32)
        dot = wanted.find_last_of('.');
    if (dot == 0 || (dot != std::string::npos && wanted.size() - dot > 32))
        dot = std::string::npos;
    const std::string stem = dot == std::string::npos ? wanted : wanted.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : wanted.substr(dot);
    for (int counter = 1; counter < 100000; ++counter)
    {
        name = trashName(stem, counter, extension);
        struct stat st
        {
        };
        if (lstat((trash + "/files/" + name).c_str(), &st) == 0)
            continue;
        infoPath = trash + "/info/" + name + ".trashinfo";
        const int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool ok = writeAll(fd, record) && fsync(fd) == 0;
        if (close(fd) != 0 || !ok)
        {
            unlink(infoPath.c_str());
            return false;
        }
        return true;
    }
    errno = EEXIST;
    return false;
}

// The device of the folder, or of its nearest ancestor that exists.
std::optional<dev_t> deviceOf(std::string folder)
{
    for (;;)
    {
        struct stat st
        {
        };
        if (stat(folder.c_str(), &st) == 0)
            return st.st_dev;
        const size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos || folder == "/")
            return std::nullopt;
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
}

// The top directory of the mount that holds the (resolved) folder: the last
// ancestor on the folder's own device.
std::string mountTop(const std::string& folder, dev_t device)
{
    std::string top = folder;
    while (top != "/")
    {
        const size_t slash = top.find_last_of('/');
        const std::string parent = slash == 0 ? "/" : top.substr(0, slash);
        struct stat st
        {
        };
        if (stat(parent.c_str(), &st) != 0 || st.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

// A trash folder of the user's own below the top directory: made when
// missing, and refused when it is a link or belongs to someone else.
bool ownFolder(const std::string& dir)
{
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st
    {
    };
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

// The trash of another mount: $topdir/.Trash/$uid when $topdir/.Trash is a
// real sticky folder, else $topdir/.Trash-$uid; empty when neither can be
// used.
std::string topTrashFolder(const std::string& top)
{
    const std::string base = top == "/" ? "" : top;
    const std::string uid = std::to_string(getuid());
    struct stat shared
    {
    };
    if (lstat((base + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX) && ownFolder(base + "/.Trash/" + uid))
        return base + "/.Trash/" + uid;
    if (ownFolder(base + "/.Trash-" + uid))
        return base + "/.Trash-" + uid;
    return {};
}

// Where an entry goes: a trash folder and the path its record names
// (absolute in the home trash, relative to the top directory elsewhere).
struct TrashPlace
{
    std::string folder;
    std::string recordedPath;
};

TrashPlace placeFor(const std::string& source, const std::string& homeTrash)
{
    TrashPlace home{homeTrash, source};
    const size_t slash = source.find_last_of('/');
    const std::string parent = slash == 0 ? "/" : source.substr(0, slash);
    char* resolved = realpath(parent.c_str(), nullptr);
    if (!resolved)
        return home;
    const std::string folder = resolved;
    std::free(resolved);
    struct stat st
    {
    };
    const std::optional<dev_t> homeDevice = deviceOf(homeTrash);
    if (stat(folder.c_str(), &st) != 0 || !homeDevice || *homeDevice == st.st_dev)
        return home;
    const std::string top = mountTop(folder, st.st_dev);
    const std::string trash = topTrashFolder(top);
    if (trash.empty())
        return home; // copied across into the home trash instead
    const std::string full = (folder == "/" ? "" : folder) + "/" + baseName(source);
    return {trash, full.substr(top == "/" ? 1 : top.size() + 1)};
}

// Whether the folder (its lstat in `folder`) is the top of a mount: its
// parent lies on another device, or is the folder itself (the root).
bool isMountTop(const std::string& path, const struct stat& folder)
{
    struct stat parent
    {
    };
    if (stat((path + "/..").c_str(), &parent) != 0)
        return false;
    return parent.st_dev != folder.st_dev || parent.st_ino == folder.st_ino;
}

} // namespace

std::string trashFolder()
{
    const auto data = knownFolder(KnownFolder::DataHome);
    return data ? *data + "/Trash" : std::string();
}

bool moveToTrash(const std::string& path, std::string& error)
{
    // "Bank/" names the folder Bank: without the slashes its parent and its
    // recorded path are those of the folder itself.
    const std::string source = stripTrailingSlash(absolutePath(path));
    const std::string homeTrash = trashFolder();
    struct stat st
    {
    };
    if (path.empty() || lstat(source.c_str(), &st) != 0)
    {
        error = errnoText(path, path.empty() ? ENOENT : errno);
        return false;
    }
    const std::string name = baseName(source);
    if (homeTrash.empty() || name.empty() || name == "/" || name == "." || name == "..")
    {
        error = path + ": cannot be moved to the trash";
        return false;
    }
    if (S_ISDIR(st.st_mode) && isMountTop(source, st))
    {
        // Its files cannot be moved as one: a copy across would empty the
        // mounted file system.
        error = path + ": is the top of a mounted file system and cannot be moved to the trash";
        return false;
    }
    const TrashPlace place = placeFor(source, homeTrash);
    const std::string& trash = place.folder;
    if (source == trash || source.rfind(trash + "/", 0) == 0)
    {
        error = path + ": lies in the trash already";
        return false;
    }
    if (!makeFolder(trash + "/files") || !makeFolder(trash + "/info"))
    {
        error = errnoText(trash, errno);
        return false;
    }

    const std::string record = "[Trash Info]\nPath=" + percentEncodePath(place.recordedPath) +
                               "\nDeletionDate=" + deletionDate() + "\n";
    std::string trashName, infoPath;
    if (!reserveName(trash, name, record, trashName, infoPath))
    {
        error = errnoText(trash + "/info", errno);
        return false;
    }
    const std::string destination = trash + "/files/" + trashName;
    if (rename(source.c_str(), destination.c_str()) == 0)
        return true;
    if (errno != EXDEV)
    {
        error = errnoText(path, errno);
        unlink(infoPath.c_str());
        return false;
    }
    // Another file system: copy, and remove the original only after the
    // whole copy is in place.
    if (!copyTree(source, destination))
    {
        error = errnoText(path, errno ? errno : EIO) + " (copy into the trash failed)";
        removeTree(destination);
        unlink(infoPath.c_str());
        return false;
    }
    if (!removeTree(source))
    {
        error = errnoText(path, errno) + " (copied into the trash, but not all of the original "
                                         "could be removed)";
        return false;
    }
    return true;
}

} // namespace AM_Platform
