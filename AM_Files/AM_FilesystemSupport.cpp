// File-system and desktop operations on boost.filesystem paths.
#include "AM_Files/AM_FilesystemSupport.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_Environment.h"
#include "platform/AM_Reveal.h"
#include "platform/AM_ShellLink.h"
#include "platform/AM_Trash.h"

#include <boost/filesystem.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>

namespace fs = boost::filesystem;

namespace AM_FilesystemSupport
{

namespace
{

// Follows links, so a dangling link counts as missing, as does a path whose status cannot be read.
// Use anyEntryAt to learn whether a name is taken.
bool existsNoThrow(const fs::path& p)
{
    boost::system::error_code ec;
    const fs::file_status st = fs::status(p, ec);
    return st.type() != fs::status_error && st.type() != fs::file_not_found;
}

// Looks at the entry itself: a dangling link counts as present here, unlike in existsNoThrow.
bool anyEntryAt(const fs::path& p)
{
    boost::system::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    return st.type() != fs::status_error && st.type() != fs::file_not_found;
}

bool startsWithDot(const fs::path& p)
{
    const std::string& text = p.native();
    return !text.empty() && text.front() == '.';
}

// The work list of a tree copy, complete before the first write. `folders` holds target paths
// only, each parent ahead of its children; `files` and `links` pair a source with its target.
struct CopyPlan
{
    std::vector<fs::path> folders;
    std::vector<std::pair<fs::path, fs::path>> files;
    std::vector<std::pair<fs::path, fs::path>> links;
    // The reason for each entry the copy leaves out.
    std::vector<std::string> leftOut;
};

// Lists the tree breadth first without following links inside it.
void planCopy(const fs::path& source, const fs::path& target, CopyPlan& plan)
{
    std::deque<std::pair<fs::path, fs::path>> queue{{source, target}};
    while (!queue.empty())
    {
        // Copied rather than bound by reference, because pop_front destroys the queue's element.
        const auto [from, to] = queue.front();
        queue.pop_front();
        // The throwing iterator is used on purpose: an unreadable folder anywhere in the tree ends
        // the planning, and copyDirectory then fails with nothing made yet.
        for (fs::directory_iterator it(from), end; it != end; ++it)
        {
            const fs::path entry = it->path();
            const fs::path counterpart = to / entry.filename();
            // The entry's own type decides. A link to a folder is recorded as a link and never
            // queued, so a link pointing back up the tree cannot make the walk endless.
            const fs::file_type type = fs::symlink_status(entry).type();
            if (type == fs::directory_file)
            {
                queue.emplace_back(entry, counterpart);
                plan.folders.push_back(counterpart);
            }
            else if (type == fs::symlink_file)
            {
                plan.links.emplace_back(entry, counterpart);
            }
            else if (type == fs::regular_file)
            {
                plan.files.emplace_back(entry, counterpart);
            }
            else
            {
                // Pipes, sockets and devices hold no file data; opening a
                // pipe would block the copy.
                AM_logFormatted("Skipped {} - not a file, folder or link.", entry);
                plan.leftOut.emplace_back("not a regular file");
            }
        }
    }
}

} // namespace

// Gives the target only for a resolved link. In the other cases the answer is empty, `isLink` is
// false even for a link that failed to resolve, and `isFolder` describes the path that was passed
// in. Both flags are set on each return.
std::optional<fs::path> resolveShortcut(const fs::path& link, bool& isLink, bool& isFolder)
{
    const AM_Platform::LinkResolution resolved = AM_Platform::resolveLink(link.string());
    if (resolved.status == AM_Platform::LinkStatus::Resolved)
    {
        isLink = true;
        boost::system::error_code ec;
        // The error is dropped: a target that is missing or cannot be looked at is reported as no
        // folder.
        isFolder = fs::is_directory(resolved.target, ec);
        return fs::path(resolved.target);
    }
    if (resolved.status == AM_Platform::LinkStatus::NotALink)
        AM_logFormatted("Could not load link {} - most likely that is not a link. Error '{}'.",
                        link, AM_errorText(resolved.error));
    else
        AM_logFormatted("Could not resolve link for {}. Error '{}'.", link,
                        AM_errorText(resolved.error));

    isLink = false;
    isFolder = false;
    try
    {
        isFolder = fs::is_directory(link);
    }
    catch (const std::exception&)
    {
        AM_logFormatted("Could not determine if {} is a directory.", link);
    }
    return std::nullopt;
}

bool copyFile(const fs::path& source, const fs::path& target, boost::system::error_code& error)
{
    // The standard library's copy reads and writes where the kernel cannot
    // copy between two file systems itself.
    std::error_code ec;
    // Without an overwrite option an existing target makes the copy fail with file_exists.
    std::filesystem::copy_file(source.native(), target.native(),
                               std::filesystem::copy_options::none, ec);
    // On success the value is 0, which also clears an error left in the caller's variable.
    error = boost::system::error_code(ec.value(), boost::system::system_category());
    if (!ec)
        return true;
    // file_exists means that the entry there was not made by this call, so it stays. After other
    // errors the target is removed, so that a file cut short by a full disk does not pass for a
    // copy.
    if (ec != std::errc::file_exists)
    {
        std::error_code ignored;
        std::filesystem::remove(target.native(), ignored);
    }
    return false;
}

// Copies a folder tree or a single regular file to a target that must not exist yet. A tree is
// planned by planCopy, then made in the order folders, files, links; a failure on the way throws
// to the handler below, which logs it and undoes the tree. Skipped pipes and devices do not make
// the result false, so a caller who cares has to pass `leftOut`.
bool copyDirectory(const fs::path& source, const fs::path& target,
                   std::vector<std::string>* leftOut)
{
    if (!existsNoThrow(source) || existsNoThrow(target))
        return false;
    bool madeTarget = false;
    try
    {
        if (!fs::is_directory(source))
        {
            if (!fs::is_regular_file(source))
            {
                // Opening a pipe would block; devices and sockets hold no file.
                AM_logFormatted("Could not copy {} to {} - {}.", source, target,
                                "not a file or folder");
                return false;
            }
            boost::system::error_code ec;
            // Thrown only to reach the common log line; copyFile has cleaned up after itself, and
            // `madeTarget` is still false, so nothing more is removed.
            if (!copyFile(source, target, ec))
                throw fs::filesystem_error("copy_file", source, target, ec);
            return true;
        }
        // The listing is taken before anything is made: a target inside the
        // source is then never walked into.
        CopyPlan plan;
        planCopy(source, target, plan);
        // False means that a folder appeared at the target since the check above. It belongs to
        // someone else, so `madeTarget` stays unset and the folder is left alone. A missing parent
        // folder throws instead.
        if (!fs::create_directory(target))
            return false;
        madeTarget = true;
        // The breadth-first order puts "A" ahead of "A/B", so create_directory finds each parent
        // in place.
        for (const fs::path& folder : plan.folders)
            fs::create_directory(folder);
        for (const auto& [from, to] : plan.files)
        {
            boost::system::error_code ec;
            if (!copyFile(from, to, ec))
                throw fs::filesystem_error("copy_file", from, to, ec);
        }
        // Links are copied as their text, so a relative link within the tree points into the copy,
        // and a dangling one is copied as well.
        for (const auto& [from, to] : plan.links)
            fs::copy_symlink(from, to);
        // Appended to what the caller already has, and only after a complete copy.
        if (leftOut)
            leftOut->insert(leftOut->end(), plan.leftOut.begin(), plan.leftOut.end());
        return true;
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("Could not copy {} to {} - {}.", source, target, e.what());
        // A tree that stopped half way (a full disk) is no copy: what was
        // made of it goes again, the target was not there before.
        boost::system::error_code ec;
        // The error-code form keeps a failed clean-up from throwing out of the handler.
        if (madeTarget)
            fs::remove_all(target, ec);
        return false;
    }
}

namespace
{

// Whether the target lies inside the source folder (or is it).
bool insideOf(const fs::path& source, const fs::path& target)
{
    boost::system::error_code ec;
    // weakly_canonical resolves the part of a path that exists and keeps the rest, which is needed
    // because the target does not exist yet.
    const fs::path from = fs::weakly_canonical(source, ec);
    // The second call would clear the first one's error, so it is made only when the first
    // succeeded.
    const fs::path to = ec ? fs::path() : fs::weakly_canonical(target, ec);
    if (ec)
        return false;
    // Compared element by element, not as text: for the source "/lib/Bass", "/lib/Bass/Sub" lies
    // inside, while "/lib/Bass2" does not although it starts with the same letters.
    auto a = from.begin(), b = to.begin();
    for (; a != from.end(); ++a, ++b)
        if (b == to.end() || *a != *b)
            return false;
    return true;
}

// The rename, and the copy with a removal of the source when the rename is
// refused for lack of access (and, when asked, across file systems).
bool moveEntry(const fs::path& source, const fs::path& target, bool acrossFileSystems)
{
    // A rename would replace an existing file or empty folder at the target.
    if (anyEntryAt(target))
    {
        AM_logFormatted("Could not move {} to {} - {}.", source, target, "the target exists");
        return false;
    }
    if (insideOf(source, target))
    {
        AM_logFormatted("Could not move {} to {} - {}.", source, target,
                        "the target lies inside the source");
        return false;
    }
    boost::system::error_code ec;
    fs::rename(source, target, ec);
    if (!ec)
        return true;
    // A copy can still work where a rename is refused, so these errors lead to the fallback; the
    // remaining ones end the move with the source untouched.
    const bool refused = ec == boost::system::errc::permission_denied ||
                         ec == boost::system::errc::operation_not_permitted;
    const bool otherFileSystem = ec == boost::system::errc::cross_device_link;
    if (!refused && !(acrossFileSystems && otherFileSystem))
    {
        AM_logFormatted("Could not move {} to {} - {}.", source, target, ec.message());
        return false;
    }
    // Taken before the copy and kept, as it also decides further down what happens when the source
    // cannot be removed.
    const fs::file_type type = fs::symlink_status(source, ec).type();
    if (type == fs::symlink_file)
    {
        // A link is made anew as a link; copyDirectory would follow it and copy what it points to.
        fs::copy_symlink(source, target, ec);
        if (ec)
        {
            AM_logFormatted("Could not move {} to {} - {}.", source, target, ec.message());
            return false;
        }
    }
    else if (!copyDirectory(source, target))
        return false;
    const bool folder = type == fs::directory_file;
    boost::system::error_code removeError;
    // Reached only after a successful copy. A link at the source is removed itself, not the thing
    // it points to.
    fs::remove_all(source, removeError);
    if (!removeError)
        return true;
    AM_logFormatted("Could not remove {} after copying it to {} - {}.", source, target,
                    removeError.message());
    // A file that could not be removed is whole where it was: the copy goes
    // again, so that it does not exist twice.
    if (!folder)
        fs::remove(target, ec);
    return false;
}

} // namespace

// Across file systems this fails with a log line and leaves the source alone; movePath copies in
// that case.
bool moveFolder(const fs::path& source, const fs::path& target)
{
    return moveEntry(source, target, false);
}

bool movePath(const fs::path& source, const fs::path& target)
{
    return moveEntry(source, target, true);
}

// Creates the folder with its missing parents, or accepts an existing one, and then hands it to
// ensureOwnerPermissions. Only the last folder has its permissions adjusted, not the parents.
// False when something other than a folder stands at the path.
bool makeWritable(const fs::path& folder)
{
    try
    {
        if (existsNoThrow(folder) && !fs::is_directory(folder))
            return false;
        if (!existsNoThrow(folder))
            fs::create_directories(folder);
        return ensureOwnerPermissions(folder);
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("Could not create dir at {} - {}.", folder, e.what());
        return false;
    }
}

bool ensureOwnerPermissions(const fs::path& path)
{
    try
    {
        const fs::file_status st = fs::status(path);
        // A folder also needs the execute bit, without which its entries cannot be reached. A file
        // with 0444 lacks the write bit of 0600 and ends up as 0644.
        const fs::perms needed =
            st.type() == fs::directory_file ? fs::owner_all : (fs::owner_read | fs::owner_write);
        // Returning early matters: changing permissions is reserved to the owner, so even a change
        // without effect could fail on another user's file.
        if ((st.permissions() & needed) == needed)
            return true;
        // add_perms adds the bits to those present; without it the group's and others' permissions
        // would be wiped.
        fs::permissions(path, fs::add_perms | needed);
        return true;
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("Error: Failed to fix permissions for '{}': {}", path, e.what());
        return false;
    }
}

// Words for a log line, each followed by a blank, the last one too: 0755 gives "owner_all
// group_read group_exe others_read others_exe ".
std::string permissionsToString(unsigned bits)
{
    // Tested first, because this value has every bit set and would otherwise be spelled out as all
    // the words.
    if (bits == 0xFFFF)
        return "perms_not_known";
    if (bits == 0)
        return "no_perms";
    std::string text;
    const auto group = [&](unsigned shift, const char* who)
    {
        // Each group is three bits wide: for 0755 a shift of 6 gives 7, and shifts of 3 and 0 give
        // 5, read and execute.
        const unsigned b = (bits >> shift) & 7;
        if (b == 7)
        {
            text += std::string(who) + "_all ";
            return;
        }
        if (b & 4)
            text += std::string(who) + "_read ";
        if (b & 2)
            text += std::string(who) + "_write ";
        if (b & 1)
            text += std::string(who) + "_exe ";
    };
    group(6, "owner");
    group(3, "group");
    group(0, "others");
    const std::pair<unsigned, const char*> flags[] = {
        {0x4000, "symlink_perms"}, {0x800, "set_uid_on_exe"}, {0x400, "set_gid_on_exe"},
        {0x200, "sticky_bit"},     {0x1000, "add_perms"},     {0x2000, "remove_perms"},
    };
    for (const auto& [bit, word] : flags)
        if (bits & bit)
            text += std::string(word) + " ";
    return text;
}

bool moveToRecycleBin(const fs::path& path, std::string* reason)
{
    std::string error;
    if (AM_Platform::moveToTrash(path.string(), error))
        return true;
    AM_logFormatted("Error: moving {} to the trash failed - {}.", path, error);
    // Written only on failure; after a success the caller's text is as it was.
    if (reason)
        *reason = error;
    return false;
}

bool revealInExplorer(const fs::path& path)
{
    boost::system::error_code ec;
    const fs::path absolute = fs::absolute(path, fs::current_path(ec));
    // `ec` tells whether the current folder could be read. anyEntryAt lets a dangling link be
    // revealed too, since the link itself is the item to show.
    if (ec || !anyEntryAt(absolute))
    {
        AM_logFormatted("ERROR revealing file or folder '{}': could not create item id list.",
                        path);
        return false;
    }
    std::string item = absolute.lexically_normal().string();
    // Strips the ending that a folder path may have after normalising: "/a/b/." loses its dot,
    // then its slash, and becomes "/a/b". The size test keeps the root "/", and a name that merely
    // ends in a dot is not touched.
    while (item.size() > 1 && (item.back() == '/' || (item.size() > 2 && item.ends_with("/."))))
        item.pop_back();
    int error = 0;
    if (AM_Platform::revealItem(item, error))
        return true;
    AM_logFormatted("ERROR revealing file or folder '{}': error #{}.", path, error);
    return false;
}

// An empty answer means that it could not be told, for example because one path does not exist.
// Test for it before reading the bool, as it is not the same as "different volumes".
std::optional<bool> pathsOnSameVolume(const fs::path& a, const fs::path& b)
{
    try
    {
        // canonical throws for a missing path and resolves links, so what is compared is where the
        // data lies, not where the link does.
        const fs::path ca = fs::canonical(a);
        const fs::path cb = fs::canonical(b);
        struct stat sa
        {
        }, sb{};
        if (stat(ca.c_str(), &sa) != 0 || stat(cb.c_str(), &sb) != 0)
            throw fs::filesystem_error(
                "stat failed", ca, cb,
                boost::system::error_code(errno, boost::system::system_category()));
        return sa.st_dev == sb.st_dev;
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("Error-pathsOnSameVolume: {}", e.what());
        return std::nullopt;
    }
}

// "Bass/Sub/Kick.wav" gives "Bass" and "Sub/Kick.wav". A single element leaves the second path
// empty, and an absolute path has its root "/" as the first.
std::pair<fs::path, fs::path> splitFirstElement(const fs::path& path)
{
    std::string text = path.string();
    // A trailing separator would show up as an extra element when the path is walked, and so end
    // up in the second path. The size test spares a lone "/".
    if (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    const fs::path trimmed(text);
    std::pair<fs::path, fs::path> result;
    bool first = true;
    for (const fs::path& element : trimmed)
    {
        if (first)
            result.first = element;
        else
            result.second /= element;
        first = false;
    }
    return result;
}

std::vector<fs::path> listDirectorySorted(const fs::path& folder)
{
    std::vector<fs::path> entries;
    boost::system::error_code ec;
    if (!fs::is_directory(folder, ec))
        return entries;
    // Stepping with an error code instead of ++ keeps a read error from throwing; the listing then
    // ends early and holds the entries found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!startsWithDot(it->path()))
            entries.push_back(it->path());
    // The directory gives its entries in no fixed order. Paths compare by their bytes, so "Z"
    // comes before "a".
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Counts the folder's own entries only, without going into subfolders; 0 also stands for a path
// that is no folder or cannot be read.
size_t countFiles(const fs::path& folder)
{
    size_t count = 0;
    boost::system::error_code ec;
    if (!fs::is_directory(folder, ec))
        return 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        // Kept apart from `ec`, which the loop tests: one entry with an unreadable status is left
        // out of the count without ending it.
        boost::system::error_code statusError;
        if (!startsWithDot(it->path()) && fs::is_regular_file(it->path(), statusError))
            ++count;
    }
    return count;
}

} // namespace AM_FilesystemSupport
