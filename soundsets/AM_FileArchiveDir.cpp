// The folder reader: an unpacked soundset seen as an archive, every file
// mapped and checksummed when it is opened.
#include "soundsets/AM_FileArchive.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "soundsets/AM_SoundsetConfig.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>

namespace fs = boost::filesystem;

namespace AM_FileArchive::DIR
{

namespace
{

// The folder's children sorted by name, so the entries come in the same
// order on every machine. A folder that cannot be read (wholly) gives none,
// with the system's reason in failure.
std::vector<fs::path> sortedChildren(const fs::path& folder, std::string& failure)
{
    std::vector<fs::path> children;
    boost::system::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    while (!ec && it != end)
    {
        children.push_back(it->path());
        it.increment(ec);
    }
    if (ec)
    {
        AM_logFormatted("ERROR: could not read folder {} - {}", folder, ec.message());
        failure = ec.message();
        children.clear();
    }
    std::sort(children.begin(), children.end());
    return children;
}

} // namespace

bool Reader::open(const fs::path& archive, bool includeTopFolder, EntryFilter filter)
{
    startListing();
    archivePath = archive;
    const fs::path top = withoutTrailingSeparator(archive);
    baseFolder = includeTopFolder ? top.parent_path() : top;
    if (includeTopFolder)
    {
        Entry self;
        self.path = top.lexically_relative(baseFolder);
        self.isFolder = true;
        acceptEntry(self, self.path.string());
    }
    // A folder whose own files cannot be listed does not open, rather than
    // open as a soundset without files; lastError() tells why.
    std::vector<fs::path> pending = sortedChildren(top, lastErrorText);
    if (!lastErrorText.empty())
        return false;
    // Depth first, each folder before what it holds; links are never
    // followed, so the walk ends.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty())
    {
        const fs::path object = pending.back();
        pending.pop_back();
        Entry entry;
        entry.path = object.lexically_relative(baseFolder);
        // The filter is asked about the entry's name, as a zip reader asks
        // it: the folder's own path may have hidden elements ("~/.vst3/"),
        // which a filter of hidden names would take for every entry.
        if (filter && filter(entry.path))
            continue;
        boost::system::error_code ec;
        const fs::file_status status = fs::symlink_status(object, ec);
        // What is not listed is kept among the refusals with the reason, so
        // that a pack or an install can tell the user what it leaves out
        // (a folder or file that cannot be read among them: a verify that
        // passed without it would pack an archive that lacks it).
        const auto refuse = [&](const std::string& reason)
        {
            const std::string name = printableName(entry.path.string());
            AM_logFormatted("ERROR: archive {} entry '{}' is left out: {}.", archivePath, name,
                            reason);
            refusedList.push_back({name, reason});
        };
        if (status.type() == fs::directory_file)
        {
            entry.isFolder = true;
            // Nothing below a refused folder is listed.
            if (!acceptEntry(entry, entry.path.string()))
                continue;
            std::string failure;
            std::vector<fs::path> children = sortedChildren(object, failure);
            if (!failure.empty())
                refuse("its files could not be listed - " + failure);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        else if (status.type() == fs::regular_file)
        {
            entry.size = fs::file_size(object, ec);
            if (ec)
            {
                refuse("could not be read - " + ec.message());
                continue;
            }
            entry.compressedSize = entry.size;
            entry.crc = readFileCrc32(object);
            if (!entry.crc)
            {
                refuse("could not be read");
                continue;
            }
            acceptEntry(entry, entry.path.string());
        }
        else if (status.type() == fs::status_error)
            refuse("could not be read - " + ec.message());
        else if (status.type() != fs::file_not_found)
            refuse(status.type() == fs::symlink_file ? "symbolic link" : "not a regular file");
    }
    readConfig(*this);
    return true;
}

AM_FileView::Handle Reader::getFile(const fs::path& name)
{
    const fs::path file = baseFolder / name;
    boost::system::error_code ec;
    // An empty file cannot be mapped; its content is no bytes all the same.
    if (!(fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec))
        if (AM_FileView::Handle view = AM_FileView::mapFile(file))
            return view;
    return std::make_unique<AM_FileView::Buffered::Impl>(std::vector<char>());
}

bool Reader::extractEntry(size_t index, const fs::path& destination)
{
    if (index >= entryList.size())
        return false;
    return extractFile(entryList[index].path, destination);
}

bool Reader::extractFile(const fs::path& name, const fs::path& destination)
{
    const fs::path source = baseFolder / name;
    boost::system::error_code ec;
    const bool existed = fs::symlink_status(destination, ec).type() != fs::file_not_found;
    ec.clear();
    if (!existed)
        fs::copy_file(source, destination, fs::copy_option::fail_if_exists, ec);
    else
        ec = make_error_code(boost::system::errc::file_exists);
    if (!ec)
        return true;
    // A copy that failed half-way (a full disk) leaves no partial file.
    boost::system::error_code ignored;
    if (!existed)
        fs::remove(destination, ignored);
    AM_logFormatted("ERROR: Could not copy file {} to {} - {}", source, destination, ec.message());
    lastErrorText = ec.message();
    return false;
}

} // namespace AM_FileArchive::DIR
