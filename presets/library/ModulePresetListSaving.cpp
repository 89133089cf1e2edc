// Saving presets, and the check that a preset file or folder still exists.
#include "presets/library/ModulePresetList.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

bool ModulePresetList::reportMissingFile(const fs::path& path, bool showMessage)
{
    boost::system::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!ec && status.type() != fs::file_not_found && status.type() != fs::status_error)
        return true;
    // A link whose target is gone is not worth a box or a refresh.
    if (fs::is_symlink(fs::symlink_status(path, ec)))
        return false;
    if (showMessage)
        viewMan.queueSimpleMessageBox("Files/Folder Changed Error",
                                      "File at " + path.string() +
                                          " could not be found. Will refresh now.");
    refreshPending = true;
    return false;
}
