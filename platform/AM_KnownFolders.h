// The user's known folders, after the XDG base-directory and user-dirs rules.
#pragma once

#include <optional>
#include <string>

namespace AM_Platform
{

enum class KnownFolder
{
    Desktop,
    Documents,
    PublicDocuments,
    Downloads,
    DataHome,   // the user's support data: $XDG_DATA_HOME, else ~/.local/share
    ConfigHome, // $XDG_CONFIG_HOME, else ~/.config
    Temporary,  // see temporaryFolder()
};

// The home folder: $HOME, else the password database entry.
std::string homeFolder();

// The path without the slashes at its end ("Bank/" names the folder Bank);
// the root "/" stays.
std::string stripTrailingSlash(std::string path);

// Thread: any. The folder's path without a trailing separator, or nothing
// when no home folder is known. The user-dirs entries are taken from the
// environment variable of the same name first (XDG_DESKTOP_DIR and the rest),
// then from user-dirs.dirs in the config home, then the usual ~/ fallback.
// The folder need not exist.
std::optional<std::string> knownFolder(KnownFolder folder);

// Thread: any. The folder for temporary files: $XDG_RUNTIME_DIR when it is an
// absolute path to a folder of this user that no one else may enter, else a
// private folder (mode 0700) made with mkdtemp under $TMPDIR or /tmp once per
// process and removed at exit when it is empty. Never a fixed name in a
// shared folder. Nothing when no such folder can be had.
std::optional<std::string> temporaryFolder();

} // namespace AM_Platform
