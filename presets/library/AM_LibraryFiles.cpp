// Safe replacement, write probes and backup generations of preset files.
#include "presets/library/AM_LibraryFiles.h"

#include "AM_Files/AM_SafeWrite.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fs = boost::filesystem;

bool somethingAt(const fs::path& path)
{
    boost::system::error_code ec;
    // The link itself is looked at, not its target, so a dangling link counts. A status that
    // cannot be read answers false, like an empty place.
    const fs::file_type type = fs::symlink_status(path, ec).type();
    return type != fs::file_not_found && type != fs::status_error;
}

bool sameEntry(const fs::path& a, const fs::path& b)
{
    boost::system::error_code ec;
    const bool same = fs::equivalent(a, b, ec);
    return !ec && same;
}

bool renameReplacing(const fs::path& from, const fs::path& to, boost::system::error_code& error)
{
    fs::rename(from, to, error);
    if (!error)
        return true;
    // EXDEV says the paths lie on different file systems, where only a copy can help. After
    // another error the source stays untouched.
    if (error.value() != EXDEV)
        return false;
    error.clear();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error)
        return false;
    // The source goes only once the copy has succeeded. If this removal fails, the answer is false
    // with the file at both paths.
    fs::remove(from, error);
    return !error;
}

bool writeStateFile(const fs::path& path, std::string_view bytes)
{
    if (bytes.empty())
    {
        AM_logFormatted("ERROR: state of plugin empty on saving '{}'.", path.string());
        return false;
    }
    if (!AM_SafeWrite::writeWholeFile(path, bytes))
    {
        AM_logFormatted("ERROR: saving state info '{}': {}", path.string(),
                        "the file could not be written; any old file is unchanged");
        return false;
    }
    return true;
}

bool canWriteFile(const fs::path& path)
{
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string probe = (folder / ".write-probe-XXXXXX").string();
    // mkstemp writes the unique name over the six X characters, so probe must be a writable buffer
    // and then holds the name to unlink.
    const int fd = mkstemp(probe.data());
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

bool backupPresetFile(const fs::path& path, fs::path* backup)
{
    const std::string base = path.string() + ".bak";
    const fs::path generations[] = {base, base + "1", base + "2"};
    boost::system::error_code ec;
    const fs::path* target = nullptr;
    // With F.bak taken and F.bak1 free, F.bak1 is chosen. A dangling link counts as taken, and so
    // does a status that cannot be read.
    for (const fs::path& generation : generations)
        if (fs::symlink_status(generation, ec).type() == fs::file_not_found)
        {
            target = &generation;
            break;
        }
    if (!target)
    {
        // Clearing all three leaves F.bak1 and F.bak2 free for the next two backups. Removal
        // errors are not checked here; the rename below sets ec anew.
        for (const fs::path& generation : generations)
            fs::remove(generation, ec);
        target = &generations[0];
    }
    if (renameReplacing(path, *target, ec))
    {
        if (backup)
            *backup = *target;
        return true;
    }
    AM_logFormatted("ERROR: could not back up '{}' as '{}': {}", path.string(), target->string(),
                    ec.message());
    return false;
}
