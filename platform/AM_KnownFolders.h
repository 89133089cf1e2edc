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
};

// The home folder: $HOME, else the password database entry.
std::string homeFolder();

// Thread: any. The folder's path without a trailing separator, or nothing
// when no home folder is known. The user-dirs entries are taken from the
// environment variable of the same name first (XDG_DESKTOP_DIR and the rest),
// then from user-dirs.dirs in the config home, then the usual ~/ fallback.
// The folder need not exist.
std::optional<std::string> knownFolder(KnownFolder folder);

} // namespace AM_Platform
